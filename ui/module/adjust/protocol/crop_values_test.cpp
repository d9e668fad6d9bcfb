// The panels' value logic: the strict reader (the platform's reading took "1a" as 1 and "--1" as
// 0), which crop is shown, which crops a write reaches, and the changed compare.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "ui/module/adjust/protocol/crop_values.h"
#include "ui/module/adjust/testing/desk.h"

namespace {

using adjust::readStrictInt;
using adjust::readTypedInt;

TEST(uim_panel_protocol_values, TheReaderTakesASignAndDigitsOnly) {
    struct Case {
        std::string text;
        std::optional<std::int32_t> strict, typed;
    };
    // The limit of 4 counts the sign: -127 fits, -1000 has five characters and does not. An empty
    // pair of braces means no value. The two readers part on the lone "-" only, which is 0 while
    // typing and no number otherwise.
    const std::vector<Case> cases = {
        {"0", 0, 0},     {"127", 127, 127}, {"-127", -127, -127}, {"007", 7, 7},        {"-0", 0, 0},   {"", {}, {}},
        {"-", {}, 0},    {"1a", {}, {}},    {"--1", {}, {}},      {"1-", {}, {}},       {" 1", {}, {}}, {"+1", {}, {}},
        {"1.0", {}, {}}, {"12345", {}, {}}, {"-1000", {}, {}},    {"9999", 9999, 9999},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(readStrictInt(c.text, 4), c.strict) << '"' << c.text << '"';
        EXPECT_EQ(readTypedInt(c.text, 4), c.typed) << '"' << c.text << '"';
    }
    // Eleven digits pass the length limit of 20, so here the range test inside the digit loop has
    // to refuse the text.
    EXPECT_EQ(readStrictInt("99999999999", 20), std::nullopt) << "past the int range";
    EXPECT_TRUE(adjust::inRange(-127, -127, 127));
    EXPECT_FALSE(adjust::inRange(128, -127, 127));
    EXPECT_FALSE(adjust::inRange(-128, -127, 127));
}

TEST(uim_panel_protocol_values, FocusIsSearchedFromTheEndForShowingAndFromTheStartForTheCheck) {
    using namespace adjust::testing;
    // With more than one focused crop the direction of the search decides the answer: index 2 from
    // the end, index 0 from the start.
    const CropDesk several = severalFocused();
    EXPECT_EQ(adjust::lastFocused(several.list), several.list[2].get());
    EXPECT_EQ(adjust::firstFocused(several.list), several.list[0].get());
    const CropDesk notFirst = focusedNotFirst();
    EXPECT_EQ(adjust::lastFocused(notFirst.list), notFirst.list[1].get());
    EXPECT_EQ(adjust::firstFocused(notFirst.list), notFirst.list[1].get());
    EXPECT_EQ(adjust::lastFocused(noneFocused().list), nullptr);
    EXPECT_EQ(adjust::firstFocused(emptyList().list), nullptr);
}

TEST(uim_panel_protocol_values, WritesReachTheSelectedCropsFromTheLastOrTheTemplate) {
    using namespace adjust::testing;
    CropDesk d = focusedNotFirst();
    // The deselected crop is the one both focus searches find in this desk, so its absence from
    // the targets shows that selection decides a write.
    d.list[1]->setSelect(false);
    const auto targets = adjust::writeTargets(d.list, d.templateCrop.get());
    EXPECT_EQ(targets, (std::vector<ZEZ1800_CropInfo*>{d.list[2].get(), d.list[0].get()}));

    EXPECT_TRUE(adjust::wouldChange(targets, &ZEZ1800_CropInfo::getColorBalance, &ColorBalanceValues::chroma, 1));
    adjust::writeMember(targets, &ZEZ1800_CropInfo::getColorBalance, &ZEZ1800_CropInfo::setColorBalance,
                        &ColorBalanceValues::chroma, 1);
    EXPECT_FALSE(adjust::wouldChange(targets, &ZEZ1800_CropInfo::getColorBalance, &ColorBalanceValues::chroma, 1));
    // Only chroma is replaced: the crop at index 2 keeps -6, -7 and -8 beside its new 1. The crop
    // at index 1 was no target and keeps its whole record.
    EXPECT_EQ(d.colorBalances(),
              (std::vector<ColorBalanceValues>{{1, 2, 3, 4}, {10, 20, 30, 40}, {1, -6, -7, -8}, {}}));

    CropDesk empty = emptyList();
    const auto tmpl = adjust::writeTargets(empty.list, empty.templateCrop.get());
    EXPECT_EQ(tmpl, (std::vector<ZEZ1800_CropInfo*>{empty.templateCrop.get()}));
    // The comparison comes before the store, so the same call gives true first and false when
    // repeated, though it stores the record both times.
    EXPECT_TRUE(adjust::writeRecord(tmpl, &ZEZ1800_CropInfo::getColorBalance, &ZEZ1800_CropInfo::setColorBalance,
                                    ColorBalanceValues{}));
    EXPECT_FALSE(adjust::writeRecord(tmpl, &ZEZ1800_CropInfo::getColorBalance, &ZEZ1800_CropInfo::setColorBalance,
                                     ColorBalanceValues{}));

    CropDesk unselected = noneFocused();
    // The template crop is still passed in below, to show that it replaces an empty list and not
    // an empty selection.
    for (auto& c : unselected.list) c->setSelect(false);
    EXPECT_TRUE(adjust::writeTargets(unselected.list, unselected.templateCrop.get()).empty())
        << "a list without a selected crop takes no writes";
}

}  // namespace
