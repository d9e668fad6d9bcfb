/*
 * Runs a panel of four values (chroma, cyan-red, magenta-green, yellow-blue), each edited through
 * a text field, a stepper and a slider, and writes them to the focused crops or to the template
 * crop. One row number indexes both kRowLayout and mRows, and the control handlers find it by
 * comparing the sender with the rows' controls. Slider and stepper changes are written at once,
 * while typed text stays pending in txtChg until another control, another window or closing makes
 * the dialog settle it. Settling goes through resolve and checkRow, which write the value or
 * restore the old one, and posted notifications tell the main window and the other dialogs.
 * createColorBalanceDialog must run before the row methods are used, because it creates the
 * widgets they dereference.
 */
#include "ui/module/adjust/color_balance_dialog.h"

#include <algorithm>
#include <cmath>

#include "platform/ns/run_loop.h"
#include "platform/ui/image.h"
#include "platform/ui/image_file.h"
#include "platform/ui/text_metrics.h"
#include "ui/controls/notification_names.h"
#include "ui/module/adjust/protocol/panel_controls.h"
#include "ui/module/base/module_names.h"
#include "ui/module/views/image_data_process_panel.h"
#include "ui/module/views/view_names.h"
#include "ui/module/views/widgets/widget_names.h"

namespace {

using Dialog = ZEZ1800_ColorBalanceDialog;
// One range serves all four rows; checkRow, controlTextDidChange and willCloseDlg each test typed
// values against it.
constexpr std::int32_t kMin = ZEZ1800_UI_TextF_Step::kMinValue;
constexpr std::int32_t kMax = ZEZ1800_UI_TextF_Step::kMaxValue;
constexpr std::size_t kLen = adjust::kColorBalanceFieldLength;

// One row's place on the background (from its bottom-left corner), its texts and its pictures.
struct RowLayout {
    // Lets the same code read and write any row's value: for row 1, `values.*member` is cyanRed.
    std::int32_t ColorBalanceValues::*member;
    const char* titleKey;  // nullptr: the row has no title
    // pictureY is for the 32-point pictures and olderPictureY for the 20-point ones, and both give
    // the same centre line: 326 + 16 = 332 + 10 = 342 in the chroma row. Change them together.
    double titleY, fieldY, sliderY, labelY, pictureY, olderPictureY, barY;
    const char* lowKey;
    const char* highKey;
    const char* lowPicture;
    const char* highPicture;
    const char* olderLow;
    const char* olderHigh;
    const char* bar;
    const char* olderBar;
    double olderLowX, olderHighX, olderBarX;
    const char* toolTip;
};

// The order must match the array in updateValue (chroma, cyanRed, magentaGreen, yellowBlue),
// because both are indexed by row. The entries are positional, so a new field in RowLayout has to
// be filled in at the same place in all four.
constexpr RowLayout kRowLayout[Dialog::kRowCount] = {
    {&ColorBalanceValues::chroma,
     "COLOR_BALANCE_LABEL_CHROMA",
     372,
     372,
     315,
     346,
     326,
     332,
     338,
     "COLOR_BALANCE_LOW",
     "COLOR_BALANCE_HIGH",
     "ADJ_CHROMA_L.tiff",
     "ADJ_CHROMA_H.tiff",
     "vivid_decre",
     "vivid_incre",
     "ADJ_CHROMA_BER.tiff",
     "Grad_Bri2",
     6,
     191,
     33,
     adjust::kTTSaturationSlider},
    {&ColorBalanceValues::cyanRed,
     "COLOR_BALANCE",
     280,
     262,
     207,
     237,
     218,
     224,
     230,
     "COLOR_BALANCE_CYAN",
     "COLOR_BALANCE_RED",
     "ADJ_CYAN.tiff",
     "ADJ_RED.tiff",
     "cyan",
     "red",
     "ADJ_BER_CYAN_RED.tiff",
     "Grad_RC",
     8,
     195,
     34,
     adjust::kTTColorBalanceSlider},
    {&ColorBalanceValues::magentaGreen,
     nullptr,
     0,
     176,
     121,
     153,
     133,
     139,
     144,
     "COLOR_BALANCE_MAGENTA",
     "COLOR_BALANCE_GREEN",
     "ADJ_MAGENTA.tiff",
     "ADJ_GREEN.tiff",
     "magenta",
     "green",
     "ADJ_BER_MAG_GRE.tiff",
     "Grad_GM",
     8,
     195,
     33,
     adjust::kTTColorBalanceSlider},
    {&ColorBalanceValues::yellowBlue,
     nullptr,
     0,
     96,
     40,
     71,
     52,
     58,
     63,
     "COLOR_BALANCE_YELLOW",
     "COLOR_BALANCE_BLUE",
     "ADJ_YELLOW.tiff",
     "ADJ_BLUE.tiff",
     "yellow",
     "blue",
     "ADJ_BER_YEL_BLUE.tiff",
     "Grad_BY",
     8,
     195,
     33,
     adjust::kTTColorBalanceSlider},
};

}  // namespace

// ---- creation

ZEZ1800_ColorBalanceDialog::ZEZ1800_ColorBalanceDialog(const adjust::CropList* cropList, ZEZ1800_CropInfo* templateCrop,
                                                       const ZEZ1800_UIScannerInfo* scannerInfo,
                                                       ui::Window* parentWindow)
    : AdjustPanel(adjust::Tag::Color, false, cropList, templateCrop, scannerInfo, parentWindow) {}

// Creates the dialog under a shared_ptr, which buildButtons and the handlers need for
// shared_from_this. No window exists yet when this returns; createColorBalanceDialog builds it.
std::shared_ptr<ZEZ1800_ColorBalanceDialog> ZEZ1800_ColorBalanceDialog::initColorBalanceDialog(
    const adjust::CropList* cropList, ZEZ1800_CropInfo* templateCrop, const ZEZ1800_UIScannerInfo* scannerInfo,
    ui::Window* parentWindow) {
    auto d = std::make_shared<ZEZ1800_ColorBalanceDialog>(cropList, templateCrop, scannerInfo, parentWindow);
    d->mLSobj.adopt(d.get());
    return d;
}

// The fields hold this dialog as a raw delegate pointer, so it is cleared in case a field outlives
// the dialog. A widget is null when createColorBalanceDialog has not run.
ZEZ1800_ColorBalanceDialog::~ZEZ1800_ColorBalanceDialog() {
    for (RowState& r : mRows) {
        if (r.widget) r.widget->getNumberTxtF()->setDelegate(nullptr);
    }
}

std::string ZEZ1800_ColorBalanceDialog::text(const char* key, const char* table) const { return mLSobj(key, table); }

// The order matters: the rows go into mBackgroundView, the tooltips need the rows and both
// buttons, and registerObservers takes the addresses of the finished controls as senders.
void ZEZ1800_ColorBalanceDialog::createColorBalanceDialog(const ui::Size& contentSize) {
    buildWindow(contentSize);
    buildTitle();
    const double width = mWindow->contentView()->bounds().width();
    // Centres the fixed-width background in a wider window, on a whole point: 21 points of excess
    // give x0 = 10. In a narrower window it starts at 0.
    const double x0 = width > adjust::kColorBalanceWidth ? std::floor((width - adjust::kColorBalanceWidth) / 2) : 0;
    mBackgroundView =
        std::make_shared<DlgBackViewC1400>(ui::Rect(x0, 0, adjust::kColorBalanceWidth, adjust::kColorBalanceHeight));
    mSubContentView->addSubview(mBackgroundView);
    for (int row = 0; row < kRowCount; ++row) buildRow(row, x0);
    mSeparator = std::make_shared<SeparatorC1400>(ui::Rect(10, 34, width - 20, 1));
    mSeparator->setBoxType(ui::BoxSeparator);
    mSubContentView->addSubview(mSeparator);
    buildButtons();
    setEnabledToolTips();
    mFollow = {};
    mHasOpened = 0;
    mCloseOKFlg = 1;
    registerObservers();
    adoptWindow(mWindow);
}

void ZEZ1800_ColorBalanceDialog::buildWindow(const ui::Size& contentSize) {
    // The rows are laid out for 400 points; older models give 352, which would cut the saturation
    // row, so the panel takes the height it needs.
    const double height = std::max(contentSize.height, adjust::kColorBalanceHeight);
    const unsigned mask =
        is1400() ? (ui::TitledWindowMask | ui::ClosableWindowMask | ui::ResizableWindowMask | ui::UtilityWindowMask)
                 : (ui::TitledWindowMask | ui::ClosableWindowMask | ui::UtilityWindowMask);
    auto panel = std::make_shared<ZEZ1800_ImageDataProcessPanel>(ui::Rect(0, 0, contentSize.width, height), mask,
                                                                 ui::BackingStoreBuffered, false);
    panel->setEnabled(true);
    panel->setAcceptsMouseMovedEvents(true);
    panel->setFloatingPanel(true);
    panel->setShowsResizeIndicator(false);
    panel->setReleasedWhenClosed(false);
    if (!is1400()) {
        // An empty frame takes the zoom and miniaturize buttons out of sight; standardWindowButton
        // may return null, hence the check.
        for (ui::WindowButton b : {ui::WindowZoomButton, ui::WindowMiniaturizeButton}) {
            if (ui::View* v = panel->standardWindowButton(b)) v->setFrame(ui::Rect());
        }
    }
    mSubContentView = std::make_shared<DlgBackViewC1400>(ui::Rect(0, 0, contentSize.width, height));
    panel->setContentView(mSubContentView);
    mWindow = panel;
}

void ZEZ1800_ColorBalanceDialog::buildTitle() {
    const std::string caption = text(adjust::kColorBalanceCaption, uim::names::kUserInterfaceTable);
    // On this branch the window's own title is enough, and mWindowTitleView stays null.
    if (is1400()) {
        mWindow->setTitle(caption);
        return;
    }
    mWindowTitleView =
        std::make_shared<ZEZ1800_WindowTitleView>(ui::Rect(30, 401, 190, 12), adjust::kColorBalanceCaption);
    const auto& title = mWindowTitleView->getTitle();
    // Measured with the title view's own string and font, so the view has to be created before the
    // choice is made.
    if (ui::TextMetrics::shared().width(title->stringValue(), title->font()) > adjust::kTitleViewThreshold) {
        // The window's title bar has no room for the caption: the title view carries it.
        mWindow->setTitle("");
    } else {
        mWindow->setTitle(caption);
    }
}

// Builds one row in the coordinates of mBackgroundView. That view already stands at x0, so adding
// x0 here would shift the row twice.
void ZEZ1800_ColorBalanceDialog::buildRow(int row, double x0) {
    (void)x0;
    const RowLayout& l = kRowLayout[row];
    RowState& r = mRows[row];
    // Without scanner info the row gets the older pictures and their positions.
    const bool is1500 = mScannerInfo && mScannerInfo->isVer1500Later();
    r.widget = std::make_unique<ZEZ1800_UI_TextF_Step>();
    ZEZ1800_UI_TextF_Step& w = *r.widget;
    w.setAction();
    if (l.titleKey) {
        w.setTitleTxtTitle(text(l.titleKey, uim::names::kUserInterfaceTable));
        w.setTitleTxtRect(7, l.titleY, 150, 20);
        mBackgroundView->addSubview(w.getTitleTxt());
    }
    w.setNumberTxtFRect(157, l.fieldY, 40, 19);
    w.setNumberTxtFFont(ui::Font::systemFontOfSize(10));
    // Brings the field's edits to controlTextDidChange and controlTextDidEndEditing. The pointer
    // does not own the dialog; the destructor clears it.
    w.getNumberTxtF()->setDelegate(this);
    w.setStringValue("0");
    w.setStepperRect(197, l.fieldY - 2, 20, 22);
    w.setSliderRect(24, l.sliderY, 172, 25);
    w.getSlider()->setIntValue(0);
    mBackgroundView->addSubview(w.getNumberTxtF());
    mBackgroundView->addSubview(w.getStepper());
    mBackgroundView->addSubview(w.getSlider());

    r.lowText = std::make_unique<ZEZ1800_UI_ColorBalanceText>();
    r.highText = std::make_unique<ZEZ1800_UI_ColorBalanceText>();
    r.lowText->setTitleTxtFTitle(text(l.lowKey, uim::names::kUserInterfaceTable));
    r.highText->setTitleTxtFTitle(text(l.highKey, uim::names::kUserInterfaceTable));
    r.lowText->setTitleTxtFRect(5, l.labelY, 105, 20);
    r.highText->setTitleTxtFRect(110, l.labelY, 105, 20);
    r.lowText->getTitleTxtF()->setAlignment(ui::LeftTextAlignment);
    r.highText->getTitleTxtF()->setAlignment(ui::RightTextAlignment);
    mBackgroundView->addSubview(r.lowText->getTitleTxtF());
    mBackgroundView->addSubview(r.highText->getTitleTxtF());

    if (is1500) {
        r.lowView = adjust::panelPicture(l.lowPicture, ui::Rect(2, l.pictureY, 32, 32));
        r.highView = adjust::panelPicture(l.highPicture, ui::Rect(187, l.pictureY, 32, 32));
        r.barView = adjust::panelPicture(l.bar, ui::Rect(34, l.barY, 153, 10));
    } else {
        r.lowView = adjust::panelPicture(l.olderLow, ui::Rect(l.olderLowX, l.olderPictureY, 20, 20));
        r.highView = adjust::panelPicture(l.olderHigh, ui::Rect(l.olderHighX, l.olderPictureY, 20, 20));
        r.barView = adjust::panelPicture(l.olderBar, ui::Rect(l.olderBarX, l.barY, 153, 10));
    }
    mBackgroundView->addSubview(r.barView);
    mBackgroundView->addSubview(r.lowView);
    mBackgroundView->addSubview(r.highView);
    r.toolTip = text(l.toolTip, zez1800::widgets::kToolTipsTable);
}

void ZEZ1800_ColorBalanceDialog::buildButtons() {
    // shared_from_this returns the base type WindowDelegate, hence the cast; it requires that a
    // shared_ptr already owns the dialog.
    auto row = adjust::addDefaultsAndClose(*mBackgroundView, std::static_pointer_cast<Dialog>(shared_from_this()),
                                           text(adjust::kDefaultsBtn, uim::names::kUserInterfaceTable),
                                           text(adjust::kCloseBtn, uim::names::kUserInterfaceTable));
    mBtnReset = row.defaults;
    mBtnClose = row.close;
}

// Row and button notifications are bound to one sender each, so another panel's sliders do not
// reach these handlers. The requests from the other dialogs and the main window are taken from any
// sender, as this dialog does not know their objects.
void ZEZ1800_ColorBalanceDialog::registerObservers() {
    using namespace adjust;
    for (RowState& r : mRows) {
        ZEZ1800_UI_TextF_Step& w = *r.widget;
        observe(zez1800::kSliderPost, w.getSlider().get(), &Dialog::changeForSlider);
        observe(qlcommon::kSliderMove, w.getSlider().get(), &Dialog::sliderMoveChk);
        observe(qlcommon::kSetFocus, w.getNumberTxtF().get(), &Dialog::txtChg);
        observe(qlcommon::kTextBeginEdit, w.getNumberTxtF().get(), &Dialog::textShouldBeginEdit);
        observe(qlcommon::kStepperDown, w.getStepper().get(), &Dialog::stepperDownChk);
        observe(zez1800::kStepperCellStopTrackingPost, w.getStepperCell().get(), &Dialog::changeForStepperUp);
        observe(zez1800::kSliderCellStopTrackingPost, w.getSliderCell().get(), &Dialog::mouseUpOnSlider);
        observe(kDlgMouseDown, r.barView.get(), &Dialog::dlgMouseDown);
        observe(kDlgMouseDown, r.lowView.get(), &Dialog::dlgMouseDown);
        observe(kDlgMouseDown, r.highView.get(), &Dialog::dlgMouseDown);
    }
    observe(qlcommon::kButtonDown, mBtnReset.get(), &Dialog::buttonDownChk);
    observe(qlcommon::kButtonDown, mBtnClose.get(), &Dialog::buttonDownChk);
    observe(kDlgMouseDown, mSubContentView.get(), &Dialog::dlgMouseDown);
    observe(kDlgMouseDown, mBackgroundView.get(), &Dialog::dlgMouseDown);
    // Lists the tags of the other panels and leaves out Color, this dialog's own tag. A new panel
    // has to be added here before it can make this one settle a pending edit.
    for (Tag y : {Tag::ToneBC, Tag::Hist, Tag::Curve, Tag::Final, Tag::Info}) {
        observe(makeKeyFrom(Tag::Color, y), nullptr, &Dialog::makeKeyFromDialog);
        observe(valueFixFrom(Tag::Color, y), nullptr, &Dialog::valueFixes);
    }
    observe(kColorMakeKeyFromMain, nullptr, &Dialog::makeKeyFromMainWindow);
    registerProtocolObservers();
}

// ---- operations of the advanced mode

void ZEZ1800_ColorBalanceDialog::showColorBalanceDialog() {
    if (isVisible()) return;
    mWindow->makeKeyAndOrderFront();
}

void ZEZ1800_ColorBalanceDialog::closeColorBalanceDialog() {
    if (mWindow) mWindow->close();
}

void ZEZ1800_ColorBalanceDialog::updateColorBalanceDialog(const adjust::CropList* cropList,
                                                          ZEZ1800_CropInfo* templateCrop) {
    mCropList = cropList;
    mTemplateCrop = templateCrop;
    // Drops pending edits without checking them, since the crop's values replace the text below. A
    // caller that wants to keep typed text has to resolve it first.
    for (RowState& r : mRows) r.txtChg = 0;
    ZEZ1800_CropInfo* shown = nullptr;
    if (mCropList && !mCropList->empty()) {
        // Shows the last focused crop, whereas focusedMember restores from the first. If neither a
        // crop nor a template is found, the fields keep their text.
        shown = adjust::lastFocused(*mCropList);
    } else {
        shown = mTemplateCrop;
    }
    if (shown) {
        const ColorBalanceValues v = shown->getColorBalance();
        updateValue(v.chroma, v.cyanRed, v.magentaGreen, v.yellowBlue);
    }
    // A one-time request: the flag is cleared before the focus is given up. The txtChg flags are
    // already 0 here, so the end of editing that this causes returns early from
    // controlTextDidEndEditing.
    if (mMainBtnOpen) {
        mMainBtnOpen = 0;
        if (mWindow) mWindow->makeFirstResponder(nullptr);
    }
}

void ZEZ1800_ColorBalanceDialog::updateValue(std::int32_t chroma, std::int32_t cyanRed, std::int32_t magentaGreen,
                                             std::int32_t yellowBlue) {
    const std::int32_t v[kRowCount] = {chroma, cyanRed, magentaGreen, yellowBlue};
    for (int row = 0; row < kRowCount; ++row) {
        ZEZ1800_UI_TextF_Step& w = *mRows[row].widget;
        w.setStringValue(std::to_string(v[row]));
        if (w.getSlider()->intValue() != v[row]) w.getSlider()->setIntValue(v[row]);
    }
}

// ---- values

std::int32_t ZEZ1800_ColorBalanceDialog::rowValue(int row) const {
    // Reads the field's text and not the slider, so the text has to be up to date before
    // setSelectedCrop is called. Text that is not a number counts as 0; checkRow therefore
    // validates before it writes.
    return adjust::readStrictInt(mRows[row].widget->getStringValue(), kLen).value_or(0);
}

// Gives the stored value that replaces rejected text: from the first focused crop, or from the
// template when there are no crops, or 0 when there is neither.
std::int32_t ZEZ1800_ColorBalanceDialog::focusedMember(int row) const {
    const ZEZ1800_CropInfo* c = nullptr;
    if (mCropList && !mCropList->empty()) {
        c = adjust::firstFocused(*mCropList);
    } else {
        c = mTemplateCrop;
    }
    return c ? c->getColorBalance().*kRowLayout[row].member : 0;
}

bool ZEZ1800_ColorBalanceDialog::checkUpdateSelectedCrop(int row) const {
    return adjust::wouldChange(adjust::writeTargets(mCropList ? *mCropList : adjust::CropList(), mTemplateCrop),
                               &ZEZ1800_CropInfo::getColorBalance, kRowLayout[row].member, rowValue(row));
}

void ZEZ1800_ColorBalanceDialog::setSelectedCrop(int row) {
    // Has to be asked before the write, because afterwards the targets already hold the value and
    // no difference would be found. When is1700() is false, noteWrite gets false whatever was
    // written.
    const bool changed = is1700() && checkUpdateSelectedCrop(row);
    adjust::writeMember(adjust::writeTargets(mCropList ? *mCropList : adjust::CropList(), mTemplateCrop),
                        &ZEZ1800_CropInfo::getColorBalance, &ZEZ1800_CropInfo::setColorBalance, kRowLayout[row].member,
                        rowValue(row));
    noteWrite(changed);
}

void ZEZ1800_ColorBalanceDialog::putValue(int row, std::int32_t v) {
    ZEZ1800_UI_TextF_Step& w = *mRows[row].widget;
    w.setStringValue(std::to_string(v));
    w.getSlider()->setIntValue(v);
}

void ZEZ1800_ColorBalanceDialog::makeFieldFirstResponder(int row) {
    if (mWindow) mWindow->makeFirstResponder(field(row));
}

// Settles the text of one row. Unreadable or out-of-range text raises the error, is replaced by
// the stored value and yields false. Valid text is written to the crops and yields true, except
// while mNotMoveSliderFlg is set, when it is accepted but not written.
bool ZEZ1800_ColorBalanceDialog::checkRow(int row) {
    const std::optional<std::int32_t> v = adjust::readStrictInt(mRows[row].widget->getStringValue(), kLen);
    if (!v || !adjust::inRange(*v, kMin, kMax)) {
        errorBracket([this, row] { mRows[row].alert = 0; });
        putValue(row, focusedMember(row));
        makeFieldFirstResponder(row);
        return false;
    }
    // buttonDownChk sets this while Defaults is being pressed: the coming click sets all rows to
    // 0, so writing the typed value first would be a needless change.
    if (mNotMoveSliderFlg) return true;
    putValue(row, *v);  // "007" reads "7"
    makeFieldFirstResponder(row);
    // The write must come before the update below, which reloads all four rows from the crop and
    // would otherwise put the old value back. That update also clears the other rows' txtChg.
    setSelectedCrop(row);
    updateColorBalanceDialog(mCropList, mTemplateCrop);
    post(adjust::kFinalreviewUpdate);
    return true;
}

void ZEZ1800_ColorBalanceDialog::resetValue() {
    const bool changed = adjust::writeRecord(
        adjust::writeTargets(mCropList ? *mCropList : adjust::CropList(), mTemplateCrop),
        &ZEZ1800_CropInfo::getColorBalance, &ZEZ1800_CropInfo::setColorBalance, ColorBalanceValues{});
    // Tells resetBtnClick that the crops really changed; without a change it posts nothing.
    if (changed) mImageUpdateDone = 1;
    noteWrite(changed);
}

// Reports a finished change in two steps. A slider drag splits them: changeForSlider sends the
// first with each value, and mouseUpOnSlider sends the second on release.
void ZEZ1800_ColorBalanceDialog::changeCalls() {
    postDialogValueChangePostNotification_IsUpdateCropValue(false);
    postRemakeCropFromCorrection();
}

// ---- the rows' controls

int ZEZ1800_ColorBalanceDialog::rowOfField(const void* f) const {
    for (int row = 0; row < kRowCount; ++row) {
        if (field(row) == f) return row;
    }
    return -1;
}

// `which` picks the kind of control: 0 the slider, 1 the stepper's cell, 2 the field. It has to
// name the same object that registerObservers used as sender, or the result is -1 and the handler
// does nothing.
int ZEZ1800_ColorBalanceDialog::rowOfControl(const ns::Notification& n, int which) const {
    for (int row = 0; row < kRowCount; ++row) {
        const ZEZ1800_UI_TextF_Step& w = *mRows[row].widget;
        const void* controls[] = {w.getSlider().get(), w.getStepperCell().get(), w.getNumberTxtF().get()};
        if (controls[which] == n.object) return row;
    }
    return -1;
}

// The lowest row wins when several are pending, and the handlers settle one row per call.
int ZEZ1800_ColorBalanceDialog::firstPendingRow() const {
    for (int row = 0; row < kRowCount; ++row) {
        if (mRows[row].txtChg) return row;
    }
    return -1;
}

void ZEZ1800_ColorBalanceDialog::changeForSlider(const ns::Notification& n) {
    const int row = rowOfControl(n, 0);
    if (row < 0) return;
    setSelectedCrop(row);
    post(adjust::kFinalreviewUpdate);
    makeFieldFirstResponder(row);
    postDialogValueChangePostNotification_IsUpdateCropValue(false);
}

void ZEZ1800_ColorBalanceDialog::mouseUpOnSlider(const ns::Notification&) { postRemakeCropFromCorrection(); }

void ZEZ1800_ColorBalanceDialog::changeForStepperUp(const ns::Notification& n) {
    const int row = rowOfControl(n, 1);
    // A stepper released on the value the crops already hold causes no write and no posts.
    if (row < 0 || !checkUpdateSelectedCrop(row)) return;
    setSelectedCrop(row);
    post(adjust::kFinalreviewUpdate);
    makeFieldFirstResponder(row);
    changeCalls();
}

// Treats the edit as pending and unsettled from its start, before a character has changed: the
// controls are switched off and alert is set until controlTextDidChange sees a value within range.
void ZEZ1800_ColorBalanceDialog::textShouldBeginEdit(const ns::Notification& n) {
    const int row = rowOfControl(n, 2);
    if (row < 0) return;
    mRows[row].txtChg = 1;
    setMouseDownOnControl(false);
    post(adjust::kColorChgToDlg);
    mRows[row].alert = 1;
    post(adjust::kColorChgToMain);
}

// Judges the text after each change but does not write it to a crop; the row stays pending either
// way. A value within range switches the controls on again, anything else switches them off. The
// stepper follows any readable number, even one out of range.
void ZEZ1800_ColorBalanceDialog::controlTextDidChange(ui::TextField* f) {
    const int row = rowOfField(f);
    if (row < 0) return;
    RowState& r = mRows[row];
    const std::string typed = r.widget->getStringValue();
    const std::optional<std::int32_t> v = adjust::readTypedInt(typed, kLen);
    if (v) r.widget->getStepper()->setIntValue(*v);
    r.txtChg = 1;
    if (v && adjust::inRange(*v, kMin, kMax)) {
        setMouseDownOnControl(true);
        post(adjust::kColorValueFix);
        r.alert = 0;
    } else {
        setMouseDownOnControl(false);
        post(adjust::kColorChgToDlg);
        r.alert = 1;
    }
    post(adjust::kColorChgToMain);
}

// ---- resolving a pending edit

bool ZEZ1800_ColorBalanceDialog::resolve(int row) {
    // Cleared before checkRow, which can move the focus and so end the edit:
    // controlTextDidEndEditing then finds nothing pending and does not settle the same text twice.
    mRows[row].txtChg = 0;
    return checkRow(row);
}

void ZEZ1800_ColorBalanceDialog::postFixPair(bool controlSetYes) {
    post(adjust::kColorFixToMain);
    post(adjust::kColorFixToDlg);
    if (controlSetYes) post(adjust::kControlSetYes);
}

void ZEZ1800_ColorBalanceDialog::controlTextDidEndEditing(ui::TextField* f, int) {
    const int row = rowOfField(f);
    if (row < 0 || !mRows[row].txtChg) return;
    // Keeps the dialog alive to the end of this method, even if a receiver of the posts below
    // releases its last other owner.
    std::shared_ptr<ui::WindowDelegate> held = shared_from_this();
    resolve(row);
    postFixPair(true);
    makeFieldFirstResponder(row);
    changeCalls();
}

void ZEZ1800_ColorBalanceDialog::txtChg(const ns::Notification&) {
    const int row = firstPendingRow();
    if (row < 0) return;
    resolve(row);
    postFixPair(true);
    makeFieldFirstResponder(row);
}

// Ignores which slider was pressed, since the pending text may belong to another row; that row is
// settled and gets the focus back. kControlSetYes is posted only if its text was valid.
void ZEZ1800_ColorBalanceDialog::sliderMoveChk(const ns::Notification&) {
    const int row = firstPendingRow();
    if (row < 0) return;
    postFixPair(resolve(row));
    makeFieldFirstResponder(row);
}

void ZEZ1800_ColorBalanceDialog::stepperDownChk(const ns::Notification& n) { sliderMoveChk(n); }

// Runs on the press, before the button's click method. A valid pending edit is settled here, and
// mUpdateImageFlg leaves its change notifications to closeBtnClick; resetBtnClick clears the flag
// and sends its own.
void ZEZ1800_ColorBalanceDialog::buttonDownChk(const ns::Notification& n) {
    if (n.object == mBtnReset.get()) mNotMoveSliderFlg = 1;
    const int row = firstPendingRow();
    if (row >= 0) {
        const bool valid = resolve(row);
        postFixPair(valid);
        if (valid) mUpdateImageFlg = 1;
        makeFieldFirstResponder(row);
    }
    // Reset on every path, also with nothing pending, or later valid edits would be accepted by
    // checkRow without being written.
    mNotMoveSliderFlg = 0;
}

void ZEZ1800_ColorBalanceDialog::dlgMouseDown(const ns::Notification&) {
    const int row = firstPendingRow();
    if (row < 0) return;
    const bool valid = resolve(row);
    makeFieldFirstResponder(row);
    if (valid) changeCalls();
    postFixPair(true);
}

void ZEZ1800_ColorBalanceDialog::makeKeyFromDialog(const ns::Notification&) { takeKeyAndResolve(false); }

void ZEZ1800_ColorBalanceDialog::makeKeyFromMainWindow(const ns::Notification&) { takeKeyAndResolve(true); }

// Brings the panel to the front even with nothing pending, then settles the edit for whoever
// asked. After rejected text the controls are switched on again, because checkRow has already put
// a valid value back.
void ZEZ1800_ColorBalanceDialog::takeKeyAndResolve(bool fromMain) {
    mWindow->makeKeyAndOrderFront();
    const int row = firstPendingRow();
    if (row < 0) return;
    const bool valid = resolve(row);
    if (!valid) setMouseDownOnControl(true);
    makeFieldFirstResponder(row);
    if (valid) changeCalls();
    // The main side frees its own title bar and gates when it asked (it cleared its flag).
    if (!fromMain) post(adjust::kColorFixToMain);
    post(adjust::kColorFixToDlg);
    if (fromMain) post(adjust::kTitleDownOkFromColor);
}

// Settles the edit when another panel needs the value, without making this window key as
// takeKeyAndResolve does.
void ZEZ1800_ColorBalanceDialog::valueFixes(const ns::Notification&) {
    const int row = firstPendingRow();
    if (row < 0) return;
    resolve(row);
    changeCalls();
    postFixPair(true);
}

// Settles the pending row without raising an error, since the window is going away. A value within
// range is kept, empty text becomes 0, and anything else falls back to the stored value. It does
// not go through checkRow, which would also move the focus back into the field.
void ZEZ1800_ColorBalanceDialog::willCloseDlg() {
    const int row = firstPendingRow();
    if (row < 0) return;
    RowState& r = mRows[row];
    r.txtChg = 0;
    r.alert = 0;
    const std::string typed = r.widget->getStringValue();
    const std::optional<std::int32_t> v = adjust::readStrictInt(typed, kLen);
    std::int32_t value = 0;  // empty text counts as 0, the neutral value
    if (v && adjust::inRange(*v, kMin, kMax)) {
        value = *v;
    } else if (!typed.empty()) {
        value = focusedMember(row);
    }
    putValue(row, value);
    setSelectedCrop(row);
    post(adjust::kColorFixToMain);
    postDialogValueChangePostNotification_IsUpdateCropValue(false);
}

// ---- buttons

void ZEZ1800_ColorBalanceDialog::resetBtnClick() {
    // The change that buttonDownChk may have noted is covered by the reset, so a later Close must
    // not report it again.
    mUpdateImageFlg = 0;
    for (int row = 0; row < kRowCount; ++row) putValue(row, 0);
    resetValue();
    // Set by resetValue when a crop changed. If all targets were already neutral, the rows still
    // show 0 but nothing is posted.
    if (mImageUpdateDone) {
        mImageUpdateDone = 0;
        post(adjust::kFinalreviewUpdate);
        changeCalls();
    }
}

void ZEZ1800_ColorBalanceDialog::closeBtnClick() {
    // Closing can release the dialog's last other owner while this method is still running.
    std::shared_ptr<ui::WindowDelegate> held = shared_from_this();
    // Reports an edit that the press on the button settled, before the window closes.
    if (mUpdateImageFlg) {
        mUpdateImageFlg = 0;
        changeCalls();
    }
    closeColorBalanceDialog();
}

// ---- gates, key and enabling

void ZEZ1800_ColorBalanceDialog::setMouseDownOnControl(bool on) {
    for (RowState& r : mRows) {
        if (!r.widget) continue;
        r.widget->getNumberTxtF()->setFocus(on);
        r.widget->getStepper()->setDownOnOff(on);
        r.widget->getSlider()->setMoveOnOff(on);
    }
    if (mBtnReset) mBtnReset->setDownOnOff(on);
    if (mBtnClose) mBtnClose->setDownOnOff(on);
}

void ZEZ1800_ColorBalanceDialog::closeGatesForMain() {
    // Goes further than setMouseDownOnControl, which leaves the fields' own setDownOnOff switch
    // alone.
    setMouseDownOnControl(false);
    for (RowState& r : mRows) {
        if (r.widget) r.widget->getNumberTxtF()->setDownOnOff(false);
    }
}

void ZEZ1800_ColorBalanceDialog::repaintOnBecomeKey() {
    post(adjust::kHistReflesh);
    post(adjust::kFinalReflesh);
}

void ZEZ1800_ColorBalanceDialog::windowDidResignKey(ui::Window*) {
    // The toolkit tells the old key window first; the window that took the key asks for the
    // pending value (X_MAKEKEY_FROM_Y, X_VALUE_FIX_FROM_Y) in its own become-key, so the end of
    // the edit waits for the next turn and then finds the edit resolved.
    std::weak_ptr<ui::WindowDelegate> weak = weak_from_this();
    ns::MainThread::performOnMainThread(
        [weak] {
            if (auto held = weak.lock()) static_cast<Dialog*>(held.get())->endEditingAfterResign();
        },
        false, ns::kDefaultRunLoopMode);
}

// Runs one turn after the key was lost. It does nothing if the window has become key again, or if
// a row's alert is set: ending such an edit would run checkRow on text that has not yet been found
// valid.
void ZEZ1800_ColorBalanceDialog::endEditingAfterResign() {
    if (!mWindow || mWindow->isKeyWindow()) return;
    for (const RowState& r : mRows) {
        if (r.alert) return;
    }
    // Ending the edit resolves it (controlTextDidEndEditing) when nobody asked for it meanwhile.
    mWindow->makeFirstResponder(nullptr);
}

// Unlike setMouseDownOnControl, this has no null checks, so it may be called only after
// createColorBalanceDialog.
void ZEZ1800_ColorBalanceDialog::enableControls(bool on) {
    for (RowState& r : mRows) r.widget->setEnabled(on);
    mBtnReset->setEnabled(on);
    mBtnClose->setEnabled(on);
}

void ZEZ1800_ColorBalanceDialog::setEnabledToolTips() {
    using adjust::refreshToolTip;
    // The three controls of a row share the text that buildRow stored, while the buttons' texts
    // are looked up on each call.
    for (RowState& r : mRows) {
        refreshToolTip(*r.widget->getNumberTxtF(), r.toolTip);
        refreshToolTip(*r.widget->getStepper(), r.toolTip);
        refreshToolTip(*r.widget->getSlider(), r.toolTip);
    }
    refreshToolTip(*mBtnReset, text(adjust::kTTColorBalanceDefaultsBtn, zez1800::widgets::kToolTipsTable));
    refreshToolTip(*mBtnClose, text(adjust::kTTColorBalanceCloseBtn, zez1800::widgets::kToolTipsTable));
}
