// The Scanner tab: which groups each model gets, the lamp-off time typed and stepped, the
// temporary folder and the sound file through their pickers, calibration through the mode and the
// data source, and the self-test and quiet-time dialogs opened from the tab with what their
// failures do to the preferences dialog.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "platform/ui/button.h"
#include "platform/ui/slider.h"
#include "ui/controls/file_manager_ext.h"
#include "ui/controls/no_focus_controls.h"
#include "ui/module/models/preference_info.h"
#include "ui/module/models/scanner_info.h"
#include "ui/module/scantime/messages/mes_functions.h"
#include "ui/module/settings/sound_open_dialog.h"
#include "ui/module/settings/testing/scanner_fixture.h"
#include "ui/module/settings/utility_dialog.h"
#include "ui/module/views/widgets/button_widgets.h"
#include "ui/module/views/widgets/choice_widgets.h"
#include "ui/module/views/widgets/dialogs/preference_widgets.h"

namespace {

using namespace uim::settings;
using namespace uim::settings::testing;
using Strings = std::vector<std::string>;
namespace fs = std::filesystem;

// The callback runs after the generation is set and changes just the flags a test cares about; the
// others keep the defaults of Model. With no callback, the empty std::function is skipped, since
// calling it would throw.
Model generation(int gen, const std::function<void(Model&)>& f = {}) {
    Model m;
    m.generation = gen;
    if (f) f(m);
    return m;
}

// Builds the dictionary these tests use both as a calibration answer and as a self-test status: id
// goes in as TestStatus and the three numbers as the details a message may show. An id of 0 stands
// for success in the calibration tests.
cf::Dictionary numbers(std::int64_t id, std::int64_t n1, std::int64_t n2, std::int64_t n3) {
    cf::Dictionary d;
    d.set("TestStatus", id);
    d.set("Number1", n1);
    d.set("Number2", n2);
    d.set("Number3", n3);
    return d;
}

// Fixture for the tab. Tests that run the dialog queue their steps first with then, thenModal or
// thenMessage, and openWith then plays them while the dialog is modal, so results such as the
// ending are read after openWith returns. Tests that call build get a dialog they can poke
// directly, without queued steps.
class uim_prefs_scanner : public ScannerTabTest {
protected:
    // The base class goes first because the volumes double used below comes from it. The folder
    // tree is made next, since the volume facts, the network list and the sounds folder are all
    // given as paths inside it.
    void SetUp() override {
        ScannerTabTest::SetUp();
        tree = std::make_unique<Tree>(std::filesystem::path(scratch.path()) / "tree");
        for (const char* folder : {"usb", "nfs", "home/Desktop"}) fs::create_directories(tree->root / folder);
        volumes->facts_[tree->path("usb")] = VolumeFacts{true, false};
        volumes->network.push_back(tree->path("nfs"));
        // The system sounds folder is a static setting of the dialog class and outlives a test, so
        // its value is kept here and put back in TearDown. Until a test chooses otherwise it
        // points to a folder named missing, which keeps the real sounds of the machine out of the
        // results.
        savedSounds = ZEZ1800_PrefsDialog::systemSoundsFolder();
        ZEZ1800_PrefsDialog::setSystemSoundsFolder(tree->path("missing"));
        auto& center = ns::NotificationCenter::defaultCenter();
        // Records each show and close notification together with the window level of the
        // preferences dialog at that moment, such as a show name followed by @8. The level is -1
        // if no dialog exists yet. Tests compare the whole list, so an extra or missing
        // notification fails them as well as a wrong level.
        for (const char* name : {kShowModalDialogFolderOpen, kCloseModalDialogFolderOpen, kShowModalDialogSoundOpen,
                                 kCloseModalDialogSoundOpen})
            center.addObserver(this, name, nullptr, [this](const ns::Notification& n) {
                pairs.push_back(n.name + "@" + std::to_string(dialog ? dialog->getWindow()->level() : -1));
            });
    }
    // The observers capture this fixture, so they are removed before the base class takes its own
    // state down. This one call also removes the observer that a test adds with this as its owner.
    void TearDown() override {
        ns::NotificationCenter::defaultCenter().removeObserver(this);
        ZEZ1800_PrefsDialog::setSystemSoundsFolder(savedSounds);
        ScannerTabTest::TearDown();
    }
    // The groups of the tab, top to bottom.
    Strings groups() const {
        // The order of the result comes from this array and not from the frames of the views, so
        // expected lists must name their groups in the same order. A group the model lacks is a
        // null pointer and is skipped.
        Strings out;
        const std::pair<const std::shared_ptr<NoFocusViewC1400>*, const char*> all[] = {
            {&dialog->mEnergySaveView, "energy"},
            {&dialog->mQuietModeView, "quiet"},
            {&dialog->mTempDirView, "temp"},
            {&dialog->mSoundView, "sound"},
            {&dialog->mCalibrationView, "calibration"},
            {&dialog->mScanTestView, "test"}};
        for (const auto& [view, name] : all)
            if (*view) out.push_back(name);
        return out;
    }
    // Runs the dialog for the model with the test doubles put into its inputs. Steps must be
    // queued before this call, and locals they capture by reference stay valid because the steps
    // run before it returns.
    void openWith(const Model& m) {
        open(m, [this](OpenerInputs& in) { withDoubles(in); });
    }
    void cancel() { click(dialog->mCancelBtn->getPushBT().get()); }
    NumberFieldC1400* lampField() const { return dialog->mOffTimeTxtF->getNumberField().get(); }
    // Clicks the upper (or lower) half of the lamp-off stepper.
    void step(bool up) {
        // The click lands 3 points inside the top or bottom edge, at the middle of the width. With
        // bounds 20 high, that is y 17 for up and y 3 for down, before the point is converted to
        // window coordinates.
        ui::View* s = dialog->mOffTimeTxtF->getStepper().get();
        const ui::Rect b = s->bounds();
        driver.click(s->window(), s->convertPointToView({b.midX(), up ? b.maxY() - 3 : b.minY() + 3}, nullptr));
    }

    // Declared before the tree so that it is destroyed after it: members go in reverse order, and
    // the tree lives inside this folder.
    ql_testing::TempFolder scratch{"uim-prefs-scanner"};
    std::unique_ptr<Tree> tree;
    std::string savedSounds;
    Strings pairs;
};

// ---- groups

TEST_F(uim_prefs_scanner, EachModelGetsItsGroups) {
    // One model and what its tab must hold. The constructor has defaults, so a row that ends early
    // expects no quiet-mode check box, no quiet-time button and no calibration controls. The
    // calibration list follows the order popup, platen, film.
    struct Row {
        const char* what;
        Model model;
        Strings groups;
        bool checkBox, button;
        Strings calibration;  // "popup", "platen", "film"
        Row(const char* w, Model m, Strings g, bool box = false, bool btn = false, Strings cal = {})
            : what(w), model(std::move(m)), groups(std::move(g)), checkBox(box), button(btn),
              calibration(std::move(cal)) {}
    } rows[] = {
        {"older CCD with SFS",
         generation(1200, [](Model& m) { m.energySave = m.quiet = false; }),
         {"energy", "quiet", "temp", "sound", "test"},
         true},
        {"older CIS",
         generation(1200, [](Model& m) { m.cis = true, m.energySave = m.quiet = true; }),
         {"temp", "sound", "test"}},
        {"older CCD without SFS",
         generation(1200, [](Model& m) { m.sfs = false, m.energySave = m.quiet = true; }),
         {"temp", "sound", "test"}},
        {"1300 energy save only",
         generation(1300, [](Model& m) { m.energySave = true; }),
         {"energy", "temp", "sound", "test"}},
        {"1300 quiet type 0",
         generation(1300, [](Model& m) { m.quiet = true; }),
         {"quiet", "temp", "sound", "test"},
         true},
        {"1300 quiet type 1",
         generation(1300, [](Model& m) { m.quiet = true, m.quietType = 1; }),
         {"quiet", "temp", "sound", "test"},
         false,
         true},
        {"1300 quiet type 2",
         generation(1300, [](Model& m) { m.quiet = true, m.quietType = 2; }),
         {"quiet", "temp", "sound", "test"},
         false,
         true},
        {"1300 calibration flags before 1400",
         generation(1300, [](Model& m) { m.calibration = m.alwaysCalibration = true; }),
         {"temp", "sound", "test"}},
        {"1400 calibration heading only",
         generation(1400, [](Model& m) { m.calibration = true, m.manualCalibration = false; }),
         {"temp", "sound", "calibration", "test"}},
        {"1400 every calibration control",
         generation(1400, [](Model& m) { m.calibration = m.alwaysCalibration = m.fau = true; }),
         {"temp", "sound", "calibration", "test"},
         false,
         false,
         {"popup", "platen", "film"}},
        {"1400 platen without film unit",
         generation(1400, [](Model& m) { m.calibration = true; }),
         {"temp", "sound", "calibration", "test"},
         false,
         false,
         {"platen"}},
        {"MFP", generation(1400, [](Model& m) { m.mfp = true; }), {"temp", "sound"}},
        {"no self-test", generation(1400, [](Model& m) { m.scannerTest = false; }), {"temp", "sound"}},
    };
    // Each row builds a new dialog, so nothing carries over from the model before it. A control
    // that a model does not get is never created, and the null pointers are what the checks below
    // look at.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        build(r.model, [this](OpenerInputs& in) { withDoubles(in); });
        EXPECT_EQ(groups(), r.groups);
        EXPECT_EQ(static_cast<bool>(dialog->mQuietModeCbx), r.checkBox);
        EXPECT_EQ(static_cast<bool>(dialog->mQuietModeSettingBtn), r.button);
        Strings calibration;
        if (dialog->mCalibrationPopup) calibration.push_back("popup");
        if (dialog->mPlatenCalibrationBtn) calibration.push_back("platen");
        if (dialog->mFilmCalibrationBtn) calibration.push_back("film");
        EXPECT_EQ(calibration, r.calibration);
        // The heading belongs to the group and not to its controls: the row with manual
        // calibration off has the calibration view and its title but none of the three controls.
        if (dialog->mCalibrationView) {
            EXPECT_TRUE(dialog->mCalibrationTitle);
        }
        // The first group's separator is hidden; every group is as wide as the tab's area.
        const double width = dialog->mTabView->getTabView()->contentRect().width();
        // Every row lists the temp group, so this view can be used without a null check. The test
        // button is missing for some models and is checked first.
        EXPECT_TRUE(dialog->mTempDirView->frame().width() == width);
        if (dialog->mScanTestBtn) {
            EXPECT_EQ(dialog->mScanTestBtn->getPushBTRect().maxX(), width) << "the buttons sit at the right edge";
        }
        // The field takes what the browse button leaves, less a gap of 10 beside the button and
        // another 10. In an area 500 wide with a button of 80, the field is 500 - 90 - 10 = 400.
        EXPECT_EQ(dialog->mTempFileTxtF->getTextFRect().width(),
                  width - (dialog->mTempFileBtn->getPushBTRect().width() + 10) - 10);
    }
}

// The error is posted directly, without starting a calibration, so the stored id shows whether the
// dialog is listening. With manual calibration off there is no button and the id stays 0; with it
// on, the same post stores 1234.
TEST_F(uim_prefs_scanner, OnlyACalibrationButtonRegistersTheErrorObserver) {
    for (bool manual : {false, true}) {
        SCOPED_TRACE(manual);
        build(generation(1400, [manual](Model& m) { m.calibration = true, m.manualCalibration = manual; }),
              [this](OpenerInputs& in) { withDoubles(in); });
        // The sender has to be the data source object, because the dialog ignores this
        // notification from others.
        ns::NotificationCenter::defaultCenter().post(kManualCalibrationErrorPost, &ids.dataSource,
                                                     numbers(1234, 1, 2, 3));
        EXPECT_EQ(dialog->mCalibrationErrorID, manual ? 1234 : 0);
    }
}

// ---- lamp-off time

TEST_F(uim_prefs_scanner, TypedLampTimesAreRoundedRefusedOrKept) {
    // Calls the change handler directly, with no event loop, to tell its outcomes apart: it
    // returns true when the typed time stands, and false when the field had to be changed, either
    // by rounding or by showing the stored time again.
    prefs->setLampTime(12);
    build(generation(1300, [](Model& m) { m.energySave = true; }));
    ZEZ1800_PrefsDialog& d = *dialog;
    EXPECT_EQ(lampField()->intValue(), 12);
    EXPECT_EQ(lampField()->toolTip(), "TT_PGPREF_LAMPOFF_TIME_EDIT");

    // Set to false by hand so that a handler that wrongly touched the flag for an unchanged time
    // would be seen.
    d.mCanClose = false;
    lampField()->setStringValue("12");
    EXPECT_TRUE(d.LampOffTimeChange(nullptr));
    EXPECT_FALSE(d.mCanClose) << "an unchanged time leaves mCanClose alone";

    // 13 is no multiple of 4 and becomes 12. The handler returns false because the field no longer
    // holds what was typed, yet mCanClose turns true, which sets a rounded time apart from a
    // refused one.
    lampField()->setStringValue("13");
    EXPECT_FALSE(d.LampOffTimeChange(nullptr)) << "rounded";
    EXPECT_EQ(lampField()->intValue(), 12);
    EXPECT_TRUE(d.mCanClose);
    lampField()->setStringValue("20");
    EXPECT_TRUE(d.LampOffTimeChange(nullptr));
    EXPECT_EQ(d.getData()->getLampTime(), 20);

    // One value from each side of the range 4 to 56. 60 is itself a multiple of 4, so it is the
    // range that refuses it, and 2 is refused with the message instead of being raised to 4. Both
    // times the stored 20 comes back.
    for (const char* typed : {"60", "2"}) {
        SCOPED_TRACE(typed);
        messages.clear();
        lampField()->setStringValue(typed);
        EXPECT_FALSE(d.LampOffTimeChange(nullptr));
        EXPECT_EQ(messages, std::vector<int>{kMessageLampOffTime});
        EXPECT_EQ(lampField()->intValue(), 20) << "the stored time is shown again";
        EXPECT_EQ(d.getData()->getLampTime(), 20);
        EXPECT_FALSE(d.mCanClose);
    }
}

// The first OK click is used up by the rounding of 13 to 12, so the user sees the changed time
// before the dialog goes. The field is then unchanged, and the second OK closes the dialog and
// writes 12 to the preferences.
TEST_F(uim_prefs_scanner, ARoundedTimeKeepsTheDialogOpenForOneOk) {
    prefs->setLampTime(12);
    then([this] { clickTab("PREF_CAPTION_SCANNER"); });
    then([this] { typeInto(lampField(), "13"); });
    then([this] { click(dialog->mOkBtn->getPushBT().get()); });
    // This step needs the dialog to be still open after the first OK, and it is the click at its
    // end that gives the Ok ending.
    then([this] {
        EXPECT_EQ(lampField()->intValue(), 12);
        EXPECT_EQ(dialog->getData()->getLampTime(), 12);
        click(dialog->mOkBtn->getPushBT().get());
    });
    openWith(generation(1300, [](Model& m) { m.energySave = true; }));
    EXPECT_EQ(ending, PrefsEnding::Ok);
    EXPECT_EQ(prefs->getLampTime(), 12);
}

TEST_F(uim_prefs_scanner, ATabClickAfterARoundedTimeStoresItAndStaysOnTheTab) {
    prefs->setLampTime(12);
    // The index is read while the dialog is up, right after the tab is chosen, because it depends
    // on the tabs this model gets. The later step compares the selected tab with it.
    int scannerTab = -1;
    then([this, &scannerTab] {
        clickTab("PREF_CAPTION_SCANNER");
        scannerTab = dialog->scannerTabIndex();
    });
    then([this] { typeInto(lampField(), "13"); });
    // Leaving the tab makes the field check its value first. 13 is rounded to 12, and the click on
    // the other tab is dropped, just as an OK click is.
    then([this] { clickTab("PREVIEW"); });
    then([this, &scannerTab] {
        EXPECT_EQ(selectedTab(), scannerTab) << "the click that rounded the time changes no tab";
        EXPECT_EQ(dialog->getData()->getLampTime(), 12);
        cancel();
    });
    openWith(generation(1300, [](Model& m) { m.energySave = true; }));
}

// Covers a step inside the range, 12 to 16, and one at each limit: up from 56 stays at 56 and down
// from 4 stays at 4, with no wrap to the other end. The dialog's data follows the field.
TEST_F(uim_prefs_scanner, TheStepperStepsByFourWithinFourAndFiftySix) {
    prefs->setLampTime(12);
    then([this] { clickTab("PREF_CAPTION_SCANNER"); });
    then([this] { step(true); });
    then([this] {
        EXPECT_EQ(lampField()->intValue(), 16);
        EXPECT_EQ(dialog->getData()->getLampTime(), 16);
        // Puts the field at its limit without nine more clicks; the step that follows then has no
        // room to move.
        dialog->mOffTimeTxtF->setIntValue(56);
        step(true);
    });
    then([this] {
        EXPECT_EQ(lampField()->intValue(), 56);
        dialog->mOffTimeTxtF->setIntValue(4);
        step(false);
    });
    then([this] {
        EXPECT_EQ(lampField()->intValue(), 4);
        EXPECT_EQ(dialog->getData()->getLampTime(), 4);
        cancel();
    });
    openWith(generation(1300, [](Model& m) { m.energySave = true; }));
}

// ---- temporary folder

TEST_F(uim_prefs_scanner, TheFolderPickerStoresAGoodFolderAndRefusesTheOthers) {
    // One folder offered to the dialog. The choose function acts inside the open picker, and
    // refused tells whether a message must appear and the old folder must stay.
    struct Case {
        const char* what;
        std::function<void(ZEZ1800_FolderOpenDialog&)> choose;
        bool refused;
    };
    // Makes an action that shows the named folder and accepts it. The qualified call to the base
    // class skips the picker's own override of ok, so the refusal has to come from the preferences
    // dialog. The name is kept as a pointer, which is fine for the string literals passed here.
    const auto shown = [this](const char* name) {
        return [this, name](ZEZ1800_FolderOpenDialog& p) {
            p.setDirectory(tree->path(name));
            p.ui::OpenPanel::ok(nullptr);  // as if the picker had let it through
        };
    };
    std::vector<Case> cases = {
        {"removable", shown("usb"), true},
        {"network", shown("nfs"), true},
        {"burn folder", shown("x.fpbf"), true},
        {"link",
         [this](ZEZ1800_FolderOpenDialog& p) {
             // Without its delegate the panel has nobody to ask about the item, so the link can be
             // selected. A failed ASSERT in such a lambda leaves the lambda alone, not the test.
             p.setDelegate(static_cast<ui::OpenPanelDelegate*>(nullptr));
             p.setDirectory(tree->root.string());
             ASSERT_TRUE(p.selectItemNamed("link"));
             p.ui::OpenPanel::ok(nullptr);
         },
         true},
        {"good", shown("plain"), false},
    };
    if (::geteuid() != 0) cases.insert(cases.begin(), {"unwritable", shown("locked"), true});  // root writes anywhere
    // The stored folder is set again for each case, because an accepted folder is written to the
    // preferences when OK ends the round. The good case is last in the list.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        messages.clear();
        pairs.clear();
        prefs->setTempPath(tree->path("sounds"));
        // Both values are taken while the picker is open and checked after openWith. They start at
        // values the checks reject, so a step that never ran cannot pass unnoticed.
        int levelInside = -1;
        bool freeCheck = false;
        then([this] { clickTab("PREF_CAPTION_SCANNER"); });
        // The click starts a nested modal session and does not return until the picker closes, so
        // it is queued with thenModal; the next step runs inside that session.
        thenModal([this] { click(dialog->mTempFileBtn->getPushBT().get()); });
        const auto act = [this, &c, &levelInside, &freeCheck] {
            auto* panel = modalAs<ZEZ1800_FolderOpenDialog>();
            ASSERT_TRUE(panel);
            EXPECT_EQ(panel->directory(), tree->path("sounds")) << "the stored folder first";
            levelInside = dialog->getWindow()->level();
            freeCheck = panel->checkFreeSize();
            c.choose(*panel);
        };
        // A refused folder brings up a message box while this step is still running, so it is
        // queued as a message step. An accepted folder shows no message.
        if (c.refused)
            thenMessage(act);
        else
            then(act);
        then([this, &c] {
            // The data returns the folder with a slash at its end although it was set without one,
            // so both branches expect sounds/ or plain/. A refusal keeps the stored folder, and
            // the field is compared with the display form of the path, not the raw path.
            if (c.refused) {
                EXPECT_EQ(messages, std::vector<int>{kMessageTempFolder});
                EXPECT_EQ(dialog->getData()->getTempPath(), tree->path("sounds") + "/");
            } else {
                EXPECT_TRUE(messages.empty());
                EXPECT_EQ(dialog->getData()->getTempPath(), tree->path("plain") + "/");
                EXPECT_EQ(dialog->mTempFileTxtF->getStringValue(),
                          FileManagerExtC1400().makeDisplayFilePath(tree->path("plain"), false));
            }
            // The level is back to normal before OK is clicked, after a refused folder just as
            // after a good one.
            EXPECT_EQ(dialog->getWindow()->level(), kPrefsWindowLevel);
            click(dialog->mOkBtn->getPushBT().get());
        });
        openWith(generation(1300));
        EXPECT_EQ(levelInside, ui::ModalPanelWindowLevel);
        EXPECT_TRUE(freeCheck) << "from generation 1300 on";
        // Exactly one show and one close are expected in each case, so a refused folder does not
        // open the picker again. The window is at level 8 while the picker is up and at 11 once it
        // has closed.
        EXPECT_EQ(pairs, (Strings{std::string(kShowModalDialogFolderOpen) + "@8",
                                  std::string(kCloseModalDialogFolderOpen) + "@11"}));
    }
}

// Checks two moments at which the folder can be gone: before the dialog is built, when the field
// stays empty, and after it has opened, when the browse button must cope.
TEST_F(uim_prefs_scanner, AVanishedFolderShowsNothingAndThePickerStartsInTheDefault) {
    prefs->setTempPath(tree->path("gone"));
    build(generation(1300));
    EXPECT_EQ(dialog->mTempFileTxtF->getStringValue(), "");
    dialog.reset();

    // The folder exists when the dialog opens and is removed in the first step, so the picker has
    // to look at the disk again when it starts and cannot rely on what was true at opening.
    fs::create_directories(tree->root / "gone");
    prefs->setTempPath(tree->path("gone"));
    // Starts as true so that the false expected below must have come from the panel.
    bool freeCheck = true;
    then([this] {
        fs::remove_all(tree->root / "gone");
        clickTab("PREF_CAPTION_SCANNER");
    });
    thenModal([this] { click(dialog->mTempFileBtn->getPushBT().get()); });
    then([this, &freeCheck] {
        auto* panel = modalAs<ZEZ1800_FolderOpenDialog>();
        ASSERT_TRUE(panel);
        // The panel reports a resolved path, so the expected one is resolved too; a temporary
        // directory reached through a symbolic link would otherwise differ in spelling.
        EXPECT_EQ(panel->directory(), fs::weakly_canonical(*inputs.defaultTempPath).string());
        freeCheck = panel->checkFreeSize();
        panel->cancel(nullptr);
    });
    then([this] {
        // Cancelling the picker does not replace the stored folder with the default, even though
        // the stored one no longer exists.
        EXPECT_EQ(dialog->getData()->getTempPath(), tree->path("gone") + "/");
        cancel();
    });
    openWith(generation(1200, [](Model& m) { m.sfs = false; }));
    EXPECT_FALSE(freeCheck) << "no free-space check before generation 1300";
}

// ---- sound

TEST_F(uim_prefs_scanner, TheSoundPickerStartsWhereTheRuleSaysAndStoresTheChoice) {
    // The value is copied into a string at once, because the setenv calls below can make the
    // pointer from getenv stale. The pointer itself is later used just to tell whether HOME was
    // set at all.
    const char* savedHome = std::getenv("HOME");
    const std::string home = savedHome ? savedHome : "";
    // The rule is tried in order: the folder of the stored file if it exists, then the system
    // sounds folder if it exists, then Desktop under the home folder. Each case takes away one
    // more of the earlier choices, and start is the folder expected.
    struct Case {
        const char* what;
        std::optional<std::string> stored;
        std::string system, home, start;
    } cases[] = {
        {"the stored file's folder", tree->path("sounds/a.wav"), tree->path("plain"), tree->path("home"),
         tree->path("sounds")},
        {"the system's sounds", std::nullopt, tree->path("sounds/more"), tree->path("home"), tree->path("sounds/more")},
        {"a stored file's folder that is gone", tree->path("gone/a.wav"), tree->path("sounds/more"), tree->path("home"),
         tree->path("sounds/more")},
        {"the desktop", std::nullopt, tree->path("missing"), tree->path("home"), tree->path("home/Desktop")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pairs.clear();
        prefs->setSound(true);
        prefs->setSoundPath(c.stored);
        ZEZ1800_PrefsDialog::setSystemSoundsFolder(c.system);
        ::setenv("HOME", c.home.c_str(), 1);
        std::string start;
        then([this] { clickTab("PREF_CAPTION_SCANNER"); });
        thenModal([this] { click(dialog->mPlaySoundBtn->getPushBT().get()); });
        then([this, &start] {
            auto* panel = modalAs<ZEZ1800_SoundOpenDialog>();
            ASSERT_TRUE(panel);
            // The starting folder is read before the panel is moved to the sounds folder, where
            // the file to choose is. The choice is thus the same in each case, wherever the picker
            // began.
            start = panel->directory();
            panel->setDirectory(tree->path("sounds"));
            ASSERT_TRUE(panel->selectItemNamed("c.mid"));
            panel->ok(nullptr);
        });
        then([this] {
            EXPECT_EQ(dialog->getData()->getSoundPath(), tree->path("sounds/c.mid"));
            EXPECT_EQ(dialog->mPlaySoundTxtF->getStringValue(),
                      FileManagerExtC1400().makeDisplayFilePath(tree->path("sounds/c.mid"), true));
            EXPECT_TRUE(dialog->mPlaySoundCbx->isChecked()) << "the box is not changed";
            cancel();
        });
        openWith(generation(1300));
        // Compared in resolved form, since the panel gives its folder with links resolved.
        EXPECT_EQ(start, fs::weakly_canonical(c.start).string());
        EXPECT_EQ(pairs, (Strings{std::string(kShowModalDialogSoundOpen) + "@8",
                                  std::string(kCloseModalDialogSoundOpen) + "@11"}));
    }
    // HOME belongs to the whole process, so it is put back for the tests that follow, or removed
    // if it was not set. A failed ASSERT in a step returns from its lambda, so this part is still
    // reached.
    if (savedHome)
        ::setenv("HOME", home.c_str(), 1);
    else
        ::unsetenv("HOME");
}

// Turning the sound off is not the same as forgetting the file: the path stays in the data and is
// saved by OK, so checking the box later brings the same file back.
TEST_F(uim_prefs_scanner, UncheckingPlaySoundDisablesFieldAndBrowseAndKeepsTheFile) {
    prefs->setSound(true);
    prefs->setSoundPath(tree->path("sounds/a.wav"));
    then([this] { clickTab("PREF_CAPTION_SCANNER"); });
    then([this] {
        EXPECT_TRUE(dialog->mPlaySoundBtn->getPushBT()->isEnabled());
        EXPECT_EQ(dialog->mPlaySoundBtn->getPushBT()->toolTip(), "TT_SOUNDLG_REFER_SOUND");
        click(dialog->mPlaySoundCbx->getCheckBox().get());
    });
    then([this] {
        EXPECT_FALSE(dialog->getData()->getSound());
        EXPECT_FALSE(dialog->mPlaySoundBtn->getPushBT()->isEnabled());
        EXPECT_FALSE(dialog->mPlaySoundTxtF->getTextF()->isEnabled());
        // The tool tip goes away with the enabled state, so a disabled button does not explain an
        // action it cannot do.
        EXPECT_FALSE(dialog->mPlaySoundBtn->getPushBT()->hasToolTip());
        EXPECT_EQ(dialog->getData()->getSoundPath(), tree->path("sounds/a.wav"));
        click(dialog->mOkBtn->getPushBT().get());
    });
    openWith(generation(1300));
    EXPECT_FALSE(prefs->getSound());
    EXPECT_EQ(prefs->getSoundPath(), tree->path("sounds/a.wav"));
}

// ---- calibration

Model calibrating() {
    // With these flags the tab has the popup and both the platen and the film button, as the row
    // for every calibration control shows. Manual calibration keeps its default, which gives the
    // buttons.
    return generation(1400, [](Model& m) { m.calibration = m.alwaysCalibration = m.fau = true; });
}

// A status of 0 is a success: no message appears and the preferences stay modal and key after both
// runs. The platen button sends mode 1 and the film button mode 2, in the order of the clicks.
TEST_F(uim_prefs_scanner, ACalibrationThatSucceedsLeavesTheDialogOpen) {
    device->calibrationAnswer = numbers(0, 0, 0, 0);
    then([this] { clickTab("PREF_CAPTION_SCANNER"); });
    then([this] { click(dialog->mPlatenCalibrationBtn->getPushBT().get()); });
    then([this] { click(dialog->mFilmCalibrationBtn->getPushBT().get()); });
    then([this] {
        EXPECT_EQ(device->calibrationModes, (std::vector<std::int64_t>{1, 2}));
        EXPECT_EQ(ui::App().modalWindow(), dialog->getWindow());
        EXPECT_TRUE(dialog->getWindow()->isKeyWindow());
        cancel();
    });
    openWith(calibrating());
    EXPECT_EQ(ending, PrefsEnding::Cancel);
    EXPECT_TRUE(messages.empty());
}

// No step closes the dialog here, because the failure itself has to end it once the message is
// dismissed. The ending is ErrorClose with error type 1, and isOkClose stays false so that the end
// is not taken for an OK.
TEST_F(uim_prefs_scanner, AFailedCalibrationShowsItsMessageAndEndsWithAnError) {
    struct Case {
        cf::Dictionary answer;
        std::string text;
    } cases[] = {{numbers(kCalibrationFailureId, 1, 2, 3), ""},
                 {numbers(kCalibrationFailureId, 0, 0, 0), "Message number 1234"}};
    // The first text is built with the message function, which adds the detail numbers 1, 2 and 3.
    // When all three are 0, as in the second case, the message stands without details.
    cases[0].text = mes::withDetailNumbers("Message number 1234", 1, 2, 3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        messages.clear();
        messageTexts.clear();
        device->calibrationAnswer = c.answer;
        then([this] { clickTab("PREF_CAPTION_SCANNER"); });
        thenMessage([this] { click(dialog->mPlatenCalibrationBtn->getPushBT().get()); });
        openWith(calibrating());
        EXPECT_EQ(messageTexts, Strings{c.text});
        EXPECT_EQ(ending, PrefsEnding::ErrorClose);
        EXPECT_EQ(dialog->errorType(), 1);
        EXPECT_FALSE(dialog->isOkClose());
    }
}

TEST_F(uim_prefs_scanner, ADeclinedCalibrationPostsNothingAndAnotherSendersAnswerIsIgnored) {
    modeDouble->confirm = false;
    // Only the address of this variable matters: it serves as a sender that is not the data
    // source.
    char stranger = 's';
    // Listens for the calibration request from any sender and answers it at once with an error
    // from the stranger. The lambda refers to a local of this test, so the request must not be
    // posted after the body ends; TearDown removes the observer.
    ns::NotificationCenter::defaultCenter().addObserver(
        this, "ExecuteCalibrationPost", nullptr, [&](const ns::Notification&) {
            ns::NotificationCenter::defaultCenter().post(kManualCalibrationErrorPost, &stranger,
                                                         numbers(1234, 1, 2, 3));
        });
    then([this] { clickTab("PREF_CAPTION_SCANNER"); });
    then([this] { click(dialog->mPlatenCalibrationBtn->getPushBT().get()); });
    // The mode double was asked once and said no, so no request reached the device. Its answer is
    // then turned to yes, and the second click gets through to post one request.
    then([this] {
        EXPECT_EQ(modeDouble->asked, 1);
        EXPECT_TRUE(device->calibrationModes.empty()) << "declined: nothing posted";
        modeDouble->confirm = true;
        click(dialog->mPlatenCalibrationBtn->getPushBT().get());
    });
    then([this] {
        EXPECT_EQ(device->calibrationModes.size(), 1u);
        EXPECT_EQ(dialog->mCalibrationErrorID, 0) << "an answer from another object is not the data source's";
        cancel();
    });
    openWith(calibrating());
    EXPECT_EQ(ending, PrefsEnding::Cancel);
    EXPECT_TRUE(messages.empty());
}

// The stored value is used as the index of the popup item, here 1 and then 0. The handler is
// called by hand with an empty notification, so it has to read the choice from the popup and not
// from the notification.
TEST_F(uim_prefs_scanner, TheCalibrationPopupStoresItsChoice) {
    prefs->setCalibrationEveryScan(1);
    build(calibrating());
    EXPECT_EQ(dialog->mCalibrationPopup->selected(), 1);
    dialog->mCalibrationPopup->select(0);
    dialog->CalibrationChange(ns::Notification{});
    EXPECT_EQ(dialog->getData()->getCalibrationEveryScan(), 0);
}

// ---- self-test

TEST_F(uim_prefs_scanner, APassedSelfTestLeavesThePreferencesOpenAndAFailedOneEndsThem) {
    // Opens the test dialog from the tab, starts the test and closes the dialog again. What
    // happens to the preferences is decided by the status the device returned: a pass leaves them
    // open and a failure ends them.
    for (bool pass : {true, false}) {
        SCOPED_TRACE(pass);
        device->testStatus = pass ? numbers(kMessageTestPassed, 0, 0, 0) : numbers(kCalibrationFailureId, 1, 2, 3);
        then([this] { clickTab("PREF_CAPTION_SCANNER"); });
        thenModal([this] { click(dialog->mScanTestBtn->getPushBT().get()); });
        then([this] { click(modalAs<ZEZ1800_ScannerTestDialog>()->startButton()); });
        then([this, pass] {
            auto* test = modalAs<ZEZ1800_ScannerTestDialog>();
            ASSERT_TRUE(test);
            // The passed status has zero details, so the message is bare. The failed one carries
            // 1, 2 and 3, which follow the message after two carriage returns as (1.2.3).
            EXPECT_EQ(test->messageField()->stringValue(),
                      pass ? "Message number 1630" : "Message number 1234\r\r(1.2.3)");
            click(test->closeButton());
        });
        // Only a pass needs this step, as the preferences are then still open. After a failure
        // they end by themselves when the test dialog is closed, and a queued cancel would have no
        // dialog to act on.
        if (pass) then([this] { cancel(); });
        openWith(generation(1400));
        EXPECT_EQ(ending, pass ? PrefsEnding::Cancel : PrefsEnding::ErrorClose);
        if (!pass) {
            EXPECT_EQ(dialog->errorType(), 1);
        }
    }
}

// ---- quiet time

TEST_F(uim_prefs_scanner, TheQuietTimeButtonOpensTheDialogWithOrWithoutTheCaution) {
    // Quiet types 1 and 2 open the same dialog from the same button; the caution label is in both
    // and is merely hidden for type 1.
    for (int type : {1, 2}) {
        SCOPED_TRACE(type);
        pairs.clear();
        cf::Dictionary read;
        // The device's answer to the read: status 0, so the dialog may open, with a quiet time
        // from 22:30 to 6:15, which runs past midnight.
        for (const auto& [k, v] : std::vector<std::pair<const char*, int>>{{kFuncStatus, 0},
                                                                           {kSilentSetting, 2},
                                                                           {kStartHour, 22},
                                                                           {kStartMinutes, 30},
                                                                           {kEndHour, 6},
                                                                           {kEndMinutes, 15}})
            read.set(k, v);
        device->readAnswer = read;
        then([this] { clickTab("PREF_CAPTION_SCANNER"); });
        thenModal([this] { click(dialog->mQuietModeSettingBtn->getPushBT().get()); });
        then([this, type] {
            ui::Window* w = modal();
            ASSERT_TRUE(w);
            ui::View* caution = ui::testing::Finder::byIdentifier(w, "SILENT_CAUTION_LABEL");
            ASSERT_TRUE(caution);
            EXPECT_EQ(caution->isHidden(), type == 1);
            EXPECT_EQ(dialog->getWindow()->level(), ui::ModalPanelWindowLevel);
            clickIn(w, "CANCEL_BTN");
        });
        // After the quiet-time dialog is cancelled the preferences must be the modal and key
        // window again at their own level, or the cancel click at the end of this step would not
        // reach them.
        then([this] {
            EXPECT_EQ(dialog->getWindow()->level(), kPrefsWindowLevel);
            EXPECT_TRUE(dialog->getWindow()->isKeyWindow());
            EXPECT_EQ(modal(), dialog->getWindow());
            cancel();
        });
        openWith(generation(1300, [type](Model& m) { m.quiet = true, m.quietType = type, m.scannerName = "SIM"; }));
        EXPECT_EQ(ending, PrefsEnding::Cancel);
        // The quiet-time dialog posts the same pair of notifications as the folder picker, so the
        // window level is lowered to 8 and raised to 11 in the same way.
        EXPECT_EQ(pairs, (Strings{std::string(kShowModalDialogFolderOpen) + "@8",
                                  std::string(kCloseModalDialogFolderOpen) + "@11"}));
    }
}

TEST_F(uim_prefs_scanner, QuietTimeFailuresEndThePreferencesWithTheirErrorType) {
    // The sign of the status decides the ending. A negative one, here -3, shows a message and
    // gives ErrorClose with type 1; a positive one, here 5, shows nothing and gives ErrorDisable
    // with type 2.
    const std::pair<std::int64_t, PrefsEnding> cases[] = {{-3, PrefsEnding::ErrorClose},
                                                          {5, PrefsEnding::ErrorDisable}};
    for (const auto& [status, end] : cases) {
        SCOPED_TRACE(status);
        messages.clear();
        cf::Dictionary read;
        read.set(kFuncStatus, status);
        device->readAnswer = read;
        then([this] { clickTab("PREF_CAPTION_SCANNER"); });
        // Just the negative status raises a message box, so that click is queued as a message
        // step. In neither case is a step queued to cancel, because the failed read ends the
        // preferences.
        if (status < 0)
            thenMessage([this] { click(dialog->mQuietModeSettingBtn->getPushBT().get()); });
        else
            then([this] { click(dialog->mQuietModeSettingBtn->getPushBT().get()); });
        openWith(generation(1300, [](Model& m) { m.quiet = true, m.quietType = 2; }));
        EXPECT_EQ(ending, end);
        EXPECT_EQ(dialog->errorType(), status < 0 ? 1 : 2);
        EXPECT_EQ(messages, status < 0 ? std::vector<int>{kMessageSilentFailed} : std::vector<int>{});
    }
}

TEST_F(uim_prefs_scanner, TheQuietModeCheckBoxStoresItsState) {
    // The quiet type is left at its default, which gives a check box in place of the settings
    // button.
    build(generation(1300, [](Model& m) { m.quiet = true; }));
    ASSERT_TRUE(dialog->mQuietModeCbx);
    EXPECT_FALSE(dialog->mQuietModeCbx->isChecked());
    // The box is set first and the handler then called directly; it takes the new state from the
    // box, as the notification is empty.
    dialog->mQuietModeCbx->check(true);
    dialog->QuietModeCheck(ns::Notification{});
    EXPECT_TRUE(dialog->getData()->getQuietMode());
}

}  // namespace
