// The selector application with processes: zrnp-sim's scanners found by the real discovery (and a
// scripted Bonjour backend with the twin of one), the real agent started from the launcher bundle,
// a panel event through to the hand-over file the driver's reader takes; and the built program,
// of which a second copy ends during its start. Every process a case starts is gone at its end.
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <thread>

#include "devices/lld/opening/push_scan_files.h"
#include "devices/lld/opening/selection_files.h"
#include "host/dsm/dsm.h"
#include "host/testing/fake_sources.h"
#include "platform/cf/plist.h"
#include "platform/launch/connection.h"
#include "platform/launch/launch.h"
#include "platform/net/service_browser.h"
#include "platform/testing/temp_folder.h"
#include "platform/ui/testing/driver.h"
#include "platform/ui/testing/finder.h"
#include "selector/agent/agent_connection.h"
#include "selector/agent/scanning_app_registry.h"
#include "selector/common/PKTCVN2_IsLaunchSelector.h"
#include "selector/common/PKTCVN2_SEL_MessageDialog.h"
#include "selector/common/suite_ids.h"
#include "selector/common/zrnp_transport.h"
#include "selector/discovery/PKTCVN2_NetworkDeviceListManager.h"
#include "selector/discovery/testing/discovery_test_support.h"
#include "selector/main/PKTCVN2_SelectorWindows.h"
#include "selector/testing/agent_harness.h"
#include "selector/testing/launch_test_support.h"
#include "selector/testing/zrnp_process.h"
#include "sim/zrnp/zrnp_sim.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using ui::Point;
using ui::Rect;

// The suite's identifiers with this process's tag: copies of the built bundles carry them, so that
// no other copy of the suite running for this user counts as ours.
const std::string kTag = ".road" + std::to_string(::getpid());
const std::string kAgentID = std::string(kDefaultSelectorAgentBundleID) + kTag;
const std::string kSelectorID = std::string(kDefaultSelectorMainBundleID) + kTag;

void replaceIn(const std::string& path, const std::string& from, const std::string& to) {
    std::ifstream in(path);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto at = text.find("<string>" + from + "</string>");
    ASSERT_NE(at, std::string::npos) << path;
    text.replace(at + 8, from.size(), to);
    std::ofstream(path, std::ios::trunc) << text;
}

// The built launcher bundle copied to folder, its selector and agent with the tagged identifiers.
std::string copyLauncher(const std::string& folder) {
    const std::string launcher = folder + "/" + kSelectorEXAppName;
    fs::copy(LAUNCHER_BUNDLE, launcher, fs::copy_options::recursive);
    replaceIn(launcher + "/Contents/" + kSelectorAgentAppName + "/Contents/Info.plist", kDefaultSelectorAgentBundleID,
              kAgentID);
    replaceIn(launcher + "/Contents/" + kSelectorEXAppName + "/Contents/Info.plist", kDefaultSelectorMainBundleID,
              kSelectorID);
    return launcher;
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
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

std::vector<int> notifySubs(const std::string& log, const std::string& ip) {
    std::vector<int> subs;
    std::size_t start = 0;
    while (start < log.size()) {
        std::size_t end = log.find('\n', start);
        if (end == std::string::npos) end = log.size();
        const std::string line = log.substr(start, end - start);
        const auto at = line.find(" sub=");
        if (at != std::string::npos && line.find(ip) != std::string::npos)
            subs.push_back(std::atoi(line.c_str() + at + 5));
        start = end + 1;
    }
    return subs;
}
bool holdsInOrder(const std::vector<int>& subs, const std::vector<int>& wanted) {
    std::size_t k = 0;
    for (int s : subs)
        if (k < wanted.size() && s == wanted[k]) ++k;
    return k == wanted.size();
}

// The names of this process's threads.
std::vector<std::string> threadNames() {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator("/proc/self/task")) {
        std::ifstream in(e.path() / "comm");
        std::string name;
        std::getline(in, name);
        names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

bool agentRunning() { return PKTCVN2_IsLaunchSelector().isLaunchAppAtBundleIdentifier(kAgentID); }

struct Scanner {
    const char* ip;
    const char* mac;
    const char* model;
};
constexpr Scanner kScanners[] = {
    {"127.0.0.2", "00.80.92.5a.00.01", "SIM-NET1"}, {"127.0.0.3", "00.80.92.5a.00.02", "SIM-NET1"},
    {"127.0.0.4", "00.80.92.5a.00.03", "SIM-NET1"}, {"127.0.0.5", "00.80.92.5a.00.04", "SIM-NET2"},
    {"127.0.0.6", "00.80.92.5a.00.05", "SIM-NET2"}, {"127.0.0.7", "00.80.92.5a.00.06", "SIM-NET2"},
    {"127.0.0.8", "00.80.92.5a.00.07", "SIM-NET9"},
};

class SelectorRoad : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        for (const Scanner& s : kScanners)
            if (!zrnp_sim::canBind(s.ip, &why)) GTEST_SKIP() << "loopback address refused: " << why;
        twain_dsm::resetForTesting();
        ASSERT_FALSE(twain_testing::makeFakeSourceBundle(sources.path(), "N1.ds", "Pelva SIM-NET1 Network").empty());
        launcher = copyLauncher(suite.path());
        selectorApp = launcher + "/Contents/" + kSelectorEXAppName;
        bundle = cf::Bundle::open(selectorApp);
        ASSERT_TRUE(bundle);
        setSelectorAppBundle(bundle);
    }
    void TearDown() override {
        if (app) {
            app->main().stopAgent();
            app.reset();
        }
        // The agent this case started is gone before it ends.
        if (!launcher.empty())
            PKTCVN2_IsLaunchSelector().killApplicationWithPath(launcher + "/Contents/" + kSelectorAgentAppName);
        EXPECT_FALSE(agentRunning());
        zrnp::resetTransportSetting();
        setSelectorAppBundle(nullptr);
        ui::App().resetForTesting();
    }
    // zrnp-sim with every scanner; the transport set for this process and the agent.
    bool startSimulator() {
        std::vector<std::string> args = {"--control", sim.path()};
        std::string targets;
        for (const Scanner& s : kScanners) {
            args.push_back("--scanner");
            args.push_back(std::string("ip=") + s.ip + ",mac=" + s.mac + ",model=" + s.model);
            targets += std::string(targets.empty() ? "" : ",") + s.ip;
        }
        simulator = std::make_unique<zrnp_testing::SimProcess>(ZRNP_SIM, args);
        int exitCode = 0;
        const int port = simulator->waitReady(sim.path(), &exitCode);
        if (port <= 0) return false;
        envPort = std::make_unique<ScopedEnv>("QL_ZRNP_PORT", std::to_string(port));
        envTargets = std::make_unique<ScopedEnv>("QL_ZRNP_TARGETS", targets);
        zrnp::setTransportSetting(zrnp::parseTransportSetting(std::to_string(port).c_str(), "0.02", targets.c_str()));
        return true;
    }
    void startApp() {
        PKTCVN2_SelectorWindows::Setup setup;
        setup.homeFolder = home.path();
        setup.resourcesPath = selectorApp + "/Contents/Resources";
        setup.appInfo = PKTCVN2_SelectorAppInfo(selectorApp);
        app = std::make_shared<PKTCVN2_SelectorWindows>(setup);
        app->main().setNetworkDeviceManager(std::make_unique<PKTCVN2_NetworkDeviceListManager>(bonjour));
        ui::App().setDelegate(app);
        ASSERT_TRUE(app->awakeFromNib());
        app->applicationDidFinishLaunching(&ui::App());
        driver.runUntilIdle();
    }
    // Runs the main loop (real time passes for the threads) until done or the limit.
    bool pump(const std::function<bool()>& done, double seconds) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        for (;;) {
            driver.runUntilIdle();
            if (done()) return true;
            if (std::chrono::steady_clock::now() > until) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    std::vector<std::string> mainRows() {
        std::vector<std::string> out;
        ui::OutlineView* outline = app->deviceListOutlineView();
        ui::TableColumn* column = outline->tableColumns().front().get();
        auto* cell = dynamic_cast<PKTCVN2_DeviceCheckCell*>(column->dataCell());
        for (int row = 0; row < outline->numberOfRows(); ++row) {
            void* item = outline->itemAtRow(row);
            app->willDisplayCell(outline, cell, column, item);
            std::string line = cell->showsMark() ? "  " + cell->title() : cell->title();
            if (!cell->isEnabled()) line += " off";
            out.push_back(line);
        }
        return out;
    }
    // The rows cut into groups (a group's title row and the indented rows under it), sorted.
    static std::vector<std::vector<std::string>> byGroup(const std::vector<std::string>& rows) {
        std::vector<std::vector<std::string>> groups;
        for (const std::string& row : rows) {
            if (groups.empty() || row.rfind("  ", 0) != 0) groups.emplace_back();
            groups.back().push_back(row);
        }
        std::sort(groups.begin(), groups.end());
        return groups;
    }
    PKTCVN2_SelectorMain::Device record(const char* model, const char* mac) {
        const auto g = app->main().deviceInfoListAtDeviceName(std::string(model));
        return g ? g->deviceAtMACAdress(std::string(mac), 0, std::nullopt) : nullptr;
    }
    void clickRecord(ui::OutlineView* outline, const PKTCVN2_SelectorMain::Device& r) {
        const int row = outline->rowForItem(r.get());
        ASSERT_GE(row, 0);
        const Rect f = outline->frameOfCellAtColumn(0, row);
        const double x = f.minX() + outline->levelForRow(row) * outline->indentationPerLevel() + 16 + 8;
        driver.click(outline->window(), outline->convertPointToView(Point{x, f.midY()}, nullptr));
    }

    ui::testing::Driver driver;
    selector_testing::ScopedRuntime runtime;
    ql_testing::TempFolder home{"ql-road-home"}, root{"ql-road-root"}, sources{"ql-road-ds"}, sim{"ql-road-sim"},
        rmps{"ql-road-rmps"}, apps{"ql-road-apps"};
    ScopedEnv envHome{"HOME", home.path()}, envRoot{"QL_SYSTEM_ROOT", root.path()},
        envSources{"QL_TWAIN_SOURCES", sources.path()}, envRMPS{"QL_RMPS_FOLDER", rmps.path()},
        envScale{"QL_ZRNP_SCALE", "0.02"}, envBackend{"QL_UI_BACKEND", "headless"};
    std::unique_ptr<ScopedEnv> envPort, envTargets;
    std::unique_ptr<zrnp_testing::SimProcess> simulator;
    std::shared_ptr<net::ScriptedServiceBackend> bonjour = std::make_shared<net::ScriptedServiceBackend>();
    ql_testing::TempFolder suite{"ql-road-suite"};
    std::string launcher, selectorApp;
    std::shared_ptr<cf::Bundle> bundle;
    std::shared_ptr<PKTCVN2_SelectorWindows> app;
};

TEST_F(SelectorRoad, FromDiscoveryThroughThePanelScanWindowToTheHandOverFile) {
    ASSERT_TRUE(startSimulator());
    // The scanning application the agent starts for a panel scan.
    const std::string launched = apps / "record";
    const std::string scanningApp = selector_testing::makeFakeApp(
        FAKE_APP_BUNDLE, apps.path(), "Scanning App", {"com.example.road.scanning", "quit", launched, false});
    fs::create_directories(root.path() + "/Library/Preferences");
    cf::Dictionary appEntry;
    appEntry.set(kScanningAppPathKey, scanningApp);
    cf::Dictionary registry;
    registry.set("SIM-NET1", appEntry);
    ASSERT_TRUE(cf::writePlistFile(*scanningAppRegistryPath("SIM-NET1"), registry));
    ::chmod(scanningAppRegistryPath("SIM-NET1")->c_str(), 0644);

    startApp();
    // The first start: the file with panel scanning on and empty arrays, and the agent running.
    const auto file = cf::readPlistFile(app->main().selectionFilePath());
    ASSERT_TRUE(file && file->dictionary());
    EXPECT_EQ(file->dictionary().get("NSUEnable").stringValue(), "1");
    EXPECT_TRUE(agentRunning());

    // Discovery: the ZRNP search and the Bonjour twin of the first scanner.
    ASSERT_TRUE(pump([&] { return bonjour->browsing(); }, 5));
    bonjour->found("Desk");
    bonjour->resolved("Desk", {net::ipv4Address("127.0.0.2")});
    const std::vector<std::string> table = {"SIM-NET1",
                                            "  Do not use a network scanner",
                                            "  Desk",
                                            "  00.80.92.5a.00.02",
                                            "  00.80.92.5a.00.03",
                                            "SIM-NET2",
                                            "  Do not use a network scanner off",
                                            "  00.80.92.5a.00.04 off",
                                            "  00.80.92.5a.00.05 off",
                                            "  00.80.92.5a.00.06 off"};
    // Groups join the table in the order discovery first meets their model, which the two
    // simulated scanners' answers decide: compare the groups, not their order.
    ASSERT_TRUE(pump([&] { return byGroup(mainRows()) == byGroup(table); }, 20))
        << ::testing::PrintToString(mainRows());

    // A PC choice: the file holds it for the driver and the agent inquires the new device.
    clickRecord(app->deviceListOutlineView(), record("SIM-NET1", "00.80.92.5a.00.02"));
    driver.advance(0.1);
    setRMPSFolder(rmps.path());
    cf::Value list;
    ASSERT_EQ(LoadPropertyList(&list, 2), 1);
    cf::Dictionary entry;
    ASSERT_EQ(findPCScanEntry(list.dictionary().get(kSelPCScanKey).array(), "SIM-NET1", &entry), 0);
    EXPECT_EQ(entry.get(kSelListKey).array().at(0).dictionary().get(kSelMACKey).stringValue(), "00.80.92.5a.00.02");
    EXPECT_EQ(entry.get(kSelListKey).array().at(0).dictionary().get(kSelIPKey).stringValue(), "127.0.0.3");
    const std::string control = sim / "control";
    ASSERT_TRUE(
        pump([&] { return holdsInOrder(notifySubs(zrnp_testing::control(control, "log"), "127.0.0.3"), {0}); }, 20))
        << zrnp_testing::control(control, "log");

    // The panel-scan window: the third scanner switched on too.
    driver.onModal(
        [&](ui::Window* w) { return w == app->panelSettingWindow(); },
        [&](ui::testing::Driver&) {
            ns::performAfterDelay(
                [&] { clickRecord(app->panelOutlineView(), record("SIM-NET1", "00.80.92.5a.00.03")); }, 1,
                ns::kModalPanelRunLoopMode);
            ns::performAfterDelay(
                [&] { driver.click(app->panelSettingWindow(), ui::testing::Finder::centre(app->panelOkButton())); }, 2,
                ns::kModalPanelRunLoopMode);
        });
    driver.advance(1);
    app->openPanelSettingButton()->performClick();
    driver.runUntilIdle();
    EXPECT_EQ(record("SIM-NET1", "00.80.92.5a.00.03")->Panel(), 1);
    ASSERT_TRUE(pump(
        [&] {
            return holdsInOrder(notifySubs(zrnp_testing::control(control, "log"), "127.0.0.4"), {0, 1, 2});
        },
        20))
        << zrnp_testing::control(control, "log");

    // The panel event: the hand-over file, taken by the driver's reader.
    std::string hex;
    for (int i = 0; i < 36; ++i) {
        char two[3];
        std::snprintf(two, sizeof two, "%02x", 0x40 + i);
        hex += two;
    }
    EXPECT_EQ(zrnp_testing::control(control, "event 127.0.0.4 32768 " + hex), "ok\n");
    ASSERT_TRUE(pump([&] { return agent_testing::handOverFiles(rmps.path()).size() == 1; }, 10));
    cf::Array names;
    names.push_back("SIM-NET1");
    RMPSInfo info{};
    std::uint8_t viaBonjour = 0;
    EXPECT_EQ(FindRMPS(names, &info, &viaBonjour, 1), 0);
    EXPECT_STREQ(info.mac, "0080925a0003");
    setRMPSFolder({});
    EXPECT_FALSE(selector_testing::waitForLines(launched, 1).empty()) << "the scanning application was started";
    launch::sendQuit("com.example.road.scanning", 10, nullptr);

    // Preferences: off stops the agent within the wait, on brings it back.
    app->clickMenuItem_Preferences();
    driver.runUntilIdle();
    driver.click(app->preferencesWindow(), ui::testing::Finder::centre(app->preferencesCheckBox()));
    EXPECT_EQ(cf::readPlistFile(app->main().selectionFilePath())->dictionary().get("NSUEnable").stringValue(), "0");
    EXPECT_FALSE(agentRunning());
    driver.advance(1);
    driver.click(app->preferencesWindow(), ui::testing::Finder::centre(app->preferencesCheckBox()));
    EXPECT_TRUE(agentRunning());
    // Running is not yet answering: the agent takes its connection's name a moment after it starts
    // (longest in the sanitizer tree).
    ASSERT_TRUE(pump([] { return launch::ConnectionProxy::connection(kAgentConnectionName) != nullptr; }, 20));

    // A device is chosen: the window closes without asking, discovery stops with its threads.
    app->exitButton()->performClick();
    driver.runUntilIdle();
    EXPECT_FALSE(app->mainWindow()->isVisible());
    EXPECT_FALSE(app->main().mNetworkSearching);
    // Other threads (the agent's connection, the wait for its process) are not discovery's: with the
    // agent stopped, the count without discovery is the base; reopened, discovery runs again with
    // its threads, and closing (OK to the message, no choice in the new table) leaves the base.
    EXPECT_TRUE(app->main().stopAgent());
    pump([] { return false; }, 1);
    const int base = discovery_testing::threadCount();
    driver.onModal([](ui::Window* w) { return w && w->className() == "PKTCVN2_SEL_MessageDialog"; },
                   [](ui::testing::Driver& d) {
                       auto* dialog = dynamic_cast<PKTCVN2_SEL_MessageDialog*>(ui::App().modalWindow());
                       d.click(dialog, ui::testing::Finder::centre(dialog->okButton()));
                   });
    app->applicationShouldHandleReopen(&ui::App(), false);
    EXPECT_TRUE(app->mainWindow()->isVisible());
    ASSERT_TRUE(pump([&] { return discovery_testing::threadCount() > base && !mainRows().empty(); }, 20));
    driver.advance(1);
    app->exitButton()->performClick();
    driver.runUntilIdle();
    EXPECT_FALSE(app->mainWindow()->isVisible());
    EXPECT_TRUE(pump([&] { return discovery_testing::threadCount() == base; }, 10))
        << ::testing::PrintToString(threadNames()) << ", " << base << " without discovery";
}

// The program: a second copy from another bundle path ends during its start; the first one
// quits on the quit event.
TEST_F(SelectorRoad, ASecondCopyFromAnotherPathEndsDuringItsStart) {
    // Panel scanning off: no agent for this case.
    fs::create_directories(home.path() + "/Library/Preferences/Pelva/Quillora");
    cf::Dictionary selection;
    selection.set("NSUEnable", "0");
    selection.set("PCScan", cf::Array());
    selection.set("PanelScan", cf::Array());
    ASSERT_TRUE(cf::writePlistFile(home.path() + "/Library/Preferences/Pelva/Quillora/PCVSelector.plist", selection));
    ScopedEnv targets("QL_ZRNP_TARGETS", "127.0.0.9"), answer("QL_UI_HEADLESS_ANSWER", "1");

    const std::string selectorId = kSelectorID;
    ASSERT_EQ(launch::open(selectorApp, 0, std::nullopt), 0);
    ASSERT_TRUE(pump([&] { return PKTCVN2_IsLaunchSelector().isLaunchAppAtBundleIdentifier(selectorId); }, 10));
    // Running is not yet listening: a copy started before the first holds its instance channel
    // would take the channel itself and the first would be the one to end.
    const auto channel = launch::instanceChannelPath(selectorId);
    ASSERT_TRUE(channel);
    ASSERT_TRUE(pump([&] { return fs::exists(*channel); }, 20));

    // The copy: the launcher bundle copied elsewhere, its selector started directly.
    const std::string copy = copyLauncher(apps.path());
    const std::string exe = copy + "/Contents/" + kSelectorEXAppName + "/Contents/Linux/Pelva KT Corvanel  EX";
    char* argv[] = {const_cast<char*>(exe.c_str()), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(::posix_spawn(&pid, exe.c_str(), nullptr, nullptr, argv, environ), 0);
    int status = -1;
    const bool ended = pump([&] { return ::waitpid(pid, &status, WNOHANG) == pid; }, 10);
    if (!ended) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
    }
    EXPECT_TRUE(ended) << "the second copy kept running";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_TRUE(PKTCVN2_IsLaunchSelector().isLaunchAppAtBundleIdentifier(selectorId)) << "the first copy runs on";

    // The quit event ends the first copy (nothing chosen: the message is answered OK).
    std::optional<std::int32_t> errn;
    EXPECT_EQ(launch::sendQuit(selectorId, 10, &errn), 0);
    EXPECT_TRUE(pump([&] { return !PKTCVN2_IsLaunchSelector().isLaunchAppAtBundleIdentifier(selectorId); }, 10));
    PKTCVN2_IsLaunchSelector().killApplicationWithPath(selectorApp);
    EXPECT_FALSE(PKTCVN2_IsLaunchSelector().isLaunchAppAtBundleIdentifier(selectorId));
}

}  // namespace
