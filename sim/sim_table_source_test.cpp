// The simulator's reader of the device-table sources: the models it makes of them, and its
// answers to category queries beside the device-table framework's (devices/tables/testdata).
#include "sim/sim_table_source.h"

#include <gtest/gtest.h>

#include "sim/sim_model.h"

namespace {

using sim::TableEntry;

// Writes entries as "id/value/flag " so that one string comparison covers their number, order and
// content. An entry with text shows the text in place of the value, and the trailing space is part
// of the expected strings.
std::string text(const std::vector<TableEntry>& entries) {
    std::string s;
    for (const TableEntry& e : entries)
        s += std::to_string(e.id) + "/" + (e.text.empty() ? std::to_string(e.value) : e.text) + "/" +
             std::to_string(e.flag) + " ";
    return s;
}

// Checks the models built from table sources, then queries one of those tables directly. Each
// expected string also fixes the order of the entries.
TEST(SimTableSource, ModelsFromTheirSources) {
    struct Case {
        const char* name;
        std::uint16_t productId;
        bool xml;
        const char* deviceId;
    };
    const Case cases[] = {
        {"sim-ccd2", 0x0F11, true, "MFG:Quillora;CMD:QLSCAN,XML;MDL:SIM-CCD2;CLS:PRINTER;"},
        {"sim-cis", 0x0F12, false, "MFG:Quillora;CMD:QLSCAN;MDL:SIM-CIS;CLS:PRINTER;"},
        {"sim-ccd4", 0x0F13, false, "MFG:Quillora;CMD:QLSCAN;MDL:SIM-CCD4;CLS:PRINTER;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const sim::Model* m = sim::findModel(c.name);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->productId, c.productId);
        EXPECT_EQ(m->xmlDocuments, c.xml);
        EXPECT_EQ(m->checksumStart, 16);
        EXPECT_EQ(m->headerLength, 8);
        EXPECT_EQ(m->deviceId, c.deviceId);
        ASSERT_NE(m->table, nullptr);
        // Compares pointers: a second lookup has to give the same object, so references into a
        // model stay usable.
        EXPECT_EQ(sim::findModel(c.name), m) << "read once";
    }
    // A model can exist without a table, so null here differs from the unknown name on the next
    // line.
    EXPECT_EQ(sim::findModel("sim-test")->table, nullptr);
    EXPECT_EQ(sim::findModel("sim-nope"), nullptr);

    // What the line path will need: per-resolution values and lists, in the tables' own ids.
    const sim::TableSource& ccd2 = *sim::findModel("sim-ccd2")->table;
    EXPECT_EQ(ccd2.formatType(), 6);
    EXPECT_EQ(text(ccd2.numbers(9, {{36, 13}})), "48/3/1 50/32/1 51/8/1 ");
    // Id 36 appears twice, as these blocks give more than one match; the next query changes both
    // conditions and gets another list.
    EXPECT_EQ(text(ccd2.numbers(6, {{2, 3}, {94, 1}})), "27/2/1 36/9/1 36/11/1 ");
    EXPECT_EQ(text(ccd2.numbers(6, {{2, 2}, {94, 2}})), "27/4/1 36/1/1 36/4/1 36/7/1 36/9/1 ");
    EXPECT_EQ(text(ccd2.strings(22, {{153, 2}})), "158/Copy/1 ");
    EXPECT_TRUE(ccd2.hasMainNumber(36, 20));
    EXPECT_EQ(ccd2.number(1, {}, 99), 100) << "flag-0 entries are passed over";
}

// Runs pairs of queries that differ in one condition, to show that a condition both adds entries
// and picks other values.
TEST(SimTableSource, AnswersAsTheFrameworkDoes) {
    // The framework's answers for these queries are in devices/tables/testdata/basic.dump.
    auto t = sim::TableSource::read(std::string(QL_SOURCE_DIR) + "/devices/tables/testdata/basic.plist");
    ASSERT_NE(t, nullptr);
    // Condition 36 is not given here, so the records that ask for 36=4 stay out; the next query
    // gives it and gets them.
    EXPECT_EQ(text(t->numbers(2, {{2, 1}})), "");
    EXPECT_EQ(text(t->numbers(2, {{2, 1}, {36, 4}})), "60/0/1 61/100/1 ");
    EXPECT_EQ(text(t->numbers(2, {{2, 2}})), "60/9/1 ");
    EXPECT_EQ(text(t->numbers(2, {{2, 2}, {75, 1}})), "60/5/1 ");
    EXPECT_EQ(text(t->numbers(9, {})), "50/5/1 51/0/1 ");
    // Giving 36=4 adds id 48 and turns the value of id 51 from 0 to -1, while id 50 stays as in
    // the query above.
    EXPECT_EQ(text(t->numbers(9, {{36, 4}})), "48/100/1 50/5/1 51/-1/1 ");
    EXPECT_EQ(text(t->strings(10)), "56/conv \"a\".bin/1 ");
    EXPECT_EQ(t->mainString(85), "sim-basic");
    // The error argument is left out, so the failure path has to cope with a null pointer.
    EXPECT_EQ(sim::TableSource::read("/nonexistent.plist"), nullptr);
}

}  // namespace
