#include "selector/discovery/PKTCVN2_ZRNP_Search.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <map>
#include <mutex>
#include <thread>

#include "platform/ns/notification_center.h"
#include "selector/common/zrnp_reply_builders.h"
#include "selector/discovery/testing/discovery_test_support.h"
#include "selector/discovery/zrnp_discover.h"
#include "selector/testing/zrnp_test_support.h"

namespace {

using namespace discovery_testing;
using namespace std::chrono_literals;

// Every record list the search posted, as MAC -> IP.
class Posts {
public:
    explicit Posts(PKTCVN2_ZRNP_Search& search) : search_(search) {
        ns::NotificationCenter::defaultCenter().addObserver(this, kZRNPDeviceNotification, &search,
                                                            [this](const ns::Notification&) { take(); });
    }
    ~Posts() { ns::NotificationCenter::defaultCenter().removeObserver(this); }
    std::vector<std::map<std::string, std::string>> all() const {
        std::lock_guard<std::mutex> hold(lock_);
        return posts_;
    }
    std::map<std::string, std::string> last() const {
        std::lock_guard<std::mutex> hold(lock_);
        return posts_.empty() ? std::map<std::string, std::string>{} : posts_.back();
    }
    bool waitUntil(const std::function<bool(const std::map<std::string, std::string>&)>& holds,
                   std::chrono::milliseconds limit) const {
        return waitFor([&] { return !all().empty() && holds(last()); }, limit);
    }

private:
    void take() {
        auto records = search_.getZRNPDeviceList();
        ASSERT_TRUE(records.has_value());
        std::map<std::string, std::string> now;
        for (const PKTCVN2_DeviceInfo& r : *records) {
            EXPECT_EQ(r.isConnect(), 1);
            EXPECT_EQ(r.isBonjour(), 0);
            now[r.MACAdress().value_or("")] = r.IPAdress().value_or("");
        }
        std::lock_guard<std::mutex> hold(lock_);
        posts_.push_back(now);
    }
    PKTCVN2_ZRNP_Search& search_;
    mutable std::mutex lock_;
    std::vector<std::map<std::string, std::string>> posts_;
};

std::string mac(int last) {
    char text[32];
    std::snprintf(text, sizeof text, "00.80.92.5a.00.%02x", last);
    return text;
}

// Ethernet with the loopback broadcast, a non-Ethernet and a carrier-less one whose broadcasts
// name scanners (so that a discover to either would show in the log); the group is 127.0.0.1.
std::shared_ptr<net::FakeInterfaceList> threeInterfaces() {
    return std::make_shared<net::FakeInterfaceList>(
        std::vector<net::InterfaceEntry>{
            entry("eth-fake", net::kLinkTypeEthernet, kUpRunningBroadcast, "255.0.0.0", "127.255.255.255"),
            entry("tun-fake", 65534, kUpRunningBroadcast, "255.255.255.0", "127.0.0.3"),
            entry("eth-down", net::kLinkTypeEthernet, IFF_UP | IFF_BROADCAST, "255.255.255.0", "127.0.0.4"),
        },
        address("127.0.0.1"));
}

TEST(ZrnpSearch, FindsMovesRemovesAndKeepsAnErrorAnsweringScanner) {
    std::string why;
    auto responder =
        zrnp_testing::startResponder({zrnp_testing::scanner("127.0.0.2", 2), zrnp_testing::scanner("127.0.0.3", 3),
                                      zrnp_testing::scanner("127.0.0.4", 4)},
                                     why);
    if (!responder) GTEST_SKIP() << why;
    // The pass list is copied every scaled second while the queries run. The first pass runs at
    // the real scale, where three quick queries end within the first copy's step even under a
    // sanitizer on a loaded machine; the rest runs faster.
    zrnp_testing::ScopedTransport transport(responder->port(), 1.0);
    ScopedInterfaces interfaces(threeInterfaces());
    const int threadsBefore = threadCount();
    const int descriptorsBefore = openDescriptors();
    {
        PKTCVN2_ZRNP_Search search;
        Posts posts(search);
        search.startZRNPThread();
        ASSERT_TRUE(waitFor([&] { return !posts.all().empty(); }, 5s));
        EXPECT_EQ(posts.all().front(), (std::map<std::string, std::string>{
                                           {mac(2), "127.0.0.2"}, {mac(3), "127.0.0.3"}, {mac(4), "127.0.0.4"}}));
        zrnp::TransportSetting faster = zrnp::transportSetting();
        faster.scale = 0.05;
        zrnp::setTransportSetting(faster);
        for (const zrnp_sim::LoggedRequest& r : responder->log())
            if (r.command == 0x01) {
                EXPECT_TRUE(r.to == "127.255.255.255" || r.to == "127.0.0.1") << r.to;
            }

        // A scanner that moves is posted at its new address.
        ASSERT_TRUE(responder->move("127.0.0.4", "127.0.0.5", &why)) << why;
        EXPECT_TRUE(posts.waitUntil([&](auto& m) { return m.count(mac(4)) && m.at(mac(4)) == "127.0.0.5"; }, 5s));

        // One falls silent: it goes. One stops answering discovers but answers the probe with an
        // error: it stays.
        zrnp_sim::Fault silence;
        silence.count = zrnp_sim::kAlways;
        ASSERT_TRUE(responder->addFault("127.0.0.2", silence));
        zrnp_sim::Fault noDiscover = silence;
        noDiscover.command = 0x01;
        ASSERT_TRUE(responder->addFault("127.0.0.3", noDiscover));
        zrnp_sim::Fault error;
        error.kind = zrnp_sim::FaultKind::Error;
        error.value = 5;
        error.command = 0x30;
        error.count = zrnp_sim::kAlways;
        ASSERT_TRUE(responder->addFault("127.0.0.3", error));
        EXPECT_TRUE(posts.waitUntil([&](auto& m) { return !m.count(mac(2)); }, 20s));
        const std::size_t probesToThree = responder->requestCount("127.0.0.3", 0x30);
        EXPECT_TRUE(waitFor([&] { return responder->requestCount("127.0.0.3", 0x30) >= probesToThree + 2; }, 20s));
        EXPECT_EQ(posts.last(), (std::map<std::string, std::string>{{mac(3), "127.0.0.3"}, {mac(4), "127.0.0.5"}}));

        // A stop during a pass returns after it.
        std::this_thread::sleep_for(30ms);
        search.stopZRNPSearch();
        EXPECT_EQ(search.threadStatus(), kSearchEnded);
    }
    EXPECT_EQ(threadCount(), threadsBefore);
    // None left open. Fewer can be: a descriptor that another thread of the process held for a
    // moment when the count was taken may be closed since.
    EXPECT_LE(openDescriptors(), descriptorsBefore);
}

TEST(ZrnpSearch, StopBeforeStartReturnsAtOnce) {
    PKTCVN2_ZRNP_Search search;
    const auto start = std::chrono::steady_clock::now();
    search.stopZRNPSearch();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10ms);
    EXPECT_EQ(search.threadStatus(), kSearchNotStarted);
    EXPECT_FALSE(search.getZRNPDeviceList().has_value());
}

// A device of our own on two addresses: it counts device-id requests and answers discovers with
// scripted replies.
class FakeDevice {
public:
    bool open(const char* ip, std::uint16_t port) {
        fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_port = htons(port);
        at.sin_addr = address(ip);
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0) return false;
        socklen_t length = sizeof at;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&at), &length);
        port_ = ntohs(at.sin_port);
        return true;
    }
    ~FakeDevice() {
        if (fd_ >= 0) ::close(fd_);
    }
    std::uint16_t port() const { return port_; }
    // The next datagram within the limit: its command byte, the sender in `from`; -1 none.
    int receive(sockaddr_in& from, std::chrono::milliseconds limit) {
        timeval tv{0, static_cast<suseconds_t>(limit.count() * 1000)};
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        std::uint8_t buffer[256];
        socklen_t length = sizeof from;
        const ssize_t n = ::recvfrom(fd_, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &length);
        return n >= 16 ? buffer[5] : -1;
    }
    void send(const zrnp_replies::Bytes& bytes, const sockaddr_in& to) {
        ::sendto(fd_, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    }

private:
    int fd_ = -1;
    std::uint16_t port_ = 0;
};

zrnp_replies::Bytes discoverReply(std::uint8_t lastMac, const char* ip) {
    zrnp_replies::Bytes b = zrnp_replies::discover();
    b[27] = lastMac;
    const in_addr a = address(ip);
    std::memcpy(b.data() + 28, &a, 4);
    return b;
}

TEST(ZrnpDiscovery, IgnoresForeignRepliesAndQueriesAFloodOnce) {
    FakeDevice device, outsider;
    if (!device.open("127.0.0.9", 0) || !outsider.open("127.0.1.9", device.port()))
        GTEST_SKIP() << "loopback addresses refused in this sandbox";
    // A listening window of 1 s: the test's 500 replies go out within it even under a sanitizer.
    zrnp_testing::ScopedTransport transport(device.port(), 0.2);
    // The interface's broadcast is the device itself: subnet 127.0.0.0/24.
    ScopedInterfaces interfaces(std::make_shared<net::FakeInterfaceList>(
        std::vector<net::InterfaceEntry>{
            entry("eth-fake", net::kLinkTypeEthernet, kUpRunningBroadcast, "255.255.255.0", "127.0.0.9")},
        address("127.0.0.10")));
    PKTCVN2_PrinterList found;
    PKTCVN2_THREAD_LIST threads;
    ASSERT_EQ(PKTCVN2_WrapMakePrinerList().MakePrinterList(&found, &threads), 0);
    sockaddr_in discoverer{};
    ASSERT_EQ(device.receive(discoverer, 2000ms), 0x01);
    outsider.send(discoverReply(0x21, "127.0.1.9"), discoverer);  // outside the subnet
    device.send(discoverReply(0x22, "127.0.0.8"), discoverer);    // names another sender
    for (int i = 0; i < 500; ++i) device.send(discoverReply(0x23, "127.0.0.9"), discoverer);
    int deviceIdRequests = 0;
    sockaddr_in from{};
    for (int command; (command = device.receive(from, 300ms)) >= 0;) {
        if (command != 0x30) continue;
        ++deviceIdRequests;
        device.send(zrnp_replies::deviceId("MFG:Pelva;MDL:SIM-FLOOD;SOJ:none;"), from);
    }
    while (!threads.AllOver()) {
    }
    EXPECT_EQ(deviceIdRequests, 1);
    std::lock_guard<std::mutex> hold(found.mutex());
    found.GoTop();
    ASSERT_FALSE(found.NoData());
    EXPECT_EQ(found.Get_Current()->Get_ZRNP(), "127.0.0.9;00.80.92.5a.00.23;SIM-FLOOD");
    found.GoNext();
    EXPECT_TRUE(found.NoData());
}

// One host that answers every discover with 64 devices of fresh MACs and answers for each.
class MakeBelieveHost {
public:
    bool open(const char* ip) { return device_.open(ip, 0); }
    std::uint16_t port() const { return device_.port(); }
    void start(const char* ip) {
        thread_ = std::thread([this, ip] {
            sockaddr_in from{};
            while (!stop_) {
                const int command = device_.receive(from, 50ms);
                if (command == 0x01) {
                    for (int i = 0; i < 64; ++i) {
                        zrnp_replies::Bytes b = discoverReply(static_cast<std::uint8_t>(next_), ip);
                        b[26] = static_cast<std::uint8_t>(next_ >> 8);
                        ++next_;
                        device_.send(b, from);
                    }
                } else if (command == 0x30) {
                    ++queries_;
                    device_.send(zrnp_replies::deviceId("MFG:Pelva;MDL:SIM-FLOOD;SOJ:none;"), from);
                }
            }
        });
    }
    ~MakeBelieveHost() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
    }
    int madeUp() const { return next_; }
    int queries() const { return queries_; }

private:
    FakeDevice device_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<int> next_{0}, queries_{0};
};

TEST(ZrnpSearch, AHostThatMakesUpDevicesFillsNoMoreThanItsShare) {
    MakeBelieveHost host;
    if (!host.open("127.0.0.9")) GTEST_SKIP() << "loopback address refused in this sandbox";
    zrnp_testing::ScopedTransport transport(host.port(), 0.05);
    ScopedInterfaces interfaces(std::make_shared<net::FakeInterfaceList>(
        std::vector<net::InterfaceEntry>{
            entry("eth-fake", net::kLinkTypeEthernet, kUpRunningBroadcast, "255.255.255.0", "127.0.0.9")},
        address("127.0.0.10")));
    std::mutex logLock;
    std::vector<std::string> logged;
    discoveryDrops().reset();
    setDiscoveryLogger([&](const std::string& line) {
        std::lock_guard<std::mutex> hold(logLock);
        logged.push_back(line);
    });
    const int threadsBefore = threadCount();
    int threadsAtMost = threadsBefore;
    host.start("127.0.0.9");
    {
        PKTCVN2_ZRNP_Search search;
        Posts posts(search);
        search.startZRNPThread();
        // Several passes, each made up of 64 new devices.
        ASSERT_TRUE(waitFor(
            [&] {
                threadsAtMost = std::max(threadsAtMost, threadCount());
                return host.madeUp() >= 64 * 5;
            },
            60s));
        search.stopZRNPSearch();
        for (const auto& post : posts.all())
            EXPECT_LE(post.size(), static_cast<std::size_t>(kZrnpMaxDevicesPerAddress));
        EXPECT_EQ(posts.last().size(), static_cast<std::size_t>(kZrnpMaxDevicesPerAddress));
    }
    setDiscoveryLogger({});
    // The host, the search, a discovery thread per target, a few queries and the probe pool: never
    // one thread per reply.
    EXPECT_LE(threadsAtMost,
              threadsBefore + 1 + 1 + 2 + kZrnpMaxDevicesPerAddress + static_cast<int>(kZrnpProbeThreads));
    // Per pass a query for each device admitted and a probe for each known one it missed.
    const int passes = host.madeUp() / 64;
    EXPECT_LE(host.queries(), passes * 2 * kZrnpMaxDevicesPerAddress) << "a few queries a pass, not 64";
    std::lock_guard<std::mutex> hold(logLock);
    ASSERT_EQ(logged.size(), 1u) << "the drop is said once";
    EXPECT_NE(logged[0].find("127.0.0.9"), std::string::npos) << logged[0];
}

// A list made of many addresses: a few devices per address and a bounded list; the removal probes
// of a list that all went missing run on a fixed pool of threads.
TEST(ZrnpSearch, TheKnownListIsCappedAndProbesRunOnAPool) {
    FakeDevice silent;
    if (!silent.open("127.0.0.9", 0)) GTEST_SKIP() << "loopback address refused in this sandbox";
    zrnp_testing::ScopedTransport transport(silent.port(), 0.01);  // a silent probe lasts about 0.1 s
    discoveryDrops().reset();
    std::vector<std::string> logged;
    setDiscoveryLogger([&](const std::string& line) { logged.push_back(line); });
    PKTCVN2_ZRNP_Search search;
    PKTCVN2_PrinterList offered;
    for (int i = 0; i < 400; ++i) {
        PKTCVN2_PrinterItem* item = offered.Add();
        // 10 devices at 127.0.3.1, then one each at 127.0.4.x and 127.0.5.x...
        const std::string ip =
            i < 10 ? "127.0.3.1" : "127.0." + std::to_string(4 + i / 200) + "." + std::to_string(i % 200 + 1);
        item->Set_IP_Addr(ip);
        char text[32];
        std::snprintf(text, sizeof text, "00.80.92.5a.%02x.%02x", i >> 8, i & 0xFF);
        item->Set_MAC_Addr(text);
        item->Set_product("SIM-NET1");
    }
    search.registerNewDevice(offered);
    auto records = search.getZRNPDeviceList();
    ASSERT_TRUE(records.has_value());
    EXPECT_EQ(records->size(), static_cast<std::size_t>(kZrnpMaxDevices));
    std::map<std::string, int> perAddress;
    for (const auto& r : *records) ++perAddress[r.IPAdress().value_or("")];
    EXPECT_EQ(perAddress["127.0.3.1"], kZrnpMaxDevicesPerAddress);
    EXPECT_EQ(logged.size(), 2u) << "one line for the address, one for the full list";
    setDiscoveryLogger({});

    // Every known device missed the pass, and none answers its probe.
    PKTCVN2_PrinterList empty;
    const int threadsBefore = threadCount();
    int threadsAtMost = threadsBefore;
    ASSERT_TRUE(search.makeCanddidatePrinterList(empty));
    search.detachDeletePrinterlist();
    EXPECT_TRUE(waitFor(
        [&] {
            threadsAtMost = std::max(threadsAtMost, threadCount());
            auto now = search.getZRNPDeviceList();
            return now && now->empty();
        },
        120s));
    EXPECT_LE(threadsAtMost, threadsBefore + static_cast<int>(kZrnpProbeThreads));
}

TEST(ZrnpDiscovery, AStreamOfDatagramsDoesNotHoldTheListeningOpen) {
    FakeDevice device;
    if (!device.open("127.0.0.9", 0)) GTEST_SKIP() << "loopback address refused in this sandbox";
    zrnp_testing::ScopedTransport transport(device.port(), 0.1);  // a 0.5 s listening window
    ScopedInterfaces interfaces(
        std::make_shared<net::FakeInterfaceList>(std::vector<net::InterfaceEntry>{}, address("127.0.0.9")));
    PKTCVN2_PrinterList found;
    auto threads = std::make_unique<PKTCVN2_THREAD_LIST>();
    ASSERT_EQ(PKTCVN2_WrapMakePrinerList().MakePrinterList(&found, threads.get()), 0);
    sockaddr_in discoverer{};
    ASSERT_EQ(device.receive(discoverer, 2000ms), 0x01);
    const auto start = std::chrono::steady_clock::now();
    std::atomic<bool> over{false};
    std::thread junk([&] {
        const zrnp_replies::Bytes noise = zrnp_replies::reply(0x01, 3);
        while (!over && std::chrono::steady_clock::now() - start < 6s) {
            device.send(noise, discoverer);
            std::this_thread::sleep_for(20ms);
        }
    });
    while (!threads->AllOver() && std::chrono::steady_clock::now() - start < 6s) {
    }
    const auto took = std::chrono::steady_clock::now() - start;
    over = true;
    junk.join();
    EXPECT_LT(took, 3s);
}

}  // namespace
