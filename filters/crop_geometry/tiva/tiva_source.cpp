/*
 * Converts the dust filter's parameters between a dictionary and the binary sub-block. Encoding
 * appends the resolutions, the document types, the Mode1 table and the Mode2 table in that fixed
 * order, then has the result framed. Decoding walks the same order with bounds checks, rebuilds
 * the dictionary and encodes it again, accepting the block only if the bytes match. A change to
 * the layout or to a key therefore has to be made on both sides at once. Both directions write
 * their result only on success.
 */
#include "filters/crop_geometry/tiva/tiva_source.h"

#include <charconv>
#include <cstring>

#include "filters/common/ipp_container.h"
#include "filters/common/ipp_source.h"
#include "filters/crop_geometry/tiva/tiva_param.h"
#include "platform/cf/value.h"

namespace tiva {

namespace {

// Accepts 0 to top inclusive and leaves out alone on failure. Callers pass 255 or 0xFFFF as top,
// so the narrowing casts here and after it lose nothing: with 255, both -1 and 256 are refused.
bool integer(const cf::Value& v, std::int64_t top, std::uint32_t& out) {
    if (v.kind() != cf::Kind::Integer || v.intValue() < 0 || v.intValue() > top) return false;
    out = static_cast<std::uint32_t>(v.intValue());
    return true;
}

// The array must have exactly n elements. A bad element stops the copy with the earlier bytes
// already written, so out is meaningful only when this returns true.
bool bytes(const cf::Value& v, std::size_t n, std::uint8_t* out) {
    const cf::Array a = v.array();
    if (!a || a.size() != n) return false;
    for (std::size_t i = 0; i < n; ++i) {
        std::uint32_t b = 0;
        if (!integer(a.at(i), 255, b)) return false;
        out[i] = static_cast<std::uint8_t>(b);
    }
    return true;
}

bool ratio(const cf::Value& v, std::uint8_t& n, std::uint8_t& d) {
    const std::string* text = v.string();
    if (!text) return false;
    const auto slash = text->find('/');
    if (slash == std::string::npos) return false;
    unsigned a = 0, b = 0;
    const char* s = text->data();
    const auto r1 = std::from_chars(s, s + slash, a);
    const auto r2 = std::from_chars(s + slash + 1, s + text->size(), b);
    // Each parse must stop exactly at the slash or at the end of the text: "22/10" gives 22 and
    // 10, while "22/10x" and "1/2/3" are refused for what is left over and "300/10" for its range.
    if (r1.ptr != s + slash || r2.ptr != s + text->size() || a > 255 || b > 255) return false;
    n = static_cast<std::uint8_t>(a), d = static_cast<std::uint8_t>(b);
    return true;
}

// Appends a table: a 16-byte header with the count, then the entries.
std::size_t appendTable(std::vector<std::uint8_t>& s, std::size_t count, std::size_t entryBytes) {
    const std::size_t header = s.size();
    // The zero fill sets every byte that no field writes later. An offset is returned, not a
    // pointer, because a later resize may move the storage. For example, two 8-byte entries added
    // to 40 bytes give 40 + 16 + 16 = 72 and return 40.
    s.resize(header + kTableHeaderBytes + count * entryBytes, 0);
    Set32i(s.data() + header, static_cast<std::uint32_t>(count));
    return header;
}

using Entry = bool (*)(const cf::Dictionary&, std::uint8_t*, std::string&);

// Appends one whole table and lets the entry function fill each element in place. An empty array
// still yields a header with count 0. After a failure s holds a partly filled table, which the
// caller must discard.
bool list(const cf::Dictionary& source, const char* name, std::vector<std::uint8_t>& s, std::size_t& header,
          std::size_t entryBytes, Entry entry, std::string& error) {
    const cf::Array a = source.get(name).array();
    // The assignment binds tighter than the comma, so this stores the message and then returns
    // false. The same form is used for the other errors.
    if (!a) return error = std::string(name) + " wants an array", false;
    header = appendTable(s, a.size(), entryBytes);
    for (std::size_t i = 0; i < a.size(); ++i) {
        const cf::Dictionary d = a.at(i).dictionary();
        const std::string where = std::string(name) + "[" + std::to_string(i) + "]";
        if (!d) return error = where + " wants a dictionary", false;
        std::string why;
        // The table already has its full size, so nothing moves the storage while entries are
        // written. The prefix locates the fault for the user, as in "Mode1[2]: ...".
        if (!entry(d, s.data() + header + kTableHeaderBytes + i * entryBytes, why))
            return error = where + ": " + why, false;
    }
    return true;
}

// Writes the key that starts both Mode1 and Mode2 entries; keyOf reads it back and must use the
// same offsets.
bool modeKey(const cf::Dictionary& d, std::uint8_t* e, std::string& error) {
    std::uint32_t resolution = 0, level = 0;
    if (!integer(d.get("Resolution"), 0xFFFF, resolution) || !integer(d.get("Level"), 255, level))
        return error = "Resolution wants 0..65535 and Level 0..255", false;
    Set16i(e, resolution);
    e[kKeyLevelAt] = static_cast<std::uint8_t>(level);
    return true;
}

// The group takes bytes 0 and 1 and the mode byte 2. Anything after that in the entry keeps the
// zeros from appendTable.
bool documentEntry(const cf::Dictionary& d, std::uint8_t* e, std::string& error) {
    std::uint32_t group = 0, mode = 0;
    if (!integer(d.get("Group"), 0xFFFF, group) || !integer(d.get("Mode"), 255, mode))
        return error = "Group wants 0..65535 and Mode 0..255", false;
    Set16i(e, group);
    e[2] = static_cast<std::uint8_t>(mode);
    return true;
}

// All fields are required and are checked before the data part is touched. The checks stop at the
// first failure, so one message covers the whole group.
bool mode1Entry(const cf::Dictionary& d, std::uint8_t* e, std::string& error) {
    if (!modeKey(d, e, error)) return false;
    std::uint8_t* p = e + kDataAt;
    std::uint32_t nearD = 0, farD = 0, edge = 0, percent = 0, radius = 0, threshold = 0;
    std::uint8_t steps[3];
    if (!integer(d.get("Near"), 255, nearD) || !integer(d.get("Far"), 255, farD) ||
        !integer(d.get("EdgeThreshold"), 0xFFFF, edge) || !integer(d.get("ClusterPercent"), 255, percent) ||
        !integer(d.get("MedianRadius"), 0xFFFF, radius) || !integer(d.get("MedianThreshold"), 255, threshold) ||
        !bytes(d.get("ClusterStep"), 3, steps))
        return error =
                   "Near, Far, ClusterPercent, MedianThreshold want bytes, EdgeThreshold and MedianRadius 16-bit "
                   "numbers, ClusterStep three bytes",
               false;
    p[kNearAt] = static_cast<std::uint8_t>(nearD);
    p[kFarAt] = static_cast<std::uint8_t>(farD);
    Set16i(p + kEdgeAt, edge);
    // The steps go through a local array because each has its own named offset; decoding gathers
    // them the same way.
    p[kStep0At] = steps[0], p[kStep1At] = steps[1], p[kStep2At] = steps[2];
    p[kPercentAt] = static_cast<std::uint8_t>(percent);
    Set16i(p + kMedianRadiusAt, radius);
    p[kMedianThresholdAt] = static_cast<std::uint8_t>(threshold);
    return true;
}

// Bright and Dark are stored as four adjacent bytes each, so they are written straight into the
// entry while still being checked. A failure may leave part of them behind, in a buffer that
// encoding then drops.
bool mode2Entry(const cf::Dictionary& d, std::uint8_t* e, std::string& error) {
    if (!modeKey(d, e, error)) return false;
    std::uint8_t* p = e + kDataAt;
    std::uint32_t radius = 0;
    if (!integer(d.get("SpotRadius"), 0xFFFF, radius) || !bytes(d.get("Bright"), 4, p + kBrightAt) ||
        !bytes(d.get("Dark"), 4, p + kDarkAt))
        return error = "SpotRadius wants a 16-bit number, Bright and Dark four bytes", false;
    Set16i(p + kSpotRadiusAt, radius);
    return true;
}

// The reverse of bytes(): each byte becomes an integer value, which encoding will accept again.
cf::Array byteArray(const std::uint8_t* p, std::size_t n) {
    cf::Array a;
    for (std::size_t i = 0; i < n; ++i) a.push_back(cf::Value(std::int64_t{p[i]}));
    return a;
}

cf::Dictionary keyOf(const std::uint8_t* e) {
    cf::Dictionary d;
    d.set("Resolution", std::int64_t{Get16i(e)});
    d.set("Level", std::int64_t{e[kKeyLevelAt]});
    return d;
}

}  // namespace

// Every failure returns before block is assigned, so the caller's old contents survive and error
// says what was wrong.
bool encodeParameterBlock(const cf::Dictionary& source, std::vector<std::uint8_t>& block, std::string& error) {
    // The sub-block from byte 0; the frame's header and trailer are written by frameSubBlock.
    std::vector<std::uint8_t> s(kResolutionsAt, 0);
    const cf::Array resolutions = source.get("Resolutions").array();
    if (!resolutions) return error = "Resolutions wants an array", false;
    Set32i(s.data() + kResolutionCountAt, static_cast<std::uint32_t>(resolutions.size()));
    for (std::size_t i = 0; i < resolutions.size(); ++i) {
        std::uint32_t r = 0;
        if (!integer(resolutions.at(i), 0xFFFF, r)) return error = "Resolutions want 0..65535", false;
        // The buffer grows by one entry first, and the value then goes into its last kEntryBytes;
        // data() has to be read after the resize.
        s.resize(s.size() + kEntryBytes, 0);
        Set16i(s.data() + s.size() - kEntryBytes, r);
    }
    std::size_t header = 0;
    if (!list(source, "DocumentTypes", s, header, kEntryBytes, documentEntry, error)) return false;
    // A missing ClusterGamma means 10/10, but one that is present and malformed is an error and
    // does not fall back to this.
    std::uint8_t n = 10, d = 10;
    if (source.contains("ClusterGamma") && !ratio(source.get("ClusterGamma"), n, d))
        return error = "ClusterGamma wants \"n/d\" of bytes", false;
    if (!list(source, "Mode1", s, header, kModeEntryBytes, mode1Entry, error)) return false;
    // The ratio lives in the header of the Mode1 table. It has to be written before the Mode2
    // call, which overwrites header with its own offset.
    s[header + kGammaNumeratorAt] = n;
    s[header + kGammaDenominatorAt] = d;
    if (!list(source, "Mode2", s, header, kModeEntryBytes, mode2Entry, error)) return false;
    // The placeholder header bytes are cut off because the frame adds its own. Until then they
    // keep the offsets equal to those in the finished block, which decoding uses.
    block = ipp::frameSubBlock(kTivaSubBlockTag, kTivaSubBlockVersion,
                               std::vector<std::uint8_t>(s.begin() + ipp::kSubBlockHeaderBytes, s.end()));
    return true;
}

bool decodeParameterBlock(const std::uint8_t* block, std::size_t length, cf::Dictionary& out) {
    if (!block || length < kResolutionsAt + ipp::kSubBlockTrailerBytes) return false;
    const std::size_t end = length - ipp::kSubBlockTrailerBytes;
    std::size_t at = kResolutionsAt;
    // Dividing the space left avoids multiplying a count read from the block, which could
    // overflow. Checking from first keeps the subtraction from wrapping. With 40 bytes left and
    // 16-byte entries, a count of 2 fits and 3 does not.
    auto fits = [&](std::size_t from, std::uint64_t count, std::size_t bytes) {
        return from <= end && count <= (end - from) / bytes;
    };
    cf::Dictionary d;
    // Encoding does not read this key; it is there for whoever reads the dictionary.
    d.set("Tag", std::string(kTivaSubBlockTag));
    const std::uint32_t r = Get32i(block + kResolutionCountAt);
    if (!fits(at, r, kEntryBytes)) return false;
    cf::Array resolutions;
    for (std::uint32_t i = 0; i < r; ++i, at += kEntryBytes)
        resolutions.push_back(cf::Value(std::int64_t{Get16i(block + at)}));
    d.set("Resolutions", cf::Value(resolutions));
    // The tables: a header with the count, then entries.
    auto table = [&](std::size_t entryBytes, auto&& each) {
        // The header must fit before its count is read, and all entries before the first is
        // visited. Only a complete table moves at, which then points to the next one.
        if (!fits(at, 1, kTableHeaderBytes)) return false;
        const std::uint32_t count = Get32i(block + at);
        const std::size_t first = at + kTableHeaderBytes;
        if (!fits(first, count, entryBytes)) return false;
        for (std::uint32_t i = 0; i < count; ++i) each(block + first + i * entryBytes);
        at = first + std::size_t{count} * entryBytes;
        return true;
    };
    cf::Array types, mode1, mode2;
    std::size_t mode1Header = 0;
    bool ok = table(kEntryBytes, [&](const std::uint8_t* e) {
        cf::Dictionary t;
        t.set("Group", std::int64_t{Get16i(e)});
        t.set("Mode", std::int64_t{e[2]});
        types.push_back(cf::Value(t));
    });
    // Taken before the call below moves at past the Mode1 table, since the gamma ratio is read
    // from this header later. If the previous table failed, the value goes unused.
    mode1Header = at;
    ok = ok && table(kModeEntryBytes, [&](const std::uint8_t* e) {
             cf::Dictionary m = keyOf(e);
             const std::uint8_t* p = e + kDataAt;
             m.set("Near", std::int64_t{p[kNearAt]});
             m.set("Far", std::int64_t{p[kFarAt]});
             m.set("EdgeThreshold", std::int64_t{Get16i(p + kEdgeAt)});
             const std::uint8_t steps[3] = {p[kStep0At], p[kStep1At], p[kStep2At]};
             m.set("ClusterStep", cf::Value(byteArray(steps, 3)));
             m.set("ClusterPercent", std::int64_t{p[kPercentAt]});
             m.set("MedianRadius", std::int64_t{Get16i(p + kMedianRadiusAt)});
             m.set("MedianThreshold", std::int64_t{p[kMedianThresholdAt]});
             mode1.push_back(cf::Value(m));
         });
    ok = ok && table(kModeEntryBytes, [&](const std::uint8_t* e) {
             cf::Dictionary m = keyOf(e);
             const std::uint8_t* p = e + kDataAt;
             m.set("SpotRadius", std::int64_t{Get16i(p + kSpotRadiusAt)});
             m.set("Bright", cf::Value(byteArray(p + kBrightAt, 4)));
             m.set("Dark", cf::Value(byteArray(p + kDarkAt, 4)));
             mode2.push_back(cf::Value(m));
         });
    if (!ok) return false;
    d.set("DocumentTypes", cf::Value(types));
    // Reached only when all tables were read, so this header is known to lie inside the block.
    d.set("ClusterGamma", std::to_string(block[mode1Header + kGammaNumeratorAt]) + "/" +
                              std::to_string(block[mode1Header + kGammaDenominatorAt]));
    d.set("Mode1", cf::Value(mode1));
    d.set("Mode2", cf::Value(mode2));
    // Encoding again catches what the walk ignores: non-zero bytes in unused places, extra bytes
    // after the last table, or a different header or trailer. Sizes are compared first so that
    // memcmp stays within both buffers.
    std::vector<std::uint8_t> again;
    std::string error;
    if (!encodeParameterBlock(d, again, error) || again.size() != length ||
        std::memcmp(again.data(), block, length) != 0)
        return false;
    out = d;
    return true;
}

}  // namespace tiva
