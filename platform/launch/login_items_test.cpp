#include "platform/launch/login_items.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>

#include "platform/launch/testing/xdg_autostart.h"
#include "platform/testing/temp_folder.h"

namespace launch {
namespace {

namespace fs = std::filesystem;

// The reading side of the Desktop Entry rules, written apart from the writer (the desktop's part of
// the tests): the Exec value of the entry, split into its arguments.
std::vector<std::string> execArguments(const std::string& file) {
    const auto text = readRegularFile(file, 1 << 16);
    if (!text) return {};
    const auto keys = parseDesktopEntry(*text);
    return keys.count("Exec") ? testing::execArguments(keys.at("Exec")) : std::vector<std::string>{};
}

class LoginItems : public ::testing::Test {
protected:
    void SetUp() override {
        if (const char* old = ::getenv("XDG_CONFIG_HOME")) old_ = old;
        ::setenv("XDG_CONFIG_HOME", config_.path().c_str(), 1);
    }
    void TearDown() override {
        if (old_)
            ::setenv("XDG_CONFIG_HOME", old_->c_str(), 1);
        else
            ::unsetenv("XDG_CONFIG_HOME");
    }
    std::string bundle(const std::string& name) {
        const std::string path = apps_ / (name + ".app");
        fs::create_directories(path + "/Contents/Linux");
        std::ofstream(path + "/Contents/Info.plist")
            << "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>CFBundleExecutable</key><string>"
            << "run"
            << "</string></dict></plist>";
        std::ofstream(path + "/Contents/Linux/run") << "x";
        return fs::canonical(path).string();
    }
    ql_testing::TempFolder config_{"ql-config"};
    ql_testing::TempFolder apps_{"ql-login-apps"};
    std::optional<std::string> old_;
};

TEST_F(LoginItems, ExecLineGivesBackTheArgumentsAndItemsCanBeRemoved) {
    const std::string app = bundle("Pelva  KT \"Q\" 100%");
    ASSERT_TRUE(insertLoginItem(app, true));
    ASSERT_TRUE(insertLoginItem(app, false));
    EXPECT_FALSE(insertLoginItem(apps_ / "missing.app", false));
    const auto items = loginItemsSnapshot();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(fs::path(items[0].file).filename(), "Pelva  KT \"Q\" 100%-1.desktop");
    EXPECT_EQ(fs::path(items[1].file).filename(), "Pelva  KT \"Q\" 100%.desktop");
    for (const auto& item : items) {
        EXPECT_EQ(item.path, app);
        EXPECT_EQ(item.name, "Pelva  KT \"Q\" 100%");
        EXPECT_EQ(execArguments(item.file), (std::vector<std::string>{app + "/Contents/Linux/run", "--login-item"}));
    }
    EXPECT_FALSE(items[0].hide);
    EXPECT_TRUE(items[1].hide);

    std::string otherCase = app;
    std::transform(otherCase.begin(), otherCase.end(), otherCase.begin(),
                   [](unsigned char c) { return std::toupper(c); });
    EXPECT_EQ(removeLoginItemsOf(otherCase), 2);
    EXPECT_TRUE(loginItemsSnapshot().empty());
}

TEST_F(LoginItems, EntriesArePrivateAndWholeOrAbsent) {
    const std::string app = bundle("Selector");
    const std::string folder = config_ / "autostart";
    ASSERT_TRUE(insertLoginItem(app, true));
    struct stat st {};
    ASSERT_EQ(::stat((folder + "/Selector.desktop").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    ASSERT_EQ(::stat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0700u) << "a folder made for the entry is private too";

    // A write that fails before its rename leaves the folder as it was: no entry, no temporary.
    setBeforeRenameHook([] { return false; });
    EXPECT_FALSE(insertLoginItem(app, false));
    setBeforeRenameHook(nullptr);
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"Selector.desktop"});
}

// Entries planted by someone else: a FIFO must not stall the reader, a link must not make it read
// what the link points at, and an entry the user turned off is known as such.
TEST_F(LoginItems, PlantedFilesAreSkippedAndTurnedOffEntriesKnown) {
    const std::string app = bundle("Selector");
    const std::string folder = config_ / "autostart";
    ASSERT_TRUE(insertLoginItem(app, false));
    const std::string entry = readRegularFile(folder + "/Selector.desktop", 1 << 16).value_or("");
    ASSERT_FALSE(entry.empty());
    ASSERT_EQ(::mkfifo((folder + "/fifo.desktop").c_str(), 0600), 0);
    std::ofstream(apps_ / "elsewhere.desktop") << entry;
    fs::create_symlink(apps_ / "elsewhere.desktop", folder + "/link.desktop");
    std::ofstream(folder + "/off.desktop") << entry << "Hidden=true\n";
    std::ofstream(folder + "/big.desktop") << entry << std::string(1 << 17, '#');

    const auto items = loginItemsSnapshot();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(fs::path(items[0].file).filename(), "Selector.desktop");
    EXPECT_FALSE(items[0].disabled);
    EXPECT_EQ(fs::path(items[1].file).filename(), "off.desktop");
    EXPECT_TRUE(items[1].disabled);
    EXPECT_EQ(readRegularFile(folder + "/fifo.desktop", 1 << 16), std::nullopt);
}

TEST(DesktopEntry, TheDesktopEntryGroupAndItsEscapes) {
    const auto keys = parseDesktopEntry(
        "# comment\n[Other]\nName=no\n[Desktop Entry]\r\nName = A\\sB\\\\C\r\nExec=x\\ty\nName=second\n"
        "broken line\n[Desktop Action x]\nExec=no\n");
    EXPECT_EQ(keys.at("Name"), "A B\\C");
    EXPECT_EQ(keys.at("Exec"), "x\ty");
    EXPECT_EQ(keys.size(), 2u);
}

TEST(ExecSplitting, TheDesktopsReadingOfExec) {
    const struct {
        const char* exec;
        std::vector<std::string> args;
    } rows[] = {
        {"/bin/prog --login-item", {"/bin/prog", "--login-item"}},
        {"\"/a b/prog\" %U", {"/a b/prog"}},
        {"prog 100%% \"\\$x\" \"\"", {"prog", "100%", "$x", ""}},
        {"  prog\t-v  ", {"prog", "-v"}},
    };
    for (const auto& row : rows) EXPECT_EQ(testing::execArguments(row.exec), row.args) << row.exec;
}

TEST(ExecQuoting, ReservedCharactersAreQuotedAndPercentDoubled) {
    const std::pair<const char*, const char*> rows[] = {
        {"plain", "plain"},     {"a b", "\"a b\""}, {"100%", "100%%"},
        {"a\"b", "\"a\\\"b\""}, {"$x", "\"\\$x\""}, {"back\\slash", "\"back\\\\slash\""},
        {"", "\"\""},
    };
    for (const auto& [in, out] : rows) EXPECT_EQ(quoteExecArgument(in), out) << in;
}

}  // namespace
}  // namespace launch
