// The message window: the caution icon with the application badge, the text, OK and, by the
// message's "CancelButton", Cancel with the keys of the button table. Application-modal, level 12.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/ui/window.h"

class NoFocusImageViewC1400;
class NoFocusTextFieldC1400;
class AlertCancelBtnC1400;
namespace ui {
class Button;
}

class ZEZ1800_showMessageDialog : public ui::Window {
public:
    // initMessageID::: (text, "CancelButton", "MessageType"): builds the window, asks for the badge
    // ("getDSBundleURLPost") and posts "showMessagePost".
    static std::shared_ptr<ZEZ1800_showMessageDialog> initMessageID(const std::string& text, std::int32_t cancelButton,
                                                                    std::int32_t messageType);
    explicit ZEZ1800_showMessageDialog(const ui::Rect& content);

    void clickOkBtn();
    void clickCancelBtn();
    // Stop the modal run and touch nothing else.
    static void clickOkBtnThread();
    static void clickCancelBtnThread();

    std::int32_t getResult() const { return mResult; }
    std::int32_t getCancelButton() const { return mCancelButton; }
    void setMainWindow(ui::Window* window) { mainWindow = window; }
    ui::Window* getMainWindow() const { return mainWindow; }
    ui::Button* okButton() const;
    ui::Button* cancelButton() const;

    void mouseMoved(const ui::Event& e) override;

private:
    std::shared_ptr<NoFocusImageViewC1400> mImageView, mImageView2;
    std::shared_ptr<NoFocusTextFieldC1400> mMsgTextF;
    std::shared_ptr<ui::Button> mOkBtn;
    std::shared_ptr<AlertCancelBtnC1400> mCancelBtn;
    std::shared_ptr<ui::WindowDelegate> mDelegate;
    ui::Window* mainWindow = nullptr;  // stored only
    std::int32_t mResult = -1;
    std::int32_t mCancelButton = 0;
};
