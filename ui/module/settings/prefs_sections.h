// How a preferences tab builds one section from its bottom up: rows start at y = 0, each further
// row stands 5 above the one below; then the optional title, then the separator 5 above it. The
// section is as wide as its rows' and title's largest right edge and as high as the separator's
// y + 10; its view is created at (0, 0) with that size and holds everything placed.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/view.h"

class NoFocusViewC1400;
class ZEZ1800_UI_Separator;
class ZEZ1800_UI_CheckBox;
class ZEZ1800_UI_PushButton;
class ZEZ1800_UI_PREF_RadioButton;
class ZEZ1800_UI_PREF_Text;
class ZEZ1800_UI_PopupButton;

namespace ui {
class Cell;
class TextField;
class Control;
}  // namespace ui

namespace uim::settings {

// The size a label's text needs (within 1000 × 22 for a check box's caption).
ui::Size textSize(ui::TextField& field);
ui::Size captionSize(ui::TextField& field);
// A radio cell's size, with room for the mark's inset.
ui::Size radioCellSize(const ui::Cell& cell);
// A push button as wide as its title + 20.
double buttonWidth(ZEZ1800_UI_PushButton& button);

// A radio group of the given rows (top to bottom) that posts name; its matrix carries identifier.
std::shared_ptr<ZEZ1800_UI_PREF_RadioButton> makeRadioGroup(const char* post, const char* identifier,
                                                            const std::vector<std::string>& rows);
// A check box that posts name; its box carries identifier.
std::shared_ptr<ZEZ1800_UI_CheckBox> makeCheckBox(const char* post, const char* identifier);

class SectionBuilder {
public:
    // The y of the next row.
    double y() const { return mY; }
    void setY(double y) { mY = y; }
    void extendTo(double rightEdge);
    void add(const std::shared_ptr<ui::View>& view) { mViews.push_back(view); }

    // A radio group with its rows already added: the matrix at x = 20 with one (cell height + 10)
    // per row, the group's title 5 above it.
    void radioGroup(ZEZ1800_UI_PREF_RadioButton& group, const std::string& title);
    // A check-box row at x; the row's right edge.
    double checkBoxRow(ZEZ1800_UI_CheckBox& box, const std::string& title, double x = 10);
    // A pop-up row: the label at x and y + 6 (first labelWidth × 17, then fitted), the pop-up
    // 10 to its right, 160 × 26.
    void popupRow(ZEZ1800_UI_PopupButton& popup, const std::string& label, double x = 10, double labelWidth = 320);
    // The section's title at x = 10 (first width × 17, then fitted).
    void title(ZEZ1800_UI_PREF_Text& text, const std::string& title, double width);
    // The separator and the section's view; the separator is 20 narrower than the section.
    std::shared_ptr<NoFocusViewC1400> finish(std::shared_ptr<ZEZ1800_UI_Separator>& separator);

private:
    double mY = 0;
    double mWidth = 0;
    std::vector<std::shared_ptr<ui::View>> mViews;
};

}  // namespace uim::settings
