// The process-image panel: the steps by item count (the Part's numbers up to 100 items, an even
// spread above), the first post's flash, "Percentage", the drawing inside one main-thread call,
// the panel's place and level, and its picture.
#include "ui/module/scantime/endwindows/process_image_dialog.h"

#include "platform/ui/application.h"
#include "platform/ui/screen.h"
#include "platform/ui/testing/probe_view.h"
#include "platform/ui/text_field.h"
#include "ui/controls/display_manager.h"
#include "ui/controls/no_focus_controls.h"
#include "ui/module/scantime/endwindows/testing/end_window_fixture.h"

namespace {

using namespace endwin::testing;

// Drives the dialog mainly through the same notifications its callers post, and watches the result
// in two ways: the stored percentage, and the texts on show whenever a small probe view inside the
// panel is drawn.
class uim_processimage : public EndWindowTest {
protected:
    // A shown panel for n items whose every drawing records the text it shows.
    std::shared_ptr<ZEZ1800_ProcessImageDialog> shown(std::int32_t n) {
        auto d = std::make_shared<ZEZ1800_ProcessImageDialog>();
        d->setDivideCount(n);
        d->showProcessImageDialog();
        probe = std::make_shared<ui::testing::ProbeView>(ui::Rect(0, 0, 1, 1), log, "probe");
        // A bare pointer, because the dialog owns the panel, the panel's views include the probe,
        // and a shared pointer in the probe's handler would close that ring and keep them all
        // alive.
        ZEZ1800_ProcessImageDialog* raw = d.get();
        probe->onDraw = [this, raw](const ui::Rect&) { drawn.push_back(raw->textField()->stringValue()); };
        d->getWindow()->contentView()->addSubview(probe);
        // Drops whatever was drawn while the panel was set up, so that a test sees only the
        // drawings its own posts cause.
        drawn.clear();
        return d;
    }
    // Without an argument the post carries no userInfo and asks for the next step; with a
    // dictionary it takes the branch that reads a given value.
    static void step(const cf::Dictionary& info = cf::Dictionary::null()) {
        ns::NotificationCenter::defaultCenter().post(endwin::kSetProcessImagePercentagePost, nullptr, info);
    }
    static std::string percent(int v) { return std::to_string(v) + "%"; }

    ui::testing::Log log;
    std::shared_ptr<ui::testing::ProbeView> probe;
    std::vector<std::string> drawn;
};

TEST_F(uim_processimage, EachPostMovesOneStepAndDrawsAtOnce) {
    struct Row {
        // Rows cover an inexact division (3 x 33 = 99, 7 x 14 = 98), where the last post must
        // still show 100, and counts below 1, which behave like a single item. The second post for
        // 0 items adds another 100 and must stay at 100.
        std::int32_t n;
        std::int16_t step, maximum;
        std::vector<int> shown;  // after each post
    } rows[] = {
        {3, 33, 99, {33, 66, 100}}, {7, 14, 98, {14, 28, 42, 56, 70, 84, 100}},
        {1, 100, 100, {100}},       {0, 100, 100, {100, 100}},
        {-4, 100, 100, {100}},      {100, 1, 100, {1, 2, 3}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.n) + " items");
        // The dialog of the previous row is gone by now and its observers with it, so a post
        // reaches only this one.
        auto d = shown(r.n);
        EXPECT_EQ(d->getIncrementPercentage(), r.step);
        EXPECT_EQ(d->getMaxPercentage(), r.maximum);
        for (std::size_t i = 0; i < r.shown.size(); ++i) {
            step();
            EXPECT_EQ(d->getPercentage(), r.shown[i]) << "post " << i + 1;
            // No event loop runs in this test, so a drawing can only come from the display call
            // inside the post.
            ASSERT_FALSE(drawn.empty()) << "drawn inside the post, without the run loop";
            EXPECT_EQ(drawn.back(), percent(r.shown[i]));
            EXPECT_EQ(d->indicator()->doubleValue(), r.shown[i]);
        }
        d->closeProcessImageDialog();
    }
}

TEST_F(uim_processimage, TheFirstPostFlashesOnePercent) {
    auto d = shown(4);
    step();
    // Two drawings for one post: the brief 1%, then the real step of 100 / 4.
    EXPECT_EQ(drawn, (std::vector<std::string>{"1%", "25%"}));
    drawn.clear();
    step();
    EXPECT_EQ(drawn, (std::vector<std::string>{"50%"})) << "only the first";
}

// Over 100 items the i-th post shows floor(i x 100 / n) and only the n-th shows 100.
TEST_F(uim_processimage, ManyItemsSpreadEvenly) {
    // 101 is the smallest count that takes the spread rule: post 1 shows 0, post 100 shows
    // floor(10000 / 101) = 99 and post 101 shows 100. With 1000 items the first nine posts stay at
    // 0.
    for (const std::int32_t n : {101, 150, 250, 1000}) {
        SCOPED_TRACE(std::to_string(n) + " items");
        auto d = shown(n);
        std::int16_t last = 0;
        for (std::int32_t i = 1; i <= n; ++i) {
            step();
            ASSERT_EQ(d->getPercentage(), static_cast<std::int16_t>(std::int64_t{i} * 100 / n)) << "post " << i;
            // Neighbouring posts may show the same number, but the bar must never run backwards.
            ASSERT_GE(d->getPercentage(), last);
            last = d->getPercentage();
            if (i < n) {
                ASSERT_LT(last, 100) << "post " << i;
            }
        }
        EXPECT_EQ(last, 100);
        d->closeProcessImageDialog();
    }
}

TEST_F(uim_processimage, PercentageIsClampedAndBelowTheMaximumShownAsItIs) {
    struct Row {
        cf::Value given;
        // With maximum 99, a given 99 already counts as finished while 98 is shown as it is. 70000
        // must be limited before it is narrowed to 16 bits, and the text "40" is not a number, so
        // the 33 from the step before remains.
        int shown;
    } rows[] = {{cf::Value(150), 100}, {cf::Value(40), 40},     {cf::Value(99), 100}, {cf::Value(98), 98},
                {cf::Value(-5), 0},    {cf::Value(70000), 100}, {cf::Value("40"), 33}};
    for (const Row& r : rows) {
        auto d = shown(3);  // maximum 99
        // Moves away from 0 first, so that the post under test causes no 1% flash and an ignored
        // value can be told from a reset.
        step();
        ASSERT_EQ(d->getPercentage(), 33);
        cf::Dictionary info;
        info.set(endwin::kPercentage, r.given);
        step(info);
        EXPECT_EQ(d->getPercentage(), r.shown) << r.given.intValue();
        EXPECT_EQ(drawn.back(), percent(r.shown));
        d->closeProcessImageDialog();
    }
}

TEST_F(uim_processimage, ThePanelItsPlaceAndItsLifeAroundModalWindows) {
    auto d = std::make_shared<ZEZ1800_ProcessImageDialog>();
    d->setDivideCount(3);
    step();
    EXPECT_FALSE(d->getWindow()) << "before the first show only the value changes";
    EXPECT_EQ(d->getPercentage(), 33);
    // Puts the value back to 0 after the early step, still without a panel to draw in.
    d->setProcessImagePercentage(0);
    auto parent = std::make_shared<ui::Window>(ui::Rect(101, 201, 640, 480), ui::TitledWindowMask);
    d->setParentWindow(parent.get());
    d->setParentWindow(nullptr);  // keeps the previous frame
    ns::NotificationCenter::defaultCenter().post(endwin::kShowProcessImageDialogPost, nullptr);
    ZEZ1800_ProcessImagePanel* panel = d->getWindow();
    ASSERT_TRUE(panel);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_TRUE(panel->isKeyWindow());
    EXPECT_EQ(panel->level(), 11);
    EXPECT_TRUE(panel->worksWhenModal());
    EXPECT_EQ(panel->title(), shippedText("PROCESSING_IMAGE_CAPTION"));
    EXPECT_EQ(panel->contentView()->frame().size, (ui::Size{300, 100}));
    // Compares whole frames, title bar included, because the dialog centres the frame and not the
    // 300 x 100 content.
    const ui::Rect p = parent->frame(), f = panel->frame();
    EXPECT_EQ(f.origin.x, p.origin.x + std::floor((p.size.width - f.size.width) / 2));
    EXPECT_EQ(f.origin.y, p.origin.y + std::floor((p.size.height - f.size.height) / 2));
    ns::NotificationCenter::defaultCenter().post(endwin::kCloseProcessImageDialogPost, nullptr);
    EXPECT_FALSE(panel->isVisible());
    // The panel object outlives the close, so its flag can still be read here.
    EXPECT_TRUE(panel->isStopEvent());

    // Without a parent: centred on the visible screen.
    auto alone = std::make_shared<ZEZ1800_ProcessImageDialog>();
    // No parent was ever set on this dialog, so its stored rectangle is all zeros and the visible
    // display area takes its place.
    alone->showProcessImageDialog();
    const ui::Rect screen = CUIM_DisplayManagerC1400().getVisibleDisplayFrame();
    const ui::Rect a = alone->getWindow()->frame();
    EXPECT_EQ(a.origin.x, screen.origin.x + std::floor((screen.size.width - a.size.width) / 2));
    EXPECT_EQ(a.origin.y, screen.origin.y + std::floor((screen.size.height - a.size.height) / 2));
    alone->closeProcessImageDialog();
}

TEST_F(uim_processimage, GoldenAtSixtySixPercent) {
    auto d = shown(3);
    step();
    step();
    ASSERT_EQ(d->getPercentage(), 66);
    // The probe is a test helper and must not appear in the compared picture.
    probe->removeFromSuperview();
    EXPECT_TRUE(matches(d->getWindow(), "process_image_66"));
}

}  // namespace
