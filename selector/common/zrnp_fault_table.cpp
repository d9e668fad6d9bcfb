// Every scripted fault of the simulated scanner against every reply reader, one printed row each
// with its result and the one the table expects; then a seeded sweep of mutated replies through
// the converter, the acceptance check and every reader, in batches run by child processes so that
// a crash is counted instead of ending the run. Exit status 0 when every row holds and nothing
// crashed; 77 (skipped) when loopback addresses cannot be bound here.
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "selector/common/PKTCVN2_ZRNP_Transfer.h"
#include "selector/common/zrnp_reply_builders.h"
#include "selector/testing/zrnp_test_support.h"

namespace {

using zrnp_sim::Fault;
using zrnp_sim::FaultKind;

constexpr char kScanner[] = "127.0.0.2";
constexpr char kForger[] = "127.0.0.3";
constexpr char kElsewhere[] = "127.0.0.6";
// A try lasts 182 / 60 s times the scale: about 61 ms at 0.02 and about 0.76 s at 0.25.
constexpr double kScale = 0.02;
constexpr double kAnswerScale = 0.25;
constexpr int kSkipped = 77;

// One reader's result in comparable form; the value is left empty unless the result is 0, so that
// a failed row compares against "".
struct Outcome {
    std::int32_t result;
    std::string value;
};

// Ties a request to the call that makes it, so that one fault row can be run against each reader
// in turn.
struct Reader {
    const char* name;
    int command;
    std::uint32_t oversize;  // a reply this long no longer fits the reader's buffer
    std::function<Outcome(PKTCVN2_ZRNP_Transfer&, int, const char*)> run;
    std::string genuine;  // the value of an untouched reply
};

// The order here is the column order of Expect: runTable uses one index for both, so a reader
// added or moved needs the same change in every expected row.
std::vector<Reader> readers() {
    return {
        {"discover", kZrnpDiscover, 33,
         [](PKTCVN2_ZRNP_Transfer& t, int fd, const char* ip) {
             std::uint8_t mac[6] = {};
             const std::int32_t r = t.GetNICInfo_SA(fd, ip, mac);
             char text[32];
             std::snprintf(text, sizeof text, "%02x.%02x.%02x.%02x.%02x.%02x", mac[0], mac[1], mac[2], mac[3], mac[4],
                           mac[5]);
             return Outcome{r, r == 0 ? text : ""};
         },
         "00.80.92.5a.00.01"},
        {"device id", kZrnpDeviceId, 4200,
         [](PKTCVN2_ZRNP_Transfer& t, int fd, const char* ip) {
             char id[256];
             const std::int32_t r = t.GetDeviceID_SA(fd, ip, id, sizeof id);
             return Outcome{r, r == 0 ? std::string(id) : ""};
         },
         "MFG:Pelva;MDL:SIM-NET1;SOJ:ZRNPe;"},
        {"version", kZrnpVersion, 257,
         [](PKTCVN2_ZRNP_Transfer& t, int fd, const char* ip) {
             std::uint16_t v = 0;
             const std::int32_t r = t.GetVersionInfo_SA(fd, ip, &v);
             return Outcome{r, r == 0 ? std::to_string(v) : ""};
         },
         "261"},
        {"service attribute", kZrnpServiceAttribute, 257,
         [](PKTCVN2_ZRNP_Transfer& t, int fd, const char* ip) {
             std::uint32_t a = 0;
             const std::int32_t r = t.GetServiceAttribute_SA(fd, ip, &a);
             return Outcome{r, r == 0 ? std::to_string(a) : ""};
         },
         "2147483648"},
        {"notify", kZrnpNotify, 257,
         [](PKTCVN2_ZRNP_Transfer& t, int fd, const char* ip) {
             ZRNP_NotifyPacket request{};
             request.header.magic = kZrnpMagic;
             request.header.command = kZrnpNotifyWord;
             request.header.sequence = 9;
             // The length field counts only what follows the header.
             request.header.length = sizeof request - sizeof(ZRNP_Header);
             request.subCommand = 1;
             request.interruptLength = kZrnpNotifyInterruptLength;
             std::uint8_t reply[256] = {};
             const std::int32_t r = t.GetNotify_SA(fd, ip, &request, sizeof request, reply, sizeof reply, 1);
             bool rest = true;
             // Bytes 0 to 3 of the interrupt data are printed and bytes 4 to 35 are compared here,
             // so a change anywhere in the 36 bytes alters the value. The last one expected is
             // 0xA0 + 35 = 0xC3, at reply[63].
             for (std::size_t i = 4; i < 36; ++i) rest = rest && reply[28 + i] == 0xA0 + i;
             char text[48];
             std::snprintf(text, sizeof text, "data %02x%02x%02x%02x%s", reply[28], reply[29], reply[30], reply[31],
                           rest ? "..." : " and later bytes changed");
             return Outcome{r, r == 0 ? text : ""};
         },
         "data a0a1a2a3..."},
    };
}

// Expected result per reader (discover, device id, version, attribute, notify); nullopt: the fault
// does not apply to that reader.
using Expect = std::array<std::optional<std::int32_t>, 5>;
constexpr std::optional<std::int32_t> kNa = std::nullopt;

// One line of the table. The fault is built per reader, since its command, and for some rows its
// size, depends on which request is being answered.
struct FaultRow {
    std::string name;
    std::function<Fault(const Reader&)> make;
    Expect expected;
    // Unset means the reader's genuine value; an empty string is a real expectation, namely
    // success with an empty text. It is looked at only where the expected result is 0.
    std::optional<std::string> value;  // the value when it is not the genuine one
    // The scanner changes its address instead of getting a fault, and `make` is not called.
    bool move = false;
};

Fault make(FaultKind kind, int command, std::uint32_t value = 0) {
    Fault f;
    f.kind = kind;
    f.command = command;
    // Applies to every matching request, so that a retry meets the same fault as the first try.
    f.count = zrnp_sim::kAlways;
    f.value = value;
    return f;
}

std::vector<FaultRow> faultRows() {
    // Fixes kind and value now and leaves the command to the reader the row is later run with.
    auto simple = [](FaultKind kind, std::uint32_t value = 0) {
        return [kind, value](const Reader& r) { return make(kind, r.command, value); };
    };
    const Expect none = {-1, -1, -1, -1, -1};
    const Expect good = {0, 0, 0, 0, 0};
    // The rows for a bad header expect -1 because such a datagram is passed over until the tries
    // run out. An error field, by contrast, is returned as it stands: 0xFFFF has to arrive as
    // 65535 and not be sign-extended to -1, which would look like no reply.
    std::vector<FaultRow> rows = {
        {"silence", simple(FaultKind::Silence), none, {}},
        {"spoofed reply",
         [](const Reader& r) {
             Fault f = make(FaultKind::Spoof, r.command);
             // Forged replies come from another loopback address, and the client counts only
             // datagrams whose source is the address it asked, so the genuine value is still
             // expected.
             f.address = kForger;
             return f;
         },
         good,
         {}},
        {"spoofed error reply",
         [](const Reader& r) {
             // The forged reply carries error 7, so a client that accepted it would return 7
             // instead of 0 and the row would show it.
             Fault f = make(FaultKind::Spoof, r.command, 7);
             f.address = kForger;
             return f;
         },
         good,
         {}},
        {"wrong reply word", simple(FaultKind::WrongWord), none, {}},
        {"wrong sequence", simple(FaultKind::WrongSequence), none, {}},
        {"wrong session", simple(FaultKind::WrongSession), none, {}},
        {"error 7", simple(FaultKind::Error, 7), {7, 7, 7, 7, 7}, {}},
        {"error 7, foreign sequence",
         [](const Reader& r) {
             Fault f = make(FaultKind::Error, r.command, 7);
             // The result is still 7: an error reply is taken even when its sequence is not the
             // request's.
             f.foreignSequence = true;
             return f;
         },
         {7, 7, 7, 7, 7},
         {}},
        {"error 0xFFFF", simple(FaultKind::Error, 0xFFFF), {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF}, {}},
        {"15 bytes", simple(FaultKind::Short, 15), none, {}},
        {"header alone", simple(FaultKind::Short, 16), none, {}},
        {"length field off by one", simple(FaultKind::BadLength), none, {}},
        {"oversized reply", [](const Reader& r) { return make(FaultKind::Oversize, r.command, r.oversize); }, none, {}},
        {"cut below the field read",
         [](const Reader& r) {
             // Each size is one byte less than the reader needs: 28 for the MAC, 20 for the
             // attribute, 18 for the device-id length and the version. The notify's 16 is never
             // sent, since its column is kNa.
             const std::uint32_t size = r.command == kZrnpDiscover           ? 27
                                        : r.command == kZrnpServiceAttribute ? 19
                                        : r.command == kZrnpNotify           ? 16
                                                                             : 17;
             // The Oversize kind sets the reply's total size, so it serves for cutting as well as
             // for growing.
             return make(FaultKind::Oversize, r.command, size);
         },
         {-1, -1, -1, -1, kNa},
         {}},
        {"duplicate reply", simple(FaultKind::Duplicate), good, {}},
        {"reply after the window", simple(FaultKind::Late, 90), {0, 0, 0, 0, -1}, {}},
        {"moved to another address", simple(FaultKind::Silence, 0), none, {}, true},
    };
    // Each of these replies is accepted but gives an empty text: 0 and 2 leave no characters after
    // the two length bytes, while 4116 - 2 and 65535 - 2 do not fit the caller's 256 bytes.
    for (std::uint32_t n : {0u, 2u, static_cast<std::uint32_t>(kZrnpDeviceIdReplyBufferSize), 0xFFFFu})
        rows.push_back({"device-id length " + std::to_string(n),
                        simple(FaultKind::DeviceIdLength, n),
                        {kNa, 0, kNa, kNa, kNa},
                        ""});
    // With L = 0 the application-info length lies where the data would: it is the one field turned.
    for (std::uint32_t l : {0u, 36u, 1000u, 0xFFFFFFF0u})
        rows.push_back({"interrupt length " + std::to_string(l),
                        simple(FaultKind::InterruptLength, l),
                        {kNa, kNa, kNa, kNa, 0},
                        l == 0 ? std::optional<std::string>("data a3a2a1a0...") : std::nullopt});
    // The loop names this row by its decimal value, 4294967280. The rename relies on 0xFFFFFFF0
    // being the last length in the list and on no row being added after it.
    rows.back().name = "interrupt length 0xFFFFFFF0";
    return rows;
}

// The values here have to agree with the genuine texts in readers(): 0x0105 prints as 261,
// 0x80000000 as 2147483648, and the interrupt data begins a0a1a2a3.
zrnp_sim::Scanner tableScanner() {
    zrnp_sim::Scanner s = zrnp_testing::scanner(kScanner, 0x01);
    s.version = 0x0105;
    s.attribute = 0x80000000u;
    for (std::size_t i = 0; i < zrnp_sim::kInterruptDataBytes; ++i)
        s.interruptData[i] = static_cast<std::uint8_t>(0xA0 + i);
    return s;
}

// Runs each applicable pair of row and reader. The return value tells only whether the table could
// run; failed rows are added to `failures`, and 0 is returned even then.
int runTable(int& failures) {
    // All three addresses are tried before the first row, so that a machine without them skips at
    // once rather than partway through the table.
    for (const char* address : {kScanner, kForger, kElsewhere}) {
        std::string why;
        if (!zrnp_sim::canBind(address, &why)) {
            std::printf("skipped: loopback address %s refused: %s\n", address, why.c_str());
            return kSkipped;
        }
    }
    const std::vector<Reader> all = readers();
    int rowsRun = 0;
    for (const FaultRow& row : faultRows()) {
        for (std::size_t r = 0; r < all.size(); ++r) {
            // Past this test the column holds a value, which the dereferences below depend on.
            if (!row.expected[r]) continue;
            const Reader& reader = all[r];
            std::string why;
            // A fresh scanner per row: nothing of an earlier row lingers in its socket or script.
            auto responder = zrnp_testing::startResponder({tableScanner()}, why);
            if (!responder) {
                std::printf("skipped: %s\n", why.c_str());
                return kSkipped;
            }
            // Rows that wait out windows run at the short scale; rows that expect an answer at a
            // longer one, so that a loaded machine does not miss a notify's single try.
            const bool waits = *row.expected[r] == -1 || row.name == "reply after the window";
            zrnp_testing::ScopedTransport transport(responder->port(), waits ? kScale : kAnswerScale);
            zrnp_testing::ClientSocket socket;
            // A moved scanner leaves nobody at the old address, so the client, which still asks
            // there, is expected to get -1.
            if (row.move) {
                responder->move(kScanner, kElsewhere, &why);
            } else if (!responder->addFault(kScanner, row.make(reader), &why)) {
                std::printf("FAIL %s: %s\n", row.name.c_str(), why.c_str());
                ++failures;
                continue;
            }
            PKTCVN2_ZRNP_Transfer transfer;
            const Outcome got = reader.run(transfer, socket.fd(), kScanner);
            // A failing result has to come with an empty value, whatever the row or the reader
            // names.
            const std::string expectedValue = *row.expected[r] == 0 ? row.value.value_or(reader.genuine) : "";
            const bool ok = got.result == *row.expected[r] && got.value == expectedValue;
            std::printf("%-4s %-28s %-18s result %6d (table %6d) requests %zu%s%s\n", ok ? "ok" : "FAIL",
                        row.name.c_str(), reader.name, got.result, *row.expected[r],
                        responder->requestCount(row.move ? kElsewhere : kScanner, reader.command) +
                            (row.move ? responder->requestCount("*", reader.command) : 0),
                        got.value.empty() ? "" : " value ", got.value.c_str());
            if (!ok) ++failures;
            ++rowsRun;
        }
    }
    std::printf("rows %d, failed %d\n", rowsRun, failures);
    return 0;
}

// One mutated reply through everything that reads replies. The datagram lies in a buffer of
// exactly its size, so that a read past it is caught by the sanitizers.
void tryReply(std::mt19937& random) {
    using namespace zrnp_replies;
    const int kind = static_cast<int>(random() % 6);
    Bytes wire;
    switch (kind) {
    case 0: wire = discover(); break;
    case 1: wire = deviceId(); break;
    case 2: wire = version(); break;
    case 3: wire = serviceAttribute(); break;
    case 4: wire = notify(); break;
    default: wire = reply(static_cast<std::uint8_t>(random()), random() % 64); break;
    }
    // Random size: cut, or grown with random bytes (up to a full device-id buffer).
    const std::size_t size = random() % 4 == 0 ? random() % 4300 : random() % (wire.size() + 24);
    const std::size_t old = wire.size();
    wire.resize(size);
    for (std::size_t i = old; i < size; ++i) wire[i] = static_cast<std::uint8_t>(random());
    const int flips = static_cast<int>(random() % 6);
    // The emptiness test also keeps the modulo from dividing by zero.
    for (int i = 0; i < flips && !wire.empty(); ++i) wire[random() % wire.size()] = static_cast<std::uint8_t>(random());
    // Device-chosen lengths at their extremes.
    if (wire.size() >= 18 && random() % 3 == 0) {
        const std::uint32_t lengths[] = {0, 1, 2, 3, 0xFF, 0x1000, 0xFFFF, static_cast<std::uint32_t>(random())};
        // Bytes 16 and 17 hold the device-id length, hence the minimum of 18 bytes above.
        put16(wire, 16, lengths[random() % 8] & 0xFFFF);
    }
    if (wire.size() >= 28 && random() % 3 == 0) {
        const std::uint32_t lengths[] = {
            0, 36, 37, 0xFFFFFFF0u, 0xFFFFFFFFu, 0x7FFFFFFF, static_cast<std::uint32_t>(random())};
        // Bytes 24 to 27 are where a notify reply has its interrupt length; the other kinds simply
        // get four more odd bytes there.
        put32(wire, 24, lengths[random() % 7]);
    }
    // Mostly a length field that agrees, so that the readers see the reply.
    if (wire.size() >= 16 && random() % 4 != 0) put32(wire, 12, static_cast<std::uint32_t>(wire.size() - 16));

    // Copied because `wire` may keep spare capacity after a cut, and a read into that could go
    // unnoticed.
    std::vector<std::uint8_t> datagram(wire.begin(), wire.end());
    // The mutations were made in wire order, while the judge and the readers below take host
    // order.
    zrnpSwapReply(datagram.data(), datagram.size());
    // The command comes from the datagram itself, or is 0 when there is no byte 5 to read.
    ZRNP_Header request = zrnpPlainRequest(datagram.size() > 5 ? datagram[5] : 0);
    // Stores to a volatile cannot be optimized away, so each result counts as used. The readers
    // below run whatever the judge says, and so also meet replies that an exchange would have
    // dropped.
    volatile std::int32_t sink = zrnpJudgeReply(datagram.data(), datagram.size(), request);
    std::uint8_t mac[6];
    sink = zrnpReadNICInfo(datagram.data(), datagram.size(), mac);
    // From room for the terminating zero alone up to more than the longest datagram, 4299 bytes,
    // can fill.
    const std::uint32_t sizes[] = {1, 2, 18, 256, 1024, 5000};
    std::vector<char> text(sizes[random() % 6]);
    sink = zrnpReadDeviceID(datagram.data(), datagram.size(), text.data(), static_cast<std::uint32_t>(text.size()));
    // An abort ends the child by a signal, which sweep() counts as a crash.
    if (std::memchr(text.data(), 0, text.size()) == nullptr) std::abort();  // the text must end inside
    std::uint16_t v;
    sink = zrnpReadVersion(datagram.data(), datagram.size(), &v);
    std::uint32_t a;
    sink = zrnpReadServiceAttribute(datagram.data(), datagram.size(), &a);
    (void)sink;
}

// Returns the number of batches that did not end normally. A crash costs the rest of its own batch
// only, as the next one starts in a new child.
int sweep(int packets, int batches, unsigned seed) {
    int crashes = 0;
    // Integer division: 20000 packets in 20 batches give 1000 each, and a remainder would be
    // dropped, which is why the closing line prints the product.
    const int perBatch = packets / batches;
    for (int b = 0; b < batches; ++b) {
        // Empties the buffer before the fork, so that the child holds no copy of rows still
        // waiting to be printed.
        std::fflush(stdout);
        const pid_t child = ::fork();
        if (child == 0) {
            // Each batch has a seed of its own, so the one printed for a crash is enough to repeat
            // that batch without the earlier ones.
            std::mt19937 random(seed + static_cast<unsigned>(b));
            for (int i = 0; i < perBatch; ++i) tryReply(random);
            // Leaves without the exit handlers and static destructors inherited from the parent.
            std::_Exit(0);
        }
        int status = 0;
        // A failed fork counts as a crash too; testing it first keeps waitpid from being called
        // with -1, which would wait for any child.
        if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            ++crashes;
            std::printf("batch %d (seed %u) crashed\n", b, seed + static_cast<unsigned>(b));
        }
    }
    std::printf("packets tried %d, crashes %d\n", perBatch * batches, crashes);
    return crashes;
}

}  // namespace

int main() {
    int failures = 0;
    const int table = runTable(failures);
    // Needs no sockets, so it runs even when the table was skipped.
    const int crashes = sweep(20000, 20, 0x5EED);
    // Crashes and failed rows outrank a skip: 77 is returned only when neither occurred.
    if (crashes != 0 || failures != 0) return 1;
    return table;
}
