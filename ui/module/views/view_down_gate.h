// The mouse-down gate of the preview and thumbnail views: a closed gate first posts "VIEW_DOWN"
// (object: the view) so that an owner may check what is being edited and reopen it; if it is still
// closed afterwards, the view reopens it, posts "CONTROL_YES" and swallows the click.
#pragma once

#include <memory>

#include "platform/cf/value.h"
#include "platform/ns/notification_center.h"
#include "platform/ui/event.h"
#include "ui/controls/notification_names.h"

namespace uim {

inline constexpr const char* kViewDown = "VIEW_DOWN";
inline constexpr const char* kEventKey = "event";

// Whether the click may go on. open is the view's gate flag.
inline bool passViewDownGate(const void* view, bool& open) {
    if (open) return true;
    ns::NotificationCenter::defaultCenter().post(kViewDown, view);
    if (open) return true;
    open = true;
    ns::NotificationCenter::defaultCenter().post(qlcommon::kControlYes, view);
    return false;
}

// A userInfo with a copy of the event under "event".
inline cf::Dictionary eventInfo(const ui::Event& e) {
    cf::Dictionary info;
    info.set(kEventKey, cf::Value::object(std::make_shared<ui::Event>(e)));
    return info;
}

}  // namespace uim
