// Unsharp mask: a fed pair whose plug-in gives its lines into a band of two lines and flushes the
// lines it holds back once the image's last line is in.
#include <algorithm>
#include <cstring>

#include "filters/outside/ausm_filter.h"
#include "scan_module/adapters/adapter_common.h"
#include "scan_module/adapters/tone_adapters.h"

namespace {

// Lines are pushed through the plug-in one at a time and the results are drained from a small band
// buffer. Each ausm_set_line that runs the plug-in overwrites the band's bookkeeping, so
// ausm_get_line has to be called until it answers 0 before the next line is fed. Once fed reaches
// height, ausm_get_line runs the plug-in itself, without input, to bring out the rest. A plug-in
// error is kept in the work and stops both calls from then on.
constexpr std::int32_t kBandLines = 2;

// Band lines from given up to ready are waiting to be copied out. Nothing here sets the counters
// or error at the start, so they rely on SMNewWork handing over a zeroed record.
struct AUSMWork {
    std::int32_t height;
    std::int32_t fed;
    std::int32_t error;
    std::int32_t ready;
    std::int32_t given;
    std::int32_t lineBytes;
    std::int32_t bandSize;
    SmBlock band;
    SMPlugInImageInfo in;
    SMPlugInImageInfo out;
    AUSMOptions options;
    void* interface;
};

std::int32_t composed(std::int32_t r) { return SMAdapterError(kSMModuleAUSM, 0, r); }

// Operation 5 over `line` (null-free: the flush hands the output line); the lines ready, at most
// what the band holds.
std::int32_t execute(AUSMWork* w, const std::uint8_t* line) {
    // The caller sets in.lines beforehand, 1 to feed and 0 to flush. The plug-in's count is capped
    // so that ausm_get_line cannot copy past the band: a reported 3 becomes 2.
    auto op = SMOperation<AUSMExecuteFn>(w->interface, kAUSMOpExecute);
    const std::int32_t r = op ? op(line, w->bandSize, &w->in, w->band.get(), w->bandSize, &w->out) : -1;
    w->ready = static_cast<std::int32_t>(std::min<std::uint32_t>(w->out.lines, kBandLines));
    w->given = 0;
    return r;
}

}  // namespace

std::int32_t ausm_initialize(void** slot, PlugInInfo* entry, QLGIP_struct* gip) {
    SMStoreWork(slot, nullptr);
    if (!gip || !entry) return SMPlugInError(kSMModuleAUSM, -1);
    auto* w = SMNewWork<AUSMWork>();
    if (!w) return SMMemoryError(kSMModuleAUSM);
    w->interface = entry->interface;
    w->height = static_cast<std::int32_t>(gip->height);
    w->lineBytes = static_cast<std::int32_t>(gip->nextlineOffset);
    w->bandSize = kBandLines * w->lineBytes;
    if (w->lineBytes <= 0 || !(w->band = SmAllocate(static_cast<std::uint64_t>(w->bandSize)))) {
        SMDiscardWork(w);
        return SMMemoryError(kSMModuleAUSM);
    }
    // The plug-in gets the lower resolution for both axes: 600 x 300 is passed as 300 and 300.
    const auto resolution = static_cast<std::uint32_t>(std::min(gip->resolution_x, gip->resolution_y));
    w->in = SMPlugInImageInfo{static_cast<std::uint32_t>(gip->width),
                              static_cast<std::uint32_t>(w->lineBytes),
                              static_cast<std::uint32_t>(gip->height),
                              resolution,
                              resolution,
                              static_cast<std::uint8_t>(gip->samples),
                              static_cast<std::uint8_t>(gip->depth),
                              {0, 0}};
    w->out = w->in;
    const bool actionFlag = gip->ActionMode == kSMActionPreview || gip->ActionMode == kSMActionZoomPreview ||
                            gip->ActionMode == kSMActionFilmPreview;
    w->options = AUSMOptions{static_cast<std::uint8_t>(SMFeederOrFilm(gip->InputSource) ? 1 : 0),
                             static_cast<std::uint8_t>(actionFlag ? 2 : 0),
                             static_cast<std::uint8_t>(SMSource35(gip->InputSource) ? 1 : 0),
                             0,
                             static_cast<std::int16_t>(gip->DocumentType),
                             static_cast<std::int16_t>(gip->level != 0 ? 1 : 0),
                             1};
    auto init = SMOperation<AUSMInitializeFn>(w->interface, kAUSMOpInitialize);
    const std::int32_t r =
        init ? init(gip->param_buffer, gip->param_size, gip->param_deviceName, &w->options, &w->in, &w->out) : -1;
    if (r != 0) {
        SMDiscardWork(w);
        return SMPlugInError(kSMModuleAUSM, r);
    }
    SMStoreWork(slot, w);
    return 0;
}

std::int32_t ausm_set_line(void* work, std::uint8_t* line) {
    auto* w = static_cast<AUSMWork*>(work);
    if (w->error != 0) return w->error;
    w->in.lines = 1;
    w->error = execute(w, line);
    // After the run in.lines tells whether the line was taken, and only a taken line counts
    // towards height. An error from this run is reported by the next set or get call.
    const auto taken = static_cast<std::int32_t>(std::min<std::uint32_t>(w->in.lines, 1));
    w->fed += taken;
    return taken;
}

std::int32_t ausm_get_line(void* work, std::uint8_t* out) {
    auto* w = static_cast<AUSMWork*>(work);
    if (w->error != 0) return composed(w->error);
    if (w->given < w->ready) {
        std::memcpy(out, w->band.get() + static_cast<std::size_t>(w->given++) * w->lineBytes, w->lineBytes);
        return 1;
    }
    if (w->fed < w->height) return 0;
    // Reached when the band is drained and all lines are in. If a flush yields two lines, the
    // first is given now and the second by the next call.
    w->in.lines = 0;
    if (const std::int32_t r = execute(w, out); r != 0) {
        w->error = r;
        return composed(r);
    }
    // An answer of 0 would ask for more input, and there is none left, so an empty flush is an
    // error.
    if (w->ready == 0) return SMAdapterError(kSMModuleAUSM, kSMCatNoLine, 0);
    std::memcpy(out, w->band.get(), w->lineBytes);
    w->given = 1;
    return 1;
}

void ausm_terminate(void** slot) {
    if (!slot || !*slot) return;
    auto* w = static_cast<AUSMWork*>(*slot);
    // The plug-in's terminate takes the caller's pointer; the record is ours to free afterwards.
    if (auto term = SMOperation<AUSMTerminateFn>(w->interface, kAUSMOpTerminate)) term(slot);
    *slot = w;
    SMDeleteWork<AUSMWork>(slot);
}
