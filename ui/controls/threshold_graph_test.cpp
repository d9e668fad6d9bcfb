// The threshold graph: the histogram count (against a plain count, and with the buffer's length
// limiting it), and what drawRect draws, read from the toolkit's draw operations.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/ns/notification_center.h"
#include "platform/ui/testing/driver.h"
#include "platform/ui/testing/finder.h"
#include "platform/ui/testing/golden.h"
#include "ui/controls/notification_names.h"
#include "ui/controls/threshold_graph.h"

namespace {

using ui::Rect;

std::string golden(const std::string& name) { return std::string(QL_TEST_DIR) + "/testdata/goldens/" + name + ".png"; }

// Returns signed counts so that the result compares directly with countsOf; n must not exceed
// bytes.size(), since the loop indexes without a check.
std::vector<std::int32_t> plainCount(const std::vector<std::uint8_t>& bytes, std::size_t n) {
    std::vector<std::int32_t> counts(256, 0);
    for (std::size_t i = 0; i < n; ++i) ++counts[bytes[i]];
    return counts;
}

// A stroke's reported bounds take in half the line width on every side.
Rect pathOf(const ui::DrawOp& stroke) {
    // A 2-point line reports bounds one point larger on each side than its geometry, so insetting
    // by lineWidth / 2 gives back the path's own rectangle.
    return ui::InsetRect(stroke.bounds, stroke.lineWidth / 2, stroke.lineWidth / 2);
}

// Copies the 256 counts behind the raw pointer into a vector, so that EXPECT_EQ compares contents
// and not addresses.
std::vector<std::int32_t> countsOf(const ThresholdGraphC1400& g) { return {g.histogram(), g.histogram() + 256}; }

// A gray gradient, brighter to the right and upwards, so that its histogram is not flat.
std::vector<std::uint8_t> gradient(int width, int height) {
    std::vector<std::uint8_t> px(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // t runs from 0 at x = 0, y = 0 to (3 + 1) / 4 = 1 at the opposite corner, so x weighs
            // three times as much as y. Both sizes must be at least 2; a size of 1 would divide 0
            // by 0.
            const double t = (3.0 * x / (width - 1) + 1.0 * y / (height - 1)) / 4;
            // Adding 0.5 rounds to the nearest level, and the largest value, 255.5, still
            // truncates to 255, so the cast stays within a byte. Squaring t gives the dark levels
            // more pixels than the bright ones.
            px[static_cast<std::size_t>(y) * width + x] = static_cast<std::uint8_t>(255 * t * t + 0.5);
        }
    }
    return px;
}

TEST(qlcommon_threshold_count, SubHistogramsCountAsAPlainLoopOnRandomBuffers) {
    // The fixed seed gives the same bytes on every run, so a failing length can be reproduced.
    std::mt19937 rng(7);
    // Past 2^18 bytes the count goes by byte pairs.
    std::vector<std::uint8_t> bytes((std::size_t(1) << 18) + 70001);
    for (auto& b : bytes) b = static_cast<std::uint8_t>(rng());
    // Runs of one level are where sub-histograms matter.
    std::fill(bytes.begin() + 1000, bytes.begin() + 5000, std::uint8_t{42});
    // The lengths sit on and around the places where a block-wise count can go wrong: nothing, one
    // byte, either side of 8, exactly 2^18, and 15 bytes past it, which leaves an odd byte after
    // the pairs.
    for (std::size_t n : {std::size_t{0}, std::size_t{1}, std::size_t{7}, std::size_t{8}, std::size_t{9},
                          std::size_t{4099}, std::size_t{1} << 18, (std::size_t{1} << 18) + 15, bytes.size()}) {
        SCOPED_TRACE(n);
        // countGrayLevels adds to what it is given, so the array has to start at zero for each
        // length.
        std::uint32_t counts[256] = {};
        qlcommon::countGrayLevels(bytes.data(), n, counts);
        const auto expected = plainCount(bytes, n);
        for (int level = 0; level < 256; ++level) EXPECT_EQ(counts[level], static_cast<std::uint32_t>(expected[level]));
    }
}

TEST(qlcommon_threshold_count, RowsBytesPerRowAndTheBufferLengthDecideWhatIsCounted) {
    std::vector<std::uint8_t> bytes(64);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i % 5);
    const std::int32_t big = std::numeric_limits<std::int32_t>::max();
    struct Case {
        const char* name;
        std::int32_t rows, bytesPerRow;
        std::size_t length;
        // Equals min(rows, length / bytesPerRow) * bytesPerRow for positive sizes: 35 bytes in
        // rows of 10 give 3 rows, or 30 bytes, and 64 bytes in rows of 3 give 21 rows, or 63
        // bytes.
        std::size_t counted;  // bytes from the start
    } cases[] = {
        {"whole image", 4, 10, 40, 40},
        {"buffer longer than the image", 4, 10, 64, 40},
        {"short buffer: only whole rows", 4, 10, 35, 30},
        {"shorter than one row", 4, 10, 9, 0},
        {"0 rows", 0, 10, 64, 0},
        {"negative rows", -3, 10, 64, 0},
        {"0 bytes per row", 4, 0, 64, 0},
        {"negative bytes per row", 4, -10, 64, 0},
        {"rows times bytes past 32 bits", big, big, 64, 0},
        {"many rows, a short buffer", big, 3, 64, 63},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ThresholdGraphC1400 graph;
        // These four pixels leave a one in each of levels 0 to 3, so the cases that expect zeros
        // fail if setImgData returns early without clearing.
        graph.setImgData(2, 2, bytes.data(), 4);  // earlier counts are dropped
        graph.setImgData(c.rows, c.bytesPerRow, bytes.data(), c.length);
        EXPECT_EQ(countsOf(graph), plainCount(bytes, c.counted));
    }
    ThresholdGraphC1400 graph;
    // The sizes alone would allow 40 bytes to be counted; the null pointer has to stop it.
    graph.setImgData(4, 10, nullptr, 40);
    EXPECT_EQ(countsOf(graph), std::vector<std::int32_t>(256, 0));
}

// The graph alone in a borderless window, its draw operations sorted by what they are.
struct qlcommon_threshold_graph : ::testing::Test {
    // A width of 255 makes one gray level one point wide, and a height of 101 leaves kH - 1 = 100
    // points for a bar that reaches the top, which keeps the expected numbers easy to check.
    static constexpr double kX = 10, kY = 8, kW = 255, kH = 101;
    ui::testing::Driver driver;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ThresholdGraphC1400> graph;

    void SetUp() override {
        window = std::make_shared<ui::Window>(Rect(50, 50, kW + 20, kH + 16), ui::BorderlessWindowMask);
        graph = std::make_shared<ThresholdGraphC1400>(Rect(kX, kY, kW, kH));
        window->contentView()->addSubview(graph);
        window->orderFront();
        driver.runUntilIdle();
    }
    // The click test registers a block that refers to a local log. The default center outlives the
    // test, so the block has to be removed before a later post could call it.
    void TearDown() override { ns::NotificationCenter::defaultCenter().removeObserver(this); }

    struct Drawn {
        // `other` collects whatever matches no known kind and color, so a test can assert that
        // nothing unexpected is drawn.
        std::vector<ui::DrawOp> background, bars, grid, marker, shading, outline, other;
    };
    Drawn draw() {
        // The recorder has to exist before display() runs, because the operations are read from it
        // afterwards.
        ui::testing::DrawRecorder rec;
        graph->display();
        Drawn d;
        const ui::Color black = ui::Color::blackColor();
        for (const ui::DrawOp& op : rec.ops()) {
            if (op.kind == "fill" && op.color == ui::Color::colorWithCalibratedRed(0.867, 0.867, 0.867, 1)) {
                d.background.push_back(op);
            } else if (op.kind == "fill" && op.color == ui::Color::colorWithCalibratedWhite(0, 0.5)) {
                d.shading.push_back(op);
            } else if (op.kind == "stroke" && op.color == ui::Color::redColor()) {
                d.marker.push_back(op);
            } else if (op.kind == "stroke" && op.color == ui::Color::colorWithCalibratedWhite(1, 0.5)) {
                // Outline and bars are both black strokes and differ by line width alone, so the
                // 1.5 check below must come before the plain black one, or the outline would be
                // counted as bars.
                d.grid.push_back(op);
            } else if (op.kind == "stroke" && op.color == black && op.lineWidth == 1.5) {
                d.outline.push_back(op);
            } else if (op.kind == "stroke" && op.color == black) {
                d.bars.push_back(op);
            } else {
                d.other.push_back(op);
            }
        }
        return d;
    }
    double markerX(int threshold) {
        graph->setThreshold(threshold);
        const Drawn d = draw();
        EXPECT_EQ(d.marker.size(), 1u);
        // The middle of the bounds does not depend on the line width. With no marker, -1 is
        // returned so that the caller's comparison fails instead of reading an empty vector.
        return d.marker.empty() ? -1 : d.marker[0].bounds.midX() - kX;
    }
};

TEST_F(qlcommon_threshold_graph, TheMarkerStaysWithinLevelsThreeTo253) {
    const double at3 = markerX(3), at253 = markerX(253);
    EXPECT_NEAR(at3, 3 * kW / 255, 1e-9);
    EXPECT_NEAR(at253, 253 * kW / 255, 1e-9);
    for (int t : {0, 1, 2, -7}) EXPECT_DOUBLE_EQ(markerX(t), at3) << t;
    for (int t : {254, 255, 1000}) EXPECT_DOUBLE_EQ(markerX(t), at253) << t;
    // Level 4 is the first one past the lower limit; its own position shows that the clamp ends at
    // 3.
    EXPECT_NEAR(markerX(4), 4 * kW / 255, 1e-9);
    EXPECT_NEAR(markerX(128), 128 * kW / 255, 1e-9);
}

TEST_F(qlcommon_threshold_graph, WithoutAPreviewBackgroundGridMarkerAndShadingButNoBars) {
    // The histogram is filled on purpose: the missing bars then come from mHasPreview still being
    // false and not from empty counts.
    std::vector<std::uint8_t> px(100, 7);
    graph->setImgData(10, 10, px.data(), px.size());
    graph->setThreshold(100);
    const Drawn d = draw();
    EXPECT_TRUE(d.bars.empty());
    ASSERT_EQ(d.background.size(), 1u);
    EXPECT_EQ(d.background[0].bounds, Rect(kX, kY, kW, kH));
    ASSERT_EQ(d.grid.size(), 1u);  // six lines, one path
    EXPECT_EQ(pathOf(d.grid[0]), Rect(kX, kY, kW, kH));
    ASSERT_EQ(d.shading.size(), 1u);
    // The shading keeps one point clear of the edge on each side: at threshold 100 it is 100 - 2 =
    // 98 points wide and 101 - 2 = 99 high.
    EXPECT_EQ(d.shading[0].bounds, Rect(kX + 1, kY + 1, 100 * kW / 255 - 2, kH - 2));
    EXPECT_EQ(d.marker.size(), 1u);
    ASSERT_EQ(d.outline.size(), 1u);
    EXPECT_TRUE(d.other.empty());
}

TEST_F(qlcommon_threshold_graph, BarsAreScaledByTheTotalOverFiftyAtLeastOne) {
    struct Case {
        const char* name;
        std::size_t pixels;  // all of level 0 but `tallest` of level 200
        std::size_t tallest;
        // The fullest level's count times (kH - 1) / max(1, total / 50). Of 1000 pixels, 980 are
        // level 0 and the scale is 20, so the path is 980 * 100 / 20 = 4900 high; the recorded
        // path is not cut at the view's top.
        double height;  // of the bars' path
    } cases[] = {
        {"0 rows", 0, 0, 0},
        {"one pixel", 1, 1, kH - 1},
        {"three pixels of one level", 3, 3, 3 * (kH - 1)},
        {"49 pixels: scale 1", 49, 2, 47 * (kH - 1)},
        {"100 pixels: 2 % reaches the top", 100, 98, 98 * (kH - 1) / 2},
        {"1000 pixels", 1000, 20, 980 * (kH - 1) / 20},
    };
    graph->getPreviewInfo(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> px(c.pixels, 200);
        std::fill(px.begin(), px.begin() + static_cast<std::ptrdiff_t>(c.pixels - c.tallest), std::uint8_t{0});
        // Rows of one byte make the row count equal the pixel count, so any total can be tested
        // without a remainder.
        graph->setImgData(static_cast<std::int32_t>(c.pixels), 1, px.data(), px.size());
        const Drawn d = draw();
        ASSERT_EQ(d.bars.size(), 1u);  // one path of 256 lines
        const Rect path = pathOf(d.bars[0]);
        EXPECT_DOUBLE_EQ(path.minY(), kY);
        EXPECT_NEAR(path.height(), c.height, 1e-9);
        EXPECT_DOUBLE_EQ(path.minX(), kX);
        EXPECT_DOUBLE_EQ(path.width(), kW);
    }
}

TEST_F(qlcommon_threshold_graph, AClickPostsControlYesThenDlgMouseDown) {
    std::vector<std::string> log;
    auto& center = ns::NotificationCenter::defaultCenter();
    for (const char* name : {qlcommon::kControlYes, qlcommon::kDlgMouseDown}) {
        // Observing with the graph as sender keeps posts from other controls out of the log.
        center.addObserver(this, name, graph.get(), [&](const ns::Notification& n) { log.push_back(n.name); });
    }
    driver.click(window.get(), ui::testing::Finder::centre(graph.get()));
    // Literal strings are compared instead of the constants used above, so a changed constant
    // fails here too.
    EXPECT_EQ(log, (std::vector<std::string>{"CONTROL_YES", "DLG_MOUSE_DOWN"}));
    EXPECT_TRUE(graph->acceptsFirstMouse(nullptr));
    EXPECT_FALSE(graph->acceptsFirstResponder());
}

TEST_F(qlcommon_threshold_graph, AGradientAtThreshold128DrawsAsItsGolden) {
    const auto px = gradient(320, 240);
    graph->setImgData(240, 320, px.data(), px.size());
    graph->setThreshold(128);
    graph->getPreviewInfo(true);
    // setImgData, setThreshold and getPreviewInfo do not ask for a redraw, so the view has to be
    // marked before the window is compared.
    graph->setNeedsDisplay(true);
    driver.runUntilIdle();
    EXPECT_TRUE(ui::testing::matchesGolden(driver.backend(), *window, golden("threshold_graph_gradient_128")));
}

}  // namespace
