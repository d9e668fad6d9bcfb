// Tool tips as a user sees them: the pointer resting over a view that has a tip (or a matrix cell
// that has one) for kDelaySeconds shows the tip in a small window below the pointer, inside the
// screen; moving to another view, a press, a key or a scroll hides it. The application feeds it
// every input event it dispatches. Main thread only.
#pragma once

#include <memory>
#include <string>

#include "platform/ns/run_loop.h"
#include "platform/ui/event.h"
#include "platform/ui/geometry.h"

namespace ui {

class Responder;
class Window;

class ToolTips {
public:
    static constexpr double kDelaySeconds = 1.5;

    ToolTips();
    ~ToolTips();
    ToolTips(const ToolTips&) = delete;
    ToolTips& operator=(const ToolTips&) = delete;

    void eventDispatched(const Event& e);
    void hide();
    // The tip's window while one is shown, else nullptr; what it shows.
    Window* shownWindow() const;
    const std::string& shownText() const { return shown_; }

private:
    // The tip under the screen point and the view (or matrix) it belongs to.
    std::string tipAt(const Point& screen, std::shared_ptr<Responder>* owner) const;
    void show();

    ns::Timer timer_;
    Point pointer_;
    std::weak_ptr<Responder> owner_;  // the view whose tip is pending or shown
    std::string pending_;
    std::string shown_;
    std::shared_ptr<Window> window_;
};

}  // namespace ui
