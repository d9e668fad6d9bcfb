// ZEZ1800_IconBezelCGButton: a picture-only no-focus button with a colour set and a gray set of
// pictures, chosen by the colour mode of the scan setting (gray for modes 1 and 2).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/ui/image.h"
#include "ui/module/views/icon_button_base.h"

class ZEZ1800_IconBezelCGButton : public ZEZ1800_IconButtonBase {
public:
    explicit ZEZ1800_IconBezelCGButton(const ui::Rect& frame);  // initWithFrame:
    ZEZ1800_IconBezelCGButton();                                // init: no tracking rectangle

    // As ZEZ1800_IconBezelButton::setImage. The colour setter shows the colour exit picture; the
    // gray setter changes nothing shown.
    void setColorImage(const std::string& enter, const std::string& exit, const std::string& disabled,
                       const std::string& bundleIdentifier);
    void setGrayImage(const std::string& enter, const std::string& exit, const std::string& disabled,
                      const std::string& bundleIdentifier);
    void setColorMode(std::int32_t mode);
    std::int32_t getColorMode() const { return mColorMode; }
    void setEnabled(bool on);

    void mouseEntered(const ui::Event& e) override;
    void mouseExited(const ui::Event& e) override;

protected:
    bool graySet() const { return mColorMode == 1 || mColorMode == 2; }
    const std::shared_ptr<ui::Image>& enterImage() const { return graySet() ? mEnterImageG : mEnterImageC; }
    const std::shared_ptr<ui::Image>& exitImage() const { return graySet() ? mExitImageG : mExitImageC; }
    const std::shared_ptr<ui::Image>& disableImage() const { return graySet() ? mDisableImageG : mDisableImageC; }

    std::int32_t mColorMode = 3;
    std::shared_ptr<ui::Image> mEnterImageC, mExitImageC, mDisableImageC;
    std::shared_ptr<ui::Image> mEnterImageG, mExitImageG, mDisableImageG;
};
