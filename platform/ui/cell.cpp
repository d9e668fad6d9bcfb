/*
 * Keeps a control's title, picture and state, draws its title and follows a press with the mouse.
 * The title is also the store for numbers, which are formatted into it and parsed back out.
 * Changes to the look go through changed(), which asks the attached control to redraw. trackMouse
 * pulls events from the window in a loop of its own and calls the start, continue and stop hooks
 * as the pointer moves.
 */
#include "platform/ui/cell.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/ui/control.h"
#include "platform/ui/text_metrics.h"
#include "platform/ui/window.h"

namespace ui {

void Cell::changed() {
    // A cell that no control shows yet can be changed freely; there is nothing to redraw.
    if (control_) control_->setNeedsDisplay(true);
}

void Cell::setTitle(const std::string& title) {
    if (title_ == title) return;
    title_ = title;
    changed();
}

// Reads the leading number of the title: "12 px" gives 12, and "abc" gives 0.
int Cell::intValue() const { return std::atoi(title_.c_str()); }

double Cell::doubleValue() const { return std::atof(title_.c_str()); }

void Cell::setIntValue(int v) { setTitle(std::to_string(v)); }

void Cell::setDoubleValue(double v) {
    char text[64];
    // Six significant digits survive: 1234567 is stored as "1.23457e+06" and reads back as
    // 1234570.
    std::snprintf(text, sizeof text, "%g", v);
    setTitle(text);
}

void Cell::setImage(std::shared_ptr<Image> image) {
    image_ = std::move(image);
    changed();
}

void Cell::setState(int state) {
    if (state < 0 && !allowsMixedState_) state = OnState;  // AppKit: mixed without mixed states is on
    // Any positive value means on, so 7 is stored as 1.
    if (state > 0) state = OnState;
    if (state_ == state) return;
    state_ = state;
    changed();
}

int Cell::nextState() const {
    if (allowsMixedState_) {
        if (state_ == OnState) return OffState;
        if (state_ == OffState) return MixedState;
        return OnState;
    }
    return state_ == OnState ? OffState : OnState;
}

void Cell::setFont(const Font& font) {
    font_ = font;
    changed();
}

void Cell::setAlignment(TextAlignment a) {
    alignment_ = a;
    changed();
}

void Cell::setControlSize(ControlSize size) {
    controlSize_ = size;
    changed();
}

void Cell::setEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    changed();
}

void Cell::setHighlighted(bool on) {
    if (highlighted_ == on) return;
    highlighted_ = on;
    changed();
}

Size Cell::cellSize() const {
    TextMetrics& m = TextMetrics::shared();
    Size s{std::ceil(m.width(title_, font_)), m.lineHeight(font_)};
    if (image_) {
        // Picture and title are measured side by side: the widths add up and the taller one sets
        // the height.
        s.width += image_->size().width;
        s.height = std::max(s.height, image_->size().height);
    }
    return s;
}

Size Cell::cellSizeForBounds(const Rect& bounds) const {
    const Size natural = cellSize();
    if (natural.width <= bounds.width()) return natural;
    // Too wide: the title wraps to the width.
    const Size wrapped = TextMetrics::shared().wrappedSize(title_, font_, bounds.width());
    // A natural size of 120 by 16 in an 80-point width, wrapped to 32 points high, gives 80 by 32.
    // The height never falls below the natural one, which may come from the picture.
    return Size{std::min(natural.width, bounds.width()), std::max(natural.height, wrapped.height)};
}

bool Cell::startTracking(const Point&, View*) { return true; }

bool Cell::continueTracking(const Point&, const Point&, View*) { return true; }

void Cell::stopTracking(const Point&, const Point&, View*, bool) {}

bool Cell::trackMouse(const Event& e, const Rect& cellFrame, View* controlView, bool untilMouseUp) {
    Window* window = controlView ? controlView->window() : nullptr;
    if (!window) return false;
    // An action sent during the press may release the cell, so the loop holds its own reference.
    std::shared_ptr<Cell> keep = shared_from_this();
    auto local = [&](const Event& ev) { return controlView->convertPointFromView(ev.locationInWindow(), nullptr); };
    Point last = local(e);
    // A refusal ends the press before any highlight or action, and stopTracking is not called for
    // it.
    if (!startTracking(last, controlView)) return false;
    bool inside = controlView->mouseInRect(last, cellFrame);
    if (highlightsWhileTracking()) setHighlighted(inside);
    Control* control = control_;
    // Controls whose action mask includes the press send their action at once, before any drag or
    // release.
    if (control && (control->actionMask() & LeftMouseDownMask)) control->sendAction(action_, target());
    for (;;) {
        std::shared_ptr<Event> next = window->nextEventMatchingMask(LeftMouseUpMask | LeftMouseDraggedMask);
        if (!next) {  // the loop was unwound: the press ends where it was
            if (highlightsWhileTracking()) setHighlighted(false);
            stopTracking(last, last, controlView, false);
            return false;
        }
        const Point p = local(*next);
        inside = controlView->mouseInRect(p, cellFrame);
        if (next->type() == LeftMouseUp) {
            // The highlight is cleared before stopTracking runs, so that hook sees the cell
            // unpressed.
            if (highlightsWhileTracking()) setHighlighted(false);
            stopTracking(last, p, controlView, true);
            return inside;
        }
        if (highlightsWhileTracking()) setHighlighted(inside);
        // Leaving the frame ends the press here, unless the caller wants it followed until the
        // release.
        if (!inside && !untilMouseUp) {
            stopTracking(last, p, controlView, false);
            return false;
        }
        if (!continueTracking(last, p, controlView)) {
            stopTracking(last, p, controlView, false);
            return false;
        }
        if (control && (control->actionMask() & LeftMouseDraggedMask)) control->sendAction(action_, target());
        // Moved on last, so that the hooks above receive the previous point along with the current
        // one.
        last = p;
    }
}

Color Cell::textColor() const { return enabled_ ? Color::controlTextColor() : Color::disabledControlTextColor(); }

void Cell::drawTitle(const std::string& title, const Rect& r, View* controlView) const {
    if (title.empty()) return;
    TextMetrics& m = TextMetrics::shared();
    // Shortened before it is measured, so that alignment uses the width of the text really drawn.
    const std::string shown = m.truncate(title, font_, r.width(), LineBreakByTruncatingTail);
    const double w = m.width(shown, font_);
    const double h = m.lineHeight(font_);
    double x = r.minX();
    if (alignment_ == CenterTextAlignment) x = r.minX() + (r.width() - w) / 2;
    if (alignment_ == RightTextAlignment) x = r.maxX() - w;
    // The line box centred in r (drawString takes the box's corner nearest r's origin, flipped or not).
    (void)controlView;
    // A 16-point line in a 21-point rectangle starts 2 points in, as 2.5 is floored.
    drawString(shown, Point{std::round(x), r.minY() + std::floor((r.height() - h) / 2)}, font_, textColor());
}

// A subclass can replace the whole drawing here or just the interior.
void Cell::drawWithFrame(const Rect& cellFrame, View* controlView) { drawInteriorWithFrame(cellFrame, controlView); }

void Cell::drawInteriorWithFrame(const Rect& cellFrame, View* controlView) {
    drawTitle(title_, cellFrame, controlView);
}

}  // namespace ui
