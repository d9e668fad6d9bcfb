// One step of a drag in each tone panel, as the panels handle it between two mouse events:
// - brightness: the slider's action writes the red brightness into three selected crops, the
//   graph takes the values and the panel is redrawn whole into the headless backing store (the
//   graph recomputes the curves of the three colour channels it draws);
// - tone curve: a custom point moves, the graph's drag post makes the panel write the custom
//   preset into the selected crops, the graph recomputes its splines and the panel is redrawn.
// The preview's re-rendering waits for the mouse-up: counter "remakes" stays 0.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/uim_panel_bench_scene.h"
#include "ui/module/adjust/tonebc/tone_bc_dialog.h"
#include "ui/module/adjust/tonecurve/tone_curve_dialog.h"

namespace {

struct Scene : PanelBenchScene {
    Scene() {
        for (int i = 0; i < 3; ++i) {
            auto c = addCrop(i == 1);
            c->setToneBC({{i, 10 * i, 0, 0}, {0, 5, 5, 5}});
        }
        countRemakes();
    }
};

void BM_BrightnessSliderDragStep(benchmark::State& state) {
    Scene scene;
    auto panel =
        ZEZ1800_ToneBCDialog::initToneBCDialog(&scene.crops, scene.templateCrop.get(), scene.info.get(), nullptr, 1.0);
    panel->createToneBCDialog({220, 400});
    panel->setSelectChanel(1);
    panel->showWindow();
    panel->updateToneBCDialog(&scene.crops, scene.templateCrop.get());
    panel->window()->display();
    ZEZ1800_UI_ToneBCInput& brightness = panel->input(ZEZ1800_ToneBCDialog::kBrightness);
    int value = -127;
    for (auto _ : state) {
        value = value >= 127 ? -127 : value + 1;
        brightness.getSlider()->setIntValue(value);
        brightness.SliderAction();
        panel->window()->display();
    }
    state.counters["remakes"] = scene.remakes;
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BrightnessSliderDragStep)->Unit(benchmark::kMicrosecond);

void BM_ToneCurvePointDragStep(benchmark::State& state) {
    Scene scene;
    ToneCurvePoints r;
    r.selectToneCurve.red = adjust::tonecurve::kCustom;
    r.setPointCount[1] = 4;
    r.setPoint[1][2] = {60, 90};
    r.setPoint[1][3] = {180, 200};
    for (auto& c : scene.crops) c->setToneCurve(r);
    auto panel =
        ZEZ1800_ToneCurveDialog::initToneCurveDialog(&scene.crops, scene.templateCrop.get(), scene.info.get(), nullptr);
    panel->createToneCurveDialog({220, 400});
    panel->setSelectChanel(1);
    panel->showWindow();
    panel->updateToneCurveDialog(&scene.crops, scene.templateCrop.get());
    panel->window()->display();
    ZEZ1800_UI_ToneCurveGraph& graph = panel->graph();
    int v = 0;
    for (auto _ : state) {
        v = v >= 250 ? 5 : v + 1;
        graph.getUserCurvePoint()[1][2] = {60, v};
        ns::NotificationCenter::defaultCenter().post(adjust::kDlgMouseDragged, graph.getGraphView().get());
        panel->window()->display();
    }
    state.counters["remakes"] = scene.remakes;
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ToneCurvePointDragStep)->Unit(benchmark::kMicrosecond);

}  // namespace
