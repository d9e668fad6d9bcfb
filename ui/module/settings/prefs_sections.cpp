/*
 * Measures controls and stacks them into one group view of the preferences. The builder keeps a
 * running y position, a growing width and a list of views; each row method sets the text, measures
 * it, places the controls at the current y and moves y past them. The heading of a radio group
 * lies at a greater y than its buttons, so rows are added from the bottom up. The finish method
 * comes last, because the separator and the view need the final width and height.
 */
#include "ui/module/settings/prefs_sections.h"

#include <algorithm>

#include "platform/ui/button.h"
#include "platform/ui/cell.h"
#include "platform/ui/matrix.h"
#include "platform/ui/text_field.h"
#include "ui/controls/no_focus_controls.h"
#include "ui/module/views/widgets/button_widgets.h"
#include "ui/module/views/widgets/choice_widgets.h"
#include "ui/module/views/widgets/dialogs/preference_widgets.h"
#include "ui/module/views/widgets/popup_widget.h"
#include "ui/module/views/widgets/window_widgets.h"

namespace uim::settings {

// Gives the size of the current text, so the text must be set before this is called.
ui::Size textSize(ui::TextField& field) { return field.cell()->cellSize(); }

// Measured within bounds 1000 wide, so a caption is not squeezed into whatever frame the field has
// now.
ui::Size captionSize(ui::TextField& field) { return field.cell()->cellSizeForBounds(ui::Rect(0, 0, 1000, 22)); }

// The radio mark is drawn a point in from the cell's edge: a cell of the bare size would cut its
// title short by an ellipsis.
ui::Size radioCellSize(const ui::Cell& cell) {
    // A title that measures 80 wide gets a cell of 84.
    const ui::Size s = cell.cellSize();
    return ui::Size{s.width + 4, s.height};
}

double buttonWidth(ZEZ1800_UI_PushButton& button) { return button.getPushBT()->cell()->cellSize().width + 20; }

std::shared_ptr<ZEZ1800_UI_PREF_RadioButton> makeRadioGroup(const char* post, const char* identifier,
                                                            const std::vector<std::string>& rows) {
    // The group comes back filled but without a frame; SectionBuilder::radioGroup measures the
    // rows and places it.
    auto group = std::make_shared<ZEZ1800_UI_PREF_RadioButton>();
    group->setRadioBTActionPostNtf(post);
    for (const auto& row : rows) group->addItem(row);
    group->getRadioBT()->setIdentifier(identifier);
    return group;
}

std::shared_ptr<ZEZ1800_UI_CheckBox> makeCheckBox(const char* post, const char* identifier) {
    auto box = std::make_shared<ZEZ1800_UI_CheckBox>();
    box->setCheckBoxActionPostNtf(post);
    box->getCheckBox()->setIdentifier(identifier);
    return box;
}

void SectionBuilder::extendTo(double rightEdge) { mWidth = std::max(mWidth, rightEdge); }

void SectionBuilder::radioGroup(ZEZ1800_UI_PREF_RadioButton& group, const std::string& title) {
    NoFocusRadioC1400& matrix = *group.getRadioBT();
    double width = 0, height = 0, cellHeight = 0;
    for (int row = 0; row < matrix.numberOfRows(); ++row) {
        // Each row counts its own height plus a gap of 10, while the widest row sets the width for
        // all.
        const ui::Size s = radioCellSize(*matrix.cellAtRow(row, 0));
        width = std::max(width, s.width);
        cellHeight = std::max(cellHeight, s.height);
        height += s.height + 10;
    }
    matrix.setFrame(ui::Rect(20, mY, width, height));
    // The gaps are shared out among the cells: two rows of 18 give a height of 56 and cells of 28.
    // The check keeps an empty group from dividing by zero.
    if (matrix.numberOfRows() > 0) matrix.setCellSize(ui::Size{width, height / matrix.numberOfRows()});
    add(group.getRadioBT());
    extendTo(20 + width);
    const double titleY = mY + height + 5;
    group.setTitleTxtTitle(title);
    // A provisional frame, replaced as soon as the title has been measured.
    group.setTitleTxtRect(10, titleY, 300, 17);
    const ui::Size t = textSize(*group.getTitleTxt());
    group.setTitleTxtRect(10, titleY, t.width, t.height);
    add(group.getTitleTxt());
    extendTo(10 + t.width);
    mY = titleY + t.height + 5;
}

// Returns the right edge of the row, so a caller can place something beside it.
double SectionBuilder::checkBoxRow(ZEZ1800_UI_CheckBox& box, const std::string& title, double x) {
    box.setCheckBoxTitle(title);
    const ui::Size b = box.getCheckBox()->cell()->cellSize();
    const ui::Size t = captionSize(*box.getCheckBoxTitleTxt());
    // The box is made as wide as mark and caption together, which is what lets it take clicks on
    // the caption.
    box.setCheckBoxRect(x, mY, b.width + t.width, b.height);
    box.setCheckBoxTitleTxtRect(x + b.width, mY + 1, t.width, t.height);
    // The caption below the box, which spans it: a click on the caption toggles the box.
    add(box.getCheckBoxTitleTxt());
    add(box.getCheckBox());
    const double right = x + b.width + t.width;
    extendTo(right);
    mY += b.height + 5;
    return right;
}

void SectionBuilder::popupRow(ZEZ1800_UI_PopupButton& popup, const std::string& label, double x, double labelWidth) {
    popup.setTitleTxtTitle(label);
    popup.setTitleTxtRect(x, mY + 6, labelWidth, 17);
    const ui::Size l = textSize(*popup.getTitleTxt());
    popup.setTitleTxtRect(x, mY + 6, l.width, l.height);
    // The popup follows the measured label, not labelWidth: with x 20 and a label of 90 it starts
    // at 120 and ends at 280.
    popup.setPopupBTRect(x + l.width + 10, mY, 160, 26);
    add(popup.getTitleTxt());
    add(popup.getPopupBT());
    extendTo(x + l.width + 10 + 160);
    // The taller of popup and label decides. A label 17 high ends at 23, below the popup's 26, so
    // y moves by 31.
    mY = std::max(mY + 26, mY + 6 + l.height) + 5;
}

void SectionBuilder::title(ZEZ1800_UI_PREF_Text& text, const std::string& title, double width) {
    text.setText(title, 10, mY, width, 17);
    const ui::Size t = textSize(*text.getText());
    text.setTextRect(10, mY, t.width, t.height);
    add(text.getText());
    extendTo(10 + t.width);
    mY += t.height + 5;
}

std::shared_ptr<NoFocusViewC1400> SectionBuilder::finish(std::shared_ptr<ZEZ1800_UI_Separator>& separator) {
    separator = std::make_shared<ZEZ1800_UI_Separator>();
    // Inset by 10 on both sides; the width is held at 0 when the group is narrower than 20.
    separator->setRect(10, mY, std::max(0.0, mWidth - 20), 5);
    auto view = std::make_shared<NoFocusViewC1400>(ui::Rect(0, 0, mWidth, mY + 10));
    view->addSubview(separator->getSeparator());
    // Added in the order they were collected, so later views lie in front, which check box rows
    // depend on.
    for (const auto& v : mViews) view->addSubview(v);
    return view;
}

}  // namespace uim::settings
