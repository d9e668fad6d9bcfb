/*
 * Builds and runs the brightness and contrast panel: a channel popup, a foldable graph and two
 * rows of field, stepper and slider. Control notifications lead to handlers that read the row's
 * field text, write it into the target crops for the current channel, and refresh the graph from
 * what was written. A typed text stays pending, marked by its row's txtChg, until some event sends
 * it through resolvePending, whose trigger selects which notifications follow. The panel must be
 * made by an init function and then built by createToneBCDialog before its controls are used. The
 * older layout shares all this code and differs in its places, pictures and the panels it listens
 * to.
 */
#include "ui/module/adjust/tonebc/tone_bc_dialog.h"

#include <algorithm>
#include <cmath>

#include "platform/ns/run_loop.h"
#include "platform/ui/font.h"
#include "ui/controls/notification_names.h"
#include "ui/module/base/module_names.h"
#include "ui/module/views/image_data_process_panel.h"
#include "ui/module/views/view_names.h"
#include "ui/module/views/widgets/dialogs/dialog_names.h"
#include "ui/module/views/widgets/widget_names.h"

using Dialog = ZEZ1800_ToneBCDialog;
using adjust::tonebc::Quantity;
using adjust::tonebc::Resolution;
using adjust::tonebc::Trigger;
using adjust::tonebc::When;

// The places of the controls on the column (from its bottom-left corner).
struct ZEZ1800_ToneBCDialog::Layout {
    double columnHeight;
    ui::Rect channelTitle, channelPopup, fold, olderFold;
    double graphAreaY;
    struct Row {
        ui::Rect title, field, stepper, slider, bar;
        double labelY;    // the end labels (main layout only)
        double pictureY;  // the end pictures' lower edge
    } rows[kFieldCount];
    double separatorY;
};

namespace {

// The pictures of a row: from the 1500 generation on, before it, and the older layout's.
struct RowPictures {
    // Each array is indexed by PictureSet, and the table below by field, brightness first.
    const char* bar[3];
    const char* low[3];
    const char* high[3];
};
constexpr RowPictures kRowPictures[Dialog::kFieldCount] = {
    {{"ADJ_BER_BLK_WHT.tiff", "BrightnessBar", "BrightnessBar"},
     {"ADJ_BRIGHT_L.tiff", "Brightness_L", "AdvBri2"},
     {"ADJ_BRIGHT_H.tiff", "Brightness_R", "AdvBri1"}},
    {{"ADJ_BER_HALF_WHT_BLK.tiff", "ContrastBar", "ContrastBar"},
     {"ADJ_CONTRAST_L.tiff", "Contrast_L.icns", "AdvCon2"},
     {"ADJ_CONTRAST_H.tiff", "Contrast_R.icns", "AdvCon1"}},
};
// These numbers are the positions in the arrays of RowPictures, so a change of order here must be
// made there as well.
enum PictureSet { k1500 = 0, kPre1500 = 1, kOlder = 2 };

}  // namespace

// ---- layouts

const ZEZ1800_ToneBCDialog::Layout& ZEZ1800_ToneBCDialog::layout() const {
    // The contrast row repeats the brightness row 78 lower: field 177 and 99, slider 118 and 40,
    // pictures 131 and 53. Moving one part of a row means moving its counterpart by the same
    // amount.
    static const Layout main = {
        400,
        ui::Rect(23, 376, 80, 13),
        ui::Rect(102, 371, 96, 22),
        ui::Rect(198, 372, 20, 20),
        ui::Rect(200, 373, 17, 18),
        198,
        {{ui::Rect(10, 178, 135, 16), ui::Rect(150, 177, 40, 19), ui::Rect(191, 175, 15, 22),
          ui::Rect(24, 118, 172, 21), ui::Rect(34, 143, 153, 10), 157, 131},
         {ui::Rect(10, 100, 135, 16), ui::Rect(150, 99, 40, 19), ui::Rect(191, 97, 11, 22), ui::Rect(24, 40, 172, 21),
          ui::Rect(34, 65, 153, 10), 79, 53}},
        36,
    };
    return main;
}

const ZEZ1800_ToneBCDialog::Layout& UIM360_ToneBCDialog::layout() const {
    // Here the rows are 56 apart, for example fields at 131 and 75. The label heights are 0
    // because buildInputRow makes no end labels in this layout, and both fold places are equal
    // because this layout uses olderFold.
    static const Layout older = {
        352,
        ui::Rect(23, 328, 80, 13),
        ui::Rect(102, 323, 96, 22),
        ui::Rect(200, 325, 17, 18),
        ui::Rect(200, 325, 17, 18),
        152,
        {{ui::Rect(10, 132, 135, 16), ui::Rect(150, 131, 40, 19), ui::Rect(191, 131, 11, 19), ui::Rect(24, 95, 172, 16),
          ui::Rect(34, 116, 153, 10), 0, 112},
         {ui::Rect(10, 76, 135, 16), ui::Rect(150, 75, 40, 19), ui::Rect(191, 75, 11, 19), ui::Rect(24, 39, 172, 16),
          ui::Rect(34, 60, 153, 10), 0, 56}},
        36,
    };
    return older;
}

// ---- creation

ZEZ1800_ToneBCDialog::ZEZ1800_ToneBCDialog(const adjust::CropList* cropList, ZEZ1800_CropInfo* templateCrop,
                                           const ZEZ1800_UIScannerInfo* scannerInfo, ui::Window* parentWindow,
                                           double userSpaceScaleFactor, bool olderLayout)
    : AdjustPanel(adjust::Tag::ToneBC, olderLayout, cropList, templateCrop, scannerInfo, parentWindow),
      mOlderLayout(olderLayout), mUserSpaceScaleFactor(userSpaceScaleFactor) {
    // The histogram panel's flags are looked at before the colour balance panel's.
    mFollowed = olderLayout ? std::vector<adjust::Tag>{adjust::Tag::Hist}
                            : std::vector<adjust::Tag>{adjust::Tag::Hist, adjust::Tag::Color};
}

// The panel has to be owned by a shared_ptr before it is built, since the building steps call
// shared_from_this, which throws without an owner. Constructing it directly on the stack would
// therefore fail in buildChannelRow.
std::shared_ptr<ZEZ1800_ToneBCDialog> ZEZ1800_ToneBCDialog::initToneBCDialog(const adjust::CropList* cropList,
                                                                             ZEZ1800_CropInfo* templateCrop,
                                                                             const ZEZ1800_UIScannerInfo* scannerInfo,
                                                                             ui::Window* parentWindow,
                                                                             double userSpaceScaleFactor) {
    auto d =
        std::make_shared<ZEZ1800_ToneBCDialog>(cropList, templateCrop, scannerInfo, parentWindow, userSpaceScaleFactor);
    // Must come before createToneBCDialog, because the window title, the labels and the tooltips
    // are all fetched with text(), which asks mLSobj.
    d->adoptTextLookup();
    return d;
}

// Differs from its base by passing true for the older layout. That flag leaves the colour balance
// panel out of the followed panels and selects the older pictures, buttons and row contents.
UIM360_ToneBCDialog::UIM360_ToneBCDialog(const adjust::CropList* cropList, ZEZ1800_CropInfo* templateCrop,
                                         const ZEZ1800_UIScannerInfo* scannerInfo, ui::Window* parentWindow,
                                         double userSpaceScaleFactor)
    : ZEZ1800_ToneBCDialog(cropList, templateCrop, scannerInfo, parentWindow, userSpaceScaleFactor, true) {}

std::shared_ptr<UIM360_ToneBCDialog> UIM360_ToneBCDialog::initToneBCDialog(const adjust::CropList* cropList,
                                                                           ZEZ1800_CropInfo* templateCrop,
                                                                           const ZEZ1800_UIScannerInfo* scannerInfo,
                                                                           ui::Window* parentWindow,
                                                                           double userSpaceScaleFactor) {
    auto d =
        std::make_shared<UIM360_ToneBCDialog>(cropList, templateCrop, scannerInfo, parentWindow, userSpaceScaleFactor);
    d->adoptTextLookup();
    return d;
}

// The fields were given this object as their delegate in buildInputRow. Taking it back keeps a
// field that outlives the panel from calling a destroyed object; a panel that was never built has
// no widgets, hence the check.
ZEZ1800_ToneBCDialog::~ZEZ1800_ToneBCDialog() {
    for (InputRow& r : mInputs) {
        if (r.widget) r.widget->getNumberTxtF()->setDelegate(nullptr);
    }
}

void ZEZ1800_ToneBCDialog::adoptTextLookup() { mLSobj.adopt(this); }

std::string ZEZ1800_ToneBCDialog::text(const char* key, const char* table) const { return mLSobj(key, table); }

// The order matters: buildWindow provides the view the column goes into, and setColorMode and
// registerObservers use the popup, the rows and the graph, so those must exist by then.
void ZEZ1800_ToneBCDialog::createToneBCDialog(const ui::Size& contentSize) {
    buildWindow(contentSize);
    const double width = mWindow->contentView()->bounds().width();
    // Centres the column in a wider window, on a whole coordinate: a view 61 wider than the column
    // gives 30. A view as wide as the column or narrower gives 0, so the column never starts left
    // of the window.
    const double x0 = width > adjust::kToneBCColumnWidth ? std::floor((width - adjust::kToneBCColumnWidth) / 2) : 0;
    mBackgroundView =
        std::make_shared<DlgBackViewC1400>(ui::Rect(x0, 0, adjust::kToneBCColumnWidth, layout().columnHeight));
    mBackgroundView->setAutoresizingMask(ui::ViewHeightSizable);
    mSubContentView->addSubview(mBackgroundView);
    buildChannelRow();
    buildGraphArea();
    for (int f = 0; f < kFieldCount; ++f) buildInputRow(f);
    mSeparator = std::make_shared<SeparatorC1400>(ui::Rect(10, layout().separatorY, width - 20, 1));
    mSeparator->setBoxType(ui::BoxSeparator);
    mSubContentView->addSubview(mSeparator);
    buildButtons();
    setColorMode(3);
    mChgBtnOnOffState = 1;
    setEnabledToolTips();
    mFollow = {};
    mCloseOKFlg = 1;
    registerObservers();
    adoptWindow(mWindow);
    // The difference between the two heights is the height of the graph area, which changeBtnClick
    // uses to give the area its size back on unfolding.
    mContentHeight_Close = mContentHeight_Open - adjust::kToneBCGraphAreaHeight;
}

void ZEZ1800_ToneBCDialog::buildWindow(const ui::Size& contentSize) {
    // The rows are laid out for the column's height; a smaller size would cut the channel row.
    const double height = std::max(contentSize.height, layout().columnHeight);
    adjust::PanelWindow w = adjust::panelWindow({contentSize.width, height}, is1400() && !mOlderLayout);
    w.window->setTitle(text(adjust::kBCCaption, uim::names::kUserInterfaceTable));
    mSubContentView = w.contentView;
    mWindow = w.window;
}

void ZEZ1800_ToneBCDialog::buildChannelRow() {
    const Layout& l = layout();
    const bool is1500 = mScannerInfo && mScannerInfo->isVer1500Later() && !mOlderLayout;
    mChannelPopupBtn = std::make_unique<ZEZ1800_UI_ToneBCChannel>();
    ZEZ1800_UI_ToneBCChannel& p = *mChannelPopupBtn;
    p.setTitleTxtTitle(text(adjust::tone::kChannelPopupTitle, uim::names::kUserInterfaceTable));
    p.setTitleTxtRect(l.channelTitle);
    p.setPopupBTRect(l.channelPopup.origin.x, l.channelPopup.origin.y, l.channelPopup.width(), l.channelPopup.height());
    p.setPopupBTFont(ui::Font::systemFontOfSize(10));
    p.getPopupBT()->cell()->setControlSize(ui::SmallControlSize);
    p.setAutoresizingMask(ui::ViewMinYMargin);
    p.setPopupBTAction();
    mBackgroundView->addSubview(p.getTitleTxt());
    mBackgroundView->addSubview(p.getPopupBT());

    mChangeBtn = std::make_shared<NoFocusButtonC1400>(is1500 ? l.fold : l.olderFold);
    mChangeBtn->setButtonType(ui::OnOffButton);
    mChangeBtn->setBezelStyle(ui::ShadowlessSquareBezelStyle);
    mChangeBtn->setBordered(false);
    mChangeBtn->setImagePosition(ui::ImageOnly);
    mChangeBtn->setAutoresizingMask(ui::ViewMinYMargin);
    mChangeBtn->setAction(adjust::panelAction("changeBtnClick", std::static_pointer_cast<Dialog>(shared_from_this()),
                                              &Dialog::changeBtnClick));
    setFoldPicture();
    mBackgroundView->addSubview(mChangeBtn);
}

// The picture shows what a click would do, not the present state: while the graph is open (state
// not 0) it is the fold picture, while folded the spread picture. Call it after each change of
// mChgBtnOnOffState.
void ZEZ1800_ToneBCDialog::setFoldPicture() {
    const bool is1500 = mScannerInfo && mScannerInfo->isVer1500Later() && !mOlderLayout;
    const char* name =
        mChgBtnOnOffState ? (is1500 ? "BT_FOLD.tif" : "Folditem") : (is1500 ? "BT_SPREAD.tif" : "Spreaditem");
    mChangeBtn->setImage(adjust::panelImage(name));
}

void ZEZ1800_ToneBCDialog::buildGraphArea() {
    const bool is1500 = mScannerInfo && mScannerInfo->isVer1500Later() && !mOlderLayout;
    mGraphAreaView = std::make_shared<DlgBackViewC1400>(
        ui::Rect(0, layout().graphAreaY, adjust::kToneBCColumnWidth, adjust::kToneBCGraphAreaHeight));
    mGraphAreaView->setAutoresizingMask(ui::ViewMinYMargin);
    mBackgroundView->addSubview(mGraphAreaView);
    // The frame is one unit larger than the graph on each side: the graph starts at 37, 13 and is
    // 150 wide, the frame starts at 36, 12 and is 152 wide. It is added first, so the graph lies
    // over it and the border stays visible.
    mFrame = std::make_shared<ZEZ1800_GraphFrame>(ui::Rect(36, 12, 152, 152));
    mGraphAreaView->addSubview(mFrame);
    mGraphFrame = std::make_unique<ZEZ1800_UI_ToneBCGraph>();
    mGraphFrame->setGraphViewRect(37, 13, 150, 150);
    mGraphAreaView->addSubview(mGraphFrame->getGraphView());
    mVerticalImageView =
        adjust::panelPicture(is1500 ? "ADJ_VERTICAL.tif" : "GradationverticalBar", ui::Rect(23, 13, 10, 153));
    mHorizonImageView =
        adjust::panelPicture(is1500 ? "ADJ_HORIZONTAL.tif" : "GradationHorizonBar", ui::Rect(36, 0, 153, 10));
    mGraphAreaView->addSubview(mVerticalImageView);
    mGraphAreaView->addSubview(mHorizonImageView);
}

// Makes the widget of row f, its end labels and its pictures. The widget must be stored in mInputs
// before putValue is called, which reaches it through the row index.
void ZEZ1800_ToneBCDialog::buildInputRow(int f) {
    const Layout::Row& l = layout().rows[f];
    InputRow& r = mInputs[f];
    r.widget = std::make_unique<ZEZ1800_UI_ToneBCInput>();
    ZEZ1800_UI_ToneBCInput& w = *r.widget;
    w.setAction();
    w.setTitleTxtTitle(
        text(f == kBrightness ? adjust::kBCLabelBright : adjust::kBCLabelContrst, uim::names::kUserInterfaceTable));
    w.setTitleTxtRect(l.title.origin.x, l.title.origin.y, l.title.width(), l.title.height());
    w.setNumberTxtFRect(l.field.origin.x, l.field.origin.y, l.field.width(), l.field.height());
    if (!mOlderLayout) w.setNumberFieldFont(ui::Font::systemFontOfSize(10));
    w.getNumberTxtF()->setDelegate(this);
    w.setStepperRect(l.stepper.origin.x, l.stepper.origin.y, l.stepper.width(), l.stepper.height());
    w.setSliderRect(l.slider.origin.x, l.slider.origin.y, l.slider.width(), l.slider.height());
    putValue(f, 0);
    for (const auto& v : std::initializer_list<std::shared_ptr<ui::View>>{w.getTitleTxt(), w.getNumberTxtF(),
                                                                          w.getStepper(), w.getSlider()}) {
        mBackgroundView->addSubview(v);
    }

    const bool is1500 = mScannerInfo && mScannerInfo->isVer1500Later() && !mOlderLayout;
    const PictureSet set = mOlderLayout ? kOlder : is1500 ? k1500 : kPre1500;
    const RowPictures& p = kRowPictures[f];
    if (!mOlderLayout) {
        const bool is1600 = mScannerInfo && mScannerInfo->isVer1600Later();
        const char* low = f == kBrightness ? adjust::kDark : is1600 ? adjust::kBCLowLabel : adjust::kWeak;
        const char* high = f == kBrightness ? adjust::kBright : is1600 ? adjust::kBCHighLabel : adjust::kStrong;
        r.lowText = std::make_unique<ZEZ1800_UI_ToneBCText>();
        r.highText = std::make_unique<ZEZ1800_UI_ToneBCText>();
        r.lowText->setTitleTxtTitle(text(low, uim::names::kUserInterfaceTable));
        r.highText->setTitleTxtTitle(text(high, uim::names::kUserInterfaceTable));
        // The labels share the column and meet in its middle with 5 left free at each edge. For a
        // width of 220 that is 105 each: the low label from 5 to 110, the high one from 110 to
        // 215.
        const double half = adjust::kToneBCColumnWidth / 2 - 5;
        r.lowText->setTitleTxtRect(5, l.labelY, half, 16);
        r.highText->setTitleTxtRect(adjust::kToneBCColumnWidth / 2, l.labelY, half, 16);
        r.lowText->getTitleTxt()->setAlignment(ui::LeftTextAlignment);
        r.highText->getTitleTxt()->setAlignment(ui::RightTextAlignment);
        mBackgroundView->addSubview(r.lowText->getTitleTxt());
        mBackgroundView->addSubview(r.highText->getTitleTxt());
    }
    ui::Rect lowFrame, highFrame;
    switch (set) {
    case k1500:
        lowFrame = ui::Rect(1, l.pictureY, 32, 32);
        highFrame = ui::Rect(188, l.pictureY, 32, 32);
        break;
    case kPre1500:
        // The smaller pictures are raised to stay level with the 32 high ones: 6 + 20 / 2 puts the
        // centre at 16 above pictureY, the same as 32 / 2. The bright picture is 25 high and so is
        // raised by only 3.
        lowFrame = ui::Rect(8, l.pictureY + 6, 20, 20);
        highFrame = f == kBrightness ? ui::Rect(190, l.pictureY + 3, 23, 25) : ui::Rect(192, l.pictureY + 6, 20, 20);
        break;
    case kOlder:
        lowFrame = ui::Rect(14, l.pictureY, 17, 17);
        highFrame = ui::Rect(189, l.pictureY, 17, 17);
        break;
    }
    r.barView = adjust::panelPicture(p.bar[set], l.bar);
    r.lowView = adjust::panelPicture(p.low[set], lowFrame);
    r.highView = adjust::panelPicture(p.high[set], highFrame);
    mBackgroundView->addSubview(r.barView);
    mBackgroundView->addSubview(r.lowView);
    mBackgroundView->addSubview(r.highView);
}

void ZEZ1800_ToneBCDialog::buildButtons() {
    auto row = adjust::addDefaultsAndClose(*mBackgroundView, std::static_pointer_cast<Dialog>(shared_from_this()),
                                           text(adjust::tone::kDefaultsBtn, uim::names::kUserInterfaceTable),
                                           text(adjust::tone::kCloseBtn, uim::names::kUserInterfaceTable));
    mResetBtn = row.defaults;
    mCloseBtn = row.close;
}

// Most observations are tied to the address of one control, so this must run after all the
// controls are made, and a control replaced later would no longer be heard.
void ZEZ1800_ToneBCDialog::registerObservers() {
    using namespace adjust;
    const void* popup = mChannelPopupBtn->getPopupBT().get();
    observe(zez1800::dialogs::kChannelChangePost, popup, &Dialog::popupBtnClick);
    observe(qlcommon::kSetValue, popup, &Dialog::popupBtnMouseDown);
    for (InputRow& r : mInputs) {
        ZEZ1800_UI_ToneBCInput& w = *r.widget;
        observe(zez1800::kSliderPost, w.getSlider().get(), &Dialog::sliderMove);
        observe(qlcommon::kSliderMove, w.getSlider().get(), &Dialog::sliderMoveChk);
        observe(qlcommon::kTextBeginEdit, w.getNumberTxtF().get(), &Dialog::textShouldBeginEdit);
        observe(qlcommon::kSetFocus, w.getNumberTxtF().get(), &Dialog::showAlertDialog);
        observe(zez1800::kStepperPost, w.getStepper().get(), &Dialog::stepperClick);
        observe(qlcommon::kStepperDown, w.getStepper().get(), &Dialog::stepperDownChk);
        // The older layout writes on the release too: without it a stepped value would show in
        // the panel and never reach the crops.
        observe(zez1800::kStepperCellStopTrackingPost, w.getStepperCell().get(), &Dialog::stepperUp);
        observe(zez1800::kSliderCellStopTrackingPost, w.getSliderCell().get(), &Dialog::mouseUpOnSlider);
        // A click on a picture counts as a click on the panel's background, so it too settles a
        // pending edit.
        for (const void* v : {static_cast<const void*>(r.barView.get()), static_cast<const void*>(r.lowView.get()),
                              static_cast<const void*>(r.highView.get())}) {
            observe(kDlgMouseDown, v, &Dialog::dlgMouseDown);
        }
    }
    for (const void* b : {static_cast<const void*>(mChangeBtn.get()), static_cast<const void*>(mResetBtn.get()),
                          static_cast<const void*>(mCloseBtn.get())}) {
        observe(qlcommon::kButtonDown, b, &Dialog::buttonDownChk);
    }
    for (const void* v :
         {static_cast<const void*>(mSubContentView.get()), static_cast<const void*>(mBackgroundView.get()),
          static_cast<const void*>(mGraphAreaView.get()), static_cast<const void*>(mGraphFrame->getGraphView().get()),
          static_cast<const void*>(mHorizonImageView.get()), static_cast<const void*>(mVerticalImageView.get())}) {
        observe(kDlgMouseDown, v, &Dialog::dlgMouseDown);
    }
    // These are the panels that may ask this one to settle its pending edit, either because they
    // become key or because they need the value fixed. The older layout does not listen to the
    // colour balance panel.
    std::vector<Tag> askers = {Tag::Hist, Tag::Curve, Tag::Final, Tag::Info};
    if (!mOlderLayout) askers.insert(askers.begin(), Tag::Color);
    for (Tag y : askers) {
        observe(makeKeyFrom(Tag::ToneBC, y), nullptr, &Dialog::makeKeyFromDialog);
        observe(valueFixFrom(Tag::ToneBC, y), nullptr, &Dialog::valueFixes);
    }
    observe(kToneBCMakeKeyFromMain, nullptr, &Dialog::makeKeyFromMainWindow);
    registerProtocolObservers();
}

// ---- operations of the advanced mode

void ZEZ1800_ToneBCDialog::setColorMode(std::int32_t colorMode) {
    popupSelected = colorMode;
    ZEZ1800_UI_ToneBCChannel& p = *mChannelPopupBtn;
    p.removeAllPopupItems();
    p.setPopupBTFont(ui::Font::systemFontOfSize(10));
    for (int f = 0; f < kFieldCount; ++f) putValue(f, 0);
    // The older layout's items at creation are always the four plain names.
    for (const char* key : adjust::tone::channelItemKeys(colorMode, is1400() && !mOlderLayout)) {
        p.addPopupItem(text(key, uim::names::kUserInterfaceTable));
    }
    if (adjust::tone::isGrayMode(colorMode)) mToneBCChannel = 0;
    p.select(0);
    mGraphFrame->updateDisplay();
}

// Shows the current channel's values of the crop that shownCrop picks. Without such a crop the
// rows and the graph keep what they showed. A pending edit is dropped here, not written, so a
// caller that wants the typed value must resolve it first.
void ZEZ1800_ToneBCDialog::updateToneBCDialog(const adjust::CropList* cropList, ZEZ1800_CropInfo* templateCrop) {
    mChannelPopupBtn->select(mToneBCChannel);
    mGraphFrame->setChannel(mToneBCChannel);
    for (InputRow& r : mInputs) r.txtChg = 0;
    mCropList = cropList;
    mTemplateCrop = templateCrop;
    if (const ZEZ1800_CropInfo* shown = adjust::shownCrop(mCropList, mTemplateCrop)) {
        const ToneBCValues v = shown->getToneBC();
        updateToneBCValue(adjust::tonebc::channelValue(v.brightness, mToneBCChannel),
                          adjust::tonebc::channelValue(v.contrast, mToneBCChannel));
        showGraphValues(v);
    }
    mGraphFrame->updateDisplay();
    // A one-time request to take the focus out of the fields. The txtChg flags are already 0 at
    // this point, so the end of editing this may cause finds nothing pending and shows no message.
    if (mMainBtnOpen) {
        mMainBtnOpen = 0;
        if (mWindow) mWindow->makeFirstResponder(nullptr);
    }
}

void ZEZ1800_ToneBCDialog::updateToneBCValue(std::int32_t brightness, std::int32_t contrast) {
    const std::int32_t v[kFieldCount] = {brightness, contrast};
    for (int f = 0; f < kFieldCount; ++f) {
        ZEZ1800_UI_ToneBCInput& w = *mInputs[f].widget;
        w.setStringValue(std::to_string(v[f]));
        if (w.getSlider()->intValue() != v[f]) w.getSlider()->setIntValue(v[f]);
    }
}

void ZEZ1800_ToneBCDialog::showGraphValues(const ToneBCValues& v) {
    mGraphFrame->setBrightness(v.brightness.master, v.brightness.red, v.brightness.green, v.brightness.blue);
    mGraphFrame->setContrast(v.contrast.master, v.contrast.red, v.contrast.green, v.contrast.blue);
}

// changeBtnClick toggles, so it may run only when the wanted state differs; calling it for a panel
// already open would fold it.
void ZEZ1800_ToneBCDialog::setOpend(bool opened) {
    if (opened != isOpened()) changeBtnClick();
}

// ---- values

std::vector<ZEZ1800_CropInfo*> ZEZ1800_ToneBCDialog::targets() const {
    // The conditional makes a copy of the list, or an empty list when there is none. The returned
    // raw pointers outlive that copy because the crops are shared with *mCropList.
    return adjust::writeTargets(mCropList ? *mCropList : adjust::CropList(), mTemplateCrop);
}

// A text that gives no number counts as 0 here, so it cannot be told from a typed 0. Code that
// must refuse such a text checks it first, as checkField does with the strict reading.
std::int32_t ZEZ1800_ToneBCDialog::fieldValue(int f) const {
    return adjust::readTypedInt(mInputs[f].widget->getStringValue(), adjust::tonebc::kFieldLength).value_or(0);
}

// Changes the display only. The crops follow when setSelectedCrop runs, and since that reads the
// text back, putValue has to come before it.
void ZEZ1800_ToneBCDialog::putValue(int f, std::int32_t v) {
    ZEZ1800_UI_ToneBCInput& w = *mInputs[f].widget;
    w.setStringValue(std::to_string(v));
    w.getSlider()->setIntValue(v);
}

void ZEZ1800_ToneBCDialog::makeFieldFirstResponder(int f) {
    if (mWindow) mWindow->makeFirstResponder(field(f));
}

bool ZEZ1800_ToneBCDialog::checkUpdateSelectedCrop(int f) const {
    return adjust::tonebc::wouldChange(targets(), quantityOf(f), mToneBCChannel, fieldValue(f));
}

// Writes the row's text into the target crops for the current channel and gives the graph the
// values of the last crop written. The text is not checked against the range here; callers settle
// that beforehand.
void ZEZ1800_ToneBCDialog::setSelectedCrop(int f) {
    const std::vector<ZEZ1800_CropInfo*> t = targets();
    const std::int32_t v = fieldValue(f);
    // The comparison has to be made before the write: afterwards the targets hold v already and
    // nothing would seem changed. It is made only for the 1700 generation; for others noteWrite
    // receives false.
    const bool changed = is1700() && adjust::tonebc::wouldChange(t, quantityOf(f), mToneBCChannel, v);
    // With no crop written the graph keeps what it shows (the focused crop's values).
    if (const auto last = adjust::tonebc::write(t, quantityOf(f), mToneBCChannel, v)) {
        if (f == kBrightness) {
            mGraphFrame->setBrightness(last->master, last->red, last->green, last->blue);
        } else {
            mGraphFrame->setContrast(last->master, last->red, last->green, last->blue);
        }
    }
    noteWrite(changed);
}

// Announces a finished change: first that the value changed, then that the crop is to be remade. A
// slider drag splits the two, with sliderMove posting the first at each step and mouseUpOnSlider
// the second once on release.
void ZEZ1800_ToneBCDialog::report() {
    postDialogValueChangePostNotification_IsUpdateCropValue(false);
    postRemakeCropFromCorrection();
}

// A preview: the graph gets the values of both rows as typed while the crops keep theirs. Both
// rows are passed because showGraphValues sets brightness and contrast together.
void ZEZ1800_ToneBCDialog::updateGraphByTextFieldValue() {
    showGraphValues(adjust::tonebc::previewValues(mCropList, mTemplateCrop, mToneBCChannel, fieldValue(kBrightness),
                                                  fieldValue(kContrast)));
    mGraphFrame->updateDisplay();
}

// Returns whether the text of row f is acceptable. A refused text is reported and replaced with
// the stored value, so with 12 stored the field goes back to 12 and no crop is written. An
// accepted one is rewritten in plain form, stored and shown again from the crop.
bool ZEZ1800_ToneBCDialog::checkField(int f) {
    const std::optional<std::int32_t> v =
        adjust::readStrictInt(mInputs[f].widget->getStringValue(), adjust::tonebc::kFieldLength);
    if (!v || !adjust::inRange(*v, adjust::tonebc::kMin, adjust::tonebc::kMax)) {
        errorBracket([this, f] { mInputs[f].alert = 0; });
        putValue(f, adjust::tonebc::storedValue(mCropList, mTemplateCrop, quantityOf(f), mToneBCChannel));
        makeFieldFirstResponder(f);
        return false;
    }
    // The range check comes before this exit, so a wrong text is still reported when Defaults is
    // pressed; only the writing of a good one is skipped.
    if (mNotMoveSliderFlg) return true;
    putValue(f, *v);  // "007" reads "7"
    makeFieldFirstResponder(f);
    setSelectedCrop(f);
    updateToneBCDialog(mCropList, mTemplateCrop);
    post(adjust::kFinalreviewUpdate);
    return true;
}

// ---- the controls

int ZEZ1800_ToneBCDialog::fieldOf(const void* object) const {
    for (int f = 0; f < kFieldCount; ++f) {
        if (field(f) == object) return f;
    }
    return -1;
}

int ZEZ1800_ToneBCDialog::stepperOf(const void* object) const {
    for (int f = 0; f < kFieldCount; ++f) {
        const ZEZ1800_UI_ToneBCInput& w = *mInputs[f].widget;
        // Both addresses are needed: stepperClick is told about the stepper itself, stepperUp
        // about its cell.
        if (w.getStepper().get() == object || w.getStepperCell().get() == object) return f;
    }
    return -1;
}

int ZEZ1800_ToneBCDialog::sliderOf(const void* object) const {
    for (int f = 0; f < kFieldCount; ++f) {
        if (mInputs[f].widget->getSlider().get() == object) return f;
    }
    return -1;
}

// Gives the row whose typed text still waits to be checked, or -1. Starting an edit clears the
// other row's flag, so the search order matters only if both were set, when the first row would
// win.
int ZEZ1800_ToneBCDialog::pendingField() const {
    for (int f = 0; f < kFieldCount; ++f) {
        if (mInputs[f].txtChg) return f;
    }
    return -1;
}

// From here on the rows show and write the newly chosen channel. The update reads the crop again,
// so the other channels' values are not lost.
void ZEZ1800_ToneBCDialog::popupBtnClick(const ns::Notification&) {
    mToneBCChannel = mChannelPopupBtn->selected();
    updateToneBCDialog(mCropList, mTemplateCrop);
}

// Has to run before popupBtnClick stores the new channel, since checkField writes to
// mToneBCChannel: a value typed for one channel would otherwise end up in another.
void ZEZ1800_ToneBCDialog::popupBtnMouseDown(const ns::Notification&) { resolvePending(Trigger::ChannelPopup); }

// Writes to the crops at each step of the drag, taking the value from the field and not from the
// slider, so the field must already show the slider's value. The remake is left to
// mouseUpOnSlider.
void ZEZ1800_ToneBCDialog::sliderMove(const ns::Notification& n) {
    const int f = sliderOf(n.object);
    if (f < 0) return;
    setSelectedCrop(f);
    mGraphFrame->updateDisplay();
    post(adjust::kFinalreviewUpdate);
    makeFieldFirstResponder(f);
    postDialogValueChangePostNotification_IsUpdateCropValue(false);
}

void ZEZ1800_ToneBCDialog::sliderMoveChk(const ns::Notification&) { resolvePending(Trigger::Control); }

void ZEZ1800_ToneBCDialog::mouseUpOnSlider(const ns::Notification&) { postRemakeCropFromCorrection(); }

// Only moves the display and previews the graph while the stepper is held. The crops are written
// in stepperUp.
void ZEZ1800_ToneBCDialog::stepperClick(const ns::Notification& n) {
    const int f = stepperOf(n.object);
    if (f < 0) return;
    ZEZ1800_UI_ToneBCInput& w = *mInputs[f].widget;
    const std::int32_t v = w.getStepper()->intValue();
    w.setIntValue(v);
    w.getSlider()->setIntValue(v);
    updateGraphByTextFieldValue();
}

void ZEZ1800_ToneBCDialog::stepperDownChk(const ns::Notification&) { resolvePending(Trigger::Control); }

void ZEZ1800_ToneBCDialog::stepperUp(const ns::Notification& n) {
    const int f = stepperOf(n.object);
    if (f < 0) return;
    ZEZ1800_UI_ToneBCInput& w = *mInputs[f].widget;
    const std::int32_t v = w.getStepper()->intValue();
    w.setIntValue(v);
    w.getSlider()->setIntValue(v);
    // The field must hold the stepper's value before this check, which reads the text. Stepping
    // from a stored 5 to 6 and back to 5 ends here, with no write and no report.
    if (!checkUpdateSelectedCrop(f)) return;
    setSelectedCrop(f);
    mGraphFrame->updateDisplay();
    post(adjust::kFinalreviewUpdate);
    makeFieldFirstResponder(f);
    report();
}

// Marks row f as the pending one and shuts the gates of the controls until the text is settled or
// an acceptable value is typed. The other row is 1 - f, which holds only as long as there are
// exactly two rows.
void ZEZ1800_ToneBCDialog::textShouldBeginEdit(const ns::Notification& n) {
    const int f = fieldOf(n.object);
    if (f < 0) return;
    mInputs[f].txtChg = 1;
    mInputs[1 - f].txtChg = 0;
    setMouseDownOnControl(false);
    post(adjust::kToneBCChgToDlg);
    mInputs[f].alert = 1;
    post(adjust::kToneBCChgToMain);
}

// Runs at each change of the text and only sets flags, gates and the stepper; no crop is written
// until the edit is resolved. The gates reopen as soon as the value is in range, and close again
// when it leaves the range or is no number.
void ZEZ1800_ToneBCDialog::controlTextDidChange(ui::TextField* tf) {
    const int f = fieldOf(tf);
    if (f < 0) return;
    InputRow& r = mInputs[f];
    const std::optional<std::int32_t> v =
        adjust::readTypedInt(r.widget->getStringValue(), adjust::tonebc::kFieldLength);
    // The stepper follows the typed number so that the next step starts from it. A text that gives
    // no number leaves it at its last value.
    if (v) r.widget->getStepper()->setIntValue(*v);
    r.txtChg = 1;
    if (v && adjust::inRange(*v, adjust::tonebc::kMin, adjust::tonebc::kMax)) {
        setMouseDownOnControl(true);
        post(adjust::kToneBCValueFix);
        r.alert = 0;
    } else {
        setMouseDownOnControl(false);
        post(adjust::kToneBCChgToDlg);
        r.alert = 1;
    }
    post(adjust::kToneBCChgToMain);
}

// ---- resolving a pending edit

void ZEZ1800_ToneBCDialog::resolvePending(Trigger trigger) {
    // Observers of the notifications posted below may release the panel; this reference keeps it
    // alive until the function returns.
    std::shared_ptr<ui::WindowDelegate> held = shared_from_this();
    const Resolution& r = adjust::tonebc::resolution(trigger);
    if (r.toFront && mWindow) mWindow->makeKeyAndOrderFront();
    const int f = pendingField();
    if (f < 0) return;
    // Cleared before checkField, which moves the focus: the end of editing this can cause comes
    // back through controlTextDidEndEditing and must find nothing pending, or the same text would
    // be handled twice.
    mInputs[f].txtChg = 0;
    const bool accepted = checkField(f);
    if (!accepted && r.openGatesOnReject) setMouseDownOnControl(true);
    const auto focusAndReport = [&] {
        if (r.focus) makeFieldFirstResponder(f);
        if (r.report == When::Always || (r.report == When::Accepted && accepted)) report();
    };
    // The focus and the report come either before or after the notifications, depending on the
    // trigger, and never twice: the second call at the end has the opposite condition.
    if (r.focusFirst) focusAndReport();
    if (r.fixToMain) post(adjust::kToneBCFixToMain);
    post(adjust::kToneBCFixToDlg);
    if (r.titleDownOk) post(adjust::kTitleDownOkFromToneBC);
    if (r.controlSetYes == When::Always || (r.controlSetYes == When::Accepted && accepted)) {
        post(adjust::kControlSetYes);
    }
    // Leaves a report owed for a button that acts next. closeBtnClick and changeBtnClick make it
    // and clear the flag, while resetBtnClick drops it.
    if (accepted && r.noteForButton) mUpdateImageFlg = 1;
    if (!r.focusFirst) focusAndReport();
}

void ZEZ1800_ToneBCDialog::controlTextDidEndEditing(ui::TextField* tf, int) {
    const int f = fieldOf(tf);
    // Editing also ends when the code itself moves the focus after a text was settled; the flag
    // keeps such an end from starting another check.
    if (f < 0 || !mInputs[f].txtChg) return;
    resolvePending(Trigger::EndOfEditing);
}

void ZEZ1800_ToneBCDialog::showAlertDialog(const ns::Notification&) { resolvePending(Trigger::Focus); }

void ZEZ1800_ToneBCDialog::buttonDownChk(const ns::Notification& n) {
    // Defaults resets every value: an acceptable typed one is checked, not written.
    if (n.object == mResetBtn.get()) mNotMoveSliderFlg = 1;
    resolvePending(Trigger::Button);
    // Cleared for whichever button was pressed, so the check without writing applies to this one
    // press only.
    mNotMoveSliderFlg = 0;
}

void ZEZ1800_ToneBCDialog::dlgMouseDown(const ns::Notification&) { resolvePending(Trigger::Background); }

void ZEZ1800_ToneBCDialog::makeKeyFromDialog(const ns::Notification&) { resolvePending(Trigger::Key); }

void ZEZ1800_ToneBCDialog::valueFixes(const ns::Notification&) { resolvePending(Trigger::Commit); }

void ZEZ1800_ToneBCDialog::makeKeyFromMainWindow(const ns::Notification&) { resolvePending(Trigger::MainWindow); }

// Settles the pending text without a message, as the panel is going away. With 20 stored, a value
// in range is written as typed, an emptied field writes 0, and any other text writes 20 back.
void ZEZ1800_ToneBCDialog::willCloseDlg() {
    const int f = pendingField();
    if (f < 0) return;
    InputRow& r = mInputs[f];
    r.txtChg = 0;
    r.alert = 0;
    const std::string typed = r.widget->getStringValue();
    const std::optional<std::int32_t> v = adjust::readTypedInt(typed, adjust::tonebc::kFieldLength);
    std::int32_t value = 0;  // an emptied field reads 0, the neutral value
    if (v && adjust::inRange(*v, adjust::tonebc::kMin, adjust::tonebc::kMax)) {
        value = *v;
    } else if (!typed.empty()) {
        value = adjust::tonebc::storedValue(mCropList, mTemplateCrop, quantityOf(f), mToneBCChannel);
    }
    // Must precede setSelectedCrop, which takes its value from the field's text.
    putValue(f, value);
    setSelectedCrop(f);
    post(adjust::kToneBCFixToMain);
    postDialogValueChangePostNotification_IsUpdateCropValue(false);
}

// ---- buttons

void ZEZ1800_ToneBCDialog::resetBtnClick() {
    mUpdateImageFlg = 0;
    for (int f = 0; f < kFieldCount; ++f) putValue(f, 0);
    mChannelPopupBtn->select(0);
    resetDropDownList();
    mGraphFrame->setChannel(0);
    mToneBCChannel = 0;
    mGraphFrame->updateDisplay();
    if (mImageUpdateDone) {
        mImageUpdateDone = 0;
        post(adjust::kFinalreviewUpdate);
        report();
    }
}

// Does the crops' part of the reset. The graph is set to 0 even when no crop changed, because it
// may be showing a preview that was never written.
void ZEZ1800_ToneBCDialog::resetDropDownList() {
    const bool changed = adjust::tonebc::reset(targets());
    if (changed) mImageUpdateDone = 1;
    mGraphFrame->setBrightness(0, 0, 0, 0);
    mGraphFrame->setContrast(0, 0, 0, 0);
    noteWrite(changed);
}

void ZEZ1800_ToneBCDialog::closeBtnClick() {
    // Keeps the panel alive through the report and close(), either of which may lead to its last
    // owner letting go.
    std::shared_ptr<ui::WindowDelegate> held = shared_from_this();
    // A value accepted on the button's mouse down still owes its report, which has to go out
    // before the window closes.
    if (mUpdateImageFlg) {
        mUpdateImageFlg = 0;
        report();
    }
    close();
}

// Folds or unfolds the graph. The state is flipped first, and the picture, the hidden flags, the
// area's height and the content state are all derived from it, so that they cannot disagree.
void ZEZ1800_ToneBCDialog::changeBtnClick() {
    std::shared_ptr<ui::WindowDelegate> held = shared_from_this();
    // The button is of the on-off kind and would stay on after a click; the picture alone tells
    // the state, so it is switched back off.
    mChangeBtn->setState(ui::OffState);
    if (mUpdateImageFlg) {
        mUpdateImageFlg = 0;
        report();
    }
    mChgBtnOnOffState = !mChgBtnOnOffState;
    setFoldPicture();
    const bool folded = !mChgBtnOnOffState;
    mGraphFrame->setHidden(folded);
    for (ui::View* v : {static_cast<ui::View*>(mFrame.get()), static_cast<ui::View*>(mHorizonImageView.get()),
                        static_cast<ui::View*>(mVerticalImageView.get())}) {
        v->setHidden(folded);
    }
    ui::Rect area = mGraphAreaView->frame();
    // Unfolded, this is the graph height that createToneBCDialog took off mContentHeight_Open;
    // folded, it is 0.
    area.size.height = folded ? 0 : mContentHeight_Open - mContentHeight_Close;
    mGraphAreaView->setFrame(area);
    setContentState(folded ? adjust::kContentClose : adjust::kContentOpen);
}

// ---- window

bool ZEZ1800_ToneBCDialog::windowShouldZoom(ui::Window*, const ui::Rect&) {
    if (!is1400() || mOlderLayout) return false;
    if (mContentState == adjust::kContentHidden) {
        setContentState(mChgBtnOnOffState ? adjust::kContentOpen : adjust::kContentClose);
    } else {
        setContentState(adjust::kContentHidden);
    }
    return false;
}

void ZEZ1800_ToneBCDialog::windowDidResignKey(ui::Window*) {
    // The window that took the key asks for the pending value in its own become-key first; the
    // end of the edit waits for the next turn and then finds it resolved.
    std::weak_ptr<ui::WindowDelegate> weak = weak_from_this();
    // The call does not wait, and the lambda holds only a weak reference: a panel destroyed before
    // the next turn is skipped and is not kept alive by the queued call.
    ns::MainThread::performOnMainThread(
        [weak] {
            if (auto held = weak.lock()) static_cast<Dialog*>(held.get())->endEditingAfterResign();
        },
        false, ns::kDefaultRunLoopMode);
}

// Does nothing if the window has become key again in the meantime. A raised alert flag means an
// edit was begun without an acceptable value typed since, or its text is out of range; ending that
// edit here would bring up the message, so it is left standing.
void ZEZ1800_ToneBCDialog::endEditingAfterResign() {
    if (!mWindow || mWindow->isKeyWindow()) return;
    for (const InputRow& r : mInputs) {
        if (r.alert) return;
    }
    mWindow->makeFirstResponder(nullptr);
}

// ---- gates, key and enabling

void ZEZ1800_ToneBCDialog::setMouseDownOnControl(bool on) {
    if (mChannelPopupBtn) mChannelPopupBtn->setMenuOnOff(on);
    for (InputRow& r : mInputs) {
        if (!r.widget) continue;
        r.widget->getNumberTxtF()->setFocus(on);
        r.widget->getSlider()->setMoveOnOff(on);
        r.widget->getStepper()->setDownOnOff(on);
    }
    for (NoFocusButtonC1400* b : {mChangeBtn.get(), mResetBtn.get(), mCloseBtn.get()}) {
        if (b) b->setDownOnOff(on);
    }
}

void ZEZ1800_ToneBCDialog::repaintOnBecomeKey() {
    post(adjust::kHistReflesh);
    post(adjust::kFinalReflesh);
}

// Unlike setMouseDownOnControl this has no null checks, so it may be called only after
// createToneBCDialog.
void ZEZ1800_ToneBCDialog::enableControls(bool on) {
    for (NoFocusButtonC1400* b : {mChangeBtn.get(), mResetBtn.get(), mCloseBtn.get()}) b->setEnabled(on);
    mChannelPopupBtn->setEnabled(on);
    for (InputRow& r : mInputs) r.widget->setEnabled(on);
}

// Gives each control its tooltip according to whether it is enabled now, so it has to run again
// after enableControls changes that. The field, stepper and slider of a row share one text.
void ZEZ1800_ToneBCDialog::setEnabledToolTips() {
    using adjust::refreshToolTip;
    const char* tips = zez1800::widgets::kToolTipsTable;
    ui::View& popup = *mChannelPopupBtn->getPopupBT();
    refreshToolTip(popup, mChannelPopupBtn->isEnabled(), text(adjust::tone::kTTChannelCB, tips));
    refreshToolTip(*mChangeBtn, text(adjust::kTTPgbcFoldBtn, tips));
    for (int f = 0; f < kFieldCount; ++f) {
        const std::string tip = text(f == kBrightness ? adjust::kTTBrightnessSlider : adjust::kTTContlastSlider, tips);
        ZEZ1800_UI_ToneBCInput& w = *mInputs[f].widget;
        refreshToolTip(*w.getNumberTxtF(), w.getNumberTxtF()->isEnabled(), tip);
        refreshToolTip(*w.getStepper(), w.getStepper()->isEnabled(), tip);
        refreshToolTip(*w.getSlider(), w.getSlider()->isEnabled(), tip);
    }
    refreshToolTip(*mResetBtn, text(adjust::kTTPgbcResetBtn, tips));
    refreshToolTip(*mCloseBtn, text(adjust::kTTPgbcCloseBtn, tips));
}
