// The basic tab end to end: the installed twain-scan opens each simulated model's window headless,
// the basic tab shows as its golden, Preview brings the preview, a switch to the advanced tab and
// back leaves the window answering, and Close ends the run with no thread left.
//
// Disabled: not run yet. It needs the whole tree built and installed (each model's golden
// basic_e2e_<model>.png is then made with QL_UI_UPDATE_GOLDENS=1 and looked at).
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/testing/installed_copy.h"
#include "platform/ui/image_file.h"
#include "platform/ui/testing/golden.h"

namespace {

namespace fs = std::filesystem;

struct HostRun {
    int exitCode = -1;
    std::string output;
    fs::path work;
};

HostRun run(const ql_testing::InstalledCopy& install, const std::string& model) {
    HostRun r;
    const fs::path prefix = install.path();
    r.work = prefix / ("run-" + model);
    for (const char* folder : {"home", "tmp", "handover"}) fs::create_directories(r.work / folder);
    const std::string command = "cd '" + r.work.string() + "' && env QL_SIM='model=" + model + "' HOME='" +
                                (r.work / "home").string() + "' TMPDIR='" + (r.work / "tmp").string() +
                                "' QL_RMPS_FOLDER='" + (r.work / "handover").string() + "' QL_SIM_LIBRARY='" +
                                (prefix / "lib/libql_sim.so").string() + "' '" + (prefix / "bin/twain-scan").string() +
                                "' --ui --trace --sim-scene chart --ui-script '" + std::string(QL_TEST_DIR) +
                                "/testdata/basic_tab.ui' 2>&1";
    FILE* p = popen(command.c_str(), "r");
    if (!p) return r;
    char buffer[1024];
    while (std::fgets(buffer, sizeof buffer, p)) r.output += buffer;
    const int status = pclose(p);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

bool samePixels(const fs::path& a, const fs::path& b) {
    const auto ra = ui::imageRepsWithContentsOfFile(a.string()), rb = ui::imageRepsWithContentsOfFile(b.string());
    if (ra.empty() || rb.empty()) return false;
    const auto& x = *ra.front();
    const auto& y = *rb.front();
    return x.pixelsWide() == y.pixelsWide() && x.pixelsHigh() == y.pixelsHigh() && x.byteCount() == y.byteCount() &&
           std::equal(x.bitmapData(), x.bitmapData() + x.byteCount(), y.bitmapData());
}

class uim_basic_e2e : public ::testing::TestWithParam<std::string> {};

TEST_P(uim_basic_e2e, DISABLED_ShowsPreviewsSwitchesAndCloses) {
    const ql_testing::InstalledCopy install(QL_BINARY_DIR, "basic-e2e-" + GetParam());
    ASSERT_TRUE(install.ok()) << install.error();
    const HostRun r = run(install, GetParam());
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("threads left: 0"), std::string::npos) << r.output;
    EXPECT_TRUE(ui::testing::matchesGoldenFile((r.work / "shown.png").string(),
                                               std::string(QL_TEST_DIR) + "/testdata/goldens/basic_e2e_" + GetParam() +
                                                   ".png"));
    ASSERT_TRUE(fs::exists(r.work / "previewed.png")) << r.output;
    EXPECT_FALSE(samePixels(r.work / "shown.png", r.work / "previewed.png")) << "the preview shows";
    EXPECT_TRUE(fs::exists(r.work / "back.png")) << "the window answered after the switches";
}

INSTANTIATE_TEST_SUITE_P(Models, uim_basic_e2e, ::testing::Values("sim-cis", "sim-ccd2", "sim-ccd4"),
                         [](const auto& info) {
                             std::string n = info.param;
                             for (char& c : n)
                                 if (c == '-') c = '_';
                             return n;
                         });

}  // namespace
