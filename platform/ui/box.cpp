/*
 * Lays out and paints a framed group with a title, or a single separator line. titleRect and
 * borderRect are computed afresh from the bounds, and both layoutContent and drawRect build on
 * them, so the content view and the painted frame agree. An empty title rectangle is the signal
 * that no title takes up room. Separators skip the content layout altogether.
 */
#include "platform/ui/box.h"

#include <cmath>

#include "platform/ui/bezier_path.h"
#include "platform/ui/graphics_context.h"
#include "platform/ui/text_metrics.h"

namespace ui {

// Starts with a plain view, so a new box has content before the caller supplies any.
Box::Box(const Rect& frame) : View(frame) { setContentView(std::make_shared<View>()); }

void Box::setBoxType(BoxType type) {
    type_ = type;
    if (type_ == BoxSeparator) {
        // A separator is a line as thick as the box's narrow side allows, 5 points across.
        Size s = frame().size;
        // A square box counts as horizontal. A 100 by 40 box becomes 100 by 5.
        if (s.width >= s.height)
            s.height = kSeparatorThickness;
        else
            s.width = kSeparatorThickness;
        setFrameSize(s);
    }
    layoutContent();
    setNeedsDisplay(true);
}

void Box::setBorderType(BorderType type) {
    border_ = type;
    layoutContent();
    setNeedsDisplay(true);
}

void Box::setTitlePosition(TitlePosition p) {
    titlePosition_ = p;
    layoutContent();
    setNeedsDisplay(true);
}

void Box::setTitle(const std::string& title) {
    title_ = title;
    setNeedsDisplay(true);
}

void Box::setTitleFont(const Font& f) {
    titleFont_ = f;
    layoutContent();
    setNeedsDisplay(true);
}

void Box::setContentViewMargins(const Size& margins) {
    margins_ = margins;
    layoutContent();
}

void Box::setContentView(std::shared_ptr<View> view) {
    // The old view leaves the hierarchy before its reference is replaced. Passing null leaves the
    // box without content, which layoutContent accepts.
    if (content_) content_->removeFromSuperview();
    content_ = std::move(view);
    if (!content_) return;
    addSubview(content_);
    layoutContent();
}

Rect Box::titleRect() const {
    if (titlePosition_ == NoTitle || type_ == BoxSeparator || title_.empty()) return Rect();
    TextMetrics& m = TextMetrics::shared();
    const double h = m.lineHeight(titleFont_);
    const double w = std::ceil(m.width(title_, titleFont_));
    const Rect b = bounds();
    return Rect(b.minX() + 8, isFlipped() ? b.minY() : b.maxY() - h, w, h);
}

Rect Box::borderRect() const {
    Rect b = bounds();
    const Rect t = titleRect();
    if (!IsEmptyRect(t)) {
        // The frame's top runs through the middle of the title.
        const double drop = std::floor(t.height() / 2);
        // Unflipped, the origin is at the bottom, so a smaller height alone lowers the top edge.
        // Flipped, the origin has to move as well.
        b.size.height = std::max(0.0, b.height() - drop);
        if (isFlipped()) b.origin.y += drop;
    }
    return b;
}

void Box::layoutContent() {
    if (!content_ || type_ == BoxSeparator) return;
    Rect inner = borderRect();
    const Rect t = titleRect();
    if (!IsEmptyRect(t)) {
        // The part of the title that hangs below the frame's top. A 15-point title gives a drop of
        // 7 and 8 here, so the content clears all 15.
        const double below = t.height() - std::floor(t.height() / 2);
        inner.size.height = std::max(0.0, inner.height() - below);
        if (isFlipped()) inner.origin.y += below;
    }
    const double border = border_ == NoBorder ? 0 : 1;
    inner = InsetRect(inner, border + margins_.width, border + margins_.height);
    // A box smaller than its border and margins gives its content a zero size, not a negative one.
    if (inner.width() < 0) inner.size.width = 0;
    if (inner.height() < 0) inner.size.height = 0;
    content_->setFrame(inner);
}

void Box::setFrameSize(const Size& size) {
    // The base class goes first, because the layout reads the new bounds.
    View::setFrameSize(size);
    layoutContent();
}

void Box::drawRect(const Rect&) {
    const Rect b = bounds();
    if (type_ == BoxSeparator) {
        Color::colorWithCalibratedWhite(0.62, 1).setStroke();
        if (b.width() >= b.height()) {
            // The half point puts the line on the centre of a pixel row: a 4-point box has its
            // middle at 2 and draws at 2.5.
            const double y = std::floor(b.midY()) + 0.5;
            BezierPath::strokeLineFromPoint(Point{b.minX(), y}, Point{b.maxX(), y});
        } else {
            const double x = std::floor(b.midX()) + 0.5;
            BezierPath::strokeLineFromPoint(Point{x, b.minY()}, Point{x, b.maxY()});
        }
        return;
    }
    if (border_ != NoBorder) {
        BezierPath frame =
            BezierPath::bezierPathWithRoundedRect(InsetRect(IntegralRect(borderRect()), 0.5, 0.5),
                                                  border_ == LineBorder ? 0 : 3, border_ == LineBorder ? 0 : 3);
        if (type_ == BoxPrimary) {
            Color::colorWithCalibratedWhite(0.9, 1).setFill();
            frame.fill();
        }
        Color::colorWithCalibratedWhite(border_ == LineBorder ? 0.4 : 0.62, 1).setStroke();
        frame.setLineWidth(1);
        frame.stroke();
    }
    const Rect t = titleRect();
    if (!IsEmptyRect(t)) {
        Color::windowBackgroundColor().setFill();
        // Painted after the frame, this patch hides the border line behind the title, with 2
        // points to spare at each side. The text has to follow it.
        RectFill(InsetRect(t, -2, 0));
        drawString(title_, t.origin, titleFont_, Color::controlTextColor());
    }
}

}  // namespace ui
