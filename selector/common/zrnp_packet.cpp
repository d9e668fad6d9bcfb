/*
 * Turns ZRNP packets between host and wire order by reversing the bytes of listed integer fields
 * in place. Reversal undoes itself, so one request table serves both directions; the direction is
 * needed just to read the command before anything is turned. The public converters turn the header
 * first and then the fields found for the command, and these swaps pass through swapAt, which
 * skips a field that does not fit. The send functions convert, send and convert back, while the
 * receive function converts what arrived.
 */
#include "selector/common/zrnp_packet.h"

#include <sys/socket.h>

#include <array>
#include <cstring>

namespace {

// Offsets count from the start of the packet, header included, so 16 is the first payload byte.
struct SwapField {
    std::uint16_t offset;
    std::uint8_t width;  // 2 or 4
};

// One row per command: the payload fields converted besides the header.
struct SwapRule {
    std::uint8_t command;
    // Slots of fields in use. The unused ones hold {0, 0}, which swapAt would treat as a four-byte
    // field at offset 0 and so turn the magic back; loops must stop at count.
    std::uint8_t count;
    std::array<SwapField, 4> fields;
};

constexpr SwapField u16(std::uint16_t offset) { return {offset, 2}; }
constexpr SwapField u32(std::uint16_t offset) { return {offset, 4}; }

constexpr SwapRule kNotifyRequestRule{kZrnpNotify, 4, {u16(16), u32(20), u32(88), u32(112)}};

// Requests. Notify is converted by kNotifyRequestRule only for sub-commands 0 to 5.
constexpr std::array<SwapRule, 10> kRequestRules{{
    {kZrnpDiscover, 0, {}},
    {kZrnpCommand10, 2, {u32(16), u32(20)}},
    {kZrnpCommand11, 0, {}},
    {kZrnpCommand12, 0, {}},
    {kZrnpCommand20, 0, {}},
    {kZrnpCommand21, 0, {}},
    {kZrnpDeviceId, 1, {u32(16)}},
    {kZrnpCommand31, 0, {}},
    {kZrnpVersion, 0, {}},
    {kZrnpServiceAttribute, 0, {}},
}};

// Replies. Notify has its own reader (its last field lies after the device-chosen length L);
// commands not listed, 0x11 and 0x31 included, convert their header only.
constexpr std::array<SwapRule, 8> kReplyRules{{
    {kZrnpDiscover, 2, {u16(16), u16(18)}},
    {kZrnpCommand12, 2, {u16(16), u16(18)}},
    {kZrnpDeviceId, 1, {u16(16)}},
    {kZrnpCommand20, 1, {u16(16)}},
    {kZrnpVersion, 1, {u16(16)}},
    {kZrnpServiceAttribute, 1, {u32(16)}},
    {kZrnpCommand10, 1, {u32(16)}},
    {kZrnpCommand21, 1, {u32(16)}},
}};

constexpr std::array<SwapField, 6> kHeaderFields{{u32(0), u16(4), u16(6), u16(8), u16(10), u32(12)}};

void swapAt(std::uint8_t* packet, std::size_t size, std::size_t offset, std::size_t width) {
    // Testing offset first keeps the subtraction from wrapping. With size 19 a u16 at 18 has one
    // byte left and stays untouched.
    if (offset > size || width > size - offset) return;
    std::uint8_t* at = packet + offset;
    if (width == 2) {
        std::swap(at[0], at[1]);
    } else {
        std::swap(at[0], at[3]);
        std::swap(at[1], at[2]);
    }
}

void swapField(std::uint8_t* packet, std::size_t size, SwapField field) {
    swapAt(packet, size, field.offset, field.width);
}

void swapFields(std::uint8_t* packet, std::size_t size, const SwapField* fields, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) swapField(packet, size, fields[i]);
}

void swapHeader(std::uint8_t* packet, std::size_t size) {
    swapFields(packet, size, kHeaderFields.data(), kHeaderFields.size());
}

template <std::size_t N>
const SwapRule* ruleFor(const std::array<SwapRule, N>& rules, std::uint8_t command) {
    for (const SwapRule& rule : rules)
        if (rule.command == command) return &rule;
    return nullptr;
}

// A host-order u16, or the byte-swapped value when the packet is in wire order.
std::uint16_t readU16(const std::uint8_t* packet, std::size_t offset, bool wireOrder) {
    std::uint16_t value;
    // memcpy because the address need not be aligned for a u16; the callers check first that both
    // bytes are there.
    std::memcpy(&value, packet + offset, sizeof value);
    if (wireOrder) value = ntohs(value);
    return value;
}

// Gives the right value only after the field has been turned to host order.
std::uint32_t readHostU32(const std::uint8_t* packet, std::size_t offset) {
    std::uint32_t value;
    std::memcpy(&value, packet + offset, sizeof value);
    return value;
}

// The request's command byte and, for notify, whether its payload is converted; read from the
// order the packet is in now.
struct RequestShape {
    std::uint8_t command = 0;
    bool notifyFields = false;
};

RequestShape requestShape(const std::uint8_t* packet, std::size_t size, ZrnpDirection direction) {
    RequestShape shape;
    if (size < sizeof(ZRNP_Header)) return shape;
    const bool wireOrder = direction == ZrnpDirection::ToHost;
    // The low byte drops the device kind: 0x0232 gives 0x32.
    shape.command = static_cast<std::uint8_t>(readU16(packet, offsetof(ZRNP_Header, command), wireOrder) & 0xFF);
    // status starts at 18, so this asks for both sub-command bytes. A shorter notify keeps
    // notifyFields false and gets its header converted alone.
    if (shape.command == kZrnpNotify && size >= offsetof(ZRNP_NotifyPacket, status))
        shape.notifyFields =
            readU16(packet, offsetof(ZRNP_NotifyPacket, subCommand), wireOrder) <= kZrnpLastConvertedSubCommand;
    return shape;
}

void swapRequest(void* packet, std::size_t size, ZrnpDirection direction) {
    auto* bytes = static_cast<std::uint8_t*>(packet);
    // Must come before swapHeader, which turns the command word and so would make the direction
    // wrong for reading it.
    const RequestShape shape = requestShape(bytes, size, direction);
    swapHeader(bytes, size);
    if (size < sizeof(ZRNP_Header)) return;
    if (shape.command == kZrnpNotify) {
        if (shape.notifyFields) swapFields(bytes, size, kNotifyRequestRule.fields.data(), kNotifyRequestRule.count);
        return;
    }
    if (const SwapRule* rule = ruleFor(kRequestRules, shape.command))
        swapFields(bytes, size, rule->fields.data(), rule->count);
}

// Notify reply: status, stamp and L, then the application-info length after the L bytes of
// interrupt data when it lies inside the datagram (L is the device's, up to 0xFFFFFFFF).
void swapNotifyReply(std::uint8_t* packet, std::size_t size) {
    constexpr std::array<SwapField, 3> fields{{u16(18), u32(20), u32(24)}};
    swapFields(packet, size, fields.data(), fields.size());
    // L occupies bytes 24 to 27; in a shorter reply it was not converted and cannot be used.
    if (size < kZrnpNotifyReplyInterruptOffset) return;
    const std::uint64_t interruptLength = readHostU32(packet, 24);
    // The sum is made in 64 bits. L = 36 gives 64 and needs a datagram of 68 bytes; L = 0xFFFFFFFF
    // gives 0x10000001B, which fails the size test instead of wrapping to 27.
    const std::uint64_t after = kZrnpNotifyReplyInterruptOffset + interruptLength;
    if (after + 4 <= size) swapAt(packet, size, static_cast<std::size_t>(after), 4);
}

ssize_t sendConverted(int socket, void* request, std::size_t length, const sockaddr_in& to,
                      void (*swap)(void*, std::size_t, ZrnpDirection)) {
    swap(request, length, ZrnpDirection::ToWire);
    const ssize_t sent = ::sendto(socket, request, length, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    // Runs after a failed send too, so the caller can send the same buffer again.
    swap(request, length, ZrnpDirection::ToHost);
    return sent;
}

}  // namespace

void zrnpSwapRequest(void* packet, std::size_t size, ZrnpDirection direction) { swapRequest(packet, size, direction); }

void zrnpSwapRequest2(void* packet, std::size_t size, ZrnpDirection direction) { swapRequest(packet, size, direction); }

void zrnpSwapReply(void* packet, std::size_t size) {
    auto* bytes = static_cast<std::uint8_t*>(packet);
    swapHeader(bytes, size);
    if (size < sizeof(ZRNP_Header)) return;
    // The header is already in host order here, hence false.
    const auto command = static_cast<std::uint8_t>(readU16(bytes, offsetof(ZRNP_Header, command), false) & 0xFF);
    if (command == kZrnpNotify) {
        swapNotifyReply(bytes, size);
        return;
    }
    if (const SwapRule* rule = ruleFor(kReplyRules, command)) swapFields(bytes, size, rule->fields.data(), rule->count);
}

ssize_t zrnpSendTo(int socket, void* request, std::size_t length, const sockaddr_in& to) {
    return sendConverted(socket, request, length, to, zrnpSwapRequest);
}

ssize_t zrnpSendTo2(int socket, void* request, std::size_t length, const sockaddr_in& to) {
    return sendConverted(socket, request, length, to, zrnpSwapRequest2);
}

ssize_t zrnpRecvFrom(int socket, void* buffer, std::size_t size, sockaddr_in* from) {
    sockaddr_in sender{};
    socklen_t senderLength = sizeof sender;
    const ssize_t received = ::recvfrom(socket, buffer, size, 0, reinterpret_cast<sockaddr*>(&sender), &senderLength);
    // Uses the count received, not the buffer size, so older bytes behind a short datagram stay as
    // they were. Nothing is converted on an error or an empty datagram.
    if (received > 0) zrnpSwapReply(buffer, static_cast<std::size_t>(received));
    if (from) *from = sender;
    return received;
}
