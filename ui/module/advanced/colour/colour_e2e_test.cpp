// The advanced tab's window state end to end: the installed twain-scan on sim-ccd2, headless, runs
// twice with one settings folder. The first run opens the histogram dialog on the advanced tab,
// unfolds the exposure section on film, sets Letter, 600 dpi and descreening on the platen, and
// closes; the second comes back on that tab with those settings and the favourite and tone pop-ups
// on their first item, and saves the dialog's state and frame as the first run left them.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/cf/plist.h"
#include "platform/testing/installed_copy.h"
#include "platform/testing/view_dump.h"

namespace {

namespace fs = std::filesystem;

struct HostRun {
    std::string output;
    int status = -1;
};

HostRun runScript(const fs::path& prefix, const fs::path& work, const char* scriptName) {
    HostRun run;
    const std::string script = std::string(QL_TEST_DIR) + "/testdata/e2e/" + scriptName;
    const std::string command =
        "cd '" + work.string() + "' && env QL_SIM='model=sim-ccd2' HOME='" + (work / "home").string() + "' TMPDIR='" +
        (work / "tmp").string() + "' QL_SIM_LIBRARY='" + (prefix / "lib/libql_sim.so").string() + "' '" +
        (prefix / "bin/twain-scan").string() + "' --ui --trace --ui-script '" + script + "' -o page.tiff 2>&1";
    const ql_testing::CommandRun r = ql_testing::runCommand(command);
    run.output = r.output;
    run.status = r.status;
    return run;
}

// The "ExtendMode" dictionary of the window-state file the run left in the home folder.
cf::Dictionary savedExtendMode(const fs::path& home, int* mode) {
    for (const auto& e : fs::recursive_directory_iterator(home)) {
        if (e.path().filename() != "InitSetting.xml") continue;
        const auto root = cf::readPlistFile(e.path().string());
        if (!root) continue;
        const cf::Dictionary state = root->dictionary();
        if (mode) *mode = static_cast<int>(state.get("Mode").intValue(-1));
        return state.get("ExtendMode").dictionary();
    }
    return cf::Dictionary::null();
}

using ql_testing::readTextFile;

TEST(adv_colour_e2e, TheSecondRunShowsTheFirstRunsTabAndKeepsItsDialogFrame) {
    ql_testing::InstalledCopy install(QL_BINARY_DIR, "adv-colour-state");
    ASSERT_TRUE(install.ok()) << install.error();
    const fs::path prefix = install.path(), work = prefix / "run";
    for (const char* folder : {"home", "tmp"}) fs::create_directories(work / folder);

    const HostRun first = runScript(prefix, work, "colour_first.ui");
    ASSERT_EQ(first.status, 0) << first.output;
    int mode = -1;
    const cf::Dictionary saved = savedExtendMode(work / "home", &mode);
    ASSERT_TRUE(saved) << "no window state written\n" << first.output;
    EXPECT_EQ(mode, 1) << "the advanced tab was the last one";
    EXPECT_TRUE(saved.get("OpenExposure").boolValue()) << "the exposure section unfolded on film";
    const cf::Dictionary histogram = saved.get("HistgramDialog").dictionary();
    ASSERT_TRUE(histogram);
    EXPECT_TRUE(histogram.get("HasOpend").boolValue());
    const cf::Dictionary frame = histogram.get("Frame").dictionary();
    ASSERT_TRUE(frame);

    const HostRun second = runScript(prefix, work, "colour_second.ui");
    ASSERT_EQ(second.status, 0) << second.output;
    const std::string tree = readTextFile(work / "second.json");
    EXPECT_NE(tree.find("\"Current Setting\""), std::string::npos) << "the favourite pop-up's first item";
    EXPECT_NE(tree.find("\"Custom\""), std::string::npos) << "the tone pop-up's first item";
    // The first run's Letter, 600 dpi and descreening come back with the window.
    const auto shows = [&](const std::string& toolTip, const std::string& title) {
        return ql_testing::dumpedView(tree, toolTip).find("\"title\": \"" + title + "\"") != std::string::npos;
    };
    EXPECT_TRUE(shows("Selects the size of the document.", "Letter"));
    EXPECT_TRUE(shows("Sets the scan resolution.", "600"));
    EXPECT_TRUE(shows("Reduces the moire patterns of printed photos and pictures.", "ON"));
    const cf::Dictionary again = savedExtendMode(work / "home", &mode);
    ASSERT_TRUE(again);
    EXPECT_EQ(mode, 1);
    const cf::Dictionary histogramAgain = again.get("HistgramDialog").dictionary();
    ASSERT_TRUE(histogramAgain);
    EXPECT_TRUE(histogramAgain.get("HasOpend").boolValue());
    EXPECT_EQ(histogramAgain.get("Frame"), cf::Value(frame));
    EXPECT_EQ(again.get("Favorite").intValue(-1), 0);
    EXPECT_EQ(again.get("ToneCurve").intValue(-1), 0);
}

// A favourite added through the advanced tab's pop-up: "Add/Delete...", the name typed, Add, Save.
// "Favorite.xml" in the settings folder holds it and a second run's pop-up lists it.
TEST(adv_colour_e2e, AFavouriteAddedAndSavedIsListedInTheNextRun) {
    ql_testing::InstalledCopy install(QL_BINARY_DIR, "adv-favorite-add");
    ASSERT_TRUE(install.ok()) << install.error();
    const fs::path prefix = install.path(), work = prefix / "run";
    for (const char* folder : {"home", "tmp"}) fs::create_directories(work / folder);

    const HostRun first = runScript(prefix, work, "favorite_first.ui");
    ASSERT_EQ(first.status, 0) << first.output << readTextFile(work / "favourites.json");
    fs::path favourites;
    for (const auto& e : fs::recursive_directory_iterator(work / "home"))
        if (e.path().filename() == "Favorite.xml") favourites = e.path();
    ASSERT_FALSE(favourites.empty()) << "no Favorite.xml in the settings folder";
    const auto root = cf::readPlistFile(favourites.string());
    ASSERT_TRUE(root);
    bool named = false;
    for (const cf::Value& entry : root->array())
        if (entry.dictionary() && entry.dictionary().get("Name").stringValue() == "Mine") named = true;
    EXPECT_TRUE(named) << readTextFile(favourites);

    const HostRun second = runScript(prefix, work, "favorite_second.ui");
    ASSERT_EQ(second.status, 0) << second.output;
    const std::string tree = readTextFile(work / "second.json");
    const std::size_t popUp = tree.find("\"title\": \"Current Setting\"");
    ASSERT_NE(popUp, std::string::npos) << tree;
    const std::size_t end = tree.find('\n', popUp);
    EXPECT_NE(tree.substr(popUp, end - popUp).find("\"Mine\""), std::string::npos) << "the pop-up lists Mine\n" << tree;
}

}  // namespace
