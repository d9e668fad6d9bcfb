// Interim: the basic, advanced and multi-scan tabs and the preview toolbar, with the least that the
// module asks of them, on the base scan mode (base/base_scan_mode.h). Each answers the operations
// the module calls that the base does not hold with a stored value (which the module's tests set)
// and keeps the names of the calls it took in order; the basic tab shows an image-source pop-up
// and a Preview button. The tabs' own issues replace these bodies and keep the names and the calls.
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
class ZEZ1800_UI_ToolbarView;
class ZEZ1800_UI_Separator;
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

class ZEZ1800_ExtendMode : public ZEZ1800_BaseScanMode {
public:
    ZEZ1800_ExtendMode();
    void createExtendItem(ui::TabView* tabView);
    void setExtendItem(const cf::Dictionary& modeDictionary, bool filmUnit);
    bool willChangeToStandardMode() { log("willChangeToStandardMode"); return mAllowChange; }
    bool willChangeToMultiScanMode() { log("willChangeToMultiScanMode"); return mAllowChange; }
    void didChangeToMultiScanMode() { log("didChangeToMultiScanMode"); }
    void setStandardModeData(ZEZ1800_StandardMode*) { log("setStandardModeData"); }
    bool checkAndEnterTextField() { log("checkAndEnterTextField"); return mFieldCommits; }
    std::int32_t getSelectedPaperSize() const { return mSelectedPaperSize; }
    void setFrameInImageSettings() { log("setFrameInImageSettings"); }
    bool histIsVisible() const { return mHistVisible; }
    bool finalIsVisible() const { return mFinalVisible; }
    void mouseEventOnPreviewFrameExt(const ns::Notification&) { log("mouseEventOnPreviewFrameExt"); }
    // As the basic tab's, with the colour-mode menu's mode and the advanced numbering of sources.
    void preferenceDialogOpen(const ns::Notification& n, bool autoScanMode);
    void optionKeyDown(const ns::Notification&) { log("optionKeyDown"); }
    void optionKeyUp(const ns::Notification&) { log("optionKeyUp"); }
    void setMultiCropPoints(ZEZ1800_PreviewInfo*) { log("setMultiCropPoints"); }
    void setEnabledMouseDownOnControl(bool on) { log(on ? "setEnabledMouseDownOnControl:1" : "setEnabledMouseDownOnControl:0"); }
    void endScan() { log("endScan"); }
    bool getDoublePreview() const { return mDoublePreview; }
    void setDoublePreview(bool on) { mDoublePreview = on; log(on ? "setDoublePreview:1" : "setDoublePreview:0"); }
    void updateImageSetEndPreview() { log("updateImageSetEndPreview"); }
    // The preview model's before-adjustment buffer, not owned.
    void setBeforeAdjustPixel24(uim::RGBImage* buffer) { mBeforeAdjust = buffer; log("setBeforeAdjustPixel24"); }
    uim::RGBImage* beforeAdjustPixel24() const { return mBeforeAdjust; }
    bool mDoublePreview = false;
    uim::RGBImage* mBeforeAdjust = nullptr;

    bool mAllowChange = true;
    bool mFieldCommits = true;
    std::int32_t mSelectedPaperSize = 0;
    bool mHistVisible = false;
    bool mFinalVisible = false;
};

class ZEZ1800_MultiScanMode : public ZEZ1800_BaseScanMode {
public:
    void createMultiScanItem(ui::TabView* tabView);
    void setMultiScanItem(const cf::Dictionary& modeDictionary, bool filmUnit);
    bool hiddenTab() { log("hiddenTab"); return true; }
    // The destination menu's number and the tab's switches.
    std::int32_t getDestinationNumber() const { return mDestination; }
    bool getShowResult() const { return mShowResult; }
    bool getDuplexADF() const { return mDuplexADF; }
    bool getRecommendImageSetting() const { return mRecommendImageSetting; }
    bool getResultShowStatus() const { return mResultShowStatus; }
    void preferenceInfoIsUpdate() { log("preferenceInfoIsUpdate"); }
    void setDefaultSetting(const cf::Dictionary&) { log("setDefaultSetting"); }
    bool mResultShowStatus = false;

    std::int32_t mDestination = 0;
    bool mShowResult = false, mDuplexADF = false, mRecommendImageSetting = false;
};

// The scan-information dialog of the toolbar: only its parent and scale are kept for now.
class ZEZ1800_ScanInfoDialog {
public:
    void setParentWindow(std::shared_ptr<ZEZ1800_UI_MainWindow> parent) { mParent = std::move(parent); }
    void setUserSpaceScaleFactor(double factor) { mScale = factor; }
    // The floating window (never shown yet): the sender of its mouse and Option-key posts.
    const std::shared_ptr<ui::Window>& getWindow();
    std::shared_ptr<ZEZ1800_UI_MainWindow> mParent;
    double mScale = 1.0;

private:
    std::shared_ptr<ui::Window> mWindow;
};

class ZEZ1800_Toolbar {
public:
    explicit ZEZ1800_Toolbar(std::shared_ptr<ZEZ1800_UIScannerInfo> info) : mScannerInfo(std::move(info)) {}
    void setToolbarView(std::shared_ptr<ZEZ1800_UI_ToolbarView> view) { mToolbarView = std::move(view); }
    const std::shared_ptr<ZEZ1800_UI_ToolbarView>& getToolbarView() const { return mToolbarView; }
    void setHorizontalSeparator(int index, std::shared_ptr<ZEZ1800_UI_Separator> separator);
    void setHorizontalSeparator1(std::shared_ptr<ZEZ1800_UI_Separator> s) { setHorizontalSeparator(0, std::move(s)); }
    void setHorizontalSeparator2(std::shared_ptr<ZEZ1800_UI_Separator> s) { setHorizontalSeparator(1, std::move(s)); }
    void setHorizontalSeparator3(std::shared_ptr<ZEZ1800_UI_Separator> s) { setHorizontalSeparator(2, std::move(s)); }
    void setHorizontalSeparator4(std::shared_ptr<ZEZ1800_UI_Separator> s) { setHorizontalSeparator(3, std::move(s)); }
    void setHorizontalSeparator5(std::shared_ptr<ZEZ1800_UI_Separator> s) { setHorizontalSeparator(4, std::move(s)); }
    void setVerticalSeparator1(std::shared_ptr<ZEZ1800_UI_Separator> s) { mVerticalSeparator = std::move(s); }
    const std::shared_ptr<ZEZ1800_ScanInfoDialog>& getScanInfoDialog();
    void setUIMode(std::int32_t tab) { mUIMode = tab; }
    std::int32_t getUIMode() const { return mUIMode; }
    void setToolViewWidth(double width);
    double getToolViewWidth() const { return mToolViewWidth; }

private:
    std::shared_ptr<ZEZ1800_UIScannerInfo> mScannerInfo;
    std::shared_ptr<ZEZ1800_UI_ToolbarView> mToolbarView;
    std::shared_ptr<ZEZ1800_UI_Separator> mHorizontalSeparators[5];
    std::shared_ptr<ZEZ1800_UI_Separator> mVerticalSeparator;
    std::shared_ptr<ZEZ1800_ScanInfoDialog> mScanInfoDialog;
    std::int32_t mUIMode = 0;
    double mToolViewWidth = 455;
};
