/*
 * Mirrors the backend's screen list as Screen objects that are rebuilt only when the list changes.
 * Both queries go through current(), so each compares with the backend first.
 */
#include "platform/ui/screen.h"

#include "platform/ui/application.h"

namespace ui {

namespace {
// The backend's screens as Screen objects, kept while they stay the same.
std::vector<std::unique_ptr<Screen>>& current() {
    static std::vector<std::unique_ptr<Screen>> screens;
    auto wanted = Application::sharedApplication().backend().screens();
    bool same = wanted.size() == screens.size();
    for (std::size_t i = 0; same && i < wanted.size(); ++i) {
        // Different sizes leave same false, so the loop never indexes past screens.
        same = screens[i]->frame() == wanted[i].first && screens[i]->visibleFrame() == wanted[i].second;
    }
    if (!same) {
        // This destroys the old objects, so Screen pointers handed out earlier end here.
        screens.clear();
        for (auto& [frame, visible] : wanted) screens.push_back(std::make_unique<Screen>(frame, visible));
    }
    return screens;
}
}  // namespace

Screen* Screen::mainScreen() {
    auto& s = current();
    return s.empty() ? nullptr : s.front().get();
}

std::vector<Screen*> Screen::screens() {
    std::vector<Screen*> out;
    for (auto& s : current()) out.push_back(s.get());
    return out;
}

}  // namespace ui
