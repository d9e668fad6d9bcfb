// The application's life cycle: launching, terminate through the delegate (now, cancel, later),
// the will-terminate notification once, run() returning, termination after the last window
// closes only when the delegate says so, and the reopen question.
#include <gtest/gtest.h>

#include "platform/ns/notification_center.h"
#include "platform/ns/run_loop.h"
#include "platform/ui/application.h"
#include "platform/ui/testing/driver.h"
#include "platform/ui/window.h"

namespace {

using ui::Rect;

// A delegate that logs each question it is asked, in order, and answers from plain fields. A test
// changes reply, afterLastWindow or reopen between calls to steer the application, then compares
// the log.
struct Delegate : ui::ApplicationDelegate {
    std::vector<std::string> log;
    ui::ApplicationTerminateReply reply = ui::TerminateNow;
    bool afterLastWindow = false;
    bool reopen = true;
    void applicationDidFinishLaunching(ui::Application*) override { log.push_back("launched"); }
    ui::ApplicationTerminateReply applicationShouldTerminate(ui::Application*) override {
        log.push_back("shouldTerminate");
        return reply;
    }
    bool applicationShouldTerminateAfterLastWindowClosed(ui::Application*) override {
        log.push_back("afterLastWindow");
        return afterLastWindow;
    }
    bool applicationShouldHandleReopen(ui::Application*, bool visible) override {
        log.push_back(visible ? "reopen visible" : "reopen none");
        return reopen;
    }
};

struct UiLifeCycle : ::testing::Test {
    ui::testing::Driver driver;
    std::shared_ptr<Delegate> delegate = std::make_shared<Delegate>();
    int willTerminate = 0;

    void SetUp() override {
        ui::App().setDelegate(delegate);
        // The observer writes to the delegate's log as well as counting, so one comparison shows
        // that the notification comes after the delegate's answer.
        ns::NotificationCenter::defaultCenter().addObserver(this, ui::kApplicationWillTerminateNotification, nullptr,
                                                            [this](const ns::Notification&) {
                                                                ++willTerminate;
                                                                delegate->log.push_back("willTerminate");
                                                            });
    }
    void TearDown() override {
        // The block captures this, and the default center outlives the fixture, so the observer
        // has to go before the fixture does.
        ns::NotificationCenter::defaultCenter().removeObserver(this);
        ui::App().setDelegate(nullptr);
    }
};

TEST_F(UiLifeCycle, TerminateAsksTheDelegatePostsOnceAndEndsRun) {
    // Launching is told once, when run starts; terminate from inside the loop makes run return.
    ns::RunLoop::main().perform([] { ui::App().terminate(); });
    // The queued terminate is performed by the loop that run starts, which is why "launched" comes
    // before "shouldTerminate" in the log.
    ui::App().run();
    EXPECT_FALSE(ui::App().isRunning());
    EXPECT_TRUE(ui::App().isTerminating());
    EXPECT_EQ(delegate->log, (std::vector<std::string>{"launched", "shouldTerminate", "willTerminate"}));
    ui::App().terminate();  // once terminated, nothing more
    EXPECT_EQ(willTerminate, 1);
}

TEST_F(UiLifeCycle, ACancelKeepsRunningAndALaterAnswerDecides) {
    delegate->reply = ui::TerminateCancel;
    // The loop is not running in this test; terminate puts its question to the delegate all the
    // same.
    ui::App().terminate();
    EXPECT_FALSE(ui::App().isTerminating());
    EXPECT_EQ(willTerminate, 0);

    delegate->reply = ui::TerminateLater;
    ui::App().terminate();
    ui::App().terminate();  // asked already: the delegate is not asked twice
    EXPECT_EQ(willTerminate, 0);
    // A no withdraws the pending request, so the next terminate starts from the beginning and asks
    // again.
    ui::App().replyToApplicationShouldTerminate(false);
    EXPECT_FALSE(ui::App().isTerminating());
    // Drops the entries of the earlier rounds, so the comparison below covers the last request
    // alone.
    delegate->log.clear();
    ui::App().terminate();
    // The delegate still answers TerminateLater, so the request waits until this yes. The yes
    // posts the notification without a second question: one "shouldTerminate" in the log.
    ui::App().replyToApplicationShouldTerminate(true);
    EXPECT_TRUE(ui::App().isTerminating());
    EXPECT_EQ(delegate->log, (std::vector<std::string>{"shouldTerminate", "willTerminate"}));
    EXPECT_EQ(willTerminate, 1);
}

TEST_F(UiLifeCycle, ClosingTheLastWindowTerminatesOnlyWhenTheDelegateSaysSo) {
    auto a = std::make_shared<ui::Window>(Rect(100, 100, 200, 100), ui::TitledWindowMask | ui::ClosableWindowMask);
    auto b = std::make_shared<ui::Window>(Rect(400, 100, 200, 100), ui::TitledWindowMask | ui::ClosableWindowMask);
    a->orderFront();
    b->orderFront();
    // Set to true before the first close, so that a question asked too early would show in the log
    // and could end the application.
    delegate->afterLastWindow = true;
    a->close();  // b is still there
    EXPECT_TRUE(delegate->log.empty());
    delegate->afterLastWindow = false;
    // Now the last window goes: the delegate is asked, answers no, and shouldTerminate is not
    // reached.
    b->close();
    EXPECT_EQ(delegate->log, (std::vector<std::string>{"afterLastWindow"}));
    EXPECT_FALSE(ui::App().isTerminating());

    // The test still owns b, so the closed window can be shown again and closed a second time.
    b->orderFront();
    delegate->afterLastWindow = true;
    delegate->log.clear();
    // Closes through the title button, as a user would. A yes to the first question leads into the
    // ordinary terminate, so shouldTerminate is asked too, and its TerminateNow lets the
    // notification follow.
    driver.clickTitleButton(b.get(), ui::WindowCloseButton);
    EXPECT_EQ(delegate->log, (std::vector<std::string>{"afterLastWindow", "shouldTerminate", "willTerminate"}));
    EXPECT_TRUE(ui::App().isTerminating());
}

TEST_F(UiLifeCycle, ReopenAsksTheDelegateWithTheVisibleWindows) {
    // No window has been shown yet, so the delegate is told false and its default yes comes back.
    EXPECT_TRUE(ui::App().handleReopen());
    auto w = std::make_shared<ui::Window>(Rect(100, 100, 200, 100), ui::TitledWindowMask);
    w->orderFront();
    delegate->reopen = false;
    EXPECT_FALSE(ui::App().handleReopen());
    EXPECT_EQ(delegate->log, (std::vector<std::string>{"reopen none", "reopen visible"}));
    // Without a delegate the answer is yes, although the last delegate said no.
    ui::App().setDelegate(nullptr);
    EXPECT_TRUE(ui::App().handleReopen());
}

}  // namespace
