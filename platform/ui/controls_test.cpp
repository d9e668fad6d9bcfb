// Cells, controls and buttons: the override gate, state before action, press tracking, key
// equivalents and the look.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "platform/ns/notification_center.h"
#include "platform/ui/application.h"
#include "platform/ui/box.h"
#include "platform/ui/button.h"
#include "platform/ui/graphics_context.h"
#include "platform/ui/image_view.h"
#include "platform/ui/matrix.h"
#include "platform/ui/menu.h"
#include "platform/ui/pop_up_button.h"
#include "platform/ui/slider.h"
#include "platform/ui/tab_view.h"
#include "platform/ui/testing/driver.h"
#include "platform/ui/testing/finder.h"
#include "platform/ui/testing/golden.h"
#include "platform/ui/testing/probe_view.h"
#include "platform/ui/text_field.h"

namespace {

using ui::Point;
using ui::Rect;
using ui::Size;
using ui::testing::Log;

// Gives each test its own driver, log and key window. Members are destroyed in reverse order, so
// the window goes before the log that its buttons' actions write to, and the driver goes last.
struct UiControls : ::testing::Test {
    ui::testing::Driver driver;
    Log log;
    std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>(Rect(100, 100, 320, 200), ui::TitledWindowMask);

    // The window is made key first because typed keys go to the key window; running until idle
    // then finishes the work of showing it, so that the tests' own events start from a settled
    // state.
    void SetUp() override {
        window->makeKeyAndOrderFront();
        driver.runUntilIdle();
    }
    // Makes a button whose action logs its title and the state it has at that moment. Since the
    // state is read inside the action, "Box action 1" after the first click shows that the state
    // changed before the action ran. The button goes into the fixture's window unless another is
    // given.
    template <class B = ui::Button>
    std::shared_ptr<B> button(const Rect& frame, const std::string& title,
                              ui::ButtonType type = ui::MomentaryPushInButton, ui::Window* in = nullptr) {
        auto b = std::make_shared<B>(frame);
        b->setTitle(title);
        b->setButtonType(type);
        b->setAction({"pressed:", [this, title](ui::Responder* sender) {
                          log.push_back(title + " action " + std::to_string(static_cast<ui::Button*>(sender)->state()));
                      }});
        (in ? in : window.get())->contentView()->addSubview(b);
        return b;
    }
    // Adds up the entries for the states 0, 1 and -1, so a test can count actions without caring
    // which state a button was in.
    int actions(const std::string& title) const {
        return static_cast<int>(std::count(log.begin(), log.end(), title + " action 0") +
                                std::count(log.begin(), log.end(), title + " action 1") +
                                std::count(log.begin(), log.end(), title + " action -1"));
    }
};

// A control of the common library's kind: announces the click, then lets the base act only while
// its gate is open; a closed gate swallows one click.
struct GatedCheckBox : ui::Button {
    using ui::Button::Button;
    // Works for one click: mouseDown opens it again after swallowing, so whoever wants to block
    // the next click must close it again.
    bool gate = true;
    void mouseDown(const ui::Event& e) override {
        // Posted before the gate is read, so an observer of this announcement can still close the
        // gate for the very click being announced.
        ns::NotificationCenter::defaultCenter().post("BUTTON_DOWN", this);
        if (gate) {
            ui::Button::mouseDown(e);
            return;
        }
        // Opened before the second post, so observers of CONTROL_YES already find the gate open.
        gate = true;
        ns::NotificationCenter::defaultCenter().post("CONTROL_YES", this);
    }
};

// Runs one check box through three cases and compares the log and the state after a first click,
// then clicks again with the gate left alone. The log's order matters: the announcement comes
// before the action.
TEST_F(UiControls, AnOverrideDecidesWhetherTheBaseTracksAndADisabledControlIsStillHit) {
    struct Case {
        const char* name;
        bool closeGate, enabled;
        Log expected;
        int state;
    };
    // In the open case the base tracks and the state goes from 0 to 1 before the action. In the
    // closed case the base is not called, so neither state nor action follows. In the disabled
    // case the gate is open and the base is called, but it returns at once.
    const Case cases[] = {
        {"open", false, true, {"BUTTON_DOWN", "Box action 1"}, 1},
        {"closed", true, true, {"BUTTON_DOWN", "CONTROL_YES"}, 0},
        {"disabled", false, false, {"BUTTON_DOWN"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        auto box = button<GatedCheckBox>(Rect(20, 20, 120, 20), "Box", ui::SwitchButton);
        box->setEnabled(c.enabled);
        bool close = c.closeGate;
        auto& center = ns::NotificationCenter::defaultCenter();
        // The log's address identifies the observer and the box limits it to this sender. The
        // closure refers to locals of this loop pass, which is why the observer is removed before
        // the pass ends.
        center.addObserver(&log, "BUTTON_DOWN", box.get(), [&](const ns::Notification& n) {
            log.push_back(n.name);
            if (close) box->gate = false;
        });
        center.addObserver(&log, "CONTROL_YES", box.get(), [&](const ns::Notification& n) { log.push_back(n.name); });
        driver.click(window.get(), {30, 30});
        EXPECT_EQ(log, c.expected);
        EXPECT_EQ(box->state(), c.state);
        EXPECT_TRUE(box->gate);
        // The gate swallowed one click only.
        close = false;
        log.clear();
        driver.click(window.get(), {30, 30});
        // The open box goes from 1 to 0 here and the formerly closed one from 0 to 1. Both count
        // as one action, as the helper accepts either state; the disabled box still gives none.
        EXPECT_EQ(actions("Box"), c.enabled ? 1 : 0);
        center.removeObserver(&log);
        // Each case puts its box at the same place, so one left behind would lie under the next.
        box->removeFromSuperview();
    }
}

// Four kinds of button are clicked in turn and the shared log is compared as a whole, which checks
// the state sequence, the number of actions and their order at once.
TEST_F(UiControls, TheNewStateIsSetBeforeTheActionAndEveryCompletedClickActs) {
    auto box = button(Rect(20, 20, 120, 20), "Box", ui::SwitchButton);
    auto mixed = button(Rect(20, 50, 120, 20), "Mixed", ui::SwitchButton);
    // With the mixed state allowed, clicks run through three states from off: 0 to -1, -1 to 1, 1
    // to 0. The plain check box beside it alternates between 1 and 0.
    mixed->setAllowsMixedState(true);
    auto radio = button(Rect(20, 80, 120, 20), "Radio", ui::RadioButton);
    auto push = button(Rect(20, 110, 120, 24), "Push");
    for (int i = 0; i < 2; ++i) driver.click(window.get(), {30, 30});
    for (int i = 0; i < 3; ++i) driver.click(window.get(), {30, 60});
    for (int i = 0; i < 2; ++i) driver.click(window.get(), {30, 90});
    driver.click(window.get(), {80, 120});
    // The radio button acts on its second click too but stays at 1, since a click does not turn it
    // off. The push button keeps no state and reports 0.
    EXPECT_EQ(log, (Log{"Box action 1", "Box action 0", "Mixed action -1", "Mixed action 1", "Mixed action 0",
                        "Radio action 1", "Radio action 1", "Push action 0"}));
    // In code: the same order, no click needed; nothing while disabled.
    log.clear();
    box->performClick();
    box->setEnabled(false);
    // The box is disabled by now, so this call adds no entry and the log keeps the single action
    // of the first performClick.
    box->performClick();
    EXPECT_EQ(log, (Log{"Box action 1"}));
}

// The button covers x 20 to 120 and y 20 to 44, so (50, 30) and (60, 32) are inside and (200, 150)
// is outside. The running count of actions goes from 1 to 4 through the test, and each check
// builds on the one before.
TEST_F(UiControls, AButtonActsOnceAtAReleaseInsideAndNeverAfterAReleaseOutside) {
    auto push = button(Rect(20, 20, 100, 24), "Push");
    ui::InputTranslator& in = ui::App().input();
    // The input translator is given screen points, while the test's points are in the window.
    auto at = [&](Point p) { return window->convertBaseToScreen(p); };

    bool highlightedWhileHeld = false;
    // The highlight exists only during the press, so it has to be sampled from within. The timer
    // is put in the event-tracking mode because that is the mode the run loop is in while the
    // button is held; at 0.1 s it fires well inside the 0.5 s hold.
    ns::Timer probe = ns::RunLoop::main().addTimer(
        0.1, false, [&] { highlightedWhileHeld = push->cell()->isHighlighted(); }, ns::kEventTrackingRunLoopMode);
    driver.hold(window.get(), {50, 30}, 0.5);
    EXPECT_TRUE(highlightedWhileHeld);
    EXPECT_FALSE(push->cell()->isHighlighted());
    EXPECT_EQ(actions("Push"), 1);

    // Out and back in: one action; released outside: none.
    in.buttonDown(at({50, 30}));
    in.pointerMoved(at({200, 150}));
    in.pointerMoved(at({60, 32}));
    // The release point decides: the pointer left the button and came back, so this counts as a
    // press completed inside, and the count goes from 1 to 2.
    in.buttonUp(at({60, 32}));
    driver.runUntilIdle();
    EXPECT_EQ(actions("Push"), 2);
    in.buttonDown(at({50, 30}));
    in.pointerMoved(at({200, 150}));
    // Released while still outside, so tracking ends without an action. The count stays at 2 and
    // the highlight must be gone as well.
    in.buttonUp(at({200, 150}));
    driver.runUntilIdle();
    EXPECT_EQ(actions("Push"), 2);
    EXPECT_FALSE(push->cell()->isHighlighted());

    // A double click with multiple clicks ignored: the first click only.
    push->setIgnoresMultiClick(true);
    driver.advance(1);  // the earlier presses are no longer part of a multiple click
    // The second press arrives with a click count of 2 and mouseDown returns before any tracking,
    // so the count goes from 2 to 3, not 4.
    driver.doubleClick(window.get(), {50, 30});
    EXPECT_EQ(actions("Push"), 3);
    push->setIgnoresMultiClick(false);

    // An action that clears its own target and action: safe, and the next click is silent.
    push->setAction({"once:", [&](ui::Responder*) {
                         log.push_back("Push action 0");
                         // This empties the cell's action while that action is running. It works
                         // because sendAction calls its own copy, which keeps the closure and its
                         // captures alive until it returns.
                         push->setAction({});
                         push->setTarget(nullptr);
                     }});
    driver.click(window.get(), {50, 30});
    driver.click(window.get(), {50, 30});
    // The first of the two clicks logs the fourth action. The second still tracks, but sendAction
    // finds an empty action and returns false.
    EXPECT_EQ(actions("Push"), 4);
}

// Follows the Return and Escape keys through three situations: the buttons' window is key, another
// window is key, and the buttons' window is modal while the other one is key.
TEST_F(UiControls, ReturnAndEscapePressTheirButtonsOnlyInTheKeyOrModalWindow) {
    auto ok = button(Rect(200, 20, 100, 24), "OK");
    auto cancel = button(Rect(90, 20, 100, 24), "Cancel");
    // Making this the default button's cell is what gives it Return as key equivalent; the test
    // does not set one on the button itself. Cancel gets Escape explicitly in the next line.
    window->setDefaultButtonCell(ok->buttonCell());
    cancel->setKeyEquivalent("\x1b");
    EXPECT_EQ(ok->keyEquivalent(), "\r");
    driver.key("\r");
    driver.key("\x1b");
    // Command-A matches neither button, so the expected log holds the two earlier presses and
    // nothing for this key.
    driver.key("a", 0, ui::CommandKeyMask);
    EXPECT_EQ(log, (Log{"OK action 0", "Cancel action 0"}));

    // Another window is key: the keys go there, and it has no such buttons.
    log.clear();
    auto other = std::make_shared<ui::Window>(Rect(600, 100, 200, 100), ui::TitledWindowMask);
    auto probe = std::make_shared<ui::testing::ProbeView>(Rect(0, 0, 200, 100), log, "P");
    other->contentView()->addSubview(probe);
    other->makeKeyAndOrderFront();
    // Set before makeFirstResponder, which asks the view and would be turned down otherwise; the
    // key would then not reach the probe.
    probe->acceptsFirstResponderAnswer = true;
    other->makeFirstResponder(probe.get());
    driver.key("\r");
    // The first two entries come from becoming first responder, the third from the key. No "OK
    // action 0" among them means that Return did not reach the default button of the window
    // behind.
    EXPECT_EQ(log, (Log{"P accepts?", "P become", "P key \r"}));
    log.clear();
    // The event is built by hand and given straight to the window, past the application's choice
    // of a key window. The window itself has to decline it.
    ns::Event raw;
    raw.type = ui::KeyDown;
    raw.characters = "\r";
    window->keyDown(ui::Event(raw));  // not key, not modal: nothing
    EXPECT_TRUE(log.empty());

    // The modal window gets them while another window stays key.
    driver.onModal([&](ui::Window* w) { return w == window.get(); },
                   [&](ui::testing::Driver& d) {
                       // Runs once the modal session is under way and takes key status away from
                       // the modal window, so that the Return typed next can reach OK only because
                       // its window is modal.
                       other->makeKeyWindow();
                       d.key("\r");
                   });
    // Replaces the helper's action, as this one must also end the modal session. It writes the
    // same log text by hand.
    ok->setAction({"ok:", [&](ui::Responder*) {
                       log.push_back("OK action 0");
                       ui::App().stopModalWithCode(ui::kOKButton);
                   }});
    // Blocks until the action stops the session and then answers the code given there, so the
    // script and the action both have to be in place beforehand.
    EXPECT_EQ(ui::App().runModalForWindow(window.get()), ui::kOKButton);
    EXPECT_EQ(log, (Log{"OK action 0"}));
}

// Records how often tracking ended and whether a release ended it. The log pointer starts as null
// and is used unchecked, so it must be set before the first click.
struct CountingStepperCell : ui::StepperCell {
    Log* log = nullptr;
    void stopTracking(const Point&, const Point&, ui::View*, bool mouseIsUp) override {
        log->push_back(std::string("stop ") + (mouseIsUp ? "up" : "not up"));
    }
};

// The stepper covers y 20 to 42, so its halves meet at 31: a click at y 37 steps up and one at y
// 25 steps down.
TEST_F(UiControls, AStepperClampsAtItsLimitAndRepeatsWhileHeldOnTrackingTimers) {
    auto stepper = std::make_shared<ui::Stepper>(Rect(20, 20, 15, 22));
    auto cell = std::make_shared<CountingStepperCell>();
    cell->log = &log;
    // The cell holds the value and the action, so it goes in before they are set. Swapped in
    // later, it would leave them behind in the old cell.
    stepper->setCell(cell);
    stepper->setMinValue(0);
    stepper->setMaxValue(10);
    stepper->setValueWraps(false);
    stepper->setIntValue(10);
    std::vector<int> values;
    stepper->setAction(
        {"stepped:", [&](ui::Responder* s) { values.push_back(static_cast<ui::Stepper*>(s)->intValue()); }});
    window->contentView()->addSubview(stepper);

    driver.click(window.get(), {27, 37});  // the upper half: up, but 10 is the maximum
    // The action is sent although the value could not rise: a click at the limit reports 10 again
    // instead of staying silent.
    EXPECT_EQ(values, (std::vector<int>{10}));
    EXPECT_EQ(log, (Log{"stop up"}));

    // Held on the lower half: a step at the press, at 0.5 s, then every 0.1 s until the release.
    values.clear();
    log.clear();
    std::size_t stepsWhenTheDefaultCallRan = 0;
    stepper->setAction({"stepped:", [&](ui::Responder* s) {
                            values.push_back(static_cast<ui::Stepper*>(s)->intValue());
                            if (values.size() == 1) {
                                // Queued during the first step, this records how many steps had
                                // happened by the time it ran. A result of 1 would mean that it
                                // ran in the middle of the hold.
                                ns::RunLoop::main().perform([&] { stepsWhenTheDefaultCallRan = values.size(); });
                            }
                        }});
    driver.hold(window.get(), {27, 25}, 1.05);
    // Steps fall at 0, 0.5, 0.6, 0.7, 0.8, 0.9 and 1.0 s. That makes seven within 1.05 s, taking
    // the value from 10 down to 3; the odd 0.05 s keeps the release clear of the next step at 1.1
    // s.
    EXPECT_EQ(values, (std::vector<int>{9, 8, 7, 6, 5, 4, 3}));
    EXPECT_EQ(log, (Log{"stop up"}));
    EXPECT_EQ(stepsWhenTheDefaultCallRan, 7u);  // a default-mode call waits for the release
    EXPECT_EQ(stepper->stepperValue(), 3);
}

// Overrides both drawing steps to log their order. The bar still draws through the base, while the
// knob is replaced by a plain red rectangle that a pixel can be checked against.
struct RecordingSliderCell : ui::SliderCell {
    Log* log = nullptr;
    void drawBarInside(const Rect& r, bool flipped) override {
        log->push_back(std::string("bar ") + (flipped ? "flipped" : "not flipped"));
        ui::SliderCell::drawBarInside(r, flipped);
    }
    void drawKnob(const Rect& r) override {
        log->push_back("knob");
        // RectFill takes its colour from the current context, so the fill colour has to be set
        // first.
        ui::Color::redColor().setFill();
        ui::RectFill(r);
    }
    void stopTracking(const Point&, const Point&, ui::View*, bool mouseIsUp) override {
        log->push_back(std::string("stop ") + (mouseIsUp ? "up" : "not up"));
    }
};

// The frame is 214 wide and the knob 14, so the knob's centre travels from x 27 to x 227. Over a
// range of 0 to 100, 2 points are one unit.
TEST_F(UiControls, AContinuousSliderActsAtThePressEveryDragAndTheRelease) {
    auto slider = std::make_shared<ui::Slider>(Rect(20, 20, 214, 21));  // 200 points of travel
    auto cell = std::make_shared<RecordingSliderCell>();
    cell->log = &log;
    slider->setCell(cell);
    std::vector<double> values;
    slider->setAction(
        {"moved:", [&](ui::Responder* s) { values.push_back(static_cast<ui::Slider*>(s)->doubleValue()); }});
    window->contentView()->addSubview(slider);
    driver.runUntilIdle();
    EXPECT_EQ(log, (Log{"bar flipped", "knob"}));
    EXPECT_NE(driver.backend().pixel(window->windowNumber(), 27, 30), 0u);
    // At value 0 the knob is centred at x 27, so this pixel lies in it. The number reads as alpha,
    // red, green, blue: opaque red.
    EXPECT_EQ(driver.backend().pixel(window->windowNumber(), 27, 30), 0xffff0000u);  // the override's knob

    // Off the knob: it jumps there at the press; then 5 drags and the release.
    log.clear();
    // The press at x 127 is 100 of 200 points along, giving 50; the end at x 177 is 150 points
    // along, giving 75. One action at the press, five for the drags and one at the release make
    // seven.
    driver.drag(window.get(), {127, 30}, {177, 30}, 5);
    // Stops the test if the count is wrong, since front and back on an empty vector would be
    // undefined.
    ASSERT_EQ(values.size(), 7u);
    EXPECT_DOUBLE_EQ(values.front(), 50);
    EXPECT_DOUBLE_EQ(values.back(), 75);
    EXPECT_EQ(std::count(log.begin(), log.end(), "stop up"), 1);

    // A still press on the knob: two actions, the value unchanged.
    values.clear();
    driver.advance(1);
    // The knob's centre for 75 is at x 177, and the press lands 2 points to its right. A jump to
    // the pointer would give 76; the expected 75 shows that a press on the knob keeps its distance
    // from the centre.
    driver.click(window.get(), {20 + 7 + 150 + 2, 30});
    EXPECT_EQ(values, (std::vector<double>{75, 75}));
}

// Handed to the matrix as the maker of its cells. It builds a new cell at each call, because
// title, tag and state belong to the single cell and a shared one would show the same in every
// row.
std::shared_ptr<ui::Cell> radioCell() {
    auto c = std::make_shared<ui::ButtonCell>("Radio");
    c->setButtonType(ui::RadioButton);
    return c;
}

// The common library's radio group: announced, and gated like its button.
struct GatedRadio : ui::Matrix {
    using ui::Matrix::Matrix;
    // Opens again after one swallowed click, before CONTROL_YES is posted.
    bool gate = true;
    void mouseDown(const ui::Event& e) override {
        ns::NotificationCenter::defaultCenter().post("RADIO_DOWN", this);
        if (gate) {
            ui::Matrix::mouseDown(e);
            return;
        }
        gate = true;
        ns::NotificationCenter::defaultCenter().post("CONTROL_YES", this);
    }
};

// Three rows share a height of 60, so each is 20 high, and rows count from the top. A click at
// window y 30 is 10 above the matrix's bottom edge and hits row 2; one at y 70 is 50 above it and
// hits row 0.
TEST_F(UiControls, ARadioMatrixSelectsTheClickedRowBeforeItsActionAndKeepsOneOn) {
    auto m = std::make_shared<GatedRadio>(Rect(20, 20, 120, 60), ui::RadioModeMatrix, radioCell, 3, 1);
    const char* titles[] = {"First", "Second", "Third"};
    for (int r = 0; r < 3; ++r) {
        m->cellAtRow(r, 0)->setTitle(titles[r]);
        m->cellAtRow(r, 0)->setTag(10 + r);
    }
    m->setToolTipForCell("the second", m->cellAtRow(1, 0));
    m->setAction({"chosen:", [&](ui::Responder* s) {
                      // Reads the selection while the action runs, so the log shows whether the
                      // clicked row was already selected by then.
                      log.push_back("row " + std::to_string(static_cast<ui::Matrix*>(s)->selectedRow()));
                  }});
    window->contentView()->addSubview(m);
    // Nothing has been clicked yet: a radio matrix that does not allow an empty selection starts
    // with its first row on.
    EXPECT_EQ(m->selectedRow(), 0);
    EXPECT_EQ(m->cellAtRow(0, 0)->state(), ui::OnState);
    EXPECT_EQ(m->cellFrameAtRow(2, 0), Rect(20 - 20, 0, 120, 20));  // sized to the matrix, row 0 on top

    driver.click(window.get(), {40, 30});  // the bottom row
    driver.click(window.get(), {40, 30});  // again: the same row acts again
    // The second click changes no selection and still sends the action, as with a single radio
    // button.
    EXPECT_EQ(log, (Log{"row 2", "row 2"}));
    EXPECT_EQ(m->cellAtRow(2, 0)->state(), ui::OnState);
    EXPECT_EQ(m->cellAtRow(0, 0)->state(), ui::OffState);
    EXPECT_EQ(m->title(), "Third");

    // A closed gate: announced, swallowed, nothing selected.
    log.clear();
    ns::NotificationCenter::defaultCenter().addObserver(&log, "RADIO_DOWN", m.get(), [&](const ns::Notification& n) {
        log.push_back(n.name);
        m->gate = false;
    });
    driver.click(window.get(), {40, 70});
    // CONTROL_YES is posted as well but has no observer in this test, so one entry is right. An
    // entry for row 0 would mean that the base had run.
    EXPECT_EQ(log, (Log{"RADIO_DOWN"}));
    EXPECT_EQ(m->selectedRow(), 2);
    ns::NotificationCenter::defaultCenter().removeObserver(&log);

    EXPECT_EQ(m->toolTipForCell(m->cellAtRow(1, 0)), "the second");
    EXPECT_EQ(m->toolTipForCell(m->cellAtRow(0, 0)), "");
    m->deselectAllCells();  // not without empty selection
    EXPECT_EQ(m->selectedRow(), 2);
    m->setAllowsEmptySelection(true);
    // Row and column -1 clear the selection, which works here because the line above allows an
    // empty one. selectedRow then answers -1 and selectedCell null, so callers must be ready for
    // both.
    m->selectCellAtRow(-1, -1);
    EXPECT_EQ(m->selectedRow(), -1);
    EXPECT_EQ(m->selectedCell(), nullptr);
    // Tags were set to 10 plus the row, so 11 finds row 1.
    EXPECT_TRUE(m->selectCellWithTag(11));
    EXPECT_EQ(m->selectedRow(), 1);
    m->addRow();
    EXPECT_EQ(m->numberOfRows(), 4);
    // The added row gets a cell from the same maker and starts off, leaving the selection where it
    // was.
    EXPECT_EQ(m->cellAtRow(3, 0)->state(), ui::OffState);
}

// The tab view's title is the label of its selected tab. Writing it into each entry shows when the
// selection changes: the should and will entries carry the old label, the did entry the new one.
struct TabLog : ui::TabViewDelegate {
    Log* log = nullptr;
    // The answer to the should question; false refuses the change.
    bool answer = true;
    bool shouldSelectTabViewItem(ui::TabView* t, ui::TabViewItem* item) override {
        log->push_back("should " + item->label() + " from " + t->title());
        return answer;
    }
    void willSelectTabViewItem(ui::TabView* t, ui::TabViewItem* item) override {
        log->push_back("will " + item->label() + " from " + t->title());
    }
    void didSelectTabViewItem(ui::TabView* t, ui::TabViewItem* item) override {
        // Adds "shown" only if the item's view is already inside the tab view, which checks that
        // the views were swapped before this call.
        log->push_back("did " + item->label() + " now " + t->title() +
                       (item->view() && item->view()->superview() == t ? " shown" : ""));
    }
};

// Builds a tab view in which one string serves as both identifier and label, so a test can select
// by the text it sees. Each tab gets an empty view of its own, whose superview tells whether it is
// showing.
std::shared_ptr<ui::TabView> tabs(const Rect& frame, std::vector<std::string> labels) {
    auto t = std::make_shared<ui::TabView>(frame);
    for (const auto& l : labels) {
        auto item = std::make_shared<ui::TabViewItem>(l);
        item->setLabel(l);
        item->setView(std::make_shared<ui::View>());
        t->addTabViewItem(item);
    }
    return t;
}

TEST_F(UiControls, EveryTabSelectionAsksTheDelegateThenSwapsTheViews) {
    auto t = tabs(Rect(10, 10, 300, 150), {"Basic", "Advanced", "Expert"});
    auto delegate = std::make_shared<TabLog>();
    delegate->log = &log;
    // Attached after the tabs were added, so the initial selection of the first tab leaves no
    // entry in the log.
    t->setDelegate(delegate);
    window->contentView()->addSubview(t);
    EXPECT_EQ(t->indexOfSelectedTabViewItem(), 0);
    // The content is inset by 7 at the left, right and bottom, so 300 - 14 = 286 wide. At 114 high
    // it ends at y 121, leaving 29 of the 150 points above it for the labels.
    EXPECT_EQ(t->contentRect(), Rect(7, 7, 286, 114));
    EXPECT_EQ(t->tabViewItemAtIndex(0)->view()->frame(), t->contentRect());

    const Rect advanced = t->labelRect(1);
    // labelRect is relative to the tab view, whose origin is (10, 10) in the window, hence the
    // added 10.
    driver.click(window.get(), {10 + advanced.midX(), 10 + advanced.midY()});
    t->selectTabViewItemAtIndex(2);
    // The click and the call in code must give the same three steps. A path that skipped the
    // delegate would leave its three entries out.
    EXPECT_EQ(log, (Log{"should Advanced from Basic", "will Advanced from Basic", "did Advanced now Advanced shown",
                        "should Expert from Advanced", "will Expert from Advanced", "did Expert now Expert shown"}));
    // The view of the tab left behind is taken out of the tab view, not just covered.
    EXPECT_EQ(t->tabViewItemAtIndex(1)->view()->superview(), nullptr);

    // Hidden window: the same calls. A refusal keeps the tab.
    log.clear();
    window->orderOut();
    t->selectTabViewItemWithIdentifier("Basic");
    EXPECT_EQ(log, (Log{"should Basic from Expert", "will Basic from Expert", "did Basic now Basic shown"}));
    log.clear();
    delegate->answer = false;
    t->selectTabViewItemAtIndex(1);
    // After a refusal neither will nor did follows, and the checks below find the old tab selected
    // with its view in place.
    EXPECT_EQ(log, (Log{"should Advanced from Basic"}));
    EXPECT_EQ(t->indexOfSelectedTabViewItem(), 0);
    EXPECT_EQ(t->tabViewItemAtIndex(0)->view()->superview(), t.get());
}

// Records the rectangle each label is drawn in.
struct MeasuredItem : ui::TabViewItem {
    using ui::TabViewItem::TabViewItem;
    // Holds the rectangle of the latest drawing, so it means something only after the window has
    // been displayed.
    Rect drawnIn;
    void drawLabel(bool truncate, const Rect& r) override {
        drawnIn = r;
        ui::TabViewItem::drawLabel(truncate, r);
    }
};

// Two labels that need more than the 120 points available are squeezed, then given 600 points so
// that they fit. The widths are checked both in labelRect and in what drawLabel was really given.
TEST_F(UiControls, LabelsWiderThanTheTabViewShareItsWidthAndAreDrawnInLessRoom) {
    auto t = std::make_shared<ui::TabView>(Rect(10, 10, 120, 100));
    std::vector<std::shared_ptr<MeasuredItem>> items;
    for (const char* l : {"A long first label", "Second label"}) {
        auto item = std::make_shared<MeasuredItem>(l);
        item->setLabel(l);
        t->addTabViewItem(item);
        items.push_back(item);
    }
    window->contentView()->addSubview(t);
    const double w0 = t->labelRect(0).width(), w1 = t->labelRect(1).width();
    EXPECT_DOUBLE_EQ(w0 + w1, 120);
    // A tab's natural width is its label's width plus 20, and the shortage is shared in that
    // proportion. Widths of 120 and 80, for example, would become 72 and 48. The tolerance allows
    // for rounding in the divisions.
    EXPECT_NEAR(w0 / w1, (items[0]->sizeOfLabel(false).width + 20) / (items[1]->sizeOfLabel(false).width + 20), 1e-9);
    // The tabs touch exactly, so no point between them belongs to neither or to both.
    EXPECT_EQ(t->labelRect(1).minX(), t->labelRect(0).maxX());
    window->display();
    // drawnIn was filled by the display call above. Less room than the untruncated label needs
    // means that the text must be shortened.
    for (auto& item : items) EXPECT_LT(item->drawnIn.width(), item->sizeOfLabel(false).width);
    // With room enough, each label keeps its own width.
    t->setFrameSize({600, 100});
    // Draws again, as drawnIn still holds the squeezed rectangles until then.
    window->display();
    for (auto& item : items) EXPECT_EQ(item->drawnIn.width(), item->sizeOfLabel(false).width);
}

// An image view that veils its image itself instead of dimming it.
struct UndimmedImageView : ui::ImageView {
    using ui::ImageView::ImageView;
    bool dimsImageWhenDisabled() const override { return false; }
};

// Two disabled image views show the same picture, and the dimming is read from the recorded
// drawing operations rather than from pixels.
TEST_F(UiControls, ADisabledImageViewDimsItsImageUnlessTheSubclassSaysNo) {
    auto picture = std::make_shared<ui::Image>(Size{20, 20});
    picture->addRepresentation(std::make_shared<ui::BitmapImageRep>(20, 20, 8, 3, false));
    auto dimmed = std::make_shared<ui::ImageView>(Rect(10, 10, 30, 30));
    auto undimmed = std::make_shared<UndimmedImageView>(Rect(50, 10, 30, 30));
    // The cast gives both list elements the same pointer type, which the braced list needs. Calls
    // still reach the subclass's override, as it is virtual.
    for (ui::ImageView* v : {dimmed.get(), static_cast<ui::ImageView*>(undimmed.get())}) {
        v->setImage(picture);
        v->setEnabled(false);
        window->contentView()->addSubview(v->sharedView());
    }
    // Has to exist before the window is displayed in order to record that drawing.
    ui::testing::DrawRecorder recorder;
    window->display();
    std::vector<double> fractions;
    for (const auto& op : recorder.ofKind("image")) fractions.push_back(op.color.alphaComponent());
    // The recorded alpha is the strength at which an image was drawn. The entries follow the order
    // in which the views were added: dimmed at 0.5, then undimmed at 1.0.
    EXPECT_EQ(fractions, (std::vector<double>{0.5, 1.0}));
}

TEST_F(UiControls, BoxesImageViewsAndProgressBarsLayOutWhatTheyHold) {
    auto separator = std::make_shared<ui::Box>(Rect(10, 150, 300, 20));
    separator->setBoxType(ui::BoxSeparator);
    // Turning the box into a separator shrinks its height from 20 to 5 and keeps its width.
    EXPECT_EQ(separator->frame().size, (Size{300, 5}));

    auto group = std::make_shared<ui::Box>(Rect(10, 10, 200, 100));
    group->setBoxType(ui::BoxSecondary);
    group->setBorderType(ui::LineBorder);
    group->setTitlePosition(ui::NoTitle);
    group->setContentViewMargins(Size{4, 6});
    // Each side loses the line plus the margin: 200 - 2 * (1 + 4) = 190 wide and 100 - 2 * (1 + 6)
    // = 86 high, starting at (5, 7).
    EXPECT_EQ(group->contentView()->frame(), Rect(5, 7, 190, 86));  // inside the 1-point line and the margins
    group->setFrameSize(Size{220, 120});
    // The frame grew by 20 both ways and so did the content, while its origin stayed: the insets
    // are applied again on resizing.
    EXPECT_EQ(group->contentView()->frame(), Rect(5, 7, 210, 106));

    auto rep = std::make_shared<ui::BitmapImageRep>(20, 10, 8, 3, false);
    auto picture = ui::Image::withRep(rep);
    ui::ImageView view(Rect(0, 0, 100, 60));
    EXPECT_TRUE(ui::IsEmptyRect(view.imageRect()));  // no image: nothing drawn
    view.setImage(picture);
    view.setImageScaling(ui::ImageScaleNone);
    // The free space is halved on each axis: (100 - 20) / 2 = 40 and (60 - 10) / 2 = 25.
    EXPECT_EQ(view.imageRect(), Rect(40, 25, 20, 10));  // centred (alignment 0), its own size
    view.setImageScaling(ui::ImageScaleAxesIndependently);
    // Both axes stretch separately to fill the view, so the picture's 2 to 1 shape is given up.
    EXPECT_EQ(view.imageRect(), Rect(0, 0, 100, 60));
    view.setImage(nullptr);
    EXPECT_TRUE(ui::IsEmptyRect(view.imageRect()));

    auto bar = std::make_shared<ui::ProgressIndicator>(Rect(10, 120, 200, 12));
    bar->setIndeterminate(false);
    bar->setMaxValue(10);
    bar->setDoubleValue(12);
    // A value above the maximum is held at the maximum: 12 becomes 10.
    EXPECT_EQ(bar->doubleValue(), 10);
    bar->setDoubleValue(5);
    bar->startAnimation(nullptr);
    EXPECT_TRUE(bar->isAnimating());
    window->contentView()->addSubview(bar);
    driver.runUntilIdle();
    // The bar runs from x 10 to x 210, and 5 of 10 fills it up to x 110. The sample at x 60 is
    // therefore in the filled half and the one at x 160 in the empty half.
    const std::uint32_t filled = driver.backend().pixel(window->windowNumber(), 60, 126);
    const std::uint32_t empty = driver.backend().pixel(window->windowNumber(), 160, 126);
    EXPECT_NE(filled, empty);  // half the bar filled
    EXPECT_EQ(empty, 0xffffffffu);
}

// The common library's gate on any base: announce, then the base only while the gate is open.
template <class Base>
struct Gated : Base {
    using Base::Base;
    // Empty until the test sets it together with the gate, so both must be set before the first
    // click.
    std::string announcement;
    bool gate = true;
    void mouseDown(const ui::Event& e) override {
        ns::NotificationCenter::defaultCenter().post(announcement, this);
        if (gate) {
            Base::mouseDown(e);
            return;
        }
        gate = true;
        ns::NotificationCenter::defaultCenter().post("CONTROL_YES", this);
    }
};

// Runs seven kinds of control through an open, a closed and a disabled click. The open case
// matters as much as the others: it proves that the click point and the check for a change really
// work, so that no change in the other two cases means something.
TEST_F(UiControls, EveryKindOfControlChangesNothingWhenItsOverrideSwallowsTheClick) {
    // Holds what differs between the kinds: how to make one, where to click, how to tell that the
    // click took effect, and whether an action is due. The loop below does the rest in the same
    // way for each.
    struct Kind {
        const char* announcement;
        std::function<std::shared_ptr<ui::View>()> make;
        Point click;  // in the window
        std::function<bool(ui::View*)> changed;
        bool acts = true;                                           // a control whose open click sends its action
        std::function<void(ui::testing::Driver&, ui::View*)> open;  // scripted before an open click
    };
    const Kind kinds[] = {
        {"BUTTON_DOWN",
         [] {
             // A plain push button would go back to off after a click, so the check box type is
             // used to leave a change that can be seen.
             auto b = std::make_shared<Gated<ui::Button>>(Rect(20, 20, 120, 20));
             b->setButtonType(ui::SwitchButton);
             return b;
         },
         {30, 30},
         [](ui::View* v) { return static_cast<ui::Button*>(v)->state() == ui::OnState; },
         true,
         {}},
        {"RADIO_DOWN",
         [] {
             // Two rows of 20: window y 25 is 5 above the bottom edge, which is row 1. Row 0 is on
             // from the start, so a change can be told from the initial selection.
             return std::make_shared<Gated<ui::Matrix>>(Rect(20, 20, 120, 40), ui::RadioModeMatrix, radioCell, 2, 1);
         },
         {30, 25},
         [](ui::View* v) { return static_cast<ui::Matrix*>(v)->selectedRow() == 1; },
         true,
         {}},
        {"STEPPER_DOWN",
         [] { return std::make_shared<Gated<ui::Stepper>>(Rect(20, 20, 15, 22)); },
         {27, 37},
         [](ui::View* v) { return static_cast<ui::Stepper*>(v)->intValue() == 1; },
         true,
         {}},
        {"SLIDER_MOVE",
         [] { return std::make_shared<Gated<ui::Slider>>(Rect(20, 20, 214, 21)); },
         {127, 30},
         [](ui::View* v) { return static_cast<ui::Slider*>(v)->doubleValue() == 50; },
         true,
         {}},
        {"TAB_DOWN",
         [] {
             // Gives a plain tab view that the loop rebuilds with a gate. The click point beside
             // it is a filler, replaced there by the middle of the second label.
             return tabs(Rect(20, 20, 280, 100), {"One", "Two"});
         },
         {0, 0},
         [](ui::View* v) { return static_cast<ui::TabView*>(v)->indexOfSelectedTabViewItem() == 1; },
         true,
         {}},
        {"POPUP_DOWN",
         [] {
             auto p = std::make_shared<Gated<ui::PopUpButton>>(Rect(20, 20, 160, 26));
             p->addItemsWithTitles({"One", "Two"});
             return p;
         },
         {60, 33},
         [](ui::View* v) { return static_cast<ui::PopUpButton*>(v)->indexOfSelectedItem() == 1; },
         true,
         [](ui::testing::Driver& d, ui::View* v) {
             ui::Menu* menu = static_cast<ui::PopUpButton*>(v)->menu();
             // The press opens a menu and the choice is made in the menu's own window, so a script
             // has to click the second item while the menu is up.
             d.onMenu([menu](ui::testing::Driver& dd, ui::Window* w) {
                 const Rect r = menu->rectOfItem(1);
                 dd.click(w, {r.midX(), r.midY()});
             });
         }},
        // A field's base places the caret where the click is; focus alone selects the whole text.
        {"FIELD_DOWN",
         [] {
             auto f = std::make_shared<Gated<ui::TextField>>(Rect(20, 20, 200, 22));
             f->setStringValue("some text");
             return f;
         },
         {200, 31},
         [](ui::View* v) {
             // The click is to the right of the text, so the base leaves an empty selection at its
             // end. A swallowed click leaves either no editor or the whole text selected, and both
             // answer false.
             ui::FieldEditor* e = static_cast<ui::TextField*>(v)->currentEditor();
             return e && e->selectionLength() == 0 && e->selectionStart() == e->string().size();
         },
         false,
         {}},
    };
    for (const Kind& k : kinds) {
        for (const char* how : {"open", "closed", "disabled"}) {
            SCOPED_TRACE(std::string(k.announcement) + " " + how);
            // A new view for each run, so no selection or value is carried over from the run
            // before.
            std::shared_ptr<ui::View> v = k.make();
            std::shared_ptr<ui::View> gated = v;
            auto* tabView = dynamic_cast<ui::TabView*>(v.get());
            if (tabView) {
                // A tab view is a view, not a control: wrap the same protocol round it.
                auto t = std::make_shared<Gated<ui::TabView>>(v->frame());
                // Copies the labels alone; this test looks at the selected index and needs no
                // content views.
                for (int i = 0; i < tabView->numberOfTabViewItems(); ++i) {
                    auto item = std::make_shared<ui::TabViewItem>();
                    item->setLabel(tabView->tabViewItemAtIndex(i)->label());
                    t->addTabViewItem(item);
                }
                gated = t;
                tabView = t.get();
            }
            auto* control = dynamic_cast<ui::Control*>(gated.get());
            // A tab view is not a Control and offers no setEnabled here, so it has no disabled
            // case.
            if (std::string(how) == "disabled" && !control) continue;
            log.clear();
            if (control) {
                // The closure logs a fixed word, which lets the check below look for an action
                // without knowing the kind of control.
                control->setAction({"acted:", [&](ui::Responder*) { log.push_back("action"); }});
                control->setEnabled(std::string(how) != "disabled");
            }
            window->contentView()->addSubview(gated);
            Point click = k.click;
            if (tabView) {
                const Rect second = tabView->labelRect(1);
                // The frame made above starts at (20, 20), and labelRect is relative to it.
                click = Point{20 + second.midX(), 20 + second.midY()};
            }
            // The Gated types share no base that holds the gate, so each one is tried in turn and
            // the cast that matches sets both fields. A new kind in the table needs its own line
            // here; otherwise its announcement stays empty.
            auto setGate = [&](bool open) {
                if (auto* g = dynamic_cast<Gated<ui::Button>*>(gated.get()))
                    g->gate = open, g->announcement = k.announcement;
                if (auto* g = dynamic_cast<Gated<ui::Matrix>*>(gated.get()))
                    g->gate = open, g->announcement = k.announcement;
                if (auto* g = dynamic_cast<Gated<ui::Stepper>*>(gated.get()))
                    g->gate = open, g->announcement = k.announcement;
                if (auto* g = dynamic_cast<Gated<ui::Slider>*>(gated.get()))
                    g->gate = open, g->announcement = k.announcement;
                if (auto* g = dynamic_cast<Gated<ui::TabView>*>(gated.get()))
                    g->gate = open, g->announcement = k.announcement;
                if (auto* g = dynamic_cast<Gated<ui::PopUpButton>*>(gated.get()))
                    g->gate = open, g->announcement = k.announcement;
                if (auto* g = dynamic_cast<Gated<ui::TextField>*>(gated.get()))
                    g->gate = open, g->announcement = k.announcement;
            };
            setGate(true);
            const bool close = std::string(how) == "closed";
            auto& center = ns::NotificationCenter::defaultCenter();
            center.addObserver(&log, k.announcement, gated.get(), [&](const ns::Notification& n) {
                log.push_back(n.name);
                // Closes the gate from within the announcement, between the post and the test of
                // the gate in mouseDown.
                if (close) setGate(false);
            });
            center.addObserver(&log, "CONTROL_YES", gated.get(),
                               [&](const ns::Notification& n) { log.push_back(n.name); });
            driver.advance(1);  // a single click each time
            // A menu opens in the open case only, so the script is installed for that case alone.
            if (std::string(how) == "open" && k.open) k.open(driver, gated.get());
            driver.click(window.get(), click);
            // Removed before the locals that the closures refer to go out of scope at the end of
            // this pass.
            center.removeObserver(&log);
            const bool acted = std::find(log.begin(), log.end(), "action") != log.end();
            // Stops here if nothing was logged, as front on an empty log would be undefined.
            ASSERT_FALSE(log.empty());
            EXPECT_EQ(log.front(), k.announcement);
            if (std::string(how) == "open") {
                EXPECT_TRUE(k.changed(gated.get()));
                // The tab view has no action to send and the text field is marked as not acting on
                // a click, so both expect none although the click took effect.
                EXPECT_EQ(acted, control != nullptr && k.acts);
            } else {
                EXPECT_FALSE(k.changed(gated.get()));
                EXPECT_FALSE(acted);
                // CONTROL_YES marks a swallowed click. A disabled control has an open gate and
                // reaches the base, so it must be missing there.
                EXPECT_EQ(std::find(log.begin(), log.end(), "CONTROL_YES") != log.end(), close);
            }
            // The kinds overlap around (20, 20), so a view left in place could take the next one's
            // click.
            gated->removeFromSuperview();
        }
    }
}

// Starts from empty frames, so the sizes come from the title and the kind of button alone.
TEST_F(UiControls, ButtonsSizeThemselvesFromTheTitleAndTheirKind) {
    auto push = button(Rect(), "Cancel");
    push->sizeToFit();
    // The title's width is rounded up to 45 and a push button adds 28 around it, giving 73 by 21.
    EXPECT_EQ(push->frame().size, (Size{45 + 28, 21}));  // "Cancel" is 44.04 wide at 13 points
    auto box = button(Rect(), "Cancel", ui::SwitchButton);
    box->sizeToFit();
    // A check box needs 14 for the box, 4 for the gap and 45 for the title: 63 by 18.
    EXPECT_EQ(box->frame().size, (Size{14 + 4 + 45, 18}));
    box->cell()->setControlSize(ui::SmallControlSize);
    box->setFont(ui::Font::systemFontOfSize(11));
    // The small size and the 11-point font together must give less than the 63 measured above; the
    // exact width is left open.
    EXPECT_LT(box->cell()->cellSize().width, 14 + 4 + 45);
}

// Five windows are drawn and compared with stored images. Each has its own set of controls, so a
// failing picture points to one family of them.
TEST_F(UiControls, ButtonsSlidersAndSteppersLookAsTheirGoldens) {
    // Lets pending drawing finish before comparing, since a picture taken earlier could miss the
    // latest state. A mismatch is reported with the picture's name and the remaining ones are
    // still compared.
    auto shot = [&](const char* name, ui::Window& w) {
        driver.runUntilIdle();
        EXPECT_TRUE(ui::testing::matchesGolden(driver.backend(), w,
                                               (std::string(QL_TEST_DIR) + "/testdata/goldens/") + name + ".png"))
            << name;
    };
    auto pushes = std::make_shared<ui::Window>(Rect(100, 500, 460, 44), ui::TitledWindowMask);
    auto normal = button(Rect(10, 10, 100, 24), "Normal", ui::MomentaryPushInButton, pushes.get());
    auto def = button(Rect(120, 10, 100, 24), "Default", ui::MomentaryPushInButton, pushes.get());
    auto pressed = button(Rect(230, 10, 100, 24), "Pressed", ui::MomentaryPushInButton, pushes.get());
    auto disabled = button(Rect(340, 10, 100, 24), "Disabled", ui::MomentaryPushInButton, pushes.get());
    pushes->setDefaultButtonCell(def->buttonCell());
    // Set on the cell directly, which gives the pressed look without holding a press open while
    // the picture is taken.
    pressed->cell()->setHighlighted(true);
    disabled->setEnabled(false);
    pushes->makeKeyAndOrderFront();
    shot("push_buttons", *pushes);

    auto boxes = std::make_shared<ui::Window>(Rect(100, 300, 420, 64), ui::TitledWindowMask);
    auto off = button(Rect(10, 34, 120, 20), "Off", ui::SwitchButton, boxes.get());
    auto on = button(Rect(140, 34, 120, 20), "On", ui::SwitchButton, boxes.get());
    auto mixed = button(Rect(270, 34, 120, 20), "Mixed", ui::SwitchButton, boxes.get());
    auto r1 = button(Rect(10, 8, 120, 20), "Radio on", ui::RadioButton, boxes.get());
    auto r2 = button(Rect(140, 8, 120, 20), "Radio off", ui::RadioButton, boxes.get());
    on->setState(ui::OnState);
    mixed->setAllowsMixedState(true);
    mixed->setState(ui::MixedState);
    r1->setState(ui::OnState);
    boxes->makeKeyAndOrderFront();
    shot("check_boxes", *boxes);

    auto radios = std::make_shared<ui::Window>(Rect(500, 100, 160, 80), ui::TitledWindowMask);
    auto matrix = std::make_shared<ui::Matrix>(Rect(10, 10, 140, 60), ui::RadioModeMatrix, radioCell, 3, 1);
    const char* titles[] = {"Letter", "A4", "Legal"};
    for (int r = 0; r < 3; ++r) matrix->cellAtRow(r, 0)->setTitle(titles[r]);
    // Moves the selection off the first row, where it starts, so the picture also shows that the
    // first row was turned off.
    matrix->selectCellAtRow(1, 0);
    radios->contentView()->addSubview(matrix);
    radios->makeKeyAndOrderFront();
    shot("radio_matrix", *radios);

    auto tabbed = std::make_shared<ui::Window>(Rect(700, 100, 300, 120), ui::TitledWindowMask);
    // The tabs' views are empty, so the picture shows the labels and the frame with nothing
    // inside.
    auto t = tabs(Rect(10, 10, 280, 100), {"Basic", "Advanced"});
    tabbed->contentView()->addSubview(t);
    tabbed->makeKeyAndOrderFront();
    shot("tab_view", *tabbed);

    auto values = std::make_shared<ui::Window>(Rect(100, 100, 300, 60), ui::TitledWindowMask);
    auto slider = std::make_shared<ui::Slider>(Rect(10, 20, 214, 21));
    // At 30 of 100 the knob's centre is 60 of 200 points along, at window x 10 + 7 + 60 = 77.
    // Being off the middle, it would show a slider drawn in the wrong direction.
    slider->setDoubleValue(30);
    auto stepper = std::make_shared<ui::Stepper>(Rect(240, 19, 15, 22));
    values->contentView()->addSubview(slider);
    values->contentView()->addSubview(stepper);
    values->makeKeyAndOrderFront();
    shot("slider_stepper", *values);
}

}  // namespace
