// The threshold graph's histogram count over a preview-sized gray image, through setImgData as the
// threshold dialog calls it.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "ui/controls/threshold_graph.h"

namespace {

// 1700 x 1300 gray, about 2.2 MB: a page previewed at 150 dpi.
constexpr std::int32_t kWidth = 1700, kHeight = 1300;

void BM_HistogramGray(benchmark::State& state) {
    std::vector<std::uint8_t> px(static_cast<std::size_t>(kWidth) * kHeight);
    std::uint32_t seed = 12345;
    for (std::size_t i = 0; i < px.size(); ++i) {
        // Mostly paper white with darker runs, as a page is.
        seed = seed * 1664525u + 1013904223u;
        px[i] = (i / 97) % 5 == 0 ? static_cast<std::uint8_t>(seed >> 24) : static_cast<std::uint8_t>(240 + (seed >> 29));
    }
    ThresholdGraphC1400 graph;
    for (auto _ : state) {
        graph.setImgData(kHeight, kWidth, px.data(), px.size());
        benchmark::DoNotOptimize(graph.histogram()[255]);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(px.size()));
}

}  // namespace

BENCHMARK(BM_HistogramGray)->Name("BM_HistogramGray/2.2MB");
