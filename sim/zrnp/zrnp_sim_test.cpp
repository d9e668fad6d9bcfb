/*
 * Tests the simulated scanners over real loopback sockets: a plain UDP client sends hand-built
 * requests, then checks the reply bytes and the decoded request log. Each networked test starts
 * its own responder on a free port and is skipped when the addresses cannot be bound. Fault texts
 * are checked for their parsing alone and also applied to a running scanner, where counts and
 * delays show in the replies. Silence is proved by the client's receive time-out.
 */
#include "sim/zrnp/zrnp_sim.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

class Client {
public:
    Client() {
        fd_ = ::socket(AF_INET, SOCK_DGRAM, 0);
        const int on = 1;
        ::setsockopt(fd_, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
        // 300 ms bounds each wait: a test that expects no answer takes this long, and a scripted
        // delay must stay below it.
        timeval wait{0, 300000};
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    }
    ~Client() { ::close(fd_); }
    void send(const Bytes& bytes, const char* ip, std::uint16_t port) {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(port);
        inet_pton(AF_INET, ip, &to.sin_addr);
        ::sendto(fd_, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    }
    // The next datagram and its sender's address; empty on time-out.
    std::pair<Bytes, std::string> receive() {
        // Larger than any UDP datagram over IPv4, so a reply is never cut and its size can be
        // checked exactly.
        Bytes bytes(70000);
        sockaddr_in from{};
        socklen_t length = sizeof from;
        const ssize_t n = ::recvfrom(fd_, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&from), &length);
        if (n < 0) return {};
        bytes.resize(static_cast<std::size_t>(n));
        char text[INET_ADDRSTRLEN];
        inet_ntop(AF_INET, &from.sin_addr, text, sizeof text);
        return {bytes, text};
    }

private:
    int fd_;
};

// A request in wire order, written out byte by byte.
Bytes request(std::uint8_t command, std::uint16_t sequence, const Bytes& payload = {}) {
    // The sequence is written high byte first: 0x0102 becomes 01 02 at bytes 8 and 9. Only the
    // last length byte is filled, so a payload may have at most 255 bytes; the longest here has
    // 103.
    const std::uint8_t head[16] = {'Z',
                                   'R',
                                   'N',
                                   'P',
                                   0x02,
                                   command,
                                   0,
                                   0,
                                   static_cast<std::uint8_t>(sequence >> 8),
                                   static_cast<std::uint8_t>(sequence),
                                   0,
                                   0,
                                   0,
                                   0,
                                   0,
                                   static_cast<std::uint8_t>(payload.size())};
    Bytes b(sizeof head + payload.size());
    std::memcpy(b.data(), head, sizeof head);
    if (!payload.empty()) std::memcpy(b.data() + sizeof head, payload.data(), payload.size());
    return b;
}

// Each address is tried first, so a sandbox that refuses one yields null and a reason for the skip
// message. Port 0 lets the responder choose, and tests must ask it for the port.
std::unique_ptr<zrnp_sim::Responder> start(std::vector<zrnp_sim::Scanner> scanners, std::string& why) {
    for (const auto& s : scanners)
        if (!zrnp_sim::canBind(s.address, &why)) return nullptr;
    return zrnp_sim::Responder::start(std::move(scanners), 0, &why);
}

// Only the last MAC byte differs between scanners, which is enough to tell from a reply whose data
// it carries.
zrnp_sim::Scanner scanner(const char* address, std::uint8_t last) {
    zrnp_sim::Scanner s;
    s.address = address;
    s.mac[5] = last;
    s.deviceId = zrnp_sim::deviceIdFor("SIM-NET1");
    return s;
}

TEST(ZrnpSimTest, BroadcastDiscoverIsAnsweredByEachScannerFromItsOwnAddress) {
    std::string why;
    auto responder = start({scanner("127.0.0.2", 1), scanner("127.0.0.4", 2)}, why);
    if (!responder) GTEST_SKIP() << "loopback bind refused: " << why;
    Client client;
    client.send(request(0x01, 0), "127.255.255.255", responder->port());
    std::set<std::string> senders;
    // The two replies may come in either order, so the expected MAC byte follows from the sender
    // and the senders are gathered in a set.
    for (int i = 0; i < 2; ++i) {
        auto [bytes, from] = client.receive();
        ASSERT_EQ(bytes.size(), 32u) << "reply " << i;
        // The request's 0x02 with the top bit set, which marks a reply.
        EXPECT_EQ(bytes[4], 0x82);
        EXPECT_EQ(bytes[27], from == "127.0.0.2" ? 1 : 2);
        in_addr inside{};
        // Bytes 28 to 31 hold the address in network order, as in_addr does, so they are copied
        // without swapping.
        std::memcpy(&inside, bytes.data() + 28, 4);
        char text[INET_ADDRSTRLEN];
        inet_ntop(AF_INET, &inside, text, sizeof text);
        EXPECT_EQ(from, text);
        senders.insert(from);
    }
    EXPECT_EQ(senders, (std::set<std::string>{"127.0.0.2", "127.0.0.4"}));
    // A unicast to an address no scanner holds is not answered.
    client.send(request(0x01, 0), "127.0.0.9", responder->port());
    // This would also catch a surplus third reply to the broadcast.
    EXPECT_TRUE(client.receive().first.empty());
}

TEST(ZrnpSimTest, RequestsAreLoggedDecoded) {
    std::string why;
    auto responder = start({scanner("127.0.0.2", 1)}, why);
    if (!responder) GTEST_SKIP() << "loopback bind refused: " << why;
    // 100 fixed bytes and three of application info. Payload offsets are 16 below datagram
    // offsets, so payload[99] is datagram byte 115.
    Bytes payload(100 + 3, 0);
    payload[1] = 2;                                                              // sub-command
    payload[4] = 0x12, payload[5] = 0x34, payload[6] = 0x56, payload[7] = 0x78;  // stamp
    // The last two units are a surrogate pair: 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, which
    // tests that the decoder joins them into one character.
    const std::uint16_t host[] = {'h', 0x00E9, 0xD83D, 0xDE00};                  // "hé😀"
    for (int i = 0; i < 4; ++i) {
        payload[8 + 2 * i] = static_cast<std::uint8_t>(host[i] >> 8);
        payload[9 + 2 * i] = static_cast<std::uint8_t>(host[i]);
    }
    payload[99] = 3;  // application-info length, bytes 112..115
    std::memcpy(payload.data() + 100, "app", 3);
    Client client;
    client.send(request(0x32, 0x0102, payload), "127.0.0.2", responder->port());
    auto [reply, from] = client.receive();
    ASSERT_EQ(reply.size(), 68u);
    EXPECT_EQ(from, "127.0.0.2");
    const auto log = responder->log();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_TRUE(log[0].wellFormed);
    EXPECT_EQ(log[0].command, 0x32);
    EXPECT_EQ(log[0].subCommand, 2);
    EXPECT_EQ(log[0].sequence, 0x0102);
    EXPECT_EQ(log[0].stamp, 0x12345678u);
    // One, two and four UTF-8 bytes for the three characters; converting each surrogate alone
    // would give six bytes for the last.
    EXPECT_EQ(log[0].hostName, "h\xC3\xA9\xF0\x9F\x98\x80");
    EXPECT_EQ(log[0].applicationInfo, "app");
    EXPECT_NE(log[0].describe().find("sub=2"), std::string::npos);

    // Malformed requests are logged, not answered.
    client.send(Bytes{'Z', 'R', 'N'}, "127.0.0.2", responder->port());
    EXPECT_TRUE(client.receive().first.empty());
    // The log is fetched again because the earlier one is a copy taken before this request.
    EXPECT_FALSE(responder->log().back().wellFormed);
}

TEST(ZrnpSimTest, FaultTexts) {
    // For rejected texts only the failure and a non-empty reason are checked; their other columns
    // are fillers. "silence@0x100" fails because a command is one byte, and 4294967280 shows that
    // a value may use all 32 bits.
    struct Row {
        const char* text;
        bool ok;
        zrnp_sim::FaultKind kind;
        int command;
        int count;
        std::uint32_t value;
    };
    using K = zrnp_sim::FaultKind;
    const Row rows[] = {
        {"silence", true, K::Silence, zrnp_sim::kAnyCommand, 1, 0},
        {"silence@0x50*always", true, K::Silence, 0x50, zrnp_sim::kAlways, 0},
        {"deviceid-length:0xFFFF@0x30*3", true, K::DeviceIdLength, 0x30, 3, 0xFFFF},
        {"interrupt-length:4294967280@0x32", true, K::InterruptLength, 0x32, 1, 0xFFFFFFF0u},
        {"error-foreign:7", true, K::Error, zrnp_sim::kAnyCommand, 1, 7},
        {"spoof:127.0.0.3@0x01", true, K::Spoof, 0x01, 1, 0},
        {"spoof:nowhere", false, K::Silence, 0, 0, 0},
        {"loud", false, K::Silence, 0, 0, 0},
        {"silence@0x100", false, K::Silence, 0, 0, 0},
        {"silence*0", false, K::Silence, 0, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        std::string error;
        const auto fault = zrnp_sim::parseFault(row.text, &error);
        ASSERT_EQ(fault.has_value(), row.ok) << error;
        if (!fault) {
            EXPECT_FALSE(error.empty());
            continue;
        }
        EXPECT_EQ(fault->kind, row.kind);
        EXPECT_EQ(fault->command, row.command);
        EXPECT_EQ(fault->count, row.count);
        EXPECT_EQ(fault->value, row.value);
    }
    // The table has no columns for these two fields, so they are checked apart.
    EXPECT_TRUE(zrnp_sim::parseFault("error-foreign:7")->foreignSequence);
    EXPECT_EQ(zrnp_sim::parseFault("spoof:127.0.0.3")->address, "127.0.0.3");
}

TEST(ZrnpSimTest, FaultsCountDownAndLateRepliesComeLate) {
    std::string why;
    auto responder = start({scanner("127.0.0.2", 1)}, why);
    if (!responder) GTEST_SKIP() << "loopback bind refused: " << why;
    ASSERT_TRUE(responder->addFault("127.0.0.2", *zrnp_sim::parseFault("silence@0x50*2")));
    EXPECT_FALSE(responder->addFault("127.0.0.99", *zrnp_sim::parseFault("silence")));
    Client client;
    // Sequences 0 and 1 use up the two silences, so the single reply must carry sequence 2.
    for (int i = 0; i < 3; ++i)
        client.send(request(0x50, static_cast<std::uint16_t>(i)), "127.0.0.2", responder->port());
    auto [reply, from] = client.receive();
    ASSERT_EQ(reply.size(), 18u);
    EXPECT_EQ(reply[9], 2) << "the third request is the first answered";

    ASSERT_TRUE(responder->addFault("127.0.0.2", *zrnp_sim::parseFault("late:150@0x50")));
    // Taken before the send so that the whole delay is measured. The 150 ms fit within the
    // client's 300 ms wait, and the check allows 10 ms of tolerance.
    const auto start = std::chrono::steady_clock::now();
    client.send(request(0x50, 7), "127.0.0.2", responder->port());
    auto late = client.receive();
    ASSERT_EQ(late.first.size(), 18u);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(140));
    // Three requests and the late one: silenced requests are logged too.
    EXPECT_EQ(responder->requestCount("127.0.0.2", 0x50), 4u);
}

}  // namespace
