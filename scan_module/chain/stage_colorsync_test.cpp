// The colour-matching stage against LittleCMS's own transform of the same line.
#include <gtest/gtest.h>
#include <lcms2.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <vector>

#include "platform/colour/testing/icc_writer.h"
#include "platform/testing/temp_folder.h"
#include "scan_module/chain/stage_filters.h"

namespace fs = std::filesystem;

namespace {

// Each test gets its own folder with three freshly written profiles. The stage and LittleCMS open
// the same files, so both sides start from the same colour data.
class ColorSyncStage : public ::testing::Test {
protected:
    void SetUp() override {
        unsetenv(colour::kDisplayProfileVariable);  // the display profile is the built-in sRGB
        ASSERT_TRUE(colour::testing::WriteSRGBProfile(srgb_));
        ASSERT_TRUE(colour::testing::WriteGammaRGBProfile(gamma18_, 1.8));
        ASSERT_TRUE(colour::testing::WriteGrayProfile(gray_, 2.2));
    }

    static CMProfileLocation at(const std::string& path) {
        CMProfileLocation loc;
        loc.locType = colour::cmPathBasedProfile;
        // At most 255 characters are copied; a longer path would be cut off.
        std::strncpy(loc.u.path, path.c_str(), 255);
        return loc;
    }
    // LittleCMS's transform of the line between the two files, as the stage should make it.
    static std::vector<std::uint16_t> reference(const std::string& from, const std::string& to,
                                                std::vector<std::uint16_t> pixels) {
        cmsHPROFILE a = cmsOpenProfileFromFile(from.c_str(), "r");
        cmsHPROFILE b = cmsOpenProfileFromFile(to.c_str(), "r");
        cmsHTRANSFORM t = cmsCreateTransform(a, TYPE_RGB_16, b, TYPE_RGB_16, INTENT_PERCEPTUAL, 0);
        std::vector<std::uint16_t> out(pixels.size());
        // LittleCMS counts pixels, not samples, hence the division by 3: 3003 samples are 1001
        // pixels.
        cmsDoTransform(t, pixels.data(), out.data(), static_cast<cmsUInt32Number>(pixels.size() / 3));
        cmsDeleteTransform(t);
        cmsCloseProfile(a);
        cmsCloseProfile(b);
        return out;
    }

    // Members are initialised in the order they are declared, so the folder must stand before
    // dir_, and dir_ before the three paths built from it.
    ql_testing::TempFolder folder_{"sm_colorsync"};
    fs::path dir_ = folder_.path();
    std::string srgb_ = (dir_ / "srgb.icc").string();
    std::string gamma18_ = (dir_ / "gamma18.icc").string();
    std::string gray_ = (dir_ / "gray.icc").string();
};

TEST_F(ColorSyncStage, LineEqualsLittleCMSTransform) {
    constexpr std::int32_t width = 1001;
    // The fixed seed gives the same line on every run.
    std::mt19937 rng(3);
    std::vector<std::uint16_t> pixels(3 * width);
    for (auto& v : pixels) v = static_cast<std::uint16_t>(rng());

    const CMProfileLocation source = at(srgb_);
    const CMProfileLocation target = at(gamma18_);
    // The second case passes no target, yet its reference needs a file; the sRGB file serves,
    // which holds only while SetUp has cleared the display profile variable.
    const struct {
        const char* what;
        const CMProfileLocation* target;
        std::string referenceTarget;
    } cases[] = {
        {"sRGB to gamma 1.8", &target, gamma18_},
        {"no target: the display profile (built-in sRGB)", nullptr, srgb_},
    };
    for (const auto& c : cases) {
        std::unique_ptr<SMColorSyncWork> slot;
        ASSERT_EQ(ColorSync_Initialize(slot, &source, c.target, width), 0) << c.what;
        ASSERT_TRUE(slot);
        // The stage overwrites its line, so each case works on a copy and pixels stays the input
        // for the reference.
        std::vector<std::uint16_t> line = pixels;
        EXPECT_EQ(colorsync_set_and_get_line(slot.get(), reinterpret_cast<std::uint8_t*>(line.data())), 1);
        // Every sample must be equal; there is no tolerance for rounding.
        EXPECT_EQ(line, reference(srgb_, c.referenceTarget, pixels)) << c.what;
        ColorSync_Terminate(slot);
        EXPECT_FALSE(slot);
    }
}

// The rows fail at different steps. A missing source stops at the first open, while a missing
// target needs a good source to reach the second open. Each must return its own code and no
// half-built record.
TEST_F(ColorSyncStage, ProfileErrorsKeepTheirCodeAndLeaveTheSlotNull) {
    const CMProfileLocation missing = at((dir_ / "missing.icc").string());
    const CMProfileLocation gray = at(gray_);
    const CMProfileLocation good = at(srgb_);
    CMProfileLocation empty;  // no location at all
    const struct {
        const char* what;
        const CMProfileLocation* source;
        const CMProfileLocation* target;
        colour::CMError e;
    } cases[] = {
        {"missing source", &missing, nullptr, colour::cmFileNotFoundErr},
        {"missing target", &good, &missing, colour::cmFileNotFoundErr},
        {"empty source location", &empty, nullptr, colour::cmParamErr},
        {"gray source", &gray, &good, colour::cmMethodError},
    };
    for (const auto& c : cases) {
        std::unique_ptr<SMColorSyncWork> slot;
        // The base is written out here instead of taken from kSMErrorColorSyncBase, so a change of
        // that constant makes the test fail.
        const std::int32_t expected =
            static_cast<std::int32_t>((static_cast<std::uint32_t>(c.e) & 0xffffu) | 0x20000000u);
        EXPECT_EQ(ColorSync_Initialize(slot, c.source, c.target, 10), expected) << c.what;
        EXPECT_FALSE(slot) << c.what;
    }
}

}  // namespace
