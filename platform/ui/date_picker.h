// Date pickers for a time of day in hours and minutes: an editable "HH:MM" field with a stepper.
//
// Typed text is read when editing ends; the stepper steps the selected element (the minutes unless
// set otherwise, or the element the caret stands in while text is being typed). Every value, typed or stepped, is kept
// within 00:00-23:59 and the picker's minimum and maximum; each change sends the action.
#pragma once

#include <memory>

#include "platform/cf/value.h"
#include "platform/ui/control.h"
#include "platform/ui/slider.h"
#include "platform/ui/text_field.h"

namespace ui {

enum DatePickerElement { HourElement = 0, MinuteElement = 1 };

class DatePicker : public Control {
public:
    explicit DatePicker(const Rect& frame = Rect());

    int hour() const { return minutes_ / 60; }
    int minute() const { return minutes_ % 60; }
    int minutesOfDay() const { return minutes_; }
    void setTime(int hour, int minute);  // clamped, no action
    // The time as a date on the reference day (seconds since its midnight).
    cf::Date dateValue() const { return cf::Date{minutes_ * 60.0}; }
    void setDateValue(const cf::Date& d);
    int minMinutes() const { return min_; }
    int maxMinutes() const { return max_; }
    void setMinTime(int hour, int minute);
    void setMaxTime(int hour, int minute);
    DatePickerElement selectedElement() const { return element_; }
    void setSelectedElement(DatePickerElement e) { element_ = e; }

    TextField* field() const { return field_.get(); }
    Stepper* stepper() const { return stepper_.get(); }
    void setEnabled(bool on);
    void setFrameSize(const Size& size) override;
    void drawRect(const Rect&) override {}

    // Reads the field's text; answers whether it was a time.
    bool commitText();

private:
    void layout();
    void show();
    void changed(int minutes);
    void stepped();

    std::shared_ptr<TextField> field_;
    std::shared_ptr<Stepper> stepper_;
    int minutes_ = 0;
    int min_ = 0;
    int max_ = 23 * 60 + 59;
    DatePickerElement element_ = MinuteElement;
};

}  // namespace ui
