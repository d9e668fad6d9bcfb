// The help control's three routes with recorders for the launches and the help calls: the anchor
// strings the manual viewer gets, the book located by its path, the installation page kept inside
// the data source's bundle, and the manual-information list's paths that are refused.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "platform/cf/bundle.h"
#include "platform/cf/plist.h"
#include "platform/launch/testing/recorders.h"
#include "platform/testing/temp_folder.h"
#include "platform/testing/write_file.h"
#include "platform/ui/testing/driver.h"
#include "ui/module/core/testing/module_fixture.h"
#include "ui/module/scantime/messages/testing/message_answers.h"
#include "ui/module/views/help/help_control.h"

namespace {

namespace fs = std::filesystem;
using launch::testing::RecordingHelpBackend;
using launch::testing::RecordingSpawner;
using Call = RecordingHelpBackend::Call;

using ql_testing::writeFile;

// Wraps key and value elements in the smallest property list the tests need; entries goes in
// unescaped, so it must already be valid XML.
std::string infoPlist(const std::string& entries) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>" + entries + "</dict></plist>\n";
}

// Leaves the control set for route 3: a book path and title key, but no bundle identifier and no
// manual list. A test moves to route 2 with setHelpBundleID, or to route 1 with
// setManualInfoFilePath(list, true), which wins over both others.
struct uim_help : ::testing::Test {
    uim::testing::FakeDataSource ds;
    ql_testing::TempFolder runtime{"uim-help-rt"};
    ql_testing::TempFolder folder{"uim-help"};
    // Shared with the launch layer in SetUp, while the tests read the recorded requests and events
    // through this pointer.
    std::shared_ptr<RecordingSpawner> spawner = std::make_shared<RecordingSpawner>();
    std::shared_ptr<RecordingHelpBackend> help = std::make_shared<RecordingHelpBackend>();
    // Message 1650's window, answered as a user would.
    ui::testing::Driver driver;
    // Built from driver, so it must be declared after it: members are constructed in declaration
    // order and destroyed in reverse.
    mes::testing::MessageAnswers answers{driver};
    const std::vector<std::string> k1650 = mes::testing::MessageAnswers::textsOf({1650});
    // Registers with the default notification center when constructed, which is how the post in
    // ask reaches it.
    ZEZ1800_UI_HelpControl control;
    std::string viewer, document, list, book;

    void SetUp() override {
        ::setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
        launch::setSpawner(spawner);
        launch::setHelpBackend(help);
        // The manual viewer, its document and the list, side by side.
        viewer = folder / "Manual Viewer.app";
        // CFBundleExecutable and the file under Contents/Linux belong together: the first test
        // expects the started program to be the bundle path joined with that name.
        writeFile(fs::path(viewer) / "Contents/Info.plist",
                  infoPlist("<key>CFBundleIdentifier</key><string>com.example.viewer</string>"
                            "<key>CFBundleExecutable</key><string>viewer</string>"));
        writeFile(fs::path(viewer) / "Contents/Linux/viewer", "#!/bin/false\n");
        ::chmod((viewer + "/Contents/Linux/viewer").c_str(), 0755);
        document = folder / "manual.qlm";
        writeFile(document, "manual");
        list = folder / "ManualInfo.plist";
        // Reads viewer, document and list, so it must follow their assignments.
        writeList(viewer, document);
        // The help book of routes 2 and 3.
        book = folder / "Scanner Help";
        writeFile(fs::path(book) / "Contents/Info.plist",
                  infoPlist("<key>CFBundleIdentifier</key><string>com.example.help</string>"));
        // Supplies the name that openHelpBookFromBundleID looks up; without this entry route 2
        // would call the book kMissingText.
        writeFile(fs::path(book) / "Contents/Resources/InfoPlist.strings",
                  "\"CFBundleHelpBookName\" = \"Scanner Help\";\n");
        control.setSettingHelpFilePath(book, std::string("HELP_TITLE"), std::string(uim::testing::kDataSourceId));
        control.setHelpAnchorName(std::string("SET"), std::string("AUTO"), std::string("BASIC"),
                                  std::string("ADVANCED"));
    }
    void TearDown() override {
        // The spawner and help backend are set for the whole process, so this test's recorders are
        // detached before the next one.
        launch::setSpawner(nullptr);
        launch::setHelpBackend(nullptr);
        ::unsetenv("XDG_RUNTIME_DIR");
    }

    // Rewrites the list with just two anchors. "AUTO" and "ADVANCED" have no entry, so mode 3 is a
    // known mode without a text. A failed assertion here ends this helper, not the test that
    // called it.
    void writeList(const std::string& app, const std::string& doc) {
        cf::Dictionary anchors;
        anchors.set("SET", "placing-originals");
        anchors.set("BASIC", "basic-mode");
        cf::Dictionary d;
        d.set("AppPath", app);
        d.set("HelpBook", doc);
        d.set("Anchors", anchors);
        ASSERT_TRUE(cf::writePlistFile(list, cf::Value(d)));
    }
    // Without a mode the notification carries a null dictionary, so anchorOf returns at its first
    // test; an unknown number instead reaches its default case.
    void ask(std::optional<int> helpMode) {
        cf::Dictionary info = cf::Dictionary::null();
        if (helpMode) {
            info = cf::Dictionary();
            info.set("HelpMode", *helpMode);
        }
        // The address of a local is enough as sender, since the control observes any sender. The
        // tests read the recorders right after ask, so they rely on post running the handler
        // before it returns.
        int mode = 0;
        ns::NotificationCenter::defaultCenter().post("OpenHelpBookPost", &mode, info);
    }
    // An absent result can mean no start, a start without an event or an event without a
    // parameter, so a test that expects none asserts the event first.
    std::optional<launch::Descriptor> lastParameter() {
        if (spawner->events.empty() || !spawner->events.back()) return std::nullopt;
        return spawner->events.back()->propData;
    }
};

TEST_F(uim_help, TheViewerGetsTheAnchorStringOfTheMode) {
    control.setManualInfoFilePath(list, true);
    // Mode 4 selects mAn_set, whose "SET" the list maps to "placing-originals".
    ask(4);
    ASSERT_EQ(spawner->requests.size(), 1u);
    // The control passes on canonical paths while this one is built from the folder's own string,
    // so the two agree only where the temporary folder's path contains no link.
    EXPECT_EQ(spawner->requests[0].executable, viewer + "/Contents/Linux/viewer");
    ASSERT_TRUE(spawner->events[0]);
    EXPECT_EQ(spawner->events[0]->eventID, launch::kAEOpenDocuments);
    EXPECT_EQ(spawner->events[0]->files, std::vector<std::string>{document});
    EXPECT_EQ(lastParameter(), launch::Descriptor::utxt("placing-originals"));
    EXPECT_EQ(spawner->events[0]->launchFlags, 0u) << "shown, not hidden";
    // No userInfo, a mode whose anchor name has no entry, another mode: no parameter.
    for (std::optional<int> mode : {std::optional<int>(), std::optional<int>(3), std::optional<int>(7)}) {
        // Mode 3 gives "AUTO", which the list lacks, and 7 matches no case in anchorOf.
        ask(mode);
        ASSERT_TRUE(spawner->events.back());
        EXPECT_FALSE(lastParameter());
    }
    ask(1);
    EXPECT_EQ(lastParameter(), launch::Descriptor::utxt("basic-mode"));
    EXPECT_TRUE(answers.texts().empty());
    EXPECT_TRUE(help->calls.empty()) << "route 1 makes no help-book call";
}

TEST_F(uim_help, WithoutAManualListRouteOneIsNeverTaken) {
    // The flag passed is true, yet it is dropped with the absent path, so the requests below reach
    // route 2.
    control.setManualInfoFilePath(std::nullopt, true);
    EXPECT_FALSE(control.mVer1500L);
    control.setHelpBundleID(std::string("com.example.help"), std::string("pages/"));
    ask(4);
    EXPECT_TRUE(spawner->requests.empty());
    // Route 2 locates the book by its path, not by the identifier, and looks up the mode's anchor.
    const std::string resolved = fs::canonical(book).string();
    // The order counts as well: the book is registered by path before the anchor is looked up by
    // name.
    EXPECT_EQ(help->calls,
              (std::vector<Call>{{"register", std::nullopt, resolved, std::nullopt},
                                 {"anchor", std::string("Scanner Help"), std::nullopt, std::string("SET")}}));
    help->calls.clear();
    ask(std::nullopt);
    EXPECT_EQ(help->calls.back(), (Call{"goto", std::string("Scanner Help"), std::nullopt, std::nullopt}))
        << "no userInfo: the start page";
    help->calls.clear();
    // With registration failing, the one call left is the registration itself; no anchor lookup
    // follows.
    help->registerResult = launch::kAHBookNotFoundErr;
    ask(3);
    EXPECT_EQ(help->calls.size(), 1u) << "a failed registration ends the request";
    EXPECT_TRUE(answers.texts().empty());
}

TEST_F(uim_help, ARelativeBookPathLiesInTheDataSourcesResources) {
    // The identifier's presence alone selects route 2; the book comes from the relative path set
    // next.
    control.setHelpBundleID(std::string("com.pelva.quillora.help"), std::nullopt);
    control.setSettingHelpFilePath(std::string("QLHelp.help"), std::nullopt, std::string(uim::testing::kDataSourceId));
    ask(1);
    const cf::Bundle* resources = cf::Bundle::bundleWithIdentifier(uim::testing::kDataSourceId).get();
    ASSERT_TRUE(resources);
    // Made canonical as helpBookPath does, so that the two strings compare equal.
    const std::string book = fs::canonical(fs::path(resources->resourcesPath()) / "QLHelp.help").string();
    EXPECT_EQ(help->calls, (std::vector<Call>{
                               {"register", std::nullopt, book, std::nullopt},
                               {"anchor", std::string("Quillora Scanner Help"), std::nullopt, std::string("BASIC")}}));
    // A relative path out of the Resources folder is no book: the (absent) installation page.
    for (const char* outside : {"../models", "..", ".", "missing.help"}) {
        help->calls.clear();
        // ".." leads to the parent and "." to the folder itself, which isInside refuses for its
        // equal length; "missing.help" already fails to resolve.
        control.setSettingHelpFilePath(std::string(outside), std::nullopt, std::string(uim::testing::kDataSourceId));
        ask(1);
        EXPECT_TRUE(help->calls.empty()) << outside;
    }
}

TEST_F(uim_help, RouteThreeOpensTheStartPageOfTheTablesBook) {
    // Mode 2 has an anchor, "ADVANCED", but route 3 does not consult it and opens the start page.
    ask(2);
    // Fatal on purpose, because the lines below index both calls.
    ASSERT_EQ(help->calls.size(), 2u);
    EXPECT_EQ(help->calls[0].what, "register");
    // The data source's tables have no "HelpInfo": the book name is the text "none".
    EXPECT_EQ(help->calls[1], (Call{"goto", std::string("none"), std::nullopt, std::nullopt}));
}

TEST_F(uim_help, AMissingBookShowsTheInstallationPageOnlyFromInsideTheBundle) {
    // Nothing creates this path, so helpBookPath finds no book and the request turns to the
    // installation page.
    control.setSettingHelpFilePath(folder / "missing", std::string("HELP_TITLE"),
                                   std::string(uim::testing::kDataSourceId));
    ask(3);
    EXPECT_TRUE(help->calls.empty()) << "the data source's bundle has no installation page: nothing visible";
    EXPECT_TRUE(answers.texts().empty());

    // A bundle with the page, and one whose page is a link out of it.
    const fs::path withPage = folder / "WithPage.plugin", linked = folder / "Linked.plugin";
    for (const auto& [bundle, id] :
         {std::pair{withPage, "com.example.help-ds-page"}, {linked, "com.example.help-ds-link"}})
        writeFile(bundle / "Contents/Info.plist",
                  infoPlist(std::string("<key>CFBundleIdentifier</key><string>") + id + "</string>"));
    writeFile(withPage / "Contents/Resources/Install_msg.htm", "<html></html>");
    writeFile(folder / "outside.htm", "<html></html>");
    fs::create_directories(linked / "Contents/Resources");
    // The target is relative to the link's own folder: three levels up from Contents/Resources is
    // the temporary folder. The target exists there, so only the containment test can refuse the
    // page.
    fs::create_symlink("../../../outside.htm", linked / "Contents/Resources/Install_msg.htm");
    // openInstallPage finds a bundle by its identifier, so both bundles must be registered before
    // the requests.
    ASSERT_TRUE(cf::Bundle::registerBundle(cf::Bundle::open(withPage.string())));
    ASSERT_TRUE(cf::Bundle::registerBundle(cf::Bundle::open(linked.string())));
    control.setSettingHelpFilePath(folder / "missing", std::nullopt, std::string("com.example.help-ds-page"));
    ask(3);
    ASSERT_EQ(help->calls.size(), 1u);
    EXPECT_EQ(help->calls[0].what, "goto");
    // The page is passed as a file URL without a book name, unlike the start page of a help book.
    EXPECT_FALSE(help->calls[0].book);
    EXPECT_EQ(help->calls[0].path,
              launch::fileURLOfPath(fs::canonical(withPage / "Contents/Resources/Install_msg.htm")));
    help->calls.clear();
    control.setSettingHelpFilePath(folder / "missing", std::nullopt, std::string("com.example.help-ds-link"));
    ask(3);
    EXPECT_TRUE(help->calls.empty()) << "a page outside the bundle is not shown";
}

TEST_F(uim_help, UntrustedListPathsShowTheMessageAndStartNothing) {
    control.setManualInfoFilePath(list, true);
    const std::string outsideViewer = ql_testing::TempFolder("uim-help-other").path();
    struct Case {
        const char* what;
        // Run just before the case's own request, since the cases overwrite the same list file and
        // the last one would otherwise win.
        std::function<void()> arrange;
    };
    const fs::path writable = folder / "Open Viewer.app";
    const Case cases[] = {
        {"a viewer that is not there", [&] { writeList(folder / "Gone.app", document); }},
        {"a relative viewer path", [&] { writeList("Manual Viewer.app", document); }},
        {"a document that is not there", [&] { writeList(viewer, folder / "gone.qlm"); }},
        {"a world-writable viewer",
         [&] {
             // A copy of the accepted viewer, so the mode 0777 set on its folder is the one reason
             // for refusal.
             fs::copy(viewer, writable, fs::copy_options::recursive);
             ::chmod(writable.c_str(), 0777);
             writeList(writable, document);
         }},
        {"a viewer through ..",
         [&] {
             // Climbs to the temporary folder's parent and on to "elsewhere", which this test does
             // not create, so the path does not resolve.
             writeList(folder.path() + "/../" + fs::path(folder.path()).filename().string() +
                           "/../elsewhere/Manual Viewer.app",
                       document);
         }},
        {"an unreadable list", [&] { std::ofstream(list) << "not a list"; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Dropping the earlier texts lets the comparison below demand exactly one message for each
        // case.
        answers.clear();
        // Arranged before the request, because the message is shown while ask runs.
        answers.expect();
        c.arrange();
        ask(4);
        // The recorder is not cleared between cases, so an empty list also vouches for the cases
        // before.
        EXPECT_TRUE(spawner->requests.empty());
        EXPECT_EQ(answers.texts(), k1650);
    }
    // A relative list path is refused too.
    answers.clear();
    answers.expect();
    // The flag stays true, so the viewer route is still taken and ends at canonicalExisting's test
    // for a leading slash.
    control.setManualInfoFilePath(std::string("ManualInfo.plist"), true);
    ask(4);
    EXPECT_EQ(answers.texts(), k1650);
    EXPECT_TRUE(spawner->requests.empty());
}

TEST_F(uim_help, AViewerOutsideTheInstallationAndTheListsFolderIsRefused) {
    // A named object keeps the folder until the test ends. The viewer in it exists, so its
    // location is what gets it refused.
    const ql_testing::TempFolder other("uim-help-other");
    const fs::path elsewhere = fs::path(other.path()) / "Manual Viewer.app";
    fs::copy(viewer, elsewhere, fs::copy_options::recursive);
    // The document stays an accepted one, which shows that a refused viewer alone is enough to
    // stop the start.
    writeList(elsewhere, document);
    control.setManualInfoFilePath(list, true);
    answers.expect();
    ask(4);
    EXPECT_TRUE(spawner->requests.empty());
    EXPECT_EQ(answers.texts(), k1650);
}

}  // namespace
