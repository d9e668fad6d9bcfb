// The advanced tab's favourites: the pop-up built from "Favorite.xml", applying outside film and in
// film, the return to the default settings, the modal favourite dialog and the preferences a
// favourite brings.
#include <gtest/gtest.h>

#include <algorithm>

#include "ui/module/adjust/histogram/histogram_dialog.h"
#include "ui/module/adjust/tonebc/tone_bc_dialog.h"
#include "ui/module/adjust/tonecurve/tone_curve_dialog.h"
#include "ui/module/advanced/colour/testing/colour_fixture.h"
#include "ui/module/models/favorite_setting.h"
#include "ui/module/models/output_size.h"
#include "ui/module/models/preference_info.h"
#include "ui/module/models/scanner_info.h"
#include "ui/module/models/settings_value.h"
#include "ui/module/modes/base/testing/call_record.h"
#include "ui/module/settings/favorite_dialog.h"
#include "ui/module/views/advanced/adv_popups.h"
#include "ui/module/views/widgets/popup_widget.h"

namespace {

using uim::adv::testing::colourFixture;
using uim::adv::testing::ColourTab;
using uim::adv::testing::countCalls;
using uim::adv::testing::NotificationRecorder;

constexpr std::int32_t kPaper = 2;  // the paper size of the fixture's platen favourites

// Reads the pop-up from top to bottom, so the tests compare order as well as content. The
// separator and "Add/Delete" both come out as -1, which is why a full list ends in two equal
// numbers.
std::vector<std::int32_t> numbersOf(const ZEZ1800_UI_PopupButton& popup) {
    std::vector<std::int32_t> numbers;
    for (int i = 0; i < popup.getPopupBT()->numberOfItems(); ++i)
        numbers.push_back(popup.getRepresentedNumberAtIndex(i));
    return numbers;
}

// The tab with the fixture's favourites and tone settings, a preview, the platen's paper size and
// colour mode, and a scan mode.
struct FavTab : ColourTab {
    // The order of the body matters. Both files have to be in the settings folder, and the source,
    // paper size and preview flag have to be set, before the last call builds the pop-up from
    // them. A test that changes one of these later has to rebuild the pop-up itself.
    explicit FavTab(const std::string& generation = "1500", std::int32_t scanMode = 0, std::int32_t source = 0,
                    std::initializer_list<cf::Dictionary::Entry> extra = {})
        : ColourTab(generation, extra) {
        settings.put(colourFixture("Favorite.xml"), "Favorite.xml");
        settings.put(colourFixture("Tone.xml"), "Tone.xml");
        m.mScanMode = scanMode;
        m.mImageSource = source;
        // The template crop carries a source of its own, so it is set along with the tab's. In
        // film the tests check both after a favourite has switched the source.
        m.getTemplateCrop()->setImageSource(source);
        // Both colour mode slots of each source row start at 3, so a favourite with another mode,
        // such as 1, counts as a change and one with 3 does not.
        for (ImgSrcSetting& r : m.mImgSrcSetting) r.colorMode[0] = r.colorMode[1] = 3;
        m.mImgSrcSetting[0].paperSize = kPaper;
        // Without a preview the pop-up would hold just items 0 and 1, and the favourites could not
        // be picked.
        m.mHasPreview = true;
        m.setMenuItem_FavoritePopupBT();
    }
    // Selects the item and then calls the handler directly with an empty notification, so the
    // handler learns the choice from the pop-up alone. A number held by two entries, such as 1001,
    // does not tell which of them was meant; the handler has to decide that.
    void pick(std::int32_t number) {
        m.mFavoritePopup->selectAtRepresentedNumber(number);
        m.favoriteSettingChange(ns::Notification{});
    }
};

// ---- the pop-up

TEST(adv_favorites, BeforeAPreviewOnlyTheTwoSpecialItemsAndAfterItTheFavouritesOfTheSourcesKind) {
    {
        FavTab s;
        // The constructor has already built the list with a preview, so the flag is cleared and
        // the list built again; the favourites listed before must be gone.
        s.m.mHasPreview = false;
        s.m.setMenuItem_FavoritePopupBT();
        EXPECT_EQ(numbersOf(*s.m.mFavoritePopup), (std::vector<std::int32_t>{0, 1}));
    }
    // Kinds 1 and 3, 2 and 4 go together; the feeder's (5) and unknown kinds (9) are listed always.
    struct Case {
        std::int32_t source;
        std::vector<std::int32_t> listed;
    };
    // The numbers follow the order of the entries in the file. 1001 and 1002 stand twice because
    // two entries share the index and the pop-up lists both. 1006 and 1009 are the entries listed
    // for each source, so they are all that is left for sources 5 and 6.
    const Case cases[] = {
        {0, {1001, 1006, 1009, 1001, 1010, 1011}},
        {1, {1002, 1004, 1006, 1009, 1002}},
        {3, {1002, 1004, 1006, 1009, 1002}},
        {2, {1003, 1005, 1006, 1009}},
        {4, {1003, 1005, 1006, 1009}},
        {5, {1006, 1009}},
        {6, {1006, 1009}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        FavTab s("1500", 0, c.source);
        // For source 5 this gives 0, 1, 1006, 1009, -1, -1: the two special items, the favourites,
        // then the separator and "Add/Delete".
        std::vector<std::int32_t> expected{0, 1};
        expected.insert(expected.end(), c.listed.begin(), c.listed.end());
        expected.insert(expected.end(), {-1, -1});  // the separator, then "Add/Delete"
        EXPECT_EQ(numbersOf(*s.m.mFavoritePopup), expected);
    }
}

TEST(adv_favorites, ChoosingTheItemInForceDoesNothingAndAnIndexGoneClearsTheFavourite) {
    FavTab s;
    auto& m = s.m;
    m.mFavorite = 0;
    // Building the tab has already recorded calls, so the record is emptied to make the count
    // below cover the pick alone.
    recordedCalls(m).clear();
    s.pick(0);
    EXPECT_EQ(countCalls(recordedCalls(m), "setValueOfSelectedCrop:0"), 0) << "not even a refresh";
    // The pop-up has no item 4242, so the index goes straight to the method. This stands for an
    // entry that has left the file since the list was built; it must end at favourite 0 and
    // without a message.
    m.favoriteSettingChangeToOther(4242);
    EXPECT_EQ(m.mFavorite, 0);
    EXPECT_EQ(m.mToneCurve, 0);
    EXPECT_TRUE(s.messages.empty());
}

// ---- applying outside film

TEST(adv_favorites, APaperSizeMismatchShowsItsNameAsAnArgumentAndAppliesNothing) {
    struct Case {
        const char* generation;
        std::int32_t favoriteAfter;
    };
    // The refusal is the same for both generations, but the favourite in force is not: "1500"
    // stays at 1001, the one before the pick, while "1700" falls back to 0.
    for (const Case c : {Case{"1500", 1001}, Case{"1700", 0}}) {
        SCOPED_TRACE(c.generation);
        FavTab s(c.generation);
        auto& m = s.m;
        auto crop = s.addCrop(true, true);
        // A value set by hand before the pick, so that finding 150 again afterwards shows the
        // refused favourite did not reach the crop.
        crop->setResolution(150);
        m.mFavorite = 1001;
        s.pick(1010);
        ASSERT_EQ(s.messages.size(), 1u);
        EXPECT_EQ(s.messages[0].id, 1615);
        ASSERT_EQ(s.messages[0].args.size(), 2u);
        // The favourite's name holds "%@" and "%d" on purpose. It has to travel as an argument of
        // the message; used as part of a format, its own placeholders would be expanded.
        EXPECT_EQ(s.messages[0].args[0], "Paper %@ %d mismatch") << "the name as it stands";
        EXPECT_EQ(crop->getResolution(), 150);
        EXPECT_EQ(m.mFavorite, c.favoriteAfter);
    }
}

TEST(adv_favorites, OutsideFilmTheLaterEntryOfAnIndexWinsAndGoesIntoTheSelectedCrops) {
    FavTab s;
    auto& m = s.m;
    // Two crops, one selected and one not, show that the favourite goes to the selection and not
    // to the whole list.
    auto selected = s.addCrop(true, true);
    auto other = s.addCrop(false);
    // The favourite sets descreen to 1, so starting the unselected crop at 0 makes a wrong write
    // visible.
    other->setDescreen(0);
    NotificationRecorder rec;
    s.pick(1001);
    EXPECT_EQ(m.mFavorite, 1001);
    // Two entries have the index 1001. Outside film the last match counts, so the colour mode is
    // the 1 of the second entry; in film it is the first match, as a later test shows with 1002.
    EXPECT_EQ(selected->getColorMode(), 1) << "\"Platen A later\"";
    EXPECT_EQ(selected->getResolution(), 600);
    EXPECT_EQ(selected->getDescreen(), 1);
    EXPECT_EQ(other->getDescreen(), 0);
    // The row of the source follows the crop, from the 3 set by the constructor to 1. That change
    // is what leads to the one "Preview_Scan" counted below.
    EXPECT_EQ(m.mImgSrcSetting[0].colorMode[0], 1);
    // A colour mode changed asks a new preview.
    EXPECT_EQ(rec.count("Preview_Scan"), 1);
}

TEST(adv_favorites, AnOutputSizeFavouriteOnAPreviewWithoutCropsMakesExactlyOneSelectedCrop) {
    FavTab s;
    auto& m = s.m;
    // The favourite names output size 1, which a new tab does not have. The check makes sure that
    // the entry added next is the reason a crop appears.
    ASSERT_EQ(m.getOutputSizeObject(1), nullptr);
    m.mPrintArray->push_back(std::make_shared<ZEZ1800_OutputSize>(1, 0, std::string("4 x 6 in"), 0));
    ASSERT_TRUE(m.getCropList().empty());
    s.pick(1011);
    // Stops the test if there is no crop, since the lines below index the first one.
    ASSERT_EQ(m.getCropList().size(), 1u);
    EXPECT_TRUE(m.getCropList()[0]->isSelected());
    EXPECT_TRUE(m.getCropList()[0]->isFocus());
    EXPECT_EQ(m.getCropList()[0]->getAutoTone(), 5);
    EXPECT_TRUE(m.getCropList()[0]->getBaseCropOfDataPersistence()) << "auto tone 5 takes the reference crop";
    // Without the entry the favourite comes without an output size and makes no crop.
    FavTab t;
    // The same pick on a tab without the output size: the favourite still comes into force, so a
    // missing size is not treated as a failure.
    t.pick(1011);
    EXPECT_TRUE(t.m.getCropList().empty());
    EXPECT_EQ(t.m.mFavorite, 1011);
}

TEST(adv_favorites, TheFavouritesDialogStatesAndToneSettingComeWithIt) {
    FavTab s;
    auto& m = s.m;
    s.addCrop(true, true);
    s.pick(1011);  // first another favourite, so that 1001 is a change
    // Puts the row back to 3 after 1011, so that 1001 meets the same colour mode as in a new tab.
    m.mImgSrcSetting[0].colorMode[0] = 3;
    s.pick(1001);
    // "Platen A later" has no tone setting; the first entry's dialog state is not the one applied.
    EXPECT_EQ(m.mToneCurve, 0);
    EXPECT_FALSE(m.mHistogramDialog->hasOpened()) << "the later entry has no dialog state";
    // The film variant takes the earlier entry: its tone setting matches "Tone.xml".
    FavTab f("1500", uim::modes::kScanFilm, 1);
    f.m.mImgSrcSetting[1].colorMode[0] = 3;
    // 1002 also stands twice in the file, so this pick shows which of two equal entries a film
    // scan takes.
    f.pick(1002);
    EXPECT_EQ(f.m.mFavorite, 1002);
    EXPECT_EQ(f.m.getTemplateCrop()->getColorMode(), 3) << "in film the earlier entry wins";
}

TEST(adv_favorites, AFavouritesToneSettingIsInForceOnlyWhenItsValuesMatch) {
    FavTab s;
    auto& m = s.m;
    // Only the first 1001 entry of a file of its own: tone 2001 with the same values.
    cf::Array only;
    const auto root = cf::readPlistFile(colourFixture("Favorite.xml"));
    ASSERT_TRUE(root);
    // Outside film the last entry of an index wins, so the first 1001 entry can be tested only
    // when it is alone in the file.
    only.push_back(root->array().at(0));
    // The file is replaced after the pop-up was built and the pop-up is not rebuilt. Item 1001 is
    // still listed, and the pick finds the new content because the entries are read from the file
    // again at that moment.
    ASSERT_TRUE(cf::writePlistFile((s.settings.path / "Favorite.xml").string(), cf::Value(only)));
    s.addCrop(true, true);
    s.pick(1001);
    // The favourite only names setting 2001. The number comes into force because the entry in
    // "Tone.xml" holds the same values; otherwise it would be 0, as for a favourite without a tone
    // setting.
    EXPECT_EQ(m.mToneCurve, 2001);
    EXPECT_TRUE(m.mHistogramDialog->hasOpened());
    EXPECT_EQ(m.mHistogramDialog->getSelectChanel(), 2);
    // Saved visible: flagged hidden-for-the-mode, so the favourite's colour mode brings it back.
    EXPECT_TRUE(m.mHistogramDialog->isVisible());
    EXPECT_FALSE(m.mHistogramDialog->isHidden());
    EXPECT_TRUE(m.mToneBCDialog->hasOpened());
    EXPECT_TRUE(m.mToneBCDialog->isVisible()) << "saved hidden for the mode: back too";
    EXPECT_FALSE(m.mToneCurveDialog->hasOpened()) << "missing entries read as never opened";
}

// ---- applying in film

TEST(adv_favorites, AFilmFavouriteOfAnotherKindSwitchesTheSourceEmptiesTheCropsAndPostsAPreviewWithFilmCrops) {
    FavTab s("1500", uim::modes::kScanFilm, 1);
    auto& m = s.m;
    s.addCrop(true, true);
    NotificationRecorder rec;
    // 1004 can be picked while the source is 1 because kinds 1 and 3 share one list. Applying it
    // is what moves the source from 1 to 3.
    s.pick(1004);  // monochrome negative, listed with colour negative
    EXPECT_EQ(m.mImageSource, 3);
    EXPECT_EQ(m.getTemplateCrop()->getImageSource(), 3);
    // Source 3 has no row 3 of its own here: its colour mode is found in row 1, second slot, so
    // the source number must not be used as the row index.
    EXPECT_EQ(m.mImgSrcSetting[1].colorMode[1], 1) << "the slot of the new source";
    // The crops belonged to the picture of the old source. They go at once, and the flag checked
    // next has the new preview make film crops in their place.
    EXPECT_TRUE(m.getCropList().empty());
    EXPECT_TRUE(m.mCreateFilmCrop);
    EXPECT_EQ(rec.count("Preview_Scan"), 1);
    EXPECT_EQ(m.mFavorite, 1004);
}

TEST(adv_favorites, InFilmAFeederFavouriteKeepsTheFilmKind) {
    FavTab s("1500", uim::modes::kScanFilm, 1);
    auto& m = s.m;
    // 1006 is the feeder's favourite, listed for each source, so it can be chosen in a film scan.
    // It is applied, but its source 5 is not taken over.
    s.pick(1006);
    EXPECT_EQ(m.mImageSource, 1) << "a feeder source never becomes the source of a film scan";
    EXPECT_EQ(m.mFavorite, 1006);
}

// ---- preferences

TEST(adv_favorites, LargeScansTurnBacklightOffEverywhereWhateverTheFavouriteHolds) {
    // The key goes through the constructor because the dialogs keep the scanner record they are
    // made with; changed afterwards, it would not reach them.
    FavTab s("1500", 0, 0, {{"EnableLargeScan", true}});
    auto& m = s.m;
    ASSERT_TRUE(m.getScannerInfo()->enableLargeScan());
    // The favourite's preferences are those in force when the backlight is switched off.
    cf::Array entries;
    ZEZ1800_FavoriteSetting f;
    f.setValue(1600, std::string("Large"));
    // Paper size and colour mode agree with the tab's, so neither a mismatch message nor a change
    // of mode interferes with what is tested.
    f.setPaperSize(kPaper);
    f.setColorMode(3);
    f.setEnableLargeScan(true);
    // The favourite asks for backlight correction itself. The zeros expected below therefore show
    // that large scans win over the favourite's own value.
    f.setLightCorrect(1);
    entries.push_back(f.getDictionary());
    ASSERT_TRUE(cf::writePlistFile((s.settings.path / "Favorite.xml").string(), cf::Value(entries)));
    // The constructor built the list from the fixture file, so it has to be built again before
    // 1600 can be selected.
    m.setMenuItem_FavoritePopupBT();
    auto crop = s.addCrop(true, true);
    crop->setBackLightCorrect(1);
    // The correction is switched on in each place checked later, the crop, the source rows and the
    // template, so that a 0 there can come from the pick alone.
    for (ImgSrcSetting& r : m.mImgSrcSetting) r.backlight = 1;
    m.getTemplateCrop()->setBackLightCorrect(1);
    s.pick(1600);
    ASSERT_EQ(m.mFavorite, 1600);
    for (const ImgSrcSetting& r : m.mImgSrcSetting) EXPECT_EQ(r.backlight, 0);
    EXPECT_EQ(crop->getBackLightCorrect(), 0);
    EXPECT_EQ(m.getTemplateCrop()->getBackLightCorrect(), 0);
}

TEST(adv_favorites, APreferenceChangeIsPostedAndAnUnusableTemporaryFolderFallsBack) {
    FavTab s;
    auto& m = s.m;
    // The folder to fall back to. It is the test's own settings folder, which exists and has an
    // absolute path.
    m.setDefaultTempPath(s.settings.folder());
    // Differs from the 12 of the favourite, so that applying it is a real change and is posted.
    s.t.prefs->setLampTime(30);
    // The favourite's folder is relative: not usable.
    cf::Array entries;
    ZEZ1800_FavoriteSetting f;
    f.setValue(1500, std::string("Relative temp"));
    f.setPaperSize(kPaper);
    f.setColorMode(3);
    f.setTempPath(std::string("relative/tmp"));
    f.setLampTime(12);
    entries.push_back(f.getDictionary());
    ASSERT_TRUE(cf::writePlistFile((s.settings.path / "Favorite.xml").string(), cf::Value(entries)));
    m.setMenuItem_FavoritePopupBT();
    NotificationRecorder rec;
    s.pick(1500);
    ASSERT_EQ(m.mFavorite, 1500);
    // Has to stop the test when nothing was posted, because the next line dereferences the last
    // notification.
    ASSERT_EQ(rec.count("Set_ShutOffLampTime"), 1);
    EXPECT_EQ(uim::int32Value(rec.last("Set_ShutOffLampTime")->userInfo, "ShutOffLampTime").value_or(0), 12);
    EXPECT_EQ(s.t.prefs->getTempPath().value_or(""), s.settings.folder());
}

// ---- the reset

TEST(adv_favorites, ADeclinedResetLeavesEverythingAndAnAcceptedOneReturnsToTheDefaults) {
    for (const std::int32_t answer : {0, 1}) {
        SCOPED_TRACE(answer);
        FavTab s;
        auto& m = s.m;
        // The fixture's message script returns this value for each confirmation: 0 declines, 1
        // accepts. It has to be set before the pick, which asks at once.
        s.answer = answer;
        auto crop = s.addCrop(true, true);
        m.mFavorite = 1001;
        m.mToneCurve = 2001;
        // Starts at false so that the two outcomes differ: declined it stays false, accepted it
        // returns to true.
        m.mFavoriteMsg = false;
        NotificationRecorder rec;
        s.pick(1);
        ASSERT_EQ(s.messages.size(), 1u);
        EXPECT_EQ(s.messages[0].id, 1601) << "a preview exists";
        if (answer == 0) {
            EXPECT_EQ(m.getCropList().size(), 1u);
            EXPECT_TRUE(m.getHasPreview());
            EXPECT_EQ(m.mFavorite, 1001);
            EXPECT_FALSE(m.mFavoriteMsg);
            EXPECT_EQ(rec.count("Clear_Preview"), 0);
        } else {
            EXPECT_TRUE(m.getCropList().empty());
            EXPECT_FALSE(m.getHasPreview());
            EXPECT_EQ(m.mFavorite, 0);
            EXPECT_EQ(m.mToneCurve, 0);
            EXPECT_TRUE(m.mFavoriteMsg);
            EXPECT_EQ(rec.count("Clear_Preview"), 1);
            EXPECT_EQ(rec.count("setDefaultSettingFromExtendModePost"), 1);
            // The reset takes the preview away, and the pop-up is built again without one, so just
            // the two special items remain.
            EXPECT_EQ(numbersOf(*m.mFavoritePopup), (std::vector<std::int32_t>{0, 1}));
        }
    }
}

// ---- the dialog

TEST(adv_favorites, ACancelledDialogLeavesThePopupAtTheUserSettingsItem) {
    FavTab s;
    auto& m = s.m;
    m.mFavorite = 1001;
    m.mToneCurve = 2001;
    int runs = 0;
    // The script has to be in place before the pick, because the pick does not return until the
    // modal run has ended. Closing the dialog from inside that run is what lets the test go on.
    s.driver.onModal([](ui::Window* w) { return w != nullptr; },
                     [&m, &runs](ui::testing::Driver&) {
                         ++runs;
                         ASSERT_TRUE(m.mFavoriteDialog);
                         m.mFavoriteDialog->CancelClose();
                     });
    s.pick(-1);
    // Shows that the dialog really ran once; the state checked below could otherwise come from a
    // pick that opened nothing.
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(m.mFavoriteDialog);
    EXPECT_EQ(m.mFavorite, 0);
    EXPECT_EQ(m.mToneCurve, 0);
    EXPECT_FALSE(m.mModal);
    // The pop-up was at "Add/Delete" when the dialog opened. It must not stay there, so it is
    // moved to the item that agrees with favourite 0.
    EXPECT_EQ(m.mFavoritePopup->getRepresentedNumber(), 0);
}

TEST(adv_favorites, SavingWithoutAddingLeavesThePopupThereToo) {
    FavTab s;
    auto& m = s.m;
    m.mFavorite = 1001;
    // Saves without having added an entry. There is no new favourite to select, so the result is
    // the same as after cancelling: 1001 is dropped for 0.
    s.driver.onModal([](ui::Window* w) { return w != nullptr; },
                     [&m](ui::testing::Driver&) { m.mFavoriteDialog->SaveClose(); });
    s.pick(-1);
    EXPECT_FALSE(m.mFavoriteDialog);
    EXPECT_EQ(m.mFavorite, 0);
    EXPECT_EQ(m.getDefaultFavoriteName().size(), 3u);
}

}  // namespace
