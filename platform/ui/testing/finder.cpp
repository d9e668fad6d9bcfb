#include "platform/ui/testing/finder.h"

#include <cstdio>
#include <sstream>

#include "platform/ui/application.h"
#include "platform/ui/graphics_context.h"

namespace ui::testing {

namespace {

void walk(View* v, const std::function<bool(View*)>& match, std::vector<View*>& out) {
    if (!v) return;
    if (match(v)) out.push_back(v);
    for (const auto& s : v->subviews()) walk(s.get(), match, out);
}

std::vector<Window*> searched(Window* w) {
    if (w) return {w};
    std::vector<Window*> all = Application::sharedApplication().orderedWindows();
    for (Window* x : Application::sharedApplication().windows()) {
        if (std::find(all.begin(), all.end(), x) == all.end()) all.push_back(x);
    }
    return all;
}

std::string quoted(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", c);
                out += buf;
            } else {
                out += c;
            }
        }
    }
    return out + "\"";
}

std::string rect(const Rect& r) {
    char buf[128];
    std::snprintf(buf, sizeof buf, "[%g, %g, %g, %g]", r.minX(), r.minY(), r.width(), r.height());
    return buf;
}

void dumpView(View* v, std::ostringstream& out, int depth) {
    const std::string pad(static_cast<std::size_t>(depth) * 2, ' ');
    out << pad << "{\"class\": " << quoted(v->className()) << ", \"frame\": " << rect(v->frame());
    if (v->isHidden()) out << ", \"hidden\": true";
    if (v->isFlipped()) out << ", \"flipped\": true";
    if (v->tag() != 0) out << ", \"tag\": " << v->tag();
    if (!v->title().empty()) out << ", \"title\": " << quoted(v->title());
    if (const Action* a = v->action(); a && !a->name.empty()) out << ", \"action\": " << quoted(a->name);
    if (!v->toolTip().empty()) out << ", \"toolTip\": " << quoted(v->toolTip());
    if (!v->identifier().empty()) out << ", \"identifier\": " << quoted(v->identifier());
    if (v->window() && v->window()->firstResponder() == v) out << ", \"firstResponder\": true";
    if (!v->subviews().empty()) {
        out << ", \"subviews\": [\n";
        bool first = true;
        for (const auto& s : v->subviews()) {
            if (!first) out << ",\n";
            first = false;
            dumpView(s.get(), out, depth + 1);
        }
        out << "\n" << pad << "]";
    }
    out << "}";
}

}  // namespace

std::vector<View*> Finder::all(Window* w, const std::function<bool(View*)>& match) {
    std::vector<View*> out;
    for (Window* x : searched(w)) walk(x->contentView(), match, out);
    return out;
}

View* Finder::first(Window* w, const std::function<bool(View*)>& match) {
    auto found = all(w, match);
    return found.empty() ? nullptr : found.front();
}

View* Finder::byTag(Window* w, int tag) {
    return first(w, [&](View* v) { return v->tag() == tag; });
}

View* Finder::byTitle(Window* w, const std::string& title) {
    return first(w, [&](View* v) { return v->title() == title; });
}

View* Finder::byToolTip(Window* w, const std::string& tip) {
    return first(w, [&](View* v) { return v->toolTip() == tip; });
}

View* Finder::byIdentifier(Window* w, const std::string& id) {
    return first(w, [&](View* v) { return v->identifier() == id; });
}

View* Finder::byAction(Window* w, const std::string& name) {
    return first(w, [&](View* v) {
        const Action* a = v->action();
        return a && a->name == name;
    });
}

View* Finder::byClass(Window* w, const std::string& className) {
    return first(w, [&](View* v) { return v->className() == className; });
}

View* Finder::atPoint(Window* w, const Point& p) {
    if (!w || !w->contentView()) return nullptr;
    return w->contentView()->hitTest(p);
}

Point Finder::centre(View* v) {
    const Rect b = v->bounds();
    return v->convertPointToView(Point{b.midX(), b.midY()}, nullptr);
}

Window* Finder::windowTitled(const std::string& title) {
    for (Window* w : searched(nullptr)) {
        if (w->title() == title) return w;
    }
    return nullptr;
}

std::string Dump::window(Window* w) {
    std::ostringstream out;
    Application& app = Application::sharedApplication();
    out << "{\"window\": " << w->windowNumber() << ", \"class\": " << quoted(w->className())
        << ", \"title\": " << quoted(w->title()) << ", \"frame\": " << rect(w->frame()) << ", \"level\": " << w->level()
        << ", \"visible\": " << (w->isVisible() ? "true" : "false") << ", \"key\": " << (w->isKeyWindow() ? "true" : "false");
    if (app.modalWindow() == w) out << ", \"modal\": true";
    if (w->contentView()) {
        out << ",\n \"content\":\n";
        dumpView(w->contentView(), out, 1);
    }
    out << "}";
    return out.str();
}

std::string Dump::tree() {
    std::ostringstream out;
    out << "{\"modalDepth\": " << Application::sharedApplication().modalDepth() << ", \"windows\": [\n";
    bool first = true;
    for (Window* w : searched(nullptr)) {
        if (!first) out << ",\n";
        first = false;
        out << window(w);
    }
    out << "\n]}";
    return out.str();
}

DrawRecorder::DrawRecorder() {
    GraphicsContext::setDrawTap([this](const DrawOp& op) { ops_.push_back(op); });
}

DrawRecorder::~DrawRecorder() { GraphicsContext::setDrawTap({}); }

std::vector<DrawOp> DrawRecorder::ofKind(const std::string& kind) const {
    std::vector<DrawOp> out;
    for (const auto& op : ops_) {
        if (op.kind == kind) out.push_back(op);
    }
    return out;
}

}  // namespace ui::testing
