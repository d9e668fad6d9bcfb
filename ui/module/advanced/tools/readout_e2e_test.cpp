// The read-out end to end: twain-scan on sim-ccd2 with the chart scene, headless; after a preview
// the histogram dialog's eyedropper reads the grey ramp under the pointer, the same after the
// toolbar's mirror and right turn, and the window closes with status 0.
//
// Disabled: the dialog opens and its read-out follows the pointer, but while the eyedropper is on
// the toolbar's mirror and turn buttons carry no tool tip for the script to find them by.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/testing/installed_copy.h"

namespace {

namespace fs = std::filesystem;

std::string readFile(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The value the dump shows in the field after the title text, "" when there is none.
std::string valueAfter(const std::string& tree, const std::string& title) {
    const std::size_t at = tree.find("\"text\": \"" + title + "\"");
    if (at == std::string::npos) return "";
    const std::size_t next = tree.find("\"text\": \"", at + 1);
    if (next == std::string::npos) return "";
    const std::size_t start = next + 9, end = tree.find('"', start);
    return tree.substr(start, end - start);
}

TEST(adv_tools_e2e, DISABLED_TheEyedropperReadsTheRampAndKeepsItAfterMirrorAndTurn) {
    ql_testing::InstalledCopy install(QL_BINARY_DIR, "advanced-readout");
    ASSERT_TRUE(install.ok()) << install.error();
    const fs::path prefix = install.path(), work = prefix / "run";
    for (const char* folder : {"home", "tmp"}) fs::create_directories(work / folder);
    const std::string script = std::string(QL_TEST_DIR) + "/testdata/readout.ui";
    const std::string command = "cd '" + work.string() + "' && env QL_SIM='model=sim-ccd2' HOME='" +
                                (work / "home").string() + "' TMPDIR='" + (work / "tmp").string() +
                                "' QL_SIM_LIBRARY='" + (prefix / "lib/libql_sim.so").string() + "' '" +
                                (prefix / "bin/twain-scan").string() + "' --ui --sim-scene chart --ui-script '" +
                                script + "' -o page.tiff 2>&1";
    const ql_testing::CommandRun run = ql_testing::runCommand(command);
    const std::string& output = run.output;
    EXPECT_EQ(run.status, 0) << output;
    EXPECT_EQ(output.find("script line"), std::string::npos) << output;
    const std::string plain = readFile(work / "plain.json"), turned = readFile(work / "turned.json");
    const std::string red = valueAfter(plain, "R:");
    EXPECT_FALSE(red.empty()) << plain;
    EXPECT_EQ(red, valueAfter(plain, "G:")) << "a grey patch";
    EXPECT_EQ(valueAfter(turned, "R:"), red);
}

}  // namespace
