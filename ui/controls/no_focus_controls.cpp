/*
 * Turns mouse-downs into notifications and, for the gated controls, lets a MouseDownGate decide
 * whether the base class sees the click. Each gated control hands its gate itself as the object,
 * an announcement name or null, and a lambda that runs the base handler. The tool, dialog and
 * window classes have no gate: they post and leave the base handler uncalled. The remaining code
 * redraws: the image view veils itself while disabled, and the responder view repaints its
 * window's content when the focus changes.
 */
#include "ui/controls/no_focus_controls.h"

#include "platform/ns/notification_center.h"
#include "platform/ui/graphics_context.h"
#include "ui/controls/notification_names.h"

using qlcommon::MouseDownGate;

namespace {
void post(const char* name, const void* object) { ns::NotificationCenter::defaultCenter().post(name, object); }
}  // namespace

void NoFocusButtonC1400::mouseDown(const ui::Event& e) {
    // The lambda may hold e by reference because the gate runs it, if at all, before this call
    // returns. It names the base class: a plain mouseDown(e) would come back here without end.
    mDownOnOffFlg.mouseDown(this, qlcommon::kButtonDown, qlcommon::kControlYes, MouseDownGate::After::OnSwallow,
                            [&] { ui::Button::mouseDown(e); });
}

void NoFocusRadioC1400::mouseDown(const ui::Event& e) {
    mDownOnOffFlg.mouseDown(this, qlcommon::kRadioDown, qlcommon::kControlYes, MouseDownGate::After::OnSwallow,
                            [&] { ui::Matrix::mouseDown(e); });
}

void NoFocusStepperC1400::mouseDown(const ui::Event& e) {
    mDownOnOffFlg.mouseDown(this, qlcommon::kStepperDown, qlcommon::kControlYes, MouseDownGate::After::OnSwallow,
                            [&] { ui::Stepper::mouseDown(e); });
}

void NoFocusTabViewC1400::mouseDown(const ui::Event& e) {
    mChangeOnOffFlg.mouseDown(this, qlcommon::kTabDown, qlcommon::kControlYes, MouseDownGate::After::OnSwallow,
                              [&] { ui::TabView::mouseDown(e); });
}

void SliderC1400::mouseDown(const ui::Event& e) {
    mMoveFlg.mouseDown(this, qlcommon::kSliderMove, qlcommon::kControlYes, MouseDownGate::After::OnSwallow,
                       [&] { ui::Slider::mouseDown(e); });
}

void MouseDownChkBtnC1400::mouseDown(const ui::Event& e) {
    // With no announcement no observer can close the gate during the click, so setBtnOnOff(false)
    // must come before it.
    mBtnOnOffFlg.mouseDown(this, nullptr, qlcommon::kControlSetYes, MouseDownGate::After::OnSwallow,
                           [&] { ui::Button::mouseDown(e); });
}

void NoFocusImageViewC1400::setGrayoutWhenDisable(bool on) {
    if (mGrayoutWhenDisable == on) return;
    mGrayoutWhenDisable = on;
    setNeedsDisplay(true);
}

void NoFocusImageViewC1400::drawRect(const ui::Rect& dirtyRect) {
    ui::ImageView::drawRect(dirtyRect);
    // The veil lies over the finished image, so the base draws first. At alpha 0.4 black turns to
    // 0.4 grey (0.6 * 0 + 0.4 * 1) and white stays white.
    if (isEnabled() || !mGrayoutWhenDisable) return;
    ui::Color::colorWithCalibratedWhite(1.0, 0.4).setFill();
    ui::RectFillUsingOperation(bounds(), ui::CompositeSourceOver);
}

void ToolViewC1400::mouseDown(const ui::Event&) { post(qlcommon::kControlYes, this); }

void DlgBackViewC1400::mouseDown(const ui::Event&) {
    post(qlcommon::kControlYes, this);
    post(qlcommon::kDlgMouseDown, this);
}

void DlgImageViewC1400::mouseDown(const ui::Event&) {
    post(qlcommon::kControlYes, this);
    post(qlcommon::kDlgMouseDown, this);
}

void WindowC1400::mouseDown(const ui::Event&) { post(qlcommon::kWindowMouseDown, this); }

bool ResponderViewC1400::becomeFirstResponder() {
    // Set before the redraw, so that a subclass asking isFirstResponder() while drawing gets the
    // new state.
    mFirstResponder = true;
    redisplayContent();
    return true;
}

bool ResponderViewC1400::resignFirstResponder() {
    mFirstResponder = false;
    redisplayContent();
    return true;
}

void ResponderViewC1400::redisplayContent() {
    if (ui::Window* w = window()) {
        if (ui::View* content = w->contentView()) content->display();
    }
}
