// AdaptiveGammaGenerate: the document's tone tables. It recognises the page (or takes the type it
// is given), loads the analyser's parameters and the base gamma tables, and routes by document
// type: the text stretch, a histogram-fitted curve for mixed pages and the special types, the
// unchanged base tables for photographs.
#include <algorithm>
#include <cstring>

#include "filters/tone_colour/racs/stad_curves.h"

namespace racs {

namespace {

inline constexpr std::uint8_t kModePhotograph = 4;
inline constexpr std::uint8_t kBaseTablesMissing = 81;
inline constexpr std::uint32_t kTablesBytes = 3 * 65536 * 2;

bool filmKind(std::uint16_t kind) { return kind == kKindFilm || kind == kKindFilm2 || kind == kKindFilm3; }

std::uint8_t workingMode(const std::uint8_t* mode, const STADGammaRequest* request, const tagSTAD_IMAGE_INFO& image) {
    std::uint8_t m = mode ? *mode : 0;
    if (m == 0 && request) {
        switch (request->field[2]) {
        case 1:
        case 0x1000: m = 1; break;
        case 2:
        case 0x2000: m = 2; break;
        case 3:
        case 0x3000: m = kModePhotograph; break;
        default: break;
        }
    }
    if (filmKind(image.kind)) m = kModePhotograph;
    return m;
}

// The base gamma tables of the call into the buffers' table area: 0, or 81 unless they came
// back as 65536 two-byte entries for each of the image's channels.
std::uint8_t LoadBaseGammaTables(StadContext& ctx, const char* key, const tagSTAD_IMAGE_INFO& image,
                                 std::uint32_t containerSize, const void* container, TableGeometry& g) {
    const tagL2BG_GAMMA_REQUEST request{
        8, image.kind, ctx.toneVariant, image.samples, image.layout, 16, 16, static_cast<std::int32_t>(kTablesBytes)};
    tagL2BG_GAMMA_INFO info{};
    std::uint32_t written = 0;
    std::uint16_t* area = ctx.buffers->tables.data();
    GetSecondBaseGammaLUT(key, &request, &info, &written, area, containerSize, container);
    if (info.bytesPerEntry != 2 || info.entryCount != 65536 || info.tableCount != image.samples ||
        written != std::uint32_t{image.samples} * 131072)
        return kBaseTablesMissing;
    for (int c = 0; c < 3; ++c) g.base[c] = area + (image.samples == 1 ? 0 : std::size_t{65536} * c);
    return kOK;
}

// The curve of one routed type into the caller's tables; the result type.
std::uint16_t buildCurve(StadContext& ctx, const TableGeometry& g, int samples, std::uint16_t type,
                         const STADOutputGamma* output) {
    const tagSTAD_PARAMS& p = ctx.params;
    const std::uint16_t family = type & 0xF000;
    auto knee = [](std::uint16_t t, std::uint16_t code) {
        return static_cast<std::uint16_t>((t & 0xF000) | 0x0100 | (code & 0x00FF));
    };
    auto fixedSpecial = [](std::uint16_t t) { return static_cast<std::uint16_t>((t & 0xF000) | 0x00E0); };
    auto copyTable0 = [&g]() {
        for (std::uint32_t t = 1; t < g.tables; ++t)
            std::memcpy(g.table[t], g.table[0], std::size_t{g.entries} * g.bytesPerEntry);
    };
    if (family == kTypeText) {
        MakeAnalysisHistogram(ctx, g, samples, 0x33);
        const std::uint16_t code = MakeTextCurve(ctx, g, output);
        copyTable0();
        return static_cast<std::uint16_t>((type & ~0x01FFu) | (code & 0x01FFu));
    }
    if (family == kTypeMixed) {
        const std::uint8_t toneClass = p.toneClass[2];
        MakeAnalysisHistogram(ctx, g, samples, toneClass);
        if (p.methodByte[2] == 1)
            return static_cast<std::uint16_t>((type & 0xF000) | (MakeMixedCurve256(ctx, g, toneClass, output) & 0xFF));
        return knee(type, MakeKneeCurve(ctx, g, KneeMethod::Mixed, toneClass, output));
    }
    if (family == 0) {
        switch (type & 0x00F0) {
        case 0x0080:
            if (p.methodByte[3] == 1) {
                MakeFixedSpecialCurve(g, p.toneClass[3], output);
                return fixedSpecial(type);
            }
            MakeAnalysisHistogram(ctx, g, samples, p.toneClass[3]);
            return knee(type, MakeKneeCurve(ctx, g, KneeMethod::Special80, p.toneClass[3], output));
        case 0x00C0:
            if (p.methodByte[4] == 1) {
                MakeFixedSpecialCurve(g, 0x33, output);
                return fixedSpecial(type);
            }
            MakeAnalysisHistogram(ctx, g, samples, 0x33);
            return knee(type, MakeKneeCurve(ctx, g, KneeMethod::SpecialC0, 0x33, output));
        case 0x00A0: MakeBaseGammaCurve(g, output); return type;
        default: break;
        }
    }
    // Undetermined, none, 0x00E0: the linear ramp.
    MakeLinearRamp(g, 0);
    ApplyOutputGamma(output, g, 0);
    copyTable0();
    return type;
}

// The base tables as they are: 65536 two-byte entries for each channel; 240 when there is no
// place for them or they were not loaded.
std::uint8_t copyBaseTables(const TableGeometry& g, int samples, bool loaded, STADGammaResult* result, void* tables) {
    if (!result || !tables || !loaded) return kStadBadToneCode;
    auto* out = static_cast<std::uint8_t*>(tables);
    for (int c = 0; c < samples; ++c) std::memcpy(out + std::size_t{131072} * c, g.base[c], 131072);
    result->bytesPerEntry = 2;
    result->entries = 65536;
    result->tables = static_cast<std::uint32_t>(samples);
    return kOK;
}

}  // namespace

}  // namespace racs

using namespace racs;

extern "C" std::uint8_t AdaptiveGammaGenerate(const std::uint8_t* mode, const char* productKey,
                                              const tagSTAD_IMAGE_INFO* image, const void* pixels,
                                              const STADGammaRequest* request, const STADOutputGamma* output,
                                              STADGammaResult* result, void* tables, std::uint32_t containerSize,
                                              const void* container) {
    if (!image) return kBadDocumentType;
    // Only 8/8 and 16/16 tables are defined for the methods; nothing is written for the others.
    if (const std::uint8_t bits = checkTableBits(image->tableInputBits, image->tableOutputBits); bits != kOK)
        return bits;
    std::uint8_t working = workingMode(mode, request, *image);

    std::lock_guard<std::mutex> guard(analysisLock());
    std::unique_ptr<StadContext> ctx;
    if (const std::uint8_t r = beginAnalysis(ctx, productKey, *image, containerSize, container); r != kOK) return r;

    std::uint16_t type = 0, samples = 0;
    const std::uint8_t recognition = CheckAndRecognizeDocument(*ctx, working, *image, pixels, type, samples);
    bool curve = false;
    std::uint8_t outcome = recognition;
    if (recognition == kStadBadWidth || recognition == kStadBadHeight || recognition == kStadBadAreaWidth ||
        recognition == kStadBadAreaHeight) {
        if (result) result->type = 0;
        outcome = kOK;
    } else if (recognition == kOK) {
        if (result) result->type = type;
        curve = true;
    }

    TableGeometry g;
    const std::uint8_t base = LoadBaseGammaTables(*ctx, productKey, *image, containerSize, container, g);
    const std::uint16_t routed = base == kOK ? type : kTypeUndetermined;
    const int channels = image->samples == 3 ? 3 : 1;
    std::uint8_t made;
    if (curve && working != kModePhotograph && (routed & 0xF000) != kTypePhoto && result && tables) {
        g.bytesPerEntry = image->tableOutputBits <= 8 ? 1 : 2;
        g.maximum = g.bytesPerEntry == 1 ? 255 : 65535;
        g.entries = 1u << image->tableInputBits;
        g.tables = static_cast<std::uint32_t>(channels);
        auto* out = static_cast<std::uint8_t*>(tables);
        for (int t = 0; t < 3; ++t)
            g.table[t] = out + (channels == 1 ? 0 : std::size_t{g.entries} * g.bytesPerEntry * t);
        if (base != kOK)  // the ramp needs no base table; keep the references valid all the same
            for (int c = 0; c < 3; ++c) g.base[c] = ctx->buffers->tables.data();
        result->bytesPerEntry = g.bytesPerEntry;
        result->entries = g.entries;
        result->tables = g.tables;
        // Without base tables the record keeps the recognised type; the ramp is written all the same.
        const std::uint16_t madeType = buildCurve(*ctx, g, channels, routed, output);
        if (base == kOK) result->type = madeType;
        made = kOK;
    } else {
        made = copyBaseTables(g, channels, base == kOK, result, tables);
    }
    ctx->buffers.reset();
    if (result && mode && (*mode == 12 || *mode == 14)) result->type = 0;
    if (outcome != kOK) return outcome;
    if (base != kOK) return base;
    return made;
}
