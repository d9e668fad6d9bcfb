// The folder and sound pickers on a real folder tree, with the volume fake standing in for
// removable, unmountable, network and unreadable volumes: what each lists and enables, the OK
// button's title and state, the free-space check on OK, and the sound picker's type choices.
#include "ui/module/settings/folder_open_dialog.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "platform/ui/button.h"
#include "ui/controls/no_focus_controls.h"
#include "ui/controls/pop_up_buttons.h"
#include "ui/module/settings/sound_open_dialog.h"
#include "ui/module/settings/testing/scanner_fixture.h"

namespace {

using namespace uim::settings;
using namespace uim::settings::testing;
using Names = std::vector<std::string>;

// Keeps the panel's own order, so comparisons with a Names list check sorting as well as content.
Names names(const ui::OpenPanel& panel) {
    Names out;
    for (const auto& item : panel.items()) out.push_back(item.name);
    return out;
}

// Adds four special folders to the fixture's tree and marks each one in the volume fake, so that
// an ordinary directory behaves like a disk of that kind.
class uim_pickers : public ScannerTabTest {
protected:
    void SetUp() override {
        ScannerTabTest::SetUp();
        tree = std::make_unique<Tree>(std::filesystem::path(scratch.path()) / "tree");
        for (const char* folder : {"usb", "media", "nfs", "unread"})
            std::filesystem::create_directories(tree->root / folder);
        // The fake is keyed by the full path of the folder. "usb" is removable but not unmountable
        // and "media" the reverse, so each flag is tested by itself.
        volumes->facts_[tree->path("usb")] = VolumeFacts{true, false};
        volumes->facts_[tree->path("media")] = VolumeFacts{false, true};
        volumes->network.push_back(tree->path("nfs"));
        volumes->unreadable.push_back(tree->path("unread"));
    }
    // Runs the folder picker modally on "plain" and returns its result code. The steps queued with
    // then() must be in place before this call, because runModal returns only once a step has
    // ended the panel. The initial -1 shows up if the panel never ran.
    int runFolder(bool checkFree) {
        int code = -1;
        runScript([&] {
            // Held in the fixture rather than in a local, so that the queued steps can reach the
            // panel and the test can still read it after the run.
            folder = std::make_shared<ZEZ1800_FolderOpenDialog>();
            folder->setCanChooseFiles(false);
            folder->setCanChooseDirectories(true);
            folder->setCheckFreeSize(checkFree);
            folder->setDirectory(tree->path("plain"));
            code = folder->runModal();
        });
        return code;
    }
    // Declared before tree, so it is destroyed after it: members go in reverse order, and the
    // folder holding the tree outlasts the Tree object.
    ql_testing::TempFolder scratch{"uim-pickers"};
    std::unique_ptr<Tree> tree;
    std::shared_ptr<ZEZ1800_FolderOpenDialog> folder;
};

TEST_F(uim_pickers, TheFolderPickerOffersOnlyUsableFoldersAndDisablesOkOnTheOthers) {
    then([this] {
        EXPECT_EQ(folder->title(), "PREF_CAPTION_SELECT_FOLDER");
        ASSERT_TRUE(folder->okButton());
        EXPECT_EQ(folder->okButton()->title(), "PREF_BTN_CHOOSE");
        EXPECT_TRUE(folder->okButton()->isEnabled());
        EXPECT_TRUE(folder->canCreateDirectories());
        folder->setDirectory(tree->root.string());
    });
    // The root was opened at the end of the previous step; its listing is read in this one.
    then([this] {
        EXPECT_EQ(names(*folder), (Names{"locked", "plain", "sounds"}))
            << "no link, burn folder, package, removable, unmountable, network or unreadable volume";
        EXPECT_EQ(folder->selectPath(), tree->root.string());
        // Moves straight into folders that the list hides. A hidden folder can still become the
        // current directory, so OK has to follow the directory and not just the listing.
        for (const char* unusable : {"usb", "media", "nfs", "unread", "x.fpbf", "x.app"}) {
            folder->setDirectory(tree->path(unusable));
            EXPECT_FALSE(folder->okButton()->isEnabled()) << unusable;
        }
        folder->setDirectory(tree->path("sounds"));
        EXPECT_TRUE(folder->okButton()->isEnabled());
        // Calls the delegate method directly with an empty path: OK goes off, while selectPath
        // still holds "sounds" from the move before.
        folder->panelDirectoryDidChange(folder.get(), "");
        EXPECT_FALSE(folder->okButton()->isEnabled()) << "no path: OK off, the shown folder kept";
        EXPECT_EQ(folder->selectPath(), tree->path("sounds"));
        EXPECT_FALSE(folder->panelShouldEnableURL(folder.get(), "http://host/x"));
        // A file URL without a path is refused just like one of another scheme.
        EXPECT_FALSE(folder->panelShouldEnableURL(folder.get(), "file://"));
        EXPECT_TRUE(folder->panelShouldEnableURL(folder.get(), "file://" + tree->path("plain")));
        EXPECT_FALSE(folder->panelShouldShowFilename(folder.get(), tree->path("sounds/a.wav"))) << "files never";
        folder->cancel(nullptr);
    });
    EXPECT_EQ(runFolder(false), ui::kCancelButton);
}

TEST_F(uim_pickers, OkRefusesAVolumeBelowTenMebibytesAndStaysOpen) {
    // One byte short of the limit, 10485759, must be refused. Further down the same folder gets
    // exactly 10485760 and is accepted, which pins the comparison as strictly less.
    volumes->free[tree->path("plain")] = kMinimumFreeBytes - 1;
    // The click brings up a message before control returns, so this step is queued with
    // thenMessage; the following step then finds the panel still modal.
    thenMessage([this] { click(folder->okButton()); });
    then([this] {
        EXPECT_EQ(messages, std::vector<int>{kMessageTooLittleSpace});
        EXPECT_EQ(modal(), folder.get()) << "the panel stays open";
        volumes->free[tree->path("plain")] = kMinimumFreeBytes;
        click(folder->okButton());
    });
    EXPECT_EQ(runFolder(true), ui::kOKButton);
    EXPECT_EQ(folder->filenames(), Names{tree->path("plain")});
}

TEST_F(uim_pickers, WithoutTheCheckASmallVolumeIsAccepted) {
    // One free byte would fail the check if it ran, so acceptance without a message proves that
    // the flag switches it off.
    volumes->free[tree->path("plain")] = 1;
    then([this] { click(folder->okButton()); });
    EXPECT_EQ(runFolder(false), ui::kOKButton);
    EXPECT_TRUE(messages.empty());
}

// The cancel button comes first in the tree and the OK button sits one level deeper, so the search
// must pass over the wrong action and then descend. Before the inner view is attached the answer
// is null.
TEST_F(uim_pickers, SearchOkButtonFindsTheOkActionDepthFirst) {
    auto root = std::make_shared<ui::View>(ui::Rect(0, 0, 100, 100));
    auto other = std::make_shared<ui::Button>(ui::Rect());
    other->setAction({"cancel:", [](ui::Responder*) {}});
    auto inner = std::make_shared<ui::View>(ui::Rect());
    auto ok = std::make_shared<ui::Button>(ui::Rect());
    ok->setAction({"ok:", [](ui::Responder*) {}});
    root->addSubview(other);
    EXPECT_EQ(ZEZ1800_FolderOpenDialog::searchOkButton(root.get()), nullptr);
    inner->addSubview(ok);
    root->addSubview(inner);
    EXPECT_EQ(ZEZ1800_FolderOpenDialog::searchOkButton(root.get()), ok.get());
    EXPECT_EQ(ZEZ1800_FolderOpenDialog::searchOkButton(nullptr), nullptr);
}

TEST_F(uim_pickers, TheSoundChoicesFilterByExactExtension) {
    const bool root = ::geteuid() == 0;  // permissions do not bind the superuser: f.wav is readable then
    const Names unreadable = root ? Names{"f.wav"} : Names{};
    // Adds f.wav just before the last entry, "more", where the sorted listing puts it. For the
    // superuser case 0 becomes a.wav, c.mid, d.mp3, f.wav, more; for other users the list stays as
    // written.
    const auto with = [&](Names n, bool f) {
        if (f && root) n.insert(n.end() - 1, "f.wav");
        return n;
    };
    // b.WAV is missing from choices 0 and 2 because the extension is matched with its case. Values
    // 4 and -1 are outside the four choices and filter nothing, so e.txt and f.wav appear too.
    const std::pair<int, Names> cases[] = {
        {0, with({"a.wav", "c.mid", "d.mp3", "more"}, true)},
        {1, {"c.mid", "more"}},
        {2, with({"a.wav", "more"}, true)},
        {3, {"d.mp3", "more"}},
        {4, {"a.wav", "b.WAV", "c.mid", "d.mp3", "e.txt", "f.wav", "more"}},
        {-1, {"a.wav", "b.WAV", "c.mid", "d.mp3", "e.txt", "f.wav", "more"}},
    };
    auto sound = std::make_shared<ZEZ1800_SoundOpenDialog>();
    EXPECT_EQ(sound->popup()->indexOfSelectedItem(), 0) << "all sound types first";
    sound->setDirectory(tree->path("sounds"));
    for (const auto& [index, shown] : cases) {
        SCOPED_TRACE(index);
        // The popup has just four items, so 0 to 3 are chosen through it as a user would, while 4
        // and -1 have to be set directly.
        if (index >= 0 && index < 4) {
            sound->popup()->selectItemAtIndex(index);
            sound->changeFileTypePopup();
        } else {
            sound->setFileType(index);
            sound->validateVisibleColumns();
        }
        EXPECT_EQ(names(*sound), shown);
    }
    sound->setFileType(0);
    sound->setDirectory(tree->root.string());
    sound->validateVisibleColumns();
    // Unlike the folder picker, this one keeps the link and the removable, unmountable, network
    // and unreadable folders; x.app is left out.
    EXPECT_EQ(names(*sound), (Names{"link", "locked", "media", "nfs", "plain", "sounds", "unread", "usb", "x.fpbf"}))
        << "folders stay, packages go";
    EXPECT_TRUE(sound->canChooseFiles());
    EXPECT_FALSE(sound->canChooseDirectories());
    EXPECT_FALSE(sound->allowsMultipleSelection());
    EXPECT_TRUE(sound->canCreateDirectories());
}

TEST_F(uim_pickers, TheAccessoryViewHoldsTheLabelAndTheFourChoices) {
    auto sound = std::make_shared<ZEZ1800_SoundOpenDialog>();
    ASSERT_EQ(sound->accessoryView(), sound->fileTypeView());
    const auto& subviews = sound->fileTypeView()->subviews();
    ASSERT_EQ(subviews.size(), 2u);
    auto* label = dynamic_cast<ui::TextField*>(subviews[0].get());
    ASSERT_TRUE(label);
    EXPECT_EQ(label->stringValue(), "PREF_LABEL_FILETYPE");
    // The label's width depends on its text and font, so the expected layout is computed from it:
    // the popup starts 10 after the label and is 250 wide, which makes the whole view w + 260.
    const double w = label->frame().width();
    EXPECT_EQ(label->frame(), ui::Rect(0, 9, w, 17));
    EXPECT_EQ(sound->popup()->frame(), ui::Rect(w + 10, 5, 250, 26));
    EXPECT_EQ(sound->fileTypeView()->frame().size, (ui::Size{w + 260, 40}));
    EXPECT_EQ(sound->popup()->itemTitles(),
              (Names{"SOUND_FILETYPE0", "SOUND_FILETYPE1", "SOUND_FILETYPE2", "SOUND_FILETYPE3"}));
}

}  // namespace
