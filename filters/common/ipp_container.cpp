/*
 * Loads, saves and searches a container of parameter blocks held in one buffer. The path runs
 * inwards: the container's directory leads to a module block, that block's own directory to a
 * product entry, and the entry to its sub-block. Each search returns a view into the buffer it was
 * given, so the loaded buffer must outlive all of them. Offsets and sizes read from the data are
 * checked against the enclosing range before they are followed, and numbers are little-endian on
 * every host.
 */
#include "filters/common/ipp_container.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

using namespace ipp;

bool tagIs(const std::uint8_t* p, const char* tag, std::size_t n) { return std::memcmp(p, tag, n) == 0; }

void clear(IPPBlockRef* ref) {
    // Accepts null because the functions below clear their output before they test their
    // arguments; a failed call thus leaves no stale pointer behind.
    if (ref) *ref = IPPBlockRef{};
}

// The buffer holds a container header: magic, version and a total size equal to `length`.
bool headerValid(const std::uint8_t* p, std::uint64_t length) {
    // The length test must stay first: it guarantees that the tag, version and size read after it
    // lie inside the buffer.
    return length >= kHeaderBytes && tagIs(p, kMagic, kTagBytes) && Get32i(p + kVersionAt) == kFormatVersion &&
           Get32i(p + kTotalSizeAt) == length;
}

// [offset, offset + size) inside [0, limit), in 64 bits so that 32-bit fields cannot wrap.
bool inside(std::uint64_t offset, std::uint64_t size, std::uint64_t limit) {
    // Subtracting is possible only once offset <= limit is known, otherwise it would wrap. With a
    // limit of 100, offset 90 and size 20 fail, as only 10 bytes are left.
    return offset <= limit && size <= limit - offset;
}

}  // namespace

std::uint16_t Get16i(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

std::uint32_t Get32i(const std::uint8_t* p) {
    // Each byte is widened before its shift, since a top byte of 0x80 or more would not fit an int
    // after 24 places. Reading by bytes also needs no alignment.
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

void Set16i(std::uint8_t* p, std::uint32_t value) {
    p[0] = static_cast<std::uint8_t>(value);
    p[1] = static_cast<std::uint8_t>(value >> 8);
}

void Set32i(std::uint8_t* p, std::uint32_t value) {
    // Lowest byte first: 0x01020304 is stored as 04 03 02 01.
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// On success the caller owns the malloc'd buffer in out->pointer and releases it with free. On
// every failure out stays empty.
std::int32_t LoadParameterFile(IPPBlockRef* out, const char* path) {
    clear(out);
    if (!out || !path) return kIPPFileCannotOpen;
    std::FILE* f = std::fopen(path, "rb");
    if (!f) return kIPPFileCannotOpen;
    long length = -1;
    if (std::fseek(f, 0, SEEK_END) == 0) length = std::ftell(f);
    if (length < 0 || std::fseek(f, 0, SEEK_SET) != 0) {
        std::fclose(f);
        return kIPPFileCannotOpen;
    }
    // malloc(0) may return null, which would look like a lack of memory. With one byte, an empty
    // file goes on to the header check and is reported as a bad header.
    auto* buffer = static_cast<std::uint8_t*>(std::malloc(length > 0 ? static_cast<std::size_t>(length) : 1));
    if (!buffer) {
        std::fclose(f);
        return kIPPFileNoMemory;
    }
    const std::size_t got = std::fread(buffer, 1, static_cast<std::size_t>(length), f);
    std::fclose(f);
    if (got != static_cast<std::size_t>(length) || !headerValid(buffer, static_cast<std::uint64_t>(length))) {
        std::free(buffer);
        return kIPPFileBadHeader;
    }
    out->pointer = buffer;
    out->length = static_cast<std::uint64_t>(length);
    return kIPPFileOK;
}

std::int32_t SaveParameterFile(const IPPBlockRef* in, const char* path) {
    // Checked before the file is opened, because mode wb empties an existing file at once.
    if (!in || !in->pointer || !headerValid(in->pointer, in->length)) return kIPPFileBadHeader;
    if (!path) return kIPPFileCannotOpen;
    std::FILE* f = std::fopen(path, "wb");
    if (!f) return kIPPFileCannotOpen;
    const std::size_t wrote = std::fwrite(in->pointer, 1, static_cast<std::size_t>(in->length), f);
    const bool closed = std::fclose(f) == 0;
    // A short write and a failed close share one code with lack of memory.
    return wrote == in->length && closed ? kIPPFileOK : kIPPFileNoMemory;
}

std::int32_t SearchModuleBlock(IPPBlockRef* out, const IPPBlockRef* container, std::uint32_t moduleId) {
    clear(out);
    if (!out || !container || !container->pointer || container->length < kHeaderBytes) return kIPPOutOfRange;
    const std::uint8_t* p = container->pointer;
    if (!tagIs(p, kMagic, kTagBytes) || Get32i(p + kVersionAt) != kFormatVersion) return kIPPBadHeader;
    const std::uint64_t total = Get32i(p + kTotalSizeAt);
    if (total != container->length) return kIPPBadTotalSize;
    // Held in 64 bits so that count times the entry size cannot wrap before inside() judges it.
    const std::uint64_t count = Get32i(p + kCountAt);
    if (!inside(kHeaderBytes, count * kModuleEntryBytes, total)) return kIPPOutOfRange;
    const std::uint8_t* directory = p + kHeaderBytes;

    // Every entry is checked, not only the wanted one: a container with one bad entry is not used.
    for (std::uint64_t i = 0; i < count; ++i) {
        const std::uint8_t* e = directory + i * kModuleEntryBytes;
        if (!inside(Get32i(e + kModuleOffsetAt), Get32i(e + kModuleSizeAt), total)) return kIPPOutOfRange;
    }
    for (std::uint64_t i = 0; i < count; ++i) {
        const std::uint8_t* e = directory + i * kModuleEntryBytes;
        // The first entry with this id decides. If its block turns out bad, the search ends with
        // that error and does not try a later duplicate.
        if (Get32i(e + kModuleIdAt) != moduleId) continue;
        const std::uint32_t size = Get32i(e + kModuleSizeAt);
        // The range check above lets small blocks through; this one makes sure that the tag, id
        // and size read next belong to the block.
        if (size < kHeaderBytes) return kIPPOutOfRange;
        const std::uint8_t* block = p + Get32i(e + kModuleOffsetAt);
        if (!tagIs(block, kModuleTag, kTagBytes)) return kIPPBadBlockTag;
        if (Get32i(block + kBlockIdAt) != moduleId) return kIPPNoModule;
        if (Get32i(block + kBlockSizeAt) != size) return kIPPBadBlockSize;
        out->pointer = const_cast<std::uint8_t*>(block);
        out->length = size;
        return kIPPSuccess;
    }
    return kIPPNoModule;
}

// Offsets in product entries count from the start of the module block, not of the container, so
// they are checked against the block's length.
std::int32_t SearchProductEntry(const std::uint8_t** entry, const IPPBlockRef* block, const char* key,
                                std::uint16_t subId) {
    if (entry) *entry = nullptr;
    if (!entry || !block || !block->pointer || !key || block->length < kHeaderBytes) return kIPPOutOfRange;
    const std::uint8_t* p = block->pointer;
    if (!tagIs(p, kModuleTag, kTagBytes)) return kIPPBadBlockTag;
    if (Get32i(p + kBlockSizeAt) != block->length) return kIPPBadBlockSize;
    const std::uint64_t count = Get32i(p + kBlockCountAt);
    if (!inside(kHeaderBytes, count * kProductEntryBytes, block->length)) return kIPPOutOfRange;
    const std::uint8_t* directory = p + kHeaderBytes;
    for (std::uint64_t i = 0; i < count; ++i) {
        const std::uint8_t* e = directory + i * kProductEntryBytes;
        if (!inside(Get32i(e + kProductOffsetAt), Get32i(e + kProductSizeAt), block->length)) return kIPPOutOfRange;
    }
    for (std::uint64_t i = 0; i < count; ++i) {
        const std::uint8_t* e = directory + i * kProductEntryBytes;
        // Compares up to kKeyBytes and stops early at a zero byte in both. Blanks count, so a key
        // without its padding does not match a padded one.
        if (std::strncmp(reinterpret_cast<const char*>(e), key, kKeyBytes) == 0 &&
            Get16i(e + kProductSubIdAt) == subId) {
            *entry = e;
            return kIPPSuccess;
        }
    }
    return kIPPNoProduct;
}

std::int32_t CheckProductSubBlockRange(IPPBlockRef* out, const IPPBlockRef* block, const std::uint8_t* entry) {
    clear(out);
    if (!out || !block || !block->pointer || !entry) return kIPPOutOfRange;
    const std::uint32_t offset = Get32i(entry + kProductOffsetAt), size = Get32i(entry + kProductSizeAt);
    // Repeated here because the entry may come from a caller directly and not from
    // SearchProductEntry. A size of 0 is accepted and gives a view of length 0.
    if (!inside(offset, size, block->length)) return kIPPOutOfRange;
    out->pointer = block->pointer + offset;
    out->length = size;
    return kIPPSuccess;
}

std::int32_t SearchProductSubBlock(IPPBlockRef* out, const IPPBlockRef* block, const char* key, std::uint16_t subId) {
    const std::uint8_t* entry = nullptr;
    return SearchProductSubBlock2(&entry, out, block, key, subId);
}

std::int32_t SearchProductSubBlock2(const std::uint8_t** entryOut, IPPBlockRef* out, const IPPBlockRef* block,
                                    const char* key, std::uint16_t subId) {
    clear(out);
    const std::uint8_t* entry = nullptr;
    std::int32_t r = SearchProductEntry(&entry, block, key, subId);
    if (r == kIPPSuccess) r = CheckProductSubBlockRange(out, block, entry);
    // entryOut is written only when everything succeeded; otherwise it keeps its old value, unlike
    // out, which is cleared.
    if (r == kIPPSuccess && entryOut) *entryOut = entry;
    return r;
}

const char* GetProductID(const IPPBlockRef* block, std::int32_t index) {
    // One buffer serves all calls, so a returned key holds only until the next call and has to be
    // copied to be kept.
    static char key[kKeyBytes + 1];
    if (!block || !block->pointer || block->length < kHeaderBytes || index < 0) return nullptr;
    const std::uint64_t count = Get32i(block->pointer + kBlockCountAt);
    const auto i = static_cast<std::uint64_t>(index);
    // Null past the last product lets a caller count up from 0 until it gets null. The range check
    // covers a count larger than the block has room for.
    if (i >= count || !inside(kHeaderBytes + i * kProductEntryBytes, kProductEntryBytes, block->length)) return nullptr;
    std::memcpy(key, block->pointer + kHeaderBytes + i * kProductEntryBytes, kKeyBytes);
    // A stored key may fill all its bytes and then has no terminator of its own.
    key[kKeyBytes] = '\0';
    return key;
}
