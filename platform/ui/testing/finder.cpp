/*
 * Turns the application's live windows into what tests work with: pointers to views that satisfy a
 * predicate, and JSON text of the view trees. The lookups walk content views and gather matches;
 * the named finders only supply the predicate. Dumps go through string streams, with nested views
 * indented by depth. Draw recording stands apart and collects operations through a tap on the
 * graphics context. Results are plain pointers that own nothing, so they are good only while the
 * view tree stands.
 */
#include "platform/ui/testing/finder.h"

#include <cstdio>
#include <sstream>

#include "platform/ui/application.h"
#include "platform/ui/button.h"
#include "platform/ui/date_picker.h"
#include "platform/ui/graphics_context.h"
#include "platform/ui/matrix.h"
#include "platform/ui/pop_up_button.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/slider.h"
#include "platform/ui/tab_view.h"
#include "platform/ui/table_view.h"
#include "platform/ui/text_field.h"

namespace ui::testing {

namespace {

// Preorder: a view is added before its subviews, so an enclosing view precedes a nested one that
// also matches. A null view, such as a missing content view, adds nothing. match runs while the
// subview list is being iterated, so it must not add or remove views.
void walk(View* v, const std::function<bool(View*)>& match, std::vector<View*>& out) {
    if (!v) return;
    if (match(v)) out.push_back(v);
    for (const auto& s : v->subviews()) walk(s.get(), match, out);
}

// With null, the ordered windows come first, then the ones the application holds that the ordered
// list leaves out, without repeats: ordered {B, A} and windows {A, B, C} give B, A, C.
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

std::string number(double v) {
    char buf[64];
    // %g keeps six significant digits, so 0.12345678 prints as 0.123457, and noise in the last
    // bits of a double seldom changes a dump.
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

// What each kind of control shows: its state, value, items or selection.
void controlState(View* v, std::ostringstream& out) {
    // Each fragment starts with a comma, so this must run after the caller has written a first
    // key.
    auto* control = dynamic_cast<Control*>(v);
    if (control && !control->isEnabled()) out << ", \"enabled\": false";
    // The first cast that succeeds ends the chain. A class derived from another one listed has to
    // be tested before its base, or the base's branch would take it.
    if (auto* p = dynamic_cast<PopUpButton*>(v)) {
        out << ", \"items\": [";
        for (int i = 0; i < p->numberOfItems(); ++i) {
            MenuItem* item = p->itemAtIndex(i);
            out << (i ? ", " : "") << (item->isSeparatorItem() ? std::string("\"-\"") : quoted(item->title()));
        }
        out << "], \"selected\": " << p->indexOfSelectedItem();
        if (p->pullsDown()) out << ", \"pullsDown\": true";
    } else if (auto* b = dynamic_cast<Button*>(v)) {
        out << ", \"buttonType\": " << b->buttonCell()->buttonType() << ", \"state\": " << b->state();
        if (!b->keyEquivalent().empty()) out << ", \"keyEquivalent\": " << quoted(b->keyEquivalent());
    } else if (auto* f = dynamic_cast<TextField*>(v)) {
        out << ", \"text\": " << quoted(f->stringValue()) << ", \"editable\": " << (f->isEditable() ? "true" : "false");
        if (f->currentEditor()) out << ", \"editing\": true";
    } else if (auto* m = dynamic_cast<Matrix*>(v)) {
        out << ", \"rows\": " << m->numberOfRows() << ", \"selectedRow\": " << m->selectedRow();
    } else if (auto* s = dynamic_cast<Slider*>(v)) {
        out << ", \"value\": " << number(s->doubleValue());
    } else if (auto* st = dynamic_cast<Stepper*>(v)) {
        out << ", \"value\": " << number(st->doubleValue());
    } else if (auto* d = dynamic_cast<DatePicker*>(v)) {
        out << ", \"time\": " << d->minutesOfDay();
    } else if (auto* t = dynamic_cast<TableView*>(v)) {
        out << ", \"rows\": " << t->numberOfRows() << ", \"selectedRow\": " << t->selectedRow();
    } else if (auto* sc = dynamic_cast<Scroller*>(v)) {
        out << ", \"value\": " << number(sc->doubleValue()) << ", \"knobProportion\": " << number(sc->knobProportion());
    } else if (auto* tab = dynamic_cast<TabView*>(v)) {
        out << ", \"selectedTab\": " << tab->indexOfSelectedTabViewItem();
    } else if (auto* clip = dynamic_cast<ClipView*>(v)) {
        out << ", \"offset\": " << rect(clip->bounds());
    }
}

void dumpView(View* v, std::ostringstream& out, int depth) {
    const std::string pad(static_cast<std::size_t>(depth) * 2, ' ');
    // Class and frame are written for every view; the keys that follow appear only when set, so a
    // missing tag means 0 and a missing hidden means visible by its own flag.
    out << pad << "{\"class\": " << quoted(v->className()) << ", \"frame\": " << rect(v->frame());
    if (v->isHidden()) out << ", \"hidden\": true";
    if (v->isFlipped()) out << ", \"flipped\": true";
    if (v->tag() != 0) out << ", \"tag\": " << v->tag();
    if (!v->title().empty()) out << ", \"title\": " << quoted(v->title());
    if (const Action* a = v->action(); a && !a->name.empty()) out << ", \"action\": " << quoted(a->name);
    if (!v->toolTip().empty()) out << ", \"toolTip\": " << quoted(v->toolTip());
    if (!v->identifier().empty()) out << ", \"identifier\": " << quoted(v->identifier());
    if (v->window() && v->window()->firstResponder() == v) out << ", \"firstResponder\": true";
    controlState(v, out);
    if (!v->subviews().empty()) {
        out << ", \"subviews\": [\n";
        bool first = true;
        for (const auto& s : v->subviews()) {
            // The separator goes before each subview but the first, since JSON allows no trailing
            // comma.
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

// Collects every match before taking the front one, so match is called on the whole tree even
// after a hit. No match gives null.
View* Finder::first(Window* w, const std::function<bool(View*)>& match) {
    auto found = all(w, match);
    return found.empty() ? nullptr : found.front();
}

// Tags need not be unique: the first in walk order wins, a parent before its subviews.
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
        // A view without an action never matches, not even an empty name.
        const Action* a = v->action();
        return a && a->name == name;
    });
}

View* Finder::byClass(Window* w, const std::string& className) {
    return first(w, [&](View* v) { return v->className() == className; });
}

// Here a null window gives null; it does not mean all windows as it does in the lookups above.
View* Finder::atPoint(Window* w, const Point& p) {
    if (!w || !w->contentView()) return nullptr;
    return w->contentView()->hitTest(p);
}

Point Finder::centre(View* v) {
    // Taken from the bounds, not the frame, because the conversion starts in the view's own
    // coordinates. Bounds at (10, 20) sized 100 by 40 give (60, 40) before converting, so a
    // scrolled origin is accounted for.
    const Rect b = v->bounds();
    return v->convertPointToView(Point{b.midX(), b.midY()}, nullptr);
}

// When titles repeat, the frontmost ordered window wins.
Window* Finder::windowTitled(const std::string& title) {
    for (Window* w : searched(nullptr)) {
        if (w->title() == title) return w;
    }
    return nullptr;
}

// w must not be null, unlike in Dump::view, where null gives an empty string.
std::string Dump::window(Window* w) {
    std::ostringstream out;
    Application& app = Application::sharedApplication();
    out << "{\"window\": " << w->windowNumber() << ", \"class\": " << quoted(w->className())
        << ", \"title\": " << quoted(w->title()) << ", \"frame\": " << rect(w->frame()) << ", \"level\": " << w->level()
        << ", \"visible\": " << (w->isVisible() ? "true" : "false")
        << ", \"key\": " << (w->isKeyWindow() ? "true" : "false");
    if (app.modalWindow() == w) out << ", \"modal\": true";
    if (w->contentView()) {
        out << ",\n \"content\":\n";
        dumpView(w->contentView(), out, 1);
    }
    out << "}";
    return out.str();
}

std::string Dump::view(View* v) {
    std::ostringstream out;
    if (v) dumpView(v, out, 0);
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
    // The tap captures this, so the recorder has to stay at one address while it is installed.
    GraphicsContext::setDrawTap([this](const DrawOp& op) { ops_.push_back(op); });
}

// Installs an empty tap and does not bring back an earlier one, so recorders are not meant to be
// nested.
DrawRecorder::~DrawRecorder() { GraphicsContext::setDrawTap({}); }

std::vector<DrawOp> DrawRecorder::ofKind(const std::string& kind) const {
    std::vector<DrawOp> out;
    for (const auto& op : ops_) {
        if (op.kind == kind) out.push_back(op);
    }
    return out;
}

}  // namespace ui::testing
