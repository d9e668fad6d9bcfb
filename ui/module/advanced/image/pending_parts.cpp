// Interim: the handlers of the image-settings box's sections (exposure, scan setting, calibration)
// until the sections are built. Each records its name; the exposure link updater already sets or
// drops a crop's link to the base crop as the sections will.
#include "ui/module/advanced/extend_mode.h"
#include "ui/module/models/crop_info.h"

// interim: sections
void ZEZ1800_ExtendMode::exposureOpen(const ns::Notification&) { log("exposureOpen"); }
// interim: sections
void ZEZ1800_ExtendMode::exposureCheck(const ns::Notification&) { log("exposureCheck"); }
// interim: sections
void ZEZ1800_ExtendMode::exposureChange(const ns::Notification&) { log("exposureChange"); }
// interim: sections
void ZEZ1800_ExtendMode::exposureChangeByStepper(const ns::Notification&) { log("exposureChangeByStepper"); }
// interim: sections
void ZEZ1800_ExtendMode::exposureApply(const ns::Notification&) { log("exposureApply"); }
// interim: sections
void ZEZ1800_ExtendMode::exposureReset(const ns::Notification&) { log("exposureReset"); }
// interim: sections
void ZEZ1800_ExtendMode::scanSettingOpen(const ns::Notification&) { log("scanSettingOpen"); }
// interim: sections
void ZEZ1800_ExtendMode::highQualityChange(const ns::Notification&) { log("highQualityChange"); }
// interim: sections
void ZEZ1800_ExtendMode::calibrationOpen(const ns::Notification&) { log("calibrationOpen"); }
// interim: sections
void ZEZ1800_ExtendMode::calibrationStart(const ns::Notification&) { log("calibrationStart"); }
// interim: sections
void ZEZ1800_ExtendMode::calibrationChange(const ns::Notification&) { log("calibrationChange"); }

// interim: sections
void ZEZ1800_ExtendMode::updateCropByAllExposure(bool apply, const ZEZ1800_CropInfo* base, ZEZ1800_CropInfo& crop) {
    log(apply && base ? "updateCropByAllExposure:1" : "updateCropByAllExposure:0");
    if (apply && base) {
        crop.setApplyToneValueToAll(true);
        crop.setExposureOfApplyToneValueToAll(base->isExposure());
        crop.setExposureValueOfApplyToneValueToAll(base->getExposureValue());
        crop.setBaseCropOfApplyToneValueToAll(base);
    } else {
        crop.setApplyToneValueToAll(false);
        crop.setExposureOfApplyToneValueToAll(false);
        crop.setExposureValueOfApplyToneValueToAll(100);
        crop.setBaseCropOfApplyToneValueToAll(nullptr);
    }
}
