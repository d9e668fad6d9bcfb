// Interim: the advanced tab's operations that later work fills in (the table in extend_mode.h).
// Each stores its value or selects its item, shows no message, and records its call.
#include <string>

#include "ui/module/advanced/extend_mode.h"
#include "ui/module/advanced/extend_names.h"
#include "ui/module/models/crop_info.h"
#include "ui/module/views/advanced/sections.h"

namespace {
std::string flag(bool on) { return on ? "1" : "0"; }
}  // namespace

// interim: defaults
void ZEZ1800_ExtendMode::setDefaultSetting(const cf::Dictionary&) { log("setDefaultSetting"); }
// interim: defaults
void ZEZ1800_ExtendMode::setDefaultSettingAtPlaten() { log("setDefaultSettingAtPlaten"); }
// interim: defaults
void ZEZ1800_ExtendMode::setDefaultSettingAtADF() { log("setDefaultSettingAtADF"); }
// interim: defaults
void ZEZ1800_ExtendMode::setDefaultSettingAtFilmWithResetColorFilm(bool resetColorFilm, bool resetHighQualityMode) {
    log("setDefaultSettingAtFilm:" + flag(resetColorFilm) + ":" + flag(resetHighQualityMode));
}
// interim: favourites
void ZEZ1800_ExtendMode::setMenuItem_FavoritePopupBT() { log("setMenuItem_FavoritePopupBT"); }
// interim: menus
void ZEZ1800_ExtendMode::setExtendItem_InputSettings(const cf::Dictionary&, bool) { log("setExtendItem_InputSettings"); }
// interim: menus
void ZEZ1800_ExtendMode::setExtendItem_OutputSettings(const cf::Dictionary&) { log("setExtendItem_OutputSettings"); }
// interim: tone settings
void ZEZ1800_ExtendMode::setMenuItem_ToneCurvePopupBT(std::int32_t colorMode) {
    log("setMenuItem_ToneCurvePopupBT:" + std::to_string(colorMode));
}
// interim: menus
void ZEZ1800_ExtendMode::setMenuItem_OutputSizePopupBT() { log("setMenuItem_OutputSizePopupBT"); }
// interim: colour dialogs
void ZEZ1800_ExtendMode::initModelessDialogs() { log("initModelessDialogs"); }


// interim: image sources
void ZEZ1800_ExtendMode::updateCropByImageSource(std::int32_t source, std::int32_t paperSize, std::int32_t colorMode,
                                                 ZEZ1800_CropInfo& crop) {
    log("updateCropByImageSource");
    crop.setImageSource(source);
    crop.setPaperSize(paperSize);
    crop.setColorMode(colorMode);
}
// interim: sizes and resolution
void ZEZ1800_ExtendMode::updateCropByResolusion(std::int32_t resolution, ZEZ1800_CropInfo& crop) {
    log("updateCropByResolusion:" + std::to_string(resolution));
    crop.setResolution(resolution);
}
// interim: image sources
void ZEZ1800_ExtendMode::updateImageSettingFromImageSouceSetting(const ImgSrcSetting& s, ZEZ1800_CropInfo& crop) {
    log("updateImageSettingFromImageSouceSetting");
    crop.setColorAdjust(s.colorAdjust);
    crop.setCopyGamma(s.copyGamma);
    crop.setUnsharpMask(s.unsharpMask);
    crop.setDescreen(s.descreen);
    crop.setReduceDust(s.reduceDust);
    crop.setRemoveDust(s.removeDust);
    crop.setReduceDustFAU(s.reduceDustFAU);
    crop.setFadingCorrect(s.fading);
    crop.setGrainCorrect(s.grain);
    crop.setBackLightCorrect(s.backlight);
    crop.setBookCorrect(s.book);
}
// interim: image sources
void ZEZ1800_ExtendMode::setADFControl(bool feeder, std::int32_t direction) {
    log("setADFControl:" + flag(feeder) + ":" + std::to_string(direction));
    mADFLayout = feeder;
    mADFDirection = direction;
}
// interim: control state
void ZEZ1800_ExtendMode::setValueOfSelectedCrop(std::int32_t value) { log("setValueOfSelectedCrop:" + std::to_string(value)); }
// interim: control state
void ZEZ1800_ExtendMode::setDisabledAllTextField() { log("setDisabledAllTextField"); }
// interim: toolbar tools
void ZEZ1800_ExtendMode::setEnabledToolbar() { log("setEnabledToolbar"); }
// interim: toolbar tools
void ZEZ1800_ExtendMode::setHiddenToolbar(std::int32_t scanMode, std::int32_t cropCount) {
    log("setHiddenToolbar:" + std::to_string(scanMode) + ":" + std::to_string(cropCount));
}
// interim: toolbar tools
void ZEZ1800_ExtendMode::toolMultiCropButtonClick(const ns::Notification*) {
    log("toolMultiCropButtonClick");
    mMultiCrop = false;
}
// interim: toolbar tools
void ZEZ1800_ExtendMode::updateCropsByEndMultiCrop() { log("updateCropsByEndMultiCrop"); }
// interim: colour dialogs
void ZEZ1800_ExtendMode::showImageDialogs(std::int32_t colorMode) { log("showImageDialogs:" + std::to_string(colorMode)); }
// interim: colour dialogs
void ZEZ1800_ExtendMode::closeModelessDialogs(bool keepHidden) { log("closeModelessDialogs:" + flag(keepHidden)); }
// interim: requests
void ZEZ1800_ExtendMode::previewStart(const ns::Notification*) {
    log("previewStart");
    mDoublePreview = false;
}
// interim: requests
void ZEZ1800_ExtendMode::clearPreviewWithMessageID(std::int32_t messageId, bool clearColorSetting) {
    log("clearPreview:" + std::to_string(messageId) + ":" + flag(clearColorSetting));
}
