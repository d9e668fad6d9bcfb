// The thumbnail views through the toolkit's driver: posts with the thumbnail number, a gate per
// view, the scale of the transform, and goldens of the tile's four looks.
#include "ui/module/views/thumbnail_views.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ns/notification_center.h"
#include "platform/ui/testing/driver.h"
#include "platform/ui/testing/golden.h"
#include "ui/controls/notification_names.h"
#include "ui/module/views/view_down_gate.h"

namespace {

using ui::Point;
using ui::Rect;

std::string golden(const std::string& name) { return std::string(QL_TEST_DIR) + "/testdata/goldens/" + name + ".png"; }

// A post without user information keeps -1 as its number and 0 as its type, so neither can pass
// for thumbnail 4 or a mouse event.
struct Posted {
    std::string name;
    std::int64_t no = -1;
    int type = 0;
};

// Collects four kinds of notification from one sender into a single list, so that their order
// across the names can be checked too.
struct Recorder {
    std::vector<Posted> posts;
    explicit Recorder(const void* object) {
        for (const char* n : {uim::kViewDown, qlcommon::kControlYes, uim::kMouseEventOnThumbnailFramePost,
                              uim::kMouseEventOnThumbnailPreviewPost}) {
            ns::NotificationCenter::defaultCenter().addObserver(this, n, object, [this](const ns::Notification& note) {
                Posted p{note.name};
                if (note.userInfo) {
                    // The default of -1 shows up when the information is there but has no number.
                    p.no = note.userInfo.get(uim::kThumbnailNoKey).intValue(-1);
                    if (auto e = note.userInfo.get(uim::kEventKey).objectAs<ui::Event>()) p.type = e->type();
                }
                posts.push_back(p);
            });
        }
    }
    // The observers capture this recorder, so they must be gone before it is, or a later post
    // would write into a dead object.
    ~Recorder() { ns::NotificationCenter::defaultCenter().removeObserver(this); }
};

// Both views have the number 4, so tests tell their posts apart by sender and name, not by number.
// The members are built before SetUp joins them.
struct uim_thumb_views : ::testing::Test {
    ui::testing::Driver driver;
    std::shared_ptr<ui::Window> window =
        std::make_shared<ui::Window>(Rect(100, 100, 200, 160), ui::BorderlessWindowMask);
    std::shared_ptr<ZEZ1800_ThumbnailFrameView> frame =
        std::make_shared<ZEZ1800_ThumbnailFrameView>(Rect(10, 10, 140, 140), 4);
    std::shared_ptr<ZEZ1800_ThumbnailPreviewView> image =
        std::make_shared<ZEZ1800_ThumbnailPreviewView>(Rect(20, 20, 100, 100), 4);

    void SetUp() override {
        window->contentView()->addSubview(frame);
        // The image lies inside the tile, at 20 from its origin, so in the window the tile starts
        // at 10 and the image at 30.
        frame->addSubview(image);
        window->makeKeyAndOrderFront();
        driver.runUntilIdle();
    }
};

TEST_F(uim_thumb_views, PostsCarryTheNumber) {
    Recorder onFrame(frame.get());
    Recorder onImage(image.get());
    driver.click(window.get(), Point{15, 15});  // the tile outside the image
    ASSERT_EQ(onFrame.posts.size(), 1u);
    EXPECT_EQ(onFrame.posts[0].name, uim::kMouseEventOnThumbnailFramePost);
    EXPECT_EQ(onFrame.posts[0].no, 4);
    EXPECT_EQ(onFrame.posts[0].type, ui::LeftMouseDown);

    // Three drag steps between press and release make 1 + 3 + 1 = 5 posts.
    driver.drag(window.get(), Point{50, 50}, Point{80, 80}, 3);
    // Stops the test on a wrong count, because front and back below need a list that is not empty.
    ASSERT_EQ(onImage.posts.size(), 5u);
    for (const Posted& p : onImage.posts) {
        EXPECT_EQ(p.name, uim::kMouseEventOnThumbnailPreviewPost);
        EXPECT_EQ(p.no, 4);
    }
    EXPECT_EQ(onImage.posts.front().type, ui::LeftMouseDown);
    EXPECT_EQ(onImage.posts.back().type, ui::LeftMouseUp);
    // The count still stands at 1 from the click: a press on the image does not reach the tile
    // around it as well.
    EXPECT_EQ(onFrame.posts.size(), 1u);
}

TEST_F(uim_thumb_views, EachViewHasItsOwnGate) {
    Recorder onFrame(frame.get());
    Recorder onImage(image.get());
    image->setDownOnOff(false);
    // The image's gate is closed, yet the tile posts as usual.
    driver.click(window.get(), Point{15, 15});
    ASSERT_EQ(onFrame.posts.size(), 1u);
    EXPECT_EQ(onFrame.posts[0].name, uim::kMouseEventOnThumbnailFramePost);
    driver.click(window.get(), Point{50, 50});
    // A press on a closed gate gives these two posts in place of the preview's mouse notification.
    ASSERT_EQ(onImage.posts.size(), 2u);
    EXPECT_EQ(onImage.posts[0].name, uim::kViewDown);
    EXPECT_EQ(onImage.posts[1].name, qlcommon::kControlYes);
    // The refused press has opened the gate again, so the next one would get through.
    EXPECT_TRUE(image->isDownOn());

    frame->setDownOnOff(false);
    // Drops the post of the first click, so that the count of 2 belongs to the closed gate alone.
    onFrame.posts.clear();
    driver.click(window.get(), Point{15, 15});
    ASSERT_EQ(onFrame.posts.size(), 2u);
    EXPECT_EQ(onFrame.posts[0].name, uim::kViewDown);
    EXPECT_EQ(onFrame.posts[1].name, qlcommon::kControlYes);
}

TEST_F(uim_thumb_views, TransformScaledByOneWithoutImage) {
    auto t = std::make_shared<ui::AffineTransform>();
    image->setTransform(t, 0);
    EXPECT_EQ(*t, ui::AffineTransform());
    // Compares pointers: the view keeps the very object it was given.
    EXPECT_EQ(image->getTransform(), t);

    auto rep = std::make_shared<ui::BitmapImageRep>(50, 25, 8, 3, false);
    image->setImage(ui::Image::withRep(rep));
    auto u = std::make_shared<ui::AffineTransform>();
    // At 270 the sides are swapped, but the view is 100 by 100, so both branches of the scaling
    // give the same numbers here.
    image->setTransform(u, 270);
    EXPECT_DOUBLE_EQ(u->transformStruct().m11, 2.0);  // 100 / 50
    EXPECT_DOUBLE_EQ(u->transformStruct().m22, 4.0);  // 100 / 25
    image->removeImage();
    // Removing the image has to clear the transform as well.
    EXPECT_EQ(image->getTransform(), nullptr);
}

TEST_F(uim_thumb_views, TileGoldens) {
    // Hides the image so that the pictures show the tile alone.
    image->setHidden(true);
    // The last look combines focus with the selection mark, which has to suppress the blue
    // outline.
    struct Look {
        const char* name;
        bool focus, selected, marked;
    } looks[] = {{"thumb_tile_focus", true, false, false},
                 {"thumb_tile_selected", false, true, false},
                 {"thumb_tile_focus_selected", true, true, false},
                 {"thumb_tile_marked", true, false, true}};
    for (const Look& l : looks) {
        frame->setFocus(l.focus);
        frame->setSelected(l.selected);
        frame->setWillSelected(l.marked);
        // Draws straight away, so the comparison sees the look just set and not the one before.
        window->display();
        EXPECT_TRUE(ui::testing::matchesGolden(driver.backend(), *window, golden(l.name))) << l.name;
    }
    // Placed over the tile, which still has the last look of the loop, so this picture contains
    // both.
    auto select = std::make_shared<ZEZ1800_ThumbnailSelectView>(Rect(30, 30, 60, 40));
    window->contentView()->addSubview(select);
    window->display();
    EXPECT_TRUE(ui::testing::matchesGolden(driver.backend(), *window, golden("thumb_select_rect")));
}

}  // namespace
