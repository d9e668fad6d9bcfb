// The advanced tab's menus from the model description, the output-size menu, the tool tips, the
// "ExtendMode" dictionaries of the simulated models, and the goldens of their filled menus.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/cf/plist.h"
#include "platform/ui/font.h"
#include "platform/ui/testing/golden.h"
#include "platform/ui/text_metrics.h"
#include "ui/module/advanced/testing/adv_fixture.h"
#include "ui/module/views/advanced/adv_buttons.h"
#include "ui/module/views/advanced/adv_popups.h"
#include "ui/module/views/advanced/res_combo_box.h"

namespace {

using uim::adv::testing::AdvTab;

const std::string kModels = std::string(QL_SOURCE_DIR) + "/resources/models/";
const std::string kFixtures = std::string(QL_TEST_DIR) + "/testdata/models/";

// An unreadable file is reported here and the test goes on with a null dictionary. Without that
// report it would look the same as a description that has no "ExtendMode".
cf::Dictionary extendModeOf(const std::string& path) {
    const auto root = cf::readPlistFile(path);
    EXPECT_TRUE(root) << path;
    const cf::Dictionary d = root ? root->dictionary() : cf::Dictionary::null();
    return d ? d.get("ExtendMode").dictionary() : cf::Dictionary::null();
}

// Reads the items the popup shows at the moment, in menu order, so a test has to switch the mode
// before it asks for the other list. Separators count as items and give -1.
std::vector<int> numbers(const ZEZ1800_UI_PopupButton& p) {
    std::vector<int> out;
    for (int i = 0; i < p.getPopupBT()->numberOfItems(); ++i) out.push_back(p.getRepresentedNumberAtIndex(i));
    return out;
}
// Same order and length as numbers(), so an index means the same item in both.
std::vector<std::string> titles(const ZEZ1800_UI_PopupButton& p) {
    std::vector<std::string> out;
    for (int i = 0; i < p.getPopupBT()->numberOfItems(); ++i) out.push_back(p.getPopupBT()->itemTitleAtIndex(i));
    return out;
}

// These repeat the order of the fixed paper table in menus.cpp, platen rows first, then feeder
// rows. A change to that table has to be made here too.
const std::vector<int> kFixedPlaten{1, 3, 2, 4, 5, 7, 6, 9, 8, 15, 14, 16, 10, 17, 0};
const std::vector<int> kFixedFeeder{13, 16, 17, 10, 20};

// The 15.126 edge list, one row each: a model description, the film unit, and what the menus hold.
TEST(adv_menus, InputMenusFollowTheModelDescription) {
    struct Row {
        const char* fixture;
        bool filmUnit;
        // In the order the menus show them. The two paper lists come from one popup and the two
        // colour lists from another, each read before and after a switch of mode.
        std::vector<int> sources, platenPapers, feederPapers, films, platenColours, filmColours, units;
    };
    const std::vector<Row> rows = {
        // Film unit absent: the film kinds are left out; an array "MenuItem" of paper sizes gives
        // the fixed 20; no "FilmSize" gives 21 and 22; colour 0-4: platen 0, 1, 3 shown, film 1-4.
        {"paper_array.xml", false, {0, 5}, kFixedPlaten, kFixedFeeder, {21, 22}, {0, 1, 3}, {1, 2, 3, 4}, {}},
        {"paper_array.xml",
         true,
         {0, 1, 2, 3, 4, 5},
         kFixedPlaten,
         kFixedFeeder,
         {21, 22},
         {0, 1, 3},
         {1, 2, 3, 4},
         {}},
        // Keys missing: empty menus but for the fallbacks.
        {"missing_keys.xml", true, {}, kFixedPlaten, kFixedFeeder, {21, 22}, {}, {}, {}},
        // Entries that are not numbers are skipped.
        {"bad_values.xml", true, {0, 5}, {0, 10}, {10}, {22}, {3, 1}, {3, 1}, {0, 2}},
        {"../../../../../resources/models/sim-ccd2/QLSIM-CCD2.xml",
         true,
         {0, 1, 2, 3, 4, 5},
         {0, 10, 17, 16, 15, 14, 4, 5},
         {10, 17, 20},
         {21, 22},
         {0, 1, 3},
         {1, 2, 3, 4},
         {0, 1, 2}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.fixture) + (row.filmUnit ? " film unit" : ""));
        // A new tab for each row, because filling adds to the popups and the items of the row
        // before would still be there.
        AdvTab t("1400");
        t.mode->setExtendItem_InputSettings(extendModeOf(kFixtures + row.fixture), row.filmUnit);
        EXPECT_EQ(numbers(*t.mode->mImgSrcPopup), row.sources);
        EXPECT_EQ(numbers(*t.mode->mPaperSizePopup), row.platenPapers);
        // From here on the popup shows the feeder list, so the platen sizes had to be read before
        // this.
        t.mode->mPaperSizePopup->setADFMenu(false);
        EXPECT_EQ(numbers(*t.mode->mPaperSizePopup), row.feederPapers);
        EXPECT_EQ(numbers(*t.mode->mFilmSizePopup), row.films);
        EXPECT_EQ(numbers(*t.mode->mColorModePopup), row.platenColours);
        // Swaps the platen colours for the film ones, in which 2 appears and 0 is gone.
        t.mode->mColorModePopup->setFilmModeMenu(true);
        EXPECT_EQ(numbers(*t.mode->mColorModePopup), row.filmColours);
        EXPECT_EQ(numbers(*t.mode->mUnitPopup), row.units);
    }
}

// The paper title is the same for both generations, while the unit with number 1 differs. That
// shows the unit key really changes with the scanner's version.
TEST(adv_menus, TitlesComeFromTheStringTableByGeneration) {
    const cf::Dictionary d = extendModeOf(kModels + "sim-ccd2/QLSIM-CCD2.xml");
    for (const auto& [generation, a4, unit1] :
         std::vector<std::tuple<std::string, std::string, std::string>>{{"1200", "A4", "cm"}, {"1400", "A4", "mm"}}) {
        SCOPED_TRACE(generation);
        AdvTab t(generation);
        t.mode->setExtendItem_InputSettings(d, true);
        // This model lists its sources from 0 upwards, so here the index equals the number.
        EXPECT_EQ(titles(*t.mode->mImgSrcPopup)[0], "Platen");
        EXPECT_EQ(titles(*t.mode->mImgSrcPopup)[1], "Film (Color Negative)");
        EXPECT_EQ(t.mode->mPaperSizePopup->getTitleAtAtRepresentedNumber(10), a4);
        EXPECT_EQ(titles(*t.mode->mUnitPopup)[1], unit1);
        // The platen shows the modes 0, 1 and 3, so index 2 is mode 3 and not mode 2, which is for
        // film.
        EXPECT_EQ(titles(*t.mode->mColorModePopup)[2], "Color");
    }
    // The fixed list's titles are keys of their own; a key the table lacks shows "none".
    AdvTab t("1400", true, uim::adv::testing::tableOf("adv-menus-fixed", "\"Legal\" = \"Legal paper\";\n"));
    // A null description sends the paper menu to the fixed list, whose keys meet a table that
    // holds nothing but "Legal".
    t.mode->setExtendItem_InputSettings(cf::Dictionary(), true);
    // Number 20 is in the feeder list alone, so that list must be showing before its title can be
    // looked up.
    t.mode->mPaperSizePopup->setADFMenu(false);
    EXPECT_EQ(t.mode->mPaperSizePopup->getTitleAtAtRepresentedNumber(20), "Legal paper");
    EXPECT_EQ(t.mode->mPaperSizePopup->getTitleAtAtRepresentedNumber(10), "none");
    EXPECT_EQ(t.mode->mImgSrcPopup->getTitleTxt()->stringValue(), "none");
}

TEST(adv_menus, ALongSourceTitleWidensTheTitleAndNarrowsThePopup) {
    // One width below the limit, one exactly on it and one above; just the last may move anything.
    for (const double measured : {100.0, 148.0, 160.0}) {
        SCOPED_TRACE(measured);
        // The override wraps the shared metrics, which it does not own; the empty deleter keeps
        // the shared_ptr from destroying them.
        auto metrics = std::make_shared<ui::OverrideMetrics>(
            std::shared_ptr<ui::TextMetrics>(&ui::TextMetrics::shared(), [](ui::TextMetrics*) {}));
        ui::TextMetrics::setShared(metrics);
        AdvTab t("1400");
        // Taken before the menus are filled, as the rectangles a short title has to leave alone.
        const ui::Rect title = t.mode->mImgSrcPopup->getTitleTxtRect(), popup = t.mode->mImgSrcPopup->getPopupBTRect();
        // The label cell adds 2 points on each side.
        const std::string text = t.mode->mImgSrcPopup->getTitleTxt()->stringValue();
        // With the cell's 4 points added back, an override of 156 measures as 160. It applies to
        // this one text, so the title set below has to be exactly that string.
        metrics->setWidth("Image Source:", t.mode->mImgSrcPopup->getTitleTxt()->font(), measured - 4);
        cf::Dictionary d;
        d.set("ImageSource", cf::Dictionary::fromEntries({{"TitleKey", "LABEL_SELECT_IMAGE_SOURCE"}}));
        t.mode->setExtendItem_InputSettings(d, true);
        // Put back before the first ASSERT, which would leave the test on failure and let the
        // override reach later tests.
        ui::TextMetrics::setShared(nullptr);
        // Were the title another text, the override would not have applied and the rectangles
        // below would prove nothing. The message shows the title from before the fill.
        ASSERT_EQ(t.mode->mImgSrcPopup->getTitleTxt()->stringValue(), "Image Source:") << text;
        if (measured > 148) {
            // For 160 the popup starts at 160 and is 310 - 160 = 150 wide.
            EXPECT_EQ(t.mode->mImgSrcPopup->getTitleTxtRect(), ui::Rect(0, 6, measured, 17));
            EXPECT_EQ(t.mode->mImgSrcPopup->getPopupBTRect(), ui::Rect(measured, 0, 310 - measured, 26));
        } else {
            EXPECT_EQ(t.mode->mImgSrcPopup->getTitleTxtRect(), title);
            EXPECT_EQ(t.mode->mImgSrcPopup->getPopupBTRect(), popup);
        }
    }
}

TEST(adv_menus, ResolutionListsAndTheirLimit) {
    struct Row {
        const char* fixture;
        bool mfp;
        std::vector<int> shown;
    };
    const std::vector<Row> rows = {
        // No "MaxValue": the all-sizes list ends at 1200.
        {"paper_array.xml", false, {75, 300, 600, 1200}},
        // The platen list of a dictionary is shown as it is.
        {"resolution_dict.xml", false, {100, 300, 2400, 4800}},
        {"missing_keys.xml", false, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fixture);
        AdvTab t("1400");
        t.mode->setExtendItem_OutputSettings(extendModeOf(kFixtures + row.fixture));
        EXPECT_EQ(numbers(*t.mode->mResComboBox), row.shown);
        // back() on an empty vector is undefined, and the row with the missing keys shows no
        // items.
        if (!row.shown.empty()) {
            EXPECT_EQ(titles(*t.mode->mResComboBox).back(), std::to_string(row.shown.back()) + " dpi");
        }
    }
    // The dictionary's other lists are the combination's.
    AdvTab t("1400");
    // One fill is enough for both checks below: the box keeps the lists for film and feeder and
    // shows each when its mode is set.
    t.mode->setExtendItem_OutputSettings(extendModeOf(kFixtures + "resolution_dict.xml"));
    t.mode->mResComboBox->setFilmModeMenu();
    EXPECT_EQ(numbers(*t.mode->mResComboBox), (std::vector<int>{1200, 2400}));
    t.mode->mResComboBox->setADFModeMenu();
    EXPECT_EQ(numbers(*t.mode->mResComboBox), (std::vector<int>{150, 300}));
    // The version-12 multifunction rule keeps the fixed steps only.
    AdvTab mfp("1200");
    // Has to be set before the fill, which reads the multifunction flag and the version at that
    // moment; setting it later would not reach the box.
    mfp.mode->setScannerInfo(uim::modes::testing::scannerOf("1200", {{"MFP", true}}));
    mfp.mode->setExtendItem_OutputSettings(extendModeOf(kModels + "sim-ccd2/QLSIM-CCD2.xml"));
    EXPECT_EQ(numbers(*mfp.mode->mResComboBox), (std::vector<int>{75, 150, 300, 600, 1200, 2400, 4800}));
}

TEST(adv_menus, TheOutputSizeMenuWithoutSavedSizes) {
    AdvTab t("1400");
    t.mode->setDefaultSettingFilePath(kModels + "sim-ccd2/QLSIM-CCD2.xml");
    // A folder of its own under the build directory, so that no saved sizes from elsewhere get
    // into the menu.
    t.mode->setSettingFilePath(std::string(QL_BINARY_DIR) + "/adv-menus-no-settings/");
    t.mode->setMenuItem_OutputSizePopupBT();
    t.mode->setMenuItem_OutputSizePopupBT();  // rebuilt, not added to
    const auto n = numbers(*t.mode->mOutSizePopup);
    // Flexible is 0, then come the print sizes 1 to 15, a separator, the display sizes 16 to 24, a
    // separator and Add/Delete.
    std::vector<int> expected{0};
    for (int i = 1; i <= 15; ++i) expected.push_back(i);
    expected.push_back(-1);  // separator: no number
    for (int i = 16; i <= 24; ++i) expected.push_back(i);
    expected.push_back(-1);
    // This last -1 is the Add/Delete entry, not a third separator.
    expected.push_back(-1);
    EXPECT_EQ(n, expected);
    const auto names = titles(*t.mode->mOutSizePopup);
    EXPECT_EQ(names.front(), "Flexible");
    // Up to the first separator the index equals the size's number, so index 10 is size 10.
    EXPECT_EQ(names[10], "A4");
    // The numbers cannot show this, since Add/Delete is -1 as well. Flexible and 15 print sizes
    // fill the indexes 0 to 15, which puts the separator at 16; after 9 display sizes the next one
    // is at 26.
    EXPECT_TRUE(t.mode->mOutSizePopup->getPopupBT()->itemAtIndex(16)->isSeparatorItem());
    EXPECT_TRUE(t.mode->mOutSizePopup->getPopupBT()->itemAtIndex(26)->isSeparatorItem());
    EXPECT_EQ(names.back(), "Add/Delete...");
}

// Every key of the simulated models' "ExtendMode" has a reader.
TEST(adv_menus, TheSimulatedModelsUseOnlyKeysThatAreRead) {
    // A key that is in a model but not in this list fails the test, so a new key needs a reader
    // first and then a line here.
    const std::set<std::string> known = {
        "ImageSource",   "PaperSize",     "FilmSize",           "ColorMode",       "Unit",           "OutputResolution",
        "OutputSize",    "ISAutoTone",    "ISImageAdjustment",  "ISCopyGamma",     "ISUnsharpMask",  "ISDescreen",
        "ISReduceDust",  "ISRemoveDust",  "ISReduceDustForFAU", "ISFadingCorrect", "ISGrainCorrect", "ISLightCorrect",
        "ISBookCorrect", "ISHighQuality", "ISCalbEveryTime"};
    // Checked one level down only: the keys inside a "MenuItem" dictionary are not looked at.
    const std::set<std::string> entryKeys = {"MenuItem", "DefaultValue", "TitleKey", "MaxValue", "Platen", "Film"};
    for (const char* model : {"sim-ccd2/QLSIM-CCD2.xml", "sim-ccd4/QLSIM-CCD4.xml", "sim-cis/QLSIM-CIS.xml"}) {
        SCOPED_TRACE(model);
        const cf::Dictionary d = extendModeOf(kModels + model);
        ASSERT_TRUE(d);
        // An empty dictionary would let the loop below pass without checking anything.
        ASSERT_FALSE(d.empty());
        for (const std::string& key : d.keys()) {
            EXPECT_TRUE(known.count(key)) << key;
            const cf::Dictionary entry = d.get(key).dictionary();
            // Stops the test before a null entry is asked for its keys.
            ASSERT_TRUE(entry) << key;
            for (const std::string& inner : entry.keys()) EXPECT_TRUE(entryKeys.count(inner)) << key << "/" << inner;
            // "ISImageAdjustment" is the one entry that may come without a menu.
            EXPECT_TRUE(entry.contains("MenuItem") || key == "ISImageAdjustment") << key;
        }
    }
}

// The filled menus of each simulated model as the tab shows them.
TEST(adv_menus, FilledMenuGoldens) {
    // The folder of each model and the generation its tab is built for.
    const std::vector<std::pair<std::string, std::string>> models = {
        {"sim-ccd2", "1400"}, {"sim-ccd4", "1500"}, {"sim-cis", "1700"}};
    for (const auto& [model, generation] : models) {
        SCOPED_TRACE(model);
        std::string file = model;
        // The file name is the folder name in capitals after "QL": "sim-ccd2" gives
        // "QLSIM-CCD2.xml". The cast is needed because toupper is undefined for a negative char.
        for (char& c : file) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        const auto root = cf::readPlistFile(kModels + model + "/QL" + file + ".xml");
        ASSERT_TRUE(root);
        AdvTab t(generation);
        // The model's own scanner data replaces what the tab was built with. It must be there
        // before the fills, which choose the title keys and the multifunction rule from it.
        t.mode->setScannerInfo(
            std::make_shared<ZEZ1800_UIScannerInfo>(root->dictionary().get("ScannerInfo").dictionary()));
        // Set before the output settings are filled, because that call also rebuilds the
        // output-size menu.
        t.mode->setDefaultSettingFilePath(kModels + model + "/QL" + file + ".xml");
        const cf::Dictionary d = root->dictionary().get("ExtendMode").dictionary();
        t.mode->setExtendItem_InputSettings(d, true);
        t.mode->setExtendItem_OutputSettings(d);
        // The files are named by model and menu, such as "adv_menus_sim-ccd2_paper.json". No mode
        // is switched after the fill, so the paper, colour and resolution dumps hold the platen
        // menus.
        const std::string base = std::string(QL_TEST_DIR) + "/testdata/dumps/adv_menus_" + model + "_";
        EXPECT_TRUE(ui::testing::matchesGoldenDump(t.mode->mImgSrcPopup->getPopupBT().get(), base + "source.json"));
        EXPECT_TRUE(ui::testing::matchesGoldenDump(t.mode->mPaperSizePopup->getPopupBT().get(), base + "paper.json"));
        EXPECT_TRUE(ui::testing::matchesGoldenDump(t.mode->mFilmSizePopup->getPopupBT().get(), base + "film.json"));
        EXPECT_TRUE(ui::testing::matchesGoldenDump(t.mode->mColorModePopup->getPopupBT().get(), base + "colour.json"));
        EXPECT_TRUE(ui::testing::matchesGoldenDump(t.mode->mUnitPopup->getPopupBT().get(), base + "unit.json"));
        EXPECT_TRUE(ui::testing::matchesGoldenDump(t.mode->mResComboBox->getPopupBT().get(), base + "resolution.json"));
        EXPECT_TRUE(
            ui::testing::matchesGoldenDump(t.mode->mOutSizePopup->getPopupBT().get(), base + "output_size.json"));
    }
}

// ---- tool tips

TEST(adv_menus, ToolTipsFollowTheEnabledStateAndTheTabsState) {
    AdvTab t("1400");
    auto& m = *t.mode;
    // Plain pointers are enough here, as the tab keeps the controls until the test ends.
    ui::Control* source = m.mImgSrcPopup->getPopupBT().get();
    ui::Control* resolution = m.mResComboBox->getNumberTxtF().get();
    ui::Control* zoom = m.mZoomBtn->getPushBT().get();
    m.setEnabledToolTips();
    const std::string sourceTip = source->toolTip();
    EXPECT_NE(sourceTip, "");
    // "none" is the text for a key the table lacks, so a tip that is merely not empty would not
    // prove that the key was found.
    EXPECT_NE(sourceTip, "none");
    const std::string normalRes = resolution->toolTip();
    // An enabled control keeps the tip it has.
    source->setToolTip("kept");
    // The hand-set text has to survive this call, which shows that an enabled control's tip is not
    // written again.
    m.setEnabledToolTips();
    EXPECT_EQ(source->toolTip(), "kept");
    // Disabled: no tip; enabled again: the key's text.
    m.mImgSrcPopup->setEnabled(false);
    m.setEnabledToolTips();
    EXPECT_EQ(source->toolTip(), "");
    m.mImgSrcPopup->setEnabled(true);
    m.setEnabledToolTips();
    // The table's text is back and not "kept": disabling dropped the old tip, and enabling looked
    // it up anew.
    EXPECT_EQ(source->toolTip(), sourceTip);
    // The resolution tip switches with multi-crop and with the feeder.
    m.mMultiCrop = true;
    // Changing the field does nothing by itself; the tip follows at this call. Unlike the source
    // tip, this one is replaced while its control stays enabled.
    m.setEnabledToolTips();
    const std::string multiRes = resolution->toolTip();
    EXPECT_NE(multiRes, normalRes);
    // Back to the normal state first, so that the feeder check below does not pass because of
    // multi-crop.
    m.mMultiCrop = false;
    m.setEnabledToolTips();
    EXPECT_EQ(resolution->toolTip(), normalRes);
    m.mScanMode = uim::modes::kScanADF;
    m.setEnabledToolTips();
    // The feeder has no text of its own here; it shares the one for multi-crop.
    EXPECT_EQ(resolution->toolTip(), multiRes);
    // The zoom button reads the undo text while zoomed.
    const std::string zoomTip = zoom->toolTip();
    m.mZoomBtn->setState(true);
    m.setEnabledToolTips();
    EXPECT_NE(zoom->toolTip(), zoomTip);
    m.mZoomBtn->setState(false);
    m.setEnabledToolTips();
    EXPECT_EQ(zoom->toolTip(), zoomTip);
}

TEST(adv_menus, AMissingToolTipKeyShowsNone) {
    // The table has no entries, so each lookup misses. The tips then read "none" instead of
    // staying empty, which would look like a disabled control.
    AdvTab t("1400", true, uim::adv::testing::tableOf("adv-tips-none", ""));
    t.mode->setEnabledToolTips();
    EXPECT_EQ(t.mode->mImgSrcPopup->getPopupBT()->toolTip(), "none");
    EXPECT_EQ(t.mode->mCloseWindowBtn->getPushBT()->toolTip(), "none");
}

TEST(adv_menus, ControlsThatWereNotBuiltAreSkipped) {
    // With false the tab's controls are not built, so the three calls below meet null pointers and
    // have to pass over them.
    AdvTab t("1400", false);
    t.mode->setEnabledToolTips();
    t.mode->setExtendItem_InputSettings(extendModeOf(kModels + "sim-ccd2/QLSIM-CCD2.xml"), true);
    t.mode->setExtendItem_OutputSettings(extendModeOf(kModels + "sim-ccd2/QLSIM-CCD2.xml"));
    // The count also shows that filling the menus does not create controls along the way.
    EXPECT_EQ(t.mode->builtControlCount(), 2u);  // the two buttons the module hands in
}

}  // namespace
