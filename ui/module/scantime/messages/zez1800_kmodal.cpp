/*
 * Runs a message window modally and turns its end code into a result of 1 or 0. The run reads its
 * text and options from members, so makeshowmessage has to come before DoInMainThread or
 * onMainThread. Either thread path ends in runWindow, which stores mResult before it clears
 * testInMainDoneFlag; the polling caller therefore reads a finished result once it sees 0.
 */
#include "ui/module/scantime/messages/zez1800_kmodal.h"

#include <chrono>
#include <thread>

#include "platform/ns/run_loop.h"
#include "platform/ui/application.h"
#include "ui/module/scantime/messages/net_error_msg_dialog.h"
#include "ui/module/scantime/messages/show_message_dialog.h"

namespace {

constexpr auto kDonePoll = std::chrono::milliseconds(100);

}  // namespace

void ZEZ1800_KModal::makeshowmessage(const std::string& text, std::int32_t cancelButton, std::int32_t alertStyle,
                                     std::int32_t messageType) {
    mmsgString = text;
    msetbt = cancelButton;
    mstyle = alertStyle;
    mmessageType = messageType;
}

std::int32_t ZEZ1800_KModal::onMainThread() {
    showModalDialg();
    return mResult.load();
}

std::int32_t ZEZ1800_KModal::DoInMainThread() {
    if (ns::MainThread::isMainThread())
        showModalDialg();
    else
        showMessage_ThreadLoop();
    return mResult.load();
}

void ZEZ1800_KModal::runWindow(const std::shared_ptr<ui::Window>& window) {
    alertDlg = window;
    mResult = 0;
    const int code = ui::App().runModalForWindow(window.get());
    // An end code other than 1 gives 0, the same value that stands while the window is still open.
    mResult = code == 1 ? 1 : 0;
    window->close();
    alertDlg.reset();
    testInMainDoneFlag = 0;
}

void ZEZ1800_KModal::showModalDialg() {
    auto w = ZEZ1800_showMessageDialog::initMessageID(mmsgString, msetbt, mmessageType);
    w->setAcceptsMouseMovedEvents(true);
    w->setExcludedFromWindowsMenu(true);
    w->setOneShot(true);
    w->center();
    w->makeKeyAndOrderFront();
    runWindow(w);
}

void ZEZ1800_KModal::closeModalDialg() {
    if (alertDlg) alertDlg->close();
    alertDlg.reset();
    testInMainDoneFlag = 0;
}

void ZEZ1800_KModal::showMessage_ThreadLoop() {
    // Set before the run is queued: set afterwards, it could overwrite the 0 of a run that had
    // already ended, and the loop below would not stop.
    testInMainDoneFlag = 1;
    // The queued run holds the runner, so it outlives a caller that stopped waiting.
    std::shared_ptr<ZEZ1800_KModal> self = shared_from_this();
    ns::MainThread::performOnMainThread([self] { self->showModalDialg(); }, false,
                                        ns::kDefaultRunLoopMode | ns::kModalPanelRunLoopMode);
    while (testInMainDoneFlag.load() != 0) std::this_thread::sleep_for(kDonePoll);
}

void ZEZ1800_KModal2::showModalDialg() {
    runWindow(ZEZ1800_netErrorMsgDialog::initNetErrorMsgDlg(mmsgString, mmessageType));
}
