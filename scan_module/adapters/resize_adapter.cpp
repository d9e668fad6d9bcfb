// Line scaling over the zoom plug-in: a fed pair whose output lines come as the plug-in has them.
#include "filters/crop_geometry/zoom/zoom_filter.h"
#include "scan_module/adapters/adapter_common.h"
#include "scan_module/adapters/geometry_adapters.h"

namespace {

// State of one scaling run, kept between calls. Each set_line stores the plug-in's answer and its
// count of waiting lines; get_line then takes those lines one at a time.
struct ResizeWork {
    std::int32_t result;  // the last send's
    void* handle;
    // Output lines waiting in the plug-in; both send and read update it.
    std::int32_t ready;
    std::int32_t bitsPerPixel;
    std::int32_t sourceWidth;
    std::int32_t targetWidth;
    void* interface;
};

std::int32_t composed(std::int32_t r) { return SMPlugInError(kSMModuleZoom, r); }

}  // namespace

std::int32_t resize_initialze(void** slot, PlugInInfo* entry, std::int32_t targetWidth, std::int32_t targetHeight,
                              std::int32_t sourceWidth, std::int32_t sourceHeight, std::int32_t samples,
                              std::int32_t depth) {
    // Cleared first, so that a failed start leaves a null slot, which resize_teminate accepts.
    SMStoreWork(slot, nullptr);
    auto open = SMOperation<ZoomOpenFn>(entry, kZoomOpOpen);
    auto close = SMOperation<ZoomCloseFn>(entry, kZoomOpClose);
    // Both are looked up before anything is opened, so a handle is never made that could not be
    // closed.
    if (!open || !close) return composed(-1);
    auto* w = SMNewWork<ResizeWork>();
    if (!w) return SMMemoryError(kSMModuleZoom);
    w->interface = entry->interface;
    // Three samples at depth 16 give 48 bits; any other sample count is taken as one channel.
    w->bitsPerPixel = samples == 3 ? 3 * depth : depth;
    w->sourceWidth = sourceWidth;
    w->targetWidth = targetWidth;
    if (const std::int32_t r = open(&w->handle, targetWidth, targetHeight, sourceWidth, sourceHeight, w->bitsPerPixel);
        r != 0) {
        // A failing open may already have stored a handle.
        if (w->handle) close(&w->handle);
        SMDiscardWork(w);
        return composed(r);
    }
    SMStoreWork(slot, w);
    return 0;
}

// The option carries the target size, the descriptor the source size.
std::int32_t resize_initialze2(void** slot, PlugInInfo* entry, QLGIP_struct* gip) {
    SMStoreWork(slot, nullptr);
    if (!SMOptionKindIs(gip, kQLGIPResize)) return kSMWrongOptionKind;
    const auto* o = static_cast<const QLGIPResizeOption*>(gip->options);
    return resize_initialze(slot, entry, static_cast<std::int32_t>(o->width), static_cast<std::int32_t>(o->height),
                            static_cast<std::int32_t>(gip->width), static_cast<std::int32_t>(gip->height),
                            static_cast<std::int32_t>(gip->samples), static_cast<std::int32_t>(gip->depth));
}

std::int32_t resize_set_line(void* work, std::uint8_t* line) {
    auto* w = static_cast<ResizeWork*>(work);
    // The first error stays: later calls repeat it without reaching the plug-in.
    if (w->result != 0) return composed(w->result);
    auto send = SMOperation<ZoomSendFn>(w->interface, kZoomOpSend);
    w->result = send ? send(w->handle, line, &w->ready) : -1;
    return composed(w->result);
}

// Returns 1 with a line in `out`, 0 when another input line is needed, or an error code.
std::int32_t resize_get_line(void* work, std::uint8_t* out) {
    auto* w = static_cast<ResizeWork*>(work);
    if (w->result != 0) return composed(w->result);
    if (w->ready <= 0) return 0;
    auto read = SMOperation<ZoomReadFn>(w->interface, kZoomOpRead);
    const std::int32_t r = read ? read(w->handle, out, &w->ready) : -1;
    if (r != 0) {
        w->result = r;
        return composed(r);
    }
    return 1;
}

void resize_teminate(void** slot) {
    if (!slot || !*slot) return;
    auto* w = static_cast<ResizeWork*>(*slot);
    if (auto close = SMOperation<ZoomCloseFn>(w->interface, kZoomOpClose); close && w->handle) close(&w->handle);
    SMDeleteWork<ResizeWork>(slot);
}
