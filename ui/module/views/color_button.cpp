/*
 * Paints a self-drawn button and handles its press in a nested event loop. The mouse handlers only
 * change the enabled, down and enter flags and ask for a redraw; drawRect turns those flags into
 * one picture. A press goes from mouseDown through the gate to trackPress, which keeps control
 * until the release and then sends the action. The tracking rectangle's tag is shared state,
 * renewed whenever the button's geometry or window changes.
 */
#include "ui/module/views/color_button.h"

#include <cmath>

#include "platform/ns/notification_center.h"
#include "platform/ui/graphics_context.h"
#include "platform/ui/window.h"
#include "ui/controls/notification_names.h"
#include "ui/module/views/view_support.h"

ZEZ1800_ColorButton::ZEZ1800_ColorButton(const ui::Rect& frame) : ui::Control(frame) {
    initData();
    mWantsTrackingRect = true;
    zez1800::replaceTrackingRect(*this, mTrackingRectTag);
}

ZEZ1800_ColorButton::ZEZ1800_ColorButton() : ui::Control(ui::Rect()) { initData(); }

ZEZ1800_ColorButton::~ZEZ1800_ColorButton() { zez1800::removeTrackingRect(*this, mTrackingRectTag); }

void ZEZ1800_ColorButton::initData() {
    mEnabled = true;
    mDown = false;
    mEnter = false;
    mDownOnOffFlg.set(true);
    // -1 is also the tag's value while the button is outside a window, see viewDidMoveToWindow.
    mTrackingRectTag = -1;
}

void ZEZ1800_ColorButton::setImage(std::shared_ptr<ui::Image> enter, std::shared_ptr<ui::Image> exit,
                                   std::shared_ptr<ui::Image> down, std::shared_ptr<ui::Image> disabled) {
    mEnterImage = std::move(enter);
    mExitImage = std::move(exit);
    mDownImage = std::move(down);
    mDisableImage = std::move(disabled);
}

void ZEZ1800_ColorButton::setTitle(const std::string& text, std::optional<ui::Color> enabledColor,
                                   std::optional<ui::Color> disabledColor, std::optional<ui::Font> font) {
    // The owners caption a button once; a second call replaces the caption field.
    if (mTextF) mTextF->removeFromSuperview();
    mTextF = std::make_shared<ui::TextField>(ui::Rect(0, 0, 0, 17));
    mTextF->setDrawsBackground(false);
    mTextF->setBezeled(false);
    mTextF->setBordered(false);
    mTextF->setEditable(false);
    mTextF->setSelectable(false);
    mTextF->setAlignment(ui::CenterTextAlignment);
    mTextF->setStringValue(text);
    // A colour left out keeps the one from an earlier call. The font lives in the field itself, so
    // a new field does not inherit an earlier call's font.
    if (enabledColor) mEnabledTextColor = enabledColor;
    if (disabledColor) mDisabledTextColor = disabledColor;
    if (font) mTextF->setFont(*font);
    addSubview(mTextF);
    // The field was created with zero width; this gives it the button's width, its vertical place
    // and its colour.
    updateTitleTextField();
}

void ZEZ1800_ColorButton::setBackgroundColor(std::optional<ui::Color> color) {
    if (color) mBgColor = color;
}

void ZEZ1800_ColorButton::setEnabled(bool on) {
    // The caption's colour needs no update here, because drawRect refreshes it. Disabling during a
    // press also ends the loop in trackPress, without an action.
    mEnabled = on;
    setNeedsDisplay(true);
}

void ZEZ1800_ColorButton::setFrame(const ui::Rect& frame) {
    const ui::Rect previous = this->frame();
    ui::Control::setFrame(frame);
    updateTitleTextField();
    if (previous != this->frame()) zez1800::replaceTrackingRect(*this, mTrackingRectTag);
}

void ZEZ1800_ColorButton::resetCursorRects() {
    ui::Control::resetCursorRects();
    zez1800::replaceTrackingRect(*this, mTrackingRectTag);
}

void ZEZ1800_ColorButton::viewDidMoveToWindow() {
    ui::Control::viewDidMoveToWindow();
    // A tracking rectangle lives in a window: the one asked for at creation is made on arrival.
    if (mWantsTrackingRect && window()) zez1800::replaceTrackingRect(*this, mTrackingRectTag);
    if (!window()) mTrackingRectTag = -1;
}

void ZEZ1800_ColorButton::mouseEntered(const ui::Event&) {
    mEnter = zez1800::inKeyWindow(*this) && mEnabled;
    setNeedsDisplay(true);
}

void ZEZ1800_ColorButton::mouseExited(const ui::Event&) {
    mEnter = false;
    // A disabled button looks the same with or without the pointer, so it needs no redraw.
    if (mEnabled) setNeedsDisplay(true);
}

ui::View* ZEZ1800_ColorButton::hitTest(const ui::Point& p) {
    ui::View* hit = ui::Control::hitTest(p);
    // The caption spans the button's whole width and would otherwise take the clicks meant for the
    // button.
    return hit && hit == mTextF.get() ? this : hit;
}

void ZEZ1800_ColorButton::mouseDown(const ui::Event& e) {
    // The press begins over the button even if no mouseEntered was accepted, and drawRect shows
    // the pressed picture only while this flag is set.
    mEnter = true;
    if (ignoresMultiClick() && e.clickCount() != 1) return;
    // mDown still set means trackPress is running further up the stack; a nested press is dropped.
    if (!mEnabled || mDown) return;
    // The action may release the last outside reference, yet trackPress still writes members after
    // sending it.
    std::shared_ptr<ui::Responder> keep = keepAlive();
    mDownOnOffFlg.mouseDown(this, qlcommon::kButtonDown, qlcommon::kControlYes,
                            qlcommon::MouseDownGate::After::OnSwallow, [this] { trackPress(); });
}

void ZEZ1800_ColorButton::trackPress() {
    mDown = true;
    // Drawn at once, since the loop below holds up the normal return to the event loop.
    display();
    ui::Window* w = window();
    while (w && mEnabled && mDown) {
        std::shared_ptr<ui::Event> next = w->nextEventMatchingMask(ui::LeftMouseUpMask | ui::LeftMouseDraggedMask);
        if (!next) break;
        if (next->type() == ui::LeftMouseDragged) {
            const ui::Point p = convertPointFromView(next->locationInWindow(), nullptr);
            const bool inside = mouseInRect(p, bounds());
            // Redraws only when the pointer crosses the edge, not on each drag.
            if (inside != mEnter) {
                mEnter = inside;
                display();
            }
            continue;
        }
        // Releasing outside the button cancels the press.
        if (mEnabled && mDown && mEnter && mSelector && mTarget) {
            // The button comes up before the action runs, so a slow action does not leave it
            // looking pressed.
            mDown = false;
            display();
            sendAction(mSelector, mTarget.get());
        }
        break;
    }
    // Covers the exits that sent no action: a release outside, a disabled button, or no further
    // event.
    mDown = false;
    display();
}

void ZEZ1800_ColorButton::updateTitleTextField() {
    if (!mTextF) return;
    ui::Rect f = mTextF->frame();
    const ui::Rect b = bounds();
    f.size.width = b.width();
    // Centres the caption on a whole point: height 40 with a 17-point field gives floor(11.5) =
    // 11.
    f.origin.y = std::floor((b.height() - f.height()) * 0.5);
    mTextF->setFrame(f);
    const std::optional<ui::Color>& colour = mEnabled ? mEnabledTextColor : mDisabledTextColor;
    if (colour) mTextF->setTextColor(*colour);
}

void ZEZ1800_ColorButton::drawRect(const ui::Rect&) {
    updateTitleTextField();
    ui::EraseRect(bounds());
    mBgColor.value_or(ui::Color::windowBackgroundColor()).setFill();
    ui::RectFill(bounds());
    // Disabled outranks pressed and hovered; without its own picture the normal one is drawn at
    // half strength.
    if (!mEnabled) {
        if (mDisableImage)
            drawImage(mDisableImage.get(), 1.0);
        else
            drawImage(mExitImage.get(), 0.5);
    } else if (mEnter) {
        drawImage(mDown ? mDownImage.get() : mEnterImage.get(), 1.0);
    } else {
        drawImage(mExitImage.get(), 1.0);
    }
}

void ZEZ1800_ColorButton::drawImage(const ui::Image* image, double fraction) {
    if (!image) return;
    image->drawInRect(bounds(), ui::Rect(), ui::CompositeSourceOver, fraction);
}
