// The source's window in twain-scan (--ui): the toolkit's application loop runs while the source
// is enabled, until the source signals a page ready or asks to be closed. With the headless
// backend (the default) a --ui-script drives the window through the toolkit's test driver; with a
// display (QL_UI_BACKEND=x11) the user does.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "host/twain-scan/ui_script.h"

namespace ui::testing {
class Driver;
}

namespace twain_scan {

class UISession {
public:
    // Before the source is enabled, so that its windows open on the session's backend. error is
    // set (and the session unusable) when the script cannot be read.
    UISession(const std::string& scriptPath, std::string* error);
    ~UISession();
    UISession(const UISession&) = delete;
    UISession& operator=(const UISession&) = delete;

    // Runs the window until arrived() answers true (after each action, and while the loop waits).
    // False and a reason when the script ended, an action failed, or nothing can make it arrive.
    bool runUntil(const std::function<bool()>& arrived, std::string* error);

private:
    bool perform(const UIAction& action, std::string* error);

    std::unique_ptr<ui::testing::Driver> driver_;
    UIScript script_;
    std::size_t next_ = 0;
    bool display_ = false;
};

}  // namespace twain_scan
