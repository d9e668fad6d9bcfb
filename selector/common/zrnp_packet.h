// ZRNP wire records and their byte order. Every integer is big-endian on the wire; in memory the
// packets are kept in host order and converted in place around each send and receive, by one rule
// table per command (zrnp_packet.cpp).
#pragma once

#include <netinet/in.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>

// The default UDP port; the transport setting (zrnp_transport.h) may move it for tests.
inline constexpr std::uint16_t kZrnpPort = 8612;
// "ZRNP" read as a big-endian u32.
inline constexpr std::uint32_t kZrnpMagic = 0x5A524E50;
// Requests carry device kind 2; a reply has the request's word with bit 15 set.
inline constexpr std::uint8_t kZrnpRequestKind = 0x02;
inline constexpr std::uint16_t kZrnpReplyBit = 0x8000;

// Command bytes (the low byte of the kind-and-command word).
enum ZrnpCommand : std::uint8_t {
    kZrnpDiscover = 0x01,
    kZrnpCommand10 = 0x10,  // the six commands below are known to the converters but never sent
    kZrnpCommand11 = 0x11,
    kZrnpCommand12 = 0x12,
    kZrnpCommand20 = 0x20,
    kZrnpCommand21 = 0x21,
    kZrnpDeviceId = 0x30,
    kZrnpCommand31 = 0x31,
    kZrnpNotify = 0x32,
    kZrnpVersion = 0x50,
    kZrnpServiceAttribute = 0x52,
};

constexpr std::uint16_t zrnpRequestWord(std::uint8_t command) {
    return static_cast<std::uint16_t>(kZrnpRequestKind << 8 | command);
}
inline constexpr std::uint16_t kZrnpNotifyWord = zrnpRequestWord(kZrnpNotify);  // 0x0232

struct ZRNP_Header {
    std::uint32_t magic;     // kZrnpMagic
    std::uint16_t command;   // device kind << 8 | command byte, one word
    std::uint16_t error;     // 0 in requests; a reply's error code
    std::uint16_t sequence;  // a reply must repeat the request's
    std::uint16_t session;   // a reply must repeat the request's
    std::uint32_t length;    // payload bytes after the header
};
static_assert(sizeof(ZRNP_Header) == 16);
static_assert(offsetof(ZRNP_Header, command) == 4 && offsetof(ZRNP_Header, error) == 6);
static_assert(offsetof(ZRNP_Header, sequence) == 8 && offsetof(ZRNP_Header, session) == 10);
static_assert(offsetof(ZRNP_Header, length) == 12);

inline constexpr std::size_t kZrnpHostNameBytes = 64;  // 32 UTF-16BE units, zero-padded
inline constexpr std::uint32_t kZrnpNotifyInterruptLength = 20;

// The notify request of the event-size-32 layout, the only one sent; M bytes of application info
// follow it, so a request is 116 + M bytes with a payload length of 100 + M.
struct ZRNP_NotifyPacket {
    ZRNP_Header header;
    std::uint16_t subCommand;
    std::uint16_t status;  // always 0
    std::uint32_t stamp;   // handed out by the scanner at registration, or 0
    std::uint8_t hostName[kZrnpHostNameBytes];
    std::uint32_t interruptLength;  // always kZrnpNotifyInterruptLength
    std::uint8_t interruptData[kZrnpNotifyInterruptLength];
    std::uint32_t applicationInfoLength;  // M
};
static_assert(sizeof(ZRNP_NotifyPacket) == 116);
static_assert(offsetof(ZRNP_NotifyPacket, subCommand) == 16 && offsetof(ZRNP_NotifyPacket, status) == 18);
static_assert(offsetof(ZRNP_NotifyPacket, stamp) == 20 && offsetof(ZRNP_NotifyPacket, hostName) == 24);
static_assert(offsetof(ZRNP_NotifyPacket, interruptLength) == 88);
static_assert(offsetof(ZRNP_NotifyPacket, interruptData) == 92);
static_assert(offsetof(ZRNP_NotifyPacket, applicationInfoLength) == 112);

// Notify sub-commands 0 to 5 have converted payload fields; higher ones only their header.
inline constexpr std::uint16_t kZrnpLastConvertedSubCommand = 5;

// Reply offsets read by the suite.
inline constexpr std::size_t kZrnpDiscoverMacOffset = 22;      // 6 bytes
inline constexpr std::size_t kZrnpDiscoverAddressOffset = 28;  // 4 bytes, network order
inline constexpr std::size_t kZrnpDiscoverReplySize = 32;
inline constexpr std::size_t kZrnpDeviceIdLengthOffset = 16;  // u16, counting its own two bytes
inline constexpr std::size_t kZrnpDeviceIdTextOffset = 18;
inline constexpr std::size_t kZrnpNotifyReplyInterruptOffset = 28;

enum class ZrnpDirection { ToWire, ToHost };

// In-place converters. Each converts the header fields and the payload fields of its command's
// row that lie wholly inside `size` bytes; nothing past `size` is touched. The request converters
// read the command (and the notify sub-command) in the order they are in before the call.
// zrnpSwapRequest2 is the converter of the event-size-32 notify layout; for every other command
// it answers as zrnpSwapRequest, and zrnpSwapRequest converts a notify by the same layout, the only
// one there is.
void zrnpSwapRequest(void* packet, std::size_t size, ZrnpDirection direction);
void zrnpSwapRequest2(void* packet, std::size_t size, ZrnpDirection direction);
// A received datagram of `size` bytes, wire order to host order.
void zrnpSwapReply(void* packet, std::size_t size);

// Convert the request to wire order, send it to `to`, convert it back; the send's result.
ssize_t zrnpSendTo(int socket, void* request, std::size_t length, const sockaddr_in& to);
ssize_t zrnpSendTo2(int socket, void* request, std::size_t length, const sockaddr_in& to);
// Receive one datagram (at most `size` bytes; a longer one is cut) and convert the bytes received
// to host order; the receive's result. `from` (optional) gets the sender's address.
ssize_t zrnpRecvFrom(int socket, void* buffer, std::size_t size, sockaddr_in* from);
