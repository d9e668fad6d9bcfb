// Lifetimes inside handlers, the main-thread rule, and loops that would wait for nothing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

#include "platform/ui/application.h"
#include "platform/ui/testing/driver.h"
#include "platform/ui/testing/probe_view.h"

namespace {

using ui::Rect;
using ui::testing::Log;
using ui::testing::ProbeView;

// The driver supplies input and the clock; the log is shared with the probe views and with the
// handlers the tests install.
struct UiLifetime : ::testing::Test {
    ui::testing::Driver driver;
    Log log;
};

TEST_F(UiLifetime, AMouseDownThatDropsItsWindowsLastOwnerEndsCleanly) {
    auto holder = std::make_shared<ui::Window>(Rect(100, 100, 300, 200), ui::TitledWindowMask);
    holder->makeKeyAndOrderFront();
    auto v = std::make_shared<ProbeView>(Rect(0, 0, 300, 200), log, "V");
    holder->contentView()->addSubview(v);
    // Raw pointers from here on: a shared_ptr captured by the handler would keep the view or
    // window alive and defeat the test.
    ProbeView* raw = v.get();
    v.reset();  // the window's tree is the view's only owner
    ui::Window* window = holder.get();
    raw->onMouseDown = [&](const ui::Event&) {
        holder->close();
        // The handler captures holder by reference, so this drops the test's own reference and not
        // a copy.
        holder.reset();              // the window's last owner goes inside the handler
        raw->removeFromSuperview();  // and the view leaves its tree
        // Touches the view after its window and its superview have let go, which works only if the
        // dispatch of the event still holds it.
        log.push_back(raw->window() ? "still in a window" : "handler done");
    };
    driver.click(window, {50, 50});
    EXPECT_EQ(log.back(), "handler done");
    // The window may be gone by now, so its old address is only compared, not followed.
    EXPECT_TRUE(ui::App().windows().empty() ||
                std::find(ui::App().windows().begin(), ui::App().windows().end(), window) == ui::App().windows().end());
}

TEST_F(UiLifetime, AWindowCallOffTheMainThreadStopsNamingTheCall) {
    // The threadsafe style runs the test again in a fresh child process, which suits a statement
    // that starts a thread. The window is made inside the statement, so it lives in the child that
    // dies.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            auto w = std::make_shared<ui::Window>(Rect(0, 0, 100, 100), ui::TitledWindowMask);
            std::thread([&] { w->setFrame(Rect(0, 0, 200, 200), false); }).join();
        },
        "Window::setFrame called off the main thread");
}

TEST_F(UiLifetime, AnInputlessModalSessionFailsFastWithTheDumpAndUnwinds) {
    std::string report;
    driver.setStallHandler([&](const std::string& message) { report = message; });
    auto w = std::make_shared<ui::Window>(Rect(100, 100, 300, 200), ui::TitledWindowMask);
    w->setTitle("Waiting");
    // No input is queued, so the session could wait forever; it ends with the aborted response
    // instead, and the stall handler receives the report checked below.
    EXPECT_EQ(ui::App().runModalForWindow(w.get()), ui::kRunAbortedResponse);
    EXPECT_EQ(driver.stallCount(), 1);
    EXPECT_NE(report.find("modal session"), std::string::npos) << report;
    EXPECT_NE(report.find("\"title\": \"Waiting\""), std::string::npos) << report;
    EXPECT_NE(report.find("\"modal\": true"), std::string::npos) << report;

    // A tracking loop waiting for a release that never comes unwinds the same way.
    driver.runUntilIdle();
    auto v = std::make_shared<ProbeView>(Rect(0, 0, 300, 200), log, "V");
    w->contentView()->addSubview(v);
    w->makeKeyAndOrderFront();
    v->onMouseDown = [&](const ui::Event&) {
        // Two ways out: a release, or a null event when the wait is given up. No release is queued
        // here, so it is the null event that leads to "loop left".
        while (auto e = w->nextEventMatchingMask(ui::LeftMouseUpMask)) {
            if (e->type() == ui::LeftMouseUp) break;
        }
        log.push_back("loop left");
    };
    driver.mouseDown(w.get(), {50, 50});
    EXPECT_EQ(log.back(), "loop left");
    // The count adds up over the test: one stall from the modal session and one from the tracking
    // loop.
    EXPECT_EQ(driver.stallCount(), 2);
    EXPECT_FALSE(ui::App().isUnwinding());  // back at the top, loops work again
}

TEST_F(UiLifetime, OutsideTestsAnInputlessHeadlessSessionGetsTheConfiguredAnswerAfterASecond) {
    auto w = std::make_shared<ui::Window>(Rect(100, 100, 300, 200), ui::TitledWindowMask);
    // Without the driver as its test hooks, the application behaves as it does outside tests; they
    // are put back at the end.
    ui::App().setTestHooks(nullptr);
    ::setenv("QL_UI_HEADLESS_ANSWER", "1", 1);
    // Both times are read from the driver's clock, so the wait can be compared with exactly one
    // second.
    const auto start = driver.clock().now();
    // The 1 is the answer set in the environment above, handed back as the session's response.
    EXPECT_EQ(ui::App().runModalForWindow(w.get()), 1);
    EXPECT_EQ(driver.clock().now() - start, std::chrono::seconds(1));
    ::unsetenv("QL_UI_HEADLESS_ANSWER");
    ui::App().setTestHooks(&driver);
}

}  // namespace
