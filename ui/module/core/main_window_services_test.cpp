// The module's services: the scan-result and close-select windows, the scan sound on the virtual
// clock, the panel-editing flags, the routing table and the answers in place.
#include <gtest/gtest.h>
#include <algorithm>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/ns/run_loop.h"
#include "platform/ui/application.h"
#include "platform/ui/sound.h"
#include "platform/ui/testing/driver.h"
#include "platform/ui/testing/finder.h"
#include "ui/controls/notification_names.h"
#include "ui/module/base/progress_window_texts.h"
#include "ui/module/base/setting_to_sm.h"
#include "ui/module/core/preview_info.h"
#include "ui/module/core/scan_modes.h"
#include "ui/module/core/testing/start_fixture.h"
#include "ui/module/models/preference_info.h"
#include "ui/module/modes/base/testing/call_record.h"
#include "ui/module/scantime/endwindows/testing/page_file.h"
#include "ui/module/scantime/messages/mes_carriers.h"
#include "ui/module/scantime/scantime_windows.h"
#include "ui/module/views/interim_widgets.h"
#include "ui/module/views/preview_views.h"
#include "ui/module/views/widgets/window_widgets.h"

namespace {

namespace fs = std::filesystem;
using uim::testing::ModelTraits;
using uim::testing::StartFixture;
using Module = ZEZ1800_UserInterfaceModuleObject;

// Starts the module in the given tab by writing the saved window state before f.start, which is
// when the module picks it up. BeforeMode 1 makes the advanced tab the one that tab 2 falls back
// on. The expectation stops a wrong start from passing unnoticed in the callers.
std::shared_ptr<Module> startIn(StartFixture& f, int tab, ModelTraits traits = {}) {
    cf::Dictionary saved;
    saved.set("Mode", tab);
    saved.set("BeforeMode", 1);
    fs::create_directories(f.prefs());
    EXPECT_TRUE(cf::writePlistFile(f.prefs() + "InitSetting.xml", cf::Value(saved)));
    auto m = f.start(f.settings(f.writeModel(traits)));
    EXPECT_EQ(m->mode(), tab);
    return m;
}

// By default the dictionary is null, which the handlers see as no information. A dictionary that
// is passed in shares its contents with the caller's, so an answer written by a handler can be
// read after the call.
void post(const char* name, const void* sender, cf::Dictionary info = cf::Dictionary::null()) {
    ns::NotificationCenter::defaultCenter().post(name, sender, info);
}

// Follows one window from before it is shown to after it is closed. Every image is posted with the
// erase flag set, so whether a file survives depends on the module's folder check.
TEST(uim_services, TheScanResultWindowOnceAndItsFilesOnlyFromTheTemporaryFolder) {
    // Declared first and therefore destroyed last, after the fixture and the module.
    ui::testing::Driver driver;
    StartFixture f;
    // Generation 1700: the data source's posts only (older models take them from any sender).
    auto m = f.start(f.settings(f.writeModel({1700})));
    const void* ds = &f.ds.identity;
    const std::string temp = f.prefs() + "temp/";
    const auto add = [&](const std::string& path) {
        cf::Dictionary info;
        info.set("filePath", path);
        info.set("fileErase", 1);
        post("addScanResultImagePost", ds, info);
    };
    const std::string inside = temp + "scan1.tif";
    endwin::testing::writePageFile(inside);
    // Posted before any window exists: the handler returns at once, so the file must still be
    // there although erasing was asked for.
    add(inside);
    EXPECT_TRUE(fs::exists(inside)) << "no window: nothing happens";

    post("showScanResultWindowPost", ds);
    // This copy keeps the dialog alive after the module lets go of it, so its window can still be
    // asked about its visibility after closing.
    auto dialog = m->scanResultDialog();
    ASSERT_TRUE(dialog);
    // A second post while the window is open must keep the same dialog object, not build another.
    post("showScanResultWindowPost", ds);
    EXPECT_EQ(m->scanResultDialog(), dialog);
    EXPECT_TRUE(dialog->getWindow()->isVisible());
    EXPECT_TRUE(dialog->thumbnails().empty());
    // Inside the folder: taken and erased. Outside it, or a link inside it: taken, kept.
    add(inside);
    EXPECT_FALSE(fs::exists(inside));
    EXPECT_EQ(dialog->thumbnails().size(), 1u);
    const std::string outside = f.dir / "keep.tif";
    endwin::testing::writePageFile(outside);
    add(outside);
    const std::string link = temp + "link.tif";
    fs::create_symlink(outside, link);
    add(link);
    // Once ".." is removed this names keep.tif in the preferences folder, where no such file was
    // written; the next post names the folder itself.
    add(temp + "../keep.tif");
    add(temp);
    EXPECT_TRUE(fs::exists(outside));
    // The file and its link: shown; a path naming no file and the folder: nothing.
    EXPECT_EQ(dialog->thumbnails().size(), 3u);
    // Looks at the link itself, whereas fs::exists follows a link to its target; so this shows
    // that the link was not deleted either.
    EXPECT_TRUE(fs::is_symlink(link));

    post("startEventScanResultWindowPost", ds);
    EXPECT_TRUE(dialog->closeButton()->isEnabled());
    // Closing re-enables the multi-scan tab unless it closes after a scan.
    auto prefs = std::make_shared<ZEZ1800_PreferenceInfo>();
    prefs->setAutoExit(1);
    m->multiScanMode()->mPreferenceInfo = prefs;
    // Disabled by hand first, so that an enabled window later on can only come from the closing
    // post.
    m->multiScanMode()->setEnabledAllControl(false);
    post("closeScanResultWindowPost", ds);
    EXPECT_FALSE(m->scanResultDialog());
    EXPECT_FALSE(dialog->getWindow()->isVisible());
    EXPECT_FALSE(m->mainWindow()->getWindow()->isEnabled()) << "the tab stays disabled";
    // The window is shown again because the closing post returns early without one and would never
    // reach the preference.
    post("showScanResultWindowPost", ds);
    prefs->setAutoExit(0);
    post("closeScanResultWindowPost", ds);
    EXPECT_TRUE(m->mainWindow()->getWindow()->isEnabled()) << "the tab is enabled again";
    // Another sender is not the data source.
    int stranger = 0;
    // The address of a local variable serves as a sender that cannot equal the data source's.
    post("showScanResultWindowPost", &stranger);
    EXPECT_FALSE(m->scanResultDialog());
}

// Closes the window twice, first without and then with the tick, and compares the module's flag
// with the preferences after each.
TEST(uim_services, TheCloseSelectChoiceStaysAndReachesThePreferencesOnlyWithTheBox) {
    ui::testing::Driver driver;
    StartFixture f;
    auto m = f.start(f.settings(f.writeModel({})));
    const void* ds = &f.ds.identity;
    auto prefs = std::make_shared<ZEZ1800_PreferenceInfo>();
    prefs->setAutoExit(1);
    // Placed in the advanced tab because closeCloseSelectWindow writes the choice to that tab's
    // preferences, whichever tab is visible.
    m->extendMode()->mPreferenceInfo = prefs;
    post("showCloseSelectWindowPost", ds);
    auto dialog = m->closeSelectDialog();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->selectedAutoExit(), 1) << "the last choice is preselected";
    // The last recorded call is enough here: the main window is disabled through the visible basic
    // tab when the window opens and enabled through it when the window closes.
    EXPECT_EQ(recordedCalls(m->standardMode()).back(), "setEnabledMainWindow:0");
    dialog->selectAutoExit(0);
    post("closeCloseSelectWindowPost", ds);
    EXPECT_FALSE(m->closeSelectDialog());
    EXPECT_EQ(m->closeSelectFlag(), 0);
    EXPECT_EQ(prefs->getAutoExit(), 1);
    EXPECT_EQ(recordedCalls(m->standardMode()).back(), "setEnabledMainWindow:1");
    // Ticked: the preferences take the choice too.
    post("showCloseSelectWindowPost", ds);
    // The preferences still hold 1 at this point, so a preselected 0 can only come from the
    // module's own flag.
    EXPECT_EQ(m->closeSelectDialog()->selectedAutoExit(), 0);
    m->closeSelectDialog()->checkBox()->setState(1);
    post("closeCloseSelectWindowPost", ds);
    EXPECT_EQ(prefs->getAutoExit(), 0);
    // The choice is kept in the window state.
    m->closeMainWindowMainThreadMode();
    const auto state = cf::readPlistFile(f.prefs() + "InitSetting.xml");
    ASSERT_TRUE(state);
    // The default of -1 keeps a missing entry from passing for the saved choice 0.
    EXPECT_EQ(state->dictionary().get("CloseSelect").intValue(-1), 0);
}

// Sets up a module whose sounds are recorded instead of played. The same preferences object serves
// the timer, which reads it through the advanced tab, and startScanSound, which gets it as an
// argument; a test can therefore change one object and affect both.
struct SoundFixture {
    StartFixture f;
    std::shared_ptr<Module> m;
    std::shared_ptr<ZEZ1800_PreferenceInfo> prefs = std::make_shared<ZEZ1800_PreferenceInfo>();
    std::string sound;
    SoundFixture() {
        // Chosen before the module starts, and the list is emptied because it is shared by all
        // tests in the process.
        ui::setSoundBackend(ui::SoundBackend::Recorder);
        ui::soundRecording().clear();
        m = f.start(f.settings(f.writeModel({})));
        sound = f.dir / "done.aiff";
        // Four bytes are enough: the file has to pass the check for a usable file, and the
        // recorder does not need real sound data.
        std::ofstream(sound) << "FORM";
        prefs->setSound(true);
        prefs->setSoundPath(sound);
        m->extendMode()->mPreferenceInfo = prefs;
    }
    ~SoundFixture() {
        // The module is closed while the recorder is still in place, so a sound stopped on the way
        // out does not reach the normal backend.
        m->closeMainWindowMainThreadMode();
        ui::resetSoundBackend();
    }
};

// Runs two rounds: the first through the driver's normal clock, the second with the loop in the
// event-tracking mode alone.
TEST(uim_services, TheScanSoundStopsAtTheTimersSecondTickAlsoDuringADrag) {
    ui::testing::Driver driver;
    SoundFixture s;
    // Sent by the basic tab here and with no sender further down: the observer takes the post from
    // both.
    post("setScanSoundTimerPost", s.m->standardMode().get());
    ASSERT_TRUE(s.m->scanSoundTimer().isValid());
    driver.advance(2.0);  // a tick without a sound does nothing
    // The timer is 2 seconds old when the sound starts. The tick at 4 seconds counts 1 and the
    // tick at 6 counts 2, which stops the sound and ends the timer.
    s.m->startScanSound(s.prefs.get());
    ASSERT_TRUE(s.m->scanSound());
    driver.advance(2.0);
    EXPECT_TRUE(s.m->scanSound()) << "first tick";
    driver.advance(2.0);
    EXPECT_FALSE(s.m->scanSound());
    EXPECT_FALSE(s.m->scanSoundTimer().isValid());
    // Exactly one start and one stop, so neither the early tick nor the end of the timer touched
    // the player again.
    EXPECT_EQ(ui::soundRecording(), (std::vector<std::string>{"play " + s.sound, "stop " + s.sound}));

    // While a control is dragged the loop runs in the event-tracking mode: the timer fires there.
    post("setScanSoundTimerPost", nullptr);
    s.m->startScanSound(s.prefs.get());
    for (int tick = 0; tick < 2; ++tick) {
        // The clock is moved without driver.advance and only the event-tracking mode is run, so a
        // timer registered for the default mode alone would not fire.
        driver.clock().advance(ns::toDuration(2.0));
        ns::RunLoop::main().runPending(ns::kEventTrackingRunLoopMode);
    }
    EXPECT_FALSE(s.m->scanSound());
}

// Covers the two reasons for silence one at a time: first the file is missing while the setting is
// on, then the file is back while the setting is off.
TEST(uim_services, ARemovedOrSwitchedOffSoundPlaysNothing) {
    ui::testing::Driver driver;
    SoundFixture s;
    fs::remove(s.sound);
    post("setScanSoundTimerPost", nullptr);
    EXPECT_FALSE(s.m->scanSoundTimer().isValid());
    // Called directly although no timer was set, because startScanSound checks the file for
    // itself.
    s.m->startScanSound(s.prefs.get());
    EXPECT_FALSE(s.m->scanSound());
    std::ofstream(s.sound) << "FORM";
    s.prefs->setSound(false);
    s.m->startScanSound(s.prefs.get());
    EXPECT_FALSE(s.m->scanSound());
    EXPECT_TRUE(ui::soundRecording().empty());
}

TEST(uim_services, APanelBeingEditedBlocksTheAdvancedTabAndTheTitleBar) {
    ui::testing::Driver driver;
    StartFixture f;
    auto m = f.start(f.settings(f.writeModel({})));
    ZEZ1800_MainWindow* window = m->mainWindow()->getWindow().get();
    // The prefixes build the notification names, so each panel goes through the same start and end
    // of editing.
    for (const char* panel : {"COLOR", "TONEBC", "HIST", "THRESHOLD"}) {
        SCOPED_TRACE(panel);
        // Emptied for each panel, so that the comparison below sees this panel's two calls and no
        // earlier ones.
        recordedCalls(m->extendMode()).clear();
        post((std::string(panel) + "_CHG_TO_MAIN").c_str(), nullptr);
        EXPECT_TRUE(m->panelEditing());
        EXPECT_FALSE(window->getTitleDownOnOff());
        post((std::string(panel) + "_FIX_TO_MAIN").c_str(), nullptr);
        EXPECT_FALSE(m->panelEditing());
        EXPECT_TRUE(window->getTitleDownOnOff());
        EXPECT_EQ(recordedCalls(m->extendMode()),
                  (std::vector<std::string>{"setEnabledMouseDownOnControl:0", "setEnabledMouseDownOnControl:1"}));
    }
    // The title bar is freed in the middle of editing, and the panel must still count as being
    // edited afterwards.
    post("TONEBC_CHG_TO_MAIN", nullptr);
    post("TITLE_DOWN_OK_FROM_TONEBC", nullptr);
    EXPECT_TRUE(window->getTitleDownOnOff());
    EXPECT_TRUE(m->panelEditing());
    post("SHOW_ERROR_FROM_DLG", nullptr);
    EXPECT_FALSE(window->canBecomeKeyWindow());
    post("CLOSE_ERROR_FROM_DLG", nullptr);
    EXPECT_TRUE(window->canBecomeKeyWindow());
}

// One row per notification of the routing table, in each tab: which mode took which call.
TEST(uim_services, TheRoutingTableRowByRow) {
    ui::testing::Driver driver;
    // The Preferences button runs the preferences dialog: it is cancelled.
    int prefsDialogs = 0;
    // Answers each modal window that has a Cancel button; without it the modal dialog opened by
    // the Preferences button would wait for input.
    driver.onModal([](ui::Window* w) { return w && ui::testing::Finder::byIdentifier(w, "mCancelBtn"); },
                   [&prefsDialogs](ui::testing::Driver& d) {
                       ++prefsDialogs;
                       ui::Window* w = ui::App().modalWindow();
                       // Not a double click of the last dialog's Cancel.
                       d.clock().advance(ns::toDuration(1.0));
                       d.click(w, ui::testing::Finder::centre(ui::testing::Finder::byIdentifier(w, "mCancelBtn")));
                   });
    for (int tab : {0, 1, 2}) {
        SCOPED_TRACE("tab " + std::to_string(tab));
        // A new fixture for each tab, since the tab is chosen by the saved state at start.
        StartFixture f;
        auto m = startIn(f, tab, {1400, false, true, 0, cf::Dictionary::null()});
        const void* window = m->mainWindow()->getWindow().get();
        const void* panel = m->toolbar()->getScanInfoDialog()->getWindow();
        const void* frameView = m->previewFrame()->getFrameView().get();
        const void* prefsButton = m->preferenceButton()->getPushBT().get();
        const void* closeButton = m->closeButton()->getPushBT().get();
        // A null call name means that the mode must stay untouched even in its own tab, as the
        // basic tab does for the option keys and the button presses.
        struct Post {
            const char* name;
            const void* sender;
            const char* basicCall;
            const char* advancedCall;  // what each mode gets in its own tab
        };
        const Post posts[] = {
            {"MainWindowMouseMovedPost", window, "mouseMovedOnPreview", "mouseMovedOnPreview"},
            {"FloatingPanelMouseMovedPost", panel, "mouseMovedOnPreview", "mouseMovedOnPreview"},
            {"MouseEventOnPreviewFramePost", frameView, "mouseEventOnPreviewFrameStd", "mouseEventOnPreviewFrameExt"},
            {"MainWindowOptionKeyDownPost", window, nullptr, "optionKeyDown"},
            {"FloatingPanelOptionKeyUpPost", panel, nullptr, "optionKeyUp"},
            {"reDrawCropbyAutoCropButtonPost", nullptr, "setAutoCropRect", "setAutoCropRect"},
            {"BUTTON_DOWN", prefsButton, nullptr, "enterTextFByOtherControls"},
            {"BUTTON_DOWN", closeButton, nullptr, "enterTextFByOtherControls"},
        };
        for (const Post& p : posts) {
            SCOPED_TRACE(p.name);
            // Both records are emptied before every post, so a call can be traced to the one row
            // being tested.
            recordedCalls(m->standardMode()).clear();
            recordedCalls(m->extendMode()).clear();
            post(p.name, p.sender);
            const auto expect = [](const char* call) {
                return call ? std::vector<std::string>{call} : std::vector<std::string>{};
            };
            // The handler reached comes first; what it goes on to do is the tab's.
            const auto& basic = recordedCalls(m->standardMode());
            const std::vector<std::string> reached = basic.empty() ? basic : std::vector<std::string>{basic.front()};
            EXPECT_EQ(reached, tab == 0 ? expect(p.basicCall) : std::vector<std::string>{});
            const auto& advanced = recordedCalls(m->extendMode());
            const std::vector<std::string> reachedAdv =
                advanced.empty() ? advanced : std::vector<std::string>{advanced.front()};
            EXPECT_EQ(reachedAdv, tab == 1 ? expect(p.advancedCall) : std::vector<std::string>{});
        }
        // In every tab the multi-crop points go to the advanced tab.
        recordedCalls(m->extendMode()).clear();
        post("setMCPointsByMultiCropButtonPost", nullptr);
        EXPECT_EQ(recordedCalls(m->extendMode()), std::vector<std::string>{"setMultiCropPoints"});
        // The Preferences button: the tab's own dialog; in tab 2 the before-mode's, then a reload.
        recordedCalls(m->extendMode()).clear();
        // Set in the model alone; the check box shows it once the tab has refreshed its controls
        // after the dialog, which is what the last check for tab 2 looks for.
        m->multiScanMode()->mShowResult = true;
        post("PreferenceButtonPost", prefsButton);
        if (tab == 0) {
            const auto& calls = recordedCalls(m->standardMode());
            EXPECT_NE(std::find(calls.begin(), calls.end(), "preferenceDialogOpen:0"), calls.end());
        }
        if (tab == 1) {
            const auto& ext = recordedCalls(m->extendMode());
            EXPECT_EQ(std::count(ext.begin(), ext.end(), "preferenceDialogOpen:0"), 1);
        }
        if (tab == 2) {
            ASSERT_FALSE(recordedCalls(m->extendMode()).empty());
            // The 1 is the true that only the multi-scan tab passes on, and the advanced tab gets
            // the call because startIn saved it as the earlier tab.
            EXPECT_EQ(recordedCalls(m->extendMode()).front(), "preferenceDialogOpen:1");
            EXPECT_TRUE(m->multiScanMode()->mResultCbx->isChecked()) << "the tab's controls shown again";
        }
        // The counter lives outside the loop, so it must stand at 1, 2 and 3 after tabs 0, 1 and
        // 2: one dialog for each press.
        EXPECT_EQ(prefsDialogs, tab + 1) << "each opener ran the dialog";
    }
}

// Turns every call into a line of text, so a test can check the order and the values together. Of
// the flags it keeps only that they were delivered, not what they were.
struct ProgressTexts : uim::ProgressWindowTexts {
    std::vector<std::string> calls;
    void setScanMode(std::int32_t tab) override { calls.push_back("tab " + std::to_string(tab)); }
    void setMainWindowObject(ui::Window* w) override { calls.push_back(w ? "window" : "no window"); }
    void setImageSourceString(const std::string& t, std::int32_t n) override {
        calls.push_back("source " + t + " " + std::to_string(n));
    }
    void setColorModeString(const std::string& t, std::int32_t n) override {
        calls.push_back("colour " + t + " " + std::to_string(n));
    }
    void setScannerDispInfo(const std::array<bool, 11>&) override { calls.push_back("flags"); }
    void setScannerDispInfoAutoFineDoc(bool) override { calls.push_back("auto fine"); }
};

// Asks each question the way its sender does and reads the answer straight after the post, since
// the handlers fill it in before the post returns.
TEST(uim_services, AnswersInPlace) {
    ui::testing::Driver driver;
    StartFixture f;
    auto m = f.start(f.settings(f.writeModel({})));
    // The message functions' carriers.
    const auto mainWindow = mes::askMainWindowObject();
    EXPECT_EQ(mainWindow->getMainWindowObject(), m->mainWindow()->getWindow().get());
    EXPECT_EQ(mainWindow->getEndScanLockObject(), m->endScanLock());
    EXPECT_EQ(mainWindow->getMessageLockObject(), m->messageLock());
    EXPECT_EQ(mes::askDSBundleURL(nullptr), std::optional<std::string>(uim::testing::kDataSourceId));
    // This carrier is passed as the sender and gets the window alone, whereas the one above
    // travels in the dictionary and gets the two locks as well.
    ZEZ1800_getMainWindowObj byObject;
    post("setMainWindowObjectPost", &byObject);
    EXPECT_EQ(byObject.getMainWindowObject(), m->mainWindow()->getWindow().get());
    auto carrier = std::make_shared<ZEZ1800_SettingToSM>();
    cf::Dictionary info;
    info.set("SetToSM", cf::Value::object(carrier));
    post("setStandardModeIDPost", nullptr, info);
    EXPECT_EQ(carrier->getStandardModeObj(), m->standardMode().get());
    // The change-tab message state, only with the advanced tab as sender.
    cf::Dictionary state;
    post("setChangeTabMessageStateFromExtendModePost", m->extendMode().get(), [] {
        cf::Dictionary d;
        d.set("changeTabMessageState", false);
        return d;
    }());
    EXPECT_FALSE(m->showChangeTabMsg());
    post("getChangeTabMessageStateFromExtendModePost", m->extendMode().get(), state);
    // Read with true as the default, so a missing answer fails instead of passing for the false
    // set before.
    EXPECT_EQ(state.get("changeTabMessageState").boolValue(true), false);
    // Moved away from its default first, so that the check below proves the reset reached the
    // multi-scan tab.
    m->multiScanMode()->mShowResult = true;
    post("setDefaultSettingFromExtendModePost", nullptr);
    EXPECT_TRUE(m->showChangeTabMsg());
    EXPECT_EQ(m->closeSelectFlag(), 1);
    EXPECT_FALSE(m->multiScanMode()->getShowResult()) << "the multi-scan tab's defaults again";
    // The progress window's texts in the basic tab: a model without menus stands on source 0
    // ("SIMS0"), colour 3.
    ProgressTexts progress;
    post("setImageSourceAndColorModeStrPost", &progress);
    // The tab, the window, the source, the colour, the flags and the separate fine-document flag,
    // in that order. Fewer calls would mean that progressWindowTexts returned early.
    ASSERT_EQ(progress.calls.size(), 6u);
    EXPECT_EQ(progress.calls[0], "tab 0");
    EXPECT_EQ(progress.calls[1], "window");
    EXPECT_EQ(progress.calls[2], "source Color Photo 0");
    EXPECT_EQ(progress.calls[3], "colour Color 3");
}

// In the multi-scan tab the texts come from its own source and the scanner's flags from its record.
TEST(uim_services, TheProgressTextsOfTheMultiScanTab) {
    ui::testing::Driver driver;
    StartFixture f;
    auto m = startIn(f, 2);
    ProgressTexts progress;
    post("setImageSourceAndColorModeStrPost", &progress);
    ASSERT_EQ(progress.calls.size(), 6u);
    EXPECT_EQ(progress.calls[0], "tab 2");
    // Source 0 belongs to the multi-scan tab's own list for colour 3, so the number is derived
    // there and not asked of another tab.
    EXPECT_EQ(progress.calls[3], "colour Color 3") << "source 0";
    EXPECT_EQ(progress.calls[4], "flags");
}

// The module is put together by hand because it must come up in mode 3, without a main window, as
// the UILessMode setting asks.
TEST(uim_services, WithoutTheMainWindowTheBundleQuestionGoesUnanswered) {
    ui::testing::Driver driver;
    StartFixture f;
    cf::Dictionary settings = f.settings(f.writeModel({}));
    settings.set("UILessMode", 1);
    auto m = std::make_shared<Module>();
    m->setSMInterfaceMode();
    m->setTWAINRequest(cf::Dictionary());
    m->setInitSettingMainThreadMode(settings);
    m->setTWAINObject(&f.ds.identity);
    ASSERT_EQ(m->mode(), 3);
    // The handler for the bundle question returns in mode 3 before it touches the carrier, so the
    // asking function reports no value.
    EXPECT_EQ(mes::askDSBundleURL(nullptr), std::nullopt);
    m->terminateUILessScanMainThreadMode();
}

}  // namespace
