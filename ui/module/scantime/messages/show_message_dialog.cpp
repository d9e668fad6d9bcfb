/*
 * Builds the general message window and reports its answer twice, as the modal code and as a
 * stored result: 1 for OK, 0 for Cancel, -1 while unanswered. The factory sizes the window from
 * the laid-out text, adds icon, badge and text, creates both buttons and then lets the cancel
 * setting decide visibility and keys. It announces the window by a notification only once all of
 * this is in place. The click methods need a window from the factory, while the two static
 * variants only stop the current modal run.
 */
#include "ui/module/scantime/messages/show_message_dialog.h"

#include <filesystem>

#include "platform/launch/launch.h"
#include "platform/ns/notification_center.h"
#include "platform/ui/application.h"
#include "platform/ui/button.h"
#include "platform/ui/cursor.h"
#include "ui/controls/display_manager.h"
#include "ui/controls/no_focus_controls.h"
#include "ui/module/scantime/messages/mes_carriers.h"
#include "ui/module/scantime/messages/message_layout.h"

namespace {

constexpr const char* kEscape = "\x1b";
constexpr const char* kReturn = "\r";

// A link that cannot be read gives an empty string, not an exception.
std::string executablePath() {
    std::error_code ec;
    return std::filesystem::read_symlink("/proc/self/exe", ec).string();
}

}  // namespace

ZEZ1800_showMessageDialog::ZEZ1800_showMessageDialog(const ui::Rect& content)
    : ui::Window(content, ui::TitledWindowMask, ui::BackingStoreBuffered, true) {}

std::shared_ptr<ZEZ1800_showMessageDialog> ZEZ1800_showMessageDialog::initMessageID(const std::string& text,
                                                                                    std::int32_t cancelButton,
                                                                                    std::int32_t messageType) {
    CUIM_DisplayManagerC1400 display;
    const mes::TextLayout l = mes::layoutText(text, messageType, display.getVisibleDisplayFrame());
    auto w = std::make_shared<ZEZ1800_showMessageDialog>(ui::Rect(0, 0, l.windowWidth, l.contentHeight));
    w->mCancelButton = cancelButton;
    // The shared pointer owns the window, so closing it must not release it as well.
    w->setReleasedWhenClosed(false);
    w->setLevel(mes::kMessageWindowLevel);
    w->mDelegate = std::make_shared<mes::MessageLevelDelegate>();
    w->setDelegate(w->mDelegate);

    const auto dsBundle = mes::askDSBundleURL(w.get());
    auto views = mes::addMessageViews(w->contentView(), text, l, 100,
                                      mes::badgeImage(dsBundle, launch::mainBundlePath(), executablePath()));
    w->mImageView = std::move(views.icon);
    w->mImageView2 = std::move(views.badge);
    w->mMsgTextF = std::move(views.text);

    // The actions are stored in buttons that the window owns; a strong pointer in them would keep
    // the window alive for good.
    std::weak_ptr<ZEZ1800_showMessageDialog> weak = w;
    w->mOkBtn = std::make_shared<ui::Button>(ui::Rect(l.windowWidth - 115, 12, 100, 32));
    w->mOkBtn->setBezelStyle(ui::RoundedBezelStyle);
    w->mOkBtn->setTitle(mes::userInterfaceText("PREF_BTN_OK"));
    w->mOkBtn->setIgnoresMultiClick(true);
    // Return goes to OK for the time being; setting 2 in the table below takes it away again.
    w->mOkBtn->setKeyEquivalent(kReturn);
    w->mOkBtn->setAction({"clickOkBtn", [weak](ui::Responder*) {
                              if (auto self = weak.lock()) self->clickOkBtn();
                          }});
    w->contentView()->addSubview(w->mOkBtn);
    // With a width of 400 Cancel runs from 180 to 280 and OK from 285 to 385, a gap of 5 and a
    // right margin of 15.
    w->mCancelBtn = std::make_shared<AlertCancelBtnC1400>(ui::Rect(l.windowWidth - 220, 12, 100, 32));
    w->mCancelBtn->setBezelStyle(ui::RoundedBezelStyle);
    w->mCancelBtn->setTitle(mes::userInterfaceText("CANCEL_BTN"));
    w->mCancelBtn->setIgnoresMultiClick(true);
    w->mCancelBtn->setAction({"clickCancelBtn", [weak](ui::Responder*) {
                                  if (auto self = weak.lock()) self->clickCancelBtn();
                              }});
    // Cancel is added for every setting, so cancelButton() gives a button even when it is hidden.
    w->contentView()->addSubview(w->mCancelBtn);
    // The button table: which buttons show and which key presses which.
    switch (cancelButton) {
    // Only OK is left, and Return presses it.
    case 0: w->mCancelBtn->setHidden(true); break;
    case 1: w->mCancelBtn->setKeyEquivalent(kEscape); break;
    // Return now means Cancel. OK has to give the key up, or both buttons would claim it.
    case 2:
        w->mOkBtn->setKeyEquivalent("");
        w->mCancelBtn->setKeyEquivalent(kReturn);
        break;
    // Other values show Cancel without a key of its own and leave Return with OK.
    default: break;
    }
    // Posted last, so observers are handed a window with its buttons and keys settled. A result
    // they caused would be lost, since the next line sets it to unanswered.
    ns::NotificationCenter::defaultCenter().post(kShowMessagePost, w.get());
    w->mResult = -1;
    return w;
}

ui::Button* ZEZ1800_showMessageDialog::okButton() const { return mOkBtn.get(); }
ui::Button* ZEZ1800_showMessageDialog::cancelButton() const { return mCancelBtn.get(); }

// Disarms only OK, so a second click on it does nothing. The modal code and mResult carry the same
// number and have to be changed together.
void ZEZ1800_showMessageDialog::clickOkBtn() {
    mOkBtn->setTarget(nullptr);
    mOkBtn->setAction({});
    ui::App().stopModalWithCode(1);
    mResult = 1;
}

void ZEZ1800_showMessageDialog::clickCancelBtn() {
    mCancelBtn->setTarget(nullptr);
    mCancelBtn->setAction({});
    ui::App().stopModalWithCode(0);
    mResult = 0;
}

// Static, so there is no window to update: getResult() keeps its value and the buttons stay armed.
// The answer is then found only in the modal code.
void ZEZ1800_showMessageDialog::clickOkBtnThread() { ui::App().stopModalWithCode(1); }
void ZEZ1800_showMessageDialog::clickCancelBtnThread() { ui::App().stopModalWithCode(0); }

// Puts the arrow back on each move over the window, in place of a cursor that was set before; the
// event is not passed on to the base class.
void ZEZ1800_showMessageDialog::mouseMoved(const ui::Event&) { ui::Cursor::arrowCursor()->set(); }
