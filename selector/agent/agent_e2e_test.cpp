// End to end with processes: zrnp-sim with one scanner, the built agent started by the selector's
// controller, a panel event through to the hand-over file the driver's reader takes and the
// scanning application's start, then the device disabled, and the agent stopped.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "devices/lld/opening/push_scan_files.h"
#include "platform/cf/plist.h"
#include "platform/launch/connection.h"
#include "platform/launch/launch.h"
#include "platform/ns/run_loop.h"
#include "platform/testing/temp_folder.h"
#include "selector/agent/agent_connection.h"
#include "selector/agent/scanning_app_registry.h"
#include "selector/common/PKTCVN2_IsLaunchSelector.h"
#include "selector/main/PKTCVN2_SelectorMain.h"
#include "selector/testing/agent_harness.h"
#include "selector/testing/launch_test_support.h"
#include "selector/testing/zrnp_process.h"
#include "sim/zrnp/zrnp_sim.h"

namespace {

using agent_testing::folderEntries;
using agent_testing::handOverFiles;
using agent_testing::waitFor;

constexpr char kScanner[] = "127.0.0.2";
// Written with dots here. The driver's reader is expected to give it back as "001122334455".
constexpr char kMAC[] = "00.11.22.33.44.55";

// Sets a variable for one scope. The destructor removes it and doesn't bring back an earlier
// value. Only the pointer to the name is kept, so the name must outlive the object, as a literal
// does. A copy would unset the variable early, hence no copying.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : name_(name) { ::setenv(name, value.c_str(), 1); }
    ~ScopedEnv() { ::unsetenv(name_); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name_;
};

// Replaces the whole selection file with one panel-scan device; the two calls in the test differ
// only in "Enable". ASSERT_TRUE returns from this helper alone, so after a failed write the caller
// still runs on.
void writeSelection(const std::string& home, bool enabled) {
    std::filesystem::create_directories(home + "/Library/Preferences/Pelva/Quillora");
    cf::Dictionary item;
    item.set("MAC", kMAC);
    item.set("IP", kScanner);
    item.set("Enable", enabled ? "1" : "0");
    item.set("LatestAccess", "20261217101010000");
    cf::Array list;
    list.push_back(item);
    cf::Dictionary entry;
    entry.set("Device", "SIM-NET1");
    entry.set("Data Source", "Pelva SIM-NET1 Network");
    entry.set("LIST", list);
    cf::Array panel;
    panel.push_back(entry);
    cf::Dictionary root;
    root.set("NSUEnable", "1");
    root.set("PCScan", cf::Array());
    root.set("PanelScan", panel);
    ASSERT_TRUE(cf::writePlistFile(home + "/Library/Preferences/Pelva/Quillora/PCVSelector.plist", root));
}

// The notify sub-commands in the responder's log, in order.
std::vector<int> notifySubs(const std::string& log) {
    std::vector<int> subs;
    std::size_t at = 0;
    while ((at = log.find(" sub=", at)) != std::string::npos) {
        // Steps over the five characters of " sub=", which puts atoi on the number and keeps find
        // from matching the same place again. A log with " sub=0" and later " sub=12" gives {0,
        // 12}.
        at += 5;
        subs.push_back(std::atoi(log.c_str() + at));
    }
    return subs;
}

// True when wanted is a subsequence of subs, so other values may stand between. For {0, 1, 2}, the
// list {0, 0, 1, 4, 2} passes, while {0, 2, 1} stops at k = 2 and fails. An empty wanted passes
// for any list.
bool holdsInOrder(const std::vector<int>& subs, const std::vector<int>& wanted) {
    std::size_t k = 0;
    for (int s : subs)
        if (k < wanted.size() && s == wanted[k]) ++k;
    return k == wanted.size();
}

TEST(PushScanEndToEnd, APanelEventReachesTheDriversReaderAndTheScanningApplication) {
    std::string why;
    if (!zrnp_sim::canBind(kScanner, &why)) GTEST_SKIP() << "loopback address refused: " << why;
    ql_testing::TempFolder home("ql-e2e-home"), runtime("ql-e2e-rt"), rmps("ql-e2e-rmps"), system("ql-e2e-sys"),
        apps("ql-e2e-apps"), sim("ql-e2e-sim");
    ::chmod(runtime.path().c_str(), 0700);
    // Set before the processes start, so they can inherit them. Declared after the folders, these
    // are destroyed first, so no variable outlives the folder it names.
    ScopedEnv envHome("HOME", home.path()), envRuntime("XDG_RUNTIME_DIR", runtime.path()),
        envRMPS("QL_RMPS_FOLDER", rmps.path()), envSystem("QL_SYSTEM_ROOT", system.path()),
        envScale("QL_ZRNP_SCALE", "0.02");

    // The scanning application: fake_app, named by the registry.
    const std::string record = apps / "record";
    const std::string app = selector_testing::makeFakeApp(FAKE_APP_BUNDLE, apps.path(), "Scanning App",
                                                          {"com.example.e2e.scanning", "quit", record, false});
    std::filesystem::create_directories(system.path() + "/Library/Preferences");
    cf::Dictionary appEntry;
    appEntry.set(kScanningAppPathKey, app);
    cf::Dictionary registry;
    registry.set("SIM-NET1", appEntry);
    // The path depends on QL_SYSTEM_ROOT, so it can be asked for only now. The mode is then set
    // explicitly, because a registry that group or others can write is refused.
    ASSERT_TRUE(cf::writePlistFile(*scanningAppRegistryPath("SIM-NET1"), registry));
    ::chmod(scanningAppRegistryPath("SIM-NET1")->c_str(), 0644);

    zrnp_testing::SimProcess simulator(ZRNP_SIM, {"--control", sim.path(), "--scanner",
                                                  std::string("ip=") + kScanner + ",mac=" + kMAC + ",model=SIM-NET1"});
    int exitCode = 0;
    // Port 0 means that the simulator didn't come up. Only the exit code for a refused bind skips
    // the test; any other one fails it.
    const int port = simulator.waitReady(sim.path(), &exitCode);
    if (port == 0 && exitCode == zrnp_testing::kBindRefused) GTEST_SKIP() << "zrnp-sim could not bind its address";
    ASSERT_GT(port, 0) << "zrnp-sim did not come up (exit " << exitCode << ")";
    // The port is known only once the simulator is ready, and the agent must find it in its
    // environment, so this stands between the two starts.
    ScopedEnv envPort("QL_ZRNP_PORT", std::to_string(port));
    const std::string control = sim / "control";
    writeSelection(home.path(), true);

    ns::MainThread::markMainThread();
    PKTCVN2_SelectorMain selector(home.path());
    selector.setSelectorAppInfo(PKTCVN2_SelectorAppInfo(AGENT_BUNDLE));
    ASSERT_TRUE(selector.startAgent());
    EXPECT_TRUE(selector.waitUntilAgentState(1));

    ASSERT_TRUE(waitFor(
        [&] {
            return holdsInOrder(notifySubs(zrnp_testing::control(control, "log")), {0, 1, 2});
        },
        std::chrono::seconds(20)))
        << zrnp_testing::control(control, "log");

    // The panel event: 36 known bytes.
    std::string hex;
    std::uint8_t event[36];
    for (int i = 0; i < 36; ++i) {
        // Bytes 0x30 to 0x53, all different, so data taken from a wrong offset would show in the
        // comparison below. The buffer holds two hex digits and the terminator.
        event[i] = static_cast<std::uint8_t>(0x30 + i);
        char two[3];
        std::snprintf(two, sizeof two, "%02x", event[i]);
        hex += two;
    }
    EXPECT_EQ(zrnp_testing::control(control, std::string("event ") + kScanner + " 32768 " + hex), "ok\n");
    ASSERT_TRUE(waitFor([&] { return handOverFiles(rmps.path()).size() == 1; }, std::chrono::seconds(5)));
    // Lists everything in the folder, not just hand-over files, so a leftover temporary would make
    // the count 2.
    const auto entries = folderEntries(rmps.path());
    ASSERT_EQ(entries.size(), 1u) << "no temporary left";
    struct stat st {};
    ASSERT_EQ(::stat((rmps / entries[0]).c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, ::geteuid());
    // The mask takes in the setuid, setgid and sticky bits too, so the mode must be exactly 0644:
    // readable by a driver under another user, writable by the owner alone.
    EXPECT_EQ(st.st_mode & 07777, 0644u);

    // Points the reader in this process at the folder the agent wrote to. The override is cleared
    // after the checks.
    setRMPSFolder(rmps.path());
    cf::Array names;
    names.push_back("SIM-NET1");
    RMPSInfo info{};
    std::uint8_t bonjour = 0;
    EXPECT_EQ(FindRMPS(names, &info, &bonjour, 1), 0);
    EXPECT_STREQ(info.mac, "001122334455");
    // The handed-over data starts at the fifth byte of the event: its first 16 bytes are 0x34 to
    // 0x43.
    EXPECT_EQ(std::vector<std::uint8_t>(info.eventData, info.eventData + 16),
              std::vector<std::uint8_t>(event + 4, event + 20));
    EXPECT_EQ(bonjour, 0);
    setRMPSFolder({});
    const auto started = selector_testing::waitForLines(record, 1);
    ASSERT_FALSE(started.empty());
    EXPECT_EQ(started[0].rfind("launch pid=", 0), 0u) << started[0];

    // As root: a client of another user is refused.
    if (::geteuid() == 0) {
        const pid_t child = ::fork();
        if (child == 0) {
            // The group goes first, since after setuid the process has no right left to change it.
            // Exit code 2 means the change failed, 1 that a connection was made, 0 that it was
            // refused. _Exit skips the destructors, which would otherwise remove the parent's
            // folders.
            if (::setgid(65534) != 0 || ::setuid(65534) != 0) std::_Exit(2);
            std::_Exit(launch::ConnectionProxy::connection(kAgentConnectionName) ? 1 : 0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "another user reached the agent";
    }

    // The device disabled: Cancel, then no more Polling.
    writeSelection(home.path(), false);
    EXPECT_TRUE(selector.refreshPollingThreadAndBonjour());
    std::vector<int> subs;
    ASSERT_TRUE(waitFor(
        [&] {
            subs = notifySubs(zrnp_testing::control(control, "log"));
            // The last entry must be 4, not just some entry. The lambda fills subs by reference,
            // so after the wait it holds the very log that met the condition.
            return !subs.empty() && subs.back() == 4;
        },
        std::chrono::seconds(10)));
    const std::size_t atCancel = subs.size();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));  // several polling periods at this scale
    // Compares counts, so a further notify of whatever kind fails the test, not only Polling.
    EXPECT_EQ(notifySubs(zrnp_testing::control(control, "log")).size(), atCancel);

    EXPECT_TRUE(selector.stopAgent());
    PKTCVN2_IsLaunchSelector launcher;
    EXPECT_FALSE(launcher.isLaunchAppAtBundleIdentifier("com.pelva.corvanel.agent"));
    // The application is a process of its own and is ended by its own identifier, separately from
    // the agent.
    launch::sendQuit("com.example.e2e.scanning", 10, nullptr);
    EXPECT_EQ(zrnp_testing::control(control, "quit"), "ok\n");
}

}  // namespace
