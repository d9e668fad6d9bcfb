#include "ui/module/views/icon_on_off_button.h"

#include "ui/module/views/view_support.h"

ZEZ1800_IconOnOffButton::ZEZ1800_IconOnOffButton(const ui::Rect& frame) : NoFocusButtonC1400(frame) {
    initData();
    mWantsTrackingRect = true;
    zez1800::replaceTrackingRect(*this, mTrackingRectTag);
}

ZEZ1800_IconOnOffButton::ZEZ1800_IconOnOffButton() : NoFocusButtonC1400(ui::Rect()) { initData(); }

ZEZ1800_IconOnOffButton::~ZEZ1800_IconOnOffButton() { zez1800::removeTrackingRect(*this, mTrackingRectTag); }

void ZEZ1800_IconOnOffButton::initData() {
    setBezelStyle(ui::ShadowlessSquareBezelStyle);
    setButtonType(ui::OnOffButton);
    setImagePosition(ui::ImageOnly);
    mMouseEnter = false;
    mTrackingRectTag = -1;
}

void ZEZ1800_IconOnOffButton::setOnImage(const std::string& enter, const std::string& exit,
                                         const std::string& disabled, const std::string& bundleIdentifier) {
    zez1800::loadPictureInto(mOnEnterImage, bundleIdentifier, enter);
    zez1800::loadPictureInto(mOnExitImage, bundleIdentifier, exit);
    zez1800::loadPictureInto(mOnDisableImage, bundleIdentifier, disabled);
    ui::Button::setImage(mOnExitImage);
}

void ZEZ1800_IconOnOffButton::setOffImage(const std::string& enter, const std::string& exit,
                                          const std::string& disabled, const std::string& bundleIdentifier) {
    zez1800::loadPictureInto(mOffEnterImage, bundleIdentifier, enter);
    zez1800::loadPictureInto(mOffExitImage, bundleIdentifier, exit);
    zez1800::loadPictureInto(mOffDisableImage, bundleIdentifier, disabled);
    ui::Button::setImage(mOffExitImage);
}

void ZEZ1800_IconOnOffButton::setState(int state) {
    ui::Button::setImage(state != 0 ? mOnExitImage : mOffExitImage);
    ui::Button::setState(state);
}

void ZEZ1800_IconOnOffButton::changeImage(bool on) {
    if (on) ui::Button::setImage(mMouseEnter ? mOnEnterImage : mOnExitImage);
    else ui::Button::setImage(mMouseEnter ? mOffEnterImage : mOffExitImage);
}

void ZEZ1800_IconOnOffButton::showExit() { ui::Button::setImage(onSetShown() ? mOnExitImage : mOffExitImage); }

void ZEZ1800_IconOnOffButton::setEnabled(bool on) {
    if (on) {
        showExit();
    } else {
        mMouseEnter = false;
        const std::shared_ptr<ui::Image>& disabled = onSetShown() ? mOnDisableImage : mOffDisableImage;
        if (disabled) ui::Button::setImage(disabled);
        else showExit();
    }
    ui::Button::setEnabled(on);
}

void ZEZ1800_IconOnOffButton::setFrame(const ui::Rect& frame) {
    const ui::Rect previous = this->frame();
    NoFocusButtonC1400::setFrame(frame);
    if (previous != this->frame()) zez1800::replaceTrackingRect(*this, mTrackingRectTag);
}

void ZEZ1800_IconOnOffButton::resetCursorRects() {
    NoFocusButtonC1400::resetCursorRects();
    zez1800::replaceTrackingRect(*this, mTrackingRectTag);
}

void ZEZ1800_IconOnOffButton::viewDidMoveToWindow() {
    NoFocusButtonC1400::viewDidMoveToWindow();
    if (mWantsTrackingRect && window()) zez1800::replaceTrackingRect(*this, mTrackingRectTag);
    if (!window()) mTrackingRectTag = -1;
}

void ZEZ1800_IconOnOffButton::mouseEntered(const ui::Event& e) {
    if (isEnabled()) {
        if (zez1800::inKeyWindow(*this)) {
            mMouseEnter = true;
            changeImage(onSetShown());
        } else {
            showExit();
        }
    }
    NoFocusButtonC1400::mouseEntered(e);
}

void ZEZ1800_IconOnOffButton::mouseExited(const ui::Event& e) {
    mMouseEnter = false;
    if (isEnabled()) showExit();
    NoFocusButtonC1400::mouseExited(e);
}

void ZEZ1800_IconOnOffButton::mouseDown(const ui::Event& e) {
    std::shared_ptr<ui::Responder> keep = keepAlive();
    NoFocusButtonC1400::mouseDown(e);
    if (isEnabled()) changeImage(onSetShown());
}
