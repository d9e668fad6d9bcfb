// Sensor correction: a fed pair over a band of 100 lines that the plug-in fills from its start;
// one flush after the last input line gives the lines it still holds.
#include <algorithm>
#include <cstring>

#include "filters/outside/smac_filter.h"
#include "scan_module/adapters/adapter_common.h"
#include "scan_module/adapters/tone_adapters.h"

namespace {

// Feeds image lines to a plug-in one at a time and hands its corrected lines back one at a time.
// Initialize builds the work, its band buffer and the image records, and stores the work in the
// caller's slot once the plug-in has accepted them. SMAC_set_line then overwrites the band with
// new output, so SMAC_get_line has to be called until it gives 0 before the next line is set. The
// first error of an execute call is kept in the work and answered by each later set or get.
constexpr std::int32_t kBandLines = 100;

struct SMACWork {
    void* interface;
    SMPlugInImageInfo in;
    SMPlugInImageInfo out;
    SMACOptions options;
    SmBlock band;
    std::int32_t readIndex;
    std::int32_t ready;
    std::int32_t lineBytes;  // the caller's line
    std::int32_t stride;     // the line in the band, rounded up to 4
    std::int32_t remaining;
    std::int32_t bufferSize;
    std::int32_t error;
    bool flushed;
};

// Puts the module's code on a plug-in result; the 0 in the middle stands where SMAC_get_line
// passes kSMCatNoLine for its own error.
std::int32_t composed(std::int32_t r) { return SMAdapterError(kSMModuleSMAC, 0, r); }

std::int32_t execute(SMACWork* w, const std::uint8_t* line) {
    auto op = SMOperation<SMACExecuteFn>(w->interface, kSMACOpExecute);
    const std::int32_t r = op ? op(line, w->lineBytes, &w->in, w->band.get(), w->bufferSize, &w->out) : -1;
    // The count comes from the plug-in, so it is capped at the lines the band can hold: a reported
    // 120 is read as 100.
    w->ready = static_cast<std::int32_t>(std::min<std::uint32_t>(w->out.lines, kBandLines));
    w->readIndex = 0;
    return r;
}

const std::uint8_t* bandLine(const SMACWork* w, std::int32_t i) {
    // Both factors are widened before the product, and the step is the padded stride, not the
    // caller's lineBytes.
    return w->band.get() + static_cast<std::size_t>(i) * static_cast<std::size_t>(w->stride);
}

}  // namespace

std::int32_t smSMAC_Initialize(void** slot, PlugInInfo* entry, std::int32_t mode, std::int32_t documentType,
                               std::int32_t width, std::int32_t height, std::int32_t samples, std::int32_t depth,
                               std::int32_t resolution_x, std::int32_t resolution_y, std::int32_t lineBytes,
                               void* param_buffer, std::int32_t param_size, const char* param_deviceName) {
    // The slot is emptied first, so every failure below leaves the caller with a null work.
    SMStoreWork(slot, nullptr);
    if (!entry) return SMPlugInError(kSMModuleSMAC, -1);
    auto* w = SMNewWork<SMACWork>();
    if (!w) return SMMemoryError(kSMModuleSMAC);
    w->interface = entry->interface;
    w->lineBytes = lineBytes;
    // Rounds up to a multiple of 4: 601 bytes become 604, and 600 stay 600.
    w->stride = (lineBytes + 3) & ~3;
    w->remaining = height;
    // Computed in 64 bits because bufferSize is a 32-bit field; a stride of 604 needs 60,400
    // bytes.
    const std::int64_t buffer = std::int64_t{kBandLines} * w->stride;
    if (lineBytes <= 0 || buffer > 0x7FFFFFFF || !(w->band = SmAllocate(static_cast<std::uint64_t>(buffer)))) {
        SMDiscardWork(w);
        return SMMemoryError(kSMModuleSMAC);
    }
    w->bufferSize = static_cast<std::int32_t>(buffer);
    w->in = SMPlugInImageInfo{static_cast<std::uint32_t>(width),        static_cast<std::uint32_t>(w->stride),
                              static_cast<std::uint32_t>(height),       static_cast<std::uint32_t>(resolution_x),
                              static_cast<std::uint32_t>(resolution_y), static_cast<std::uint8_t>(samples),
                              static_cast<std::uint8_t>(depth),         {0, 0}};
    w->out = w->in;
    w->options = SMACOptions{static_cast<std::uint16_t>(mode), static_cast<std::uint16_t>(documentType)};
    auto init = SMOperation<SMACInitializeFn>(w->interface, kSMACOpInitialize);
    const std::int32_t r = init ? init(param_buffer, param_size, param_deviceName, &w->options, &w->in, &w->out) : -1;
    if (r != 0) {
        SMDiscardWork(w);
        return composed(r);
    }
    // Initialization saw the records built with the full height; from here on each execute call
    // describes a single line.
    w->in.lines = w->out.lines = 1;
    SMStoreWork(slot, w);
    return 0;
}

std::int32_t SMAC_set_line(void* work, std::uint8_t* line) {
    auto* w = static_cast<SMACWork*>(work);
    if (w->error != 0) return composed(w->error);
    w->in.lines = 1;
    w->error = execute(w, line);
    --w->remaining;
    return w->error != 0 ? composed(w->error) : 0;
}

std::int32_t SMAC_get_line(void* work, std::uint8_t* out) {
    auto* w = static_cast<SMACWork*>(work);
    if (w->error != 0) return composed(w->error);
    if (w->readIndex < w->ready) {
        std::memcpy(out, bandLine(w, w->readIndex++), static_cast<std::size_t>(w->lineBytes));
        return 1;
    }
    // Nothing is flushed while input lines are still due, and the flush runs once.
    if (w->remaining > 0 || w->flushed) return 0;
    w->flushed = true;
    // Zero input lines mark the flush; out is passed as the line pointer just to fill that
    // argument.
    w->in.lines = 0;
    if (const std::int32_t r = execute(w, out); r != 0) {
        w->error = r;
        return composed(r);
    }
    if (w->ready == 0) return SMAdapterError(kSMModuleSMAC, kSMCatNoLine, 0);
    std::memcpy(out, bandLine(w, 0), static_cast<std::size_t>(w->lineBytes));
    w->readIndex = 1;
    return 1;
}

void smSMAC_Terminate(void** slot) {
    if (!slot || !*slot) return;
    auto* w = static_cast<SMACWork*>(*slot);
    // The plug-in gets the slot itself and may change it, so w is kept aside and put back before
    // the work is deleted.
    if (auto term = SMOperation<SMACTerminateFn>(w->interface, kSMACOpTerminate)) term(slot);
    *slot = w;
    SMDeleteWork<SMACWork>(slot);
}
