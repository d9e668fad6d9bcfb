// The frame picker's geometry on plain records.
#include "ui/module/scantime/framepicker/frame_geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ui/module/models/crop_info.h"

namespace {

using namespace framepicker;

cf::Dictionary point(cf::Value x, cf::Value y) {
    cf::Dictionary d;
    d.set(kX, x);
    d.set(kY, y);
    return d;
}

// A frame of the preview's list from its corners (top-left, top-right, bottom-right, bottom-left).
cf::Dictionary frame(std::vector<cf::Dictionary> points) {
    cf::Array a;
    for (const auto& p : points) a.push_back(p);
    cf::Dictionary d;
    d.set(kPoints, a);
    return d;
}

cf::Dictionary box(double x0, double y0, double x1, double y1) {
    return frame({point(x0, y0), point(x1, y0), point(x1, y1), point(x0, y1)});
}

void expectRect(const SRectDouble& r, double x, double y, double w, double h) {
    EXPECT_DOUBLE_EQ(r.x, x);
    EXPECT_DOUBLE_EQ(r.y, y);
    EXPECT_DOUBLE_EQ(r.width, w);
    EXPECT_DOUBLE_EQ(r.height, h);
}

TEST(uim_framepicker_geometry, FrameRectangles) {
    cf::Array frames;
    frames.push_back(box(10, 20, 109, 169));
    const auto rects = frameRects(frames, 400, 300, {800, 600});
    ASSERT_EQ(rects.size(), 1u);
    // Inclusive right and bottom edges, y flipped by the preview height.
    expectRect(rects[0], 20, 260, 200, 300);
    // Without a preview there is nothing to map the frames to.
    EXPECT_TRUE(frameRects(frames, 0, 300, {800, 600}).empty());
    EXPECT_TRUE(frameRects(frames, 400, -1, {800, 600}).empty());
    EXPECT_TRUE(frameRects(cf::Array::null(), 400, 300, {800, 600}).empty());
}

TEST(uim_framepicker_geometry, MalformedFramesAreSkippedAndNotCounted) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    cf::Array frames;
    frames.push_back(frame({point(0, 0), point(9, 0), point(9, 9)}));                         // three points
    frames.push_back(frame({point(0, 0), point(9, 0), point(9, 9), point(0, cf::Value())}));  // no Y
    frames.push_back(frame({point(0, 0), point("9", 0), point(9, 9), point(0, 9)}));          // text X
    frames.push_back(frame({point(0, 0), point(9, 0), point(nan, 9), point(0, 9)}));          // NaN
    frames.push_back(cf::Value("not a frame"));
    cf::Dictionary noPoints;
    noPoints.set(kPoints, "none");
    frames.push_back(noPoints);
    frames.push_back(box(0, 0, 99, 49));
    const auto rects = frameRects(frames, 100, 100, {100, 100});
    ASSERT_EQ(rects.size(), 1u);
    expectRect(rects[0], 0, 50, 100, 50);
}

TEST(uim_framepicker_geometry, AtMostTwelveFrames) {
    cf::Array frames;
    for (int i = 0; i < 15; ++i) frames.push_back(box(i * 10, 0, i * 10 + 8, 9));
    const auto rects = frameRects(frames, 200, 10, {200, 10});
    ASSERT_EQ(rects.size(), 12u);
    EXPECT_DOUBLE_EQ(rects[11].x, 110);
    EXPECT_EQ(makeThumbnailRects(15, {800, 600}, false).size(), 12u);
}

TEST(uim_framepicker_geometry, FilmCodes) {
    const struct { std::int32_t n, code; } sizes[] = {{0, 21}, {1, 22}, {10, 31}, {11, 21}, {-3, 21}};
    for (const auto& s : sizes) EXPECT_EQ(filmPaperSize(s.n), s.code) << s.n;
    EXPECT_EQ(filmInputSource(256), 3);
    EXPECT_EQ(filmInputSource(0), 4);
    EXPECT_EQ(filmInputSource(3), 4);
}

TEST(uim_framepicker_geometry, Magnification) {
    const struct {
        double t, w, h;
        std::int32_t m;
        double ow, oh;
    } cases[] = {
        {0, 200, 300, 100, 200, 300},                                    // no template width: the frame's own size
        {600, 200, 300, 300, 600, 900},                                  // over the shorter side
        {600, 300, 200, 300, 900, 600}, {500, 300, 300, 166, 500, 500},  // truncated magnification, exact output
        {600, 0, 300, 100, 0, 300},                                      // a frame without width divides by nothing
        {600, 200, -5, 100, 200, -5},
    };
    for (const auto& c : cases) {
        const Magnification m = magnificationFor(c.t, c.w, c.h);
        EXPECT_EQ(m.magnification, c.m) << c.t << " " << c.w << "x" << c.h;
        EXPECT_NEAR(m.output.width, c.ow, 1e-9);
        EXPECT_NEAR(m.output.height, c.oh, 1e-9);
    }
}

TEST(uim_framepicker_geometry, QuarterTurnRule) {
    const TurnModel plain{}, mfp{true, false}, mount0{false, false}, mount1{false, true};
    // Codes whose frames turn by their aspect: portrait unturned, landscape when turned once.
    for (std::int32_t code : {21, 25, 26, 27, 28, 30, 31}) {
        EXPECT_TRUE(needRotation90(code, 100, 150, 0, plain)) << code;
        EXPECT_FALSE(needRotation90(code, 150, 100, 0, plain)) << code;
        EXPECT_FALSE(needRotation90(code, 100, 100, 2, plain)) << code;
        EXPECT_TRUE(needRotation90(code, 100, 150, 2, plain)) << code;
        EXPECT_TRUE(needRotation90(code, 150, 100, 1, plain)) << code;
        EXPECT_FALSE(needRotation90(code, 100, 150, 3, plain)) << code;
    }
    for (std::int32_t code : {23, 24, 29, 32, 40, 0}) {
        EXPECT_FALSE(needRotation90(code, 100, 150, 0, plain)) << code;
        EXPECT_FALSE(needRotation90(code, 150, 100, 1, plain)) << code;
    }
    EXPECT_FALSE(needRotation90(22, 100, 150, 0, mount0));
    EXPECT_TRUE(needRotation90(22, 150, 100, 0, mount1));
    // A multifunction model turns every frame.
    for (std::int32_t code : {21, 22, 23, 40}) EXPECT_TRUE(needRotation90(code, 150, 100, 0, mfp)) << code;
}

TEST(uim_framepicker_geometry, LeftTurnOfACrop) {
    CropTurn c;
    c.previewSize = {800, 600};
    c.visibleSize = {200, 300};
    c.input = {10, 20, 150, 250};
    c.output = {450, 750};
    c.ratio = {3, 5};
    const CropTurn t = leftRotated(c, 1);
    EXPECT_DOUBLE_EQ(t.previewSize.width, 600);
    EXPECT_DOUBLE_EQ(t.previewSize.height, 800);
    EXPECT_DOUBLE_EQ(t.visibleSize.width, 300);
    EXPECT_DOUBLE_EQ(t.visibleSize.height, 200);
    // x = vh - (y + h), y = the old x.
    EXPECT_DOUBLE_EQ(t.input.x, 300 - (20 + 250));
    EXPECT_DOUBLE_EQ(t.input.y, 10);
    EXPECT_DOUBLE_EQ(t.input.width, 250);
    EXPECT_DOUBLE_EQ(t.input.height, 150);
    EXPECT_DOUBLE_EQ(t.output.width, 750);
    EXPECT_DOUBLE_EQ(t.output.height, 450);
    EXPECT_DOUBLE_EQ(t.ratio.width, 5);
    EXPECT_DOUBLE_EQ(t.ratio.height, 3);
    EXPECT_EQ(t.rotation, 1);
    // Through a crop: the same values land in it.
    ZEZ1800_CropInfo crop;
    applyCropTurn(c, crop);
    applyCropTurn(leftRotated(cropTurnOf(crop), 1), crop);
    EXPECT_DOUBLE_EQ(crop.getInputX_Pixel96(), 30);
    EXPECT_DOUBLE_EQ(crop.getVisiblePreviewSize_Pixel96().width, 300);
    EXPECT_DOUBLE_EQ(crop.getRatio().width, 5);
    EXPECT_EQ(crop.getRotation(), 1);
}

TEST(uim_framepicker_geometry, CopyTakesSettingsButNotTheRectangles) {
    ZEZ1800_CropInfo from, to;
    from.setImageSource(2);
    from.setColorMode(3);
    from.setPaperSize(23);
    from.setResolution(2400);
    from.setMagnification(250);
    from.setUnsharpMask(1);
    from.setGrainCorrect(2);
    from.setAutoPhotoCorrect(1);
    from.setThreshold(140);
    from.setExposure(true);
    from.setExposureValue(7);
    from.setRatio(4, 3);
    from.setPreviewStartPoint_Pixel96({5, 6});
    from.setInputRect_Pixel96({1, 2, 3, 4});
    from.setOutputSize_Pixel96({30, 40});
    copyCrop(from, to);
    EXPECT_EQ(to.getImageSource(), 2);
    EXPECT_EQ(to.getColorMode(), 3);
    EXPECT_EQ(to.getPaperSize(), 23);
    EXPECT_EQ(to.getResolution(), 2400);
    EXPECT_EQ(to.getMagnification(), 250);
    EXPECT_EQ(to.getUnsharpMask(), 1);
    EXPECT_EQ(to.getGrainCorrect(), 2);
    EXPECT_EQ(to.getAutoPhotoCorrect(), 1);
    EXPECT_EQ(to.getThreshold(), 140);
    EXPECT_TRUE(to.isExposure());
    EXPECT_EQ(to.getExposureValue(), 7);
    EXPECT_DOUBLE_EQ(to.getRatio().width, 4);
    EXPECT_DOUBLE_EQ(to.getPreviewStartPoint_Pixel96().y, 6);
    EXPECT_DOUBLE_EQ(to.getInputRect_Pixel96().width, 0);
    EXPECT_DOUBLE_EQ(to.getOutputSize_Pixel96().width, 0);
}

// The grid: count of cells, the cell size and the first and last cell's origin.
TEST(uim_framepicker_geometry, ThumbnailGrid) {
    const ui::Size tall{500, 900}, square{500, 700}, wide{500, 608}, low{800, 300}, big{800, 600};
    const auto cell = [](double x, double y, double w, double h) { return ui::IntegralRect(ui::Rect(x, y, w, h)); };
    const double d1 = 460 * 4.0 / 3;
    const struct {
        int n;
        bool ver1500;
        ui::Size area;
        ui::Rect first, last;
    } cases[] = {
        // One frame: Wa - 40 wide, or height-limited in a wide, low area (d = Ha - 100).
        {1, true, tall, cell(20, (900 - d1) / 2, 460, d1), cell(20, (900 - d1) / 2, 460, d1)},
        {1, false, low, cell(325, 50, 150, 200), cell(325, 50, 150, 200)},
        // Two frames: one row on 1500 and later, the top row of 2 x 2 before.
        {2, true, wide, cell(20, 154, 225, 300), cell(255, 154, 225, 300)},
        {2, false, square, cell(20, 355, 225, 300), cell(255, 355, 225, 300)},
        {4, true, square, cell(20, 355, 225, 300), cell(255, 45, 225, 300)},
        // A height-limited 2 x 2 (l = Ha - 70) and 2 x 3 (l = Ha - 80).
        {3, false, wide, cell(43.25, 309, 201.75, 269), cell(43.25, 30, 201.75, 269)},
        {6, false, wide, cell(113, 402, 132, 176), cell(255, 30, 132, 176)},
        // Seven frames: 3 x 3 on 1500 and later, the first 7 of 3 x 4 before.
        {7, true, big, cell(195, 30 + 2 * (520.0 / 3 + 10), 130, 520.0 / 3), cell(195, 30, 130, 520.0 / 3)},
        {7, false, big, cell(246.5625, 442.5, 95.625, 127.5), cell(246.5625, 167.5, 95.625, 127.5)},
        {12, true, big, cell(246.5625, 442.5, 95.625, 127.5), cell(246.5625 + 2 * 105.625, 30, 95.625, 127.5)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.n) + (c.ver1500 ? " on 1500+" : " before 1500"));
        const auto rects = makeThumbnailRects(c.n, c.area, c.ver1500);
        ASSERT_EQ(rects.size(), static_cast<std::size_t>(c.n));
        EXPECT_EQ(rects.front(), c.first);
        EXPECT_EQ(rects.back(), c.last);
        // One size for all (rounding outwards may add a point), four high for every three wide.
        for (const auto& r : rects) {
            EXPECT_NEAR(r.size.width, rects.front().size.width, 1);
            EXPECT_NEAR(r.size.height, rects.front().size.height, 1);
            EXPECT_NEAR(r.size.height / r.size.width, 4.0 / 3, 0.03);
        }
        EXPECT_EQ(makeThumbnailRect(c.n, c.n, c.area, c.ver1500), ui::Rect());
    }
    EXPECT_TRUE(makeThumbnailRects(0, wide, true).empty());
}

// Every n from 1 to 12 in both generations and two areas: the cells stay inside the area and do
// not overlap.
TEST(uim_framepicker_geometry, GridCellsStayApart) {
    for (bool ver1500 : {false, true})
        for (const ui::Size area : {ui::Size{500, 608}, ui::Size{900, 300}})
            for (int n = 1; n <= 12; ++n) {
                SCOPED_TRACE(std::to_string(n) + " " + std::to_string(area.width));
                const auto rects = makeThumbnailRects(n, area, ver1500);
                ASSERT_EQ(rects.size(), static_cast<std::size_t>(n));
                for (std::size_t i = 0; i < rects.size(); ++i) {
                    EXPECT_GE(rects[i].minX(), 0);
                    EXPECT_GE(rects[i].minY(), 0);
                    EXPECT_LE(rects[i].maxX(), area.width);
                    EXPECT_LE(rects[i].maxY(), area.height);
                    for (std::size_t j = i + 1; j < rects.size(); ++j)
                        EXPECT_FALSE(ui::IntersectsRect(rects[i], rects[j])) << i << " " << j;
                }
            }
}

TEST(uim_framepicker_geometry, ImageFit) {
    const ui::Rect box(0, 10, 40, 20);
    const ui::Size tile{200, 300};  // room aw 180, ah 250
    const struct {
        std::optional<ui::Size> image;
        std::int32_t rotation;
        ui::Rect expected;
    } cases[] = {
        {ui::Size{100, 200}, 0, ui::Rect(10 + (180 - 125) / 2.0, 40, 125, 250)},  // portrait: to the height
        {ui::Size{200, 100}, 0, ui::Rect(10, 40 + (250 - 90) / 2.0, 180, 90)},    // landscape: to the width
        {ui::Size{200, 100}, 1, ui::Rect(10 + (180 - 125) / 2.0, 40, 125, 250)},  // turned: sides exchanged
        {ui::Size{100, 400}, 3, ui::Rect(10, 40 + (250 - 45) / 2.0, 180, 45)},
        {std::nullopt, 0, ui::Rect(10, 40, 180, 250)},
        {ui::Size{0, 100}, 0, ui::Rect(10, 40, 180, 250)},  // an empty image fits as none
        {ui::Size{100, 0}, 1, ui::Rect(10, 40, 180, 250)},
    };
    for (const auto& c : cases) {
        const TileLayout l = layoutTile(tile, box, c.image, c.rotation);
        EXPECT_EQ(l.checkBox, ui::Rect(80, 10, 40, 20));
        EXPECT_EQ(l.image, c.expected);
    }
    // Kept as it is: a landscape image in a narrow cell passes the room above the box.
    const TileLayout narrow = layoutTile({60, 80}, box, ui::Size{300, 290}, 0);
    EXPECT_DOUBLE_EQ(narrow.image.size.width, 40);
    EXPECT_GT(narrow.image.size.height, 80 - 30 - 20);
}

TEST(uim_framepicker_geometry, TransformMapsTheCorners) {
    const double w = 30, h = 20;
    // The unturned image is (w, h) for 0 and 180, (h, w) for 90 and 270; its corners (0, 0),
    // (uw, 0), (uw, uh), (0, uh) land on these corners of the box.
    const struct {
        double degrees;
        bool mirror;
        ui::Point p[4];
    } cases[] = {
        {0, false, {{0, 0}, {w, 0}, {w, h}, {0, h}}},   {90, false, {{w, 0}, {w, h}, {0, h}, {0, 0}}},
        {180, false, {{w, h}, {0, h}, {0, 0}, {w, 0}}}, {270, false, {{0, h}, {0, 0}, {w, 0}, {w, h}}},
        {0, true, {{w, 0}, {0, 0}, {0, h}, {w, h}}},    {90, true, {{0, 0}, {0, h}, {w, h}, {w, 0}}},
        {180, true, {{0, h}, {w, h}, {w, 0}, {0, 0}}},  {270, true, {{w, h}, {w, 0}, {0, 0}, {0, h}}},
    };
    for (const auto& c : cases) {
        const ui::AffineTransform t = makeTransform(c.degrees, c.mirror, {w, h});
        const bool quarter = c.degrees == 90 || c.degrees == 270;
        const double uw = quarter ? h : w, uh = quarter ? w : h;
        const ui::Point corners[4] = {{0, 0}, {uw, 0}, {uw, uh}, {0, uh}};
        for (int i = 0; i < 4; ++i) {
            const ui::Point q = t.transformPoint(corners[i]);
            EXPECT_NEAR(q.x, c.p[i].x, 1e-9) << c.degrees << (c.mirror ? " mirrored" : "") << " corner " << i;
            EXPECT_NEAR(q.y, c.p[i].y, 1e-9) << c.degrees << (c.mirror ? " mirrored" : "") << " corner " << i;
        }
    }
    // Any other angle is turned without a move.
    const ui::Point q = makeTransform(45, false, {w, h}).transformPoint({1, 0});
    EXPECT_NEAR(q.x, std::sqrt(0.5), 1e-9);
    EXPECT_NEAR(q.y, std::sqrt(0.5), 1e-9);
}

}  // namespace
