/*
 * Builds the parts of the folding column: section views that take in other widgets' controls, the
 * buttons that fold the sections, and the titled scroll view around them. A click on an open
 * button flips the button's state, swaps its picture and posts the button's notification; it moves
 * no section itself, so the observers of the notification do the folding. The scroll view collects
 * controls in a plain view first, and endScrollView then makes that view the document.
 */
#include "ui/module/views/advanced/sections.h"

#include "platform/sys/sys.h"
#include "platform/ui/color.h"
#include "ui/module/views/advanced/adv_names.h"
#include "ui/module/views/advanced/adv_support.h"

using namespace zez1800::adv;

namespace {

// Systems before 10.3 drew no window background behind a clip view themselves.
constexpr SInt32 kSystem10_3 = 0x1030;

// The version is binary-coded: 10.2.8 reads as 0x1028 and lies below 0x1030, while 10.4 reads as
// 0x1040 and does not. If Gestalt fails, the answer is false and the system is treated as a newer
// one.
bool systemBefore10_3() {
    SInt32 version = 0;
    return Gestalt(gestaltSystemVersion, &version) == noErr && version < kSystem10_3;
}

}  // namespace

// ---- sections ----

ZEZ1800_UI_Adv_PopupView::ZEZ1800_UI_Adv_PopupView() : mView(std::make_shared<NoFocusViewC1400>()) {}

void ZEZ1800_UI_Adv_PopupView::setViewRect(double x, double y, double width, double height) {
    mView->setFrame(ui::Rect(x, y, width, height));
}

// A null control is skipped, so a creator can pass on a control it did not make.
void ZEZ1800_UI_Adv_PopupView::setItem(const std::shared_ptr<ui::View>& control, const ui::Rect& frame) {
    if (!control) return;
    control->setFrame(frame);
    mView->addSubview(control);
}

// ---- open buttons ----

ZEZ1800_UI_Adv_OpenButton::ZEZ1800_UI_Adv_OpenButton(const char* postName) : mPostName(postName) {
    getTitleTxt()->setFont(titleFont());
    getTitleTxt()->setAutoresizingMask(ui::ViewMinYMargin);
    const auto& bt = getPushBT();
    bt->setAutoresizingMask(ui::ViewMinYMargin);
    bt->setBezelStyle(ui::ShadowlessSquareBezelStyle);
    bt->setIgnoresMultiClick(false);
    // The base's momentary push-in type stays; the click's handler flips the state itself.
    bt->setState(1);
    bt->setTarget(this);
    bt->setAction({"openBTAction", [this](ui::Responder*) { openBTAction(); }});
}

// Puts up the on picture without asking for the state, which agrees with the state 1 set by the
// constructor. Later changes go through showStatePicture.
void ZEZ1800_UI_Adv_OpenButton::setPushBTImage(const std::string& onName, const std::string& offName) {
    mOnImage = picture(onName);
    mOffImage = picture(offName);
    getPushBT()->setImage(mOnImage);
    getPushBT()->setImagePosition(ui::ImageOnly);
}

void ZEZ1800_UI_Adv_OpenButton::showStatePicture() {
    getPushBT()->setImage(getPushBT()->state() == 1 ? mOnImage : mOffImage);
}

// Changes state and picture without posting; a click is what posts, so code can set the button
// without setting off its observers.
void ZEZ1800_UI_Adv_OpenButton::setOnState(bool on) {
    getPushBT()->setState(on ? 1 : 0);
    showStatePicture();
}

// The state and the picture change before the post, so an observer that asks isOnState gets the
// new state.
void ZEZ1800_UI_Adv_OpenButton::openBTAction() {
    getPushBT()->setState(getPushBT()->state() == 0 ? 1 : 0);
    showStatePicture();
    post(mPostName, getPushBT().get());
}

// The three section buttons differ in the notification name alone. The base keeps the pointer and
// not a copy, so the name has to live as long as the button.
ZEZ1800_UI_Adv_ExposureOpenButton::ZEZ1800_UI_Adv_ExposureOpenButton()
    : ZEZ1800_UI_Adv_OpenButton(kAdvExposureOpenPost) {}
ZEZ1800_UI_Adv_ScanSettingOpenButton::ZEZ1800_UI_Adv_ScanSettingOpenButton()
    : ZEZ1800_UI_Adv_OpenButton(kAdvScanSettingOpenPost) {}
ZEZ1800_UI_Adv_CalibrationOpenButton::ZEZ1800_UI_Adv_CalibrationOpenButton()
    : ZEZ1800_UI_Adv_OpenButton(kAdvCalibrationOpenPost) {}

// ---- scroll view ----

ZEZ1800_UI_Adv_ScrollView::ZEZ1800_UI_Adv_ScrollView(double x, double y, double width, double height)
    : mTitleTxt(std::make_shared<ui::TextField>()), mView(std::make_shared<ui::View>(ui::Rect(x, y, width, height))),
      mScrollView(std::make_shared<ui::ScrollView>(ui::Rect(x, y, width, height))) {
    mTitleTxt->setDrawsBackground(false);
    mTitleTxt->setBezeled(false);
    mTitleTxt->setBordered(false);
    mTitleTxt->setEditable(false);
    mTitleTxt->setFont(ui::Font::boldSystemFontOfSize(13));
    mTitleTxt->setAutoresizingMask(ui::ViewMinYMargin);
    mView->setAutoresizingMask(ui::ViewMinYMargin);
    mScrollView->setHasVerticalScroller(true);
    mScrollView->setBorderType(ui::BezelBorder);
    mScrollView->setAutoresizingMask(ui::ViewHeightSizable);
    mClipView = mScrollView->contentView();
    // The clip view paints the window background itself on the older systems and stays transparent
    // on the others.
    if (systemBefore10_3()) {
        mClipView->setDrawsBackground(true);
        mClipView->setBackgroundColor(ui::Color::windowBackgroundColor());
    } else {
        mClipView->setDrawsBackground(false);
    }
}

void ZEZ1800_UI_Adv_ScrollView::setTitleTxtRect(double x, double y, double width, double height) {
    mTitleTxt->setFrame(ui::Rect(x, y, width, height));
}

void ZEZ1800_UI_Adv_ScrollView::setScrollViewRect(double x, double y, double width, double height) {
    mScrollView->setFrame(ui::Rect(x, y, width, height));
}

void ZEZ1800_UI_Adv_ScrollView::setViewRect(double x, double y, double width, double height) {
    // The clip view is the scroll view's own, which the scroll view keeps tiled inside itself.
    mView->setFrame(ui::Rect(x, y, width, height));
}

void ZEZ1800_UI_Adv_ScrollView::setItem(const std::shared_ptr<ui::View>& control, const ui::Rect& frame) {
    if (!control) return;
    control->setFrame(frame);
    mView->addSubview(control);
}

// Call this after the items are added: until then the view holding them is not part of the scroll
// view.
void ZEZ1800_UI_Adv_ScrollView::endScrollView() { mScrollView->setDocumentView(mView); }
