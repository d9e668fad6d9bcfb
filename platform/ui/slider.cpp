/*
 * Draws and tracks the value controls: a cell keeps the number and does the work, and the control
 * around it mostly supplies the view. A press enters trackMouse, which reads events from the
 * window in its own loop until the button comes up, turns pointer positions into setValue or step
 * calls, and sends the action through the cell's control view. Slider geometry is worked out
 * afresh from the cell frame, so drawing and tracking agree on where the knob is. setValue clamps,
 * and calls changed() only when the number differs.
 */
#include "platform/ui/slider.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/bezier_path.h"
#include "platform/ui/graphics_context.h"
#include "platform/ui/window.h"

namespace ui {

namespace {

const Color kTrack = Color::colorWithCalibratedWhite(0.7, 1);
const Color kAccent = Color::colorWithCalibratedRed(0.23, 0.51, 0.86, 1);
const Color kBorder = Color::colorWithCalibratedWhite(0.55, 1);

// The control (or nobody) sends the cell's action.
void send(Cell& cell) {
    // A cell without a control view drops the action; a value set before it stays.
    if (Control* c = cell.controlView()) c->sendAction(cell.action(), cell.target());
}

}  // namespace

// Makes trackMouse send the action at the press and on each drag, not just at the release.
SliderCell::SliderCell() { setContinuous(true); }

void SliderCell::setMinValue(double v) {
    min_ = v;
    // Setting the value again pulls it inside the new limit: with value 20, a minimum of 30 moves
    // it to 30.
    setValue(value_);
}

void SliderCell::setMaxValue(double v) {
    max_ = v;
    setValue(value_);
}

void SliderCell::setValue(double v) {
    // std::clamp requires its low bound not to exceed its high one, so the limits are ordered
    // first. A minimum of 200 with the maximum still at 100 then clamps to 100..200.
    v = std::clamp(v, std::min(min_, max_), std::max(min_, max_));
    // A drag held against one end stops here and does not call changed() for each event.
    if (v == value_) return;
    value_ = v;
    changed();
}

// The bar is one knob shorter than the frame, half at each end, so its ends lie under the knob's
// centre at the two limits. A frame 100 wide gives a bar from 7 to 93.
Rect SliderCell::barRectFlipped(const Rect& f) const {
    if (isVertical(f))
        return Rect(f.midX() - kBarThickness / 2, f.minY() + kKnobThickness / 2, kBarThickness,
                    std::max(0.0, f.height() - kKnobThickness));
    return Rect(f.minX() + kKnobThickness / 2, f.midY() - kBarThickness / 2, std::max(0.0, f.width() - kKnobThickness),
                kBarThickness);
}

Rect SliderCell::knobRectFlipped(const Rect& f) const {
    const double span = max_ - min_;
    // Equal limits would divide by zero; the knob then rests at the minimum's end.
    const double t = span == 0 ? 0 : (value_ - min_) / span;
    if (isVertical(f)) {
        // Flipped: the minimum at the bottom, the larger y.
        const double y = f.minY() + (1 - t) * std::max(0.0, f.height() - kKnobThickness);
        return Rect(f.midX() - kKnobThickness / 2, y, kKnobThickness, kKnobThickness);
    }
    const double x = f.minX() + t * std::max(0.0, f.width() - kKnobThickness);
    return Rect(x, f.midY() - kKnobThickness / 2, kKnobThickness, kKnobThickness);
}

// The inverse of knobRectFlipped: the point is taken as the knob's centre, hence the half knob
// subtracted. In a frame 114 wide, x = 57 gives (57 - 7) / 100 = 0.5, the middle of the range.
double SliderCell::valueAt(const Point& p, const Rect& f) const {
    double t;
    if (isVertical(f)) {
        // At least one point of travel keeps the division defined when the frame is no longer than
        // the knob.
        const double travel = std::max(1.0, f.height() - kKnobThickness);
        t = 1 - (p.y - f.minY() - kKnobThickness / 2) / travel;
    } else {
        const double travel = std::max(1.0, f.width() - kKnobThickness);
        t = (p.x - f.minX() - kKnobThickness / 2) / travel;
    }
    return min_ + std::clamp(t, 0.0, 1.0) * (max_ - min_);
}

void SliderCell::drawBarInside(const Rect& rect, bool) {
    kTrack.setFill();
    BezierPath::bezierPathWithRoundedRect(rect, 2, 2).fill();
}

void SliderCell::drawKnob(const Rect& knobRect) {
    // A stroke is centred on its path, so half a point of inset keeps the outline within the
    // knob's rectangle.
    BezierPath knob = BezierPath::bezierPathWithOvalInRect(InsetRect(knobRect, 0.5, 0.5));
    (isEnabled() ? (isHighlighted() ? kAccent : Color::whiteColor()) : Color::colorWithCalibratedWhite(0.9, 1))
        .setFill();
    knob.fill();
    kBorder.setStroke();
    knob.setLineWidth(1);
    knob.stroke();
}

void SliderCell::drawWithFrame(const Rect& cellFrame, View* controlView) {
    const bool flipped = controlView && controlView->isFlipped();
    drawBarInside(barRectFlipped(cellFrame), flipped);
    drawKnob(knobRectFlipped(cellFrame));
}

bool SliderCell::trackMouse(const Event& e, const Rect& cellFrame, View* controlView, bool) {
    Window* window = controlView ? controlView->window() : nullptr;
    if (!window) return false;
    // The action may replace this cell in its control; this reference keeps it alive until the
    // loop returns.
    std::shared_ptr<Cell> keep = shared_from_this();
    auto local = [&](const Event& ev) { return controlView->convertPointFromView(ev.locationInWindow(), nullptr); };
    Point last = local(e);
    if (!startTracking(last, controlView)) return false;
    // A press on the knob keeps its grip; elsewhere the knob jumps under the pointer first.
    const Rect knob = knobRectFlipped(cellFrame);
    const bool onKnob = PointInRect(last, knob);
    // How far from the knob's centre the press landed, along the axis of travel. A press 3 points
    // right of it gives 3, which follow takes off again, so the knob does not jump at the first
    // drag.
    const double grip = onKnob ? (isVertical(cellFrame) ? last.y - knob.midY() : last.x - knob.midX()) : 0;
    auto follow = [&](Point p) {
        if (isVertical(cellFrame))
            p.y -= grip;
        else
            p.x -= grip;
        setValue(valueAt(p, cellFrame));
    };
    if (!onKnob) follow(last);
    setHighlighted(true);
    if (isContinuous()) send(*this);
    for (;;) {
        std::shared_ptr<Event> next = window->nextEventMatchingMask(LeftMouseUpMask | LeftMouseDraggedMask);
        // No event ends the press early: no final action is sent, and the value stays where the
        // last drag put it.
        if (!next) {
            setHighlighted(false);
            stopTracking(last, last, controlView, false);
            return false;
        }
        const Point p = local(*next);
        // Runs before the release check, so the final action carries the value at the point of
        // release.
        follow(p);
        if (next->type() == LeftMouseUp) {
            setHighlighted(false);
            stopTracking(last, p, controlView, true);
            send(*this);
            return true;
        }
        continueTracking(last, p, controlView);
        if (isContinuous()) send(*this);
        last = p;
    }
}

Slider::Slider(const Rect& frame) : Control(frame, std::make_shared<SliderCell>()) {}

void Slider::setCell(std::shared_ptr<Cell> cell) {
    // sliderCell() casts without a check, so a null or other kind of cell is ignored and the
    // present one stays.
    if (!std::dynamic_pointer_cast<SliderCell>(cell)) return;
    Control::setCell(std::move(cell));
}

StepperCell::StepperCell() { setContinuous(true); }

void StepperCell::setValue(double v) {
    v = std::clamp(v, std::min(min_, max_), std::max(min_, max_));
    if (v == value_) return;
    value_ = v;
    changed();
}

void StepperCell::step(int direction) {
    double v = value_ + direction * increment_;
    // A wrapped step lands on the opposite limit and drops the overshoot: from 55 with limits 0 to
    // 59 and increment 10, 65 becomes 0, not 6.
    if (v > max_) v = valueWraps_ ? min_ : max_;
    if (v < min_) v = valueWraps_ ? max_ : min_;
    setValue(v);
}

Size StepperCell::cellSize() const { return Size{15, 22}; }

void StepperCell::drawWithFrame(const Rect& f, View* controlView) {
    const bool flipped = controlView && controlView->isFlipped();
    const Rect r = InsetRect(IntegralRect(f), 0.5, 0.5);
    BezierPath body = BezierPath::bezierPathWithRoundedRect(r, 3, 3);
    Color::whiteColor().setFill();
    body.fill();
    if (pressed_ != 0) {
        // The pressed half, up being the top one.
        const bool upper = (pressed_ > 0) != flipped;
        Color::colorWithCalibratedWhite(0.78, 1).setFill();
        RectFill(Rect(r.minX(), upper ? r.midY() : r.minY(), r.width(), r.height() / 2));
    }
    kBorder.setStroke();
    body.setLineWidth(1);
    body.stroke();
    BezierPath::strokeLineFromPoint(Point{r.minX(), r.midY()}, Point{r.maxX(), r.midY()});
    (isEnabled() ? Color::darkGrayColor() : Color::lightGrayColor()).setFill();
    for (int dir : {1, -1}) {
        const bool top = (dir > 0) != flipped;
        const double cy = top ? r.midY() + r.height() / 4 : r.midY() - r.height() / 4;
        // The base lies at cy - tip and the point at cy + tip, so the sign turns the arrow. Up is
        // +2.5 in an unflipped view and -2.5 in a flipped one.
        const double tip = (dir > 0) != flipped ? 2.5 : -2.5;
        BezierPath arrow;
        arrow.moveToPoint(Point{r.midX() - 3.5, cy - tip});
        arrow.lineToPoint(Point{r.midX() + 3.5, cy - tip});
        arrow.lineToPoint(Point{r.midX(), cy + tip});
        arrow.closePath();
        arrow.fill();
    }
}

bool StepperCell::trackMouse(const Event& e, const Rect& cellFrame, View* controlView, bool) {
    Window* window = controlView ? controlView->window() : nullptr;
    if (!window) return false;
    std::shared_ptr<Cell> keep = shared_from_this();
    auto local = [&](const Event& ev) { return controlView->convertPointFromView(ev.locationInWindow(), nullptr); };
    Point last = local(e);
    if (!startTracking(last, controlView)) return false;
    const bool upperHalf = controlView->isFlipped() ? last.y < cellFrame.midY() : last.y >= cellFrame.midY();
    // Fixed for the whole press: dragging onto the other half does not reverse the steps.
    const int direction = upperHalf ? 1 : -1;
    bool inside = true;
    // Shared by the press and the repeat timer. It reads inside when called, so steps pause while
    // the pointer is outside and resume when it returns.
    auto stepOnce = [&] {
        if (!inside) return;
        step(direction);
        send(*this);
    };
    pressed_ = direction;
    changed();
    stepOnce();
    ns::Timer repeat;
    if (autorepeat_) {
        ns::RunLoop& loop = ns::RunLoop::main();
        const auto first = ns::deadlineAfter(ns::currentClock().now(), ns::toDuration(kFirstRepeatSeconds));
        repeat = loop.addTimer(first, kRepeatSeconds, true, stepOnce, ns::kEventTrackingRunLoopMode);
    }
    for (;;) {
        std::shared_ptr<Event> next = window->nextEventMatchingMask(LeftMouseUpMask | LeftMouseDraggedMask);
        const Point p = next ? local(*next) : last;
        if (!next || next->type() == LeftMouseUp) {
            // Must happen before returning, because the timer's callback refers to the local
            // variable inside.
            repeat.invalidate();
            pressed_ = 0;
            changed();
            stopTracking(last, p, controlView, next != nullptr);
            return next && controlView->mouseInRect(p, cellFrame);
        }
        inside = controlView->mouseInRect(p, cellFrame);
        pressed_ = inside ? direction : 0;
        changed();
        last = p;
    }
}

Stepper::Stepper(const Rect& frame) : Control(frame, std::make_shared<StepperCell>()) {}

void Stepper::setCell(std::shared_ptr<Cell> cell) {
    if (!std::dynamic_pointer_cast<StepperCell>(cell)) return;
    Control::setCell(std::move(cell));
}

}  // namespace ui
