// The colour-pattern tile and image views: fitting into the 100-point box with rotation and
// mirror, the outlines of the tile, one notification per click with the tile as object.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "ui/module/views/color_pattern_frame_view.h"
#include "ui/module/views/color_pattern_image_view.h"
#include "ui/module/views/testing/view_fixture.h"
#include "ui/module/views/view_names.h"

namespace {

using namespace zez1800::testing;
using ui::testing::DrawRecorder;

struct uim_pattern : ViewFixture {
    std::shared_ptr<ZEZ1800_ColorPatternFrameView> tile;
    std::shared_ptr<ZEZ1800_ColorPatternImageView> image;

    void SetUp() override {
        ViewFixture::SetUp();
        tile = add(std::make_shared<ZEZ1800_ColorPatternFrameView>(Rect(10, 10, 110, 110)));
        image = std::make_shared<ZEZ1800_ColorPatternImageView>(Rect(5, 5, 100, 100));
        tile->addSubview(image);
        driver.runUntilIdle();
        observe({zez1800::kMouseClickOnColorPatternFrameViewPost}, tile.get());
    }
    // Where the transform puts the image's corners: the bounding box in view coordinates.
    Rect placed() const {
        const ui::Size s = image->image()->size();
        double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
        for (Point p : {Point{0, 0}, Point{s.width, 0}, Point{0, s.height}, Point{s.width, s.height}}) {
            const Point q = image->transform()->transformPoint(p);
            x0 = std::min(x0, q.x);
            y0 = std::min(y0, q.y);
            x1 = std::max(x1, q.x);
            y1 = std::max(y1, q.y);
        }
        return Rect(std::round(x0), std::round(y0), std::round(x1 - x0), std::round(y1 - y0));
    }
    Point mapped(const Point& p) const {
        const Point q = image->transform()->transformPoint(p);
        return Point{std::round(q.x), std::round(q.y)};
    }
};

TEST_F(uim_pattern, ImagesAreFittedIntoTheBoxCentredInTheTile) {
    struct Case {
        int w, h, rotation;
        bool mirror;
        Rect frame;
        Point origin;            // where the image's (0, 0) lands
        double coverHeight = 0;  // 0: the view's height
    };
    const Case cases[] = {
        {50, 50, 0, false, Rect(5, 5, 100, 100), {0, 0}},
        {200, 100, 0, false, Rect(5, 30, 100, 50), {0, 0}},
        // A landscape image turned a quarter is fitted as a portrait.
        {200, 100, 90, false, Rect(30, 5, 50, 100), {50, 0}},
        {200, 100, 180, false, Rect(5, 30, 100, 50), {100, 50}},
        {200, 100, 270, false, Rect(30, 5, 50, 100), {0, 100}},
        {200, 100, 0, true, Rect(5, 30, 100, 50), {100, 0}},
        {200, 100, 90, true, Rect(30, 5, 50, 100), {0, 0}},
        // The width is stored whole and the scale follows it: 33 / 30 of 90 is 99.
        {30, 90, 0, false, Rect(38, 5, 33, 100), {0, 0}, 99},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " r" + std::to_string(c.rotation) +
                     (c.mirror ? " mirrored" : ""));
        image->setImage(solidPicture(c.w, c.h, 200, 40, 40), c.rotation, c.mirror);
        EXPECT_EQ(image->frame(), c.frame);
        ASSERT_TRUE(image->transform());
        EXPECT_EQ(placed(), Rect(0, 0, c.frame.width(), c.coverHeight ? c.coverHeight : c.frame.height()))
            << "the image covers the view";
        EXPECT_EQ(mapped({0, 0}), c.origin);
    }
}

TEST_F(uim_pattern, NoImageClearsItButKeepsFrameAndTransform) {
    image->setImage(solidPicture(200, 100, 200, 40, 40), 90, false);
    const Rect frame = image->frame();
    const auto transform = image->transform();
    image->setImage(nullptr, 0, false);
    EXPECT_EQ(image->image(), nullptr);
    EXPECT_EQ(image->frame(), frame);
    EXPECT_EQ(image->transform(), transform);
    DrawRecorder drawn;
    image->display();
    EXPECT_TRUE(drawn.ofKind("image").empty());
}

TEST_F(uim_pattern, AnImageWithoutAreaIsNotFittedAndDrawsNothing) {
    image->setImage(solidPicture(50, 50, 200, 40, 40), 0, false);
    const Rect frame = image->frame();
    for (ui::Size empty : {ui::Size{0, 0}, ui::Size{0, 40}, ui::Size{40, 0}}) {
        auto picture = std::make_shared<ui::Image>(empty);
        image->setImage(picture, 90, false);
        EXPECT_EQ(image->image(), picture);
        EXPECT_EQ(image->frame(), frame);
        DrawRecorder drawn;
        image->display();
        EXPECT_TRUE(drawn.ofKind("image").empty());
    }
}

TEST_F(uim_pattern, TheTileIsOutlinedBlueWhenSelectedAndBlackWhenOnlyBased) {
    struct Case {
        bool selected, based;
        std::vector<ui::Color> marks;
    };
    for (const Case& c : {Case{true, true, {ui::Color::blueColor()}}, Case{true, false, {ui::Color::blueColor()}},
                          Case{false, true, {ui::Color::blackColor()}}, Case{false, false, {}}}) {
        SCOPED_TRACE(std::to_string(c.selected) + std::to_string(c.based));
        tile->setSelected(c.selected);
        tile->setBased(c.based);
        EXPECT_EQ(tile->isSelected(), c.selected);
        EXPECT_EQ(tile->isBased(), c.based);
        DrawRecorder drawn;
        tile->display();
        std::vector<ui::Color> strokes;
        for (const ui::DrawOp& op : drawn.ofKind("stroke")) {
            EXPECT_DOUBLE_EQ(op.lineWidth, 2);
            strokes.push_back(op.color);
        }
        ASSERT_FALSE(strokes.empty());
        strokes.erase(strokes.begin());  // the tile's own rounded outline
        EXPECT_EQ(strokes, c.marks);
    }
}

TEST_F(uim_pattern, EachClickOnTheImageOrTheMarginPostsOnceWithTheTile) {
    EXPECT_TRUE(tile->ignoresMultiClick());
    EXPECT_TRUE(image->ignoresMultiClick());
    image->setImage(solidPicture(200, 100, 200, 40, 40), 90, false);
    driver.click(window.get(), in(*image, {20, 50}));
    EXPECT_EQ(log, (std::vector<std::string>{zez1800::kMouseClickOnColorPatternFrameViewPost}));
    driver.advance(1);
    gesture({in(*tile, {3, 3}), in(*tile, {60, 60}), in(*tile, {200, 60})});
    EXPECT_EQ(log.size(), 2u);
    EXPECT_EQ(log.back(), zez1800::kMouseClickOnColorPatternFrameViewPost);
    // Posting off: the image ignores clicks altogether, the tile does not hear of them either.
    image->setPostNotification(false);
    driver.advance(1);
    driver.click(window.get(), in(*image, {20, 50}));
    EXPECT_EQ(log.size(), 2u);
}

TEST_F(uim_pattern, ASelectedTileWithARotatedImageDrawsAsItsGolden) {
    // A picture with a marked corner, so that the turn shows.
    auto picture = solidPicture(120, 80, 60, 140, 200);
    auto* rep = picture->bestRepresentation();
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 30; ++x) {
            std::uint8_t* px = rep->bitmapData() + y * rep->bytesPerRow() + x * 4;
            px[0] = 220;
            px[1] = 60;
            px[2] = 20;
        }
    }
    tile->setSelected(true);
    image->setImage(picture, 90, false);
    tile->setNeedsDisplay(true);  // the dialog redraws a tile whose marks it changed
    driver.runUntilIdle();
    EXPECT_TRUE(ui::testing::matchesGolden(driver.backend(), *window, golden("color_pattern_selected_rotated")));
}

}  // namespace
