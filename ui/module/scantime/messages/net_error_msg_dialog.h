// The network error window: the message with Finish and the scanner selection button, neither
// with a key: the user has to click one. Level 12, centred.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/ui/window.h"

class NoFocusImageViewC1400;
class NoFocusTextFieldC1400;
namespace ui {
class Button;
}

class ZEZ1800_netErrorMsgDialog : public ui::Window {
public:
    // initNetErrorMsgDlg:: (text, "MessageType").
    static std::shared_ptr<ZEZ1800_netErrorMsgDialog> initNetErrorMsgDlg(const std::string& text,
                                                                         std::int32_t messageType);
    explicit ZEZ1800_netErrorMsgDialog(const ui::Rect& content);

    void clickSelectBtn();
    void clickFinishBtn();
    ui::Button* selectButton() const;
    ui::Button* finishButton() const;

private:
    std::shared_ptr<NoFocusImageViewC1400> mImageView, mImageView2;
    std::shared_ptr<NoFocusTextFieldC1400> mMsgTextF;
    std::shared_ptr<ui::Button> mSelectBtn, mFinishBtn;
    std::shared_ptr<ui::WindowDelegate> mDelegate;
};
