// libFuzzer over the scanner's replies as the command transport reads them. The input is the
// device's side of the conversation: the first byte picks the device's reply header (8 or other)
// and whether it takes the XML job documents, then each reply is a 2-byte big-endian length and
// that many bytes (a length past the input's end, or the input's end, is a read that times out).
// The driver sends every binary command of its table in turn, with the busy retries, the error
// detail and the job documents as the replies lead it. Time is a manual clock: busy waits pass
// at once.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "devices/lld/driver/lld_context.h"
#include "devices/lld/transport/command_transport.h"
#include "devices/lld/transport/os_depend.h"
#include "devices/usb_io/iom_function_table.h"
#include "platform/ns/clock.h"
#include "scan_module/session/plugin_loader.h"

namespace {

struct Conversation {
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    std::size_t at = 0;
} gReplies;

std::int32_t fakeRead(IOMContextRef, void* buffer, std::uint32_t* size) {
    Conversation& r = gReplies;
    if (r.at + 2 > r.size) return kIOMTimeout;
    const std::size_t n = std::size_t{r.data[r.at]} << 8 | r.data[r.at + 1];
    r.at += 2;
    if (n > r.size - r.at) {
        r.at = r.size;
        return kIOMTimeout;
    }
    const std::uint32_t copied = static_cast<std::uint32_t>(n < *size ? n : *size);
    std::memcpy(buffer, r.data + r.at, copied);
    r.at += n;
    *size = copied;
    return 0;
}
std::int32_t fakeWrite(IOMContextRef, const void*, std::uint32_t*) { return 0; }
std::int32_t refuse(IOMContextRef, std::uint32_t, void*) { return -1; }
std::int32_t none(IOMContextRef) { return 0; }
std::int32_t noneAt(IOMContextRef*) { return 0; }

const IOMFunctionTable kTable = [] {
    IOMFunctionTable t{};
    t.IOMRead = fakeRead;
    t.IOMWrite = fakeWrite;
    t.IOMGetAttribute = refuse;
    t.IOMSetAttribute = refuse;
    t.IOMClose = none;
    t.IOMTerminate = noneAt;
    return t;
}();
struct FakeModule {
    const IOMFunctionTable* table = &kTable;
} gModule;
int gModuleContext = 0;

struct ContextFree {
    void operator()(LLDContext* c) const {
        // The module record is the target's own: nothing to unload.
        if (c && c->systemRecord) {
            std::free(c->systemRecord->ioModule);
            c->systemRecord->ioModule = nullptr;
            c->systemRecord->moduleContext = nullptr;
        }
        freeMemoryLLDC(c);
    }
};

constexpr std::uint8_t kOpcodes[] = {0xD4, 0xD5, 0xD7, 0xD8, 0xD9, 0xDA, 0xDB, 0xDC, 0xDD, 0xDE, 0xDF,
                                     0xEA, 0xEB, 0xEC, 0xED, 0xEE, 0xEF, 0xF3, 0xF5, 0xF6, 0xF7, 0xFF};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    static ns::ManualClock clock;
    static ns::ScopedClock scoped(clock);
    gReplies = Conversation{data, size, 1};

    std::unique_ptr<LLDContext, ContextFree> c(newLLDContext());
    if (!c || !allocMemoryLLDC(c.get()) || !signalInit(c.get())) return 0;
    const bool jobDocuments = (data[0] & 0x80) != 0;
    c->deviceInfo->value102 = 16;
    c->deviceInfo->value103 = (data[0] & 0x40) ? (data[0] & 0x3F) : 8;
    c->deviceInfo->deviceLineKind = 1;
    c->tableOptions->commandOption = jobDocuments ? 1 : 0;
    auto* module = static_cast<PlugInInfo*>(std::calloc(1, sizeof(PlugInInfo)));
    if (!module) return 0;
    module->interface = &gModule;
    c->systemRecord->ioModule = module;
    c->systemRecord->moduleContext = reinterpret_cast<IOMContextRef>(&gModuleContext);

    if (jobDocuments) {
        c->modeFlags->jobStarted = 1;
        (void)SendNewCmd(c.get(), kKindStartJob);
    }
    for (const std::uint8_t opcode : kOpcodes) {
        if (gReplies.at >= gReplies.size) break;
        auto cmd = newLLDCommand(c.get(), opcode, opcode == 0xD4 ? 64 : 0);
        if (!cmd) continue;
        (void)start_command_sequence_with_busy_wait_and_LastError(c.get(), cmd.get());
        // What the driver reads of a reply stays inside the reply area.
        if (cmd->received > cmd->readCapacity) std::abort();
    }
    std::uint8_t unit[16];
    (void)sendUnitStatusCommand(*c, unit);
    if (jobDocuments) (void)SendNewCmd(c.get(), kKindEndJob);
    return 0;
}
