// Wire-order replies as a scanner sends them, for the fault table and the fuzz target's seeds.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace zrnp_replies {

using Bytes = std::vector<std::uint8_t>;

// Keeps the low 16 bits of v, high byte first. Both bytes must already exist in b, as nothing is
// resized.
inline void put16(Bytes& b, std::size_t at, std::uint32_t v) {
    b[at] = static_cast<std::uint8_t>(v >> 8);
    b[at + 1] = static_cast<std::uint8_t>(v);
}
inline void put32(Bytes& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
}

// Builds the header over a zeroed payload. Byte 4 is request kind 0x02 with the reply bit, and
// error and session stay 0.
inline Bytes reply(std::uint8_t command, std::size_t payload, std::uint16_t sequence = 0) {
    Bytes b(16 + payload, 0);
    std::memcpy(b.data(), "ZRNP", 4);
    b[4] = 0x82;
    b[5] = command;
    put16(b, 8, sequence);
    put32(b, 12, static_cast<std::uint32_t>(payload));
    return b;
}

inline Bytes discover() {
    Bytes b = reply(0x01, 16);
    put16(b, 16, 1);
    put16(b, 18, 0x0800);
    b[20] = 6;
    b[21] = 4;
    const std::uint8_t mac[6] = {0x00, 0x80, 0x92, 0x5a, 0x00, 0x01};
    std::memcpy(b.data() + 22, mac, 6);
    const std::uint8_t ip[4] = {127, 0, 0, 2};
    std::memcpy(b.data() + 28, ip, 4);
    return b;
}

// The length at 16 counts its own two bytes: the default text has 33 characters, so it holds 35.
// No terminating zero is sent.
inline Bytes deviceId(const std::string& text = "MFG:Pelva;MDL:SIM-NET1;SOJ:ZRNPe;") {
    Bytes b = reply(0x30, 2 + text.size());
    put16(b, 16, static_cast<std::uint32_t>(text.size() + 2));
    std::memcpy(b.data() + 18, text.data(), text.size());
    return b;
}

inline Bytes version() {
    Bytes b = reply(0x50, 2);
    put16(b, 16, 0x0105);
    return b;
}

inline Bytes serviceAttribute() {
    Bytes b = reply(0x52, 4);
    put32(b, 16, 0x80000000u);
    return b;
}

// The datagram is 68 bytes with 36 bytes of data whatever interruptLength says, so a caller can
// make L disagree with what follows. The last four bytes stay zero.
inline Bytes notify(std::uint32_t interruptLength = 36) {
    Bytes b = reply(0x32, 12 + 36 + 4, 9);
    put16(b, 18, 3);
    put32(b, 20, 0x5EED0001);
    put32(b, 24, interruptLength);
    for (std::size_t i = 0; i < 36; ++i) b[28 + i] = static_cast<std::uint8_t>(0xA0 + i);
    return b;
}

}  // namespace zrnp_replies
