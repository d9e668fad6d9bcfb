// The module's services to the rest of the user interface: the scan-result and close-select
// windows, the scan sound, the adjustment panels' editing flags, the routing of pointer and button
// events to the visible mode, and the answers written into a carrier during the post.
#include <algorithm>
#include <filesystem>
#include <vector>

#include "platform/ui/application.h"
#include "platform/ui/sound.h"
#include "ui/controls/file_manager_ext.h"
#include "ui/controls/notification_names.h"
#include "ui/module/base/localized_string.h"
#include "ui/module/base/module_names.h"
#include "ui/module/base/preview_names.h"
#include "ui/module/base/progress_window_texts.h"
#include "ui/module/base/service_names.h"
#include "ui/module/base/setting_to_sm.h"
#include "ui/module/base/start_names.h"
#include "ui/module/core/preview_info.h"
#include "ui/module/core/scan_modes.h"
#include "ui/module/core/user_interface_module.h"
#include "ui/module/models/preference_info.h"
#include "ui/module/models/scanner_info.h"
#include "ui/module/models/settings_value.h"
#include "ui/module/scantime/endwindows/scan_result_thumbnail.h"
#include "ui/module/scantime/messages/mes_carriers.h"
#include "ui/module/scantime/scantime_windows.h"
#include "ui/module/views/interim_widgets.h"
#include "ui/module/views/main_window.h"
#include "ui/module/views/preview_views.h"

using Module = ZEZ1800_UserInterfaceModuleObject;
using namespace uim::names;

namespace {

// Puts the number in place of the first "%d": with 12, "A%dB" becomes "A12B". This is plain text
// replacement, not printf, so a pattern without "%d" comes back unchanged and a second one stays
// in the key.
std::string keyWithNumber(const char* pattern, std::int32_t number) {
    std::string key(pattern);
    const auto at = key.find("%d");
    if (at != std::string::npos) key.replace(at, 2, std::to_string(number));
    return key;
}

bool isOneOf(std::int32_t value, std::initializer_list<std::int32_t> set) {
    for (std::int32_t v : set)
        if (v == value) return true;
    return false;
}

}  // namespace

// A null sender takes the post from any sender. The handlers registered here capture a bare this,
// so their registrations must not outlive the module.
void Module::observeBy(const char* name, const void* sender, std::function<void(const ns::Notification&)> handler) {
    ns::NotificationCenter::defaultCenter().addObserver(this, name, sender, std::move(handler));
}

// Has to run once the main window, toolbar, preview frame, buttons and modes exist: their
// addresses become sender filters at this moment, and a view that is still missing gets no
// observer.
void Module::registerMainWindowServices() {
    registerPanelEditing();
    registerRouting();
    registerAnswers();
    observeBy(kSetScanSoundTimerPost, nullptr, [this](const ns::Notification& n) { setScanSoundTimer(n); });
}

// ---- Scan-result window ----

void Module::showScanResultWindow(const ns::Notification&) {
    // The lock covers the test and the creation together, so two posts close to each other cannot
    // both find mScanRetDlg empty and build two windows.
    UIM_LockGuard guard(mScanResultLock.get());
    if (mScanRetDlg) return;
    mScanRetDlg = std::make_shared<ZEZ1800_ScanResultDialog>();
    mScanRetDlg->setUIMObject(this);
    mScanRetDlg->createDialog();
    mScanRetDlg->showDialog(mMainWindow ? mMainWindow->getWindow() : nullptr);
}

// The window deletes the file it was told to erase: only a regular file (no link) directly or
// deeper inside the scan's temporary folder, so that a path from the data source cannot remove
// anything else.
bool Module::mayEraseScanResultFile(const std::string& path) const {
    namespace fs = std::filesystem;
    // Tested on the path as given, before links are resolved: afterwards a link would have turned
    // into its target and could no longer be told from a file.
    if (!endwin::isRegularFile(path)) return false;
    std::error_code ec;
    // Resolves links among the parent folders and removes "..", so the comparison below works on
    // the real place. With the folder /t/temp, the path /t/temp/../keep.tif becomes /t/keep.tif
    // and is refused.
    const fs::path file = fs::weakly_canonical(path, ec);
    if (ec) return false;
    // The preferences' folder when it is set, and the settings folder's own, which replaces an
    // unusable one in the requests.
    std::vector<std::string> folders{mStandardMode ? mStandardMode->getDefaultTempPath().value_or("") : std::string()};
    // The advanced tab's preferences come first; the module's own stand in when that tab or its
    // preferences are missing.
    const auto preferences =
        mExtendMode && mExtendMode->getPreferenceInfo() ? mExtendMode->getPreferenceInfo() : mPreferenceInfo;
    if (preferences && preferences->getTempPath()) folders.push_back(*preferences->getTempPath());
    for (const std::string& folder : folders) {
        if (folder.empty()) continue;
        const fs::path root = fs::weakly_canonical(folder, ec);
        // A folder that cannot be resolved is skipped, so the other one can still match. The file
        // system's root is skipped because every absolute path lies below it.
        if (ec || root.empty() || root == root.root_path()) continue;
        // Compares whole components, not text: /t/temp2/a.tif does not pass for the folder
        // /t/temp, although the strings begin alike.
        auto [rootEnd, fileAt] = std::mismatch(root.begin(), root.end(), file.begin(), file.end());
        // A canonical folder may end in an empty component ("temp/").
        if (rootEnd != root.end() && rootEnd->empty() && std::next(rootEnd) == root.end()) rootEnd = root.end();
        // The whole folder must have matched and the file must have a component left, so the
        // folder's own path fails. For /t/temp and /t/temp/scan1.tif, fileAt stands on scan1.tif.
        if (rootEnd == root.end() && fileAt != file.end()) return true;
    }
    return false;
}

void Module::addScanResultImage(const ns::Notification& n) {
    UIM_LockGuard guard(mScanResultLock.get());
    // A post that comes before the window is shown or after it is closed is dropped, and its file
    // stays on disk whatever its flag says.
    if (!mScanRetDlg || !n.userInfo) return;
    const std::string path = n.userInfo.get(kFilePath).stringValue();
    std::int32_t erase = uim::int32Value(n.userInfo, kFileErase).value_or(0);
    // A refused erasure only lowers the flag from 1 to 0; the image is still handed to the window.
    // A post without the flag counts as 0.
    if (erase == 1 && !mayEraseScanResultFile(path)) erase = 0;
    mScanRetDlg->addImage(path, erase);
}

void Module::closeScanResultWindow(const ns::Notification&) {
    UIM_LockGuard guard(mScanResultLock.get());
    if (!mScanRetDlg) return;
    mScanRetDlg->closeDialog();
    // While this pointer is set, showScanResultWindow returns early; emptying it lets the next
    // scan build a new window.
    mScanRetDlg.reset();
    if (!mMultiMode) return;
    const auto& preferences = mMultiMode->getPreferenceInfo();
    // Missing preferences count as no automatic exit, so the controls are enabled again.
    const bool closesAfterScan = preferences && preferences->getAutoExit() == 1;
    if (!closesAfterScan) mMultiMode->setEnabledAllControl(true);
}

void Module::startEventScanResultWindow(const ns::Notification&) {
    UIM_LockGuard guard(mScanResultLock.get());
    if (!mScanRetDlg) return;
    mScanRetDlg->setEnableCloseButton(true);
    if (mScanRetDlg->getWindow()) mScanRetDlg->getWindow()->makeKeyAndOrderFront();
    ui::Application::sharedApplication().requestUserAttention(ui::CriticalRequest);
}

void Module::enableMultiScanWindow(const ns::Notification&) {
    // Enables the controls without asking for the automatic-exit preference, unlike
    // closeScanResultWindow.
    if (mMultiMode) mMultiMode->setEnabledAllControl(true);
}

// ---- Close-select window ----

void Module::showCloseSelectWindow(const ns::Notification&) {
    UIM_LockGuard guard(mCloseSelectLock.get());
    if (mCloseSelDlg) return;
    // Comes after the early return, so a repeated post does not disable the main window again.
    // closeCloseSelectWindow makes the matching enabling call, and it too returns early without a
    // dialog, which keeps the two calls paired.
    setEnabledMainWindowOfCurrentMode(false);
    mCloseSelDlg = std::make_shared<ZEZ1800_CloseSelectDialog>();
    mCloseSelDlg->setUIMObject(this);
    mCloseSelDlg->createDialog(mScannerInfo && mScannerInfo->isVer1400Later() ? 1 : 0);
    // Preselects the last choice, which mCloseSelectFlg carries from one window to the next, and
    // not the value in the preferences.
    mCloseSelDlg->selectAutoExit(mCloseSelectFlg);
    mCloseSelDlg->showDialog(mMainWindow ? mMainWindow->getWindow() : nullptr);
}

void Module::closeCloseSelectWindow(const ns::Notification&) {
    UIM_LockGuard guard(mCloseSelectLock.get());
    if (!mCloseSelDlg) return;
    // Both answers are read before the dialog is closed and released, because they are asked of
    // the dialog itself.
    const bool dontAsk = mCloseSelDlg->isChecked();
    const std::int32_t choice = mCloseSelDlg->selectedAutoExit();
    mCloseSelDlg->closeDialog();
    mCloseSelDlg.reset();
    // Remembered with or without the tick; the preferences take the choice only with it. Choosing
    // 0 without the tick, with 1 in the preferences, leaves the flag at 0 and the preferences at
    // 1.
    mCloseSelectFlg = choice;
    if (dontAsk && mExtendMode) {
        if (const auto preferences = mExtendMode->getPreferenceInfo()) preferences->setAutoExit(choice);
    }
    setEnabledMainWindowOfCurrentMode(true);
}

// ---- Scan sound ----

bool Module::scanSoundFileUsable(const ZEZ1800_PreferenceInfo* preferences) const {
    // Asked when the timer is set and again when the sound starts, since the file can disappear or
    // the setting change in between.
    if (!preferences || !preferences->getSound()) return false;
    const auto path = preferences->getSoundPath();
    return path && !path->empty() && FileManagerExtC1400().isEnabledFile(*path, true, true);
}

void Module::setScanSoundTimer(const ns::Notification&) {
    // Removes what an earlier scan left, so that two timers never count into mSoundTimerCount.
    // This also silences a sound that is playing, so the post has to come before startScanSound.
    stopScanSound();
    const auto preferences = mExtendMode ? mExtendMode->getPreferenceInfo() : mPreferenceInfo;
    if (!scanSoundFileUsable(preferences.get())) return;
    // Also in the event-tracking mode, so that it fires while a control is being dragged.
    std::weak_ptr<ui::WindowDelegate> weak = weak_from_this();
    mScanSoundTimer = ns::RunLoop::current().addTimer(
        2.0, true,
        [weak] {
            // The repeating timer holds only a weak pointer and so does not keep the module alive;
            // the locked one keeps it for the length of the tick. The pointer is to the
            // WindowDelegate base, hence the cast back.
            if (auto self = weak.lock()) static_cast<Module*>(self.get())->scanSoundTimerAction();
        },
        ns::kDefaultRunLoopMode | ns::kEventTrackingRunLoopMode);
}

void Module::startScanSound(const ZEZ1800_PreferenceInfo* preferences) {
    if (mScanSound) {
        mScanSound->stop();
        mScanSound.reset();
    }
    if (!scanSoundFileUsable(preferences)) return;
    // The count restarts with the sound, while the timer keeps its own rhythm. A sound started 3
    // seconds after the timer gets the ticks at 4 and 6 and plays for 3 seconds; in general it is
    // stopped two to four seconds after its start.
    mSoundTimerCount = 0;
    // The player reads the file itself, so the path goes to it as one argument, never to a shell.
    mScanSound = std::make_shared<ui::Sound>(*preferences->getSoundPath(), true);
    mScanSound->play();
}

void Module::scanSoundTimerAction() {
    // A tick without a sound is not counted and leaves the timer running, so the timer may be set
    // well before the sound starts.
    if (!mScanSound) return;
    if (++mSoundTimerCount < 2) return;
    mScanSound->stop();
    mScanSound.reset();
    // One timer serves one sound: after the second tick the next sound needs another
    // kSetScanSoundTimerPost.
    mScanSoundTimer.invalidate();
    mScanSoundTimer = ns::Timer();
}

// May be called with neither a timer nor a sound, as setScanSoundTimer does when it begins.
void Module::stopScanSound() {
    mScanSoundTimer.invalidate();
    mScanSoundTimer = ns::Timer();
    if (mScanSound) mScanSound->stop();
    mScanSound.reset();
}

// ---- Adjustment-panel editing ----

void Module::registerPanelEditing() {
    // Ties a panel's two notifications to the module flag they switch, so a further panel takes
    // one more row in the table.
    struct Panel {
        const char* change;
        const char* fix;
        bool Module::*flag;
    };
    static const Panel panels[] = {{kColorChgToMain, kColorFixToMain, &Module::mColorBlcChgFlg},
                                   {kToneBCChgToMain, kToneBCFixToMain, &Module::mToneBCChgFlg},
                                   {kHistChgToMain, kHistFixToMain, &Module::mHistChgFlg},
                                   {kThresholdChgToMain, kThresholdFixToMain, &Module::mThresholdChgFlg}};
    // Makes eight observers, two for each of the four panels. The member pointer and the editing
    // value are copied into the handler, because the loop variables are gone when a post arrives.
    for (const Panel& p : panels) {
        for (const bool editing : {true, false}) {
            observeBy(editing ? p.change : p.fix, nullptr, [this, flag = p.flag, editing](const ns::Notification&) {
                this->*flag = editing;
                if (mExtendMode) mExtendMode->setEnabledMouseDownOnControl(!editing);
                if (mMainWindow) mMainWindow->getWindow()->setTitleDownOnOff(!editing);
            });
        }
    }
    // These posts free the title bar alone: the panel's flag stays set and the advanced tab stays
    // blocked until the panel's fix post.
    for (const char* name : {kTitleDownOkFromToneBC, kTitleDownOkFromHist, kTitleDownOkFromThre})
        observeBy(name, nullptr, [this](const ns::Notification&) {
            if (mMainWindow) mMainWindow->getWindow()->setTitleDownOnOff(true);
        });
    for (const bool error : {true, false})
        observeBy(error ? kShowErrorFromDlg : kCloseErrorFromDlg, nullptr, [this, error](const ns::Notification&) {
            if (mMainWindow) mMainWindow->getWindow()->setCanBecomeKeyWindow(!error);
        });
}

// ---- Routing to the visible mode ----

void Module::registerRouting() {
    // Null stands for a missing window and is tested before registering, because observeBy with a
    // null sender would take these posts from everyone.
    const void* window = mMainWindow ? mMainWindow->getWindow().get() : nullptr;
    const void* panel = mToolbar ? mToolbar->getScanInfoDialog()->getWindow() : nullptr;
    // mMode is read when the post arrives, not at registration, so one observer serves every tab.
    // In modes 2 and 3 neither test holds and the event is dropped.
    const auto mouseMoved = [this](const ns::Notification& n) {
        if (mMode == 0 && mStandardMode) mStandardMode->mouseMovedOnPreview(n);
        if (mMode == 1 && mExtendMode) mExtendMode->mouseMovedOnPreview(n);
    };
    const auto optionDown = [this](const ns::Notification& n) {
        if (mMode == 1 && mExtendMode) mExtendMode->optionKeyDown(n);
    };
    const auto optionUp = [this](const ns::Notification& n) {
        if (mMode == 1 && mExtendMode) mExtendMode->optionKeyUp(n);
    };
    if (window) {
        observeBy(uim::kMainWindowMouseMovedPost, window, mouseMoved);
        observeBy(uim::kMainWindowOptionKeyDownPost, window, optionDown);
        observeBy(uim::kMainWindowOptionKeyUpPost, window, optionUp);
    }
    if (panel) {
        observeBy(kFloatingPanelMouseMovedPost, panel, mouseMoved);
        observeBy(kFloatingPanelOptionKeyDownPost, panel, optionDown);
        observeBy(kFloatingPanelOptionKeyUpPost, panel, optionUp);
    }
    if (mPreviewFrame)
        observeBy(uim::kMouseEventOnPreviewFramePost, mPreviewFrame->getFrameView().get(),
                  [this](const ns::Notification& n) {
                      if (mMode == 0 && mStandardMode) mStandardMode->mouseEventOnPreviewFrameStd(n);
                      if (mMode == 1 && mExtendMode) mExtendMode->mouseEventOnPreviewFrameExt(n);
                  });
    observeBy(kReDrawCropbyAutoCropButtonPost, nullptr, [this](const ns::Notification&) {
        if (mMode == 0 && mStandardMode) mStandardMode->setAutoCropRect(mPreviewInfo.get());
        if (mMode == 1 && mExtendMode) mExtendMode->setAutoCropRect(mPreviewInfo.get());
    });
    // The visible tab is not asked for: the points go to the advanced tab in every mode, unlike
    // the crop rectangle above.
    observeBy(kSetMCPointsByMultiCropButtonPost, nullptr, [this](const ns::Notification&) {
        if (mExtendMode) mExtendMode->setMultiCropPoints(mPreviewInfo.get());
    });
    // A field being edited in the advanced tab is committed before either button acts.
    for (const auto& button : {mPreferenceBtn, mCloseWindowBtn}) {
        if (!button) continue;
        observeBy(qlcommon::kButtonDown, button->getPushBT().get(), [this](const ns::Notification& n) {
            if (mMode == 1 && mExtendMode) mExtendMode->enterTextFByOtherControls(n);
        });
    }
    if (mPreferenceBtn)
        observeBy(kPreferenceButtonPost, mPreferenceBtn->getPushBT().get(),
                  [this](const ns::Notification& n) { preferenceButton(n); });
    // The scanner's record is asked once, at registration; without manual calibration no observer
    // exists.
    if (mScannerInfo && mScannerInfo->isVer1400Later() && mScannerInfo->manualCalibration())
        observeBy(kPreferenceCalibrationStartPost, nullptr, [this](const ns::Notification& n) {
            // The multi-scan tab passes calibration on to the tab that was visible before it: mode
            // 2 with mBeforeMode 1 reaches the advanced tab.
            const std::int32_t tab = mMode == 2 ? mBeforeMode : mMode;
            if (tab == 0 && mStandardMode) mStandardMode->calibrationStart(n);
            if (tab == 1 && mExtendMode) mExtendMode->calibrationStart(n);
        });
}

void Module::preferenceButton(const ns::Notification& n) {
    switch (mMode) {
    case 0:
        if (mStandardMode) mStandardMode->preferenceDialogOpen(n, false);
        break;
    case 1:
        if (mExtendMode) mExtendMode->preferenceDialogOpen(n, false);
        break;
    case 2:
        // The earlier tab opens its own dialog, with true in place of false, and mMultiMode is
        // told afterwards to take up the preferences.
        if (mBeforeMode == 0 && mStandardMode) mStandardMode->preferenceDialogOpen(n, true);
        if (mBeforeMode == 1 && mExtendMode) mExtendMode->preferenceDialogOpen(n, true);
        if (mMultiMode) mMultiMode->preferenceInfoIsUpdate();
        break;
    default: break;
    }
}

// ---- Answers in place and state ----

void Module::registerAnswers() {
    observeBy(::kGetDSBundleURLPost, nullptr, [this](const ns::Notification& n) {
        // In mode 3 the carrier is left untouched, so the asker finds no string in it.
        if (mMode == 3 || !n.userInfo || !mdsBundleURL) return;
        if (auto carrier = n.userInfo.get(kSetToMN).objectAs<ZEZ1800_dsBundleStr>())
            carrier->setDSBundleString(*mdsBundleURL);
    });
    observeBy(kSetMainWindowObjectPost, nullptr, [this](const ns::Notification& n) {
        // The carrier travels as the sender itself, so whoever posts this must pass the address of
        // a ZEZ1800_getMainWindowObj.
        auto* carrier = static_cast<ZEZ1800_getMainWindowObj*>(const_cast<void*>(n.object));
        if (carrier) carrier->setMainWindowObject(mMainWindow ? mMainWindow->getWindow().get() : nullptr);
    });
    observeBy(::kSetMainWindowObjectMesPost, nullptr, [this](const ns::Notification& n) {
        if (!n.userInfo) return;
        auto carrier = n.userInfo.get(kSetToMN).objectAs<ZEZ1800_getMainWindowObj>();
        if (!carrier) return;
        // The window and both locks go out as raw pointers. The module keeps owning the locks, so
        // the carrier's pointers must not be used once the module is gone.
        carrier->setMainWindowObject(mMainWindow ? mMainWindow->getWindow().get() : nullptr);
        carrier->setEndScanLockObject(mEndScanLock.get());
        carrier->setMessageLockObject(mMessageLock.get());
    });
    observeBy(kSetStandardModeIDPost, nullptr, [this](const ns::Notification& n) {
        if (!n.userInfo) return;
        if (auto carrier = n.userInfo.get(uim::preview::kSetToSM).objectAs<ZEZ1800_SettingToSM>())
            carrier->setStandardModeObj(mStandardMode.get());
    });
    const void* extend = mExtendMode.get();
    observeBy(kGetChangeTabMessageStatePost, extend, [this](const ns::Notification& n) {
        // The answer goes into the poster's own dictionary, so the poster must send one, even if
        // empty; a null dictionary gets no answer.
        if (n.userInfo) n.userInfo.set(kChangeTabMessageState, mShowChangeTabMsg);
    });
    observeBy(kSetChangeTabMessageStatePost, extend, [this](const ns::Notification& n) {
        if (!n.userInfo) return;
        const cf::Value v = n.userInfo.get(kChangeTabMessageState);
        // A missing value or one of another type leaves the flag as it was instead of reading as
        // false. A boolean passes the test.
        if (v.isNumber()) mShowChangeTabMsg = v.boolValue();
    });
    observeBy(kSetDefaultSettingFromExtendModePost, nullptr, [this](const ns::Notification&) {
        // The null dictionary carries no saved values, which puts the multi-scan tab back on its
        // defaults.
        if (mMultiMode) mMultiMode->setDefaultSetting(cf::Dictionary::null());
        mCloseSelectFlg = 1;
        mShowChangeTabMsg = true;
    });
    observeBy(kRemoveThumbnailImagePost, nullptr, [this](const ns::Notification&) {
        if (mPreviewInfo) mPreviewInfo->removeThumbnailImageData();
    });
    observeBy(kSetImageSourceAndColorModeStrPost, nullptr,
              [this](const ns::Notification& n) { progressWindowTexts(n); });
}

// The progress window's source and colour texts and its capability flags, from the tab scanning.
void Module::progressWindowTexts(const ns::Notification& n) {
    auto* window = static_cast<uim::ProgressWindowTexts*>(const_cast<void*>(n.object));
    if (!window) return;
    window->setScanMode(mMode);
    window->setMainWindowObject(mMainWindow ? mMainWindow->getWindow().get() : nullptr);
    ZEZ1800_BaseScanMode* mode = currentMode();
    // Mode 3 ends here with just the tab number and the window set. Past this line a null mode
    // means that mMultiMode is there, and the fallbacks below rely on that.
    if (mMode == 3 || (!mode && !(mMode == 2 && mMultiMode))) return;
    const std::int32_t source = mode ? mode->getImageSourceNumber() : mMultiMode->getImageSourceNumber();
    const char* sourceKey = mMode == 0   ? kStandardImageSourceKey
                            : mMode == 1 ? kExtendImageSourceKey
                                         : kMultiImageSourceKey;
    window->setImageSourceString(text(keyWithNumber(sourceKey, source).c_str()), source);
    // The basic and multi-scan tabs derive the colour from their own source numbers, and the
    // advanced tab reports its own. Source 3 gives 1 in the basic tab but 3 in the multi-scan tab;
    // source 2 is in no list and gives 0 in both.
    std::int32_t colour = 0;
    if (mMode == 0)
        colour = isOneOf(source, {0, 1, 4, 5, 6, 8, 10, 13}) ? 3 : isOneOf(source, {3, 7, 9, 11, 12}) ? 1 : 0;
    else if (mMode == 1 && mode)
        colour = mode->getColorModeNumber();
    else
        colour = isOneOf(source, {0, 3, 5, 6}) ? 3 : isOneOf(source, {1, 4}) ? 1 : 0;
    window->setColorModeString(text(keyWithNumber(kColorModeKey, colour).c_str()), colour);
    const auto& info = mode ? mode->getScannerInfo() : mMultiMode->getScannerInfo();
    // Without a scanner record the texts are already set and the flags are left alone.
    if (!info) return;
    // The eleven flags are told apart by position alone, so their order must match what the
    // receiver expects.
    window->setScannerDispInfo({info->Unsharp(), info->Descreen(), info->ReduceDust(), info->LUNE(),
                                info->FadingCorrect(), info->GrainCorrect(), info->BackLightCorrect(),
                                info->BookCorrect(), info->ReduceDustForFAU(), info->CopyGamma(), info->ColorAdjust()});
    window->setScannerDispInfoAutoFineDoc(info->AutoDocCorrect());
}
