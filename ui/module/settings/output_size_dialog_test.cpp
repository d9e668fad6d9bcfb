// The output-size editor: its first state, names (proposed, trimmed, reserved, taken in either
// list), the ten-entry limit, overwrite and delete with what the opener reads back, sizes in use,
// the two modes and the destination switch, and "OutputSize.xml" through Save and Cancel (order,
// unchanged bytes, a failed write, an unreadable file, a crash before the rename).
#include "ui/module/settings/output_size_dialog.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "ui/module/settings/testing/kill_at_rename.h"
#include "ui/module/settings/testing/output_size_fixture.h"

namespace {
using namedlist::testing::gKillAtRename;

using namespace outputsize::testing;
using namedlist::testing::Answer;
using namedlist::testing::readFile;
using namedlist::testing::writeFile;

// The base class brings the folder, the opening and input helpers and the messages collected in
// shown. Tests that need only the editor's state hold a dialog from make. Those that check what
// the opener reads back pass run a callback, and each such callback ends by pressing Save or
// Cancel, because that is what closes the modal dialog.
class uim_output_size : public OutputSizeTest {
protected:
    // An entry without a name comes out as an empty string instead of being skipped, so positions
    // in the result still match positions in the list.
    static std::vector<std::string> names(const std::vector<ZEZ1800_OutputSize>& entries) {
        std::vector<std::string> out;
        for (const auto& e : entries) out.push_back(e.getName().value_or(""));
        return out;
    }
};

// Builds "Print 1" to "Print n", 4 x 6 inches each, with consecutive indexes from firstIndex. The
// names and indexes are distinct because the dialog matches entries by name and reports them by
// index.
std::vector<ZEZ1800_OutputSize> prints(int n, std::int32_t firstIndex = 1) {
    std::vector<ZEZ1800_OutputSize> v;
    for (int i = 0; i < n; ++i) v.push_back(entry("Print " + std::to_string(i + 1), firstIndex + i, 0, 0, 4, 6));
    return v;
}

TEST_F(uim_output_size, WithoutAFileTheEditorOffersTheDefaultSize) {
    // The last two rows show that the metric height is no plain conversion of the inch figure: 3.5
    // inches is 8.89 cm, yet the field must read 8.90 in centimetres and 89.0 in millimetres. The
    // width agrees either way, as 5 inches is exactly 12.70 cm.
    struct Row {
        int generation;
        std::int32_t unit;  // the opener's
        const char* width;
        const char* height;
    } rows[] = {
        {1400, 0, "5.00", "3.50"},
        {1600, 0, "6.00", "4.00"},
        {1600, 1, "127.0", "89.0"},  // metric: the 5 x 3.5 size stays
        {1200, 1, "12.70", "8.90"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.generation);
        auto d = make(1, 0, r.generation, false, r.unit);
        EXPECT_TRUE(d->printList().empty());
        EXPECT_TRUE(d->displayList().empty());
        EXPECT_EQ(d->nameField()->getStringValue(), "New Setting");
        EXPECT_EQ(width(*d), r.width);
        EXPECT_EQ(height(*d), r.height);
        EXPECT_EQ(d->unitPopup()->getRepresentedNumber(), r.unit);
        EXPECT_TRUE(enabled(d->addButton()));
        EXPECT_FALSE(enabled(d->deleteButton()));
        // Save stays disabled until a list has changed; the overwrite test below checks both sides
        // of this, enabled after OK and still disabled after Cancel.
        EXPECT_FALSE(enabled(d->saveButton()));
        EXPECT_EQ(d->getWindow()->title(), "Output Sizes");
        // This is the height with the destination popup. The basic mode builds no popup and
        // expects 275 instead.
        EXPECT_EQ(d->getWindow()->contentView()->frame().size.height, 310);
    }
    // The display list: pixels only, 640 x 480.
    auto d = make(1, 1, 1600);
    EXPECT_EQ(width(*d), "640");
    EXPECT_EQ(height(*d), "480");
    EXPECT_EQ(d->unitPopup()->getPopupBT()->numberOfItems(), 1);
    EXPECT_EQ(d->unitPopup()->getRepresentedNumber(), 2);
}

// The name is typed: its field is editable and drawn as an editable field, not greyed.
TEST_F(uim_output_size, TheNameFieldLooksAsEditableAsItIs) {
    auto d = make(1, 0, 1300);
    const auto& field = *d->nameField()->getTextF();
    EXPECT_TRUE(field.isEditable());
    EXPECT_EQ(field.backgroundColor(), ui::Color::whiteColor());
}

TEST_F(uim_output_size, NamesAreProposedTrimmedAndCheckedOverBothLists) {
    // The display entry differs from the proposed name in case as well as in list, so the "-2"
    // below shows that the proposal ignores case and looks beyond the list being edited.
    writeEntries(file().string(), {entry("new setting", 1, 1, 2, 800, 600), entry("Photo", 2, 0, 0, 4, 6),
                                   entry("Screen", 3, 1, 2, 1024, 768)});
    auto d = make(1, 0, 1300);
    EXPECT_EQ(d->nameField()->getStringValue(), "New Setting-2") << "a display entry's name counts";

    // The two name checks treat case differently. "SCREEN" is refused because an entry "Screen"
    // exists, so list names are compared without case. "Flexible" is refused but "flexible" is
    // added, so reserved names must match exactly. Trimming works on the ends alone: the two
    // blanks inside "Two  words" stay.
    struct Row {
        std::string typed;
        std::int32_t id;  // 0: added
        std::string stored;
    } rows[] = {
        {"Flexible", 1461, "Flexible"},
        {"  SCREEN\xE3\x80\x80", 1461, "SCREEN"},  // a display name while print is edited
        {"\t flexible \xE3\x80\x80", 0, "flexible"},
        {"Add/Delete...", 1461, "Add/Delete..."},
        {"  Two  words ", 0, "Two  words"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.typed);
        // The messages of the previous row have to go, or the count of exactly one below would
        // fail on the second refused name.
        shown.clear();
        const auto before = listed(*d, 0);
        add(*d, r.typed, "4", "6");
        if (r.id == 0) {
            EXPECT_TRUE(shown.empty());
            EXPECT_EQ(listed(*d, 0).back(), r.stored);
        } else {
            ASSERT_EQ(shown.size(), 1u);
            // The message quotes the trimmed name and not the typed text, so the argument is the
            // stored form of the row.
            EXPECT_EQ(shown[0], message(r.id, mes::Args("%@", {r.stored})));
            EXPECT_EQ(listed(*d, 0), before);
            // After a refusal the focus goes back to the name field, ready for another name.
            EXPECT_EQ(firstResponder(*d), d->nameField()->getTextF().get());
        }
    }
    // Blanks and em-size spaces only: nothing to add.
    enterName(*d, " \xE3\x80\x80\t ");
    EXPECT_FALSE(enabled(d->addButton()));
    enterName(*d, " x");
    EXPECT_TRUE(enabled(d->addButton()));
    // A name past 32 characters is cut when its editing ends.
    d->nameField()->setStringValue(std::string(40, 'n'));
    // Setting the string from code does not end an edit, so the delegate method is called
    // directly; the cut to 32 characters happens there.
    d->controlTextDidEndEditing(d->nameField()->getTextF().get(), 0);
    EXPECT_EQ(d->nameField()->getStringValue(), std::string(32, 'n'));
}

TEST_F(uim_output_size, APrintNameInOtherCaseIsOverwrittenWithTheNewLengthsAndUnit) {
    writeEntries(file().string(), {entry("Photo", 41, 0, 0, 4, 6), entry("Other", 42, 0, 0, 5, 7)});
    // Neither pass saves, so the second dialog reads the same file and finds "Photo" with index 41
    // again.
    for (const bool ok : {false, true}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        shown.clear();
        auto d = make(1, 0, 1300, false, 1);
        add(*d, "PHOTO", "100.0", "150.0", {Answer{ok}});
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0], message(1460, mes::Args("%@", {std::string("PHOTO")})));
        const ZEZ1800_OutputSize& e = d->printList()[0];
        // The index survives an overwrite even though name, unit and lengths are replaced. It is
        // what the opener uses to recognise the entry, through getUpdateIndex and getLastIndex.
        EXPECT_EQ(e.getIndex(), 41);
        if (ok) {
            EXPECT_EQ(e.getName(), "PHOTO");
            EXPECT_EQ(e.getUnit(), 1);
            // At this generation unit 1 is typed in millimetres but kept in centimetres: 100.0
            // becomes 10.0 cm, and 150.0 becomes 15.0 cm, which is about 5.91 inches. One typed
            // length therefore fills both the cm and the inch member.
            EXPECT_DOUBLE_EQ(e.getOutputWidth().cm, 10.0);
            EXPECT_DOUBLE_EQ(e.getOutputHeight().inch, 15.0 / 2.54);
            EXPECT_EQ(d->getLastIndex(), 41);
            EXPECT_EQ(d->getLastIndex(0), 41);
            // The last index is kept per destination, so an overwrite in the print list leaves the
            // display side at -1.
            EXPECT_EQ(d->getLastIndex(1), -1);
            EXPECT_EQ(d->getUpdateIndex(), std::vector<std::int32_t>{41});
            EXPECT_TRUE(enabled(d->saveButton()));
            EXPECT_EQ(d->nameField()->getStringValue(), "New Setting") << "the editor is reset";
        } else {
            EXPECT_EQ(e.getName(), "Photo");
            EXPECT_EQ(e.getOutputWidth().inch, 4);
            EXPECT_TRUE(d->getUpdateIndex().empty());
            EXPECT_FALSE(enabled(d->saveButton()));
        }
        EXPECT_EQ(d->printList().size(), 2u);
    }
}

TEST_F(uim_output_size, TheTenthAddFillsTheListAndTheEleventhIsRefused) {
    writeEntries(file().string(), prints(8));
    auto d = make(1, 0, 1300);
    add(*d, "Ninth", "3", "5");
    // Below the limit an Add resets the editor and selects nothing. The tenth Add behaves
    // differently: it selects the new row and shows its values.
    EXPECT_EQ(d->printListView()->selectedRow(), -1);
    EXPECT_TRUE(enabled(d->addButton()));
    add(*d, "Tenth", "3.5", "5");
    EXPECT_EQ(d->printList().size(), 10u);
    EXPECT_EQ(d->printListView()->selectedRow(), 9);
    EXPECT_EQ(d->nameField()->getStringValue(), "Tenth");
    EXPECT_EQ(width(*d), "3.50");
    // Add is disabled because the fields show the selected entry unchanged. Typing another name
    // enables it again, so the limit itself is enforced by the message when Add is pressed, not by
    // the button state.
    EXPECT_FALSE(enabled(d->addButton()));
    EXPECT_TRUE(enabled(d->deleteButton()));
    EXPECT_TRUE(shown.empty());
    add(*d, "Eleventh", "3", "5");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], message(1463, mes::Args("%i", {10})));
    EXPECT_EQ(d->printList().size(), 10u);
    // An existing name of a full list is still an overwrite; the tenth row stays selected.
    add(*d, "print 2", "2", "3", {Answer{true}});
    // An overwrite does not make the list longer, so the limit does not apply and the question
    // about replacing comes up instead of the refusal.
    EXPECT_EQ(shown.back(), message(1460, mes::Args("%@", {std::string("print 2")})));
    EXPECT_EQ(d->printList()[1].getOutputWidth().inch, 2);
    EXPECT_EQ(d->printListView()->selectedRow(), 9);
    // The display list is a list of its own.
    chooseDestination(*d, 1);
    // The print list is full at this point, yet the display list accepts an entry, so the ten are
    // counted for each list separately.
    add(*d, "Screen", "800", "600");
    EXPECT_EQ(listed(*d, 1), std::vector<std::string>{"Screen"});
}

TEST_F(uim_output_size, AFileOfTwelvePrintEntriesOpensOnTheTenth) {
    writeEntries(file().string(), prints(12));
    auto d = make(1, 0, 1300);
    // A longer file is neither cut nor rejected; the limit acts on adding alone. Row 9, the tenth,
    // is selected just as after a tenth Add.
    EXPECT_EQ(listed(*d, 0).size(), 12u);
    EXPECT_EQ(d->printListView()->selectedRow(), 9);
    EXPECT_EQ(d->nameField()->getStringValue(), "Print 10");
    EXPECT_EQ(width(*d), "4.00");
    EXPECT_FALSE(enabled(d->addButton()));
    EXPECT_TRUE(enabled(d->deleteButton()));
    add(*d, "Another", "3", "5");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], message(1463, mes::Args("%i", {10})));
}

TEST_F(uim_output_size, ChoosingARowShowsItAndSizesInUseCannotBeDeleted) {
    writeEntries(file().string(),
                 {entry("Free", 11, 0, 1, 10, 15), entry("Used", 12, 0, 0, 4, 6), entry("Wide", 13, 1, 2, 1920, 1080)});
    // The last argument holds the indexes in use, so entry 12, "Used", can be shown but not
    // deleted.
    auto d = make(1, 0, 1200, false, 0, {12});
    d->printListView()->selectRow(0, false);
    EXPECT_EQ(d->nameField()->getStringValue(), "Free");
    EXPECT_EQ(width(*d), "10.00");
    EXPECT_EQ(d->unitPopup()->getRepresentedNumber(), 1);
    EXPECT_FALSE(enabled(d->addButton())) << "nothing changed yet";
    EXPECT_TRUE(enabled(d->deleteButton()));
    chooseUnit(*d, 0);
    EXPECT_TRUE(enabled(d->addButton())) << "another unit is a change";
    // 10 cm divided by 2.54 is 3.937 inches, shown with two decimals as 3.94.
    EXPECT_EQ(width(*d), "3.94");
    chooseUnit(*d, 1);
    EXPECT_FALSE(enabled(d->addButton())) << "back to the entry's unit";
    d->printListView()->selectRow(1, false);
    EXPECT_EQ(d->nameField()->getStringValue(), "Used");
    EXPECT_FALSE(enabled(d->deleteButton()));
    // The other destination: its own rows; the print row lets go.
    chooseDestination(*d, 1);
    // At most one of the two lists may hold a selection; otherwise Delete could act on a row of
    // the hidden list. With nothing selected on the new side, Delete is disabled.
    EXPECT_EQ(d->printListView()->selectedRow(), -1);
    EXPECT_FALSE(enabled(d->deleteButton()));
    d->displayListView()->selectRow(0, false);
    EXPECT_EQ(d->destination(), 1);
    EXPECT_EQ(d->destinationPopup()->selected(), 1);
    EXPECT_EQ(width(*d), "1920");
    EXPECT_EQ(height(*d), "1080");
    EXPECT_TRUE(enabled(d->deleteButton()));

    // From generation 1300 the modes hand over no sizes in use (kept as they do).
    Opening o = opening(1, 0, 1300);
    o.used = {12};
    // The button is read while the dialog is running and the result carried out through the
    // captured reference, to be checked once the run has ended.
    bool deletable = false;
    run(o, [&deletable, this](ZEZ1800_OutputSizeDialog& dd) {
        dd.printListView()->selectRow(1, false);
        deletable = dd.deleteButton()->getPushBT()->isEnabled();
        hit(dd.cancelButton());
    });
    EXPECT_TRUE(deletable);
}

TEST_F(uim_output_size, TheOpenerReadsDeletesOverwritesAndTheLastIndex) {
    writeEntries(file().string(), {entry("Keep", 5, 0, 0, 4, 6), entry("Screen", 6, 1, 2, 800, 600)});
    Result r = run(opening(1, 0, 1300), [this](ZEZ1800_OutputSizeDialog& d) {
        add(d, "Added", "3", "5");
        // Deleting the entry added last.
        d.printListView()->selectRow(1, false);
        // The answer has to be queued before the click, since the question is asked while the
        // click is being handled.
        answers = {Answer{true}};
        hit(d.deleteButton());
        // Two overwrites of one entry.
        add(d, "keep", "5", "7", {Answer{true}});
        add(d, "KEEP", "6", "8", {Answer{true}});
        hit(d.saveButton());
    });
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.ok);
    // Index 5 appears twice because each overwrite appends to the list; duplicates are not
    // removed, and the opener has to cope with them.
    EXPECT_EQ(r.updated, (std::vector<std::int32_t>{5, 5}));
    ASSERT_EQ(r.deleted.size(), 1u);
    // The digits read 10, 20, 30 and 400: hours, minutes, seconds and milliseconds. The entry was
    // added and deleted in the same run, so it never reached the file, yet its index is still
    // reported as deleted.
    EXPECT_EQ(r.deleted[0], 102030400) << "the time of day, hours to milliseconds";
    // Deleting "Added" cleared the last index, and the overwrites of "keep" then set it to that
    // entry's index, 5.
    EXPECT_EQ(r.lastIndex, 5);
    EXPECT_EQ(names(readEntries(file().string())), (std::vector<std::string>{"KEEP", "Screen"}));

    // Deleting the entry added last leaves no last index; the basic mode asks for its destination.
    r = run(opening(0, 1, 1300), [this](ZEZ1800_OutputSizeDialog& d) {
        add(d, "Small", "320", "240");
        // The file saved by the run above holds one display entry, "Screen", so the entry just
        // added is row 1.
        d.displayListView()->selectRow(1, false);
        answers = {Answer{true}};
        hit(d.deleteButton());
        hit(d.saveButton());
    });
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.lastIndex, -1);
    EXPECT_EQ(r.deleted, std::vector<std::int32_t>{102030400});

    r = run(opening(0, 1, 1300), [this](ZEZ1800_OutputSizeDialog& d) {
        add(d, "Small", "320", "240");
        // The index belongs to the display side, so asking for destination 0 gives -1 although an
        // entry was added.
        EXPECT_EQ(d.getLastIndex(0), -1);
        hit(d.saveButton());
    });
    EXPECT_EQ(r.lastIndex, 102030400);
}

TEST_F(uim_output_size, ABadLengthStopsSaveOnceAndCancelWritesNothing) {
    writeEntries(file().string(), {entry("Keep", 5, 0, 0, 4, 6)});
    Result r = run(opening(1, 0, 1300), [this](ZEZ1800_OutputSizeDialog& d) {
        add(d, "Added", "3", "5");
        // The width is typed but not added. Save still checks the fields: it corrects 40 to 33.33,
        // reports it once and stays open. The second Save finds a valid length and goes through,
        // and the typed size itself does not become an entry.
        type(d, *d.widthField(), "40");
        hit(d.saveButton());
        EXPECT_EQ(shown.size(), 1u);
        EXPECT_EQ(d.widthField()->getStringValue(), "33.33");
        EXPECT_FALSE(d.isOkClose());
        EXPECT_FALSE(d.getWindow()->closeFlg()) << "still open";
        hit(d.saveButton());
    });
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(shown.size(), 1u) << "the second Save saved";
    EXPECT_EQ(names(readEntries(file().string())), (std::vector<std::string>{"Keep", "Added"}));

    // Cancel after changes: the file keeps its bytes, the opener gets NO.
    const std::string saved = readFile(file());
    r = run(opening(1, 0, 1300), [this](ZEZ1800_OutputSizeDialog& d) {
        add(d, "Lost", "3", "5");
        d.printListView()->selectRow(0, false);
        answers = {Answer{true}};
        hit(d.deleteButton());
        // Two entries from the file plus "Lost" make three, less the deleted one. The changes live
        // in the dialog's lists until Save writes them.
        EXPECT_EQ(d.printList().size(), 2u);
        hit(d.cancelButton());
    });
    EXPECT_EQ(r.code, 0);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.deleted.empty());
    EXPECT_EQ(readFile(file()), saved);
}

TEST_F(uim_output_size, TheBasicModeEditsItsOwnDestinationOnly) {
    writeEntries(file().string(), {entry("Photo", 5, 0, 0, 4, 6), entry("Screen", 6, 1, 2, 800, 600)});
    auto d = make(0, 1, 1300);
    EXPECT_EQ(d->destinationPopup(), nullptr);
    EXPECT_EQ(d->getWindow()->contentView()->frame().size.height, 275);
    EXPECT_TRUE(d->printListView()->isHidden());
    EXPECT_FALSE(d->displayListView()->isHidden());
    EXPECT_EQ(listed(*d, 1), std::vector<std::string>{"Screen"});
    EXPECT_EQ(d->unitPopup()->getRepresentedNumber(), 2);
    EXPECT_EQ(d->unitPopup()->getPopupBT()->numberOfItems(), 1);
    EXPECT_EQ(width(*d), "640");
    add(*d, "Small", "320", "240");
    ASSERT_EQ(d->displayList().size(), 2u);
    EXPECT_EQ(d->displayList()[1].getDestination(), 1);
    // A display size fills the middle member, the pixels, and leaves the inch and cm members at
    // zero.
    EXPECT_EQ(d->displayList()[1].getOutputWidth(), (OutputSizeTriple{0, 320, 0}));
    EXPECT_EQ(d->getLastIndex(1), d->displayList()[1].getIndex());
    // A print name is taken although its list is not shown.
    add(*d, "photo", "320", "240");
    EXPECT_EQ(shown.back(), message(1461, mes::Args("%@", {std::string("photo")})));
}

TEST_F(uim_output_size, ADestinationSwitchChangesFieldsUnitsKeyViewsAndFocus) {
    auto d = make(1, 0, 1300);
    auto* name = d->nameField()->getTextF().get();
    auto* w = d->widthField()->getNumberTxtF().get();
    auto* h = d->heightField()->getNumberTxtF().get();
    auto* print = d->printListView()->getTableView().get();
    auto* display = d->displayListView()->getTableView().get();
    EXPECT_EQ(h->nextKeyView(), print);
    // The focus is placed on the table that the switch is about to hide, which is the case where
    // the dialog must move it elsewhere.
    ASSERT_TRUE(d->getWindow()->makeFirstResponder(print));
    chooseDestination(*d, 1);
    EXPECT_EQ(d->destination(), 1);
    EXPECT_EQ(d->unitPopup()->getPopupBT()->numberOfItems(), 1);
    EXPECT_EQ(d->unitPopup()->getRepresentedNumber(), 2);
    EXPECT_EQ(width(*d), "640");
    // The number format follows the destination: a decimal point is refused for pixels and
    // accepted again after the switch back to print.
    EXPECT_FALSE(w->formatter()->isPartialStringValid("1.5", nullptr, nullptr));
    EXPECT_EQ(name->nextKeyView(), w);
    EXPECT_EQ(w->nextKeyView(), h);
    // The key view loop has to lead to the visible table. If it still pointed to the hidden one,
    // Tab would stop working after the height field.
    EXPECT_EQ(h->nextKeyView(), display);
    EXPECT_EQ(display->nextKeyView(), name);
    EXPECT_TRUE(d->printListView()->isHidden());
    EXPECT_FALSE(d->displayListView()->isHidden());
    EXPECT_EQ(firstResponder(*d), name) << "a table had the focus: the name field takes it";

    chooseDestination(*d, 0);
    EXPECT_EQ(d->unitPopup()->getPopupBT()->numberOfItems(), 2);
    EXPECT_EQ(d->unitPopup()->getRepresentedNumberAtIndex(0), 1) << "the metric item first";
    EXPECT_EQ(d->unitPopup()->getRepresentedNumberAtIndex(1), 0);
    EXPECT_EQ(d->unitPopup()->getPopupBT()->itemTitleAtIndex(0), "mm");
    // Inches are selected although the metric item comes first, so the choice does not simply fall
    // on the first item of the refilled popup.
    EXPECT_EQ(d->unitPopup()->getRepresentedNumber(), 0);
    EXPECT_EQ(width(*d), "5.00");
    EXPECT_TRUE(w->formatter()->isPartialStringValid("1.5", nullptr, nullptr));
    EXPECT_EQ(h->nextKeyView(), print);
    EXPECT_FALSE(d->printListView()->isHidden());
    // Before generation 1300 the metric item is centimetres.
    auto old = make(1, 0, 1200);
    EXPECT_EQ(old->unitPopup()->getPopupBT()->itemTitleAtIndex(0), "cm");
}

TEST_F(uim_output_size, SaveWritesPrintThenDisplayAndKeepsWhatIsNoEntry) {
    // The elements are mixed on purpose: display before print, a plain string in the middle and an
    // entry with destination 2. The order read back then shows the sorting of Save and not the
    // order of the input.
    std::vector<cf::Value> elements = {entry("S1", 1, 1, 2, 800, 600).getDictionary(),
                                       entry("P1", 2, 0, 0, 4, 6).getDictionary(), cf::Value(std::string("note")),
                                       entry("Ocr", 3, 2, 2, 100, 100).getDictionary(),
                                       entry("P2", 4, 0, 1, 10, 15).getDictionary()};
    namedlist::testing::writeList(file(), elements);
    Result r = run(opening(1, 0, 1300), [this](ZEZ1800_OutputSizeDialog& d) {
        EXPECT_EQ(listed(d, 1), (std::vector<std::string>{"S1", "Ocr"})) << "another destination: the display list";
        add(d, "P3", "5", "7");
        hit(d.saveButton());
    });
    ASSERT_TRUE(r.ok);
    const auto root = cf::readPlistFile(file().string());
    ASSERT_TRUE(root);
    const cf::Array a = root->array();
    ASSERT_EQ(a.size(), 6u);
    std::vector<std::string> order;
    for (const cf::Value& v : a)
        order.push_back(v.dictionary() ? v.dictionary().get("Name").stringValue() : v.stringValue());
    EXPECT_EQ(order, (std::vector<std::string>{"P1", "P2", "P3", "S1", "Ocr", "note"}));
    EXPECT_EQ(a.at(4).dictionary().get("Destination").intValue(), 2) << "written back unchanged";
    EXPECT_EQ(a.at(2).dictionary().get("isCustom").boolValue(), false);
    // Element 2 is "P3", added in this run. The fallback of -1 tells a missing key from a stored
    // zero: the pixel width must be written even for a print size.
    EXPECT_EQ(a.at(2).dictionary().get("WidthPixel").realValue(-1), 0.0);
}

TEST_F(uim_output_size, AFailedWriteKeepsTheDialogOpenAndTheOpenerSeesNoSave) {
    writeEntries(file().string(), {entry("Keep", 5, 0, 0, 4, 6)});
    const std::string before = readFile(file());
    Result r = run(opening(1, 0, 1300), [this](ZEZ1800_OutputSizeDialog& d) {
        add(d, "Added", "3", "5");
        // The folder stays readable so the file can still be compared, but new files cannot be
        // created in it by an ordinary user.
        fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
        {
            // The simulated full disk lasts for this block alone, so it covers the Save and is
            // gone before the checks and Cancel.
            const namedlist::testing::FullDisk full;  // a read-only folder does not stop root
            hit(d.saveButton());
        }
        EXPECT_FALSE(d.isOkClose());
        EXPECT_FALSE(d.getWindow()->closeFlg()) << "still open";
        EXPECT_TRUE(d.saveButton()->getPushBT()->isEnabled());
        EXPECT_EQ(d.printList().size(), 2u) << "nothing lost";
        hit(d.cancelButton());
    });
    // Write permission is given back before the assertions, because a failing ASSERT returns from
    // the test and would leave the folder read-only.
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], message(1690, mes::Args("%@", {std::string("OutputSize.xml")})));
    EXPECT_EQ(r.code, 0);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(readFile(file()), before);
}

TEST_F(uim_output_size, AnUnreadableFileIsKeptAsACopyBeforeTheFirstSave) {
    const std::string junk = "<?xml version=\"1.0\"?><plist><array><dict><key>Name</key>";
    writeFile(file(), junk);
    Result r = run(opening(1, 0, 1300), [this](ZEZ1800_OutputSizeDialog& d) {
        EXPECT_TRUE(d.printList().empty());
        add(d, "Fresh", "3", "5");
        hit(d.saveButton());
    });
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(names(readEntries(file().string())), std::vector<std::string>{"Fresh"});
    int copies = 0;
    for (const auto& e : fs::directory_iterator(folder)) {
        // rfind with position 0 tests for a prefix. What follows the dash is not checked, since
        // the test relies on the prefix alone.
        if (e.path().filename().string().rfind("OutputSize.xml.unreadable-", 0) != 0) continue;
        ++copies;
        EXPECT_EQ(readFile(e.path()), junk);
    }
    EXPECT_EQ(copies, 1);
}

TEST_F(uim_output_size, ACrashBeforeTheRenameLeavesTheOldFile) {
    writeEntries(file().string(), {entry("Old", 5, 0, 0, 4, 6)});
    const std::string before = readFile(file());
    auto d = make(1, 0, 1300);
    add(*d, "New", "3", "5");
    // The Save runs in a child process because it is meant to be killed. The child has its own
    // copy of the dialog and of the flag set below, so the parent's state is untouched and only
    // the file on disk is shared.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        gKillAtRename = true;
        d->SaveClose();
        ::_exit(0);  // not reached when the write came as far as its rename
    }
    int status = 0;
    // Waiting first makes sure the child is finished before the file is read. A normal exit would
    // mean that Save never came to the rename, and the WIFSIGNALED check turns that into a
    // failure.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child reached the rename";
    EXPECT_EQ(WTERMSIG(status), SIGKILL);
    EXPECT_EQ(readFile(file()), before);
    EXPECT_FALSE(d->isOkClose());
}

TEST_F(uim_output_size, TheWindowKeepsItsLevelAndDropsEventsWhileClosing) {
    auto d = make(1, 0, 1300);
    ZEZ1800_OutputSizeDialogWindow* w = d->getWindow();
    EXPECT_EQ(w->level(), 11);
    w->setLevel(3);
    w->makeKeyAndOrderFront();
    w->update();
    // The level set from outside does not last: once the window has been ordered front and
    // updated, it is back at its own level.
    EXPECT_EQ(w->level(), 11);
    EXPECT_EQ(d->addButton()->getPushBT()->toolTip(), "Adds the output size to the list.");
    EXPECT_TRUE(d->saveButton()->getPushBT()->toolTip().empty()) << "disabled: no tip";
    w->setCloseFlg(true);
    enterName(*d, "Late");
    click(d->addButton());
    EXPECT_TRUE(d->printList().empty()) << "a click while closing reaches nothing";
}

}  // namespace
