// Packed tables, the LZW decoder and the block scrambler, on buffers made with the writer.
#include "devices/tables/tv_packed.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "devices/lld/runtime/zrvs.h"
#include "devices/tables/tv_bytes.h"
#include "devices/tables/tv_format.h"
#include "devices/tables/tv_lzw.h"
#include "devices/tables/tv_scramble.h"
#include "devices/tables/writer/tv_writer.h"

namespace {

using namespace fennow;
using namespace fennow::writer;

std::vector<uint8_t> encoded(const PackedTable& t) {
    std::vector<uint8_t> out;
    std::string error;
    EXPECT_TRUE(encodePackedTable(t, out, &error)) << error;
    return out;
}

// A packed table in a runtime-library block, as the file loader hands it over.
class Packed {
public:
    explicit Packed(const std::vector<uint8_t>& bytes) : size_(bytes.size()) {
        in_ = static_cast<uint8_t*>(ZRVSNewPTRX(size_));
        std::memcpy(in_, bytes.data(), size_);
    }
    explicit Packed(const PackedTable& t) : Packed(encoded(t)) {}
    ~Packed() {
        if (out_ != in_) ZRVSDisposePTRX(out_);
        ZRVSDisposePTRX(in_);
    }
    uint8_t* unpack() { return out_ = unpackTable(in_, size_); }
    bool unpackAndConvert() {
        if (!unpack()) return false;
        PackedHeader h;
        return readPackedHeader(out_, SIZE_MAX, h) && convertToHostOrder(out_, h.length);
    }
    uint8_t* in() const { return in_; }
    uint8_t* out() const { return out_; }
    // Numbers of the result in its stored order, as its magic tells.
    bool big() const {
        PackedHeader h;
        return readPackedHeader(out_, SIZE_MAX, h) && h.bigEndian;
    }
    uint32_t word(size_t offset) const { return load32(out_ + offset, big()); }
    uint16_t half(size_t offset) const { return load16(out_ + offset, big()); }
    uint32_t length() const { return word(4); }
    uint32_t offsetOf(uint32_t entry) const { return word(kPackedHeaderBytes + 8 * entry + 4); }

private:
    uint8_t* in_ = nullptr;
    uint8_t* out_ = nullptr;
    size_t size_;
};

std::vector<uint16_t> shorts(const Packed& p, uint32_t entry, size_t n) {
    std::vector<uint16_t> v;
    for (size_t i = 0; i < n; ++i) v.push_back(p.half(p.offsetOf(entry) + 2 * i));
    return v;
}

PackedTable table(std::vector<PackedItem> items) {
    PackedTable t;
    t.items = std::move(items);
    return t;
}

TEST(PackedTable, WithoutFlagsComesBackAsTheSameBuffer) {
    const std::vector<uint8_t> bytes = encoded(table({arrayItem(2, {5, 6}), inlineItem(9), rawItem({1, 2, 3})}));
    Packed p(bytes);
    ASSERT_EQ(p.unpack(), p.in());
    EXPECT_EQ(std::vector<uint8_t>(p.out(), p.out() + bytes.size()), bytes);
}

TEST(PackedTable, CompressedComesBackAsANewBuffer) {
    PackedTable t = table({arrayItem(4, {1, 2, 3, 4, 5}), rawItem(std::vector<uint8_t>(100, 7))});
    const std::vector<uint8_t> plain = encoded(t);
    t.compress = true;
    Packed p(t);
    ASSERT_NE(p.unpack(), nullptr);
    EXPECT_NE(p.out(), p.in());
    EXPECT_EQ(p.length(), plain.size());
    EXPECT_EQ(p.word(12) & kFlagCompressed, 0u);
    EXPECT_EQ(std::memcmp(p.out() + 16, plain.data() + 16, plain.size() - 16), 0);
}

TEST(PackedTable, ScrambledComesBackInPlace) {
    PackedTable t = table({arrayItem(2, {1, 2, 3}), rawItem({4, 5})});
    const std::vector<uint8_t> plain = encoded(t);
    t.scramble = true;
    Packed p(t);
    ASSERT_EQ(p.unpack(), p.in());
    EXPECT_EQ(p.word(12), 0u);
    EXPECT_EQ(std::memcmp(p.out() + 16, plain.data() + 16, plain.size() - 16), 0);
}

TEST(PackedTable, DeltaCodedArraysWrapAtTheirWidth) {
    PackedTable t = table({arrayItem(2, {1, 1, 1}), arrayItem(2, {65535, 1}), arrayItem(1, {250, 10}),
                           arrayItem(4, {0xFFFFFFFF, 2}), rawItem({1, 2, 3}), inlineItem(7)});
    t.faults.flags = kFlagDelta;
    Packed p(t);
    ASSERT_TRUE(p.unpackAndConvert());
    EXPECT_EQ(shorts(p, 0, 3), (std::vector<uint16_t>{1, 2, 3}));
    EXPECT_EQ(shorts(p, 1, 2), (std::vector<uint16_t>{65535, 0}));
    EXPECT_EQ(p.out()[p.offsetOf(2) + 1], 4);
    EXPECT_EQ(p.word(p.offsetOf(3) + 4), 1u);
    EXPECT_EQ(p.out()[p.offsetOf(4) + 2], 6);
    EXPECT_EQ(p.word(16 + 5 * 8 + 4), 7u);
    EXPECT_EQ(p.word(12), 0u);
}

// Raw runs take the smallest multiple of 8 above their length when a parent is laid out again.
TEST(PackedTable, RebuiltParentLaysItemsOutByTheirRoom) {
    PackedTable child = table({arrayItem(2, {9, 8, 7})});
    child.compress = true;
    Packed p(table({rawItem(std::vector<uint8_t>(8, 1)), rawItem(std::vector<uint8_t>(7, 2)), nestedItem(child),
                    arrayItem(1, {3})}));
    ASSERT_NE(p.unpack(), nullptr);
    ASSERT_NE(p.out(), p.in());
    EXPECT_EQ(p.offsetOf(0), 48u);
    EXPECT_EQ(p.offsetOf(1), 64u);
    EXPECT_EQ(p.offsetOf(2), 72u);
    EXPECT_EQ(p.offsetOf(3), 72u + 32u);
    EXPECT_EQ(p.length(), 72u + 32u + 8u);
    EXPECT_EQ(p.out()[64 + 6], 2);
    EXPECT_EQ(p.out()[p.offsetOf(3)], 3);
    const uint8_t* c = p.out() + 72;
    EXPECT_EQ(load32(c + 4, p.big()), 32u);
    EXPECT_EQ(load32(c + 12, p.big()), 0u);
    EXPECT_EQ(load16(c + load32(c + 20, p.big()) + 4, p.big()), 7);
}

// Point of the test: the same table stored big-endian unpacks in its own order and converts to
// the host's, except for the tables nested two deep.
TEST(PackedTable, OtherByteOrderConvertsTheTopTableAndItsChildren) {
    PackedTable grandchild = table({arrayItem(2, {0x0102, 0x0304})});
    grandchild.delta = true;
    PackedTable child = table({arrayItem(4, {0x01020304}), nestedItem(grandchild), rawItem({1, 2, 3})});
    child.scramble = true;
    PackedTable top = table({arrayItem(2, {0x1122}), arrayItem(8, {0x0102030405060708}), inlineItem(0xAABBCCDD),
                             nestedItem(child), rawItem({5})});
    top.compress = true;
    top.bigEndian = kHostBigEndian;
    Packed host(top);
    top.bigEndian = !kHostBigEndian;
    Packed other(top);
    ASSERT_TRUE(host.unpackAndConvert());
    ASSERT_TRUE(other.unpackAndConvert());
    ASSERT_EQ(host.length(), other.length());

    const uint32_t arr8 = host.offsetOf(1);
    const uint32_t childAt = host.offsetOf(3);
    const uint32_t grandAt = childAt + load32(host.out() + childAt + 16 + 8 + 4, kHostBigEndian);
    const uint32_t grandLength = load32(host.out() + grandAt + 4, kHostBigEndian);
    for (uint32_t i = 0; i < host.length(); ++i) {
        if (i >= arr8 && i < arr8 + 8)
            EXPECT_EQ(other.out()[i], host.out()[arr8 + 7 - (i - arr8)]) << "8-byte elements are left as stored";
        else if (i >= grandAt && i < grandAt + grandLength)
            continue;
        else
            EXPECT_EQ(other.out()[i], host.out()[i]) << "byte " << i;
    }
    // Two deep: still in the stored order, but unpacked there.
    const uint8_t* g = other.out() + grandAt;
    EXPECT_EQ(load32(g, !kHostBigEndian), kPackedMagic);
    EXPECT_EQ(load32(g + 12, !kHostBigEndian), 0u);
    const uint32_t values = load32(g + 20, !kHostBigEndian);
    EXPECT_EQ(load16(g + values, !kHostBigEndian), 0x0102);
    EXPECT_EQ(load16(g + values + 2, !kHostBigEndian), 0x0304);
}

TEST(PackedTable, ConversionRefusesFlagsAndInvalidDescriptors) {
    std::vector<uint8_t> flagged = encoded(table({arrayItem(2, {1})}));
    store32(flagged.data() + 12, kFlagDelta, false);
    EXPECT_FALSE(convertToHostOrder(flagged.data(), flagged.size()));
    PackedTable bad = table({arrayItem(2, {1})});
    bad.items[0].descriptor = 0x81000000;
    std::vector<uint8_t> invalid = encoded(bad);
    EXPECT_FALSE(convertToHostOrder(invalid.data(), invalid.size()));
}

PackedTable nestedDeep(int depth) {
    PackedTable t = table({arrayItem(1, {static_cast<int64_t>(depth)})});
    for (int i = 0; i < depth; ++i) t = table({nestedItem(t)});
    return t;
}

std::vector<uint8_t> codes(const std::vector<uint32_t>& list);

TEST(PackedTable, MalformedTablesGiveNone) {
    struct Case {
        const char* name;
        PackedTable table;
        std::function<void(std::vector<uint8_t>&)> damage;
    };
    auto with = [](PackedTable t, auto edit) {
        edit(t);
        return t;
    };
    auto lzwStream = [](std::vector<uint8_t> stream) {
        PackedTable t = table({arrayItem(4, {1})});
        t.compress = true;
        t.faults.stream = std::move(stream);
        return t;
    };
    const PackedTable simple = table({arrayItem(2, {1, 2}), rawItem({1})});
    std::vector<int64_t> spread;
    for (int64_t i = 0; i < 30; ++i) spread.push_back(i * 7919 % 65536 * 65536 + i);
    PackedTable lzwChild = table({arrayItem(4, spread)});
    lzwChild.compress = true;
    const PackedTable overlapping = table({arrayItem(1, {1}), rawItem({2}), nestedItem(lzwChild)});
    auto none = [](std::vector<uint8_t>&) {};
    const Case cases[] = {
        {"invalid descriptor", with(simple, [](PackedTable& t) { t.items[1].descriptor = 0xAB000003; }), none},
        {"invalid descriptor in a nested table",
         table({nestedItem(with(simple, [](PackedTable& t) { t.items[0].descriptor = 0xC0000000; }))}), none},
        {"delta with another flag", with(simple, [](PackedTable& t) { t.faults.flags = kFlagDelta | (1u << 28); }),
         none},
        {"delta over 8-byte elements",
         with(table({arrayItem(8, {1, 2})}), [](PackedTable& t) { t.faults.flags = kFlagDelta; }), none},
        {"an item past the end", with(simple, [](PackedTable& t) { t.items[0].offset = 4096; }), none},
        {"an item inside the entry list", with(simple, [](PackedTable& t) { t.items[0].offset = 24; }), none},
        {"an item off the 8-byte grid", with(simple, [](PackedTable& t) { t.items[0].offset = 36; }), none},
        {"an array running past the end",
         with(simple, [](PackedTable& t) { t.items[0].descriptor = arrayDescriptor(2, 20); }), none},
        {"a raw run past the end", with(simple, [](PackedTable& t) { t.items[1].descriptor = kDescRaw << 24 | 8; }),
         none},
        {"more entries than the length holds", with(simple, [](PackedTable& t) { t.faults.count = 1000; }), none},
        {"an entry count that wraps", with(simple, [](PackedTable& t) { t.faults.count = 0x20000000; }), none},
        {"a length past the buffer", with(simple, [](PackedTable& t) { t.faults.length = 4096; }), none},
        {"a length not a multiple of 8", with(simple, [](PackedTable& t) { t.faults.length = 36; }), none},
        {"a length below 16", with(simple, [](PackedTable& t) { t.faults.length = 8; }), none},
        {"a length of 0xFFFFFFFF", with(simple, [](PackedTable& t) { t.faults.length = 0xFFFFFFFF; }), none},
        {"no magic", simple, [](std::vector<uint8_t>& b) { b[0] ^= 1; }},
        {"a nested table longer than its parent",
         table({nestedItem(with(simple, [](PackedTable& t) { t.faults.length = 1024; }))}), none},
        {"a nested table in the other byte order", table({nestedItem(simple)}),
         [](std::vector<uint8_t>& b) { std::reverse(b.begin() + 24, b.begin() + 28); }},
        {"nested nine deep", nestedDeep(9), none},
        {"a scrambled table without a body", with(table({}), [](PackedTable& t) { t.faults.flags = kFlagScrambled; }),
         none},
        {"an LZW code past the next free code", lzwStream(codes({kLzwClear, 65, 300, kLzwEnd})), none},
        {"a code after a clear that is no literal", lzwStream(codes({kLzwClear, 258, kLzwEnd})), none},
        {"a decompressed length not a multiple of 8", lzwStream(codes({kLzwClear, 1, 2, 3, kLzwEnd})), none},
        {"items that overlap in a parent that is rebuilt",
         with(overlapping, [](PackedTable& t) { t.items[1].descriptor = kDescRaw << 24 | 40; }), none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bytes = encoded(c.table);
        c.damage(bytes);
        Packed p(bytes);
        EXPECT_EQ(p.unpack(), nullptr);
    }
    // The same tables within the limits unpack.
    Packed eight(nestedDeep(8));
    EXPECT_NE(eight.unpack(), nullptr);
    Packed laidOut(overlapping);
    EXPECT_NE(laidOut.unpack(), nullptr);
}

TEST(PackedTable, DecompressionBombStopsAtTheCap) {
    PackedTable t = table({});
    t.compress = true;
    t.faults.stream = lzwBomb(kMaxUnpackedBytes + 1);
    ASSERT_LT(t.faults.stream->size(), size_t{64} << 10);
    Packed p(t);
    EXPECT_EQ(p.unpack(), nullptr);
}

// Codes packed most significant bit first in the widths the decoder reads: 9 bits, one more each
// time its next free code reaches a power of two minus one, at most 12.
std::vector<uint8_t> codes(const std::vector<uint32_t>& list) {
    std::vector<uint8_t> out;
    uint32_t width = 9, next = 258, bitCount = 0;
    uint64_t bits = 0;
    bool first = true;
    for (uint32_t c : list) {
        bits = bits << width | c;
        bitCount += width;
        while (bitCount >= 8) {
            bitCount -= 8;
            out.push_back(static_cast<uint8_t>(bits >> bitCount));
        }
        if (c == kLzwClear) {
            width = 9, next = 258, first = true;
        } else if (c != kLzwEnd) {
            if (!first && ++next == (1u << width) - 1 && width < 12) ++width;
            first = false;
        }
    }
    if (bitCount) out.push_back(static_cast<uint8_t>(bits << (8 - bitCount)));
    return out;
}

std::string decoded(const std::vector<uint8_t>& stream, size_t limit = kMaxUnpackedBytes) {
    size_t n = 0;
    uint8_t* out = lzwDecode(stream.data(), stream.size(), 2, limit, &n);
    if (!out) return "none";
    std::string s(reinterpret_cast<char*>(out) + 2, n);
    ZRVSDisposePTRX(out);
    return s;
}

TEST(Lzw, DecodesTheTiffVariant) {
    // A code equal to the next free one repeats the previous string plus its first byte.
    EXPECT_EQ(decoded(codes({kLzwClear, 'A', 'B', 258, 260, kLzwEnd})), "ABABABA");
    EXPECT_EQ(decoded(codes({kLzwClear, 'A', kLzwClear, 'B', 'C', kLzwEnd, 'D'})), "ABC");
    // Without an end code decoding stops where the input does.
    EXPECT_EQ(decoded(codes({kLzwClear, 'A', 'B', 258})), "ABAB");
    EXPECT_EQ(decoded({}), "");
}

TEST(Lzw, TheDictionaryEndsAtCode4095) {
    std::vector<uint32_t> full = {kLzwClear, 0};
    for (uint32_t c = 258; c <= 4095; ++c) full.push_back(c);
    std::vector<uint32_t> ended = full;
    ended.push_back(kLzwEnd);
    EXPECT_EQ(decoded(codes(ended)).size(), size_t{3839} * 3840 / 2);
    full.push_back(0);
    EXPECT_EQ(decoded(codes(full)), "none");
}

TEST(Lzw, RoundTripsThroughTheWritersEncoder) {
    std::mt19937 rng(7);
    std::vector<uint8_t> noise(300000);
    for (uint8_t& b : noise) b = static_cast<uint8_t>(rng());
    std::vector<uint8_t> ramp(200000);
    for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<uint8_t>((i / 7) % 256 ^ (i % 3));
    for (const auto* data : {&noise, &ramp}) {
        const std::string want(data->begin(), data->end());
        EXPECT_EQ(decoded(lzwEncode(data->data(), data->size())), want);
        EXPECT_EQ(decoded(lzwEncode(data->data(), data->size(), false)), want);
    }
    EXPECT_EQ(decoded(lzwBomb(1 << 20), 1 << 19), "none");
    EXPECT_GE(decoded(lzwBomb(1 << 20), 2 << 20).size(), size_t{1} << 20);
}

TEST(Scramble, FastFormMatchesTheReferenceAndTheWriter) {
    std::mt19937 rng(11);
    for (size_t length : {4, 8, 12, 16, 20, 84, 1000, 65540}) {
        std::vector<uint8_t> a(length);
        for (uint8_t& b : a) b = static_cast<uint8_t>(rng());
        std::vector<uint8_t> b = a;
        ASSERT_TRUE(descramble(a.data(), a.size()));
        ASSERT_TRUE(descrambleReference(b.data(), b.size()));
        EXPECT_EQ(a, b) << length;

        std::vector<uint8_t> plain = a;
        ASSERT_TRUE(scramble(a.data(), a.size()));
        if (length > 8) {
            EXPECT_NE(std::memcmp(a.data(), plain.data(), length - 4), 0);
        }
        ASSERT_TRUE(descramble(a.data(), a.size()));
        EXPECT_EQ(std::vector<uint8_t>(a.begin(), a.end() - 4), std::vector<uint8_t>(plain.begin(), plain.end() - 4));
        EXPECT_EQ(std::vector<uint8_t>(a.end() - 4, a.end()), std::vector<uint8_t>(4, 0));
    }
    uint8_t six[6] = {};
    EXPECT_FALSE(descramble(six, 6));
    EXPECT_FALSE(descrambleReference(six, 0));
    EXPECT_FALSE(scramble(six, 0));
}

}  // namespace
