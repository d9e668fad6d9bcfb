// The floating adjustment panel through scripted events: the title-bar band's "FINAL_REFLESH"
// sequence, the locked close button and title bar, the mouse-moved and Option posts.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ns/notification_center.h"
#include "platform/ui/testing/driver.h"
#include "ui/controls/testing/panel_posts.h"
#include "ui/module/views/image_data_process_panel.h"

namespace {

using ui::Point;
using ui::Rect;
using Log = std::vector<std::string>;

constexpr unsigned kAllButtons =
    ui::TitledWindowMask | ui::ClosableWindowMask | ui::MiniaturizableWindowMask | ui::ResizableWindowMask;

using LoggedPanel = qlcommon::testing::EventTypeLoggingPanel<ZEZ1800_ImageDataProcessPanel>;

struct uim_views_adjustment_panel : ::testing::Test {
    ui::testing::Driver driver;
    std::shared_ptr<LoggedPanel> panel;
    Log posts;

    void SetUp() override {
        panel = std::make_shared<LoggedPanel>(Rect(100, 100, 300, 200), kAllButtons);
        panel->setAcceptsMouseMovedEvents(true);
        panel->makeKeyAndOrderFront();
        driver.runUntilIdle();
        qlcommon::testing::logPanelPosts(
            this, panel.get(),
            {qlcommon::kFinalReflesh, qlcommon::kFloatingPanelMouseMovedPost, uim::kToneCurveDlgMouseMoved,
             qlcommon::kFloatingPanelOptionKeyDownPost, qlcommon::kFloatingPanelOptionKeyUpPost},
            posts);
    }
    void TearDown() override { ns::NotificationCenter::defaultCenter().removeObserver(this); }

    int count(const std::string& name) const { return qlcommon::testing::countPosts(posts, name); }
    int refreshesAfter(const std::function<void()>& step) { return qlcommon::testing::refreshesAfter(posts, step); }
};

TEST_F(uim_views_adjustment_panel, TheButtonBandAsksForARedrawAtEveryMoveAndOnceOnEachWayOut) {
    ui::Window* w = panel.get();
    const Rect zoom = panel->standardWindowButton(ui::WindowZoomButton)->frame();
    panel->setFinalZoomRect(zoom);
    const double barY = zoom.midY();
    struct Step {
        Point at;
        bool screen;  // at is a screen point outside the panel
        int refreshes;
    };
    const Step steps[] = {
        {{150, 100}, false, 0},  // content
        {{20, barY}, false, 1},
        {{40, barY}, false, 1},               // every move in the band
        {{zoom.maxX() - 1, barY}, false, 1},  // its right end
        {{150, 100}, false, 1},
        {{160, 90}, false, 0},  // into the content, once
        {{20, barY}, false, 1},
        {{zoom.maxX() + 5, barY}, false, 1},  // out along the title bar
        {{250, barY}, false, 0},
        {{20, barY}, false, 1},
        {{1000, 700}, true, 1},  // out of the panel
        {{1010, 700}, true, 0},
    };
    for (const Step& s : steps) {
        EXPECT_EQ(refreshesAfter([&] { driver.moveTo(s.screen ? nullptr : w, s.at); }), s.refreshes)
            << s.at.x << "," << s.at.y;
    }
}

TEST_F(uim_views_adjustment_panel, WithoutAZoomRectangleTheTitleBarAsksForNoRedraw) {
    const double barY = panel->standardWindowButton(ui::WindowCloseButton)->frame().midY();
    for (double x : {10.0, 20.0, 40.0, 150.0, 290.0}) driver.moveTo(panel.get(), {x, barY});
    driver.moveTo(panel.get(), {150, 100});
    driver.moveTo(nullptr, {1000, 700});
    EXPECT_EQ(count(qlcommon::kFinalReflesh), 0);
}

TEST_F(uim_views_adjustment_panel, MouseMovedPostsAlwaysAndTheFloatingPostWhileKey) {
    driver.moveTo(panel.get(), {150, 100});
    EXPECT_EQ(posts, (Log{uim::kToneCurveDlgMouseMoved, qlcommon::kFloatingPanelMouseMovedPost}));
    auto other = std::make_shared<ui::Window>(Rect(600, 500, 100, 100), ui::TitledWindowMask);
    other->makeKeyAndOrderFront();
    driver.runUntilIdle();
    posts.clear();
    driver.moveTo(panel.get(), {160, 100});
    EXPECT_EQ(posts, (Log{uim::kToneCurveDlgMouseMoved}));
}

TEST_F(uim_views_adjustment_panel, ADisabledPanelCannotBeClosed) {
    panel->setEnabled(false);
    EXPECT_FALSE(panel->isEnabled());
    driver.clickTitleButton(panel.get(), ui::WindowCloseButton);
    EXPECT_TRUE(panel->isVisible());
    panel->setEnabled(true);
    driver.clickTitleButton(panel.get(), ui::WindowCloseButton);
    EXPECT_FALSE(panel->isVisible());
}

TEST_F(uim_views_adjustment_panel, ALockedTitleBarSwallowsTheDragAndItsMouseUp) {
    const Rect frame = panel->frame();
    panel->setTitleDownOnOff(false);
    driver.dragTitle(panel.get(), 40, 30);
    EXPECT_EQ(panel->frame(), frame);
    EXPECT_NE(std::find(panel->types.begin(), panel->types.end(), ui::LeftMouseDown), panel->types.end());
    EXPECT_EQ(std::find(panel->types.begin(), panel->types.end(), ui::LeftMouseUp), panel->types.end());
    panel->setTitleDownOnOff(true);
    driver.dragTitle(panel.get(), 40, 30);
    EXPECT_EQ(panel->frame().origin, (Point{frame.origin.x + 40, frame.origin.y + 30}));
}

TEST_F(uim_views_adjustment_panel, OptionDownThenUpPostsDownThenUp) {
    driver.flags(ui::AlternateKeyMask);
    driver.flags(0);
    EXPECT_EQ(posts, (Log{qlcommon::kFloatingPanelOptionKeyDownPost, qlcommon::kFloatingPanelOptionKeyUpPost}));
}

}  // namespace
