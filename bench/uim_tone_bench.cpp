// The user interface's tone tables: a 16-bit user curve from the point editor's points (the preview
// model rebuilds four of them when a point moves), and the final curves at 65536 entries for 16-bit
// data and at 256 for each redraw of the graphs; a dragged curve point, alone and through the
// tone-curve widget with the graph's redraw into a window's backing store.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "platform/ns/application.h"
#include "platform/ui/application.h"
#include "platform/ui/headless_backend.h"
#include "platform/ui/window.h"
#include "ui/module/models/final_tone_curve.h"
#include "ui/module/models/tone_spline.h"
#include "ui/module/views/tone_graphs.h"
#include "ui/module/views/widgets/dialogs/tone_widgets.h"

namespace {

void BM_SplineCalc16(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    std::vector<TagPoint> points(n);
    for (int i = 0; i < n; ++i) {
        const int h = n == 1 ? 128 : i * 255 / (n - 1);
        points[i] = TagPoint{h, (h * h) / 255 + (i % 2) * 10};
    }
    std::vector<std::uint16_t> table(65536);
    for (auto _ : state) {
        SplineCalc16(table.data(), points.data(), n);
        benchmark::DoNotOptimize(table.data());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * 65536);
}
BENCHMARK(BM_SplineCalc16)->ArgName("points")->Arg(2)->Arg(3)->Arg(15)->Unit(benchmark::kMicrosecond);

// Monitor gamma, brightness and contrast on the master, one channel's points, and user curves.
void BM_MakeFinalToneCurve(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    FinalToneParam p = neutralFinalToneParam();
    p.gamma[0] = 1.8 / 2.2;
    p.brightness[0] = 150;
    p.contrast[0] = 110;
    p.shadow[1] = 4;
    p.hilight[1] = 247;
    const TagPoint points[] = {{0, 0}, {64, 50}, {128, 140}, {255, 255}};
    std::vector<std::uint8_t> c8(256);
    std::vector<std::uint16_t> c16(65536);
    SplineCalc(c8.data(), points, 4);
    SplineCalc16(c16.data(), points, 4);
    for (auto& c : p.curve) c = count <= 256 ? static_cast<const void*>(c8.data()) : c16.data();
    std::vector<std::uint16_t> r(count), g(count), b(count);
    for (auto _ : state) {
        MakeFinalToneCurve(r.data(), g.data(), b.data(), count, p);
        benchmark::DoNotOptimize(r.data());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * count);
}
BENCHMARK(BM_MakeFinalToneCurve)->Arg(65536)->Arg(256)->Unit(benchmark::kMicrosecond);

ui::Event mouseAt(int type, double x, double y) {
    ns::Event raw;
    raw.type = type;
    raw.x = x;
    raw.y = y;
    return ui::Event(raw);
}

// Five points on every channel, the custom curve chosen.
template <class Graph>
void fivePoints(Graph& graph) {
    TagPoint points[4][15] = {};
    for (auto& c : points) {
        c[0] = {0, 0};
        c[1] = {255, 255};
        c[2] = {60, 80};
        c[3] = {120, 110};
        c[4] = {190, 200};
    }
    const std::int32_t counts[4] = {5, 5, 5, 5};
    graph.setUserCurvePoint(points);
    graph.setUserCurveCount(counts);
    graph.setToneSelectTable(5, 5, 5, 5);
}

// One step of dragging a point of a five-point curve: the graph's edit and the dialog's rebuild of
// the four curve tables that follows it.
void BM_ToneGraphDragStep(benchmark::State& state) {
    ZEZ1800_ToneCurveGraph graph(ui::Rect(0, 0, 150, 150));
    fivePoints(graph);
    graph.mouseDown(mouseAt(ui::LeftMouseDown, 120 / 1.7, 110 / 1.7));
    int step = 0;
    for (auto _ : state) {
        const double y = 40 + (step++ % 60);
        graph.mouseDragged(mouseAt(ui::LeftMouseDragged, 120 / 1.7, y));
        graph.setToneSelectTable(5, 5, 5, 5);
        benchmark::DoNotOptimize(graph.curveTable(0));
    }
    graph.mouseUp(mouseAt(ui::LeftMouseUp, 120 / 1.7, 40));
}
BENCHMARK(BM_ToneGraphDragStep)->Unit(benchmark::kMicrosecond);

// One move of the same drag through the tone-curve widget as the dialog places it (150 x 150 in a
// window), with updateDisplay and the window's redraw of the graph.
void BM_ToneCurveDragMove(benchmark::State& state) {
    ns::MainThread::markMainThread();
    ui::App().setBackend(std::make_unique<ui::HeadlessBackend>());
    auto window = std::make_shared<ui::Window>(ui::Rect(20, 100, 170, 170), ui::BorderlessWindowMask);
    ZEZ1800_UI_ToneCurveGraph curve;
    curve.setGraphViewRect(0, 0, 150, 150);
    window->contentView()->addSubview(curve.getGraphView());
    window->orderFront();
    curve.setSelectPopupFIVE(true);
    fivePoints(curve);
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

// The histogram graph's intake of a preview of 1600 × 1400 RGB pixels (6.7 MB).
void BM_HistogramRGB(benchmark::State& state) {
    const std::size_t w = 1600, h = 1400;
    std::vector<std::uint8_t> pixels(w * h * 3);
    std::mt19937 random(7);
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<std::uint8_t>((i / 3 % w) / 7 + (random() & 15));
    ZEZ1800_HistogramGraph graph;
    for (auto _ : state) {
        graph.setImgData(static_cast<std::int32_t>(w), static_cast<std::int32_t>(h), pixels.data(), pixels.size());
        benchmark::DoNotOptimize(graph.histograms().red);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(pixels.size()));
}
BENCHMARK(BM_HistogramRGB)->Name("BM_HistogramRGB/6.7MB")->Unit(benchmark::kMillisecond);

}  // namespace
