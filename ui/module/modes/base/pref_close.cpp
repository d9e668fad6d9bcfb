// What a closed preferences dialog means for a scan mode: the new preferences taken over, the
// lamp-off time and the temporary folder passed on, 16-bit colour modes lowered, tone settings
// and automatic tone reset where the colour setting or the always-auto-tone switch changed, and
// then a new preview or the frames' corrected images made again.
//
// The temporary folder is the scan module's place to write: a new folder that is missing, not
// writable or a package is not passed on; the default temporary folder goes instead.
#include "platform/ns/notification_center.h"
#include "ui/controls/file_manager_ext.h"
#include "ui/module/base/module_names.h"
#include "ui/module/base/start_names.h"
#include "ui/module/core/pending_parts.h"
#include "ui/module/models/crop_info.h"
#include "ui/module/models/preference_info.h"
#include "ui/module/models/scanner_info.h"
#include "ui/module/modes/base/base_scan_mode.h"
#include "ui/module/settings/prefs_dialog.h"
#include "ui/module/settings/prefs_opener.h"

namespace {

// The profile source of the input profile: 0 reflective, 1 negative film, 2 positive film.
std::int32_t profileSourceOf(std::int32_t uiMode, std::int32_t imageSource, bool autoScanReflective) {
    if (autoScanReflective) return 0;
    if (uiMode == uim::modes::kUIModeBasic) return imageSource == 4 ? 1 : imageSource == 5 ? 2 : 0;
    if (uiMode == uim::modes::kUIModeAdvanced)
        return imageSource == 1 || imageSource == 3 ? 1 : imageSource == 2 || imageSource == 4 ? 2 : 0;
    return 0;
}

bool usableFolder(const std::optional<std::string>& path) {
    return path && !path->empty() && FileManagerExtC1400().isEnabledFile(*path, false, false);
}

// The values of the preferences that the close compares.
struct Compared {
    bool bitEnabled, largeScan;
    std::int32_t lampTime;
    std::optional<std::string> tempPath;
    std::int32_t thumbnailSize, colorSetting;
    std::string inputProfile, outputProfile;
    bool monitor, alwaysAutoTone;
    double monitorGamma;
};

}  // namespace

void ZEZ1800_BaseScanMode::preferenceDialogClose(std::int32_t uiMode, std::int32_t imageSource,
                                                 bool autoScanReflective) {
    log("preferenceDialogClose");
    ZEZ1800_PrefsDialog* dialog = mPrefsDialog.get();
    const std::shared_ptr<ZEZ1800_PreferenceInfo> preferences = getPreferenceInfo();
    if (!dialog || !preferences) return;
    auto& center = ns::NotificationCenter::defaultCenter();
    const void* object = mUIMObject ? mUIMObject : this;
    // 1.
    if (dialog->isErrorClose()) {
        if (dialog->errorType() == 2) {
            center.post(uim::names::kDisableMainWindowControlPost, this);
        } else {
            cf::Dictionary exit;
            exit.set(uim::names::kAutoExit, preferences->getAutoExit() != 0);
            center.post(uim::names::kClickCloseButton, object, exit);
        }
        return;
    }
    // 2.
    if (!dialog->isOkClose() || !dialog->getData()) return;
    // 3.
    const std::int32_t colorMode = dialog->getColorMode();
    const std::int32_t profileSource = profileSourceOf(uiMode, imageSource, autoScanReflective);
    const bool filmSizes = isFilmMode() && !autoScanReflective;
    const auto read = [&](const ZEZ1800_PreferenceInfo& p) {
        return Compared{p.getBitEnabled(),
                        p.getEnableLargeScan(),
                        p.getLampTime(),
                        p.getTempPath(),
                        filmSizes ? p.getFilmThumbnailSize() : p.getPlatenThumbnailSize(),
                        p.getColorSetting(colorMode),
                        p.getInputPf_Name(profileSource),
                        p.getOutputPf_Name(),
                        p.getMonitor(),
                        p.getAlwaysAutoTone(),
                        p.getMonitorGamma()};
    };
    const Compared o = read(*preferences);
    const Compared n = read(*dialog->getData());
    preferences->copy(*dialog->getData());
    // 4.
    if (n.lampTime != o.lampTime) {
        cf::Dictionary lamp;
        lamp.set(uim::names::kShutOffLampTime, n.lampTime);
        center.post(uim::names::kSetShutOffLampTime, object, lamp);
    }
    // 5.
    if (n.tempPath != o.tempPath) {
        std::optional<std::string> folder = n.tempPath;
        if (!usableFolder(folder)) {
            std::optional<std::string> fallback = mDefaultTempPath;
            if (!fallback && mPending && !mPending->defaultTempPath.empty()) fallback = mPending->defaultTempPath;
            folder = fallback ? fallback : o.tempPath;
            preferences->setTempPath(folder);
            log("preferenceDialogClose: the new temporary folder is not usable");
        }
        if (folder) {
            cf::Dictionary info;
            info.set(uim::settings::kTempFolder, *folder);
            center.post(uim::settings::kSetTemporaryFolder, this, info);
        }
    }
    const auto everyCrop = [this](auto&& f) {
        if (mTemplateCrop) f(*mTemplateCrop);
        for (const auto& crop : mCropList)
            if (crop && crop != mTemplateCrop) f(*crop);
    };
    // 6.
    if (o.bitEnabled && !n.bitEnabled)
        everyCrop([](ZEZ1800_CropInfo& c) {
            if (c.getColorMode() == 4)
                c.setColorMode(3);
            else if (c.getColorMode() == 2)
                c.setColorMode(1);
        });
    // 7.
    const bool hasPreview = mHasPreview;
    const bool thumbnailSizeChange = n.thumbnailSize != o.thumbnailSize && isThumbnailMode() && hasPreview;
    if (thumbnailSizeChange) {
        everyCrop([](ZEZ1800_CropInfo& c) {
            if (!c.isApplyToneValueToAll() || !c.isExposureOfApplyToneValueToAll()) return;
            c.setExposure(false);
            c.setExposureValue(100);
        });
        if (mZoomScan) zoomThumbnail();
    }
    bool remake = false, newPreview = false;
    if (o.colorSetting == n.colorSetting) {
        // 8.
        if (n.colorSetting != 0) {
            if (thumbnailSizeChange) {
                everyCrop([this](ZEZ1800_CropInfo& c) {
                    c.setAutoTone(uim::modes::kAutoToneOff);
                    updateCropByResetToneSetting(c, true);
                });
                remake = true;
            }
            newPreview = thumbnailSizeChange ||
                         (n.colorSetting == 1 && (n.monitor != o.monitor || n.inputProfile != o.inputProfile ||
                                                  n.outputProfile != o.outputProfile));
        } else if (hasPreview && (n.alwaysAutoTone != o.alwaysAutoTone || thumbnailSizeChange)) {
            everyCrop([this, &n](ZEZ1800_CropInfo& c) {
                if (isManualExposure(c)) {
                    c.setAutoTone(uim::modes::kAutoToneOff);
                } else if (n.alwaysAutoTone) {
                    c.setAutoTone(uim::modes::kAutoToneOn);
                    updateCropByResetToneSetting(c, true);
                }
            });
            remake = true;
            newPreview = thumbnailSizeChange;
        }
    } else {
        // 9.
        everyCrop([this](ZEZ1800_CropInfo& c) { updateCropByResetToneSetting(c, true); });
        if (hasPreview && o.colorSetting == 0)
            everyCrop([](ZEZ1800_CropInfo& c) { c.setAutoTone(uim::modes::kAutoToneOff); });
        else if (hasPreview && n.colorSetting == 0)
            everyCrop([&n](ZEZ1800_CropInfo& c) {
                c.setAutoTone(!isManualExposure(c) && n.alwaysAutoTone ? uim::modes::kAutoToneOn
                                                                       : uim::modes::kAutoToneOff);
            });
        newPreview = true;
    }
    // 10.
    everyCrop([](ZEZ1800_CropInfo& c) {
        if (c.getAutoTone() != uim::modes::kAutoToneKept) c.removeBaseCropOfDataPersistence();
    });
    // 11.
    bool backlightChange = false;
    if (uiMode == uim::modes::kUIModeAdvanced && mScannerInfo && mScannerInfo->enableLargeScan() && !o.largeScan &&
        n.largeScan) {
        everyCrop([&backlightChange](ZEZ1800_CropInfo& c) {
            if (c.getBackLightCorrect() == 0) return;
            c.setBackLightCorrect(0);
            backlightChange = true;
        });
        remake = remake || backlightChange;
    }
    // 12.
    if (newPreview || n.monitorGamma != o.monitorGamma) {
        if (mHasPreview || mHasNonThumPreview) {
            setEnabledMainWindow(false);
            const std::int32_t threshold = mScannerInfo ? mScannerInfo->thresholdValue() : 72;
            postPreviewWithScan(false, isThumbnailMode() ? false : mZoomScan, false, false, false, false,
                                thumbnailSizeChange, thumbnailSizeChange, 0, threshold);
        }
        return;
    }
    // 13.
    if (!remake || !hasPreview) return;
    if (isThumbnailMode()) {
        if (backlightChange)
            updateImageSetAllSelectByThumbnailPreview(uiMode);
        else
            updateImageSetSelectByThumbnailPreview(uiMode);
    } else {
        updateImageSetAllSelectByPreview(uiMode, mMultiCrop, mHasPreview, true);
    }
}
