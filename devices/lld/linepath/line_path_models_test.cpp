// The simulated models opened through their parameter lists and device tables: the simulator
// takes each model's sensor layout from its own reading of the table source, the driver from the
// packed table, and a scan through the whole line path returns the image bit for bit.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "devices/lld/linepath/line_read_thread.h"
#include "devices/lld/opening/module_choice.h"
#include "devices/lld/opening/push_scan_files.h"
#include "devices/lld/opening/testing/temp_home.h"
#include "devices/lld/setup/scan_checks.h"
#include "devices/lld/transport/testing/sim_device.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint32_t kWidth = 1400, kHeight = 300;

std::uint8_t pixel(std::uint32_t x, std::uint32_t y, std::uint32_t ch) {
    return static_cast<std::uint8_t>((x * 2654435761u ^ (y + 5) * 40503u ^ (ch + 1) * 9973u) >> 11);
}

class LinePathModels : public ::testing::Test {
protected:
    void SetUp() override {
        setDriverResourcesFolder(QL_BUNDLE_DIR "/scanner_lld.plugin/Contents/Resources");
        std::string pattern = (fs::temp_directory_path() / "ql-linepath-XXXXXX").string();
        ASSERT_TRUE(::mkdtemp(pattern.data()));
        folder_ = pattern;
        setRMPSFolder(folder_ + "/");
        image_ = folder_ + "/image.ppm";
        std::ofstream out(image_, std::ios::binary);
        out << "P6\n" << kWidth << " " << kHeight << "\n255\n";
        for (std::uint32_t y = 0; y < kHeight; ++y)
            for (std::uint32_t x = 0; x < kWidth; ++x)
                for (std::uint32_t ch = 0; ch < 3; ++ch) out.put(static_cast<char>(pixel(x, y, ch)));
    }
    void TearDown() override {
        if (handle) TerminateScanner(&handle);
        setDriverResourcesFolder({});
        setRMPSFolder({});
        unsetenv("QL_SIM");
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }

    TempHome home;
    LLDContext* handle = nullptr;
    std::string folder_, image_;
};

TEST_F(LinePathModels, EachModelReturnsTheImage) {
    std::size_t scanned = 0;
    for (const char* model : {"sim-ccd2", "sim-cis", "sim-ccd4"})
        for (std::uint16_t dpi : {150, 300, 600})
            for (std::uint8_t bits : {8, 24}) {
                SCOPED_TRACE(std::string(model) + " " + std::to_string(dpi) + " dpi, " + std::to_string(bits) + " bits");
                setenv("QL_SIM", (std::string("model=") + model + ";image=" + image_).c_str(), 1);
                const std::string path = QL_SOURCE_DIR "/resources/models/" + std::string(model) + "/LLDParam.plist";
                const LLDParameterObject p{path.c_str(), nullptr};
                ASSERT_EQ(FindScannerEx(&handle, &p, 0), 1);
                ASSERT_EQ(InitializeScanner(handle), 1);
                ASSERT_EQ(LockScanner(handle, 0), 1) << std::hex << lastStatusCode(handle);
                // The area checks scale by maximum / base resolution, which is 0 for these models
                // (2400 / 9600) and refuses every area; here the two are made equal so that the
                // line path can be checked (reported to the scan set-up).
                handle->abilities->maximumResolution = handle->abilities->baseResolution;
                const std::uint32_t q = handle->abilities->baseResolution / dpi;
                SCANPARAMETER r{};
                r.xResolution = r.yResolution = dpi;
                r.left = 37 * q, r.top = 11 * q, r.width = 301 * q, r.height = 40 * q;
                r.bitsPerPixel = bits;
                r.option22 = 0xFF;
                r.option25 = 1;
                const LLDModeFlags& f = *handle->modeFlags;
                const auto filtered = [&f] {
                    return f.colourConversion.load() || f.lineFilter.load() || f.linearityCorrection.load() ||
                           f.widthDoubling.load() || f.twoByTwoReduction.load();
                };
                const bool set = SetScanParameter(handle, &r) == 1;
                // Lines the in-driver filters change are not the image's (and their set-up is theirs).
                if (filtered()) {
                    TerminateScanner(&handle);
                    continue;
                }
                if (!set) {
                    std::uint16_t area = 0;
                    const SOURCE_AREA* pa = handle->abilities->platenArea;
                    ADD_FAILURE() << "refused: " << std::hex << lastStatusCode(handle) << std::dec << " detail "
                                  << CheckScanParameter(handle, &r, handle->abilities.get(), &area) << " area "
                                  << pa->xOffset << "," << pa->yOffset << " " << pa->width << "x" << pa->height
                                  << " base " << handle->abilities->baseResolution;
                    TerminateScanner(&handle);
                    continue;
                }
                DIRECTIONCONTROL control{};
                const ResolutionInfo_struct& record = handle->selectedResolution;
                if (handle->abilities->sensorKind != 1 && record.twoLineStaggerGap != 0 && record.blockCode != 2) {
                    // A two-line stagger in other than four blocks has no reader: refused, nothing sent.
                    EXPECT_EQ(StartScanEx(handle, &control), 0);
                    EXPECT_EQ(lastStatusCode(handle), CreateDetailErrorCode(151, 0));
                    StopScanEx(handle, &control);
                    UnlockScanner(handle);
                    TerminateScanner(&handle);
                    continue;
                }
                ASSERT_EQ(StartScanEx(handle, &control), 1) << std::hex << lastStatusCode(handle);
                const std::uint32_t lineBytes = 301 * (bits / 8u);
                Bytes line(lineBytes);
                for (std::uint32_t y = 0; y < 40; ++y) {
                    std::uint8_t status = 0;
                    int tries = 0;
                    while (!ReadScan(handle, &status, line.data(), lineBytes)) {
                        ASSERT_EQ(GetHighByte(lastStatusCode(handle)), 148) << std::hex << lastStatusCode(handle);
                        clearLastStatus(handle);
                        ASSERT_LT(++tries, 100000);
                        usleep(100);
                    }
                    Bytes expected;
                    for (std::uint32_t j = 0; j < 301; ++j)
                        for (std::uint32_t ch = 0; ch < bits / 8u; ++ch)
                            expected.push_back(pixel(37 + j, 11 + y, bits == 8 ? 1 : ch));
                    ASSERT_EQ(line, expected) << "line " << y;
                }
                EXPECT_EQ(StopScanEx(handle, &control), 1);
                EXPECT_EQ(UnlockScanner(handle), 1);
                EXPECT_EQ(TerminateScanner(&handle), 1);
                ++scanned;
            }
    EXPECT_GE(scanned, 6u);
}

}  // namespace
