// The table reader's vocabulary, its translation of the framework's codes, and the open sequence
// over edited and hostile copies of the sim-ccd2 and sim-ccd4 sources.
#include "devices/lld/description/fennow_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "devices/lld/description/scanner_description.h"
#include "devices/lld/testing/description_testing.h"
#include "platform/testing/temp_folder.h"

namespace {

using namespace description_testing;

TEST(ResolutionIds, PairsAndIdsOfTheTable) {
    struct Case {
        std::uint16_t x, y;
        std::uint8_t id;
    };
    // An answer of 0 means that the pair has no id: 100 x 100 and 0 x 0 both give it, and
    // getResFromID refuses 0 below. The order within a pair counts, as in 100 x 66 for id 3.
    const Case cases[] = {{100, 100, 0},   {100, 66, 3},   {19200, 38400, 30}, {75, 75, 1},
                          {600, 1200, 20}, {300, 600, 36}, {400, 800, 37},     {0, 0, 0}};
    for (const Case& c : cases) EXPECT_EQ(getIDFromRes(c.x, c.y), c.id) << c.x << " x " << c.y;
    // The round trip also proves that no two ids share a pair, since the search by pair could give
    // back just one of them.
    for (std::uint8_t id = 1; id <= kResolutionIdCount; ++id) {
        RESOLUTION r{};
        ASSERT_TRUE(getResFromID(id, &r));
        EXPECT_EQ(getIDFromRes(r.x, r.y), id);
    }
    // The values 1 and 2 are markers: a refused id must leave the caller's record as it was.
    RESOLUTION untouched{1, 2};
    EXPECT_FALSE(getResFromID(0, &untouched));
    EXPECT_FALSE(getResFromID(38, &untouched));
    EXPECT_EQ(untouched.x, 1);
}

TEST(FrameworkCodes, TranslateToTheDriverStatus) {
    // The high byte of a status is the reader's error class and the low byte its detail, so -2009
    // gives class 0x97 and detail 0x0F. The codes -2008, -1 and 0 share 0x970A, which therefore
    // does not tell them apart.
    const std::pair<std::int32_t, std::uint16_t> table[] = {
        {-2001, 0x970B}, {-2002, 0x970C}, {-2003, 0x970D}, {-2004, 0x980A}, {-2005, 0x970E}, {-2006, 0xFC01},
        {-2007, 0xFC02}, {-2009, 0x970F}, {-2010, 0x9710}, {-2021, 0x9711}, {-2022, 0x9712}, {-2023, 0x9713},
        {-2024, 0x9714}, {-2025, 0x9715}, {-2030, 0x9716}, {-2008, 0x970A}, {-1, 0x970A},    {0, 0x970A}};
    for (const auto& [code, status] : table) EXPECT_EQ(convErrToLLD(code), status) << code;
}

TEST(TablePath, SplitAtTheLastSlash) {
    // The folder keeps its trailing slash, so folder and name join without a separator. A path
    // without any slash gives two empty strings: even "t.tbl" is not reported as a name.
    const struct {
        const char* path;
        const char* folder;
        const char* name;
    } cases[] = {{"/a/b/t.tbl", "/a/b/", "t.tbl"}, {"t.tbl", "", ""}, {"/x/", "/x/", ""}, {"", "", ""}};
    for (const auto& k : cases) {
        Context c = newContext(k.path);
        // Both functions return malloc'd strings that the caller frees; an empty part is an
        // allocated empty string, not null.
        char* name = getFennowTblName(c.get());
        char* folder = getFennowTblDir(c.get());
        ASSERT_TRUE(name && folder);
        EXPECT_STREQ(folder, k.folder) << k.path;
        EXPECT_STREQ(name, k.name) << k.path;
        std::free(name);
        std::free(folder);
    }
}

// One edit of a model's source, the open sequence over it, and what must come of it.
struct Case {
    const char* name;
    const char* model;
    // Changes the copy of the source before it is written out as a table file.
    std::function<void(EditedTable&)> edit;
    std::uint16_t status;  // 0: the sequence succeeds
    // Runs only when the sequence succeeded, so the refused cases leave it null.
    std::function<void(LLDContext&)> check;
    // Runs on the new context just before the sequence, for cases that depend on what the context
    // already holds.
    std::function<void(LLDContext&)> prepare = nullptr;
};

const std::vector<Case>& cases() {
    static const std::vector<Case> all = {
        {"ids 9, 7 and 31 are listed in the vocabulary's order", "sim-ccd2",
         [](EditedTable& t) {
             // addMainNumber appends and does not replace, so the old entries must go first;
             // otherwise the list would hold more than the three ids. Value 27 is put back because
             // the sequence fails without it, as the next case shows.
             t.removeMainNumber(36);
             t.removeMainNumber(27);
             for (int id : {9, 7, 31}) t.addMainNumber(36, id);
             t.addMainNumber(27, 3);
         },
         0,
         [](LLDContext& c) {
             const SCANNERABILITYXP& a = *c.abilities;
             ASSERT_EQ(a.resolutionCount, 3);
             EXPECT_EQ(a.resolutionList[0].x, 300);
             EXPECT_EQ(a.resolutionList[0].y, 75);
             EXPECT_EQ(a.resolutionList[1].y, 300);
             EXPECT_EQ(a.resolutionList[2].x, 600);
         }},
        {"no main value 27", "sim-ccd2", [](EditedTable& t) { t.removeMainNumber(27); }, 0x9752, nullptr},
        {"format 1 reads no generation-2, -4 or -6 data and keeps base 9600", "sim-ccd2",
         [](EditedTable& t) { t.root.set("FormatType", cf::Value(1)); }, 0,
         [](LLDContext& c) {
             // The prepare step below puts 4800 into the base areas. Generation 6 would take it
             // over, as the next case shows; format 1 never gets that far and must stay at 9600.
             EXPECT_EQ(c.abilities->baseResolution, 9600);
             EXPECT_EQ(c.tableFormatType, 0u);
             EXPECT_EQ(c.tableOptions->commandOption, 0);
             EXPECT_EQ(c.tableOptions->buttonCount, 0);
             EXPECT_EQ(c.tableExtra->apiVersion, 0u);
             EXPECT_EQ(*c.modelKind, 0);
             EXPECT_EQ(c.modelNames->modelName[0], '\0');
             EXPECT_EQ(c.baseAreas->platen[2], 0);
             // The extended platen grows by id 99 at the film resolution: 100 × 9600 / 1200.
             EXPECT_EQ(c.abilities->extendedPlatenArea->height, 112256 + 800);
             // The main values give 81568 and the generation-2 area gives 81600, so the width
             // tells which of the two was applied last.
             EXPECT_EQ(c.abilities->platenArea->width, 81568) << "no generation-2 area put over it";
         },
         [](LLDContext& c) { c.baseAreas->baseResolution = 4800; }},
        {"generation 6 takes a base resolution already read", "sim-ccd2", [](EditedTable&) {}, 0,
         [](LLDContext& c) { EXPECT_EQ(c.abilities->baseResolution, 4800); },
         [](LLDContext& c) { c.baseAreas->baseResolution = 4800; }},
        {"a category of 500 entries is refused, not overrun", "sim-ccd2",
         [](EditedTable& t) {
             // The 500 records go into one extra block of category 9, all under key 36. The
             // expected 0x9713 is what convErrToLLD makes of code -2023.
             cf::Dictionary block;
             block.set("Type", cf::Value(1));
             block.set("Keys", record({36}));
             cf::Array records;
             for (int i = 0; i < 500; ++i) records.push_back(record({9, 56, i % 100, 1}));
             block.set("Records", cf::Value(records));
             // The cf containers are handles on shared storage, so pushing into the array reached
             // through a const reference changes the table itself and nothing has to be written
             // back.
             for (const cf::Value& c : t.root.get("NumberCategories").array())
                 if (c.dictionary().get("Category").intValue() == 9)
                     c.dictionary().get("Blocks").array().push_back(cf::Value(block));
         },
         0x9713, nullptr},
        {"a 10 x 10 kernel is refused", "sim-ccd2",
         [](EditedTable& t) {
             // Entry 2 holds the columns and entry 3 the rows. Each gets a new dictionary first,
             // and only then its inline number, because the number must land in the dictionary
             // that is now in the table.
             const cf::Array e = t.tableEntries({13, 1, 0});
             e.set(2, cf::Value(cf::Dictionary()));
             e.at(2).dictionary().set("Inline", cf::Value(10));
             e.set(3, cf::Value(cf::Dictionary()));
             e.at(3).dictionary().set("Inline", cf::Value(10));
         },
         0x971F, nullptr},
        {"a kernel of 9 rows and 10 columns is refused", "sim-ccd2",
         [](EditedTable& t) {
             // The rows alone would pass at 9; the columns at 10 must be enough to refuse the
             // kernel, so each dimension needs its own limit.
             const cf::Array e = t.tableEntries({13, 1, 0});
             e.set(2, cf::Value(cf::Dictionary()));
             e.at(2).dictionary().set("Inline", cf::Value(10));
             e.set(3, cf::Value(cf::Dictionary()));
             e.at(3).dictionary().set("Inline", cf::Value(9));
         },
         0x971F, nullptr},
        {"a kernel whose array is shorter than rows x columns is refused", "sim-ccd2",
         [](EditedTable& t) {
             // Only the rows change, and the array of values keeps its length. For this model's 3
             // x 3 kernel that asks for 9 × 3 = 27 values where 9 are stored.
             const cf::Array e = t.tableEntries({13, 1, 0});
             e.set(3, cf::Value(cf::Dictionary()));
             e.at(3).dictionary().set("Inline", cf::Value(9));
         },
         0x971F, nullptr},
        {"a kernel named but missing", "sim-ccd2",
         [](EditedTable& t) {
             // The added record names a kernel for which the source has no table. The sequence
             // must fail, not carry on as if the resolution had no kernel.
             t.records("NumberCategories", 14).push_back(record({9, 1, 0, 95, 1, 1}));
         },
         0x970A, nullptr},
        {"more than 255 frames in one format", "sim-ccd2",
         [](EditedTable& t) {
             // The fourth number is the frame count of the format; 300 does not fit into 8 bits
             // and would be kept as 44.
             t.records("NumberCategories", 13).set(0, record({1, 1, 77, 300, 1}));
         },
         0x9700, nullptr},
        {"frame counts that wrap an 8-bit total together", "sim-ccd2",
         [](EditedTable& t) {
             // Each count fits into 8 bits by itself, but 200 + 100 = 300 would wrap to 44. The
             // limit therefore has to hold for the sum over the formats, before it is narrowed.
             t.records("NumberCategories", 13).set(0, record({1, 1, 77, 200, 1}));
             t.records("NumberCategories", 13).set(2, record({1, 2, 77, 100, 1}));
         },
         0x9700, nullptr},
        {"more id-36 entries than the count fill no more records than allocated", "sim-ccd2",
         [](EditedTable& t) {
             // This sets the platen's count to 3 while its seven id-36 entries stay in the table.
             // Records are allotted by the counts, so filling one for every entry would run on
             // into the feeder's block.
             t.records("NumberCategories", 6).set(0, record({1, -32768, 27, 3, 1}));
         },
         0,
         [](LLDContext& c) {
             // Three for the platen, four for the feeder and four for each of the two film kinds:
             // 15, against 19 in the unedited model.
             ASSERT_EQ(c.resolutionRecordCount, 3u + 4u + 8u);
             EXPECT_EQ(c.resolutionRecords[2].xResolution, 300);
             EXPECT_EQ(c.resolutionRecords[3].sourceKind, 1) << "the feeder's block follows the platen's three";
         }},
        {"unterminated main strings are cut to their fields", "sim-ccd2",
         [](EditedTable& t) {
             // 256 characters are more than any of the three fields takes. Each letter marks its
             // id, so a string landing in the wrong field would show.
             t.setMainString(85, std::string(256, 'A'));
             t.setMainString(88, std::string(256, 'B'));
             t.setMainString(148, std::string(256, 'C'));
         },
         0,
         [](LLDContext& c) {
             // Building a std::string reads up to the terminator, so the lengths 11, 19 and 29
             // also prove that each cut string is terminated.
             EXPECT_EQ(std::string(c.abilities->modelName), std::string(11, 'A'));
             EXPECT_EQ(std::string(c.abilities->name), std::string(19, 'B'));
             EXPECT_EQ(std::string(c.modelNames->modelName), std::string(29, 'C'));
         }},
        {"an unterminated file name from a string category", "sim-ccd4",
         [](EditedTable& t) {
             // No file of this name exists, yet the sequence succeeds, because the pseudo device
             // of these cases makes the file record without loading the file.
             t.records("StringCategories", 10).set(0, stringRecord({}, 56, std::string(256, 'D'), 1));
         },
         0,
         [](LLDContext& c) {
             EXPECT_EQ(std::string(c.deviceInfo->colourConversionFile->path), std::string(256, 'D'));
         }},
        {"a sensor that is neither CCD nor CIS", "sim-ccd2", [](EditedTable& t) { t.setMainString(87, "CMOS"); },
         0x9700, nullptr},
        {"a device line other than 2 or 3 in the ability record", "sim-ccd2",
         [](EditedTable& t) {
             // The old entry has to go first, or id 91 would have two values and the case would
             // depend on which of them is read.
             t.removeMainNumber(91);
             t.addMainNumber(91, 1);
         },
         0x9700, nullptr},
        {"a missing category of the generation-2 areas", "sim-ccd2",
         [](EditedTable& t) {
             const cf::Array c = t.root.get("NumberCategories").array();
             // Counting down keeps the index valid, since a removal moves only the entries behind
             // it. The test comes before the decrement, so the unsigned index ends the loop at 0.
             for (std::size_t i = c.size(); i-- > 0;)
                 if (c.at(i).dictionary().get("Category").intValue() == 21) c.remove(i);
         },
         0x9711, nullptr},
        {"no button category for generation 6", "sim-ccd2", [](EditedTable& t) { t.root.remove("StringCategories"); },
         0x9700, nullptr},
    };
    return all;
}

TEST(EditedTables, OpenSequence) {
    for (const Case& k : cases()) {
        SCOPED_TRACE(k.name);
        EditedTable t(k.model);
        k.edit(t);
        const std::string path = t.write();
        ASSERT_FALSE(path.empty());
        // The name "VS-LLD" makes this a pseudo device, which keeps the parameter files of
        // sim-ccd4 out of these cases.
        Context c = newContext(path, "VS-LLD");
        if (k.prepare) k.prepare(*c);
        // The result is just 1 or 0; the reason for a failure is in the context's last status,
        // which must be 0 after a success.
        const std::uint8_t ok = openDeviceTables(c.get());
        EXPECT_EQ(ok, k.status == 0 ? 1 : 0);
        EXPECT_EQ(lastStatusCode(c.get()), k.status) << std::hex << lastStatusCode(c.get());
        EXPECT_EQ(c->tableReader, nullptr) << "freed on every path";
        if (ok && k.check) k.check(*c);
    }
}

TEST(OpenSequence, MissingTableFile) {
    Context c = newContext("/nonexistent/t.tbl");
    EXPECT_EQ(openDeviceTables(c.get()), 0);
    // The same status that convErrToLLD gives for code -2006.
    EXPECT_EQ(lastStatusCode(c.get()), 0xFC01);
}

// The parameter files of sim-ccd4: named by the tables (the bare name) or given by path.
TEST(ParameterFiles, LoadingAndItsCodes) {
    const ql_testing::TempFolder folder("description_files");
    const std::string dir = folder.path() + "/";
    const std::string empty = dir + "description_empty.ktf", full = dir + "description_full.ktf";
    // Opening the stream creates the file and nothing is written to it, so it exists with a length
    // of 0.
    std::ofstream(empty, std::ios::binary).flush();
    // Also a linearity file: a header with a count of 0.
    std::ofstream(full, std::ios::binary) << "tables" << std::string(18, '\0');
    struct Load {
        const char* name;
        // An empty string here means that no path is given, so that the name in the tables is
        // used.
        std::string colour, linearity;
        std::uint16_t status;
    };
    // An empty file has a status of its own, apart from the one for a missing file. In each
    // failing row with paths, the other file is good, so the status can come from one file only.
    const Load loads[] = {
        {"the bare name of the tables, not there", "", "", 0xFC16},
        {"an empty colour file", empty, full, 0x982C},
        {"a missing colour file", dir + "description_none.ktf", full, 0xFC16},
        {"a missing linearity file", full, dir + "description_none.lnr", 0xFC15},
        {"both there", full, full, 0},
    };
    for (const Load& l : loads) {
        SCOPED_TRACE(l.name);
        // No pseudo device name here, since such a device would not load the files at all.
        Context c = newContext(modelTable("sim-ccd4"));
        // The context gets malloc'd copies, which this test does not free itself. Without a path
        // the field stays null.
        if (!l.colour.empty()) c->deviceInfo->colourConversionPath = strdup(l.colour.c_str());
        if (!l.linearity.empty()) c->deviceInfo->linearityPath = strdup(l.linearity.c_str());
        EXPECT_EQ(openDeviceTables(c.get()), l.status == 0 ? 1 : 0);
        EXPECT_EQ(lastStatusCode(c.get()), l.status) << std::hex << lastStatusCode(c.get());
    }

    // The markers 1 and 7 show that a failed load resets both outputs, so a caller never sees a
    // stale pointer or length.
    void* buffer = reinterpret_cast<void*>(1);
    std::size_t size = 7;
    EXPECT_EQ(LoadFileToMemory(dir.c_str(), &buffer, &size), -2) << "a folder is no file";
    EXPECT_EQ(buffer, nullptr);
    EXPECT_EQ(size, 0u);
}

TEST(Buttons, CountedFromTheStringCategoryOfTheLineKind) {
    Context c = newContext(modelTable("sim-ccd2"), "VS-LLD");
    // Only the reader is set up here, without the rest of the open sequence, so the test has to
    // free it at the end.
    ASSERT_TRUE(initializeTables(c.get()));
    FENNOWINFO* r = c->tableReader.get();
    // 99 is a marker that the first call must overwrite. Line kind 1 counts in string category 22
    // and line kind 0 in category 23.
    std::uint8_t count = 99;
    EXPECT_EQ(getButtonNumber(r, 1, &count), 1);
    EXPECT_EQ(count, 2) << "flag-0 entries do not count";
    // An error is planted first, so that the checks can tell an untouched error from one the
    // failing query cleared or replaced.
    setReaderError(r, 1, 2);
    EXPECT_EQ(getButtonNumber(r, 0, &count), 0) << "sim-ccd2 has no category 23";
    EXPECT_EQ(r->errorClass, 1) << "a failed button query leaves the reader's error";
    EXPECT_EQ(r->errorDetail, 2);
    EXPECT_EQ(getButtonNumber(r, 2, &count), 0);
    deallocFennowParam(c->tableReader);
}

// A question asked again while the device opens is answered as the table answered it the first
// time, from the reader, and the table is read once for the reader's life: after the table file
// is gone, the questions already asked (numbers and strings, with other questions between them)
// still get their entries, a new one is answered from the table as it was opened, and a failure
// is not kept.
TEST(Queries, AQuestionAskedAgainGetsTheFirstAnswerFromTheReader) {
    EditedTable t("sim-ccd2");
    const std::string path = t.write();
    ASSERT_FALSE(path.empty());
    Context c = newContext(path, "VS-LLD");
    ASSERT_TRUE(initializeTables(c.get()));
    FENNOWINFO* r = c->tableReader.get();
    // Each answer is put into the same array of the reader, so it has to be copied out before the
    // next question.
    const auto numbers = [r](std::int32_t n) {
        return std::vector<tagTVCommonV>(r->categoryValues, r->categoryValues + n);
    };
    // Compares field by field, so that padding bytes between the fields cannot make equal answers
    // differ.
    const auto same = [](const std::vector<tagTVCommonV>& a, const std::vector<tagTVCommonV>& b) {
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](const auto& x, const auto& y) {
                   return x.id == y.id && x.value == y.value && x.flag == y.flag;
               });
    };
    // The platen's and the feeder's questions have the same category and key count and differ in
    // one number, 1 or 3. The feeder's is not asked until the file is gone, which makes it the new
    // question.
    tagTVCommonV platen[2], feeder[2], button{};
    setTVCommonValue(&platen[0], 2, 1);
    setTVCommonValue(&platen[1], 94, 2);
    setTVCommonValue(&feeder[0], 2, 3);
    setTVCommonValue(&feeder[1], 94, 2);
    setTVCommonValue(&button, 153, 1);

    const std::int32_t nPlaten = queryNumbers(r, 6, platen, 2);
    ASSERT_GT(nPlaten, 0);
    const auto firstPlaten = numbers(nPlaten);
    // A question without keys asks for the main values of category 1.
    const std::int32_t nMain = queryNumbers(r, 1, nullptr, 0);
    ASSERT_GT(nMain, 0);
    const auto firstMain = numbers(nMain);
    const std::int32_t nButton = queryStrings(r, 22, &button, 1);
    ASSERT_GT(nButton, 0);
    // A copy, because later questions may reuse the reader's string array.
    const tagTVCommonS firstButton = r->categoryStrings[0];
    EXPECT_LT(queryNumbers(r, 23, &button, 1), 0) << "sim-ccd2 has no category 23";

    // From here on no answer can come from the file.
    ASSERT_TRUE(std::filesystem::remove(path));
    // Clears the error left by the failed query of category 23, so that the check for 0 below
    // speaks for the repeated questions alone.
    setReaderError(r, 0, 0);
    EXPECT_EQ(queryNumbers(r, 6, platen, 2), nPlaten);
    EXPECT_TRUE(same(numbers(nPlaten), firstPlaten));
    EXPECT_EQ(queryNumbers(r, 1, nullptr, 0), nMain);
    EXPECT_TRUE(same(numbers(nMain), firstMain));
    EXPECT_EQ(queryStrings(r, 22, &button, 1), nButton);
    EXPECT_EQ(std::memcmp(&r->categoryStrings[0], &firstButton, sizeof firstButton), 0);
    EXPECT_EQ(r->errorClass, 0) << "answered questions record no error";

    EXPECT_GE(queryNumbers(r, 6, feeder, 2), 0) << "a new question is answered from the table as it was opened";
    EXPECT_EQ(r->errorClass, 0);
    // The error was 0 just before, so a matching class and detail show that the query ran again
    // and recorded its failure anew.
    const std::int32_t failed = queryNumbers(r, 23, &button, 1);
    EXPECT_LT(failed, 0) << "a failure is asked again";
    EXPECT_EQ(convErrToLLD(failed), static_cast<std::uint16_t>(r->errorClass << 8 | r->errorDetail));
    deallocFennowParam(c->tableReader);
}

}  // namespace
