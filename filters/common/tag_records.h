// The tag-record parameter file that the multi-crop and adaptive tone plug-ins are handed: a
// 16-byte header (8 bytes nobody reads, the total size, a record count) and 12-byte TAG records,
// little-endian. One writer and one frame reader for every tool and plug-in that uses the format;
// what the count means and how records group into sets is the reader's own business.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tag_records {

inline constexpr std::size_t kHeaderSize = 16;
inline constexpr std::size_t kRecordSize = 12;

struct TagRecord {
    std::uint16_t tag = 0;
    std::uint16_t type = 0;
    std::uint32_t value = 0;
    std::uint32_t denominator = 0;
};

// The header as written: the total size is the header plus every record given.
std::vector<std::uint8_t> write(const std::vector<TagRecord>& records, std::uint32_t countField);

struct Frame {
    std::uint32_t totalSize = 0;  // as the header says
    std::uint32_t count = 0;      // as the header says
    const std::uint8_t* records = nullptr;
    std::size_t available = 0;  // whole records within the bytes handed over
};

// The header of `bytes` (length known): false when shorter than the header.
bool readFrame(const std::uint8_t* bytes, std::size_t length, Frame* out);

// Record `index` at `records` (the caller has checked it lies within the block).
TagRecord recordAt(const std::uint8_t* records, std::size_t index);

// Variants of a good file that a careful reader must refuse or read without harm, by name: cut
// inside the header, cut inside the records (size field unchanged), a count beyond the size field,
// a denominator of 0 on the first record that has one (types 3 to 8), the first record repeated
// in the place of the second. A file of fewer than two records gives the header cases only.
std::vector<std::pair<std::string, std::vector<std::uint8_t>>> malformedVariants(const std::vector<std::uint8_t>& good);

std::uint32_t readU32(const std::uint8_t* p);
std::uint16_t readU16(const std::uint8_t* p);
void writeU32(std::uint8_t* p, std::uint32_t v);
void writeU16(std::uint8_t* p, std::uint16_t v);

}  // namespace tag_records
