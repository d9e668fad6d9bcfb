// Cells preset to the small control size, for the close and reset buttons and the drop-down
// lists of the dialogs.
#pragma once

#include <string>

#include "platform/ui/button.h"
#include "platform/ui/pop_up_button.h"

class CloseBtnCellC1400 : public ui::ButtonCell {
public:
    explicit CloseBtnCellC1400(std::string title = "Button");
};

class ResetBtnCellC1400 : public ui::ButtonCell {
public:
    explicit ResetBtnCellC1400(std::string title = "Button");
};

class DropDownListCellC1400 : public ui::PopUpButtonCell {
public:
    explicit DropDownListCellC1400(std::string title = {}, bool pullsDown = false);
};
