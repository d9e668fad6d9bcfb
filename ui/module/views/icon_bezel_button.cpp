#include "ui/module/views/icon_bezel_button.h"

#include "ui/module/views/view_support.h"

ZEZ1800_IconBezelButton::ZEZ1800_IconBezelButton(const ui::Rect& frame) : NoFocusButtonC1400(frame) {
    initData();
    mWantsTrackingRect = true;
    zez1800::replaceTrackingRect(*this, mTrackingRectTag);
}

ZEZ1800_IconBezelButton::ZEZ1800_IconBezelButton() : NoFocusButtonC1400(ui::Rect()) { initData(); }

ZEZ1800_IconBezelButton::~ZEZ1800_IconBezelButton() { zez1800::removeTrackingRect(*this, mTrackingRectTag); }

void ZEZ1800_IconBezelButton::initData() {
    setBezelStyle(ui::ShadowlessSquareBezelStyle);
    mTrackingRectTag = -1;
}

void ZEZ1800_IconBezelButton::setImage(const std::string& enter, const std::string& exit, const std::string& disabled,
                                       const std::string& bundleIdentifier) {
    setImagePosition(ui::ImageOnly);
    zez1800::loadPictureInto(mEnterImage, bundleIdentifier, enter);
    zez1800::loadPictureInto(mExitImage, bundleIdentifier, exit);
    zez1800::loadPictureInto(mDisableImage, bundleIdentifier, disabled);
    ui::Button::setImage(mExitImage);
}

void ZEZ1800_IconBezelButton::setEnabled(bool on) {
    ui::Button::setImage(on || !mDisableImage ? mExitImage : mDisableImage);
    ui::Button::setEnabled(on);
}

void ZEZ1800_IconBezelButton::setFrame(const ui::Rect& frame) {
    const ui::Rect previous = this->frame();
    NoFocusButtonC1400::setFrame(frame);
    if (previous != this->frame()) zez1800::replaceTrackingRect(*this, mTrackingRectTag);
}

void ZEZ1800_IconBezelButton::resetCursorRects() {
    NoFocusButtonC1400::resetCursorRects();
    zez1800::replaceTrackingRect(*this, mTrackingRectTag);
}

void ZEZ1800_IconBezelButton::viewDidMoveToWindow() {
    NoFocusButtonC1400::viewDidMoveToWindow();
    if (mWantsTrackingRect && window()) zez1800::replaceTrackingRect(*this, mTrackingRectTag);
    if (!window()) mTrackingRectTag = -1;
}

void ZEZ1800_IconBezelButton::mouseEntered(const ui::Event& e) {
    if (isEnabled()) ui::Button::setImage(zez1800::inKeyWindow(*this) ? mEnterImage : mExitImage);
    NoFocusButtonC1400::mouseEntered(e);
}

void ZEZ1800_IconBezelButton::mouseExited(const ui::Event& e) {
    if (isEnabled()) ui::Button::setImage(mExitImage);
    NoFocusButtonC1400::mouseExited(e);
}
