// install_filemgr under a temporary system root.
#include "selector/tools/install_filemgr.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>

#include "platform/cf/plist.h"
#include "platform/launch/channel.h"
#include "platform/launch/launch.h"
#include "platform/sys/sys.h"
#include "platform/testing/temp_folder.h"
#include "platform/testing/write_file.h"
#include "selector/common/suite_ids.h"
#include "selector/testing/launch_test_support.h"

namespace {

using selector_testing::RecordingSpawner;

namespace fs = std::filesystem;
using namespace install_filemgr;

// Differs from the shipped setting's launcher path, so "-copyFile" sees two launchers and writes a
// note. With three components it also passes the depth rule for removal.
constexpr char kOldPlace[] = "/Old/Place/Pelva KT Corvanel  EX.app";

// A missing file reads as an empty string, so a comparison with real content fails instead of
// stopping the test.
std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

using ql_testing::writeFile;

std::string settingNaming(const std::string& selector) {
    // The nested set below changes the dictionary in place; the deep copy keeps that change out of
    // any dictionary shared with the source.
    cf::Dictionary setting = shippedSetting().deepCopy();
    setting.get(kAppInfoKey).dictionary().get(kSelectorKey).dictionary().set(kAppPathKey, selector);
    return cf::writePlist(setting).value();
}

// Gives each test an empty system root and a shipped setting file in a separate folder, so wiping
// the root's content leaves the shipped file in place.
class InstallFileMgrTest : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("QL_SYSTEM_ROOT", root_.path().c_str(), 1);
        writeFile(shipped_, cf::writePlist(shippedSetting()).value());
    }
    // Without this, later tests in the same process would still resolve system paths below this
    // test's root.
    void TearDown() override { ::unsetenv("QL_SYSTEM_ROOT"); }

    // The method has the namespace's name, but a name before "::" is never looked up as a
    // function, so the call in the body still reaches the namespace.
    std::string sys(const std::string& path) const { return sys::systemPath(path); }
    std::string installed() const { return sys(installedSettingPath()); }
    std::string note() const { return sys(removalNotePath()); }
    // A launcher bundle at the system path, of the given version and identifier.
    void launcherAt(const std::string& path, const std::string& version,
                    const std::string& id = kDefaultSelectorEXBundleID) {
        writeFile(sys(path) + "/Contents/Info.plist",
                  "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>CFBundleIdentifier</key><string>" + id +
                      "</string><key>CFBundleVersion</key><string>" + version + "</string></dict></plist>");
    }
    std::string run(std::vector<std::string> args) {
        std::ostringstream out;
        // The qualified name is needed because this method hides the free function. Each command
        // run through it is also checked for the constant result 0.
        EXPECT_EQ(install_filemgr::run(args, shipped_, out), 0);
        return out.str();
    }

    ql_testing::TempFolder root_{"ql-install-root"};
    ql_testing::TempFolder package_{"ql-install-package"};
    // Must stay declared after package_, since members are initialized in declaration order and
    // this one uses it.
    std::string shipped_ = package_ / "PCVSelectorSetting.plist";
};

TEST(InstallFileMgr, VersionsCompareAsThreeNumbersOfTwoDigits) {
    struct Row {
        const char *a, *b;
        int result;
    };
    // The malformed rows must give 0 even where a lenient reading would order them: "5.4" taken as
    // 5.4.0 would give -1 against 5.2.0. The last row catches a comparison as text, where "10"
    // sorts before "9".
    const Row rows[] = {
        {"5.4.0", "5.2.0", -1},  {"5.2.0", "5.4.0", 1},   {"5.4.0", "5.4.0", 0},   {"99.99.99", "0.0.0", -1},
        {"5.4", "5.2.0", 0},     {"5.100.0", "5.2.0", 0}, {"5.4.0.1", "5.2.0", 0}, {"5.a.0", "5.2.0", 0},
        {"", "5.2.0", 0},        {"5..0", "5.2.0", 0},    {"5.4.0", "5.4.0.", 0},  {"-1.0.0", "5.2.0", 0},
        {"5.10.0", "5.9.0", -1},
    };
    for (const Row& r : rows) EXPECT_EQ(CompareVersionStr(r.a, r.b), r.result) << r.a << " vs " << r.b;
    EXPECT_EQ(packageVersionOf("-v540"), "5.4.0");
    EXPECT_EQ(packageVersionOf("-v500"), "5.0.0");
    // A shortened option is no match; options are compared whole.
    EXPECT_EQ(packageVersionOf("-v54"), "0.0.0");
    EXPECT_EQ(packageVersionOf(""), "0.0.0");
}

// "-copyFile" over an installed launcher of each version, its setting naming another path.
TEST_F(InstallFileMgrTest, CopyFileFollowsTheInstalledVersion) {
    struct Case {
        const char* version;
        const char* option;
        bool replaced;  // else kept, and the shipped file is the note
    };
    // The fourth case has no option, so the package counts as 0.0.0 and 5.0.0 is newer. The last
    // two versions are malformed, compare as 0 and are replaced although the package is only
    // 5.0.0.
    const Case cases[] = {
        {"5.2.0", "-v540", true},  {"5.4.0", "-v500", false}, {"5.4.0", "-v540", true},
        {"5.0.0", nullptr, false}, {"5.4", "-v500", true},    {"5.100.0", "-v500", true},
    };
    const std::string oldSetting = settingNaming(kOldPlace);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.version) + " " + (c.option ? c.option : "(none)"));
        // A note left by the previous case would stay, because an existing one is not overwritten,
        // and the check of its content would then judge the wrong case.
        fs::remove_all(root_.path() + "/Library");
        fs::remove_all(root_.path() + "/Old");
        launcherAt(kOldPlace, c.version);
        writeFile(installed(), oldSetting);
        std::vector<std::string> args = {"-copyFile"};
        if (c.option) args.push_back(c.option);
        EXPECT_EQ(run(args), "");
        // The two files always end up as a pair: whichever setting is not installed is the note.
        EXPECT_EQ(readAll(installed()), c.replaced ? readAll(shipped_) : oldSetting);
        EXPECT_EQ(readAll(note()), c.replaced ? oldSetting : readAll(shipped_)) << "the other path's setting is noted";
        struct stat st {};
        ASSERT_EQ(::stat(note().c_str(), &st), 0);
        // The temporary copy begins as 0600, so 0644 here shows that the permission step ran on
        // the note.
        EXPECT_EQ(st.st_mode & 07777, kFileMode);
        // A kept setting was written by the test itself, so its mode says nothing about the tool.
        if (c.replaced) {
            ASSERT_EQ(::stat(installed().c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 07777, kFileMode);
        }
    }
}

TEST_F(InstallFileMgrTest, CopyFileWithoutAnInstalledLauncher) {
    // Nothing installed: the folders are made and the shipped file copied.
    EXPECT_EQ(run({"-copyFile", "-v540"}), "");
    EXPECT_EQ(readAll(installed()), readAll(shipped_));
    struct stat st {};
    ASSERT_EQ(::stat(sys(kInstallFolder).c_str(), &st), 0);
    // The exact mode holds whatever the umask is, since the tool sets it again after mkdir.
    EXPECT_EQ(st.st_mode & 07777, kFolderMode);
    EXPECT_EQ(st.st_uid, ::geteuid() == 0 ? 0u : ::getuid());

    // The same path at a newer version: kept, and no note.
    launcherAt(kInstalledSelectorEXAppPath, "5.4.0");
    const std::string before = readAll(installed());
    // 5.4.0 against 5.0.0 keeps the installed setting. Both settings name the same launcher, so
    // noting it would mark the one in use for removal.
    EXPECT_EQ(run({"-copyFile", "-v500"}), "");
    EXPECT_EQ(readAll(installed()), before);
    EXPECT_FALSE(fs::exists(note()));

    // A setting without a Selector path stays; one whose launcher is gone is replaced.
    writeFile(installed(), "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict/></plist>");
    // The empty dictionary has no AppInfo, so no launcher path is found and the command returns
    // before installing.
    run({"-copyFile"});
    EXPECT_EQ(readAll(installed()), "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict/></plist>");
    writeFile(installed(), settingNaming("/Gone/Pelva KT Corvanel  EX.app"));
    // No version option is needed: the launcher's absence is found before versions are compared.
    run({"-copyFile"});
    EXPECT_EQ(readAll(installed()), readAll(shipped_));
    EXPECT_FALSE(fs::exists(note()));

    // No shipped file: nothing at all.
    fs::remove_all(root_.path() + "/Library");
    std::ostringstream out;
    // Calls the function directly because the fixture's run() passes the shipped file that exists.
    install_filemgr::run({"-copyFile"}, package_ / "missing.plist", out);
    // The missing Library folder shows that the shipped file is checked before the first folder is
    // made.
    EXPECT_FALSE(fs::exists(root_.path() + "/Library"));
}

TEST_F(InstallFileMgrTest, AnExistingNoteIsNotOverwritten) {
    // 5.2.0 is older than the package, so this run would note the old setting if no note were
    // there.
    launcherAt(kOldPlace, "5.2.0");
    writeFile(installed(), settingNaming(kOldPlace));
    // The text is no property list on purpose: only the note's presence counts here, not what it
    // holds.
    writeFile(note(), "earlier note");
    run({"-copyFile", "-v540"});
    EXPECT_EQ(readAll(note()), "earlier note");
    // An existing note counts as success, so the result is 0 although nothing was copied.
    EXPECT_EQ(CopySettingToTempFolder(shipped_, PKTInstFileMgr()), 0);
    EXPECT_EQ(readAll(note()), "earlier note");
    // No install folder: the note cannot be written.
    fs::remove_all(root_.path() + "/Library");
    EXPECT_EQ(CopySettingToTempFolder(shipped_, PKTInstFileMgr()), -1);
}

TEST_F(InstallFileMgrTest, RemovePathRemovesTheNotedLauncherOnly) {
    // A link inside the bundle to a folder outside it: the link goes, the folder stays.
    launcherAt(kOldPlace, "5.0.0");
    fs::create_directories(root_.path() + "/Outside");
    writeFile(root_.path() + "/Outside/keep.txt", "keep");
    fs::create_directory_symlink(root_.path() + "/Outside", sys(kOldPlace) + "/Contents/outside");
    // A file two levels further down makes the walk empty inner folders before the bundle itself
    // can be removed.
    writeFile(sys(std::string(kOldPlace) + "/Contents/Linux/prog"), "x");
    writeFile(note(), settingNaming(kOldPlace));
    EXPECT_EQ(run({"-removePath"}), std::string(kOldPlace) + "\n");
    EXPECT_FALSE(fs::exists(sys(kOldPlace)));
    // Only the named bundle goes; its parent folder stays even though it is now empty.
    EXPECT_TRUE(fs::exists(sys("/Old/Place")));
    EXPECT_EQ(readAll(root_.path() + "/Outside/keep.txt"), "keep");
    EXPECT_FALSE(fs::exists(note()));
    // Without a note nothing happens.
    EXPECT_EQ(run({"-removePath"}), "");

    // A note planted in the world-writable folder is never read.
    launcherAt(kOldPlace, "5.0.0");
    writeFile(sys("/tmp/Pelva/KTCVNEX/PCVSRemoveSetting.plist"), settingNaming(kOldPlace));
    // The empty output shows that no note was found: one that was read would have had its path
    // printed, removed or not.
    EXPECT_EQ(run({"-removePath"}), "");
    EXPECT_TRUE(fs::exists(sys(kOldPlace)));
}

TEST_F(InstallFileMgrTest, RemovePathRefusesWhatIsNoSuiteApplication) {
    // A well-formed bundle in every other respect, so its identifier alone decides the refusal.
    launcherAt("/Apps/Foreign.app", "5.0.0", "com.example.other");
    launcherAt("/Apps/Real.app", "5.0.0");
    fs::create_directory_symlink(sys("/Apps/Real.app"), sys("/Apps/Link.app"));
    launcherAt("/Top.app", "5.0.0");
    writeFile(sys("/etc/passwd"), "root:x:0:0");
    // Each entry breaks a rule of isRemovableSuiteApplication(): no ".app" ending, a foreign
    // identifier, a link, a relative path, a dot or empty component, too few components, a bare
    // ".app" name, or no folder there.
    const char* refused[] = {"/etc",
                             "/Apps/Foreign.app",
                             "/Apps/Link.app",
                             "Apps/Real.app",
                             "/Apps/../Apps/Real.app",
                             "/Apps/./Real.app",
                             "/Apps//Real.app",
                             "/",
                             "/Top.app",
                             "/Apps/.app",
                             "/Apps/Missing.app"};
    for (const char* path : refused) {
        SCOPED_TRACE(path);
        writeFile(note(), settingNaming(path));
        EXPECT_EQ(run({"-removePath"}), std::string(path) + "\n") << "the path is printed all the same";
        // A refused note is deleted as well, so the next round starts without one.
        EXPECT_FALSE(fs::exists(note()));
    }
    // Real.app matters most here: several refused spellings lead to it, and it would be removed if
    // one of them were accepted.
    for (const char* kept : {"/etc/passwd", "/Apps/Foreign.app/Contents/Info.plist",
                             "/Apps/Real.app/Contents/Info.plist", "/Top.app/Contents/Info.plist"})
        EXPECT_TRUE(fs::exists(sys(kept))) << kept;
    // The link itself must survive too, not just the bundle it points to.
    EXPECT_TRUE(fs::is_symlink(sys("/Apps/Link.app")));
}

TEST_F(InstallFileMgrTest, PathsArePrinted) {
    // Without an installed setting both commands print nothing, not even a blank line.
    EXPECT_EQ(run({"-appList"}), "");
    EXPECT_EQ(run({"-addPath"}), "");
    writeFile(installed(), cf::writePlist(shippedSetting()).value());
    EXPECT_EQ(run({"-appList"}), std::string(kInstalledSelectorEXAppPath) + "\n" + kInstalledSelectorAgentAppPath +
                                     "\n" + kInstalledSelectorMainAppPath + "\n");
    // "-addPath" prints the launcher's path alone, the first line of "-appList".
    EXPECT_EQ(run({"-addPath"}), std::string(kInstalledSelectorEXAppPath) + "\n");
}

TEST_F(InstallFileMgrTest, LaunchAndQuitOpenTheLauncherWithTheirOptions) {
    selector_testing::ScopedRuntime runtime;
    // Records what would be started, so the test can examine each launch without running a
    // program.
    auto spawner = std::make_shared<RecordingSpawner>();
    launch::setSpawner(spawner);
    // No installed setting file: nothing.
    run({"-launch"});
    EXPECT_TRUE(spawner->executables.empty());

    writeFile(installed(), settingNaming("/Apps/L.app"));
    // The process id in the identifier keeps two test processes running at once from using the
    // same one.
    writeFile(sys("/Apps/L.app/Contents/Info.plist"),
              "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>CFBundleIdentifier</key><string>test.install."
              "launcher." +
                  std::to_string(::getpid()) +
                  "</string><key>CFBundleExecutable</key><string>prog</string></dict></plist>");
    writeFile(sys("/Apps/L.app/Contents/Linux/prog"), "#!/bin/false\n");
    ::chmod(sys("/Apps/L.app/Contents/Linux/prog").c_str(), 0755);

    // Commands are compared whole.
    for (const char* partial : {"-launc", "-qui", "-launchX", "launch", "-copy", "-appLis"}) run({partial});
    // Had a partial command been taken for "-launch" or "-quit", an executable would be recorded
    // here.
    EXPECT_TRUE(spawner->executables.empty());
    EXPECT_FALSE(fs::exists(note()));

    EXPECT_EQ(run({"-launch"}), "");
    EXPECT_EQ(run({"-quit"}), "");
    // Reset before the assertion below, which leaves the test at once when it fails and would
    // otherwise keep the recording spawner installed.
    launch::setSpawner(nullptr);
    // Asserted rather than expected because the lines below index both events.
    ASSERT_EQ(spawner->events.size(), 2u);
    using launch::Descriptor;
    const auto f = Descriptor::list({Descriptor::utxt("-f"), Descriptor::utxt("INST")});
    EXPECT_EQ(spawner->executables[0], sys("/Apps/L.app/Contents/Linux/prog"));
    EXPECT_EQ(spawner->events[0]->eventID, launch::kAEOpenApplication);
    // "-launch" and "-quit" send the same "-f" "INST" pair first and differ only in the second
    // list, "-h" or "-q".
    EXPECT_EQ(spawner->events[0]->propData, Descriptor::list({f, Descriptor::list({Descriptor::utxt("-h")})}));
    EXPECT_EQ(spawner->events[1]->propData, Descriptor::list({f, Descriptor::list({Descriptor::utxt("-q")})}));
}

}  // namespace
