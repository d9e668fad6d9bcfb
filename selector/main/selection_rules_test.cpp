// The choice rules: one PC device per model, at most MaxButton panel devices, the least recently
// used giving way.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "selector/main/testing/selector_table.h"

namespace {

using namespace selector_testing;

// Two models: A (dummy, a1, a2, a1's Bonjour twin a1b, a3 without push scan) and B (dummy, b1).
// Flags are written "PC Panel" per record, in table order: "dA a1 a2 a1b a3 dB b1".
struct RuleCase {
    // SCOPED_TRACE prints this text with a failure, so it is what tells one case from another.
    const char* what;
    // Written to mMaxButton before the call. A limit counts as reached when the panel devices
    // already equal it, not when they exceed it.
    int maxButton;
    std::vector<Rec> table;  // in table order
    // 1 chooses the record, 0 takes its PC choice back.
    int flag;
    const char* chosen;   // the record's tag
    // All seven records are listed, so a change to a record the rule should leave alone fails the
    // case too.
    std::string after;    // every record's PC and Panel, blank-separated
    // Null leaves LatestAccess unchecked for the case.
    const char* stamped;  // the tag whose LatestAccess becomes the clock's, or null
};

// Each case makes one setPCCheck call on a fresh table and compares the flags of every record
// afterwards, in both models.
TEST(SelectionRules, SetPCCheckTable) {
    // Both are digit strings of one length that first differ in the eighth digit, so kOld sorts
    // before kNew as text and as a number.
    const char* const kOld = "20260101000000000";
    const char* const kNew = "20260102000000000";
    // Only a1 and b1 take a LatestAccess, so they are the only candidates for giving way by age.
    // The other records carry none.
    const auto table = [&](const char* dA, const char* a1, const char* a2, const char* a1b, const char* a3,
                           const char* dB, const char* b1, const char* la1, const char* lb1) {
        // a1b has the MAC address of a1, which is what makes the two twins. The order here fixes
        // the order of the flags in RuleCase::after.
        return std::vector<Rec>{dummy("dA", "SIM-NET1", dA),
                                zrnp("a1", "SIM-NET1", "00.80.92.5a.00.01", a1, la1),
                                zrnp("a2", "SIM-NET1", "00.80.92.5a.00.02", a2, nullptr),
                                bonjour("a1b", "SIM-NET1", "00.80.92.5a.00.01", "Scanner A1", a1b, nullptr),
                                noPush(zrnp("a3", "SIM-NET1", "00.80.92.5a.00.03", a3, nullptr)),
                                dummy("dB", "SIM-NET2", dB),
                                zrnp("b1", "SIM-NET2", "00.80.92.5a.00.11", b1, lb1)};
    };
    // The first case traced: a1 (01) and b1 (11) hold panel, so the limit of 2 is reached.
    // Choosing a2 takes panel from a1, whose kOld is the older stamp, clears the PC flag of dA and
    // sets a2 to 11. b1 keeps its 11, since the PC choice is per model. Where b1 gives way
    // instead, it goes from 11 to 10: losing panel does not cost it the PC choice.
    const std::vector<RuleCase> cases = {
        {"MaxButton 2 reached: the oldest panel device gives way", 2,
         table("10", "01", "00", "00", "00", "00", "11", kOld, kNew), 1, "a2", "00 00 11 00 00 00 11", "a2"},
        {"MaxButton 3 not reached: nobody gives way", 3, table("10", "01", "00", "00", "00", "00", "11", kOld, kNew), 1,
         "a2", "00 01 11 00 00 00 11", "a2"},
        {"MaxButton 0: no least recently used, the choice still gets panel", 0,
         table("10", "00", "00", "00", "00", "10", "00", nullptr, nullptr), 1, "a2", "00 00 11 00 00 10 00", "a2"},
        {"equal LatestAccess in two groups: the later group's gives way", 2,
         table("10", "01", "00", "00", "00", "00", "11", kOld, kOld), 1, "a2", "00 01 11 00 00 00 10", "a2"},
        {"a panel device without LatestAccess never gives way", 2,
         table("10", "01", "00", "00", "00", "00", "11", nullptr, kNew), 1, "a2", "00 01 11 00 00 00 10", "a2"},
        {"only devices without LatestAccess: nobody gives way", 1,
         table("10", "01", "00", "00", "00", "10", "00", nullptr, nullptr), 1, "a2", "00 01 11 00 00 10 00", "a2"},
        {"choosing the dummy clears every PC choice and no panel", 2,
         table("00", "11", "00", "01", "00", "00", "11", kOld, kNew), 1, "dA", "10 01 00 01 00 00 11", "dA"},
        {"the twin of the chosen device gives up panel and PC", 3,
         table("00", "00", "00", "11", "00", "00", "11", nullptr, kNew), 1, "a1", "00 11 00 00 00 00 11", "a1"},
        {"a device without push scan: PC only", 1, table("10", "01", "00", "00", "00", "10", "00", kOld, nullptr), 1,
         "a3", "00 01 00 00 10 10 00", "a3"},
        {"un-choosing the only choice makes the dummy the choice", 3,
         table("00", "11", "00", "00", "00", "00", "11", kOld, kNew), 0, "a1", "10 01 00 00 00 00 11", nullptr},
        {"un-choosing one of two choices leaves the dummy alone", 3,
         table("00", "11", "10", "00", "00", "00", "11", kOld, kNew), 0, "a1", "00 01 10 00 00 00 11", nullptr},
    };
    for (const RuleCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Built anew for each case, because setPCCheck changes the records in place.
        SelectorTable t(c.table);
        t.main.mMaxButton = c.maxButton;
        // Must exist before setPCCheck runs, so that the stamp written there equals the text
        // compared below.
        ScopedClock clock;
        t.main.setPCCheck(static_cast<std::uint8_t>(c.flag), t.at(c.chosen));
        EXPECT_EQ(t.flags(), c.after);
        if (c.stamped) {
            // isLatest() yields the LatestAccess text, not a yes or no.
            EXPECT_EQ(t.at(c.stamped)->isLatest(), ScopedClock::text());
        }
    }
}

// The steps build on one table: each setPanel(0) changes what the later expectations see.
TEST(SelectionRules, LeastRecentlyUsedAndThePanelCount) {
    // b1 and a2 share the oldest stamp among the panel devices, and a1 is one step newer.
    SelectorTable t(
        {dummy("dA", "SIM-NET1", "10"), zrnp("a1", "SIM-NET1", "00.80.92.5a.00.01", "01", "20260101000000002"),
         zrnp("a2", "SIM-NET1", "00.80.92.5a.00.02", "01", "20260101000000001"),
         zrnp("a3", "SIM-NET1", "00.80.92.5a.00.03", "00", "20200101000000000"), dummy("dB", "SIM-NET2", "10"),
         zrnp("b1", "SIM-NET2", "00.80.92.5a.00.11", "01", "20260101000000001")});
    // Equal texts: the later group's record, met first walking backwards.
    EXPECT_EQ(t.main.getLRUDevice(), t.at("b1"));
    t.at("b1")->setPanel(0);
    EXPECT_EQ(t.main.getLRUDevice(), t.at("a2"));  // a3 is older but has no panel
    // a1 and a2 still have panel, so a limit of 2 leaves no room and a limit of 3 leaves room for
    // one more.
    t.main.mMaxButton = 2;
    EXPECT_FALSE(t.main.checkMaxPanelCount());
    t.main.mMaxButton = 3;
    EXPECT_TRUE(t.main.checkMaxPanelCount());
    t.at("a1")->setPanel(0);
    t.at("a2")->setPanel(0);
    // The records still have their LatestAccess, but none has panel, so there is no candidate.
    EXPECT_EQ(t.main.getLRUDevice(), nullptr);
}

TEST(SelectionRules, IsExistPCCheck) {
    EXPECT_TRUE(SelectorTable({}).main.isExistPCCheck()) << "an empty table";
    // The PC flags on the dummies do not count as a choice, and a1 is present but not chosen.
    EXPECT_FALSE(
        SelectorTable({dummy("dA", "SIM-NET1", "10"), zrnp("a1", "SIM-NET1", "00.80.92.5a.00.01", "00", nullptr),
                       dummy("dB", "SIM-NET2", "10")})
            .main.isExistPCCheck())
        << "every model's choice is its dummy";
    // One model with a real device chosen is enough, although the other model is still on its
    // dummy.
    EXPECT_TRUE(SelectorTable({dummy("dA", "SIM-NET1", "10"), dummy("dB", "SIM-NET2", "00"),
                               zrnp("b1", "SIM-NET2", "00.80.92.5a.00.11", "10", nullptr)})
                    .main.isExistPCCheck())
        << "one real choice";
}

}  // namespace
