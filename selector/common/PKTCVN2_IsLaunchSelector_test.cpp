#include "selector/common/PKTCVN2_IsLaunchSelector.h"

#include <signal.h>
#include <spawn.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/launch/launch.h"
#include "selector/testing/launch_test_support.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using launch::Descriptor;
using selector_testing::FakeAppSetup;
using selector_testing::makeFakeApp;
using selector_testing::waitForLines;

// The identifiers of this process's own fake programs: another suite running on the machine at the
// same time starts fakes of the same names, and must neither quit nor count these.
std::string ownId(const char* name) { return std::string("com.example.") + name + ".p" + std::to_string(::getpid()); }

Descriptor t(const char* s) { return Descriptor::utxt(s); }

class LaunchSelectorTest : public ::testing::Test {
protected:
    void TearDown() override {
        for (const auto& id : started_) selector_.killApplicationWithBundleIdentifier(id);
        PKTCVN2_IsLaunchSelector::setQuitWaitLimit(30);
    }
    std::string fake(const std::string& name, FakeAppSetup setup) {
        started_.push_back(setup.identifier);
        return makeFakeApp(FAKE_APP_BUNDLE, apps_.path(), name, setup);
    }
    selector_testing::ScopedRuntime runtime_;
    ql_testing::TempFolder apps_{"ql-fake-apps"};
    PKTCVN2_IsLaunchSelector selector_;
    std::vector<std::string> started_;
};

TEST_F(LaunchSelectorTest, OpenReopenAndQuitWithWait) {
    const std::string record = apps_ / "b.txt";
    const std::string b = fake("B  agent", {ownId("b"), "quit", record});
    ASSERT_EQ(launch::open(b, 0, Descriptor::list({Descriptor::list({t("-rm"), t("m"), t("00.80.92.5a.00.01")})})), 0);
    auto lines = waitForLines(record, 1);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(": rm valid-rm model=\"m\" mac=\"00.80.92.5a.00.01\""), std::string::npos) << lines[0];
    ASSERT_TRUE(selector_.isLaunchAppAtBundleIdentifier(ownId("b")));

    ASSERT_EQ(launch::open(b, 0, Descriptor::list({t("-h"), Descriptor::list({t("-rb"), t("m"), t("mac"), t("svc")})})),
              0);
    lines = waitForLines(record, 2);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1], "reopen: h rb valid-rb model=\"m\" mac=\"mac\" bonjour=\"svc\" | open-only reader: ");

    EXPECT_EQ(selector_.quitApplicationWithBundleID(ownId("b"), 1), kQuitAppSucceeded);
    EXPECT_FALSE(selector_.isLaunchAppAtBundleIdentifier(ownId("b")));
    EXPECT_EQ(selector_.quitApplicationWithBundleID(ownId("b"), 1), kQuitAppNotRunning);
    EXPECT_EQ(selector_.quitApplicationWithBundleID("", 1), kQuitAppNoEvent);
}

TEST_F(LaunchSelectorTest, RefusedAndLingeringQuits) {
    const std::string refuses = fake("Refuses", {ownId("refuses"), "refuse", apps_ / "r.txt"});
    const std::string stays = fake("Stays", {ownId("stays"), "stay", apps_ / "s.txt"});
    ASSERT_TRUE(selector_.launchApplicationWithPath(refuses, 0, 0));
    ASSERT_TRUE(selector_.launchApplicationWithPath(stays, 1, 0));
    ASSERT_EQ(waitForLines(apps_ / "r.txt", 1).size(), 1u);
    const auto stayLines = waitForLines(apps_ / "s.txt", 1);
    ASSERT_EQ(stayLines.size(), 1u);
    EXPECT_NE(stayLines[0].find(" hide:"), std::string::npos) << stayLines[0];

    EXPECT_EQ(selector_.quitApplicationWithBundleID(ownId("refuses"), 1), kQuitAppRefused);
    PKTCVN2_IsLaunchSelector::setQuitWaitLimit(1);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(selector_.quitApplicationWithBundleID(ownId("stays"), 1), kQuitAppStillRunning);
    const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_GE(waited, 1.0) << "it waited its limit";

    EXPECT_TRUE(selector_.killApplicationWithBundleIdentifier(ownId("stays")));
    EXPECT_TRUE(selector_.killApplicationWithPath(refuses));
    EXPECT_FALSE(selector_.isLaunchAppAtBundleIdentifier(ownId("stays")));
    EXPECT_FALSE(selector_.isLaunchAppAtBundleIdentifier(ownId("refuses")));
    EXPECT_TRUE(selector_.killApplicationWithBundleIdentifier("com.example.none"));
    EXPECT_FALSE(selector_.killApplicationWithBundleIdentifier(""));
    EXPECT_FALSE(selector_.killApplicationWithPath(""));
}

TEST_F(LaunchSelectorTest, OwnBundleIsNotCountedButACopyElsewhereIs) {
    const std::string first = fake("Copy", {ownId("copy"), "quit", apps_ / "1.txt", true});
    fs::create_directories(apps_ / "elsewhere");
    const std::string second =
        makeFakeApp(FAKE_APP_BUNDLE, apps_ / "elsewhere", "Copy", {ownId("copy"), "quit", apps_ / "2.txt", true});
    ASSERT_TRUE(selector_.launchApplicationWithPath(first, 1, 1));
    auto lines = waitForLines(apps_ / "1.txt", 2);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "another copy running: no");
    EXPECT_NE(lines[1].find(" no-activation:"), std::string::npos) << lines[1];
    EXPECT_EQ(lines[1].find(" hide"), std::string::npos) << lines[1];

    // The second copy starts by itself (opening it would reopen the first).
    const std::string exe = second + "/Contents/Linux/fake_app";
    char* argv[] = {const_cast<char*>(exe.c_str()), nullptr};
    pid_t pid = -1;
    ASSERT_EQ(::posix_spawn(&pid, exe.c_str(), nullptr, nullptr, argv, environ), 0);
    lines = waitForLines(apps_ / "2.txt", 1);
    ASSERT_GE(lines.size(), 1u);
    EXPECT_EQ(lines[0], "another copy running: yes");
    int status = 0;
    ::waitpid(pid, &status, 0);  // it leaves: the first copy holds the identifier's channel
    EXPECT_TRUE(WIFEXITED(status));

    const auto paths = selector_.launchedAppPathAtBundleIdentifier(ownId("copy"));
    ASSERT_TRUE(paths);
    EXPECT_EQ(*paths, std::vector<std::string>{fs::canonical(first).string()});
    EXPECT_FALSE(selector_.launchedAppPathAtBundleIdentifier(""));
}

TEST(LaunchSelectorQuitReply, ErrorNumberGivesTheCode) {
    const std::pair<std::optional<std::int32_t>, std::int32_t> rows[] = {
        {0, kQuitAppSucceeded},
        {launch::userCanceledErr, kQuitAppRefused},
        {-1, kQuitAppOtherError},
        {std::nullopt, kQuitAppNoErrorNumber},
    };
    PKTCVN2_IsLaunchSelector selector;
    for (const auto& [errn, code] : rows) {
        launch::AppleEvent reply = launch::makeEvent(launch::kAEAnswer);
        reply.errorNumber = errn;
        EXPECT_EQ(selector.analyzeReplyAppleEvent(reply), code);
    }
    EXPECT_FALSE(selector.createQuitAppAppleEventWithBundleID(""));
    const auto event = selector.createQuitAppAppleEventWithBundleID("com.example.q");
    ASSERT_TRUE(event);
    EXPECT_EQ(event->event.eventID, launch::kAEQuitApplication);
    EXPECT_NE(event->event.returnID, 0);
    EXPECT_EQ(event->targetType, typeApplicationBundleID);
}

TEST(LaunchSelectorKill, MatchesTheExactExecutableOfThisUser) {
    ql_testing::TempFolder root("ql-fake-proc");
    ql_testing::TempFolder apps("ql-fake-apps");
    const std::string bundle = apps / "-dash  app.app";
    fs::create_directories(bundle + "/Contents/Linux");
    std::ofstream(bundle + "/Contents/Info.plist")
        << "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>CFBundleExecutable</key><string>run</string>"
           "<key>CFBundleIdentifier</key><string>com.example.kill</string></dict></plist>";
    std::ofstream(bundle + "/Contents/Linux/run") << "x";
    const std::string exe = bundle + "/Contents/Linux/run";
    auto add = [&](pid_t pid, const std::string& link, uid_t uid, const std::string& cmdline) {
        const std::string folder = root / std::to_string(pid);
        fs::create_directories(folder);
        fs::create_symlink(link, folder + "/exe");
        std::ofstream(folder + "/status") << "Uid:\t" << uid << "\t0\t0\t0\n";
        std::ofstream(folder + "/cmdline") << cmdline;
    };
    add(10, "/usr/bin/editor", ::getuid(), "editor " + exe);  // names the path in its arguments
    add(11, exe, ::getuid() + 1, exe);                        // another user's copy
    add(12, exe, ::getuid(), exe);
    add(13, exe, ::getuid(), exe);
    launch::setProcRoot(root.path());
    std::vector<std::pair<pid_t, int>> sent;
    launch::setSignalSender([&](pid_t pid, int sig) {
        sent.emplace_back(pid, sig);
        fs::remove_all(root / std::to_string(pid));
        return 0;
    });
    PKTCVN2_IsLaunchSelector selector;
    EXPECT_TRUE(selector.killApplicationWithPath(bundle));
    EXPECT_EQ(sent, (std::vector<std::pair<pid_t, int>>{{12, SIGTERM}}));
    EXPECT_TRUE(selector.killApplicationWithBundleIdentifier("com.example.kill"));
    EXPECT_EQ(sent.size(), 2u);
    EXPECT_FALSE(fs::exists(root / "13"));
    EXPECT_TRUE(fs::exists(root / "10"));
    EXPECT_TRUE(fs::exists(root / "11"));
    launch::setProcRoot("");
    launch::setSignalSender({});
}

}  // namespace
