// Matrices: a grid of cells in one control, as radio groups above all.
//
// In radio mode exactly one cell is on (none is allowed only with empty selection allowed):
// a click selects the cell it was released on, the new selection is in place when the action is
// sent. Cells are sized to the matrix (its bounds shared out evenly by rows and columns) unless
// a cell size is set.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/control.h"

namespace ui {

enum MatrixMode { RadioModeMatrix = 0, HighlightModeMatrix = 1, ListModeMatrix = 2, TrackModeMatrix = 3 };

class Matrix : public Control {
public:
    using CellFactory = std::function<std::shared_ptr<Cell>()>;

    // Cells made by factory (ButtonCell when empty), or copies made by prototype's factory.
    Matrix(const Rect& frame, MatrixMode mode, CellFactory factory, int rows, int columns);

    MatrixMode mode() const { return mode_; }
    int numberOfRows() const { return rows_; }
    int numberOfColumns() const { return columns_; }
    void addRow();
    void addColumn();
    void removeRow(int row);
    Cell* cellAtRow(int row, int column) const;
    Cell* cellWithTag(int tag) const;
    const std::vector<std::shared_ptr<Cell>>& cells() const { return cells_; }
    bool getRow(int* row, int* column, const Point& p) const;  // p in the matrix's coordinates
    Rect cellFrameAtRow(int row, int column) const;

    // Selection: -1 when none.
    int selectedRow() const { return selectedRow_; }
    int selectedColumn() const { return selectedColumn_; }
    Cell* selectedCell() const { return cellAtRow(selectedRow_, selectedColumn_); }
    void selectCellAtRow(int row, int column);
    bool selectCellWithTag(int tag);
    void deselectAllCells();
    bool allowsEmptySelection() const { return allowsEmptySelection_; }
    void setAllowsEmptySelection(bool on) { allowsEmptySelection_ = on; }

    // A fixed cell size instead of sharing out the bounds.
    void setCellSize(const Size& s);
    Size cellSize() const;
    void sizeToCells();

    // Tool tips per cell.
    void setToolTipForCell(const std::string& tip, const Cell* cell);
    std::string toolTipForCell(const Cell* cell) const;
    bool hasToolTipForCell(const Cell* cell) const { return cellToolTips_.count(cell) > 0; }
    void removeAllToolTips() override {
        View::removeAllToolTips();
        cellToolTips_.clear();
    }

    void mouseDown(const Event& e) override;
    void drawRect(const Rect& dirtyRect) override;
    std::string title() const override;

private:
    std::shared_ptr<Cell> makeCell();
    void adopt(const std::shared_ptr<Cell>& cell);

    MatrixMode mode_;
    CellFactory factory_;
    int rows_ = 0, columns_ = 0;
    std::vector<std::shared_ptr<Cell>> cells_;  // row by row
    int selectedRow_ = -1, selectedColumn_ = -1;
    bool allowsEmptySelection_ = false;
    Size cellSize_;  // zero: shared out
    std::map<const Cell*, std::string> cellToolTips_;
};

}  // namespace ui
