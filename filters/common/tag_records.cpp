/*
 * Turns records into little-endian bytes and back, one byte at a time, so neither the host's byte
 * order nor alignment matters. A reader calls readFrame first, compares the header's claims with
 * the records available, and then fetches records by index through recordAt, which checks no
 * bounds. Frame points into the caller's bytes, which must outlive it. The malformed variants are
 * damaged copies of a good file.
 */
#include "filters/common/tag_records.h"

#include <algorithm>

namespace tag_records {

std::uint32_t readU32(const std::uint8_t* p) {
    // Each byte is widened before its shift; as a plain int, a top byte of 0x80 or more shifted by
    // 24 would not fit.
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}
std::uint16_t readU16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
void writeU32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
void writeU16(std::uint8_t* p, std::uint16_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}

std::vector<std::uint8_t> write(const std::vector<TagRecord>& records, std::uint32_t countField) {
    // The zero fill also sets the first eight header bytes, which nothing below writes. Two
    // records give 16 + 2 * 12 = 40 bytes, and 40 goes into the size field; countField is stored
    // as given.
    std::vector<std::uint8_t> out(kHeaderSize + kRecordSize * records.size(), 0);
    writeU32(out.data() + 8, static_cast<std::uint32_t>(out.size()));
    writeU32(out.data() + 12, countField);
    std::uint8_t* p = out.data() + kHeaderSize;
    for (const TagRecord& r : records) {
        writeU16(p, r.tag);
        writeU16(p + 2, r.type);
        writeU32(p + 4, r.value);
        writeU32(p + 8, r.denominator);
        p += kRecordSize;
    }
    return out;
}

bool readFrame(const std::uint8_t* bytes, std::size_t length, Frame* out) {
    if (!bytes || !out || length < kHeaderSize) return false;
    out->totalSize = readU32(bytes + 8);
    out->count = readU32(bytes + 12);
    out->records = bytes + kHeaderSize;
    // The length check above keeps the subtraction from wrapping. A partial record is dropped: 45
    // bytes give (45 - 16) / 12 = 2.
    out->available = (length - kHeaderSize) / kRecordSize;
    return true;
}

TagRecord recordAt(const std::uint8_t* records, std::size_t index) {
    const std::uint8_t* p = records + kRecordSize * index;
    return {readU16(p), readU16(p + 2), readU32(p + 4), readU32(p + 8)};
}

std::vector<std::pair<std::string, std::vector<std::uint8_t>>> malformedVariants(
    const std::vector<std::uint8_t>& good) {
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> out;
    if (good.size() < kHeaderSize) return out;
    out.emplace_back("cut in the header", std::vector<std::uint8_t>(good.begin(), good.begin() + kHeaderSize - 1));
    std::vector<std::uint8_t> b = good;
    writeU32(b.data() + 12, readU32(b.data() + 12) + 1);
    out.emplace_back("count beyond the size field", b);
    const std::size_t records = (good.size() - kHeaderSize) / kRecordSize;
    if (records < 2) return out;
    // Ends five bytes into a record: with four records, 16 + 24 + 5 = 45 bytes remain while the
    // size field still says 64.
    out.emplace_back(
        "cut in the records",
        std::vector<std::uint8_t>(good.begin(), good.begin() + kHeaderSize + kRecordSize * (records / 2) + 5));
    for (std::size_t i = 0; i < records; ++i) {
        b = good;
        std::uint8_t* r = b.data() + kHeaderSize + kRecordSize * i;
        const std::uint16_t type = readU16(r + 2);
        // A file without a record of these types gets no such variant.
        if (type < 3 || type > 8) continue;
        writeU32(r + 8, 0);
        out.emplace_back("denominator 0", b);
        break;
    }
    b = good;
    std::copy(b.begin() + kHeaderSize, b.begin() + kHeaderSize + kRecordSize, b.begin() + kHeaderSize + kRecordSize);
    // The repeated tag gets a value one higher, so a reader that takes the first record and one
    // that takes the last give different results.
    writeU32(b.data() + kHeaderSize + kRecordSize + 4, readU32(b.data() + kHeaderSize + 4) + 1);
    out.emplace_back("duplicate tag", b);
    return out;
}

}  // namespace tag_records
