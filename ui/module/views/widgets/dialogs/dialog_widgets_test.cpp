// The widgets of the adjustment and settings dialogs through the test driver: one table over every
// posting widget (user action -> exactly its posts, in order, with the inner control as object),
// then each family's edge cases: the threshold graph from its draw operations and its count, the
// inputs' ranges and formats, the pop-ups' items and numbers, the read-outs' layouts, the tab
// order, the colour-setting choice, the steppers and the path fields.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/cf/bundle.h"
#include "platform/ns/notification_center.h"
#include "platform/sys/testing/sys_testing.h"
#include "platform/ui/menu.h"
#include "platform/ui/testing/driver.h"
#include "platform/ui/testing/finder.h"
#include "platform/ui/window.h"
#include "ui/controls/notification_names.h"
#include "ui/module/base/localized_string.h"
#include "ui/module/base/uim_bundle.h"
#include "ui/module/views/view_names.h"
#include "ui/module/views/widgets/dialogs/dialog_names.h"
#include "ui/module/views/widgets/dialogs/testing/dialog_forms.h"

namespace {

using ui::Point;
using ui::Rect;
using Finder = ui::testing::Finder;
using Posts = std::vector<std::pair<std::string, const void*>>;
namespace d = zez1800::dialogs;

// Gives every test an idle window and a log of the posts made since SetUp. The log is what the
// tests compare, so each entry keeps the raw object pointer: a post by the right name but from the
// wrong control fails.
struct uim_dialog_widgets : ::testing::Test {
    ui::testing::Driver driver;
    std::shared_ptr<ui::Window> window;
    // Grows until take() empties it; the pointers are compared, not followed.
    Posts posts;

    void SetUp() override {
        // A fatal assertion, since the widgets built later take resources from this bundle and
        // their failures would hide the real cause.
        ASSERT_TRUE(uim::frameworkBundle()) << "the framework's bundle is not beside its library";
        window = std::make_shared<ui::Window>(Rect(100, 100, 440, 320), ui::TitledWindowMask);
        window->makeKeyAndOrderFront();
        // Lets the window finish appearing before the observer is added, so its start-up posts
        // stay out of the log.
        driver.runUntilIdle();
        // Every name but the toolkit's own, with its object.
        ns::NotificationCenter::defaultCenter().addObserver(this, "", nullptr, [this](const ns::Notification& n) {
            // With a start position of 0, rfind matches at the beginning and nowhere else: a name
            // that starts with NS is dropped, one that has NS further on is kept.
            if (n.name.rfind("NS", 0) != 0) posts.emplace_back(n.name, n.object);
        });
    }
    void TearDown() override {
        // The closure writes to this fixture's log, so it has to be gone before the fixture is
        // destroyed.
        ns::NotificationCenter::defaultCenter().removeObserver(this);
        // Undoes what a test changed through the same testing namespace, such as the system
        // version set by the path test.
        sys::testing::resetAll();
    }

    // For controls whose widget was given no rectangle; the overload without a frame leaves the
    // one the widget has set.
    void place(const std::shared_ptr<ui::View>& v, const Rect& frame) {
        v->setFrame(frame);
        window->contentView()->addSubview(v);
        driver.runUntilIdle();
    }
    void place(const std::shared_ptr<ui::View>& v) {
        window->contentView()->addSubview(v);
        driver.runUntilIdle();
    }
    // A null target view means window coordinates, which is what the driver's clicks and drags
    // take.
    static Point in(ui::View& v, const Point& p) { return v.convertPointToView(p, nullptr); }
    // Each click a second after the last, so that none is taken as a double click.
    void click(const Point& p) {
        driver.advance(1.0);
        driver.click(window.get(), p);
    }
    void click(ui::View* v) { click(Finder::centre(v)); }
    void choose(ui::PopUpButton* p, int index) {
        driver.advance(1.0);
        driver.choose(p, index);
    }
    // Types into the field and ends editing with return.
    void typeInto(ui::TextField* f, const std::string& text) {
        // The click gives the field the keyboard focus and so begins the editing; rows that type
        // expect the begin-edit post from here.
        click(f);
        driver.type(text);
        driver.key("\r", 36);
    }
    // Moves the log out and leaves an empty one, so two calls in a row split the posts into before
    // and after.
    Posts take() { return std::exchange(posts, {}); }
    // The preference field and its stepper as the dialog places them.
    void placeFieldStepper(zez1800::dialogs::FieldStepper& w) {
        // The field ends at x 60 and the stepper starts at 62, so a click aimed at one can't land
        // on the other.
        w.setNumberFieldRect(10, 100, 50, 22);
        w.setStepperRect(62, 98, 15, 27);
        place(w.getNumberField());
        place(w.getStepper());
    }
};

// ---- one table over every posting widget ----

// A row: the widget kept alive, the user action, and the posts it must give, in order.
struct Row {
    // Type-erased, so that one Row type serves every widget class; the pointer still destroys the
    // widget by its real type. The raw control pointers in act and expected rely on it.
    std::shared_ptr<void> keep;
    std::function<void()> act;
    // Complete for a row without a slider. A slider row lists just the posts before the first
    // move, and the test adds the rest once it knows how many moves there were.
    Posts expected;
    // Names of the slider's action that the toolkit sends once per move (press, each drag, release).
    const void* slider = nullptr;
};

// Builds the row for a field, stepper and slider that work together. The expected order is the
// press, then the widget's own post from the action, then the end of the cell's tracking, whose
// object is the cell and not the stepper.
template <class Input>
Row stepperRow(uim_dialog_widgets& t, std::shared_ptr<Input> w) {
    w->setAction();
    t.place(w->getNumberTxtF(), Rect(10, 100, 40, 22));
    t.place(w->getStepper(), Rect(52, 98, 15, 27));
    t.place(w->getSlider(), Rect(72, 100, 110, 21));
    // 5 lies inside both ranges this row is used with, 0 to 255 and -127 to 127, so the step isn't
    // swallowed by a limit.
    w->setStringValue(std::string("5"));
    // The slider reads its value from the field, so the controls start in agreement.
    w->getSlider()->takeIntValueFrom(w->getNumberTxtF().get());
    auto* s = w->getStepper().get();
    return {w,
            [&t, s] {
                // The stepper is 27 high, so y 20 is in its upper half, the arrow that counts up.
                t.click(t.in(*s, {7, 20}));
            },
            {{qlcommon::kStepperDown, s},
             {zez1800::kStepperPost, s},
             {zez1800::kStepperCellStopTrackingPost, w->getStepperCell().get()}}};
}

// Covers the slider alone. The number of action posts depends on how the drag is delivered, so the
// row names its slider and the test completes the list from a count.
template <class Input>
Row sliderRow(uim_dialog_widgets& t, std::shared_ptr<Input> w) {
    w->setAction();
    t.place(w->getSlider(), Rect(72, 100, 110, 21));
    auto* s = w->getSlider().get();
    return {w,
            [&t, s] {
                t.driver.advance(1.0);
                // Presses 20 points into the slider and releases at 80 after three moves, which is
                // enough for several continuous actions.
                t.driver.drag(t.window.get(), t.in(*s, {20, 10}), t.in(*s, {80, 10}), 3);
            },
            {{qlcommon::kSliderMove, s}},
            s};
}

// Serves the channel, destination, unit and tone curve pop-ups, which all need setPopupBTAction
// before a choice posts their name. The four titles are mere items here; their wording plays no
// part in the posts.
template <class Popup>
Row channelRow(uim_dialog_widgets& t, std::shared_ptr<Popup> w, const char* name) {
    w->setPopupBTAction();
    for (const char* title : {"Master", "Red", "Green", "Blue"}) w->addPopupItem(title);
    // Starts on item 0 so that choosing item 2 is a real change.
    w->select(0);
    t.place(w->getPopupBT(), Rect(10, 100, 120, 22));
    auto* p = w->getPopupBT().get();
    // The press gives SET_VALUE because the pop-up's notification type is 2; the widget's name
    // comes next and the release post last, all with the pop-up as object.
    return {w, [&t, p] { t.choose(p, 2); }, {{qlcommon::kSetValue, p}, {name, p}, {qlcommon::kControlSetYes, p}}};
}

// The preference pop-ups need no wiring call: their name is posted straight after construction.
// Their press gives a different post from the channel pop-ups', and nothing follows the name.
template <class Popup>
Row prefPopupRow(uim_dialog_widgets& t, std::shared_ptr<Popup> w, const char* name) {
    w->addPopupItemWithTitle("One", 1);
    w->addPopupItemWithTitle("Two", 2);
    t.place(w->getPopupBT(), Rect(10, 100, 120, 26));
    auto* p = w->getPopupBT().get();
    return {w, [&t, p] { t.choose(p, 1); }, {{qlcommon::kPopUpDown, p}, {name, p}}};
}

// The width and height fields post when editing ends, so the row types a digit and return. The
// format is set first because it decides which characters the field lets in.
template <class Field>
Row numberFieldRow(uim_dialog_widgets& t, std::shared_ptr<Field> w, const char* name) {
    w->setNumberFAction();
    w->setNumberFormatForFloat(7);
    t.place(w->getNumberTxtF(), Rect(10, 100, 60, 22));
    auto* f = w->getNumberTxtF().get();
    return {w, [&t, f] { t.typeInto(f, "4"); }, {{qlcommon::kTextBeginEdit, f}, {name, f}}};
}

// Builds a row for a list that posts when an already selected row is clicked. The wiring call
// differs between the two list classes, so the caller passes it in.
template <class List>
Row listRow(uim_dialog_widgets& t, std::shared_ptr<List> w, std::function<void(List&)> wire, const char* name) {
    // Static because the table holds a plain pointer to its data source; the rows then outlive
    // every list built here.
    static zez1800::testing::TextRows rows({"First", "Second", "Third"});
    w->setTableViewRect(0, 0, 146, 76);
    w->endScrollView();
    w->setDataSource(&rows);
    wire(*w);
    w->reloadData();
    // A new list counts row 0 as the last one clicked. With row 0 selected as well, the click
    // below is a repeat on the same row, which is the case that posts.
    w->selectRow(0, false);  // the dialog's own selection
    t.place(w->getScrollView(), Rect(10, 60, 150, 80));
    auto* tv = w->getTableView().get();
    // The deleter owns the widget through its captured copy. When the row goes, it first detaches
    // the data source and then releases the widget; mutable is needed because reset changes that
    // copy.
    return {std::shared_ptr<void>(w.get(),
                                  [w](void*) mutable {
                                      w->setDataSource(nullptr);
                                      w.reset();
                                  }),
            [&t, tv] {
                // Worked out at the moment of the click, when the rows are loaded and the table is
                // in its place.
                const Rect r0 = tv->rectOfRow(0);
                t.click(t.in(*tv, {r0.minX() + 20, r0.midY()}));
            },
            {{name, tv}}};
}

// Covers both controls of a number field with a stepper, the gamma and the lamp time alike. Each
// control posts its own name with itself as object, and neither needs a wiring call.
template <class Pair>
Row gammaRow(uim_dialog_widgets& t, std::shared_ptr<Pair> w, bool stepper, const char* name) {
    t.placeFieldStepper(*w);
    if (stepper) {
        auto* s = w->getStepper().get();
        return {w, [&t, s] { t.click(t.in(*s, {7, 20})); }, {{qlcommon::kStepperDown, s}, {name, s}}};
    }
    auto* f = w->getNumberField().get();
    return {w, [&t, f] { t.typeInto(f, "8"); }, {{qlcommon::kTextBeginEdit, f}, {name, f}}};
}

// A click in the middle of a graph gives two posts on the press, both with the graph view as
// object.
template <class Graph>
Row graphRow(uim_dialog_widgets& t, std::shared_ptr<Graph> w) {
    w->setGraphViewRect(10, 10, 150, 150);
    t.place(w->getGraphView());
    auto* v = w->getGraphView().get();
    return {w, [&t, v] { t.click(v); }, {{qlcommon::kControlYes, v}, {qlcommon::kDlgMouseDown, v}}};
}

// Runs each row in the same window: clear it, build the widget, drop the posts of the building,
// act, and compare the whole log. Comparing the whole log also catches a post too many, which a
// search for the expected name would miss.
TEST_F(uim_dialog_widgets, EveryPostingWidgetPostsExactlyItsNamesInOrderWithTheInnerControl) {
    using namespace zez1800::dialogs;
    // Each case is a function and not a finished Row, so its widget is made after the previous
    // one's views have left the window.
    const std::vector<std::pair<const char*, std::function<Row()>>> cases = {
        {"ThresholdInput stepper", [&] { return stepperRow(*this, std::make_shared<ZEZ1800_UI_ThresholdInput>()); }},
        {"ThresholdInput slider", [&] { return sliderRow(*this, std::make_shared<ZEZ1800_UI_ThresholdInput>()); }},
        {"ToneBCInput stepper", [&] { return stepperRow(*this, std::make_shared<ZEZ1800_UI_ToneBCInput>()); }},
        {"ToneBCInput slider", [&] { return sliderRow(*this, std::make_shared<ZEZ1800_UI_ToneBCInput>()); }},
        {"ThresholdGraph", [&] { return graphRow(*this, std::make_shared<ZEZ1800_UI_ThresholdGraph>()); }},
        {"ToneBCGraph", [&] { return graphRow(*this, std::make_shared<ZEZ1800_UI_ToneBCGraph>()); }},
        {"HistogramGraph", [&] { return graphRow(*this, std::make_shared<ZEZ1800_UI_HistogramGraph>()); }},
        {"FinalReviewGraph", [&] { return graphRow(*this, std::make_shared<ZEZ1800_UI_FinalReviewGraph>()); }},
        {"ToneBCChannel",
         [&] { return channelRow(*this, std::make_shared<ZEZ1800_UI_ToneBCChannel>(), kChannelChangePost); }},
        {"HistoChannel",
         [&] { return channelRow(*this, std::make_shared<ZEZ1800_UI_HistoChannel>(), kChannelChangePost); }},
        {"FinalChannel",
         [&] { return channelRow(*this, std::make_shared<ZEZ1800_UI_FinalChannel>(), kChannelChangePost); }},
        {"ToneCrvPopup",
         [&] {
             // Kept in a variable because two of the expected posts have the widget itself as
             // object, not its pop-up.
             auto w = std::make_shared<ZEZ1800_UI_ToneCrvPopup>();
             Row row = channelRow(*this, w, kToneCrvChangePost);
             // Position 2 is after SET_VALUE and the widget's name and before the release post.
             // The full order is therefore press, curve change, crop request, histogram request,
             // release.
             row.expected.insert(row.expected.begin() + 2,
                                 {{kRemakeCropFromCorrectionDlgPost, w.get()}, {kDrawHistgram, w.get()}});
             return row;
         }},
        {"OUT_DestinationPopup",
         [&] { return channelRow(*this, std::make_shared<ZEZ1800_UI_OUT_DestinationPopup>(), kDestChangePost); }},
        {"OUT_UnitPopup",
         [&] { return channelRow(*this, std::make_shared<ZEZ1800_UI_OUT_UnitPopup>(), kUnitChangePost); }},
        {"OUT_OutputSizeWidth",
         [&] { return numberFieldRow(*this, std::make_shared<ZEZ1800_UI_OUT_OutputSizeWidth>(), kWidthChangePost); }},
        {"OUT_OutputSizeHeight",
         [&] { return numberFieldRow(*this, std::make_shared<ZEZ1800_UI_OUT_OutputSizeHeight>(), kHeightChangePost); }},
        {"OUT_PrintListView",
         [&] {
             // The list type is spelled out because a lambda can't be used to deduce the parameter
             // of a std::function; once the type is fixed, the lambda converts.
             return listRow<ZEZ1800_UI_OUT_PrintListView>(
                 *this, std::make_shared<ZEZ1800_UI_OUT_PrintListView>(10, 60, 150, 80),
                 [](ZEZ1800_UI_OUT_PrintListView& l) { l.setPrintListAction(); }, kPrintListSelectPost);
         }},
        {"OUT_ScrenDispView",
         [&] {
             return listRow<ZEZ1800_UI_OUT_ScrenDispView>(
                 *this, std::make_shared<ZEZ1800_UI_OUT_ScrenDispView>(10, 60, 150, 80),
                 [](ZEZ1800_UI_OUT_ScrenDispView& l) { l.setScreenDispListAction(); }, kScreenDispListSelectPost);
         }},
        {"PREF_ADFDocSizePopUp",
         [&] {
             return prefPopupRow(*this, std::make_shared<ZEZ1800_UI_PREF_ADFDocSizePopUp>(), kPrefADFDocSizeChangePost);
         }},
        {"PREF_ADFDocSizeDuplexPopUp",
         [&] {
             return prefPopupRow(*this, std::make_shared<ZEZ1800_UI_PREF_ADFDocSizeDuplexPopUp>(),
                                 kPrefADFDocSizeDuplexChangePost);
         }},
        {"PREF_InputPopupButton",
         [&] {
             return prefPopupRow(*this, std::make_shared<ZEZ1800_UI_PREF_InputPopupButton>(),
                                 kPrefInputProfileChangePost);
         }},
        {"PREF_OutputPopupButton",
         [&] {
             return prefPopupRow(*this, std::make_shared<ZEZ1800_UI_PREF_OutputPopupButton>(),
                                 kPrefOutputProfileChangePost);
         }},
        {"PREF_CalibrationPopupButton",
         [&] {
             return prefPopupRow(*this, std::make_shared<ZEZ1800_UI_PREF_CalibrationPopupButton>(),
                                 kPrefCalibrationChangePost);
         }},
        {"PREF_ColorSetting",
         [&] {
             auto w = std::make_shared<ZEZ1800_UI_PREF_ColorSetting>();
             w->setRecommend("Recommended", 10, 140, 150, 18);
             w->setColorSync("ColorSync", 10, 120, 150, 18);
             w->setNone("None", 10, 100, 150, 18);
             // Selects the first control, so the click on the second one is a change of choice.
             w->selectItemAtIndex(0);
             // The three choices are separate controls, so each has to be put in the window by
             // itself.
             for (const auto& c : {w->getRecommend(), w->getColorSync(), w->getNone()}) place(c);
             auto* c = w->getColorSync().get();
             return Row{w,
                        [this, c] {
                            // Near the left edge and at half of the height of 18, which is where
                            // the radio button sits.
                            click(in(*c, {8, 9}));
                        },
                        {{qlcommon::kRadioDown, c}, {kPrefColorSettingChangePost, w.get()}}};
         }},
        {"PREF_MonitorGammaTextF stepper",
         [&] {
             return gammaRow(*this, std::make_shared<ZEZ1800_UI_PREF_MonitorGammaTextF>(), true,
                             kPrefMonitorGanmaStepperPost);
         }},
        {"PREF_MonitorGammaTextF field",
         [&] {
             return gammaRow(*this, std::make_shared<ZEZ1800_UI_PREF_MonitorGammaTextF>(), false,
                             kPrefMonitorGanmaTextFPost);
         }},
        {"PREF_LampOffTimeTextF stepper",
         [&] {
             return gammaRow(*this, std::make_shared<ZEZ1800_UI_PREF_LampOffTimeTextF>(), true,
                             kPrefLampOffTimeStepperPost);
         }},
        {"PREF_LampOffTimeTextF field",
         [&] {
             return gammaRow(*this, std::make_shared<ZEZ1800_UI_PREF_LampOffTimeTextF>(), false,
                             kPrefLampOffTimeChangePost);
         }},
    };
    for (const auto& [name, build] : cases) {
        SCOPED_TRACE(name);
        // Iterates over a copy, because removing a view changes the list that subviews() refers
        // to.
        for (const auto& v : std::vector<std::shared_ptr<ui::View>>(window->contentView()->subviews()))
            v->removeFromSuperview();
        // Takes the keyboard focus from a field of the previous row, so that its editing doesn't
        // run on into this one.
        window->makeFirstResponder(nullptr);
        Row row = build();
        // Counts the slider's real actions; the expected list is built from this number instead of
        // a guess about the driver.
        int sliderActions = 0;
        if (auto* s = static_cast<const ui::Slider*>(row.slider)) {
            auto* slider = const_cast<ui::Slider*>(s);
            // A copy, since setAction below replaces the action it was read from and the wrapper
            // still has to call it.
            const ui::Action inner = *slider->action();
            // Keeps the original name and calls the original function after counting, so the
            // widget behaves as it did without the wrapper.
            slider->setAction({inner.name, [inner, &sliderActions](ui::Responder* sender) {
                                   ++sliderActions;
                                   inner.fn(sender);
                               }});
        }
        // Drops whatever the building and placing posted; from here on the log belongs to the user
        // action.
        take();
        row.act();
        // Gives delayed work a second to run, so a late extra post would be in the log too.
        driver.advance(1.0);
        Posts expected = row.expected;
        if (row.slider) {
            // A continuous slider acts at the press, at each move and at the release: one post
            // each; the cell ends its tracking before the release's action.
            EXPECT_GE(sliderActions, 3);
            // Adds one post fewer than there were actions, as the last one comes after the end of
            // tracking. With 5 actions the list is the press, 4 slider posts, the end of tracking
            // and the fifth slider post.
            for (int i = 0; i + 1 < sliderActions; ++i) expected.emplace_back(zez1800::kSliderPost, row.slider);
            expected.emplace_back(zez1800::kSliderCellStopTrackingPost,
                                  static_cast<const ui::Slider*>(row.slider)->cell());
            expected.emplace_back(zez1800::kSliderPost, row.slider);
        }
        // Names, objects and order must all agree, and the lengths as well.
        EXPECT_EQ(take(), expected);
    }
}

// ---- threshold ----

bool accepts(const ui::TextField& f, const std::string& text) {
    return f.textFieldCell()->formatter()->isPartialStringValid(text, nullptr, nullptr);
}

// The graph in the window, its draw operations sorted by what they are.
struct uim_dialog_widgets_threshold : uim_dialog_widgets {
    // 255 wide, so that even level 3 leaves room for the shading.
    static constexpr double kX = 10, kY = 10, kW = 255, kH = 150;
    // Held by the fixture, so the view in the window has its widget for the whole test.
    ZEZ1800_UI_ThresholdGraph graph;

    // The base comes first, because place() needs the window it creates.
    void SetUp() override {
        uim_dialog_widgets::SetUp();
        graph.setGraphViewRect(kX, kY, kW, kH);
        place(graph.getGraphView());
    }
    struct Drawn {
        std::vector<ui::DrawOp> bars, marker, shading;
    };
    // Draws the graph once and sorts the operations by kind and colour: half-transparent black
    // fills are the shading, red strokes the marker, black strokes of width 1 the bars. Anything
    // else, such as a background or a frame, is left out.
    Drawn draw() {
        // Has to exist before display(), as it gathers what is drawn during its lifetime.
        ui::testing::DrawRecorder rec;
        // Asks for a redraw first, so that display() has something to do even when nothing else
        // has marked the view.
        graph.updateDisplay();
        graph.getGraphView()->display();
        Drawn d;
        for (const ui::DrawOp& op : rec.ops()) {
            if (op.kind == "fill" && op.color == ui::Color::colorWithCalibratedWhite(0, 0.5))
                d.shading.push_back(op);
            else if (op.kind == "stroke" && op.color == ui::Color::redColor())
                d.marker.push_back(op);
            else if (op.kind == "stroke" && op.color == ui::Color::blackColor() && op.lineWidth == 1)
                d.bars.push_back(op);
        }
        return d;
    }
    // The histogram's counts.
    std::vector<std::int32_t> counts() const {
        const std::int32_t* h = graph.getGraphView()->histogram();
        // Copies the 256 counts, so a result stays as it was when the next image is set.
        return {h, h + 256};
    }
};

// Checks both ends of the clamp and a value in between. The shading starts 1 point from the left
// edge and ends 1 point before the marker: at threshold 128 it runs from 1 to 127, and at 0, drawn
// as level 3, from 1 to 2.
TEST_F(uim_dialog_widgets_threshold, TheMarkerStaysWithinLevels3To253AndTheShadingEndsOnePointLeftOfIt) {
    const struct {
        std::int32_t threshold;
        int level;
    } cases[] = {{0, 3}, {1, 3}, {2, 3}, {3, 3}, {128, 128}, {253, 253}, {254, 253}, {255, 253}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.threshold);
        graph.setThreshold(c.threshold);
        const Drawn d = draw();
        ASSERT_EQ(d.marker.size(), 1u);
        // With a width of 255 one level is one point, so x equals the level.
        const double x = kW / 255 * c.level;
        // The middle is used because the bounds of a stroke include its line width.
        EXPECT_NEAR(d.marker[0].bounds.midX() - kX, x, 1e-9);
        ASSERT_EQ(d.shading.size(), 1u);
        EXPECT_NEAR(d.shading[0].bounds.minX() - kX, 1, 1e-9);
        EXPECT_NEAR(d.shading[0].bounds.maxX() - kX, x - 1, 1e-9);
    }
}

// Covers what goes into the histogram and how high its bars get. The divisor is the pixel count
// over 50 in whole numbers, but at least 1.
TEST_F(uim_dialog_widgets_threshold, BarsOnlyWithAPreviewScaledByAFiftiethOfThePixels) {
    // One shared first byte, the other two bytes all different: one level, one line cut at the top.
    std::vector<std::uint8_t> px;
    // 400 pixels with 200 as first byte. The second and third bytes run through all values, so
    // counting them by mistake would fill other levels.
    for (int i = 0; i < 400; ++i)
        px.insert(px.end(), {200, static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i)});
    graph.setImgData(20, 20, px.data(), px.size());
    const std::vector<std::int32_t> shared = counts();
    EXPECT_EQ(shared[200], 400);
    // 255 of the 256 levels stay empty, so the count has touched level 200 alone.
    EXPECT_EQ(std::count(shared.begin(), shared.end(), 0), 255) << "bytes 2 and 3 share the level of byte 1";
    EXPECT_TRUE(draw().bars.empty()) << "no preview, no bars";
    // Despite its name this call tells the graph whether there is a preview; the same counts are
    // drawn from here on.
    graph.getPreviewInfo(true);
    const Drawn d = draw();
    // The bars are strokes of a single path, so one operation is expected however many levels are
    // filled.
    ASSERT_EQ(d.bars.size(), 1u);
    // The divisor is 400 / 50 = 8, and 400 / 8 gives 50 times the height, far beyond the top edge.
    EXPECT_GE(d.bars[0].bounds.maxY(), kY + kH) << "400 / (400 / 50) times the height: cut at the top";

    // 49 pixels divide by 1: every level that holds a pixel reaches the top.
    std::vector<std::uint8_t> few(49 * 3, 0);
    // Gives the levels 0, 5, 10 up to 240 one pixel each. 49 / 50 is 0 in whole numbers, so
    // without the lower bound of 1 the scaling would divide by zero.
    for (int i = 0; i < 49; ++i) few[i * 3] = static_cast<std::uint8_t>(i * 5);
    graph.setImgData(7, 7, few.data(), few.size());
    const Drawn f = draw();
    ASSERT_EQ(f.bars.size(), 1u);
    // The line ends one point below the top edge, at 10 + 150 - 1 = 159, and half of its width of
    // 1 is added: 159.5.
    EXPECT_NEAR(f.bars[0].bounds.maxY(), kY + kH - 1 + 0.5, 1e-6);
}

// The number of pixels counted is the smaller of width times height and the whole pixels in the
// buffer, and 0 for null pixels or a size that isn't positive.
TEST_F(uim_dialog_widgets_threshold, NullEmptyAndShortBuffersGiveAnEmptyOrPartialHistogram) {
    std::vector<std::uint8_t> px(30 * 3);
    // Pixel n has n in all three bytes, so the counts show exactly how many pixels from the start
    // were read.
    for (std::size_t i = 0; i < px.size(); ++i) px[i] = static_cast<std::uint8_t>(i / 3);
    const std::int32_t big = std::numeric_limits<std::int32_t>::max();
    const struct {
        const char* name;
        std::int32_t w, h;
        const std::uint8_t* data;
        std::size_t length;
        std::size_t counted;  // pixels from the start
    } cases[] = {
        {"whole", 6, 5, px.data(), px.size(), 30},
        {"null pixels", 6, 5, nullptr, px.size(), 0},
        {"0 x 5", 0, 5, px.data(), px.size(), 0},
        {"negative height", 6, -5, px.data(), px.size(), 0},
        {"short buffer: its whole pixels", 6, 5, px.data(), 40, 13},
        {"w x h past 32 bits", big, big, px.data(), px.size(), 30},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Fills the histogram with 30 counts first. A case that should count nothing then shows
        // that the old counts were cleared and not just left alone.
        graph.setImgData(6, 5, px.data(), px.size());  // earlier counts are dropped
        graph.setImgData(c.w, c.h, c.data, c.length);
        std::vector<std::int32_t> want(256, 0);
        for (std::size_t i = 0; i < c.counted; ++i) ++want[px[i * 3]];
        EXPECT_EQ(counts(), want);
    }
}

// Compares the counting function with the plainest possible loop, over lengths where a version
// that works in blocks could lose or repeat pixels.
TEST(uim_dialog_widgets_count, FirstBytesCountAsAPlainLoopOnRandomPixels) {
    std::vector<std::uint8_t> px(3 * 10007);
    // A fixed start value gives the same bytes in every run, so a failure can be repeated.
    std::uint32_t seed = 99;
    // Unsigned arithmetic wraps by definition; the top byte is taken because the low bits of such
    // a generator vary least.
    for (auto& b : px) b = static_cast<std::uint8_t>((seed = seed * 1664525u + 1013904223u) >> 24);
    // Bytes 300 to 2999 are the pixels 100 to 999, which gives 900 equal levels in a row, the case
    // where successive increments hit the same counter.
    std::fill(px.begin() + 300, px.begin() + 3000, std::uint8_t{77});  // a run of one level
    for (std::size_t n :
         {std::size_t{0}, std::size_t{1}, std::size_t{7}, std::size_t{8}, std::size_t{9}, std::size_t{10007}}) {
        SCOPED_TRACE(n);
        std::uint64_t got[256] = {}, want[256] = {};
        d::countFirstBytes(px.data(), n, got);
        for (std::size_t i = 0; i < n; ++i) ++want[px[i * 3]];
        EXPECT_TRUE(std::equal(got, got + 256, want));
    }
}

// Follows one value through the field, stepper and slider: string values and clicks reach all of
// them, while setIntValue changes the field alone.
TEST_F(uim_dialog_widgets, ThresholdInputStopsAt0And255AndItsFieldTakesThreeDigits) {
    ZEZ1800_UI_ThresholdInput w;
    w.setAction();
    w.setNumberTxtFRect(10, 100, 40, 22);
    w.setStepperRect(52, 98, 15, 27);
    w.setSliderRect(72, 100, 110, 21);
    for (const auto& v : std::vector<std::shared_ptr<ui::View>>{w.getNumberTxtF(), w.getStepper(), w.getSlider()})
        place(v);
    const Point up = in(*w.getStepper(), {7, 20}), down = in(*w.getStepper(), {7, 5});
    // The string sets the stepper too; otherwise three clicks couldn't bring it to 255. The first
    // click reaches the limit and the other two must leave it there.
    w.setStringValue(std::string("254"));
    for (int i = 0; i < 3; ++i) click(up);
    EXPECT_EQ(w.getStepper()->intValue(), 255) << "no wrap";
    EXPECT_EQ(w.getIntValue(), 255);
    EXPECT_EQ(w.getSlider()->intValue(), 255) << "field, slider and stepper agree";
    // The same at the lower end: 1 goes to 0 and stays, where a wrapping stepper would jump to
    // 255.
    w.setStringValue(std::string("1"));
    for (int i = 0; i < 3; ++i) click(down);
    EXPECT_EQ(w.getStepper()->intValue(), 0);
    EXPECT_EQ(w.getStringValue(), "0");
    EXPECT_EQ(w.getSlider()->intValue(), 0);
    // Puts a second between the last click and the press, so the two aren't taken together as a
    // double click.
    driver.advance(1.0);
    driver.hold(window.get(), up, 2.0);
    EXPECT_GT(w.getStepper()->intValue(), 1) << "holding repeats";
    EXPECT_EQ(w.getIntValue(), w.getStepper()->intValue());

    // Written to the field alone, so the stepper and slider still hold what the long press left.
    w.setIntValue(42);
    EXPECT_EQ(w.getStringValue(), "42");
    EXPECT_NE(w.getStepper()->intValue(), 42) << "setIntValue leaves the stepper";
    EXPECT_NE(w.getSlider()->intValue(), 42) << "and the slider";
    // No string means no change, which differs from an empty string: that one clears the field, as
    // used further down.
    w.setStringValue(std::nullopt);
    EXPECT_EQ(w.getStringValue(), "42");

    const auto& f = *w.getNumberTxtF();
    // 999 passes although the range ends at 255, because the formatter checks digits and length
    // while typing.
    for (const char* ok : {"", "0", "255", "999"}) EXPECT_TRUE(accepts(f, ok)) << ok;
    for (const char* bad : {"1234", "-", "-1", ".", "1.5", "a"}) EXPECT_FALSE(accepts(f, bad)) << bad;
    // Emptied first so that the typed digits are the whole text.
    w.setStringValue(std::string(""));
    typeInto(w.getNumberTxtF().get(), "1234");
    EXPECT_EQ(w.getStringValue(), "123") << "a fourth character is refused";
    EXPECT_EQ(w.getTitleTxt()->autoresizingMask(), unsigned(ui::ViewMinYMargin));
}

// ---- tone ----

TEST_F(uim_dialog_widgets, ChannelPopupsSelectOnlyTheirItemsAndAddAtTheEnd) {
    ZEZ1800_UI_ToneBCChannel gray;
    EXPECT_EQ(gray.addPopupItem("Gray"), 0) << "on an empty pop-up";
    gray.select(0);
    // One item means index 0 is the sole valid one; each of these leaves it selected.
    for (int i : {1, 2, 3}) {
        gray.select(i);
        EXPECT_EQ(gray.selected(), 0) << i;
    }
    // Plain pointers, because an initializer list can't give up its elements by move.
    for (auto* colour : std::initializer_list<d::ChannelPopup*>{
             new ZEZ1800_UI_ToneBCChannel, new ZEZ1800_UI_HistoChannel, new ZEZ1800_UI_FinalChannel}) {
        // Takes over the widget at once, so it is released at the end of its turn even if a check
        // fails.
        std::unique_ptr<d::ChannelPopup> keep(colour);
        for (const char* t : {"Master", "Red", "Green", "Blue"}) colour->addPopupItem(t);
        colour->select(3);
        EXPECT_EQ(colour->selected(), 3);
        EXPECT_EQ(colour->getPopupBT()->titleOfSelectedItem(), "Blue");
        EXPECT_EQ(colour->addPopupItem("Extra"), 4) << "on four items";
        // There are five items now, 0 to 4, so 5 is the first index outside.
        colour->select(5);
        EXPECT_EQ(colour->selected(), 3) << "beyond the items";
        colour->select(-1);
        EXPECT_EQ(colour->selected(), -1);
    }
    EXPECT_EQ(gray.getTitleTxt()->autoresizingMask(), unsigned(ui::ViewMinYMargin));
    // The histogram channel is made with mask 0, which leaves the label's mask untouched.
    EXPECT_EQ(ZEZ1800_UI_HistoChannel().getTitleTxt()->autoresizingMask(), 0u);
    EXPECT_EQ(gray.getPopupBT()->notificationType(), 2);
}

// The lookup goes by the number attached to an item, not by its index, and a number that no
// enabled item has clears the selection.
TEST_F(uim_dialog_widgets, PresetPopupSelectsTheFirstEnabledItemWithTheNumber) {
    ZEZ1800_UI_ToneCrvPopup w;
    // addPopupItem returns the new item's index, so each number goes to the item just added.
    for (int i = 0; i < 6; ++i) w.setRepresentedNumberAtIndex(w.addPopupItem("Curve " + std::to_string(i)), i);
    // Six items end at index 5, so 6 is the nearest index that must be ignored.
    w.setRepresentedNumberAtIndex(6, 9);  // outside the items: ignored
    w.setRepresentedNumberAtIndex(-1, 9);
    w.selectAtRepresentedNumber(3);
    EXPECT_EQ(w.selected(), 3);
    // The selection is 3 before this lookup; getting -1 shows that a failed lookup doesn't keep
    // the old choice.
    w.getPopupBT()->itemAtIndex(5)->setEnabled(false);
    w.selectAtRepresentedNumber(5);
    EXPECT_EQ(w.selected(), -1) << "a disabled item is never selected";
    // Items 2 and 4 now both carry the number 2, and the search from the front finds item 2.
    w.setRepresentedNumberAtIndex(4, 2);
    w.selectAtRepresentedNumber(2);
    EXPECT_EQ(w.selected(), 2) << "the lower index of two";
    w.selectAtRepresentedNumber(9);
    EXPECT_EQ(w.selected(), -1);
    // The userInfo of the re-correction request.
    w.setPopupBTAction();
    cf::Dictionary info = cf::Dictionary::null();
    // Registered for this widget as the object, so the same name posted by another sender wouldn't
    // fill info.
    ns::NotificationCenter::defaultCenter().addObserver(this, d::kRemakeCropFromCorrectionDlgPost, &w,
                                                        [&info](const ns::Notification& n) { info = n.userInfo; });
    // Called directly, without a click; the observer runs within the post, so info is filled when
    // the call returns.
    w.ToneCrvPopupAction();
    EXPECT_EQ(info.get(d::kModule).stringValue(), d::kUpdateImageSetSelectByPreview);
}

// The same kind of input as the threshold's, but for -127 to 127: its formatter lets in a minus at
// the front and, with it, a fourth character.
TEST_F(uim_dialog_widgets, BrightnessInputTakesALeadingMinusAndStopsAt127Below) {
    ZEZ1800_UI_ToneBCInput w;
    w.setAction();
    w.setNumberTxtFRect(10, 100, 40, 22);
    w.setStepperRect(52, 98, 15, 27);
    place(w.getNumberTxtF());
    place(w.getStepper());
    const auto& f = *w.getNumberTxtF();
    // A lone minus has to pass, or a negative number could never be typed.
    for (const char* ok : {"-", "-127", "-1", "127", "999"}) EXPECT_TRUE(accepts(f, ok)) << ok;
    for (const char* bad : {"1-", "1.5", "-1270", "12345", "+1"}) EXPECT_FALSE(accepts(f, bad)) << bad;
    w.setStringValue(std::string("-126"));
    // The first click goes from -126 to -127 and the other two stay at the limit.
    for (int i = 0; i < 3; ++i) click(in(*w.getStepper(), {7, 5}));
    EXPECT_EQ(w.getStepper()->intValue(), -127);
    EXPECT_EQ(w.getStringValue(), "-127");
    EXPECT_EQ(w.getTitleTxt()->autoresizingMask(), unsigned(ui::ViewMaxYMargin));
}

// The counts come from stored settings and are used with arrays of 15 points for each of the 4
// channels, so a count outside 0 to 15 would lead past the end.
TEST_F(uim_dialog_widgets, CurveCountsFromSettingsAreClampedToTheFifteenSlots) {
    ZEZ1800_UI_ToneCurveGraph curve;
    const std::int32_t counts[4] = {40, -1, 15, 3};
    curve.setUserCurveCount(counts);
    const std::int32_t* got = curve.getUserCurvePointCount();
    EXPECT_EQ(std::vector<std::int32_t>(got, got + 4), (std::vector<std::int32_t>{15, 0, 15, 3}));
    curve.setUserCurveCount(nullptr);
    EXPECT_EQ(curve.getUserCurvePointCount()[0], 15) << "nothing given, nothing changed";
    TagPoint points[4][15] = {};
    // The last slot of a channel, to show that the whole array is taken over.
    points[2][14] = {200, 100};
    curve.setUserCurvePoint(points);
    EXPECT_EQ(curve.getUserCurvePoint()[2][14], (TagPoint{200, 100}));
    // The caller's array may go away after the call, since the graph has its own.
    EXPECT_NE(static_cast<void*>(curve.getUserCurvePoint()), static_cast<void*>(points)) << "copied in";
}

// ---- histogram and final review ----

TEST_F(uim_dialog_widgets, GraphSettersWaitForUpdateDisplayAndTheZoomHidesAlone) {
    zez1800::testing::HistogramForm form(true);
    place(form.view);
    // Draws everything once, which clears the redraw flags; without this the checks below would
    // fail from the start.
    window->display();
    for (ui::View* v : {static_cast<ui::View*>(form.histogram.getGraphView().get()),
                        static_cast<ui::View*>(form.finalReview.getGraphView().get()),
                        static_cast<ui::View*>(form.zoom.getZoomView().get())}) {
        EXPECT_FALSE(v->needsDisplay());
    }
    form.histogram.setBlackPoint(50, 0, 0, 0);
    form.histogram.setImgData(80, 60, form.pixels.data(), form.pixels.size());
    form.finalReview.setToneSelectTable(4, 0, 0, 0);
    form.zoom.setRGB(1, 2, 3);
    EXPECT_FALSE(form.histogram.getGraphView()->needsDisplay());
    EXPECT_FALSE(form.finalReview.getGraphView()->needsDisplay());
    EXPECT_FALSE(form.zoom.getZoomView()->needsDisplay());
    form.histogram.updateDisplay();
    form.finalReview.updateDisplay();
    form.zoom.updateDisplay();
    EXPECT_TRUE(form.histogram.getGraphView()->needsDisplay());
    EXPECT_TRUE(form.finalReview.getGraphView()->needsDisplay());
    EXPECT_TRUE(form.zoom.getZoomView()->needsDisplay());

    // Shown first, so that the hidden state found afterwards is known to come from the second
    // call.
    form.zoom.setHidden(false);
    form.zoom.setHidden(true);
    EXPECT_TRUE(form.zoom.getZoomView()->isHidden());
    EXPECT_FALSE(form.finalReview.getGraphView()->isHidden());
    EXPECT_FALSE(form.finalChannel.getPopupBT()->isHidden());
    EXPECT_EQ(form.finalReview.superview(), form.view.get());
}

// ---- read-outs and title ----

std::vector<std::string> texts(const ui::View& v) {
    std::vector<std::string> out;
    for (const auto& s : v.subviews()) {
        if (auto* f = dynamic_cast<ui::TextField*>(s.get())) out.push_back(f->stringValue());
    }
    return out;
}

// The two numbers after the frame choose the layout: 0 or 1 for histogram or final review, then 0
// or 1 for colour or gray. That gives 6 and 2 labels for the histogram and 14 and 6 for the final
// review, and setters for labels a layout lacks do nothing.
TEST_F(uim_dialog_widgets, ReadOutsHaveOnlyTheLabelsOfTheirLayout) {
    ZEZ1800_FRPixelValueView grayHisto(Rect(0, 0, 40, 19), 0, 1);
    ASSERT_EQ(grayHisto.subviews().size(), 2u);
    grayHisto.setOriginTitle("O");
    // This layout has no after value and no red, so the two labels stay empty.
    grayHisto.afterGrayValueSet("9");
    grayHisto.setRedTitle("R");
    grayHisto.redValueSet("1");
    EXPECT_EQ(texts(grayHisto), (std::vector<std::string>{"", ""}));
    grayHisto.setGrayTitle("K");
    grayHisto.grayValueSet("140");
    EXPECT_EQ(texts(grayHisto), (std::vector<std::string>{"K", "140"}));
    // Clearing the colour values empties the gray value as well, but keeps the title.
    grayHisto.colorValueClean();
    EXPECT_EQ(texts(grayHisto), (std::vector<std::string>{"K", ""}));

    ZEZ1800_FRPixelValueView colourFinal(Rect(0, 0, 122, 80), 1, 0);
    // Seven labels before and seven after the correction: a header, then a title and a value for
    // each of three colours. The second half therefore starts at index 7.
    ASSERT_EQ(colourFinal.subviews().size(), 14u);
    colourFinal.setRedTitle("R:");
    const auto& sv = colourFinal.subviews();
    // Header, red title, red value, ...: the red titles are the 2nd and the 9th label.
    EXPECT_EQ(static_cast<ui::TextField*>(sv[1].get())->stringValue(), "R:");
    EXPECT_EQ(static_cast<ui::TextField*>(sv[8].get())->stringValue(), "R:");
    EXPECT_EQ(sv[9]->frame(), Rect(73, 45, 28, 14)) << "the after red value";
    EXPECT_EQ(sv[7]->frame(), Rect(53, 60, 53, 19)) << "the after header";
    for (const auto& f : sv) {
        auto* t = static_cast<ui::TextField*>(f.get());
        EXPECT_FALSE(t->isEditable());
        EXPECT_FALSE(t->isBezeled());
        EXPECT_EQ(t->font().pointSize(), 10);
    }

    // The other class has the same 14 labels, but its after column lies 15 points further right:
    // 88 against 73 and 68 against 53.
    UIM360_FRPixelValueView older(Rect(0, 0, 140, 80), 0);
    ASSERT_EQ(older.subviews().size(), 14u);
    EXPECT_EQ(older.subviews()[9]->frame(), Rect(88, 45, 28, 14));
    EXPECT_EQ(older.subviews()[7]->frame().minX(), 68);

    ZEZ1800_FRPixelValueView grayFinal(Rect(0, 0, 122, 40), 1, 1);
    // Twice a header, a title and a value.
    ASSERT_EQ(grayFinal.subviews().size(), 6u);
    grayFinal.grayValueSet("1");
    grayFinal.afterGrayValueSet("2");
    // Empties the value before and the one after together; the titles were never set, so all six
    // texts are empty.
    grayFinal.grayValueClean();
    EXPECT_EQ(texts(grayFinal), (std::vector<std::string>(6, "")));
    ZEZ1800_FRPixelValueView colourHisto(Rect(0, 0, 160, 19), 0, 0);
    ASSERT_EQ(colourHisto.subviews().size(), 6u);
    // Without headers the six labels are three pairs, so index 5 is the last value.
    EXPECT_EQ(colourHisto.subviews()[5]->frame(), Rect(118, 5, 28, 14));
}

// A title view asks by notification which bundle to use and looks its caption up there. The test
// plays the part of the answering side with a fixture bundle.
TEST_F(uim_dialog_widgets, WindowTitleFromTheUserInterfaceTableOrNone) {
    auto bundle = cf::Bundle::open(std::string(QL_TEST_DIR) + "/testdata/DialogFixture.plugin");
    ASSERT_NE(bundle, nullptr);
    // Registered so that the identifier given in the answer below can be resolved to this bundle.
    cf::Bundle::registerBundle(bundle);
    std::vector<const void*> askers;
    ns::NotificationCenter::defaultCenter().addObserver(
        this, uim::kGetDSBundleLocalizePost, nullptr, [&askers](const ns::Notification& n) {
            askers.push_back(n.object);
            // The asker sends a carrier along in the userInfo and reads it after the post returns,
            // so the answer must be written within the observer.
            if (auto carrier = n.userInfo.get(uim::kSetToLC).objectAs<ZEZ1800_QLLocalizedBundle>())
                carrier->setLocalizedBundleStr(std::string("com.pelva.quillora.test.dialog-fixture"));
        });
    ZEZ1800_WindowTitleView known(Rect(30, 401, 190, 12), "TONECURVE_CAPTION");
    // A key that the table doesn't have must give the text none and not the key itself.
    ZEZ1800_WindowTitleView missing(Rect(30, 401, 190, 12), "NO_SUCH_CAPTION");
    EXPECT_EQ(known.getTitle()->stringValue(), "Fixture: Tone Curve");
    EXPECT_EQ(missing.getTitle()->stringValue(), "none");
    // Each title asks exactly once, with itself as the object.
    EXPECT_EQ(askers, (std::vector<const void*>{&known, &missing}));
    // The label's size is its own: it is 200 wide although the view is 190.
    EXPECT_EQ(known.getTitle()->frame(), Rect(0, 1, 200, 12));
    EXPECT_EQ(known.getTitle()->superview(), &known);
}

// ---- settings ----

std::vector<std::string> tabOrder(std::int32_t preview, std::int32_t scan, std::int32_t colour, std::int32_t scanner) {
    ZEZ1800_UI_PREF_TabView tabs(Rect(0, 0, 300, 200));
    tabs.setPreviewTabViewLabel("preview");
    tabs.setScanTabViewLabel("scan");
    tabs.setColorSettingTabViewLabel("colour");
    tabs.setScannerTabViewLabel("scanner");
    tabs.setTabViewItemIndex(preview, scan, colour, scanner);
    std::vector<std::string> out;
    for (int i = 0; i < tabs.getTabView()->numberOfTabViewItems(); ++i)
        out.push_back(tabs.getTabView()->tabViewItemAtIndex(i)->label());
    return out;
}

TEST_F(uim_dialog_widgets, TabsFollowTheirPositions) {
    using V = std::vector<std::string>;
    // The scanner tab has position 0 and so comes first, followed by the others at 1, 2 and 3.
    EXPECT_EQ(tabOrder(1, 2, 3, 0), (V{"scanner", "preview", "scan", "colour"}));
    EXPECT_EQ(tabOrder(0, 1, 2, 3), (V{"preview", "scan", "colour", "scanner"}));
    // Colour and scanner share 0, preview and scan share 1; within a tie the order is preview,
    // scan, colour, scanner.
    EXPECT_EQ(tabOrder(1, 1, 0, 0), (V{"colour", "scanner", "preview", "scan"})) << "ties in the fixed order";
    // Scan at 4 and colour at -1 drop out, and the remaining two close up.
    EXPECT_EQ(tabOrder(0, 4, -1, 1), (V{"preview", "scanner"})) << "outside 0 ... 3: left out";
    ZEZ1800_UI_PREF_TabView tabs(Rect(0, 0, 300, 200));
    EXPECT_EQ(tabs.getTabView()->frame(), Rect(0, 0, 300, 200));
}

// The three controls are separate, so the widget itself has to clear the others when one is
// selected.
TEST_F(uim_dialog_widgets, ColourSettingKeepsAtMostOneControlSelected) {
    ZEZ1800_UI_PREF_ColorSetting w;
    w.selectItemAtIndex(1);  // no control yet: nothing happens
    EXPECT_EQ(w.selectedItemIndex(), -1);
    w.setRecommend("Recommended", 10, 60, 150, 18);
    w.setColorSync("ColorSync", 10, 40, 150, 18);
    w.setNone("None", 10, 20, 150, 18);
    EXPECT_EQ(w.selectedItemIndex(), -1) << "each allows an empty selection";
    // An index past the end means the last control, here 2.
    w.selectItemAtIndex(5);
    EXPECT_EQ(w.selectedItemIndex(), 2);
    EXPECT_EQ(w.getRecommend()->selectedCell(), nullptr);
    w.selectItemAtIndex(0);
    EXPECT_EQ(w.selectedItemIndex(), 0);
    EXPECT_EQ(w.getNone()->selectedCell(), nullptr);
    // Enabling uses the same rule: 7 reaches the last control and leaves the others as they were.
    w.setEnabled(7, false);
    EXPECT_FALSE(w.getNone()->isEnabled());
    EXPECT_TRUE(w.getColorSync()->isEnabled());
    w.setAllHidden(true);
    EXPECT_TRUE(w.getRecommend()->isHidden());
    EXPECT_EQ(w.getColorSyncRect(), Rect(10, 40, 150, 18));
}

// The text always has two decimals, also for a value such as 2.2, and the stepper works on from
// the value that was set.
TEST_F(uim_dialog_widgets, GammaShowsTwoDecimalsAndStepsByAHundredth) {
    ZEZ1800_UI_PREF_MonitorGammaTextF w;
    placeFieldStepper(w);
    w.setDoubleValue(2.2);
    EXPECT_EQ(w.getStringValue(), "2.20");
    // Leaves just the click's posts for the comparison below.
    take();
    click(in(*w.getStepper(), {7, 20}));
    EXPECT_EQ(w.getStringValue(), "2.21");
    EXPECT_EQ(take(), (Posts{{qlcommon::kStepperDown, w.getStepper().get()},
                             {d::kPrefMonitorGanmaStepperPost, w.getStepper().get()}}));
    w.setStringValue(std::nullopt);
    EXPECT_EQ(w.getStringValue(), "2.21") << "a missing string keeps the text";
    w.setStringValue(std::string("9.99"));
    // The first click goes from 9.99 to 10.00, the second must change nothing.
    click(in(*w.getStepper(), {7, 20}));
    click(in(*w.getStepper(), {7, 20}));
    EXPECT_EQ(w.getStringValue(), "10.00") << "stops at 10";
    // The limit is on characters, the point included: 12.34 has five, 123.45 has six.
    EXPECT_TRUE(accepts(*w.getNumberField(), "12.34"));
    EXPECT_FALSE(accepts(*w.getNumberField(), "123.45")) << "five characters";
    EXPECT_FALSE(accepts(*w.getNumberField(), "-1"));
    w.setEnabled(false);
    EXPECT_EQ(w.getTitle()->textColor(), ui::Color::disabledControlTextColor());
    EXPECT_FALSE(w.getStepper()->isEnabled());
}

// setIntValue moves the stepper here, unlike in the threshold input: 52 goes to 56 and 8 to 4 with
// the first click, and two more clicks at each end change nothing.
TEST_F(uim_dialog_widgets, LampTimeStepsByFourBetween4And56WithoutWrapping) {
    ZEZ1800_UI_PREF_LampOffTimeTextF w;
    placeFieldStepper(w);
    w.setIntValue(52);
    for (int i = 0; i < 3; ++i) click(in(*w.getStepper(), {7, 20}));
    EXPECT_EQ(w.getIntValue(), 56);
    w.setIntValue(8);
    for (int i = 0; i < 3; ++i) click(in(*w.getStepper(), {7, 5}));
    EXPECT_EQ(w.getIntValue(), 4);
    EXPECT_FALSE(accepts(*w.getNumberField(), "1.5"));
    EXPECT_TRUE(accepts(*w.getNumberField(), "9999")) << "typed values are the dialog's check";
    // The unit and the title follow the field, both when disabled and when hidden.
    w.setEnabled(false);
    EXPECT_EQ(w.getUnit()->textColor(), ui::Color::disabledControlTextColor());
    w.setHidden(true);
    EXPECT_TRUE(w.getUnit()->isHidden());
    EXPECT_TRUE(w.getTitleF()->isHidden());
}

// A disabled text changes its colour and nothing else; the label itself stays enabled.
TEST_F(uim_dialog_widgets, DisabledTextGreysAndStaysVisible) {
    ZEZ1800_UI_PREF_Text w;
    w.setText("Text", 10, 10, 100, 17);
    w.setEnabled(false);
    EXPECT_EQ(w.getText()->textColor(), ui::Color::disabledControlTextColor());
    EXPECT_FALSE(w.getText()->isHidden());
    EXPECT_TRUE(w.getText()->isEnabled());
    EXPECT_EQ(w.getText()->stringValue(), "Text");
    w.setEnabled(true);
    EXPECT_EQ(w.getText()->textColor(), ui::Color::controlTextColor());
}

// From 10.3 on the field draws a long path with an ellipsis in the middle; before that it scrolls
// and can be selected instead. The stored string is the full path either way.
TEST_F(uim_dialog_widgets, LongPathsShowTheirMiddleTruncatedFrom10_3On) {
    const std::string path = "/Users/someone/Library/Caches/Scanner Driver/Temporary Files/Preview Images";
    const struct {
        // Hexadecimal digits in the order of the version: 0x1030 is 10.3.0, and 0x102F is the
        // highest value below it, so the two pin down the boundary.
        SInt32 version;
        bool truncated;
    } cases[] = {{0x1068, true}, {0x1030, true}, {0x102F, false}, {0x1028, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        // Set before the widget is made, so that every step of its set-up sees the same version.
        sys::testing::setSystemVersion(c.version);
        ZEZ1800_UI_PREF_TempDirTextF w;
        w.setTextFRect(10, 100, 160, 22);
        w.setStringValue(path);
        place(w.getTextF());
        ui::testing::DrawRecorder rec;
        w.getTextF()->display();
        const auto shown = rec.ofKind("text");
        ASSERT_FALSE(shown.empty());
        // The truncation belongs to the drawing; callers who read the field get the path whole.
        EXPECT_EQ(w.getStringValue(), path);
        const std::string& text = shown.front().text;
        if (c.truncated) {
            EXPECT_EQ(text.substr(0, 3), path.substr(0, 3));
            EXPECT_EQ(text.substr(text.size() - 3), path.substr(path.size() - 3));
            EXPECT_NE(text.find("\u2026"), std::string::npos) << text;
            EXPECT_FALSE(w.getTextF()->isSelectable());
        } else {
            EXPECT_EQ(text.find("\u2026"), std::string::npos) << text;
            EXPECT_TRUE(w.getTextF()->isSelectable());
            EXPECT_TRUE(w.getTextF()->textFieldCell()->isScrollable());
        }
        EXPECT_FALSE(w.getTextF()->isEditable());
        EXPECT_FALSE(w.getTextF()->isChangeCursor());
        // A new widget is placed at the same spot for the next version, so this one's field has to
        // leave the window.
        w.getTextF()->removeFromSuperview();
    }
}

// A post needs two things at once: the clicked row is the selected one, and it is also the row
// remembered from the last click. A selection made by the dialog changes the first and not the
// second.
TEST_F(uim_dialog_widgets, AListRepostsOnlyAClickOnTheRowSelectedAtTheLastClick) {
    zez1800::testing::TextRows rows({"First", "Second", "Third"});
    ZEZ1800_UI_OUT_PrintListView list(10, 60, 150, 80);
    list.setTableViewRect(0, 0, 146, 76);
    list.endScrollView();
    list.setDataSource(&rows);
    list.setPrintListAction();
    list.reloadData();
    place(list.getScrollView(), Rect(10, 60, 150, 80));
    auto* tv = list.getTableView().get();
    auto row = [&](int r) {
        const Rect f = tv->rectOfRow(r);
        return in(*tv, {f.minX() + 20, f.midY()});
    };
    // Counts the list's posts since the last call and empties the log, so each check stands for
    // one click.
    auto reposts = [&] {
        int n = 0;
        for (const auto& [name, object] : take()) n += name == d::kPrintListSelectPost && object == tv;
        return n;
    };
    // Row 2 chosen by the dialog: mSelectRow is still 0, so the first click on row 2 posts nothing.
    list.selectRow(2, false);
    take();
    click(row(2));
    EXPECT_EQ(reposts(), 0);
    EXPECT_EQ(list.selectRowAfterLastClick(), 2);
    // The first click made 2 the remembered row, so this second one meets both conditions.
    click(row(2));
    EXPECT_EQ(reposts(), 1) << "the row already selected";
    click(row(1));
    EXPECT_EQ(reposts(), 0) << "a changed selection is the table's own notification";
    list.selectRow(0, false);  // by the dialog: mSelectRow stays 1
    EXPECT_EQ(list.selectRowAfterLastClick(), 1);
    // Row 0 is selected but the remembered row is still 1, so there is no post.
    click(row(0));
    EXPECT_EQ(reposts(), 0);
    // The window goes on holding the table after rows, a local, is gone, so the table must let go
    // of it here.
    list.setDataSource(nullptr);
}

// Two results stand for no number: 0 when nothing is selected and -1 when the selected item has
// none. A caller can't tell the 0 from an item numbered 0.
TEST_F(uim_dialog_widgets, UnitPopupNumbers) {
    ZEZ1800_UI_OUT_UnitPopup w;
    EXPECT_EQ(w.getRepresentedNumber(), 0) << "no selection";
    w.addPopupItem("inch");
    w.addPopupItem("cm");
    w.setRepresentedNumberAtIndex(1, 1);
    w.select(0);
    EXPECT_EQ(w.getRepresentedNumber(), -1) << "an item without a number";
    // Two items end at index 1, so 2 is ignored and item 0 stays selected.
    w.select(2);
    EXPECT_EQ(w.selected(), 0) << "an index equal to the number of items";
    w.selectAtRepresentedNumber(1);
    EXPECT_EQ(w.getRepresentedNumber(), 1);
}

}  // namespace
