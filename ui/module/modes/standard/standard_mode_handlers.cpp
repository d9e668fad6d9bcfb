// The basic tab's handlers and settings in their interim form (the table in the header): the
// Preview button posts its request, the mouse on the preview drives the base's crop tool, the
// rotation and mirror buttons turn the preview, and every other handler records its name and
// refreshes the tab.
#include "platform/ui/event.h"
#include "ui/controls/no_focus_controls.h"
#include "ui/module/models/crop_info.h"
#include "ui/module/models/scanner_info.h"
#include "ui/module/models/settings_value.h"
#include "ui/module/modes/standard/standard_mode.h"
#include "ui/module/modes/standard/standard_names.h"
#include "ui/module/modes/toolbar/toolbar.h"
#include "ui/module/views/main_window.h"
#include "ui/module/views/widgets/window_widgets.h"
#include "ui/module/views/widgets/preview_widgets.h"
#include "ui/module/views/widgets/step_widgets.h"

using namespace uim::standard;

void ZEZ1800_StandardMode::imageSourceChange(const ns::Notification* n) {
    log("imageSourceChange");
    if (n && mImageSourcePopup) mImageSource = mImageSourcePopup->getRepresentedNumber();
    setValueOfSelectedCrop(0);
}

void ZEZ1800_StandardMode::destinationChange(const ns::Notification&) {
    log("destinationChange");
    if (mDestinationPopup) mDestination = mDestinationPopup->getRepresentedNumber();
    setValueOfSelectedCrop(0);
}

#define QL_REFRESHING_HANDLER(name)                                     \
    void ZEZ1800_StandardMode::name(const ns::Notification&) {          \
        log(#name);                                                     \
        setValueOfSelectedCrop(0);                                      \
    }

QL_REFRESHING_HANDLER(outputSizeChange)
QL_REFRESHING_HANDLER(directionChange)

#undef QL_REFRESHING_HANDLER

// ---- the settings

void ZEZ1800_StandardMode::setDefaultSetting(const cf::Dictionary& settings) {
    log("setDefaultSetting");
    if (settings) mDefaultSettings = settings;
    const cf::Dictionary& d = mDefaultSettings;
    const auto defaultOf = [&d](const char* key) {
        const cf::Dictionary popup = d ? d.get(key).dictionary() : cf::Dictionary::null();
        return popup ? uim::int32Value(popup, kDefaultValue).value_or(0) : 0;
    };
    mImageSource = defaultOf(kImageSource);
    mDestination = defaultOf(kDestination);
    if (mImageSourcePopup && mImageSourcePopup->isExistAtRepresentedNumber(mImageSource))
        mImageSourcePopup->selectAtRepresentedNumber(mImageSource);
    if (mDestinationPopup && mDestinationPopup->isExistAtRepresentedNumber(mDestination))
        mDestinationPopup->selectAtRepresentedNumber(mDestination);
    // The whole platen is the preview's visible size until each source's own reset sets it.
    const SSizeDouble platen = getPaperSizeWH_Pixel96(0);
    if (mPreview && platen.width > 0 && platen.height > 0 && !isFilmMode() && !isADFMode()) {
        mPreview->setVisiblePreviewSize_Pixel96(platen);
        resetPreview(false, false, platen);
    }
}

void ZEZ1800_StandardMode::setDefaultSettingAtPlaten() { log("setDefaultSettingAtPlaten"); }
void ZEZ1800_StandardMode::setDefaultSettingAtFilm() { log("setDefaultSettingAtFilm"); }
void ZEZ1800_StandardMode::setDefaultSettingAtADF() { log("setDefaultSettingAtADF"); }

cf::Dictionary ZEZ1800_StandardMode::getLastSetting() const { return mLastSetting; }

void ZEZ1800_StandardMode::setLastSetting(const cf::Dictionary& settings) {
    log("setLastSetting");
    mLastSetting = settings ? settings : cf::Dictionary();
}

// The feeder layout hides the preview, output-size and crop steps (before 1700 the
// image-correction step too) and numbers the scan step 2.
void ZEZ1800_StandardMode::setADFControl(bool feeder) {
    log(feeder ? "setADFControl:1" : "setADFControl:0");
    mADFLayout = feeder;
    for (const auto& row : {mPreviewBtnView, mOutputSizeView, mAdjustCropView})
        if (row) row->setHidden(feeder);
    if (mImageCorrectView && !ver(1700)) mImageCorrectView->setHidden(feeder);
    if (mScanBtnNumImage) mScanBtnNumImage->setHidden(feeder);
    if (mScanBtnNumImage_ADF) mScanBtnNumImage_ADF->setHidden(!feeder);
    setFrameStandardItem();
}

void ZEZ1800_StandardMode::updateCropByImageSource(std::int32_t source, ZEZ1800_CropInfo& crop, bool, bool) {
    log("updateCropByImageSource:" + std::to_string(source));
    crop.setImageSourceForStandard(source);
}

void ZEZ1800_StandardMode::updateCropByMagnification(ZEZ1800_CropInfo&) { log("updateCropByMagnification"); }

void ZEZ1800_StandardMode::updateCropByOutputSize(std::int32_t outputSize, ZEZ1800_CropInfo& crop, bool) {
    log("updateCropByOutputSize:" + std::to_string(outputSize));
    crop.setOutputSize(outputSize);
}
