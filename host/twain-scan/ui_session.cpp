#include "host/twain-scan/ui_session.h"

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/ns/run_loop.h"
#include "platform/ui/application.h"
#include "platform/ui/pop_up_button.h"
#include "platform/ui/testing/driver.h"
#include "platform/ui/testing/finder.h"

namespace twain_scan {

namespace {

constexpr std::size_t kMaxScriptBytes = 1 << 20;
// With a display the user may take as long as they like.
constexpr double kDisplayWaitSeconds = 24 * 3600.0;

ui::Window* keyWindow() { return ui::App().keyWindow(); }

}  // namespace

UISession::UISession(const std::string& scriptPath, std::string* error) {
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
    std::ifstream in(scriptPath, std::ios::binary);
    if (!in) {
        *error = "cannot read " + scriptPath;
        return;
    }
    std::ostringstream text;
    text << in.rdbuf();
    if (text.str().size() > kMaxScriptBytes) {
        *error = scriptPath + " is larger than " + std::to_string(kMaxScriptBytes) + " bytes";
        return;
    }
    script_ = parseUIScript(text.str());
    if (!script_.error.empty()) {
        *error = scriptPath + ": " + script_.error;
        return;
    }
    driver_ = std::make_unique<ui::testing::Driver>();
    driver_->setStallHandler([](const std::string& why) { std::fprintf(stderr, "twain-scan: the window stalled: %s\n", why.c_str()); });
}

UISession::~UISession() = default;

bool UISession::perform(const UIAction& a, std::string* error) {
    ui::testing::Driver& d = *driver_;
    const auto fail = [&](const std::string& why) {
        *error = "script line " + std::to_string(a.line) + ": " + why;
        return false;
    };
    ui::Window* w = keyWindow();
    switch (a.kind) {
    case UIAction::Kind::ClickTitle:
    case UIAction::Kind::ClickTag:
    case UIAction::Kind::ClickToolTip: {
        if (!w) return fail("no window to click in");
        ui::View* v = a.kind == UIAction::Kind::ClickTitle ? ui::testing::Finder::byTitle(w, a.text)
                      : a.kind == UIAction::Kind::ClickTag ? ui::testing::Finder::byTag(w, a.number)
                                                           : ui::testing::Finder::byToolTip(w, a.text);
        if (!v) return fail("nothing to click: " + a.text);
        d.advance(1.0);  // never a double click of the last one
        d.click(w, ui::testing::Finder::centre(v));
        return true;
    }
    case UIAction::Kind::Choose: {
        if (!w) return fail("no window to choose in");
        auto* popUp = dynamic_cast<ui::PopUpButton*>(ui::testing::Finder::byTitle(w, a.text));
        if (!popUp) return fail("no pop-up showing " + a.text);
        if (a.number >= popUp->numberOfItems()) return fail("the pop-up has no item " + std::to_string(a.number));
        d.choose(popUp, a.number);
        return true;
    }
    case UIAction::Kind::Type:
        d.type(a.text);
        return true;
    case UIAction::Kind::WaitIdle:
        d.runUntilIdle();
        return true;
    case UIAction::Kind::WaitSeconds: {
        // Real time: what other threads post to the main thread is run as it comes.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(a.number);
        while (std::chrono::steady_clock::now() < end) {
            d.runUntilIdle();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        d.runUntilIdle();
        return true;
    }
    case UIAction::Kind::WaitWindow:
        d.runUntilIdle();
        if (!ui::testing::Finder::windowTitled(a.text)) return fail("no window titled " + a.text);
        return true;
    case UIAction::Kind::Snapshot:
        d.runUntilIdle();
        if (!w) return fail("no window to take");
        if (!d.backend().writePNG(w->windowNumber(), a.text)) return fail("cannot write " + a.text);
        return true;
    }
    return fail("unknown action");
}

bool UISession::runUntil(const std::function<bool()>& arrived, std::string* error) {
    if (display_) {
        ns::RunLoop::main().runUntil(arrived, kDisplayWaitSeconds);
        if (arrived()) return true;
        *error = "the source asked for nothing";
        return false;
    }
    if (!driver_) {
        *error = "no window session";
        return false;
    }
    driver_->runUntilIdle();
    if (arrived()) return true;
    while (next_ < script_.actions.size()) {
        if (!perform(script_.actions[next_++], error)) return false;
        driver_->runUntilIdle();
        if (arrived()) return true;
    }
    *error = "the script ended before the source asked for a transfer or to be closed";
    return false;
}

}  // namespace twain_scan
