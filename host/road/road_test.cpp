// The main road: twain-scan, installed into a prefix of its own, scans the simulated sim-ccd2
// through the installed bundles, each run in its own home, temporary and hand-over folder. Each page is
// compared with the page the simulator rendered, passed through the tone curves of the road.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <tiffio.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "devices/lld/filters/ktf_writer.h"
#include "devices/tables/fennow.h"
#include "filters/crop_geometry/fsh_table/fsh_table.h"
#include "filters/tone_colour/racs/racs_source.h"
#include "filters/tone_colour/tonvel/tonvel.h"
#include "host/testing/twain_harness.h"
#include "platform/cf/bundle.h"
#include "platform/cf/plist.h"
#include "platform/testing/installed_copy.h"
#include "platform/testing/pnm_file.h"
#include "platform/twain/twain.h"
#include "platform/ui/testing/golden.h"
#include "scan_module/session/error_decode.h"
#include "scan_module/session/sm_param.h"
#include "sim/scene/scene.h"
#include "sim/sim_scene_page.h"
#include "twain_source/events/ds_events.h"

namespace {

namespace fs = std::filesystem;

struct ScanRun {
    int exitCode = -1;
    std::string output;
};

struct Tiff {
    std::uint32_t width = 0, length = 0;
    std::uint16_t samples = 0, bits = 0, photometric = 0;
    std::vector<std::uint8_t> pixels;  // rows of the scan-line size
    std::size_t rowBytes = 0;
};

std::optional<Tiff> readTiff(const fs::path& path) {
    TIFF* tif = TIFFOpen(path.c_str(), "r");
    if (!tif) return std::nullopt;
    Tiff t;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &t.width);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &t.length);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &t.samples);
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &t.bits);
    TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &t.photometric);
    t.rowBytes = static_cast<std::size_t>(TIFFScanlineSize(tif));
    t.pixels.resize(t.rowBytes * t.length);
    for (std::uint32_t y = 0; y < t.length; ++y)
        if (TIFFReadScanline(tif, t.pixels.data() + y * t.rowBytes, y) < 0) {
            TIFFClose(tif);
            return std::nullopt;
        }
    TIFFClose(tif);
    return t;
}

// A page the simulator rendered: a binary PNM (P5 gray, P6 colour) of 8-bit samples.
using Reference = ql_testing::PnmImage;

// Sample k of pixel x of a 16-bit page row, as libtiff hands it out (host order).
std::uint16_t wideSample(const Tiff& page, std::uint32_t y, std::uint32_t x, std::uint32_t k) {
    std::uint16_t v;
    std::memcpy(&v, page.pixels.data() + y * page.rowBytes + (std::size_t{x} * page.samples + k) * 2, 2);
    return v;
}

// ---- The tone curves of the road ----
//
// The scan module sends the device a tone table of exponent 1 / scan gamma, so the reference
// holds the document through it. The low-level driver widens each 8-bit sample to 16 bits through
// entry v = trunc((v / 255)^scan gamma × 65535); the user tone stage maps each 16-bit sample
// through trunc((x / 65535)^(1 / g) × 65535); an 8-bit page keeps the high byte, a black-and-white
// page is white where the sample exceeds the threshold shifted left by 8.

enum class Mode { BW, Gray, Color };

struct ToneRoad {
    double scanGamma;                                       // the device's tone table and the driver's widening
    double userGamma;                                       // the user tone stage
    const std::vector<std::uint32_t>* copyGamma = nullptr;  // the gamma plug-in's 16-bit table, if any
};

// The road's gammas for a mode, with the monitor gamma of the user's preferences. The parameter
// list of sim-ccd2 has a generation of 2011, no 3D-table conversion and gamma logic 0, and the
// preferences ask for no colour matching.
ToneRoad toneRoad(Mode mode, double monitorGamma) {
    // Colour and gray scan at the monitor's gamma; the user tone stage takes gamma monitor / 2.2.
    // Black and white scans at 2.2 and gets a user tone stage of gamma 1 / 2.2.
    if (mode == Mode::BW) return {2.2, 1 / 2.2};
    return {monitorGamma, monitorGamma / 2.2};
}

// The 16-bit sample that each 8-bit reference value becomes at the end of the road.
std::array<std::uint16_t, 256> roadTable(const ToneRoad& road) {
    std::array<std::uint16_t, 256> out{};
    for (int v = 0; v < 256; ++v) {
        auto widened = static_cast<std::uint16_t>(std::pow(v / 255.0, road.scanGamma) * 65535);
        if (road.copyGamma) widened = static_cast<std::uint16_t>((*road.copyGamma)[widened]);
        out[v] = static_cast<std::uint16_t>(std::pow(widened / 65535.0, 1 / road.userGamma) * 65535);
    }
    return out;
}

struct Frame {
    double left, top, right, bottom;  // inches
};
// A 16-bit page against its 16-bit reference from (dx, dy) on. A 16-bit scan runs at gamma 1.0,
// so only the user tone curve of each channel lies between the two: one rising curve must explain
// every sample. Each reference value of a channel comes back as one value (within 1/256 of the
// range), a larger value never as a smaller one, and the page shows the reference's many levels.
// With xStep 2 the odd columns, which the driver adds, lie between their two neighbours.
::testing::AssertionResult followsOneRisingCurve(const Tiff& page, const Reference& ref, std::int64_t dx,
                                                 std::int64_t dy, std::uint32_t xStep) {
    if (page.bits != 16 || ref.bytesPerSample != 2 || page.samples != ref.channels)
        return ::testing::AssertionFailure() << page.samples << " samples of " << page.bits << " bits against "
                                             << ref.channels << " of " << 8 * ref.bytesPerSample << " bits";
    const std::uint32_t refWidth = (page.width + xStep - 1) / xStep;
    if (dx < 0 || dy < 0 || dx + refWidth > ref.width || dy + page.length > ref.height)
        return ::testing::AssertionFailure()
               << "the page " << page.width << " x " << page.length << " at " << dx << ", " << dy
               << " lies outside the reference " << ref.width << " x " << ref.height;
    constexpr int kSpread = 256;
    std::vector<std::map<std::uint16_t, std::pair<std::uint16_t, std::uint16_t>>> seen(page.samples);
    for (std::uint32_t y = 0; y < page.length; ++y)
        for (std::uint32_t x = 0; x < page.width; ++x)
            for (std::uint32_t c = 0; c < page.samples; ++c) {
                const std::uint16_t v = wideSample(page, y, x, c);
                if (x % xStep != 0) {
                    const int a = wideSample(page, y, x - 1, c);
                    const int b = x + 1 < page.width ? wideSample(page, y, x + 1, c) : a;
                    if (v + kSpread < std::min(a, b) || v > std::max(a, b) + kSpread)
                        return ::testing::AssertionFailure() << "the added column " << x << " of row " << y << " is "
                                                             << v << ", not between " << a << " and " << b;
                    continue;
                }
                const std::uint16_t r =
                    ref.at(static_cast<std::uint32_t>(x / xStep + dx), static_cast<std::uint32_t>(y + dy), c);
                auto [it, fresh] = seen[c].try_emplace(r, v, v);
                if (fresh) continue;
                it->second.first = std::min(it->second.first, v);
                it->second.second = std::max(it->second.second, v);
                if (it->second.second - it->second.first > kSpread)
                    return ::testing::AssertionFailure()
                           << "reference value " << r << " of channel " << c << " came back as " << it->second.first
                           << " and " << it->second.second << " (at " << x << ", " << y << ")";
            }
    for (std::uint32_t c = 0; c < page.samples; ++c) {
        if (seen[c].size() < 16)
            return ::testing::AssertionFailure() << "channel " << c << " holds only " << seen[c].size() << " levels";
        int below = -1;
        std::uint16_t last = 0;
        for (const auto& [r, range] : seen[c]) {
            if (range.second + kSpread < below)
                return ::testing::AssertionFailure() << "channel " << c << ": reference " << r << " came back as "
                                                     << range.second << ", below " << below << " of reference " << last;
            below = std::max<int>(below, range.first);
            last = r;
        }
        if (seen[c].rbegin()->second.first <= seen[c].begin()->second.second + 4096)
            return ::testing::AssertionFailure() << "channel " << c << " is nearly flat";
    }
    return ::testing::AssertionSuccess();
}

// sim-ccd4's 24-bit colour road, whose parameter list asks for the scan module's 3D colour tables:
// the driver widens each reference sample (v / 255)^scan gamma to 16 bits and runs it through its
// own conversion (identity lattices of 17 points, which may lower a sample by one level); the scan
// module raises the 16-bit samples to 1 / 2.2, converts them through the lattice of table 0x8001
// (platen, first colour setting, no automatic tone) and through the user tone stage of exponent
// 2.2 / monitor gamma, and the 8-bit page keeps the high bytes. The page at (dx, dy) of the
// reference, or an empty page when the lattice is missing.
std::vector<std::uint8_t> latticeRoadPage(const Reference& ref, std::int64_t dx, std::int64_t dy, std::uint32_t width,
                                          std::uint32_t height, double monitorGamma) {
    std::ifstream source(std::string(QL_SOURCE_DIR) + "/resources/models/sim-ccd4/ktf/lattices.txt");
    std::stringstream text;
    text << source.rdbuf();
    std::string error;
    const auto tables = parseKTFSource(text.str(), &error);
    if (!tables) return {};
    std::vector<std::uint16_t> lattice;
    for (const KTFTable& t : *tables)
        if (t.id == 0x8001) lattice = ktfTableLattice(t);
    if (lattice.empty()) return {};
    void* conversion = nullptr;
    const FSHParam mode{0xF101, 16, 3, kKTFTableGrid, kKTFTableGrid, kKTFTableGrid, nullptr, nullptr, nullptr};
    if (FSHAlloc(&conversion, &mode) != 0) {
        FSHFree(&conversion);
        return {};
    }
    const double scanGamma = monitorGamma;
    std::array<std::uint16_t, 256> widened{};
    for (int v = 0; v < 256; ++v)
        widened[v] = identityKTFLevel(static_cast<std::uint16_t>(std::pow(v / 255.0, scanGamma) * 65535), 17, 16);
    std::vector<std::uint16_t> linear(65536), user(65536);
    for (std::uint32_t i = 0; i < 65536; ++i) {
        linear[i] = static_cast<std::uint16_t>(std::pow(i / 65535.0, 1 / 2.2) * 65535);
        user[i] = static_cast<std::uint16_t>(std::pow(i / 65535.0, 1 / (monitorGamma / 2.2)) * 65535);
    }
    std::vector<std::uint8_t> page(std::size_t{width} * height * 3);
    std::vector<std::uint16_t> line(std::size_t{width} * 3);
    for (std::uint32_t y = 0; y < height; ++y) {
        const std::uint8_t* from = ref.data.data() + ((y + dy) * ref.width + dx) * ref.channels;
        for (std::size_t i = 0; i < line.size(); ++i) line[i] = linear[widened[from[i]]];
        if (FSHExec(&conversion, line.data(), line.data(), lattice.data(), width, 3, 3) != 0) {
            page.clear();
            break;
        }
        for (std::size_t i = 0; i < line.size(); ++i)
            page[y * line.size() + i] = static_cast<std::uint8_t>(user[line[i]] >> 8);
    }
    FSHFree(&conversion);
    return page;
}

// The device window of the scan (the last scan-parameter command in the sim's log): the page's
// origin in the reference is the page's origin at the scan resolution less the window's.
struct Window {
    std::uint32_t left = 0, top = 0;
    std::uint32_t xResolution = 0;  // what the device reads across
};

std::optional<Window> deviceWindow(const std::string& trace) {
    std::optional<Window> window;
    std::istringstream lines(trace);
    std::string line;
    bool parameters = false;
    while (std::getline(lines, line)) {
        if (line.rfind("> D8 ", 0) == 0) {
            parameters = true;
            continue;
        }
        if (parameters && line.rfind("  data ", 0) == 0) {
            std::istringstream hex(line.substr(7));
            std::vector<std::uint32_t> bytes;
            for (std::string b; hex >> b;) bytes.push_back(static_cast<std::uint32_t>(std::stoul(b, nullptr, 16)));
            if (bytes.size() >= 20) {
                const auto big32 = [&](std::size_t i) {
                    return bytes[i] << 24 | bytes[i + 1] << 16 | bytes[i + 2] << 8 | bytes[i + 3];
                };
                window = Window{big32(12), big32(16), (bytes[8] << 8 | bytes[9]) & 0x7FFFu};
            }
        }
        parameters = false;
    }
    return window;
}

// The page against its reference, from (dx, dy) in the reference on: colour and gray differ by at
// most 1 level on average and 4 anywhere; black and white agrees on 99.5 % of the pixels. With
// xStep 2 the device read every other column (the driver doubles the width): an even column is
// the reference's column, an odd one lies between its two neighbours (within the same 4 levels).
::testing::AssertionResult matchesReference(const Tiff& page, const Reference& ref, std::int64_t dx, std::int64_t dy,
                                            const ToneRoad& road, std::uint32_t threshold, std::uint32_t xStep = 1) {
    const bool bw = page.bits == 1;
    if (page.samples != ref.channels || (!bw && page.bits != 8))
        return ::testing::AssertionFailure() << page.samples << " samples of " << page.bits << " bits against "
                                             << ref.channels << " samples in the reference";
    const std::uint32_t refWidth = (page.width + xStep - 1) / xStep;
    if (dx < 0 || dy < 0 || dx + refWidth > ref.width || dy + page.length > ref.height)
        return ::testing::AssertionFailure()
               << "the page " << page.width << " x " << page.length << " at " << dx << ", " << dy
               << " lies outside the reference " << ref.width << " x " << ref.height;
    const std::array<std::uint16_t, 256> table = roadTable(road);
    std::uint64_t sum = 0, agree = 0;
    int worst = 0;
    std::uint32_t worstX = 0, worstY = 0;
    for (std::uint32_t y = 0; y < page.length; ++y) {
        const std::uint8_t* row = page.pixels.data() + y * page.rowBytes;
        const std::uint8_t* refRow = ref.data.data() + ((y + dy) * ref.width + dx) * ref.channels;
        for (std::uint32_t x = 0; x < page.width; ++x) {
            if (bw) {
                const bool set = (row[x / 8] >> (7 - x % 8)) & 1;
                const bool white = page.photometric == PHOTOMETRIC_MINISWHITE ? !set : set;
                agree += white == (table[refRow[x]] > (threshold << 8));
                continue;
            }
            for (std::uint32_t c = 0; c < page.samples; ++c) {
                const std::uint32_t i = x / xStep;
                const int expected = table[refRow[i * ref.channels + c]] >> 8;
                int d = std::abs(row[x * page.samples + c] - expected);
                if (x % xStep != 0) {
                    // Between the neighbours the device read (the last column repeats its own).
                    const int next = i + 1 < refWidth ? table[refRow[(i + 1) * ref.channels + c]] >> 8 : expected;
                    const int v = row[x * page.samples + c];
                    d = std::max({0, std::min(expected, next) - v, v - std::max(expected, next)});
                }
                sum += static_cast<std::uint64_t>(d);
                if (d > worst) {
                    worst = d;
                    worstX = x;
                    worstY = y;
                }
            }
        }
    }
    const double pixels = double(page.width) * page.length;
    if (bw) {
        const double share = agree / pixels;
        if (share < 0.995) return ::testing::AssertionFailure() << "only " << share * 100 << " % of the pixels agree";
        return ::testing::AssertionSuccess();
    }
    const double mean = sum / (pixels * page.samples);
    if (mean > 1.0 || worst > 4)
        return ::testing::AssertionFailure()
               << "mean difference " << mean << ", " << worst << " levels at " << worstX << ", " << worstY;
    return ::testing::AssertionSuccess();
}

cf::Dictionary plist(const fs::path& path) {
    auto v = cf::readPlistFile(path.string());
    return v ? v->dictionary() : cf::Dictionary::null();
}

std::string text(const cf::Dictionary& d, const char* key) {
    const cf::Value v = d ? d.get(key) : cf::Value();
    const std::string* s = v.string();
    return s ? *s : std::string();
}

struct PageCase {
    const char* name;
    std::string args;
    Mode mode;
    int dpi;
    std::optional<Frame> frame;  // none: the whole platen
};

class Road : public ::testing::Test {
protected:
    // One installed copy for the whole suite, as a user would get it from cmake --install.
    static void SetUpTestSuite() {
        install_.emplace(QL_BINARY_DIR, "road");
        prefix_ = install_->path();
        installed_ = install_->ok();
    }
    static void TearDownTestSuite() { install_.reset(); }

    void SetUp() override {
        ASSERT_TRUE(installed_) << "no installed copy in " << prefix_ << ": " << install_->error();
        work_ = prefix_ / ("run-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(work_);
        fs::create_directories(work_ / "home");
        fs::create_directories(work_ / "tmp");
        fs::create_directories(work_ / "handover");
    }

    static fs::path resources() { return prefix_ / "bundles/twain_source.plugin/Contents/Resources"; }

    // twain-scan of the installed copy in the test's own home and temporary folder.
    // Each line of the output goes to `seen` as it arrives, when given.
    // `environment`: further NAME=value words for the host's environment.
    ScanRun scan(const std::string& args, const std::string& sim = "",
                 const std::function<void(const std::string&)>& seen = {}, const std::string& environment = "") const {
        const std::string simSetting = sim.empty() ? "env -u QL_SIM" : "env QL_SIM='" + sim + "'";
        const std::string command = "cd '" + work_.string() + "' && " + simSetting + " " + environment + " HOME='" +
                                    (work_ / "home").string() + "' TMPDIR='" + (work_ / "tmp").string() +
                                    "' QL_RMPS_FOLDER='" + (work_ / "handover").string() + "' QL_SIM_LIBRARY='" +
                                    (prefix_ / "lib/libql_sim.so").string() + "' '" +
                                    (prefix_ / "bin/twain-scan").string() + "' " + args + " 2>&1";
        ScanRun run;
        FILE* p = popen(command.c_str(), "r");
        if (!p) return run;
        char buffer[1024];
        while (std::fgets(buffer, sizeof buffer, p)) {
            run.output += buffer;
            if (seen) seen(buffer);
        }
        const int status = pclose(p);
        run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return run;
    }

    // The size the source announced in DAT_IMAGEINFO (twain-scan --trace).
    static std::optional<std::pair<int, int>> announced(const std::string& output) {
        std::smatch m;
        if (!std::regex_search(output, m, std::regex("imageinfo (\\d+) x (\\d+)"))) return std::nullopt;
        return std::make_pair(std::stoi(m[1]), std::stoi(m[2]));
    }

    // Files left in a folder, recursively.
    static std::vector<std::string> filesIn(const fs::path& folder) {
        std::vector<std::string> names;
        std::error_code ec;
        for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
             it.increment(ec))
            if (it->is_regular_file()) names.push_back(it->path().string());
        return names;
    }

    fs::path out(const std::string& name) const { return work_ / name; }

    // Pipe time-outs of the installed copy's I/O module, so that a silent device is noticed soon.
    void shortPipeTimeouts(int ms) const {
        const std::string v = "<integer>" + std::to_string(ms) + "</integer>";
        std::ofstream(prefix_ / "bundles/qlusb_09.plugin/Contents/Resources/CustomSetting.plist", std::ios::trunc)
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
               "<key>ReadPipeTo_noDataTimeout</key>"
            << v << "<key>ReadPipeTo_completionTimeout</key>" << v << "<key>WritePipeTo_noDataTimeout</key>" << v
            << "<key>WritePipeTo_completionTimeout</key>" << v << "</dict></plist>\n";
    }

    // The monitor gamma of a new user's preferences and the source's black-and-white threshold.
    static double monitorGamma() { return plist(resources() / "Preference.xml").get("MonitorGammma").realValue(0); }
    static std::uint32_t threshold() {
        return static_cast<std::uint32_t>(plist(resources() / "PelvaDevice.QL1").get("Threshold").intValue(0));
    }

    // The page in `file` against the reference the sim wrote for it, at the offset of the device
    // window in `trace`.
    void checkPage(const fs::path& file, const fs::path& reference, const std::string& trace, Mode mode, int dpi,
                   const std::optional<Frame>& frame, const std::vector<std::uint32_t>* copyGamma = nullptr) const {
        const auto page = readTiff(file);
        ASSERT_TRUE(page) << file;
        const Reference ref = ql_testing::readPnm(reference.string());
        ASSERT_FALSE(ref.empty()) << reference;
        ASSERT_EQ(ref.bytesPerSample, 1u) << reference;
        const auto window = deviceWindow(trace);
        ASSERT_TRUE(window) << "no scan parameters in the sim's log";
        const std::int64_t left = frame ? std::llround(frame->left * dpi) : 0;
        const std::int64_t top = frame ? std::llround(frame->top * dpi) : 0;
        ToneRoad road = toneRoad(mode, monitorGamma());
        road.copyGamma = copyGamma;
        EXPECT_TRUE(matchesReference(*page, ref, left - window->left, top - window->top, road, threshold()));
    }

    static std::optional<ql_testing::InstalledCopy> install_;
    static fs::path prefix_;
    static bool installed_;
    fs::path work_;
};
std::optional<ql_testing::InstalledCopy> Road::install_;
fs::path Road::prefix_;
bool Road::installed_ = false;

TEST_F(Road, EveryResourceOfTheInstalledCopyIsThere) {
    const cf::Dictionary device = plist(resources() / "PelvaDevice.QL1");
    ASSERT_TRUE(device);
    const cf::Dictionary paths = device.get("PATH").dictionary();
    ASSERT_TRUE(paths);
    EXPECT_NE(text(paths, "PrefPath").find("%@/"), std::string::npos);
    const std::string smPath = text(paths, "SMPath");
    EXPECT_TRUE(fs::exists(resources() / smPath)) << smPath;
    const cf::Dictionary profiles = device.get("PROFILE").dictionary();
    ASSERT_TRUE(profiles);
    for (const char* key : {"Paper", "Nega", "Posi"}) EXPECT_TRUE(fs::exists(resources() / text(profiles, key))) << key;
    EXPECT_TRUE(fs::exists(resources() / "Preference.xml"));
    for (const char* table : {"Message.strings", "UserInterface.strings", "ToolTips.strings"})
        EXPECT_TRUE(fs::exists(resources() / "en.lproj" / table)) << table;

    // Each plug-in entry names an installed bundle whose Info.plist declares its factory and type.
    const auto checkEntry = [](const cf::Dictionary& d, const fs::path& base) {
        ASSERT_TRUE(d);
        const fs::path bundle = base / text(d, "Plugin");
        const cf::Dictionary info = plist(bundle / "Contents/Info.plist");
        ASSERT_TRUE(info) << bundle;
        const cf::Dictionary factories = info.get("CFPlugInFactories").dictionary();
        ASSERT_TRUE(factories);
        EXPECT_TRUE(factories.contains(text(d, "Factory")));
        const cf::Dictionary types = info.get("CFPlugInTypes").dictionary();
        ASSERT_TRUE(types);
        EXPECT_TRUE(types.contains(text(d, "Type")));
        const std::string executable = text(info, "CFBundleExecutable");
        EXPECT_TRUE(fs::exists(bundle / "Contents/Linux" / executable)) << executable;
    };
    const cf::Dictionary sm = plist(resources() / smPath);
    ASSERT_TRUE(sm);
    EXPECT_EQ(text(sm, "DeviceName"), text(device, "DeviceName"));
    for (const char* entry : {"MLD", "LLD", "VXM", "MC", "DIVUR", "TIVA", "MOIRE"}) {
        SCOPED_TRACE(entry);
        checkEntry(sm.get(entry).dictionary(), resources());
    }
    // The multi-crop plug-in's parameter file, built from the model's source.
    const fs::path mc = resources() / text(sm.get("MC").dictionary(), "Parameter");
    EXPECT_GT(fs::exists(mc) ? fs::file_size(mc) : 0u, 16u) << mc;
    // The photo engine's program beside its module, and its data file.
    const fs::path vxm = resources() / text(sm.get("VXM").dictionary(), "Plugin") / "Contents";
    EXPECT_EQ(access((vxm / "Linux/vxmm64_105").c_str(), X_OK), 0);
    EXPECT_GT(fs::exists(vxm / "Resources/vxm_engine.dat") ? fs::file_size(vxm / "Resources/vxm_engine.dat") : 0u, 0u);
    // The driver's own list, whose paths are relative to the driver bundle's resources: the
    // device table and the USB module of either host kind.
    const cf::Dictionary lld = sm.get("LLD").dictionary();
    const fs::path lldList = resources() / text(lld, "Parameter");
    ASSERT_TRUE(fs::exists(lldList));
    const cf::Dictionary list = plist(lldList);
    ASSERT_TRUE(list);
    const fs::path lldResources = resources() / text(lld, "Plugin") / "Contents/Resources";
    EXPECT_TRUE(fs::exists(lldResources / text(list, "FENNOW"))) << text(list, "FENNOW");
    for (const char* entry : {"USB_TWAIN", "USB_ICA"}) {
        SCOPED_TRACE(entry);
        checkEntry(list.get(entry).dictionary(), lldResources);
    }
}

TEST_F(Road, TheDriversReadTheInstalledResources) {
    const std::string smPath = text(plist(resources() / "PelvaDevice.QL1").get("PATH").dictionary(), "SMPath");
    std::unique_ptr<SPAM> spam = GetSMParameters((resources() / smPath).c_str());
    ASSERT_TRUE(spam) << "the scan module's parameters or a driver they name could not be loaded";
    EXPECT_EQ(spam->DeviceName, "SIM-CCD2");
    ASSERT_TRUE(spam->MLD && spam->LLD && spam->LLD->Parameter);

    // The device table that the driver's parameter list names, beside the driver's other resources.
    const cf::Dictionary lldList = plist(spam->LLD->Parameter);
    ASSERT_TRUE(lldList) << spam->LLD->Parameter;
    const fs::path table = fs::path(spam->LLD->Plugin) / "Contents/Resources" / text(lldList, "FENNOW");
    const std::string name = table.filename().string(), folder = table.parent_path().string() + "/";
    EXPECT_GT(TVGetTableFormatType(name.c_str(), folder.c_str()), 0) << table;
    std::vector<tagTVCommonS> strings(kTVMainInfoMax);
    std::vector<tagTVCommonV> numbers(kTVMainInfoMax);
    std::uint16_t stringCount = 0, numberCount = 0;
    EXPECT_EQ(TVGetMainInfo(name.c_str(), folder.c_str(), strings.data(), numbers.data(), &stringCount, &numberCount),
              0);
    EXPECT_GT(numberCount, 0u);

    // Every message the source can show on the road, decoded from any error with this model's
    // parameters or its own, has a text (the ids from 10000 on end a scan without a message).
    std::set<std::int32_t> ids = {events::kErrorNoPaper, events::kErrorNoRoom, events::kErrorFeederEmpty,
                                  events::kErrorCancelled};
    const std::int32_t year = spam->LLDYEAR != 0 ? spam->LLDYEAR : spam->CROPLOGIC;
    const auto decode = [&](std::uint32_t code) {
        TwainErrorInfo info;
        DecodeError(static_cast<std::int32_t>(code), &info, spam->SFSMES, spam->NETMES, spam->LOCKMES, year);
        if (info.message != 0 && info.message < 10000) ids.insert(info.message);
    };
    for (std::uint32_t module = 0; module < 256; ++module)
        for (std::uint32_t category = 0; category < 256; ++category) {
            if (module != 1) {
                decode(module << 24 | category << 16);
                continue;
            }
            for (std::uint32_t cls = 0; cls < 256; ++cls)
                for (std::uint32_t detail : {0u, 1u, 101u}) decode(1u << 24 | category << 16 | cls << 8 | detail);
        }
    decode(static_cast<std::uint32_t>(kSMErrorDeviceClass105));
    freeSPAM(spam);
    const auto bundle = cf::Bundle::open((prefix_ / "bundles/twain_source.plugin").string());
    ASSERT_TRUE(bundle);
    const auto messages = bundle->stringsTable("Message");
    ASSERT_TRUE(messages);
    for (const std::int32_t id : ids) {
        const auto found = messages->find(std::to_string(id));
        EXPECT_TRUE(found != messages->end() && !found->second.empty()) << "no text for message " << id;
    }
    // The usage log reports the language of the user-interface table; the tool tips load.
    const auto ui = bundle->stringsTable("UserInterface");
    ASSERT_TRUE(ui);
    EXPECT_EQ(ui->count("LANG_ID"), 1u);
    const auto tips = bundle->stringsTable("ToolTips");
    ASSERT_TRUE(tips);
    EXPECT_FALSE(tips->empty());
}

TEST_F(Road, EachPageIsTheSimulatedPageThroughTheToneCurves) {
    const PageCase cases[] = {
        {"colour 300 memory", "--transfer memory --resolution 300 --mode color", Mode::Color, 300, {}},
        {"colour 300 native", "--transfer native --resolution 300 --mode color", Mode::Color, 300, {}},
        {"gray 150", "--resolution 150 --mode gray", Mode::Gray, 150, {}},
        {"gray 600", "--resolution 600 --mode gray", Mode::Gray, 600, {}},
        {"bw 150", "--resolution 150 --mode bw", Mode::BW, 150, {}},
        {"bw 600", "--resolution 600 --mode bw", Mode::BW, 600, {}},
        {"frame", "--resolution 300 --frame 1,1.5,3.25,4", Mode::Color, 300, Frame{1, 1.5, 3.25, 4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = out("page.tiff"), reference = out("reference.pnm");
        fs::remove(file);
        fs::remove(reference);
        const ScanRun run =
            scan("--no-ui --trace " + c.args + " -o page.tiff", "model=sim-ccd2;reference=" + reference.string());
        ASSERT_EQ(run.exitCode, 0) << run.output;
        const auto size = announced(run.output);
        ASSERT_TRUE(size) << run.output;
        const auto page = readTiff(file);
        ASSERT_TRUE(page);
        EXPECT_EQ(page->width, static_cast<std::uint32_t>(size->first));
        EXPECT_EQ(page->length, static_cast<std::uint32_t>(size->second));
        EXPECT_EQ(page->samples, c.mode == Mode::Color ? 3 : 1);
        EXPECT_EQ(page->bits, c.mode == Mode::BW ? 1 : 8);
        if (c.frame) {
            // The frame's size follows from its inches and the resolution.
            EXPECT_EQ(page->width, static_cast<std::uint32_t>(std::lround((c.frame->right - c.frame->left) * c.dpi)));
            EXPECT_EQ(page->length, static_cast<std::uint32_t>(std::lround((c.frame->bottom - c.frame->top) * c.dpi)));
        }
        checkPage(file, reference, run.output, c.mode, c.dpi, c.frame);
        // Nothing is left under a temporary name.
        for (const auto& f : filesIn(work_)) EXPECT_EQ(f.find(".part-"), std::string::npos) << f;
    }
}

// The resolutions and depths beyond the everyday ones, whole through the road: 1200 dpi colour
// and gray on sim-ccd2 (its device reads 600 dpi across and the driver doubles the width) and
// 24- and 48-bit colour on sim-ccd4, whose platen offers 16 bits a sample (above 300 dpi it also
// reads half the columns) and whose 24-bit colour goes through the driver's colour conversion and
// the scan module's 3D colour table.
TEST_F(Road, HighResolutionAndDeepPagesAreTheSimulatedPage) {
    struct DeepCase {
        const char* name;
        const char* model;
        std::string args;
        Mode mode;
        int dpi;
        Frame frame;
        std::uint32_t xStep;  // page columns per column the device reads
        std::uint16_t bits;
        bool lattice = false;  // through the scan module's 3D colour table, which mixes the channels
    };
    const std::string ccd4 = "--source '" + (prefix_ / "bundles/twain_source-sim-ccd4.plugin").string() + "' ";
    const DeepCase cases[] = {
        {"colour 1200", "sim-ccd2", "--mode color --resolution 1200", Mode::Color, 1200, {1, 1, 2, 2}, 2, 8},
        {"gray 1200", "sim-ccd2", "--mode gray --resolution 1200", Mode::Gray, 1200, {1, 1.5, 2.25, 2.5}, 2, 8},
        {"colour 24-bit 300",
         "sim-ccd4",
         ccd4 + "--mode color --resolution 300",
         Mode::Color,
         300,
         {1, 1, 3, 3},
         1,
         8,
         true},
        {"colour 48-bit 300",
         "sim-ccd4",
         ccd4 + "--mode color --depth 16 --resolution 300",
         Mode::Color,
         300,
         {1, 1, 3, 3},
         1,
         16},
        {"colour 48-bit 600",
         "sim-ccd4",
         ccd4 + "--mode color --depth 16 --resolution 600",
         Mode::Color,
         600,
         {2, 1, 3, 2.5},
         2,
         16},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = out("page.tiff"), reference = out("reference.pnm");
        fs::remove(file);
        fs::remove(reference);
        std::ostringstream frame;
        frame << c.frame.left << "," << c.frame.top << "," << c.frame.right << "," << c.frame.bottom;
        const ScanRun run = scan("--no-ui --trace " + c.args + " --frame " + frame.str() + " -o page.tiff",
                                 std::string("model=") + c.model + ";reference=" + reference.string());
        ASSERT_EQ(run.exitCode, 0) << run.output;
        const auto page = readTiff(file);
        ASSERT_TRUE(page);
        EXPECT_EQ(page->width, static_cast<std::uint32_t>(std::lround((c.frame.right - c.frame.left) * c.dpi)));
        EXPECT_EQ(page->length, static_cast<std::uint32_t>(std::lround((c.frame.bottom - c.frame.top) * c.dpi)));
        EXPECT_EQ(page->samples, c.mode == Mode::Color ? 3 : 1);
        ASSERT_EQ(page->bits, c.bits);
        const Reference ref = ql_testing::readPnm(reference.string());
        ASSERT_FALSE(ref.empty()) << reference;
        const auto window = deviceWindow(run.output);
        ASSERT_TRUE(window) << "no scan parameters in the sim's log";
        ASSERT_EQ(window->xResolution * c.xStep, static_cast<std::uint32_t>(c.dpi));
        const std::int64_t dx = std::llround(c.frame.left * c.dpi / c.xStep) - window->left;
        const std::int64_t dy = std::llround(c.frame.top * c.dpi) - window->top;
        if (c.lattice) {
            ASSERT_EQ(ref.bytesPerSample, 1u);
            ASSERT_EQ(ref.channels, 3u);
            ASSERT_TRUE(dx >= 0 && dy >= 0 && dx + page->width <= ref.width && dy + page->length <= ref.height);
            const std::vector<std::uint8_t> expected =
                latticeRoadPage(ref, dx, dy, page->width, page->length, monitorGamma());
            ASSERT_EQ(expected.size(), std::size_t{page->width} * page->length * 3) << "no lattice 0x8001";
            // Sample for sample; a level either way where the tone curves' powers round differently.
            std::size_t same = 0;
            int worst = 0;
            for (std::uint32_t y = 0; y < page->length; ++y)
                for (std::uint32_t i = 0; i < page->width * 3; ++i) {
                    const int d =
                        std::abs(int(page->pixels[y * page->rowBytes + i]) - expected[y * page->width * 3 + i]);
                    same += d == 0;
                    worst = std::max(worst, d);
                }
            EXPECT_LE(worst, 1);
            EXPECT_GE(same, expected.size() * 999 / 1000) << "of " << expected.size() << " samples";
            continue;
        }
        if (c.bits == 16) {
            EXPECT_TRUE(followsOneRisingCurve(*page, ref, dx, dy, c.xStep));
        } else {
            ASSERT_EQ(ref.bytesPerSample, 1u);
            EXPECT_TRUE(matchesReference(*page, ref, dx, dy, toneRoad(c.mode, monitorGamma()), threshold(), c.xStep));
        }
    }
}

// The red copy-gamma table of variant 0 as sim-ccd2's container source computes it.
std::vector<std::uint32_t> copyGammaOfSource() {
    std::string error;
    const auto root =
        cf::readPlistFile(std::string(QL_SOURCE_DIR) + "/resources/models/sim-ccd2/sim-ccd2.ipp.plist", &error);
    if (!root) return {};
    for (const cf::Value& m : root->dictionary().get("Modules").array()) {
        if (m.dictionary().get("Id").stringValue() != "0x10E00") continue;
        const cf::Dictionary sub =
            m.dictionary().get("Products").array().at(0).dictionary().get("SubBlock").dictionary();
        for (const cf::Value& t : sub.get("Tables").array())
            if (t.dictionary().get("Letter").stringValue() == "R" && t.dictionary().get("Variant").intValue() == 0)
                return racs::gammaTableFromSource(t.dictionary(), 65536, 65535);
    }
    return {};
}

// A text document asked for by the 2009 document-type capability: the window-less request asks
// for copy gamma, and the page goes through the container's table on the way.
TEST_F(Road, ATextDocumentGoesThroughTheContainersCopyGamma) {
    const std::vector<std::uint32_t> table = copyGammaOfSource();
    ASSERT_EQ(table.size(), 65536u);
    const fs::path file = out("text.tiff"), reference = out("text-reference.pnm");
    const ScanRun run = scan("--no-ui --trace --resolution 150 --mode color --cap 0x843b=2 -o text.tiff",
                             "model=sim-ccd2;reference=" + reference.string());
    ASSERT_EQ(run.exitCode, 0) << run.output;
    checkPage(file, reference, run.output, Mode::Color, 150, std::nullopt, &table);
}

// A book page with the gutter-shadow correction asked for. Without a preview the scan takes the
// page in one pass (kind 5) at 75 dpi, the analysis resolution, so no zoom is needed: ruze_filter
// analyses the page and corrects it band by band. Away from the shading the page is the plain
// scan's, and nowhere is it darker. (sim-ccd2's block, for the slanted book, is tuned later.)
TEST_F(Road, ABookPageAskedWithTheGutterShadowCorrectionIsCorrected) {
    ASSERT_TRUE(fs::exists(prefix_ / "bundles/ruze_filter.plugin/Contents/Info.plist"));
    ASSERT_TRUE(fs::exists(resources() / "sim-ccd2.ipp"));
    const std::string common = "--no-ui --trace --resolution 75 --mode color --sim-scene book";
    const ScanRun plain = scan(common + " -o plain.tiff", "model=sim-ccd2");
    ASSERT_EQ(plain.exitCode, 0) << plain.output;
    const ScanRun run = scan(common + " --cap CCAP_RUZE=1 -o book.tiff", "model=sim-ccd2");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const auto size = announced(run.output);
    ASSERT_TRUE(size) << run.output;
    const auto page = readTiff(out("book.tiff")), before = readTiff(out("plain.tiff"));
    ASSERT_TRUE(page && before);
    EXPECT_EQ(page->width, static_cast<std::uint32_t>(size->first));
    EXPECT_EQ(page->length, static_cast<std::uint32_t>(size->second));
    ASSERT_EQ(page->width, before->width);
    ASSERT_EQ(page->length, before->length);
    ASSERT_EQ(page->samples, 3);
    ASSERT_EQ(page->bits, 8);
    // Column means of the green samples.
    auto columns = [](const Tiff& t) {
        std::vector<double> mean(t.width, 0.0);
        for (std::uint32_t y = 0; y < t.length; ++y)
            for (std::uint32_t x = 0; x < t.width; ++x) mean[x] += t.pixels[y * t.rowBytes + 3 * x + 1];
        for (double& m : mean) m /= t.length;
        return mean;
    };
    const std::vector<double> fixed = columns(*page), shaded = columns(*before);
    // The gutter is the darkest column of the plain scan between the page quarters.
    const std::size_t w = shaded.size();
    std::size_t gutter = w / 4;
    for (std::size_t x = w / 4; x < 3 * w / 4; ++x)
        if (shaded[x] < shaded[gutter]) gutter = x;
    for (std::size_t x = 0; x < w; ++x) EXPECT_GE(fixed[x], shaded[x] - 1.5) << "column " << x;
    // Unshaded columns pass unchanged: those far from the gutter and the spread's edges.
    int same = 0;
    for (std::size_t x = 0; x < w; ++x) {
        const std::size_t fromGutter = x > gutter ? x - gutter : gutter - x;
        if (fromGutter < w / 5 || x < w / 8 || x > w - w / 8) continue;
        EXPECT_NEAR(fixed[x], shaded[x], 1.0) << "column " << x;
        ++same;
    }
    EXPECT_GT(same, 50);
    for (const auto& f : filesIn(work_)) EXPECT_EQ(f.find(".part-"), std::string::npos) << f;
}

// The correlation of the green samples of two pages of one size over columns x0..x1 and lines
// y0..y1.
double correlation(const Tiff& a, const Tiff& b, std::size_t x0, std::size_t x1, std::uint32_t y0, std::uint32_t y1) {
    double sa = 0, sb = 0, saa = 0, sbb = 0, sab = 0, n = 0;
    for (std::uint32_t y = y0; y < y1 && y < a.length && y < b.length; ++y)
        for (std::size_t x = x0; x < x1 && x < a.width && x < b.width; ++x) {
            const double u = a.pixels[y * a.rowBytes + 3 * x + 1], v = b.pixels[y * b.rowBytes + 3 * x + 1];
            sa += u, sb += v, saa += u * u, sbb += v * v, sab += u * v, n += 1;
        }
    if (n < 2) return 0;
    const double cov = sab - sa * sb / n, va = saa - sa * sa / n, vb = sbb - sb * sb / n;
    return va > 0 && vb > 0 ? cov / std::sqrt(va * vb) : 0;
}

// The gutter-shadow correction on the models whose blocks are tuned for plain books: sim-ccd4's
// (generation 1) and sim-cis's (generation 0). The gutter, dark in the plain scan, comes out at the
// paper's level, and the text stays dark.
TEST_F(Road, TheGutterComesOutAtThePapersLevelOnEachGeneration) {
    // Each case scans the spread framed (the analysis takes the whole image for the book); the 300-dpi
    // ones analyse a preview the zoom reduces to 75 dpi. sim-cis at 300 dpi is held to 12 levels: its
    // gutter is deep (53 of 236 levels) and steep, and the table's entry j, the mean of scan columns
    // 4j to 4j + 3, is applied from column 4j on, so the gains lag 1.5 columns: the far flank comes out
    // 4 to 11 levels below its page (read centred on its columns, 2 to 4). Its pages' paper differs
    // too (240 and 232), and the darkest column lies on the darker page's side: 227, 9 below the mean.
    // sim-ccd2's block is the slanted book's; at its lightest level (1) its upright gutter comes
    // within 11 levels of the paper, the deeper levels darken it further.
    const struct {
        const char* model;
        int dpi;
        double levels;  // how near the paper the gutter comes
        int level = 2;  // CCAP_RUZE
    } cases[] = {
        {"sim-ccd4", 75, 6}, {"sim-cis", 75, 6}, {"sim-ccd4", 300, 6}, {"sim-cis", 300, 12}, {"sim-ccd2", 75, 12, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.model) + " at " + std::to_string(c.dpi));
        // The lines across the middle of the spread, well inside its pages.
        const std::uint32_t top = 53 * c.dpi / 75, bottom = 428 * c.dpi / 75;
        // The median green level of each column over those lines.
        auto columnMedians = [&](const Tiff& t) {
            std::vector<double> median(t.width);
            std::vector<std::uint8_t> v;
            for (std::uint32_t x = 0; x < t.width; ++x) {
                v.clear();
                for (std::uint32_t y = top; y < bottom && y < t.length; ++y)
                    v.push_back(t.pixels[y * t.rowBytes + 3 * x + 1]);
                std::nth_element(v.begin(), v.begin() + std::ptrdiff_t(v.size() / 2), v.end());
                median[x] = v[v.size() / 2];
            }
            return median;
        };
        const std::string name = std::string(c.model) + "-" + std::to_string(c.dpi);
        const std::string common = "--source '" +
                                   (prefix_ / ("bundles/twain_source-" + std::string(c.model) + ".plugin")).string() +
                                   "' --no-ui --resolution " + std::to_string(c.dpi) +
                                   " --mode color --sim-scene book --frame 0.2,0.3,8.2,6.7";
        const ScanRun plain = scan(common + " -o " + name + "-plain.tiff", std::string("model=") + c.model);
        ASSERT_EQ(plain.exitCode, 0) << plain.output;
        const ScanRun run = scan(common + " --cap 0x8426=" + std::to_string(c.level) + " -o " + name + ".tiff",
                                 std::string("model=") + c.model);
        ASSERT_EQ(run.exitCode, 0) << run.output;
        const auto page = readTiff(out(name + ".tiff")), before = readTiff(out(name + "-plain.tiff"));
        ASSERT_TRUE(page && before);
        ASSERT_EQ(page->samples, 3);
        ASSERT_EQ(page->bits, 8);
        ASSERT_EQ(page->width, before->width);
        ASSERT_EQ(page->length, before->length);
        const std::vector<double> fixed = columnMedians(*page), shaded = columnMedians(*before);
        // The gutter is the darkest column of the plain scan between the page quarters; the paper is
        // the level a quarter of the spread away from it.
        const std::size_t w = fixed.size();
        std::size_t gutter = w / 4;
        for (std::size_t x = w / 4; x < 3 * w / 4; ++x)
            if (shaded[x] < shaded[gutter]) gutter = x;
        const std::size_t away = w / 8;
        const double paperBefore = (shaded[gutter - away] + shaded[gutter + away]) / 2;
        EXPECT_GE(paperBefore - shaded[gutter], 40) << "the plain scan's gutter is dark";
        const double paper = (fixed[gutter - away] + fixed[gutter + away]) / 2;
        EXPECT_NEAR(fixed[gutter], paper, c.levels)
            << "gutter column " << gutter << ", plain " << shaded[gutter] << " of " << paperBefore;
        // Text: the darkest green samples of the page's lines.
        std::uint32_t darkest = 255;
        for (std::uint32_t y = top; y < bottom && y < page->length; ++y)
            for (std::uint32_t x = 0; x < page->width; ++x)
                darkest = std::min<std::uint32_t>(darkest, page->pixels[y * page->rowBytes + 3 * x + 1]);
        EXPECT_LE(darkest + 100.0, paper);
        // Away from the gutter the corrected page is the same document: each page's text, outside
        // a band of a quarter page about the gutter, correlates with the plain scan's.
        for (const bool left : {true, false}) {
            const std::size_t x0 = left ? w / 16 : gutter + w / 8, x1 = left ? gutter - w / 8 : w - w / 16;
            const double r = correlation(*page, *before, x0, x1, top, bottom);
            std::printf("%s at %d: %s page text correlates %.3f\n", c.model, c.dpi, left ? "left" : "right", r);
            EXPECT_GE(r, 0.95) << (left ? "left" : "right") << " page, columns " << x0 << " to " << x1;
        }
    }
}

// The book on the whole platen: the analysis takes the whole image for the book, and with the lid
// around it the gutter is not found, so the page comes out as the plain scan has it. The host says
// so and why, and the page is still written.
TEST_F(Road, ABookOnTheWholePlatenIsLeftAsItIsAndTheHostSaysWhy) {
    const std::string common = "--no-ui --resolution 75 --mode color --sim-scene book --sim-model sim-ccd4";
    const ScanRun plain = scan(common + " -o plain.tiff");
    ASSERT_EQ(plain.exitCode, 0) << plain.output;
    const ScanRun run = scan(common + " --cap 0x8426=2 -o book.tiff");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("twain-scan: the gutter-shadow correction finds the gutter only in a frame around the "
                              "book: give the book's --frame, or the page is scanned uncorrected\n"),
              std::string::npos)
        << run.output;
    EXPECT_EQ(plain.output.find("gutter-shadow"), std::string::npos) << plain.output;
    const auto page = readTiff(out("book.tiff")), before = readTiff(out("plain.tiff"));
    ASSERT_TRUE(page && before);
    ASSERT_EQ(page->width, before->width);
    ASSERT_EQ(page->length, before->length);
    // The green mean of each column over the spread's middle lines; the gutter, the darkest of the
    // plain scan's in the platen's middle half, keeps its shade.
    const auto column = [](const Tiff& t, std::uint32_t x) {
        double sum = 0;
        for (std::uint32_t y = t.length / 8; y < t.length / 2; ++y) sum += t.pixels[y * t.rowBytes + 3 * x + 1];
        return sum / (t.length / 2 - t.length / 8);
    };
    std::uint32_t gutter = page->width / 4;
    for (std::uint32_t x = page->width / 4; x < 3 * page->width / 4; ++x)
        if (column(*before, x) < column(*before, gutter)) gutter = x;
    EXPECT_NEAR(column(*page, gutter), column(*before, gutter), 5.0) << "gutter column " << gutter;
}

// The document fix (CCAP_AUTOIMAGEPROCESS 2) on cream paper: the adaptive tone filter whitens the
// paper and keeps the ink at least as dark as the plain scan has it.
TEST_F(Road, TheDocumentFixWhitensCreamPaper) {
    ASSERT_TRUE(fs::exists(prefix_ / "bundles/tdg_filter.plugin/Contents/Info.plist"));
    ASSERT_TRUE(fs::exists(resources() / "sim-ccd2.tdg"));
    const std::string common =
        "--no-ui --resolution 300 --mode color --frame 0.5,0.5,3.5,3.5 --sim-scene text-page-cream";
    const ScanRun plain = scan(common + " -o plain.tiff", "model=sim-ccd2");
    ASSERT_EQ(plain.exitCode, 0) << plain.output;
    const ScanRun fixed = scan(common + " --cap CCAP_AUTOIMAGEPROCESS=2 -o fixed.tiff", "model=sim-ccd2");
    ASSERT_EQ(fixed.exitCode, 0) << fixed.output;
    const auto before = readTiff(out("plain.tiff")), after = readTiff(out("fixed.tiff"));
    ASSERT_TRUE(before && after);
    ASSERT_EQ(before->width, after->width);
    ASSERT_EQ(before->length, after->length);
    double paper[3] = {0, 0, 0}, paperBefore[3] = {0, 0, 0};
    std::int64_t paperCount = 0, inkBefore = 0, inkAfter = 0, inkCount = 0;
    for (std::size_t i = 0; i + 2 < before->pixels.size(); i += 3) {
        const std::uint8_t* b = &before->pixels[i];
        const std::uint8_t* a = &after->pixels[i];
        if (b[1] > 180) {
            for (int c = 0; c < 3; ++c) {
                paper[c] += a[c];
                paperBefore[c] += b[c];
            }
            ++paperCount;
        } else if (b[1] < 60) {
            inkBefore += b[1];
            inkAfter += a[1];
            ++inkCount;
        }
    }
    ASSERT_GT(paperCount, 10000);
    ASSERT_GT(inkCount, 100);
    for (int c = 0; c < 3; ++c) {
        EXPECT_GE(paper[c] / paperCount, 250.0) << "channel " << c << ", plain " << paperBefore[c] / paperCount;
        EXPECT_LT(paperBefore[c] / paperCount, 250.0) << "the plain scan shows the cream";
    }
    EXPECT_LE(inkAfter, inkBefore) << "ink " << double(inkAfter) / inkCount << " against "
                                   << double(inkBefore) / inkCount;
}

// The power of a 256 x 256 patch's channels at the halftone screen's frequency (an annulus around
// 150 lpi, 64 of 256 bins at 600 dpi), from a row-and-column FFT; and the patch's mean.
struct ScreenPower {
    double power = 0, mean = 0;
};

void fft(std::vector<std::complex<double>>& a) {
    const std::size_t n = a.size();
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    for (std::size_t len = 2; len <= n; len <<= 1) {
        const std::complex<double> w = std::polar(1.0, -2 * M_PI / double(len));
        for (std::size_t i = 0; i < n; i += len) {
            std::complex<double> v = 1;
            for (std::size_t k = 0; k < len / 2; ++k, v *= w) {
                const std::complex<double> x = a[i + k], y = a[i + k + len / 2] * v;
                a[i + k] = x + y;
                a[i + k + len / 2] = x - y;
            }
        }
    }
}

ScreenPower screenPower(const Tiff& page, std::uint32_t x0, std::uint32_t y0) {
    constexpr std::size_t n = 256;
    ScreenPower r;
    for (std::uint32_t c = 0; c < 3; ++c) {
        std::vector<std::vector<std::complex<double>>> rows(n, std::vector<std::complex<double>>(n));
        double mean = 0;
        for (std::size_t y = 0; y < n; ++y)
            for (std::size_t x = 0; x < n; ++x) {
                const double v = page.pixels[(y0 + y) * page.rowBytes + 3 * (x0 + x) + c];
                rows[y][x] = v;
                mean += v;
            }
        r.mean += mean / (n * n) / 3;
        for (auto& row : rows) fft(row);
        for (std::size_t x = 0; x < n; ++x) {
            std::vector<std::complex<double>> column(n);
            for (std::size_t y = 0; y < n; ++y) column[y] = rows[y][x];
            fft(column);
            for (std::size_t y = 0; y < n; ++y) {
                const double fx = x < n / 2 ? double(x) : double(x) - n, fy = y < n / 2 ? double(y) : double(y) - n;
                const double f = std::hypot(fx, fy);
                if (f >= 54 && f <= 74) r.power += std::norm(column[y]);
            }
        }
    }
    return r;
}

// Moire reduction on the window-less road: CCAP_MOIRE sets "Descreen", and the moire plug-in with
// sim-ccd2's 600-dpi kernel takes the halftone screen out of the photograph's sky while keeping
// its tint. The stage works ahead of the user tone, which from 2008 on follows the whole-image
// clean-up; at the data source's monitor gamma 1.8 that tone is curved (gamma 1.8 / 2.2) and would
// bend a sky smoothed before it by about 6 levels, so the tint is held at the default gamma as
// well as at 2.2, where the tone is flat.
TEST_F(Road, AHalftoneScannedWithMoireReductionLosesItsScreen) {
    ASSERT_TRUE(fs::exists(prefix_ / "bundles/moire_filter.plugin/Contents/Info.plist"));
    const auto scene = sim::scene::makeScene("halftone", sim::kPlatenWidthInches, sim::kPlatenHeightInches);
    ASSERT_TRUE(scene);
    const sim::scene::Truth truth = scene->truth();
    const sim::scene::TruthBox* photo = truth.find("photo");
    ASSERT_TRUE(photo);
    // A frame in the sky at the photograph's left, the patch in its middle.
    constexpr int dpi = 600;
    const double left = photo->x + 0.15, top = photo->y + 0.1, side = 0.8;
    std::ostringstream frame;
    frame << left << "," << top << "," << left + side << "," << top + side;
    for (const char* gamma : {"", " --cap 0x1108=fix32:2.2"}) {
        SCOPED_TRACE(*gamma ? "monitor gamma 2.2" : "the default monitor gamma");
        const std::string common =
            "--no-ui --trace --resolution 600 --mode color --sim-scene halftone --frame " + frame.str() + gamma;
        const ScanRun plain = scan(common + " -o plain.tiff", "model=sim-ccd2");
        ASSERT_EQ(plain.exitCode, 0) << plain.output;
        const ScanRun reduced = scan(common + " --cap CCAP_MOIRE=1 -o reduced.tiff", "model=sim-ccd2");
        ASSERT_EQ(reduced.exitCode, 0) << reduced.output;
        const auto before = readTiff(out("plain.tiff")), after = readTiff(out("reduced.tiff"));
        ASSERT_TRUE(before && after);
        const auto size = announced(reduced.output);
        ASSERT_TRUE(size);
        EXPECT_EQ(int(after->width), size->first);
        EXPECT_EQ(int(after->length), size->second);
        EXPECT_EQ(after->width, before->width);
        EXPECT_EQ(after->length, before->length);
        EXPECT_EQ(int(after->width), int(std::lround(side * dpi)));
        ASSERT_EQ(after->samples, 3u);
        ASSERT_EQ(after->bits, 8u);
        const std::uint32_t x0 = (after->width - 256) / 2, y0 = (after->length - 256) / 2;
        const ScreenPower p0 = screenPower(*before, x0, y0), p1 = screenPower(*after, x0, y0);
        const double dB = 10 * std::log10(p0.power / std::max(p1.power, 1e-9));
        std::printf("%s: screen power %.3g -> %.3g (%.1f dB), mean %.2f -> %.2f\n", *gamma ? "gamma 2.2" : "default",
                    p0.power, p1.power, dB, p0.mean, p1.mean);
        EXPECT_GE(dB, 20.0);
        EXPECT_LE(std::abs(p1.mean - p0.mean), 2.0);
    }
}

// The photo fix (CCAP_AUTOIMAGEPROCESS 1) at 300 dpi on the backlit portrait and on the same room
// without anybody (the scene's second sheet): each page goes through the photo plug-in and its
// engine program, whose automatic correction lifts the people in the dim room (the dynamic-range
// table through its mask) and leaves the bright window nearly as it was; both report a photo
// without faces (source type 0x102): the engine's classifier comes from real faces, and the
// scene's drawn people are none to it. The photo's file is gone with the run.
TEST_F(Road, ThePhotoFixLiftsThePortraitsSubjectAndKeepsItsWindow) {
    const fs::path vxm = prefix_ / "bundles/vxm_10.plugin/Contents";
    ASSERT_EQ(access((vxm / "Linux/vxmm64_105").c_str(), X_OK), 0);
    ASSERT_TRUE(fs::exists(vxm / "Resources/vxm_engine.dat"));
    // The simulator needs its model named (the road's QL_SIM); a scene alone shows no scanner.
    const std::string common = "--no-ui --resolution 300 --sim-scene portrait --sim-feeder 2 --pages -1";
    const ScanRun plain = scan(common + " -o plain%d.tiff", "model=sim-ccd2");
    ASSERT_EQ(plain.exitCode, 0) << plain.output;
    const ScanRun fixed = scan(common + " --trace --cap CCAP_AUTOIMAGEPROCESS=1 -o fixed%d.tiff", "model=sim-ccd2");
    ASSERT_EQ(fixed.exitCode, 0) << fixed.output;
    std::vector<std::string> types;
    const std::regex type("sourcetype (0x[0-9a-f]+)\n");
    for (auto it = std::sregex_iterator(fixed.output.begin(), fixed.output.end(), type); it != std::sregex_iterator();
         ++it)
        types.push_back((*it)[1]);
    ASSERT_EQ(types.size(), 2u) << fixed.output.substr(0, 4000);
    EXPECT_EQ(types[0], "0x102") << "the portrait's drawn people";
    EXPECT_EQ(types[1], "0x102") << "the empty room";
    const auto truth = sim::scene::makeScene("portrait", sim::kPlatenWidthInches, sim::kPlatenHeightInches)->truth();
    for (int page = 1; page <= 2; ++page) {
        SCOPED_TRACE(page);
        const auto before = readTiff(out("plain" + std::to_string(page) + ".tiff"));
        const auto after = readTiff(out("fixed" + std::to_string(page) + ".tiff"));
        ASSERT_TRUE(before && after);
        EXPECT_EQ(after->width, before->width);
        EXPECT_EQ(after->length, before->length);
        ASSERT_EQ(after->samples, 3u);
        ASSERT_EQ(before->pixels.size(), after->pixels.size());
        std::int64_t clippedBefore = 0, clippedAfter = 0;
        for (std::uint32_t y = 0; y < after->length; ++y)
            for (std::uint32_t x = 0; x < after->width; ++x) {
                const std::uint8_t* b = &before->pixels[y * before->rowBytes + 3 * x];
                const std::uint8_t* a = &after->pixels[y * after->rowBytes + 3 * x];
                clippedBefore += b[0] == 255 || b[1] == 255 || b[2] == 255;
                clippedAfter += a[0] == 255 || a[1] == 255 || a[2] == 255;
            }
        EXPECT_LE(clippedAfter - clippedBefore, std::int64_t{after->width} * after->length / 200);
        if (page != 1) continue;
        // The page shows the whole platen: truth inches at the page's own resolution.
        const double dpi = after->width / sim::kPlatenWidthInches;
        const auto faces = truth.withPrefix("face.");
        // The window's share: its box without the people before it.
        const auto inFace = [&](std::uint32_t x, std::uint32_t y) {
            for (const sim::scene::TruthBox* f : faces)
                if (x >= f->x * dpi && x < (f->x + f->w) * dpi && y >= f->y * dpi && y < (f->y + f->h) * dpi)
                    return true;
            return false;
        };
        const auto meanY = [&](const Tiff& t, const sim::scene::TruthBox& box, bool withoutFaces = false) {
            double sum = 0;
            std::int64_t n = 0;
            const auto y0 = std::uint32_t(std::max(0.0, box.y * dpi)),
                       y1 = std::uint32_t(std::min<double>(t.length, (box.y + box.h) * dpi));
            const auto x0 = std::uint32_t(std::max(0.0, box.x * dpi)),
                       x1 = std::uint32_t(std::min<double>(t.width, (box.x + box.w) * dpi));
            for (std::uint32_t y = y0; y < y1; ++y)
                for (std::uint32_t x = x0; x < x1; ++x) {
                    if (withoutFaces && inFace(x, y)) continue;
                    const std::uint8_t* p = &t.pixels[y * t.rowBytes + 3 * x];
                    sum += 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2];
                    ++n;
                }
            return n ? sum / double(n) : 0.0;
        };
        const sim::scene::TruthBox* face = truth.find("face.1");
        const sim::scene::TruthBox* window = truth.find("window");
        ASSERT_TRUE(face && window);
        // The subject is the face's middle: the box's corners show the room behind the head.
        const sim::scene::TruthBox middle{
            "subject", face->x + face->w / 4, face->y + face->h / 4, face->w / 2, face->h / 2, 0, {}};
        const sim::scene::TruthBox* subject = &middle;
        const double lift = meanY(*after, *subject) - meanY(*before, *subject);
        const double windowChange = meanY(*after, *window, true) - meanY(*before, *window, true);
        std::printf("subject %.1f -> %.1f, window %.1f -> %.1f, clipped %lld -> %lld\n", meanY(*before, *subject),
                    meanY(*after, *subject), meanY(*before, *window, true), meanY(*after, *window, true),
                    static_cast<long long>(clippedBefore), static_cast<long long>(clippedAfter));
        EXPECT_GE(lift, 15.0);
        EXPECT_LE(std::fabs(windowChange), 6.0);
    }
    for (const auto& f : filesIn(work_ / "tmp")) ADD_FAILURE() << f << " is left";
}

// The reference file the sim wrote last for `path`: the path itself, then "-2", "-3", ... before
// the suffix.
fs::path lastReference(const fs::path& path) {
    fs::path last = fs::exists(path) ? path : fs::path();
    for (int n = 2;; ++n) {
        const fs::path next =
            path.parent_path() / (path.stem().string() + "-" + std::to_string(n) + path.extension().string());
        if (!fs::exists(next)) return last;
        last = next;
    }
}

// A dull text page (grey paper, faded ink) scanned in one pass with automatic tone: the gamma
// plug-in recognises the text and stretches the page from its ink to its paper.
TEST_F(Road, ADullTextPageScannedWithAutomaticToneIsStretchedFromInkToPaper) {
    const fs::path reference = out("text-reference.pnm");
    const ScanRun run =
        scan("--no-ui --trace --resolution 300 --mode color --sim-scene text --cap 0x841c=1 -o text.tiff",
             "model=sim-ccd2;reference=" + reference.string());
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const auto page = readTiff(out("text.tiff"));
    ASSERT_TRUE(page);
    ASSERT_EQ(page->samples, 3);
    ASSERT_EQ(page->bits, 8);
    // Per channel: the paper is the median of the page's middle, the ink the darkest 0.1 %.
    const auto levels = [](const std::uint8_t* data, std::size_t rowBytes, std::uint32_t w, std::uint32_t h, int c) {
        std::vector<std::uint8_t> v;
        for (std::uint32_t y = h / 4; y < h * 3 / 4; ++y)
            for (std::uint32_t x = w / 4; x < w * 3 / 4; ++x) v.push_back(data[y * rowBytes + 3 * x + c]);
        std::sort(v.begin(), v.end());
        return std::pair{int(v[v.size() / 2]), int(v[v.size() / 1000])};
    };
    const fs::path platen = lastReference(reference);
    ASSERT_FALSE(platen.empty()) << "the sim wrote no reference";
    const Reference ref = ql_testing::readPnm(platen.string());
    ASSERT_EQ(ref.channels, 3u);
    // The one-pass scan runs the device at gamma 2.2, so the reference holds the page through
    // exponent 1 / 2.2; undone, it shows the dull page itself.
    const auto linear = [](int v) { return 255 * std::pow(v / 255.0, 2.2); };
    for (int c = 0; c < 3; ++c) {
        SCOPED_TRACE(c);
        const auto [refPaper, refInk] = levels(ref.data.data(), std::size_t{ref.width} * 3, ref.width, ref.height, c);
        EXPECT_NEAR(linear(refPaper), 200, 3);
        EXPECT_NEAR(linear(refInk), 70, 8);
        const auto [paper, ink] = levels(page->pixels.data(), page->rowBytes, page->width, page->length, c);
        EXPECT_GE(paper, 245);
        EXPECT_LE(ink, 40);
    }
}

// Several prints on the lid in one pass (CCAP_AUTOSCAN 1): each truth photo comes out as a page of
// its own, in the order of their top edges, of the print's upright size, and its inner area shows
// the platen the sim showed turned upright.
TEST_F(Road, EachPhotoOnTheLidComesOutUprightOnAPageOfItsOwn) {
    constexpr int kDpi = 300;
    const fs::path reference = out("platen.pnm");
    const ScanRun run = scan(
        "--no-ui --trace --resolution 300 --mode color --sim-scene photos --cap CCAP_AUTOSCAN=1 "
        "--pages -1 -o photo%d.tiff",
        "model=sim-ccd2;reference=" + reference.string());
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const auto scene = sim::scene::makeScene("photos", sim::kPlatenWidthInches, sim::kPlatenHeightInches);
    ASSERT_TRUE(scene);
    const sim::scene::Truth truth = scene->truth();
    std::vector<const sim::scene::TruthBox*> prints = truth.withPrefix("photo.");
    ASSERT_GE(prints.size(), 3u);
    // The top edge of a turned print: its highest corner.
    const auto top = [](const sim::scene::TruthBox* t) {
        const double a = t->angle_deg * M_PI / 180, c = std::cos(a), s = std::sin(a);
        double y = 1e9;
        for (const double dx : {-t->w / 2, t->w / 2})
            for (const double dy : {-t->h / 2, t->h / 2}) y = std::min(y, t->centreY() + dx * s + dy * c);
        return y;
    };
    std::stable_sort(prints.begin(), prints.end(), [&](auto* a, auto* b) { return top(a) < top(b); });

    const fs::path platen = lastReference(reference);
    ASSERT_FALSE(platen.empty()) << "the sim wrote no reference";
    const Reference ref = ql_testing::readPnm(platen.string());
    ASSERT_FALSE(ref.empty()) << platen;
    ASSERT_EQ(ref.channels, 3u);
    const auto window = deviceWindow(run.output);
    ASSERT_TRUE(window);
    // A one-pass scan runs the device at gamma 2.2 whatever the monitor's; the user tone stage
    // stays as in a plain colour scan.
    const std::array<std::uint16_t, 256> table = roadTable(ToneRoad{2.2, monitorGamma() / 2.2});
    // The reference through the road's tone curves at a point of the platen (pixels at 300 dpi),
    // bilinear between the four pixels around it.
    const auto expected = [&](double px, double py, int c) {
        const double rx = px - 0.5 - window->left, ry = py - 0.5 - window->top;
        const auto x0 = static_cast<std::int64_t>(std::floor(rx)), y0 = static_cast<std::int64_t>(std::floor(ry));
        if (x0 < 0 || y0 < 0 || x0 + 1 >= std::int64_t{ref.width} || y0 + 1 >= std::int64_t{ref.height}) return -1.0;
        const double fx = rx - x0, fy = ry - y0;
        const auto at = [&](std::int64_t x, std::int64_t y) {
            return double(table[ref.data[(std::size_t(y) * ref.width + std::size_t(x)) * 3 + c]] >> 8);
        };
        return (1 - fy) * ((1 - fx) * at(x0, y0) + fx * at(x0 + 1, y0)) +
               fy * ((1 - fx) * at(x0, y0 + 1) + fx * at(x0 + 1, y0 + 1));
    };
    for (std::size_t i = 0; i < prints.size(); ++i) {
        const sim::scene::TruthBox& t = *prints[i];
        SCOPED_TRACE(t.name);
        const auto page = readTiff(out("photo" + std::to_string(i + 1) + ".tiff"));
        ASSERT_TRUE(page) << "page " << i + 1;
        ASSERT_EQ(page->samples, 3);
        ASSERT_EQ(page->bits, 8);
        EXPECT_NEAR(double(page->width), t.w * kDpi, 24.0);
        EXPECT_NEAR(double(page->length), t.h * kDpi, 24.0);
        // The inner half of the page against the print turned upright about its centre; the page
        // may sit up to 2 mm off the print, so the best offset within that counts.
        const double a = t.angle_deg * M_PI / 180, ca = std::cos(a), sa = std::sin(a);
        const double W = page->width, H = page->length;
        const auto meanDifference = [&](double ox, double oy, int step) {
            double sum = 0;
            std::int64_t count = 0;
            for (std::uint32_t v = page->length / 4; v < page->length * 3 / 4; v += step)
                for (std::uint32_t u = page->width / 4; u < page->width * 3 / 4; u += step) {
                    const double du = u + 0.5 - W / 2 + ox, dv = v + 0.5 - H / 2 + oy;
                    const double px = t.centreX() * kDpi + du * ca - dv * sa,
                                 py = t.centreY() * kDpi + du * sa + dv * ca;
                    for (int c = 0; c < 3; ++c) {
                        const double e = expected(px, py, c);
                        if (e < 0) return 1e9;
                        sum += std::abs(page->pixels[v * page->rowBytes + u * 3 + c] - e);
                        ++count;
                    }
                }
            return count ? sum / count : 1e9;
        };
        double best = 1e9, bx = 0, by = 0;
        for (int oy = -24; oy <= 24; oy += 4)
            for (int ox = -24; ox <= 24; ox += 4)
                if (const double d = meanDifference(ox, oy, 6); d < best) best = d, bx = ox, by = oy;
        const double cx = bx, cy = by;
        for (int oy = -3; oy <= 3; ++oy)
            for (int ox = -3; ox <= 3; ++ox)
                if (const double d = meanDifference(cx + ox, cy + oy, 3); d < best)
                    best = d, bx = cx + ox, by = cy + oy;
        EXPECT_LE(meanDifference(bx, by, 1), 4.0) << "at an offset of " << bx << ", " << by;
    }
    EXPECT_FALSE(fs::exists(out("photo" + std::to_string(prints.size() + 1) + ".tiff"))) << "one page per print";
}

// The issue's user: an automatic scan of the photographs into one name. Each print is a page of
// its own, numbered after the name, said once; nothing written is taken back.
TEST_F(Road, AnAutomaticScanIntoOneNameNumbersItsPages) {
    const ScanRun run =
        scan("--no-ui --resolution 75 --mode color --sim-scene photos --cap CCAP_AUTOSCAN=1 -o multi.tiff",
             "model=sim-ccd2");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const auto scene = sim::scene::makeScene("photos", sim::kPlatenWidthInches, sim::kPlatenHeightInches);
    ASSERT_TRUE(scene);
    const sim::scene::Truth truth = scene->truth();
    const std::size_t prints = truth.withPrefix("photo.").size();
    ASSERT_GE(prints, 3u);
    for (std::size_t k = 1; k <= prints; ++k) {
        const std::string name = "multi-" + std::to_string(k) + ".tiff";
        EXPECT_TRUE(readTiff(out(name))) << name;
        EXPECT_NE(run.output.find("twain-scan: page " + std::to_string(k) + ": " + name + "\n"), std::string::npos)
            << run.output;
    }
    EXPECT_FALSE(fs::exists(out("multi.tiff")));
    EXPECT_FALSE(fs::exists(out("multi-" + std::to_string(prints + 1) + ".tiff")));
    std::size_t told = 0;
    for (std::size_t at = run.output.find("they are numbered"); at != std::string::npos;
         at = run.output.find("they are numbered", at + 1))
        ++told;
    EXPECT_EQ(told, 1u) << run.output;

    // --multipage: the same prints as the pages of one file.
    const ScanRun one = scan(
        "--no-ui --resolution 75 --mode color --sim-scene photos --cap CCAP_AUTOSCAN=1 --multipage "
        "-o all.tiff",
        "model=sim-ccd2");
    ASSERT_EQ(one.exitCode, 0) << one.output;
    TIFF* t = TIFFOpen(out("all.tiff").c_str(), "r");
    ASSERT_TRUE(t);
    EXPECT_EQ(TIFFNumberOfDirectories(t), prints);
    TIFFClose(t);
    for (const auto& f : filesIn(work_)) EXPECT_EQ(f.find(".part-"), std::string::npos) << f;
}

// A simulated model without --source: its own data source opens; a model without one is named
// with the folder looked in.
TEST_F(Road, TheSimulatedModelsOwnSourceOpensWithoutSource) {
    for (const char* model : {"sim-ccd4", "sim-cis"}) {
        SCOPED_TRACE(model);
        const ScanRun run = scan(std::string("--no-ui --resolution 75 --frame 0,0,1,1 --sim-model ") + model +
                                 " --sim-scene book -o model.tiff");
        ASSERT_EQ(run.exitCode, 0) << run.output;
        EXPECT_TRUE(readTiff(out("model.tiff")));
        // The same from QL_SIM alone.
        const ScanRun env = scan("--no-ui --resolution 75 --frame 0,0,1,1 -o env.tiff", std::string("model=") + model);
        ASSERT_EQ(env.exitCode, 0) << env.output;
    }
    const ScanRun none = scan("--no-ui -o none.tiff", "model=sim-test");
    EXPECT_EQ(none.exitCode, 1);
    EXPECT_EQ(none.output,
              "twain-scan: no data source for the simulated model sim-test: " + (prefix_ / "bundles").string() +
                  " has no twain_source-sim-test.plugin (name a data source with --source)\n");
}

// Every bit depth and mode a model's source accepts scans, and so do the ends of its resolution
// range; what it cannot scan it refuses when the host asks, not in the middle of the scan.
TEST_F(Road, EveryAcceptedDepthModeAndResolutionScans) {
    const char* const models[] = {"sim-ccd2", "sim-cis", "sim-ccd4"};
    const struct {
        const char* mode;
        int depth;
    } kinds[] = {{"bw", 1}, {"gray", 8}, {"gray", 16}, {"color", 8}, {"color", 16}};
    for (const char* model : models) {
        const std::string source =
            "--source '" + (prefix_ / ("bundles/twain_source-" + std::string(model) + ".plugin")).string() + "' ";
        const auto run = [&](const std::string& args) {
            // A fifth of an inch: the source takes no area job below 0.16 inch a side.
            return scan(source + "--no-ui --frame 1,1,1.2,1.2 " + args + " -o walk.tiff",
                        std::string("model=") + model);
        };
        int scanned = 0;
        for (const auto& k : kinds) {
            SCOPED_TRACE(std::string(model) + " " + k.mode + " " + std::to_string(k.depth));
            fs::remove(out("walk.tiff"));
            const ScanRun r =
                run(std::string("--resolution 75 --mode ") + k.mode + " --depth " + std::to_string(k.depth));
            if (r.exitCode == 0) {
                const auto page = readTiff(out("walk.tiff"));
                ASSERT_TRUE(page);
                EXPECT_EQ(page->bits, k.depth);
                ++scanned;
                continue;
            }
            // A refusal comes at the set, before any scan.
            EXPECT_NE(
                r.output.find("twain-scan: the bit depth failed: TWRC_FAILURE cc=" + std::to_string(TWCC_BADVALUE)),
                std::string::npos)
                << r.output;
            EXPECT_FALSE(fs::exists(out("walk.tiff")));
        }
        EXPECT_GE(scanned, 3) << model << ": black and white, gray and colour at 8 bits at least";
        for (const int dpi : {25, 9600}) {
            SCOPED_TRACE(std::string(model) + " at " + std::to_string(dpi));
            const ScanRun r = run("--resolution " + std::to_string(dpi) + " --mode color");
            ASSERT_EQ(r.exitCode, 0) << r.output;
            const auto page = readTiff(out("walk.tiff"));
            ASSERT_TRUE(page);
            EXPECT_NEAR(double(page->width), 0.2 * dpi, 2.0);
        }
        for (const int dpi : {24, 9601}) {
            const ScanRun r = run("--resolution " + std::to_string(dpi) + " --mode color");
            EXPECT_EQ(r.exitCode, 1) << r.output;
            EXPECT_NE(r.output.find("the X resolution failed"), std::string::npos) << r.output;
        }
    }
}

TEST_F(Road, TheFeederGivesOnePagePerSheet) {
    const fs::path reference = out("sheet.pnm");
    const ScanRun run = scan("--no-ui --trace --sim-feeder 3 --pages -1 -o page%d.tiff",
                             "model=sim-ccd2;reference=" + reference.string());
    ASSERT_EQ(run.exitCode, 0) << run.output;
    // The sim wrote sheet k's page as sheet-k.pnm (the first one as sheet.pnm).
    for (int k = 1; k <= 3; ++k) {
        SCOPED_TRACE(k);
        const fs::path sheet = k == 1 ? reference : out("sheet-" + std::to_string(k) + ".pnm");
        checkPage(out("page" + std::to_string(k) + ".tiff"), sheet, run.output, Mode::Color, 300, {});
    }
    EXPECT_FALSE(fs::exists(out("page4.tiff")));
}

// A frame under 0.16 inch a side is no scan area: the source refuses it when the host sets it, and
// nothing is scanned or written; a frame of 0.2 inch scans.
TEST_F(Road, AFrameTooSmallToScanIsRefusedWhenItIsSet) {
    const ScanRun small = scan("--no-ui --trace --resolution 300 --frame 1,1,1.1,1.1 -o small.tiff", "model=sim-ccd2");
    EXPECT_NE(small.exitCode, 0) << small.output;
    EXPECT_NE(small.output.find("DAT_IMAGELAYOUT/MSG_SET -> TWRC_FAILURE cc=10"), std::string::npos) << small.output;
    EXPECT_EQ(small.output.find("DAT_USERINTERFACE/MSG_ENABLEDS"), std::string::npos) << small.output;
    EXPECT_NE(small.output.find("no frame under 0.16 inch a side"), std::string::npos) << small.output;
    EXPECT_FALSE(fs::exists(out("small.tiff")));
    const ScanRun fits = scan("--no-ui --resolution 300 --frame 1,1,1.2,1.2 -o fits.tiff", "model=sim-ccd2");
    ASSERT_EQ(fits.exitCode, 0) << fits.output;
    const auto page = readTiff(out("fits.tiff"));
    ASSERT_TRUE(page);
    // 0.2 inch in 16.16 fixed point lies a hair under it: 59 or 60 pixels.
    EXPECT_NEAR(double(page->width), 60, 1);
    EXPECT_NEAR(double(page->length), 60, 1);
}

TEST_F(Road, AFailedPageLeavesNoOutput) {
    // Short pipe time-outs for this copy, so that a silent device is noticed at once.
    shortPipeTimeouts(500);
    const struct {
        const char* name;
        std::string args, sim;
        const char* told;  // the failure's line, with the source's message
    } cases[] = {
        // The device stopped answering in the page: the driver's communication error, class 156.
        {"a device that stops answering", "", "model=sim-ccd2;raw=mute:100",
         "twain-scan: the memory transfer failed: TWRC_FAILURE cc=5: the source's message 1205 (156.0.0): The "
         "scanner or its driver reported an error. Check that the scanner is switched on and connected and that its "
         "covers are closed, then try again.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ScanRun run = scan("--no-ui --trace " + c.args + " -o failed.tiff", c.sim);
        EXPECT_NE(run.exitCode, 0) << run.output;
        // The page had begun: the failure is the transfer's, not the open's.
        EXPECT_NE(run.output.find("DAT_IMAGEMEMXFER/MSG_GET -> TWRC_FAILURE"), std::string::npos) << run.output;
        EXPECT_NE(run.output.find("DAT_USERINTERFACE/MSG_DISABLEDS -> TWRC_SUCCESS"), std::string::npos) << run.output;
        EXPECT_NE(run.output.find(c.told), std::string::npos) << run.output;
        EXPECT_FALSE(fs::exists(out("failed.tiff")));
        for (const auto& f : filesIn(work_)) EXPECT_EQ(f.find(".part-"), std::string::npos) << f;
    }
}

// A scanner that falls silent in the middle of a page, with the pipe time-outs scaled down to
// one second: the data read waits out its three tries (one exchange), and from then on every
// command of the stop sequence gets a single try, so that the host has the source's message within
// an exchange plus 15 s after the last data (at the shipped 180 s: 540 s plus 15 s). Nothing of the
// source is left running after the session.
// Window-less with a script, the same silent scanner: the source's message comes up as a window
// (a driver is attached to the headless backend), which the script reads, photographs and answers
// with OK. Nothing is told as text, and the exit status is the failure's as without the script.
// A window-less scan without indicators asks for no window and loads none of the user-interface
// frameworks: the source loads them from their own bundle only when a window is to be shown. Nor
// does it load the usage log's XML library or the network lookup's discovery library, which a scan
// of a local device writes and asks nothing of, nor the colour-matching library, which a scan that
// matches no colours never calls.
// (With indicators on, whether a short scan shows its window depends on how long it runs: the
// on-demand window's own test holds that, on a replaced clock.)
TEST_F(Road, AWindowLessScanLoadsNoWindowFramework) {
    const ScanRun run = scan("--no-ui --cap 0x100B=0 --resolution 75 --frame 0,0,0.5,0.5 -o tiny.tiff",
                             "model=sim-ccd2", {}, "LD_DEBUG=files");
    ASSERT_EQ(run.exitCode, 0) << run.output.substr(0, 4000);
    EXPECT_NE(run.output.find("twain_source.ds"), std::string::npos) << "the source was loaded";
    for (const char* library : {"twain_source_ui.so", "libQLUIM_10", "libQLCommon_08_4", "libTonvel_08_4", "libxml2.so",
                                "libdns_sd.so", "liblcms2.so"})
        EXPECT_EQ(run.output.find(library), std::string::npos) << library;
    EXPECT_TRUE(fs::exists(out("tiny.tiff")));
}

TEST_F(Road, AWindowLessScriptAnswersTheSourcesMessage) {
    shortPipeTimeouts(500);
    const std::string script = std::string(QL_SOURCE_DIR) + "/host/twain-scan/testdata/message_1205.ui";
    const ScanRun told = scan("--no-ui -o told.tiff", "model=sim-ccd2;raw=mute:100");
    const ScanRun run = scan("--no-ui --ui-script '" + script + "' -o failed.tiff", "model=sim-ccd2;raw=mute:100");
    EXPECT_NE(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.exitCode, told.exitCode) << run.output;
    EXPECT_NE(told.output.find("the source's message 1205 (156.0.0)"), std::string::npos) << told.output;
    EXPECT_EQ(run.output.find("the source's message"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("script line"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("stalled"), std::string::npos) << run.output;
    const std::string golden =
        std::string(QL_SOURCE_DIR) + "/ui/module/scantime/messages/testdata/goldens/message_1205.png";
    if (ui::testing::updatingGoldens())
        fs::copy_file(out("message_1205.png"), golden, fs::copy_options::overwrite_existing);
    EXPECT_TRUE(ui::testing::matchesGoldenFile(out("message_1205.png").string(), golden));
    EXPECT_FALSE(fs::exists(out("failed.tiff")));
}

TEST_F(Road, ASilentScannerIsGivenUpInBoundedTime) {
    constexpr int kTimeoutMs = 1000;
    const fs::path setting = prefix_ / "bundles/qlusb_09.plugin/Contents/Resources/CustomSetting.plist";
    std::ofstream(setting, std::ios::trunc)
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
           "<key>ReadPipeTo_noDataTimeout</key><integer>1000</integer>"
           "<key>ReadPipeTo_completionTimeout</key><integer>1000</integer>"
           "<key>WritePipeTo_noDataTimeout</key><integer>1000</integer>"
           "<key>WritePipeTo_completionTimeout</key><integer>1000</integer>"
           "</dict></plist>\n";
    const ScanRun fine = scan("--no-ui --trace --frame 0,0,2,1 -o fine.tiff", "model=sim-ccd2");
    ASSERT_EQ(fine.exitCode, 0) << fine.output;
    std::smatch left;
    ASSERT_TRUE(std::regex_search(fine.output, left, std::regex("threads left: (\\d+)"))) << fine.output;

    // The first time-out in the sim's log is one try after the last data; the failure's line is
    // written unbuffered, so it is timed as it arrives.
    const fs::path log = out("sim.log");
    std::atomic<bool> done{false};
    std::atomic<std::int64_t> firstTimeoutMs{-1};
    const auto start = std::chrono::steady_clock::now();
    const auto sinceStart = [&] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    };
    std::thread watcher([&] {
        while (!done.load() && firstTimeoutMs.load() < 0) {
            std::ifstream in(log);
            const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            if (text.find("timed out after") != std::string::npos) firstTimeoutMs = sinceStart();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    const ScanRun run = scan("--no-ui --trace -o silent.tiff", "model=sim-ccd2;raw=mute:100;log=" + log.string(),
                             [&](const std::string& line) {
                                 if (line.find("the source's message") != std::string::npos) done = true;
                             });
    const std::int64_t toldMs = sinceStart();
    done = true;
    watcher.join();
    EXPECT_NE(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("the memory transfer failed: TWRC_FAILURE cc=5: the source's message 1205 (156.0.0)"),
              std::string::npos)
        << run.output;
    EXPECT_FALSE(fs::exists(out("silent.tiff")));
    ASSERT_GE(firstTimeoutMs.load(), 0) << run.output;
    EXPECT_LE(toldMs - firstTimeoutMs.load(), 2 * kTimeoutMs + 15000) << run.output;

    // The exchange that found the device silent tried three times; every later command's read once.
    std::ifstream in(log);
    const std::string logged((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string silence = logged.substr(std::min(logged.find("! silent"), logged.size()));
    std::istringstream lines(silence);
    std::vector<std::uint32_t> timedOut;
    int sinceCommand = 0;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("> ", 0) == 0) sinceCommand = 0;
        std::smatch m;
        if (!std::regex_search(line, m, std::regex("! read (\\d+) timed out after (\\d+) ms"))) continue;
        timedOut.push_back(static_cast<std::uint32_t>(std::stoul(m[1])));
        EXPECT_EQ(std::stoi(m[2]), kTimeoutMs) << line;
        if (timedOut.size() > 3) {
            EXPECT_LE(++sinceCommand, 1) << "one try\n" << silence;
        }
    }
    ASSERT_GE(timedOut.size(), 3u) << silence;
    EXPECT_EQ(timedOut[1], timedOut[0] + 1) << silence;
    EXPECT_EQ(timedOut[2], timedOut[1] + 1) << silence;
    EXPECT_GT(timedOut.size(), 3u) << "the stop sequence spoke to the device\n" << silence;

    std::smatch after;
    ASSERT_TRUE(std::regex_search(run.output, after, std::regex("threads left: (\\d+)"))) << run.output;
    // No more than a fault-free session leaves; a thread that is still ending when either counts
    // (a loaded machine) is not one the failure left.
    EXPECT_LE(std::stoi(after[1]), std::stoi(left[1])) << "a fault-free session leaves " << left[1];
}

// A scanner that falls silent in the middle of a page, with the shipped time-outs (three tries of
// 180 s): the progress window and the host's own text say that the scanner does not answer and is
// tried again, long before the tries are over, and the progress window's Cancel ends the job
// without waiting them out. The script waits for the notice in the window (as a window, two
// minutes at most) and then presses Cancel.
TEST_F(Road, ASilentScannerIsToldAndCancelEndsTheWait) {
    const std::string notice =
        "The scanner does not answer; trying again. It has sent nothing for 15 seconds; if it stays silent, the "
        "scan stops by itself.";
    const fs::path script = out("silent.ui"), log = out("sim.log");
    std::ofstream(script) << "expect-text " << notice << "\nclick title Cancel\n";
    const ScanRun run = scan("--no-ui --trace --ui-script '" + script.string() + "' -o silent.tiff",
                             "model=sim-ccd2;raw=mute:100;log=" + log.string());
    EXPECT_NE(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("twain-scan: the source's notice 1328: " + notice + "\n"), std::string::npos)
        << run.output;
    EXPECT_EQ(run.output.find("script line"), std::string::npos) << "the window showed the notice\n" << run.output;
    EXPECT_NE(run.output.find("DAT_IMAGEMEMXFER/MSG_GET -> TWRC_CANCEL"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("DAT_USERINTERFACE/MSG_DISABLEDS -> TWRC_SUCCESS"), std::string::npos) << run.output;
    EXPECT_FALSE(fs::exists(out("silent.tiff")));
    std::smatch left;
    ASSERT_TRUE(std::regex_search(run.output, left, std::regex("threads left: (\\d+)"))) << run.output;
    EXPECT_EQ(left[1], "0") << run.output;

    // The data read was ended by the stop, not by a time-out of the device; the stop sequence
    // still spoke to the scanner, each command with one brief try.
    std::ifstream in(log);
    const std::string logged((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string silence = logged.substr(std::min(logged.find("! silent"), logged.size()));
    EXPECT_EQ(silence.find("timed out after 180000 ms"), std::string::npos) << silence;
    EXPECT_NE(silence.find("> EF "), std::string::npos) << silence;
    const std::regex timedOut("timed out after (\\d+) ms");
    for (auto it = std::sregex_iterator(silence.begin(), silence.end(), timedOut); it != std::sregex_iterator(); ++it)
        EXPECT_EQ((*it)[1], "50") << silence;
}

// Pages through the geometry plug-ins: sim-ccd2 reads 200 dpi at 300 and the line scaler reduces
// the page; a turned page goes through the rotation stage. Both against the 300-dpi page of the
// same frame.
TEST_F(Road, ScaledAndTurnedPagesFollowThePageAtTheDevicesResolution) {
    const std::string frame = "--frame 1,1.5,3.25,4";
    const ScanRun at300 = scan("--no-ui " + frame + " --resolution 300 -o p300.tiff", "model=sim-ccd2");
    ASSERT_EQ(at300.exitCode, 0) << at300.output;
    const auto page = readTiff(out("p300.tiff"));
    ASSERT_TRUE(page);
    ASSERT_EQ(page->width, 675u);
    ASSERT_EQ(page->length, 750u);
    ASSERT_EQ(page->samples, 3);
    const auto at = [](const Tiff& t, std::uint32_t x, std::uint32_t y, int c) {
        return int(t.pixels[y * t.rowBytes + x * t.samples + c]);
    };

    // The 200-dpi page: the simulator's reference of its 300-dpi window, widened by the driver,
    // area-reduced to 200 by the scaler and taken through the user tone stage.
    const fs::path reference = out("reference.pnm");
    const ScanRun at200 = scan("--no-ui --trace " + frame + " --resolution 200 -o p200.tiff",
                               "model=sim-ccd2;reference=" + reference.string());
    ASSERT_EQ(at200.exitCode, 0) << at200.output;
    const auto scaled = readTiff(out("p200.tiff"));
    ASSERT_TRUE(scaled);
    ASSERT_EQ(scaled->width, 450u);
    ASSERT_EQ(scaled->length, 500u);
    const Reference ref = ql_testing::readPnm(reference.string());
    ASSERT_FALSE(ref.empty());
    const auto window = deviceWindow(at200.output);
    ASSERT_TRUE(window);
    const std::int64_t dx = 300 - std::int64_t{window->left}, dy = 450 - std::int64_t{window->top};
    ASSERT_TRUE(dx >= 0 && dy >= 0 && dx + 675 <= ref.width && dy + 750 <= ref.height);
    const ToneRoad road = toneRoad(Mode::Color, monitorGamma());
    std::array<double, 256> widened{};
    for (int v = 0; v < 256; ++v) widened[v] = static_cast<std::uint16_t>(std::pow(v / 255.0, road.scanGamma) * 65535);
    // Each 3 x 3 block of the 300-dpi window gives a 2 x 2 block: weights 2, 1 and 1, 2 on each axis.
    const int w[2][3] = {{2, 1, 0}, {0, 1, 2}};
    int worst = 0;
    for (std::uint32_t y = 0; y < 500; ++y)
        for (std::uint32_t x = 0; x < 450; ++x)
            for (int c = 0; c < 3; ++c) {
                double sum = 0;
                for (int j = 0; j < 3; ++j)
                    for (int i = 0; i < 3; ++i) {
                        const std::int64_t rx = dx + x / 2 * 3 + i, ry = dy + y / 2 * 3 + j;
                        sum += w[y % 2][j] * w[x % 2][i] * widened[ref.data[(ry * ref.width + rx) * ref.channels + c]];
                    }
                const int expected = int(std::pow(int(sum / 9) / 65535.0, 1 / road.userGamma) * 65535) >> 8;
                worst = std::max(worst, std::abs(expected - at(*scaled, x, y, c)));
            }
    EXPECT_LE(worst, 1) << "the largest difference from the area-reduced reference";

    const ScanRun turned =
        scan("--no-ui " + frame + " --resolution 300 --orientation 90 -o turned.tiff", "model=sim-ccd2");
    ASSERT_EQ(turned.exitCode, 0) << turned.output;
    const auto rotated = readTiff(out("turned.tiff"));
    ASSERT_TRUE(rotated);
    ASSERT_EQ(rotated->width, 750u);
    ASSERT_EQ(rotated->length, 675u);
    // A quarter turn clockwise: destination (u, v) is source (v, H - 1 - u).
    bool same = true;
    for (std::uint32_t v = 0; v < 675 && same; ++v)
        for (std::uint32_t u = 0; u < 750 && same; ++u)
            for (int c = 0; c < 3; ++c) same = same && at(*rotated, u, v, c) == at(*page, v, 749 - u, c);
    EXPECT_TRUE(same) << "the turned page is the 300-dpi page turned clockwise";
}

// A host that gives up in the middle of a page: the harness drives the built bundles in this
// process and ends the transfer after two strips, as a host's cancel button does.
TEST_F(Road, ACancelInTheMiddleOfAPageEndsTheJob) {
    const fs::path home = work_ / "home", log = work_ / "sim.log";
    const fs::path prefs = [&] {
        std::string folder = text(plist(resources() / "PelvaDevice.QL1").get("PATH").dictionary(), "PrefPath");
        folder.replace(folder.find("%@"), 2, home.string());
        return fs::path(folder);
    }();
    // The folders a desktop gives every account, and a new user's preferences.
    fs::create_directories(prefs);
    fs::copy_file(resources() / "Preference.xml", prefs / "Preference.xml");
    ::setenv("HOME", home.c_str(), 1);
    ::setenv("QL_SIM", ("model=sim-ccd2;log=" + log.string()).c_str(), 1);
    // The scan module makes its temporary folder under TMPDIR.
    const fs::path temporary = work_ / "tmp";
    ::setenv("TMPDIR", temporary.c_str(), 1);
    ::setenv("QL_RMPS_FOLDER", (work_ / "handover").c_str(), 1);

    const std::vector<std::string> before = filesIn(work_);
    {
        twain_testing::TwainHarness harness;
        std::string error;
        ASSERT_TRUE(harness.load(twain_testing::defaultBundlePath(), &error)) << error;
        ASSERT_EQ(harness.openSource(), TWRC_SUCCESS);
        // A colour letter page at 300 dpi, as twain-scan asks for it.
        ASSERT_EQ(harness.setOneValue(ICAP_PIXELTYPE, TWTY_UINT16, TWPT_RGB), TWRC_SUCCESS);
        TW_FIX32 dpi{300, 0};
        TW_UINT32 item = 0;
        std::memcpy(&item, &dpi, sizeof dpi);
        ASSERT_EQ(harness.setOneValue(ICAP_XRESOLUTION, TWTY_FIX32, item), TWRC_SUCCESS);
        ASSERT_EQ(harness.setOneValue(ICAP_YRESOLUTION, TWTY_FIX32, item), TWRC_SUCCESS);
        TW_IMAGELAYOUT layout{};
        layout.Frame.Right.Whole = 8;
        layout.Frame.Right.Frac = 0x8000;
        layout.Frame.Bottom.Whole = 11;
        ASSERT_EQ(harness.ds(DG_IMAGE, DAT_IMAGELAYOUT, MSG_SET, &layout), TWRC_SUCCESS);
        TW_USERINTERFACE ui{};
        ASSERT_EQ(harness.ds(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui), TWRC_SUCCESS);
        ASSERT_TRUE(harness.runMainThreadUntil([&] { return !harness.callbacks().empty(); }, 120));
        ASSERT_EQ(harness.callbacks()[0].message, MSG_XFERREADY);

        TW_IMAGEINFO info{};
        ASSERT_EQ(harness.ds(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_SUCCESS);
        TW_SETUPMEMXFER setup{};
        ASSERT_EQ(harness.ds(DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, &setup), TWRC_SUCCESS);
        std::vector<std::uint8_t> buffer(setup.Preferred);
        std::uint32_t rows = 0;
        for (int strip = 0; strip < 2; ++strip) {
            TW_IMAGEMEMXFER mem{};
            mem.Memory.Flags = TWMF_APPOWNS | TWMF_POINTER;
            mem.Memory.Length = static_cast<TW_UINT32>(buffer.size());
            mem.Memory.TheMem = buffer.data();
            ASSERT_EQ(harness.ds(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &mem), TWRC_SUCCESS);
            rows += mem.Rows;
        }
        ASSERT_GT(rows, 0u);
        ASSERT_LT(rows, static_cast<std::uint32_t>(info.ImageLength)) << "the page is not through yet";

        TW_PENDINGXFERS pending{};
        pending.Count = 1;
        // The end of the transfer answers the cancel that it caused.
        ASSERT_EQ(harness.ds(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending), TWRC_CANCEL);
        EXPECT_EQ(pending.Count, 0) << "no more pages";
        // State 5: enabled, no transfer ready, capabilities locked.
        EXPECT_EQ(harness.ds(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_FAILURE);
        EXPECT_EQ(harness.conditionCode(), TWCC_SEQERROR);
        EXPECT_EQ(harness.ds(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui), TWRC_FAILURE);
        EXPECT_EQ(harness.conditionCode(), TWCC_SEQERROR);
        EXPECT_EQ(harness.ds(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui), TWRC_SUCCESS);
        // State 4: disabled again, and a second disable is out of sequence.
        EXPECT_EQ(harness.ds(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui), TWRC_FAILURE);
        EXPECT_EQ(harness.conditionCode(), TWCC_SEQERROR);

        // The job ended before the source was closed: the scanner was released and the job closed.
        std::ifstream in(log);
        const std::string commands((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::size_t lastRead = commands.rfind("> D4 ");
        ASSERT_NE(lastRead, std::string::npos) << commands;
        const std::size_t release = commands.find("> EF ", lastRead);
        EXPECT_NE(release, std::string::npos) << commands.substr(lastRead);
        EXPECT_NE(commands.find("> xml EndJob", release == std::string::npos ? lastRead : release), std::string::npos)
            << commands.substr(lastRead);
        EXPECT_EQ(harness.closeSource(), TWRC_SUCCESS);
    }
    ::unsetenv("QL_SIM");
    // No page was written anywhere, and the scan module's temporary folder is empty.
    std::vector<std::string> after = filesIn(work_);
    std::erase_if(after, [&](const std::string& f) {
        return f == log.string() || std::find(before.begin(), before.end(), f) != before.end();
    });
    EXPECT_TRUE(after.empty()) << after.front();
    // The request named its own folder: the scan module made none of its own.
    EXPECT_TRUE(fs::is_empty(temporary)) << filesIn(temporary).size();
}

// ---- A brightness from the host ----

double meanLevel(const Tiff& page) {
    double sum = 0;
    for (std::uint8_t v : page.pixels) sum += v;
    return page.pixels.empty() ? 0 : sum / static_cast<double>(page.pixels.size());
}

// A brightness the host sets (ICAP_BRIGHTNESS, a fixed-point value) makes the source send a user
// tone table computed from tone parameters ("Set_User_Gamma"), which tonvel_filter turns into
// tables: the page is the reference through the road's widening and the tables the framework
// computes from the same record.
TEST_F(Road, ABrightnessFromTheHostGoesThroughTheToneCurves) {
    const Frame frame{1, 1, 3, 2.5};
    const std::string args = "--no-ui --trace --resolution 150 --mode color --frame 1,1,3,2.5 ";
    const fs::path reference = out("reference.pnm");
    const ScanRun bright =
        scan(args + "--cap 0x1101=fix32:400 -o bright.tiff", "model=sim-ccd2;reference=" + reference.string());
    ASSERT_EQ(bright.exitCode, 0) << bright.output;
    const Reference ref = ql_testing::readPnm(reference.string());
    ASSERT_FALSE(ref.empty()) << reference;
    ASSERT_EQ(ref.channels, 3u);
    const ScanRun plain = scan(args + "--cap 0x1101=fix32:0 -o plain.tiff", "model=sim-ccd2");
    ASSERT_EQ(plain.exitCode, 0) << plain.output;
    const auto page = readTiff(out("bright.tiff")), plainPage = readTiff(out("plain.tiff"));
    ASSERT_TRUE(page && plainPage);
    ASSERT_EQ(page->samples, 3);
    ASSERT_EQ(page->bits, 8);
    const double monitor = monitorGamma();
    ASSERT_GT(monitor, 0);

    // The record the source sends for brightness 400: 179 on all four curves, contrast neutral, the
    // monitor gamma on the master curve over the 2.2 of the gamma domain, straight user curves.
    ToneCurveParam p{};
    p.size = p.outputRange = 65536;
    for (int c = 0; c < 4; ++c) {
        p.mid[c] = 128 * 256;
        p.white[c] = 255 * 257;
        p.gray[c] = 128 * 257;
        p.brightness[c] = 179;
        p.contrast[c] = p.balance[c] = 128;
        p.gamma[c] = 1.0f;
    }
    p.gamma[0] = static_cast<float>(static_cast<float>(monitor) / 2.2);
    std::vector<ToneCurveEntry> curves(65536), tables(65536);
    for (std::uint32_t i = 0; i < 65536; ++i) curves[i] = ToneCurveEntry{i, i, i, i};
    KunekuneData knee{};
    knee.count = 2;
    const std::uint8_t unused = 0;
    MakeToneCurve(&unused, &p, curves.data(), tables.data(), &knee);

    const auto window = deviceWindow(bright.output);
    ASSERT_TRUE(window) << "no scan parameters in the sim's log";
    const std::int64_t dx = std::llround(frame.left * 150) - window->left;
    const std::int64_t dy = std::llround(frame.top * 150) - window->top;
    ASSERT_TRUE(dx >= 0 && dy >= 0 && dx + page->width <= ref.width && dy + page->length <= ref.height);
    double sum = 0;
    int worst = 0;
    for (std::uint32_t y = 0; y < page->length; ++y)
        for (std::uint32_t x = 0; x < page->width; ++x)
            for (std::uint32_t c = 0; c < 3; ++c) {
                const std::uint8_t v = ref.data[((y + dy) * ref.width + x + dx) * 3 + c];
                const auto widened = static_cast<std::uint16_t>(std::pow(v / 255.0, monitor) * 65535);
                const ToneCurveEntry& e = tables[widened];
                const int expected = static_cast<int>((c == 0 ? e.red : c == 1 ? e.green : e.blue) >> 8);
                const int d = std::abs(page->pixels[y * page->rowBytes + x * 3 + c] - expected);
                sum += d;
                worst = std::max(worst, d);
            }
    const double mean = sum / (double(page->width) * page->length * 3);
    EXPECT_LE(worst, 1) << "mean difference " << mean;
    EXPECT_GE(meanLevel(*page), meanLevel(*plainPage) + 20) << meanLevel(*page) << " against " << meanLevel(*plainPage);
}

// ---- The scenes on the platen ----

// The names the chart's truth gives its registration marks and grey steps.
constexpr char kMarkPrefix[] = "mark.";
constexpr char kGreyStepPrefix[] = "ramp.";

// A sample of the page's pixel, as grey (colour pages: the mean of the three).
double greyAt(const Tiff& page, std::uint32_t x, std::uint32_t y) {
    const std::uint8_t* p = page.pixels.data() + y * page.rowBytes + std::size_t{x} * page.samples;
    double sum = 0;
    for (std::uint32_t c = 0; c < page.samples; ++c) sum += p[c];
    return sum / page.samples;
}

// The centre of the ink (levels below 160) in a box of the page, in pixels.
std::optional<std::pair<double, double>> inkCentre(const Tiff& page, double x0, double y0, double x1, double y1) {
    double sum = 0, sx = 0, sy = 0;
    for (auto y = static_cast<std::int64_t>(std::max(0.0, y0));
         y < std::min<std::int64_t>(page.length, std::llround(y1)); ++y)
        for (auto x = static_cast<std::int64_t>(std::max(0.0, x0));
             x < std::min<std::int64_t>(page.width, std::llround(x1)); ++x) {
            const double ink =
                std::max(0.0, 160 - greyAt(page, static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y)));
            sum += ink;
            sx += ink * static_cast<double>(x);
            sy += ink * static_cast<double>(y);
        }
    if (sum <= 0) return std::nullopt;
    return std::make_pair(sx / sum, sy / sum);
}

// The mean of a box of the page around (cx, cy) pixels, `half` pixels each way.
double meanAround(const Tiff& page, double cx, double cy, double half) {
    double sum = 0;
    int n = 0;
    for (auto y = std::llround(cy - half); y <= std::llround(cy + half); ++y)
        for (auto x = std::llround(cx - half); x <= std::llround(cx + half); ++x)
            if (x >= 0 && y >= 0 && x < page.width && y < page.length) {
                sum += greyAt(page, static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y));
                ++n;
            }
    return n ? sum / n : -1;
}

sim::scene::Truth chartTruth() {
    const auto chart = sim::scene::makeScene("chart", sim::kPlatenWidthInches, sim::kPlatenHeightInches);
    return chart ? chart->truth() : sim::scene::Truth{};
}

// The registration marks where the truth puts them: the ink of each mark's box centred within a
// pixel of the box's centre (pixel x's centre lies at (x + 0.5) / dpi inches).
void expectMarksInPlace(const Tiff& page, const sim::scene::Truth& truth, int dpi) {
    const auto marks = truth.withPrefix(kMarkPrefix);
    EXPECT_GE(marks.size(), 4u) << "registration marks in the truth";
    for (const sim::scene::TruthBox* mark : marks) {
        SCOPED_TRACE(mark->name + " at " + std::to_string(dpi) + " dpi");
        const double margin = std::max(mark->w, mark->h) * 0.25 * dpi;
        const auto centre = inkCentre(page, mark->x * dpi - margin, mark->y * dpi - margin,
                                      (mark->x + mark->w) * dpi + margin, (mark->y + mark->h) * dpi + margin);
        ASSERT_TRUE(centre) << "no ink";
        EXPECT_NEAR(centre->first, mark->centreX() * dpi - 0.5, 1.0);
        EXPECT_NEAR(centre->second, mark->centreY() * dpi - 0.5, 1.0);
    }
}

// A preview at 75 dpi and a scan at 300 dpi of the same frame show the same document: the scan
// box-reduced by 4 is the preview, and the marks lie where the truth says at both.
TEST_F(Road, ThePreviewAndTheScanOfTheChartShowTheSameDocument) {
    const fs::path truthFile = out("truth.plist");
    const std::string frame = "--frame 0,0,8.48,11.68";
    std::optional<Tiff> pages[2];
    const int dpis[2] = {75, 300};
    for (int i = 0; i < 2; ++i) {
        const std::string name = "page" + std::to_string(dpis[i]) + ".tiff";
        const ScanRun run = scan("--no-ui --transfer memory --mode color --resolution " + std::to_string(dpis[i]) +
                                     " " + frame + " -o " + name,
                                 "model=sim-ccd2;scene=chart;truth=" + truthFile.string());
        ASSERT_EQ(run.exitCode, 0) << run.output;
        pages[i] = readTiff(out(name));
        ASSERT_TRUE(pages[i]);
        ASSERT_EQ(pages[i]->samples, 3);
        ASSERT_EQ(pages[i]->bits, 8);
    }
    EXPECT_TRUE(fs::exists(truthFile));
    const Tiff& preview = *pages[0];
    const Tiff& fine = *pages[1];
    // The frame's edges are not exact in the host's fixed-point numbers: each page may lose its
    // last pixel; the pages are compared where both reach.
    EXPECT_NEAR(preview.width, 636, 1);
    EXPECT_NEAR(preview.length, 876, 1);
    EXPECT_NEAR(fine.width, 4 * 636, 1);
    EXPECT_NEAR(fine.length, 4 * 876, 1);
    const std::uint32_t width = std::min(preview.width, fine.width / 4);
    const std::uint32_t length = std::min(preview.length, fine.length / 4);
    double sum = 0;
    for (std::uint32_t y = 0; y < length; ++y)
        for (std::uint32_t x = 0; x < width; ++x)
            for (std::uint32_t c = 0; c < 3; ++c) {
                int box = 0;
                for (std::uint32_t j = 0; j < 4; ++j)
                    for (std::uint32_t i = 0; i < 4; ++i)
                        box += fine.pixels[(4 * y + j) * fine.rowBytes + (4 * x + i) * 3 + c];
                sum += std::abs(box / 16.0 - preview.pixels[y * preview.rowBytes + x * 3 + c]);
            }
    EXPECT_LE(sum / (double(width) * length * 3), 2.0) << "mean absolute difference in levels";

    const sim::scene::Truth truth = chartTruth();
    expectMarksInPlace(preview, truth, 75);
    expectMarksInPlace(fine, truth, 300);
}

// The document scene in a feeder of 3 sheets: 3 pages, each the simulated page through the tone
// curves, and each page the letter as the scene draws it.
TEST_F(Road, TheFeederGivesThePagesOfTheLetter) {
    const fs::path reference = out("sheet.pnm");
    const ScanRun run = scan("--no-ui --trace --sim-feeder 3 --sim-scene document --pages -1 -o page%d.tiff",
                             "model=sim-ccd2;reference=" + reference.string());
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_FALSE(fs::exists(out("page4.tiff")));
    const auto window = deviceWindow(run.output);
    ASSERT_TRUE(window);
    const double scanGamma = toneRoad(Mode::Color, monitorGamma()).scanGamma;
    for (int k = 1; k <= 3; ++k) {
        SCOPED_TRACE(k);
        const fs::path sheet = k == 1 ? reference : out("sheet-" + std::to_string(k) + ".pnm");
        checkPage(out("page" + std::to_string(k) + ".tiff"), sheet, run.output, Mode::Color, 300, {});
        // What the sim showed is the letter (sheet k the scene's variant k - 1) through the
        // device's tone table.
        const Reference ref = ql_testing::readPnm(sheet.string());
        ASSERT_EQ(ref.channels, 3u);
        sim::scene::Options options;
        options.variant = k - 1;
        const auto letter =
            sim::scene::makeScene("document", sim::kPlatenWidthInches, sim::kPlatenHeightInches, options);
        ASSERT_TRUE(letter);
        std::vector<std::uint8_t> drawn(std::size_t{ref.width} * ref.height * 3);
        ASSERT_TRUE(sim::scene::renderRows(*letter,
                                           {window->left / 300.0, window->top / 300.0, static_cast<int>(ref.width),
                                            static_cast<int>(ref.height), 300, 300},
                                           0, static_cast<int>(ref.height), sim::scene::Planes::Rgb, drawn.data(),
                                           std::size_t{ref.width} * 3));
        double sum = 0;
        for (std::size_t i = 0; i < drawn.size(); ++i)
            sum += std::abs(ref.data[i] - 255 * std::pow(drawn[i] / 255.0, 1 / scanGamma));
        EXPECT_LE(sum / static_cast<double>(drawn.size()), 1.0) << "mean difference from the letter";
    }
}

// scripts/scan's scan, with its default arguments: the chart, whose 21 grey steps read in order
// and whose colour patches are their sRGB values through the road's tone curves.
TEST_F(Road, TheScriptsScanShowsTheGreyRampAndThePatches) {
    // The defaults of scripts/scan; the sim's whole area at 300 dpi in colour.
    const ScanRun run = scan("--no-ui --sim-model sim-ccd2 --sim-scene chart -o scan.tiff");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const auto page = readTiff(out("scan.tiff"));
    ASSERT_TRUE(page);
    const sim::scene::Truth truth = chartTruth();
    const auto steps = truth.withPrefix(kGreyStepPrefix);
    ASSERT_EQ(steps.size(), 21u);
    std::vector<double> levels;
    for (const sim::scene::TruthBox* step : steps)
        levels.push_back(meanAround(*page, step->centreX() * 300 - 0.5, step->centreY() * 300 - 0.5,
                                    std::min(step->w, step->h) * 300 / 4));
    const bool rising = levels.back() > levels.front();
    for (std::size_t i = 1; i < levels.size(); ++i)
        EXPECT_TRUE(rising ? levels[i] > levels[i - 1] : levels[i] < levels[i - 1])
            << steps[i]->name << ": " << levels[i - 1] << " then " << levels[i];

    // The sim shows the document through the device's tone table (1 / scan gamma); the road then
    // widens it and applies the user tone stage.
    const ToneRoad road = toneRoad(Mode::Color, monitorGamma());
    const auto table = roadTable(road);
    const auto patches = truth.withPrefix("patch.");
    ASSERT_EQ(patches.size(), 24u);
    for (const sim::scene::TruthBox* patch : patches) {
        const double cx = patch->centreX() * 300 - 0.5, cy = patch->centreY() * 300 - 0.5;
        const double half = std::min(patch->w, patch->h) * 300 / 4;
        for (std::uint32_t c = 0; c < 3; ++c) {
            const double srgb = patch->values.at(std::string(1, "rgb"[c]));
            const auto shown = static_cast<int>(std::lround(255 * std::pow(srgb / 255, 1 / road.scanGamma)));
            const double expected = table[static_cast<std::size_t>(std::clamp(shown, 0, 255))] >> 8;
            double sum = 0;
            int n = 0;
            for (auto y = std::llround(cy - half); y <= std::llround(cy + half); ++y)
                for (auto x = std::llround(cx - half); x <= std::llround(cx + half); ++x) {
                    sum += page->pixels[static_cast<std::size_t>(y) * page->rowBytes + static_cast<std::size_t>(x) * 3 +
                                        c];
                    ++n;
                }
            EXPECT_NEAR(sum / n, expected, 3.0) << patch->name << " channel " << c;
        }
    }
}

}  // namespace

namespace {

// Under the common umask 022, so that a folder or file the road makes with the default mode shows.
class RoadPrivacy : public Road {
protected:
    void SetUp() override {
        saved_ = ::umask(022);
        Road::SetUp();
    }
    void TearDown() override { ::umask(saved_); }
    mode_t saved_ = 022;
};

TEST_F(RoadPrivacy, SettingsAndTemporaryFilesAreTheUsersAloneAndThePageFollowsTheUmask) {
    const ScanRun run = scan("--no-ui --transfer native -o page.tiff", "model=sim-ccd2");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    std::size_t seen = 0;
    for (const char* root : {"home", "tmp"}) {
        std::error_code ec;
        for (auto it = fs::recursive_directory_iterator(out(root), ec); !ec && it != fs::recursive_directory_iterator();
             it.increment(ec)) {
            struct stat st {};
            ASSERT_EQ(::lstat(it->path().c_str(), &st), 0) << it->path();
            const mode_t mode = st.st_mode & 07777;
            EXPECT_EQ(mode, S_ISDIR(st.st_mode) ? 0700u : 0600u) << it->path();
            ++seen;
        }
    }
    EXPECT_GT(seen, 2u);  // the preferences folders and files at least
    struct stat page {};
    ASSERT_EQ(::stat(out("page.tiff").c_str(), &page), 0);
    EXPECT_EQ(page.st_mode & 0777, 0644u);
}

// A home the source cannot write to: its preferences folder cannot be made, yet a window-less scan
// still goes through, its temporary files in a private temporary folder, by memory and native
// transfer.
// Root ignores permissions, so a Library that is a file is the case every account can run; the
// read-only home joins it when the test does not run as root.
TEST_F(Road, AHomeTheSourceCannotWriteToStillScans) {
    struct Home {
        const char* name;
        bool libraryIsAFile;
    };
    std::vector<Home> homes = {{"a Library that is a file", true}};
    if (::geteuid() != 0) homes.push_back({"a read-only home", false});
    const fs::path home = work_ / "home";
    for (const Home& h : homes) {
        SCOPED_TRACE(h.name);
        fs::permissions(home, fs::perms::owner_all);
        fs::remove_all(home);
        fs::create_directories(home);
        if (h.libraryIsAFile)
            std::ofstream(home / "Library") << "not a folder\n";
        else
            fs::permissions(home, fs::perms::owner_read | fs::perms::owner_exec);
        for (const char* transfer : {"memory", "native"}) {
            SCOPED_TRACE(transfer);
            const fs::path page = out(std::string("page-") + transfer + ".tiff");
            const ScanRun run =
                scan(std::string("--no-ui --transfer ") + transfer + " -o '" + page.string() + "'", "model=sim-ccd2");
            EXPECT_EQ(run.output.find("not enough memory"), std::string::npos) << run.output;
            ASSERT_EQ(run.exitCode, 0) << run.output;
            EXPECT_GT(fs::file_size(page), 0u);
            // Nothing was made in the home, and no temporary file is left.
            const std::vector<std::string> kept =
                h.libraryIsAFile ? std::vector<std::string>{(home / "Library").string()} : std::vector<std::string>{};
            EXPECT_EQ(filesIn(home), kept);
            for (const auto& f : filesIn(work_ / "tmp")) ADD_FAILURE() << f << " is left";
        }
        fs::permissions(home, fs::perms::owner_all);
    }
}

// The file transfer writes the format the host set: a page asked for as TIFF is one that libtiff
// reads, with the memory transfer's pixels, and only the page is left in the host's folder.
TEST_F(Road, AFileTransferIsATiffEqualToTheMemoryTransfersPage) {
    for (const char* mode : {"color", "gray"}) {
        SCOPED_TRACE(mode);
        // The same host for both: the file transfer's host gets the file transfer.
        const std::string args = std::string(
                                     "--host-identity 'Maker/Family/Dravensholme EX YX' --no-ui --resolution 75 "
                                     "--frame 0,0,2,1 --mode ") +
                                 mode;
        const fs::path memory = out(std::string("memory-") + mode + ".tiff");
        const fs::path file = out(std::string("file-") + mode + ".tiff");
        const ScanRun byMemory = scan(args + " --transfer memory -o '" + memory.string() + "'", "model=sim-ccd2");
        ASSERT_EQ(byMemory.exitCode, 0) << byMemory.output;
        const ScanRun byFile = scan(args + " --transfer file -o '" + file.string() + "'", "model=sim-ccd2");
        ASSERT_EQ(byFile.exitCode, 0) << byFile.output;
        const auto a = readTiff(memory), b = readTiff(file);
        ASSERT_TRUE(a) << memory;
        ASSERT_TRUE(b) << "not a TIFF libtiff reads: " << file << " (" << fs::file_size(file) << " bytes)\n"
                       << byFile.output;
        EXPECT_EQ(b->width, a->width);
        EXPECT_EQ(b->length, a->length);
        EXPECT_EQ(b->samples, a->samples);
        EXPECT_EQ(b->bits, a->bits);
        EXPECT_EQ(b->photometric, a->photometric);
        std::size_t differ = 0;
        for (std::size_t i = 0; i < std::min(a->pixels.size(), b->pixels.size()); ++i)
            differ += a->pixels[i] != b->pixels[i];
        EXPECT_EQ(differ, 0u) << "bytes that differ of " << a->pixels.size();
        EXPECT_EQ(b->pixels.size(), a->pixels.size());
        for (const auto& f : filesIn(work_ / "tmp")) ADD_FAILURE() << f << " is left";
    }
}

// With --ui the driver's window opens headless: the script takes its picture, which is the
// window's golden (the basic tab as the host shows it, with the platen's preview area), and
// clicks Close; the source asks to close and the host shuts it down.
TEST_F(Road, TheDriversWindowOpensAndClosesByItsCloseButton) {
    const std::string script = std::string(QL_SOURCE_DIR) + "/host/twain-scan/testdata/close_main_window.ui";
    const ScanRun run = scan("--trace --ui-script '" + script + "'", "model=sim-ccd2");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("MSG_CLOSEDSREQ"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("threads left: 0"), std::string::npos) << run.output;
    EXPECT_TRUE(ui::testing::matchesGoldenFile(
        out("main.png").string(),
        std::string(QL_SOURCE_DIR) + "/ui/module/modes/standard/testdata/goldens/basic_e2e_sim-ccd2.png"));
}

// The main window's place lives in "InitSetting.xml" beside "Preference.xml": a drag moves it, and
// the next session opens where the last one closed (a small move: a window pushed past the screen's
// edge is moved back on).
TEST_F(Road, TheMainWindowOpensWhereItWasDraggedTo) {
    const std::string testdata = std::string(QL_SOURCE_DIR) + "/host/twain-scan/testdata/";
    const auto savedFrame = [&](fs::path* folder) -> std::optional<std::pair<double, double>> {
        for (const auto& e : fs::recursive_directory_iterator(work_ / "home")) {
            if (e.path().filename() != "InitSetting.xml") continue;
            *folder = e.path().parent_path();
            const auto state = cf::readPlistFile(e.path().string());
            if (!state) return std::nullopt;
            const cf::Dictionary window = state->dictionary().get("MainWindow").dictionary();
            return std::make_pair(window.get("x").realValue(), window.get("y").realValue());
        }
        return std::nullopt;
    };
    const auto session = [&](const char* script) {
        const ScanRun run = scan("--trace --ui-script '" + testdata + script + "'", "model=sim-ccd2");
        EXPECT_EQ(run.exitCode, 0) << run.output;
        EXPECT_NE(run.output.find("MSG_CLOSEDSREQ"), std::string::npos) << run.output;
        return run;
    };
    fs::path folder;
    session("close_main_window.ui");
    const auto first = savedFrame(&folder);
    ASSERT_TRUE(first) << "no window state written; home holds:" << [&] {
        std::string list;
        for (const auto& e : fs::recursive_directory_iterator(work_ / "home")) list += "\n  " + e.path().string();
        return list;
    }();
    EXPECT_TRUE(fs::is_regular_file(folder / "Preference.xml"));
    session("drag_main_window.ui");
    const auto dragged = savedFrame(&folder);
    ASSERT_TRUE(dragged);
    EXPECT_EQ(dragged->first, first->first + 40);
    EXPECT_EQ(dragged->second, first->second - 10) << "y counts from the top of the display";
    // Not moved this time: it is saved where it opened, the dragged place.
    session("close_main_window.ui");
    EXPECT_EQ(savedFrame(&folder), dragged);
    // The preferences as the source reads them (its monitor gamma among them).
    const auto prefs = cf::readPlistFile((folder / "Preference.xml").string());
    ASSERT_TRUE(prefs);
    EXPECT_TRUE(prefs->dictionary().get("MonitorGammma").isNumber()) << "the key as stored";
}

// A click on the basic tab's Preview button: the module posts "Preview_Scan" to the source, which
// has the scan module preview the whole platen at the model's preview resolution (sim-ccd2: 600 dpi,
// its Flatbed record's preview index); the preview is read to its end, and Close ends the session.
TEST_F(Road, TheBasicTabsPreviewButtonPreviewsTheWholePlaten) {
#if defined(__SANITIZE_ADDRESS__)
    // A whole platen at 600 dpi (109 MB) through the instrumented scan module takes minutes; the
    // request builders it runs are checked in the sanitizer tree by uim_requests and uim_user_gamma.
    GTEST_SKIP() << "the 600 dpi whole-platen preview is the plain tree's";
#endif
    const std::string script = std::string(QL_SOURCE_DIR) + "/host/twain-scan/testdata/preview_basic.ui";
    const fs::path log = work_ / "preview-sim.log";
    fs::remove(log);
    const ScanRun run = scan("--trace --ui-script '" + script + "'", "model=sim-ccd2;log=" + log.string());
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("MSG_CLOSEDSREQ"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("threads left: 0"), std::string::npos) << run.output;
    std::ifstream in(log);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    // One scan window: source 1, 600 dpi both ways (flagged), from (0, 0), 5104 pixels by 7134 lines.
    std::vector<std::size_t> windows;
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i].rfind("> D8 ", 0) == 0) windows.push_back(i);
    ASSERT_EQ(windows.size(), 1u);
    ASSERT_LT(windows[0] + 1, lines.size());
    EXPECT_EQ(lines[windows[0] + 1].rfind("  data 01 01 01 00 00 00 00 00 82 58 82 58 00 00 00 00 00 00 00 00 "
                                          "00 00 13 F0 00 00 1B DE 08 18",
                                          0),
              0u)
        << lines[windows[0] + 1];
    // The whole image is read (5104 × 7134 × 3 bytes), then the scan and the job end before the close.
    std::uint64_t bytes = 0;
    std::size_t last = 0, end = 0, job = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        unsigned long n = 0;
        if (std::sscanf(lines[i].c_str(), "< data %lu bits", &n) == 1) bytes += n, last = i;
        if (lines[i].rfind("> EF ", 0) == 0 && !end) end = i;
        if (lines[i].find("xml EndJob job") != std::string::npos && !job) job = i;
    }
    EXPECT_EQ(bytes, 5104ull * 7134 * 3);
    EXPECT_NE(lines[last].find("bits 40"), std::string::npos) << lines[last];
    EXPECT_GT(end, last);
    EXPECT_GT(job, end);
}

// The preview that the Preview button asks for comes back through the source into the basic tab's
// preview view: the simulator shows an image of coloured inch squares (white beyond it), and the
// window's picture shows each square's colour where the preview, fitted to the view, puts it.
TEST_F(Road, TheBasicTabShowsThePreviewTheSimulatorScanned) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the 600 dpi whole-platen preview is the plain tree's";
#endif
    // 4 x 4 squares of an inch at the preview's 600 dpi, colours that any tone curve keeps.
    constexpr int kSquare = 600, kSquares = 4;
    const std::array<std::array<std::uint8_t, 3>, 8> colours{{{255, 0, 0},
                                                              {0, 255, 0},
                                                              {0, 0, 255},
                                                              {0, 255, 255},
                                                              {255, 0, 255},
                                                              {255, 255, 0},
                                                              {0, 0, 0},
                                                              {255, 255, 255}}};
    const auto colourOf = [&](int bx, int by) {
        return colours[static_cast<std::size_t>(bx + by * kSquares + by) % 8];
    };
    const fs::path image = out("squares.pnm");
    {
        std::ofstream pnm(image, std::ios::binary);
        const int side = kSquare * kSquares;
        pnm << "P6\n" << side << " " << side << "\n255\n";
        std::vector<char> row(static_cast<std::size_t>(side) * 3);
        for (int y = 0; y < side; ++y) {
            for (int x = 0; x < side; ++x) {
                const auto c = colourOf(x / kSquare, y / kSquare);
                std::memcpy(&row[static_cast<std::size_t>(x) * 3], c.data(), 3);
            }
            pnm.write(row.data(), static_cast<std::streamsize>(row.size()));
        }
    }
    const fs::path picture = out("preview.png");
    fs::remove(picture);
    const fs::path script = out("preview_snapshot.ui");
    std::ofstream(script) << "wait window Quillora Scan\nclick title Preview\nwait done\nsnapshot " << picture.string()
                          << "\nclick title Close\n";
    const ScanRun run =
        scan("--trace --ui-script '" + script.string() + "' --sim-model sim-ccd2 --sim-image '" + image.string() + "'");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("MSG_CLOSEDSREQ"), std::string::npos) << run.output;
    std::ifstream in(picture, std::ios::binary);
    const std::vector<std::uint8_t> png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto rep = ui::BitmapImageRep::imageRepWithData(png);
    ASSERT_TRUE(rep) << picture;
    // The preview view lies inside the preview's dark border within the preview frame's, wherever
    // the window's size puts it, and the 5104 x 7134 preview is fitted into it (rows from the top).
    const int W = rep->pixelsWide(), H = rep->pixelsHigh();
    const auto pixel = [&](int col, int row) {
        const std::uint8_t* p = rep->bitmapData() + static_cast<std::size_t>(row) * rep->bytesPerRow() +
                                static_cast<std::size_t>(col) * static_cast<std::size_t>(rep->samplesPerPixel());
        return std::array<int, 3>{p[0], p[1], p[2]};
    };
    const auto dark = [&](int col, int row) {
        const auto p = pixel(col, row);
        return p[0] + p[1] + p[2] < 150;
    };
    // The dark runs along the line: the frame's border, then the preview's own border (two more
    // runs) around the image; the last pixel before the image and the first after it.
    const auto borders = [](int n, const std::function<bool(int)>& isDark) {
        std::vector<std::pair<int, int>> runs;
        for (int i = 0; i < n; ++i) {
            if (!isDark(i)) continue;
            if (!runs.empty() && runs.back().second == i - 1)
                runs.back().second = i;
            else
                runs.push_back({i, i});
        }
        if (runs.size() >= 4) return std::pair{runs[1].second, runs[2].first};
        if (runs.size() >= 2) return std::pair{runs[0].first, runs[1].first};
        return std::pair{-1, -1};
    };
    const auto across = borders(W, [&](int col) { return dark(col, H * 7 / 10); });
    const auto left = across.first, right = across.second;
    ASSERT_GT(right, left + 100) << left << " " << right;
    const auto down = borders(H, [&](int row) { return dark((left + right) / 2 + 40, row); });
    const auto top = down.first, bottom = down.second;
    ASSERT_GT(bottom, top + 100) << top << " " << bottom;
    const double viewW = right - left - 1, viewH = bottom - top - 1, previewW = 5104, previewH = 7134;
    const auto shown = [&](double px, double py) {
        return pixel(left + 1 + static_cast<int>(px * viewW / previewW),
                     top + 1 + static_cast<int>(py * viewH / previewH));
    };
    const auto near = [](const std::array<int, 3>& got, const std::array<std::uint8_t, 3>& want) {
        for (int k = 0; k < 3; ++k)
            if (std::abs(got[static_cast<std::size_t>(k)] - want[static_cast<std::size_t>(k)]) > 48) return false;
        return true;
    };
    for (int by = 0; by < kSquares; ++by)
        for (int bx = 0; bx < kSquares; ++bx) {
            const auto got = shown(bx * kSquare + kSquare / 2.0, by * kSquare + kSquare / 2.0);
            EXPECT_TRUE(near(got, colourOf(bx, by)))
                << "square " << bx << "," << by << " shows " << got[0] << " " << got[1] << " " << got[2];
        }
    EXPECT_TRUE(near(shown(4200, 6000), {255, 255, 255})) << "the lid beyond the squares";
}

// The monitor gamma set in the preferences dialog reaches the scan: the dialog's 2.2 gives the tone
// table (0xEE) that a user whose "Preference.xml" starts with 2.2 gets, a cancelled dialog keeps
// the old one, and the file written at close holds 2.2.
//
TEST_F(Road, ThePreferencesDialogsGammaReachesTheScansToneTable) {
    const auto toneTables = [](const fs::path& log) {
        std::ifstream in(log);
        std::vector<std::string> tables;
        bool next = false;
        for (std::string line; std::getline(in, line);) {
            if (next && line.rfind("  data ", 0) == 0) tables.push_back(line);
            next = line.rfind("> EE ", 0) == 0;
        }
        return tables;
    };
    // Where the source keeps the user's preferences (found after the first run).
    fs::path preferencesFile;
    const auto findPreferences = [&] {
        for (const auto& e : fs::recursive_directory_iterator(work_ / "home"))
            if (e.path().filename() == "Preference.xml") preferencesFile = e.path();
    };
    const auto run = [&](const std::string& name, bool viaDialog, bool ok, double fileGamma) {
        // The first run's file, with the gamma asked for: the other preferences stay as a user's.
        const bool keep = fileGamma > 0 && !preferencesFile.empty();
        cf::Dictionary kept;
        if (keep) {
            kept = plist(preferencesFile);
            kept.set("MonitorGammma", fileGamma);
        }
        fs::remove_all(work_ / "home");
        fs::create_directories(work_ / "home");
        if (keep) {
            fs::create_directories(preferencesFile.parent_path());
            EXPECT_TRUE(cf::writePlistFile(preferencesFile.string(), cf::Value(kept)));
        }
        const fs::path script = out(name + ".ui");
        std::ofstream ui(script);
        // The screen destination keeps the page small: the tone table goes out before any of it.
        ui << "wait window Quillora Scan\nchoose Printer 1\nwait idle\n";
        if (viaDialog)
            ui << "click title Preferences...\nclick tab Color Settings\nclick id mGammaTextF\nselect-all\ntype 2.2\n"
               << (ok ? "click title OK\n" : "click title Cancel\n");
        // The dialog's run previews first, as a user would: the preview's own table comes before
        // the scan's, which is the last one logged.
        if (viaDialog && ok) ui << "click title Preview\nwait done\n";
        // Each "wait done" lasts while the window is masked for its work; the host ends the session
        // once the page is in.
        ui << "click title Scan\nwait done\nwait seconds 30\n";
        ui.close();
        const fs::path log = out(name + "-sim.log");
        fs::remove(log);
        const ScanRun r =
            scan("--ui-script '" + script.string() + "' -o " + name + ".tiff", "model=sim-ccd2;log=" + log.string());
        EXPECT_EQ(r.exitCode, 0) << r.output;
        return toneTables(log);
    };
    const auto viaDialog = run("dialog", true, true, 0);
    findPreferences();
    ASSERT_FALSE(preferencesFile.empty()) << "no Preference.xml written at close";
    EXPECT_DOUBLE_EQ(plist(preferencesFile).get("MonitorGammma").realValue(0), 2.2);
    const auto fromFile = run("file", false, true, 2.2);
    const auto cancelled = run("cancelled", true, false, 0);
    ASSERT_FALSE(viaDialog.empty());
    EXPECT_EQ(viaDialog.back(), fromFile.back());
    EXPECT_NE(viaDialog.back(), cancelled.back());
}

}  // namespace
