/*
 * Checks linearity file images and passes a context's channel tables through the tables that fit a
 * scan request. linearityKey turns the request into a key, and lnrAdjust48 looks that key up and
 * follows the entry's offsets, relying on linearityImageValid having accepted the image. The raw
 * readers stand apart and fill a caller's table straight from a file.
 */
#include "devices/lld/setup/linearity.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

namespace {

// Copied bytewise because a field in the image need not be aligned for a 32-bit read.
std::uint32_t load32(const std::uint8_t* p) {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
std::uint16_t load16(const std::uint8_t* p) {
    std::uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}

// Returns 0 only for a null argument or a file that does not open; `table` must have room for
// `entries` values.
std::uint8_t readRaw(std::uint16_t* table, const char* path, std::size_t entries) {
    if (!table || !path) return 0;
    std::FILE* f = std::fopen(path, "rb");
    if (!f) return 0;
    const std::size_t got = std::fread(table, 2, entries, f);
    std::fclose(f);
    (void)got;  // a shorter file leaves the rest as it was
    return 1;
}

}  // namespace

bool linearityImageValid(const void* image, std::size_t size) {
    if (!image || size < kLinearityHeaderSize) return false;
    const auto* p = static_cast<const std::uint8_t*>(image);
    // Held in 64 bits so that 24 + 16 × count cannot wrap for the largest 32-bit count.
    const std::uint64_t count = load32(p + 20);
    if (kLinearityHeaderSize + kLinearityEntrySize * count > size) return false;
    for (std::uint64_t i = 0; i < count; ++i) {
        const std::uint8_t* e = p + kLinearityHeaderSize + kLinearityEntrySize * i;
        for (int ch = 0; ch < 3; ++ch)
            if (std::uint64_t{load32(e + 4 + 4 * ch)} + kLinearityTableBytes > size) return false;
    }
    return true;
}

std::uint16_t linearityKey(const SCANPARAMETER* r) {
    if (!r) return 3;
    switch (r->source) {
    case 0: return 0;
    case 2: return r->filmType == 1 || r->filmType == 5 ? 2 : 1;
    default: return 3;
    }
}

std::uint16_t lnrAdjust48(LLDContext* c, const void* image, const SCANPARAMETER* request) {
    if (!c || !image) return 0;
    const auto* p = static_cast<const std::uint8_t*>(image);
    const std::uint32_t count = load32(p + 20);
    // Without entries the tables stay as they are; count - 1 below would also wrap.
    if (count == 0) return 0;
    const std::uint16_t key = linearityKey(request);
    const std::uint8_t* entry = p + kLinearityHeaderSize + kLinearityEntrySize * (std::size_t{count} - 1);
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint8_t* e = p + kLinearityHeaderSize + kLinearityEntrySize * std::size_t{i};
        if (load16(e) == key) {
            entry = e;
            break;
        }
    }
    // Allocated before the first table changes, so a failure leaves all three channels untouched.
    std::unique_ptr<std::uint16_t[]> old(new (std::nothrow) std::uint16_t[kChannelTableEntries]);
    if (!old) return CreateDetailErrorCode(kClassMemory, 0);
    for (int ch = 0; ch < 3; ++ch) {
        std::uint16_t* table = c->channelTables[ch].get();
        if (!table) continue;
        const std::uint8_t* file = p + load32(entry + 4 + 4 * ch);
        std::memcpy(old.get(), table, kChannelTableEntries * 2);
        // The old value is the index: an entry holding 1000 becomes the file table's value at
        // 1000.
        for (std::size_t i = 0; i < kChannelTableEntries; ++i) table[i] = load16(file + 2 * std::size_t{old[i]});
    }
    return 0;
}

std::uint8_t ReadLinerityTbl_QL14(std::uint16_t* table, const char* path) { return readRaw(table, path, 393216); }
std::uint8_t ReadLinerityTbl_QL13(std::uint16_t* table, const char* path) { return readRaw(table, path, 196608); }
