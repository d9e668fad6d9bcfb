#include "ui/module/views/ui_textf_step.h"

#include "platform/ns/notification_center.h"
#include "platform/ui/image_file.h"
#include "ui/module/core/uim_bundle.h"
#include "ui/module/views/view_names.h"
#include "ui/module/views/view_support.h"

ZEZ1800_UI_TextF_Step::ZEZ1800_UI_TextF_Step() {
    mTitleTxt = std::make_shared<NoFocusTextFieldC1400>();
    mTitleTxt->setDrawsBackground(false);
    mTitleTxt->setBezeled(false);
    mTitleTxt->setBordered(false);
    mTitleTxt->setEditable(false);
    mTitleTxt->setStringValue("");

    mNumberTxtF = std::make_shared<NumberFieldC1400>();
    mNumberTxtF->setEditable(true);
    mNumberTxtF->setBezeled(true);
    mNumberTxtF->setDrawsBackground(true);
    mNumberTxtF->setFormatter(std::make_shared<NumberFieldFormatterC1400>(false, true, 4));

    mStepperCell = std::make_shared<ZEZ1800_StepperCell>();
    mStepper = std::make_shared<NoFocusStepperC1400>();
    mStepper->setCell(mStepperCell);
    mStepper->setIncrement(1);
    mStepper->setMinValue(kMinValue);
    mStepper->setMaxValue(kMaxValue);
    mStepper->setAutorepeat(true);
    mStepper->setValueWraps(false);

    mChromaSliderCell = std::make_shared<ZEZ1800_SliderCell>();
    mSlider = std::make_shared<SliderC1400>();
    mSlider->setCell(mChromaSliderCell);
    mSlider->setMinValue(kMinValue);
    mSlider->setMaxValue(kMaxValue);
    if (std::shared_ptr<cf::Bundle> bundle = uim::frameworkBundle()) {
        if (auto path = ui::pathForImageResource(*bundle, zez1800::kDragBlkPoint)) {
            mChromaSliderCell->setKnobImage(ui::Image::initWithContentsOfFile(*path));
        }
    }
}

// The controls may outlive the widget in the creator's views: they must not call it any more.
ZEZ1800_UI_TextF_Step::~ZEZ1800_UI_TextF_Step() {
    mStepper->setAction({});
    mSlider->setAction({});
}

void ZEZ1800_UI_TextF_Step::setAction() {
    mStepper->setAction({"StepperAction", [this](ui::Responder*) { StepperAction(); }});
    mSlider->setAction({"SliderAction", [this](ui::Responder*) { SliderAction(); }});
}

void ZEZ1800_UI_TextF_Step::StepperAction() {
    mNumberTxtF->setIntValue(mStepper->intValue());
    mSlider->setIntValue(mStepper->intValue());
    ns::NotificationCenter::defaultCenter().post(zez1800::kStepperPost, mStepper.get());
}

void ZEZ1800_UI_TextF_Step::SliderAction() {
    mSlider->setNeedsDisplay(true);
    mNumberTxtF->setIntValue(mSlider->intValue());
    mStepper->setIntValue(mSlider->intValue());
    ns::NotificationCenter::defaultCenter().post(zez1800::kSliderPost, mSlider.get());
}

void ZEZ1800_UI_TextF_Step::setTitleTxtTitle(const std::string& title) { mTitleTxt->setStringValue(title); }
void ZEZ1800_UI_TextF_Step::setTitleTxtFont(const ui::Font& font) { mTitleTxt->setFont(font); }
void ZEZ1800_UI_TextF_Step::setNumberTxtFFont(const ui::Font& font) { mNumberTxtF->setFont(font); }

void ZEZ1800_UI_TextF_Step::setStringValue(const std::optional<std::string>& value) {
    if (!value) return;
    mNumberTxtF->setStringValue(*value);
    mStepper->takeIntValueFrom(mNumberTxtF.get());
}

std::string ZEZ1800_UI_TextF_Step::getStringValue() const { return mNumberTxtF->stringValue(); }
void ZEZ1800_UI_TextF_Step::setIntValue(int value) { mNumberTxtF->setIntValue(value); }
int ZEZ1800_UI_TextF_Step::getIntValue() const { return mNumberTxtF->intValue(); }

void ZEZ1800_UI_TextF_Step::setEnabled(bool on) {
    mNumberTxtF->setEnabled(on);
    mStepper->setEnabled(on);
    mSlider->setEnabled(on);
}

std::optional<std::string> ZEZ1800_UI_TextF_Step::getFileName(const std::string& name) {
    std::shared_ptr<cf::Bundle> bundle = uim::frameworkBundle();
    if (!bundle) return std::nullopt;
    return ui::pathForImageResource(*bundle, name);
}

void ZEZ1800_UI_TextF_Step::setTitleTxtRect(double x, double y, double width, double height) {
    mTitleTxt->setFrame(ui::Rect(x, y, width, height));
}
void ZEZ1800_UI_TextF_Step::setNumberTxtFRect(double x, double y, double width, double height) {
    mNumberTxtF->setFrame(ui::Rect(x, y, width, height));
}
void ZEZ1800_UI_TextF_Step::setStepperRect(double x, double y, double width, double height) {
    mStepper->setFrame(ui::Rect(x, y, width, height));
}
void ZEZ1800_UI_TextF_Step::setSliderRect(double x, double y, double width, double height) {
    mSlider->setFrame(ui::Rect(x, y, width, height));
}
