// The refresh of the advanced tab with 61 crops, headless: BM_RefreshSizesOnly is the one a frame
// drag asks for on every pointer move (goal under 50 us), BM_RefreshFull the one after any other
// change (goal under 1 ms), so that a 120 Hz drag keeps most of its 8 ms frame for drawing.
#include <benchmark/benchmark.h>

#include <memory>

#include "platform/ns/run_loop.h"
#include "platform/ui/application.h"
#include "platform/ui/headless_backend.h"
#include "platform/ui/tab_view.h"
#include "ui/module/advanced/extend_mode.h"
#include "ui/module/models/crop_info.h"
#include "ui/module/models/preference_info.h"
#include "ui/module/models/scanner_info.h"
#include "ui/module/views/main_window.h"
#include "ui/module/views/widgets/base_widgets.h"

namespace {

struct Tab {
    std::shared_ptr<ZEZ1800_UI_MainWindow> window = std::make_shared<ZEZ1800_UI_MainWindow>();
    std::shared_ptr<ZEZ1800_UI_TabView> tab = std::make_shared<ZEZ1800_UI_TabView>();
    std::shared_ptr<ZEZ1800_ExtendMode> mode = std::make_shared<ZEZ1800_ExtendMode>();
    Tab() {
        static bool backend = false;
        if (!backend) {
            ns::MainThread::markMainThread();
            ui::App().setBackend(std::make_unique<ui::HeadlessBackend>());
            backend = true;
        }
        cf::Dictionary info;
        mode->setMainWindow(window);
        mode->setScannerInfo(std::make_shared<ZEZ1800_UIScannerInfo>(info));
        mode->setPreferenceInfo(std::make_shared<ZEZ1800_PreferenceInfo>());
        mode->setCloseMainWindowButton(std::make_shared<ZEZ1800_UI_PushButton>());
        mode->setPreferenceButton(std::make_shared<ZEZ1800_UI_PushButton>());
        window->addWindowItem(tab->getTabView());
        mode->createExtendItem(tab);
        tab->selectTabViewItemAtIndex(1);
        mode->setFrameExtendItem();
        for (int i = 0; i < 61; ++i) {
            auto crop = mode->createCropWithView({10.0 + i, 10.0 + i, 300, 200});
            crop->setSelect(i % 2 == 0);
            crop->setFocus(i == 60);
        }
        window->getWindow()->makeKeyAndOrderFront();
    }
};

void refresh(benchmark::State& state, std::int32_t value) {
    Tab t;
    for (auto _ : state) {
        t.mode->setValueOfSelectedCrop(value);
    }
}

void BM_RefreshSizesOnly(benchmark::State& state) { refresh(state, 1); }
void BM_RefreshFull(benchmark::State& state) { refresh(state, 0); }

BENCHMARK(BM_RefreshSizesOnly)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RefreshFull)->Unit(benchmark::kMicrosecond);

}  // namespace
