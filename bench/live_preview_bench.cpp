// Live-preview expansion: every gray sample written three times into an RGB line.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "scan_module/jobs/scan_thread.h"

namespace {

void BM_LivePreviewExpand(benchmark::State& state) {
    const auto pixels = static_cast<std::size_t>(state.range(0));
    std::vector<std::uint8_t> gray(pixels);
    for (std::size_t i = 0; i < pixels; ++i) gray[i] = static_cast<std::uint8_t>(i * 7);
    std::vector<std::uint8_t> rgb(pixels * 3);
    for (auto _ : state) {
        sm_jobs::ExpandGrayToRGB(gray.data(), rgb.data(), pixels);
        benchmark::DoNotOptimize(rgb.data());
        benchmark::ClobberMemory();
    }
    // Gray bytes in per second.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(pixels));
}
BENCHMARK(BM_LivePreviewExpand)->Arg(2552)->Arg(10200);

}  // namespace
