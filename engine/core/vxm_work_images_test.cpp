// Working pictures, their sizes and the coordinate conversions between them.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/vxm_context.h"
#include "engine/core/vxm_work_images.h"

namespace vxm {
namespace {

// A result of 0 means that nothing was raised; exceptions of other types pass through and fail the
// test.
template <class F>
uint32_t RaisedCode(F f) {
    try {
        f();
    } catch (const VXMException& e) {
        return e.code();
    }
    return 0;
}

// An 8.8 picture whose pixel (x, y) is (x, y, x + y) in the high bytes.
void FillHost(VXMImage_sRAW8_8& image, int32_t w, int32_t h) {
    image.Create(w, h);
    for (int32_t y = 0; y < h; ++y) {
        uint16_t* p = image.Row(y);
        for (int32_t x = 0; x < w; ++x, p += 3) {
            // The low byte 0x7F must not show up in any result, since the working pictures keep
            // the high byte. Coordinates wrap at 256 to fit it.
            p[0] = static_cast<uint16_t>((x & 0xFF) << 8 | 0x7F);
            p[1] = static_cast<uint16_t>((y & 0xFF) << 8);
            p[2] = static_cast<uint16_t>(((x + y) & 0xFF) << 8);
        }
    }
}

// Runs the whole of SetImage per row and checks that the map repeats the sizes the pictures really
// have.
TEST(VXMWorkImagesTest, SizesAndSizeMapBySource) {
    struct Row {
        int32_t w, h;
        VXMSize work, vga, gray;
    };
    // The rows cover a source that is shrunk, one kept at its size with the smaller pictures
    // enlarged, one that meets the 10000 cap, and the boundary where the short side is exactly
    // 1200. For 100 x 20000 the 768 target gives 768 x 153600, and dividing by 15.36 leads to the
    // same 50 x 10000 as the 640 target.
    const Row rows[] = {
        {4000, 3000, {1600, 1200}, {853, 640}, {1024, 768}},
        {800, 600, {800, 600}, {853, 640}, {1024, 768}},
        {100, 20000, {100, 20000}, {50, 10000}, {50, 10000}},
        {1200, 1200, {1200, 1200}, {640, 640}, {768, 768}},
    };
    for (const Row& r : rows) {
        VXMImagesRAW8_8 source;
        FillHost(source, r.w, r.h);
        VXMWorkImages images;
        VXMContext context;
        SetImage(source, &images, &context);
        const std::string what = std::to_string(r.w) + "x" + std::to_string(r.h);
        EXPECT_EQ((VXMSize{images.imgRGB1200.width, images.imgRGB1200.height}), r.work) << what;
        EXPECT_EQ((VXMSize{images.imgRGBVGA.width, images.imgRGBVGA.height}), r.vga) << what;
        EXPECT_EQ((VXMSize{images.imgYCC.width, images.imgYCC.height}), r.vga) << what;
        EXPECT_EQ((VXMSize{images.imgY8.width, images.imgY8.height}), r.gray) << what;
        const VXMSizeMap& m = context.sizeMap;
        EXPECT_EQ((VXMSize{m.vgaWidth, m.vgaHeight}), r.vga) << what;
        EXPECT_EQ((VXMSize{m.workWidth, m.workHeight}), r.work) << what;
        EXPECT_EQ((VXMSize{m.srcWidth, m.srcHeight}), (VXMSize{r.w, r.h})) << what;
        // No destination was set, so the source size is expected.
        EXPECT_EQ((VXMSize{m.dstWidth, m.dstHeight}), (VXMSize{r.w, r.h})) << what;
        EXPECT_EQ(context.faceImageWidth, r.vga.width) << what;
    }
}

TEST(VXMWorkImagesTest, NearestPixelAndBlockAverage) {
    VXMImagesRAW8_8 source;
    FillHost(source, 4000, 3000);
    VXMWorkImages images;
    VXMContext context;
    SetImage(source, &images, &context);
    // 1600 x 1200 of 4000 x 3000: column floor(x * 2.5), row floor(y * 2.5), high bytes.
    const uint8_t* p = images.imgRGB1200.Row(3) + 7 * 3;
    // Column 7 maps to 17.5 and row 3 to 7.5; both are cut, giving source pixel (17, 7).
    EXPECT_EQ(p[0], (17 & 0xFF));
    EXPECT_EQ(p[1], 7);
    // 853 x 640 of 1600 x 1200: ratios below 2, one-pixel blocks.
    const uint8_t* q = images.imgRGBVGA.Row(10) + 10 * 3;
    const uint8_t* w = images.imgRGB1200.Row(18) + 18 * 3;  // trunc(10 * 1.875), trunc(10 * 1.8757)
    // Equality with a single pixel of the 1200 picture shows that no averaging took place at this
    // ratio.
    EXPECT_EQ(q[0], w[0]);
    EXPECT_EQ(q[1], w[1]);

    // Two-by-two blocks average each channel, truncating.
    VXMImageRGB24 four;
    four.Create(4, 2);
    const uint8_t values[2][12] = {{1, 0, 0, 2, 0, 0, 10, 0, 0, 10, 0, 0}, {2, 0, 0, 2, 0, 0, 10, 0, 0, 11, 0, 0}};
    for (int y = 0; y < 2; ++y) std::copy(values[y], values[y] + 12, four.Row(y));
    VXMImageRGB24 half;
    // The short side 2 goes to 1, so the width becomes 2 and each block covers 2 x 2 pixels.
    DownscaleShortSide(four, half, 1);
    ASSERT_EQ(half.width, 2);
    EXPECT_EQ(half.Row(0)[0], 1);  // (1 + 2 + 2 + 2) / 4
    // The right block sums to 41, and 41 / 4 is cut to 10.
    EXPECT_EQ(half.Row(0)[3], 10);
}

TEST(VXMWorkImagesTest, RefusedArguments) {
    VXMImagesRAW8_8 source;
    FillHost(source, 8, 8);
    VXMWorkImages images;
    VXMContext context;
    // The pointers are tested before the context is first used, so a null gives a code and not a
    // crash.
    EXPECT_EQ(RaisedCode([&] { SetImage(source, nullptr, &context); }), 3u);
    EXPECT_EQ(RaisedCode([&] { SetImage(source, &images, nullptr); }), 3u);
    VXMImageRGB24 rgb, out;
    rgb.Create(4, 4);
    EXPECT_EQ(RaisedCode([&] { ResampleNearest(rgb, out, 0, 4); }), 3u);
    VXMSizeMap map;
    EXPECT_EQ(RaisedCode([&] { SetVgaSize(map, 0, 5); }), 3u);
    // A negative side is refused just as zero is.
    EXPECT_EQ(RaisedCode([&] { SetDstSize(map, 5, -1); }), 3u);
}

// Values are chosen so that most exact results have a fraction, which tells truncation from
// rounding.
TEST(VXMWorkImagesTest, ConversionsTruncateAndNeedSizes) {
    VXMSizeMap map;
    map.vgaWidth = 853, map.vgaHeight = 640, map.workWidth = 1600, map.workHeight = 1200;
    map.srcWidth = 4000, map.srcHeight = 3000, map.dstWidth = 2000, map.dstHeight = 1500;
    VXMFaceArray faces;
    VXMFacePosition face = VXMFacePosition::NewRecord();
    face.corners = {{{100, 100}, {200, 100}, {100, 200}, {200, 200}}};
    faces.Append(face);
    FacesVgaToSrc(map, faces);
    EXPECT_EQ(faces.At(0).corners.p[0].x, 468);  // 100 x 4000 / 853 = 468.9
    EXPECT_EQ(faces.At(0).corners.p[0].y, 468);  // 100 x 3000 / 640 = 468.75
    // Scaling must leave the record's other fields alone.
    EXPECT_EQ(faces.At(0).extra[0], -1);

    VXMFaceArray copy;
    FacesSrcToDst(map, faces, copy);
    // The destination is half the source in each direction: 468 x 0.5 = 234.
    EXPECT_EQ(copy.At(0).corners.p[0].x, 234);
    EXPECT_EQ(faces.At(0).corners.p[0].x, 468) << "the list itself stays";

    VXMRectArray rects;
    rects.Reserve(2);  // null slots get a record before they are scaled
    rects.Set(1, VXMRect{160, 120, 320, 240});
    RectsWorkToSrc(map, rects);
    // The factor from 1600 to 4000 is 2.5, so 160 becomes 400 and the bottom edge 240 becomes 600.
    EXPECT_EQ(rects.At(1).left, 400);
    EXPECT_EQ(rects.At(1).bottom, 600);

    int32_t x = 0;
    XSrcToDst(map, 3999, x);
    // 3999 x 0.5 is 1999.5; rounding would give 2000, which lies outside a picture 2000 wide.
    EXPECT_EQ(x, 1999);

    // A map that was never filled has zero sides, which the conversions refuse.
    VXMSizeMap empty;
    VXMQuadrangle q{}, out{};
    EXPECT_EQ(RaisedCode([&] { FacesVgaToSrc(empty, faces); }), 3u);
    EXPECT_EQ(RaisedCode([&] { QuadSrcToDst(empty, q, out); }), 3u);
    // Here the map is complete and the zero comes from the caller's width.
    EXPECT_EQ(RaisedCode([&] { RectsSrcToSize(map, rects, 0, 10); }), 3u);
}

}  // namespace
}  // namespace vxm
