// The exported operations over table files made with the writer: one table of cases over the edge
// cases and the malformed files, then the capacity forms and the library's exports.
#include "devices/tables/fennow.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "devices/tables/writer/tv_writer.h"
#include "platform/testing/temp_folder.h"

namespace {

using namespace fennow;
using namespace fennow::writer;

// Writes small table files into a temporary folder, asks the exported operations about them and
// compares the answers as short texts. baseTable makes one valid file, and each case edits a fresh
// one before it is written. The helpers for numbers, strings, main information and format type
// look at the global gImage to choose between the image forms and the forms by name, so one case
// covers both. The other tests cover files that cannot be opened, null images, arrays smaller than
// the result, and the symbols of the shared library.
constexpr uint32_t kNumberList = 3000;
// Listed in the block kNumberList. Cases that replace the block under this tag change what
// category 2 answers.
constexpr uint32_t kNumberData = 3001;
constexpr uint32_t kStringList = 4000;
constexpr uint32_t kStringData = 4001;
// Appears twice in the base file, as the id of the packed block and as a value in the index. The
// two must agree for the table to be found.
constexpr int32_t kTableGroupId = 5;

// Each column is a condition id, and each record holds one key per column and the tag of the block
// to go on with. Without columns the record applies under all conditions, which the selector
// chains below rely on.
Block selector(uint32_t tag, std::vector<uint32_t> columns, std::vector<Record> records) {
    Block b;
    b.tag = tag;
    b.kind = kKindSelector;
    b.columns = std::move(columns);
    b.records = std::move(records);
    return b;
}

// The defaults suit number rows: 32-bit elements, and every matching record gives an entry. An
// empty column list means the records have no keys to match.
Block data(uint32_t tag, std::vector<uint32_t> columns, std::vector<Record> records, uint16_t kind = kKindAllMatch,
           uint16_t type = kType32) {
    Block b;
    b.tag = tag;
    b.kind = kind;
    b.elementType = type;
    b.columns = std::move(columns);
    b.records = std::move(records);
    return b;
}

// Header, main information, number category 2 and string category 10 (each a selector on the
// category, a tag list and one data block), and table 14 through an index keyed by resolution.
TableFile baseTable() {
    TableFile f;
    // Value 0 must not be positive, or the category, main information and table queries refuse the
    // file. Value 1 is the format type, so formatOf answers 6.
    f.blocks.push_back(rawValues(kTagHeader, {0, 6}));
    Block strings = data(kTagMainStrings, {}, {stringRecord({}, 85, "model", 1)}, kKindRaw, kTypeEntry);
    f.blocks.push_back(strings);
    // Two records of three elements each make two number entries. With the one string above, the
    // main information answers "0 1/2".
    f.blocks.push_back(data(kTagMainNumbers, {}, {{{}, {2, 1, 1}, {}}, {{}, {27, 3, 1}, {}}}, kKindRaw));
    // A query for category 2 with condition 36 = 7 runs so: the category is matched as condition
    // 1, key 2 leads to kNumberList, that lists kNumberData, and its row with key 7 gives 60/0/1.
    // Category 3 has no row here and fails with -2021.
    f.blocks.push_back(selector(kTagNumberDirectory, {1}, {selectorRecord({2}, kNumberList)}));
    f.blocks.push_back(rawValues(kNumberList, {kNumberData}));
    f.blocks.push_back(data(kNumberData, {36}, {numberRecord({7}, 60, 0, 1)}));
    f.blocks.push_back(selector(kTagStringDirectory, {1}, {selectorRecord({10}, kStringList)}));
    f.blocks.push_back(rawValues(kStringList, {kStringData}));
    f.blocks.push_back(data(kStringData, {}, {stringRecord({}, 56, "conv.bin", 1)}, kKindFirstMatch, kTypeEntry));
    // Looking up a table takes two rows with the same keys, here table 14 under condition 36 = 7.
    // One gives the group and the other the id of the packed block.
    f.blocks.push_back(data(kTagTableIndex, {1, 36},
                            {numberRecord({14, 7}, kIndexGroupId, kPackedGroup, 1),
                             numberRecord({14, 7}, kIndexTableId, kTableGroupId, 1)}));
    PackedBlock p;
    // The link from the index to the table. The case that puts 99 into the index breaks just this
    // step and gets no table.
    p.id = kTableGroupId;
    p.table.items.push_back(arrayItem(2, {1, 2, 3}));
    f.packed.push_back(p);
    return f;
}

// Gives the first block with the tag, or appends a new one that has only its tag set, so a case
// can edit a block whether or not baseTable made it. The reference points into f.blocks, and a
// later push_back can invalidate it.
Block& blockOf(TableFile& f, uint32_t tag) {
    for (Block& b : f.blocks)
        if (b.tag == tag) return b;
    f.blocks.push_back(Block{});
    f.blocks.back().tag = tag;
    return f.blocks.back();
}

// The whole block is exchanged, with its kind, reserved word and faults, but keeps its place in
// the file. A tag not yet present is added at the end.
void replace(TableFile& f, Block b) { blockOf(f, b.tag) = std::move(b); }

// One temporary folder for each object, holding a single table file. Writing again would use the
// same file name.
class TableDir {
public:
    void write(const TableFile& f) const {
        std::string error;
        // ASSERT_TRUE returns only from this method, which therefore has to be void. The calling
        // test goes on after a failed write.
        ASSERT_TRUE(writeTableFile(f, dir_ / "t.tbl", &error)) << error;
    }
    const char* folder() const { return dir_.path().c_str(); }

private:
    ql_testing::TempFolder dir_{"fennow_test"};
};

using Conds = std::vector<tagTVCommonV>;
// Has to be the file name that TableDir::write uses.
constexpr const char* kName = "t.tbl";

// The image the helpers below ask through, when one is set; by name and folder otherwise.
TVTableImage* gImage = nullptr;

// Each query answers a short text: the result code, then the entries.
std::string numbersOf(const TableDir& d, int32_t category, Conds c = {}, int32_t capacity = kTVCategoryMaxV) {
    std::vector<tagTVCommonV> out(kTVCategoryMaxV);
    // An empty condition list is passed as a count of 0, and data() may then be null.
    const auto n = static_cast<int32_t>(c.size());
    const int32_t r = gImage ? TVGetCategoryInfoVOfImage(gImage, category, c.data(), out.data(), n, capacity)
                             : TVGetCategoryInfoVN(kName, d.folder(), category, c.data(), out.data(), n, capacity);
    std::string s = std::to_string(r);
    // A negative result skips the loop, so a failure reads as the bare code, such as "-2023".
    for (int32_t i = 0; i < r; ++i)
        s += " " + std::to_string(out[i].id) + "/" + std::to_string(out[i].value) + "/" + std::to_string(out[i].flag);
    return s;
}

std::string stringsOf(const TableDir& d, int32_t category, Conds c = {}) {
    // An entry takes 4 + 256 + 4 = 264 bytes, so 8240 of them need about 2 MB. That is why they
    // are in a vector and not on the stack.
    std::vector<tagTVCommonS> out(kTVCategoryMaxS);
    const auto n = static_cast<int32_t>(c.size());
    const int32_t r = gImage ? TVGetCategoryInfoSOfImage(gImage, category, c.data(), out.data(), n, kTVCategoryMaxS)
                             : TVGetCategoryInfoS(kName, d.folder(), category, c.data(), out.data(), n);
    std::string s = std::to_string(r);
    // A text that fills all 256 bytes has no NUL, so strnlen bounds the length.
    for (int32_t i = 0; i < r; ++i)
        s += " " + std::to_string(out[i].id) + "/" + std::string(out[i].text, strnlen(out[i].text, 256)) + "/" +
             std::to_string(out[i].flag);
    return s;
}

std::string mainOf(const TableDir& d) {
    std::vector<tagTVCommonS> s(kTVMainInfoMax);
    std::vector<tagTVCommonV> n(kTVMainInfoMax);
    // Starting at 99 makes "0/0" in an expected text prove that the failing call itself cleared
    // the counts.
    uint16_t sc = 99, nc = 99;
    const int32_t r = gImage
                          ? TVGetMainInfoOfImage(gImage, s.data(), n.data(), &sc, &nc, kTVMainInfoMax, kTVMainInfoMax)
                          : TVGetMainInfo(kName, d.folder(), s.data(), n.data(), &sc, &nc);
    return std::to_string(r) + " " + std::to_string(sc) + "/" + std::to_string(nc);
}

std::string formatOf(const TableDir& d) {
    return std::to_string(gImage ? TVGetTableFormatTypeOfImage(gImage) : TVGetTableFormatType(kName, d.folder()));
}

std::string tableOf(const TableDir& d, int32_t id, Conds c) {
    // Tables have no image form, so this goes by name and folder even while gImage is set. Cases
    // on tables just repeat the same query then.
    void* t = TVGetTable(kName, d.folder(), id, c.data(), static_cast<int32_t>(c.size()));
    // TVGetTable gives no reason for a null result, so all failures read "none".
    if (!t) return "none";
    // The first 16 bytes are copied out, which lets the table be freed before the text is built.
    uint32_t words[4];
    std::memcpy(words, t, sizeof words);
    TVFreeTable(t);
    return "table " + std::to_string(words[1]) + "/" + std::to_string(words[2]);
}

// Matches the key of the base number row and of both index rows.
const Conds kRes7 = {{36, 7, 0}};

// edit changes a fresh base table before it is written, query turns one operation's answer into
// text, and expected is that text in full.
struct Case {
    const char* name;
    std::function<void(TableFile&)> edit;
    std::function<std::string(const TableDir&)> query;
    const char* expected;
};

// Every case must give the same text by name and through an image, so a new query helper should
// honour gImage if an image form exists.
TEST(FennowQueries, EdgeCasesAndMalformedFiles) {
    auto none = [](TableFile&) {};
    // Puts other rows under the key column 36. The rows are captured by value because the returned
    // function is called later, when this call's argument is gone.
    auto rows = [](std::vector<Record> r) { return [r](TableFile& f) { replace(f, data(kNumberData, {36}, r)); }; };
    auto numbers7 = [](const TableDir& d) { return numbersOf(d, 2, kRes7); };
    // Asks the same category without condition 36, which shows how a key matches when its
    // condition is not given.
    auto numbersNone = [](const TableDir& d) { return numbersOf(d, 2); };
    // Replaces all index rows, so a case has to list both the group and the id row if it wants a
    // table.
    auto index = [](std::vector<Record> r) {
        return [r](TableFile& f) { replace(f, data(kTagTableIndex, {1, 36}, r)); };
    };
    auto table7 = [](const TableDir& d) { return tableOf(d, 14, kRes7); };
    // Every row matches, and each entry is three 32-bit elements, 12 bytes. So 200 rows make 2400
    // bytes, the most one block may give, and 201 make 2412 and fail.
    auto bigBlock = [](size_t records) {
        std::vector<Record> r;
        for (size_t i = 0; i < records; ++i) r.push_back(numberRecord({7}, static_cast<int32_t>(i), 0, 1));
        return r;
    };
    // Holds 41 tags, 5001 to 5041. One case drops the last to list exactly 40, the other lists
    // them all and still expects 40 entries, one from each block that is read.
    std::vector<int64_t> fortyTags;
    for (uint32_t t = 1; t <= 41; ++t) fortyTags.push_back(5000 + t);
    // A listed block reached through a chain of n selectors.
    auto chain = [](uint32_t n) {
        // chain(64) makes selectors 6000 to 6063, each leading to the next tag, and a data block
        // at 6064. The number list is then pointed at 6000, so the query reaches the data only
        // after following all n selectors.
        return [n](TableFile& f) {
            for (uint32_t t = 0; t < n; ++t)
                f.blocks.push_back(selector(6000 + t, {}, {selectorRecord({}, 6000 + t + 1)}));
            f.blocks.push_back(data(6000 + n, {}, {numberRecord({}, 1, 1, 1)}));
            replace(f, rawValues(kNumberList, {6000}));
        };
    };
    // Each listed block has one row without keys whose id is the block's own tag, so the ids in
    // the answer show which blocks were read and in what order.
    auto listed = [](std::vector<int64_t> tags) {
        return [tags](TableFile& f) {
            replace(f, rawValues(kNumberList, tags));
            // Tag 0 gets no block, since it marks the end of the list. For {5001, 5002, 0, 5003}
            // the block 5003 does exist, so its absence from the answer comes from the 0.
            for (int64_t t : tags)
                if (t != 0)
                    replace(f, data(static_cast<uint32_t>(t), {}, {numberRecord({}, static_cast<int32_t>(t), 0, 1)}));
        };
    };

    // An expected text such as "1 60/0/1" means one entry with id 60, value 0 and flag 1. A
    // negative number is an error code, and which code it is tells the step that failed: -2021 for
    // the directory, -2009 for a list without tags, -2023 for a listed number block.
    const Case cases[] = {
        {"base table", none, numbers7, "1 60/0/1"},
        {"base strings", none, [](const TableDir& d) { return stringsOf(d, 10); }, "1 56/conv.bin/1"},
        {"base main information", none, mainOf, "0 1/2"},
        {"base table query", none, table7, "table 32/1"},
        // Selectors and matching.
        {"directory selector without a match", none, [](const TableDir& d) { return numbersOf(d, 3); }, "-2021"},
        {"data selector without a match",
         [](TableFile& f) { replace(f, selector(kNumberData, {36}, {selectorRecord({9}, 3002)})); }, numbers7, "-2023"},
        {"-32768 matches any value", rows({numberRecord({kAnyValue}, 60, 1, 1)}), numbers7, "1 60/1/1"},
        {"-32768 matches a condition not given", rows({numberRecord({kAnyValue}, 60, 1, 1)}), numbersNone, "1 60/1/1"},
        {"-1 matches a condition not given", rows({numberRecord({-1}, 60, 2, 1)}), numbersNone, "1 60/2/1"},
        {"-1 does not match a given condition", rows({numberRecord({-1}, 60, 2, 1)}), numbers7, "0"},
        {"kind 2 yields the first match only",
         [](TableFile& f) {
             // Under condition 36 = 7 the row with key 5 is passed over and the first row with key
             // 7 answers. The third row matches too but is not given, as kind 2 stops at the first
             // match.
             replace(f, data(kNumberData, {36},
                             {numberRecord({5}, 1, 0, 1), numberRecord({7}, 2, 0, 1), numberRecord({7}, 3, 0, 1)},
                             kKindFirstMatch));
         },
         numbers7, "1 2/0/1"},
        {"kind 3 yields every match in order",
         rows({numberRecord({7}, 3, 0, 1), numberRecord({5}, 1, 0, 1), numberRecord({kAnyValue}, 2, 0, 1)}), numbers7,
         "2 3/0/1 2/0/1"},
        {"type-2 triple widened with its sign",
         [](TableFile& f) { replace(f, data(kNumberData, {36}, {numberRecord({7}, -1, 5, 1)}, 3, kType16)); }, numbers7,
         "1 -1/5/1"},
        {"type-1 triple widened with its sign",
         [](TableFile& f) { replace(f, data(kNumberData, {36}, {numberRecord({7}, -128, 127, -1)}, 3, kType8)); },
         numbers7, "1 -128/127/-1"},
        {"a 40-tag directory is read to its end", listed(std::vector<int64_t>(fortyTags.begin(), fortyTags.end() - 1)),
         [](const TableDir& d) { return numbersOf(d, 2).substr(0, 3); }, "40 "},
        {"tags after the 40th are not read", listed(fortyTags),
         [](const TableDir& d) { return numbersOf(d, 2).substr(0, 3); }, "40 "},
        {"a 0 tag ends the directory", listed({5001, 5002, 0, 5003}), numbersNone, "2 5001/0/1 5002/0/1"},
        {"a directory without entries", listed({0, 5001}), numbersNone, "-2009"},
        {"64 selectors are followed", chain(64), numbersNone, "1 1/1/1"},
        {"a 65th selector fails the block", chain(65), numbersNone, "-2023"},
        {"a selector loop ends",
         [](TableFile& f) { replace(f, selector(kNumberData, {}, {selectorRecord({}, kNumberData)})); }, numbersNone,
         "-2023"},
        // Header.
        {"positive header value 0 passes the format type",
         [](TableFile& f) {
             // The format type query does not refuse a positive value 0 and still gives value 1,
             // which is 6.
             replace(f, rawValues(kTagHeader, {1, 6}));
         },
         formatOf, "6"},
        {"positive header value 0 fails a category",
         [](TableFile& f) {
             // The same header that leaves the format type readable makes a category query fail.
             replace(f, rawValues(kTagHeader, {1, 6}));
         },
         numbers7, "-2003"},
        {"positive header value 0 fails the main information",
         [](TableFile& f) {
             // The counts are checked too: they read 0/0 although mainOf starts them at 99.
             replace(f, rawValues(kTagHeader, {1, 6}));
         },
         mainOf, "-2003 0/0"},
        {"positive header value 0 gives no table",
         [](TableFile& f) {
             // The same refusal, seen through an operation that has no code to give.
             replace(f, rawValues(kTagHeader, {1, 6}));
         },
         table7, "none"},
        {"a one-value header has no format type", [](TableFile& f) { replace(f, rawValues(kTagHeader, {0})); },
         formatOf, "-2025"},
        {"a one-value header fails a category", [](TableFile& f) { replace(f, rawValues(kTagHeader, {0})); }, numbers7,
         "-2030"},
        {"a negative format type fails a category",
         [](TableFile& f) {
             // Value 0 is acceptable here, so the failure comes from the format type alone and is
             // -2030, not -2003.
             replace(f, rawValues(kTagHeader, {0, -3}));
         },
         numbers7, "-2030"},
        {"a header reserved word", [](TableFile& f) { blockOf(f, kTagHeader).reserved = 1; }, formatOf, "-2030"},
        {"a header of 101 values",
         [](TableFile& f) { replace(f, rawValues(kTagHeader, std::vector<int64_t>(101, 0))); }, formatOf, "-2025"},
        {"no header block", [](TableFile& f) { blockOf(f, kTagHeader).faults.empty = true; }, numbers7, "-2001"},
        // Reserved words and element types.
        {"reserved word of a selector on the way", [](TableFile& f) { blockOf(f, kTagNumberDirectory).reserved = 1; },
         numbers7, "1 60/0/1"},
        {"reserved word of the directory's final block", [](TableFile& f) { blockOf(f, kNumberList).reserved = 1; },
         numbers7, "-2030"},
        {"reserved word of the first listed block", [](TableFile& f) { blockOf(f, kNumberData).reserved = 1; },
         numbers7, "-2030"},
        {"reserved word of a later listed block",
         [](TableFile& f) {
             // The first block is valid and has a matching row, yet the whole query fails and its
             // entry is not reported. A reserved word in the first listed block gives -2030, in a
             // later one -2023.
             replace(f, rawValues(kNumberList, {kNumberData, 3002}));
             Block b = data(3002, {}, {numberRecord({}, 1, 1, 1)});
             b.reserved = 2;
             f.blocks.push_back(b);
         },
         numbers7, "-2023"},
        {"a number query over string blocks gives nothing",
         [](TableFile& f) { replace(f, selector(kTagNumberDirectory, {1}, {selectorRecord({2}, kStringList)})); },
         numbers7, "0"},
        {"a string query over number blocks gives nothing",
         [](TableFile& f) { replace(f, selector(kTagStringDirectory, {1}, {selectorRecord({10}, kNumberList)})); },
         [](const TableDir& d) { return stringsOf(d, 10, kRes7); }, "0"},
        {"a number block with four elements per record",
         [](TableFile& f) { blockOf(f, kNumberData).records[0].values.push_back(9); }, numbers7, "-2023"},
        {"an unknown element type gives nothing", [](TableFile& f) { blockOf(f, kNumberData).faults.elementType = 7; },
         numbers7, "0"},
        {"texts of type 256 get id 0 and flag 1",
         [](TableFile& f) {
             // One record holds two texts, and each becomes an entry of its own. The type carries
             // no ids or flags, so the reader fills in 0 and 1.
             Block b = data(kStringData, {}, {{{}, {}, {"a", "b"}}}, kKindAllMatch, kTypeText);
             replace(f, b);
         },
         [](const TableDir& d) { return stringsOf(d, 10); }, "2 0/a/1 0/b/1"},
        // Descriptors against the block length.
        {"17 keys", [](TableFile& f) { blockOf(f, kNumberData).faults.keyCount = 17; }, numbers7, "-2023"},
        {"a record count past the block", [](TableFile& f) { blockOf(f, kNumberData).faults.recordCount = 2; },
         numbers7, "-2023"},
        {"an element count past the block", [](TableFile& f) { blockOf(f, kNumberData).faults.elementCount = 300; },
         numbers7, "-2023"},
        {"a truncated block", [](TableFile& f) { blockOf(f, kNumberData).faults.cutBytes = 4; }, numbers7, "-2023"},
        {"a block shorter than its header", [](TableFile& f) { blockOf(f, kNumberData).faults.cutBytes = 40; },
         numbers7, "-2023"},
        {"a length not a multiple of 4", [](TableFile& f) { blockOf(f, kNumberData).faults.extraBytes = 2; }, numbers7,
         "-2023"},
        {"an empty block", [](TableFile& f) { blockOf(f, kNumberData).faults.empty = true; }, numbers7, "-2023"},
        {"a missing block", [](TableFile& f) { replace(f, rawValues(kNumberList, {7777})); }, numbers7, "-2023"},
        {"a key column past the conditions", [](TableFile& f) { blockOf(f, kNumberData).columns = {300}; }, numbers7,
         "-2023"},
        {"a raw length past the block", [](TableFile& f) { blockOf(f, kTagMainNumbers).faults.rawLength = 4000; },
         mainOf, "-2005 0/0"},
        {"a raw count past its data", [](TableFile& f) { blockOf(f, kTagMainNumbers).faults.recordCount = 3; }, mainOf,
         "-2005 0/0"},
        {"more than 2400 bytes of entries from one block", rows(bigBlock(201)), numbers7, "-2023"},
        {"2400 bytes of entries from one block", rows(bigBlock(200)),
         [](const TableDir& d) { return numbersOf(d, 2, kRes7).substr(0, 4); }, "200 "},
        {"a condition id outside 0 to 299", none,
         [](const TableDir& d) {
             // The first id past the range, whose last valid one is 299. The file itself is
             // unchanged.
             return numbersOf(d, 2, {{300, 1, 0}});
         },
         "-2004"},
        {"a negative condition id", none,
         [](const TableDir& d) {
             // The other end of the range: ids are signed, so negative ones need their own check.
             return numbersOf(d, 2, {{-1, 1, 0}});
         },
         "-2004"},
        // Main information.
        {"main strings of a number type",
         [](TableFile& f) {
             // Type and records change together, so the block stays well formed and only its type
             // is wrong for main strings.
             blockOf(f, kTagMainStrings).elementType = kType32;
             blockOf(f, kTagMainStrings).records = {{{}, {1}, {}}};
         },
         mainOf, "-2005 0/0"},
        {"no main numbers", [](TableFile& f) { blockOf(f, kTagMainNumbers).records.clear(); }, mainOf, "-2005 0/0"},
        {"main strings past 52800 bytes",
         [](TableFile& f) { blockOf(f, kTagMainStrings).records.assign(201, stringRecord({}, 1, "x", 1)); }, mainOf,
         "-2005 0/0"},
        // Packed tables through the index.
        {"index ids 81 then 80",
         index({numberRecord({14, 7}, kIndexTableId, kTableGroupId, 1),
                numberRecord({14, 7}, kIndexGroupId, kPackedGroup, 1)}),
         table7, "table 32/1"},
        {"a third index entry",
         index({numberRecord({14, 7}, kIndexGroupId, kPackedGroup, 1),
                numberRecord({14, 7}, kIndexTableId, kTableGroupId, 1), numberRecord({14, 7}, 82, 0, 1)}),
         table7, "none"},
        {"two id-80 index entries",
         index({numberRecord({14, 7}, kIndexGroupId, kPackedGroup, 1),
                numberRecord({14, 7}, kIndexGroupId, kPackedGroup, 1)}),
         table7, "none"},
        {"an index group of 0",
         index({numberRecord({14, 7}, kIndexGroupId, 0, 1), numberRecord({14, 7}, kIndexTableId, kTableGroupId, 1)}),
         table7, "none"},
        {"an index naming a missing table",
         index({numberRecord({14, 7}, kIndexGroupId, kPackedGroup, 1), numberRecord({14, 7}, kIndexTableId, 99, 1)}),
         table7, "none"},
        {"no index entry for the conditions", none, [](const TableDir& d) { return tableOf(d, 14, {{36, 9, 0}}); },
         "none"},
        {"a table of invalid descriptor", [](TableFile& f) { f.packed[0].table.items[0].descriptor = 0xAB000000; },
         table7, "none"},
        {"a table longer than its block", [](TableFile& f) { f.packed[0].table.faults.length = 4096; }, table7, "none"},
    };
    // Each case by name and folder, then twice through a kept image: the second time every block
    // it needs is one the image decoded before.
    for (const Case& c : cases) {
        // All cases share the checks below, so a failure would not tell which case it was without
        // this name.
        SCOPED_TRACE(c.name);
        // A new folder and a new base table for each case keep one case's edit out of the next.
        TableDir dir;
        TableFile f = baseTable();
        c.edit(f);
        dir.write(f);
        // gImage is null at this point, so the helpers go by name and folder.
        EXPECT_EQ(c.query(dir), c.expected);
        // Opened after the file is written, so the image sees the edited blocks.
        gImage = TVOpenTableImage(kName, dir.folder());
        // Opening succeeds for malformed files too; their faults show only in the queries. If this
        // fails, gImage is null already and nothing is left to close.
        ASSERT_NE(gImage, nullptr);
        // EXPECT and not ASSERT, so that a mismatch still reaches the close and the reset below.
        EXPECT_EQ(c.query(dir), c.expected) << "through an image";
        EXPECT_EQ(c.query(dir), c.expected) << "through an image, again";
        TVCloseTableImage(gImage);
        // Without the reset, the next case's first query would use an image that has been closed.
        gImage = nullptr;
    }
}

// A missing file, a null name, an empty folder and an overlong name all count as a file that
// cannot be opened. The second half puts the same questions to a null image.
TEST(FennowQueries, MissingFileAndBadPaths) {
    TableDir dir;
    EXPECT_EQ(TVGetTableFormatType("absent.tbl", dir.folder()), kTVErrOpen);
    // Far fewer entries than the forms without a capacity may write. That is enough only because
    // each call here fails before it has anything to write.
    tagTVCommonV v[4];
    tagTVCommonS s[4];
    // Not 0, so the checks below show that the failing call cleared both counts.
    uint16_t sc = 7, nc = 7;
    EXPECT_EQ(TVGetMainInfo("absent.tbl", dir.folder(), s, v, &sc, &nc), kTVErrOpen);
    EXPECT_EQ(sc, 0);
    EXPECT_EQ(nc, 0);
    EXPECT_EQ(TVGetCategoryInfoV(nullptr, dir.folder(), 2, nullptr, v, 0), kTVErrOpen);
    EXPECT_EQ(TVGetCategoryInfoS("t.tbl", "", 2, nullptr, s, 0), kTVErrOpen);
    EXPECT_EQ(TVGetTable(std::string(300, 'n').c_str(), dir.folder(), 14, nullptr, 0), nullptr);
    // Freeing a null table is allowed, so callers need not test the result of TVGetTable first.
    TVFreeTable(nullptr);

    EXPECT_EQ(TVOpenTableImage("absent.tbl", dir.folder()), nullptr);
    EXPECT_EQ(TVGetTableFormatTypeOfImage(nullptr), kTVErrOpen);
    // Set again because the call by name above left both at 0.
    sc = nc = 7;
    EXPECT_EQ(TVGetMainInfoOfImage(nullptr, s, v, &sc, &nc, 4, 4), kTVErrOpen);
    EXPECT_EQ(sc, 0);
    EXPECT_EQ(nc, 0);
    EXPECT_EQ(TVGetCategoryInfoVOfImage(nullptr, 2, nullptr, v, 0, 4), kTVErrOpen);
    EXPECT_EQ(TVGetCategoryInfoSOfImage(nullptr, 2, nullptr, s, 0, 4), kTVErrOpen);
    // Closing a null image does nothing, so the result of a failed open can be passed on.
    TVCloseTableImage(nullptr);
}

// A category with more entries than the caller's array fails without writing past it.
TEST(FennowQueries, CapacityFormsStopAtTheCapacity) {
    // Checks two things for each capacity form: a result that fits exactly succeeds, and one entry
    // too many fails with the code of its step.
    TableDir dir;
    TableFile f = baseTable();
    std::vector<Record> r;
    for (int32_t i = 0; i < 5; ++i) r.push_back(numberRecord({7}, i, i, 1));
    replace(f, data(kNumberData, {36}, r));
    // The same block is listed twice and read twice, so its five rows make 2 x 5 = 10 entries.
    replace(f, rawValues(kNumberList, {kNumberData, kNumberData}));
    replace(f, data(kStringData, {}, {stringRecord({}, 1, "a", 1), stringRecord({}, 2, "b", 1)}, kKindAllMatch,
                    kTypeEntry));
    dir.write(f);

    tagTVCommonV v[12];
    // A pattern that the rows do not contain: an untouched entry keeps the id 0x5A5A5A5A.
    std::memset(v, 0x5A, sizeof v);
    EXPECT_EQ(TVGetCategoryInfoVN(kName, dir.folder(), 2, kRes7.data(), v, 1, 10), 10);
    // With 9 places the first block's five entries fit but the second block's do not. The answer
    // is the error code, not a partial count.
    EXPECT_EQ(TVGetCategoryInfoVN(kName, dir.folder(), 2, kRes7.data(), v, 1, 9), kTVErrNumberBlock);
    // The successful call wrote entries 0 to 9, so the pattern has to be laid again before the
    // next check.
    std::memset(v, 0x5A, sizeof v);
    // A capacity of 7 ends inside the second block. Entries 7 to 11 must keep the pattern, while
    // those before them may have been written.
    EXPECT_EQ(TVGetCategoryInfoVN(kName, dir.folder(), 2, kRes7.data(), v, 1, 7), kTVErrNumberBlock);
    for (int i = 7; i < 12; ++i) EXPECT_EQ(v[i].id, 0x5A5A5A5A) << i;

    tagTVCommonS s[3];
    std::memset(s, 0x5A, sizeof s);
    EXPECT_EQ(TVGetCategoryInfoSN(kName, dir.folder(), 10, nullptr, s, 0, 1), kTVErrStringBlock);
    // Only the entry past the capacity of 1 is checked; what a failed query leaves in s[0] is not
    // promised.
    EXPECT_EQ(s[1].id, 0x5A5A5A5A);
    EXPECT_EQ(TVGetCategoryInfoSN(kName, dir.folder(), 10, nullptr, s, 0, 2), 2);

    uint16_t sc = 0, nc = 0;
    // The one main string fits but the two numbers do not. Each array has its own capacity, and
    // one that is too small fails the whole query.
    EXPECT_EQ(TVGetMainInfoN(kName, dir.folder(), s, v, &sc, &nc, 1, 1), kTVErrMainInfo);
    EXPECT_EQ(nc, 0);
    // Exactly enough for both: one string and two numbers, the counts that baseTable holds.
    EXPECT_EQ(TVGetMainInfoN(kName, dir.folder(), s, v, &sc, &nc, 1, 2), 0);
    EXPECT_EQ(sc, 1);
    EXPECT_EQ(nc, 2);
}

// The shared library exports the operations and nothing of the runtime library inside it.
TEST(FennowLibrary, ExportsTheOperationsOnly) {
    // RTLD_NOW resolves undefined functions during the load, so a missing one fails here and not
    // in a later call. RTLD_LOCAL keeps the library's symbols from serving libraries loaded
    // afterwards.
    void* lib = dlopen(FENNOW_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << dlerror();
    // The operations are declared extern "C", so dlsym finds them by their plain names. An
    // operation added to the header has to be added to this list by hand.
    for (const char* name :
         {"TVGetTableFormatType", "TVGetMainInfo", "TVGetCategoryInfoV", "TVGetCategoryInfoS", "TVGetTable",
          "TVFreeTable", "TVGetMainInfoN", "TVGetCategoryInfoVN", "TVGetCategoryInfoSN", "TVOpenTableImage",
          "TVCloseTableImage", "TVGetTableFormatTypeOfImage", "TVGetMainInfoOfImage", "TVGetCategoryInfoVOfImage",
          "TVGetCategoryInfoSOfImage"})
        EXPECT_NE(dlsym(lib, name), nullptr) << name;
    EXPECT_EQ(dlsym(lib, "ZRVSOpenFile"), nullptr);
    // The mangled form of fennow::descramble(uint8_t*, size_t) where size_t is unsigned long. If
    // that function's name or parameters change, this string must follow, or the check passes
    // without testing anything.
    EXPECT_EQ(dlsym(lib, "_ZN6fennow10descrambleEPhm"), nullptr);

    TableDir dir;
    dir.write(baseTable());
    // dlsym knows no types, so this pointer type has to be kept equal to the declaration in the
    // header.
    auto formatType = reinterpret_cast<int32_t (*)(const char*, const char*)>(dlsym(lib, "TVGetTableFormatType"));
    ASSERT_NE(formatType, nullptr);
    // A real call into the loaded library. The answer 6 is the second header value of baseTable.
    EXPECT_EQ(formatType(kName, dir.folder()), 6);
    // formatType points into the library and must not be called after this.
    dlclose(lib);
}

}  // namespace
