// The output-size dialog's pieces: the destination and unit pop-ups, the name field, the width and
// height fields and the two lists of saved sizes (print, screen display). Each posts its fixed
// name with the inner control once its wiring operation has run; the conversions and the checks
// of names and sizes are the dialog's.
#pragma once

#include <cstdint>

#include "ui/module/views/widgets/dialogs/dialog_popup.h"
#include "ui/module/views/widgets/list_widgets.h"
#include "ui/module/views/widgets/text_widgets.h"

class ZEZ1800_UI_OUT_DestinationPopup : public zez1800::dialogs::DialogPopup {
public:
    ZEZ1800_UI_OUT_DestinationPopup();
    void DestinationPopupAction();

protected:
    void chosen() override { DestinationPopupAction(); }
};

// Each unit item carries its code (0 inch, 1 cm, 2 pixel) as its represented number.
class ZEZ1800_UI_OUT_UnitPopup : public zez1800::dialogs::DialogPopup {
public:
    ZEZ1800_UI_OUT_UnitPopup();
    void UnitPopupAction();

protected:
    void chosen() override { UnitPopupAction(); }
};

class ZEZ1800_UI_OUT_SetNameTextF : public ZEZ1800_UI_TextField {
public:
    ZEZ1800_UI_OUT_SetNameTextF();
};

namespace zez1800::dialogs {

// A number field widget whose field, once wired, posts a fixed name on each of its actions (the
// end of editing among them).
class PostingNumberField : public ZEZ1800_UI_NumberTextField {
public:
    PostingNumberField(const char* actionName, const char* postName) : mActionName(actionName), mPostName(postName) {}
    void setNumberFAction();

private:
    const char* mActionName;
    const char* mPostName;
};

// A list that posts a fixed name on a click on the row that was already selected after the last
// click; a click that changes the selection is reported by the table's own selection change.
class ReselectList : public ZEZ1800_UI_ScrollView {
public:
    ReselectList(double x, double y, double width, double height, const char* actionName, const char* postName)
        : ZEZ1800_UI_ScrollView(x, y, width, height), mActionName(actionName), mPostName(postName) {}
    ~ReselectList();
    void wire();
    void onSelect();
    std::int32_t selectRowAfterLastClick() const { return mSelectRow; }

private:
    const char* mActionName;
    const char* mPostName;
    std::int32_t mSelectRow = 0;
};

}  // namespace zez1800::dialogs

class ZEZ1800_UI_OUT_OutputSizeWidth : public zez1800::dialogs::PostingNumberField {
public:
    ZEZ1800_UI_OUT_OutputSizeWidth();
    void OutputWidthNumberFAction();
};

class ZEZ1800_UI_OUT_OutputSizeHeight : public zez1800::dialogs::PostingNumberField {
public:
    ZEZ1800_UI_OUT_OutputSizeHeight();
    void OutputHeightNumberFAction();
};

class ZEZ1800_UI_OUT_PrintListView : public zez1800::dialogs::ReselectList {
public:
    ZEZ1800_UI_OUT_PrintListView(double x, double y, double width, double height);  // initWithFrame::::
    void setPrintListAction() { wire(); }
    void onSelectPrintList() { onSelect(); }
};

class ZEZ1800_UI_OUT_ScrenDispView : public zez1800::dialogs::ReselectList {
public:
    ZEZ1800_UI_OUT_ScrenDispView(double x, double y, double width, double height);  // initWithFrame::::
    void setScreenDispListAction() { wire(); }
    void onSelectScreenDispList() { onSelect(); }
};
