// The controls every adjustment panel builds the same way: its pictures, its two buttons at the
// foot of the background, and the tool tips that follow the controls' enabled state.
#pragma once

#include <memory>
#include <string>

#include "platform/ui/control.h"
#include "platform/ui/geometry.h"
#include "platform/ui/responder.h"
#include "ui/controls/no_focus_controls.h"

namespace adjust {

// A picture of the framework's bundle, not scaled; a name the bundle does not hold leaves the view
// empty.
std::shared_ptr<DlgImageViewC1400> panelPicture(const std::string& name, const ui::Rect& frame);

// A momentary push button of 98 x 28 at (x, 4): rounded bezel, small control size, system font 10;
// it widens to its title's cell width when that exceeds 98, its origin kept.
std::shared_ptr<NoFocusButtonC1400> panelButton(double x, const std::string& title, ui::Action action);

// The action that runs handler on the panel while the panel lives.
template <class Panel>
ui::Action panelAction(const char* name, const std::shared_ptr<Panel>& panel, void (Panel::*handler)()) {
    std::weak_ptr<Panel> weak = panel;
    return {name, [weak, handler](ui::Responder*) {
                if (auto held = weak.lock()) (held.get()->*handler)();
            }};
}

// An enabled control without a tool tip gets text; a disabled one loses its tool tip.
void refreshToolTip(ui::Control& control, const std::string& text);

}  // namespace adjust
