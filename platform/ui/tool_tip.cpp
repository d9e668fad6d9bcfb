/*
 * Works as a small state machine fed by input events: a mouse move looks up the tip under the
 * pointer and restarts a one-shot timer, and when that fires show() looks the tip up again before
 * it puts up the window. owner_ and pending_ together identify the tip that is awaited or shown.
 * The window is made at the first tip and then reused with a new field each time.
 */
#include "platform/ui/tool_tip.h"

#include <algorithm>

#include "platform/ui/application.h"
#include "platform/ui/matrix.h"
#include "platform/ui/screen.h"
#include "platform/ui/text_field.h"
#include "platform/ui/window.h"

namespace ui {

namespace {

constexpr double kPad = 4;
constexpr double kBelowPointer = 20;  // clear of the arrow cursor

bool hidesTip(int type) {
    switch (type) {
    case LeftMouseDown:
    case RightMouseDown:
    case KeyDown:
    case ScrollWheel: return true;
    default: return false;
    }
}

}  // namespace

ToolTips::ToolTips() = default;

// The timer's callback holds a bare this, so it must be cancelled before the object goes.
ToolTips::~ToolTips() { timer_.invalidate(); }

// The window is kept for reuse after hiding, so its existence alone does not mean that a tip is
// shown.
Window* ToolTips::shownWindow() const { return window_ && window_->isVisible() ? window_.get() : nullptr; }

// Climbs from the deepest view hit, so an inner view's tip wins over its container's, and a matrix
// cell's over the matrix's own. *owner is set only when a tip is found.
std::string ToolTips::tipAt(const Point& screen, std::shared_ptr<Responder>* owner) const {
    Window* w = Application::sharedApplication().windowAtScreenPoint(screen);
    if (!w || w == window_.get() || !w->contentView()) return {};
    const Point p = w->convertScreenToBase(screen);
    for (View* v = w->contentView()->hitTest(p); v; v = v->superview()) {
        if (auto* m = dynamic_cast<Matrix*>(v)) {
            int row = -1, column = -1;
            if (m->getRow(&row, &column, m->convertPointFromView(p, nullptr))) {
                const std::string tip = m->toolTipForCell(m->cellAtRow(row, column));
                if (!tip.empty()) {
                    *owner = m->keepAlive();
                    return tip;
                }
            }
        }
        if (v->hasToolTip()) {
            *owner = v->keepAlive();
            return v->toolTip();
        }
    }
    return {};
}

void ToolTips::eventDispatched(const Event& e) {
    const int type = e.type();
    if (hidesTip(type)) {
        timer_.invalidate();
        hide();
        owner_.reset();
        pending_.clear();
        return;
    }
    if (type != MouseMoved) return;
    pointer_ = e.screenLocation();
    std::shared_ptr<Responder> owner;
    const std::string tip = tipAt(pointer_, &owner);
    // Both parts count: two cells of a matrix share an owner but may differ in text. The first
    // test keeps two null owners from passing as the same.
    const bool same = owner && owner == owner_.lock() && tip == pending_;
    if (same && shownWindow()) return;  // the tip stays while the pointer stays on its view
    timer_.invalidate();
    if (!same) hide();
    owner_ = owner;
    pending_ = tip;
    if (tip.empty()) return;
    // The pointer rests when no move restarts the count before the delay is up.
    timer_ = ns::RunLoop::main().addTimer(kDelaySeconds, false, [this] { show(); });
}

void ToolTips::show() {
    std::shared_ptr<Responder> owner;
    // The view may have moved, changed its tip or gone during the delay; then nothing is shown.
    if (pending_.empty() || tipAt(pointer_, &owner) != pending_ || owner != owner_.lock()) return;
    auto field = std::make_shared<TextField>(Rect(0, 0, 10, 10));
    field->setEditable(false);
    field->setSelectable(false);
    field->setBezeled(false);
    field->setBordered(true);
    field->setDrawsBackground(true);
    field->textFieldCell()->setBackgroundColor(Color::colorWithCalibratedRed(1.0, 1.0, 0.82, 1));
    field->setFont(Font::systemFontOfSize(11));
    field->setStringValue(pending_);
    const Size text = field->cell()->cellSize();
    // kPad goes on both sides of the width but once on the height: text of 50.2 × 14 gives 59 ×
    // 18.
    const Size size{std::ceil(text.width + 2 * kPad), std::ceil(text.height + kPad)};
    // Screen y grows upwards: with the pointer at y 300 and a height of 18 the origin is 262 and
    // the top edge 280.
    Rect place(pointer_.x, pointer_.y - kBelowPointer - size.height, size.width, size.height);
    if (Screen* screen = Screen::mainScreen()) {
        // Inside the screen: left of the pointer at the right edge, above it at the bottom.
        const Rect visible = screen->visibleFrame();
        // std::clamp needs its upper bound not below the lower; the max ensures that for a tip
        // wider than the screen, which then starts at the left edge.
        place.origin.x =
            std::clamp(place.origin.x, visible.minX(), std::max(visible.minX(), visible.maxX() - size.width));
        if (place.origin.y < visible.minY()) place.origin.y = pointer_.y + kPad;
    }
    field->setFrame(Rect(0, 0, size.width, size.height));
    if (!window_) {
        window_ = std::make_shared<Window>(place, BorderlessWindowMask);
        window_->setLevel(PopUpMenuWindowLevel);
        window_->setHasShadow(true);
    }
    window_->setFrame(place, false);
    // Walks a copy, since each removal changes the view's own list.
    for (const auto& v : std::vector<std::shared_ptr<View>>(window_->contentView()->subviews()))
        v->removeFromSuperview();
    window_->contentView()->addSubview(field);
    window_->orderFront();
    shown_ = pending_;
}

// Leaves the timer and the pending tip alone, so a tip still being awaited can come up afterwards;
// eventDispatched cancels the timer itself before calling this.
void ToolTips::hide() {
    shown_.clear();
    if (window_ && window_->isVisible()) window_->orderOut();
}

}  // namespace ui
