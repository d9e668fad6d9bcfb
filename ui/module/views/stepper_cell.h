// ZEZ1800_StepperCell: a small stepper cell that announces the end of mouse tracking
// ("StepperCellStopTrackingPost", object: the cell).
#pragma once

#include "platform/ui/slider.h"

class ZEZ1800_StepperCell : public ui::StepperCell {
public:
    ZEZ1800_StepperCell();
    // Posts and does nothing else.
    void stopTracking(const ui::Point& last, const ui::Point& stop, ui::View* controlView, bool mouseIsUp) override;
};
