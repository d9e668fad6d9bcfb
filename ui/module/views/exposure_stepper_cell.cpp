/*
 * Turns the end of tracking into one notification; the points, view and mouse state are dropped.
 */
#include "ui/module/views/exposure_stepper_cell.h"

#include "platform/ns/notification_center.h"
#include "ui/module/views/view_names.h"

void ZEZ1800_ExposureStepperCell::stopTracking(const ui::Point&, const ui::Point&, ui::View*, bool) {
    ns::NotificationCenter::defaultCenter().post(zez1800::kAdvExposureStepperPost, this);
}
