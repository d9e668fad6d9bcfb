// The banded film stages: dust and scratch removal (Tiva) and moire reduction. Each line goes to the
// plug-in as it comes; the plug-in leaves cleaned lines in the adapter's band buffer and says how
// many, and the adapter gives them out in order.
//
// The moire stage smooths ahead of the user tone. Smoothing averages the screen's dots; the curved
// tone that follows would then bend the average, and a flat tint would come out darker or lighter
// than the screened tint. When the chain names the tone that follows, the stage smooths in that
// tone's output domain: each line goes through the tone, is smoothed, and comes back through its
// inverse, so that the later tone gives the average of the toned dots.
#include <algorithm>
#include <cstring>

#include "filters/crop_geometry/moire/moire_filter.h"
#include "filters/crop_geometry/tiva/tiva_filter.h"
#include "scan_module/adapters/adapter_common.h"
#include "scan_module/adapters/geometry_adapters.h"

namespace {

inline constexpr std::int32_t kTivaWrongOption = 0x0B0000FF;
inline constexpr std::int32_t kMoireNoSize = 0x0D030000;
inline constexpr std::int64_t kMoireSpareLines = 20;

// The image gamma at which the plug-ins take the data as already corrected.
bool gamma22(double g) { return g == 2.2; }

struct TivaWork {
    std::int32_t error;
    std::int32_t fed;
    std::int32_t total;
    std::int32_t ready;
    std::int32_t firstReady;
    SmBlock band;
    std::int32_t bandLines;  // band height + 1, what the buffer holds
    std::size_t lineBytes;
    std::int32_t level;
    LuneImageInfo in;
    LuneImageInfo out;
    std::int32_t documentType;
    void* param_buffer;
    std::int32_t param_size;
    const char* param_deviceName;
    void* interface;
    double gamma;
    std::int32_t gammaFlag;
    std::int32_t version;
};

struct MoireWork {
    std::int32_t error;
    MoireExecuteRequest execute;
    MoireCalcRequest size;
    SmBlock band;
    std::size_t bandBytes;
    std::int32_t total;
    std::int32_t fed;
    std::int32_t ready;
    std::int32_t nextReady;
    std::int32_t lastBand;  // lines of the band that the last line produced
    void* interface;
    // The following tone (three tables of 65536 entries), its inverse and the toned source line;
    // all null when the stage smooths the samples as they come.
    SmBlock tone;
    SmBlock untone;
    SmBlock tonedLine;
    std::size_t tonedBytes;
    std::size_t tonedPixels;
    std::int32_t samples;
};

inline constexpr std::size_t kToneSize = 65536;

// The entry of the non-decreasing table `t` nearest to each output value: t(inverse(y)) is the
// closest to y that the table reaches. False when the table falls anywhere (no inverse).
bool invertTone(const std::uint16_t* t, std::uint16_t* inverse) {
    for (std::size_t i = 1; i < kToneSize; ++i)
        if (t[i] < t[i - 1]) return false;
    std::size_t x = 0;
    for (std::size_t y = 0; y < kToneSize; ++y) {
        while (x + 1 < kToneSize && t[x] < y) ++x;
        std::size_t pick = x;
        if (x > 0 && t[x] > y && y - t[x - 1] < t[x] - y) pick = x - 1;
        inverse[y] = static_cast<std::uint16_t>(pick);
    }
    return true;
}

// Every 16-bit sample of `pixels` pixels through the table of its channel.
void mapSamples(const std::uint16_t* tables, std::uint8_t* bytes, std::size_t pixels, std::int32_t samples) {
    auto* p = reinterpret_cast<std::uint16_t*>(bytes);
    for (std::size_t i = 0; i < pixels; ++i)
        for (std::int32_t c = 0; c < samples; ++c, ++p) *p = tables[static_cast<std::size_t>(c) * kToneSize + *p];
}

// The tone the chain applies after the stage, and its inverse; false (and nothing kept) when there
// is none or it cannot be undone, and the stage then smooths the samples as they come.
bool takeTone(MoireWork& w, const QLGIP_struct& gip) {
    if (!SMOptionKindIs(&gip, kQLGIPMoireTone) || gip.depth != 16 || (gip.samples != 1 && gip.samples != 3))
        return false;
    const auto* o = static_cast<const QLGIPMoireToneOption*>(gip.options);
    const std::uint64_t tableBytes = kToneSize * sizeof(std::uint16_t);
    SmBlock tone = SmAllocate(3 * tableBytes), untone = SmAllocate(3 * tableBytes);
    const auto lineBytes = static_cast<std::size_t>(std::max<std::int64_t>(gip.nextlineOffset, 0));
    const auto pixels = static_cast<std::size_t>(std::max<std::int64_t>(gip.width, 0));
    if (lineBytes < pixels * static_cast<std::size_t>(gip.samples) * sizeof(std::uint16_t)) return false;
    SmBlock line = SmAllocate(lineBytes);
    if (!tone || !untone || !line) return false;
    auto* forward = reinterpret_cast<std::uint16_t*>(tone.get());
    auto* inverse = reinterpret_cast<std::uint16_t*>(untone.get());
    for (std::size_t c = 0; c < 3; ++c) {
        const std::uint16_t* t = o->table[o->count == 3 ? c : 0];
        if (!t) return false;
        std::memcpy(forward + c * kToneSize, t, tableBytes);
        if (!invertTone(t, inverse + c * kToneSize)) return false;
    }
    w.tone = std::move(tone);
    w.untone = std::move(untone);
    w.tonedLine = std::move(line);
    w.tonedBytes = lineBytes;
    w.tonedPixels = pixels;
    w.samples = static_cast<std::int32_t>(gip.samples);
    return true;
}

}  // namespace

// ---- Tiva ----

std::int32_t Tiva_initialze(void** slot, PlugInInfo* entry, QLGIP_struct* gip) {
    SMStoreWork(slot, nullptr);
    if (!SMOptionKindIs(gip, kQLGIPTiva)) return kTivaWrongOption;
    const auto* o = static_cast<const QLGIPTivaOption*>(gip->options);
    auto bandHeight = SMOperation<LuneBandHeightFn>(entry, kTivaOpBandHeight);
    if (!bandHeight) return SMPlugInError(kSMModuleTiva, -1);
    auto* w = SMNewWork<TivaWork>();
    if (!w) return SMMemoryError(kSMModuleTiva);
    w->interface = entry->interface;
    w->total = static_cast<std::int32_t>(gip->height);
    w->level = gip->level;
    w->documentType = gip->DocumentType;
    w->param_buffer = gip->param_buffer;
    w->param_size = gip->param_size;
    w->param_deviceName = gip->param_deviceName;
    w->lineBytes = static_cast<std::size_t>(std::max<std::int64_t>(gip->nextlineOffset, 0));
    std::int32_t height = 0;
    if (const std::uint8_t r = bandHeight(
            &height, static_cast<std::int32_t>(gip->resolution_x), static_cast<std::int32_t>(gip->resolution_y),
            static_cast<std::uint16_t>(w->level), static_cast<std::uint16_t>(w->documentType), w->param_deviceName,
            w->param_buffer, w->param_size);
        r != 0) {
        SMDiscardWork(w);
        return SMPlugInError(kSMModuleTiva, r);
    }
    w->bandLines = std::max(height, 0) + 1;
    w->band = SmAllocate(static_cast<std::uint64_t>(w->bandLines) * w->lineBytes);
    if (!w->band) {
        SMDiscardWork(w);
        return SMMemoryError(kSMModuleTiva);
    }
    w->gamma = o->gamma;
    w->gammaFlag = gamma22(o->gamma) ? 1 : 0;
    w->version = o->version;
    const auto bits = static_cast<std::uint16_t>(gip->samples * gip->depth);
    w->in = LuneImageInfo{
        static_cast<std::int32_t>(gip->width),        static_cast<std::int32_t>(w->lineBytes),      1,    0, -1,
        static_cast<std::int32_t>(gip->resolution_x), static_cast<std::int32_t>(gip->resolution_y), bits, 0};
    w->out = w->in;
    SMStoreWork(slot, w);
    return 0;
}

std::int32_t Tiva_set_line(void* work, std::uint8_t* line) {
    auto* w = static_cast<TivaWork*>(work);
    if (w->error != 0) return SMPlugInError(kSMModuleTiva, w->error);
    w->in.lines = 1;
    w->in.flags = static_cast<std::uint16_t>((w->fed == 0 ? 1 : 0) | (w->fed + 1 >= w->total ? 2 : 0));
    ++w->fed;
    const auto level = static_cast<std::uint16_t>(w->level);
    const auto type = static_cast<std::uint16_t>(w->documentType);
    std::uint8_t r = 0xFF;
    if (w->version == 2) {
        if (auto v2 = SMOperation<LuneExecuteV2Fn>(w->interface, kTivaOpExecuteV2))
            r = v2(&w->out, w->band.get(), &w->in, line, level, type, static_cast<std::uint16_t>(w->gammaFlag),
                   w->param_deviceName, w->param_buffer, w->param_size);
    } else if (auto v1 = SMOperation<LuneExecuteV1Fn>(w->interface, kTivaOpExecuteV1)) {
        r = v1(&w->out, w->band.get(), &w->in, line, level, type, w->param_deviceName, w->param_buffer, w->param_size);
    }
    if (r != 0) {
        w->error = r;
        return SMPlugInError(kSMModuleTiva, r);
    }
    // The plug-in's count indexes the band: never more lines than the buffer holds.
    w->ready = std::clamp(w->out.lines, 0, w->bandLines);
    w->firstReady = 0;
    // The line pump reads any set-line answer other than 0 and 1 as an error.
    return w->ready > 0 ? 1 : 0;
}

std::int32_t Tiva_get_line(void* work, std::uint8_t* out) {
    auto* w = static_cast<TivaWork*>(work);
    if (w->error != 0) return SMPlugInError(kSMModuleTiva, w->error);
    if (w->firstReady >= w->ready) return 0;
    std::memcpy(out, w->band.get() + static_cast<std::size_t>(w->firstReady++) * w->lineBytes, w->lineBytes);
    return 1;
}

void Tiva_teminate(void** slot) { SMDeleteWork<TivaWork>(slot); }

// ---- moire ----

std::int32_t moire_initialize(void** slot, PlugInInfo* entry, QLGIP_struct* gip) {
    SMStoreWork(slot, nullptr);
    if (!gip) return SMPlugInError(kSMModuleMoire, -1);
    auto calc = SMOperation<MoireCalcFn>(entry, kMoireOpCalcDestImage);
    if (!calc) return SMPlugInError(kSMModuleMoire, -1);
    auto* w = SMNewWork<MoireWork>();
    if (!w) return SMMemoryError(kSMModuleMoire);
    w->interface = entry->interface;
    w->total = static_cast<std::int32_t>(gip->height);
    const MoireImageInfo line{static_cast<std::uint16_t>(gip->samples),
                              static_cast<std::uint16_t>(gip->depth),
                              static_cast<std::int32_t>(gip->width),
                              static_cast<std::int32_t>(gip->nextlineOffset),
                              1,
                              static_cast<std::int32_t>(gip->resolution_x),
                              static_cast<std::int32_t>(gip->resolution_y),
                              1,
                              0};
    const auto factor = static_cast<std::uint16_t>(gip->level);
    MoireCalcRequest& s = w->size;
    s.destination = line;
    s.source = line;
    s.source.lines = gip->level;
    s.factorX = s.factorY = factor;
    s.param = gip->param_buffer;
    s.paramSize = static_cast<std::uint32_t>(gip->param_size);
    s.deviceName = gip->param_deviceName;
    const std::uint32_t bytes = calc(&s);
    // A size of 0 is the plug-in's refusal; nothing may be allocated on it.
    if (bytes == 0 || s.destination.lineBytes <= 0) {
        SMDiscardWork(w);
        return kMoireNoSize;
    }
    const std::int64_t spareLine = std::max<std::int64_t>(s.destination.lineBytes, gip->nextlineOffset);
    w->bandBytes = static_cast<std::size_t>(bytes) + static_cast<std::size_t>(kMoireSpareLines * spareLine);
    w->band = SmAllocate(w->bandBytes);
    if (!w->band) {
        SMDiscardWork(w);
        return SMMemoryError(kSMModuleMoire);
    }
    MoireExecuteRequest& e = w->execute;
    e.destination = s.destination;
    e.destinationBuffer = w->band.get();
    e.source = line;
    e.factorX = e.factorY = factor;
    e.firstLine = 1;
    e.param = s.param;
    e.paramSize = s.paramSize;
    e.deviceName = s.deviceName;
    takeTone(*w, *gip);
    SMStoreWork(slot, w);
    return 0;
}

std::int32_t moire_set_line(void* work, std::uint8_t* line) {
    auto* w = static_cast<MoireWork*>(work);
    if (w->error != 0) return SMPlugInError(kSMModuleMoire, w->error);
    MoireExecuteRequest& e = w->execute;
    if (w->fed + 1 >= w->total) e.lastLine = 1;
    ++w->fed;
    e.sourceBuffer = line;
    if (w->tone) {
        std::memcpy(w->tonedLine.get(), line, w->tonedBytes);
        mapSamples(reinterpret_cast<const std::uint16_t*>(w->tone.get()), w->tonedLine.get(), w->tonedPixels,
                   w->samples);
        e.sourceBuffer = w->tonedLine.get();
    }
    e.source.lines = 1;
    e.destination.lines = 0;
    auto execute = SMOperation<MoireExecuteFn>(w->interface, kMoireOpExecute);
    const std::uint8_t r = execute ? execute(&e) : 0xFF;
    if (r != 0) {
        w->error = r;
        return SMPlugInError(kSMModuleMoire, r);
    }
    e.firstLine = 0;
    const auto lineBytes = static_cast<std::size_t>(w->size.destination.lineBytes);
    const auto fits = static_cast<std::int32_t>(std::min<std::size_t>(w->bandBytes / lineBytes, INT32_MAX));
    w->ready = std::clamp(e.destination.lines, 0, fits);
    w->nextReady = 0;
    if (e.lastLine) w->lastBand = w->ready;
    return w->ready > 0 ? 1 : 0;
}

std::int32_t moire_get_line(void* work, std::uint8_t* out) {
    auto* w = static_cast<MoireWork*>(work);
    if (w->error != 0) return SMPlugInError(kSMModuleMoire, w->error);
    if (w->nextReady >= w->ready) return 0;
    const auto lineBytes = static_cast<std::size_t>(w->size.destination.lineBytes);
    std::memcpy(out, w->band.get() + static_cast<std::size_t>(w->nextReady++) * lineBytes, lineBytes);
    if (w->untone)
        mapSamples(reinterpret_cast<const std::uint16_t*>(w->untone.get()), out,
                   static_cast<std::size_t>(std::max(w->size.destination.width, 0)), w->samples);
    return 1;
}

void moire_terminate(void** slot) {
    if (!slot || !*slot) return;
    auto* w = static_cast<MoireWork*>(*slot);
    // An image abandoned before its last line leaves the plug-in's static buffer behind.
    if (!w->execute.lastLine || w->error != 0) {
        if (auto cancel = SMOperation<MoireCancelFn>(w->interface, kMoireOpCancel)) cancel();
    }
    SMDeleteWork<MoireWork>(slot);
}
