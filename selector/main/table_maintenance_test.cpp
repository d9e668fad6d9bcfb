// The table's maintenance from the manager's results, over a fake manager list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/cf/plist.h"
#include "platform/testing/temp_folder.h"
#include "selector/common/PCVSelector_keys.h"
#include "selector/discovery/PKTCVN2_NetworkDeviceListManager.h"
#include "selector/main/testing/selector_table.h"

namespace {

using namespace selector_testing;

// Checks the merges, the pruning and the choice of merge against a scripted network. The fixture's
// reported vector plays the network: prepare installs a source that returns it, so a test assigns
// reported, calls one merge and compares the table. Most comparisons use text lines from
// describeTable or the flags string, which follows the order in which the records were given.
constexpr char kMacA[] = "00.80.92.5a.00.01";
constexpr char kMacB[] = "00.80.92.5a.00.02";
constexpr char kMacC[] = "00.80.92.5a.00.03";

class TableMaintenance : public ::testing::Test {
protected:
    static std::vector<std::string> describe(const PKTCVN2_SelectorMain& main) {
        return describeTable(main, Columns::Connection);
    }
    // A null bonjourName gives a ZRNP entry of kind 0, any other a Bonjour entry of kind 1.
    static PKTCVN2_DeviceInfo found(const std::string& model, const std::string& mac, const std::string& ip,
                                    const char* bonjourName = nullptr) {
        PKTCVN2_DeviceInfo r;
        r.initWithDeviceName(model, bonjourName ? OptionalText(bonjourName) : std::nullopt, mac, ip,
                             bonjourName ? 1 : 0, std::nullopt);
        // The merge copies this flag to the table, so without it a found device would read as off.
        r.setConnect(1);
        return r;
    }
    // Goes before the first merge or search start. The lambda reads reported at each call, so
    // later assignments take effect, and having a source keeps startGetNetworkDeviceList from
    // creating a manager or its thread.
    void prepare(SelectorTable& t) {
        t.main.mSupportedModelNames = {"SIM-NET1", "SIM-NET2"};
        t.main.mDataSourceNameList.setNames({"Pelva SIM-NET1 Network", "Pelva SIM-NET2 Network"});
        t.main.setNetworkDeviceSource([this] { return reported; });
    }

    std::vector<PKTCVN2_DeviceInfo> reported;
};

TEST_F(TableMaintenance, UnsupportedModelsStayOutExceptFromTheFile) {
    // SIM-NET9 is in the table but not among the supported names: its stored device stays, while
    // the new one at kMacA is refused.
    SelectorTable t({dummy("d9", "SIM-NET9", "00"), zrnp("x", "SIM-NET9", kMacC, "10", nullptr)});
    prepare(t);
    reported = {found("SIM-NET9", kMacA, "10.0.0.2"), found("SIM-NET1", kMacB, "10.0.0.3")};
    t.main.updateNetworkDeviceListByUpdateZRNP();
    // A new group goes to the end and starts with a dummy that has PC set, hence "dummy 10". kMacC
    // was not reported and never had an address, hence "off none".
    EXPECT_EQ(describe(t.main),
              (std::vector<std::string>{"SIM-NET9 dummy 00", "SIM-NET9 00.80.92.5a.00.03 10 off none",
                                        "SIM-NET1 dummy 10", "SIM-NET1 00.80.92.5a.00.02 00 on 10.0.0.3"}));
    const auto group = t.main.deviceInfoListAtDeviceName(std::string("SIM-NET1"));
    ASSERT_TRUE(group);
    // The merge made this group, so both values come from the names given in prepare.
    EXPECT_EQ(group->isInstalledDriver(), 1);
    EXPECT_EQ(group->TWAINDataSourceName(), "Pelva SIM-NET1 Network");
}

TEST_F(TableMaintenance, AVanishedZrnpEntryTakesItsBonjourTwinAlongButNotTheOtherWayRound) {
    SelectorTable t({});
    prepare(t);
    // One MAC reported in both kinds gives two records, and each merge adds only the one of its
    // own kind.
    reported = {found("SIM-NET1", kMacA, "10.0.0.2"), found("SIM-NET1", kMacA, "10.0.0.2", "Desk")};
    t.main.updateNetworkDeviceListByUpdateZRNP();
    t.main.updateNetworkDeviceListByUpdateBonjour();
    const std::vector<std::string> both = {"SIM-NET1 dummy 10", "SIM-NET1 00.80.92.5a.00.01 00 on 10.0.0.2",
                                           "SIM-NET1 00.80.92.5a.00.01 \"Desk\" 00 on 10.0.0.2"};
    EXPECT_EQ(describe(t.main), both);

    reported = {found("SIM-NET1", kMacA, "10.0.0.2")};  // the Bonjour entry vanished
    t.main.updateNetworkDeviceListByUpdateBonjour();
    // Index 0 is the dummy, 1 the ZRNP record and 2 the Bonjour record.
    EXPECT_EQ(describe(t.main)[1], "SIM-NET1 00.80.92.5a.00.01 00 on 10.0.0.2");
    EXPECT_EQ(describe(t.main)[2], "SIM-NET1 00.80.92.5a.00.01 \"Desk\" 00 off 10.0.0.2") << "its last address stays";

    reported = {found("SIM-NET1", kMacA, "10.0.0.2", "Desk")};  // now the ZRNP entry vanished
    // The order matters: the Bonjour merge turns "Desk" on again, then the ZRNP merge misses its
    // entry and turns off both records of that MAC. The other way round "Desk" would end up on.
    t.main.updateNetworkDeviceListByUpdateBonjour();
    t.main.updateNetworkDeviceListByUpdateZRNP();
    // Both records are still listed because a merge alone does not prune; refreshDeviceList does
    // that.
    EXPECT_EQ(describe(t.main)[1], "SIM-NET1 00.80.92.5a.00.01 00 off 10.0.0.2");
    EXPECT_EQ(describe(t.main)[2], "SIM-NET1 00.80.92.5a.00.01 \"Desk\" 00 off 10.0.0.2");
}

TEST_F(TableMaintenance, AMovedBonjourNameCarriesOrDropsTheChoices) {
    ql_testing::TempFolder home("ql-selector-home");
    {
        // To a device of the same model: PC and Panel move, and the file is saved.
        SelectorTable t(
            {dummy("d", "SIM-NET1", "00"), bonjour("a", "SIM-NET1", kMacA, "Desk", "11", "20260101000000000"),
             bonjour("b", "SIM-NET1", kMacB, "Desk", "00", nullptr)},
            home.path());
        prepare(t);
        t.main.mkQuilloraDir();
        reported = {found("SIM-NET1", kMacB, "10.0.0.3", "Desk")};
        t.main.updateNetworkDeviceListByUpdateBonjour();
        // In the order d, a, b the flags were 00 11 00: both choices went from kMacA to kMacB.
        EXPECT_EQ(t.flags(), "00 00 11");
        EXPECT_EQ(t.at("a")->isConnect(), 0);
        const auto file = cf::readPlistFile(t.main.selectionFilePath());
        ASSERT_TRUE(file.has_value()) << "the move saves the selection file";
        const cf::Array pc = file->dictionary().get(kSelPCScanKey).array();
        // A single entry with the new MAC shows that the file was written after the flags had
        // moved.
        ASSERT_EQ(pc.size(), 1u);
        EXPECT_EQ(pc.at(0).dictionary().get(kSelListKey).array().at(0).dictionary().get(kSelMACKey).stringValue(),
                  kMacB);
    }
    {
        // To a device of another model: the PC choice is dropped, the dummy takes it.
        SelectorTable t({dummy("d", "SIM-NET1", "00"), bonjour("a", "SIM-NET1", kMacA, "Desk", "10", nullptr)});
        prepare(t);
        // SIM-NET2 is supported, so the merge adds a group for it, but flags() covers only the
        // records given above and does not show the new one.
        reported = {found("SIM-NET2", kMacB, "10.0.0.3", "Desk")};
        t.main.updateNetworkDeviceListByUpdateBonjour();
        EXPECT_EQ(t.flags(), "10 00");
        EXPECT_EQ(t.at("a")->isConnect(), 0);
    }
}

TEST_F(TableMaintenance, ASearchStartDropsWhatNobodyUses) {
    // One record for each outcome: "chosen" has PC and stays, "unused" goes, and "alone" goes and
    // leaves d2 by itself, which removes the SIM-NET2 group although d2 has PC set.
    SelectorTable t(
        {dummy("d1", "SIM-NET1", "00"), connected(zrnp("chosen", "SIM-NET1", kMacA, "10", nullptr), "10.0.0.2"),
         connected(zrnp("unused", "SIM-NET1", kMacB, "00", nullptr), "10.0.0.3"), dummy("d2", "SIM-NET2", "10"),
         connected(zrnp("alone", "SIM-NET2", kMacC, "00", nullptr), "10.0.0.4")});
    prepare(t);
    // The start does not read the source, so the empty reported list plays no part in the result.
    t.main.startGetNetworkDeviceList();
    EXPECT_EQ(describe(t.main),
              (std::vector<std::string>{"SIM-NET1 dummy 00", "SIM-NET1 00.80.92.5a.00.01 10 off 10.0.0.2"}))
        << "the chosen device stays while it is off the network; a model left with its dummy goes";
    EXPECT_TRUE(t.main.mNetworkSearching);
    t.main.stopGetNetworkDeviceList();
}

TEST_F(TableMaintenance, TheNotificationPicksTheMerge) {
    SelectorTable t({});
    prepare(t);
    int refreshes = 0, redisplays = 0;
    t.main.hooks().refreshPollingThreadAndBonjour = [&] { return ++refreshes > 0; };
    t.main.hooks().redisplayList = [&] { ++redisplays; };
    reported = {found("SIM-NET1", kMacA, "10.0.0.2"), found("SIM-NET1", kMacB, "10.0.0.3", "Desk")};
    struct Case {
        const char* what;
        cf::Dictionary userInfo;
        std::size_t records;  // real records after it
    };
    cf::Dictionary zrnpInfo, bonjourInfo, none;
    zrnpInfo.set(kUpdateZRNPKey, true);
    zrnpInfo.set(kUpdateBonjourKey, false);
    bonjourInfo.set(kUpdateBonjourKey, true);
    none.set(kUpdateZRNPKey, true);  // no "Bonjour": the Bonjour merge
    // The cases share one table, so their order counts: the first adds "Desk" for 1 record, the
    // second adds the ZRNP device for 2, and the third finds "Desk" present and stays at 2.
    const std::vector<Case> cases = {{"no Bonjour key", none, 1}, {"ZRNP", zrnpInfo, 2}, {"Bonjour", bonjourInfo, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ns::Notification n;
        n.userInfo = c.userInfo;
        t.main.rcvUpdateNetworkDeviceListNotification(n);
        const auto group = t.main.deviceInfoListAtDeviceName(std::string("SIM-NET1"));
        ASSERT_TRUE(group);
        // The group's dummy is not counted.
        EXPECT_EQ(group->count() - 1, c.records);
    }
    // Each of the three notifications calls each hook once, whichever merge it picks.
    EXPECT_EQ(refreshes, 3);
    EXPECT_EQ(redisplays, 3);
}

}  // namespace
