// The tone-setting list: twenty per list, the black-and-white list with its titles and tips and
// only the threshold stored, the colour list taking every non-zero mode, which crop gives the
// values, the tall title, and the file's order.
#include "ui/module/settings/tone_setting_dialog.h"

#include "platform/ui/text_metrics.h"
#include "ui/module/settings/testing/list_fixtures.h"
#include "ui/module/settings/testing/list_opener.h"

namespace {

using namespace namedlist::testing;
namespace fs = std::filesystem;

// Each test writes Tone.xml into the fixture's folder, sets the crops if it needs them, and then
// opens the dialog, which loads the file in its constructor.
class uim_tone : public ListDialogTest {
protected:
    fs::path file() const { return folder / "Tone.xml"; }
    // Follows the order the dialog needs: the mode is chosen before the controls are created, as
    // it decides the list and the texts they show.
    std::shared_ptr<ZEZ1800_ToneSettingDialog> open(std::int32_t colorMode) {
        scanner = scannerInfo(true);
        auto d = ZEZ1800_ToneSettingDialog::initWithCropList(&crops, templateCrop.get(), folder.string() + "/",
                                                             {"Custom", "Add/Delete..."}, scanner.get());
        d->setShowSaveMsg(false, false);
        d->setColorMode(colorMode);
        d->createToneSetDialog();
        d->setInitSetting();
        d->showToneSetDialog();
        return d;
    }
    // The answers are queued before the click, because the message they reply to comes up during
    // it. Leaving them out means no question is expected.
    void add(ZEZ1800_ToneSettingDialog& d, const std::string& name, std::deque<Answer> a = {}) {
        answers = std::move(a);
        enterName(d, name);
        click(d.addButton());
    }

    namedlist::CropList crops;
    // The number given to crop() comes back as its cyanRed value, so 90 in a stored entry shows
    // that the template was used.
    std::shared_ptr<ZEZ1800_CropInfo> templateCrop = crop(90);
    std::shared_ptr<ZEZ1800_UIScannerInfo> scanner;
};

TEST_F(uim_tone, AFullListOpensOnItsTwentiethEntry) {
    std::vector<cf::Value> v;
    for (int i = 1; i <= 20; ++i) v.emplace_back(toneEntry("Tone " + std::to_string(i), i, 2));
    // The file now holds 21 entries, but the colour list only 20: the limit counts per list.
    v.emplace_back(toneEntry("Mono", 21, 0));
    writeList(file(), v);
    auto d = open(2);
    EXPECT_EQ(d->nameField()->getStringValue(), "Tone 20");
    // Rows count from 0, so row 19 is the twentieth entry.
    EXPECT_EQ(d->listView()->selectedRow(), 19);
    EXPECT_TRUE(d->deleteButton()->getPushBT()->isEnabled());
    add(*d, "One more");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], "The list is full. You can save up to 20 settings.");
    auto mono = open(0);
    EXPECT_EQ(listed(*mono), std::vector<std::string>({"Mono"}));
    EXPECT_EQ(mono->nameField()->getStringValue(), "New Setting");
}

TEST_F(uim_tone, BlackAndWhiteHasItsOwnTextsAndStoresOnlyTheThreshold) {
    // Modes 1 and 2 share the colour list, which leaves only "Line art" for the black-and-white
    // dialog.
    writeList(file(), {toneEntry("Grey", 1, 1), toneEntry("Colour", 2, 2), toneEntry("Line art", 3, 0)});
    crops = {crop(5, true, true, 0, 0)};
    auto d = open(0);
    EXPECT_EQ(d->getWindow()->title(), text("TONE_CAPTION_THRESHOLD"));
    EXPECT_EQ(d->listView()->getTitleTxt()->stringValue(), text("TONE_SETLIST_THRESHOLD"));
    EXPECT_EQ(d->addButton()->getPushBT()->toolTip(), text("TT_FAV_TONE_ADJ_ADD_BTN_BW", "ToolTips"));
    EXPECT_EQ(d->listView()->getTableView()->toolTip(), text("TT_FAV_TONE_ADJ_FAVORITE_LIST_BW", "ToolTips"));
    EXPECT_EQ(d->cancelButton()->getPushBT()->toolTip(), text("TT_CURSET_CANCEL_BTN", "ToolTips"));
    EXPECT_TRUE(d->deleteButton()->getPushBT()->toolTip().empty()) << "no tip while disabled";
    EXPECT_EQ(listed(*d), std::vector<std::string>({"Line art"}));
    add(*d, "Grey");
    EXPECT_TRUE(shown.empty()) << "the colour list's names are free here";
    // New entries go to the end of the current list. The threshold of 15 is that of the crop made
    // with 5.
    const ZEZ1800_ToneSetting& e = d->list(0).back();
    EXPECT_EQ(e.getColorMode(), 0);
    EXPECT_EQ(e.getThreshold(), 15);
    EXPECT_EQ(e.getColorBalance(), ZEZ1800_ToneSetting().getColorBalance()) << "colour adjustments stay neutral";
    EXPECT_EQ(e.getToneBC(), ZEZ1800_ToneSetting().getToneBC());

    // This dialog loads the file afresh. The entry added above was never saved, so only the two
    // colour entries from the start appear.
    auto colour = open(2);
    EXPECT_EQ(colour->getWindow()->title(), text("TONE_CAPTION"));
    EXPECT_EQ(listed(*colour), std::vector<std::string>({"Grey", "Colour"}));
    EXPECT_EQ(colour->addButton()->getPushBT()->toolTip(), text("TT_FAV_TONE_ADJ_ADD_BTN", "ToolTips"));
}

TEST_F(uim_tone, AGreyEntryOverwrittenInColourTakesTheColourCode) {
    writeList(file(), {toneEntry("grey", 4, 1)});
    crops = {crop(6, false, true)};
    auto d = open(2);
    // The name matches "grey" despite the different case, so the dialog asks, and the answer true
    // lets it overwrite row 0 instead of adding a second entry.
    add(*d, "GREY", {{true}});
    const ZEZ1800_ToneSetting& e = d->list(1).at(0);
    EXPECT_EQ(e.getName(), "GREY");
    EXPECT_EQ(e.getIndex(), 4);
    EXPECT_EQ(e.getColorMode(), 2);
    EXPECT_EQ(e.getColorBalance().cyanRed, 6);
    EXPECT_EQ(e.getToneBC().brightness.master, 18);
}

TEST_F(uim_tone, TheValuesComeFromTheRightCrop) {
    // In crop(), the second argument marks the focused crop and the third a selected one. In the
    // first row crop 1 has the focus, yet crop 2 wins because selection comes before focus.
    struct Row {
        const char* what;
        std::vector<std::shared_ptr<ZEZ1800_CropInfo>> crops;
        int cyanRed;
    } rows[] = {
        {"selected nearest the start", {crop(1, true), crop(2, false, true), crop(3, false, true)}, 2},
        {"no crops: template", {}, 90},
        {"none selected: focus", {crop(4), crop(5, true), crop(6)}, 5},
        {"none selected, none focused: template", {crop(7), crop(8)}, 90},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // Without a file the list starts empty, so the one entry checked below is the one just
        // added.
        fs::remove(file());
        crops = r.crops;
        auto d = open(2);
        add(*d, "Snap");
        ASSERT_EQ(d->list(1).size(), 1u);
        EXPECT_EQ(d->list(1)[0].getColorBalance().cyanRed, r.cyanRed);
    }
}

TEST_F(uim_tone, AWideTitleGetsTwoLines) {
    // The wrapper needs a shared pointer, but the shared metrics object isn't owned here; the
    // empty deleter keeps it from being destroyed with the wrapper.
    auto metrics = std::make_shared<ui::OverrideMetrics>(
        std::shared_ptr<ui::TextMetrics>(&ui::TextMetrics::shared(), [](ui::TextMetrics*) {}));
    const ui::Font font = ui::TextField().font();
    // The title is 210 wide: a text of 211 no longer fits and gets the 32-high frame, while one of
    // exactly 210 keeps the height of 22.
    metrics->setWidth(text("TONE_SETLIST"), font, 211);
    metrics->setWidth(text("TONE_SETLIST_THRESHOLD"), font, 210);
    ui::TextMetrics::setShared(metrics);
    EXPECT_EQ(open(2)->listView()->getTitleTxtRect(), ui::Rect(217, 251, 210, 32));
    EXPECT_EQ(open(0)->listView()->getTitleTxtRect(), ui::Rect(217, 251, 210, 22));
}

TEST_F(uim_tone, SaveWritesBlackAndWhiteFirstAndCancelTouchesNothing) {
    writeList(file(), {toneEntry("c1", 1, 2), toneEntry("m1", 2, 0), toneEntry("c2", 3, 1), cf::Value(42)});
    const std::string before = readFile(file());
    ToneOpening o;
    o.folder = folder.string() + "/";
    o.scanner = scannerInfo(false);
    o.colorMode = 2;
    // The first run adds an entry and cancels, the second does the same and saves. As the
    // cancelled run leaves the file alone, both start from the same three entries and the 42.
    OpenerResult r = openToneSettings(driver, o, dialogWindow, [](ui::testing::Driver&, ZEZ1800_ToneSettingDialog& d) {
        enterName(d, "c3");
        d.AddBtnOn();
        d.CancelClose();
    });
    EXPECT_FALSE(r.saved);
    EXPECT_EQ(readFile(file()), before);
    r = openToneSettings(driver, o, dialogWindow, [](ui::testing::Driver&, ZEZ1800_ToneSettingDialog& d) {
        enterName(d, "c3");
        d.AddBtnOn();
        d.SaveClose();
    });
    ASSERT_TRUE(r.saved);
    const auto root = cf::readPlistFile(file().string());
    ASSERT_TRUE(root);
    std::vector<cf::Dictionary> dicts;
    for (const cf::Value& v : root->array()) dicts.push_back(v.dictionary());
    ASSERT_EQ(dicts.size(), 5u);
    EXPECT_EQ(root->array().at(4).intValue(), 42) << "what is no entry is written back";
    // The 42 has no dictionary and so no name; its place is dropped before the names are compared.
    dicts.pop_back();
    EXPECT_EQ(namesOf(dicts), std::vector<std::string>({"m1", "c1", "c2", "c3"}));
    // The opener reports the entry's stored index, not its row.
    EXPECT_EQ(r.selected, dicts[3].get("Index").intValue());
}

TEST_F(uim_tone, TheMidnightIndexIsOneAndLongNamesKeepWholeCharacters) {
    crops = {};
    auto d = open(2);
    // At midnight all parts of the time are 0, and the entry still gets index 1 and not 0.
    d->setClockForTesting([] { return namedlist::TimeOfDay{0, 0, 0, 0}; });
    const std::string emoji = "\xF0\x9F\x98\x80";
    // The emoji takes four bytes in UTF-8 and two units in UTF-16. It doesn't fit whole after 31
    // letters, so it is dropped entirely instead of being cut in half.
    add(*d, std::string(31, 'n') + emoji);
    click(d->saveButton());
    const auto entries = readList(file());
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].get("Index").intValue(), 1);
    EXPECT_EQ(entries[0].get("Name").stringValue(), std::string(31, 'n'));
    EXPECT_EQ(ZEZ1800_ToneSetting(entries[0]).getName(), std::string(31, 'n'));
}

}  // namespace
