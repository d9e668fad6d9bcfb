/*
 * Builds the threshold panel and keeps one number in step between its text field, slider, stepper,
 * graph and the crops. A typed value stays pending while mTextChg is set, until the end of
 * editing, a click, a request for the key or a close resolves it. Those paths lower the flag
 * first, and all but willCloseDlg then go through checkTheValue, which writes the value or shows a
 * message and restores the focused crop's threshold. Slider and stepper changes skip that check.
 * The outcome goes to the main window and the information panel as posts, whose order each handler
 * fixes. Create the object with initThresholdDialog, then call createThresholdDialog before
 * anything touches the controls.
 */
#include "ui/module/adjust/threshold/threshold_dialog.h"

#include <algorithm>
#include <cmath>

#include "platform/ns/run_loop.h"
#include "platform/ui/image.h"
#include "platform/ui/image_file.h"
#include "ui/controls/notification_names.h"
#include "ui/module/adjust/color_balance_dialog.h"  // the buttons' texts
#include "ui/module/adjust/protocol/panel_controls.h"
#include "ui/module/base/module_names.h"
#include "ui/module/views/image_data_process_panel.h"
#include "ui/module/views/view_names.h"
#include "ui/module/views/widgets/widget_names.h"

namespace {

using Dialog = ZEZ1800_ThresholdDialog;
namespace th = adjust::threshold;

}  // namespace

// ---- creation

ZEZ1800_ThresholdDialog::ZEZ1800_ThresholdDialog(const adjust::CropList* cropList, ZEZ1800_CropInfo* templateCrop,
                                                 const ZEZ1800_UIScannerInfo* scannerInfo, ui::Window* parentWindow,
                                                 bool olderLayout)
    : AdjustPanel(adjust::Tag::Threshold, olderLayout, cropList, templateCrop, scannerInfo, parentWindow) {}

// The dialog must be owned by a shared_ptr, because building the buttons and the deferred work
// after losing the key use shared_from_this and weak_from_this. The text lookup is adopted here,
// before build asks for its first string.
std::shared_ptr<ZEZ1800_ThresholdDialog> ZEZ1800_ThresholdDialog::initThresholdDialog(
    const adjust::CropList* cropList, ZEZ1800_CropInfo* templateCrop, const ZEZ1800_UIScannerInfo* scannerInfo,
    ui::Window* parentWindow) {
    auto d = std::make_shared<ZEZ1800_ThresholdDialog>(cropList, templateCrop, scannerInfo, parentWindow);
    d->initLookup();
    return d;
}

void ZEZ1800_ThresholdDialog::initLookup() { mLSobj.adopt(this); }

std::shared_ptr<UIM360_ThresholdDialog> UIM360_ThresholdDialog::initThresholdDialog(
    const adjust::CropList* cropList, ZEZ1800_CropInfo* templateCrop, const ZEZ1800_UIScannerInfo* scannerInfo,
    ui::Window* parentWindow) {
    auto d = std::make_shared<UIM360_ThresholdDialog>(cropList, templateCrop, scannerInfo, parentWindow);
    d->initLookup();
    return d;
}

// The field holds a plain pointer to this dialog as its delegate, and the view tree shares the
// field, so it can outlive the dialog. The input is null when the dialog was never built.
ZEZ1800_ThresholdDialog::~ZEZ1800_ThresholdDialog() {
    if (mThresholdInput) mThresholdInput->getNumberTxtF()->setDelegate(nullptr);
}

std::string ZEZ1800_ThresholdDialog::text(const char* key, const char* table) const { return mLSobj(key, table); }

ZEZ1800_ThresholdDialog::Layout ZEZ1800_ThresholdDialog::mainLayout() const {
    // Without scanner information the layout for models before 1500 is used.
    const bool is1500 = mScannerInfo && mScannerInfo->isVer1500Later();
    Layout l;
    l.background = ui::Rect(0, 0, adjust::kThresholdWidth, adjust::kThresholdHeight);
    // Only the origin counts: build replaces the width by the content width less 20, which leaves
    // 10 points on either side of the line.
    l.separator = ui::Rect(10, 34, 0, 1);
    l.graph = ui::Rect(37, 211, 150, 150);
    l.gradientBar = ui::Rect(36, 198, 153, 10);
    l.title = ui::Rect(12, 164, 115, 14);
    l.field = ui::Rect(150, 162, 40, 19);
    l.stepper = ui::Rect(195, 160, 11, 22);
    l.slider = ui::Rect(24, 99, 172, 21);
    // With the larger icons the three pictures touch: the white icon ends at 2 + 32 = 34, where
    // the bar starts, and the bar ends at 34 + 153 = 187, where the black icon starts. The smaller
    // icons leave gaps of 3 and 4 points. Change these rectangles together.
    l.whiteIcon = is1500 ? ui::Rect(2, 108, 32, 32) : ui::Rect(10, 115, 20, 20);
    l.bar = is1500 ? ui::Rect(34, 120, 153, 10) : ui::Rect(33, 120, 153, 10);
    l.blackIcon = is1500 ? ui::Rect(187, 108, 32, 32) : ui::Rect(190, 115, 20, 20);
    l.gradientPicture = is1500 ? "ADJ_HORIZONTAL.tif" : "GradationHorizonBar";
    l.whitePicture = is1500 ? "ADJ_WB_L.tiff" : "white";
    l.barPicture = is1500 ? "ADJ_BER_WHT_BLK.tiff" : "B&W";
    l.blackPicture = is1500 ? "ADJ_WB_H.tiff" : "black";
    l.labels = true;
    return l;
}

// The older layout is fixed and does not ask for the scanner generation; its window never gets the
// resizable style either.
ZEZ1800_ThresholdDialog::Layout UIM360_ThresholdDialog::layout() const {
    Layout l;
    l.background = ui::Rect(0, 0, adjust::kThresholdWidth, adjust::kThresholdOlderHeight);
    l.separator = ui::Rect(10, 40, 0, 1);
    l.graph = ui::Rect(37, 165, 150, 150);
    l.gradientBar = ui::Rect(36, 150, 153, 10);
    l.title = ui::Rect(12, 104, 115, 18);
    l.field = ui::Rect(147, 106, 39, 19);
    l.stepper = ui::Rect(194, 106, 11, 19);
    l.slider = ui::Rect(24, 66, 172, 21);
    l.whiteIcon = ui::Rect(13, 85, 13, 13);
    l.bar = ui::Rect(33, 87, 153, 10);
    l.blackIcon = ui::Rect(193, 85, 13, 13);
    l.gradientPicture = "GradationHorizonBar";
    l.whitePicture = "WhiteIcon";
    l.barPicture = "B&W";
    l.blackPicture = "BlackIcon";
    // Besides leaving out the light and dark captions, this marks the older layout for build: the
    // background fills the whole content, is not centred, and the zoom and miniaturize buttons are
    // always hidden. mLight and mDark stay null.
    l.labels = false;
    return l;
}

unsigned ZEZ1800_ThresholdDialog::styleMask() const {
    const unsigned mask = ui::TitledWindowMask | ui::ClosableWindowMask | ui::UtilityWindowMask;
    return is1400() ? mask | ui::ResizableWindowMask : mask;
}

unsigned UIM360_ThresholdDialog::styleMask() const {
    return ui::TitledWindowMask | ui::ClosableWindowMask | ui::UtilityWindowMask;
}

void ZEZ1800_ThresholdDialog::createThresholdDialog(const ui::Size& contentSize) { build(contentSize); }

// Creates everything in dependency order: views first, then the buttons, then the start value, and
// only then the observers, which are registered under the addresses of the finished controls.
void ZEZ1800_ThresholdDialog::build(const ui::Size& contentSize) {
    const Layout l = layout();
    const double W = contentSize.width, H = contentSize.height;
    auto panel = std::make_shared<ZEZ1800_ImageDataProcessPanel>(ui::Rect(0, 0, W, H), styleMask(),
                                                                 ui::BackingStoreBuffered, false);
    panel->setEnabled(true);
    panel->setAcceptsMouseMovedEvents(true);
    panel->setFloatingPanel(true);
    panel->setShowsResizeIndicator(false);
    panel->setReleasedWhenClosed(false);
    // An empty frame hides the two title buttons without removing them. They stay visible only
    // where the panel is resizable, that is for is1400 in the layout with captions.
    if (!is1400() || !l.labels) {
        for (ui::WindowButton b : {ui::WindowZoomButton, ui::WindowMiniaturizeButton}) {
            if (ui::View* v = panel->standardWindowButton(b)) v->setFrame(ui::Rect());
        }
    }
    panel->setTitle(text(adjust::kThresholdCaption, uim::names::kUserInterfaceTable));
    mSubContentView = std::make_shared<DlgBackViewC1400>(ui::Rect(0, 0, W, H));
    panel->setContentView(mSubContentView);
    mWindow = panel;

    // Centres the background in a wider window, on whole points: content 21 points wider than the
    // layout gives floor(10.5) = 10, so 10 points lie to the left and 11 to the right. Narrower
    // content starts at 0.
    const double x0 = l.labels && W > adjust::kThresholdWidth ? std::floor((W - adjust::kThresholdWidth) / 2) : 0;
    ui::Rect bg = l.background;
    bg.origin.x = x0;
    if (!l.labels) bg.size = ui::Size{W, H};
    mBackgroundView = std::make_shared<DlgBackViewC1400>(bg);
    mSubContentView->addSubview(mBackgroundView);
    mSeparator = std::make_shared<SeparatorC1400>(ui::Rect(l.separator.origin.x, l.separator.origin.y, W - 20, 1));
    mSeparator->setBoxType(ui::BoxSeparator);
    mSubContentView->addSubview(mSeparator);

    mGraphFrame = std::make_unique<ZEZ1800_UI_ThresholdGraph>();
    mGraphFrame->setGraphViewRect(l.graph.origin.x, l.graph.origin.y, l.graph.width(), l.graph.height());
    mBackgroundView->addSubview(mGraphFrame->getGraphView());
    mHorizonImageView = adjust::panelPicture(l.gradientPicture, l.gradientBar);
    mBackgroundView->addSubview(mHorizonImageView);

    mThresholdInput = std::make_unique<ZEZ1800_UI_ThresholdInput>();
    ZEZ1800_UI_ThresholdInput& in = *mThresholdInput;
    in.setAction();
    in.setTitleTxtTitle(text(adjust::kThresholdLevel, uim::names::kUserInterfaceTable));
    in.setTitleTxtRect(l.title.origin.x, l.title.origin.y, l.title.width(), l.title.height());
    in.setNumberTxtFRect(l.field.origin.x, l.field.origin.y, l.field.width(), l.field.height());
    in.setNumberTxtFFont(ui::Font::systemFontOfSize(10));
    in.setStepperRect(l.stepper.origin.x, l.stepper.origin.y, l.stepper.width(), l.stepper.height());
    in.setSliderRect(l.slider.origin.x, l.slider.origin.y, l.slider.width(), l.slider.height());
    // The counterpart is in the destructor, which takes this pointer back.
    in.getNumberTxtF()->setDelegate(this);
    for (const std::shared_ptr<ui::View>& v : std::initializer_list<std::shared_ptr<ui::View>>{
             in.getTitleTxt(), in.getNumberTxtF(), in.getStepper(), in.getSlider()}) {
        mBackgroundView->addSubview(v);
    }

    if (l.labels) {
        // Halves the width between margins of 5 points. For a layout 221 wide, b is floor(105.5) =
        // 105: the light caption runs from 5 to 110 and the dark one from 110 to 215, so they meet
        // without overlapping.
        const double b = std::floor((adjust::kThresholdWidth - 10) / 2);
        mLight = std::make_unique<ZEZ1800_UI_ThresholdText>();
        mLight->setTitleTxtTitle(text(adjust::kThresholdLight, uim::names::kUserInterfaceTable));
        mLight->setTitleTxtRect(5, 138, b, 14);
        mLight->getTitleTxt()->setAlignment(ui::LeftTextAlignment);
        mDark = std::make_unique<ZEZ1800_UI_ThresholdText>();
        mDark->setTitleTxtTitle(text(adjust::kThresholdDark, uim::names::kUserInterfaceTable));
        mDark->setTitleTxtRect(5 + b, 138, b, 14);
        mDark->getTitleTxt()->setAlignment(ui::RightTextAlignment);
        mBackgroundView->addSubview(mLight->getTitleTxt());
        mBackgroundView->addSubview(mDark->getTitleTxt());
    }
    mWhiteIconImageView = adjust::panelPicture(l.whitePicture, l.whiteIcon);
    mBlackAndWhiteImageView = adjust::panelPicture(l.barPicture, l.bar);
    mBlackIconImageView = adjust::panelPicture(l.blackPicture, l.blackIcon);
    mBackgroundView->addSubview(mWhiteIconImageView);
    mBackgroundView->addSubview(mBlackAndWhiteImageView);
    mBackgroundView->addSubview(mBlackIconImageView);

    buildButtons();
    // The text goes in first; the slider and the graph then take the number the input reports, so
    // the controls start from one value.
    in.setStringValue(std::to_string(startValue()));
    in.getSlider()->setIntValue(in.getIntValue());
    moveGraph(in.getIntValue());
    // Must be set before setEnabledToolTips, which hands this text to the field, the stepper and
    // the slider.
    mToolTip = text(adjust::kTTThresholdSlider, zez1800::widgets::kToolTipsTable);
    setEnabledToolTips();
    mCloseOKFlg = 1;
    registerObservers();
    adoptWindow(mWindow);
}

void ZEZ1800_ThresholdDialog::buildButtons() {
    auto row = adjust::addDefaultsAndClose(*mBackgroundView, std::static_pointer_cast<Dialog>(shared_from_this()),
                                           text(adjust::kDefaultsBtn, uim::names::kUserInterfaceTable),
                                           text(adjust::kCloseBtn, uim::names::kUserInterfaceTable));
    mBtnReset = row.defaults;
    mBtnClose = row.close;
}

// Ties each control's posts to its handler. The "Down", "SetFocus" and qlcommon slider posts serve
// to resolve a pending edit before a click takes effect, while the zez1800 posts carry the value
// change itself. Call it once the graph, the input, the pictures and the buttons exist.
void ZEZ1800_ThresholdDialog::registerObservers() {
    using namespace adjust;
    ZEZ1800_UI_ThresholdInput& in = *mThresholdInput;
    observe(qlcommon::kTextBeginEdit, in.getNumberTxtF().get(), &Dialog::textShouldBeginEdit);
    observe(qlcommon::kSetFocus, in.getNumberTxtF().get(), &Dialog::txtChg);
    observe(zez1800::kStepperPost, in.getStepper().get(), &Dialog::stepperClick);
    observe(qlcommon::kStepperDown, in.getStepper().get(), &Dialog::stepperDownChk);
    // The older layout too: without it a stepper change would reach the crops only at the next
    // commit.
    observe(zez1800::kStepperCellStopTrackingPost, in.getStepperCell().get(), &Dialog::stepperUp);
    observe(zez1800::kSliderPost, in.getSlider().get(), &Dialog::sliderMove);
    observe(qlcommon::kSliderMove, in.getSlider().get(), &Dialog::sliderMoveChk);
    observe(zez1800::kSliderCellStopTrackingPost, in.getSliderCell().get(), &Dialog::mouseUpOnSlider);
    // The seven views without a control of their own count as panel background, so a click on any
    // of them commits a pending edit. The casts give the different view classes one common type
    // for the list.
    for (const void* v :
         {static_cast<const void*>(mSubContentView.get()), static_cast<const void*>(mBackgroundView.get()),
          static_cast<const void*>(mGraphFrame->getGraphView().get()),
          static_cast<const void*>(mHorizonImageView.get()), static_cast<const void*>(mBlackAndWhiteImageView.get()),
          static_cast<const void*>(mBlackIconImageView.get()), static_cast<const void*>(mWhiteIconImageView.get())}) {
        observe(kDlgMouseDown, v, &Dialog::dlgMouseDown);
    }
    observe(qlcommon::kButtonDown, mBtnReset.get(), &Dialog::buttonDownChk);
    observe(qlcommon::kButtonDown, mBtnClose.get(), &Dialog::buttonDownChk);
    // These three come from outside the panel, so they are registered without a sender's address.
    observe(kThresholdMakeKeyFromInfo, nullptr, &Dialog::makeKeyFromDialog);
    observe(kThresholdValueFixFromInfo, nullptr, &Dialog::valueFixes);
    observe(kThresholdMakeKeyFromMain, nullptr, &Dialog::makeKeyFromMainWindow);
    registerProtocolObservers();
}

// ---- operations of the advanced mode

void ZEZ1800_ThresholdDialog::showWindow() {
    if (mWindow) mWindow->makeKeyAndOrderFront();
}

void ZEZ1800_ThresholdDialog::close() {
    if (mWindow) mWindow->close();
}

// Takes over the crops and shows their value without writing to them or posting a change. A null
// list is treated as an empty one.
void ZEZ1800_ThresholdDialog::updateThresholdDialog(const adjust::CropList* cropList, bool hasPreview,
                                                    ZEZ1800_CropInfo* templateCrop, const ui::Size&) {
    mHasPreview = hasPreview;
    mCropList = cropList;
    mTemplateCrop = templateCrop;
    const th::Shown shown = th::shownOnUpdate(mCropList ? *mCropList : adjust::CropList(), mTemplateCrop, hasPreview);
    if (shown.histogramCrop) loadHistogram(shown.histogramCrop);
    mGraphFrame->getPreviewInfo(hasPreview);
    // updateThresholdValue:
    ZEZ1800_UI_ThresholdInput& in = *mThresholdInput;
    in.setIntValue(shown.value);
    // The slider is touched only when it shows another value.
    if (in.getSlider()->intValue() != shown.value) in.getSlider()->setIntValue(in.getIntValue());
    in.getStepper()->setIntValue(in.getIntValue());
    moveGraph(shown.value);
}

// Returns false when the crop has no image or the image no bytes, and then leaves the size and the
// graph as they were. The member function of the same name ignores the result, so the graph keeps
// its earlier data in that case.
bool adjust::threshold::loadHistogram(const ZEZ1800_CropInfo& crop, ZEZ1800_UI_ThresholdGraph& graph, std::int32_t* w,
                                      std::int32_t* h) {
    const uim::RGBImage* img = crop.getcropBefData();
    if (!img || img->bytes.empty()) return false;
    *w = img->width;
    *h = img->height;
    graph.setImgData(img->width, img->height, img->bytes.data(), img->bytes.size());
    return true;
}

void ZEZ1800_ThresholdDialog::loadHistogram(ZEZ1800_CropInfo* crop) {
    crop->getcropCorRect(&mcropCorRect);
    th::loadHistogram(*crop, *mGraphFrame, &mWidth, &mHeight);
}

// ---- values

std::int32_t ZEZ1800_ThresholdDialog::fieldValue() const {
    return adjust::readStrictInt(mThresholdInput->getStringValue(), th::kFieldLength).value_or(0);
}

// Compares without writing. It is of use only before a write, since afterwards the crops already
// hold the value.
bool ZEZ1800_ThresholdDialog::checkUpdateThresholdSelectedCrop(std::int32_t v) const {
    return th::wouldChange(mCropList ? *mCropList : adjust::CropList(), mTemplateCrop, v);
}

// Writes what the field shows, not what the slider or the stepper holds; showValue or the widget's
// own action must have updated the text before.
void ZEZ1800_ThresholdDialog::setThresholdSelectedCrop() {
    const std::int32_t v = fieldValue();
    // Has to be worked out before th::write. Below is1700 the write is always noted as unchanged.
    const bool changed = is1700() && checkUpdateThresholdSelectedCrop(v);
    th::write(mCropList ? *mCropList : adjust::CropList(), mTemplateCrop, v);
    noteWrite(changed);
}

// Sets the field, the slider and the stepper, but neither the graph nor the crops; callers add
// moveGraph and setThresholdSelectedCrop where they are wanted.
void ZEZ1800_ThresholdDialog::showValue(std::int32_t v) {
    ZEZ1800_UI_ThresholdInput& in = *mThresholdInput;
    in.setStringValue(std::to_string(v));
    in.getSlider()->setIntValue(v);
    in.getStepper()->setIntValue(v);
}

void ZEZ1800_ThresholdDialog::moveGraph(std::int32_t v) {
    mGraphFrame->setThreshold(v);
    mGraphFrame->updateDisplay();
}

void ZEZ1800_ThresholdDialog::makeFieldFirstResponder() {
    if (mWindow) mWindow->makeFirstResponder(field());
}

// Commits the field's text and returns whether it was accepted. It neither looks at mTextChg nor
// posts the change, so each caller lowers the flag before and posts after, in its own order.
// Lowering it first matters: moving the first responder can end the editing, and
// controlTextDidEndEditing then returns at once instead of committing twice.
bool ZEZ1800_ThresholdDialog::checkTheValue() {
    const std::optional<std::int32_t> v = th::acceptedValue(mThresholdInput->getStringValue());
    if (!v) {
        // Refused text writes nothing: after the message the controls go back to the focused
        // crop's threshold.
        const std::int32_t e = th::focusedThreshold(mCropList ? *mCropList : adjust::CropList(), mTemplateCrop);
        errorBracket([this] { mTextAlert = 0; });
        showValue(e);
        makeFieldFirstResponder();
        return false;
    }
    // Set while Defaults is being pressed: the text was valid, but writing it would be pointless
    // as the default value follows.
    if (mNotMoveSliderFlg) return true;
    showValue(*v);  // "007" reads "7"
    makeFieldFirstResponder();
    moveGraph(*v);
    setThresholdSelectedCrop();
    return true;
}

// Tells both the main window and the information panel that the edit is over, whether the text was
// accepted or replaced.
void ZEZ1800_ThresholdDialog::postFixPair() {
    post(adjust::kThresholdFixToMain);
    post(adjust::kThresholdFixToDlg);
}

void ZEZ1800_ThresholdDialog::changeCalls() {
    postValueChange();
    postRemake();
}

// ---- typing

void ZEZ1800_ThresholdDialog::textShouldBeginEdit(const ns::Notification&) {
    mTextChg = 1;
    setMouseDownOnControl(false);
    post(adjust::kThresholdChgToDlg);
    mTextAlert = 1;
    post(adjust::kThresholdChgToMain);
}

void ZEZ1800_ThresholdDialog::controlTextDidChange(ui::TextField* f) {
    if (f != field()) return;
    const std::string typed = mThresholdInput->getStringValue();
    const std::optional<std::int32_t> v = adjust::readStrictInt(typed, th::kFieldLength);
    // The stepper follows any readable number, even one that acceptedValue then refuses. The
    // slider, the graph and the crops wait for the commit.
    if (v) mThresholdInput->getStepper()->setIntValue(*v);
    mTextChg = 1;
    // Judged anew at each change: acceptable text opens the gates and reports the value as fixed,
    // other text closes them. If an acceptable text becomes unacceptable with the next key, the
    // gates close again.
    if (th::acceptedValue(typed)) {
        setMouseDownOnControl(true);
        post(adjust::kThresholdValueFix);
        mTextAlert = 0;
    } else {
        setMouseDownOnControl(false);
        post(adjust::kThresholdChgToDlg);
        mTextAlert = 1;
    }
    post(adjust::kThresholdChgToMain);
}

void ZEZ1800_ThresholdDialog::controlTextDidEndEditing(ui::TextField* f, int) {
    if (f != field() || !mTextChg) return;
    // Keeps the dialog alive until the end of this method, even if a handler of the posts or the
    // message lets go of the last other reference.
    std::shared_ptr<ui::WindowDelegate> held = shared_from_this();
    setMouseDownOnControl(true);
    mTextChg = 0;
    const bool ok = checkTheValue();
    postFixPair();
    makeFieldFirstResponder();
    postValueChange();
    // Refused text left the crops as they were, so no new image is asked for.
    if (ok) postRemake();
}

// Reopens the gates through kControlSetYes whatever the outcome, because after a refusal the field
// shows a crop's valid value again.
void ZEZ1800_ThresholdDialog::txtChg(const ns::Notification&) {
    if (!mTextChg) return;
    mTextChg = 0;
    checkTheValue();
    postFixPair();
    post(adjust::kControlSetYes);
    makeFieldFirstResponder();
}

// ---- the slider and the stepper

void ZEZ1800_ThresholdDialog::sliderMove(const ns::Notification&) {
    mTextChg = 0;
    // The widget's action has put the slider's value into the field and the stepper.
    moveGraph(mThresholdInput->getSlider()->intValue());
    setThresholdSelectedCrop();
    makeFieldFirstResponder();
    postValueChange();
}

void ZEZ1800_ThresholdDialog::mouseUpOnSlider(const ns::Notification&) { postRemake(); }

// Moves the graph only; the crops are written by stepperUp, once the button is released, so a held
// stepper does not write at each step.
void ZEZ1800_ThresholdDialog::stepperClick(const ns::Notification&) {
    mTextChg = 0;
    moveGraph(mThresholdInput->getStepper()->intValue());
}

void ZEZ1800_ThresholdDialog::stepperUp(const ns::Notification&) {
    // Tested before the write: a press that ends on the value the crops already hold posts
    // nothing.
    if (!checkUpdateThresholdSelectedCrop(fieldValue())) return;
    setThresholdSelectedCrop();
    makeFieldFirstResponder();
    changeCalls();
}

// ---- clicks while the field holds an edit

void ZEZ1800_ThresholdDialog::sliderMoveChk(const ns::Notification&) {
    if (!mTextChg) return;
    mTextChg = 0;
    const bool ok = checkTheValue();
    postFixPair();
    // Reopens the gates, so the click goes on; refused, it is swallowed.
    if (ok) post(adjust::kControlSetYes);
    makeFieldFirstResponder();
}

void ZEZ1800_ThresholdDialog::stepperDownChk(const ns::Notification& n) { sliderMoveChk(n); }

// Runs at the press, before the button's own action, and resolves the edit there.
void ZEZ1800_ThresholdDialog::buttonDownChk(const ns::Notification& n) {
    if (mTextChg) {
        // Defaults writes its own value next: the commit only checks the text.
        if (n.object == mBtnReset.get()) mNotMoveSliderFlg = 1;
        mTextChg = 0;
        const bool ok = checkTheValue();
        postFixPair();
        if (ok) {
            post(adjust::kControlSetYes);
            // The change is written but not yet announced. closeBtnClick sees this flag and sends
            // the posts; resetBtnClick clears it and decides by its own comparison.
            mUpdateImageFlg = 1;
        }
        makeFieldFirstResponder();
    }
    // Lowered even when no edit was pending. Left up, it would make a later checkTheValue accept a
    // text without writing it.
    mNotMoveSliderFlg = 0;
}

void ZEZ1800_ThresholdDialog::dlgMouseDown(const ns::Notification&) {
    if (!mTextChg) return;
    mTextChg = 0;
    if (checkTheValue()) {
        postFixPair();
        changeCalls();
    } else {
        // The refused text has been replaced by a valid value, so the gates it had closed can open
        // again.
        setMouseDownOnControl(true);
        postFixPair();
    }
}

// ---- buttons

void ZEZ1800_ThresholdDialog::resetBtnClick() {
    mUpdateImageFlg = 0;
    const std::int32_t d = th::defaultThreshold(mScannerInfo);
    // Compared before the write below, which would make the answer no. If the default is already
    // in place, as on a second click, the controls are refreshed but nothing is posted.
    mImageUpdateDone = checkUpdateThresholdSelectedCrop(d);
    showValue(d);
    moveGraph(d);
    setThresholdSelectedCrop();
    makeFieldFirstResponder();
    if (mImageUpdateDone) {
        mImageUpdateDone = 0;
        changeCalls();
    }
}

// Closes even if the text is refused; the message has then been shown and the crops keep their
// thresholds. With mTextChg down, windowShouldClose finds no edit left to commit.
void ZEZ1800_ThresholdDialog::closeBtnClick() {
    std::shared_ptr<ui::WindowDelegate> held = shared_from_this();
    mTextChg = 0;
    checkTheValue();
    if (mUpdateImageFlg) {
        mUpdateImageFlg = 0;
        changeCalls();
    }
    close();
}

// ---- the edit protocol with the main window and the scan information panel

bool ZEZ1800_ThresholdDialog::takeKeyAndResolve() {
    mWindow->makeKeyAndOrderFront();
    if (!mTextChg) return false;
    mTextChg = 0;
    if (checkTheValue()) {
        makeFieldFirstResponder();
        changeCalls();
    } else {
        setMouseDownOnControl(true);
        makeFieldFirstResponder();
    }
    return true;
}

void ZEZ1800_ThresholdDialog::makeKeyFromMainWindow(const ns::Notification&) {
    if (takeKeyAndResolve()) post(adjust::kTitleDownOkFromThre);
}

void ZEZ1800_ThresholdDialog::makeKeyFromDialog(const ns::Notification&) {
    if (takeKeyAndResolve()) postFixPair();
}

// Resolves the edit on request without taking the key, unlike makeKeyFromDialog.
void ZEZ1800_ThresholdDialog::valueFixes(const ns::Notification&) {
    if (!mTextChg) return;
    mTextChg = 0;
    if (checkTheValue()) {
        postFixPair();
        changeCalls();
    } else {
        setMouseDownOnControl(true);
        postFixPair();
    }
}

bool ZEZ1800_ThresholdDialog::windowShouldClose(ui::Window*) {
    std::shared_ptr<ui::WindowDelegate> held = shared_from_this();
    // A lowered flag turns down a single close: it is raised again here, so the next attempt goes
    // on to the check of the edit.
    if (!mCloseOKFlg) {
        mCloseOKFlg = 1;
        post(adjust::kMainMakeKeyFromDlg);
        return false;
    }
    if (!mTextChg) return true;
    mTextChg = 0;
    // Refused text keeps the window open, with the restored value in the field for the user to
    // see.
    if (!checkTheValue()) {
        setMouseDownOnControl(true);
        postFixPair();
        makeFieldFirstResponder();
        return false;
    }
    postFixPair();
    makeFieldFirstResponder();
    changeCalls();
    return true;
}

// Settles the edit without checkTheValue, so no message window appears while the main window
// closes, and no new image is requested.
void ZEZ1800_ThresholdDialog::willCloseDlg() {
    if (!mTextChg) return;
    mTextChg = 0;
    mTextAlert = 0;
    // A named list lets both branches of the conditional below refer to an existing object, so the
    // crop list is not copied.
    const adjust::CropList empty;
    const std::int32_t focused = th::focusedThreshold(mCropList ? *mCropList : empty, mTemplateCrop);
    const std::optional<std::int32_t> v = th::valueOnMainClose(mThresholdInput->getStringValue(), focused);
    showValue(v.value_or(focused));
    // An empty field keeps the crops' thresholds: nothing is written and nothing changed.
    if (v) setThresholdSelectedCrop();
    postFixPair();
    if (v) postValueChange();
}

void ZEZ1800_ThresholdDialog::windowDidResignKey(ui::Window*) {
    // As the other panels: the window that took the key may ask for the pending value in its own
    // become-key, so the end of the edit waits for the next turn and finds the edit resolved.
    std::weak_ptr<ui::WindowDelegate> weak = weak_from_this();
    // The dialog may be gone by the time the block runs, so the block holds only a weak reference
    // and does nothing if that has expired.
    ns::MainThread::performOnMainThread(
        [weak] {
            if (auto held = weak.lock()) static_cast<Dialog*>(held.get())->endEditingAfterResign();
        },
        false, ns::kDefaultRunLoopMode);
}

// Does nothing if the panel has the key again or if the text is still unaccepted; ending the edit
// then would bring up the message while the user works in another window. Otherwise, taking the
// focus off the field leads to the commit in controlTextDidEndEditing.
void ZEZ1800_ThresholdDialog::endEditingAfterResign() {
    if (!mWindow || mWindow->isKeyWindow() || mTextAlert) return;
    mWindow->makeFirstResponder(nullptr);
}

// ---- gates and enabling

void ZEZ1800_ThresholdDialog::setMouseDownOnControl(bool on) {
    if (!mThresholdInput) return;
    mThresholdInput->getNumberTxtF()->setFocus(on);
    mThresholdInput->getSlider()->setMoveOnOff(on);
    mThresholdInput->getStepper()->setDownOnOff(on);
    if (mBtnReset) mBtnReset->setDownOnOff(on);
    if (mBtnClose) mBtnClose->setDownOnOff(on);
}

// Unlike the gates, this has no null tests, so it may run only after build.
void ZEZ1800_ThresholdDialog::enableControls(bool on) {
    mThresholdInput->setEnabled(on);
    mBtnReset->setEnabled(on);
    mBtnClose->setEnabled(on);
}

// The field, the stepper and the slider share one text. The method reads the buttons too, so it
// must come after buildButtons.
void ZEZ1800_ThresholdDialog::setEnabledToolTips() {
    using adjust::refreshToolTip;
    refreshToolTip(*mThresholdInput->getNumberTxtF(), mToolTip);
    refreshToolTip(*mThresholdInput->getStepper(), mToolTip);
    refreshToolTip(*mThresholdInput->getSlider(), mToolTip);
    refreshToolTip(*mBtnReset, text(adjust::kTTThresholdResetBtn, zez1800::widgets::kToolTipsTable));
    refreshToolTip(*mBtnClose, text(adjust::kTTThresholdCloseBtn, zez1800::widgets::kToolTipsTable));
}
