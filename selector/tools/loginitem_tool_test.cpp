// loginitem_tool and loginitem_hide over temporary homes, user roots and autostart folders.
#include <gtest/gtest.h>
#include <plist/plist.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <tuple>

#include "platform/cf/plist.h"
#include "platform/launch/login_items.h"
#include "platform/testing/temp_folder.h"
#include "selector/tools/loginitem_hide.h"
#include "selector/tools/loginitem_tool.h"

namespace {

namespace fs = std::filesystem;
using namespace loginitem_tool;

// The applications of the tests: bundles with an executable, made below a folder of the test.
std::string makeBundle(const std::string& path) {
    fs::create_directories(path + "/Contents/Linux");
    std::ofstream(path + "/Contents/Info.plist")
        << "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>CFBundleExecutable</key><string>run</string>"
           "</dict></plist>";
    std::ofstream(path + "/Contents/Linux/run") << "#!/bin/false\n";
    ::chmod((path + "/Contents/Linux/run").c_str(), 0755);
    return fs::canonical(path).string();
}

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        if (const char* old = ::getenv(name)) old_ = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

std::string item(const std::string& path, bool hide, const std::string& extra = {}) {
    return "<dict><key>Path</key><string>" + path + "</string><key>Hide</key>" + (hide ? "<true/>" : "<false/>") +
           extra + "</dict>";
}
std::string loginFile(const std::string& items) {
    return "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>Other</key><integer>7</integer>"
           "<key>AutoLaunchedApplicationDictionary</key><array>" +
           items + "</array></dict></plist>";
}

std::vector<char*> argvOf(std::vector<std::string>& args) {
    args.insert(args.begin(), "loginitem_tool");
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    return argv;
}

int tool(std::vector<std::string> args) {
    auto argv = argvOf(args);
    return loginitem_tool::run(static_cast<int>(argv.size()), argv.data());
}

// The tool in a child process that must end within 20 s: a stalled open shows as a failure, not
// as a test that never ends. The child's exit status, -1 when it had to be killed.
int boundedTool(std::vector<std::string> args) {
    auto argv = argvOf(args);
    const pid_t child = ::fork();
    if (child == 0) ::_exit(loginitem_tool::run(static_cast<int>(argv.size()), argv.data()));
    int status = 0;
    for (int i = 0; i < 2000; ++i) {
        if (::waitpid(child, &status, WNOHANG) == child) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        ::usleep(10000);
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
    return -1;
}

// What an autostart folder holds of ours, in file-name order: bundle, hidden when opened, turned off.
using Items = std::vector<std::tuple<std::string, bool, bool>>;
Items itemsIn(const std::string& folder) {
    Items items;
    for (const auto& i : launch::loginItemsIn(folder)) items.emplace_back(i.path, i.hide, i.disabled);
    return items;
}

class LoginItemToolTest : public ::testing::Test {
protected:
    void clear() {
        fs::remove_all(autostart_);
        fs::create_directories(autostart_);
    }
    void entry(const std::string& app, bool hide, bool off = false) {
        ASSERT_TRUE(launch::insertLoginItemIn(autostart_, app, hide));
        if (off) {
            const auto items = launch::loginItemsIn(autostart_);
            for (const auto& i : items)
                if (i.path == app && !i.disabled) std::ofstream(i.file, std::ios::app) << "Hidden=true\n";
        }
    }
    ql_testing::TempFolder home_{"ql-loginitem-home"};
    ScopedEnv envHome_{"HOME", home_.path()}, envConfig_{"XDG_CONFIG_HOME", home_ / ".config"};
    std::string prefs_ = home_ / "Library/Preferences";
    std::string file_ = prefs_ + "/loginwindow.plist";
    std::string autostart_ = home_ / ".config/autostart";
    std::string app_ = makeBundle(home_ / "Apps/Pelva KT Corvanel  EX.app");
    std::string other_ = makeBundle(home_ / "Apps/Other.app");
};

TEST_F(LoginItemToolTest, AddingRemovingAndMoving) {
    struct Case {
        const char* name;
        std::string flags;
        std::function<void()> before;
        Items after;
    };
    const Case cases[] = {
        {"p adds the item once, hidden when opened",
         "p",
         [&] { entry(other_, false); },
         {{other_, false, false}, {app_, true, false}}},
        {"p twice leaves one item", "p", [&] { entry(app_, false); }, {{app_, false, false}}},
        {"p keeps an item the user turned off", "p", [&] { entry(app_, true, true); }, {{app_, true, true}}},
        {"mp writes it again with Hide true", "mp", [&] { entry(app_, false); }, {{app_, true, false}}},
        {"m removes every duplicate",
         "xmx",
         [&] {
             entry(app_, true);
             entry(app_, false, true);
             entry(other_, false);
         },
         {{other_, false, false}}},
        {"an application without its executable is not added",
         "p",
         [&] { fs::remove(fs::path(app_) / "Contents/Linux/run"); },
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clear();
        c.before();
        EXPECT_EQ(tool({c.flags, app_}), 0);
        EXPECT_EQ(itemsIn(autostart_), c.after);
    }
    // Without arguments nothing happens.
    clear();
    EXPECT_EQ(tool({}), 0);
    EXPECT_TRUE(itemsIn(autostart_).empty());
}

// The old login-window file, here in its binary form: its items become entries, once.
TEST_F(LoginItemToolTest, TheOldLoginWindowFileIsMigratedOnce) {
    const std::string xml = loginFile(item(app_, true) + item(other_, false, "<key>X</key><string>x</string>") +
                                      item(home_ / "Apps/Gone.app", true) + "<string>not an item</string>");
    plist_t root = nullptr;
    plist_from_xml(xml.data(), static_cast<uint32_t>(xml.size()), &root);
    ASSERT_NE(root, nullptr);
    char* bin = nullptr;
    uint32_t length = 0;
    plist_to_bin(root, &bin, &length);
    plist_free(root);
    ASSERT_NE(bin, nullptr);
    fs::create_directories(prefs_);
    std::ofstream(file_, std::ios::binary) << std::string(bin, length);
    plist_to_bin_free(bin);
    const std::string before = readAll(file_);

    EXPECT_EQ(tool({"p", app_}), 0);
    EXPECT_EQ(itemsIn(autostart_), (Items{{other_, false, false}, {app_, true, false}}))
        << "each item once, with its Hide; one whose application is gone is not";
    EXPECT_FALSE(fs::exists(file_));
    EXPECT_EQ(readAll(prefs_ + "/loginwindow.plist.migrated"), before) << "set aside whole";

    // Read once: an item removed afterwards stays removed.
    EXPECT_EQ(tool({"m", other_}), 0);
    EXPECT_EQ(tool({"p", app_}), 0);
    EXPECT_EQ(itemsIn(autostart_), (Items{{app_, true, false}}));

    // A file that is no property list is left where it is.
    std::ofstream(file_) << "<plist><dict>";
    EXPECT_EQ(tool({"p", other_}), 0);
    EXPECT_EQ(readAll(file_), "<plist><dict>");
}

// Files planted at the paths the tool reads: nothing stalls, nothing behind a link is read or
// moved, and the item still gets its entry.
TEST_F(LoginItemToolTest, PlantedFifosAndLinksNeitherStallNorMislead) {
    fs::create_directories(prefs_);
    fs::create_directories(autostart_);
    ASSERT_EQ(::mkfifo(file_.c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo((autostart_ + "/Pelva KT Corvanel  EX.desktop").c_str(), 0600), 0);
    EXPECT_EQ(boundedTool({"p", app_}), 0);
    EXPECT_EQ(itemsIn(autostart_), (Items{{app_, true, false}}));
    EXPECT_TRUE(fs::is_fifo(file_)) << "not taken for the old file";

    fs::remove(file_);
    const std::string elsewhere = home_ / "elsewhere.plist";
    std::ofstream(elsewhere) << loginFile(item(other_, false));
    fs::create_symlink(elsewhere, file_);
    EXPECT_EQ(boundedTool({"p", app_}), 0);
    EXPECT_EQ(itemsIn(autostart_), (Items{{app_, true, false}})) << "the link's target was not read";
    EXPECT_TRUE(fs::is_symlink(file_));
}

TEST(LoginItemToolUsers, AllUsersSkipsThoseWhoNeverUsedADesktop) {
    ql_testing::TempFolder root("ql-loginitem-root");
    ScopedEnv envRoot("QL_SYSTEM_ROOT", root.path());
    const std::string app = makeBundle(root / "Apps/Selector.app"), other = makeBundle(root / "Apps/Other.app");
    const std::string users = root / "home";
    fs::create_directories(users + "/ann/.config");
    fs::create_directories(users + "/ben/Library/Preferences");  // the old tool's user
    std::ofstream(users + "/ben/Library/Preferences/loginwindow.plist") << loginFile(item(other, false));
    fs::create_directories(users + "/cid");  // never logged in
    std::ofstream(users + "/stray") << "a file, not a user folder";

    EXPECT_EQ(tool({"ap", app}), 0);
    EXPECT_EQ(itemsIn(users + "/ann/.config/autostart"), (Items{{app, true, false}}));
    EXPECT_EQ(itemsIn(users + "/ben/.config/autostart"), (Items{{other, false, false}, {app, true, false}}));
    EXPECT_FALSE(fs::exists(users + "/cid/.config"));
}

// As root every user folder is handled as its owner: a link planted at .config/autostart that
// points at another user's folder reaches nothing that owner may not write.
TEST(LoginItemToolUsers, ALinkedAutostartFolderCannotReachAnotherUsersFolder) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to own folders as other users";
    ql_testing::TempFolder root("ql-loginitem-root");
    ::chmod(root.path().c_str(), 0755);
    ScopedEnv envRoot("QL_SYSTEM_ROOT", root.path());
    const std::string app = makeBundle(root / "Apps/Selector.app");
    const uid_t mallory = 64001, victim = 64002, carol = 64003;
    const auto own = [](const std::string& path, uid_t uid) { ASSERT_EQ(::lchown(path.c_str(), uid, uid), 0) << path; };

    const std::string victimFolder = root / "victim/.config/autostart";
    fs::create_directories(victimFolder);
    for (const std::string& p : {root / "victim", root / "victim/.config", victimFolder}) own(p, victim);
    ::chmod(victimFolder.c_str(), 0700);

    const std::string home = root / "home";
    fs::create_directories(home + "/mallory/.config");
    own(home + "/mallory", mallory);
    own(home + "/mallory/.config", mallory);
    fs::create_directory_symlink(victimFolder, home + "/mallory/.config/autostart");
    own(home + "/mallory/.config/autostart", mallory);

    fs::create_directories(home + "/carol/.config");
    for (const std::string& p : {home + "/carol", home + "/carol/.config"}) own(p, carol);

    EXPECT_EQ(tool({"ap", app}), 0);
    EXPECT_TRUE(fs::is_empty(victimFolder));
    // The owner's own entry is written, stays the owner's and is private.
    const auto items = launch::loginItemsIn(home + "/carol/.config/autostart");
    ASSERT_EQ(items.size(), 1u);
    struct stat st {};
    ASSERT_EQ(::stat(items[0].file.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, carol);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
}

// loginitem_hide over the autostart folder.
class LoginItemHideTest : public ::testing::Test {
protected:
    int hide(std::vector<std::string> args) {
        args.insert(args.begin(), "loginitem_hide");
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        return loginitem_hide::run(static_cast<int>(argv.size()), argv.data());
    }
    ql_testing::TempFolder config_{"ql-loginitem-config"};
    ScopedEnv envConfig_{"XDG_CONFIG_HOME", config_.path()};
    std::string app_ = makeBundle(config_ / "Apps/Selector.app");
};

TEST_F(LoginItemHideTest, AddTwiceAndRemoveInAnotherCase) {
    EXPECT_EQ(hide({"-h", app_}), 0);
    EXPECT_EQ(hide({"-h", app_}), 0);
    auto items = launch::loginItemsSnapshot();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_TRUE(items[0].hide && items[1].hide);
    EXPECT_EQ(hide({"-x", app_}), 0);
    items = launch::loginItemsSnapshot();
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(std::count_if(items.begin(), items.end(), [](const auto& i) { return !i.hide; }), 1);

    std::string other = app_;
    for (char& c : other) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(hide({"-r", other + "/"}), 0);
    EXPECT_EQ(launch::loginItemsSnapshot().size(), 2u) << "one item goes per removal";
    EXPECT_EQ(hide({"-r", config_ / "Apps/Elsewhere.app"}), 0) << "no match: the last item resolved";
    EXPECT_EQ(launch::loginItemsSnapshot().size(), 2u);
    EXPECT_EQ(hide({"-h"}), 0);
    EXPECT_EQ(launch::loginItemsSnapshot().size(), 2u);
}

}  // namespace
