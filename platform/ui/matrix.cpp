/*
 * Keeps a grid of cells in one flat vector, row by row: the cell at (row, column) sits at row *
 * columns_ + column, so in a grid of 3 columns (1, 2) is at 5. Code that changes the shape must
 * change the vector and the counts together. Drawing and hit testing both take their rectangles
 * from cellFrameAtRow, so a click finds the cell that was drawn there. A click runs from mouseDown
 * through getRow and the cell's own tracking to the selection, and then to the action.
 */
#include "platform/ui/matrix.h"

#include <cmath>

#include "platform/ui/button.h"

namespace ui {

Matrix::Matrix(const Rect& frame, MatrixMode mode, CellFactory factory, int rows, int columns)
    : Control(frame), mode_(mode), factory_(std::move(factory)) {
    // Negative counts become zero, which gives an empty grid.
    rows_ = std::max(0, rows);
    columns_ = std::max(0, columns);
    for (int i = 0; i < rows_ * columns_; ++i) cells_.push_back(makeCell());
    // adopt has turned the cells off, so a radio matrix needs its first cell switched on here.
    if (mode_ == RadioModeMatrix && !cells_.empty()) selectCellAtRow(0, 0);
}

// A missing factory, or one that returns null, yields a ButtonCell. The vector therefore holds no
// null cells, and the loops over it rely on that.
std::shared_ptr<Cell> Matrix::makeCell() {
    std::shared_ptr<Cell> c = factory_ ? factory_() : nullptr;
    if (!c) c = std::make_shared<ButtonCell>();
    adopt(c);
    return c;
}

void Matrix::adopt(const std::shared_ptr<Cell>& cell) {
    cell->setControlView(this);
    // A factory may hand out a cell that is already on; turning it off keeps a new cell from
    // becoming a second choice in a radio group.
    if (mode_ == RadioModeMatrix) cell->setState(OffState);
}

void Matrix::addRow() {
    if (columns_ == 0) columns_ = 1;
    // A new row goes at the end of the vector, so the index of the existing cells does not change.
    for (int c = 0; c < columns_; ++c) cells_.push_back(makeCell());
    ++rows_;
    if (mode_ == RadioModeMatrix && selectedRow_ < 0 && !allowsEmptySelection_) selectCellAtRow(0, 0);
    setNeedsDisplay(true);
}

void Matrix::addColumn() {
    if (rows_ == 0) rows_ = 1;
    // A new column moves the index of the cells after the first row, so the vector is rebuilt
    // using the old columns_, which is raised afterwards. Cells a b / c d become a b x / c d y,
    // stored as a b x c d y.
    std::vector<std::shared_ptr<Cell>> grown;
    for (int r = 0; r < rows_; ++r) {
        for (int c = 0; c < columns_; ++c) grown.push_back(cells_[static_cast<std::size_t>(r * columns_ + c)]);
        grown.push_back(makeCell());
    }
    cells_ = std::move(grown);
    ++columns_;
    if (mode_ == RadioModeMatrix && selectedRow_ < 0 && !allowsEmptySelection_) selectCellAtRow(0, 0);
    setNeedsDisplay(true);
}

void Matrix::removeRow(int row) {
    if (row < 0 || row >= rows_) return;
    const auto first = cells_.begin() + row * columns_;
    // Tool tips are keyed by cell address. They go before the cells do, or a later cell at the
    // same address would inherit an old tip.
    for (auto it = first; it != first + columns_; ++it) cellToolTips_.erase(it->get());
    cells_.erase(first, first + columns_);
    --rows_;
    if (selectedRow_ == row)
        selectedRow_ = selectedColumn_ = -1;
    else if (selectedRow_ > row)
        --selectedRow_;
    setNeedsDisplay(true);
}

Cell* Matrix::cellAtRow(int row, int column) const {
    if (row < 0 || column < 0 || row >= rows_ || column >= columns_) return nullptr;
    return cells_[static_cast<std::size_t>(row * columns_ + column)].get();
}

Cell* Matrix::cellWithTag(int tag) const {
    for (const auto& c : cells_) {
        if (c->tag() == tag) return c.get();
    }
    return nullptr;
}

Size Matrix::cellSize() const {
    // A set size counts only when both sides are positive. Otherwise the bounds are shared out:
    // 300 by 200 with 4 rows and 3 columns gives cells of 100 by 50.
    if (cellSize_.width > 0 && cellSize_.height > 0) return cellSize_;
    if (rows_ == 0 || columns_ == 0) return Size{};
    return Size{bounds().width() / columns_, bounds().height() / rows_};
}

void Matrix::setCellSize(const Size& s) {
    cellSize_ = s;
    setNeedsDisplay(true);
}

void Matrix::sizeToCells() {
    const Size s = cellSize();
    setFrameSize(Size{s.width * columns_, s.height * rows_});
}

// In an unflipped matrix 100 high with cells 25 high, row 0 starts at y 75 and row 3 at y 0.
Rect Matrix::cellFrameAtRow(int row, int column) const {
    const Size s = cellSize();
    // Row 0 is the top row whether or not the matrix is flipped.
    const double y = isFlipped() ? bounds().minY() + row * s.height : bounds().maxY() - (row + 1) * s.height;
    return Rect(bounds().minX() + column * s.width, y, s.width, s.height);
}

// Writes row and column only on a hit, and either pointer may be null. With a fixed cell size, a
// point in the bounds may lie outside the grid and miss.
bool Matrix::getRow(int* row, int* column, const Point& p) const {
    for (int r = 0; r < rows_; ++r) {
        for (int c = 0; c < columns_; ++c) {
            if (mouseInRect(p, cellFrameAtRow(r, c))) {
                if (row) *row = r;
                if (column) *column = c;
                return true;
            }
        }
    }
    return false;
}

void Matrix::selectCellAtRow(int row, int column) {
    Cell* chosen = cellAtRow(row, column);
    if (!chosen) {
        // Only the pair (-1, -1) asks for no selection; other positions outside the grid leave the
        // selection as it is.
        if (row == -1 && column == -1 && (mode_ != RadioModeMatrix || allowsEmptySelection_)) deselectAllCells();
        return;
    }
    selectedRow_ = row;
    selectedColumn_ = column;
    if (mode_ == RadioModeMatrix) {
        // Sets the state of the whole grid, not just of the old and new choice, so exactly one
        // cell ends up on.
        for (const auto& c : cells_) c->setState(c.get() == chosen ? OnState : OffState);
    }
    setNeedsDisplay(true);
}

// Searches row by row, so the first cell wins when several share a tag.
bool Matrix::selectCellWithTag(int tag) {
    for (int r = 0; r < rows_; ++r) {
        for (int c = 0; c < columns_; ++c) {
            if (cellAtRow(r, c)->tag() == tag) {
                selectCellAtRow(r, c);
                return true;
            }
        }
    }
    return false;
}

void Matrix::deselectAllCells() {
    if (mode_ == RadioModeMatrix && !allowsEmptySelection_) return;
    selectedRow_ = selectedColumn_ = -1;
    for (const auto& c : cells_) c->setState(OffState);
    setNeedsDisplay(true);
}

void Matrix::setToolTipForCell(const std::string& tip, const Cell* cell) {
    if (!cell) return;
    // An empty tip removes the entry, so hasToolTipForCell answers false for that cell.
    if (tip.empty())
        cellToolTips_.erase(cell);
    else
        cellToolTips_[cell] = tip;
}

std::string Matrix::toolTipForCell(const Cell* cell) const {
    auto it = cellToolTips_.find(cell);
    return it == cellToolTips_.end() ? std::string() : it->second;
}

void Matrix::mouseDown(const Event& e) {
    if (!isEnabled()) return;
    if (ignoresMultiClick() && e.clickCount() > 1) return;
    // Tracking and the action run outside code that may drop the matrix's last owner; this holds
    // it until the method returns.
    std::shared_ptr<Responder> keep = keepAlive();
    int row = -1, column = -1;
    if (!getRow(&row, &column, convertPointFromView(e.locationInWindow(), nullptr))) return;
    // A shared copy, so the cell survives even if its row is removed during tracking.
    std::shared_ptr<Cell> cell = cells_[static_cast<std::size_t>(row * columns_ + column)];
    if (!cell->isEnabled()) return;
    // When tracking reports false, the click ends with neither a new selection nor an action.
    if (!cell->trackMouse(e, cellFrameAtRow(row, column), this, true)) return;
    // The new selection first: the action reads it.
    if (mode_ == RadioModeMatrix) {
        selectCellAtRow(row, column);
    } else {
        // Outside radio mode a click advances only the clicked cell, so several cells can be on
        // together.
        if (auto* b = dynamic_cast<ButtonCell*>(cell.get()); b && b->changesState()) b->setNextState();
        selectedRow_ = row;
        selectedColumn_ = column;
    }
    // The cell's own action when it has one, else the matrix's.
    sendAction(cell->action() ? cell->action() : this->cell()->action(), nullptr);
}

void Matrix::drawRect(const Rect&) {
    for (int r = 0; r < rows_; ++r) {
        for (int c = 0; c < columns_; ++c) cellAtRow(r, c)->drawWithFrame(cellFrameAtRow(r, c), this);
    }
}

std::string Matrix::title() const {
    Cell* c = selectedCell();
    return c ? c->title() : std::string();
}

}  // namespace ui
