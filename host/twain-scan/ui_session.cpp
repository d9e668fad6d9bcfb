#include "host/twain-scan/ui_session.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>
#include <utility>

#include "platform/ns/notification_center.h"
#include "platform/ns/run_loop.h"
#include "platform/ui/application.h"
#include "platform/ui/control.h"
#include "platform/ui/cursor.h"
#include "platform/ui/image_view.h"
#include "platform/ui/menu_bar.h"
#include "platform/ui/pop_up_button.h"
#include "platform/ui/tab_view.h"
#include "platform/ui/testing/driver.h"
#include "platform/ui/testing/finder.h"

namespace twain_scan {

namespace {

constexpr std::size_t kMaxScriptBytes = 1 << 20;
// The window class of the source's messages.
constexpr const char* kMessageWindowClass = "ZEZ1800_showMessageDialog";
// With a display the user may take as long as they like.
constexpr double kDisplayWaitSeconds = 24 * 3600.0;
// How long an action inside a modal session waits for what it needs before the script fails.
constexpr int kModalWaitSeconds = 120;
// How long "wait done" waits for the window's work to end.
constexpr int kDoneWaitSeconds = 600;

ui::Window* keyWindow() { return ui::App().keyWindow(); }

// Whether a window on screen is masked: the source lays a view over the whole of a window's
// content while work it started runs (a preview, a scan, a tab taking over) and lifts it at the end.
bool working() {
    for (ui::Window* w : ui::App().orderedWindows()) {
        ui::View* content = w->isVisible() ? w->contentView() : nullptr;
        if (!content) continue;
        for (const auto& v : content->subviews())
            if (!v->isHidden() && v->className() == "DisabledViewC1400" && v->frame() == content->bounds()) return true;
    }
    return false;
}

// The windows on screen when a step fails, front to back, the key one marked: what the user would
// have seen instead.
std::string windowList() {
    std::string list = "\n  windows:";
    for (ui::Window* w : ui::App().orderedWindows()) {
        if (!w->isVisible()) continue;
        list += "\n    \"" + w->title() + "\" (" + w->className() + ")";
        if (w == keyWindow()) list += " key";
        if (w == ui::App().modalWindow()) list += " modal";
    }
    return list;
}

// Only what a user could reach: a view inside a hidden tab or box is passed over, so a title or
// tool tip that several tabs share finds the one on screen.
ui::View* findView(ui::Window* w, UIAction::By by, const std::string& text, int tag) {
    if (!w) return nullptr;
    return ui::testing::Finder::first(w, [&](ui::View* v) {
        const bool named = by == UIAction::By::Title        ? v->title() == text
                           : by == UIAction::By::Tag        ? v->tag() == tag
                           : by == UIAction::By::Identifier ? v->identifier() == text
                                                            : v->toolTip() == text;
        return named && !v->isHiddenOrHasHiddenAncestor();
    });
}

UIAction::By clickFinder(UIAction::Kind kind) {
    return kind == UIAction::Kind::ClickTitle ? UIAction::By::Title
           : kind == UIAction::Kind::ClickTag ? UIAction::By::Tag
           : kind == UIAction::Kind::ClickId  ? UIAction::By::Identifier
                                              : UIAction::By::ToolTip;
}

// The pop-up showing title, else the one whose tool tip it is (several pop-ups may show "None").
ui::PopUpButton* findPopUp(ui::Window* w, const std::string& title) {
    if (auto* p = dynamic_cast<ui::PopUpButton*>(findView(w, UIAction::By::Title, title, 0))) return p;
    return dynamic_cast<ui::PopUpButton*>(findView(w, UIAction::By::ToolTip, title, 0));
}

// The shown view of that class for a pointer action: in the key window, else in any window (the
// pointer goes over a main window while a floating panel has the keys).
// The first view of that class on screen in w (any window for nullptr), none hidden above it.
ui::View* shownOfClass(ui::Window* w, const std::string& className) {
    return ui::testing::Finder::first(
        w, [&](ui::View* v) { return v->className() == className && !v->isHiddenOrHasHiddenAncestor(); });
}

ui::View* pointerView(ui::Window* key, const std::string& className) {
    ui::View* v = key ? shownOfClass(key, className) : nullptr;
    return v ? v : shownOfClass(nullptr, className);
}

// Whether a click at p would reach v or a control under it: a window whose controls are covered while it works (a
// redrawn preview, a tab taking over) swallows clicks, and a user waits for it.
bool reaches(ui::Window* w, ui::View* v, const ui::Point& p) {
    ui::View* hit = ui::testing::Finder::atPoint(w, p);
    // A caption drawn over its button hands the click to the button: any control reached will do.
    return hit && (hit == v || hit->isDescendantOf(v) || dynamic_cast<ui::Control*>(hit));
}

// Runs the main loop in real time, as other threads post to it, until ready holds (two minutes
// at most).
bool waitFor(ui::testing::Driver& d, const std::function<bool()>& ready) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!ready()) {
        if (std::chrono::steady_clock::now() >= end) return false;
        d.runUntilIdle();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// The middle of the label of the tab called label, in the window; none when no tab view of the
// window has one. Tab labels are drawn by the tab view, not views of their own.
std::optional<ui::Point> tabLabelPoint(ui::Window* w, const std::string& label) {
    if (!w) return std::nullopt;
    std::optional<ui::Point> at;
    ui::testing::Finder::first(w, [&](ui::View* v) {
        auto* tabs = dynamic_cast<ui::TabView*>(v);
        if (!tabs || v->isHidden()) return false;
        for (int i = 0; i < tabs->numberOfTabViewItems(); ++i) {
            if (tabs->tabViewItemAtIndex(i)->label() != label) continue;
            const ui::Rect r = tabs->labelRect(i);
            at = tabs->convertPointToView(ui::Point{r.midX(), r.midY()}, nullptr);
            return true;
        }
        return false;
    });
    return at;
}

bool showsText(ui::Window* w, const std::string& text) {
    return w && ui::testing::Finder::first(w, [&](ui::View* v) {
               auto* c = dynamic_cast<ui::Control*>(v);
               return c && !v->isHidden() && c->stringValue() == text;
           });
}

bool writeDump(ui::Window* w, const std::string& path) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << ui::testing::Dump::window(w) << "\n";
    return static_cast<bool>(out);
}

// The view's rectangle in its window's snapshot: pixels from the top-left corner of the frame.
bool writeViewRect(ui::Window* w, ui::View* v, const std::string& path) {
    const ui::Rect r = v->convertRectToView(v->bounds(), nullptr);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << r.origin.x << " " << (w->frame().size.height - (r.origin.y + r.size.height)) << " " << r.size.width << " "
        << r.size.height << "\n";
    return static_cast<bool>(out);
}

// view-rect's view: the shown one of that class (a hidden tab keeps its own), else the first.
ui::View* shownViewRectView(ui::Window* w, const std::string& className) {
    ui::View* v = shownOfClass(w, className);
    return v ? v : ui::testing::Finder::byClass(w, className);
}

// A point given as shares of the view's bounds, y from the top.
ui::Point sharePoint(const ui::View& v, double fx, double fy) {
    const ui::Rect b = v.bounds();
    const double y = v.isFlipped() ? b.origin.y + fy * b.size.height : b.origin.y + (1 - fy) * b.size.height;
    return {b.origin.x + fx * b.size.width, y};
}

// move-fraction as the move to the point of v that its shares give.
UIAction asMove(const ui::View& v, const UIAction& a) {
    UIAction move = a;
    const ui::Point p = sharePoint(v, a.x1, a.y1);
    move.kind = UIAction::Kind::Move;
    move.x1 = p.x, move.y1 = p.y;
    return move;
}

// click-fraction: a press and release there, never a double click of the last one.
void clickAtShare(ui::testing::Driver& d, ui::View& v, const UIAction& a) {
    d.advance(1.0);
    d.click(v.window(), v.convertPointToView(sharePoint(v, a.x1, a.y1), nullptr));
}

std::optional<double> valueOf(ui::View* v) {
    if (auto* c = dynamic_cast<ui::Control*>(v)) return c->doubleValue();
    if (auto* p = dynamic_cast<ui::ProgressIndicator*>(v)) return p->doubleValue();
    return std::nullopt;
}

// A message of a device error ends in its detail numbers: "...\r\r30.0.0".
bool endsInDetailNumbers(const std::string& text) {
    std::size_t at = text.size();
    for (int part = 0; part < 3; ++part) {
        const std::size_t end = at;
        while (at > 0 && text[at - 1] >= '0' && text[at - 1] <= '9') --at;
        if (at == end) return false;
        if (part < 2) {
            if (at == 0 || text[at - 1] != '.') return false;
            --at;
        }
    }
    return at > 0 && (text[at - 1] == '\r' || text[at - 1] == '\n');
}

}  // namespace

std::optional<std::string> UISession::takeSourceError() { return std::exchange(sourceError_, std::nullopt); }

void UISession::noteMessageWindow() {
    ui::Window* w = keyWindow();
    if (!w || w->className() != kMessageWindowClass) return;
    std::string text;
    ui::testing::Finder::first(w, [&](ui::View* v) {
        const auto* c = dynamic_cast<ui::Control*>(v);
        if (c && !v->isHiddenOrHasHiddenAncestor() && endsInDetailNumbers(c->stringValue())) text = c->stringValue();
        return !text.empty();
    });
    if (text.empty()) return;
    std::string line;
    for (const char c : text) {
        if (c != '\r' && c != '\n')
            line += c;
        else if (!line.empty() && line.back() != ' ')
            line += ' ';
    }
    sourceError_ = line;
}

UISession::UISession(const std::string& scriptPath, std::string* error) {
    // The source's messages are read as they come up, on either backend.
    ns::NotificationCenter::defaultCenter().addObserver(this, ui::kWindowDidBecomeKeyNotification, nullptr,
                                                        [this](const ns::Notification&) { noteMessageWindow(); });
    const char* backend = std::getenv("QL_UI_BACKEND");
    display_ = backend && std::string(backend) == "x11";
    if (display_) {
        if (!ui::App().useDisplay()) {
            *error = "QL_UI_BACKEND=x11 but no display could be opened";
            display_ = false;
        }
        if (!scriptPath.empty()) *error = "--ui-script runs on the headless backend only";
        return;
    }
    if (scriptPath.empty()) {
        *error = "the headless backend needs --ui-script to drive the window";
        return;
    }
    if (!readScript(scriptPath, error)) return;
    driver_ = std::make_unique<ui::testing::Driver>();
    driver_->setStallHandler(
        [](const std::string& why) { std::fprintf(stderr, "twain-scan: the window stalled: %s\n", why.c_str()); });
    // An action may open a modal session (a message, a dialog): the script's next actions answer
    // it from inside the session, one input a turn, the session's own work (other threads' calls,
    // its timers) running between turns.
    driver_->onModalIdle([this](ui::testing::Driver&) { return modalTurn(); });
}

UISession::UISession(WindowLess, const std::string& scriptPath, std::string* error) {
    const char* backend = std::getenv("QL_UI_BACKEND");
    if (backend && std::string(backend) == "x11") {
        *error = "--ui-script runs on the headless backend only";
        return;
    }
    if (!readScript(scriptPath, error)) return;
    driver_ = std::make_unique<ui::testing::Driver>(ui::testing::Driver::Time::Real);
    driver_->setStallHandler([this](const std::string& why) {
        if (failure_.empty()) failure_ = "a window waited for input the script does not give";
        std::fprintf(stderr, "twain-scan: the window stalled: %s\n", why.c_str());
    });
    observer_ = ns::RunLoop::main().addBeforeWaitingObserver([this](ns::RunLoopModes) { pump(); });
}

UISession::~UISession() {
    ns::NotificationCenter::defaultCenter().removeObserver(this);
    if (observer_ >= 0) ns::RunLoop::main().removeBeforeWaitingObserver(observer_);
}

bool UISession::readScript(const std::string& scriptPath, std::string* error) {
    std::ifstream in(scriptPath, std::ios::binary);
    if (!in) {
        *error = "cannot read " + scriptPath;
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    if (text.str().size() > kMaxScriptBytes) {
        *error = scriptPath + " is larger than " + std::to_string(kMaxScriptBytes) + " bytes";
        return false;
    }
    script_ = parseUIScript(text.str());
    if (!script_.error.empty()) {
        *error = scriptPath + ": " + script_.error;
        return false;
    }
    return true;
}

std::string UISession::unfinished() const {
    if (!failure_.empty()) return failure_;
    if (next_ < script_.actions.size())
        return "script line " + std::to_string(script_.actions[next_].line) + " was never reached";
    return {};
}

void UISession::pump() {
    // An input's delivery may open a modal session (a message the click asks): its turns pump the
    // next actions, which answer it. Otherwise a pump never runs inside another.
    const int modalDepth = ui::App().modalDepth();
    if ((pumping_ && modalDepth <= pumpingModalDepth_) || !failure_.empty()) return;
    const bool outerPumping = pumping_;
    const int outerDepth = pumpingModalDepth_;
    pumping_ = true;
    pumpingModalDepth_ = modalDepth;
    while (next_ < script_.actions.size() && failure_.empty()) {
        const UIAction& a = script_.actions[next_];
        const Step step = performWindowLess(a);
        // One input a turn: the loop delivers it before the next action looks.
        if (step == Step::NotYet || step == Step::Taken) break;
        ++next_;
        if (step == Step::Failed) break;
    }
    pumping_ = outerPumping;
    pumpingModalDepth_ = outerDepth;
}

void UISession::pointerAction(ui::Window* w, ui::View* v, const UIAction& a) {
    ui::testing::Driver& d = *driver_;
    const ui::Point from = v->convertPointToView(ui::Point{a.x1, a.y1}, nullptr);
    if (a.kind == UIAction::Kind::Drag) {
        d.advance(1.0);  // never a double click of the last one
        d.drag(w, from, v->convertPointToView(ui::Point{a.x2, a.y2}, nullptr), 4, a.modifiers);
        return;
    }
    if (a.kind == UIAction::Kind::DragFraction) {
        d.advance(1.0);
        d.drag(w, v->convertPointToView(sharePoint(*v, a.x1, a.y1), nullptr),
               v->convertPointToView(sharePoint(*v, a.x2, a.y2), nullptr), 4, 0);
        return;
    }
    d.moveTo(w, from);
    d.runUntilIdle();
    // The cursor recorder: a cursor by its name (the system's, or the picture's its maker gave it),
    // an unnamed picture by its size and hot spot.
    const ui::Cursor* c = d.backend().cursor();
    std::string shown = "none";
    if (c && !c->name().empty()) {
        shown = c->name();
    } else if (c && c->image()) {
        std::ostringstream s;
        s << "picture " << c->image()->size().width << "x" << c->image()->size().height << " at " << c->hotSpot().x
          << "," << c->hotSpot().y;
        shown = s.str();
    }
    std::fprintf(stderr, "twain-scan: cursor at %s %g %g: %s\n", a.text.c_str(), a.x1, a.y1, shown.c_str());
}

bool UISession::modalTurn() {
    if (!failure_.empty()) return false;
    while (next_ < script_.actions.size()) {
        const UIAction& a = script_.actions[next_];
        const Step step = performWindowLess(a);
        if (step == Step::Taken) {
            notYetSince_.reset();
            return true;
        }
        if (step == Step::Failed) return false;
        if (step == Step::NotYet) {
            // What the action waits for may still come (a window, a view, the end of a test on the
            // device): look again shortly, for a bounded time.
            const auto now = std::chrono::steady_clock::now();
            if (!notYetSince_) notYetSince_ = now;
            if (now - *notYetSince_ > std::chrono::seconds(kModalWaitSeconds)) {
                failure_ = "script line " + std::to_string(a.line) + ": not reached inside the window's session";
                std::fprintf(stderr, "twain-scan: %s\n", failure_.c_str());
                return false;
            }
            // The session's timers run on the driver's clock: it keeps pace with the real wait.
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            driver_->clock().advance(ns::toDuration(0.01));
            return true;
        }
        notYetSince_.reset();
        ++next_;
    }
    return false;
}

UISession::Step UISession::failWindowLess(const UIAction& a, const std::string& why) {
    failure_ = "script line " + std::to_string(a.line) + ": " + why + windowList();
    std::fprintf(stderr, "twain-scan: %s\n", failure_.c_str());
    return Step::Failed;
}

UISession::Step UISession::performWindowLess(const UIAction& a) {
    ui::testing::Driver& d = *driver_;
    ui::Window* w = ui::App().modalWindow() ? ui::App().modalWindow() : keyWindow();
    switch (a.kind) {
    case UIAction::Kind::ClickTitle:
    case UIAction::Kind::ClickTag:
    case UIAction::Kind::ClickToolTip:
    case UIAction::Kind::ClickId:
    case UIAction::Kind::ClickTab:
    case UIAction::Kind::Choose: return clickWindowLess(w, a);
    case UIAction::Kind::Type:
        if (!w) return Step::NotYet;
        ++next_;
        d.type(a.text);
        return Step::Taken;
    case UIAction::Kind::SelectAll:
        if (!w) return Step::NotYet;
        ++next_;
        d.key("a", 0, ui::CommandKeyMask);
        return Step::Taken;
    case UIAction::Kind::WaitIdle:
    case UIAction::Kind::WaitDone:
    case UIAction::Kind::WaitSeconds:
    case UIAction::Kind::WaitWindow:
    case UIAction::Kind::ExpectWindow:
    case UIAction::Kind::ExpectText:
    case UIAction::Kind::WaitValue: return waitWindowLess(w, a);
    case UIAction::Kind::DragTitle:
        if (!w) return Step::NotYet;
        d.dragTitle(w, a.number, a.dy);
        return Step::Done;
    case UIAction::Kind::Drag:
    case UIAction::Kind::Move:
    case UIAction::Kind::DragFraction:
    case UIAction::Kind::MoveFraction:
    case UIAction::Kind::ClickFraction: return pointWindowLess(w, a);
    case UIAction::Kind::Snapshot:
    case UIAction::Kind::Dump:
    case UIAction::Kind::ViewRect: return recordWindowLess(w, a);
    }
    return failWindowLess(a, "unknown action");
}

// The clicks of a message window: an input, taken once the control shows and a click reaches it.
UISession::Step UISession::clickWindowLess(ui::Window* w, const UIAction& a) {
    ui::testing::Driver& d = *driver_;
    if (a.kind == UIAction::Kind::ClickTab) {
        const auto at = tabLabelPoint(w, a.text);
        if (!at || !dynamic_cast<ui::TabView*>(ui::testing::Finder::atPoint(w, *at))) return Step::NotYet;
        d.clock().advance(ns::toDuration(1.0));
        ++next_;
        d.click(w, *at);
        return Step::Taken;
    }
    if (a.kind == UIAction::Kind::Choose) {
        auto* popUp = findPopUp(w, a.text);
        if (!popUp || !reaches(w, popUp, ui::testing::Finder::centre(popUp))) return Step::NotYet;
        if (a.number >= popUp->numberOfItems())
            return failWindowLess(a, "the pop-up has no item " + std::to_string(a.number));
        ++next_;
        d.choose(popUp, a.number);
        return Step::Taken;
    }
    const UIAction::By by = clickFinder(a.kind);
    ui::View* v = findView(w, by, a.text, a.number);
    if (!v || !reaches(w, v, ui::testing::Finder::centre(v))) return Step::NotYet;
    d.clock().advance(ns::toDuration(1.0));  // never a double click of the last one
    ++next_;
    d.click(w, ui::testing::Finder::centre(v));
    return Step::Taken;
}

UISession::Step UISession::waitWindowLess(ui::Window* w, const UIAction& a) {
    switch (a.kind) {
    case UIAction::Kind::WaitDone: return working() ? Step::NotYet : Step::Done;
    case UIAction::Kind::WaitSeconds: {
        const auto now = std::chrono::steady_clock::now();
        if (!waitEnds_) waitEnds_ = now + std::chrono::seconds(a.number);
        if (now < *waitEnds_) return Step::NotYet;
        waitEnds_.reset();
        return Step::Done;
    }
    case UIAction::Kind::WaitWindow:
    case UIAction::Kind::ExpectWindow: return ui::testing::Finder::windowTitled(a.text) ? Step::Done : Step::NotYet;
    case UIAction::Kind::ExpectText:
        // Waited for like a window: inside a modal session for two minutes at most.
        return showsText(w, a.text) ? Step::Done : Step::NotYet;
    case UIAction::Kind::WaitValue: {
        const auto value = valueOf(findView(w, a.by, a.text, a.number));
        return value && *value >= a.threshold ? Step::Done : Step::NotYet;
    }
    default:  // wait idle
        return Step::Done;
    }
}

UISession::Step UISession::pointWindowLess(ui::Window* w, const UIAction& a) {
    if (a.kind == UIAction::Kind::DragFraction) {
        ui::View* v = w ? ui::testing::Finder::byClass(w, a.text) : nullptr;
        if (!v) return Step::NotYet;
        pointerAction(w, v, a);
        return Step::Done;
    }
    ui::View* v = pointerView(w, a.text);
    if (!v) return Step::NotYet;
    if (a.kind == UIAction::Kind::MoveFraction)
        pointerAction(v->window(), v, asMove(*v, a));
    else if (a.kind == UIAction::Kind::ClickFraction)
        clickAtShare(*driver_, *v, a);
    else
        pointerAction(v->window(), v, a);
    return Step::Done;
}

UISession::Step UISession::recordWindowLess(ui::Window* w, const UIAction& a) {
    if (a.kind == UIAction::Kind::ViewRect) {
        ui::View* v = w ? shownViewRectView(w, a.text) : nullptr;
        if (!v) return Step::NotYet;
        if (!writeViewRect(w, v, a.file)) return failWindowLess(a, "cannot write " + a.file);
        return Step::Done;
    }
    if (!w) return Step::NotYet;
    if (a.kind == UIAction::Kind::Snapshot) {
        w->displayIfNeeded();
        if (!driver_->backend().writePNG(w->windowNumber(), a.text)) return failWindowLess(a, "cannot write " + a.text);
    } else if (!writeDump(w, a.text)) {
        return failWindowLess(a, "cannot write " + a.text);
    }
    return Step::Done;
}

bool UISession::perform(const UIAction& a, std::string* error) {
    ui::testing::Driver& d = *driver_;
    const auto fail = [&](const std::string& why) {
        *error = "script line " + std::to_string(a.line) + ": " + why + windowList();
        return false;
    };
    const auto done = [&](const std::optional<std::string>& why) { return why ? fail(*why) : true; };
    ui::Window* w = keyWindow();
    switch (a.kind) {
    case UIAction::Kind::ClickTitle:
    case UIAction::Kind::ClickTag:
    case UIAction::Kind::ClickToolTip:
    case UIAction::Kind::ClickId: return done(clickControl(w, a));
    case UIAction::Kind::ClickTab: return done(clickTab(a));
    case UIAction::Kind::Choose: return done(chooseItem(w, a));
    case UIAction::Kind::Type: d.type(a.text); return true;
    case UIAction::Kind::SelectAll: d.key("a", 0, ui::CommandKeyMask); return true;
    case UIAction::Kind::WaitIdle:
    case UIAction::Kind::WaitDone:
    case UIAction::Kind::WaitSeconds:
    case UIAction::Kind::WaitWindow:
    case UIAction::Kind::ExpectWindow:
    case UIAction::Kind::ExpectText:
    case UIAction::Kind::WaitValue: return done(waitInWindow(w, a));
    case UIAction::Kind::DragTitle:
        if (!w) return fail("no window to drag");
        d.dragTitle(w, a.number, a.dy);
        return true;
    case UIAction::Kind::Drag:
    case UIAction::Kind::Move:
    case UIAction::Kind::DragFraction:
    case UIAction::Kind::MoveFraction:
    case UIAction::Kind::ClickFraction: return done(pointInWindow(w, a));
    case UIAction::Kind::Snapshot:
    case UIAction::Kind::Dump:
    case UIAction::Kind::ViewRect: return done(recordWindow(w, a));
    }
    return fail("unknown action");
}

std::optional<std::string> UISession::clickControl(ui::Window* w, const UIAction& a) {
    if (!w) return "no window to click in";
    ui::testing::Driver& d = *driver_;
    const UIAction::By by = clickFinder(a.kind);
    // Outside a modal session the other windows take clicks too: a floating panel keeps the
    // keys while the main window's toolbar is used. A control that shows only once the
    // window's work ends (a tool tip comes back with the enabling), or a window covered while
    // it works, is waited for; each turn looks again, as windows come and go meanwhile.
    ui::View* v = nullptr;
    ui::Window* target = nullptr;
    bool seen = false;
    const auto ready = [&] {
        w = keyWindow();
        v = w ? findView(w, by, a.text, a.number) : nullptr;
        if (!v && !ui::App().modalWindow()) {
            for (ui::Window* other : ui::App().orderedWindows())
                if (other != w && other->isVisible() && (v = findView(other, by, a.text, a.number))) break;
        }
        if (!v) return false;
        seen = true;
        target = v->window();
        return reaches(target, v, ui::testing::Finder::centre(v));
    };
    if (!waitFor(d, ready)) return (seen ? "covered: " : "nothing to click: ") + a.text;
    d.advance(1.0);  // never a double click of the last one
    d.click(target, ui::testing::Finder::centre(v));
    return std::nullopt;
}

std::optional<std::string> UISession::clickTab(const UIAction& a) {
    ui::testing::Driver& d = *driver_;
    // The tab shows once the window's work ends (a progress sheet is key meanwhile).
    ui::Window* w = nullptr;
    std::optional<ui::Point> at;
    bool seen = false;
    const auto ready = [&] {
        w = keyWindow();
        at = tabLabelPoint(w, a.text);
        if (!at) return false;
        seen = true;
        return dynamic_cast<ui::TabView*>(ui::testing::Finder::atPoint(w, *at)) != nullptr;
    };
    if (!waitFor(d, ready)) return (seen ? "covered: " : "no tab labelled ") + a.text;
    d.advance(1.0);
    d.click(w, *at);
    return std::nullopt;
}

std::optional<std::string> UISession::chooseItem(ui::Window* w, const UIAction& a) {
    if (!w) return "no window to choose in";
    ui::testing::Driver& d = *driver_;
    ui::PopUpButton* popUp = nullptr;
    bool seen = false;
    const auto ready = [&] {
        w = keyWindow();
        popUp = w ? findPopUp(w, a.text) : nullptr;
        if (!popUp) return false;
        seen = true;
        return reaches(w, popUp, ui::testing::Finder::centre(popUp));
    };
    if (!waitFor(d, ready)) return (seen ? "covered: " : "no pop-up showing ") + a.text;
    if (a.number >= popUp->numberOfItems()) return "the pop-up has no item " + std::to_string(a.number);
    d.choose(popUp, a.number);
    return std::nullopt;
}

std::optional<std::string> UISession::waitInWindow(ui::Window* w, const UIAction& a) {
    ui::testing::Driver& d = *driver_;
    switch (a.kind) {
    case UIAction::Kind::WaitDone: return waitForWorkDone();
    case UIAction::Kind::WaitSeconds: {
        // Real time: what other threads post to the main thread is run as it comes.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(a.number);
        while (std::chrono::steady_clock::now() < end) {
            d.runUntilIdle();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        d.runUntilIdle();
        return std::nullopt;
    }
    case UIAction::Kind::WaitWindow:
        // A window that opens once other threads' work is in may come late on a slow machine.
        if (!waitFor(d, [&] { return ui::testing::Finder::windowTitled(a.text) != nullptr; }))
            return "no window titled " + a.text;
        return std::nullopt;
    case UIAction::Kind::ExpectWindow:
        d.runUntilIdle();
        if (!ui::testing::Finder::windowTitled(a.text)) return "no window titled " + a.text;
        return std::nullopt;
    case UIAction::Kind::ExpectText:
        // A result shown when a device's work ends (a test's outcome) is waited for.
        if (!waitFor(d, [&] { return showsText(keyWindow(), a.text); })) return "the window does not show that text";
        return std::nullopt;
    case UIAction::Kind::WaitValue:
        for (int round = 0; round < 600; ++round) {
            const auto value = valueOf(findView(w, a.by, a.text, a.number));
            if (value && *value >= a.threshold) return std::nullopt;
            d.advance(1.0);
        }
        return "the value never reached " + std::to_string(a.threshold);
    default:  // wait idle
        d.runUntilIdle();
        return std::nullopt;
    }
}

std::optional<std::string> UISession::waitForWorkDone() {
    ui::testing::Driver& d = *driver_;
    // The mask must stay off for half a second: the end of one step may start the next.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(kDoneWaitSeconds);
    int quiet = 0;
    while (quiet < 50) {
        d.runUntilIdle();
        if (arrived_ && (*arrived_)()) return std::nullopt;
        quiet = working() ? 0 : quiet + 1;
        if (std::chrono::steady_clock::now() >= end) return "the window's work did not end";
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return std::nullopt;
}

std::optional<std::string> UISession::pointInWindow(ui::Window* w, const UIAction& a) {
    if (a.kind == UIAction::Kind::DragFraction) {
        ui::View* v = w ? ui::testing::Finder::byClass(w, a.text) : nullptr;
        if (!v) return "no view of class " + a.text;
        pointerAction(w, v, a);
        return std::nullopt;
    }
    ui::View* v = pointerView(w, a.text);
    if (!v) return "no view of class " + a.text;
    if (a.kind == UIAction::Kind::MoveFraction)
        pointerAction(v->window(), v, asMove(*v, a));
    else if (a.kind == UIAction::Kind::ClickFraction)
        clickAtShare(*driver_, *v, a);
    else
        pointerAction(v->window(), v, a);
    return std::nullopt;
}

std::optional<std::string> UISession::recordWindow(ui::Window* w, const UIAction& a) {
    ui::testing::Driver& d = *driver_;
    d.runUntilIdle();
    if (a.kind == UIAction::Kind::ViewRect) {
        ui::View* v = w ? shownViewRectView(w, a.text) : nullptr;
        if (!v) return "no view of class " + a.text;
        if (!writeViewRect(w, v, a.file)) return "cannot write " + a.file;
        return std::nullopt;
    }
    if (!w) return "no window to take";
    if (a.kind == UIAction::Kind::Snapshot) {
        if (!d.backend().writePNG(w->windowNumber(), a.text)) return "cannot write " + a.text;
    } else if (!writeDump(w, a.text)) {
        return "cannot write " + a.text;
    }
    return std::nullopt;
}

bool UISession::wantsMore() const {
    if (display_) return true;
    if (!driver_ || !failure_.empty()) return false;
    for (std::size_t i = next_; i < script_.actions.size(); ++i) {
        switch (script_.actions[i].kind) {
        case UIAction::Kind::ClickTitle:
        case UIAction::Kind::ClickTag:
        case UIAction::Kind::ClickToolTip:
        case UIAction::Kind::ClickId:
        case UIAction::Kind::ClickTab:
        case UIAction::Kind::ClickFraction:
        case UIAction::Kind::Choose:
        case UIAction::Kind::Type:
        case UIAction::Kind::SelectAll:
        case UIAction::Kind::Drag:
        case UIAction::Kind::DragFraction: return true;
        default: break;
        }
    }
    return false;
}

bool displayShowsSourceWindow() {
    ui::Application& app = ui::App();
    if (std::strcmp(app.backend().name(), "x11") != 0) return false;
    const std::vector<ui::Window*> shown = app.orderedWindows();
    return std::any_of(shown.begin(), shown.end(), [](ui::Window* w) { return w != ui::MenuBar::window(); });
}

bool UISession::runUntil(const std::function<bool()>& arrived, std::string* error) {
    if (display_) {
        // The user's clicks and keys are dispatched while the host waits.
        if (ui::App().runUntil(arrived, kDisplayWaitSeconds)) return true;
        *error = "the source asked for nothing";
        return false;
    }
    if (!driver_) {
        *error = "no window session";
        return false;
    }
    ended_ = false;
    driver_->runUntilIdle();
    if (arrived()) return true;
    arrived_ = &arrived;
    struct Reset {
        const std::function<bool()>*& p;
        ~Reset() { p = nullptr; }
    } reset{arrived_};
    while (next_ < script_.actions.size()) {
        if (!perform(script_.actions[next_++], error)) return false;
        driver_->runUntilIdle();
        if (!failure_.empty()) {
            *error = failure_;
            return false;
        }
        if (arrived()) return true;
    }
    ended_ = true;
    *error = "the script ended before the source asked for a transfer or to be closed";
    return false;
}

}  // namespace twain_scan
