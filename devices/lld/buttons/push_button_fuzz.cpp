// libFuzzer over the push-button records as the driver's button thread reads them from the
// interrupt pipe: the thread body runs on a context whose I/O module hands out the input's records
// and then fails, as an unplugged scanner does. The first byte sets the model: bit 0 the 32-byte
// records (block option), bit 1 the device line kind. Each record is a length byte and its bytes.
#include <cstdint>
#include <cstring>
#include <memory>

#include "devices/lld/buttons/push_button_thread.h"
#include "devices/lld/driver/lld_context.h"
#include "devices/lld/transport/os_depend.h"
#include "devices/usb_io/iom_function_table.h"
#include "platform/plugin/plugin_loader.h"

namespace {

struct Records {
    const uint8_t* at;
    const uint8_t* end;
};
Records records;

std::int32_t interrupt(IOMContextRef, void* buffer, std::uint32_t* size) {
    if (records.at >= records.end) return -1;
    const std::uint32_t length = *records.at++;
    const auto left = static_cast<std::uint32_t>(records.end - records.at);
    const std::uint32_t taken = length < left ? length : left;
    std::memcpy(buffer, records.at, taken < *size ? taken : *size);
    records.at += taken;
    *size = taken;
    return 0;
}
std::int32_t fail(IOMContextRef, void*, std::uint32_t*) { return -1; }
std::int32_t failWrite(IOMContextRef, const void*, std::uint32_t*) { return -1; }

// A module with nothing but the pipes: the clock command's exchange fails.
const IOMFunctionTable kTable = [] {
    IOMFunctionTable t{};
    t.IOMRead = fail;
    t.IOMWrite = failWrite;
    t.IOMInterrupt = interrupt;
    return t;
}();
const IOMFunctionTable* const kInterface = &kTable;

struct ContextFree {
    void operator()(LLDContext* c) const { freeMemoryLLDC(c); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    static const bool clockSet = [] {
        setButtonClock([] { return std::time_t{1797500000}; });
        return true;
    }();
    (void)clockSet;
    std::unique_ptr<LLDContext, ContextFree> c(newLLDContext());
    if (!c || !allocMemoryLLDC(c.get())) return 0;
    c->tableOptions->blockOption = data[0] & 1;
    c->deviceInfo->deviceLineKind = data[0] >> 1 & 1;
    PlugInInfo module{};
    module.interface = const_cast<IOMFunctionTable**>(&kInterface);
    _OS_Struct& os = *c->systemRecord;
    os.ioModule = &module;
    os.moduleContext = reinterpret_cast<IOMContextRef>(&module);
    records = {data + 1, data + size};
    myThreadMain(c.get());
    // The module is not the context's to release.
    os.moduleContext = nullptr;
    os.ioModule = nullptr;
    return 0;
}
