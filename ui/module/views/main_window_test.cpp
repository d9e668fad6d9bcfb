// The main window's event filter through scripted events: the closing state, the locked
// title-bar buttons and title bar, the zoom and Option posts, the key-window refusal.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/ns/notification_center.h"
#include "platform/ui/testing/driver.h"
#include "platform/ui/testing/probe_view.h"
#include "ui/module/views/main_window.h"

namespace {

using ui::Point;
using ui::Rect;
using Log = std::vector<std::string>;

struct uim_views_main_window : ::testing::Test {
    ui::testing::Driver driver;
    std::shared_ptr<ZEZ1800_MainWindow> window;
    std::shared_ptr<ui::testing::ProbeView> probe;
    Log log;    // what reaches the content
    Log posts;  // the window's notifications

    void SetUp() override {
        window = std::make_shared<ZEZ1800_MainWindow>(Rect(100, 100, 400, 300));
        window->setAcceptsMouseMovedEvents(true);
        probe = std::make_shared<ui::testing::ProbeView>(Rect(20, 20, 100, 100), log, "probe");
        probe->acceptsFirstResponderAnswer = true;
        window->contentView()->addSubview(probe);
        window->makeKeyAndOrderFront();
        driver.runUntilIdle();
        window->makeFirstResponder(probe.get());
        log.clear();
        for (const char* name : {uim::kMainWindowMouseMovedPost, uim::kZoomBtnOn, uim::kMainWindowOptionKeyDownPost,
                                 uim::kMainWindowOptionKeyUpPost}) {
            ns::NotificationCenter::defaultCenter().addObserver(
                this, name, window.get(), [this](const ns::Notification& n) { posts.push_back(n.name); });
        }
    }
    void TearDown() override { ns::NotificationCenter::defaultCenter().removeObserver(this); }

    void clickAllTitleButtons() {
        driver.clickTitleButton(window.get(), ui::WindowZoomButton);
        driver.clickTitleButton(window.get(), ui::WindowMiniaturizeButton);
        driver.clickTitleButton(window.get(), ui::WindowCloseButton);
    }
};

TEST_F(uim_views_main_window, TheInitialFlags) {
    EXPECT_FALSE(window->getCloseFlg());
    EXPECT_TRUE(window->isEnabled());
    EXPECT_TRUE(window->isEnabledSystemBtn());
    EXPECT_EQ(window->baseWindowLevel(), ui::NormalWindowLevel);
    window->setBaseWindowLevel(ui::FloatingWindowLevel);
    EXPECT_EQ(window->baseWindowLevel(), ui::FloatingWindowLevel);
}

TEST_F(uim_views_main_window, WhileClosingNothingReachesAnythingAndNothingIsPosted) {
    window->setCloseFlg(true);
    EXPECT_TRUE(window->getCloseFlg());
    const Rect frame = window->frame();
    driver.moveTo(window.get(), {50, 50});
    driver.click(window.get(), {50, 50});
    driver.key("a");
    driver.flags(ui::AlternateKeyMask);
    driver.flags(0);
    clickAllTitleButtons();
    driver.dragTitle(window.get(), 40, 40);
    // The window's own mouse-moved post, with no view taking the movement first.
    window->makeFirstResponder(window.get());
    driver.moveTo(window.get(), {70, 70});
    EXPECT_EQ(log, Log{"probe resign"});  // the test's own change of first responder only
    EXPECT_EQ(posts, Log{});
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->isZoomed());
    EXPECT_EQ(window->frame(), frame);

    // Open again, the same input reaches the content and the window.
    window->setCloseFlg(false);
    driver.moveTo(window.get(), {80, 80});
    EXPECT_EQ(posts, (Log{uim::kMainWindowMouseMovedPost}));
    window->makeFirstResponder(probe.get());
    log.clear();
    driver.moveTo(window.get(), {50, 50});
    driver.click(window.get(), {50, 50});
    driver.key("a");
    EXPECT_EQ(log, (Log{"probe moved", "probe accepts?", "probe down (first responder)", "probe up", "probe key a"}));
}

TEST_F(uim_views_main_window, LockedSystemButtonsDoNothingWhileTheContentWorks) {
    for (int lock = 0; lock < 2; ++lock) {
        // Either flag at NO locks the three buttons.
        window->setEnabledSystemBtn(lock != 0);
        window->setEnabled(lock == 0);
        clickAllTitleButtons();
        EXPECT_TRUE(window->isVisible());
        EXPECT_FALSE(window->isZoomed());
        EXPECT_FALSE(window->isMiniaturized());
        EXPECT_TRUE(posts.empty());
        driver.moveTo(window.get(), {50, 50});
        log.clear();
        driver.click(window.get(), {50, 50});
        EXPECT_EQ(log, (Log{"probe accepts?", "probe down (first responder)", "probe up"}));
    }
    window->setEnabled(true);
    window->setEnabledSystemBtn(true);
    driver.clickTitleButton(window.get(), ui::WindowZoomButton);
    EXPECT_EQ(posts, (Log{uim::kZoomBtnOn}));
    EXPECT_TRUE(window->isZoomed());
    driver.clickTitleButton(window.get(), ui::WindowCloseButton);
    EXPECT_FALSE(window->isVisible());
}

TEST_F(uim_views_main_window, ALockedTitleBarCannotBeDragged) {
    const Rect frame = window->frame();
    window->setTitleDownOnOff(false);
    driver.dragTitle(window.get(), 50, -30);
    EXPECT_EQ(window->frame(), frame);
    // The buttons are not the title bar's drag area: zoom still works.
    driver.clickTitleButton(window.get(), ui::WindowZoomButton);
    EXPECT_EQ(posts, (Log{uim::kZoomBtnOn}));
    driver.clickTitleButton(window.get(), ui::WindowZoomButton);  // back to the user frame

    window->setTitleDownOnOff(true);
    driver.dragTitle(window.get(), 50, -30);
    EXPECT_EQ(window->frame().origin, (Point{frame.origin.x + 50, frame.origin.y - 30}));
}

TEST_F(uim_views_main_window, OptionPostsDownOnceAndUpOnce) {
    driver.flags(ui::AlternateKeyMask);
    EXPECT_EQ(posts, (Log{uim::kMainWindowOptionKeyDownPost}));
    driver.flags(0);
    EXPECT_EQ(posts, (Log{uim::kMainWindowOptionKeyDownPost, uim::kMainWindowOptionKeyUpPost}));
}

TEST_F(uim_views_main_window, AWindowThatMayNotBecomeKeyStaysBehindTheKeyWindow) {
    auto other = std::make_shared<ZEZ1800_MainWindow>(Rect(600, 100, 200, 200));
    other->setCanBecomeKeyWindow(false);
    EXPECT_FALSE(other->canBecomeKeyWindow());
    other->makeKeyAndOrderFront();
    driver.runUntilIdle();
    EXPECT_FALSE(other->isKeyWindow());
    EXPECT_TRUE(window->isKeyWindow());
    other->setCanBecomeKeyWindow(true);
    EXPECT_TRUE(other->canBecomeKeyWindow());
}

}  // namespace
