// The basic tab's state across two runs of the installed twain-scan on sim-ccd2: the first run
// chooses a source, the screen destination and a fixed output size (which makes a frame) and
// closes; the second run opens with the same source, destination, output size and frame, and
// closing it again writes the same state.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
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
    const std::string command = "cd '" + work.string() + "' && env QL_SIM='model=sim-ccd2' HOME='" +
                                (work / "home").string() + "' TMPDIR='" + (work / "tmp").string() +
                                "' QL_RMPS_FOLDER='" + (work / "handover").string() + "' QL_SIM_LIBRARY='" +
                                (prefix / "lib/libql_sim.so").string() + "' '" + (prefix / "bin/twain-scan").string() +
                                "' --source '" + (prefix / "bundles/twain_source.plugin").string() +
                                "' --ui --trace --sim-scene chart --ui-script '" + std::string(QL_TEST_DIR) +
                                "/testdata/" + script + "' 2>&1";
    FILE* p = popen(command.c_str(), "r");
    if (!p) return r;
    char buffer[1024];
    while (std::fgets(buffer, sizeof buffer, p)) r.output += buffer;
    const int status = pclose(p);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

std::string text(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The basic tab's part of the window-state file under the home folder; null when there is none.
cf::Dictionary savedBasicTab(const fs::path& home) {
    for (const auto& e : fs::recursive_directory_iterator(home))
        if (e.path().filename() == "InitSetting.xml") {
            const auto root = cf::readPlistFile(e.path().string());
            const cf::Dictionary d = root ? root->dictionary() : cf::Dictionary::null();
            return d ? d.get("StandardMode").dictionary() : cf::Dictionary::null();
        }
    return cf::Dictionary::null();
}

TEST(uim_basic_state_e2e, TheNextRunStartsWithTheChosenSourceDestinationSizeAndFrame) {
    const ql_testing::InstalledCopy install(QL_BINARY_DIR, "basic-state-e2e");
    ASSERT_TRUE(install.ok()) << install.error();
    const fs::path work = install.path() / "run-state";
    for (const char* folder : {"home", "tmp", "handover"}) fs::create_directories(work / folder);

    const HostRun first = run(install, work, "basic_state_first.ui");
    ASSERT_EQ(first.exitCode, 0) << first.output;
    const cf::Dictionary chosen = savedBasicTab(work / "home");
    ASSERT_TRUE(chosen) << "the window-state file keeps the basic tab\n" << first.output;
    EXPECT_EQ(chosen.get("ImageSource").intValue(), 0);
    EXPECT_EQ(chosen.get("Destination").intValue(), 1);
    const cf::Array crops = chosen.get("CropList").array();
    ASSERT_TRUE(crops && crops.size() == 1) << "the fixed size made one frame";
    EXPECT_NE(crops.at(0).dictionary().get("OutputSize").intValue(), 0);

    const HostRun second = run(install, work, "basic_state_second.ui");
    ASSERT_EQ(second.exitCode, 0) << second.output;
    EXPECT_EQ(text(work / "restored.txt"), text(work / "chosen.txt")) << "the same window, frame and pop-ups";
    EXPECT_EQ(savedBasicTab(work / "home"), chosen) << "closing again keeps the same state";
}

}  // namespace
