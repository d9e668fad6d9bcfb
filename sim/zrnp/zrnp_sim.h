// The scanners' side of ZRNP for tests: N simulated network scanners on loopback addresses, each
// answering unicast on a socket bound to its own address and the responder's port, and one wildcard
// socket on the same port that takes broadcasts (each scanner answers a discover from its own
// socket, so replies always come from the scanner's address). Faults are scripted per scanner and
// command. Every request is logged decoded.
//
// The responder writes its packets byte by byte in wire order and shares no code with the client
// (selector/common), so that a fault in the client's converters is not mirrored here.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zrnp_sim {

inline constexpr std::size_t kInterruptDataBytes = 36;

struct Scanner {
    std::string address;  // dotted IPv4 in 127.0.0.0/8
    std::uint8_t mac[6] = {};
    std::string deviceId;  // IEEE 1284 text, e.g. "MFG:Pelva;MDL:SIM-NET1;SOJ:ZRNPe;"
    std::uint16_t version = 0x0100;
    std::uint32_t attribute = 0x80000000u;
    // Notify side.
    std::uint32_t stamp = 0x5EED0001;  // handed out in every notify reply
    // Status answered per sub-command (index 0..5): each request takes the next, the last repeats;
    // empty: 0.
    std::vector<std::uint16_t> statusScript[6];
    std::uint8_t interruptData[kInterruptDataBytes] = {};
};

// "MFG:Pelva;MDL:<model>;SOJ:<services>;"
std::string deviceIdFor(const std::string& model, const std::string& services = "ZRNPe");

enum class FaultKind {
    Silence,          // no reply
    Spoof,            // a forged reply from `address` (right sequence, payload inverted, error field
                      // `value`), then the real one
    WrongWord,        // reply word without bit 15
    WrongSequence,    // sequence + 1
    WrongSession,     // session + 1
    Error,            // error field `value`; with `foreignSequence` the sequence is the request's + 1
    Short,            // only the first `value` (< 16) bytes
    BadLength,        // length field one more than the payload
    Oversize,         // the reply padded or cut to `value` (> 16) bytes, length field consistent
    DeviceIdLength,   // the device-id length field is `value`; the datagram holds the real text
    InterruptLength,  // the notify reply's L is `value`; the datagram holds the 36 bytes
    Duplicate,        // the reply twice
    Late,             // the reply after `value` milliseconds
};

inline constexpr int kAlways = -1;
inline constexpr int kAnyCommand = -1;

struct Fault {
    FaultKind kind = FaultKind::Silence;
    int command = kAnyCommand;     // command byte, or kAnyCommand
    int count = 1;                 // replies it changes, or kAlways
    int subCommand = kAnyCommand;  // notify only: the sub-command whose replies it changes, or any
    std::uint32_t value = 0;
    bool foreignSequence = false;
    std::string address;  // Spoof: the forger's address
};

// "KIND[:VALUE][@COMMAND][*COUNT|*always]"; kinds: silence spoof wrong-word wrong-sequence
// wrong-session error error-foreign short bad-length oversize deviceid-length interrupt-length
// duplicate late. Spoof's value is the forger's address. nullopt and a reason on a bad text.
std::optional<Fault> parseFault(const std::string& text, std::string* error = nullptr);

struct LoggedRequest {
    std::string scanner;      // the scanner that received it ("*" when only the wildcard socket did)
    std::string from;         // sender "ip:port"
    std::string to;           // the address the datagram was sent to (a broadcast, a group, a host)
    std::size_t size = 0;     // datagram bytes
    bool wellFormed = false;  // magic, kind 2 and a length field matching the size
    int command = -1;
    int subCommand = -1;  // notify only
    int sequence = -1;
    int session = -1;
    std::uint32_t stamp = 0;       // notify only
    std::string hostName;          // notify only, UTF-8
    std::string applicationInfo;   // notify only, the bytes as sent
    std::string describe() const;  // one line
};

class Responder {
public:
    // Binds every scanner and the wildcard socket on `port` (0: a free port chosen once for all).
    // Null and a reason when a socket cannot be had or an address is refused.
    static std::unique_ptr<Responder> start(std::vector<Scanner> scanners, std::uint16_t port, std::string* error);
    ~Responder();
    Responder(const Responder&) = delete;
    Responder& operator=(const Responder&) = delete;

    std::uint16_t port() const;

    // False when no scanner has this address (or the fault's spoof address cannot be bound).
    bool addFault(const std::string& scanner, const Fault& fault, std::string* error = nullptr);
    void clearFaults();
    // The next notify reply of the scanner carries this interrupt data and status (a panel event).
    bool raiseEvent(const std::string& scanner, const std::uint8_t data[kInterruptDataBytes], std::uint16_t status);
    // The scanner leaves its address for another one (its socket is bound anew).
    bool move(const std::string& scanner, const std::string& newAddress, std::string* error = nullptr);

    std::vector<LoggedRequest> log() const;
    // Requests logged for a scanner, optionally of one command.
    std::size_t requestCount(const std::string& scanner, int command = kAnyCommand) const;
    void clearLog();

private:
    struct State;
    explicit Responder(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

// Binds a UDP socket to address:0 and closes it: whether this sandbox lets us use the address.
bool canBind(const std::string& address, std::string* error = nullptr);

}  // namespace zrnp_sim
