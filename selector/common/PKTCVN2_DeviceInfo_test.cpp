#include "selector/common/PKTCVN2_DeviceInfo.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using Device = std::shared_ptr<PKTCVN2_DeviceInfo>;

Device zrnpEntry(const std::string& mac, std::uint8_t connect = 1) {
    auto d = std::make_shared<PKTCVN2_DeviceInfo>();
    d->initWithDeviceName("SIM-NET1", std::nullopt, mac, "127.0.0.2", 0, std::nullopt);
    d->setConnect(connect);
    return d;
}

Device bonjourEntry(const std::string& mac, const OptionalText& name, std::uint8_t connect = 1) {
    auto d = std::make_shared<PKTCVN2_DeviceInfo>();
    d->initWithDeviceName("SIM-NET1", name, mac, "127.0.0.2", 1, std::nullopt);
    d->setConnect(connect);
    return d;
}

Device dummyEntry() {
    auto d = std::make_shared<PKTCVN2_DeviceInfo>();
    d->initDummyWithDeviceName("SIM-NET1");
    return d;
}

TEST(DeviceInfoListTest, InsertionOrderOfTheExample) {
    PKTCVN2_DeviceInfoList group;
    group.initWithDeviceName("SIM-NET1", 1, "Pelva SIM-NET1 Network");
    const Device b = zrnpEntry("00.80.92.5a.00.0b");
    const Device dummy = dummyEntry();
    const Device a = zrnpEntry("00.80.92.5a.00.0a");
    const Device bBonjour = bonjourEntry("00.80.92.5a.00.0b", "Scanner B");
    for (const Device& d : {b, dummy, a, bBonjour}) group.addDevice(d);
    group.addDevice(nullptr);
    ASSERT_EQ(group.count(), 4u);
    // The group keeps the records themselves.
    EXPECT_EQ(group.deviceAtIndex(0), dummy);
    EXPECT_EQ(group.deviceAtIndex(1), a);
    EXPECT_EQ(group.deviceAtIndex(2), b);
    EXPECT_EQ(group.deviceAtIndex(3), bBonjour);
    EXPECT_EQ(group.deviceAtIndex(4), nullptr);

    // A later record with the same MAC goes directly after the first one.
    const Device bAgain = zrnpEntry("00.80.92.5a.00.0b");
    group.addDevice(bAgain);
    EXPECT_EQ(group.deviceAtIndex(3), bAgain);
    EXPECT_EQ(group.deviceAtIndex(4), bBonjour);

    group.removeDevice(bAgain);
    group.insertDevice(nullptr, 0);
    group.insertDevice(bAgain, 99);
    group.removeDeviceAtIndex(99);
    EXPECT_EQ(group.count(), 4u);
    group.removeDeviceAtIndex(0);
    EXPECT_EQ(group.deviceAtIndex(0), a);
}

TEST(DeviceInfoTest, IdentityTable) {
    const std::string mac = "00.80.92.5a.00.01";
    const Device zrnp = zrnpEntry(mac);
    const Device bonjour = bonjourEntry(mac, "Scanner");
    struct Row {
        const char* name;
        Device record;
        const char* mac;
        std::uint8_t flag;
        OptionalText bonjourName;
        bool matches;
    };
    const Row rows[] = {
        {"ZRNP, its MAC, flag 0, no name", zrnp, "00.80.92.5a.00.01", 0, std::nullopt, true},
        {"ZRNP, its MAC, flag 0, any name", zrnp, "00.80.92.5a.00.01", 0, "Other", true},
        {"ZRNP, its MAC, flag 2 counts as 0", zrnp, "00.80.92.5a.00.01", 2, "Scanner", true},
        {"ZRNP, its MAC, flag 1", zrnp, "00.80.92.5a.00.01", 1, std::nullopt, false},
        {"ZRNP, other MAC", zrnp, "00.80.92.5a.00.02", 0, std::nullopt, false},
        {"ZRNP, MAC in capitals", zrnp, "00.80.92.5A.00.01", 0, std::nullopt, false},
        {"Bonjour, its MAC and name, flag 1", bonjour, "00.80.92.5a.00.01", 1, "Scanner", true},
        {"Bonjour, its MAC, other name", bonjour, "00.80.92.5a.00.01", 1, "Other", false},
        {"Bonjour, its MAC, no name", bonjour, "00.80.92.5a.00.01", 1, std::nullopt, false},
        {"Bonjour, its MAC and name, flag 0", bonjour, "00.80.92.5a.00.01", 0, "Scanner", false},
        {"Bonjour, its MAC and name, flag 2", bonjour, "00.80.92.5a.00.01", 2, "Scanner", false},
        {"Bonjour, other MAC, its name", bonjour, "00.80.92.5a.00.02", 1, "Scanner", false},
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.record->isEqualMACAdress_isBonjour_BonjourName(row.mac, row.flag, row.bonjourName), row.matches)
            << row.name;

    PKTCVN2_DeviceInfoList group;
    group.initWithDeviceName("SIM-NET1", 0, std::nullopt);
    group.addDevice(dummyEntry());
    group.addDevice(zrnp);
    group.addDevice(bonjour);
    EXPECT_EQ(group.deviceAtMACAdress(mac, 0, "whatever"), zrnp);
    EXPECT_EQ(group.deviceAtMACAdress(mac, 1, "Scanner"), bonjour);
    EXPECT_EQ(group.deviceAtMACAdress(kDummyAddress, 0, std::nullopt), nullptr) << "dummy entries never match";
    EXPECT_FALSE(group.isExistDeviceAtMACAdress(mac, 1, "Other"));
}

TEST(DeviceInfoTest, NoneAndEmptyStayApart) {
    PKTCVN2_DeviceInfo d;
    d.initWithDeviceName(std::nullopt, "", "00.00.00.00.00.00", std::nullopt, 0, std::nullopt);
    EXPECT_TRUE(d.isEqualDeviceName(std::nullopt));
    EXPECT_FALSE(d.isEqualDeviceName(""));
    EXPECT_TRUE(d.isEqualName(""));
    EXPECT_FALSE(d.isEqualName(std::nullopt));
    EXPECT_FALSE(d.isEqualIPAdress(""));
    EXPECT_EQ(d.deviceName(), std::nullopt);
    EXPECT_EQ(d.name(), std::optional<std::string>(""));
}

TEST(DeviceInfoTest, SettersAsSpecified) {
    PKTCVN2_DeviceInfo d;
    d.initWithDeviceName("SIM-NET1", std::nullopt, "00.80.92.5a.00.01", "127.0.0.2", 0, "20231114221320000");
    d.setIPAdress(std::nullopt);
    EXPECT_EQ(d.IPAdress(), std::optional<std::string>("127.0.0.2"));
    d.setIPAdress("127.0.0.7");
    EXPECT_EQ(d.IPAdress(), std::optional<std::string>("127.0.0.7"));
    d.setLatest(std::nullopt);
    EXPECT_EQ(d.isLatest(), std::nullopt);

    // NoPushScan keeps Panel 0; set later, it leaves a Panel flag already set.
    d.setPanel(1);
    d.setNoPushScan(1);
    EXPECT_EQ(d.Panel(), 1);
    d.setPanel(0);
    d.setPanel(1);
    EXPECT_EQ(d.Panel(), 0);

    // The designated setter clears the flags; a copy is deep.
    d.setConnect(1);
    d.setPC(1);
    PKTCVN2_DeviceInfo copy;
    copy.initWithDeviceInfo(d);
    EXPECT_EQ(copy.PC(), 1);
    EXPECT_EQ(copy.NoPushScan(), 1);
    copy.setIPAdress("127.0.0.9");
    EXPECT_EQ(d.IPAdress(), std::optional<std::string>("127.0.0.7"));
    d.initDeviceName("M", std::nullopt, "x", std::nullopt, 0, 1, std::nullopt);
    EXPECT_EQ(d.isConnect() + d.PC() + d.Panel() + d.NoPushScan() + d.isDummy(), 0);
    EXPECT_EQ(d.isBonjour(), 1);

    PKTCVN2_DeviceInfo dummy;
    dummy.initDummyWithDeviceName("SIM-NET1");
    EXPECT_EQ(dummy.MACAdress(), std::optional<std::string>("Dummy"));
    EXPECT_EQ(dummy.IPAdress(), std::optional<std::string>("Dummy"));
    EXPECT_EQ(dummy.isDummy(), 1);
    EXPECT_EQ(dummy.isConnect(), 1);
    EXPECT_EQ(dummy.name(), std::nullopt);
}

TEST(DeviceInfoTest, FromADictionary) {
    cf::Dictionary entry;
    entry.set("DeviceName", "SIM-NET1");
    entry.set("BonjourName", "Scanner");
    entry.set("MACAdress", "00.80.92.5a.00.01");
    entry.set("LatestAccess", "20231114221320000");
    entry.set("PC", true);
    entry.set("Panel", false);
    PKTCVN2_DeviceInfo d;
    d.initWithDictionary(entry);
    EXPECT_EQ(d.isBonjour(), 1);
    EXPECT_EQ(d.PC(), 1);
    EXPECT_EQ(d.Panel(), 0);
    EXPECT_EQ(d.isConnect(), 1);
    EXPECT_EQ(d.IPAdress(), std::nullopt);
    EXPECT_EQ(d.isLatest(), std::optional<std::string>("20231114221320000"));

    entry.set("BonjourName", "");
    entry.set("MACAdress", 7);  // not a text: none
    d.initWithDictionary(entry);
    EXPECT_EQ(d.isBonjour(), 0);
    EXPECT_EQ(d.MACAdress(), std::nullopt);
}

TEST(DeviceInfoTest, DisplayNames) {
    setDeviceInfoTextLookup(nullptr);
    EXPECT_EQ(dummyEntry()->displayName(), std::optional<std::string>("UI_RADIO_SELECT_NONE"));
    const std::map<std::string, std::string, std::less<>> table = {{"UI_RADIO_SELECT_NONE", "None"}};
    setDeviceInfoTextLookup([&](std::string_view key) {
        const auto it = table.find(key);
        return it == table.end() ? std::string(key) : it->second;
    });
    EXPECT_EQ(dummyEntry()->displayName(), std::optional<std::string>("None"));
    EXPECT_EQ(zrnpEntry("00.80.92.5a.00.01")->displayName(), std::optional<std::string>("00.80.92.5a.00.01"));
    EXPECT_EQ(bonjourEntry("00.80.92.5a.00.01", "Scanner")->displayName(), std::optional<std::string>("Scanner"));
    EXPECT_EQ(bonjourEntry("00.80.92.5a.00.01", "")->displayName(), std::optional<std::string>("00.80.92.5a.00.01"));
    EXPECT_EQ(bonjourEntry("00.80.92.5a.00.01", std::nullopt)->displayName(),
              std::optional<std::string>("00.80.92.5a.00.01"));
    setDeviceInfoTextLookup(nullptr);
}

class ScopedZone {
public:
    explicit ScopedZone(const char* zone) {
        if (const char* old = std::getenv("TZ")) old_ = old;
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    ~ScopedZone() {
        if (old_)
            ::setenv("TZ", old_->c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }

private:
    std::optional<std::string> old_;
};

TEST(DeviceInfoTest, LatestAccessOnAFixedClock) {
    setDeviceInfoClock([] { return std::time_t{1700000000}; });  // 2023-11-14 22:13:20 UTC
    PKTCVN2_DeviceInfo d;
    {
        ScopedZone zone("UTC0");
        d.setNewLatest();
        EXPECT_EQ(d.isLatest(), std::optional<std::string>("20231114221320000"));
    }
    {
        ScopedZone zone("JST-9");
        d.setNewLatest();
        EXPECT_EQ(d.isLatest(), std::optional<std::string>("20231115071320000"));
    }
    setDeviceInfoClock([] { return std::time_t{946684799}; });  // 1999-12-31 23:59:59 UTC
    {
        ScopedZone zone("UTC0");
        d.setNewLatest();
        EXPECT_EQ(d.isLatest(), std::optional<std::string>("19991231235959000"));
        EXPECT_LT(*d.isLatest(), *latestAccessText(1700000000)) << "equal lengths compare in time order";
    }
    setDeviceInfoClock(nullptr);
    d.setNewLatest();
    ASSERT_TRUE(d.isLatest());
    EXPECT_EQ(d.isLatest()->size(), 17u);
}

// A model group: dummy; A with an unconnected Bonjour twin; B, C, D with connected twins (C chosen
// for PC, D enabled for panel scans); E without a twin; F without a twin but NoPushScan.
struct FilterGroup {
    PKTCVN2_DeviceInfoList group;
    std::map<std::string, Device> byName;

    FilterGroup() {
        group.initWithDeviceName("SIM-NET1", 1, std::nullopt);
        add("dummy", dummyEntry());
        add("A", zrnpEntry("00.00.00.00.00.0a"));
        add("A-bonjour", bonjourEntry("00.00.00.00.00.0a", "A", 0));
        add("B", zrnpEntry("00.00.00.00.00.0b"));
        add("B-bonjour", bonjourEntry("00.00.00.00.00.0b", "B"));
        add("C", zrnpEntry("00.00.00.00.00.0c"));
        byName["C"]->setPC(1);
        add("C-bonjour", bonjourEntry("00.00.00.00.00.0c", "C"));
        add("D", zrnpEntry("00.00.00.00.00.0d"));
        byName["D"]->setPanel(1);
        add("D-bonjour", bonjourEntry("00.00.00.00.00.0d", "D"));
        add("E", zrnpEntry("00.00.00.00.00.0e", 0));
        add("F", zrnpEntry("00.00.00.00.00.0f"));
        byName["F"]->setNoPushScan(1);
        add("F-bonjour-nopush", bonjourEntry("00.00.00.00.00.0f", "F", 0));
        byName["F-bonjour-nopush"]->setNoPushScan(1);
    }
    void add(const std::string& name, Device d) {
        byName[name] = d;
        group.addDevice(d);
    }
    std::string nameOf(const Device& d) const {
        for (const auto& [name, device] : byName)
            if (device == d) return name;
        return "?";
    }
    std::vector<std::string> shown(bool panel) const {
        std::vector<std::string> names;
        const std::size_t n = panel ? group.displayCountForPanel() : group.displayCountForPC();
        for (std::size_t i = 0; i < n; ++i)
            names.push_back(nameOf(panel ? group.displayDeviceForPanelAtIndex(i) : group.displayDeviceForPCAtIndex(i)));
        return names;
    }
};

TEST(DeviceInfoListTest, PcAndPanelFilters) {
    FilterGroup g;
    using Names = std::vector<std::string>;
    EXPECT_EQ(g.shown(false), (Names{"dummy", "A", "A-bonjour", "B-bonjour", "C", "C-bonjour", "D", "D-bonjour", "E",
                                     "F", "F-bonjour-nopush"}));
    EXPECT_EQ(g.shown(true), (Names{"A", "A-bonjour", "B-bonjour", "C", "C-bonjour", "D", "D-bonjour", "E"}));
    EXPECT_EQ(g.group.displayDeviceForPCAtIndex(g.group.displayCountForPC()), nullptr);
    EXPECT_EQ(g.group.displayDeviceForPanelAtIndex(g.group.displayCountForPanel()), nullptr);

    // B's twin goes: B shows again.
    g.group.setDisconnectAtMACAdress("00.00.00.00.00.0b");
    EXPECT_EQ(g.byName["B"]->isConnect(), 0);
    EXPECT_EQ(g.byName["B-bonjour"]->isConnect(), 0);
    EXPECT_EQ(g.shown(false)[3], "B");
    EXPECT_EQ(g.byName["dummy"]->isConnect(), 1);
}

TEST(DeviceInfoListTest, GroupQueries) {
    FilterGroup g;
    EXPECT_TRUE(g.group.isExistSelectedPC());
    EXPECT_TRUE(g.group.isExistConnected());
    EXPECT_TRUE(g.group.isExistBonjourDeviceAtMACAdress("00.00.00.00.00.0a"));
    EXPECT_FALSE(g.group.isExistConnectedBonjourDeviceAtMACAdress("00.00.00.00.00.0a"));
    EXPECT_TRUE(g.group.isExistConnectedBonjourDeviceAtMACAdress("00.00.00.00.00.0b"));
    EXPECT_FALSE(g.group.isExistBonjourDeviceAtMACAdress("00.00.00.00.00.0e"));

    PKTCVN2_DeviceInfoList lone;
    lone.initWithDeviceName("SIM-NET1", 0, std::nullopt);
    const Device dummy = dummyEntry();
    dummy->setPC(1);
    lone.addDevice(dummy);
    EXPECT_FALSE(lone.isExistSelectedPC()) << "the dummy entry does not count";
    EXPECT_FALSE(lone.isExistConnected());
    EXPECT_EQ(lone.isNoPushScan(), 0);
    lone.setTWAINDataSourceName(std::nullopt);
    EXPECT_EQ(lone.TWAINDataSourceName(), std::nullopt);
}

}  // namespace
