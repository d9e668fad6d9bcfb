// The user-interface module: the one object through which the data source drives the user
// interface. It owns the three tabs (or the frame picker of scanning without the main window), the
// main window and its parts, the help control, the scan-result and close-select windows and five
// locks; it is the delegate of the main window and of its tab view.
//
// Everything runs on the main thread; the data source's controller sees to that for the entry
// methods, and the one observer that may be called from a worker thread queues its work.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/cf/value.h"
#include "platform/ns/notification_center.h"
#include "platform/ns/run_loop.h"
#include "platform/ui/geometry.h"
#include "platform/ui/tab_view.h"
#include "platform/ui/window.h"
#include "ui/module/base/uim_lock.h"
#include "ui/module/base/uim_surface.h"
#include "ui/module/models/os10x_plugin_manager.h"

class ZEZ1800_QLLocalizedString;
class ZEZ1800_PreviewInfo;
class ZEZ1800_UIScannerInfo;
class ZEZ1800_StandardMode;
class ZEZ1800_ExtendMode;
class ZEZ1800_MultiScanMode;
class ZEZ1800_BaseScanMode;
class ZEZ1800_Toolbar;
class ZEZ1800_UI_MainWindow;
class ZEZ1800_UI_TabView;
class ZEZ1800_UI_PreviewFrame;
class ZEZ1800_UI_PushButton;
class ZEZ1800_UI_HelpControl;
class ZEZ1800_ScanResultDialog;
class ZEZ1800_CloseSelectDialog;
class ZEZ1800_UILessScanMode;
class ZEZ1800_ProcessImageDialog;
class NoFocusViewC1400;
namespace ui {
class Sound;
}
class ZEZ1800_PreferenceInfo;
class ZEZ1800_ProfileCMList;

namespace uim {
using ::UserLocaleUnits;
struct SavedState;
}  // namespace uim

class ZEZ1800_UserInterfaceModuleObject final : public ZEZ1800_UserInterfaceModule,
                                                public ui::WindowDelegate,
                                                public ui::TabViewDelegate {
public:
    // init: asks the data source for its bundle's identifier, binds the text lookup, observes
    // "getDSBundleLocalizePost" and "disableMainWindowControlPost".
    ZEZ1800_UserInterfaceModuleObject();
    ~ZEZ1800_UserInterfaceModuleObject() override;

    // ---- Entry methods of the data source, in the order it calls them ----
    void setSMInterfaceMode() override;
    void setTWAINRequest(const cf::Dictionary& request) override;
    void createMainWindowMainThreadMode() override;
    void setInitSettingMainThreadMode(const cf::Dictionary& settings) override;
    void setTWAINObject(const void* twainObject) override;
    void showMainWindowMainThreadMode() override;
    void activateMainWindowMainThreadMode() override;
    void setEnableMainWindowControlMainThreadMode() override;
    void setDisableMainWindowControlMainThreadMode() override;
    void setPreviewMakeSizeMainThreadMode(std::int32_t width, std::int32_t height) override;
    void setPreviewDataMainThreadMode(std::int32_t size, void* data) override;
    void drawPreviewAreaMainThreadMode() override;
    void endPreviewMainThreadMode(const cf::Dictionary& result) override;
    void endScanMainThreadMode() override;
    void closeMainWindowMainThreadMode() override;
    void terminateMainWindowMainThreadMode() override;
    void startUILessScanMainThreadMode(const cf::Dictionary& request) override;
    void terminateUILessScanMainThreadMode() override;

    // ---- Start settings (what the window needs of them) ----
    void setUIInitSetting(const cf::Dictionary& settings);
    void setUILessInitSetting(const cf::Dictionary& settings);
    void setUIInitSetting_CreateMainWindow(const std::shared_ptr<ZEZ1800_UIScannerInfo>& info);
    void setUIInitSetting_CreateToolBarItem();
    void setUIInitSetting_CreatePreviewAreaItem();
    void setUIInitSetting_PlatenSize(const cf::Dictionary& settings);
    std::string localizedStringForInterfaceString(const std::string& portType) const;
    void setInitSetting_HelpSetting(const cf::Dictionary& model, const ZEZ1800_UIScannerInfo& info);
    bool setInitSetting_Os10xPlugin(const ZEZ1800_UIScannerInfo& info);
    void setInitSetting_ProfilePath(const cf::Dictionary& settings, const cf::Dictionary& model,
                                    ZEZ1800_ProfileCMList& profiles);

    // ---- Window-state and preferences files (closing, starting) ----
    // 1 backup, 2 resume: the scan module's result, 0 success.
    std::int32_t call_SMBackupAndResume(std::int32_t type, const std::string& path);
    void saveSettingFiles();
    void restoreLastSetting(const std::string& folder);
    bool hasPreview_LastSettting(const std::string& folder);
    void setUIInitSetting_LastSetting(const std::string& folder);
    bool isFilmeMode_LastSettingXmlFileDic(const cf::Dictionary& state);
    // Step 4 of reading the saved state: the three tabs take their dictionaries.
    void restoreModesLastSetting(const uim::SavedState& s);
    const ui::Rect& oldWindowRect() const { return mOldWindowRect; }
    std::int32_t closeSelectFlag() const { return mCloseSelectFlg; }
    bool connectFAU() const { return mConnectFAU; }
    bool connectADF() const { return mConnectADF; }
    double userSpaceScaleFactor() const { return mUserSpaceScaleFactor; }
    const uim::UserLocaleUnits& userLocaleUnits() const { return mUserLocaleUnits; }
    const std::shared_ptr<ZEZ1800_UI_HelpControl>& helpControl() const { return mHelpControl; }
    const std::optional<std::string>& dsBundleURL() const { return mdsBundleURL; }
    const std::shared_ptr<ZEZ1800_PreferenceInfo>& preferenceInfo() const { return mPreferenceInfo; }
    // Where the OS-version plug-in list and bundles are looked for (tests point it elsewhere).
    void setOs10xPluginLocations(std::optional<std::string> pluginInfoPath, std::optional<std::string> plugInFolder) {
        mPluginInfoPath = std::move(pluginInfoPath);
        mPlugInFolder = std::move(plugInFolder);
    }

    // ---- Enabling ----
    void setEnableMainWindowControlMainThread_NRT(bool enabled);
    void setDisableMainWindowControlMainThread() { setEnableMainWindowControlMainThread_NRT(false); }

    // ---- Tabs (tab-view delegate) and their leave rules ----
    bool shouldSelectTabViewItem(ui::TabView* tabView, ui::TabViewItem* item) override;
    void willSelectTabViewItem(ui::TabView* tabView, ui::TabViewItem* item) override;
    void didSelectTabViewItem(ui::TabView* tabView, ui::TabViewItem* item) override;
    bool changeFromStandardMode(std::int32_t target);
    bool changeFromExtendMode(std::int32_t target);
    bool changeFromMultiScanMode(std::int32_t target);
    void multiCropReset();

    // ---- Window delegate ----
    ui::Size windowWillResize(ui::Window* window, const ui::Size& proposedFrameSize) override;
    void windowDidResize(ui::Window* window) override;
    bool windowShouldZoom(ui::Window* window, const ui::Rect& newFrame) override;
    bool windowShouldClose(ui::Window* window) override;
    void windowDidBecomeKey(ui::Window* window) override;
    void windowDidResignKey(ui::Window* window) override;

    // ---- Application activation, open panels, select all ----
    void appDidBecomeActive();
    void appWillResignActive();
    void appDidUpdate();
    void showModalDialogOpenPanel();
    void closeModalDialogOpenPanel();

    // ---- State, for the parts that ask and for tests ----
    std::int32_t mode() const { return mMode; }
    std::int32_t beforeMode() const { return mBeforeMode; }
    std::int32_t smInterfaceMode() const { return mSMInterfaceMode; }
    std::int32_t adfPrefetch() const { return mADFPrefetch; }
    const std::optional<std::string>& twainDsDeviceName() const { return mTwainDsDeviceName; }
    const std::optional<std::string>& dsBundleLocalized() const { return mdsBundleLocalized; }
    bool showChangeTabMsg() const { return mShowChangeTabMsg; }
    bool tabChanging() const { return mTabChanging; }
    bool showOpenPanel() const { return mShowOpenPanel; }
    bool zoomButtonFlag() const { return mZooomBtnFlg; }
    const std::shared_ptr<ZEZ1800_StandardMode>& standardMode() const { return mStandardMode; }
    const std::shared_ptr<ZEZ1800_ExtendMode>& extendMode() const { return mExtendMode; }
    const std::shared_ptr<ZEZ1800_MultiScanMode>& multiScanMode() const { return mMultiMode; }
    const std::shared_ptr<ZEZ1800_UI_MainWindow>& mainWindow() const { return mMainWindow; }
    const std::shared_ptr<ZEZ1800_UI_TabView>& tabView() const { return mTabView; }
    const std::shared_ptr<ZEZ1800_Toolbar>& toolbar() const { return mToolbar; }
    const std::shared_ptr<ZEZ1800_UI_PreviewFrame>& previewFrame() const { return mPreviewFrame; }
    const std::shared_ptr<ZEZ1800_UI_PushButton>& closeButton() const { return mCloseWindowBtn; }
    const std::shared_ptr<ZEZ1800_UI_PushButton>& preferenceButton() const { return mPreferenceBtn; }
    const std::shared_ptr<NoFocusViewC1400>& buttonView() const { return mButtonView; }
    const std::shared_ptr<ZEZ1800_UIScannerInfo>& scannerInfo() const { return mScannerInfo; }
    const std::shared_ptr<ZEZ1800_ScanResultDialog>& scanResultDialog() const { return mScanRetDlg; }
    const std::shared_ptr<ZEZ1800_CloseSelectDialog>& closeSelectDialog() const { return mCloseSelDlg; }
    const std::shared_ptr<ZEZ1800_UILessScanMode>& uiLessMode() const { return mUILessMode; }
    const std::shared_ptr<ZEZ1800_PreviewInfo>& previewInfo() const { return mPreviewInfo; }
    UIM_Lock* scanResultLock() const { return mScanResultLock.get(); }
    UIM_Lock* closeSelectLock() const { return mCloseSelectLock.get(); }
    UIM_Lock* prevDataLock() const { return mPrevDataLock.get(); }
    UIM_Lock* endScanLock() const { return mEndScanLock.get(); }
    UIM_Lock* messageLock() const { return mMessageLock.get(); }

    // ---- Main-window services (main_window_services.cpp)
    // The observers of the window's construction: panel editing, routing, answers, sound.
    void registerMainWindowServices();
    // The end-of-scan or end-of-preview sound (the advanced tab's preferences unless given).
    void startScanSound(const ZEZ1800_PreferenceInfo* preferences);
    void scanSoundTimerAction();
    void stopScanSound();
    const std::shared_ptr<ui::Sound>& scanSound() const { return mScanSound; }
    const ns::Timer& scanSoundTimer() const { return mScanSoundTimer; }
    bool panelEditing() const { return mToneBCChgFlg || mThresholdChgFlg || mHistChgFlg || mColorBlcChgFlg; }

    // ---- Preview intake, end of preview and end of scan (preview_intake.cpp)
    // 0 success, 1 cancelled with an image, 2 no usable image, 3 the preview at start failed.
    static std::int32_t checkPreviewResult_AutoMultiRect(const cf::Array& rects, bool cancel, bool error,
                                                         bool previewAtStart, bool thumbnailMode);
    cf::Array changePlatenThumbnailSize_MCPointArray(const cf::Array& items) const;
    cf::Array changeFilmThumbnailSize_previewInfo(const ZEZ1800_PreviewInfo* model, const cf::Array& frames) const;
    void retryPreview();
    void setEnableControlMainWindow(bool enabled);
    // The last size was refused or its buffers could not be made: chunks are dropped and the
    // preview ends as failed.
    bool previewIntakeFailed() const { return mPreviewIntakeFailed; }
    bool callBackUpToSM() const { return mCallBackUpToSM; }
    // The frame-image progress window of the last end of a preview that showed one.
    const std::shared_ptr<ZEZ1800_ProcessImageDialog>& processImageDialog() const { return mProcessImageDlg; }

private:
    ZEZ1800_BaseScanMode* currentMode() const;
    ZEZ1800_BaseScanMode* previewOwnerMode() const;
    std::string text(const char* key) const;
    void observe(const char* name, const void* sender,
                 void (ZEZ1800_UserInterfaceModuleObject::*handler)(const ns::Notification&));
    void registerTWAINNotification(const void* sender);
    void createPreviewInfo();
    void createHelpControlAndLocks();
    // Start steps.
    void applyModelPaths(const cf::Dictionary& settings, const std::string& modelPath);
    // The basic and the advanced tab, those that exist: the start settings' base-mode part goes to both.
    std::vector<ZEZ1800_BaseScanMode*> basicAndAdvancedModes() const;
    void applyPreferences(const std::string& preferencePath, bool mainWindowStart);
    void checkTempPath(const std::string& preferencePath);
    void postLampTime();
    void applyWindowFrame();
    void applyWindowLevel(const cf::Dictionary& settings);
    void post(const char* name, cf::Dictionary info = cf::Dictionary::null());
    void takeLock(UIM_Lock* lock, std::vector<UIM_Lock*>& taken);
    bool askChangeTab(std::int32_t messageId, ZEZ1800_BaseScanMode* framing, bool withBox);
    // The tab entered posts its input source when it differs from the one left.
    template <class From, class To>
    static void alignInputSource(From* from, To* to) {
        if (from->getInputSourceForPostToSM() != to->getInputSourceForPostToSM()) to->inputSourceChangePostToSM();
    }
    // The window's system buttons and mask through the tab shown (the multi-scan tab too).
    void setEnabledMainWindowOfCurrentMode(bool enabled);
    void setPreviewViewHidden(ZEZ1800_BaseScanMode* mode, bool hidden);
    void closeMainWindowFromUser();

    // Observers.
    void getDSBundleLocalize(const ns::Notification& n);
    void disableMainWindowControl(const ns::Notification& n);
    void scanRetryStart(const ns::Notification& n);
    void showScanResultWindow(const ns::Notification& n);
    void addScanResultImage(const ns::Notification& n);
    void closeScanResultWindow(const ns::Notification& n);
    void startEventScanResultWindow(const ns::Notification& n);
    void enableMultiScanWindow(const ns::Notification& n);
    void showCloseSelectWindow(const ns::Notification& n);
    void closeCloseSelectWindow(const ns::Notification& n);
    void zoomBtnOn(const ns::Notification& n);
    void closeMainWindowButton(const ns::Notification& n);
    void openPanelShown(const ns::Notification& n);
    void openPanelClosed(const ns::Notification& n);
    void applicationNotification(const ns::Notification& n);
    // main_window_services.cpp
    void observeBy(const char* name, const void* sender, std::function<void(const ns::Notification&)> handler);
    void registerPanelEditing();
    void registerRouting();
    void registerAnswers();
    bool scanSoundFileUsable(const ZEZ1800_PreferenceInfo* preferences) const;
    void setScanSoundTimer(const ns::Notification& n);
    void progressWindowTexts(const ns::Notification& n);
    void preferenceButton(const ns::Notification& n);
    bool mayEraseScanResultFile(const std::string& path) const;
    // preview_intake.cpp
    bool allocatePreviewBuffers(std::int32_t width, std::int32_t height);
    void previewIntakeRefused();
    void endPreviewUILess(const cf::Array& rects, std::int32_t filmSize, std::int32_t posiNega, bool cancel,
                          bool error);
    void endPreviewOfMode(ZEZ1800_BaseScanMode* mode, const cf::Array& rects, std::int32_t filmSize, bool cancel,
                          bool error, std::int32_t duplicate);
    // The variants' bodies; false when a retried preview takes over (the frame's last step is skipped).
    bool endPreviewPlatenBody(ZEZ1800_BaseScanMode* mode, const cf::Array& rects, std::int32_t duplicate);
    bool endPreviewFilmBody(ZEZ1800_BaseScanMode* mode, const cf::Array& rects, std::int32_t filmSize);
    ZEZ1800_PreferenceInfo* thumbnailPreferences() const;

    std::optional<std::string> mdsBundleLocalized;
    std::optional<std::string> mdsBundleURL;
    std::shared_ptr<ZEZ1800_QLLocalizedString> mLSobj;
    std::int32_t mMode = 0;
    std::int32_t mBeforeMode = 0;
    std::shared_ptr<ZEZ1800_StandardMode> mStandardMode;
    std::shared_ptr<ZEZ1800_ExtendMode> mExtendMode;
    std::shared_ptr<ZEZ1800_MultiScanMode> mMultiMode;
    std::shared_ptr<ZEZ1800_UI_MainWindow> mMainWindow;
    std::shared_ptr<ZEZ1800_UI_TabView> mTabView;
    std::shared_ptr<ZEZ1800_Toolbar> mToolbar;
    std::shared_ptr<ZEZ1800_UI_PreviewFrame> mPreviewFrame;
    std::shared_ptr<NoFocusViewC1400> mButtonView;
    std::shared_ptr<ZEZ1800_UI_PushButton> mPreferenceBtn, mCloseWindowBtn;
    std::shared_ptr<ZEZ1800_ScanResultDialog> mScanRetDlg;
    std::shared_ptr<ZEZ1800_CloseSelectDialog> mCloseSelDlg;
    std::int32_t mCloseSelectFlg = 1;
    bool mShowChangeTabMsg = true;
    bool mTabChanging = false;
    std::int32_t mNextMode = 0;
    bool mShowOpenPanel = false;
    bool mCallBackUpToSM = true;
    bool mPreviewMemFree = false;
    ui::Rect mOldWindowRect;
    bool mToneBCChgFlg = false, mThresholdChgFlg = false, mHistChgFlg = false, mColorBlcChgFlg = false;
    bool mZooomBtnFlg = false;
    std::shared_ptr<ZEZ1800_UILessScanMode> mUILessMode;
    std::shared_ptr<ZEZ1800_PreviewInfo> mPreviewInfo;
    std::shared_ptr<ZEZ1800_UI_HelpControl> mHelpControl;
    bool mConnectFAU = false, mConnectADF = false;
    std::unique_ptr<UIM_Lock> mScanResultLock, mCloseSelectLock, mPrevDataLock, mEndScanLock, mMessageLock;
    double mUserSpaceScaleFactor = 1.0;
    uim::UserLocaleUnits mUserLocaleUnits;
    std::int32_t mSMInterfaceMode = 0;
    const void* mTwObject = nullptr;
    std::int32_t mADFPrefetch = -1;
    std::optional<std::string> mTwainDsDeviceName;

    std::shared_ptr<ZEZ1800_UIScannerInfo> mScannerInfo;
    std::shared_ptr<ZEZ1800_PreferenceInfo> mPreferenceInfo;
    std::optional<std::string> mPluginInfoPath, mPlugInFolder;
    bool mObservingApplication = false;
    std::shared_ptr<ui::Sound> mScanSound;
    ns::Timer mScanSoundTimer;
    std::int32_t mSoundTimerCount = 0;
    bool mPreviewIntakeFailed = false;
    std::shared_ptr<ZEZ1800_ProcessImageDialog> mProcessImageDlg;
};
