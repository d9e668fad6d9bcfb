// ZEZ1800_ExposureStepperCell: the exposure field's stepper cell (regular size), which announces
// the end of mouse tracking ("AdvExposureStepperPost", object: the cell).
#pragma once

#include "platform/ui/slider.h"

class ZEZ1800_ExposureStepperCell : public ui::StepperCell {
public:
    // Posts and does nothing else.
    void stopTracking(const ui::Point& last, const ui::Point& stop, ui::View* controlView, bool mouseIsUp) override;
};
