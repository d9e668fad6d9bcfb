// The agent with the harness: fake polling objects recorded per MAC, a fake browser, a selection
// file of the test's own and the suite's bundles laid out in a temporary folder.
#include "selector/agent/PKTCVN2_SelectorAgent.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/cf/plist.h"
#include "platform/launch/events.h"
#include "platform/testing/temp_folder.h"
#include "selector/common/suite_ids.h"
#include "selector/testing/agent_harness.h"

namespace {

using agent_testing::FakeBrowser;
using agent_testing::PollingFactory;

// Gives device n in the dotted lower-case form that the selection file uses: mac(10) ends in "0a".
// The fixed width makes the sorting in runningMACs() put the devices in the order of their
// numbers.
std::string mac(int n) {
    char text[32];
    std::snprintf(text, sizeof text, "00.80.92.5a.00.%02x", n);
    return text;
}

// One LIST element. The defaults make an enabled device that passes the reader's checks, so
// `{mac(1)}` is complete and a test spells out just what it wants changed or wrong. The enable
// switch is text as well: the file holds "1" and "0", not numbers.
struct Element {
    Element(std::string m, std::string e = "1", std::string i = "127.0.0.2", std::optional<std::string> b = {})
        : mac(std::move(m)), enable(std::move(e)), ip(std::move(i)), bonjourName(std::move(b)) {}
    std::string mac;
    std::string enable;
    std::string ip;
    std::optional<std::string> bonjourName;
};

// One PanelScan entry. `dataSource` keeps two cases apart: no value leaves the key out of the
// file, an empty string writes the key with nothing in it. The reader test needs both.
struct Entry {
    std::string device = "SIM-NET1";
    std::optional<std::string> dataSource = std::string("Pelva SIM-NET1 Network");
    std::vector<Element> list;
};

// Fixture around one agent. A test fills in entries, writes them with writeSelection() and then
// calls makeAgent(): the constructor already takes MaxButton and the push-scan switch from the
// files, so they have to be there before it. didFinishLaunching() or a reopen then makes the
// polling objects, and later writes count from the next refresh on.
class Agent : public ::testing::Test {
protected:
    // Lays out the launcher bundle with the selector and the agent nested in its Contents. The
    // launcher's Info.plist carries 9.8.7, the version the polling objects must report.
    // ScanInfo.plist is not written here, because one test checks the default that applies without
    // it.
    void SetUp() override {
        namespace fs = std::filesystem;
        const std::string launcher = bundles_.path() + "/" + kSelectorEXAppName;
        fs::create_directories(launcher + "/Contents/" + kSelectorEXAppName + "/Contents/Resources");
        fs::create_directories(launcher + "/Contents/" + kSelectorAgentAppName + "/Contents");
        std::ofstream(launcher + "/Contents/Info.plist")
            << "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>CFBundleIdentifier</key>"
               "<string>com.pelva.corvanel.ex</string><key>CFBundleVersion</key><string>9.8.7</string></dict></plist>";
        scanInfo_ = launcher + "/Contents/" + kSelectorEXAppName + "/Contents/Resources/ScanInfo.plist";
        agentBundle_ = launcher + "/Contents/" + kSelectorAgentAppName;
        fs::create_directories(home_.path() + "/Library/Preferences/Pelva/Quillora");
    }
    // Ends the agent while the fixture is still whole, as its terminate callback writes to
    // `terminations_`. After this `browser_` points to nothing.
    void TearDown() override { agent_.reset(); }

    void writeScanInfo(int maxButton) {
        cf::Dictionary d;
        d.set("MaxButton", maxButton);
        ASSERT_TRUE(cf::writePlistFile(scanInfo_, d));
    }
    // Replaces the whole file, so a test changes its entries and calls this again before a
    // refresh. A null `enable` leaves the NSUEnable key out.
    void writeSelection(const std::vector<Entry>& entries, const char* enable = "1") {
        cf::Array panel;
        for (const Entry& e : entries) {
            cf::Dictionary entry;
            entry.set("Device", e.device);
            if (e.dataSource) entry.set("Data Source", *e.dataSource);
            cf::Array list;
            for (const Element& el : e.list) {
                cf::Dictionary item;
                item.set("MAC", el.mac);
                item.set("IP", el.ip);
                item.set("Enable", el.enable);
                item.set("LatestAccess", "20261217101010000");
                // No name and an empty name are different cases for the reader: an element without
                // this key is accepted, one with an empty text is refused.
                if (el.bonjourName) item.set("BonjourName", *el.bonjourName);
                list.push_back(item);
            }
            entry.set("LIST", list);
            panel.push_back(entry);
        }
        cf::Dictionary root;
        if (enable) root.set("NSUEnable", enable);
        root.set("PCScan", cf::Array());
        root.set("PanelScan", panel);
        ASSERT_TRUE(cf::writePlistFile(home_.path() + "/Library/Preferences/Pelva/Quillora/PCVSelector.plist", root));
    }
    // Hands the agent substitutes for what reaches outside the test. The terminate callback
    // records the delay and ends nothing, and without the named connection the tests call
    // refreshPollingThreadAndBonjour() directly.
    void makeAgent() {
        auto browser = std::make_unique<FakeBrowser>();
        // Taken before the move below, after which the agent owns the browser.
        browser_ = browser.get();
        PKTCVN2_SelectorAgent::Setup setup;
        setup.homeFolder = home_.path();
        setup.appInfo = PKTCVN2_SelectorAppInfo(agentBundle_);
        setup.makePolling = factory_.function();
        setup.browser = std::move(browser);
        setup.terminate = [this](double delay) { terminations_.push_back(delay); };
        setup.serveConnection = false;
        agent_ = std::make_unique<PKTCVN2_SelectorAgent>(std::move(setup));
    }
    // Sorted, because the tests state which devices are polled and not in which order the agent
    // holds them. An object without a MAC shows up as "?" and fails the comparison.
    std::vector<std::string> runningMACs() {
        std::vector<std::string> macs;
        for (const auto& o : agent_->pollingObjects()) macs.push_back(o->getMAC().value_or("?"));
        std::sort(macs.begin(), macs.end());
        return macs;
    }

    ql_testing::TempFolder home_{"ql-agent-home"};
    ql_testing::TempFolder bundles_{"ql-agent-bundles"};
    std::string scanInfo_, agentBundle_;
    PollingFactory factory_;
    FakeBrowser* browser_ = nullptr;
    std::vector<double> terminations_;
    std::unique_ptr<PKTCVN2_SelectorAgent> agent_;
};

// The limit keeps the end of the list: of devices 1 to 4 with MaxButton 3, device 1 has to wait.
// Disabling device 3 (index 2) leaves 1, 2 and 4, which fit the limit, so one refresh both ends 3
// and starts 1.
TEST_F(Agent, FourDevicesAndMaxButtonThreePollTheLastThreeThenTheFourthAfterOneIsDisabled) {
    writeScanInfo(3);
    Entry e;
    for (int i = 1; i <= 4; ++i) e.list.push_back({mac(i)});
    writeSelection({e});
    makeAgent();
    EXPECT_EQ(agent_->maxButton(), 3);
    agent_->didFinishLaunching();
    EXPECT_EQ(runningMACs(), (std::vector<std::string>{mac(2), mac(3), mac(4)}));
    EXPECT_EQ(agent_->pollingThreadNum(), 3);
    EXPECT_TRUE(agent_->isBrowsing());
    EXPECT_EQ(browser_->starts, 1);
    for (const auto& made : factory_.made()) {
        EXPECT_EQ(made->version(), "9.8.7");
        EXPECT_EQ(made->model(), "SIM-NET1");
        EXPECT_EQ(made->eventSize(), 32u);
        EXPECT_EQ(made->ip(), "127.0.0.2");
    }
    e.list[2].enable = "0";
    writeSelection({e});
    EXPECT_TRUE(agent_->refreshPollingThreadAndBonjour());
    EXPECT_EQ(runningMACs(), (std::vector<std::string>{mac(1), mac(2), mac(4)}));
    // The agent's list and the record of the objects must agree. An object dropped from the list
    // without being stopped would show up here alone.
    EXPECT_EQ(factory_.record->running(), (std::vector<std::string>{mac(1), mac(2), mac(4)}));
    EXPECT_EQ(agent_->pollingThreadNum(), 3);
    EXPECT_EQ(browser_->starts, 1) << "browsing started once";
}

// setPollingInfo() ignores an absent name, so an object cannot lose the one it has. The agent
// therefore has to replace the object for the same MAC, both when the name changes and when it
// goes away.
TEST_F(Agent, AChangedBonjourNameOrAnEndedOneReplacesTheObjectInOneRefresh) {
    Entry e;
    e.list = {{mac(1), "1", "127.0.0.2", std::string("Scanner One")}, {mac(2), "1", "127.0.0.3", std::string("Two")}};
    writeSelection({e});
    makeAgent();
    agent_->didFinishLaunching();
    ASSERT_EQ(factory_.made().size(), 2u);
    // Drops the lines of the first launch. Otherwise the search for "start" would find the old
    // start, which lies before the stop.
    factory_.record->clear();
    e.list[0].bonjourName = "Scanner One (2)";
    e.list[1].bonjourName.reset();
    writeSelection({e});
    agent_->refreshPollingThreadAndBonjour();
    const auto lines = factory_.record->lines();
    for (const std::string& m : {mac(1), mac(2)}) {
        const auto stop = std::find(lines.begin(), lines.end(), "stop " + m);
        const auto start = std::find(lines.begin(), lines.end(), "start " + m);
        ASSERT_NE(stop, lines.end()) << m;
        ASSERT_NE(start, lines.end()) << m;
        EXPECT_LT(stop, start) << "the old object ends before the new one starts";
    }
    // Two from the launch and two replacements; the ended objects are still counted.
    ASSERT_EQ(factory_.made().size(), 4u);
    std::map<std::string, OptionalText> names;
    for (const auto& o : agent_->pollingObjects()) names[*o->getMAC()] = o->getBonjourName();
    EXPECT_EQ(names[mac(1)], "Scanner One (2)");
    EXPECT_EQ(names[mac(2)], std::nullopt);
    EXPECT_EQ(agent_->pollingThreadNum(), 2);
}

// The agent has to ask all three objects to stop before it waits for any of them. Stopping them
// one by one would add up their waits.
TEST_F(Agent, AllDisabledStopsEveryObjectTogetherAndBrowsing) {
    Entry e;
    for (int i = 1; i <= 3; ++i) e.list.push_back({mac(i)});
    writeSelection({e});
    factory_.stopsTogether = 3;  // a stop waits for the other two requests before it ends
    factory_.stopLatency = std::chrono::milliseconds(50);
    makeAgent();
    agent_->didFinishLaunching();
    ASSERT_EQ(agent_->pollingThreadNum(), 3);
    for (auto& el : e.list) el.enable = "0";
    writeSelection({e});
    // The refresh reports false here, with no device left to poll, while the first test gets true
    // with three.
    EXPECT_FALSE(agent_->refreshPollingThreadAndBonjour());
    EXPECT_EQ(agent_->pollingThreadNum(), 0);
    EXPECT_TRUE(agent_->pollingObjects().empty());
    EXPECT_TRUE(factory_.record->running().empty());
    // A search with rfind from position 0 can match only at the start of the line, so npos means
    // that the line does not begin with this text.
    for (const std::string& l : factory_.record->lines())
        EXPECT_EQ(l.rfind("stopped alone", 0), std::string::npos) << l;
    EXPECT_FALSE(agent_->isBrowsing());
    EXPECT_EQ(browser_->stops, 1);
}

// The switch "0" outranks the enabled device in the list: one terminate call without delay, and no
// object is made.
TEST_F(Agent, PushScanOffAtStartEndsTheAgent) {
    Entry e;
    e.list = {{mac(1)}};
    writeSelection({e}, "0");
    makeAgent();
    EXPECT_FALSE(agent_->enabledDeviceButton());
    agent_->didFinishLaunching();
    EXPECT_EQ(terminations_, std::vector<double>{0});
    EXPECT_TRUE(factory_.made().empty());
}

// A file that does not exist is not the same as a switch set to "0": the agent keeps running, but
// with no device it does not start browsing either.
TEST_F(Agent, AMissingFileKeepsPushScanOnWithNothingToPoll) {
    makeAgent();
    EXPECT_TRUE(agent_->enabledDeviceButton());
    EXPECT_EQ(agent_->maxButton(), 3) << "no ScanInfo.plist";
    agent_->didFinishLaunching();
    EXPECT_TRUE(terminations_.empty());
    EXPECT_TRUE(factory_.made().empty());
    EXPECT_FALSE(agent_->isBrowsing());
}

// didFinishLaunching() is left out, so the number of objects made shows the effect of the events
// alone. The event with -h returns true as well: the return value does not tell whether a refresh
// ran.
TEST_F(Agent, OnlyAReopenWithASelectOptionRefreshes) {
    Entry e;
    e.list = {{mac(1)}};
    writeSelection({e});
    makeAgent();
    using launch::Descriptor;
    // The event carries a list whose single item is the list of options.
    auto reopen = [](std::vector<Descriptor> options) {
        return launch::makeEvent(launch::kAEReopenApplication,
                                 Descriptor::list({Descriptor::list(std::move(options))}));
    };
    auto h = reopen({Descriptor::utxt("-h")});
    EXPECT_TRUE(agent_->handleReopen(&h));
    EXPECT_TRUE(factory_.made().empty());
    auto rb = reopen({Descriptor::utxt("-rb"), Descriptor::utxt("SIM-NET1"), Descriptor::utxt(mac(1)),
                      Descriptor::utxt("Scanner One")});
    EXPECT_TRUE(agent_->handleReopen(&rb));
    EXPECT_EQ(factory_.made().size(), 1u);
    auto rm = reopen({Descriptor::utxt("-rm"), Descriptor::utxt("SIM-NET1"), Descriptor::utxt(mac(1))});
    // The event names device 1, but device 2 is what is new in the file. The count going from 1 to
    // 2 shows that the devices come from the file and that device 1 keeps its object.
    e.list.push_back({mac(2)});
    writeSelection({e});
    EXPECT_TRUE(agent_->handleReopen(&rm));
    EXPECT_EQ(factory_.made().size(), 2u);
}

// Bad input ends in two ways: an entry or element with a bad value is passed over and the reading
// goes on, while a missing "Enable" ends the reading. Only devices 3 and 9 pass the first time;
// the name of 9 has exactly the 63 bytes allowed.
TEST_F(Agent, TheReaderSkipsEmptyDataSourcesAndBadFieldsAndStopsWhereTheFileEnds) {
    Entry empty;
    empty.dataSource = std::string();
    empty.list = {{mac(1)}};
    Entry absent;
    absent.dataSource.reset();
    absent.list = {{mac(2)}};
    Entry good;
    good.list = {{mac(3)},
                 {"00.80.92.5a.00"},                                 // short MAC
                 {"00-80-92-5a-00-04"},                              // wrong separators
                 {mac(5), "1", "127.0.0.256"},                       // bad IP
                 {mac(6), "1", "127.0.0.2", std::string(64, 'b')},   // Bonjour name too long
                 {mac(7), "1", "127.0.0.2", std::string()},          // empty Bonjour name
                 {mac(8), "0"},                                      // disabled
                 {mac(9), "1", "127.0.0.2", std::string(63, 'b')}};  // longest name
    Entry badModel;
    badModel.device = "SIM;NET";
    badModel.list = {{mac(10)}};
    writeSelection({empty, absent, good, badModel});
    makeAgent();
    std::vector<WantedDevice> wanted;
    agent_->setButtonArray(wanted);
    std::vector<std::string> macs;
    for (const auto& w : wanted) macs.push_back(*w.mac);
    EXPECT_EQ(macs, (std::vector<std::string>{mac(3), mac(9)}));
    // A property list cannot carry the control characters the check also refuses.
    EXPECT_FALSE(validBonjourName("a\x01z"));
    // The z also ends the escape. A letter from a to f would be read as another hexadecimal digit.
    EXPECT_FALSE(validBonjourName("a\x7Fz"));

    // An element without "Enable" ends the reading; what came before stays.
    const std::string path = agent_->selectionFilePath();
    auto root = cf::readPlistFile(path)->dictionary();
    // Position 2 is `good`, and its element 1 is the one with the short MAC. Device 3 stands
    // before it and stays; device 9 stands behind it and is no longer reached.
    root.get("PanelScan").array().at(2).dictionary().get("LIST").array().at(1).dictionary().remove("Enable");
    ASSERT_TRUE(cf::writePlistFile(path, root));
    // The vector still holds the two devices of the first call, so a size of one also shows that
    // setButtonArray() replaces what it finds there.
    agent_->setButtonArray(wanted);
    ASSERT_EQ(wanted.size(), 1u);
    EXPECT_EQ(wanted[0].mac, mac(3));
}

// After appear and after disappear the agent must hold the browser's current list. The second list
// drops "Other" and also gives "Scanner One" a new address, and the answer further down has to be
// the newer one.
TEST_F(Agent, BonjourNamesReachEveryObjectAndAnswerAddressRequests) {
    Entry e;
    e.list = {{mac(1), "1", "127.0.0.2", std::string("Scanner One")}};
    writeSelection({e});
    makeAgent();
    agent_->didFinishLaunching();
    browser_->setDevices({{"Scanner One", "127.0.0.5"}, {"Other", "127.0.0.6"}});
    browser_->appear();
    EXPECT_EQ(agent_->bonjourNames(), (std::vector<std::string>{"Scanner One", "Other"}));
    EXPECT_EQ(factory_.made()[0]->bonjourNames(), agent_->bonjourNames());
    browser_->setDevices({{"Scanner One", "127.0.0.7"}});
    browser_->disappear();
    EXPECT_EQ(agent_->bonjourNames(), std::vector<std::string>{"Scanner One"});
    EXPECT_EQ(factory_.made()[0]->bonjourNames(), std::vector<std::string>{"Scanner One"});

    // Question and answer share one dictionary: the asker sets the flag to 0 and the name, and the
    // agent must have set the flag to 1 and added the address when post() returns.
    cf::Dictionary ask;
    ask.set(kNotificationFlgKey, 0);
    ask.set(kNotificationBonjourKey, "Scanner One");
    ns::NotificationCenter::defaultCenter().post(kUpdateBonjourRequestNotification, this, ask);
    EXPECT_EQ(ask.get(kNotificationFlgKey).intValue(), 1);
    EXPECT_EQ(ask.get(kNotificationIPKey).stringValue(), "127.0.0.7");
    // For an unknown name the flag stays 0 and no address is added, which a polling object takes
    // as a reason to ask again later.
    cf::Dictionary unknown;
    unknown.set(kNotificationFlgKey, 0);
    unknown.set(kNotificationBonjourKey, "Nobody");
    ns::NotificationCenter::defaultCenter().post(kUpdateBonjourRequestNotification, this, unknown);
    EXPECT_EQ(unknown.get(kNotificationFlgKey).intValue(), 0);
    EXPECT_FALSE(unknown.contains(kNotificationIPKey));
}

// Appear, disappear and refresh from three threads while the objects ask for their addresses on
// threads of their own (a run for the thread sanitizer).
TEST_F(Agent, AppearDisappearAndRefreshRace) {
    Entry e;
    for (int i = 1; i <= 3; ++i) e.list.push_back({mac(i), "1", "127.0.0.2", "Scanner " + std::to_string(i)});
    writeSelection({e});
    factory_.askAddress = true;
    makeAgent();
    agent_->didFinishLaunching();
    std::atomic<bool> done{false};
    std::thread bonjour([&] {
        for (int i = 0; i < 200; ++i) {
            // One device at a time, with a different name in each round, so the agent's names keep
            // changing. Odd rounds go through appear(), even ones through disappear().
            browser_->setDevices({{"Scanner " + std::to_string(i % 3 + 1), "127.0.0.9"}});
            if (i % 2)
                browser_->appear();
            else
                browser_->disappear();
        }
    });
    std::thread files([&] {
        for (int i = 0; i < 20; ++i) {
            // Each round starts from `e`, so the changes do not pile up. Round 0 disables device 1
            // and renames device 2 to "Renamed 0"; round 1 disables nothing and renames device 3.
            Entry changed = e;
            changed.list[static_cast<std::size_t>(i % 3)].enable = i % 2 ? "1" : "0";
            changed.list[static_cast<std::size_t>((i + 1) % 3)].bonjourName = "Renamed " + std::to_string(i);
            writeSelection({changed});
            agent_->refreshPollingThreadAndBonjour();
        }
        done = true;
    });
    for (int i = 0; i < 50 && !done; ++i) {
        agent_->refreshPollingThreadAndBonjour();
        (void)agent_->bonjourNames();
    }
    bonjour.join();
    files.join();
    // With both threads joined, the file of the start must bring back its three devices, whatever
    // the race left behind.
    writeSelection({e});
    agent_->refreshPollingThreadAndBonjour();
    agent_->refreshPollingThreadAndBonjour();
    EXPECT_EQ(runningMACs(), (std::vector<std::string>{mac(1), mac(2), mac(3)}));
    EXPECT_EQ(agent_->pollingThreadNum(), 3);
}

}  // namespace
