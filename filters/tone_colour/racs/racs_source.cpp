/*
 * Turns parameter dictionaries into the little-endian sub-blocks that the container readers take,
 * and makes damaged containers for testing those readers. sourceCodecs pairs each source tag with
 * its encoder; an encoder checks its dictionary through a Ctx, fills a zeroed local vector and
 * hands it over only once everything is accepted. The gamma, masking and winding encoders share
 * one shape: a 16-byte header, a 16-byte descriptor per item, then the data, with offsets counted
 * from the sub-block's start. The analyser's block has fixed offsets instead, and its named words
 * overwrite the plain word arrays written before them.
 */
#include "filters/tone_colour/racs/racs_source.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "filters/tone_colour/racs/racs_params.h"
#include "filters/tone_colour/racs/stad.h"
#include "platform/cf/value.h"

namespace racs {

namespace {

// Stores the low byte first whatever the processor. The vector must already reach at + 4, as
// nothing here grows or checks it.
void put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}
// Keeps only the low 16 bits; callers limit the value to 0xFFFF beforehand.
void put16(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
    b[at] = static_cast<std::uint8_t>(v);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

// The whole text must be one number: "-0x10" gives -16, while "12a", "0x", "+5" and an empty text
// fail. The sign is taken off first so that it can stand before the hexadecimal prefix. The
// magnitude may go up to 0xFFFFFFFF, so a caller that wants a signed 32-bit value must still check
// the range.
bool parseInt(std::string_view s, std::int64_t& out) {
    int base = 10;
    bool negative = false;
    if (!s.empty() && s[0] == '-') negative = true, s.remove_prefix(1);
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) base = 16, s.remove_prefix(2);
    std::uint64_t v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v, base);
    if (ec != std::errc() || end != s.data() + s.size() || s.empty() || v > 0xFFFFFFFFu) return false;
    out = negative ? -static_cast<std::int64_t>(v) : static_cast<std::int64_t>(v);
    return true;
}

// An integer given as a number or a text ("0x..." or decimal, optionally negative).
bool integer(const cf::Value& v, std::int64_t lo, std::int64_t hi, std::int64_t& out) {
    // The value is written to out before the range is tested, so after a failure out may hold the
    // refused number and must not be used. Both limits are included.
    if (v.kind() == cf::Kind::Integer)
        out = v.intValue();
    else if (const std::string* s = v.string(); !s || !parseInt(*s, out))
        return false;
    return out >= lo && out <= hi;
}

// Carries the caller's error text through one encoder. Each check returns false after setting it,
// so encoders can return the result of fail directly.
struct Ctx {
    std::string& error;
    bool fail(const std::string& what) {
        error = what;
        return false;
    }
    bool need(const cf::Dictionary& d, const char* key, std::int64_t lo, std::int64_t hi, std::int64_t& out) {
        if (!integer(d.get(key), lo, hi, out))
            return fail(std::string(key) + " wants an integer from " + std::to_string(lo) + " to " +
                        std::to_string(hi));
        return true;
    }
    // A missing key counts as success and leaves out as it was, so the value a caller initialises
    // the variable with is the default. A key that is present must still pass the range check.
    bool optional(const cf::Dictionary& d, const char* key, std::int64_t lo, std::int64_t hi, std::int64_t& out) {
        if (d.get(key).isNull()) return true;
        return need(d, key, lo, hi, out);
    }
    // "numerator/denominator" or an integer (denominator 1).
    bool ratio(const cf::Value& v, const std::string& what, std::int32_t& num, std::int32_t& den) {
        // Numerator and denominator are kept as written and not reduced: "-5/100" gives -5 and
        // 100. A plain integer takes the denominator 1 set here.
        std::int64_t n = 0, d = 1;
        if (const std::string* s = v.string(); s && s->find('/') != std::string::npos) {
            const std::size_t slash = s->find('/');
            if (!parseInt(std::string_view(*s).substr(0, slash), n) ||
                !parseInt(std::string_view(*s).substr(slash + 1), d))
                return fail(what + " wants \"numerator/denominator\"");
        } else if (!integer(v, INT32_MIN, INT32_MAX, n)) {
            return fail(what + " wants \"numerator/denominator\"");
        }
        // parseInt lets magnitudes through up to 0xFFFFFFFF, so both parts are checked before they
        // are narrowed to 32 signed bits.
        if (n < INT32_MIN || n > INT32_MAX || d < INT32_MIN || d > INT32_MAX) return fail(what + " is out of range");
        num = static_cast<std::int32_t>(n);
        den = static_cast<std::int32_t>(d);
        return true;
    }
    // Writes an optional array of exactly count words at a byte offset. A missing array leaves the
    // bytes in place, which are zero in a new block.
    bool words(const cf::Dictionary& d, const char* key, std::size_t count, std::vector<std::uint8_t>& b,
               std::size_t at) {
        const cf::Value v = d.get(key);
        if (v.isNull()) return true;
        const cf::Array a = v.array();
        if (!a || a.size() != count) return fail(std::string(key) + " wants " + std::to_string(count) + " integers");
        for (std::size_t i = 0; i < count; ++i) {
            std::int64_t n = 0;
            // The range covers signed and unsigned words alike; -1 and 0xFFFFFFFF are stored as
            // the same four bytes.
            if (!integer(a.at(i), INT32_MIN, 0xFFFFFFFFu, n)) return fail(std::string(key) + " wants integers");
            put32(b, at + 4 * i, static_cast<std::uint32_t>(n));
        }
        return true;
    }
};

// A ratio takes eight bytes: the numerator, then the denominator.
void putRatio(std::vector<std::uint8_t>& b, std::size_t at, std::int32_t n, std::int32_t d) {
    put32(b, at, static_cast<std::uint32_t>(n));
    put32(b, at + 4, static_cast<std::uint32_t>(d));
}

// ---- copy gamma ----

bool encodeGamma(const cf::Dictionary& s, std::vector<std::uint8_t>& out, std::string& error) {
    Ctx c{error};
    const cf::Array tables = s.get("Tables").array();
    // Thirty is also the number of descriptors the reader scans (kGammaDescriptorsScanned), so a
    // longer list would hold tables that are not found.
    if (!tables || tables.empty() || tables.size() > 30) return c.fail("Tables wants 1 to 30 tables");
    // Room for the header and all descriptors is made first; the tables are appended behind them.
    // Five tables put the first data at 16 + 5 * 16 = 96, and if that table has 65536 two-byte
    // entries, the second starts at 131168.
    std::vector<std::uint8_t> b(kDescriptorsAt + kDescriptorBytes * tables.size());
    put32(b, 0, 1);
    put32(b, kDescriptorCountAt, static_cast<std::uint32_t>(tables.size()));
    for (std::size_t t = 0; t < tables.size(); ++t) {
        const cf::Dictionary d = tables.at(t).dictionary();
        if (!d) return c.fail("Tables[" + std::to_string(t) + "] wants a dictionary");
        const std::string letter = d.get("Letter").stringValue();
        std::int64_t variant = 0, bytes = 2, entries = 65536;
        if (letter.size() != 1) return c.fail("Letter wants one character");
        if (!c.need(d, "Variant", 0, 255, variant) || !c.optional(d, "BytesPerEntry", 1, 4, bytes) ||
            !c.optional(d, "Entries", 2, 65536, entries))
            return false;
        // The range check above lets 3 through, so it is refused here.
        if (bytes == 3) return c.fail("BytesPerEntry wants 1, 2 or 4");
        // Four-byte entries also top out at 65535; only one-byte entries use a smaller maximum.
        const std::uint32_t maximum = bytes == 1 ? 255 : 65535;
        const std::vector<std::uint32_t> values = gammaTableFromSource(d, static_cast<std::uint32_t>(entries), maximum);
        if (values.empty()) return c.fail("Tables[" + std::to_string(t) + "] wants a Gamma above 0 or Points");
        // data is the block's end before it grows, which is where this table begins. Both places
        // are kept as indexes because the resize below may move the vector's storage.
        const std::size_t desc = kDescriptorsAt + kDescriptorBytes * t, data = b.size();
        b[desc] = static_cast<std::uint8_t>(letter[0]);
        b[desc + 1] = static_cast<std::uint8_t>(variant);
        put32(b, desc + 4, static_cast<std::uint32_t>(bytes));
        put32(b, desc + 8, static_cast<std::uint32_t>(entries));
        put32(b, desc + 12, static_cast<std::uint32_t>(data));
        b.resize(data + values.size() * bytes);
        // Entries are written low byte first in the chosen width: 0x1234 in two bytes becomes 34
        // 12.
        for (std::size_t i = 0; i < values.size(); ++i)
            for (std::int64_t k = 0; k < bytes; ++k)
                b[data + i * bytes + k] = static_cast<std::uint8_t>(values[i] >> (8 * k));
    }
    // Reached only when every table was accepted, so a failed call leaves the caller's vector as
    // it was.
    out = std::move(b);
    return true;
}

// ---- the analyser's parameters ----

// Named words of a method: each key's word goes to its offset; a missing key leaves the word.
struct NamedWord {
    const char* key;
    std::size_t at;
};

// Sets single words of a block by name. Since it writes over whatever is there, it has to run
// after the plain arrays that cover the same offsets.
bool namedWords(Ctx& c, const cf::Dictionary& s, const char* block, std::initializer_list<NamedWord> words,
                std::vector<std::uint8_t>& b) {
    const cf::Value v = s.get(block);
    if (v.isNull()) return true;
    const cf::Dictionary d = v.dictionary();
    if (!d) return c.fail(std::string(block) + " wants a dictionary");
    for (const NamedWord& w : words) {
        std::int64_t n = 0;
        if (d.get(w.key).isNull()) continue;
        // The message from need lacks the block's name, so it is replaced with one that has it.
        if (!c.need(d, w.key, 0, 0xFFFFFFFFu, n)) return c.fail(std::string(block) + "." + w.key + " wants an integer");
        put32(b, w.at, static_cast<std::uint32_t>(n));
    }
    // Keys that are not in the list are refused, so a misspelt name gives an error and is not
    // silently ignored. The words already written do no harm, because the encoder drops its vector
    // on failure.
    for (const std::string& key : d.keys()) {
        bool known = false;
        for (const NamedWord& w : words) known = known || key == w.key;
        if (!known) return c.fail(std::string(block) + " has no word " + key);
    }
    return true;
}

// The roles of the curve blocks: the 28 words of the 65536-level mixed method (at 272) and the
// 22 of the special types (at 432 and 528). The fixed roles of the 22-word blocks have no word.
bool curveBlock(Ctx& c, const cf::Dictionary& s, const char* block, std::size_t at, bool mixed,
                std::vector<std::uint8_t>& b) {
    // Turns a word number into a byte offset in the sub-block: word 18 of the block at 272 lies at
    // 272 + 72 = 344.
    auto w = [at](std::size_t word) { return at + 4 * word; };
    if (mixed)
        return namedWords(c, s, block,
                          {{"brightCutB", w(0)},
                           {"shoulderKneeLimit", w(1)},
                           {"brightCutA", w(2)},
                           {"darkCutA", w(3)},
                           {"toeKneeLimit", w(4)},
                           {"darkCutB", w(5)},
                           {"shoulderTail1", w(6)},
                           {"shoulderTail2", w(7)},
                           {"shoulderTail3", w(8)},
                           {"shoulderExtension", w(9)},
                           {"toeTail1", w(10)},
                           {"toeTail2", w(11)},
                           {"toeTail3", w(12)},
                           {"toeExtension", w(13)},
                           {"spanLimit", w(14)},
                           {"darkExponentPercent", w(15)},
                           {"brightExponentPercent", w(16)},
                           {"shoulderSharpness", w(18)},
                           {"toeSharpness", w(21)},
                           {"shoulderKneeOffset", w(24)},
                           {"toeKneeOffset", w(25)},
                           {"rampBrightOffset", w(26)},
                           {"rampDarkOffset", w(27)}},
                          b);
    return namedWords(c, s, block,
                      {{"brightCutB", w(0)},
                       {"shoulderKneeLimit", w(1)},
                       {"toeKneeLimit", w(2)},
                       {"darkCutB", w(3)},
                       {"shoulderTail1", w(4)},
                       {"shoulderTail2", w(5)},
                       {"shoulderTail3", w(6)},
                       {"shoulderExtension", w(7)},
                       {"toeTail1", w(8)},
                       {"toeTail2", w(9)},
                       {"toeTail3", w(10)},
                       {"toeExtension", w(11)},
                       {"spanLimit", w(12)},
                       {"shoulderSharpness", w(14)},
                       {"toeSharpness", w(17)},
                       {"shoulderKneeOffset", w(20)},
                       {"toeKneeOffset", w(21)}},
                      b);
}

// These offsets lie inside the plain arrays: 104 to 132 are words 7 to 14 of methodParameters,
// which starts at 76, and the block at 272 is the second half of curveParameters, which starts at
// 160. The chain stops at the first block that fails, so its message is the one reported.
bool methodFields(Ctx& c, const cf::Dictionary& s, std::vector<std::uint8_t>& b) {
    return namedWords(c, s, "textMethod",
                      {{"strengthPercent", 104},
                       {"contrastPercent", 108},
                       {"highlightTailScale", 112},
                       {"shadowTailScale", 116}},
                      b) &&
           namedWords(c, s, "mixedMethod",
                      {{"darkExponentPercent", 120},
                       {"brightExponentPercent", 124},
                       {"highlightTailScale", 128},
                       {"shadowTailScale", 132}},
                      b) &&
           curveBlock(c, s, "mixedKneeCurve", 272, true, b) && curveBlock(c, s, "special80Curve", 432, false, b) &&
           curveBlock(c, s, "specialC0Curve", 528, false, b);
}

bool encodeStad(const cf::Dictionary& s, std::vector<std::uint8_t>& out, std::string& error) {
    Ctx c{error};
    std::int64_t form = 0;
    // need accepts anything between the two sizes, so the exact values are tested as well, and its
    // message is replaced with one that names both.
    if (!c.need(s, "Form", 768, 1024, form) || (form != 768 && form != 1024)) return c.fail("Form wants 768 or 1024");
    std::vector<std::uint8_t> b(static_cast<std::size_t>(form));
    put32(b, 0, kStadFormatWord);
    std::int32_t n = 0, d = 1;
    if (!c.ratio(s.get("floor"), "floor", n, d)) return false;
    putRatio(b, 8, n, d);
    if (form == 768) {
        // The short form keeps one set of five thresholds here, at 16 to 55. The long form has a
        // set per resolution further down and stores 0/1 in these places.
        const cf::Array t = s.get("thresholds").array();
        if (!t || t.size() != 5) return c.fail("thresholds wants five ratios");
        for (std::size_t i = 0; i < 5; ++i) {
            if (!c.ratio(t.at(i), "thresholds", n, d)) return false;
            putRatio(b, 16 + 8 * i, n, d);
        }
    } else {
        for (std::size_t i = 0; i < 5; ++i) putRatio(b, 16 + 8 * i, 0, 1);
    }
    // The mixed fraction goes to 56 and the text fraction to 64, so the order of these names is
    // part of the format.
    const char* tails[2] = {"mixedTailFraction", "textTailFraction"};
    for (int i = 0; i < 2; ++i) {
        if (!c.ratio(s.get(tails[i]), tails[i], n, d)) return false;
        putRatio(b, 56 + 8 * i, n, d);
    }
    const cf::Array codes = s.get("toneCodes").array();
    if (!codes || codes.size() != 4) return c.fail("toneCodes wants four codes");
    for (std::size_t i = 0; i < 4; ++i) {
        std::int64_t v = 0;
        if (!integer(codes.at(i), 0, 255, v)) return c.fail("toneCodes wants bytes");
        b[72 + i] = static_cast<std::uint8_t>(v);
    }
    // Fifteen words fill 76 to 135, so they end before the method bytes at 140.
    if (!c.words(s, "methodParameters", 15, b, 76)) return false;
    if (const cf::Array mb = s.get("methodBytes").array(); mb) {
        if (mb.size() != 4) return c.fail("methodBytes wants four bytes");
        for (std::size_t i = 0; i < 4; ++i) {
            std::int64_t v = 0;
            if (!integer(mb.at(i), 0, 255, v)) return c.fail("methodBytes wants bytes");
            b[140 + i] = static_cast<std::uint8_t>(v);
        }
    }
    // n and d still hold the last tail fraction, so they are set back to 1/1, the value stored
    // when shapingConstant is missing.
    n = 1, d = 1;
    if (!s.get("shapingConstant").isNull() && !c.ratio(s.get("shapingConstant"), "shapingConstant", n, d)) return false;
    putRatio(b, 144, n, d);
    // The arrays come first and methodFields last, so that a named word wins over the same word in
    // an array. In the other order the array would wipe it out.
    if (!c.words(s, "curveParameters", 56, b, 160) || !c.words(s, "special80Parameters", 22, b, 432) ||
        !c.words(s, "specialC0Parameters", 22, b, 528) || !methodFields(c, s, b))
        return false;
    // Only the long form has the resolution table. Six entries of 32 bytes from 720 on end at 912,
    // inside the 1024 bytes.
    if (form == 1024) {
        std::int64_t marker = 1, denominator = 0, floorNum = 0, count = 0;
        const cf::Array res = s.get("resolutions").array();
        if (!res || res.empty() || res.size() > 6) return c.fail("resolutions wants 1 to 6 entries");
        // The stored count defaults to the number of entries given, but entryCount can override
        // it, so the two may differ in the finished block.
        count = static_cast<std::int64_t>(res.size());
        if (!c.optional(s, "tableMarker", 0, 0xFFFF, marker) || !c.optional(s, "entryCount", 0, 0xFFFF, count) ||
            !c.need(s, "denominator", 0, 0xFFFFFFFFu, denominator) ||
            !c.need(s, "floorNumerator", INT32_MIN, INT32_MAX, floorNum))
            return false;
        put16(b, 688, static_cast<std::uint32_t>(marker));
        put16(b, 690, static_cast<std::uint32_t>(count));
        put32(b, 704, static_cast<std::uint32_t>(denominator));
        put32(b, 708, static_cast<std::uint32_t>(floorNum));
        for (std::size_t i = 0; i < res.size(); ++i) {
            const cf::Dictionary e = res.at(i).dictionary();
            std::int64_t lo = 0, hi = 0;
            if (!e || !c.need(e, "low", INT32_MIN, INT32_MAX, lo) || !c.need(e, "high", INT32_MIN, INT32_MAX, hi))
                return c.fail("resolutions[" + std::to_string(i) + "] wants low, high and thresholds");
            const std::size_t at = 720 + 32 * i;
            put32(b, at, static_cast<std::uint32_t>(lo));
            put32(b, at + 4, static_cast<std::uint32_t>(hi));
            // These thresholds are five plain integers, not ratios, and may be left out, which
            // leaves zeros. With low and high they take 28 of the entry's 32 bytes.
            if (!c.words(e, "thresholds", 5, b, at + 8)) return false;
        }
    }
    out = std::move(b);
    return true;
}

// ---- colour masking and winding curves ----

bool encodeMasking(const cf::Dictionary& s, std::vector<std::uint8_t>& out, std::string& error) {
    Ctx c{error};
    const cf::Array m = s.get("Matrices").array();
    // The reader scans 20 matrix descriptors (kMatrixDescriptorsScanned), so more would be out of
    // its reach.
    if (!m || m.empty() || m.size() > 20) return c.fail("Matrices wants 1 to 20 matrices");
    std::int64_t extras = 0;
    if (!c.optional(s, "Extras", 0, 1, extras)) return false;
    std::vector<std::uint8_t> b(kDescriptorsAt + kDescriptorBytes * m.size());
    put32(b, 0, static_cast<std::uint32_t>(extras));
    put32(b, kDescriptorCountAt, static_cast<std::uint32_t>(m.size()));
    for (std::size_t i = 0; i < m.size(); ++i) {
        const cf::Dictionary d = m.at(i).dictionary();
        // These are the defaults for the optional keys. The -1 in reported lies outside the range
        // accepted for it, so it can mark a missing ReportedKind; the matrix kind is then stored
        // in both fields.
        std::int64_t type = 0, variant = 0, kind = 0, reported = -1, norm = 0x210, word = 0, divisor = 1;
        const std::string letter = d ? d.get("Letter").stringValue() : std::string();
        if (!d || (letter != "3" && letter != "9")) return c.fail("Matrices wants Letter \"3\" or \"9\"");
        if (!c.need(d, "Type", 0, 255, type) || !c.optional(d, "Variant", 0, 255, variant) ||
            !c.need(d, "Kind", 0, 0xFFFF, kind) || !c.optional(d, "ReportedKind", 0, 0xFFFF, reported) ||
            !c.optional(d, "Normalization", 0, 0xFFFF, norm) || !c.optional(d, "DataWord", 0, 0xFFFF, word) ||
            !c.need(d, "Divisor", 0, 0xFFFFFFFFu, divisor))
            return false;
        // Each matrix takes a fixed 192 bytes after the descriptors. With a single matrix the data
        // starts at 32 and the sub-block is 224 bytes long.
        const std::size_t desc = kDescriptorsAt + kDescriptorBytes * i, data = b.size();
        b[desc] = static_cast<std::uint8_t>(type);
        b[desc + 1] = static_cast<std::uint8_t>(variant);
        b[desc + 2] = static_cast<std::uint8_t>(letter[0]);
        put32(b, desc + 12, static_cast<std::uint32_t>(data));
        b.resize(data + kMatrixDataBytes);
        put16(b, data + kMatrixKindAt, static_cast<std::uint32_t>(kind));
        put16(b, data + kMatrixReportedKindAt, static_cast<std::uint32_t>(reported < 0 ? kind : reported));
        put16(b, data + kMatrixNormalizationAt, static_cast<std::uint32_t>(norm));
        put16(b, data + kMatrixDataWordAt, static_cast<std::uint32_t>(word));
        put32(b, data + kMatrixDivisorAt, static_cast<std::uint32_t>(divisor));
        const cf::Array rows = d.get("Rows").array();
        // The letter decides the row length, and the reader can tell it from the descriptor's
        // third byte.
        const std::size_t perRow = letter == "9" ? 9 : 3;
        if (!rows || rows.size() != 3) return c.fail("Rows wants three rows");
        for (std::size_t r = 0; r < 3; ++r) {
            const cf::Array row = rows.at(r).array();
            if (!row || row.size() != perRow) return c.fail("Rows wants " + std::to_string(perRow) + " values a row");
            for (std::size_t k = 0; k < perRow; ++k) {
                std::int64_t v = 0;
                if (!integer(row.at(k), INT32_MIN, INT32_MAX, v)) return c.fail("Rows wants integers");
                // Rows are 40 bytes apart whatever their length: three values fill 12 bytes and
                // nine fill 36. The third row therefore ends by 160, before the extra values at
                // 164.
                put32(b, data + kMatrixRowsAt + kMatrixRowBytes * r + 4 * k, static_cast<std::uint32_t>(v));
            }
        }
        // Two groups of three words with a gap at 176, which is why the offsets are listed and not
        // computed. Without an Extra array these words stay zero.
        static constexpr std::size_t kExtraAt[6] = {164, 168, 172, 180, 184, 188};
        if (const cf::Array extra = d.get("Extra").array(); extra) {
            if (extra.size() != 6) return c.fail("Extra wants six values");
            for (std::size_t k = 0; k < 6; ++k) {
                std::int64_t v = 0;
                if (!integer(extra.at(k), 0, 0xFFFFFFFFu, v)) return c.fail("Extra wants integers");
                put32(b, data + kExtraAt[k], static_cast<std::uint32_t>(v));
            }
        }
    }
    out = std::move(b);
    return true;
}

bool encodeWinding(const cf::Dictionary& s, std::vector<std::uint8_t>& out, std::string& error) {
    Ctx c{error};
    const cf::Array profiles = s.get("Profiles").array();
    if (!profiles || profiles.empty() || profiles.size() > 20) return c.fail("Profiles wants 1 to 20 profiles");
    std::vector<std::uint8_t> b(kDescriptorsAt + kDescriptorBytes * profiles.size());
    // Word 0 of the header and the first byte of each descriptor stay zero here; only the variant
    // and the data offset are filled in.
    put32(b, kDescriptorCountAt, static_cast<std::uint32_t>(profiles.size()));
    for (std::size_t i = 0; i < profiles.size(); ++i) {
        const cf::Dictionary d = profiles.at(i).dictionary();
        const cf::Array points = d ? d.get("Points").array() : cf::Array::null();
        if (!points || points.size() > kWindingMaxPoints) return c.fail("Points wants at most 15 points");
        // Count defaults to the number of points but is not held to 15, so a source can describe a
        // profile that the reader has to refuse.
        std::int64_t variant = 0, value = 0, count = static_cast<std::int64_t>(points.size());
        if (!c.optional(d, "Variant", 0, 255, variant) || !c.optional(d, "Value", 0, 0xFFFFFFFFu, value) ||
            !c.optional(d, "Count", 0, 0xFFFFFFFFu, count))
            return false;
        const std::size_t desc = kDescriptorsAt + kDescriptorBytes * i, data = b.size();
        b[desc + 1] = static_cast<std::uint8_t>(variant);
        put32(b, desc + 12, static_cast<std::uint32_t>(data));
        // 128 bytes hold the count, the value and 15 points of eight bytes each. Points that are
        // not given stay zero.
        b.resize(data + kWindingProfileBytes);
        put32(b, data, static_cast<std::uint32_t>(count));
        put32(b, data + 4, static_cast<std::uint32_t>(value));
        for (std::size_t k = 0; k < points.size(); ++k) {
            const cf::Array xy = points.at(k).array();
            std::int64_t x = 0, y = 0;
            // Each coordinate is an unsigned 32-bit word; x goes to 8 + 8 * k and y right behind
            // it.
            if (!xy || xy.size() != 2 || !integer(xy.at(0), 0, 0xFFFFFFFFu, x) || !integer(xy.at(1), 0, 0xFFFFFFFFu, y))
                return c.fail("Points wants [x, y] pairs");
            put32(b, data + 8 + 8 * k, static_cast<std::uint32_t>(x));
            put32(b, data + 12 + 8 * k, static_cast<std::uint32_t>(y));
        }
    }
    out = std::move(b);
    return true;
}

// The decoding half of each codec below. It refuses everything, so these tags work in one
// direction only, from source to bytes.
bool noDecode(const std::uint8_t*, std::size_t, cf::Dictionary&) { return false; }

}  // namespace

// Each tag must match the Tag entry of the source dictionaries exactly, since it decides which
// encoder they are given to.
std::vector<ipp::SubBlockCodec> sourceCodecs() {
    return {{kGammaSourceTag, encodeGamma, noDecode},
            {kStadSourceTag, encodeStad, noDecode},
            {kMaskingSourceTag, encodeMasking, noDecode},
            {kWindingSourceTag, encodeWinding, noDecode}};
}

// Computes a table from either a Gamma or a list of Points; a numeric Gamma wins if both are
// there. An empty result means the description is invalid. entries must be at least 2, because
// positions are divided by entries - 1; encodeGamma ensures this with its range.
std::vector<std::uint32_t> gammaTableFromSource(const cf::Dictionary& table, std::uint32_t entries,
                                                std::uint32_t maximum) {
    std::vector<std::uint32_t> v(entries);
    const double top = entries - 1;
    const cf::Value gamma = table.get("Gamma");
    if (gamma.isNumber()) {
        const double g = gamma.realValue();
        // Written as a negation so that NaN is refused along with zero and negative values.
        if (!(g > 0)) return {};
        // Rounds to the nearest level. With gamma 2.0, 256 entries and a maximum of 255, entry 64
        // is 255 * sqrt(64 / 255) = 127.75, stored as 128.
        for (std::uint32_t i = 0; i < entries; ++i)
            v[i] = static_cast<std::uint32_t>(std::floor(maximum * std::pow(i / top, 1.0 / g) + 0.5));
        return v;
    }
    const cf::Array points = table.get("Points").array();
    if (!points || points.size() < 2) return {};
    std::vector<std::pair<double, double>> p;
    for (const cf::Value& e : points) {
        const cf::Array xy = e.array();
        if (!xy || xy.size() != 2 || !xy.at(0).isNumber() || !xy.at(1).isNumber()) return {};
        const double x = xy.at(0).realValue(), y = xy.at(1).realValue();
        // Both coordinates must lie in 0 to 1, and x must rise strictly: two points with the same
        // x would make the division below a division by zero. y is free to fall.
        if (!(x >= 0 && x <= 1 && y >= 0 && y <= 1) || (!p.empty() && x <= p.back().first)) return {};
        p.emplace_back(x, y);
    }
    // The curve must start at x = 0 and end at x = 1, so that every entry lies within some
    // segment.
    if (p.front().first != 0 || p.back().first != 1) return {};
    // The entries' x only grows, so the segment index moves forward and one pass over the points
    // is enough. It stops at the last segment, which keeps p[seg + 1] valid.
    std::size_t seg = 0;
    for (std::uint32_t i = 0; i < entries; ++i) {
        const double x = i / top;
        while (seg + 2 < p.size() && x > p[seg + 1].first) ++seg;
        const auto [x0, y0] = p[seg];
        const auto [x1, y1] = p[seg + 1];
        // Linear between the two points. With (0.5, 0.8) and (1, 1), x = 0.75 gives 0.8 + 0.2 *
        // 0.25 / 0.5 = 0.9.
        const double y = y0 + (y1 - y0) * (x - x0) / (x1 - x0);
        v[i] = static_cast<std::uint32_t>(std::floor(maximum * y + 0.5));
    }
    return v;
}

// Builds one good container and returns damaged copies of it, each with one kind of fault in the
// first product of the module. The list is empty if the module is absent or has no product, so
// callers should check its size.
std::vector<CorruptVariant> corruptVariants(const ipp::Source& source, std::uint32_t moduleId) {
    ipp::Layout layout;
    const std::vector<std::uint8_t> good = ipp::build(source, &layout);
    std::vector<CorruptVariant> out;
    std::size_t m = 0;
    while (m < source.modules.size() && source.modules[m].id != moduleId) ++m;
    if (m == source.modules.size() || source.modules[m].products.empty()) return out;
    // Places in the container, kept in 64 bits so that the sums below do not wrap by accident. In
    // the product entry, the sub-block's size is at 24 and its offset from the module block at 28.
    const std::uint64_t pe = layout.productEntry[m][0], sub = layout.subBlock[m][0], block = layout.moduleBlock[m];
    // Starts each copy from the intact bytes, so the faults do not add up.
    auto variant = [&](const char* name, auto change) {
        CorruptVariant v{name, good};
        change(v.bytes);
        out.push_back(std::move(v));
    };
    variant("size-past-end", [&](std::vector<std::uint8_t>& b) {
        // The space from the sub-block to the container's end, plus one: the smallest size that
        // reaches outside.
        Set32i(b.data() + pe + 24, static_cast<std::uint32_t>(b.size() - sub + 1));
    });
    // In 32 bits the block offset plus this offset wraps onto the container's module directory.
    variant("offset-wraps", [&](std::vector<std::uint8_t>& b) {
        // Adding the block's place gives 2^32 + 32, which is 32 once cut to 32 bits. A reader that
        // adds in 32 bits would take this for a valid place; in 64 bits it is far outside.
        Set32i(b.data() + pe + 28, static_cast<std::uint32_t>((std::uint64_t{1} << 32) - block + 32));
    });
    // In 32 bits the sub-block's end wraps to byte 16.
    variant("size-wraps", [&](std::vector<std::uint8_t>& b) {
        Set32i(b.data() + pe + 24, static_cast<std::uint32_t>((std::uint64_t{1} << 32) - sub + 16));
    });
    // The analyser's block is left out because it has no descriptors: its word at 12 is the
    // floor's denominator, which would be mistaken for a count.
    if (Get32i(good.data() + sub + kDescriptorCountAt) > 0 && moduleId != kModuleSTAD)
        variant("descriptor-outside", [&](std::vector<std::uint8_t>& b) {
            const std::uint32_t size = Get32i(b.data() + pe + 24);
            // Every descriptor is changed, so whichever one the reader picks is damaged. Its data
            // then starts four bytes before the sub-block's end, too few for a 192-byte matrix or
            // a 128-byte profile.
            for (std::uint32_t j = 0; j < Get32i(b.data() + sub + kDescriptorCountAt); ++j)
                Set32i(b.data() + sub + kDescriptorsAt + kDescriptorBytes * j + 12, size - 4);
        });
    return out;
}

}  // namespace racs
