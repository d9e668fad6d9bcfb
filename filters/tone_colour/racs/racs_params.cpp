/*
 * Finds sub-blocks in a little-endian parameter container and fills gamma tables, either from such
 * a sub-block or as a computed straight line. The C entry points at the end share the helpers
 * above them: seek walks from the container header through the module table to a product entry,
 * validateGamma turns a request into table sizes, and readGammaPlane copies one channel. Offsets
 * taken from the container are range-checked in 64 bits before they are followed. No state is kept
 * between calls; results go to the caller's buffers, and failures come back as codes.
 */
#include "filters/tone_colour/racs/racs_params.h"

#include <algorithm>
#include <cstring>

namespace racs {

// Put together byte by byte, so neither the host's byte order nor the address's alignment matters:
// 78 56 34 12 gives 0x12345678. The casts come before the shifts to keep the top byte out of a
// sign bit.
std::uint32_t ConvertIntelDWORDtoDWORD(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

std::uint16_t ConvertIntelWORDtoWORD(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

// Matches whole values, not groups: 0x1080 is known, 0x2080 is not.
bool knownDocumentType(std::uint32_t type) {
    switch (type) {
    case 0:
    case 0x1000:
    case 0x1080:
    case 0x2000:
    case 0x3000:
    case 0x3100:
    case 0x3200: return true;
    default: return false;
    }
}

namespace {

// The container search's view of the bytes: every read goes through here.
struct Container {
    const std::uint8_t* bytes;
    std::uint64_t size;
    bool has(std::uint64_t at, std::uint64_t length) const { return fits(at, length, size); }
    // Neither this nor u16 checks its range; a caller must have covered the bytes with has or an
    // equivalent test first.
    std::uint32_t u32(std::uint64_t at) const { return ConvertIntelDWORDtoDWORD(bytes + at); }
    std::uint16_t u16(std::uint64_t at) const { return ConvertIntelWORDtoWORD(bytes + at); }
};

// A found sub-block: its place in the container and its size, both checked.
struct SubBlock {
    // Points into the caller's container and owns nothing, so it is valid just as long as that
    // container. Offsets given to has and u32 count from here.
    const std::uint8_t* bytes = nullptr;
    std::uint64_t size = 0;
    bool has(std::uint64_t at, std::uint64_t length) const { return fits(at, length, size); }
    std::uint32_t u32(std::uint64_t at) const { return ConvertIntelDWORDtoDWORD(bytes + at); }
};

// Takes the first module entry with the wanted id, then the first product entry in its block with
// the wanted subId. out and entryPlace are written just before kOK, so a failed search leaves both
// as they were.
std::uint32_t seek(std::uint32_t moduleId, std::uint16_t subId, std::uint32_t containerSize, const void* container,
                   std::uint32_t* entryPlace, SubBlock* out) {
    // The minimum of 32 bytes covers the header fields read next, at 12 and 16.
    if (!container || containerSize < 32) return kSizeMismatch;
    const Container c{static_cast<const std::uint8_t*>(container), containerSize};
    if (c.u32(12) != containerSize) return kSizeMismatch;
    const std::uint32_t modules = c.u32(16);
    std::uint64_t entry = 0;
    bool found = false;
    // The 64-bit counter keeps 32 + 16 * i from wrapping for a huge module count. The check on
    // each entry ends such a walk: in a container of 64 bytes, entries at 32 and 48 fit and the
    // third gives kOutsideContainer.
    for (std::uint64_t i = 0; i < modules; ++i) {
        const std::uint64_t at = 32 + 16 * i;
        if (!c.has(at, 16)) return kOutsideContainer;
        if (c.u32(at) == moduleId) {
            entry = at;
            found = true;
            break;
        }
    }
    if (!found) return kNoModule;
    if (c.u16(entry + 4) != 0) return kBadModuleEntry;
    const std::uint64_t blockSize = c.u32(entry + 8), block = c.u32(entry + 12);
    if (!c.has(block, 32)) return kOutsideContainer;
    // The block must repeat the id and size of its module entry. Its 32-byte header has been
    // range-checked above, before the full size is relied on.
    if (std::memcmp(c.bytes + block, "IPPB    ", 8) != 0 || c.u32(block + 8) != moduleId ||
        c.u32(block + 12) != blockSize)
        return kBadModuleEntry;
    if (!c.has(block, blockSize)) return kOutsideContainer;
    const std::uint32_t products = c.u32(block + 16);
    for (std::uint64_t i = 0; i < products; ++i) {
        const std::uint64_t pe = block + 32 + 32 * i;
        // Entries must lie within the block, which itself lies within the container, so the reads
        // at pe need no check of their own.
        if (!fits(32 + 32 * i, 32, blockSize)) return kOutsideContainer;
        // The id is compared before the word at 20, so an entry for another subId cannot fail the
        // search through that word.
        if (c.u16(pe + 22) != subId) continue;
        if (c.u16(pe + 20) != 0) return kBadProductEntry;
        // The stored place counts from the start of the module's block, while the sum counts from
        // the start of the container.
        const std::uint64_t size = c.u32(pe + 24), place = block + c.u32(pe + 28);
        if (!c.has(place, size)) return kOutsideContainer;
        if (entryPlace) *entryPlace = static_cast<std::uint32_t>(pe + 16);
        out->bytes = c.bytes + place;
        out->size = size;
        return kOK;
    }
    return kNoProduct;
}

// ---- gamma tables ----

bool allowedBits(std::uint16_t bits) { return bits == 8 || bits == 12 || bits == 14 || bits == 16; }

// Sizes derived from a request. 8 input bits and 16 output bits give 256 entries of 2 bytes, so a
// plane takes 512 bytes and three tables 1536.
struct GammaGeometry {
    std::uint32_t bytesPerEntry, entries, tables;
    std::uint64_t planeBytes() const { return std::uint64_t{entries} * bytesPerEntry; }
};

// The order of the checks decides which code a request with several bad fields gets. g is filled
// once the fields have passed, because the buffer check needs it.
std::uint8_t validateGamma(const tagL2BG_GAMMA_REQUEST& r, std::uint16_t copyType, GammaGeometry& g) {
    if (r.format != 0 && r.format != 8 && r.format != 9) return kBadFormat;
    if (!knownDocumentType(r.documentType)) return kBadDocumentType;
    if (copyType > 3) return kBadCopyType;
    // Keeps channelOrder - 1 within the six orders that planeLetter indexes.
    if (r.tableCount == 3 && (r.channelOrder < 1 || r.channelOrder > 6)) return kBadChannelOrder;
    if (r.tableCount != 1 && r.tableCount != 3) return kBadTableCount;
    if (!allowedBits(r.inputBits)) return kBadInputBits;
    if (!allowedBits(r.outputBits)) return kBadOutputBits;
    g.bytesPerEntry = r.outputBits == 8 ? 1 : 2;
    g.entries = 1u << r.inputBits;
    g.tables = r.tableCount;
    // The sign is tested before the cast, since -1 would turn into a huge unsigned size and pass.
    if (r.bufferSize < 0 || static_cast<std::uint64_t>(r.bufferSize) < g.planeBytes() * g.tables)
        return kBufferTooSmall;
    return kOK;
}

// Clears the three counts but leaves the type and variant in info alone, then returns the code so
// that callers can fail in one statement.
std::uint8_t gammaRequestFailed(tagL2BG_GAMMA_INFO* info, std::uint32_t* written, std::uint8_t code) {
    if (info) info->bytesPerEntry = info->entryCount = info->tableCount = 0;
    if (written) *written = 0;
    return code;
}

// A single table is looked up under M, whatever the channel order. With three, order 5 is BRG, so
// plane 0 gets B.
char planeLetter(const tagL2BG_GAMMA_REQUEST& r, std::uint32_t plane) {
    static constexpr char kOrders[6][4] = {"RGB", "RBG", "GRB", "GBR", "BRG", "BGR"};
    if (r.tableCount == 1) return 'M';
    return kOrders[r.channelOrder - 1][plane];
}

// i counts entries, not bytes. Two-byte entries are stored in the host's order, and memcpy allows
// an output buffer of any alignment.
void putEntry(std::uint8_t* out, std::uint32_t bytes, std::uint64_t i, std::uint32_t v) {
    if (bytes == 1) {
        out[i] = static_cast<std::uint8_t>(v);
    } else {
        std::uint16_t w = static_cast<std::uint16_t>(v);
        std::memcpy(out + 2 * i, &w, 2);
    }
}

// One plane from the sub-block's descriptors. variant: the variant read (15 for none).
std::uint8_t readGammaPlane(const SubBlock& sub, const tagL2BG_GAMMA_REQUEST& r, std::uint16_t copyType,
                            const GammaGeometry& g, char letter, std::uint8_t* out, std::uint32_t& variant) {
    // Set first because the caller passes the same variable for each plane; an early return would
    // otherwise report the previous plane's variant.
    variant = 15;
    if (!sub.has(kDescriptorCountAt, 4)) return kOutsideContainer;
    const std::uint32_t count = std::min(sub.u32(kDescriptorCountAt), kGammaDescriptorsScanned);
    std::uint64_t exact = 0, fallback = 0;
    bool haveExact = false, haveFallback = false;
    // An exact variant ends the scan. Until then the last matching descriptor of variant 0 is kept
    // as the fallback; with copyType 0 that variant is itself the exact one.
    for (std::uint32_t j = 0; j < count && !haveExact; ++j) {
        const std::uint64_t d = kDescriptorsAt + std::uint64_t{kDescriptorBytes} * j;
        if (!sub.has(d, kDescriptorBytes)) return kOutsideContainer;
        // Entry size and count must equal the request's; a table of another size is passed over,
        // not converted.
        if (static_cast<char>(sub.bytes[d]) != letter || sub.u32(d + 4) != g.bytesPerEntry ||
            sub.u32(d + 8) != g.entries)
            continue;
        if (sub.bytes[d + 1] == copyType) {
            exact = d;
            haveExact = true;
        } else if (sub.bytes[d + 1] == 0) {
            fallback = d;
            haveFallback = true;
        }
    }
    std::uint8_t result = kOK;
    std::uint64_t d = exact;
    if (!haveExact) {
        // Format 0 allows no fallback. Format 8 takes variant 0 and reports kOK, while 9 takes it
        // and reports kFallbackVariant0.
        const std::uint16_t fallbackMode = r.format & 0xF;
        if (!haveFallback || (fallbackMode != 8 && fallbackMode != 9)) return kNoGammaTable;
        d = fallback;
        result = fallbackMode == 9 ? kFallbackVariant0 : kOK;
    }
    variant = sub.bytes[d + 1];
    const std::uint32_t bytes = sub.u32(d + 4);
    if (bytes != 1 && bytes != 2 && bytes != 4) return kBadEntrySize;
    const std::uint64_t data = sub.u32(d + 12);
    if (!sub.has(data, std::uint64_t{g.entries} * bytes)) return kOutsideContainer;
    const std::uint8_t* p = sub.bytes + data;
    for (std::uint64_t i = 0; i < g.entries; ++i, p += bytes) {
        std::uint32_t v = p[0];
        if (bytes >= 2) v |= static_cast<std::uint32_t>(p[1]) << 8;
        if (bytes == 4) v |= static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
        putEntry(out, g.bytesPerEntry, i, v);
    }
    return result;
}

void fillInfo(tagL2BG_GAMMA_INFO* info, const GammaGeometry& g, std::uint32_t type, std::uint32_t variant) {
    if (!info) return;
    *info = {g.bytesPerEntry, g.entries, g.tables, type, variant};
}

}  // namespace

}  // namespace racs

using namespace racs;

extern "C" {

// Places are offsets from the start of the container, and each output pointer may be null. The
// text argument is not used.
std::uint32_t SeekImageProcessingSubParameterBlock(std::uint32_t moduleId, const char*, std::uint16_t subId,
                                                   std::uint32_t containerSize, const void* container,
                                                   std::uint32_t* entryPlace, std::uint32_t* subBlockSize,
                                                   std::uint32_t* subBlockPlace) {
    SubBlock sub;
    const std::uint32_t r = seek(moduleId, subId, containerSize, container, entryPlace, &sub);
    if (r != kOK) return r;
    if (subBlockSize) *subBlockSize = static_cast<std::uint32_t>(sub.size);
    if (subBlockPlace)
        *subBlockPlace = static_cast<std::uint32_t>(sub.bytes - static_cast<const std::uint8_t*>(container));
    return kOK;
}

// Computes a straight line from 0 to the top value, the same for each table, and ignores the
// container arguments. The request's copyType plays no part, as 0 is validated in its place.
std::uint8_t GetSecondBaseGammaLUT(const char*, const tagL2BG_GAMMA_REQUEST* request, tagL2BG_GAMMA_INFO* info,
                                   std::uint32_t* bytesWritten, void* out, std::uint32_t, const void*) {
    if (!request || !out) return gammaRequestFailed(info, bytesWritten, kBufferTooSmall);
    GammaGeometry g{};
    if (const std::uint8_t r = validateGamma(*request, 0, g); r != kOK)
        return gammaRequestFailed(info, bytesWritten, r);
    // The top value follows the entry size, so 12 and 14 output bits also run to 65535.
    const std::uint32_t max = g.bytesPerEntry == 1 ? 255 : 65535;
    auto* o = static_cast<std::uint8_t*>(out);
    for (std::uint32_t t = 0; t < g.tables; ++t) {
        std::uint8_t* plane = o + t * g.planeBytes();
        for (std::uint64_t i = 0; i < g.entries; ++i) {
            // Rounds to nearest: with 12 input and 8 output bits, entry 2048 is 2048 * 255 / 4095
            // + 0.5 = 128.03, stored as 128. There are at least 256 entries, so the divisor is not
            // zero.
            const double v = static_cast<double>(i) * max / (g.entries - 1) + 0.5;
            putEntry(plane, g.bytesPerEntry, i, std::min<std::uint32_t>(max, static_cast<std::uint32_t>(v)));
        }
    }
    if (bytesWritten) *bytesWritten = static_cast<std::uint32_t>(g.planeBytes() * g.tables);
    fillInfo(info, g, request->documentType, 0);
    return kOK;
}

std::uint8_t GetCopyGammaLUT(const char*, const tagL2BG_GAMMA_REQUEST* request, tagL2BG_GAMMA_INFO* info,
                             std::uint32_t* bytesWritten, void* out, std::uint32_t containerSize,
                             const void* container) {
    if (!request || !out) return gammaRequestFailed(info, bytesWritten, kBufferTooSmall);
    const tagL2BG_GAMMA_REQUEST r = *request;
    std::uint16_t copyType = r.copyType;
    // These three codes hold the variant in their top digit: 0x2000 becomes 2. Other values stay
    // as they are, and validateGamma refuses those above 3.
    if (copyType == 0x1000 || copyType == 0x2000 || copyType == 0x3000) copyType = copyType >> 12;
    GammaGeometry g{};
    if (const std::uint8_t v = validateGamma(r, copyType, g); v != kOK)
        return gammaRequestFailed(info, bytesWritten, v);
    if (bytesWritten) *bytesWritten = 0;
    SubBlock sub;
    // The document type serves as the subId. From here on a failure reports the requested sizes in
    // info, with variant 15 if no table was found, whereas a refused request has its counts
    // cleared.
    if (const std::uint32_t s = seek(kModuleCopyGamma, r.documentType, containerSize, container, nullptr, &sub);
        s != kOK) {
        fillInfo(info, g, r.documentType, 15);
        return static_cast<std::uint8_t>(s);
    }
    std::uint8_t result = kOK;
    std::uint32_t variant = 15;
    auto* o = static_cast<std::uint8_t*>(out);
    for (std::uint32_t t = 0; t < g.tables; ++t) {
        const std::uint8_t p = readGammaPlane(sub, r, copyType, g, planeLetter(r, t), o + t * g.planeBytes(), variant);
        // A fallback is not a failure: the remaining planes are still read, and the code is
        // returned at the end even if they match exactly.
        if (p == kFallbackVariant0) {
            result = p;
        } else if (p != kOK) {
            fillInfo(info, g, r.documentType, variant);
            return p;
        }
        // Grows plane by plane, so if the second plane of 512 bytes fails, the caller sees 512 and
        // the first plane stays in the buffer.
        if (bytesWritten) *bytesWritten += static_cast<std::uint32_t>(g.planeBytes());
    }
    // The variant reported is that of the last plane read.
    fillInfo(info, g, r.documentType, variant);
    return result;
}

}  // extern "C"
