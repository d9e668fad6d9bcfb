// The window-less mode's frame view: its drawing against a golden, and the strips it leaves.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/ui/testing/driver.h"
#include "platform/ui/testing/finder.h"
#include "platform/ui/testing/golden.h"
#include "ui/module/views/ui_off_color_view.h"

namespace {

using ui::Rect;

std::string golden(const std::string& name) { return std::string(QL_TEST_DIR) + "/testdata/goldens/" + name + ".png"; }

TEST(uim_views_frame_view, BlueStripsAboveAndBelowAndWhiteAcrossTheMiddle) {
    ui::testing::Driver driver;
    auto window = std::make_shared<ui::Window>(Rect(60, 60, 240, 120), ui::BorderlessWindowMask);
    window->setBackgroundColor(ui::Color::colorWithCalibratedRed(0.9, 0.6, 0.6, 1));
    window->contentView()->addSubview(std::make_shared<ZEZ1800_UIOffColorView>(Rect(10, 10, 220, 100)));
    ui::testing::DrawRecorder recorder;
    window->orderFront();
    driver.runUntilIdle();
    EXPECT_TRUE(ui::testing::matchesGolden(driver.backend(), *window, golden("ui_off_color_view")));

    // Eight strokes of width 2, the inner fill in the blue, then the white middle across the
    // whole width, last.
    const ui::Color blue = ui::Color::colorWithCalibratedRed(0.192, 0.388, 0.612, 1.0);
    int strokes = 0;
    for (const auto& op : recorder.ofKind("stroke")) {
        if (op.color == blue && op.lineWidth == 2) ++strokes;
    }
    EXPECT_EQ(strokes, 8);
    const auto fills = recorder.ofKind("fill");
    ASSERT_GE(fills.size(), 2u);
    EXPECT_EQ(fills[fills.size() - 2].color, blue);
    EXPECT_EQ(fills[fills.size() - 2].bounds, Rect(13, 13, 214, 94));
    EXPECT_EQ(fills.back().color, ui::Color::whiteColor());
    EXPECT_EQ(fills.back().bounds, Rect(10, 18, 220, 84));
}

}  // namespace
