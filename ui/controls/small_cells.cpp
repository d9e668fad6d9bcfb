/*
 * Builds three cells on the toolkit's button and pop-up cells, each switching to the small control
 * size once its base has taken the title.
 */
#include "ui/controls/small_cells.h"

#include <utility>

CloseBtnCellC1400::CloseBtnCellC1400(std::string title) : ui::ButtonCell(std::move(title)) {
    setControlSize(ui::SmallControlSize);
}

ResetBtnCellC1400::ResetBtnCellC1400(std::string title) : ui::ButtonCell(std::move(title)) {
    setControlSize(ui::SmallControlSize);
}

DropDownListCellC1400::DropDownListCellC1400(std::string title, bool pullsDown)
    : ui::PopUpButtonCell(std::move(title), pullsDown) {
    setControlSize(ui::SmallControlSize);
}
