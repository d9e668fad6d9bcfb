// libFuzzer over the scanner's replies as the command transport and the read thread read them.
// The input is the device's side of the conversation: the first byte picks the device's reply
// header (bit 6: the low bits, else 8), whether it takes the XML job documents (bit 7) and whether
// the driver scans a page (bit 5: set-up, start, the read thread's chunks into the ring, ReadScan
// and stop) instead of sending every binary command of its table in turn; then each reply is a
// 2-byte big-endian length and that many bytes (a length past the input's end, or the input's
// end, is a read that times out). Time is a manual clock: busy waits pass at once.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "devices/lld/driver/lld_context.h"
#include "devices/lld/driver/lld_function_table.h"
#include "devices/lld/testing/setup_abilities.h"
#include "devices/lld/transport/command_transport.h"
#include "devices/lld/transport/os_depend.h"
#include "devices/usb_io/iom_function_table.h"
#include "platform/ns/clock.h"
#include "platform/plugin/plugin_loader.h"

namespace {

struct Conversation {
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    std::size_t at = 0;
} gReplies;
std::mutex gRepliesLock;  // the read thread and the caller both read replies

std::int32_t fakeRead(IOMContextRef, void* buffer, std::uint32_t* size) {
    std::lock_guard<std::mutex> hold(gRepliesLock);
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

bool exhausted() {
    std::lock_guard<std::mutex> hold(gRepliesLock);
    return gReplies.at >= gReplies.size;
}

void commands(LLDContext* c) {
    for (const std::uint8_t opcode : kOpcodes) {
        if (exhausted()) break;
        auto cmd = newLLDCommand(c, opcode, opcode == 0xD4 ? 64 : 0);
        if (!cmd) continue;
        (void)start_command_sequence_with_busy_wait_and_LastError(c, cmd.get());
        // What the driver reads of a reply stays inside the reply area.
        if (cmd->received > cmd->readCapacity) std::abort();
    }
    std::uint8_t unit[16];
    (void)sendUnitStatusCommand(*c, unit);
}

// A small page: the read thread takes the device's chunks into the ring, ReadScan hands out
// lines until the page ends, fails, or the replies run out.
void scan(LLDContext* c) {
    giveSetupAbilities(c);
    giveSetupRecords(c, {{0, 300, 300}});
    c->abilities->connectionKind = 2;
    c->deviceInfo->value24 = 4096;
    SCANPARAMETER request = setupRequest(300, 24);
    request.left = 800;
    request.width = 64 * 8;
    request.height = 16 * 8;
    if (SetScanParameter(c, &request) != 1) return;
    DIRECTIONCONTROL control{};
    if (StartScanEx(c, &control) == 1) {
        std::vector<std::uint8_t> line(64 * 3);
        for (int tries = 0, lines = 0; tries < 20000 && lines < 16; ++tries) {
            std::uint8_t status = 0;
            if (ReadScan(c, &status, line.data(), static_cast<std::uint32_t>(line.size()))) {
                ++lines;
                continue;
            }
            if (GetHighByte(lastStatusCode(c)) != 148) break;  // not "no line yet"
            clearLastStatus(c);
            std::this_thread::yield();
        }
    }
    (void)StopScanEx(c, &control);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    static ns::ManualClock clock;
    static ns::ScopedClock scoped(clock);
    {
        std::lock_guard<std::mutex> hold(gRepliesLock);
        gReplies = Conversation{data, size, 1};
    }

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
    if (data[0] & 0x20)
        scan(c.get());
    else
        commands(c.get());
    if (jobDocuments) (void)SendNewCmd(c.get(), kKindEndJob);
    return 0;
}
