/*
 * Builds the window for a network error and turns its two buttons into modal codes: 1 for the
 * scanner selection, 0 for Finish. The factory lays out the text first, because the window size
 * comes from that layout, then adds icon, badge and text, and last the buttons, placed back from
 * the right edge. Each button action reaches the window through a weak pointer and ends in a click
 * method that disarms its button and stops the modal run. Nothing here starts a program; the code
 * is left to whoever runs the window.
 */
#include "ui/module/scantime/messages/net_error_msg_dialog.h"

#include <filesystem>

#include "platform/launch/launch.h"
#include "platform/ui/application.h"
#include "platform/ui/button.h"
#include "platform/ui/text_metrics.h"
#include "ui/controls/display_manager.h"
#include "ui/controls/no_focus_controls.h"
#include "ui/module/scantime/messages/mes_carriers.h"
#include "ui/module/scantime/messages/message_layout.h"

namespace {

// The normal width is also the limit that the selection title is measured against; a wider title
// switches that one button to the wide width.
constexpr double kButtonWidth = 132;
constexpr double kWideButtonWidth = 150;

// Sets no key equivalent, which keeps Return and Escape from pressing either button. The frame is
// used as given, so the caller has to choose a width that suits the title.
std::shared_ptr<ui::Button> pushButton(const ui::Rect& frame, const std::string& title) {
    auto b = std::make_shared<ui::Button>(frame);
    b->setBezelStyle(ui::RoundedBezelStyle);
    b->setTitle(title);
    b->setIgnoresMultiClick(true);
    return b;
}

}  // namespace

// Leaves the window without buttons, so the click methods may run only on a window made by the
// factory. It is public because make_shared has to reach it.
ZEZ1800_netErrorMsgDialog::ZEZ1800_netErrorMsgDialog(const ui::Rect& content)
    : ui::Window(content, ui::TitledWindowMask, ui::BackingStoreBuffered, true) {}

std::shared_ptr<ZEZ1800_netErrorMsgDialog> ZEZ1800_netErrorMsgDialog::initNetErrorMsgDlg(const std::string& text,
                                                                                         std::int32_t messageType) {
    CUIM_DisplayManagerC1400 display;
    const mes::TextLayout l = mes::layoutText(text, messageType, display.getVisibleDisplayFrame());
    const double width = l.windowWidth;
    auto w = std::make_shared<ZEZ1800_netErrorMsgDialog>(ui::Rect(0, 0, width, l.contentHeight));
    w->setLevel(mes::kMessageWindowLevel);
    // The member keeps the delegate alive as long as the window, whatever setDelegate itself
    // holds.
    w->mDelegate = std::make_shared<mes::MessageLevelDelegate>();
    w->setDelegate(w->mDelegate);

    // With the error code a failed link read yields an empty path instead of an exception.
    std::error_code ec;
    const std::string executable = std::filesystem::read_symlink("/proc/self/exe", ec).string();
    const auto dsBundle = mes::askDSBundleURL(w.get());
    auto views = mes::addMessageViews(w->contentView(), text, l, 105,
                                      mes::badgeImage(dsBundle, launch::mainBundlePath(), executable));
    w->mImageView = std::move(views.icon);
    w->mImageView2 = std::move(views.badge);
    w->mMsgTextF = std::move(views.text);

    // The window owns the button and the button owns its action, so a strong pointer in the action
    // would be a cycle and the window would never be freed.
    std::weak_ptr<ZEZ1800_netErrorMsgDialog> weak = w;
    w->mFinishBtn = pushButton(ui::Rect(width - 150, 12, kButtonWidth, 32), mes::userInterfaceText("NET_EXIT"));
    w->mFinishBtn->setAction({"clickFinishBtn", [weak](ui::Responder*) {
                                  if (auto self = weak.lock()) self->clickFinishBtn();
                              }});
    w->contentView()->addSubview(w->mFinishBtn);
    const std::string selection = mes::userInterfaceText("NET_SCANNER_SELECTION");
    // Strictly greater: a title of exactly 132 keeps the normal button, one of 140 gets the wide
    // one.
    const bool wide = ui::TextMetrics::shared().width(selection, ui::Font::systemFontOfSize(0)) > kButtonWidth;
    // Both variants end at width - 152, two units left of Finish, so the wide button grows to the
    // left only. At width 500 the frame runs from 216 to 348, or from 198 to 348 when wide.
    w->mSelectBtn = wide ? pushButton(ui::Rect(width - 302, 12, kWideButtonWidth, 32), selection)
                         : pushButton(ui::Rect(width - 284, 12, kButtonWidth, 32), selection);
    w->mSelectBtn->setAction({"clickSelectBtn", [weak](ui::Responder*) {
                                  if (auto self = weak.lock()) self->clickSelectBtn();
                              }});
    w->contentView()->addSubview(w->mSelectBtn);
    w->center();
    return w;
}

// The pointers stay owned by the window and must not outlive it.
ui::Button* ZEZ1800_netErrorMsgDialog::selectButton() const { return mSelectBtn.get(); }
ui::Button* ZEZ1800_netErrorMsgDialog::finishButton() const { return mFinishBtn.get(); }

// The button is disarmed before the run is stopped, so another click on it cannot stop a run
// again. It is not armed again, so a window serves for one answer.
void ZEZ1800_netErrorMsgDialog::clickSelectBtn() {
    mSelectBtn->setTarget(nullptr);
    mSelectBtn->setAction({});
    ui::App().stopModalWithCode(1);
}

void ZEZ1800_netErrorMsgDialog::clickFinishBtn() {
    mFinishBtn->setTarget(nullptr);
    mFinishBtn->setAction({});
    ui::App().stopModalWithCode(0);
}
