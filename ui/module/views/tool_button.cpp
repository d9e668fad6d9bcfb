/*
 * Draws a push button from a few flags and runs its press. Pointer events and trackPress change
 * mEnter, mDown and mState and cause a redraw, and drawRect picks the look from their combination.
 * mouseDown goes through the gate into trackPress, which takes events from the window itself until
 * the release and only then sends the action. mEnter relies on a tracking rectangle over the
 * bounds, so changes of frame, cursor rectangles and window renew or forget its tag.
 */
#include "ui/module/views/tool_button.h"

#include <cmath>

#include "platform/ns/notification_center.h"
#include "platform/ui/bezier_path.h"
#include "platform/ui/graphics_context.h"
#include "platform/ui/window.h"
#include "ui/controls/notification_names.h"
#include "ui/module/views/view_names.h"
#include "ui/module/views/view_support.h"

namespace {
// One edge of the frame: 1 point wide with square caps, stroked on its own.
void edge(const ui::Point& a, const ui::Point& b) {
    ui::BezierPath path = ui::BezierPath::bezierPath();
    path.setLineWidth(1);
    path.setLineCapStyle(ui::SquareLineCapStyle);
    path.moveToPoint(a);
    path.lineToPoint(b);
    path.stroke();
}
}  // namespace

ZEZ1800_ToolButton::ZEZ1800_ToolButton(const ui::Rect& frame) : ui::Control(frame) {
    initData();
    mWantsTrackingRect = true;
    zez1800::replaceTrackingRect(*this, mTrackingRectTag);
}

ZEZ1800_ToolButton::ZEZ1800_ToolButton() : ui::Control(ui::Rect()) { initData(); }

ZEZ1800_ToolButton::~ZEZ1800_ToolButton() { zez1800::removeTrackingRect(*this, mTrackingRectTag); }

void ZEZ1800_ToolButton::initData() {
    mState = 0;
    mEnabled = true;
    mDown = false;
    mEnter = false;
    // -1 stands for no rectangle. replaceTrackingRect hands any other value to the view for
    // removal, so the tag must hold -1 until a rectangle exists.
    mTrackingRectTag = -1;
    mDownOnOffFlg.set(true);
    mCanDoubleClick = true;
}

void ZEZ1800_ToolButton::setImage(std::shared_ptr<ui::Image> enter, std::shared_ptr<ui::Image> exit,
                                  std::shared_ptr<ui::Image> disabled) {
    mEnterImage = std::move(enter);
    mExitImage = std::move(exit);
    mDisableImage = std::move(disabled);
}

void ZEZ1800_ToolButton::setState(std::int32_t state) {
    mState = state;
    setNeedsDisplay(true);
}

void ZEZ1800_ToolButton::setEnabled(bool on) {
    mEnabled = on;
    // A press still being tracked sends no action once mEnabled is false.
    if (!on) mState = 0;
    setNeedsDisplay(true);
}

void ZEZ1800_ToolButton::setFrame(const ui::Rect& frame) {
    const ui::Rect previous = this->frame();
    ui::Control::setFrame(frame);
    // Compares with the frame the base class stored, not with the argument; an unchanged frame
    // keeps its rectangle.
    if (previous != this->frame()) zez1800::replaceTrackingRect(*this, mTrackingRectTag);
}

void ZEZ1800_ToolButton::resetCursorRects() {
    ui::Control::resetCursorRects();
    zez1800::replaceTrackingRect(*this, mTrackingRectTag);
}

void ZEZ1800_ToolButton::viewDidMoveToWindow() {
    ui::Control::viewDidMoveToWindow();
    if (mWantsTrackingRect && window()) zez1800::replaceTrackingRect(*this, mTrackingRectTag);
    // Without a window the tag is dropped, so that no later replacement asks to remove a stale
    // one.
    if (!window()) mTrackingRectTag = -1;
}

void ZEZ1800_ToolButton::mouseEntered(const ui::Event&) {
    // Entering while disabled or outside the key window leaves mEnter false, so the hover look
    // waits for a later entry or a press.
    mEnter = zez1800::inKeyWindow(*this) && mEnabled;
    setNeedsDisplay(true);
}

void ZEZ1800_ToolButton::mouseExited(const ui::Event&) {
    mEnter = false;
    // The disabled look does not depend on mEnter, so it needs no redraw.
    if (mEnabled) setNeedsDisplay(true);
}

void ZEZ1800_ToolButton::mouseDown(const ui::Event& e) {
    // The second click of a double click has a count of 2 and is dropped. mDown refuses a press
    // that arrives while trackPress is still running.
    if (!mEnabled || mDown || e.clickCount() != 1) return;
    // The nested loop and the action can run code that lets go of the button; this reference keeps
    // it alive until the press has unwound.
    std::shared_ptr<ui::Responder> keep = keepAlive();
    mDownOnOffFlg.mouseDown(this, zez1800::kToolButtonDown, qlcommon::kControlYes,
                            qlcommon::MouseDownGate::After::OnSwallow, [this] { trackPress(); });
}

// Handles the whole press in one call. Inside the bounds mDown and mState become true and 1,
// outside false and 0, so press, drag out, release ends at false and 0 and sends nothing. After a
// release inside, mState stays 1 until setState or setEnabled(false) clears it.
void ZEZ1800_ToolButton::trackPress() {
    mEnter = true;
    mDown = true;
    mState = 1;
    // Draws at once; a redraw that is only requested could wait until the loop below gives control
    // back.
    display();
    ui::Window* w = window();
    for (;;) {
        if (!mEnabled) {
            mDown = false;
            display();
            return;
        }
        std::shared_ptr<ui::Event> next =
            w ? w->nextEventMatchingMask(ui::LeftMouseUpMask | ui::LeftMouseDraggedMask) : nullptr;
        // The window went away in the middle of the press: nothing was released inside.
        if (!next) {
            mDown = false;
            mState = 0;
            break;
        }
        const bool up = next->type() == ui::LeftMouseUp;
        const ui::Point p = convertPointFromView(next->locationInWindow(), nullptr);
        if (mouseInRect(p, bounds())) {
            if (!(mDown && mState == 1)) {
                mDown = true;
                mState = 1;
                display();
            }
        } else {
            // A drag outside leaves mEnter alone, so the button looks raised while held there. The
            // release ends that, and the last display() shows it.
            if (up) mEnter = false;
            if (mDown || mState != 0) {
                mDown = false;
                mState = 0;
                display();
            }
        }
        if (up) break;
    }
    // mDown is still true during the action, so mouseDown refuses a press that arrives from within
    // it.
    if (mEnabled && mDown && mSelector && mTarget) sendAction(mSelector, mTarget.get());
    mDown = false;
    display();
}

void ZEZ1800_ToolButton::drawSunkEdges() {
    const ui::Rect b = bounds();
    ui::Color::darkGrayColor().setStroke();
    edge({0, 0}, {0, b.minY() + b.height()});
    edge({0, b.minY() + b.height()}, {b.minX() + b.width(), b.minY() + b.height()});
}

void ZEZ1800_ToolButton::drawRaisedEdges() {
    const ui::Rect b = bounds();
    const double top = b.minY() + b.height();
    const double right = b.minX() + b.width();
    ui::Color::whiteColor().setStroke();
    edge({0, 0}, {0, top});
    edge({0, top}, {right, top});
    ui::Color::darkGrayColor().setStroke();
    // Ends one point short because of the square caps: at a width of 30 the line runs to 29 and
    // its cap to 29.5, just where the right-hand line, centred on 30, begins.
    edge({0, 0}, {right - 1, 0});
    edge({right, 0}, {right, top});
}

void ZEZ1800_ToolButton::drawRect(const ui::Rect&) {
    const ui::Rect b = bounds();
    ui::EraseRect(b);
    ui::Color::windowBackgroundColor().setFill();
    ui::RectFill(b);
    if (!mEnabled) {
        if (mDisableImage)
            drawImage(mDisableImage.get(), 1.0);
        else
            drawImage(mExitImage.get(), 0.5);
        return;
    }
    // The order matters: a held button also has mState 1, so this case must come before the
    // selected one.
    if (mEnter && mDown) {
        ui::Color::grayColor().setFill();
        ui::RectFill(b);
        drawSunkEdges();
        drawImage(mEnterImage.get(), 0.5);
    } else if (mEnter && mState == 1) {
        zez1800::controlShadowColor().setFill();
        ui::RectFill(b);
        drawSunkEdges();
        drawImage(mEnterImage.get(), 1.0);
    } else if (mEnter) {
        drawRaisedEdges();
        drawImage(mEnterImage.get(), 1.0);
    } else if (mState == 1) {
        zez1800::controlShadowColor().setFill();
        ui::RectFill(b);
        drawSunkEdges();
        drawImage(mExitImage.get(), 1.0);
    } else {
        drawImage(mExitImage.get(), 1.0);
    }
}

void ZEZ1800_ToolButton::drawImage(const ui::Image* image, double fraction) {
    if (!image) return;
    const ui::Size s = image->size();
    // Rounded down to whole points: a 32-point picture in a width of 45 starts at 6, not 6.5. A
    // picture larger than the button gets a negative origin and hangs over on both sides.
    const ui::Point at{std::floor((bounds().width() - s.width) * 0.5),
                       std::floor((bounds().height() - s.height) * 0.5)};
    image->drawInRect(ui::Rect(at, s), ui::Rect(), ui::CompositeSourceOver, fraction);
}
