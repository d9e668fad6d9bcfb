// The histogram panel's knob drag step and the final review's recount, on a focused crop of
// 1100 × 1600 preview pixels. One step: the drag rules, the write of three selected crops, the
// panel redrawn whole (graph and knobs) into the headless backing store and the final review's
// curves rebuilt and redrawn. The recount: "drawHistgram" has the final review count the crop's
// corrected pixels anew. The re-rendering request stays at the mouse-up: the steps post none
// (counter "remakes" stays 0).
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/uim_panel_bench_scene.h"
#include "platform/ns/application.h"
#include "platform/ui/application.h"
#include "ui/controls/point_knobs.h"
#include "ui/module/adjust/finalreview/final_review_dialog.h"
#include "ui/module/adjust/histogram/histogram_dialog.h"

namespace {

std::unique_ptr<uim::RGBImage> preview(int w, int h) {
    auto img = std::make_unique<uim::RGBImage>(w, h);
    for (std::size_t i = 0; i < img->bytes.size(); ++i)
        img->bytes[i] = static_cast<std::uint8_t>((i * 2654435761u) >> 24);
    return img;
}

struct Scene : PanelBenchScene {
    std::shared_ptr<ZEZ1800_HistogramDialog> hist;
    std::shared_ptr<ZEZ1800_FinalReviewDialog> review;

    Scene() {
        for (int i = 0; i < 3; ++i) {
            auto c = addCrop(i == 1);
            if (i == 1) {
                c->setcropBefData(preview(1100, 1600));
                c->setcropCorData(preview(1100, 1600));
                c->setcropCorRect({0, 0, 1100, 1600});
            }
        }
        hist = ZEZ1800_HistogramDialog::initHistogramDialog(&crops, templateCrop.get(), true, info.get(), nullptr);
        hist->createHistoDialog({220, 400});
        hist->setColorMode(3);
        hist->showWindow();
        hist->updateHistDialog(templateCrop.get(), &crops, true, {1100, 1600});
        review =
            ZEZ1800_FinalReviewDialog::initFinalReviewDialog(&crops, templateCrop.get(), nullptr, info.get(), nullptr);
        review->createFinalReviewDialog({220, 400});
        review->setColorMode(3);
        review->showWindow();
        review->updateToneCurve(&crops, true, templateCrop.get(), nullptr);
        review->drawHistgram(&crops, true, templateCrop.get());
        hist->window()->display();
        review->window()->display();
        countRemakes();
    }

    // The pointer of the event being handled, at x of the panel's window.
    void pointerAt(double x) {
        ns::Event e;
        e.type = ns::Event::MouseMoved;
        const ui::Point s = hist->window()->convertBaseToScreen({x, 193});
        e.screenX = s.x;
        e.screenY = s.y;
        ui::App().sendEvent(ui::Event(e));
    }
};

void BM_HistogramKnobDragStep(benchmark::State& state) {
    Scene scene;
    ui::View* knob = scene.hist->knob(hist::Point::White);
    auto& center = ns::NotificationCenter::defaultCenter();
    scene.pointerAt(186.5);
    center.post(qlcommon::kMouseDownWhite, knob);
    bool left = false;
    for (auto _ : state) {
        left = !left;
        scene.pointerAt(left ? 150.5 : 180.5);
        center.post(qlcommon::kMouseDragWhite, knob);
        scene.hist->window()->display();
        scene.review->updateToneCurve(&scene.crops, true, scene.templateCrop.get(), nullptr);
        scene.review->window()->display();
    }
    state.counters["remakes"] = scene.remakes;
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_HistogramKnobDragStep)->Unit(benchmark::kMicrosecond);

void BM_FinalReviewRecount(benchmark::State& state) {
    Scene scene;
    for (auto _ : state) {
        ns::NotificationCenter::defaultCenter().post(adjust::kDrawHistgram, nullptr);
    }
    state.SetItemsProcessed(state.iterations() * 1100 * 1600);
}
BENCHMARK(BM_FinalReviewRecount)->Unit(benchmark::kMillisecond);

}  // namespace
