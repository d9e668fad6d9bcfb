// The matrix filter: the kernel list read at start, and a fed pair whose plug-in keeps its state in
// a 232-byte area of the work record.
#include <algorithm>
#include <cstring>

#include "filters/outside/matrix_filter.h"
#include "platform/cf/plist.h"
#include "scan_module/adapters/adapter_common.h"
#include "scan_module/adapters/tone_adapters.h"
#include "scan_module/session/scan_interface.h"

namespace {

struct FilterWork {
    std::int32_t result;
    std::int32_t ready;
    alignas(8) std::uint8_t handle[kFilterHandleBytes];
    void* interface;
};

std::int32_t number(const cf::Dictionary& d, std::string_view key) {
    return static_cast<std::int32_t>(d.get(key).intValue(0));
}

// One kernel record from a dictionary of the list; false when it does not fit the 7 x 7 table.
bool readKernel(const cf::Dictionary& d, SMFilterKernel& k) {
    k = SMFilterKernel{};
    if (!d) return true;
    k.ID = number(d, "ID");
    k.ResolutionX = number(d, "ResolutionX");
    k.ResolutionY = number(d, "ResolutionY");
    const std::int64_t countX = d.get("CountX").intValue(0);
    const std::int64_t countY = d.get("CountY").intValue(0);
    // The plug-in runs the counts over the 7 x 7 table: larger ones would read past it.
    if (countX < 0 || countX > kFilterKernelMax || countY < 0 || countY > kFilterKernelMax) return false;
    k.CountX = static_cast<std::uint8_t>(countX);
    k.CountY = static_cast<std::uint8_t>(countY);
    const cf::Array rows = d.get("Table").array();
    if (!rows) return true;
    if (rows.size() > static_cast<std::size_t>(kFilterKernelMax)) return false;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const cf::Array row = rows.at(r).array();
        if (!row) continue;
        if (row.size() > static_cast<std::size_t>(kFilterKernelMax)) return false;
        for (std::size_t c = 0; c < row.size(); ++c)
            k.Table[r * kFilterKernelMax + c] = static_cast<std::uint8_t>(row.at(c).intValue(0) & 0xFF);
    }
    return true;
}

}  // namespace

std::int32_t GetFilterParameters(const char* path, SmBlock* records, std::int32_t* count) {
    if (records) records->reset();
    if (count) *count = 0;
    if (!path || !records || !count) return kSmErrOpen;
    const std::optional<cf::Value> list = cf::readPlistFile(path);
    const cf::Array kernels = list ? list->array() : cf::Array::null();
    if (!kernels) return kSmErrOpen;
    const std::size_t n = kernels.size();
    SmBlock block = SmAllocate(std::max<std::size_t>(n, 1) * sizeof(SMFilterKernel));
    if (!block) return kSmErrMemory;
    auto* out = reinterpret_cast<SMFilterKernel*>(block.get());
    for (std::size_t i = 0; i < n; ++i)
        if (!readKernel(kernels.at(i).dictionary(), out[i])) return kFilterListRefused;
    *records = std::move(block);
    *count = static_cast<std::int32_t>(n);
    return 0;
}

std::int32_t Filter_Initialize(void** slot, PlugInInfo* entry, const void* kernel, std::int32_t width,
                               std::int32_t height, std::int32_t samples, std::int32_t depth,
                               std::int32_t lineBufferSize) {
    SMStoreWork(slot, nullptr);
    if (!entry || !kernel) return SMPlugInError(kSMModuleFILTER, -1);
    auto* w = SMNewWork<FilterWork>();
    if (!w) return SMMemoryError(kSMModuleFILTER);
    w->interface = entry->interface;
    auto init = SMOperation<FilterInitializeFn>(w->interface, kFilterOpInitialize);
    const std::int32_t bytesPerPixel = samples * ((depth + 7) / 8);
    const std::int32_t r =
        init ? init(w->handle, lineBufferSize, width, height, bytesPerPixel, static_cast<const std::uint8_t*>(kernel))
             : -1;
    if (r != 0) {
        SMDiscardWork(w);
        return SMModuleSum(kSMModuleFILTER, r);
    }
    SMStoreWork(slot, w);
    return 0;
}

std::int32_t Filter_set_line(void* work, std::uint8_t* line) {
    auto* w = static_cast<FilterWork*>(work);
    auto op = SMOperation<FilterLineFn>(w->interface, kFilterOpSetLine);
    w->result = op ? op(w->handle, line, &w->ready) : -1;
    return w->result;
}

std::int32_t Filter_get_line(void* work, std::uint8_t* out) {
    auto* w = static_cast<FilterWork*>(work);
    if (w->result != 0) return w->result;
    if (w->ready <= 0) return 0;
    auto op = SMOperation<FilterLineFn>(w->interface, kFilterOpGetLine);
    const std::int32_t r = op ? op(w->handle, out, &w->ready) : -1;
    if (r != 0) {
        w->result = r;
        return r;
    }
    return 1;
}

void Filter_Terminate(void** slot) {
    if (!slot || !*slot) return;
    auto* w = static_cast<FilterWork*>(*slot);
    if (auto term = SMOperation<FilterTerminateFn>(w->interface, kFilterOpTerminate)) term(w->handle);
    SMDeleteWork<FilterWork>(slot);
}
