// Grain correction: the plug-in reads each line from a buffer of its own (set by its initialise)
// and writes at most one line into the adapter's output buffer per call.
#include <cstring>

#include "filters/outside/gercg_filter.h"
#include "scan_module/adapters/adapter_common.h"
#include "scan_module/adapters/tone_adapters.h"

namespace {

// error, ready and fed are not assigned in GercG_Init, so the record must come zeroed from
// SMNewWork. lines.input belongs to the plug-in, lines.output points into output, which this
// record owns.
struct GercGWork {
    std::int32_t error;
    SmBlock output;
    std::int32_t outputSize;
    std::int32_t ready;
    std::int32_t fed;
    std::int32_t height;
    GercGLineRecord lines;
    void* interface;
};

// Runs the plug-in once, for a newly fed line or, from GercG_get_line, without new input. The
// output pointer and count are set again before the call, so a line still waiting in the buffer is
// overwritten: the caller has to fetch it before feeding the next one.
std::int32_t execute(GercGWork* w) {
    auto op = SMOperation<GercGExecuteFn>(w->interface, kGercGOpExecute);
    w->lines.output = w->output.get();
    w->lines.produced = 0;
    const std::int32_t r = op ? op(&w->lines) : -1;
    // The output buffer holds one line.
    w->ready = r == 0 && w->lines.produced > 0 ? 1 : 0;
    return r;
}

}  // namespace

std::int32_t GercG_Init(void** slot, PlugInInfo* entry, QLGIP_struct* gip) {
    SMStoreWork(slot, nullptr);
    if (!gip || !entry) return SMPlugInError(kSMModuleGercG, -1);
    auto* w = SMNewWork<GercGWork>();
    if (!w) return SMMemoryError(kSMModuleGercG);
    w->interface = entry->interface;
    w->height = static_cast<std::int32_t>(gip->height);
    w->outputSize = static_cast<std::int32_t>(gip->nextlineOffset);
    // One row of output is allocated. A row size of zero or less is reported as a memory error,
    // before the plug-in has been opened.
    if (w->outputSize <= 0 || !(w->output = SmAllocate(static_cast<std::uint64_t>(w->outputSize)))) {
        SMDiscardWork(w);
        return SMMemoryError(kSMModuleGercG);
    }
    const GercGOptions options{static_cast<std::uint16_t>(SMFeederOrFilm(gip->InputSource) ? 1 : 0),
                               static_cast<std::uint16_t>(SMSource35(gip->InputSource) ? 1 : 0),
                               static_cast<std::uint16_t>(gip->DocumentType)};
    const GercGImage image{static_cast<std::int32_t>(gip->width),        static_cast<std::int32_t>(gip->height),
                           static_cast<std::int32_t>(gip->resolution_x), static_cast<std::int32_t>(gip->resolution_y),
                           static_cast<std::uint16_t>(gip->samples),     static_cast<std::uint16_t>(gip->depth)};
    auto init = SMOperation<GercGInitializeFn>(w->interface, kGercGOpInitialize);
    const std::int32_t r = init ? init(gip->param_buffer, gip->param_size, gip->param_deviceName, &options, &image,
                                       static_cast<std::uint16_t>(gip->level), &w->lines)
                                : -1;
    if (r == 0 && !w->lines.input) {
        // Without its input line the plug-in cannot be fed: close what it opened.
        void* opened = w;
        // The plug-in gets the address of a local copy, so whatever it writes there, w still
        // points to the record that is discarded below.
        if (auto term = SMOperation<GercGTerminateFn>(w->interface, kGercGOpTerminate)) term(&opened);
    }
    if (r != 0 || !w->lines.input) {
        SMDiscardWork(w);
        // A result of 0 without an input buffer is turned into -1, so the error code is not built
        // from a success value.
        return SMPlugInError(kSMModuleGercG, r != 0 ? r : -1);
    }
    SMStoreWork(slot, w);
    return 0;
}

// Copies the line into the plug-in's input buffer, which must hold outputSize bytes, and executes
// at once. An error is kept in the record, and later set and get calls fail without reaching the
// plug-in.
std::int32_t GercG_set_line(void* work, std::uint8_t* line) {
    auto* w = static_cast<GercGWork*>(work);
    if (w->error != 0) return SMAdapterError(kSMModuleGercG, 0, 0);
    std::memcpy(w->lines.input, line, static_cast<std::size_t>(w->outputSize));
    w->error = execute(w);
    ++w->fed;
    return w->error != 0 ? SMAdapterError(kSMModuleGercG, 0, 0) : 0;
}

std::int32_t GercG_get_line(void* work, std::uint8_t* out) {
    auto* w = static_cast<GercGWork*>(work);
    if (w->error != 0) return SMAdapterError(kSMModuleGercG, 0, 0);
    if (w->ready == 0) {
        // While input is still to come, 0 means no line yet. With height 100 and 100 lines fed,
        // the plug-in is executed again without new input to draw out lines it holds back.
        if (w->fed < w->height) return 0;
        if (const std::int32_t r = execute(w); r != 0) {
            w->error = r;
            return SMPlugInError(kSMModuleGercG, r);
        }
    }
    std::memcpy(out, w->output.get(), static_cast<std::size_t>(w->outputSize));
    w->ready = 0;
    return 1;
}

void GercG_Terminate(void** slot) {
    if (!slot || !*slot) return;
    auto* w = static_cast<GercGWork*>(*slot);
    // The plug-in receives the slot itself and may change it. The pointer saved in w is put back
    // afterwards, so that the record can still be found and freed.
    if (auto term = SMOperation<GercGTerminateFn>(w->interface, kGercGOpTerminate)) term(slot);
    *slot = w;
    SMDeleteWork<GercGWork>(slot);
}
