// The mouse on the basic tab's preview end to end: the installed twain-scan opens the simulated
// sim-ccd2's window on the headless backend, previews the photographs, drags a frame in the empty
// part of the preview view, reads the cursor outside and inside it, turns the preview left with the
// toolbar button and closes.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/testing/installed_copy.h"
#include "platform/ui/testing/golden.h"

namespace {

namespace fs = std::filesystem;

struct HostRun {
    int exitCode = -1;
    std::string output;
    fs::path work;
};

HostRun scan(const ql_testing::InstalledCopy& install, const std::string& script) {
    HostRun r;
    const fs::path prefix = install.path();
    r.work = prefix / "run-drag";
    for (const char* folder : {"home", "tmp", "handover"}) fs::create_directories(r.work / folder);
    const std::string command =
        "cd '" + r.work.string() + "' && env QL_SIM='model=sim-ccd2' HOME='" + (r.work / "home").string() +
        "' TMPDIR='" + (r.work / "tmp").string() + "' QL_RMPS_FOLDER='" + (r.work / "handover").string() +
        "' QL_SIM_LIBRARY='" + (prefix / "lib/libql_sim.so").string() + "' '" + (prefix / "bin/twain-scan").string() +
        "' --trace --sim-scene photos --ui-script '" + std::string(QL_TEST_DIR) + "/testdata/" + script + "' 2>&1";
    const ql_testing::CommandRun done = ql_testing::runCommand(command);
    r.output = done.output;
    r.exitCode = done.status;
    return r;
}

::testing::AssertionResult sameAsGolden(const fs::path& shot, const std::string& name) {
    const std::string golden = std::string(QL_TEST_DIR) + "/testdata/goldens/" + name + ".png";
    if (ui::testing::updatingGoldens() && fs::exists(shot))
        fs::copy_file(shot, golden, fs::copy_options::overwrite_existing);
    return ui::testing::matchesGoldenFile(shot.string(), golden);
}

}  // namespace

TEST(uim_preview_mouse_e2e, ADragOnThePreviewDrawsAFrameThatTurnsWithIt) {
    const ql_testing::InstalledCopy install(QL_BINARY_DIR, "preview-drag");
    ASSERT_TRUE(install.ok()) << install.error();
    const HostRun run = scan(install, "preview_drag.ui");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("cursor at ZEZ1800_PreviewView 20 20: crosshair"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("cursor at ZEZ1800_PreviewView 160 115: CursMove.tif"), std::string::npos) << run.output;
    EXPECT_TRUE(sameAsGolden(run.work / "drawn.png", "preview_drag_drawn"));
    EXPECT_TRUE(sameAsGolden(run.work / "turned.png", "preview_drag_turned"));
}
