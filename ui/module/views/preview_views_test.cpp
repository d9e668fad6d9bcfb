// The preview views through the toolkit's driver: the "VIEW_DOWN" gate, tracking, the enabled flag
// and the delete key, the scale of the mode's transform, the frame view's posting, and goldens of
// a checkerboard preview turned and mirrored.
#include "ui/module/views/preview_views.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ns/notification_center.h"
#include "platform/ui/testing/driver.h"
#include "platform/ui/testing/finder.h"
#include "platform/ui/testing/golden.h"
#include "ui/controls/notification_names.h"
#include "ui/module/views/view_down_gate.h"

namespace {

using ui::Point;
using ui::Rect;

std::string golden(const std::string& name) { return std::string(QL_TEST_DIR) + "/testdata/goldens/" + name + ".png"; }

// A checkerboard of 4-pixel cells, black and white, with the first row's first cell red so that
// turns and mirrors show.
std::shared_ptr<ui::Image> checkerboard(int w, int h) {
    auto rep = std::make_shared<ui::BitmapImageRep>(w, h, 8, 3, false);
    // One pointer walks through the whole bitmap, 3 bytes a pixel, so the rows must follow each
    // other without padding.
    std::uint8_t* p = rep->bitmapData();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x, p += 3) {
            // Cell parity decides: pixel (4, 0) gives 1 + 0, odd, so black; pixel (4, 4) gives 1 +
            // 1, even, so white.
            const bool white = ((x / 4) + (y / 4)) % 2 == 0;
            const bool red = x < 4 && y < 4;
            // Red wins over white: the first cell has even parity but becomes 255, 0, 0.
            p[0] = red || white ? 255 : 0;
            p[1] = p[2] = red ? 0 : (white ? 255 : 0);
        }
    return ui::Image::withRep(rep);
}

// Records every name of interest posted by one object.
struct Recorder {
    std::vector<std::string> names;
    // Filled only by posts that carry user info, so its indexes need not match those of names.
    std::vector<std::shared_ptr<ui::Event>> events;
    explicit Recorder(const void* object) {
        for (const char* n :
             {uim::kViewDown, qlcommon::kControlYes, uim::kMouseEventOnPreviewPost, uim::kDeleteKeyDownOnPreviewPost,
              uim::kMouseExitedOnPreviewPost, uim::kMouseEventOnPreviewFramePost}) {
            // The handler captures this recorder's address, so a recorder must stay where it was
            // built until its destructor removes it.
            ns::NotificationCenter::defaultCenter().addObserver(this, n, object, [this](const ns::Notification& note) {
                names.push_back(note.name);
                if (note.userInfo) events.push_back(note.userInfo.get(uim::kEventKey).objectAs<ui::Event>());
            });
        }
    }
    ~Recorder() { ns::NotificationCenter::defaultCenter().removeObserver(this); }
};

// A parent that shows whether a key was passed on.
struct KeyParent : ui::View {
    using ui::View::View;
    int keys = 0;
    // Counts without calling the base, so a key passed up by the preview ends here.
    void keyDown(const ui::Event&) override { ++keys; }
};

struct uim_preview_views : ::testing::Test {
    // Declared first and so destroyed last, after the window and the views that run under it.
    ui::testing::Driver driver;
    std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>(Rect(100, 100, 220, 180), ui::TitledWindowMask);
    std::shared_ptr<KeyParent> parent = std::make_shared<KeyParent>(Rect(0, 0, 220, 180));
    // Covers x 10 to 170 and y 10 to 130 of the window, so (50, 50) hits the view and (200, 170)
    // misses it.
    std::shared_ptr<ZEZ1800_PreviewView> view = std::make_shared<ZEZ1800_PreviewView>(Rect(10, 10, 160, 120));

    void SetUp() override {
        window->contentView()->addSubview(parent);
        parent->addSubview(view);
        window->makeKeyAndOrderFront();
        driver.runUntilIdle();
    }
};

TEST_F(uim_preview_views, ClosedGateSwallowsOneClickUnlessReopened) {
    Recorder r(view.get());
    view->setDownOnOff(false);
    driver.click(window.get(), Point{50, 50});
    // The gate announces the press and then reports it as a plain control click; no mouse event is
    // posted, and the gate is open again afterwards.
    EXPECT_EQ(r.names, (std::vector<std::string>{"VIEW_DOWN", "CONTROL_YES"}));
    EXPECT_TRUE(view->isDownOn());

    r.names.clear();
    driver.click(window.get(), Point{50, 50});
    // Two posts for one click: the press from mouseDown and the release from the tracking loop.
    EXPECT_EQ(r.names, (std::vector<std::string>{"MouseEventOnPreviewPost", "MouseEventOnPreviewPost"}));

    // An owner that reopens the gate during "VIEW_DOWN" lets the click go on.
    ns::NotificationCenter::defaultCenter().addObserver(this, uim::kViewDown, view.get(),
                                                        [&](const ns::Notification&) { view->setDownOnOff(true); });
    view->setDownOnOff(false);
    r.names.clear();
    driver.click(window.get(), Point{50, 50});
    // Needed before the test ends, since the handler refers to the fixture and the center outlives
    // it.
    ns::NotificationCenter::defaultCenter().removeObserver(this);
    // The handler runs inside the gate's own post, so the gate finds itself open again, leaves out
    // "CONTROL_YES" and lets tracking start.
    EXPECT_EQ(r.names, (std::vector<std::string>{"VIEW_DOWN", "MouseEventOnPreviewPost", "MouseEventOnPreviewPost"}));
}

TEST_F(uim_preview_views, DragPostsPressEveryDragAndReleaseWithTheirEvents) {
    Recorder r(view.get());
    driver.drag(window.get(), Point{30, 30}, Point{90, 70}, 3);
    // One press, three drag steps and one release make 5, and each of them carries an event.
    ASSERT_EQ(r.names.size(), 5u);
    ASSERT_EQ(r.events.size(), 5u);
    for (const auto& e : r.events) ASSERT_TRUE(e);
    EXPECT_EQ(r.events.front()->type(), ui::LeftMouseDown);
    EXPECT_EQ(r.events[1]->type(), ui::LeftMouseDragged);
    EXPECT_EQ(r.events.back()->type(), ui::LeftMouseUp);
}

TEST_F(uim_preview_views, DeleteKeyAndDisabledView) {
    Recorder r(view.get());
    ASSERT_TRUE(window->makeFirstResponder(view.get()));
    driver.key(std::string(1, ui::kDeleteCharacter));
    EXPECT_EQ(r.names, (std::vector<std::string>{"deleteKeyDownOnPreviewPost"}));
    // Posting does not use the key up: the base hands it on to the parent.
    EXPECT_EQ(parent->keys, 1);  // passed on to the base

    view->setEnabled(false);
    r.names.clear();
    driver.key(std::string(1, ui::kDeleteCharacter));
    driver.click(window.get(), Point{50, 50});
    EXPECT_TRUE(r.names.empty());
    // Still 1, so a disabled view drops the key instead of passing it on.
    EXPECT_EQ(parent->keys, 1);
}

TEST_F(uim_preview_views, ScaleOnceAtFirstDrawingAndSwappedForQuarterTurns) {
    auto t = std::make_shared<ui::AffineTransform>();
    view->setTransform(t, 0);
    // No image yet, so setTransform can only store the transform and leave the scales at -1.
    EXPECT_EQ(view->scaleX(), -1.0);
    EXPECT_EQ(view->scaleY(), -1.0);
    view->setPreviewImage(checkerboard(16, 12));
    view->display();
    // 160 / 16 and 120 / 12 are both 10.
    EXPECT_DOUBLE_EQ(view->scaleX(), 10.0);
    EXPECT_DOUBLE_EQ(view->scaleY(), 10.0);
    const ui::AffineTransformStruct once = t->transformStruct();
    view->display();
    // The second drawing finds the scales set and must not multiply again, which would make m11
    // 100.
    EXPECT_EQ(t->transformStruct(), once);
    EXPECT_DOUBLE_EQ(once.m11, 10.0);

    // With the image there, the scale is applied at once, width and height swapped for 90.
    view->setPreviewImage(checkerboard(12, 16));
    auto turned = std::make_shared<ui::AffineTransform>();
    // Setting the image alone leaves the old scales. Unswapped, this would give 160 / 12 = 13.3
    // and 120 / 16 = 7.5, so the two tens below prove the swap.
    view->setTransform(turned, 90);
    EXPECT_DOUBLE_EQ(view->scaleX(), 10.0);  // 120 / 12
    EXPECT_DOUBLE_EQ(view->scaleY(), 10.0);  // 160 / 16

    // An image without pixels gives no scale instead of an infinite one.
    view->setPreviewImage(std::make_shared<ui::Image>());
    view->setTransform(std::make_shared<ui::AffineTransform>(), 0);
    // Drawing tries the scale again, finds the size still empty and leaves -1.
    view->display();
    EXPECT_EQ(view->scaleX(), -1.0);
}

TEST_F(uim_preview_views, ImageWithoutTransformDrawsNothing) {
    view->setPreviewImage(checkerboard(16, 12));
    ui::testing::DrawRecorder rec;
    view->display();
    EXPECT_TRUE(rec.ofKind("image").empty());
    // With an image set, the white background is left out even though the image itself cannot be
    // drawn yet.
    for (const auto& op : rec.ofKind("fill")) EXPECT_NE(op.color, ui::Color::whiteColor());

    // Without an image: white, and the guide text shown in the middle.
    auto text = std::make_shared<NoFocusTextFieldC1400>(Rect(0, 0, 10, 22));
    text->setStringValue("Preview");
    view->addSubview(text);
    view->setTextField(text);
    view->removePreviewImage();
    rec.clear();
    view->display();
    bool white = false;
    // One white fill is enough, as other views in the window may fill with colors of their own.
    for (const auto& op : rec.ofKind("fill")) white = white || op.color == ui::Color::whiteColor();
    EXPECT_TRUE(white);
    EXPECT_FALSE(text->isHidden());
    // (120 - 22) / 2 = 49. The x is not checked because it depends on the measured width of the
    // text.
    EXPECT_NEAR(text->frame().origin.y, 49, 1e-9);
}

TEST_F(uim_preview_views, CursorRectsAndExitArePosted) {
    int resets = 0;
    ns::NotificationCenter::defaultCenter().addObserver(this, uim::kPreviewViewUpdateCursorRectsPost, view.get(),
                                                        [&](const ns::Notification&) { ++resets; });
    window->resetCursorRects();
    ns::NotificationCenter::defaultCenter().removeObserver(this);
    EXPECT_EQ(resets, 1);
    // Installed without an explicit call, when SetUp put the view into the window.
    EXPECT_NE(view->trackingTag(), -1);

    Recorder r(view.get());
    driver.moveTo(window.get(), Point{50, 50});
    EXPECT_TRUE(view->isEntered());
    // Past the right edge at 170 and the upper edge at 130. The flag starts out true, so this exit
    // is what shows a change.
    driver.moveTo(window.get(), Point{200, 170});
    EXPECT_FALSE(view->isEntered());
    EXPECT_EQ(r.names, (std::vector<std::string>{"MouseExitedOnPreviewPost"}));
    view->removeTrackingRect();
    EXPECT_EQ(view->trackingTag(), -1);
}

TEST_F(uim_preview_views, FrameViewPostsOnlyWhenAsked) {
    // Starts at x 180, clear of the preview that ends at 170, so the click reaches the panel.
    auto frame = std::make_shared<ZEZ1800_PreviewFrameView>(Rect(180, 10, 30, 30));
    window->contentView()->addSubview(frame);
    Recorder r(frame.get());
    driver.click(window.get(), Point{190, 20});
    EXPECT_EQ(r.names, (std::vector<std::string>{"CONTROL_YES", "MouseEventOnPreviewFramePost",
                                                 "MouseEventOnPreviewFramePost"}));
    frame->setPostNotification(false);
    r.names.clear();
    driver.click(window.get(), Point{190, 20});
    // With posting off the press goes to the base class, and no tracking loop runs.
    EXPECT_TRUE(r.names.empty());
}

TEST_F(uim_preview_views, CheckerboardGoldens) {
    // Lies 4 points right of the preview and 4 lower in y, and below it in order, so only a strip
    // along two edges shows.
    auto shadow = std::make_shared<ZEZ1800_PreviewShadowView>(Rect(14, 6, 160, 120));
    parent->addSubview(shadow, ui::WindowBelow, view.get());
    view->setPreviewImage(checkerboard(16, 12));
    auto t = std::make_shared<ui::AffineTransform>();
    view->setTransform(t, 0);
    window->display();
    EXPECT_TRUE(ui::testing::matchesGolden(driver.backend(), *window, golden("preview_checker_0")));

    // Turned a quarter and mirrored, as the mode builds it: scale, turn, move back, mirror.
    view->setPreviewImage(checkerboard(12, 16));
    auto m = std::make_shared<ui::AffineTransform>();
    // Each later call acts on the image's points earlier, so read upwards. Scaled to 120 x 160,
    // the image turns to x -160 to 0, moves to 0 to 160, mirrors to -160 to 0 and moves back to 0
    // to 160, filling the 160 x 120 bounds.
    m->translateXBy(160, 0);
    m->scaleXBy(-1, 1);
    m->translateXBy(160, 0);
    m->rotateByDegrees(90);
    view->setTransform(m, 90);
    // Neither setter asks for a redraw, so the caller has to mark the view.
    view->setNeedsDisplay(true);
    window->display();
    EXPECT_TRUE(ui::testing::matchesGolden(driver.backend(), *window, golden("preview_checker_90_mirror")));
}

}  // namespace
