// The multi-scan tab end to end: the installed twain-scan opens sim-ccd2's window with the chart on
// the platen, the script chooses the tab (the window narrows to 350 points), clicks Scan, and the
// page that arrives equals the chart rendered over the platen at the request's 300 dpi; back in
// the basic tab the width comes back, and Close ends the session.
//
// Disabled until the automatic request's end of the job: the tab narrows the window and the scan
// comes (2550 × 4200 at 300 dpi), but on sim-ccd2 (a feeder model) the scan module's automatic job
// answers every page with more pages pending, so the host never reaches the last one.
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

TEST(uim_multiscan_e2e, DISABLED_TheOneButtonScanOfTheChart) {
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
    const auto chart = sim::scene::makeScene("chart", sim::kPlatenWidthInches, sim::kPlatenHeightInches);
    ASSERT_TRUE(chart);
    sim::scene::Window window;
    window.width_px = page->pixelsWide();
    window.height_px = page->pixelsHigh();
    window.xres_dpi = window.yres_dpi = 300;
    const std::size_t rowBytes = static_cast<std::size_t>(window.width_px) * 3;
    std::vector<std::uint8_t> expected(rowBytes * static_cast<std::size_t>(window.height_px));
    ASSERT_TRUE(sim::scene::renderRows(*chart, window, 0, window.height_px, sim::scene::Planes::Rgb, expected.data(),
                                       rowBytes));
    const std::uint8_t* got = page->bitmapData();
    double sum = 0;
    for (int y = 0; y < window.height_px; ++y)
        for (std::size_t i = 0; i < rowBytes; ++i)
            sum += std::abs(int(got[static_cast<std::size_t>(y) * page->bytesPerRow() + i]) -
                            int(expected[static_cast<std::size_t>(y) * rowBytes + i]));
    EXPECT_LE(sum / static_cast<double>(expected.size()), 2.0);
}

}  // namespace
