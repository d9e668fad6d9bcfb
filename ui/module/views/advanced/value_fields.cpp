/*
 * Implements two number fields with steppers and the pair of exposure buttons. The text field
 * holds the value: a setter writes the field and lets the stepper take its number from there, and
 * a stepper click writes its number back as text. User input leaves as posted notifications, with
 * the control as the sender; the exposure stepper's action is the exception and just updates the
 * text. The actions capture a bare pointer to their widget, so each destructor empties them.
 */
#include "ui/module/views/advanced/value_fields.h"

#include "platform/ui/color.h"
#include "ui/module/views/advanced/adv_names.h"
#include "ui/module/views/advanced/adv_support.h"

using namespace zez1800::adv;

namespace {

std::shared_ptr<NoFocusTextFieldC1400> unitText() {
    auto t = std::make_shared<NoFocusTextFieldC1400>();
    t->setDrawsBackground(false);
    t->setBezeled(false);
    t->setBordered(false);
    t->setEditable(false);
    t->setFont(titleFont());
    return t;
}

// The formatter gets the length limit, 5 for the magnification because 19200 has five digits. No
// value range is set here; the limits given by range() belong to the stepper. Sending on end of
// editing makes the action run when the focus leaves the field too, not just on Return.
std::shared_ptr<NumberFieldC1400> numberField(int maxLength) {
    auto f = std::make_shared<NumberFieldC1400>();
    f->setStringValue("");
    f->setEditable(true);
    f->setBezeled(true);
    f->setDrawsBackground(true);
    f->setFormatter(std::make_shared<NumberFieldFormatterC1400>(false, false, maxLength));
    f->textFieldCell()->setSendsActionOnEndEditing(true);
    return f;
}

// Without wrapping, a magnification stepper at 19200 stays there on a further up click and does
// not jump to 25. Autorepeat keeps stepping while the mouse is held down.
void range(ui::Stepper& s, int min, int max) {
    s.setMinValue(min);
    s.setMaxValue(max);
    s.setAutorepeat(true);
    s.setValueWraps(false);
}

// The stepper's value as its text (whole steps of 1).
std::string stepperText(const ui::Stepper& s) { return std::to_string(s.intValue()); }

ui::Rect rect(double x, double y, double w, double h) { return ui::Rect(x, y, w, h); }

}  // namespace

// ---- magnification ----

ZEZ1800_UI_Adv_Magnifications::ZEZ1800_UI_Adv_Magnifications()
    : mNumberTxtF(numberField(5)), mStepper(std::make_shared<NoFocusStepperC1400>()), mUnitTxt(unitText()) {
    mNumberTxtF->setTarget(this);
    mNumberTxtF->setAction({"NumberFieldAction", [this](ui::Responder*) { NumberFieldAction(); }});
    range(*mStepper, kMinValue, kMaxValue);
    mStepper->setTarget(this);
    mStepper->setAction({"StepperAction", [this](ui::Responder*) { StepperAction(); }});
}

// The controls may outlive the widget in the creator's views.
ZEZ1800_UI_Adv_Magnifications::~ZEZ1800_UI_Adv_Magnifications() {
    // A control that is still held elsewhere would otherwise call into the destroyed widget
    // through the captured pointer.
    mNumberTxtF->setAction({});
    mStepper->setAction({});
}

void ZEZ1800_UI_Adv_Magnifications::setNumberTxtFRect(double x, double y, double w, double h) {
    mNumberTxtF->setFrame(rect(x, y, w, h));
}
void ZEZ1800_UI_Adv_Magnifications::setStepperRect(double x, double y, double w, double h) {
    mStepper->setFrame(rect(x, y, w, h));
}
void ZEZ1800_UI_Adv_Magnifications::setUnitTxtRect(double x, double y, double w, double h) {
    mUnitTxt->setFrame(rect(x, y, w, h));
}

// No value leaves both the field and the stepper as they are. With "150" the field is written
// first and the stepper then reads 150 from it; the other order would give the stepper the
// previous number.
void ZEZ1800_UI_Adv_Magnifications::setStringValue(const std::optional<std::string>& value) {
    if (!value) return;
    mNumberTxtF->setStringValue(*value);
    mStepper->takeIntValueFrom(mNumberTxtF.get());
}

void ZEZ1800_UI_Adv_Magnifications::setIntValue(int value) {
    mNumberTxtF->setIntValue(value);
    mStepper->takeIntValueFrom(mNumberTxtF.get());
}

// The stepper takes the value as a double, so this step does not cut off a fraction.
void ZEZ1800_UI_Adv_Magnifications::setDoubleValue(double value) {
    mNumberTxtF->setDoubleValue(value);
    mStepper->takeDoubleValueFrom(mNumberTxtF.get());
}

void ZEZ1800_UI_Adv_Magnifications::setEnabled(bool enabled) {
    mNumberTxtF->setEnabled(enabled);
    mStepper->setEnabled(enabled);
}

void ZEZ1800_UI_Adv_Magnifications::NumberFieldAction() { post(kAdvMagnificationChangePost, mNumberTxtF.get()); }

// The text comes from the stepper's integer value, so a fraction held by the stepper is not shown.
// The post has its own name and the stepper as sender, which tells observers a click from a typed
// value.
void ZEZ1800_UI_Adv_Magnifications::StepperAction() {
    mNumberTxtF->setStringValue(stepperText(*mStepper));
    post(kAdvMagnificationStepperPost, mStepper.get());
}

// ---- exposure ----

ZEZ1800_UI_Adv_ExposureField::ZEZ1800_UI_Adv_ExposureField()
    : mNumberTxtF(numberField(4)), mStepper(std::make_shared<NoFocusStepperC1400>()),
      mStepperCell(std::make_shared<ZEZ1800_ExposureStepperCell>()), mUnitTxt(unitText()) {
    // Unlike the magnification field, this one may send its action on every kind of event.
    mNumberTxtF->sendActionOn(ui::AnyEventMask);
    mNumberTxtF->setTarget(this);
    mNumberTxtF->setAction({"NumberFieldAction", [this](ui::Responder*) { NumberFieldAction(); }});
    // The cell goes in before the limits, target and action are set: a stepper in the AppKit
    // manner keeps these in its cell, and a later swap would drop them.
    mStepper->setCell(mStepperCell);
    range(*mStepper, kMinValue, kMaxValue);
    mStepper->setTarget(this);
    mStepper->setAction({"StepperAction", [this](ui::Responder*) { StepperAction(); }});
}

ZEZ1800_UI_Adv_ExposureField::~ZEZ1800_UI_Adv_ExposureField() {
    mNumberTxtF->setAction({});
    mStepper->setAction({});
}

void ZEZ1800_UI_Adv_ExposureField::setNumberTxtFRect(double x, double y, double w, double h) {
    mNumberTxtF->setFrame(rect(x, y, w, h));
}
void ZEZ1800_UI_Adv_ExposureField::setStepperRect(double x, double y, double w, double h) {
    mStepper->setFrame(rect(x, y, w, h));
}
void ZEZ1800_UI_Adv_ExposureField::setUnitTxtRect(double x, double y, double w, double h) {
    mUnitTxt->setFrame(rect(x, y, w, h));
}

void ZEZ1800_UI_Adv_ExposureField::setIntValue(int value) {
    mNumberTxtF->setIntValue(value);
    mStepper->takeIntValueFrom(mNumberTxtF.get());
}

void ZEZ1800_UI_Adv_ExposureField::setStringValue(const std::optional<std::string>& value) {
    if (!value) return;
    mNumberTxtF->setStringValue(*value);
    mStepper->takeIntValueFrom(mNumberTxtF.get());
}

void ZEZ1800_UI_Adv_ExposureField::setEnabled(bool enabled) {
    mNumberTxtF->setEnabled(enabled);
    mStepper->setEnabled(enabled);
    // The unit is a plain text that is not disabled itself, so its colour has to follow the two
    // controls.
    mUnitTxt->setTextColor(enabled ? ui::Color::controlTextColor() : ui::Color::disabledControlTextColor());
}

void ZEZ1800_UI_Adv_ExposureField::setHidden(bool hidden) {
    mNumberTxtF->setHidden(hidden);
    mStepper->setHidden(hidden);
    mUnitTxt->setHidden(hidden);
}

void ZEZ1800_UI_Adv_ExposureField::NumberFieldAction() { post(kAdvExposureChangePost, mNumberTxtF.get()); }
void ZEZ1800_UI_Adv_ExposureField::StepperAction() { mNumberTxtF->setStringValue(stepperText(*mStepper)); }

// ---- exposure buttons ----

ZEZ1800_UI_Adv_ExposureButtons::ZEZ1800_UI_Adv_ExposureButtons()
    : mTitleTxt(unitText()), mApplyBT(std::make_shared<NoFocusButtonC1400>(rect(10, 10, 30, 25))),
      mResetBT(std::make_shared<NoFocusButtonC1400>(rect(10, 10, 30, 25))) {
    // The list holds copies of the shared pointers, so the settings reach the member buttons
    // themselves.
    for (const auto& bt : {mApplyBT, mResetBT}) {
        bt->setBezelStyle(ui::RoundedBezelStyle);
        bt->setButtonType(ui::MomentaryPushInButton);
        bt->setIgnoresMultiClick(true);
        bt->setTarget(this);
    }
    mApplyBT->setAction({"ApplyBTAction", [this](ui::Responder*) { ApplyBTAction(); }});
    mResetBT->setAction({"ResetBTAction", [this](ui::Responder*) { ResetBTAction(); }});
}

ZEZ1800_UI_Adv_ExposureButtons::~ZEZ1800_UI_Adv_ExposureButtons() {
    mApplyBT->setAction({});
    mResetBT->setAction({});
}

void ZEZ1800_UI_Adv_ExposureButtons::setTitleTxtRect(double x, double y, double w, double h) {
    mTitleTxt->setFrame(rect(x, y, w, h));
}
void ZEZ1800_UI_Adv_ExposureButtons::setApplyBTRect(double x, double y, double w, double h) {
    mApplyBT->setFrame(rect(x, y, w, h));
}
void ZEZ1800_UI_Adv_ExposureButtons::setResetBTRect(double x, double y, double w, double h) {
    mResetBT->setFrame(rect(x, y, w, h));
}

// Stores the title and shows it at once, as the frame variant does, so the later of the two calls
// decides what is seen. Crop followed by frame leaves the frame title up until
// changeCropTitle(true).
void ZEZ1800_UI_Adv_ExposureButtons::setTitleTxtTitleForCrop(const std::string& title) {
    CropTitleStr = title;
    mIsCropTitle = true;
    mTitleTxt->setStringValue(title);
}

void ZEZ1800_UI_Adv_ExposureButtons::setTitleTxtTitleForFrame(const std::string& title) {
    FrameTitleStr = title;
    mIsCropTitle = false;
    mTitleTxt->setStringValue(title);
}

// A title that was never set shows as empty text.
void ZEZ1800_UI_Adv_ExposureButtons::changeCropTitle(bool crop) {
    mIsCropTitle = crop;
    mTitleTxt->setStringValue((crop ? CropTitleStr : FrameTitleStr).value_or(""));
}

void ZEZ1800_UI_Adv_ExposureButtons::setOnState(bool on) {
    mOn = on;
    mApplyBT->setEnabled(!on);
    mResetBT->setEnabled(on);
    // The enabled states above are updated in every case. Visibility changes only for a shown
    // group in one-button mode: there, on hides apply and shows reset. Without the hidden check
    // this call would bring back a button of a hidden group.
    if (mIsHidden || mTwoButtons) return;
    mApplyBT->setHidden(on);
    mResetBT->setHidden(!on);
}

// The state is what was last set: both buttons disabled during a scan say nothing about it.
bool ZEZ1800_UI_Adv_ExposureButtons::isOnState() const { return mOn; }

// Sets both buttons alike and leaves mOn alone, so setOnState(isOnState()) afterwards restores the
// pair in which one button can act.
void ZEZ1800_UI_Adv_ExposureButtons::setEnabled(bool enabled) {
    mApplyBT->setEnabled(enabled);
    mResetBT->setEnabled(enabled);
}

// Showing the group shows both buttons whatever the mode; in one-button mode a following
// setOnState hides the one that cannot act.
void ZEZ1800_UI_Adv_ExposureButtons::setHidden(bool hidden) {
    mIsHidden = hidden;
    mTitleTxt->setHidden(hidden);
    mApplyBT->setHidden(hidden);
    mResetBT->setHidden(hidden);
}

void ZEZ1800_UI_Adv_ExposureButtons::ApplyBTAction() { post(kAdvExposureApplyPost, mApplyBT.get()); }
void ZEZ1800_UI_Adv_ExposureButtons::ResetBTAction() { post(kAdvExposureResetPost, mResetBT.get()); }
