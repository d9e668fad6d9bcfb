// The composite widget pattern on ZEZ1800_UI_TextF_Step and ZEZ1800_UI_ColorBalanceText, and the
// tracking cells: values kept in step within -127 ... 127, one notification per user action with
// the inner control as object, the end-of-tracking posts, the knob picture; goldens.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/font.h"
#include "ui/controls/no_focus_controls.h"
#include "ui/module/views/exposure_stepper_cell.h"
#include "ui/module/views/testing/view_fixture.h"
#include "ui/module/views/ui_color_balance_text.h"
#include "ui/module/views/ui_textf_step.h"
#include "ui/module/views/view_names.h"

namespace {

using namespace zez1800::testing;
using ui::testing::DrawRecorder;

// The five names the fixture listens to. A post under a name not listed here is never recorded, so
// a check that posts is empty speaks for these names alone.
constexpr std::initializer_list<const char*> kWidgetNames = {
    zez1800::kStepperPost, zez1800::kSliderPost, zez1800::kSliderCellStopTrackingPost,
    zez1800::kStepperCellStopTrackingPost, zez1800::kAdvExposureStepperPost};

struct uim_widget_pattern : ViewFixture {
    // What was posted, with the object named by the test.
    std::vector<std::pair<std::string, const void*>> posts;

    // The null object argument puts no filter on the sender, so posts from each widget in a test
    // land in the same list, in the order they arrive. The tests tell the senders apart by
    // comparing object addresses.
    void SetUp() override {
        ViewFixture::SetUp();
        auto& center = ns::NotificationCenter::defaultCenter();
        for (const char* name : kWidgetNames) {
            center.addObserver(this, name, nullptr,
                               [this](const ns::Notification& n) { posts.emplace_back(n.name, n.object); });
        }
    }

    // A widget placed as a creator places it, at height y.
    std::unique_ptr<ZEZ1800_UI_TextF_Step> place(double y) {
        // Lays the four controls side by side without overlap: title 4 to 54, field 56 to 100,
        // stepper 102 to 117, slider 120 to 230. The stepper spans y - 2 to y + 25, so widgets
        // placed at 40 and 100 stay clear of each other.
        auto w = std::make_unique<ZEZ1800_UI_TextF_Step>();
        w->setAction();
        w->setTitleTxtTitle("Cyan");
        w->setTitleTxtRect(4, y + 2, 50, 17);
        w->setNumberTxtFRect(56, y, 44, 22);
        w->setStepperRect(102, y - 2, 15, 27);
        w->setSliderRect(120, y, 110, 21);
        for (const std::shared_ptr<ui::View>& v : std::vector<std::shared_ptr<ui::View>>{
                 w->getTitleTxt(), w->getNumberTxtF(), w->getStepper(), w->getSlider()}) {
            // The window receives the four inner views, not the widget itself. The caller must
            // therefore hold the returned pointer for as long as it drives the controls.
            window->contentView()->addSubview(v);
        }
        driver.runUntilIdle();
        return w;
    }
    // The points are in the stepper's own coordinates. It is 15 wide and 27 high, so x 7 is the
    // middle, y 20 falls in the upper half and y 5 in the lower.
    Point stepperUp(ZEZ1800_UI_TextF_Step& w) { return in(*w.getStepper(), {7, 20}); }
    Point stepperDown(ZEZ1800_UI_TextF_Step& w) { return in(*w.getStepper(), {7, 5}); }
    // Counts the control's own actions, so that posts can be held against them.
    static void countActions(ui::Control& c, int& n) {
        // The present action is copied before it is replaced, and the wrapper keeps that copy by
        // value, so the original still runs with its own sender. The control must already have an
        // action, since the result of action() is dereferenced. The counter is held by reference
        // and must outlive the clicks.
        const ui::Action inner = *c.action();
        c.setAction({inner.name, [inner, &n](ui::Responder* sender) {
                         ++n;
                         inner.fn(sender);
                     }});
    }
    // Name and object must both match: a post with the right name from another instance adds 0.
    int count(const std::string& name, const void* object) const {
        int n = 0;
        for (const auto& [posted, from] : posts) n += posted == name && from == object;
        return n;
    }
};

TEST_F(uim_widget_pattern, TheStepperStopsAtBothEndsOfTheRange) {
    auto w = place(100);
    w->setStringValue("127");
    // At the upper end the click changes no number, yet it still runs the stepper's action; the
    // count of two further down includes this click.
    driver.click(window.get(), stepperUp(*w));
    EXPECT_EQ(w->getStringValue(), "127");
    EXPECT_EQ(w->getStepper()->intValue(), 127);
    EXPECT_EQ(w->getSlider()->intValue(), 127);
    w->setStringValue("-127");
    // Driver time moves on before the next click, keeping the two clicks apart.
    driver.advance(1);
    driver.click(window.get(), stepperDown(*w));
    EXPECT_EQ(w->getIntValue(), -127);
    EXPECT_EQ(w->getStepper()->intValue(), -127);
    // The slider stood at 127 after the first click, and setStringValue does not move it, so
    // reaching -127 shows that the stepper's click carries its value to the slider as well.
    EXPECT_EQ(w->getSlider()->intValue(), -127);
    // One post for each click, although both were made at a limit: the post reports the user's
    // action, not a change of value.
    EXPECT_EQ(count(zez1800::kStepperPost, w->getStepper().get()), 2);
    // Inside the range a click steps by one.
    driver.advance(1);
    driver.click(window.get(), stepperUp(*w));
    EXPECT_EQ(w->getStringValue(), "-126");
}

TEST_F(uim_widget_pattern, SetStringValueMovesFieldAndStepperButNotTheSlider) {
    auto w = place(100);
    // A value unlike any set later, so that a slider wrongly moved along with the field would
    // show.
    w->getSlider()->setIntValue(-20);
    w->setStringValue("12");
    // An empty optional is ignored and does not clear the field: the "12" set just before remains.
    w->setStringValue(std::nullopt);
    EXPECT_EQ(w->getStringValue(), "12");
    w->setStringValue("50");
    EXPECT_EQ(w->getStringValue(), "50");
    EXPECT_EQ(w->getStepper()->intValue(), 50);
    EXPECT_EQ(w->getSlider()->intValue(), -20);
    // Unlike setStringValue, the integer setter leaves the stepper behind: the field reads 7 while
    // the stepper still holds 50.
    w->setIntValue(7);
    EXPECT_EQ(w->getIntValue(), 7);
    EXPECT_EQ(w->getStepper()->intValue(), 50) << "the field only";
    EXPECT_TRUE(posts.empty()) << "nothing the user did";
}

TEST_F(uim_widget_pattern, ASliderDragPostsOncePerActionAndOnceAtTheRelease) {
    auto w = place(100);
    int actions = 0;
    // Counting starts after place(), when the slider has the action that the wrapper needs to pass
    // on to.
    countActions(*w->getSlider(), actions);
    ZEZ1800_UI_TextF_Step& ref = *w;
    // The drag runs from the middle of the 110 wide slider to its last unit, x 109, where the
    // value must reach the upper end, 127.
    gesture({in(*ref.getSlider(), {55, 10}), in(*ref.getSlider(), {70, 10}), in(*ref.getSlider(), {90, 10}),
             in(*ref.getSlider(), {109, 10})});
    // More than two actions prove that the slider also acts while it is being dragged, not just at
    // the press and the release.
    EXPECT_GT(actions, 2);
    EXPECT_EQ(count(zez1800::kSliderPost, w->getSlider().get()), actions);
    EXPECT_EQ(count(zez1800::kSliderCellStopTrackingPost, w->getSliderCell().get()), 1);
    // The total leaves no room for other posts: with 4 actions, for example, there must be 5
    // entries. The stepper is brought to 127 by the drag without a post of its own.
    EXPECT_EQ(posts.size(), static_cast<std::size_t>(actions) + 1);
    EXPECT_EQ(w->getSlider()->intValue(), 127);
    EXPECT_EQ(w->getStringValue(), "127");
    EXPECT_EQ(w->getStepper()->intValue(), 127);
}

TEST_F(uim_widget_pattern, TheFieldTakesFourCharacters) {
    // The second pair tells a length limit from a range limit: "-1000" loses its fifth character
    // and reads "-100", whereas holding the value within the range would have given -127.
    for (const auto& [typed, shown] :
         std::vector<std::pair<std::string, std::string>>{{"-127", "-127"}, {"-1000", "-100"}}) {
        auto w = place(60);
        driver.click(window.get(), in(*w->getNumberTxtF(), {20, 11}));
        driver.type(typed);
        EXPECT_EQ(w->getStringValue(), shown) << typed;
        EXPECT_TRUE(posts.empty()) << "typing is the creator's";
        // Takes the focus from the field, which was being typed in, before its view leaves the
        // window.
        window->makeFirstResponder(nullptr);
        // The window shares ownership of the views, so they would stay after the widget is gone
        // and lie in the same place as those of the next round.
        for (const std::shared_ptr<ui::View>& v : std::vector<std::shared_ptr<ui::View>>{
                 w->getTitleTxt(), w->getNumberTxtF(), w->getStepper(), w->getSlider()}) {
            v->removeFromSuperview();
        }
        driver.runUntilIdle();
    }
}

TEST_F(uim_widget_pattern, DisablingLeavesTheTitleEnabled) {
    auto w = place(100);
    w->setEnabled(false);
    // The title is left out of the enabled state, so it is checked just after disabling, when the
    // other three controls report false.
    EXPECT_TRUE(w->getTitleTxt()->isEnabled());
    EXPECT_FALSE(w->getNumberTxtF()->isEnabled());
    EXPECT_FALSE(w->getStepper()->isEnabled());
    EXPECT_FALSE(w->getSlider()->isEnabled());
    w->setEnabled(true);
    EXPECT_TRUE(w->getNumberTxtF()->isEnabled());
    EXPECT_TRUE(w->getStepper()->isEnabled());
    EXPECT_TRUE(w->getSlider()->isEnabled());
}

TEST_F(uim_widget_pattern, EachUserActionPostsExactlyOnceWithTheInnerControl) {
    // Widget a is never touched. It has the same class and observers as b, so any post carrying
    // one of its controls would reveal a mix-up between instances.
    auto a = place(100);
    auto b = place(40);
    auto exposure = std::make_shared<NoFocusStepperC1400>(Rect(20, 5, 19, 27));
    auto exposureCell = std::make_shared<ZEZ1800_ExposureStepperCell>();
    // The exposure stepper is given its own cell, and that cell, not the control, is the object
    // its post is expected to carry.
    exposure->setCell(exposureCell);
    add(exposure);
    int stepperActions = 0, sliderActions = 0;
    countActions(*b->getStepper(), stepperActions);
    countActions(*b->getSlider(), sliderActions);
    struct Row {
        const char* what;
        std::function<void()> act;
        std::vector<std::pair<std::string, const void*>> expected;
    };
    // Each row lists the posts that are fixed in number. Slider posts are missing from the slider
    // row because their number is taken from the action counter after the click.
    const std::vector<Row> rows = {
        {"stepper click",
         [&] { driver.click(window.get(), stepperUp(*b)); },
         {{zez1800::kStepperPost, b->getStepper().get()},
          {zez1800::kStepperCellStopTrackingPost, b->getStepperCell().get()}}},
        {"slider click",
         [&] {
             driver.click(window.get(), in(*b->getSlider(), {20, 10}));
         },
         {{zez1800::kSliderCellStopTrackingPost, b->getSliderCell().get()}}},
        {"exposure stepper click",
         [&] {
             driver.click(window.get(), in(*exposure, {9, 20}));
         },
         {{zez1800::kAdvExposureStepperPost, exposureCell.get()}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        posts.clear();
        // Posts and counters start afresh for each row, so an action left from the row before
        // cannot be counted against this one.
        stepperActions = sliderActions = 0;
        row.act();
        driver.advance(1);
        std::vector<std::pair<std::string, const void*>> expected = row.expected;
        // A continuous slider acts at the press and at the release: one post per action.
        for (int i = 0; i < sliderActions; ++i) expected.emplace_back(zez1800::kSliderPost, b->getSlider().get());
        // In the stepper row both sides are 1; in the other rows both must be 0, which also shows
        // that moving the slider does not run the stepper's action.
        EXPECT_EQ(stepperActions, count(zez1800::kStepperPost, b->getStepper().get()));
        // Both lists are sorted by name and then by address, so the comparison covers which posts
        // came and how many, but not their order. Two slider actions, for example, make three
        // expected entries: two slider posts and one for the end of tracking.
        std::sort(expected.begin(), expected.end());
        std::vector<std::pair<std::string, const void*>> got = posts;
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, expected);
        // The other instance of the class heard nothing of it.
        for (const void* other :
             {static_cast<const void*>(a->getStepper().get()), static_cast<const void*>(a->getSlider().get())}) {
            for (const auto& p : posts) EXPECT_NE(p.second, other);
        }
    }
}

TEST_F(uim_widget_pattern, TheKnobIsTheFrameworkPictureLeftOfAndBelowTheKnobRectangle) {
    auto w = place(100);
    // Compares just the last 16 characters of the path, the length of "DragBlkPoint.png", so the
    // folder it is found in does not matter.
    EXPECT_EQ(ZEZ1800_UI_TextF_Step::getFileName(zez1800::kDragBlkPoint)
                  .value_or("")
                  .substr(ZEZ1800_UI_TextF_Step::getFileName(zez1800::kDragBlkPoint).value_or("").size() - 16),
              "DragBlkPoint.png");
    EXPECT_FALSE(ZEZ1800_UI_TextF_Step::getFileName("NoSuchPicture"));
    // A fatal check, because the knob picture is dereferenced from here on.
    ASSERT_TRUE(w->getSliderCell()->knobImage());
    EXPECT_TRUE(showsPicture(w->getSliderCell()->knobImage().get(), zez1800::kDragBlkPoint));
    w->getSlider()->setIntValue(0);
    // The recorder has to exist before display() is called, or it would miss the drawing that the
    // checks below read.
    DrawRecorder drawn;
    w->getSlider()->display();
    const auto images = drawn.ofKind("image");
    ASSERT_EQ(images.size(), 1u);
    const Rect knob = w->getSliderCell()->knobRectFlipped(w->getSlider()->bounds());
    // The knob rectangle is in flipped coordinates, where maxY is the lower edge. The picture's
    // corner is thus 5 to the left of the knob and at its bottom; converting to a null view gives
    // window coordinates, as in the recorded drawing.
    const Point corner = w->getSlider()->convertPointToView({knob.minX() - 5, knob.maxY()}, nullptr);
    const ui::Size s = w->getSliderCell()->knobImage()->size();
    // The picture is drawn at its own size, not stretched to the knob rectangle.
    EXPECT_EQ(images[0].bounds, Rect(corner, s));
    EXPECT_DOUBLE_EQ(images[0].color.alphaComponent(), 1.0);
    for (const ui::DrawOp& op : drawn.ofKind("fill"))
        EXPECT_EQ(op.color, ui::Color::windowBackgroundColor()) << "no track";
}

TEST_F(uim_widget_pattern, TheColourBalanceCaptionIsCentredSmallAndKeepsToTheTop) {
    ZEZ1800_UI_ColorBalanceText caption;
    caption.setTitleTxtFTitle("Cyan");
    caption.setTitleTxtFRect(10, 20, 80, 14);
    const auto& field = caption.getTitleTxtF();
    EXPECT_EQ(field->stringValue(), "Cyan");
    EXPECT_EQ(field->frame(), Rect(10, 20, 80, 14));
    EXPECT_EQ(field->alignment(), ui::CenterTextAlignment);
    EXPECT_DOUBLE_EQ(field->font().pointSize(), 10);
    // A flexible lower margin alone: when the parent view grows, the added height goes below the
    // caption, which keeps its distance from the top.
    EXPECT_EQ(field->autoresizingMask(), static_cast<unsigned>(ui::ViewMinYMargin));
    EXPECT_FALSE(field->isEditable());
    EXPECT_FALSE(field->acceptsFirstResponder());
}

TEST_F(uim_widget_pattern, AtTheEndsAndInTheMiddleItDrawsAsItsGoldens) {
    auto w = place(100);
    for (const auto& [value, name] : std::vector<std::pair<int, std::string>>{
             {-127, "textf_step_min"}, {0, "textf_step_zero"}, {127, "textf_step_max"}}) {
        SCOPED_TRACE(name);
        // The text setter moves the field and the stepper but not the slider, so the slider is set
        // separately; otherwise the picture would show a knob that disagrees with the number.
        w->setStringValue(std::to_string(value));
        w->getSlider()->setIntValue(value);
        w->getSlider()->setNeedsDisplay(true);
        // Lets the pending redraw finish before the window is compared with its golden.
        driver.runUntilIdle();
        EXPECT_TRUE(ui::testing::matchesGolden(driver.backend(), *window, golden(name)));
    }
}

}  // namespace
