// The floating and information panels through scripted events: the title-bar band's redraw
// requests, the locked title bar and buttons, the mouse-moved and Option posts.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ns/notification_center.h"
#include "platform/ui/testing/driver.h"
#include "platform/ui/testing/probe_view.h"
#include "ui/controls/floating_panels.h"
#include "ui/controls/testing/panel_posts.h"

namespace {

using ui::Point;
using ui::Rect;
using Log = std::vector<std::string>;

constexpr unsigned kAllButtons =
    ui::TitledWindowMask | ui::ClosableWindowMask | ui::MiniaturizableWindowMask | ui::ResizableWindowMask;

using LoggedInfoPanel = qlcommon::testing::EventTypeLoggingPanel<InfoDlgPanelC1400>;

struct qlcommon_panels : ::testing::Test {
    ui::testing::Driver driver;
    Log posts;

    void TearDown() override { ns::NotificationCenter::defaultCenter().removeObserver(this); }

    void observe(const void* panel) {
        qlcommon::testing::logPanelPosts(
            this, panel,
            {qlcommon::kFinalReflesh, qlcommon::kFloatingPanelMouseMovedPost, qlcommon::kFloatingPanelOptionKeyDownPost,
             qlcommon::kFloatingPanelOptionKeyUpPost},
            posts);
    }
    int count(const std::string& name) const { return qlcommon::testing::countPosts(posts, name); }
    int refreshesAfter(const std::function<void()>& step) { return qlcommon::testing::refreshesAfter(posts, step); }

    template <class P>
    std::shared_ptr<P> shownPanel(unsigned mask = kAllButtons) {
        auto panel = std::make_shared<P>(Rect(100, 100, 300, 200), mask);
        panel->setAcceptsMouseMovedEvents(true);
        panel->makeKeyAndOrderFront();
        driver.runUntilIdle();
        observe(panel.get());
        return panel;
    }
};

TEST_F(qlcommon_panels, TheButtonBandAsksForARedrawAtEveryMoveAndOnceOnEachWayOut) {
    auto panel = shownPanel<InfoDlgPanelC1400>();
    ui::Window* w = panel.get();
    const Rect zoom = panel->standardWindowButton(ui::WindowZoomButton)->frame();
    panel->setFinalZoomRect(zoom);
    const double barY = zoom.midY();

    EXPECT_EQ(refreshesAfter([&] { driver.moveTo(w, {150, 100}); }), 0);
    // Every move inside the band, the zoom button's own frame included.
    EXPECT_EQ(refreshesAfter([&] { driver.moveTo(w, {20, barY}); }), 1);
    EXPECT_EQ(refreshesAfter([&] { driver.moveTo(w, {30, barY}); }), 1);
    EXPECT_EQ(refreshesAfter([&] { driver.moveTo(w, {zoom.midX(), barY}); }), 1);
    // Into the content: once, then nothing while it stays there.
    EXPECT_EQ(refreshesAfter([&] { driver.moveTo(w, {150, 100}); }), 1);
    EXPECT_EQ(refreshesAfter([&] { driver.moveTo(w, {160, 90}); }), 0);
    // Out of the band along the title bar: once, then nothing.
    driver.moveTo(w, {20, barY});
    EXPECT_EQ(refreshesAfter([&] { driver.moveTo(w, {200, barY}); }), 1);
    EXPECT_EQ(refreshesAfter([&] { driver.moveTo(w, {210, barY}); }), 0);
    // Out of the panel from the band: once.
    driver.moveTo(w, {20, barY});
    EXPECT_EQ(refreshesAfter([&] { driver.moveTo(nullptr, {1000, 700}); }), 1);
    EXPECT_EQ(refreshesAfter([&] { driver.moveTo(nullptr, {1010, 700}); }), 0);
}

TEST_F(qlcommon_panels, WithoutAZoomRectangleTheTitleBarAsksForNoRedraw) {
    auto panel = shownPanel<InfoDlgPanelC1400>();
    ui::Window* w = panel.get();
    const double barY = panel->standardWindowButton(ui::WindowCloseButton)->frame().midY();
    for (double x : {10.0, 20.0, 40.0, 150.0, 290.0}) driver.moveTo(w, {x, barY});
    driver.moveTo(w, {150, 100});
    driver.moveTo(nullptr, {1000, 700});
    EXPECT_EQ(count(qlcommon::kFinalReflesh), 0);
}

TEST_F(qlcommon_panels, ALockedTitleBarSwallowsTheDragAndItsMouseUp) {
    auto panel = shownPanel<LoggedInfoPanel>();
    const Rect before = panel->frame();
    Log log;
    auto probe = std::make_shared<ui::testing::ProbeView>(Rect(10, 10, 50, 50), log, "probe");
    panel->contentView()->addSubview(probe);

    panel->setTitleDownOnOff(false);
    driver.dragTitle(panel.get(), 60, -40);
    EXPECT_EQ(panel->frame(), before);
    EXPECT_NE(std::find(panel->types.begin(), panel->types.end(), ui::LeftMouseDown), panel->types.end());
    EXPECT_EQ(std::find(panel->types.begin(), panel->types.end(), ui::LeftMouseUp), panel->types.end());
    // The content still works.
    driver.click(panel.get(), {30, 30});
    EXPECT_EQ(log, (Log{"probe accepts?", "probe down", "probe up"}));

    panel->setTitleDownOnOff(true);
    panel->types.clear();
    driver.dragTitle(panel.get(), 60, -40);
    EXPECT_EQ(panel->frame().origin, (Point{before.origin.x + 60, before.origin.y - 40}));
}

TEST_F(qlcommon_panels, DisabledTitleBarButtonsDoNothing) {
    auto panel = shownPanel<InfoDlgPanelC1400>();
    panel->setEnabled(false);
    driver.clickTitleButton(panel.get(), ui::WindowZoomButton);
    driver.clickTitleButton(panel.get(), ui::WindowMiniaturizeButton);
    driver.clickTitleButton(panel.get(), ui::WindowCloseButton);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_FALSE(panel->isZoomed());
    EXPECT_FALSE(panel->isMiniaturized());

    panel->setEnabled(true);
    driver.clickTitleButton(panel.get(), ui::WindowCloseButton);
    EXPECT_FALSE(panel->isVisible());
}

TEST_F(qlcommon_panels, OptionDownThenUpPostsDownThenUp) {
    auto floating = shownPanel<FloatingPanelC1400>();
    driver.flags(ui::AlternateKeyMask);
    driver.flags(0);
    EXPECT_EQ(posts, (Log{qlcommon::kFloatingPanelOptionKeyDownPost, qlcommon::kFloatingPanelOptionKeyUpPost}));

    posts.clear();
    ns::NotificationCenter::defaultCenter().removeObserver(this);
    auto info = shownPanel<InfoDlgPanelC1400>();
    driver.flags(ui::AlternateKeyMask | ui::ShiftKeyMask);
    driver.flags(ui::ShiftKeyMask);
    EXPECT_EQ(posts, (Log{qlcommon::kFloatingPanelOptionKeyDownPost, qlcommon::kFloatingPanelOptionKeyUpPost}));
}

TEST_F(qlcommon_panels, MouseMovedIsPostedOnlyWhileThePanelIsKey) {
    auto floating = shownPanel<FloatingPanelC1400>();
    driver.moveTo(floating.get(), {150, 100});
    EXPECT_EQ(count(qlcommon::kFloatingPanelMouseMovedPost), 1);
    EXPECT_TRUE(floating->isEnabled());
    floating->setEnabled(false);  // kept for the owner only
    driver.moveTo(floating.get(), {160, 100});
    EXPECT_EQ(count(qlcommon::kFloatingPanelMouseMovedPost), 2);

    auto other = std::make_shared<ui::Window>(Rect(600, 500, 100, 100), ui::TitledWindowMask);
    other->makeKeyAndOrderFront();
    driver.runUntilIdle();
    driver.moveTo(floating.get(), {170, 100});
    EXPECT_EQ(count(qlcommon::kFloatingPanelMouseMovedPost), 2);

    auto info = shownPanel<InfoDlgPanelC1400>();
    driver.moveTo(info.get(), {150, 100});
    EXPECT_EQ(count(qlcommon::kFloatingPanelMouseMovedPost), 3);
}

}  // namespace
