// The installer's tools and the launcher as processes: install_filemgr installs the setting file
// and opens the built launcher, copied to the shipped path below a temporary system root, which
// starts and quits the agent; loginitem_tool and loginitem_hide write the launcher's autostart
// entry, and a login (the desktop's autostart, read by the XDG rules) starts it as a login item.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <thread>

#include "platform/launch/launch.h"
#include "platform/launch/login_items.h"
#include "platform/launch/testing/xdg_autostart.h"
#include "platform/sys/sys.h"
#include "platform/testing/temp_folder.h"
#include "selector/common/PCVSelector_keys.h"
#include "selector/common/suite_ids.h"
#include "selector/tools/install_filemgr.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : name_(name) { ::setenv(name, value.c_str(), 1); }
    ~ScopedEnv() { ::unsetenv(name_); }

private:
    const char* name_;
};

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void replaceIn(const std::string& path, const std::string& from, const std::string& to) {
    std::string text = readAll(path);
    const auto at = text.find(from);
    ASSERT_NE(at, std::string::npos) << path;
    text.replace(at, from.size(), to);
    std::ofstream(path, std::ios::trunc) << text;
}

// Starts argv[0] with argv, no shell; the pid.
pid_t spawn(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (::posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    return pid;
}
int runToEnd(const std::vector<std::string>& args) {
    const pid_t pid = spawn(args);
    if (pid < 0) return -1;
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool waitFor(const std::function<bool()>& done, double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

std::vector<pid_t> processesOf(const std::string& executable) {
    std::vector<pid_t> pids;
    for (const auto& p : launch::runningProcesses())
        if (p.executable == executable) pids.push_back(p.pid);
    return pids;
}

class ToolsEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        ::chmod(runtime_.path().c_str(), 0700);
        // The agent stays only while a panel device is enabled: one that nobody answers, on loopback.
        const std::string folder = home_.path() + "/" + kPCVSelectorFolder;
        fs::create_directories(folder);
        std::ofstream(folder + "/" + kPCVSelectorFileName)
            << "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>NSUEnable</key><string>1</string>"
               "<key>PCScan</key><array/><key>PanelScan</key><array><dict><key>Data Source</key><string>Pelva "
               "SIM-NET1 Network</string><key>Device</key><string>SIM-NET1</string><key>LIST</key><array><dict>"
               "<key>Enable</key><string>1</string><key>IP</key><string>127.0.0.9</string><key>MAC</key>"
               "<string>00.11.22.33.44.55</string><key>LatestAccess</key><string>20260101000000000</string>"
               "</dict></array></dict></array></dict></plist>";

        // The built launcher at the shipped path, its agent inside. Identifiers of this test's own,
        // so that no other copy of the suite running for this user counts as ours.
        launcher_ = sys::systemPath(kInstalledSelectorEXAppPath);
        fs::create_directories(fs::path(launcher_).parent_path());
        fs::copy(LAUNCHER_BUNDLE, launcher_, fs::copy_options::recursive);
        const std::string tag = ".e2e" + std::to_string(::getpid());
        replaceIn(launcher_ + "/Contents/Info.plist", kDefaultSelectorEXBundleID,
                  std::string(kDefaultSelectorEXBundleID) + tag);
        replaceIn(agentBundle() + "/Contents/Info.plist", kDefaultSelectorAgentBundleID,
                  std::string(kDefaultSelectorAgentBundleID) + tag);
        agentExecutable_ = agentBundle() + "/Contents/Linux/PCVSelectorAgent";
        ASSERT_TRUE(fs::exists(agentExecutable_));
    }
    void TearDown() override {
        for (const std::string& exe : {agentExecutable_, launcher_ + "/Contents/Linux/Pelva KT Corvanel  EX"})
            for (pid_t pid : processesOf(exe)) ::kill(pid, SIGKILL);
    }
    std::string agentBundle() const { return launcher_ + "/Contents/" + kSelectorAgentAppName; }
    bool agentRuns() const { return !processesOf(agentExecutable_).empty(); }

    ql_testing::TempFolder home_{"ql-tools-e2e-home"}, runtime_{"ql-tools-e2e-rt"}, config_{"ql-tools-e2e-cfg"},
        root_{"ql-tools-e2e-root"}, systemConfig_{"ql-tools-e2e-xdg"};
    ScopedEnv envHome_{"HOME", home_.path()}, envRuntime_{"XDG_RUNTIME_DIR", runtime_.path()},
        envConfig_{"XDG_CONFIG_HOME", config_.path()}, envRoot_{"QL_SYSTEM_ROOT", root_.path()},
        // The machine's own autostart entries are not the test's to start.
        envConfigDirs_{"XDG_CONFIG_DIRS", systemConfig_.path()},
        // The agent's exchanges with the silent scanner stay short, so that it quits at once.
        envScale_{"QL_ZRNP_SCALE", "0.02"};
    std::string launcher_, agentExecutable_;
};

TEST_F(ToolsEndToEnd, TheInstallerStartsAndQuitsTheSuiteThroughTheLauncher) {
    ASSERT_EQ(runToEnd({INSTALL_FILEMGR, "-copyFile", "-v540"}), 0);
    ASSERT_TRUE(fs::exists(sys::systemPath(install_filemgr::installedSettingPath())));
    ASSERT_FALSE(agentRuns());

    ASSERT_EQ(runToEnd({INSTALL_FILEMGR, "-launch"}), 0);
    EXPECT_TRUE(waitFor([&] { return agentRuns(); }, 10)) << "the launcher started the agent";

    ASSERT_EQ(runToEnd({INSTALL_FILEMGR, "-quit"}), 0);
    EXPECT_TRUE(waitFor([&] { return !agentRuns(); }, 10)) << "the agent is gone";
}

TEST_F(ToolsEndToEnd, TheAutostartEntryStartsTheLauncherAsALoginItem) {
    ASSERT_EQ(runToEnd({LOGINITEM_HIDE, "-h", launcher_}), 0);
    const auto items = launch::loginItemsSnapshot();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_TRUE(items[0].hide);

    const auto entries = launch::testing::autostartEntries();
    ASSERT_EQ(entries.size(), 1u);
    const auto args = entries[0].arguments;
    ASSERT_EQ(args, (std::vector<std::string>{launcher_ + "/Contents/Linux/Pelva KT Corvanel  EX", "--login-item"}));

    const pid_t launcher = spawn(args);
    ASSERT_GT(launcher, 0);
    EXPECT_TRUE(waitFor([&] { return agentRuns(); }, 10)) << "the login item started the agent";
    int status = 0;
    ::waitpid(launcher, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the launcher ends after its one action";

    EXPECT_EQ(runToEnd({LOGINITEM_HIDE, "-r", launcher_}), 0);
    EXPECT_TRUE(launch::loginItemsSnapshot().empty());
}

// Start at login switched on by the installer's tool: one entry; a login starts the launcher,
// which starts the agent; switched off, the entry is gone and the next login starts nothing.
TEST_F(ToolsEndToEnd, StartAtLoginOnAndOff) {
    ASSERT_EQ(runToEnd({LOGINITEM_TOOL, "p", launcher_}), 0);
    ASSERT_EQ(runToEnd({LOGINITEM_TOOL, "p", launcher_}), 0);
    ASSERT_EQ(launch::loginItemsSnapshot().size(), 1u) << "one entry, however often it is switched on";
    struct stat st {};
    ASSERT_EQ(::stat(launch::loginItemsSnapshot()[0].file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);

    ASSERT_FALSE(agentRuns());
    const auto started = launch::testing::runAutostart();
    ASSERT_EQ(started.size(), 1u);
    EXPECT_TRUE(waitFor([&] { return agentRuns(); }, 10)) << "the login started the launcher, the launcher the agent";
    int status = 0;
    ::waitpid(started[0], &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    for (pid_t pid : processesOf(agentExecutable_)) ::kill(pid, SIGKILL);
    EXPECT_TRUE(waitFor([&] { return !agentRuns(); }, 10));

    ASSERT_EQ(runToEnd({LOGINITEM_TOOL, "m", launcher_}), 0);
    EXPECT_TRUE(launch::loginItemsSnapshot().empty());
    EXPECT_TRUE(launch::testing::runAutostart().empty()) << "the next login starts nothing of ours";
}

// An entry the user turned off in the desktop's settings is not started at login, and switching
// start at login on again leaves the user's choice alone.
TEST_F(ToolsEndToEnd, AnEntryTurnedOffIsNotStarted) {
    ASSERT_EQ(runToEnd({LOGINITEM_TOOL, "p", launcher_}), 0);
    const auto items = launch::loginItemsSnapshot();
    ASSERT_EQ(items.size(), 1u);
    std::ofstream(items[0].file, std::ios::app) << "Hidden=true\n";
    ASSERT_EQ(runToEnd({LOGINITEM_TOOL, "p", launcher_}), 0);
    EXPECT_EQ(launch::loginItemsSnapshot().size(), 1u);
    EXPECT_TRUE(launch::testing::autostartEntries().empty());
}

}  // namespace
