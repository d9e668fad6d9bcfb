// Scroll views, tables and outlines: offsets and scrollers, selection notifications, clicks in
// rows and in button-cell columns, expansion; and the goldens of the pop-up and the table.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/ns/notification_center.h"
#include "platform/ui/application.h"
#include "platform/ui/button.h"
#include "platform/ui/pop_up_button.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/table_view.h"
#include "platform/ui/testing/driver.h"
#include "platform/ui/testing/finder.h"
#include "platform/ui/testing/golden.h"
#include "platform/ui/testing/probe_view.h"

namespace {

using ui::Point;
using ui::Rect;
using ui::Size;
using ui::testing::Log;

// Gives each test a key window that has settled and a log in which callbacks record their order.
struct UiTables : ::testing::Test {
    ui::testing::Driver driver;
    Log log;
    std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>(Rect(100, 100, 300, 240), ui::TitledWindowMask);

    void SetUp() override {
        window->makeKeyAndOrderFront();
        driver.runUntilIdle();
    }
    // The log's address serves as the observer's identity. The default centre outlives the test,
    // so a block left registered would later use locals that are gone.
    void TearDown() override { ns::NotificationCenter::defaultCenter().removeObserver(&log); }
};

// A flipped document of a known size whose drawing is not needed.
struct Document : ui::View {
    using ui::View::View;
    // Can be switched off before the document is handed to a scroll view, so one type covers both
    // directions of the y axis.
    bool flipped = true;
    bool isFlipped() const override { return flipped; }
};

TEST_F(UiTables, AScrollViewShowsTheDocumentRectangleOfItsOffsetAndScrollersTakeTheirRoom) {
    // A regular vertical scroller takes 15 of the 200 points.
    EXPECT_EQ(ui::ScrollView::contentSizeForFrameSize(Size{200, 100}, false, true, ui::NoBorder), (Size{185, 100}));
    // Both scrollers take 15 and the bezel one point on each side: 200 - 15 - 2 = 183 and 100 - 15
    // - 2 = 83. The next check runs the same sum backwards.
    EXPECT_EQ(ui::ScrollView::contentSizeForFrameSize(Size{200, 100}, true, true, ui::BezelBorder), (Size{183, 83}));
    EXPECT_EQ(ui::ScrollView::frameSizeForContentSize(Size{183, 83}, true, true, ui::BezelBorder), (Size{200, 100}));
    // The small scroller takes 11 points instead of 15.
    EXPECT_EQ(ui::ScrollView::contentSizeForFrameSize(Size{200, 100}, false, true, ui::NoBorder, ui::SmallControlSize),
              (Size{189, 100}));

    auto scroll = std::make_shared<ui::ScrollView>(Rect(10, 10, 200, 100));
    scroll->setHasVerticalScroller(true);
    EXPECT_EQ(scroll->contentSize(), (Size{185, 100}));
    auto doc = std::make_shared<Document>(Rect(0, 0, 185, 400));
    scroll->setDocumentView(doc);
    window->contentView()->addSubview(scroll);
    EXPECT_EQ(scroll->documentVisibleRect(), Rect(0, 0, 185, 100));  // flipped: the top first
    // The knob shows the visible part of the document: 100 of 400.
    EXPECT_DOUBLE_EQ(scroll->verticalScroller()->knobProportion(), 0.25);

    scroll->contentView()->scrollToPoint(Point{0, 150});
    // Scrolling the clip view directly is followed by this call so that the scroller takes up the
    // new offset.
    scroll->reflectScrolledClipView(scroll->contentView());
    EXPECT_EQ(scroll->documentVisibleRect(), Rect(0, 150, 185, 100));
    // The offset can go from 0 to 400 - 100 = 300, so 150 is the middle.
    EXPECT_DOUBLE_EQ(scroll->verticalScroller()->doubleValue(), 0.5);
    scroll->contentView()->scrollToPoint(Point{0, 1000});  // kept inside the document
    EXPECT_EQ(scroll->documentVisibleRect(), Rect(0, 300, 185, 100));

    // The wheel scrolls by lines; a click on the track pages; the knob follows a drag.
    scroll->setLineScroll(12);
    driver.scroll(window.get(), {50, 50}, 0, 2);
    // Two lines of 12 points, back towards the top.
    EXPECT_EQ(scroll->documentVisibleRect().origin.y, 300 - 24);
    scroll->contentView()->scrollToPoint(Point{0, 0});
    scroll->reflectScrolledClipView(scroll->contentView());
    const Rect knob = scroll->verticalScroller()->knobRect();
    // A quarter of the track's 100 points, which leaves 75 for the knob to travel.
    EXPECT_EQ(knob.height(), 25);
    const Point knobCentre = scroll->verticalScroller()->convertPointToView(Point{knob.midX(), knob.midY()}, nullptr);
    // Window coordinates grow upwards, so moving the knob down subtracts. Dragging it the whole 75
    // points reaches the last offset, 300.
    driver.drag(window.get(), knobCentre, Point{knobCentre.x, knobCentre.y - 75});
    EXPECT_EQ(scroll->documentVisibleRect().origin.y, 300);
    EXPECT_DOUBLE_EQ(scroll->verticalScroller()->doubleValue(), 1);

    // A document that is not flipped starts at its bottom; the scroller's 0 stays the top.
    auto plain = std::make_shared<ui::ScrollView>(Rect(0, 0, 100, 100));
    plain->setHasVerticalScroller(true);
    auto up = std::make_shared<Document>(Rect(0, 0, 85, 300));
    up->flipped = false;
    plain->setDocumentView(up);
    // Offset 0 is the document's bottom here, which the scroller reports as 1.
    EXPECT_EQ(plain->documentVisibleRect(), Rect(0, 0, 85, 100));
    EXPECT_DOUBLE_EQ(plain->verticalScroller()->doubleValue(), 1);
}

// Counts the calls it gets, so a test can tell how many values were read and how often the rows
// were counted.
struct Names : ui::TableViewDataSource {
    std::vector<std::string> names;
    int pulls = 0;
    int counts = 0;
    int numberOfRowsInTableView(ui::TableView*) override {
        ++counts;
        return static_cast<int>(names.size());
    }
    cf::Value objectValueForTableColumn(ui::TableView*, ui::TableColumn* c, int row) override {
        ++pulls;
        // Another column or a row out of range gives an empty value, so a stale row number never
        // indexes the vector.
        if (c->identifier() != "column1" || row < 0 || row >= static_cast<int>(names.size())) return {};
        return cf::Value(names[static_cast<std::size_t>(row)]);
    }
};

// Puts a table with one column and no header into a scroll view. The table has to be the document
// view before its column is sized, because sizeLastColumnToFit measures the clip view around it.
std::shared_ptr<ui::ScrollView> listIn(ui::Window& w, const Rect& frame, std::shared_ptr<ui::TableView> table) {
    auto scroll = std::make_shared<ui::ScrollView>(frame);
    scroll->setHasVerticalScroller(true);
    scroll->setBorderType(ui::BezelBorder);
    table->addTableColumn(std::make_shared<ui::TableColumn>("column1"));
    table->setHeaderView(nullptr);
    scroll->setDocumentView(table);
    table->sizeLastColumnToFit();
    w.contentView()->addSubview(scroll);
    return scroll;
}

TEST_F(UiTables, EverySelectionChangePostsBeforeTheCallReturnsAndAClickActsAtTheRelease) {
    Names names;
    for (int i = 0; i < 50; ++i) names.names.push_back("Size " + std::to_string(i));
    auto table = std::make_shared<ui::TableView>();
    table->setDataSource(&names);
    auto scroll = listIn(*window, Rect(10, 10, 200, 200), table);
    table->setAction({"clicked:", [&](ui::Responder* s) {
                          log.push_back("action " + std::to_string(static_cast<ui::TableView*>(s)->clickedRow()));
                      }});
    // Registered under the log's address, which TearDown removes, and limited to notifications
    // posted by this table.
    ns::NotificationCenter::defaultCenter().addObserver(
        &log, ui::kTableViewSelectionDidChangeNotification, table.get(),
        [&](const ns::Notification&) { log.push_back("changed " + std::to_string(table->selectedRow())); });
    // Only the visible rows are pulled: 200 - 2 points of border, rows of 19.
    driver.runUntilIdle();
    // Cleared after the pending drawing is done, so that the count covers a single display.
    names.pulls = 0;
    window->display();
    // 198 visible points divided by 19 is 10.4, so the eleventh row shows in part; one column
    // makes one pull per row.
    EXPECT_EQ(names.pulls, 11);
    EXPECT_EQ(table->rectOfRow(1), Rect(0, 19, 185 - 2, 19));
    // The clip view is 200 - 2 - 15 = 183 wide, and the column leaves 3 of that for the cell
    // spacing.
    EXPECT_EQ(table->tableColumns().front()->width(), 183 - 3);

    table->selectRow(3, false);
    log.push_back("returned");
    table->selectRow(3, false);  // no change: no notification
    EXPECT_EQ(log, (Log{"changed 3", "returned"}));

    // A click: selection at the press, action at the release; again on the same row: the action only.
    log.clear();
    // The middle of the second row, which covers 19 to 38.
    const Point row1 = table->convertPointToView(Point{50, 19 + 9}, nullptr);
    // Runs only in the event tracking mode, so its entry shows that the table is waiting for the
    // release with timers still served. At 0.25 of a hold of 0.5 it falls between selection and
    // action.
    ns::Timer probe = ns::RunLoop::main().addTimer(
        0.25, false, [&] { log.push_back("pressed"); }, ns::kEventTrackingRunLoopMode);
    driver.hold(window.get(), row1, 0.5);
    driver.advance(1);
    driver.click(window.get(), row1);
    EXPECT_EQ(log, (Log{"changed 1", "pressed", "action 1", "action 1"}));

    // reloadData asks again: fewer rows, the selection beyond them goes.
    const int counted = names.counts;
    names.names.resize(1);
    table->reloadData();
    // One reload counts once; the numberOfRows call after it uses the stored count.
    EXPECT_EQ(names.counts, counted + 1);
    EXPECT_EQ(table->numberOfRows(), 1);
    // Row 1 was selected and only row 0 is left.
    EXPECT_EQ(table->selectedRow(), -1);
    EXPECT_EQ(table->focusRingType(), ui::FocusRingTypeExterior);
}

// A two-level list of groups with a check-box column, as the selector's device list has.
struct Groups : ui::OutlineViewDataSource, ui::OutlineViewDelegate {
    // The outline gets the addresses of nodes as its items. The vectors must therefore not grow or
    // shrink while it is in use, since that could move the nodes.
    struct Node {
        std::string name;
        int checked = 0;
        bool enabled = true;
        std::vector<Node> children;
    };
    std::vector<Node> roots;
    Log* log = nullptr;
    Node* node(void* item) { return static_cast<Node*>(item); }
    // A null item stands for the invisible root, whose children are the top-level groups.
    int numberOfChildrenOfItem(ui::OutlineView*, void* item) override {
        return static_cast<int>(item ? node(item)->children.size() : roots.size());
    }
    void* child(ui::OutlineView*, int i, void* item) override {
        return item ? &node(item)->children[static_cast<std::size_t>(i)] : &roots[static_cast<std::size_t>(i)];
    }
    // Needs a real item: the outline tests for null before it asks.
    bool isItemExpandable(ui::OutlineView*, void* item) override { return !node(item)->children.empty(); }
    cf::Value objectValueForTableColumn(ui::OutlineView*, ui::TableColumn* c, void* item) override {
        if (c->identifier() == "check") return cf::Value(node(item)->checked);
        return cf::Value(node(item)->name);
    }
    void setObjectValue(ui::OutlineView*, const cf::Value& v, ui::TableColumn*, void* item) override {
        log->push_back("set " + node(item)->name + " " + std::to_string(v.intValue()));
        node(item)->checked = static_cast<int>(v.intValue());
    }
    // One cell serves the rows of the column, so the state is written for every row, enabled or
    // not; otherwise a row would inherit it from the one prepared before.
    void willDisplayCell(ui::OutlineView*, ui::Cell* cell, ui::TableColumn* c, void* item) override {
        if (c->identifier() == "check") cell->setEnabled(node(item)->enabled);
    }
};

TEST_F(UiTables, AnOutlineTogglesItsCheckColumnThroughTheDataSourceAndExpandsEveryGroup) {
    Groups groups;
    // Needed before the first click, as setObjectValue writes through this pointer.
    groups.log = &log;
    groups.roots = {{"Network", 0, true, {{"Office", 0, true, {}}, {"Lab", 0, false, {}}}},
                    {"USB", 0, true, {{"Desk", 0, true, {{"Port 1", 0, true, {}}}}}}};
    auto outline = std::make_shared<ui::OutlineView>(Rect(0, 0, 260, 200));
    auto name = std::make_shared<ui::TableColumn>("name");
    name->setWidth(200);
    auto check = std::make_shared<ui::TableColumn>("check");
    check->setWidth(30);
    auto box = std::make_shared<ui::ButtonCell>("");
    box->setButtonType(ui::SwitchButton);
    check->setDataCell(box);
    outline->addTableColumn(name);
    outline->addTableColumn(check);
    outline->setOutlineDataSource(&groups);
    outline->setOutlineDelegate(&groups);
    window->contentView()->addSubview(outline);
    outline->reloadData();
    // Nothing is expanded yet, so just the two groups count.
    EXPECT_EQ(outline->numberOfRows(), 2);

    // Expanding while counting the rows by index opens every group, nested ones too.
    for (int i = 0; i < outline->numberOfRows(); ++i) outline->expandItem(outline->itemAtRow(i));
    // The rows are now Network, Office, Lab, USB, Desk and Port 1. Port 1 lies under Desk under
    // USB, hence level 2.
    EXPECT_EQ(outline->numberOfRows(), 6);
    EXPECT_EQ(outline->levelForRow(5), 2);

    // A click in the check column hands the toggled state to the data source; the row the
    // delegate disabled ignores it; the selection does not move.
    auto clickCell = [&](int column, int row) {
        // The frame is asked for at each click, and the point lies 8 points into it, over the
        // check box.
        const Rect f = outline->frameOfCellAtColumn(column, row);
        driver.advance(1);
        driver.click(window.get(), outline->convertPointToView(Point{f.minX() + 8, f.midY()}, nullptr));
    };
    // The second click reads back the 1 stored by the first and therefore sets 0.
    clickCell(1, 1);
    clickCell(1, 1);
    clickCell(1, 2);  // "Lab" is disabled
    EXPECT_EQ(log, (Log{"set Office 1", "set Office 0"}));
    EXPECT_EQ(outline->selectedRow(), -1);

    // The triangle collapses a group; a click elsewhere in the row selects it.
    const Rect usb = outline->frameOfCellAtColumn(0, 3);
    driver.advance(1);
    // 8 points in is inside the 16-point triangle of a top-level row. Collapsing hides Desk and
    // Port 1, so six rows become four.
    driver.click(window.get(), outline->convertPointToView(Point{usb.minX() + 8, usb.midY()}, nullptr));
    EXPECT_EQ(outline->numberOfRows(), 4);
    EXPECT_FALSE(outline->isItemExpanded(outline->itemAtRow(3)));
    driver.advance(1);
    // 80 points in is past the triangle. The rectangle taken earlier still fits, because the rows
    // above USB did not change.
    driver.click(window.get(), outline->convertPointToView(Point{usb.minX() + 80, usb.midY()}, nullptr));
    EXPECT_EQ(outline->selectedRow(), 3);
}

TEST_F(UiTables, APopUpAndATableWithASelectionLookAsTheirGoldens) {
    // Settles the window before comparing, so that pending layout and drawing are in the picture.
    auto shot = [&](const char* name, ui::Window& w) {
        driver.runUntilIdle();
        EXPECT_TRUE(ui::testing::matchesGolden(driver.backend(), w,
                                               (std::string(QL_TEST_DIR) + "/testdata/goldens/") + name + ".png"))
            << name;
    };
    auto pops = std::make_shared<ui::Window>(Rect(100, 500, 400, 46), ui::TitledWindowMask);
    auto popUp = std::make_shared<ui::PopUpButton>(Rect(10, 10, 180, 26));
    popUp->addItemsWithTitles({"300 dpi", "600 dpi"});
    auto pull = std::make_shared<ui::PopUpButton>(Rect(210, 10, 180, 26), true);
    pull->addItemsWithTitles({"Rotate", "Left", "Right"});
    pops->contentView()->addSubview(popUp);
    pops->contentView()->addSubview(pull);
    pops->makeKeyAndOrderFront();
    shot("pop_ups", *pops);

    Names names;
    // Nine rows of 19 need 171 points and 118 are visible, so the table can be scrolled.
    names.names = {"Letter", "A4", "Legal", "A5", "B5", "Postcard", "Photo L", "Photo 2L", "Custom"};
    auto table = std::make_shared<ui::TableView>();
    table->setDataSource(&names);
    listIn(*window, Rect(10, 10, 200, 120), table);
    table->selectRow(1, false);
    window->makeKeyAndOrderFront();
    // The selection has its focused colour only while the table is first responder of the key
    // window, so both calls matter to the picture.
    window->makeFirstResponder(table.get());
    shot("table_selection", *window);
}

}  // namespace
