// The scene renderer as the simulator uses it: the first render of a start's window (a 600 dpi
// colour letter page of the chart), then lines handed out of that cached render, in bytes of
// delivered image per second. The 75 dpi preview of the whole platen for comparison.
#include <benchmark/benchmark.h>

#include <vector>

#include "sim/scene/scene.h"

namespace {

using namespace sim::scene;

constexpr double kPlatenW = 8.5, kPlatenH = 11.7;

Window letter(double dpi) { return {0, 0, static_cast<int>(8.5 * dpi), static_cast<int>(11 * dpi), dpi, dpi}; }

void BM_FirstRender600(benchmark::State& state) {
    auto scene = makeScene("chart", kPlatenW, kPlatenH);
    Window w = letter(600);
    for (auto _ : state) {
        WindowRender r;
        if (!r.render(*scene, w, Planes::Rgb)) state.SkipWithError("render failed");
        benchmark::DoNotOptimize(r.row(0));
    }
    state.SetBytesProcessed(state.iterations() * 3 * w.width_px * w.height_px);
}
BENCHMARK(BM_FirstRender600)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

void BM_Preview75(benchmark::State& state) {
    auto scene = makeScene("chart", kPlatenW, kPlatenH);
    Window w{0, 0, static_cast<int>(kPlatenW * 75), static_cast<int>(kPlatenH * 75), 75, 75};
    for (auto _ : state) {
        WindowRender r;
        if (!r.render(*scene, w, Planes::Rgb)) state.SkipWithError("render failed");
        benchmark::DoNotOptimize(r.row(0));
    }
    state.SetBytesProcessed(state.iterations() * 3 * w.width_px * w.height_px);
}
BENCHMARK(BM_Preview75)->Unit(benchmark::kMillisecond)->UseRealTime();

// Rows out of the cache in the blocks a bulk read asks for (64 lines), 8 or 16 bits a sample.
template <bool Wide>
void BM_CachedRows600(benchmark::State& state) {
    auto scene = makeScene("chart", kPlatenW, kPlatenH);
    Window w = letter(600);
    WindowRender r;
    if (!r.render(*scene, w, Planes::Rgb)) {
        state.SkipWithError("render failed");
        return;
    }
    const int block = 64;
    std::vector<std::uint16_t> out(r.rowBytes() * block);
    int y = 0;
    for (auto _ : state) {
        int rows = std::min(block, w.height_px - y);
        bool ok = Wide ? r.copyRows16(y, rows, out.data(), 2 * r.rowBytes())
                       : r.copyRows(y, rows, reinterpret_cast<std::uint8_t*>(out.data()), r.rowBytes());
        if (!ok) state.SkipWithError("copy failed");
        benchmark::DoNotOptimize(out.data());
        y = (y + rows) % w.height_px;
        state.SetBytesProcessed(state.bytes_processed() +
                                std::int64_t(rows) * std::int64_t(r.rowBytes()) * (Wide ? 2 : 1));
    }
}
BENCHMARK(BM_CachedRows600<false>)->Name("BM_CachedRows600/8bit");
BENCHMARK(BM_CachedRows600<true>)->Name("BM_CachedRows600/16bit");

}  // namespace
