// The display cycle, cursor and tracking rectangles, mouse-moved routing and autoresizing.
#include <gtest/gtest.h>

#include <cairo.h>

#include <filesystem>

#include "platform/testing/temp_folder.h"
#include "platform/ui/application.h"
#include "platform/ui/bezier_path.h"
#include "platform/ui/cursor.h"
#include "platform/ui/graphics_context.h"
#include "platform/ui/headless_backend.h"
#include "platform/ui/image.h"
#include "platform/ui/matrix.h"
#include "platform/ui/menu.h"
#include "platform/ui/menu_bar.h"
#include "platform/ui/testing/driver.h"
#include "platform/ui/testing/finder.h"
#include "platform/ui/testing/probe_view.h"
#include "platform/ui/tool_tip.h"

namespace {

using ui::Point;
using ui::Rect;
using ui::Size;
using ui::testing::Log;
using ui::testing::ProbeView;

// These tests run windows and views on a headless backend: the driver moves the pointer, clicks
// and advances time, and the tests then compare log entries, draw counts, cursors, frames or
// backing-store pixels. The fixture puts one probe view over the whole content of a key window and
// lets the first display pass finish, so a test starts from an idle, already drawn window. Probe
// callbacks and the shared log record what reached the view and in which order. Tests clear the
// log or the counter before the step they measure, because many compare the whole log.
struct UiDisplay : ::testing::Test {
    ui::testing::Driver driver;
    Log log;
    std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>(Rect(100, 100, 300, 200), ui::TitledWindowMask);
    // The probe writes its entries into the log, which is declared before it and so is destroyed
    // after it.
    std::shared_ptr<ProbeView> view = std::make_shared<ProbeView>(Rect(0, 0, 300, 200), log, "V");

    void SetUp() override {
        window->contentView()->addSubview(view);
        window->makeKeyAndOrderFront();
        // Uses up the first draw, which is why the first test can expect a draw count of exactly
        // 1.
        driver.runUntilIdle();
    }
};

TEST_F(UiDisplay, MarksDrawOnceAtThePassEndAndDisplayDrawsAtOnce) {
    EXPECT_EQ(view->drawCount, 1);  // shown: drawn once
    view->drawCount = 0;
    // Marks the view three times from inside one event. The handler still reads a count of 0, and
    // the single draw comes only when the pass that delivered the click ends.
    view->onMouseDown = [&](const ui::Event&) {
        view->setNeedsDisplay(true);
        view->setNeedsDisplayInRect(Rect(0, 0, 10, 10));
        view->setNeedsDisplay(true);
        log.push_back("draws so far " + std::to_string(view->drawCount));
    };
    driver.click(window.get(), {50, 50});
    // Searches the log instead of comparing it whole, so other entries the click leaves there do
    // not matter.
    EXPECT_NE(std::find(log.begin(), log.end(), "draws so far 0"), log.end());
    EXPECT_EQ(view->drawCount, 1);

    // No run loop turn follows this call, so the count can reach 2 only if the draw happens inside
    // it.
    view->display();
    EXPECT_EQ(view->drawCount, 2);

    // A true answer opens a drawing session that unlockFocus must close. What is filled in between
    // reaches the backing store without a display pass, as the pixel read below shows.
    EXPECT_TRUE(view->lockFocusIfCanDraw());
    ui::Color::redColor().set();
    ui::RectFill(Rect(0, 0, 5, 5));
    view->unlockFocus();
    // The pixel value has alpha in the top byte, then red, green and blue, so opaque red reads ff
    // ff 00 00.
    EXPECT_EQ(driver.backend().pixel(window->windowNumber(), 2, 2), 0xffff0000u);
    // A hidden view, and below it a view that is in no window, refuse the focus. After a false
    // answer there is nothing to unlock.
    view->setHidden(true);
    EXPECT_FALSE(view->lockFocusIfCanDraw());
    ProbeView loose(Rect(0, 0, 10, 10), log, "L");
    EXPECT_FALSE(loose.lockFocusIfCanDraw());
}

TEST_F(UiDisplay, ATrackingRectangleAddedWhileDrawingExistsAfterThePass) {
    int tag = 0;
    view->onDraw = [&](const Rect&) {
        // The check on tag keeps a later redraw from registering a second rectangle, which would
        // add another entry to the log.
        if (tag == 0) tag = view->addTrackingRect(Rect(10, 10, 50, 50), view.get(), nullptr, false);
    };
    // The fixture has already drawn the view, so without this mark the new draw callback would not
    // run.
    view->setNeedsDisplay(true);
    driver.runUntilIdle();
    ASSERT_GT(tag, 0);
    log.clear();
    driver.moveTo(window.get(), {30, 30});
    EXPECT_EQ(log, (Log{"V entered " + std::to_string(tag)}));
}

// With a spanning 10 to 60 and b 200 to 250 in x, the first move is outside both, and only b,
// added as inside, reports an exit. The move to (20, 20) enters a, the one to (30, 30) crosses
// nothing, and the one to (100, 30) leaves a. That makes three entries for four moves.
TEST_F(UiDisplay, TrackingRectanglesReportOnlyCrossingsWhateverTheKeyState) {
    const int a = view->addTrackingRect(Rect(10, 10, 50, 50), view.get(), nullptr, false);
    const int b = view->addTrackingRect(Rect(200, 10, 50, 50), view.get(), nullptr, true);
    EXPECT_GT(a, 0);
    EXPECT_GT(b, a);
    EXPECT_TRUE(log.empty());  // adding sends nothing
    auto other = std::make_shared<ui::Window>(Rect(600, 600, 100, 100), ui::TitledWindowMask);
    other->makeKeyAndOrderFront();            // ours is not key: rectangles report all the same
    driver.moveTo(window.get(), {100, 100});  // outside both: b was assumed inside
    driver.moveTo(window.get(), {20, 20});
    driver.moveTo(window.get(), {30, 30});
    driver.moveTo(window.get(), {100, 30});
    EXPECT_EQ(
        log, (Log{"V exited " + std::to_string(b), "V entered " + std::to_string(a), "V exited " + std::to_string(a)}));
    log.clear();
    // After removal, a move into the old area of a must leave the log empty.
    view->removeTrackingRect(a);
    driver.moveTo(window.get(), {20, 20});
    EXPECT_TRUE(log.empty());
}

// Logs the moved events that get as far as the window itself, with the pointer's x on the screen
// next to its x in the window.
struct MovedWindow : ui::Window {
    using Window::Window;
    // Must be set before the first moved event, since mouseMoved uses it without a null check.
    Log* log = nullptr;
    void mouseMoved(const ui::Event& e) override {
        log->push_back("window moved at " + std::to_string(int(ui::Event::mouseLocation().x)) + "," +
                       std::to_string(int(e.locationInWindow().x)));
    }
};

TEST_F(UiDisplay, MovedEventsNeedAcceptsMouseMovedAndEndAtTheWindow) {
    view->acceptsFirstResponderAnswer = true;
    // The probe gets moved events as first responder, and it has to accept that role first. The
    // log is cleared afterwards so that the focus change leaves no entries in the comparison.
    window->makeFirstResponder(view.get());
    log.clear();
    driver.moveTo(window.get(), {40, 40});
    EXPECT_TRUE(log.empty());
    // The same kind of move logged nothing before this switch; now it reaches the first responder.
    window->setAcceptsMouseMovedEvents(true);
    driver.moveTo(window.get(), {50, 40});
    EXPECT_EQ(log, (Log{"V moved"}));

    auto moved = std::make_shared<MovedWindow>(Rect(500, 100, 100, 100), ui::TitledWindowMask);
    moved->log = &log;
    moved->setAcceptsMouseMovedEvents(true);
    moved->makeKeyAndOrderFront();
    log.clear();
    // No view was added to this window, so the event ends in its own mouseMoved. The window starts
    // at x = 500, so window x 10 is screen x 510.
    driver.moveTo(moved.get(), {10, 10});
    EXPECT_EQ(log, (Log{"window moved at 510,10"}));
}

// The rectangles of a crop frame as the preview registers them, edges and corners first.
struct CursorRectView : ui::View {
    using View::View;
    Rect outline{50, 50, 100, 80};
    // resetCursorRects reads indices 6 to 10, so the vector must be filled before the first reset.
    std::vector<std::shared_ptr<ui::Cursor>> cursors;
    int resets = 0;
    void resetCursorRects() override {
        ++resets;
        const double x = outline.minX(), y = outline.minY(), w = outline.width(), h = outline.height();
        // Strips six points wide, centred on the outline. The sides are cut by three points at
        // each end so they meet the corner squares without overlapping: the left side runs from y
        // = 53 to 127, and the corner above it from 127 to 133.
        const std::pair<Rect, int> edges[] = {
            {Rect(x - 3, y - 3, 6, 6), 10},         {Rect(x - 3, y + 3, 6, h - 6), 8},
            {Rect(x - 3, y + h - 3, 6, 6), 9},      {Rect(x + 3, y + h - 3, w - 6, 6), 7},
            {Rect(x + w - 3, y + h - 3, 6, 6), 10}, {Rect(x + w - 3, y + 3, 6, h - 6), 8},
            {Rect(x + w - 3, y - 3, 6, 6), 9},      {Rect(x + 3, y - 3, w - 6, 6), 7},
        };
        for (const auto& [r, i] : edges) addCursorRect(r, cursors[i]);
        addCursorRect(Rect(x + 3, y + 3, w - 6, h - 6), cursors[6]);
        // Overlaps the rectangles above and goes in last, so it shows only where none of them
        // lies. Added first, it would win everywhere.
        addCursorRect(visibleRect(), ui::Cursor::crosshairCursor());
    }
};

TEST_F(UiDisplay, TheFirstAddedCursorRectangleWinsOnlyInTheKeyWindow) {
    auto v = std::make_shared<CursorRectView>(Rect(0, 0, 300, 200));
    // Each cursor is named after its index, so the name of the current cursor tells which
    // rectangle won.
    for (int i = 0; i < 15; ++i)
        v->cursors.push_back(std::make_shared<ui::Cursor>(nullptr, Point{7, 7}, std::to_string(i)));
    window->contentView()->addSubview(v);
    window->invalidateCursorRectsForView(v.get());
    auto cursorAt = [&](Point p) {
        driver.moveTo(window.get(), p);
        return ui::Cursor::currentCursor()->name();
    };
    // The corner square covers x 47 to 53 and y 127 to 133, so this point hits it although it lies
    // outside the outline.
    EXPECT_EQ(cursorAt({48, 132}), "9");  // two points outside the top-left corner
    EXPECT_EQ(cursorAt({50, 90}), "8");   // on the left edge
    EXPECT_EQ(cursorAt({100, 90}), "6");  // inside
    EXPECT_EQ(cursorAt({250, 20}), "crosshair");
    // Four moves cost one reset: the rectangles are kept until they are invalidated.
    EXPECT_EQ(v->resets, 1);

    window->invalidateCursorRectsForView(v.get());
    window->invalidateCursorRectsForView(v.get());
    EXPECT_EQ(v->resets, 1);  // not before the next event
    // Two invalidations only leave a request behind; this move carries it out once, taking the
    // count from 1 to 2.
    driver.moveTo(window.get(), {251, 20});
    EXPECT_EQ(v->resets, 2);

    auto other = std::make_shared<ui::Window>(Rect(600, 600, 100, 100), ui::TitledWindowMask);
    other->makeKeyAndOrderFront();
    // Over this point the key window would show cursor 6. The crosshair is left from the last move
    // made while the window was key.
    EXPECT_EQ(cursorAt({100, 90}), "crosshair");  // not key: no change
}

TEST_F(UiDisplay, SystemCursorsAreDrawnPicturesMarkedAtTheirHotSpots) {
    const std::shared_ptr<ui::Cursor> cursors[] = {ui::Cursor::arrowCursor(), ui::Cursor::IBeamCursor(),
                                                   ui::Cursor::crosshairCursor(), ui::Cursor::pointingHandCursor()};
    std::vector<std::vector<std::uint8_t>> pictures;
    for (const auto& c : cursors) {
        SCOPED_TRACE(c->name());
        ui::BitmapImageRep* rep = c->image()->bestRepresentation();
        // These checks stop the test at once because the pointer arithmetic below relies on a 16
        // by 16 picture with four samples per pixel.
        ASSERT_NE(rep, nullptr);
        ASSERT_EQ(rep->pixelsWide(), 16);
        ASSERT_EQ(rep->pixelsHigh(), 16);
        ASSERT_EQ(rep->samplesPerPixel(), 4);
        ASSERT_TRUE(rep->hasAlpha());
        EXPECT_EQ(c->image()->size(), (Size{16, 16}));
        const std::uint8_t* d = static_cast<const ui::BitmapImageRep*>(rep)->bitmapData();
        // Finds the first sample of a pixel: a point (7, 7) lies 7 full rows and 28 bytes into the
        // data.
        auto at = [&](Point p) { return d + static_cast<int>(p.y) * rep->bytesPerRow() + 4 * static_cast<int>(p.x); };
        const std::uint8_t* hot = at(c->hotSpot());  // rows run top-down, like the hot spot
        EXPECT_EQ(hot[3], 255);
        EXPECT_LT(hot[0], 64);
        EXPECT_EQ(at({0, 0})[3], 0);
        int rim = 0;
        // Each comparison adds 0 or 1, so this counts the opaque pixels whose first sample is at
        // full strength.
        for (int i = 0; i < 16 * 16; ++i) rim += d[4 * i] == 255 && d[4 * i + 3] == 255;
        EXPECT_GT(rim, 10);  // white around the black, to show on dark and light ground
        // Copies the bytes, so the pictures can still be compared after the loop.
        pictures.emplace_back(d, d + rep->byteCount());
        c->set();
        EXPECT_EQ(driver.backend().cursor(), c.get());
    }
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        // Starting j after i compares each pair once: six comparisons for four cursors.
        for (std::size_t j = i + 1; j < pictures.size(); ++j) EXPECT_NE(pictures[i], pictures[j]) << i << " " << j;
    }
}

TEST_F(UiDisplay, AutoresizingGivesEachFlexiblePartItsAxisChangeRecursively) {
    struct Case {
        unsigned mask;
        Rect after;
    };
    // The parent grows by 100 in width and 50 in height. Mask 8 moves the child up from y = 10 to
    // 60, 32 leaves the frame alone because the margin above takes the change, 2 widens it from
    // 100 to 200, and 16 raises its height from 50 to 100. The rest combine these: 17, which is 1
    // + 16, moves x from 20 to 120 and doubles the height.
    const Case cases[] = {
        {8, Rect(20, 60, 100, 50)},   {32, Rect(20, 10, 100, 50)}, {2, Rect(20, 10, 200, 50)},
        {16, Rect(20, 10, 100, 100)}, {10, Rect(20, 60, 200, 50)}, {17, Rect(120, 10, 100, 100)},
        {18, Rect(20, 10, 200, 100)},
    };
    for (const Case& c : cases) {
        auto parent = std::make_shared<ui::View>(Rect(0, 0, 200, 100));
        auto child = std::make_shared<ui::View>(Rect(20, 10, 100, 50));
        auto grandchild = std::make_shared<ui::View>(Rect(0, 0, 100, 50));
        child->setAutoresizingMask(c.mask);
        // The grandchild fills the child and is flexible both ways, so its size must equal the
        // child's in each case.
        grandchild->setAutoresizingMask(ui::ViewWidthSizable | ui::ViewHeightSizable);
        parent->addSubview(child);
        child->addSubview(grandchild);
        parent->setFrameSize({300, 150});
        EXPECT_EQ(child->frame(), c.after) << c.mask;
        EXPECT_EQ(grandchild->frame().size, c.after.size) << c.mask;
        // With this off the resize stops at the child: the parent shrinks back, but the grandchild
        // keeps the size it had.
        child->setAutoresizesSubviews(false);
        parent->setFrameSize({200, 100});
        EXPECT_EQ(grandchild->frame().size, c.after.size) << c.mask;
    }
    // Two flexible parts on one axis share the change in proportion to their sizes.
    auto parent = std::make_shared<ui::View>(Rect(0, 0, 200, 100));
    auto child = std::make_shared<ui::View>(Rect(50, 0, 150, 100));
    child->setAutoresizingMask(ui::ViewMinXMargin | ui::ViewWidthSizable);
    parent->addSubview(child);
    // The width grows by 200. The left margin of 50 and the width of 150 share that 1 to 3, so the
    // margin gains 50 and the width 150, giving x = 100 and width 300.
    parent->setFrameSize({400, 100});
    EXPECT_EQ(child->frame(), Rect(100, 0, 300, 100));
}

// Draws as the threshold graph does: grey, a grid, the marker in red, the dark side shaded.
struct ThresholdLikeGraph : ui::View {
    using View::View;
    int threshold = 0;
    void drawRect(const Rect& r) override {
        const double w = r.width(), h = r.height();
        // Without antialiasing the thin marker fills one pixel column instead of tinting two,
        // which the test depends on.
        if (ui::GraphicsContext* c = ui::GraphicsContext::currentContext()) c->setShouldAntialias(false);
        ui::Color::colorWithCalibratedRed(0.867, 0.867, 0.867, 1).set();
        ui::RectFill(bounds());
        // Keeps the marker off the edges: thresholds up to 2 draw at 3, and those from 254 at 253.
        // With threshold 0 and a width of 510, x is 6.
        const double x = threshold <= 2 ? 3 * w / 255 : threshold >= 254 ? 253 * w / 255 : threshold * w / 255;
        ui::Color::redColor().set();
        ui::BezierPath::strokeLineFromPoint({x, 0}, {x, h});
        ui::Color::colorWithCalibratedWhite(0, 0.5).set();
        // The shade ends one point left of the marker. For x = 6 it spans 1 to 5, so it does not
        // darken the red line.
        ui::RectFill(Rect(1, 1, x - 2, h - 2));
    }
};

TEST_F(UiDisplay, AThresholdGraphsMarkerLandsInItsColumnOfTheBackingStore) {
    auto graph = std::make_shared<ThresholdLikeGraph>(Rect(0, 0, 510, 100));
    auto w = std::make_shared<ui::Window>(Rect(0, 0, 510, 100), ui::TitledWindowMask);
    w->contentView()->addSubview(graph);
    w->orderFront();
    // Has to exist before the display pass below, or the stroke checked later would not be
    // recorded.
    ui::testing::DrawRecorder recorder;
    driver.runUntilIdle();
    const double x = 3 * 510.0 / 255;
    std::vector<int> red;
    for (int col = 0; col < 20; ++col) {
        const std::uint32_t p = driver.backend().pixel(w->windowNumber(), col, 50);
        // The grey ground has about 221 in both red and green, so the green limit is what rules it
        // out.
        if (((p >> 16) & 0xff) > 200 && ((p >> 8) & 0xff) < 60) red.push_back(col);
    }
    ASSERT_EQ(red.size(), 1u);
    // Column centres lie at half points, so for x = 6 either column 5 or column 6 is accepted.
    EXPECT_LE(std::abs(red[0] + 0.5 - x), 0.5);
    bool stroked = false;
    for (const auto& op : recorder.ofKind("stroke")) {
        if (op.color == ui::Color::redColor()) {
            stroked = true;
            // Pixels place the marker only to within half a column; the recorded stroke gives its
            // exact position.
            EXPECT_NEAR(op.bounds.midX(), x, 1e-9);
        }
    }
    EXPECT_TRUE(stroked);

    ql_testing::TempFolder folder;
    EXPECT_TRUE(driver.backend().writePNG(w->windowNumber(), folder / "graph.png"));
    EXPECT_TRUE(driver.backend().renderScreen(folder / "screen.png"));
    EXPECT_GT(std::filesystem::file_size(folder / "graph.png"), 100u);
}

TEST_F(UiDisplay, FindersAndTheDumpNameTheViews) {
    view->setIdentifier("probe");
    view->setToolTip("a tip");
    EXPECT_EQ(ui::testing::Finder::byIdentifier(window.get(), "probe"), view.get());
    // With a null window the search is not tied to one window and still finds the view.
    EXPECT_EQ(ui::testing::Finder::byToolTip(nullptr, "a tip"), view.get());
    EXPECT_EQ(ui::testing::Finder::byClass(window.get(), "testing::ProbeView"), view.get());
    EXPECT_EQ(ui::testing::Finder::atPoint(window.get(), {10, 10}), view.get());
    const std::string dump = ui::testing::Dump::tree();
    EXPECT_NE(dump.find("\"identifier\": \"probe\""), std::string::npos) << dump;
    EXPECT_NE(dump.find("\"key\": true"), std::string::npos) << dump;
}

// A tip shows once the pointer has rested on its view for the toolkit's delay, below the
// pointer and inside the screen; a move to a view without one, or a press, hides it. A matrix
// shows the tip of the cell under the pointer.
TEST_F(UiDisplay, ToolTipsShowAfterTheDelayAndHideOnMoveOrPress) {
    ui::ToolTips& tips = ui::App().toolTips();
    auto tipped = std::make_shared<ProbeView>(Rect(10, 10, 100, 50), log, "T");
    tipped->setToolTip("Scans the page.");
    view->addSubview(tipped);
    auto matrix =
        std::make_shared<ui::Matrix>(Rect(150, 10, 100, 80), ui::RadioModeMatrix, ui::Matrix::CellFactory{}, 2, 1);
    matrix->setToolTipForCell("the second", matrix->cellAtRow(1, 0));
    view->addSubview(matrix);
    driver.runUntilIdle();

    driver.moveTo(window.get(), {50, 30});
    driver.advance(ui::ToolTips::kDelaySeconds * 0.6);
    driver.moveTo(window.get(), {52, 31});  // still moving: the count starts again
    driver.advance(ui::ToolTips::kDelaySeconds * 0.6);
    EXPECT_EQ(tips.shownWindow(), nullptr);
    // The first two waits add up to 1.2 delays, but the move between them restarted the count, so
    // only 0.6 had passed. This brings it to 1.1 and the tip appears.
    driver.advance(ui::ToolTips::kDelaySeconds * 0.5);
    ASSERT_NE(tips.shownWindow(), nullptr);
    EXPECT_EQ(tips.shownText(), "Scans the page.");
    const Rect tipFrame = tips.shownWindow()->frame();
    const Point pointer = window->convertBaseToScreen({52, 31});
    EXPECT_LT(tipFrame.maxY(), pointer.y);  // below the pointer
    EXPECT_GE(tipFrame.minX(), pointer.x - 1);
    // Hit testing at the middle of the tip has to answer the window beneath it.
    EXPECT_EQ(ui::App().windowAtScreenPoint({tipFrame.midX(), tipFrame.midY()}), window.get())
        << "the tip never takes the clicks meant for the window under it";

    driver.moveTo(window.get(), {200, 150});  // no tip there
    EXPECT_EQ(tips.shownWindow(), nullptr);

    // The second row is in the lower half of the 80 point high matrix, at y = 60 when flipped and
    // y = 20 when not. The null view converts the point to window coordinates.
    const Point second = matrix->convertPointToView({50, matrix->isFlipped() ? 60.0 : 20.0}, nullptr);
    driver.moveTo(window.get(), second);
    driver.advance(ui::ToolTips::kDelaySeconds + 0.1);
    EXPECT_EQ(tips.shownText(), "the second");
    driver.click(window.get(), second);
    EXPECT_EQ(tips.shownWindow(), nullptr);
}

// On a desktop without a menu bar of its own the main menu gets one from the toolkit: its titles
// along the top of the screen, a press on one opens that menu and the item chosen acts. A desktop
// with one (the headless default) gets none; the bar never keeps the application from ending.
TEST_F(UiDisplay, TheMainMenuGetsABarWhereTheDesktopHasNone) {
    auto& headless = static_cast<ui::HeadlessBackend&>(ui::App().backend());
    auto main = std::make_shared<ui::Menu>("Main");
    auto appMenu = std::make_shared<ui::Menu>("App");
    appMenu->addItemWithTitle("About");
    auto fileMenu = std::make_shared<ui::Menu>("File");
    fileMenu->addItemWithTitle("Open");
    int chosen = 0;
    fileMenu->addItemWithTitle("Preferences...", ui::Action{"prefs", [&](ui::Responder*) { ++chosen; }});
    main->addItemWithTitle("App")->setSubmenu(appMenu);
    main->addItemWithTitle("File")->setSubmenu(fileMenu);
    ui::Menu::setMainMenu(main);
    EXPECT_EQ(ui::MenuBar::window(), nullptr) << "the desktop shows the menu itself";

    headless.setHasMenuBar(false);
    // Called after the backend's flag has changed, so that the bar is there for the checks below.
    ui::MenuBar::update();
    ui::Window* bar = ui::MenuBar::window();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->frame().maxY(), 900);
    EXPECT_EQ(bar->frame().width(), 1440);
    EXPECT_FALSE(bar->canBecomeKeyWindow());
    driver.runUntilIdle();

    // Set before the click because the menu opens and is answered during that click. Item 1 is
    // "Preferences...", after "Open" at 0.
    driver.onMenu([&](ui::testing::Driver& d, ui::Window* w) {
        const Rect r = fileMenu->rectOfItem(1);
        d.click(w, {r.midX(), r.midY()});
    });
    const Rect title = ui::MenuBar::titleRect(1);
    driver.click(bar, {title.midX(), title.midY()});
    EXPECT_EQ(chosen, 1);
    EXPECT_TRUE(window->isKeyWindow()) << "the bar takes no keys";

    // Takes the bar away and detaches the menu, whose action refers to the local counter, before
    // the test returns.
    ui::Menu::setMainMenu(nullptr);
    EXPECT_EQ(ui::MenuBar::window(), nullptr);
    headless.setHasMenuBar(true);
}

}  // namespace
