/*
 * Makes the stepper small at construction and replaces the base's end of mouse tracking with a
 * notification.
 */
#include "ui/module/views/stepper_cell.h"

#include "platform/ns/notification_center.h"
#include "ui/module/views/view_names.h"

ZEZ1800_StepperCell::ZEZ1800_StepperCell() { setControlSize(ui::SmallControlSize); }

void ZEZ1800_StepperCell::stopTracking(const ui::Point&, const ui::Point&, ui::View*, bool) {
    ns::NotificationCenter::defaultCenter().post(zez1800::kStepperCellStopTrackingPost, this);
}
