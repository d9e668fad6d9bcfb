// The Scanner tab end to end: the installed twain-scan opens sim-ccd2's window, the script opens
// the Preferences, runs the scanner test and the quiet-time dialog from the Scanner tab (each a
// modal session inside the preferences' own), OKs both and the preferences and closes the window:
// the host ends with 0, leaves no thread behind, and the device got the quiet-time setting it
// reported.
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

TEST(uim_prefs_scanner_e2e, TheScannerTestAndTheQuietTimeFromThePreferences) {
    ql_testing::InstalledCopy install(QL_BINARY_DIR, "prefs-scanner-e2e");
    ASSERT_TRUE(install.ok()) << install.error();
    const fs::path prefix = install.path(), work = prefix / "run";
    for (const char* folder : {"home", "tmp", "handover"}) fs::create_directories(work / folder);
    const std::string script = std::string(QL_TEST_DIR) + "/testdata/prefs_scanner.ui";
    const std::string command =
        "cd '" + work.string() +
        "' && env QL_SIM='model=sim-ccd2;settings=2,22300615;log=" + (work / "sim.log").string() + "' HOME='" +
        (work / "home").string() + "' TMPDIR='" + (work / "tmp").string() + "' QL_RMPS_FOLDER='" +
        (work / "handover").string() + "' QL_SIM_LIBRARY='" + (prefix / "lib/libql_sim.so").string() + "' '" +
        (prefix / "bin/twain-scan").string() + "' --ui --trace --sim-scene chart --ui-script '" + script +
        "' -o page.tiff 2>&1";
    std::string output;
    FILE* p = popen(command.c_str(), "r");
    ASSERT_TRUE(p);
    char buffer[1024];
    while (std::fgets(buffer, sizeof buffer, p)) output += buffer;
    const int status = pclose(p);
    ASSERT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0) << output;
    EXPECT_NE(output.find("threads left: 0"), std::string::npos) << output;
    std::ifstream log(work / "sim.log");
    std::stringstream s;
    s << log.rdbuf();
    // The write of the quiet-time setting (0xF6): mode 2 as read, then the times as read.
    bool written = false;
    for (std::string line; std::getline(s, line);)
        written = written || (line.find("data 02 ") != std::string::npos &&
                              line.find("32 32 33 30 30 36 31 35") != std::string::npos);
    EXPECT_TRUE(written) << "OK wrote the setting it read:\n" << s.str();
}

}  // namespace
