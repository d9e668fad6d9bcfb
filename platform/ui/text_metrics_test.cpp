/*
 * Pins the numbers of the text service for the DejaVu faces: widths, line heights, wraps and cuts,
 * then the replacing of the service and the refusal of wrong font files. All but the font file
 * test ask TextMetrics::shared(), which is state of the whole process, so a test that installs a
 * service of its own has to put the default back. Wrap and truncation limits are built from widths
 * the same service has just measured, so those tests check its consistency and not fixed numbers.
 */
#include "platform/ui/text_metrics.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using ui::Font;
using ui::TextMetrics;

// Looked up at each call, so it follows whatever service is installed at that moment.
TextMetrics& metrics() { return TextMetrics::shared(); }

TEST(UiTextMetrics, WidthsAreAdvancesTimesSizeWithoutKerningOrLigatures) {
    EXPECT_NEAR(metrics().width("Cancel", Font::systemFontOfSize(13)), 44.04, 0.005);
    EXPECT_NEAR(metrics().width("Cancel", Font::boldSystemFontOfSize(13)), 48.55, 0.005);
    // Widths scale linearly with the size (no hinting).
    EXPECT_NEAR(metrics().width("Cancel", Font::systemFontOfSize(26)), 2 * 44.0396, 0.01);
    const Font f = Font::systemFontOfSize(13);
    // Pairs and a triple that kerning or ligatures would change: the whole must be as wide as its
    // letters measured one at a time.
    for (const char* pair : {"AV", "To", "fi", "ffl"}) {
        double sum = 0;
        for (const char* p = pair; *p; ++p) sum += metrics().width(std::string(1, *p), f);
        EXPECT_NEAR(metrics().width(pair, f), sum, 0.002) << pair;
    }
}

TEST(UiTextMetrics, LineHeightIsCeilingOfAscentPlusCeilingOfDescent) {
    struct Case {
        double size, height;
    };
    for (const Case c : {Case{10, 13}, Case{11, 14}, Case{13, 17}, Case{17, 21}}) {
        EXPECT_EQ(metrics().lineHeight(Font::systemFontOfSize(c.size)), c.height) << c.size;
    }
    EXPECT_EQ(metrics().size("Cancel", Font::systemFontOfSize(13)).height, 17);
}

TEST(UiTextMetrics, WrappingBreaksAtWordsAndInsideWordsLongerThanALine) {
    const Font f = Font::systemFontOfSize(13);
    const double twoWords = metrics().width("one two", f);
    // The extra 1 leaves room for the two words but not for the third.
    auto lines = metrics().wrap("one two three", f, twoWords + 1);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].range, (ui::TextRange{0, 8}));  // "one two " with its space
    // Starts where the first range ends: 8 + 5 = 13 units, the whole text with no gap.
    EXPECT_EQ(lines[1].range, (ui::TextRange{8, 5}));
    EXPECT_NEAR(lines[0].width, twoWords, 0.002);  // the ending space does not count
    EXPECT_EQ(metrics().wrappedSize("one two three", f, twoWords + 1).height, 2 * 17);

    const double w = metrics().width("abcd", f);
    // Room for four letters and half a unit more; with no space to break at, the break falls
    // inside the word.
    lines = metrics().wrap("abcdefghij", f, w + 0.5);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0].range, (ui::TextRange{0, 4}));

    // Ranges count UTF-16 units: é is one, a character beyond the basic plane two.
    lines = metrics().wrap("\xC3\xA9t\xC3\xA9 \xF0\x9F\x98\x80x", f, 1000);
    ASSERT_EQ(lines.size(), 1u);
    // é, t, é and the space make 4 units, the emoji's surrogate pair 2 and x 1, so 7.
    EXPECT_EQ(lines[0].range, (ui::TextRange{0, 7}));
    EXPECT_EQ(TextMetrics::utf16Length("\xC3\xA9t\xC3\xA9 \xF0\x9F\x98\x80x"), 7u);
    EXPECT_EQ(TextMetrics::substring("\xC3\xA9t\xC3\xA9 \xF0\x9F\x98\x80x", {4, 2}), "\xF0\x9F\x98\x80");
}

TEST(UiTextMetrics, TruncationKeepsWhatFitsWithAnEllipsis) {
    const Font f = Font::systemFontOfSize(13);
    struct Case {
        const char* text;
        ui::LineBreakMode mode;
        const char* fitted;  // the text that just fits
    };
    const Case cases[] = {
        {"Hello World", ui::LineBreakByTruncatingTail, "Hello\xE2\x80\xA6"},
        {"Hello World", ui::LineBreakByTruncatingHead, "\xE2\x80\xA6World"},
        {"abcdefghij", ui::LineBreakByTruncatingMiddle, "abc\xE2\x80\xA6hij"},
    };
    for (const Case& c : cases) {
        // The limit is the width of the expected result, so one more letter would not fit; 0.01
        // absorbs rounding.
        const double room = metrics().width(c.fitted, f) + 0.01;
        EXPECT_EQ(metrics().truncate(c.text, f, room, c.mode), c.fitted) << c.text;
    }
    EXPECT_EQ(metrics().truncate("short", f, 1000, ui::LineBreakByTruncatingTail), "short");
}

TEST(UiTextMetrics, OverridesWinAndTheRestComesFromTheBase) {
    // The empty deleter makes this a borrowed pointer: the service is owned elsewhere and must not
    // be deleted here.
    auto base = std::shared_ptr<TextMetrics>(&metrics(), [](TextMetrics*) {});
    auto over = std::make_shared<ui::OverrideMetrics>(base);
    const Font f = Font::systemFontOfSize(13);
    over->setWidth("Cancel", f, 50);
    over->setLineHeight(Font::systemFontOfSize(10), 12);
    TextMetrics::setShared(over);
    EXPECT_EQ(TextMetrics::shared().width("Cancel", f), 50);
    // Overrides are keyed by text, size and weight, so bold at the same size still gets the base's
    // answer.
    EXPECT_NEAR(TextMetrics::shared().width("Cancel", Font::boldSystemFontOfSize(13)), 48.55, 0.005);
    EXPECT_EQ(TextMetrics::shared().lineHeight(Font::systemFontOfSize(10)), 12);
    EXPECT_EQ(TextMetrics::shared().lineHeight(f), 17);
    // Without this, later tests in the process would still measure "Cancel" as 50.
    TextMetrics::setShared(nullptr);
    EXPECT_NEAR(TextMetrics::shared().width("Cancel", f), 44.04, 0.005);
}

TEST(UiTextMetrics, AWrongOrMissingFontFileFailsAtStart) {
    std::string error;
    ui::FontFiles serif;
    serif.regular = "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf";
    EXPECT_EQ(ui::PangoMetrics::create(serif, &error), nullptr);
    EXPECT_NE(error.find("DejaVuSerif.ttf"), std::string::npos) << error;

    ui::FontFiles swapped;
    // Both files are expected ones, each in the other's place, so the check has to tell regular
    // from bold.
    std::swap(swapped.regular, swapped.bold);
    EXPECT_EQ(ui::PangoMetrics::create(swapped, &error), nullptr);

    ui::FontFiles missing;
    missing.bold = "/nonexistent/DejaVuSans-Bold.ttf";
    EXPECT_EQ(ui::PangoMetrics::create(missing, &error), nullptr);
    EXPECT_NE(error.find("/nonexistent/"), std::string::npos) << error;

    EXPECT_NE(ui::PangoMetrics::create(ui::FontFiles{}, &error), nullptr) << error;
}

}  // namespace
