/*
 * Checks the packet converters in two ways and the transport settings besides. Requests are sent
 * over loopback UDP to a capturing socket and compared with stored fixtures, which covers the send
 * functions and the conversion back. The swap tests build wire-order packets with a known byte
 * pattern, convert them and compare with a plain reversal driven by field lists written out here,
 * so a mistake in the production tables is not copied into the expectation. The last tests parse
 * setting texts and check scaled time windows.
 */
#include "selector/common/zrnp_packet.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "selector/common/PKTCVN2_ZRNP_Transfer.h"
#include "selector/common/zrnp_transport.h"
#include "selector/testing/zrnp_test_support.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// A receiver on 127.0.0.1 that hands back the bytes as they were on the wire.
class WireCapture {
public:
    // Binds with port 0, so the system picks a free port, and then reads the chosen address back
    // for the senders.
    WireCapture() {
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(receiver_.fd(), reinterpret_cast<sockaddr*>(&at), sizeof at);
        socklen_t length = sizeof address_;
        ::getsockname(receiver_.fd(), reinterpret_cast<sockaddr*>(&address_), &length);
        // A lost datagram ends the wait after two seconds instead of hanging the test.
        timeval wait{2, 0};
        ::setsockopt(receiver_.fd(), SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    }
    const sockaddr_in& address() const { return address_; }
    // One datagram as raw bytes; empty on a timeout or error, which then fails the comparison with
    // the fixture.
    Bytes take() {
        // More than a UDP datagram can carry, so nothing is cut.
        Bytes bytes(70000);
        const ssize_t n = ::recv(receiver_.fd(), bytes.data(), bytes.size(), 0);
        bytes.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
        return bytes;
    }

private:
    zrnp_testing::ClientSocket receiver_;
    sockaddr_in address_{};
};

// A host-order notify request with 11 bytes of application info: 116 + 11 = 127 bytes in all and a
// length field of 111. Its values have to agree with the stored notify fixtures.
Bytes notifyRequest(std::uint16_t sub) {
    const char app[] = "ql-test-app";
    // Leaves out the terminating zero, which is not sent.
    const std::size_t m = sizeof app - 1;
    Bytes bytes(sizeof(ZRNP_NotifyPacket) + m);
    ZRNP_NotifyPacket packet{};
    packet.header.magic = kZrnpMagic;
    packet.header.command = kZrnpNotifyWord;
    packet.header.sequence = static_cast<std::uint16_t>(0x0100 + sub);
    packet.header.length = static_cast<std::uint32_t>(bytes.size() - sizeof(ZRNP_Header));
    packet.subCommand = sub;
    packet.stamp = sub == 0 ? 0 : 0x5EED0001;
    const char host[] = "QL-HOST";
    // Each UTF-16BE unit has a zero high byte, left from the initialisation, and the character in
    // the low byte: 'Q' goes to index 1 and 'L' to index 3.
    for (std::size_t i = 0; i + 1 < sizeof host; ++i) packet.hostName[2 * i + 1] = static_cast<std::uint8_t>(host[i]);
    packet.interruptLength = kZrnpNotifyInterruptLength;
    for (std::uint8_t i = 0; i < kZrnpNotifyInterruptLength; ++i)
        packet.interruptData[i] = static_cast<std::uint8_t>(i + 1);
    packet.applicationInfoLength = static_cast<std::uint32_t>(m);
    std::memcpy(bytes.data(), &packet, sizeof packet);
    std::memcpy(bytes.data() + sizeof packet, app, m);
    return bytes;
}

// A host-order request whose payload, if there is one, is all zero bytes.
Bytes plainRequest(std::uint8_t command, std::size_t payload = 0) {
    ZRNP_Header header = zrnpPlainRequest(command);
    header.length = static_cast<std::uint32_t>(payload);
    Bytes bytes(sizeof header + payload, 0);
    std::memcpy(bytes.data(), &header, sizeof header);
    return bytes;
}

struct FixtureCase {
    // Null for the notify cases, whose names are numbered in the loop.
    const char* fixture;
    Bytes request;
    bool notifyLayout;
};

TEST(ZrnpRequestsTest, EachRequestEqualsItsFixtureOnTheWireAndComesBackInHostOrder) {
    std::vector<FixtureCase> cases = {
        {"discover", plainRequest(kZrnpDiscover), false},
        {"device_id", plainRequest(kZrnpDeviceId, 4), false},
        {"version", plainRequest(kZrnpVersion), false},
        {"service_attribute", plainRequest(kZrnpServiceAttribute), false},
    };
    // Added in ascending order because the loop below numbers the notify fixtures by counting: the
    // fourth one pushed must be sub-command 3 to meet notify_3.
    for (std::uint16_t sub = 0; sub <= 5; ++sub) cases.push_back({nullptr, notifyRequest(sub), true});
    WireCapture capture;
    zrnp_testing::ClientSocket sender;
    int sub = 0;
    for (FixtureCase& c : cases) {
        const std::string name = c.fixture ? c.fixture : "notify_" + std::to_string(sub++);
        SCOPED_TRACE(name);
        const Bytes expected = zrnp_testing::requestFixture(QL_TEST_DIR, name);
        ASSERT_FALSE(expected.empty()) << "fixture missing";
        // A copy, since sending converts the request in its own buffer.
        const Bytes before = c.request;
        const ssize_t sent = c.notifyLayout
                                 ? zrnpSendTo2(sender.fd(), c.request.data(), c.request.size(), capture.address())
                                 : zrnpSendTo(sender.fd(), c.request.data(), c.request.size(), capture.address());
        EXPECT_EQ(sent, static_cast<ssize_t>(c.request.size()));
        EXPECT_EQ(capture.take(), expected);
        EXPECT_EQ(c.request, before) << "the caller's buffer is not in host order after the send";
    }
}

// Both send functions must put the same notify bytes on the wire.
TEST(ZrnpRequestsTest, OrdinaryConverterSendsTheNotifyLayoutToo) {
    WireCapture capture;
    zrnp_testing::ClientSocket sender;
    Bytes request = notifyRequest(3);
    zrnpSendTo(sender.fd(), request.data(), request.size(), capture.address());
    EXPECT_EQ(capture.take(), zrnp_testing::requestFixture(QL_TEST_DIR, "notify_3"));
}

// One row per command of the conversion rules: the payload fields that turn around.
struct SwapRow {
    std::uint8_t command;
    std::vector<std::pair<std::size_t, std::size_t>> fields;  // offset, width
};

const std::vector<std::pair<std::size_t, std::size_t>> kHeaderFields = {{0, 4}, {4, 2},  {6, 2},
                                                                        {8, 2}, {10, 2}, {12, 4}};

// The bytes of `packet` with the header and the given fields reversed (those inside the size).
Bytes turned(Bytes packet, const std::vector<std::pair<std::size_t, std::size_t>>& fields) {
    auto reverse = [&](std::size_t offset, std::size_t width) {
        if (offset + width <= packet.size())
            std::reverse(packet.begin() + static_cast<std::ptrdiff_t>(offset),
                         packet.begin() + static_cast<std::ptrdiff_t>(offset + width));
    };
    for (auto [offset, width] : kHeaderFields) reverse(offset, width);
    for (auto [offset, width] : fields) reverse(offset, width);
    return packet;
}

// A wire-order packet of `size` bytes with distinct bytes after the header.
Bytes wirePacket(std::uint8_t kind, std::uint8_t command, std::size_t size) {
    Bytes packet(size);
    for (std::size_t i = 0; i < size; ++i) packet[i] = static_cast<std::uint8_t>(0x11 + 7 * i);
    const std::uint8_t head[] = {'Z', 'R', 'N', 'P', kind, command};
    // A packet shorter than the six head bytes gets as many as fit, and an empty one is skipped
    // because its data pointer may be null.
    if (size > 0) std::memcpy(packet.data(), head, std::min(size, sizeof head));
    return packet;
}

// The sizes sit at field edges: 7 cuts the error field in half, 16 is a bare header, 18 holds a
// u16 at 16 but not a u32, and 19 is one byte short of the u16 at 18. The last row, 0x7F, has no
// rule and must turn its header only.
TEST(ZrnpSwapTest, RepliesTurnTheFieldsOfTheirCommandsRow) {
    const std::vector<SwapRow> rows = {
        {0x01, {{16, 2}, {18, 2}}}, {0x12, {{16, 2}, {18, 2}}}, {0x30, {{16, 2}}}, {0x20, {{16, 2}}}, {0x50, {{16, 2}}},
        {0x52, {{16, 4}}},          {0x10, {{16, 4}}},          {0x21, {{16, 4}}}, {0x11, {}},        {0x31, {}},
        {0x01 + 0x7E, {}},
    };
    for (const SwapRow& row : rows) {
        for (std::size_t size :
             {std::size_t{0}, std::size_t{7}, std::size_t{16}, std::size_t{18}, std::size_t{19}, std::size_t{40}}) {
            SCOPED_TRACE(testing::Message()
                         << "command 0x" << std::hex << int(row.command) << std::dec << " size " << size);
            const Bytes wire = wirePacket(0x82, row.command, size);
            Bytes packet = wire;
            zrnpSwapReply(packet.data(), packet.size());
            EXPECT_EQ(packet, turned(wire, row.fields));
        }
    }
}

// The second call starts from host order, so it must read the command that way. Reading 0x0230 in
// the wrong order would give 0x02, find no row and leave the payload unturned.
TEST(ZrnpSwapTest, RequestsTurnTheFieldsOfTheirCommandsRowBothWays) {
    const std::vector<SwapRow> rows = {
        {0x01, {}}, {0x30, {{16, 4}}}, {0x50, {}}, {0x52, {}}, {0x10, {{16, 4}, {20, 4}}},
        {0x11, {}}, {0x12, {}},        {0x20, {}}, {0x21, {}}, {0x31, {}},
    };
    for (const SwapRow& row : rows) {
        SCOPED_TRACE(testing::Message() << "command 0x" << std::hex << int(row.command));
        const Bytes wire = wirePacket(0x02, row.command, 40);
        Bytes packet = wire;
        zrnpSwapRequest(packet.data(), packet.size(), ZrnpDirection::ToHost);
        EXPECT_EQ(packet, turned(wire, row.fields));
        zrnpSwapRequest(packet.data(), packet.size(), ZrnpDirection::ToWire);
        EXPECT_EQ(packet, wire);
    }
}

TEST(ZrnpSwapTest, NotifyRequestsConvertTheirPayloadOnlyForSubCommandsZeroToFive) {
    const std::vector<std::pair<std::size_t, std::size_t>> notifyFields = {{16, 2}, {20, 4}, {88, 4}, {112, 4}};
    for (std::uint8_t sub : {0, 5, 6, 0xFF}) {
        SCOPED_TRACE(int(sub));
        // 130 bytes cover the last converted field, which ends at 116.
        Bytes wire = wirePacket(0x02, kZrnpNotify, 130);
        wire[16] = 0;
        wire[17] = sub;
        Bytes packet = wire;
        zrnpSwapRequest2(packet.data(), packet.size(), ZrnpDirection::ToHost);
        EXPECT_EQ(packet, turned(wire, sub <= 5 ? notifyFields : decltype(notifyFields){}));
        zrnpSwapRequest2(packet.data(), packet.size(), ZrnpDirection::ToWire);
        EXPECT_EQ(packet, wire);
    }
}

// Puts L big-endian at offset 24, whatever the real amount of data; size must be at least 28.
Bytes wireNotifyReply(std::uint32_t interruptLength, std::size_t size) {
    Bytes packet = wirePacket(0x82, kZrnpNotify, size);
    for (int i = 0; i < 4; ++i) packet[24 + i] = static_cast<std::uint8_t>(interruptLength >> (24 - 8 * i));
    return packet;
}

TEST(ZrnpSwapTest, NotifyReplyTurnsTheFieldAfterTheInterruptDataOnlyWhenItLiesInside) {
    struct Row {
        std::uint32_t interruptLength;
        std::size_t size;
        bool tailTurned;
    };
    // With L = 36 the field ends at 28 + 36 + 4 = 68, so 67 is one byte short; with L = 0 the
    // limit is 32. In 32 bits, 28 + 0xFFFFFFF0 would wrap to 12 and hit the header's length field.
    const Row rows[] = {
        {36, 68, true},           {36, 67, false},          {0, 32, true}, {0, 31, false}, {1000, 68, false},
        {0xFFFFFFF0u, 68, false}, {0xFFFFFFFFu, 68, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "L " << row.interruptLength << " size " << row.size);
        const Bytes wire = wireNotifyReply(row.interruptLength, row.size);
        Bytes packet = wire;
        zrnpSwapReply(packet.data(), packet.size());
        std::vector<std::pair<std::size_t, std::size_t>> fields = {{18, 2}, {20, 4}, {24, 4}};
        if (row.tailTurned) fields.push_back({28 + row.interruptLength, 4});
        EXPECT_EQ(packet, turned(wire, fields));
        if (row.interruptLength == 36) {
            EXPECT_TRUE(std::equal(wire.begin() + 28, wire.begin() + 64, packet.begin() + 28))
                << "interrupt data changed";
        }
    }
}

TEST(ZrnpTransportTest, SettingTextsAreCheckedAndBadOnesLeaveTheDefault) {
    std::string problems;
    zrnp::TransportSetting s = zrnp::parseTransportSetting(nullptr, nullptr, nullptr, &problems);
    EXPECT_EQ(s.port, 8612);
    EXPECT_EQ(s.scale, 1.0);
    EXPECT_TRUE(s.targets.empty());
    EXPECT_TRUE(problems.empty());

    // Targets may be separated by a comma, a comma with a space, or a semicolon.
    s = zrnp::parseTransportSetting("18612", "0.02", "127.0.0.2, 127.0.0.3;127.1.2.3", &problems);
    EXPECT_EQ(s.port, 18612);
    EXPECT_DOUBLE_EQ(s.scale, 0.02);
    ASSERT_EQ(s.targets.size(), 3u);
    EXPECT_EQ(ntohl(s.targets[2].s_addr), 0x7F010203u);
    EXPECT_TRUE(problems.empty());

    // Out of range on both sides, trailing text and a sign: each one keeps the default port and
    // names the setting in problems.
    for (const char* port : {"0", "65536", "86x", "-1"}) {
        problems.clear();
        EXPECT_EQ(zrnp::parseTransportSetting(port, nullptr, nullptr, &problems).port, 8612) << port;
        EXPECT_NE(problems.find("QL_ZRNP_PORT"), std::string::npos) << port;
    }
    // The scale must be above 0 and not above 1, which nan and inf fail as well.
    for (const char* scale : {"0", "-0.5", "1.5", "nan", "inf", "x"}) {
        problems.clear();
        EXPECT_EQ(zrnp::parseTransportSetting(nullptr, scale, nullptr, &problems).scale, 1.0) << scale;
        EXPECT_NE(problems.find("QL_ZRNP_SCALE"), std::string::npos) << scale;
    }
    problems.clear();
    // A bad target is dropped and reported by its text, while the good one beside it is kept.
    s = zrnp::parseTransportSetting(nullptr, nullptr, "300.1.2.3 127.0.0.9 host", &problems);
    ASSERT_EQ(s.targets.size(), 1u);
    EXPECT_EQ(ntohl(s.targets[0].s_addr), 0x7F000009u);
    EXPECT_NE(problems.find("300.1.2.3"), std::string::npos);
    EXPECT_NE(problems.find("host"), std::string::npos);
}

TEST(ZrnpTransportTest, ScaledWindowsAndTheSettingsPort) {
    zrnp_testing::ScopedTransport transport(18700, 0.02);
    EXPECT_EQ(std::chrono::duration_cast<std::chrono::microseconds>(zrnp::scaled(std::chrono::seconds(1))).count(),
              20000);
    // A window that would scale to nothing is raised to one microsecond.
    EXPECT_EQ(zrnp::scaled(std::chrono::nanoseconds(1)), std::chrono::microseconds(1));
    in_addr host{};
    inet_pton(AF_INET, "127.0.0.2", &host);
    EXPECT_EQ(ntohs(zrnp::zrnpAddress(host).sin_port), 18700);
}

}  // namespace
