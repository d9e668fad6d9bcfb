// Hue and saturation: one in-place call per line with the four adjustments of the crop.
#include "filters/tone_colour/hsl/hsl_filter.h"
#include "scan_module/adapters/adapter_common.h"
#include "scan_module/adapters/tone_adapters.h"

namespace {

struct HSLWork {
    void* handle;  // first field: the plug-in's table handle
    ColorBalanceSetting setting;
    void* interface;
};

// Gives 1 for one 8-bit sample, 2 for one 16-bit sample, 3 for colour at 8 bits and 4 for colour
// at 16 bits. Any sample count but 1 counts as colour, and any depth but 16 as 8 bits.
std::int32_t pixelFormat(std::int64_t samples, std::int64_t depth) {
    if (samples == 1) return depth == 16 ? 2 : 1;
    return depth == 16 ? 4 : 3;
}

}  // namespace

std::int32_t pHSL_Initialzie(void** slot, PlugInInfo* entry, QLGIP_struct* gip) {
    SMStoreWork(slot, nullptr);
    if (!SMOptionKindIs(gip, kQLGIPHSL)) return kSMWrongOptionKind;
    const auto* o = static_cast<const QLGIPHSLOption*>(gip->options);
    // With nothing to adjust the call succeeds and leaves the slot empty, even without a plug-in
    // entry. A caller must therefore check the slot before passing it on as work.
    if (o->cyanRed == 0 && o->magentaGreen == 0 && o->yellowBlue == 0 && o->saturation == 0) return 0;
    if (!entry) return SMPlugInError(kSMModuleHSL, -1);
    auto* w = SMNewWork<HSLWork>();
    if (!w) return SMMemoryError(kSMModuleHSL);
    w->interface = entry->interface;
    // The settings hold for the whole image and are built once; the line calls pass this same
    // record.
    w->setting = ColorBalanceSetting{o->cyanRed,
                                     o->magentaGreen,
                                     o->yellowBlue,
                                     o->saturation,
                                     static_cast<std::int32_t>(gip->width),
                                     1,
                                     static_cast<std::int32_t>(gip->nextlineOffset),
                                     pixelFormat(gip->samples, gip->depth)};
    auto init = SMOperation<HSLInitializeFn>(w->interface, kHSLOpInitialize);
    const std::int32_t r = init ? init(&w->handle) : 0xFF;
    if (r != 0) {
        SMDiscardWork(w);
        return SMPlugInError(kSMModuleHSL, r);
    }
    SMStoreWork(slot, w);
    return 0;
}

std::int32_t pHSL_Set_and_Get_line(void* work, std::uint8_t* line) {
    auto* w = static_cast<HSLWork*>(work);
    auto apply = SMOperation<HSLApplyFn>(w->interface, kHSLOpApply);
    // The plug-in changes the line in place, using the handle it stored during initialise. The
    // result 1 means that the line is ready in the same buffer.
    const std::int32_t r = apply ? apply(w->handle, &w->setting, line) : -1;
    return r != 0 ? SMPlugInError(kSMModuleHSL, r) : 1;
}

void pHSL_Terminate(void** slot) {
    if (!slot || !*slot) return;
    auto* w = static_cast<HSLWork*>(*slot);
    // The plug-in's handle is released before the record, since both the handle and the interface
    // are read from it. An empty slot, as left by a stage with no adjustment, returns above.
    if (auto term = SMOperation<HSLTerminateFn>(w->interface, kHSLOpTerminate)) term(w->handle);
    SMDeleteWork<HSLWork>(slot);
}
