// The menu bar that a desktop without a global one lacks: the main menu's titles in a strip along
// the top of the main screen, each opening its menu on a press, its chosen item sending its action.
// Shown while there is a main menu and the backend shows none of its own (the headless backend
// stands for a desktop that has one; x11 has none). Main thread only.
#pragma once

#include <memory>
#include <vector>

#include "platform/ui/geometry.h"

namespace ui {

class Menu;
class Window;

class MenuBar {
public:
    static constexpr double kHeight = 22;

    // Shows, fills or takes away the bar after the main menu or the backend changed.
    static void update();
    // The bar's window while it is shown, else nullptr.
    static Window* window();
    // The rectangle of top-level title index in the bar (window coordinates).
    static Rect titleRect(int index);
    // Opens the menu of title index as a press at p (screen) would, then sends the chosen item's
    // action. Answers the chosen item's index, -1 when none was chosen.
    static int openMenu(int index, const Point& p);
};

}  // namespace ui
