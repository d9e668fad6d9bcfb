#include "ui/module/views/icon_bezel_cg_button.h"

#include "ui/module/views/view_support.h"

ZEZ1800_IconBezelCGButton::ZEZ1800_IconBezelCGButton(const ui::Rect& frame) : NoFocusButtonC1400(frame) {
    initData();
    mWantsTrackingRect = true;
    zez1800::replaceTrackingRect(*this, mTrackingRectTag);
}

ZEZ1800_IconBezelCGButton::ZEZ1800_IconBezelCGButton() : NoFocusButtonC1400(ui::Rect()) { initData(); }

ZEZ1800_IconBezelCGButton::~ZEZ1800_IconBezelCGButton() { zez1800::removeTrackingRect(*this, mTrackingRectTag); }

void ZEZ1800_IconBezelCGButton::initData() {
    setBezelStyle(ui::ShadowlessSquareBezelStyle);
    mColorMode = 3;
    mTrackingRectTag = -1;
}

void ZEZ1800_IconBezelCGButton::setColorImage(const std::string& enter, const std::string& exit,
                                              const std::string& disabled, const std::string& bundleIdentifier) {
    setImagePosition(ui::ImageOnly);
    zez1800::loadPictureInto(mEnterImageC, bundleIdentifier, enter);
    zez1800::loadPictureInto(mExitImageC, bundleIdentifier, exit);
    zez1800::loadPictureInto(mDisableImageC, bundleIdentifier, disabled);
    ui::Button::setImage(mExitImageC);
}

void ZEZ1800_IconBezelCGButton::setGrayImage(const std::string& enter, const std::string& exit,
                                             const std::string& disabled, const std::string& bundleIdentifier) {
    setImagePosition(ui::ImageOnly);
    zez1800::loadPictureInto(mEnterImageG, bundleIdentifier, enter);
    zez1800::loadPictureInto(mExitImageG, bundleIdentifier, exit);
    zez1800::loadPictureInto(mDisableImageG, bundleIdentifier, disabled);
}

void ZEZ1800_IconBezelCGButton::setColorMode(std::int32_t mode) {
    if (mode == mColorMode) return;
    mColorMode = mode;
    ui::Button::setImage(!isEnabled() && disableImage() ? disableImage() : exitImage());
}

void ZEZ1800_IconBezelCGButton::setEnabled(bool on) {
    ui::Button::setImage(on || !disableImage() ? exitImage() : disableImage());
    ui::Button::setEnabled(on);
}

void ZEZ1800_IconBezelCGButton::setFrame(const ui::Rect& frame) {
    const ui::Rect previous = this->frame();
    NoFocusButtonC1400::setFrame(frame);
    if (previous != this->frame()) zez1800::replaceTrackingRect(*this, mTrackingRectTag);
}

void ZEZ1800_IconBezelCGButton::resetCursorRects() {
    NoFocusButtonC1400::resetCursorRects();
    zez1800::replaceTrackingRect(*this, mTrackingRectTag);
}

void ZEZ1800_IconBezelCGButton::viewDidMoveToWindow() {
    NoFocusButtonC1400::viewDidMoveToWindow();
    if (mWantsTrackingRect && window()) zez1800::replaceTrackingRect(*this, mTrackingRectTag);
    if (!window()) mTrackingRectTag = -1;
}

void ZEZ1800_IconBezelCGButton::mouseEntered(const ui::Event& e) {
    if (isEnabled()) ui::Button::setImage(zez1800::inKeyWindow(*this) ? enterImage() : exitImage());
    NoFocusButtonC1400::mouseEntered(e);
}

void ZEZ1800_IconBezelCGButton::mouseExited(const ui::Event& e) {
    if (isEnabled()) ui::Button::setImage(exitImage());
    NoFocusButtonC1400::mouseExited(e);
}
