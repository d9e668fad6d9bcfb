// One step of moving a crop frame on the preview, as the crop tool's drag makes it: the corrected
// point, the outline moved and the record updated, then the window's redisplay pass, which draws
// only the old and the new outline rectangles (with the preview image under them).
// BM_CropDragStep/preview:1275x1754/zoom:1 shows the whole preview at 425 x 585 points; zoom:4
// at 1700 x 2340 points inside the same 425 x 585 scroll view. The goal is one step well inside a
// 16 ms frame (at most 4 ms). BM_CropDragStepWholeWindow is the same step with the whole window
// drawn again, for comparison: what marking only the two outline rectangles saves.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/uim_preview_bench_scene.h"
#include "platform/ns/run_loop.h"
#include "platform/ui/application.h"
#include "platform/ui/headless_backend.h"
#include "platform/ui/window.h"
#include "ui/module/modes/base/base_scan_mode.h"
#include "ui/module/modes/base/testing/plain_mode.h"
#include "ui/module/views/widgets/preview_widgets.h"

namespace {

void cropDragStep(benchmark::State& state, double zoom, bool wholeWindow) {
    uim_bench::headless();
    const SSizeDouble view{425 * zoom, 585 * zoom};
    const SSizeDouble pixels{5100, 7016};  // 1275 x 1754 preview data, 4 preview pixels each
    uim::modes::testing::PlainScanMode mode;
    mode.setPlatenResolution(600);
    mode.mPreview = std::make_shared<ZEZ1800_UI_Preview>();
    mode.mPreview->setScrollViewRect(10, 10, 429, 589);
    mode.mPreview->setImageViewRect(ui::Rect(0, 0, view.width, view.height));
    auto window = std::make_shared<ui::Window>(ui::Rect(40, 40, 460, 620), ui::BorderlessWindowMask);
    window->contentView()->addSubview(mode.mPreview->getShadowView());
    window->contentView()->addSubview(mode.mPreview->getScrollView());
    window->makeKeyAndOrderFront();
    mode.reDrawPreview(uim_bench::previewPicture());
    window->display();

    auto crop = mode.createCropWithView({0, 0, 0, 0});
    crop->setPreviewViewSize(view);
    crop->setPreviewSize_Pixel96(pixels);
    crop->setVisiblePreviewSize_Pixel96(pixels);
    crop->setInputRect_Pixel96({1200, 1200, 1200, 960});
    mode.updateCropRectFromCrop(*crop, false);
    mode.setFocus(crop.get());
    crop->setCropMode(4);
    crop->saveRect();
    window->display();

    // Back and forth by 3 points, as a slow hand moves, starting from the saved rectangle.
    const SPointDouble press{120, 120};
    bool out = false;
    for (auto _ : state) {
        out = !out;
        const SPointDouble to =
            mode.checkMouseDragForMoveCrop(*crop, press, {press.x + (out ? 3 : 0), press.y + (out ? 2 : 0)});
        mode.mouseDragForMoveCrop(*crop, press, to);
        wholeWindow ? window->display() : window->displayIfNeeded();
        benchmark::DoNotOptimize(crop->getInputX_Pixel96());
    }
    crop->getCropView()->runTimer(false);
}

const bool registered = [] {
    for (const double zoom : {1.0, 4.0}) {
        const std::string size = "/preview:1275x1754/zoom:" + std::to_string(static_cast<int>(zoom));
        benchmark::RegisterBenchmark(("BM_CropDragStep" + size).c_str(), [zoom](benchmark::State& s) {
            cropDragStep(s, zoom, false);
        })->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("BM_CropDragStepWholeWindow" + size).c_str(), [zoom](benchmark::State& s) {
            cropDragStep(s, zoom, true);
        })->Unit(benchmark::kMicrosecond);
    }
    return true;
}();

}  // namespace
