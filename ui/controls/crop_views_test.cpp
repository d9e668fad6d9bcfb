// The crop outlines: what each style strokes on each system generation, the blink timer in
// virtual time (default mode, inside a knob's drag loop, hidden, started twice, stopped twice,
// destroyed while running) and the pictures of the three styles at both phases.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ns/notification_center.h"
#include "platform/sys/testing/sys_testing.h"
#include "platform/ui/graphics_context.h"
#include "platform/ui/testing/driver.h"
#include "platform/ui/testing/finder.h"
#include "platform/ui/testing/golden.h"
#include "ui/controls/crop_views.h"
#include "ui/controls/point_knobs.h"

namespace {

using qlcommon::OutlineStroke;
using ui::Point;
using ui::Rect;

std::string golden(const std::string& name) { return std::string(QL_TEST_DIR) + "/testdata/goldens/" + name + ".png"; }

// The edges left, top, bottom, right of r, as the outline strokes them.
std::vector<std::pair<Point, Point>> edges(const Rect& r) {
    // Order and direction both count: expectStrokes compares stroke i with stroke i and from and
    // to separately, so an edge listed backwards fails although it covers the same line. A dash
    // pattern also starts at from.
    return {{{r.minX(), r.minY()}, {r.minX(), r.maxY()}},
            {{r.minX(), r.maxY()}, {r.maxX(), r.maxY()}},
            {{r.minX(), r.minY()}, {r.maxX(), r.minY()}},
            {{r.maxX(), r.minY()}, {r.maxX(), r.maxY()}}};
}

// The outline as it should be stroked: white underlay then black dashes, inner rectangle first.
std::vector<OutlineStroke> expectedStrokes(const std::vector<Rect>& rects, double width, std::vector<double> dash,
                                           double phase) {
    std::vector<OutlineStroke> out;
    // Colour is the outer loop, so the white lines of every rectangle lie under all the black
    // ones. With two rectangles strokes 0 to 7 are white and 8 to 15 black; the white ones are
    // solid, with an empty dash and phase 0.
    for (bool black : {false, true}) {
        for (const Rect& r : rects) {
            for (const auto& [a, b] : edges(r)) {
                out.push_back(black ? OutlineStroke{a, b, ui::Color::blackColor(), width, dash, phase}
                                    : OutlineStroke{a, b, ui::Color::whiteColor(), width, {}, 0});
            }
        }
    }
    return out;
}

void expectStrokes(const std::vector<OutlineStroke>& got, const std::vector<OutlineStroke>& want) {
    // A failed ASSERT leaves this helper but not the calling test. It is needed before the loop,
    // which would otherwise index past the end of want.
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(i);
        // The end points come out of inset arithmetic, so they get a small tolerance. The dash
        // lengths below are compared exactly and have to be the same literals.
        EXPECT_NEAR(got[i].from.x, want[i].from.x, 1e-9);
        EXPECT_NEAR(got[i].from.y, want[i].from.y, 1e-9);
        EXPECT_NEAR(got[i].to.x, want[i].to.x, 1e-9);
        EXPECT_NEAR(got[i].to.y, want[i].to.y, 1e-9);
        EXPECT_EQ(got[i].color, want[i].color);
        EXPECT_DOUBLE_EQ(got[i].lineWidth, want[i].lineWidth);
        EXPECT_EQ(got[i].dash, want[i].dash);
        EXPECT_DOUBLE_EQ(got[i].phase, want[i].phase);
    }
}

// Shared ground of the tests: a driver that owns the virtual clock and one shown window with room
// for a 100 by 60 outline and a knob beside it. Resetting the system layer in TearDown keeps a
// version set by one test from reaching the next.
struct qlcommon_crop_views : ::testing::Test {
    ui::testing::Driver driver;
    std::shared_ptr<ui::Window> window;

    void SetUp() override {
        window = std::make_shared<ui::Window>(Rect(80, 80, 240, 160), ui::TitledWindowMask);
        window->makeKeyAndOrderFront();
        // Work left over from showing the window is run off here, so a recorder created later
        // starts from a settled window.
        driver.runUntilIdle();
    }
    void TearDown() override { sys::testing::resetAll(); }

    // Puts a new view into the window and lets its first drawing finish before returning.
    // Recorders in the tests are created after this call and so do not count that first drawing.
    template <class V>
    std::shared_ptr<V> place(const Rect& frame) {
        auto v = std::make_shared<V>(frame);
        window->contentView()->addSubview(v);
        driver.runUntilIdle();
        return v;
    }

    // Edges stroked inside r (window coordinates) while rec recorded.
    static int strokesWithin(const ui::testing::DrawRecorder& rec, const Rect& r) {
        int n = 0;
        for (const ui::DrawOp& op : rec.ofKind("stroke")) {
            // An inset of -1 grows r by one unit on each side, so a stroke reaching slightly over
            // the edge still counts. The knob in the drag test starts 30 units to the right of the
            // outline and stays outside.
            if (ui::ContainsRect(ui::InsetRect(r, -1, -1), op.bounds)) ++n;
        }
        return n;
    }
};

TEST_F(qlcommon_crop_views, ANewViewDrawsStyleZeroWithPhaseThree) {
    auto v = place<CropViewC1400>(Rect(20, 20, 100, 60));
    EXPECT_EQ(v->getLineStyle(), 0);
    EXPECT_FALSE(v->timerFlag());
    EXPECT_FALSE(v->isBlinking());
    // No system version is set in this test, so the default one has to behave like the rows for
    // 0x1030 and 0x1068 in the next test. Bounds of 100 by 60 inset by 0.8 give (0.8, 0.8, 98.4,
    // 58.4).
    const Rect a = ui::InsetRect(v->bounds(), 0.8, 0.8);
    expectStrokes(v->lineStrokes(), expectedStrokes({a}, 1.0, {4.0, 4.0}, 3.0));
    // drawRect strokes exactly these edges, each on its own.
    ui::testing::DrawRecorder rec;
    v->display();
    const auto strokes = rec.ofKind("stroke");
    // One rectangle makes eight strokes, four white and then four black, which is what the i < 4
    // test in the loop relies on.
    ASSERT_EQ(strokes.size(), 8u);
    for (std::size_t i = 0; i < strokes.size(); ++i) {
        EXPECT_EQ(strokes[i].color, i < 4 ? ui::Color::whiteColor() : ui::Color::blackColor()) << i;
        EXPECT_DOUBLE_EQ(strokes[i].lineWidth, 1.0);
    }
    EXPECT_TRUE(v->acceptsFirstMouse(nullptr));
}

TEST_F(qlcommon_crop_views, EachStyleOnEachSystemGeneration) {
    struct Case {
        const char* name;
        // The version is binary-coded decimal, as Gestalt reports it: 0x1029 is 10.2.9 and 0x1068
        // is 10.6.8.
        SInt32 system;
        std::int32_t style;
        // The insets add up: outerInset goes from the bounds to a, innerInset from a to b. For
        // "10.6 double" b lies 1.8 inside the bounds; for the 10.2 rows a is the bounds
        // themselves.
        double outerInset, innerInset;
        bool twoRects;
        std::vector<double> dash;
    } cases[] = {
        {"10.3 single", 0x1030, 0, 0.8, 1.0, false, {4.0, 4.0}},
        {"10.6 double", 0x1068, 1, 0.8, 1.0, true, {4.0, 4.0}},
        {"10.6 fine", 0x1068, 2, 0.8, 1.0, false, {1.5, 1.5}},
        {"10.2 single", 0x1029, 0, 0.0, 0.8, false, {3.0, 6.0}},
        {"10.2 double", 0x1029, 1, 0.0, 0.8, true, {3.0, 6.0}},
        {"10.2 fine", 0x1029, 2, 0.0, 0.8, false, {0.5, 2.5}},
        {"unknown style: as style 0", 0x1068, 7, 0.8, 1.0, false, {4.0, 4.0}},
    };
    // One view serves all rows, so a change of system version has to take effect on a view that
    // already exists, not just at construction.
    auto v = place<CropViewC1400>(Rect(20, 20, 100, 60));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sys::testing::setSystemVersion(c.system);
        v->setLineStyle(c.style);
        // The style is kept as given, even 7, which is drawn like style 0 but still read back as
        // 7.
        EXPECT_EQ(v->getLineStyle(), c.style);
        const Rect a = ui::InsetRect(v->bounds(), c.outerInset, c.outerInset);
        const Rect b = ui::InsetRect(a, c.innerInset, c.innerInset);
        std::vector<Rect> rects = c.twoRects ? std::vector<Rect>{b, a} : std::vector<Rect>{a};
        expectStrokes(v->lineStrokes(), expectedStrokes(rects, 1.0, c.dash, 3.0));
        v->timerAction();  // the other phase
        expectStrokes(v->lineStrokes(), expectedStrokes(rects, 1.0, c.dash, 0.0));
        // The second flip brings the phase back to 3, where the next row expects to begin. The
        // timer is not running here; the test calls its action directly.
        v->timerAction();
    }
}

TEST_F(qlcommon_crop_views, AMultiCropViewDrawsOnePatternForEveryStyle) {
    auto v = place<MultiCropViewC1400>(Rect(20, 20, 100, 60));
    // The inset is 1.0 on all sides, which makes (1, 1, 98, 58). Neither the style nor a second
    // rectangle enters the expected strokes.
    const Rect r = ui::InsetRect(v->bounds(), 1.0, 1.0);
    std::vector<ui::DrawOp> first;
    for (std::int32_t style : {0, 1, 2}) {
        SCOPED_TRACE(style);
        v->setLineStyle(style);
        expectStrokes(v->multiCropStrokes(), expectedStrokes({r}, 1.1, {2.0, 5.0}, 3.0));
        ui::testing::DrawRecorder rec;
        v->display();
        const auto strokes = rec.ofKind("stroke");
        ASSERT_EQ(strokes.size(), 8u);
        // The strokes of style 0 become the reference, so the first round compares them with
        // themselves and the next two show that the style changes nothing. The ASSERT above
        // guarantees that both lists hold eight entries.
        if (first.empty()) first = strokes;
        for (std::size_t i = 0; i < strokes.size(); ++i) {
            EXPECT_EQ(strokes[i].bounds, first[i].bounds);
            EXPECT_EQ(strokes[i].color, first[i].color);
            EXPECT_DOUBLE_EQ(strokes[i].lineWidth, 1.1);
        }
    }
}

TEST_F(qlcommon_crop_views, ThePhaseTogglesFiveTimesAVirtualSecondInTheDefaultMode) {
    auto v = place<CropViewC1400>(Rect(20, 20, 100, 60));
    v->runTimer(true);
    ui::testing::DrawRecorder rec;
    for (int step = 1; step <= 5; ++step) {
        driver.advance(0.2);
        // The flag starts false and flips once per 0.2 s, so it is true after steps 1, 3 and 5.
        EXPECT_EQ(v->timerFlag(), step % 2 == 1) << step;
    }
    // Every step redraws the outline directly: eight edges, nothing else.
    EXPECT_EQ(rec.ofKind("stroke").size(), 5u * 8);
    // The total equals the stroke count, so a step neither clears nor fills. The solid white
    // underlay covers the black dashes of the previous phase before the new ones are drawn.
    EXPECT_EQ(rec.ops().size(), 5u * 8);
    // Five flips are an odd number, which leaves the flag true and the phase at 0.
    expectStrokes(v->lineStrokes(), expectedStrokes({ui::InsetRect(v->bounds(), 0.8, 0.8)}, 1.0, {4.0, 4.0}, 0.0));
}

// Holding the mouse on the knob runs the knob's own tracking loop. The outline blinks on meanwhile
// only if its timer also fires in that loop's mode, not just in the default one.
TEST_F(qlcommon_crop_views, TheOutlineKeepsBlinkingInsideADragLoop) {
    auto v = place<CropViewC1400>(Rect(20, 20, 100, 60));
    auto knob = place<BlackPointC1400>(Rect(150, 20, 11, 14));
    v->runTimer(true);
    ui::testing::DrawRecorder rec;
    auto& center = ns::NotificationCenter::defaultCenter();
    // The value -1 means that the notification never came, which a count of 0 could not tell apart
    // from a press before the first blink.
    int drawsAtDown = -1, drawsAtUp = -1;
    center.addObserver(this, "MOUSE_DOWN_BLACK", knob.get(), [&](const ns::Notification&) {
        // A null target view converts to window coordinates, the space in which strokesWithin
        // compares the recorded bounds.
        drawsAtDown = strokesWithin(rec, v->convertRectToView(v->bounds(), nullptr));
    });
    center.addObserver(this, "MOUSE_UP_BLACK", knob.get(), [&](const ns::Notification&) {
        drawsAtUp = strokesWithin(rec, v->convertRectToView(v->bounds(), nullptr));
    });
    // One second holds five intervals of 0.2 s, so 5 × 8 = 40 strokes must fall between the press
    // and the release.
    driver.hold(window.get(), ui::testing::Finder::centre(knob.get()), 1.0);
    // The callbacks capture local variables by reference while the center outlives this test, so
    // they have to be removed before the scope ends.
    center.removeObserver(this);
    EXPECT_EQ(drawsAtDown, 0);
    EXPECT_EQ(drawsAtUp, 5 * 8);
    EXPECT_TRUE(v->timerFlag());  // five flips
}

TEST_F(qlcommon_crop_views, AHiddenViewKeepsItsPhaseAndDrawsNothing) {
    auto v = place<CropViewC1400>(Rect(20, 20, 100, 60));
    v->runTimer(true);
    v->setHidden(true);
    // Hiding the view may make the window redraw; that is finished before the recorder starts.
    driver.runUntilIdle();
    ui::testing::DrawRecorder rec;
    driver.advance(1.0);
    // One second is five intervals. Had the hidden view gone on flipping, the odd number would
    // have left the flag true.
    EXPECT_FALSE(v->timerFlag());
    EXPECT_TRUE(rec.ops().empty());
    v->setHidden(false);
    // Nobody calls runTimer again: the timer ran on while the view was hidden, and the next step
    // after showing it flips the phase.
    driver.advance(0.2);
    EXPECT_TRUE(v->timerFlag());
    // A view outside any window flips but has nowhere to draw.
    v->removeFromSuperview();
    // Drops what showing the view and the flip above have drawn, so the last check sees just the
    // step made outside a window.
    rec.clear();
    driver.advance(0.2);
    EXPECT_FALSE(v->timerFlag());
    EXPECT_TRUE(rec.ops().empty());
}

TEST_F(qlcommon_crop_views, StartingTwiceMakesOneTimerStoppingTwiceIsHarmless) {
    auto v = place<CropViewC1400>(Rect(20, 20, 100, 60));
    v->runTimer(true);
    v->runTimer(true);
    EXPECT_TRUE(v->isBlinking());
    ui::testing::DrawRecorder rec;
    driver.advance(0.2);
    EXPECT_TRUE(v->timerFlag());  // two timers would have flipped it back
    EXPECT_EQ(rec.ops().size(), 8u);
    v->runTimer(false);
    v->runTimer(false);
    EXPECT_FALSE(v->isBlinking());
    driver.advance(1.0);
    // Five missed intervals would have flipped the flag to false, so a true flag shows that the
    // timer has really stopped.
    EXPECT_TRUE(v->timerFlag());
    v->runTimer(true);  // and it starts again
    driver.advance(0.2);
    // Stopping keeps the phase: the restarted timer goes on from true, and its first step gives
    // false.
    EXPECT_FALSE(v->timerFlag());
}

TEST_F(qlcommon_crop_views, AViewDestroyedWhileBlinkingIsNeverCalledAgain) {
    auto v = place<MultiCropViewC1400>(Rect(20, 20, 100, 60));
    v->runTimer(true);
    driver.advance(0.2);
    v->removeFromSuperview();
    // The last reference held here goes while the timer is still running, without runTimer(false)
    // first. Ending the callbacks is therefore up to the view and its timer.
    v.reset();
    ui::testing::DrawRecorder rec;
    driver.advance(1.0);
    EXPECT_TRUE(rec.ops().empty());
}

// Four outlines on a mid-gray ground, so that the white underlay shows.
class Ground : public ui::View {
public:
    using ui::View::View;
    void drawRect(const Rect&) override {
        ui::Color::colorWithCalibratedWhite(0.45, 1).setFill();
        ui::RectFill(bounds());
    }
};

TEST_F(qlcommon_crop_views, TheThreeStylesAndTheMultiCropOutlineAtBothPhasesDrawAsTheirGoldens) {
    // Replaces the fixture's titled window by a borderless one of the ground's size, so the
    // compared picture holds the outlines and no title bar.
    window = std::make_shared<ui::Window>(Rect(60, 60, 250, 80), ui::BorderlessWindowMask);
    auto ground = std::make_shared<Ground>(Rect(0, 0, 250, 80));
    window->contentView()->addSubview(ground);
    std::vector<std::shared_ptr<CropViewC1400>> views;
    for (int i = 0; i < 3; ++i) {
        // The views are 50 wide at x = 10, 70 and 130, and the multi-crop view follows at 190,
        // which leaves gaps of 10.
        auto v = std::make_shared<CropViewC1400>(Rect(10 + 60 * i, 10, 50, 60));
        v->setLineStyle(i);
        views.push_back(v);
    }
    views.push_back(std::make_shared<MultiCropViewC1400>(Rect(190, 10, 50, 60)));
    for (auto& v : views) ground->addSubview(v);
    window->orderFront();
    driver.runUntilIdle();
    // Reads the window at pixel centres, row by row, into 250 × 80 = 20000 values. Two such lists
    // can be compared index by index.
    auto pixels = [&] {
        std::vector<std::uint32_t> out;
        for (int y = 0; y < 80; ++y) {
            for (int x = 0; x < 250; ++x)
                out.push_back(driver.backend().pixel(window->windowNumber(), x + 0.5, y + 0.5));
        }
        return out;
    };
    EXPECT_TRUE(ui::testing::matchesGolden(driver.backend(), *window, golden("crop_outlines_phase3")));
    const auto atPhase3 = pixels();
    // The direct redraw of a blink step over the drawn outline gives the other phase.
    for (int i = 0; i < 3; ++i) views[static_cast<std::size_t>(i)]->timerAction();
    // The first three views are now at phase 0 while the multi-crop view is still at 3; that
    // mixture is what the "blinked" golden shows.
    driver.runUntilIdle();
    EXPECT_TRUE(ui::testing::matchesGolden(driver.backend(), *window, golden("crop_outlines_phase0_blinked")));
    // The phases differ by far more than the goldens' tolerance lets through.
    const auto atPhase0 = pixels();
    std::size_t moved = 0;
    for (std::size_t i = 0; i < atPhase0.size(); ++i) moved += atPhase0[i] != atPhase3[i];
    // More than 20000 / 50 = 400 pixels have to change. Without this check a step that drew
    // nothing could pass if the golden comparison were tolerant enough.
    EXPECT_GT(moved, atPhase0.size() / 50);
    // Drawn whole at phase 0 it is the same picture.
    window->display();
    EXPECT_TRUE(ui::testing::matchesGolden(driver.backend(), *window, golden("crop_outlines_phase0_blinked")));
    // Takes the fourth view to phase 0 as well. The other three are not stepped again, so all four
    // now share the phase of the last golden.
    views[3]->timerAction();
    window->display();
    EXPECT_TRUE(ui::testing::matchesGolden(driver.backend(), *window, golden("crop_outlines_phase0")));
}

}  // namespace
