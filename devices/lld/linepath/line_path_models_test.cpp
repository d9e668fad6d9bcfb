// The simulated models opened through their parameter lists and device tables and driven in the
// middle-level driver's order: unit status, lamp and tone tables, scan request, start, every line,
// stop. The simulator takes each model's sensor layout from its own reading of the table source,
// the driver from the packed table; layouts no model has come from copies of a model's source
// edited and written with the table writer, the simulator being told the layout. Every page comes
// back bit for bit: through identity tone tables the image itself, through another table the
// simulator's reference page. Then a cut and a silent device in the middle of a page.
#include <gtest/gtest.h>

#include <unistd.h>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "devices/lld/driver/gamma_table.h"
#include "devices/lld/filters/ktf_writer.h"
#include "devices/lld/linepath/line_read_thread.h"
#include "devices/lld/opening/module_choice.h"
#include "devices/lld/opening/push_scan_files.h"
#include "devices/lld/setup/scan_checks.h"
#include "devices/lld/testing/description_testing.h"
#include "devices/lld/testing/temp_home.h"
#include "platform/ns/clock.h"
#include "platform/testing/pnm_file.h"
#include "platform/testing/temp_folder.h"
#include "platform/testing/thread_count.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint32_t kWidth = 1400, kHeight = 320;
constexpr std::uint32_t kTop = 11, kLines = 40;  // pixels at the scan resolution

// The image, 16-bit RGB; 8-bit scans see the high bytes.
std::uint16_t pixel(std::uint32_t x, std::uint32_t y, std::uint32_t ch) {
    return static_cast<std::uint16_t>((x * 2654435761u ^ (y + 5) * 40503u ^ (ch + 1) * 9973u) >> 7);
}

// One entry of the per-resolution category (9) of a model's source: resolution id, entry id, value.
struct TableEdit {
    long long resolution, id, value;
};

struct Row {
    std::string name;
    const char* model = nullptr;
    std::uint16_t dpi = 300;
    std::uint8_t bits = 24;
    std::uint32_t left = 37, width = 301;  // pixels at the scan resolution
    std::string sim;                       // further simulator items
    std::string unit;                      // further items of the simulator's unit
    std::vector<TableEdit> edits;          // a table of the model's source with these entries
    double gamma = 1.0;                    // the tone table sent first
    bool doubled = false;                  // the driver doubles the width
    bool converted = false;                // the driver's colour conversion runs
    bool expanded = false;                 // the driver widens the 8-bit samples to 16 bits
};

Row row(std::string name, const char* model, std::uint16_t dpi, std::uint8_t bits) {
    Row r;
    r.name = std::move(name);
    r.model = model;
    r.dpi = dpi;
    r.bits = bits;
    return r;
}

// The models' own resolution records that scan at half the width and leave the doubling to the
// driver.
bool doubledBy(const std::string& model, std::uint16_t dpi) {
    return (model == "sim-ccd4" && dpi == 600) || (model == "sim-ccd2" && dpi == 1200);
}

// A line of samples widened as the driver doubles a width: each sample, then the mean with the
// next; the last one twice.
std::vector<std::uint16_t> doubleWidth(const std::vector<std::uint16_t>& in, std::uint32_t channels,
                                       std::uint32_t width) {
    const std::size_t pixels = in.size() / channels;
    std::vector<std::uint16_t> out;
    for (std::size_t i = 0; i < pixels; ++i)
        for (int half = 0; half < 2; ++half)
            for (std::uint32_t k = 0; k < channels; ++k) {
                const std::uint16_t a = in[i * channels + k];
                const std::uint16_t b = i + 1 < pixels ? in[(i + 1) * channels + k] : a;
                out.push_back(half == 0 ? a : static_cast<std::uint16_t>((a + b) / 2));
            }
    out.resize(std::size_t{width} * channels);
    return out;
}

class LinePathModels : public ::testing::Test {
protected:
    void SetUp() override {
        setDriverResourcesFolder((std::string(QL_BUNDLE_DIR) + "/scanner_lld.plugin/Contents/Resources"));
        ASSERT_FALSE(temp_.path().empty());
        folder_ = temp_.path();
        setRMPSFolder(folder_ + "/");
        image_ = folder_ + "/image.ppm";
        reference_ = folder_ + "/reference.pnm";
        std::ofstream out(image_, std::ios::binary);
        out << "P6\n" << kWidth << " " << kHeight << "\n65535\n";
        for (std::uint32_t y = 0; y < kHeight; ++y)
            for (std::uint32_t x = 0; x < kWidth; ++x)
                for (std::uint32_t ch = 0; ch < 3; ++ch) {
                    const std::uint16_t v = pixel(x, y, ch);
                    out.put(static_cast<char>(v >> 8));
                    out.put(static_cast<char>(v & 0xFF));
                }
    }
    void TearDown() override {
        if (handle) TerminateScanner(&handle);
        setDriverResourcesFolder({});
        setRMPSFolder({});
        unsetenv("QL_SIM");
    }

    // The model's parameter list, or one naming a table made of the model's source with the edits.
    std::string parameterList(const Row& row) {
        const std::string own =
            (std::string(QL_SOURCE_DIR) + "/resources/models/") + std::string(row.model) + "/LLDParam.plist";
        if (row.edits.empty()) return own;
        description_testing::EditedTable table(row.model);
        const cf::Array records = table.records("NumberCategories", 9);
        for (const TableEdit& e : row.edits) {
            bool found = false;
            for (const cf::Value& r : records) {
                const cf::Array a = r.array();
                if (a.at(0).intValue() != e.resolution || a.at(1).intValue() != e.id) continue;
                a.set(2, cf::Value(e.value));
                found = true;
            }
            if (!found) records.push_back(description_testing::record({e.resolution, e.id, e.value, 1}));
        }
        const std::string edited = folder_ + "/" + std::to_string(++tables_) + ".tbl";
        fs::copy_file(table.write(), edited);
        std::ifstream in(own);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::string named = "<string>" + std::string(row.model) + ".tbl</string>";
        text.replace(text.find(named), named.size(), "<string>" + edited + "</string>");
        const std::string list = folder_ + "/LLDParam-" + std::to_string(tables_) + ".plist";
        std::ofstream(list) << text;
        return list;
    }

    // Opens the model with the simulator playing it: 1, or 0 with a test failure.
    bool open(const Row& row, const std::string& extra = "") {
        // The unit reports a reflective mode, which the colour conversion is chosen by.
        std::string setting =
            std::string("model=") + row.model + ";image=" + image_ + ";unit=coded11:1" + row.unit + extra;
        if (!row.sim.empty()) setting += ";" + row.sim;
        setenv("QL_SIM", setting.c_str(), 1);
        const std::string path = parameterList(row);
        const LLDParameterObject p{path.c_str(), nullptr};
        if (FindScannerEx(&handle, &p, 0) != 1 || InitializeScanner(handle) != 1 || LockScanner(handle, 0) != 1) {
            ADD_FAILURE() << "not opened: " << std::hex << (handle ? lastStatusCode(handle) : 0);
            return false;
        }
        // The area checks scale by maximum / base resolution, which is 0 for these models
        // (2400 / 9600) and refuses every area; here the two are made equal so that the line path
        // can be checked (reported to the scan set-up).
        handle->abilities->maximumResolution = handle->abilities->baseResolution;
        return true;
    }

    // Unit status, lamp and tone tables as the middle-level driver sends them, then the request.
    bool setUp(const Row& row) {
        OPUPARAMETER unit{};
        EXPECT_EQ(GetOPUMode(handle, &unit), 1);
        EXPECT_EQ(SetLamp(handle, 1), 1) << std::hex << lastStatusCode(handle);
        std::vector<std::uint16_t> tone(kToneTableEntries);
        if (row.gamma == 1.0)
            for (std::uint32_t i = 0; i < kToneTableEntries; ++i) tone[i] = static_cast<std::uint16_t>(i);
        else
            EXPECT_EQ(createGammaTable(1 / row.gamma, kToneTableEntries, kToneTableEntries, tone.data()), 1);
        for (std::uint8_t channel : row.bits == 8 ? std::vector<std::uint8_t>{0} : std::vector<std::uint8_t>{1, 2, 3})
            EXPECT_EQ(SetGamma(handle, tone.data(), channel, kToneTableEntries * 2), 1)
                << std::hex << lastStatusCode(handle);
        const std::uint32_t q = handle->abilities->baseResolution / row.dpi;
        SCANPARAMETER r{};
        r.xResolution = r.yResolution = row.dpi;
        r.left = row.left * q, r.top = kTop * q, r.width = row.width * q, r.height = kLines * q;
        r.bitsPerPixel = row.bits;
        r.expand16 = row.expanded ? 1 : 0;
        r.option22 = 0xFF;
        r.option25 = 1;
        EXPECT_EQ(SetScanParameter(handle, &r), 1) << std::hex << lastStatusCode(handle);
        const LLDModeFlags& f = *handle->modeFlags;
        EXPECT_EQ(f.widthDoubling.load(), row.doubled ? 1 : 0);
        EXPECT_EQ(f.colourConversion.load(), row.converted ? 1 : 0);
        EXPECT_EQ(f.lineFilter.load() | f.linearityCorrection.load() | f.twoByTwoReduction.load(), 0);
        return !::testing::Test::HasFailure();
    }

    // The page the driver must deliver: from the image through an identity table, else from the
    // simulator's reference of what the scanned window shows.
    std::vector<Bytes> expectedPage(const Row& row) {
        const std::uint32_t channels = row.bits == 8 ? 1 : 3;
        const bool wide = row.bits == 48;
        ql_testing::PnmImage shown;
        if (row.gamma != 1.0) {
            shown = ql_testing::readPnm(reference_);
            EXPECT_FALSE(shown.data.empty()) << "the simulator wrote no reference";
        }
        const std::uint32_t rawLeft = handle->rawWindow[0];
        const std::uint32_t left = row.doubled ? row.left / 2 : row.left;  // at the device's resolution
        const std::uint32_t pixels = row.doubled ? (row.width + 1) / 2 : row.width;
        std::vector<Bytes> page;
        bool toned = false;
        for (std::uint32_t y = 0; y < kLines; ++y) {
            std::vector<std::uint16_t> samples;
            for (std::uint32_t j = 0; j < pixels; ++j)
                for (std::uint32_t k = 0; k < channels; ++k) {
                    const std::uint32_t channel = channels == 1 ? 1 : k;
                    const std::uint16_t image = pixel(left + j, kTop + y, channel);
                    const std::uint16_t v = wide ? image : image >> 8;
                    if (shown.data.empty()) {
                        samples.push_back(v);
                    } else {
                        const bool inside = left + j >= rawLeft && left + j - rawLeft < shown.width && y < shown.height;
                        EXPECT_TRUE(inside);
                        samples.push_back(inside ? shown.at(left + j - rawLeft, y, k) : 0);
                        toned = toned || samples.back() != v;
                    }
                }
            // The driver converts device lines through the model's identity lattices (17 points),
            // which truncate inside the last cell.
            if (row.converted)
                for (auto& v : samples) v = identityKTFLevel(v, 17, 8);
            if (row.doubled) samples = doubleWidth(samples, channels, row.width);
            Bytes line;
            for (const std::uint16_t v : samples) {
                if (wide) {
                    line.resize(line.size() + 2);
                    std::memcpy(line.data() + line.size() - 2, &v, 2);
                } else {
                    line.push_back(static_cast<std::uint8_t>(v));
                }
            }
            page.push_back(std::move(line));
        }
        if (row.gamma != 1.0) {
            EXPECT_TRUE(toned) << "the tone table did not reach the scanner";
        }
        return page;
    }

    // ReadScan until a line comes (148: not yet); 1, or 0 with the last status in `failure`.
    std::uint8_t readLine(Bytes& line, std::uint16_t* failure = nullptr) {
        // Real time, generous: a loaded machine or a sanitizer build is slow.
        for (const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
             std::chrono::steady_clock::now() < limit;) {
            std::uint8_t status = 0;
            if (ReadScan(handle, &status, line.data(), static_cast<std::uint32_t>(line.size()))) return 1;
            const std::uint16_t code = lastStatusCode(handle);
            if (GetHighByte(code) != 148) {
                if (failure) *failure = code;
                return 0;
            }
            clearLastStatus(handle);
            ns::yieldThread();
        }
        return 0;
    }

    void scan(const Row& row) {
        if (!open(row, row.gamma != 1.0 ? ";reference=" + reference_ : "") || !setUp(row)) return;
        DIRECTIONCONTROL control{};
        ASSERT_EQ(StartScanEx(handle, &control), 1) << std::hex << lastStatusCode(handle);
        const std::uint32_t lineBytes = row.width * (row.bits / 8u);
        DATASTATUS data{};
        ASSERT_EQ(GetDataStatus(handle, &data), 1);
        EXPECT_EQ(data.bytesPerLine, lineBytes);
        EXPECT_EQ(data.lines, kLines);
        const std::vector<Bytes> expected = expectedPage(row);
        Bytes line(lineBytes);
        for (std::uint32_t y = 0; y < kLines; ++y) {
            std::uint16_t failure = 0;
            ASSERT_EQ(readLine(line, &failure), 1) << "line " << y << std::hex << " status " << failure;
            ASSERT_EQ(line, expected[y]) << "line " << y;
        }
        READSTATUS rs{};
        EXPECT_EQ(GetReadStatus(handle, &rs), 1);
        EXPECT_EQ(rs.pageEnd, 1u);
        EXPECT_EQ(StopScanEx(handle, &control), 1) << std::hex << lastStatusCode(handle);
        EXPECT_EQ(UnlockScanner(handle), 1);
        EXPECT_EQ(TerminateScanner(&handle), 1);
    }

    TempHome home;
    LLDContext* handle = nullptr;
    ql_testing::TempFolder temp_{"ql-linepath"};
    std::string folder_, image_, reference_;
    int tables_ = 0;
};

// A doubled width with the 16-bit expansion (the scan module's newer flow asks for it at every
// 8-bit scan): each line, twice as long after the expansion and again after the doubling, comes
// back whole instead of failing for want of memory.
TEST_F(LinePathModels, ADoubledWidthOfExpandedSamplesReadsEveryLine) {
    for (std::uint8_t bits : {8, 24}) {
        Row r = row("sim-ccd2 1200 dpi expanded", "sim-ccd2", 1200, bits);
        r.doubled = true;
        r.expanded = true;
        SCOPED_TRACE(static_cast<int>(bits));
        ASSERT_TRUE(open(r));
        ASSERT_TRUE(setUp(r));
        ASSERT_EQ(handle->modeFlags->expand16.load(), 1);
        DIRECTIONCONTROL control{};
        ASSERT_EQ(StartScanEx(handle, &control), 1) << std::hex << lastStatusCode(handle);
        DATASTATUS data{};
        ASSERT_EQ(GetDataStatus(handle, &data), 1);
        ASSERT_EQ(data.bytesPerLine, 2u * r.width * (bits / 8u));
        Bytes line(data.bytesPerLine);
        for (std::uint32_t y = 0; y < kLines; ++y) {
            std::uint16_t failure = 0;
            ASSERT_EQ(readLine(line, &failure), 1) << "line " << y << std::hex << " status " << failure;
        }
        EXPECT_EQ(StopScanEx(handle, &control), 1) << std::hex << lastStatusCode(handle);
        EXPECT_EQ(UnlockScanner(handle), 1);
        EXPECT_EQ(TerminateScanner(&handle), 1);
    }
}

TEST_F(LinePathModels, EveryLayoutReturnsThePage) {
    std::vector<Row> rows;
    // The models' own layouts. sim-ccd2: no stagger with one block, a two-line stagger in four
    // blocks at 600 dpi, at 1200 scanned at 600 x 1200 and doubled; sim-cis: one block; sim-ccd4
    // (rows swapped on the platen, its colour conversion on for 24 bits): no stagger at 150 dpi, a
    // four-line stagger in four blocks at 300, at 600 scanned at 300 x 600 and doubled, in eight
    // blocks at 1200.
    for (const char* model : {"sim-ccd2", "sim-cis", "sim-ccd4"})
        for (std::uint16_t dpi : {150, 300, 600, 1200})
            for (std::uint8_t bits : {8, 24}) {
                Row r = row(std::string(model) + " " + std::to_string(dpi) + " dpi", model, dpi, bits);
                r.doubled = doubledBy(model, dpi);
                r.converted = std::string(model) == "sim-ccd4" && bits == 24;
                rows.push_back(r);
            }
    for (std::uint16_t dpi : {150, 300, 600, 1200}) {
        Row r = row("sim-ccd4 48 bits " + std::to_string(dpi) + " dpi", "sim-ccd4", dpi, 48);
        r.doubled = doubledBy("sim-ccd4", dpi);
        rows.push_back(r);
    }
    // Even left skip, a width that is a multiple of 8 (and of 16).
    for (const auto& [model, dpi] : {std::pair{"sim-ccd2", 600}, {"sim-ccd4", 300}, {"sim-ccd4", 1200}}) {
        Row r = row(std::string(model) + " even skip", model, static_cast<std::uint16_t>(dpi), 24);
        r.left = 40;
        r.width = 304;
        r.doubled = doubledBy(model, r.dpi);
        r.converted = std::string(model) == "sim-ccd4";
        rows.push_back(r);
    }
    // The lens value moves the colour rows at 1200 dpi (both models have line kind 1).
    for (const char* model : {"sim-ccd2", "sim-ccd4"})
        for (int lens : {0, 2572, 2573, 2624, 2625}) {
            Row r = row(std::string(model) + " lens " + std::to_string(lens), model, 1200, 24);
            r.unit = ",revision:" + std::to_string(lens);
            r.doubled = doubledBy(model, 1200);
            r.converted = std::string(model) == "sim-ccd4";
            rows.push_back(r);
        }
    // Layouts no model has, at 300 dpi (resolution id 7): a contact sensor and a CCD without
    // stagger in two, four and eight blocks (entry 48: 2, 3, 4).
    for (std::uint8_t bits : {8, 24})
        for (long long code : {2, 3, 4}) {
            const std::string blocks = std::to_string(1 << (code - 1));
            Row cis = row("contact sensor, " + blocks + " blocks", "sim-cis", 300, bits);
            cis.sim = "sensor=kind:cis,blocks:" + blocks;
            cis.edits = {{7, 48, code}};
            rows.push_back(cis);
            Row ccd = row("CCD, " + blocks + " blocks", "sim-ccd2", 300, bits);
            ccd.sim = "sensor=gap:4,blocks:" + blocks;
            ccd.edits = {{7, 48, code}};
            rows.push_back(ccd);
        }
    // 48 bits in two and four blocks without stagger: sim-ccd4 at 150 dpi (resolution id 4, colour
    // gap 2, rows swapped) with entry 48 at 2 and 3.
    for (long long code : {2, 3}) {
        const std::string blocks = std::to_string(1 << (code - 1));
        Row r = row("sim-ccd4 48 bits, " + blocks + " blocks", "sim-ccd4", 150, 48);
        r.sim = "sensor=gap:2,swap:1,blocks:" + blocks;
        r.edits = {{4, 48, code}};
        rows.push_back(r);
    }
    // Even skip on the contact sensor, and an odd skip with a width that is a multiple of 8.
    for (std::uint8_t bits : {8, 24}) {
        Row cis = row("sim-cis even skip", "sim-cis", 300, bits);
        cis.left = 40;
        cis.width = 304;
        rows.push_back(cis);
        Row ccd = row("sim-ccd2 odd skip, width 304", "sim-ccd2", 300, bits);
        ccd.width = 304;
        rows.push_back(ccd);
    }
    // Tone tables other than identity.
    for (const auto& [model, dpi, bits] :
         {std::tuple{"sim-ccd2", 600, 24}, {"sim-cis", 300, 8}, {"sim-ccd4", 600, 24}, {"sim-ccd4", 150, 8}}) {
        Row r = row(std::string(model) + " gamma 2.2", model, static_cast<std::uint16_t>(dpi),
                    static_cast<std::uint8_t>(bits));
        r.gamma = 2.2;
        r.doubled = doubledBy(model, static_cast<std::uint16_t>(dpi));
        r.converted = std::string(model) == "sim-ccd4" && bits == 24;
        rows.push_back(r);
    }

    for (const Row& r : rows) {
        SCOPED_TRACE(r.name + ", " + std::to_string(r.bits) + " bits, left " + std::to_string(r.left) + ", width " +
                     std::to_string(r.width));
        scan(r);
        if (HasFailure()) return;
    }
}

// The threads of this process once those that are ending have gone: a joined thread leaves
// /proc/self/task a moment after its join returns, longer on a loaded machine.
std::size_t settledThreadCount(std::size_t expected) {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    std::size_t n = ql_testing::threadCount();
    while (n != expected && std::chrono::steady_clock::now() < give_up) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        n = ql_testing::threadCount();
    }
    return n;
}

TEST_F(LinePathModels, ACutOrSilentDeviceFailsThePageAndLeavesNoThread) {
    // The silent device's pipe time-outs pass in virtual time.
    ns::ManualClock clock;
    ns::ScopedClock scoped(clock);
    struct Case {
        const char* raw;
        bool stopFirst;  // StopScanEx before TerminateScanner, else TerminateScanner alone
    } cases[] = {{"cut:20", true}, {"cut:20", false}, {"mute:20", true}, {"mute:20", false}};
    const std::size_t threads = ql_testing::threadCountAtRest();
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.raw) + (k.stopFirst ? ", stopped" : ", terminated"));
        Row r = row("sim-ccd2", "sim-ccd2", 300, 24);
        r.sim = std::string("raw=chunk:2000,") + k.raw;
        ASSERT_TRUE(open(r));
        ASSERT_TRUE(setUp(r));
        DIRECTIONCONTROL control{};
        ASSERT_EQ(StartScanEx(handle, &control), 1) << std::hex << lastStatusCode(handle);
        Bytes line(301 * 3);
        std::uint32_t y = 0;
        std::uint16_t failure = 0;
        while (y < kLines && readLine(line, &failure)) ++y;
        EXPECT_GT(y, 0u);
        EXPECT_LT(y, kLines);
        EXPECT_EQ(GetHighByte(failure), convErrClassForDevice(handle, 155)) << std::hex << failure;
        if (k.stopFirst) {
            EXPECT_EQ(StopScanEx(handle, &control), 0);
            EXPECT_EQ(handle->readThread, nullptr);
        }
        EXPECT_EQ(TerminateScanner(&handle), 1);
        EXPECT_EQ(handle, nullptr);
        EXPECT_EQ(settledThreadCount(threads), threads) << "a thread is left";
    }
}

}  // namespace
