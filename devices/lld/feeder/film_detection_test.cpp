// The automatic film detection against the simulated scanner: SetLamp(255) on a device without
// lamp-off support pre-scans the platen strip at 75 dpi and judges what it shows.
#include <gtest/gtest.h>

#include <unistd.h>
#include <algorithm>
#include <cstdio>
#include <fstream>

#include "devices/lld/feeder/auto_scan_handler.h"
#include "devices/lld/setup/setup_hooks.h"
#include "devices/lld/testing/setup_abilities.h"
#include "devices/lld/testing/sim_device.h"
#include "platform/testing/temp_folder.h"

namespace {

// The strip at 75 dpi on a scanner of 9600 dpi.
constexpr std::uint32_t kWidth = 638, kHeight = 79;
// The simulator's holder is lit at this level, inside the middle area's limits.
constexpr std::uint8_t kLit = 128;
// A line outside every judge area that carries a ramp of all grey levels.
constexpr std::uint32_t kRampLine = 30;
std::uint8_t rampLevel(std::uint32_t x) { return static_cast<std::uint8_t>(x * 255 / (kWidth - 1)); }

class FilmDetection : public SimDevice {
protected:
    void TearDown() override { SimDevice::TearDown(); }

    // The simulator's film holder with a lit window of `window` pixels; 0: a blank page.
    void openWithHolder(std::uint32_t window, const std::string& unit = "", const std::string& extra = "") {
        open("model=sim-test;unit=film:1" + (unit.empty() ? "" : "," + unit) + ";holder=" + std::to_string(window) +
             extra);
        setUp();
    }
    // A document of our own: a holder with a ramp of all grey levels on one line outside the areas.
    void openWithRamp() {
        path_ = temp_ / "film_ramp.pgm";
        std::ofstream out(path_, std::ios::binary);
        out << "P5\n" << kWidth << " " << kHeight << "\n255\n";
        for (std::uint32_t y = 0; y < kHeight; ++y)
            for (std::uint32_t x = 0; x < kWidth; ++x)
                out.put(static_cast<char>(y == kRampLine                              ? rampLevel(x)
                                          : y >= 20 && y <= 65 && x >= 211 && x < 321 ? kLit
                                                                                      : 0));
        out.close();
        open("model=sim-test;image=" + path_);
        setUp();
    }
    void setUp() {
        giveSetupAbilities(c.get());
        SCANNERABILITYXP& a = *c->abilities;
        a.baseResolution = a.maximumResolution = 9600;
        for (SOURCE_AREA** area : {&a.platenArea, &a.extendedPlatenArea}) {
            std::free(*area);
            *area = newSetupArea(0, 0, 81664, 118000, 0x0F);
            (*area)->lowestResolutionIndex = 0;
        }
        giveSetupRecords(c.get(), {{0, 75, 75}});
        // A sensor without line gaps, as the simulator's default layout.
        c->resolutionRecords[0].colourLineGap = 0;
        c->resolutionRecords[0].twoLineStaggerGap = 0;
        c->abilities->connectionKind = 2;
        c->deviceInfo->value24 = 65536;
        received();
    }

    std::uint16_t status() {
        std::uint16_t s = 0;
        GetScannerStatus(c.get(), &s);
        return s;
    }

    ql_testing::TempFolder temp_{"film_detection"};
    std::string path_;
};

TEST_F(FilmDetection, HolderIsFilmAndBlankPageReflective) {
    struct Row {
        std::uint32_t window;
        std::uint16_t lampClass;
    };
    for (const Row r : {Row{110, 167}, Row{94, 167}, Row{124, 167}, Row{92, 166}, Row{126, 166}, Row{0, 166}}) {
        SCOPED_TRACE(r.window);
        openWithHolder(r.window);
        ASSERT_EQ(SetLamp(c.get(), 255), 1) << std::hex << lastStatusCode(c.get());
        ASSERT_TRUE(c->autoScanHandler);
        EXPECT_EQ(c->autoScanHandler->measurementFilmWindow(), static_cast<std::int32_t>(r.window));
        EXPECT_EQ(c->autoScanHandler->width(), kWidth);
        EXPECT_EQ(c->autoScanHandler->height(), kHeight);
        EXPECT_EQ(c->detectedDocumentKind, r.lampClass == 167 ? 1 : 0);
        EXPECT_EQ(GetLampStatus(c.get(), 255), 0);
        EXPECT_EQ(status(), r.lampClass << 8);
        const auto sent = received();
        // The lamp goes on with selector 0, and the scanner ends locked again.
        EXPECT_EQ(std::count(sent.begin(), sent.end(), "D5"), 1);
        EXPECT_EQ(sent.back(), "DB");
    }
}

// The pre-scan's tone table and the 8-to-16-bit expansion undo each other: every grey level comes
// back within two steps (the 8-bit data of the scanner), in order.
TEST_F(FilmDetection, ThePreScanKeepsGreyLevels) {
    openWithRamp();
    ASSERT_EQ(SetLamp(c.get(), 255), 1) << std::hex << lastStatusCode(c.get());
    ASSERT_TRUE(c->autoScanHandler);
    int previous = 0;
    for (std::uint32_t x = 0; x < kWidth; ++x) {
        const int level = c->autoScanHandler->getPointImage(x, kRampLine);
        EXPECT_NEAR(level, rampLevel(x), 2) << "pixel " << x;
        EXPECT_GE(level, previous) << "pixel " << x;
        previous = level;
    }
}

TEST_F(FilmDetection, ALampThatNeverGetsReadyGivesUpAfter180Tries) {
    openWithHolder(110, "warmup:1000");
    EXPECT_EQ(SetLamp(c.get(), 255), 0);
    EXPECT_EQ(status(), 164 << 8);
    const auto sent = received();
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "D7"), 180);
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "D8"), 0);
}

TEST_F(FilmDetection, ContactSensorSendsNoLampCommand) {
    openWithHolder(110, "", ";sensor=kind:cis");
    c->abilities->sensorKind = 1;
    // SetLamp itself answers for a contact sensor; the sequence, as SetLamp(255) would start it,
    // still waits for the lamp.
    c->lamp = 255;
    ASSERT_EQ(autoModeSequence(c.get()), 1) << std::hex << lastStatusCode(c.get());
    const auto sent = received();
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "D5"), 0);
    EXPECT_EQ(c->detectedDocumentKind, 1);
}

TEST_F(FilmDetection, TheCallersLockModeIsRestored) {
    openWithHolder(110);
    ASSERT_EQ(LockScanner(c.get(), 1), 1);
    received();
    ASSERT_EQ(SetLamp(c.get(), 255), 1) << std::hex << lastStatusCode(c.get());
    EXPECT_EQ(c->modeFlags->lockKind.load(), 1);
    UnlockScanner(c.get());
}

}  // namespace
