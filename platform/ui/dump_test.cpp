// One window per kind of control, its view tree against a golden JSON dump: what each control
// shows (titles, states, items, values, selections) stays as it was built.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/box.h"
#include "platform/ui/button.h"
#include "platform/ui/date_picker.h"
#include "platform/ui/matrix.h"
#include "platform/ui/pop_up_button.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/slider.h"
#include "platform/ui/tab_view.h"
#include "platform/ui/table_view.h"
#include "platform/ui/testing/driver.h"
#include "platform/ui/testing/golden.h"
#include "platform/ui/text_field.h"

namespace {

using ui::Rect;

// The test builds small sets of controls, each in a window of its own, lets the application settle
// and compares the content view's tree with a stored JSON file. A table of named build functions
// drives it, and the name serves both as the failure trace and as the file name. The data source
// here feeds the table case with rows computed from their index, so the dump is the same on each
// run.
struct List : ui::TableViewDataSource {
    int numberOfRowsInTableView(ui::TableView*) override { return 30; }
    cf::Value objectValueForTableColumn(ui::TableView*, ui::TableColumn*, int row) override {
        return cf::Value("Entry " + std::to_string(row));
    }
};

TEST(UiDumps, EveryKindOfControlDumpsAsItsGolden) {
    ui::testing::Driver driver;
    // The table is given a plain pointer to this list, so it is declared outside the loop and
    // outlives the windows built there.
    List list;
    struct Kind {
        const char* name;
        std::function<void(ui::View&)> build;
    };
    // A new entry needs a golden file of the same name in the dumps folder.
    const std::vector<Kind> kinds = {
        {"buttons",
         [](ui::View& c) {
             auto push = std::make_shared<ui::Button>(Rect(10, 10, 90, 24));
             push->setTitle("OK");
             push->setKeyEquivalent("\r");
             auto box = std::make_shared<ui::Button>(Rect(110, 10, 120, 20));
             box->setButtonType(ui::SwitchButton);
             box->setTitle("Preview");
             box->setState(ui::OnState);
             // Combines checked and disabled, so the dump has to carry both states.
             box->setEnabled(false);
             c.addSubview(push);
             c.addSubview(box);
         }},
        {"matrix",
         [](ui::View& c) {
             auto m = std::make_shared<ui::Matrix>(
                 Rect(10, 10, 120, 40), ui::RadioModeMatrix,
                 [] {
                     // Makes a new cell on each call, so the two rows do not share one state.
                     auto cell = std::make_shared<ui::ButtonCell>("Radio");
                     cell->setButtonType(ui::RadioButton);
                     return std::static_pointer_cast<ui::Cell>(cell);
                 },
                 2, 1);
             // Selects the second of the two radio cells, the one at row 1.
             m->selectCellAtRow(1, 0);
             c.addSubview(m);
         }},
        {"pop_up",
         [](ui::View& c) {
             auto p = std::make_shared<ui::PopUpButton>(Rect(10, 10, 160, 26));
             p->addItemsWithTitles({"Color", "Gray"});
             p->menu()->addItem(ui::MenuItem::separatorItem());
             p->addItemWithTitle("Black & white");
             // The separator takes up an index too: Color is 0, Gray 1, the separator 2 and "Black
             // & white" 3.
             p->selectItemAtIndex(3);
             c.addSubview(p);
         }},
        {"text_fields",
         [](ui::View& c) {
             c.addSubview(ui::TextField::label(Rect(10, 40, 100, 17), "Name:"));
             auto f = std::make_shared<ui::TextField>(Rect(110, 38, 120, 22));
             f->setStringValue("My scan");
             c.addSubview(f);
         }},
        {"slider_stepper",
         [](ui::View& c) {
             auto s = std::make_shared<ui::Slider>(Rect(10, 10, 150, 21));
             s->setDoubleValue(25);
             auto st = std::make_shared<ui::Stepper>(Rect(170, 10, 15, 22));
             st->setIntValue(3);
             c.addSubview(s);
             c.addSubview(st);
         }},
        {"tab_view_box",
         [](ui::View& c) {
             auto t = std::make_shared<ui::TabView>(Rect(10, 10, 200, 60));
             for (const char* l : {"Basic", "Advanced"}) {
                 auto item = std::make_shared<ui::TabViewItem>(l);
                 item->setLabel(l);
                 item->setView(std::make_shared<ui::View>());
                 t->addTabViewItem(item);
             }
             // Picks the second tab, "Advanced", so the dump shows an explicit selection.
             t->selectTabViewItemAtIndex(1);
             auto sep = std::make_shared<ui::Box>(Rect(10, 75, 200, 5));
             sep->setBoxType(ui::BoxSeparator);
             c.addSubview(t);
             c.addSubview(sep);
         }},
        {"date_picker",
         [](ui::View& c) {
             auto d = std::make_shared<ui::DatePicker>(Rect(10, 10, 90, 22));
             // A fixed time keeps the dump independent of the clock.
             d->setTime(6, 30);
             c.addSubview(d);
         }},
        {"table",
         [&list](ui::View& c) {
             auto scroll = std::make_shared<ui::ScrollView>(Rect(10, 10, 150, 70));
             scroll->setHasVerticalScroller(true);
             auto table = std::make_shared<ui::TableView>();
             table->addTableColumn(std::make_shared<ui::TableColumn>("column1"));
             table->setDataSource(&list);
             scroll->setDocumentView(table);
             c.addSubview(scroll);
             // The data source has to be set before this, and the rows have to be loaded before
             // row 4 can be selected and scrolled to.
             table->reloadData();
             // False replaces the selection instead of extending it, so row 4 is the only one
             // selected.
             table->selectRow(4, false);
             table->scrollRowToVisible(4);
         }},
    };
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.name);
        auto window = std::make_shared<ui::Window>(Rect(100, 100, 240, 90), ui::TitledWindowMask);
        // The controls go in before the window is shown, and the run to idle lets pending layout
        // and drawing finish before the tree is dumped.
        k.build(*window->contentView());
        window->orderFront();
        driver.runUntilIdle();
        // An expectation, not an assertion, so one mismatch does not keep the remaining kinds from
        // being checked.
        EXPECT_TRUE(ui::testing::matchesGoldenDump(window->contentView(),
                                                   (std::string(QL_TEST_DIR) + "/testdata/dumps/") + k.name + ".json"));
    }
}

}  // namespace
