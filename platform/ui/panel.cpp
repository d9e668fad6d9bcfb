#include "platform/ui/panel.h"

namespace ui {

Panel::Panel(const Rect& contentRect, unsigned styleMask, int backing, bool defer)
    : Window(contentRect, styleMask, backing, defer) {
    isPanel_ = true;
    setHidesOnDeactivate(true);
    // Utility panels float from the start, as AppKit's do.
    if (styleMask & UtilityWindowMask) setFloatingPanel(true);
}

void Panel::setFloatingPanel(bool on) {
    floating_ = on;
    setLevel(on ? FloatingWindowLevel : NormalWindowLevel);
}

}  // namespace ui
