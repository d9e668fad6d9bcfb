/*
 * Decides whether a scan request fits what the scanner offers, and selects the resolution record
 * that goes with it. CheckScanParameter runs checkDetail, which goes through resolutions, source
 * and window, depth and options in that order and stops at the first failure; its number becomes
 * the detail of the error code. setResDependParam then serves a request by copying the matching
 * record, with its own kernel and substitutes, into the caller's selection. The remaining
 * functions answer small questions about a request or convert lengths to pixels.
 */
#include "devices/lld/setup/scan_checks.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "devices/lld/description/device_info_roles.h"

namespace {

constexpr std::uint16_t refuse(std::uint16_t detail) { return CreateDetailErrorCode(kClassArgument, detail); }

// Least window sizes for the feeder, in units of the maximum resolution. A field left at 0 sets no
// limit, because the window checks only refuse a smaller extent.
struct FeederMinimum {
    std::int64_t width = 0, height = 0, twoSidedWidth = 0, twoSidedHeight = 0;
};

// Without a feeder bit (0x02 or 0x04), or at a maximum resolution not listed here, there is no
// minimum. The context's table takes precedence over the built-in numbers when its version is
// above 3.
FeederMinimum feederMinimum(const LLDContext* c, const SCANNERABILITYXP& a) {
    FeederMinimum m;
    if (!(a.unitBits & 0x06)) return m;
    if (c && c->tableExtra && c->tableExtra->apiVersion > 3) {
        // The table gives the lengths at 9600 dpi.
        const TableExtra_struct& t = *c->tableExtra;
        // 9600 divided by the maximum resolution, so a length of 9600 in the table becomes 4800
        // units on a 4800-dpi scanner.
        std::uint32_t divisor = 0;
        switch (a.maximumResolution) {
        case 4800: divisor = 2; break;
        case 2400: divisor = 4; break;
        case 1200: divisor = 8; break;
        default: return m;
        }
        m.width = t.length132 / divisor;
        m.height = t.length133 / divisor;
        // At 1200 dpi the two-sided minimum stays 0, as in the built-in row for 1200 below.
        if (divisor != 8) {
            m.twoSidedWidth = t.length134 / divisor;
            m.twoSidedHeight = t.length135 / divisor;
        }
        return m;
    }
    switch (a.maximumResolution) {
    case 4800: return {27268, 27268, 38688, 51480};
    case 2400: return {13634, 13634, 19344, 25740};
    case 1200: return {6817, 6817, 0, 0};
    default: return m;
    }
}

// `last` is inclusive, and `count` also bounds the walk, so an index range reaching past the list
// is cut short rather than read.
bool inColumn(const RESOLUTION* list, std::uint32_t first, std::uint32_t last, std::uint32_t count, bool vertical,
              std::uint16_t wanted) {
    if (!list) return false;
    for (std::uint32_t i = first; i <= last && i < count; ++i)
        if ((vertical ? list[i].y : list[i].x) == wanted) return true;
    return false;
}

// Each run covers the six window checks of one source. The gaps 111, 118 and 125, like 132, mean
// that the source is not offered, which is not an area error.
bool isAreaDetail(std::uint16_t d) {
    return (d >= 105 && d <= 110) || (d >= 112 && d <= 117) || (d >= 119 && d <= 124) || (d >= 126 && d <= 131);
}

// Returns 0 for a pass, unlike the int checks, which pass with kPass; checkDetail translates
// between the two.
std::uint16_t optionChecks(const SCANPARAMETER& r) {
    const std::uint8_t mode = r.compression1;
    if (r.option23 > 1) return 140;
    if (r.filmType != 0 && r.filmType != 1 && r.filmType != 4 && r.filmType != 5) return 141;
    if (r.option25 > 1) return 142;
    if (r.option26 > 1) return 143;
    if (r.source == 2 && mode != 0) return 144;
    if (r.source != 2 && mode > 3) return 145;
    if (r.feederFlags > 31) return 146;
    // Without a compression mode the whole array must be zero; with one, each element has its own
    // range. The details interleave: element 3 gives 153 in the first case and 154 in the second.
    if (mode == 0) {
        for (int i = 0; i < 7; ++i)
            if (r.compression[i] != 0) return static_cast<std::uint16_t>(147 + 2 * i);
        if (r.compression[7] != 0) return 161;
    } else {
        if (r.compression[0] > 2) return 148;
        for (int i = 1; i < 7; ++i)
            if (r.compression[i] > 3) return static_cast<std::uint16_t>(148 + 2 * i);
        // With a mode set, 0 is refused here too, although the elements before it may be 0.
        if (r.compression[7] != 1 && r.compression[7] != 2) return 162;
    }
    if (r.pushScan > 1) return 164;
    if (r.expand16 > 1) return 165;
    return 0;
}

// Returns 0 when the depth is offered. A depth of 8 is accepted with either of two bits, 0x01 or
// 0x08, and the latter also stands for 48.
std::uint16_t depthCheck(std::uint8_t bits, std::uint8_t depthBits) {
    switch (bits) {
    case 1: return depthBits & 0x80 ? 0 : 134;
    case 8: return depthBits & 0x09 ? 0 : 135;
    case 16: return depthBits & 0x02 ? 0 : 136;
    case 24: return depthBits & 0x04 ? 0 : 137;
    case 48: return depthBits & 0x08 ? 0 : 138;
    default: return 139;
    }
}

// Negative because 0 is itself a detail, the one for unlisted resolutions; a check that passed
// with 0 could not be told from that refusal.
constexpr int kPass = -1;

// A resolution of 0 would divide by zero below, whatever the list holds.
bool resolutionsListed(const SCANPARAMETER& r, const SCANNERABILITYXP& a) {
    if (r.xResolution == 0 || r.yResolution == 0) return false;
    bool xListed = false, yListed = false;
    // The two directions are looked up separately: with 300×300 and 600×600 in the list, 300×600
    // passes. A null list finds neither and refuses the request.
    for (std::uint32_t i = 0; a.resolutionList && i < a.resolutionCount; ++i) {
        xListed = xListed || a.resolutionList[i].x == r.xResolution;
        yListed = yListed || a.resolutionList[i].y == r.yResolution;
    }
    return xListed && yListed;
}

// Both conditions are needed: mode 1 with compression[0] at 0 still goes through the full
// resolution and window checks.
bool compressedRequest(const SCANPARAMETER& r) {
    const std::uint8_t mode = r.compression1;
    return mode >= 1 && mode <= 3 && (r.compression[0] == 1 || r.compression[0] == 2);
}

// A compressed scan only needs its source offered; the source's block gives the depths.
int checkCompressedSource(const SCANPARAMETER& r, const SCANNERABILITYXP& a, std::uint8_t& depthBits) {
    switch (r.source) {
    case 0:
        if (!(a.unitBits & 0x01)) return 101;
        if (a.platenArea) depthBits = a.platenArea->id37Bits;
        break;
    case 1:
        if (!(a.unitBits & 0x02)) return 102;
        if (a.oneSidedFeederArea) depthBits = a.oneSidedFeederArea->id37Bits;
        break;
    case 2:
        if (!(a.unitBits & 0x08)) return 103;
        if (a.filmArea2) depthBits = a.filmArea2->id37Bits;
        break;
    case 3:
    case 4:
        if (!(a.unitBits & 0x04)) return 104;
        if (a.twoSidedFeederArea) depthBits = a.twoSidedFeederArea->id37Bits;
        break;
    default: break;
    }
    return kPass;
}

// B = maximum / base is a ratio, below 1 when the base resolution is the higher one (areas in
// 9600-dpi units on a 2400-dpi scanner): ⌊value × B⌋ in exact integer arithmetic.
struct AreaScale {
    // Both are 64-bit so that value × maxRes does not overflow for 32-bit values. baseRes must not
    // be 0, which the caller rules out before building this.
    std::int64_t maxRes, baseRes;
    std::int64_t operator()(std::int64_t v) const {
        const std::int64_t n = v * maxRes;
        // C++ division cuts toward zero, so a negative product is rounded away from zero by hand.
        // With 2400 over 9600, 10 gives 2 (from 2.5) and -10 gives -3 (from -2.5).
        return n >= 0 ? n / baseRes : -((-n + baseRes - 1) / baseRes);
    }
};

// The source's blocks: one for resolutions and depth, one for the area, with its details.
struct SourceBlocks {
    // `block` and `areaBlock` differ only for the platen; the other sources use one block for both
    // purposes.
    const SOURCE_AREA* block = nullptr;
    const SOURCE_AREA* areaBlock = nullptr;
    std::uint16_t notOffered = 133, rangeDetail = 0;
    bool offered = false;
};

// False for a source code with no blocks.
bool sourceBlocksOf(const SCANPARAMETER& r, const SCANNERABILITYXP& a, SourceBlocks& out) {
    switch (r.source) {
    case 0:
        out.notOffered = 111, out.rangeDetail = 100, out.offered = a.unitBits & 0x01;
        // The platen takes resolutions and depths from one block and the window limits from the
        // extended one, so both must be present for the source to count as offered.
        out.block = a.platenArea, out.areaBlock = a.extendedPlatenArea;
        return true;
    case 1:
        out.notOffered = 118, out.rangeDetail = 181, out.offered = a.unitBits & 0x02;
        out.block = out.areaBlock = a.oneSidedFeederArea;
        return true;
    case 2:
        out.notOffered = 125, out.rangeDetail = 182, out.offered = a.unitBits & 0x08;
        out.block = out.areaBlock = a.filmArea2;
        return true;
    case 3:
    case 4:
        out.notOffered = 132, out.rangeDetail = 183, out.offered = a.unitBits & 0x04;
        out.block = out.areaBlock = a.twoSidedFeederArea;
        return true;
    default: return false;
    }
}

// The requested window (scaled) against the source's area (scaled); `h` is the least extent.
int checkWindowInSourceArea(const SCANPARAMETER& r, const AreaScale& scaled, const SOURCE_AREA& area, std::int64_t h,
                            const FeederMinimum& minimum) {
    // From here on lengths are in units of the maximum resolution, the same units as `h` and the
    // feeder minimums.
    const std::int64_t left = scaled(r.left), top = scaled(r.top);
    const std::int64_t width = scaled(r.width), height = scaled(r.height);
    const std::int64_t x = scaled(area.xOffset), y = scaled(area.yOffset);
    const std::int64_t w = scaled(area.width), hgt = scaled(area.height);
    switch (r.source) {
    case 0:
        // The left edge must leave at least 32 units before the area's right end.
        if (left < x || left > x + w - 32) return 105;
        if (top < y || top > y + hgt - 1) return 106;
        if (w < left + width) return 107;
        if (height == 0 || hgt < top + height) return 108;
        // `h` is one pixel at the requested horizontal resolution, and the same value also bounds
        // the height.
        if (width < h) return 109;
        if (height < h) return 110;
        break;
    case 1:
        if (left < x || left > x + w - 32) return 112;
        if (top < y || top > y + hgt - 1) return 113;
        if (width < 32 || w < left + width) return 114;
        if (height == 0 || hgt < top + height) return 115;
        if (width < h) return 116;
        if (height < h) return 117;
        // The feeder minimums come last and reuse details 114 and 115, so those numbers alone do
        // not tell a window that is too small from one that runs past the area.
        if (width < minimum.width) return 114;
        if (height < minimum.height) return 115;
        break;
    case 2:
        // An 8-bit film request is exempt from the two horizontal position checks, but its width
        // must still reach `h`.
        if (r.bitsPerPixel != 8 && (left < x || left > x + w - 32)) return 119;
        if (top < y || top > y + hgt - 1) return 120;
        if (r.bitsPerPixel != 8 && x + w < left + width) return 121;
        if (height == 0 || y + hgt < top + height) return 122;
        if (width < h) return 123;
        if (height < h) return 124;
        break;
    default: {
        const std::int64_t unscaledEnd = std::int64_t{area.xOffset} + area.width;
        if (left < x || left > unscaledEnd - 32) return 126;
        if (std::int64_t{r.top} < y || top > y + hgt - 1) return 127;
        if (width < 32 || w < left + width) return 128;
        if (height == 0 || hgt < top + height) return 129;
        if (width < h) return 130;
        if (height < h) return 131;
        if (width < minimum.twoSidedWidth) return 128;
        if (height < minimum.twoSidedHeight) return 129;
        break;
    }
    }
    return kPass;
}

// An uncompressed scan: the source offered, its resolutions and its area; its block gives the depths.
int checkUncompressedSource(const SCANPARAMETER& r, const SCANNERABILITYXP& a, const FeederMinimum& minimum,
                            std::uint8_t& depthBits) {
    // One requested pixel in maximum-resolution units: 4800 / 300 = 16. A request finer than the
    // maximum would give 0, so 1 is the floor. resolutionsListed has already excluded a zero
    // divisor.
    const std::int64_t h = std::max<std::int64_t>(1, a.maximumResolution / r.xResolution);
    // A zero base would be the divisor in AreaScale; it is refused with detail 0.
    if (a.baseResolution == 0) return 0;
    const AreaScale scaled{a.maximumResolution, a.baseResolution};
    SourceBlocks blocks;
    if (!sourceBlocksOf(r, a, blocks)) return 133;
    if (!blocks.offered || !blocks.block || !blocks.areaBlock) return blocks.notOffered;
    const SOURCE_AREA& block = *blocks.block;
    // Being somewhere in the scanner's list is not enough: each resolution must also lie in the
    // index range of this source's block.
    if (!inColumn(a.resolutionList, block.lowestResolutionIndex, block.highestResolutionIndex, a.resolutionCount, false,
                  r.xResolution) ||
        !inColumn(a.resolutionList, block.lowestResolutionIndex, block.highestResolutionIndex, a.resolutionCount, true,
                  r.yResolution))
        return blocks.rangeDetail;
    if (const int d = checkWindowInSourceArea(r, scaled, *blocks.areaBlock, h, minimum); d != kPass) return d;
    // Set only once the window has passed; on a refusal the depth is not looked at.
    depthBits = block.id37Bits;
    return kPass;
}

// The detail of the first failing check, or kPass.
int checkDetail(const LLDContext* c, const SCANPARAMETER& r, const SCANNERABILITYXP& a) {
    const FeederMinimum minimum = feederMinimum(c, a);
    // Has to come before the source check, which divides by xResolution.
    if (!resolutionsListed(r, a)) return 0;
    std::uint8_t depthBits = 0;
    const int source = compressedRequest(r) ? checkCompressedSource(r, a, depthBits)
                                            : checkUncompressedSource(r, a, minimum, depthBits);
    if (source != kPass) return source;
    // Only a request without a compression mode has its depth checked against the block.
    if (r.compression1 == 0)
        if (const std::uint16_t d = depthCheck(r.bitsPerPixel, depthBits)) return d;
    const std::uint16_t option = optionChecks(r);
    return option ? option : kPass;
}

// Gives `s` a kernel of its own, so the two records can be freed independently. Returns 0 only
// when memory runs out; s.kernel must come from malloc, because it may be freed here.
std::uint8_t copyKernel(ResolutionInfo_struct& s, const ResolutionInfo_struct& from) {
    // Taken before the dimensions are overwritten. Only the product matters: going from 3×5 to 5×3
    // keeps the buffer of 15 values.
    const std::uint64_t had = std::uint64_t{s.kernelRows} * s.kernelColumns;
    const std::uint64_t need = std::uint64_t{from.kernelRows} * from.kernelColumns;
    s.kernelRows = from.kernelRows;
    s.kernelColumns = from.kernelColumns;
    // A kernel of one element or none is not copied. A buffer from an earlier selection may stay,
    // and the next larger kernel replaces it because the sizes differ.
    if (need <= 1 || !from.kernel) return 1;
    // A kernel of another size is replaced, so that the copy always fits.
    if (s.kernel && had != need) {
        std::free(s.kernel);
        s.kernel = nullptr;
    }
    if (!s.kernel) s.kernel = static_cast<std::int32_t*>(std::malloc(need * sizeof(std::int32_t)));
    if (!s.kernel) return 0;
    std::memcpy(s.kernel, from.kernel, need * sizeof(std::int32_t));
    return 1;
}

// Copies the plain values only. The kernel and the substitute list own memory, and a whole-struct
// assignment would leave two records pointing at the same blocks.
void copyValues(ResolutionInfo_struct& s, const ResolutionInfo_struct& from) {
    s.sourceKind = from.sourceKind;
    s.xResolution = from.xResolution;
    s.yResolution = from.yResolution;
    s.xDoubled = from.xDoubled;
    s.colourLineGap = from.colourLineGap;
    s.twoLineStaggerGap = from.twoLineStaggerGap;
    std::memcpy(s.fourLineStaggerGaps, from.fourLineStaggerGaps, sizeof s.fourLineStaggerGaps);
    s.blockCode = from.blockCode;
}

}  // namespace

std::uint16_t CheckScanParameter(const LLDContext* c, const SCANPARAMETER* request, const SCANNERABILITYXP* abilities,
                                 std::uint16_t* areaError) {
    // Cleared before the null checks, so the caller gets a defined value on each path.
    if (areaError) *areaError = 0;
    if (!request || !abilities) return refuse(0);
    const int detail = checkDetail(c, *request, *abilities);
    if (detail == kPass) return 0;
    const auto d = static_cast<std::uint16_t>(detail);
    if (areaError && isAreaDetail(d)) *areaError = 1;
    return refuse(d);
}

// Returns 0 only when memory runs out. With bad arguments or no fitting record it returns 1 and
// leaves `selected` unchanged, so a 1 does not prove that a record was found.
std::uint8_t setResDependParam(ResolutionInfo_struct* selected, const ResolutionInfo_struct* records,
                               std::uint32_t count, const SCANPARAMETER* request) {
    if (!selected || !request || (!records && count)) return 1;
    std::uint8_t kind = request->source;
    // Records use kinds rather than source codes: film of types 0 and 4 is kind 5, other film
    // stays 2, and sources 3 and 4 share the records of source 1.
    if (kind == 2 && (request->filmType == 0 || request->filmType == 4)) kind = 5;
    if (kind == 3 || kind == 4) kind = 1;

    const ResolutionInfo_struct* match = nullptr;
    for (std::uint32_t i = 0; i < count && !match; ++i)
        if (records[i].sourceKind == kind && records[i].xResolution == request->xResolution &&
            records[i].yResolution == request->yResolution)
            match = &records[i];
    if (match) {
        copyValues(*selected, *match);
        if (!copyKernel(*selected, *match)) return 0;
        // The substitutes of the record replace those of an earlier selection, which would
        // otherwise redirect a request whose own record has none.
        freeSubRes(&selected->subResolutions);
        for (const SubResolution* e = match->subResolutions; e; e = e->next) {
            SubResolution* node = addSubRes(e->horizontal, e->vertical, e->kind, selected->subResolutions);
            // A partial list is dropped as a whole; the values and kernel copied before it stay in
            // `selected`.
            if (!node) {
                freeSubRes(&selected->subResolutions);
                return 0;
            }
            selected->subResolutions = node;
        }
        return 1;
    }
    // With no exact record, a request with twice the vertical resolution can use the square one:
    // 300×600 takes the 600×600 record if that is marked xDoubled.
    if (request->yResolution == 2 * request->xResolution) {
        for (std::uint32_t i = 0; i < count; ++i) {
            const ResolutionInfo_struct& r = records[i];
            if (r.sourceKind != kind || r.xResolution != request->yResolution ||
                r.yResolution != request->yResolution || r.xDoubled != 1)
                continue;
            copyValues(*selected, r);
            // The selection then stands for the undoubled width, and the record's substitutes are
            // not taken over.
            selected->xDoubled = 0;
            freeSubRes(&selected->subResolutions);
            return copyKernel(*selected, r);
        }
    }
    return 1;
}

std::uint8_t sideMultiple(const LLDContext* c, std::uint8_t source, std::uint16_t x, std::uint16_t y) {
    if (!c || x != y || !c->resolutionRecords) return 0;
    for (std::uint32_t i = 0; i < c->resolutionRecordCount; ++i) {
        const ResolutionInfo_struct& r = c->resolutionRecords[i];
        // The first record of this source and horizontal resolution decides; its vertical
        // resolution is not compared.
        if (r.sourceKind == source && r.xResolution == x) return r.xDoubled == 1 ? 1 : 0;
    }
    return 0;
}

std::uint8_t cmp150x150to75x75orNot(std::uint8_t source, std::uint16_t x, std::uint16_t y, std::uint8_t bits) {
    return source == 0 && x == 75 && y == 75 && bits == 48 ? 1 : 0;
}

std::uint8_t jrOrNot(std::uint8_t scanMode) { return scanMode != 0 ? 1 : 0; }

// A 1×1 kernel counts as none, the same limit that copyKernel uses; the product is 64-bit so that
// large dimensions cannot wrap to a small value.
std::uint8_t jgyOrNot(const ResolutionInfo_struct* record) {
    return record && std::uint64_t{record->kernelRows} * record->kernelColumns > 1 ? 1 : 0;
}

std::uint8_t ADFOrNot(std::uint8_t source) { return source == 1 || source == 3 ? 1 : 0; }

// Converts base-resolution units to pixels by whole steps: at base 9600 and 300 dpi the step is
// 32, so 81600 gives 2550. `refused` is only ever set to true here, so the caller must clear it
// first.
std::uint32_t CalDWORDToScanResFromBaseRes(const LLDContext* c, std::uint32_t value, std::uint16_t resolution,
                                           bool* refused) {
    const std::uint16_t base = c && c->abilities ? c->abilities->baseResolution : 0;
    if (base == 0) return 0;
    const std::uint32_t quotient = resolution ? base / resolution : 0;
    // Reached for a resolution of 0 or one above the base; without this the division below would
    // be by zero.
    if (quotient == 0) {
        if (refused) *refused = true;
        return 0;
    }
    return value / quotient;
}

std::uint32_t conv_unit_pixel(const LLDContext* c, std::uint32_t value, std::uint16_t resolution, bool* refused) {
    return CalDWORDToScanResFromBaseRes(c, value, resolution, refused);
}

std::uint32_t LLD_CalOriginalWidth_PXL(const LLDContext* c, bool* refused) {
    if (!c || !c->scanParameter) return 0;
    const SCANPARAMETER& s = *c->scanParameter;
    std::uint32_t w = CalDWORDToScanResFromBaseRes(c, s.width, s.xResolution, refused);
    // Added even after a refused conversion, so the caller should look at `refused` and not wait
    // for a width of 0.
    if (c->modeFlags && c->modeFlags->widthDoublingOdd.load()) ++w;
    return w;
}

std::uint32_t CalMaxRequestSize(const LLDContext* c) {
    if (!c || !c->deviceInfo || !c->abilities) return 0;
    return maxReadSize(*c->deviceInfo, c->abilities->connectionKind);
}

void cpScanParam(SCANPARAMETER* d, const SCANPARAMETER* s) {
    if (!d || !s) return;
    d->xResolution = s->xResolution;
    d->yResolution = s->yResolution;
    d->left = s->left;
    d->top = s->top;
    d->width = s->width;
    d->height = s->height;
    // Bytes 20 to 43 are copied as one block, so the struct's layout matters: a member placed
    // after byte 43 would not be carried over.
    std::memcpy(reinterpret_cast<std::uint8_t*>(d) + 20, reinterpret_cast<const std::uint8_t*>(s) + 20, 24);
}

void cpDirectionControl(DIRECTIONCONTROL* d, const DIRECTIONCONTROL* s) {
    if (d && s) std::memcpy(d->byte, s->byte, sizeof d->byte);
}
