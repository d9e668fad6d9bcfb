/*
 * Corrects synthetic images through the Blc calls and checks the results against formulas
 * recomputed here, against a second run by another route, or against the input itself. An Image
 * carries pixels and descriptor; prepared() turns it into a handle with maps, options and tables,
 * and corrected() runs that handle from memory to memory. The order matters, since a correction
 * before the tables are filled returns -1. Where a test needs known local levels it overwrites the
 * handle's maps after prepared(), so the next correction reads those.
 */
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "correction/backlight/blc.h"
#include "correction/backlight/testing/blc_fixtures.h"
#include "platform/testing/temp_folder.h"

namespace {

using namespace blc_testing;

// Owns one BlcInfo for the length of a test. The pointer is null when creation fails, so the
// destructor checks it before disposing.
struct Handle {
    BlcInfo* h;
    explicit Handle(const BlcIMGDESC& d) : h(BlcCreateBlcInfo(&d, nullptr, 0)) {}
    ~Handle() {
        if (h) BlcDisposeBlcInfo(h);
    }
    // A copy would dispose the same BlcInfo twice.
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
};

// A handle with its maps built from the image and its tables filled.
std::unique_ptr<Handle> prepared(Image& im, uint32_t gammaY, uint32_t gammaL, BlcOptions options = {1, 1}) {
    auto h = std::make_unique<Handle>(im.desc);
    EXPECT_TRUE(h->h);
    // EXPECT_TRUE records a failure but does not leave the function, so a null handle has to
    // return here before the calls below use it.
    if (!h->h) return h;
    BlcIDS src = im.source();
    EXPECT_EQ(BlcCreateGrayDim(h->h, &src, &im.desc, nullptr, nullptr), 0);
    EXPECT_EQ(BlcSetCorrectionOptions(h->h, &options), 0);
    // The bit depth has to be the image's own: kernelFrame wants ratio8 for 8 bits and ratioY,
    // ratioL and clip for more, and returns -1 without them.
    EXPECT_EQ(BlcSetupLUT(h->h, gammaY, gammaL, im.desc.bits), 0);
    return h;
}

Image corrected(BlcInfo* h, Image& im) {
    Image out = im;
    // The copy keeps descriptor and offset, while the zeroed bytes make anything the correction
    // fails to write show up in a comparison of whole buffers.
    std::fill(out.bytes.begin(), out.bytes.end(), 0);
    BlcIDS src = im.source(), dst = out.source();
    EXPECT_EQ(BlcApplyCorrection(h, &src, &dst, &im.desc, nullptr, nullptr), 0);
    return out;
}

// Seeded pixels of every sample at least `low`.
Picture noisy(int w, int h, uint32_t seed, int low) {
    Picture p = gradient(w, h, seed);
    std::mt19937 rng(seed);
    // The modulus keeps the sum inside a byte: low 40 gives 40 plus 0 to 215, so at most 255. A
    // low of 256 would divide by zero.
    for (auto& v : p.rgb) v = uint8_t(low + rng() % (256 - low));
    return p;
}

// Equal gammas make each map's gain 1, so the 8-bit sum S is 3072. An RGB sample of 100 then gives
// (100 * 6144 + 3) / 6 = 102400 whatever its luminance, and adding 512 and shifting by 10 returns
// 100.
TEST(Correction, UnitGainsKeepThePixels) {
    struct Case {
        Colour colour;
        int bits;
    } cases[] = {{Colour::Rgb, 8}, {Colour::Rgb, 16}, {Colour::Gray, 8}, {Colour::Gray, 16}, {Colour::Ycc, 8}};
    for (const Case& c : cases) {
        Image im = toImage(noisy(150, 90, 3, 40), c.colour, c.bits, 11);
        auto h = prepared(im, 1000, 1000);
        EXPECT_EQ(corrected(h->h, im).bytes, im.bytes) << colourName(c.colour) << c.bits;
    }
    // 16-bit YCC: luma and the chroma above the centre stay (below it the half-up truncates towards zero).
    Image im = toImage(noisy(150, 90, 4, 40), Colour::Ycc, 16);
    auto h = prepared(im, 1000, 1000);
    const Image out = corrected(h->h, im);
    for (uint32_t y = 0; y < 90; ++y)
        for (uint32_t x = 0; x < 150; ++x) {
            uint16_t a[3], b[3];
            std::memcpy(a, im.line(y) + 6 * x, 6);
            std::memcpy(b, out.line(y) + 6 * x, 6);
            ASSERT_EQ(a[0], b[0]);
            // With the centre at 32767, a chroma of 32766 has d = -1; the gains make -1 + 0.5 =
            // -0.5, which truncates to 0, and the result is 32767. A d of 1 gives 1.5 and
            // truncates back to 1.
            for (int i = 1; i < 3; ++i)
                if (a[i] >= 32767) {
                    ASSERT_EQ(a[i], b[i]);
                }
        }
}

TEST(Correction, OneToOneMapsGiveEachPixelItsOwnSample) {
    Image im = toImage(noisy(120, 100, 5, 30), Colour::Rgb, 8);
    auto h = prepared(im, 1400, 1800);
    // The index y * 120 + x below holds only for maps of one sample per pixel. With t = 1 the
    // fraction f is 0 at every position, so no neighbour is mixed in.
    ASSERT_EQ(BlcGetShiftValueH(h->h), 0u);
    // Distinct map samples everywhere, so a neighbour's sample would show.
    std::mt19937 rng(9);
    // The getters return the buffers the kernels read, so these values act as local levels in the
    // next correction. Building the maps again would overwrite them.
    for (uint16_t* m : {BlcGetMapDimHFromHandle(h->h), BlcGetMapDimMFromHandle(h->h), BlcGetMapDimLFromHandle(h->h)})
        for (int i = 0; i < 120 * 100; ++i) m[i] = uint16_t(rng());
    const Image out = corrected(h->h, im);
    const uint16_t* t8 = BlcGetRatioTab8FromHandle(h->h);
    int checked = 0;
    for (uint32_t y = 0; y < 100; ++y)
        for (uint32_t x = 0; x < 120; ++x) {
            const uint8_t* p = im.line(y) + 3 * x;
            const int Y = (306 * p[0] + 601 * p[1] + 117 * p[2] + 512) >> 10;
            // The table has a row of 256 luminance columns for each high byte of a local level:
            // level 0x1234 at Y = 50 reads entry 18 * 256 + 50 = 4658.
            int S = 0;
            for (uint16_t* m :
                 {BlcGetMapDimHFromHandle(h->h), BlcGetMapDimMFromHandle(h->h), BlcGetMapDimLFromHandle(h->h)})
                S += t8[(m[y * 120 + x] >> 8) * 256 + Y];
            int want[3];
            bool inside = true;
            for (int i = 0; i < 3; ++i) {
                // In effect this is Y * g + (p - Y) * (g + 1) / 2. For p = 120, Y = 100 and S =
                // 6144 (gain 2) it gives 1413123 / 6 = 235520, then 230, which is 200 + 20 * 1.5.
                // The division has to stay before the shift, because both drop fractions.
                want[i] = ((p[i] * (S + 3072) + Y * (S - 3072) + 3) / 6 + 512) >> 10;
                inside = inside && want[i] >= 0 && want[i] <= 255;
            }
            if (!inside) continue;
            ++checked;
            const uint8_t* q = out.line(y) + 3 * x;
            ASSERT_EQ(q[0], want[0]) << x << "," << y;
            ASSERT_EQ(q[1], want[1]);
            ASSERT_EQ(q[2], want[2]);
        }
    // Without a floor on the count, the loop could skip all pixels and still pass.
    EXPECT_GT(checked, 2000);  // the rest leave the range and are compressed
}

TEST(Correction, SixteenBitGainsFollowTheirFormula) {
    Image im = toImage(noisy(96, 80, 12, 30), Colour::Rgb, 16);
    auto h = prepared(im, 1300, 1700);
    ASSERT_EQ(BlcGetShiftValueH(h->h), 0u);
    std::mt19937 rng(13);
    uint16_t* maps[3] = {BlcGetMapDimHFromHandle(h->h), BlcGetMapDimMFromHandle(h->h), BlcGetMapDimLFromHandle(h->h)};
    for (uint16_t* m : maps)
        for (int i = 0; i < 96 * 80; ++i) m[i] = uint16_t(rng());
    const Image out = corrected(h->h, im);
    const double* ry = BlcGetRatioTabYFromHandle(h->h);
    const double* rl = BlcGetRatioTabLFromHandle(h->h);
    const double* clip = BlcGetClipTabFromHandle(h->h);
    int checked = 0;
    for (uint32_t y = 0; y < 80; ++y)
        for (uint32_t x = 0; x < 96; ++x) {
            uint16_t p[3], q[3];
            std::memcpy(p, im.line(y) + 6 * x, 6);
            std::memcpy(q, out.line(y) + 6 * x, 6);
            const uint32_t Y = (306 * p[0] + 601 * p[1] + 117 * p[2] + 512) >> 10;
            double g[3];
            // The cap applies to each map before the gains are summed: products 2, 4 and 5 under a
            // cap of 3 count as 2, 3 and 3.
            for (int i = 0; i < 3; ++i) g[i] = std::min(clip[Y], ry[Y] * rl[maps[i][y * 96 + x]]);
            const double V = Y * g[0] + Y * g[1] + Y * g[2] - 3.0 * Y;
            int64_t want[3];
            bool inside = true;
            for (int i = 0; i < 3; ++i) {
                const double v = p[i];
                // Keep the order of operations equal to the kernel's, since doubles added in
                // another order can differ in the last bit and truncate to another integer. The
                // cast truncates towards zero, so -1.2 becomes 0 and counts as inside on both
                // sides.
                want[i] = int64_t((v * g[0] + v * g[1] + v * g[2] + 3 * v + V) / 6 + 0.5);
                inside = inside && want[i] >= 0 && want[i] <= 65535;
            }
            if (!inside) continue;
            ++checked;
            ASSERT_TRUE(q[0] == want[0] && q[1] == want[1] && q[2] == want[2]) << x << "," << y;
        }
    EXPECT_GT(checked, 1500);  // the rest leave the range and are compressed
}

TEST(Correction, GreyPixelsScaleByTheGainAndColoursKeepHue) {
    // A grey RGB image corrects like the gray image of the same levels.
    Picture pic = noisy(160, 120, 6, 10);
    // The luma weights add up to 1024, so a pixel with three equal channels v has Y = v. The RGB
    // formula then reduces to (2 * v * S + 3) / 6, the one the gray kernel uses.
    for (size_t i = 0; i < pic.rgb.size(); i += 3) pic.rgb[i + 1] = pic.rgb[i + 2] = pic.rgb[i];
    Image rgb = toImage(pic, Colour::Rgb, 8), gray = toImage(pic, Colour::Gray, 8);
    auto hr = prepared(rgb, 1300, 2000);
    auto hg = prepared(gray, 1300, 2000);
    const Image a = corrected(hr->h, rgb), b = corrected(hg->h, gray);
    bool changed = false;
    for (uint32_t y = 0; y < 120; ++y)
        for (uint32_t x = 0; x < 160; ++x) {
            const uint8_t* p = a.line(y) + 3 * x;
            ASSERT_TRUE(p[0] == p[1] && p[1] == p[2]);
            ASSERT_EQ(p[0], b.line(y)[x]) << x << "," << y;
            changed = changed || p[0] != rgb.line(y)[3 * x];
        }
    // Equality alone would also hold if neither image were corrected.
    EXPECT_TRUE(changed);

    // A saturated red in dim surroundings: its gain pushes red past 255; luminance and hue stay.
    Picture red = gradient(128, 96, 1);
    // A uniform image makes each local level the pixel's own, so one gain describes all three
    // maps.
    for (size_t i = 0; i < red.rgb.size(); i += 3) red.rgb[i] = 230, red.rgb[i + 1] = 30, red.rgb[i + 2] = 30;
    Image im = toImage(red, Colour::Rgb, 8);
    auto h = prepared(im, 1000, 2000);
    const Image out = corrected(h->h, im);
    const uint8_t* q = out.line(50) + 3 * 60;
    const int Y = (306 * 230 + 601 * 30 + 117 * 30 + 512) >> 10;
    // Y is 90, so g = (90 / 255) ^ -0.5, about 1.68, and the luminance rises to about 151. Red
    // would reach about 339, which forces compress() to act.
    const double g = std::pow(Y / 255.0, 1000.0 / 2000 - 1);  // the gain of each map at its own level
    EXPECT_EQ(q[1], q[2]);
    EXPECT_GT(q[0], q[1]);
    EXPECT_LE(std::abs(0.299 * q[0] + 0.587 * q[1] + 0.114 * q[2] - Y * g), 2.0);
    // compress() scales all colour differences by one factor, so their ratio stays at 140 / -60,
    // about -2.33; the tolerance covers rounding to bytes.
    EXPECT_NEAR(double(q[0] - Y * g) / (q[1] - Y * g), double(230 - Y) / (30 - Y), 0.1);
}

TEST(Correction, NeutralYccBecomesGreyRgb) {
    Picture pic = noisy(100, 80, 7, 0);
    Image im = toImage(pic, Colour::Ycc, 8);
    // 128 is zero chroma, and correctYcc8 leaves it at 128 for any gain, so the conversion adds
    // nothing to the luma in any channel.
    for (uint32_t y = 0; y < 80; ++y)
        for (uint32_t x = 0; x < 100; ++x) im.line(y)[3 * x + 1] = im.line(y)[3 * x + 2] = 128;
    auto h = prepared(im, 1000, 1000);
    // kernelFor reads the mode at each correction, so it can be set after the tables.
    ASSERT_EQ(BlcSetYCC2RGBConversionMode(h->h, 1), 0);
    const Image out = corrected(h->h, im);
    for (uint32_t y = 0; y < 80; ++y)
        for (uint32_t x = 0; x < 100; ++x) {
            const uint8_t* p = im.line(y) + 3 * x;
            const uint8_t* q = out.line(y) + 3 * x;
            if (p[0] == 0) continue;  // level 0 has gain 0 in the tables
            ASSERT_TRUE(q[0] == p[0] && q[1] == p[0] && q[2] == p[0]) << x << "," << y;
        }
}

TEST(Correction, PixelsOutsideTheRegionAndBeforeTheOffsetArriveUnchanged) {
    for (Colour c : {Colour::Rgb, Colour::Gray})
        for (int bits : {8, 16}) {
            Image im = toImage(backlit(200, 150, 8), c, bits, 29);
            im.desc.left = 17;
            im.desc.top = 9;
            im.desc.regionWidth = 120;
            im.desc.regionHeight = 100;
            // The region must be set before the handle is created: a correction whose descriptor
            // has another region is refused with -1.
            auto h = prepared(im, 1000, 2500);
            Image out = im;
            std::fill(out.bytes.begin(), out.bytes.end(), 0xCD);
            BlcIDS src = im.source(), dst = out.source();
            ASSERT_EQ(BlcApplyCorrection(h->h, &src, &dst, &im.desc, nullptr, nullptr), 0);
            EXPECT_TRUE(std::equal(im.bytes.begin(), im.bytes.begin() + im.offset, out.bytes.begin()));
            size_t changed = 0;
            for (uint32_t y = 0; y < 150; ++y)
                for (uint32_t x = 0; x < 200; ++x) {
                    const bool inside = x >= 17 && x < 137 && y >= 9 && y < 109;
                    const bool same = std::memcmp(im.line(y) + x * im.pixelBytes(), out.line(y) + x * im.pixelBytes(),
                                                  im.pixelBytes()) == 0;
                    if (!inside) {
                        ASSERT_TRUE(same) << x << "," << y;
                    }
                    changed += !same;
                }
            EXPECT_GT(changed, 1000u) << colourName(c) << bits;
            // In place gives the same bytes.
            Image again = im;
            // In place works because each kernel reads a pixel's channels before storing them and
            // takes its surroundings from the maps, not from neighbouring pixels.
            BlcIDS same = again.source();
            ASSERT_EQ(BlcApplyCorrection(h->h, &same, &same, &im.desc, nullptr, nullptr), 0);
            EXPECT_EQ(again.bytes, out.bytes);
        }
}

TEST(Correction, MemoryAndFileCorrectionsGiveTheSameBytes) {
    ql_testing::TempFolder folder("blc-apply");
    struct Case {
        Colour colour;
        int bits;
        bool rgbOut;
    } cases[] = {{Colour::Rgb, 8, false}, {Colour::Rgb, 16, false}, {Colour::Gray, 8, false}, {Colour::Gray, 16, false},
                 {Colour::Ycc, 8, false}, {Colour::Ycc, 8, true},   {Colour::Ycc, 16, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(colourName(c.colour)) + std::to_string(c.bits) + (c.rgbOut ? " to rgb" : ""));
        Image im = toImage(backlit(700, 600, 9), c.colour, c.bits, 45);
        im.desc.storage = kBlcStorageFile;
        im.desc.left = 30;
        im.desc.top = 21;
        im.desc.regionHeight = 560;
        auto h = prepared(im, 1100, 2200, {2, 3});
        if (c.rgbOut) {
            ASSERT_EQ(BlcSetYCC2RGBConversionMode(h->h, 1), 0);
        }
        // The same handle serves both routes, as the route follows the type of source and
        // destination rather than the descriptor's storage.
        const Image mem = corrected(h->h, im);
        const std::string in = folder / "in.raw", out = folder / "out.raw";
        ASSERT_TRUE(writeFile(in, im));
        ::unlink(out.c_str());
        BlcIDS fs{const_cast<char*>(in.c_str()), im.offset, kBlcSourceFile};
        // The destination's offset is not read for files: output goes to the same positions as in
        // the source, leading bytes included.
        BlcIDS fd{const_cast<char*>(out.c_str()), 0, kBlcSourceFile};
        ASSERT_EQ(BlcApplyCorrection(h->h, &fs, &fd, &im.desc, nullptr, nullptr), 0);
        EXPECT_TRUE(readFile(out) == mem.bytes);
        EXPECT_TRUE(readFile(in) == im.bytes);  // the source is never changed
    }
}

TEST(Correction, ShortFilesAndMismatchesAreRefusedBeforeWriting) {
    ql_testing::TempFolder folder("blc-refuse");
    Image im = toImage(backlit(300, 700, 10), Colour::Rgb, 8, 16);
    im.desc.storage = kBlcStorageFile;
    auto h = prepared(im, 1000, 2000);
    const std::string in = folder / "in.raw", out = folder / "out.raw";
    Image shorter = im;
    // Three lines short, the file ends before the region does. applyFile compares the sizes after
    // opening both files but before copying, hence -6 and an empty destination.
    shorter.bytes.resize(im.bytes.size() - im.lineBytes() * 3);
    ASSERT_TRUE(writeFile(in, shorter));
    BlcIDS fs{const_cast<char*>(in.c_str()), im.offset, kBlcSourceFile};
    BlcIDS fd{const_cast<char*>(out.c_str()), 0, kBlcSourceFile};
    EXPECT_EQ(BlcApplyCorrection(h->h, &fs, &fd, &im.desc, nullptr, nullptr), -6);
    struct stat st {};
    ASSERT_EQ(::stat(out.c_str(), &st), 0);  // opened (created) but nothing written
    EXPECT_EQ(st.st_size, 0);
    // A link planted at a separate destination's path is not followed.
    const std::string target = folder / "target", link = folder / "link";
    ASSERT_TRUE(writeFile(in, im));
    ASSERT_TRUE(writeFile(target, shorter));
    ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
    BlcIDS fl{const_cast<char*>(link.c_str()), 0, kBlcSourceFile};
    // The source is whole again, so its length cannot be the cause; -5 is what applyFile returns
    // when the destination does not open.
    EXPECT_EQ(BlcApplyCorrection(h->h, &fs, &fl, &im.desc, nullptr, nullptr), -5);
    EXPECT_TRUE(readFile(target) == shorter.bytes);

    BlcIMGDESC other = im.desc;
    other.left = 1;
    EXPECT_EQ(BlcApplyCorrection(h->h, &fs, &fd, &other, nullptr, nullptr), -1);
    BlcIDS mem = im.source();
    // Source and destination must be of the same type; memory to file is refused before a kernel
    // runs.
    EXPECT_EQ(BlcApplyCorrection(h->h, &mem, &fd, &im.desc, nullptr, nullptr), -1);
    EXPECT_EQ(BlcApplyCorrection(h->h, nullptr, &fd, &im.desc, nullptr, nullptr), -1);
    // The tables must be filled first.
    Handle fresh(im.desc);
    BlcIDS ms = im.source();
    // The maps exist now but BlcSetupLUT has not run, so the -1 below comes from the tables.
    ASSERT_EQ(BlcCreateGrayDim(fresh.h, &ms, &im.desc, nullptr, nullptr), 0);
    Image copy = im;
    BlcIDS md = copy.source();
    EXPECT_EQ(BlcApplyCorrection(fresh.h, &ms, &md, &im.desc, nullptr, nullptr), -1);
    // A callback's 1 stops the correction with 100.
    BlcSetCallbackInterval(h->h, 10);
    // The callback's result is seen after a finished line, so lines corrected up to then stay in
    // the destination.
    EXPECT_EQ(BlcApplyCorrection(
                  h->h, &ms, &md, &im.desc, [](void*, LmProgress*) -> int32_t { return 1; }, nullptr),
              100);
}

}  // namespace
