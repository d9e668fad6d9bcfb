#include "ui/controls/mouse_down_gate.h"

#include "platform/ns/notification_center.h"

namespace qlcommon {

void MouseDownGate::mouseDown(const void* control, const char* announcement, const char* swallowName, After after,
                              const std::function<void()>& base) {
    auto& center = ns::NotificationCenter::defaultCenter();
    if (announcement) center.post(announcement, control);
    // Read after the post: an observer may have closed the gate during it.
    const bool swallowed = !open_;
    if (swallowed) {
        open_ = true;
    } else if (base) {
        base();
    }
    if (swallowed || after == After::EveryClick) center.post(swallowName, control);
}

}  // namespace qlcommon
