// The advanced tab end to end: the installed twain-scan opens the driver's main window on sim-ccd2
// headless, a script shows the advanced tab and takes its picture or its view tree, goes back to
// the basic tab and closes the window.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/cf/bundle.h"
#include "platform/cf/plist.h"
#include "platform/testing/installed_copy.h"
#include "platform/ui/testing/golden.h"

namespace {

namespace fs = std::filesystem;

// Runs the script in a fresh installed copy; its output, and the run folder.
struct ScriptRun {
    std::string output;
    int status = -1;
    std::string written;            // the file the script wrote, read before the copy goes
    std::vector<std::string> more;  // the further files asked for, in their order
    ::testing::AssertionResult shot = ::testing::AssertionSuccess();  // the snapshot against its golden
};
// shot: a snapshot the script takes, compared with the golden of the same name.
ScriptRun runScript(const char* copy, const char* scriptName, const char* writes,
                    const std::vector<std::string>& alsoWrites = {}, const std::string& shot = {}) {
    ScriptRun run;
    ql_testing::InstalledCopy install(QL_BINARY_DIR, copy);
    EXPECT_TRUE(install.ok()) << install.error();
    if (!install.ok()) return run;
    const fs::path prefix = install.path(), work = prefix / "run";
    for (const char* folder : {"home", "tmp"}) fs::create_directories(work / folder);
    const std::string script = std::string(QL_TEST_DIR) + "/testdata/e2e/" + scriptName;
    const std::string command =
        "cd '" + work.string() + "' && env QL_SIM='model=sim-ccd2' HOME='" + (work / "home").string() + "' TMPDIR='" +
        (work / "tmp").string() + "' QL_SIM_LIBRARY='" + (prefix / "lib/libql_sim.so").string() + "' '" +
        (prefix / "bin/twain-scan").string() + "' --ui --trace --ui-script '" + script + "' -o page.tiff 2>&1";
    FILE* p = popen(command.c_str(), "r");
    EXPECT_TRUE(p);
    if (!p) return run;
    char buffer[1024];
    while (std::fgets(buffer, sizeof buffer, p)) run.output += buffer;
    const int status = pclose(p);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream in(work / writes);
    std::stringstream text;
    text << in.rdbuf();
    run.written = text.str();
    for (const std::string& name : alsoWrites) {
        std::ifstream file(work / name);
        std::stringstream all;
        all << file.rdbuf();
        run.more.push_back(all.str());
    }
    if (!shot.empty()) {
        const fs::path taken = work / (shot + ".png");
        const std::string golden = std::string(QL_TEST_DIR) + "/testdata/goldens/" + shot + ".png";
        if (ui::testing::updatingGoldens() && fs::exists(taken))
            fs::copy_file(taken, golden, fs::copy_options::overwrite_existing);
        run.shot = ui::testing::matchesGoldenFile(taken.string(), golden);
    }
    return run;
}

// Whether the pop-up of the row titled title is enabled in a dump of the window: a row is its
// title's field followed by its pop-up, one view a line.
std::optional<bool> popUpEnabled(const std::string& tree, const std::string& title) {
    const std::size_t at = tree.find("\"title\": \"" + title + "\"");
    if (at == std::string::npos) return std::nullopt;
    const std::size_t next = tree.find('\n', at);
    if (next == std::string::npos) return std::nullopt;
    const std::size_t end = tree.find('\n', next + 1);
    const std::string line = tree.substr(next + 1, end == std::string::npos ? std::string::npos : end - next - 1);
    if (line.find("PopUp") == std::string::npos) return std::nullopt;
    return line.find("\"enabled\": false") == std::string::npos;
}

// Whether the row holding the title field titled title is hidden in a dump of the window: the row
// is the view on the line before its title's field.
std::optional<bool> rowHidden(const std::string& tree, const std::string& title) {
    const std::size_t at = tree.find("\"title\": \"" + title + "\"");
    if (at == std::string::npos) return std::nullopt;
    const std::size_t lineStart = tree.rfind('\n', at);
    if (lineStart == std::string::npos || lineStart == 0) return std::nullopt;
    const std::size_t rowStart = tree.rfind('\n', lineStart - 1);
    const std::string row = tree.substr(rowStart == std::string::npos ? 0 : rowStart + 1,
                                        lineStart - (rowStart == std::string::npos ? 0 : rowStart + 1));
    return row.find("\"hidden\": true") != std::string::npos;
}

// Whether the user can use the pop-up of the row titled title: the row is shown and the pop-up
// enabled.
std::optional<bool> popUpUsable(const std::string& tree, const std::string& title) {
    const std::optional<bool> enabled = popUpEnabled(tree, title);
    const std::optional<bool> hidden = rowHidden(tree, title);
    if (!enabled || !hidden) return std::nullopt;
    return *enabled && !*hidden;
}

std::string quoted(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

// The "items" text of a pop-up in the dump: the titles in order, quoted and comma-separated.
std::string itemsText(const std::vector<std::string>& titles) {
    std::string out = "\"items\": [";
    for (std::size_t i = 0; i < titles.size(); ++i) out += (i ? ", " : "") + quoted(titles[i]);
    return out + "]";
}

std::vector<std::int64_t> menuOf(const cf::Dictionary& extendMode, const char* key) {
    std::vector<std::int64_t> out;
    const cf::Dictionary entry = extendMode.get(key).dictionary();
    if (!entry) return out;
    for (const cf::Value& v : entry.get("MenuItem").array()) out.push_back(v.intValue());
    return out;
}

// The menus of the model's "ExtendMode" with the titles of the shipped string table: the image
// sources, the colour modes of the platen (without 2 and 4 while the deep modes are off) and the
// resolutions up to the model's maximum; the fields show the model's defaults.
TEST(adv_e2e, TheAdvancedTabShowsTheMenusAndDefaultsOfTheModel) {
    const auto root = cf::readPlistFile(std::string(QL_SOURCE_DIR) + "/resources/models/sim-ccd2/QLSIM-CCD2.xml");
    ASSERT_TRUE(root);
    const cf::Dictionary extendMode = root->dictionary().get("ExtendMode").dictionary();
    std::ifstream stringsFile(std::string(QL_SOURCE_DIR) + "/resources/twain_source/en.lproj/UserInterface.strings");
    std::stringstream bytes;
    bytes << stringsFile.rdbuf();
    const auto table = cf::parseStringsTable(bytes.str());
    ASSERT_TRUE(table);
    const auto text = [&](const std::string& key) {
        const auto it = table->find(key);
        return it == table->end() ? std::string("none") : it->second;
    };
    std::vector<std::string> sources, colours, resolutions;
    for (const std::int64_t n : menuOf(extendMode, "ImageSource"))
        sources.push_back(text("EIMS_1200_" + std::to_string(n)));
    for (const std::int64_t n : menuOf(extendMode, "ColorMode"))
        if (n != 2 && n != 4) colours.push_back(text("ECOM" + std::to_string(n)));
    const std::int64_t max = extendMode.get("OutputResolution").dictionary().get("MaxValue").intValue();
    for (const std::int64_t n : menuOf(extendMode, "OutputResolution"))
        if (n <= max) resolutions.push_back(std::to_string(n) + " " + text("DPI"));
    ASSERT_EQ(sources.size(), 6u);
    ASSERT_EQ(resolutions.back(), "4800 dpi");

    const ScriptRun run = runScript("advanced-menus", "advanced_menus.ui", "advanced.json");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output.find("script line"), std::string::npos) << run.output;
    const std::string& tree = run.written;
    ASSERT_FALSE(tree.empty()) << run.output;
    EXPECT_NE(tree.find(itemsText(sources)), std::string::npos) << itemsText(sources) << "\n" << tree;
    EXPECT_NE(tree.find(itemsText(colours)), std::string::npos) << itemsText(colours);
    EXPECT_NE(tree.find(itemsText(resolutions)), std::string::npos) << itemsText(resolutions);
}

TEST(adv_e2e, TheAdvancedTabOpensAndTheWindowClosesFromTheBasicTab) {
    ql_testing::InstalledCopy install(QL_BINARY_DIR, "advanced-tab");
    ASSERT_TRUE(install.ok()) << install.error();
    const fs::path prefix = install.path(), work = prefix / "run";
    for (const char* folder : {"home", "tmp"}) fs::create_directories(work / folder);
    const std::string script = std::string(QL_TEST_DIR) + "/testdata/e2e/advanced_tab.ui";
    const std::string command =
        "cd '" + work.string() + "' && env QL_SIM='model=sim-ccd2' HOME='" + (work / "home").string() + "' TMPDIR='" +
        (work / "tmp").string() + "' QL_SIM_LIBRARY='" + (prefix / "lib/libql_sim.so").string() + "' '" +
        (prefix / "bin/twain-scan").string() + "' --ui --trace --ui-script '" + script + "' -o page.tiff 2>&1";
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
        std::string(QL_TEST_DIR) + "/testdata/goldens/main_window_advanced_e2e_sim-ccd2.png"));
}

// The advanced tab switches the device's lamp: choosing colour negative film relays
// "changeInputSourcePost" {InputSource 3}, so the simulator is sent the film lamp's lamp-on, the
// tab shows the film-size row in the paper-size row's place, and the platen turns the reflective
// lamp back on.
TEST(adv_e2e, ChoosingColourNegativeFilmSwitchesTheLampAndTheRows) {
    ql_testing::InstalledCopy install(QL_BINARY_DIR, "advanced-film");
    ASSERT_TRUE(install.ok()) << install.error();
    const fs::path prefix = install.path(), work = prefix / "run";
    for (const char* folder : {"home", "tmp"}) fs::create_directories(work / folder);
    const std::string script = std::string(QL_TEST_DIR) + "/testdata/e2e/film_source.ui";
    const fs::path log = work / "sim.log";
    const std::string command =
        "cd '" + work.string() + "' && env QL_SIM='model=sim-ccd2;unit=film:1;log=" + log.string() + "' HOME='" +
        (work / "home").string() + "' TMPDIR='" + (work / "tmp").string() + "' QL_SIM_LIBRARY='" +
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
    std::string exchanges;
    if (FILE* f = std::fopen(log.c_str(), "r")) {
        while (std::fgets(buffer, sizeof buffer, f)) exchanges += buffer;
        std::fclose(f);
    }
    // The source change reaches the device: the film lamp's lamp-on (byte 3 = 1), then the
    // reflective lamp's again for the platen.
    const std::size_t film = exchanges.find("> D5 20 00 01");
    EXPECT_NE(film, std::string::npos) << "the film lamp's lamp-on:\n" << exchanges.substr(0, 4000);
    if (film != std::string::npos) {
        EXPECT_NE(exchanges.find("> D5 20 00 00", film), std::string::npos) << "the platen's lamp again";
    }
    // The tab's request for colour negative film, and the data source's relay of it.
    std::size_t relayed = 0;
    for (std::size_t at = output.find("post changeInputSourcePost InputSource=3\n"); at != std::string::npos;
         at = output.find("post changeInputSourcePost InputSource=3\n", at + 1))
        ++relayed;
    EXPECT_EQ(relayed, 2u) << output;
    EXPECT_TRUE(fs::exists(work / "film.png"));
    // The film-size row is shown in the paper-size row's place.
    std::ifstream dumped(work / "film.json");
    std::stringstream tree;
    tree << dumped.rdbuf();
    EXPECT_EQ(rowHidden(tree.str(), "Film Size:"), std::optional<bool>(false)) << tree.str();
    EXPECT_EQ(rowHidden(tree.str(), "Paper Size:"), std::optional<bool>(true));
}

// The enable table end to end: after a preview taken in the basic tab, the advanced tab's
// backlight and descreen pop-ups can be used; without a preview the backlight cannot (descreen
// can: the table enables it for colour before a preview), and black and white hides both rows.
TEST(adv_e2e, TheBacklightAndDescreenRowsFollowThePreviewAndTheColourMode) {
    const ScriptRun run = runScript("advanced-image-settings", "image_settings.ui", "nopreview.json",
                                    {"preview.json", "bw.json"}, "image_settings_previewed");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output.find("script line"), std::string::npos) << run.output;
    ASSERT_EQ(run.more.size(), 2u);
    const std::string& none = run.written;
    const std::string& previewed = run.more[0];
    const std::string& bw = run.more[1];
    EXPECT_TRUE(run.shot);
    struct Row {
        const char* title;
        bool withoutPreview;
    };
    for (const Row row : {Row{"Backlight Correction:", false}, Row{"Descreen:", true}}) {
        SCOPED_TRACE(row.title);
        EXPECT_EQ(popUpUsable(none, row.title), std::optional<bool>(row.withoutPreview)) << none;
        EXPECT_EQ(popUpUsable(previewed, row.title), std::optional<bool>(true)) << previewed;
        EXPECT_EQ(popUpUsable(bw, row.title), std::optional<bool>(false)) << bw;
    }
}

}  // namespace
