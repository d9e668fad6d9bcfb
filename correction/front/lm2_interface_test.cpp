// The front's checks, its handle and its setters, case by case.
#include <dirent.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "correction/front/lm2_internal.h"
#include "correction/front/testing/lm2_fixtures.h"

namespace {

using lm2_testing::Image;

// The four zeros are left, top and the region sizes, so the region covers the whole image.
LmIMGDESC desc(uint16_t w, uint16_t h, uint16_t storage = kLmStorageMemory, uint8_t bits = 8,
               uint8_t colour = kLmColourRGB) {
    return LmIMGDESC{w, h, 0, 0, 0, 0, storage, colour, bits};
}

// The count includes the dot entries and the descriptor opendir itself uses, so only a difference
// between two calls means anything.
int openFiles() {
    int n = 0;
    if (DIR* d = opendir("/proc/self/fd")) {
        while (readdir(d)) ++n;
        closedir(d);
    }
    return n;
}

TEST(Description, SizesAndRegions) {
    // Each row breaks one rule and is otherwise acceptable, so the code it gets belongs to that
    // rule. The name appears in the failure message.
    struct Row {
        const char* name;
        LmIMGDESC d;
        int32_t want;
    } rows[] = {
        {"width 15", desc(15, 100), -3},
        {"width 32001 (file)", desc(32001, 100, kLmStorageFile), -4},
        {"memory 10001 wide", desc(10001, 100), -4},
        {"bits 12", desc(100, 100, kLmStorageMemory, 12), -1},
        {"colour 1", desc(100, 100, kLmStorageMemory, 8, 1), -1},
        {"storage 1", desc(100, 100, 1), -1},
        {"left 990 of 1000", LmIMGDESC{1000, 100, 990, 0, 0, 0, 0, 0, 8}, -1},
        {"region past the edge", LmIMGDESC{1000, 100, 500, 0, 600, 0, 0, 0, 8}, -1},
    };
    for (const Row& r : rows) EXPECT_EQ(lm2::CheckLmIMGDESC(&r.d, nullptr), r.want) << r.name;
    LmIMGDESC copy{};
    // With left 100 and no region given, the resolved copy must hold 1000 - 100 = 900 and the full
    // height.
    const LmIMGDESC left100{1000, 100, 100, 0, 0, 0, 0, 0, 8};
    ASSERT_EQ(lm2::CheckLmIMGDESC(&left100, &copy), 0);
    EXPECT_EQ(copy.regionWidth, 900);
    EXPECT_EQ(copy.regionHeight, 100);
    // One column over the memory limit is still fine for a file, whose limit is 32000.
    const LmIMGDESC wideFile = desc(10001, 100, kLmStorageFile);
    EXPECT_GT(LM2CalcWorkMemSize(&wideFile), 0);
    EXPECT_EQ(LM2CalcWorkMemSize(nullptr), -1);
}

TEST(Description, TheBacklightLibraryRefusesNarrowImages) {
    // These widths pass the front's own minimum of 16, so the -1 comes from the backlight
    // library's size query rather than the -3 for small sides.
    for (uint16_t w = 16; w <= 63; ++w) {
        const LmIMGDESC d = desc(w, 200);
        EXPECT_EQ(LM2CalcWorkMemSize(&d), -1) << w;
    }
    const LmIMGDESC d = desc(64, 64);
    EXPECT_GT(LM2CalcWorkMemSize(&d), 0);
}

TEST(Handle, CallersBufferExactSizeAndOneByteShort) {
    const LmIMGDESC d = desc(128, 96);
    const int32_t size = LM2CalcWorkMemSize(&d);
    ASSERT_GT(size, 0);
    std::vector<unsigned char> buffer(size_t(size) + 8);
    // One byte short is refused whatever the buffer's alignment, because the required size always
    // includes the slack.
    EXPECT_EQ(LM2CreateLmInfo(&d, buffer.data(), uint32_t(size - 1)), nullptr);
    LmInfo* h = LM2CreateLmInfo(&d, buffer.data(), uint32_t(size));
    ASSERT_NE(h, nullptr);
    // The handle may sit a few bytes into the buffer, so the test asks for a position inside it
    // and for 8-byte alignment, not for the buffer's own address.
    const auto* at = reinterpret_cast<unsigned char*>(h);
    EXPECT_GE(at, buffer.data());
    EXPECT_LT(at, buffer.data() + size);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(h) % 8, 0u);
    EXPECT_EQ(LM2DisposeLmInfo(h), 0);
    // Disposal leaves no valid handle in the caller's buffer.
    EXPECT_EQ(LM2DisposeLmInfo(h), -1);
    EXPECT_EQ(LM2GetCallbackInterval(h), -1);
}

TEST(Handle, IntervalGammaThresholdsAndStrengths) {
    const LmIMGDESC d = desc(128, 96);
    LmInfo* h = LM2CreateLmInfo(&d, nullptr, 0);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(LM2GetCallbackInterval(h), 500);
    EXPECT_EQ(LM2SetCallbackInterval(h, 0), 500u);
    EXPECT_EQ(LM2SetCallbackInterval(h, 7), 7u);
    EXPECT_EQ(LM2SetCallbackInterval(nullptr, 7), 0u);

    // Refers to the handle's live state, so each check below sees what the setter just wrote.
    const lm2::LmWork& w = *h->h.work;
    // The reversed pair answers 1 and resets both thresholds, whereas the zero after it answers
    // -1.
    EXPECT_EQ(LM2SetBlcThrParam(h, 10, 5), 1);
    EXPECT_EQ(w.thr1, 1);
    EXPECT_EQ(w.thr2, 1);
    EXPECT_EQ(LM2SetBlcThrParam(h, 0, 5), -1);
    EXPECT_EQ(LM2SetBlcThrParam(h, 3, 8), 0);
    EXPECT_EQ(w.thr1, 3);
    EXPECT_EQ(w.thr2, 8);

    struct Gamma {
        uint32_t g1, g2;
        int32_t result, mode;
        double want1, want2;
    } gammas[] = {
        {1800, 1000, 0, 1, 1.8, 1.0},
        {1800, 2200, 0, 0, 1.8, 2.2},
        {0, 1000, -1, 0, 1.8, 2.2},  // refused: the state of the row before stays
        {1800, 0, -1, 0, 1.8, 2.2},
    };
    // The rows depend on their order, since a refused one expects the values left by its
    // predecessor.
    for (const Gamma& g : gammas) {
        EXPECT_EQ(LM2SetGammaValue(h, g.g1, g.g2), g.result) << g.g1 << "/" << g.g2;
        EXPECT_EQ(w.gammaMode, g.mode) << g.g1 << "/" << g.g2;
        EXPECT_DOUBLE_EQ(w.gamma1, g.want1);
        EXPECT_DOUBLE_EQ(w.gamma2, g.want2);
    }
    uint32_t g1 = 0, g2 = 0;
    EXPECT_EQ(LM2GetGammaValue(h, &g1, &g2), 0);
    // Reading back must give whole thousandths although the gammas are stored as doubles, which
    // relies on the getter's rounding.
    EXPECT_EQ(g1, 1800u);
    EXPECT_EQ(g2, 2200u);
    EXPECT_EQ(LM2GetGammaValue(h, &g1, nullptr), -1);

    EXPECT_EQ(LM2SetColorBalanceParamEx(h, 10, 20, 30), 0);
    EXPECT_EQ(LM2SetColorBalanceParam(h, 101), -1);
    // As an unsigned value this is 4294967295, so the upper limit of 100 catches it.
    EXPECT_EQ(LM2SetColorBalanceParamEx(h, 1, 2, uint32_t(-1)), -1);
    uint32_t a = 0, b = 0, c = 0, m = 0;
    EXPECT_EQ(LM2GetColorBalanceParamEx(h, &a, &b, &c), 0);
    // Also shows that the two refused calls before it changed none of the strengths.
    EXPECT_EQ(std::vector<uint32_t>({a, b, c}), std::vector<uint32_t>({10, 20, 30}));
    EXPECT_EQ(LM2GetColorBalanceParam(h, &m), 0);
    EXPECT_EQ(m, 30u);
    EXPECT_EQ(LM2SetHlStretchParam(h, 101), -1);
    EXPECT_EQ(LM2SetHlStretchParam(h, 60), 0);
    EXPECT_EQ(LM2GetHlStretchParam(h, &m), 0);
    EXPECT_EQ(m, 60u);
    LM2DisposeLmInfo(h);
}

TEST(Handle, CalculationWantsThePresetsFirst) {
    const LmIMGDESC d = desc(128, 96);
    LmInfo* h = LM2CreateLmInfo(&d, nullptr, 0);
    ASSERT_NE(h, nullptr);
    // A fresh handle is valid, so the code is -2 for missing presets and not the -1 of a bad
    // handle.
    EXPECT_EQ(LM2CalculateParam(h), -2);
    // A single extra row is enough to make the description differ from the handle's.
    const LmIMGDESC other = desc(128, 97);
    EXPECT_EQ(LM2InitLmParam(h, &other, nullptr), -1);
    EXPECT_EQ(LM2InitLmParam(h, &d, nullptr), 0);
    uint32_t sd = 0;
    EXPECT_EQ(LM2GetSdStretchParam(h, &sd), 0);
    EXPECT_EQ(sd, 60u);  // 3/5 of the presets
    LM2DisposeLmInfo(h);
}

TEST(Handle, StringsAreConstants) {
    EXPECT_STREQ(LM2GetVersionString(), "Lumetric2 version 2.0.5.0");
    const char* a = LM2GetImageFormatString();
    EXPECT_STREQ(a, "R0:G1:B2:P3:L(1)03:L(2)06/Gr P1:L(1)01:L(2)02/Bit08/16");
    // Compares addresses, not text: both calls must return the same constant.
    EXPECT_EQ(LM2GetImageFormatString(), a);
}

TEST(Source, OddAddressesAreMisalignedForSixteenBitsOnly) {
    for (uint8_t bits : {8, 16}) {
        Image im = lm2_testing::neutralRamp(96, 80, bits);
        std::vector<uint8_t> shifted(im.bytes.size() + 1);
        // The pixels start one byte into the vector and the source gives offset 1, so the first
        // sample lies at an odd address. At 8 bits the same layout must analyse normally.
        std::memcpy(shifted.data() + 1, im.bytes.data(), im.bytes.size());
        LmInfo* h = LM2CreateLmInfo(&im.desc, nullptr, 0);
        ASSERT_NE(h, nullptr);
        ASSERT_EQ(LM2InitLmParam(h, &im.desc, nullptr), 0);
        const LmIDS odd{shifted.data(), 1, kLmSourceMemory, 0};
        EXPECT_EQ(LM2ImageAnalyze(h, &odd, &im.desc, nullptr, nullptr), bits == 16 ? -7 : 0) << int(bits);
        LM2DisposeLmInfo(h);
    }
    const LmIMGDESC d = desc(96, 80);
    // A null pointer, an offset one past the limit and an unknown type. The file source is turned
    // down by its offset, so nothing named x needs to exist.
    const LmIDS none{nullptr, 0, kLmSourceMemory, 0}, far{"x", 0x80000001u, kLmSourceFile, 0}, kind{"x", 0, 7, 0};
    for (const LmIDS& s : {none, far, kind}) EXPECT_EQ(lm2::CheckLmIDS(&s, &d), -1);
}

TEST(Source, AShortFileGivesMinusSixAndIsClosed) {
    Image im = lm2_testing::castPatches(100, 70, 8);
    im.desc.storage = kLmStorageFile;
    im.offset = 256;
    // Puts 256 bytes before the pixels to match the offset, then drops the last pixel byte,
    // leaving the file exactly one byte short.
    im.bytes.insert(im.bytes.begin(), 256, 0);
    im.bytes.pop_back();
    lm2_testing::RawFile file(im, "short");
    LmInfo* h = LM2CreateLmInfo(&im.desc, nullptr, 0);
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(LM2InitLmParam(h, &im.desc, nullptr), 0);
    // Counted after the handle is set up, so the later comparison covers the analysis alone and
    // shows that the failed read left no descriptor open.
    const int before = openFiles();
    const LmIDS src = file.source(256);
    EXPECT_EQ(LM2ImageAnalyze(h, &src, &im.desc, nullptr, nullptr), -6);
    EXPECT_EQ(openFiles(), before);
    // A file that can't be opened gives -5, distinct from the -6 of one that ends too early.
    const LmIDS missing{"/nonexistent/raw", 256, kLmSourceFile, 0};
    EXPECT_EQ(LM2ImageAnalyze(h, &missing, &im.desc, nullptr, nullptr), -5);
    LM2DisposeLmInfo(h);
}

}  // namespace
