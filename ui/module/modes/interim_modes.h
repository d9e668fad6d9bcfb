// Interim: the basic, advanced and multi-scan tabs and the preview toolbar, with the least that the
// module asks of them. Each answers every operation the module calls with a stored value (which the
// module's tests set) and keeps the names of the calls it took in order; the basic tab shows an
// image-source pop-up and a Preview button. The modes' own issues replace these bodies and keep
// the names and the calls.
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

namespace ui {
class TabView;
class Window;
class View;
}  // namespace ui

class ZEZ1800_UIScannerInfo;
class ZEZ1800_QLLocalizedString;
class ZEZ1800_UI_MainWindow;
class ZEZ1800_UI_PushButton;
class ZEZ1800_UI_PopupButton;
class ZEZ1800_UI_PreviewFrame;
class ZEZ1800_UI_ToolbarView;
class ZEZ1800_UI_Separator;
class ZEZ1800_Toolbar;
class NoFocusViewC1400;
class ZEZ1800_PreferenceInfo;
class ZEZ1800_PreviewView;
namespace uim {
struct PendingModeState;
}

// What the three tabs share.
class ZEZ1800_BaseScanMode : public uim::ScanModeGeometry {
public:
    ZEZ1800_BaseScanMode();
    ~ZEZ1800_BaseScanMode() override;

    void setTWAINObject(const void* object) { mTwObject = object; }
    void setUIMObject(const void* module) { mUIMObject = module; }
    void setQLLocalizedString(std::shared_ptr<ZEZ1800_QLLocalizedString> ls) { mLSobj = std::move(ls); }
    void setMainWindow(std::shared_ptr<ZEZ1800_UI_MainWindow> window) { mMainWindow = std::move(window); }
    void setConnectFAU(bool connected) { mConnectFAU = connected; }
    void setScannerInfo(std::shared_ptr<ZEZ1800_UIScannerInfo> info) { mScannerInfo = std::move(info); }
    const std::shared_ptr<ZEZ1800_UIScannerInfo>& getScannerInfo() const { return mScannerInfo; }
    void setDefaultSettingFilePath(const std::string& path) { mDefaultSettingFilePath = path; }
    void setCloseMainWindowButton(std::shared_ptr<ZEZ1800_UI_PushButton> button) { mCloseButton = std::move(button); }
    void setPreferenceButton(std::shared_ptr<ZEZ1800_UI_PushButton> button) { mPreferenceButton = std::move(button); }
    void createToolBarItem(std::shared_ptr<ZEZ1800_Toolbar> toolbar);
    void createPreviewAreaItem(std::shared_ptr<ZEZ1800_UI_PreviewFrame> frame);

    void setEnabledAllControl(bool enabled);
    void setEnabledMainWindow(bool enabled);
    void updateMouseCursorRects() { log("updateMouseCursorRects"); }
    void scanStartRerty() { log("scanStartRerty"); }
    void willShowWindow() { log("willShowWindow"); }
    void didShowWindow(bool shown) { log(shown ? "didShowWindow:1" : "didShowWindow:0"); }
    void showTab() { log("showTab"); }
    void didShowTabView() { log("didShowTabView"); }
    void willCloseWindow() {
        log("willCloseWindow");
        if (mOnWillCloseWindow) mOnWillCloseWindow();
    }
    void closeWindow() { log("closeWindow"); }
    void updatePreviewArea() { log("updatePreviewArea"); }
    void selectAll() { log("selectAll"); }
    void showModalDialog() { log("showModalDialog"); }
    void closeModalDialog();
    bool getHasPreview() const { return mHasPreview; }
    // The colour-mode menu's number (advanced tab).
    std::int32_t getColorModeNumber() const { return mColorMode; }
    bool isFilmMode() const { return mFilmMode; }
    std::int32_t getInputSourceForPostToSM() const { return mInputSourceToSM; }
    void inputSourceChangePostToSM();
    // The preferences' close-after-scan setting.
    bool getAutoExit() const { return mAutoExit; }
    // The tab's preview view (hidden while another tab shows its own).
    void setPreviewViewHidden(bool hidden);
    bool isPreviewViewHidden() const { return mPreviewHidden; }

    // What the request builders read. The start settings' share comes from the module's record of
    // the tab (platen area, preferences) unless a test sets its own.
    void setPendingState(const uim::PendingModeState* state) { mPending = state; }
    std::shared_ptr<ZEZ1800_PreferenceInfo> getPreferenceInfo() const;
    const std::shared_ptr<ZEZ1800_UIScannerInfo>& getScannerInfoForRequest() const { return mScannerInfo; }
    bool getNeedScan() const { return mNeedScan; }
    bool getZoomScan() const { return mZoomScan; }
    bool isThumbnailMode() const { return mThumbnailMode; }
    bool isMultiCropMode() const { return mMultiCropMode; }
    bool isHighQualityMode() const { return mHighQuality; }
    bool isCalibrationEveryScan() const { return mCalibrationEveryScan; }
    const uim::CropList& getCropList() const { return mCropList; }
    const uim::ThumbnailList& getThumbnailList() const { return mThumbnailList; }
    const std::shared_ptr<ZEZ1800_CropInfo>& getTemplateCrop() const { return mTemplateCrop; }
    SSizeDouble getPreviewDataSize() const { return mPreviewDataSize; }
    SSizeDouble getPreviewViewSize() const { return mPreviewViewSize; }
    std::int32_t getADFDirection() const { return mADFDirection; }
    std::int32_t getADFBinding() const { return mADFBinding; }
    // The tab's image-source menu's number (the basic tab reads its pop-up).
    virtual std::int32_t getImageSourceNumber() const { return mImageSource; }
    // Row 0 is the platen of the start settings unless set; other rows as set (else empty).
    SSizeDouble getPaperSizeWH_Pixel96(std::int32_t row) const override;
    SPointDouble getPaperSizePoint_Pixel96(std::int32_t row) const override;
    SRectDouble getFilmPlatenRect_Pixel96() const override { return mFilmPlatenRect; }
    std::int32_t getPaperSizePopupNumber() const override { return mPaperSizeNumber; }
    std::int32_t getFilmSizePopupNumber() const override { return mFilmSizeNumber; }
    // From zoom-preview to whole-platen coordinates: the input point moves by the preview start
    // point, the visible size becomes `size` and the start point (0, 0).
    void updateCropByResetZoomScan(ZEZ1800_CropInfo& crop, const SSizeDouble& size);

    // ---- What the preview intake and the main-window services call (interim_modes_preview.cpp)
    bool getPreviewAtStart() const { return mPreviewAtStart; }
    bool getRedrawPreview() const { return mRedrawPreview; }
    bool getOriginalScan() const { return mOriginalScan; }
    bool getChangeThumbnailMode() const { return mChangeThumbnailMode; }
    void setChangeThumbnailMode(bool on) { mChangeThumbnailMode = on; }
    std::int32_t getProgressStatus() const { return mProgressStatus; }
    void setProgressStatusValue(std::int32_t status);
    // Keeps the representation (the basic tab also shows it).
    virtual void reDrawPreview(std::shared_ptr<ui::BitmapImageRep> rep);
    const std::shared_ptr<ui::BitmapImageRep>& lastPreviewRep() const { return mLastPreviewRep; }
    void endPreviewClearImage();
    void endFilmPreviewClearImage();
    virtual void endPreview_previewInfo(ZEZ1800_PreviewInfo* model, const SRectDouble& autoCropRect,
                                        const cf::Array& mcPoints);
    void endFilmPreview_previewInfo(ZEZ1800_PreviewInfo* model, const cf::Array& rects, std::int32_t filmSize);
    void setThumbnailRectFromCropCorRect() { log("setThumbnailRectFromCropCorRect"); }
    void setThumbnailImage(ZEZ1800_PreviewInfo* model);
    void updateImageSetAllSelectByThumbnailPreview(bool a);
    void updateImageSetAllSelectByThumbnailPreview(bool a, bool b);
    void updateImageSetAllSelectByPreview(bool a, bool b, bool c, bool d);
    void updateFocusCropPostByPreview(bool a, bool b, bool c);
    void setEnabledToolTips() { log("setEnabledToolTips"); }
    void setValueOfSelectedCrop(std::int32_t value) { log("setValueOfSelectedCrop:" + std::to_string(value)); }
    void mouseMovedOnPreview(const ns::Notification&) { log("mouseMovedOnPreview"); }
    void setAutoCropRect(ZEZ1800_PreviewInfo*) { log("setAutoCropRect"); }
    void calibrationStart(const ns::Notification&) { log("calibrationStart"); }
    void preferenceDialogOpen(const ns::Notification&, bool autoScanMode) {
        log(autoScanMode ? "preferenceDialogOpen:1" : "preferenceDialogOpen:0");
    }
    void enterTextFByOtherControls(const ns::Notification&) { log("enterTextFByOtherControls"); }
    bool mPreviewAtStart = false, mRedrawPreview = false, mOriginalScan = false, mChangeThumbnailMode = false;
    std::int32_t mProgressStatus = 0;
    // What the last end of a preview handed over: its rectangles (platen points or film frames).
    cf::Array mLastPreviewRects = cf::Array::null();

    std::shared_ptr<ZEZ1800_PreferenceInfo> mPreferenceInfo;
    bool mNeedScan = false, mZoomScan = false, mThumbnailMode = false, mMultiCropMode = false;
    bool mHighQuality = false, mCalibrationEveryScan = false;
    uim::CropList mCropList;
    uim::ThumbnailList mThumbnailList;
    std::shared_ptr<ZEZ1800_CropInfo> mTemplateCrop;
    SSizeDouble mPreviewDataSize{}, mPreviewViewSize{};
    std::int32_t mADFDirection = 0, mADFBinding = 0;
    std::int32_t mImageSource = 0, mColorMode = 0, mPaperSizeNumber = 0, mFilmSizeNumber = 0;
    std::map<std::int32_t, SSizeDouble> mPaperSizes;
    std::map<std::int32_t, SPointDouble> mPaperPoints;
    SRectDouble mFilmPlatenRect{};

    // The calls taken, in order, and the values the operations answer (set by tests).
    std::vector<std::string> mCalls;
    bool mHasPreview = false;
    bool mFilmMode = false;
    bool mAutoExit = false;
    std::int32_t mInputSourceToSM = 0;
    bool mEnabled = true;
    // What the tab does while the window closes (a test shows a message there).
    std::function<void()> mOnWillCloseWindow;

protected:
    void log(std::string call) { mCalls.push_back(std::move(call)); }
    std::string text(const char* key) const;
    // A tab item with its label key and an empty view; returns the view.
    std::shared_ptr<NoFocusViewC1400> addTab(ui::TabView* tabView, const char* identifier, const char* labelKey);

    const void* mTwObject = nullptr;
    const void* mUIMObject = nullptr;
    std::shared_ptr<ZEZ1800_QLLocalizedString> mLSobj;
    std::shared_ptr<ZEZ1800_UI_MainWindow> mMainWindow;
    std::shared_ptr<ZEZ1800_UIScannerInfo> mScannerInfo;
    std::shared_ptr<ZEZ1800_UI_PushButton> mCloseButton, mPreferenceButton;
    std::shared_ptr<ZEZ1800_Toolbar> mToolbar;
    std::shared_ptr<ZEZ1800_UI_PreviewFrame> mPreviewFrame;
    std::shared_ptr<NoFocusViewC1400> mPreviewView;
    std::string mDefaultSettingFilePath;
    bool mConnectFAU = false;
    bool mPreviewHidden = false;
    const uim::PendingModeState* mPending = nullptr;
    std::shared_ptr<ui::BitmapImageRep> mLastPreviewRep;
};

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
    // What Part of the Preview button the basic mode does until it is built: the preview request
    // posted with the module as object (previewStart:).
    void previewStart();
    // Shows the representation in the tab's preview view (made on the first redraw).
    void reDrawPreview(std::shared_ptr<ui::BitmapImageRep> rep) override;
    // Keeps the preview shown (its crops come with the tab).
    void endPreview_previewInfo(ZEZ1800_PreviewInfo* model, const SRectDouble& autoCropRect,
                                const cf::Array& mcPoints) override;
    void mouseEventOnPreviewFrameStd(const ns::Notification&) { log("mouseEventOnPreviewFrameStd"); }
    const std::shared_ptr<ZEZ1800_PreviewView>& getPreviewImageView() const { return mPreviewImageView; }

    bool mAllowChange = true;

private:
    std::shared_ptr<ZEZ1800_UI_PopupButton> mImgSrcPopup;
    std::shared_ptr<ZEZ1800_UI_PushButton> mPreviewButton;
    std::shared_ptr<ZEZ1800_PreviewView> mPreviewImageView;
};

class ZEZ1800_ExtendMode : public ZEZ1800_BaseScanMode {
public:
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
