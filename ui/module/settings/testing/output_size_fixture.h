// The output-size editor in a test: the list dialogs' world (bundle, answered messages, scratch
// folder) and an editor built and shown as the openers build it, outside a modal run, with typing
// into its fields as their delegate sees it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ns/run_loop.h"
#include "platform/ui/text_field.h"
#include "ui/module/scantime/messages/mes_format.h"
#include "ui/module/settings/output_size_dialog.h"
#include "ui/module/settings/testing/list_fixtures.h"
#include "ui/module/settings/testing/output_size_opener.h"

namespace outputsize::testing {

namespace fs = std::filesystem;

class OutputSizeTest : public namedlist::testing::ListDialogTest {
protected:
    fs::path file() const { return folder / "OutputSize.xml"; }
    std::string folderPath() const { return folder.string() + "/"; }

    // An editor on the folder's file, shown (not modal). unit: the opener's length unit.
    std::shared_ptr<ZEZ1800_OutputSizeDialog> make(std::int32_t mode, std::int32_t destination, int generation,
                                                   bool roundDown = false, std::int32_t unit = 0,
                                                   std::vector<std::int32_t> used = {}) {
        scanner = scannerOfGeneration(generation, roundDown);
        scanners.push_back(scanner);  // earlier editors of the test keep theirs
        auto d = ZEZ1800_OutputSizeDialog::initWithMode(mode, folderPath(), destination, reserved, std::move(used),
                                                        unit, scanner.get());
        d->setClockForTesting([this] { return now; });
        d->createOutputSizeDialog();
        d->getWindow()->makeKeyAndOrderFront();
        driver.runUntilIdle();
        return d;
    }

    // Typing a whole text into a length field, then its end of editing (delegate call, then the
    // field's action, as the toolkit orders them).
    static void type(ZEZ1800_OutputSizeDialog& d, ZEZ1800_UI_NumberTextField& f, const std::string& text) {
        f.setStringValue(text);
        d.controlTextDidChange(f.getNumberTxtF().get());
    }
    static void endWidth(ZEZ1800_OutputSizeDialog& d) {
        d.controlTextDidEndEditing(d.widthField()->getNumberTxtF().get(), 0);
        d.WidthChange();
    }
    static void endHeight(ZEZ1800_OutputSizeDialog& d) {
        d.controlTextDidEndEditing(d.heightField()->getNumberTxtF().get(), 0);
        d.HeightChange();
    }
    static void enterSize(ZEZ1800_OutputSizeDialog& d, const std::string& w, const std::string& h) {
        type(d, *d.widthField(), w);
        endWidth(d);
        type(d, *d.heightField(), h);
        endHeight(d);
    }
    static void enterName(ZEZ1800_OutputSizeDialog& d, const std::string& name) {
        d.nameField()->setStringValue(name);
        d.controlTextDidChange(d.nameField()->getTextF().get());
    }
    // Name and lengths, then Add, with these answers queued for its messages.
    void add(ZEZ1800_OutputSizeDialog& d, const std::string& name, const std::string& w, const std::string& h,
             std::deque<namedlist::testing::Answer> a = {}) {
        enterName(d, name);
        enterSize(d, w, h);
        answers = std::move(a);
        hit(d.addButton());
    }
    // A press of a button: a click through the window, or inside the editor's own modal session
    // (where input only queues) the button's action itself.
    void hit(ZEZ1800_UI_PushButton* b) {
        if (!inSession) return click(b);
        if (b->getPushBT()->isEnabled()) b->pushBTAction();
    }
    // Runs the editor as an opener does; steps act inside its modal session, in order, each
    // message answered from the queue.
    Result run(const Opening& o, std::function<void(ZEZ1800_OutputSizeDialog&)> steps) {
        return open(
            driver, o, dialogWindow,
            [this, steps](ui::testing::Driver&, ZEZ1800_OutputSizeDialog& d) {
                ZEZ1800_OutputSizeDialog* dialog = &d;
                ns::RunLoop::main().perform(
                    [this, steps, dialog] {
                        inSession = true;
                        steps(*dialog);
                        inSession = false;
                    },
                    ns::kModalPanelRunLoopMode);
            },
            [this] { return now; });
    }
    Opening opening(std::int32_t mode, std::int32_t destination, int generation, bool roundDown = false) {
        Opening o;
        o.mode = mode;
        o.folder = folderPath();
        o.destination = destination;
        o.reserved = reserved;
        o.scanner = scannerOfGeneration(generation, roundDown);
        scanners.push_back(o.scanner);
        return o;
    }
    void chooseUnit(ZEZ1800_OutputSizeDialog& d, std::int32_t unit) {
        d.unitPopup()->selectAtRepresentedNumber(unit);
        d.UnitPopupChange();
    }
    void chooseDestination(ZEZ1800_OutputSizeDialog& d, std::int32_t destination) {
        d.destinationPopup()->select(destination);
        d.DestPopupChange();
    }
    static std::vector<std::string> listed(ZEZ1800_OutputSizeDialog& d, std::int32_t destination) {
        std::vector<std::string> out;
        auto* view = destination == 0 ? static_cast<ZEZ1800_UI_ScrollView*>(d.printListView())
                                      : static_cast<ZEZ1800_UI_ScrollView*>(d.displayListView());
        auto* table = view->getTableView().get();
        auto* column = table->tableColumnWithIdentifier("column1");
        for (int row = 0; row < d.numberOfRowsInTableView(table); ++row)
            out.push_back(d.objectValueForTableColumn(table, column, row).stringValue());
        return out;
    }
    // The text a message of the table shows with these arguments.
    static std::string message(std::int32_t id, const mes::Args& args = {}) {
        return mes::format(namedlist::testing::text(std::to_string(id), "Message"), args);
    }
    static std::string width(const ZEZ1800_OutputSizeDialog& d) { return d.widthField()->getStringValue(); }
    static std::string height(const ZEZ1800_OutputSizeDialog& d) { return d.heightField()->getStringValue(); }
    static bool enabled(const ZEZ1800_UI_PushButton* b) { return b->getPushBT()->isEnabled(); }
    // The field whose editing is under way, or the responder itself.
    static const void* firstResponder(const ZEZ1800_OutputSizeDialog& d) {
        ui::Responder* r = d.getWindow()->firstResponder();
        if (auto* editor = dynamic_cast<ui::FieldEditor*>(r)) return editor->delegate();
        return r;
    }

    std::vector<std::string> reserved = {"Flexible", "Add/Delete...", "4 x 6 in", "Letter"};
    std::shared_ptr<ZEZ1800_UIScannerInfo> scanner;
    std::vector<std::shared_ptr<ZEZ1800_UIScannerInfo>> scanners;
    namedlist::TimeOfDay now{10, 20, 30, 400};
    bool inSession = false;
};

}  // namespace outputsize::testing
