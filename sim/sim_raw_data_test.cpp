// The simulator's raw sensor data: its settings, the PNM reader, and raw lines for small layouts
// worked out by hand.
#include "sim/sim_raw_data.h"

#include "platform/testing/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

namespace {

using sim::RawDataSetting;
using sim::RawPage;

// Hand-worked checks of the setting parser, the PNM reader and the raw page. The first two tests
// run tables of accepted and refused inputs, where a refusal of a setting must also leave a
// reason. The last one feeds a small in-memory image through two sensor layouts and compares the
// bytes of whole pages. This tone function returns its input and ignores its state, so the
// expected bytes can be read straight off the image.
std::uint16_t noGamma(const void*, std::uint16_t v) { return v; }

TEST(SimRawData, SettingItems) {
    struct Row {
        const char* key;
        const char* value;
        bool ok;
    } rows[] = {
        {"sensor", "kind:cis,blocks:4", true},
        {"sensor", "gap:4,t2:2,swap:1,linekind:1", true},
        {"sensor", "q:1/2/3/4", true},
        {"sensor", "q:1/2/3", false},
        {"sensor", "blocks:3", false},
        {"sensor", "kind:cmos", false},
        {"sensor", "swap:2", false},
        {"sensor", "gap", false},
        {"raw", "chunk:1000,pad:7,split:3", true},
        {"raw", "end:0x38,pagebit:1,memory:1", true},
        {"raw", "busy:5,cut:9,mute:2", true},
        {"raw", "end:0x20", false},
        {"raw", "pad:256", false},
        {"raw", "split:0", false},
        {"raw", "nonsense:1", false},
        {"raw", "pad:-1", false},
        {"raw", "pace:20", true},
        {"raw", "pace:10001", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.key) + "=" + row.value);
        // Each row starts from default settings, so nothing an earlier row set can decide whether
        // this one parses.
        RawDataSetting s;
        std::string error;
        EXPECT_EQ(sim::parseRawDataSetting(row.key, row.value, s, error), row.ok) << error;
        if (!row.ok) {
            EXPECT_FALSE(error.empty());
        }
    }
}

TEST(SimRawData, PnmFilesAreCheckedBeforeUse) {
    const ql_testing::TempFolder folder("sim-raw");
    const std::string path = folder / "page.pnm";
    struct Row {
        const char* name;
        std::string bytes;
        bool ok;
    } rows[] = {
        {"grey 2x1", std::string("P5\n2 1\n255\n") + '\x10' + '\x20', true},
        {"comment, 16 bits", std::string("P5 # c\n1 1 65535\n") + '\x12' + '\x34', true},
        {"short data", "P6\n2 2\n255\nabc", false},
        {"not binary", "P2\n1 1\n255\n0", false},
        {"zero width", "P5\n0 1\n255\n", false},
        {"maxval too big", "P5\n1 1\n70000\nab", false},
        {"huge", "P6\n99999 99999\n255\n", false},
        // Refused from the file's length, before 768 MB are allocated for the claim.
        {"claims more than the file", "P6\n16000 16000\n255\nabcdef", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The temporary stream is closed at the end of the statement, so the bytes are on disk
        // before readPnm opens the file. Opening it also drops what the previous row wrote.
        std::ofstream(path, std::ios::binary) << row.bytes;
        std::string error;
        const auto image = sim::readPnm(path, error);
        EXPECT_EQ(image.has_value(), row.ok) << error;
        if (image && std::string(row.name) == "comment, 16 bits") {
            // 16-bit samples are stored high byte first: 0x12 then 0x34 must give 0x1234, not
            // 0x3412.
            EXPECT_EQ(image->samples[0], 0x1234);
        }
    }
    // With the file gone, the same path serves as the missing file below.
    std::remove(path.c_str());
    std::string error;
    EXPECT_FALSE(sim::readPnm(path, error)) << "missing file";
}

TEST(SimRawData, RawLinesFollowTheLayout) {
    // A 4-pixel grey image row y holds 10y + x.
    sim::Image image;
    image.width = 4, image.height = 8, image.channels = 1, image.maxValue = 255;
    // The largest value is 73, well inside 8 bits.
    for (std::uint32_t y = 0; y < 8; ++y)
        for (std::uint32_t x = 0; x < 4; ++x) image.samples.push_back(static_cast<std::uint16_t>(10 * y + x));
    RawPage::Window w;
    w.width = 4, w.lines = 3, w.bits = 8;

    RawDataSetting twoBlocks;
    twoBlocks.sensor.cis = true, twoBlocks.sensor.blocks = 2;
    RawPage cis(twoBlocks, twoBlocks.sensor, &image, w, noGamma, nullptr);
    std::vector<std::uint8_t> out;
    cis.take(cis.totalBytes(), out);
    // Even pixels first, then odd ones, one line after the other.
    EXPECT_EQ(out, (std::vector<std::uint8_t>{0, 2, 1, 3, 10, 12, 11, 13, 20, 22, 21, 23}));

    RawDataSetting colour;
    colour.sensor.gap = 1;
    // One pixel of 24 bits makes 3 bytes a line, 9 for the page. The image is grey, so the three
    // channels differ only by their row delays.
    w.width = 1, w.bits = 24;
    RawPage ccd(colour, colour.sensor, &image, w, noGamma, nullptr);
    // take appends, so the bytes of the first page must go first.
    out.clear();
    ccd.take(ccd.totalBytes(), out);
    // Red sees line k, green line k - 1, blue line k - 2 (dark before the document).
    EXPECT_EQ(out, (std::vector<std::uint8_t>{0, 0, 0, 10, 0, 0, 20, 10, 0}));
}

}  // namespace
