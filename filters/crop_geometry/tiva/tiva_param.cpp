/*
 * Moves the film dust removal's record into or out of a binary container, both directions sharing
 * one walk. The walk narrows from module block to product entry to framed sub-block, then through
 * tables laid end to end, where the position of each follows from the counts before it. A range is
 * checked against its enclosing one before anything inside it is read, so the order of the steps
 * has to stay. The record or the container is changed only after the last check, so a refused call
 * leaves both as they were. The margins and window height are worked out from a record alone.
 */
#include "filters/crop_geometry/tiva/tiva_param.h"

#include <cmath>
#include <cstring>

#include "filters/common/ipp_container.h"

namespace tiva {

namespace {

// A range [at, at + size) inside [0, length), without wrapping.
bool inside(std::uint64_t at, std::uint64_t size, std::uint64_t length) { return at <= length && size <= length - at; }

// Ends at a NUL or after the key field's width, so a stored key that fills its field needs no
// terminator.
bool sameKey(const std::uint8_t* entry, const char* key) {
    return std::strncmp(reinterpret_cast<const char*>(entry), key, ipp::kKeyBytes) == 0;
}

// The module block of 0x10400: 0 with `block` and `size` set, or the walk's code.
std::uint8_t findModule(const std::uint8_t* c, std::uint64_t length, const std::uint8_t*& block, std::uint32_t& size) {
    if (length < ipp::kHeaderBytes) return kLuneNoContainer;
    if (std::memcmp(c, ipp::kMagic, 8) != 0 || Get32i(c + ipp::kVersionAt) != ipp::kFormatVersion)
        return kLuneBadHeader;
    if (Get32i(c + ipp::kTotalSizeAt) != length) return kLuneBadLength;
    const std::uint64_t count = Get32i(c + ipp::kCountAt);
    if (!inside(ipp::kHeaderBytes, count * ipp::kModuleEntryBytes, length)) return kLuneBadModuleSize;
    for (std::uint64_t i = 0; i < count; ++i) {
        const std::uint8_t* e = c + ipp::kHeaderBytes + i * ipp::kModuleEntryBytes;
        // Other modules' entries are passed over before their offset and size are looked at, so
        // one that points outside the container does no harm. The first matching entry decides,
        // even when it is then refused.
        if (Get32i(e + ipp::kModuleIdAt) != kTivaModuleId || e[4] != 0 || e[5] != 0) continue;
        const std::uint32_t offset = Get32i(e + ipp::kModuleOffsetAt);
        size = Get32i(e + ipp::kModuleSizeAt);
        if (size < ipp::kHeaderBytes || !inside(offset, size, length)) return kLuneBadModuleSize;
        block = c + offset;
        if (std::memcmp(block, ipp::kModuleTag, 8) != 0) return kLuneBadBlockTag;
        if (Get32i(block + ipp::kBlockIdAt) != kTivaModuleId) return kLuneNoModule;
        if (Get32i(block + ipp::kBlockSizeAt) != size) return kLuneBadModuleSize;
        return kLuneOK;
    }
    return kLuneNoModule;
}

// The product entry and its framed sub-block.
std::uint8_t findSubBlock(std::uint8_t* block, std::uint32_t blockSize, const char* key, std::uint8_t*& entry,
                          std::uint8_t*& sub, std::uint32_t& size) {
    const std::uint64_t count = Get32i(block + ipp::kBlockCountAt);
    if (!inside(ipp::kHeaderBytes, count * ipp::kProductEntryBytes, blockSize)) return kLuneBadSubBlockSize;
    entry = nullptr;
    for (std::uint64_t i = 0; i < count && !entry; ++i) {
        std::uint8_t* e = block + ipp::kHeaderBytes + i * ipp::kProductEntryBytes;
        if (sameKey(e, key) && e[20] == 0 && e[21] == 0) entry = e;
    }
    if (!entry) return kLuneNoProduct;
    size = Get32i(entry + ipp::kProductSizeAt);
    const std::uint32_t offset = Get32i(entry + ipp::kProductOffsetAt);
    if (!inside(offset, size, blockSize)) return kLuneBadSubBlockSize;
    sub = block + offset;
    // Two things below depend on this minimum: the header reads, and the trailer's position, since
    // size minus the trailer's length would wrap for a smaller size.
    if (size < ipp::kSubBlockHeaderBytes + ipp::kSubBlockTrailerBytes) return kLuneBadSubBlock;
    if (std::memcmp(sub, kTivaSubBlockTag, 8) != 0 || Get32i(sub + 8) != kTivaSubBlockVersion) return kLuneBadSubBlock;
    if (Get32i(sub + 12) != size) return kLuneBadSubBlockSize;
    const std::uint8_t* t = sub + size - ipp::kSubBlockTrailerBytes;
    if (std::memcmp(t, kTivaSubBlockTag, 8) != 0 || Get32i(t + 8) != 0xFFFFFFFFu ||
        std::memcmp(t + 12, ipp::kEndMark, 4) != 0)
        return kLuneBadSubBlock;
    return kLuneOK;
}

// The tables of a sub-block, each checked to end before the trailer.
struct Tables {
    std::uint8_t* sub;
    std::uint64_t end;  // the trailer's offset
    // Offset just behind the last accepted table, where the next header lies. With two
    // resolutions, five document types and one mode-1 entry the headers lie at 32, 80, 176 and
    // 224.
    std::uint64_t at = kResolutionCountAt;

    // A table at `at`: its count read from `countAt` (relative to `headerAt`), entries after a header
    // of `header` bytes; false when it runs past the payload.
    bool table(std::uint64_t headerAt, std::uint64_t header, std::uint32_t entryBytes, std::uint64_t& first,
               std::uint64_t& count) {
        if (!inside(headerAt, header, end)) return false;
        count = Get32i(sub + headerAt);
        first = headerAt + header;
        // The product is 64 bits wide: 0x10000000 entries of 16 bytes make 2^32, which 32 bits
        // would turn into 0 and accept. A refusal leaves `at` where it was.
        if (!inside(first, count * entryBytes, end)) return false;
        at = first + count * entryBytes;
        return true;
    }
};

double tenths(std::uint16_t v) { return v / 10.0; }

// Applied to values read and to values about to be written. The bounds state what must be true, so
// a NaN fails them. They also keep the stored forms within their fields: a radius of 32.0 becomes
// 320 in 16 bits, a gamma of 4.0 becomes 40 in a byte.
bool mode1Sound(const Lune2ParamRecord& r) {
    return r.nearDistance <= 32 && r.farDistance <= 32 && r.nearDistance <= r.farDistance && r.edgeThreshold <= 765 &&
           r.clusterPercent <= 100 && r.medianRadius >= 0.5 && r.medianRadius <= 32.0 && r.clusterGamma >= 0.1 &&
           r.clusterGamma <= 4.0 && r.clusterStep[0] != 0 && r.clusterStep[1] != 0 && r.clusterStep[2] != 0;
}

// The three thresholds may not rise from contrast to repair; equal neighbours pass, so 30, 30, 30
// is accepted and 30, 31, 20 is not.
bool spotRulesSound(std::uint8_t contrast, std::uint8_t band, std::uint8_t repair, std::uint8_t percent) {
    return contrast >= band && band >= repair && percent <= 100;
}

bool mode2Sound(const Lune2ParamRecord& r) {
    return r.spotRadius <= 32.0 && r.spotRadius >= 0 &&
           spotRulesSound(r.brightContrast, r.brightBand, r.brightRepair, r.brightPercent) &&
           spotRulesSound(r.darkContrast, r.darkBand, r.darkRepair, r.darkPercent);
}

// The first entry of a mode table for the resolution and level.
std::uint8_t* findModeEntry(std::uint8_t* sub, std::uint64_t first, std::uint64_t count, std::int32_t resolution,
                            std::uint16_t level) {
    for (std::uint64_t i = 0; i < count; ++i) {
        std::uint8_t* e = sub + first + i * kModeEntryBytes;
        // The level is stored in one byte but compared at full width, so 257 matches nothing
        // instead of passing for 1. A negative resolution turns into a large unsigned number that
        // no 16-bit field holds.
        if (Get16i(e) == static_cast<std::uint32_t>(resolution) && e[kKeyLevelAt] == level) return e;
    }
    return nullptr;
}

void readMode1(Lune2ParamRecord& r, const std::uint8_t* d, const std::uint8_t* header) {
    r.nearDistance = d[kNearAt];
    r.farDistance = d[kFarAt];
    r.edgeThreshold = Get16i(d + kEdgeAt);
    r.clusterStep[0] = d[kStep0At];
    r.clusterPercent = d[kPercentAt];
    r.clusterStep[1] = d[kStep1At];
    r.clusterStep[2] = d[kStep2At];
    r.medianRadius = tenths(Get16i(d + kMedianRadiusAt));
    r.medianThreshold = d[kMedianThresholdAt];
    const std::uint8_t n = header[kGammaNumeratorAt], m = header[kGammaDenominatorAt];
    // The fraction sits in the table's header and serves all its entries: 15 over 10 gives 1.5. A
    // zero denominator yields 0.0, which mode1Sound then refuses.
    r.clusterGamma = m == 0 ? 0.0 : static_cast<double>(n) / m;
}

void writeMode1(const Lune2ParamRecord& r, std::uint8_t* d, std::uint8_t* header) {
    d[kNearAt] = r.nearDistance;
    d[kFarAt] = r.farDistance;
    Set16i(d + kEdgeAt, r.edgeThreshold);
    d[kStep0At] = r.clusterStep[0];
    d[kPercentAt] = r.clusterPercent;
    d[kStep1At] = r.clusterStep[1];
    d[kStep2At] = r.clusterStep[2];
    // Truncates to tenths: 3.07 makes 30.7, is stored as 30 and reads back as 3.0. mode1Sound must
    // have passed first, since converting a negative or NaN value to an unsigned type is
    // undefined.
    Set16i(d + kMedianRadiusAt, static_cast<std::uint32_t>(std::trunc(r.medianRadius * 10)));
    d[kMedianThresholdAt] = r.medianThreshold;
    // Rewrites the fraction for the whole table, so its other entries change gamma too. 3/2 comes
    // back as the equal 15/10, while 1/3 becomes 3/10.
    header[kGammaNumeratorAt] = static_cast<std::uint8_t>(std::trunc(10 * r.clusterGamma));
    header[kGammaDenominatorAt] = 10;
}

void readMode2(Lune2ParamRecord& r, const std::uint8_t* d) {
    r.spotRadius = tenths(Get16i(d + kSpotRadiusAt));
    r.brightContrast = d[kBrightAt], r.brightBand = d[kBrightAt + 1];
    r.brightRepair = d[kBrightAt + 2], r.brightPercent = d[kBrightAt + 3];
    r.darkContrast = d[kDarkAt], r.darkBand = d[kDarkAt + 1];
    r.darkRepair = d[kDarkAt + 2], r.darkPercent = d[kDarkAt + 3];
}

void writeMode2(const Lune2ParamRecord& r, std::uint8_t* d) {
    Set16i(d + kSpotRadiusAt, static_cast<std::uint32_t>(std::trunc(r.spotRadius * 10)));
    d[kBrightAt] = r.brightContrast, d[kBrightAt + 1] = r.brightBand;
    d[kBrightAt + 2] = r.brightRepair, d[kBrightAt + 3] = r.brightPercent;
    d[kDarkAt] = r.darkContrast, d[kDarkAt + 1] = r.darkBand;
    d[kDarkAt + 2] = r.darkRepair, d[kDarkAt + 3] = r.darkPercent;
}

}  // namespace

bool validDocumentGroup(std::uint16_t documentType) {
    // Only the top four bits decide: 0x2ABC counts as 0x2000, and 0x4000 to 0xE000 are refused.
    switch (documentType & kDocumentGroupMask) {
    case 0x0000:
    case 0x1000:
    case 0x2000:
    case 0x3000:
    case 0xF000: return true;
    default: return false;
    }
}

int windowExtent(double radius) { return radius < 1 ? 1 : static_cast<int>(std::trunc(radius)); }

Margins marginsOf(const Lune2ParamRecord& r) {
    if (r.mode == 1) {
        const int e = windowExtent(r.medianRadius);
        // The far distance widens the top and left only: a radius of 2.5 with a far distance of 9
        // gives top 9, bottom 2, left 9, right 2.
        const int t = std::max(e, static_cast<int>(r.farDistance));
        return {t, e, t, e};
    }
    if (r.mode == 2) {
        const int e = windowExtent(r.spotRadius);
        return {e, e, e, e};
    }
    return {0, 0, 0, 0};
}

std::uint32_t windowHeightOf(const Lune2ParamRecord& r) {
    // Doubled before truncation, so a half counts: 2.5 gives 6 here, whereas mode 2 truncates
    // first and gets 5.
    if (r.mode == 1) return static_cast<std::uint32_t>(std::trunc(2 * r.medianRadius + 1));
    // The cross of radii below 1 reaches a line on either side, which the lines of the window count.
    if (r.mode == 2) return static_cast<std::uint32_t>(2 * windowExtent(r.spotRadius) + 1);
    return 1;
}

std::uint8_t readWriteParam(Lune2ParamRecord* record, std::int32_t resolution, std::uint16_t colourMode,
                            std::uint16_t documentType, const char* key, std::uint8_t* container, std::int64_t length,
                            std::int32_t direction) {
    if (!container || length <= 0) return kLuneNoContainer;
    if (!record || !key) return kLuneBadRecord;
    const bool reading = direction == kRead;
    const std::uint8_t* constBlock = nullptr;
    std::uint32_t blockSize = 0;
    if (const std::uint8_t r = findModule(container, static_cast<std::uint64_t>(length), constBlock, blockSize))
        return r;
    // Applies the found offset to the mutable pointer, because findModule hands back a const one
    // and a write stores into the block.
    std::uint8_t* block = container + (constBlock - container);
    std::uint8_t *entry = nullptr, *sub = nullptr;
    std::uint32_t size = 0;
    if (const std::uint8_t r = findSubBlock(block, blockSize, key, entry, sub, size)) return r;

    Tables t{sub, size - ipp::kSubBlockTrailerBytes};
    std::uint64_t first = 0, count = 0;
    // Resolutions: the count sits at 32, the entries from 48.
    if (!t.table(kResolutionCountAt, kResolutionsAt - kResolutionCountAt, kEntryBytes, first, count))
        return kLuneBadSubBlock;
    bool listed = false;
    for (std::uint64_t i = 0; i < count && !listed; ++i)
        listed = Get16i(sub + first + i * kEntryBytes) == static_cast<std::uint32_t>(resolution);
    if (!listed) return kLuneResolutionNotListed;
    // Document types: the last match counts.
    if (!t.table(t.at, kTableHeaderBytes, kEntryBytes, first, count)) return kLuneBadSubBlock;
    const std::uint8_t* documentEntry = nullptr;
    for (std::uint64_t i = 0; i < count; ++i) {
        const std::uint8_t* e = sub + first + i * kEntryBytes;
        // The mask is applied to the argument alone, so a table value with lower bits set never
        // matches.
        if (Get16i(e) == (documentType & kDocumentGroupMask)) documentEntry = e;
    }
    if (!documentEntry) return kLuneBadDocumentType;

    // A read takes the mode from the document type's entry. A write goes by the record's own mode
    // and needs the document type only to be listed.
    Lune2ParamRecord r{};
    if (reading)
        r.mode = documentEntry[2];
    else
        r = *record;
    // Kept because table() moves `at` past the entries while the gamma still has to be reached in
    // this header. The table is walked in every mode, as its end is where the mode-2 header
    // begins.
    const std::uint64_t mode1HeaderAt = t.at;
    if (!t.table(mode1HeaderAt, kTableHeaderBytes, kModeEntryBytes, first, count)) return kLuneBadSubBlock;
    if (r.mode == 1) {
        std::uint8_t* e = findModeEntry(sub, first, count, resolution, colourMode);
        if (!e) return kLuneBadSubBlock;
        if (reading) {
            readMode1(r, e + kDataAt, sub + mode1HeaderAt);
            if (!mode1Sound(r)) return kLuneBadSubBlock;
        } else {
            if (!mode1Sound(r)) return kLuneBadRecord;
            writeMode1(r, e + kDataAt, sub + mode1HeaderAt);
        }
    } else if (r.mode == 2) {
        if (!t.table(t.at, kTableHeaderBytes, kModeEntryBytes, first, count)) return kLuneBadSubBlock;
        std::uint8_t* e = findModeEntry(sub, first, count, resolution, colourMode);
        if (!e) return kLuneBadSubBlock;
        if (reading) {
            readMode2(r, e + kDataAt);
            if (!mode2Sound(r)) return kLuneBadSubBlock;
        } else {
            if (!mode2Sound(r)) return kLuneBadSubBlock;
            writeMode2(r, e + kDataAt);
        }
    } else if (r.mode != 0) {
        return kLuneBadSubBlock;
    }
    if (reading) {
        // This value lives in the product's entry, so all resolutions, levels and document types
        // of the product share it. The window height is not stored but worked out afresh on
        // reading.
        r.productValue = Get32i(entry + 16);
        r.windowHeight = windowHeightOf(r);
        *record = r;
    } else {
        Set32i(entry + 16, r.productValue);
    }
    return kLuneOK;
}

}  // namespace tiva
