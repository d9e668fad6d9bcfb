// The controls every adjustment panel builds the same way: its floating window, its pictures, its
// two buttons at the foot of the background, its texts and the tool tips that follow the controls'
// enabled state.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/control.h"
#include "platform/ui/geometry.h"
#include "platform/ui/image.h"
#include "platform/ui/responder.h"
#include "ui/controls/no_focus_controls.h"
#include "ui/module/base/localized_string.h"
#include "ui/module/views/image_data_process_panel.h"

namespace adjust {

// The colour-mode codes of the setting models: 0 black and white, 1 and 2 gray, 3 to 5 colour.
inline constexpr bool isGrayMode(std::int32_t mode) { return mode == 1 || mode == 2; }
inline constexpr bool isColourMode(std::int32_t mode) { return mode >= 3 && mode <= 5; }

// The framework's picture of that name (the type may be left out); nullptr when it has none.
std::shared_ptr<ui::Image> panelImage(const std::string& name);

// A picture of the framework's bundle, not scaled; a name the bundle does not hold leaves the view
// empty.
std::shared_ptr<DlgImageViewC1400> panelPicture(const std::string& name, const ui::Rect& frame);

// A momentary push button of 98 x 28 at (x, y): rounded bezel, small control size, system font 10;
// it widens to its title's cell width when that exceeds 98, its origin kept. The older layouts put
// some rows a point lower, hence y.
std::shared_ptr<NoFocusButtonC1400> panelButton(double x, const std::string& title, ui::Action action, double y = 4);

// Defaults at the left, Close at its right, on the bottom row.
struct ButtonRow {
    std::shared_ptr<NoFocusButtonC1400> defaults, close;
};
ButtonRow defaultsAndClose(const std::string& defaultsTitle, ui::Action defaults, const std::string& closeTitle,
                           ui::Action close);

// The action that runs handler on the panel while the panel lives.
template <class Panel>
ui::Action panelAction(const char* name, const std::shared_ptr<Panel>& panel, void (Panel::*handler)()) {
    std::weak_ptr<Panel> weak = panel;
    return {name, [weak, handler](ui::Responder*) {
                if (auto held = weak.lock()) (held.get()->*handler)();
            }};
}

// The Defaults and Close row added to background, running the panel's resetBtnClick and
// closeBtnClick while the panel lives.
template <class Panel>
ButtonRow addDefaultsAndClose(ui::View& background, const std::shared_ptr<Panel>& panel,
                              const std::string& defaultsTitle, const std::string& closeTitle) {
    ButtonRow row = defaultsAndClose(defaultsTitle, panelAction("resetBtnClick", panel, &Panel::resetBtnClick),
                                     closeTitle, panelAction("closeBtnClick", panel, &Panel::closeBtnClick));
    background.addSubview(row.defaults);
    background.addSubview(row.close);
    return row;
}

// An enabled control without a tool tip gets text; a disabled one loses its tool tip.
void refreshToolTip(ui::Control& control, const std::string& text);
// The same for a control whose enabled state is kept by the compound control holding it.
void refreshToolTip(ui::View& control, bool enabled, const std::string& text);

// The floating panel window with its content view: titled, closable, a utility window, resizable
// (for the zoom button) when zoomable; without the zoom button the zoom and miniaturise buttons get
// an empty frame.
struct PanelWindow {
    std::shared_ptr<ZEZ1800_ImageDataProcessPanel> window;
    std::shared_ptr<DlgBackViewC1400> contentView;
};
PanelWindow panelWindow(const ui::Size& contentSize, bool zoomable);

// The panel's text lookup in the data source's bundle, which the module names when asked.
class TextLookup {
public:
    // Posts "getDSBundleLocalizePost" with sender as object.
    void adopt(const void* sender);
    // "" when the key or the bundle is missing.
    std::string operator()(const char* key, const char* table) const;

private:
    std::optional<ZEZ1800_QLLocalizedString> mLSobj;
};

}  // namespace adjust
