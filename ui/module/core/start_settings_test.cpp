// The main-window and window-less starts from start dictionaries of the test.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/colour/colour.h"
#include "platform/colour/testing/icc_writer.h"
#include "platform/launch/help.h"
#include "platform/launch/testing/recorders.h"
#include "platform/sys/testing/sys_testing.h"
#include "platform/testing/tree_paths.h"
#include "platform/ui/window.h"
#include "ui/controls/display_manager.h"
#include "ui/module/core/scan_modes.h"
#include "ui/module/core/testing/start_fixture.h"
#include "ui/module/models/crop_info.h"
#include "ui/module/models/preference_info.h"
#include "ui/module/models/profile_cm.h"
#include "ui/module/modes/base/testing/call_record.h"
#include "ui/module/scantime/endwindows/testing/page_file.h"
#include "ui/module/scantime/framepicker/ui_less_scan_mode.h"
#include "ui/module/scantime/scantime_windows.h"
#include "ui/module/views/interim_widgets.h"

namespace {

namespace fs = std::filesystem;
using uim::testing::ModelTraits;
using uim::testing::StartFixture;

// Runs a plain main-window start with a default model and checks what each step leaves behind:
// folders, the lamp time post, the three stored rectangles, and the values passed on to the tabs.
TEST(uim_start, FoldersLampTimeAndTheDefaultFrame) {
    ui::testing::Driver driver;
    StartFixture f;
    auto m = f.start(f.settings(f.writeModel({})));
    EXPECT_TRUE(fs::is_directory(f.prefs()));
    EXPECT_TRUE(fs::is_directory(f.prefs() + "temp/"));
    // Exactly one post per start; the value 12 below is the default lamp time, since no
    // preferences file has been written.
    ASSERT_EQ(f.postCount("Set_ShutOffLampTime"), 1);
    EXPECT_EQ(f.lastPost("Set_ShutOffLampTime").get("ShutOffLampTime").intValue(), 12);
    // The default frame lies on the screen and is also the first frame and the unzoomed one.
    const ui::Rect first = m->mainWindow()->getFirstRect();
    // Computed independently of the start, so the frame is checked against the display and not
    // against itself.
    const ui::Rect visible = CUIM_DisplayManagerC1400().getVisibleDisplayFrame();
    EXPECT_TRUE(ui::ContainsRect(visible, first))
        << first.origin.x << "," << first.origin.y << " " << first.size.width << "x" << first.size.height;
    EXPECT_EQ(m->mainWindow()->getDefaultRect(), first);
    EXPECT_EQ(m->oldWindowRect(), first);
    // Rounding the frame again changes nothing, which shows it already has whole coordinates.
    EXPECT_EQ(first, ui::IntegralRect(first));
    // The tabs' part of the start.
    for (const ZEZ1800_BaseScanMode* s : {static_cast<const ZEZ1800_BaseScanMode*>(m->standardMode().get()),
                                          static_cast<const ZEZ1800_BaseScanMode*>(m->extendMode().get())}) {
        EXPECT_EQ(s->getSettingFilePath().value_or(""), f.prefs());
        EXPECT_EQ(s->getDefaultTempPath().value_or(""), f.prefs() + "temp/");
        EXPECT_EQ(s->driverVersionText(), "1.0");
        EXPECT_EQ(s->lldVersionText(), "2.0");
        EXPECT_EQ(s->interfaceText(), "USB2.0") << "no text for the port: the port type";
        // Compares pointers: the tabs must hold the module's own preferences object, or later
        // changes such as the temporary path would not reach them.
        EXPECT_EQ(s->getPreferenceInfo(), m->preferenceInfo());
        EXPECT_EQ(s->getPlatenResolution(), 2400);
        EXPECT_EQ(s->getPlatenRect_Pixel96().width, 20400);
    }
    // This tab is checked apart because the start hands it the preferences by a separate call,
    // outside the loop over the other two.
    EXPECT_EQ(m->multiScanMode()->getPreferenceInfo(), m->preferenceInfo());
    EXPECT_EQ(m->previewInfo()->getPlatenResolution(), 2400);
    // 150 comes from the fixture's "Flatbed" area; the fallback would have been 75.
    EXPECT_EQ(m->scannerInfo()->platenPreviewResolution(), 150);
    EXPECT_EQ(m->preferenceInfo()->getTempPath().value_or(""), f.prefs() + "temp/");
    EXPECT_EQ(m->mode(), 0);
    // The input source post is the last call the tab records, so the settings were all in place
    // when it was made.
    EXPECT_EQ(recordedCalls(m->standardMode()).back(), "inputSourceChangePostToSM");
}

// Each case edits a fresh copy of the start dictionary, starts a module with it and checks the
// result. The model file is the same throughout, so a difference comes from the edit alone.
TEST(uim_start, EdgeCasesOfTheStartDictionary) {
    ui::testing::Driver driver;
    StartFixture f;
    const std::string model = f.writeModel({});
    cf::Array frames;
    frames.push_back(cf::Dictionary());
    struct Case {
        const char* name;
        std::function<void(cf::Dictionary&)> edit;
        std::function<void(ZEZ1800_UserInterfaceModuleObject&)> check;
    } cases[] = {
        {"no Flatbed: 75 and a zero rectangle", [](cf::Dictionary& d) { d.remove("Flatbed"); },
         [](ZEZ1800_UserInterfaceModuleObject& m) {
             EXPECT_EQ(m.scannerInfo()->platenPreviewResolution(), 75);
             const SRectDouble platen = m.standardMode()->getPlatenRect_Pixel96();
             // A missing area is expected as four zeros, not as values left over from the tab's
             // construction.
             for (double v : {platen.x, platen.y, platen.width, platen.height}) EXPECT_EQ(v, 0);
         }},
        {"no TPU_RGB: zero film area, holder lists ignored",
         [&](cf::Dictionary& d) {
             // Holder lists without "TPU_RGB" must not make the film unit count as connected,
             // because the start looks at that one key only.
             d.set("Sleeve135", frames);
             d.set("Mount", frames);
         },
         [](ZEZ1800_UserInterfaceModuleObject& m) {
             EXPECT_FALSE(m.connectFAU());
             EXPECT_EQ(m.extendMode()->getFilmPlatenRect_Pixel96().width, 0);
         }},
        {"TPU_RGB and ADF",
         [&](cf::Dictionary& d) {
             cf::Dictionary film;
             film.set("W", 3000);
             d.set("TPU_RGB", film);
             d.set("Sleeve135", frames);
             // An empty dictionary is enough: the feeder counts as connected by the key's
             // presence.
             d.set("ADF", cf::Dictionary());
         },
         [](ZEZ1800_UserInterfaceModuleObject& m) {
             EXPECT_TRUE(m.connectFAU());
             EXPECT_TRUE(m.connectADF());
             // The tabs hold the areas themselves: a film preview's frames are scaled to the film area.
             EXPECT_EQ(m.standardMode()->getFilmPlatenRect_Pixel96().width, 3000);
             EXPECT_EQ(m.extendMode()->getFilmPlatenRect_Pixel96().width, 3000);
             EXPECT_EQ(m.standardMode()->getPlatenResolution(), 2400);
             EXPECT_EQ(m.extendMode()->getPlatenResolution(), 2400);
         }},
        {"Wireless LAN without its text", [](cf::Dictionary& d) { d.set("PortType", "Wireless LAN"); },
         [](ZEZ1800_UserInterfaceModuleObject& m) {
             // The text lookup finds nothing for this port, so the port type comes back unchanged.
             EXPECT_EQ(m.standardMode()->interfaceText(), "Wireless LAN");
             EXPECT_EQ(m.extendMode()->interfaceText(), "Wireless LAN");
         }},
        {"APPOVERRIDE absent", [](cf::Dictionary&) {},
         [](ZEZ1800_UserInterfaceModuleObject& m) {
             EXPECT_EQ(m.mainWindow()->getWindow()->level(), ui::NormalWindowLevel);
             // The base level is recorded even when no override is given.
             EXPECT_EQ(m.mainWindow()->getWindow()->baseWindowLevel(), ui::NormalWindowLevel);
         }},
        {"APPOVERRIDE 0", [](cf::Dictionary& d) { d.set("APPOVERRIDE", "0"); },
         [](ZEZ1800_UserInterfaceModuleObject& m) {
             EXPECT_EQ(m.mainWindow()->getWindow()->level(), ui::NormalWindowLevel);
         }},
        {"APPOVERRIDE 1", [](cf::Dictionary& d) { d.set("APPOVERRIDE", "1"); },
         [](ZEZ1800_UserInterfaceModuleObject& m) {
             // Needs both the text "1" and a system version above 10.3; the version the test
             // platform reports satisfies the second.
             EXPECT_EQ(m.mainWindow()->getWindow()->level(), ui::FloatingWindowLevel);
             EXPECT_EQ(m.mainWindow()->getWindow()->baseWindowLevel(), ui::FloatingWindowLevel);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The dictionary is built anew for each case, so a removed or added key does not carry
        // over into the next one.
        cf::Dictionary d = f.settings(model);
        c.edit(d);
        auto m = f.start(d);
        c.check(*m);
        // The fixture and its folders are shared by the cases, so each module's main window is
        // closed down before the next start.
        m->terminateMainWindowMainThreadMode();
    }
}

TEST(uim_start, APreferencesFileOrANewUsersDefaults) {
    ui::testing::Driver driver;
    struct Case {
        const char* name;
        // The traits read as generation, multifunction, close-select choice and preview at start,
        // as the rows and their expected values show.
        ModelTraits model;
        std::int32_t autoExit, prevStart;
    } cases[] = {
        {"multifunction", {1400, true, true, 0}, 1, 1},
        {"no close-select choice", {1400, false, false, 0}, 1, 1},
        {"scanner with the choice", {1400, false, true, 0}, 2, 1},
        {"1600 takes its preview-at-start", {1600, false, true, 0}, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fixture per case, so every start is that of a new user without a preferences file.
        StartFixture f;
        auto m = f.start(f.settings(f.writeModel(c.model)));
        // Follows the rule in applyPreferences(): multifunction or no close-select choice gives 1,
        // and otherwise the class's default of 2 stays.
        EXPECT_EQ(m->preferenceInfo()->getAutoExit(), c.autoExit);
        // Before 1600 the model's 0 is ignored and the default 1 stays; the 1600 row takes the 0.
        EXPECT_EQ(m->preferenceInfo()->getPrevStart(), c.prevStart);
    }
    // A stored file is taken as it is.
    StartFixture f;
    // The file has to lie there before the start, which would otherwise create the folder itself.
    fs::create_directories(f.prefs());
    ZEZ1800_PreferenceInfo stored;
    // Chosen to differ from the outcome of the adjustment: the multifunction model started below
    // would turn a new user's value into 1, so a 0 afterwards shows the stored value was kept.
    stored.setAutoExit(0);
    stored.setLampTime(30);
    stored.setTempPath(std::string("/nonexistent/temp/"));
    ASSERT_TRUE(cf::writePlistFile(f.prefs() + "Preference.xml", cf::Value(stored.getDictionary())));
    auto m = f.start(f.settings(f.writeModel({1400, true, true, 0})));
    EXPECT_EQ(m->preferenceInfo()->getAutoExit(), 0);
    // 30 instead of the default 12 shows that the post is made after the file is read.
    EXPECT_EQ(f.lastPost("Set_ShutOffLampTime").get("ShutOffLampTime").intValue(), 30);
    EXPECT_EQ(m->preferenceInfo()->getTempPath().value_or(""), f.prefs() + "temp/") << "an unusable folder is replaced";
}

// The data source's notifications reach each handler once, whichever generation.
TEST(uim_start, ObserversRegisteredOncePerGeneration) {
    ui::testing::Driver driver;
    // One generation on each side of the 1700 boundary, where the start stops registering for any
    // sender.
    for (int generation : {1400, 1700}) {
        SCOPED_TRACE(generation);
        StartFixture f;
        auto m = f.start(f.settings(f.writeModel({generation})));
        // Opens the result window first, because the image posted below is added to that window's
        // list.
        f.ds.post("showScanResultWindowPost");
        ASSERT_TRUE(m->scanResultDialog());
        const std::string page = f.dir / "page.tif";
        endwin::testing::writePageFile(page);
        cf::Dictionary image;
        image.set("filePath", page);
        image.set("fileErase", 0);
        f.ds.post("addScanResultImagePost", image);
        // With a second registration the same post would add the image twice and the count would
        // be 2.
        EXPECT_EQ(m->scanResultDialog()->thumbnails().size(), 1u);
        // The start itself records calls on the tab, so the record is emptied before counting.
        recordedCalls(m->standardMode()).clear();
        f.ds.post("scanRetryStartPost");
        EXPECT_EQ(uim::testing::count(recordedCalls(m->standardMode()), "scanStartRerty"), 1);
        // Before 1700 any sender reaches the handlers, from 1700 only the data source.
        int other = 0;
        // The address of a local variable serves as a foreign sender. Before 1700 it raises the
        // count from 1 to 2; from 1700 on the count stays at 1.
        ns::NotificationCenter::defaultCenter().post("scanRetryStartPost", &other);
        EXPECT_EQ(uim::testing::count(recordedCalls(m->standardMode()), "scanStartRerty"), generation < 1700 ? 2 : 1);
    }
}

TEST(uim_start, PathsFromOutsideStayInTheirFolders) {
    ui::testing::Driver driver;
    StartFixture f;
    cf::Dictionary names;
    // One name of each kind: a plain file name, a name with a subfolder and one that climbs out.
    // Without "InitFile" a name must be a single file, so only the first is kept.
    names.set("R", "reflective.icc");
    names.set("N", "sub/negative.icc");
    names.set("P", "../positive.icc");
    cf::Dictionary extra;
    extra.set("ColorProfiles", names);
    cf::Dictionary help;
    // Climbs out through ".." and is refused, while "manual/info.plist" below contains a slash and
    // is allowed, since help paths may name subfolders.
    help.set("Path", "../../etc/help");
    help.set("TitleKey", "HELP");
    help.set("ManualInfoFile", "manual/info.plist");
    extra.set("HelpFileInfo", help);
    ModelTraits traits;
    // Serves as a mark that the model file was really read: a scanner info made without a file
    // does not report 1300 or later, as the refused starts below show.
    traits.generation = 1300;
    traits.extra = extra;
    fs::create_directories(f.dir / "models");
    f.writeModel(traits, "models/QLTEST.xml");
    cf::Dictionary d = f.settings("");
    // "InitFile" takes precedence, so it has to go before "InitPath" and "Model" are considered.
    d.remove("InitFile");
    // The closing slash is needed because the file name is appended straight to the folder, giving
    // "models/QLTEST.xml".
    d.set("InitPath", f.dir / "models/");
    d.set("Model", "TEST");
    auto m = f.start(d);
    EXPECT_TRUE(m->scannerInfo()->isVer1300Later()) << "the model file was read";
    const auto& list = m->standardMode()->mProfileCMList->getDefaultInputProfilePathList();
    ASSERT_TRUE(list);
    // The profile folder lies beside "models", not in it, and the refused names leave no empty
    // entries.
    EXPECT_EQ(*list, std::vector<std::string>{f.dir.path() + "/Color Profiles/reflective.icc"});
    EXPECT_FALSE(m->helpControl()->mHelpBundleFilePath) << "a help path through \"..\" is refused";
    // The title key is not a path, so it is kept although the path next to it was refused.
    EXPECT_EQ(m->helpControl()->mHelpAppleTitleKey.value_or(""), "HELP");
    EXPECT_EQ(m->helpControl()->mManualInfoFilePath.value_or(""), "manual/info.plist");
    EXPECT_EQ(m->dsBundleURL(), m->dsBundleLocalized());
    // "Model" and "InitPath" through ".." or a "/" in "Model": the file is not read.
    for (auto [initPath, model] : {std::pair{f.dir / "models/", std::string("../models/TEST")},
                                   {f.dir / "models/../models/", std::string("TEST")}}) {
        StartFixture g;
        cf::Dictionary e = g.settings("");
        e.remove("InitFile");
        e.set("InitPath", initPath);
        e.set("Model", model);
        auto refused = g.start(e);
        // The second pair names the existing model file by a detour through "..", so reading it
        // would have made this true; the refusal leaves the default scanner info.
        EXPECT_FALSE(refused->scannerInfo()->isVer1300Later()) << initPath << " " << model;
    }
    // With "InitFile" the names are whole paths, or lie beside the model file.
    names.set("N", f.dir / "n.icc");
    traits.extra = extra;
    StartFixture h;
    const std::string modelFile = h.writeModel(traits);
    auto whole = h.start(h.settings(modelFile));
    // The relative name is put beside the model file and the absolute one is kept whole.
    // "../positive.icc" stays out even with "InitFile", which allows slashes but not "..".
    EXPECT_EQ(
        *whole->extendMode()->mProfileCMList->getDefaultInputProfilePathList(),
        (std::vector<std::string>{(fs::path(modelFile).parent_path() / "reflective.icc").string(), f.dir / "n.icc"}));
}

// sim-ccd2 as its data source starts the window: the Source profile list holds the installed scanner
// profiles and then the model's own three, and Help opens the model's help book at the tab's part.
TEST(uim_start, TheSimulatedModelsProfilesAndHelpBook) {
    ui::testing::Driver driver;
    StartFixture f;
    const std::string icc = f.dir / "icc";
    fs::create_directories(icc);
    ASSERT_TRUE(
        colour::testing::WriteHeaderProfile(icc + "/installed.icc", 2.1, 0x73636e72, 0x52474220, "Installed Scanner"));
    ::setenv(colour::kProfileFoldersVariable, icc.c_str(), 1);
    const std::string model =
        std::string(QL_BUNDLE_DIR) + "/twain_source-sim-ccd2.plugin/Contents/Resources/QLSIM-CCD2.xml";
    ASSERT_TRUE(fs::exists(model)) << "the data source bundle is not built";
    auto m = f.start(f.settings(model));
    const auto profiles = m->extendMode()->mProfileCMList;
    ASSERT_TRUE(profiles);
    // The start runs this check only when colour setting 3 is 1, so it is called directly here. It
    // has to happen while the folder variable is still set, so that the installed profile can be
    // found.
    ZEZ1800_PrefProfileManager().checkAndSetProfilesData(*profiles, *m->preferenceInfo());
    ::unsetenv(colour::kProfileFoldersVariable);
    ASSERT_TRUE(profiles->getInputProfileList());
    std::vector<std::string> shown;
    // Each entry is turned into its name, with " *" and the source type added for a default
    // profile, so one comparison covers order, name, kind and number.
    for (const auto& e : *profiles->getInputProfileList())
        shown.push_back(e->getProfileName().value_or("?") +
                        (e->isDefault() ? " *" + std::to_string(e->getSourceType()) : ""));
    // The installed profile comes first, then the model's own in the order the start collects
    // them: "R" as 0, "N" as 1 and "P" as 2.
    EXPECT_EQ(shown, (std::vector<std::string>{"Installed Scanner", "SIM-CCD2 Document *0", "SIM-CCD2 Negative *1",
                                               "SIM-CCD2 Positive *2"}));
    EXPECT_EQ(m->preferenceInfo()->getInputPf_Name(1), "SIM-CCD2 Negative");

    // The desktop's opener gets the page that holds the advanced tab's anchor.
    const std::string bin = f.dir / "bin";
    // A folder holding nothing but a stub opener; PATH is then set to this folder alone, so the
    // expected command path is known on any machine.
    fs::create_directories(bin);
    std::ofstream(bin + "/xdg-open") << "#!/bin/false\n";
    ::chmod((bin + "/xdg-open").c_str(), 0755);
    const char* oldPath = std::getenv("PATH");
    // Copied into a string because the pointer from getenv() may become invalid once setenv()
    // changes the variable.
    const std::string savedPath = oldPath ? oldPath : "";
    ::setenv("PATH", bin.c_str(), 1);
    // Records the launch requests, so the test can read the arguments the opener would get.
    auto spawner = std::make_shared<launch::testing::RecordingSpawner>();
    launch::setSpawner(spawner);
    cf::Dictionary info;
    info.set("HelpMode", 2);
    ns::NotificationCenter::defaultCenter().post("OpenHelpBookPost", &f, info);
    // The spawner and PATH are put back before the assertions, because a failing ASSERT leaves the
    // function at once and would carry them into later tests.
    launch::setSpawner(nullptr);
    ::setenv("PATH", savedPath.c_str(), 1);
    ASSERT_EQ(spawner->requests.size(), 1u);
    // canonical() resolves links and throws when the page does not exist, so a missing help page
    // fails the test here.
    const fs::path page =
        fs::canonical(fs::path(QL_SOURCE_DIR) / "resources/twain_source/QLHelp.help/Contents/Resources/index.html");
    EXPECT_EQ(spawner->requests[0].argv,
              (std::vector<std::string>{bin + "/xdg-open", launch::fileURLOfPath(page.string()) + "#advanced"}));
}

TEST(uim_start, LocaleUnitsAndScaleFromThePlugIn) {
    ui::testing::Driver driver;
    // The system is made metric, so units that come from the system start with 1, 10, 3 and can be
    // told from the plug-in's.
    sys::testing::setMetric(true);
    setenv("QL_OSVER_DOUBLE", "1,2.0,1", 1);
    // One generation on each side of 1300, from which the units are taken from the plug-in too.
    for (int generation : {1200, 1300}) {
        SCOPED_TRACE(generation);
        StartFixture f;
        ModelTraits traits;
        traits.generation = generation;
        // The plug-in folder must be set before the start settings are applied, as the plug-in is
        // loaded during that step.
        auto m = f.start(f.settings(f.writeModel(traits)), [](ZEZ1800_UserInterfaceModuleObject& mod) {
            mod.setOs10xPluginLocations(std::nullopt, std::string(QL_BINARY_DIR) + "/ui/module/models/testing/plugins");
        });
        EXPECT_EQ(m->userSpaceScaleFactor(), 2.0);
        EXPECT_EQ(m->userLocaleUnits(), generation >= 1300 ? (UserLocaleUnits{1, 17, 5}) : (UserLocaleUnits{1, 10, 3}));
        EXPECT_EQ(m->multiScanMode()->mUserSpaceScaleFactor, 2.0) << "the multi-scan tab narrows by it";
        // The model's minimum of 850 by 638 doubled by the plug-in's factor of 2.0.
        EXPECT_EQ(m->mainWindow()->getWindow()->minSize(), (ui::Size{1700, 1276}));
    }
    // The variable and the metric setting belong to the whole process, so both are undone for the
    // tests that follow.
    unsetenv("QL_OSVER_DOUBLE");
    sys::testing::resetAll();
}

TEST(uim_start, WindowLessStart) {
    ui::testing::Driver driver;
    StartFixture f;
    cf::Dictionary d = f.settings(f.writeModel({}));
    // This key makes the fixture's start take the window-less path, which the mode 3 below
    // confirms.
    d.set("UILessMode", 1);
    cf::Dictionary film;
    film.set("W", 100);
    d.set("TPU_RGB", film);
    auto m = f.start(d);
    EXPECT_EQ(m->mode(), 3);
    EXPECT_TRUE(fs::is_directory(f.prefs() + "temp/"));
    EXPECT_EQ(f.postCount("Set_ShutOffLampTime"), 1);
    EXPECT_TRUE(m->connectFAU());
    EXPECT_EQ(m->previewInfo()->getPlatenResolution(), 2400);
    EXPECT_EQ(m->preferenceInfo()->getAutoExit(), 2) << "no adjustment of the defaults";
    ASSERT_TRUE(m->uiLessMode());
    const auto& picker = *m->uiLessMode();
    ASSERT_TRUE(picker.getWindow());
    // The picker's window is created during the start but not shown.
    EXPECT_FALSE(picker.getWindow()->isVisible());
    EXPECT_EQ(picker.getPlatenResolution(), 2400);
    // Only "W" was given for the film area, and it reaches the picker unscaled.
    EXPECT_DOUBLE_EQ(picker.getFilmPlatenRect_Pixel96().width, 100);
    EXPECT_EQ(picker.getTemplateCrop()->getImageSource(), 2);
    EXPECT_EQ(picker.getTemplateCrop()->getColorMode(), 3);
    // The picker shares the module's preferences object, as the tabs do in the main-window start.
    EXPECT_EQ(picker.getPreferenceInfo(), m->preferenceInfo());
    EXPECT_TRUE(m->helpControl());
}

}  // namespace
