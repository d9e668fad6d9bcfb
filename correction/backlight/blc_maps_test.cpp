/*
 * Builds the gray maps from generated pictures and checks them, then the remapping curve and the
 * gamma calculation. The memory, band and file routes must give identical maps, so one route
 * serves as the reference for the others. Bands are fed first and the multi-level build is called
 * after them, while BlcCreateGrayDim does both in one call. Remapping works in place and once per
 * handle, which is why its cases create new ones.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <numeric>
#include <vector>

#include "correction/backlight/blc.h"
#include "correction/backlight/testing/blc_fixtures.h"
#include "platform/testing/temp_folder.h"

namespace {

using namespace blc_testing;

// Disposes of the handle at the end of the scope, so a failed ASSERT does not leak it. Not
// copyable, because a second owner would dispose of it again.
struct Handle {
    BlcInfo* h;
    explicit Handle(const BlcIMGDESC& d) : h(BlcCreateBlcInfo(&d, nullptr, 0)) {}
    ~Handle() {
        if (h) BlcDisposeBlcInfo(h);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
};

// Copies of the three final maps, compared cell by cell; being copies, they do not change when the
// handle is remapped later.
struct Maps {
    std::vector<uint16_t> h, m, l;
    bool operator==(const Maps&) const = default;
};
Maps maps(const BlcInfo* h) {
    // One cell count serves for H, M and L, since the build expands the smaller levels to the size
    // of H.
    const size_t n = size_t(BlcGetMapWidthFromHandle(h)) * BlcGetMapHeightFromHandle(h);
    auto copy = [n](const uint16_t* p) { return std::vector<uint16_t>(p, p + n); };
    return {copy(BlcGetMapDimHFromHandle(h)), copy(BlcGetMapDimMFromHandle(h)), copy(BlcGetMapDimLFromHandle(h))};
}

// A region smaller than the image, at an offset in its buffer.
Image sample(Colour c, int bits, int w, int h, uint32_t seed) {
    Image im = toImage(gradient(w, h, seed), c, bits, 37, seed);
    // The region leaves 5 columns at the left, 3 lines at the top and 4 at the right and bottom. A
    // build that ignored the position or used the region width as stride would read margin pixels.
    im.desc.left = 5;
    im.desc.top = 3;
    im.desc.regionWidth = uint16_t(w - 9);
    im.desc.regionHeight = uint16_t(h - 7);
    return im;
}

struct Build {
    Colour colour;
    int bits;
    int w, h;
};
// After the margins are taken off, each region still has both sides at 64 or more, the least a map
// accepts; the tightest is 80 - 7 = 73 lines.
const Build kBuilds[] = {
    {Colour::Rgb, 8, 300, 200},   {Colour::Rgb, 16, 300, 200}, {Colour::Gray, 8, 90, 140},
    {Colour::Gray, 16, 2300, 90}, {Colour::Ycc, 8, 1100, 800}, {Colour::Ycc, 16, 200, 80},
};

TEST(GrayMaps, MemoryBandAndFileBuildsAgree) {
    ql_testing::TempFolder folder("blc-maps");
    for (const Build& b : kBuilds) {
        Image im = sample(b.colour, b.bits, b.w, b.h, uint32_t(b.w + b.bits));
        SCOPED_TRACE(std::string(colourName(b.colour)) + " " + std::to_string(b.bits) + " " + std::to_string(b.w));
        Handle mem(im.desc);
        ASSERT_TRUE(mem.h);
        BlcIDS src = im.source();
        ASSERT_EQ(BlcCreateGrayDim(mem.h, &src, &im.desc, nullptr, nullptr), 0);

        BlcIMGDESC bd = im.desc;
        // The storage kind is part of what a handle is checked against, so each route gets a
        // handle of its own kind.
        bd.storage = kBlcStorageBands;
        Handle bands(bd);
        ASSERT_TRUE(bands.h);
        const uint32_t t = 1u << BlcGetShiftValueH(bands.h);
        // A multiple of t lines per band keeps the rounding up of partial blocks to the last band.
        // Otherwise the bands would need more rows than the map has.
        ASSERT_EQ(feedBands(bands.h, im, 3 * t), 0);
        ASSERT_EQ(BlcCreateGrayDimMLFromGMDH(bands.h, nullptr, nullptr, nullptr), 0);

        BlcIMGDESC fd = im.desc;
        // File storage makes the handle carry the band buffer that the file route reads into.
        fd.storage = kBlcStorageFile;
        Handle file(fd);
        ASSERT_TRUE(file.h);
        const std::string path = folder / "image.raw";
        ASSERT_TRUE(writeFile(path, im));
        BlcIDS fs{const_cast<char*>(path.c_str()), im.offset, kBlcSourceFile};
        ASSERT_EQ(BlcCreateGrayDim(file.h, &fs, &fd, nullptr, nullptr), 0);

        const Maps want = maps(mem.h);
        EXPECT_TRUE(maps(bands.h) == want);
        EXPECT_TRUE(maps(file.h) == want);
        // A gradient's maps are not flat: the build did look at the pixels.
        EXPECT_NE(want.h.front(), want.h.back());
    }
}

TEST(GrayMaps, AWholeBuildReachesItsStepTotal) {
    for (const Build& b : kBuilds) {
        Image im = sample(b.colour, b.bits, b.w, b.h, 4);
        Handle h(im.desc);
        ASSERT_TRUE(h.h);
        // Interval 1 is set so that the final step is reported too; with a longer interval the
        // last report could come before the end.
        BlcSetCallbackInterval(h.h, 1);
        LmProgress last{0, 0};
        auto cb = [](void* user, LmProgress* p) -> int32_t {
            *static_cast<LmProgress*>(user) = *p;
            return 0;
        };
        BlcIDS src = im.source();
        ASSERT_EQ(BlcCreateGrayDim(h.h, &src, &im.desc, cb, &last), 0);
        EXPECT_EQ(last.total, uint32_t(BlcGetProcCountInCreateGray(h.h)));
        EXPECT_EQ(last.done, last.total);
        // Stopped by the callback: 100.
        BlcSetCallbackInterval(h.h, 5);
        // A nonzero answer from the callback ends the build, which then returns 100 instead of 0
        // or a negative error.
        EXPECT_EQ(BlcCreateGrayDim(
                      h.h, &src, &im.desc, [](void*, LmProgress*) -> int32_t { return 1; }, nullptr),
                  100);
    }
}

TEST(GrayMaps, ConstantImagesGiveConstantMaps) {
    Picture grey = gradient(400, 300, 1);
    // A flat picture makes the expected value known without repeating the filters: smoothing or
    // averaging equal cells must give the same cell.
    std::fill(grey.rgb.begin(), grey.rgb.end(), uint8_t(140));
    for (Colour c : {Colour::Rgb, Colour::Gray})
        for (int bits : {8, 16}) {
            Image im = toImage(grey, c, bits);
            // The 16-bit samples are overwritten so that each is exactly 140 * 257 = 35980,
            // padding included.
            if (bits == 16)
                for (uint32_t y = 0; y < 300; ++y)
                    for (uint32_t i = 0; i < im.lineBytes() / 2; ++i) {
                        const uint16_t v = 140 * 257;
                        std::memcpy(im.line(y) + 2 * i, &v, 2);
                    }
            Handle h(im.desc);
            BlcIDS src = im.source();
            ASSERT_EQ(BlcCreateGrayDim(h.h, &src, &im.desc, nullptr, nullptr), 0);
            // 8-bit samples are scaled by 256 in the map, giving 35840, while 16-bit samples keep
            // their value.
            const uint16_t want = bits == 8 ? 140 * 256 : 140 * 257;
            const Maps m = maps(h.h);
            for (const auto* v : {&m.h, &m.m})
                for (uint16_t s : *v) ASSERT_EQ(s, want) << colourName(c) << bits;
            // The fractional reduction to the L size rounds its four weights apart (up to 2/32768 over).
            for (uint16_t s : m.l) ASSERT_NEAR(s, want, 2) << colourName(c) << bits;
        }
}

TEST(GrayMaps, BandsBeyondTheMapAreRefusedAndRestart) {
    Image im = toImage(gradient(200, 160, 2), Colour::Rgb, 8);
    BlcIMGDESC d = im.desc;
    d.storage = kBlcStorageBands;
    Handle h(d);
    ASSERT_TRUE(h.h);
    ASSERT_EQ(feedBands(h.h, im, 48), 0);  // all 160 lines: the offset is back at 0
    // 128 lines and then 48 more do not fit: the second band is refused before writing.
    const std::vector<uint16_t> before(BlcGetMapDimHFromHandle(h.h), BlcGetMapDimHFromHandle(h.h) + 10);
    BlcIMGDESC bd = d;
    bd.regionHeight = 128;
    BlcIDS src{im.line(0), 0, kBlcSourceBand};
    // Leaves the offset 128 lines into the map, so the next call is judged by the running total:
    // 128 + 48 = 176 lines against 160.
    ASSERT_EQ(BlcCreateGrayHFromImg(h.h, &src, &bd, nullptr, nullptr, nullptr), 0);
    bd.regionHeight = 48;
    EXPECT_EQ(BlcCreateGrayHFromImg(h.h, &src, &bd, nullptr, nullptr, nullptr), -1);
    // The sequence starts again from the top.
    ASSERT_EQ(feedBands(h.h, im, 16), 0);
    ASSERT_EQ(BlcCreateGrayDimMLFromGMDH(h.h, nullptr, nullptr, nullptr), 0);
    Handle whole(im.desc);
    BlcIDS ws = im.source();
    ASSERT_EQ(BlcCreateGrayDim(whole.h, &ws, &im.desc, nullptr, nullptr), 0);
    // Equality with a build in one piece shows that nothing of the refused sequence is left in the
    // maps.
    EXPECT_TRUE(maps(h.h) == maps(whole.h));
    // A band that differs from the handle in anything but its lines is refused.
    bd = d;
    bd.regionHeight = 16;
    bd.colour = kBlcColourGray;
    EXPECT_EQ(BlcCreateGrayHFromImg(h.h, &src, &bd, nullptr, nullptr, nullptr), -1);
    bd = d;
    bd.regionHeight = 16;
    // Bands may go to a handle of another storage kind, but a whole-memory description on a band
    // handle is not accepted.
    bd.storage = kBlcStorageMemory;
    EXPECT_EQ(BlcCreateGrayHFromImg(h.h, &src, &bd, nullptr, nullptr, nullptr), -1);
    EXPECT_EQ(BlcCreateGrayHFromImg(h.h, nullptr, &d, nullptr, nullptr, nullptr), -1);
}

TEST(GrayMaps, FilesShorterThanTheRegionAreRefused) {
    ql_testing::TempFolder folder("blc-short");
    Image im = toImage(gradient(300, 700, 3), Colour::Rgb, 8, 64);
    im.desc.storage = kBlcStorageFile;
    // With no region size given, the region runs to the bottom right corner, so the last bytes of
    // the file belong to it.
    im.desc.left = 10;
    Handle h(im.desc);
    ASSERT_TRUE(h.h);
    const std::string path = folder / "short.raw";
    // The full file works; the last region pixel missing, or the rest band short, gives -6.
    ASSERT_TRUE(writeFile(path, im));
    BlcIDS src{const_cast<char*>(path.c_str()), im.offset, kBlcSourceFile};
    EXPECT_EQ(BlcCreateGrayDim(h.h, &src, &im.desc, nullptr, nullptr), 0);
    // One missing byte and five missing lines must both be noticed from the file size, before
    // sampling starts.
    for (size_t cut : {size_t(1), size_t(im.lineBytes()) * 5}) {
        Image shorter = im;
        shorter.bytes.resize(im.bytes.size() - cut);
        ASSERT_TRUE(writeFile(path, shorter));
        EXPECT_EQ(BlcCreateGrayDim(h.h, &src, &im.desc, nullptr, nullptr), -6) << cut;
    }
    // A file that cannot be opened gives -5, distinct from the -6 of one that is too short.
    BlcIDS missing{const_cast<char*>("/nonexistent/blc.raw"), 0, kBlcSourceFile};
    EXPECT_EQ(BlcCreateGrayDim(h.h, &missing, &im.desc, nullptr, nullptr), -5);
    // A file source on a handle without its band buffer.
    BlcIMGDESC md = im.desc;
    // The description matches this handle, so the call gets as far as the file route and stops at
    // the missing buffer, before the file is opened.
    md.storage = kBlcStorageMemory;
    Handle mem(md);
    EXPECT_EQ(BlcCreateGrayDim(mem.h, &src, &md, nullptr, nullptr), -2);
}

TEST(GrayMaps, RegionsBeyondFourGigabytesAreReadWhereTheyLie) {
    // A 32000 x 32000 16-bit RGB file of 6.1 GB, sparse; its 64 x 64 region starts 4.32 GB in.
    ql_testing::TempFolder folder("blc-big");
    const std::string path = folder / "big.raw";
    BlcIMGDESC d{};
    d.width = 32000;
    d.height = 32000;
    d.left = 100;
    d.top = 22500;
    d.regionWidth = 64;
    d.regionHeight = 64;
    d.storage = kBlcStorageFile;
    d.colour = kBlcColourRGB;
    d.bits = 16;
    // The first region pixel lies at 12 + 22500 * 192000 + 100 * 6 = 4320000612. Cut to 32 bits
    // that would be 25033316, inside the unwritten part of the file.
    const uint64_t line = 32000ull * 6, offset = 12;
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    // Extends the file without writing data; where the file system or a size limit does not allow
    // it, the test is skipped.
    if (::ftruncate(fd, off_t(offset + line * 32000)) != 0) {
        ::close(fd);
        GTEST_SKIP() << "no sparse file here";
    }
    // Each region line holds its own level, so a position taken modulo 2^32 would read zeros.
    for (uint32_t y = 0; y < 64; ++y) {
        // The three channels are equal, so the gray value is the level itself. The highest, 64 *
        // 1000 = 64000, still fits 16 bits.
        std::vector<uint16_t> px(64 * 3, uint16_t(1000 * (y + 1)));
        const uint64_t at = offset + (d.top + y) * line + d.left * 6ull;
        ASSERT_EQ(::pwrite(fd, px.data(), px.size() * 2, off_t(at)), ssize_t(px.size() * 2));
    }
    ::close(fd);
    Handle h(d);
    ASSERT_TRUE(h.h);
    BlcIDS src{const_cast<char*>(path.c_str()), uint32_t(offset), kBlcSourceFile};
    ASSERT_EQ(BlcCreateGrayHFromImg(h.h, &src, &d, nullptr, nullptr, nullptr), 0);
    ASSERT_EQ(BlcCreateGrayDimMLFromGMDH(h.h, nullptr, nullptr, nullptr), 0);
    // t = 1: the smoothed map's middle rows follow the levels written there.
    const uint16_t* mapH = BlcGetMapDimHFromHandle(h.h);
    // The levels rise evenly by 1000 per row, so smoothing leaves inner rows unchanged: row 32
    // reads 33000. The two rows at each edge have no full neighbourhood and are not compared.
    for (uint32_t y = 2; y < 62; ++y) EXPECT_EQ(mapH[y * 64 + 32], 1000 * (y + 1)) << y;
}

TEST(GrayMaps, RemappingOnceThroughACurve) {
    Image im = toImage(gradient(256, 200, 4), Colour::Gray, 8);
    Handle h(im.desc);
    BlcIDS src = im.source();
    ASSERT_EQ(BlcCreateGrayDim(h.h, &src, &im.desc, nullptr, nullptr), 0);
    const Maps before = maps(h.h);
    std::vector<uint8_t> identity(256);
    std::iota(identity.begin(), identity.end(), 0);
    EXPECT_EQ(BlcModifyGrayDim(h.h, identity.data(), 1, 1), -1);  // one entry has no scale
    // Entry widths are 1, 2 or 4 bytes, and a byte curve has at most 256 entries. These refusals
    // must not count as the one permitted remapping, since the valid call after them has to
    // succeed.
    EXPECT_EQ(BlcModifyGrayDim(h.h, identity.data(), 256, 3), -1);
    EXPECT_EQ(BlcModifyGrayDim(h.h, identity.data(), 257, 1), -1);
    ASSERT_EQ(BlcModifyGrayDim(h.h, identity.data(), 256, 1), 0);
    // Interpolating between 256 entries must give back all 16-bit values: 35840 falls at position
    // 139.455 and scales back to 35840.
    EXPECT_TRUE(maps(h.h) == before);
    EXPECT_EQ(BlcModifyGrayDim(h.h, identity.data(), 256, 1), -200);

    // Wide entries beyond 16 bits are clamped, not wrapped.
    Handle wide(im.desc);
    ASSERT_EQ(BlcCreateGrayDim(wide.h, &src, &im.desc, nullptr, nullptr), 0);
    // Wrapping would turn 70000 into 70000 - 65536 = 4464.
    std::vector<uint32_t> high(65536, 70000);
    ASSERT_EQ(BlcModifyGrayDim(wide.h, high.data(), 65536, 4), 0);
    for (uint16_t v : maps(wide.h).h) ASSERT_EQ(v, 65535);
    Handle wide2(im.desc);
    ASSERT_EQ(BlcCreateGrayDim(wide2.h, &src, &im.desc, nullptr, nullptr), 0);
    // Three entries have a scale of 2, so the last one, 3, lies above full level. Sample 50000
    // falls at 50000 * 2 / 65536 = 1.526, interpolates to 2.052 and scales to about 67231, which
    // is clamped to 65535.
    const std::vector<uint32_t> steep = {0, 1, 3};
    ASSERT_EQ(BlcModifyGrayDim(wide2.h, steep.data(), 3, 4), 0);
    const Maps after = maps(wide2.h);
    for (size_t i = 0; i < before.h.size(); ++i) {
        ASSERT_GE(after.h[i], before.h[i]);
        if (before.h[i] >= 50000) {
            ASSERT_EQ(after.h[i], 65535);
        }
    }
}

TEST(GammaParam, LevelsToGammas) {
    // Level 128 is x = 0.5020, a third of the way to 0.7561 is 0.5867, and ln 0.5020 / ln 0.5867 =
    // 1.292. Levels 200 and 255 are already above 0.7561 and keep gamma L at 1. A gamma Y above 1
    // does part of the lifting, so L falls to 1040; one below 1 works against it, so L rises to
    // 4998.
    struct Row {
        uint32_t level, gammaY;
        int32_t result;
        uint32_t wantY, wantL;
    } rows[] = {
        {64, 1000, 0, 1000, 1591},  {128, 1000, 0, 1000, 1292}, {200, 1000, 0, 1000, 1000},
        {255, 1000, 0, 1000, 1000}, {64, 1500, 0, 1500, 1040},  {64, 700, 0, 700, 4998},
    };
    for (const Row& r : rows) {
        // The calculation reads two of the six values: the level at index 3 and the depth at index
        // 5.
        BlcGammaStats s{{0, 0, 0, r.level, 0, 8}};
        uint32_t y = r.gammaY, l = 0;
        EXPECT_EQ(BlcDetermineGammaParam(&s, nullptr, 0, 0, nullptr, &y, &l), r.result) << r.level;
        EXPECT_EQ(y, r.wantY) << r.level;
        EXPECT_EQ(l, r.wantL) << r.level;
    }
    // A curve that brightens more than the target lowers gamma Y instead (result 1).
    std::vector<uint16_t> lift(256);
    // Level 64 becomes 192, or 0.753, already above the target of 0.419. Gamma L would have to be
    // 0.327 to bring it down, so it stays at 1 and gamma Y takes the 0.327.
    for (int i = 0; i < 256; ++i) lift[i] = uint16_t(std::min(255, i * 3));
    BlcGammaStats s{{0, 0, 0, 64, 0, 8}};
    uint32_t y = 1000, l = 0;
    EXPECT_EQ(BlcDetermineGammaParam(&s, lift.data(), 256, 2, nullptr, &y, &l), 1);
    EXPECT_LT(y, 1000u);
    EXPECT_EQ(l, 1000u);
}

TEST(GammaParam, RefusalsLeaveTheGammasAlone) {
    auto untouched = [](BlcGammaStats s, const void* curve, uint32_t count, uint32_t type, const BlcGammaShape* shape,
                        uint32_t gammaY = 1234) {
        // Two distinct starting values show that neither output is written, not even the first
        // one, when the call fails.
        uint32_t y = gammaY, l = 4321;
        const int32_t r = BlcDetermineGammaParam(&s, curve, count, type, shape, &y, &l);
        EXPECT_EQ(r, -1);
        EXPECT_EQ(y, gammaY);
        EXPECT_EQ(l, 4321u);
    };
    const std::vector<uint8_t> curve(256, 9);
    // 256 and 65536 are one above the highest level of their depth.
    untouched({{0, 0, 0, 256, 0, 8}}, nullptr, 0, 0, nullptr);
    untouched({{0, 0, 0, 65536, 0, 16}}, nullptr, 0, 0, nullptr);
    untouched({{0, 0, 0, 10, 0, 12}}, nullptr, 0, 0, nullptr);
    untouched({{0, 0, 0, 64, 0, 8}}, curve.data(), 1, 1, nullptr);
    untouched({{0, 0, 0, 64, 0, 8}}, curve.data(), 0, 1, nullptr);
    // 4-byte curves are accepted for remapping the maps but not here.
    untouched({{0, 0, 0, 64, 0, 8}}, curve.data(), 256, 4, nullptr);
    untouched({{0, 0, 0, 64, 0, 8}}, curve.data(), 257, 1, nullptr);
    // -1 selects a default, so -2 is the first value that counts as negative. A numerator alone is
    // not enough; its denominator must be above 0.
    const BlcGammaShape negative{-2, -1, -1, -1}, zeroDen{-1, -1, 1, 0};
    untouched({{0, 0, 0, 64, 0, 8}}, nullptr, 0, 0, &negative);
    untouched({{0, 0, 0, 64, 0, 8}}, nullptr, 0, 0, &zeroDen);
    // A level moved to within a hair of white makes gamma L too large to store.
    const BlcGammaShape hair{10000, 10000, 9999999, 10000000};
    untouched({{0, 0, 0, 64, 0, 8}}, nullptr, 0, 0, &hair, 1000);
    uint32_t zero = 0, l = 0;
    BlcGammaStats s{{0, 0, 0, 64, 0, 8}};
    // The inverse of gamma Y is needed, so 0 is refused before the level is looked at.
    EXPECT_EQ(BlcDetermineGammaParam(&s, nullptr, 0, 0, nullptr, &zero, &l), -1);
    EXPECT_EQ(BlcDetermineGammaParam(nullptr, nullptr, 0, 0, nullptr, &zero, &l), -1);
}

}  // namespace
