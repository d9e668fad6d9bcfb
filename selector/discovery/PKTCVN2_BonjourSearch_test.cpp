/*
 * Drives a PKTCVN2_BonjourSearch through a scripted service backend while simulated scanners on
 * loopback addresses answer its ZRNP queries. The tests feed in found, resolved, timed-out and
 * removed events, run the main run loop, and then read the record list, the resolve counts and the
 * two notification counters. Work moves between the main thread and the search's worker, so
 * results are waited for and not read straight after an event. The last test uses the DNS-SD
 * backend instead and needs no fixture.
 */
#include "selector/discovery/PKTCVN2_BonjourSearch.h"

#include <gtest/gtest.h>

#include <chrono>

#include "platform/net/dns_sd_backend.h"
#include "platform/ns/notification_center.h"
#include "platform/ns/run_loop.h"
#include "selector/discovery/testing/discovery_test_support.h"
#include "selector/testing/zrnp_test_support.h"

namespace {

using namespace std::chrono_literals;

constexpr double kScale = 0.02;

class BonjourSearchTest : public ::testing::Test {
protected:
    void SetUp() override {
        ns::MainThread::markMainThread();
        responder = zrnp_testing::startResponder(
            {zrnp_testing::scanner("127.0.0.2", 2, "SIM-NET2"), zrnp_testing::scanner("127.0.0.3", 3, "SIM-NET3")},
            why);
        // A skip here leaves transport, backend and search null. TearDown still runs after it and
        // must cope with that.
        if (!responder) GTEST_SKIP() << why;
        transport = std::make_unique<zrnp_testing::ScopedTransport>(responder->port(), kScale);
        backend = std::make_shared<net::ScriptedServiceBackend>();
        search = std::make_unique<PKTCVN2_BonjourSearch>(backend);
        auto& centre = ns::NotificationCenter::defaultCenter();
        // Both observers are keyed by the fixture, so one removeObserver drops them, and they are
        // limited to this search as sender. They are in place before the search starts, so no post
        // is missed.
        centre.addObserver(this, kBonjourDeviceAppearNotification, search.get(),
                           [this](const ns::Notification&) { ++appears; });
        centre.addObserver(this, kBonjourDeviceDisappearNotification, search.get(),
                           [this](const ns::Notification&) { ++disappears; });
        search->startBonjourService();
    }
    void TearDown() override {
        // The observers go first so that nothing posted during the release reaches the fixture.
        ns::NotificationCenter::defaultCenter().removeObserver(this);
        search.reset();
        // The main run loop outlives the test. Blocks still queued are run here and not left for
        // the next test.
        ns::RunLoop::main().runPending();
    }
    bool runUntil(const std::function<bool()>& done, double seconds = 5) {
        return ns::RunLoop::main().runUntil(done, seconds);
    }
    // Waits for the appear notification, not for a record: the notification also comes when a
    // service yields no record. The counter is never reset, hence the comparison with its earlier
    // value.
    void resolve(const std::string& name, std::vector<sockaddr_storage> addresses) {
        const int before = appears;
        backend->found(name);
        backend->resolved(name, std::move(addresses));
        ASSERT_TRUE(runUntil([&] { return appears > before; }));
    }
    std::vector<PKTCVN2_DeviceInfo> records() { return search->getBonjourDeviceList().value(); }
    void silence(const std::string& scanner) {
        zrnp_sim::Fault f;
        f.count = zrnp_sim::kAlways;
        ASSERT_TRUE(responder->addFault(scanner, f));
    }

    std::string why;
    // Members are destroyed from the bottom up, so the transport goes before the responder whose
    // port it was given.
    std::unique_ptr<zrnp_sim::Responder> responder;
    std::unique_ptr<zrnp_testing::ScopedTransport> transport;
    std::shared_ptr<net::ScriptedServiceBackend> backend;
    std::unique_ptr<PKTCVN2_BonjourSearch> search;
    int appears = 0, disappears = 0;
};

TEST_F(BonjourSearchTest, BrowsesTheScannerTypeInTheDefaultDomain) {
    // Both states are checked without running the loop: starting and stopping take effect within
    // the call.
    EXPECT_TRUE(backend->browsing());
    EXPECT_EQ(backend->browsedType(), "_scanner._tcp.");
    EXPECT_TRUE(search->isSearching());
    search->stopBonjourService();
    EXPECT_FALSE(backend->browsing());
    EXPECT_FALSE(search->isSearching());
}

TEST_F(BonjourSearchTest, CompletingServicesTable) {
    struct Case {
        const char* what;
        std::vector<sockaddr_storage> addresses;
        bool listed;
        std::string ip, mac, model;
    };
    const std::vector<Case> cases = {
        {"IPv6 only: no record", {net::ipv6Address("::1")}, false, "", "", ""},
        {"two IPv4 addresses: the last one's values",
         {net::ipv4Address("127.0.0.2"), net::ipv6Address("::1"), net::ipv4Address("127.0.0.3")},
         true,
         "127.0.0.3",
         "00.80.92.5a.00.03",
         "SIM-NET3"},
        {"no ZRNP answer: no record", {net::ipv4Address("127.0.0.7")}, false, "", "", ""},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        search->startBonjourService();  // each case from empty lists
        const std::string name = "Scanner " + std::to_string(n++);
        resolve(name, c.addresses);
        const auto list = records();
        // Must be fatal, since list[0] is read below.
        ASSERT_EQ(list.size(), c.listed ? 1u : 0u);
        if (!c.listed) continue;
        EXPECT_EQ(list[0].name(), name);
        EXPECT_EQ(list[0].IPAdress(), c.ip);
        EXPECT_EQ(list[0].MACAdress(), c.mac);
        EXPECT_EQ(list[0].deviceName(), c.model);
        EXPECT_EQ(list[0].isBonjour(), 1);
        EXPECT_EQ(list[0].isConnect(), 1);
        EXPECT_EQ(search->searchIP_FromBonjourName(name), c.ip);
        EXPECT_TRUE(search->isExistDeviceAtMACAdress_BonjourName(c.mac, name));
        // The MAC alone is not enough; the service name has to match as well.
        EXPECT_FALSE(search->isExistDeviceAtMACAdress_BonjourName(c.mac, std::string("other")));
    }
    EXPECT_EQ(search->searchIP_FromBonjourName("nobody"), std::nullopt);
}

TEST_F(BonjourSearchTest, TimeOutsRetryTwelveTimesAndASuccessResetsTheCount) {
    backend->found("slow");
    ASSERT_TRUE(runUntil([&] { return backend->resolveCount("slow") == 1; }));
    EXPECT_DOUBLE_EQ(backend->lastTimeout(), 5.0);
    // The first resolve plus one retry for each of the five time-outs makes six.
    for (int i = 0; i < 5; ++i) backend->timedOut("slow");
    ns::RunLoop::main().runPending();
    EXPECT_EQ(backend->resolveCount("slow"), 6);
    // A success clears the count: thirteen tries again from here.
    backend->resolved("slow", {net::ipv4Address("127.0.0.2")});
    ASSERT_TRUE(runUntil([&] { return appears > 0; }));
    // Of these fourteen time-outs the first twelve each start another resolve and the last two
    // start none, so the total goes from 6 to 18.
    for (int i = 0; i < 14; ++i) backend->timedOut("slow");
    ns::RunLoop::main().runPending();
    EXPECT_EQ(backend->resolveCount("slow"), 6 + 12);
    // Another error ends resolving without a retry.
    backend->found("other");
    ns::RunLoop::main().runPending();
    // Read after the loop has run, so the first resolve of this service is already counted.
    const int before = backend->resolveCount("other");
    search->netService_didNotResolve(*std::make_shared<net::NetService>("other", "", "", backend), -72003);
    EXPECT_EQ(backend->resolveCount("other"), before);
}

TEST_F(BonjourSearchTest, ThirteenTimeOutsAndNoFourteenthResolve) {
    backend->found("gone");
    // Twenty is more than the limit: one first resolve and twelve retries give 13, and the
    // remaining time-outs change nothing.
    for (int i = 0; i < 20; ++i) backend->timedOut("gone");
    ns::RunLoop::main().runPending();
    EXPECT_EQ(backend->resolveCount("gone"), 13);
}

TEST_F(BonjourSearchTest, RemovalRebuildsFromTheRemainingServices) {
    resolve("A", {net::ipv4Address("127.0.0.2")});
    resolve("B", {net::ipv4Address("127.0.0.3")});
    ASSERT_EQ(records().size(), 2u);
    // B's scanner falls silent: a resolve keeps its record, a removal's rebuild drops it too.
    silence("127.0.0.3");
    // An IPv6-only service adds no record itself but still causes a completion pass, which shows
    // that B's record survives one while its scanner is silent.
    resolve("C", {net::ipv6Address("::1")});
    EXPECT_EQ(records().size(), 2u);
    // The rebuild has B and C to work from. B no longer answers and C has no IPv4 address, so the
    // list ends up empty.
    backend->removed("A");
    ASSERT_TRUE(runUntil([&] { return disappears == 1; }));
    EXPECT_TRUE(records().empty());
}

TEST_F(BonjourSearchTest, SilentServicesDoNotBlockTheMainThread) {
    silence("127.0.0.2");
    // Released before the next one is made. A plain assignment would build the new transport first
    // and run the old one's destructor after it.
    transport.reset();
    transport = std::make_unique<zrnp_testing::ScopedTransport>(responder->port(), 1.0);
    for (int i = 0; i < 5; ++i) {
        backend->found("silent " + std::to_string(i));
        backend->resolved("silent " + std::to_string(i), {net::ipv4Address("127.0.0.2")});
    }
    ns::RunLoop::main().runPending();  // the resolves are in; completion runs on the worker
    // Timing starts only once a request has reached the silent scanner, so the worker is known to
    // be inside an exchange.
    ASSERT_TRUE(discovery_testing::waitFor([&] { return responder->requestCount("127.0.0.2") > 0; }, 2000ms));
    const auto asked = std::chrono::steady_clock::now();
    bool ran = false;
    // This block can run only when the main thread is free. Were the completion done there, it
    // would be held up by the silent scanner.
    ns::RunLoop::main().perform([&] { ran = true; });
    ASSERT_TRUE(runUntil([&] { return ran; }, 1));
    EXPECT_LT(std::chrono::steady_clock::now() - asked, 100ms);
    // No completion has been announced yet, so the exchange was still open during the measurement.
    EXPECT_EQ(appears, 0);
    // Releasing the search stops the worker's exchange at once.
    const auto release = std::chrono::steady_clock::now();
    // TearDown resets the pointer again, which does nothing on null.
    search.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - release, 200ms);
}

}  // namespace

namespace {

TEST(DnsSdBackend, ABrowserWithoutADaemonReportsThatItCannotSearch) {
    ns::MainThread::markMainThread();
    PKTCVN2_BonjourSearch search(net::makeDnsSdServiceBackend());
    search.startBonjourService();
    // Starting reports success at first; the failure arrives later through the run loop and then
    // clears the searching state.
    EXPECT_TRUE(search.isSearching());
    const bool stopped = ns::RunLoop::main().runUntil([&] { return !search.isSearching(); }, 2);
    if (!stopped) GTEST_SKIP() << "a service daemon answers on this machine; the end-to-end test covers browsing";
    // The list exists and is empty. value() would throw if there were no list at all.
    EXPECT_EQ(search.getBonjourDeviceList().value().size(), 0u);
    search.stopBonjourService();
}

}  // namespace
