// What the floating panels' tests share: a panel that logs the types of the events its filter is
// given, and a log of the names of a panel's posts.
#pragma once

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/ns/notification_center.h"
#include "platform/ui/event.h"
#include "ui/controls/notification_names.h"

namespace qlcommon::testing {

// Logs the types of the events its filter is given, before the panel's own filter.
template <class Panel>
class EventTypeLoggingPanel : public Panel {
public:
    using Panel::Panel;
    std::vector<int> types;
    void sendEvent(const ui::Event& e) override {
        types.push_back(e.type());
        Panel::sendEvent(e);
    }
};

using PostLog = std::vector<std::string>;

// Appends to log the name of each of these posts with panel as object; the observer is owner.
inline void logPanelPosts(const void* owner, const void* panel, std::initializer_list<const char*> names,
                          PostLog& log) {
    for (const char* name : names)
        ns::NotificationCenter::defaultCenter().addObserver(
            owner, name, panel, [&log](const ns::Notification& n) { log.push_back(n.name); });
}

inline int countPosts(const PostLog& log, const std::string& name) {
    return static_cast<int>(std::count(log.begin(), log.end(), name));
}

// How many "FINAL_REFLESH" posts step adds to log.
inline int refreshesAfter(const PostLog& log, const std::function<void()>& step) {
    const int before = countPosts(log, kFinalReflesh);
    step();
    return countPosts(log, kFinalReflesh) - before;
}

}  // namespace qlcommon::testing
