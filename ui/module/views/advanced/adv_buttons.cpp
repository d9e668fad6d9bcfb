#include "ui/module/views/advanced/adv_buttons.h"

#include "ui/module/views/advanced/adv_names.h"
#include "ui/module/views/advanced/adv_support.h"

namespace {

using namespace zez1800::adv;

template <class C>
void postOnClick(C& control, const char* name) {
    C* c = &control;
    control.setAction({name, [name, c](ui::Responder*) { post(name, c); }});
}

}  // namespace

// ---- orientation ----

ZEZ1800_UI_Adv_OrientationButton::ZEZ1800_UI_Adv_OrientationButton()
    : ImageView(std::make_shared<NoFocusImageViewC1400>()) {
    getTitleTxt()->setFont(titleFont());
    ImageView->setImageAlignment(ui::ImageAlignCenter);
    postOnClick(*getPushBT(), kAdvOrientationButtonPost);
}

void ZEZ1800_UI_Adv_OrientationButton::setImage(const std::string& top, const std::string& left) {
    mTopImage = picture(top);
    mLeftImage = picture(left);
    ImageView->setImage(mTopImage);
}

void ZEZ1800_UI_Adv_OrientationButton::changeImage(bool left) { ImageView->setImage(left ? mLeftImage : mTopImage); }

void ZEZ1800_UI_Adv_OrientationButton::setImageRect(double x, double y, double width, double height) {
    ImageView->setFrame(ui::Rect(x, y, width, height));
}

void ZEZ1800_UI_Adv_OrientationButton::setHidden(bool hidden) {
    ImageView->setHidden(hidden);
    ZEZ1800_UI_PushButton::setHidden(hidden);
}

// ---- icon buttons ----

ZEZ1800_UI_Adv_FixesRatioButton::ZEZ1800_UI_Adv_FixesRatioButton() {
    mIconBT->setTarget(this);
    mIconBT->setAction({"iconBTAction", [this](ui::Responder*) { iconBTAction(); }});
}

void ZEZ1800_UI_Adv_FixesRatioButton::iconBTAction() {
    mIconBT->changeImage(mIconBT->state() == 1);
    post(kAdvFixesRatioChangePost, mIconBT.get());
}

ZEZ1800_UI_Adv_DirectionButton::ZEZ1800_UI_Adv_DirectionButton() {
    getTitleTxt()->setFont(titleFont());
    postOnClick(*mIconBT, kAdvDirectionChangePost);
}

ZEZ1800_UI_Adv_ThresholdButton::ZEZ1800_UI_Adv_ThresholdButton() {
    getTitleTxt()->setFont(titleFont());
    postOnClick(*mIconBT, kAdvThresholdOpenPost);
}

// ---- zoom ----

ZEZ1800_UI_Adv_ZoomButton::ZEZ1800_UI_Adv_ZoomButton() { postOnClick(*getPushBT(), kAdvZoomStartPost); }

void ZEZ1800_UI_Adv_ZoomButton::setPushBTTitle(const std::optional<std::string>& onTitle,
                                               const std::optional<std::string>& offTitle) {
    mTitles.set(onTitle, offTitle);
}

void ZEZ1800_UI_Adv_ZoomButton::setState(bool on) { ZEZ1800_UI_PushButton::setPushBTTitle(mTitles.of(on)); }

bool ZEZ1800_UI_Adv_ZoomButton::isOnState() const { return mTitles.isOn(getPushBT()->cell()->title()); }

// ---- colour buttons ----

ZEZ1800_UI_Adv_PreviewButton::ZEZ1800_UI_Adv_PreviewButton() {
    mPushBT->setTarget(this);
    postOnClick(*mPushBT, kAdvPreviewStartPost);
}

ZEZ1800_UI_Adv_ScanButton::ZEZ1800_UI_Adv_ScanButton() {
    mPushBT->setTarget(this);
    postOnClick(*mPushBT, kAdvScanStartPost);
}

ZEZ1800_UI_Adv_NextThumbnailButton::ZEZ1800_UI_Adv_NextThumbnailButton() {
    postOnClick(*mNextBT, kAdvNextThumbnailPost);
    postOnClick(*mBackBT, kAdvBackThumbnailPost);
}
