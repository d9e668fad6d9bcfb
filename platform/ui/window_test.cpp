/*
 * Drives windows with simulated clicks, drags and keys and checks the order in which views and
 * delegates are asked and told, and the frames, key window and event queue that result. The probes
 * of a test write into one shared log under their own names. A test therefore sets up its windows
 * and views, clears the log, makes one step and compares the lines that step left. Expected
 * numbers rest on the title bar's 22 or 16 points and on window coordinates that start at the
 * frame's lower left.
 */
#include "platform/ui/window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "platform/ns/notification_center.h"
#include "platform/ui/application.h"
#include "platform/ui/panel.h"
#include "platform/ui/testing/driver.h"
#include "platform/ui/testing/golden.h"
#include "platform/ui/testing/probe_view.h"

namespace {

using ui::Point;
using ui::Rect;
using ui::Size;
using ui::testing::Log;
using ui::testing::ProbeDelegate;
using ui::testing::ProbeView;

// Compares whole entries, so "V down" does not match "V down (first responder)".
bool contains(const Log& log, const std::string& entry) {
    return std::find(log.begin(), log.end(), entry) != log.end();
}

// The windows and probes are locals of the test bodies, so they are destroyed before the driver
// and the log they use.
struct UiWindows : ::testing::Test {
    ui::testing::Driver driver;
    Log log;

    // Takes the content rectangle, so the frame is a title bar taller. The window is ordered front
    // but not made key; a test that depends on the key window sets it itself.
    std::shared_ptr<ui::Window> makeWindow(const Rect& content,
                                           unsigned mask = ui::TitledWindowMask | ui::ClosableWindowMask) {
        auto w = std::make_shared<ui::Window>(content, mask);
        w->orderFront();
        return w;
    }
    // The frame is in content view coordinates. The content view starts at (0, 0) of the window,
    // so the same numbers serve as window points for the driver's clicks.
    std::shared_ptr<ProbeView> probe(ui::Window& w, const Rect& frame, const std::string& name) {
        auto v = std::make_shared<ProbeView>(frame, log, name);
        w.contentView()->addSubview(v);
        return v;
    }
};

// The old responder is asked to resign before the new one is asked anything, so a refusal at
// either step leaves a different first responder: the old view, or the window.
TEST_F(UiWindows, FirstResponderIsAskedOfTheOldThenTheNewAndAClickMakesItBeforeMouseDown) {
    auto w = makeWindow(Rect(100, 100, 400, 300));
    auto a = probe(*w, Rect(10, 10, 50, 50), "A");
    auto b = probe(*w, Rect(100, 10, 50, 50), "B");
    a->acceptsFirstResponderAnswer = b->acceptsFirstResponderAnswer = true;
    ASSERT_TRUE(w->makeFirstResponder(a.get()));
    EXPECT_EQ(w->firstResponder(), a.get());

    log.clear();
    a->resignAnswer = false;  // the old one refuses: the new one is not asked
    EXPECT_FALSE(w->makeFirstResponder(b.get()));
    EXPECT_EQ(log, (Log{"A resign"}));
    EXPECT_EQ(w->firstResponder(), a.get());

    log.clear();
    a->resignAnswer = true;
    b->becomeAnswer = false;  // the new one refuses: the window is first responder
    EXPECT_FALSE(w->makeFirstResponder(b.get()));
    EXPECT_EQ(log, (Log{"A resign", "B accepts?", "B become"}));
    EXPECT_EQ(w->firstResponder(), w.get());

    // The refusal by B left the window as first responder. A has to be put back, or the nil case
    // below would have no view to resign.
    ASSERT_TRUE(w->makeFirstResponder(a.get()));
    log.clear();
    EXPECT_TRUE(w->makeFirstResponder(nullptr));  // nil: the window itself
    EXPECT_EQ(log, (Log{"A resign"}));
    EXPECT_EQ(w->firstResponder(), w.get());

    // The clicks need a key window: on a non-key one the press would be used up in making it key
    // and C would get no mouse down.
    w->makeKeyWindow();
    auto c = probe(*w, Rect(200, 10, 50, 50), "C");
    c->acceptsFirstResponderAnswer = true;
    auto noFocus = probe(*w, Rect(300, 10, 50, 50), "N");
    log.clear();
    // The points are the centres of C (200 + 25, 10 + 25) and N (300 + 25, 10 + 25). N is asked
    // once and declines, so makeFirstResponder is not reached and C logs no resign.
    driver.click(w.get(), {225, 35});
    driver.click(w.get(), {325, 35});
    // AppKit asks again inside makeFirstResponder.
    EXPECT_EQ(log, (Log{"C accepts?", "C accepts?", "C become", "C down (first responder)", "C up", "N accepts?",
                        "N down", "N up"}));
    EXPECT_EQ(w->firstResponder(), c.get());  // no-focus views never take it
}

TEST_F(UiWindows, AClickOnANonKeyWindowMakesItKeyAndReachesTheViewOnlyWithFirstMouse) {
    auto w1 = makeWindow(Rect(0, 0, 300, 200));
    auto w2 = makeWindow(Rect(400, 0, 300, 200));
    // The window keeps only a weak reference to its delegate, so these locals are what keeps the
    // delegates alive.
    auto d1 = std::make_shared<ProbeDelegate>(log, "W1");
    auto d2 = std::make_shared<ProbeDelegate>(log, "W2");
    w1->setDelegate(d1);
    w2->setDelegate(d2);
    w1->makeKeyAndOrderFront();
    EXPECT_EQ(log, (Log{"W1 becomeKey"}));  // inside the call
    auto v = probe(*w2, Rect(10, 10, 100, 100), "V");
    log.clear();
    driver.click(w2.get(), {50, 50});
    // Did-update lines come with event handling and are not the subject here, so they are filtered
    // out before the exact comparison.
    Log delivered;
    std::copy_if(log.begin(), log.end(), std::back_inserter(delivered),
                 [](const std::string& s) { return s.find("update") == std::string::npos; });
    // V is missing from the list on purpose: the press that made the window key was not passed on
    // to it.
    EXPECT_EQ(delivered, (Log{"W1 resignKey", "W2 becomeKey"}));
    EXPECT_TRUE(w2->isKeyWindow());
    log.clear();
    driver.click(w2.get(), {50, 50});
    EXPECT_TRUE(contains(log, "V down"));

    // Takes the key away from w2 again, so that the next click is once more a first click and only
    // V's changed answer can let it through.
    w1->makeKeyWindow();
    v->firstMouseAnswer = true;
    log.clear();
    driver.click(w2.get(), {50, 50});
    EXPECT_TRUE(contains(log, "V down"));
}

// Refuses key status, so a click cannot be used up by making the window key.
struct NeverKeyWindow : ui::Window {
    using Window::Window;
    bool canBecomeKeyWindow() override { return false; }
};

// A view that wants the keyboard: its answer is what lets a panel that becomes key only if needed
// take the key on a click.
struct KeyboardView : ProbeView {
    using ProbeView::ProbeView;
    bool needsPanelToBecomeKey() override { return true; }
};

TEST_F(UiWindows, WindowsThatCannotBecomeKeyGetTheClickAndKeyIfNeededPanelsOnlyForTheKeyboard) {
    auto main = makeWindow(Rect(0, 0, 300, 200));
    main->makeKeyWindow();
    auto never = std::make_shared<NeverKeyWindow>(Rect(400, 0, 300, 200), ui::TitledWindowMask);
    never->orderFront();
    auto v = probe(*never, Rect(10, 10, 100, 100), "V");
    // V was not set to take the first mouse, yet it gets the press, because this window has no key
    // change to spend it on.
    driver.click(never.get(), {50, 50});
    EXPECT_TRUE(contains(log, "V down"));
    EXPECT_TRUE(main->isKeyWindow());

    auto panel = std::make_shared<ui::Panel>(Rect(0, 400, 300, 200), ui::TitledWindowMask | ui::UtilityWindowMask);
    panel->setBecomesKeyOnlyIfNeeded(true);
    panel->orderFront();
    auto plain = probe(*panel, Rect(10, 10, 50, 50), "P");
    auto field = std::make_shared<KeyboardView>(Rect(100, 10, 50, 50), log, "F");
    panel->contentView()->addSubview(field);
    log.clear();
    // The first click lands in P (x 10 to 60), which does not need the keyboard; the later one at
    // x 120 lands in F (100 to 150), which does.
    driver.click(panel.get(), {30, 30});
    EXPECT_TRUE(contains(log, "P down"));
    EXPECT_TRUE(main->isKeyWindow());
    driver.click(panel.get(), {120, 30});
    EXPECT_TRUE(panel->isKeyWindow());
}

// Drops a press on its title bar and the releases that follow it, as a locked main window does.
struct TitleLockedWindow : ui::Window {
    using Window::Window;
    // Must be set before a title-bar press arrives, since sendEvent writes through it without a
    // check.
    Log* log = nullptr;
    void sendEvent(const ui::Event& e) override {
        // Window points count from the frame's lower left, so the content height is also where the
        // title bar begins: with 200 points of content, y from 200 up to 222 is title bar.
        const double contentTop = contentRectForFrameRect(frame()).height();
        if (e.type() == ui::LeftMouseDown && e.locationInWindow().y >= contentTop) {
            log->push_back("title press dropped");
            // Takes only releases out of the queue; drags keep their places there. The loop ends
            // at the first release, or when the call answers nullptr.
            while (auto next = nextEventMatchingMask(ui::LeftMouseUpMask)) {
                if (next->type() == ui::LeftMouseUp) break;
            }
            // Returning without the base call is what disables the title bar, as the base class
            // runs its dragging and buttons.
            return;
        }
        Window::sendEvent(e);
    }
};

TEST_F(UiWindows, ASendEventOverrideDropsATitleBarPressWithItsRelease) {
    auto w =
        std::make_shared<TitleLockedWindow>(Rect(100, 100, 300, 200), ui::TitledWindowMask | ui::ClosableWindowMask);
    w->log = &log;
    w->orderFront();
    const Rect before = w->frame();
    driver.dragTitle(w.get(), 50, -30);
    EXPECT_EQ(w->frame(), before);  // not dragged
    EXPECT_EQ(log, (Log{"title press dropped"}));
    EXPECT_FALSE(ns::Application::shared().hasQueuedEvents(ui::LeftMouseUpMask));  // the up went with it
    // The drags it left in the queue reach nobody.
    EXPECT_FALSE(ns::Application::shared().hasQueuedEvents());
    // The button lies above the content top, so its press meets the same condition as the drag
    // did.
    driver.clickTitleButton(w.get(), ui::WindowCloseButton);
    EXPECT_TRUE(w->isVisible());  // the close button's press was dropped too

    // Without the override the title bar drags the window.
    auto plain = makeWindow(Rect(600, 100, 300, 200));
    // The origin moves by the drag's distance: 600 + 50 and 100 - 30 give (650, 70).
    driver.dragTitle(plain.get(), 50, -30);
    EXPECT_EQ(plain->frame().origin, (Point{650, 70}));
}

TEST_F(UiWindows, TitleBarButtonsAreFramedPerStyleMask) {
    struct Case {
        unsigned mask;
        bool close, mini, zoom;
        double size, y;  // relative to the content top
        double zoomX;
    };
    // Bit 8 (resizable) brings the zoom button and bit 16 the smaller bar. The buttons are centred
    // in the bar: 4 + 14 + 4 = 22 and 2.5 + 11 + 2.5 = 16. Masks 11 and 15 share zoom x 48, so the
    // miniaturize button's place stays reserved when it is absent. Zeros stand where there is no
    // button to measure.
    const Case cases[] = {
        {1, false, false, false, 0, 0, 0},    {11, true, false, true, 14, 4, 48},
        {15, true, true, true, 14, 4, 48},    {27, true, false, true, 11, 2.5, 35},  // utility: a smaller bar
        {19, true, false, false, 11, 2.5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        // Never ordered onto the screen: the buttons and their frames are there right after
        // construction.
        ui::Window w(Rect(0, 0, 200, 100), c.mask);
        EXPECT_EQ(w.standardWindowButton(ui::WindowCloseButton) != nullptr, c.close);
        EXPECT_EQ(w.standardWindowButton(ui::WindowMiniaturizeButton) != nullptr, c.mini);
        EXPECT_EQ(w.standardWindowButton(ui::WindowZoomButton) != nullptr, c.zoom);
        if (c.close) {
            const Rect f = w.standardWindowButton(ui::WindowCloseButton)->frame();
            EXPECT_EQ(f.size, (Size{c.size, c.size}));
            // The content is 100 high, so a 14 point button starts at 104 and a utility one at
            // 102.5.
            EXPECT_EQ(f.minY(), 100 + c.y);
        }
        if (c.zoom) {
            EXPECT_EQ(w.standardWindowButton(ui::WindowZoomButton)->frame().minX(), c.zoomX);
        }
    }
}

TEST_F(UiWindows, TheTitleBarIsDrawnAsItsGoldenForEachKindOfWindow) {
    struct Case {
        const char* golden;
        unsigned mask;
        bool key;
    };
    const Case cases[] = {
        {"title_bar_key",
         ui::TitledWindowMask | ui::ClosableWindowMask | ui::MiniaturizableWindowMask | ui::ResizableWindowMask, true},
        {"title_bar_not_key", ui::TitledWindowMask | ui::ClosableWindowMask | ui::ResizableWindowMask, false},
        {"title_bar_utility", ui::TitledWindowMask | ui::ClosableWindowMask | ui::UtilityWindowMask, true},
    };
    // Takes the key for the case that draws a title bar without key status.
    auto other = makeWindow(Rect(900, 100, 100, 100));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.golden);
        auto w = std::make_shared<ui::Window>(Rect(100, 400, 240, 60), c.mask);
        w->setTitle("Scanner Test");
        w->makeKeyAndOrderFront();
        // Has to come after w became key, since making the other window key is what takes the
        // status from w.
        if (!c.key) other->makeKeyAndOrderFront();
        // Lets pending drawing finish, so the comparison sees the title and key state just set.
        driver.runUntilIdle();
        const std::string golden = (std::string(QL_TEST_DIR) + "/testdata/goldens/") + c.golden + ".png";
        EXPECT_TRUE(ui::testing::matchesGolden(driver.backend(), *w, golden));
        // Proves that the comparison can fail. It needs a fixed golden to differ from, so it is
        // skipped while goldens are being updated.
        if (std::string(c.golden) == "title_bar_key" && !ui::testing::updatingGoldens()) {
            // The check sees a changed title.
            w->setTitle("Preview Window");
            driver.runUntilIdle();
            EXPECT_FALSE(ui::testing::matchesGolden(driver.backend(), *w, golden));
            // Clears away the image of the expected mismatch; remove does not throw when there is
            // no such file.
            std::filesystem::remove((std::string(QL_TEST_DIR) + "/testdata/goldens/") + c.golden + ".actual.png");
        }
        w->orderOut();
    }
}

TEST_F(UiWindows, DragsAndTheReleaseGoToTheViewThatGotThePress) {
    auto w1 = makeWindow(Rect(0, 0, 300, 200));
    auto w2 = makeWindow(Rect(400, 0, 300, 200));
    w1->makeKeyWindow();
    auto a = probe(*w1, Rect(10, 10, 100, 100), "A");
    auto b = probe(*w1, Rect(150, 10, 100, 100), "B");
    auto c = probe(*w2, Rect(10, 10, 100, 100), "C");
    // The drag ends inside B (x 150 to 250), and its two steps give two "A dragged" lines; B logs
    // nothing.
    driver.drag(w1.get(), {50, 50}, {200, 50}, 2);
    EXPECT_EQ(log, (Log{"A accepts?", "A down", "A dragged", "A dragged", "A up"}));
    log.clear();
    // w1 sits at the screen origin, so x 450 is 50 points into w2 and inside C, which still hears
    // nothing.
    driver.drag(w1.get(), {50, 50}, {450, 50}, 1);  // released over the other window
    EXPECT_EQ(log, (Log{"A accepts?", "A down", "A dragged", "A up"}));

    // A drag and a release without a press reach no one.
    log.clear();
    // Built by hand and posted directly, because the driver's drag would send a press first. The
    // point lies inside A, so a missing press is the only reason for silence.
    ns::Event drag;
    drag.type = ui::LeftMouseDragged;
    drag.windowNumber = w1->windowNumber();
    drag.x = drag.y = 50;
    ui::App().postEvent(drag);
    drag.type = ui::LeftMouseUp;
    ui::App().postEvent(drag);
    driver.runUntilIdle();
    EXPECT_TRUE(log.empty());
}

TEST_F(UiWindows, FrameAndContentRectsFollowTheStyleMask) {
    struct Case {
        unsigned mask;
        double bar;
    };
    // The bar is added on top only, so the origin stays: mask 1 turns a height of 200 into 222,
    // mask 19 into 216, and mask 0 leaves it alone.
    for (const Case c : {Case{0, 0}, Case{1, 22}, Case{11, 22}, Case{19, 16}, Case{27, 16}}) {
        const Rect content(10, 20, 300, 200);
        const Rect frame = ui::Window::frameRectForContentRect(content, c.mask);
        EXPECT_EQ(frame, Rect(10, 20, 300, 200 + c.bar)) << c.mask;
        EXPECT_EQ(ui::Window::contentRectForFrameRect(frame, c.mask), content) << c.mask;
    }
    // Both calls use the same mask and thus the same buttons, so only the title's length can make
    // the difference.
    EXPECT_GT(ui::Window::minFrameWidthWithTitle("Scanner Settings", 27),
              ui::Window::minFrameWidthWithTitle("Scan", 27));
}

TEST_F(UiWindows, ResizesAskFirstAndStayWithinLimitsAndOnePointMoreIsOneResize) {
    auto w =
        makeWindow(Rect(100, 100, 300, 200), ui::TitledWindowMask | ui::ClosableWindowMask | ui::ResizableWindowMask);
    auto d = std::make_shared<ProbeDelegate>(log, "W");
    w->setDelegate(d);
    w->makeKeyWindow();
    log.clear();
    // Starts as (100, 100, 300, 222). One point more width must show up as 301 in the content
    // view, with the content height still 200.
    Rect f = w->frame();
    f.size.width += 1;
    w->setFrame(f, true);
    w->setFrame(f, true);  // unchanged: nothing
    f.origin.x += 5;
    w->setFrame(f, false);  // moved only: no resize
    EXPECT_EQ(std::count(log.begin(), log.end(), "W didResize"), 1);
    EXPECT_EQ(w->contentView()->frame().size, (Size{301, 200}));

    w->setMinSize({200, 150});
    w->setMaxSize({500, 400});
    log.clear();
    driver.resize(w.get(), {800, 100});  // beyond both limits
    const auto asked = std::find(log.begin(), log.end(), "W willResize");
    ASSERT_NE(asked, log.end());
    // The delegate has to be asked before the size changes; its answer would come too late
    // otherwise.
    EXPECT_LT(asked - log.begin(), std::find(log.begin(), log.end(), "W didResize") - log.begin());
    // The width of 800 is cut to 500 and the height of 100 raised to 150, each limit acting on its
    // own dimension.
    EXPECT_EQ(w->frame().size, (Size{500, 150}));
    // The top was at 100 + 222 = 322, so a height of 150 puts the lower edge at 172: the origin
    // moves, not the title bar.
    EXPECT_NEAR(w->frame().maxY(), f.maxY(), 1e-9);  // the top edge stays

    // Both 400 x 300 and 250 x 250 are within the limits, so the result can only come from the
    // delegate's answer.
    d->willResize = [](const Size&) { return Size{250, 250}; };
    driver.resize(w.get(), {400, 300});
    EXPECT_EQ(w->frame().size, (Size{250, 250}));
}

TEST_F(UiWindows, ZoomAsksWithTheVisibleFrameAndCloseAsksThenPassesTheKey) {
    // Ordered front before w and so behind it; this is the window that should inherit the key at
    // the end.
    auto back = makeWindow(Rect(0, 0, 200, 100));
    auto w = makeWindow(Rect(100, 100, 300, 200), 15);
    auto d = std::make_shared<ProbeDelegate>(log, "W");
    w->setDelegate(d);
    w->makeKeyWindow();
    driver.clickTitleButton(w.get(), ui::WindowZoomButton);
    // The delegate is shown the same frame the window then takes.
    EXPECT_EQ(d->zoomFrame, Rect(0, 0, 1440, 877));
    EXPECT_EQ(w->frame(), Rect(0, 0, 1440, 877));
    EXPECT_TRUE(w->isZoomed());

    // Sits in front of the others, so passing the key simply to the frontmost window would pick it
    // instead of the titled one behind.
    auto floating = std::make_shared<ui::Window>(Rect(500, 500, 100, 100), ui::BorderlessWindowMask);
    floating->orderFront();  // in front, but it cannot become key
    // A refusal has to stop the close before will-close is sent, which the missing log line shows.
    d->shouldClose = false;
    log.clear();
    driver.clickTitleButton(w.get(), ui::WindowCloseButton);
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(contains(log, "W shouldClose"));
    EXPECT_FALSE(contains(log, "W willClose"));
    d->shouldClose = true;
    log.clear();
    driver.clickTitleButton(w.get(), ui::WindowCloseButton);
    EXPECT_FALSE(w->isVisible());
    EXPECT_TRUE(contains(log, "W willClose"));
    EXPECT_TRUE(back->isKeyWindow());
}

TEST_F(UiWindows, LevelsAndOrderCallsGiveTheScreenOrderAndChildrenStayAboveTheirParent) {
    auto normal1 = makeWindow(Rect(0, 0, 100, 100));
    auto modalPanel = makeWindow(Rect(0, 0, 100, 100));
    // The level is set after the window is already on the screen, so setLevel itself has to move
    // it to its new place.
    modalPanel->setLevel(ui::ModalPanelWindowLevel);
    auto messages = makeWindow(Rect(0, 0, 100, 100));
    messages->setLevel(12);
    auto floating = makeWindow(Rect(0, 0, 100, 100));
    floating->setLevel(ui::FloatingWindowLevel);
    auto normal2 = makeWindow(Rect(0, 0, 100, 100));
    auto order = [&] { return ui::App().orderedWindows(); };
    using W = std::vector<ui::Window*>;
    // Front to back: levels 12, 8 and 3, then the two normal windows with the one ordered front
    // last ahead.
    EXPECT_EQ(order(), (W{messages.get(), modalPanel.get(), floating.get(), normal2.get(), normal1.get()}));
    normal1->orderFront();
    EXPECT_EQ(order(), (W{messages.get(), modalPanel.get(), floating.get(), normal1.get(), normal2.get()}));
    normal1->orderWindow(ui::WindowBelow, normal2->windowNumber());
    EXPECT_EQ(order().back(), normal1.get());
    messages->orderOut();
    EXPECT_EQ(order().front(), modalPanel.get());

    auto child = makeWindow(Rect(20, 20, 50, 50));
    // The child is attached while its parent is not frontmost; normal2 then goes to the front, and
    // the pair must stay together.
    normal1->addChildWindow(child.get(), ui::WindowAbove);
    normal2->orderFront();
    W now = order();
    // Looks up the snapshot in now, where 0 is the frontmost window, so a child right above its
    // parent has an index one smaller.
    auto at = [&](ui::Window* w) { return std::find(now.begin(), now.end(), w) - now.begin(); };
    EXPECT_EQ(at(child.get()) + 1, at(normal1.get()));  // right above its parent
    // The parent moves from (0, 0) by (30, 40), and the child's origin follows from (20, 20) to
    // (50, 60).
    normal1->setFrameOrigin({30, 40});
    EXPECT_EQ(child->frame().origin, (Point{50, 60}));
}

TEST_F(UiWindows, DidUpdateFollowsEachEventWithItAsCurrentEventAndActivationAndDiscardsWork) {
    auto w = makeWindow(Rect(0, 0, 300, 200));
    w->makeKeyWindow();
    // Logs what currentEvent answers during the update, which shows that the event is still
    // current by then. Updates with no current event are left out.
    struct Reader : ui::WindowDelegate {
        Log* log;
        void windowDidUpdate(ui::Window*) override {
            const ui::Event* e = ui::App().currentEvent();
            if (!e) return;
            log->push_back("update " + std::to_string(e->type()) + " " + e->characters() +
                           ((e->modifierFlags() & ui::CommandKeyMask) ? " cmd" : ""));
        }
    };
    auto reader = std::make_shared<Reader>();
    reader->log = &log;
    w->setDelegate(reader);
    int appUpdates = 0;
    ns::NotificationCenter::defaultCenter().addObserver(&appUpdates, ui::kApplicationDidUpdateNotification, nullptr,
                                                        [&](const ns::Notification&) { ++appUpdates; });
    driver.key("a", 0, ui::CommandKeyMask);
    // Types 10 and 11 are key down and key up: one key stroke gives two events, hence two updates
    // for the window and two for the application.
    EXPECT_EQ(log, (Log{"update 10 a cmd", "update 11 a cmd"}));
    EXPECT_EQ(appUpdates, 2);

    Log active;
    ns::NotificationCenter::defaultCenter().addObserver(&active, "", &ui::App(), [&](const ns::Notification& n) {
        // Keeps just the activation notifications; others from the application, such as its
        // did-update, would disturb the exact list.
        if (n.name.find("Active") != std::string::npos) active.push_back(n.name);
    });
    ui::App().deactivate();
    ui::App().activateIgnoringOtherApps(true);
    EXPECT_EQ(active, (Log{"NSApplicationWillResignActiveNotification", "NSApplicationDidResignActiveNotification",
                           "NSApplicationDidBecomeActiveNotification"}));
    // Both observers are registered under the address of a local and write to it by reference, so
    // they must go before the test returns, also by way of an assertion further down.
    ns::NotificationCenter::defaultCenter().removeObserver(&active);
    ns::NotificationCenter::defaultCenter().removeObserver(&appUpdates);

    // Feeds input without running the loop, so the events stay in the queue for the discard calls
    // to work on.
    ui::InputTranslator& in = ui::App().input();
    in.key("x", 0, 0, true);
    in.buttonDown(w->convertBaseToScreen({10, 10}));
    in.key("y", 0, 0, true);
    ui::App().discardEventsMatchingMask(ui::KeyDownMask | ui::KeyUpMask);
    EXPECT_FALSE(ns::Application::shared().hasQueuedEvents(ui::KeyDownMask));
    EXPECT_TRUE(ns::Application::shared().hasQueuedEvents(ui::LeftMouseDownMask));

    // Before an event: the event itself and what came after it stay.
    ui::App().discardEventsMatchingMask(ui::AnyEventMask);
    in.buttonUp(w->convertBaseToScreen({10, 10}));
    in.key("x", 0, 0, true);
    // Gives y a timestamp half a second after x, which the last discard relies on.
    driver.clock().advance(std::chrono::milliseconds(500));
    in.key("y", 0, 0, true);
    // The last argument is false, so x is only looked at and stays queued.
    auto x = ui::App().nextEventMatchingMask(ui::KeyDownMask, 0, ns::kDefaultRunLoopMode, false);
    ASSERT_TRUE(x);
    EXPECT_EQ(x->characters(), "x");
    // The mask also matches x and y, but only the release came before x, so only the release is
    // dropped.
    ui::App().discardEventsMatchingMask(ui::KeyDownMask | ui::LeftMouseUpMask, x.get());
    EXPECT_FALSE(ns::Application::shared().hasQueuedEvents(ui::LeftMouseUpMask));
    // An event that was never queued has no place there, so its timestamp has to mark the cut. It
    // equals y's time: x is 0.5 seconds older and goes, y is not older and stays.
    ns::Event made;
    made.type = ui::KeyDown;
    made.timestamp = ns::currentClock().nowSeconds();
    const ui::Event now(made);
    ui::App().discardEventsMatchingMask(ui::KeyDownMask, &now);
    // Asks for any event, so anything else that had survived ahead of y would turn up here
    // instead.
    auto left = ui::App().nextEventMatchingMask(ui::AnyEventMask, 0, ns::kDefaultRunLoopMode, true);
    ASSERT_TRUE(left);
    EXPECT_EQ(left->characters(), "y");
    EXPECT_FALSE(ns::Application::shared().hasQueuedEvents());
}

}  // namespace
