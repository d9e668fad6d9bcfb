// The image-processing parameter container (QLIPPDEF): one little-endian file holding the tuning
// parameters of several filters for every scanner model, read byte by byte. The searches hand out
// references into the caller's buffer; nothing is copied.
#pragma once

#include <cstdint>

// A container, a module block or a sub-block in memory.
struct IPPBlockRef {
    std::uint8_t* pointer = nullptr;
    std::uint64_t length = 0;
};

// Searches and sub-block readers.
enum IPPResult : std::int32_t {
    kIPPSuccess = 0,
    kIPPOutOfRange = 208,       // a block or sub-block lies (partly) outside its parent, or a reference is too short
    kIPPBadHeader = 209,        // container magic or format version
    kIPPBadTotalSize = 210,     // container size field against the buffer
    kIPPNoModule = 211,         // module id not in the directory, or the block's id differs
    kIPPBadBlockSize = 212,     // module block size field
    kIPPBadBlockTag = 213,      // module block tag
    kIPPNoProduct = 214,        // no product entry with that key and sub-id
    kIPPBadSubBlockSize = 215,  // a sub-block's size field differs from its entry
    kIPPBadSubBlock = 216,      // tag, version, trailer or layout selector of a sub-block
};

// LoadParameterFile and SaveParameterFile.
enum IPPFileResult : std::int32_t {
    kIPPFileOK = 0,
    kIPPFileCannotOpen = 1,
    kIPPFileNoMemory = 2,  // load: no memory; save: a short write
    kIPPFileBadHeader = 3,
};

namespace ipp {

inline constexpr char kMagic[] = "QLIPPDEF";
inline constexpr std::uint32_t kFormatVersion = 0x00010000;
inline constexpr char kModuleTag[] = "IPPB    ";
inline constexpr char kEndMark[] = "/end";
inline constexpr std::uint64_t kHeaderBytes = 32;
inline constexpr std::uint64_t kModuleEntryBytes = 16;
inline constexpr std::uint64_t kProductEntryBytes = 32;
inline constexpr std::uint64_t kKeyBytes = 16;
inline constexpr std::uint64_t kTagBytes = 8;
// Sub-block header (tag, version, size) and trailer (tag, 0xFFFFFFFF, "/end").
inline constexpr std::uint64_t kSubBlockHeaderBytes = 16;
inline constexpr std::uint64_t kSubBlockTrailerBytes = 16;

// Header fields.
inline constexpr std::uint64_t kVersionAt = 8, kTotalSizeAt = 12, kCountAt = 16;
// Module directory entry: id, reserved, size, offset (from the container's start).
inline constexpr std::uint64_t kModuleIdAt = 0, kModuleSizeAt = 8, kModuleOffsetAt = 12;
// Module block header: tag, id, size, product count.
inline constexpr std::uint64_t kBlockIdAt = 8, kBlockSizeAt = 12, kBlockCountAt = 16;
// Product entry: key, reserved, sub-id, size, offset (from the module block's start).
inline constexpr std::uint64_t kProductSubIdAt = 22, kProductSizeAt = 24, kProductOffsetAt = 28;

// The known module ids.
inline constexpr std::uint32_t kModuleMoire = 0x10200;
inline constexpr std::uint32_t kModuleBookShadow = 0x11000;

}  // namespace ipp

std::uint16_t Get16i(const std::uint8_t* p);
std::uint32_t Get32i(const std::uint8_t* p);
void Set16i(std::uint8_t* p, std::uint32_t value);
void Set32i(std::uint8_t* p, std::uint32_t value);

// Reads a whole container file into a new buffer (std::malloc; the caller frees it with std::free);
// the reference stays empty on failure.
std::int32_t LoadParameterFile(IPPBlockRef* out, const char* path);
std::int32_t SaveParameterFile(const IPPBlockRef* in, const char* path);

std::int32_t SearchModuleBlock(IPPBlockRef* out, const IPPBlockRef* container, std::uint32_t moduleId);
// `key` is compared over at most 16 characters, stopping at the first NUL of either side.
std::int32_t SearchProductSubBlock(IPPBlockRef* out, const IPPBlockRef* block, const char* key, std::uint16_t subId);
std::int32_t SearchProductSubBlock2(const std::uint8_t** entry, IPPBlockRef* out, const IPPBlockRef* block,
                                    const char* key, std::uint16_t subId);
// The key of product entry `index` as a NUL-terminated string in a library-wide buffer that the
// next call overwrites; null for an index outside the directory.
const char* GetProductID(const IPPBlockRef* block, std::int32_t index);

// The steps the two product searches share.
std::int32_t SearchProductEntry(const std::uint8_t** entry, const IPPBlockRef* block, const char* key,
                                std::uint16_t subId);
std::int32_t CheckProductSubBlockRange(IPPBlockRef* out, const IPPBlockRef* block, const std::uint8_t* entry);
