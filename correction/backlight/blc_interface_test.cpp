/*
 * Exercises the map size decision, the life cycle of a handle and its accessors, without building
 * maps from pixels. A description made by desc goes either straight to the checks or into a
 * handle, whose getters are then read back. Refusals are compared by their exact negative code,
 * while the work memory size is rebuilt from a formula inside the test. Tests that read values out
 * of the ratio tables call BlcSetupLUT first.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "correction/backlight/blc.h"
#include "correction/backlight/blc_handle.h"

namespace {

// Fields not set here stay zero, so left, top and the region sizes are 0 unless a test fills them
// in. A zero region size stands for the rest of the image: 640 x 480 with no region gives a 640 x
// 480 map.
BlcIMGDESC desc(uint16_t w, uint16_t h, uint16_t storage = kBlcStorageMemory, uint8_t colour = kBlcColourRGB,
                uint8_t bits = 8) {
    BlcIMGDESC d{};
    d.width = w;
    d.height = h;
    d.storage = storage;
    d.colour = colour;
    d.bits = bits;
    return d;
}

// Owns one handle for a scope. The null buffer of size 0 leaves the memory to the library, and
// copying is deleted because two owners would dispose of the same handle twice. Creation may yield
// null, which the destructor skips.
struct Handle {
    BlcInfo* h;
    explicit Handle(const BlcIMGDESC& d) : h(BlcCreateBlcInfo(&d, nullptr, 0)) {}
    ~Handle() {
        if (h) BlcDisposeBlcInfo(h);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
};

TEST(DecideGMDSize, FactorsAndMapSizesByRegion) {
    // Each level is the one before divided by its factor and rounded up: 4000 x 3000 with t = 2
    // gives 2000 x 1500, s = 8 gives 250 x 188 (1500 / 8 = 187.5) and u = 8 gives 32 x 24. The
    // pair wl, hl follows the proportions instead of a whole factor, so 6000 x 4000 ends at 18 x
    // 12.
    struct Row {
        uint32_t w, h, t, s, u, w1, h1, w2, h2, w3, h3, wl, hl;
    } rows[] = {
        {64, 64, 1, 2, 2, 64, 64, 32, 32, 16, 16, 16, 16},
        {640, 480, 1, 8, 4, 640, 480, 80, 60, 20, 15, 16, 12},
        {4000, 3000, 2, 8, 8, 2000, 1500, 250, 188, 32, 24, 16, 12},
        {3000, 4000, 2, 8, 8, 1500, 2000, 188, 250, 24, 32, 12, 16},
        {6000, 4000, 4, 8, 8, 1500, 1000, 188, 125, 24, 16, 18, 12},
        {32000, 32000, 16, 8, 8, 2000, 2000, 250, 250, 32, 32, 16, 16},
    };
    for (const Row& r : rows) {
        blc::GmdSize g{};
        ASSERT_EQ(blc::DecideGMDSize(r.w, r.h, &g), 0) << r.w << " x " << r.h;
        EXPECT_EQ((std::vector<uint32_t>{g.t, g.s, g.u, g.w1, g.h1, g.w2, g.h2, g.w3, g.h3, g.wl, g.hl}),
                  (std::vector<uint32_t>{r.t, r.s, r.u, r.w1, r.h1, r.w2, r.h2, r.w3, r.h3, r.wl, r.hl}))
            << r.w << " x " << r.h;
    }
    blc::GmdSize g{};
    // Sides from 64 to 32000 are accepted; one less answers -3, one more -4.
    EXPECT_EQ(blc::DecideGMDSize(63, 100, &g), -3);
    EXPECT_EQ(blc::DecideGMDSize(100, 32001, &g), -4);
    EXPECT_EQ(blc::DecideGMDSize(100, 100, nullptr), -1);
}

TEST(Handle, DescriptionLimits) {
    EXPECT_EQ(BlcCalcWorkMemSize(nullptr), -1);
    const BlcIMGDESC narrow = desc(63, 100);
    EXPECT_EQ(BlcCalcWorkMemSize(&narrow), -3);
    struct Row {
        uint16_t storage;
        int32_t wide;  // 16001 wide
    } rows[] = {{kBlcStorageMemory, -4}, {kBlcStorageBands, 1}, {kBlcStorageFile, 1}};
    // A negative entry is the exact code expected, while 1 merely asks for a positive size. The
    // same 16001 columns are refused for a whole image in memory and accepted for bands and files.
    for (const Row& r : rows) {
        const BlcIMGDESC d = desc(16001, 200, r.storage);
        const int32_t size = BlcCalcWorkMemSize(&d);
        if (r.wide < 0)
            EXPECT_EQ(size, r.wide);
        else
            EXPECT_GT(size, 0) << r.storage;
    }
    BlcIMGDESC lines = desc(200, 400, kBlcStorageBands);
    lines.regionHeight = 20;
    // A band may be short; a whole image in memory may not.
    EXPECT_EQ(blc::CheckBlcIMGDESC(&lines, nullptr), 0);
    lines.storage = kBlcStorageMemory;
    EXPECT_EQ(blc::CheckBlcIMGDESC(&lines, nullptr), -1);
    EXPECT_EQ(BlcCalcWorkMemSize(&lines), -1);
    BlcIMGDESC other = desc(200, 200);
    other.bits = 12;
    EXPECT_EQ(BlcCalcWorkMemSize(&other), -1);
    other = desc(200, 200, 2);
    EXPECT_EQ(BlcCalcWorkMemSize(&other), -1);
    other = desc(200, 200, kBlcStorageMemory, 2);
    EXPECT_EQ(BlcCalcWorkMemSize(&other), -1);
    other = desc(200, 200);
    other.left = 150;
    EXPECT_EQ(BlcCalcWorkMemSize(&other), -1);  // 50 columns left
    // 100 + 101 = 201 columns, one past the width of 200.
    other.left = 100;
    other.regionWidth = 101;
    EXPECT_EQ(BlcCalcWorkMemSize(&other), -1);
}

TEST(Handle, WorkSizeFollowsTheFormulaAndBuffersAreTheCallers) {
    for (uint8_t bits : {uint8_t(8), uint8_t(16)})
        for (uint16_t storage : {uint16_t(kBlcStorageMemory), uint16_t(kBlcStorageFile)}) {
            const BlcIMGDESC d = desc(640, 480, storage, kBlcColourGray, bits);
            // Bytes for n 16-bit cells, rounded up to a multiple of 8 so that what follows stays
            // aligned; 300 cells take 600.
            auto a = [](uint64_t n) { return (2 * n + 7) / 8 * 8; };
            const uint64_t p = bits == 8 ? 135168 : 1572864;
            const uint64_t want = sizeof(BlcInfo) + p + 4 * a(640 * 480) + 2 * a(80 * 60) + a(20 * 15) +
                                  2 * a(16 * 12) + 131072 + 7 + (storage == kBlcStorageFile ? 3145728 : 0);
            const int32_t size = BlcCalcWorkMemSize(&d);
            ASSERT_EQ(uint64_t(size), want);
            // The spare byte lets the work memory begin at data() + 1, normally not a multiple of
            // 8. The computed size must still hold an aligned handle and its maps from there, and
            // one byte less must be refused.
            std::vector<unsigned char> buffer(size + 1);
            EXPECT_EQ(BlcCreateBlcInfo(&d, buffer.data() + 1, uint32_t(size - 1)), nullptr);
            BlcInfo* h = BlcCreateBlcInfo(&d, buffer.data() + 1, uint32_t(size));
            ASSERT_NE(h, nullptr);
            EXPECT_GE(reinterpret_cast<unsigned char*>(h), buffer.data() + 1);
            EXPECT_EQ(reinterpret_cast<uintptr_t>(h) % 8, 0u);
            EXPECT_LE(reinterpret_cast<unsigned char*>(BlcGetMapDimHFromHandle(h)) + 2 * 640 * 480,
                      buffer.data() + buffer.size());
            EXPECT_EQ(BlcGetMapWidthFromHandle(h), 640u);
            EXPECT_EQ(BlcGetMapHeightFromHandle(h), 480u);
            // 1440 + 120 + 15 + 12 = 1587 steps for a whole build of this size.
            EXPECT_EQ(BlcGetProcCountInCreateGray(h), 3 * 480 + 2 * 60 + 15 + 12);
            // The buffer belongs to the test and outlives the dispose, so the same address can
            // still be passed in afterwards.
            EXPECT_EQ(BlcDisposeBlcInfo(h), 0);
            // The disposed handle in the caller's memory no longer passes as a handle.
            EXPECT_EQ(BlcDisposeBlcInfo(h), -1);
            EXPECT_EQ(BlcGetMapWidthFromHandle(h), 0u);
            EXPECT_EQ(BlcGetMapDimHFromHandle(h), nullptr);
            EXPECT_EQ(BlcSetCallbackInterval(h, 5), 0u);
        }
}

TEST(Handle, AccessorsOfAnInvalidHandle) {
    // Zeroed bytes that no create call has set up. Pointer getters answer null, unsigned results
    // are 0 and signed ones -1.
    std::vector<unsigned char> junk(4096, 0);
    auto* h = reinterpret_cast<BlcInfo*>(junk.data());
    EXPECT_EQ(BlcGetCallbackInterval(h), 0u);
    EXPECT_EQ(BlcGetProcCountInCreateGray(h), -1);
    EXPECT_EQ(BlcGetRatioTab8FromHandle(h), nullptr);
    EXPECT_EQ(BlcGetShiftValueH(nullptr), 0u);
    EXPECT_EQ(BlcResetGMDOffset(h), -1);
    EXPECT_EQ(BlcSetupLUT(h, 1000, 1000, 8), -1);
    EXPECT_EQ(BlcSetYCC2RGBConversionMode(h, 1), -1);
    const BlcOptions o{1, 1};
    EXPECT_EQ(BlcSetCorrectionOptions(h, &o), -1);
}

TEST(Handle, ShiftTablesAndTheIntervalByDepth) {
    // 4000 x 3000 is sampled with t = 2, hence a shift of 1. The depth decides which table exists:
    // the ratio table for 8 bits, the clip table for 16.
    Handle h8(desc(4000, 3000)), h16(desc(4000, 3000, kBlcStorageBands, kBlcColourRGB, 16));
    ASSERT_TRUE(h8.h && h16.h);
    EXPECT_EQ(BlcGetShiftValueH(h8.h), 1u);
    EXPECT_EQ(BlcGetShiftValueV(h16.h), 1u);
    EXPECT_NE(BlcGetRatioTab8FromHandle(h8.h), nullptr);
    EXPECT_EQ(BlcGetClipTabFromHandle(h8.h), nullptr);
    EXPECT_EQ(BlcGetRatioTab8FromHandle(h16.h), nullptr);
    EXPECT_NE(BlcGetClipTabFromHandle(h16.h), nullptr);
    EXPECT_EQ(BlcIsCombined(h8.h), 0u);
    EXPECT_EQ(BlcGetCallbackInterval(h8.h), 500u);
    // 0 is not taken as an interval; the answer is the 500 in force. For 7 the answer is the new
    // value, not the one it replaces.
    EXPECT_EQ(BlcSetCallbackInterval(h8.h, 0), 500u);
    EXPECT_EQ(BlcSetCallbackInterval(h8.h, 7), 7u);
    EXPECT_EQ(BlcGetCallbackInterval(h8.h), 7u);
}

TEST(Handle, OptionsAndTheYccOutputMode) {
    Handle h(desc(300, 300));
    ASSERT_TRUE(h.h);
    // Options are seen through ratio table L: entries from n x num / den on are 1.
    auto ratioLAt200 = [&] {
        // Setting the tables up on each call makes the current options visible. With 1/2 the limit
        // lies near 128, so entry 200 is past it and reads 1. With 1/1 entry 200 is below the
        // limit and reads (200 / 255)^(1/2 - 1), about 1.129.
        EXPECT_EQ(BlcSetupLUT(h.h, 1000, 2000, 8), 0);
        return BlcGetRatioTabLFromHandle(h.h)[200];
    };
    const BlcOptions half{1, 2}, swapped{3, 2}, zero{1, 0};
    EXPECT_EQ(BlcSetCorrectionOptions(h.h, &half), 0);
    EXPECT_EQ(ratioLAt200(), 1.0);
    EXPECT_EQ(BlcSetCorrectionOptions(h.h, &zero), -1);
    EXPECT_EQ(ratioLAt200(), 1.0);  // still 1/2
    EXPECT_EQ(BlcSetCorrectionOptions(h.h, nullptr), -1);
    // Unlike a zero denominator, a fraction above one is not refused: the call answers 1 and the
    // options become 1/1.
    EXPECT_EQ(BlcSetCorrectionOptions(h.h, &swapped), 1);
    EXPECT_NEAR(ratioLAt200(), std::pow(200.0 / 255, -0.5), 1e-12);  // 1/1 now
    EXPECT_EQ(BlcSetYCC2RGBConversionMode(h.h, 1), 2);
    Handle ycc16(desc(300, 300, kBlcStorageMemory, kBlcColourYCC, 16)), ycc8(desc(300, 300, 0, kBlcColourYCC));
    EXPECT_EQ(BlcSetYCC2RGBConversionMode(ycc16.h, 1), 2);
    EXPECT_EQ(BlcSetYCC2RGBConversionMode(ycc8.h, 1), 0);
}

TEST(Handle, UnitGammasFillTablesWithOne) {
    Handle h(desc(300, 300));
    // Gammas are given in thousandths, so 1000 is gamma 1 and its ratio is 1.0. The integer table
    // holds that ratio as 1024, and index 0 holds 0 in place of a ratio.
    ASSERT_EQ(BlcSetupLUT(h.h, 1000, 1000, 8), 0);
    const double* y = BlcGetRatioTabYFromHandle(h.h);
    const double* l = BlcGetRatioTabLFromHandle(h.h);
    const uint16_t* t8 = BlcGetRatioTab8FromHandle(h.h);
    EXPECT_EQ(y[0], 0);
    EXPECT_EQ(l[0], 0);
    for (int i = 1; i < 256; ++i) ASSERT_TRUE(y[i] == 1.0 && l[i] == 1.0) << i;
    for (int r = 0; r < 256; ++r)
        for (int c = 0; c < 256; ++c) ASSERT_EQ(t8[r * 256 + c], (r == 0 || c == 0) ? 0 : 1024) << r << "," << c;
    // The depth must match the handle's, and a gamma of 0 has no table.
    EXPECT_EQ(BlcSetupLUT(h.h, 1000, 1000, 16), -1);
    EXPECT_EQ(BlcSetupLUT(h.h, 0, 1000, 8), -1);
    EXPECT_EQ(BlcSetupLUT(h.h, 1000, 1000, 12), -1);
    Handle h16(desc(300, 300, 0, kBlcColourGray, 16));
    ASSERT_EQ(BlcSetupLUT(h16.h, 1000, 1000, 16), 0);
    EXPECT_EQ(BlcGetClipTabFromHandle(h16.h)[1], 65535);
    EXPECT_EQ(BlcSetupLUT(h16.h, 1000, 1000, 8), -1);
}

TEST(Handle, TextsAreConstant) {
    EXPECT_STREQ(BlcGetVersionString(), "zarUVO version 1.2.0.5");
    const char* a = BlcGetImageFormatString();
    EXPECT_STREQ(a, "R0:G1:B2:P3:L(1)03:L(2)06/Y0:Cb1:Cr2:P3:L(1)03:L(2)06/Gr P1:L(1)01:L(2)02/Bit08/16");
    // These two compare addresses, not text: repeated calls and both spellings of the version
    // function return one pointer.
    EXPECT_EQ(BlcGetImageFormatString(), a);
    EXPECT_EQ(blcGetVersionString(), BlcGetVersionString());
}

}  // namespace
