/*
 * Converts the parameter sub-block between its binary form and a dictionary of rows. The encoder
 * starts from a zeroed block and places each entry by its Row number; the decoder lists the rows
 * that are not entirely zero, then encodes its own result and compares, so it accepts just those
 * blocks the dictionary can reproduce byte for byte. Values are held only to the width of their
 * fields here. The tighter limits on percentages, gammas and thresholds belong to FUNC_ChekParam,
 * so a block that encodes well can still be refused in use.
 */
#include "filters/tone_colour/divur/divur_param.h"

#include <charconv>
#include <cstring>

#include "filters/tone_colour/divur/divur.h"
#include "platform/cf/value.h"

namespace divur {

namespace {

// 48 + 27 * 64 = 1776 bytes, the one length the decoder accepts.
constexpr std::size_t kBlockBytes = kDivurRowsAt + kDivurRowCount * kDivurRowBytes;

std::uint16_t get16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

void put16(std::uint8_t* p, std::uint32_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}
void put32(std::uint8_t* p, std::uint32_t v) {
    put16(p, v & 0xFFFF);
    put16(p + 2, v >> 16);
}

// The limit top is itself allowed. On failure out keeps its value.
bool integer(const cf::Value& v, std::int64_t top, std::uint32_t& out) {
    if (v.kind() != cf::Kind::Integer || v.intValue() < 0 || v.intValue() > top) return false;
    out = static_cast<std::uint32_t>(v.intValue());
    return true;
}

// Splits text such as "1800/1000" at the first slash. Both numbers must fill their side
// completely, so blanks, signs, an empty side or a second slash fail, as does 65536. The outputs
// may already be changed when it returns false.
bool pair(const cf::Value& v, std::uint32_t& a, std::uint32_t& b) {
    const std::string* text = v.string();
    if (!text) return false;
    const auto slash = text->find('/');
    if (slash == std::string::npos) return false;
    const char* s = text->data();
    const auto r1 = std::from_chars(s, s + slash, a);
    const auto r2 = std::from_chars(s + slash + 1, s + text->size(), b);
    return r1.ec == std::errc() && r1.ptr == s + slash && r2.ec == std::errc() && r2.ptr == s + text->size() &&
           a <= 0xFFFF && b <= 0xFFFF;
}

}  // namespace

// After a failure the block may be partly filled, so only a true result makes it usable. If two
// entries name the same Row, the later one overwrites the earlier.
bool encodeParameterBlock(const cf::Dictionary& source, std::vector<std::uint8_t>& block, std::string& error) {
    block.assign(kBlockBytes, 0);
    std::memcpy(block.data(), kParameterTag, 8);
    put32(block.data() + 8, kParameterVersion);
    put32(block.data() + 12, kBlockBytes);
    const cf::Array rows = source.get("Rows").array();
    // The comma expression stores the message and then returns false.
    if (!rows) return error = "Rows wants an array", false;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const cf::Dictionary r = rows.at(i).dictionary();
        const std::string where = "Rows[" + std::to_string(i) + "]";
        if (!r) return error = where + " wants a dictionary", false;
        std::uint32_t index = 0, hl = 0, strength = 0, sd = 0, g1n = 0, g1d = 0, g2n = 0, g2d = 0, t1 = 0, t2 = 0;
        if (!integer(r.get("Row"), kDivurRowCount - 1, index)) return error = where + ": Row wants 0..26", false;
        if (!integer(r.get("HlStretch"), 255, hl) || !integer(r.get("Strength"), 255, strength) ||
            !integer(r.get("SdStretch"), 255, sd))
            return error = where + ": HlStretch, Strength and SdStretch want 0..255", false;
        if (!pair(r.get("Gamma1"), g1n, g1d) || !pair(r.get("Gamma2"), g2n, g2d) || !pair(r.get("Thresholds"), t1, t2))
            return error = where + ": Gamma1, Gamma2 and Thresholds want \"a/b\" of 16-bit numbers", false;
        // The check of Row against 26 keeps this pointer inside the block; row 26 ends exactly at
        // byte 1776.
        std::uint8_t* p = block.data() + kDivurRowsAt + index * kDivurRowBytes;
        p[kRowHlStretch] = static_cast<std::uint8_t>(hl);
        p[kRowStrength] = static_cast<std::uint8_t>(strength);
        p[kRowSdStretch] = static_cast<std::uint8_t>(sd);
        put16(p + kRowGamma1, g1n);
        put16(p + kRowGamma1 + 2, g1d);
        put16(p + kRowGamma2, g2n);
        put16(p + kRowGamma2 + 2, g2d);
        put16(p + kRowThreshold1, t1);
        put16(p + kRowThreshold2, t2);
    }
    return true;
}

bool decodeParameterBlock(const std::uint8_t* block, std::size_t length, cf::Dictionary& out) {
    if (!block || length != kBlockBytes) return false;
    cf::Dictionary d;
    d.set("Tag", std::string(kParameterTag));
    cf::Array rows;
    const std::vector<std::uint8_t> zero(kDivurRowBytes, 0);
    for (std::size_t i = 0; i < kDivurRowCount; ++i) {
        const std::uint8_t* p = block + kDivurRowsAt + i * kDivurRowBytes;
        // Zero rows are left out because the encoder's zero fill brings them back.
        if (std::memcmp(p, zero.data(), kDivurRowBytes) == 0) continue;
        cf::Dictionary r;
        r.set("Row", static_cast<std::int64_t>(i));
        r.set("HlStretch", std::int64_t{p[kRowHlStretch]});
        r.set("Strength", std::int64_t{p[kRowStrength]});
        r.set("SdStretch", std::int64_t{p[kRowSdStretch]});
        auto text = [p](std::size_t at) {
            return std::to_string(get16(p + at)) + "/" + std::to_string(get16(p + at + 2));
        };
        r.set("Gamma1", text(kRowGamma1));
        r.set("Gamma2", text(kRowGamma2));
        r.set("Thresholds", text(kRowThreshold1));
        rows.push_back(cf::Value(r));
    }
    d.set("Rows", cf::Value(rows));
    std::vector<std::uint8_t> again;
    std::string error;
    // Finds what the dictionary cannot carry: a different tag, version or size, or nonzero bytes
    // in the header's remainder, at byte 3 of a row or from its byte 16 on. Since out is assigned
    // only after this, a refused block leaves it unchanged.
    if (!encodeParameterBlock(d, again, error) || std::memcmp(again.data(), block, length) != 0) return false;
    out = d;
    return true;
}

}  // namespace divur
