// A Cancel in the progress window, end to end: the installed twain-scan scans a colour letter page
// at 300 dpi from the simulated sim-ccd2 without the driver's main window, and a script presses
// the progress window's Cancel once the bar has passed 90. The transfer ends with TWRC_CANCEL, the
// scanner is released and the job ended, and nothing of the page is left behind.
//
// The simulated scanner paces its data chunks as a real one does, so the page is still being read
// while the host takes its strips and gives the main loop its turns between them.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/testing/installed_copy.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> filesIn(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
        if (it->is_regular_file()) names.push_back(it->path().string());
    return names;
}

std::string readAll(const fs::path& path) {
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(uim_progress_cancel_e2e, ACancelFromTheProgressWindowEndsTheTransfer) {
    ql_testing::InstalledCopy install(QL_BINARY_DIR, "progress-cancel");
    ASSERT_TRUE(install.ok()) << install.error();
    const fs::path prefix = install.path(), work = prefix / "run";
    for (const char* folder : {"home", "tmp", "handover"}) fs::create_directories(work / folder);
    const fs::path log = work / "sim.log";
    const std::string script = std::string(QL_TEST_DIR) + "/testdata/cancel.txt";
    const std::string command =
        "cd '" + work.string() + "' && env QL_SIM='model=sim-ccd2;raw=pace:50;log=" + log.string() + "' HOME='" +
        (work / "home").string() + "' TMPDIR='" + (work / "tmp").string() + "' QL_RMPS_FOLDER='" +
        (work / "handover").string() + "' QL_SIM_LIBRARY='" + (prefix / "lib/libql_sim.so").string() + "' '" +
        (prefix / "bin/twain-scan").string() + "' --no-ui --trace --mode color --resolution 300 --ui-script '" +
        script + "' -o page.tiff 2>&1";
    std::string output;
    FILE* p = popen(command.c_str(), "r");
    ASSERT_TRUE(p);
    char buffer[1024];
    while (std::fgets(buffer, sizeof buffer, p)) output += buffer;
    const int status = pclose(p);
    const int exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;

    EXPECT_NE(exitCode, 0) << output;
    EXPECT_NE(output.find("DAT_IMAGEMEMXFER/MSG_GET -> TWRC_CANCEL"), std::string::npos) << output;
    // twain-scan's own failure line names it too.
    EXPECT_NE(output.find("failed: TWRC_CANCEL"), std::string::npos) << output;
    EXPECT_EQ(output.find("script line"), std::string::npos) << output;
    // The scanner was released after the last data and the job ended.
    const std::string commands = readAll(log);
    const std::size_t lastRead = commands.rfind("> D4 ");
    ASSERT_NE(lastRead, std::string::npos) << commands;
    const std::size_t release = commands.find("> EF ", lastRead);
    EXPECT_NE(release, std::string::npos) << commands.substr(lastRead);
    EXPECT_NE(commands.find("> xml EndJob", release == std::string::npos ? lastRead : release), std::string::npos)
        << commands.substr(lastRead);
    // No page, no part of one, and the scan module's temporary folder is empty.
    EXPECT_FALSE(fs::exists(work / "page.tiff"));
    for (const std::string& f : filesIn(work)) EXPECT_EQ(f.find(".part-"), std::string::npos) << f;
    EXPECT_TRUE(filesIn(work / "tmp").empty());
}

}  // namespace
