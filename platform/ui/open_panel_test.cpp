// The open panel on a temporary tree (a folder, a package folder, a symbolic link, files):
// the delegate's filters per item and per navigation, the OK button found by its action and
// retitled, a vetoing ok, runModal's answers and filenames, folders chosen, the accessory view's
// place and New Folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "platform/ui/application.h"
#include "platform/ui/button.h"
#include "platform/ui/open_panel.h"
#include "platform/ui/pop_up_button.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/testing/driver.h"
#include "platform/ui/testing/finder.h"

namespace fs = std::filesystem;

namespace {

using ui::Point;
using ui::Rect;
using Names = std::vector<std::string>;

// The constructor builds the tree and the destructor deletes it. The process id in the root's name
// keeps test processes running side by side apart, but two Trees in one process would share the
// same path, so only one may live at a time.
struct Tree {
    fs::path root;
    Tree() {
        root = fs::temp_directory_path() / ("ql_open_panel_" + std::to_string(::getpid()));
        // A run that ended before its destructor may have left files under a process id now used
        // again, and one extra name would break the exact lists the cases compare. When nothing is
        // there, remove_all does nothing.
        fs::remove_all(root);
        fs::create_directories(root / "Folder" / "Inner");
        fs::create_directories(root / "Thing.app" / "Contents");
        std::ofstream(root / "a.wav") << "RIFF";
        std::ofstream(root / "b.mid") << "MThd";
        std::ofstream(root / "Folder" / "c.wav") << "RIFF";
        std::ofstream(root / ".hidden") << "x";
        fs::create_directory_symlink(root / "Folder", root / "link");
    }
    ~Tree() { fs::remove_all(root); }
    std::string operator/(const std::string& name) const { return (root / name).string(); }
};

// The panel as the Parts subclass it: its own delegate, logging every question.
struct LoggingPanel : ui::OpenPanel, ui::OpenPanelDelegate {
    // The delegate methods and ok append here in call order, so a case clears it just before the
    // step whose questions it wants to see.
    Names log;
    std::string hide;  // a name the filter hides
    std::string disable;
    int vetoes = 0;  // ok: calls to refuse
    // OpenPanel also brings in Window's setDelegate, so the cast names the overload that is meant.
    LoggingPanel() { setDelegate(static_cast<ui::OpenPanelDelegate*>(this)); }
    bool panelShouldShowFilename(ui::OpenPanel*, const std::string& path) override {
        const std::string name = fs::path(path).filename().string();
        log.push_back("show " + name);
        return name != hide;
    }
    bool panelShouldEnableURL(ui::OpenPanel*, const std::string& url) override {
        // The URL goes back to a path first, so that the name has the same form as in
        // panelShouldShowFilename and can be compared with a plain file name.
        const std::string name = fs::path(pathOfFileURL(url)).filename().string();
        log.push_back("enable " + name);
        return name != disable;
    }
    void panelDirectoryDidChange(ui::OpenPanel*, const std::string& path) override {
        log.push_back("directory " + fs::path(path).filename().string());
    }
    bool canCreateDirectories() override { return true; }
    void ok(ui::Responder* sender) override {
        // An ok that arrives when the panel is not the modal window is logged under another text,
        // so counting "ok" counts only the calls made inside the session.
        log.push_back(ui::App().modalWindow() == this ? "ok" : "ok outside the session");
        // Returning before the base ok is the veto: no filenames are set and the session goes on.
        // With vetoes at 1, the first call is refused and brings it to 0, and the second goes
        // through.
        if (vetoes > 0) {
            --vetoes;
            return;
        }
        ui::OpenPanel::ok(sender);
    }
    // Writes one string per item so that a whole list compares at once: "Folder/" can be entered,
    // "a.wav (off)" is shown but disabled, and a disabled folder would read "Inner/ (off)".
    Names listed() const {
        Names out;
        for (const auto& i : items()) out.push_back(i.name + (i.folder ? "/" : "") + (i.enabled ? "" : " (off)"));
        return out;
    }
};

Point centre(const ui::View* v) { return Point{v->frame().midX(), v->frame().midY()}; }

struct UiOpenPanel : ::testing::Test {
    // Members are destroyed in reverse order, so the panel goes before the folders it lists and
    // before the driver.
    ui::testing::Driver driver;
    Tree tree;
    std::shared_ptr<LoggingPanel> panel = std::make_shared<LoggingPanel>();

    // Must be called before runModal, which does not return until the session ends; the actions
    // run once this panel is the modal window. They have to end the session themselves, by OK or
    // Cancel.
    void onPanel(std::function<void(ui::testing::Driver&)> actions) {
        driver.onModal([p = panel.get()](ui::Window* w) { return w == p; }, std::move(actions));
    }
    ui::View* byAction(const std::string& action) { return ui::testing::Finder::byAction(panel.get(), action); }
};

TEST_F(UiOpenPanel, FiltersAskPerItemAndNavigationAndCancelAnswersZero) {
    panel->setDirectory(tree.root.string());
    panel->hide = "b.mid";
    panel->disable = "a.wav";
    Names first, inside, again, rerun;
    onPanel([&](ui::testing::Driver& d) {
        first = panel->listed();
        panel->log.clear();
        // The answer is true because an item of that name was found, not because a folder was
        // entered; the unchanged directory on the next line shows the difference.
        EXPECT_TRUE(panel->openItemNamed("Thing.app"));  // a package is not entered
        EXPECT_EQ(panel->directory(), fs::weakly_canonical(tree.root).string());
        panel->log.clear();
        panel->openItemNamed("Folder");  // a navigation
        inside = panel->listed();
        again = panel->log;
        panel->log.clear();
        panel->validateVisibleColumns();  // the filters run again
        rerun = panel->log;
        panel->log.clear();
        // The folder pop-up: the folder shown, then the ones above it; choosing one goes there.
        auto* folders = dynamic_cast<ui::PopUpButton*>(byAction("changeDirectory:"));
        ASSERT_TRUE(folders);
        EXPECT_EQ(folders->itemTitleAtIndex(0), "Folder");
        EXPECT_EQ(folders->itemTitleAtIndex(1), tree.root.filename().string());
        // Selecting from code only changes the selection and sends nothing, so the action a mouse
        // choice would send is sent by hand on the next line.
        folders->selectItemAtIndex(1);
        folders->sendAction(*folders->action(), nullptr);
        d.click(panel.get(), centre(byAction("cancel:")));
    });
    EXPECT_EQ(panel->runModal(), ui::kCancelButton);
    EXPECT_TRUE(panel->filenames().empty());
    // Hidden names are not listed, the package is a file, the link a folder; a.wav is disabled.
    EXPECT_EQ(first, (Names{"a.wav (off)", "Folder/", "link/", "Thing.app"}));
    EXPECT_EQ(inside, (Names{"c.wav", "Inner/"}));
    // Each item is asked about in list order, show before enable, and the directory message comes
    // last, when the new list is already made.
    EXPECT_EQ(again, (Names{"show c.wav", "enable c.wav", "show Inner", "enable Inner", "directory Folder"}));
    // The same questions without a "directory" entry: making the list again is not a navigation.
    EXPECT_EQ(rerun, (Names{"show c.wav", "enable c.wav", "show Inner", "enable Inner"}));
    ASSERT_FALSE(panel->log.empty());
    EXPECT_EQ(panel->log.back(), "directory " + tree.root.filename().string());
    EXPECT_EQ(panel->directory(), fs::weakly_canonical(tree.root).string());
}

TEST_F(UiOpenPanel, OkIsFoundByItsActionAVetoKeepsThePanelOpenAndOKAnswersOneWithFilenames) {
    panel->setDirectory(tree.root.string());
    panel->setAllowsMultipleSelection(true);
    panel->vetoes = 1;
    // The button can be found and retitled before the session starts; the title check after
    // runModal makes sure that running the panel does not set it back.
    auto* okButton = dynamic_cast<ui::Button*>(byAction("ok:"));
    ASSERT_TRUE(okButton);
    okButton->setTitle("Choose");
    onPanel([&](ui::testing::Driver& d) {
        EXPECT_TRUE(panel->selectItemNamed("a.wav"));
        // The true extends the selection instead of replacing it, which needs the multiple
        // selection allowed above; otherwise a.wav would be missing from filenames.
        EXPECT_TRUE(panel->selectItemNamed("b.mid", true));
        d.click(panel.get(), centre(okButton));
        d.click(panel.get(), centre(okButton));
    });
    panel->log.clear();
    EXPECT_EQ(panel->runModal(), ui::kOKButton);
    EXPECT_EQ(okButton->title(), "Choose");
    // The first was refused, so the second still found the panel's session running.
    EXPECT_EQ(std::count(panel->log.begin(), panel->log.end(), "ok"), 2);
    EXPECT_EQ(panel->filenames(), (Names{tree / "a.wav", tree / "b.mid"}));
    EXPECT_FALSE(panel->isVisible());
}

TEST_F(UiOpenPanel, AFolderPickerChoosesTheFolderShownAndTheAccessoryViewSitsBelowTheList) {
    panel->setCanChooseFiles(false);
    panel->setCanChooseDirectories(true);
    panel->setDirectory(tree / "Folder");
    auto accessory = std::make_shared<ui::View>(Rect(0, 0, 300, 40));
    panel->setAccessoryView(accessory);
    Names listed;
    onPanel([&](ui::testing::Driver& d) {
        listed = panel->listed();
        d.key("\r");  // Return presses OK: nothing selected, so the folder shown is the choice
    });
    EXPECT_EQ(panel->runModal(), ui::kOKButton);
    // With files not choosable, c.wav stays in the list but is disabled, while the folder stays
    // enabled.
    EXPECT_EQ(listed, (Names{"c.wav (off)", "Inner/"}));
    EXPECT_EQ(panel->filenames(), (Names{fs::weakly_canonical(tree.root / "Folder").string()}));

    auto* list = ui::testing::Finder::byType<ui::ScrollView>(panel.get());
    ASSERT_TRUE(list);
    const Rect a = accessory->frame();
    // y grows upwards here, so lying below the list means that the accessory's top edge is at or
    // under the list's bottom edge, and its own bottom edge is at or above the top of the OK
    // button.
    EXPECT_LE(a.maxY(), list->frame().minY());
    EXPECT_GE(a.minY(), byAction("ok:")->frame().maxY());
    EXPECT_EQ(accessory->superview(), panel->contentView());
}

TEST_F(UiOpenPanel, NewFolderMakesAFolderInTheFolderShown) {
    panel->setDirectory(tree / "Folder");
    ui::View* newFolder = byAction("newFolder:");
    ASSERT_TRUE(newFolder);
    onPanel([&](ui::testing::Driver& d) {
        EXPECT_FALSE(newFolder->isHidden());
        d.click(panel.get(), centre(newFolder));
        // Escape ends the session with Cancel, yet the folder made by the click before it stays on
        // disk and in the list.
        d.key(std::string(1, ui::kEscapeCharacter));
    });
    EXPECT_EQ(panel->runModal(), ui::kCancelButton);
    EXPECT_TRUE(fs::is_directory(tree.root / "Folder" / "untitled folder"));
    EXPECT_EQ(panel->listed(), (Names{"c.wav", "Inner/", "untitled folder/"}));
}

}  // namespace
