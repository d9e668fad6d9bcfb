#include "devices/tables/tv_scramble.h"

#include <array>
#include <bit>
#include <cstring>

#include "devices/tables/tv_format.h"

namespace fennow {
namespace {

constexpr std::array<uint32_t, 256> makeLastByteTerms() {
    std::array<uint32_t, 256> t{};
    for (uint32_t b = 0; b < 256; ++b) t[b] = (b * kSumWeight[3]) % kSumModulus;
    return t;
}
constexpr std::array<uint32_t, 256> kLastByteTerm = makeLastByteTerms();

constexpr uint32_t kGroupAddend = kSumAdd[0] * kSumWeight[0] + kSumAdd[1] * kSumWeight[1] + kSumAdd[2] * kSumWeight[2];

uint32_t feedback(uint32_t key) {
    uint32_t x = key & kFeedbackTaps;
    x ^= x >> 16;
    x ^= x >> 8;
    x ^= x >> 4;
    x ^= x >> 2;
    x ^= x >> 1;
    return x & 1;
}

uint32_t nextKey(uint32_t key) { return key << 1 | feedback(key); }

std::array<uint8_t, 4> laneSums(const uint8_t* body, size_t n) {
    // Bytewise adds without carries between bytes: eight lane sums at once, folded to four.
    constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7FULL;
    constexpr uint64_t kHigh = 0x8080808080808080ULL;
    uint64_t acc = 0;
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t w;
        std::memcpy(&w, body + i, 8);
        if constexpr (std::endian::native == std::endian::big) w = __builtin_bswap64(w);
        acc = ((acc & kLow7) + (w & kLow7)) ^ ((acc ^ w) & kHigh);
    }
    std::array<uint8_t, 4> s{};
    for (int j = 0; j < 4; ++j) s[j] = static_cast<uint8_t>((acc >> (8 * j)) + (acc >> (8 * (j + 4))));
    for (; i < n; ++i) s[i & 3] = static_cast<uint8_t>(s[i & 3] + body[i]);
    return s;
}

std::array<uint8_t, 4> keyBytes(const uint8_t* trailer, const std::array<uint8_t, 4>& lanes) {
    std::array<uint8_t, 4> k{};
    for (int j = 0; j < 4; ++j) k[kKeyByteOfLane[j]] = static_cast<uint8_t>(trailer[kTrailerByteOfLane[j]] ^ lanes[j]);
    return k;
}

uint32_t keyOf(const std::array<uint8_t, 4>& k) {
    return uint32_t{k[0]} | uint32_t{k[1]} << 8 | uint32_t{k[2]} << 16 | uint32_t{k[3]} << 24;
}

void writeCheck(uint8_t* trailer, const std::array<uint8_t, 4>& k, uint32_t sum) {
    for (int i = 0; i < 4; ++i) trailer[i] = static_cast<uint8_t>(k[i] - static_cast<uint8_t>(sum >> (8 * i)));
}

// XORs the body with the key stream eight bytes at a time. The feedback taps lie at least 27 bits
// deep, so the next eight key bits all follow from the register as it stands.
void xorKeyStream(uint8_t* body, size_t n, uint32_t key) {
    uint64_t r = key;
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const uint64_t fresh = ((r >> 24) ^ (r >> 23) ^ (r >> 21) ^ (r >> 19)) & 0xFF;
        const uint64_t next = r << 8 | fresh;
        uint64_t mask = 0;
        for (int j = 0; j < 8; ++j) mask |= ((next >> (8 - j)) & 0xFF) << (8 * j);
        uint64_t w;
        std::memcpy(&w, body + i, 8);
        if constexpr (std::endian::native == std::endian::big) mask = __builtin_bswap64(mask);
        w ^= mask;
        std::memcpy(body + i, &w, 8);
        r = next;
    }
    auto k = static_cast<uint32_t>(r);
    for (; i < n; ++i) {
        body[i] ^= static_cast<uint8_t>(k);
        k = nextKey(k);
    }
}

bool validLength(size_t length) { return length > 0 && length % 4 == 0; }

}  // namespace

uint32_t bodySum(const uint8_t* body, size_t length) {
    uint64_t lane0 = 0, lane1 = 0, lane2 = 0, last = 0;
    for (size_t i = 0; i + 4 <= length; i += 4) {
        lane0 += body[i];
        lane1 += body[i + 1];
        lane2 += body[i + 2];
        last += kLastByteTerm[body[i + 3]];
    }
    const uint64_t groups = length / 4;
    return static_cast<uint32_t>(kSumStart + lane0 * kSumWeight[0] + lane1 * kSumWeight[1] + lane2 * kSumWeight[2] +
                                 last + groups * kGroupAddend);
}

bool descramble(uint8_t* data, size_t length) {
    if (!data || !validLength(length)) return false;
    const size_t n = length - kTrailerBytes;
    uint8_t* trailer = data + n;
    const auto k = keyBytes(trailer, laneSums(data, n));
    xorKeyStream(data, n, keyOf(k));
    writeCheck(trailer, k, bodySum(data, n));
    return true;
}

bool descrambleReference(uint8_t* data, size_t length) {
    if (!data || !validLength(length)) return false;
    const size_t n = length - kTrailerBytes;
    uint8_t* trailer = data + n;
    std::array<uint8_t, 4> lanes{};
    for (size_t i = 0; i < n; ++i) lanes[i % 4] = static_cast<uint8_t>(lanes[i % 4] + data[i]);
    const auto k = keyBytes(trailer, lanes);
    uint32_t key = keyOf(k);
    for (size_t i = 0; i < n; ++i) {
        data[i] ^= static_cast<uint8_t>(key & 0xFF);
        key = nextKey(key);
    }
    uint32_t sum = kSumStart;
    for (size_t i = 0; i < n; i += 4) {
        sum += (data[i] + kSumAdd[0]) * kSumWeight[0] + (data[i + 1] + kSumAdd[1]) * kSumWeight[1] +
               (data[i + 2] + kSumAdd[2]) * kSumWeight[2] + (data[i + 3] * kSumWeight[3]) % kSumModulus;
    }
    writeCheck(trailer, k, sum);
    return true;
}

bool scramble(uint8_t* data, size_t length) {
    if (!data || !validLength(length)) return false;
    const size_t n = length - kTrailerBytes;
    // The key is the check sum of the plain body, so a descrambled trailer reads zero.
    const uint32_t key = bodySum(data, n);
    xorKeyStream(data, n, key);
    const auto lanes = laneSums(data, n);
    uint8_t* trailer = data + n;
    for (int j = 0; j < 4; ++j)
        trailer[kTrailerByteOfLane[j]] =
            static_cast<uint8_t>(static_cast<uint8_t>(key >> (8 * kKeyByteOfLane[j])) ^ lanes[j]);
    return true;
}

}  // namespace fennow
