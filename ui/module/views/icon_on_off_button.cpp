#include "ui/module/views/icon_on_off_button.h"

#include "ui/module/views/view_support.h"

ZEZ1800_IconOnOffButton::ZEZ1800_IconOnOffButton(const ui::Rect& frame) : ZEZ1800_IconButtonBase(frame, true) {
    initData();
}

ZEZ1800_IconOnOffButton::ZEZ1800_IconOnOffButton() : ZEZ1800_IconButtonBase(ui::Rect(), false) { initData(); }

void ZEZ1800_IconOnOffButton::initData() {
    setButtonType(ui::OnOffButton);
    setImagePosition(ui::ImageOnly);
    mMouseEnter = false;
}

void ZEZ1800_IconOnOffButton::setOnImage(const std::string& enter, const std::string& exit, const std::string& disabled,
                                         const std::string& bundleIdentifier) {
    loadPictureSet(mOnEnterImage, mOnExitImage, mOnDisableImage, enter, exit, disabled, bundleIdentifier);
    ui::Button::setImage(mOnExitImage);
}

void ZEZ1800_IconOnOffButton::setOffImage(const std::string& enter, const std::string& exit,
                                          const std::string& disabled, const std::string& bundleIdentifier) {
    loadPictureSet(mOffEnterImage, mOffExitImage, mOffDisableImage, enter, exit, disabled, bundleIdentifier);
    ui::Button::setImage(mOffExitImage);
}

void ZEZ1800_IconOnOffButton::setState(int state) {
    ui::Button::setImage(state != 0 ? mOnExitImage : mOffExitImage);
    ui::Button::setState(state);
}

void ZEZ1800_IconOnOffButton::changeImage(bool on) {
    if (on)
        ui::Button::setImage(mMouseEnter ? mOnEnterImage : mOnExitImage);
    else
        ui::Button::setImage(mMouseEnter ? mOffEnterImage : mOffExitImage);
}

void ZEZ1800_IconOnOffButton::showExit() { ui::Button::setImage(onSetShown() ? mOnExitImage : mOffExitImage); }

void ZEZ1800_IconOnOffButton::setEnabled(bool on) {
    if (on) {
        showExit();
    } else {
        mMouseEnter = false;
        const std::shared_ptr<ui::Image>& disabled = onSetShown() ? mOnDisableImage : mOffDisableImage;
        if (disabled)
            ui::Button::setImage(disabled);
        else
            showExit();
    }
    ui::Button::setEnabled(on);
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
