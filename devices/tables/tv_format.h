// The device-table file format, shared by the reader and the writer (FORMAT.md describes it).
#pragma once

#include <cstddef>
#include <cstdint>

namespace fennow {

// Container: a tagged table file of the runtime library. Blocks live in group 8; packed tables
// in group 12 (or 8). The writer puts its own magic and version in the first eight bytes.
inline constexpr char kFileMagic[4] = {'F', 'N', 'T', 'B'};
inline constexpr uint32_t kFileVersion = 1;
inline constexpr int32_t kBlockGroup = 8;
inline constexpr int32_t kPackedGroup = 12;
inline constexpr size_t kFileHeaderBytes = 16;

inline constexpr uint32_t kTagHeader = 1000;
inline constexpr uint32_t kTagMainStrings = 1001;
inline constexpr uint32_t kTagMainNumbers = 1002;
inline constexpr uint32_t kTagNumberDirectory = 1003;
inline constexpr uint32_t kTagStringDirectory = 1004;
inline constexpr uint32_t kTagTableIndex = 1005;

// Block header, little-endian, in front of the records.
inline constexpr size_t kOffKind = 0;
inline constexpr size_t kOffReserved = 2;
inline constexpr size_t kOffKeyCount = 4;
inline constexpr size_t kOffElementCount = 6;
inline constexpr size_t kOffElementType = 8;
inline constexpr size_t kOffRecordCount = 10;
inline constexpr size_t kOffColumns = 16;  // 16 condition ids; a raw block's first is its byte length
inline constexpr size_t kBlockHeaderBytes = 80;
inline constexpr size_t kTrailerBytes = 4;
inline constexpr size_t kMinBlockBytes = kBlockHeaderBytes + kTrailerBytes;

inline constexpr uint16_t kKindSelector = 0;
inline constexpr uint16_t kKindRaw = 1;
inline constexpr uint16_t kKindFirstMatch = 2;
inline constexpr uint16_t kKindAllMatch = 3;  // any other value behaves the same

inline constexpr uint16_t kType8 = 1;
inline constexpr uint16_t kType16 = 2;
inline constexpr uint16_t kType32 = 4;
inline constexpr uint16_t kTypeText = 256;   // E texts of 256 bytes per record
inline constexpr uint16_t kTypeEntry = 264;  // one whole string entry per record
inline constexpr size_t kTextBytes = 256;
inline constexpr size_t kEntryBytes = 264;

inline constexpr size_t kMaxKeys = 16;
inline constexpr size_t kConditionCount = 300;
inline constexpr int32_t kAnyValue = -32768;
inline constexpr int32_t kNotGiven = -1;
inline constexpr int kMaxSelectorHops = 64;
inline constexpr size_t kMaxDirectoryTags = 40;
inline constexpr size_t kHeaderValuesMax = 100;
inline constexpr size_t kNumberBlockBytes = 2400;
inline constexpr size_t kStringBlockBytes = 52800;
inline constexpr int32_t kIndexGroupId = 80;
inline constexpr int32_t kIndexTableId = 81;

// Bytes of one record's data after its keys; unknown types carry none.
constexpr size_t recordDataBytes(uint32_t type, uint32_t elements) {
    switch (type) {
    case kType8: return (elements + 3) & ~size_t{3};
    case kType16: return (2 * size_t{elements} + 3) & ~size_t{3};
    case kType32: return 4 * size_t{elements};
    case kTypeText: return kTextBytes * elements;
    case kTypeEntry: return kEntryBytes;
    default: return 0;
    }
}

// Packed tables.
inline constexpr uint32_t kPackedMagic = 0x50178516;
inline constexpr size_t kPackedHeaderBytes = 16;
inline constexpr uint32_t kFlagScrambled = 1u << 31;
inline constexpr uint32_t kFlagCompressed = 1u << 30;
inline constexpr uint32_t kFlagDelta = 1u << 29;
inline constexpr uint32_t kDescNested = 0xDC;
inline constexpr uint32_t kDescInline = 0xF8;
inline constexpr uint32_t kDescRaw = 0x9A;
inline constexpr uint32_t kArrayCountMask = 0x03FFFFFF;
inline constexpr uint32_t kRawCountMask = 0x00FFFFFF;
inline constexpr int kMaxNesting = 8;
inline constexpr size_t kMaxUnpackedBytes = size_t{64} << 20;

constexpr uint32_t arrayDescriptor(uint32_t elementSize, uint32_t count) {
    return ((elementSize - 1) & 0xF) << 26 | (count & kArrayCountMask);
}
constexpr uint32_t arrayElementSize(uint32_t descriptor) { return ((descriptor >> 26) & 0xF) + 1; }
constexpr uint64_t roundUp8(uint64_t n) { return (n + 7) & ~uint64_t{7}; }
// Room of a raw run: the smallest multiple of 8 greater than its byte count.
constexpr uint64_t rawRoom(uint64_t n) { return (n / 8 + 1) * 8; }

// LZW, as in TIFF: codes most significant bit first, 9 to 12 bits.
inline constexpr uint32_t kLzwClear = 256;
inline constexpr uint32_t kLzwEnd = 257;
inline constexpr uint32_t kLzwFirstFree = 258;
inline constexpr uint32_t kLzwMinBits = 9;
inline constexpr uint32_t kLzwMaxBits = 12;
inline constexpr uint32_t kLzwCodes = 4096;
inline constexpr uint32_t kLzwEncoderClearAt = 4094;  // the writer clears before code 4095

// Block scrambling. Our own choice of the free constants; the writer uses the same.
//   key byte kKeyByteOfLane[j] = trailer byte kTrailerByteOfLane[j] XOR lane sum j
//   after each body byte: key = key << 1 | parity(key & kFeedbackTaps)
//   check sum per group of four bytes b0..b3, starting at kSumStart:
//     sum += (b0 + kSumAdd[0]) * kSumWeight[0] + (b1 + kSumAdd[1]) * kSumWeight[1]
//          + (b2 + kSumAdd[2]) * kSumWeight[2] + (b3 * kSumWeight[3]) % kSumModulus
//   then trailer byte i = key byte i - sum byte i.
inline constexpr int kTrailerByteOfLane[4] = {3, 1, 0, 2};
inline constexpr int kKeyByteOfLane[4] = {1, 3, 2, 0};
inline constexpr uint32_t kFeedbackTaps = 0xD4000000;  // bits 31, 30, 28 and 26
inline constexpr uint32_t kSumStart = 0x6B43A9B5;
inline constexpr uint32_t kSumWeight[4] = {3, 5, 7, 9};
inline constexpr uint32_t kSumAdd[3] = {0x11, 0x22, 0x33};
inline constexpr uint32_t kSumModulus = 251;

}  // namespace fennow
