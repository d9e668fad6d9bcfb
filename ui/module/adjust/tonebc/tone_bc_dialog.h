// ZEZ1800_ToneBCDialog: the advanced mode's floating panel of the brightness and the contrast of
// the crops (-127 ... 127, per channel: master or gray, red, green, blue), an editing panel of the
// adjustment panel protocol (tag TONEBC) that follows the histogram and the colour balance panels.
// It shows the focused crop's values with their curves and writes each change into every selected
// crop, or into the template crop when the crop list is empty. Its fold button hides the graph
// (content state 1, the reduced height), the zoom button collapses it to the title bar.
//
// UIM360_ToneBCDialog is the older models' layout: shorter rows, no colour balance panel to follow.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/box.h"
#include "platform/ui/text_field.h"
#include "ui/controls/no_focus_controls.h"
#include "ui/module/adjust/protocol/panel_controls.h"
#include "ui/module/adjust/protocol/panel_protocol.h"
#include "ui/module/adjust/tonebc/tone_bc_values.h"
#include "ui/module/adjust/tonebc/tone_panel_support.h"
#include "ui/module/base/localized_string.h"
#include "ui/module/views/widgets/dialogs/tone_widgets.h"

namespace adjust {

// The texts of the panel, as the tables name them.
inline constexpr const char* kBCCaption = "BC_CAPTION";
inline constexpr const char* kBCLabelBright = "BC_LABEL_BRIGHT";
inline constexpr const char* kBCLabelContrst = "BC_LABEL_CONTRST";
inline constexpr const char* kBCLowLabel = "BC_LOW_LABEL";
inline constexpr const char* kBCHighLabel = "BC_HIGH_LABEL";
inline constexpr const char* kDark = "DARK";
inline constexpr const char* kBright = "BRIGHT";
inline constexpr const char* kWeak = "WEAK";
inline constexpr const char* kStrong = "STRONG";
inline constexpr const char* kTTPgbcFoldBtn = "TT_PGBC_FOLD_BTN";
inline constexpr const char* kTTBrightnessSlider = "TT_BRIGHTNESS_SLIDER";
inline constexpr const char* kTTContlastSlider = "TT_CONTLAST_SLIDER";
inline constexpr const char* kTTPgbcResetBtn = "TT_PGBC_RESET_BTN";
inline constexpr const char* kTTPgbcCloseBtn = "TT_PGBC_CLOSE_BTN";

// The column the controls lie on, and the graph area the fold button hides.
inline constexpr double kToneBCColumnWidth = 220, kToneBCColumnHeight = 400;
inline constexpr double kToneBCGraphAreaHeight = 172;

}  // namespace adjust

class ZEZ1800_ToneBCDialog : public adjust::AdjustPanel, public ui::TextFieldDelegate {
public:
    enum Field : int { kBrightness = 0, kContrast = 1 };
    static constexpr int kFieldCount = 2;

    // initToneBCDialog:::::. Posts "getDSBundleLocalizePost" for its text lookup.
    static std::shared_ptr<ZEZ1800_ToneBCDialog> initToneBCDialog(const adjust::CropList* cropList,
                                                                  ZEZ1800_CropInfo* templateCrop,
                                                                  const ZEZ1800_UIScannerInfo* scannerInfo,
                                                                  ui::Window* parentWindow,
                                                                  double userSpaceScaleFactor);
    ZEZ1800_ToneBCDialog(const adjust::CropList* cropList, ZEZ1800_CropInfo* templateCrop,
                         const ZEZ1800_UIScannerInfo* scannerInfo, ui::Window* parentWindow,
                         double userSpaceScaleFactor, bool olderLayout = false);
    ~ZEZ1800_ToneBCDialog() override;

    // Builds the window with the advanced mode's content size and registers the observers.
    void createToneBCDialog(const ui::Size& contentSize);
    void setColorMode(std::int32_t colorMode);
    void updateToneBCDialog(const adjust::CropList* cropList, ZEZ1800_CropInfo* templateCrop);
    void willCloseDlg();
    bool isOpened() const { return mChgBtnOnOffState != 0; }
    void setOpend(bool opened);
    std::int32_t getSelectChanel() const { return mToneBCChannel; }
    void setSelectChanel(std::int32_t channel) { mToneBCChannel = channel; }
    void resetSelectChanel() { mToneBCChannel = 0; }
    void showWindow() {
        if (mWindow) mWindow->makeKeyAndOrderFront();
    }
    void close() {
        if (mWindow) mWindow->close();
    }
    void resetDropDownList();

    // The panel's actions.
    void resetBtnClick();
    void closeBtnClick();
    void changeBtnClick();

    // The window delegate and the number fields' delegate.
    bool windowShouldZoom(ui::Window*, const ui::Rect& newFrame) override;
    void windowDidResignKey(ui::Window*) override;
    void controlTextDidChange(ui::TextField* field) override;
    void controlTextDidEndEditing(ui::TextField* field, int movement) override;
    void endEditingAfterResign();

    // The views, for the tests and the desk.
    ZEZ1800_UI_ToneBCInput& input(int f) { return *mInputs[f].widget; }
    ZEZ1800_UI_ToneBCChannel& channelPopup() { return *mChannelPopupBtn; }
    ZEZ1800_UI_ToneBCGraph& graph() { return *mGraphFrame; }
    NoFocusButtonC1400* resetButton() const { return mResetBtn.get(); }
    NoFocusButtonC1400* closeButton() const { return mCloseBtn.get(); }
    NoFocusButtonC1400* foldButton() const { return mChangeBtn.get(); }
    DlgBackViewC1400* backgroundView() const { return mBackgroundView.get(); }
    DlgBackViewC1400* graphAreaView() const { return mGraphAreaView.get(); }
    bool textChanged(int f) const { return mInputs[f].txtChg != 0; }
    bool alert(int f) const { return mInputs[f].alert != 0; }
    double userSpaceScaleFactor() const { return mUserSpaceScaleFactor; }

protected:
    // The rows' places: the main layout's, or the older one's.
    struct Layout;
    virtual const Layout& layout() const;

    void setMouseDownOnControl(bool on) override;
    void repaintOnBecomeKey() override;
    void enableControls(bool on) override;
    void setEnabledToolTips() override;

    // Asks the module for the data source's bundle ("getDSBundleLocalizePost") and binds the
    // text lookup to it.
    void adoptTextLookup();
    std::string text(const char* key, const char* table) const;
    bool olderLayout() const { return mOlderLayout; }

private:
    struct InputRow {
        std::unique_ptr<ZEZ1800_UI_ToneBCInput> widget;
        std::unique_ptr<ZEZ1800_UI_ToneBCText> lowText, highText;
        std::shared_ptr<DlgImageViewC1400> barView, lowView, highView;
        std::uint8_t txtChg = 0;  // textField1Chg, textField2Chg
        std::uint8_t alert = 0;   // mText1Alert, mText2Alert
    };

    void buildWindow(const ui::Size& contentSize);
    void buildChannelRow();
    void buildGraphArea();
    void buildInputRow(int f);
    void buildButtons();
    void registerObservers();
    void fillChannelItems(std::int32_t colorMode);
    void setFoldPicture();

    adjust::tonebc::Quantity quantityOf(int f) const {
        return f == kBrightness ? adjust::tonebc::Quantity::Brightness : adjust::tonebc::Quantity::Contrast;
    }
    std::vector<ZEZ1800_CropInfo*> targets() const;
    int fieldOf(const void* object) const;
    int stepperOf(const void* object) const;
    int sliderOf(const void* object) const;
    int pendingField() const;
    NumberFieldC1400* field(int f) const { return mInputs[f].widget->getNumberTxtF().get(); }
    std::int32_t fieldValue(int f) const;
    void makeFieldFirstResponder(int f);
    void putValue(int f, std::int32_t v);  // field, stepper and slider
    void updateToneBCValue(std::int32_t brightness, std::int32_t contrast);
    void showGraphValues(const ToneBCValues& v);

    // Values.
    bool checkField(int f);
    bool checkUpdateSelectedCrop(int f) const;
    void setSelectedCrop(int f);
    void report();  // a change without the change test, and the re-correction
    void updateGraphByTextFieldValue();

    // Resolving a pending edit.
    void resolvePending(adjust::tonebc::Trigger t);

    // Handlers.
    void popupBtnClick(const ns::Notification& n);
    void popupBtnMouseDown(const ns::Notification& n);
    void sliderMove(const ns::Notification& n);
    void sliderMoveChk(const ns::Notification& n);
    void textShouldBeginEdit(const ns::Notification& n);
    void showAlertDialog(const ns::Notification& n);
    void stepperClick(const ns::Notification& n);
    void stepperDownChk(const ns::Notification& n);
    void stepperUp(const ns::Notification& n);
    void mouseUpOnSlider(const ns::Notification& n);
    void buttonDownChk(const ns::Notification& n);
    void dlgMouseDown(const ns::Notification& n);
    void makeKeyFromDialog(const ns::Notification& n);
    void valueFixes(const ns::Notification& n);
    void makeKeyFromMainWindow(const ns::Notification& n);

    bool mOlderLayout;
    double mUserSpaceScaleFactor;  // stored for the advanced mode; the panel draws in points
    adjust::TextLookup mLSobj;
    std::shared_ptr<DlgBackViewC1400> mSubContentView, mBackgroundView;
    std::unique_ptr<ZEZ1800_UI_ToneBCChannel> mChannelPopupBtn;
    std::shared_ptr<NoFocusButtonC1400> mChangeBtn;
    std::shared_ptr<DlgBackViewC1400> mGraphAreaView;
    std::unique_ptr<ZEZ1800_UI_ToneBCGraph> mGraphFrame;
    std::shared_ptr<ZEZ1800_GraphFrame> mFrame;
    std::shared_ptr<DlgImageViewC1400> mHorizonImageView, mVerticalImageView;
    std::array<InputRow, kFieldCount> mInputs;
    std::shared_ptr<SeparatorC1400> mSeparator;
    std::shared_ptr<NoFocusButtonC1400> mResetBtn, mCloseBtn;

    std::int32_t popupSelected = 3;
    std::int32_t mToneBCChannel = 0;
    std::uint8_t mUpdateImageFlg = 0;
    std::uint8_t mNotMoveSliderFlg = 0;
    std::uint8_t mImageUpdateDone = 0;
    std::uint8_t mChgBtnOnOffState = 1;
};

class UIM360_ToneBCDialog : public ZEZ1800_ToneBCDialog {
public:
    static std::shared_ptr<UIM360_ToneBCDialog> initToneBCDialog(const adjust::CropList* cropList,
                                                                 ZEZ1800_CropInfo* templateCrop,
                                                                 const ZEZ1800_UIScannerInfo* scannerInfo,
                                                                 ui::Window* parentWindow, double userSpaceScaleFactor);
    UIM360_ToneBCDialog(const adjust::CropList* cropList, ZEZ1800_CropInfo* templateCrop,
                        const ZEZ1800_UIScannerInfo* scannerInfo, ui::Window* parentWindow,
                        double userSpaceScaleFactor);

protected:
    const Layout& layout() const override;
};
