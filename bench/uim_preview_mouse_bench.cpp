// The zoom tool's step on a shown preview and the crop tool's hit test.
// BM_ZoomStep/preview:2.2Mpx/{rot0,rot90+mirror}: one press of the zoom tool on a preview of
// 1275 x 1754 pixels (2.2 million), upright or turned once and mirrored: the image view resized
// for the next magnification, the transform made again, the scroll that keeps the pressed point
// centred, and the window's redisplay of what is then visible. Steps alternate 1x -> 1.5x and back
// (Option). The goal is one step within a 16 ms frame.
// BM_CropHitTest/frames:30: getCropInPoint over 30 frames at a point none of them holds, so that
// every pass of the test runs to its end. The goal is at most 50 us.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/uim_preview_bench_scene.h"
#include "platform/ns/run_loop.h"
#include "platform/ui/application.h"
#include "platform/ui/event.h"
#include "platform/ui/headless_backend.h"
#include "platform/ui/window.h"
#include "ui/module/models/crop_info.h"
#include "ui/module/modes/base/base_scan_mode.h"
#include "ui/module/modes/base/testing/plain_mode.h"
#include "ui/module/views/main_window.h"
#include "ui/module/views/preview_views.h"
#include "ui/module/views/widgets/preview_widgets.h"
#include "ui/module/views/widgets/window_widgets.h"

namespace {

using uim_bench::kDataH;
using uim_bench::kDataW;

// The mode on a shown preview in the main window's preview area.
struct Stage {
    uim::modes::testing::PlainScanMode mode;
    std::shared_ptr<ZEZ1800_UI_MainWindow> main = std::make_shared<ZEZ1800_UI_MainWindow>();

    Stage(std::int32_t rotation, bool mirror) {
        uim_bench::headless();
        mode.setPlatenResolution(600);
        mode.mMainWindow = main;
        main->getWindow()->setFrame(ui::Rect(40, 40, 480, 780), false);
        mode.mPreviewFrame = std::make_shared<ZEZ1800_UI_PreviewFrame>();
        mode.mPreviewFrame->setFrameViewRect(10, 10, 460, 740);
        main->addWindowItem(mode.mPreviewFrame->getFrameView());
        mode.mPreview = std::make_shared<ZEZ1800_UI_Preview>();
        const bool quarter = rotation % 2 == 1;
        mode.mPreview->setVisiblePreviewSize_Pixel96(quarter ? SSizeDouble{7016, 5100} : SSizeDouble{5100, 7016});
        mode.mPreviewFrame->addView(mode.mPreview->getShadowView(), ui::Rect());
        mode.mPreviewFrame->addView(mode.mPreview->getScrollView(), ui::Rect());
        mode.mRotation = rotation;
        mode.mMirror = mirror;
        mode.resizePreviewSize(1.0);
        mode.mToolMode = 2;
        main->getWindow()->makeKeyAndOrderFront();
        mode.reDrawPreview(uim_bench::previewPicture());
        main->getWindow()->display();
    }
    ui::Window* window() const { return main->getWindow().get(); }
};

ui::Event press(const ui::Point& at, unsigned modifiers) {
    ns::Event raw{};
    raw.type = ui::LeftMouseDown;
    raw.x = at.x;
    raw.y = at.y;
    raw.modifierFlags = modifiers;
    raw.clickCount = 1;
    return ui::Event(raw);
}

void zoomStep(benchmark::State& state, std::int32_t rotation, bool mirror) {
    Stage s(rotation, mirror);
    ui::View* image = s.mode.mPreview->getImageView().get();
    for (auto _ : state) {
        // The middle of the image, wherever the last step left it.
        const ui::Rect bounds = image->bounds();
        const ui::Point at =
            image->convertPointToView(ui::Point{bounds.size.width / 2, bounds.size.height / 2}, nullptr);
        const bool out = s.mode.mZoomRate > 0;
        s.mode.mOptionKey = false;
        s.mode.mouseDownOnPreviewForZoom(press(at, out ? static_cast<unsigned>(ui::AlternateKeyMask) : 0u));
        s.mode.mouseUpOnPreviewForZoom();
        s.window()->displayIfNeeded();
        benchmark::DoNotOptimize(s.mode.mZoomRate);
    }
    state.counters["pixels"] = kDataW * kDataH;
}

void cropHitTest(benchmark::State& state) {
    Stage s(0, false);
    s.mode.mToolMode = 0;
    // Six rows of five frames, 50 x 40 points each with gaps between them.
    for (int i = 0; i < 30; ++i) {
        auto c = s.mode.createCropWithView({10.0 + (i % 5) * 80, 10.0 + (i / 5) * 90, 50, 40});
        c->setSelect(i % 3 == 0);
    }
    s.mode.setFocus(s.mode.mCropList[7].get());
    const SPointDouble gap{75, 65};  // between frames, in none of their grown outlines
    for (auto _ : state) benchmark::DoNotOptimize(s.mode.getCropInPoint(gap));
    for (const auto& c : s.mode.mCropList) c->getCropView()->runTimer(false);
}

const bool registered = [] {
    benchmark::RegisterBenchmark("BM_ZoomStep/preview:2.2Mpx/rot0", [](benchmark::State& st) {
        zoomStep(st, 0, false);
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_ZoomStep/preview:2.2Mpx/rot90+mirror", [](benchmark::State& st) {
        zoomStep(st, 1, true);
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_CropHitTest/frames:30", cropHitTest)->Unit(benchmark::kMicrosecond);
    return true;
}();

}  // namespace
