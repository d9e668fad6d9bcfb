#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "devices/mld/mld_interface.h"
#include "filters/outside/ir_filter.h"
#include "platform/testing/temp_folder.h"
#include "scan_module/adapters/adapter_common.h"
#include "scan_module/adapters/geometry_adapters.h"
#include "scan_module/adapters/testing/adapter_test_support.h"

using namespace adapter_testing;

namespace {

using Bytes = std::vector<std::uint8_t>;

// The driver's side of the infrared pass: a film whose infrared lines carry a dust pattern (a dark
// speck every 7 pixels, shifting by one each line), the order of its calls, and a cancel that the
// "Cancel_Scan" thread would send after a given line.
struct InfraredDriver {
    std::vector<std::string> calls;
    std::uint32_t startResult = 0;
    int linesRead = 0;
    // -1 means no cancel: the line count it is compared with is at least 1 by then.
    int cancelAfter = -1;
    void* stage = nullptr;
    // Must equal the line width the stage reads from the driver, because readScan is given no
    // length; 8 pixels at resolution 600 need 68.
    std::size_t lineBytes = 0;
    static std::uint8_t dust(int x, int y) { return (x + y) % 7 == 0 ? 20 : 230; }
};
InfraredDriver gDriver;

std::uint32_t startScanIR(MLDWork*) {
    gDriver.calls.push_back("StartScanIR");
    return gDriver.startResult;
}
std::uint32_t stopScan(MLDWork*, std::int32_t pages) {
    // The page count goes into the text, so one comparison checks the order of the call and its
    // argument.
    gDriver.calls.push_back("StopScan " + std::to_string(pages));
    return 0;
}
std::uint32_t readScan(MLDWork*, std::uint8_t* line) {
    // linesRead still counts the earlier lines here, so it serves as the zero-based y of this one.
    for (std::size_t x = 0; x < gDriver.lineBytes; ++x)
        line[x] = InfraredDriver::dust(static_cast<int>(x), gDriver.linesRead);
    ++gDriver.linesRead;
    // Compared after the increment: cancelAfter = 2 cancels inside the second read. It runs on the
    // calling thread, which makes the moment of the cancel repeatable.
    if (gDriver.linesRead == gDriver.cancelAfter) IR_cancel(gDriver.stage);
    return 0;
}

class InfraredAdapter : public FakeFilters {
protected:
    void SetUp() override {
        FakeFilters::SetUp();
        gDriver = InfraredDriver{};
        table.smif_scan_StartScanIR = startScanIR;
        table.smif_scan_StopScan = stopScan;
        table.smif_scan_ReadScan = readScan;
        // The stage reaches the driver functions through an object whose first member points to
        // the table, the layout of a COM-style interface.
        mld.interface = &object;
        for (int i = 0; i < 4; ++i) {
            paths[i] = folder / ("ir" + std::to_string(i + 1));
            // The option keeps bare pointers into these strings, so paths must stay unchanged for
            // as long as a stage may use them.
            option.path[i] = paths[i].c_str();
        }
        option.mld = &mld;
        option.zoom = zoom.get();
        option.mldWork = reinterpret_cast<MLDWork*>(&gDriver);
        // The fraction is deliberate: the colour image is expected to report 301, the offset cut
        // to a whole number.
        option.offsetX = 301.7;
        option.film = 1;
        option.irResolution = 1;
    }
    // A film image of w × h 8-bit RGB pixels at `resolution`.
    QLGIP_struct film(std::int32_t w, std::int32_t h, std::int32_t resolution) {
        QLGIP_struct g = descriptor(w, h, 3, 8, 3);
        g.resolution_x = g.resolution_y = resolution;
        g.level = 1;
        g.optionType = kQLGIPInfrared;
        // Points to the fixture's one option block, so a change made to it before the initialise
        // call reaches the stage.
        g.options = &option;
        return g;
    }
    // The colour lines in, the stage's lines out; the answer of the first line asked for.
    std::int32_t run(void* work, std::int32_t w, std::int32_t h, std::vector<Bytes>* in, std::vector<Bytes>* out) {
        const std::size_t bytes = static_cast<std::size_t>(w) * 3;
        for (std::int32_t y = 0; y < h; ++y) {
            Bytes line(bytes);
            for (std::size_t i = 0; i < bytes; ++i) line[i] = static_cast<std::uint8_t>(y * 11 + i);
            // Copied before the call, so the expected data stays intact whatever the stage does
            // with the line it is handed.
            in->push_back(line);
            IR_set_line(work, line.data());
        }
        Bytes buffer(bytes);
        std::int32_t first = 1;
        for (std::int32_t y = 0; y < h; ++y) {
            const std::int32_t r = IR_get_line(work, buffer.data());
            if (y == 0) first = r;
            // A line that does not answer 1 ends the loop with its own code, leaving in out just
            // the lines before it.
            if (r != 1) return r;
            out->push_back(buffer);
        }
        return first;
    }

    PlugInInfoPtr ir = fake_filters::load("IR");
    PlugInInfoPtr zoom = fake_filters::load("ZOOM");
    MLDFunctionTable table{};
    struct {
        MLDFunctionTable* table;
    } object{&table};
    PlugInInfo mld{};
    ql_testing::TempFolder folder{"ql-ir"};
    std::string paths[4];
    QLGIPInfraredOption option;
};

// The expected infrared pass is wider than the film by resolution / 20 pixels on both sides. At
// 600 that is 30: width 8 + 60 = 68, offset 301 - 30 = 271. From 2400 up the driver delivers half
// the size and ZOOM doubles it: 124 becomes 248, and 2 lines become 4. The pass stops at 4800, so
// a 9600 film of 16 x 8 is halved to 8 x 4 first, with offset 301 / 2 = 150, less 240.
TEST_F(InfraredAdapter, GeometryByResolution) {
    struct Row {
        std::int32_t resolution, w, h;
        std::int32_t reads, readWidth;
        std::int32_t irWidth, irHeight, irResolution, irOffset;
        bool zoomed;
    };
    const Row rows[] = {
        {600, 8, 4, 4, 68, 68, 4, 600, 271, false},           {1200, 8, 4, 4, 128, 128, 4, 1200, 241, false},
        {2400, 8, 4, 2, 124, 248, 4, 2400, 181, true},        {4800, 8, 4, 2, 244, 488, 4, 4800, 61, true},
        {9600, 16, 8, 2, 244, 488, 4, 4800, 150 - 240, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.resolution);
        // Without this, the check below for exactly one IR call would also count the calls of
        // earlier rows.
        clearCalls();
        gDriver = InfraredDriver{};
        gDriver.lineBytes = static_cast<std::size_t>(row.readWidth);
        QLGIP_struct g = film(row.w, row.h, row.resolution);
        void* work = nullptr;
        ASSERT_EQ(IR_initialze(&work, ir.get(), &g), 0);
        // Known only after initialise, and needed before the lines run, since readScan passes it
        // to the cancel call.
        gDriver.stage = work;
        std::vector<Bytes> in, out;
        EXPECT_EQ(run(work, row.w, row.h, &in, &out), 1);
        // The colour pass is stopped before the infrared pass starts.
        ASSERT_GE(gDriver.calls.size(), 2u);
        EXPECT_EQ(gDriver.calls[0], "StopScan 1");
        EXPECT_EQ(gDriver.calls[1], "StartScanIR");
        EXPECT_EQ(gDriver.linesRead, row.reads);
        const auto c = calls("IR");
        ASSERT_EQ(c.size(), 1u);
        const auto colour = as<SMFilmImage>(c[0].records[1]);
        const auto infrared = as<SMFilmImage>(c[0].records[3]);
        EXPECT_EQ(colour.width, row.w);
        EXPECT_EQ(colour.offsetX, 301);
        EXPECT_EQ(colour.film, 1);
        EXPECT_EQ(infrared.width, row.irWidth);
        EXPECT_EQ(infrared.height, row.irHeight);
        EXPECT_EQ(infrared.resolution_x, row.irResolution);
        EXPECT_EQ(infrared.offsetX, row.irOffset);
        EXPECT_EQ(infrared.samples, 1);
        // The infrared file holds the whole (scaled) pass when the plug-in runs.
        EXPECT_EQ(c[0].ints[6], std::int64_t{row.irWidth} * row.irHeight);
        EXPECT_EQ(c[0].ints[0], 0x3C00000);
        EXPECT_EQ(c[0].ints[3], row.h / 100 + 1);
        EXPECT_EQ(c[0].ints[5], 0);  // the cancel flag it polls
        EXPECT_EQ(calls("ZOOM").empty(), !row.zoomed);
        // The rewritten colour file continues down the chain.
        ASSERT_EQ(out.size(), in.size());
        // Inversion is the fake plug-in's mark on the colour file: it shows that these lines were
        // read back after the plug-in ran, not passed through.
        for (std::size_t y = 0; y < in.size(); ++y) EXPECT_EQ(out[y], inverted(in[y]));
        IR_terminate(&work);
        EXPECT_EQ(work, nullptr);
        EXPECT_FALSE(std::filesystem::exists(paths[1]));
    }
}

TEST_F(InfraredAdapter, NoInfraredPassLeavesTheColourImage) {
    gDriver.lineBytes = 68;
    // This refusal is not an error to the caller: the lines come back with answer 1 and unchanged,
    // with no infrared line read. Compare 0x01001200 in ResultsAndFailures, which is passed on.
    gDriver.startResult = 0x01009700;  // class 151
    QLGIP_struct g = film(8, 4, 600);
    void* work = nullptr;
    ASSERT_EQ(IR_initialze(&work, ir.get(), &g), 0);
    std::vector<Bytes> in, out;
    EXPECT_EQ(run(work, 8, 4, &in, &out), 1);
    EXPECT_EQ(out, in);
    EXPECT_TRUE(calls("IR").empty());
    EXPECT_EQ(gDriver.linesRead, 0);
    IR_terminate(&work);
}

TEST_F(InfraredAdapter, CancelDuringTheReadStopsBeforeThePlugIn) {
    gDriver.lineBytes = 68;
    gDriver.cancelAfter = 2;
    QLGIP_struct g = film(8, 4, 600);
    void* work = nullptr;
    ASSERT_EQ(IR_initialze(&work, ir.get(), &g), 0);
    gDriver.stage = work;
    std::vector<Bytes> in, out;
    EXPECT_EQ(run(work, 8, 4, &in, &out), 0x00020000);
    // The cancel stays visible to the plug-in's poll function after the run has ended.
    EXPECT_EQ(IR_CallBack(), 1);
    EXPECT_TRUE(calls("IR").empty());
    IR_terminate(&work);
}

// Plug-in results 21 and 255 still count as success, while 7 comes back in the low bits of
// 0x03000007. A driver error is returned unchanged.
TEST_F(InfraredAdapter, ResultsAndFailures) {
    struct Row {
        std::uint32_t device;
        std::int32_t plugIn;
        std::int32_t want;
    };
    const Row rows[] = {
        {0, 21, 1},
        {0, 255, 1},
        {0, 7, 0x03000007},
        {0x01001200, 0, 0x01001200},
    };
    for (const Row& row : rows) {
        gDriver = InfraredDriver{};
        gDriver.lineBytes = 68;
        gDriver.startResult = row.device;
        if (row.plugIn) script("IR", 3, row.plugIn);
        QLGIP_struct g = film(8, 4, 600);
        void* work = nullptr;
        ASSERT_EQ(IR_initialze(&work, ir.get(), &g), 0);
        std::vector<Bytes> in, out;
        EXPECT_EQ(run(work, 8, 4, &in, &out), row.want);
        IR_terminate(&work);
    }
    // The record is read only when it is the infrared kind.
    QLGIP_struct g = film(8, 4, 600);
    g.optionType = kQLGIPTiva;
    // Starts as a non-null address, so the null check below proves that the failed initialise
    // cleared the slot.
    void* work = &work;
    EXPECT_EQ(IR_initialze(&work, ir.get(), &g), 0x0300FFFF);
    EXPECT_EQ(work, nullptr);
}

TEST_F(InfraredAdapter, SoftInfraredThroughTheTiff) {
    auto sir = fake_filters::load("SIR");
    auto sir1 = fake_filters::load("SIR", {}, 1);
    ASSERT_TRUE(sir && sir1);
    option.gamma = 2.2;
    // The version in the option block selects the plug-in operation: version 2 goes to operation 4
    // with a gamma flag of 1, version 1 to operation 3 with -1.
    struct Row {
        PlugInInfo* entry;
        std::int32_t version;
        int op;
        std::int64_t gammaFlag;
    };
    for (const Row& row : {Row{sir.get(), 2, 4, 1}, Row{sir1.get(), 1, 3, -1}}) {
        clearCalls();
        option.sirVersion = row.version;
        QLGIP_struct g = film(8, 3, 1200);
        void* work = nullptr;
        ASSERT_EQ(SIR_initialze(&work, row.entry, &g), 0);
        std::vector<Bytes> in;
        for (int y = 0; y < 3; ++y) {
            Bytes line(24);
            for (std::size_t i = 0; i < line.size(); ++i) line[i] = static_cast<std::uint8_t>(y * 50 + i);
            in.push_back(line);
            SIR_set_line(work, line.data());
        }
        Bytes out(24);
        for (int y = 0; y < 3; ++y) {
            ASSERT_EQ(SIR_get_line(work, out.data()), 1);
            EXPECT_EQ(out, inverted(in[static_cast<std::size_t>(y)]));
        }
        // The image has 3 lines, so a fourth request must give an error code instead of repeating
        // old data.
        EXPECT_EQ(SIR_get_line(work, out.data()), 0x03030000);
        const auto c = calls("SIR");
        ASSERT_EQ(c.size(), 1u);
        EXPECT_EQ(c[0].op, row.op);
        EXPECT_EQ(c[0].ints[3], row.gammaFlag);
        EXPECT_EQ(str(c[0].records[0]), paths[2]);
        EXPECT_EQ(as<SMFilmImage>(c[0].records[1]).dataOffset, 256);
        SIR_terminate(&work);
        EXPECT_FALSE(std::filesystem::exists(paths[2]));
    }
    // The loop above left version 1 here; the failure is scripted for operation 4, which version 2
    // uses.
    option.sirVersion = 2;
    script("SIR", 4, 9);
    QLGIP_struct g = film(8, 3, 1200);
    void* work = nullptr;
    ASSERT_EQ(SIR_initialze(&work, sir.get(), &g), 0);
    Bytes line(24), out(24);
    // Blank lines are enough, as just the result code is checked: plug-in result 9 becomes
    // 0x03000009.
    for (int y = 0; y < 3; ++y) SIR_set_line(work, line.data());
    EXPECT_EQ(SIR_get_line(work, out.data()), 0x03000009);
    SIR_terminate(&work);
}

}  // namespace
