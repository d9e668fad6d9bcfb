// The width and height fields of the output-size editor: typed texts through the range checks of
// each unit and generation (message, clamp, result, working size), the fields' formatters, the
// unit change, round-down mode, the aspect ratio, and the gates that hold the user in a field
// whose length is out of range.
#include "ui/module/settings/output_size_dialog.h"

#include <cmath>

#include "ui/module/settings/testing/output_size_fixture.h"

namespace {

using namespace outputsize::testing;
using namedlist::testing::Answer;

// Drives the two length fields as a user would: a test builds a dialog for one generation,
// destination and unit, types a text, ends the editing or presses something else, then compares
// the field's text, the messages collected in shown and the working lengths. Messages pile up in
// shown during a test, so the tables that check them clear it first. Metric fields show
// centimetres with two decimals before generation 1300 and millimetres with one decimal from then
// on, while working lengths stay in centimetres.
class uim_output_size_lengths : public OutputSizeTest {};

// The values are also the unit pop-up's represented numbers and what unit() returns. kPixel is not
// picked from the pop-up here; it comes with destination 1.
enum UnitCode { kInch = 0, kMetric = 1, kPixel = 2 };

// Each row runs with round-down mode off and on and must give the same text and message both
// times. 1.239 becomes 1.23 without a message, so surplus decimals are cut, not rounded. An empty
// text counts as below the range and ends at the lower limit.
TEST_F(uim_output_size_lengths, TypedTextsAgainstEachUnitsRange) {
    struct Row {
        int generation;
        UnitCode unit;
        const char* typed;
        const char* shown;  // the field afterwards
        std::int32_t id;    // 0: no message
        std::vector<mes::Arg> args;
        bool passes;
        // Metric rows give centimetres even where the field shows millimetres: 846.7 is clamped to
        // 846.6 and works as 84.66.
        double working;  // round-down mode: the width's inch, cm or pixel member afterwards
    } rows[] = {
        {1300, kInch, "1.239", "1.23", 0, {}, true, 1.23},
        {1200, kInch, "33.34", "33.33", 1457, {"0.04", "33.33"}, false, 33.33},
        {1300, kInch, "33.34", "33.33", 1469, {"0.04", "33.33"}, false, 33.33},
        {1400, kInch, "33.34", "33.33", 1470, {"0.04", "33.33", "inches"}, false, 33.33},
        {1300, kInch, "0.039", "0.04", 1469, {"0.04", "33.33"}, false, 0.04},
        {1300, kInch, "", "0.04", 1469, {"0.04", "33.33"}, false, 0.04},
        {1300, kMetric, "0.99", "1.0", 1468, {"1.0", "846.6"}, false, 0.1},
        {1400, kMetric, "0.99", "1.0", 1470, {"1.0", "846.6", "mm"}, false, 0.1},
        {1300, kMetric, "12.34", "12.3", 0, {}, true, 1.23},
        {1300, kMetric, "846.7", "846.6", 1468, {"1.0", "846.6"}, false, 84.66},
        {1600, kMetric, "846.6", "846.6", 0, {}, true, 84.66},
        {1200, kMetric, "84.67", "84.66", 1456, {"0.10", "84.66"}, false, 84.66},
        {1200, kMetric, "0.1", "0.10", 0, {}, true, 0.1},
        {1200, kMetric, "", "0.10", 1456, {"0.10", "84.66"}, false, 0.1},
        {1200, kPixel, "11", "12", 1455, {"12", "10000"}, false, 12},
        {1300, kPixel, "10001", "10000", 1467, {"12", "10000"}, false, 10000},
        {1600, kPixel, "11", "12", 1470, {"12", "10000", "pixels"}, false, 12},
        {1400, kPixel, "", "12", 1470, {"12", "10000", "pixels"}, false, 12},
        {1300, kPixel, "12", "12", 0, {}, true, 12},
    };
    for (const bool roundDown : {false, true}) {
        for (const Row& r : rows) {
            SCOPED_TRACE(std::to_string(r.generation) + " unit " + std::to_string(r.unit) + " \"" + r.typed + "\"" +
                         (roundDown ? " round-down" : ""));
            shown.clear();
            const bool print = r.unit != kPixel;
            auto d = make(0, print ? 0 : 1, r.generation, roundDown, r.unit == kMetric ? 1 : 0);
            ASSERT_EQ(d->unitPopup()->getRepresentedNumber(), r.unit);
            type(*d, *d->widthField(), r.typed);
            endWidth(*d);
            EXPECT_EQ(width(*d), r.shown);
            if (r.id == 0) {
                EXPECT_TRUE(shown.empty());
            } else {
                ASSERT_EQ(shown.size(), 1u);
                const char* types = r.args.size() == 3 ? "%@%@%@" : "%s%s";
                EXPECT_EQ(shown[0], message(r.id, mes::Args(types, r.args)));
            }
            // The field's own check answers as the end of editing did.
            EXPECT_EQ(d->checkTheValue(), true) << "nothing pending after the end of editing";
            // The text is typed again without ending the edit, so checkTheValue now has something
            // pending to judge: 33.34 answers false and leaves 33.33, 1.239 answers true and
            // leaves 1.23.
            type(*d, *d->widthField(), r.typed);
            shown.clear();
            EXPECT_EQ(d->checkTheValue(), r.passes);
            EXPECT_EQ(width(*d), r.shown);
            if (roundDown) {
                const OutputSizeTriple w = d->workingWidth();
                const double member = r.unit == kInch ? w.inch : r.unit == kMetric ? w.cm : w.pixel;
                EXPECT_NEAR(member, r.working, 1e-9);
                if (r.unit == kMetric) {
                    // Inches follow from the centimetres but are held at 0.04 or more: 0.1 / 2.54
                    // is 0.0394 and is raised, while 84.66 / 2.54 = 33.3307 stays, although it
                    // exceeds the inch field's 33.33.
                    EXPECT_NEAR(w.inch, std::max(0.04, r.working / 2.54), 1e-9);
                }
                if (r.unit == kInch) {
                    EXPECT_NEAR(w.cm, r.working * 2.54, 1e-9);
                }
            }
        }
    }
}

// The formatter limits the form of the text, not its value: at most five characters, one decimal
// point for print and none for pixels, and no minus sign.
TEST_F(uim_output_size_lengths, TheFieldsTakeFiveCharactersAndDecimalsOnlyForPrint) {
    auto d = make(1, 0, 1200, false, 1);
    const ui::Formatter* print = d->widthField()->getNumberTxtF()->formatter();
    ASSERT_NE(print, nullptr);
    EXPECT_TRUE(print->isPartialStringValid("84.66", nullptr, nullptr));
    EXPECT_FALSE(print->isPartialStringValid("84.667", nullptr, nullptr)) << "a sixth character";
    EXPECT_FALSE(print->isPartialStringValid("1.2.3", nullptr, nullptr));
    EXPECT_FALSE(print->isPartialStringValid("-1", nullptr, nullptr));
    chooseDestination(*d, 1);
    const ui::Formatter* display = d->heightField()->getNumberTxtF()->formatter();
    EXPECT_TRUE(display->isPartialStringValid("10000", nullptr, nullptr));
    EXPECT_FALSE(display->isPartialStringValid("100000", nullptr, nullptr));
    EXPECT_FALSE(display->isPartialStringValid("12.5", nullptr, nullptr));
}

// The untouched default is no plain conversion: 3.5 x 2.54 is 8.89, yet the default height must
// show 8.90, while a typed 3.5 gives 8.89. Back in inches both read 3.50, since 8.90 / 2.54 is
// 3.504.
TEST_F(uim_output_size_lengths, AUnitChangeConvertsWhatTheFieldsHold) {
    // The default 5 x 3.5 inches to the metric unit, before and from generation 1300.
    struct Row {
        int generation;
        const char* typedWidth;  // nullptr: the default left alone
        const char* width;
        const char* height;
    } rows[] = {
        {1200, nullptr, "12.70", "8.90"},
        {1300, nullptr, "127.0", "89.0"},
        {1200, "3.5", "8.89", "8.90"},
        {1300, "3.5", "88.9", "89.0"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.generation) + (r.typedWidth ? " typed" : ""));
        auto d = make(1, 0, r.generation);
        ASSERT_EQ(width(*d), "5.00");
        ASSERT_EQ(height(*d), "3.50");
        if (r.typedWidth) {
            type(*d, *d->widthField(), r.typedWidth);
            endWidth(*d);
        }
        chooseUnit(*d, kMetric);
        EXPECT_EQ(width(*d), r.width);
        EXPECT_EQ(height(*d), r.height);
        EXPECT_EQ(d->unit(), kMetric);
        // And back: the inches follow from the centimetres shown.
        chooseUnit(*d, kInch);
        EXPECT_EQ(width(*d), r.typedWidth ? "3.50" : "5.00");
        EXPECT_EQ(height(*d), "3.50");
    }
}

// The fields show texts cut to the unit's decimals, while the working lengths keep what the entry
// stored until that field is retyped. Retyping one field leaves the other's length alone.
TEST_F(uim_output_size_lengths, RoundDownKeepsExactLengthsBehindTruncatedTexts) {
    // The entries must be in the file before a dialog is made, so that its list holds them. The
    // number after the name is what getUpdateIndex reports.
    writeEntries(file().string(), {entry("Card", 7, 0, 1, 12.7, 8.9), entry("Inch", 8, 0, 0, 1.15, 0.29),
                                   entry("Odd", 9, 0, 1, 2.3, 5.0)});
    {
        auto d = make(1, 0, 1300, true, 1);
        d->printListView()->selectRow(0, false);
        EXPECT_EQ(width(*d), "127.0");
        EXPECT_EQ(height(*d), "89.0");
        // Left alone, Add overwrites the entry with its exact lengths.
        answers = {Answer{true}};
        // The name matches a stored entry, so Add needs the preset answer to overwrite it. The
        // list stays at three entries and 7 is reported as updated.
        enterName(*d, "Card");
        click(d->addButton());
        ASSERT_EQ(d->printList().size(), 3u);
        EXPECT_EQ(d->printList()[0].getOutputWidth().cm, 12.7);
        EXPECT_EQ(d->printList()[0].getOutputHeight().cm, 8.9);
        EXPECT_EQ(d->printList()[0].getOutputHeight().inch, 8.9 / 2.54);
        EXPECT_EQ(d->getUpdateIndex(), std::vector<std::int32_t>{7});

        // Retyped, the height follows the text: 88.9 mm.
        d->printListView()->selectRow(0, false);
        type(*d, *d->heightField(), "88.9");
        endHeight(*d);
        EXPECT_NEAR(d->workingHeight().cm, 8.89, 1e-12);
        EXPECT_NEAR(d->workingHeight().inch, 8.89 / 2.54, 1e-12);
        EXPECT_EQ(d->workingWidth().cm, 12.7) << "the width was not retyped";
        // 1.0 mm: the inches are raised to the least inch length.
        type(*d, *d->widthField(), "1.0");
        endWidth(*d);
        EXPECT_NEAR(d->workingWidth().inch, 0.04, 1e-12);
        // The centimetres keep the typed 1.0 mm, so the two members no longer convert into each
        // other: 0.04 inch would be 0.1016 cm.
        EXPECT_NEAR(d->workingWidth().cm, 0.1, 1e-12);
    }
    {
        // Shown truncated, yet a length with that many decimals keeps them.
        auto d = make(1, 0, 1300, true);
        // Plain truncation of the doubles would fail here: 1.15 * 100 comes to 114.99999999999999
        // and 0.29 * 100 to 28.999999999999996, which would show 1.14 and 0.28.
        d->printListView()->selectRow(1, false);
        EXPECT_EQ(width(*d), "1.15");
        EXPECT_EQ(height(*d), "0.29");
        auto before = make(1, 0, 1200, true, 1);
        before->printListView()->selectRow(2, false);
        EXPECT_EQ(width(*before), "2.30");
        EXPECT_EQ(height(*before), "5.00");
    }
}

// The limit depends on the orientation. Height over width passes at 10000 / 137 = 72.99 and fails
// at 10000 / 136 = 73.53; width over height passes at 10000 / 189 = 52.91 and fails at 10000 / 188
// = 53.19. Both lengths are within their own ranges in every row, so a refusal comes from the
// ratio.
TEST_F(uim_output_size_lengths, TheAspectRatioIsCheckedBeforeAdd) {
    struct Row {
        std::int32_t destination;
        const char* w;
        const char* h;
        bool passes;
    } rows[] = {
        {0, "0.45", "33.33", false}, {0, "0.46", "33.33", true}, {0, "33.33", "0.62", false},
        {0, "33.33", "0.63", true},  {1, "136", "10000", false}, {1, "137", "10000", true},
        {1, "10000", "188", false},  {1, "10000", "189", true},  {0, "1.00", "1.00", true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.w) + " x " + r.h);
        shown.clear();
        auto d = make(1, r.destination, 1300);
        add(*d, "Tall", r.w, r.h);
        if (r.passes) {
            EXPECT_TRUE(shown.empty());
            EXPECT_EQ(listed(*d, r.destination), std::vector<std::string>{"Tall"});
        } else {
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(shown[0], message(1617));
            EXPECT_TRUE(listed(*d, r.destination).empty());
            EXPECT_EQ(firstResponder(*d), d->widthField()->getNumberTxtF().get());
            EXPECT_EQ(width(*d), r.w) << "the fields keep their texts";
        }
    }
}

// Leaving a field with a bad length by Tab or for the pop-up takes two attempts: the first shows
// one message and clamps the text, the second finds a good length and goes through.
TEST_F(uim_output_size_lengths, AnOutOfRangeLengthHoldsTheFocusAndTheMenusUntilChecked) {
    auto d = make(1, 0, 1300);
    ui::Window* w = d->getWindow();
    auto* widthView = d->widthField()->getNumberTxtF().get();
    auto* heightView = d->heightField()->getNumberTxtF().get();
    ASSERT_TRUE(w->makeFirstResponder(widthView));
    driver.runUntilIdle();
    driver.type("40");
    EXPECT_EQ(width(*d), "40") << "typed over the selected text";
    EXPECT_TRUE(shown.empty()) << "no message while typing";
    // Tab is refused once: the check shows its message and clamps; the focus stays.
    driver.key("\t", 48);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], message(1469, mes::Args("%s%s", {std::string("0.04"), std::string("33.33")})));
    EXPECT_EQ(width(*d), "33.33");
    EXPECT_EQ(firstResponder(*d), widthView);
    // Now the length is good: Tab goes on along the key-view loop.
    driver.key("\t", 48);
    EXPECT_EQ(firstResponder(*d), heightView);
    EXPECT_EQ(shown.size(), 1u);

    // A press on the unit pop-up with a bad height checks it; the menu opens only at the next press.
    driver.type("0");
    int menus = 0;
    // Escape closes the menu once it has opened, so the click that opened it can return; the
    // counter tells whether it opened at all.
    auto dismiss = [&menus](ui::testing::Driver& drv, ui::Window* menu) {
        ++menus;
        drv.key("\x1b", 53);
        (void)menu;
    };
    driver.onMenu(dismiss);
    click(d->unitPopup()->getPopupBT().get());
    EXPECT_EQ(shown.size(), 2u);
    EXPECT_EQ(height(*d), "0.04");
    EXPECT_EQ(menus, 0) << "the closed gate swallowed the press";
    click(d->unitPopup()->getPopupBT().get());
    EXPECT_EQ(menus, 1);
    EXPECT_EQ(shown.size(), 2u);

    // A click on the window's background checks a pending edit too.
    ASSERT_TRUE(w->makeFirstResponder(widthView));
    // The height already reads 0.04, so going back to the width adds no message and the third one
    // belongs to 99.
    driver.type("99");
    driver.click(w, ui::Point{440, 150});
    EXPECT_EQ(shown.size(), 3u);
    EXPECT_EQ(width(*d), "33.33");
}

}  // namespace
