/*
 * Shows part of a larger document view through a clip view and keeps two optional scrollers in
 * step with it. The scroll position lives in the clip view's bounds origin; the scrollers hold
 * only a fraction from 0 to 1 derived from it. Scroller actions and wheel events turn into a new
 * origin, the clip view clamps it, and reflectScrolledClipView writes the result back to the
 * scrollers. Changes of size, border, document or scroller settings go through tile(), which lays
 * out the parts and then does the same clamping and write-back.
 */
#include "platform/ui/scroll_view.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/bezier_path.h"
#include "platform/ui/graphics_context.h"
#include "platform/ui/window.h"

namespace ui {

namespace {

constexpr double kMinKnobLength = 16;

// Points taken on each side; drawRect paints its border within this width.
double borderInset(BorderType t) {
    switch (t) {
    case LineBorder:
    case BezelBorder: return 1;
    case GrooveBorder: return 2;
    default: return 0;
    }
}

}  // namespace

// ---- ClipView

ClipView::ClipView(const Rect& frame) : View(frame) {}

void ClipView::setDocumentView(std::shared_ptr<View> view) {
    if (document_) document_->removeFromSuperview();
    document_ = std::move(view);
    if (!document_) return;
    addSubview(document_);
    setBoundsOrigin(constrainScrollPoint(document_->frame().origin));
    // Covers a document set directly on the clip view, where the scrollers would otherwise keep
    // the old document's proportions.
    if (auto* s = dynamic_cast<ScrollView*>(superview())) s->tile();
}

Rect ClipView::documentRect() const { return document_ ? document_->frame() : Rect(); }

Rect ClipView::documentVisibleRect() const {
    if (!document_) return Rect();
    // The document's frame is in the clip view's bounds coordinates, so the intersection is taken
    // there and then converted to the document's own.
    return document_->convertRectFromView(IntersectionRect(bounds(), document_->frame()), this);
}

// For a document from 0 to 300 and a clip height of 100, y stays within 0 to 200. For one only 60
// high the upper limit would be -40; the inner max raises it to 0, since std::clamp needs ordered
// limits, and the document stays pinned at its minimum edge.
Point ClipView::constrainScrollPoint(const Point& p) const {
    if (!document_) return p;
    const Rect d = document_->frame();
    const Size s = bounds().size;
    return Point{std::clamp(p.x, d.minX(), std::max(d.minX(), d.maxX() - s.width)),
                 std::clamp(p.y, d.minY(), std::max(d.minY(), d.maxY() - s.height))};
}

// Leaves the scrollers alone; the callers in ScrollView follow it with reflectScrolledClipView.
void ClipView::scrollToPoint(const Point& p) {
    const Point to = constrainScrollPoint(p);
    if (to == bounds().origin) return;
    setBoundsOrigin(to);
    setNeedsDisplay(true);
}

void ClipView::resizeSubviewsWithOldSize(const Size& oldSize) {
    View::resizeSubviewsWithOldSize(oldSize);
    // A larger clip view allows less scrolling: at y 200 in a 300-point document, growing from 100
    // to 150 points pulls the origin back to 150.
    setBoundsOrigin(constrainScrollPoint(bounds().origin));
}

void ClipView::drawRect(const Rect& dirtyRect) {
    if (!drawsBackground_) return;
    background_.setFill();
    RectFill(dirtyRect);
}

// ---- Scroller

Scroller::Scroller(const Rect& frame) : Control(frame) { setContinuous(true); }

// Sends no action, so the scroll view can set the value without starting another scroll. The
// finite test comes first because clamp would let NaN through.
void Scroller::setDoubleValue(double v) {
    v = std::clamp(std::isfinite(v) ? v : 0.0, 0.0, 1.0);
    if (v == value_) return;
    value_ = v;
    setNeedsDisplay(true);
}

void Scroller::setKnobProportion(double p) {
    p = std::clamp(std::isfinite(p) ? p : 1.0, 0.0, 1.0);
    if (p == proportion_) return;
    proportion_ = p;
    setNeedsDisplay(true);
}

// On a 200-point track a proportion of 0.25 gives a 50-point knob, and value 0.5 puts it at (200 -
// 50) * 0.5 = 75. A proportion of 0.02 would give 4 points and is raised to the minimum, but never
// beyond the track. The empty result also tells testPart and drawRect that there is no knob.
Rect Scroller::knobRect() const {
    const Rect b = bounds();
    if (proportion_ >= 1 || !isEnabled()) return Rect();
    const double length = isVertical() ? b.height() : b.width();
    const double knob = std::min(length, std::max(kMinKnobLength, length * proportion_));
    const double at = (length - knob) * value_;
    return isVertical() ? Rect(b.minX() + 2, b.minY() + at, b.width() - 4, knob)
                        : Rect(b.minX() + at, b.minY() + 2, knob, b.height() - 4);
}

ScrollerPart Scroller::testPart(const Point& p) const {
    if (!PointInRect(p, bounds())) return ScrollerNoPart;
    const Rect k = knobRect();
    if (IsEmptyRect(k)) return ScrollerNoPart;
    // Only the position along the track counts, so the margin beside the knob still grabs it.
    const double along = isVertical() ? p.y : p.x;
    const double lo = isVertical() ? k.minY() : k.minX(), hi = isVertical() ? k.maxY() : k.maxX();
    if (along < lo) return ScrollerDecrementPage;
    if (along >= hi) return ScrollerIncrementPage;
    return ScrollerKnob;
}

void Scroller::mouseDown(const Event& e) {
    if (!isEnabled()) return;
    // The actions sent below run outside code that may drop the last owner of this scroller.
    std::shared_ptr<Responder> keep = keepAlive();
    const Point start = convertPointFromView(e.locationInWindow(), nullptr);
    hitPart_ = testPart(start);
    if (hitPart_ == ScrollerNoPart) return;
    if (hitPart_ != ScrollerKnob) {
        // One page is one visible length. With 100 of 400 points visible the proportion is 0.25,
        // the page 0.25 / 0.75 = 1/3, and a third of the 300 points of scroll range is 100. The
        // tiny divisor guards against division by zero, and 0.05 is the smallest step.
        const double page = std::max(0.05, proportion_ / std::max(1e-9, 1 - proportion_));
        setDoubleValue(value_ + (hitPart_ == ScrollerIncrementPage ? page : -page));
        sendAction(cell()->action(), target());
        return;
    }
    // The knob follows the pointer until the release.
    const Rect k = knobRect();
    const double travel = (isVertical() ? bounds().height() - k.height() : bounds().width() - k.width());
    // Each step is measured from the value and point of the press, so overshooting an end does not
    // build up: the knob returns when the pointer does. With a travel of 150, a drag of 75 adds
    // 0.5.
    const double from = value_;
    Window* w = window();
    while (w) {
        std::shared_ptr<Event> next = w->nextEventMatchingMask(LeftMouseUpMask | LeftMouseDraggedMask);
        if (!next) break;
        const Point p = convertPointFromView(next->locationInWindow(), nullptr);
        const double delta = isVertical() ? p.y - start.y : p.x - start.x;
        if (travel > 0) setDoubleValue(from + delta / travel);
        // Sent for the release as well, so the target sees the final position.
        sendAction(cell()->action(), target());
        if (next->type() == LeftMouseUp) break;
    }
    hitPart_ = ScrollerNoPart;
}

void Scroller::drawRect(const Rect&) {
    const Rect b = bounds();
    Color::colorWithCalibratedWhite(0.96, 1).setFill();
    RectFill(b);
    Color::colorWithCalibratedWhite(0.85, 1).setFill();
    RectFill(isVertical() ? Rect(b.minX(), b.minY(), 1, b.height()) : Rect(b.minX(), b.minY(), b.width(), 1));
    const Rect k = knobRect();
    if (IsEmptyRect(k)) return;
    Color::colorWithCalibratedWhite(0.62, 1).setFill();
    const double r = std::min(k.width(), k.height()) / 2;
    BezierPath::bezierPathWithRoundedRect(k, r, r).fill();
}

// ---- ScrollView

ScrollView::ScrollView(const Rect& frame) : View(frame) {
    // The clip view must exist before tile() runs, which uses it unchecked.
    clip_ = std::make_shared<ClipView>(Rect(Point{}, frame.size));
    addSubview(clip_);
    tile();
}

void ScrollView::setDocumentView(std::shared_ptr<View> view) {
    clip_->setDocumentView(std::move(view));
    tile();
}

void ScrollView::setHasVerticalScroller(bool on) {
    hasVertical_ = on;
    // The scroller is made once; switching it off only lets tile() hide it, and switching it on
    // again reuses it.
    if (on && !vertical_) {
        vertical_ = std::make_shared<Scroller>(Rect(0, 0, 15, 100));
        // The action captures a plain this, as an owning pointer would form a cycle through the
        // scroller this view owns. The cast relies on the sender being the scroller itself.
        vertical_->setAction({"_doScroller:", [this](Responder* s) { scrollerMoved(static_cast<Scroller*>(s)); }});
        vertical_->setControlSize(scrollerSize_);
        addSubview(vertical_);
    }
    tile();
}

void ScrollView::setHasHorizontalScroller(bool on) {
    hasHorizontal_ = on;
    if (on && !horizontal_) {
        horizontal_ = std::make_shared<Scroller>(Rect(0, 0, 100, 15));
        horizontal_->setAction({"_doScroller:", [this](Responder* s) { scrollerMoved(static_cast<Scroller*>(s)); }});
        horizontal_->setControlSize(scrollerSize_);
        addSubview(horizontal_);
    }
    tile();
}

void ScrollView::setAutohidesScrollers(bool on) {
    autohides_ = on;
    tile();
}

void ScrollView::setBorderType(BorderType t) {
    border_ = t;
    tile();
    setNeedsDisplay(true);
}

void ScrollView::setScrollerControlSize(ControlSize s) {
    scrollerSize_ = s;
    if (vertical_) vertical_->setControlSize(s);
    if (horizontal_) horizontal_->setControlSize(s);
    tile();
}

Size ScrollView::frameSizeForContentSize(const Size& content, bool hasHorizontal, bool hasVertical, BorderType border,
                                         ControlSize size) {
    const double w = Scroller::scrollerWidthForControlSize(size), b = 2 * borderInset(border);
    return Size{content.width + b + (hasVertical ? w : 0), content.height + b + (hasHorizontal ? w : 0)};
}

// Undoes frameSizeForContentSize, except that a frame too small for border and scrollers gives 0
// rather than a negative size.
Size ScrollView::contentSizeForFrameSize(const Size& frame, bool hasHorizontal, bool hasVertical, BorderType border,
                                         ControlSize size) {
    const double w = Scroller::scrollerWidthForControlSize(size), b = 2 * borderInset(border);
    return Size{std::max(0.0, frame.width - b - (hasVertical ? w : 0)),
                std::max(0.0, frame.height - b - (hasHorizontal ? w : 0))};
}

// With autohiding, the document is measured against the area without any scrollers. The answer
// thus does not depend on the other scroller or on the current layout, and the two decisions
// cannot feed back into each other.
bool ScrollView::showsVertical() const {
    if (!hasVertical_) return false;
    if (!autohides_) return true;
    const View* d = documentView();
    return d &&
           d->frame().height() > contentSizeForFrameSize(frame().size, false, false, border_, scrollerSize_).height;
}

bool ScrollView::showsHorizontal() const {
    if (!hasHorizontal_) return false;
    if (!autohides_) return true;
    const View* d = documentView();
    return d && d->frame().width() > contentSizeForFrameSize(frame().size, false, false, border_, scrollerSize_).width;
}

// The order matters: frames first, then the clamp against the clip view's new size, and last the
// scrollers, which are computed from the clamped origin.
void ScrollView::tile() {
    const double inset = borderInset(border_);
    const Rect inner = InsetRect(bounds(), inset, inset);
    const double w = Scroller::scrollerWidthForControlSize(scrollerSize_);
    const bool v = showsVertical(), h = showsHorizontal();
    const double vw = v ? w : 0, hw = h ? w : 0;
    // The horizontal scroller takes the strip at the minimum y edge, so the clip view and the
    // vertical scroller start above it and leave the corner free.
    clip_->setFrame(
        Rect(inner.minX(), inner.minY() + hw, std::max(0.0, inner.width() - vw), std::max(0.0, inner.height() - hw)));
    if (vertical_) {
        vertical_->setHidden(!v);
        vertical_->setFrame(Rect(inner.maxX() - w, inner.minY() + hw, w, std::max(0.0, inner.height() - hw)));
    }
    if (horizontal_) {
        horizontal_->setHidden(!h);
        horizontal_->setFrame(Rect(inner.minX(), inner.minY(), std::max(0.0, inner.width() - vw), w));
    }
    clip_->setBoundsOrigin(clip_->constrainScrollPoint(clip_->bounds().origin));
    reflectScrolledClipView(clip_.get());
}

void ScrollView::reflectScrolledClipView(ClipView* clip) {
    if (!clip) return;
    const Rect d = clip->documentRect();
    const Rect b = clip->bounds();
    if (vertical_) {
        // A 300-point document in a 100-point clip view has 200 points to scroll; an origin of 50
        // gives 0.25, or 0.75 when the clip view is not flipped.
        const double extra = d.height() - b.height();
        double v = extra > 0 ? (b.minY() - d.minY()) / extra : 0;
        if (!clip->isFlipped() && extra > 0) v = 1 - v;  // 0 is the top
        vertical_->setKnobProportion(d.height() > 0 ? b.height() / d.height() : 1);
        // Disabling also empties knobRect, so a document that fits shows no knob and ignores
        // presses.
        vertical_->setEnabled(extra > 0);
        vertical_->setDoubleValue(v);
    }
    if (horizontal_) {
        const double extra = d.width() - b.width();
        horizontal_->setKnobProportion(d.width() > 0 ? b.width() / d.width() : 1);
        horizontal_->setEnabled(extra > 0);
        horizontal_->setDoubleValue(extra > 0 ? (b.minX() - d.minX()) / extra : 0);
    }
}

// The inverse of reflectScrolledClipView: unflipped, a value of 0.75 with 200 points to scroll
// gives 0.25 * 200 = 50 above the document's minimum. The other axis keeps its origin.
void ScrollView::scrollerMoved(Scroller* s) {
    const Rect d = clip_->documentRect();
    const Rect b = clip_->bounds();
    Point to = b.origin;
    if (s == vertical_.get()) {
        const double extra = std::max(0.0, d.height() - b.height());
        const double v = clip_->isFlipped() ? s->doubleValue() : 1 - s->doubleValue();
        to.y = d.minY() + v * extra;
    } else if (s == horizontal_.get()) {
        to.x = d.minX() + s->doubleValue() * std::max(0.0, d.width() - b.width());
    }
    clip_->scrollToPoint(to);
    reflectScrolledClipView(clip_.get());
}

// The event is consumed even at the end of the document; it is not passed on to an outer scroll
// view.
void ScrollView::scrollWheel(const Event& e) {
    const Point o = clip_->bounds().origin;
    const double dy = e.deltaY() * verticalLine_, dx = e.deltaX() * horizontalLine_;
    // A positive delta shows what lies above (to the left).
    clip_->scrollToPoint(Point{o.x - dx, clip_->isFlipped() ? o.y - dy : o.y + dy});
    reflectScrolledClipView(clip_.get());
}

void ScrollView::setFrameSize(const Size& size) {
    View::setFrameSize(size);
    // Runs after the base call because tile() reads the new bounds.
    tile();
}

void ScrollView::drawRect(const Rect&) {
    const Rect b = bounds();
    switch (border_) {
    case LineBorder:
        Color::blackColor().setFill();
        FrameRect(b);
        break;
    case BezelBorder:
        Color::colorWithCalibratedWhite(0.6, 1).setFill();
        FrameRect(b);
        break;
    case GrooveBorder:
        Color::colorWithCalibratedWhite(0.6, 1).setFill();
        FrameRect(b);
        Color::whiteColor().setFill();
        FrameRect(InsetRect(b, 1, 1));
        break;
    default: break;
    }
}

// Finds the innermost scroll view whose clip view is an ancestor of v. The search starts at the
// superview, so a scroller or the clip view itself does not count as inside its own scroll view,
// and a clip view without a ScrollView parent is passed over.
ScrollView* EnclosingScrollView(const View* v) {
    for (const View* p = v ? v->superview() : nullptr; p; p = p->superview()) {
        if (auto* clip = dynamic_cast<const ClipView*>(p)) {
            if (auto* s = dynamic_cast<ScrollView*>(clip->superview())) return s;
        }
    }
    return nullptr;
}

}  // namespace ui
