// The engine's foundation: failure codes and checked helpers, pictures and their conversions,
// record lists and the region geometry helpers.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "engine/core/vxm_exception.h"
#include "engine/core/vxm_geometry.h"
#include "engine/core/vxm_image.h"
#include "engine/core/vxm_records.h"

namespace vxm {
namespace {

// Turns a raise into a value the tests can compare: the code of the VXMException that f throws, or
// 0 when f returns normally. Other exception types are not caught here and fail the running test.
template <class F>
uint32_t RaisedCode(F f) {
    try {
        f();
    } catch (const VXMException& e) {
        return e.code();
    }
    return 0;
}

// Of these codes Classify changes just 8, which becomes 7. Softness has to be asked of the raw
// code: 8 is soft while its class 7 is not, so classifying before the soft check would turn a soft
// failure into a hard one. The exception keeps the raw code as well.
TEST(VXMExceptionTest, ClassifyAndSoftCodes) {
    struct Row {
        uint32_t code, classified;
        bool soft;
    };
    const Row rows[] = {{2, 2, false}, {3, 3, false},  {5, 5, true},    {7, 7, false}, {8, 7, true},
                        {9, 9, true},  {10, 10, true}, {11, 11, false}, {0, 0, false}, {6, 6, false}};
    for (const Row& r : rows) {
        EXPECT_EQ(Classify(r.code), r.classified) << r.code;
        EXPECT_EQ(IsSoftCode(r.code), r.soft) << r.code;
        EXPECT_EQ(VXMException(r.code).code(), r.code);
    }
}

// A domain error or an overflow raises 9, but a NaN argument passes through the square root and
// the logarithm as NaN without a raise. Callers that may hold a NaN have to test for it
// themselves.
TEST(VXMExceptionTest, CheckedMath) {
    EXPECT_EQ(RaisedCode([] { CheckedSqrt(-1); }), 9u);
    EXPECT_TRUE(std::isnan(CheckedSqrt(std::nan(""))));
    EXPECT_DOUBLE_EQ(CheckedSqrt(16), 4);
    EXPECT_EQ(RaisedCode([] { CheckedLog(0); }), 9u);
    EXPECT_EQ(RaisedCode([] { CheckedLog(-3); }), 9u);
    EXPECT_TRUE(std::isnan(CheckedLog(std::nan(""))));
    EXPECT_DOUBLE_EQ(CheckedLog(1), 0);
    // 10 to the 400 is beyond the largest double, about 1.8e308. The next case fails for another
    // reason: a negative base with a fractional exponent has no real result.
    EXPECT_EQ(RaisedCode([] { CheckedPow(10, 400); }), 9u);
    EXPECT_EQ(RaisedCode([] { CheckedPow(-8, 1.0 / 3); }), 9u);
    EXPECT_DOUBLE_EQ(CheckedPow(2, 10), 1024);
    EXPECT_EQ(RaisedCode([] { CheckedExp(1000); }), 9u);
    EXPECT_DOUBLE_EQ(CheckedExp(0), 1);
}

// A request for zero bytes gives null and is no failure, so null from CheckedAlloc has to be read
// together with the size asked for.
TEST(VXMExceptionTest, CheckedMemory) {
    EXPECT_EQ(CheckedAlloc(0), nullptr);
    void* block = CheckedAlloc(16);
    ASSERT_NE(block, nullptr);
    block = CheckedRealloc(block, 64);
    ASSERT_NE(block, nullptr);
    // The capacity check has to come before the copy: the literal holds 4 bytes, and reading 65
    // from it would already run past its end. The next call copies 4 bytes so that the terminator
    // goes along and the string comparison is valid.
    EXPECT_EQ(RaisedCode([&] { CheckedCopy(block, 64, "abc", 65); }), 3u);
    CheckedCopy(block, 64, "abc", 4);
    EXPECT_STREQ(static_cast<char*>(block), "abc");
    EXPECT_EQ(CheckedFill(block, 0, 64), block);
    EXPECT_EQ(RaisedCode([] { CheckedFill(nullptr, 0, 1); }), 3u);
    CheckedFree(block);

    VXMBufferRecord buffer;
    buffer.Allocate(100);
    EXPECT_NE(buffer.block, nullptr);
    EXPECT_EQ(buffer.size, 100u);
    EXPECT_EQ(buffer.use, 100u);
    buffer.Release();
    EXPECT_EQ(buffer.block, nullptr);
    EXPECT_EQ(buffer.size + buffer.use, 0u);
}

TEST(VXMImageTest, YccConversionsOfTheKnownColours) {
    struct Row {
        uint8_t r, g, b, y, cb, cr;
    };
    const Row toYcc[] = {{255, 255, 255, 255, 128, 128}, {0, 0, 0, 0, 128, 128}};
    for (const Row& row : toYcc) {
        const VXMYcc c = RgbToYcc(row.r, row.g, row.b);
        EXPECT_EQ(c.y, row.y);
        EXPECT_EQ(c.cb, row.cb);
        EXPECT_EQ(c.cr, row.cr);
    }
    // With luma and Cb at 0 and Cr at 255, red is 1.402 * 127 = 178.05, cut to 178. Green and blue
    // come out negative and are clamped to 0 instead of wrapping round in the byte.
    const VXMRgb red = YccToRgb(0, 0, 255);
    EXPECT_EQ(red.r, 178);
    EXPECT_EQ(red.g, 0);
    EXPECT_EQ(red.b, 0);

    // Every colour stays within a byte both ways, and gray keeps its level.
    for (int v = 0; v < 256; v += 5) {
        const VXMYcc c = RgbToYcc(static_cast<uint8_t>(v), static_cast<uint8_t>(v), static_cast<uint8_t>(v));
        EXPECT_EQ(c.y, v);
        EXPECT_EQ(RgbToY(static_cast<uint8_t>(v), static_cast<uint8_t>(v), static_cast<uint8_t>(v)), v);
    }
}

// Six pixels in two rows of three. The checks index the pixels straight through with i, which
// works because these formats do not pad their rows: the gray stride equals the width of 3.
TEST(VXMImageTest, PictureConversionsWalkEveryRow) {
    VXMImageRGB24 rgb;
    rgb.Create(3, 2);
    const uint8_t pixels[] = {255, 255, 255, 0, 0, 0, 10, 200, 30, 1, 2, 3, 128, 128, 128, 250, 0, 5};
    std::memcpy(rgb.pixels, pixels, sizeof pixels);
    VXMImageYCC24 ycc;
    ConvertRGBToYCC(rgb, ycc);
    VXMImageY8 gray;
    ConvertRGBToY(rgb, gray);
    ASSERT_EQ(ycc.width, 3);
    ASSERT_EQ(gray.bytesPerLine, 3);
    for (int i = 0; i < 6; ++i) {
        const VXMYcc c = RgbToYcc(pixels[3 * i], pixels[3 * i + 1], pixels[3 * i + 2]);
        EXPECT_EQ(ycc.pixels[3 * i], c.y);
        EXPECT_EQ(ycc.pixels[3 * i + 1], c.cb);
        EXPECT_EQ(ycc.pixels[3 * i + 2], c.cr);
        EXPECT_EQ(gray.pixels[i], c.y);
    }
    VXMImageRGB24 back;
    ConvertYCCToRGB(ycc, back);
    // Of the way back, just the first samples of the white and the black pixel are compared, as
    // both colours survive the round trip exactly.
    EXPECT_EQ(back.pixels[0], 255);
    EXPECT_EQ(back.pixels[3], 0);
}

// Five pixels take 15 bytes, padded to 16 for the four-byte row alignment; the stride is negative
// because the rows are stored bottom-up. Three rows make 48 bytes, so row 0 starts at byte 32 and
// row 2 at the start of the buffer.
TEST(VXMImageTest, DibRowsAreBottomUpAndPadded) {
    VXMImagesDIB8_0 dib;
    dib.Create(5, 3);
    EXPECT_EQ(dib.bytesPerLine, -16);
    EXPECT_EQ(dib.BufferBytes(), 48u);
    EXPECT_EQ(reinterpret_cast<uint8_t*>(dib.Row(0)), reinterpret_cast<uint8_t*>(dib.pixels) + 32);
    EXPECT_EQ(reinterpret_cast<uint8_t*>(dib.Row(2)), reinterpret_cast<uint8_t*>(dib.pixels));

    VXMImagesRAW8_8 host;
    host.Create(5, 3);
    for (int i = 0; i < 15; ++i) {
        // The low byte is 255 so that the test tells truncation from rounding: pixel 10 holds 10 *
        // 256 + 255 and must give 10, where rounding would give 11. Pixel 10 is the first one of
        // row 2.
        host.pixels[3 * i] = static_cast<uint16_t>(i * 256 + 255);
        host.pixels[3 * i + 1] = 0x1200;
        host.pixels[3 * i + 2] = 0xFF00;
    }
    ConvertHostToDIB8(host, dib);
    const uint8_t* top = dib.Row(0);
    EXPECT_EQ(top[0], 0xFF);  // B
    EXPECT_EQ(top[1], 0x12);  // G
    EXPECT_EQ(top[2], 0);     // R of pixel 0
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(dib.Row(2))[2], 10);
}

// The results are unrounded doubles and may pass 255 slightly, as the green of white does, so a
// caller that stores bytes has to round and clamp.
TEST(VXMImageTest, AdobeRgbToSrgb) {
    const VXMRgbDouble white = ConvertAdobeRGBToSRGB(255, 255, 255);
    EXPECT_NEAR(white.r, 254.94, 0.01);
    EXPECT_NEAR(white.g, 255.04, 0.01);
    EXPECT_NEAR(white.b, 254.99, 0.01);
    const VXMRgbDouble black = ConvertAdobeRGBToSRGB(0, 0, 0);
    EXPECT_EQ(black.r, 0);
    EXPECT_EQ(black.g, 0);
    EXPECT_EQ(black.b, 0);
    // A saturated green leaves sRGB's gamut: the red channel goes negative, unclamped.
    EXPECT_LT(ConvertAdobeRGBToSRGB(0, 255, 0).r, 0);
}

// A lent picture keeps the caller's buffer and its lent size. A smaller Create is accepted but
// changes nothing, so the width stays 4 after asking for 2; one more column or one more row raises
// 3 and leaves the pointer alone.
TEST(VXMImageTest, LentBufferKeepsItsSize) {
    std::vector<uint8_t> lent(4 * 4 * 3, 0xAB);
    VXMImagesRGBA8_0 picture;
    picture.Lend(lent.data(), 4, 3);
    picture.Create(4, 3);
    EXPECT_EQ(picture.pixels, lent.data());
    picture.Create(2, 2);
    EXPECT_EQ(picture.pixels, lent.data());
    EXPECT_EQ(picture.width, 4);
    EXPECT_EQ(RaisedCode([&] { picture.Create(5, 3); }), 3u);
    EXPECT_EQ(RaisedCode([&] { picture.Create(4, 4); }), 3u);
    EXPECT_EQ(picture.pixels, lent.data());

    // A conversion into the lent picture writes in place and keeps the fourth bytes.
    VXMImagesRAW8_8 host;
    host.Create(4, 3);
    std::fill(host.pixels, host.pixels + 36, uint16_t{0x4000});
    ConvertHostToRGBA8(host, picture);
    EXPECT_EQ(lent[0], 0x40);
    EXPECT_EQ(lent[3], 0xAB);
}

// An owned picture takes the new size on each Create, unlike a lent one. Here 20 x 5 needs the
// same 100 bytes as 10 x 10, and the width and stride must still change.
TEST(VXMImageTest, OwnedBufferIsReplaced) {
    VXMImageY8 gray;
    gray.Create(10, 10);
    EXPECT_EQ(gray.owned, 1u);
    gray.Create(20, 5);
    EXPECT_EQ(gray.width, 20);
    EXPECT_EQ(gray.bytesPerLine, 20);
    EXPECT_EQ(RaisedCode([&] { gray.Create(-1, 5); }), 3u);

    VXMMatrixFloat plane;
    plane.Create(7, 2);
    EXPECT_EQ(plane.bytesPerLine, 28);
    EXPECT_STREQ(plane.debug.fileName, "lmdp_debug_param.csv");
}

// Reserve makes usable records, not just room: after Reserve(3) index 2 can be read and holds the
// unset values, -1 in corners and extras and 0 in the last word. Set does not extend the array, so
// index 3 raises as it does for At.
TEST(VXMClassArrayTest, ReserveAtAppend) {
    VXMFaceArray faces;
    faces.Reserve(3);
    const VXMFacePosition& f = faces.At(2);
    for (const VXMPoint& p : f.corners.p) {
        EXPECT_EQ(p.x, -1);
        EXPECT_EQ(p.y, -1);
    }
    for (int32_t w : f.extra) EXPECT_EQ(w, -1);
    EXPECT_EQ(f.last, 0u);
    EXPECT_EQ(RaisedCode([&] { faces.At(3); }), 3u);
    EXPECT_EQ(RaisedCode([&] { faces.At(-1); }), 3u);
    EXPECT_EQ(RaisedCode([&] { faces.Set(3, f); }), 3u);

    VXMRectArray rects;
    // The first 256 rectangles fill the capacity exactly and the next one adds another 256 slots.
    // Record 200 is read afterwards to prove that growth keeps the old contents.
    for (int i = 0; i < 256; ++i) rects.Append(VXMRect{i, 0, 0, 0});
    EXPECT_EQ(rects.capacity(), 256);
    rects.Append(VXMRect{256, 0, 0, 0});
    EXPECT_EQ(rects.capacity(), 512);
    EXPECT_EQ(rects.count(), 257);
    EXPECT_EQ(rects.At(200).left, 200);

    VXMRectArray copy;
    copy.Append(VXMRect{9, 9, 9, 9});
    EXPECT_TRUE(copy.CopyFrom(rects));
    EXPECT_EQ(copy.count(), 257);
    EXPECT_EQ(copy.At(256).left, 256);
    VXMRectArray empty;
    // Copying an empty array succeeds and also gives up the slots the target had.
    EXPECT_TRUE(copy.CopyFrom(empty));
    EXPECT_EQ(copy.count(), 0);
    EXPECT_FALSE(copy.hasSlots());
}

TEST(VXMRecordBufferTest, InsertAndRemove) {
    VXMRecordBuffer<VXMQuadrangle> buffer;
    buffer.Allocate(2);
    buffer[0] = VXMQuadrangle::NewRecord();
    buffer[1] = VXMQuadrangle{{{1, 1}, {1, 1}, {1, 1}, {1, 1}}};
    buffer.InsertAt(1, VXMQuadrangle{{{2, 2}, {2, 2}, {2, 2}, {2, 2}}});
    EXPECT_EQ(buffer.count(), 3);
    EXPECT_EQ(buffer.capacity(), 2 + 256);
    EXPECT_EQ(buffer[1].p[0].x, 2);
    EXPECT_EQ(buffer[2].p[0].x, 1);
    // Inserting past the end stretches the count to index + 1, here 301, and the capacity to 300 +
    // 256 = 556. The first insert grew the capacity from 2 to 258 in the same steps of 256.
    buffer.InsertAt(300, VXMQuadrangle{{{3, 3}, {3, 3}, {3, 3}, {3, 3}}});
    EXPECT_EQ(buffer.count(), 301);
    EXPECT_EQ(buffer.capacity(), 556);
    buffer.RemoveAt(0);
    EXPECT_EQ(buffer[0].p[0].x, 2);
    // The removal before left 300 records, so index 300 is now one past the end.
    EXPECT_EQ(RaisedCode([&] { buffer.RemoveAt(300); }), 3u);
    buffer.Free();
    EXPECT_EQ(buffer.records(), nullptr);
}

// A label of 300 characters is cut to 255, and entries stay in the order they were logged.
TEST(VXMDebugTest, TimeLogKeepsOrderAndCutsLabels) {
    VXMDebug debug;
    LogTime(debug, "first");
    const std::string longLabel(300, 'x');
    LogTime(debug, longLabel.c_str());
    ASSERT_EQ(debug.timeLog.count(), 2);
    EXPECT_STREQ(debug.timeLog.At(0).label, "first");
    // Stamps of the microsecond clock: later entries never come earlier.
    EXPECT_LE(debug.timeLog.At(1).time - debug.timeLog.At(0).time, DebugClock() - debug.timeLog.At(0).time);
    EXPECT_EQ(std::string(debug.timeLog.At(1).label).size(), 255u);
}

// Takes the corners as x, y pairs in the order p[0] to p[3]; in standard order these are top-left,
// top-right, bottom-left and bottom-right.
VXMQuadrangle Q(int a, int b, int c, int d, int e, int f, int g, int h) { return {{{a, b}, {c, d}, {e, f}, {g, h}}}; }

// Four corner orders of one rectangle must all come out in standard order. Corners are edges, not
// pixels, so x = width is accepted and width + 1 is not. The output starts at -1 to show that a
// refused quadrangle writes nothing, and a null output asks for the check alone.
TEST(VXMGeometryTest, NormalizeQuad) {
    const VXMQuadrangle standard = Q(10, 10, 50, 10, 10, 40, 50, 40);
    struct Row {
        VXMQuadrangle in;
        int width;
        bool ok;
        const char* what;
    };
    const Row rows[] = {
        {standard, 100, true, "row by row, as given"},
        {Q(50, 40, 10, 40, 50, 10, 10, 10), 100, true, "row by row, from the bottom right"},
        {Q(10, 40, 10, 10, 50, 40, 50, 10), 100, true, "column by column"},
        {Q(50, 10, 50, 40, 10, 10, 10, 40), 100, true, "column by column, from the right"},
        {Q(10, 10, 50, 10, 10, 40, 50, 40), 50, true, "a corner at x = width"},
        {Q(10, 10, 51, 10, 10, 40, 51, 40), 50, false, "a corner at x = width + 1"},
        {Q(10, 10, 10, 10, 10, 40, 50, 40), 100, false, "top-left and top-right x equal"},
        {Q(-1, 10, 50, 10, 10, 40, 50, 40), 100, false, "a negative corner"},
    };
    for (const Row& r : rows) {
        VXMQuadrangle out = VXMQuadrangle::NewRecord();
        EXPECT_EQ(NormalizeQuad(r.in, r.width, 100, &out), r.ok) << r.what;
        if (r.ok)
            for (int i = 0; i < 4; ++i) {
                EXPECT_EQ(out.p[i].x, standard.p[i].x) << r.what;
                EXPECT_EQ(out.p[i].y, standard.p[i].y) << r.what;
            }
        else
            EXPECT_EQ(out.p[0].x, -1) << r.what << ": nothing written";
    }
    EXPECT_TRUE(NormalizeQuad(standard, 100, 100, nullptr));
}

// Scaling and centring both cut toward zero instead of flooring: 5 * -0.5 = -2.5 gives -2, and the
// centre of -3 and 0 gives -1. Negative coordinates therefore shift the other way from positive
// ones.
TEST(VXMGeometryTest, ScaleCentreAndEdgeSide) {
    VXMQuadrangle q = Q(10, 20, 30, 20, 10, 41, 30, 41);
    ScaleQuad(q, 0.5, 1.5);
    EXPECT_EQ(q.p[0].x, 5);
    EXPECT_EQ(q.p[2].y, 61);  // 61.5 truncated
    ScaleQuad(q, -0.5, 1);
    EXPECT_EQ(q.p[0].x, -2);  // toward zero
    EXPECT_EQ(QuadCentre(Q(-3, 0, 0, 0, -3, 4, 0, 4)).x, -1);
    EXPECT_EQ(QuadCentre(Q(-3, 0, 0, 0, -3, 4, 0, 4)).y, 2);

    struct Row {
        VXMPoint p, a, b;
        bool side;
    };
    // y grows downwards. Swapping a and b flips the answer for a point off the line, as (15, 5)
    // shows with both vertical edges, so the direction in which an outline is walked matters.
    const Row rows[] = {
        {{5, 5}, {10, 0}, {10, 20}, true},                                        // vertical down: left of it
        {{15, 5}, {10, 0}, {10, 20}, false}, {{15, 5}, {10, 20}, {10, 0}, true},  // vertical up: right of it or on it
        {{10, 5}, {10, 20}, {10, 0}, true},  {{5, 5}, {0, 10}, {20, 10}, false},  // horizontal right: below or on it
        {{5, 15}, {0, 10}, {20, 10}, true},  {{5, 5}, {20, 10}, {0, 10}, true},   // horizontal left: above it
        {{2, 8}, {0, 0}, {10, 10}, true},                                         // diagonal down-right: below the line
        {{8, 2}, {0, 0}, {10, 10}, false},
    };
    for (const Row& r : rows) EXPECT_EQ(EdgeSide(r.p, r.a, r.b), r.side) << r.p.x << "," << r.p.y;
}

}  // namespace
}  // namespace vxm
