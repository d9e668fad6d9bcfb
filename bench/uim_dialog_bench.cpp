// The adjustment dialogs' hot paths: the threshold graph's count of the preview's levels (the first
// byte of every 3-byte pixel) at preview, A4-at-150-dpi and A4-at-300-dpi sizes, in pixels per
// second; and one move of a dragged curve point through the tone-curve widget with the graph's
// redraw into the window's backing store.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/ns/application.h"
#include "platform/ui/application.h"
#include "platform/ui/event.h"
#include "platform/ui/headless_backend.h"
#include "platform/ui/window.h"
#include "ui/module/views/widgets/dialogs/threshold_widgets.h"
#include "ui/module/views/widgets/dialogs/tone_widgets.h"

namespace {

void BM_ThresholdHistogram(benchmark::State& state) {
    const auto w = static_cast<std::int32_t>(state.range(0)), h = static_cast<std::int32_t>(state.range(1));
    std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * h * 3);
    std::uint32_t seed = 12345;
    for (std::size_t i = 0; i < px.size(); ++i) {
        // Mostly paper white with darker runs, as a page is.
        seed = seed * 1664525u + 1013904223u;
        px[i] = (i / 291) % 5 == 0 ? static_cast<std::uint8_t>(seed >> 24) : static_cast<std::uint8_t>(240 + (seed >> 29));
    }
    ZEZ1800_UI_ThresholdGraph graph;
    for (auto _ : state) {
        graph.setImgData(w, h, px.data(), px.size());
        benchmark::DoNotOptimize(graph.getGraphView()->histogram()[255]);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * w * h);
    state.counters["Mpx/s"] = benchmark::Counter(static_cast<double>(w) * h * 1e-6, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ThresholdHistogram)
    ->ArgNames({"w", "h"})
    ->Args({64, 64})
    ->Args({1275, 1754})
    ->Args({2550, 3508})
    ->Name("BM_ThresholdHistogram")
    ->Unit(benchmark::kMicrosecond);

ui::Event mouseAt(int type, double x, double y) {
    ns::Event raw;
    raw.type = type;
    raw.x = x;
    raw.y = y;
    return ui::Event(raw);
}

// A point of a five-point custom curve dragged up and down, one move per iteration: the graph's
// edit, then updateDisplay and the window's redraw of the graph.
void BM_ToneCurveDragMove(benchmark::State& state) {
    ns::MainThread::markMainThread();
    ui::App().setBackend(std::make_unique<ui::HeadlessBackend>());
    auto window = std::make_shared<ui::Window>(ui::Rect(20, 100, 170, 170), ui::BorderlessWindowMask);
    ZEZ1800_UI_ToneCurveGraph curve;
    curve.setGraphViewRect(0, 0, 150, 150);
    window->contentView()->addSubview(curve.getGraphView());
    window->orderFront();
    TagPoint points[4][15] = {};
    for (auto& c : points) {
        c[0] = {0, 0};
        c[1] = {255, 255};
        c[2] = {60, 80};
        c[3] = {120, 110};
        c[4] = {190, 200};
    }
    const std::int32_t counts[4] = {5, 5, 5, 5};
    curve.setUserCurvePoint(points);
    curve.setUserCurveCount(counts);
    curve.setSelectPopupFIVE(true);
    curve.setToneSelectTable(5, 5, 5, 5);
    window->display();
    ZEZ1800_ToneCurveGraph& view = *curve.getGraphView();
    view.mouseDown(mouseAt(ui::LeftMouseDown, 120 / 1.7, 110 / 1.7));
    int step = 0;
    for (auto _ : state) {
        view.mouseDragged(mouseAt(ui::LeftMouseDragged, 120 / 1.7, 40 + (step++ % 60)));
        curve.updateDisplay();
        window->display();
        benchmark::DoNotOptimize(view.curveTable(0));
    }
    view.mouseUp(mouseAt(ui::LeftMouseUp, 120 / 1.7, 40));
}
BENCHMARK(BM_ToneCurveDragMove)->Unit(benchmark::kMillisecond);

}  // namespace
