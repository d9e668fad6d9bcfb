// ZEZ1800_ColorButton: a button drawn entirely by itself (a control, not a push button): a
// background colour, one of four pictures (normal, pointer over it, pressed, disabled) and an
// optional centred caption. It keeps its own target and action, tracks the pointer with a
// tracking rectangle, refuses the keyboard focus and announces each press with "BUTTON_DOWN"
// before its mouse-down gate decides whether the press counts.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/color.h"
#include "platform/ui/control.h"
#include "platform/ui/font.h"
#include "platform/ui/image.h"
#include "platform/ui/text_field.h"
#include "ui/controls/mouse_down_gate.h"

class ZEZ1800_ColorButton : public ui::Control {
public:
    // initWithFrame: with the tracking rectangle over the bounds (once the button is in a window).
    explicit ZEZ1800_ColorButton(const ui::Rect& frame);
    // init: the same without the tracking rectangle.
    ZEZ1800_ColorButton();
    ~ZEZ1800_ColorButton() override;

    // Each field takes its argument; a missing one (nullptr) clears it. No redraw.
    void setImage(std::shared_ptr<ui::Image> enter, std::shared_ptr<ui::Image> exit, std::shared_ptr<ui::Image> down,
                  std::shared_ptr<ui::Image> disabled);
    // Creates the caption field (0, 0, 0, 17) with text; keeps each colour given; sets the font when given.
    void setTitle(const std::string& text, std::optional<ui::Color> enabledColor,
                  std::optional<ui::Color> disabledColor, std::optional<ui::Font> font);
    void setBackgroundColor(std::optional<ui::Color> color);
    ui::TextField* getTextField() const { return mTextF.get(); }

    // Its own target and action, not the cell's.
    void setAction(ui::Action action) { mSelector = std::move(action); }
    const ui::Action* action() const override { return mSelector ? &mSelector : nullptr; }
    void setTarget(ui::Responder* target) { mTarget.reset(target); }
    ui::Responder* target() const { return mTarget.get(); }

    void setEnabled(bool on);
    bool isEnabled() const { return mEnabled; }
    void setDownOnOff(bool open) { mDownOnOffFlg.set(open); }

    bool acceptsFirstMouse(const ui::Event*) override { return true; }
    bool acceptsFirstResponder() override { return false; }
    void setFrame(const ui::Rect& frame) override;
    void resetCursorRects() override;
    void viewDidMoveToWindow() override;

    void mouseEntered(const ui::Event& e) override;
    void mouseExited(const ui::Event& e) override;
    void mouseDown(const ui::Event& e) override;
    // The caption belongs to the button: a press on it presses the button.
    ui::View* hitTest(const ui::Point& p) override;
    void drawRect(const ui::Rect& dirtyRect) override;

    std::int64_t trackingRectTag() const { return mTrackingRectTag; }

protected:
    void updateTitleTextField();
    void drawImage(const ui::Image* image, double fraction);
    void trackPress();

    std::shared_ptr<ui::Image> mEnterImage, mExitImage, mDownImage, mDisableImage;
    std::optional<ui::Color> mBgColor;
    std::shared_ptr<ui::TextField> mTextF;
    std::optional<ui::Color> mEnabledTextColor, mDisabledTextColor;
    ui::Action mSelector;
    ui::ResponderRef<ui::Responder> mTarget;
    bool mEnabled = true;
    bool mDown = false;
    bool mEnter = false;
    qlcommon::MouseDownGate mDownOnOffFlg;
    std::int64_t mTrackingRectTag = -1;

private:
    void initData();
    bool mWantsTrackingRect = false;
};
