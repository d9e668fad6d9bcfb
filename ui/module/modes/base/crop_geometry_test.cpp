// Crop frames on the preview: properties over random previews and frames (turns, mirrors, the way
// between outline and record, moves, releases), the edge cases of drawing, moving, resizing and
// releasing, the frame list, and what hostile numbers do.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/testing/driver.h"
#include "ui/module/modes/base/base_scan_mode.h"
#include "ui/module/modes/base/testing/base_mode_fixture.h"
#include "ui/module/modes/base/testing/call_record.h"
#include "ui/module/modes/base/testing/crop_cases.h"
#include "ui/module/modes/base/testing/plain_mode.h"
#include "ui/module/views/thumbnail_info.h"
#include "ui/module/views/widgets/preview_widgets.h"

using namespace uim::modes::testing;

namespace {

constexpr int kCases = 10000;
// One bit for each edge, joined with | for corners. The view's y axis points up, so the top edge
// is at y + height: a frame {100, 100, 80, 60} has its bottom edge at 100 and its top edge at 160.
constexpr std::int32_t kTop = 1, kBottom = 2, kLeft = 4, kRight = 8;

// The first argument is deduced, so both ui::Rect and SRectDouble outlines fit. The second is a
// plain SRectDouble because a braced list such as {10, 20, 30, 40} can't be deduced for a template
// parameter.
template <class R>
::testing::AssertionResult near(const R& a, const SRectDouble& b, double tolerance) {
    return nearRect(a, b, tolerance);
}

// Relative tolerance of a round trip through preview pixels.
double tiny(const CropCase& c) { return 1e-9 * std::max(c.preview.width, c.preview.height); }

// A platen preview of 8.5 x 11.7 inches at 600 dpi (5100 x 7020 pixels) shown at 425 x 585 points:
// 12 pixels a point, so the least frame (96 pixels) is exactly 8 points each way.
struct Letter {
    // Both sides must give the same scale: 5100 / 425 = 12 and 7020 / 585 = 12. The expected
    // values below multiply view points by 12, so changing either size alone breaks them.
    static constexpr SSizeDouble kPixels{5100, 7020};
    static constexpr SSizeDouble kView{425, 585};
    uim::modes::testing::PlainScanMode mode;
    CropStage stage{kView};

    // The least frame depends on the platen resolution: 48 pixels at 300 dpi are 48 * 600 / 300 =
    // 96 pixels here, which is 8 points. Another resolution would shift the expected frames of the
    // short-drag and resize rows.
    Letter() { mode.setPlatenResolution(600); }
    // The whole preview counts as visible, so there is no zoom and 12 pixels a point holds
    // everywhere. The record has no outline view yet; callers attach one before any gesture, and
    // one test leaves it out on purpose.
    std::shared_ptr<ZEZ1800_CropInfo> record() const {
        auto c = ZEZ1800_CropInfo::init();
        c->setPreviewViewSize(kView);
        c->setPreviewSize_Pixel96(kPixels);
        c->setVisiblePreviewSize_Pixel96(kPixels);
        return c;
    }
    // A frame being drawn from the press point, as the crop tool's first drag makes it.
    std::shared_ptr<ZEZ1800_CropInfo> drawn(const SPointDouble& press, const SPointDouble& to) const {
        auto c = record();
        // The outline starts empty at the press point, so the size after the drag comes from the
        // drag alone.
        stage.attach(*c, ui::Rect(press.x, press.y, 0, 0));
        c->setCropMode(2);
        mode.mouseDragForCreateCrop(*c, press, to);
        return c;
    }
    // A frame at rest at r (view points), saved as at a press.
    std::shared_ptr<ZEZ1800_CropInfo> placed(const SRectDouble& r) const {
        auto c = record();
        stage.attach(*c, ui::Rect(r.x, r.y, r.width, r.height));
        // The record has to be filled from the outline before the frame is saved as the start of a
        // gesture. {100, 100, 50, 40} in points becomes {1200, 1200, 600, 480} in pixels.
        mode.updateCropFromCropRect(*c);
        c->saveRect();
        return c;
    }
};

}  // namespace

// ---- properties over random cases

TEST(uim_crop_geometry, TurningFourTimesAndMirroringTwiceGiveBackEveryRectangle) {
    CropCaseGenerator gen(86);
    for (int i = 0; i < kCases; ++i) {
        const CropCase c = gen.next(true);
        for (const bool right : {true, false}) {
            // Each direction gets a new mode and new records, so rounding from the four right
            // turns doesn't carry over into the check of the left turns.
            uim::modes::testing::PlainScanMode mode;
            mode.mMirror = c.mirror;
            mode.mRotation = c.rotation;
            mode.mTemplateCrop = crop(c);
            CropCase other = c;
            other.frame = {0, 0, c.visible.width, c.visible.height};
            mode.mCropList = {crop(c), crop(other)};
            // Four quarter turns must bring the count round modulo 4. Turning right without a
            // mirror from 0, it goes 3, 2, 1 and back to 0.
            for (int turn = 0; turn < 4; ++turn) right ? mode.rotateToRight() : mode.rotateToLeft();
            ASSERT_EQ(mode.mRotation, c.rotation) << i;
            for (const auto& r : {mode.mTemplateCrop, mode.mCropList[0]}) {
                // A turn computes a position by subtracting from the preview's side, which may
                // round, so the frame gets a tolerance. The sizes below only change places, which
                // adds no rounding, and are compared exactly.
                ASSERT_TRUE(near(r->getInputRect_Pixel96(), c.frame, tiny(c))) << i << (right ? " right" : " left");
                ASSERT_EQ(r->getRotation(), c.rotation);
                ASSERT_EQ(r->getVisiblePreviewSize_Pixel96().width, c.visible.width);
                ASSERT_EQ(r->getOutputSize_Pixel96().width, c.output.width);
                ASSERT_EQ(r->getRatio().width, c.ratio.width);
            }
        }
        // This mode starts unmirrored whatever c.mirror says. One call must therefore leave the
        // record marked as mirrored, and the second must take the mode back to unmirrored with the
        // frame where it began.
        uim::modes::testing::PlainScanMode mode;
        mode.mCropList = {crop(c)};
        mode.mirrorImage();
        ASSERT_EQ(mode.mCropList[0]->getMirror(), true);
        mode.mirrorImage();
        ASSERT_TRUE(near(mode.mCropList[0]->getInputRect_Pixel96(), c.frame, tiny(c))) << i;
        ASSERT_FALSE(mode.mMirror);
    }
}

TEST(uim_crop_geometry, ATurnedFrameStaysOnTheSamePartOfTheScannedImage) {
    // Whatever the turns and mirror, the record turned back to the scanned orientation names the
    // same pixels; and the scanned rectangle turned forth gives the shown one again.
    CropCaseGenerator gen(1086);
    uim::modes::testing::PlainScanMode mode;
    for (int i = 0; i < kCases; ++i) {
        const CropCase c = gen.next(false);
        auto r = crop(c);
        // The reference is computed from the untouched case, before the record is turned or
        // mirrored, so later steps can't influence it.
        const SRectDouble scanned =
            ZEZ1800_BaseScanMode::calcNonConvertedRect(c.mirror, c.rotation, c.preview, c.frame);
        // A quarter turn on screen: to the right the count goes down, on a mirrored record up.
        const std::int32_t down = c.mirror ? 1 : 3, up = c.mirror ? 3 : 1;
        // The update methods take the new rotation count, not a step. From rotation 0 without a
        // mirror a right turn passes (0 + 3) % 4 = 3 and a left turn passes 1; with a mirror the
        // two change places.
        if (gen.integer(0, 1))
            mode.updateCropByRightRotate((c.rotation + down) % 4, *r);
        else
            mode.updateCropByLeftRotate((c.rotation + up) % 4, *r);
        if (gen.integer(0, 1)) mode.updateCropByMirror(!r->getMirror(), *r);
        // The way back is done on a copy, because r has to keep its turned frame for the
        // comparison at the end of the loop.
        auto back = ZEZ1800_CropInfo::init();
        back->copyCropInfo(r.get());
        mode.setNonConvertedRect(*back);
        ASSERT_TRUE(near(back->getInputRect_Pixel96(), scanned, tiny(c))) << i;
        ASSERT_EQ(back->getRotation(), 0);
        ASSERT_FALSE(back->getMirror());
        // setNonConvertedRect has reset the turn and the mirror, so the target orientation must be
        // put back before setConvertedRect can turn the frame forth. The preview size goes with
        // it, since its sides change places on an odd count of quarter turns.
        back->setRotation(r->getRotation());
        back->setMirror(r->getMirror());
        back->setPreviewSize_Pixel96(r->getPreviewSize_Pixel96());
        mode.setConvertedRect(*back);
        ASSERT_TRUE(near(back->getInputRect_Pixel96(), r->getInputRect_Pixel96(), tiny(c))) << i;
    }
}

TEST(uim_crop_geometry, ViewToRecordToViewWithinHalfAPointWithoutZoom) {
    CropCaseGenerator gen(2086);
    uim::modes::testing::PlainScanMode mode;
    for (int i = 0; i < kCases; ++i) {
        auto [c, stage, r] = staged(gen.next(false));
        mode.setPlatenResolution(c.platenResolution);
        // The size is drawn first and the origin from what is left, so the frame lies wholly
        // inside the view. It can be anything from empty to the full view.
        const double w = gen.real(0, c.view.width), h = gen.real(0, c.view.height);
        const SRectDouble f{gen.real(0, c.view.width - w), gen.real(0, c.view.height - h), w, h};
        stage.attach(*r, ui::Rect(f.x, f.y, f.width, f.height));
        mode.updateCropFromCropRect(*r);
        // Clearing the outline proves that the next call really writes it from the record.
        // Otherwise the old frame would still be there and the comparison would pass by itself.
        r->getCropView()->setFrame(ui::Rect());
        mode.updateCropRectFromCrop(*r, false);
        ASSERT_TRUE(near(r->getCropView()->frame(), f, 0.5)) << i;
    }
}

TEST(uim_crop_geometry, AMoveChangesNeitherInputNorOutputSize) {
    CropCaseGenerator gen(3086);
    uim::modes::testing::PlainScanMode mode;
    for (int i = 0; i < kCases; ++i) {
        auto [c, stage, r] = staged(gen.next(true));
        mode.setPlatenResolution(c.platenResolution);
        // The outline is attached empty and then filled from the record, so it shows the stored
        // frame before that frame is saved as the start of the move.
        stage.attach(*r, ui::Rect());
        mode.updateCropRectFromCrop(*r, false);
        r->saveRect();
        r->setCropMode(4);
        const SSizeDouble input = r->getInputSize_Pixel96(), output = r->getOutputSize_Pixel96();
        const SPointDouble press = gen.pointNear(c);
        // The wanted point goes through the check first, and the drag gets only its answer. The
        // border and resize rows further down rely on the same pair of calls in the same order.
        const SPointDouble to = mode.checkMouseDragForMoveCrop(*r, press, gen.pointNear(c));
        mode.mouseDragForMoveCrop(*r, press, to);
        mode.normalizeCropRect(*r);
        // The comparison is exact on purpose. If a move recomputed the size from view points, the
        // trip through the scale could change the last digits, and repeated moves would let the
        // size drift.
        ASSERT_EQ(r->getInputSize_Pixel96().width, input.width) << i;
        ASSERT_EQ(r->getInputSize_Pixel96().height, input.height) << i;
        ASSERT_EQ(r->getOutputSize_Pixel96().width, output.width) << i;
        ASSERT_EQ(r->getOutputSize_Pixel96().height, output.height) << i;
    }
}

TEST(uim_crop_geometry, EveryFrameStaysInsideTheViewAfterARelease) {
    CropCaseGenerator gen(4086);
    uim::modes::testing::PlainScanMode mode;
    for (int i = 0; i < kCases; ++i) {
        auto [c, stage, r] = staged(gen.next(true));
        mode.setPlatenResolution(c.platenResolution);
        const SPointDouble press{gen.real(0, c.view.width), gen.real(0, c.view.height)};
        // The drags that follow share this press but aren't independent: past the left border a
        // fixed ratio takes the width of the frame before. Repeating the drag covers that
        // dependence.
        stage.attach(*r, ui::Rect(press.x, press.y, 0, 0));
        // Drawn, released, then resized along random edges and released again.
        for (int step = 0; step < 3; ++step) mode.mouseDragForCreateCrop(*r, press, gen.pointNear(c));
        // The release comes before the save, so the resize starts from a frame that has already
        // been held to the least size and to the view.
        mode.normalizeCropRect(*r);
        r->saveRect();
        // 0 to 15 covers every combination of the four edge bits, including no edge at all and
        // opposite edges together.
        r->setResizeMode(static_cast<std::int32_t>(gen.integer(0, 15)));
        const SPointDouble from = gen.pointNear(c);
        mode.mouseDragForResizeCrop(*r, from, mode.checkMouseDragForResizeCrop(*r, from, gen.pointNear(c)));
        mode.normalizeCropRect(*r);
        const ui::Rect f = r->getCropView()->frame();
        const double eps = 1e-9 * std::max(c.view.width, c.view.height);
        // A fixed shape may hold one side below the least size (a tall ratio widened to the least
        // height); a free frame never is.
        const bool freeShape = !c.fixesRatio && c.outputSize == 0;
        // The least size is stored in pixels and turned into points by the scale of the case.
        // Where a shape is fixed the bound drops to 0, so those frames are only required not to
        // have negative sides.
        const double least = freeShape ? c.leastPixels() * c.scale() : 0;
        ASSERT_GE(f.minX(), -eps) << i;
        ASSERT_GE(f.minY(), -eps) << i << " view " << c.view.width << " x " << c.view.height << " frame " << f.width()
                                  << " x " << f.height() << " ratio " << c.fixesRatio << " size " << c.outputSize
                                  << " r " << c.ratio.width << " edges " << r->getResizeMode() << " rot " << c.rotation;
        ASSERT_LE(f.maxX(), c.view.width + eps) << i;
        ASSERT_LE(f.maxY(), c.view.height + eps) << i;
        ASSERT_GE(f.width(), least - eps) << i;
        ASSERT_GE(f.height(), least - eps) << i;
        ASSERT_TRUE(std::isfinite(r->getInputWidth_Pixel96()));
    }
}

// ---- edge cases of the gestures

TEST(uim_crop_geometry, DrawingSetsTheFrameAndItsEdges) {
    struct Row {
        const char* name;
        SPointDouble press, to;
        SSizeDouble ratio;  // zero: no fixed ratio
        SRectDouble frame;
        // These are the edges away from the press, the ones that follow the pointer. A drag to the
        // right and upwards gives kRight | kTop, while the press point holds the left and bottom
        // edges.
        std::int32_t edges;
    };
    // Past a border the pointer is cut at the border. From 400 to 500 only 425 - 400 = 25 points
    // remain, and from 550 to 650 only 585 - 550 = 35. With a ratio of 2 : 1 a width of 100 gives
    // a height of 50 whatever the pointer's y; drawn downwards from y = 300, the frame then starts
    // at 300 - 50 = 250.
    const Row rows[] = {
        {"left to right, upwards", {100, 100}, {200, 160}, {}, {100, 100, 100, 60}, kRight | kTop},
        {"right to left, downwards: the same frame", {200, 160}, {100, 100}, {}, {100, 100, 100, 60}, kLeft | kBottom},
        {"past the left border: right edge at the press", {100, 100}, {-50, 160}, {}, {0, 100, 100, 60}, kLeft | kTop},
        {"past the right border: up to the view's width",
         {400, 100},
         {500, 160},
         {},
         {400, 100, 25, 60},
         kRight | kTop},
        {"past the top border", {100, 550}, {200, 650}, {}, {100, 550, 100, 35}, kRight | kTop},
        {"past the bottom border: top edge at the press",
         {100, 100},
         {200, -40},
         {},
         {100, 0, 100, 100},
         kRight | kBottom},
        {"fixed ratio 2 : 1: the height follows the width",
         {100, 100},
         {200, 300},
         {200, 100},
         {100, 100, 100, 50},
         kRight | kTop},
        {"fixed ratio 2 : 1 leftwards and downwards",
         {200, 300},
         {100, 100},
         {200, 100},
         {100, 250, 100, 50},
         kLeft | kBottom},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Letter l;
        auto c = l.record();
        c->setFixesRatio(row.ratio.width != 0);
        c->setRatio(row.ratio);
        l.stage.attach(*c, ui::Rect(row.press.x, row.press.y, 0, 0));
        l.mode.mouseDragForCreateCrop(*c, row.press, row.to);
        EXPECT_TRUE(near(c->getCropView()->frame(), row.frame, 1e-9));
        EXPECT_EQ(c->getResizeMode(), row.edges);
        // The drag itself keeps the saved rectangle in step with the outline; this test never
        // calls saveRect.
        EXPECT_TRUE(near(c->getSaveRect(), row.frame, 1e-9));
        // 12 pixels a point.
        EXPECT_TRUE(near(c->getInputRect_Pixel96(),
                         {row.frame.x * 12, row.frame.y * 12, row.frame.width * 12, row.frame.height * 12}, 1e-6));
    }
}

TEST(uim_crop_geometry, AShortDragEndsAtTheLeastFrameAtTheRelease) {
    // 48 pixels at 300 dpi: 96 preview pixels at 600 dpi, 8 points on this view.
    struct Row {
        const char* name;
        SPointDouble press, to;
        std::int32_t outputSize;
        bool fixesRatio;
        SSizeDouble ratio;
        SRectDouble frame;   // view points after the release
        SSizeDouble stored;  // the record's input size; NaN: follows the ratio (checked near)
    };
    // NaN marks the side that follows the ratio. It has to be found with isnan, because NaN
    // compares unequal even to itself.
    const double follows = std::numeric_limits<double>::quiet_NaN();
    // With 2 : 1 a drag 3 points wide is 1.5 high; the height is raised to 8 and the width follows
    // to 16. With 2 : 3 the width is raised to 8 and the height follows to 12. The edge at the
    // press stays: drawn left from 200, the frame becomes 192 to 200. At x = 424 a width of 8
    // would end at 432, past 425, so the frame moves back to 417.
    const Row rows[] = {
        {"too narrow", {100, 100}, {103, 150}, 0, false, {}, {100, 100, 8, 50}, {96, 600}},
        {"too low", {100, 100}, {150, 102}, 0, false, {}, {100, 100, 50, 8}, {600, 96}},
        {"a click", {100, 100}, {100, 100}, 0, false, {}, {100, 100, 8, 8}, {96, 96}},
        {"fixed ratio 2 : 1: the width follows",
         {100, 100},
         {103, 150},
         0,
         true,
         {200, 100},
         {100, 100, 16, 8},
         {follows, 96}},
        {"fixed output size 2 : 3: the height follows",
         {100, 100},
         {103, 150},
         3,
         false,
         {100, 150},
         {100, 100, 8, 12},
         {96, follows}},
        {"leftwards: the right edge stays", {200, 300}, {198, 350}, 0, false, {}, {192, 300, 8, 50}, {96, 600}},
        {"downwards: the top edge stays", {200, 300}, {250, 299}, 0, false, {}, {200, 292, 50, 8}, {600, 96}},
        {"at the right border: pushed inside", {424, 100}, {425, 150}, 0, false, {}, {417, 100, 8, 50}, {96, 600}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Letter l;
        auto c = l.record();
        c->setOutputSize(row.outputSize);
        // This size matters only in the row with a fixed output size, where the release also
        // derives the magnification from it.
        c->setOutputSize_Pixel96({900, 1350});
        c->setFixesRatio(row.fixesRatio);
        c->setRatio(row.ratio);
        l.stage.attach(*c, ui::Rect(row.press.x, row.press.y, 0, 0));
        l.mode.mouseDragForCreateCrop(*c, row.press, row.to);
        // The drag alone may leave a frame below the least size while the button is down. It is
        // the release that enlarges it, in the direction given by the edges the drag recorded.
        l.mode.normalizeCropRect(*c);
        EXPECT_TRUE(near(c->getCropView()->frame(), row.frame, 1e-9));
        const SSizeDouble in = c->getInputSize_Pixel96();
        const SSizeDouble want{std::isnan(row.stored.width) ? row.frame.width * 12 : row.stored.width,
                               std::isnan(row.stored.height) ? row.frame.height * 12 : row.stored.height};
        // The side held at the least size is stored exactly; the one that follows within rounding.
        EXPECT_NEAR(in.width, want.width, std::isnan(row.stored.width) ? 1e-9 : 0.0);
        EXPECT_NEAR(in.height, want.height, std::isnan(row.stored.height) ? 1e-9 : 0.0);
        if (row.outputSize != 0) {
            // The magnification is a whole percentage, cut and not rounded: 900 output pixels over
            // 96 input pixels are 937.5 percent, and the integer division gives 937.
            EXPECT_EQ(c->getMagnification(), 900 * 100 / 96);
        }
    }
}

TEST(uim_crop_geometry, AFrameLargerThanTheViewIsHeldToItAtTheRelease) {
    // A fixed-ratio frame drawn past the left border takes the width of the frame before and its
    // height from the ratio, which can exceed the view: the release holds it inside, shape kept.
    struct Row {
        const char* name;
        bool fixesRatio;
        SRectDouble outline;
        SRectDouble frame;
    };
    // In the second row the height of 700 is held to 585, which at 2 : 1 asks for a width of 1170;
    // that is held to 425, and the height becomes 212.5. At full width x can only be 0, while y
    // stays at 10. The free frame loses only its extra width and keeps its height of 250.
    const Row rows[] = {
        {"fixed 2 : 1, too wide", true, {-20, -20, 500, 250}, {0, 0, 425, 212.5}},
        {"fixed 2 : 1, too tall and then too wide", true, {10, 10, 300, 700}, {0, 10, 425, 212.5}},
        {"free, too wide", false, {-20, 30, 500, 250}, {0, 30, 425, 250}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Letter l;
        auto c = l.record();
        c->setFixesRatio(row.fixesRatio);
        // The ratio is set in the free row too, where it must have no effect because the frame
        // doesn't fix it.
        c->setRatio(2400, 1200);
        l.stage.attach(*c, ui::Rect(row.outline.x, row.outline.y, row.outline.width, row.outline.height));
        // The release reads the edges to decide which side stays put when the size changes. With
        // right and top marked, the bottom edge keeps its y wherever the frame fits.
        c->setResizeMode(kRight | kTop);
        l.mode.normalizeCropRect(*c);
        EXPECT_TRUE(near(c->getCropView()->frame(), row.frame, 1e-9));
    }
}

TEST(uim_crop_geometry, AMoveAgainstABorderStopsThere) {
    struct Row {
        const char* name;
        SRectDouble frame;
        SPointDouble by;
        SRectDouble moved;
    };
    // The frame stops where its far edge meets the border: 425 - 50 = 375 on the right and 585 -
    // 40 = 545 at the top. A frame 500 points wide can't fit in 425, so the left border wins and x
    // is 0.
    const Row rows[] = {
        {"inside", {100, 100, 50, 40}, {30, 20}, {130, 120, 50, 40}},
        {"against the left border", {100, 100, 50, 40}, {-200, 0}, {0, 100, 50, 40}},
        {"against the right border", {100, 100, 50, 40}, {400, 0}, {375, 100, 50, 40}},
        {"against the top border", {100, 100, 50, 40}, {0, 600}, {100, 545, 50, 40}},
        {"against the bottom border", {100, 100, 50, 40}, {0, -101}, {100, 0, 50, 40}},
        {"wider than the view: held at x = 0", {0, 100, 500, 40}, {10, 0}, {0, 100, 500, 40}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Letter l;
        auto c = l.placed(row.frame);
        c->setCropMode(4);
        const SSizeDouble input = c->getInputSize_Pixel96(), output = c->getOutputSize_Pixel96();
        // The press lies 5 points inside the frame. Only the distance from the press to the target
        // moves the frame, so this offset must not show in the result.
        const SPointDouble press{row.frame.x + 5, row.frame.y + 5};
        const SPointDouble to = l.mode.checkMouseDragForMoveCrop(*c, press, {press.x + row.by.x, press.y + row.by.y});
        l.mode.mouseDragForMoveCrop(*c, press, to);
        EXPECT_TRUE(near(c->getCropView()->frame(), row.moved, 1e-9));
        EXPECT_EQ(c->getInputSize_Pixel96().width, input.width);
        EXPECT_EQ(c->getInputSize_Pixel96().height, input.height);
        EXPECT_EQ(c->getOutputSize_Pixel96().width, output.width);
        // Only the position is rewritten from the outline, at 12 pixels a point: 130 becomes 1560.
        // The size keeps its stored value, even for the frame that is wider than the view.
        EXPECT_EQ(c->getInputX_Pixel96(), row.moved.x * 12);
    }
}

TEST(uim_crop_geometry, ResizingFollowsTheEdgesTheLeastSizeAndTheRatio) {
    // The frame (100, 100, 80, 60): right edge 180, top edge 160; ratio 4 : 3 where fixed.
    struct Row {
        const char* name;
        std::int32_t edges;
        bool fixed;
        SPointDouble by;
        SRectDouble frame;
    };
    // The left edge moved by 78 would leave a width of 2, so it is held at 8 and x becomes 180 - 8
    // = 172. With 4 : 3 fixed, moving the left edge by -20 gives a width of 100 and a height of
    // 75; the top edge stays at 160, so y becomes 85. At the top-left corner the width leads as
    // well, but the bottom edge stays at 100 and the frame grows upwards.
    const Row rows[] = {
        {"left edge below the least width keeps the right edge", kLeft, false, {78, 0}, {172, 100, 8, 60}},
        {"right edge", kRight, false, {20, 0}, {100, 100, 100, 60}},
        {"bottom edge past the border", kBottom, false, {0, -200}, {100, 0, 80, 160}},
        {"top edge below the least height", kTop, false, {0, -58}, {100, 100, 80, 8}},
        {"fixed: left edge, the top edge stays", kLeft, true, {-20, 0}, {80, 85, 100, 75}},
        {"fixed: right edge, the top edge stays", kRight, true, {20, 0}, {100, 85, 100, 75}},
        {"fixed: top edge, the left edge stays", kTop, true, {0, 15}, {100, 100, 100, 75}},
        {"fixed: bottom edge, the left edge stays", kBottom, true, {0, -15}, {100, 85, 100, 75}},
        {"fixed: top-left corner, the bottom edge stays", kLeft | kTop, true, {-20, 0}, {80, 100, 100, 75}},
        {"no edge", 0, true, {30, 30}, {100, 100, 80, 60}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Letter l;
        auto c = l.record();
        c->setFixesRatio(row.fixed);
        c->setRatio(960, 720);  // (80, 60) points in pixels
        l.stage.attach(*c, ui::Rect(100, 100, 80, 60));
        l.mode.updateCropFromCropRect(*c);
        c->saveRect();
        c->setResizeMode(row.edges);
        c->setCropMode(3);
        // The press is the middle of the frame, away from all edges. Which edges move is decided
        // by the resize mode alone, not by where the press lies.
        const SPointDouble press{140, 130};
        const SPointDouble to = l.mode.checkMouseDragForResizeCrop(*c, press, {press.x + row.by.x, press.y + row.by.y});
        l.mode.mouseDragForResizeCrop(*c, press, to);
        EXPECT_TRUE(near(c->getCropView()->frame(), row.frame, 1e-9));
    }
}

TEST(uim_crop_geometry, AMoveRedrawsOnlyTheOldAndTheNewOutline) {
    Letter l;
    auto c = l.placed({100, 100, 50, 40});
    // Attaching the outline has already marked areas for redrawing. The marks on the holder and
    // its subviews are cleared so that the dirty rectangle comes from the move alone.
    for (const auto& v : l.stage.holder()->subviews()) v->setNeedsDisplay(false);
    l.stage.holder()->setNeedsDisplay(false);
    const SPointDouble press{110, 110};
    l.mode.mouseDragForMoveCrop(*c, press, l.mode.checkMouseDragForMoveCrop(*c, press, {140, 130}));
    const ui::Rect dirty = l.stage.holder()->dirtyRect();
    EXPECT_TRUE(near(dirty, {100, 100, 80, 60}, 1e-9)) << "old (100, 100, 50, 40) and new (130, 120, 50, 40)";

    // The record's own update marks the same two and nothing else.
    l.stage.holder()->setNeedsDisplay(false);
    // Only the position changes, so the new outline is {0, 0, 50, 40}. Joined with the old one at
    // {130, 120, 50, 40}, it gives {0, 0, 180, 160}.
    c->setInputPoint_Pixel96({0, 0});
    l.mode.updateCropRectFromCrop(*c, true);
    EXPECT_TRUE(near(l.stage.holder()->dirtyRect(), {0, 0, 180, 160}, 1e-9));
}

// ---- orientation, transform and helpers

TEST(uim_crop_geometry, RotationCountsAndTheDisplayTransform) {
    // The count goes up for a turn to the left and down for one to the right. The mirror is
    // applied after the turn, so on a mirrored image the same turn on screen needs the opposite
    // step: right from 0 gives 3 unmirrored and 1 mirrored.
    struct Turn {
        bool mirror, right;
        std::int32_t from, to;
    };
    for (const Turn& t : {Turn{false, true, 0, 3}, Turn{true, true, 0, 1}, Turn{false, false, 3, 0},
                          Turn{true, false, 0, 3}, Turn{true, true, 3, 0}}) {
        uim::modes::testing::PlainScanMode mode;
        mode.mMirror = t.mirror;
        mode.mRotation = t.from;
        t.right ? mode.rotateToRight() : mode.rotateToLeft();
        EXPECT_EQ(mode.mRotation, t.to) << "mirror " << t.mirror << (t.right ? " right" : " left");
    }

    EXPECT_TRUE(
        near(ZEZ1800_BaseScanMode::calcNonConvertedRect(false, 0, {500, 700}, {10, 20, 30, 40}), {10, 20, 30, 40}, 0));

    // Where the unturned image's top-left corner lands on a shown 200 x 100 image: turned
    // counter-clockwise by the angle, then mirrored across the width.
    struct Corner {
        bool mirror;
        double degrees;
        ui::Point topLeft;
    };
    uim::modes::testing::PlainScanMode mode;
    for (const Corner& k : {Corner{false, 0, {0, 100}}, Corner{false, 90, {0, 0}}, Corner{false, 180, {200, 0}},
                            Corner{false, 270, {200, 100}}, Corner{true, 0, {200, 100}}, Corner{true, 90, {200, 0}}}) {
        const bool quarter = k.degrees == 90 || k.degrees == 270;
        // The size given to makeTransform is that of the shown image. After a quarter turn the
        // unturned image was 100 wide and 200 high, so its top-left corner starts at (0, 200).
        // Turned by 90 degrees it goes to (-200, 0), and the shift back into the picture puts it
        // at (0, 0).
        const double unturnedHeight = quarter ? 200 : 100;
        const auto t = mode.makeTransform(k.mirror, k.degrees, {200, 100});
        const ui::Point p = t->transformPoint({0, unturnedHeight});
        EXPECT_NEAR(p.x, k.topLeft.x, 1e-9) << k.degrees << " mirror " << k.mirror;
        EXPECT_NEAR(p.y, k.topLeft.y, 1e-9) << k.degrees << " mirror " << k.mirror;
    }
}

TEST(uim_crop_geometry, TurnedOutputSizesAndTheInsideTest) {
    struct Row {
        const char* name;
        bool mfp, mount90;
        std::int32_t paper, rotation;
        double w, h;
        bool turned;
    };
    // For 21 and 31 the answer is true when the image would be portrait without its turn: 20 x 10
    // at rotation 1 was 10 x 20, while 10 x 20 at rotation 3 was 20 x 10. For 22 only the mount
    // flag decides. The multifunction flag overrides the paper, and the rows for 10 and 32 stay
    // false even with the mount flag set.
    const Row rows[] = {
        {"multifunction, any paper", true, false, 40, 0, 10, 20, true},
        {"multifunction, a plain size", true, false, 3, 0, 20, 10, true},
        {"above 31", false, true, 32, 1, 20, 10, false},
        {"film 21 turned, landscape", false, false, 21, 1, 20, 10, true},
        {"film 21 turned, portrait", false, false, 21, 3, 10, 20, false},
        {"film 31 upright, portrait", false, false, 31, 2, 10, 20, true},
        {"film 22 with a turned mount", false, true, 22, 0, 10, 20, true},
        {"film 22 without", false, false, 22, 0, 10, 20, false},
        {"a paper size", false, true, 10, 1, 20, 10, false},
    };
    for (const Row& row : rows) {
        uim::modes::testing::PlainScanMode mode;
        mode.setScannerInfo(scannerOf("1500", {{"MFP", row.mfp}, {"MountRotation90", row.mount90}}));
        EXPECT_EQ(mode.needRotation90(row.paper, row.rotation, row.w, row.h), row.turned) << row.name;
    }

    uim::modes::testing::PlainScanMode mode;
    auto c = ZEZ1800_CropInfo::init();
    struct Inside {
        SRectDouble r;
        bool inside;
        SPointDouble fixed;
    };
    // The fix moves the frame and leaves its size. {80, 90, 50, 50} goes back to 100 - 50 = 50
    // both ways. A frame 200 wide can't fit in 100, and its right edge wins: x becomes 100 - 200 =
    // -100.
    for (const Inside& k : {Inside{{10, 10, 50, 50}, true, {10, 10}}, Inside{{-5, 10, 50, 50}, false, {0, 10}},
                            Inside{{80, 90, 50, 50}, false, {50, 50}}, Inside{{-5, -5, 200, 50}, false, {-100, 0}}}) {
        c->setInputRect_Pixel96(k.r);
        EXPECT_EQ(mode.checkCropInPreview(*c, false, 100, 100), k.inside);
        EXPECT_EQ(c->getInputX_Pixel96(), k.r.x) << "without the flag nothing moves";
        // The result tells whether the frame was inside before the fix, so it is still false after
        // a frame has been moved in. The call without the flag comes first because this one
        // changes the record.
        EXPECT_EQ(mode.checkCropInPreview(*c, true, 100, 100), k.inside);
        EXPECT_EQ(c->getInputX_Pixel96(), k.fixed.x);
        EXPECT_EQ(c->getInputY_Pixel96(), k.fixed.y);
    }
}

TEST(uim_crop_geometry, RoundDownForStringCutsAndShowsExactlyNDecimals) {
    struct Row {
        std::int32_t n;
        double v;
        const char* text;
    };
    // Cutting goes towards minus infinity, so -1.231 becomes -1.24. In binary 0.29 * 100 is
    // 28.999999999999996, and a plain floor would show 0.28; such values must keep their last
    // digit. The number of decimals is held between 0 and 10: 12 shows ten, and negative counts
    // show none.
    const Row rows[] = {
        {2, 1.239, "1.23"}, {2, -1.231, "-1.24"}, {0, 2.7, "2"},  {0, -2.5, "-3"},   {2, 0.29, "0.29"},
        {2, 2.3, "2.30"},   {1, 7.0, "7.0"},      {-1, 2.7, "2"}, {0, 255.9, "255"}, {12, 0.03125, "0.0312500000"},
        {-7, 3.99, "3"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(ZEZ1800_BaseScanMode::roundDownForString(row.n, row.v), row.text) << row.n << " " << row.v;
    EXPECT_EQ(ZEZ1800_BaseScanMode::roundDownForString(2, std::numeric_limits<double>::quiet_NaN()), "nan");
}

// ---- the frame list

TEST(uim_crop_geometry, FramesFocusAndSelection) {
    ui::testing::Driver driver;
    uim::modes::testing::PlainScanMode mode;
    // The preview has to be set before frames are created, because their outlines become subviews
    // of its image view.
    mode.mPreview = std::make_shared<ZEZ1800_UI_Preview>();

    // Nothing to answer with an empty list.
    EXPECT_EQ(mode.getFocusCrop(), nullptr);
    EXPECT_EQ(mode.getNextCrop(nullptr), nullptr);
    EXPECT_EQ(mode.getNextSelectedCrop(nullptr), nullptr);
    // Clearing the focus with null must work on an empty list, and selecting all must not create a
    // frame.
    mode.setFocus(nullptr);
    mode.selectAllCrops();
    EXPECT_TRUE(mode.mCropList.empty());

    auto a = mode.createCropWithView({0, 0, 10, 10});
    auto b = mode.createCropWithView({20, 0, 10, 10});
    auto m = mode.createMultiCropWithView({40, 0, 10, 10});
    ASSERT_EQ(mode.mCropList.size(), 3u);
    EXPECT_EQ(mode.mCropList.back(), m);
    // Two owners mean that neither the outline nor the preview holds the record strongly. A
    // further strong reference would keep a frame alive after it has left the list.
    EXPECT_EQ(a.use_count(), 2) << "the list and this test";
    EXPECT_EQ(a->getCropView()->superview(), mode.mPreview->getImageView().get());
    EXPECT_NE(dynamic_cast<MultiCropViewC1400*>(m->getCropView().get()), nullptr);
    EXPECT_FALSE(a->getCropView()->isBlinking());

    // The focused frame goes on top and blinks; the others stop.
    mode.setFocus(a.get());
    EXPECT_EQ(mode.getFocusCrop(), a);
    // The last frame in the list is the topmost. Focus moves a to the end and leaves the order of
    // the others alone, so {a, b, m} becomes {b, m, a}.
    EXPECT_EQ(mode.mCropList, (uim::CropList{b, m, a}));
    EXPECT_TRUE(a->getCropView()->isBlinking());
    mode.setFocus(b.get());
    EXPECT_FALSE(a->isFocus());
    EXPECT_FALSE(a->getCropView()->isBlinking());
    EXPECT_EQ(mode.mCropList, (uim::CropList{m, a, b}));

    // In thumbnail view the order stays.
    mode.mScanMode = uim::modes::kScanFilmThumbnail;
    mode.setFocus(m.get());
    EXPECT_EQ(mode.mCropList, (uim::CropList{m, a, b}));
    mode.mScanMode = uim::modes::kScanPlaten;

    // The next frame: the last other selected one, else the last other one.
    EXPECT_EQ(mode.getNextCrop(b.get()), a);
    // b has the focus and still no selected frame is found, so focus and selection are separate
    // states.
    EXPECT_EQ(mode.getNextSelectedCrop(b.get()), nullptr);
    m->setSelect(true);
    // The selected m is preferred although a stands later in the list; the order decides only
    // among frames that are equally selected.
    EXPECT_EQ(mode.getNextCrop(b.get()), m);
    EXPECT_EQ(mode.getNextSelectedCrop(m.get()), nullptr);
    EXPECT_EQ(mode.getSelectedCropCount(), 1);

    // Select all: every frame, or with the multi-crop display only the detected ones, blinking.
    a->setMultiCrop(true);
    mode.mMultiCrop = true;
    mode.selectAllCrops();
    EXPECT_TRUE(a->isSelected() && a->getCropView()->isBlinking());
    EXPECT_FALSE(b->isSelected());
    EXPECT_EQ(mode.getMultiCropCount(false), 1);
    mode.mMultiCrop = false;
    // A frame left in the middle of a gesture must come out of selecting all with its crop mode
    // back at 0.
    b->setCropMode(3);
    mode.selectAllCrops();
    EXPECT_EQ(mode.getSelectedCropCount(), 3);
    EXPECT_EQ(b->getCropView()->getLineStyle(), 1);
    EXPECT_EQ(b->getCropMode(), 0);

    // The output sizes met from the last frame to the first.
    mode.mCropList[0]->setOutputSize(3);
    mode.mCropList[1]->setOutputSize(0);
    mode.mCropList[2]->setOutputSize(3);
    EXPECT_EQ(mode.getUsedOutputSize(), (std::vector<std::int32_t>{3, 0}));
}

TEST(uim_crop_geometry, ACropWithoutAnOutlineViewIsLeftAlone) {
    Letter l;
    auto c = l.record();
    // With no outline there is nothing to read a frame from or to write one to. Each call must
    // return before it touches the record, and none may create a view of its own.
    c->setInputRect_Pixel96({10, 20, 300, 400});
    l.mode.updateCropRectFromCrop(*c, true);
    l.mode.updateCropFromCropRect(*c);
    l.mode.mouseDragForCreateCrop(*c, {0, 0}, {50, 50});
    l.mode.mouseDragForMoveCrop(*c, {0, 0}, {50, 50});
    l.mode.mouseDragForResizeCrop(*c, {0, 0}, {50, 50});
    l.mode.normalizeCropRect(*c);
    EXPECT_TRUE(near(c->getInputRect_Pixel96(), {10, 20, 300, 400}, 0));
    EXPECT_FALSE(c->hasCropView());
}

TEST(uim_crop_geometry, ThumbnailsTurnTheirOwnRecordsOnce) {
    uim::modes::testing::PlainScanMode mode;
    mode.setScannerInfo(scannerOf("1500"));
    mode.mScanMode = uim::modes::kScanFilmThumbnail;
    CropStage stage({120, 80});
    std::vector<std::shared_ptr<ZEZ1800_ThumbnailInfo>> thumbnails;
    for (int no = 0; no < 3; ++no) {
        auto t = ZEZ1800_ThumbnailInfo::initWithNo(no);
        auto c = ZEZ1800_CropInfo::init();
        c->setVisiblePreviewSize_Pixel96({1500, 1000});
        c->setInputRect_Pixel96({100, 200, 300, 400});
        t->setCropInfo(c);
        thumbnails.push_back(t);
    }
    thumbnails[0]->setSelected(true);
    // Thumbnail 0 has an outline attached and thumbnail 2 has none, so the turn is checked on
    // selected records of both kinds. Thumbnail 1 isn't selected and has to stay as it is.
    stage.attach(*thumbnails[0]->getCropInfo(), ui::Rect());  // a frame drawn inside, no thumbnail crop
    thumbnails[2]->setSelected(true);
    mode.mThumbnailList = {thumbnails.begin(), thumbnails.end()};
    mode.rotateToRight();
    for (int no : {0, 2}) {
        EXPECT_EQ(thumbnails[no]->getRotation(), 3);
        // A right turn takes the new x from the old y and the new y from the distance to the old
        // right side: 1500 - 100 - 300 = 1100. Width and height change places.
        EXPECT_TRUE(near(thumbnails[no]->getCropInfo()->getInputRect_Pixel96(), {200, 1500 - 100 - 300, 400, 300}, 0));
        EXPECT_EQ(thumbnails[no]->getVisiblePreviewSize_Pixel96().width, 1000);
    }
    EXPECT_EQ(thumbnails[1]->getRotation(), 0);
    // One resize call for each selected thumbnail, in list order, shows that no record is turned
    // twice, once through its thumbnail and once through its outline.
    EXPECT_EQ(recordedCalls(mode), (std::vector<std::string>{"resizeThumbnailPreview:0", "resizeThumbnailPreview:2"}));
    mode.mirrorImage();
    EXPECT_TRUE(thumbnails[0]->getMirror());
    // The mirror has to use the width after the turn, 1000 and no longer 1500, which gives 1000 -
    // 600 = 400.
    EXPECT_EQ(thumbnails[0]->getCropInfo()->getInputX_Pixel96(), 1000 - (200 + 400));
    EXPECT_FALSE(thumbnails[1]->getMirror());
}

// ---- hostile numbers

TEST(uim_crop_geometry, ARatioWithAZeroSideIsNoRatio) {
    for (const SSizeDouble ratio : {SSizeDouble{0, 5}, SSizeDouble{5, 0}, SSizeDouble{-3, 5},
                                    SSizeDouble{std::numeric_limits<double>::infinity(), 5},
                                    SSizeDouble{std::numeric_limits<double>::quiet_NaN(), 5}}) {
        SCOPED_TRACE(ratio.width);
        Letter free, hostile;
        // The frame drawn without any ratio is the reference. The unusable ratio must give exactly
        // the same frame, with no height computed through a division by zero.
        auto expected = free.drawn({100, 100}, {200, 160});
        auto c = hostile.record();
        c->setFixesRatio(true);
        c->setRatio(ratio);
        hostile.stage.attach(*c, ui::Rect(100, 100, 0, 0));
        hostile.mode.mouseDragForCreateCrop(*c, {100, 100}, {200, 160});
        EXPECT_EQ(c->getCropView()->frame(), expected->getCropView()->frame());
        // The drag may ignore the ratio but not overwrite it. NaN needs the isnan test, because it
        // never equals itself.
        const double kept = c->getRatio().width;
        EXPECT_TRUE(kept == ratio.width || (std::isnan(kept) && std::isnan(ratio.width))) << "a fixed ratio stays";

        // Resizing and releasing as without a ratio; a fixed output size keeps no shape either.
        c->saveRect();
        // The frame runs from x = 100 to 200. Moving its left edge by 97 leaves 3 points, so the
        // release holds it at 8 from the right edge: x becomes 192, and the height stays at 60
        // with no shape to follow.
        c->setResizeMode(kLeft);
        c->setOutputSize(2);
        hostile.mode.mouseDragForResizeCrop(*c, {100, 100},
                                            hostile.mode.checkMouseDragForResizeCrop(*c, {100, 100}, {197, 100}));
        hostile.mode.normalizeCropRect(*c);
        EXPECT_TRUE(near(c->getCropView()->frame(), {192, 100, 8, 60}, 1e-9));
        EXPECT_TRUE(std::isfinite(c->getInputHeight_Pixel96()));
    }
}

TEST(uim_crop_geometry, AFrameThatIsNotFiniteIsRefused) {
    Letter l;
    auto c = l.placed({100, 100, 50, 40});
    const SRectDouble stored = c->getInputRect_Pixel96();
    const ui::Rect shown = c->getCropView()->frame();

    // No visible preview: no scale either way; record and outline keep their frames.
    c->setVisiblePreviewSize_Pixel96({0, 0});
    l.mode.updateCropRectFromCrop(*c, true);
    EXPECT_EQ(c->getCropView()->frame(), shown);
    l.mode.updateCropFromCropRect(*c);
    EXPECT_TRUE(near(c->getInputRect_Pixel96(), stored, 0));
    l.mode.normalizeCropRect(*c);
    EXPECT_TRUE(near(c->getInputRect_Pixel96(), stored, 0));

    // A record holding infinities or NaN never reaches the outline, nor a turned record.
    c->setVisiblePreviewSize_Pixel96(Letter::kPixels);
    const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
    c->setInputRect_Pixel96({inf, 0, 10, 10});
    l.mode.updateCropRectFromCrop(*c, false);
    EXPECT_EQ(c->getCropView()->frame(), shown);
    c->setInputRect_Pixel96({nan, 0, 10, 10});
    l.mode.updateCropRectFromCrop(*c, false);
    EXPECT_EQ(c->getCropView()->frame(), shown);

    // A drag to a point that is not a number changes nothing.
    c->setInputRect_Pixel96(stored);
    c->setResizeMode(kRight);
    // The drags are called directly, without the check that normally comes before them, so they
    // have to refuse such a point themselves.
    l.mode.mouseDragForResizeCrop(*c, {0, 0}, {nan, 0});
    l.mode.mouseDragForMoveCrop(*c, {0, 0}, {inf, 0});
    EXPECT_EQ(c->getCropView()->frame(), shown);
    EXPECT_TRUE(near(c->getInputRect_Pixel96(), stored, 0));

    // A new frame of such a rectangle starts empty.
    uim::modes::testing::PlainScanMode mode;
    // The frame is still created and returned; only its outline falls back to the empty rectangle.
    // Callers therefore get a usable record even for such input.
    auto made = mode.createCropWithView({nan, 1, inf, 2});
    EXPECT_EQ(made->getCropView()->frame(), ui::Rect());
}
