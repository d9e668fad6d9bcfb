// The mouse on the preview, driven through the preview view's own posts as a tab routes them: the
// crop tool's clicks, drags, bands, frame limits, focus and Command selection, the zoom steps, the
// multi-crop hit test; and the thumbnails' rubber band and inner frames.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "platform/ns/notification_center.h"
#include "platform/ui/testing/golden.h"
#include "sim/scene/scene.h"
#include "ui/module/base/preview_names.h"
#include "ui/module/modes/base/testing/plain_mode.h"
#include "ui/module/modes/base/testing/preview_stage.h"
#include "ui/module/views/thumbnail_info.h"
#include "ui/module/views/thumbnail_views.h"
#include "ui/module/views/view_down_gate.h"

using namespace uim::modes::testing;

namespace {

constexpr std::int32_t kTop = 1, kBottom = 2, kLeft = 4, kRight = 8;

ui::Rect outline(const ZEZ1800_CropInfo& c) { return c.getCropView()->frame(); }

// An event of a view's post, in window coordinates.
ui::Event event(int type, const ui::Point& p, unsigned modifiers = 0, int clicks = 1) {
    ns::Event raw{};
    raw.type = type;
    raw.x = p.x;
    raw.y = p.y;
    raw.modifierFlags = modifiers;
    raw.clickCount = clicks;
    return ui::Event(raw);
}

}  // namespace

TEST(uim_preview_mouse, AClickWithoutADragChangesAndPostsNothing) {
    PreviewStage s("1500");
    PostRecorder posts({uim::preview::kUpdateFocusCropPost, "Preview_Scan"});
    s.click(200, 300);
    EXPECT_TRUE(s.mode.mCropList.empty());
    EXPECT_TRUE(posts.posts.empty());
    EXPECT_EQ(s.mode.mClickCrop, nullptr);
    EXPECT_FALSE(s.mode.mOnlyClick);
}

TEST(uim_preview_mouse, ADragDrawsAFrameThatTakesTheFocus) {
    PreviewStage s("1500");
    s.uiMode = 0;
    PostRecorder posts({uim::preview::kUpdateFocusCropPost});
    s.drag(250, 300, 100, 150);  // right to left, top to bottom
    ASSERT_EQ(s.mode.mCropList.size(), 1u);
    const auto& c = *s.mode.mCropList[0];
    EXPECT_EQ(outline(c), ui::Rect(100, 150, 150, 150));
    EXPECT_TRUE(c.isFocus());
    EXPECT_TRUE(c.isSelected());
    EXPECT_EQ(c.getCropMode(), 0);
    EXPECT_EQ(c.getCropView()->getLineStyle(), 1);
    EXPECT_TRUE(c.getCropView()->isBlinking());
    EXPECT_EQ(posts.names(), std::vector<std::string>{uim::preview::kUpdateFocusCropPost});
}

TEST(uim_preview_mouse, TheCropToolDrawsNoFramePastItsLimit) {
    struct Case {
        const char* generation;
        std::int32_t scanMode, limit;
    };
    for (const Case& c : {Case{"1400", 0, 10}, Case{"1500", 0, 12}, Case{"1400", 2, 30}, Case{"1500", 2, 30}}) {
        PreviewStage s(c.generation, c.scanMode);
        for (int i = 0; i < c.limit - 1; ++i) s.frame({5.0 + (i % 10) * 40, 5.0 + (i / 10) * 40, 30, 30});
        s.drag(100, 300, 200, 400);
        EXPECT_EQ(s.mode.mCropList.size(), std::size_t(c.limit)) << c.generation << " " << c.scanMode;
        PostRecorder posts({uim::preview::kUpdateFocusCropPost});
        s.drag(100, 450, 200, 550);
        EXPECT_EQ(s.mode.mCropList.size(), std::size_t(c.limit)) << c.generation << " " << c.scanMode;
        EXPECT_TRUE(posts.posts.empty());
    }
}

TEST(uim_preview_mouse, ThePressBandsResizeAndTheInsideMoves) {
    PreviewStage s("1500");
    auto f = s.frame({100, 100, 100, 100});
    struct Case {
        double x, y;
        std::int32_t cropMode, edges;
    };
    // The press alone, as the view's post hands it over (the view tracks the rest itself).
    for (const Case& c :
         {Case{97, 150, 3, kLeft}, Case{202.5, 150, 3, kRight}, Case{150, 97, 3, kBottom}, Case{150, 202.5, 3, kTop},
          Case{98, 202, 3, kLeft | kTop}, Case{104, 150, 4, 0}, Case{150, 150, 4, 0}}) {
        s.mode.mouseDownOnPreviewForCrop(event(ui::LeftMouseDown, s.at(c.x, c.y)));
        EXPECT_EQ(s.mode.mClickCrop, f) << c.x << "," << c.y;
        EXPECT_EQ(f->getCropMode(), c.cropMode) << c.x << "," << c.y;
        EXPECT_EQ(f->getResizeMode(), c.edges) << c.x << "," << c.y;
        // No blinking between the press and the release.
        EXPECT_FALSE(f->getCropView()->isBlinking());
        s.mode.mouseUpOnPreviewForCrop(1);
    }
    // 3.5 points outside the band: no frame.
    s.mode.mouseDownOnPreviewForCrop(event(ui::LeftMouseDown, s.at(96.5, 150)));
    EXPECT_EQ(s.mode.mClickCrop, nullptr);
    s.mode.mouseUpOnPreviewForCrop(1);
    // A drag on the left band resizes (the right edge stays); inside it moves.
    s.drag(99, 150, 79, 150);
    EXPECT_EQ(outline(*f), ui::Rect(80, 100, 120, 100));
    s.drag(150, 150, 170, 140);
    EXPECT_EQ(outline(*f), ui::Rect(100, 90, 120, 100));
    // A frame 5 points high: both bands, so it moves.
    auto thin = s.frame({300, 300, 60, 5});
    s.mode.mouseDownOnPreviewForCrop(event(ui::LeftMouseDown, s.at(330, 302)));
    EXPECT_EQ(s.mode.mClickCrop, thin);
    EXPECT_EQ(thin->getCropMode(), 4);
    s.mode.mouseUpOnPreviewForCrop(1);
}

TEST(uim_preview_mouse, ClicksMoveTheFocusAndCommandKeepsTheOnlySelected) {
    PreviewStage s("1500");
    auto a = s.frame({50, 50, 100, 100});
    auto b = s.frame({250, 250, 100, 100});
    s.mode.setFocus(a.get());
    a->setSelect(true);
    PostRecorder posts({uim::preview::kUpdateFocusCropPost});
    s.click(300, 300);
    EXPECT_TRUE(b->isFocus());
    EXPECT_FALSE(a->isSelected());
    ASSERT_EQ(posts.posts.size(), 1u);
    EXPECT_EQ(posts.posts[0].userInfo.get("CropCor").realValue(-1), 0);
    posts.posts.clear();
    s.click(300, 300);  // the focused frame again: nothing posted
    EXPECT_TRUE(posts.posts.empty());
    // Command-click on the only selected frame keeps it.
    s.click(300, 300, ui::CommandKeyMask);
    EXPECT_TRUE(b->isSelected());
    EXPECT_TRUE(b->isFocus());
    // Command-click on a selected frame with another selected: the focus goes to the other.
    a->setSelect(true);
    s.click(300, 300, ui::CommandKeyMask);
    EXPECT_FALSE(b->isSelected());
    EXPECT_TRUE(a->isFocus());
    EXPECT_TRUE(a->isSelected());
}

TEST(uim_preview_mouse, OptionZoomStepsDownKeepingThePointCentred) {
    PreviewStage s("1500");
    s.mode.mToolMode = 2;
    s.mode.mZoomRate = 3;
    s.mode.resizePreviewSize(ZEZ1800_BaseScanMode::getSZoomRate(3));
    s.driver.runUntilIdle();
    const ui::Size before = s.viewSize();
    const ui::Point p{before.width / 2 + 40, before.height / 2 - 60};
    // Scroll so that p is on screen, then click it with Option.
    s.mode.mPreview->getScrollView()->contentView()->scrollToPoint(ui::Point{p.x - 100, p.y - 100});
    s.driver.runUntilIdle();
    s.mode.mouseDownOnPreviewForZoom(event(ui::LeftMouseDown, s.at(p.x, p.y), ui::AlternateKeyMask));
    s.mode.mouseUpOnPreviewForZoom();
    EXPECT_EQ(s.mode.mZoomRate, 2);
    const ui::Size after = s.viewSize();
    EXPECT_NEAR(after.width / before.width, 2.0 / 3.0, 0.01);
    const ui::Rect visible = s.image()->visibleRect();
    EXPECT_NEAR(visible.origin.x + visible.size.width / 2, p.x * 2 / 3, 1.0);
    EXPECT_NEAR(visible.origin.y + visible.size.height / 2, p.y * 2 / 3, 1.0);
    // No change at the first step going down, or at the last going up.
    s.mode.mZoomRate = 0;
    s.mode.resizePreviewSize(1.0);
    s.driver.runUntilIdle();
    const ui::Size one = s.viewSize();
    s.click(100, 100, ui::AlternateKeyMask);
    EXPECT_EQ(s.mode.mZoomRate, 0);
    EXPECT_EQ(s.viewSize(), one);
    s.mode.mOptionKey = false;
    s.mode.mZoomRate = 4;
    s.click(100, 100);
    EXPECT_EQ(s.mode.mZoomRate, 4);
    EXPECT_EQ(s.viewSize(), one);
}

TEST(uim_preview_mouse, TheHandMovesTheImageWithThePointer) {
    PreviewStage s("1500");
    s.mode.mToolMode = 1;
    s.mode.mZoomRate = 3;
    s.mode.resizePreviewSize(ZEZ1800_BaseScanMode::getSZoomRate(3));
    ui::ClipView* clip = s.mode.mPreview->getScrollView()->contentView();
    clip->scrollToPoint(ui::Point{300, 400});
    s.driver.runUntilIdle();
    const ui::Point before = clip->bounds().origin;
    // The pointer goes 40 left and 30 down: the image follows, so the view shows what lies right
    // and above.
    s.drag(500, 600, 460, 570);
    EXPECT_EQ(clip->bounds().origin, (ui::Point{before.x + 40, before.y + 30}));
    EXPECT_EQ(s.mode.mScrollPoint.x, 0);
    EXPECT_EQ(s.mode.mScrollPoint.y, 0);
    EXPECT_TRUE(s.mode.mCropList.empty());
}

TEST(uim_preview_mouse, AFrameTurnedBy30DegreesIsHitInsideItsTurnedOutlineOnly) {
    PreviewStage s("1500");
    auto m = s.mode.createMultiCropWithView({100, 100, 200, 50});
    m->setMultiCrop(true);
    m->getCropView()->setFrameRotation(30);
    const double t = 30 * M_PI / 180;
    // Along the turned long side, inside; at the unturned far corner region, outside.
    const SPointDouble inside{100 + 150 * std::cos(t) - 20 * std::sin(t), 100 + 150 * std::sin(t) + 20 * std::cos(t)};
    const SPointDouble unturnedOnly{290, 105};
    EXPECT_TRUE(s.mode.inMultiCrop(*m, inside));
    EXPECT_FALSE(s.mode.inMultiCrop(*m, unturnedOnly));
    EXPECT_EQ(s.mode.getMultiCropInPoint(inside), m);
    EXPECT_EQ(s.mode.getMultiCropInPoint(unturnedOnly), nullptr);
    // A frame that is no multi-crop frame is never hit this way.
    auto plain = s.frame({100, 100, 200, 50});
    EXPECT_FALSE(s.mode.inMultiCrop(*plain, {150, 120}));
    // The multi-crop tool: a click selects it, Command toggles it.
    s.mode.mMultiCrop = true;
    s.click(inside.x, inside.y);
    EXPECT_TRUE(m->isSelected());
    s.click(inside.x, inside.y, ui::CommandKeyMask);
    EXPECT_FALSE(m->isSelected());
}

TEST(uim_preview_mouse, APostWithoutAUsableEventIsIgnored) {
    ns::Notification none{"MouseEventOnPreviewPost", nullptr, cf::Dictionary::null()};
    EXPECT_EQ(ZEZ1800_BaseScanMode::eventOf(none), nullptr);
    cf::Dictionary foreign;
    foreign.set(uim::kEventKey, cf::Value::object(std::make_shared<ZEZ1800_CropInfo>()));
    EXPECT_EQ(ZEZ1800_BaseScanMode::eventOf({"MouseEventOnPreviewPost", nullptr, foreign}), nullptr);
    cf::Dictionary text;
    text.set(uim::kEventKey, cf::Value("event"));
    EXPECT_EQ(ZEZ1800_BaseScanMode::eventOf({"MouseEventOnPreviewPost", nullptr, text}), nullptr);
}

// ---- thumbnails

namespace {

struct Thumbs {
    uim::modes::testing::PlainScanMode mode;
    explicit Thumbs(int n) {
        mode.setScannerInfo(scannerOf("1500"));
        mode.setPlatenResolution(300);  // the least frame: 48 pixels of the 300-pixel-wide thumbnails
        mode.mPreviewFrame = std::make_shared<ZEZ1800_UI_PreviewFrame>();
        mode.mPreviewFrame->setFrameViewRect(0, 0, 460, 740);
        mode.mScanMode = uim::modes::kScanFilmThumbnail;
        mode.mThumbnailCount = n;
        mode.mHasPreview = true;
        for (int i = 0; i < n; ++i) mode.createThumbnailWithIndex(i, nullptr, {double(i) * 320, 0, 300, 200}, false);
    }
    ZEZ1800_ThumbnailInfo& at(int i) { return *mode.mThumbnailList.at(std::size_t(i)); }
    ui::Point inFrameView(double x, double y) const {
        return mode.mPreviewFrame->getFrameView()->convertPointToView(ui::Point{x, y}, nullptr);
    }
    ui::Rect frameOf(int i) { return at(i).getFrameView()->frame(); }
};

}  // namespace

TEST(uim_preview_mouse, ACommandRubberBandOverTwoSelectedThumbnailsDeselectsBoth) {
    Thumbs t(4);
    for (int i = 0; i < 4; ++i) t.at(i).setSelected(i < 2);
    t.at(0).setFocus(true);
    const ui::Rect a = t.frameOf(0), b = t.frameOf(1);
    const ui::Rect band = ui::UnionRect(ui::InsetRect(a, 5, 5), ui::InsetRect(b, 5, 5));
    ASSERT_FALSE(ui::IntersectsRect(band, t.frameOf(2)));
    t.mode.mouseDownOnPreviewFrame(
        event(ui::LeftMouseDown, t.inFrameView(band.origin.x, band.origin.y), ui::CommandKeyMask));
    t.mode.mouseDraggedOnPreviewFrame(
        event(ui::LeftMouseDragged, t.inFrameView(band.origin.x + band.size.width, band.origin.y + band.size.height)));
    ASSERT_NE(t.mode.mTumbnailSelView, nullptr);
    EXPECT_TRUE(t.at(0).isWillSelected());
    EXPECT_TRUE(t.at(1).isWillSelected());
    EXPECT_FALSE(t.at(2).isWillSelected());
    EXPECT_TRUE(t.mode.mouseUpOnPreviewFrame());
    EXPECT_FALSE(t.at(1).isSelected());
    EXPECT_EQ(t.mode.mTumbnailSelView, nullptr);
    // Both were deselected and lost the focus; with nothing selected thumbnail 0 gets both again.
    EXPECT_TRUE(t.at(0).isFocus());
    EXPECT_TRUE(t.at(0).isSelected());
    // With another selected thumbnail the focus goes to the first selected.
    Thumbs u(4);
    for (int i = 0; i < 4; ++i) u.at(i).setSelected(i != 1);
    u.at(0).setFocus(true);
    const ui::Rect first = ui::InsetRect(u.frameOf(0), 5, 5);
    u.mode.mouseDownOnPreviewFrame(
        event(ui::LeftMouseDown, u.inFrameView(first.origin.x, first.origin.y), ui::CommandKeyMask));
    u.mode.mouseDraggedOnPreviewFrame(
        event(ui::LeftMouseDragged, u.inFrameView(first.origin.x + 20, first.origin.y + 20)));
    u.mode.mouseUpOnPreviewFrame();
    EXPECT_FALSE(u.at(0).isSelected());
    EXPECT_TRUE(u.at(2).isFocus());
    // A band over nothing marks nothing.
    EXPECT_FALSE(u.mode.mouseUpOnPreviewFrame());
}

TEST(uim_preview_mouse, APlainClickBesideAThumbnailsFlexibleFrameDropsIt) {
    Thumbs t(2);
    t.at(0).setSelected(true);
    t.at(0).setFocus(true);
    ZEZ1800_ThumbnailPreviewView* view = t.at(0).getPreviewView().get();
    const ui::Rect v = view->bounds();
    const auto inView = [&](double x, double y) { return view->convertPointToView(ui::Point{x, y}, nullptr); };
    // Draw a frame inside the thumbnail.
    t.mode.mouseDownOnThumbnailPreview(event(ui::LeftMouseDown, inView(v.size.width / 2, v.size.height / 2)), 0);
    t.mode.mouseDraggedOnThumbnailPreview(event(ui::LeftMouseDragged, inView(v.size.width - 10, v.size.height - 10)),
                                          0);
    t.mode.mouseUpOnThumbnailPreview(0, 0);
    ASSERT_TRUE(t.at(0).hasCrop());
    const auto crop = t.at(0).getCropInfo();
    EXPECT_EQ(crop->getCropMode(), 0);
    ASSERT_EQ(crop->getOutputSize(), 0);
    // A plain click outside it: the whole thumbnail again.
    t.mode.mouseDownOnThumbnailPreview(event(ui::LeftMouseDown, inView(5, 5)), 0);
    t.mode.mouseUpOnThumbnailPreview(0, 0);
    EXPECT_FALSE(t.at(0).hasCrop());
    const SSizeDouble whole = t.at(0).getVisiblePreviewSize_Pixel96();
    const SRectDouble r = crop->getInputRect_Pixel96();
    EXPECT_EQ(r.x, 0);
    EXPECT_EQ(r.width, whole.width);
    EXPECT_EQ(r.height, whole.height);
    // A thumbnail that is not selected ignores the gestures.
    t.mode.mouseDownOnThumbnailPreview(event(ui::LeftMouseDown, inView(10, 10)), 5);
    t.mode.mouseUpOnThumbnailPreview(7, 0);
}

TEST(uim_preview_mouse, ADoubleClickOnTheOnlyThumbnailDoesNothing) {
    Thumbs t(1);
    t.at(0).setSelected(true);
    const ui::Point p = t.inFrameView(10, 10);
    t.mode.mouseDownOnThumbnail(event(ui::LeftMouseDown, p, 0, 2), 0);
    EXPECT_FALSE(t.at(0).isZoom());
    Thumbs two(2);
    two.mode.mouseDownOnThumbnail(event(ui::LeftMouseDown, p, 0, 2), 1);
    EXPECT_TRUE(two.at(1).isZoom());
}

// ---- the picture

namespace {

// The simulator's photo page at 20 dpi (170 x 234 pixels) as the preview data.
std::shared_ptr<ui::BitmapImageRep> photoPage() {
    constexpr int kW = 170, kH = 234;
    auto scene = sim::scene::makeScene("photos", 8.5, 11.7);
    auto rep = std::make_shared<ui::BitmapImageRep>(kW, kH, 8, 3, false);
    sim::scene::Window w{0, 0, kW, kH, 20, 20};
    if (!scene || !sim::scene::renderRows(*scene, w, 0, kH, sim::scene::Planes::Rgb, rep->bitmapData(),
                                          std::size_t(rep->bytesPerRow())))
        return nullptr;
    return rep;
}

::testing::AssertionResult matches(PreviewStage& s, const std::string& name) {
    s.driver.runUntilIdle();
    s.window()->display();
    return ui::testing::matchesGolden(s.driver.backend(), *s.window(),
                                      std::string(QL_TEST_DIR) + "/testdata/goldens/" + name + ".png");
}

}  // namespace

TEST(uim_preview_mouse, AFrameDrawnOnThePageAndTurnedLeftWithIt) {
    PreviewStage s("1500");
    auto rep = photoPage();
    ASSERT_TRUE(rep);
    s.mode.reDrawPreview(rep);
    s.drag(60, 380, 260, 200);
    ASSERT_EQ(s.mode.mCropList.size(), 1u);
    const auto& c = *s.mode.mCropList[0];
    EXPECT_EQ(outline(c), ui::Rect(60, 200, 200, 180));
    // The blink's phase is a matter of time; the picture takes the outline at rest.
    c.getCropView()->runTimer(false);
    EXPECT_TRUE(matches(s, "mouse_drawn_frame"));
    const SRectDouble before = c.getInputRect_Pixel96();
    s.mode.rotateToLeft();
    EXPECT_EQ(s.mode.mRotation, 1);
    EXPECT_EQ(c.getRotation(), 1);
    // Turned left: the frame's left edge becomes its bottom edge.
    const SRectDouble after = c.getInputRect_Pixel96();
    EXPECT_NEAR(after.width, before.height, 1e-6);
    EXPECT_NEAR(after.y, before.x, 1e-6);
    c.getCropView()->runTimer(false);
    EXPECT_TRUE(matches(s, "mouse_drawn_frame_left"));
}
