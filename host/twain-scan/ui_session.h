// The source's window in twain-scan (--ui): the toolkit's application loop runs while the source
// is enabled, until the source signals a page ready or asks to be closed. With the headless
// backend (the default) a --ui-script drives the window through the toolkit's test driver; with a
// display (QL_UI_BACKEND=x11) the user does.
//
// Window-less (--no-ui with --ui-script), the source shows no window of its own but its messages
// come up as windows because a driver is attached; the script's actions run in every turn of the
// main loop that is about to wait (the host's waits, the source's event pumps, a message's modal
// run), in real time.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "host/twain-scan/ui_script.h"
#include "host/twain-scan/window_session.h"

namespace ui {
class View;
class Window;
}  // namespace ui
namespace ui::testing {
class Driver;
}

namespace twain_scan {

// Whether a window of the source is up on a display now (its user may take their time there).
bool displayShowsSourceWindow();

class UISession final : public WindowSession {
public:
    // Before the source is enabled, so that its windows open on the session's backend. error is
    // set (and the session unusable) when the script cannot be read.
    UISession(const std::string& scriptPath, std::string* error);
    // Window-less.
    struct WindowLess {};
    UISession(WindowLess, const std::string& scriptPath, std::string* error);
    ~UISession() override;
    UISession(const UISession&) = delete;
    UISession& operator=(const UISession&) = delete;

    // Runs the window until arrived() answers true (after each action, and while the loop waits).
    // False and a reason when the script ended, an action failed, or nothing can make it arrive.
    bool runUntil(const std::function<bool()>& arrived, std::string* error) override;

    // The last runUntil answered false because the script had no more actions (the user of a
    // scripted session is done), not because an action failed.
    bool scriptEnded() const override { return ended_; }
    // After a job: whether the user may still do something in the window (a display's user
    // always may; a script when an input is left in it), so that the source stays enabled.
    bool wantsMore() const override;

    // Window-less: why the script did not run to its end ("" when it did).
    std::string unfinished() const override;

    // The text of the last message the source showed for a device error (one that carries its
    // detail numbers, "n.n.n") since the last call, on one line; none when there was none. The
    // source closes its window after such an error, as after its Close button: this tells them
    // apart.
    std::optional<std::string> takeSourceError() override;

private:
    // Taken: an input, counted as done before it is delivered (the modal session it may open
    // runs the next actions from within it).
    enum class Step { Done, NotYet, Failed, Taken };
    bool readScript(const std::string& scriptPath, std::string* error);
    bool perform(const UIAction& action, std::string* error);
    Step performWindowLess(const UIAction& action);
    // The groups of actions of each run; the window-less ones answer what became of the action,
    // the windowed ones why it failed, or nothing.
    Step failWindowLess(const UIAction& action, const std::string& why);
    Step clickWindowLess(ui::Window* w, const UIAction& action);
    Step waitWindowLess(ui::Window* w, const UIAction& action);
    Step pointWindowLess(ui::Window* w, const UIAction& action);
    Step recordWindowLess(ui::Window* w, const UIAction& action);
    std::optional<std::string> clickControl(ui::Window* w, const UIAction& action);
    std::optional<std::string> clickTab(const UIAction& action);
    std::optional<std::string> chooseItem(ui::Window* w, const UIAction& action);
    std::optional<std::string> waitInWindow(ui::Window* w, const UIAction& action);
    std::optional<std::string> waitForWorkDone();
    std::optional<std::string> pointInWindow(ui::Window* w, const UIAction& action);
    std::optional<std::string> recordWindow(ui::Window* w, const UIAction& action);
    // One turn of a modal session of the windowed run: the next actions until one input is given;
    // true when something was done.
    bool modalTurn();
    // drag and move in view v of window w; move reports the cursor shown then.
    void pointerAction(ui::Window* w, ui::View* v, const UIAction& action);
    void pump();

    std::unique_ptr<ui::testing::Driver> driver_;
    UIScript script_;
    std::size_t next_ = 0;
    bool display_ = false;
    bool ended_ = false;
    int observer_ = -1;
    bool pumping_ = false;
    int pumpingModalDepth_ = 0;  // the modal depth the running pump began at
    // When the window-less "wait seconds" under way ends.
    std::optional<std::chrono::steady_clock::time_point> waitEnds_;
    std::string failure_;
    // What runUntil waits for, while it runs: a long wait ends early once it holds.
    const std::function<bool()>* arrived_ = nullptr;
    std::optional<std::chrono::steady_clock::time_point> notYetSince_;
    void noteMessageWindow();
    std::optional<std::string> sourceError_;
};

}  // namespace twain_scan
