/*
 * Runs the panel on which a crop's black, mid, white and gray points are set by typed numbers,
 * dragged knobs or eyedroppers. The three number fields hold the working values of the selected
 * channel: knobs are placed from them, and setBlkMidWhtSelectedCrop copies them into the record of
 * each target crop and then into the graph. An unsettled edit is marked in mTxtChg, and the press,
 * key and close paths settle it, mostly through resolve, before they go on. Notifications then
 * tell the other panels and the main window to fix their state and update the image. An init
 * function has to come first and createHistoDialog second, because the button actions need a
 * shared owner and the other methods need the controls.
 */
#include "ui/module/adjust/histogram/histogram_dialog.h"

#include <algorithm>
#include <cmath>

#include "platform/ns/run_loop.h"
#include "platform/ui/application.h"
#include "platform/ui/event.h"
#include "platform/ui/image.h"
#include "platform/ui/image_file.h"
#include "ui/controls/notification_names.h"
#include "ui/module/adjust/histogram/pixel_values.h"
#include "ui/module/adjust/protocol/panel_controls.h"
#include "ui/module/base/module_names.h"
#include "ui/module/base/uim_bundle.h"
#include "ui/module/views/image_data_process_panel.h"
#include "ui/module/views/widgets/dialogs/dialog_names.h"
#include "ui/module/views/widgets/widget_names.h"

namespace {

using Dialog = ZEZ1800_HistogramDialog;
using hist::Point;

constexpr const char* kUI = uim::names::kUserInterfaceTable;
constexpr const char* kTT = zez1800::widgets::kToolTipsTable;

// The y of each control in the two layouts (x, width and height are the same).
struct LayoutY {
    double channelTitle, popup, graphFrame, graphView, vertical, horizontal, knobs, fields, spoits, grayLabel,
        graySpoit, upperSeparator, colorPicture, readouts, lowerSeparator;
};
// These rows are filled by position, so a member added to LayoutY must be added at the same place
// in both. The fourth number, for instance, is graphView: 212 in the newer layout and 164 in the
// older.
constexpr LayoutY kNewerY = {377, 371, 211, 212, 211, 198, 188, 156, 155, 128, 125, 111, 92, 88, 34};
constexpr LayoutY kOlderY = {328, 323, 163, 164, 163, 150, 140, 108, 107, 80, 77, 63, 42, 40, 34};

// Index 0 is black, 1 is mid and 2 is white here, and in the field, knob, mTxtChg and mAlert
// arrays as well, so one number from idx serves for them all.
constexpr double kKnobOriginX[3] = {hist::kBlackOriginX, hist::kMidOriginX, hist::kWhiteOriginX};
constexpr double kFieldX[3] = {44, 104, 164};
constexpr double kSpoitX[3] = {20, 80, 140};

// Pictures: the 1500 generation's, then the older ones.
struct SpoitPictures {
    const char* newer;
    const char* older;
};
constexpr SpoitPictures kKnobPictures[3] = {{"DRAGPOINT_BLK.tiff", "DragBlkPoint"},
                                            {"DRAGPOINT_GRAY.tiff", "DragGrayPoint"},
                                            {"DRAGPOINT_WHT.tiff", "DragWhtPoint"}};
constexpr SpoitPictures kSpoitPictures[4] = {{"PICKBLK.tiff", "PickBlkPoint"},
                                             {"PICKGRAY.tiff", "PickGrayPoint"},
                                             {"PICKWHT.tiff", "PickWhtPoint"},
                                             {"PICKGRAY.tiff", "GraySetting"}};
constexpr const char* kSpoitToolTips[4] = {hist::kTTShadow, hist::kTTMidtone, hist::kTTHilight, hist::kTTGrayBalance};
// Same order as the pictures, tool tips and actions: black, mid, white, gray. getSpoitButtonState
// uses the index of the lit button to look up its mode here, so the tables have to be reordered
// together.
constexpr std::int32_t kSpoitModes[4] = {hist::kSpoitBlack, hist::kSpoitMid, hist::kSpoitWhite, hist::kSpoitGray};

// A button's action: fn on the dialog while it lives.
ui::Action histogramAction(const char* name, std::weak_ptr<ui::WindowDelegate> weak, void (Dialog::*fn)()) {
    // The weak pointer lets a button outlive the dialog: a press after that does nothing. While fn
    // runs, held keeps the dialog alive even if fn closes the window. The cast relies on weak
    // coming from a dialog of this class, as it does at the calls below.
    return {name, [weak = std::move(weak), fn](ui::Responder*) {
                if (auto held = weak.lock()) (static_cast<Dialog*>(held.get())->*fn)();
            }};
}

// Neither conversion checks its range, so pointOf must not be given the -1 that pendingField and
// indexOf return for no match.
int idx(Point p) { return static_cast<int>(p); }
Point pointOf(int i) { return static_cast<Point>(i); }

}  // namespace

// ---- creation

ZEZ1800_HistogramDialog::ZEZ1800_HistogramDialog(const adjust::CropList* cropList, ZEZ1800_CropInfo* templateCrop,
                                                 bool hasPreview, const ZEZ1800_UIScannerInfo* scannerInfo,
                                                 ui::Window* parentWindow, bool olderLayout)
    : AdjustPanel(adjust::Tag::Hist, olderLayout, cropList, templateCrop, scannerInfo, parentWindow),
      mOlder(olderLayout), mHasPreview(hasPreview) {}

// Returns a dialog that has its strings but no window or controls yet; createHistoDialog builds
// those. The strings are bound first because the window title and the labels are read through
// mLSobj during that build.
std::shared_ptr<ZEZ1800_HistogramDialog> ZEZ1800_HistogramDialog::initHistogramDialog(
    const adjust::CropList* cropList, ZEZ1800_CropInfo* templateCrop, bool hasPreview,
    const ZEZ1800_UIScannerInfo* scannerInfo, ui::Window* parentWindow) {
    auto d = std::make_shared<ZEZ1800_HistogramDialog>(cropList, templateCrop, hasPreview, scannerInfo, parentWindow);
    d->bindStrings();
    return d;
}

std::shared_ptr<UIM360_HistogramDialog> UIM360_HistogramDialog::initHistogramDialog(
    const adjust::CropList* cropList, ZEZ1800_CropInfo* templateCrop, bool hasPreview,
    const ZEZ1800_UIScannerInfo* scannerInfo, ui::Window* parentWindow) {
    auto d = std::make_shared<UIM360_HistogramDialog>(cropList, templateCrop, hasPreview, scannerInfo, parentWindow);
    d->bindStrings();
    return d;
}

void ZEZ1800_HistogramDialog::bindStrings() { mLSobj.adopt(this); }

// Each field keeps this dialog as its delegate, and a field can live on in a view that someone
// else still holds. Clearing the delegate stops it from calling a destroyed dialog. The fields are
// null if the controls were never built.
ZEZ1800_HistogramDialog::~ZEZ1800_HistogramDialog() {
    for (auto& f : mFields) {
        if (f) f->setDelegate(nullptr);
    }
}

std::string ZEZ1800_HistogramDialog::text(const char* key, const char* table) const { return mLSobj(key, table); }

// Chooses the picture set, the knob size and the gray label. The older layout, or a dialog without
// scanner information, gets the older ones.
bool ZEZ1800_HistogramDialog::is1500() const { return !mOlder && mScannerInfo && mScannerInfo->isVer1500Later(); }

// The order matters: the fields must exist before numbers are put in them, and the observers are
// registered by control address, so they come after the build. setColorMode fills the channel list
// and brings fields and knobs to neutral, and takeFirstValues then records those numbers as the
// starting point.
void ZEZ1800_HistogramDialog::createHistoDialog(const ui::Size& contentSize) {
    buildWindow(contentSize);
    buildControls();
    for (auto& f : mFields) f->setStringValue("0");
    putField(Point::Black, hist::kNeutralBlack);
    putField(Point::Mid, hist::kNeutralMid);
    putField(Point::White, hist::kNeutralWhite);
    mChannelPopup.removeAllPopupItems();
    spoitBtnReflesh();
    setColorMode(3);
    mSelectedChannel = 0;
    takeFirstValues();
    setEnabledToolTips();
    registerObservers();
    adoptWindow(mWindow);
}

void ZEZ1800_HistogramDialog::buildWindow(const ui::Size& contentSize) {
    adjust::PanelWindow w = adjust::panelWindow(contentSize, !mOlder && is1400());
    w.window->setTitle(text(hist::kHistCaption, kUI));
    mSubContentView = w.contentView;
    mWindow = w.window;
}

// buildBackground goes first, since the builders after it add their controls to mBackgroundView.
// buildSeparatorsAndButtons goes last, and setEnabledToolTips takes the presence of the reset
// button as the sign that the panel is complete.
void ZEZ1800_HistogramDialog::buildControls() {
    buildBackground();
    buildChannelRow();
    buildGraph();
    buildPointKnobs();
    buildPointFields();
    buildSpoitButtons();
    buildReadouts();
    buildSeparatorsAndButtons();
    // Slot 0 is the channel pop-up, 1 to 4 the eyedroppers, 5 reset and 6 close. The three number
    // fields have no slots of their own and share 1 to 3 with the matching eyedroppers.
    mToolTips[0] = text(hist::kTTChannel, kTT);
    for (int i = 0; i < 4; ++i) mToolTips[1 + i] = text(kSpoitToolTips[i], kTT);
    mToolTips[5] = text(hist::kTTReset, kTT);
    mToolTips[6] = text(hist::kTTClose, kTT);
}

// The newer layout centres its panel in a wider content view.
void ZEZ1800_HistogramDialog::buildBackground() {
    if (mOlder) {
        mBackgroundView = std::make_shared<DlgBackViewC1400>(mSubContentView->bounds());
    } else {
        const double width = mSubContentView->bounds().width();
        // Rounding down keeps the panel on a whole point when the spare width is odd: 5 points to
        // spare give an offset of 2. A content view no wider than the panel gives 0 instead of a
        // negative offset.
        const double x0 = width > hist::kPanelWidth ? std::floor((width - hist::kPanelWidth) / 2) : 0;
        mBackgroundView = std::make_shared<DlgBackViewC1400>(ui::Rect(x0, 0, hist::kPanelWidth, hist::kPanelHeight));
    }
    mSubContentView->addSubview(mBackgroundView);
}

void ZEZ1800_HistogramDialog::buildChannelRow() {
    const LayoutY& y = mOlder ? kOlderY : kNewerY;
    mChannelPopup.setTitleTxtTitle(text(hist::kChannelPopupTitle, kUI));
    mChannelPopup.setTitleTxtRect(23, y.channelTitle, 80, 13);
    mChannelPopup.setPopupBTRect(100, y.popup, 96, 22);
    mChannelPopup.getPopupBT()->cell()->setControlSize(ui::SmallControlSize);
    mChannelPopup.setPopupBTFont(ui::Font::systemFontOfSize(10));
    mChannelPopup.setPopupBTAction();
    mBackgroundView->addSubview(mChannelPopup.getTitleTxt());
    mBackgroundView->addSubview(mChannelPopup.getPopupBT());
}

// The graph in its frame and the two gradations along it.
void ZEZ1800_HistogramDialog::buildGraph() {
    const LayoutY& y = mOlder ? kOlderY : kNewerY;
    const bool newPictures = is1500();
    DlgBackViewC1400& back = *mBackgroundView;
    mFrame = std::make_shared<ZEZ1800_GraphFrame>(ui::Rect(36, y.graphFrame, 152, 152));
    back.addSubview(mFrame);
    // One point in from the frame on each side: the frame starts at 36 and is 152 wide, the graph
    // starts at 37 and is 150 wide. Moving one means moving the other.
    mGraph.setGraphViewRect(37, y.graphView, 150, 150);
    back.addSubview(mGraph.getGraphView());
    mVerticalView = adjust::panelPicture(newPictures ? "ADJ_VERTICAL.tif" : "GradationverticalBar",
                                         ui::Rect(24, y.vertical, 10, 153));
    mHorizonView = adjust::panelPicture(newPictures ? "ADJ_HORIZONTAL.tif" : "GradationHorizonBar",
                                        ui::Rect(36, y.horizontal, 153, 10));
    back.addSubview(mVerticalView);
    back.addSubview(mHorizonView);
}

// The black, mid and white knobs on their track.
void ZEZ1800_HistogramDialog::buildPointKnobs() {
    const LayoutY& y = mOlder ? kOlderY : kNewerY;
    const bool newPictures = is1500();
    mKnobTrack = std::make_shared<ui::View>(ui::Rect(27, y.knobs, 170, 12));
    // The knobs are added to the background beside the track, not inside it, which is why
    // redrawKnobTrack also has to invalidate the superview.
    mBackgroundView->addSubview(mKnobTrack);
    const ui::Size knobSize = newPictures ? ui::Size{19, 10} : ui::Size{21, 11};
    for (int i = 0; i < 3; ++i) {
        const ui::Rect f(kKnobOriginX[i], y.knobs, knobSize.width, knobSize.height);
        std::shared_ptr<ui::Image> image =
            adjust::panelImage(newPictures ? kKnobPictures[i].newer : kKnobPictures[i].older);
        // Both layouts show the knob's picture as a plain picture in its frame: a knob image is drawn
        // 5 and 10 points outside the knob's own frame, where the 21 × 11 knob would never show it.
        std::shared_ptr<qlcommon::PointKnob> k;
        if (i == 0) {
            k = std::make_shared<BlackPointC1400>(f);
        } else if (i == 1) {
            k = std::make_shared<MidPointC1400>(f);
        } else {
            k = std::make_shared<WhitePointC1400>(f);
        }
        k->setImage(image);
        mKnobs[i] = k;
        mBackgroundView->addSubview(k);
    }
}

void ZEZ1800_HistogramDialog::buildPointFields() {
    const LayoutY& y = mOlder ? kOlderY : kNewerY;
    for (int i = 0; i < 3; ++i) {
        auto f = std::make_shared<NumberFieldC1400>(ui::Rect(kFieldX[i], y.fields, 31, 19));
        f->setFont(ui::Font::systemFontOfSize(10));
        // The formatter gets the same length limit that is passed to readStrictInt when the text
        // is read back. If the two drift apart, a text the field lets in could be refused on
        // reading.
        f->setFormatter(
            std::make_shared<NumberFieldFormatterC1400>(false, false, std::int32_t{hist::kPointFieldLength}));
        f->setDelegate(this);
        mFields[i] = f;
        mBackgroundView->addSubview(f);
    }
}

// The four eyedroppers and the grey-balance label.
void ZEZ1800_HistogramDialog::buildSpoitButtons() {
    const LayoutY& y = mOlder ? kOlderY : kNewerY;
    const bool newPictures = is1500();
    static constexpr void (Dialog::*kSpoitActions[4])() = {&Dialog::onEnterBlackBtn, &Dialog::onEnterMidBtn,
                                                           &Dialog::onEnterWhiteBtn, &Dialog::onEnterGrayBtn};
    static constexpr const char* kSpoitActionNames[4] = {"onEnterBlackBtn", "onEnterMidBtn", "onEnterWhiteBtn",
                                                         "onEnterGrayBtn"};
    for (int i = 0; i < 4; ++i) {
        // The first three eyedroppers share a row; the gray one sits on its own row next to its
        // label.
        const ui::Rect f = i < 3 ? ui::Rect(kSpoitX[i], y.spoits, 21, 21) : ui::Rect(164, y.graySpoit, 21, 21);
        auto b = std::make_shared<NoFocusButtonC1400>(f);
        b->setButtonType(ui::OnOffButton);
        b->setBezelStyle(ui::ShadowlessSquareBezelStyle);
        b->setImagePosition(ui::ImageOnly);
        b->setImage(adjust::panelImage(newPictures ? kSpoitPictures[i].newer : kSpoitPictures[i].older));
        b->setAction(histogramAction(kSpoitActionNames[i], weak_from_this(), kSpoitActions[i]));
        mSpoits[i] = b;
        mBackgroundView->addSubview(b);
    }
    mGrayBalanceLabel = std::make_shared<ui::TextField>(ui::Rect(17, y.grayLabel, 121, 18));
    mGrayBalanceLabel->setEditable(false);
    mGrayBalanceLabel->setBezeled(false);
    mGrayBalanceLabel->setDrawsBackground(false);
    mGrayBalanceLabel->setFont(ui::Font::systemFontOfSize(10));
    mGrayBalanceLabel->setStringValue(text(hist::kHistGrayBalance, kUI));
    mBackgroundView->addSubview(mGrayBalanceLabel);
}

// The colour picture and the colour and grey pixel values (the grey one hidden).
void ZEZ1800_HistogramDialog::buildReadouts() {
    const LayoutY& y = mOlder ? kOlderY : kNewerY;
    const bool newPictures = is1500();
    DlgBackViewC1400& back = *mBackgroundView;
    mColorPicture = newPictures ? adjust::panelPicture("PICK.tiff", ui::Rect(22, y.colorPicture, 16, 16))
                                : adjust::panelPicture("TotalColorSetting", ui::Rect(20, y.colorPicture, 20, 20));
    back.addSubview(mColorPicture);
    mColorPixelValueView = std::make_shared<ZEZ1800_FRPixelValueView>(ui::Rect(54, y.readouts, 160, 19), 0, 0);
    mColorPixelValueView->setRedTitle(text(hist::kHistRLabel, kUI));
    mColorPixelValueView->setGreenTitle(text(hist::kHistGLabel, kUI));
    mColorPixelValueView->setBlueTitle(text(hist::kHistBLabel, kUI));
    // Takes the same corner as the colour read-out, so just one of the two may be visible.
    // setColorMode switches them over.
    mGrayPixelValueView = std::make_shared<ZEZ1800_FRPixelValueView>(ui::Rect(54, y.readouts, 40, 19), 0, 1);
    mGrayPixelValueView->setGrayTitle(text(newPictures ? hist::kHistKLabel1500 : hist::kHistKLabel, kUI));
    mGrayPixelValueView->setHidden(true);
    back.addSubview(mColorPixelValueView);
    back.addSubview(mGrayPixelValueView);
}

void ZEZ1800_HistogramDialog::buildSeparatorsAndButtons() {
    const LayoutY& y = mOlder ? kOlderY : kNewerY;
    const double width = mSubContentView->bounds().width();
    // The separators belong to the outer content view and follow its width with a margin of 10 on
    // each side, so a width of 220 gives a line of 200. The buttons belong to the background and
    // move with it when it is centred.
    mUpperSeparator = std::make_shared<SeparatorC1400>(ui::Rect(10, y.upperSeparator, width - 20, 1));
    mLowerSeparator = std::make_shared<SeparatorC1400>(ui::Rect(10, y.lowerSeparator, width - 20, 1));
    for (auto* s : {mUpperSeparator.get(), mLowerSeparator.get()}) s->setBoxType(ui::BoxSeparator);
    mSubContentView->addSubview(mUpperSeparator);
    mSubContentView->addSubview(mLowerSeparator);
    const double by = mOlder ? 5 : 4;
    mBtnReset = adjust::panelButton(mOlder ? 14 : 8, text(hist::kDefaultsBtn, kUI),
                                    histogramAction("resetBtnClick", weak_from_this(), &Dialog::resetBtnClick), by);
    mBtnClose = adjust::panelButton(114, text(hist::kCloseBtn, kUI),
                                    histogramAction("closeBtnClick", weak_from_this(), &Dialog::closeBtnClick), by);
    mBackgroundView->addSubview(mBtnReset);
    mBackgroundView->addSubview(mBtnClose);
}

// Ties notifications to handlers, by sender where a control is named and from any sender where the
// object is null. Adding a control that takes presses means observing its button-down here too, or
// a press on it will not settle a pending edit.
void ZEZ1800_HistogramDialog::registerObservers() {
    using namespace adjust;
    observe(zez1800::dialogs::kChannelChangePost, mChannelPopup.getPopupBT().get(), &Dialog::popupBtnClick);
    observe(qlcommon::kSetValue, mChannelPopup.getPopupBT().get(), &Dialog::popupBtnMouseDown);
    for (auto& f : mFields) {
        observe(qlcommon::kSetFocus, f.get(), &Dialog::showAlertDialog);
        observe(qlcommon::kTextBeginEdit, f.get(), &Dialog::textShouldBeginEdit);
    }
    for (auto& b : mSpoits) observe(qlcommon::kButtonDown, b.get(), &Dialog::buttonDownChk);
    observe(qlcommon::kButtonDown, mBtnReset.get(), &Dialog::buttonDownChk);
    observe(qlcommon::kButtonDown, mBtnClose.get(), &Dialog::buttonDownChk);
    for (const void* v :
         {static_cast<const void*>(mSubContentView.get()), static_cast<const void*>(mBackgroundView.get()),
          static_cast<const void*>(mGraph.getGraphView().get()), static_cast<const void*>(mVerticalView.get()),
          static_cast<const void*>(mHorizonView.get()), static_cast<const void*>(mColorPicture.get())}) {
        observe(kDlgMouseDown, v, &Dialog::dlgMouseDown);
    }
    // No sender is given for the knob events, so the same names posted by a knob elsewhere would
    // arrive here as well. The handlers drop those with isKnob.
    for (const char* name : {qlcommon::kMouseDownBlack, qlcommon::kMouseDownMid, qlcommon::kMouseDownWhite}) {
        observe(name, nullptr, &Dialog::mouseDownOnPoint);
    }
    for (const char* name : {qlcommon::kMouseDragBlack, qlcommon::kMouseDragMid, qlcommon::kMouseDragWhite}) {
        observe(name, nullptr, &Dialog::mouseDragOnPoint);
    }
    for (const char* name : {qlcommon::kMouseUpBlack, qlcommon::kMouseUpMid, qlcommon::kMouseUpWhite}) {
        observe(name, nullptr, &Dialog::mouseUpOnPoint);
    }
    observe(kHistReflesh, nullptr, &Dialog::displayReflesh);
    for (Tag y : {Tag::Color, Tag::ToneBC, Tag::Curve, Tag::Final, Tag::Info}) {
        // The older layout does not listen to the colour panel's requests.
        if (mOlder && y == Tag::Color) continue;
        observe(makeKeyFrom(Tag::Hist, y), nullptr, &Dialog::makeKeyFromDialog);
        observe(valueFixFrom(Tag::Hist, y), nullptr, &Dialog::valueFixes);
    }
    observe(kHistMakeKeyFromMain, nullptr, &Dialog::makeKeyFromMainWindow);
    registerProtocolObservers();
}

// ---- operations of the advanced mode

void ZEZ1800_HistogramDialog::showWindow() {
    if (mWindow) mWindow->makeKeyAndOrderFront();
}

void ZEZ1800_HistogramDialog::close() {
    if (mWindow) mWindow->close();
}

// Rebuilds the channel list for the mode and brings fields and knobs to neutral, without touching
// the crops: their values come back with the next updateHistDialog. A mode that is neither gray
// nor colour leaves the channel list empty and the read-outs as they were.
void ZEZ1800_HistogramDialog::setColorMode(std::int32_t mode) {
    popupSelected = mode;
    mGraph.setColorMode(mode);
    mChannelPopup.removeAllPopupItems();
    mChannelPopup.setPopupBTFont(ui::Font::systemFontOfSize(10));
    putField(Point::Black, hist::kNeutralBlack);
    putField(Point::Mid, hist::kNeutralMid);
    putField(Point::White, hist::kNeutralWhite);
    if (hist::isGrayMode(mode)) {
        mChannelPopup.addPopupItem(text(hist::kGray, kUI));
        // An eyedropper takes its value from the preview, so without one it stays disabled.
        for (int i = 0; i < 3; ++i) mSpoits[i]->setEnabled(mHasPreview);
        mSpoits[kSpoitGrayBtn]->setEnabled(false);
        mSpoits[kSpoitGrayBtn]->setState(ui::OffState);
        mColorPixelValueView->setHidden(true);
        mGrayPixelValueView->setHidden(false);
        // The gray list has a single entry, so a colour channel remembered from before would
        // select an item that is not there.
        mSelectedChannel = 0;
    } else if (hist::isColourMode(mode)) {
        const bool keys1400 = !mOlder && is1400();
        // The position in this list is the channel number used for the records and for rgb in
        // spoitValueSet: 0 master, 1 red, 2 green, 3 blue. Changing the order would write values
        // to the wrong channel.
        mChannelPopup.addPopupItem(text(hist::kMaster, kUI));
        mChannelPopup.addPopupItem(text(keys1400 ? hist::kRed1400 : hist::kRed, kUI));
        mChannelPopup.addPopupItem(text(keys1400 ? hist::kGreen1400 : hist::kGreen, kUI));
        mChannelPopup.addPopupItem(text(keys1400 ? hist::kBlue1400 : hist::kBlue, kUI));
        for (auto& b : mSpoits) b->setEnabled(mHasPreview);
        mColorPixelValueView->setHidden(false);
        mGrayPixelValueView->setHidden(true);
    }
    for (int i = 0; i < 3; ++i) {
        moveKnob(pointOf(i), kKnobOriginX[i]);
        mKnobs[i]->setEnabled(true);
    }
    redrawKnobTrack();
    reset();
    redrawGraph();
    setEnabledToolTips();
}

// Resets the panel's side only; resetBtnClick is what writes neutral records to the crops.
// Clearing mTxtChg drops a pending edit without checking it, as its text has just been replaced.
void ZEZ1800_HistogramDialog::reset() {
    mChannelPopup.select(0);
    putField(Point::Black, hist::kNeutralBlack);
    putField(Point::Mid, hist::kNeutralMid);
    putField(Point::White, hist::kNeutralWhite);
    takeFirstValues();
    for (int i = 0; i < 3; ++i) moveKnob(pointOf(i), kKnobOriginX[i]);
    redrawKnobTrack();
    switchOffSpoits(-1);
    popupChannel = 0;
    for (auto& t : mTxtChg) t = 0;
}

// In gray mode the gray-balance button is left alone, because setColorMode has disabled it and it
// must stay that way when enableControls turns the panel on again.
void ZEZ1800_HistogramDialog::spoitBtnReflesh() {
    if (hist::isGrayMode(popupSelected)) {
        for (int i = 0; i < 3; ++i) mSpoits[i]->setEnabled(mHasPreview);
    } else {
        for (auto& b : mSpoits) b->setEnabled(mHasPreview);
    }
    setEnabledToolTips();
}

// The crop whose values are shown: the last focused one, or the template when the list is missing,
// empty or has no such crop. The result is null if there is no template either, and callers then
// use the neutral record.
ZEZ1800_CropInfo* ZEZ1800_HistogramDialog::sourceCrop() const {
    ZEZ1800_CropInfo* c = mCropList && !mCropList->empty() ? adjust::lastFocused(*mCropList) : nullptr;
    return c ? c : mTemplateCrop;
}

// Reading uses the one crop from sourceCrop, while writing goes to this whole set. A missing list
// is treated as an empty one.
std::vector<ZEZ1800_CropInfo*> ZEZ1800_HistogramDialog::targets() const {
    return adjust::writeTargets(mCropList ? *mCropList : emptyList(), mTemplateCrop);
}

// Loads the panel from the crops: the record goes to the fields, the fields place the knobs, and
// the record goes to the graph. An edit not yet settled is dropped, so callers that want to keep
// it must settle it first, as popupBtnMouseDown does before a channel change.
void ZEZ1800_HistogramDialog::updateHistDialog(ZEZ1800_CropInfo* templateCrop, const adjust::CropList* cropList,
                                               bool hasPreview, const ui::Size& previewSize) {
    mChannelPopup.select(mSelectedChannel);
    mGraph.setChannel(mSelectedChannel);
    for (auto& t : mTxtChg) t = 0;
    mTemplateCrop = templateCrop;
    mCropList = cropList;
    mHasPreview = hasPreview;
    mPrevSize = previewSize;
    ZEZ1800_CropInfo* source = sourceCrop();
    if (mHasPreview && source) {
        // The image carries its size: the graph counts what it holds, and nothing is kept of it.
        if (const uim::RGBImage* before = source->getcropBefData()) {
            mGraph.setImgData(before->width, before->height, before->bytes.data(), before->bytes.size());
        }
    }
    // Without a crop the neutral record is shown.
    const HistogramPoints record = hist::normaliseRecord(source ? source->getHistogram() : hist::neutralRecord());
    // The gray point is the loaded crop's, so that a later write keeps it.
    mGrayPt = record.gray;
    // The pop-up may have no selection. A channel outside 0 to 3 shows zeros rather than indexing
    // the record with it.
    const int ch = mChannelPopup.selected();
    const hist::Points shown = ch >= 0 && ch <= 3 ? hist::channelPoints(record, ch) : hist::Points{0, 0, 0};
    putField(Point::Black, shown.black);
    putField(Point::Mid, shown.mid);
    putField(Point::White, shown.white);
    // Reads the fields, so it has to follow the three putField calls above.
    setSliderSelectedCrop();
    mGraph.getPreviewInfo(mHasPreview);
    graphPoints(record);
    redrawGraph();
    spoitBtnReflesh();
    if (mMainBtnOpen) {
        // Lowered before the first responder changes, so that ending the edit happens once for
        // each time the flag is raised.
        mMainBtnOpen = 0;
        if (mWindow) mWindow->makeFirstResponder(nullptr);
    }
}

void ZEZ1800_HistogramDialog::graphPoints(const HistogramPoints& h) {
    mGraph.setBlackPoint(h.black.master, h.black.red, h.black.green, h.black.blue);
    mGraph.setMidPoint(h.mid.master, h.mid.red, h.mid.green, h.mid.blue);
    mGraph.setWhitePoint(h.white.master, h.white.red, h.white.green, h.white.blue);
    mGraph.setGrayPoint(h.gray.master, h.gray.red, h.gray.green, h.gray.blue);
}

// ---- fields and knobs

std::int32_t ZEZ1800_HistogramDialog::fieldValue(Point p) const {
    // A refused text and a typed "0" both give 0 from this line.
    return adjust::readStrictInt(mFields[idx(p)]->stringValue(), hist::kPointFieldLength).value_or(0);
}

void ZEZ1800_HistogramDialog::putField(Point p, std::int32_t v) { mFields[idx(p)]->setStringValue(std::to_string(v)); }

hist::Points ZEZ1800_HistogramDialog::fieldPoints() const {
    return {fieldValue(Point::Black), fieldValue(Point::Mid), fieldValue(Point::White)};
}

std::int32_t ZEZ1800_HistogramDialog::popupIndex() const { return mChannelPopup.selected(); }

int ZEZ1800_HistogramDialog::pendingField() const {
    for (int i = 0; i < 3; ++i) {
        if (mTxtChg[i]) return i;
    }
    return -1;
}

// Raises one flag and lowers the other two, so pendingField has at most one to find: markEdited(2)
// leaves {0, 0, 1}.
void ZEZ1800_HistogramDialog::markEdited(int which) {
    for (int i = 0; i < 3; ++i) mTxtChg[i] = i == which;
}

double ZEZ1800_HistogramDialog::knobX(Point p) const { return mKnobs[idx(p)]->frame().origin.x; }

void ZEZ1800_HistogramDialog::moveKnob(Point p, double x) {
    ui::Rect f = mKnobs[idx(p)]->frame();
    f.origin.x = x;
    mKnobs[idx(p)]->setFrame(f);
}

void ZEZ1800_HistogramDialog::redrawKnobTrack() {
    // A knob that moved leaves its old picture on the background, so that strip is repainted along
    // with the track itself.
    if (ui::View* s = mKnobTrack->superview()) s->setNeedsDisplayInRect(mKnobTrack->frame());
    mKnobTrack->setNeedsDisplay(true);
}

void ZEZ1800_HistogramDialog::redrawGraph() { mGraph.updateDisplay(); }

// placeBlack works from the white value and the white knob's position, so both must be up to date.
// It hands back a value and a position, and the field is rewritten with that value, which can
// differ from the one typed.
void ZEZ1800_HistogramDialog::setBlackPoint() {
    const hist::Placement pl =
        hist::placeBlack(fieldValue(Point::Black), fieldValue(Point::White), knobX(Point::White));
    putField(Point::Black, pl.value);
    moveKnob(Point::Black, pl.x);
    redrawKnobTrack();
}

// Depends on both end knobs, so an end point that has changed must be placed before the mid point
// is.
void ZEZ1800_HistogramDialog::setMidPoint() {
    const hist::Placement pl = hist::placeMid(fieldValue(Point::Mid), fieldValue(Point::Black),
                                              fieldValue(Point::White), knobX(Point::Black), knobX(Point::White));
    putField(Point::Mid, pl.value);
    moveKnob(Point::Mid, pl.x);
    redrawKnobTrack();
}

void ZEZ1800_HistogramDialog::setWhitePoint() {
    const hist::Placement pl =
        hist::placeWhite(fieldValue(Point::White), fieldValue(Point::Black), knobX(Point::Black));
    putField(Point::White, pl.value);
    moveKnob(Point::White, pl.x);
    redrawKnobTrack();
}

// Places each knob from its own number alone, unlike the three setters above, which take the
// neighbouring points into account. It also records the channel now on show in popupChannel, which
// decides where a later eyedropper pick goes.
void ZEZ1800_HistogramDialog::setSliderSelectedCrop() {
    for (int i = 0; i < 3; ++i) moveKnob(pointOf(i), hist::knobX(fieldValue(pointOf(i))));
    redrawKnobTrack();
    popupChannel = popupIndex();
}

// Keeps the points as they stand before a change. perMidCalc derives the mid point's relative
// place from them, so this must run before an end point's field is overwritten.
void ZEZ1800_HistogramDialog::takeFirstValues() { mFirst = fieldPoints(); }

// Works out where the mid point lay between the ends, from mFirst and not from the fields, which
// may already hold the new end value. Each end has its own ratio: white uses mPerMidToWht, black
// uses mPerBlkToMid.
void ZEZ1800_HistogramDialog::perMidCalc(bool whiteEnd) {
    if (whiteEnd) {
        mPerMidToWht = hist::calcPerMidToBlk(mFirst);
    } else {
        mPerBlkToMid = hist::calcPerBlkToMid(mFirst);
    }
}

// Moves the mid point along with an end point. The new mid comes from the moved end's field, the
// other end as kept in mFirst, and the ratio from perMidCalc, which must have run for the same
// end.
void ZEZ1800_HistogramDialog::synchroMidPointSet(bool whiteEnd) {
    const std::int32_t mid = whiteEnd ? hist::calcSyncroMidWht(fieldValue(Point::White), mFirst.black, mPerMidToWht)
                                      : hist::calcSyncroBlkMid(fieldValue(Point::Black), mFirst.white, mPerBlkToMid);
    putField(Point::Mid, mid);
    setMidPoint();
}

double ZEZ1800_HistogramDialog::pointerPosition() const {
    // Where the event being handled happened (the knob's drag loop dequeues them one by one), in the
    // background's coordinates, which are the window's when the background is not centred.
    const ui::Event* e = ui::App().currentEvent();
    // With no event being handled, the present mouse position is used instead.
    const ui::Point screen = e ? e->screenLocation() : ui::Event::mouseLocation();
    const ui::Point inWindow = mWindow->convertScreenToBase(screen);
    return mBackgroundView->convertPointFromView(inWindow, nullptr).x - hist::kPointerToKnob;
}

bool ZEZ1800_HistogramDialog::isKnob(const void* object) const {
    return object && (object == mKnobs[0].get() || object == mKnobs[1].get() || object == mKnobs[2].get());
}

Point ZEZ1800_HistogramDialog::knobOf(const ns::Notification& n) const {
    for (int i = 0; i < 3; ++i) {
        if (n.object == mKnobs[i].get()) return pointOf(i);
    }
    // An unknown sender also gives Black, so callers ask isKnob first.
    return Point::Black;
}

// Does one step of a drag. dragStep turns the pointer's move since the last step into a new knob
// position and, where there is one, a new value; without a value the field keeps its number.
// Moving an end point takes the mid point along.
void ZEZ1800_HistogramDialog::movingPoint(Point p) {
    const double pos = pointerPosition();
    const hist::DragStep step = hist::dragStep({p, pos, mStartX, knobX(p), knobX(Point::Black), knobX(Point::White),
                                                fieldValue(Point::Black), fieldValue(Point::White)});
    moveKnob(p, step.x);
    if (step.value) putField(p, *step.value);
    // The dragged number counts as an unsettled edit, so the next press or the end of editing
    // checks it just as if it had been typed.
    markEdited(idx(p));
    // The next step measures from here, not from where the drag began.
    mStartX = pos;
    if (p == Point::Black) synchroMidPointSet(false);
    if (p == Point::White) synchroMidPointSet(true);
    redrawKnobTrack();
}

// Settles a pending edit before a drag starts. If the typed value is refused, mDragIgnored makes
// the drag events that follow do nothing until the mouse is released. For black and white, the
// starting points and the ratio are fixed now and hold for the whole drag.
void ZEZ1800_HistogramDialog::mouseDownOnPoint(const ns::Notification& n) {
    if (!mWindow || !isKnob(n.object)) return;
    std::shared_ptr<ui::WindowDelegate> held = shared_from_this();
    mDragIgnored = !checkTheValue();
    if (mDragIgnored) return;
    const Point p = knobOf(n);
    mStartX = pointerPosition();
    if (p != Point::Mid) {
        takeFirstValues();
        perMidCalc(p == Point::White);
    }
    // While this is 0, an end of editing during the drag does not ask for an image update. The
    // release asks for one and sets it back to 1.
    mPrvImgUpdate = 0;
}

// Each step writes the crops and redraws the graph, so the curve follows the knob, but the image
// update is left to the release.
void ZEZ1800_HistogramDialog::mouseDragOnPoint(const ns::Notification& n) {
    if (mDragIgnored || !isKnob(n.object)) return;
    const Point p = knobOf(n);
    movingPoint(p);
    setBlkMidWhtSelectedCrop();
    redrawGraph();
    makeFieldFirstResponder(p);
}

void ZEZ1800_HistogramDialog::mouseUpOnPoint(const ns::Notification& n) {
    if (!isKnob(n.object)) return;
    if (mDragIgnored) {
        // Ends the ignored drag, so the next press starts afresh.
        mDragIgnored = false;
        return;
    }
    std::shared_ptr<ui::WindowDelegate> held = shared_from_this();
    // The ratios belong to the drag that has just ended; the next press on an end point computes
    // them again.
    if (knobOf(n) != Point::Mid) mPerBlkToMid = mPerMidToWht = 0;
    postDialogValueChangePostNotification_IsUpdateCropValue(false);
    postRemakeCropFromCorrection();
    post(adjust::kFinalreviewUpdate);
    mPrvImgUpdate = 1;
}

// ---- writing the crops

void ZEZ1800_HistogramDialog::setBlkMidWhtSelectedCrop() {
    const std::vector<ZEZ1800_CropInfo*> to = targets();
    const int ch = popupIndex();
    const hist::Points p = fieldPoints();
    bool changed = false;
    // The comparison has to come before the loop that writes, since afterwards the records would
    // match the fields. It is made for the 1700 generation only; elsewhere changed stays false.
    if (is1700()) {
        for (ZEZ1800_CropInfo* c : to) {
            const HistogramPoints h = c->getHistogram();
            changed = changed || hist::channelPoints(h, ch) != p || h.gray != mGrayPt;
        }
    }
    mGraph.setChannel(ch);
    const HistogramPoints* last = nullptr;
    HistogramPoints written;
    for (ZEZ1800_CropInfo* c : to) {
        written = c->getHistogram();
        written.gray = mGrayPt;
        hist::setChannelPoints(written, ch, p);
        c->setHistogram(written);
        // Points at the one local record, which holds the last target's values when the loop ends,
        // so with several crops the graph shows the last of them.
        last = &written;
    }
    if (last) {
        graphPoints(*last);
    } else if (mTemplateCrop) {
        // With no target nothing was written, and the graph shows the template's own record, not
        // the fields.
        graphPoints(mTemplateCrop->getHistogram());
    }
    noteWrite(changed);
}

// ---- typed values

std::int32_t ZEZ1800_HistogramDialog::storedValue(Point p) const {
    ZEZ1800_CropInfo* source = sourceCrop();
    const HistogramPoints record = hist::normaliseRecord(source ? source->getHistogram() : hist::neutralRecord());
    return hist::restoreValue(p, &record, popupIndex());
}

// Judges the typed text and leaves a valid number in the field either way. An accepted text is
// rewritten in plain form; a refused one brings up the alert and is replaced by the stored value.
// Callers lower the mTxtChg flag beforehand, because the change of first responder can end an
// edit.
bool ZEZ1800_HistogramDialog::checkValue(Point p) {
    const int i = idx(p);
    const std::string typed = mFields[i]->stringValue();
    const std::optional<std::int32_t> v = adjust::readStrictInt(typed, hist::kPointFieldLength);
    // The text must be a whole number within the length limit, not negative, and in keeping with
    // the other two points. A text such as "-5" fails, whether at the reading or at the test
    // against 0.
    const bool ok = !typed.empty() && hist::roundDownForString(typed, 0) != "nan" && v && *v >= 0 &&
                    hist::accepts(p, *v, fieldPoints());
    if (!ok) {
        std::shared_ptr<ui::WindowDelegate> held = shared_from_this();
        errorBracket([this, i] { mAlert[i] = 0; });
        putField(p, storedValue(p));
        makeFieldFirstResponder(p);
        return false;
    }
    putField(p, *v);  // "007" reads "7"
    makeFieldFirstResponder(p);
    return true;
}

// Settles the pending edit, if there is one, and reports which field it was; which is -1 for None.
// After Refused the field already holds the stored value, so a caller may still run commonSteps on
// it.
ZEZ1800_HistogramDialog::Outcome ZEZ1800_HistogramDialog::resolve(int& which) {
    which = pendingField();
    if (which < 0) return Outcome::None;
    // Lowered before the check, so an end-of-editing call that arrives meanwhile finds nothing
    // pending and returns.
    mTxtChg[which] = 0;
    return checkValue(pointOf(which)) ? Outcome::Accepted : Outcome::Refused;
}

// Carries a settled number through to knobs, crops and graph. For an end point the order is fixed:
// place the end, derive the ratio from the old mFirst, move the mid point, and only then store the
// new end in mFirst. Storing it earlier would compute the ratio from the new end and the old mid.
void ZEZ1800_HistogramDialog::commonSteps(Point p) {
    if (p == Point::Black) {
        setBlackPoint();
        perMidCalc(false);
        synchroMidPointSet(false);
        mFirst.black = fieldValue(Point::Black);
    } else if (p == Point::White) {
        setWhitePoint();
        perMidCalc(true);
        synchroMidPointSet(true);
        mFirst.white = fieldValue(Point::White);
    } else {
        setMidPoint();
    }
    mFirst.mid = fieldValue(Point::Mid);
    setBlkMidWhtSelectedCrop();
    redrawGraph();
}

void ZEZ1800_HistogramDialog::makeFieldFirstResponder(Point p) {
    if (mWindow) mWindow->makeFirstResponder(mFields[idx(p)].get());
}

// Tells the others that the edit is settled. toMain is false when the main window itself asked,
// and controlSetYes is passed where the controls should be released as well.
void ZEZ1800_HistogramDialog::postFixPair(bool toMain, bool controlSetYes) {
    if (toMain) post(adjust::kHistFixToMain);
    post(adjust::kHistFixToDlg);
    if (controlSetYes) post(adjust::kControlSetYes);
}

void ZEZ1800_HistogramDialog::postImageUpdate() {
    post(adjust::kFinalreviewUpdate);
    postDialogValueChangePostNotification_IsUpdateCropValue(false);
    postRemakeCropFromCorrection();
}

// Starting to type closes the gates on this panel and announces the edit. The raised mAlert entry
// keeps windowDidResignKey from ending the edit while the text is not yet known to be good.
void ZEZ1800_HistogramDialog::textShouldBeginEdit(const ns::Notification& n) {
    const int i = indexOf(n.object, mFields);
    if (i < 0) return;
    markEdited(i);
    setMouseDownOnControl(false);
    post(adjust::kHistChgToDlg);
    mAlert[i] = 1;
    post(adjust::kHistChgToMain);
}

int ZEZ1800_HistogramDialog::indexOf(const void* object, const std::shared_ptr<NumberFieldC1400> (&fields)[3]) const {
    for (int i = 0; i < 3; ++i) {
        if (fields[i].get() == object) return i;
    }
    return -1;
}

// Tests the text on each change without rewriting it, showing an alert or touching the crops, so a
// number can pass through invalid stages while it is typed. A good text opens the gates and a bad
// one closes them.
void ZEZ1800_HistogramDialog::controlTextDidChange(ui::TextField* f) {
    const int i = indexOf(f, mFields);
    if (i < 0) return;
    markEdited(i);
    const std::string typed = mFields[i]->stringValue();
    const std::optional<std::int32_t> v = adjust::readStrictInt(typed, hist::kPointFieldLength);
    if (v && *v >= 0 && hist::accepts(pointOf(i), *v, fieldPoints())) {
        setMouseDownOnControl(true);
        post(adjust::kHistValueFix);
        mAlert[i] = 0;
    } else {
        setMouseDownOnControl(false);
        post(adjust::kHistChgToDlg);
        mAlert[i] = 1;
    }
    post(adjust::kHistChgToMain);
}

// Does nothing if the edit was already settled on another path, such as a button press, which
// lowered the flag. Otherwise the value is checked, and on success it is written before the others
// are told.
void ZEZ1800_HistogramDialog::controlTextDidEndEditing(ui::TextField* f, int) {
    const int i = indexOf(f, mFields);
    if (i < 0 || !mTxtChg[i]) return;
    std::shared_ptr<ui::WindowDelegate> held = shared_from_this();
    mTxtChg[i] = 0;
    if (!checkValue(pointOf(i))) {
        postFixPair(true, true);
        makeFieldFirstResponder(pointOf(i));
        return;
    }
    commonSteps(pointOf(i));
    postFixPair(true, true);
    // Skipped during a knob drag, where mouseUpOnPoint sends the update.
    if (mPrvImgUpdate) postImageUpdate();
}

void ZEZ1800_HistogramDialog::showAlertDialog(const ns::Notification&) {
    const int i = pendingField();
    if (i < 0) return;
    std::shared_ptr<ui::WindowDelegate> held = shared_from_this();
    mTxtChg[i] = 0;
    checkValue(pointOf(i));
    postFixPair(true, true);
    makeFieldFirstResponder(pointOf(i));
}

// Returns true when nothing was pending or the value was accepted and written, and false when it
// was refused. mouseDownOnPoint relies on the false to hold back a drag.
bool ZEZ1800_HistogramDialog::checkTheValue() {
    int i = -1;
    const Outcome o = resolve(i);
    if (o == Outcome::None) return true;
    if (o == Outcome::Refused) {
        mFields[i]->setFocus(true);
        makeFieldFirstResponder(pointOf(i));
        postFixPair(true, true);
        return false;
    }
    commonSteps(pointOf(i));
    post(adjust::kFinalreviewUpdate);
    postFixPair(true, true);
    makeFieldFirstResponder(pointOf(i));
    postDialogValueChangePostNotification_IsUpdateCropValue(false);
    postRemakeCropFromCorrection();
    return true;
}

// Runs on the press, before the channel can change: the fields belong to the channel still
// selected, and a pending number must be written there. After a refusal commonSteps works with the
// stored value that checkValue put back.
void ZEZ1800_HistogramDialog::popupBtnMouseDown(const ns::Notification&) {
    std::shared_ptr<ui::WindowDelegate> held = shared_from_this();
    int i = -1;
    const Outcome o = resolve(i);
    if (o == Outcome::None) return;
    postFixPair(true, o == Outcome::Accepted);
    makeFieldFirstResponder(pointOf(i));
    commonSteps(pointOf(i));
    postImageUpdate();
}

// Settles a pending edit when a button goes down, ahead of the button's own action. An accepted
// value raises mUpdateImageFlg rather than updating the image at once; the eyedropper and close
// actions send the update when they find it raised.
void ZEZ1800_HistogramDialog::buttonDownChk(const ns::Notification& n) {
    std::shared_ptr<ui::WindowDelegate> held = shared_from_this();
    // Reset is about to overwrite the points, so writing the typed number first is skipped.
    if (n.object == mBtnReset.get()) mNotMoveSliderFlg = 1;
    int i = -1;
    const Outcome o = resolve(i);
    if (o != Outcome::None) {
        postFixPair(true, o == Outcome::Accepted);
        if (o == Outcome::Accepted) mUpdateImageFlg = 1;
        makeFieldFirstResponder(pointOf(i));
        if (!mNotMoveSliderFlg) commonSteps(pointOf(i));
    }
    mNotMoveSliderFlg = 0;
}

void ZEZ1800_HistogramDialog::dlgMouseDown(const ns::Notification&) {
    std::shared_ptr<ui::WindowDelegate> held = shared_from_this();
    checkTheValue();
    redrawGraph();
    redrawKnobTrack();
}

void ZEZ1800_HistogramDialog::valueFixes(const ns::Notification&) {
    std::shared_ptr<ui::WindowDelegate> held = shared_from_this();
    checkTheValue();
    redrawGraph();
    redrawKnobTrack();
    // The edit was settled above, so ending it here finds no raised flag and does not check the
    // value twice.
    if (mWindow) mWindow->makeFirstResponder(nullptr);
}

void ZEZ1800_HistogramDialog::makeKeyFromDialog(const ns::Notification&) { takeKeyAndResolve(false); }

void ZEZ1800_HistogramDialog::makeKeyFromMainWindow(const ns::Notification&) { takeKeyAndResolve(true); }

// Brings the window forward and settles a pending edit, on behalf of another panel or the main
// window. With nothing pending it returns early and posts nothing. Otherwise the main window, if
// it asked, gets kTitleDownOkFromHist at the end, after the crops are written.
void ZEZ1800_HistogramDialog::takeKeyAndResolve(bool fromMain) {
    std::shared_ptr<ui::WindowDelegate> held = shared_from_this();
    mWindow->makeKeyAndOrderFront();
    int i = -1;
    const Outcome o = resolve(i);
    if (o == Outcome::None) return;
    if (o == Outcome::Refused) {
        // The field holds the stored value again after the refusal, so the gates can open.
        setMouseDownOnControl(true);
        makeFieldFirstResponder(pointOf(i));
        postFixPair(!fromMain, false);
    } else {
        commonSteps(pointOf(i));
        // The main side frees its own title bar and gates when it asked (it cleared its flag).
        postFixPair(!fromMain, false);
        makeFieldFirstResponder(pointOf(i));
        postDialogValueChangePostNotification_IsUpdateCropValue(false);
        postRemakeCropFromCorrection();
    }
    if (fromMain) post(adjust::kTitleDownOkFromHist);
}

// Settles a pending edit without an alert as the panel goes away: a valid number is kept, and any
// other text gives way to the stored one. The result is written to the crops in both cases.
void ZEZ1800_HistogramDialog::willCloseDlg() {
    const int i = pendingField();
    if (i < 0) return;
    const Point p = pointOf(i);
    mTxtChg[i] = 0;
    mAlert[i] = 0;
    const std::string typed = mFields[i]->stringValue();
    const std::optional<std::int32_t> v = adjust::readStrictInt(typed, hist::kPointFieldLength);
    if (v && *v >= 0 && hist::accepts(p, *v, fieldPoints())) {
        putField(p, *v);
    } else {
        putField(p, storedValue(p));
    }
    setBlkMidWhtSelectedCrop();
    post(adjust::kHistFixToMain);
    postDialogValueChangePostNotification_IsUpdateCropValue(false);
}

// ---- the channel pop-up

void ZEZ1800_HistogramDialog::popupBtnClick(const ns::Notification&) {
    // No selection is -1, which counts as the master channel.
    mSelectedChannel = std::max(0, popupIndex());
    updateHistDialog(mTemplateCrop, mCropList, mHasPreview, mPrevSize);
    // Follows the reload, so the starting points are those of the new channel.
    takeFirstValues();
}

// ---- eyedroppers

int ZEZ1800_HistogramDialog::onSpoit() const {
    for (int i = 0; i < 4; ++i) {
        if (mSpoits[i] && mSpoits[i]->state() == ui::OnState) return i;
    }
    return -1;
}

std::int32_t ZEZ1800_HistogramDialog::getSpoitButtonState() const {
    const int i = onSpoit();
    return i < 0 ? hist::kSpoitNone : kSpoitModes[i];
}

// Stops after the first button it turns off, which is enough because onEnterSpoit leaves one
// button lit at a time. Passing -1 spares none of them.
void ZEZ1800_HistogramDialog::switchOffSpoits(int except) {
    for (int i = 0; i < 4; ++i) {
        if (i != except && mSpoits[i]->state() == ui::OnState) {
            mSpoits[i]->setState(ui::OffState);
            return;
        }
    }
}

void ZEZ1800_HistogramDialog::spoitToolStop() { switchOffSpoits(-1); }

// Sends an image update left over from the button press, then lights the chosen eyedropper. The
// start notification goes last, so a listener that asks getSpoitButtonState already gets the new
// tool.
void ZEZ1800_HistogramDialog::onEnterSpoit(int which) {
    std::shared_ptr<ui::WindowDelegate> held = shared_from_this();
    if (mUpdateImageFlg) {
        mUpdateImageFlg = 0;
        postImageUpdate();
    }
    // Set to on whatever state the click left, so clicking a lit eyedropper does not turn it off.
    mSpoits[which]->setState(ui::OnState);
    switchOffSpoits(which);
    post(hist::kSpoitToolStartPost);
}

// Takes a picked value from the field to the knobs, crops and graph. Unlike commonSteps it leaves
// mFirst alone, so for black and white the caller must have run takeFirstValues before putting the
// pick in the field.
void ZEZ1800_HistogramDialog::finishPick(Point p) {
    if (p == Point::Black) {
        setBlackPoint();
        perMidCalc(false);
        synchroMidPointSet(false);
    } else if (p == Point::Mid) {
        setMidPoint();
    } else {
        setWhitePoint();
        perMidCalc(true);
        synchroMidPointSet(true);
    }
    setBlkMidWhtSelectedCrop();
    redrawGraph();
    postDialogValueChangePostNotification_IsUpdateCropValue(true);
}

// Receives the pixel picked in the preview and applies it to the point whose eyedropper is lit.
// Gray mode needs the gray value and colour mode needs red, green and blue; if one is missing the
// pick is dropped. In the end the tool is stopped and the crop is remade.
void ZEZ1800_HistogramDialog::spoitValueSet(const cf::Dictionary& values) {
    if (!values) return;
    std::shared_ptr<ui::WindowDelegate> held = shared_from_this();
    const int spoit = onSpoit();
    if (hist::isGrayMode(popupSelected)) {
        const std::optional<std::int32_t> gray = hist::readPixelValue(values, hist::kGrayValue);
        if (!gray) return;  // no value to take: the pick is dropped and the eyedropper stays on
        if (spoit == kSpoitBlackBtn || spoit == kSpoitWhiteBtn || spoit == kSpoitMidBtn) {
            const Point p = spoit == kSpoitBlackBtn ? Point::Black : spoit == kSpoitMidBtn ? Point::Mid : Point::White;
            // Must come before the field changes, or the old end point needed for the ratio is
            // lost.
            if (p != Point::Mid) takeFirstValues();
            putField(p, *gray);
            mSpoits[spoit]->setState(ui::OffState);
            finishPick(p);
            if (p != Point::Mid) mPerBlkToMid = mPerMidToWht = 0;
        }
        mGrayPixelValueView->grayValueClean();
    } else if (hist::isColourMode(popupSelected)) {
        const std::optional<std::int32_t> r = hist::readPixelValue(values, hist::kRedValue);
        const std::optional<std::int32_t> g = hist::readPixelValue(values, hist::kGreenValue);
        const std::optional<std::int32_t> b = hist::readPixelValue(values, hist::kBlueValue);
        if (!r || !g || !b) return;
        // Slot 0 is a filler, so the channel number can be the index. A pick of 120, 80, 64 with
        // green on show (channel 2) puts 80 in the field.
        const std::int32_t rgb[4] = {0, *r, *g, *b};
        if (spoit == kSpoitGrayBtn) {
            // A gray pick leaves the three points alone: it changes mGrayPt, which the write below
            // carries to each target crop.
            mGrayPt = {hist::kNeutralGray, *r, *g, *b};
            mSpoits[spoit]->setState(ui::OffState);
            setBlkMidWhtSelectedCrop();
            redrawGraph();
            postDialogValueChangePostNotification_IsUpdateCropValue(true);
        } else if (spoit >= 0) {
            const Point p = spoit == kSpoitBlackBtn ? Point::Black : spoit == kSpoitMidBtn ? Point::Mid : Point::White;
            static constexpr std::int32_t kMasterValue[3] = {hist::kNeutralBlack, hist::kNeutralMid,
                                                             hist::kNeutralWhite};
            if (p != Point::Mid) takeFirstValues();
            if (popupChannel >= 1 && popupChannel <= 3) {
                putField(p, rgb[popupChannel]);
            } else if (popupChannel == 0) {
                // On the master channel the picked colours go to the red, green and blue channels
                // of each crop, while the master field returns to neutral. finishPick then writes
                // only the master channel, so the colours just set are kept.
                putField(p, kMasterValue[idx(p)]);
                for (ZEZ1800_CropInfo* c : targets()) {
                    c->setHistogram(hist::pickInColourChannels(p, c->getHistogram(), *r, *g, *b));
                }
            }
            mSpoits[spoit]->setState(ui::OffState);
            finishPick(p);
            if (p != Point::Mid) mPerBlkToMid = mPerMidToWht = 0;
        }
        mColorPixelValueView->colorValueClean();
    }
    post(adjust::kFinalreviewUpdate);
    post(hist::kSpoitToolStopPost);
    // Raised before the call below, so the remake is asked for with the flag already up.
    mNeedRemakeCropCorrection = 1;
    postRemakeCropFromCorrection();
}

void ZEZ1800_HistogramDialog::clearReadout() {
    if (hist::isGrayMode(popupSelected)) {
        mGrayPixelValueView->grayValueClean();
    } else if (hist::isColourMode(popupSelected)) {
        mColorPixelValueView->colorValueClean();
    }
}

// Shows the pixel under the pointer while an eyedropper is lit, and clears the read-out otherwise.
// It changes no crop. In r.before, 0 to 2 are red, green and blue, and 3 is gray.
void ZEZ1800_HistogramDialog::pixelValueSet(const cf::Dictionary& values) {
    if (!isVisible()) return;
    if (getSpoitButtonState() == hist::kSpoitNone || !values) {
        clearReadout();
        return;
    }
    const hist::PixelReadout r = hist::readPixelReadout(values);
    if (hist::isGrayMode(popupSelected)) {
        mGrayPixelValueView->grayValueSet(hist::readoutText(r.before[3]));
    } else if (hist::isColourMode(popupSelected)) {
        mColorPixelValueView->redValueSet(hist::readoutText(r.before[0]));
        mColorPixelValueView->greenValueSet(hist::readoutText(r.before[1]));
        mColorPixelValueView->blueValueSet(hist::readoutText(r.before[2]));
    }
}

// ---- buttons

void ZEZ1800_HistogramDialog::resetBtnClick() {
    std::shared_ptr<ui::WindowDelegate> held = shared_from_this();
    reset();
    const HistogramPoints neutral = hist::neutralRecord();
    bool changed = false;
    for (ZEZ1800_CropInfo* c : targets()) {
        // Compared before the record is overwritten, so the image is updated only when at least
        // one crop really changes.
        if (!(c->getHistogram() == neutral)) {
            mImageUpdateDone = 1;
            changed = true;
        }
        c->setHistogram_Channel(0);
        c->setHistogram(neutral);
    }
    mGrayPt = hist::neutralGray();
    mFirst = {};
    graphPoints(neutral);
    noteWrite(changed);
    mGraph.setChannel(0);
    redrawGraph();
    mSelectedChannel = 0;
    if (mImageUpdateDone) {
        mImageUpdateDone = 0;
        postImageUpdate();
    }
    post(hist::kSpoitToolStopPost);
}

// Sends an update still owed from the button press before the window closes.
void ZEZ1800_HistogramDialog::closeBtnClick() {
    std::shared_ptr<ui::WindowDelegate> held = shared_from_this();
    if (mUpdateImageFlg) {
        mUpdateImageFlg = 0;
        post(adjust::kFinalreviewUpdate);
        post(hist::kSpoitToolStopPost);
        postDialogValueChangePostNotification_IsUpdateCropValue(false);
        postRemakeCropFromCorrection();
    }
    close();
}

// ---- gates, key and enabling

void ZEZ1800_HistogramDialog::setMouseDownOnControl(bool on) {
    mChannelPopup.setMenuOnOff(on);
    for (auto& f : mFields) {
        if (f) f->setFocus(on);
    }
    for (auto& b : mSpoits) {
        if (b) b->setDownOnOff(on);
    }
    if (mBtnReset) mBtnReset->setDownOnOff(on);
    if (mBtnClose) mBtnClose->setDownOnOff(on);
}

void ZEZ1800_HistogramDialog::displayReflesh(const ns::Notification&) {
    if (!isVisible()) return;
    redrawGraph();
    redrawKnobTrack();
}

void ZEZ1800_HistogramDialog::repaintOnBecomeKey() {
    redrawGraph();
    redrawKnobTrack();
    post(adjust::kFinalReflesh);
}

void ZEZ1800_HistogramDialog::windowDidResignKey(ui::Window*) {
    // As for the colour balance panel: the window that took the key asks for the pending value in
    // its own become-key, so the end of the edit waits for the next turn.
    std::weak_ptr<ui::WindowDelegate> weak = weak_from_this();
    // The weak pointer covers a dialog destroyed before that turn comes.
    ns::MainThread::performOnMainThread(
        [weak] {
            auto held = weak.lock();
            if (!held) return;
            auto* d = static_cast<Dialog*>(held.get());
            // If the window has become key again by then, the edit simply goes on.
            if (!d->mWindow || d->mWindow->isKeyWindow()) return;
            // A raised entry stands for a text not yet found good; ending its edit here would
            // bring up the alert while another window has the key.
            for (std::uint8_t a : d->mAlert) {
                if (a) return;
            }
            d->mWindow->makeFirstResponder(nullptr);
        },
        false, ns::kDefaultRunLoopMode);
}

void ZEZ1800_HistogramDialog::windowWillClose(ui::Window*) { post(hist::kSpoitToolStopPost); }

// Enabling goes through spoitBtnReflesh rather than switching the eyedroppers on directly, so they
// stay off without a preview, and the gray one stays off in gray mode.
void ZEZ1800_HistogramDialog::enableControls(bool on) {
    for (auto& f : mFields) f->setEnabled(on);
    mBtnReset->setEnabled(on);
    mBtnClose->setEnabled(on);
    mChannelPopup.setEnabled(on);
    if (on) {
        spoitBtnReflesh();
    } else {
        for (auto& b : mSpoits) b->setEnabled(false);
    }
}

// Gives enabled controls their tool tip and takes it from disabled ones, so it has to run again
// after a change of enabling. Controls already in the right state are left alone.
void ZEZ1800_HistogramDialog::setEnabledToolTips() {
    const auto tip = [](ui::Control& c, const std::string& text) {
        if (c.isEnabled() && !c.hasToolTip()) c.setToolTip(text);
        if (!c.isEnabled() && c.hasToolTip()) c.setToolTip("");
    };
    if (!mBtnReset) return;
    tip(*mChannelPopup.getPopupBT(), mToolTips[0]);
    for (int i = 0; i < 4; ++i) tip(*mSpoits[i], mToolTips[1 + i]);
    // The fields use the eyedroppers' texts: slot 1 serves both the black eyedropper and the black
    // field.
    for (int i = 0; i < 3; ++i) tip(*mFields[i], mToolTips[1 + i]);
    tip(*mBtnReset, mToolTips[5]);
    tip(*mBtnClose, mToolTips[6]);
}
