// Detail enhancement in soft ellipses (jobs 12 and 13) and monochrome toning (jobs 20 and 21):
// the ellipse and radius rules, the masks, the apply on drawn pictures, and whole runs through the
// job interface and the host object's process, job 12 on a facegen portrait.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/core/vxm_api.h"
#include "engine/core/vxm_detail.h"
#include "engine/core/vxm_geometry.h"
#include "engine/core/vxm_host.h"
#include "engine/data/vxm_data.h"
#include "engine/facegen/facegen.h"

namespace vxm {
namespace {

// Turns the outcome of a call into a number that can sit in a table: the code of a raised
// VXMException, or 0 when nothing was raised. Only VXMException is caught, so another exception
// type still fails the test.
template <class F>
uint32_t RaisedCode(F f) {
    try {
        f();
    } catch (const VXMException& e) {
        return e.code();
    }
    return 0;
}

// The corner order is top left, top right, bottom left, bottom right, so p[0] to p[1] is the top
// side and p[0] to p[3] a diagonal. The far corners lie at x + w and y + h, not one pixel before
// them.
VXMQuadrangle Box(int32_t x, int32_t y, int32_t w, int32_t h) {
    return {{{x, y}, {x + w, y}, {x, y + h}, {x + w, y + h}}};
}

// Appends to whatever the list already holds; the tests hand in a fresh list each time. Everything
// but the corners is zero.
void Faces(VXMFaceArray& list, std::initializer_list<VXMQuadrangle> quads) {
    for (const VXMQuadrangle& q : quads) list.Append(VXMFacePosition{q, {0, 0, 0, 0, 0, 0}, 0});
}

// A w x h 8.8 picture: mid gray with seeded noise of +-noise levels per channel.
void Noisy(VXMImagesRAW8_8& img, int32_t w, int32_t h, int noise, uint64_t seed = 3) {
    // The fixed seed makes the picture repeatable. With noise 0 no number is drawn and each sample
    // is 120 << 8 = 30720, a truly flat picture.
    facegen::Rng rng(seed);
    img.Create(w, h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < 3 * w; ++x)
            img.Row(y)[x] = static_cast<uint16_t>((120 + (noise ? rng.below(2 * noise + 1) - noise : 0)) << 8);
}

// Compares the single pixel at (x, y): 6 bytes are its three 16-bit channels.
bool SameRow(const VXMImage_sRAW8_8& a, const VXMImage_sRAW8_8& b, int32_t y, int32_t x) {
    return std::memcmp(a.Row(y) + 3 * x, b.Row(y) + 3 * x, 6) == 0;
}

// Mean absolute difference of channel 0 from its 5 x 5 mean inside a box: the local contrast.
double LocalContrast(const uint8_t* rgb, int32_t stride, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    // The margin of 2 keeps the 5 x 5 window inside the box, so the box must be more than 4 pixels
    // wide and high, or no sample is counted and the division has no meaning. A box 100 wide
    // contributes 96 columns.
    double sum = 0;
    int64_t n = 0;
    for (int32_t y = y0 + 2; y < y1 - 2; ++y)
        for (int32_t x = x0 + 2; x < x1 - 2; ++x) {
            double mean = 0;
            for (int dy = -2; dy <= 2; ++dy)
                for (int dx = -2; dx <= 2; ++dx)
                    mean += rgb[(static_cast<size_t>(y + dy) * stride + static_cast<size_t>(x + dx)) * 3];
            sum += std::fabs(rgb[(static_cast<size_t>(y) * stride + static_cast<size_t>(x)) * 3] - mean / 25);
            ++n;
        }
    return sum / static_cast<double>(n);
}

// The radius grows with both full widths of the ellipse, 2a + 1 and 2b + 1: for 640 and 960 these
// are 1281 and 1921, the root is 2.13, and times 15 it rounds to 32.
TEST(VXMDetailTest, ScaleAndRadius) {
    EXPECT_DOUBLE_EQ(DetailScale(1), 1.0);
    EXPECT_DOUBLE_EQ(DetailScale(10), 15.0);
    EXPECT_EQ(DetailRadius(64, 96, 1.0), 1);                  // 0.21 rounds to 0: at least 1
    EXPECT_EQ(DetailRadius(640, 960, 15.0), 32);              // sqrt(1921 x 1281 / 540000) x 15
    EXPECT_EQ(DetailRadius(2000, 3000, 15.0), 90);            // 100 is above the limit
    EXPECT_EQ(DetailRadius(2000, 3000, DetailScale(2)), 17);  // 6.67 x 2.56
}

// An upright 100 x 120 face: a0 50, b0 60, A 64 along its top and B 96 across, the soft edge
// falling from 255 inside 0.7 of the boundary to 0 on it.
TEST(VXMDetailTest, FaceBoxGivesItsEllipse) {
    const VXMFaceEllipse e = FaceEllipseOf(Box(200, 150, 100, 120));
    EXPECT_EQ((std::array{e.a0, e.b0, e.a, e.b}), (std::array{50, 60, 64, 96}));

    VXMImagesRAW8_8 img;
    Noisy(img, 600, 500, 0);
    VXMFaceArray faces;
    Faces(faces, {Box(200, 150, 100, 120)});
    VXMDetailRecord record;
    MakeFaceDetailMask(&img, &faces, 1, &record);
    // The sizes are asserted, not just expected, because the lookup below uses 600 as the mask's
    // row length and would read wrong places with another size.
    ASSERT_EQ(record.maskWidth, 600);
    ASSERT_EQ(record.maskHeight, 500);
    EXPECT_EQ(record.inUse, 1);
    EXPECT_EQ(record.strength, 1.0);
    EXPECT_EQ(record.radius, 1);
    // Offsets count from the ellipse's centre, (250, 210): half of the 100 x 120 box added to its
    // corner (200, 150).
    auto at = [&](int32_t dx, int32_t dy) { return record.mask[static_cast<size_t>(210 + dy) * 600 + 250 + dx]; };
    EXPECT_EQ(at(0, 0), 255);
    // 44 / 64 = 0.69 is still within the full-strength core of 0.7; one pixel further out the edge
    // starts to fall.
    EXPECT_EQ(at(44, 0), 255);
    EXPECT_EQ(at(63, 0), 13);  // (64 - 63) x 255 / 64 / 0.3, rounded
    EXPECT_EQ(at(64, 0), 0);
    EXPECT_EQ(at(-65, 0), 0);
    // Across the face the longer semi-axis counts: (96 - 95) x 255 / 96 / 0.3 = 8.9, rounded to 9.
    // The same distance upward must give the same value.
    EXPECT_EQ(at(0, 95), 9);
    EXPECT_EQ(at(0, -95), 9);
    EXPECT_EQ(at(0, 97), 0);
    // (60 / 64)² + (90 / 96)² = 1.76, above 1, although each offset alone is within its semi-axis.
    EXPECT_EQ(at(60, 90), 0) << "outside the ellipse, inside its box";
}

TEST(VXMDetailTest, OverlappingFacesTakeTheLargerValue) {
    VXMImagesRAW8_8 img;
    Noisy(img, 400, 300, 0);
    const VXMQuadrangle first = Box(60, 60, 100, 100), second = Box(130, 80, 80, 90);
    VXMDetailRecord a, b, both;
    VXMFaceArray fa, fb, fab;
    Faces(fa, {first});
    Faces(fb, {second});
    Faces(fab, {first, second});
    // Each face alone, then both together. Every mask covers the whole picture, so one index means
    // the same pixel in all three.
    MakeFaceDetailMask(&img, &fa, 5, &a);
    MakeFaceDetailMask(&img, &fb, 5, &b);
    MakeFaceDetailMask(&img, &fab, 5, &both);
    int32_t shared = 0;
    for (int32_t i = 0; i < 400 * 300; ++i) {
        ASSERT_EQ(both.mask[i], std::max(a.mask[i], b.mask[i])) << i;
        // Counts pixels where both ellipses are set with different values. Without enough of them
        // the comparison above would also hold for masks that never meet, and would say nothing
        // about the larger value winning.
        shared += a.mask[i] != 0 && b.mask[i] != 0 && a.mask[i] != b.mask[i];
    }
    EXPECT_GT(shared, 100);
}

// A turned quadrangle's mask covers its ellipse; the apply sharpens texture inside it and leaves
// a flat picture and everything outside the ellipse as it was.
TEST(VXMDetailTest, RegionMaskSharpensTextureAndLeavesFlatOnes) {
    // A square turned by about 27 degrees: its top side runs (80, 40) and its left side (-40, 80),
    // both 89.4 long and at right angles. The middle of the diagonal from (100, 60) to (140, 180)
    // is (120, 120), where the mask must be centred.
    const VXMQuadrangle turned{{{100, 60}, {180, 100}, {60, 140}, {140, 180}}};
    VXMImagesRAW8_8 noisy, flat, out;
    Noisy(noisy, 300, 240, 20);
    Noisy(flat, 300, 240, 0);
    VXMDetailRecord record;
    MakeRegionDetailMask(&noisy, &turned, 0, 10, &record);
    EXPECT_EQ(record.maskX + record.maskWidth / 2, 120);
    EXPECT_EQ(record.maskY + record.maskHeight / 2, 120);
    EXPECT_EQ(record.mask[static_cast<size_t>(record.maskHeight / 2) * record.maskWidth + record.maskWidth / 2], 255);

    // The apply writes only where the mask is set, so the destination has to start as a copy of
    // the source; otherwise the pixels outside the ellipse would hold nothing to compare.
    CopyPicture(flat, out);
    ApplyDetailMask(&flat, &out, &record);
    for (int32_t y = 0; y < 240; ++y) ASSERT_EQ(std::memcmp(out.Row(y), flat.Row(y), 300 * 6), 0) << y;

    CopyPicture(noisy, out);
    // The record made from the noisy picture serves both applies, which read it without changing
    // it: it is passed as const, and both pictures have the same size.
    ApplyDetailMask(&noisy, &out, &record);
    int32_t changed = 0;
    for (int32_t y = 0; y < 240; ++y)
        for (int32_t x = 0; x < 300; ++x) {
            // The mask covers only a box of the picture, so picture coordinates are shifted by its
            // origin. The range tests must come before the lookup, as the && stops there for a
            // pixel outside the box.
            const int32_t mx = x - record.maskX, my = y - record.maskY;
            const bool inMask = mx >= 0 && my >= 0 && mx < record.maskWidth && my < record.maskHeight &&
                                record.mask[static_cast<size_t>(my) * record.maskWidth + mx] != 0;
            if (!inMask) {
                ASSERT_TRUE(SameRow(out, noisy, y, x)) << x << "," << y;
            } else {
                // A pixel under the mask may come out equal, for example where the mask is faint,
                // so these are counted and only the total is tested.
                changed += !SameRow(out, noisy, y, x);
            }
        }
    EXPECT_GT(changed, 3000);
}

TEST(VXMDetailTest, BadArgumentsAndRecords) {
    VXMImagesRAW8_8 img, other;
    Noisy(img, 200, 100, 5);
    Noisy(other, 100, 100, 5);
    VXMFaceArray faces, none;
    Faces(faces, {Box(20, 20, 40, 40)});
    VXMDetailRecord r;
    const VXMQuadrangle good = Box(20, 20, 40, 40);
    // The second box reaches x = 220 in a picture 200 wide; the first has corners only one pixel
    // apart.
    const VXMQuadrangle thin = Box(20, 20, 1, 40), outside = Box(180, 20, 40, 40);
    struct Row {
        const char* what;
        std::function<void()> call;
        uint32_t code;
    };
    const Row rows[] = {
        {"level 0", [&] { MakeFaceDetailMask(&img, &faces, 0, &r); }, 3},
        {"level 11", [&] { MakeFaceDetailMask(&img, &faces, 11, &r); }, 3},
        {"no face list", [&] { MakeFaceDetailMask(&img, nullptr, 5, &r); }, 3},
        {"no faces", [&] { MakeFaceDetailMask(&img, &none, 5, &r); }, 10},
        {"a quadrangle beyond the picture", [&] { MakeRegionDetailMask(&img, &outside, 0, 5, &r); }, 3},
        {"a one-pixel-wide quadrangle", [&] { MakeRegionDetailMask(&img, &thin, 0, 5, &r); }, 10},
        {"mode 2", [&] { MakeRegionDetailMask(&img, &good, 2, 5, &r); }, 10},
        {"region level 11", [&] { MakeRegionDetailMask(&img, &good, 1, 11, &r); }, 3},
    };
    for (const Row& row : rows) EXPECT_EQ(RaisedCode(row.call), row.code) << row.what;

    // Every case gets a fresh record, so one change cannot leak into the next. The make runs
    // outside RaisedCode: if it raised, the test would fail instead of taking that code for the
    // apply's.
    auto apply = [&](auto change, VXMImagesRAW8_8* to) {
        VXMDetailRecord m;
        MakeRegionDetailMask(&img, &good, 1, 5, &m);
        change(m);
        return RaisedCode([&] { ApplyDetailMask(&img, to, &m); });
    };
    VXMImagesRAW8_8 out;
    CopyPicture(img, out);
    EXPECT_EQ(apply([](VXMDetailRecord&) {}, &out), 0u);
    EXPECT_EQ(apply([](VXMDetailRecord& m) { m.inUse = 0; }, &out), 10u);
    EXPECT_EQ(apply([](VXMDetailRecord& m) { m.strength = 0; }, &out), 10u);
    EXPECT_EQ(apply([](VXMDetailRecord& m) { m.maskX = -1; }, &out), 3u);
    // The mask then ends at column 201 of a 200-wide picture, which is still accepted; the next
    // case ends at 202 and is refused.
    EXPECT_EQ(apply([](VXMDetailRecord& m) { m.maskX = 201 - m.maskWidth; }, &out), 0u) << "one column past";
    EXPECT_EQ(apply([](VXMDetailRecord& m) { m.maskX = 202 - m.maskWidth; }, &out), 3u);
    EXPECT_EQ(apply([](VXMDetailRecord&) {}, &other), 3u) << "another size";
}

TEST(VXMDetailTest, MonochromeGrayAndToned) {
    VXMImagesRAW8_8 img, out;
    Noisy(img, 64, 16, 100, 9);
    // The noise leaves channels between 20 and 220, so a black pixel is set by hand to reach the
    // clamping at 0 checked further down.
    img.Row(0)[0] = img.Row(0)[1] = img.Row(0)[2] = 0;
    out.Create(64, 16);
    ApplyMonochrome(img, out, -1);
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 64; ++x) {
            const uint16_t* s = img.Row(y) + 3 * x;
            const uint16_t* d = out.Row(y) + 3 * x;
            // The weights are 5, 9 and 2 sixteenths, exact in binary, and the result is cut, not
            // rounded. For 100, 120, 140 the gray is 31.25 + 67.5 + 17.5 = 116.25, stored as
            // 29760.
            const double lv = s[0] / 256.0 * 0.3125 + s[1] / 256.0 * 0.5625 + s[2] / 256.0 * 0.125;
            EXPECT_EQ(d[0], static_cast<uint16_t>(lv * 256));
            EXPECT_EQ(d[1], d[0]);
            EXPECT_EQ(d[2], d[0]);
        }
    ApplyMonochrome(img, out, 147);
    // Black gets 10 levels of tint at 147 degrees: R + 5.4, B - 8.4 (held at 0), G held at 0.
    EXPECT_EQ(out.Row(0)[0], static_cast<uint16_t>(std::sin(147 * 3.1415927410125732 / 180) * 10 * 256));
    EXPECT_NEAR(out.Row(0)[0] / 256.0, 5.4, 0.1);
    EXPECT_EQ(out.Row(0)[1], 0);
    EXPECT_EQ(out.Row(0)[2], 0);
    // Unclamped, the toned pixel keeps the gray level: 5 R + 9 G + 2 B = 16 Lv.
    for (int32_t x = 1; x < 64; ++x) {
        const uint16_t* s = img.Row(5) + 3 * x;
        const uint16_t* d = out.Row(5) + 3 * x;
        const double lv = s[0] / 256.0 * 0.3125 + s[1] / 256.0 * 0.5625 + s[2] / 256.0 * 0.125;
        // Cutting each channel to 1/256 of a level loses less than 0.004, well inside the
        // tolerance of 0.02.
        EXPECT_NEAR((5.0 * d[0] + 9.0 * d[1] + 2.0 * d[2]) / 16 / 256, lv, 0.02) << x;
        EXPECT_GT(d[0], d[2]) << "147 degrees is a warm tint";
    }
    VXMImagesRAW8_8 wrapped;
    wrapped.Create(64, 16);
    // 507 = 360 + 147, so the result must match the one at 147 degrees byte for byte.
    ApplyMonochrome(img, wrapped, 507);
    for (int32_t y = 0; y < 16; ++y) EXPECT_EQ(std::memcmp(wrapped.Row(y), out.Row(y), 64 * 6), 0) << y;
}

// Whole engine runs on 8-bit pictures through the host object.
class VXMDetailRunTest : public ::testing::Test {
protected:
    // A failed assertion here keeps the test body from running, so no test uses a null context.
    // The data file is put in place before any run.
    void SetUp() override {
        handle.context = VXMCreate(&handle);
        ASSERT_TRUE(handle.context);
        handle.context->dataFile = data::VXMDataFile::Open(VXM_DATA_FILE);
    }
    void TearDown() override { VXMDestroy(handle.context); }

    // Widens RGB to four bytes per pixel with a zero fourth byte, runs the engine once and drops
    // that byte again. Jobs are kept by the handle, not by the host made here, so what a test has
    // set stays in force for its later runs.
    std::vector<uint8_t> Run(const facegen::Picture& photo) {
        std::vector<uint8_t> in(static_cast<size_t>(photo.width) * photo.height * 4, 0);
        for (size_t i = 0; i < static_cast<size_t>(photo.width) * photo.height; ++i)
            std::memcpy(&in[4 * i], &photo.rgb[3 * i], 3);
        std::vector<uint8_t> out(in.size(), 0);
        VXMImagesRGBA8_0 source, destination;
        // The pictures work directly on these two vectors, so neither may be resized or destroyed
        // before the result is read from `out`.
        source.Lend(in.data(), photo.width, photo.height);
        destination.Lend(out.data(), photo.width, photo.height);
        VXM host;
        // Only a non-fatal check can stand here, as gtest's ASSERT macros need a function
        // returning void.
        EXPECT_TRUE(host.Process8(&handle, &source, &destination)) << host.errorCode;
        std::vector<uint8_t> rgb(static_cast<size_t>(photo.width) * photo.height * 3);
        for (size_t i = 0; i < static_cast<size_t>(photo.width) * photo.height; ++i)
            std::memcpy(&rgb[3 * i], &out[4 * i], 3);
        return rgb;
    }
    static bool Gray(const std::vector<uint8_t>& rgb) {
        for (size_t i = 0; i < rgb.size(); i += 3)
            if (rgb[i] != rgb[i + 1] || rgb[i] != rgb[i + 2]) return false;
        return true;
    }

    VXMHandle handle{nullptr, 0};
};

// Job 12 finds the faces itself; every sample outside the ellipses around them stays.
TEST_F(VXMDetailRunTest, FaceDetailRaisesContrastInsideTheFacesOnly) {
    const facegen::Scene scene = facegen::FacePicture(7, 800, 600, 3, 90, 200);
    VXMSetJob12(&handle, 10);
    ASSERT_EQ(handle.error, 0u);
    const std::vector<uint8_t> out = Run(scene.picture);
    // The faces are read after the run because it is the run that finds them. With none, the
    // contrast loop at the end would pass without testing anything, hence the assertion on the
    // count.
    VXMFaceArray faces;
    VXMGetFaces(&handle, &faces);
    ASSERT_GE(faces.count(), 1);
    for (int32_t y = 0; y < 600; ++y)
        for (int32_t x = 0; x < 800; ++x) {
            bool inside = false;
            for (int32_t i = 0; i < faces.count() && !inside; ++i) {
                VXMQuadrangle q;
                // A face whose corners cannot be normalized gives no ellipse, so it must not
                // excuse any changed pixel.
                if (!NormalizeQuad(faces.At(i).corners, 800, 600, &q)) continue;
                const VXMFaceEllipse e = FaceEllipseOf(q);
                const double len = std::hypot(q.p[1].x - q.p[0].x, q.p[1].y - q.p[0].y);
                // (ux, uy) is the unit vector along the top side. The offset from the diagonal's
                // midpoint is split into p along it, measured against A, and qq across it,
                // measured against B; for an upright face these are just dx and dy. The bound of
                // 1.0001 leaves room for rounding on the boundary.
                const double ux = (q.p[1].x - q.p[0].x) / len, uy = (q.p[1].y - q.p[0].y) / len;
                const double dx = x - (q.p[0].x + q.p[3].x) / 2, dy = y - (q.p[0].y + q.p[3].y) / 2;
                const double p = ux * dx + uy * dy, qq = ux * dy - uy * dx;
                inside = p * p / (e.a * e.a) + qq * qq / (e.b * e.b) <= 1.0001;
            }
            if (!inside) {
                const size_t at = (static_cast<size_t>(y) * 800 + static_cast<size_t>(x)) * 3;
                ASSERT_TRUE(std::equal(&out[at], &out[at] + 3, &scene.picture.rgb[at])) << x << "," << y;
            }
        }
    for (int32_t i = 0; i < faces.count(); ++i) {
        const VXMQuadrangle& q = faces.At(i).corners;
        // The bounds start inside out, so the first corner sets all four.
        int32_t x0 = 800, x1 = 0, y0 = 600, y1 = 0;
        for (const VXMPoint& c : q.p)
            x0 = std::min(x0, c.x), x1 = std::max(x1, c.x), y0 = std::min(y0, c.y), y1 = std::max(y1, c.y);
        EXPECT_GT(LocalContrast(out.data(), 800, x0, y0, x1, y1),
                  1.05 * LocalContrast(scene.picture.rgb.data(), 800, x0, y0, x1, y1))
            << i;
    }
}

// Without a face the make fails soft and the apply then refuses its record: the picture stays.
TEST_F(VXMDetailRunTest, FaceDetailWithoutFacesLeavesThePicture) {
    const facegen::Scene scene = facegen::ScenePicture(facegen::SceneKind::kLandscape, 320, 240, 4);
    VXMSetJob12(&handle, 5);
    EXPECT_EQ(Run(scene.picture), scene.picture.rgb);
    // The unused record shows that no mask was made, and the zero error below that finding no face
    // does not count as a failure of the run.
    EXPECT_EQ(handle.context->detailRecords[0].inUse, 0);
    EXPECT_EQ(handle.error, 0u);
}

// Job 13 works inside its quadrangle only; a flat patch there stays as it is.
TEST_F(VXMDetailRunTest, RegionDetailWorksInsideItsQuadrangle) {
    facegen::Picture picture(320, 240);
    facegen::Rng rng(11);
    for (int32_t y = 0; y < 240; ++y)
        for (int32_t x = 0; x < 320; ++x)
            for (int ch = 0; ch < 3; ++ch)
                picture.at(x, y)[ch] = static_cast<uint8_t>(x < 160 ? 100 + rng.below(61) : 140);
    // The first box lies wholly in the noisy left half, where samples run from 100 to 160, the
    // second wholly in the constant right half.
    const VXMQuadrangle textured = Box(20, 40, 120, 140), flat = Box(180, 40, 120, 140);
    VXMSetJob13(&handle, &textured, 8);
    VXMSetJob13(&handle, &flat, 8);
    ASSERT_EQ(handle.error, 0u);
    const std::vector<uint8_t> out = Run(picture);
    for (int32_t y = 0; y < 240; ++y)
        for (int32_t x = 0; x < 320; ++x) {
            // Only the textured box is exempt. The flat one is compared like the rest of the
            // picture although job 13 covers it too, which proves that sharpening adds nothing
            // without texture.
            const bool inBox = x >= 20 && x <= 140 && y >= 40 && y <= 180;
            const size_t at = (static_cast<size_t>(y) * 320 + static_cast<size_t>(x)) * 3;
            if (!inBox) {
                ASSERT_TRUE(std::equal(&out[at], &out[at] + 3, &picture.rgb[at])) << x << "," << y;
            }
        }
    // Measured over 80 x 80 pixels around the quadrangle's centre (80, 110), clear of its sides.
    EXPECT_GT(LocalContrast(out.data(), 320, 40, 70, 120, 150),
              1.05 * LocalContrast(picture.rgb.data(), 320, 40, 70, 120, 150));
}

// Job 20 grays the picture; undone the picture stays, redone it is gray again. Job 21 tones it.
TEST_F(VXMDetailRunTest, MonochromeJobsSetUndoAndRedo) {
    const facegen::Scene scene = facegen::ScenePicture(facegen::SceneKind::kLandscape, 320, 240, 2);
    VXMSetJob20(&handle, 1);
    EXPECT_TRUE(Gray(Run(scene.picture)));
    // Each run starts from the original photo, so an undone job must give it back exactly; nothing
    // carries over from the gray result.
    VXMUndoJob20(&handle);
    EXPECT_EQ(Run(scene.picture), scene.picture.rgb);
    VXMRedoJob20(&handle);
    EXPECT_TRUE(Gray(Run(scene.picture)));
    // Job 20 is taken back first, so that the tone measured next comes from job 21 alone.
    VXMUndoJob20(&handle);
    facegen::Picture black(64, 48);
    VXMSetJob21(&handle, 1);
    const std::vector<uint8_t> toned = Run(black);
    // Black shows the tint by itself, the same as at 147 degrees above: 5.4 levels of red become 5
    // in 8 bits, green and blue are held at 0.
    EXPECT_EQ((std::array{toned[0], toned[1], toned[2]}), (std::array<uint8_t, 3>{5, 0, 0}));
    EXPECT_EQ(handle.error, 0u);
}

}  // namespace
}  // namespace vxm
