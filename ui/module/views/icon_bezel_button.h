// ZEZ1800_IconBezelButton: a picture-only no-focus button with one picture set (pointer over it,
// normal, disabled) loaded by name from a bundle.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/ui/image.h"
#include "ui/module/views/icon_button_base.h"

class ZEZ1800_IconBezelButton : public ZEZ1800_IconButtonBase {
public:
    explicit ZEZ1800_IconBezelButton(const ui::Rect& frame);  // initWithFrame:
    ZEZ1800_IconBezelButton();                                // init: no tracking rectangle

    // Names of the pictures (empty: not given) in the bundle with bundleIdentifier; a name the
    // bundle does not have keeps the picture of that role. Shows the exit picture.
    void setImage(const std::string& enter, const std::string& exit, const std::string& disabled,
                  const std::string& bundleIdentifier);
    void setEnabled(bool on);

    void mouseEntered(const ui::Event& e) override;
    void mouseExited(const ui::Event& e) override;

protected:
    std::shared_ptr<ui::Image> mEnterImage, mExitImage, mDisableImage;
};
