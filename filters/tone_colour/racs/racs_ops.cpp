// RACSInit, RACSCalc, RACSExec and RACSFree: the work record's life, the choice of its table and
// the area checks.
#include <cstdlib>
#include <cstring>

#include "filters/tone_colour/racs/racs_work.h"

using namespace racs;

namespace {

// Builds one 65536-entry lookup table in a heap record and applies it to image areas. Modes 1, 16
// and 32 get their table in RACSInit; the negative modes get theirs in RACSCalc, which checks the
// area, reduces it to a preview where analysis is needed and makes an identity or adaptive table.
// RACSExec then applies the stored table to whatever area it is given. The calls share state
// through the record alone, so RACSInit comes first, RACSCalc precedes RACSExec in the negative
// modes, and RACSFree ends the sequence, also after an RACSInit that failed but left a record.
constexpr std::int32_t kDone = 0, kFailed = -1, kNoMemory = -2;
constexpr std::size_t kTableEntries = 65536;

// Stricter than negativeMode: 0x80000002 is negative as a signed number but is not one of these
// four.
bool analysisMode(std::uint32_t mode) {
    return mode == kRACSModeDocumentType || mode == kRACSModeAdaptiveGamma || mode == kRACSModeAnalysisIdentity1 ||
           mode == kRACSModeAnalysisIdentity2;
}
bool negativeMode(std::int32_t mode) { return mode < 0; }
// These modes have their table once RACSInit succeeds, so RACSCalc has nothing to analyse.
bool tableOnlyMode(std::int32_t mode) {
    return mode == 1 || mode == static_cast<std::int32_t>(kRACSModeCopyGamma1) ||
           mode == static_cast<std::int32_t>(kRACSModeCopyGamma2);
}

// Allocates once and keeps the buffer until RACSFree. The new memory is uninitialised, so the
// caller must fill the first table before anything applies it.
bool ensureTable(RACSWork& w) {
    if (!w.table16to16)
        w.table16to16 = static_cast<std::uint16_t*>(std::malloc(3 * kTableEntries * sizeof(std::uint16_t)));
    return w.table16to16 != nullptr;
}

std::int32_t makeIdentity(RACSWork& w) {
    if (!ensureTable(w)) return kNoMemory;
    for (std::size_t i = 0; i < kTableEntries; ++i) w.table16to16[i] = static_cast<std::uint16_t>(i);
    w.tableCode = kRACSTableIdentity;
    return kDone;
}

// The container's variant 0 (mode 16) or 1 (mode 32). The identity stands until the loader has
// succeeded, so a failed load never leaves a half-written table for a scan.
std::int32_t makeCopyGamma(RACSWork& w) {
    const auto mode = static_cast<std::uint32_t>(w.mode);
    // Only exactly 16 or 32 loads from the container. A mode such as 0x80000010, which analyse
    // also sends here, ends with the identity.
    if (mode != kRACSModeCopyGamma1 && mode != kRACSModeCopyGamma2) return makeIdentity(w);
    if (const std::int32_t r = makeIdentity(w); r != kDone) return r;
    // Asks for three 16-bit tables, 3 * 65536 * 2 = 393216 bytes, which is exactly what
    // ensureTable allocates.
    const tagL2BG_GAMMA_REQUEST request{8,
                                        static_cast<std::uint16_t>(w.documentType),
                                        static_cast<std::uint16_t>(mode == kRACSModeCopyGamma1 ? 0 : 1),
                                        3,
                                        1,
                                        16,
                                        16,
                                        static_cast<std::int32_t>(3 * kTableEntries * sizeof(std::uint16_t))};
    tagL2BG_GAMMA_INFO info{};
    std::uint32_t written = 0;
    const char key[16] = {};
    const std::uint8_t r = GetCopyGammaLUT(key, &request, &info, &written, w.table16to16, w.blockSize, w.block);
    // Code 130 counts as success like 0. After any other code the identity is rebuilt, since the
    // loader may already have written to the buffer.
    if (r != 0 && r != 130) {
        makeIdentity(w);
        return kFailed;
    }
    w.tableCode = mode == kRACSModeCopyGamma1 ? 16 : 32;
    return kDone;
}

bool validRecord(RACSWork** handle) { return handle && *handle && (*handle)->magic == kRACSMagic; }

// One description's part of the format code; 0 for an unsupported sample layout.
std::uint32_t formatPart(const RACSImageInfo& i) {
    std::uint32_t part = 0;
    if (i.channels == 1)
        part = 1;
    else if (i.channels == 3)
        part = 2;
    else
        return 0;
    // The low digit holds the channels and the next one the depth: three channels at 16 bits give
    // 0x22.
    if (i.bits == 8) return part | 0x10;
    if (i.bits == 16) return part | 0x20;
    return 0;
}

struct Rect {
    std::uint32_t x, y, w, h;
};

// Accepts only an axis-aligned rectangle whose corners agree in pairs. Corners are inclusive, so
// columns 10 to 19 make a width of 10.
bool uprightRect(const RACSImageInfo& i, Rect& r) {
    const auto u = [](std::int32_t v) { return static_cast<std::uint32_t>(v); };
    if (i.topLeftX != i.bottomLeftX || i.topRightX != i.bottomRightX || i.topLeftY != i.topRightY ||
        i.bottomLeftY != i.bottomRightY)
        return false;
    if (u(i.topLeftX) > u(i.topRightX) || u(i.topLeftY) > u(i.bottomLeftY)) return false;
    r = {u(i.topLeftX), u(i.topLeftY), u(i.topRightX) - u(i.topLeftX) + 1, u(i.bottomLeftY) - u(i.topLeftY) + 1};
    // A span from 0 to -1 reads as 0 to 0xFFFFFFFF unsigned, and adding 1 wraps its width to 0;
    // this test rejects it.
    return r.w != 0 && r.h != 0;
}

// The area must lie inside its image: the kernels and the reduction walk it without further checks.
bool insideImage(const RACSImageInfo& i, const Rect& r, std::uint32_t part) {
    // Bytes per pixel: three channels at 16 bits take 6, so an area with x 10 and width 100 needs
    // lines of at least 660 bytes.
    const std::uint64_t bpp = ((part & 0xF) == 1 ? 1 : 3) * ((part & 0xF0) == 0x10 ? 1 : 2);
    if (i.width <= 0 || i.height <= 0 || i.bytesPerLine <= 0) return false;
    // The sums are made in 64 bits because x + w could wrap in 32 bits and pass as a small number.
    return std::uint64_t{r.x} + r.w <= static_cast<std::uint64_t>(i.width) &&
           std::uint64_t{r.y} + r.h <= static_cast<std::uint64_t>(i.height) &&
           static_cast<std::uint64_t>(i.bytesPerLine) >= (std::uint64_t{r.x} + r.w) * bpp;
}

// Every check comes before the first write, so a refused call leaves the area of the previous one
// in the record. The two areas must match in size but may differ in position, channels and depth.
std::int32_t checkArea(RACSWork& w, const RACSImageInfo& src, const RACSImageInfo& dst) {
    Rect s{}, d{};
    const std::uint32_t sp = formatPart(src), dp = formatPart(dst);
    if (!uprightRect(src, s) || !uprightRect(dst, d) || !sp || !dp) return kFailed;
    if (s.w != d.w || s.h != d.h) return kFailed;
    if (!insideImage(src, s, sp) || !insideImage(dst, d, dp)) return kFailed;
    w.srcX = s.x;
    w.srcY = s.y;
    w.dstX = d.x;
    w.dstY = d.y;
    w.areaWidth = s.w;
    w.areaHeight = s.h;
    w.srcBytesPerLine = static_cast<std::uint32_t>(src.bytesPerLine);
    w.dstBytesPerLine = static_cast<std::uint32_t>(dst.bytesPerLine);
    // Source in the low half, destination in the high half: 8-bit grey to 16-bit colour gives
    // 0x220011.
    w.formatCode = sp | dp << 16;
    return kDone;
}

// ---- analysis ----

enum class Step { Identity, Recognise, Adaptive };

// The table row for analysis switch, mode and given type; false for a combination outside it.
bool chooseStep(std::uint16_t analysis, std::uint32_t mode, std::int32_t given, Step& step) {
    step = Step::Identity;
    if (analysis == 0) return analysisMode(mode);
    // Switches 2 and 4 take the identity whatever the mode.
    if (analysis == 2 || analysis == 4) return true;
    if (analysis != 1) return false;
    switch (mode) {
    case kRACSModeDocumentType:
        // A type given by the caller is accepted as it is; recognition runs only for type 0.
        if (given == 0) step = Step::Recognise;
        return given == 0 || given == 0x1000 || given == 0x2000 || given == 0x3000;
    case kRACSModeAdaptiveGamma:
        // Type 0x3000 is accepted too but keeps the identity step.
        if (given == 0 || given == 0x1000 || given == 0x2000) step = Step::Adaptive;
        return given == 0 || given == 0x1000 || given == 0x2000 || given == 0x3000;
    case kRACSModeAnalysisIdentity1:
    case kRACSModeAnalysisIdentity2: return true;
    default: return false;
    }
}

struct Preview {
    PreviewGeometry geometry;
    tagSTAD_IMAGE_INFO image{};
};

// Rebuilds the record's preview; 0 with no preview for an area too small to reduce.
std::int32_t buildPreview(RACSWork& w, const RACSImageInfo& src, const void* image, Preview& p) {
    // The record can serve several RACSCalc calls, so the old preview goes first. Clearing the
    // pointer matters because analyse reads null as "too small to reduce".
    std::free(w.preview);
    w.preview = nullptr;
    p.geometry = previewGeometry(static_cast<std::uint32_t>(src.resolutionX),
                                 static_cast<std::uint32_t>(src.resolutionY), w.areaWidth, w.areaHeight);
    if (p.geometry.width == 0 || p.geometry.height == 0) return kDone;
    // The leading size_t makes the whole product size_t, so large dimensions do not overflow int.
    const std::size_t bytes = std::size_t{p.geometry.width} * p.geometry.height * src.channels * (src.bits / 8);
    w.preview = std::malloc(bytes);
    if (!w.preview) return kNoMemory;
    reducePreview(static_cast<const std::uint8_t*>(image), w.srcBytesPerLine, w.srcX, w.srcY, src.channels, src.bits,
                  p.geometry, static_cast<std::uint8_t*>(w.preview));
    return kDone;
}

std::int32_t recognise(RACSWork& w, const Preview& p) {
    const char key[16] = {};
    std::uint16_t type = 0;
    if (DocumentTypeRecognize(0, key, &p.image, w.preview, &type, w.blockSize, w.block) != 0) return kFailed;
    const std::uint32_t family = type & 0xF000u;
    // Keeps only the top digit of the type, so 0x1080 is recorded as 0x1000; a family outside
    // these three becomes 0.
    w.documentType = (family == 0x1000 || family == 0x2000 || family == 0x3000) ? family : 0;
    // Recognition changes only the reported type; the tones pass through unchanged.
    return makeIdentity(w);
}

// For the types that chooseStep sends to the adaptive step, this gives 0, 1 or 2.
std::uint16_t typeCode(std::int32_t given) {
    switch (given) {
    case 0: return 0;
    case 0x1000: return 1;
    case 0x2000: return 2;
    case 0x3000: return 3;
    default: return 15;
    }
}

std::int32_t adaptive(RACSWork& w, const Preview& p, std::int32_t given) {
    STADGammaRequest request{};
    request.field[2] = typeCode(given);
    STADOutputGamma output{};
    output.tag = 0x100;
    STADGammaResult result{};
    const std::uint8_t mode = 0;
    const char key[16] = {};
    // The generator writes to a separate buffer, so a failed run leaves the record's current table
    // intact.
    w.adaptiveTable = static_cast<std::uint16_t*>(std::calloc(3 * kTableEntries, sizeof(std::uint16_t)));
    if (!w.adaptiveTable) return kNoMemory;
    // Every exit after the allocation goes through done, so the buffer lives only for this call.
    auto done = [&w](std::int32_t r) {
        std::free(w.adaptiveTable);
        w.adaptiveTable = nullptr;
        return r;
    };
    if (AdaptiveGammaGenerate(&mode, key, &p.image, w.preview, &request, &output, &result, w.adaptiveTable, w.blockSize,
                              w.block) != 0)
        return done(kFailed);
    if (!ensureTable(w)) return done(kNoMemory);
    const std::uint32_t family = result.type & 0xF000u;
    const std::uint16_t* A = w.adaptiveTable;
    if (family == 0x1000 || family == 0x2000) {
        // The curve was made for the linearised preview: apply it between a 2.2 decode and encode.
        const std::uint16_t* decode = GammaLUT_16to16_22();
        const std::uint16_t* encode = GammaLUT_16to16_1_22();
        // Read from the inside out: decode the input, apply the curve, encode again. Each value is
        // 16 bits wide and so always a valid index into the next table.
        for (std::size_t i = 0; i < kTableEntries; ++i) w.table16to16[i] = encode[A[decode[i]]];
    } else {
        std::memcpy(w.table16to16, A, kTableEntries * sizeof(std::uint16_t));
    }
    // The type recorded is the generator's result, which can differ from the one the caller gave.
    switch (family) {
    case 0x1000: w.documentType = 0x1000, w.tableCode = kRACSTableText; break;
    case 0x2000: w.documentType = 0x2000, w.tableCode = kRACSTableMixed; break;
    case 0x3000: w.documentType = 0x3000, w.tableCode = kRACSTablePhoto; break;
    default: w.documentType = 0, w.tableCode = kRACSTableIdentity;
    }
    return done(kDone);
}

// Needs checkArea to have run, because buildPreview takes the area and line size from the record.
std::int32_t analyse(RACSWork& w, const RACSImageInfo& src, const void* image) {
    Step step = Step::Identity;
    const auto mode = static_cast<std::uint32_t>(w.mode);
    if (!chooseStep(src.analysis, mode, src.documentType, step)) return kFailed;
    if (step == Step::Identity) {
        w.documentType = static_cast<std::uint32_t>(src.documentType);
        return mode == kRACSModeAnalysisIdentity1 || mode == kRACSModeAnalysisIdentity2 ? makeCopyGamma(w)
                                                                                        : makeIdentity(w);
    }
    Preview p;
    if (const std::int32_t r = buildPreview(w, src, image, p); r != kDone) return r;
    std::int32_t r = kDone;
    if (!w.preview) {
        // An area below one reduction block: nothing to analyse; the given type stands.
        w.documentType = static_cast<std::uint32_t>(src.documentType);
        return makeIdentity(w);
    }
    // An image that analyserImage turns down is not an error: r stays kDone and a table from an
    // earlier call is kept.
    if (analyserImage(src.sourceCode, src.channels, src.bits, p.geometry, p.image))
        r = step == Step::Recognise ? recognise(w, p) : adaptive(w, p, src.documentType);
    // Every successful analysis leaves a table: the identity when none was made.
    if (r == kDone && !w.table16to16) r = makeIdentity(w);
    return r;
}

}  // namespace

extern "C" {

std::int32_t RACSInit(RACSWork** handle, const RACSInitParam* param) noexcept {
    // The handle must hold null on entry; a live record is refused rather than overwritten and
    // leaked.
    if (!handle || *handle || !param || !param->block) return kFailed;
    auto* w = static_cast<RACSWork*>(std::calloc(1, sizeof(RACSWork)));
    *handle = w;
    if (!w) return kNoMemory;
    w->magic = kRACSMagic;
    w->mode = static_cast<std::int32_t>(param->mode);
    // The block must have at least 16 readable bytes, and as many as this size states, because the
    // copy below trusts it.
    w->blockSize = ConvertIntelDWORDtoDWORD(static_cast<const std::uint8_t*>(param->block) + 12);
    // malloc(0) may return null, which would look like a lack of memory, so an empty block still
    // gets one byte.
    w->block = std::malloc(w->blockSize ? w->blockSize : 1);
    // The handle already points at the record here, so the caller can release it with RACSFree.
    if (!w->block) return kNoMemory;
    std::memcpy(w->block, param->block, w->blockSize);
    if (w->mode == 1) return makeIdentity(*w);
    if (param->mode == kRACSModeCopyGamma1 || param->mode == kRACSModeCopyGamma2) return makeCopyGamma(*w);
    // The negative modes leave without a table until RACSCalc makes one. An unknown positive mode,
    // such as 5, also gets this far but is refused by RACSCalc and RACSExec.
    return kDone;
}

std::int32_t RACSCalc(RACSWork** handle, RACSImageInfo* source, const void* image, RACSImageInfo* destination,
                      void* destinationImage) noexcept {
    if (!validRecord(handle) || !source || !image || !destination) return kFailed;
    RACSWork& w = **handle;
    // Returns before the area checks and does not touch the destination image; RACSExec does the
    // conversion in these modes.
    if (tableOnlyMode(w.mode)) {
        destination->documentType = source->documentType;
        return kDone;
    }
    if (!negativeMode(w.mode)) return kFailed;
    if (checkArea(w, *source, *destination) != kDone) return kFailed;
    if (const std::int32_t r = analyse(w, *source, image); r != kDone) return r;
    destination->documentType = static_cast<std::int32_t>(w.documentType);
    // The destination image is optional: without it the call only prepares the table for a later
    // RACSExec.
    if (destinationImage && applyTable(w, image, destinationImage) != kDone) return kFailed;
    return kDone;
}

std::int32_t RACSExec(RACSWork** handle, RACSImageInfo* source, const void* image, RACSImageInfo* destination,
                      void* destinationImage) noexcept {
    if (!validRecord(handle) || !source || !image || !destination || !destinationImage) return kFailed;
    RACSWork& w = **handle;
    if (tableOnlyMode(w.mode))
        destination->documentType = source->documentType;
    else if (!negativeMode(w.mode))
        return kFailed;
    // The area is taken afresh from this call, so a table made from one area can be applied to
    // another.
    if (checkArea(w, *source, *destination) != kDone) return kFailed;
    return applyTable(w, image, destinationImage) == kDone ? kDone : kFailed;
}

// Also handles a record that RACSInit left half built: members not yet allocated are null from
// calloc, and free ignores null.
std::int32_t RACSFree(RACSWork** handle) noexcept {
    if (!validRecord(handle)) return kFailed;
    RACSWork* w = *handle;
    std::free(w->block);
    std::free(w->preview);
    std::free(w->table16to16);
    std::free(w->table16to8);
    std::free(w->table8to16);
    std::free(w->table8to8);
    std::free(w->adaptiveTable);
    w->magic = 0;
    std::free(w);
    *handle = nullptr;
    return kDone;
}

}  // extern "C"
