// ZEZ1800_ThresholdDialog: the advanced mode's floating panel of the black-and-white threshold
// (0 ... 255) of the crops, an editing panel of the adjustment panel protocol (tag THRESHOLD)
// whose partners are the main window and the scan information panel. A number field, a stepper
// and a slider set the threshold of every selected crop (the template crop when the list is
// empty); the graph shows the gray histogram of the focused crop's uncorrected image with the
// threshold as a line. UIM360_ThresholdDialog is the older models' layout of the same panel.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/text_field.h"
#include "ui/controls/no_focus_controls.h"
#include "ui/module/adjust/protocol/panel_controls.h"
#include "ui/module/adjust/protocol/panel_protocol.h"
#include "ui/module/adjust/threshold/threshold_values.h"
#include "ui/module/base/localized_string.h"
#include "ui/module/models/crop_info.h"
#include "ui/module/views/widgets/dialogs/threshold_widgets.h"

namespace adjust {

// The texts and pictures of the panel, as the tables and the framework's bundle name them.
inline constexpr const char* kThresholdCaption = "THRESHOLD_CAPTION";
inline constexpr const char* kThresholdLevel = "THRESHOLD_LEVEL";
inline constexpr const char* kThresholdLight = "LIGHT";
inline constexpr const char* kThresholdDark = "THRESHOLD_DARK";
inline constexpr const char* kTTThresholdSlider = "TT_THRESHOLD_SLIDER";
inline constexpr const char* kTTThresholdResetBtn = "TT_PGTH_RESET_BTN";
inline constexpr const char* kTTThresholdCloseBtn = "TT_PGTH_CLOSE_BTN";

inline constexpr double kThresholdWidth = 220, kThresholdHeight = 400;
inline constexpr double kThresholdOlderHeight = 352;

namespace threshold {

// Counts the crop's uncorrected image into the graph at the buffer's own size (the image may come
// from the scanner with a size other than the corrected rectangle's). An image without pixels
// leaves the graph's counts and answers false; w and h get the size counted.
bool loadHistogram(const ZEZ1800_CropInfo& crop, ZEZ1800_UI_ThresholdGraph& graph, std::int32_t* w, std::int32_t* h);

}  // namespace threshold
}  // namespace adjust

class ZEZ1800_ThresholdDialog : public adjust::AdjustPanel, public ui::TextFieldDelegate {
public:
    // initThresholdDialog::::. Posts "getDSBundleLocalizePost" for its text lookup.
    static std::shared_ptr<ZEZ1800_ThresholdDialog> initThresholdDialog(const adjust::CropList* cropList,
                                                                        ZEZ1800_CropInfo* templateCrop,
                                                                        const ZEZ1800_UIScannerInfo* scannerInfo,
                                                                        ui::Window* parentWindow);
    ZEZ1800_ThresholdDialog(const adjust::CropList* cropList, ZEZ1800_CropInfo* templateCrop,
                            const ZEZ1800_UIScannerInfo* scannerInfo, ui::Window* parentWindow,
                            bool olderLayout = false);
    ~ZEZ1800_ThresholdDialog() override;

    // Builds the window with the advanced mode's content size and registers the observers.
    virtual void createThresholdDialog(const ui::Size& contentSize);
    // The crop list, whether the preview holds an image, the template crop and the preview's size.
    void updateThresholdDialog(const adjust::CropList* cropList, bool hasPreview, ZEZ1800_CropInfo* templateCrop,
                               const ui::Size& previewSize);
    void showWindow();
    void close();
    void willCloseDlg();

    // The panel's actions.
    void resetBtnClick();
    void closeBtnClick();

    // The views and the state, for the advanced mode's tests and the desk.
    ZEZ1800_UI_ThresholdInput& input() { return *mThresholdInput; }
    ZEZ1800_UI_ThresholdGraph& graph() { return *mGraphFrame; }
    NumberFieldC1400* field() const { return mThresholdInput->getNumberTxtF().get(); }
    NoFocusButtonC1400* resetButton() const { return mBtnReset.get(); }
    NoFocusButtonC1400* closeButton() const { return mBtnClose.get(); }
    DlgBackViewC1400* backgroundView() const { return mBackgroundView.get(); }
    ZEZ1800_UI_ThresholdText* lightLabel() const { return mLight.get(); }
    bool textChanged() const { return mTextChg != 0; }
    bool textAlert() const { return mTextAlert != 0; }
    // The size of the image whose histogram is shown.
    std::int32_t histogramWidth() const { return mWidth; }
    std::int32_t histogramHeight() const { return mHeight; }

    // The number field's delegate and the window's.
    void controlTextDidChange(ui::TextField* field) override;
    void controlTextDidEndEditing(ui::TextField* field, int movement) override;
    void windowDidResignKey(ui::Window*) override;
    bool windowShouldClose(ui::Window*) override;

protected:
    // The layout of one generation, from the background's bottom-left corner.
    struct Layout {
        ui::Rect background;  // x0 is added for a wider panel
        ui::Rect separator;   // on the content view; its width is W - 20
        ui::Rect graph, gradientBar, title, field, stepper, slider;
        ui::Rect whiteIcon, bar, blackIcon;
        const char *gradientPicture, *whitePicture, *barPicture, *blackPicture;
        bool labels;  // "LIGHT" and "THRESHOLD_DARK" at the ends of the slider
    };
    Layout mainLayout() const;
    virtual Layout layout() const { return mainLayout(); }
    virtual unsigned styleMask() const;
    virtual std::int32_t startValue() const {
        return mScannerInfo ? mScannerInfo->thresholdValue() : adjust::threshold::kOlderLayoutStart;
    }
    void build(const ui::Size& contentSize);
    // The text lookup, from the bundle the module names ("getDSBundleLocalizePost").
    void initLookup();

    void setMouseDownOnControl(bool on) override;
    void enableControls(bool on) override;
    void setEnabledToolTips() override;

private:
    std::string text(const char* key, const char* table) const;
    void buildButtons();
    void registerObservers();
    void makeFieldFirstResponder();
    void showValue(std::int32_t v);  // field, slider and stepper
    void moveGraph(std::int32_t v);  // the graph's line, redrawn
    void loadHistogram(ZEZ1800_CropInfo* crop);

    // Values.
    std::int32_t fieldValue() const;
    bool checkUpdateThresholdSelectedCrop(std::int32_t v) const;
    void setThresholdSelectedCrop();
    bool checkTheValue();
    void postFixPair();  // THRESHOLD_FIX_TO_MAIN, THRESHOLD_FIX_TO_DLG
    void changeCalls();  // value change with NO and the re-correction
    void postRemake() { postRemakeCropFromCorrection(false); }
    void postValueChange() { postDialogValueChangePostNotification_IsUpdateCropValue(false); }

    // Handlers.
    void textShouldBeginEdit(const ns::Notification&);
    void txtChg(const ns::Notification&);
    void stepperClick(const ns::Notification&);
    void stepperDownChk(const ns::Notification&);
    void stepperUp(const ns::Notification&);
    void sliderMove(const ns::Notification&);
    void sliderMoveChk(const ns::Notification&);
    void mouseUpOnSlider(const ns::Notification&);
    void dlgMouseDown(const ns::Notification&);
    void buttonDownChk(const ns::Notification& n);
    void makeKeyFromDialog(const ns::Notification&);
    void makeKeyFromMainWindow(const ns::Notification&);
    bool takeKeyAndResolve();  // both make-key requests; answers whether an edit was pending
    void valueFixes(const ns::Notification&);
    void endEditingAfterResign();

    adjust::TextLookup mLSobj;
    std::shared_ptr<DlgBackViewC1400> mSubContentView, mBackgroundView;
    std::unique_ptr<ZEZ1800_UI_ThresholdGraph> mGraphFrame;
    std::shared_ptr<DlgImageViewC1400> mHorizonImageView;
    std::unique_ptr<ZEZ1800_UI_ThresholdInput> mThresholdInput;
    std::unique_ptr<ZEZ1800_UI_ThresholdText> mLight, mDark;
    std::shared_ptr<DlgImageViewC1400> mBlackAndWhiteImageView, mWhiteIconImageView, mBlackIconImageView;
    std::shared_ptr<SeparatorC1400> mSeparator;
    std::shared_ptr<NoFocusButtonC1400> mBtnReset, mBtnClose;
    std::string mToolTip;
    std::uint8_t mHasPreview = 0;
    std::uint8_t mTextChg = 0;
    std::uint8_t mImageUpdateDone = 0;
    std::uint8_t mUpdateImageFlg = 0;
    std::uint8_t mNotMoveSliderFlg = 0;
    std::uint8_t mTextAlert = 0;
    std::int32_t mWidth = 0, mHeight = 0;
    SRectDouble mcropCorRect{};
};

// The older models' layout: a fixed utility panel of 220 x 352 without the end labels, whose field
// starts at 72. Its stepper writes the crops on release as the main layout's does.
class UIM360_ThresholdDialog : public ZEZ1800_ThresholdDialog {
public:
    static std::shared_ptr<UIM360_ThresholdDialog> initThresholdDialog(const adjust::CropList* cropList,
                                                                       ZEZ1800_CropInfo* templateCrop,
                                                                       const ZEZ1800_UIScannerInfo* scannerInfo,
                                                                       ui::Window* parentWindow);
    UIM360_ThresholdDialog(const adjust::CropList* cropList, ZEZ1800_CropInfo* templateCrop,
                           const ZEZ1800_UIScannerInfo* scannerInfo, ui::Window* parentWindow)
        : ZEZ1800_ThresholdDialog(cropList, templateCrop, scannerInfo, parentWindow, true) {}

protected:
    Layout layout() const override;
    unsigned styleMask() const override;
    std::int32_t startValue() const override { return adjust::threshold::kOlderLayoutStart; }
};
