// The output-size editor end to end: the installed twain-scan on sim-ccd2, headless, runs twice
// with one settings folder. The first run previews in the basic tab, opens the editor from the
// output-size pop-up, adds "Card" (3.5 x 2 in) and saves: "OutputSize.xml" holds it and the
// pop-up shows it; Scan gives a page of 3.5 x 2 in at the basic tab's 300 dpi. The second run's
// pop-up lists it.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/cf/plist.h"
#include "platform/testing/installed_copy.h"
#include "platform/ui/image_file.h"

namespace {

namespace fs = std::filesystem;

struct HostRun {
    std::string output;
    int status = -1;
};

HostRun runScript(const fs::path& prefix, const fs::path& work, const char* scriptName) {
    HostRun run;
    const std::string script = std::string(QL_TEST_DIR) + "/testdata/" + scriptName;
    const std::string command = "cd '" + work.string() + "' && env QL_SIM='model=sim-ccd2' HOME='" +
                                (work / "home").string() + "' TMPDIR='" + (work / "tmp").string() +
                                "' QL_RMPS_FOLDER='" + (work / "handover").string() + "' QL_SIM_LIBRARY='" +
                                (prefix / "lib/libql_sim.so").string() + "' '" + (prefix / "bin/twain-scan").string() +
                                "' --ui --trace --sim-scene photos --ui-script '" + script + "' -o page.tiff 2>&1";
    const ql_testing::CommandRun r = ql_testing::runCommand(command);
    run.output = r.output;
    run.status = r.status;
    return run;
}

std::string readFile(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The line of the dump that holds the pop-up whose items include item.
std::string popUpLineWith(const std::string& tree, const std::string& item) {
    std::istringstream lines(tree);
    for (std::string line; std::getline(lines, line);)
        if (line.find("PopUp") != std::string::npos && line.find("\"" + item + "\"") != std::string::npos) return line;
    return {};
}

TEST(uim_output_size_e2e, AnEntryAddedInTheEditorIsSavedChosenAndListedInTheNextRun) {
    ql_testing::InstalledCopy install(QL_BINARY_DIR, "output-size-e2e");
    ASSERT_TRUE(install.ok()) << install.error();
    const fs::path prefix = install.path(), work = prefix / "run";
    for (const char* folder : {"home", "tmp", "handover"}) fs::create_directories(work / folder);

    const HostRun first = runScript(prefix, work, "output_size_first.ui");
    ASSERT_EQ(first.status, 0) << first.output << readFile(work / "sizes.json");
    fs::path sizes;
    for (const auto& e : fs::recursive_directory_iterator(work / "home"))
        if (e.path().filename() == "OutputSize.xml") sizes = e.path();
    ASSERT_FALSE(sizes.empty()) << "no OutputSize.xml in the settings folder";
    const auto root = cf::readPlistFile(sizes.string());
    ASSERT_TRUE(root);
    bool card = false;
    for (const cf::Value& entry : root->array())
        if (entry.dictionary() && entry.dictionary().get("Name").stringValue() == "Card") card = true;
    EXPECT_TRUE(card) << readFile(sizes);
    const std::string chosen = popUpLineWith(readFile(work / "chosen.json"), "Card");
    EXPECT_NE(chosen.find("\"title\": \"Card\""), std::string::npos) << "the pop-up shows the new entry: " << chosen;
    // 1050 x 600 pixels within one, either way round.
    const auto page = ui::imageRepsWithContentsOfFile((work / "page.tiff").string());
    ASSERT_FALSE(page.empty()) << first.output;
    const int w = page.front()->pixelsWide(), h = page.front()->pixelsHigh();
    const int longSide = std::max(w, h), shortSide = std::min(w, h);
    EXPECT_NEAR(longSide, 1050, 1) << w << " x " << h;
    EXPECT_NEAR(shortSide, 600, 1) << w << " x " << h;

    const HostRun second = runScript(prefix, work, "output_size_second.ui");
    ASSERT_EQ(second.status, 0) << second.output;
    EXPECT_FALSE(popUpLineWith(readFile(work / "second.json"), "Card").empty()) << readFile(work / "second.json");
}

}  // namespace
