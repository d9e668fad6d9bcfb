// The middle-level driver's read-ahead ring: lines from a driver that answers at once, taken by the
// reader in order. The scan must be bound by the device (USB 2.0: about 40 MB/s), far below this.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "devices/mld/mld_operations.h"
#include "devices/mld/mld_work.h"
#include "platform/plugin/plugin_loader.h"

namespace {

std::uint8_t readLine(LLDContext*, std::uint8_t*, std::uint8_t* buffer, std::uint32_t length) {
    std::memset(buffer, 0x5A, length);
    return 1;
}
std::uint8_t noStatus(LLDContext*, std::uint16_t* s) {
    *s = 0;
    return 1;
}

void BM_ReadAhead(benchmark::State& state) {
    const auto lineBytes = static_cast<std::uint32_t>(state.range(0));
    constexpr std::uint32_t kLines = 2048;
    LLDFunctionTable table{};
    table.ReadScan = readLine;
    table.GetScannerStatus = noStatus;
    struct {
        const LLDFunctionTable* table;
    } object{&table};
    PlugInInfo info{};
    info.interface = &object;
    MLDWork* work = nullptr;
    mld::Initialize(&work, &info, nullptr);
    int device = 0;
    work->handle = reinterpret_cast<LLDContext*>(&device);
    work->dataStatus = DATASTATUS{lineBytes, kLines, 0};
    std::vector<std::uint8_t> line(lineBytes);
    for (auto _ : state) {
        mld::wb_initialize(work, 0, nullptr, std::int64_t{256} * lineBytes);
        for (std::uint32_t i = 0; i < kLines; ++i) mld::wb_read_line(work, 0, line.data());
        mld::wb_terminate(work, 0);
        benchmark::DoNotOptimize(line.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kLines * lineBytes);
    mld::Terminate(&work);
}
BENCHMARK(BM_ReadAhead)->Arg(15300)->Arg(61200)->UseRealTime();

}  // namespace
