// The road of the crop judges: the installed host scans the simulated sim-ccd2 with a generated
// document laid on its lid. An automatic scan (CCAP_AUTOSCAN 1) of a printed page: the multi-crop
// search finds the pictures, the result checks judge the sheet one document, and one page comes out
// the size of the sheet. An automatic orientation scan (CCAP_AUTOROTATEIMAGE 3) of a card laid into
// the corner: the judge's answer makes the page landscape or portrait as the card lies.
#include <gtest/gtest.h>
#include <tiffio.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "filters/crop_geometry/mc2plus/testing/printed_page.h"
#include "platform/testing/installed_copy.h"

namespace fs = std::filesystem;

namespace {

struct ScanRun {
    int exitCode = -1;
    std::string output;
};

class PrintedPageRoad : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        install_.emplace(QL_BINARY_DIR, "mc2p-road");
        installed_ = install_->ok();
    }
    static void TearDownTestSuite() { install_.reset(); }

    ScanRun scan(const std::string& args, const std::string& sim) const {
        const fs::path prefix = root(), work = prefix / "run";
        fs::create_directories(work / "home");
        fs::create_directories(work / "tmp");
        fs::create_directories(work / "handover");
        const std::string command = "cd '" + work.string() + "' && env QL_SIM='" + sim + "' HOME='" +
                                    (work / "home").string() + "' TMPDIR='" + (work / "tmp").string() +
                                    "' QL_RMPS_FOLDER='" + (work / "handover").string() + "' QL_SIM_LIBRARY='" +
                                    (prefix / "lib/libql_sim.so").string() + "' '" +
                                    (prefix / "bin/twain-scan").string() + "' " + args + " 2>&1";
        ScanRun run;
        const ql_testing::CommandRun done = ql_testing::runCommand(command);
        run.output = done.output;
        run.exitCode = done.status;
        return run;
    }
    fs::path out(const std::string& name) const { return root() / "run" / name; }

    // The width and length of a written page; 0, 0 when there is none.
    static std::pair<std::uint32_t, std::uint32_t> sizeOf(const fs::path& file) {
        std::uint32_t width = 0, length = 0;
        if (TIFF* tiff = TIFFOpen(file.c_str(), "r")) {
            TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
            TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &length);
            TIFFClose(tiff);
        }
        return {width, length};
    }

    static fs::path root() { return fs::path(install_->path()); }

    static std::optional<ql_testing::InstalledCopy> install_;
    static bool installed_;
};
std::optional<ql_testing::InstalledCopy> PrintedPageRoad::install_;
bool PrintedPageRoad::installed_ = false;

TEST_F(PrintedPageRoad, ThePrintedPageComesOutAsOneSheet) {
    ASSERT_TRUE(installed_) << install_->error();
    constexpr int kDpi = 300;
    const fs::path page = root() / "printed-page.ppm";
    ASSERT_TRUE(printed_page::write(page.string()));
    const ScanRun run = scan("--no-ui --resolution 300 --mode color --cap CCAP_AUTOSCAN=1 --pages -1 -o page%d.tiff",
                             "model=sim-ccd2;document=" + page.string() + "," + std::to_string(printed_page::kDpi));
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const auto [width, length] = sizeOf(out("page1.tiff"));
    ASSERT_GT(width, 0u) << "no page\n" << run.output;
    const double tolerance = 2.0 / 25.4 * kDpi;
    EXPECT_NEAR(double(width), printed_page::kWidth * kDpi, tolerance);
    EXPECT_NEAR(double(length), printed_page::kHeight * kDpi, tolerance);
    EXPECT_FALSE(fs::exists(out("page2.tiff"))) << "the pictures were scanned one by one";
}

// A 55 x 91 mm card in the platen's corner, across (long side along the top) or along, at 100 dpi.
bool writeCard(const fs::path& path, bool across) {
    constexpr int kSide = 400;
    const int w = across ? 358 : 217, h = across ? 217 : 358;
    std::vector<std::uint8_t> rgb(std::size_t{kSide} * kSide * 3, 250);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = &rgb[(std::size_t(y) * kSide + x) * 3];
            p[0] = static_cast<std::uint8_t>(70 + (x * 5 + y) % 60), p[1] = 90,
            p[2] = static_cast<std::uint8_t>(120 + y % 50);
        }
    std::ofstream file(path, std::ios::binary);
    file << "P6\n" << kSide << " " << kSide << "\n255\n";
    file.write(reinterpret_cast<const char*>(rgb.data()), static_cast<std::streamsize>(rgb.size()));
    return static_cast<bool>(file);
}

TEST_F(PrintedPageRoad, TheCardsOrientationDecidesThePage) {
    ASSERT_TRUE(installed_) << install_->error();
    for (const bool across : {true, false}) {
        SCOPED_TRACE(across ? "across" : "along");
        const fs::path card = root() / (across ? "card-across.ppm" : "card-along.ppm");
        ASSERT_TRUE(writeCard(card, across));
        const std::string name = across ? "across.tiff" : "along.tiff";
        fs::remove(out(name));
        // The frame asked is the card's landscape size; the judge decides what is scanned.
        const ScanRun run =
            scan("--no-ui --resolution 300 --mode color --cap CCAP_AUTOROTATEIMAGE=3 --frame 0,0,3.58,2.17 -o " + name,
                 "model=sim-ccd2;document=" + card.string() + ",100");
        ASSERT_EQ(run.exitCode, 0) << run.output;
        const auto [width, length] = sizeOf(out(name));
        ASSERT_GT(width, 0u) << "no page\n" << run.output;
        if (across) {
            EXPECT_GT(width, length) << "landscape";
        } else {
            EXPECT_LT(width, length) << "portrait";
        }
    }
}

}  // namespace
