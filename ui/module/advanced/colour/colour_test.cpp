// The advanced tab's colour dialogs and tone settings: the open buttons, following the colour mode,
// keeping the dialogs current, the tone-setting pop-up from "Tone.xml", choosing, the modal dialog,
// the reset and the comparison of a favourite with its tone setting.
#include <gtest/gtest.h>

#include <set>

#include "platform/ui/application.h"
#include "ui/module/adjust/color_balance_dialog.h"
#include "ui/module/adjust/finalreview/final_review_dialog.h"
#include "ui/module/adjust/histogram/histogram_dialog.h"
#include "ui/module/adjust/scaninfo/info_dialog.h"
#include "ui/module/adjust/threshold/threshold_dialog.h"
#include "ui/module/adjust/tonebc/tone_bc_dialog.h"
#include "ui/module/adjust/tonecurve/tone_curve_dialog.h"
#include "ui/module/advanced/colour/testing/colour_fixture.h"
#include "ui/module/models/favorite_setting.h"
#include "ui/module/models/preference_info.h"
#include "ui/module/models/scanner_info.h"
#include "ui/module/models/tone_setting.h"
#include "ui/module/modes/base/testing/call_record.h"
#include "ui/module/settings/tone_setting_dialog.h"
#include "ui/module/views/widgets/popup_widget.h"

namespace {

using uim::adv::testing::colourFixture;
using uim::adv::testing::ColourTab;

// The open handlers ignore their argument, so calling one with this empty notification does the
// same as a press of its button.
const ns::Notification kNone{};

// Writes the mode straight into the settings and tells no dialog about it. A test that wants the
// dialogs to follow has to call showImageDialogs as well.
void setColorMode(ZEZ1800_ExtendMode& m, std::int32_t mode) { m.mImgSrcSetting[0].colorMode[0] = mode; }

// The items of a pop-up: (number, title), the separator as (-1, "").
std::vector<std::int32_t> numbersOf(const ZEZ1800_UI_PopupButton& popup) {
    // The separator and the Add/Delete item both read as -1. A pop-up with nothing but its fixed
    // items therefore gives 0, -1, -1.
    std::vector<std::int32_t> numbers;
    for (int i = 0; i < popup.getPopupBT()->numberOfItems(); ++i)
        numbers.push_back(popup.getRepresentedNumberAtIndex(i));
    return numbers;
}

// Only moves the selection. The tests call toneSettingChange afterwards to have the choice
// applied.
void choose(ZEZ1800_UI_PopupButton& popup, std::int32_t number) { popup.selectAtRepresentedNumber(number); }

// ---- creation

TEST(adv_colour, TheDialogsAreMadeOnceWithTheGenerationsClassesAndEveryCallClosesThem) {
    struct Case {
        const char* generation;
        bool older;
        double height;
    };
    // 310 lies before the 1200 generation and must get the older classes. 1200 is the boundary
    // itself and 1700 lies well past it.
    for (const Case c : {Case{"310", true, 352}, Case{"1200", false, 400}, Case{"1700", false, 400}}) {
        SCOPED_TRACE(c.generation);
        ColourTab s(c.generation);
        auto& m = s.m;
        ASSERT_TRUE(m.mToneBCDialog && m.mHistogramDialog && m.mToneCurveDialog && m.mFinalReviewDialog &&
                    m.mThresholdDialog && m.mColorBalanceDialog);
        // Comparing the cast with the expected flag checks both directions: the older class must
        // be there for 310 and must be absent for the others. The colour balance is left out
        // because it has a single class for all generations.
        EXPECT_EQ(dynamic_cast<UIM360_ToneBCDialog*>(m.mToneBCDialog.get()) != nullptr, c.older);
        EXPECT_EQ(dynamic_cast<UIM360_HistogramDialog*>(m.mHistogramDialog.get()) != nullptr, c.older);
        EXPECT_EQ(dynamic_cast<UIM360_ToneCurveDialog*>(m.mToneCurveDialog.get()) != nullptr, c.older);
        EXPECT_EQ(dynamic_cast<UIM360_FinalReviewDialog*>(m.mFinalReviewDialog.get()) != nullptr, c.older);
        EXPECT_EQ(dynamic_cast<UIM360_ThresholdDialog*>(m.mThresholdDialog.get()) != nullptr, c.older);
        // The two states differ because resetColourDialogsClosed starts the tone dialog with its
        // content closed and the histogram with its content open.
        EXPECT_EQ(m.mToneBCDialog->getContentState(), 1);
        EXPECT_EQ(m.mHistogramDialog->getContentState(), 0);
        const std::size_t listed = m.mDialogList.size();
        // One entry for each colour dialog. An information dialog taken over from a toolbar would
        // have made it seven.
        EXPECT_EQ(listed, 6u);
        // A second call makes nothing new and closes what is open.
        auto* histogram = m.mHistogramDialog.get();
        // Opened between the two calls so that the second one has something to close.
        m.histogramOpen(kNone);
        ASSERT_TRUE(histogram->isVisible());
        m.initModelessDialogs();
        // The same address shows that the existing dialog was kept, and the unchanged list size
        // below shows that it was not listed twice.
        EXPECT_EQ(m.mHistogramDialog.get(), histogram);
        EXPECT_FALSE(histogram->isVisible());
        EXPECT_FALSE(histogram->hasOpened());
        EXPECT_EQ(m.mDialogList.size(), listed);
    }
}

// ---- the open buttons

TEST(adv_colour, AButtonTogglesItsDialogPlacedTheFirstTimeAfterEachInit) {
    ColourTab s;
    auto& m = s.m;
    setColorMode(m, 3);
    // Stays valid through the whole test, because the later initModelessDialogs keeps the existing
    // dialogs and their windows.
    ui::Window* w = m.mToneBCDialog->window();
    m.contrastOpen(kNone);
    ASSERT_TRUE(m.mToneBCDialog->isVisible());
    EXPECT_TRUE(m.mToneBCDialog->hasOpened());
    // Its place in the cascade: one title bar in from the top right corner of the main window's
    // default rectangle per place before it in the dialog list.
    std::size_t place = 0;
    // The list's entries yield window addresses, not panel addresses, so the search compares with
    // the window.
    for (std::size_t k = 0; k < m.mDialogList.size(); ++k)
        if (m.mDialogList[k].get() == static_cast<void*>(w)) place = k;
    // The title bar is what the frame has over its content. With a bar of 22 and one entry before
    // this dialog, the right edge is expected at 878 and the top at 678.
    const double titleBar = w->frame().height() - w->contentView()->frame().height();
    const double right = 900 - double(place) * titleBar, top = 700 - double(place) * titleBar;
    EXPECT_DOUBLE_EQ(w->frame().maxX(), right);
    EXPECT_DOUBLE_EQ(w->frame().maxY(), top);
    m.contrastOpen(kNone);
    EXPECT_FALSE(m.mToneBCDialog->isVisible());
    // Moved while closed. The next press must leave it at 10, because the dialog still counts as
    // opened once.
    w->setFrame(ui::Rect(10, 20, w->frame().width(), w->frame().height()), false);
    m.contrastOpen(kNone);
    EXPECT_TRUE(m.mToneBCDialog->isVisible());
    EXPECT_DOUBLE_EQ(w->frame().origin.x, 10) << "placed only the first time";
    // Clears the opened flag, and that alone makes the next press place the dialog again. The
    // window itself is the same one.
    m.initModelessDialogs();
    m.contrastOpen(kNone);
    EXPECT_DOUBLE_EQ(w->frame().maxX(), right) << "placed again after initModelessDialogs";
    // Each of the six toggles its own.
    const std::vector<std::pair<void (ZEZ1800_ExtendMode::*)(const ns::Notification&), adjust::AdjustPanel*>> buttons =
        {{&ZEZ1800_ExtendMode::colorBalanceOpen, m.mColorBalanceDialog.get()},
         {&ZEZ1800_ExtendMode::histogramOpen, m.mHistogramDialog.get()},
         {&ZEZ1800_ExtendMode::toneCurveOpen, m.mToneCurveDialog.get()},
         {&ZEZ1800_ExtendMode::finalReviewOpen, m.mFinalReviewDialog.get()},
         {&ZEZ1800_ExtendMode::thresholdOpen, m.mThresholdDialog.get()}};
    // Five pairs, since the tone dialog went through the same presses above. Each dialog is closed
    // again before the next one is tried.
    for (const auto& [handler, dialog] : buttons) {
        (m.*handler)(kNone);
        EXPECT_TRUE(dialog->isVisible());
        (m.*handler)(kNone);
        EXPECT_FALSE(dialog->isVisible());
    }
}

// ---- following the colour mode

TEST(adv_colour, ColourToGrayscaleAndBackPutsTheColourBalanceAwayAndBack) {
    ColourTab s;
    auto& m = s.m;
    setColorMode(m, 3);
    m.colorBalanceOpen(kNone);
    m.contrastOpen(kNone);
    // Mode 1 closes the colour balance and marks it. That mark is what lets mode 3 bring it back
    // further down.
    m.showImageDialogs(1);
    EXPECT_FALSE(m.mColorBalanceDialog->isVisible());
    EXPECT_TRUE(m.mColorBalanceDialog->isHidden());
    // The tone dialog is not closed and reopened on the way. It only gets the new mode and a
    // refresh.
    EXPECT_TRUE(m.mToneBCDialog->isVisible()) << "gray keeps the tone dialogs";
    m.showImageDialogs(3);
    EXPECT_TRUE(m.mColorBalanceDialog->isVisible());
    EXPECT_FALSE(m.mColorBalanceDialog->isHidden());
}

TEST(adv_colour, BlackAndWhitePutsTheToneDialogsAwayAndBringsBackOnlyAThresholdPutAway) {
    ColourTab s;
    auto& m = s.m;
    // A threshold dialog that was merely closed stays closed.
    m.showImageDialogs(0);
    EXPECT_FALSE(m.mThresholdDialog->isVisible());
    // The threshold dialog is opened in its own mode first, so that the change to 3 finds it
    // visible and marks it.
    setColorMode(m, 0);
    m.thresholdOpen(kNone);
    setColorMode(m, 3);
    m.showImageDialogs(3);
    EXPECT_FALSE(m.mThresholdDialog->isVisible());
    EXPECT_TRUE(m.mThresholdDialog->isHidden());
    // The other five are opened in colour while the threshold is still marked, so the next change
    // has to move both groups at once.
    for (auto handler :
         {&ZEZ1800_ExtendMode::colorBalanceOpen, &ZEZ1800_ExtendMode::contrastOpen, &ZEZ1800_ExtendMode::histogramOpen,
          &ZEZ1800_ExtendMode::toneCurveOpen, &ZEZ1800_ExtendMode::finalReviewOpen})
        (m.*handler)(kNone);
    m.showImageDialogs(0);
    // The casts give the braces a single element type. With five different pointer types the
    // loop's list could not be deduced.
    for (adjust::AdjustPanel* d : {static_cast<adjust::AdjustPanel*>(m.mColorBalanceDialog.get()),
                                   static_cast<adjust::AdjustPanel*>(m.mToneBCDialog.get()),
                                   static_cast<adjust::AdjustPanel*>(m.mHistogramDialog.get()),
                                   static_cast<adjust::AdjustPanel*>(m.mToneCurveDialog.get()),
                                   static_cast<adjust::AdjustPanel*>(m.mFinalReviewDialog.get())}) {
        EXPECT_FALSE(d->isVisible());
        EXPECT_TRUE(d->isHidden());
    }
    // Returns because of the mark set when mode 3 put it away. The first call of this test,
    // without a mark, left it closed.
    EXPECT_TRUE(m.mThresholdDialog->isVisible());
    // Back to colour: every put-away tone dialog returns, the threshold goes.
    m.showImageDialogs(3);
    EXPECT_TRUE(m.mToneBCDialog->isVisible());
    EXPECT_TRUE(m.mFinalReviewDialog->isVisible());
    EXPECT_TRUE(m.mColorBalanceDialog->isVisible());
    EXPECT_FALSE(m.mThresholdDialog->isVisible());
}

TEST(adv_colour, WithColourMatchingSettingOneTheDialogsCloseAndStayClosed) {
    ColourTab s;
    auto& m = s.m;
    setColorMode(m, 3);
    m.colorBalanceOpen(kNone);
    m.histogramOpen(kNone);
    // Set after the dialogs are open, so that showImageDialogs meets visible dialogs and has to
    // close them.
    s.t.prefs->setColorSetting(3, 1);
    ASSERT_EQ(s.t.prefs->getColorSetting(3), 1);
    m.showImageDialogs(3);
    EXPECT_FALSE(m.mHistogramDialog->isVisible());
    // The missing mark is what separates this closing from a put-away.
    EXPECT_FALSE(m.mHistogramDialog->isHidden());
    EXPECT_FALSE(m.mColorBalanceDialog->isVisible());
    s.t.prefs->setColorSetting(3, 0);
    // The mode is allowed again, but with no mark on either dialog nothing is shown.
    m.showImageDialogs(3);
    EXPECT_FALSE(m.mHistogramDialog->isVisible());
    EXPECT_FALSE(m.mColorBalanceDialog->isVisible());
}

TEST(adv_colour, ModeSixClosesEveryDialogAndOffersOnlyCustomAndAddDelete) {
    ColourTab s;
    auto& m = s.m;
    s.settings.put(colourFixture("Tone.xml"), "Tone.xml");
    setColorMode(m, 3);
    m.colorBalanceOpen(kNone);
    m.contrastOpen(kNone);
    // 6 lies outside the 0 to 5 that showImageDialogs knows, so it takes the branch that puts
    // everything away.
    m.showImageDialogs(6);
    EXPECT_FALSE(m.mColorBalanceDialog->isVisible());
    EXPECT_FALSE(m.mToneBCDialog->isVisible());
    m.setMenuItem_ToneCurvePopupBT(6);
    // The file is in place and does hold settings, so the short list comes from the mode and not
    // from a missing file.
    EXPECT_EQ(numbersOf(*m.mToneCurvePopup), (std::vector<std::int32_t>{0, -1, -1}));
    // The number is one that mode 6 does not list, so setting the pop-up must bring it back to the
    // custom item.
    m.mToneCurve = 2001;
    m.setValueToneCurzePopupBT(6);
    EXPECT_EQ(m.mToneCurve, 0);
}

TEST(adv_colour, InMultiCropEveryRefreshClosesTheVisibleDialogs) {
    ColourTab s;
    auto& m = s.m;
    setColorMode(m, 3);
    m.histogramOpen(kNone);
    // The first refresh is the counter-check: outside multi-crop an open dialog is only filled
    // again and stays open.
    m.setValueColorSettingDialog();
    EXPECT_TRUE(m.mHistogramDialog->isVisible());
    m.mMultiCrop = true;
    m.setValueColorSettingDialog();
    EXPECT_FALSE(m.mHistogramDialog->isVisible());
    // Closed without the mark, so a later change of colour mode would not reopen it.
    EXPECT_FALSE(m.mHistogramDialog->isHidden());
}

TEST(adv_colour, CloseModelessDialogsClosesAllAndMarksThemWithTheFlag) {
    ColourTab s;
    auto& m = s.m;
    setColorMode(m, 3);
    m.colorBalanceOpen(kNone);
    m.finalReviewOpen(kNone);
    m.closeModelessDialogs(false);
    EXPECT_FALSE(m.mColorBalanceDialog->isVisible());
    EXPECT_FALSE(m.mFinalReviewDialog->isVisible());
    EXPECT_FALSE(m.mFinalReviewDialog->isHidden());
    m.closeModelessDialogs(true);
    // The threshold dialog was never opened here. It still gets the mark, because
    // closeModelessDialogs writes the flag to every dialog whether it is visible or not.
    EXPECT_TRUE(m.mThresholdDialog->isHidden());
}

// ---- the tone-setting pop-up

TEST(adv_colour, ThePopupListsTheSettingsOfTheColourModesFamilyFromTheFileReadEachTime) {
    ColourTab s;
    auto& m = s.m;
    m.setMenuItem_ToneCurvePopupBT(3);
    EXPECT_EQ(numbersOf(*m.mToneCurvePopup), (std::vector<std::int32_t>{0, -1, -1})) << "no file yet";
    s.settings.put(colourFixture("Tone.xml"), "Tone.xml");
    // Black and white lists just its one setting, 2002, between the custom item and the separator.
    m.setMenuItem_ToneCurvePopupBT(0);
    EXPECT_EQ(numbersOf(*m.mToneCurvePopup), (std::vector<std::int32_t>{0, 2002, -1, -1}));
    // Gray and colour modes share one list. The file has index 2001 twice and both entries appear,
    // since the pop-up does not merge duplicates.
    for (std::int32_t mode : {1, 3, 5}) {
        m.setMenuItem_ToneCurvePopupBT(mode);
        EXPECT_EQ(numbersOf(*m.mToneCurvePopup), (std::vector<std::int32_t>{0, 2001, 2001, 2003, 2004, -1, -1}))
            << mode;
    }
    // A root that is not an array lists nothing.
    s.settings.put(colourFixture("Tone_root_dict.xml"), "Tone.xml");
    // Only the file was exchanged since the last call, so the shorter list shows that nothing is
    // kept from the earlier reading.
    m.setMenuItem_ToneCurvePopupBT(3);
    EXPECT_EQ(numbersOf(*m.mToneCurvePopup), (std::vector<std::int32_t>{0, -1, -1}));
    EXPECT_EQ(m.getDefaultToneCurveName().size(), 2u);
}

TEST(adv_colour, AFolderWithoutItsSeparatorStillNamesItsOwnFile) {
    ColourTab s;
    auto& m = s.m;
    s.settings.put(colourFixture("Tone.xml"), "Tone.xml");
    m.setSettingFilePath(s.settings.path.string());  // no trailing separator
    // Joined the same way as the fixture stored the file, so a lost separator would show as a
    // different path.
    EXPECT_EQ(m.settingFilePathOf("Tone.xml"), (s.settings.path / "Tone.xml").string());
    m.setMenuItem_ToneCurvePopupBT(0);
    EXPECT_EQ(numbersOf(*m.mToneCurvePopup), (std::vector<std::int32_t>{0, 2002, -1, -1}));
    m.setSettingFilePath("");
    EXPECT_EQ(m.settingFilePathOf("Tone.xml"), "");
}

TEST(adv_colour, ChoosingASettingCopiesTheFirstEntryOfItsIndexIntoTheSelectedCrops) {
    ColourTab s;
    auto& m = s.m;
    s.settings.put(colourFixture("Tone.xml"), "Tone.xml");
    // One crop is selected and has the focus, the other is not selected. The setting must reach
    // the first and leave the second at 0.
    auto selected = s.addCrop(true, true);
    auto other = s.addCrop(false);
    selected->setToneBC_Channel(2);
    // A favourite is in force beforehand, so that the check for 0 below can show that choosing a
    // tone setting clears it.
    m.mFavorite = 1001;
    m.setMenuItem_ToneCurvePopupBT(3);
    choose(*m.mToneCurvePopup, 2001);
    m.toneSettingChange(kNone);
    EXPECT_EQ(selected->getToneBC().brightness.master, 10);
    EXPECT_EQ(selected->getColorBalance().chroma, 0) << "the first entry of the index, not the later one";
    EXPECT_EQ(other->getToneBC().brightness.master, 0);
    EXPECT_EQ(m.mToneCurve, 2001);
    EXPECT_EQ(m.mFavorite, 0);
    // Curves of more than 15 points come bounded from the reader.
    choose(*m.mToneCurvePopup, 2004);
    m.toneSettingChange(kNone);
    for (int c = 0; c < 4; ++c) EXPECT_EQ(selected->getToneCurve().setPointCount[c], 15);
    // The custom item keeps the crops' values.
    choose(*m.mToneCurvePopup, 0);
    m.toneSettingChange(kNone);
    EXPECT_EQ(m.mToneCurve, 0);
    // The custom item stores nothing in the crops, so the brightness is still the one a chosen
    // setting put there.
    EXPECT_EQ(selected->getToneBC().brightness.master, 10);
}

TEST(adv_colour, AddDeleteThenCancelGivesCustomAndClearsTheFavouriteOnlyIfAToneSettingWasSet) {
    struct Case {
        std::int32_t toneBefore;
        std::int32_t favoriteAfter;
    };
    // With 2001 in force, ending at the custom item is a change and the favourite goes. With 0
    // nothing changed, so favourite 1001 stays.
    for (const Case c : {Case{2001, 0}, Case{0, 1001}}) {
        SCOPED_TRACE(c.toneBefore);
        ColourTab s;
        auto& m = s.m;
        s.settings.put(colourFixture("Tone.xml"), "Tone.xml");
        s.settings.put(colourFixture("Favorite.xml"), "Favorite.xml");
        m.mHasPreview = true;  // the favourite in force is one of the pop-up's
        m.setMenuItem_FavoritePopupBT();
        m.setMenuItem_ToneCurvePopupBT(3);
        m.mFavorite = 1001;
        m.mToneCurve = c.toneBefore;
        int runs = 0;
        // Registered before the item is applied, because the dialog runs inside toneSettingChange
        // and has to be cancelled from within. The counter makes sure that it ran exactly once.
        s.driver.onModal([](ui::Window* w) { return w != nullptr; },
                         [&m, &runs](ui::testing::Driver&) {
                             ++runs;
                             ASSERT_TRUE(m.mToneSettingDialog);
                             m.mToneSettingDialog->CancelClose();
                         });
        choose(*m.mToneCurvePopup, -1);
        m.toneSettingChange(kNone);
        EXPECT_EQ(runs, 1);
        // By the time toneSettingChange returns, the dialog must have been released, its close
        // handler called once and the modal flag dropped.
        EXPECT_FALSE(m.mToneSettingDialog);
        EXPECT_EQ(m.mToneCurve, 0);
        EXPECT_EQ(m.mFavorite, c.favoriteAfter);
        EXPECT_EQ(uim::adv::testing::countCalls(recordedCalls(m), "toneSettingDialogClose"), 1);
        EXPECT_FALSE(m.mModal);
    }
}

TEST(adv_colour, TheResetStopsTheEyedropperAndBringsTheSelectedCropsBackToNeutral) {
    ColourTab s;
    auto& m = s.m;
    setColorMode(m, 3);
    auto crop = s.addCrop(true, true);
    // This and the lines below move every value away from its neutral state, since a reset of
    // values that are already neutral would prove nothing.
    crop->setToneBC(ToneBCValues{{20, 0, 0, 0}, {5, 0, 0, 0}});
    crop->setThreshold(10);
    m.histogramOpen(kNone);
    m.mHistogramDialog->setSelectChanel(2);
    m.mToolMode = 3;
    m.mToneCurve = 2001;
    m.mFavorite = 1001;
    m.toneSettingReset(kNone);
    EXPECT_EQ(m.mToolMode, 0);
    EXPECT_EQ(crop->getToneBC(), ToneBCValues{});
    // The neutral threshold is the scanner's default and not 0, unlike the other values.
    EXPECT_EQ(crop->getThreshold(), m.getScannerInfo()->thresholdValue());
    EXPECT_EQ(m.mHistogramDialog->getSelectChanel(), 0);
    EXPECT_EQ(m.mToneCurve, 0);
    EXPECT_EQ(m.mFavorite, 0);
}

TEST(adv_colour, AValueChangedInADialogClearsTheFavouriteAndTheToneSetting) {
    ColourTab s;
    auto& m = s.m;
    m.mFavorite = 1001;
    m.mToneCurve = 2001;
    // Posted through the centre with the dialog as sender, the way observeColourDialog registered
    // it. The test thus covers the registration too, which a direct call of dialogValueChange
    // would pass over.
    ns::NotificationCenter::defaultCenter().post("DialogValueChangePost", m.mHistogramDialog.get());
    EXPECT_EQ(m.mFavorite, 0);
    EXPECT_EQ(m.mToneCurve, 0);
}

TEST(adv_colour, TheFocusThresholdComesFromTheTemplateTheFocusOrTheScannersDefault) {
    ColourTab s;
    auto& m = s.m;
    // There are no crops yet, so the template decides. From the first crop on its 33 no longer
    // counts.
    m.getTemplateCrop()->setThreshold(33);
    EXPECT_EQ(m.getForcusThreshold(), 33);
    auto a = s.addCrop(true, false);
    a->setThreshold(44);
    EXPECT_EQ(m.getForcusThreshold(), m.getScannerInfo()->thresholdValue()) << "no focus: the scanner's default";
    // The second crop has the focus, so its 55 is used instead of the default, while the unfocused
    // 44 is still passed over.
    auto b = s.addCrop(true, true);
    b->setThreshold(55);
    EXPECT_EQ(m.getForcusThreshold(), 55);
}

TEST(adv_colour, AFavouriteMatchesItsToneSettingOnlyInTheSameColourModeAndOnTheValuesThatCount) {
    ColourTab s;
    auto& m = s.m;
    s.settings.put(colourFixture("Tone.xml"), "Tone.xml");
    const auto entries = m.readSettingEntries("Tone.xml");
    // Returns the curve of the first entry with that index, or an empty one if there is none, as
    // for 2999.
    const auto curveOf = [&entries](std::int32_t index) {
        for (const auto& d : entries)
            if (ZEZ1800_ToneSetting t(d); t.getIndex() == index) return t.getToneCurve();
        return ToneCurvePoints{};
    };
    // The arguments are tone setting, colour mode, brightness, threshold and chroma, in the order
    // in which the cases below list their numbers.
    const auto favourite = [&curveOf](std::int32_t tone, std::int32_t mode, std::int32_t brightness,
                                      std::int32_t threshold, std::int32_t chroma) {
        ZEZ1800_FavoriteSetting f;
        f.setToneSettingNo(tone);
        f.setColorMode(mode);
        ToneBCValues bc;
        bc.brightness.master = brightness;
        f.setToneBC(bc);
        // The fixture's points: black and the middle points at 0, white at 255.
        f.setHistogram(HistogramPoints{{0, 0, 0, 0}, {0, 0, 0, 0}, {255, 255, 255, 255}, {0, 0, 0, 0}});
        f.setThreshold(threshold);
        // The curve comes from the file itself, so a mismatch in the cases below is caused by the
        // value that was varied and not by the curve.
        f.setToneCurve(curveOf(tone));
        ColorBalanceValues cb;
        cb.chroma = chroma;
        f.setColorBalance(cb);
        return f;
    };
    struct Case {
        const char* what;
        ZEZ1800_FavoriteSetting f;
        bool matches;
    };
    // Most cases change one value of a matching favourite. For 2001 brightness 10 in mode 3
    // matches, while 11 or mode 4 does not. For 2002 brightness 99 and chroma 9 are ignored,
    // threshold 100 matches and 101 does not.
    const Case cases[] = {
        {"the same colour values", favourite(2001, 3, 10, 72, 0), true},
        {"another colour mode", favourite(2001, 4, 10, 72, 0), false},
        {"another brightness", favourite(2001, 3, 11, 72, 0), false},
        {"the colour balance counts in colour", favourite(2001, 3, 10, 72, 5), false},
        {"the colour balance does not count in gray", favourite(2003, 1, 10, 72, 5), true},
        {"black and white compares the threshold only", favourite(2002, 0, 99, 100, 9), true},
        {"another threshold", favourite(2002, 0, 10, 101, 0), false},
        {"no such setting", favourite(2999, 3, 10, 72, 0), false},
    };
    for (const Case& c : cases) EXPECT_EQ(m.compareFavoriteToneWithTone(c.f), c.matches) << c.what;
}

}  // namespace
