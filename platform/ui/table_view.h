// Tables and outlines: rows pulled from a data source as they are drawn, columns with one shared
// data cell each, and a selection that notifies on every change.
//
// Every selection change, by a click or by the program, posts
// "NSTableViewSelectionDidChangeNotification" before the selecting call returns. A click selects
// at the press and sends the action at the release, also on the row already selected (then without
// a notification). Before a row's cell is drawn or hit, the delegate's willDisplayCell configures
// the shared cell; a click in a button-cell column toggles the cell and hands the new state to the
// data source's setObjectValue (a cell the delegate disabled ignores the click).
#pragma once

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/cf/value.h"
#include "platform/ui/control.h"
#include "platform/ui/text_field.h"

namespace ui {

class TableView;
class OutlineView;

inline constexpr const char* kTableViewSelectionDidChangeNotification = "NSTableViewSelectionDidChangeNotification";
inline constexpr const char* kOutlineViewSelectionDidChangeNotification = "NSOutlineViewSelectionDidChangeNotification";
inline constexpr const char* kOutlineViewItemDidExpandNotification = "NSOutlineViewItemDidExpandNotification";
inline constexpr const char* kOutlineViewItemDidCollapseNotification = "NSOutlineViewItemDidCollapseNotification";

class TableColumn : public std::enable_shared_from_this<TableColumn> {
public:
    explicit TableColumn(std::string identifier = "column1");
    virtual ~TableColumn() = default;

    const std::string& identifier() const { return identifier_; }
    void setIdentifier(const std::string& id) { identifier_ = id; }
    double width() const { return width_; }
    void setWidth(double w);
    double minWidth() const { return minWidth_; }
    void setMinWidth(double w) { minWidth_ = w; }
    double maxWidth() const { return maxWidth_; }
    void setMaxWidth(double w) { maxWidth_ = w; }
    bool isEditable() const { return editable_; }
    void setEditable(bool on) { editable_ = on; }
    const std::string& headerTitle() const { return headerTitle_; }
    void setHeaderTitle(const std::string& t) { headerTitle_ = t; }
    // The cell every row of the column shares.
    Cell* dataCell() const { return dataCell_.get(); }
    void setDataCell(std::shared_ptr<Cell> cell);
    virtual Cell* dataCellForRow(int) const { return dataCell(); }
    TableView* tableView() const { return table_; }

private:
    friend class TableView;
    std::string identifier_;
    double width_ = 100;
    double minWidth_ = 10;
    double maxWidth_ = 1e6;
    bool editable_ = true;
    std::string headerTitle_;
    std::shared_ptr<Cell> dataCell_;
    TableView* table_ = nullptr;
};

class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;
    virtual int numberOfRowsInTableView(TableView*) = 0;
    virtual cf::Value objectValueForTableColumn(TableView*, TableColumn*, int row) = 0;
    virtual void setObjectValue(TableView*, const cf::Value&, TableColumn*, int /*row*/) {}
};

class TableViewDelegate {
public:
    virtual ~TableViewDelegate() = default;
    virtual void willDisplayCell(TableView*, Cell*, TableColumn*, int /*row*/) {}
    virtual bool shouldSelectRow(TableView*, int /*row*/) { return true; }
    virtual void selectionDidChange(TableView*) {}
};

class TableView : public Control {
public:
    explicit TableView(const Rect& frame = Rect());
    ~TableView() override;

    void setDataSource(TableViewDataSource* ds) { dataSource_ = ds; }
    TableViewDataSource* dataSource() const { return dataSource_; }
    void setDelegate(TableViewDelegate* d) { delegate_ = d; }
    TableViewDelegate* delegate() const { return delegate_; }

    // Columns.
    void addTableColumn(std::shared_ptr<TableColumn> column);
    void removeTableColumn(TableColumn* column);
    const std::vector<std::shared_ptr<TableColumn>>& tableColumns() const { return columns_; }
    int numberOfColumns() const { return static_cast<int>(columns_.size()); }
    int columnWithIdentifier(const std::string& id) const;
    TableColumn* tableColumnWithIdentifier(const std::string& id) const;
    void sizeLastColumnToFit();

    // Rows: counted when first needed and at reloadData; each visible row's values are pulled
    // when it is drawn.
    int numberOfRows();
    void reloadData();
    void noteNumberOfRowsChanged();
    double rowHeight() const { return rowHeight_; }
    void setRowHeight(double h);
    Size intercellSpacing() const { return spacing_; }
    void setIntercellSpacing(const Size& s);
    Rect rectOfRow(int row);
    Rect rectOfColumn(int column);
    Rect frameOfCellAtColumn(int column, int row);
    int rowAtPoint(const Point& p);  // -1 outside the rows
    int columnAtPoint(const Point& p) const;
    std::pair<int, int> rowsInRect(const Rect& r);  // first row and count
    void scrollRowToVisible(int row);

    // Selection.
    bool allowsMultipleSelection() const { return allowsMultiple_; }
    void setAllowsMultipleSelection(bool on) { allowsMultiple_ = on; }
    bool allowsEmptySelection() const { return allowsEmpty_; }
    void setAllowsEmptySelection(bool on) { allowsEmpty_ = on; }
    bool allowsColumnSelection() const { return allowsColumn_; }
    void setAllowsColumnSelection(bool on) { allowsColumn_ = on; }
    void selectRowIndexes(const std::set<int>& rows, bool byExtendingSelection);
    void selectRow(int row, bool byExtendingSelection) { selectRowIndexes({row}, byExtendingSelection); }
    void deselectRow(int row);
    void deselectAll(Responder* sender = nullptr);
    void selectAll(Responder* sender = nullptr);
    const std::set<int>& selectedRowIndexes() const { return selected_; }
    int selectedRow() const { return selected_.empty() ? -1 : lastSelected_; }
    int numberOfSelectedRows() const { return static_cast<int>(selected_.size()); }
    bool isRowSelected(int row) const { return selected_.count(row) > 0; }
    int clickedRow() const { return clickedRow_; }
    int clickedColumn() const { return clickedColumn_; }
    void setDoubleAction(Action a) { doubleAction_ = std::move(a); }

    // Settings recorded for the callers that make them.
    void setHeaderView(std::shared_ptr<View> header) { header_ = std::move(header); }
    View* headerView() const { return header_.get(); }
    void setUsesAlternatingRowBackgroundColors(bool on) { alternating_ = on; }
    bool usesAlternatingRowBackgroundColors() const { return alternating_; }
    void setGridStyleMask(unsigned m) { gridStyle_ = m; }
    unsigned gridStyleMask() const { return gridStyle_; }
    FocusRingType focusRingType() const { return focusRingType_; }
    void setFocusRingType(FocusRingType t) { focusRingType_ = t; }
    // Rows pulled from the data source since the last reset (tests).
    int rowsPulled() const { return pulls_; }
    void resetRowsPulled() { pulls_ = 0; }

    bool isFlipped() const override { return true; }
    bool acceptsFirstResponder() override { return isEnabled(); }
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    void mouseDown(const Event& e) override;
    void keyDown(const Event& e) override;
    void drawRect(const Rect& dirtyRect) override;
    void viewDidMoveToWindow() override;

protected:
    // What an outline answers in its own terms.
    virtual int countRows();
    virtual cf::Value valueAt(TableColumn* column, int row);
    virtual void setValueAt(const cf::Value& v, TableColumn* column, int row);
    virtual void willDisplay(Cell* cell, TableColumn* column, int row);
    virtual bool shouldSelect(int row);
    virtual void postSelectionDidChange();
    // A press in the row before selection: true when it was handled (an outline's triangle).
    virtual bool pressInRow(int, int, const Point&) { return false; }
    // The cell's rectangle inside its frame (an outline indents its column).
    virtual Rect cellRectInFrame(const Rect& frame, int, int) { return frame; }
    virtual void drawDecorations(int, int, const Rect&) {}
    // Fills the shared cell for a row: value, then willDisplayCell.
    Cell* prepareCell(int column, int row);
    void tile();

private:
    bool trackButtonCell(const Event& e, int column, int row);
    void changeSelection(std::set<int> rows, int last);

    TableViewDataSource* dataSource_ = nullptr;
    TableViewDelegate* delegate_ = nullptr;
    std::vector<std::shared_ptr<TableColumn>> columns_;
    int rows_ = -1;  // not counted yet
    double rowHeight_ = 17;
    Size spacing_{3, 2};
    std::set<int> selected_;
    int lastSelected_ = -1;
    bool allowsMultiple_ = false;
    bool allowsEmpty_ = true;
    bool allowsColumn_ = false;
    int clickedRow_ = -1;
    int clickedColumn_ = -1;
    Action doubleAction_;
    std::shared_ptr<View> header_;
    bool alternating_ = false;
    unsigned gridStyle_ = 0;
    FocusRingType focusRingType_ = FocusRingTypeExterior;
    int pulls_ = 0;
};

class OutlineViewDataSource {
public:
    virtual ~OutlineViewDataSource() = default;
    // item nullptr: the root.
    virtual int numberOfChildrenOfItem(OutlineView*, void* item) = 0;
    virtual void* child(OutlineView*, int index, void* item) = 0;
    virtual bool isItemExpandable(OutlineView*, void* item) = 0;
    virtual cf::Value objectValueForTableColumn(OutlineView*, TableColumn*, void* item) = 0;
    virtual void setObjectValue(OutlineView*, const cf::Value&, TableColumn*, void* /*item*/) {}
};

class OutlineViewDelegate {
public:
    virtual ~OutlineViewDelegate() = default;
    virtual void willDisplayCell(OutlineView*, Cell*, TableColumn*, void* /*item*/) {}
    virtual bool shouldSelectItem(OutlineView*, void* /*item*/) { return true; }
    virtual void selectionDidChange(OutlineView*) {}
};

class OutlineView : public TableView {
public:
    explicit OutlineView(const Rect& frame = Rect());

    void setOutlineDataSource(OutlineViewDataSource* ds) { outlineSource_ = ds; }
    OutlineViewDataSource* outlineDataSource() const { return outlineSource_; }
    void setOutlineDelegate(OutlineViewDelegate* d) { outlineDelegate_ = d; }

    // The column with the triangles and the indentation (the first one by default).
    TableColumn* outlineTableColumn() const;
    void setOutlineTableColumn(TableColumn* column) { outlineColumn_ = column; }
    double indentationPerLevel() const { return indentation_; }
    void setIndentationPerLevel(double d) { indentation_ = d; }

    void* itemAtRow(int row);
    int rowForItem(void* item);
    int levelForRow(int row);
    int levelForItem(void* item);
    bool isExpandable(void* item);
    bool isItemExpanded(void* item) const { return expanded_.count(item) > 0; }
    void expandItem(void* item, bool expandChildren = false);
    void collapseItem(void* item, bool collapseChildren = false);
    void reloadItem(void* item, bool reloadChildren = false);

protected:
    int countRows() override;
    cf::Value valueAt(TableColumn* column, int row) override;
    void setValueAt(const cf::Value& v, TableColumn* column, int row) override;
    void willDisplay(Cell* cell, TableColumn* column, int row) override;
    bool shouldSelect(int row) override;
    void postSelectionDidChange() override;
    bool pressInRow(int row, int column, const Point& p) override;
    Rect cellRectInFrame(const Rect& frame, int column, int row) override;
    void drawDecorations(int row, int column, const Rect& frame) override;

private:
    struct Row {
        void* item;
        int level;
    };
    void rebuild();
    void addChildren(void* item, int level);
    Rect triangleRect(const Rect& frame, int level) const;

    OutlineViewDataSource* outlineSource_ = nullptr;
    OutlineViewDelegate* outlineDelegate_ = nullptr;
    TableColumn* outlineColumn_ = nullptr;
    double indentation_ = 16;
    std::vector<Row> flat_;
    bool built_ = false;
    std::set<void*> expanded_;
};

// Gives a cell a row's value: a number is a button cell's state, anything else text.
void SetCellObjectValue(Cell* cell, const cf::Value& value);

}  // namespace ui
