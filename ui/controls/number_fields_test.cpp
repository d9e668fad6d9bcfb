// The number and string fields with their formatters: the keystroke checks, the paste cut to the
// limit, the refusal to give up the focus once, the begin-of-editing post and the I-beam.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ns/notification_center.h"
#include "platform/ui/cursor.h"
#include "platform/ui/testing/driver.h"
#include "ui/controls/notification_names.h"
#include "ui/controls/number_fields.h"

namespace {

using ui::Point;
using ui::Rect;
using Log = std::vector<std::string>;

// Null for both outputs: only the verdict counts here, and the formatters must cope without a
// place for a replacement.
bool valid(const ui::Formatter& f, const std::string& text) { return f.isPartialStringValid(text, nullptr, nullptr); }

TEST(qlcommon_formatters, TheNumberFormatterTakesAsciiDigitsOnePointAndALeadingMinus) {
    const NumberFieldFormatterC1400 both(true, true, 5);
    struct Case {
        const char* text;
        bool valid;
    };
    // The limit is 5 units, so "12345" just fits and "123456" is one too long. The other refusals
    // are short enough and fail on a character or its position: "1-" has its sign at index 1,
    // "1.2.3" a second point.
    const Case cases[] = {
        {"", true},
        {"-", true},
        {"-.", true},
        {"-1.5", true},
        {"12345", true},
        {".", true},
        {"1-", false},
        {"1.2.3", false},
        {"123456", false},
        {"1e3", false},
        {"+1", false},
        {"--1", false},
        {" 1", false},
        {"\xef\xbc\x91", false} /* full-width 1 */,
        {"\xd9\xa3", false} /* Arabic-Indic 3 */,
    };
    // The text is printed on failure, since the line number is the same for every case.
    for (const Case& c : cases) EXPECT_EQ(valid(both, c.text), c.valid) << '"' << c.text << '"';

    // A lone sign or point without its permission.
    EXPECT_FALSE(valid(NumberFieldFormatterC1400(true, false, 5), "-"));
    EXPECT_TRUE(valid(NumberFieldFormatterC1400(true, false, 5), "1.5"));
    EXPECT_FALSE(valid(NumberFieldFormatterC1400(false, true, 5), "."));
    EXPECT_TRUE(valid(NumberFieldFormatterC1400(false, true, 5), "-15"));

    // -1 is no limit; the length counts UTF-16 units, like every length of the fields.
    EXPECT_TRUE(valid(NumberFieldFormatterC1400(false, false, -1), std::string(1000, '7')));
    // A limit of 0 refuses even one digit, which shows that only negative values lift the limit.
    EXPECT_FALSE(valid(NumberFieldFormatterC1400(false, false, 0), "7"));

    // It never proposes a replacement.
    std::optional<std::string> replacement;
    // The replacement starts empty and must still be empty after a refusal; this is where the
    // number formatter differs from the string formatter, which proposes the cut text.
    EXPECT_FALSE(both.isPartialStringValid("1a", &replacement, nullptr));
    EXPECT_FALSE(replacement.has_value());
}

TEST(qlcommon_formatters, ValuesStayTextAndNumbersShowAsIntegers) {
    const NumberFieldFormatterC1400 number(false, false, 5);
    const StringFormatterC1400 string(3);
    // Both formatters run through the same checks because they share one conversion rule: strings
    // unchanged, numbers as integers.
    for (const ui::Formatter* f :
         {static_cast<const ui::Formatter*>(&number), static_cast<const ui::Formatter*>(&string)}) {
        EXPECT_EQ(f->stringForObjectValue(cf::Value(12)), "12");
        EXPECT_EQ(f->stringForObjectValue(cf::Value("012")), "012");
        cf::Value v;
        // "0.50" would lose its last zero as a number, so getting it back whole proves that the
        // value is still text.
        EXPECT_TRUE(f->getObjectValue(&v, "0.50", nullptr));
        EXPECT_EQ(v, cf::Value("0.50"));
    }
}

TEST(qlcommon_formatters, TheStringFormatterCutsALongTextToItsLimit) {
    struct Case {
        int limit;
        const char* text;
        bool valid;
        const char* proposed;  // nullptr: none
    };
    // In the emoji case two units are used and the next character needs two more; 4 is over the
    // limit of 3, so the proposal ends at "ab" and one unit stays free. The -1 case must pass at
    // any length.
    const Case cases[] = {
        {3, "", true, nullptr},
        {3, "abc", true, nullptr},
        {3, "abcdef", false, "abc"},
        {3, "ab\xf0\x9f\x98\x80", false, "ab"},  // a character of two units is not split
        {-1, "abcdefghij", true, nullptr},
    };
    for (const Case& c : cases) {
        std::optional<std::string> replacement;
        EXPECT_EQ(StringFormatterC1400(c.limit).isPartialStringValid(c.text, &replacement, nullptr), c.valid) << c.text;
        EXPECT_EQ(replacement.has_value(), c.proposed != nullptr) << c.text;
        if (c.proposed && replacement) {
            EXPECT_EQ(*replacement, c.proposed);
        }
    }
}

// Gives each test a key window and a log of the posted names. The window has to be key because the
// cursor changes only there, and typing goes to the key window.
struct qlcommon_fields : ::testing::Test {
    ui::testing::Driver driver;
    std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>(Rect(100, 100, 300, 200), ui::TitledWindowMask);
    Log log;

    void SetUp() override {
        window->makeKeyAndOrderFront();
        driver.runUntilIdle();
    }
    // The observers capture this and the default centre outlives the fixture, so they must be gone
    // before the fixture is destroyed.
    void TearDown() override { ns::NotificationCenter::defaultCenter().removeObserver(this); }

    // Makes a field of type F inside the window. It is set editable so that it can take the focus
    // and open an editor.
    template <class F>
    std::shared_ptr<F> field(const Rect& frame) {
        auto f = std::make_shared<F>(frame);
        f->setEditable(true);
        f->setBezeled(true);
        window->contentView()->addSubview(f);
        return f;
    }
    // Only posts with this object reach the log, in the order they arrive, so other fields in the
    // window leave no trace.
    void observe(const void* object) {
        for (const char* name : {qlcommon::kTextBeginEdit, qlcommon::kSetFocus}) {
            ns::NotificationCenter::defaultCenter().addObserver(
                this, name, object, [this](const ns::Notification& n) { log.push_back(n.name); });
        }
    }
};

// A delegate that would refuse everything: the number field does not ask it.
struct Refusing : ui::TextFieldDelegate {
    // With both answers NO, a number field that did ask its delegate could neither begin nor end
    // editing, and the test using it would fail at the first keystroke.
    bool controlTextShouldBeginEditing(ui::TextField*, ui::FieldEditor*) override { return false; }
    bool controlTextShouldEndEditing(ui::TextField*, ui::FieldEditor*) override { return false; }
};

TEST_F(qlcommon_fields, TheNumberFieldRefusesToEndEditingOnceAndTellsWhenEditingBegins) {
    auto number = field<NumberFieldC1400>(Rect(20, 20, 100, 22));
    auto next = field<StringFieldC1400>(Rect(20, 60, 100, 22));
    number->setNextKeyView(next.get());
    number->setFormatter(std::make_shared<NumberFieldFormatterC1400>(true, true, 5));
    Refusing refusing;
    number->setDelegate(&refusing);
    observe(static_cast<ui::View*>(number.get()));

    ASSERT_TRUE(window->makeFirstResponder(number.get()));
    EXPECT_TRUE(log.empty());  // the focus alone is no beginning
    driver.type("1e3");
    EXPECT_EQ(number->stringValue(), "13");  // the "e" was refused as a whole text "1e"
    // One post for three keystrokes: editing begins once, with the "1".
    EXPECT_EQ(log, (Log{qlcommon::kTextBeginEdit}));

    log.clear();
    // The first Tab finds the flag down: the field raises it again, posts "SET_FOCUS" and keeps
    // its editor.
    number->setFocus(false);
    driver.key("\t");
    EXPECT_EQ(log, (Log{qlcommon::kSetFocus}));
    EXPECT_EQ(number->currentEditor() != nullptr, true);  // still editing
    log.clear();
    // The second Tab finds the flag raised by the first, so nothing is posted and the focus moves
    // on to the next key view.
    driver.key("\t");
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(number->currentEditor(), nullptr);
    EXPECT_NE(next->currentEditor(), nullptr);
    EXPECT_EQ(number->stringValue(), "13");
}

TEST_F(qlcommon_fields, APasteBeyondTheLimitLeavesTheTextCut) {
    auto f = field<StringFieldC1400>(Rect(20, 20, 100, 22));
    f->setFormatter(std::make_shared<StringFormatterC1400>(3));
    ASSERT_TRUE(window->makeFirstResponder(f.get()));
    // The paste proposes all six characters at once. The formatter refuses them but offers "abc",
    // and the field takes the offer.
    ui::Pasteboard::generalPasteboard().setString("abcdef");
    driver.key("v", 0, ui::CommandKeyMask);
    EXPECT_EQ(f->stringValue(), "abc");
    // The proposal "abcx" has 4 units and is cut to "abc" again, so a keystroke in a full field
    // changes nothing.
    driver.type("x");
    EXPECT_EQ(f->stringValue(), "abc");
}

TEST_F(qlcommon_fields, TheIBeamShowsOnlyOverAnEnabledFieldInTheKeyWindowThatWantsIt) {
    auto number = field<NumberFieldC1400>(Rect(20, 20, 100, 22));
    auto string = field<StringFieldC1400>(Rect(20, 60, 100, 22));
    auto plain = field<StringFieldC1400>(Rect(20, 100, 100, 22));
    plain->setChangeCursor(false);
    // The rectangle is made in drawRect, so before the first display there is no tag.
    EXPECT_EQ(number->trackTag(), -1);
    window->display();
    // Installed by the drawing, renewed by the next one.
    EXPECT_GT(number->trackTag(), 0);
    EXPECT_GT(string->trackTag(), 0);
    EXPECT_EQ(plain->trackTag(), -1);
    const auto firstTag = number->trackTag();
    window->display();
    // Each drawing removes the old rectangle and adds a new one, so a tag must not be kept across
    // drawings.
    EXPECT_NE(number->trackTag(), firstTag);

    auto cursorName = [] { return ui::Cursor::currentCursor()->name(); };
    // The fields span x from 20 to 120, so x = 150 is outside all of them. Starting there makes
    // the next move a real entry, and setting the arrow gives the comparison a known start.
    driver.moveTo(window.get(), {150, 150});
    ui::Cursor::arrowCursor()->set();
    for (auto* f : {static_cast<ui::TextField*>(number.get()), static_cast<ui::TextField*>(string.get())}) {
        // The centre of a 100 by 22 field in its own coordinates; a null view converts it to those
        // of the window, which moveTo takes.
        const Point inside = f->convertPointToView({50, 11}, nullptr);
        driver.moveTo(window.get(), inside);
        EXPECT_EQ(cursorName(), "IBeam");
        driver.moveTo(window.get(), {150, 150});
        EXPECT_EQ(cursorName(), "arrow");
    }
    // Disabled: no change.
    number->setEnabled(false);
    driver.moveTo(window.get(), number->convertPointToView({50, 11}, nullptr));
    EXPECT_EQ(cursorName(), "arrow");
    // The pointer leaves while the field is still disabled, so that enabling it again does not mix
    // with a crossing.
    driver.moveTo(window.get(), {150, 150});
    number->setEnabled(true);
    // Without the flag: never.
    driver.moveTo(window.get(), plain->convertPointToView({50, 11}, nullptr));
    EXPECT_EQ(cursorName(), "arrow");
    driver.moveTo(window.get(), {150, 150});
    // Not in the key window: no change.
    auto other = std::make_shared<ui::Window>(Rect(600, 100, 100, 100), ui::TitledWindowMask);
    // The second window takes the key status away from the first, whose fields stay enabled, so
    // the key window is the only condition that fails.
    other->makeKeyAndOrderFront();
    driver.runUntilIdle();
    // Stops here if the first window is still key, because the last check would then test nothing.
    ASSERT_FALSE(window->isKeyWindow());
    driver.moveTo(window.get(), number->convertPointToView({50, 11}, nullptr));
    EXPECT_EQ(cursorName(), "arrow");
}

}  // namespace
