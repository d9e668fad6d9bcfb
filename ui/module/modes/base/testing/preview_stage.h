// A base scan mode on a shown preview, as a tab builds it: the main window, the preview area and the
// preview of a letter page (5100 x 7020 preview pixels at 600 dpi), with the preview view's mouse
// posts routed to the handlers of the current tool and the cursor set after each, as the tabs do.
#pragma once

#include <memory>
#include <string>

#include "platform/ns/notification_center.h"
#include "platform/ui/event.h"
#include "platform/ui/testing/driver.h"
#include "ui/module/models/crop_info.h"
#include "ui/module/modes/base/base_scan_mode.h"
#include "ui/module/modes/base/testing/base_mode_fixture.h"
#include "ui/module/modes/base/testing/plain_mode.h"
#include "ui/module/views/main_window.h"
#include "ui/module/views/preview_views.h"
#include "ui/module/views/widgets/preview_widgets.h"
#include "ui/module/views/widgets/window_widgets.h"

namespace uim::modes::testing {

struct PreviewStage {
    ui::testing::Driver driver;
    uim::modes::testing::PlainScanMode mode;
    std::shared_ptr<ZEZ1800_UI_MainWindow> main = std::make_shared<ZEZ1800_UI_MainWindow>();
    std::int32_t uiMode = 1;

    explicit PreviewStage(const std::string& generation, std::int32_t scanMode = 0) {
        mode.setScannerInfo(scannerOf(generation));
        mode.mScanMode = scanMode;
        mode.setPlatenResolution(600);
        mode.mMainWindow = main;
        window()->setFrame(ui::Rect(40, 40, 480, 780), false);
        mode.mPreviewFrame = std::make_shared<ZEZ1800_UI_PreviewFrame>();
        mode.mPreviewFrame->setFrameViewRect(10, 10, 460, 740);
        main->addWindowItem(mode.mPreviewFrame->getFrameView());
        mode.mPreview = std::make_shared<ZEZ1800_UI_Preview>();
        mode.mPreview->setVisiblePreviewSize_Pixel96({5100, 7020});
        mode.mPreviewFrame->addView(mode.mPreview->getShadowView(), ui::Rect());
        mode.mPreviewFrame->addView(mode.mPreview->getScrollView(), ui::Rect());
        mode.resizePreviewSize(1.0);
        if (!mode.mTemplateCrop) mode.mTemplateCrop = ZEZ1800_CropInfo::init();
        fitTemplate();
        mode.mHasPreview = true;
        ns::NotificationCenter::defaultCenter().addObserver(this, uim::kMouseEventOnPreviewPost, image(),
                                                            [this](const ns::Notification& n) { route(n); });
        window()->makeKeyAndOrderFront();
        driver.runUntilIdle();
    }
    ~PreviewStage() { ns::NotificationCenter::defaultCenter().removeObserver(this); }
    PreviewStage(const PreviewStage&) = delete;
    PreviewStage& operator=(const PreviewStage&) = delete;

    ZEZ1800_MainWindow* window() const { return main->getWindow().get(); }
    ZEZ1800_PreviewView* image() const { return mode.mPreview->getImageView().get(); }
    ui::Size viewSize() const { return mode.mPreview->getImageViewRect().size; }
    // A point of the image view in the window.
    ui::Point at(double x, double y) const { return image()->convertPointToView(ui::Point{x, y}, nullptr); }

    // The template follows the image view's size (the zoom changes it).
    void fitTemplate() {
        const ui::Size s = viewSize();
        mode.mTemplateCrop->setPreviewViewSize({s.width, s.height});
        mode.mTemplateCrop->setPreviewSize_Pixel96({5100, 7020});
        mode.mTemplateCrop->setVisiblePreviewSize_Pixel96({5100, 7020});
        mode.mTemplateCrop->setResolution(300);
    }
    // A frame at rest at r (image view points) with the template's settings.
    std::shared_ptr<ZEZ1800_CropInfo> frame(const SRectDouble& r) {
        auto c = mode.createCropWithView(r);
        mode.copyCrop(*mode.mTemplateCrop, *c, false);
        mode.updateCropFromCropRect(*c);
        return c;
    }

    // What a tab does with the preview view's posts.
    void route(const ns::Notification& n) {
        const std::shared_ptr<ui::Event> e = ZEZ1800_BaseScanMode::eventOf(n);
        if (!e) return;
        const int t = e->type();
        const bool down = t == ui::LeftMouseDown, drag = t == ui::LeftMouseDragged, up = t == ui::LeftMouseUp;
        if (mode.mMultiCrop) {
            if (down) mode.mouseDownOnPreviewForMultiCrop(*e);
            if (drag) mode.mouseDraggedOnPreviewForMultiCrop();
            if (up) mode.mouseUpOnPreviewForMultiCrop();
        } else if (mode.mToolMode == 1) {
            if (down) mode.mouseDownOnPreviewForHand(*e);
            if (drag) mode.mouseDraggedOnPreviewForHand(*e);
            if (up) mode.mouseUpOnPreviewForHand();
        } else if (mode.mToolMode == 2) {
            if (down) mode.mouseDownOnPreviewForZoom(*e);
            if (up) mode.mouseUpOnPreviewForZoom();
        } else if (mode.mToolMode == 0) {
            if (down) mode.mouseDownOnPreviewForCrop(*e);
            if (drag) mode.mouseDraggedOnPreviewForCrop(*e);
            if (up) mode.mouseUpOnPreviewForCrop(uiMode);
        }
        mode.setMouseCursor();
    }

    void click(double x, double y, unsigned modifiers = 0) {
        driver.advance(1.0);
        driver.click(window(), at(x, y), modifiers);
    }
    void drag(double x1, double y1, double x2, double y2, unsigned modifiers = 0) {
        driver.advance(1.0);
        driver.drag(window(), at(x1, y1), at(x2, y2), 4, modifiers);
    }
    // Moves the pointer onto the image view's point and sets the cursor as a tab does.
    void hover(double x, double y) {
        driver.moveTo(window(), at(x, y));
        mode.setMouseCursor();
    }
};

}  // namespace uim::modes::testing
