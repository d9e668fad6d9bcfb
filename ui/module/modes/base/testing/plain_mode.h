// The base scan mode on its own, for the tests of what the base does: the tabs' operations note
// their call and do no more; the end of a preview drops the preview flag on a cleared image and
// hands the film frames to the call record for the test to read.
#pragma once

#include <string>

#include "ui/module/modes/base/base_scan_mode.h"

namespace uim::modes::testing {

class PlainScanMode final : public ZEZ1800_BaseScanMode {
public:
    void mouseEventOnThumbnail(const ns::Notification&) override { log("mouseEventOnThumbnail"); }
    void willShowWindow() override { log("willShowWindow"); }
    void didShowWindow(bool shown) override { log(shown ? "didShowWindow:1" : "didShowWindow:0"); }
    void showTab() override { log("showTab"); }
    void didShowTabView() override { log("didShowTabView"); }
    void willCloseWindow() override { log("willCloseWindow"); }
    void closeWindow() override { log("closeWindow"); }
    void showModalDialog() override { log("showModalDialog"); }
    void setEnabledToolTips() override { log("setEnabledToolTips"); }
    void enterTextFByOtherControls(const ns::Notification&) override { log("enterTextFByOtherControls"); }
    std::int32_t getInputSourceForPostToSM() const override { return 0; }
    void inputSourceChangePostToSM() override { log("inputSourceChangePostToSM"); }
    void setValueOfSelectedCrop(std::int32_t value) override { log("setValueOfSelectedCrop:" + std::to_string(value)); }
    void createToolBarItem(std::shared_ptr<ZEZ1800_Toolbar> toolbar) override {
        log("createToolBarItem");
        mToolbar = std::move(toolbar);
    }
    void setEnabledAllControl(bool enabled) override {
        log(enabled ? "setEnabledAllControl:1" : "setEnabledAllControl:0");
    }
    void endPreviewClearImage() override {
        log("endPreviewClearImage");
        mHasPreview = false;
    }
    void endFilmPreviewClearImage() override {
        log("endFilmPreviewClearImage");
        mHasPreview = false;
    }
    void endFilmPreview_previewInfo(ZEZ1800_PreviewInfo*, const cf::Array& rects, std::int32_t filmSize) override {
        log("endFilmPreview_previewInfo:" + std::to_string(filmSize));
        handedOver("previewRects", cf::Value(rects));
    }
};

}  // namespace uim::modes::testing
