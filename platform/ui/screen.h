// Screens: the headless backend has one of 1440 × 900 points with a 23-point menu bar.
#pragma once

#include <memory>
#include <vector>

#include "platform/ui/geometry.h"

namespace ui {

class Screen {
public:
    Screen(const Rect& frame, const Rect& visibleFrame) : frame_(frame), visible_(visibleFrame) {}
    // The screen with the menu bar; nullptr when the backend has no screen.
    static Screen* mainScreen();
    static std::vector<Screen*> screens();

    Rect frame() const { return frame_; }
    Rect visibleFrame() const { return visible_; }  // without the menu bar

private:
    Rect frame_;
    Rect visible_;
};

}  // namespace ui
