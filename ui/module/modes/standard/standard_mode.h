// The basic tab: a column of numbered steps (source, preview, destination, output size, crop,
// image corrections, scan) beside the shared preview area, on the base scan mode.
//
// Source files: standard_mode.cpp (life, showing, closing, the tab changes and the take-over from
// the advanced tab, the modal bracket, preferences and calibration), standard_mode_item.cpp (the
// StandardModeItem group: building the steps, the tool buttons and the preview, the menus, the
// stacking, tool tips), sources.cpp, output_sizes.cpp and settings.cpp (the image sources, the
// output sizes and frame updates, the default and last settings), preview_scan.cpp (Preview, Scan,
// the retry, clearing the preview, the ends of a preview) and controls.cpp (the controls' and
// tools' handlers, the rule set of the controls, enabling, the scan-information values).
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/cf/value.h"
#include "platform/ns/notification_center.h"
#include "platform/ui/geometry.h"
#include "platform/ui/image.h"
#include "ui/module/core/preview_info.h"
#include "ui/module/modes/base/base_scan_mode.h"
#include "ui/module/settings/prefs_opener.h"

class NoFocusViewC1400;
class NoFocusImageViewC1400;
class ZEZ1800_UI_ImageSourcePopup;
class ZEZ1800_UI_PreviewButton;
class ZEZ1800_UI_DestinationPopup;
class ZEZ1800_UI_OutputSizePopup;
class ZEZ1800_UI_DirectionButton;
class ZEZ1800_UI_AdjustCropText;
class ZEZ1800_UI_ImageCorrectText;
class ZEZ1800_UI_STD_CheckBox;
class ZEZ1800_UI_ColorPatternButton;
class ZEZ1800_UI_ScanButton;
class ZEZ1800_UI_PushButton;
class ZEZ1800_UI_TabView;
class ZEZ1800_InfoDialog;
class ZEZ1800_PreviewView;
class ZEZ1800_ExtendMode;
class ZEZ1800_ColorPatternDialog;

// The correction defaults of one source kind (0 off, 3 on; autoDocCorrect 0 off, 1 on).
struct StdImgSrcSetting {
    std::int32_t removeDust = 0;
    std::int32_t reduceDustFAU = 0;
    std::int32_t fading = 0;
    std::int32_t backlight = 0;
    std::int32_t book = 0;
    std::int32_t autoDocCorrect = 0;
    bool operator==(const StdImgSrcSetting&) const = default;
};

class ZEZ1800_StandardMode : public ZEZ1800_BaseScanMode {
public:
    using NotificationHandler = void (ZEZ1800_StandardMode::*)(const ns::Notification&);
    ZEZ1800_StandardMode();
    ~ZEZ1800_StandardMode() override;

    // ---- StandardModeItem (standard_mode_item.cpp)
    void initStandardItem();
    void releaseStandardItem();
    // How many of the 55 item slots are set.
    std::size_t builtItemCount();
    void setPreferenceButton(std::shared_ptr<ZEZ1800_UI_PushButton> button) override;
    void setCloseMainWindowButton(std::shared_ptr<ZEZ1800_UI_PushButton> button) override;
    void createStandardItem(const std::shared_ptr<ZEZ1800_UI_TabView>& tabView);
    void createImageSourcePopup();
    void createPreviewButton();
    void createDestinationPopup();
    void createOutputSizePopup();
    void createAdjustCrop();
    void createImageCorrect();
    void createScanButton();
    void createToolBarItem(std::shared_ptr<ZEZ1800_Toolbar> toolbar) override;
    void createToolBarItem_V14();
    void createToolBarItem_V15();
    void createPreviewAreaItem(std::shared_ptr<ZEZ1800_UI_PreviewFrame> frame) override;
    void setStandardItem(const cf::Dictionary& modeDictionary, bool filmUnit);
    void setMenuItem_OutputSizePopupBT(std::int32_t destination);
    void setFrameStandardItem();
    void setFrameInImageCorrectView();
    void setEnabledToolTips() override;
    const std::shared_ptr<ZEZ1800_UI_ImageSourcePopup>& getImgSrcPopup() const { return mImageSourcePopup; }
    // The direction button's icon and title frames and the lift B of its step for a title of
    // height h.
    struct DirectionLayout {
        ui::Rect icon, title;
        double lift = 23;
    };
    static DirectionLayout directionLayout(double h);
    // The framework's picture of that name; nullptr when it is missing.
    static std::shared_ptr<ui::Image> getImageFromFile(const std::string& name);
    // Every picture name the tab asks for on this model (the manifest test reads it).
    std::vector<std::string> pictureNames() const;

    // ---- the object, the window and the tab changes (standard_mode.cpp)
    void showTab() override;
    void didShowTabView() override;
    bool willChangeToExtendMode();
    bool willChangeToMultiScanMode();
    void setExtendModeData(ZEZ1800_ExtendMode* extend);
    void setExtendModeThumbnailData(ZEZ1800_ExtendMode* extend);
    void setExtendModePlatenData(ZEZ1800_ExtendMode* extend);
    void initModelessDialogs();
    void willShowWindow() override;
    void didShowWindow(bool basicShown) override;
    void willCloseWindow() override;
    void closeWindow() override;
    void showModalDialog() override;
    void closeModalDialog() override;
    void selectAll();
    void enterTextFByOtherControls(const ns::Notification&) override {}
    void setEnabledMainWindow(bool enabled) override;
    std::int32_t getInputSourceForPostToSM() const override;
    void inputSourceChangePostToSM() override;
    bool isCalibrationEveryScan() const override;
    void preferenceDialogOpen(const ns::Notification& n, bool autoScanMode);
    // What the preferences dialog is opened with.
    uim::settings::OpenerInputs preferenceInputs(bool autoScanMode);
    void calibrationStart(const ns::Notification& n);
    // The module hides the tab's preview while another tab shows its own.
    void setPreviewViewHidden(bool hidden) override;
    // The source the requests carry: mImageSource.
    std::int32_t getImageSourceNumber() const override { return mImageSource; }
    const std::shared_ptr<ZEZ1800_PreviewView>& getPreviewImageView() const;
    void endPreview_previewInfo(ZEZ1800_PreviewInfo* model, const SRectDouble& autoCropRect,
                                const cf::Array& mcPoints) override;

    // ---- handlers and settings (preview_scan.cpp, controls.cpp, sources.cpp, output_sizes.cpp, settings.cpp)
    void previewStart(const ns::Notification* n);
    void previewStart() { previewStart(nullptr); }
    void previewStartByButton(const ns::Notification& n) { previewStart(&n); }
    void imageSourceChangeByPopup(const ns::Notification& n) { imageSourceChange(&n); }
    // The refresh of every control from the reference crop (value 0); during a drag (value 1) only
    // the information dialog follows.
    void setValueOfSelectedCrop(std::int32_t value) override;
    void scanStart(const ns::Notification&);
    void imageSourceChange(const ns::Notification* n);
    void destinationChange(const ns::Notification&);
    void outputSizeChange(const ns::Notification&);
    void directionChange(const ns::Notification&);
    void removeDustCheck(const ns::Notification&);
    void reduceDustFAUCheck(const ns::Notification&);
    void fadingCorrectCheck(const ns::Notification&);
    void backlightCorrectCheck(const ns::Notification&);
    void bookCorrectCheck(const ns::Notification&);
    void autoDocumentCorrectCheck(const ns::Notification&);
    void autoPhotoCorrectCheck(const ns::Notification&);
    void colorPatternOpen(const ns::Notification&);
    void toolPlatenThumbnailButtonClick(const ns::Notification&);
    void toolFilmThumbnailButtonClick(const ns::Notification&);
    void toolMirrorButtonClick(const ns::Notification&);
    void toolLeftRotateButtonClick(const ns::Notification&);
    void toolRightRotateButtonClick(const ns::Notification&);
    void toolAllCheckButtonClick(const ns::Notification&);
    void toolAllCheckResetButtonClick(const ns::Notification&);
    void toolScanInfoButtonClick(const ns::Notification&);
    void toolHelpButtonClick(const ns::Notification&);
    void toolAutoCropButtonClick(const ns::Notification&);
    void toolDeleteCropButtonClick(const ns::Notification&);
    void toolSelectAllCropButtonClick(const ns::Notification&);
    void toolSelectAllFrameButtonClick(const ns::Notification&);
    void deleteKeyDownOnPreview(const ns::Notification&);
    void mouseEventOnPreview(const ns::Notification& n);
    void mouseExitedOnPreview(const ns::Notification&);
    void nextThumbnail(const ns::Notification&);
    void backThumbnail(const ns::Notification&);
    void setDefaultSetting(const cf::Dictionary& settings);
    void setDefaultSettingAtPlaten();
    void setDefaultSettingAtFilm();
    void setDefaultSettingAtADF();
    cf::Dictionary getLastSetting() const;
    void setLastSetting(const cf::Dictionary& settings);
    void setADFControl(bool feeder);
    void setHiddenToolbar_CropCount(std::int32_t cropCount);
    void setEnabledToolbar();
    bool clearPreviewWithMessageID(std::int32_t messageId, bool clearColorSetting);
    void updateCropByImageSource(std::int32_t source, ZEZ1800_CropInfo& crop, bool changeInputSource,
                                 bool resetToneSetting);
    void updateCropByMagnification(ZEZ1800_CropInfo& crop);
    void updateCropByOutputSize(std::int32_t outputSize, ZEZ1800_CropInfo& crop, bool removeCropView);

    // --- road ---
    // Preview and scan (preview_scan.cpp).
    void platenPreviewStart();
    void filmPreviewStart();
    void scanStart() { scanStart(nullptr); }
    void scanStart(const ns::Notification* n);
    // The scan again after a feeder paper error: one detached thread per call, one at a time.
    void scanStartRerty();
    void scanStartRertyThread();
    void endPreviewClearImage() override;
    void endFilmPreviewClearImage() override;
    void endFilmPreview_previewInfo(ZEZ1800_PreviewInfo* model, const cf::Array& rects, std::int32_t filmSize) override;
    void setThumbnailRectFromCropCorRect() override;
    // Controls and enabling (controls.cpp).
    void setEnabledAllControl(bool enabled) override;
    void setValueInfoDialog(const ZEZ1800_CropInfo& crop, bool sizesOnly, bool force);
    void setValueDestinationPopupBT(std::int32_t destination);
    void setValueOutputSizePopupBT(std::int32_t outputSize);
    void setValueRemoveDustBT(std::int32_t value);
    void setValueReduceDustFAUBT(std::int32_t value);
    void setValueFadingCorrectBT(std::int32_t colorMode, std::int32_t value);
    void setValueBackLightCorrectBT(std::int32_t colorMode, std::int32_t value);
    void setValueBookCorrectBT(std::int32_t value);
    void setValueAutoDocumentCorrectBT_ColorMode(std::int32_t colorMode, std::int32_t value);
    void setValueAutoPhotoCorrectBT(std::int32_t value);
    void setValueColorPatternBT(std::int32_t colorMode);
    void updateCropByRemoveDust(std::int32_t value, ZEZ1800_CropInfo& crop);
    void updateCropByReduceDustFAU(std::int32_t value, ZEZ1800_CropInfo& crop);
    void updateCropByFadingCorrect(std::int32_t value, ZEZ1800_CropInfo& crop);
    void updateCropByBackLightCorrect(std::int32_t value, ZEZ1800_CropInfo& crop);
    void updateCropByBookCorrect(std::int32_t value, ZEZ1800_CropInfo& crop);
    static void updateCropByColorPattern(const ColorBalanceValues& balance, ZEZ1800_CropInfo& crop);
    void mouseEventOnThumbnail(const ns::Notification& n) override;
    void mouseEventOnPreviewFrameStd(const ns::Notification& n);
    void mouseMovedOnPreview(const ns::Notification& n);
    // The frame the controls show: the last pressed, else the focused, else the template crop.
    std::shared_ptr<ZEZ1800_CropInfo> controlsReferenceCrop() const;
    // The colour-pattern dialog's modal run over parent; its result.
    virtual std::int32_t runColorPatternDialog(ZEZ1800_ColorPatternDialog& dialog, ui::Window* parent);
    // Retry threads not yet ended; the tab waits for them when it goes.
    std::atomic<int> mRetryThreads{0};
    // Main thread only: false once the tab goes, so that a late retry call does nothing.
    bool mRetryAlive = true;
    // The colour setting of the preferences for a colour mode (0 without preferences).
    std::int32_t colorSettingOf(std::int32_t colorMode) const;
    bool windowEnabled() const;
    // The notice before the gutter-shadow correction; its box stops it for good.
    void showBookCorrectNotice();
    // The corrected preview of the selected frames.
    void updateSelectedImages();
    // A check box's value into the selected crops, or into the template without crops.
    void applyToSelected(const std::function<void(ZEZ1800_CropInfo&)>& apply);
    // Crop-after-preview 0: F's fold-back at the end of a preview without image.
    void foldFocusAfterEmptyPreview(const std::shared_ptr<ZEZ1800_CropInfo>& focus);

    // ---- state, in the declared order
    // The 55 item slots.
    std::shared_ptr<NoFocusViewC1400> mImageSourceView;
    std::shared_ptr<NoFocusImageViewC1400> mImageSourceLineImage, mImageSourceDotImage, mImageSourceNumImage;
    std::shared_ptr<ZEZ1800_UI_ImageSourcePopup> mImageSourcePopup;
    std::shared_ptr<NoFocusViewC1400> mPreviewBtnView;
    std::shared_ptr<NoFocusImageViewC1400> mPreviewBtnLineImage, mPreviewBtnDotImage, mPreviewBtnNumImage;
    std::shared_ptr<ZEZ1800_UI_PreviewButton> mPreviewBtn;
    std::shared_ptr<NoFocusViewC1400> mDestinationView;
    std::shared_ptr<NoFocusImageViewC1400> mDestinationLineImage, mDestinationDotImage, mDestinationNumImage;
    std::shared_ptr<ZEZ1800_UI_DestinationPopup> mDestinationPopup;
    std::shared_ptr<NoFocusViewC1400> mOutputSizeView;
    std::shared_ptr<NoFocusImageViewC1400> mOutputSizeLineImage, mOutputSizeDotImage, mOutputSizeNumImage;
    std::shared_ptr<ZEZ1800_UI_OutputSizePopup> mOutputSizePopup;
    std::shared_ptr<ZEZ1800_UI_DirectionButton> mDirectionBtn;
    std::shared_ptr<NoFocusViewC1400> mAdjustCropView;
    std::shared_ptr<NoFocusImageViewC1400> mAdjustCropLineImage, mAdjustCropDotImage, mAdjustCropNumImage;
    std::shared_ptr<ZEZ1800_UI_AdjustCropText> mAdjustCropTxt;
    std::shared_ptr<NoFocusViewC1400> mImageCorrectView;
    std::shared_ptr<NoFocusImageViewC1400> mImageCorrectLineImage, mImageCorrectDotImage, mImageCorrectNumImage;
    std::shared_ptr<ZEZ1800_UI_ImageCorrectText> mImageCorrectTxt;
    std::shared_ptr<NoFocusViewC1400> mRemoveDustView;
    std::shared_ptr<ZEZ1800_UI_STD_CheckBox> mRemoveDustCbx;
    std::shared_ptr<NoFocusViewC1400> mReduceDustFAUView;
    std::shared_ptr<ZEZ1800_UI_STD_CheckBox> mReduceDustFAUCbx;
    std::shared_ptr<NoFocusViewC1400> mFadingCorrectView;
    std::shared_ptr<ZEZ1800_UI_STD_CheckBox> mFadingCorrectCbx;
    std::shared_ptr<NoFocusViewC1400> mLightCorrectView;
    std::shared_ptr<ZEZ1800_UI_STD_CheckBox> mLightCorrectCbx;
    std::shared_ptr<NoFocusViewC1400> mBookCorrectView;
    std::shared_ptr<ZEZ1800_UI_STD_CheckBox> mBookCorrectCbx;
    std::shared_ptr<NoFocusViewC1400> mAutoDocCorrectView;
    std::shared_ptr<ZEZ1800_UI_STD_CheckBox> mAutoDocCorrectCbx;
    std::shared_ptr<NoFocusViewC1400> mAutoPhotoCorrectView;
    std::shared_ptr<ZEZ1800_UI_STD_CheckBox> mAutoPhotoCorrectCbx;
    std::shared_ptr<NoFocusViewC1400> mColorPatternView;
    std::shared_ptr<ZEZ1800_UI_ColorPatternButton> mColorPatternBtn;
    std::shared_ptr<NoFocusViewC1400> mScanBtnView;
    std::shared_ptr<NoFocusImageViewC1400> mScanBtnLineImage, mScanBtnDotImage, mScanBtnNumImage;
    std::shared_ptr<NoFocusImageViewC1400> mScanBtnNumImage_ADF;
    std::shared_ptr<ZEZ1800_UI_ScanButton> mScanBtn;
    std::shared_ptr<ZEZ1800_UI_PushButton> mPrefBtn;
    std::shared_ptr<ZEZ1800_UI_PushButton> mCloseWindowBtn;
    std::shared_ptr<ZEZ1800_InfoDialog> mInfoDialog;
    bool mADFLayout = false;
    // mImageSource is the base's (the source pop-up's number, 0 ... 13).
    std::int32_t mDestination = 0;
    std::array<StdImgSrcSetting, 2> mImgSrcSetting{};
    bool mTabChanging = false;

    // ---- test hooks of the module's tests
    // What willChangeTo… answer (a tab change the tab refuses).
    bool mAllowChange = true;

    // --- sources ---
    // sources.cpp (the source pop-up), output_sizes.cpp (destination, output size, direction,
    // frame deletion, the automatic crop), settings.cpp (default and last settings).
    // Input sources: the pop-up's three transitions, each NO when the user
    // declined the confirmation.
    bool changeToPlaten(std::int32_t source);
    bool changeToFilm(std::int32_t source);
    bool changeToADF(std::int32_t source);
    static std::int32_t convColorAdjustFromImageSource(std::int32_t source);
    // The reference frame: the focused crop, else the template.
    ZEZ1800_CropInfo* referenceCrop() const;
    // The six remembered corrections of a crop into record 0 (platen, feeder) or 1 (film).
    void saveImgSrcSetting(std::int32_t record, const ZEZ1800_CropInfo& crop);
    // Output sizes and crop updates (output_sizes.cpp).
    void outputSizeDialogOpen();
    void updateCropByDestination(std::int32_t destination, ZEZ1800_CropInfo& crop, bool removeCropView);
    bool checkOutputSizeInPreview(std::int32_t outputSize, std::int32_t rotation, std::int32_t paperSize,
                                  const SSizeDouble& visible);
    void changeToFixedSize(const ZEZ1800_OutputSize& size, ZEZ1800_CropInfo& crop);
    void changeToFlexible(ZEZ1800_CropInfo& crop, bool removeCropView);
    void updateCropByDirection(ZEZ1800_CropInfo& crop);
    void updateCropByResolusion(std::int32_t resolution, ZEZ1800_CropInfo& crop);
    void deleteCrops();
    void deleteCropByAutoCrop();
    using ZEZ1800_BaseScanMode::setAutoCropRect;
    // The automatic-crop result of the preview model (the toolbar's button).
    void setAutoCropRect(ZEZ1800_PreviewInfo* model);
    // The output size of an entry in preview pixels, pixels taken at pixelDpi.
    SSizeDouble outputSizeInPreviewPixels(const ZEZ1800_OutputSize& size, double pixelDpi) const;
    // Whether w and h are exchanged for a crop of that paper size and rotation in visible.
    bool exchangesOrientation(const SSizeDouble& size, std::int32_t rotation, std::int32_t paperSize,
                              const SSizeDouble& visible) const;
    // The tone rule after a frame's size changed.
    void updateToneAfterSizeChange(ZEZ1800_CropInfo& crop, const ZEZ1800_CropInfo* base);
    // A choice of an output size (the pop-up's or the dialog's last one); NO when it does not fit
    // (message 1465). allThumbnails: every thumbnail's image is asked for at the end.
    bool applyOutputSize(std::int32_t outputSize, bool allThumbnails);
    // The settings of the focused frame into the template (a flexible frame deleted).
    void foldIntoTemplate(const ZEZ1800_CropInfo& crop);
    // Default and last settings (settings.cpp): the model file's "StandardMode" dictionary.
    cf::Dictionary readModelStandardMode() const;

private:
    template <class F>
    void visitItems(F&& f);
    // setValueInfoDialog's groups of rows, in its order.
    void showInfoDialogSizes(ZEZ1800_InfoDialog& d, const ZEZ1800_CropInfo& c) const;
    void showInfoDialogSourceAndOutput(ZEZ1800_InfoDialog& d, const ZEZ1800_CropInfo& c);
    void showInfoDialogCorrectionsWithPreview(ZEZ1800_InfoDialog& d, const ZEZ1800_CropInfo& c, bool autoDocModel);
    void showInfoDialogCorrectionsWithoutPreview(ZEZ1800_InfoDialog& d, const ZEZ1800_CropInfo& c, bool autoDocModel);
    bool ver(int generation) const;
    std::string toolTip(const char* key) const;
    void on(const void* object, NotificationHandler handler, const char* name);
    // The scan-module input source of a basic source number.
    static std::int32_t inputSourceOf(std::int32_t imageSource);
    // The focused crop, else the topmost (last) frame, else none.
    std::shared_ptr<ZEZ1800_CropInfo> focusOrTopCrop() const;
    // The preview request of the take-over and the window's opening.
    void postPreview(bool redraw, bool atStart, bool createCrop, std::int32_t status);
    void removeEveryCrop();
    // The end of both thumbnail switches: the preview reset, the toolbar, and a preview again when
    // one existed.
    void finishThumbnailSwitch();
    // One check-box row of the image-correction step at y.
    std::shared_ptr<ZEZ1800_UI_STD_CheckBox> createCheckRow(const char* ntf, const std::string& title,
                                                            const std::array<const char*, 3>& pictures, bool newFrames,
                                                            bool measureTitle, double y,
                                                            std::shared_ptr<NoFocusViewC1400>& row);
    // The step pictures of a row.
    void createStepPictures(double lineY, double lineHeight, double dotX, double dotY, bool dot3, const char* number,
                            std::shared_ptr<NoFocusImageViewC1400>& line, std::shared_ptr<NoFocusImageViewC1400>& dot,
                            std::shared_ptr<NoFocusImageViewC1400>& mark);
    double tabWidth() const;
    double tabHeight() const;
    std::vector<std::string> mPictureNames;
};
