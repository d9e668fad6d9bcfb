// The advanced tab: the mode object with its per-source setting records, the references to every
// control of the tab (ExtendModeItem) and to its dialogs, its life with the module (building,
// showing, closing), the switches to and from the basic and multi-scan tabs with the take-over of
// the basic tab's frames and preview, and the small accessors the module and the preview model use.
//
// Source files: extend_mode.cpp (life, showing, closing, accessors, the modal bracket),
// extend_mode_takeover.cpp (the switches and the take-over), extend_mode_item.cpp (the control
// references, createExtendItem:, setExtendItem::), layout/ (the builders and the layout passes of
// the groups), state/ (the refresh, enabling and gates, text entry, the orientation dialog, the image
// sources), sizes/, requests/, colour/, tools/, persist/.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/cf/plist.h"
#include "platform/cf/value.h"
#include "platform/ns/notification_center.h"
#include "platform/ui/geometry.h"
#include "platform/ui/image.h"
#include "platform/ui/text_field.h"
#include "ui/module/advanced/tools/readout.h"
#include "ui/module/core/preview_info.h"
#include "ui/module/modes/base/base_scan_mode.h"

class ZEZ1800_StandardMode;
class NoFocusViewC1400;
class ZEZ1800_UI_TabView;
class ZEZ1800_UI_Box;
class ZEZ1800_UI_Separator;
class ZEZ1800_UI_PopupButton;
class ZEZ1800_UI_PushButton;
class ZEZ1800_UI_CheckBox;
class ZEZ1800_UI_IconBezelCGButton;
class ZEZ1800_UI_Adv_FavoritePopup;
class ZEZ1800_UI_Adv_PaperSizePopup;
class ZEZ1800_UI_Adv_FilmSizePopup;
class ZEZ1800_UI_Adv_OrientationButton;
class ZEZ1800_UI_Adv_ColorModePopup;
class ZEZ1800_UI_Adv_InputSizeWidth;
class ZEZ1800_UI_Adv_InputSizeHeight;
class ZEZ1800_UI_Adv_FixesRatioButton;
class ZEZ1800_UI_Adv_ResComboBox;
class ZEZ1800_UI_Adv_OutputSizeWidth;
class ZEZ1800_UI_Adv_OutputSizeHeight;
class ZEZ1800_UI_Adv_ImageView;
class ZEZ1800_UI_Adv_Magnifications;
class ZEZ1800_UI_Adv_DirectionButton;
class ZEZ1800_UI_Adv_DateSizeTextField;
class ZEZ1800_UI_Adv_ScrollView;
class ZEZ1800_UI_Adv_PopupView;
class ZEZ1800_UI_Adv_AutoTonePopup;
class ZEZ1800_UI_Adv_ColorAdjustmentPopup;
class ZEZ1800_UI_Adv_ShowThroughPopup;
class ZEZ1800_UI_Adv_RemoveDustPopup;
class ZEZ1800_UI_Adv_ExposureView;
class ZEZ1800_UI_Adv_ExposureOpenButton;
class ZEZ1800_UI_Adv_ExposureField;
class ZEZ1800_UI_Adv_ExposureButtons;
class ZEZ1800_UI_Adv_ScanSettingView;
class ZEZ1800_UI_Adv_ScanSettingOpenButton;
class ZEZ1800_UI_Adv_CalibrationView;
class ZEZ1800_UI_Adv_CalibrationOpenButton;
class ZEZ1800_UI_Adv_ThresholdButton;
class ZEZ1800_UI_Adv_ZoomButton;
class ZEZ1800_UI_Adv_PreviewButton;
class ZEZ1800_UI_Adv_ScanButton;
class ZEZ1800_FavoriteDialog;
class ZEZ1800_ToneSettingDialog;
class ZEZ1800_OrientationDialog;
class ZEZ1800_ColorBalanceDialog;
class ZEZ1800_ToneBCDialog;
class ZEZ1800_HistogramDialog;
class ZEZ1800_ToneCurveDialog;
class ZEZ1800_FinalReviewDialog;
class ZEZ1800_ThresholdDialog;
class ZEZ1800_InfoDialog;
class ZEZ1800_OutputSizeDialog;
class ZEZ1800_ToneSetting;
class ZEZ1800_FavoriteSetting;
class NumberFieldC1400;

// The settings of one image-source group: platen, film or document feeder.
struct ImgSrcSetting {
    std::int32_t paperSize = 0;  // the film-size code for the film group
    // Entry 0: the group's colour mode (film: sources 1 and 2); entry 1: film sources 3 and 4.
    std::int32_t colorMode[2] = {0, 0};
    std::int32_t resolution = 0;
    std::int32_t colorAdjust = 0;
    std::int32_t copyGamma = 0;
    std::int32_t unsharpMask = 0;
    std::int32_t descreen = 0;
    std::int32_t reduceDust = 0;
    std::int32_t removeDust = 0;
    std::int32_t reduceDustFAU = 0;
    std::int32_t fading = 0;
    std::int32_t grain = 0;
    std::int32_t backlight = 0;
    std::int32_t book = 0;
    std::int32_t toneBcCh = 0;
    std::int32_t toneCurveCh = 0;
    std::int32_t histgramCh = 0;
    std::int32_t reviewCh = 0;
    bool operator==(const ImgSrcSetting&) const = default;
};

namespace uim::adv {
// Image-source codes and the record of each.
inline constexpr std::int32_t kSourcePlaten = 0;
inline constexpr std::int32_t kSourceFeeder = 5;
inline constexpr std::int32_t kSourceCount = 7;
inline constexpr int kRecordPlaten = 0, kRecordFilm = 1, kRecordFeeder = 2;
// The record of a source code, -1 for a code outside 0 ... 6.
constexpr int recordOfSource(std::int32_t code) {
    return code == 0                ? kRecordPlaten
           : code >= 1 && code <= 4 ? kRecordFilm
           : code == 5 || code == 6 ? kRecordFeeder
                                    : -1;
}
// The colour-mode entry of a source: 1 for the monochrome film codes 3 and 4.
constexpr int colorModeEntryOfSource(std::int32_t code) { return code == 3 || code == 4 ? 1 : 0; }
inline constexpr std::int32_t kFilmSizeWithoutCaps = 21;
// Autoresizing masks: keep top (flexible bottom margin), keep bottom (flexible top margin).
inline constexpr unsigned kKeepTop = 8;
inline constexpr unsigned kKeepBottom = 32;
}  // namespace uim::adv

// The number fields' delegate (state/text_entry.cpp answers through it).
class ZEZ1800_ExtendMode : public ZEZ1800_BaseScanMode, public ui::TextFieldDelegate {
public:
    using NotificationHandler = void (ZEZ1800_ExtendMode::*)(const ns::Notification&);
    // init: the base's state, then mode number 1 and the advanced state (no controls, no dialogs).
    ZEZ1800_ExtendMode();
    // dealloc: stops observing, releases the controls and the dialogs, then the base's state.
    ~ZEZ1800_ExtendMode() override;

    // ---- ExtendModeItem: the control references (extend_mode_item.cpp)
    void initExtendModeItem();
    void releaseExtendModeItem();
    // How many of the 90 references are set (0 before the tab is built).
    std::size_t builtControlCount();
    // Builds the tab in the widget: its label, the "TAB_DOWN" observer and the six groups.
    void createExtendItem(const std::shared_ptr<ZEZ1800_UI_TabView>& tab);
    void setExtendItem(const cf::Dictionary& modeDictionary, bool filmUnit);
    void setPreferenceButton(std::shared_ptr<ZEZ1800_UI_PushButton> button) override;
    void setCloseMainWindowButton(std::shared_ptr<ZEZ1800_UI_PushButton> button) override;
    const std::shared_ptr<ZEZ1800_UI_PushButton>& getPreferenceButton() const { return mPrefBtn; }
    const std::shared_ptr<ZEZ1800_UI_PushButton>& getCloseMainWindowButton() const { return mCloseWindowBtn; }

    // ---- builders and layout passes (layout/)
    void createExtendItem_FavoriteSettings();
    void createExtendItem_InputSettings();
    void createExtendItem_OutputSettings();
    void createExtendItem_ImageSettings();
    void createExtendItem_ColorSettings();
    void createExtendItem_Buttons();
    void setFrameInInputSettings();
    void setFrameInOutputSettings();
    void setFrameInColorSettings();
    void setFrameInImageSettings();
    // The width W of the groups: the tab view's content rectangle.
    double tabContentWidth() const;
    double tabContentHeight() const;

private:
    // The image-settings builder's steps (image/image_settings_box.cpp), in its order.
    void createImageSettingsScrollBox();
    void createCorrectionRows(bool v1600);
    void createRemoveDustRow(bool v1600);
    void stackCorrectionRows();
    void createExposureSection(bool v1500);
    double createExposureButtons(bool v1500);
    double createManualExposureControls(double r);
    void createScanSettingSection(bool v1500);
    void createCalibrationSection(bool v1500);
    void placeImageSettingsBox();
    void observeImageSettingsControls();
    // The input- and output-settings builders' steps (layout/), in their order.
    void createInputSettingsBox();
    void createImageSourceRow();
    void createPaperSizeRow();
    void createFilmSizeRow();
    void createOrientationRow();
    void createColorModeRow();
    void createInputSizeRow();
    void stackInputSettingsRows();
    void placeInputSettingsBox();
    void observeInputSettingsControls();
    void createOutputSettingsBox();
    void createOutputResolutionRow();
    void createOutputSizeRow();
    void createOutputDimensionsRow();
    void createDataSizeRow();
    void observeOutputSettingsControls();

public:
    // ---- showing and closing (extend_mode.cpp)
    void setFrameExtendItem();
    void showTab() override;
    void didShowTabView() override;
    void willShowWindow() override;
    void didShowWindow(bool firstShow) override;
    void willCloseWindow() override;
    void closeWindow() override;
    void showModalDialog() override;
    void closeModalDialog() override;
    void setEnabledMainWindow(bool enabled) override;

    // ---- switches (extend_mode_takeover.cpp)
    void setStandardModeData(ZEZ1800_StandardMode* standard);
    void resetAndSetStandardModeData(ZEZ1800_StandardMode* standard);
    void setStandardModeThumbnailData(ZEZ1800_StandardMode* standard);
    void setStandardModePlatenData(ZEZ1800_StandardMode* standard);
    bool willChangeToStandardMode();
    bool willChangeToMultiScanMode();
    void didChangeToMultiScanMode();

    // ---- accessors
    // The record of an image-source code; none for a code outside 0 ... 6.
    ImgSrcSetting* getImgSrcSettingAtIndex(std::int32_t code);
    const ImgSrcSetting* getImgSrcSettingAtIndex(std::int32_t code) const;
    // paperSize of the current source's record; 0 when the source has none (logged once).
    std::int32_t getSelectedPaperSize() const;
    const std::shared_ptr<ZEZ1800_UI_PopupButton>& getImgSrcPopup() const { return mImgSrcPopup; }
    const std::shared_ptr<ZEZ1800_UI_Adv_PaperSizePopup>& getPaperSizePopup() const { return mPaperSizePopup; }
    const std::shared_ptr<ZEZ1800_UI_Adv_FilmSizePopup>& getFilmSizePopup() const { return mFilmSizePopup; }
    // The film size chosen in the tab (the pop-up's represented number: a film size code).
    std::int32_t getFilmSizePopupNumber() const override;
    const std::shared_ptr<ZEZ1800_UI_Adv_ColorModePopup>& getColorModePopup() const { return mColorModePopup; }
    bool getDoublePreview() const { return mDoublePreview; }
    void setDoublePreview(bool on) {
        mDoublePreview = on;
        log(on ? "setDoublePreview:1" : "setDoublePreview:0");
    }
    // The preview model's before-adjustment buffer, not owned.
    void setBeforeAdjustPixel24(uim::RGBImage* buffer) {
        befAdjust24 = buffer;
        log("setBeforeAdjustPixel24");
    }
    uim::RGBImage* beforeAdjustPixel24() const { return befAdjust24; }
    bool histIsVisible() const;
    bool finalIsVisible() const;

    // ---- what the module calls that later work fills in (recorded)
    bool checkAndEnterTextField();
    void mouseEventOnPreviewFrameExt(const ns::Notification& n);
    // As the basic tab's, with the colour-mode menu's mode and the advanced numbering of sources.
    void preferenceDialogOpen(const ns::Notification& n, bool autoScanMode);
    void optionKeyDown(const ns::Notification& n);
    void optionKeyUp(const ns::Notification& n);
    void setMultiCropPoints(ZEZ1800_PreviewInfo* model);
    void setEnabledMouseDownOnControl(bool on);
    void endScan();
    void updateImageSetEndPreview();

    // ---- the default settings, the menus, the crop updaters and the enabling the module and the
    // handlers call
    void setDefaultSetting(const cf::Dictionary& settings);
    void setDefaultSettingAtPlaten();
    void setDefaultSettingAtADF();
    void setDefaultSettingAtFilmWithResetColorFilm(bool resetColorFilm, bool resetHighQualityMode);
    void setMenuItem_FavoritePopupBT();
    void setExtendItem_InputSettings(const cf::Dictionary& modeDictionary, bool filmUnit);
    void setExtendItem_OutputSettings(const cf::Dictionary& modeDictionary);
    void setExtendItem_ImageSettings(const cf::Dictionary& modeDictionary);
    void setMenuItem_ToneCurvePopupBT(std::int32_t colorMode);
    void setMenuItem_OutputSizePopupBT();
    void initModelessDialogs();
    void updateCropByImageSource(std::int32_t source, std::int32_t paperSize, std::int32_t colorMode,
                                 ZEZ1800_CropInfo& crop);
    void updateCropByResolusion(std::int32_t resolution, ZEZ1800_CropInfo& crop);
    void updateImageSettingFromImageSouceSetting(const ImgSrcSetting& setting, ZEZ1800_CropInfo& crop);
    void setADFControl(bool feeder, std::int32_t direction);
    void setValueOfSelectedCrop(std::int32_t value) override;
    void setDisabledAllTextField();
    void setEnabledToolbar();
    void setHiddenToolbar(std::int32_t scanMode, std::int32_t cropCount);
    void toolMultiCropButtonClick(const ns::Notification* n);
    void updateCropsByEndMultiCrop();
    void showImageDialogs(std::int32_t colorMode);
    void closeModelessDialogs(bool keepHidden);
    void previewStart(const ns::Notification* n);
    bool clearPreviewWithMessageID(std::int32_t messageId, bool clearColorSetting);
    void showTextFValueError(const ns::Notification&);
    // The handlers of the wired controls.
    void favoriteSettingChange(const ns::Notification& n);
    void imageSourceChange(const ns::Notification&);
    void paperSizeChange(const ns::Notification&);
    void filmSizeChange(const ns::Notification&);
    void orientationDialogOpen(const ns::Notification&);
    void inputWidthChange(const ns::Notification&);
    void fixesRatioChange(const ns::Notification&);
    void inputHeightChange(const ns::Notification&);
    void unitChange(const ns::Notification&);
    void resolusionChange(const ns::Notification&);
    void resolusionChangeByPopUp(const ns::Notification&);
    void outputSizeChange(const ns::Notification&);
    void outputWidthChange(const ns::Notification&);
    void outputHeightChange(const ns::Notification&);
    void magnificationChange(const ns::Notification&);
    void magnificationChangeByStepper(const ns::Notification&);
    void directionChange(const ns::Notification&);
    void colorBalanceOpen(const ns::Notification& n);
    void contrastOpen(const ns::Notification& n);
    void histogramOpen(const ns::Notification& n);
    void toneCurveOpen(const ns::Notification& n);
    void finalReviewOpen(const ns::Notification& n);
    void thresholdOpen(const ns::Notification& n);
    void toneSettingChange(const ns::Notification& n);
    void toneSettingReset(const ns::Notification& n);
    void zoomScanStart(const ns::Notification&);
    void previewStartByButton(const ns::Notification& n) { previewStart(&n); }
    void scanStart(const ns::Notification&);

    // ---- state of the advanced tab
    std::int32_t mFavorite = 0;
    std::int32_t mToneCurve = 0;
    // mImageSource is the base's (the tab's image-source code, 0 ... 6).
    std::int32_t mFilmSizeWithoutCaps = uim::adv::kFilmSizeWithoutCaps;
    std::array<ImgSrcSetting, 3> mImgSrcSetting{};
    bool mADFLayout = false;
    bool mScanLoop = false;
    bool mDoublePreview = false;
    uim::RGBImage* befAdjust24 = nullptr;

    // ---- ExtendModeItem: 90 control references, null until the tab is built
    std::shared_ptr<NoFocusViewC1400> mFavoriteView;
    std::shared_ptr<ZEZ1800_UI_Adv_FavoritePopup> mFavoritePopup;
    std::shared_ptr<ZEZ1800_UI_Separator> mTopSeparaor;
    std::shared_ptr<ZEZ1800_UI_Box> mInputSetBox;
    std::shared_ptr<NoFocusViewC1400> mImageSourceView;
    std::shared_ptr<ZEZ1800_UI_PopupButton> mImgSrcPopup;
    std::shared_ptr<NoFocusViewC1400> mPaperSizeView;
    std::shared_ptr<ZEZ1800_UI_Adv_PaperSizePopup> mPaperSizePopup;
    std::shared_ptr<NoFocusViewC1400> mFilmSizeView;
    std::shared_ptr<ZEZ1800_UI_Adv_FilmSizePopup> mFilmSizePopup;
    std::shared_ptr<NoFocusViewC1400> mOrientationView;
    std::shared_ptr<ZEZ1800_UI_Adv_OrientationButton> mOrientationBtn;
    std::shared_ptr<NoFocusViewC1400> mColorModeView;
    std::shared_ptr<ZEZ1800_UI_Adv_ColorModePopup> mColorModePopup;
    std::shared_ptr<NoFocusViewC1400> mInputWHView;
    std::shared_ptr<ZEZ1800_UI_Adv_InputSizeWidth> mInSizeWTextF;
    std::shared_ptr<ZEZ1800_UI_Adv_FixesRatioButton> mFixRatioBtn;
    std::shared_ptr<ZEZ1800_UI_Adv_InputSizeHeight> mInSizeHTextF;
    std::shared_ptr<ZEZ1800_UI_PopupButton> mUnitPopup;
    std::shared_ptr<ZEZ1800_UI_Box> mOutputSetBox;
    std::shared_ptr<NoFocusViewC1400> mResolutionView;
    std::shared_ptr<ZEZ1800_UI_Adv_ResComboBox> mResComboBox;
    std::shared_ptr<NoFocusViewC1400> mOutputSizeView;
    std::shared_ptr<ZEZ1800_UI_PopupButton> mOutSizePopup;
    std::shared_ptr<NoFocusViewC1400> mOutputWHView;
    std::shared_ptr<ZEZ1800_UI_Adv_OutputSizeWidth> mOutSizeWTextF;
    std::shared_ptr<ZEZ1800_UI_Adv_ImageView> mOutSizeIcon;
    std::shared_ptr<ZEZ1800_UI_Adv_OutputSizeHeight> mOutSizeHTextF;
    std::shared_ptr<ZEZ1800_UI_Adv_Magnifications> mMagnification;
    std::shared_ptr<ZEZ1800_UI_Adv_DirectionButton> mDirectionBtn;
    std::shared_ptr<NoFocusViewC1400> mDataSizeView;
    std::shared_ptr<ZEZ1800_UI_Adv_DateSizeTextField> mDataSizeTextF;
    std::shared_ptr<ZEZ1800_UI_Adv_ScrollView> mScrollView;
    std::shared_ptr<ZEZ1800_UI_Adv_PopupView> mPopupView;
    std::shared_ptr<NoFocusViewC1400> mAutoToneView;
    std::shared_ptr<ZEZ1800_UI_Adv_AutoTonePopup> mAutoTonePopup;
    std::shared_ptr<NoFocusViewC1400> mColorAdjustView;
    std::shared_ptr<ZEZ1800_UI_Adv_ColorAdjustmentPopup> mColorAdjustPopup;
    std::shared_ptr<NoFocusViewC1400> mCopyGammaView;
    std::shared_ptr<ZEZ1800_UI_Adv_ShowThroughPopup> mCopyGammaPopup;
    std::shared_ptr<NoFocusViewC1400> mUnsharpView;
    std::shared_ptr<ZEZ1800_UI_PopupButton> mUnsharpPopup;
    std::shared_ptr<NoFocusViewC1400> mDescreenView;
    std::shared_ptr<ZEZ1800_UI_PopupButton> mDescreenPopup;
    std::shared_ptr<NoFocusViewC1400> mRdcDustView;
    std::shared_ptr<ZEZ1800_UI_PopupButton> mRdcDustPopup;
    std::shared_ptr<NoFocusViewC1400> mRemoveDustView;
    std::shared_ptr<ZEZ1800_UI_Adv_RemoveDustPopup> mRemoveDustPopup;
    std::shared_ptr<NoFocusViewC1400> mReduceDustFAUView;
    std::shared_ptr<ZEZ1800_UI_PopupButton> mReduceDustFAUPopup;
    std::shared_ptr<NoFocusViewC1400> mFdCorctView;
    std::shared_ptr<ZEZ1800_UI_PopupButton> mFdCorctPopup;
    std::shared_ptr<NoFocusViewC1400> mGrCorctView;
    std::shared_ptr<ZEZ1800_UI_PopupButton> mGrCorctPopup;
    std::shared_ptr<NoFocusViewC1400> mBlCorctView;
    std::shared_ptr<ZEZ1800_UI_PopupButton> mBlCorctPopup;
    std::shared_ptr<NoFocusViewC1400> mBookCorctView;
    std::shared_ptr<ZEZ1800_UI_PopupButton> mBookCorctPopup;
    std::shared_ptr<ZEZ1800_UI_Adv_ExposureView> mExposureView;
    std::shared_ptr<ZEZ1800_UI_Separator> mExposureSeparator;
    std::shared_ptr<ZEZ1800_UI_Adv_ExposureOpenButton> mExposureOpenBtn;
    std::shared_ptr<ZEZ1800_UI_CheckBox> mExposureCbx;
    std::shared_ptr<ZEZ1800_UI_Adv_ExposureField> mExposureField;
    std::shared_ptr<ZEZ1800_UI_Adv_ExposureButtons> mExposureBtns;
    std::shared_ptr<ZEZ1800_UI_Adv_ScanSettingView> mScanSettingView;
    std::shared_ptr<ZEZ1800_UI_Separator> mScanSettingSeparator;
    std::shared_ptr<ZEZ1800_UI_Adv_ScanSettingOpenButton> mScanSettingOpenBtn;
    std::shared_ptr<ZEZ1800_UI_PopupButton> mHighQualityPopup;
    std::shared_ptr<ZEZ1800_UI_Adv_CalibrationView> mCalibrationView;
    std::shared_ptr<ZEZ1800_UI_Separator> mCalibrationSeparator;
    std::shared_ptr<ZEZ1800_UI_Adv_CalibrationOpenButton> mCalibrationOpenBtn;
    std::shared_ptr<ZEZ1800_UI_PushButton> mCalibrationBtn;
    std::shared_ptr<ZEZ1800_UI_PopupButton> mCalibrationPopup;
    std::shared_ptr<ZEZ1800_UI_Box> mToneCurveSetBox;
    std::shared_ptr<ZEZ1800_UI_IconBezelCGButton> mColorBalanceBtn;
    std::shared_ptr<ZEZ1800_UI_IconBezelCGButton> mContrastBtn;
    std::shared_ptr<ZEZ1800_UI_IconBezelCGButton> mHistogramBtn;
    std::shared_ptr<ZEZ1800_UI_IconBezelCGButton> mToneCurveBtn;
    std::shared_ptr<ZEZ1800_UI_IconBezelCGButton> mFinalReviewBtn;
    std::shared_ptr<ZEZ1800_UI_Adv_ThresholdButton> mThresholdBtn;
    std::shared_ptr<ZEZ1800_UI_PopupButton> mToneCurvePopup;
    std::shared_ptr<ZEZ1800_UI_PushButton> mToneResetBtn;
    std::shared_ptr<NoFocusViewC1400> mScanButtonView;
    std::shared_ptr<ZEZ1800_UI_Adv_ZoomButton> mZoomBtn;
    std::shared_ptr<ZEZ1800_UI_Adv_PreviewButton> mPrevBtn;
    std::shared_ptr<ZEZ1800_UI_Adv_ScanButton> mScanBtn;
    std::shared_ptr<NoFocusViewC1400> mPreferenceButtonView;
    std::shared_ptr<ZEZ1800_UI_Separator> mBottomSeparator;
    std::shared_ptr<ZEZ1800_UI_PushButton> mPrefBtn;
    std::shared_ptr<ZEZ1800_UI_PushButton> mCloseWindowBtn;

    // ---- dialog references, null while absent
    std::shared_ptr<ZEZ1800_FavoriteDialog> mFavoriteDialog;
    std::shared_ptr<ZEZ1800_ToneSettingDialog> mToneSettingDialog;
    std::shared_ptr<ZEZ1800_OrientationDialog> mOrientationDlg;
    std::shared_ptr<ZEZ1800_ColorBalanceDialog> mColorBalanceDialog;
    std::shared_ptr<ZEZ1800_ToneBCDialog> mToneBCDialog;
    std::shared_ptr<ZEZ1800_HistogramDialog> mHistogramDialog;
    std::shared_ptr<ZEZ1800_ToneCurveDialog> mToneCurveDialog;
    std::shared_ptr<ZEZ1800_FinalReviewDialog> mFinalReviewDialog;
    std::shared_ptr<ZEZ1800_ThresholdDialog> mThresholdDialog;
    std::shared_ptr<ZEZ1800_InfoDialog> mInfoDialog;

private:
    // Calls f with each of the 90 control references.
    template <class F>
    void visitControls(F&& f);
    // The current source's record, or none (logged once per object).
    ImgSrcSetting* currentRecord(const char* caller);
    const ImgSrcSetting* currentRecord(const char* caller) const;
    // The colour mode of the current source in its record (entry 1 for codes 3 and 4).
    std::int32_t currentColorMode() const;
    // "UserInterface" text of the key ("none" for a missing key, as the lookup answers).
    std::string uiText(const char* key) const;
    // Wires the down notification of an inner control (or "SET_FOCUS" of a number field) to
    // enterTextFByOtherControls: / showTextFValueError:, and its action to the handler.
    void wire(const void* object, const char* name, NotificationHandler handler);
    void wireDown(const void* object, const char* downName);
    void wireFocus(const void* numberField);
    void placeInTab(const std::shared_ptr<ui::View>& view, const ui::Rect& frame);
    // With mOriginalScan set, the preview is taken again from the original scan (the window held
    // until it ends) when there is one; true then, and the caller stops: the preview's end refreshes.
    bool previewAgainFromOriginal();
    // The redraw-only preview request of willShowWindow and of the take-over.
    void postRedrawPreview(bool zoom, bool changeMode, bool redraw, bool original, bool atStart, bool createCrop,
                           std::int32_t status);
    mutable bool mLoggedMissingRecord = false;

public:
    // ---- the toolbar buttons and the preview area (toolbar_items.cpp); the toolbar owns the
    // buttons, the mode keeps the preview widget and the thumbnail buttons
    void createToolBarItem(std::shared_ptr<ZEZ1800_Toolbar> toolbar) override;
    void createToolBarItem_V14();
    void createToolBarItem_V15();
    void createPreviewAreaItem(std::shared_ptr<ZEZ1800_UI_PreviewFrame> frame) override;
    // Handlers of the toolbar and the preview area (tools/).
    void toolPlatenThumbnailButtonClick(const ns::Notification& n);
    void toolFilmThumbnailButtonClick(const ns::Notification& n);
    void toolShowAllCropButtonClick(const ns::Notification& n);
    void toolClearPrevButtonClick(const ns::Notification& n);
    void toolCropButtonClick(const ns::Notification& n);
    void toolHandButtonClick(const ns::Notification& n);
    void toolZoomButtonClick(const ns::Notification& n);
    void toolMirrorButtonClick(const ns::Notification& n);
    void toolLeftRotateButtonClick(const ns::Notification& n);
    void toolRightRotateButtonClick(const ns::Notification& n);
    void toolAllCheckButtonClick(const ns::Notification& n);
    void toolAllCheckResetButtonClick(const ns::Notification& n);
    void toolScanInfoButtonClick(const ns::Notification& n);
    void toolHelpButtonClick(const ns::Notification& n);
    void toolAutoCropButtonClick(const ns::Notification& n);
    void toolDeleteCropButtonClick(const ns::Notification& n);
    void toolSelectAllCropButtonClick(const ns::Notification& n);
    void toolSelectAllFrameButtonClick(const ns::Notification& n);
    void nextThumbnail(const ns::Notification& n);
    void backThumbnail(const ns::Notification& n);
    void deleteKeyDownOnPreview(const ns::Notification& n);
    void mouseEventOnPreview(const ns::Notification& n);
    void mouseExitedOnPreview(const ns::Notification& n);

    // ---- tool tips of the tab's controls (tool_tips.cpp)
    void setEnabledToolTips() override;

    // ---- defaults from the model description (defaults.cpp): the "ExtendMode" dictionary read
    // whole from mDefaultSettingPath at each call when none is given
    cf::Dictionary readExtendModeDictionary() const;
    // ---- the image-settings box and its controls (image/): building, menus and layout of the box,
    // the change handlers of the colour mode and the corrections, the crop updaters, the enabling
    // of rows, sections and colour buttons, and the values the refresh shows.
    void colorModeChange(const ns::Notification&);
    void autoToneChange(const ns::Notification&);
    void colorAdjustmentChange(const ns::Notification&);
    void copyGammaChange(const ns::Notification&);
    void unsharpMaskChange(const ns::Notification&);
    void descreenChange(const ns::Notification&);
    void reduceDustChange(const ns::Notification&);
    void removeDustChange(const ns::Notification&);
    void reduceDustFAUChange(const ns::Notification&);
    void fadingCorrectChange(const ns::Notification&);
    void grainCorrectChange(const ns::Notification&);
    void backlightCorrectChange(const ns::Notification&);
    void bookCorrectChange(const ns::Notification&);
    void updateCropByColorMode(std::int32_t colorMode, ZEZ1800_CropInfo& crop);
    void updateCropByColorAdjustment(std::int32_t value, ZEZ1800_CropInfo& crop);
    void updateCropByCopyGamma(std::int32_t value, ZEZ1800_CropInfo& crop);
    void updateCropByUnsharpMask(std::int32_t value, ZEZ1800_CropInfo& crop);
    void updateCropByDescreen(std::int32_t value, ZEZ1800_CropInfo& crop);
    void updateCropByReduceDust(std::int32_t value, ZEZ1800_CropInfo& crop);
    void updateCropByRemoveDust(std::int32_t value, ZEZ1800_CropInfo& crop);
    void updateCropByReduceDustFAU(std::int32_t value, ZEZ1800_CropInfo& crop);
    void updateCropByFadingCorrect(std::int32_t value, ZEZ1800_CropInfo& crop);
    void updateCropByGrainCorrect(std::int32_t value, ZEZ1800_CropInfo& crop);
    void updateCropByBackLightCorrect(std::int32_t value, ZEZ1800_CropInfo& crop);
    void updateCropByBookCorrect(std::int32_t value, ZEZ1800_CropInfo& crop);
    void setValueColorModePopupBT(std::int32_t colorMode);
    void setEnabledImageSettings_ColorMode(std::int32_t colorMode, std::int32_t colorSetting);
    void setValueAutoTonePopupBT(std::int32_t value);
    void setValueColorAdjustmentPopupBT(std::int32_t value);
    void setValueCopyGammaPopupBT(std::int32_t value);
    void setValueUnsharpMaskPopupBT(std::int32_t value);
    void setValueDescreenPopupBT(std::int32_t value);
    void setValueReduceDustPopupBT(std::int32_t value);
    void setValueRemoveDustPopupBT(std::int32_t value);
    void setValueReduceDustFAUPopupBT(std::int32_t value);
    void setValueFadingCorrectPopupBT(std::int32_t value);
    void setValueGrainCorrectPopupBT(std::int32_t value);
    void setValueBackLightPopupBT(std::int32_t value);
    void setValueBookCorrectPopupBT(std::int32_t value);
    void setEnabledToneCurveBT(std::int32_t colorMode);
    // The exposure, scan-setting and calibration sections (requests/sections.cpp) and the source
    // changes (state/image_sources.cpp).
    void exposureOpen(const ns::Notification&);
    void exposureCheck(const ns::Notification&);
    void exposureChange(const ns::Notification&);
    void exposureChangeByStepper(const ns::Notification&);
    void exposureApply(const ns::Notification&);
    void exposureReset(const ns::Notification&);
    void scanSettingOpen(const ns::Notification&);
    void highQualityChange(const ns::Notification&);
    void calibrationOpen(const ns::Notification&);
    void calibrationStart(const ns::Notification&);
    void calibrationChange(const ns::Notification&);
    // Apply YES with a base: the crop follows the base's exposure; else its link is dropped.
    void updateCropByAllExposure(bool apply, const ZEZ1800_CropInfo* base, ZEZ1800_CropInfo& crop);

private:
    // Each correction handler's one pattern (the multi-crop branch, the selected crops or the
    // template, then the effects after a change); true when a crop changed.
    struct CorrectionRule;
    void correctionChange(const CorrectionRule& rule);
    // Message 1100 when the value turns one of unsharp mask and descreen on while the other is.
    bool warnUnsharpWithDescreen(std::int32_t value, bool unsharp, const ZEZ1800_CropInfo& crop);
    void showUnsharpWithDescreenMessage();
    void updateImageAfterChange();
    bool isMainWindowEnabled() const;
    // The preferences' colour-matching setting, any stored value outside 0 ... 2 counted as 2.
    std::int32_t colorSettingForTable(std::int32_t colorSetting);
    bool mLoggedColorSetting = false;

public:
    // ---- control state, text entry and value display (state/refresh_hub.cpp, state/enabling.cpp,
    // state/text_entry.cpp, state/orientation.cpp) and image sources (state/image_sources.cpp)
    // One row of the refresh: its number (1 ... 39) and its step.
    struct RefreshRow {
        int number;
        const char* name;
        void (*step)(ZEZ1800_ExtendMode&, const ZEZ1800_CropInfo& c, std::int32_t k, std::int32_t s);
    };
    static const std::array<RefreshRow, 39>& refreshRows();
    // The crop the controls show: the last multi-crop one, the clicked, the focused or the template.
    std::shared_ptr<ZEZ1800_CropInfo> getDisplayedCrop() const;
    void setEnabledAllControl(bool enable) override;
    void setEnabledScanBTs(std::int32_t selectedCount);
    void setEnabledOrientationBT();
    void setValueImageSourcePopupBT(std::int32_t source);
    void setValueInfoDialog(const ZEZ1800_CropInfo& crop, bool sizesOnly, bool evenWhenHidden);
    void setEnabledMouseDownOnOtherWindow(bool open);
    void controlSetYes(const ns::Notification&);
    void controlTextDidChange(ui::TextField* field) override;
    void enterTextFByOtherControls(const ns::Notification&) override;
    void enterTextFByOtherWindow(const ns::Notification&);
    void setFocusAllNumberF(bool mayEnd);
    void orientationDialogClose(const ns::Notification&);
    // The seven number fields, in the order checkAndEnterTextField compares them.
    enum class NumberField { InputWidth, InputHeight, Resolution, Magnification, OutputWidth, OutputHeight, Exposure };
    NumberFieldC1400* numberFieldOf(NumberField which) const;
    // Image sources.
    void changeToPlaten(std::int32_t source);
    void changeToFilm(std::int32_t source);
    void changeToSameFilm(std::int32_t source);
    void changeToADF(std::int32_t source);
    std::int32_t getInputSourceForPostToSM() const override;
    void inputSourceChangePostToSM() override;
    void setADFControl_1300(bool feeder, std::int32_t direction);
    void setADFControl_1200(bool feeder, std::int32_t direction);
    // Display operations and checks that the refresh and the transitions call (the sizes' in
    // sizes/).
    void setValueFavoritePopupBT();
    void setValueToneCurzePopupBT(std::int32_t colorMode);
    void setValueInputWidthTextF(std::int32_t s, std::int32_t unit, std::int32_t res, std::int32_t k, double v);
    void setValueInputHeightTextF(std::int32_t s, std::int32_t unit, std::int32_t res, std::int32_t k, double v);
    void setValueOutputWidthTextF(std::int32_t s, std::int32_t unit, std::int32_t res, std::int32_t k, double v);
    void setValueOutputHeightTextF(std::int32_t s, std::int32_t unit, std::int32_t res, std::int32_t k, double v);
    void setValueDataSizeTextF_DataSize(std::uint64_t bytes, std::int32_t colorMode);
    void setValuePaperSizePopupBT(std::int32_t paperSize);
    void setValueFixesRatioBT(std::int32_t s, bool fixed, std::int32_t k);
    void setValueUnitPopupBT(std::int32_t unit);
    void setValueResolutionComboBox(std::int32_t resolution);
    void setValueOutputSizePopupBT(std::int32_t selection);
    void setValueMagnificationTextFS(std::int32_t s, std::int32_t magnification, std::int32_t resolution);
    void setValueDirectionBT(std::int32_t s);
    // --- sizes ---
    // Crop size, resolution, magnification and output size (sizes/): the typed values' handlers
    // with their answer (YES: the text differed and was applied or refused), the checks, the crop
    // updaters and the fixed and flexible output size.
    bool inputSizeTextFieldChange(std::int32_t which);
    bool outputSizeTextFieldChange(std::int32_t which);
    bool resolusionEntered();
    bool magnificationEntered();
    void outputSizeDialogOpen();
    void updateCropByInputWidthOrHeight(std::int32_t which, double value, ZEZ1800_CropInfo& crop);
    void updateCropByOutputWidthOrHeight(std::int32_t which, double value, ZEZ1800_CropInfo& crop);
    void updateCropByUnit(std::int32_t unit, ZEZ1800_CropInfo& crop);
    void updateCropByFixesRatio(bool on, ZEZ1800_CropInfo& crop);
    void updateCropByDirection(ZEZ1800_CropInfo& crop);
    void updateCropByPaperSize(std::int32_t paperSize, ZEZ1800_CropInfo& crop);
    void updateCropByOutputSize(std::int32_t index, bool rotated, ZEZ1800_CropInfo& crop, bool wholeFrame);
    bool isOutputSizeRotate_OutputSize_targetCrop(const ZEZ1800_OutputSize& entry, const ZEZ1800_CropInfo& crop) const;
    bool checkInputWidth(double value, const ZEZ1800_CropInfo& crop) const;
    bool checkInputHeight(double value, const ZEZ1800_CropInfo& crop) const;
    bool checkOutputWidth(double value, const ZEZ1800_CropInfo& crop) const;
    bool checkOutputHeight(double value, const ZEZ1800_CropInfo& crop) const;
    bool checkMagnification(std::int32_t magnification, const ZEZ1800_CropInfo& crop) const;
    std::int32_t getMaxMagnification(std::int32_t resolution) const;
    // The fit test's arguments by name (its two orders in the description disagree).
    struct OutputSizeFit {
        std::int32_t index = 0;
        std::int32_t rotation = 0;
        std::int32_t paperSize = 0;
        double visibleWidth = 0;
        double visibleHeight = 0;
    };
    bool checkOutputSizeInPreview(const OutputSizeFit& fit);
    void changeToFlexible(ZEZ1800_CropInfo& crop, bool wholeFrame);
    void changeToFixedSize(const ZEZ1800_OutputSize& entry, ZEZ1800_CropInfo& crop);
    void setThumbnailRectFromCropCorRect() override;

private:
    // The current crop: the focused one, else the template.
    ZEZ1800_CropInfo& currentSizeCrop();
    // An output-size entry usable for a size: both sides positive and finite in its unit.
    std::shared_ptr<ZEZ1800_OutputSize> usableOutputSize(std::int32_t index);
    SSizeDouble outputSizeInPixels(const ZEZ1800_OutputSize& entry) const;
    // Messages 1110, 1115, 1465 and 1002 with the modeless dialogs giving up the key window; the
    // insertion of 1115 is handed over as text. NO for Cancel.
    bool showSizeMessage(std::int32_t messageId, const std::string& insertion = {});
    bool mmFrom1300() const;
    void refreshSizes();
    std::shared_ptr<ZEZ1800_CropInfo> newCropFromTemplate(bool withSizes);
    void applyOutputSize(std::int32_t n, bool unselectedChanged);
    std::vector<ZEZ1800_CropInfo*> resolutionTargets();

public:
    void setValueExposureTextFS_Check(bool on, std::int32_t value, bool applyAll, bool applyCheck,
                                      std::int32_t applyValue);
    void setValueExposureTextFS(bool on, std::int32_t value, bool applyAll, bool applyCheck, std::int32_t applyValue);
    void setValueScanningSetting(bool applyAll);
    void setValueCalibrationSetting();
    void setValueColorSettingDialog();
    void controlTextDidChange_SizeTextField(std::int32_t which);
    void controlTextDidChange_Resolution();
    void controlTextDidChange_Magnification();
    void controlTextDidChange_Exposure();
    // What inputWidthChange: ... exposureChange: answer when a typed value is entered: YES when
    // it differed from the shown value and was applied or refused.
    bool enterTypedValue(NumberField which);
    void updateCropByExposure(std::int32_t value, ZEZ1800_CropInfo& crop);
    void updateCropByMagnification(std::int32_t magnification, ZEZ1800_CropInfo& crop);
    void updateCropByOutputSize(std::int32_t selection, ZEZ1800_CropInfo& crop, bool keep);
    void toolShowAllCropButtonClick(const ns::Notification* n);
    // The text each number field showed at the last refresh (what typing is compared with).
    std::array<std::string, 7> mShownFieldText{};
    // The refresh in progress and one asked for while it ran (sizes-only unless a full one was).
    int mRefreshDepth = 0;
    bool mRefreshQueued = false;
    bool mQueuedSizesOnly = true;
    void runRefresh(bool sizesOnly);
    // Messages 1001 and 1414 with the modeless dialogs giving up the key window around them; NO
    // for Cancel.
    bool showMessageBracketed(std::int32_t messageId);
    // The focused crop, else the template crop.
    ZEZ1800_CropInfo& sourceCrop();
    // The record of the group left: resolution, paper size and image settings from the crop.
    void saveLeftGroup(ImgSrcSetting& old, const ZEZ1800_CropInfo& crop, bool leavingFilm, bool leavingFeeder,
                       bool platenLeftForFeeder, bool keepCopyGamma);
    void emptyCrops();
    void showPreviewForSource();
    SSizeDouble paperSizeOfCurrentRecord() const;
    void setADFControlRows(bool feeder, std::int32_t direction, bool v1300);
    std::int32_t infoColorSetting(std::int32_t colorMode) const;
    // --- colour ---
    // The colour dialogs and the tone settings (colour/colour_dialogs.cpp, colour/tone_settings.cpp),
    // the favourites (colour/favorites.cpp) and the window state (persist/last_setting.cpp).
    void resetChanelImageDialogs();
    std::int32_t getForcusThreshold() const;
    void dialogValueChange(const ns::Notification& n);
    void customCurveSet(const ns::Notification&) {}
    void toneSettingChangeToDialog();
    void toneSettingDialogClose(const ns::Notification& n);
    // The two fixed items' texts ("ADV_TONE_CUSTOM", "Add/Delete"), refused as names of new entries.
    std::vector<std::string> getDefaultToneCurveName() const;
    void updateCropByToneSetting(const ZEZ1800_ToneSetting* setting, ZEZ1800_CropInfo& crop);
    void updateCropByResetToneSetting(ZEZ1800_CropInfo& crop, bool threshold) override;
    bool compareFavoriteToneWithTone(const ZEZ1800_FavoriteSetting& favorite) const;
    std::vector<std::string> getDefaultFavoriteName() const;
    void favoriteSettingChangeToInit();
    void favoriteSettingChangeToOther(std::int32_t index);
    void favoriteSettingChangeToOtherForFilm(std::int32_t index);
    void updateCropByFavoriteSetting(const ZEZ1800_FavoriteSetting& favorite, ZEZ1800_CropInfo& crop);
    void favoriteSettingChangeToDialog();
    void favoriteDialogClose(const ns::Notification& n);
    cf::Dictionary getLastSetting();
    void setLastSetting(const cf::Dictionary& settings);
    void setLastSetting_ImgSrcSetting(const cf::Dictionary& settings);
    void setLastSetting_CheckBoxDialogs(const cf::Dictionary& settings);
    void setLastSetting_Thumbnails(const cf::Dictionary& settings);
    void setLastSetting_Crops(const cf::Dictionary& settings);
    void setLastSetting_FloatingDialogs(const cf::Dictionary& settings);
    void setLastSetting_OpenCloseViews(const cf::Dictionary& settings);
    cf::Dictionary getImageDialogStates();
    void setImageDialogStates(const cf::Dictionary& states);
    // A file of the settings folder: the folder, a separator when it has none, the name; a leading
    // tilde expanded. Empty without a folder.
    std::string settingFilePathOf(const char* fileName) const;
    // The entries of an array file of the settings folder that are dictionaries; none for a
    // missing or unreadable file or a root that is not an array.
    // The dictionaries of a settings file's root array. A listing passes `keptDepth` 1: the entries'
    // own containers (tone points and the like) are checked but not built.
    std::vector<cf::Dictionary> readSettingEntries(const char* fileName, int keptDepth = cf::kAllDepths) const;
    // "CONTROL_YES" is observed once per mode, by the first initModelessDialogs.
    bool mControlYesObserved = false;

protected:
    // The message window of a confirmation (messages 1600, 1601, 1615) with its texts; its answer.
    virtual std::int32_t showMessageWindow(std::int32_t messageId, const std::vector<std::string>& args);
    // The output-size dialog's modal run, between the main window's modal bracket.
    virtual void runOutputSizeDialog(ZEZ1800_OutputSizeDialog& dialog);
    // One row of a refresh, for the crop the controls show (k: selected crops, s: output size).
    virtual void runRefreshRow(const RefreshRow& row, const ZEZ1800_CropInfo& c, std::int32_t k, std::int32_t s);

private:
    // initModelessDialogs' steps (colour/colour_dialogs.cpp), in its order.
    ui::Size colourDialogSize() const;
    void takeOverInfoDialog();
    void createColourDialogs(const ui::Size& size);
    void observeColourDialog(const void* dialog, ui::Window* window);
    void resetColourDialogsClosed();
    std::int32_t showColourMessage(std::int32_t messageId, const std::vector<std::string>& args);
    // A section's open state: its open button takes it.
    void setSectionOpenState(int section, bool open);
    void fillDialog(int which, bool hasPreview);
    ui::Window* dialogWindow(int which) const;
    void takeFavoritePreferences(const ZEZ1800_FavoriteSetting& favorite, bool film);
    void applyFavoriteTail(const ZEZ1800_FavoriteSetting& favorite, std::int32_t index, std::int32_t colorMode,
                           std::int32_t oldSource);
    bool favoriteOutputSizeUsable(ZEZ1800_FavoriteSetting& favorite);
    void restoreDialogState(int which, const cf::Dictionary& state, bool favourite);
    cf::Dictionary dialogState(int which);
    void lowerDeepColorMode(ZEZ1800_CropInfo& crop) const;

public:
    // --- tools ---
    // The toolbar's commands, the pointer routing, the read-out and the eyedropper (tools/).
    void selectAll();
    // The floating dialog window placed below and left of the main window's default rectangle's
    // top-right corner, one title bar further per place in mDialogList.
    void setCascadeRect(ui::Window* window);
    void deleteCrops();
    void deleteCropByAutoCrop();
    void updateCropsByStartMultiCrop();
    void mouseMovedOnPreview(const ns::Notification& n);
    void mouseEventOnThumbnail(const ns::Notification& n) override;
    void spoitToolStart(const ns::Notification& n);
    void mouseMovedOnPlaten();
    void mouseMovedOnThumbnail();
    // The 21 x 21 block around the point (1323 bytes, black outside the image); empty without an
    // image or a view of area.
    std::vector<std::uint8_t> getZoomImageDataInView(const ui::View* view, const SPointDouble& p, bool mirror,
                                                     std::int32_t rotation, const std::shared_ptr<ui::Image>& image);
    std::vector<std::uint8_t> getZoomImageDataInImage(const std::shared_ptr<ui::Image>& image, std::int32_t x,
                                                      std::int32_t y);
    void mouseDownOnPreviewForSpoit(const ui::Event& e);
    void mouseDraggedOnPreviewForSpoit(const ui::Event& e);
    void mouseUpOnPreviewForSpoit();
    void mouseDownOnThumbnailPreviewForSpoit(const ui::Event& e, std::int32_t index);
    void mouseDraggedOnThumbnailPreviewForSpoit(const ui::Event& e, std::int32_t index);
    void mouseUpOnThumbnailPreviewForSpoit(const ui::Event& e, std::int32_t index);
    void mouseDragForCreateSpoit(const SPointDouble& start, const SPointDouble& current, const ui::Rect& bounds,
                                 ui::View& view);
    // The read-out of the pixel under p (in view, which shows crop turned by rotation and mirror)
    // with the block of image around q in imageView; null when the crop has no pixel there.
    cf::Dictionary pixelValueDictionary(const ZEZ1800_CropInfo& crop, const ui::View& view, const SPointDouble& p,
                                        std::int32_t rotation, bool mirror, const ui::View* imageView,
                                        const SPointDouble& q, const std::shared_ptr<ui::Image>& image);
    // The eyedropper's value of crop: one pixel under p, or the mean of the rectangle r (both in
    // view); null when the crop has no pixel there.
    cf::Dictionary spoitValueDictionary(const ZEZ1800_CropInfo& crop, const ui::View& view, const SPointDouble& p,
                                        const std::optional<ui::Rect>& r, std::int32_t rotation, bool mirror);
    // mFavorite and mToneCurve back to their first items.
    void clearSavedSettingChoice();
    // The histogram dialog's eyedropper off and the crop tool back, in eyedropper mode.
    void stopEyedropper();
    // The crop (0), hand (1) or zoom (2) tool in mToolMode, after the eyedropper stops.
    void chooseTool(std::int32_t tool);
    // The end of both thumbnail switches: the preview reset, the toolbar, and a preview again when
    // one existed.
    void finishThumbnailSwitch(const ImgSrcSetting* record, std::int32_t threshold);
    // The bitmaps the read-out reads, one per image shown (a converted copy only for layouts other
    // than 8-bit RGB or RGBA); an entry goes when its image does.
    std::map<const ui::Image*, uim::adv::tools::BitmapReader> mReadoutBitmaps;

    // --- requests ---
    // Preview, zoom and scan requests, their ends and the preferences dialog (requests/), and the
    // exposure, scan-setting and calibration sections (requests/sections.cpp).
    void platenPreviewStart();
    void filmPreviewStart();
    void zoomScanForPlaten(ZEZ1800_CropInfo& crop);
    void zoomScanForThumbnail();
    // Starts a worker thread and returns at once; the worker re-posts the scan under mRetryLock,
    // its steps carried out on the main thread.
    void scanStartRerty();
    void scanStartRertyThread();
    void endPreview_previewInfo(ZEZ1800_PreviewInfo* model, const SRectDouble& autoCropRect,
                                const cf::Array& mcPoints) override;
    void endFilmPreview_previewInfo(ZEZ1800_PreviewInfo* model, const cf::Array& rects, std::int32_t filmSize) override;
    void endPreviewClearImage() override;
    void endFilmPreviewClearImage() override;
    using ZEZ1800_BaseScanMode::setThumbnailImage;
    void setThumbnailImage(ZEZ1800_PreviewInfo* model) override;
    using ZEZ1800_BaseScanMode::setAutoCropRect;
    void setAutoCropRect(ZEZ1800_PreviewInfo* model);
    // The five requests of this tab: one row each of the base's ten arguments.
    enum class Request { PlatenPreview, FilmPreview, ZoomIn, ZoomOut, SecondPass };
    void postRequest(Request request, std::int32_t threshold);
    // Sections.
    // YES when the committed exposure was applied or refused, NO when the crops already hold it.
    bool exposureChange();
    void updateCropByExposureValue(std::int32_t value, ZEZ1800_CropInfo& crop);
    void calibrationStartPerformSelector(const cf::Dictionary& request);
    void setExposureSettingViewState(bool open, bool onlyIfNeeded);
    void setScanSettingViewState(bool open, bool onlyIfNeeded);
    void setCalibrationSettingViewState(bool open, bool onlyIfNeeded);
    // A message over the main window with its insertions, bracketed for the colour dialogs; its
    // answer (1 OK, 0 Cancel). Recorded as "message:<id>" with the insertions after it.
    std::int32_t showRequestMessage(std::int32_t messageId, const std::vector<std::string>& insertions = {});
    // A check-box question of table "UserInterface": its answer; a ticked box clears flag.
    std::int32_t askCheckBoxQuestion(const char* key, bool& flag);

private:
    void syncRequestNumbers();
    bool scanChecksPass(std::int32_t colorMode);
    bool scanQuestionsPass(std::int32_t colorMode);
    void stopHistogramEyedropper();
    void dropZoomImage();
    void keepCropsAfterPlatenPreview();
    void clearPreviewOutsideThumbnails(const SSizeDouble& size);
    void keepFocusedCropAfterClear();
    void lowerDeepColourModes();
    // Any exposure change due for v: with crops, a selected crop with manual exposure holding
    // another value; without crops, the template's value differing.
    bool exposureChangeDue(std::int32_t v) const;
    void applyAllExposure(bool apply);
    // The retry workers, joined when the tab goes; what they hand the main thread does nothing once
    // the tab is going.
    struct RetryWorker {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };
    std::vector<RetryWorker> mRetryWorkers;
    std::mutex mRetryWorkersLock;
    std::shared_ptr<std::atomic<bool>> mRetryClosing = std::make_shared<std::atomic<bool>>(false);
    // Held by the zero-delay calibration call: it runs only while the tab lives.
    std::shared_ptr<int> mLifeToken = std::make_shared<int>(0);

public:
    void joinRetryWorkers();
};
