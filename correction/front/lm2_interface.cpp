// The front's handle, its checks, the setters and getters and the glue to the backlight library.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "correction/front/lm2_internal.h"

namespace lm2 {

namespace {

// Both limits are inclusive: a file image may be 32000 wide, a memory image 10000. The offset
// limit is inclusive too, so 0x80000000 passes and 0x80000001 is refused.
constexpr uint32_t kMaxSide = 32000;
constexpr uint32_t kMaxMemorySide = 10000;
constexpr uint32_t kMinSide = 16;
constexpr uint64_t kMaxOffset = 0x80000000u;

// Rounds up to a multiple of 8: 13 gives 20 / 8 * 8 = 16, and 16 stays 16. Parts padded this way
// leave the next one aligned for pointers and doubles.
uint64_t round8(uint64_t v) { return (v + 7) / 8 * 8; }

// Where the parts of a handle lie from its 8-aligned start.
struct Layout {
    // Byte offsets rather than pointers, so the size query can use them before any memory exists.
    // end is the total without the slack for aligning the start.
    uint64_t work, param, sat, tables, sums, counts, band, blc, end;
};

// The size query and the creation both come through here with the same inputs, so the reported
// size and the carved block agree. At 8 bits n is 256 and L is 4096; at 16 bits n is 65536 and L
// is 1048576.
Layout layOut(uint32_t bits, bool file, uint64_t blcSize) {
    const uint64_t n = uint64_t{1} << bits, L = n * 16;
    Layout l{};
    uint64_t at = round8(sizeof(LmInfoHeader));
    l.work = at;
    at += round8(sizeof(LmWork));
    l.param = at;
    at += round8(sizeof(LmCrctParam));
    l.sat = at;
    // The saturation's table: 65536 ratios, or for 8-bit RGB eight bytes per (max, min) pair; then
    // room for the 8-bit backlight gains widened to 32 bits for the vector kernels.
    at += round8(65536 * sizeof(uint64_t)) + round8(65536 * sizeof(uint32_t));
    l.tables = at;
    // One table takes 4096 * 4 = 16384 bytes at 8 bits and 4 MiB at 16 bits. LM2CreateLmInfo
    // repeats this stride when it places the table pointers, so the two must change together.
    at += kTableCount * round8(L * sizeof(int32_t));
    l.sums = at;
    // Six sum arrays, then four count arrays, each with n entries. LM2CreateLmInfo steps through
    // them with the same rounded sizes.
    at += 6 * round8(n * sizeof(double));
    l.counts = at;
    at += 4 * round8(n * sizeof(uint32_t));
    l.band = at;
    // A memory image reserves no band buffer, so its band offset coincides with the backlight
    // library's area and must not be written through.
    at += file ? kBandBufferSize : 0;
    l.blc = at;
    at += blcSize;
    l.end = at;
    return l;
}

// The backlight description and its work size, or a negative code.
int64_t blcWorkSize(const LmIMGDESC& d, BlcIMGDESC* blcDesc) {
    if (ConvertDescLM2BLC(&d, blcDesc) != 0) return -1;
    // The library's size query doubles as its acceptance check: a negative answer means it refuses
    // the image, and its various codes become -1.
    const int32_t size = BlcCalcWorkMemSize(blcDesc);
    return size < 0 ? -1 : size;
}

// Returns 0, -1 for an unusable source or -7 for a misaligned one. A file source only needs a
// non-null data pointer here; nothing is opened, so a missing file passes this check.
int32_t checkSource(const LmIDS* s, const LmIMGDESC& d) {
    if (!s || s->offset > kMaxOffset) return -1;
    if (s->type == kLmSourceMemory) {
        if (!s->data) return -1;
        // Alignment is judged where the samples begin, at pointer plus offset. An odd pointer with
        // an odd offset is therefore accepted at 16 bits, as 1001 + 1 = 1002 is even.
        const uintptr_t at = reinterpret_cast<uintptr_t>(s->data) + s->offset;
        if (d.bits >= 9 && d.bits <= 16 && at % 2 != 0) return -7;
        if (d.bits >= 17 && d.bits <= 32 && at % 4 != 0) return -7;
        return 0;
    }
    if (s->type == kLmSourceFile) return s->data ? 0 : -1;
    return -1;
}

// These four yield null for an invalid handle, so a caller covers the handle and the part behind
// it with a single null test.
LmWork* workOf(LmInfo* h) { return validHandle(h) ? header(h)->work : nullptr; }
const LmWork* workOf(const LmInfo* h) { return validHandle(h) ? header(h)->work : nullptr; }
LmCrctParam* paramOf(LmInfo* h) { return validHandle(h) ? header(h)->param : nullptr; }
const LmCrctParam* paramOf(const LmInfo* h) { return validHandle(h) ? header(h)->param : nullptr; }

}  // namespace

LmInfoHeader* header(LmInfo* handle) { return &handle->h; }
const LmInfoHeader* header(const LmInfo* handle) { return &handle->h; }

// Tests only the first eight bytes, which must hold the version in the high half and the magic in
// the low half. Disposal and a failed creation clear exactly these bytes to revoke a handle.
bool validHandle(const LmInfo* handle) {
    if (!handle) return false;
    uint64_t word;
    std::memcpy(&word, handle, sizeof word);
    return word == ((uint64_t{kVersion} << 32) | kMagic);
}

// Returns 0, -3 for a side too small, -4 for one too large and -1 for the rest. The copy, if
// wanted, is written only on success and has its region sizes filled in.
int32_t CheckLmIMGDESC(const LmIMGDESC* desc, LmIMGDESC* copy) {
    if (!desc) return -1;
    if (desc->bits != 8 && desc->bits != 16) return -1;
    if (desc->colour != kLmColourRGB && desc->colour != kLmColourGray) return -1;
    if (desc->width < kMinSide || desc->height < kMinSide) return -3;
    if (desc->width > kMaxSide || desc->height > kMaxSide) return -4;
    // A region size of 0 means up to the far edge: width 1000 with left 100 gives 900. The
    // arithmetic is signed, so a left beyond the width turns negative and fails the minimum below
    // instead of wrapping round.
    const int32_t rw = desc->regionWidth ? desc->regionWidth : int32_t{desc->width} - desc->left;
    const int32_t rh = desc->regionHeight ? desc->regionHeight : int32_t{desc->height} - desc->top;
    if (rw < int32_t{kMinSide} || rh < int32_t{kMinSide}) return -1;
    if (desc->storage == kLmStorageMemory) {
        if (desc->width > kMaxMemorySide || desc->height > kMaxMemorySide || desc->regionWidth > kMaxMemorySide ||
            desc->regionHeight > kMaxMemorySide)
            return -4;
    } else if (desc->storage == kLmStorageFile) {
        if (desc->regionWidth > kMaxSide || desc->regionHeight > kMaxSide) return -4;
    } else {
        return -1;
    }
    // An explicit region may still overrun the image: left 500 plus region 600 is 1100, past a
    // width of 1000.
    if (desc->left + rw > desc->width || desc->top + rh > desc->height) return -1;
    if (copy) {
        *copy = *desc;
        // Later code compares and uses explicit sizes, so the zeros are replaced. The narrowing
        // loses nothing, since the region was just shown to fit within 16-bit sides.
        copy->regionWidth = static_cast<uint16_t>(rw);
        copy->regionHeight = static_cast<uint16_t>(rh);
    }
    return 0;
}

// Expects a description already resolved by CheckLmIMGDESC, because the handle stores the resolved
// one: a raw region of 0 would differ from the stored 900. The handle is only tested for null, so
// callers validate it first.
int32_t ConfirmLmIMGDESC(const LmIMGDESC* desc, const LmInfo* handle) {
    if (!desc || !handle) return -1;
    const LmIMGDESC& s = header(handle)->desc;
    const bool same = desc->width == s.width && desc->height == s.height && desc->left == s.left &&
                      desc->top == s.top && desc->regionWidth == s.regionWidth &&
                      desc->regionHeight == s.regionHeight && desc->storage == s.storage && desc->colour == s.colour &&
                      desc->bits == s.bits;
    return same ? 0 : -1;
}

int32_t CheckLmIDS(const LmIDS* source, const LmIMGDESC* desc) {
    if (!desc) return -1;
    return checkSource(source, *desc);
}

int32_t ConvertDescLM2BLC(const LmIMGDESC* desc, BlcIMGDESC* out) {
    if (!desc || !out) return -1;
    // Built locally and copied out at the end, so a refused description leaves the output
    // untouched.
    BlcIMGDESC b{};
    b.width = desc->width;
    b.height = desc->height;
    b.left = desc->left;
    b.top = desc->top;
    b.regionWidth = desc->regionWidth;
    b.regionHeight = desc->regionHeight;
    b.bits = desc->bits;
    if (desc->storage == kLmStorageMemory)
        b.storage = kBlcStorageMemory;
    else if (desc->storage == kLmStorageFile)
        b.storage = kBlcStorageBands;  // the front hands the file over band by band
    else
        return -1;
    if (desc->colour != kLmColourRGB && desc->colour != kLmColourGray) return -1;
    b.colour = desc->colour;
    *out = b;
    return 0;
}

// A memory source passes its own pixels on, while a file source passes the band buffer in place of
// the path held in its data pointer. The buffer is needed only in the file case and isn't checked.
int32_t ConvertIdsLM2BLC(const LmIDS* source, BlcIDS* out, void* bandBuffer) {
    if (!source || !out) return -1;
    if (source->type == kLmSourceMemory)
        *out = BlcIDS{const_cast<void*>(source->data), source->offset, kBlcSourceMemory};
    else if (source->type == kLmSourceFile)
        *out = BlcIDS{bandBuffer, source->offset, kBlcSourceBand};
    else
        return -1;
    return 0;
}

int32_t SetupBlcTable(LmWork* work, double gamma1, double gamma2) {
    // Written as a negated comparison so that NaN is refused along with zero and negative gammas.
    if (!work || !(gamma1 > 0) || !(gamma2 > 0)) return -1;
    if (!work->blc) return -20;
    // The thresholds are handed over before the tables are built, and a failure here stops the
    // build.
    const BlcOptions options{work->thr1, work->thr2};
    const int32_t r = BlcSetCorrectionOptions(work->blc, &options);
    if (r < 0) return r;
    // The library takes gammas in thousandths; adding 0.5 before truncation rounds, so 1.8 arrives
    // as 1800 even if the product falls slightly short.
    const int32_t t = BlcSetupLUT(work->blc, static_cast<uint32_t>(gamma1 * 1000 + 0.5),
                                  static_cast<uint32_t>(gamma2 * 1000 + 0.5), work->bits);
    // A table failure wins; otherwise the options call's own result is passed on, which may be
    // positive and is not an error.
    return t != 0 ? t : r;
}

}  // namespace lm2

using namespace lm2;

extern "C" {

// Returns the bytes a caller's buffer must have, or a negative code: that of CheckLmIMGDESC, or -1
// when the backlight library refuses the image or the size exceeds the signed 32-bit range.
int32_t LM2CalcWorkMemSize(const LmIMGDESC* desc) {
    LmIMGDESC d;
    const int32_t r = CheckLmIMGDESC(desc, &d);
    if (r != 0) return r;
    BlcIMGDESC b;
    const int64_t blc = blcWorkSize(d, &b);
    if (blc < 0) return -1;
    // The seven spare bytes let the handle start at the next multiple of 8 wherever the buffer
    // begins.
    const uint64_t size = layOut(d.bits, d.storage == kLmStorageFile, static_cast<uint64_t>(blc)).end + 7;
    return size > 0x7FFFFFFF ? -1 : static_cast<int32_t>(size);
}

LmInfo* LM2CreateLmInfo(const LmIMGDESC* desc, void* buffer, uint32_t bufferSize) {
    LmIMGDESC d;
    if (CheckLmIMGDESC(desc, &d) != 0) return nullptr;
    BlcIMGDESC b;
    const int64_t blc = blcWorkSize(d, &b);
    if (blc < 0) return nullptr;
    const bool file = d.storage == kLmStorageFile;
    const Layout l = layOut(d.bits, file, static_cast<uint64_t>(blc));
    const uint64_t size = l.end + 7;
    if (size > 0x7FFFFFFF) return nullptr;
    // Both a pointer and a size are needed to use the caller's memory; a pointer with size 0 falls
    // back to the heap.
    const bool given = buffer && bufferSize;
    void* owned = nullptr;
    unsigned char* block;
    if (given) {
        // The spare bytes are demanded even of an aligned buffer, so the answer depends on the
        // size alone and not on the address.
        if (bufferSize < size) return nullptr;
        block = static_cast<unsigned char*>(buffer);
    } else {
        owned = std::calloc(1, size);
        if (!owned) return nullptr;
        block = static_cast<unsigned char*>(owned);
    }
    // Heap memory comes zeroed from calloc; a caller's buffer is cleared to give both paths the
    // same starting state.
    if (given) std::memset(block, 0, size);
    // An address ending in remainder 5 moves up by 3. The outer modulo turns 8 into 0 for one
    // already aligned.
    unsigned char* base = block + ((8 - reinterpret_cast<uintptr_t>(block) % 8) % 8);

    auto* handle = new (base) LmInfo{};
    LmInfoHeader& h = handle->h;
    h.magic = kMagic;
    h.version = kVersion;
    // Stays null for a caller's buffer, which is how disposal knows that it has nothing to free.
    // The handle may lie past the block's start, so the original pointer is kept.
    h.block = owned;
    h.desc = d;
    h.interval = kDefaultInterval;
    h.hStep = 3;
    h.vStep = 1;
    h.colour = d.colour;
    h.work = new (base + l.work) LmWork{};
    h.param = new (base + l.param) LmCrctParam{};
    LmWork& w = *h.work;
    w.bits = d.bits;
    w.n = 1u << d.bits;
    w.L = w.n * 16;
    w.satTable = reinterpret_cast<uint16_t*>(base + l.sat);
    for (int i = 0; i < kTableCount; ++i)
        w.table[i] = reinterpret_cast<int32_t*>(base + l.tables + i * round8(uint64_t{w.L} * 4));
    const uint64_t sumBytes = round8(uint64_t{w.n} * sizeof(double));
    for (int c = 0; c < 3; ++c) {
        w.sumAll[c] = reinterpret_cast<double*>(base + l.sums + c * sumBytes);
        w.sumGray[c] = reinterpret_cast<double*>(base + l.sums + (3 + c) * sumBytes);
    }
    const uint64_t countBytes = round8(uint64_t{w.n} * 4);
    w.countAll = reinterpret_cast<uint32_t*>(base + l.counts);
    w.countGray = reinterpret_cast<uint32_t*>(base + l.counts + countBytes);
    w.hist = reinterpret_cast<uint32_t*>(base + l.counts + 2 * countBytes);
    w.histMapped = reinterpret_cast<uint32_t*>(base + l.counts + 3 * countBytes);
    if (file) {
        h.band = h.band2 = base + l.band;
        // Whole groups of 16 lines only: room for 1000 lines gives 992. The cap 65520 is the
        // largest multiple of 16 that fits the 16-bit field.
        const uint32_t lines = kBandBufferSize / bytesPerLine(d) / 16 * 16;
        h.linesPerBand = static_cast<uint16_t>(lines > 65520 ? 65520 : lines);
        h.bandBytes = h.linesPerBand * bytesPerLine(d);
    }
    w.blc = BlcCreateBlcInfo(&b, base + l.blc, static_cast<uint32_t>(blc));
    if (!w.blc) {
        // The magic is already written by now, so it is wiped before giving up; a caller's buffer
        // would otherwise still pass as a handle.
        std::memset(base, 0, 8);
        std::free(owned);
        return nullptr;
    }
    w.auto1 = 1;
    w.gammaMode = 1;
    w.thr1 = w.thr2 = 1;
    w.gamma1 = w.gamma2 = 1.0;
    // Loads the default region settings. It must come last, since it goes through validHandle and
    // reads the work and parameter pointers and the bit depth set above.
    LM2SetRegionInfo(handle, nullptr, 0, 8, 0, 0, nullptr);
    return handle;
}

int32_t LM2DisposeLmInfo(LmInfo* handle) {
    if (!validHandle(handle)) return -1;
    // The pointer is read and the mark cleared before the free, as the handle itself may lie in
    // that block. With a caller's buffer it is null and free does nothing.
    void* owned = handle->h.block;
    // A caller's buffer keeps no valid handle behind.
    std::memset(handle, 0, 8);
    std::free(owned);
    return 0;
}

// Loads the presets, which LM2CalculateParam insists on. The description is resolved first, then
// has to match the one the handle was created with.
int32_t LM2InitLmParam(LmInfo* handle, const LmIMGDESC* desc, const LmShotInfo* shot) {
    if (!validHandle(handle)) return -1;
    LmIMGDESC d;
    const int32_t r = CheckLmIMGDESC(desc, &d);
    if (r != 0) return r;
    if (ConfirmLmIMGDESC(&d, handle) != 0) return -1;
    LmCrctParam* p = handle->h.param;
    if (!p) return -2;
    return LM2InitCrctParamFromTable(p, shot, handle->h.work->bits);
}

// Returns the interval now in force, with 0 selecting the default, or 0 itself for an invalid
// handle.
uint32_t LM2SetCallbackInterval(LmInfo* handle, uint32_t interval) {
    if (!validHandle(handle)) return 0;
    handle->h.interval = interval ? interval : kDefaultInterval;
    return handle->h.interval;
}

int32_t LM2GetCallbackInterval(const LmInfo* handle) {
    if (!validHandle(handle)) return -1;
    return static_cast<int32_t>(handle->h.interval);
}

int32_t LM2SetColorBalanceParam(LmInfo* handle, uint32_t strength) {
    return LM2SetColorBalanceParamEx(handle, strength, strength, strength);
}

int32_t LM2SetColorBalanceParamEx(LmInfo* handle, uint32_t white, uint32_t gray, uint32_t black) {
    LmCrctParam* p = paramOf(handle);
    if (!p || white > 100 || gray > 100 || black > 100) return -1;
    p->white = static_cast<int32_t>(white);
    p->gray = static_cast<int32_t>(gray);
    p->black = static_cast<int32_t>(black);
    return 0;
}

// Reports the largest of the three strengths, so 10, 20, 30 reads back as 30; use the Ex getter
// for the separate values.
int32_t LM2GetColorBalanceParam(const LmInfo* handle, uint32_t* strength) {
    const LmCrctParam* p = paramOf(handle);
    if (!p || !strength) return -1;
    int32_t m = p->white > p->gray ? p->white : p->gray;
    if (p->black > m) m = p->black;
    *strength = static_cast<uint32_t>(m);
    return 0;
}

int32_t LM2GetColorBalanceParamEx(const LmInfo* handle, uint32_t* white, uint32_t* gray, uint32_t* black) {
    const LmCrctParam* p = paramOf(handle);
    if (!p || !white || !gray || !black) return -1;
    *white = static_cast<uint32_t>(p->white);
    *gray = static_cast<uint32_t>(p->gray);
    *black = static_cast<uint32_t>(p->black);
    return 0;
}

// A stretch is kept as the fraction percent / 100.
int32_t LM2SetHlStretchParam(LmInfo* handle, uint32_t percent) {
    LmCrctParam* p = paramOf(handle);
    if (!p || percent > 100) return -1;
    p->hlNum = static_cast<int32_t>(percent);
    p->hlDen = 100;
    return 0;
}

int32_t LM2GetHlStretchParam(const LmInfo* handle, uint32_t* percent) {
    const LmCrctParam* p = paramOf(handle);
    // The denominator is 0 until presets or a setter fill it, and the division below would fail.
    // Presets may use other fractions: 3/5 gives 300 / 5 = 60.
    if (!p || !percent || p->hlDen == 0) return -1;
    *percent = static_cast<uint32_t>(p->hlNum * 100 / p->hlDen);
    return 0;
}

int32_t LM2SetSdStretchParam(LmInfo* handle, uint32_t percent) {
    LmCrctParam* p = paramOf(handle);
    if (!p || percent > 100) return -1;
    p->sdNum = static_cast<int32_t>(percent);
    p->sdDen = 100;
    return 0;
}

int32_t LM2GetSdStretchParam(const LmInfo* handle, uint32_t* percent) {
    const LmCrctParam* p = paramOf(handle);
    if (!p || !percent || p->sdDen == 0) return -1;
    *percent = static_cast<uint32_t>(p->sdNum * 100 / p->sdDen);
    return 0;
}

int32_t LM2CalculateParam(LmInfo* handle) {
    LmWork* w = workOf(handle);
    if (!w) return -1;
    LmCrctParam* p = handle->h.param;
    // Without the presets the stretch denominators are still 0.
    if (p && !p->presetsLoaded) return -2;
    return LM2CalculateSub(w, p);
}

int32_t LM2SetGammaValue(LmInfo* handle, uint32_t gamma1, uint32_t gamma2) {
    LmWork* w = workOf(handle);
    // A gamma of 0 leaves the backlight tables unbuildable.
    if (!w || gamma1 == 0 || gamma2 == 0) return -1;
    // The gammas are in thousandths. A second gamma of exactly 1000 differs from the general case
    // only in selecting mode 1.
    if (gamma2 == 1000) {
        w->gammaMode = 1;
        w->gamma1 = gamma1 / 1000.0;
        w->gamma2 = 1.0;
    } else {
        w->gammaMode = 0;
        w->gamma1 = gamma1 / 1000.0;
        w->gamma2 = gamma2 / 1000.0;
    }
    return 0;
}

int32_t LM2GetGammaValue(const LmInfo* handle, uint32_t* gamma1, uint32_t* gamma2) {
    const LmWork* w = workOf(handle);
    if (!w || !gamma1 || !gamma2) return -1;
    *gamma1 = static_cast<uint32_t>(std::floor(w->gamma1 * 1000 + 0.5));
    *gamma2 = static_cast<uint32_t>(std::floor(w->gamma2 * 1000 + 0.5));
    return 0;
}

int32_t LM2SetBlcThrParam(LmInfo* handle, uint16_t threshold1, uint16_t threshold2) {
    LmWork* w = workOf(handle);
    if (!w || threshold1 == 0 || threshold2 == 0) return -1;
    // A reversed pair is not an error: both thresholds go back to 1 and the result is 1. Equal
    // values are kept, and a zero is refused above without changing anything.
    if (threshold2 < threshold1) {
        w->thr1 = w->thr2 = 1;
        return 1;
    }
    w->thr1 = threshold1;
    w->thr2 = threshold2;
    return 0;
}

int32_t LM2SetRegionInfo(LmInfo* handle, const LmRegion* regions, int32_t count, uint32_t regionBits, int32_t reserved1,
                         int32_t reserved2, const LmRegionCtrl* control) {
    LmWork* w = workOf(handle);
    if (!w || !handle->h.param) return -1;
    // The settings used when no control is given, in the order of the assignments below. A control
    // replaces all eight, so there is no partial override.
    int32_t values[8] = {-2, -2, -2, 0, -2, -1, -1, -1};
    if (control) {
        values[0] = control->thresholdA;
        values[1] = control->thresholdB;
        values[2] = control->raiseNumerator;
        values[3] = control->raiseDenominator;
        values[4] = control->thresholdC;
        values[5] = control->gammaMode;
        values[6] = control->gamma1;
        values[7] = control->gamma2;
    }
    return LM2SetRegionParam(handle->h.param, regions, count, reserved1, reserved2, values, regionBits, w->bits);
}

const char* LM2GetVersionString(void) { return "Lumetric2 version 2.0.5.0"; }

// A constant: nothing rewrites it, so two callers never see each other's calls.
const char* LM2GetImageFormatString(void) { return "R0:G1:B2:P3:L(1)03:L(2)06/Gr P1:L(1)01:L(2)02/Bit08/16"; }

}  // extern "C"
