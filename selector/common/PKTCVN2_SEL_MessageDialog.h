// The suite's small windows beside the selector's own: the message dialog with OK and, on request,
// Cancel (the selector, the agent and the launcher show their messages through it), the main
// screen's frames for placing windows, and the running application's string tables.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/cf/bundle.h"
#include "platform/ui/button.h"
#include "platform/ui/geometry.h"
#include "platform/ui/image_view.h"
#include "platform/ui/text_field.h"
#include "platform/ui/window.h"

// The running application's bundle, whose tables give every visible text. By default the bundle of
// the running program; tests name the built one. Null when there is none.
std::shared_ptr<cf::Bundle> selectorAppBundle();
void setSelectorAppBundle(std::shared_ptr<cf::Bundle> bundle);
// The text of key in the bundle's table; the key itself when the bundle, the table or the key is
// missing.
std::string selectorLocalizedString(std::string_view key, std::string_view table = "Localizable");

class PKTCVN2_displayManager {
public:
    // The frame and the visible frame (without the menu bar) of the main screen; the zero
    // rectangle without one.
    static ui::Rect getDisplayFrame();
    static ui::Rect getVisibleDisplayFrame();
};

// No close box, so nothing of a window delegate is needed.
class PKTCVN2_SEL_MessageDialog : public ui::Window {
public:
    // Builds the window; call init() once it is owned by a shared pointer (make()).
    static std::shared_ptr<PKTCVN2_SEL_MessageDialog> make(const std::string& message, std::int32_t cancel);
    PKTCVN2_SEL_MessageDialog();
    void initWithMessage(const std::string& message, std::int32_t cancel);

    void clickOkBtn();
    void clickCancelBtn();

    ui::TextField* messageField() const { return mMsgTextF.get(); }
    ui::ImageView* cautionImageView() const { return mImageView1.get(); }
    ui::ImageView* appIconView() const { return mImageView2.get(); }
    ui::Button* okButton() const { return mOkBtn.get(); }
    ui::Button* cancelButton() const { return mCancelBtn.get(); }
    std::string className() const override { return "PKTCVN2_SEL_MessageDialog"; }

private:
    std::shared_ptr<ui::TextField> mMsgTextF;
    std::shared_ptr<ui::ImageView> mImageView1;
    std::shared_ptr<ui::ImageView> mImageView2;
    std::shared_ptr<ui::Button> mOkBtn;
    std::shared_ptr<ui::Button> mCancelBtn;
    std::string messageStr;
    std::int32_t cancelBut = 0;
};

class PKTCVN2_SEL_ShowMessage {
public:
    // The message of key from the application's default table, modal, centred; 1 for OK, 0 for
    // Cancel. Without Cancel (cancel not 1) the answer is always 1.
    static std::int64_t ShowMessage(std::int32_t cancel, const std::string& key);
};
