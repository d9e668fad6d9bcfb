// The mouse-down gate of every gated control: the announcement, the gate test after it, the base
// handling or the swallowed click, and the views that post on any click.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ns/notification_center.h"
#include "platform/ui/menu.h"
#include "platform/ui/testing/driver.h"
#include "platform/ui/testing/probe_view.h"
#include "ui/controls/no_focus_controls.h"
#include "ui/controls/notification_names.h"
#include "ui/controls/number_fields.h"
#include "ui/controls/pop_up_buttons.h"

namespace {

using ui::Point;
using ui::Rect;
using Log = std::vector<std::string>;

// The names observe() listens for. A notification left out of this list does not reach the log
// through it, so an empty log speaks for these names alone; the window's own mouse-down name is
// observed separately.
constexpr const char* kNames[] = {qlcommon::kButtonDown,  qlcommon::kRadioDown,  qlcommon::kStepperDown,
                                  qlcommon::kTabDown,     qlcommon::kSliderMove, qlcommon::kPopUpDown,
                                  qlcommon::kSetValue,    qlcommon::kControlYes, qlcommon::kControlSetYes,
                                  qlcommon::kDlgMouseDown};

// One gated control in its own window, with what a click on it should look like.
struct Subject {
    std::shared_ptr<ui::View> view;
    // The setters differ in name from class to class (setDownOnOff, setChangeOnOff, setMoveOnOff,
    // setMenuOnOff, setBtnOnOff), so each subject wraps its own; false closes the gate.
    std::function<void(bool)> setGate;
    std::function<std::string()> state;  // what the base handling changes
    const char* announcement;            // nullptr: the control announces nothing
    const char* swallow;
    bool everyClick;  // the swallow name follows every click ("SET_VALUE" pop-ups)
    Point at;         // where to click, in the view's coordinates
    // Set for pop-ups alone; click() and the test both take non-null to mean that a menu can open.
    ui::Menu* menu = nullptr;
};

// When the gate is closed: not at all, from inside the announcement's observer, or before the
// click. NoObserver still has the logging observer in place; it just leaves the gate open.
enum class Scenario { NoObserver, CloseDuringAnnouncement, ClosedBefore };

// Each test gets its own driver, key window, log and action count. The log and the count fill
// through callbacks that hold this, so their registrations must not outlive the fixture.
struct qlcommon_gate : ::testing::Test {
    ui::testing::Driver driver;
    std::shared_ptr<ui::Window> window;
    Log log;
    int actions = 0;

    void SetUp() override {
        window = std::make_shared<ui::Window>(Rect(100, 100, 300, 200), ui::TitledWindowMask);
        window->makeKeyAndOrderFront();
        driver.runUntilIdle();
    }
    // The default centre is shared by the whole process, so an observer left behind would be
    // called with a pointer to a dead fixture.
    void TearDown() override { ns::NotificationCenter::defaultCenter().removeObserver(this); }

    // Logs the listed names posted by the given object, in order of arrival. A name is logged
    // before the callback runs, so whatever the callback sets off comes after it in the log.
    void observe(const void* object, std::function<void()> onAnnouncement = {}) {
        auto& center = ns::NotificationCenter::defaultCenter();
        for (const char* name : kNames) {
            center.addObserver(this, name, object, [this, onAnnouncement](const ns::Notification& n) {
                log.push_back(n.name);
                // The names of a swallowed click are left out. They follow the announcement, and
                // acting on them too could close the gate a second time for one click, so the next
                // click would no longer show that the gate opened itself.
                if (onAnnouncement && n.name != qlcommon::kControlYes && n.name != qlcommon::kControlSetYes)
                    onAnnouncement();
            });
        }
    }

    ui::Action countAction() {
        return {"acted:", [this](ui::Responder*) { ++actions; }};
    }

    template <class C>
    std::shared_ptr<C> add(std::shared_ptr<C> c) {
        window->contentView()->addSubview(c);
        return c;
    }

    // Every gated class, fresh.
    std::vector<std::pair<std::string, Subject>> subjects() {
        // Built anew for each scenario, since a run changes the state, the gate and the focus. The
        // lambdas hold shared pointers by value, so a control lives as long as its subject even
        // after it leaves the window.
        std::vector<std::pair<std::string, Subject>> out;
        {
            auto b = add(std::make_shared<NoFocusButtonC1400>(Rect(20, 20, 100, 20)));
            b->setButtonType(ui::SwitchButton);
            b->setTitle("Box");
            b->setAction(countAction());
            out.push_back({"NoFocusButtonC1400",
                           {b,
                            [b](bool on) { b->setDownOnOff(on); },
                            [b] { return std::to_string(b->state()); },
                            qlcommon::kButtonDown,
                            qlcommon::kControlYes,
                            false,
                            {10, 10}}});
        }
        {
            // One row of two columns over a width of 200. With column 0 chosen, a click at x 150
            // falls in the right half, so an accepted click must change the answer from 0 to 1.
            auto r = add(std::make_shared<NoFocusRadioC1400>(Rect(20, 20, 200, 20), ui::RadioModeMatrix,
                                                             ui::Matrix::CellFactory{}, 1, 2));
            r->setAction(countAction());
            r->selectCellAtRow(0, 0);
            out.push_back({"NoFocusRadioC1400",
                           {r,
                            [r](bool on) { r->setDownOnOff(on); },
                            [r] { return std::to_string(r->selectedColumn()); },
                            qlcommon::kRadioDown,
                            qlcommon::kControlYes,
                            false,
                            {150, 10}}});
        }
        {
            auto s = add(std::make_shared<NoFocusStepperC1400>(Rect(20, 20, 19, 27)));
            s->setMinValue(0);
            s->setMaxValue(10);
            s->setAction(countAction());
            out.push_back({"NoFocusStepperC1400",
                           {s,
                            [s](bool on) { s->setDownOnOff(on); },
                            [s] { return std::to_string(s->intValue()); },
                            qlcommon::kStepperDown,
                            qlcommon::kControlYes,
                            false,
                            {9, 20}}});
        }
        {
            auto t = add(std::make_shared<NoFocusTabViewC1400>(Rect(10, 10, 280, 150)));
            for (const char* label : {"One", "Two"}) {
                auto item = std::make_shared<ui::TabViewItem>(label);
                item->setLabel(label);
                item->setView(std::make_shared<ui::View>());
                t->addTabViewItem(item);
            }
            t->selectTabViewItemAtIndex(0);
            // Asked for after both tabs are in place, since there is no second label before that.
            // Clicking the middle of label 1 while tab 0 is selected makes an accepted click
            // visible.
            const Rect second = t->labelRect(1);
            out.push_back({"NoFocusTabViewC1400",
                           {t,
                            [t](bool on) { t->setChangeOnOff(on); },
                            [t] { return std::to_string(t->indexOfSelectedTabViewItem()); },
                            qlcommon::kTabDown,
                            qlcommon::kControlYes,
                            false,
                            {second.midX(), second.midY()}}});
        }
        {
            auto s = add(std::make_shared<SliderC1400>(Rect(20, 20, 200, 21)));
            s->setMinValue(0);
            s->setMaxValue(100);
            s->setSliderValue(0);
            s->setAction(countAction());
            out.push_back({"SliderC1400",
                           {s,
                            [s](bool on) { s->setMoveOnOff(on); },
                            [s] { return std::to_string(s->intValue()); },
                            qlcommon::kSliderMove,
                            qlcommon::kControlYes,
                            false,
                            {190, 10}}});
        }
        // Shares the set-up of the pop-ups. The gate comes in from the caller because setMenuOnOff
        // is called on the concrete class, and p is known here only as a ui::PopUpButton. Item 0
        // starts selected and click() chooses item 1, so the state goes from "0" to "1".
        auto popUp = [&](std::shared_ptr<ui::PopUpButton> p, std::function<void(bool)> gate, const char* ann,
                         const char* swallow, bool every) {
            p->addItemsWithTitles({"First", "Second"});
            p->selectItemAtIndex(0);
            p->setAction(countAction());
            add(p);
            return Subject{p,        std::move(gate), [p] { return std::to_string(p->indexOfSelectedItem()); },
                           ann,      swallow,         every,
                           {40, 10}, p->menu()};
        };
        {
            auto p = std::make_shared<NoFocusPopUpButtonC1400>(Rect(20, 20, 120, 22));
            out.push_back({"NoFocusPopUpButtonC1400", popUp(
                                                          p, [p](bool on) { p->setMenuOnOff(on); },
                                                          qlcommon::kPopUpDown, qlcommon::kControlYes, false)});
        }
        {
            auto p = std::make_shared<PopUpButtonC1400>(Rect(20, 20, 120, 22));
            p->setObserver();
            out.push_back({"PopUpButtonC1400", popUp(
                                                   p, [p](bool on) { p->setMenuOnOff(on); }, qlcommon::kSetValue,
                                                   qlcommon::kControlSetYes, true)});
        }
        {
            auto p = std::make_shared<CUIM_PopUpButtonC1400>(Rect(20, 20, 120, 22));
            out.push_back({"CUIM_PopUpButtonC1400 type 1", popUp(
                                                               p, [p](bool on) { p->setMenuOnOff(on); },
                                                               qlcommon::kPopUpDown, qlcommon::kControlYes, false)});
        }
        {
            auto p = std::make_shared<CUIM_PopUpButtonC1400>(Rect(20, 20, 120, 22));
            // The same class under its second notification type: it then announces and swallows
            // with the names PopUpButtonC1400 uses, and its swallow name follows accepted clicks
            // too.
            p->setNotificationType(2);
            out.push_back({"CUIM_PopUpButtonC1400 type 2", popUp(
                                                               p, [p](bool on) { p->setMenuOnOff(on); },
                                                               qlcommon::kSetValue, qlcommon::kControlSetYes, true)});
        }
        {
            auto f = add(std::make_shared<NumberFieldC1400>(Rect(20, 20, 100, 22)));
            f->setEditable(true);
            f->setBezeled(true);
            f->setStringValue("123");
            // A click that reaches the base puts the caret at the click; a swallowed one leaves
            // the whole text selected, as taking the focus selects it.
            out.push_back({"NumberFieldC1400",
                           {f,
                            [f](bool on) { f->setDownOnOff(on); },
                            [f] {
                                // A missing editor also reads as "no caret", so the field can be
                                // asked before it has been clicked. With "123" in the field, a
                                // swallowed click leaves three characters selected and the answer
                                // unchanged.
                                auto* e = f->currentEditor();
                                return std::string(e && e->selectionLength() == 0 ? "caret" : "no caret");
                            },
                            nullptr,
                            qlcommon::kControlYes,
                            false,
                            {90, 11}}});
        }
        {
            auto b = add(std::make_shared<MouseDownChkBtnC1400>(Rect(20, 20, 100, 20)));
            b->setButtonType(ui::SwitchButton);
            b->setTitle("Check");
            b->setAction(countAction());
            out.push_back({"MouseDownChkBtnC1400",
                           {b,
                            [b](bool on) { b->setBtnOnOff(on); },
                            [b] { return std::to_string(b->state()); },
                            nullptr,
                            qlcommon::kControlSetYes,
                            false,
                            {10, 10}}});
        }
        // The frames overlap near (20, 20), so a visible neighbour could take the click. The test
        // shows one subject at a time.
        for (auto& [name, s] : out) s.view->setHidden(true);
        return out;
    }

    // A click on the subject: a pop-up whose menu should open gets its second item chosen.
    void click(const Subject& s, bool baseRuns) {
        const Point p = s.view->convertPointToView(s.at, nullptr);
        if (s.menu && baseRuns) {
            // The cast holds because menu is set only by the popUp helper, whose view is a
            // ui::PopUpButton. A swallowed click opens no menu, so it goes through the plain click
            // below.
            driver.choose(static_cast<ui::PopUpButton*>(s.view.get()), 1);
        } else {
            driver.click(window.get(), p);
        }
    }
};

// Three scenarios over eleven subjects, less the two without an announcement in the middle
// scenario, make 31 runs. Each run clicks once and compares log, state and actions; after a
// swallowed click it clicks again to see that the base is reached.
TEST_F(qlcommon_gate, EachGatedClassAnnouncesThenActsOrSwallowsExactlyOneClick) {
    const Scenario scenarios[] = {Scenario::NoObserver, Scenario::CloseDuringAnnouncement, Scenario::ClosedBefore};
    for (Scenario scenario : scenarios) {
        for (auto& subject : subjects()) {
            const std::string& name = subject.first;
            Subject& s = subject.second;
            SCOPED_TRACE(name + " scenario " + std::to_string(static_cast<int>(scenario)));
            if (scenario == Scenario::CloseDuringAnnouncement && !s.announcement) continue;  // nothing to observe
            s.view->setHidden(false);
            log.clear();
            actions = 0;
            // Observers are matched by address, and a class with several bases can have a
            // different address for each. The cast picks the ui::View one before the type is lost
            // in the void pointer.
            const void* object = static_cast<ui::View*>(s.view.get());
            bool closeNow = scenario == Scenario::CloseDuringAnnouncement;
            // The lambda refers to locals of the loop body, so the observer has to be removed
            // before the next round; removeObserver() below does it.
            observe(object, [&] {
                if (closeNow) s.setGate(false);
            });
            ns::NotificationCenter::defaultCenter().addObserver(this, ui::kMenuDidEndTrackingNotification, s.menu,
                                                                [this, &s](const ns::Notification&) {
                                                                    if (s.menu) log.push_back("menu closed");
                                                                });
            if (scenario == Scenario::ClosedBefore) s.setGate(false);
            const bool baseRuns = scenario == Scenario::NoObserver;
            const std::string before = s.state();

            click(s, baseRuns);

            // Order counts as well as content. PopUpButtonC1400 with the gate open gives
            // kSetValue, "menu closed", kControlSetYes; with it closed, just kSetValue and
            // kControlSetYes. NoFocusButtonC1400 gives kButtonDown alone, or kButtonDown then
            // kControlYes.
            Log expected;
            if (s.announcement) expected.push_back(s.announcement);
            if (baseRuns && s.menu) expected.push_back("menu closed");
            if (!baseRuns || s.everyClick) expected.push_back(s.swallow);
            EXPECT_EQ(log, expected);
            if (baseRuns) {
                EXPECT_NE(s.state(), before);
                // The tab view and the field send no action of their own.
                if (name != "NoFocusTabViewC1400" && name != "NumberFieldC1400") {
                    EXPECT_GT(actions, 0);
                }
            } else {
                EXPECT_EQ(s.state(), before);
                EXPECT_EQ(actions, 0);
            }
            if (name != "NumberFieldC1400") {
                EXPECT_NE(window->firstResponder(), s.view.get());
            }

            // The gate opened itself: the next click reaches the base.
            if (!baseRuns) {
                // Cleared first, since the observer is still in place and would close the gate
                // again on the second announcement.
                closeNow = false;
                log.clear();
                driver.advance(1.0);  // not a double click
                click(s, true);
                EXPECT_NE(s.state(), before);
                if (s.announcement) {
                    EXPECT_EQ(log.front(), s.announcement);
                }
                // Only kControlYes can be ruled out here: the pop-ups with everyClick post
                // kControlSetYes after accepted clicks as well.
                EXPECT_EQ(std::count(log.begin(), log.end(), std::string(qlcommon::kControlYes)), 0);
            }
            ns::NotificationCenter::defaultCenter().removeObserver(this);
            // Gives up the focus before the view goes, so that the number field's editing does not
            // carry over into the next subject's run.
            window->makeFirstResponder(nullptr);
            s.view->removeFromSuperview();
        }
    }
}

TEST_F(qlcommon_gate, ADisabledButtonStillAnnouncesAndDoesNothingElse) {
    auto b = add(std::make_shared<NoFocusButtonC1400>(Rect(20, 20, 100, 20)));
    b->setButtonType(ui::SwitchButton);
    b->setAction(countAction());
    b->setEnabled(false);
    observe(static_cast<ui::View*>(b.get()));
    // The point is (10, 10) inside the button. The gate is open, so the announcement stands alone
    // in the log: a click on a disabled button is not reported with a swallow name.
    driver.click(window.get(), {30, 30});
    EXPECT_EQ(log, (Log{qlcommon::kButtonDown}));
    EXPECT_EQ(b->state(), 0);
    EXPECT_EQ(actions, 0);
}

TEST_F(qlcommon_gate, DialogViewsPostOnAnyClickAndTakeTheFirstClick) {
    auto back = add(std::make_shared<DlgBackViewC1400>(Rect(0, 0, 100, 100)));
    auto image = add(std::make_shared<DlgImageViewC1400>(Rect(100, 0, 50, 50)));
    auto tool = add(std::make_shared<ToolViewC1400>(Rect(200, 0, 50, 50)));
    // The three views lie side by side, so the clicks below at x 50, 120 and 220 reach the back,
    // the image and the tool view in turn. One log serves all three and is cleared between clicks.
    for (ui::View* v : {static_cast<ui::View*>(back.get()), static_cast<ui::View*>(image.get()),
                        static_cast<ui::View*>(tool.get())}) {
        observe(v);
        EXPECT_TRUE(v->acceptsFirstMouse(nullptr));
        EXPECT_FALSE(v->acceptsFirstResponder());
    }
    driver.click(window.get(), {50, 50});
    EXPECT_EQ(log, (Log{qlcommon::kControlYes, qlcommon::kDlgMouseDown}));
    log.clear();
    driver.click(window.get(), {120, 20});
    EXPECT_EQ(log, (Log{qlcommon::kControlYes, qlcommon::kDlgMouseDown}));
    log.clear();
    driver.click(window.get(), {220, 20});
    EXPECT_EQ(log, (Log{qlcommon::kControlYes}));

    // A click that makes another window key still reaches the dialog's back view.
    auto other = std::make_shared<ui::Window>(Rect(500, 100, 100, 100), ui::TitledWindowMask);
    // Takes key status away from the fixture's window, so the next click there is a first click.
    other->makeKeyAndOrderFront();
    driver.runUntilIdle();
    log.clear();
    driver.click(window.get(), {50, 50});
    EXPECT_EQ(log, (Log{qlcommon::kControlYes, qlcommon::kDlgMouseDown}));
}

TEST_F(qlcommon_gate, TheWindowPostsItsMouseDownAndTheOverlayEatsClicks) {
    auto w = std::make_shared<WindowC1400>(Rect(100, 100, 200, 150), ui::TitledWindowMask);
    w->makeKeyAndOrderFront();
    driver.runUntilIdle();
    auto b = std::make_shared<NoFocusButtonC1400>(Rect(10, 10, 100, 20));
    b->setAction(countAction());
    w->contentView()->addSubview(b);
    // Covers the whole content and is added after the button, so it lies above it. Its alpha is
    // still 0 when the click comes, so taking clicks does not depend on being seen.
    auto overlay = std::make_shared<DisabledViewC1400>(Rect(0, 0, 200, 150));
    w->contentView()->addSubview(overlay);
    EXPECT_EQ(overlay->alphaComponent(), 0.0f);
    observe(static_cast<ui::View*>(b.get()));
    Log windowLog;
    ns::NotificationCenter::defaultCenter().addObserver(
        this, qlcommon::kWindowMouseDown, static_cast<ui::Window*>(w.get()),
        [&](const ns::Notification& n) { windowLog.push_back(n.name); });
    // The overlay takes the click meant for the button: nothing is posted, nothing acts.
    driver.click(w.get(), {20, 20});
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(actions, 0);
    EXPECT_TRUE(windowLog.empty());
    // Without it, a click on the bare content view passes up to the window.
    overlay->removeFromSuperview();
    driver.click(w.get(), {150, 100});
    EXPECT_EQ(windowLog, (Log{qlcommon::kWindowMouseDown}));
    w->close();
}

// A responder view that takes the focus, as the preview views do.
struct FocusView : ResponderViewC1400 {
    using ResponderViewC1400::ResponderViewC1400;
    // ResponderViewC1400 refuses the focus by itself, as the test below checks, so a subclass that
    // accepts it is needed to see the focus come and go.
    bool acceptsFirstResponder() override { return true; }
};

TEST_F(qlcommon_gate, TheResponderViewRedrawsTheContentAtOnceWhenTheFocusComesAndGoes) {
    ui::testing::Log probeLog;
    // The probe lies apart from the focus view, so a rise in its draw count shows that the redraw
    // covers the content and not just the view whose focus changed.
    auto probe = add(std::make_shared<ui::testing::ProbeView>(Rect(150, 10, 40, 40), probeLog, "probe"));
    auto plain = add(std::make_shared<ResponderViewC1400>(Rect(10, 10, 50, 50)));
    auto focus = add(std::make_shared<FocusView>(Rect(70, 10, 50, 50)));
    // Drains the first drawing, so that the count taken below starts from rest and each rise of
    // one comes from a focus change.
    driver.runUntilIdle();
    EXPECT_FALSE(plain->acceptsFirstResponder());
    EXPECT_TRUE(plain->acceptsFirstMouse(nullptr));

    const int drawn = probe->drawCount;
    ASSERT_TRUE(window->makeFirstResponder(focus.get()));
    EXPECT_TRUE(focus->isFirstResponder());
    EXPECT_EQ(probe->drawCount, drawn + 1);  // drawn inside the call, not at the end of the pass
    ASSERT_TRUE(window->makeFirstResponder(nullptr));
    EXPECT_FALSE(focus->isFirstResponder());
    EXPECT_EQ(probe->drawCount, drawn + 2);
    // A click on the plain one leaves the focus alone.
    driver.click(window.get(), {30, 30});
    EXPECT_NE(window->firstResponder(), plain.get());
}

TEST_F(qlcommon_gate, NoControlOfTheLibraryTakesTheFocus) {
    // Held as responders since the question is asked of that base; no window or frame is set up
    // for it.
    std::vector<std::shared_ptr<ui::Responder>> all{std::make_shared<NoFocusTextFieldC1400>(),
                                                    std::make_shared<NoFocusViewC1400>(),
                                                    std::make_shared<NoFocusProgressIndC1400>(),
                                                    std::make_shared<NoFocusImageViewC1400>(),
                                                    std::make_shared<AlertCancelBtnC1400>(),
                                                    std::make_shared<ScrollViewC1400>(),
                                                    std::make_shared<SeparatorC1400>(),
                                                    std::make_shared<NoFocusButtonC1400>(),
                                                    std::make_shared<SliderC1400>(),
                                                    std::make_shared<NoFocusStepperC1400>()};
    for (auto& r : all) EXPECT_FALSE(r->acceptsFirstResponder()) << r->className();
    // A label that is selectable still does not take it.
    auto label = add(std::make_shared<NoFocusTextFieldC1400>(Rect(10, 10, 100, 20)));
    label->setStringValue("Label");
    label->setSelectable(true);
    driver.click(window.get(), {20, 20});
    EXPECT_NE(window->firstResponder(), label.get());
}

}  // namespace
