// The automatic film detection against the simulated scanner: SetLamp(255) on a device without
// lamp-off support pre-scans the platen strip at 75 dpi and judges what it shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <unistd.h>

#include "devices/lld/feeder/auto_scan_handler.h"
#include "devices/lld/setup/setup_hooks.h"
#include "devices/lld/setup/testing/setup_abilities.h"
#include "devices/lld/transport/testing/sim_device.h"

namespace {

// The strip at 75 dpi on a scanner of 9600 dpi.
constexpr std::uint32_t kWidth = 638, kHeight = 79;
// A grey level that comes back from the simulator's pre-scan inside the middle area's limits.
constexpr std::uint8_t kLit = 60;

class FilmDetection : public SimDevice {
protected:
    void TearDown() override {
        SimDevice::TearDown();
        std::remove(path_.c_str());
    }

    // A holder with a lit window of `window` pixels around the middle area; 0: a blank page.
    void openWithImage(std::uint32_t window, const std::string& extra = "") {
        path_ = testing::TempDir() + "film_holder_" + std::to_string(::getpid()) + "_" + std::to_string(window) + ".pgm";
        std::ofstream out(path_, std::ios::binary);
        out << "P5\n" << kWidth << " " << kHeight << "\n255\n";
        const std::uint32_t start = 171 + 2 * ((95 - window / 2) / 2);
        for (std::uint32_t y = 0; y < kHeight; ++y)
            for (std::uint32_t x = 0; x < kWidth; ++x) {
                const bool lit = window && y >= 20 && y <= 65 && x >= start && x < start + window;
                out.put(static_cast<char>(window == 0 || lit ? kLit : 0));
            }
        out.close();
        open("model=sim-test;image=" + path_ + extra);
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

    std::string path_;
};

TEST_F(FilmDetection, HolderIsFilmAndBlankPageReflective) {
    struct Row {
        std::uint32_t window;
        std::uint16_t lampClass;
    };
    for (const Row r : {Row{110, 167}, Row{94, 167}, Row{124, 167}, Row{92, 166}, Row{126, 166}, Row{0, 166}}) {
        SCOPED_TRACE(r.window);
        openWithImage(r.window);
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

TEST_F(FilmDetection, ALampThatNeverGetsReadyGivesUpAfter180Tries) {
    openWithImage(110, ";unit=warmup:1000");
    EXPECT_EQ(SetLamp(c.get(), 255), 0);
    EXPECT_EQ(status(), 164 << 8);
    const auto sent = received();
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "D7"), 180);
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "D8"), 0);
}

TEST_F(FilmDetection, ContactSensorSendsNoLampCommand) {
    openWithImage(110, ";sensor=kind:cis");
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
    openWithImage(110);
    ASSERT_EQ(LockScanner(c.get(), 1), 1);
    received();
    ASSERT_EQ(SetLamp(c.get(), 255), 1) << std::hex << lastStatusCode(c.get());
    EXPECT_EQ(c->modeFlags->lockKind.load(), 1);
    UnlockScanner(c.get());
}

}  // namespace
