/*
 * Lays out and draws rows of cells whose values are pulled from a data source, and turns presses
 * and arrow keys into selections and actions. The row count is cached in rows_, where a negative
 * value means not counted yet. Cells are shared between rows, so prepareCell loads one right
 * before it is drawn or tracked. Selection changes go through changeSelection, which notifies,
 * except for rows that vanish in a recount. The outline flattens its expanded tree into the same
 * rows and overrides the hooks that turn a row into a value, a question to the delegate or a cell
 * rectangle.
 */
#include "platform/ui/table_view.h"

#include <algorithm>
#include <cmath>

#include "platform/ns/notification_center.h"
#include "platform/ui/bezier_path.h"
#include "platform/ui/button.h"
#include "platform/ui/graphics_context.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/window.h"

namespace ui {

namespace {

constexpr int kMaxOutlineDepth = 64;  // a data source whose items contain themselves stops here
// Kept free in the outline column for rows without a triangle too, so that texts of one level line
// up.
constexpr double kTriangleWidth = 16;

const Color kSelectionKey = Color::colorWithCalibratedRed(0.71, 0.84, 1.0, 1);
const Color kSelectionOther = Color::colorWithCalibratedWhite(0.85, 1);
const Color kAlternate = Color::colorWithCalibratedRed(0.94, 0.96, 1.0, 1);

}  // namespace

// A number given to a button cell becomes its state, so 1 checks a box. A text field cell takes
// the value itself; other cells, and buttons given something else, get it formatted as a string.
void SetCellObjectValue(Cell* cell, const cf::Value& value) {
    if (!cell) return;
    if (dynamic_cast<ButtonCell*>(cell) && value.isNumber()) {
        cell->setState(static_cast<int>(value.intValue()));
        return;
    }
    if (auto* t = dynamic_cast<TextFieldCell*>(cell)) {
        t->setObjectValue(value);
        return;
    }
    cell->setStringValue(Formatter().stringForObjectValue(value));
}

// ---- TableColumn

TableColumn::TableColumn(std::string identifier) : identifier_(std::move(identifier)) {
    // With this default, and setDataCell ignoring null, a column has a cell from the start.
    setDataCell(std::make_shared<TextFieldCell>());
}

void TableColumn::setWidth(double w) {
    // std::clamp needs its lower bound not to exceed the upper one, so the minimum wins over a
    // smaller maximum: limits of 50 and 30 give 50. The table's own width follows at the next
    // tile.
    width_ = std::clamp(w, minWidth_, std::max(minWidth_, maxWidth_));
    if (table_) table_->setNeedsDisplay(true);
}

void TableColumn::setDataCell(std::shared_ptr<Cell> cell) {
    if (cell) dataCell_ = std::move(cell);
}

// ---- TableView

TableView::TableView(const Rect& frame) : Control(frame) { setAutoresizingMask(ViewWidthSizable); }

// Columns are shared and may outlive the table. The test spares a column that has since been added
// to another table.
TableView::~TableView() {
    for (auto& c : columns_) {
        if (c->table_ == this) c->table_ = nullptr;
    }
}

void TableView::addTableColumn(std::shared_ptr<TableColumn> column) {
    if (!column) return;
    column->table_ = this;
    columns_.push_back(std::move(column));
    tile();
}

void TableView::removeTableColumn(TableColumn* column) {
    auto it = std::find_if(columns_.begin(), columns_.end(), [&](const auto& c) { return c.get() == column; });
    if (it == columns_.end()) return;
    (*it)->table_ = nullptr;
    columns_.erase(it);
    tile();
}

int TableView::columnWithIdentifier(const std::string& id) const {
    for (int i = 0; i < numberOfColumns(); ++i) {
        if (columns_[static_cast<std::size_t>(i)]->identifier() == id) return i;
    }
    return -1;
}

TableColumn* TableView::tableColumnWithIdentifier(const std::string& id) const {
    const int i = columnWithIdentifier(id);
    return i < 0 ? nullptr : columns_[static_cast<std::size_t>(i)].get();
}

// Gives the last column what the others leave. In a clip view 183 wide with a spacing of 3, a
// single column gets 180; after a first column of 60 it gets 183 - 63 - 3 = 117. The clip view is
// measured where there is one, since the table may be wider than what shows. The column's own
// limits still apply.
void TableView::sizeLastColumnToFit() {
    if (columns_.empty()) return;
    double others = 0;
    for (std::size_t i = 0; i + 1 < columns_.size(); ++i) others += columns_[i]->width() + spacing_.width;
    double room = bounds().width();
    if (auto* clip = dynamic_cast<ClipView*>(superview())) room = clip->bounds().width();
    columns_.back()->setWidth(room - others - spacing_.width);
    tile();
}

int TableView::numberOfRows() {
    if (rows_ < 0) {
        // Stored before tile runs, which computes the height from it.
        rows_ = countRows();
        tile();
    }
    return rows_;
}

bool TableView::becomeFirstResponder() {
    // Focus decides the colour of the selection, so gaining it, like losing it, needs a redraw.
    setNeedsDisplay(true);
    return true;
}

bool TableView::resignFirstResponder() {
    setNeedsDisplay(true);
    return true;
}

// A negative answer becomes 0, because a negative rows_ would mean not counted.
int TableView::countRows() { return dataSource_ ? std::max(0, dataSource_->numberOfRowsInTableView(this)) : 0; }

void TableView::reloadData() {
    std::shared_ptr<Responder> keep = keepAlive();
    noteNumberOfRowsChanged();
    setNeedsDisplay(true);
}

void TableView::noteNumberOfRowsChanged() {
    rows_ = countRows();
    // Rows that are gone leave the selection quietly.
    for (auto it = selected_.begin(); it != selected_.end();) it = *it >= rows_ ? selected_.erase(it) : std::next(it);
    // The anchor for Shift clicks must be a selected row. With 2 and 7 selected and five rows
    // left, 7 goes and the anchor moves to 2.
    if (selected_.empty())
        lastSelected_ = -1;
    else if (!selected_.count(lastSelected_))
        lastSelected_ = *selected_.rbegin();
    tile();
    setNeedsDisplay(true);
}

void TableView::setRowHeight(double h) {
    // At least one point, since the row pitch is used as a divisor when points are turned into
    // rows.
    rowHeight_ = std::max(1.0, h);
    tile();
}

void TableView::setIntercellSpacing(const Size& s) {
    spacing_ = s;
    tile();
}

// Sizes the table to its columns and rows, but never below the clip view, so the blank area under
// the last row still belongs to the table and gets its clicks. Outside a clip view the present
// frame is the lower limit, so the table only grows.
void TableView::tile() {
    double width = 0;
    for (const auto& c : columns_) width += c->width() + spacing_.width;
    // Rows not counted yet are taken as 0; laying out does not ask the data source.
    double height = (rows_ < 0 ? 0 : rows_) * (rowHeight_ + spacing_.height);
    if (auto* clip = dynamic_cast<ClipView*>(superview())) {
        width = std::max(width, clip->bounds().width());
        height = std::max(height, clip->bounds().height());
    } else {
        width = std::max(width, frame().width());
        height = std::max(height, frame().height());
    }
    if (Size{width, height} != frame().size) setFrameSize(Size{width, height});
    if (ScrollView* s = EnclosingScrollView(this)) s->reflectScrolledClipView(s->contentView());
    setNeedsDisplay(true);
}

void TableView::viewDidMoveToWindow() {
    if (window()) tile();
}

// Does not check the row. A row height of 17 with a spacing of 2 gives a pitch of 19, so row 1
// covers 19 to 38.
Rect TableView::rectOfRow(int row) {
    const double pitch = rowHeight_ + spacing_.height;
    return Rect(0, row * pitch, bounds().width(), pitch);
}

// A column past the end gives a strip as wide as the spacing after the last one.
Rect TableView::rectOfColumn(int column) {
    double x = 0;
    for (int i = 0; i < column && i < numberOfColumns(); ++i)
        x += columns_[static_cast<std::size_t>(i)]->width() + spacing_.width;
    const double w =
        column >= 0 && column < numberOfColumns() ? columns_[static_cast<std::size_t>(column)]->width() : 0;
    return Rect(x, 0, w + spacing_.width, bounds().height());
}

// Half the spacing goes on each side of the cell: a column rectangle from 0 to 183 with a spacing
// of 3 gives a cell at 1.5, 180 wide.
Rect TableView::frameOfCellAtColumn(int column, int row) {
    const Rect c = rectOfColumn(column), r = rectOfRow(row);
    return Rect(c.minX() + spacing_.width / 2, r.minY() + spacing_.height / 2,
                std::max(0.0, c.width() - spacing_.width), rowHeight_);
}

int TableView::rowAtPoint(const Point& p) {
    if (p.y < 0 || p.x < 0 || p.x >= bounds().width()) return -1;
    // With a pitch of 19, y = 28 gives row 1. Points below the last row give -1, which mouseDown
    // treats as a press on no row.
    const int row = static_cast<int>(std::floor(p.y / (rowHeight_ + spacing_.height)));
    return row < numberOfRows() ? row : -1;
}

int TableView::columnAtPoint(const Point& p) const {
    double x = 0;
    for (int i = 0; i < numberOfColumns(); ++i) {
        const double w = columns_[static_cast<std::size_t>(i)]->width() + spacing_.width;
        // The right edge is excluded, so a point on a border belongs to the column after it.
        if (p.x >= x && p.x < x + w) return i;
        x += w;
    }
    return -1;
}

// Returns the first row and a count. With a pitch of 19, a rectangle from 0 to 198 gives {0, 11};
// one ending exactly at 190 gives {0, 10}, as the row it only touches is left out. Below the last
// row the count is 0.
std::pair<int, int> TableView::rowsInRect(const Rect& r) {
    const double pitch = rowHeight_ + spacing_.height;
    const int n = numberOfRows();
    if (IsEmptyRect(r) || n == 0) return {0, 0};
    const int first = std::max(0, static_cast<int>(std::floor(r.minY() / pitch)));
    const int last = std::min(n - 1, static_cast<int>(std::ceil(r.maxY() / pitch)) - 1);
    return {first, std::max(0, last - first + 1)};
}

// Moves as little as possible: a row above the visible part goes to its top, one below to its
// bottom, and a visible row stays put. In a clip view 100 high at offset 0, a row from 95 to 114
// scrolls to 14.
void TableView::scrollRowToVisible(int row) {
    ScrollView* s = EnclosingScrollView(this);
    if (!s || row < 0 || row >= numberOfRows()) return;
    ClipView* clip = s->contentView();
    const Rect r = clip->convertRectFromView(rectOfRow(row), this);
    const Rect b = clip->bounds();
    Point to = b.origin;
    if (r.minY() < b.minY())
        to.y = r.minY();
    else if (r.maxY() > b.maxY())
        to.y = r.maxY() - b.height();
    clip->scrollToPoint(to);
    s->reflectScrolledClipView(clip);
}

void TableView::changeSelection(std::set<int> rows, int last) {
    // Selecting what is already selected notifies nobody and leaves the anchor as it was.
    if (rows == selected_) return;
    // Observers and the delegate may release the table while they are being told.
    std::shared_ptr<Responder> keep = keepAlive();
    selected_ = std::move(rows);
    // The anchor is the wanted row if it is selected, else the highest selected row, else -1. Both
    // fields are set before the post, so observers read the new selection.
    lastSelected_ = selected_.count(last) ? last : selected_.empty() ? -1 : *selected_.rbegin();
    setNeedsDisplay(true);
    postSelectionDidChange();
}

void TableView::postSelectionDidChange() {
    ns::NotificationCenter::defaultCenter().post(kTableViewSelectionDidChangeNotification, this);
    if (delegate_) delegate_->selectionDidChange(this);
}

// Rows out of range are dropped, and if none remain the selection stays as it was. Without
// multiple selection the lowest row wins. The delegate's shouldSelect is asked for clicks and
// keys, not here.
void TableView::selectRowIndexes(const std::set<int>& rows, bool extend) {
    const int n = numberOfRows();
    std::set<int> valid;
    for (int r : rows) {
        if (r >= 0 && r < n) valid.insert(r);
    }
    if (valid.empty()) return;
    if (!allowsMultiple_) {
        changeSelection({*valid.begin()}, *valid.begin());
        return;
    }
    // Taken before the old rows are merged in, so the anchor is the highest of the new rows.
    const int last = *valid.rbegin();
    if (extend) valid.insert(selected_.begin(), selected_.end());
    changeSelection(std::move(valid), last);
}

void TableView::deselectRow(int row) {
    std::set<int> rows = selected_;
    // Erasing a row that was not selected leaves the set equal, so nothing is posted.
    rows.erase(row);
    changeSelection(std::move(rows), lastSelected_);
}

void TableView::deselectAll(Responder*) {
    if (allowsEmpty_) changeSelection({}, -1);
}

void TableView::selectAll(Responder*) {
    if (!allowsMultiple_) return;
    std::set<int> rows;
    for (int r = 0; r < numberOfRows(); ++r) rows.insert(r);
    changeSelection(std::move(rows), lastSelected_);
}

cf::Value TableView::valueAt(TableColumn* column, int row) {
    ++pulls_;
    return dataSource_ ? dataSource_->objectValueForTableColumn(this, column, row) : cf::Value();
}

void TableView::setValueAt(const cf::Value& v, TableColumn* column, int row) {
    if (dataSource_) dataSource_->setObjectValue(this, v, column, row);
}

void TableView::willDisplay(Cell* cell, TableColumn* column, int row) {
    if (delegate_) delegate_->willDisplayCell(this, cell, column, row);
}

bool TableView::shouldSelect(int row) { return !delegate_ || delegate_->shouldSelectRow(this, row); }

// Loads the column's cell for one row: first the value, then the delegate, which can thus adjust
// the finished cell, for instance disable it. The result holds only until the cell is prepared for
// another row.
Cell* TableView::prepareCell(int column, int row) {
    if (column < 0 || column >= numberOfColumns()) return nullptr;
    TableColumn* c = columns_[static_cast<std::size_t>(column)].get();
    Cell* cell = c->dataCellForRow(row);
    SetCellObjectValue(cell, valueAt(c, row));
    willDisplay(cell, c, row);
    return cell;
}

bool TableView::trackButtonCell(const Event& e, int column, int row) {
    Cell* cell = prepareCell(column, row);
    // Reads the enabled state the delegate has just set for this row.
    if (!cell || !cell->isEnabled()) return false;
    // Code run during tracking could replace the column's cell; this keeps it alive for nextState.
    std::shared_ptr<Cell> keepCell = cell->shared_from_this();
    const Rect frame = cellRectInFrame(frameOfCellAtColumn(column, row), column, row);
    // When tracking reports no completed click, the data source is left alone.
    if (!cell->trackMouse(e, frame, this, true)) return false;
    const int toggled = cell->nextState();
    // The new state goes to the data source, not into the table. The redraw pulls it back, so a
    // source that does not take the change shows its old state.
    setValueAt(cf::Value(toggled), columns_[static_cast<std::size_t>(column)].get(), row);
    setNeedsDisplayInRect(rectOfRow(row));
    return true;
}

// A press passes through three stages: pressInRow may use it up, then a button cell tracks it, and
// only then does it change the selection. The first two return early, so they neither select a row
// nor send the table's action.
void TableView::mouseDown(const Event& e) {
    if (!isEnabled()) return;
    std::shared_ptr<Responder> keep = keepAlive();
    const Point p = convertPointFromView(e.locationInWindow(), nullptr);
    const int row = rowAtPoint(p), column = columnAtPoint(p);
    // Recorded before anything else, so that handlers can ask which row and column were hit.
    clickedRow_ = row;
    clickedColumn_ = column;
    if (row >= 0 && pressInRow(row, column, p)) return;
    if (row >= 0 && column >= 0) {
        // The delegate configures the shared cell before it is hit.
        if (dynamic_cast<ButtonCell*>(columns_[static_cast<std::size_t>(column)]->dataCellForRow(row))) {
            trackButtonCell(e, column, row);
            return;
        }
    }
    const unsigned mods = e.modifierFlags();
    if (row < 0) {
        // A press on no row still goes on to send the action, with clickedRow_ at -1.
        deselectAll();
    } else if (allowsMultiple_ && (mods & CommandKeyMask)) {
        std::set<int> rows = selected_;
        if (rows.count(row)) {
            // Command toggles the row, but the last selected one goes only if an empty selection
            // is allowed. When the row is removed, changeSelection picks another anchor.
            if (rows.size() > 1 || allowsEmpty_) rows.erase(row);
        } else if (shouldSelect(row)) {
            rows.insert(row);
        }
        changeSelection(std::move(rows), row);
    } else if (allowsMultiple_ && (mods & ShiftKeyMask) && lastSelected_ >= 0) {
        std::set<int> rows = selected_;
        // Shift adds the range and removes nothing: with the anchor at 2, a press on row 5 asks
        // about rows 2 to 5, and 5 becomes the anchor.
        for (int r = std::min(row, lastSelected_); r <= std::max(row, lastSelected_); ++r) {
            if (shouldSelect(r)) rows.insert(r);
        }
        changeSelection(std::move(rows), row);
    } else if (!(selected_.size() == 1 && isRowSelected(row)) && shouldSelect(row)) {
        // With several rows selected, a plain press on one of them reduces the selection to it. If
        // it is already the only one, the delegate is not asked again.
        changeSelection({row}, row);
    }
    // The action at the release, wherever it is.
    if (Window* w = window()) {
        // Takes the drags and the release out of the queue here, so they reach no other view. If
        // the queue yields no event, the action is dropped.
        for (;;) {
            std::shared_ptr<Event> next = w->nextEventMatchingMask(LeftMouseUpMask | LeftMouseDraggedMask);
            if (!next) return;
            if (next->type() == LeftMouseUp) break;
        }
    }
    // Without a double action, the second click of a pair sends the ordinary action again.
    if (e.clickCount() >= 2 && doubleAction_) {
        sendAction(doubleAction_, target());
    } else {
        sendAction(cell()->action(), target());
    }
}

void TableView::keyDown(const Event& e) {
    const std::string& k = e.characters();
    if (k != kUpArrowKey && k != kDownArrowKey) return Control::keyDown(e);
    const int n = numberOfRows();
    if (n == 0) return;
    int row = selectedRow();
    // With no selection, Down starts at the first row and Up at the last. Otherwise the row moves
    // by one and stops at the ends.
    row = row < 0 ? (k == kDownArrowKey ? 0 : n - 1) : std::clamp(row + (k == kDownArrowKey ? 1 : -1), 0, n - 1);
    if (shouldSelect(row)) changeSelection({row}, row);
    scrollRowToVisible(row);
}

void TableView::drawRect(const Rect& dirtyRect) {
    Color::whiteColor().setFill();
    RectFill(dirtyRect);
    Window* w = window();
    const bool focused = w && w->isKeyWindow() && w->firstResponder() == this;
    // Limits the work to rows that are both dirty and visible, so a long list costs only the
    // values that show.
    const auto [first, count] = rowsInRect(IntersectionRect(dirtyRect, visibleRect()));
    for (int r = first; r < first + count; ++r) {
        const Rect rowRect = rectOfRow(r);
        if (isRowSelected(r)) {
            (focused ? kSelectionKey : kSelectionOther).setFill();
            RectFill(rowRect);
        } else if (alternating_ && r % 2 == 1) {
            kAlternate.setFill();
            RectFill(rowRect);
        }
        for (int c = 0; c < numberOfColumns(); ++c) {
            const Rect frame = frameOfCellAtColumn(c, r);
            // Checked before prepareCell, which would pull a value for a cell that needs no
            // drawing.
            if (!IntersectsRect(frame, dirtyRect)) continue;
            Cell* cell = prepareCell(c, r);
            if (!cell) continue;
            cell->drawWithFrame(cellRectInFrame(frame, c, r), this);
            // Gets the whole frame, while the cell was drawn in the part cellRectInFrame leaves
            // it.
            drawDecorations(r, c, frame);
        }
    }
}

// ---- OutlineView

OutlineView::OutlineView(const Rect& frame) : TableView(frame) {}

TableColumn* OutlineView::outlineTableColumn() const {
    if (outlineColumn_) return outlineColumn_;
    return tableColumns().empty() ? nullptr : tableColumns().front().get();
}

// Appends the children depth first, so a group is followed directly by its open contents. A null
// item is the root. An item remembered as expanded that can no longer be expanded shows no
// children.
void OutlineView::addChildren(void* item, int level) {
    if (level >= kMaxOutlineDepth) return;
    const int n = outlineSource_->numberOfChildrenOfItem(this, item);
    for (int i = 0; i < n; ++i) {
        void* child = outlineSource_->child(this, i, item);
        flat_.push_back(Row{child, level});
        if (expanded_.count(child) && outlineSource_->isItemExpandable(this, child)) addChildren(child, level + 1);
    }
}

void OutlineView::rebuild() {
    flat_.clear();
    if (outlineSource_) addChildren(nullptr, 0);
    built_ = true;
}

// The base class recounts through this hook, so each recount also flattens the tree anew.
int OutlineView::countRows() {
    rebuild();
    return static_cast<int>(flat_.size());
}

void* OutlineView::itemAtRow(int row) {
    // numberOfRows builds the list if it has not been counted. The check against flat_ covers a
    // data source that calls back during a rebuild, when rows_ still has the old count and the
    // list is only partly filled.
    if (row < 0 || row >= numberOfRows() || row >= static_cast<int>(flat_.size())) return nullptr;
    return flat_[static_cast<std::size_t>(row)].item;
}

int OutlineView::rowForItem(void* item) {
    // Called for its effect: it fills flat_ if the rows were not counted yet.
    numberOfRows();
    for (std::size_t i = 0; i < flat_.size(); ++i) {
        if (flat_[i].item == item) return static_cast<int>(i);
    }
    return -1;
}

int OutlineView::levelForRow(int row) {
    if (row < 0 || row >= numberOfRows() || row >= static_cast<int>(flat_.size())) return -1;
    return flat_[static_cast<std::size_t>(row)].level;
}

// An item inside a collapsed group has no row, which gives -1 here.
int OutlineView::levelForItem(void* item) { return levelForRow(rowForItem(item)); }

bool OutlineView::isExpandable(void* item) {
    return item && outlineSource_ && outlineSource_->isItemExpandable(this, item);
}

void OutlineView::expandItem(void* item, bool expandChildren) {
    if (!isExpandable(item)) return;
    std::shared_ptr<Responder> keep = keepAlive();
    // An open item may be expanded again to open its children; this keeps it from being announced
    // twice.
    const bool was = expanded_.count(item) > 0;
    // Inserted before the children are visited, so that an item met again among its own
    // descendants ends the recursion.
    expanded_.insert(item);
    if (expandChildren) {
        const int n = outlineSource_->numberOfChildrenOfItem(this, item);
        for (int i = 0; i < n; ++i) {
            void* child = outlineSource_->child(this, i, item);
            if (child != item && !expanded_.count(child)) expandItem(child, true);
        }
    }
    // The rows are rebuilt before the post, so observers see the children. With expandChildren,
    // nested groups are announced before the one that holds them.
    noteNumberOfRowsChanged();
    if (!was) ns::NotificationCenter::defaultCenter().post(kOutlineViewItemDidExpandNotification, this);
}

void OutlineView::collapseItem(void* item, bool collapseChildren) {
    if (!expanded_.count(item)) return;
    std::shared_ptr<Responder> keep = keepAlive();
    // Removed before the recursion, for which an item not in the set is the end. Without
    // collapseChildren, nested groups stay in the set and are open again when this one is next
    // expanded.
    expanded_.erase(item);
    if (collapseChildren && outlineSource_) {
        const int n = outlineSource_->numberOfChildrenOfItem(this, item);
        for (int i = 0; i < n; ++i) {
            void* child = outlineSource_->child(this, i, item);
            if (child != item) collapseItem(child, true);
        }
    }
    noteNumberOfRowsChanged();
    ns::NotificationCenter::defaultCenter().post(kOutlineViewItemDidCollapseNotification, this);
}

void OutlineView::reloadItem(void*, bool) { reloadData(); }

cf::Value OutlineView::valueAt(TableColumn* column, int row) {
    void* item = itemAtRow(row);
    if (!outlineSource_ || !item) return cf::Value();
    return outlineSource_->objectValueForTableColumn(this, column, item);
}

void OutlineView::setValueAt(const cf::Value& v, TableColumn* column, int row) {
    if (void* item = itemAtRow(row); item && outlineSource_) outlineSource_->setObjectValue(this, v, column, item);
}

void OutlineView::willDisplay(Cell* cell, TableColumn* column, int row) {
    if (outlineDelegate_) outlineDelegate_->willDisplayCell(this, cell, column, itemAtRow(row));
}

bool OutlineView::shouldSelect(int row) {
    return !outlineDelegate_ || outlineDelegate_->shouldSelectItem(this, itemAtRow(row));
}

// Replaces the base version: outline observers get the outline's own notification, and the
// delegate told is the outline's.
void OutlineView::postSelectionDidChange() {
    ns::NotificationCenter::defaultCenter().post(kOutlineViewSelectionDidChangeNotification, this);
    if (outlineDelegate_) outlineDelegate_->selectionDidChange(this);
}

Rect OutlineView::triangleRect(const Rect& frame, int level) const {
    // With an indentation of 10, a level 2 triangle starts 20 points into the frame and is 16
    // wide.
    return Rect(frame.minX() + level * indentation_, frame.minY(), kTriangleWidth, frame.height());
}

// Returning true uses up the press, so opening or closing a group neither selects its row nor
// sends an action. Only the triangle counts; the rest of the row is handled as in a plain table.
bool OutlineView::pressInRow(int row, int column, const Point& p) {
    if (column < 0 || tableColumns()[static_cast<std::size_t>(column)].get() != outlineTableColumn()) return false;
    void* item = itemAtRow(row);
    if (!isExpandable(item)) return false;
    if (!PointInRect(p, triangleRect(frameOfCellAtColumn(column, row), levelForRow(row)))) return false;
    if (isItemExpanded(item)) {
        collapseItem(item);
    } else {
        expandItem(item);
    }
    return true;
}

Rect OutlineView::cellRectInFrame(const Rect& frame, int column, int row) {
    if (column < 0 || tableColumns()[static_cast<std::size_t>(column)].get() != outlineTableColumn()) return frame;
    // At level 2 with an indentation of 10 this is 20 + 16 = 36, so a frame of 200 leaves 164 for
    // the cell. Drawing and button tracking both use the result, so they agree.
    const double indent = levelForRow(row) * indentation_ + kTriangleWidth;
    return Rect(frame.minX() + indent, frame.minY(), std::max(0.0, frame.width() - indent), frame.height());
}

void OutlineView::drawDecorations(int row, int column, const Rect& frame) {
    if (column < 0 || tableColumns()[static_cast<std::size_t>(column)].get() != outlineTableColumn()) return;
    void* item = itemAtRow(row);
    if (!isExpandable(item)) return;
    // The same rectangle pressInRow tests, so the triangle is drawn where it can be clicked.
    const Rect t = triangleRect(frame, levelForRow(row));
    const double cx = t.midX(), cy = t.midY();
    BezierPath p;
    if (isItemExpanded(item)) {  // pointing down (the view is flipped)
        p.moveToPoint(Point{cx - 4, cy - 2});
        p.lineToPoint(Point{cx + 4, cy - 2});
        p.lineToPoint(Point{cx, cy + 3});
    } else {
        p.moveToPoint(Point{cx - 2, cy - 4});
        p.lineToPoint(Point{cx + 3, cy});
        p.lineToPoint(Point{cx - 2, cy + 4});
    }
    p.closePath();
    Color::colorWithCalibratedWhite(0.4, 1).setFill();
    p.fill();
}

}  // namespace ui
