/*
 * Turns user actions on the output-size controls into posts of fixed names, each carrying the
 * inner control as its object. Pop-ups post through their chosen() override, while number fields
 * and lists respond only after setNumberFAction() or wire() has attached their action. A list also
 * remembers the last clicked row and uses it to decide whether a click is posted.
 */
#include "ui/module/views/widgets/dialogs/output_size_widgets.h"

#include "ui/module/views/widgets/dialogs/dialog_names.h"
#include "ui/module/views/widgets/dialogs/tone_widgets.h"
#include "ui/module/views/widgets/widget_support.h"

using namespace zez1800::dialogs;
using zez1800::widgets::post;

ZEZ1800_UI_OUT_DestinationPopup::ZEZ1800_UI_OUT_DestinationPopup() : DialogPopup("DestinationPopupAction") {
    zez1800::widgets::makePlainLabel(*mTitleTxt);
}

void ZEZ1800_UI_OUT_DestinationPopup::DestinationPopupAction() { post(kDestChangePost, mPopupBT.get()); }

ZEZ1800_UI_OUT_UnitPopup::ZEZ1800_UI_OUT_UnitPopup() : DialogPopup("UnitPopupAction") {
    zez1800::widgets::makePlainLabel(*mTitleTxt);
}

void ZEZ1800_UI_OUT_UnitPopup::UnitPopupAction() { post(kUnitChangePost, mPopupBT.get()); }

ZEZ1800_UI_OUT_SetNameTextF::ZEZ1800_UI_OUT_SetNameTextF() { makeNameField(*mTxtF); }

namespace zez1800::dialogs {

// The action captures this, so it may run only while the widget exists.
void PostingNumberField::setNumberFAction() {
    mNumberTxtF->setTarget(this);
    mNumberTxtF->setAction({mActionName, [this](ui::Responder*) { post(mPostName, mNumberTxtF.get()); }});
    mNumberTxtF->textFieldCell()->setSendsActionOnEndEditing(true);
}

// Runs before the base class is destroyed, so getTableView() can still be used here.
ReselectList::~ReselectList() { zez1800::widgets::release(*getTableView()); }

void ReselectList::wire() {
    getTableView()->setAction({mActionName, [this](ui::Responder*) { onSelect(); }});
}

// The remembered row starts at 0, so a first click on row 0 posts. A click on row 2 then only
// stores 2, and a second click on row 2 posts.
void ReselectList::onSelect() {
    const std::int32_t row = selectedRow();
    if (row == mSelectRow) post(mPostName, getTableView().get());
    mSelectRow = row;
}

}  // namespace zez1800::dialogs

ZEZ1800_UI_OUT_OutputSizeWidth::ZEZ1800_UI_OUT_OutputSizeWidth()
    : PostingNumberField("OutputWidthNumberFAction", kWidthChangePost) {}
void ZEZ1800_UI_OUT_OutputSizeWidth::OutputWidthNumberFAction() { post(kWidthChangePost, mNumberTxtF.get()); }

ZEZ1800_UI_OUT_OutputSizeHeight::ZEZ1800_UI_OUT_OutputSizeHeight()
    : PostingNumberField("OutputHeightNumberFAction", kHeightChangePost) {}
void ZEZ1800_UI_OUT_OutputSizeHeight::OutputHeightNumberFAction() { post(kHeightChangePost, mNumberTxtF.get()); }

ZEZ1800_UI_OUT_PrintListView::ZEZ1800_UI_OUT_PrintListView(double x, double y, double width, double height)
    : ReselectList(x, y, width, height, "onSelectPrintList", kPrintListSelectPost) {}

ZEZ1800_UI_OUT_ScrenDispView::ZEZ1800_UI_OUT_ScrenDispView(double x, double y, double width, double height)
    : ReselectList(x, y, width, height, "onSelectScreenDispList", kScreenDispListSelectPost) {}
