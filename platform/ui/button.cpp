/*
 * Measures and paints push buttons, check boxes and radio buttons, and turns clicks and key
 * equivalents into state changes and actions. The cell holds the type, look and state, and its
 * drawing branches early: check boxes and radio buttons have routines of their own, while the
 * other types paint bezel, picture and title in that order. The button relies on its cell being a
 * ButtonCell, which its constructor and setCell ensure. When a click changes the state, this
 * happens before the action is sent.
 */
#include "platform/ui/button.h"

#include <cairo.h>

#include <cmath>

#include "platform/ui/application.h"
#include "platform/ui/bezier_path.h"
#include "platform/ui/graphics_context.h"
#include "platform/ui/text_metrics.h"
#include "platform/ui/window.h"

namespace ui {

namespace {

// The look's insets and sizes, in points.
constexpr double kPushTitleInset = 14;  // each side of a bezelled title
// The least height of a rounded bezel; the other bezel styles add 6 points to their content
// instead.
constexpr double kPushHeight = 21;
constexpr double kSmallPushHeight = 18;
constexpr double kMarkSize = 14;  // the check box's box, the radio button's circle
constexpr double kSmallMarkSize = 12;
constexpr double kMarkGap = 4;  // between the mark and the title

const Color kAccent = Color::colorWithCalibratedRed(0.23, 0.51, 0.86, 1);
const Color kBorder = Color::colorWithCalibratedWhite(0.55, 1);

double markSize(ControlSize size) { return size == SmallControlSize ? kSmallMarkSize : kMarkSize; }

// A rectangle on the pixel grid's centres, so that 1-point lines stay sharp.
Rect halfInset(const Rect& r) { return InsetRect(IntegralRect(r), 0.5, 0.5); }

}  // namespace

// No control is attached yet, so the redraw request behind setAlignment does nothing here.
ButtonCell::ButtonCell(std::string title) : Cell(std::move(title)) { setAlignment(CenterTextAlignment); }

void ButtonCell::setButtonType(ButtonType type) {
    type_ = type;
    // Check boxes and radio buttons lose their bezel and align left. Changing to another type
    // later does not bring back the border or the centring, so a caller who wants them sets them
    // again.
    if (type == SwitchButton || type == RadioButton) {
        setAlignment(LeftTextAlignment);
        bordered_ = false;
    }
    changed();
}

void ButtonCell::setBezelStyle(BezelStyle style) {
    bezel_ = style;
    changed();
}

void ButtonCell::setBordered(bool on) {
    bordered_ = on;
    changed();
}

void ButtonCell::setAlternateTitle(const std::string& title) {
    alternateTitle_ = title;
    changed();
}

void ButtonCell::setAlternateImage(std::shared_ptr<Image> image) {
    alternateImage_ = std::move(image);
    changed();
}

void ButtonCell::setImagePosition(CellImagePosition p) {
    imagePosition_ = p;
    changed();
}

// Asked by both click paths of Button before they advance the state. The momentary types answer
// false and keep the state they have.
bool ButtonCell::changesState() const {
    switch (type_) {
    case PushOnPushOffButton:
    case ToggleButton:
    case SwitchButton:
    case RadioButton:
    case OnOffButton: return true;
    default: return false;
    }
}

int ButtonCell::nextState() const {
    // A click on a radio button that is on asks for the same state again, which setState ignores.
    if (type_ == RadioButton) return OnState;
    return Cell::nextState();
}

const std::string& ButtonCell::shownTitle() const {
    // A toggle button swaps titles while it is on, a momentary-change button while it is pressed.
    // An empty alternate title falls back to the normal one.
    const bool alternate = (type_ == ToggleButton || type_ == MomentaryChangeButton) && !alternateTitle_.empty() &&
                           (type_ == MomentaryChangeButton ? isHighlighted() : state() == OnState);
    return alternate ? alternateTitle_ : title();
}

bool ButtonCell::isDefaultButton() const {
    Control* control = controlView();
    Window* w = control ? control->window() : nullptr;
    // The Return key alone is not enough: the window must also name this very cell as its default.
    return w && keyEquivalent() == "\r" && w->defaultButtonCell() == this;  // NOLINT
}

Size ButtonCell::cellSize() const {
    TextMetrics& m = TextMetrics::shared();
    const double text = std::ceil(m.width(title(), font()));
    const double line = m.lineHeight(font());
    if (type_ == SwitchButton || type_ == RadioButton) {
        const double mark = markSize(controlSize());
        // With a regular mark and a 50-point title the width is 14 + 4 + 50 = 68, and the height
        // is at least 18. Without a title the gap goes too.
        return Size{mark + (title().empty() ? 0 : kMarkGap + text), std::max(mark + 4, line)};
    }
    double w = text, h = line;
    if (const auto& img = image(); img && imagePosition_ != NoImage) {
        const Size is = img->size();
        if (imagePosition_ == ImageOnly) {
            // The title is not drawn in this mode, so its size is dropped.
            w = is.width;
            h = is.height;
        } else if (imagePosition_ == ImageLeft || imagePosition_ == ImageRight) {
            w += is.width + kMarkGap;
            h = std::max(h, is.height);
        } else if (imagePosition_ == ImageAbove || imagePosition_ == ImageBelow) {
            w = std::max(w, is.width);
            h += is.height;
        } else {
            // Picture and title share the same area, so the larger measure wins in each direction.
            w = std::max(w, is.width);
            h = std::max(h, is.height);
        }
    }
    if (bordered_) {
        // A 40-point title with a 16-point line becomes 68 by 21 in a regular rounded bezel, or 68
        // by 22 in a square one.
        w += 2 * kPushTitleInset;
        if (bezel_ == RoundedBezelStyle)
            h = std::max(h, controlSize() == SmallControlSize ? kSmallPushHeight : kPushHeight);
        else
            h += 6;
    }
    return Size{w, h};
}

void ButtonCell::drawBezel(const Rect& frame, View* controlView) const {
    // Both push-on/push-off and on/off buttons show their on state by the pressed background.
    const bool pressed =
        isHighlighted() || ((type_ == PushOnPushOffButton || type_ == OnOffButton) && state() == OnState);
    const bool isDefault = isDefaultButton() && controlView->window() && controlView->window()->isKeyWindow();
    // Later tests override earlier ones: pressed replaces the default button's accent, and
    // disabled replaces both.
    Color fill = Color::whiteColor();
    if (isDefault) fill = kAccent;
    if (pressed)
        fill = isDefault ? Color::colorWithCalibratedRed(0.15, 0.38, 0.7, 1) : Color::colorWithCalibratedWhite(0.78, 1);
    if (!isEnabled()) fill = Color::colorWithCalibratedWhite(0.96, 1);
    const Rect r = halfInset(frame);
    BezierPath path = bezel_ == RoundedBezelStyle ? BezierPath::bezierPathWithRoundedRect(r, 4, 4)
                                                  : BezierPath::bezierPathWithRect(r);
    fill.setFill();
    path.fill();
    (isEnabled() ? kBorder : Color::colorWithCalibratedWhite(0.75, 1)).setStroke();
    path.setLineWidth(1);
    path.stroke();
    if (bezel_ == RegularSquareBezelStyle || bezel_ == ThickSquareBezelStyle || bezel_ == ThickerSquareBezelStyle) {
        // The square bezels' shadow along the lower edge (the shadowless one has none).
        Color::colorWithCalibratedWhite(0.45, 1).setStroke();
        // The lower edge is the largest y in a flipped view and the smallest in an unflipped one.
        const double y = controlView->isFlipped() ? r.maxY() : r.minY();
        BezierPath::strokeLineFromPoint(Point{r.minX() + 1, y}, Point{r.maxX() - 1, y});
    }
}

void ButtonCell::drawCheckBox(const Rect& frame, View* controlView) const {
    const double s = markSize(controlSize());
    // Sits 1 point in from the left and centred in height: a 20-point frame and a 14-point mark
    // leave 3 points above and below. The half inset then makes the box 13 points across.
    const Rect box = halfInset(Rect(frame.minX() + 1, frame.minY() + std::floor((frame.height() - s) / 2), s, s));
    const bool on = state() == OnState, mixed = state() == MixedState;
    Color fill = (on || mixed) && isEnabled() ? kAccent : Color::whiteColor();
    // The pressed grey covers the accent fill, so a press shows on a checked box as well.
    if (isHighlighted()) fill = Color::colorWithCalibratedWhite(0.78, 1);
    BezierPath path = BezierPath::bezierPathWithRoundedRect(box, 2, 2);
    fill.setFill();
    path.fill();
    kBorder.setStroke();
    path.setLineWidth(1);
    path.stroke();
    // White shows up on the accent fill; the grey and white fills need the dark mark.
    const Color mark = isEnabled() && !isHighlighted() ? Color::whiteColor() : Color::darkGrayColor();
    mark.setStroke();
    const bool flipped = controlView->isFlipped();
    auto at = [&](double fx, double fy) {  // fractions of the box, from its top-left
        // In a flipped view, a box at (1.5, 3.5) and 13 points across puts the tick's first point
        // at (4.36, 10.26).
        return Point{box.minX() + fx * box.width(),
                     flipped ? box.minY() + fy * box.height() : box.maxY() - fy * box.height()};
    };
    if (on) {
        BezierPath tick;
        tick.moveToPoint(at(0.22, 0.52));
        tick.lineToPoint(at(0.42, 0.74));
        tick.lineToPoint(at(0.78, 0.28));
        tick.setLineWidth(2);
        tick.stroke();
    } else if (mixed) {
        BezierPath dash;
        dash.moveToPoint(at(0.25, 0.5));
        dash.lineToPoint(at(0.75, 0.5));
        dash.setLineWidth(2);
        dash.stroke();
    }
    // The title gets what is left of the frame to the right of the box; the width stops at zero
    // when the frame is too narrow.
    drawTitle(
        title(),
        Rect(box.maxX() + kMarkGap, frame.minY(), std::max(0.0, frame.maxX() - box.maxX() - kMarkGap), frame.height()),
        controlView);
}

// Follows the check box's geometry with an oval. A mixed state has no mark of its own here and
// looks like off.
void ButtonCell::drawRadio(const Rect& frame, View* controlView) const {
    const double s = markSize(controlSize());
    const Rect dot = halfInset(Rect(frame.minX() + 1, frame.minY() + std::floor((frame.height() - s) / 2), s, s));
    const bool on = state() == OnState;
    Color fill = on && isEnabled() ? kAccent : Color::whiteColor();
    if (isHighlighted()) fill = Color::colorWithCalibratedWhite(0.78, 1);
    BezierPath circle = BezierPath::bezierPathWithOvalInRect(dot);
    fill.setFill();
    circle.fill();
    kBorder.setStroke();
    circle.setLineWidth(1);
    circle.stroke();
    if (on) {
        (isEnabled() ? Color::whiteColor() : Color::darkGrayColor()).setFill();
        // For a regular mark the inset is 4.2 points a side, which leaves a dot 4.6 points across
        // in the 13-point circle.
        BezierPath::bezierPathWithOvalInRect(InsetRect(dot, s * 0.3, s * 0.3)).fill();
    }
    drawTitle(
        title(),
        Rect(dot.maxX() + kMarkGap, frame.minY(), std::max(0.0, frame.maxX() - dot.maxX() - kMarkGap), frame.height()),
        controlView);
}

void ButtonCell::drawWithFrame(const Rect& cellFrame, View* controlView) {
    // The drawing below asks the view for its window and whether it is flipped, so it cannot go on
    // without one.
    if (!controlView) return;
    if (type_ == SwitchButton) return drawCheckBox(cellFrame, controlView);
    if (type_ == RadioButton) return drawRadio(cellFrame, controlView);
    if (bordered_) drawBezel(cellFrame, controlView);
    // Keeps picture and title off the bezel's edge.
    Rect content = bordered_ ? InsetRect(cellFrame, 4, 2) : cellFrame;
    // The alternate picture shows while the cell is pressed or on, except for the momentary
    // push-in type, which keeps its normal picture.
    const std::shared_ptr<Image>& shownImage =
        alternateImage_ && (isHighlighted() || state() == OnState) && type_ != MomentaryPushInButton ? alternateImage_
                                                                                                     : image();
    if (shownImage && imagePosition_ != NoImage) {
        const Size is = shownImage->size();
        Rect ir(content.midX() - is.width / 2, content.midY() - is.height / 2, is.width, is.height);
        if (imagePosition_ == ImageLeft) {
            ir.origin.x = content.minX();
            // The picture must be placed first, as the title's area starts from its right edge. In
            // a 100-point content area a 16-point picture leaves 80 points for the title, starting
            // at 20.
            content = Rect(ir.maxX() + kMarkGap, content.minY(), std::max(0.0, content.maxX() - ir.maxX() - kMarkGap),
                           content.height());
        } else if (imagePosition_ == ImageRight) {
            ir.origin.x = content.maxX() - is.width;
            content.size.width = std::max(0.0, ir.minX() - kMarkGap - content.minX());
        }
        shownImage->drawInRect(IntegralRect(ir), Rect(), CompositeSourceOver, isEnabled() ? 1.0 : 0.5);
        // A lone picture ends the drawing here; an overlapping one goes on, and the title is
        // painted over it.
        if (imagePosition_ == ImageOnly || imagePosition_ == ImageOverlaps) {
            if (imagePosition_ == ImageOnly) return;
        }
    }
    // The same test as in drawBezel, so that the white title goes with the accent fill.
    const bool isDefault = isDefaultButton() && controlView->window() && controlView->window()->isKeyWindow();
    const std::string& text = shownTitle();
    if (text.empty()) return;
    TextMetrics& m = TextMetrics::shared();
    const std::string shown = m.truncate(text, font(), content.width(), LineBreakByTruncatingTail);
    const double w = m.width(shown, font());
    const double h = m.lineHeight(font());
    double x = content.minX();
    // Natural alignment is centred on these buttons, whereas Cell::drawTitle leaves it at the
    // left.
    if (alignment() == CenterTextAlignment || alignment() == NaturalTextAlignment) x = content.midX() - w / 2;
    if (alignment() == RightTextAlignment) x = content.maxX() - w;
    const Color colour = !isEnabled() ? Color::disabledControlTextColor()
                         : isDefault  ? Color::whiteColor()
                                      : Color::controlTextColor();
    // Rounding x and flooring the vertical offset avoids adding fractions of a point to the text's
    // position.
    drawString(shown, Point{std::round(x), content.minY() + std::floor((content.height() - h) / 2)}, font(), colour);
}

Button::Button(const Rect& frame) : Control(frame, std::make_shared<ButtonCell>()) {}

void Button::setCell(std::shared_ptr<Cell> cell) {
    // The cast also fails for null, so the current cell stays in both cases. buttonCell() casts
    // without a check and depends on this.
    if (!std::dynamic_pointer_cast<ButtonCell>(cell)) return;
    Control::setCell(std::move(cell));
}

void Button::performActionAfterTracking() {
    // The new state first: the action reads it.
    if (buttonCell()->changesState()) setNextState();
    Control::performActionAfterTracking();
}

void Button::performClick(Responder*) {
    if (!isEnabled()) return;
    // The action may drop the last outside reference to this button; this one keeps it alive until
    // the method returns.
    std::shared_ptr<Responder> keep = keepAlive();
    cell()->setHighlighted(true);
    // Has to come while the highlight is set. The setters merely mark the control for display, so
    // the pressed look would be gone before the next painting.
    if (window()) display();
    cell()->setHighlighted(false);
    if (buttonCell()->changesState()) setNextState();
    sendAction(cell()->action(), cell()->target());
}

bool Button::performKeyEquivalent(const Event& e) {
    const std::string& key = keyEquivalent();
    // An unset key must not match an event that carries no characters.
    if (key.empty() || !isEnabled() || isHiddenOrHasHiddenAncestor()) return false;
    const unsigned relevant = ShiftKeyMask | ControlKeyMask | AlternateKeyMask | CommandKeyMask;
    // The four modifiers must match exactly: with the key "\r" and a mask of 0, Shift-Return is
    // refused. Other flags in the event are ignored.
    if (e.characters() != key ||
        (e.modifierFlags() & relevant) != (buttonCell()->keyEquivalentModifierMask() & relevant)) {
        return false;
    }
    performClick(this);
    return true;
}

}  // namespace ui
