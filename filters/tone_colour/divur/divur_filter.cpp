// The colour-balance stage: the container row for the scan, then the correction library over the
// whole image.
#include <cstring>

#include "filters/tone_colour/divur/divur.h"

namespace {

constexpr char kMagic[8] = {'Q', 'L', 'I', 'P', 'P', 'D', 'E', 'F'};
constexpr char kBlockTag[8] = {'I', 'P', 'P', 'B', ' ', ' ', ' ', ' '};
constexpr std::uint32_t kVersion = 0x00010000;

// Every reference is checked against the container's length in 64 bits before it is read.
bool inside(std::uint64_t at, std::uint64_t bytes, std::uint64_t size) { return at <= size && bytes <= size - at; }

DivurWork* asWork(void* work) { return static_cast<DivurWork*>(work); }

// The handle is released only while initialised is set, so a zeroed or already emptied record
// passes through unharmed. Row, description and c keep old values, which count for nothing until
// initialised is 1 again.
void dispose(DivurWork& w) {
    if (w.initialised) LM2DisposeLmInfo(w.handle);
    w.handle = nullptr;
    w.initialised = 0;
    w.analysed = 0;
}

// The numerator comes first and the denominator two bytes later. The caller must have ruled out a
// zero denominator.
double ratio(const std::uint8_t* row, std::size_t at) {
    return double(COMMON_SmallEndian2(row + at)) / double(COMMON_SmallEndian2(row + at + 2));
}

}  // namespace

// Reading byte by byte works at odd addresses and on hosts of either byte order: 00 0D 01 00 gives
// 0x10D00.
std::uint32_t COMMON_SmallEndian4(const std::uint8_t* p) {
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
}

std::uint16_t COMMON_SmallEndian2(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

std::int32_t ChangeReturnCode(std::int32_t r) {
    switch (r) {
    case 0: return kDivurOK;
    case 1: return kDivurAdjusted;
    case 100: return kDivurStopped;
    case -1: return kDivurBadParameter;
    case -2: return kDivurNoHandle;
    case -3:
    case -4:
    case -5:
    case -6:
    // The five codes map in reverse order onto a run of their own: -3 gives 19 and -7 gives 23.
    case -7: return 19 + (-3 - r);
    case -10: return kDivurFewLevels;
    case -20: return kDivurNoBacklight;
    default: return kDivurOther;
    }
}

// Walks from the container header through the module table to the module's block, then through its
// product table to the sub-block. The outputs are written only on success, and either may be null.
std::int32_t IPP_SeekSubBlock(std::uint32_t moduleId, const char* key, std::uint16_t subId, std::int64_t size,
                              const std::uint8_t* c, std::uint32_t* outSize, std::uint64_t* outOffset) {
    // The size test has to precede the memcmp and the version read, which touch the first 12
    // bytes. It also rules out negative sizes before the cast to unsigned below.
    if (!c || size < 32 || std::memcmp(c, kMagic, 8) != 0 || COMMON_SmallEndian4(c + 8) != kVersion) return 209;
    const std::uint64_t length = static_cast<std::uint64_t>(size);
    if (COMMON_SmallEndian4(c + 12) != length) return 210;
    const std::uint32_t modules = COMMON_SmallEndian4(c + 16);
    const std::uint8_t* entry = nullptr;
    // The module count is not trusted: each entry is bounds-checked before it is read, so an
    // inflated count ends in 215 as soon as an entry leaves the container. The first matching id
    // wins, and later entries are not looked at.
    for (std::uint64_t i = 0; i < modules; ++i) {
        const std::uint64_t at = 32 + 16 * i;
        if (!inside(at, 16, length)) return 215;
        if (COMMON_SmallEndian4(c + at) == moduleId) {
            entry = c + at;
            break;
        }
    }
    if (!entry) return 211;
    if ((COMMON_SmallEndian4(entry + 4) & 0xFFFF) != 0) return 213;
    const std::uint32_t blockSize = COMMON_SmallEndian4(entry + 8);
    const std::uint64_t blockAt = COMMON_SmallEndian4(entry + 12);
    // The first test covers the 32-byte block header read next, the second the size the table
    // claims for the block.
    if (!inside(blockAt, 32, length) || !inside(blockAt, blockSize, length)) return 215;
    const std::uint8_t* block = c + blockAt;
    if (std::memcmp(block, kBlockTag, 8) != 0 || COMMON_SmallEndian4(block + 8) != moduleId ||
        COMMON_SmallEndian4(block + 12) != blockSize)
        return 213;
    // Shorter keys are filled up with zero bytes and longer ones cut at 16. All 16 bytes are
    // compared, so a name padded with spaces in the container needs the same spaces in the key.
    char wanted[16] = {};
    if (key) std::memcpy(wanted, key, ::strnlen(key, 16));
    const std::uint32_t products = COMMON_SmallEndian4(block + 16);
    const std::uint8_t* product = nullptr;
    for (std::uint64_t i = 0; i < products; ++i) {
        // Offsets stay in 64 bits: even the largest 32-bit count times 32, plus blockAt, cannot
        // wrap.
        const std::uint64_t at = 32 + 32 * i;
        if (!inside(blockAt + at, 32, length)) return 215;
        const std::uint8_t* p = block + at;
        // A null or empty key takes the first product, whatever its sub-block id; it also skips
        // the check of the field at 20 below.
        if (wanted[0] == 0 || (std::memcmp(p, wanted, 16) == 0 && COMMON_SmallEndian2(p + 22) == subId)) {
            product = p;
            break;
        }
    }
    if (!product) return 214;
    if (wanted[0] != 0 && COMMON_SmallEndian2(product + 20) != 0) return 216;
    const std::uint32_t subSize = COMMON_SmallEndian4(product + 24);
    // The sub-block's offset counts from the start of the module's block, while the result given
    // to the caller counts from the start of the container.
    const std::uint64_t subAt = blockAt + COMMON_SmallEndian4(product + 28);
    if (!inside(subAt, subSize, length)) return 215;
    if (outSize) *outSize = subSize;
    if (outOffset) *outOffset = subAt;
    return 0;
}

// Selectors and description are checked before the container is touched, then the row is located
// and its values tested. On success *row points into the container, so it is valid only as long as
// that memory is; a null row asks for the check alone.
std::int32_t FUNC_ChekParam(std::int32_t a, std::int32_t b, std::int32_t c, const char* key,
                            const DIVURImageDescription* d, std::int64_t size, const std::uint8_t* container,
                            const std::uint8_t** row) {
    // Entry 9a + 3b + c names row 9a + 3b + c and is enabled for c = 0 only.
    if (a < 0 || a > 2 || b < 0 || b > 2 || c != 0) return kDivurBadParameter;
    if (!d || (d->storage != kLmStorageMemory && d->storage != kLmStorageFile) ||
        (d->colour != kLmColourRGB && d->colour != kLmColourGray) || (d->bits != 8 && d->bits != 16))
        return kDivurBadParameter;
    std::uint32_t subSize = 0;
    std::uint64_t subAt = 0;
    const std::int32_t r = IPP_SeekSubBlock(kDivurModuleId, key, kDivurSubBlockId, size, container, &subSize, &subAt);
    if (r != 0) return r;
    // For a = 2, b = 1, c = 0 the index is 21.
    const std::uint64_t index = 9 * std::uint64_t(a) + 3 * std::uint64_t(b) + std::uint64_t(c);
    // The search proved that the sub-block lies inside the container, so the row only has to fit
    // the sub-block. Row 21 needs 48 + 22 * 64 = 1456 bytes.
    if (kDivurRowsAt + (index + 1) * kDivurRowBytes > subSize) return kDivurOutside;
    const std::uint8_t* p = container + subAt + kDivurRowsAt + index * kDivurRowBytes;
    if (p[kRowHlStretch] > 100 || p[kRowStrength] > 100 || p[kRowSdStretch] > 100) return kDivurBadParameter;
    // A zero denominator is no gamma.
    if (COMMON_SmallEndian2(p + kRowGamma1 + 2) == 0 || COMMON_SmallEndian2(p + kRowGamma2 + 2) == 0)
        return kDivurBadParameter;
    const double g1 = ratio(p, kRowGamma1), g2 = ratio(p, kRowGamma2);
    // The upper limits differ: gamma 1 may be exactly 10, gamma 2 must stay below it. A zero
    // numerator fails the test for a positive value.
    if (!(g1 > 0) || g1 > 10 || !(g2 > 0) || g2 >= 10) return kDivurBadParameter;
    const std::uint16_t t1 = COMMON_SmallEndian2(p + kRowThreshold1), t2 = COMMON_SmallEndian2(p + kRowThreshold2);
    if (t2 == 0) return kDivurBadParameter;
    // The quotient is limited, not the two numbers: 256/1 passes and 257/1 is refused.
    const float t = float(t1) / float(t2);
    if (!(t > 0) || t > 256) return kDivurBadParameter;
    if (row) *row = p;
    return 0;
}

extern "C" {

std::int32_t DIVUR_WORK_SIZE() { return static_cast<std::int32_t>(sizeof(DivurWork)); }

std::int32_t DIVUR_Initialize(void* work, std::int32_t a, std::int32_t b, std::int32_t c, const char* key,
                              const DIVURImageDescription* d, std::int32_t size, void* container) {
    if (!work) return kDivurBadParameter;
    DivurWork& w = *asWork(work);
    // The old handle goes before the parameters are checked, so a failed call leaves the record
    // empty rather than holding the earlier state.
    if (w.initialised) dispose(w);
    const std::uint8_t* row = nullptr;
    const std::int32_t r = FUNC_ChekParam(a, b, c, key, d, size, static_cast<const std::uint8_t*>(container), &row);
    if (r != 0) return r;
    LmInfo* h = LM2CreateLmInfo(d, nullptr, 0);
    if (!h) return kDivurNoHandle;
    // No shooting information and no regions: the presets of row 0.
    if (const std::int32_t p = ChangeReturnCode(LM2InitLmParam(h, d, nullptr)); p != 0) {
        // The record does not own the handle yet, so it has to be released here or it would leak.
        LM2DisposeLmInfo(h);
        return p;
    }
    w.handle = h;
    w.description = *d;
    std::memcpy(w.row, row, kDivurRowBytes);
    w.c = static_cast<std::uint16_t>(c);
    w.analysed = 0;
    // Set only once the handle and every other field are in place, because dispose and
    // DIVUR_Terminate rely on it to decide whether there is a handle to release.
    w.initialised = 1;
    return 0;
}

// Checks the parameters, makes sure of an unused handle, analyses the source, sets the row's
// values and then corrects into the destination. Any nonzero code ends the run at that step,
// including kDivurAdjusted. Changing only a, b or key does not force a new handle, since the row
// comes from this call's own lookup.
std::int32_t DIVUR_Correction(void* work, std::int32_t a, std::int32_t b, std::int32_t c, const char* key,
                              const DIVURSource* source, const DIVURSource* destination, const DIVURImageDescription* d,
                              void* callback, void* callbackValue, std::int32_t interval, std::int32_t size,
                              void* container) {
    if (!work) return kDivurBadParameter;
    DivurWork& w = *asWork(work);
    const std::uint8_t* row = nullptr;
    std::int32_t r = FUNC_ChekParam(a, b, c, key, d, size, static_cast<const std::uint8_t*>(container), &row);
    if (r != 0) return r;
    // The histograms only grow: an analysed handle is made anew, so every image is corrected from
    // its own statistics.
    if (!w.initialised || w.c != c || std::memcmp(&w.description, d, sizeof *d) != 0 || w.analysed) {
        if ((r = DIVUR_Initialize(work, a, b, c, key, d, size, container)) != 0) return r;
    }
    LmInfo* h = w.handle;
    const auto progress = reinterpret_cast<LmProgressCallback>(callback);
    // The interval is passed on only when both callback and callbackValue are given. This setter
    // reports failure with 0, unlike the calls below, so its result does not go through
    // ChangeReturnCode.
    if (callback && callbackValue && LM2SetCallbackInterval(h, static_cast<std::uint32_t>(interval)) == 0)
        return kDivurBadParameter;
    // Marked before the analysis starts, so a cancelled or failed analysis also makes the next
    // call build a new handle.
    w.analysed = 1;
    if ((r = ChangeReturnCode(LM2ImageAnalyze(h, source, d, progress, callbackValue))) != 0) return r;
    if ((r = ChangeReturnCode(LM2SetColorBalanceParam(h, row[kRowStrength]))) != 0) return r;
    if ((r = ChangeReturnCode(LM2SetHlStretchParam(h, row[kRowHlStretch]))) != 0) return r;
    if ((r = ChangeReturnCode(LM2SetSdStretchParam(h, row[kRowSdStretch]))) != 0) return r;
    if ((r = ChangeReturnCode(LM2CalculateParam(h))) != 0) return r;
    // The library takes gamma in thousandths: 1800/1000 becomes 1800, and 1/3 is cut to 333.
    // FUNC_ChekParam has already refused zero denominators.
    const auto g1 = static_cast<std::uint32_t>(1000.0 * COMMON_SmallEndian2(row + kRowGamma1) /
                                               COMMON_SmallEndian2(row + kRowGamma1 + 2));
    const auto g2 = static_cast<std::uint32_t>(1000.0 * COMMON_SmallEndian2(row + kRowGamma2) /
                                               COMMON_SmallEndian2(row + kRowGamma2 + 2));
    if ((r = ChangeReturnCode(LM2SetGammaValue(h, g1, g2))) != 0) return r;
    if ((r = ChangeReturnCode(LM2SetBlcThrParam(h, COMMON_SmallEndian2(row + kRowThreshold1),
                                                COMMON_SmallEndian2(row + kRowThreshold2)))) != 0)
        return r;
    return ChangeReturnCode(LM2ImageCorrection(h, source, destination, d, progress, callbackValue));
}

// Null, unused and already terminated records return 0, so calling it twice does no harm.
// Otherwise the library's own result is passed on and the record is emptied whatever that result
// is.
std::int32_t DIVUR_Terminate(void* work) {
    if (!work) return 0;
    DivurWork& w = *asWork(work);
    if (!w.initialised) return 0;
    const std::int32_t r = LM2DisposeLmInfo(w.handle);
    w.handle = nullptr;
    w.initialised = 0;
    w.analysed = 0;
    return r;
}

}  // extern "C"
