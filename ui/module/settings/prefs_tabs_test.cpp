// The three tabs' own behaviour: the colour-matching table and its messages, the profiles and
// their Defaults; the Scan tab's after-scanning forms, large scans, 16 bits and document sizes;
// the Preview tab's thumbnail group and the feeder.
#include <gtest/gtest.h>

#include "platform/ui/button.h"
#include "platform/ui/matrix.h"
#include "platform/ui/pop_up_button.h"
#include "ui/controls/no_focus_controls.h"
#include "ui/module/models/preference_info.h"
#include "ui/module/models/scanner_info.h"
#include "ui/module/settings/testing/prefs_fixture.h"
#include "ui/module/views/widgets/button_widgets.h"
#include "ui/module/views/widgets/choice_widgets.h"
#include "ui/module/views/widgets/dialogs/preference_widgets.h"
#include "ui/module/views/widgets/window_widgets.h"

namespace {

using namespace uim::settings;
using namespace uim::settings::testing;

// f runs after the generation is set, so it can add to the model or override it. The default f is
// empty, and the test before the call is needed because calling an empty std::function throws.
Model generation(int gen, const std::function<void(Model&)>& f = {}) {
    Model m;
    m.generation = gen;
    if (f) f(m);
    return m;
}

class uim_prefs_tabs : public PrefsTest {
protected:
    // Clicks the middle of a matrix row as a user would. The cell frame is in the matrix's own
    // coordinates, so its centre goes through convertPointToView with a null view to become the
    // window point that the driver takes.
    void clickRow(ui::Matrix* m, int row) {
        const ui::Rect r = m->cellFrameAtRow(row, 0);
        driver.click(m->window(), m->convertPointToView({r.midX(), r.midY()}, nullptr));
    }
    void clickOk() { click(dialog->mOkBtn->getPushBT().get()); }
    bool enabled(const std::shared_ptr<NoFocusRadioC1400>& r) const { return r->isEnabled(); }
};

// ---- Color settings

TEST_F(uim_prefs_tabs, TheColourSettingDecidesWhatTheColourTabEnables) {
    struct Expect {
        bool colorSync, none;  // radios that may be picked (recommended always may)
    };
    // Fifteen passes, five colour modes by three settings. Each one shows the dialog with a stored
    // setting and compares the whole tab with the table, including settings whose own radio is
    // disabled in that mode.
    for (int mode : {0, 1, 2, 3, 6}) {
        for (int setting : {0, 1, 2}) {
            SCOPED_TRACE("mode " + std::to_string(mode) + " setting " + std::to_string(setting));
            // A fresh object per pass, so that a setting stored for one mode cannot carry over
            // into the next.
            prefs = std::make_shared<ZEZ1800_PreferenceInfo>();
            // 2.2 differs from the 1.80 shown under ColorSync, so the later checks can tell the
            // displayed gamma from the stored one.
            prefs->setMonitorGamma(2.2);
            prefs->setColorSetting(mode, setting);
            prefs->setInputPf_Name(0, std::string("Film N"));
            build(generation(1300), [mode](OpenerInputs& in) { in.colorMode = mode; });
            auto& radio = *dialog->mColorSetRadio;
            EXPECT_TRUE(radio.getRecommend()->isEnabled());
            EXPECT_EQ(radio.getColorSync()->isEnabled(), mode == 3);
            // Of the modes tried here, 1, 2 and 3 allow "none", while 0 and 6 fall outside the
            // range.
            EXPECT_EQ(radio.getNone()->isEnabled(), mode >= 1 && mode <= 5);
            // The stored setting is selected even if its radio cannot be picked. Mode 0 with
            // setting 1 still shows index 1, although the ColorSync radio is disabled there.
            EXPECT_EQ(radio.selectedItemIndex(), setting);
            const bool cs = setting == 1;
            EXPECT_EQ(dialog->mInProfPopup->getPopupBT()->isEnabled(), cs);
            EXPECT_EQ(dialog->mOutProfPopup->getPopupBT()->isEnabled(), cs);
            // Under ColorSync the pop-up must find the profile stored above by its name. Under the
            // other two settings it selects nothing, which reads as -1, although the name is still
            // stored.
            EXPECT_EQ(dialog->mInProfPopup->selected(),
                      cs ? dialog->mInProfPopup->getPopupBT()->indexOfItemWithTitle("Film N") : -1);
            EXPECT_EQ(dialog->mMonitorCbx->isEnabled(), cs);
            EXPECT_EQ(dialog->mProfResetBtn->getPushBT()->isEnabled(), cs);
            const bool mono = mode == 0 || mode == 6;
            // Settings 0 and 1 share one rule on this generation: the box is enabled unless the
            // mode is 0 or 6. Mode 3 with setting 1 gives true, mode 6 with setting 1 gives false,
            // and setting 2 gives false in every mode.
            EXPECT_EQ(dialog->mAutoToneCbx->isEnabled(), setting == 0 ? !mono : setting == 1 ? !mono : false);
            EXPECT_EQ(dialog->mGammaTextF->getNumberField()->isEnabled(), !cs);
            EXPECT_EQ(dialog->mGammaTextF->getStringValue(), cs ? "1.80" : "2.20");
            EXPECT_EQ(dialog->mGammaResetBtn->getPushBT()->isEnabled(), !cs);
            EXPECT_DOUBLE_EQ(dialog->getData()->getMonitorGamma(), 2.2) << "showing 1.80 keeps the stored gamma";
            dialog.reset();
        }
    }
}

// With ColorSync stored for mode 3, the box is enabled on 1300 but not on the older 310 or the
// newer 1400, so the rule is no simple "from this generation on". The table test above runs on
// 1300 alone and would not show this.
TEST_F(uim_prefs_tabs, ColorSyncWithTheAutoToneBoxFollowsTheGeneration) {
    for (int gen : {310, 1300, 1400}) {
        SCOPED_TRACE(gen);
        prefs->setColorSetting(3, 1);
        build(generation(gen));
        EXPECT_EQ(dialog->mAutoToneCbx->isEnabled(), gen == 1300);
        dialog.reset();
    }
}

// The clicks are queued first and run while open() shows the dialog. On 1400 the path 0, 1, 2, 0,
// 2 leaves "recommended" twice, at the first and the last click, and gives two messages. On 310
// the path 0, 1, 0, 2 also leaves it twice but gives none.
TEST_F(uim_prefs_tabs, LeavingRecommendedWarnsExceptOnTheOldestGeneration) {
    struct Case {
        int gen;
        std::vector<int> clicks;  // 0 recommended, 1 ColorSync, 2 none
        std::vector<int> messages;
    };
    const Case cases[] = {{1400, {1, 2, 0, 2}, {kMessageLeaveRecommended, kMessageLeaveRecommended}},
                          {310, {1, 0, 2}, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gen);
        messages.clear();
        prefs = std::make_shared<ZEZ1800_PreferenceInfo>();
        // The radios sit on the colour tab, so that tab has to come forward before a click can
        // reach them.
        then([this] { clickTab("PREF_CAPTION_COLOR"); });
        int current = 0;
        for (int target : c.clicks) {
            // target is captured by value because the step runs later, from open(), when this loop
            // and its variable are gone.
            auto act = [this, target] {
                auto& r = *dialog->mColorSetRadio;
                NoFocusRadioC1400* control = target == 0   ? r.getRecommend().get()
                                             : target == 1 ? r.getColorSync().get()
                                                           : r.getNone().get();
                click(control);
            };
            // current follows the selection that the dialog will have when this step runs. A
            // message is expected just for a step from 0 to another row; moves between 1 and 2,
            // and back to 0, stay silent.
            if (current == 0 && target != 0 && c.gen != 310)
                thenMessage(act);
            else
                then(act);
            current = target;
        }
        then([this] { clickOk(); });
        open(generation(c.gen));
        EXPECT_EQ(messages, c.messages);
        // The setting is read for mode 3 after OK. Both click lists end with 2, so a message that
        // blocked the change would leave another value here.
        EXPECT_EQ(prefs->getColorSetting(3), c.clicks.back()) << "the change goes ahead";
        dialog.reset();
    }
}

// The film, zoom and missing-thumbnail inputs together switch off the radios, the profile controls
// and the gamma controls. The auto-tone box is the exception and stays enabled.
TEST_F(uim_prefs_tabs, FilmZoomWithoutThumbnailsDisablesTheColourMatchingSet) {
    build(generation(1300, [](Model& m) { m.fau = true; }),
          [](OpenerInputs& in) { in.filmMode = true, in.zoomScan = true, in.thumbnailMode = false; });
    auto& r = *dialog->mColorSetRadio;
    for (auto* c : {r.getRecommend().get(), r.getColorSync().get(), r.getNone().get()}) EXPECT_FALSE(c->isEnabled());
    EXPECT_FALSE(dialog->mInProfPopup->getPopupBT()->isEnabled());
    EXPECT_FALSE(dialog->mMonitorCbx->isEnabled());
    EXPECT_FALSE(dialog->mProfResetBtn->getPushBT()->isEnabled());
    EXPECT_FALSE(dialog->mGammaTextF->getNumberField()->isEnabled());
    EXPECT_FALSE(dialog->mGammaResetBtn->getPushBT()->isEnabled());
    EXPECT_TRUE(dialog->mAutoToneCbx->isEnabled()) << "the auto-tone box follows the setting";
    EXPECT_FALSE(dialog->mGammaTextF->getNumberField()->hasToolTip());
}

// Two profiles can carry the same name with different files. The pick is made by title, and after
// OK the stored paths must be those of the first entries, twin-1 and twin-out-1, and not of a
// later namesake.
TEST_F(uim_prefs_tabs, APickedProfileNameStoresTheFirstEntryOfThatName) {
    prefs->setColorSetting(3, 1);
    then([this] { clickTab("PREF_CAPTION_COLOR"); });
    // The pop-up's index is looked up inside the step, since the dialog and its items do not exist
    // while the steps are being queued.
    then([this] {
        driver.choose(dialog->mInProfPopup->getPopupBT().get(),
                      dialog->mInProfPopup->getPopupBT()->indexOfItemWithTitle("Twin"));
    });
    then([this] {
        driver.choose(dialog->mOutProfPopup->getPopupBT().get(),
                      dialog->mOutProfPopup->getPopupBT()->indexOfItemWithTitle("Twin Out"));
    });
    then([this] { clickOk(); });
    open(generation(1400));
    EXPECT_EQ(prefs->getInputPf_Name(0), "Twin");
    EXPECT_EQ(prefs->getInputPf_FilePath(0), "/icc/twin-1.icc");
    EXPECT_EQ(prefs->getOutputPf_FilePath(), "/icc/twin-out-1.icc");
}

// Pressing Defaults changes the profiles and monitor correction but leaves the colour setting at 1
// and the gamma at 2.5. The three cases cover one input profile per source type; the output
// profile ends as twin-out-2 in each of them.
TEST_F(uim_prefs_tabs, DefaultsTakeTheLaterDefaultOfTheSourceTypeAndTurnMonitorCorrectionOn) {
    struct Case {
        int sourceType;
        const char* inputPath;  // after Defaults
    };
    // Source types 0 and 1 move to a default profile. Type 2 ends with /icc/none.icc, the path
    // stored before the dialog opened, so without a default the earlier choice is kept.
    const Case cases[] = {{0, "/icc/twin-1.icc"}, {1, "/icc/film-n.icc"}, {2, "/icc/none.icc"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sourceType);
        prefs = std::make_shared<ZEZ1800_PreferenceInfo>();
        prefs->setColorSetting(3, 1);
        // Starts as false so that the true read at the end can come from the Defaults button
        // alone.
        prefs->setMonitor(false);
        prefs->setMonitorGamma(2.5);
        prefs->setInputPf_Name(c.sourceType, std::string("No Default"));
        prefs->setInputPf_FilePath(c.sourceType, std::string("/icc/none.icc"));
        then([this] { clickTab("PREF_CAPTION_COLOR"); });
        then([this] { click(dialog->mProfResetBtn->getPushBT().get()); });
        then([this] { clickOk(); });
        open(generation(1400), [&c](OpenerInputs& in) { in.sourceType = c.sourceType; });
        EXPECT_EQ(prefs->getInputPf_FilePath(c.sourceType), c.inputPath);
        EXPECT_EQ(prefs->getOutputPf_FilePath(), "/icc/twin-out-2.icc");
        EXPECT_TRUE(prefs->getMonitor());
        EXPECT_EQ(prefs->getColorSetting(3), 1);
        EXPECT_DOUBLE_EQ(prefs->getMonitorGamma(), 2.5);
        dialog.reset();
    }
}

// ---- Scan

TEST_F(uim_prefs_tabs, AnUnknownAutoExitSelectsAskAndStaysUntilAPick) {
    // 5 matches none of the radio rows. The group falls back to row 2 for display, while the data
    // keeps 5, so just opening the dialog must not rewrite the value.
    prefs->setAutoExit(5);
    then([this] {
        EXPECT_EQ(dialog->mAutoExitRadio->selectedItemIndex(), 2);
        EXPECT_EQ(dialog->getData()->getAutoExit(), 5);
        clickTab("SCAN");
    });
    // Row numbers and stored values differ: row 0 stores 1 and row 1 stores 0. The first is
    // checked in the working data by the following step, the second in the preferences after OK.
    then([this] { clickRow(dialog->mAutoExitRadio->getRadioBT().get(), 0); });
    then([this] {
        EXPECT_EQ(dialog->getData()->getAutoExit(), 1);
        clickRow(dialog->mAutoExitRadio->getRadioBT().get(), 1);
    });
    then([this] { clickOk(); });
    open(generation(1400));
    EXPECT_EQ(prefs->getAutoExit(), 0);
}

// A model with closeSelect off gets a check box in place of the radio group. The box has two
// states for three values: 2 shows as off, the first click writes 1 and the second writes 0, so
// the original 2 does not come back by switching on and off.
TEST_F(uim_prefs_tabs, TheCheckBoxFormShowsAskAsOffAndWritesOneAndZero) {
    prefs->setAutoExit(2);
    then([this] {
        EXPECT_FALSE(dialog->mAutoExitCbx->isChecked());
        clickTab("SCAN");
    });
    then([this] { click(dialog->mAutoExitCbx->getCheckBox().get()); });
    then([this] {
        EXPECT_EQ(dialog->getData()->getAutoExit(), 1);
        click(dialog->mAutoExitCbx->getCheckBox().get());
    });
    then([this] { clickOk(); });
    open(generation(1300, [](Model& m) { m.closeSelect = false; }));
    EXPECT_EQ(prefs->getAutoExit(), 0);
}

// Three clicks switch the box on, off and on again. The warning comes with the first and third,
// not with the second, and is not limited to one showing per dialog. The box ends on, so OK stores
// true.
TEST_F(uim_prefs_tabs, LargeScansWarnAtEverySwitchOn) {
    then([this] { clickTab("SCAN"); });
    thenMessage([this] { click(dialog->mEnableLargeScanCbx->getCheckBox().get()); });
    then([this] { click(dialog->mEnableLargeScanCbx->getCheckBox().get()); });
    thenMessage([this] { click(dialog->mEnableLargeScanCbx->getCheckBox().get()); });
    then([this] { clickOk(); });
    open(generation(1500, [](Model& m) { m.largeScan = true; }));
    EXPECT_EQ(messages, (std::vector<int>{kMessageLargeScan, kMessageLargeScan}));
    EXPECT_TRUE(prefs->getEnableLargeScan());
}

// Whether 16 bits are offered depends on the model and on the source. On the platen, an mfp of
// 1400 is refused while an mfp of 1500 and a 1400 that is no mfp are allowed. With film on that
// same 1400 mfp, zoom without thumbnails is the one refused combination.
TEST_F(uim_prefs_tabs, SixteenBitsAreOfferedWhereTheSourceAllowsThem) {
    struct Case {
        const char* name;
        Model model;
        bool film, zoom, thumbnails;
        bool enabled;
    };
    const auto mfp = [](int gen) { return generation(gen, [](Model& m) { m.mfp = m.bit16 = m.fau = true; }); };
    const Case cases[] = {
        {"mfp 1400 platen", mfp(1400), false, false, false, false},
        {"mfp 1500 platen", mfp(1500), false, false, false, true},
        {"scanner 1400 platen", generation(1400, [](Model& m) { m.bit16 = true; }), false, false, false, true},
        {"film zoom without thumbnails", mfp(1400), true, true, false, false},
        {"film zoom with thumbnails", mfp(1400), true, true, true, true},
        {"film without zoom", mfp(1400), true, false, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        build(c.model,
              [&c](OpenerInputs& in) { in.filmMode = c.film, in.zoomScan = c.zoom, in.thumbnailMode = c.thumbnails; });
        EXPECT_EQ(dialog->mBitEnabledCbx->isEnabled(), c.enabled);
        // The tool tip comes and goes with the enabled state, so a disabled box must carry none.
        EXPECT_EQ(dialog->mBitEnabledCbx->getCheckBox()->hasToolTip(), c.enabled);
        dialog.reset();
    }
}

// From the automatic-scan tab of generation 1600 on, a film mode left in the basic tab gives way to
// the reflective settings.
TEST_F(uim_prefs_tabs, TheAutomaticTabOpensReflectiveSettingsOverFilm) {
    // The input below says film, yet the dialog's own mFilmMode must be false by the time the
    // first step runs. The check is made inside the step because the dialog is closed by the OK
    // that follows.
    then([this] {
        EXPECT_FALSE(dialog->mFilmMode);
        clickOk();
    });
    open(generation(1600, [](Model& m) { m.fau = true; }), [](OpenerInputs& in) {
        in.fromMultiScan = true;
        in.filmMode = true;
        in.sourceType = 1;
    });
}

// The one-sided list holds 33 and 1, so the stored 7 selects nothing and reads as -1. After OK it
// must still be 7: an empty selection is not written back. The two-sided list does hold its stored
// 2, so that pop-up starts on a real entry.
TEST_F(uim_prefs_tabs, ASizeCodeNotInTheListSelectsNothingAndIsKept) {
    prefs->setAutoMode_ADFSize(7);
    prefs->setAutoMode_ADFSize_TwoSide(2);
    then([this] {
        EXPECT_EQ(dialog->mADFPaperSizePopup->selected(), -1);
        EXPECT_EQ(dialog->mADFPaperSizeDuplexPopup->getRepresentedNumber(), 2);
        clickTab("SCAN");
    });
    // Index 0 is a position in sizes2, {33, 1, 2}, not a size code, so the value stored after OK
    // is 33.
    then([this] { driver.choose(dialog->mADFPaperSizeDuplexPopup->getPopupBT().get(), 0); });
    then([this] { clickOk(); });
    open(generation(1500, [](Model& m) { m.adf = m.twoSided = true, m.sizes1 = {33, 1}, m.sizes2 = {33, 1, 2}; }));
    EXPECT_EQ(prefs->getAutoMode_ADFSize(), 7);
    EXPECT_EQ(prefs->getAutoMode_ADFSize_TwoSide(), 33);
}

// Entries are looked up by size code, not by position. Code 1 has a title of its own on 1200, 1500
// and 1600 and a common one on 1300 and 1400, whereas code 33 keeps one title throughout.
TEST_F(uim_prefs_tabs, SizeTitlesFollowTheGenerationAndCode33IsTheSameEverywhere) {
    const std::pair<int, const char*> cases[] = {{1200, "PAPERSIZE_1"},
                                                 {1300, "PAPERSIZE_1300_1"},
                                                 {1400, "PAPERSIZE_1300_1"},
                                                 {1500, "PAPERSIZE_1500_1"},
                                                 {1600, "PAPERSIZE_1600_1"}};
    for (const auto& [gen, key] : cases) {
        SCOPED_TRACE(gen);
        build(generation(gen, [](Model& m) { m.adf = true, m.sizes1 = {33, 1}; }));
        EXPECT_EQ(dialog->mADFPaperSizePopup->getTitleAtAtRepresentedNumber(1), key);
        EXPECT_EQ(dialog->mADFPaperSizePopup->getTitleAtAtRepresentedNumber(33), "PAPERSIZE_33");
        dialog.reset();
    }
}

// ---- Preview

TEST_F(uim_prefs_tabs, TheThumbnailGroupEditsThePlatenOrTheFilmSize) {
    // enabled tells whether the group accepts a click, and editsPlaten which of the two stored
    // sizes it shows. They are separate because a disabled group still shows a value: with a film
    // unit alone and the platen in use, it shows the film size.
    struct Case {
        const char* name;
        bool platenThumbnail, fau, film;
        bool enabled;
        bool editsPlaten;
    };
    const Case cases[] = {{"platen thumbnails, platen", true, true, false, true, true},
                          {"platen thumbnails, film", true, true, true, true, false},
                          {"film unit only, platen", false, true, false, false, false},
                          {"film unit only, film", false, true, true, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prefs = std::make_shared<ZEZ1800_PreferenceInfo>();
        // The platen starts at 0 and the film at 1, so the selected row reveals which size the
        // group is showing. The click on row 2 then differs from both, and the two checks after OK
        // tell which size it reached.
        prefs->setPlatenThumbnailSize(0);
        prefs->setFilmThumbnailSize(1);
        then([this] { clickTab("PREVIEW"); });
        then([this, &c] {
            EXPECT_EQ(dialog->mThumbRadio->selectedItemIndex(), c.editsPlaten ? 0 : 1);
            EXPECT_EQ(dialog->mThumbRadio->getRadioBT()->isEnabled(), c.enabled);
            EXPECT_EQ(dialog->mThumbRadio->getRadioBT()->hasToolTipForCell(
                          dialog->mThumbRadio->getRadioBT()->cellAtRow(0, 0)),
                      c.enabled);
            // The click is made in the disabled case too, where it must change nothing and leave
            // the sizes at 0 and 1.
            clickRow(dialog->mThumbRadio->getRadioBT().get(), 2);
        });
        then([this] { clickOk(); });
        open(generation(1400, [&c](Model& m) { m.platenThumbnail = c.platenThumbnail, m.fau = c.fau; }),
             [&c](OpenerInputs& in) { in.filmMode = c.film; });
        // With platen thumbnails on the platen this gives platen 2 and film 1; with film in use it
        // gives platen 0 and film 2.
        EXPECT_EQ(prefs->getPlatenThumbnailSize(), c.enabled && c.editsPlaten ? 2 : 0);
        EXPECT_EQ(prefs->getFilmThumbnailSize(), c.enabled && !c.editsPlaten ? 2 : 1);
        dialog.reset();
    }
}

// With the feeder in use, 1500 disables the preview and crop groups and 1600 leaves them enabled.
// The stored choice 2 stays selected in both, so disabling a group does not clear what it shows.
TEST_F(uim_prefs_tabs, TheFeederGreysThePreviewChoicesBefore1600) {
    for (int gen : {1500, 1600}) {
        SCOPED_TRACE(gen);
        prefs->setPrevStart(2);
        build(generation(gen, [](Model& m) { m.adf = true; }), [](OpenerInputs& in) { in.adfMode = true; });
        EXPECT_EQ(dialog->mPrevRadio->selectedItemIndex(), 2);
        EXPECT_EQ(dialog->mPrevRadio->getRadioBT()->isEnabled(), gen == 1600);
        EXPECT_EQ(dialog->mCropRadio->getRadioBT()->isEnabled(), gen == 1600);
        dialog.reset();
    }
}

}  // namespace

namespace {

using namespace uim::settings;
using namespace uim::settings::testing;

// ---- the opener's reading of the result

class uim_prefs_opener : public PrefsTest {};

// Each case ends the dialog by calling its close method directly, then checks how open() sorted
// the result and which posts went out, in order. In the two error cases the last argument decides:
// 2 gives ErrorDisable and 1 gives ErrorClose. With no error, the close code 1 gives Ok and 0
// gives Cancel.
TEST_F(uim_prefs_opener, ErrorClosesComeFirstAndOkPassesOnWhatChanged) {
    struct Case {
        const char* name;
        std::function<void(ZEZ1800_PrefsDialog&)> end;
        PrefsEnding ending;
        std::vector<std::string> posted;
    };
    const Case cases[] = {
        {"device status",
         [](ZEZ1800_PrefsDialog& d) { d.closePreferenceDialogWithCloseCode(0, false, true, 2); },
         PrefsEnding::ErrorDisable,
         {"disableMainWindowControlPost"}},
        {"other failure",
         [](ZEZ1800_PrefsDialog& d) { d.closePreferenceDialogWithCloseCode(0, false, true, 1); },
         PrefsEnding::ErrorClose,
         {"Click_CloseButton"}},
        {"ok with new lamp time and folder",
         [](ZEZ1800_PrefsDialog& d) {
             // The edits go to the dialog's working copy. The lamp time moves from 8 to 20 and the
             // folder changes as well, which is why OK sends two posts.
             d.getData()->setLampTime(20);
             d.getData()->setTempPath(std::string("/elsewhere"));
             d.closePreferenceDialogWithCloseCode(1, true, false, 0);
         },
         PrefsEnding::Ok,
         {"Set_ShutOffLampTime", "Set_TemporaryFolder"}},
        {"cancel",
         [](ZEZ1800_PrefsDialog& d) { d.closePreferenceDialogWithCloseCode(0, false, false, 0); },
         PrefsEnding::Cancel,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        posts.clear();
        prefs = std::make_shared<ZEZ1800_PreferenceInfo>();
        prefs->setLampTime(8);
        prefs->setAutoExit(1);
        then([this, &c] { c.end(*dialog); });
        open(generation(1400));
        EXPECT_EQ(ending, c.ending);
        std::vector<std::string> names;
        for (const auto& [name, info] : posts) names.push_back(name);
        EXPECT_EQ(names, c.posted);
        if (c.ending == PrefsEnding::ErrorClose) {
            // The post for this close carries the auto-exit choice, stored as 1 above, as a true
            // value.
            EXPECT_TRUE(posts.front().second.get("AutoExit").boolValue());
        }
        if (c.ending == PrefsEnding::Ok) {
            EXPECT_EQ(posts.front().second.get("ShutOffLampTime").intValue(), 20);
            // The folder was entered without a final slash and is stored with one.
            EXPECT_EQ(prefs->getTempPath().value_or(""), "/elsewhere/");
        } else {
            EXPECT_EQ(prefs->getLampTime(), 8) << "only OK takes the working copy";
        }
        dialog.reset();
    }
}

// The folder is replaced in the preferences and posted before the dialog appears, so the first
// step already sees the default and Cancel does not bring the old path back.
TEST_F(uim_prefs_opener, AnUnusableTemporaryFolderIsResetBeforeTheDialogOpens) {
    prefs->setTempPath(std::string("/no/such/folder"));
    then([this] {
        // Both sides are compared without depending on a final slash in the path. The two
        // fallbacks, an empty string and "-", differ on purpose of the check: a missing path and a
        // missing default would not count as equal.
        EXPECT_EQ(ZEZ1800_PrefsDialog::deleteLastSlashAtPath(dialog->getData()->getTempPath().value_or("")),
                  inputs.defaultTempPath.value_or("-"));
        click(dialog->mCancelBtn->getPushBT().get());
    });
    open(generation(1400));
    // An ASSERT, because the next lines index the first post and must not run on an empty list.
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].first, "Set_TemporaryFolder");
    EXPECT_EQ(posts[0].second.get("TempFolder").stringValue(), inputs.defaultTempPath.value_or(""));
    EXPECT_EQ(ZEZ1800_PrefsDialog::deleteLastSlashAtPath(prefs->getTempPath().value_or("")),
              inputs.defaultTempPath.value_or("-"))
        << "reset even when the dialog is cancelled";
}

}  // namespace
