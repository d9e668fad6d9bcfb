// The harness against the simulated scanner through the real low-level driver: every interface
// version opens with its calling order and scans, directly and through a read-ahead stream.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "devices/mld/mld_interface.h"
#include "devices/mld/tools/harness.h"
#include "platform/cf/plist.h"
#include "platform/testing/pnm_file.h"
#include "platform/testing/temp_folder.h"
#include "scan_module/session/sm_param.h"
#include "scan_module/testing/model_layout.h"

namespace {

using ql_testing::PnmImage;
using ql_testing::readPnm;

// Lines of `page` that differ from the top-left corner of the simulator's reference.
std::vector<std::uint32_t> differingLines(const PnmImage& page, const PnmImage& reference) {
    std::vector<std::uint32_t> lines;
    for (std::uint32_t y = 0; y < page.height; ++y) {
        const std::size_t n = std::size_t{page.width} * page.bytesPerPixel();
        if (y >= reference.height || page.width > reference.width ||
            page.bytesPerPixel() != reference.bytesPerPixel() ||
            std::memcmp(page.data.data() + y * n,
                        reference.data.data() + std::size_t{y} * reference.width * reference.bytesPerPixel(), n) != 0)
            lines.push_back(y);
    }
    return lines;
}

TEST(MLDHarness, ArgumentsAreChecked) {
    mld_harness::Options o;
    std::string error;
    const char* good[] = {"mld_harness", "--smparam", "S.plist",      "--dpi", "600",
                          "--answer",    "9=1",       "--read-ahead", "4096"};
    ASSERT_TRUE(mld_harness::parseArguments(9, good, &o, &error)) << error;
    EXPECT_EQ(o.resolution, 600);
    EXPECT_EQ(o.answers.at(9), 1);
    EXPECT_EQ(o.readAhead, 4096);
    const char* bad[] = {"mld_harness", "--smparam", "S.plist", "--dpi", "high"};
    EXPECT_FALSE(mld_harness::parseArguments(5, bad, &o, &error));
    const char* missing[] = {"mld_harness", "--dpi"};
    EXPECT_FALSE(mld_harness::parseArguments(2, missing, &o, &error));
}

// Every version with its calling order, directly and through a read-ahead stream, delivers the
// document the simulator shows through the tone table it was sent.
TEST(MLDHarness, EveryVersionScansWhatTheSimulatorShows) {
    const ql_testing::TempFolder temp("mld_harness");
    const std::filesystem::path dir = temp.path();
    const std::string reference = (dir / "reference.pnm").string();
    // A document with every level in every channel; the window the driver asks for (128 × 24 with
    // the colour gaps) covers it exactly.
    const std::string image = (dir / "document.ppm").string();
    std::vector<std::uint8_t> document(128 * 24 * 3);
    for (std::size_t i = 0; i < document.size(); ++i) document[i] = static_cast<std::uint8_t>(i * 7 + i / 384);
    std::ofstream(image, std::ios::binary) << "P6\n128 24\n255\n" << std::string(document.begin(), document.end());
    setenv("QL_SIM", ("model=sim-ccd2;image=" + image + ";reference=" + reference).c_str(), 1);
    std::vector<std::uint8_t> shown[2];  // the reference at gamma 1.0 and 2.2
    for (const auto& v : kMLDInterfaceVersions) {
        for (const bool readAhead : {false, true}) {
            if (readAhead && v.tableVersion < 2) continue;  // the read-ahead slots come with version 2
            for (const double gamma : {1.0, 2.2}) {
                SCOPED_TRACE(std::string(v.interfaceID) + (readAhead ? " with read-ahead" : "") + " gamma " +
                             std::to_string(gamma));
                std::filesystem::remove(reference);
                mld_harness::Options o;
                o.smparam = std::string(QL_SOURCE_DIR) + "/resources/models/sim-ccd2/SMPARAM.plist";
                o.bundles = QL_BUNDLE_DIR;
                o.interfaceID = std::string(v.interfaceID);
                o.width = 120;
                o.height = 16;
                o.gamma = gamma;
                o.output = (dir / "page.pnm").string();
                if (readAhead) {
                    o.readAhead = 4 * 120 * 3;
                    o.readAheadFile = (dir / "ahead.tmp").string();
                }
                const mld_harness::Result r = mld_harness::run(o);
                ASSERT_EQ(r.status, 0u) << r.failedStep << " " << std::hex << r.status << " " << r.error;
                EXPECT_EQ(r.tableVersion, v.tableVersion);
                ASSERT_EQ(r.pages.size(), 1u);
                EXPECT_EQ(r.pages[0].lines, 16u);
                const PnmImage page = readPnm(o.output), shows = readPnm(reference);
                ASSERT_EQ(page.width, 120u);
                ASSERT_EQ(page.height, 16u);
                ASSERT_FALSE(shows.data.empty()) << "the simulator wrote no reference";
                EXPECT_EQ(differingLines(page, shows), std::vector<std::uint32_t>{});
                // An identity table, sent and applied, leaves every level as it is.
                if (gamma == 1.0) {
                    EXPECT_EQ(shows.data, document);
                }
                std::vector<std::uint8_t>& seen = shown[gamma == 1.0 ? 0 : 1];
                if (seen.empty()) seen = shows.data;
                EXPECT_EQ(seen, shows.data) << "the same document through the same table";
            }
        }
    }
    // The 2.2 table reached the scanner: the two references differ.
    EXPECT_NE(shown[0], shown[1]);
    unsetenv("QL_SIM");
}

// Where `page` lies in the top lines of the reference: its left edge, or -1. The driver starts
// the window at a step at or left of the area, so the page may begin a few pixels in.
int placeInReference(const PnmImage& page, const PnmImage& reference) {
    if (page.bytesPerPixel() != reference.bytesPerPixel() || page.width > reference.width ||
        page.height > reference.height)
        return -1;
    const std::size_t n = std::size_t{page.width} * page.bytesPerPixel();
    for (std::uint32_t x = 0; x + page.width <= reference.width; ++x) {
        bool all = true;
        for (std::uint32_t y = 0; y < page.height && all; ++y)
            all =
                std::memcmp(page.data.data() + y * n,
                            reference.data.data() + (std::size_t{y} * reference.width + x) * reference.bytesPerPixel(),
                            n) == 0;
        if (all) return static_cast<int>(x);
    }
    return -1;
}

// A feeder job on three sheets, with the fast feeder's pre-read and without: three pages, each
// the sheet the simulator pulled in for it, in order; asking for a fourth finds the feeder empty.
TEST(MLDHarness, AFeederJobDeliversTheSheetsInOrder) {
    const ql_testing::TempFolder temp("mld_feeder");
    const std::filesystem::path dir = temp.path();
    const std::string reference = (dir / "sheet.pnm").string();
    setenv("QL_SIM", ("model=sim-ccd2;feeder=3;reference=" + reference).c_str(), 1);
    for (const int fast : {0, 1}) {
        SCOPED_TRACE(fast ? "fast feeder" : "page by page");
        mld_harness::Options o;
        o.smparam = std::string(QL_SOURCE_DIR) + "/resources/models/sim-ccd2/SMPARAM.plist";
        o.bundles = QL_BUNDLE_DIR;
        o.inputSource = 1;
        o.fastFeeder = fast;
        // The smallest page the feeder takes, at 75 dpi.
        o.resolution = 75;
        o.width = o.height = 430;
        o.pages = 4;
        o.output = (dir / "page.pnm").string();
        const mld_harness::Result r = mld_harness::run(o);
        EXPECT_EQ(r.failedStep, "smif_scan_StartScan");
        EXPECT_EQ(r.status, kMLDStatusDevice | (105u << 8)) << std::hex << r.status << " " << r.error;
        ASSERT_EQ(r.pages.size(), 3u);
        std::vector<std::uint8_t> previous;
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE("page " + std::to_string(i + 1));
            const std::string suffix = i ? "-" + std::to_string(i + 1) : "";
            const PnmImage page = readPnm(r.pages[i].path);
            const PnmImage sheet = readPnm((dir / ("sheet" + suffix + ".pnm")).string());
            ASSERT_EQ(page.height, 430u);
            EXPECT_GE(placeInReference(page, sheet), 0) << "not the sheet pulled in for it";
            EXPECT_NE(page.data, previous) << "the same sheet again";
            previous = page.data;
        }
        for (int i = 0; i < 3; ++i)
            std::filesystem::remove(dir / ("sheet" + (i ? "-" + std::to_string(i + 1) : std::string()) + ".pnm"));
    }
    unsetenv("QL_SIM");
}

// The lines of every window the scanner was set up with (0xD8, data bytes 24 to 27), in order,
// from the simulator's log.
std::vector<std::uint32_t> setUpLines(const std::string& log) {
    std::ifstream in(log);
    std::vector<std::uint32_t> lines;
    bool setUp = false;
    for (std::string line; std::getline(in, line);) {
        if (setUp && line.rfind("  data ", 0) == 0) {
            std::istringstream hex(line.substr(7));
            std::vector<std::uint32_t> b;
            for (std::string byte; hex >> byte;) b.push_back(static_cast<std::uint32_t>(std::stoul(byte, nullptr, 16)));
            if (b.size() >= 28) lines.push_back(b[24] << 24 | b[25] << 16 | b[26] << 8 | b[27]);
        }
        setUp = line.rfind("> D8 ", 0) == 0;
    }
    return lines;
}

// Sheets shorter than the window: with the fast feeder's automatic length (mode 2) the pre-read
// measures page 1 and sets pages 2 and 3 up with that height; with the fast feeder alone (1) and
// page by page (0) every page is set up with the window asked for. In every mode each page ends
// where its sheet ends and is, up to there, the sheet pulled in for it.
TEST(MLDHarness, AutomaticLengthSetsLaterPagesUpWithTheFirstPagesHeight) {
    const ql_testing::TempFolder temp("mld_length");
    const std::filesystem::path dir = temp.path();
    const std::string log = (dir / "sim.log").string(), reference = (dir / "sheet.pnm").string();
    // 450 lines at 75 dpi are still above the feeder's least page length.
    setenv("QL_SIM", ("model=sim-ccd2;feeder=3:450;log=" + log + ";reference=" + reference).c_str(), 1);
    for (const int mode : {0, 1, 2}) {
        SCOPED_TRACE("fast feeder mode " + std::to_string(mode));
        std::filesystem::remove(log);
        mld_harness::Options o;
        o.smparam = std::string(QL_SOURCE_DIR) + "/resources/models/sim-ccd2/SMPARAM.plist";
        o.bundles = QL_BUNDLE_DIR;
        o.inputSource = 1;
        o.fastFeeder = mode;
        o.resolution = 75;
        o.width = 430;
        o.height = 600;
        o.pages = 3;
        o.output = (dir / "page.pnm").string();
        const mld_harness::Result r = mld_harness::run(o);
        ASSERT_EQ(r.status, 0u) << r.failedStep << " " << std::hex << r.status << " " << r.error;
        ASSERT_EQ(r.pages.size(), 3u);
        const std::vector<std::uint32_t> setUp = setUpLines(log);
        ASSERT_EQ(setUp.size(), 3u);
        // The scanner's window is longer than the page by the sensor's line delays.
        ASSERT_GE(setUp[0], 600u);
        const std::uint32_t delay = setUp[0] - 600;
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE("page " + std::to_string(i + 1));
            const std::string suffix = i ? "-" + std::to_string(i + 1) : "";
            const PnmImage sheet = readPnm((dir / ("sheet" + suffix + ".pnm")).string());
            ASSERT_EQ(sheet.height, 450u);
            ASSERT_EQ(r.pages[i].measuredLines, sheet.height - delay);
            PnmImage page = readPnm(r.pages[i].path);
            ASSERT_GE(page.height, r.pages[i].measuredLines);
            page.height = r.pages[i].measuredLines;
            page.data.resize(std::size_t{page.width} * page.height * page.bytesPerPixel());
            EXPECT_GE(placeInReference(page, sheet), 0) << "not the sheet pulled in for it";
        }
        const std::uint32_t later = mode == 2 ? r.pages[0].measuredLines + delay : setUp[0];
        EXPECT_EQ(setUp[1], later);
        EXPECT_EQ(setUp[2], later);
    }
    unsetenv("QL_SIM");
}

// The scan module's own reader loads both drivers (and the filter plug-ins the list names) from one
// SMPARAM, laid out as the data source packs it (the bundles three folders up), and the table
// follows the "MLD" entry's identifier.
TEST(MLDHarness, TheScanModuleLoadsBothDriversFromOneParameterList) {
    const ql_testing::TempFolder temp("mld_smparam");
    const std::filesystem::path root = temp.path();
    const std::filesystem::path path = sm_testing::layOutModel(root, "sim-ccd2");
    for (const auto& v : kMLDInterfaceVersions) {
        SCOPED_TRACE(v.interfaceID);
        auto list = cf::readPlistFile(path.string());
        ASSERT_TRUE(list);
        list->dictionary().get("MLD").dictionary().set("Interface", cf::Value(v.interfaceID));
        std::ofstream(path, std::ios::trunc) << *cf::writePlist(*list);
        std::unique_ptr<SPAM> spam = GetSMParameters(path.c_str());
        ASSERT_TRUE(spam);
        ASSERT_TRUE(spam->MLD && spam->LLD);
        const MLDFunctionTable* t = MLDTableOf(spam->MLD->interface);
        ASSERT_NE(t, nullptr);
        for (int slot : {34, 46, 58, 62, 65}) {
            void* p;
            std::memcpy(&p, reinterpret_cast<const char*>(t) + slot * sizeof(void*), sizeof p);
            EXPECT_EQ(p != nullptr, MLDSlotInVersion(slot, v.tableVersion)) << slot;
        }
        freeSPAM(spam);
    }
}

}  // namespace
