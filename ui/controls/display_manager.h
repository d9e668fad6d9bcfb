// Window placement on the main screen: the display frame, the visible frame (without the menu bar
// and the Dock), a default frame for a new window of a minimum size and a frame kept inside the
// visible frame. Rectangles are x, y, width, height in screen coordinates, y growing upward.
#pragma once

#include "platform/ui/geometry.h"

class DisplayManagerC1400 {
public:
    virtual ~DisplayManagerC1400() = default;

    // The bounds of the main display; empty without one.
    virtual ui::Rect getDisplayFrame();
    // The visible frame of the main screen; empty without one.
    virtual ui::Rect getVisibleDisplayFrame();
    // The size of the last active display; zero without one.
    ui::Size getDisplaySize();
    virtual ui::Rect getDefaultWindowFrame(const ui::Size& minSize);
    virtual ui::Rect getAdjustmentWindowFrame(const ui::Size& minSize, const ui::Rect& frame);

    // Algorithm A: 90 % × 95 % of the visible frame, centred, or the minimum size where larger.
    static ui::Rect defaultFrameIn(const ui::Rect& visible, const ui::Size& minSize);
    // Algorithm B: moved and cut into the visible frame, never below the minimum size.
    static ui::Rect adjustedFrameIn(const ui::Rect& visible, const ui::Size& minSize, const ui::Rect& frame);

private:
    // How far the receiver's visible frame lies below the main screen's (zero when they agree).
    double raiseToMainScreen(const ui::Rect& visible) const;
};

// The placement the user interface creates: the application framework's screen queries on every
// system after 10.4 (and when the version cannot be read), the base class's on older ones.
class CUIM_DisplayManagerC1400 : public DisplayManagerC1400 {
public:
    ui::Rect getDisplayFrame() override;
    ui::Rect getVisibleDisplayFrame() override;
    ui::Rect getDefaultWindowFrame(const ui::Size& minSize) override;
    ui::Rect getAdjustmentWindowFrame(const ui::Size& minSize, const ui::Rect& frame) override;

    ui::Rect getDisplayFrameUseCocoa();
    ui::Rect getVisibleDisplayFrameUseCocoa();
    ui::Rect getDefaultWindowFrameUseCocoa(const ui::Size& minSize);
    ui::Rect getAdjustmentWindowFrameUseCocoa(const ui::Size& minSize, const ui::Rect& frame);

private:
    static bool useCocoa();
};
