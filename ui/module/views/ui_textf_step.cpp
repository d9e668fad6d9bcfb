/*
 * Builds a title, number field, stepper and slider and copies values between them. After
 * setAction, a user's move of the stepper or slider enters through its action method, which writes
 * the new number to the other two controls and then posts a notification. Values set by program
 * take narrower paths: setStringValue reaches the field and the stepper, setIntValue the field
 * alone.
 */
#include "ui/module/views/ui_textf_step.h"

#include "platform/ns/notification_center.h"
#include "platform/ui/image_file.h"
#include "ui/module/base/uim_bundle.h"
#include "ui/module/views/view_names.h"
#include "ui/module/views/view_support.h"

namespace zez1800 {

StepSliderInput::StepSliderInput(const Range& range) {
    mTitleTxt = std::make_shared<NoFocusTextFieldC1400>();
    mTitleTxt->setDrawsBackground(false);
    mTitleTxt->setBezeled(false);
    mTitleTxt->setBordered(false);
    mTitleTxt->setEditable(false);
    mTitleTxt->setStringValue("");
    // A mask of 0 leaves the field's own default in place.
    if (range.titleMask) mTitleTxt->setAutoresizingMask(range.titleMask);

    mNumberTxtF = std::make_shared<NumberFieldC1400>();
    mNumberTxtF->setEditable(true);
    mNumberTxtF->setBezeled(true);
    mNumberTxtF->setDrawsBackground(true);
    // The length counts the minus sign: "-127" uses all 4 characters that ZEZ1800_UI_TextF_Step
    // allows.
    mNumberTxtF->setFormatter(std::make_shared<NumberFieldFormatterC1400>(false, range.negative, range.maxLength));

    mStepperCell = std::make_shared<ZEZ1800_StepperCell>();
    mStepper = std::make_shared<NoFocusStepperC1400>();
    mStepper->setCell(mStepperCell);
    mStepper->setIncrement(1);
    mStepper->setMinValue(range.minValue);
    mStepper->setMaxValue(range.maxValue);
    mStepper->setAutorepeat(true);
    // Stops at the ends of the range: one step up from 127 stays at 127 instead of jumping to
    // -127.
    mStepper->setValueWraps(false);

    mSliderCell = std::make_shared<ZEZ1800_SliderCell>();
    mSlider = std::make_shared<SliderC1400>();
    mSlider->setCell(mSliderCell);
    mSlider->setMinValue(range.minValue);
    mSlider->setMaxValue(range.maxValue);
    // Without the bundle or the resource setKnobImage is not called, and the cell keeps its own
    // knob.
    if (std::shared_ptr<cf::Bundle> bundle = uim::frameworkBundle()) {
        if (auto path = ui::pathForImageResource(*bundle, kDragBlkPoint)) {
            mSliderCell->setKnobImage(ui::Image::initWithContentsOfFile(*path));
        }
    }
}

// The controls may outlive the widget in the creator's views: they must not call it any more.
StepSliderInput::~StepSliderInput() {
    mStepper->setAction({});
    mSlider->setAction({});
}

// Until this is called, working the stepper or slider neither updates the other controls nor
// posts. The lambdas hold a bare this, which is why the destructor has to replace both actions.
void StepSliderInput::setAction() {
    mStepper->setAction({"StepperAction", [this](ui::Responder*) { StepperAction(); }});
    mSlider->setAction({"SliderAction", [this](ui::Responder*) { SliderAction(); }});
}

void StepSliderInput::StepperAction() {
    mNumberTxtF->setIntValue(mStepper->intValue());
    mSlider->setIntValue(mStepper->intValue());
    // Posted last, so that observers reading any of the three controls find the same number.
    ns::NotificationCenter::defaultCenter().post(kStepperPost, mStepper.get());
}

void StepSliderInput::SliderAction() {
    mSlider->setNeedsDisplay(true);
    mNumberTxtF->setIntValue(mSlider->intValue());
    mStepper->setIntValue(mSlider->intValue());
    ns::NotificationCenter::defaultCenter().post(kSliderPost, mSlider.get());
}

void StepSliderInput::setTitleTxtTitle(const std::string& title) { mTitleTxt->setStringValue(title); }
void StepSliderInput::setTitleTxtFont(const ui::Font& font) { mTitleTxt->setFont(font); }
void StepSliderInput::setNumberTxtFFont(const ui::Font& font) { mNumberTxtF->setFont(font); }

void StepSliderInput::setStringValue(const std::optional<std::string>& value) {
    if (!value) return;
    mNumberTxtF->setStringValue(*value);
    // Reads the field, so it must follow the line above. With "12" set, the next step up then
    // gives 13.
    mStepper->takeIntValueFrom(mNumberTxtF.get());
}

std::string StepSliderInput::getStringValue() const { return mNumberTxtF->stringValue(); }
// The stepper and the slider keep their values, so the next action on either replaces this number
// with its own.
void StepSliderInput::setIntValue(int value) { mNumberTxtF->setIntValue(value); }
int StepSliderInput::getIntValue() const { return mNumberTxtF->intValue(); }

void StepSliderInput::setEnabled(bool on) {
    mNumberTxtF->setEnabled(on);
    mStepper->setEnabled(on);
    mSlider->setEnabled(on);
}

std::optional<std::string> StepSliderInput::getFileName(const std::string& name) {
    // Looks the bundle up on each call; a missing bundle and an unknown name both give nullopt.
    std::shared_ptr<cf::Bundle> bundle = uim::frameworkBundle();
    if (!bundle) return std::nullopt;
    return ui::pathForImageResource(*bundle, name);
}

void StepSliderInput::setTitleTxtRect(double x, double y, double width, double height) {
    mTitleTxt->setFrame(ui::Rect(x, y, width, height));
}
void StepSliderInput::setNumberTxtFRect(double x, double y, double width, double height) {
    mNumberTxtF->setFrame(ui::Rect(x, y, width, height));
}
void StepSliderInput::setStepperRect(double x, double y, double width, double height) {
    mStepper->setFrame(ui::Rect(x, y, width, height));
}
void StepSliderInput::setSliderRect(double x, double y, double width, double height) {
    mSlider->setFrame(ui::Rect(x, y, width, height));
}

}  // namespace zez1800
