// The inputs of a whole number shown by a number field, a stepper and a slider that keep one
// another in step, with a title. Composite widgets: plain objects that own their controls, hand
// them out for the creator to place, and post one notification per user action with the control
// the user worked as object ("StepperPost", "SliderPost"). Typed edits are the creator's, through
// the number field itself.
//
// StepSliderInput is the pattern with its range, its field's format and its title's anchoring
// chosen by the widget; ZEZ1800_UI_TextF_Step is the -127 ... 127 input of the colour dialogs.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/font.h"
#include "ui/controls/no_focus_controls.h"
#include "ui/controls/number_fields.h"
#include "ui/module/views/slider_cell.h"
#include "ui/module/views/stepper_cell.h"

namespace zez1800 {

class StepSliderInput {
public:
    struct Range {
        int minValue, maxValue;
        bool negative;       // the field takes a leading minus sign
        int maxLength;       // characters the field takes
        unsigned titleMask;  // the title's autoresizing mask (0: none set)
    };

    explicit StepSliderInput(const Range& range);
    virtual ~StepSliderInput();
    StepSliderInput(const StepSliderInput&) = delete;
    StepSliderInput& operator=(const StepSliderInput&) = delete;

    // Makes the widget the receiver of the stepper's and the slider's actions; once, by the creator.
    void setAction();

    // The controls, shared so that the creator can add them to its views.
    const std::shared_ptr<NoFocusTextFieldC1400>& getTitleTxt() const { return mTitleTxt; }
    const std::shared_ptr<NumberFieldC1400>& getNumberTxtF() const { return mNumberTxtF; }
    const std::shared_ptr<NoFocusStepperC1400>& getStepper() const { return mStepper; }
    const std::shared_ptr<ZEZ1800_StepperCell>& getStepperCell() const { return mStepperCell; }
    const std::shared_ptr<SliderC1400>& getSlider() const { return mSlider; }
    const std::shared_ptr<ZEZ1800_SliderCell>& getSliderCell() const { return mSliderCell; }

    void setTitleTxtTitle(const std::string& title);
    void setTitleTxtFont(const ui::Font& font);
    void setNumberTxtFFont(const ui::Font& font);

    // nullopt (nil) is ignored; otherwise the field shows the text and the stepper takes the
    // field's value. The slider stays where it is.
    void setStringValue(const std::optional<std::string>& value);
    std::string getStringValue() const;
    void setIntValue(int value);  // the field only
    int getIntValue() const;
    // The field, the stepper and the slider; the title is never disabled.
    void setEnabled(bool on);

    // The path of the image resource in the framework's bundle, or nullopt.
    static std::optional<std::string> getFileName(const std::string& name);

    void setTitleTxtRect(double x, double y, double width, double height);
    void setNumberTxtFRect(double x, double y, double width, double height);
    void setStepperRect(double x, double y, double width, double height);
    void setSliderRect(double x, double y, double width, double height);

    // The actions (public as the selectors are).
    void StepperAction();
    void SliderAction();

protected:
    std::shared_ptr<NoFocusTextFieldC1400> mTitleTxt;
    std::shared_ptr<NumberFieldC1400> mNumberTxtF;
    std::shared_ptr<NoFocusStepperC1400> mStepper;
    std::shared_ptr<ZEZ1800_StepperCell> mStepperCell;
    std::shared_ptr<SliderC1400> mSlider;
    std::shared_ptr<ZEZ1800_SliderCell> mSliderCell;
};

}  // namespace zez1800

class ZEZ1800_UI_TextF_Step : public zez1800::StepSliderInput {
public:
    static constexpr int kMinValue = -127;
    static constexpr int kMaxValue = 127;

    ZEZ1800_UI_TextF_Step() : StepSliderInput({kMinValue, kMaxValue, true, 4, 0}) {}  // init
};
