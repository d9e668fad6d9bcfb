// The takeover from the older generation, with fake applications as the older selector and the
// utility, installed below a private system root.
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/cf/plist.h"
#include "platform/launch/launch.h"
#include "platform/testing/temp_folder.h"
#include "selector/common/PCVSelector_keys.h"
#include "selector/common/PKTCVN2_DisablePushScan.h"
#include "selector/common/PKTCVN2_IsLaunchSelector.h"
#include "selector/common/suite_ids.h"
#include "selector/main/testing/selector_table.h"
#include "selector/testing/launch_test_support.h"

namespace {

using namespace selector_testing;

// Runs the takeover end to end on real files below a temporary home, with fake applications below
// a temporary system root. A test installs a fake application if it needs one, writes the older
// selection files and calls takeOver for record "a", whose group has kSource as its data source
// name. It then compares the message keys, the files left behind and the lines the fake
// application wrote to its record file, the first of which marks its start.
constexpr char kSource[] = "Pelva SIM-NET1 Network";

// A null dataSource leaves the key out altogether, which the tests use for an incomplete entry.
cf::Dictionary entry(const char* dataSource) {
    cf::Dictionary d;
    if (dataSource) d.set(kSelDataSourceKey, dataSource);
    d.set(kSelDeviceKey, "x");
    return d;
}
cf::Array entries(std::initializer_list<const char*> sources) {
    cf::Array a;
    for (const char* s : sources) a.push_back(entry(s));
    return a;
}

class TakeoverTest : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("QL_SYSTEM_ROOT", root.path().c_str(), 1);
        // The pause is static and outlives the test, so TearDown puts it back to 1.0.
        PKTCVN2_DisablePushScan::setRelaunchPause(0.05);
        ::mkdir((home / "Library").c_str(), 0755);
        table.main.mkQuilloraDir();
        table.main.hooks().showMessage = [this](const std::string& key) { messages.push_back(key); };
    }
    void TearDown() override {
        PKTCVN2_IsLaunchSelector launcher;
        // A fake application that refused to quit would otherwise still be running in the next
        // test.
        for (const char* id : {kOldSelectorBundleID, kBrisaltUtilityBundleID})
            launcher.killApplicationWithBundleIdentifier(id);
        ::unsetenv("QL_SYSTEM_ROOT");
        PKTCVN2_DisablePushScan::setRelaunchPause(1.0);
    }
    // Installs a fake application at the older application's path; started when asked.
    std::string install(const char* systemPath, const char* identifier, const char* quit, bool start) {
        const std::string full = root.path() + systemPath;
        const std::string folder = full.substr(0, full.rfind('/'));
        // For a path ending in "/Tool.app" the folder is what precedes the last slash and the name
        // becomes "Tool".
        std::string name = full.substr(folder.size() + 1);
        name = name.substr(0, name.size() - 4);  // ".app"
        std::filesystem::create_directories(folder);
        const std::string record = root / (std::string(identifier) + ".txt");
        makeFakeApp(FAKE_APP_BUNDLE, folder, name, {identifier, quit, record});
        if (start) {
            // Waits for the first record line, since the takeover acts on running applications.
            // EXPECT is used because ASSERT cannot return from a function with a result.
            EXPECT_EQ(launch::open(full, 0, launch::Descriptor()), 0);
            EXPECT_EQ(waitForLines(record, 1).size(), 1u) << "the fake application did not start";
        }
        return record;
    }
    // A null array or dictionary means that the file is not written at all, unlike an empty one.
    void writeOlderFiles(const cf::Array& scanSelect, const cf::Dictionary& scanSelect2) {
        PKTCVN2_DisablePushScan paths(home.path());
        if (scanSelect) {
            ASSERT_TRUE(cf::writePlistFile(paths.scanSelectPath(), scanSelect));
        }
        if (scanSelect2) {
            ASSERT_TRUE(cf::writePlistFile(paths.scanSelect2Path(), scanSelect2));
        }
    }
    cf::Value readFile(const std::string& path) { return cf::readPlistFile(path).value_or(cf::Value()); }
    bool takeOver() { return table.main.disableOldApplicationSettingAtDeviceData(table.at("a")); }

    ScopedRuntime runtime;
    ql_testing::TempFolder root{"ql-takeover-root"};
    // home comes before table and paths because members are built in declaration order and both
    // take its path.
    ql_testing::TempFolder home{"ql-takeover-home"};
    SelectorTable table{{dummy("d", "SIM-NET1", "10"), zrnp("a", "SIM-NET1", "00.80.92.5a.00.01", "00", nullptr)},
                        home.path()};
    PKTCVN2_DisablePushScan paths{home.path()};
    std::vector<std::string> messages;
};

cf::Dictionary scanSelect2(const cf::Array& pc, const cf::Array& panel) {
    cf::Dictionary d;
    d.set(kSelPCScanKey, pc);
    d.set(kSelPanelScanKey, panel);
    // An unrelated key, to show that cleaning the lists leaves the rest of the dictionary alone.
    d.set("Other", "kept");
    return d;
}

TEST_F(TakeoverTest, ARunningOlderSelectorIsQuitItsFilesCleanedAndItIsStartedAgainHidden) {
    const std::string record = install(kOldSelectorPath, kOldSelectorBundleID, "quit", true);
    // kSource stands at both ends of the list, so removal has to go on after its first match.
    writeOlderFiles(entries({kSource, "Pelva OTHER Network", kSource}),
                    scanSelect2(entries({"Pelva OTHER Network", kSource}), entries({kSource})));
    EXPECT_TRUE(takeOver());
    EXPECT_EQ(messages, std::vector<std::string>{kMsgOldSelected});
    EXPECT_TRUE(readFile(paths.scanSelectPath()) == cf::Value(entries({"Pelva OTHER Network"})));
    // An emptied PanelScan stays as an empty array; its key is not removed.
    EXPECT_TRUE(readFile(paths.scanSelect2Path()) ==
                cf::Value(scanSelect2(entries({"Pelva OTHER Network"}), cf::Array())));
    // The lines are the first start, the quit and the second start, whose line carries "hide".
    const auto lines = waitForLines(record, 3);
    ASSERT_EQ(lines.size(), 3u) << ::testing::PrintToString(lines);
    EXPECT_EQ(lines[1], "quit quit");
    EXPECT_NE(lines[2].find(" hide"), std::string::npos) << lines[2];
}

TEST_F(TakeoverTest, AnOlderSelectorThatRefusesToQuitLeavesTheFilesAsTheyWere) {
    install(kOldSelectorPath, kOldSelectorBundleID, "refuse", true);
    const cf::Dictionary older = scanSelect2(entries({kSource}), cf::Array());
    writeOlderFiles(cf::Array::null(), older);
    // The quit comes before the cleaning, so a refusal returns false with the file unchanged and
    // adds the second message.
    EXPECT_FALSE(takeOver());
    EXPECT_EQ(messages, (std::vector<std::string>{kMsgOldSelected, kMsgNotCanceled}));
    EXPECT_TRUE(readFile(paths.scanSelect2Path()) == cf::Value(older));
}

TEST_F(TakeoverTest, ARunningUtilityIsAskedToReopenItsFile) {
    const std::string record = install(kBrisaltUtilityPath, kBrisaltUtilityBundleID, "quit", true);
    writeOlderFiles(entries({kSource}), cf::Dictionary::null());
    EXPECT_TRUE(takeOver());
    EXPECT_EQ(messages, std::vector<std::string>{kMsgOldSelected});
    const auto lines = waitForLines(record, 2);
    ASSERT_EQ(lines.size(), 2u);
    // The utility is not quit: after its start it gets a request to open the older selection file.
    EXPECT_EQ(lines[1], "odoc " + paths.scanSelectPath());
    EXPECT_TRUE(readFile(paths.scanSelectPath()) == cf::Value(cf::Array()));
}

TEST_F(TakeoverTest, EntriesThatDoNotNameTheSource) {
    struct Case {
        const char* what;
        cf::Array scanSelect;
        cf::Dictionary scanSelect2;
    };
    // In each case the older choice is not recognized, so the takeover returns true before any
    // message or file change. The lookup ignores the older PanelScan, gives up at a first entry
    // without the key, and compares letter case.
    const std::vector<Case> cases = {
        {"named only in the older PanelScan", cf::Array::null(),
         scanSelect2(entries({"Pelva OTHER Network"}), entries({kSource}))},
        {"a first entry without Data Source", entries({nullptr, kSource}), cf::Dictionary::null()},
        {"another letter case", entries({"pelva SIM-NET1 Network"}), cf::Dictionary::null()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // writeOlderFiles skips null values, so a file from the previous case would stay without
        // this.
        std::remove(paths.scanSelectPath().c_str());
        std::remove(paths.scanSelect2Path().c_str());
        writeOlderFiles(c.scanSelect, c.scanSelect2);
        messages.clear();
        EXPECT_TRUE(takeOver());
        EXPECT_TRUE(messages.empty());
        if (c.scanSelect) {
            EXPECT_TRUE(readFile(paths.scanSelectPath()) == cf::Value(c.scanSelect));
        }
        if (c.scanSelect2) {
            EXPECT_TRUE(readFile(paths.scanSelect2Path()) == cf::Value(c.scanSelect2));
        }
    }
    // The removal itself does not stop at an entry without the key.
    const cf::Array list = entries({nullptr, kSource});
    // list is const yet goes from 2 entries to 1: the handle is constant, not the array it refers
    // to.
    EXPECT_TRUE(PKTCVN2_DisablePushScan::removeInModelArray(list, kSource));
    EXPECT_EQ(list.size(), 1u);
}

TEST_F(TakeoverTest, AnUnwritableOlderFileFailsTheTakeoverWithOnlyTheFirstMessage) {
    writeOlderFiles(entries({kSource}), cf::Dictionary::null());
    const std::string folder = home / "Library/Preferences/Pelva/Quillora";
    // A child makes the folder read-only (for root: a read-only bind mount of its own) and reports.
    const pid_t pid = ::fork();
    // The child has its own copy of the fixture, so its result can come back only through the exit
    // status.
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        if (::geteuid() == 0) {
            // Root is not held back by mode bits, hence the mount. The new namespace and private
            // propagation come first, so that the bind mount stays out of the parent's view; the
            // read-only flag takes a remount, as a plain bind ignores it.
            if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                ::mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) != 0 ||
                ::mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
                _exit(77);
        } else if (::chmod(folder.c_str(), 0555) != 0) {
            // 77 means the folder could not be made read-only and leads to a skip, apart from 0
            // for success and 1 for a failed check.
            _exit(77);
        }
        const bool done = takeOver();
        // _exit runs no destructors, so the child does not delete the temporary folders the parent
        // still uses.
        _exit(!done && messages == std::vector<std::string>{kMsgOldSelected} ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ::chmod(folder.c_str(), 0755);
    // Checked before the exit code is read, since a child killed by a signal has none.
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "this machine cannot make the folder read-only";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the takeover did not fail with only MSG_OLDSELECTED";
    EXPECT_TRUE(readFile(paths.scanSelectPath()) == cf::Value(entries({kSource})));
}

}  // namespace
