// Fading correction (the RSTCOL entry): set up against the reference preview, then one in-place
// call per line. The plug-in has no terminate of its own.
#include "filters/outside/gercc_filter.h"
#include "scan_module/adapters/adapter_common.h"
#include "scan_module/adapters/tone_adapters.h"

namespace {

// One record per stage. The plug-in fills area during initialise and gets it again on the line
// calls, so the record must stay in place until the last line is done.
struct GercCWork {
    std::int32_t height;
    alignas(8) std::uint8_t area[kGercCWorkAreaBytes];
    GercCLineInfo lineInfo;
    void* interface;
    std::uint32_t ones[6];
    GercCOptions options;
    GercCReference reference;
    std::int32_t level;
};

// Keeps the low byte of a plug-in result before the module number is added: 0x1203 gives 0x03, and
// -1 gives 0xFF, the same value used here for a missing operation.
std::int32_t composed(std::int32_t r) { return SMPlugInError(kSMModuleGercC, r & 0xFF); }

}  // namespace

std::int32_t GercC_Init(void** slot, PlugInInfo* entry, QLGIP_struct* gip) {
    // The slot is emptied first, so a failed initialise leaves no stale record for the terminate
    // call to free.
    SMStoreWork(slot, nullptr);
    if (!SMOptionKindIs(gip, kQLGIPFading)) return kSMWrongOptionKind;
    const auto* ref = static_cast<const QLGIPFadingOption*>(gip->options);
    if (!entry) return SMPlugInError(kSMModuleGercC, 0xFF);
    auto* w = SMNewWork<GercCWork>();
    if (!w) return SMMemoryError(kSMModuleGercC);
    w->interface = entry->interface;
    w->height = static_cast<std::int32_t>(gip->height);
    w->level = gip->level;
    for (auto& v : w->ones) v = 1;
    auto setup = SMOperation<GercCSetupFn>(w->interface, kGercCOpSetup);
    auto init = SMOperation<GercCInitializeFn>(w->interface, kGercCOpInitialize);
    // Setup has to succeed before initialise may run. If either operation is missing, neither is
    // called and r becomes 0xFF.
    std::int32_t r = setup && init ? setup(w->ones) : 0xFF;
    if (r == 0) {
        const bool film = SMFeederOrFilm(gip->InputSource);
        // The low twelve bits survive the regrouping: on film 0x1005 and 0x2005 both become
        // 0x3005, while 0x4005 stays as it is. Without film the type passes through unchanged.
        auto type = static_cast<std::uint16_t>(gip->DocumentType);
        // Film takes the film groups of the plug-in: text and mixed types move to group 3.
        if (film && ((type & 0xF000) == 0x1000 || (type & 0xF000) == 0x2000)) type |= 0x3000;
        w->options = GercCOptions{static_cast<std::uint16_t>(film ? 1 : 0),
                                  static_cast<std::uint16_t>(SMSource35(gip->InputSource) ? 1 : 0), type, 0};
        w->reference = GercCReference{static_cast<std::int32_t>(ref->width),
                                      static_cast<std::int32_t>(ref->height),
                                      static_cast<std::int32_t>(ref->rowBytes),
                                      0,
                                      static_cast<std::uint8_t>(gip->samples),
                                      static_cast<std::uint8_t>(gip->depth),
                                      {0, 0}};
        r = init(gip->param_buffer, gip->param_size, gip->param_deviceName, &w->options, w->area,
                 static_cast<std::uint16_t>(gip->level), &w->reference, ref->image);
    }
    if (r != 0) {
        SMDiscardWork(w);
        return composed(r);
    }
    // The line layout is the same for the whole image, so it is built once here and reused by the
    // line calls.
    w->lineInfo = GercCLineInfo{static_cast<std::uint32_t>(gip->width),
                                static_cast<std::uint32_t>(gip->nextlineOffset),
                                static_cast<std::uint8_t>(gip->samples),
                                static_cast<std::uint8_t>(gip->depth),
                                {0, 0}};
    SMStoreWork(slot, w);
    return 0;
}

std::int32_t GercC_Set_and_Get_line(void* work, std::uint8_t* line) {
    auto* w = static_cast<GercCWork*>(work);
    auto op = SMOperation<GercCLineFn>(w->interface, kGercCOpLine);
    // The same pointer serves as input and output, so the caller's line is overwritten. A result
    // of 1 tells the caller that this line is finished; there is no delay between input and
    // output.
    const std::int32_t r = op ? op(w->area, &w->lineInfo, line, line) : 0xFF;
    return r != 0 ? composed(r) : 1;
}

void GercC_Terminate(void** slot) { SMDeleteWork<GercCWork>(slot); }
