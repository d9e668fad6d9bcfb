// The basic tab end to end: the installed twain-scan opens each simulated model's window headless,
// the basic tab shows as its golden, Preview brings the preview of the chart, a switch to the
// advanced tab and back (each confirmed in its message) brings the basic tab back, and Close ends
// the run with no thread left. sim-cis goes back to the basic tab without asking, so its run
// leaves the switch out.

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

// The models whose way back to the basic tab asks too.
bool switchesTabs(const std::string& model) { return model != "sim-cis"; }

struct HostRun {
    int exitCode = -1;
    std::string output;
    fs::path work;
};

// sim-ccd2 is the source the host opens by default; the others have bundles of their own.
std::string bundleOf(const std::string& model) {
    return model == "sim-ccd2" ? "twain_source.plugin" : "twain_source-" + model + ".plugin";
}

HostRun run(const ql_testing::InstalledCopy& install, const std::string& model) {
    HostRun r;
    const fs::path prefix = install.path();
    r.work = prefix / ("run-" + model);
    for (const char* folder : {"home", "tmp", "handover"}) fs::create_directories(r.work / folder);
    const std::string command =
        "cd '" + r.work.string() + "' && env QL_SIM='model=" + model + "' HOME='" + (r.work / "home").string() +
        "' TMPDIR='" + (r.work / "tmp").string() + "' QL_RMPS_FOLDER='" + (r.work / "handover").string() +
        "' QL_SIM_LIBRARY='" + (prefix / "lib/libql_sim.so").string() + "' '" + (prefix / "bin/twain-scan").string() +
        "' --source '" + (prefix / "bundles" / bundleOf(model)).string() +
        "' --ui --trace --sim-scene chart --ui-script '" + std::string(QL_TEST_DIR) + "/testdata/" +
        (switchesTabs(model) ? "basic_tab_switch.ui" : "basic_tab.ui") + "' 2>&1";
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

TEST_P(uim_basic_e2e, ShowsPreviewsAndCloses) {
    const ql_testing::InstalledCopy install(QL_BINARY_DIR, "basic-e2e-" + GetParam());
    ASSERT_TRUE(install.ok()) << install.error();
    const HostRun r = run(install, GetParam());
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("threads left: 0"), std::string::npos) << r.output;
    const std::string golden = std::string(QL_TEST_DIR) + "/testdata/goldens/basic_e2e_" + GetParam() + ".png";
    if (ui::testing::updatingGoldens() && fs::exists(r.work / "shown.png"))
        fs::copy_file(r.work / "shown.png", golden, fs::copy_options::overwrite_existing);
    EXPECT_TRUE(ui::testing::matchesGoldenFile((r.work / "shown.png").string(), golden));
    ASSERT_TRUE(fs::exists(r.work / "previewed.png")) << r.output;
    EXPECT_FALSE(samePixels(r.work / "shown.png", r.work / "previewed.png")) << "the preview shows";
    if (!switchesTabs(GetParam())) return;
    ASSERT_TRUE(fs::exists(r.work / "back.png")) << r.output;
    const auto back = ui::imageRepsWithContentsOfFile((r.work / "back.png").string());
    const auto shown = ui::imageRepsWithContentsOfFile((r.work / "shown.png").string());
    ASSERT_FALSE(back.empty() || shown.empty());
    EXPECT_EQ(back.front()->pixelsWide(), shown.front()->pixelsWide()) << "the basic tab's window again";
}

INSTANTIATE_TEST_SUITE_P(Models, uim_basic_e2e, ::testing::Values("sim-cis", "sim-ccd2", "sim-ccd4"),
                         [](const auto& info) {
                             std::string n = info.param;
                             for (char& c : n)
                                 if (c == '-') c = '_';
                             return n;
                         });

}  // namespace
