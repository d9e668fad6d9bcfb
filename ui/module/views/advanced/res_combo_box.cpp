/*
 * Runs a resolution control that pairs an editable number field with a pop-up of preset values;
 * user input in either is posted as a notification, not handled here. Value lists are stored
 * first, one general and one for each of four modes. A mode setter then rebuilds the pop-up from
 * the first stored list in its order of preference, keeping the values that pass that list's test.
 * Lists and unit are read only during that rebuild, so they must be set before the mode setter,
 * and a later change leaves existing items as they were.
 */
#include "ui/module/views/advanced/res_combo_box.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>

#include "ui/module/views/advanced/adv_names.h"
#include "ui/module/views/advanced/adv_support.h"

using namespace zez1800::adv;

namespace {

// These tables apply only when mVer12MFP is set, and a value must match a step exactly: 400 is
// dropped although it lies between 300 and 600.
constexpr int kMFPPlatenSteps[] = {75, 150, 300, 600, 1200, 2400, 4800};
constexpr int kMFPFallbackSteps[] = {75, 150, 300, 600};
constexpr int kMFPFilmMinimum = 300;

template <std::size_t N>
bool among(const int (&steps)[N], int value) {
    return std::find(std::begin(steps), std::end(steps), value) != std::end(steps);
}

// What an element of a list answers as integer value (numbers, numeric strings; others 0).
int integerOf(const cf::Value& v) {
    if (v.isNumber()) return static_cast<int>(v.intValue());
    // Parsing stops at the first character that is not a digit, so "600 dpi" gives 600 and "abc"
    // gives 0.
    if (const std::string* s = v.string()) return static_cast<int>(std::strtol(s->c_str(), nullptr, 10));
    return 0;
}

}  // namespace

ZEZ1800_UI_Adv_ResComboBox::ZEZ1800_UI_Adv_ResComboBox()
    : mNumberTxtF(std::make_shared<NumberFieldC1400>()), mUnitTxt(std::make_shared<ui::TextField>()) {
    getTitleTxt()->setFont(titleFont());

    mNumberTxtF->setStringValue("");
    mNumberTxtF->setEditable(true);
    mNumberTxtF->setBezeled(true);
    mNumberTxtF->setDrawsBackground(true);
    mNumberTxtF->setFormatter(std::make_shared<NumberFieldFormatterC1400>(false, false, 5));
    // Leaving the field also sends the action, so a typed value is reported without pressing
    // Return.
    mNumberTxtF->textFieldCell()->setSendsActionOnEndEditing(true);
    mNumberTxtF->setTarget(this);
    mNumberTxtF->setAction({"TextFiledAction", [this](ui::Responder*) { TextFiledAction(); }});

    mUnitTxt->setDrawsBackground(false);
    mUnitTxt->setBezeled(false);
    mUnitTxt->setBordered(false);
    mUnitTxt->setEditable(false);
    mUnitTxt->setFont(titleFont());

    // An arrow button beside the field: square, the arrow at the bottom, no item's title shown.
    ui::PopUpButtonCell* cell = getPopupBT()->popUpCell();
    cell->setBezelStyle(ui::RegularSquareBezelStyle);
    cell->setArrowPosition(ui::PopUpArrowAtBottom);
    cell->setUsesItemFromMenu(false);
    getPopupBT()->setAction({"PopupBTAction", [this](ui::Responder*) { PopupBTAction(); }});
}

// The controls may outlive the widget in the creator's views: they must not call it any more.
ZEZ1800_UI_Adv_ResComboBox::~ZEZ1800_UI_Adv_ResComboBox() {
    mNumberTxtF->setAction({});
    getPopupBT()->setAction({});
}

void ZEZ1800_UI_Adv_ResComboBox::TextFiledAction() { post(kAdvResolusionChangePost, mNumberTxtF.get()); }
void ZEZ1800_UI_Adv_ResComboBox::PopupBTAction() { post(kAdvResolusionPopupPost, getPopupBT().get()); }

void ZEZ1800_UI_Adv_ResComboBox::setNumberTxtFRect(double x, double y, double width, double height) {
    mNumberTxtF->setFrame(ui::Rect(x, y, width, height));
}

void ZEZ1800_UI_Adv_ResComboBox::setUnitTxtRect(double x, double y, double width, double height) {
    mUnitTxt->setFrame(ui::Rect(x, y, width, height));
}

void ZEZ1800_UI_Adv_ResComboBox::setStringValue(const std::optional<std::string>& value) {
    // No value leaves the shown text alone, while an empty string clears it.
    if (value) mNumberTxtF->setStringValue(*value);
}

void ZEZ1800_UI_Adv_ResComboBox::setEnabled(bool enabled) {
    mNumberTxtF->setEnabled(enabled);
    getPopupBT()->setEnabled(enabled);
}

void ZEZ1800_UI_Adv_ResComboBox::setUnitString(const std::optional<std::string>& unit) {
    if (unit) mUnitString = unit;
}

void ZEZ1800_UI_Adv_ResComboBox::keepList(NumList& field, const std::optional<cf::Array>& list) {
    // A missing or empty list keeps the one stored before, so a stored list can be replaced but
    // not cleared this way.
    if (!list || list->empty()) return;
    std::vector<int> values;
    // Order and duplicates are kept, and they carry through to the pop-up.
    for (std::size_t i = 0; i < list->size(); ++i) values.push_back(integerOf(list->at(i)));
    field = std::move(values);
}

void ZEZ1800_UI_Adv_ResComboBox::setAllMenuNumList(const std::optional<cf::Array>& l) { keepList(mAllMenuNumList, l); }
void ZEZ1800_UI_Adv_ResComboBox::setPlatenMenuNumList(const std::optional<cf::Array>& l) {
    keepList(mPlatenMenuNumList, l);
}
void ZEZ1800_UI_Adv_ResComboBox::setMultiCropMenuNumList(const std::optional<cf::Array>& l) {
    keepList(mMultiCropMenuNumList, l);
}
void ZEZ1800_UI_Adv_ResComboBox::setFilmMenuNumList(const std::optional<cf::Array>& l) {
    keepList(mFilmMenuNumList, l);
}
void ZEZ1800_UI_Adv_ResComboBox::setADFMenuNumList(const std::optional<cf::Array>& l) { keepList(mADFMenuNumList, l); }

bool ZEZ1800_UI_Adv_ResComboBox::passPlatenGeneral(const ZEZ1800_UI_Adv_ResComboBox& self, int value) {
    return value <= self.mPlatenMaxResolusion && (!self.mVer12MFP || among(kMFPPlatenSteps, value));
}

bool ZEZ1800_UI_Adv_ResComboBox::passFallback(const ZEZ1800_UI_Adv_ResComboBox& self, int value) {
    // The ceiling here is a constant, not mPlatenMaxResolusion, since these values are borrowed
    // from another mode's list. With mVer12MFP set, 600 can pass but 1200 cannot.
    return value <= kFallbackMaxResolusion && (!self.mVer12MFP || among(kMFPFallbackSteps, value));
}

bool ZEZ1800_UI_Adv_ResComboBox::passFilmGeneral(const ZEZ1800_UI_Adv_ResComboBox& self, int value) {
    // There is no upper limit for film; with mVer12MFP set, 150 is dropped and 300 stays.
    return !self.mVer12MFP || value >= kMFPFilmMinimum;
}

// The order of the row is the order of preference. Exactly one of the four mode flags is true
// afterwards, even if no list is stored and the pop-up stays empty.
void ZEZ1800_UI_Adv_ResComboBox::switchTo(Menu menu, std::initializer_list<Source> row) {
    removeAllPopupItems();
    mPlatenMode = menu == Menu::Platen;
    mMultiCropMode = menu == Menu::MultiCrop;
    mFilmMode = menu == Menu::Film;
    mADFMode = menu == Menu::ADF;
    const std::string unit = mUnitString.value_or("");
    for (const Source& source : row) {
        if (!*source.list) continue;
        for (int value : **source.list) {
            if (!source.pass(*this, value)) continue;
            // The longest int takes 11 characters, so with the space and terminator 13 bytes are
            // enough.
            char title[32];
            std::snprintf(title, sizeof title, "%d ", value);
            addPopupItemWithTitle(title + unit, value);
        }
        // The first stored list settles the result even if its test rejects every value; later
        // lists are not tried.
        return;
    }
}

void ZEZ1800_UI_Adv_ResComboBox::setPlatenModeMenu() {
    // The platen list is shown unfiltered. Without it, a general list of 75, 400, 600, 1200 with a
    // maximum of 600 and mVer12MFP set yields 75 and 600.
    switchTo(Menu::Platen, {{&mPlatenMenuNumList, passAll}, {&mAllMenuNumList, passPlatenGeneral}});
}

void ZEZ1800_UI_Adv_ResComboBox::setMultiCropMenu() {
    switchTo(
        Menu::MultiCrop,
        {{&mMultiCropMenuNumList, passAll}, {&mPlatenMenuNumList, passFallback}, {&mAllMenuNumList, passFallback}});
}

void ZEZ1800_UI_Adv_ResComboBox::setFilmModeMenu() {
    switchTo(Menu::Film, {{&mFilmMenuNumList, passAll}, {&mAllMenuNumList, passFilmGeneral}});
}

void ZEZ1800_UI_Adv_ResComboBox::setADFModeMenu() {
    // A stored platen list hides the general one here, even where the general list has more values
    // within the limit.
    switchTo(Menu::ADF,
             {{&mADFMenuNumList, passAll}, {&mPlatenMenuNumList, passFallback}, {&mAllMenuNumList, passFallback}});
}
