// The multi-scan tab end to end: the installed twain-scan opens sim-ccd2's window with the chart on
// the platen and an empty feeder, the script chooses the tab (the window narrows to 350 points) and
// goes back to the basic tab (the width comes back), then clicks Scan: the automatic job frames the
// chart on the platen, corrects its tone and delivers it as the one page, and the session ends.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/testing/installed_copy.h"
#include "platform/ui/image_file.h"
#include "sim/scene/scene.h"
#include "sim/sim_scene_page.h"

namespace {

namespace fs = std::filesystem;

std::shared_ptr<ui::BitmapImageRep> readPicture(const fs::path& path) {
    auto reps = ui::imageRepsWithContentsOfFile(path.string());
    return reps.empty() ? nullptr : reps.front();
}

TEST(uim_multiscan_e2e, TheOneButtonScanOfTheChart) {
    ql_testing::InstalledCopy install(QL_BINARY_DIR, "multiscan-e2e");
    ASSERT_TRUE(install.ok()) << install.error();
    const fs::path prefix = install.path(), work = prefix / "run";
    for (const char* folder : {"home", "tmp", "handover"}) fs::create_directories(work / folder);
    const std::string script = std::string(QL_TEST_DIR) + "/testdata/multiscan_scan.ui";
    const std::string command = "cd '" + work.string() + "' && env QL_SIM='model=sim-ccd2' HOME='" +
                                (work / "home").string() + "' TMPDIR='" + (work / "tmp").string() +
                                "' QL_RMPS_FOLDER='" + (work / "handover").string() + "' QL_SIM_LIBRARY='" +
                                (prefix / "lib/libql_sim.so").string() + "' '" + (prefix / "bin/twain-scan").string() +
                                "' --ui --trace --sim-scene chart --ui-script '" + script + "' -o page.tiff 2>&1";
    std::string output;
    FILE* p = popen(command.c_str(), "r");
    ASSERT_TRUE(p);
    char buffer[1024];
    while (std::fgets(buffer, sizeof buffer, p)) output += buffer;
    const int status = pclose(p);
    ASSERT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0) << output;
    EXPECT_NE(output.find("threads left: 0"), std::string::npos) << output;

    const auto multi = readPicture(work / "multi.png"), basic = readPicture(work / "basic.png");
    ASSERT_TRUE(multi && basic) << output;
    EXPECT_EQ(multi->pixelsWide(), 350);
    EXPECT_GT(basic->pixelsWide(), 800) << "the basic tab has its width back";

    const auto page = readPicture(work / "page.tiff");
    ASSERT_TRUE(page) << output;
    ASSERT_EQ(page->bitsPerPixel(), 24);
    // The automatic job frames the document it finds on the platen and corrects its tone (the paper
    // comes out white, the text black), so the page is a corrected window of the platen's render:
    // find where it lies by correlation on a sparse grid, then check the whole page follows the
    // chart there and the paper is white.
    const auto chart = sim::scene::makeScene("chart", sim::kPlatenWidthInches, sim::kPlatenHeightInches);
    ASSERT_TRUE(chart);
    sim::scene::Window window;
    window.width_px = static_cast<int>(std::lround(sim::kPlatenWidthInches * 300));
    window.height_px = static_cast<int>(std::lround(sim::kPlatenHeightInches * 300));
    window.xres_dpi = window.yres_dpi = 300;
    const int pageW = page->pixelsWide(), pageH = page->pixelsHigh();
    ASSERT_LE(pageW, window.width_px);
    ASSERT_LE(pageH, window.height_px);
    EXPECT_GT(pageH, window.height_px * 8 / 10) << "the page, not a part of it";
    const std::size_t rowBytes = static_cast<std::size_t>(window.width_px) * 3;
    std::vector<std::uint8_t> platen(rowBytes * static_cast<std::size_t>(window.height_px));
    ASSERT_TRUE(
        sim::scene::renderRows(*chart, window, 0, window.height_px, sim::scene::Planes::Rgb, platen.data(), rowBytes));
    const std::uint8_t* got = page->bitmapData();
    const auto sampleOfPage = [&](int x, int y, int c) {
        return double(got[static_cast<std::size_t>(y) * page->bytesPerRow() + std::size_t(x) * 3 + std::size_t(c)]);
    };
    const auto sampleOfPlaten = [&](int x, int y, int c) {
        return double(platen[static_cast<std::size_t>(y) * rowBytes + std::size_t(x) * 3 + std::size_t(c)]);
    };
    const auto correlation = [&](int dx, int dy, int step) {
        double sa = 0, sb = 0, saa = 0, sbb = 0, sab = 0, n = 0;
        for (int y = 0; y < pageH; y += step)
            for (int x = 0; x < pageW; x += step)
                for (int c = 0; c < 3; ++c) {
                    const double a = sampleOfPage(x, y, c), b = sampleOfPlaten(x + dx, y + dy, c);
                    sa += a, sb += b, saa += a * a, sbb += b * b, sab += a * b, n += 1;
                }
        const double va = saa - sa * sa / n, vb = sbb - sb * sb / n;
        return va > 0 && vb > 0 ? (sab - sa * sb / n) / std::sqrt(va * vb) : 0.0;
    };
    int bestX = 0, bestY = 0;
    double best = -2;
    for (int dy = 0; dy <= window.height_px - pageH; ++dy)
        for (int dx = 0; dx <= window.width_px - pageW; ++dx)
            if (const double r = correlation(dx, dy, 24); r > best) best = r, bestX = dx, bestY = dy;
    EXPECT_GE(correlation(bestX, bestY, 2), 0.97)
        << "page " << pageW << " x " << pageH << " at " << bestX << ", " << bestY;
    double paper = 0;
    for (int c = 0; c < 3; ++c) paper += sampleOfPage(100, 100, c) / 3;
    EXPECT_GE(paper, 250.0) << "the paper's corner comes out white";
}

}  // namespace
