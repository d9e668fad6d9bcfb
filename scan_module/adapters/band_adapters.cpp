// The banded film stages: dust and scratch removal (Tiva) and moire reduction. Each line goes to the
// plug-in as it comes; the plug-in leaves cleaned lines in the adapter's band buffer and says how
// many, and the adapter gives them out in order.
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
};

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
