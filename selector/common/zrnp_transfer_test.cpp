/*
 * Runs whole request and reply exchanges of PKTCVN2_ZRNP_Transfer against a simulated scanner on
 * loopback. The fixture starts a responder, points the transport setting at its port with
 * shortened time windows, and opens a client socket. Tests then inject faults into the responder
 * and check the call's result, the output values and often how many requests the responder logged.
 * The tests around replies cover retries, forged senders, duplicates and lengths that disagree
 * with the datagram. The tag lookup at the end works on plain strings and needs no scanner.
 */
#include "selector/common/PKTCVN2_ZRNP_Transfer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "selector/testing/zrnp_test_support.h"

namespace {

using zrnp_sim::Fault;
using zrnp_sim::FaultKind;

constexpr char kScanner[] = "127.0.0.2";
// A second loopback address from which forged replies come; tests that use it are skipped where it
// cannot be bound.
constexpr char kForger[] = "127.0.0.3";
// Shortens the waits: three windows of 182/60 s take 9.1 s unscaled and 0.182 s with this factor.
constexpr double kScale = 0.02;
// Windows 12.5 times as long as with kScale.
constexpr double kRelaxedScale = 0.25;

// The meaning of value depends on the kind: an error code, a datagram size or a length field. By
// default the fault applies to every matching request.
Fault fault(FaultKind kind, int command, int count = zrnp_sim::kAlways, std::uint32_t value = 0) {
    Fault f;
    f.kind = kind;
    f.command = command;
    f.count = count;
    f.value = value;
    return f;
}

class ZrnpTransferTest : public testing::Test {
protected:
    // An environment where the simulator or socket cannot be set up skips the tests instead of
    // failing them.
    void SetUp() override {
        std::string why;
        if (!restart(why)) GTEST_SKIP() << why;
    }

    // A fresh scanner, port and client socket: nothing of an earlier exchange can linger.
    bool restart(std::string& why) {
        // The old setting goes before its responder and before a new setting is made. Assigning
        // directly would run the old object's destructor after the new one's constructor.
        transport_.reset();
        responder_.reset();
        zrnp_sim::Scanner s = zrnp_testing::scanner(kScanner, 0x01);
        s.version = 0x0105;
        s.attribute = 0x80000001u;
        // Each byte tells its position: index i holds 0xA0 + i, which the notify tests compare.
        for (std::size_t i = 0; i < zrnp_sim::kInterruptDataBytes; ++i)
            s.interruptData[i] = static_cast<std::uint8_t>(0xA0 + i);
        // The status that the notify tests, which send sub-command 1, expect back.
        s.statusScript[1] = {0x0003};
        responder_ = zrnp_testing::startResponder({s}, why);
        if (!responder_) return false;
        // Needs the running responder, whose port is known only after it has started.
        transport_ = std::make_unique<zrnp_testing::ScopedTransport>(responder_->port(), kScale);
        socket_ = std::make_unique<zrnp_testing::ClientSocket>();
        if (socket_->fd() < 0) why = "no client socket";
        return socket_->fd() >= 0;
    }
    int fd() const { return socket_->fd(); }

    // A failed ASSERT here leaves this helper only; the calling test is marked failed but goes on.
    void add(const Fault& f) { ASSERT_TRUE(responder_->addFault(kScanner, f)); }
    // For tests that need a notify (one try) answered: a window that a loaded machine keeps.
    void relax() {
        transport_.reset();
        transport_ = std::make_unique<zrnp_testing::ScopedTransport>(responder_->port(), kRelaxedScale);
    }

    // Members are destroyed in reverse order, so the socket and the transport setting go before
    // the responder they refer to.
    std::unique_ptr<zrnp_sim::Responder> responder_;
    std::unique_ptr<zrnp_testing::ScopedTransport> transport_;
    std::unique_ptr<zrnp_testing::ClientSocket> socket_;
    PKTCVN2_ZRNP_Transfer transfer_;
};

// A notify request of sub-command 1 in host order.
std::vector<std::uint8_t> notifyRequest() {
    // Exactly the 116-byte structure, with no application info after it, which makes the length
    // field 100.
    std::vector<std::uint8_t> bytes(sizeof(ZRNP_NotifyPacket));
    ZRNP_NotifyPacket packet{};
    packet.header.magic = kZrnpMagic;
    packet.header.command = kZrnpNotifyWord;
    // Looked for again in the responder's log by the notify test.
    packet.header.sequence = 9;
    packet.header.length = sizeof(ZRNP_NotifyPacket) - sizeof(ZRNP_Header);
    packet.subCommand = 1;
    packet.interruptLength = kZrnpNotifyInterruptLength;
    std::memcpy(bytes.data(), &packet, sizeof packet);
    return bytes;
}

struct ExchangeRow {
    const char* name;
    std::vector<Fault> faults;
    int command;  // the request made
    // 0 for a good reply, the device's own code for an error reply, -1 when no try brought a valid
    // reply.
    std::int32_t result;
    // An exact count when the result is negative, otherwise the least number expected.
    std::size_t requests;  // as the responder logged them
};

TEST_F(ZrnpTransferTest, ExchangeTable) {
    // A reply that fails a check is ignored and the try runs out, so a lasting fault costs three
    // requests, but a notify gets one try only. A fault with count 1 spoils the first try and the
    // second succeeds, giving 2. The 33-byte discover reply is one byte over the 32 accepted. The
    // header alone is 16 bytes long while its length field claims 4 more.
    const std::vector<ExchangeRow> rows = {
        {"good reply", {}, kZrnpVersion, 0, 1},
        {"error 7 with a foreign sequence",
         {[] {
             Fault f = fault(FaultKind::Error, kZrnpVersion, 1, 7);
             // An error reply ends the exchange at once even when its sequence is not the
             // request's, unlike the wrong-sequence row below, which is retried until the tries
             // run out.
             f.foreignSequence = true;
             return f;
         }()},
         kZrnpVersion,
         7,
         1},
        {"wrong word, then silence", {fault(FaultKind::WrongWord, kZrnpVersion)}, kZrnpVersion, -1, 3},
        {"wrong sequence, then silence", {fault(FaultKind::WrongSequence, kZrnpVersion)}, kZrnpVersion, -1, 3},
        {"wrong session, then silence", {fault(FaultKind::WrongSession, kZrnpVersion)}, kZrnpVersion, -1, 3},
        {"silence", {fault(FaultKind::Silence, kZrnpServiceAttribute)}, kZrnpServiceAttribute, -1, 3},
        {"silent notify", {fault(FaultKind::Silence, kZrnpNotify)}, kZrnpNotify, -1, 1},
        {"fewer than 16 bytes", {fault(FaultKind::Short, kZrnpVersion, zrnp_sim::kAlways, 15)}, kZrnpVersion, -1, 3},
        {"length field off by one", {fault(FaultKind::BadLength, kZrnpVersion)}, kZrnpVersion, -1, 3},
        {"257-byte version", {fault(FaultKind::Oversize, kZrnpVersion, zrnp_sim::kAlways, 257)}, kZrnpVersion, -1, 3},
        {"33-byte discover once", {fault(FaultKind::Oversize, kZrnpDiscover, 1, 33)}, kZrnpDiscover, 0, 2},
        {"33-byte discover always",
         {fault(FaultKind::Oversize, kZrnpDiscover, zrnp_sim::kAlways, 33)},
         kZrnpDiscover,
         -1,
         3},
        {"silent once, then good", {fault(FaultKind::Silence, kZrnpVersion, 1)}, kZrnpVersion, 0, 2},
        {"duplicate reply", {fault(FaultKind::Duplicate, kZrnpVersion)}, kZrnpVersion, 0, 1},
        {"header alone, length field 4",
         {fault(FaultKind::Short, kZrnpServiceAttribute, zrnp_sim::kAlways, 16)},
         kZrnpServiceAttribute,
         -1,
         3},
    };
    for (const ExchangeRow& row : rows) {
        SCOPED_TRACE(row.name);
        std::string why;
        // Each row starts with no faults and an empty log, so the request count belongs to this
        // row alone.
        ASSERT_TRUE(restart(why)) << why;
        for (const Fault& f : row.faults) add(f);
        std::int32_t result = 0;
        switch (row.command) {
        case kZrnpVersion: {
            // Starts at a value that is neither the answer nor 0, so the check below proves that a
            // failed call writes 0.
            std::uint16_t version = 0xFFFF;
            result = transfer_.GetVersionInfo_SA(fd(), kScanner, &version);
            EXPECT_EQ(version, result == 0 ? 0x0105 : 0);
            break;
        }
        case kZrnpServiceAttribute: {
            std::uint32_t attribute = 0xFFFF;
            result = transfer_.GetServiceAttribute_SA(fd(), kScanner, &attribute);
            EXPECT_EQ(attribute, result == 0 ? 0x80000001u : 0u);
            break;
        }
        case kZrnpDiscover: {
            std::uint8_t mac[6] = {};
            result = transfer_.GetNICInfo_SA(fd(), kScanner, mac);
            if (result == 0) {
                const std::uint8_t expected[6] = {0x00, 0x80, 0x92, 0x5a, 0x00, 0x01};
                EXPECT_EQ(0, std::memcmp(mac, expected, 6));
            }
            break;
        }
        case kZrnpNotify: {
            std::vector<std::uint8_t> request = notifyRequest();
            std::uint8_t reply[256];
            result = transfer_.GetNotify_SA(fd(), kScanner, request.data(), static_cast<std::uint32_t>(request.size()),
                                            reply, sizeof reply, 1);
            break;
        }
        }
        EXPECT_EQ(result, row.result);
        // Tries that end without a valid reply are counted exactly; a valid reply (a good one or
        // an error answer) delayed past a window on a loaded machine may cost one more try.
        if (row.result < 0) {
            EXPECT_EQ(responder_->requestCount(kScanner, row.command), row.requests);
        } else {
            EXPECT_GE(responder_->requestCount(kScanner, row.command), row.requests);
        }
    }
}

// Guards both the number of tries and their length: returning early would mean a window was cut
// short or a try left out.
TEST_F(ZrnpTransferTest, ThreeSilentTriesTakeThreeScaledWindows) {
    add(fault(FaultKind::Silence, kZrnpVersion));
    std::uint16_t version = 1;
    // The steady clock is not moved by changes to the system time.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(transfer_.GetVersionInfo_SA(fd(), kScanner, &version), -1);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // 3 x 182 ticks of 1/60 s, scaled.
    EXPECT_GE(seconds, 3 * 182 / 60.0 * kScale);
    // One second of slack for a loaded machine, so the upper limit is 1.182 s.
    EXPECT_LT(seconds, 3 * 182 / 60.0 * kScale + 1.0);
}

// The forged replies carry the right sequence, so the sender's address is what must tell them from
// the real ones.
TEST_F(ZrnpTransferTest, SpoofedReplyWithTheRightSequenceIsIgnoredAndTheRealOneTaken) {
    std::string why;
    if (!zrnp_sim::canBind(kForger, &why)) GTEST_SKIP() << "cannot bind " << kForger << ": " << why;
    // The notify below has a single try, so its window must be long enough for the real reply to
    // arrive.
    relax();
    for (int command : {kZrnpDiscover, kZrnpDeviceId, kZrnpVersion, kZrnpNotify}) {
        Fault f = fault(FaultKind::Spoof, command);
        f.address = kForger;
        add(f);
    }
    std::uint8_t mac[6] = {};
    ASSERT_EQ(transfer_.GetNICInfo_SA(fd(), kScanner, mac), 0);
    EXPECT_EQ(mac[5], 0x01);
    EXPECT_EQ(mac[0], 0x00);
    char id[256];
    ASSERT_EQ(transfer_.GetDeviceID_SA(fd(), kScanner, id, sizeof id), 0);
    EXPECT_STREQ(id, "MFG:Pelva;MDL:SIM-NET1;SOJ:ZRNPe;");
    std::uint16_t version = 0;
    ASSERT_EQ(transfer_.GetVersionInfo_SA(fd(), kScanner, &version), 0);
    EXPECT_EQ(version, 0x0105);
    std::vector<std::uint8_t> request = notifyRequest();
    std::uint8_t reply[256] = {};
    ASSERT_EQ(transfer_.GetNotify_SA(fd(), kScanner, request.data(), static_cast<std::uint32_t>(request.size()), reply,
                                     sizeof reply, 1),
              0);
    // First byte of the scanner's interrupt data, which starts at offset 28 of the reply.
    EXPECT_EQ(reply[28], 0xA0);
    // At least one request per exchange; a slow reply may add retries.
    EXPECT_GE(responder_->requestCount(kScanner), 4u);
}

// An error reply is accepted without a matching sequence, so this forgery would end the exchange
// with 7 if the sender were not checked first.
TEST_F(ZrnpTransferTest, SpoofedErrorReplyDoesNotEndTheExchange) {
    std::string why;
    if (!zrnp_sim::canBind(kForger, &why)) GTEST_SKIP() << "cannot bind " << kForger << ": " << why;
    Fault f = fault(FaultKind::Spoof, kZrnpVersion, zrnp_sim::kAlways, 7);  // the forgery carries error 7
    f.address = kForger;
    add(f);
    std::uint16_t version = 0;
    EXPECT_EQ(transfer_.GetVersionInfo_SA(fd(), kScanner, &version), 0);
    EXPECT_EQ(version, 0x0105);
}

// The second copy of the version reply may still wait in the socket when the next exchange starts.
// It must be passed over there, and the later version request must get its own answer.
TEST_F(ZrnpTransferTest, DuplicateReplyLeavesTheNextExchangeRight) {
    add(fault(FaultKind::Duplicate, kZrnpVersion, 1));
    std::uint16_t version = 0;
    ASSERT_EQ(transfer_.GetVersionInfo_SA(fd(), kScanner, &version), 0);
    std::uint32_t attribute = 0;
    EXPECT_EQ(transfer_.GetServiceAttribute_SA(fd(), kScanner, &attribute), 0);
    EXPECT_EQ(attribute, 0x80000001u);
    ASSERT_EQ(transfer_.GetVersionInfo_SA(fd(), kScanner, &version), 0);
    EXPECT_EQ(version, 0x0105);
}

// The length field n counts its own two bytes, so n - 2 characters are meant. Each row returns 0:
// a length that cannot be used gives an empty string, not a failure.
TEST_F(ZrnpTransferTest, DeviceIdLengthsFromTheDevice) {
    struct Row {
        const char* name;
        std::string deviceId;
        bool faulted;
        std::uint32_t length;  // the device-id length field sent
        std::uint32_t buffer;  // the caller's buffer
        std::string expected;
    };
    const std::string id = "MFG:Pelva;MDL:SIM-NET1;SOJ:ZRNPe;";
    // The text has 33 characters and the payload 35 bytes. A buffer of 36 takes it, while one of
    // 35 gives an empty string, because the payload must be shorter than the buffer. In the last
    // row n claims 998 characters but the datagram holds 22, and those 22 are copied.
    const std::vector<Row> rows = {
        {"as sent", id, false, 0, 256, id},
        {"n = 0", id, true, 0, 256, ""},
        {"n = 2", id, true, 2, 256, ""},
        {"n = 3 copies one byte", id, true, 3, 256, "M"},
        {"n - 2 equal to the caller's buffer", id, true, 258, 256, ""},
        {"n = the reply buffer size", id, true, kZrnpDeviceIdReplyBufferSize, 256, ""},
        {"n = 0xFFFF", id, true, 0xFFFF, 256, ""},
        {"payload one shorter than the caller's buffer", id, false, 0, static_cast<std::uint32_t>(id.size() + 3), id},
        {"payload as long as the caller's buffer", id, false, 0, static_cast<std::uint32_t>(id.size() + 2), ""},
        {"n = 1000 in a 40-byte datagram", "MFG:Pelva;MDL:SIM-NET1", true, 1000, 2048, "MFG:Pelva;MDL:SIM-NET1"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Rebuilt here instead of through restart, because each row needs its own device id.
        transport_.reset();
        responder_.reset();
        zrnp_sim::Scanner s = zrnp_testing::scanner(kScanner, 0x01);
        s.deviceId = row.deviceId;
        std::string why;
        responder_ = zrnp_testing::startResponder({s}, why);
        ASSERT_TRUE(responder_) << why;
        transport_ = std::make_unique<zrnp_testing::ScopedTransport>(responder_->port(), kScale);
        socket_ = std::make_unique<zrnp_testing::ClientSocket>();  // no reply of an earlier row waits in it
        if (row.faulted) add(fault(FaultKind::DeviceIdLength, kZrnpDeviceId, zrnp_sim::kAlways, row.length));
        // Filled with a character other than zero, so a terminator in the text can only have been
        // written by the call.
        std::vector<char> text(row.buffer, 'x');
        ASSERT_EQ(transfer_.GetDeviceID_SA(fd(), kScanner, text.data(), row.buffer), 0);
        EXPECT_EQ(std::string(text.data()), row.expected);
        EXPECT_EQ(std::string(text.data()).size(), row.expected.size());
    }
    // Confirms the size named in the last row: 16 + 2 + 22 = 40 bytes.
    EXPECT_EQ(std::string("MFG:Pelva;MDL:SIM-NET1").size(), 22u);
}

// Each size is one byte short of the field: the MAC ends at 28, the device-id length and the
// version at 18, and the attribute at 20.
TEST_F(ZrnpTransferTest, AcceptedRepliesTooShortForTheirFieldGiveMinusOne) {
    // Replies cut short with a length field that agrees: accepted, but without the field read.
    struct Row {
        int command;
        std::uint32_t size;
    };
    for (const Row& row :
         {Row{kZrnpDiscover, 27}, Row{kZrnpDeviceId, 17}, Row{kZrnpVersion, 17}, Row{kZrnpServiceAttribute, 19}}) {
        SCOPED_TRACE(row.command);
        // The previous row's fault was added to last, so it is removed before the next one.
        responder_->clearFaults();
        add(fault(FaultKind::Oversize, row.command, zrnp_sim::kAlways, row.size));
        std::int32_t result = 0;
        std::uint8_t mac[6];
        char id[64];
        std::uint16_t version = 1;
        std::uint32_t attribute = 1;
        switch (row.command) {
        case kZrnpDiscover: result = transfer_.GetNICInfo_SA(fd(), kScanner, mac); break;
        case kZrnpDeviceId: result = transfer_.GetDeviceID_SA(fd(), kScanner, id, sizeof id); break;
        case kZrnpVersion: result = transfer_.GetVersionInfo_SA(fd(), kScanner, &version); break;
        default: result = transfer_.GetServiceAttribute_SA(fd(), kScanner, &attribute); break;
        }
        EXPECT_EQ(result, -1);
    }
}

// Status, stamp and L arrive in host order, while the interrupt data is a byte string and must
// keep its order.
TEST_F(ZrnpTransferTest, NotifyReplyKeepsItsInterruptDataAsSent) {
    relax();
    std::vector<std::uint8_t> request = notifyRequest();
    const std::vector<std::uint8_t> before = request;
    std::uint8_t reply[256] = {};
    ASSERT_EQ(transfer_.GetNotify_SA(fd(), kScanner, request.data(), static_cast<std::uint32_t>(request.size()), reply,
                                     sizeof reply, 1),
              0);
    EXPECT_EQ(request, before) << "the request is not in host order after the exchange";
    std::uint16_t status;
    std::uint32_t stamp, length;
    std::memcpy(&status, reply + 18, 2);
    std::memcpy(&stamp, reply + 20, 4);
    std::memcpy(&length, reply + 24, 4);
    EXPECT_EQ(status, 3);
    EXPECT_EQ(stamp, 0x5EED0001u);
    ASSERT_EQ(length, 36u);
    for (std::size_t i = 0; i < 36; ++i) EXPECT_EQ(reply[28 + i], 0xA0 + i) << i;
    const auto log = responder_->log();
    // Exactly one request was logged, so the entry checked next is the one sent here.
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].subCommand, 1);
    EXPECT_EQ(log[0].sequence, 9);
}

// The scanner sends 36 data bytes whatever L says, so the reply must come through with L as given
// and the data in place.
TEST_F(ZrnpTransferTest, InterruptLengthsFromTheDeviceAreHarmless) {
    relax();
    for (std::uint32_t length : {0u, 36u, 1000u, 0xFFFFFFF0u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(length);
        responder_->clearFaults();
        add(fault(FaultKind::InterruptLength, kZrnpNotify, zrnp_sim::kAlways, length));
        std::vector<std::uint8_t> request = notifyRequest();
        std::uint8_t reply[256] = {};
        ASSERT_EQ(transfer_.GetNotify_SA(fd(), kScanner, request.data(), static_cast<std::uint32_t>(request.size()),
                                         reply, sizeof reply, 1),
                  0);
        std::uint32_t got;
        std::memcpy(&got, reply + 24, 4);
        EXPECT_EQ(got, length);
        // With L = 0 the application-info length lies at 28 and turns; otherwise nothing there does.
        const std::uint8_t first[4] = {0xA0, 0xA1, 0xA2, 0xA3};
        // With L = 0 the converter takes the first four data bytes for the length field and
        // reverses them: A0 A1 A2 A3 becomes A3 A2 A1 A0.
        const std::uint8_t turned[4] = {0xA3, 0xA2, 0xA1, 0xA0};
        EXPECT_EQ(0, std::memcmp(reply + 28, length == 0 ? turned : first, 4));
        // Starts at 4 because the first four bytes depend on L and were compared above.
        for (std::size_t i = 4; i < 36; ++i) EXPECT_EQ(reply[28 + i], 0xA0 + i) << i;
    }
}

// Refused calls return -1 before any datagram leaves, which the empty log at the end confirms.
TEST_F(ZrnpTransferTest, BadAddressesAndSocketsSendNothing) {
    std::uint16_t version = 1;
    // Only a plain dotted address is taken: names are not looked up, and even a trailing space is
    // refused.
    for (const char* ip : {"300.1.2.3", "", "127.0.0", "localhost", "127.0.0.2 "}) {
        SCOPED_TRACE(ip);
        EXPECT_EQ(transfer_.GetVersionInfo_SA(fd(), ip, &version), -1);
        EXPECT_EQ(version, 0);
    }
    // Descriptor 0 is refused like a negative one.
    EXPECT_EQ(transfer_.GetVersionInfo_SA(0, kScanner, &version), -1);
    EXPECT_EQ(transfer_.GetVersionInfo_SA(-1, kScanner, &version), -1);
    EXPECT_EQ(transfer_.GetVersionInfo_SA(fd(), nullptr, &version), -1);
    // The message is evaluated only when the check fails, so log()[0] is not read from an empty
    // log.
    EXPECT_TRUE(responder_->log().empty()) << responder_->log()[0].describe();
}

TEST_F(ZrnpTransferTest, MovedScannerAnswersOnlyAtItsNewAddress) {
    std::string why;
    if (!zrnp_sim::canBind("127.0.0.5", &why)) GTEST_SKIP() << why;
    // The same scanner now listens at another address; requests to the old one must go unanswered.
    ASSERT_TRUE(responder_->move(kScanner, "127.0.0.5", &why)) << why;
    std::uint16_t version = 0;
    EXPECT_EQ(transfer_.GetVersionInfo_SA(fd(), kScanner, &version), -1);
    EXPECT_EQ(transfer_.GetVersionInfo_SA(fd(), "127.0.0.5", &version), 0);
    EXPECT_EQ(version, 0x0105);
}

struct TagRow {
    const char* name;
    const char* deviceId;
    const char* key;
    const char* key2;  // null: findTag
    const char* expected;
};

// The key is matched together with its colon, wherever it appears, so MDL is also found inside
// XMDL:. A key without a colon is passed over and the search goes on. With two keys the second is
// tried when the first is absent or has an empty value.
TEST(FindTagTest, Table) {
    const TagRow rows[] = {
        {"model", "MFG:Pelva;MDL:SIM-NET1;SOJ:ZRNPe;", "MDL", nullptr, "SIM-NET1"},
        {"maker", "MFG:Pelva;MDL:SIM-NET1;SOJ:ZRNPe;", "MFG", nullptr, "Pelva"},
        {"services", "MFG:Pelva;MDL:SIM-NET1;SOJ:ZRNPe;", "SOJ", nullptr, "ZRNPe"},
        {"XMDL before MDL matches first", "MFG:Pelva;XMDL:OTHER;MDL:SIM-NET1;", "MDL", nullptr, "OTHER"},
        {"absent", "MFG:Pelva;", "MDL", nullptr, ""},
        {"key at the end without ';'", "MFG:Pelva;MDL:SIM-NET1", "MDL", nullptr, "SIM-NET1"},
        {"key without its colon", "MFG:Pelva;MDL;SOJ:ZRNPe;", "MDL", nullptr, ""},
        {"key without colon, later with", "MDL;MDL:B;", "MDL", nullptr, "B"},
        {"case-sensitive", "mdl:x;", "MDL", nullptr, ""},
        {"empty text", "", "MDL", nullptr, ""},
        {"MODEL only", "MFG:Pelva;MODEL:SIM-NET2;", "MDL", "MODEL", "SIM-NET2"},
        {"empty MDL falls back", "MDL:;MODEL:SIM-NET2;", "MDL", "MODEL", "SIM-NET2"},
        {"MDL wins over MODEL", "MODEL:B;MDL:A;", "MDL", "MODEL", "A"},
        {"MANUFACTURER only", "MANUFACTURER:Pelva;MDL:X;", "MFG", "MANUFACTURER", "Pelva"},
        {"neither", "CMD:ESC;", "MDL", "MODEL", ""},
    };
    PKTCVN2_ZRNP_Transfer transfer;
    for (const TagRow& row : rows) {
        SCOPED_TRACE(row.name);
        // Starts non-empty, so the rows that expect "" prove that a failed lookup clears the
        // output.
        std::string value = "stale";
        if (row.key2)
            transfer.findTag_2_Key(row.deviceId, row.key, row.key2, value);
        else
            transfer.findTag(row.deviceId, row.key, value);
        EXPECT_EQ(value, row.expected);
    }
}

}  // namespace
