/*
 * Pins down the four stage tables code by code, together with the choice of a table by generation
 * and the copy into the pump's list. Two helpers reduce a table to its codes, or to the codes that
 * carry a pull mark, so that a mismatch shows as plain numbers. The expected codes are written out
 * for the two older tables and derived by insertion for the two newer ones.
 */
#include "scan_module/chain/stage_tables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

std::vector<std::int32_t> codes(std::span<const SMStageEntry> t) {
    std::vector<std::int32_t> c;
    for (const auto& e : t) c.push_back(e.code);
    return c;
}
// Keeps table order and drops the mark's value: any non-zero mark counts.
std::vector<std::int32_t> pulls(std::span<const SMStageEntry> t) {
    std::vector<std::int32_t> c;
    for (const auto& e : t) {
        if (e.pull) c.push_back(e.code);
    }
    return c;
}

TEST(StageTables, SizesAndChoiceByGeneration) {
    EXPECT_EQ(ip_standard.size(), 47u);
    EXPECT_EQ(ip_standard_2008.size(), 45u);
    EXPECT_EQ(ip_standard_2010.size(), 51u);
    EXPECT_EQ(ip_standard_2011.size(), 52u);
    const struct {
        std::int32_t scanflow;
        std::span<const SMStageEntry> table;
    } cases[] = {{0, ip_standard},         {2007, ip_standard},      {2008, ip_standard_2008}, {2009, ip_standard_2008},
                 {2010, ip_standard_2010}, {2011, ip_standard_2011}, {2012, ip_standard_2011}};
    // Comparing data pointers asks for the very same table, not just equal contents. The cases sit
    // on both sides of each change, such as 2007 and 2008.
    for (const auto& c : cases) EXPECT_EQ(SelectStageTable(c.scanflow).data(), c.table.data()) << c.scanflow;
}

TEST(StageTables, EntriesInOrder) {
    const std::vector<std::int32_t> standard = {1,  55, 56, 4,  5,  6,  7,  13, 8,  10, 11, 12, 14, 15, 16, 17,
                                                18, 19, 20, 21, 25, 26, 27, 29, 30, 31, 32, 33, 34, 35, 36, 37,
                                                38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 54, 51};
    const std::vector<std::int32_t> s2008 = {1,  55, 56, 4,  5,  13, 8,  10, 11, 12, 14, 15, 16, 17, 18,
                                             19, 20, 21, 25, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40,
                                             41, 42, 26, 27, 43, 29, 44, 45, 46, 47, 48, 49, 50, 54, 51};
    EXPECT_EQ(codes(ip_standard), standard);
    EXPECT_EQ(codes(ip_standard_2008), s2008);
    // Each newer list starts as a copy of the one before, so the insertions state the whole
    // difference: six codes after 47 take 45 entries to 51, and 64 after 61 makes 52.
    std::vector<std::int32_t> s2010 = s2008;
    const auto at47 = std::find(s2010.begin(), s2010.end(), 47) + 1;
    s2010.insert(at47, {58, 59, 60, 61, 62, 63});
    EXPECT_EQ(codes(ip_standard_2010), s2010);
    std::vector<std::int32_t> s2011 = s2010;
    s2011.insert(std::find(s2011.begin(), s2011.end(), 61) + 1, 64);
    EXPECT_EQ(codes(ip_standard_2011), s2011);

    EXPECT_EQ(pulls(ip_standard), (std::vector<std::int32_t>{1, 5, 7, 11, 31, 33, 35, 37, 39, 42, 45, 47, 49, 51}));
    EXPECT_EQ(pulls(ip_standard_2011),
              (std::vector<std::int32_t>{1, 5, 11, 31, 33, 35, 37, 39, 42, 45, 47, 59, 61, 63, 49, 51}));
    // The codes the pump writes in place of others stand in no table.
    for (auto table : {ip_standard, ip_standard_2008, ip_standard_2010, ip_standard_2011}) {
        const std::vector<std::int32_t> present = codes(table);
        for (std::int32_t code : {2, 3, 9, 22, 23, 24, 28, 52, 53, 57})
            EXPECT_EQ(std::count(present.begin(), present.end(), code), 0) << code;
        for (const auto& e : table) EXPECT_EQ(e.word2 | e.word3, 0);
    }
}

TEST(StageTables, CopyFillsTheHundredEntryList) {
    SMStageEntry list[kSMStageListEntries];
    // Nines in every word expose an entry that the copy leaves uncleared; a list of zeroes would
    // hide it.
    std::fill(std::begin(list), std::end(list), SMStageEntry{9, 9, 9, 9});
    EXPECT_EQ(CopyStageTable(2009, list), 45);
    EXPECT_TRUE(std::equal(ip_standard_2008.begin(), ip_standard_2008.end(), list));
    EXPECT_TRUE(std::all_of(list + 45, std::end(list), [](const SMStageEntry& e) { return e == SMStageEntry{}; }));
}

}  // namespace
