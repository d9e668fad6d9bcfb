// ZEZ1800_ToolButton: the square picture button of the preview toolbar, drawn entirely by itself.
// A press selects it (state 1, drawn sunk in) and a release inside sends its action; a release
// outside leaves it unselected. While the pointer is over an unselected button it is drawn raised.
// It keeps its own target and action, refuses the keyboard focus and announces each press with
// "TOOLBUTTON_DOWN" before its mouse-down gate decides whether the press counts.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/ui/control.h"
#include "platform/ui/image.h"
#include "ui/controls/mouse_down_gate.h"

class ZEZ1800_ToolButton : public ui::Control {
public:
    explicit ZEZ1800_ToolButton(const ui::Rect& frame);  // initWithFrame:
    ZEZ1800_ToolButton();                                // init: no tracking rectangle
    ~ZEZ1800_ToolButton() override;

    // Each field takes its argument; nullptr clears it. No redraw.
    void setImage(std::shared_ptr<ui::Image> enter, std::shared_ptr<ui::Image> exit,
                  std::shared_ptr<ui::Image> disabled);
    const std::shared_ptr<ui::Image>& getEnterImage() const { return mEnterImage; }
    const std::shared_ptr<ui::Image>& getExitImage() const { return mExitImage; }
    const std::shared_ptr<ui::Image>& getDisableImage() const { return mDisableImage; }

    void setAction(ui::Action action) { mSelector = std::move(action); }
    const ui::Action* action() const override { return mSelector ? &mSelector : nullptr; }
    void setTarget(ui::Responder* target) { mTarget.reset(target); }
    ui::Responder* target() const { return mTarget.get(); }

    void setState(std::int32_t state);
    std::int32_t state() const { return mState; }
    // Disabling also clears the state.
    void setEnabled(bool on);
    bool isEnabled() const { return mEnabled; }
    // Kept for the owner; the press handling takes single clicks only and does not look at it.
    void setCanDoubleClick(bool on) { mCanDoubleClick = on; }
    bool canDoubleClick() const { return mCanDoubleClick; }
    void setDownOnOff(bool open) { mDownOnOffFlg.set(open); }

    bool acceptsFirstMouse(const ui::Event*) override { return true; }
    bool acceptsFirstResponder() override { return false; }
    void setFrame(const ui::Rect& frame) override;
    void resetCursorRects() override;
    void viewDidMoveToWindow() override;

    void mouseEntered(const ui::Event& e) override;
    void mouseExited(const ui::Event& e) override;
    void mouseDown(const ui::Event& e) override;
    void drawRect(const ui::Rect& dirtyRect) override;

    std::int64_t trackingRectTag() const { return mTrackingRectTag; }

protected:
    void trackPress();
    void drawImage(const ui::Image* image, double fraction);
    void drawSunkEdges();
    void drawRaisedEdges();

    std::shared_ptr<ui::Image> mEnterImage, mExitImage, mDisableImage;
    ui::Action mSelector;
    ui::ResponderRef<ui::Responder> mTarget;
    std::int32_t mState = 0;
    bool mEnabled = true;
    bool mDown = false;
    bool mEnter = false;
    std::int64_t mTrackingRectTag = -1;
    qlcommon::MouseDownGate mDownOnOffFlg;
    bool mCanDoubleClick = true;

private:
    void initData();
    bool mWantsTrackingRect = false;
};
