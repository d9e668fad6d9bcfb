/*
 * Swaps the button's shown picture among three loaded ones as the pointer and the enabled state
 * change. Pointer events touch the picture only while the button is enabled, and go on to the base
 * class either way.
 */
#include "ui/module/views/icon_bezel_button.h"

#include "ui/module/views/view_support.h"

ZEZ1800_IconBezelButton::ZEZ1800_IconBezelButton(const ui::Rect& frame) : ZEZ1800_IconButtonBase(frame, true) {}

ZEZ1800_IconBezelButton::ZEZ1800_IconBezelButton() : ZEZ1800_IconButtonBase(ui::Rect(), false) {}

void ZEZ1800_IconBezelButton::setImage(const std::string& enter, const std::string& exit, const std::string& disabled,
                                       const std::string& bundleIdentifier) {
    setImagePosition(ui::ImageOnly);
    loadPictureSet(mEnterImage, mExitImage, mDisableImage, enter, exit, disabled, bundleIdentifier);
    ui::Button::setImage(mExitImage);
}

void ZEZ1800_IconBezelButton::setEnabled(bool on) {
    // Without a disabled picture the exit picture stays.
    ui::Button::setImage(on || !mDisableImage ? mExitImage : mDisableImage);
    ui::Button::setEnabled(on);
}

void ZEZ1800_IconBezelButton::mouseEntered(const ui::Event& e) {
    // Outside the key window the pointer brings no highlight.
    if (isEnabled()) ui::Button::setImage(zez1800::inKeyWindow(*this) ? mEnterImage : mExitImage);
    NoFocusButtonC1400::mouseEntered(e);
}

void ZEZ1800_IconBezelButton::mouseExited(const ui::Event& e) {
    if (isEnabled()) ui::Button::setImage(mExitImage);
    NoFocusButtonC1400::mouseExited(e);
}
