// The basic tab's state across two runs of the installed twain-scan on sim-ccd2: the first run
// chooses a source, the screen destination and a fixed output size (which makes a frame) and
// closes; the second run opens with the same source, destination, output size and frame, and
// closing it again writes the same state.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "platform/cf/plist.h"
#include "platform/testing/installed_copy.h"

namespace {

namespace fs = std::filesystem;

struct HostRun {
    int exitCode = -1;
    std::string output;
};

HostRun run(const ql_testing::InstalledCopy& install, const fs::path& work, const std::string& script) {
    HostRun r;
    const fs::path prefix = install.path();
    const std::string command =
        "cd '" + work.string() + "' && env QL_SIM='model=sim-ccd2' HOME='" + (work / "home").string() + "' TMPDIR='" +
        (work / "tmp").string() + "' QL_RMPS_FOLDER='" + (work / "handover").string() + "' QL_SIM_LIBRARY='" +
        (prefix / "lib/libql_sim.so").string() + "' '" + (prefix / "bin/twain-scan").string() + "' --source '" +
        (prefix / "bundles/twain_source.plugin").string() + "' --ui --trace --sim-scene chart --ui-script '" +
        std::string(QL_TEST_DIR) + "/testdata/" + script + "' 2>&1";
    const ql_testing::CommandRun run = ql_testing::runCommand(command);
    r.output = run.output;
    r.exitCode = run.status;
    return r;
}

std::string text(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The window-state file under the home folder; empty when there is none.
fs::path stateFile(const fs::path& home) {
    for (const auto& e : fs::recursive_directory_iterator(home))
        if (e.path().filename() == "InitSetting.xml") return e.path();
    return {};
}

// The basic tab's part of it; null when there is none.
cf::Dictionary savedBasicTab(const fs::path& home) {
    const fs::path file = stateFile(home);
    const auto root = file.empty() ? std::nullopt : cf::readPlistFile(file.string());
    const cf::Dictionary d = root ? root->dictionary() : cf::Dictionary::null();
    return d ? d.get("StandardMode").dictionary() : cf::Dictionary::null();
}

// The three runs: one that only opens and closes shows where the settings live and a screen
// size of the user's goes there (the model offers none of its own); then the choosing run and
// the run that opens again.
struct ThreeRuns {
    ql_testing::InstalledCopy install{QL_BINARY_DIR, "basic-state-e2e"};
    fs::path work;
    HostRun setUp, first, second;
    cf::Dictionary initial = cf::Dictionary::null(), chosen = cf::Dictionary::null();
    std::string failure;
    ThreeRuns() {
        if (!install.ok()) {
            failure = install.error();
            return;
        }
        work = fs::path(install.path()) / "run-state";
        for (const char* folder : {"home", "tmp", "handover"}) fs::create_directories(work / folder);
        setUp = run(install, work, "basic_state_second.ui");
        initial = savedBasicTab(work / "home");
        const fs::path folder = stateFile(work / "home").parent_path();
        if (setUp.exitCode != 0 || folder.empty()) {
            failure = setUp.output;
            return;
        }
        fs::copy_file(std::string(QL_TEST_DIR) + "/testdata/basic_state_OutputSize.xml", folder / "OutputSize.xml");
        first = run(install, work, "basic_state_first.ui");
        chosen = savedBasicTab(work / "home");
        if (first.exitCode != 0 || !chosen) {
            failure = first.output;
            return;
        }
        second = run(install, work, "basic_state_second.ui");
        if (second.exitCode != 0) failure = second.output;
    }
};

// The window's dump without the output-size pop-up's line.
std::string withoutOutputSizePopUp(const std::string& dump) {
    std::istringstream in(dump);
    std::string line, out;
    while (std::getline(in, line))
        if (line.find("OPSizePopupAction") == std::string::npos) out += line + "\n";
    return out;
}

// The dump's line of the pop-up with that action.
std::string popUpLine(const std::string& dump, const std::string& action) {
    std::istringstream in(dump);
    std::string line;
    while (std::getline(in, line))
        if (line.find(action) != std::string::npos) return line;
    return {};
}

std::string outputSizePopUp(const std::string& dump) { return popUpLine(dump, "OPSizePopupAction"); }

TEST(uim_basic_state_e2e, TheNextRunStartsWithTheChosenSourceDestinationAndFrame) {
    const ThreeRuns r;
    ASSERT_TRUE(r.failure.empty()) << r.failure;
    // The gray photo is neither the model's default source nor the 0 a missing value reads as, so
    // only a restored choice shows it.
    ASSERT_TRUE(r.initial);
    EXPECT_EQ(r.initial.get("ImageSource").intValue(), 1);
    EXPECT_EQ(r.chosen.get("ImageSource").intValue(), 3);
    const std::string sourcePopUp = popUpLine(text(r.work / "restored.txt"), "ImgSrcPopupAction");
    EXPECT_NE(sourcePopUp.find("\"Gray Photo\""), std::string::npos) << sourcePopUp;
    EXPECT_NE(sourcePopUp.find("\"selected\": 3"), std::string::npos) << sourcePopUp;
    EXPECT_EQ(r.chosen.get("Destination").intValue(), 1);
    const cf::Array crops = r.chosen.get("CropList").array();
    ASSERT_TRUE(crops && crops.size() == 1) << "the fixed size made one frame\n" << text(r.work / "chosen.txt");
    EXPECT_EQ(crops.at(0).dictionary().get("OutputSize").intValue(), 102);
    EXPECT_EQ(withoutOutputSizePopUp(text(r.work / "restored.txt")),
              withoutOutputSizePopUp(text(r.work / "chosen.txt")))
        << "the same window, frame and pop-ups";
    EXPECT_EQ(savedBasicTab(r.work / "home"), r.chosen) << "closing again keeps the same state";
}

// The restored window's output-size pop-up shows the restored frame's size.
TEST(uim_basic_state_e2e, TheOutputSizePopUpShowsTheRestoredFramesSize) {
    const ThreeRuns r;
    ASSERT_TRUE(r.failure.empty()) << r.failure;
    EXPECT_EQ(outputSizePopUp(text(r.work / "restored.txt")), outputSizePopUp(text(r.work / "chosen.txt")));
}

}  // namespace
