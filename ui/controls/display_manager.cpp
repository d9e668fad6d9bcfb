/*
 * Computes window frames from the main screen's visible frame, using two static functions that do
 * pure arithmetic on rectangles. The base class fetches the visible frame through a virtual call,
 * runs the arithmetic and then shifts the result vertically by raiseToMainScreen. The derived
 * class picks a path by system version on each call: its own UseCocoa methods, which leave out the
 * shift, or the base class's. Nothing is cached, so a change of screens shows in the next call,
 * and without a screen empty rectangles pass through the same arithmetic.
 */
#include "ui/controls/display_manager.h"

#include <algorithm>

#include "platform/sys/sys.h"
#include "platform/ui/screen.h"

namespace {

ui::Rect mainScreenFrame() {
    ui::Screen* s = ui::Screen::mainScreen();
    // The main screen may be null, for instance with no display attached; an empty rectangle then
    // stands for it, so callers need no check of their own.
    return s ? s->frame() : ui::Rect();
}

ui::Rect mainScreenVisibleFrame() {
    ui::Screen* s = ui::Screen::mainScreen();
    return s ? s->visibleFrame() : ui::Rect();
}

}  // namespace

// ---- DisplayManagerC1400

ui::Rect DisplayManagerC1400::getDisplayFrame() { return mainScreenFrame(); }

ui::Rect DisplayManagerC1400::getVisibleDisplayFrame() { return mainScreenVisibleFrame(); }

ui::Size DisplayManagerC1400::getDisplaySize() {
    const auto screens = ui::Screen::screens();
    // back() on an empty list is undefined, so this case has to leave first. The size comes from
    // the last screen in the list, which need not be the main one that getDisplayFrame describes.
    if (screens.empty()) return ui::Size();
    return screens.back()->frame().size;
}

double DisplayManagerC1400::raiseToMainScreen(const ui::Rect& visible) const {
    // Compares heights, not origins: a visible frame 700 high against a main one of 800 raises the
    // window by 100. With the main screen's own frame the result is 0.
    return mainScreenVisibleFrame().height() - visible.height();
}

ui::Rect DisplayManagerC1400::getDefaultWindowFrame(const ui::Size& minSize) {
    // This call is virtual, so a subclass can supply another visible frame; the shift below then
    // accounts for its different height.
    const ui::Rect v = getVisibleDisplayFrame();
    ui::Rect r = defaultFrameIn(v, minSize);
    r.origin.y += raiseToMainScreen(v);
    return r;
}

ui::Rect DisplayManagerC1400::getAdjustmentWindowFrame(const ui::Size& minSize, const ui::Rect& frame) {
    const ui::Rect v = getVisibleDisplayFrame();
    ui::Rect r = adjustedFrameIn(v, minSize, frame);
    r.origin.y += raiseToMainScreen(v);
    return r;
}

// Only products and sums of the visible frame: without a screen (an empty frame) nothing is divided
// by its size, and the result is (0, -mh, mw, mh).
ui::Rect DisplayManagerC1400::defaultFrameIn(const ui::Rect& v, const ui::Size& minSize) {
    const double vx = v.origin.x, vy = v.origin.y, vw = v.width(), vh = v.height();
    double w = 0.9 * vw, x = 0;
    if (minSize.width > w) {
        w = minSize.width;
        // A window wider than 90 % starts at the left edge instead of being centred, so what does
        // not fit runs off to the right.
        x = vx;
    } else {
        x = vx + (vw - w) * 0.5;
    }
    double h = 0.95 * vh, y = 0;
    if (minSize.height > h) {
        h = minSize.height;
        // Aligned to the top, since y grows upward: a minimum of 900 in a height of 800 gives y =
        // -100, and the excess hangs below the screen.
        y = vy + vh - minSize.height;
    } else {
        y = vy + (vh - h) * 0.5;
    }
    return ui::Rect(x, y, w, h);
}

ui::Rect DisplayManagerC1400::adjustedFrameIn(const ui::Rect& v, const ui::Size& minSize, const ui::Rect& f) {
    const double vx = v.origin.x, vy = v.origin.y, vw = v.width(), vh = v.height();
    // The maximum is taken last, so the minimum size wins over the screen: width 1400 on a 1000
    // screen is cut to 1000, but with a minimum of 1100 it becomes 1100.
    const double w = std::max(minSize.width, std::min(vw, f.width()));
    double x = std::max(vx, f.origin.x);
    // Moves a frame that passes the right edge back until it is flush: x = 800 and w = 400 on a
    // 1000 screen give x = 600. A frame wider than the screen starts at its left edge.
    if (x + w > vx + vw) x = vw >= w ? vx + vw - w : vx;
    const double h = std::max(minSize.height, std::min(vh, f.height()));
    double y = f.origin.y;
    // Only the bottom edge is kept on the screen; the top may stay above the visible frame.
    if (vy > f.origin.y) y = vh >= h ? vy : vy + vh - h;
    return ui::Rect(x, y, w, h);
}

// ---- CUIM_DisplayManagerC1400

bool CUIM_DisplayManagerC1400::useCocoa() {
    SInt32 version = 0;
    // A failed query counts as a new system. 0x104F is the upper limit of the 10.4 range, so
    // 0x1049 takes the old path and 0x1050 the new one.
    return Gestalt(gestaltSystemVersion, &version) != noErr || version > 0x104F;
}

ui::Rect CUIM_DisplayManagerC1400::getDisplayFrame() {
    return useCocoa() ? getDisplayFrameUseCocoa() : DisplayManagerC1400::getDisplayFrame();
}

ui::Rect CUIM_DisplayManagerC1400::getVisibleDisplayFrame() {
    return useCocoa() ? getVisibleDisplayFrameUseCocoa() : DisplayManagerC1400::getVisibleDisplayFrame();
}

ui::Rect CUIM_DisplayManagerC1400::getDefaultWindowFrame(const ui::Size& minSize) {
    // The qualified name calls the base version directly; an unqualified call would come back here
    // without end. Inside it, getVisibleDisplayFrame is still dispatched to this class.
    return useCocoa() ? getDefaultWindowFrameUseCocoa(minSize) : DisplayManagerC1400::getDefaultWindowFrame(minSize);
}

ui::Rect CUIM_DisplayManagerC1400::getAdjustmentWindowFrame(const ui::Size& minSize, const ui::Rect& frame) {
    return useCocoa() ? getAdjustmentWindowFrameUseCocoa(minSize, frame)
                      : DisplayManagerC1400::getAdjustmentWindowFrame(minSize, frame);
}

ui::Rect CUIM_DisplayManagerC1400::getDisplayFrameUseCocoa() { return mainScreenFrame(); }

ui::Rect CUIM_DisplayManagerC1400::getVisibleDisplayFrameUseCocoa() { return mainScreenVisibleFrame(); }

ui::Rect CUIM_DisplayManagerC1400::getDefaultWindowFrameUseCocoa(const ui::Size& minSize) {
    return defaultFrameIn(getVisibleDisplayFrameUseCocoa(), minSize);
}

ui::Rect CUIM_DisplayManagerC1400::getAdjustmentWindowFrameUseCocoa(const ui::Size& minSize, const ui::Rect& frame) {
    return adjustedFrameIn(getVisibleDisplayFrameUseCocoa(), minSize, frame);
}
