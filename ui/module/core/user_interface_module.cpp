// The module object and its entry surface: creation, the entry methods, the data-source observers,
// enabling and disabling, termination; the start settings as far as the window needs them.
#include "ui/module/core/user_interface_module.h"

#include <cstdio>

#include "platform/ns/run_loop.h"
#include "platform/ui/application.h"
#include "ui/controls/display_manager.h"
#include "ui/controls/no_focus_controls.h"
#include "ui/module/base/localized_string.h"
#include "ui/module/base/module_names.h"
#include "ui/module/base/service_names.h"
#include "ui/module/core/preview_info.h"
#include "ui/module/core/scan_modes.h"
#include "ui/module/models/scanner_info.h"
#include "ui/module/models/settings_value.h"
#include "ui/module/scantime/framepicker/ui_less_scan_mode.h"
#include "ui/module/scantime/messages/mes_functions.h"
#include "ui/module/scantime/scantime_windows.h"
#include "ui/module/views/interim_widgets.h"
#include "ui/module/views/main_window.h"

using Module = ZEZ1800_UserInterfaceModuleObject;
using namespace uim::names;

ZEZ1800_UserInterfaceModuleObject::ZEZ1800_UserInterfaceModuleObject() {
    // 2. and 3.: the data source answers in the post.
    mdsBundleLocalized = uim::askDataSourceBundleIdentifier();
    mLSobj = std::make_shared<ZEZ1800_QLLocalizedString>(mdsBundleLocalized.value_or(""));
    // 4.
    observe(uim::kGetDSBundleLocalizePost, nullptr, &Module::getDSBundleLocalize);
    observe(kDisableMainWindowControlPost, nullptr, &Module::disableMainWindowControl);
}

ZEZ1800_UserInterfaceModuleObject::~ZEZ1800_UserInterfaceModuleObject() {
    ns::NotificationCenter::defaultCenter().removeObserver(this);
}

void Module::observe(const char* name, const void* sender, void (Module::*handler)(const ns::Notification&)) {
    ns::NotificationCenter::defaultCenter().addObserver(
        this, name, sender, [this, handler](const ns::Notification& n) { (this->*handler)(n); });
}

void Module::post(const char* name, cf::Dictionary info) {
    ns::NotificationCenter::defaultCenter().post(name, this, std::move(info));
}

std::string Module::text(const char* key) const {
    return mLSobj ? mLSobj->ls_localizedStringForKey(key, kUserInterfaceTable).value_or(key) : std::string(key);
}

// The multi-scan tab is no base scan mode: its callers ask for mMultiMode in tab 2.
ZEZ1800_BaseScanMode* Module::currentMode() const {
    switch (mMode) {
    case 0: return mStandardMode.get();
    case 1: return mExtendMode.get();
    default: return nullptr;
    }
}

void Module::setEnabledMainWindowOfCurrentMode(bool enabled) {
    if (mMode == 2) {
        if (mMultiMode) mMultiMode->setEnabledMainWindow(enabled);
    } else if (ZEZ1800_BaseScanMode* m = currentMode()) {
        m->setEnabledMainWindow(enabled);
    }
}

// The mode whose preview the window shows: the multi-scan tab shows the one it was left from.
ZEZ1800_BaseScanMode* Module::previewOwnerMode() const {
    if (mMode == 2)
        return mBeforeMode == 1 ? static_cast<ZEZ1800_BaseScanMode*>(mExtendMode.get()) : mStandardMode.get();
    return mMode == 1   ? static_cast<ZEZ1800_BaseScanMode*>(mExtendMode.get())
           : mMode == 0 ? mStandardMode.get()
                        : nullptr;
}

// ---- Entry methods ----

void Module::setSMInterfaceMode() { mSMInterfaceMode = 2; }

void Module::setTWAINRequest(const cf::Dictionary& request) {
    if (auto prefetch = uim::int32Value(request, kADFPrefetch)) mADFPrefetch = *prefetch;
    mTwainDsDeviceName.reset();
    if (request) {
        const cf::Value name = request.get(kDeviceNameTitle);
        if (name.string()) mTwainDsDeviceName = *name.string();
    }
}

// The window-less start makes the preview model and the locks in the same order (its model has no
// feeder pre-read value).
void Module::createPreviewInfo() {
    mPreviewInfo = std::make_shared<ZEZ1800_PreviewInfo>();
    mPreviewInfo->setCropImagesetIF(mSMInterfaceMode);
    mPreviewInfo->setUIMObject(this);
}

void Module::createHelpControlAndLocks() {
    mHelpControl = std::make_shared<ZEZ1800_UI_HelpControl>();
    mScanResultLock = std::make_unique<UIM_Lock>("scan-result");
    mCloseSelectLock = std::make_unique<UIM_Lock>("close-select");
    mPrevDataLock = std::make_unique<UIM_Lock>("preview-data");
    mMessageLock = std::make_unique<UIM_Lock>("message");
    mEndScanLock = std::make_unique<UIM_Lock>("end-scan");
}

void Module::createMainWindowMainThreadMode() {
    // 1.
    createPreviewInfo();
    mPreviewInfo->setADFPrefetch(mADFPrefetch);
    // 2.
    createHelpControlAndLocks();
    // 3.
    mMainWindow = std::make_shared<ZEZ1800_UI_MainWindow>();
    mMainWindow->setWindowTitie(text(kWindowCaption));
    mMainWindow->getWindow()->setDelegate(shared_from_this());
    mMainWindow->getWindow()->setTitleDownOnOff(true);
    // The widget's level 9 lies above the modal dialogs of this toolkit (normal level): the window
    // waits at the normal level until the dialogs have levels of their own.
    mMainWindow->getWindow()->setLevel(ui::NormalWindowLevel);
}

void Module::setInitSettingMainThreadMode(const cf::Dictionary& settings) {
    if (uim::boolValue(settings, kUILessMode).value_or(false))
        setUILessInitSetting(settings);
    else
        setUIInitSetting(settings);
}

void Module::setTWAINObject(const void* twainObject) {
    mTwObject = twainObject;
    if (mPreviewInfo) mPreviewInfo->setTWAINObject(twainObject);
    if (mMode == 3) {
        if (mUILessMode) mUILessMode->setTWAINObject(twainObject);
        return;
    }
    for (ZEZ1800_BaseScanMode* m : {static_cast<ZEZ1800_BaseScanMode*>(mStandardMode.get()),
                                    static_cast<ZEZ1800_BaseScanMode*>(mExtendMode.get())})
        if (m) m->setTWAINObject(twainObject);
    if (mMultiMode) mMultiMode->setTWAINObject(twainObject);
    // Only the data source's own posts: a null object would take every sender's. Models before
    // 1700 took them from any sender at start, once is enough.
    if (twainObject && (!mScannerInfo || mScannerInfo->isVer1700Later())) registerTWAINNotification(twainObject);
}

void Module::registerTWAINNotification(const void* sender) {
    observe(kScanRetryStartPost, sender, &Module::scanRetryStart);
    observe(kShowScanResultWindowPost, sender, &Module::showScanResultWindow);
    observe(kAddScanResultImagePost, sender, &Module::addScanResultImage);
    observe(kCloseScanResultWindowPost, sender, &Module::closeScanResultWindow);
    observe(kStartEventScanResultWindowPost, sender, &Module::startEventScanResultWindow);
    observe(kEnableMultiScanWindowPost, sender, &Module::enableMultiScanWindow);
    observe(kShowCloseSelectWindowPost, sender, &Module::showCloseSelectWindow);
    observe(kCloseCloseSelectWindowPost, sender, &Module::closeCloseSelectWindow);
}

void Module::activateMainWindowMainThreadMode() {
    if (mMainWindow) mMainWindow->getWindow()->makeKeyAndOrderFront();
}

void Module::setEnableMainWindowControlMainThreadMode() { setEnableMainWindowControlMainThread_NRT(true); }

void Module::setDisableMainWindowControlMainThreadMode() { setEnableMainWindowControlMainThread_NRT(false); }

void Module::setEnableMainWindowControlMainThread_NRT(bool enabled) {
    switch (mMode) {
    case 0:
        if (mStandardMode) mStandardMode->setEnabledAllControl(enabled);
        break;
    case 1:
        if (!mExtendMode) break;
        mExtendMode->setEnabledAllControl(enabled);
        if (mExtendMode->getScannerInfo() && mExtendMode->getScannerInfo()->isVer1700Later())
            mExtendMode->updateMouseCursorRects();
        break;
    case 3: break;  // the frame picker has no tabs to enable
    default:
        if (mMultiMode) mMultiMode->setEnabledAllControl(enabled);
        break;
    }
}

void Module::disableMainWindowControl(const ns::Notification&) {
    if (ns::MainThread::isMainThread()) {
        setDisableMainWindowControlMainThread();
        return;
    }
    // The module may be gone by the time the queued call runs.
    std::weak_ptr<ui::WindowDelegate> weak = weak_from_this();
    ns::MainThread::performOnMainThread(
        [weak] {
            if (auto self = weak.lock()) static_cast<Module*>(self.get())->setDisableMainWindowControlMainThread();
        },
        false, ns::kDefaultRunLoopMode);
}

void Module::terminateMainWindowMainThreadMode() {
    mdsBundleURL.reset();
    mStandardMode.reset();
    mExtendMode.reset();
    mMultiMode.reset();
    if (mMainWindow) mMainWindow->getWindow()->setDelegate(nullptr);
    mMainWindow.reset();
    mTabView.reset();
    mToolbar.reset();
    mPreviewFrame.reset();
    mButtonView.reset();
    mPreferenceBtn.reset();
    mCloseWindowBtn.reset();
    mScanRetDlg.reset();
    mCloseSelDlg.reset();
    stopScanSound();
    mPreviewInfo.reset();
    mHelpControl.reset();
    mScanResultLock.reset();
    mCloseSelectLock.reset();
    mPrevDataLock.reset();
    mEndScanLock.reset();
    mMessageLock.reset();
    ns::NotificationCenter::defaultCenter().removeObserver(this);
}

void Module::startUILessScanMainThreadMode(const cf::Dictionary& request) {
    if (!mUILessMode) return;
    // The frames are picked by someone at the window: it asks for the display when there is one;
    // with nobody to see it the scan is given up at once rather than left waiting for a click
    // that cannot come.
    if (!mes::someoneCanAnswer() && !ui::App().useDisplay()) {
        std::fprintf(stderr, "frame picker: no display to pick the film frames on; the scan is given up\n");
        post(kUILessModeCancelClosePost);
        return;
    }
    mUILessMode->setScanDic(request);
    mUILessMode->previewStart();
}

void Module::terminateUILessScanMainThreadMode() {
    ns::NotificationCenter::defaultCenter().removeObserver(this);
    mdsBundleURL.reset();
    if (mUILessMode) mUILessMode->closeDialog();
    mUILessMode.reset();
    mPreviewInfo.reset();
    mHelpControl.reset();
    mScanResultLock.reset();
    mCloseSelectLock.reset();
    mPrevDataLock.reset();
    mMessageLock.reset();
    mEndScanLock.reset();
}

// ---- The data-source observers ----

void Module::getDSBundleLocalize(const ns::Notification& n) {
    if (!n.userInfo) return;
    if (auto carrier = n.userInfo.get(uim::kSetToLC).objectAs<ZEZ1800_QLLocalizedBundle>())
        carrier->setLocalizedBundleStr(mdsBundleLocalized);
}

void Module::scanRetryStart(const ns::Notification&) {
    if (mMode == 0 && mStandardMode) mStandardMode->scanStartRerty();
    if (mMode == 1 && mExtendMode) mExtendMode->scanStartRerty();
}
