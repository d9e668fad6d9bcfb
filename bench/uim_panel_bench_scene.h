// What the adjustment panels' benchmarks set up alike: the main thread with a headless backend, a
// model of the newest generation, the crop list with its template crop, and the count of the
// preview's re-rendering requests (the drag steps must post none).
#pragma once

#include <memory>

#include "platform/ns/notification_center.h"
#include "platform/ns/run_loop.h"
#include "platform/ui/application.h"
#include "platform/ui/headless_backend.h"
#include "ui/module/adjust/protocol/panel_protocol.h"

struct PanelBenchScene {
    adjust::CropList crops;
    std::shared_ptr<ZEZ1800_CropInfo> templateCrop = ZEZ1800_CropInfo::init();
    std::shared_ptr<ZEZ1800_UIScannerInfo> info;
    int remakes = 0;

    PanelBenchScene() {
        ns::MainThread::markMainThread();
        ui::App().setBackend(std::make_unique<ui::HeadlessBackend>());
        cf::Dictionary d;
        for (const char* key : {"Ver1400Later", "Ver1500Later", "Ver1600Later", "Ver1700Later"})
            d.set(key, cf::Value(true));
        info = std::make_shared<ZEZ1800_UIScannerInfo>(d);
    }
    PanelBenchScene(const PanelBenchScene&) = delete;
    PanelBenchScene& operator=(const PanelBenchScene&) = delete;
    ~PanelBenchScene() { ns::NotificationCenter::defaultCenter().removeObserver(this); }

    // A selected crop added to the list, focused when focus.
    std::shared_ptr<ZEZ1800_CropInfo> addCrop(bool focus) {
        auto c = ZEZ1800_CropInfo::init();
        c->setSelect(true);
        c->setFocus(focus);
        crops.push_back(c);
        return c;
    }

    // Called once the panels are built, so that only the measured steps are counted.
    void countRemakes() {
        ns::NotificationCenter::defaultCenter().addObserver(this, adjust::kRemakeCropFromCorrectionDlgPost, nullptr,
                                                            [this](const ns::Notification&) { ++remakes; });
    }
};
