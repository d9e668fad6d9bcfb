// The thumbnails of a scan-mode tab: the grids by count and generation, placing the image views,
// creating, restoring and dropping thumbnails with their wiring, selection by click, checks and
// paging through a zoomed thumbnail.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/ns/notification_center.h"
#include "ui/module/modes/base/base_scan_mode.h"
#include "ui/module/modes/base/testing/base_mode_fixture.h"
#include "ui/module/modes/base/testing/call_record.h"
#include "ui/module/modes/base/testing/plain_mode.h"
#include "ui/module/views/thumbnail_info.h"
#include "ui/module/views/widgets/preview_widgets.h"

namespace {

using uim::modes::testing::scannerOf;

bool same(const SRectDouble& a, const SRectDouble& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}
bool same(const ui::Rect& a, const SRectDouble& b) {
    return same(SRectDouble{a.origin.x, a.origin.y, a.size.width, a.size.height}, b);
}
bool finiteRect(const ui::Rect& r) {
    return std::isfinite(r.origin.x) && std::isfinite(r.origin.y) && std::isfinite(r.size.width) &&
           std::isfinite(r.size.height);
}
std::string show(const SRectDouble& r) {
    return "(" + std::to_string(r.x) + ", " + std::to_string(r.y) + ", " + std::to_string(r.width) + ", " +
           std::to_string(r.height) + ")";
}

struct uim_thumbnails : ::testing::Test {
    uim::modes::testing::PlainScanMode mode;

    void area(double w, double h, const char* generation = "1500") {
        mode.mPreviewFrame = std::make_shared<ZEZ1800_UI_PreviewFrame>();
        mode.mPreviewFrame->setFrameViewRect(0, 0, w, h);
        mode.mNextThumbnailBtn = std::make_shared<ZEZ1800_UI_NextThumbnailButton>();
        mode.mNextThumbnailBtn->setBackBTRect(0, 8, 30, 20);
        mode.mNextThumbnailBtn->setNextBTRect(0, 8, 30, 20);
        mode.setScannerInfo(scannerOf(generation));
    }
    // n film thumbnails of 300 x 200 preview pixels.
    void film(int n) {
        mode.mScanMode = uim::modes::kScanFilmThumbnail;
        mode.mThumbnailCount = n;
        for (int i = 0; i < n; ++i) mode.createThumbnailWithIndex(i, nullptr, {double(i) * 320, 0, 300, 200}, false);
    }
    ZEZ1800_ThumbnailInfo& at(int i) { return *mode.mThumbnailList.at(std::size_t(i)); }
};

TEST_F(uim_thumbnails, GridsByCountAndGeneration) {
    struct Case {
        int count;
        const char* generation;
        double w, h;
        int columns, rows;  // distinct x and y of the rectangles
        SRectDouble first;  // the top-left rectangle when given (width 0: not checked)
    };
    const Case cases[] = {
        {1, "1500", 600, 500, 1, 1, {150, 50, 300, 400}},  // 560 wide would be 747 high: height-limited
        {1, "1500", 600, 1000, 1, 1, {20, 126, 560, 748}},
        {2, "1500", 1000, 500, 2, 1, {0, 0, 0, 0}},
        {2, "1400", 1000, 500, 2, 1, {0, 0, 0, 0}},  // the top row of the 2 x 2 grid
        {3, "1500", 600, 500, 2, 2, {0, 0, 0, 0}},
        {5, "1500", 600, 900, 2, 3, {0, 0, 0, 0}},
        {8, "1500", 600, 900, 3, 3, {0, 0, 0, 0}},
        {8, "1400", 600, 900, 3, 3, {0, 0, 0, 0}},  // 3 x 4: two in the last row share x with the first two
        {12, "1200", 600, 900, 3, 4, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.count) + " on " + c.generation);
        area(c.w, c.h, c.generation);
        std::array<SRectDouble, 12> rects;
        mode.makeThumbnailRects(c.count, rects);
        std::set<double> xs, ys;
        for (int i = 0; i < c.count; ++i) {
            xs.insert(rects[i].x);
            ys.insert(rects[i].y);
            EXPECT_GT(rects[i].width, 0);
            EXPECT_NEAR(rects[i].width, rects[0].width, 1);  // made integral one by one
        }
        for (int i = c.count; i < 12; ++i) EXPECT_TRUE(same(rects[i], {0, 0, 0, 0})) << i;
        EXPECT_EQ(int(xs.size()), c.columns);
        if (c.first.width > 0) {
            EXPECT_TRUE(same(rects[0], c.first)) << show(rects[0]);
        }
        // Row by row from the top, left to right.
        if (c.count > 1) {
            EXPECT_LT(rects[0].x, rects[1].x);
            EXPECT_EQ(rects[0].y, rects[1].y);
        }
        if (std::string(c.generation) == "1400" && c.count == 8) {
            EXPECT_EQ(ys.size(), 3u);
            std::array<SRectDouble, 12> nine;
            mode.makeThumbnailRects(10, nine);
            std::set<double> rows;
            for (int i = 0; i < 10; ++i) rows.insert(nine[i].y);
            EXPECT_EQ(rows.size(), 4u);
            // The 3 x 4 grid's tiles are smaller than the 3 x 3 grid's of a later model.
            area(c.w, c.h, "1500");
            std::array<SRectDouble, 12> later;
            mode.makeThumbnailRects(8, later);
            EXPECT_GT(later[0].height, rects[0].height);
        } else {
            EXPECT_EQ(int(ys.size()), c.rows);
        }
    }
    // Two on an older model: the top row of a 2 x 2 grid, above the middle of the area.
    area(1000, 500, "1400");
    std::array<SRectDouble, 12> older;
    mode.makeThumbnailRects(2, older);
    area(1000, 500, "1500");
    std::array<SRectDouble, 12> later;
    mode.makeThumbnailRects(2, later);
    EXPECT_GT(older[0].y, later[0].y);
    EXPECT_LT(older[0].height, later[0].height);
    // The bottom-right place of three stays empty: the third sits under the first.
    area(600, 500);
    std::array<SRectDouble, 12> three;
    mode.makeThumbnailRects(3, three);
    EXPECT_EQ(three[2].x, three[0].x);
    EXPECT_LT(three[2].y, three[0].y);
    // Counts and indexes outside the grid and an area too small give no tiles.
    EXPECT_TRUE(same(mode.makeThumbnailRect(12, 12), {0, 0, 0, 0}));
    EXPECT_TRUE(same(mode.makeThumbnailRect(0, 13), {0, 0, 0, 0}));
    area(30, 30);
    EXPECT_TRUE(same(mode.makeThumbnailRect(0, 1), {0, 0, 0, 0}));
}

TEST_F(uim_thumbnails, NewThumbnailsArePlacedWiredAndSharedWithTheCropList) {
    area(600, 500);
    film(3);
    ASSERT_EQ(mode.mThumbnailList.size(), 3u);
    ASSERT_EQ(mode.mCropList.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(at(i).getNo(), i);
        EXPECT_EQ(at(i).getCropInfo(), mode.mCropList[std::size_t(i)]);
        EXPECT_TRUE(at(i).isSelected());
        EXPECT_EQ(at(i).isFocus(), i == 0);
        EXPECT_EQ(at(i).isChecked(), i == 0);  // film view: only the first
        EXPECT_EQ(at(i).getCheckBox()->title(), std::to_string(i + 1));
        EXPECT_TRUE(same(at(i).getFrameView()->frame(), mode.makeThumbnailRect(i, 3)));
        EXPECT_EQ(at(i).getFrameView()->superview(), mode.mPreviewFrame->getFrameView().get());
        // The image view keeps the thumbnail's 3 : 2 shape above the check box strip.
        const ui::Rect f = at(i).getFrameView()->frame(), v = at(i).getPreviewView()->frame();
        EXPECT_EQ(v.size.width, f.size.width - 20);
        EXPECT_NEAR(v.size.height, v.size.width * 200 / 300, 1);
        EXPECT_GE(v.origin.y, 30);
        EXPECT_EQ(at(i).getCheckBox()->frame().origin.x, std::floor((f.size.width - 40) * 0.5));
    }
    // The frame view's mouse reaches the tab; after removal nothing does, and all is emptied.
    recordedCalls(mode).clear();
    ns::NotificationCenter::defaultCenter().post(uim::kMouseEventOnThumbnailFramePost, at(1).getFrameView().get());
    ns::NotificationCenter::defaultCenter().post("BUTTON_DOWN", at(2).getCheckBox().get());
    EXPECT_EQ(recordedCalls(mode), (std::vector<std::string>{"mouseEventOnThumbnail", "enterTextFByOtherControls"}));
    auto kept = mode.mThumbnailList[1];
    mode.zoomThumbnail(1);
    mode.removeThumbnails();
    recordedCalls(mode).clear();
    ns::NotificationCenter::defaultCenter().post(uim::kMouseEventOnThumbnailFramePost, kept->getFrameView().get());
    EXPECT_TRUE(recordedCalls(mode).empty());
    EXPECT_TRUE(mode.mThumbnailList.empty());
    EXPECT_TRUE(mode.mCropList.empty());
    EXPECT_EQ(mode.mThumbnailCount, 0);
    EXPECT_TRUE(mode.mNextThumbnailBtn->getNextBT()->isHidden());
}

TEST_F(uim_thumbnails, EmptyThumbnailsHaveFiniteFramesUntilTheirAreaIsKnown) {
    area(600, 500);
    mode.mScanMode = uim::modes::kScanPlatenThumbnail;
    mode.mThumbnailCount = 2;
    for (int i = 0; i < 2; ++i) ASSERT_TRUE(mode.createEmptyThumbnailWithIndex(i));
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(at(i).isChecked());  // platen view: all
        EXPECT_TRUE(at(i).isHidden());
        EXPECT_TRUE(finiteRect(at(i).getPreviewView()->frame()));
        EXPECT_EQ(at(i).getPreviewView()->frame().size.width, 0);
    }
    // Once the area is known the same call places the image view.
    at(0).setVisiblePreviewSize_Pixel96({400, 300});
    mode.updateThumbnail();
    EXPECT_GT(at(0).getPreviewView()->frame().size.width, 0);
    EXPECT_TRUE(finiteRect(at(1).getPreviewView()->frame()));
}

TEST_F(uim_thumbnails, RestoringTakesAtMostTwelveNumberedByPosition) {
    area(600, 500);
    mode.mScanMode = uim::modes::kScanFilmThumbnail;
    for (int i = 0; i < 20; ++i) {
        cf::Dictionary d;
        d.set("No", cf::Value(double(i % 3 == 0 ? 0 : 40 + i)));  // duplicates and numbers past the grid
        d.set("Selected", cf::Value(true));
        d.set("Checked", cf::Value(i == 1));
        d.set("Focus", cf::Value(i == 1));
        cf::Dictionary crop;
        crop.set("InputX", cf::Value(10.0));
        d.set("CropInfo", crop);
        if (i == 1) d.set("HasView", cf::Value(true));
        auto t = mode.createThumbnailFromDictionary(d);
        EXPECT_EQ(t != nullptr, i < 12) << i;
    }
    ASSERT_EQ(mode.mThumbnailList.size(), 12u);
    ASSERT_EQ(mode.mCropList.size(), 12u);
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(at(i).getNo(), i);
        EXPECT_EQ(at(i).getCheckBox()->title(), std::to_string(i + 1));
        EXPECT_EQ(at(i).getCropInfo(), mode.mCropList[std::size_t(i)]);
        EXPECT_TRUE(at(i).getCropInfo()->isSelected());
    }
    // The flags read are passed on again to the crop and the views.
    EXPECT_TRUE(at(1).isChecked());
    EXPECT_EQ(at(1).getCheckBox()->state(), 1);
    EXPECT_TRUE(at(1).getCropInfo()->isFocus());
    EXPECT_TRUE(at(1).getFrameView()->isFocus());
    // "HasView": the inner frame is an outline view inside the thumbnail's image view.
    const auto& outline = at(1).getCropInfo()->getCropView();
    ASSERT_TRUE(outline);
    EXPECT_EQ(outline->superview(), at(1).getPreviewView().get());
    EXPECT_FALSE(at(0).getCropInfo()->hasCropView());
}

TEST_F(uim_thumbnails, TakingOverAnotherTabsThumbnailsSharesTheirCrops) {
    area(600, 500);
    film(2);
    auto inner = std::make_shared<CropViewC1400>(ui::Rect(1, 2, 3, 4));
    at(1).saveThumbnailCrop();
    at(1).getCropInfo()->setCropView(inner);
    at(1).getPreviewView()->addSubview(inner);
    at(1).setRotation(2);
    uim::modes::testing::PlainScanMode other;
    other.mPreviewFrame = std::make_shared<ZEZ1800_UI_PreviewFrame>();
    other.mPreviewFrame->setFrameViewRect(0, 0, 600, 500);
    other.createThumbnailsFromThumbnailInfos(&mode.mThumbnailList);
    other.createThumbnailsFromThumbnailInfos(nullptr);
    ASSERT_EQ(other.mThumbnailList.size(), 2u);
    EXPECT_EQ(other.mCropList[1], mode.mCropList[1]);
    const auto& taken = *other.mThumbnailList[1];
    EXPECT_EQ(inner->superview(), taken.getPreviewView().get());
    EXPECT_EQ(taken.getRotation(), 2);
    EXPECT_TRUE(taken.isSelected());
    EXPECT_FALSE(taken.isFocus());
    EXPECT_EQ(taken.getThumnailCrop(), at(1).getThumnailCrop());
    other.removeThumbnails();
    mode.removeThumbnails();
}

TEST_F(uim_thumbnails, ClicksSelectAndFocus) {
    area(600, 500);
    film(3);
    mode.mSelectAllThumbnail = false;
    auto selection = [&] {
        std::string s;
        for (int i = 0; i < 3; ++i)
            s += std::string(at(i).isSelected() ? "s" : "-") + (at(i).isFocus() ? "f" : "-") + " ";
        return s;
    };
    struct Step {
        bool command;
        int index;
        const char* after;
    };
    const Step steps[] = {
        {false, 1, "-- sf -- "},                          // a plain click: only that one
        {true, 1, "-- sf -- "},                           // Command on the only selected: it stays
        {true, 2, "-- s- sf "},                           // Command on an unselected: added, focused
        {true, 2, "-- sf -- "},                           // Command on the focused: the one before takes the focus
        {true, 0, "sf s- -- "},  {true, 1, "sf -- -- "},  // the focused elsewhere stays focused
    };
    for (const Step& s : steps) {
        mode.setSelectedThumbnail(s.command, s.index);
        EXPECT_EQ(selection(), s.after) << s.command << " " << s.index;
    }
    // With all selected a click moves the focus only.
    mode.mSelectAllThumbnail = true;
    mode.setSelectedThumbnail(false, 2);
    EXPECT_EQ(selection(), "s- s- sf ");
    // selectAllFrames 0 keeps the focused one; a click on a zoomed thumbnail does nothing.
    mode.selectAllFrames(false);
    EXPECT_EQ(selection(), "-- -- sf ");
    mode.selectAllFrames(true);
    EXPECT_EQ(selection(), "s- s- sf ");
    mode.mSelectAllThumbnail = false;
    mode.zoomThumbnail(2);
    mode.setSelectedThumbnail(false, 2);
    EXPECT_EQ(selection(), "-- -- sf ");
    mode.setSelectedThumbnail(false, 7);
}

TEST_F(uim_thumbnails, ChecksOnlyInThumbnailView) {
    area(600, 500);
    film(3);
    EXPECT_EQ(mode.getCheckedThumbnailCount(), 1);
    mode.mScanMode = uim::modes::kScanFilm;
    mode.checkAllFrames(true);
    EXPECT_EQ(mode.getCheckedThumbnailCount(), 1);
    mode.mScanMode = uim::modes::kScanFilmThumbnail;
    mode.checkAllFrames(true);
    EXPECT_EQ(mode.getCheckedThumbnailCount(), 3);
    EXPECT_EQ(at(2).getCheckBox()->state(), 1);
}

TEST_F(uim_thumbnails, ZoomAndPaging) {
    area(600, 500);
    film(3);
    const SRectDouble one = mode.makeThumbnailRect(0, 1);
    recordedCalls(mode).clear();
    mode.zoomThumbnail(2);
    EXPECT_TRUE(mode.mZoomScan);
    EXPECT_TRUE(same(at(2).getFrameView()->frame(), one));
    EXPECT_TRUE(at(0).isHidden());
    EXPECT_TRUE(at(1).isHidden());
    EXPECT_FALSE(at(2).isHidden());
    EXPECT_TRUE(at(2).isFocus());
    EXPECT_FALSE(mode.mNextThumbnailBtn->getNextBT()->isHidden());
    // Placing them all: the zoomed one stays at the one-up place, the buttons meet at the middle.
    mode.resizeThumbnailFrame();
    EXPECT_EQ(mode.mNextThumbnailBtn->getNextBTRect().origin.x, 300);
    EXPECT_EQ(mode.mNextThumbnailBtn->getBackBTRect().origin.x, 270);
    EXPECT_TRUE(same(at(2).getFrameView()->frame(), one));
    EXPECT_NE(std::find(recordedCalls(mode).begin(), recordedCalls(mode).end(), "updateMouseCursorRects"),
              recordedCalls(mode).end());

    mode.showNextThumbnail();  // after the last: the first
    EXPECT_TRUE(at(0).isZoom());
    EXPECT_FALSE(at(2).isZoom());
    EXPECT_TRUE(at(2).isHidden());
    EXPECT_TRUE(same(at(0).getFrameView()->frame(), one));
    mode.showBackThumbnail();  // before the first: the last
    EXPECT_TRUE(at(2).isZoom());
    EXPECT_TRUE(at(0).isHidden());

    mode.zoomThumbnail();  // un-zooms
    EXPECT_FALSE(mode.mZoomScan);
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(at(i).isHidden());
        EXPECT_TRUE(same(at(i).getFrameView()->frame(), mode.makeThumbnailRect(i, 3)));
    }
    EXPECT_TRUE(mode.mNextThumbnailBtn->getNextBT()->isHidden());

    // Selected frames and none focused: nothing to zoom.
    for (int i = 0; i < 3; ++i) at(i).setFocus(false);
    mode.zoomThumbnail();
    EXPECT_FALSE(mode.mZoomScan);
    // Nothing selected: the first one.
    mode.mSelectAllThumbnail = false;
    for (int i = 0; i < 3; ++i) at(i).setSelected(false);
    mode.zoomThumbnail();
    EXPECT_TRUE(at(0).isZoom());
    // Paging without a zoomed thumbnail does nothing.
    mode.zoomThumbnail(0);
    mode.showNextThumbnail();
    mode.showBackThumbnail();
    EXPECT_FALSE(mode.mZoomScan);
}

TEST_F(uim_thumbnails, AThumbnailSizeChangeReusesTheTileAndTurnsItAgain) {
    area(600, 500);
    film(1);
    at(0).setRotation(1);
    auto inner = std::make_shared<CropViewC1400>(ui::Rect());
    at(0).getCropInfo()->setCropView(inner);
    mode.mChangeThumbnailSize = true;
    auto same0 = mode.createThumbnailWithIndex(0, nullptr, {5, 6, 400, 100}, false);
    EXPECT_EQ(same0, mode.mThumbnailList[0]);
    EXPECT_EQ(mode.mThumbnailList.size(), 1u);
    EXPECT_FALSE(at(0).getCropInfo()->hasCropView());
    EXPECT_EQ(at(0).getRotation(), 1);
    // Turned once: the visible size is the new frame on its side.
    EXPECT_EQ(at(0).getVisiblePreviewSize_Pixel96().width, 100);
    EXPECT_EQ(at(0).getVisiblePreviewSize_Pixel96().height, 400);
}

// After a multi-crop preview in the platen thumbnail view each thumbnail's crop takes the size of
// its corrected rectangle (75 dpi preview pixels to the mode's 300); a size change turns it again.
TEST_F(uim_thumbnails, PlatenThumbnailsTakeTheSizeOfTheirCorrectedRectangles) {
    area(600, 500);
    mode.setPlatenResolution(300);
    mode.getScannerInfo()->setPlatenPreviewResolution(75);
    mode.mScanMode = uim::modes::kScanPlatenThumbnail;
    mode.mThumbnailCount = 3;
    for (int i = 0; i < 3; ++i) mode.createThumbnailWithIndex(i, nullptr, {double(i) * 200, 0, 150, 120}, false);
    at(0).getCropInfo()->setcropCorRect({10, 20, 100, 50});
    at(1).getCropInfo()->setcropCorRect({0, 0, 0, 0});  // nothing corrected: kept as it is
    at(2).getCropInfo()->setcropCorRect({0, 0, 30, 60});
    at(2).setRotation(1);
    at(2).setMirror(true);
    mode.setThumbnailRectFromCropCorRect();

    const ZEZ1800_CropInfo& c = *at(0).getCropInfo();
    EXPECT_TRUE(same(c.getInputRect_Pixel96(), {0, 0, 400, 200})) << show(c.getInputRect_Pixel96());
    EXPECT_EQ(c.getOutputSize_Pixel96().width, 400);
    EXPECT_EQ(c.getOutputSize_Pixel96().height, 200);
    EXPECT_EQ(c.getRatio().width, 400);
    EXPECT_EQ(c.getRatio().height, 200);
    EXPECT_EQ(at(0).getVisiblePreviewSize_Pixel96().width, 400);
    EXPECT_EQ(at(0).getPreviewStartPoint_Pixel96().x, 0);
    EXPECT_EQ(at(1).getVisiblePreviewSize_Pixel96().width, 150);
    // Not a size change: turn and mirror are dropped.
    EXPECT_EQ(at(2).getRotation(), 0);
    EXPECT_FALSE(at(2).getMirror());
    EXPECT_EQ(at(2).getVisiblePreviewSize_Pixel96().width, 120);
    EXPECT_EQ(at(2).getVisiblePreviewSize_Pixel96().height, 240);

    at(2).setRotation(1);
    mode.mChangeThumbnailSize = true;
    mode.setThumbnailRectFromCropCorRect();
    EXPECT_EQ(at(2).getRotation(), 1);
    EXPECT_EQ(at(2).getVisiblePreviewSize_Pixel96().width, 240);
    EXPECT_EQ(at(2).getVisiblePreviewSize_Pixel96().height, 120);

    // Film thumbnails and a zero preview resolution change nothing.
    at(0).getCropInfo()->setcropCorRect({0, 0, 10, 10});
    mode.mChangeThumbnailSize = false;
    mode.getScannerInfo()->setPlatenPreviewResolution(0);
    mode.setThumbnailRectFromCropCorRect();
    EXPECT_EQ(at(0).getVisiblePreviewSize_Pixel96().width, 400);
    mode.getScannerInfo()->setPlatenPreviewResolution(75);
    mode.mScanMode = uim::modes::kScanFilmThumbnail;
    mode.setThumbnailRectFromCropCorRect();
    EXPECT_EQ(at(0).getVisiblePreviewSize_Pixel96().width, 400);
}

}  // namespace
