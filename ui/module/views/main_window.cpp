#include "ui/module/views/main_window.h"

#include "platform/ns/notification_center.h"
#include "ui/controls/floating_panels.h"

namespace {

void post(const char* name, const void* object) { ns::NotificationCenter::defaultCenter().post(name, object); }

}  // namespace

ZEZ1800_MainWindow::ZEZ1800_MainWindow(const ui::Rect& contentRect, unsigned styleMask, int backing, bool defer)
    : ui::Window(contentRect, styleMask, backing, defer) {}

ZEZ1800_MainWindow::~ZEZ1800_MainWindow() { ns::NotificationCenter::defaultCenter().removeObserver(this); }

bool ZEZ1800_MainWindow::canBecomeKeyWindow() { return mCanBecomeKey && ui::Window::canBecomeKeyWindow(); }

void ZEZ1800_MainWindow::mouseMoved(const ui::Event& e) {
    if (mCloseFlg) return;
    ui::Window::mouseMoved(e);
    post(uim::kMainWindowMouseMovedPost, this);
}

bool ZEZ1800_MainWindow::onButton(ui::WindowButton button, const ui::Point& p) const {
    const ui::View* b = standardWindowButton(button);
    return b && ui::PointInRect(p, b->frame());
}

bool ZEZ1800_MainWindow::dropsTitleBarDown(const ui::Event& e) {
    const ui::Point p = e.locationInWindow();
    if (onButton(ui::WindowZoomButton, p)) {
        if (buttonsLocked()) return true;
        post(uim::kZoomBtnOn, this);
        return false;
    }
    if (onButton(ui::WindowMiniaturizeButton, p) || onButton(ui::WindowCloseButton, p)) return buttonsLocked();
    if (mTitleDownOnOff) return false;
    // The title bar is locked: the press goes nowhere with every release up to its own, so the
    // window cannot be dragged; a window that starts closing stops waiting.
    while (!mCloseFlg) {
        std::shared_ptr<ui::Event> next = nextEventMatchingMask(ui::LeftMouseUpMask);
        if (!next || next->type() == ui::LeftMouseUp) break;
    }
    return true;
}

void ZEZ1800_MainWindow::sendEvent(const ui::Event& e) {
    std::shared_ptr<ui::Responder> keep = keepAlive();
    if (mCloseFlg) return;
    if (e.type() == ui::LeftMouseDown && contentView() &&
        !ui::PointInRect(e.locationInWindow(), contentView()->frame()) && dropsTitleBarDown(e)) {
        return;
    }
    // A "zoomBtnOn" observer may have started closing the window.
    if (mCloseFlg) return;
    ui::Window::sendEvent(e);
    qlcommon::postOptionKey(e, this, uim::kMainWindowOptionKeyDownPost, uim::kMainWindowOptionKeyUpPost);
}
