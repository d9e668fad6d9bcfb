// The selection file: reading, writing, its checks at load, the lock and failed writes.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "platform/cf/plist.h"
#include "platform/testing/temp_folder.h"
#include "selector/common/PCVSelector_keys.h"
#include "selector/common/selection_file_lock.h"
#include "selector/main/testing/selector_table.h"

namespace {

using namespace selector_testing;

// Lets a test write a whole selection file as one nested expression, in the shape the file has on
// disk.
cf::Dictionary dict(std::initializer_list<std::pair<const char*, cf::Value>> items) {
    cf::Dictionary d;
    for (const auto& [k, v] : items) d.set(k, v);
    return d;
}
cf::Array array(std::initializer_list<cf::Value> items) {
    cf::Array a;
    for (const cf::Value& v : items) a.push_back(v);
    return a;
}
// The name key is left out when there is no name, not stored empty, because its mere presence
// makes the loader treat the record as a Bonjour one.
cf::Dictionary pcDevice(const char* mac, const char* ip, const char* noPush = "0", const char* bonjour = nullptr) {
    cf::Dictionary d = dict({{kSelMACKey, mac}, {kSelIPKey, ip}, {kSelNoPushScanKey, noPush}});
    if (bonjour) d.set(kSelBonjourNameKey, bonjour);
    return d;
}
// The result has no Bonjour name, so it loads as a ZRNP record.
cf::Dictionary panelDevice(const char* mac, const char* ip, const char* latest, const char* enable = "1") {
    return dict({{kSelMACKey, mac}, {kSelIPKey, ip}, {kSelLatestAccessKey, latest}, {kSelEnableKey, enable}});
}
// Without a data source the text is built from the model, as in "Pelva SIM-NET1 Network"; passing
// "" stores an empty one instead.
cf::Dictionary modelEntry(const std::string& device, cf::Array list, const char* dataSource = nullptr) {
    return dict({{kSelDataSourceKey, dataSource ? std::string(dataSource) : "Pelva " + device + " Network"},
                 {kSelDeviceKey, device},
                 {kSelListKey, list}});
}

// Each test gets its own home folder and controller. Failure messages are collected in a list
// instead of being shown, so a test can also check that there were none.
class SelectionFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // With an empty home the controller's folders would start at "/Library", outside the
        // test's folder.
        ASSERT_FALSE(home.path().empty());
        main = std::make_unique<PKTCVN2_SelectorMain>(home.path());
        main->hooks().showMessage = [this](const std::string& key) { messages.push_back(key); };
        // The tests write the selection file directly, without a save that would make the folder
        // first.
        main->mkQuilloraDir();
    }
    std::string path() const { return main->selectionFilePath(); }
    // A failed ASSERT in here ends only this helper; the test is marked as failed but goes on.
    void write(const cf::Dictionary& root) { ASSERT_TRUE(cf::writePlistFile(path(), root)); }
    // Reads the file without the controller's cleaning, so the tests see what is really stored. A
    // missing or unreadable file gives a null dictionary, which tests as false.
    cf::Dictionary read() const {
        auto v = cf::readPlistFile(path());
        return v ? v->dictionary() : cf::Dictionary::null();
    }
    std::vector<std::string> table() const { return describeTable(*main, Columns::Stored); }

    // Declared before main, so the folder outlives the controller that works in it.
    ql_testing::TempFolder home{"ql-selection"};
    std::unique_ptr<PKTCVN2_SelectorMain> main;
    std::vector<std::string> messages;
};

// An expected row holds the model, the MAC or "dummy", the Bonjour name if any, the PC and panel
// flags as two digits, the IP and the access time. So "10" is a PC choice and "01" a panel device.
TEST_F(SelectionFileTest, ReaderCases) {
    struct Case {
        const char* what;
        cf::Dictionary file;
        std::vector<std::string> table;
        bool panelScanOn;
    };
    const char* L1 = "20260101120000000";
    // In the second case the device ending in 00.02 never appears, as it is the second in its PC
    // entry. SIM-NET2 occurs only under PanelScan: its device has Enable "0" and loads as "00",
    // and its dummy becomes the PC choice, "10".
    const std::vector<Case> cases = {
        {"PanelScan without PCScan loads no choices",
         dict({{kSelNSUEnableKey, "0"},
               {kSelPanelScanKey,
                array({modelEntry("SIM-NET1", array({panelDevice("00.80.92.5a.00.01", "10.0.0.2", L1)}))})}}),
         {},
         false},
        {"only the first device entry of a PC entry; NoPushScan; a panel entry; the dummy",
         dict({{kSelNSUEnableKey, "1"},
               {kSelPCScanKey, array({modelEntry("SIM-NET1", array({pcDevice("00.80.92.5a.00.01", "10.0.0.2", "1"),
                                                                    pcDevice("00.80.92.5a.00.02", "10.0.0.3")}))})},
               {kSelPanelScanKey,
                array({modelEntry("SIM-NET1", array({panelDevice("00.80.92.5a.00.03", "10.0.0.4", L1)})),
                       modelEntry("SIM-NET2", array({panelDevice("00.80.92.5a.00.11", "10.0.0.5", L1, "0")}))})}}),
         {"SIM-NET1 dummy 00", "SIM-NET1 00.80.92.5a.00.01 10 10.0.0.2 none no-push",
          "SIM-NET1 00.80.92.5a.00.03 01 10.0.0.4 20260101120000000", "SIM-NET2 dummy 10",
          "SIM-NET2 00.80.92.5a.00.11 00 10.0.0.5 20260101120000000"},
         true},
        {"a Bonjour entry and an empty Data Source; an empty LIST is ignored",
         dict({{kSelPCScanKey,
                array({modelEntry("SIM-NET1", array({pcDevice("00.80.92.5a.00.01", "10.0.0.2", "0", "Scanner")}), ""),
                       modelEntry("SIM-NET2", array({}))})}}),
         {"SIM-NET1 dummy 00", "SIM-NET1 00.80.92.5a.00.01 \"Scanner\" 10 10.0.0.2 none"},
         true},
        {"invalid fields: a bad MAC or Device drops the entry, a bad IP or LatestAccess counts as none",
         dict({{kSelPCScanKey,
                array({modelEntry("SIM-NET1", array({pcDevice("00.80.92.5a.00", "10.0.0.2")})),
                       modelEntry("SIM-NET1", array({pcDevice("00:80:92:5a:00:01", "10.0.0.2")})),
                       modelEntry("SIM-NET1", array({pcDevice("00.80.92.5a.00.0g", "10.0.0.2")})),
                       modelEntry("", array({pcDevice("00.80.92.5a.00.05", "10.0.0.2")})),
                       modelEntry("SIM;NET", array({pcDevice("00.80.92.5a.00.06", "10.0.0.2")})),
                       modelEntry("SIM\nNET", array({pcDevice("00.80.92.5a.00.07", "10.0.0.2")})),
                       modelEntry(std::string(256, 'M'), array({pcDevice("00.80.92.5a.00.08", "10.0.0.2")})),
                       modelEntry("SIM-NET2", array({pcDevice("00.80.92.5a.00.11", "10.0.0.300")})),
                       modelEntry("SIM-NET3", array({pcDevice("00.80.92.5A.00.21", "")}))})},
               {kSelPanelScanKey,
                array({modelEntry("SIM-NET2",
                                  array({panelDevice("00.80.92.5a.00.12", "10.0.0.6", "2026"),
                                         panelDevice("00.80.92.5a.00.13", "1.2.3", "2026010112000000x")}))})}}),
         {"SIM-NET2 dummy 00", "SIM-NET2 00.80.92.5a.00.11 10 none none", "SIM-NET2 00.80.92.5a.00.12 01 10.0.0.6 none",
          "SIM-NET2 00.80.92.5a.00.13 01 none none", "SIM-NET3 dummy 00", "SIM-NET3 00.80.92.5A.00.21 10 none none"},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Loading adds to the table and leaves the polling state alone when the file has none, so
        // each case needs a new controller. The third case has no NSUEnable and expects the
        // initial value, true.
        main = std::make_unique<PKTCVN2_SelectorMain>(home.path());
        write(c.file);
        EXPECT_TRUE(main->loadPCVSelectorPlist());
        // In the last case the first three entries fail on the MAC: too short, colons for dots,
        // and a "g". The next four fail on the model name: empty, a semicolon, a newline, and 256
        // characters. None of them may leave even a dummy row for SIM-NET1.
        EXPECT_EQ(table(), c.table);
        EXPECT_EQ(main->mPanelScanEnable, c.panelScanOn);
    }
}

// The device ending in 00.01 stands in both lists with the same name, so it must load as one
// record with both flags and be written to both again. SIM-NET2 checks the NoPushScan mark on the
// same way round.
TEST_F(SelectionFileTest, LoadThenSaveGivesTheSameDictionary) {
    const cf::Dictionary file =
        dict({{kSelNSUEnableKey, "1"},
              {kSelPCScanKey,
               array({modelEntry("SIM-NET1", array({pcDevice("00.80.92.5a.00.01", "10.0.0.2", "0", "Scanner One")})),
                      modelEntry("SIM-NET2", array({pcDevice("00.80.92.5a.00.11", "10.0.0.5", "1")}))})},
              {kSelPanelScanKey, array({modelEntry("SIM-NET1", array({dict({{kSelIPKey, "10.0.0.2"},
                                                                            {kSelMACKey, "00.80.92.5a.00.01"},
                                                                            {kSelLatestAccessKey, "20260101120000000"},
                                                                            {kSelEnableKey, "1"},
                                                                            {kSelBonjourNameKey, "Scanner One"}}),
                                                                      panelDevice("00.80.92.5a.00.03", "10.0.0.4",
                                                                                  "20260101110000000")}))})}});
    write(file);
    ASSERT_TRUE(main->loadPCVSelectorPlist());
    ASSERT_TRUE(main->savePCVSelectorPlist());
    // Compared as dictionaries, so the layout of the file's text does not matter; the text is
    // printed only on a mismatch.
    EXPECT_TRUE(read() == file) << cf::writePlist(read()).value_or("");
    EXPECT_TRUE(messages.empty());
}

TEST_F(SelectionFileTest, FirstStartAndThePollingStateWrite) {
    // No file exists yet, so this writes the initial one: polling on and both lists present but
    // empty.
    main->loadSelectionAtStart();
    const cf::Dictionary first = read();
    ASSERT_TRUE(first);
    EXPECT_TRUE(first == dict({{kSelNSUEnableKey, "1"}, {kSelPCScanKey, cf::Array()}, {kSelPanelScanKey, cf::Array()}}))
        << cf::writePlist(first).value_or("");

    // A deep copy, so that the changes below do not reach into first.
    cf::Dictionary other = first.deepCopy();
    other.set("Other", array({"kept"}));
    // The controller has never loaded this model, and "Other" is a key it does not know. Both must
    // survive, which shows that the polling write changes the file's content and does not render
    // its own table.
    other.set(kSelPCScanKey, array({modelEntry("SIM-NET9", array({pcDevice("00.80.92.5a.00.99", "10.0.0.9")}))}));
    write(other);
    main->mPanelScanEnable = false;
    ASSERT_TRUE(main->savePCVSelectorPlist_OnlyPollingState());
    cf::Dictionary expected = other.deepCopy();
    expected.set(kSelNSUEnableKey, "0");
    EXPECT_TRUE(read() == expected) << cf::writePlist(read()).value_or("");
}

// A control character in a name (a device's, or another program's entry) is dropped on reading, so
// that the file saves again, by both writers; everything else is kept.
TEST_F(SelectionFileTest, ATextTheWriterRefusesIsCleanedSoTheFileSavesAgain) {
    // Spelled out as text because the property list writer refuses these control characters and
    // could not produce such a file.
    const std::string raw = std::string(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
        "<key>NSUEnable</key><string>1</string>"
        "<key>Other</key><string>x\x01y</string>"
        "<key>PCScan</key><array><dict><key>Data Source</key><string>Pelva SIM-NET1 Network</string>"
        "<key>Device</key><string>SIM-NET1</string><key>LIST</key><array><dict>"
        "<key>IP</key><string>10.0.0.2</string><key>MAC</key><string>00.80.92.5a.00.01</string>"
        "<key>BonjourName</key><string>Scan\x1bner</string><key>NoPushScan</key><string>0</string>"
        "</dict></array></dict></array>"
        "<key>PanelScan</key><array/></dict></plist>\n");
    { std::ofstream(path(), std::ios::binary) << raw; }
    // Makes sure the parser accepts the control characters; otherwise the saves below would take
    // the path for unreadable files and prove nothing about cleaning.
    ASSERT_TRUE(read()) << "the reader takes the file";
    ASSERT_TRUE(main->loadPCVSelectorPlist());
    main->mPanelScanEnable = false;
    // The polling write comes first, while "Other" is still in the file: the full save renders
    // only its own three keys at the top level.
    ASSERT_TRUE(main->savePCVSelectorPlist_OnlyPollingState());
    EXPECT_EQ(read().get("Other").stringValue(), "xy");
    ASSERT_TRUE(main->savePCVSelectorPlist());
    const cf::Dictionary saved = read();
    ASSERT_TRUE(saved);
    const cf::Dictionary device =
        saved.get(kSelPCScanKey).array().at(0).dictionary().get(kSelListKey).array().at(0).dictionary();
    // Only the control character is gone from the name; the letters on both sides of it have
    // closed up.
    EXPECT_EQ(device.get(kSelBonjourNameKey).stringValue(), "Scanner");
    EXPECT_EQ(device.get(kSelMACKey).stringValue(), "00.80.92.5a.00.01");
    EXPECT_TRUE(messages.empty());
}

TEST_F(SelectionFileTest, AnUnreadableFileIsKeptAsideBeforeTheFirstFullWrite) {
    { std::ofstream(path()) << "<plist>not a selection file"; }
    main->loadSelectionAtStart();  // it exists: not rewritten at start
    EXPECT_TRUE(main->mDeviceList.empty());
    // Still unreadable after the start, so nothing was written over it.
    EXPECT_FALSE(read());
    // The full save finds a file it cannot parse, renames it, and only then writes the new one.
    ASSERT_TRUE(main->savePCVSelectorPlist());
    std::ifstream bad(main->selectionFolder() + "/" + kPCVSelectorBadName);
    std::string text((std::istreambuf_iterator<char>(bad)), std::istreambuf_iterator<char>());
    // The old content must be there character for character, so that the choices in it can still
    // be recovered.
    EXPECT_EQ(text, "<plist>not a selection file");
    EXPECT_TRUE(read());
}

TEST_F(SelectionFileTest, AFailedSaveIsReportedAndShownOnce) {
    // The folder's place is taken by a file: no write can succeed, also for root.
    ql_testing::TempFolder other("ql-selection-ro");
    ::mkdir((other / "Library").c_str(), 0755);
    ::mkdir((other / "Library/Preferences").c_str(), 0755);
    ::mkdir((other / "Library/Preferences/Pelva").c_str(), 0755);
    { std::ofstream(other / "Library/Preferences/Pelva/Quillora") << "a file"; }
    // A controller of its own, because the fixture's one has a folder that works.
    PKTCVN2_SelectorMain blocked(other.path());
    blocked.hooks().showMessage = [this](const std::string& key) { messages.push_back(key); };
    EXPECT_FALSE(blocked.savePCVSelectorPlist());
    EXPECT_FALSE(blocked.savePCVSelectorPlist_OnlyPollingState());
    // Two failed saves of different kinds give one message: both report through the same flag,
    // which belongs to the controller.
    EXPECT_EQ(messages, std::vector<std::string>{kMsgSaveFailed});
}

TEST_F(SelectionFileTest, MaxButtonAndTheSupportedModelsFromTheResources) {
    // The file the build produces is read here, so a changed limit in the resources also shows in
    // this test.
    main->loadScanInfo((std::string(QL_BINARY_DIR) + "/selector/main/resources/ScanInfo.plist"));
    EXPECT_EQ(main->mMaxButton, 3);
    cf::Dictionary info;
    // Stored as an integer because the loader takes only a number; a text "2" would be ignored.
    info.set("MaxButton", std::int64_t{2});
    ASSERT_TRUE(cf::writePlistFile(home / "ScanInfo.plist", info));
    main->loadScanInfo(home / "ScanInfo.plist");
    EXPECT_EQ(main->mMaxButton, 2);
    main->loadScanInfo(home / "missing.plist");
    EXPECT_EQ(main->mMaxButton, 2) << "a missing file keeps the value";

    main->loadSupportedModelName((std::string(QL_BINARY_DIR) + "/selector/main/resources/ScanData.DAT"));
    EXPECT_EQ(main->mSupportedModelNames,
              (std::vector<std::string>{"SIM-CCD2", "SIM-CCD4", "SIM-CIS", "SIM-NET1", "SIM-NET2"}));
    // The match is exact: another letter case or a trailing space makes it a different model, and
    // a missing name matches none.
    EXPECT_TRUE(main->isTargetDeviceName(std::string("SIM-NET1")));
    EXPECT_FALSE(main->isTargetDeviceName(std::string("sim-net1")));
    EXPECT_FALSE(main->isTargetDeviceName(std::string("SIM-NET1 ")));
    EXPECT_FALSE(main->isTargetDeviceName(std::nullopt));
    // Unlike the button limit, the list is not kept when its file is missing: it ends up empty.
    main->loadSupportedModelName(home / "missing.DAT");
    EXPECT_TRUE(main->mSupportedModelNames.empty());
}

// Each process adds 200 panel devices of its own model, each in a locked read-modify-write of
// the file with a fresh controller; none may be lost.
TEST_F(SelectionFileTest, TwoProcessesDoingLockedReadModifyWritesLoseNothing) {
    constexpr int kRounds = 200;
    // Runs in the forked process and leaves only through _exit, so the child never returns into
    // the test or runs the destructors that belong to the parent. The codes 2 and 3 tell a failed
    // lock from a failed save.
    const auto child = [&](const std::string& model, int base) {
        for (int i = 0; i < kRounds; ++i) {
            // The lock must be taken before the load. A loaded table holds the other process's
            // model too, and a save writes such models from the table, so devices added since the
            // load would be lost. The save takes the lock again while it is held here, so it has
            // to nest within one process.
            SelectionFileLock lock(main->selectionFolder());
            if (!lock.held()) _exit(2);
            PKTCVN2_SelectorMain m(home.path());
            m.loadPCVSelectorPlist();
            auto group = m.deviceInfoListAtDeviceName(model);
            // Missing in this process's first round; later the group comes from the file the
            // rounds before have written.
            if (!group) {
                group = std::make_shared<PKTCVN2_DeviceInfoList>();
                group->initWithDeviceName(model, 1, "Pelva " + model + " Network");
                m.mDeviceList.push_back(group);
            }
            char mac[32];
            // The base separates the two processes and i the rounds, so no MAC occurs twice: base
            // 1 and round 199 give 00.80.92.01.00.c7. The form has to pass validMAC, or the next
            // load would drop the device.
            std::snprintf(mac, sizeof mac, "00.80.92.%02x.%02x.%02x", base, i / 256, i % 256);
            auto d = std::make_shared<PKTCVN2_DeviceInfo>();
            d->initWithDeviceName(model, std::nullopt, std::string(mac), std::string("10.0.0.1"), 0,
                                  std::string("20260101120000000"));
            // Set directly and not through setPCCheck, so the limit on panel devices does not
            // apply and all 200 can stay.
            d->setPanel(1);
            group->addDevice(d);
            if (!m.savePCVSelectorPlist()) _exit(3);
        }
        _exit(0);
    };
    // Both children start from a file that exists and has a PCScan array, without which the loader
    // would skip the panel entries.
    main->loadSelectionAtStart();
    std::vector<pid_t> children;
    for (auto [model, base] : {std::pair<const char*, int>{"SIM-NET1", 1}, {"SIM-NET2", 2}}) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        // The call does not return, so the lines after it and the second fork run in the parent
        // only.
        if (pid == 0) child(model, base);
        children.push_back(pid);
    }
    // Both children must have ended before the file is read, and the status shows one that stopped
    // early.
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    const cf::Array panel = read().get(kSelPanelScanKey).array();
    ASSERT_TRUE(panel);
    // Collected in a set, so a device stored twice cannot make up for a lost one: exactly 400
    // different MACs must be there.
    std::set<std::string> macs;
    for (const cf::Value& entry : panel)
        for (const cf::Value& device : entry.dictionary().get(kSelListKey).array())
            macs.insert(device.dictionary().get(kSelMACKey).stringValue());
    EXPECT_EQ(macs.size(), 2u * kRounds);
}

}  // namespace
