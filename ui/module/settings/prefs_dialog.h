// The modal preferences dialog: a working copy of the preferences edited in four tabs (Preview,
// Scan, Color settings, Scanner), handed back to the opener on OK; the dialog never writes the
// settings file. The opener creates it, calls the setters, createPreferenceDialog, setData and
// showPreferenceDialog in that order, then reads isErrorClose / isOkClose / getData.
//
// Which sections each tab holds, their texts and the tab order follow the scanner information.
// A section's references stay null when the model lacks the feature and every step tests them.
// Every control carries its field name as toolkit identifier ("mGammaTextF", ...).
//
// Source files: prefs_dialog.cpp (frame, layout, modal run, pending-number commit, helpers),
// prefs_dialog_preview.cpp, prefs_dialog_scan.cpp, prefs_dialog_color.cpp and
// prefs_dialog_scanner.cpp (the tabs).
//
// Everything runs on the main thread inside the opener's call.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ns/notification_center.h"
#include "platform/ui/text_field.h"
#include "platform/ui/window.h"
#include "platform/ui/window_controller.h"

class NoFocusViewC1400;
class ZEZ1800_UI_Separator;
class ZEZ1800_UI_PushButton;
class ZEZ1800_UI_CheckBox;
class ZEZ1800_UI_PREF_RadioButton;
class ZEZ1800_UI_PREF_TabView;
class ZEZ1800_UI_PREF_Text;
class ZEZ1800_UI_PREF_ADFDocSizePopUp;
class ZEZ1800_UI_PREF_ADFDocSizeDuplexPopUp;
class ZEZ1800_UI_PREF_ColorSetting;
class ZEZ1800_UI_PREF_InputPopupButton;
class ZEZ1800_UI_PREF_OutputPopupButton;
class ZEZ1800_UI_PREF_MonitorGammaTextF;
class ZEZ1800_UI_PREF_LampOffTimeTextF;
class ZEZ1800_UI_PREF_TempDirTextF;
class ZEZ1800_UI_PREF_PlaySoundTextF;
class ZEZ1800_UI_PREF_CalibrationPopupButton;
class ZEZ1800_UI_PopupButton;
class ZEZ1800_PreferenceInfo;
class ZEZ1800_ProfileCMList;
class ZEZ1800_UIScannerInfo;
class ZEZ1800_QLLocalizedString;

namespace uim::settings {

// The names the dialog observes and its controls post.
inline constexpr const char* kPreferenceOkPost = "PreferenceOkPost";
inline constexpr const char* kPreferenceCancelPost = "PreferenceCancelPost";
inline constexpr const char* kPrefStartPrevRadioChangePost = "PrefStartPrevRadioChangePost";
inline constexpr const char* kPrefCropPrevRadioChangePost = "PrefCropPrevRadioChangePost";
inline constexpr const char* kPrefThumbSizeRadioChangePost = "PrefThumbSizeRadioChangePost";
inline constexpr const char* kPrefColorModeCheckPost = "PrefColorModeCheckPost";
inline constexpr const char* kPrefSmallCropSizeCheckPost = "PrefSmallCropSizeCheckPost";
inline constexpr const char* kPrefEnabledOutputBitCheckPost = "PrefEnabledOutputBitCheckPost";
inline constexpr const char* kPrefEnabledLargeScanCheckPost = "PrefEnabledLargeScanCheckPost";
inline constexpr const char* kPrefAutoExitRadioChangePost = "PrefAutoExitRadioChangePost";
inline constexpr const char* kPrefAutoExitCheckPost = "PrefAutoExitCheckPost";
inline constexpr const char* kPrefADFHighSpeedRadioChangePost = "PrefADFHighSpeedRadioChangePost";
inline constexpr const char* kPrefADFOrderRejectionRadioChangePost = "PrefADFOrderRejectionRadioChangePost";
inline constexpr const char* kPrefMonitorCheckPost = "PrefMonitorCheckPost";
inline constexpr const char* kPrefProfileResetPost = "PrefProfileResetPost";
inline constexpr const char* kPrefAutoToneCheckPost = "PrefAutoToneCheckPost";
inline constexpr const char* kPrefMonitorGammaResetPost = "PrefMonitorGammaResetPost";
inline constexpr const char* kPrefQuietModeCheckPost = "PrefQuietModeCheckPost";
inline constexpr const char* kPrefQuietModeSettingOpenPost = "PrefQuietModeSettingOpenPost";
inline constexpr const char* kPrefTempDirBrowsPost = "PrefTempDirBrowsPost";
inline constexpr const char* kPrefPlaySoundCheckPost = "PrefPlaySoundCheckPost";
inline constexpr const char* kPrefPlaySoundBrowsPost = "PrefPlaySoundBrowsPost";
inline constexpr const char* kPrefCalibrationStartPost = "PrefCalibrationStartPost";
inline constexpr const char* kPrefScanTestStartPost = "PrefScanTestStartPost";
inline constexpr const char* kManualCalibrationErrorPost = "ManualCalibrationErrorPost";
inline constexpr const char* kPreferenceCalibrationStartPost = "PreferenceCalibrationStartPost";
inline constexpr const char* kCalibrationMode = "CalibrationMode";
inline constexpr const char* kShowModalDialogFolderOpen = "showModalDialog_FolderOpen";
inline constexpr const char* kCloseModalDialogFolderOpen = "closeModalDialog_FolderOpen";
inline constexpr const char* kShowModalDialogSoundOpen = "showModalDialog_SoundOpen";
inline constexpr const char* kCloseModalDialogSoundOpen = "closeModalDialog_SoundOpen";

// Messages the tabs show.
inline constexpr std::int32_t kMessageGammaOutOfRange = 1110;
inline constexpr std::int32_t kMessageLeaveRecommended = 1621;
inline constexpr std::int32_t kMessageLargeScan = 1631;
inline constexpr std::int32_t kMessageLampOffTime = 1201;
inline constexpr std::int32_t kMessageTempFolder = 1220;

// The window's level while it runs, and its content size when everything fits.
inline constexpr int kPrefsWindowLevel = 11;
inline constexpr double kPrefsWidth = 365;
inline constexpr double kPrefsHeight = 545;
inline constexpr double kTabViewY = 45;

inline constexpr double kDefaultMonitorGamma = 1.8;
inline constexpr double kMinMonitorGamma = 0.1;
inline constexpr double kMaxMonitorGamma = 10.0;

}  // namespace uim::settings

class ZEZ1800_PrefsDialog : public ui::WindowDelegate, public ui::TextFieldDelegate {
public:
    // init: asks the module for the data source's bundle ("getDSBundleLocalizePost") and prepares
    // the text lookup; no window yet.
    ZEZ1800_PrefsDialog();
    // dealloc: every observation goes first, so a late post reaches nothing.
    ~ZEZ1800_PrefsDialog() override;
    ZEZ1800_PrefsDialog(const ZEZ1800_PrefsDialog&) = delete;
    ZEZ1800_PrefsDialog& operator=(const ZEZ1800_PrefsDialog&) = delete;

    // ---- set-up, in the opener's order
    void setFilmMode(bool film, bool thumbnail, bool zoomScan);
    void setADFMode(bool adf) { mADFMode = adf; }
    void setColorMode(std::int32_t colorMode) { mColorMode = colorMode; }
    // nullopt keeps nothing.
    void setDefaultTempPath(const std::optional<std::string>& path) { mDefaultTempPath = path; }
    // A null list is ignored.
    void setProfileCMList(std::shared_ptr<ZEZ1800_ProfileCMList> list);
    void setInputProfileSourceType(std::int32_t type) { mInputProfileSourceType = type; }
    void setScannerInfo(std::shared_ptr<ZEZ1800_UIScannerInfo> info) { mScannerInfo = std::move(info); }
    void setConnectFAU(bool connected) { mConnectFAU = connected; }
    // Neither is owned.
    void setTWAINObject(const void* twain, const void* module) { mTwObject = twain, mUIMObject = module; }
    // Needs the scanner information.
    void createPreferenceDialog();
    // The working copy is made from preferences and every tab shows it; null does nothing.
    void setData(const ZEZ1800_PreferenceInfo* preferences);
    // Lays out, runs the window modally and closes it when the loop ends.
    void showPreferenceDialog();

    // ---- results
    bool isErrorClose() const { return mError; }
    std::int32_t errorType() const { return mErrorType; }
    bool isOkClose() const { return mOkClose; }
    // The working copy, owned by the dialog; null before setData.
    ZEZ1800_PreferenceInfo* getData() const { return mTempPrefs.get(); }
    std::int32_t getColorMode() const { return mColorMode; }
    ui::Window* getWindow() const { return mWindow.get(); }

    // ---- what the tabs use
    void closePreferenceDialogWithCloseCode(std::int32_t code, bool okClose, bool error, std::int32_t errorType);
    // Opens or closes the mouse-down gate of every gated control that exists.
    void setEnabledMouseDownOnControl(bool open);
    // The typed number cut to that many decimals toward minus infinity, in decimal digits, then
    // formatted with them ("" → "0.00" for 2); the text is read as a leading number.
    static std::string roundDownForString(const std::string& text, std::int32_t decimals);
    // One trailing "/" less, unless the path is "/" itself.
    static std::string deleteLastSlashAtPath(const std::string& path);

    // ---- callbacks
    void controlTextDidChange(ui::TextField* field) override;
    void enterTextFByOtherControls(const ns::Notification& n);
    void PreferenceOkClose(const ns::Notification& n);
    void PreferenceCancelClose(const ns::Notification& n);
    void windowDidBecomeKey(ui::Window* w) override;
    void windowDidUpdate(ui::Window* w) override;

    // ---- layout (run by showPreferenceDialog)
    void setAllControlPoint();
    // The index of the Color settings and the Scanner tab in the tab view.
    int colorTabIndex() const;
    int scannerTabIndex() const;

    // ---- Preview tab (prefs_dialog_preview.cpp)
    void createPreviewView();
    void createPreviewView_StartAtPreview();
    void createPreviewView_CropFramePreviewed();
    void createPreviewView_ThumbnailSize();
    void setFramePreviewView();
    void setDataToPreviewView();
    void setEnabledToolTipsPreviewView();
    void StartPrevRadioChange(const ns::Notification& n);
    void CropPrevRadioChange(const ns::Notification& n);
    void ThumbSizeRadioChange(const ns::Notification& n);

    // ---- Scan tab (prefs_dialog_scan.cpp)
    void createScanView();
    void createScanView_UILess();
    void createScanView_AdvancedMode();
    void createScanView_EndScan();
    void createScanView_ADFHighSpeed();
    void createScanView_ADFOrderReject();
    void createScanView_AutoModeSetting();
    void setFrameScanView();
    void setDataToScanView();
    void setEnabledToolTipsScanView();
    void ColorModeCheck(const ns::Notification& n);
    void SmallCropSizeCheck(const ns::Notification& n);
    void EnabledOutputBitCheck(const ns::Notification& n);
    void EnabledLargeScanCheck(const ns::Notification& n);
    void AutoExitRadioChange(const ns::Notification& n);
    void AutoExitCheck(const ns::Notification& n);
    void ADFHighSpeedRadioChange(const ns::Notification& n);
    void ADFOrderRejectionRadioChange(const ns::Notification& n);
    void ADFPaperSizePopupChange(const ns::Notification& n);
    void ADFPaperSizeDuplexPopupChange(const ns::Notification& n);
    // The text key of a document-size code for the model's generation.
    std::string paperSizeKey(std::int32_t number) const;

    // ---- Color settings tab (prefs_dialog_color.cpp)
    void createColorView();
    void createColorView_ColorSync();
    void createColorView_AutoTone();
    void createColorView_MonitorGammma();
    void setFrameColorView();
    void setDataToColorView();
    void setDataToColorSettingAtColorSync(std::int32_t setting);
    void setEnabledToolTipsColorView();
    void ColorSettingRadioChange(const ns::Notification& n);
    void InputProfileChange(const ns::Notification& n);
    void OutputProfileChange(const ns::Notification& n);
    void MonitorCheck(const ns::Notification& n);
    void ProfileReset(const ns::Notification& n);
    void AutoToneCheck(const ns::Notification& n);
    // YES when the typed gamma was taken or equals the stored one; also called with null.
    bool MonitorGanmaChange(const ns::Notification* n);
    void MonitorGanmaChangeForStepper(const ns::Notification& n);
    void MonitorGammaReset(const ns::Notification& n);

    // ---- Scanner tab (prefs_dialog_scanner.cpp)
    void createScannerView();
    void createScannerView_EnergySaveMode();
    void createScannerView_QuietMode();
    void createScannerView_QuietModeSettingBtn();
    void createScannerView_TempDir();
    void createScannerView_Sound();
    void createScannerView_Calibration();
    void createScannerView_ScannerTest();
    void setFrameScannerView();
    void setDataToScannerView();
    void setEnabledToolTipsScannerView();
    // YES when the typed lamp-off time was taken or is unchanged; also called with null.
    bool LampOffTimeChange(const ns::Notification* n);
    void LampOffTimeChangeForStepper(const ns::Notification& n);
    void QuietModeCheck(const ns::Notification& n);
    void QuietModeSettingOpen(const ns::Notification& n);
    void TempDirBrowsOpen(const ns::Notification& n);
    void PlaySoundCheck(const ns::Notification& n);
    void PlaySoundBrowsOpen(const ns::Notification& n);
    void CalibrationChange(const ns::Notification& n);
    void PlatenCalibrationStart(const ns::Notification& n);
    void FilmCalibrationStart(const ns::Notification& n);
    void manualCalibrationErrorFromSM(const ns::Notification& n);
    void ScanTestStart(const ns::Notification& n);
    // 1 platen, 2 film.
    void CalibrationStart(std::int32_t mode);
    // The folder of the system's sounds the sound picker may start in (/usr/share/sounds).
    static void setSystemSoundsFolder(std::string path);
    static const std::string& systemSoundsFolder();

    // ---- state, in the declared order (the tabs' files and the tests read it)
    std::shared_ptr<ui::Window> mWindow;
    std::shared_ptr<ui::WindowController> mController;
    std::shared_ptr<ZEZ1800_UI_PREF_TabView> mTabView;
    std::shared_ptr<ZEZ1800_UI_PushButton> mOkBtn, mCancelBtn;

    // Preview
    std::shared_ptr<NoFocusViewC1400> mStartPrevView;
    std::shared_ptr<ZEZ1800_UI_Separator> mStartPrevSep;
    std::shared_ptr<ZEZ1800_UI_PREF_RadioButton> mPrevRadio;
    std::shared_ptr<NoFocusViewC1400> mCropPrevView;
    std::shared_ptr<ZEZ1800_UI_Separator> mCropPrevSep;
    std::shared_ptr<ZEZ1800_UI_PREF_RadioButton> mCropRadio;
    std::shared_ptr<NoFocusViewC1400> mThumbSizeView;
    std::shared_ptr<ZEZ1800_UI_Separator> mThumbSizeSep;
    std::shared_ptr<ZEZ1800_UI_PREF_RadioButton> mThumbRadio;
    // Scan
    std::shared_ptr<NoFocusViewC1400> mUILessView;
    std::shared_ptr<ZEZ1800_UI_Separator> mUILessSep;
    std::shared_ptr<ZEZ1800_UI_PREF_Text> mNoWindowTitle;
    std::shared_ptr<ZEZ1800_UI_CheckBox> mColorModeCbx, mSmallSizeCbx;
    std::shared_ptr<NoFocusViewC1400> mAdvancedView;
    std::shared_ptr<ZEZ1800_UI_Separator> mAdvancedSep;
    std::shared_ptr<ZEZ1800_UI_PREF_Text> mAdvancedTitle;
    std::shared_ptr<ZEZ1800_UI_CheckBox> mBitEnabledCbx, mEnableLargeScanCbx;
    std::shared_ptr<NoFocusViewC1400> mAutoExitView;
    std::shared_ptr<ZEZ1800_UI_Separator> mAutoExitSep;
    std::shared_ptr<ZEZ1800_UI_PREF_RadioButton> mAutoExitRadio;
    std::shared_ptr<ZEZ1800_UI_CheckBox> mAutoExitCbx;
    std::shared_ptr<NoFocusViewC1400> mADFHighSpeedView;
    std::shared_ptr<ZEZ1800_UI_Separator> mADFHighSpeedSep;
    std::shared_ptr<ZEZ1800_UI_PREF_RadioButton> mADFHighSpeedRadio;
    std::shared_ptr<NoFocusViewC1400> mADFOrderRejectView;
    std::shared_ptr<ZEZ1800_UI_Separator> mADFOrderRejectSep;
    std::shared_ptr<ZEZ1800_UI_PREF_RadioButton> mADFOrderRejectRadio;
    std::shared_ptr<NoFocusViewC1400> mAutoModeView;
    std::shared_ptr<ZEZ1800_UI_Separator> mAutoModeSep;
    std::shared_ptr<ZEZ1800_UI_PREF_Text> mAutoModeTitle;
    std::shared_ptr<ZEZ1800_UI_PREF_ADFDocSizePopUp> mADFPaperSizePopup;
    std::shared_ptr<ZEZ1800_UI_PREF_ADFDocSizeDuplexPopUp> mADFPaperSizeDuplexPopup;
    // Color settings
    std::shared_ptr<NoFocusViewC1400> mColorSyncView;
    std::shared_ptr<ZEZ1800_UI_Separator> mColorSyncSep;
    std::shared_ptr<ZEZ1800_UI_PREF_ColorSetting> mColorSetRadio;
    std::shared_ptr<ZEZ1800_UI_PREF_InputPopupButton> mInProfPopup;
    std::shared_ptr<ZEZ1800_UI_PREF_OutputPopupButton> mOutProfPopup;
    std::shared_ptr<ZEZ1800_UI_CheckBox> mMonitorCbx;
    std::shared_ptr<ZEZ1800_UI_PushButton> mProfResetBtn;
    std::shared_ptr<NoFocusViewC1400> mAutoToneView;
    std::shared_ptr<ZEZ1800_UI_Separator> mAutoToneSep;
    std::shared_ptr<ZEZ1800_UI_CheckBox> mAutoToneCbx;
    std::shared_ptr<NoFocusViewC1400> mMonitorGammaView;
    std::shared_ptr<ZEZ1800_UI_Separator> mMonitorGammaSep;
    std::shared_ptr<ZEZ1800_UI_PREF_MonitorGammaTextF> mGammaTextF;
    std::shared_ptr<ZEZ1800_UI_PushButton> mGammaResetBtn;
    // Scanner (built by the Scanner tab; null until then)
    std::shared_ptr<NoFocusViewC1400> mEnergySaveView;
    std::shared_ptr<ZEZ1800_UI_Separator> mEnergySaveSep;
    std::shared_ptr<ZEZ1800_UI_PREF_Text> mEnergySaveTitle;
    std::shared_ptr<ZEZ1800_UI_PREF_LampOffTimeTextF> mOffTimeTxtF;
    std::shared_ptr<NoFocusViewC1400> mQuietModeView;
    std::shared_ptr<ZEZ1800_UI_Separator> mQuietModeSep;
    std::shared_ptr<ZEZ1800_UI_CheckBox> mQuietModeCbx;
    std::shared_ptr<ZEZ1800_UI_PushButton> mQuietModeSettingBtn;
    std::shared_ptr<NoFocusViewC1400> mTempDirView;
    std::shared_ptr<ZEZ1800_UI_Separator> mTempDirSep;
    std::shared_ptr<ZEZ1800_UI_PREF_Text> mTempDirTitle;
    std::shared_ptr<ZEZ1800_UI_PushButton> mTempFileBtn;
    std::shared_ptr<ZEZ1800_UI_PREF_TempDirTextF> mTempFileTxtF;
    std::shared_ptr<NoFocusViewC1400> mSoundView;
    std::shared_ptr<ZEZ1800_UI_Separator> mSoundSep;
    std::shared_ptr<ZEZ1800_UI_PREF_Text> mSoundSetTitle;
    std::shared_ptr<ZEZ1800_UI_PushButton> mPlaySoundBtn;
    std::shared_ptr<ZEZ1800_UI_CheckBox> mPlaySoundCbx;
    std::shared_ptr<ZEZ1800_UI_PREF_PlaySoundTextF> mPlaySoundTxtF;
    std::shared_ptr<NoFocusViewC1400> mCalibrationView;
    std::shared_ptr<ZEZ1800_UI_Separator> mCalibrationSep;
    std::shared_ptr<ZEZ1800_UI_PREF_Text> mCalibrationTitle;
    std::shared_ptr<ZEZ1800_UI_PushButton> mPlatenCalibrationBtn, mFilmCalibrationBtn;
    std::shared_ptr<ZEZ1800_UI_PREF_CalibrationPopupButton> mCalibrationPopup;
    std::shared_ptr<NoFocusViewC1400> mScanTestView;
    std::shared_ptr<ZEZ1800_UI_Separator> mScanTestSep;
    std::shared_ptr<ZEZ1800_UI_PushButton> mScanTestBtn;

    std::unique_ptr<ZEZ1800_PreferenceInfo> mTempPrefs;
    std::int32_t mInputProfileSourceType = 0;
    std::int32_t mColorMode = 3;
    std::optional<std::string> mDefaultTempPath;
    std::shared_ptr<ZEZ1800_ProfileCMList> mProfileCMList;
    std::shared_ptr<ZEZ1800_UIScannerInfo> mScannerInfo;
    bool mOkClose = false;
    bool mError = false;
    std::int32_t mErrorType = 0;
    std::int32_t mCalibrationErrorID = 0, mCalibrationErrorCode1 = 0, mCalibrationErrorCode2 = 0,
                 mCalibrationErrorCode3 = 0;
    bool mADFMode = false;
    bool mFilmMode = false;
    bool mThumbnailMode = false;
    bool mZoomScan = false;
    bool mCanClose = true;
    double mMaxWidth = 0;
    std::unique_ptr<ZEZ1800_QLLocalizedString> mLSobj;
    bool mShowOpenPanel = false;
    bool mConnectFAU = false;
    const void* mTwObject = nullptr;
    const void* mUIMObject = nullptr;

    // ---- shared by the tabs' files
    // The texts of "UserInterface" and "ToolTips".
    std::string text(const char* key) const;
    std::string toolTip(const char* key) const;
    // A table text that takes the main window's caption in its one "%s"; any other directive
    // stays as written.
    std::string captioned(const std::string& format) const;
    // Observes name from object (the inner control) with handler; a null object observes nothing
    // (the control does not exist).
    void observe(const char* name, const void* object, std::function<void(const ns::Notification&)> handler);
    void observe(const char* name, const void* object, void (ZEZ1800_PrefsDialog::*handler)(const ns::Notification&));
    // The first responder when it is a field editor: the field it edits; else null.
    ui::TextField* editedField() const;
    // Stacks the sections from the top of the tab's content area, hides the first separator and
    // makes each as wide as the area; the y of the last one (below 0 when they do not fit).
    double stackSections(const std::vector<std::pair<NoFocusViewC1400*, ZEZ1800_UI_Separator*>>& sections);
    // The tool-tip rule of a control (enabled and without tip: gets it; disabled: loses it).
    static void applyToolTip(ui::View& view, const std::string& tip);
    // A radio group's cells: every cell's tip while enabled, none while disabled.
    static void applyRowToolTips(ZEZ1800_UI_PREF_RadioButton& group, const std::vector<std::string>& tips);

    // While a commit or the dialog itself moves the focus, a field's end of editing is no commit.
    bool isCommitting() const { return mInGammaCommit || mInLampCommit || mRefocusing; }

private:
    // The lowest section top of the tabs after their layout (0 or more: everything fits).
    double layoutTabs();
    bool commitPendingField(ui::TextField* field);

    double mLowestSectionY = 0;
    bool mInGammaCommit = false;
    bool mInLampCommit = false;
    bool mRefocusing = false;
};
