// The threshold panel with a 1100 x 1600 crop: one step of a slider drag (the slider's action
// writes the threshold into the selected crops, the graph's line moves and the panel is redrawn
// whole into the headless backing store; the re-correction waits for the mouse-up, so counter
// "remakes" stays 0), and the histogram of the crop's uncorrected image as an update loads it.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include "bench/uim_panel_bench_scene.h"
#include "ui/module/adjust/threshold/threshold_dialog.h"

namespace {

constexpr std::int32_t kWidth = 1100, kHeight = 1600;

// A page: paper white with darker text runs.
std::unique_ptr<uim::RGBImage> page() {
    auto img = std::make_unique<uim::RGBImage>(kWidth, kHeight);
    std::uint32_t seed = 2024;
    for (std::size_t i = 0; i < img->bytes.size(); ++i) {
        seed = seed * 1664525u + 1013904223u;
        img->bytes[i] =
            (i / 291) % 5 == 0 ? static_cast<std::uint8_t>(seed >> 24) : static_cast<std::uint8_t>(240 + (seed >> 29));
    }
    return img;
}

struct Scene : PanelBenchScene {
    std::shared_ptr<ZEZ1800_ThresholdDialog> panel;

    Scene() {
        for (int i = 0; i < 2; ++i) {
            auto c = addCrop(i == 0);
            c->setcropCorRect({0, 0, kWidth, kHeight});
            c->setcropBefData(page());
        }
        panel = ZEZ1800_ThresholdDialog::initThresholdDialog(&crops, templateCrop.get(), info.get(), nullptr);
        panel->createThresholdDialog({220, 400});
        panel->showWindow();
        panel->updateThresholdDialog(&crops, true, templateCrop.get(), {kWidth, kHeight});
        panel->window()->display();
        countRemakes();
    }
};

void BM_ThresholdSliderDragStep(benchmark::State& state) {
    Scene scene;
    ZEZ1800_UI_ThresholdInput& input = scene.panel->input();
    int value = 0;
    for (auto _ : state) {
        value = value >= 255 ? 0 : value + 1;
        input.getSlider()->setIntValue(value);
        input.SliderAction();
        scene.panel->window()->display();
    }
    state.counters["remakes"] = scene.remakes;
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ThresholdSliderDragStep)->Unit(benchmark::kMicrosecond);

void BM_ThresholdHistogramOfCrop(benchmark::State& state) {
    Scene scene;
    const ZEZ1800_CropInfo& crop = *scene.crops[0];
    std::int32_t w = 0, h = 0;
    for (auto _ : state) {
        adjust::threshold::loadHistogram(crop, scene.panel->graph(), &w, &h);
        benchmark::DoNotOptimize(scene.panel->graph().getGraphView()->histogram()[255]);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kWidth * kHeight * 3);
}
BENCHMARK(BM_ThresholdHistogramOfCrop)->Unit(benchmark::kMicrosecond);

}  // namespace
