// The line ring's hot path: a writer thread hands lines to the reader through the 16 slots.
#include <benchmark/benchmark.h>

#include <cstring>
#include <thread>
#include <vector>

#include "scan_module/session/scan_interface.h"

namespace {

void BM_LineRing(benchmark::State& state) {
    const auto bytes = static_cast<std::int32_t>(state.range(0));
    constexpr std::int64_t kLines = 20000;
    std::vector<std::uint8_t> source(bytes, 0x5a), sink(bytes);
    ScanInterface_5 module;
    module.Initialize(nullptr);
    module.spam = std::make_unique<SPAM>();
    module.spam->TWAINFLOW = 2008;
    for (auto _ : state) {
        // Slots and ring are set up afresh while no writer is running; both steps count towards
        // the pass's time.
        module.AllocateLineSlots(16, bytes);
        module.LineRingReset();
        std::thread writer([&] {
            // The writer fills slot 0 first; after that, each LineRingWrite hands over the filled
            // line and returns the place for the next.
            std::uint8_t* line = module.rw_line_buffer[0].get();
            for (std::int64_t n = 0; n < kLines; ++n) {
                std::memcpy(line, source.data(), bytes);
                line = module.LineRingWrite(bytes);
            }
        });
        // The reader polls: a null pointer means no line yet, and n advances only on a line
        // received, so the loop ends after exactly kLines.
        for (std::int64_t n = 0; n < kLines;) {
            if (std::uint8_t* line = module.smReadScan()) {
                std::memcpy(sink.data(), line, module.smReadScanLength());
                ++n;
            }
        }
        // The writer must be finished before the next pass replaces the slots it writes into.
        writer.join();
        benchmark::DoNotOptimize(sink.data());
    }
    state.SetItemsProcessed(state.iterations() * kLines);
    state.SetBytesProcessed(state.iterations() * kLines * bytes);
    module.Terminate();
}
BENCHMARK(BM_LineRing)->Arg(8 * 1024)->Arg(250 * 1024)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
