// What the brightness and contrast and the tone curve panels share: the channel items of a colour
// mode, the pictures by name, the Defaults and Close buttons and the tool-tip refresh.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/image.h"
#include "platform/ui/responder.h"
#include "platform/ui/window.h"
#include "ui/controls/no_focus_controls.h"
#include "ui/module/core/localized_string.h"
#include "ui/module/views/image_data_process_panel.h"

namespace adjust::tone {

// The keys of "UserInterface" of the texts both panels show.
inline constexpr const char* kChannelPopupTitle = "CHANNEL_POPUP_TITLE";
inline constexpr const char* kGray = "GRAY";
inline constexpr const char* kMaster = "MASTER";
inline constexpr const char* kRed = "RED";
inline constexpr const char* kGreen = "GREEN";
inline constexpr const char* kBlue = "BLUE";
inline constexpr const char* kRed1400 = "RED_1400";
inline constexpr const char* kGreen1400 = "GREEN_1400";
inline constexpr const char* kBlue1400 = "BLUE_1400";
inline constexpr const char* kDefaultsBtn = "DEFAULTS_BTN";
inline constexpr const char* kCloseBtn = "CLOSE_BTN";
inline constexpr const char* kTTChannelCB = "TT_CHANNELCB";

// The colour-mode codes of the setting models: 0 black and white, 1 and 2 gray, 3 to 5 colour.
inline bool isGrayMode(std::int32_t m) { return m == 1 || m == 2; }
inline bool isColourMode(std::int32_t m) { return m >= 3 && m <= 5; }

// The channel items of a colour mode: "GRAY" alone for gray, "MASTER" and the three colours for
// colour, nothing for any other mode.
std::vector<const char*> channelItemKeys(std::int32_t colorMode, bool is1400);

// The framework's picture of that name (the type may be left out); nullptr when it has none.
std::shared_ptr<ui::Image> picture(const std::string& name);
// A dialog picture view drawing the picture unscaled (empty when there is none).
std::shared_ptr<DlgImageViewC1400> pictureView(const std::string& name, const ui::Rect& frame);

// A small rounded push button with a 10-point title, widened to its title when that is wider.
std::shared_ptr<NoFocusButtonC1400> pushButton(const ui::Rect& frame, const std::string& title, ui::Action action);
// Defaults at the left, Close at its right, on the bottom row.
struct ButtonRow {
    std::shared_ptr<NoFocusButtonC1400> defaults, close;
};
ButtonRow defaultsAndClose(const std::string& defaultsTitle, ui::Action defaults, const std::string& closeTitle,
                           ui::Action close);

// An action that runs fn on the panel while it lives.
template <class Panel>
ui::Action panelAction(std::weak_ptr<ui::WindowDelegate> weak, const char* name, void (Panel::*fn)()) {
    return ui::Action{name, [weak, fn](ui::Responder*) {
                          if (auto held = weak.lock()) (static_cast<Panel*>(held.get())->*fn)();
                      }};
}

// The floating panel window of a tone panel with its content view: titled, closable, a utility
// window, resizable (for the zoom button) when zoomable; without the zoom button the zoom and
// miniaturise buttons get an empty frame.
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

// An enabled control without a tool tip gets the text; a disabled one loses its tool tip.
void refreshToolTip(ui::View& control, bool enabled, const std::string& text);

}  // namespace adjust::tone
