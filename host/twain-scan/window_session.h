// The source's window in twain-scan (--ui, or --ui-script window-less), behind an interface: the
// session and the toolkit it runs on live in a module of their own (twain_scan_ui), loaded the
// first time a window is asked for, so that a window-less scan maps none of the toolkit.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace twain_scan {

class WindowSession {
public:
    virtual ~WindowSession() = default;
    // Runs the window until arrived() answers true; false and a reason when it cannot arrive.
    virtual bool runUntil(const std::function<bool()>& arrived, std::string* error) = 0;
    // The last runUntil answered false because the script had no more actions.
    virtual bool scriptEnded() const = 0;
    // After a job: whether the user may still do something in the window.
    virtual bool wantsMore() const = 0;
    // Window-less: why the script did not run to its end ("" when it did).
    virtual std::string unfinished() const = 0;
    // The text of the last message the source showed for a device error since the last call; none
    // when there was none (the source closes its window after such an error, as after Close).
    virtual std::optional<std::string> takeSourceError() = 0;
};

// A session with the source's window (windowLess false) or for its messages only. Null with error
// set when the script cannot be read or the module cannot be loaded.
std::unique_ptr<WindowSession> openWindowSession(bool windowLess, const std::string& scriptPath, std::string* error);

// Whether a window of the source is up on a display now; false while no session was ever opened.
bool sourceWindowOnDisplay();

}  // namespace twain_scan

// The module's entries, found with dlsym.
extern "C" {
using QLTwainScanOpenWindowProc = twain_scan::WindowSession* (*)(int windowLess, const char* scriptPath,
                                                                 std::string* error);
using QLTwainScanWindowOnDisplayProc = int (*)();
}
