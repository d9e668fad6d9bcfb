// The multi-scan tab: a one-button scan. From generation 1400 on it is the automatic scan tab (an
// explanation, pictures of the originals that can be placed, a few check boxes and Scan); before,
// it chooses a source and a destination from two pop-ups. It has no preview: while it is shown
// the preview area and the toolbar are hidden and the window is narrowed to the tab's width.
//
// A plain object (not a base scan mode); its controls are composite widgets whose one post per
// action it observes. Every operation runs on the main thread. The state is public as the module
// and the tests read it.
//
// Source files: multiscan_mode.cpp (set-up, settings, window, handlers, the scan request),
// multiscan_layout.cpp (the rows, the pop-ups, the stacking and the tool tips).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/cf/value.h"
#include "platform/ns/notification_center.h"
#include "platform/ui/geometry.h"
#include "platform/ui/image.h"

class DisabledViewC1400;
class NoFocusImageViewC1400;
class NoFocusTextFieldC1400;
class NoFocusViewC1400;
class ZEZ1800_PreferenceInfo;
class ZEZ1800_QLLocalizedString;
class ZEZ1800_Toolbar;
class ZEZ1800_UIScannerInfo;
class ZEZ1800_UI_CheckBox;
class ZEZ1800_UI_MainWindow;
class ZEZ1800_UI_Ms_DestinationView;
class ZEZ1800_UI_Ms_HelpButton;
class ZEZ1800_UI_Ms_HowToPutButton;
class ZEZ1800_UI_Ms_ImageSourceView;
class ZEZ1800_UI_Ms_ScanButton;
class ZEZ1800_UI_Ms_ScanSettingTitle;
class ZEZ1800_UI_PopupButton;
class ZEZ1800_UI_PreviewFrame;
class ZEZ1800_UI_PushButton;
class ZEZ1800_UI_Separator;
class ZEZ1800_UI_TabView;

class ZEZ1800_MultiScanMode {
public:
    using Handler = std::function<void(const ns::Notification&)>;

    // init: the defaults, no control, and the scan-result window's two status posts observed.
    ZEZ1800_MultiScanMode();
    // Stops observing first, so that nothing reaches a mode that is going.
    ~ZEZ1800_MultiScanMode();
    ZEZ1800_MultiScanMode(const ZEZ1800_MultiScanMode&) = delete;
    ZEZ1800_MultiScanMode& operator=(const ZEZ1800_MultiScanMode&) = delete;

    // ---- set-up
    void setTWAINObject(const void* object, const void* module) { mTwObject = object, mUIMObject = module; }
    void setTWAINObject(const void* object) { mTwObject = object; }
    void setUIMObject(const void* module) { mUIMObject = module; }
    void setQLLocalizedString(std::shared_ptr<ZEZ1800_QLLocalizedString> ls) { mLSobj = std::move(ls); }
    void setPreferenceInfo(std::shared_ptr<ZEZ1800_PreferenceInfo> info) { mPreferenceInfo = std::move(info); }
    void setScannerInfo(std::shared_ptr<ZEZ1800_UIScannerInfo> info) { mScannerInfo = std::move(info); }
    void setMainWindow(std::shared_ptr<ZEZ1800_UI_MainWindow> window) { mMainWindow = std::move(window); }
    void setPreferenceButton(std::shared_ptr<ZEZ1800_UI_PushButton> button) { mPrefBtn = std::move(button); }
    void setCloseMainWindowButton(std::shared_ptr<ZEZ1800_UI_PushButton> button) {
        mCloseWindowBtn = std::move(button);
    }
    void createToolBarItem(std::shared_ptr<ZEZ1800_Toolbar> toolbar) { mToolbar = std::move(toolbar); }
    void createPreviewAreaItem(std::shared_ptr<ZEZ1800_UI_PreviewFrame> frame) { mPreviewFrame = std::move(frame); }
    void setDefaultSettingFilePath(const std::string& path) { mDefaultSettingPath = path; }
    const std::optional<std::string>& getDefaultSettingFilePath() const { return mDefaultSettingPath; }
    const std::shared_ptr<ZEZ1800_PreferenceInfo>& getPreferenceInfo() const { return mPreferenceInfo; }
    const std::shared_ptr<ZEZ1800_UIScannerInfo>& getScannerInfo() const { return mScannerInfo; }
    const std::shared_ptr<ZEZ1800_UI_MainWindow>& getMainWindow() const { return mMainWindow; }
    void setConnectFAU(bool connected) { mConnectFAU = connected; }
    void setUserSpaceScaleFactor(double factor) { mUserSpaceScaleFactor = factor; }
    // Observes name from object (nullptr: any sender), calling handler.
    void registObserver(const void* object, Handler handler, const std::string& name);

    // ---- settings and state
    // Null: the "MultiScanMode" dictionary of the default-setting file.
    void setDefaultSetting(const cf::Dictionary& settings);
    void setLastSetting(const cf::Dictionary& settings);
    cf::Dictionary getLastSetting() const;
    void setValueToControl();
    void preferenceInfoIsUpdate();
    bool getShowResult() const { return mShowResult; }
    bool getDuplexADF() const { return mDuplexADF; }
    bool getRecommendImageSetting() const { return mRecommendImageSetting; }
    bool getResultShowStatus() const { return mnowDisplay; }
    void setResultShowStatus(const ns::Notification&) { mnowDisplay = true; }
    void setResultCloseStatus(const ns::Notification&) { mnowDisplay = false; }
    // 3 for source 5, 4 for source 6, 0 for every other source.
    std::int32_t getInputSourceForPostToSM() const;
    void inputSourceChangePostToSM();
    // The numbers the request builders read (the pop-ups' chosen numbers).
    std::int32_t getImageSourceNumber() const { return mImageSource; }
    std::int32_t getDestinationNumber() const { return mDestination; }

    // ---- window and tab
    void showTab();
    bool hiddenTab();
    void didShowTabView() { setFrameMultiScanItem(); }
    double getHiddenWidth() const { return mHiddenWidth; }
    void setOldRect(const ui::Rect& rect) { mOldRect = rect; }
    ui::Rect getOldRect() const { return mOldRect; }
    void setEnabledAllControl(bool enabled);
    void setEnabledMainWindow(bool enabled);
    void showModalDialog() {}
    void closeModalDialog() {}

    // ---- notification handlers (the object is the inner control)
    void MsImageSourceChange(const ns::Notification& n);
    void MsDestinationChange(const ns::Notification& n);
    void MsDuplexADFCheck(const ns::Notification& n);
    void MsRecommendImageSettingCheck(const ns::Notification& n);
    void MsScanResultCheck(const ns::Notification& n);
    void MsShowHelp(const ns::Notification& n);
    void MsShowHowToPut(const ns::Notification& n);
    void MsScanStart(const ns::Notification& n);
    void changeImage(std::int32_t source, std::int32_t destination);

    // ---- the tab's rows (multiscan_layout.cpp)
    void initMultiScanModeItem();
    void releaseMultiScanModeItem();
    void createMultiScanItem(std::shared_ptr<ZEZ1800_UI_TabView> tabView);
    void setMultiScanItem(const cf::Dictionary& modeDictionary, bool filmUnit);
    void setFrameMultiScanItem();
    void setEnabledToolTips();
    const std::shared_ptr<ZEZ1800_UI_PopupButton>& getImgSrcPopup() const { return mImgSrcPopup; }
    const std::shared_ptr<ZEZ1800_UI_PopupButton>& getDstPopup() const { return mDstPopup; }
    // nullptr when the framework has no picture of that name.
    static std::shared_ptr<ui::Image> getImageFromFile(const std::string& name);

    // ---- state, in the declared order
    std::shared_ptr<ZEZ1800_QLLocalizedString> mLSobj;
    std::shared_ptr<ZEZ1800_UI_MainWindow> mMainWindow;
    std::shared_ptr<ZEZ1800_UI_TabView> mMainTab;
    std::shared_ptr<ZEZ1800_Toolbar> mToolbar;
    std::shared_ptr<ZEZ1800_UI_PreviewFrame> mPreviewFrame;
    std::shared_ptr<ZEZ1800_UI_PushButton> mPrefBtn;
    std::shared_ptr<ZEZ1800_UI_PushButton> mCloseWindowBtn;
    std::shared_ptr<NoFocusViewC1400> mExplainTxtView;
    std::shared_ptr<NoFocusTextFieldC1400> mExplainTxtF;
    std::shared_ptr<NoFocusViewC1400> mHowtoPutBtnView;
    std::shared_ptr<ZEZ1800_UI_Ms_HowToPutButton> mHowtoPutBtn;
    std::vector<std::shared_ptr<NoFocusImageViewC1400>> mImageViewList;
    std::shared_ptr<NoFocusViewC1400> mScanSettingView;
    std::shared_ptr<ZEZ1800_UI_Separator> mSeparator1;
    std::shared_ptr<ZEZ1800_UI_Ms_ScanSettingTitle> mScanSetTitle;
    std::shared_ptr<NoFocusViewC1400> mImageSourceView;
    std::shared_ptr<ZEZ1800_UI_Ms_ImageSourceView> mImgSrcView;
    std::shared_ptr<ZEZ1800_UI_PopupButton> mImgSrcPopup;
    std::shared_ptr<NoFocusViewC1400> mDestinationView;
    std::shared_ptr<ZEZ1800_UI_Ms_DestinationView> mDstView;
    std::shared_ptr<ZEZ1800_UI_PopupButton> mDstPopup;
    std::shared_ptr<NoFocusViewC1400> mDuplexADFView;
    std::shared_ptr<ZEZ1800_UI_CheckBox> mDuplexADFCbx;
    std::shared_ptr<NoFocusViewC1400> mRecommendImageSettingView;
    std::shared_ptr<ZEZ1800_UI_CheckBox> mRecommendImageSettingCbx;
    std::shared_ptr<NoFocusViewC1400> mScanResultView;
    std::shared_ptr<ZEZ1800_UI_CheckBox> mResultCbx;
    std::shared_ptr<NoFocusViewC1400> mSeparatorView;
    std::shared_ptr<ZEZ1800_UI_Separator> mSeparator2;
    std::shared_ptr<NoFocusViewC1400> mScanBtnView;
    std::shared_ptr<ZEZ1800_UI_Ms_ScanButton> mScanBtn;
    std::shared_ptr<NoFocusViewC1400> mHelpBtnView;
    std::shared_ptr<ZEZ1800_UI_Ms_HelpButton> mHelpBtn;
    std::int32_t mImageSource = 0;
    std::int32_t mDestination = 2;
    double mHiddenWidth = 0;
    ui::Size mMaxSize{0, 0}, mMinSize{0, 0};
    ui::Rect mOldRect;
    std::optional<std::string> mDefaultSettingPath;
    std::shared_ptr<ZEZ1800_PreferenceInfo> mPreferenceInfo;
    std::shared_ptr<ZEZ1800_UIScannerInfo> mScannerInfo;
    double mUserSpaceScaleFactor = 1.0;
    bool mShowResult = false;
    bool mnowDisplay = false;
    std::shared_ptr<DisabledViewC1400> mDisabledView;
    std::shared_ptr<DisabledViewC1400> mWindowMaskView;
    bool mConnectFAU = false;
    bool mDuplexADF = false;
    bool mRecommendImageSetting = false;
    const void* mTwObject = nullptr;
    const void* mUIMObject = nullptr;

private:
    // The generation and feature flags of the scanner information (false without one).
    bool ver1200() const;
    bool ver1300() const;
    bool ver1400() const;
    bool ver1500() const;
    bool ver1700() const;
    bool twoSidedFeeder() const;
    bool offersRecommended() const;
    std::string text(const char* key) const;
    std::string toolTip(const char* key) const;
    // The request's object: the module, else the mode.
    const void* requestObject() const { return mUIMObject ? mUIMObject : this; }
    void postHelp(std::int32_t helpMode);
    // One check-box row (duplex, recommended settings, scan result): its title key, its
    // notification and whether it is packed when the title takes more than one line.
    std::shared_ptr<ZEZ1800_UI_CheckBox> createCheckRow(const char* titleKey, const char* ntf, bool packable,
                                                        std::shared_ptr<NoFocusViewC1400>& row);
    // createMultiScanItem's rows, in its order.
    void createExplanationRow();
    void createPlacementPictures();
    void createScanSettingRows();
    void createSeparatorRow();
    void createScanButtonRow();
    void addRowsToTab();
    void observeMultiScanControls();
    // How-to and help rows: icon and its title ending 10 points left of the icon.
    template <class Button>
    std::shared_ptr<Button> createIconRow(const std::string& title, double iconY, double titleY, double rowHeight,
                                          std::shared_ptr<NoFocusViewC1400>& row);
};
