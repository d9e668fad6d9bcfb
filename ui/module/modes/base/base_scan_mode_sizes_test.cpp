// Paper sizes, the default output sizes from the model file, the output-size lists from the
// default-setting file and the user's "OutputSize.xml", and the size fitting.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

#include "platform/cf/bundle.h"
#include "ui/module/core/testing/preview_items.h"
#include "ui/module/modes/base/base_scan_mode.h"
#include "ui/module/modes/base/testing/base_mode_fixture.h"
#include "ui/module/modes/base/testing/plain_mode.h"

using namespace uim::modes;
using namespace uim::modes::testing;

namespace {

// The trailing slash matters: file names are appended to this folder directly, as in kFolder +
// "default_setting.plist".
const std::string kFolder = std::string(QL_SOURCE_DIR) + "/ui/module/modes/base/testdata/";

// One paper code with the size and origin expected for it. Despite the "Pixel96" in the method
// names, the figures are pixels at the platen resolution the test sets, which is 600.
struct SizeCase {
    std::int32_t code;
    SSizeDouble size;
    SPointDouble origin;
};

// Exact comparison, for sizes that are handed through or kept unchanged. Sizes that come out of a
// division or a unit conversion are compared with EXPECT_NEAR or EXPECT_DOUBLE_EQ instead.
bool same(const SSizeDouble& a, const SSizeDouble& b) { return a.width == b.width && a.height == b.height; }

// Keeps the list's order and its duplicates, so a comparison also checks where an entry was
// inserted. A null list and an empty one both give an empty vector; a test that must tell them
// apart has to look at the pointer as well.
std::vector<std::int32_t> indexes(const OutputSizeList* list) {
    std::vector<std::int32_t> out;
    if (list)
        for (const auto& s : *list) out.push_back(s->getIndex());
    return out;
}

}  // namespace

// Every generation's names of the paper rows (the shipped table) say the row's size: written from
// the paper table, and no two rows share a name, so that a menu offering both keeps both.
TEST(uim_size_tables, ThePaperNamesMatchThePaperTable) {
    std::ifstream in(std::string(QL_SOURCE_DIR) + "/resources/twain_source/en.lproj/UserInterface.strings");
    std::stringstream bytes;
    bytes << in.rdbuf();
    const auto table = cf::parseStringsTable(bytes.str());
    ASSERT_TRUE(table);
    // The position is the row number: "A4" stands at 10 and is looked up as PAPERSIZE_10,
    // PAPERSIZE_1300_10 and so on. Inserting a name in the middle would shift the names after it
    // onto the wrong rows.
    const std::vector<std::string> expected = {"Full Platen",
                                               "Business Card",
                                               "L Portrait",
                                               "L Landscape",
                                               "4x6",
                                               "6x4",
                                               "PostCard Portrait",
                                               "PostCard Landscape",
                                               "2L Portrait",
                                               "2L Landscape",
                                               "A4",
                                               "A4 Portrait",
                                               "A4 Landscape",
                                               "A5",
                                               "A5 Portrait",
                                               "A5 Landscape",
                                               "B5",
                                               "Letter",
                                               "Letter Portrait",
                                               "Letter Landscape",
                                               "Legal"};
    for (const char* prefix : {"PAPERSIZE_", "PAPERSIZE_1300_", "PAPERSIZE_1500_", "PAPERSIZE_1600_"}) {
        SCOPED_TRACE(prefix);
        std::vector<std::string> names;
        for (std::size_t row = 0; row < expected.size(); ++row) {
            // A missing key still adds an entry, so names keeps one element per row and a failed
            // comparison points at the row that lacks its text instead of showing a shifted list.
            const auto found = table->find(prefix + std::to_string(row));
            names.push_back(found == table->end() ? "(none)" : found->second);
            // A name that says portrait or landscape agrees with the row's shape.
            const SSizeDouble size = ZEZ1800_BaseScanMode::sPaperSizeTable[row];
            if (names.back().find("Portrait") != std::string::npos) {
                EXPECT_LT(size.width, size.height) << row;
            }
            if (names.back().find("Landscape") != std::string::npos) {
                EXPECT_GT(size.width, size.height) << row;
            }
        }
        EXPECT_EQ(names, expected);
        // The set folds equal names together, so the two counts agree only when each name is
        // different. This also guards the expected list itself against two rows being given the
        // same text later.
        EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size());
    }
}

// A code picks one of two sources. Codes 1 to 20 name a table row, which is turned into pixels and
// starts at the origin; 0, the film codes 21, 31 and 34, and the feeder code 32 return an area set
// beforehand, with that area's own origin. The three areas differ in each number, so a mix-up
// between them shows.
TEST(uim_size_tables, PaperCodesGiveTheirAreaOrRowInPreviewPixels) {
    uim::modes::testing::PlainScanMode mode;
    mode.setPlatenResolution(600);
    mode.setPlatenRect_Pixel96({0, 0, 5100, 7020});
    mode.setFilmPlatenRect_Pixel96({1200, 300, 900, 4800});
    mode.setADFPlatenRect_Pixel96({20, 40, 5000, 8400});
    // Rows are written as centimetres times 600 / 2.54. Code 10 is 21.0 x 29.7 cm, about 4960.63 x
    // 7015.75 pixels. For the film codes the rectangle {1200, 300, 900, 4800} splits into the size
    // 900 x 4800 and the origin (1200, 300).
    const SizeCase cases[] = {
        {0, {5100, 7020}, {0, 0}},
        {10, {21.0 * 600 / 2.54, 29.7 * 600 / 2.54}, {0, 0}},
        {1, {9.0 * 600 / 2.54, 5.5 * 600 / 2.54}, {0, 0}},
        {20, {21.59 * 600 / 2.54, 35.56 * 600 / 2.54}, {0, 0}},
        {21, {900, 4800}, {1200, 300}},
        {31, {900, 4800}, {1200, 300}},
        {34, {900, 4800}, {1200, 300}},
        {32, {5000, 8400}, {20, 40}},
        // Codes without a row or area (a crop restored from a file may name any).
        {33, {0, 0}, {0, 0}},
        {35, {0, 0}, {0, 0}},
        {40, {0, 0}, {0, 0}},
        {-1, {0, 0}, {0, 0}},
    };
    for (const SizeCase& c : cases) {
        const SSizeDouble s = mode.getPaperSizeWH_Pixel96(c.code);
        const SPointDouble p = mode.getPaperSizePoint_Pixel96(c.code);
        // Table sizes go through a unit conversion and may differ in the last bits, hence the
        // tolerance; origins are zero or copied from an area and must match exactly.
        EXPECT_NEAR(s.width, c.size.width, 1e-9) << c.code;
        EXPECT_NEAR(s.height, c.size.height, 1e-9) << c.code;
        EXPECT_EQ(p.x, c.origin.x) << c.code;
        EXPECT_EQ(p.y, c.origin.y) << c.code;
    }
    // Plain numbers beside the formula used in the cases above, so a mistake made in both the
    // formula and the code would still be noticed.
    EXPECT_NEAR(mode.getPaperSizeWH_Pixel96(10).width, 4960.6299, 1e-4);
    EXPECT_NEAR(mode.getPaperSizeWH_Pixel96(10).height, 7015.7480, 1e-4);
}

// The platen, film holder and feeder sizes are the areas the start settings gave the tab: a film
// preview asks for the holder's area, not an empty one the scan module widens to the platen.
TEST(uim_size_tables, ThePlatenFilmAndFeederSizesAreTheTabsAreas) {
    const auto area = uim::testing::rectItem;
    uim::modes::testing::PlainScanMode mode;
    mode.setPlatenResolution(600);
    // The areas pass through dictionaryToRect here rather than being given as rectangles, so this
    // also ties the keys that rectItem writes to the keys the reader looks for.
    mode.setPlatenRect_Pixel96(ZEZ1800_BaseScanMode::dictionaryToRect(area(0, 0, 5100, 7020)));
    mode.setFilmPlatenRect_Pixel96(ZEZ1800_BaseScanMode::dictionaryToRect(area(1200, 300, 900, 4800)));
    mode.setADFPlatenRect_Pixel96(ZEZ1800_BaseScanMode::dictionaryToRect(area(20, 40, 5000, 8400)));
    for (const SizeCase& c : {SizeCase{0, {5100, 7020}, {0, 0}}, SizeCase{21, {900, 4800}, {1200, 300}},
                              SizeCase{34, {900, 4800}, {1200, 300}}, SizeCase{32, {5000, 8400}, {20, 40}}}) {
        EXPECT_TRUE(same(mode.getPaperSizeWH_Pixel96(c.code), c.size)) << c.code;
        EXPECT_EQ(mode.getPaperSizePoint_Pixel96(c.code).x, c.origin.x) << c.code;
        EXPECT_EQ(mode.getPaperSizePoint_Pixel96(c.code).y, c.origin.y) << c.code;
    }
    // A new area replaces the one before.
    mode.setFilmPlatenRect_Pixel96({10, 20, 30, 40});
    EXPECT_TRUE(same(mode.getPaperSizeWH_Pixel96(21), {30, 40}));
    EXPECT_EQ(mode.getPaperSizePoint_Pixel96(21).x, 10);
}

TEST(uim_size_tables, DictionaryReadersTryTheirKeysInOrder) {
    using D = cf::Dictionary;
    // When both spellings are there, "w" wins over "Width", so the width is 5 and not 7. The
    // height has only "h" and is still found: each side looks for its own key.
    const SSizeDouble both =
        ZEZ1800_BaseScanMode::dictionaryToSize(D::fromEntries({{"w", 5.0}, {"Width", 7.0}, {"h", 2.0}}));
    EXPECT_EQ(both.width, 5);
    EXPECT_EQ(both.height, 2);
    // The capital "W" comes before "w", so the width is 1; the height falls through to the long
    // name "Height". The two sides may use different spellings in one dictionary.
    const SSizeDouble upper =
        ZEZ1800_BaseScanMode::dictionaryToSize(D::fromEntries({{"W", 1.0}, {"w", 5.0}, {"Height", 3.0}}));
    EXPECT_EQ(upper.width, 1);
    EXPECT_EQ(upper.height, 3);
    // Each coordinate may be in upper or lower case, but the sides of a rectangle need the long
    // names: "w" and "h" are ignored and leave 0, while "Width" below is read.
    const SRectDouble rect =
        ZEZ1800_BaseScanMode::dictionaryToRect(D::fromEntries({{"x", 1.0}, {"Y", 2.0}, {"w", 5.0}, {"h", 6.0}}));
    EXPECT_EQ(rect.x, 1);
    EXPECT_EQ(rect.y, 2);
    EXPECT_EQ(rect.width, 0) << "rectangles take no \"w\"";
    EXPECT_EQ(rect.height, 0);
    EXPECT_EQ(ZEZ1800_BaseScanMode::dictionaryToRect(D::fromEntries({{"Width", 4.0}})).width, 4);
    // "X" is preferred to "x", giving 8. The "y" key is present but holds a text, which counts as
    // no number and leaves 0.
    const SPointDouble point =
        ZEZ1800_BaseScanMode::dictionaryToPoint(D::fromEntries({{"X", 8.0}, {"x", 9.0}, {"y", "text"}}));
    EXPECT_EQ(point.x, 8);
    EXPECT_EQ(point.y, 0);
    EXPECT_EQ(ZEZ1800_BaseScanMode::dictionaryToSize(D::null()).width, 0);
}

// Loads one model file under two generations. The paper rows come out the same for both; only the
// default output sizes depend on the generation, and of those only the rows below 16 are scaled.
TEST(uim_size_tables, TheModelFileReplacesRowsAndGeneration1500GivesMillimetres) {
    const cf::Dictionary model = fixtureDictionary("model_sizes.plist");
    ASSERT_TRUE(model);
    for (const char* generation : {"1400", "1500"}) {
        uim::modes::testing::PlainScanMode mode;
        mode.setScannerInfo(scannerOf(generation));
        mode.loadPaperSizeTableFromXmlFile(model);
        mode.loadDefaultOutputSizeTableFromXmlFile(model);
        EXPECT_EQ(mode.mPaperSizeTable[1].width, 91) << "\"w\" before \"Width\"";
        EXPECT_EQ(mode.mPaperSizeTable[1].height, 56);
        EXPECT_EQ(mode.mPaperSizeTable[2].width, 88);
        EXPECT_EQ(mode.mPaperSizeTable[3].width, 127) << "a negative size is skipped";
        EXPECT_EQ(mode.mPaperSizeTable[23].height, 223);
        // The file holds 10 * (row + 1) as the width. Row 7 is therefore 80 in the file, read back
        // as 80 for generation 1400 and as 8 for 1500, where the file's millimetres become
        // centimetres.
        const double scale = std::string(generation) == "1500" ? 10 : 1;
        for (int row : {0, 7, 15}) {
            EXPECT_DOUBLE_EQ(mode.getDefaultOutputSizeWH(row).width, 10.0 * (row + 1) / scale) << generation << row;
            EXPECT_DOUBLE_EQ(mode.getDefaultOutputSizeWH(row).height, 20.0 * (row + 1) / scale) << generation << row;
        }
        // From row 16 on the sizes are pixels, so no millimetre division applies: row 16 stays
        // 1600 for both generations.
        for (int row : {16, 24}) EXPECT_DOUBLE_EQ(mode.getDefaultOutputSizeWH(row).width, 100.0 * row) << generation;
        // The table ends at row 24. An index on either side of it gives an empty size rather than
        // a read outside the table.
        EXPECT_EQ(mode.getDefaultOutputSizeWH(25).width, 0);
        EXPECT_EQ(mode.getDefaultOutputSizeWH(-1).width, 0);
    }
    // Without the keys the built-in tables stay.
    uim::modes::testing::PlainScanMode plain;
    plain.setScannerInfo(scannerOf("1500"));
    plain.loadDefaultOutputSizeTableFromXmlFile(cf::Dictionary());
    plain.loadPaperSizeTableFromXmlFile(cf::Dictionary::null());
    // 21.0 and not 2.1: the built-in table is already in centimetres, so the division for
    // generation 1500 must not run when the file brings no table.
    EXPECT_EQ(plain.getDefaultOutputSizeWH(10).width, 21.0);
    for (int i = 0; i < kPaperSizeRows; ++i)
        EXPECT_TRUE(same(plain.mPaperSizeTable[i], ZEZ1800_BaseScanMode::sPaperSizeTable[i]));
}

TEST(uim_size_tables, AHostileTableOfFortyRowsFillsOnlyTheRowsThereAre) {
    const cf::Dictionary model = fixtureDictionary("model_sizes_hostile.plist");
    ASSERT_TRUE(model);
    uim::modes::testing::PlainScanMode mode;
    mode.setScannerInfo(scannerOf("1500"));
    mode.loadPaperSizeTableFromXmlFile(model);
    mode.loadDefaultOutputSizeTableFromXmlFile(model);
    // The file's widths count up from 1000, so 1023 in row 23 shows that entries land by their own
    // position. The refused entries 5, 6 and 7 do not move the later ones up, and entries past the
    // last row are dropped.
    EXPECT_EQ(mode.mPaperSizeTable[0].width, 1000);
    EXPECT_EQ(mode.mPaperSizeTable[23].width, 1023);
    EXPECT_TRUE(same(mode.mPaperSizeTable[5], ZEZ1800_BaseScanMode::sPaperSizeTable[5])) << "not a dictionary";
    EXPECT_TRUE(same(mode.mPaperSizeTable[6], ZEZ1800_BaseScanMode::sPaperSizeTable[6])) << "not a number";
    EXPECT_TRUE(same(mode.mPaperSizeTable[7], ZEZ1800_BaseScanMode::sPaperSizeTable[7])) << "infinite";
    // Row 24 is a pixel row, so it reads back undivided even for generation 1500.
    EXPECT_DOUBLE_EQ(mode.getDefaultOutputSizeWH(24).width, 25);
    EXPECT_DOUBLE_EQ(mode.getDefaultOutputSizeWH(4).width, 1.27) << "kept, and divided as millimetres";
}

TEST(uim_size_tables, DefaultListsComeFromTheModesMenus) {
    uim::modes::testing::PlainScanMode basic;
    basic.setScannerInfo(scannerOf("1500"));
    basic.setDefaultSettingFilePath(kFolder + "default_setting.plist");
    basic.createOutputSizeObjects();
    EXPECT_EQ(indexes(basic.printArray()), (std::vector<std::int32_t>{1, 3, 10})) << "-1, 25 and a text skipped";
    EXPECT_EQ(indexes(basic.displayArray()), (std::vector<std::int32_t>{17, 18}));
    // The pointer is checked as well, because indexes() gives the same empty result for a list
    // that was never made.
    EXPECT_TRUE(basic.ocrArray() && basic.ocrArray()->empty());
    const auto a4 = basic.getOutputSizeObject(10);
    ASSERT_TRUE(a4);
    EXPECT_FALSE(a4->isCustom());
    EXPECT_EQ(a4->getUnit(), 1);
    EXPECT_EQ(a4->getDestination(), 0);
    // The name is a key built from the generation and the index, not a display text. The same row
    // is OUTPUTSIZE_1600_10 on a scanner of generation 1600.
    EXPECT_EQ(a4->getName(), std::optional<std::string>("OUTPUTSIZE_1500_10"));
    EXPECT_DOUBLE_EQ(a4->getOutputWidth().cm, 21.0);
    // One table row fills both units: 21.0 cm is also stored as 21.0 / 2.54, about 8.27 inches.
    EXPECT_DOUBLE_EQ(a4->getOutputWidth().inch, 21.0 / 2.54);
    const auto screen = basic.getOutputSizeObject(18);
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->getUnit(), 2);
    EXPECT_EQ(screen->getOutputHeight().pixel, 600);
    EXPECT_EQ(basic.getOutputSizeObject(2), nullptr) << "the advanced tab's menu";

    uim::modes::testing::PlainScanMode advanced;
    // Set before the first lookup, because that lookup builds the lists and the UI mode decides
    // which menu they are built from.
    advanced.mUIMode = kUIModeAdvanced;
    advanced.setScannerInfo(scannerOf("1300"));
    advanced.setDefaultSettingFilePath(kFolder + "default_setting.plist");
    ASSERT_TRUE(advanced.getOutputSizeObject(2)) << "the lists are made when asked";
    EXPECT_EQ(indexes(advanced.displayArray()), (std::vector<std::int32_t>{19, 24}));
    EXPECT_EQ(advanced.getOutputSizeObject(2)->getName(), std::optional<std::string>("OUTPUTSIZE_1300_2"));

    // Names for the output-size dialog: both modes, print before display.
    EXPECT_EQ(basic.getDefaultOutputSizeName(),
              (std::vector<std::string>{"Flexible", "Add/Delete", "OUTPUTSIZE_1500_1", "OUTPUTSIZE_1500_3",
                                        "OUTPUTSIZE_1500_10", "OUTPUTSIZE_1500_17", "OUTPUTSIZE_1500_18",
                                        "OUTPUTSIZE_1500_2", "OUTPUTSIZE_1500_19", "OUTPUTSIZE_1500_24"}));
    uim::modes::testing::PlainScanMode none;
    none.setDefaultSettingFilePath(kFolder + "missing.plist");
    EXPECT_EQ(none.getDefaultOutputSizeName(), (std::vector<std::string>{"Flexible", "Add/Delete"}));
    // With no readable file the lists are still made, only empty. The next line dereferences the
    // pointer, so a null list would crash here rather than fail.
    none.createOutputSizeObjects();
    EXPECT_TRUE(none.printArray()->empty());
}

// Each simulated model gives the basic tab its own print and display sizes, as it gives the
// advanced tab: a basic tab without them offers no fixed size at all.
TEST(uim_size_tables, EachSimulatedModelGivesTheBasicTabItsSizes) {
    for (const char* model : {"sim-ccd2/QLSIM-CCD2.xml", "sim-ccd4/QLSIM-CCD4.xml", "sim-cis/QLSIM-CIS.xml"}) {
        SCOPED_TRACE(model);
        // A new mode for each model, so that no list made from the model before can stand in for
        // the one under test.
        uim::modes::testing::PlainScanMode basic;
        basic.setScannerInfo(scannerOf("1400"));
        basic.setDefaultSettingFilePath(std::string(QL_SOURCE_DIR) + "/resources/models/" + model);
        basic.createOutputSizeObjects();
        ASSERT_TRUE(basic.printArray() && basic.displayArray());
        EXPECT_EQ(basic.printArray()->size(), 15u);
        EXPECT_EQ(basic.displayArray()->size(), 9u);
    }
}

TEST(uim_size_tables, TheUsersSizesJoinTheirListAndBadEntriesAreSkipped) {
    uim::modes::testing::PlainScanMode mode;
    mode.setScannerInfo(scannerOf("1600"));
    mode.setDefaultSettingFilePath(kFolder + "default_setting.plist");
    // The folder through the user's home folder: the tilde is expanded.
    const char* home = std::getenv("HOME");
    // Copied into a string before the variable is changed, since setenv may invalidate the pointer
    // that getenv returned.
    const std::string saved = home ? home : "";
    ::setenv("HOME", (std::string(QL_SOURCE_DIR) + "/ui/module/modes/base").c_str(), 1);
    // With HOME pointing at the parent folder this names the same place as kFolder. HOME may only
    // be put back once createOutputSizeObjects has read the file, or the tilde would lead
    // somewhere else.
    mode.setSettingFilePath("~/testdata/");
    mode.createOutputSizeObjects();
    ::setenv("HOME", saved.c_str(), 1);

    // Zero, unit 9, destination 5, a size that is no number and an entry that is no dictionary
    // are skipped; the second entry of number 101 stays behind the first.
    EXPECT_EQ(indexes(mode.printArray()), (std::vector<std::int32_t>{1, 3, 10, 101, 101}));
    EXPECT_EQ(indexes(mode.displayArray()), (std::vector<std::int32_t>{17, 18, 102}));
    EXPECT_EQ(indexes(mode.ocrArray()), (std::vector<std::int32_t>{107}));
    const auto wallpaper = mode.getOutputSizeObject(102);
    ASSERT_TRUE(wallpaper);
    EXPECT_TRUE(wallpaper->isCustom()) << "marked custom, whatever the file says";
    EXPECT_FALSE(mode.getOutputSizeObject(17)->isCustom());
    EXPECT_EQ(mode.getOutputSizeObject(101)->getName(), std::optional<std::string>("Postcard"));
    for (std::int32_t bad : {103, 104, 105, 106}) EXPECT_EQ(mode.getOutputSizeObject(bad), nullptr) << bad;

    // A centimetre size compares its centimetres only.
    EXPECT_TRUE(mode.getOutputSizeObjectAtName("Postcard", {99, 0, 10}, {99, 7, 15}));
    // The three values are inches, pixels and centimetres. The inches are right here, but 10.5 cm
    // against the saved 10 decides, so nothing is found.
    EXPECT_FALSE(mode.getOutputSizeObjectAtName("Postcard", {10 / 2.54, 0, 10.5}, {15 / 2.54, 0, 15}));
    // A display size is matched on its pixels, the middle value; its inches and centimetres are
    // zero.
    EXPECT_TRUE(mode.getOutputSizeObjectAtName("Wallpaper", {0, 1920, 0}, {0, 1080, 0}));
    EXPECT_TRUE(mode.getOutputSizeObjectAtName("OUTPUTSIZE_1600_10", {0, 0, 21.0}, {0, 0, 29.7}));
    // The size fits "Postcard", but without a name there is no match.
    EXPECT_FALSE(mode.getOutputSizeObjectAtName(std::nullopt, {0, 0, 10}, {0, 0, 15}));
}

// Fits the aspect a:b to a box of c x d. calcSizeInSize gives the largest size that stays inside
// the box, calcSizeOutSize the smallest that covers it. For 4:3 and 100 x 50 the inner size is
// bound by the height (50 * 4 / 3 = 66.7 wide) and the outer one by the width (100 * 3 / 4 = 75
// high). A zero or non-finite argument gives an empty size.
TEST(uim_size_tables, FittingKeepsTheAspectAndRefusesEmptySides) {
    struct Case {
        double a, b, c, d;
        SSizeDouble in, out;
    } cases[] = {
        {4, 3, 100, 50, {200.0 / 3, 50}, {100, 75}},
        {4, 3, 100, 100, {100, 75}, {400.0 / 3, 100}},
        {1, 1, 30, 30, {30, 30}, {30, 30}},
        {0, 3, 100, 50, {0, 0}, {0, 0}},
        {4, 0, 100, 50, {0, 0}, {0, 0}},
        {4, 3, 0, 50, {0, 0}, {0, 0}},
        {4, 3, 100, 0, {0, 0}, {0, 0}},
        {NAN, 3, 100, 50, {0, 0}, {0, 0}},
        {4, 3, INFINITY, 50, {0, 0}, {0, 0}},
    };
    for (const Case& c : cases) {
        const SSizeDouble in = ZEZ1800_BaseScanMode::calcSizeInSize(c.a, c.b, c.c, c.d);
        const SSizeDouble out = ZEZ1800_BaseScanMode::calcSizeOutSize(c.a, c.b, c.c, c.d);
        EXPECT_DOUBLE_EQ(in.width, c.in.width) << c.a << ":" << c.b << " in " << c.c << "x" << c.d;
        EXPECT_DOUBLE_EQ(in.height, c.in.height);
        EXPECT_DOUBLE_EQ(out.width, c.out.width);
        EXPECT_DOUBLE_EQ(out.height, c.out.height);
    }
    // 300 is the first multiple of 150 that reaches 200; the least common multiple would be 600.
    EXPECT_DOUBLE_EQ(ZEZ1800_BaseScanMode::maltipleUnit(150, 200), 300);
}
