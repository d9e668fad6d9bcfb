// Pop-ups and menus, text fields with the field editor and formatters, and the key-view loop.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/ns/notification_center.h"
#include "platform/ui/application.h"
#include "platform/ui/button.h"
#include "platform/ui/date_picker.h"
#include "platform/ui/matrix.h"
#include "platform/ui/menu.h"
#include "platform/ui/pop_up_button.h"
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

// SetUp makes the window key, which the focus ring test depends on. Members are destroyed in
// reverse order, so the window goes before the log and the driver.
struct UiText : ::testing::Test {
    ui::testing::Driver driver;
    Log log;
    std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>(Rect(100, 100, 360, 220), ui::TitledWindowMask);

    void SetUp() override {
        window->makeKeyAndOrderFront();
        driver.runUntilIdle();
    }
    // The centre is shared by the whole process and the blocks capture this fixture. observe()
    // registers under the address of log each time, so this one call drops every registration
    // before the log goes.
    void TearDown() override { ns::NotificationCenter::defaultCenter().removeObserver(&log); }
    void observe(const std::string& name) {
        ns::NotificationCenter::defaultCenter().addObserver(
            &log, name, nullptr, [this](const ns::Notification& n) { log.push_back(n.name); });
    }
};

// A target that answers validateMenuItem and logs the questions.
struct Validator : ui::Responder, ui::MenuItemValidation {
    Log* log = nullptr;
    std::string refuse;
    // Refuses the item whose title equals refuse, and logs before answering so that the order of
    // the questions can be checked. log must be set before a menu opens.
    bool validateMenuItem(ui::MenuItem* item) override {
        log->push_back("validate " + item->title());
        return item->title() != refuse;
    }
};

// The common library's pop-up: announces, then the base only while its gate is open.
struct GatedPopUp : ui::PopUpButton {
    using ui::PopUpButton::PopUpButton;
    Log* log = nullptr;
    bool gate = true;
    // The base call runs the whole menu session before it returns, so CONTROL_SET_YES is logged
    // after the item's action.
    void mouseDown(const ui::Event& e) override {
        log->push_back("override");
        if (!gate) {
            log->push_back("CONTROL_YES");
            return;
        }
        log->push_back("gate");
        ui::PopUpButton::mouseDown(e);
        log->push_back("CONTROL_SET_YES");
    }
};

// Follows one menu session from click to action, then the ways it can end without one. The click
// does not return while the menu is tracked, so the choice has to be made from inside, by a timer
// in the tracking mode.
TEST_F(UiText, APopUpValidatesTracksInTheTrackingModeThenSelectsBeforeItsAction) {
    auto popUp = std::make_shared<GatedPopUp>(Rect(20, 150, 160, 26));
    popUp->log = &log;
    popUp->addItemsWithTitles({"Letter", "A4", "Legal"});
    auto validator = std::make_shared<Validator>();
    validator->log = &log;
    validator->refuse = "Legal";
    popUp->setTarget(validator.get());
    popUp->setAction({"sizeChosen:", [&](ui::Responder* s) {
                          log.push_back("action " +
                                        std::to_string(static_cast<ui::PopUpButton*>(s)->indexOfSelectedItem()));
                      }});
    window->contentView()->addSubview(popUp);
    for (const char* n : {ui::kPopUpButtonWillPopUpNotification, ui::kMenuDidEndTrackingNotification,
                          ui::kMenuWillSendActionNotification})
        observe(n);

    // While the menu is open a tracking timer fires and a default-mode call waits.
    // The tracking timer's third tick picks "A4".
    int ticks = 0;
    bool defaultCallRan = false;
    ns::Timer blink = ns::RunLoop::main().addTimer(
        0.05, true,
        [&] {
            ui::Window* menuWindow = ui::Menu::trackingWindow();
            // Ticks count only while a menu is tracked. The first two return here and the third
            // makes the choice; the later check for exactly 3 shows that no tick found the menu
            // open afterwards.
            if (!menuWindow || ++ticks != 3) return;
            log.push_back(std::string("menu open") + (defaultCallRan ? " (default call ran)" : ""));
            EXPECT_FALSE(popUp->menu()->itemAtIndex(2)->isEnabled());
            const Rect a4 = popUp->menu()->rectOfItem(1);
            const Point at = menuWindow->convertBaseToScreen({a4.midX(), a4.midY()});
            ui::App().input().buttonDown(at);
            ui::App().input().buttonUp(at);
        },
        ns::kEventTrackingRunLoopMode);
    // The call is queued from inside the open menu, so it has to wait until tracking gives the
    // loop back to the default mode.
    driver.onMenu(
        [&](ui::testing::Driver&, ui::Window*) { ns::RunLoop::main().perform([&] { defaultCallRan = true; }); });
    driver.click(window.get(), ui::testing::Finder::centre(popUp.get()));
    blink.invalidate();
    // Validation comes after the will-pop-up notice, tracking ends before the action is announced,
    // and "action 1" shows that the new index was already set when the action ran.
    EXPECT_EQ(log, (Log{"override", "gate", ui::kPopUpButtonWillPopUpNotification, "validate Letter", "validate A4",
                        "validate Legal", "menu open", ui::kMenuDidEndTrackingNotification,
                        ui::kMenuWillSendActionNotification, "action 1", "CONTROL_SET_YES"}));
    EXPECT_EQ(ticks, 3);
    EXPECT_TRUE(defaultCallRan);
    EXPECT_EQ(popUp->titleOfSelectedItem(), "A4");
    EXPECT_EQ(ui::Menu::trackingWindow(), nullptr);

    // The selected item again: the action is sent. A disabled item or a click outside: none.
    for (int index : {1, -1}) {
        log.clear();
        driver.advance(1);
        driver.choose(popUp.get(), index);
        const bool acts = index == 1;
        EXPECT_EQ(std::count(log.begin(), log.end(), "action 1"), acts ? 1 : 0) << index;
        EXPECT_EQ(std::count(log.begin(), log.end(), ui::kMenuDidEndTrackingNotification), 1) << index;
        EXPECT_EQ(std::count(log.begin(), log.end(), ui::kMenuWillSendActionNotification), acts ? 1 : 0) << index;
        EXPECT_EQ(popUp->indexOfSelectedItem(), 1);
    }

    // A disabled item's click leaves the menu open; Escape dismisses it.
    log.clear();
    // The validator refused item 2, so its click must not end tracking. Escape then does, which
    // lets the outer click return.
    driver.onMenu([&](ui::testing::Driver& d, ui::Window* menuWindow) {
        const Rect legal = popUp->menu()->rectOfItem(2);
        d.click(menuWindow, {legal.midX(), legal.midY()});
        d.key("\x1b");
    });
    driver.advance(1);
    driver.click(window.get(), ui::testing::Finder::centre(popUp.get()));
    EXPECT_EQ(std::count(log.begin(), log.end(), "action 1"), 0);
    EXPECT_EQ(popUp->indexOfSelectedItem(), 1);

    // Closed gate: nothing opens, nothing changes. Disabled: the override runs, the base does not.
    log.clear();
    popUp->gate = false;
    driver.advance(1);
    driver.click(window.get(), ui::testing::Finder::centre(popUp.get()));
    EXPECT_EQ(log, (Log{"override", "CONTROL_YES"}));
    popUp->gate = true;
    popUp->setEnabled(false);
    log.clear();
    driver.advance(1);
    driver.click(window.get(), ui::testing::Finder::centre(popUp.get()));
    // The disabled base returns without opening a menu, so there are no validate entries, yet the
    // override's own entries around the call are logged.
    EXPECT_EQ(log, (Log{"override", "gate", "CONTROL_SET_YES"}));
    EXPECT_EQ(popUp->indexOfSelectedItem(), 1);
}

TEST_F(UiText, PopUpItemsReplaceTheirTitleTwinSelectByIndexTitleOrTagAndWidenTheButton) {
    ui::PopUpButton popUp(Rect(0, 0, 100, 26));
    EXPECT_EQ(popUp.indexOfSelectedItem(), -1);
    popUp.addItemsWithTitles({"Gray", "Color", "Black & white"});
    EXPECT_EQ(popUp.indexOfSelectedItem(), 0);
    const double narrow = popUp.cell()->cellSize().width;
    popUp.addItemWithTitle("Gray");  // the older "Gray" goes
    // Gray leaves index 0 and comes back at the end, so Color moves to 0 and Black & white to 1.
    EXPECT_EQ(popUp.itemTitles(), (std::vector<std::string>{"Color", "Black & white", "Gray"}));
    popUp.itemAtIndex(1)->setTag(24);
    popUp.itemAtIndex(2)->setRepresentedObject(cf::Value(8));
    EXPECT_TRUE(popUp.selectItemWithTag(24));
    EXPECT_EQ(popUp.titleOfSelectedItem(), "Black & white");
    EXPECT_FALSE(popUp.selectItemWithTag(99));
    EXPECT_EQ(popUp.popUpCell()->indexOfItemWithRepresentedObject(cf::Value(8)), 2);
    popUp.selectItemAtIndex(-1);
    EXPECT_EQ(popUp.indexOfSelectedItem(), -1);
    EXPECT_EQ(popUp.selectedItem(), nullptr);
    popUp.addItemWithTitle("A much longer colour mode title");
    EXPECT_GT(popUp.cell()->cellSize().width, narrow + 50);
    popUp.menu()->addItem(ui::MenuItem::separatorItem());
    // Three short titles, the long one and the separator: a separator counts as an item.
    EXPECT_EQ(popUp.numberOfItems(), 5);
    EXPECT_EQ(popUp.indexOfItemWithTitle(""), -1);  // separators have no title to find

    // A pull-down shows its first item as its title and never marks a selection.
    ui::PopUpButton pull(Rect(0, 0, 100, 26), true);
    pull.addItemsWithTitles({"Actions", "Rotate", "Flip"});
    EXPECT_EQ(pull.title(), "Actions");
    EXPECT_EQ(pull.indexOfSelectedItem(), -1);
    pull.selectItemAtIndex(2);
    EXPECT_EQ(pull.title(), "Actions");
    EXPECT_EQ(pull.itemAtIndex(2)->state(), ui::OffState);
}

TEST_F(UiText, TheMainMenuIsAModelOfTaggedItemsWithKeyEquivalents) {
    auto main = std::make_shared<ui::Menu>("Main");
    auto file = std::make_shared<ui::Menu>("File");
    ui::MenuItem* scan = file->addItemWithTitle("Scan", {"scan:", [&](ui::Responder*) { log.push_back("scan"); }}, "s");
    scan->setTag(7);
    main->addItemWithTitle("File")->setSubmenu(file);
    ui::Menu::setMainMenu(main);
    // The tag belongs to an item of the File submenu, so the search has to go down from the main
    // menu. The title is then read back through file to show that it is the same item.
    ui::Menu::mainMenu()->itemWithTag(7)->setTitle("Scan Again");
    EXPECT_EQ(file->itemAtIndex(0)->title(), "Scan Again");
    driver.key("s", 0, ui::CommandKeyMask);
    driver.key("s");  // without the command key: not the equivalent
    EXPECT_EQ(log, (Log{"scan"}));
    scan->setEnabled(false);
    // Validation can set the enabled state by itself, so autoenabling is switched off to let the
    // manual setting stand.
    file->setAutoenablesItems(false);
    driver.key("s", 0, ui::CommandKeyMask);
    EXPECT_EQ(log, (Log{"scan"}));
    // The main menu is reached through static calls and the item's action writes to this fixture's
    // log, so the menu is taken down before the fixture ends.
    ui::Menu::setMainMenu(nullptr);
}

// A formatter that keeps at most three characters, proposing the cut text instead.
struct ThreeCharacters : ui::Formatter {
    // Answers false together with a replacement, which the editor takes instead: abcdef is
    // proposed and abc goes in. The length is counted in bytes, the same as characters for the
    // ASCII text used here.
    bool isPartialStringValid(const std::string& partial, std::optional<std::string>* replacement,
                              std::string*) const override {
        if (partial.size() <= 3) return true;
        *replacement = partial.substr(0, 3);
        return false;
    }
};

// A formatter of digits only: anything else is refused outright.
struct Digits : ui::Formatter {
    // Leaves the replacement unset, so the editor drops the change. Empty text passes, since
    // all_of holds for an empty range, and so a deletion down to nothing is allowed.
    bool isPartialStringValid(const std::string& partial, std::optional<std::string>*, std::string*) const override {
        return std::all_of(partial.begin(), partial.end(), [](char c) { return c >= '0' && c <= '9'; });
    }
    // Empty text is no value, so a field with this formatter refuses to end editing on it unless
    // its delegate accepts the failure. Other text must be digits that fit an int, because stoi
    // throws otherwise.
    bool getObjectValue(cf::Value* v, const std::string& text, std::string* error) const override {
        if (text.empty()) {
            *error = "empty";
            return false;
        }
        *v = cf::Value(std::stoi(text));
        return true;
    }
};

// A field subclass and delegate that log every editing call with the live value.
struct LoggingField : ui::TextField, ui::TextFieldDelegate {
    using ui::TextField::TextField;
    Log* log = nullptr;
    bool beginAnswer = true;
    int refuseEnd = 0;  // refusals left
    // Logs before it answers, so a refused attempt shows up too. With beginAnswer false the base
    // is not asked.
    bool textShouldBeginEditing(ui::FieldEditor* e) override {
        log->push_back("shouldBegin");
        return beginAnswer && ui::TextField::textShouldBeginEditing(e);
    }
    // Each refusal uses up one of refuseEnd: with 1 the first attempt fails and the second goes on
    // to the base, which asks the formatter and the delegate.
    bool textShouldEndEditing(ui::FieldEditor* e) override {
        log->push_back("shouldEnd");
        if (refuseEnd > 0) {
            --refuseEnd;
            return false;
        }
        return ui::TextField::textShouldEndEditing(e);
    }
    void controlTextDidBeginEditing(ui::TextField*) override { log->push_back("didBegin"); }
    void controlTextDidChange(ui::TextField* f) override { log->push_back("didChange " + f->stringValue()); }
    // movement tells how editing ended; the tests below see 16 for Return, 17 for Tab, and 0 when
    // the focus is moved by code or the window closes.
    void controlTextDidEndEditing(ui::TextField* f, int movement) override {
        log->push_back("didEnd " + f->stringValue() + " " + std::to_string(movement));
    }
};

// The field is its own delegate, so overrides and delegate calls reach one log. name is captured
// by value because the action outlives this call; log is captured by reference and must outlive
// the field.
std::shared_ptr<LoggingField> loggingField(const Rect& frame, Log& log, const std::string& name) {
    auto f = std::make_shared<LoggingField>(frame);
    f->log = &log;
    f->setDelegate(f.get());
    f->setIdentifier(name);
    f->setAction({"commit:", [&log, name](ui::Responder* s) {
                      log.push_back("action " + name + " " + static_cast<ui::TextField*>(s)->stringValue());
                  }});
    return f;
}

TEST_F(UiText, ClickingAFieldMakesItsEditorFirstResponderAndEveryChangePassesTheFormatter) {
    auto field = loggingField(Rect(20, 150, 200, 22), log, "name");
    window->contentView()->addSubview(field);
    driver.click(window.get(), {100, 160});
    auto* editor = dynamic_cast<ui::FieldEditor*>(window->firstResponder());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->delegate(), field.get());
    EXPECT_EQ(field->currentEditor(), editor);
    EXPECT_TRUE(log.empty());  // focus alone asks nothing

    driver.type("ab");
    driver.key("\x7f");
    // The begin pair comes once, with the first key; the second key and the deletion belong to the
    // same session.
    EXPECT_EQ(log, (Log{"shouldBegin", "didBegin", "didChange a", "didChange ab", "didChange a"}));
    EXPECT_EQ(field->stringValue(), "a");  // the live text

    // The formatter judges keys, pastes and deletions as whole texts: a replacement is taken,
    // a refusal keeps the text.
    log.clear();
    field->setFormatter(std::make_shared<ThreeCharacters>());
    ui::Pasteboard::generalPasteboard().setString("bcdef");
    // The caret stands after a, so the paste proposes abcdef; the formatter answers with abc and
    // the caret goes to 3.
    driver.key("v", 0, ui::CommandKeyMask);
    EXPECT_EQ(field->stringValue(), "abc");
    driver.type("x");
    EXPECT_EQ(field->stringValue(), "abc");
    // The x proposes abcx, which is cut back to abc. Taking a replacement counts as a change even
    // when the text stays the same, hence the second entry.
    EXPECT_EQ(log, (Log{"didChange abc", "didChange abc"}));
    editor->selectAll();
    ui::Pasteboard::generalPasteboard().setString("abcdef");
    driver.key("v", 0, ui::CommandKeyMask);
    EXPECT_EQ(field->stringValue(), "abc");

    log.clear();
    field->setFormatter(std::make_shared<Digits>());
    editor->selectAll();
    // The 7 replaces the selected abc. 7q is then refused without a replacement, so there is one
    // change entry and not two.
    driver.type("7q");
    EXPECT_EQ(field->stringValue(), "7");
    EXPECT_EQ(log, (Log{"didChange 7"}));
    driver.key(ui::kLeftArrowKey);
    // The left arrow moved the caret from 1 to 0, so the 4 lands before the 7.
    driver.type("4");
    EXPECT_EQ(field->stringValue(), "47");

    // Cmd-A selects the whole text and still reaches the application's did-update.
    bool sawCommandA = false;
    ns::NotificationCenter::defaultCenter().addObserver(
        &sawCommandA, ui::kApplicationDidUpdateNotification, nullptr, [&](const ns::Notification&) {
            const ui::Event* e = ui::App().currentEvent();
            if (e && e->type() == ui::KeyDown && e->characters() == "a" && (e->modifierFlags() & ui::CommandKeyMask))
                sawCommandA = true;
        });
    driver.key("a", 0, ui::CommandKeyMask);
    ns::NotificationCenter::defaultCenter().removeObserver(&sawCommandA);
    EXPECT_TRUE(sawCommandA);
    EXPECT_EQ(editor->selectionLength(), 2u);

    // A refused first keystroke: nothing begins, the text stays.
    auto other = loggingField(Rect(20, 110, 200, 22), log, "other");
    other->beginAnswer = false;
    other->setStringValue("keep");
    window->contentView()->addSubview(other);
    log.clear();
    driver.click(window.get(), {100, 120});
    driver.type("z");
    EXPECT_EQ(other->stringValue(), "keep");
    // The click also ended editing in the first field, which writes to the same log, so entries
    // are counted here and not compared as a whole.
    EXPECT_EQ(std::count(log.begin(), log.end(), "shouldBegin"), 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "didBegin"), 0);
}

TEST_F(UiText, AValueSetWhileTheFieldIsEditedIsWhatTheEditorShowsAndCommits) {
    auto field = loggingField(Rect(20, 150, 200, 22), log, "name");
    window->contentView()->addSubview(field);
    driver.click(window.get(), {100, 160});
    auto* editor = dynamic_cast<ui::FieldEditor*>(window->firstResponder());
    ASSERT_NE(editor, nullptr);
    driver.type("ab");
    field->setStringValue("300");
    EXPECT_EQ(editor->string(), "300");
    field->setIntValue(600);
    EXPECT_EQ(editor->string(), "600");
    // The caret was at 2 after ab and setString() keeps it there, so the typed 0 goes between 60
    // and 0 and makes 6000.
    driver.type("0");
    log.clear();
    driver.key("\r");
    EXPECT_EQ(field->stringValue(), "6000");
    EXPECT_EQ(log.back(), "action name 6000");
}

TEST_F(UiText, EditingEndsOnReturnTabNilAndCloseAndARefusalKeepsTheFocus) {
    auto first = loggingField(Rect(20, 170, 150, 22), log, "first");
    auto second = loggingField(Rect(20, 130, 150, 22), log, "second");
    auto hidden = loggingField(Rect(20, 90, 150, 22), log, "hidden");
    auto disabled = loggingField(Rect(180, 170, 150, 22), log, "disabled");
    auto label = ui::TextField::label(Rect(180, 130, 150, 22), "Label");
    hidden->setHidden(true);
    disabled->setEnabled(false);
    // The loop runs first, hidden, disabled, label, second and back to first, so Tab from first
    // has three views in a row to pass over.
    first->setNextKeyView(hidden.get());
    hidden->setNextKeyView(disabled.get());
    disabled->setNextKeyView(label.get());
    label->setNextKeyView(second.get());
    second->setNextKeyView(first.get());
    for (auto v : std::vector<std::shared_ptr<ui::View>>{first, second, hidden, disabled, label})
        window->contentView()->addSubview(v);
    auto ok = std::make_shared<ui::Button>(Rect(250, 20, 90, 24));
    ok->setTitle("OK");
    ok->setAction({"ok:", [&](ui::Responder*) { log.push_back("OK pressed"); }});
    window->contentView()->addSubview(ok);
    window->setDefaultButtonCell(ok->buttonCell());
    auto editing = [&] {
        auto* e = dynamic_cast<ui::FieldEditor*>(window->firstResponder());
        return e ? e->delegate() : nullptr;
    };

    // Return: should-end, did-end, the action, then the default button; the field keeps focus.
    driver.click(window.get(), {60, 180});
    driver.type("1");
    log.clear();
    driver.key("\r");
    EXPECT_EQ(log, (Log{"shouldEnd", "didEnd 1 16", "action first 1", "OK pressed"}));
    // Return takes the editor out and then focuses the field again, so the delegate is once more
    // first.
    EXPECT_EQ(editing(), first.get());
    log.clear();
    // The renewed session starts with the whole text selected, so the 2 replaces the 1 instead of
    // following it.
    driver.type("2");  // a new session begins at the next key
    EXPECT_EQ(log, (Log{"shouldBegin", "didBegin", "didChange 2"}));

    // Tab skips the hidden, disabled and label views; Backtab goes back.
    log.clear();
    driver.key("\t");
    EXPECT_EQ(log, (Log{"shouldEnd", "didEnd 2 17"}));
    EXPECT_EQ(editing(), second.get());
    driver.key(ui::kBacktabCharacter);
    EXPECT_EQ(editing(), first.get());
    // Backwards from first the loop leads directly to second, so Shift-Tab lands where Tab did.
    driver.key("\t", 0, ui::ShiftKeyMask);
    EXPECT_EQ(editing(), second.get());

    // A refusal keeps editing and makeFirstResponder answers NO; the next attempt ends it.
    driver.type("x");
    second->refuseEnd = 1;
    log.clear();
    EXPECT_FALSE(window->makeFirstResponder(first.get()));
    EXPECT_EQ(editing(), second.get());
    EXPECT_TRUE(window->makeFirstResponder(nullptr));
    // The first shouldEnd is the refused attempt, which leaves no didEnd. The second passes, and
    // with nullptr as the new responder the window takes the role itself.
    EXPECT_EQ(log, (Log{"shouldEnd", "shouldEnd", "didEnd x 0"}));
    EXPECT_EQ(window->firstResponder(), window.get());

    // With sends-action-on-end-editing, any end acts; closing the window ends editing.
    second->textFieldCell()->setSendsActionOnEndEditing(true);
    window->makeFirstResponder(second.get());
    driver.type("y");
    log.clear();
    window->close();
    EXPECT_EQ(log, (Log{"shouldEnd", "didEnd y 0", "action second y"}));
    EXPECT_EQ(second->currentEditor(), nullptr);
}

TEST_F(UiText, LabelsShowTheirTextAndFieldsDrawAnExteriorRingWhileEdited) {
    auto label = ui::TextField::label(Rect(20, 180, 200, 17), "");
    label->setTitleWithMnemonic("&Resolution && size");
    EXPECT_EQ(label->stringValue(), "Resolution & size");
    EXPECT_FALSE(label->acceptsFirstResponder());
    auto* cell = label->textFieldCell();
    cell->setLineBreakMode(ui::LineBreakByTruncatingMiddle);
    label->setFrameSize(Size{60, 17});
    window->contentView()->addSubview(label);
    driver.runUntilIdle();
    // Counted after the first draw. The redraw has the same text, width, font and mode, so the
    // cached lines serve again and the count must not move.
    const int layouts = cell->layoutCount();
    label->setNeedsDisplay(true);
    driver.runUntilIdle();
    EXPECT_EQ(cell->layoutCount(), layouts);  // redrawn without a new layout

    auto field = std::make_shared<ui::TextField>(Rect(20, 100, 200, 22));
    field->setFocusRingType(ui::FocusRingTypeExterior);
    window->contentView()->addSubview(field);
    driver.runUntilIdle();
    EXPECT_FALSE(field->showsExteriorFocusRing());
    window->makeFirstResponder(field.get());
    // The ring needs a ring type, a running edit and a key window; the focus has just brought the
    // edit.
    EXPECT_TRUE(field->showsExteriorFocusRing());
    field->setFocusRingType(ui::FocusRingTypeNone);
    EXPECT_FALSE(field->showsExteriorFocusRing());
}

}  // namespace

namespace {

TEST_F(UiText, ADatePickerKeepsTypedAndSteppedTimesWithinTheDayAndItsLimits) {
    auto picker = std::make_shared<ui::DatePicker>(Rect(20, 20, 90, 22));
    std::vector<std::string> times;
    picker->setAction({"timeChanged:", [&](ui::Responder* s) {
                           auto* p = static_cast<ui::DatePicker*>(s);
                           times.push_back(std::to_string(p->hour()) + ":" + std::to_string(p->minute()));
                       }});
    window->contentView()->addSubview(picker);
    picker->setTime(22, 58);
    EXPECT_EQ(picker->field()->stringValue(), "22:58");

    // Typed: out-of-range parts are clamped; letters never get in.
    auto typeTime = [&](const std::string& text) {
        // Focus selects the old time, so the typed text replaces it, and Tab ends editing so that
        // the picker reads it.
        window->makeFirstResponder(picker->field());
        driver.type(text);
        driver.key("\t");
    };
    // The x is kept out, which leaves 27:75; the hour is cut to 23 and the minute to 59.
    typeTime("27:7x5");
    EXPECT_EQ(picker->field()->stringValue(), "23:59");
    picker->setMaxTime(20, 0);
    EXPECT_EQ(picker->field()->stringValue(), "20:00");
    typeTime("21:30");
    EXPECT_EQ(picker->minutesOfDay(), 20 * 60);
    // Digits without a colon are split as 9 and 30.
    typeTime("930");
    EXPECT_EQ(picker->field()->stringValue(), "09:30");

    // Stepped: the minutes by default, without wrapping past the limits.
    times.clear();
    const Rect s = picker->stepper()->frame();
    // The stepper's frame is relative to the picker, whose origin is at 20, 20, hence the added
    // 20s. The points lie 4 inside the top and bottom edges, one on the up half and one on the
    // down half.
    const Point up{20 + s.midX(), 20 + s.maxY() - 4}, down{20 + s.midX(), 20 + s.minY() + 4};
    driver.advance(1);
    driver.click(window.get(), up);
    driver.advance(1);
    driver.click(window.get(), down);
    driver.advance(1);
    driver.click(window.get(), down);
    EXPECT_EQ(times, (std::vector<std::string>{"9:31", "9:30", "9:29"}));
    picker->setSelectedElement(ui::HourElement);
    picker->setTime(19, 10);
    driver.advance(1);
    driver.click(window.get(), up);
    driver.advance(1);
    // The first step already stopped at the limit, so the second has to leave the time as it is.
    driver.click(window.get(), up);
    EXPECT_EQ(picker->field()->stringValue(), "20:00");  // 20:10 is past the maximum
    picker->setMinTime(0, 0);
    picker->setTime(0, 0);
    picker->setSelectedElement(ui::MinuteElement);
    driver.advance(1);
    // One step below midnight stays at 00:00 and does not wrap to 23:59.
    driver.click(window.get(), down);
    EXPECT_EQ(picker->field()->stringValue(), "00:00");
    // Three whole days, 7 hours and 5 minutes in seconds; the days have no effect on the time
    // shown.
    picker->setDateValue(cf::Date{86400.0 * 3 + 7 * 3600 + 5 * 60});
    EXPECT_EQ(picker->field()->stringValue(), "07:05");
}

TEST_F(UiText, ViewsAndMatrixCellsKeepTheirToolTipsUntilRemoved) {
    ui::TextField field(Rect(0, 0, 10, 10));
    EXPECT_FALSE(field.hasToolTip());
    field.setToolTip("Resolution");
    EXPECT_TRUE(field.hasToolTip());
    EXPECT_EQ(field.toolTip(), "Resolution");
    field.removeAllToolTips();
    EXPECT_FALSE(field.hasToolTip());

    ui::Matrix radios(
        Rect(0, 0, 100, 40), ui::RadioModeMatrix,
        [] {
            auto c = std::make_shared<ui::ButtonCell>("Radio");
            c->setButtonType(ui::RadioButton);
            return std::static_pointer_cast<ui::Cell>(c);
        },
        2, 1);
    radios.setToolTipForCell("Reflective", radios.cellAtRow(0, 0));
    radios.setToolTip("Source");
    EXPECT_TRUE(radios.hasToolTipForCell(radios.cellAtRow(0, 0)));
    // The matrix has a tool tip of its own, but that does not count as one for the cell in row 1.
    EXPECT_FALSE(radios.hasToolTipForCell(radios.cellAtRow(1, 0)));
    radios.removeAllToolTips();
    EXPECT_FALSE(radios.hasToolTipForCell(radios.cellAtRow(0, 0)));
    EXPECT_FALSE(radios.hasToolTip());
}

}  // namespace
