// What the message window and the network error window share: the text column's width and
// height, the caution icon with the application badge, and the button texts.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/geometry.h"
#include "platform/ui/window.h"

namespace ui {
class Image;
class View;
}  // namespace ui
class NoFocusImageViewC1400;
class NoFocusTextFieldC1400;

namespace mes {

inline constexpr int kMessageWindowLevel = 12;
inline constexpr const char* kUserInterfaceTable = "UserInterface";

struct TextLayout {
    double fieldWidth = 300;
    double fieldHeight = 68;
    double windowWidth = 420;
    double contentHeight = 145;
};

// The text column for the visible screen frame: 300 wide in a 420-point window unless
// "MessageType" is 1, which widens the window to fit the text (at most 90 % of the screen
// less 120, over several lines when longer).
TextLayout layoutText(const std::string& text, std::int32_t messageType, const ui::Rect& visibleFrame);

// The badge picture: with the data source's identifier, its bundle's "CFBundleIconFile" resource;
// without one, the main bundle's ("icns" added unless it ends in it), else the executable's icon.
// nullptr when none is found.
std::shared_ptr<ui::Image> badgeImage(const std::optional<std::string>& dsBundleIdentifier,
                                      const std::string& mainBundlePath, const std::string& executablePath);

struct MessageViews {
    std::shared_ptr<NoFocusImageViewC1400> icon, badge;
    std::shared_ptr<NoFocusTextFieldC1400> text;
};
// The text field at x textX, y 60 and the 64-point caution icon with the 32-point badge, added to
// content.
MessageViews addMessageViews(ui::View* content, const std::string& text, const TextLayout& layout, double textX,
                             std::shared_ptr<ui::Image> badge);

// A text of table "UserInterface" of the data source's bundle (asked for with "UIDSBundleIDPost");
// the key itself without the bundle or the key.
std::string userInterfaceText(const std::string& key);

// Puts w back on the message level whenever it becomes key or updates.
void keepOnMessageLevel(ui::Window* w);

// The message windows' delegate (each window owns one): the level kept.
class MessageLevelDelegate final : public ui::WindowDelegate {
public:
    void windowDidBecomeKey(ui::Window* w) override { keepOnMessageLevel(w); }
    void windowDidUpdate(ui::Window* w) override { keepOnMessageLevel(w); }
};

}  // namespace mes
