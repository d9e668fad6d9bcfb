// The advanced tab end to end: the installed twain-scan opens the driver's main window on sim-ccd2
// headless, a script shows the advanced tab and takes its picture, goes back to the basic tab and
// closes the window.
//
// Disabled: the script language has no action for a tab's label yet (a click finds views by
// title, and a tab view's labels are drawn by the tab view, not views of their own). It waits for
// a "click tab LABEL" action of twain-scan's --ui-script; the same run through the module inside
// the test process is adv_object.TheAdvancedTabOfTheModulesWindowOpensAndCloses.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/testing/installed_copy.h"
#include "platform/ui/testing/golden.h"

namespace {

namespace fs = std::filesystem;

TEST(adv_e2e, DISABLED_TheAdvancedTabOpensAndTheWindowClosesFromTheBasicTab) {
    ql_testing::InstalledCopy install(QL_BINARY_DIR, "advanced-tab");
    ASSERT_TRUE(install.ok()) << install.error();
    const fs::path prefix = install.path(), work = prefix / "run";
    for (const char* folder : {"home", "tmp"}) fs::create_directories(work / folder);
    const std::string script = std::string(QL_TEST_DIR) + "/testdata/e2e/advanced_tab.ui";
    const std::string command = "cd '" + work.string() + "' && env QL_SIM='model=sim-ccd2' HOME='" +
                                (work / "home").string() + "' TMPDIR='" + (work / "tmp").string() +
                                "' QL_SIM_LIBRARY='" + (prefix / "lib/libql_sim.so").string() + "' '" +
                                (prefix / "bin/twain-scan").string() + "' --ui --trace --ui-script '" + script +
                                "' -o page.tiff 2>&1";
    std::string output;
    FILE* p = popen(command.c_str(), "r");
    ASSERT_TRUE(p);
    char buffer[1024];
    while (std::fgets(buffer, sizeof buffer, p)) output += buffer;
    const int status = pclose(p);
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0) << output;
    EXPECT_EQ(output.find("script line"), std::string::npos) << output;
    EXPECT_NE(output.find("MSG_CLOSEDSREQ"), std::string::npos) << output;
    EXPECT_TRUE(ui::testing::matchesGoldenFile(
        (work / "advanced.png").string(),
        std::string(QL_TEST_DIR) + "/testdata/goldens/main_window_advanced_sim-ccd2.png"));
}

// The advanced tab switches the device's lamp: choosing colour negative film relays
// "changeInputSourcePost" {InputSource 3}, the simulator is sent the film lamp's lamp-on, the tab
// shows the film-size row, and the platen turns the reflective lamp back on.
//
// Disabled: the image-source pop-up has no items until the tab's menus are filled from the model's
// description (the menus' work); the in-process tests adv_sources.* cover the transitions.
TEST(adv_e2e, DISABLED_ChoosingColourNegativeFilmSwitchesTheLampAndTheRows) {
    ql_testing::InstalledCopy install(QL_BINARY_DIR, "advanced-film");
    ASSERT_TRUE(install.ok()) << install.error();
    const fs::path prefix = install.path(), work = prefix / "run";
    for (const char* folder : {"home", "tmp"}) fs::create_directories(work / folder);
    const std::string script = std::string(QL_TEST_DIR) + "/testdata/e2e/film_source.ui";
    const fs::path log = work / "sim.log";
    const std::string command = "cd '" + work.string() + "' && env QL_SIM='model=sim-ccd2;unit=film:1;log=" +
                                log.string() + "' HOME='" + (work / "home").string() + "' TMPDIR='" +
                                (work / "tmp").string() + "' QL_SIM_LIBRARY='" +
                                (prefix / "lib/libql_sim.so").string() + "' '" + (prefix / "bin/twain-scan").string() +
                                "' --ui --trace --ui-script '" + script + "' -o page.tiff 2>&1";
    std::string output;
    FILE* p = popen(command.c_str(), "r");
    ASSERT_TRUE(p);
    char buffer[1024];
    while (std::fgets(buffer, sizeof buffer, p)) output += buffer;
    const int status = pclose(p);
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0) << output;
    EXPECT_EQ(output.find("script line"), std::string::npos) << output;
    EXPECT_NE(output.find("changeInputSourcePost"), std::string::npos) << output;
    std::string exchanges;
    if (FILE* f = std::fopen(log.c_str(), "r")) {
        while (std::fgets(buffer, sizeof buffer, f)) exchanges += buffer;
        std::fclose(f);
    }
    EXPECT_NE(exchanges.find("D5"), std::string::npos) << "the lamp-on commands";
    EXPECT_TRUE(fs::exists(work / "film.png"));
}

}  // namespace
