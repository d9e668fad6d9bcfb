/*
 * Keeps two picture sets and shows one picture of the set that the colour mode selects. The
 * accessors choose the set at each use, so pointer and enable changes follow the current mode
 * without further bookkeeping.
 */
#include "ui/module/views/icon_bezel_cg_button.h"

#include "ui/module/views/view_support.h"

ZEZ1800_IconBezelCGButton::ZEZ1800_IconBezelCGButton(const ui::Rect& frame) : ZEZ1800_IconButtonBase(frame, true) {}

ZEZ1800_IconBezelCGButton::ZEZ1800_IconBezelCGButton() : ZEZ1800_IconButtonBase(ui::Rect(), false) {}

void ZEZ1800_IconBezelCGButton::setColorImage(const std::string& enter, const std::string& exit,
                                              const std::string& disabled, const std::string& bundleIdentifier) {
    setImagePosition(ui::ImageOnly);
    loadPictureSet(mEnterImageC, mExitImageC, mDisableImageC, enter, exit, disabled, bundleIdentifier);
    ui::Button::setImage(mExitImageC);
}

void ZEZ1800_IconBezelCGButton::setGrayImage(const std::string& enter, const std::string& exit,
                                             const std::string& disabled, const std::string& bundleIdentifier) {
    setImagePosition(ui::ImageOnly);
    loadPictureSet(mEnterImageG, mExitImageG, mDisableImageG, enter, exit, disabled, bundleIdentifier);
}

void ZEZ1800_IconBezelCGButton::setColorMode(std::int32_t mode) {
    // Repeating the mode leaves the shown picture alone, such as the enter picture under the
    // pointer. Going from 1 to 2 stays in the gray set but still puts its exit picture back.
    if (mode == mColorMode) return;
    // Stored first, because the accessors below read it.
    mColorMode = mode;
    ui::Button::setImage(!isEnabled() && disableImage() ? disableImage() : exitImage());
}

void ZEZ1800_IconBezelCGButton::setEnabled(bool on) {
    // Only the current set is asked; the other set's disabled picture is no substitute.
    ui::Button::setImage(on || !disableImage() ? exitImage() : disableImage());
    ui::Button::setEnabled(on);
}

void ZEZ1800_IconBezelCGButton::mouseEntered(const ui::Event& e) {
    if (isEnabled()) ui::Button::setImage(zez1800::inKeyWindow(*this) ? enterImage() : exitImage());
    NoFocusButtonC1400::mouseEntered(e);
}

void ZEZ1800_IconBezelCGButton::mouseExited(const ui::Event& e) {
    if (isEnabled()) ui::Button::setImage(exitImage());
    NoFocusButtonC1400::mouseExited(e);
}
