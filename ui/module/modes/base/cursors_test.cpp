// The pointer's cursor over the preview and the thumbnails: set directly after each move and
// event, and through the cursor rectangles in both regimes (rebuilt directly, or invalidated and
// asked for again by the views).
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/sys/testing/sys_testing.h"
#include "platform/ui/cursor.h"
#include "ui/module/modes/base/testing/preview_stage.h"
#include "ui/module/views/thumbnail_info.h"
#include "ui/module/views/thumbnail_views.h"

using namespace uim::modes::testing;
using Mode = ZEZ1800_BaseScanMode;

namespace {

// The cursor shown now, by its index in the mode's pictures ("arrow", "crosshair", "hand" for the
// system's, the index for a picture).
std::string shown(Mode& mode) {
    const auto c = ui::Cursor::currentCursor();
    if (!c) return "none";
    // The pictures' cursors carry their pictures' names too; the index says more here.
    for (std::size_t i = 2; i < mode.mCursorList.size(); ++i)
        if (mode.mCursorList[i] && mode.mCursorList[i] == c->image()) return std::to_string(i);
    if (!c->name().empty()) return c->name();
    return "other";
}

std::string name(const std::shared_ptr<ui::Cursor>& c) { return c ? c->name() : "none"; }

}  // namespace

TEST(uim_cursors, TheCropToolShowsWhatAPressWouldDo) {
    PreviewStage s("1500");
    s.frame({100, 100, 100, 100});
    const std::string crosshair = name(ui::Cursor::crosshairCursor()), arrow = name(ui::Cursor::arrowCursor());
    struct Case {
        double x, y;
        std::string expected;
    };
    for (const Case& c : {Case{98, 202, "9"}, Case{98, 98, "10"}, Case{202, 98, "9"}, Case{202, 202, "10"},
                          Case{98, 150, "8"}, Case{150, 202, "7"}, Case{150, 150, "6"}, Case{300, 400, crosshair}}) {
        s.hover(c.x, c.y);
        EXPECT_EQ(shown(s.mode), c.expected) << c.x << "," << c.y;
    }
    // 2 points outside the top-left corner.
    s.hover(98, 202);
    EXPECT_EQ(shown(s.mode), "9");
    // A zoom scan leaves the empty part to the arrow.
    s.mode.mZoomScan = true;
    s.hover(300, 400);
    EXPECT_EQ(shown(s.mode), arrow);
    s.mode.mZoomScan = false;
    // Leaving the preview brings the arrow back once.
    s.hover(300, 400);
    s.driver.moveTo(s.window(), ui::Point{2, 2});
    s.mode.setMouseCursor();
    EXPECT_EQ(shown(s.mode), arrow);
    EXPECT_FALSE(s.mode.mMouseEntered);
}

TEST(uim_cursors, ToolsModalDialogsAndTheEyedropper) {
    PreviewStage s("1500");
    const std::string arrow = name(ui::Cursor::arrowCursor());
    s.mode.mToolMode = 2;
    s.mode.mZoomRate = 4;
    s.hover(200, 200);
    EXPECT_EQ(shown(s.mode), "3");
    s.mode.mZoomRate = 2;
    s.hover(201, 200);
    EXPECT_EQ(shown(s.mode), "5");
    s.mode.mOptionKey = true;
    s.hover(202, 200);
    EXPECT_EQ(shown(s.mode), "4");
    s.mode.mZoomRate = 0;
    s.hover(203, 200);
    EXPECT_EQ(shown(s.mode), "3");
    s.mode.mToolMode = 1;
    s.hover(204, 200);
    EXPECT_EQ(shown(s.mode), "2");
    // The eyedropper: its picture over the frame, the stop sign elsewhere; an index the histogram
    // panel never gives shows the arrow.
    auto f = s.frame({100, 100, 100, 100});
    s.mode.setFocus(f.get());
    s.mode.mToolMode = 3;
    s.mode.mSpoitMode = 12;
    s.hover(150, 150);
    EXPECT_EQ(shown(s.mode), "12");
    s.hover(300, 300);
    EXPECT_EQ(shown(s.mode), "14");
    for (const std::int32_t spoit : {-1, 0, 14, 99}) {
        s.mode.mSpoitMode = spoit;
        s.hover(150, 151);
        EXPECT_EQ(shown(s.mode), arrow) << spoit;
    }
    // A modal dialog keeps the arrow.
    s.mode.mToolMode = 1;
    s.driver.moveTo(s.window(), ui::Point{2, 2});
    s.mode.setMouseCursor();
    s.mode.mModal = true;
    s.hover(150, 150);
    EXPECT_EQ(shown(s.mode), arrow);
    // The hot spots: (7, 7), the eyedroppers (3, 14).
    s.mode.mModal = false;
    s.mode.mSpoitMode = 11;
    s.mode.mToolMode = 3;
    s.hover(150, 152);
    EXPECT_EQ(ui::Cursor::currentCursor()->hotSpot(), (ui::Point{3, 14}));
    s.mode.mToolMode = 1;
    s.hover(150, 153);
    EXPECT_EQ(ui::Cursor::currentCursor()->hotSpot(), (ui::Point{7, 7}));
}

TEST(uim_cursors, MultiCropFramesGetNoRectanglesAndShowThePointingHand) {
    PreviewStage s("1500");
    auto m = s.mode.createMultiCropWithView({100, 100, 100, 60});
    m->setMultiCrop(true);
    s.mode.updateCursorRectsOnPlaten();
    for (const auto& r : s.image()->cursorRects()) EXPECT_NE(r.rect, ui::Rect(97, 97, 6, 6));
    EXPECT_EQ(s.image()->cursorRects().size(), 1u);  // the crosshair over the whole
    s.mode.mMultiCrop = true;
    s.hover(150, 130);
    EXPECT_EQ(name(ui::Cursor::currentCursor()), name(ui::Cursor::pointingHandCursor()));
    s.hover(300, 300);
    EXPECT_EQ(name(ui::Cursor::currentCursor()), name(ui::Cursor::arrowCursor()));
    s.mode.updateCursorRectsOnPlaten();
    EXPECT_TRUE(s.image()->cursorRects().empty());
}

TEST(uim_cursors, TheRectanglesOfAFrame) {
    PreviewStage s("1500");
    s.frame({100, 100, 100, 60});
    s.mode.updateCursorRectsOnPlaten();
    const auto& rects = s.image()->cursorRects();
    ASSERT_EQ(rects.size(), 10u);
    const ui::Rect expected[] = {{97, 97, 6, 6},    {97, 103, 6, 54}, {97, 157, 6, 6},
                                 {103, 157, 94, 6}, {197, 157, 6, 6}, {197, 103, 6, 54},
                                 {197, 97, 6, 6},   {103, 97, 94, 6}, {103, 103, 94, 54}};
    const std::int32_t pictures[] = {10, 8, 9, 7, 10, 8, 9, 7, 6};
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(rects[i].rect, expected[i]) << i;
        EXPECT_EQ(rects[i].cursor->image(), s.mode.mCursorList[std::size_t(pictures[i])]) << i;
        // The rectangles' hot spots are the pictures' centres.
        const ui::Size size = rects[i].cursor->image()->size();
        EXPECT_EQ(rects[i].cursor->hotSpot(), (ui::Point{size.width / 2, size.height / 2})) << i;
    }
    EXPECT_EQ(rects[8].cursor->name(), "CursMove.tif") << "a picture's cursor is named by its picture";
    EXPECT_EQ(rects[9].rect, s.image()->visibleRect());
    EXPECT_EQ(name(rects[9].cursor), name(ui::Cursor::crosshairCursor()));
    // A modal dialog or the feeder: no rectangles in the old regime.
    s.mode.mModal = true;
    s.mode.updateCursorRectsOnPlaten();
    EXPECT_TRUE(s.image()->cursorRects().empty());
}

TEST(uim_cursors, BothRegimesGiveTheSameCursors) {
    // The regime follows the model's generation and the system's version (the Gestalt setting).
    std::vector<std::vector<std::string>> seen;
    for (const bool newer : {false, true}) {
        sys::testing::setSystemVersion(newer ? 0x1050 : 0x104F);
        PreviewStage s(newer ? "1700" : "1600");
        EXPECT_EQ(s.mode.isNewCursorRegime(), newer);
        s.mode.registObserver(
            s.image(), [&s](const ns::Notification& n) { s.mode.previewViewUpdateCursorRects(n); },
            uim::kPreviewViewUpdateCursorRectsPost);
        s.frame({100, 100, 100, 60});
        s.mode.updateMouseCursorRects();
        // The window asks the views again before the next event.
        s.driver.moveTo(s.window(), s.at(1, 1));
        std::vector<std::string> cursors;
        for (const auto& r : s.image()->cursorRects()) {
            std::string n = r.cursor->name();
            for (std::size_t i = 0; n.empty() && i < s.mode.mCursorList.size(); ++i)
                if (s.mode.mCursorList[i] == r.cursor->image()) n = std::to_string(i);
            cursors.push_back(n);
        }
        seen.push_back(cursors);
        EXPECT_EQ(cursors.size(), 10u) << newer;
    }
    EXPECT_EQ(seen[0], seen[1]);
    // The newer model on the older system keeps the direct rebuild.
    sys::testing::setSystemVersion(0x104F);
    PreviewStage older("1700");
    EXPECT_FALSE(older.mode.isNewCursorRegime());
    sys::testing::setSystemVersion(0x1068);
}

TEST(uim_cursors, HiddenThumbnailsNeverSetTheCursor) {
    PreviewStage s("1500", uim::modes::kScanFilmThumbnail);
    s.mode.mHasPreview = true;
    for (int i = 0; i < 3; ++i) s.mode.createThumbnailWithIndex(i, nullptr, {double(i) * 320, 0, 300, 200}, false);
    s.driver.runUntilIdle();
    auto& zoomed = *s.mode.mThumbnailList[1];
    auto& hidden = *s.mode.mThumbnailList[0];
    s.mode.mZoomScan = true;
    zoomed.setZoom(true);
    ui::Cursor::arrowCursor()->set();
    // Over the hidden thumbnail's place: it is skipped, whatever its flags say.
    ZEZ1800_ThumbnailPreviewView* v = hidden.getPreviewView().get();
    const ui::Rect b = v->bounds();
    s.driver.moveTo(s.window(), v->convertPointToView(ui::Point{b.size.width / 2, b.size.height / 2}, nullptr));
    s.mode.setMouseCursor();
    EXPECT_NE(name(ui::Cursor::currentCursor()), name(ui::Cursor::crosshairCursor()));
    s.mode.mZoomScan = false;
    zoomed.setZoom(false);
    s.mode.setMouseCursor();
    ASSERT_TRUE(v->isEntered());
    EXPECT_EQ(name(ui::Cursor::currentCursor()), name(ui::Cursor::crosshairCursor()));
}
