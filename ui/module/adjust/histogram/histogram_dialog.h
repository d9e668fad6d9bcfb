// ZEZ1800_HistogramDialog: the advanced mode's floating panel of the black, middle, white and
// gray-balance points of the crops, per channel, over the histogram of the focused crop's image
// before correction. An editing panel of the adjustment panel protocol (tag HIST) that follows the
// colour balance and the brightness and contrast panels. Points are set by typing, by dragging
// the three knobs or with the four eyedroppers, whose picks the advanced mode hands in; every
// accepted change goes into the selected crops (the template crop when the list is empty).
// UIM360_HistogramDialog is the older layout of models before the 1200 generation.
//
// The point rules, the knob geometry and the pick arithmetic are point_rules.h; this class keeps
// the views, the pending-edit flags and the traffic.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/cf/value.h"
#include "platform/ui/text_field.h"
#include "ui/controls/number_fields.h"
#include "ui/controls/point_knobs.h"
#include "ui/module/adjust/histogram/point_rules.h"
#include "ui/module/adjust/protocol/panel_controls.h"
#include "ui/module/adjust/protocol/panel_protocol.h"
#include "ui/module/base/localized_string.h"
#include "ui/module/views/tone_graphs.h"
#include "ui/module/views/widgets/dialogs/histogram_widgets.h"
#include "ui/module/views/widgets/dialogs/pixel_value_views.h"

namespace hist {

// The names the panel posts to the advanced mode about its eyedroppers.
inline constexpr const char* kSpoitToolStartPost = "SpoitToolStartPost";
inline constexpr const char* kSpoitToolStopPost = "SpoitToolStopPost";

// The eyedropper modes as getSpoitButtonState reports them.
inline constexpr std::int32_t kSpoitBlack = 11, kSpoitMid = 12, kSpoitWhite = 13, kSpoitGray = 12, kSpoitNone = -1;

// Texts of the table "UserInterface".
inline constexpr const char* kHistCaption = "HIST_CAPTION";
inline constexpr const char* kChannelPopupTitle = "CHANNEL_POPUP_TITLE";
inline constexpr const char* kMaster = "MASTER";
inline constexpr const char* kGray = "GRAY";
inline constexpr const char* kRed = "RED";
inline constexpr const char* kGreen = "GREEN";
inline constexpr const char* kBlue = "BLUE";
inline constexpr const char* kRed1400 = "RED_1400";
inline constexpr const char* kGreen1400 = "GREEN_1400";
inline constexpr const char* kBlue1400 = "BLUE_1400";
inline constexpr const char* kHistGrayBalance = "HIST_GRAYBALANCE";
inline constexpr const char* kHistRLabel = "HIST_R_LABEL";
inline constexpr const char* kHistGLabel = "HIST_G_LABEL";
inline constexpr const char* kHistBLabel = "HIST_B_LABEL";
inline constexpr const char* kHistKLabel = "HIST_K_LABEL";
inline constexpr const char* kHistKLabel1500 = "HIST_K_LABEL_1500";
inline constexpr const char* kDefaultsBtn = "DEFAULTS_BTN";
inline constexpr const char* kCloseBtn = "CLOSE_BTN";
// Texts of the table "ToolTips".
inline constexpr const char* kTTChannel = "TT_CHANNELCB";
inline constexpr const char* kTTShadow = "TT_PGHS_SHADOW_BTN";
inline constexpr const char* kTTMidtone = "TT_PGHS_MIDTONE_BTN";
inline constexpr const char* kTTHilight = "TT_PGHS_HILIGHT_BTN";
inline constexpr const char* kTTGrayBalance = "TT_PGHS_GRAY_BALANCE_BTN";
inline constexpr const char* kTTReset = "TT_PGHS_RESET_BTN";
inline constexpr const char* kTTClose = "TT_PGHS_CLOSE_BTN";

// The background the controls are laid out on.
inline constexpr double kPanelWidth = 220, kPanelHeight = 400;

using adjust::isColourMode;
using adjust::isGrayMode;

}  // namespace hist

class ZEZ1800_HistogramDialog : public adjust::AdjustPanel, public ui::TextFieldDelegate {
public:
    // The eyedroppers in the order the panel looks for the one that is on.
    enum Spoit : int { kSpoitBlackBtn = 0, kSpoitMidBtn = 1, kSpoitWhiteBtn = 2, kSpoitGrayBtn = 3 };

    // initHistogramDialog:::::. Posts "getDSBundleLocalizePost" for its text lookup.
    static std::shared_ptr<ZEZ1800_HistogramDialog> initHistogramDialog(const adjust::CropList* cropList,
                                                                        ZEZ1800_CropInfo* templateCrop, bool hasPreview,
                                                                        const ZEZ1800_UIScannerInfo* scannerInfo,
                                                                        ui::Window* parentWindow);
    ~ZEZ1800_HistogramDialog() override;

    // Builds the window with the advanced mode's content size and registers the observers.
    void createHistoDialog(const ui::Size& contentSize);
    void showWindow();
    void close();
    void setColorMode(std::int32_t mode);
    void updateHistDialog(ZEZ1800_CropInfo* templateCrop, const adjust::CropList* cropList, bool hasPreview,
                          const ui::Size& previewSize);
    void pixelValueSet(const cf::Dictionary& values);
    void willCloseDlg();
    std::int32_t getSelectChanel() const { return mSelectedChannel; }
    void setSelectChanel(std::int32_t channel) { mSelectedChannel = channel; }
    void resetSelectChanel() { mSelectedChannel = 0; }

    // The eyedropper protocol of the advanced mode.
    void spoitValueSet(const cf::Dictionary& values);
    std::int32_t getSpoitButtonState() const;
    void spoitToolStop();

    // The buttons' actions.
    void onEnterBlackBtn() { onEnterSpoit(kSpoitBlackBtn); }
    void onEnterMidBtn() { onEnterSpoit(kSpoitMidBtn); }
    void onEnterWhiteBtn() { onEnterSpoit(kSpoitWhiteBtn); }
    void onEnterGrayBtn() { onEnterSpoit(kSpoitGrayBtn); }
    void resetBtnClick();
    void closeBtnClick();

    // The views, for the advanced mode's tests and the desk.
    NumberFieldC1400* field(hist::Point p) const { return mFields[static_cast<int>(p)].get(); }
    ui::View* knob(hist::Point p) const { return mKnobs[static_cast<int>(p)].get(); }
    NoFocusButtonC1400* spoitButton(int i) const { return mSpoits[i].get(); }
    NoFocusButtonC1400* resetButton() const { return mBtnReset.get(); }
    NoFocusButtonC1400* closeButton() const { return mBtnClose.get(); }
    ZEZ1800_UI_HistoChannel& channelPopup() { return mChannelPopup; }
    ZEZ1800_UI_HistogramGraph& graph() { return mGraph; }
    DlgBackViewC1400* backgroundView() const { return mBackgroundView.get(); }
    ZEZ1800_FRPixelValueView* colorReadout() const { return mColorPixelValueView.get(); }
    ZEZ1800_FRPixelValueView* grayReadout() const { return mGrayPixelValueView.get(); }
    const ChannelValues& grayPoint() const { return mGrayPt; }
    bool textChanged(hist::Point p) const { return mTxtChg[static_cast<int>(p)] != 0; }

    // The text field delegate (the three number fields) and the window delegate's own steps.
    void controlTextDidChange(ui::TextField* field) override;
    void controlTextDidEndEditing(ui::TextField* field, int movement) override;
    void windowDidResignKey(ui::Window*) override;
    void windowWillClose(ui::Window*) override;

    ZEZ1800_HistogramDialog(const adjust::CropList* cropList, ZEZ1800_CropInfo* templateCrop, bool hasPreview,
                            const ZEZ1800_UIScannerInfo* scannerInfo, ui::Window* parentWindow,
                            bool olderLayout = false);

protected:
    // The text lookup in the data source's bundle ("getDSBundleLocalizePost").
    void bindStrings();
    void setMouseDownOnControl(bool on) override;
    void repaintOnBecomeKey() override;
    void enableControls(bool on) override;
    void setEnabledToolTips() override;

private:
    enum class Outcome { None, Accepted, Refused };

    std::string text(const char* key, const char* table) const;
    bool is1500() const;
    void buildWindow(const ui::Size& contentSize);
    void buildControls();
    // buildControls' groups, in its order.
    void buildBackground();
    void buildChannelRow();
    void buildGraph();
    void buildPointKnobs();
    void buildPointFields();
    void buildSpoitButtons();
    void buildReadouts();
    void buildSeparatorsAndButtons();
    void registerObservers();
    int indexOf(const void* object, const std::shared_ptr<NumberFieldC1400> (&fields)[3]) const;
    int pendingField() const;
    void markEdited(int which);

    // Values of the fields and the focused crop.
    std::int32_t fieldValue(hist::Point p) const;
    void putField(hist::Point p, std::int32_t v);
    hist::Points fieldPoints() const;
    ZEZ1800_CropInfo* sourceCrop() const;
    adjust::CropList emptyList() const { return {}; }
    std::vector<ZEZ1800_CropInfo*> targets() const;
    std::int32_t popupIndex() const;

    // Knobs.
    double knobX(hist::Point p) const;
    void moveKnob(hist::Point p, double x);
    void setBlackPoint();
    void setMidPoint();
    void setWhitePoint();
    void setSliderSelectedCrop();
    void redrawKnobTrack();
    void redrawGraph();
    void takeFirstValues();
    void perMidCalc(bool whiteEnd);
    void synchroMidPointSet(bool whiteEnd);
    void movingPoint(hist::Point p);
    bool isKnob(const void* object) const;
    hist::Point knobOf(const ns::Notification& n) const;
    double pointerPosition() const;

    // Crops.
    void setBlkMidWhtSelectedCrop();
    void graphPoints(const HistogramPoints& h);

    // Pending edits.
    bool checkValue(hist::Point p);
    // The value of the point that the source crop stores for the pop-up's channel.
    std::int32_t storedValue(hist::Point p) const;
    Outcome resolve(int& which);
    void commonSteps(hist::Point p);
    void makeFieldFirstResponder(hist::Point p);
    void postFixPair(bool toMain, bool controlSetYes);
    void postImageUpdate();  // "FINALREVIEW_UPDATE", the value-change notice with NO, the remake request
    bool checkTheValue();
    void takeKeyAndResolve(bool fromMain);
    void reset();
    void spoitBtnReflesh();
    void onEnterSpoit(int which);
    int onSpoit() const;  // the first eyedropper that is on, -1 when none
    void switchOffSpoits(int except);
    void finishPick(hist::Point p);
    void clearReadout();

    // Handlers.
    void popupBtnClick(const ns::Notification& n);
    void popupBtnMouseDown(const ns::Notification& n);
    void showAlertDialog(const ns::Notification& n);
    void textShouldBeginEdit(const ns::Notification& n);
    void buttonDownChk(const ns::Notification& n);
    void dlgMouseDown(const ns::Notification& n);
    void mouseDownOnPoint(const ns::Notification& n);
    void mouseDragOnPoint(const ns::Notification& n);
    void mouseUpOnPoint(const ns::Notification& n);
    void displayReflesh(const ns::Notification& n);
    void makeKeyFromDialog(const ns::Notification& n);
    void makeKeyFromMainWindow(const ns::Notification& n);
    void valueFixes(const ns::Notification& n);

    bool mOlder;
    adjust::TextLookup mLSobj;
    std::shared_ptr<DlgBackViewC1400> mSubContentView, mBackgroundView;
    ZEZ1800_UI_HistoChannel mChannelPopup;
    ZEZ1800_UI_HistogramGraph mGraph;
    std::shared_ptr<ZEZ1800_GraphFrame> mFrame;
    std::shared_ptr<DlgImageViewC1400> mVerticalView, mHorizonView, mColorPicture;
    std::shared_ptr<ui::View> mKnobTrack;
    std::shared_ptr<qlcommon::PointKnob> mKnobs[3];
    std::shared_ptr<NumberFieldC1400> mFields[3];
    std::shared_ptr<NoFocusButtonC1400> mSpoits[4];
    std::shared_ptr<ui::TextField> mGrayBalanceLabel;
    std::shared_ptr<ZEZ1800_FRPixelValueView> mColorPixelValueView, mGrayPixelValueView;
    std::shared_ptr<SeparatorC1400> mUpperSeparator, mLowerSeparator;
    std::shared_ptr<NoFocusButtonC1400> mBtnReset, mBtnClose;
    std::string mToolTips[7];  // pop-up, the four eyedroppers, Defaults, Close

    bool mHasPreview;
    std::int32_t popupSelected = 3;
    std::int32_t popupChannel = 0;
    std::int32_t mSelectedChannel = 0;
    ChannelValues mGrayPt = hist::neutralGray();
    ui::Size mPrevSize;
    std::uint8_t mImageUpdateDone = 0, mUpdateImageFlg = 0, mPrvImgUpdate = 1, mNotMoveSliderFlg = 0;
    std::uint8_t mTxtChg[3] = {}, mAlert[3] = {};
    bool mDragIgnored = false;
    double mStartX = 0;
    hist::Points mFirst;
    float mPerBlkToMid = 0, mPerMidToWht = 0;
};

class UIM360_HistogramDialog : public ZEZ1800_HistogramDialog {
public:
    static std::shared_ptr<UIM360_HistogramDialog> initHistogramDialog(const adjust::CropList* cropList,
                                                                       ZEZ1800_CropInfo* templateCrop, bool hasPreview,
                                                                       const ZEZ1800_UIScannerInfo* scannerInfo,
                                                                       ui::Window* parentWindow);
    UIM360_HistogramDialog(const adjust::CropList* cropList, ZEZ1800_CropInfo* templateCrop, bool hasPreview,
                           const ZEZ1800_UIScannerInfo* scannerInfo, ui::Window* parentWindow)
        : ZEZ1800_HistogramDialog(cropList, templateCrop, hasPreview, scannerInfo, parentWindow, true) {}
};
