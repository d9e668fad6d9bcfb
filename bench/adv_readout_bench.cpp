// The pixel read-out of the advanced tab, one core. BM_Readout_MagnifierBlock: the magnified block
// of a 4000 x 3000 preview at random points, edges included (goal: at least 1 M read-outs a second,
// 1.3 KB copied each); BM_PointToPixel: the point rule over the four turns and mirror (goal under
// 50 ns); BM_EyedropperAverage: the mean of a 1 or 16 Mpixel area of strided RGB rows (goal at
// least 3 GB/s, so that 16 Mpixel fit one 16 ms frame).
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

#include "platform/ns/run_loop.h"
#include "platform/ui/application.h"
#include "platform/ui/headless_backend.h"
#include "platform/ui/image.h"
#include "platform/ui/view.h"
#include "ui/module/advanced/extend_mode.h"
#include "ui/module/advanced/tools/readout.h"
#include "ui/module/models/crop_info.h"

namespace {

namespace tools = uim::adv::tools;

void headless() {
    static bool once = false;
    if (once) return;
    ns::MainThread::markMainThread();
    ui::App().setBackend(std::make_unique<ui::HeadlessBackend>());
    once = true;
}

std::shared_ptr<ui::Image> previewImage(int w, int h) {
    std::vector<std::uint8_t> bytes(std::size_t(w) * h * 3);
    for (std::size_t k = 0; k < bytes.size(); ++k) bytes[k] = std::uint8_t(k * 31);
    return ui::Image::withRep(std::make_shared<ui::BitmapImageRep>(w, h, 8, 3, false, w * 3, std::move(bytes)));
}

void BM_Readout_MagnifierBlock(benchmark::State& state) {
    headless();
    ZEZ1800_ExtendMode mode;
    const auto image = previewImage(4000, 3000);
    ui::View view(ui::Rect(0, 0, 400, 300));
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> x(-5, 405), y(-5, 305);
    std::vector<SPointDouble> points(4096);
    for (auto& p : points) p = {x(rng), y(rng)};
    std::size_t k = 0;
    for (auto _ : state) {
        const SPointDouble& p = points[k++ & 4095];
        auto block = mode.getZoomImageDataInView(&view, p, k & 1, std::int32_t(k & 3), image);
        benchmark::DoNotOptimize(block.data());
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * std::int64_t(tools::kZoomBytes));
}
BENCHMARK(BM_Readout_MagnifierBlock);

void BM_PointToPixel(benchmark::State& state) {
    double x = 17.25, y = 301.5;
    for (auto _ : state) {
        for (int r = 0; r < 4; ++r)
            for (const bool m : {false, true}) {
                auto p = tools::pointToPixel(420, 630, x, y, r, m, 4000, 3000);
                benchmark::DoNotOptimize(p);
            }
        x += 0.125;
        if (x > 420) x = 0;
    }
    state.SetItemsProcessed(state.iterations() * 8);
}
BENCHMARK(BM_PointToPixel);

void BM_EyedropperAverage(benchmark::State& state) {
    const int side = static_cast<int>(state.range(0));
    // Rows longer than the area: the area's rows are strided as in a crop of a larger preview.
    uim::RGBImage img(side + 256, side);
    for (std::size_t k = 0; k < img.bytes.size(); ++k) img.bytes[k] = std::uint8_t(k * 13);
    const tools::PixelRows rows = tools::rowsOf(&img);
    for (auto _ : state) {
        auto mean = tools::areaAverage(rows, {128, 0, side, side});
        benchmark::DoNotOptimize(mean);
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(side) * side * 3);
}
BENCHMARK(BM_EyedropperAverage)->Arg(1024)->Arg(4096)->Unit(benchmark::kMillisecond);

}  // namespace
