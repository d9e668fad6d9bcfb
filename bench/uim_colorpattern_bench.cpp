// The colour pattern picker's build from a 1000 x 800 crop: the window, the base image, its
// reduction to 100 x 80 and the 19 sample images, with the delivered resize and hue-and-saturation
// plug-ins (the installation's plug-in folder is the bundles folder beside the framework). The
// goal is at most 50 ms a build. Counters: "samples", the sample images made (19), and "width",
// their width (100: reduced).
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/uim_panel_bench_scene.h"
#include "ui/module/adjust/colourpattern/color_pattern_dialog.h"
#include "ui/module/adjust/colourpattern/testing/delivered_plugins.h"

namespace {

std::unique_ptr<uim::RGBImage> page(int w, int h) {
    auto img = std::make_unique<uim::RGBImage>(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = &img->bytes[(static_cast<std::size_t>(y) * w + x) * 3];
            p[0] = static_cast<std::uint8_t>(x * 255 / w);
            p[1] = static_cast<std::uint8_t>(y * 255 / h);
            p[2] = static_cast<std::uint8_t>((x + y) % 256);
        }
    return img;
}

void BM_ColorPatternBuild(benchmark::State& state) {
    PanelBenchScene scene;
    auto crop = ZEZ1800_CropInfo::init();
    crop->setcropCorData(page(1000, 800));
    crop->setcropCorRect({0, 0, 1000, 800});
    const cf::Dictionary plugins = colourpattern::testing::deliveredPlugIns();
    int samples = 0, width = 0;
    for (auto _ : state) {
        auto dialog = ZEZ1800_ColorPatternDialog::initWithCropInfo(crop, scene.info.get(), 0);
        dialog->createDialog(plugins);
        samples = 0;
        for (const auto& s : dialog->patternList()) samples += s->image() ? 1 : 0;
        if (const auto& image = dialog->patternList().front()->image()) width = static_cast<int>(image->size().width);
        benchmark::DoNotOptimize(dialog.get());
    }
    state.counters["samples"] = samples;
    state.counters["width"] = width;
    state.SetItemsProcessed(state.iterations() * 19);
}
BENCHMARK(BM_ColorPatternBuild)->Unit(benchmark::kMillisecond);

}  // namespace
