#include "platform/ui/window_controller.h"

namespace ui {

void WindowController::showWindow(Responder*) {
    if (window_) window_->makeKeyAndOrderFront();
}

void WindowController::close() {
    if (!window_) return;
    std::shared_ptr<Window> keep = window_;  // the window may be released by a will-close observer
    keep->close();
}

}  // namespace ui
