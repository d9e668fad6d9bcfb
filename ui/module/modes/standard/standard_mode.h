// Interim: the basic tab with the least that the module asks of it, on the base scan mode: an
// image-source pop-up and a Preview button; the operations the base does not hold answer with a
// stored value (which the module's tests set) and log their names. The basic tab's own body
// replaces this one and keeps the names and the calls.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/cf/value.h"
#include "platform/ns/notification_center.h"
#include "platform/ui/geometry.h"
#include "platform/ui/image.h"
#include "ui/module/core/preview_info.h"
#include "ui/module/modes/base/base_scan_mode.h"

class ZEZ1800_UI_PopupButton;
class ZEZ1800_PreviewView;
class ZEZ1800_ExtendMode;

class ZEZ1800_StandardMode : public ZEZ1800_BaseScanMode {
public:
    ~ZEZ1800_StandardMode() override;
    void createStandardItem(ui::TabView* tabView);
    void setStandardItem(const cf::Dictionary& modeDictionary, bool filmUnit);
    bool willChangeToExtendMode() { log("willChangeToExtendMode"); return mAllowChange; }
    bool willChangeToMultiScanMode() { log("willChangeToMultiScanMode"); return mAllowChange; }
    void setExtendModeData(ZEZ1800_ExtendMode*) { log("setExtendModeData"); }
    const std::shared_ptr<ZEZ1800_UI_PopupButton>& getImgSrcPopup() const { return mImgSrcPopup; }
    const std::shared_ptr<ZEZ1800_UI_PushButton>& getPreviewButton() const { return mPreviewButton; }
    // The pop-up's represented number once the tab is built, else the stored number.
    std::int32_t getImageSourceNumber() const override;
    // What the Preview button does until the tab is built: the preview request with the button's
    // flags (previewStart:).
    void previewStart();
    // Shows the representation in the tab's preview view (made on the first redraw).
    void reDrawPreview(std::shared_ptr<ui::BitmapImageRep> rep) override;
    // The base's handling: the frames or thumbnails of the results, the preview kept shown.
    void endPreview_previewInfo(ZEZ1800_PreviewInfo* model, const SRectDouble& autoCropRect,
                                const cf::Array& mcPoints) override;
    void mouseEventOnPreviewFrameStd(const ns::Notification&) { log("mouseEventOnPreviewFrameStd"); }
    const std::shared_ptr<ZEZ1800_PreviewView>& getPreviewImageView() const { return mPreviewImageView; }
    // The Preferences button: the preferences dialog on the tab's preferences, the template
    // crop's colour mode and the image source's profile type (settings/prefs_opener.h).
    void preferenceDialogOpen(const ns::Notification& n, bool autoScanMode);

    bool mAllowChange = true;

private:
    std::shared_ptr<ZEZ1800_UI_PopupButton> mImgSrcPopup;
    std::shared_ptr<ZEZ1800_UI_PushButton> mPreviewButton;
    std::shared_ptr<ZEZ1800_PreviewView> mPreviewImageView;
};
