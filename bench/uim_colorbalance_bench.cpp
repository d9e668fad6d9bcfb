// One step of a colour balance slider drag: the slider's action writes the saturation into two
// selected crops, posts the live notifications and the panel is redrawn whole into the headless
// backing store. The preview's re-rendering request must stay at the mouse-up: the drag steps
// post none (counter "remakes" stays 0).
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/uim_panel_bench_scene.h"
#include "ui/module/adjust/color_balance_dialog.h"

namespace {

struct Scene : PanelBenchScene {
    std::shared_ptr<ZEZ1800_ColorBalanceDialog> panel;

    Scene() {
        for (int i = 0; i < 2; ++i) {
            auto c = addCrop(i == 0);
            c->setColorBalance({i * 10, 5, 5, 5});
        }
        panel = ZEZ1800_ColorBalanceDialog::initColorBalanceDialog(&crops, templateCrop.get(), info.get(), nullptr);
        panel->createColorBalanceDialog({220, 400});
        panel->showColorBalanceDialog();
        panel->updateColorBalanceDialog(&crops, templateCrop.get());
        panel->getWindow()->display();
        countRemakes();
    }
};

void BM_ColorBalanceSliderDragStep(benchmark::State& state) {
    Scene scene;
    ZEZ1800_UI_TextF_Step& row = scene.panel->rowWidget(ZEZ1800_ColorBalanceDialog::kChroma);
    int value = -127;
    for (auto _ : state) {
        value = value >= 127 ? -127 : value + 1;
        row.getSlider()->setIntValue(value);
        row.SliderAction();
        scene.panel->getWindow()->display();
    }
    state.counters["remakes"] = scene.remakes;
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ColorBalanceSliderDragStep)->Unit(benchmark::kMicrosecond);

}  // namespace
