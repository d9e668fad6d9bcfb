// loginitem_tool and loginitem_hide over temporary homes, user roots and autostart folders.
#include <gtest/gtest.h>
#include <plist/plist.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/cf/plist.h"
#include "platform/launch/login_items.h"
#include "platform/testing/temp_folder.h"
#include "selector/tools/loginitem_hide.h"
#include "selector/tools/loginitem_tool.h"

namespace {

namespace fs = std::filesystem;
using namespace loginitem_tool;

constexpr char kApp[] = "/Library/Printers/Pelva/Quillora/Utilities/Pelva KT Corvanel  EX.app";
constexpr char kOther[] = "/Applications/Other.app";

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
        if (old_) ::setenv(name_, old_->c_str(), 1);
        else ::unsetenv(name_);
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
cf::Value parsed(const std::string& xml) { return cf::readPlist(xml).value_or(cf::Value()); }

int tool(std::vector<std::string> args) {
    args.insert(args.begin(), "loginitem_tool");
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    return loginitem_tool::run(static_cast<int>(argv.size()), argv.data());
}

class LoginItemToolTest : public ::testing::Test {
protected:
    void write(const std::string& text) {
        fs::create_directories(prefs_);
        std::ofstream(file_, std::ios::trunc) << text;
    }
    ql_testing::TempFolder home_{"ql-loginitem-home"};
    ScopedEnv envHome_{"HOME", home_.path()};
    std::string prefs_ = home_ / "Library/Preferences";
    std::string file_ = prefs_ + "/loginwindow.plist";
};

TEST_F(LoginItemToolTest, AddingRemovingAndMoving) {
    struct Case {
        const char* name;
        std::string flags;
        std::string before, after;
    };
    const Case cases[] = {
        {"p adds the item once", "p", loginFile(item(kOther, false)), loginFile(item(kOther, false) + item(kApp, true))},
        {"p twice leaves one item", "p", loginFile(item(kApp, true) + item(kOther, false)),
         loginFile(item(kApp, true) + item(kOther, false))},
        {"mp moves the item to the end with Hide true", "mp",
         loginFile(item(kApp, false, "<key>X</key><string>x</string>") + item(kOther, false)),
         loginFile(item(kOther, false) + item(kApp, true))},
        {"m removes every duplicate", "xmx", loginFile(item(kApp, true) + item(kOther, false) + item(kApp, false)),
         loginFile(item(kOther, false))},
        {"a missing array is made", "p",
         "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>Other</key><integer>7</integer></dict></plist>",
         loginFile(item(kApp, true))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write(c.before);
        EXPECT_EQ(tool({c.flags, kApp}), 0);
        EXPECT_EQ(parsed(readAll(file_)), parsed(c.after)) << readAll(file_);
    }
    // The second "p" above wrote nothing; so does "m" without the item.
    write(loginFile(item(kOther, false)));
    const std::string before = readAll(file_);
    tool({"p", kOther});
    tool({"m", kApp});
    EXPECT_EQ(readAll(file_), before);
    // Without the file nothing is made; without arguments nothing happens.
    fs::remove(file_);
    EXPECT_EQ(tool({"p", kApp}), 0);
    EXPECT_EQ(tool({}), 0);
    EXPECT_FALSE(fs::exists(file_));
}

TEST_F(LoginItemToolTest, ABinaryFileComesBackAsXmlWithItsModeKept) {
    const std::string xml = loginFile(item(kOther, false));
    plist_t root = nullptr;
    plist_from_xml(xml.data(), static_cast<uint32_t>(xml.size()), &root);
    ASSERT_NE(root, nullptr);
    char* bin = nullptr;
    uint32_t length = 0;
    plist_to_bin(root, &bin, &length);
    plist_free(root);
    ASSERT_NE(bin, nullptr);
    write(std::string(bin, length));
    plist_to_bin_free(bin);
    ::chmod(file_.c_str(), 0600);
    ASSERT_EQ(readAll(file_).substr(0, 8), "bplist00");

    tool({"p", kApp});
    const std::string after = readAll(file_);
    EXPECT_EQ(after.substr(0, 5), "<?xml");
    EXPECT_EQ(parsed(after), parsed(loginFile(item(kOther, false) + item(kApp, true))));
    struct stat st {};
    ASSERT_EQ(::stat(file_.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
}

TEST_F(LoginItemToolTest, AFailedWriteLeavesTheOriginalWhole) {
    write(loginFile(item(kOther, false)));
    const std::string before = readAll(file_);
    setBeforeRenameHook([] { return kIoErr; });
    EXPECT_EQ(addLoginItem(prefs_, kApp), kIoErr);
    setBeforeRenameHook(nullptr);
    EXPECT_EQ(readAll(file_), before);
    EXPECT_EQ(std::distance(fs::directory_iterator(prefs_), fs::directory_iterator()), 1) << "no temporary file left";

    // Unreadable files stay as they are.
    write("<plist><dict>");
    EXPECT_EQ(addLoginItem(prefs_, kApp), kNoErr);
    EXPECT_EQ(readAll(file_), "<plist><dict>");
}

TEST(LoginItemToolUsers, AllUsersSkipsThoseWithoutTheFile) {
    ql_testing::TempFolder root("ql-loginitem-root");
    ScopedEnv envRoot("QL_SYSTEM_ROOT", root.path());
    const std::string users = root / "home";
    for (const char* user : {"ann", "ben"}) fs::create_directories(users + "/" + user + "/Library/Preferences");
    fs::create_directories(users + "/cid");  // never logged in: no Library at all
    std::ofstream(users + "/ann/Library/Preferences/loginwindow.plist") << loginFile("");
    std::ofstream(users + "/stray") << "a file, not a user folder";

    EXPECT_EQ(tool({"ap", kApp}), 0);
    EXPECT_EQ(parsed(readAll(users + "/ann/Library/Preferences/loginwindow.plist")), parsed(loginFile(item(kApp, true))));
    EXPECT_FALSE(fs::exists(users + "/ben/Library/Preferences/loginwindow.plist"));
    EXPECT_FALSE(fs::exists(users + "/cid/Library"));
}

// As root every user folder is handled as its owner: a link planted at Library/Preferences that
// points at another user's folder reaches nothing that owner may not write.
TEST(LoginItemToolUsers, ALinkedPreferencesFolderCannotReachAnotherUsersFile) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to own folders as other users";
    ql_testing::TempFolder root("ql-loginitem-root");
    ::chmod(root.path().c_str(), 0755);
    ScopedEnv envRoot("QL_SYSTEM_ROOT", root.path());
    const uid_t mallory = 64001, victim = 64002, carol = 64003;
    const auto own = [](const std::string& path, uid_t uid) { ASSERT_EQ(::lchown(path.c_str(), uid, uid), 0) << path; };

    const std::string victimPrefs = root / "victim/Library/Preferences";
    fs::create_directories(victimPrefs);
    for (const std::string& p : {root / "victim", root / "victim/Library", victimPrefs}) own(p, victim);
    std::ofstream(victimPrefs + "/loginwindow.plist") << loginFile(item(kOther, false));
    own(victimPrefs + "/loginwindow.plist", victim);
    const std::string victimBefore = readAll(victimPrefs + "/loginwindow.plist");

    const std::string home = root / "home";
    fs::create_directories(home + "/mallory/Library");
    own(home + "/mallory", mallory);
    own(home + "/mallory/Library", mallory);
    fs::create_directory_symlink(victimPrefs, home + "/mallory/Library/Preferences");
    own(home + "/mallory/Library/Preferences", mallory);

    fs::create_directories(home + "/carol/Library/Preferences");
    for (const std::string& p : {home + "/carol", home + "/carol/Library", home + "/carol/Library/Preferences"})
        own(p, carol);
    std::ofstream(home + "/carol/Library/Preferences/loginwindow.plist") << loginFile("");
    own(home + "/carol/Library/Preferences/loginwindow.plist", carol);

    EXPECT_EQ(tool({"ap", kApp}), 0);
    EXPECT_EQ(readAll(victimPrefs + "/loginwindow.plist"), victimBefore);
    EXPECT_EQ(std::distance(fs::directory_iterator(victimPrefs), fs::directory_iterator()), 1);
    // The owner's own file is written, and stays the owner's.
    const std::string carolFile = home + "/carol/Library/Preferences/loginwindow.plist";
    EXPECT_EQ(parsed(readAll(carolFile)), parsed(loginFile(item(kApp, true))));
    struct stat st {};
    ASSERT_EQ(::stat(carolFile.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, carol);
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
    void SetUp() override {
        fs::create_directories(app_ + "/Contents/Linux");
        std::ofstream(app_ + "/Contents/Info.plist")
            << "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>CFBundleExecutable</key><string>prog</string>"
               "<key>CFBundleIdentifier</key><string>test.hide</string></dict></plist>";
        std::ofstream(app_ + "/Contents/Linux/prog") << "#!/bin/false\n";
        ::chmod((app_ + "/Contents/Linux/prog").c_str(), 0755);
    }
    ql_testing::TempFolder config_{"ql-loginitem-config"};
    ScopedEnv envConfig_{"XDG_CONFIG_HOME", config_.path()};
    std::string app_ = config_ / "Apps/Selector.app";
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
