// Both searches with the real stand-ins: the system's interface list over a virtual Ethernet
// interface, and the dns_sd backend over an mDNS daemon of the test's own, all in a private network
// namespace (root only; elsewhere the test skips and says why). The scanners are the simulated
// ones on the real port.
#include <arpa/inet.h>
#include <dns_sd.h>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/net/interface_list.h"
#include "platform/net/testing/private_network.h"
#include "platform/ns/notification_center.h"
#include "platform/ns/run_loop.h"
#include "selector/discovery/PKTCVN2_BonjourSearch.h"
#include "selector/discovery/PKTCVN2_ZRNP_Search.h"
#include "selector/discovery/testing/discovery_test_support.h"
#include "selector/testing/zrnp_test_support.h"

namespace {

using namespace std::chrono_literals;

// The responder and the transport setting are given the same port, so that the searches' requests
// reach the simulated scanners.
constexpr std::uint16_t kPort = 8612;
constexpr char kInterface[] = "ql0";

// DNSServiceRegister reports its outcome here. The test ignores it and judges the registration by
// the record the search lists.
void DNSSD_API registered(DNSServiceRef, DNSServiceFlags, DNSServiceErrorType, const char*, const char*, const char*,
                          void*) {}

class DiscoveryEndToEnd : public ::testing::Test {
protected:
    // The network is set up once for the suite, not per test. A failure here is not asserted on
    // the spot; SetUp reports it for each test.
    static void SetUpTestSuite() {
        net_testing::NetworkSuite::setUp([](std::string* why) {
            return net_testing::PrivateNetwork::addEthernet(kInterface, "10.77.0.1/24",
                                                            {"10.77.0.2", "10.77.0.3", "10.77.0.4"}, why);
        });
    }
    static void TearDownTestSuite() { net_testing::NetworkSuite::tearDown(); }
    // The skip reason is looked at before readiness, so a run that may not create the namespace
    // counts as skipped and not as failed.
    void SetUp() override {
        if (!net_testing::NetworkSuite::skip().empty()) GTEST_SKIP() << net_testing::NetworkSuite::skip();
        ASSERT_TRUE(net_testing::NetworkSuite::ready()) << net_testing::NetworkSuite::failure();
        ns::MainThread::markMainThread();
    }
};

std::string mac(int last) {
    char text[32];
    std::snprintf(text, sizeof text, "00.80.92.5a.00.%02x", last);
    return text;
}

TEST_F(DiscoveryEndToEnd, TheSystemsInterfacesAndOnePassFindTheScannersOnTheVirtualNetwork) {
    std::vector<net::InterfaceEntry> entries;
    ASSERT_TRUE(net::makeSystemInterfaceList()->entries(entries));
    std::vector<net::QualifiedInterface> qualified;
    EXPECT_EQ(net::qualifyInterfaces(entries, qualified), 0);
    ASSERT_EQ(qualified.size(), 1u) << "only the virtual Ethernet interface qualifies, not lo";
    EXPECT_EQ(qualified[0].name, kInterface);
    char broadcast[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &qualified[0].broadcast, broadcast, sizeof broadcast);
    EXPECT_STREQ(broadcast, "10.77.0.255");

    std::string why;
    auto responder =
        zrnp_sim::Responder::start({zrnp_testing::scanner("10.77.0.2", 2), zrnp_testing::scanner("10.77.0.3", 3),
                                    zrnp_testing::scanner("10.77.0.4", 4)},
                                   kPort, &why);
    ASSERT_TRUE(responder) << why;
    zrnp_testing::ScopedTransport transport(kPort, 1.0);
    // Guards found, which the observer writes while the test thread polls it.
    std::mutex lock;
    std::map<std::string, std::string> found;  // MAC -> IP of the latest post
    PKTCVN2_ZRNP_Search search;
    ns::NotificationCenter::defaultCenter().addObserver(
        &search, kZRNPDeviceNotification, &search, [&](const ns::Notification&) {
            // Built from the whole list before the lock is taken. Each post replaces found, so a
            // scanner that has left the list also leaves the map.
            std::map<std::string, std::string> now;
            const auto records = search.getZRNPDeviceList();
            for (const auto& r : records.value()) now[r.MACAdress().value_or("")] = r.IPAdress().value_or("");
            std::lock_guard<std::mutex> hold(lock);
            found = now;
        });
    search.startZRNPThread();
    const std::map<std::string, std::string> expected = {
        {mac(2), "10.77.0.2"}, {mac(3), "10.77.0.3"}, {mac(4), "10.77.0.4"}};
    // The outcome is kept and checked only after the search is stopped and the observer removed,
    // so a timeout takes the same way out. The maps must be equal: a missing scanner, an extra one
    // or a wrong address keeps the wait going.
    const bool all = discovery_testing::waitFor(
        [&] {
            std::lock_guard<std::mutex> hold(lock);
            return found == expected;
        },
        15s);
    // The observer's block refers to locals of this test, so the search is stopped and the
    // observer removed before they go out of scope.
    search.stopZRNPSearch();
    ns::NotificationCenter::defaultCenter().removeObserver(&search);
    EXPECT_TRUE(all);
    // The records alone would not prove a broadcast, because the discover sent to the multicast
    // group can find the same scanners. The responder's log shows where each request went.
    bool broadcastSeen = false;
    for (const zrnp_sim::LoggedRequest& r : responder->log())
        if (r.command == 0x01 && r.to == "10.77.0.255") broadcastSeen = true;
    EXPECT_TRUE(broadcastSeen) << "no discover to the interface's broadcast address";
}

TEST_F(DiscoveryEndToEnd, ARegisteredServiceBecomesOneBonjourRecordAndGoesWithItsRegistration) {
    std::string why;
    zrnp_sim::Scanner scanner = zrnp_testing::scanner("127.0.0.1", 9, "SIM-NET1");
    auto responder = zrnp_sim::Responder::start({scanner}, kPort, &why);
    ASSERT_TRUE(responder) << why;
    zrnp_testing::ScopedTransport transport(kPort, 0.02);

    PKTCVN2_BonjourSearch search;
    search.startBonjourService();
    DNSServiceRef registration = nullptr;
    // Interface index 0 registers on all interfaces, and the null domain and host take the
    // defaults. The port is passed in network order, as this call requires.
    ASSERT_EQ(DNSServiceRegister(&registration, 0, 0, "QL Panel Scanner", "_scanner._tcp", nullptr, nullptr,
                                 htons(kPort), 0, nullptr, registered, nullptr),
              kDNSServiceErr_NoError);
    // A list without a value counts as empty, so the waits below need only look at the size.
    const auto records = [&] { return search.getBonjourDeviceList().value_or(std::vector<PKTCVN2_DeviceInfo>{}); };
    // This wait runs the main run loop, where the first test merely sleeps between its checks.
    const bool appeared = ns::RunLoop::main().runUntil([&] { return records().size() == 1; }, 15);
    // ASSERT_TRUE returns from the test at once, so on failure the registration has to be released
    // before it.
    if (!appeared) DNSServiceRefDeallocate(registration);
    ASSERT_TRUE(appeared) << "no Bonjour record within 15 s";
    const PKTCVN2_DeviceInfo record = records().front();
    EXPECT_EQ(record.isBonjour(), 1);
    EXPECT_EQ(record.name(), "QL Panel Scanner");
    EXPECT_EQ(record.deviceName(), "SIM-NET1");
    EXPECT_EQ(record.MACAdress(), mac(9));
    EXPECT_EQ(record.IPAdress(), "127.0.0.1");

    // Releasing the reference ends the registration; the search must then drop the record by
    // itself, while it is still running.
    DNSServiceRefDeallocate(registration);
    EXPECT_TRUE(ns::RunLoop::main().runUntil([&] { return records().empty(); }, 5))
        << "the record stayed 5 s after its service ended";
    search.stopBonjourService();
}

}  // namespace
