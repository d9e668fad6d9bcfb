// The tone graphs: editing the custom points with scripted gestures (with the dialog's answer of
// rebuilding the curves on every edit), the curves and markers drawn, the passive graphs, the
// final-review graph and the zoom view; goldens of their looks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/ui/table_view.h"
#include "ui/module/views/testing/view_fixture.h"
#include "ui/module/views/tone_graphs.h"

namespace {

using namespace zez1800::testing;
using ui::testing::DrawRecorder;

// The graph point whose value (truncated × 1.7) is v.
double at(int v) { return (v + 0.5) / 1.7; }

// Compares colours exactly. A complete curve gives 255 strokes, one per segment, so the sum tells
// how many curves and markers used a colour.
int strokesIn(const DrawRecorder& d, const ui::Color& c) {
    int n = 0;
    for (const auto& op : d.ofKind("stroke")) n += op.color == c;
    return n;
}

// The graph is 150 points wide for values 0..255, which is where the factor 1.7 comes from.
struct uim_graphs_tone : ViewFixture {
    std::shared_ptr<ZEZ1800_ToneCurveGraph> graph;
    // Selection 5 on each channel, so a rebuild shows the custom points rather than a preset.
    std::int32_t select[4] = {5, 5, 5, 5};

    void SetUp() override {
        ViewFixture::SetUp();
        graph = add(std::make_shared<ZEZ1800_ToneCurveGraph>());
        graph->setFrame(Rect(5, 5, 150, 150));
        // Gives the graph displayed points before the first click, since clicks are matched
        // against existing points.
        rebuild();
        observe({"SET_CUSTOM_POINT", "CONTROL_YES", "DLG_MOUSE_DOWN", "DLG_MOUSE_DRAGGED", "CustumCurveSet"},
                graph.get());
        // The dialog's answer: the edited points are shown at once.
        auto& center = ns::NotificationCenter::defaultCenter();
        // A press announces its edit with the first name and a drag step with the second. Without
        // the rebuild, the next step of a gesture would work with displayed points that lag behind
        // the custom ones.
        for (const char* name : {"SET_CUSTOM_POINT", "DLG_MOUSE_DRAGGED"}) {
            center.addObserver(this, name, graph.get(), [this](const ns::Notification&) { rebuild(); });
        }
    }
    void rebuild() { graph->setToneSelectTable(select[0], select[1], select[2], select[3]); }
    // Replaces one channel's points and leaves the others as they are, by reading the whole state
    // back and writing it again. At most 15 points fit; slots past the new count keep their old
    // contents.
    void setPoints(int channel, std::vector<TagPoint> points) {
        TagPoint all[4][15] = {};
        // 60 is 4 × 15: the rows lie one after another, so a single copy takes the four channels.
        std::copy(&graph->getUserCurvePoint()[0][0], &graph->getUserCurvePoint()[0][0] + 60, &all[0][0]);
        std::int32_t counts[4];
        std::copy(graph->getUserCurvePointCount(), graph->getUserCurvePointCount() + 4, counts);
        std::copy(points.begin(), points.end(), all[channel]);
        counts[channel] = static_cast<std::int32_t>(points.size());
        TagPoint squares[4][15] = {};
        std::copy(&graph->getSquarePoint()[0][0], &graph->getSquarePoint()[0][0] + 60, &squares[0][0]);
        for (std::size_t i = 0; i < points.size(); ++i) {
            // The marker corner, kept inside the graph: 100 gives 58 - 2 = 56, 0 gives -2 and is
            // raised to 0, and 255 gives 148 and is lowered to 145.
            squares[channel][i] = {std::clamp(int(points[i].h / 1.7) - 2, 0, 145),
                                   std::clamp(int(points[i].v / 1.7) - 2, 0, 145)};
        }
        graph->setUserCurvePoint(all);
        graph->setSquarePoint(squares);
        graph->setUserCurveCount(counts);
        // Must come before the rebuild, which shows the custom points of the shown channel and
        // resets others to the identity.
        graph->setChannel(channel);
        rebuild();
    }
    int count(int channel = 0) { return graph->getUserCurvePointCount()[channel]; }
    TagPoint point(int i, int channel = 0) { return graph->getUserCurvePoint()[channel][i]; }
    // Takes values, not view points. 255 would land at 150.3, outside the graph, so the tests
    // reach for the right end point with 254.
    Point p(int h, int v) { return in(*graph, {at(h), at(v)}); }
    // For positions that no value describes, such as the outermost point of the graph or beyond
    // its edge.
    Point raw(double x, double y) { return in(*graph, {x, y}); }
    // Sends the events itself because both need the control modifier. The input translator expects
    // screen positions, hence the conversion, and the run until idle lets the handlers finish
    // before the log is read.
    void controlClick(Point w) {
        ui::InputTranslator& input = driver.app().input();
        input.buttonDown(window->convertBaseToScreen(w), ui::ControlKeyMask);
        input.buttonUp(window->convertBaseToScreen(w), ui::ControlKeyMask);
        driver.runUntilIdle();
    }
};

// A press that changes nothing, then the release. kEdit differs by the SET_CUSTOM_POINT in front,
// which is how the tests tell an edit from a mere click.
const std::vector<std::string> kDown{"CONTROL_YES", "DLG_MOUSE_DOWN", "CustumCurveSet"};
const std::vector<std::string> kEdit{"SET_CUSTOM_POINT", "CONTROL_YES", "DLG_MOUSE_DOWN", "CustumCurveSet"};

TEST_F(uim_graphs_tone, ClicksAddPointsUpToFifteen) {
    // Thirteen clicks and the two end points fill the 15 slots. The inputs 18, 36 and so on to 234
    // are 18 apart and 21 short of the right end, so no click is taken for a move of an existing
    // point.
    for (int i = 1; i <= 13; ++i) {
        log.clear();
        gesture({p(i * 18, 60)});
        EXPECT_EQ(log, kEdit);
        EXPECT_EQ(count(), 2 + i);
        // A new point goes into the next free slot: the first click, i = 1, fills slot 2, after
        // the two end points.
        EXPECT_EQ(point(1 + i), (TagPoint{i * 18, 60}));
    }
    log.clear();
    // 11 from the point at 234 and 10 from the end at 255, so this would be a new point if there
    // were room, not a move.
    gesture({p(245, 10)});
    EXPECT_EQ(log, kDown) << "a sixteenth point is not taken";
    EXPECT_EQ(count(), 15);
    EXPECT_EQ(graph->displayedCount(0), 15);
}

TEST_F(uim_graphs_tone, AClickNearAPointMovesItThere) {
    setPoints(0, {{0, 0}, {255, 255}, {100, 100}});
    // 2 away by input but 60 away by height: distance is measured on the input alone.
    gesture({p(102, 40)});
    // The log wasn't cleared after setPoints, so this also shows that the setters post none of the
    // observed names.
    EXPECT_EQ(log, kEdit);
    EXPECT_EQ(count(), 3);
    EXPECT_EQ(point(2), (TagPoint{102, 40})) << "found by input, moved vertically too";
    gesture({p(106, 40)});
    EXPECT_EQ(count(), 4) << "4 away is a new point";
}

TEST_F(uim_graphs_tone, ControlClickDeletesInnerPointsOnly) {
    setPoints(0, {{0, 0}, {255, 255}, {100, 100}});
    const std::vector<std::string> upOnly{"CustumCurveSet"};
    log.clear();
    controlClick(p(0, 0));
    EXPECT_EQ(log, upOnly) << "an end point: the press posts nothing at all";
    log.clear();
    // One short of the end point at 255, near enough to count as a click on it.
    controlClick(p(254, 254));
    EXPECT_EQ(log, upOnly);
    EXPECT_EQ(count(), 3);
    log.clear();
    // Far below the point at 100 but 1 away by input, which is enough to delete it.
    controlClick(p(101, 10));
    EXPECT_EQ(log, kEdit);
    EXPECT_EQ(count(), 2);
    log.clear();
    // The same end point as in the first click, but now the curve has two points. That case is
    // decided separately: the press is announced though nothing is deleted.
    controlClick(p(2, 2));
    EXPECT_EQ(log, kDown) << "two points: only the click is announced";
    EXPECT_EQ(count(), 2);
}

TEST_F(uim_graphs_tone, ATwoPointDragStopsThreeShortAndIgnoresTheEdges) {
    log.clear();
    // The press grabs the right end. The step to 100 is taken; x = 0.5 is ignored; x = 1.2 gives
    // 2, which is held at 3 to stay clear of the end at 0; y = 149.5 is ignored. Hence two drag
    // notifications for four steps.
    gesture({p(254, 254), p(100, 120), raw(0.5, 80), raw(1.2, 80), raw(30, 149.5)});
    // The last inside step pushed the point down to 3, the one outside 1..149 was ignored.
    EXPECT_EQ(count(), 2);
    // The height repeats the graph's own truncated product, so rounding can't make the two differ.
    EXPECT_EQ(point(1), (TagPoint{3, static_cast<int>(80 * 1.7)}));
    EXPECT_EQ(point(0), (TagPoint{0, 0}));
    EXPECT_EQ(std::count(log.begin(), log.end(), "DLG_MOUSE_DRAGGED"), 2);
    // The marker follows the limit: (int)(3 / 1.7) - 2.
    EXPECT_EQ(graph->getSquarePoint()[0][1].h, -1);
}

TEST_F(uim_graphs_tone, DraggingOntoAnotherInputMergesAndMovingOnRecreatesLast) {
    setPoints(0, {{0, 0}, {255, 255}, {100, 100}, {200, 150}});
    // 150 is a plain move; 201 is 1 away from the point at 200, so the dragged point is dropped
    // and the other keeps its place on the curve.
    gesture({p(100, 100), p(150, 100), p(201, 90)});
    EXPECT_EQ(count(), 3) << "merged into (200, 150)";
    // The point that was in slot 3 has moved down to slot 2.
    EXPECT_EQ(point(2), (TagPoint{200, 150}));
    gesture({p(100, 100)});  // nothing near 100 any more: a new point
    ASSERT_EQ(count(), 4);
    // Starts again from the same four points, since the first half has changed them.
    setPoints(0, {{0, 0}, {255, 255}, {100, 100}, {200, 150}});
    // The merge at 201 leaves three points. 230 is 30 away from 200, so the dragged point comes
    // back, in slot 3 instead of its old slot 2, and 232 moves it on.
    gesture({p(100, 100), p(201, 90), p(230, 70), p(232, 60)});
    ASSERT_EQ(count(), 4);
    EXPECT_EQ(point(2), (TagPoint{200, 150}));
    EXPECT_EQ(point(3), (TagPoint{232, 60})) << "re-created as the last point, then placed";
}

TEST_F(uim_graphs_tone, DraggingOutTakesThePointAndBackInAddsItAgain) {
    setPoints(0, {{0, 0}, {255, 255}, {100, 100}});
    // x = 160 is past the right edge at 150. Released there, the point stays removed.
    gesture({p(100, 100), raw(160, 60)});
    EXPECT_EQ(count(), 2);
    // The point at 100 is gone by now, so this press adds a new one. The first step outside
    // removes it, the second has nothing left to remove, and the step back inside adds it at 120.
    gesture({p(100, 100), raw(160, 60), raw(170, 60), p(120, 30)});
    EXPECT_EQ(count(), 3);
    EXPECT_EQ(point(2), (TagPoint{120, 30}));
    // A new point dragged out disappears, and back in it comes back.
    gesture({p(50, 50), raw(-5, 40)});
    EXPECT_EQ(count(), 3);
    gesture({p(50, 50), raw(-5, 40), p(60, 70)});
    EXPECT_EQ(count(), 4);
    EXPECT_EQ(point(3), (TagPoint{60, 70}));
}

TEST_F(uim_graphs_tone, MergingAndDeletingStopAtTwo) {
    // A new point placed onto an existing input disappears while it stays there.
    log.clear();
    // The press adds a third point; 1 is within reach of the end at 0, so the new point is
    // dropped. The end points must keep their values, not take over the dragged height of 80.
    gesture({p(50, 50), p(1, 80)});
    EXPECT_EQ(count(), 2);
    EXPECT_EQ(point(0), (TagPoint{0, 0}));
    EXPECT_EQ(point(1), (TagPoint{255, 255}));
    // On a two-point curve a grabbed end point cannot be merged or taken out.
    gesture({p(0, 0), raw(170, 40)});
    // Dragging the end point out past the right edge would leave a single point, so it stays.
    EXPECT_EQ(count(), 2);
}

TEST_F(uim_graphs_tone, SelectTableFollowsTheShownChannel) {
    setPoints(1, {{0, 0}, {255, 255}, {60, 200}});
    graph->setChannel(0);
    // Red has selection 5 too, but while the master is shown the colour channels are displayed as
    // the identity.
    graph->setToneSelectTable(1, 5, 5, 5);
    EXPECT_EQ(graph->displayedCount(0), 4);
    for (int c = 1; c < 4; ++c) EXPECT_EQ(graph->displayedCount(c), 2);
    EXPECT_EQ(count(1), 3) << "red keeps its custom points";
    // The identity, although red's custom points hold 200 at this input: display and custom points
    // are separate.
    EXPECT_EQ(graph->curveTable(1)[60], 60);
    EXPECT_EQ(graph->curveTable(0)[30], 103);

    graph->setChannel(1);
    // The same calls with red shown: selection 1 for the master is now passed over, and blue's
    // selection 4 starts at 255 for input 0.
    graph->setToneSelectTable(1, 5, 0, 4);
    EXPECT_EQ(graph->displayedCount(0), 2) << "the master becomes the identity";
    EXPECT_EQ(graph->curveTable(0)[30], 30);
    EXPECT_EQ(graph->displayedCount(1), 3);
    EXPECT_EQ(graph->curveTable(1)[60], 200);
    EXPECT_EQ(graph->curveTable(3)[0], 255);
    // Compares addresses, not contents: the parameters must refer to the view's own table, so that
    // a rebuild reaches them without another copy.
    EXPECT_EQ(graph->toneParameters().curve[1], graph->curveTable(1));

    // A preset overwrites the channel's custom points; a selection outside 0..5 keeps the shown ones.
    graph->setToneSelectTable(0, 3, 0, 0);
    // Red had three custom points; choosing the preset wrote its four over them.
    EXPECT_EQ(count(1), 4);
    EXPECT_EQ(point(2, 1), (TagPoint{75, 40}));
    // One below the range, one above and one far above. The displayed points must remain those of
    // selection 3.
    for (int bad : {-1, 6, 99}) {
        graph->setToneSelectTable(0, bad, 0, 0);
        EXPECT_EQ(graph->displayedCount(1), 4);
        EXPECT_EQ(graph->displayedPoints(1)[3], (TagPoint{175, 225}));
    }
}

TEST_F(uim_graphs_tone, CountsFromTheCropAreClampedToTheSlots) {
    // Below zero, empty, one short of the two end points, one over the 15 slots, and far over. The
    // same graph is used throughout, so each round starts with points left by the one before.
    for (std::int32_t bad : {-7, 0, 1, 16, 1000}) {
        SCOPED_TRACE(bad);
        const std::int32_t counts[4] = {bad, bad, bad, bad};
        graph->setUserCurveCount(counts);
        graph->setToneSelectTable(5, 5, 5, 5);
        EXPECT_LE(graph->displayedCount(0), 15);
        EXPECT_GE(graph->displayedCount(0), 0);
        graph->display();
        // A press and a drag step look through the points and may add one, so a count beyond the
        // slots would go past the row here.
        gesture({p(128, 20), p(129, 30)});
        // Editing brings the count itself back into 2..15, not just the displayed one.
        EXPECT_GE(count(), 2);
        EXPECT_LE(count(), 15);
    }
}

TEST_F(uim_graphs_tone, CurvesAndMarkersByChannel) {
    setPoints(0, {{0, 0}, {255, 255}, {128, 60}});
    DrawRecorder drawn;
    graph->display();
    // Markers are black as well, so the master's strokes and the dots are summed. The grid isn't
    // black, or there would be one more.
    EXPECT_EQ(strokesIn(drawn, ui::Color::blackColor()), 255 + 3) << "the master curve and three marker dots";
    setPoints(2, {{0, 0}, {255, 255}, {128, 60}, {60, 90}});
    drawn.clear();
    graph->display();
    EXPECT_EQ(strokesIn(drawn, ui::Color::redColor()), 255);
    EXPECT_EQ(strokesIn(drawn, ui::Color::blueColor()), 255);
    EXPECT_EQ(strokesIn(drawn, ui::Color::greenColor()), 255);
    // One dot for each of green's four points, and no black master curve when a colour is shown.
    EXPECT_EQ(strokesIn(drawn, ui::Color::blackColor()), 4);
    // No rebuild follows, so the drawing itself has to cope with the channel number.
    graph->setChannel(7);
    drawn.clear();
    graph->display();
    EXPECT_EQ(drawn.ofKind("stroke").size(), 1u) << "only the grid";
}

TEST_F(uim_graphs_tone, FourPointCurvesDrawAsTheirGoldens) {
    setPoints(1, {{0, 0}, {255, 255}, {64, 100}, {192, 160}});
    setPoints(2, {{0, 30}, {255, 230}, {80, 60}, {170, 200}});
    setPoints(3, {{0, 0}, {255, 200}, {50, 120}, {200, 140}});
    // The master goes last because setPoints also chooses the shown channel. Ends such as 20, 30
    // and 230 show that a curve needn't start at 0 or finish at 255.
    setPoints(0, {{0, 20}, {255, 255}, {100, 80}, {180, 220}});
    graph->display();
    EXPECT_TRUE(ui::testing::matchesGolden(driver.backend(), *window, golden("tone_graph_master")));
    graph->setChannel(2);
    // Needed after the change of channel: the colour curves were last built as identities, with
    // the master shown.
    rebuild();
    graph->display();
    EXPECT_TRUE(ui::testing::matchesGolden(driver.backend(), *window, golden("tone_graph_green")));
}

// ---- passive graphs ----

struct uim_graphs_passive : ViewFixture {};

TEST_F(uim_graphs_passive, BrightnessZeroIsRaisedOneChannelPerDrawing) {
    auto bc = add(std::make_shared<ZEZ1800_ToneBCGraph>(Rect(5, 5, 150, 150)));
    bc->setBrightness(-128, -128, -128, -128);  // all stored values 0, as before any setting
    // The stored values after each of five drawings; the repeated last row shows that a value of 1
    // isn't raised again.
    const std::vector<std::vector<int>> expected{{1, 0, 0, 0}, {1, 1, 0, 0}, {1, 1, 1, 0}, {1, 1, 1, 1}, {1, 1, 1, 1}};
    for (const auto& e : expected) {
        bc->display();
        EXPECT_EQ(std::vector<int>(bc->brightness(), bc->brightness() + 4), e);
    }
    // Stored as 128, 0, 133, 128, so one drawing has a single zero to raise: red's.
    bc->setBrightness(0, -128, 5, 0);
    bc->setChannel(1);
    DrawRecorder drawn;
    bc->display();
    EXPECT_EQ(std::vector<int>(bc->brightness(), bc->brightness() + 4), (std::vector<int>{128, 1, 133, 128}));
    EXPECT_EQ(strokesIn(drawn, ui::Color::redColor()), 255);
    EXPECT_EQ(drawn.ops().back().color, ui::Color::redColor()) << "the shown channel on top";
    observe({"CONTROL_YES", "DLG_MOUSE_DOWN"}, bc.get());
    gesture({Point{50, 50}});
    EXPECT_EQ(log, (std::vector<std::string>{"CONTROL_YES", "DLG_MOUSE_DOWN"}));
}

TEST_F(uim_graphs_passive, HistogramCountsScaleAndModes) {
    auto hg = add(std::make_shared<ZEZ1800_HistogramGraph>(Rect(5, 5, 150, 150)));
    // Three pixels: 10, 20, 30; 10, 21, 31; and 200, 20, 32. Byte 0 has level 10 twice and byte 1
    // has level 20 twice.
    std::vector<std::uint8_t> px{10, 20, 30, 10, 21, 31, 200, 20, 32};
    hg->setImgData(3, 1, px.data(), px.size());
    EXPECT_EQ(hg->histograms().gray[10], 2);
    EXPECT_EQ(hg->histograms().red[200], 1);
    EXPECT_EQ(hg->histograms().green[20], 2);
    EXPECT_EQ(hg->histograms().blue[32], 1);
    // The caller's length bounds the count: a short buffer counts its whole pixels only.
    hg->setImgData(1000, 1000, px.data(), 7);
    EXPECT_EQ(hg->histograms().red[10], 2);
    // The third pixel doesn't fit in 7 bytes. The zero also shows that new data replaces the old
    // counts instead of adding to them.
    EXPECT_EQ(hg->histograms().red[200], 0);
    hg->setImgData(3, 1, px.data(), px.size());

    DrawRecorder drawn;
    hg->display();
    EXPECT_EQ(strokesIn(drawn, ui::Color::blackColor()), 0) << "no preview: no bars";
    hg->getPreviewInfo(true);
    drawn.clear();
    hg->display();
    // Under 50 pixels the divisor is 1: every bar is as high as the count times the height.
    std::vector<ui::DrawOp> bars;
    for (const auto& op : drawn.ofKind("stroke")) {
        if (op.color == ui::Color::blackColor()) bars.push_back(op);
    }
    // One stroke, since the bars of a channel form a single path.
    ASSERT_EQ(bars.size(), 1u);
    EXPECT_GE(bars[0].bounds.maxY(), 149);
    // Gray modes show byte 0 whatever the channel; the master is red + green + blue.
    hg->setColorMode(1);
    // 9 is no channel, yet in a gray mode it still gives bars.
    for (int c : {0, 2, 9}) {
        hg->setChannel(c);
        drawn.clear();
        hg->display();
        EXPECT_EQ(strokesIn(drawn, ui::Color::blackColor()), 1);
    }
    hg->setColorMode(0);
    hg->setChannel(0);
    // The master counts are summed during drawing, so they can't be checked before this.
    hg->display();
    // Level 20 is absent from red and blue and occurs twice in green: 0 + 2 + 0.
    EXPECT_EQ(hg->master()[20], 2);
    EXPECT_EQ(hg->master()[10], 2);
    hg->setChannel(9);
    drawn.clear();
    hg->display();
    EXPECT_EQ(strokesIn(drawn, ui::Color::blackColor()), 0);
}

TEST(uim_graphs_histogram, CountsEveryWholePixelOfTheBuffer) {
    std::mt19937 random(3);
    // A single pixel, 7 and 8 around a group of eight, and 4099, which is 512 groups of eight and
    // three more, so leftovers at the end are checked too.
    for (std::size_t pixels : {std::size_t(1), std::size_t(7), std::size_t(8), std::size_t(4099)}) {
        SCOPED_TRACE(pixels);
        // Runs of one level, as paper white gives, between noise.
        std::vector<std::uint8_t> px(pixels * 3 + 2);
        // About one byte in four is forced to 255; the fixed seed gives the same bytes on each
        // run.
        for (std::size_t i = 0; i < px.size(); ++i) px[i] = random() % 4 ? static_cast<std::uint8_t>(random()) : 255;
        zez1800::RgbHistograms h;
        h.count(static_cast<std::int32_t>(pixels), 1, px.data(), px.size());
        std::int32_t want[3][256] = {};
        // The plain count to compare with, one byte at a time, with i % 3 as the channel.
        for (std::size_t i = 0; i < pixels * 3; ++i) ++want[i % 3][px[i]];
        for (int v = 0; v < 256; ++v) {
            ASSERT_EQ(h.red[v], want[0][v]) << v;
            ASSERT_EQ(h.gray[v], want[0][v]) << v;
            ASSERT_EQ(h.green[v], want[1][v]) << v;
            ASSERT_EQ(h.blue[v], want[2][v]) << v;
        }
    }
}

TEST_F(uim_graphs_passive, HistogramOfAGradientDrawsAsItsGolden) {
    auto hg = add(std::make_shared<ZEZ1800_HistogramGraph>(Rect(5, 5, 150, 150)));
    std::vector<std::uint8_t> px;
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 256; ++x) {
            px.push_back(static_cast<std::uint8_t>(x));
            // The product gives green many low levels and few high ones, at most 255 × 63 / 64 =
            // 251, so the drawn channel has an uneven shape.
            px.push_back(static_cast<std::uint8_t>((x * y) / 64));
            px.push_back(static_cast<std::uint8_t>(255 - x / 2));
        }
    }
    hg->setImgData(256, 64, px.data(), px.size());
    hg->getPreviewInfo(true);
    hg->setChannel(2);
    hg->setBlackPoint(0, 10, 20, 30);
    hg->setMidPoint(128, 100, 128, 160);
    hg->setWhitePoint(255, 240, 230, 250);
    hg->setGrayPoint(128, 128, 128, 128);
    hg->display();
    EXPECT_TRUE(ui::testing::matchesGolden(driver.backend(), *window, golden("histogram_gradient")));
}

TEST_F(uim_graphs_passive, TheFrameIsGrayForOneDrawing) {
    auto frame = add(std::make_shared<ZEZ1800_GraphFrame>(Rect(4, 4, 152, 152)));
    const ui::Color gray = ui::Color::colorWithCalibratedRed(0.5, 0.5, 0.5, 1);
    std::vector<ui::Color> seen;
    // Set once, before the loop, so the change to black must come from the drawing itself.
    frame->setToneCurveFrame(true);
    for (int i = 0; i < 3; ++i) {
        DrawRecorder drawn;
        frame->display();
        ASSERT_EQ(drawn.ofKind("stroke").size(), 1u);
        seen.push_back(drawn.ofKind("stroke")[0].color);
    }
    EXPECT_EQ(seen, (std::vector<ui::Color>{gray, ui::Color::blackColor(), ui::Color::blackColor()}));
}

// ---- final review ----

struct uim_graphs_review : ViewFixture {
    std::shared_ptr<ZEZ1800_FinalReviewGraph> fr;
    void SetUp() override {
        ViewFixture::SetUp();
        fr = add(std::make_shared<ZEZ1800_FinalReviewGraph>(Rect(5, 5, 150, 150)));
    }
    // Draws once and returns the number of complete curves. The division by 255 drops single
    // strokes in these colours, such as a grid line, and black strokes aren't counted.
    int curves() {
        DrawRecorder drawn;
        fr->display();
        int n = 0;
        for (const auto& c :
             {ui::Color::redColor(), ui::Color::greenColor(), ui::Color::blueColor(), ui::Color::grayColor()}) {
            n += strokesIn(drawn, c) / 255;
        }
        return n;
    }
};

TEST_F(uim_graphs_review, CurvesByModeAndChannel) {
    fr->setToneSelectTable(0, 0, 0, 0);
    // With the master channel the three colour curves are drawn.
    EXPECT_EQ(curves(), 3);
    fr->setColor(2);
    fr->setChannel(3);
    EXPECT_EQ(curves(), 1) << "gray modes: one gray curve";
    fr->setColor(0);
    // The nearest numbers on either side of 0..3.
    for (int c : {-1, 4}) {
        fr->setChannel(c);
        EXPECT_EQ(curves(), 0);
    }
}

TEST_F(uim_graphs_review, SelectionsBuildEachChannel) {
    TagPoint custom[4][15] = {};
    for (auto& ch : custom) {
        ch[0] = {0, 0};
        ch[1] = {255, 255};
        ch[2] = {128, 200};
    }
    // Two valid counts, one past the 15 slots and one negative.
    const std::int32_t counts[4] = {3, 3, 99, -4};
    fr->setUserCurvePoint(custom);
    fr->setUserCurveCount(counts);
    // Red takes a preset, so its four points come from there and not from the three custom ones.
    fr->setToneSelectTable(5, 1, 5, 5);
    EXPECT_EQ(fr->pointCount(0), 3);
    EXPECT_EQ(fr->pointCount(1), 4);
    EXPECT_EQ(fr->pointCount(2), 15) << "a crop's count is clamped";
    EXPECT_EQ(fr->pointCount(3), 0);
    // Outside 0..5: the count and the later points stay, the first two are reset.
    fr->setToneSelectTable(4, 77, -1, 6);
    EXPECT_EQ(fr->pointCount(0), 2);
    // Selection 4 starts at 255 for input 0, so the curve falls.
    EXPECT_EQ(fr->points(0)[0], (TagPoint{0, 255}));
    EXPECT_EQ(fr->pointCount(1), 4);
    EXPECT_EQ(fr->points(1)[0], (TagPoint{0, 0}));
    // Left from selection 1 in the earlier call, while slot 0 was reset.
    EXPECT_EQ(fr->points(1)[3], (TagPoint{100, 195}));
    EXPECT_EQ(fr->pointCount(2), 15);
}

TEST_F(uim_graphs_review, ParametersAndMonitorGamma) {
    EXPECT_DOUBLE_EQ(fr->toneParameters().gamma[0], 1.8);
    fr->setMonitorGamma(2.2f);
    // Compared with the float widened to double, because 2.2f isn't exactly 2.2.
    EXPECT_DOUBLE_EQ(fr->toneParameters().gamma[0], double(2.2f));
    for (int k = 1; k < 4; ++k) EXPECT_DOUBLE_EQ(fr->toneParameters().gamma[k], 1.0);
    fr->setBrightness(0, 1, 2, 3);
    // Brightness is kept with 128 added, 3 + 128; the black point below is kept as given.
    EXPECT_EQ(fr->toneParameters().brightness[3], 131u);
    fr->setBlackPoint(1, 2, 3, 4);
    EXPECT_EQ(fr->toneParameters().shadow[2], 3u);
    fr->setBrightness(-128, -128, 0, 0);
    fr->display();
    EXPECT_EQ(fr->toneParameters().brightness[0], 1u);
    // Red was 0 as well, but one drawing raises a single channel.
    EXPECT_EQ(fr->toneParameters().brightness[1], 0u);
}

TEST_F(uim_graphs_review, DrawsAsItsGolden) {
    std::vector<std::uint8_t> px;
    for (int i = 0; i < 128 * 32; ++i) {
        // 4096 pixels give each of red's levels 16 times, while blue stays within 128..191, so the
        // histograms differ clearly in shape.
        px.push_back(static_cast<std::uint8_t>(i % 256));
        px.push_back(static_cast<std::uint8_t>((i / 7) % 256));
        px.push_back(static_cast<std::uint8_t>(128 + (i % 64)));
    }
    fr->setImgData(128, 32, px.data(), px.size());
    fr->getPreviewInfo(true);
    fr->setBrightness(10, 0, 0, 0);
    fr->setContrast(20, 0, 0, 0);
    fr->setMonitorGamma(1.8f);
    fr->setToneSelectTable(0, 1, 2, 3);
    fr->setChannel(1);
    fr->display();
    EXPECT_TRUE(ui::testing::matchesGolden(driver.backend(), *window, golden("final_review_graph")));
}

// ---- zoom view and table view ----

struct uim_graphs_zoom : ViewFixture {
    std::shared_ptr<ZEZ1800_FRZoomView> zoom;
    void SetUp() override {
        ViewFixture::SetUp();
        // 63 points for 21 patch pixels, so each pixel is drawn 3 points wide.
        zoom = add(std::make_shared<ZEZ1800_FRZoomView>(Rect(20, 20, 63, 63)));
    }
    // Red rises with x, green with y, and blue fills the 5 × 5 corner at the low end of both, so a
    // turned or mirrored patch can't be mistaken for an upright one. Lengths that end inside a
    // pixel are allowed, for the short patches.
    static std::shared_ptr<std::vector<std::uint8_t>> patch(std::size_t bytes) {
        auto p = std::make_shared<std::vector<std::uint8_t>>(bytes);
        for (std::size_t i = 0; i < bytes; ++i) {
            const std::size_t px = i / 3, x = px % 21, y = px / 21;
            (*p)[i] = static_cast<std::uint8_t>(i % 3 == 0 ? x * 12 : i % 3 == 1 ? y * 12 : (x < 5 && y < 5) * 255);
        }
        return p;
    }
    // Picks the mark out by its size: it is about one magnified pixel, 3 points wide.
    std::vector<ui::DrawOp> marks(DrawRecorder& d) {
        std::vector<ui::DrawOp> out;
        for (const auto& op : d.ops()) {
            if (op.kind == "fill" && op.bounds.width() <= 3.5) out.push_back(op);
        }
        return out;
    }
};

TEST_F(uim_graphs_zoom, TheMarkIsInverseOnceThenBlack) {
    zoom->getZoomViewData(patch(1323));
    zoom->setRGB(255, 0, 51);
    // Declared after the setters, so that it records just this first drawing.
    DrawRecorder drawn;
    zoom->display();
    EXPECT_EQ(drawn.ofKind("image").size(), 1u);
    auto m = marks(drawn);
    ASSERT_FALSE(m.empty());
    EXPECT_EQ(m[0].color, ui::Color::colorWithCalibratedRed(0, 1, 0.8, 1));
    drawn.clear();
    zoom->display();
    m = marks(drawn);
    ASSERT_FALSE(m.empty());
    EXPECT_EQ(m[0].color, ui::Color::colorWithCalibratedRed(0, 0, 0, 1));
    // Also arms one inverse drawing, but in gray: 255 gives white 0, compared as a gray colour and
    // not as RGB.
    zoom->setGray(255);
    drawn.clear();
    zoom->display();
    m = marks(drawn);
    ASSERT_FALSE(m.empty());
    EXPECT_EQ(m[0].color, ui::Color::colorWithCalibratedWhite(0, 1));
}

TEST_F(uim_graphs_zoom, AShortPatchDrawsNothing) {
    // Empty, partly filled, and one byte short of the 1323 needed.
    for (std::size_t bytes : {std::size_t(0), std::size_t(1000), std::size_t(1322)}) {
        zoom->getZoomViewData(patch(bytes));
        // Sets a mark colour, so the missing mark below is due to the patch and not to an unset
        // colour.
        zoom->setRGB(1, 2, 3);
        DrawRecorder drawn;
        zoom->display();
        EXPECT_TRUE(drawn.ops().empty()) << bytes;
    }
    // A missing patch is treated like a short one.
    zoom->getZoomViewData(nullptr);
    DrawRecorder drawn;
    zoom->display();
    EXPECT_TRUE(drawn.ops().empty());
}

TEST_F(uim_graphs_zoom, ARotatedMirroredPatchDrawsAsItsGolden) {
    zoom->getZoomViewData(patch(1323));
    zoom->setRotation(1);
    // Combined with the quarter turn, because the golden then also fixes the order in which the
    // two are applied.
    zoom->setMirror(true);
    zoom->setRGB(0, 0, 0);
    zoom->display();
    EXPECT_TRUE(ui::testing::matchesGolden(driver.backend(), *window, golden("zoom_rotated_mirrored")));
}

TEST(uim_graphs_table, TheFocusRingIsExterior) {
    // Needs no window or fixture: the ring type is set in the constructor.
    ZEZ1800_TableView table;
    EXPECT_EQ(table.focusRingType(), ui::FocusRingTypeExterior);
}

}  // namespace
