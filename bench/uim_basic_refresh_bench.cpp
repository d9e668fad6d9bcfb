// The basic tab's control refresh, headless, with 12 frames and the scan-information dialog open:
// BM_BasicRefreshDuringDrag is the one every pointer move of a frame drag asks for (only the
// dialog's sizes; goal at most 2 ms), BM_BasicRefreshFull the one after any other change, and
// BM_BasicDragStepWithRefresh one whole step of a drag (the frame moved, the refresh, the window's
// redisplay pass), which must stay inside a 16 ms frame.
#include <benchmark/benchmark.h>

#include <memory>

#include "platform/ns/run_loop.h"
#include "platform/ui/application.h"
#include "platform/ui/headless_backend.h"
#include "platform/ui/tab_view.h"
#include "ui/module/adjust/scaninfo/info_dialog.h"
#include "ui/module/models/crop_info.h"
#include "ui/module/models/preference_info.h"
#include "ui/module/models/scanner_info.h"
#include "ui/module/modes/standard/standard_mode.h"
#include "ui/module/modes/toolbar/toolbar.h"
#include "ui/module/views/main_window.h"
#include "ui/module/views/widgets/base_widgets.h"
#include "ui/module/views/widgets/preview_widgets.h"
#include "ui/module/views/widgets/toolbar_widgets.h"
#include "ui/module/views/widgets/window_widgets.h"

namespace {

// Builds one menu's entry for setStandardItem: the item numbers in the order given, and the
// default beside them.
cf::Dictionary menu(std::initializer_list<int> items, int defaultValue) {
    cf::Array a;
    for (int n : items) a.push_back(cf::Value(n));
    cf::Dictionary d;
    d.set("MenuItem", a);
    d.set("DefaultValue", defaultValue);
    return d;
}

// A complete basic tab without a real display, built anew for each run of a benchmark function.
// The mode is declared last and so destroyed first, while the window, tab, preview and toolbar it
// was given are still held here.
struct Tab {
    std::shared_ptr<ZEZ1800_UI_MainWindow> window = std::make_shared<ZEZ1800_UI_MainWindow>();
    std::shared_ptr<ZEZ1800_UI_TabView> tab = std::make_shared<ZEZ1800_UI_TabView>();
    std::shared_ptr<ZEZ1800_UI_PreviewFrame> preview = std::make_shared<ZEZ1800_UI_PreviewFrame>();
    std::shared_ptr<ZEZ1800_Toolbar> toolbar;
    std::unique_ptr<ZEZ1800_StandardMode> mode = std::make_unique<ZEZ1800_StandardMode>();
    Tab() {
        // The library may call a benchmark function several times, and each call makes a Tab; the
        // static flag keeps the thread mark and the backend to once per process.
        static bool backend = false;
        if (!backend) {
            ns::MainThread::markMainThread();
            ui::App().setBackend(std::make_unique<ui::HeadlessBackend>());
            backend = true;
        }
        cf::Dictionary info;
        info.set("Ver1500Later", true);
        info.set("Ver1600Later", true);
        info.set("Ver1700Later", true);
        info.set("ColorPattern", true);
        info.set("AutoDocCorrect", true);
        auto scanner = std::make_shared<ZEZ1800_UIScannerInfo>(info);
        window->getWindow()->setFrame(ui::Rect(100, 100, 800, 840), false);
        window->addWindowItem(tab->getTabView());
        toolbar = std::make_shared<ZEZ1800_Toolbar>(scanner);
        auto toolView = std::make_shared<ZEZ1800_UI_ToolbarView>();
        toolView->setToolViewRect(5, 737, 455, 60);
        toolbar->setToolbarView(toolView);
        window->addWindowItem(toolView->getToolView());
        preview->setFrameViewRect(10, 10, 450, 720);
        window->addWindowItem(preview->getFrameView());
        mode->setMainWindow(window);
        mode->setScannerInfo(scanner);
        mode->setPreferenceInfo(std::make_shared<ZEZ1800_PreferenceInfo>());
        mode->setPlatenResolution(9600);
        mode->setCloseMainWindowButton(std::make_shared<ZEZ1800_UI_PushButton>());
        mode->setPreferenceButton(std::make_shared<ZEZ1800_UI_PushButton>());
        mode->createStandardItem(tab);
        mode->createToolBarItem(toolbar);
        mode->createPreviewAreaItem(preview);
        cf::Dictionary menus;
        menus.set("ImageSource", menu({0, 1, 2, 3, 6}, 0));
        menus.set("Destination", menu({0, 1, 2}, 0));
        mode->setStandardItem(menus, false);
        tab->selectTabViewItemAtIndex(0);
        window->getWindow()->makeKeyAndOrderFront();
        mode->showTab();
        mode->mHasPreview = true;
        // The whole platen in the preview's view, at 9600 preview pixels an inch.
        const SSizeDouble view{425, 585}, pixels{8.5 * 9600, 11.7 * 9600};
        // Both sizes describe the same 8.5 by 11.7 inch area: 425 x 585 in the view is 50 units an
        // inch, and the pixel size is 81600 x 112320, so one view unit stands for 192 pixels on
        // both axes.
        mode->mPreview->setImageViewRect(ui::Rect(0, 0, view.width, view.height));
        // Each frame is shifted by 20 both ways from the one before, so neighbours overlap. The
        // last starts at 230, 230 and ends at 350, 320, still inside the view.
        for (int i = 0; i < 12; ++i) {
            auto crop = mode->createCropWithView({10.0 + 20 * i, 10.0 + 20 * i, 120, 90});
            crop->setPreviewViewSize(view);
            crop->setPreviewSize_Pixel96(pixels);
            crop->setVisiblePreviewSize_Pixel96(pixels);
            crop->setInputRect_Pixel96({1000.0 + 2000 * i, 1000, 12000, 9000});
            crop->setOutputSize_Pixel96({12000, 9000});
            crop->setResolution(300);
            // Even indexes are selected, which makes six of the twelve, so a refresh meets a mixed
            // selection.
            crop->setSelect(i % 2 == 0);
            // Comes after the setters, so the mode is handed a frame whose sizes, rectangle and
            // resolution are already filled in.
            mode->updateCropRectFromCrop(*crop, false);
        }
        // The focus goes to the last frame in the list, the same one the drag benchmark moves.
        mode->setFocus(mode->mCropList.back().get());
        mode->initModelessDialogs();
        // The handler is called directly with an empty notification, in place of a click, once the
        // modeless dialogs have been set up.
        mode->toolScanInfoButtonClick(ns::Notification{});
        // Paints once during set-up, so the first drawing of the window is not charged to the
        // first timed step.
        window->getWindow()->display();
    }
    // This body runs before any member is destroyed, so the mode, its dialog and its frames can
    // still be reached. The dialog is closed only if it exists and is showing, and frames without
    // a view are passed over when the timers are stopped.
    ~Tab() {
        if (mode->mInfoDialog && mode->mInfoDialog->isVisible()) mode->mInfoDialog->closeScanInfoDialog();
        for (const auto& crop : mode->mCropList)
            if (crop->getCropView()) crop->getCropView()->runTimer(false);
    }
};

// Nothing changes between iterations and no redisplay is asked for here, so the time is that of
// the refresh call itself. The value picks the kind: 1 for the one during a drag, 0 for the full
// one.
void refresh(benchmark::State& state, std::int32_t value) {
    Tab t;
    for (auto _ : state) {
        t.mode->setValueOfSelectedCrop(value);
    }
}

void BM_BasicRefreshDuringDrag(benchmark::State& state) { refresh(state, 1); }
void BM_BasicRefreshFull(benchmark::State& state) { refresh(state, 0); }

void BM_BasicDragStepWithRefresh(benchmark::State& state) {
    Tab t;
    ZEZ1800_StandardMode& m = *t.mode;
    ZEZ1800_CropInfo& crop = *m.mCropList.back();
    crop.setCropMode(4);
    // Called once before the loop, and press stays fixed too: the iterations are successive moves
    // of one drag, not a new drag each.
    crop.saveRect();
    const SPointDouble press{60, 60};
    bool out = false;
    for (auto _ : state) {
        // The pointer alternates between 63, 62 and the press point 60, 60, starting with the
        // former. Successive steps therefore ask for different positions, yet the frame does not
        // drift however many iterations run.
        out = !out;
        const SPointDouble to =
            m.checkMouseDragForMoveCrop(crop, press, {press.x + (out ? 3 : 0), press.y + (out ? 2 : 0)});
        // The move uses the point that the check returned, not the raw pointer position.
        m.mouseDragForMoveCrop(crop, press, to);
        m.setValueOfSelectedCrop(1);
        // Comes last, so what the move and the refresh have marked for redrawing is painted in one
        // pass within the same step.
        t.window->getWindow()->displayIfNeeded();
    }
}

// Times are printed in microseconds, so the 2 ms goal reads as 2000 and the 16 ms frame as 16000.
BENCHMARK(BM_BasicRefreshDuringDrag)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BasicRefreshFull)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BasicDragStepWithRefresh)->Unit(benchmark::kMicrosecond);

}  // namespace
