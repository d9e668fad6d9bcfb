// Finding views in windows the way tests name them.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/window.h"

namespace ui::testing {

class Finder {
public:
    // In w (every window front to back when w is null), depth first in subview order.
    static std::vector<View*> all(Window* w, const std::function<bool(View*)>& match);
    static View* first(Window* w, const std::function<bool(View*)>& match);

    static View* byTag(Window* w, int tag);
    static View* byTitle(Window* w, const std::string& title);
    static View* byToolTip(Window* w, const std::string& toolTip);
    static View* byIdentifier(Window* w, const std::string& identifier);
    static View* byAction(Window* w, const std::string& actionName);
    static View* byClass(Window* w, const std::string& className);
    template <class T>
    static T* byType(Window* w) {
        return dynamic_cast<T*>(first(w, [](View* v) { return dynamic_cast<T*>(v) != nullptr; }));
    }
    // The view a click at p (window coordinates) would reach.
    static View* atPoint(Window* w, const Point& p);
    // The centre of v in window coordinates (where a click on it lands).
    static Point centre(View* v);
    static Window* windowTitled(const std::string& title);
};

// The windows and their view trees as JSON, for failure reports.
class Dump {
public:
    static std::string tree();
    static std::string window(Window* w);
    // One view and its subviews, with what each control shows (no window numbers: stable).
    static std::string view(View* v);
};

// Records every drawing operation while it lives.
class DrawRecorder {
public:
    DrawRecorder();
    ~DrawRecorder();
    DrawRecorder(const DrawRecorder&) = delete;
    DrawRecorder& operator=(const DrawRecorder&) = delete;

    const std::vector<DrawOp>& ops() const { return ops_; }
    std::vector<DrawOp> ofKind(const std::string& kind) const;
    void clear() { ops_.clear(); }

private:
    std::vector<DrawOp> ops_;
};

}  // namespace ui::testing
