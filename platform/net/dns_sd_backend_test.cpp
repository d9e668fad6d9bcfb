// The dns_sd backend against a real mDNS daemon: the test runs in a private network with a message
// bus and avahi-daemon of its own (root only; elsewhere it skips and says why).
#include "platform/net/dns_sd_backend.h"

#include <arpa/inet.h>
#include <dns_sd.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/net/testing/private_network.h"
#include "platform/ns/run_loop.h"

namespace {

// Written with the trailing dot because the test compares it with the type the service reports;
// the registration below uses the form without it.
constexpr char kType[] = "_scanner._tcp.";
constexpr char kName[] = "QL Backend Scanner";

// The library takes a callback for the registration's outcome, but the tests learn of it through
// the browser instead.
void DNSSD_API registered(DNSServiceRef, DNSServiceFlags, DNSServiceErrorType, const char*, const char*, const char*,
                          void*) {}

// A service of our own on the daemon's host; ended with the object.
class Registration {
public:
    // The port is given in host order and converted here, as the library expects network order. A
    // failure is kept in error_ for the test to check, since a constructor has no result.
    Registration(const char* name, std::uint16_t port) {
        error_ = DNSServiceRegister(&ref_, 0, 0, name, "_scanner._tcp", nullptr, nullptr, htons(port), 0, nullptr,
                                    registered, nullptr);
    }
    ~Registration() { end(); }
    Registration(const Registration&) = delete;
    Registration& operator=(const Registration&) = delete;
    DNSServiceErrorType error() const { return error_; }
    // Withdraws the service early, so a test can watch it disappear; the destructor's second call
    // then finds nothing to release.
    void end() {
        if (ref_) DNSServiceRefDeallocate(ref_);
        ref_ = nullptr;
    }

private:
    DNSServiceRef ref_ = nullptr;
    DNSServiceErrorType error_ = kDNSServiceErr_Unknown;
};

// Serves as delegate of both the browser and a service. The callbacks arrive while the main loop
// runs inside runUntil, on the test's own thread, so the fields need no lock.
class Recorder : public net::ServiceBrowserDelegate, public net::NetServiceDelegate {
public:
    void netServiceBrowser_didFindService(net::ServiceBrowser&, std::shared_ptr<net::NetService> service,
                                          bool) override {
        // Holding the shared pointer keeps the service usable after the backend has dropped it,
        // which the second test relies on.
        found.push_back(service);
    }
    void netServiceBrowser_didRemoveService(net::ServiceBrowser&, std::shared_ptr<net::NetService> service,
                                            bool) override {
        removed.push_back(service->name());
    }
    void netServiceDidResolveAddress(net::NetService& service) override { resolved = service.addresses(); }
    void netService_didNotResolve(net::NetService&, int error) override { notResolved = error; }

    std::shared_ptr<net::NetService> named(const std::string& name) const {
        for (const auto& s : found)
            if (s->name() == name) return s;
        return nullptr;
    }
    bool wasRemoved(const std::string& name) const {
        return std::find(removed.begin(), removed.end(), name) != removed.end();
    }

    std::vector<std::shared_ptr<net::NetService>> found;
    std::vector<std::string> removed;
    // Empty here together with 0 in notResolved means that no outcome has come yet; the tests wait
    // for either to change.
    std::vector<sockaddr_storage> resolved;
    int notResolved = 0;
};

// An address of another family gives an empty string and leaves the port as the caller set it.
std::string text(const sockaddr_storage& a, int* port) {
    char out[INET6_ADDRSTRLEN] = {};
    if (a.ss_family == AF_INET) {
        const auto* in = reinterpret_cast<const sockaddr_in*>(&a);
        ::inet_ntop(AF_INET, &in->sin_addr, out, sizeof out);
        *port = ntohs(in->sin_port);
    } else if (a.ss_family == AF_INET6) {
        const auto* in6 = reinterpret_cast<const sockaddr_in6*>(&a);
        ::inet_ntop(AF_INET6, &in6->sin6_addr, out, sizeof out);
        *port = ntohs(in6->sin6_port);
    }
    return out;
}

class DnsSdBackendTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { net_testing::NetworkSuite::setUp(); }
    static void TearDownTestSuite() { net_testing::NetworkSuite::tearDown(); }
    void SetUp() override {
        // The skip is asked first: a machine that can't host the private network skips the test,
        // while a network that should have come up and didn't fails it.
        if (!net_testing::NetworkSuite::skip().empty()) GTEST_SKIP() << net_testing::NetworkSuite::skip();
        ASSERT_TRUE(net_testing::NetworkSuite::ready()) << net_testing::NetworkSuite::failure();
        // The backend delivers on the main run loop, which the test's thread has to serve.
        ns::MainThread::markMainThread();
    }
    // The loop must turn for results to arrive, so the tests wait through this and never by
    // sleeping.
    bool runUntil(const std::function<bool()>& done, double seconds) {
        return ns::RunLoop::main().runUntil(done, seconds);
    }
};

TEST_F(DnsSdBackendTest, FindsResolvesAndLosesARegisteredService) {
    // Declared before the browser and so destroyed after it, because the browser holds only a
    // plain pointer to its delegate.
    Recorder recorder;
    net::ServiceBrowser browser(net::makeDnsSdServiceBackend());
    browser.setDelegate(&recorder);
    browser.searchForServicesOfType(kType, "");

    Registration registration(kName, 8612);
    ASSERT_EQ(registration.error(), kDNSServiceErr_NoError);
    ASSERT_TRUE(runUntil([&] { return recorder.named(kName) != nullptr; }, 10)) << "the service was not found";
    auto service = recorder.named(kName);
    EXPECT_EQ(service->type(), kType);

    service->setDelegate(&recorder);
    service->resolveWithTimeout(5);
    // The wait is longer than the 5 s of the resolve, so a time-out arrives as notResolved and
    // fails the next check instead of this one.
    ASSERT_TRUE(runUntil([&] { return !recorder.resolved.empty() || recorder.notResolved != 0; }, 10));
    ASSERT_EQ(recorder.notResolved, 0);
    std::vector<std::string> ipv4;
    for (const sockaddr_storage& a : recorder.resolved) {
        int port = 0;
        const std::string address = text(a, &port);
        // Catches a port swapped once too often or too seldom: 8612 is 0x21A4, and with its bytes
        // exchanged it would read 42017.
        EXPECT_EQ(port, 8612) << address;
        if (a.ss_family == AF_INET) ipv4.push_back(address);
    }
    // Exactly one IPv4 address is expected, so a duplicate fails as well. IPv6 addresses are
    // checked only for their port.
    EXPECT_EQ(ipv4, std::vector<std::string>{"127.0.0.1"});

    registration.end();
    EXPECT_TRUE(runUntil([&] { return recorder.wasRemoved(kName); }, 5)) << "still there 5 s after it ended";
    browser.stop();
}

TEST_F(DnsSdBackendTest, AServiceThatIsGoneDoesNotResolve) {
    Recorder recorder;
    net::ServiceBrowser browser(net::makeDnsSdServiceBackend());
    browser.setDelegate(&recorder);
    browser.searchForServicesOfType(kType, "");
    std::shared_ptr<net::NetService> service;
    {
        Registration registration("QL Passing Scanner", 8612);
        ASSERT_EQ(registration.error(), kDNSServiceErr_NoError);
        ASSERT_TRUE(runUntil([&] { return recorder.named("QL Passing Scanner") != nullptr; }, 10));
        service = recorder.named("QL Passing Scanner");
    }
    // Without this wait the daemon could still answer for the service, and the resolve might
    // succeed.
    ASSERT_TRUE(runUntil([&] { return recorder.wasRemoved("QL Passing Scanner"); }, 5));
    service->setDelegate(&recorder);
    // Nobody answers for the name now, so the pump's deadline has to end the resolve after half a
    // second.
    service->resolveWithTimeout(0.5);
    ASSERT_TRUE(runUntil([&] { return !recorder.resolved.empty() || recorder.notResolved != 0; }, 10));
    EXPECT_TRUE(recorder.resolved.empty());
    EXPECT_NE(recorder.notResolved, 0);
    browser.stop();
}

}  // namespace
