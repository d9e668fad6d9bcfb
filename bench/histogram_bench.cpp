// The threshold graphs' histogram counts, through setImgData as the threshold dialog calls it: the
// common control's over a preview-sized gray image, and the dialog's graph over 3-byte pixels (the
// first byte gives the level) at preview, A4-at-150-dpi and A4-at-300-dpi sizes, in pixels per
// second.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "ui/controls/threshold_graph.h"
#include "ui/module/views/widgets/dialogs/threshold_widgets.h"

namespace {

// 1700 x 1300 gray, about 2.2 MB: a page previewed at 150 dpi.
constexpr std::int32_t kWidth = 1700, kHeight = 1300;

// Mostly paper white with darker runs of `run` bytes, as a page is.
std::vector<std::uint8_t> page(std::size_t bytes, std::size_t run) {
    std::vector<std::uint8_t> px(bytes);
    std::uint32_t seed = 12345;
    for (std::size_t i = 0; i < px.size(); ++i) {
        seed = seed * 1664525u + 1013904223u;
        px[i] =
            (i / run) % 5 == 0 ? static_cast<std::uint8_t>(seed >> 24) : static_cast<std::uint8_t>(240 + (seed >> 29));
    }
    return px;
}

void BM_HistogramGray(benchmark::State& state) {
    const std::vector<std::uint8_t> px = page(static_cast<std::size_t>(kWidth) * kHeight, 97);
    ThresholdGraphC1400 graph;
    for (auto _ : state) {
        graph.setImgData(kHeight, kWidth, px.data(), px.size());
        benchmark::DoNotOptimize(graph.histogram()[255]);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(px.size()));
}

void BM_ThresholdHistogram(benchmark::State& state, std::int32_t w, std::int32_t h) {
    const std::vector<std::uint8_t> px = page(static_cast<std::size_t>(w) * h * 3, 291);
    ZEZ1800_UI_ThresholdGraph graph;
    for (auto _ : state) {
        graph.setImgData(w, h, px.data(), px.size());
        benchmark::DoNotOptimize(graph.getGraphView()->histogram()[255]);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * w * h);
}

}  // namespace

BENCHMARK(BM_HistogramGray)->Name("BM_HistogramGray/2.2MB");
BENCHMARK_CAPTURE(BM_ThresholdHistogram, 64x64, 64, 64)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ThresholdHistogram, 1275x1754, 1275, 1754)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ThresholdHistogram, 2550x3508, 2550, 3508)->Unit(benchmark::kMicrosecond);
