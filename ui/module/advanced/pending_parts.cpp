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

// interim: favourites
void ZEZ1800_ExtendMode::setMenuItem_FavoritePopupBT() { log("setMenuItem_FavoritePopupBT"); }
// interim: tone settings
void ZEZ1800_ExtendMode::setMenuItem_ToneCurvePopupBT(std::int32_t colorMode) {
    log("setMenuItem_ToneCurvePopupBT:" + std::to_string(colorMode));
}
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

// interim: toolbar tools, pointer and preview handlers
#define QL_RECORDING_HANDLER(name) \
    void ZEZ1800_ExtendMode::name(const ns::Notification&) { log(#name); }
QL_RECORDING_HANDLER(toolPlatenThumbnailButtonClick)
QL_RECORDING_HANDLER(toolFilmThumbnailButtonClick)
QL_RECORDING_HANDLER(toolShowAllCropButtonClick)
QL_RECORDING_HANDLER(toolClearPrevButtonClick)
QL_RECORDING_HANDLER(toolCropButtonClick)
QL_RECORDING_HANDLER(toolHandButtonClick)
QL_RECORDING_HANDLER(toolZoomButtonClick)
QL_RECORDING_HANDLER(toolMirrorButtonClick)
QL_RECORDING_HANDLER(toolLeftRotateButtonClick)
QL_RECORDING_HANDLER(toolRightRotateButtonClick)
QL_RECORDING_HANDLER(toolAllCheckButtonClick)
QL_RECORDING_HANDLER(toolAllCheckResetButtonClick)
QL_RECORDING_HANDLER(toolScanInfoButtonClick)
QL_RECORDING_HANDLER(toolHelpButtonClick)
QL_RECORDING_HANDLER(toolAutoCropButtonClick)
QL_RECORDING_HANDLER(toolDeleteCropButtonClick)
QL_RECORDING_HANDLER(toolSelectAllCropButtonClick)
QL_RECORDING_HANDLER(toolSelectAllFrameButtonClick)
QL_RECORDING_HANDLER(nextThumbnail)
QL_RECORDING_HANDLER(backThumbnail)
QL_RECORDING_HANDLER(deleteKeyDownOnPreview)
QL_RECORDING_HANDLER(mouseEventOnPreview)
QL_RECORDING_HANDLER(mouseExitedOnPreview)
#undef QL_RECORDING_HANDLER
