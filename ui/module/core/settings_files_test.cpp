// "InitSetting.xml" and "Preference.xml" between a close and the next start, the backup and
// resume requests, and the removal of the files.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

#include "platform/sys/sys.h"
#include "platform/testing/tree_paths.h"
#include "platform/ui/window.h"
#include "ui/controls/display_manager.h"
#include "ui/module/core/scan_modes.h"
#include "ui/module/core/settings_files.h"
#include "ui/module/core/testing/start_fixture.h"
#include "ui/module/models/preference_info.h"
#include "ui/module/modes/base/testing/call_record.h"
#include "ui/module/views/interim_widgets.h"

namespace {

namespace fs = std::filesystem;
using uim::testing::ModelTraits;
using uim::testing::StartFixture;

// The scan module's side of backup and resume: writes its scripted result through "SMResult".
struct FakeScanModule {
    // Both start at 0, which the module takes as success, so a test sets only the result it wants
    // to fail.
    std::int32_t backupResult = 0, resumeResult = 0;
    std::vector<std::string> requests;  // name and path
    FakeScanModule() {
        auto& c = ns::NotificationCenter::defaultCenter();
        for (const char* name : {"ScanModule_Backup2", "ScanModule_Resume2"}) {
            // The handler captures this object, which is also the observer's identity, so the
            // destructor can remove both registrations with one call.
            c.addObserver(this, name, nullptr, [this](const ns::Notification& n) {
                const bool backup = n.name == "ScanModule_Backup2";
                const cf::Value result = n.userInfo.get("SMResult");
                const cf::PointerRef* cell = result.pointer();
                // A failed ASSERT returns from the handler, so nothing is written through a
                // missing cell or one of the wrong size.
                ASSERT_TRUE(cell && cell->size == sizeof(std::int32_t));
                *static_cast<std::int32_t*>(cell->address) = backup ? backupResult : resumeResult;
                requests.push_back(n.name + ":" + n.userInfo.get(backup ? "BackupPath" : "ResumePath").stringValue());
            });
        }
    }
    // Tests create one of these per case. A registration left behind would let the next case's
    // request call into a destroyed object.
    ~FakeScanModule() { ns::NotificationCenter::defaultCenter().removeObserver(this); }
};

// A missing or unreadable file gives a null dictionary, so a test that needs the file asserts on
// the result first.
cf::Dictionary stateFile(const std::string& folder) {
    auto root = cf::readPlistFile(folder + "InitSetting.xml");
    return root ? root->dictionary() : cf::Dictionary::null();
}

// Takes the file's form of a frame: y counts from the top of the display, and x and width include
// the hidden part. The keys are literals, so the tests also hold the names used in the file.
cf::Dictionary mainWindow(double x, double y, double w, double h, double hidden = 0) {
    cf::Dictionary d;
    d.set("x", x);
    d.set("y", y);
    d.set("width", w);
    d.set("height", h);
    d.set("hiddenWidth", hidden);
    return d;
}

// Has to run before f.start, which reads the file. The folder is created here because the state is
// written before any module exists.
void writeState(const StartFixture& f, const cf::Dictionary& state) {
    fs::create_directories(f.prefs());
    ASSERT_TRUE(cf::writePlistFile(f.prefs() + "InitSetting.xml", cf::Value(state)));
}

// Tests use this height to turn the file's y into a window frame with its origin at the bottom
// left.
double displayHeight() { return CUIM_DisplayManagerC1400().getDisplayFrame().size.height; }

// A missing file reads as an empty string, which is why the golden test asserts that something was
// written before it compares.
std::string fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Stored files and other versions read "InitSetting.xml" as it stands: the bytes a close writes
// after a start in the multi-scan tab (which keeps all three tabs' dictionaries and the hidden
// width) are kept in a golden.
TEST(uim_files, TheWindowStateFileKeepsItsBytes) {
    ui::testing::Driver driver;
    const std::string golden = std::string(QL_SOURCE_DIR) + "/ui/module/core/testdata/goldens/init_setting.xml";
    StartFixture f;
    cf::Dictionary saved, standard, multi;
    // Mode 2 makes the close write a hidden width, and BeforeMode 1 is a value that differs from
    // the default of 0.
    saved.set("Mode", 2);
    saved.set("BeforeMode", 1);
    saved.set("CloseSelect", 0);
    saved.set("ShowChangeTabMessage", false);
    saved.set("MainWindow", mainWindow(60, 80, 900, 700, 40));
    standard.set("ADFDirection", 1);
    multi.set("ShowResult", true);
    saved.set("StandardMode", standard);
    saved.set("MultiScanMode", multi);
    writeState(f, saved);
    auto m = f.start(f.settings(f.writeModel({})));
    m->closeMainWindowMainThreadMode();
    m->terminateMainWindowMainThreadMode();
    const std::string written = fileBytes(f.prefs() + "InitSetting.xml");
    ASSERT_FALSE(written.empty());
    // With this variable set, the test replaces the golden and returns before the comparison, so a
    // pass in that run says nothing about the bytes.
    if (std::getenv("QL_UI_UPDATE_GOLDENS")) {
        std::ofstream(golden, std::ios::binary) << written;
        return;
    }
    EXPECT_EQ(written, fileBytes(golden)) << golden << "; QL_UI_UPDATE_GOLDENS=1 writes it";
}

TEST(uim_files, CloseThenStartRestoresFrameTabAndModeDictionaries) {
    ui::testing::Driver driver;
    StartFixture f;
    const std::string model = f.writeModel({});
    cf::Dictionary saved;
    saved.set("Mode", 1);
    saved.set("MainWindow", mainWindow(60, 80, 900, 700));
    writeState(f, saved);
    auto first = f.start(f.settings(model));
    EXPECT_EQ(first->mode(), 1);
    // The top edge is 90 below the top of the display, which is the y expected in the file. Each
    // value differs by 10 from the seeded frame, so a close that left the old file in place would
    // fail.
    const ui::Rect frame(70, displayHeight() - 90 - 710, 910, 710);
    first->mainWindow()->getWindow()->setFrame(frame, false);
    // The basic tab's own state is what the file keeps of it.
    first->standardMode()->mADFDirection = 1;
    first->multiScanMode()->mShowResult = true;
    first->closeMainWindowMainThreadMode();
    first->terminateMainWindowMainThreadMode();

    const cf::Dictionary state = stateFile(f.prefs());
    ASSERT_TRUE(state);
    EXPECT_EQ(state.get("Mode").intValue(), 1);
    // The seeded file has neither of these two keys, so the expected values are the ones the
    // module holds when nothing was restored for them.
    EXPECT_EQ(state.get("CloseSelect").intValue(), 1);
    EXPECT_TRUE(state.get("ShowChangeTabMessage").boolValue());
    EXPECT_EQ(state.get("MainWindow").dictionary().get("y").realValue(), 90);
    EXPECT_TRUE(fs::exists(f.prefs() + "Preference.xml"));

    // This start reads what the first close wrote. The frame has to return exactly, which shows
    // that the two conversions of y cancel out.
    auto second = f.start(f.settings(model));
    EXPECT_EQ(second->mode(), 1);
    EXPECT_EQ(second->mainWindow()->getFirstRect(), frame);
    EXPECT_EQ(second->standardMode()->getADFDirection(), 1) << "the basic tab takes its kept settings";
    EXPECT_TRUE(second->multiScanMode()->getShowResult()) << "the multi-scan tab's kept settings come back";
    EXPECT_EQ(recordedCalls(second->extendMode()).back(), "inputSourceChangePostToSM") << "the restored tab announces";
}

TEST(uim_files, MultiScanHiddenWidthRoundTrip) {
    ui::testing::Driver driver;
    StartFixture f;
    const std::string model = f.writeModel({});
    cf::Dictionary saved;
    saved.set("Mode", 2);
    // The stored width of 1100 includes 450 hidden, so 650 is visible.
    saved.set("MainWindow", mainWindow(40, 60, 1100, 720, 450));
    writeState(f, saved);
    auto m = f.start(f.settings(model));
    // The first rectangle covers the hidden part too: the restore takes 450 off to fit the visible
    // part to the screen and then adds it back.
    const ui::Rect full(40, displayHeight() - 60 - 720, 1100, 720);
    EXPECT_EQ(m->mainWindow()->getFirstRect(), full);
    // The tab narrows the window by the hidden width; saving widens it back.
    m->mainWindow()->getWindow()->setFrame(ui::Rect(490, full.origin.y, 650, 720), false);
    // The close calculates x as 490 - 450 = 40 and the width as 650 + 450 = 1100, the values the
    // file started with.
    m->multiScanMode()->mHiddenWidth = 450;
    m->closeMainWindowMainThreadMode();
    const cf::Dictionary w = stateFile(f.prefs()).get("MainWindow").dictionary();
    EXPECT_EQ(w.get("x").realValue(), 40);
    EXPECT_EQ(w.get("width").realValue(), 1100);
    EXPECT_EQ(w.get("hiddenWidth").realValue(), 450);
    EXPECT_EQ(w.get("y").realValue(), 60);
}

// A frame that fails isPlausibleFrame leaves the default one in place, while a possible frame that
// is only badly placed is moved onto the screen.
TEST(uim_files, SavedFramesThatNoScreenShows) {
    ui::testing::Driver driver;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        cf::Dictionary window;
        bool isDefault;
    } cases[] = {
        {"half off screen", mainWindow(-500, 80, 900, 700), false},
        {"NaN", mainWindow(nan, 80, 900, 700), true},
        {"huge", mainWindow(1e300, 80, 900, 700), true},
        {"negative size", mainWindow(10, 10, -900, 700), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartFixture f;
        cf::Dictionary saved;
        saved.set("MainWindow", c.window);
        cf::Dictionary old;
        old.set("x", nan);
        c.window.set("oldWindowRect", old);
        writeState(f, saved);
        auto m = f.start(f.settings(f.writeModel({})));
        const ui::Rect first = m->mainWindow()->getFirstRect();
        // An x of -500 is finite and within the limit, so that frame is adjusted and not dropped.
        // The other rows fail the check and have to end at the default rectangle.
        EXPECT_EQ(first == m->mainWindow()->getDefaultRect(), c.isDefault);
        EXPECT_TRUE(ui::ContainsRect(CUIM_DisplayManagerC1400().getVisibleDisplayFrame(), first));
        // A NaN origin fails isPlausibleFrame and is not the all-zero rectangle either, so it
        // cannot reach mOldWindowRect.
        EXPECT_FALSE(std::isnan(m->oldWindowRect().origin.x));
    }
}

// The film check guards only the tabs' dictionaries. Tab and frame are restored before it, so they
// are expected in every row, and only the basic tab's setting depends on the film column.
TEST(uim_files, FilmStateWithoutAFilmUnitRestoresTabAndFrameOnly) {
    ui::testing::Driver driver;
    struct Case {
        const char* name;
        int mode;
        const char* filmKeyOwner;  // dictionary with "FilmMode" true, or null
        int multiSource;
        bool film;
    } cases[] = {
        {"basic, FilmMode", 0, "StandardMode", 0, true},
        {"advanced, FilmMode of the basic tab only", 1, "StandardMode", 0, false},
        {"multi-scan, ImageSource 6", 2, nullptr, 6, true},
        {"multi-scan, ImageSource 5", 2, nullptr, 5, true},
        {"multi-scan, before-mode's FilmMode", 2, "StandardMode", 1, true},
        {"multi-scan, platen", 2, nullptr, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartFixture f;
        cf::Dictionary saved;
        saved.set("Mode", c.mode);
        saved.set("MainWindow", mainWindow(60, 80, 900, 700));
        cf::Dictionary standard, extend, multi;
        standard.set("Resolution", 600);
        // This value is the probe: it reaches the basic tab only if restoreModesLastSetting runs.
        standard.set("ADFDirection", 1);
        if (c.filmKeyOwner) standard.set("FilmMode", true);
        // With source 1 in the multi-scan tab, the answer comes from the tab before it. BeforeMode
        // is not stored, so it reads as 0 and the basic tab's "FilmMode" decides.
        multi.set("ImageSource", c.multiSource);
        saved.set("StandardMode", standard);
        saved.set("ExtendMode", extend);
        saved.set("MultiScanMode", multi);
        writeState(f, saved);
        auto m = f.start(f.settings(f.writeModel({})));
        EXPECT_EQ(m->mode(), c.mode);
        EXPECT_NE(m->mainWindow()->getFirstRect(), m->mainWindow()->getDefaultRect());
        EXPECT_EQ(m->standardMode()->getADFDirection() == 1, !c.film) << "the tabs take their dictionaries";
        // The method uses the module's current tab, which at this point equals the saved one, so
        // the direct call must agree with what the start did.
        EXPECT_EQ(m->isFilmeMode_LastSettingXmlFileDic(saved), c.film);
    }
}

TEST(uim_files, Generation1500RemovesTheFilesAndBackupsAfterReading) {
    ui::testing::Driver driver;
    StartFixture f;
    cf::Dictionary saved;
    saved.set("Mode", 1);
    writeState(f, saved);
    ZEZ1800_PreferenceInfo prefs;
    // The posted lamp time of 20 checked below can only come from this file, which shows that it
    // was read before it was deleted.
    prefs.setLampTime(20);
    ASSERT_TRUE(cf::writePlistFile(f.prefs() + "Preference.xml", cf::Value(prefs.getDictionary())));
    // The upper-case suffix checks that case is ignored. The entries after it must survive:
    // another suffix, a folder and a link whose names do end in ".sm".
    std::ofstream(f.prefs() + "X.SM") << "backup";
    std::ofstream(f.prefs() + "keep.txt") << "x";
    fs::create_directory(f.prefs() + "a.sm");
    const std::string outside = f.dir / "outside.sm";
    std::ofstream(outside) << "not ours";
    // The link points to a file outside the folder. Neither may go: lstat reports the link itself,
    // which is not a regular file.
    fs::create_symlink(outside, f.prefs() + "link.sm");
    auto m = f.start(f.settings(f.writeModel({1500})));
    EXPECT_EQ(m->mode(), 1) << "read before removal";
    EXPECT_EQ(f.lastPost("Set_ShutOffLampTime").get("ShutOffLampTime").intValue(), 20);
    EXPECT_FALSE(fs::exists(f.prefs() + "InitSetting.xml"));
    EXPECT_FALSE(fs::exists(f.prefs() + "Preference.xml"));
    EXPECT_FALSE(fs::exists(f.prefs() + "X.SM"));
    EXPECT_TRUE(fs::is_directory(f.prefs() + "a.sm"));
    EXPECT_TRUE(fs::is_symlink(f.prefs() + "link.sm")) << "a link is not a regular file";
    EXPECT_TRUE(fs::exists(outside));
    EXPECT_TRUE(fs::exists(f.prefs() + "keep.txt"));
    // The next close writes both files again.
    m->closeMainWindowMainThreadMode();
    // The removal belongs to the start alone and does not stop later saves into the same folder.
    EXPECT_TRUE(fs::exists(f.prefs() + "InitSetting.xml"));
    EXPECT_TRUE(fs::exists(f.prefs() + "Preference.xml"));
}

TEST(uim_files, OnlyAFolderOfItsOwnIsSwept) {
    ql_testing::TempFolder dir("uim-sweep");
    EXPECT_TRUE(uim::isSweepableFolder(dir.path() + "/"));
    EXPECT_FALSE(uim::isSweepableFolder("/"));
    EXPECT_FALSE(uim::isSweepableFolder("relative/folder/"));
    // A missing folder is refused because its path cannot be resolved.
    EXPECT_FALSE(uim::isSweepableFolder(dir / "missing/"));
    EXPECT_FALSE(uim::isSweepableFolder(""));
    // Without a known home folder there is nothing to compare with, so both forms of it, written
    // out and as "~/", are tested only when there is one.
    if (!sys::homeFolder().empty()) {
        EXPECT_FALSE(uim::isSweepableFolder(sys::homeFolder() + "/"));
        EXPECT_FALSE(uim::isSweepableFolder("~/"));
    }
    fs::create_directory_symlink("/", dir / "root");
    EXPECT_FALSE(uim::isSweepableFolder(dir / "root/")) << "a link to the root is the root";
    std::ofstream(dir / "b.sm") << "x";
    // The first call has to be refused, as the link resolves to "/". The second sweeps the real
    // folder, and only that one may delete b.sm.
    uim::removePreferenceFilesAtPath(dir / "root/");
    uim::removePreferenceFilesAtPath(dir.path() + "/");
    EXPECT_FALSE(fs::exists(dir / "b.sm"));
}

TEST(uim_files, BackupAndResumeResults) {
    ui::testing::Driver driver;
    struct Case {
        const char* name;
        std::int32_t backup;
        bool hasPreview;
        bool initKept;
        std::vector<std::string> requests;
    } cases[] = {
        {"no preview: nothing asked", 0, false, true, {}},
        {"backup succeeds", 0, true, true, {"ScanModule_Backup2:"}},
        {"backup fails", 1, true, false, {"ScanModule_Backup2:"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartFixture f;
        FakeScanModule sm;
        sm.backupResult = c.backup;
        auto m = f.start(f.settings(f.writeModel({})));
        // Written after the start, so the module has not read it. A failed backup must delete this
        // file, and the other rows replace it with a new state.
        std::ofstream(f.prefs() + "InitSetting.xml") << "old";
        // Nothing was saved before this start, so the module is in the basic tab and that tab's
        // flag decides whether a backup is requested.
        m->standardMode()->mHasPreview = c.hasPreview;
        m->closeMainWindowMainThreadMode();
        std::vector<std::string> expected;
        // The path in the request is the temp folder below the settings folder, taken from the
        // preferences.
        for (const auto& r : c.requests) expected.push_back(r + f.prefs() + "temp/");
        EXPECT_EQ(sm.requests, expected);
        EXPECT_EQ(fs::exists(f.prefs() + "InitSetting.xml"), c.initKept);
        EXPECT_TRUE(fs::exists(f.prefs() + "Preference.xml")) << "the user's preferences are always written";
    }
    // An image error at reset (a failed preview at start, a correction that came back without
    // an image) drops the window state only.
    StartFixture g;
    auto n = g.start(g.settings(g.writeModel({})));
    ASSERT_TRUE(n->previewInfo());
    // The flag alone drops the window state: saveSettingFiles then requests no backup and goes
    // straight to removing the file.
    n->previewInfo()->setUIResetImageError(true);
    n->closeMainWindowMainThreadMode();
    EXPECT_FALSE(fs::exists(g.prefs() + "InitSetting.xml"));
    EXPECT_TRUE(fs::exists(g.prefs() + "Preference.xml"));
}

TEST(uim_files, AFailedResumeDeletesTheWindowStateOnly) {
    ui::testing::Driver driver;
    // 0 is success, and 3 stands for any other result, since the module only compares with 0.
    for (std::int32_t result : {0, 3}) {
        SCOPED_TRACE(result);
        StartFixture f;
        FakeScanModule sm;
        sm.resumeResult = result;
        cf::Dictionary saved;
        saved.set("Mode", 1);
        cf::Dictionary extend;
        // With Mode 1, the advanced tab's dictionary owns the preview, so this flag makes the
        // start request a resume.
        extend.set("HasPreview", true);
        saved.set("ExtendMode", extend);
        writeState(f, saved);
        ZEZ1800_PreferenceInfo prefs;  // preview at start
        ASSERT_TRUE(cf::writePlistFile(f.prefs() + "Preference.xml", cf::Value(prefs.getDictionary())));
        auto m = f.start(f.settings(f.writeModel({})));
        ASSERT_EQ(sm.requests.size(), 1u);
        EXPECT_EQ(sm.requests[0].rfind("ScanModule_Resume2:", 0), 0u);
        // After a failed resume, the restore returns before it sets the tab, so the saved 1 is not
        // taken and the mode stays 0.
        EXPECT_EQ(m->mode(), result == 0 ? 1 : 0);
        EXPECT_EQ(fs::exists(f.prefs() + "InitSetting.xml"), result == 0);
        EXPECT_TRUE(fs::exists(f.prefs() + "Preference.xml"));
    }
}

TEST(uim_files, AFailedWriteLeavesTheOldFileWhole) {
    ui::testing::Driver driver;
    StartFixture f;
    auto m = f.start(f.settings(f.writeModel({})));
    const std::string old =
        "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>Mode</key><integer>2</integer></dict></plist>\n";
    // The file is put in place after the start, so its Mode 2 has no effect on the module and
    // serves only as content that must stay unchanged.
    std::ofstream(f.prefs() + "InitSetting.xml") << old;
    // A file-size limit far below the state's size makes the write fail part way (root ignores
    // folder permissions, so they cannot).
    struct rlimit was {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &was), 0);
    // Writing past the limit raises SIGXFSZ, whose default action ends the process. When it is
    // ignored, the write returns an error that the module can handle.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = was;
    // Only the soft limit is lowered. The hard limit stays, so the old value can be set again
    // without special rights.
    small.rlim_cur = 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    m->closeMainWindowMainThreadMode();
    // Limit and handler are put back before the checks, so that the checks and later tests can
    // write files normally.
    setrlimit(RLIMIT_FSIZE, &was);
    std::signal(SIGXFSZ, oldHandler);
    std::ifstream in(f.prefs() + "InitSetting.xml");
    const std::string now((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(now, old);
    // A temporary file would have the target's name followed by a dot and more, so this search
    // finds one without knowing its ending.
    for (const auto& e : fs::directory_iterator(f.prefs()))
        EXPECT_EQ(e.path().filename().string().find("InitSetting.xml."), std::string::npos) << "no temporary left";
}

TEST(uim_files, BackupRequestCarriesTheResultCell) {
    ui::testing::Driver driver;
    StartFixture f;
    FakeScanModule sm;
    sm.backupResult = 7;
    auto m = f.start(f.settings(f.writeModel({})));
    // The 7 comes back unchanged: the method passes on whatever was written into the cell.
    EXPECT_EQ(m->call_SMBackupAndResume(1, "/b/"), 7);
    EXPECT_EQ(m->call_SMBackupAndResume(2, "/r/"), 0);
    // Type 3 also gives 0, the same as a successful resume, so only the request list below shows
    // that nothing was posted for it.
    EXPECT_EQ(m->call_SMBackupAndResume(3, "/x/"), 0);
    EXPECT_EQ(sm.requests, (std::vector<std::string>{"ScanModule_Backup2:/b/", "ScanModule_Resume2:/r/"}));
    EXPECT_EQ(f.postCount("ScanModule_Backup2"), 1);
}

}  // namespace
