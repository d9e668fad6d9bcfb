// The favourite list: a full group, the Add checks in their order with their messages, names
// trimmed and compared, the proposed name, groups by image source, indexes, the save note, what
// an entry holds, the column width, the closing window, and the file through Save and Cancel.
#include "ui/module/settings/favorite_dialog.h"

#include <sys/stat.h>
#include <unistd.h>

#include <optional>

#include "platform/ui/cell.h"
#include "platform/ui/text_metrics.h"
#include "ui/module/models/preference_info.h"
#include "ui/module/settings/testing/list_fixtures.h"
#include "ui/module/settings/testing/list_opener.h"
#include "ui/module/views/advanced/adv_fields.h"

namespace {

using namespace namedlist::testing;
namespace fs = std::filesystem;

// Holds everything the dialog points to, such as crops, template crop, preferences and scanner
// information, because the dialog does not own them. The base fixture provides the folder, the
// queued answers and the messages shown.
class uim_favorite : public ListDialogTest {
protected:
    fs::path file() const { return folder / "Favorite.xml"; }
    // A dialog on the folder's file, built and shown as the opener does, outside its modal loop.
    std::shared_ptr<ZEZ1800_FavoriteDialog> open(std::int32_t imageSource = 0, bool ver1700 = true) {
        // The dialog receives a bare pointer, so the fixture keeps the object alive.
        scanner = scannerInfo(ver1700);
        // The path is the folder with its trailing slash; the dialog adds the file name from its
        // traits, which gives the path file() returns.
        auto d = ZEZ1800_FavoriteDialog::initWithCropList(&crops, templateCrop.get(), &prefs, folder.string() + "/",
                                                          reserved, scanner.get());
        // Before createFavoriteDialog(), since the list is built from the group this selects.
        d->setImageSource(imageSource);
        d->createFavoriteDialog();
        d->setInitSetting();
        d->setShowSaveMsg(showNote, false);
        d->showFavoriteDialog();
        // Fixes the time of day from which new indexes are made: 12:00:00 and 500 ms gives
        // 120000500. Tests can then name the exact index they expect.
        d->setClockForTesting([] { return namedlist::TimeOfDay{12, 0, 0, 500}; });
        return d;
    }
    // Types a name and presses Add. The answers are queued first because the messages come up
    // during the click; replacing the queue also drops answers left from an earlier step.
    void add(ZEZ1800_FavoriteDialog& d, const std::string& name, std::deque<Answer> a = {}) {
        answers = std::move(a);
        enterName(d, name);
        click(d.addButton());
    }
    // Counts by content, since p is a std::string, so a test can check that a post came exactly
    // once or not at all.
    int posted(const char* name) {
        int n = 0;
        for (const auto& p : posts) n += p == name;
        return n;
    }
    void SetUp() override {
        // The base fixture is set up first, before anything is registered on top of it.
        ListDialogTest::SetUp();
        // Only the two outcome posts are recorded; those of the single buttons do not appear in
        // posts.
        for (const char* name : {kFavoriteDialogSavePost, kFavoriteDialogCancelPost})
            ns::NotificationCenter::defaultCenter().addObserver(
                this, name, nullptr, [this](const ns::Notification& n) { posts.push_back(n.name); });
    }

    namedlist::CropList crops;
    // The number passed to crop() shows up in its values, which lets a test tell which crop was
    // used: crop(2) has resolution 102 and threshold 12.
    std::shared_ptr<ZEZ1800_CropInfo> templateCrop = crop(90);
    ZEZ1800_PreferenceInfo prefs;
    std::vector<std::string> reserved = {"Current Setting", "Default Setting", "Add/Delete..."};
    std::shared_ptr<ZEZ1800_UIScannerInfo> scanner;
    bool showNote = true;
    std::vector<std::string> posts;
};

// Ten platen entries reach the limit. The eleventh entry belongs to the film group, so the file
// holds more than ten without the platen list going beyond its limit.
std::vector<cf::Value> fullPlaten() {
    std::vector<cf::Value> v;
    for (int i = 1; i <= 10; ++i) v.emplace_back(favoriteEntry("Fav " + std::to_string(i), i, 0));
    v.emplace_back(favoriteEntry("Film", 11, 1));
    return v;
}

// Checks that a full group selects its last entry on opening, refuses a new name with one message
// and still accepts an overwrite.
TEST_F(uim_favorite, AFullGroupOpensOnItsLastEntryAndRefusesANewName) {
    writeList(file(), fullPlaten());
    auto d = open();
    EXPECT_EQ(d->nameField()->getStringValue(), "Fav 10");
    EXPECT_EQ(d->listView()->selectedRow(), 9);
    EXPECT_TRUE(d->deleteButton()->getPushBT()->isEnabled());
    add(*d, "Brand new");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], "The list is full. You can save up to 10 settings.");
    EXPECT_EQ(listed(*d).size(), 10u);
    // A refused name changes nothing, so there is nothing to save.
    EXPECT_FALSE(d->saveButton()->getPushBT()->isEnabled());
    // -1 means that nothing has been added or overwritten since the dialog opened.
    EXPECT_EQ(d->getLastAddIndex(), -1);
    // An existing name in another case is still an overwrite, full or not.
    add(*d, "FAV 3", {{true}});
    EXPECT_EQ(shown.back(), "\"FAV 3\" already exists. Do you want to replace it?");
    // Row 2 held "Fav 3"; the overwrite takes over the typed spelling but leaves the index at 3.
    EXPECT_EQ(listed(*d)[2], "FAV 3");
    EXPECT_EQ(d->getLastAddIndex(), 3);
    EXPECT_EQ(d->listView()->selectedRow(), 9) << "a full group keeps its last row selected";
}

// Runs the same overwrite with OK and with Cancel. "ABC" meets "abc" because list names are
// compared without regard to case.
TEST_F(uim_favorite, AnOverwriteKeepsIndexAndPlaceAndCancelKeepsAll) {
    struct Row {
        bool ok;
        std::vector<std::string> names;
        std::int32_t lastAdd;
    } rows[] = {{true, {"first", "ABC", "last"}, 7}, {false, {"first", "abc", "last"}, -1}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.ok ? "OK" : "Cancel");
        // Written anew for each row, so both start from the same three entries.
        writeList(file(), {favoriteEntry("first", 1, 0), favoriteEntry("abc", 7, 0), favoriteEntry("last", 9, 0)});
        shown.clear();
        auto d = open();
        add(*d, "ABC", {{r.ok}});
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(listed(*d), r.names);
        EXPECT_EQ(d->getLastAddIndex(), r.lastAdd);
        // The index stays 7 in both rows; only the name and the last-add index depend on the
        // answer.
        EXPECT_EQ(d->group(0)[1].getIndex(), 7);
        EXPECT_EQ(d->saveButton()->getPushBT()->isEnabled(), r.ok);
    }
}

// Reserved names are compared with case, unlike names in the list: "Default Setting" is refused,
// "default setting" is accepted.
TEST_F(uim_favorite, NamesAreTrimmedAndReservedNamesComparedExactly) {
    auto d = open();
    struct Row {
        std::string typed;
        std::string stored;  // empty: refused
        // How many messages the attempt brings up: one for a refusal, none for an accepted name.
        std::size_t messages;
    } rows[] = {
        {"Default Setting", "", 1},
        {"default setting", "default setting", 0},
        {"  my  name\xE3\x80\x80 ", "my  name", 0},
        {"\xE3\x80\x80"
         "Default Setting\t",
         "", 1},  // trimmed first, then refused
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.typed);
        shown.clear();
        // The rows share one dialog and the list grows from row to row, so the comparison is with
        // the list just before this attempt.
        const auto before = listed(*d);
        add(*d, r.typed);
        EXPECT_EQ(shown.size(), r.messages);
        if (r.stored.empty()) {
            EXPECT_EQ(listed(*d), before);
            EXPECT_EQ(d->nameField()->getStringValue(), r.typed) << "a refused name stays as typed";
        } else {
            // Blanks inside a name stay: "my  name" keeps its two spaces, only the ends are
            // trimmed.
            EXPECT_EQ(listed(*d).back(), r.stored);
        }
    }
    if (!shown.empty()) {
        EXPECT_EQ(shown.back(), "\"Default Setting\" is a reserved name. Enter another name.");
    }
    // Nothing is left of this after trimming, so Add is disabled and the list cannot be edited
    // with it.
    enterName(*d, " \xE3\x80\x80\t");
    EXPECT_FALSE(d->addButton()->getPushBT()->isEnabled());
    EXPECT_FALSE(d->isEditPossible());
    enterName(*d, " x ");
    EXPECT_TRUE(d->addButton()->getPushBT()->isEnabled());
}

// The proposal starts with the plain name and then counts from 2. Here the plain name and number 2
// are taken in another case, while number 3 exists only in a film group, so 3 is proposed.
TEST_F(uim_favorite, TheProposedNameSkipsNamesTakenInAnyCase) {
    writeList(file(), {favoriteEntry("new setting", 1, 0), favoriteEntry("NEW SETTING-2", 2, 0),
                       favoriteEntry("New Setting-3", 3, 1)});
    auto d = open();
    EXPECT_EQ(d->nameField()->getStringValue(), "New Setting-3") << "the film group's names do not count";
    add(*d, d->nameField()->getStringValue());
    // Adding the proposal takes it, so the field moves on to the next free number.
    EXPECT_EQ(d->nameField()->getStringValue(), "New Setting-4");
}

// Names need to be unique only within a group, indexes across all groups.
TEST_F(uim_favorite, GroupsFollowTheImageSourceAndIndexesAreUniqueOverAll) {
    // 120000500 is the index the fixed clock would give, so the first add runs into a taken
    // number. The codes 3 and 4 also check that the second code of each film group is sorted
    // correctly.
    writeList(file(),
              {favoriteEntry("Mine", 120000500, 0), favoriteEntry("neg", 120000501, 3), favoriteEntry("pos", 7, 4)});
    auto d = open(1);
    EXPECT_EQ(listed(*d), std::vector<std::string>({"neg"}));
    add(*d, "Mine");
    add(*d, "Other");
    EXPECT_TRUE(shown.empty()) << "a name of another group is free here";
    ASSERT_EQ(d->group(1).size(), 3u);
    // The same millisecond: past both file indexes, then consecutive.
    EXPECT_EQ(d->group(1)[1].getIndex(), 120000502);
    // The clock has not moved, so the second add has to pass the index just given out as well.
    EXPECT_EQ(d->group(1)[2].getIndex(), 120000503);
    EXPECT_EQ(d->getLastAddIndex(), 120000503);
    // Code 7 belongs to no group: the list is empty although the file has three entries.
    auto none = open(7);
    EXPECT_TRUE(listed(*none).empty());
    add(*none, "Lost");
    EXPECT_TRUE(listed(*none).empty()) << "no group, nothing added";
}

// Covers a refused and a confirmed deletion, with a name that would disturb the messages if it
// were used as a format string.
TEST_F(uim_favorite, DeletingAsksAndForgetsTheLastAdd) {
    writeList(file(), {favoriteEntry("%@%s", 1, 0)});
    auto d = open();
    add(*d, "Added");
    const std::int32_t added = d->getLastAddIndex();
    ASSERT_GT(added, 0);
    // Selecting a row puts its name into the field.
    d->listView()->selectRow(0, false);
    EXPECT_EQ(d->nameField()->getStringValue(), "%@%s");
    answers = {{false}};
    click(d->deleteButton());
    EXPECT_EQ(shown.back(), "Do you want to delete \"%@%s\"?") << "a name is an argument, never a format";
    EXPECT_EQ(listed(*d).size(), 2u);
    // The same name in the replace message. It is declined, so both entries are still there for
    // the deletion below.
    add(*d, "%@%s", {{false}});
    EXPECT_EQ(shown.back(), "\"%@%s\" already exists. Do you want to replace it?");
    // Row 1 is "Added", the entry whose index was remembered as the last add.
    d->listView()->selectRow(1, false);
    answers = {{true}};
    click(d->deleteButton());
    EXPECT_EQ(listed(*d), std::vector<std::string>({"%@%s"}));
    // The remembered index is reset with its entry, so the dialog does not report an entry that is
    // gone.
    EXPECT_EQ(d->getLastAddIndex(), -1);
    // After the deletion no row is selected, which disables Delete and brings the proposed name
    // back into the field.
    EXPECT_FALSE(d->deleteButton()->getPushBT()->isEnabled());
    EXPECT_EQ(d->nameField()->getStringValue(), "New Setting");
}

// The note needs more than one crop and has to be switched on. Ticking it switches it off only
// together with OK: in the last row it is ticked but cancelled, so nothing is added and the note
// stays on.
TEST_F(uim_favorite, TheSaveNoteShowsOnlyWithSeveralCropsWhileItIsOn) {
    struct Row {
        int crops;
        bool noteOn, thumbnails;
        // First whether the note is confirmed, then whether its box is ticked.
        Answer answer;
        bool shownNote, added, stillOn;
    } rows[] = {
        {1, true, false, {}, false, true, true},
        {3, false, false, {}, false, true, false},
        {3, true, false, {true, false}, true, true, true},
        {3, true, true, {true, true}, true, true, false},
        {2, true, false, {false, true}, true, false, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.crops) + (r.noteOn ? " on" : " off"));
        crops.clear();
        // Only the first crop has the focus, so it is the number of crops, not of focused ones,
        // that brings up the note.
        for (int i = 0; i < r.crops; ++i) crops.push_back(crop(i, i == 0));
        notes.clear();
        showNote = r.noteOn;
        auto d = open();
        // Set again because open() passes false for the second argument, which selects the text of
        // the note.
        d->setShowSaveMsg(r.noteOn, r.thumbnails);
        add(*d, "Noted", {r.answer});
        EXPECT_EQ(notes.size(), r.shownNote ? 1u : 0u);
        if (r.shownNote) {
            EXPECT_EQ(notes[0], text(r.thumbnails ? "1604" : "1605", "Message"));
        }
        EXPECT_EQ(listed(*d).size(), r.added ? 1u : 0u);
        EXPECT_EQ(d->getShowSaveMsg(), r.stillOn);
    }
}

// The choice in the note is returned to the opener even if the dialog is cancelled, while the
// added entry is dropped with the dialog.
TEST_F(uim_favorite, ATickedNoteReachesTheOpenerAfterCancelAndTheFileStays) {
    writeList(file(), {favoriteEntry("Old", 1, 0), favoriteEntry("Neg", 2, 1)});
    const std::string before = readFile(file());
    FavoriteOpening o;
    o.folder = folder.string() + "/";
    // Two crops, because a single one would not bring up the note.
    o.crops = {crop(1, true), crop(2)};
    o.scanner = scannerInfo(true);
    const OpenerResult r =
        openFavorites(driver, o, dialogWindow, [this](ui::testing::Driver& drv, ZEZ1800_FavoriteDialog& d) {
            enterName(d, "Another");
            // The inner callback runs while the dialog is still open, so the captured pointer is
            // valid there.
            ZEZ1800_FavoriteDialog* dialog = &d;
            // The note: ticked, OK; then Cancel of the dialog.
            answers = {{true, true,
                        [dialog](ui::testing::Driver& dd) { press(dd, dialog->cancelButton()->getPushBT().get()); }}};
            press(drv, d.addButton()->getPushBT().get());
        });
    EXPECT_FALSE(r.saved);
    // 0 tells the opener that no entry was chosen.
    EXPECT_EQ(r.selected, 0);
    EXPECT_FALSE(r.showSaveMsg);
    // Compares the text of the whole file, so even a rewrite with the same entries in another form
    // would show.
    EXPECT_EQ(readFile(file()), before);
}

// Sends one value of each kind through the opener and reads it back from the file: crop,
// preferences, tone setting, open states, message flags and output size.
TEST_F(uim_favorite, AnAddedFavouriteHoldsTheFocusCropPreferencesAndStates) {
    // Two crops have the focus and the second one counts, which is why resolution 102 is expected
    // below. Its colour mode is 1.
    crops = {crop(1, true), crop(2, true, false, 0, 1), crop(3)};
    // Different settings for two colour modes: 2 in the entry proves that mode 1 of the crop was
    // looked up, not mode 3.
    prefs.setColorSetting(1, 2);
    prefs.setColorSetting(3, 1);
    prefs.setLampTime(33);
    FavoriteOpening o;
    o.folder = folder.string() + "/";
    o.crops = crops;
    o.preferences = prefs;
    o.scanner = scannerInfo(true);
    // Does two things: with three crops it keeps the note from interrupting the add, and the entry
    // has to store the flag as off.
    o.showSaveMsg = false;
    o.toneSettingNo = 77;
    o.toneSettingTitle = "Warm";
    o.toneBCOpen = false;
    o.exposureOpen = true;
    o.scanSettingOpen = true;
    o.highQuality = true;
    o.calibrationOpen = true;
    // The flags follow the argument order of setMessageState_BookCorrect(): the first is the book
    // correction message, the sixth the tab change message.
    o.messageFlags[0] = false;
    o.messageFlags[5] = false;
    o.outputSizeName = "Card";
    o.outputRotated = true;
    o.dialogState = cf::Dictionary();
    o.dialogState.set("ColorBalance", true);
    const OpenerResult r = openFavorites(driver, o, dialogWindow, [](ui::testing::Driver&, ZEZ1800_FavoriteDialog& d) {
        // Calls the button actions directly instead of clicking, since the content of the entry is
        // what matters here.
        enterName(d, "Full");
        d.AddBtnOn();
        d.SaveClose();
    });
    ASSERT_TRUE(r.saved);
    const auto entries = readList(file());
    ASSERT_EQ(entries.size(), 1u);
    const ZEZ1800_FavoriteSetting e(entries[0]);
    // The opener gets the index of the entry, not its row.
    EXPECT_EQ(r.selected, e.getIndex());
    EXPECT_EQ(e.getResolution(), 102) << "the last focused crop";
    EXPECT_EQ(e.getColorMode(), 1);
    EXPECT_EQ(e.getThreshold(), 12);
    EXPECT_EQ(e.getColorBalance().cyanRed, 2);
    EXPECT_EQ(e.getColorSetting(), 2) << "the colour setting of the crop's colour mode";
    EXPECT_EQ(e.getLampTime(), 33);
    EXPECT_EQ(e.getToneSettingNo(), 77);
    EXPECT_EQ(e.getToneSettingName(), "Warm");
    EXPECT_FALSE(e.getToneBC_OpenState());
    EXPECT_TRUE(e.getExposureOpen() && e.getScanSettingOpen() && e.getHighQualityMode() && e.getCalibrationOpen());
    EXPECT_FALSE(e.getShowBookCorrectMessage());
    EXPECT_FALSE(e.getShowChangeTabMessage());
    EXPECT_FALSE(e.getShowSaveFavoriteMessage());
    EXPECT_EQ(e.getOutputSizeName(), "Card");
    EXPECT_TRUE(e.getOutputSizeRotated());
    EXPECT_TRUE(e.getDialogState().get("ColorBalance").boolValue());
}

// open() calls none of the setters for tone setting, messages and output size, so fill() skips
// these parts and the old entry's values have to remain.
TEST_F(uim_favorite, AnOverwriteKeepsWhatWasNotHandedOver) {
    ZEZ1800_FavoriteSetting old(5, "Keep");
    old.setToneSettingNo(12);
    old.setToneSettingName("Cool");
    old.setShowBookCorrectMessage(false);
    old.setOutputSizeName("Photo");
    writeList(file(), {old.getDictionary()});
    crops = {crop(4, true)};
    auto d = open(0, false);  // an older model: no flags, no output size handed over
    // Differs from "Keep" only in case, so it asks to replace the entry and index 5 is kept.
    add(*d, "keep", {{true}});
    click(d->saveButton());
    const ZEZ1800_FavoriteSetting e(readList(file()).at(0));
    EXPECT_EQ(e.getName(), "keep");
    EXPECT_EQ(e.getIndex(), 5);
    // Resolution 104 comes from crop 4, which shows that the crop's values were renewed while the
    // rest stayed.
    EXPECT_EQ(e.getResolution(), 104);
    EXPECT_EQ(e.getToneSettingNo(), 12);
    EXPECT_EQ(e.getToneSettingName(), "Cool");
    EXPECT_FALSE(e.getShowBookCorrectMessage());
    EXPECT_EQ(e.getOutputSizeName(), "Photo");
}

// Mixes the groups in the file and adds elements the dialog cannot sort: codes 5 and 99 and a
// plain string.
TEST_F(uim_favorite, SaveWritesTheGroupsInOrderAndKeepsForeignEntries) {
    cf::Dictionary odd = favoriteEntry("Five", 50, 5);
    // A key the dialog does not know; it survives only if the element is written back as it was
    // read.
    odd.set("Extra", "kept");
    writeList(file(), {favoriteEntry("P1", 1, 0), favoriteEntry("N1", 2, 1), favoriteEntry("P2", 3, 0), odd,
                       favoriteEntry("Pos", 4, 2), favoriteEntry("NN", 99, 99), cf::Value("stray")});
    auto d = open(2);
    add(*d, "Pos2");
    click(d->saveButton());
    EXPECT_EQ(posted(kFavoriteDialogSavePost), 1);
    const auto root = cf::readPlistFile(file().string());
    ASSERT_TRUE(root);
    const cf::Array all = root->array();
    // Seven elements were read and one was added.
    ASSERT_EQ(all.size(), 8u);
    EXPECT_EQ(all.at(7).stringValue(), "stray");
    std::vector<cf::Dictionary> dicts;
    // The last element is the string, so only the first seven can be read as dictionaries.
    for (std::size_t i = 0; i < 7; ++i) dicts.push_back(all.at(i).dictionary());
    EXPECT_EQ(namesOf(dicts), std::vector<std::string>({"P1", "P2", "N1", "Pos", "Pos2", "Five", "NN"}));
    EXPECT_EQ(dicts[5], odd) << "an entry of no group is written back untouched";
}

TEST_F(uim_favorite, AnUnreadableFileIsKeptBeforeTheFirstSave) {
    // Ends in the middle of an entry, so the file cannot be parsed and the list opens empty.
    const std::string broken = "<?xml version=\"1.0\"?><plist version=\"1.0\"><array><dict><key>Name</key>";
    writeFile(file(), broken);
    auto d = open();
    EXPECT_TRUE(listed(*d).empty());
    add(*d, "Fresh");
    click(d->saveButton());
    int copies = 0;
    // Looks for names that begin with the given text, as the rest of the copy's name is not fixed.
    // The copy must hold the broken text unchanged.
    for (const auto& e : fs::directory_iterator(folder))
        if (e.path().filename().string().rfind("Favorite.xml.unreadable-", 0) == 0) {
            ++copies;
            EXPECT_EQ(readFile(e.path()), broken);
        }
    // One copy, and the real file then holds only the new entry.
    EXPECT_EQ(copies, 1);
    EXPECT_EQ(namesOf(readList(file())), std::vector<std::string>({"Fresh"}));
}

// A save that fails must leave the old file, the open dialog and the edits as they were, so that a
// second try can succeed.
TEST_F(uim_favorite, AFailedSaveSaysSoAndKeepsTheDialogOpen) {
    enum class Fault { FullDisk, ReadOnlyFolder };
    for (const Fault fault : {Fault::FullDisk, Fault::ReadOnlyFolder}) {
        SCOPED_TRACE(fault == Fault::FullDisk ? "full disk" : "read-only folder");
        if (fault == Fault::ReadOnlyFolder && ::geteuid() == 0) continue;  // permissions do not bind root
        writeList(file(), {favoriteEntry("Old", 1, 0)});
        const std::string before = readFile(file());
        shown.clear();
        // posted() counts over the whole list, so posts from the first fault would spoil the count
        // for the second.
        posts.clear();
        auto d = open();
        add(*d, "New");
        {
            // An optional, so that the full disk exists only for that fault and ends with the
            // block, before the second try.
            std::optional<FullDisk> full;
            if (fault == Fault::FullDisk)
                full.emplace();
            else
                fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
            click(d->saveButton());
            // Gives write access back before the file is read and saved again. For the full disk
            // this changes nothing.
            fs::permissions(folder, fs::perms::owner_all);
        }
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(shown.back(), "Favorite.xml could not be saved.");
        EXPECT_EQ(posted(kFavoriteDialogSavePost), 0);
        EXPECT_TRUE(d->getWindow()->isVisible());
        EXPECT_TRUE(d->saveButton()->getPushBT()->isEnabled());
        EXPECT_EQ(readFile(file()), before);
        // The same dialog, without adding again: "New" must still be in its list.
        click(d->saveButton());
        EXPECT_EQ(posted(kFavoriteDialogSavePost), 1) << "the edits were kept for the next try";
        EXPECT_EQ(namesOf(readList(file())), std::vector<std::string>({"Old", "New"}));
    }
}

// The width follows the widest name: 250 gives a column of 260 for the newer scanner and 270 for
// the older one, while 180 gives 190 for both.
TEST_F(uim_favorite, TheColumnFitsTheWidestNameByGeneration) {
    writeList(file(), {favoriteEntry("short", 1, 0), favoriteEntry("wide", 2, 0)});
    // The shared metrics object is not owned here, so the pointer gets a deleter that does
    // nothing.
    auto metrics = std::make_shared<ui::OverrideMetrics>(
        std::shared_ptr<ui::TextMetrics>(&ui::TextMetrics::shared(), [](ui::TextMetrics*) {}));
    const ui::Font fieldFont = ZEZ1800_UI_FAV_SetNameTextF().getTextF()->font();
    // A column without a data cell has no font of its own; the field's font is used then.
    const ui::Font cellFont =
        ui::TableColumn("column1").dataCell() ? ui::TableColumn("column1").dataCell()->font() : fieldFont;
    // Both fonts get the same widths, so the result does not depend on which of them is measured.
    for (const ui::Font& f : {fieldFont, cellFont}) {
        metrics->setWidth("short", f, 100);
        metrics->setWidth("wide", f, 250);
    }
    ui::TextMetrics::setShared(metrics);
    EXPECT_EQ(open(0, true)->columnWidth(), 260);
    EXPECT_EQ(open(0, false)->columnWidth(), 270);
    metrics->setWidth("wide", fieldFont, 180);
    metrics->setWidth("wide", cellFont, 180);
    EXPECT_EQ(open(0, true)->columnWidth(), 190);
    EXPECT_EQ(open(0, false)->columnWidth(), 190);
}

// Once the closing flag is set, a click that still arrives must not change the list.
TEST_F(uim_favorite, AClosingWindowDropsQueuedClicks) {
    auto d = open();
    enterName(*d, "Late");
    // The cast succeeds only if the dialog made its own window type.
    auto* w = dynamic_cast<ZEZ1800_FavoriteDlgWindow*>(d->getWindow());
    ASSERT_TRUE(w);
    EXPECT_EQ(w->level(), 11);
    w->setCloseFlg(true);
    click(d->addButton());
    EXPECT_TRUE(listed(*d).empty());
    d->closeFavoriteDialog();
    EXPECT_FALSE(w->isVisible());
}

// Uses driver clicks on the buttons and the opener's own loop, then opens the saved file again.
TEST_F(uim_favorite, TheOpenerSavesANewFavouriteAndFindsItNextTime) {
    FavoriteOpening o;
    o.folder = folder.string() + "/";
    o.scanner = scannerInfo(true);
    o.reserved = reserved;
    const OpenerResult r =
        openFavorites(driver, o, dialogWindow, [](ui::testing::Driver& drv, ZEZ1800_FavoriteDialog& d) {
            enterName(d, "Mine");
            drv.click(d.getWindow(), ui::testing::Finder::centre(d.addButton()->getPushBT().get()));
            // Moves the driver's clock on by one second between the two clicks.
            drv.clock().advance(ns::toDuration(1.0));
            drv.click(d.getWindow(), ui::testing::Finder::centre(d.saveButton()->getPushBT().get()));
        });
    ASSERT_TRUE(r.saved);
    const auto entries = readList(file());
    ASSERT_EQ(namesOf(entries), std::vector<std::string>({"Mine"}));
    EXPECT_EQ(r.selected, entries[0].get("Index").intValue());
    // A second dialog on the same folder, which reads the entry from the file and not from memory.
    auto again = open();
    EXPECT_EQ(listed(*again), std::vector<std::string>({"Mine"}));
}

}  // namespace
