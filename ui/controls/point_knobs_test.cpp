// The point knobs: the posts of one press, in order, from a script of raw input; the knob's own
// loop leaves other events queued; the drawing with and without a knob picture.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ns/notification_center.h"
#include "platform/ui/image.h"
#include "platform/ui/testing/driver.h"
#include "platform/ui/testing/finder.h"
#include "platform/ui/testing/probe_view.h"
#include "ui/controls/notification_names.h"
#include "ui/controls/point_knobs.h"

namespace {

using ui::Point;
using ui::Rect;
using Log = std::vector<std::string>;

// One knob class as data, so that a test can run the same steps over all three. The picture setter
// has to be a function here because it belongs to the concrete classes and not to PointKnob.
struct Kind {
    const char* name;
    std::function<std::shared_ptr<qlcommon::PointKnob>(const Rect&)> make;
    std::function<void(qlcommon::PointKnob&, std::shared_ptr<ui::Image>)> setKnobImage;
    qlcommon::KnobNames names;
};

template <class K>
Kind kind(const char* name, qlcommon::KnobNames names) {
    return {name, [](const Rect& r) { return std::make_shared<K>(r); },
            [](qlcommon::PointKnob& k, std::shared_ptr<ui::Image> image) {
                // Holds only for a knob made by the same entry: the cast is unchecked, and a knob
                // of another class would be undefined behaviour.
                static_cast<K&>(k).setKnobImage(std::move(image));
            },
            names};
}

const std::vector<Kind>& kinds() {
    // The names are written out and not taken from the header's constants, so a changed constant
    // shows up as a failing log.
    static const std::vector<Kind> all = {
        kind<BlackPointC1400>("black", {"MOUSE_DOWN_BLACK", "MOUSE_DRAG_BLACK", "MOUSE_UP_BLACK"}),
        kind<MidPointC1400>("mid", {"MOUSE_DOWN_MID", "MOUSE_DRAG_MID", "MOUSE_UP_MID"}),
        kind<WhitePointC1400>("white", {"MOUSE_DOWN_WHITE", "MOUSE_DRAG_WHITE", "MOUSE_UP_WHITE"}),
    };
    return all;
}

// A small picture drawn by the test: a triangle-ish ramp.
std::shared_ptr<ui::Image> picture(int w, int h) {
    auto rep = std::make_shared<ui::BitmapImageRep>(w, h, 8, 3, false);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Three samples of 8 bits and no alpha make 3 bytes a pixel; rows are stepped by
            // bytesPerRow, which may be larger than w * 3.
            std::uint8_t* px = rep->bitmapData() + y * rep->bytesPerRow() + x * 3;
            px[0] = static_cast<std::uint8_t>(x * 20);
            // The cast wraps past 255: in an 11x14 picture the last row has y = 13, and 260 is
            // stored as 4. No test reads the colours back.
            px[1] = static_cast<std::uint8_t>(y * 20);
            px[2] = 90;
        }
    }
    return ui::Image::withRep(rep);
}

struct qlcommon_knobs : ::testing::Test {
    ui::testing::Driver driver;
    std::shared_ptr<ui::Window> window;
    Log log;

    void SetUp() override {
        window = std::make_shared<ui::Window>(Rect(100, 100, 200, 120), ui::BorderlessWindowMask);
        window->makeKeyAndOrderFront();
        driver.runUntilIdle();
    }
    // The handlers capture this fixture and the centre outlives it, so they must go before the
    // fixture does.
    void TearDown() override { ns::NotificationCenter::defaultCenter().removeObserver(this); }

    // Every name any knob or the click convention posts, whoever posts it.
    void observeAll() {
        auto& center = ns::NotificationCenter::defaultCenter();
        // kControlSetYes and kDlgMouseDown appear in no expected log; observing them makes a stray
        // one fail the comparison.
        std::vector<const char*> names = {qlcommon::kControlYes, qlcommon::kControlSetYes, qlcommon::kDlgMouseDown};
        for (const Kind& k : kinds()) names.insert(names.end(), {k.names.down, k.names.drag, k.names.up});
        for (const char* name : names) {
            center.addObserver(this, name, nullptr, [this](const ns::Notification& n) { log.push_back(n.name); });
        }
    }

    std::shared_ptr<qlcommon::PointKnob> place(const Kind& k) {
        auto knob = k.make(Rect(40, 30, 11, 14));
        window->contentView()->addSubview(knob);
        return knob;
    }
};

TEST_F(qlcommon_knobs, AClickWithoutMovementPostsDownYesAndUpOnly) {
    observeAll();
    for (const Kind& k : kinds()) {
        SCOPED_TRACE(k.name);
        log.clear();
        auto knob = place(k);
        driver.click(window.get(), ui::testing::Finder::centre(knob.get()));
        EXPECT_EQ(log, (Log{k.names.down, "CONTROL_YES", k.names.up}));
        // All rounds use the same frame; the old knob goes so that the next click can only reach
        // the new one.
        knob->removeFromSuperview();
    }
}

TEST_F(qlcommon_knobs, ADragPostsOneDragPerDraggedEventAndTheKnobStaysPut) {
    observeAll();
    for (const Kind& k : kinds()) {
        for (int steps : {1, 3, 7}) {
            SCOPED_TRACE(std::string(k.name) + " " + std::to_string(steps));
            log.clear();
            auto knob = place(k);
            const Rect frame = knob->frame();
            const Point at = ui::testing::Finder::centre(knob.get());
            driver.drag(window.get(), at, Point{at.x + 60, at.y + 5}, steps);
            // With steps at 3 the log holds six posts: down, CONTROL_YES, three drags and up.
            Log expected{k.names.down, "CONTROL_YES"};
            expected.insert(expected.end(), static_cast<std::size_t>(steps), k.names.drag);
            expected.push_back(k.names.up);
            EXPECT_EQ(log, expected);
            // The pointer went 60 to the right, yet no observer here moves the knob, so its frame
            // must be the one saved before the drag.
            EXPECT_EQ(knob->frame(), frame);
            knob->removeFromSuperview();
        }
    }
}

TEST_F(qlcommon_knobs, TheObjectIsTheKnobAndAnObserverMayMoveIt) {
    auto knob = place(kinds()[0]);
    auto& center = ns::NotificationCenter::defaultCenter();
    int drags = 0;
    // As the histogram dialog does: the knob follows the pointer along x.
    center.addObserver(this, "MOUSE_DRAG_BLACK", knob.get(), [&](const ns::Notification&) {
        ++drags;
        // The post names the knob and no position, so the pointer is read from the window.
        const Point p = window->mouseLocationOutsideOfEventStream();
        knob->setFrameOrigin(Point{p.x - 5, knob->frame().minY()});
    });
    const Point at = ui::testing::Finder::centre(knob.get());
    driver.drag(window.get(), at, Point{at.x + 40, at.y}, 4);
    EXPECT_EQ(drags, 4);
    // Each handler call puts the left edge 5 left of the pointer; the last drag ends at at.x + 40,
    // which leaves the edge at at.x + 35.
    EXPECT_DOUBLE_EQ(knob->frame().minX(), at.x + 40 - 5);
}

TEST_F(qlcommon_knobs, TheLoopTakesOnlyDragsAndTheUpOtherEventsWaitTheirTurn) {
    // A titled window, so that it becomes key and the key has somewhere to go.
    window = std::make_shared<ui::Window>(Rect(100, 100, 200, 120), ui::TitledWindowMask);
    window->makeKeyAndOrderFront();
    driver.runUntilIdle();
    observeAll();
    auto knob = place(kinds()[1]);
    auto probe = std::make_shared<ui::testing::ProbeView>(Rect(120, 10, 60, 60), log, "P");
    probe->acceptsFirstResponderAnswer = true;
    window->contentView()->addSubview(probe);
    window->makeFirstResponder(probe.get());
    // Drops anything the probe wrote to the shared log while it took the focus.
    log.clear();
    ui::InputTranslator& in = ui::App().input();
    const Point at = window->convertBaseToScreen(ui::testing::Finder::centre(knob.get()));
    // Raw input is used instead of the driver so that the key lies between the press and the drag.
    // The knob's loop asks for drags and ups only, so the key, second in, comes out last in the
    // log.
    in.buttonDown(at);
    in.key("k", 0, 0, true);
    in.pointerMoved(Point{at.x + 3, at.y});
    in.buttonUp(Point{at.x + 3, at.y});
    driver.runUntilIdle();
    EXPECT_EQ(log, (Log{"MOUSE_DOWN_MID", "CONTROL_YES", "MOUSE_DRAG_MID", "MOUSE_UP_MID", "P key k"}));
}

TEST_F(qlcommon_knobs, AKnobRefusesTheFocusAndTakesTheFirstClick) {
    for (const Kind& k : kinds()) {
        // The knob is in no window here; both answers are constants that ignore the event, so a
        // null one will do.
        auto knob = k.make(Rect(0, 0, 10, 10));
        EXPECT_FALSE(knob->acceptsFirstResponder());
        EXPECT_TRUE(knob->acceptsFirstMouse(nullptr));
    }
}

TEST_F(qlcommon_knobs, AKnobPictureIsCompositedFivePointsLeftAndTenDownOfTheRedrawnOrigin) {
    for (const Kind& k : kinds()) {
        SCOPED_TRACE(k.name);
        auto knob = place(k);
        k.setKnobImage(*knob, picture(11, 14));
        knob->setImage(picture(4, 4));  // the image view's own picture is not drawn
        ui::testing::DrawRecorder rec;
        knob->display();
        const auto images = rec.ofKind("image");
        ASSERT_EQ(images.size(), 1u);
        // The two pictures differ in size, so the recorded text tells which one was drawn.
        EXPECT_EQ(images[0].text, "11x14");
        // The knob sits at (40, 30) and is redrawn whole, so the picture lands at (35, 20).
        EXPECT_DOUBLE_EQ(images[0].bounds.minX(), 40 - 5);
        EXPECT_DOUBLE_EQ(images[0].bounds.minY(), 30 - 10);
        EXPECT_DOUBLE_EQ(images[0].color.alphaComponent(), 1.0);
        knob->removeFromSuperview();
    }
}

TEST_F(qlcommon_knobs, AKnobWithoutAPictureDrawsLikeAnImageView) {
    auto plain = std::make_shared<ui::ImageView>(Rect(40, 30, 30, 20));
    plain->setImage(picture(12, 8));
    window->contentView()->addSubview(plain);
    std::vector<ui::DrawOp> expected;
    {
        ui::testing::DrawRecorder rec;
        plain->display();
        expected = rec.ops();
    }
    plain->removeFromSuperview();
    // An empty recording would make the comparisons below pass without proving anything.
    ASSERT_FALSE(expected.empty());
    for (const Kind& k : kinds()) {
        SCOPED_TRACE(k.name);
        auto knob = k.make(Rect(40, 30, 30, 20));
        knob->setImage(picture(12, 8));
        window->contentView()->addSubview(knob);
        ui::testing::DrawRecorder rec;
        knob->display();
        ASSERT_EQ(rec.ops().size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(rec.ops()[i].kind, expected[i].kind);
            EXPECT_EQ(rec.ops()[i].bounds, expected[i].bounds);
            EXPECT_EQ(rec.ops()[i].text, expected[i].text);
        }
        knob->removeFromSuperview();
    }
}

}  // namespace
