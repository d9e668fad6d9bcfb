// The blue frame behind the right-hand area of the frame picker of scanning without the main
// window: blue strips of 8 points at the top and the bottom, white across the middle.
#pragma once

#include "platform/ui/view.h"

class ZEZ1800_UIOffColorView : public ui::View {
public:
    explicit ZEZ1800_UIOffColorView(const ui::Rect& frame = ui::Rect()) : ui::View(frame) {}

    void drawRect(const ui::Rect& dirtyRect) override;
};
