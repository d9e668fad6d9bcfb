// The launcher's actions over temporary homes: the selection file compared whole with its golden,
// the agent's launches recorded by a fake spawner, and fake applications for real where something
// must run (the selector, an agent to quit).
#include "selector/launcher/PKTCVN2_SelectorEx.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>

#include "host/dsm/dsm.h"
#include "host/testing/fake_sources.h"
#include "platform/cf/plist.h"
#include "platform/launch/channel.h"
#include "platform/launch/launch.h"
#include "platform/testing/temp_folder.h"
#include "platform/testing/write_file.h"
#include "selector/common/PCVSelector_keys.h"
#include "selector/common/PKTCVN2_DisablePushScan.h"
#include "selector/common/PKTCVN2_IsLaunchSelector.h"
#include "selector/common/suite_ids.h"
#include "selector/launcher/PKTCVN2_LaunchAppOption.h"
#include "selector/testing/launch_test_support.h"

namespace {

using selector_testing::RecordingSpawner;

namespace fs = std::filesystem;
using launch::Descriptor;

constexpr char kModel[] = "SIM-NET1";
// Must equal the name that entry() builds for kModel, "Pelva " + "SIM-NET1" + " Network", because
// the golden files take it from there while SetUp installs the data source under this constant.
constexpr char kDataSource[] = "Pelva SIM-NET1 Network";
// The time that setup() hands out, as "LatestAccess" text: 2026, 12, 17, 10, 11, 12 and then three
// zeros, 17 digits in all. Change both together.
constexpr char kNow[] = "20261217101112000";

// Answers the raw bytes, so a test can tell a file that was left alone from one rewritten with
// equal content. A file that cannot be opened reads as an empty string.
std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

using ql_testing::writeFile;

// Both values go into the XML unescaped, so they must hold no markup characters such as & or <.
// The same goes for the other text builders below.
std::string infoPlist(const std::string& id, const std::string& executable) {
    return "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>CFBundleIdentifier</key><string>" + id +
           "</string><key>CFBundleExecutable</key><string>" + executable + "</string></dict></plist>";
}

// A bundle whose executable the fake spawner never runs.
void makeBundle(const std::string& path, const std::string& id) {
    // The executable name here and the file written next must stay the same; the tests expect
    // launches of "/Contents/Linux/prog".
    writeFile(path + "/Contents/Info.plist", infoPlist(id, "prog"));
    writeFile(path + "/Contents/Linux/prog", "#!/bin/false\n");
    ::chmod((path + "/Contents/Linux/prog").c_str(), 0755);
}

// A dictionary from the body of a plist (between <plist> and </plist>).
cf::Value plistOf(const std::string& body) {
    // Goldens are compared as parsed values, so layout does not matter. Text that cannot be parsed
    // fails the test here and then goes on as an empty value.
    const auto v = cf::readPlist("<?xml version=\"1.0\"?><plist version=\"1.0\">" + body + "</plist>");
    EXPECT_TRUE(v) << body;
    return v.value_or(cf::Value());
}

// One device as it stands in a PCScan list. `extra` is ready-made XML, further key and value pairs
// put behind the MAC.
std::string dev(const std::string& mac, const std::string& extra = {}) {
    return "<dict><key>IP</key><string></string><key>MAC</key><string>" + mac + "</string>" + extra + "</dict>";
}
// One device of a PanelScan list: the same dictionary as dev() makes, with its enable mark and
// time stamp ahead of `extra`.
std::string panel(const std::string& mac, const std::string& enable, const std::string& latest,
                  const std::string& extra = {}) {
    return dev(mac, "<key>Enable</key><string>" + enable + "</string><key>LatestAccess</key><string>" + latest +
                        "</string>" + extra);
}
// One model with its devices. `list` is the plain concatenation of dev() or panel() texts, and
// their order counts: the goldens check where a device ends up.
std::string entry(const std::string& model, const std::string& list) {
    return "<dict><key>Data Source</key><string>Pelva " + model + " Network</string><key>Device</key><string>" + model +
           "</string><key>LIST</key><array>" + list + "</array></dict>";
}
// An empty argument leaves its key out altogether instead of writing an empty value. So file("0",
// "", "") is a dictionary with "NSUEnable" alone, and file("", ...) stands for a file in which
// push scan was never decided.
std::string file(const std::string& enable, const std::string& pc, const std::string& pan) {
    std::string s = "<dict>";
    if (!enable.empty()) s += "<key>NSUEnable</key><string>" + enable + "</string>";
    if (!pc.empty()) s += "<key>PCScan</key><array>" + pc + "</array>";
    if (!pan.empty()) s += "<key>PanelScan</key><array>" + pan + "</array>";
    return s + "</dict>";
}
std::string bonjour(const std::string& name) { return "<key>BonjourName</key><string>" + name + "</string>"; }

// One launch option as the launcher receives it: a list of texts, the switch first and its
// arguments behind it, such as "-rb", model, MAC, Bonjour name.
Descriptor option(std::vector<std::string> words) {
    std::vector<Descriptor> items;
    for (auto& w : words) items.push_back(Descriptor::utxt(std::move(w)));
    return Descriptor::list(std::move(items));
}
// The event carries a list of options, each a list itself, so even a single option is wrapped
// twice. Two entries make one launch with two options.
launch::AppleEvent openEvent(std::vector<Descriptor> lists) {
    return launch::makeEvent(launch::kAEOpenApplication, Descriptor::list(std::move(lists)));
}

// Gives each test its own home, launcher bundle and data source folder, and records launches
// instead of making them. The spawner and the environment variable are process-wide, so TearDown
// has to put them back.
class LauncherTest : public ::testing::Test {
protected:
    void SetUp() override {
        twain_dsm::resetForTesting();
        // The one data source in the folder, so SIM-NET1 is the only model a selection can be made
        // for. A fatal failure here keeps the test body from running.
        ASSERT_FALSE(twain_testing::makeFakeSourceBundle(sources_.path(), "N1.ds", kDataSource).empty());
        ::setenv("QL_TWAIN_SOURCES", sources_.path().c_str(), 1);
        // The process id in the identifiers keeps test programs that run at the same time from
        // finding each other's applications.
        const std::string tag = std::to_string(::getpid());
        selectorID_ = "test.launcher.selector." + tag;
        agentID_ = "test.launcher.agent." + tag;
        launcher_ = apps_ / "L.app";
        // The executable "L" is never created: the launcher's code runs inside the test process,
        // and the bundle serves for its identifier and for the applications within it.
        writeFile(launcher_ + "/Contents/Info.plist", infoPlist("test.launcher." + tag, "L"));
        makeBundle(agentPath(), agentID_);
        makeBundle(selectorPath(), selectorID_);
        launch::setSpawner(spawner_);
    }
    void TearDown() override {
        // With no spawner of its own the launch library starts processes for real again;
        // LauncherProcessTest::start() relies on the same call.
        launch::setSpawner(nullptr);
        ::unsetenv("QL_TWAIN_SOURCES");
    }

    std::string agentPath() const { return launcher_ + "/Contents/" + kSelectorAgentAppName; }
    std::string selectorPath() const { return launcher_ + "/Contents/" + kSelectorEXAppName; }
    std::string selectionFile() const { return home_.path() + "/" + kPCVSelectorFolder + "/" + kPCVSelectorFileName; }

    // The functions capture the fixture, so a launcher made from this must not outlive the test.
    // The time zone flag is read at the call, not here, so a test may change it between runs.
    PKTCVN2_SelectorEx::Setup setup() {
        PKTCVN2_SelectorEx::Setup s;
        s.homeFolder = home_.path();
        s.launcherPath = launcher_;
        s.localTime = [this]() -> std::optional<std::tm> {
            if (!timeZone_) return std::nullopt;
            std::tm tm{};
            // std::tm counts years from 1900 and months from 0: 126 and 11 stand for December
            // 2026, the "202612" at the start of kNow.
            tm.tm_year = 2026 - 1900;
            tm.tm_mon = 11;
            tm.tm_mday = 17;
            tm.tm_hour = 10;
            tm.tm_min = 11;
            tm.tm_sec = 12;
            return tm;
        };
        s.showMessage = [this](const std::string& key, const std::string&) { messages_.push_back(key); };
        return s;
    }
    // A new launcher for each event, as in real use, where the program ends after one. What
    // carries over from run to run is the selection file and the spawner's record.
    void run(const launch::AppleEvent& event) {
        PKTCVN2_SelectorEx launcher(setup());
        launcher.runWithEvent(&event);
    }
    void writeSelection(const std::string& body) {
        writeFile(selectionFile(), "<?xml version=\"1.0\"?><plist version=\"1.0\">" + body + "</plist>");
    }
    // A file that is absent or cannot be parsed gives an empty value, which equals no golden
    // dictionary.
    cf::Value readSelection() const { return cf::readPlistFile(selectionFile()).value_or(cf::Value()); }

    ql_testing::TempFolder home_{"ql-launcher-home"};
    ql_testing::TempFolder apps_{"ql-launcher-apps"};
    ql_testing::TempFolder sources_{"ql-launcher-ds"};
    selector_testing::ScopedRuntime runtime_;
    // The launch library gets this same object, so the tests read here what it was asked to start.
    // The lists grow over a whole test; the counts expected later include the earlier runs.
    std::shared_ptr<RecordingSpawner> spawner_ = std::make_shared<RecordingSpawner>();
    std::string launcher_, selectorID_, agentID_;
    bool timeZone_ = true;
    std::vector<std::string> messages_;
};

// The MAC form the launcher accepts: six pairs of hexadecimal digits parted by dots.
const std::string kA = "00.11.22.33.44.01", kB = "00.11.22.33.44.02", kC = "00.11.22.33.44.03",
                  kD = "00.11.22.33.44.04", kE = "00.11.22.33.44.05";

// Each selection over a file as it was, against the file it must become.
TEST_F(LauncherTest, SelectionsGiveTheirGoldenFiles) {
    struct Case {
        const char* name;
        std::string before;  // "" : no file
        std::vector<std::string> opt;
        std::string after;
        // Last and with a default, so the rows that have a readable time zone can leave it out.
        bool timeZone = true;
    };
    // Part of a PC element that is newly made. The first case has no such key in its golden,
    // because there the chosen element existed and is kept as it was.
    const std::string noPush = "<key>NoPushScan</key><string>0</string>";
    // The bundles hold no "ScanInfo.plist", so the limit is 3. It counts enabled devices over all
    // models: in the fifth case A, B, D and E make four, and B of 2019 goes although C is older,
    // since C is disabled. In the last case the new device is stamped with zeros, sorts below 2018
    // and is itself removed from PanelScan, yet stays in PCScan.
    const Case cases[] = {
        {"the PC list of three keeps only the chosen one, with all its keys",
         file("0", entry(kModel, dev(kA) + dev(kB, "<key>X</key><string>kept</string>") + dev(kC)), ""),
         {"-rm", kModel, kB},
         file("0", entry(kModel, dev(kB, "<key>X</key><string>kept</string>")), entry(kModel, panel(kB, "1", kNow)))},
        {"-rb makes new PC and panel elements that carry the Bonjour name",
         "",
         {"-rb", kModel, kA, "Scanner A"},
         file("1", entry(kModel, dev(kA, bonjour("Scanner A") + noPush)),
              entry(kModel, panel(kA, "1", kNow, bonjour("Scanner A"))))},
        {"-rm drops the Bonjour twin, reuses, moves and stamps the other",
         file("0", "",
              entry(kModel, panel(kA, "1", "20200101000000000", bonjour("Twin")) +
                                panel(kA, "0", "20190101000000000", "<key>Keep</key><true/>") +
                                panel(kB, "1", "20210101000000000"))),
         {"-rm", kModel, kA},
         file("0", entry(kModel, dev(kA, noPush)),
              entry(kModel, panel(kB, "1", "20210101000000000") + panel(kA, "1", kNow, "<key>Keep</key><true/>")))},
        {"-rb reuses the last of two, drops the other and a same-name device of another MAC",
         file("0", "",
              entry(kModel, panel(kA, "0", "20200101000000000", bonjour("S")) +
                                panel(kB, "1", "20200101000000000", bonjour("S")) +
                                panel(kC, "1", "20200101000000000", bonjour("T")) +
                                panel(kA, "0", "20210101000000000", bonjour("S") + "<key>Last</key><true/>"))),
         {"-rb", kModel, kA, "S"},
         file("0", entry(kModel, dev(kA, bonjour("S") + noPush)),
              entry(kModel, panel(kC, "1", "20200101000000000", bonjour("T")) +
                                panel(kA, "1", kNow, bonjour("S") + "<key>Last</key><true/>")))},
        {"MaxButton 3 plus a fourth removes the smallest enabled LatestAccess, never a disabled one",
         file("0", "",
              entry(kModel, panel(kA, "1", "20200101000000000") + panel(kB, "1", "20190101000000000") +
                                panel(kC, "0", "20000101000000000")) +
                  entry("SIM-NET2", panel(kD, "1", "20210101000000000"))),
         {"-rm", kModel, kE},
         file("0", entry(kModel, dev(kE, noPush)),
              entry(kModel,
                    panel(kA, "1", "20200101000000000") + panel(kC, "0", "20000101000000000") + panel(kE, "1", kNow)) +
                  entry("SIM-NET2", panel(kD, "1", "20210101000000000")))},
        {"an unreadable time zone stamps zeros, and over the limit the device itself goes",
         file("0", "",
              entry(kModel, panel(kA, "1", "20200101000000000") + panel(kB, "1", "20190101000000000") +
                                panel(kC, "1", "20180101000000000"))),
         {"-rm", kModel, kD},
         file("0", entry(kModel, dev(kD, noPush)),
              entry(kModel, panel(kA, "1", "20200101000000000") + panel(kB, "1", "20190101000000000") +
                                panel(kC, "1", "20180101000000000"))),
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one home, so the file of the case before must go first; otherwise a case
        // that starts without a file would see it. Removing an absent file is no error.
        fs::remove(selectionFile());
        if (!c.before.empty()) writeSelection(c.before);
        timeZone_ = c.timeZone;
        run(openEvent({option(c.opt)}));
        // The comparison is by value; the raw text is printed when it fails.
        EXPECT_EQ(readSelection(), plistOf(c.after)) << readAll(selectionFile());
    }
}

TEST_F(LauncherTest, TheAgentGetsTheDeviceOnlyWhenPushScanIsEnabled) {
    // No "NSUEnable": set to "1" and the agent opened with the device, without activation.
    run(openEvent({option({"-rb", kModel, kA, "Scanner A"})}));
    // The mark is text, not a number or a boolean.
    EXPECT_EQ(readSelection().dictionary().get(kSelNSUEnableKey).stringValue(), "1");
    // Fatal on purpose, as the lines below index the record.
    ASSERT_EQ(spawner_->events.size(), 1u);
    EXPECT_EQ(spawner_->executables[0], agentPath() + "/Contents/Linux/prog");
    ASSERT_TRUE(spawner_->events[0]);
    EXPECT_EQ(spawner_->events[0]->eventID, launch::kAEOpenApplication);
    // Tests the one bit, so other launch flags may be set beside it.
    EXPECT_TRUE(spawner_->events[0]->launchFlags & launch::kLaunchDontSwitch);
    // The agent gets the option in the shape the launcher got it: a list holding one list of
    // texts.
    EXPECT_EQ(spawner_->events[0]->propData, Descriptor::list({option({"-rb", kModel, kA, "Scanner A"})}));

    // The file now says "1" from the first run, so this covers the stored value where the first
    // covered the absent one.
    run(openEvent({option({"-rm", kModel, kB})}));
    ASSERT_EQ(spawner_->events.size(), 2u);
    EXPECT_EQ(spawner_->events[1]->propData, Descriptor::list({option({"-rm", kModel, kB})}));

    // "0": the device is written, enabled for panel scan, and the agent is not opened.
    writeSelection(file("0", "", ""));
    run(openEvent({option({"-rm", kModel, kC})}));
    // The whole file was replaced just before, so devices A and B of the earlier runs do not
    // appear in the golden.
    EXPECT_EQ(readSelection(), plistOf(file("0", entry(kModel, dev(kC, "<key>NoPushScan</key><string>0</string>")),
                                            entry(kModel, panel(kC, "1", kNow)))));
    EXPECT_EQ(spawner_->events.size(), 2u);
}

// Options that must leave the file as it was (byte for byte) and the agent alone.
TEST_F(LauncherTest, RefusedSelectionsWriteNothing) {
    // With push scan on and another device selected, any option wrongly accepted would show twice:
    // in the file and in an opened agent.
    const std::string before = file("1", entry(kModel, dev(kA)), "");
    // Each row is the full option list of one event. The MACs fail by separator, by number of
    // pairs, by a digit outside hexadecimal and by being empty; the models by a character not
    // allowed in them; the names by length or a control character.
    const std::vector<std::vector<Descriptor>> refused = {
        {option({"-rb", "SIM-NET9", kA, "S"})},  // no data source installed for the model
        {option({"-rm", kModel, "00:11:22:33:44:01"})},
        {option({"-rm", kModel, "00.11.22.33.44"})},
        {option({"-rm", kModel, "00.11.22.33.44.0g"})},
        {option({"-rm", kModel, ""})},
        {option({"-rm", "SIM;NET1", kA})},
        {option({"-rm", std::string("SIM\nNET1"), kA})},
        {option({"-rb", kModel, kA, ""})},
        {option({"-rb", kModel, kA, std::string(64, 's')})},
        {option({"-rb", kModel, kA, "tab\there"})},
        {option({"-rb", kModel, kA})},  // no Bonjour name for -rb
        // The take-over wins over a selection: with no older files it changes nothing.
        {option({"-c", kDataSource}), option({"-rb", kModel, kB, "S"})},
    };
    // Written once for all rows: since none may change the file, a row that does also fails those
    // after it.
    writeSelection(before);
    const std::string bytes = readAll(selectionFile());
    for (const auto& lists : refused) {
        SCOPED_TRACE(launch::describe(Descriptor::list(lists)));
        run(openEvent(lists));
        EXPECT_EQ(readAll(selectionFile()), bytes);
    }
    EXPECT_TRUE(spawner_->events.empty());
    EXPECT_TRUE(messages_.empty());

    // A Bonjour name of 63 bytes is fine.
    run(openEvent({option({"-rb", kModel, kA, std::string(63, 's')})}));
    // The counterpart to the refused name of 64 bytes. It also shows that the file and the model
    // were fit for a selection, so the refusals above came from the options.
    EXPECT_NE(readAll(selectionFile()), bytes);
}

TEST_F(LauncherTest, ANormalLaunchStartsTheSelectorAndALoginItemTheAgent) {
    run(launch::makeEvent(launch::kAEOpenApplication));
    ASSERT_EQ(spawner_->executables.size(), 1u);
    EXPECT_EQ(spawner_->executables[0], selectorPath() + "/Contents/Linux/prog");

    launch::AppleEvent login =
        launch::makeEvent(launch::kAEOpenApplication, Descriptor::type(launch::keyAELaunchedAsLogInItem));
    run(login);
    // "-h" is the other way to start the agent. Neither run has a selection file, so an absent
    // "NSUEnable" does not hold the agent back.
    run(openEvent({option({"-h"})}));
    ASSERT_EQ(spawner_->executables.size(), 3u);
    EXPECT_EQ(spawner_->executables[1], agentPath() + "/Contents/Linux/prog");
    EXPECT_EQ(spawner_->executables[2], agentPath() + "/Contents/Linux/prog");

    // Push scan switched off: the agent stays down.
    writeSelection(file("0", "", ""));
    run(login);
    run(openEvent({option({"-h"})}));
    // Still the three launches from before: "0" stops both ways of starting the agent.
    EXPECT_EQ(spawner_->executables.size(), 3u);
}

// Fake applications for real: the selector that is running, and agents to quit.
class LauncherProcessTest : public LauncherTest {
protected:
    // Starts a fake application at `path` and answers its pid once it runs.
    pid_t start(const std::string& path, const std::string& id, const std::string& quit, const std::string& record) {
        selector_testing::FakeAppSetup s;
        s.identifier = id;
        s.quit = quit;
        s.record = record;
        // SetUp has put a bundle that cannot run at this path; it makes room for the fake
        // application.
        fs::remove_all(path);
        selector_testing::makeFakeApp(FAKE_APP_BUNDLE, fs::path(path).parent_path().string(),
                                      fs::path(path).stem().string(), s);
        // The application must really run, so the recorder is taken out for this one launch and
        // put back at once. Otherwise the launcher's own launches would go unrecorded.
        launch::setSpawner(nullptr);
        EXPECT_EQ(launch::open(path, 0, std::nullopt), 0);
        launch::setSpawner(spawner_);
        // The first line in the record proves that the application has started, and carries its
        // pid.
        const auto lines = selector_testing::waitForLines(record, 1);
        EXPECT_FALSE(lines.empty());
        // A function with a result cannot use the fatal assertions, so failure is answered as -1,
        // which TearDown skips.
        if (lines.empty()) return -1;
        const auto at = lines[0].find("pid=");
        // Steps over the four characters of "pid=" and reads the digits behind them.
        return static_cast<pid_t>(std::atoi(lines[0].c_str() + at + 4));
    }
    // True once pid has ended (and is reaped when it is ours).
    static bool ended(pid_t pid, double seconds = 10) {
        // Looks every 20 ms, so 10 seconds make 500 rounds. The waitpid in each round clears away
        // an ended child, which would otherwise remain as a zombie; for a process that is not a
        // child it does nothing.
        for (int i = 0; i < seconds * 50; ++i) {
            ::waitpid(pid, nullptr, WNOHANG);
            if (launch::executableOf(pid).empty()) return true;
            ::usleep(20000);
        }
        return false;
    }
    void TearDown() override {
        // The test for a positive pid matters: start() may answer -1, and kill(-1, SIGKILL) would
        // go to every process the user may signal. For one already reaped, the calls simply fail.
        for (pid_t pid : started_)
            if (pid > 0) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, nullptr, 0);
            }
        LauncherTest::TearDown();
    }
    std::vector<pid_t> started_;
};

TEST_F(LauncherProcessTest, WhileTheSelectorRunsNoSelectionIsMade) {
    const std::string before = file("1", "", "");
    writeSelection(before);
    const pid_t selector = start(selectorPath(), selectorID_, "quit", apps_ / "selector.txt");
    // Noted before anything is checked, so the application is ended even when an expectation
    // fails.
    started_.push_back(selector);
    run(openEvent({option({"-rb", kModel, kA, "S"})}));
    // Spells out the wrapper that writeSelection() puts around the body, so the file is compared
    // byte for byte.
    EXPECT_EQ(readAll(selectionFile()), "<?xml version=\"1.0\"?><plist version=\"1.0\">" + before + "</plist>");
    // Push scan is on in this file, so it is the running selector that keeps the agent from being
    // opened.
    EXPECT_TRUE(spawner_->events.empty());
}

TEST_F(LauncherProcessTest, QuitEndsTheSelectorAndTheAgent) {
    const std::string selectorRecord = apps_ / "selector.txt", agentRecord = apps_ / "agent.txt";
    // The fake writes a line "quit stay" if a quit event reaches it; the count of 0 below rests on
    // that.
    const pid_t selector = start(selectorPath(), selectorID_, "stay", selectorRecord);
    const pid_t agent = start(agentPath(), agentID_, "quit", agentRecord);
    started_ = {selector, agent};
    // "-q" is carried out although another option stands before it in the same event.
    run(openEvent({option({"-f", "INST"}), option({"-q"})}));
    EXPECT_TRUE(ended(selector)) << "the selector ends on SIGTERM";
    EXPECT_TRUE(ended(agent));
    const auto selectorLines = selector_testing::readLines(selectorRecord);
    EXPECT_EQ(std::count(selectorLines.begin(), selectorLines.end(), "quit stay"), 0) << "killed, not asked";
    const auto agentLines = selector_testing::readLines(agentRecord);
    EXPECT_EQ(std::count(agentLines.begin(), agentLines.end(), "quit quit"), 1) << "the agent got a quit event";
}

TEST_F(LauncherProcessTest, AnAgentThatRefusesOrIgnoresTheQuitIsKilled) {
    // A refusal is an answer: it comes in whatever the load.
    const std::string refusing = apps_ / "refuse.txt";
    pid_t agent = start(agentPath(), agentID_, "refuse", refusing);
    started_.push_back(agent);
    run(openEvent({option({"-q"})}));
    EXPECT_TRUE(ended(agent));
    // The last line shows that the quit event came and was refused before the agent was killed, so
    // asking comes first.
    EXPECT_EQ(selector_testing::readLines(refusing).back(), "quit refuse");

    // One that never answers is killed once the reply's time is up.
    PKTCVN2_IsLaunchSelector::setQuitReplyTimeout(1);
    // The same bundle path and identifier serve again, as the first agent has ended; start()
    // builds the bundle anew with the other behaviour.
    agent = start(agentPath(), agentID_, "never", apps_ / "never.txt");
    started_.push_back(agent);
    run(openEvent({option({"-q"})}));
    // ended() waits up to 10 seconds, well over the reply time of 1 set above.
    EXPECT_TRUE(ended(agent));
}

TEST_F(LauncherTest, QuitWithNothingRunningDoesNothing) {
    run(openEvent({option({"-q"})}));
    EXPECT_TRUE(spawner_->executables.empty());
    // Quitting must not create a selection file as a side effect.
    EXPECT_FALSE(fs::exists(selectionFile()));
}

// The older selector has fixed identifiers and paths: these cases hold the older generation's lock.
class LauncherTakeover : public LauncherProcessTest {
protected:
    void SetUp() override {
        LauncherProcessTest::SetUp();
        ::setenv("QL_SYSTEM_ROOT", root_.path().c_str(), 1);
        // Shortens a process-wide pause to keep the test quick; TearDown sets it back to 1.0.
        PKTCVN2_DisablePushScan::setRelaunchPause(0.05);
        // The message text comes from the string table in the launcher's bundle, so the real one
        // is copied in. The folder has to exist first, as copy_file does not create it.
        fs::create_directories(launcher_ + "/Contents/Resources");
        fs::copy_file((std::string(QL_SOURCE_DIR) + "/selector/launcher/resources/Localizable.strings"),
                      launcher_ + "/Contents/Resources/Localizable.strings");
    }
    void TearDown() override {
        // The older selector is not in started_ and refuses to quit, so it is killed by its
        // identifier, before the base class clears up the rest.
        PKTCVN2_IsLaunchSelector().killApplicationWithBundleIdentifier(kOldSelectorBundleID);
        ::unsetenv("QL_SYSTEM_ROOT");
        PKTCVN2_DisablePushScan::setRelaunchPause(1.0);
        LauncherProcessTest::TearDown();
    }
    ql_testing::TempFolder root_{"ql-launcher-root"};
};

TEST_F(LauncherTakeover, AnOlderSelectorThatCannotBeQuitGivesTheLaunchersMessage) {
    const std::string oldPath = root_.path() + kOldSelectorPath;
    const std::string record = root_ / "old.txt";
    start(oldPath, kOldSelectorBundleID, "refuse", record);
    // Used for its path alone: the older file must lie where the take-over will look for it in
    // this home.
    PKTCVN2_DisablePushScan paths(home_.path());
    // The older file names the data source given to "-c", so the take-over has something to remove
    // and needs the older selector gone first.
    cf::Dictionary entry;
    entry.set(kSelDataSourceKey, kDataSource);
    entry.set(kSelDeviceKey, kModel);
    cf::Array pc;
    pc.push_back(entry);
    cf::Dictionary older;
    older.set(kSelPCScanKey, pc);
    older.set(kSelPanelScanKey, cf::Array());
    fs::create_directories(fs::path(paths.scanSelect2Path()).parent_path());
    ASSERT_TRUE(cf::writePlistFile(paths.scanSelect2Path(), older));
    const std::string before = readAll(paths.scanSelect2Path());

    // Keeps the text beside the key, which the recorder in setup() drops.
    std::vector<std::pair<std::string, std::string>> shown;
    auto s = setup();
    s.showMessage = [&](const std::string& key, const std::string& text) { shown.emplace_back(key, text); };
    PKTCVN2_SelectorEx launcher(s);
    const auto event = openEvent({option({"-c", kDataSource}), option({"-rb", kModel, kA, "S"})});
    launcher.runWithEvent(&event);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].first, kLauncherMsgNotCanceled);
    // Must match the entry in Localizable.strings word for word; a change there needs one here.
    EXPECT_EQ(shown[0].second, "The older scanner selector could not be quit, so its selection was not removed.");
    EXPECT_EQ(readAll(paths.scanSelect2Path()), before);
    EXPECT_FALSE(fs::exists(selectionFile())) << "only the take-over runs";

    // An empty name does nothing at all.
    const auto empty = openEvent({option({"-c", ""})});
    // The older selector is still running and refusing, so a take-over attempted for the empty
    // name would bring a second message.
    launcher.runWithEvent(&empty);
    EXPECT_EQ(shown.size(), 1u);
}

}  // namespace
