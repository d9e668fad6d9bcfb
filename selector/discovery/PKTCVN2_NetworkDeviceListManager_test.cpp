/*
 * Checks the merge rules with a table of short text records, then runs whole managers. The helper
 * record turns a text into a device record and describe turns it back, so expected and actual
 * lists compare as strings. ManagerTest collects the flags of each update post. Its first test
 * calls the notification handlers directly, while the second starts the manager's thread against a
 * scripted Bonjour backend and simulated scanners.
 */
#include "selector/discovery/PKTCVN2_NetworkDeviceListManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <sstream>

#include "platform/ns/notification_center.h"
#include "platform/ns/run_loop.h"
#include "selector/discovery/testing/discovery_test_support.h"
#include "selector/testing/zrnp_test_support.h"

namespace {

using namespace std::chrono_literals;

// "Z mac ip" a ZRNP record, "B mac ip name" a Bonjour one; Connect 1 unless the text ends in " off".
PKTCVN2_DeviceInfo record(const std::string& text) {
    std::istringstream in(text);
    std::string kind, mac, ip, name;
    in >> kind >> mac >> ip;
    if (kind == "B") in >> name;
    // Stays empty when the text has no further word, which gives Connect 1.
    std::string off;
    in >> off;
    PKTCVN2_DeviceInfo r;
    // ZRNP records get no name at all, not an empty one. The model is the same for all, as the
    // merge does not look at it.
    r.initWithDeviceName(std::string("M"), kind == "B" ? OptionalText(name) : std::nullopt, mac, ip,
                         kind == "B" ? 1 : 0, std::nullopt);
    r.setConnect(off == "off" ? 0 : 1);
    return r;
}

std::vector<PKTCVN2_DeviceInfo> records(const std::vector<std::string>& texts) {
    std::vector<PKTCVN2_DeviceInfo> out;
    for (auto& t : texts) out.push_back(record(t));
    return out;
}

// Writes the notation that record reads, in list order. The model is not shown, so a difference
// there would go unnoticed.
std::vector<std::string> describe(const std::vector<PKTCVN2_DeviceInfo>& list) {
    std::vector<std::string> out;
    for (const auto& r : list) {
        std::string line =
            std::string(r.isBonjour() ? "B " : "Z ") + r.MACAdress().value_or("") + " " + r.IPAdress().value_or("");
        if (r.isBonjour()) line += " " + r.name().value_or("");
        if (!r.isConnect()) line += " off";
        out.push_back(line);
    }
    return out;
}

struct MergeCase {
    const char* what;
    std::vector<std::string> before;
    // Handed to mergeRecords as isBonjour: 1 when incoming is the Bonjour list, 0 when it is the
    // ZRNP list.
    std::uint8_t kind;
    std::vector<std::string> incoming;
    std::vector<std::string> after;
};

TEST(NetworkDeviceListManager, MergeTable) {
    // The order in the last list counts: updated records keep their place and new ones go to the
    // end. Each case starts from its own list, so the cases do not depend on each other.
    const std::vector<MergeCase> cases = {
        {"a new IP updates the ZRNP record, its Bonjour record keeps its own",
         {"Z m1 10.0.0.1", "B m1 10.0.0.1 S1"},
         0,
         {"Z m1 10.0.0.9"},
         {"Z m1 10.0.0.9", "B m1 10.0.0.1 S1"}},
        {"Connect is taken over", {"Z m1 10.0.0.1"}, 0, {"Z m1 10.0.0.1 off"}, {"Z m1 10.0.0.1 off"}},
        {"ZRNP removing all leaves Bonjour records",
         {"Z m1 10.0.0.1", "B m2 10.0.0.2 S2", "Z m3 10.0.0.3"},
         0,
         {},
         {"B m2 10.0.0.2 S2"}},
        {"Bonjour removing all leaves ZRNP records",
         {"Z m1 10.0.0.1", "B m2 10.0.0.2 S2", "B m3 10.0.0.3 S3"},
         1,
         {},
         {"Z m1 10.0.0.1"}},
        {"one device found both ways stays two records",
         {"Z m1 10.0.0.1"},
         1,
         {"B m1 10.0.0.1 S1"},
         {"Z m1 10.0.0.1", "B m1 10.0.0.1 S1"}},
        {"Bonjour records of one MAC differ by name",
         {"B m1 10.0.0.1 S1"},
         1,
         {"B m1 10.0.0.1 S1", "B m1 10.0.0.5 S2"},
         {"B m1 10.0.0.1 S1", "B m1 10.0.0.5 S2"}},
        {"new ones are appended in order, missing ones go",
         {"Z m1 10.0.0.1", "Z m2 10.0.0.2"},
         0,
         {"Z m3 10.0.0.3", "Z m2 10.0.0.2"},
         {"Z m2 10.0.0.2", "Z m3 10.0.0.3"}},
        {"a repeated new record is appended once", {}, 0, {"Z m1 10.0.0.1", "Z m1 10.0.0.2"}, {"Z m1 10.0.0.1"}},
    };
    for (const MergeCase& c : cases) {
        SCOPED_TRACE(c.what);
        auto list = records(c.before);
        PKTCVN2_NetworkDeviceListManager::mergeRecords(list, records(c.incoming), c.kind);
        EXPECT_EQ(describe(list), c.after);
    }
    // The array is not empty, so the false result comes from the null record.
    EXPECT_FALSE(PKTCVN2_NetworkDeviceListManager::isExistDeviceInfo(nullptr, records({"Z m1 1"})));
}

class ManagerTest : public ::testing::Test {
protected:
    // The posting check in watch relies on this mark: it names the thread running the test as the
    // main thread.
    void SetUp() override { ns::MainThread::markMainThread(); }
    // Listens to this one manager only; posts of another manager need an observer of their own.
    void watch(PKTCVN2_NetworkDeviceListManager& manager) {
        ns::NotificationCenter::defaultCenter().addObserver(
            this, kUpdateNetworkDeviceListNotification, &manager, [this](const ns::Notification& n) {
                EXPECT_TRUE(ns::MainThread::isMainThread());
                updates.push_back({n.userInfo.get(kUpdateZRNPKey).boolValue(true),
                                   n.userInfo.get(kUpdateBonjourKey).boolValue(true)});
            });
    }
    // Runs after the managers, which are locals of the test body, are gone. The updates vector
    // belongs to the fixture and is still alive then.
    void TearDown() override { ns::NotificationCenter::defaultCenter().removeObserver(this); }
    std::vector<std::pair<bool, bool>> updates;  // ZRNP, Bonjour
};

TEST_F(ManagerTest, UpdatesAreMarkedByTheirSearchAndOnlyABonjourListPosts) {
    auto backend = std::make_shared<net::ScriptedServiceBackend>();
    // The thread is never started here, so the posts come from the direct handler calls alone.
    PKTCVN2_NetworkDeviceListManager manager(backend);
    watch(manager);
    // A ZRNP notification without records still posts, marked "ZRNP".
    manager.rcvZRNPNotification();
    // The handler only queues the post; without this call updates would still be empty.
    ns::RunLoop::main().runPending();
    ASSERT_EQ(updates.size(), 1u);
    EXPECT_EQ(updates[0], std::make_pair(true, false));
    // The search has found nothing, but its list exists, and an empty list is enough for a post.
    manager.rcvBonjourNotification();
    ns::RunLoop::main().runPending();
    ASSERT_EQ(updates.size(), 2u);
    EXPECT_EQ(updates[1], std::make_pair(false, true));
    // Without a browser there is no record array: nothing is posted.
    PKTCVN2_NetworkDeviceListManager bare(nullptr);
    // This observer would add an entry for any post of the second manager, so an unchanged count
    // of 2 proves there was none.
    ns::NotificationCenter::defaultCenter().addObserver(this, kUpdateNetworkDeviceListNotification, &bare,
                                                        [this](const ns::Notification&) { updates.push_back({}); });
    bare.rcvBonjourNotification();
    ns::RunLoop::main().runPending();
    EXPECT_EQ(updates.size(), 2u);
}

TEST_F(ManagerTest, MergesBothSearchesAndStopsWithinAPass) {
    std::string why;
    auto responder = zrnp_testing::startResponder(
        {zrnp_testing::scanner("127.0.0.2", 2), zrnp_testing::scanner("127.0.0.3", 3)}, why);
    if (!responder) GTEST_SKIP() << why;
    zrnp::TransportSetting setting;
    setting.port = responder->port();
    setting.scale = 0.02;
    setting.targets = {discovery_testing::address("127.0.0.2"), discovery_testing::address("127.0.0.3")};
    // Set before the manager starts its searches and reset only after the manager is gone, as the
    // setting is shared and not owned by either.
    zrnp::setTransportSetting(setting);
    // Counted after the responder has started, so any threads it runs are in both counts.
    const int threadsBefore = discovery_testing::threadCount();
    {
        // The inner block ends the manager's life, and with it its thread, before the setting is
        // reset and the threads are counted again.
        auto backend = std::make_shared<net::ScriptedServiceBackend>();
        PKTCVN2_NetworkDeviceListManager manager(backend);
        watch(manager);
        manager.startGetDevicesThread();
        // Browsing begins in a block that the manager's thread queues on the main loop, so the
        // loop has to run before services can be reported.
        ASSERT_TRUE(ns::RunLoop::main().runUntil([&] { return backend->browsing(); }, 2));
        backend->found("Office");
        backend->resolved("Office", {net::ipv4Address("127.0.0.2")});
        const auto full = [&] { return manager.getDevicesList().size() == 3; };
        ASSERT_TRUE(ns::RunLoop::main().runUntil(full, 5));
        std::vector<std::string> seen = describe(manager.getDevicesList());
        // Which search delivers first is not fixed, so the list order is not either.
        std::sort(seen.begin(), seen.end());
        EXPECT_EQ(seen, (std::vector<std::string>{"B 00.80.92.5a.00.02 127.0.0.2 Office",
                                                  "Z 00.80.92.5a.00.02 127.0.0.2", "Z 00.80.92.5a.00.03 127.0.0.3"}));
        // The merge fills the list before its post has run, so the post may still be waiting when
        // the list is complete.
        ns::RunLoop::main().runUntil([&] { return !updates.empty(); }, 1);
        EXPECT_FALSE(updates.empty());
        manager.stopGetDevicesThread();
    }
    zrnp::resetTransportSetting();
    // Blocks the manager's thread left in the queue run now, after its end, and must find mAlive
    // expired.
    ns::RunLoop::main().runPending();
    // Equal counts show that the destructor waited for the manager's thread and that the searches
    // left none behind.
    EXPECT_EQ(discovery_testing::threadCount(), threadsBefore);
}

}  // namespace
