// ZEZ1800_ColorBalanceDialog: the advanced mode's floating panel of the four colour-balance values
// of the crops (saturation and the cyan-red, magenta-green and yellow-blue balances, -127 ... 127
// each), an editing panel of the adjustment panel protocol (tag COLOR) that follows the brightness
// and contrast and the histogram panels. It shows the focused crop's values and writes each change
// into every selected crop, or into the template crop when the crop list is empty.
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
#include "ui/module/base/localized_string.h"
#include "ui/module/views/ui_color_balance_text.h"
#include "ui/module/views/ui_textf_step.h"
#include "ui/module/views/widgets/dialogs/pixel_value_views.h"

namespace adjust {

// The texts and pictures of the panel, as the tables and the framework's bundle name them.
inline constexpr const char* kColorBalanceCaption = "COLOR_BALANCE_CAPTION";
inline constexpr const char* kDefaultsBtn = "DEFAULTS_BTN";
inline constexpr const char* kCloseBtn = "CLOSE_BTN";
inline constexpr const char* kTTSaturationSlider = "TT_SATURATION_SLIDER";
inline constexpr const char* kTTColorBalanceSlider = "TT_COLOR_BALANCE_SLIDER";
inline constexpr const char* kTTColorBalanceDefaultsBtn = "TT_COLOR_BALANCE_DEFAULTS_BTN";
inline constexpr const char* kTTColorBalanceCloseBtn = "TT_COLOR_BALANCE_CLOSE_BTN";

// The background's size that the rows are laid out on.
inline constexpr double kColorBalanceWidth = 220, kColorBalanceHeight = 400;
// A pre-1400 caption wider than this is drawn by the title view.
inline constexpr double kTitleViewThreshold = 182;
inline constexpr std::size_t kColorBalanceFieldLength = 4;

}  // namespace adjust

class ZEZ1800_ColorBalanceDialog : public adjust::AdjustPanel, public ui::TextFieldDelegate {
public:
    // The rows in the member order of ColorBalanceValues.
    enum Row : int { kChroma = 0, kCyanRed = 1, kMagentaGreen = 2, kYellowBlue = 3 };
    static constexpr int kRowCount = 4;

    // initColorBalanceDialog::::. Posts "getDSBundleLocalizePost" for its text lookup.
    static std::shared_ptr<ZEZ1800_ColorBalanceDialog> initColorBalanceDialog(const adjust::CropList* cropList,
                                                                              ZEZ1800_CropInfo* templateCrop,
                                                                              const ZEZ1800_UIScannerInfo* scannerInfo,
                                                                              ui::Window* parentWindow);
    ~ZEZ1800_ColorBalanceDialog() override;

    // Builds the window with the advanced mode's content size and registers the observers.
    void createColorBalanceDialog(const ui::Size& contentSize);
    void showColorBalanceDialog();
    void closeColorBalanceDialog();
    void updateColorBalanceDialog(const adjust::CropList* cropList, ZEZ1800_CropInfo* templateCrop);
    ui::Panel* getWindow() const { return window(); }
    void willCloseDlg();

    // The panel's actions.
    void resetBtnClick();
    void closeBtnClick();

    // The views, for the advanced mode's tests and the desk.
    ZEZ1800_UI_TextF_Step& rowWidget(int row) { return *mRows[row].widget; }
    NoFocusButtonC1400* resetButton() const { return mBtnReset.get(); }
    NoFocusButtonC1400* closeButton() const { return mBtnClose.get(); }
    DlgBackViewC1400* backgroundView() const { return mBackgroundView.get(); }
    DlgImageViewC1400* barView(int row) const { return mRows[row].barView.get(); }
    ZEZ1800_WindowTitleView* windowTitleView() const { return mWindowTitleView.get(); }
    bool textChanged(int row) const { return mRows[row].txtChg != 0; }
    bool alert(int row) const { return mRows[row].alert != 0; }

    // The text field delegate (the four number fields).
    void controlTextDidChange(ui::TextField* field) override;
    void controlTextDidEndEditing(ui::TextField* field, int movement) override;
    void windowDidResignKey(ui::Window*) override;
    void endEditingAfterResign();

    ZEZ1800_ColorBalanceDialog(const adjust::CropList* cropList, ZEZ1800_CropInfo* templateCrop,
                               const ZEZ1800_UIScannerInfo* scannerInfo, ui::Window* parentWindow);

protected:
    void setMouseDownOnControl(bool on) override;
    void closeGatesForMain() override;
    void repaintOnBecomeKey() override;
    void enableControls(bool on) override;
    void setEnabledToolTips() override;

private:
    struct RowState {
        std::unique_ptr<ZEZ1800_UI_TextF_Step> widget;
        std::unique_ptr<ZEZ1800_UI_ColorBalanceText> lowText, highText;
        std::shared_ptr<DlgImageViewC1400> barView, lowView, highView;
        std::string toolTip;
        std::uint8_t txtChg = 0;  // mChromaTxtChg ... mYellowBlueTxtChg
        std::uint8_t alert = 0;   // mText1Alert ... mText4Alert
    };

    std::string text(const char* key, const char* table) const;
    void buildWindow(const ui::Size& contentSize);
    void buildTitle();
    void buildRow(int row, double x0);
    void buildButtons();
    void registerObservers();
    int rowOfField(const void* field) const;
    int rowOfControl(const ns::Notification& n, int which) const;
    int firstPendingRow() const;
    NumberFieldC1400* field(int row) const { return mRows[row].widget->getNumberTxtF().get(); }
    void makeFieldFirstResponder(int row);
    void putValue(int row, std::int32_t v);  // field, stepper and slider

    // Values.
    void updateValue(std::int32_t chroma, std::int32_t cyanRed, std::int32_t magentaGreen, std::int32_t yellowBlue);
    std::int32_t rowValue(int row) const;
    std::int32_t focusedMember(int row) const;
    bool checkUpdateSelectedCrop(int row) const;
    void setSelectedCrop(int row);
    bool checkRow(int row);
    bool resolve(int row);                 // clears the row's pending flag and checks it: valid or not
    void postFixPair(bool controlSetYes);  // X_FIX_TO_MAIN, X_FIX_TO_DLG (and "CONTROL_SET_YES")
    void resetValue();
    void changeCalls();  // postDialogValueChange (NO) and the re-rendering request

    // Handlers.
    void textShouldBeginEdit(const ns::Notification& n);
    void changeForSlider(const ns::Notification& n);
    void changeForStepperUp(const ns::Notification& n);
    void mouseUpOnSlider(const ns::Notification& n);
    void txtChg(const ns::Notification& n);
    void sliderMoveChk(const ns::Notification& n);
    void stepperDownChk(const ns::Notification& n);
    void buttonDownChk(const ns::Notification& n);
    void dlgMouseDown(const ns::Notification& n);
    void makeKeyFromDialog(const ns::Notification& n);
    void makeKeyFromMainWindow(const ns::Notification& n);
    void takeKeyAndResolve(bool fromMain);  // both make-key requests
    void valueFixes(const ns::Notification& n);

    adjust::TextLookup mLSobj;
    std::shared_ptr<DlgBackViewC1400> mSubContentView, mBackgroundView;
    std::shared_ptr<ZEZ1800_WindowTitleView> mWindowTitleView;
    std::array<RowState, kRowCount> mRows;
    std::shared_ptr<SeparatorC1400> mSeparator;
    std::shared_ptr<NoFocusButtonC1400> mBtnReset, mBtnClose;
    std::uint8_t mUpdateImageFlg = 0;
    std::uint8_t mNotMoveSliderFlg = 0;
    std::uint8_t mImageUpdateDone = 0;
};
