// What the composite widgets share: plain labels, the framework's pictures by name, the one post
// of an action, the caption colour of an enabled state, and letting go of a control that may
// outlive its widget in the creator's views.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/control.h"
#include "platform/ui/font.h"
#include "platform/ui/geometry.h"
#include "platform/ui/image.h"
#include "platform/ui/text_field.h"
#include "ui/controls/no_focus_controls.h"

namespace zez1800::widgets {

// A control anchored to the top of its superview (flexible bottom margin).
inline constexpr unsigned kAnchorTop = ui::ViewMinYMargin;

inline ui::Rect rect(double x, double y, double width, double height) { return ui::Rect(x, y, width, height); }

// No background, no bezel, not editable; the empty text; the font when given.
void makePlainLabel(ui::TextField& field, const std::optional<ui::Font>& font = std::nullopt);
std::shared_ptr<NoFocusTextFieldC1400> plainLabel(const std::optional<ui::Font>& font = std::nullopt);

// The framework's picture of that name; nullptr for a name not given (empty) or not found.
std::shared_ptr<ui::Image> picture(const std::string& name);
// The framework bundle's identifier, as the picture buttons take it.
std::string frameworkIdentifier();

// Posts name with object and no userInfo; nothing without a name.
void post(const char* name, const void* object);
void post(const std::optional<std::string>& name, const void* object);

// The control text colour when enabled, the disabled one otherwise.
void setCaptionColor(ui::TextField& field, bool enabled);

// Clears the target and the action a widget gave its control.
void release(ui::Control& control);

// The captions of a push button whose caption tells its state; a title not given is kept as "".
struct OnOffTitles {
    std::string mOnTitle, mOffTitle;
    void set(const std::optional<std::string>& onTitle, const std::optional<std::string>& offTitle) {
        mOnTitle = onTitle.value_or("");
        mOffTitle = offTitle.value_or("");
    }
    const std::string& of(bool on) const { return on ? mOnTitle : mOffTitle; }
    bool isOn(const std::string& caption) const { return caption == mOnTitle; }
};

}  // namespace zez1800::widgets
