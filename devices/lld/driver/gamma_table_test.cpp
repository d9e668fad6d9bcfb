/*
 * Checks the tone table functions against each other: tables made by createGammaTable with
 * exponent 1/g are handed to getDegamma, which must find g again, and to createDegammaTable, which
 * must produce the curve for g. The built-in 2.2 table is compared with a computed one, and null
 * pointers must be refused.
 */
#include "devices/lld/driver/gamma_table.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<std::uint16_t> toneTable(double exponent) {
    std::vector<std::uint16_t> t(kToneTableEntries);
    // EXPECT and not ASSERT, because GoogleTest's ASSERT macros return without a value and so need
    // a void function.
    EXPECT_EQ(createGammaTable(exponent, kToneTableEntries, 65536, t.data()), 1);
    return t;
}

TEST(GammaTables, ExponentOfAToneTable) {
    std::vector<std::uint16_t> identity(kToneTableEntries);
    for (std::uint32_t i = 0; i < kToneTableEntries; ++i) identity[i] = static_cast<std::uint16_t>(i);
    EXPECT_EQ(getDegamma(identity.data()), 1.0);
    const std::vector<std::uint16_t> zero(kToneTableEntries, 0);
    EXPECT_EQ(getDegamma(zero.data()), -1.0);

    const auto t18 = toneTable(1 / 1.8);
    EXPECT_EQ(t18[16384], 30338) << "recognised by this entry";
    EXPECT_EQ(getDegamma(t18.data()), 1.8);
    EXPECT_EQ(toneTable(1 / 2.2)[16384], 34898);
    EXPECT_DOUBLE_EQ(getDegamma(toneTable(1 / 1.5).data()), 1.5) << "measured";
    // This curve is x², which deviates most near the middle, where it holds about a quarter: the
    // ratio is 2 and the exponent 0.5.
    EXPECT_DOUBLE_EQ(getDegamma(toneTable(1 / 0.5).data()), 0.5);
    // Both exponents can be measured but fall outside the accepted 0.09 to 10.01, so no expansion
    // table may come of them either.
    for (double outside : {0.05, 12.0}) {
        SCOPED_TRACE(outside);
        const auto t = toneTable(1 / outside);
        EXPECT_EQ(getDegamma(t.data()), -1.0);
        std::uint16_t expansion[kExpansionEntries] = {};
        EXPECT_EQ(createDegammaTable(t.data(), expansion), 0);
    }
    EXPECT_EQ(getDegamma(nullptr), -1.0);
}

TEST(GammaTables, BuiltInTwoPointTwoTable) {
    const std::uint16_t start[] = {0, 0, 1, 3, 7, 11, 17, 24};
    for (std::size_t i = 0; i < std::size(start); ++i) EXPECT_EQ(DG22Table[i], start[i]) << i;
    EXPECT_EQ(DG22Table[255], 65535);
    std::uint16_t made[kExpansionEntries] = {};
    ASSERT_EQ(createGammaTable(2.2, kExpansionEntries, 65536, made), 1);
    // Ties every constant to the formula, truncation included; a rounding change in
    // createGammaTable would show up here.
    for (std::size_t i = 0; i < kExpansionEntries; ++i) EXPECT_EQ(DG22Table[i], made[i]) << i;
}

TEST(GammaTables, ExpansionTableFollowsTheToneTable) {
    std::uint16_t expansion[kExpansionEntries] = {};
    ASSERT_EQ(createDegammaTable(toneTable(1 / 2.2).data(), expansion), 1);
    EXPECT_TRUE(std::equal(std::begin(expansion), std::end(expansion), DG22Table));

    // 1.8 has no built-in table, so this takes the computed path and must overwrite the 2.2 values
    // left in expansion.
    ASSERT_EQ(createDegammaTable(toneTable(1 / 1.8).data(), expansion), 1);
    std::uint16_t expected[kExpansionEntries] = {};
    createGammaTable(1.8, kExpansionEntries, 65536, expected);
    EXPECT_TRUE(std::equal(std::begin(expansion), std::end(expansion), expected));

    EXPECT_EQ(createDegammaTable(nullptr, expansion), 0);
    EXPECT_EQ(createDegammaTable(toneTable(1.0).data(), nullptr), 0);
    EXPECT_EQ(createGammaTable(2.2, 256, 65536, nullptr), 0);
}

}  // namespace
