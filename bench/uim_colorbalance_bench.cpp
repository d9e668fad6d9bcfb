// One step of a colour balance slider drag: the slider's action writes the saturation into two
// selected crops, posts the live notifications and the panel is redrawn whole into the headless
// backing store. The preview's re-rendering request must stay at the mouse-up: the drag steps
// post none (counter "remakes" stays 0).
#include <benchmark/benchmark.h>

#include <memory>

#include "platform/ns/notification_center.h"
#include "platform/ns/run_loop.h"
#include "platform/ui/application.h"
#include "platform/ui/headless_backend.h"
#include "ui/module/adjust/color_balance_dialog.h"

namespace {

struct Scene {
    adjust::CropList crops;
    std::shared_ptr<ZEZ1800_CropInfo> templateCrop = ZEZ1800_CropInfo::init();
    std::shared_ptr<ZEZ1800_UIScannerInfo> info;
    std::shared_ptr<ZEZ1800_ColorBalanceDialog> panel;
    int remakes = 0;

    Scene() {
        ns::MainThread::markMainThread();
        ui::App().setBackend(std::make_unique<ui::HeadlessBackend>());
        cf::Dictionary d;
        for (const char* key : {"Ver1400Later", "Ver1500Later", "Ver1600Later", "Ver1700Later"}) d.set(key, cf::Value(true));
        info = std::make_shared<ZEZ1800_UIScannerInfo>(d);
        for (int i = 0; i < 2; ++i) {
            auto c = ZEZ1800_CropInfo::init();
            c->setSelect(true);
            c->setFocus(i == 0);
            c->setColorBalance({i * 10, 5, 5, 5});
            crops.push_back(c);
        }
        panel = ZEZ1800_ColorBalanceDialog::initColorBalanceDialog(&crops, templateCrop.get(), info.get(), nullptr);
        panel->createColorBalanceDialog({220, 400});
        panel->showColorBalanceDialog();
        panel->updateColorBalanceDialog(&crops, templateCrop.get());
        panel->getWindow()->display();
        ns::NotificationCenter::defaultCenter().addObserver(this, adjust::kRemakeCropFromCorrectionDlgPost, nullptr,
                                                            [this](const ns::Notification&) { ++remakes; });
    }
    ~Scene() { ns::NotificationCenter::defaultCenter().removeObserver(this); }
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
