// The line pump's walk over a program without stages: every line is copied from the source bitmap
// into the working line and on into the destination, so the walk's own cost shows beside memcpy.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

#include "scan_module/session/scan_interface.h"

namespace {

void BM_PumpCopy(benchmark::State& state) {
    const auto bytes = static_cast<std::int32_t>(state.range(0));
    const auto lines = static_cast<std::int32_t>(state.range(1));
    ScanInterface_5 module;
    module.Initialize(nullptr);
    module.spam = std::make_unique<SPAM>();
    module.spam->SCANFLOW = 2011;
    module.ActionMode = 2;
    auto from = std::make_shared<smBITMAP_5>();
    auto to = std::make_shared<smBITMAP_5>();
    // Gray 8-bit rows of exactly `bytes` bytes.
    if (from->CreateSMBitmap(0, 1, bytes, lines, 1, 8, 300, 300, "") != 0 ||
        to->CreateSMBitmap(0, 1, bytes, lines, 1, 8, 300, 300, "") != 0) {
        state.SkipWithError("no memory for the bitmaps");
        return;
    }
    std::memset(from->GetBitmapPointer(), 0x5a, static_cast<std::size_t>(from->GetBitmapSize()));
    for (auto _ : state) {
        if (module.ScanAndGo(lines, from, to, bytes, 0, 0, 0) != 0) {
            state.SkipWithError("the pump failed");
            break;
        }
        benchmark::DoNotOptimize(to->GetBitmapPointer());
    }
    state.SetItemsProcessed(state.iterations() * lines);
    state.SetBytesProcessed(state.iterations() * std::int64_t{lines} * bytes);
    module.Terminate();
}
// 250 KB lines (a 48-bit line of about 42,000 pixels) and 2 KB lines.
BENCHMARK(BM_PumpCopy)->Args({250 * 1024, 400})->Args({2 * 1024, 20000})->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
