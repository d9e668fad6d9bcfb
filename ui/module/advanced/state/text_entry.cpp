// Typed values in the advanced tab's number fields: following the typing, entering a pending value
// before another control, another window or another tab acts, and the refusal of an invalid one.
#include "platform/ui/tab_view.h"
#include "platform/ui/text_field.h"
#include "ui/controls/number_fields.h"
#include "ui/module/advanced/extend_mode.h"
#include "ui/module/views/advanced/adv_fields.h"
#include "ui/module/views/advanced/res_combo_box.h"
#include "ui/module/views/advanced/value_fields.h"
#include "ui/module/views/main_window.h"
#include "ui/module/views/widgets/base_widgets.h"

namespace {

using Field = ZEZ1800_ExtendMode::NumberField;
// checkAndEnterTextField searches this list for the field being edited, and setFocusAllNumberF
// walks it. A number field missing here would keep its typed text pending when another control
// acts. controlTextDidChange and setDisabledAllTextField spell their fields out separately, so a
// new field has to be added there as well.
constexpr Field kFields[] = {Field::InputWidth,  Field::InputHeight,  Field::Resolution, Field::Magnification,
                             Field::OutputWidth, Field::OutputHeight, Field::Exposure};
// The tab's index in the main tab view.
constexpr int kAdvancedTabIndex = 1;

}  // namespace

// Compares the sender with each number field by pointer and passes the change to that field's
// handler; a sender that is none of them is ignored. The size fields share one handler and are
// told apart by index: 0 and 1 for input width and height, 2 and 3 for output width and height.
void ZEZ1800_ExtendMode::controlTextDidChange(ui::TextField* field) {
    if (!field) return;
    if (field == numberFieldOf(Field::InputWidth))
        controlTextDidChange_SizeTextField(0);
    else if (field == numberFieldOf(Field::InputHeight))
        controlTextDidChange_SizeTextField(1);
    else if (field == numberFieldOf(Field::Resolution))
        controlTextDidChange_Resolution();
    else if (field == numberFieldOf(Field::OutputWidth))
        controlTextDidChange_SizeTextField(2);
    else if (field == numberFieldOf(Field::OutputHeight))
        controlTextDidChange_SizeTextField(3);
    else if (field == numberFieldOf(Field::Magnification))
        controlTextDidChange_Magnification();
    else if (field == numberFieldOf(Field::Exposure))
        controlTextDidChange_Exposure();
}

// Returns true when the caller may go on, and false when the typed value was refused and the user
// is back in the field. Having nothing to enter counts as success: another tab selected, no
// window, or no field editor with a delegate as first responder.
bool ZEZ1800_ExtendMode::checkAndEnterTextField() {
    log("checkAndEnterTextField");
    // 1.
    if (!mMainTab || !mMainTab->getTabView() ||
        mMainTab->getTabView()->indexOfSelectedTabViewItem() != kAdvancedTabIndex)
        return true;
    ZEZ1800_MainWindow* window = mMainWindow ? mMainWindow->getWindow().get() : nullptr;
    if (!window) return true;
    auto* editor = dynamic_cast<ui::FieldEditor*>(window->firstResponder());
    if (!editor || !editor->delegate()) return true;
    ui::TextField* edited = editor->delegate();
    // 2.
    for (const Field which : kFields) {
        NumberFieldC1400* field = numberFieldOf(which);
        if (!field || field != edited) continue;
        // A disabled field has nothing to enter, so the search ends and step 4 runs as after an
        // accepted value.
        if (!field->isEnabled()) break;
        // 3.
        if (enterTypedValue(which)) {
            // enterTypedValue answers true for a refusal. The focus goes back to the field, and
            // for resolution and magnification mouse-downs on the controls are switched off as
            // well, until a later pass reaches step 4 or showTextFValueError switches them on.
            window->makeFirstResponder(field);
            if (which == Field::Resolution || which == Field::Magnification) setEnabledMouseDownOnControl(false);
            return false;
        }
        break;
    }
    // 4.
    setEnabledMouseDownOnControl(true);
    setFocusAllNumberF(true);
    return true;
}

void ZEZ1800_ExtendMode::enterTextFByOtherControls(const ns::Notification&) {
    log("enterTextFByOtherControls");
    // Acts only while the tab's own window is the key window; enterTextFByOtherWindow makes the
    // same check without that condition.
    if (mMainWindow && mMainWindow->getWindow() && mMainWindow->getWindow()->isKeyWindow()) checkAndEnterTextField();
}

void ZEZ1800_ExtendMode::enterTextFByOtherWindow(const ns::Notification&) {
    log("enterTextFByOtherWindow");
    checkAndEnterTextField();
}

void ZEZ1800_ExtendMode::showTextFValueError(const ns::Notification&) {
    log("showTextFValueError");
    checkAndEnterTextField();
    // Must follow the check, which may just have switched mouse-downs off for a refused resolution
    // or magnification.
    setEnabledMouseDownOnControl(true);
}

void ZEZ1800_ExtendMode::setFocusAllNumberF(bool mayEnd) {
    for (const Field which : kFields)
        if (NumberFieldC1400* field = numberFieldOf(which)) field->setFocus(mayEnd);
}

void ZEZ1800_ExtendMode::setDisabledAllTextField() {
    log("setDisabledAllTextField");
    if (mInSizeWTextF) mInSizeWTextF->setEnabled(false);
    if (mInSizeHTextF) mInSizeHTextF->setEnabled(false);
    if (mResComboBox) mResComboBox->setEnabled(false);
    if (mOutSizeWTextF) mOutSizeWTextF->setEnabled(false);
    if (mOutSizeHTextF) mOutSizeHTextF->setEnabled(false);
    if (mMagnification) mMagnification->setEnabled(false);
    if (mExposureField) mExposureField->setEnabled(false);
}

// The entering of a number field's value: the field's handler, with its answer.
bool ZEZ1800_ExtendMode::enterTypedValue(NumberField which) {
    // True means the value was refused. The output fields are numbered 0 and 1 here, not 2 and 3
    // as in controlTextDidChange, because input and output sizes have separate handlers.
    switch (which) {
    case NumberField::InputWidth: return inputSizeTextFieldChange(0);
    case NumberField::InputHeight: return inputSizeTextFieldChange(1);
    case NumberField::Resolution: return resolusionEntered();
    case NumberField::Magnification: return magnificationEntered();
    case NumberField::OutputWidth: return outputSizeTextFieldChange(0);
    case NumberField::OutputHeight: return outputSizeTextFieldChange(1);
    case NumberField::Exposure: return exposureChange();
    }
    return false;
}
