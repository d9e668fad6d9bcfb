// ZEZ1800_IconOnOffButton: a picture-only no-focus on/off button with an on set and an off set of
// pictures (pointer over it, normal, disabled); the set shown follows the state.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/ui/image.h"
#include "ui/module/views/icon_button_base.h"

class ZEZ1800_IconOnOffButton : public ZEZ1800_IconButtonBase {
public:
    explicit ZEZ1800_IconOnOffButton(const ui::Rect& frame);  // initWithFrame:
    ZEZ1800_IconOnOffButton();                                // init: no tracking rectangle

    // As ZEZ1800_IconBezelButton::setImage, for one set; each shows that set's exit picture,
    // whatever the state.
    void setOnImage(const std::string& enter, const std::string& exit, const std::string& disabled,
                    const std::string& bundleIdentifier);
    void setOffImage(const std::string& enter, const std::string& exit, const std::string& disabled,
                     const std::string& bundleIdentifier);
    void setState(int state);
    // Shows from the on set (YES) or the off set (NO) the enter or the exit picture.
    void changeImage(bool on);
    void setEnabled(bool on);

    void mouseEntered(const ui::Event& e) override;
    void mouseExited(const ui::Event& e) override;
    void mouseDown(const ui::Event& e) override;

protected:
    bool onSetShown() const { return state() == 1; }
    void showExit();

    std::shared_ptr<ui::Image> mOnEnterImage, mOnExitImage, mOnDisableImage;
    std::shared_ptr<ui::Image> mOffEnterImage, mOffExitImage, mOffDisableImage;
    bool mMouseEnter = false;

private:
    void initData();
};
