// The backlight handle: description checks, the map pyramid's sizes, the work memory, the
// accessors, the options and the gain tables.
#include <cstdlib>
#include <cstring>
#include <new>

#include "correction/backlight/blc_handle.h"

namespace blc {

namespace {

// Turns an image description into a ready handle and later fills that handle's gain tables. The
// description is checked first, then the region's sides give the reduction factors and map sizes.
// From these come both the byte count told to callers and the layout of one block that holds the
// record, the maps, an optional band buffer and the tables. Entry points that take a handle test
// its leading word before they touch a field. Options shape the local gain table, so they must be
// set before the tables are built.
constexpr uint32_t kMaxMemory = 16000, kMaxBands = 32000, kMinSide = 64;

// Gives 1 for 0 as well as for 1, so the result can be used as a divisor; 31 gives 16.
uint32_t largestPowerOfTwoAtMost(uint32_t v) {
    uint32_t p = 1;
    while (p * 2 <= v) p *= 2;
    return p;
}
// Rounds up so that a partly covered cell at the right or bottom edge still gets its own map
// sample: 1500 lines at factor 8 give 188 rows.
uint32_t ceilDiv(uint32_t a, uint32_t b) { return (a + b - 1) / b; }

// min(long / a, short / b) of a region's sides, the long side being the height when upright.
uint32_t sideRatio(uint32_t w, uint32_t h, bool upright, uint32_t a, uint32_t b) {
    // The caller passes the orientation of the full region, so rounding in the reduced sizes
    // cannot swap the long and short sides between levels.
    const uint32_t longSide = upright ? h : w, shortSide = upright ? w : h;
    const uint32_t x = longSide / a, y = shortSide / b;
    return x < y ? x : y;
}

// Bytes for a map of 16-bit samples, rounded up to a multiple of 8 so that the area after it stays
// aligned for doubles: 3 samples take 8 bytes, not 6.
uint64_t area(uint64_t samples) { return (2 * samples + 7) / 8 * 8; }

constexpr uint64_t kRemapBytes = 131072;
// Must equal the three tables that layOut reserves: 2048 + 2048 + 131072 = 135168 for 8 bits, and
// three tables of 65536 doubles, 24 << 16 = 1572864, for 16 bits.
uint64_t tableBytes(uint32_t bits) { return bits == 8 ? 135168 : 24ull << bits; }

// Byte offsets of the areas inside the block, after the record.
struct Layout {
    uint64_t mapDimH, mapDimM, mapDimL, gmdH, rawM, smoothedM, sampledL, reducedL, smoothedL, band, ratioY, ratioL,
        ratio8OrClip, remap, end;
};

// Hands out consecutive offsets from the aligned base. Each size taken is a multiple of 8, so no
// area needs padding of its own. An area added here must be added to workSize too, or the last
// areas run past the block.
Layout layOut(const GmdSize& g, uint32_t bits, bool bandBuffer) {
    Layout l{};
    uint64_t at = (sizeof(BlcInfo) + 7) / 8 * 8;
    auto take = [&at](uint64_t bytes) {
        const uint64_t here = at;
        at += bytes;
        return here;
    };
    const uint64_t a1 = area(uint64_t{g.w1} * g.h1), a2 = area(uint64_t{g.w2} * g.h2), a3 = area(uint64_t{g.w3} * g.h3),
                   al = area(uint64_t{g.wl} * g.hl);
    l.mapDimH = take(a1);
    l.mapDimM = take(a1);
    l.mapDimL = take(a1);
    l.gmdH = take(a1);
    l.rawM = take(a2);
    l.smoothedM = take(a2);
    l.sampledL = take(a3);
    l.reducedL = take(al);
    l.smoothedL = take(al);
    // Without file storage this takes 0 bytes, so band and ratioY share an offset and the band
    // offset must not be used.
    l.band = take(bandBuffer ? kBlcBandBufferSize : 0);
    const uint64_t n = uint64_t{1} << bits;
    l.ratioY = take(bits == 8 ? 2048 : 8 * n);
    l.ratioL = take(bits == 8 ? 2048 : 8 * n);
    // One slot serves both depths: 256 x 256 16-bit entries for 8 bits, or 65536 doubles for 16
    // bits.
    l.ratio8OrClip = take(bits == 8 ? 131072 : 8 * n);
    l.remap = take(kRemapBytes);
    l.end = at;
    return l;
}

// Work size by the formula callers size their buffers with.
uint64_t workSize(const GmdSize& g, uint32_t bits, bool bandBuffer) {
    // The extra 7 bytes pay for moving the record up to an 8-byte boundary when the block starts
    // at an odd address.
    return sizeof(BlcInfo) + tableBytes(bits) + 4 * area(uint64_t{g.w1} * g.h1) + 2 * area(uint64_t{g.w2} * g.h2) +
           area(uint64_t{g.w3} * g.h3) + 2 * area(uint64_t{g.wl} * g.hl) + kRemapBytes + 7 +
           (bandBuffer ? kBlcBandBufferSize : 0);
}

// Picks by colour family, then by sampling factor. DecideGMDSize yields only 1, 2, 4, 8 or 16 for
// t, because sides of at most 32000 give a ratio of at most 31; other values get null.
GmdSampler samplerFor(uint32_t colour, uint32_t t) {
    static constexpr GmdSampler kGray[] = {CreateGMDFromGrayImg, Create2x2SampledGMDFromGrayImg,
                                           Create4x4SampledGMDFromGrayImg, Create8x8SampledGMDFromGrayImg,
                                           Create16x16SampledGMDFromGrayImg};
    static constexpr GmdSampler kRgb[] = {CreateGMDFromRGBImg, Create2x2SampledGMDFromRGBImg,
                                          Create4x4SampledGMDFromRGBImg, Create8x8SampledGMDFromRGBImg,
                                          Create16x16SampledGMDFromRGBImg};
    static constexpr GmdSampler kYcc[] = {CreateGMDFromYCCImg, Create2x2SampledGMDFromYCCImg,
                                          Create4x4SampledGMDFromYCCImg, Create8x8SampledGMDFromYCCImg,
                                          Create16x16SampledGMDFromYCCImg};
    const GmdSampler* family = colour == kBlcColourRGB    ? kRgb
                               : colour == kBlcColourYCC  ? kYcc
                               : colour == kBlcColourGray ? kGray
                                                          : nullptr;
    if (!family) return nullptr;
    switch (t) {
    case 1: return family[0];
    case 2: return family[1];
    case 4: return family[2];
    case 8: return family[3];
    case 16: return family[4];
    default: return nullptr;
    }
}

// The sizes a valid description leads to; the code of the first check that fails otherwise.
int32_t decide(const BlcIMGDESC* desc, BlcIMGDESC* normalised, GmdSize* size) {
    // The sizes need the resolved region, since a region side of 0 in the caller's description
    // means the rest of the image. A band less than 64 lines high passes this check but is then
    // refused by DecideGMDSize with -3, so a handle needs the whole region.
    const int32_t checked = CheckBlcIMGDESC(desc, normalised);
    if (checked != 0) return checked;
    return DecideGMDSize(normalised->regionWidth, normalised->regionHeight, size);
}

}  // namespace

uint32_t bytesPerPixel(const BlcIMGDESC& desc) {
    return (desc.colour == kBlcColourGray ? 1u : 3u) * (desc.bits == 16 ? 2u : 1u);
}
// Counts the full image width, not the region's, because it is the distance from one line to the
// next in the source.
uint32_t lineBytes(const BlcIMGDESC& desc) { return desc.width * bytesPerPixel(desc); }

// Compares magic and version in one 64-bit word, with magic in the low half as little-endian
// memory has it. Both must therefore remain the first two fields of the record, magic first.
bool validHandle(const BlcInfo* handle) {
    if (!handle) return false;
    uint64_t word;
    std::memcpy(&word, handle, sizeof word);
    return word == ((uint64_t{kBlcVersion} << 32) | kBlcMagic);
}

// Returns -3 for an image side below 64, -4 for one above the limit of its storage kind and -1 for
// the rest, in the order of the tests. Whole images in memory stop at 16000 a side, bands and
// files at 32000.
int32_t CheckBlcIMGDESC(const BlcIMGDESC* desc, BlcIMGDESC* normalised) {
    if (!desc) return -1;
    if (desc->width < kMinSide || desc->height < kMinSide) return -3;
    if (desc->bits != 8 && desc->bits != 16) return -1;
    if (desc->storage == kBlcStorageMemory) {
        if (desc->width > kMaxMemory || desc->height > kMaxMemory) return -4;
    } else if (desc->storage == kBlcStorageBands || desc->storage == kBlcStorageFile) {
        if (desc->width > kMaxBands || desc->height > kMaxBands) return -4;
    } else {
        return -1;
    }
    if (desc->colour != kBlcColourRGB && desc->colour != kBlcColourYCC && desc->colour != kBlcColourGray) return -1;
    // A zero region size runs to the image edge: width 640 with left 40 gives 600. An origin at or
    // past the edge gives 0 rather than wrapping, and the minimum below then refuses it.
    const uint32_t rw =
        desc->regionWidth ? desc->regionWidth : uint32_t(desc->width > desc->left ? desc->width - desc->left : 0);
    const uint32_t rh =
        desc->regionHeight ? desc->regionHeight : uint32_t(desc->height > desc->top ? desc->height - desc->top : 0);
    if (rw < kMinSide || rw > kMaxBands || rh > kMaxBands) return -1;
    // Only band storage may describe fewer than 64 lines, since one band is a slice of the region;
    // an empty band is still refused.
    if (rh < kMinSide && !(desc->storage == kBlcStorageBands && rh > 0)) return -1;
    // The sums are formed in 32 bits, so a large 16-bit origin plus a large size cannot wrap back
    // inside the image.
    if (uint32_t{desc->left} + rw > desc->width || uint32_t{desc->top} + rh > desc->height) return -1;
    if (normalised) {
        *normalised = *desc;
        normalised->regionWidth = static_cast<uint16_t>(rw);
        normalised->regionHeight = static_cast<uint16_t>(rh);
    }
    return 0;
}

// Compares the fields as they stand. A region side left at 0 does not match the resolved side kept
// in a handle, so the description has to be normalised by CheckBlcIMGDESC first.
int32_t ConfirmBlcIMGDESC(const BlcIMGDESC* desc, const BlcIMGDESC* stored) {
    if (!desc || !stored) return -1;
    const bool same = desc->width == stored->width && desc->height == stored->height && desc->left == stored->left &&
                      desc->top == stored->top && desc->regionWidth == stored->regionWidth &&
                      desc->regionHeight == stored->regionHeight && desc->storage == stored->storage &&
                      desc->colour == stored->colour && desc->bits == stored->bits;
    return same ? 0 : -1;
}

// Reduces the region in three steps, t, s and u, then fits the small L map to about 16 x 12. For
// 640 x 480: t = 1 keeps 640 x 480, s = 8 gives 80 x 60, u = 4 gives 20 x 15, and the L map
// becomes 16 x 12. The output is written only on success.
int32_t DecideGMDSize(uint32_t w, uint32_t h, GmdSize* size) {
    if (w < kMinSide || h < kMinSide) return -3;
    if (w > kMaxBands || h > kMaxBands) return -4;
    if (!size) return -1;
    GmdSize g{};
    const bool upright = w < h;
    // Keeps the first map at or above 1024 x 768 where the region allows it: 4000 x 3000 has ratio
    // 3, so t = 2 and the map is 2000 x 1500. A smaller region has ratio 0 and is not reduced.
    const uint32_t m0 = sideRatio(w, h, upright, 1024, 768);
    g.t = m0 == 0 ? 1 : largestPowerOfTwoAtMost(m0);
    g.w1 = ceilDiv(w, g.t);
    g.h1 = ceilDiv(h, g.t);
    const uint32_t m1 = sideRatio(g.w1, g.h1, upright, 16, 12);
    if (m1 <= 3) return -1;
    // Each threshold leaves the next map at least twice 16 x 12: a ratio of 16 means a long side
    // of 256 or more, which factor 8 brings to 32.
    g.s = m1 >= 16 ? 8 : m1 >= 8 ? 4 : 2;
    g.w2 = ceilDiv(g.w1, g.s);
    g.h2 = ceilDiv(g.h1, g.s);
    const uint32_t m2 = sideRatio(g.w2, g.h2, upright, 16, 12);
    if (m2 == 0) return -1;
    // Capped at 8, so a ratio of 15 gives 8 and one of 5 gives 4.
    g.u = largestPowerOfTwoAtMost(m2 < 8 ? m2 : 8);
    g.w3 = ceilDiv(g.w2, g.u);
    g.h3 = ceilDiv(g.h2, g.u);
    if ((g.w3 == 16 && g.h3 == 12) || (g.w3 == 12 && g.h3 == 16)) {
        g.wl = g.w3;
        g.hl = g.h3;
    } else if (!upright) {
        // Compares the scales 16 / w3 and 12 / h3 in 1024ths and keeps the larger, so neither side
        // falls below its target. The other side follows the shape, rounded to nearest: 20 x 13
        // gives 18 x 12, and 16 x 16 stays 16 x 16.
        if (16384 / g.w3 > 12288 / g.h3) {
            g.wl = 16;
            g.hl = (32 * g.h3 + g.w3) / (2 * g.w3);
        } else {
            g.wl = (24 * g.w3 + g.h3) / (2 * g.h3);
            g.hl = 12;
        }
    } else {
        // The same fit with the sides exchanged, so a portrait map aims at 12 x 16.
        if (16384 / g.h3 > 12288 / g.w3) {
            g.hl = 16;
            g.wl = (32 * g.w3 + g.h3) / (2 * g.h3);
        } else {
            g.wl = 12;
            g.hl = (24 * g.h3 + g.w3) / (2 * g.w3);
        }
    }
    *size = g;
    return 0;
}

}  // namespace blc

using namespace blc;

extern "C" {

// The export test compares this text exactly, so the two change together.
const char* blcGetVersionString(void) { return "zarUVO version 1.2.0.5"; }

// One constant text: callers on several threads may ask at once.
const char* blcGetImageFormatString(void) {
    return "R0:G1:B2:P3:L(1)03:L(2)06/Y0:Cb1:Cr2:P3:L(1)03:L(2)06/Gr P1:L(1)01:L(2)02/Bit08/16";
}

// Gives the bytes to pass to blcCreateBlcInfo for the same description. Errors share the return
// value as negative codes, which is why a size beyond INT32_MAX becomes -1.
int32_t blcCalcWorkMemSize(const BlcIMGDESC* desc) {
    BlcIMGDESC d;
    GmdSize g;
    const int32_t result = decide(desc, &d, &g);
    if (result != 0) return result;
    const uint64_t size = workSize(g, d.bits, d.storage == kBlcStorageFile);
    return size > INT32_MAX ? -1 : static_cast<int32_t>(size);
}

// Builds the handle in the caller's buffer when both pointer and size are non-zero, and otherwise
// in a block of its own. Every failure returns null, and the refusals come before the allocation,
// so nothing is left to free.
BlcInfo* blcCreateBlcInfo(const BlcIMGDESC* desc, void* buffer, uint32_t bufferSize) {
    BlcIMGDESC d;
    GmdSize g;
    if (decide(desc, &d, &g) != 0) return nullptr;
    const bool given = buffer && bufferSize;
    const GmdSampler sampler = samplerFor(d.colour, g.t);
    if (!sampler) return nullptr;
    const bool bandBuffer = d.storage == kBlcStorageFile;
    const uint64_t size = workSize(g, d.bits, bandBuffer);
    void* owned = nullptr;
    unsigned char* block;
    if (given) {
        if (bufferSize < size) return nullptr;
        block = static_cast<unsigned char*>(buffer);
    } else {
        owned = std::malloc(size);
        if (!owned) return nullptr;
        block = static_cast<unsigned char*>(owned);
    }
    // Moves up by 0 to 7 bytes: an address ending in 5 moves by 3. The handle may therefore differ
    // from the buffer's address, and callers must use the returned pointer.
    unsigned char* base = block + ((8 - reinterpret_cast<uintptr_t>(block) % 8) % 8);
    const Layout l = layOut(g, d.bits, bandBuffer);
    // Zeroes the record only. The maps and tables behind it hold whatever the memory held until
    // they are filled.
    auto* h = new (base) BlcInfo{};
    h->magic = kBlcMagic;
    h->version = kBlcVersion;
    // Null marks memory that belongs to the caller, which blcDisposeBlcInfo then leaves alone.
    h->ownedBlock = owned;
    h->sampler = sampler;
    h->desc = d;
    auto map = [base](uint64_t at) { return reinterpret_cast<uint16_t*>(base + at); };
    h->mapDimH = map(l.mapDimH);
    h->mapDimM = map(l.mapDimM);
    h->mapDimL = map(l.mapDimL);
    h->gmdH = map(l.gmdH);
    h->rawM = map(l.rawM);
    h->smoothedM = map(l.smoothedM);
    h->sampledL = map(l.sampledL);
    h->reducedL = map(l.reducedL);
    h->smoothedL = map(l.smoothedL);
    h->bandBuffer = bandBuffer ? base + l.band : nullptr;
    h->bandBufferSize = bandBuffer ? kBlcBandBufferSize : 0;
    h->ratioY = reinterpret_cast<double*>(base + l.ratioY);
    h->ratioL = reinterpret_cast<double*>(base + l.ratioL);
    // Just one of ratio8 and clip is set, by depth. The null one keeps the shared slot from being
    // read in the wrong format.
    h->ratio8 = d.bits == 8 ? map(l.ratio8OrClip) : nullptr;
    h->clip = d.bits == 16 ? reinterpret_cast<double*>(base + l.ratio8OrClip) : nullptr;
    h->remap = map(l.remap);
    h->imageWidth = d.width;
    h->imageHeight = d.height;
    h->regionWidth = d.regionWidth;
    h->regionHeight = d.regionHeight;
    h->w1 = static_cast<uint16_t>(g.w1);
    h->h1 = static_cast<uint16_t>(g.h1);
    h->w2 = static_cast<uint16_t>(g.w2);
    h->h2 = static_cast<uint16_t>(g.h2);
    h->w3 = static_cast<uint16_t>(g.w3);
    h->h3 = static_cast<uint16_t>(g.h3);
    h->wl = static_cast<uint16_t>(g.wl);
    h->hl = static_cast<uint16_t>(g.hl);
    h->gammaY = h->gammaL = 1000;
    h->interval = 500;
    h->colour = d.colour;
    h->storage = d.storage;
    // Rounded down to a multiple of 16 so that a band holds whole cells for any t up to 16. A line
    // of 12000 bytes gives 262, so 256 lines. Even the widest line, 192000 bytes, leaves 16, and
    // the shortest, 64 bytes, gives 49152, which fits the field.
    if (d.storage != kBlcStorageMemory)
        h->linesPerBand = static_cast<uint16_t>(kBlcBandBufferSize / lineBytes(d) / 16 * 16);
    h->bits = d.bits;
    h->t = static_cast<uint8_t>(g.t);
    h->s = static_cast<uint8_t>(g.s);
    h->u = static_cast<uint8_t>(g.u);
    // Base-2 logarithm of t, counted up from the zeroed field: t = 8 gives 3.
    for (uint8_t v = g.t; v > 1; v >>= 1) ++h->shift;
    h->optionNumerator = h->optionDenominator = 1;
    return h;
}

// The record lies inside the block it owns, so the marker is wiped before the block is freed. For
// a handle in the caller's memory the owned pointer is null, and free does nothing.
int32_t blcDisposeBlcInfo(BlcInfo* handle) {
    if (!validHandle(handle)) return -1;
    void* owned = handle->ownedBlock;
    // A handle in the caller's memory must not pass as live once disposed.
    std::memset(handle, 0, 8);
    std::free(owned);
    return 0;
}

uint32_t blcGetCallbackInterval(const BlcInfo* handle) { return validHandle(handle) ? handle->interval : 0; }

// Zero selects the default of 500, so a returned 0 can only mean a bad handle.
uint32_t blcSetCallbackInterval(BlcInfo* handle, uint32_t interval) {
    if (!validHandle(handle)) return 0;
    handle->interval = interval ? interval : 500;
    return handle->interval;
}

// Counted in map rows, not image lines: for 640 x 480 it is 3 * 480 + 2 * 60 + 15 + 12 = 1587.
int32_t blcGetProcCountInCreateGray(const BlcInfo* handle) {
    if (!validHandle(handle)) return -1;
    return 3 * handle->h1 + 2 * handle->h2 + handle->h3 + handle->hl;
}

uint32_t blcGetMapWidthFromHandle(const BlcInfo* handle) { return validHandle(handle) ? handle->w1 : 0; }
uint32_t blcGetMapHeightFromHandle(const BlcInfo* handle) { return validHandle(handle) ? handle->h1 : 0; }
// The map and table pointers lead into the handle's own block and must not be used after it is
// disposed or freed.
uint16_t* blcGetMapDimHFromHandle(const BlcInfo* handle) { return validHandle(handle) ? handle->mapDimH : nullptr; }
uint16_t* blcGetMapDimMFromHandle(const BlcInfo* handle) { return validHandle(handle) ? handle->mapDimM : nullptr; }
uint16_t* blcGetMapDimLFromHandle(const BlcInfo* handle) { return validHandle(handle) ? handle->mapDimL : nullptr; }
// Also null for a good 16-bit handle, just as the clip table is for an 8-bit one.
uint16_t* blcGetRatioTab8FromHandle(const BlcInfo* handle) { return validHandle(handle) ? handle->ratio8 : nullptr; }
double* blcGetRatioTabYFromHandle(const BlcInfo* handle) { return validHandle(handle) ? handle->ratioY : nullptr; }
double* blcGetRatioTabLFromHandle(const BlcInfo* handle) { return validHandle(handle) ? handle->ratioL : nullptr; }
double* blcGetClipTabFromHandle(const BlcInfo* handle) { return validHandle(handle) ? handle->clip : nullptr; }
// A factor t of 1 also gives 0, so this value does not reveal a bad handle. Both directions share
// one shift because t is the same for width and height.
uint32_t blcGetShiftValueH(const BlcInfo* handle) { return validHandle(handle) ? handle->shift : 0; }
uint32_t blcGetShiftValueV(const BlcInfo* handle) { return validHandle(handle) ? handle->shift : 0; }
uint32_t blcIsCombined(const BlcInfo* handle) { return validHandle(handle) ? handle->combined : 0; }

int32_t blcResetGMDOffset(BlcInfo* handle) {
    if (!validHandle(handle)) return -1;
    handle->gmdOffset = 0;
    return 0;
}

// The fraction sets how much of the level range the local gain covers. One above 1 is replaced by
// 1/1 and reported as 1, while -1 leaves the old options in place. Tables already filled do not
// change until blcSetupLUT runs again.
int32_t blcSetCorrectionOptions(BlcInfo* handle, const BlcOptions* options) {
    if (!validHandle(handle) || !options || options->denominator == 0) return -1;
    if (options->denominator < options->numerator) {
        handle->optionNumerator = handle->optionDenominator = 1;
        return 1;
    }
    handle->optionNumerator = options->numerator;
    handle->optionDenominator = options->denominator;
    return 0;
}

// Returns 2 and changes nothing unless the handle is for 8-bit YCC.
int32_t blcSetYCC2RGBConversionMode(BlcInfo* handle, int flag) {
    if (!validHandle(handle)) return -1;
    if (handle->colour != kBlcColourYCC || handle->bits != 8) return 2;
    handle->yccOutputMode = flag ? 1 : 0;
    return 0;
}

// Gammas are in thousandths, and 0 is refused because both are divisors. Returns -1 for bad
// arguments or a depth other than the handle's, -2 for a missing table, or the code of a failed
// table build.
int32_t blcSetupLUT(BlcInfo* handle, uint32_t gammaY, uint32_t gammaL, uint32_t bits) {
    if (!validHandle(handle) || gammaY == 0 || gammaL == 0 || (bits != 8 && bits != 16)) return -1;
    if (!handle->ratioY || !handle->ratioL) return -2;
    if (bits != handle->bits) return -1;
    if ((bits == 8 && !handle->ratio8) || (bits == 16 && !handle->clip)) return -2;
    const uint32_t n = 1u << bits;
    // A gamma of 1000 passes 0 and one of 2000 passes -0.5.
    int32_t result = CreateGammaTab(handle->ratioY, n, 1000.0 / gammaY - 1);
    if (result != 0) return result;
    // Levels from k upwards get a local gain of 1. With options 2/3, k is 170 of 256 levels or
    // 43690 of 65536. The fraction is at most 1, so k stays within the table, and a numerator of 0
    // makes every local gain 1.
    const uint32_t k = n * handle->optionNumerator / handle->optionDenominator;
    if (k > 0) {
        result = CreateGammaTab(handle->ratioL, k, 1000.0 / gammaL - 1);
        if (result != 0) return result;
    }
    for (uint32_t i = k; i < n; ++i) handle->ratioL[i] = 1.0;
    handle->gammaY = gammaY;
    handle->gammaL = gammaL;
    if (bits == 8) {
        CombineRatioTableInt8(handle->ratio8, handle->ratioY, handle->ratioL);
        // Row r starts at entry 256 * r, so row 3 begins at 768 and a lookup needs no
        // multiplication.
        for (int r = 0; r < 256; ++r) handle->rowIndex[r] = handle->ratio8 + 256 * r;
    } else {
        SetupClipTab(handle->clip, n);
    }
    // Set last, so a first call that returns early leaves it at 0.
    handle->tablesFilled = 1;
    return 0;
}

}  // extern "C"

// The exported entry points forward to the implementations.
extern "C" {
const char* BlcGetVersionString(void) { return blcGetVersionString(); }
const char* BlcGetImageFormatString(void) { return blcGetImageFormatString(); }
int32_t BlcCalcWorkMemSize(const BlcIMGDESC* desc) { return blcCalcWorkMemSize(desc); }
// With no buffer the handle owns its memory until BlcDisposeBlcInfo; with one, the buffer must
// outlive the handle.
BlcInfo* BlcCreateBlcInfo(const BlcIMGDESC* desc, void* buffer, uint32_t bufferSize) {
    return blcCreateBlcInfo(desc, buffer, bufferSize);
}
int32_t BlcDisposeBlcInfo(BlcInfo* handle) { return blcDisposeBlcInfo(handle); }
uint32_t BlcGetCallbackInterval(const BlcInfo* handle) { return blcGetCallbackInterval(handle); }
uint32_t BlcSetCallbackInterval(BlcInfo* handle, uint32_t interval) { return blcSetCallbackInterval(handle, interval); }
int32_t BlcGetProcCountInCreateGray(const BlcInfo* handle) { return blcGetProcCountInCreateGray(handle); }
uint32_t BlcGetMapWidthFromHandle(const BlcInfo* handle) { return blcGetMapWidthFromHandle(handle); }
uint32_t BlcGetMapHeightFromHandle(const BlcInfo* handle) { return blcGetMapHeightFromHandle(handle); }
uint16_t* BlcGetMapDimHFromHandle(const BlcInfo* handle) { return blcGetMapDimHFromHandle(handle); }
uint16_t* BlcGetMapDimMFromHandle(const BlcInfo* handle) { return blcGetMapDimMFromHandle(handle); }
uint16_t* BlcGetMapDimLFromHandle(const BlcInfo* handle) { return blcGetMapDimLFromHandle(handle); }
uint16_t* BlcGetRatioTab8FromHandle(const BlcInfo* handle) { return blcGetRatioTab8FromHandle(handle); }
double* BlcGetRatioTabYFromHandle(const BlcInfo* handle) { return blcGetRatioTabYFromHandle(handle); }
double* BlcGetRatioTabLFromHandle(const BlcInfo* handle) { return blcGetRatioTabLFromHandle(handle); }
double* BlcGetClipTabFromHandle(const BlcInfo* handle) { return blcGetClipTabFromHandle(handle); }
uint32_t BlcGetShiftValueH(const BlcInfo* handle) { return blcGetShiftValueH(handle); }
uint32_t BlcGetShiftValueV(const BlcInfo* handle) { return blcGetShiftValueV(handle); }
uint32_t BlcIsCombined(const BlcInfo* handle) { return blcIsCombined(handle); }
int32_t BlcResetGMDOffset(BlcInfo* handle) { return blcResetGMDOffset(handle); }
int32_t BlcSetCorrectionOptions(BlcInfo* handle, const BlcOptions* options) {
    return blcSetCorrectionOptions(handle, options);
}
int32_t BlcSetYCC2RGBConversionMode(BlcInfo* handle, int flag) { return blcSetYCC2RGBConversionMode(handle, flag); }
// Call it after BlcSetCorrectionOptions and before BlcApplyCorrection, with the bit depth the
// handle was created for.
int32_t BlcSetupLUT(BlcInfo* handle, uint32_t gammaY, uint32_t gammaL, uint32_t bits) {
    return blcSetupLUT(handle, gammaY, gammaL, bits);
}
}
