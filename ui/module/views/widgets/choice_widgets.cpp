/*
 * Builds the radio groups and the check box from controls and labels that their creator places.
 * The plain radio group only holds rows and a selection; its subclass and the check box add an
 * action that posts a stored name with the inner control as object. Selecting or checking from
 * code goes straight to the control and does not call those action methods. The destructors
 * release the controls, which the view tree may keep longer than the widget.
 */
#include "ui/module/views/widgets/choice_widgets.h"

#include "platform/ui/button.h"
#include "ui/module/views/widgets/widget_support.h"

using namespace zez1800::widgets;

// ---- ZEZ1800_UI_RadioButton ----

ZEZ1800_UI_RadioButton::ZEZ1800_UI_RadioButton()
    : mRadioBT(std::make_shared<NoFocusRadioC1400>(
          ui::Rect(), ui::RadioModeMatrix, [] { return std::make_shared<ui::ButtonCell>(); }, 0, 1)),
      mTitleTxt(plainLabel()) {}

// Also serves the posting subclass, whose action is set on this same matrix and captures the
// widget.
ZEZ1800_UI_RadioButton::~ZEZ1800_UI_RadioButton() { release(*mRadioBT); }

void ZEZ1800_UI_RadioButton::setRadioBTRect(double x, double y, double width, double height) {
    mRadioBT->setFrame(rect(x, y, width, height));
}

void ZEZ1800_UI_RadioButton::setTitleTxtRect(double x, double y, double width, double height) {
    mTitleTxt->setFrame(rect(x, y, width, height));
}

std::int32_t ZEZ1800_UI_RadioButton::addItem(const std::string& title) {
    mRadioBT->addRow();
    // The matrix starts with 0 rows and 1 column, so the new row is the last: after the first call
    // there is 1 row and the index is 0, after the second it is 1.
    const int row = mRadioBT->numberOfRows() - 1;
    // The cell comes back as a general type. Should the cast fail, the row stays without radio
    // type or title, and its index is still returned.
    if (auto* cell = dynamic_cast<ui::ButtonCell*>(mRadioBT->cellAtRow(row, 0))) {
        cell->setButtonType(ui::RadioButton);
        cell->setTitle(title);
    }
    return row;
}

// Column 0 is the only column. The row is passed on unchecked, so it should be an index that
// addItem returned.
void ZEZ1800_UI_RadioButton::selectItemAtIndex(std::int32_t row) { mRadioBT->selectCellAtRow(row, 0); }

void ZEZ1800_UI_RadioButton::setHidden(bool hidden) {
    mRadioBT->setHidden(hidden);
    mTitleTxt->setHidden(hidden);
}

// ---- ZEZ1800_UI_PREF_RadioButton ----

ZEZ1800_UI_PREF_RadioButton::ZEZ1800_UI_PREF_RadioButton() {
    // The base constructor has already made the matrix, so the action can be attached here.
    mRadioBT->setTarget(this);
    mRadioBT->setAction({"RadioBTAction", [this](ui::Responder*) { RadioBTAction(); }});
}

// Hides the base version and does not override it: called through a reference to the base class,
// only the matrix changes and the title keeps its colour.
void ZEZ1800_UI_PREF_RadioButton::setEnabled(bool enabled) {
    setCaptionColor(*mTitleTxt, enabled);
    mRadioBT->setEnabled(enabled);
}

void ZEZ1800_UI_PREF_RadioButton::RadioBTAction() { post(mActionPostName, mRadioBT.get()); }

// ---- ZEZ1800_UI_CheckBox ----

ZEZ1800_UI_CheckBox::ZEZ1800_UI_CheckBox(Init variant)
    : mCheckBox(std::make_shared<NoFocusButtonC1400>(rect(10, 10, 30, 25))), mCheckBoxTitleTxt(plainLabel()),
      mTitleTxt(plainLabel()) {
    mCheckBox->setButtonType(ui::SwitchButton);
    // The caption is a label of its own, so the button's built-in title is emptied to keep it from
    // showing beside the box.
    mCheckBox->setTitle("");
    mCheckBox->setTarget(this);
    mCheckBox->setAction({"checkBoxAction", [this](ui::Responder*) { checkBoxAction(); }});
    if (variant == Init::initWithMS) {
        // Only the box keeps to the top; its caption does not (as the multi-scan tab has it).
        mCheckBox->setFont(ui::Font::systemFontOfSize(13));
        mCheckBoxTitleTxt->setFont(ui::Font::systemFontOfSize(13));
        mCheckBox->setAutoresizingMask(kAnchorTop);
    } else if (variant == Init::initWithADV) {
        // In this variant a double click counts as one click, so the box does not flip back on the
        // second.
        mCheckBox->setIgnoresMultiClick(true);
        mTitleTxt->setFont(ui::Font::systemFontOfSize(13));
    }
}

ZEZ1800_UI_CheckBox::~ZEZ1800_UI_CheckBox() { release(*mCheckBox); }

void ZEZ1800_UI_CheckBox::setCheckBoxRect(double x, double y, double width, double height) {
    mCheckBox->setFrame(rect(x, y, width, height));
}

void ZEZ1800_UI_CheckBox::setCheckBoxTitleTxtRect(double x, double y, double width, double height) {
    mCheckBoxTitleTxt->setFrame(rect(x, y, width, height));
}

void ZEZ1800_UI_CheckBox::setTitleTxtRect(double x, double y, double width, double height) {
    mTitleTxt->setFrame(rect(x, y, width, height));
}

// Writes 1 or 0, never a mixed state. setCheck goes through this virtual method, so an override
// covers both.
void ZEZ1800_UI_CheckBox::check(bool on) { mCheckBox->setState(on ? 1 : 0); }

void ZEZ1800_UI_CheckBox::setEnabled(bool enabled) {
    // Only the caption beside the box follows the enabled state; the group title keeps its colour,
    // though setHidden below hides all three.
    setCaptionColor(*mCheckBoxTitleTxt, enabled);
    mCheckBox->setEnabled(enabled);
}

void ZEZ1800_UI_CheckBox::setHidden(bool hidden) {
    mCheckBoxTitleTxt->setHidden(hidden);
    mCheckBox->setHidden(hidden);
    mTitleTxt->setHidden(hidden);
}

// Sends the box as object, so an observer can read the new state from it.
void ZEZ1800_UI_CheckBox::checkBoxAction() { post(mActionPostName, mCheckBox.get()); }
