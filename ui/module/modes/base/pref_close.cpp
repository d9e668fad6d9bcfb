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
#include "ui/module/models/crop_info.h"
#include "ui/module/models/preference_info.h"
#include "ui/module/models/scanner_info.h"
#include "ui/module/modes/base/base_scan_mode.h"
#include "ui/module/settings/prefs_dialog.h"
#include "ui/module/settings/prefs_opener.h"

namespace {

// The profile source of the input profile: 0 reflective, 1 negative film, 2 positive film.
std::int32_t profileSourceOf(std::int32_t uiMode, std::int32_t imageSource, bool autoScanReflective) {
    // The automatic reflective scan wins over mode and source. The same source number means
    // different things per mode: source 4 gives 1 in the basic mode but 2 in the advanced mode,
    // and sources not named here fall back to 0.
    if (autoScanReflective) return 0;
    if (uiMode == uim::modes::kUIModeBasic) return imageSource == 4 ? 1 : imageSource == 5 ? 2 : 0;
    if (uiMode == uim::modes::kUIModeAdvanced)
        return imageSource == 1 || imageSource == 3 ? 1 : imageSource == 2 || imageSource == 4 ? 2 : 0;
    return 0;
}

bool usableFolder(const std::optional<std::string>& path) {
    // A path that is unset or empty is refused before the file manager is asked.
    return path && !path->empty() && FileManagerExtC1400().isEnabledFile(*path, false, false);
}

}  // namespace

// What the close found changed, and what it is to do at its end.
struct ZEZ1800_BaseScanMode::PreferenceChange {
    // The values of the preferences that the close compares.
    struct Compared {
        // takeOverPreferences fills these fields by position, so their order must match its
        // initializer; two swapped flags would still compile and compare the wrong preferences.
        bool bitEnabled, largeScan;
        std::int32_t lampTime;
        std::optional<std::string> tempPath;
        std::int32_t thumbnailSize, colorSetting;
        std::string inputProfile, outputProfile;
        bool monitor, alwaysAutoTone;
        double monitorGamma;
    };
    // `o` holds the values before the dialog's data is taken over and `n` those after. Both are
    // copies, so they survive the overwriting of the record.
    Compared o, n;
    // Whether a preview existed when the crops' changes began.
    bool hasPreview = false;
    // Set only when the size differs in a thumbnail mode that has a preview; elsewhere a new size
    // counts as no change.
    bool thumbnailSizeChange = false;
    // `newPreview` outranks `remake`: when both are set, the close asks for the preview and
    // returns before the images are made again.
    bool remake = false, newPreview = false, backlightChange = false;
};

// The steps hand their findings on through one PreferenceChange, so their order matters: the old
// values are read before the record is overwritten, the thumbnail step records whether a preview
// exists before the colour steps ask for it, and the choice between preview and remake comes last.
void ZEZ1800_BaseScanMode::preferenceDialogClose(std::int32_t uiMode, std::int32_t imageSource,
                                                 bool autoScanReflective) {
    log("preferenceDialogClose");
    ZEZ1800_PrefsDialog* dialog = mPrefsDialog.get();
    const std::shared_ptr<ZEZ1800_PreferenceInfo> preferences = getPreferenceInfo();
    if (!dialog || !preferences) return;
    // 1.
    if (dialog->isErrorClose()) {
        // An error close ends here, before anything is taken over, so the mode's record keeps its
        // old values.
        postPreferencesErrorClose(*dialog, *preferences);
        return;
    }
    // 2.
    if (!dialog->isOkClose() || !dialog->getData()) return;
    // 3.
    PreferenceChange c = takeOverPreferences(*dialog, *preferences, uiMode, imageSource, autoScanReflective);
    // 4. and 5.
    passOnLampTimeAndTempFolder(c, *preferences);
    // 6.
    if (c.o.bitEnabled && !c.n.bitEnabled) lowerDeepColorModesOfEveryCrop();
    // 7.
    resetExposureOnThumbnailSizeChange(c);
    // 8. and 9.
    if (c.o.colorSetting == c.n.colorSetting)
        applyUnchangedColorSetting(c);
    else
        applyChangedColorSetting(c);
    // 10.
    forEveryCrop([](ZEZ1800_CropInfo& crop) {
        // Runs after the colour steps because they may set a new automatic tone, and that new
        // value decides here whether the crop keeps its stored base crop.
        if (crop.getAutoTone() != uim::modes::kAutoToneKept) crop.removeBaseCropOfDataPersistence();
    });
    // 11.
    if (uiMode == uim::modes::kUIModeAdvanced) dropBacklightForLargeScan(c);
    // 12.
    if (c.newPreview || c.n.monitorGamma != c.o.monitorGamma) {
        // A changed monitor gamma, say 1.8 to 2.2, is enough to get here even when no earlier step
        // asked for a preview.
        requestPreviewAfterPreferences(c);
        return;
    }
    // 13.
    if (c.remake && c.hasPreview) remakeImagesAfterPreferences(uiMode, c);
}

// Visits the template first and then the list, skipping empty entries and a template that is also
// listed, so that it is not changed twice. The callback must not add or remove list entries, since
// the loop is iterating over them.
void ZEZ1800_BaseScanMode::forEveryCrop(const std::function<void(ZEZ1800_CropInfo&)>& f) {
    if (mTemplateCrop) f(*mTemplateCrop);
    for (const auto& crop : mCropList)
        if (crop && crop != mTemplateCrop) f(*crop);
}

// Error type 2 posts the disabling of the main window with the mode as object. Other types post a
// click on the close button for the request object, with the automatic-exit flag read from the
// mode's own record rather than the dialog's data.
void ZEZ1800_BaseScanMode::postPreferencesErrorClose(ZEZ1800_PrefsDialog& dialog,
                                                     const ZEZ1800_PreferenceInfo& preferences) {
    auto& center = ns::NotificationCenter::defaultCenter();
    if (dialog.errorType() == 2) {
        center.post(uim::names::kDisableMainWindowControlPost, this);
        return;
    }
    cf::Dictionary exit;
    exit.set(uim::names::kAutoExit, preferences.getAutoExit() != 0);
    center.post(uim::names::kClickCloseButton, requestObject(), exit);
}

// Reads the compared values from the mode's record and from the dialog's data, then copies the
// data into the record. Both sides are read with one colour mode, one profile source and one kind
// of thumbnail size, so a difference can come only from a changed preference.
ZEZ1800_BaseScanMode::PreferenceChange ZEZ1800_BaseScanMode::takeOverPreferences(ZEZ1800_PrefsDialog& dialog,
                                                                                 ZEZ1800_PreferenceInfo& preferences,
                                                                                 std::int32_t uiMode,
                                                                                 std::int32_t imageSource,
                                                                                 bool autoScanReflective) {
    const std::int32_t colorMode = dialog.getColorMode();
    const std::int32_t profileSource = profileSourceOf(uiMode, imageSource, autoScanReflective);
    // The automatic reflective scan compares the platen size even in a film mode.
    const bool filmSizes = isFilmMode() && !autoScanReflective;
    const auto read = [&](const ZEZ1800_PreferenceInfo& p) {
        return PreferenceChange::Compared{p.getBitEnabled(),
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
    // Both reads must come before the copy below. After it the old and new values would be equal,
    // and no later step would find a change.
    PreferenceChange c{read(preferences), read(*dialog.getData())};
    preferences.copy(*dialog.getData());
    return c;
}

void ZEZ1800_BaseScanMode::passOnLampTimeAndTempFolder(const PreferenceChange& c, ZEZ1800_PreferenceInfo& preferences) {
    auto& center = ns::NotificationCenter::defaultCenter();
    // Only a changed time is posted: 5 to 20 gives one post, 20 to 20 none.
    if (c.n.lampTime != c.o.lampTime) {
        cf::Dictionary lamp;
        lamp.set(uim::names::kShutOffLampTime, c.n.lampTime);
        center.post(uim::names::kSetShutOffLampTime, requestObject(), lamp);
    }
    // An unchanged folder is neither checked again nor posted.
    if (c.n.tempPath == c.o.tempPath) return;
    std::optional<std::string> folder = c.n.tempPath;
    if (!usableFolder(folder)) {
        // Without a default folder the previous one stands in. The choice is written back to the
        // record, so that the preferences name the folder that is posted; `c.n.tempPath` still
        // holds the refused path.
        folder = mDefaultTempPath ? mDefaultTempPath : c.o.tempPath;
        preferences.setTempPath(folder);
        log("preferenceDialogClose: the new temporary folder is not usable");
    }
    // Empty when the new folder was refused and there is neither a default nor a previous one;
    // then nothing is posted.
    if (folder) {
        cf::Dictionary info;
        info.set(uim::settings::kTempFolder, *folder);
        center.post(uim::settings::kSetTemporaryFolder, this, info);
    }
}

void ZEZ1800_BaseScanMode::lowerDeepColorModesOfEveryCrop() {
    forEveryCrop([](ZEZ1800_CropInfo& crop) {
        // Mode 4 becomes 3 and mode 2 becomes 1, while other modes stay as they are. No preview is
        // needed for this.
        if (crop.getColorMode() == 4)
            crop.setColorMode(3);
        else if (crop.getColorMode() == 2)
            crop.setColorMode(1);
    });
}

void ZEZ1800_BaseScanMode::resetExposureOnThumbnailSizeChange(PreferenceChange& c) {
    // Recorded even when the size did not change, because the colour steps and the final remake
    // read it from here.
    c.hasPreview = mHasPreview;
    c.thumbnailSizeChange = c.n.thumbnailSize != c.o.thumbnailSize && isThumbnailMode() && c.hasPreview;
    if (!c.thumbnailSizeChange) return;
    forEveryCrop([](ZEZ1800_CropInfo& crop) {
        // A crop loses its exposure only if both flags are set; the others keep the exposure they
        // have.
        if (!crop.isApplyToneValueToAll() || !crop.isExposureOfApplyToneValueToAll()) return;
        crop.setExposure(false);
        crop.setExposureValue(100);
    });
    if (mZoomScan) zoomThumbnail();
}

// Handles a colour setting that stayed the same. Under a setting other than 0 only a new thumbnail
// size touches the crops, and a changed always-auto-tone switch does nothing; under setting 0
// either change does, provided there is a preview.
void ZEZ1800_BaseScanMode::applyUnchangedColorSetting(PreferenceChange& c) {
    const PreferenceChange::Compared &o = c.o, &n = c.n;
    if (n.colorSetting != 0) {
        if (c.thumbnailSizeChange) {
            forEveryCrop([this](ZEZ1800_CropInfo& crop) {
                crop.setAutoTone(uim::modes::kAutoToneOff);
                updateCropByResetToneSetting(crop, true);
            });
            c.remake = true;
        }
        // Monitor and profile changes count under setting 1 only. Under setting 2, for example, a
        // new output profile alone asks for no preview.
        c.newPreview = c.thumbnailSizeChange ||
                       (n.colorSetting == 1 && (n.monitor != o.monitor || n.inputProfile != o.inputProfile ||
                                                n.outputProfile != o.outputProfile));
    } else if (c.hasPreview && (n.alwaysAutoTone != o.alwaysAutoTone || c.thumbnailSizeChange)) {
        forEveryCrop([this, &n](ZEZ1800_CropInfo& crop) {
            // Manual exposure and automatic tone exclude each other, so such a crop is switched
            // off whichever way the preference went. With the preference now off, the remaining
            // crops keep the automatic tone they had.
            if (isManualExposure(crop)) {
                crop.setAutoTone(uim::modes::kAutoToneOff);
            } else if (n.alwaysAutoTone) {
                crop.setAutoTone(uim::modes::kAutoToneOn);
                updateCropByResetToneSetting(crop, true);
            }
        });
        c.remake = true;
        // A switched always-auto-tone alone leaves this false, so the images are remade without a
        // new preview; a new thumbnail size asks for the preview.
        c.newPreview = c.thumbnailSizeChange;
    }
}

// Resets the tone settings of the crops with or without a preview, but sets the automatic tone
// here only with one, and only when setting 0 is left or entered. A change from 1 to 2 takes
// neither branch.
void ZEZ1800_BaseScanMode::applyChangedColorSetting(PreferenceChange& c) {
    const PreferenceChange::Compared& n = c.n;
    forEveryCrop([this](ZEZ1800_CropInfo& crop) { updateCropByResetToneSetting(crop, true); });
    if (c.hasPreview && c.o.colorSetting == 0)
        forEveryCrop([](ZEZ1800_CropInfo& crop) { crop.setAutoTone(uim::modes::kAutoToneOff); });
    else if (c.hasPreview && n.colorSetting == 0)
        forEveryCrop([&n](ZEZ1800_CropInfo& crop) {
            // The condition covers both tests: automatic tone goes on only without manual exposure
            // and with the preference on. Every other combination switches it off.
            crop.setAutoTone(!isManualExposure(crop) && n.alwaysAutoTone ? uim::modes::kAutoToneOn
                                                                         : uim::modes::kAutoToneOff);
        });
    // Set without looking for a preview; requestPreviewAfterPreferences drops the request if there
    // is none to renew.
    c.newPreview = true;
}

void ZEZ1800_BaseScanMode::dropBacklightForLargeScan(PreferenceChange& c) {
    // Goes on only if the scanner offers the large scan and the preference went from off to on.
    // Switching it off does not bring back an earlier backlight correction.
    if (!mScannerInfo || !mScannerInfo->enableLargeScan() || c.o.largeScan || !c.n.largeScan) return;
    forEveryCrop([&c](ZEZ1800_CropInfo& crop) {
        // Crops without a correction are passed over, so `backlightChange` tells of a real change
        // and not merely of the switch.
        if (crop.getBackLightCorrect() == 0) return;
        crop.setBackLightCorrect(0);
        c.backlightChange = true;
    });
    // Joined with the old value so that a remake asked for by the colour steps is not lost.
    c.remake = c.remake || c.backlightChange;
}

void ZEZ1800_BaseScanMode::requestPreviewAfterPreferences(const PreferenceChange& c) {
    // Either kind of preview is enough. This reads the mode's current flags, not the `hasPreview`
    // recorded earlier.
    if (!mHasPreview && !mHasNonThumPreview) return;
    setEnabledMainWindow(false);
    // 72 stands in when there is no scanner information.
    const std::int32_t threshold = mScannerInfo ? mScannerInfo->thresholdValue() : 72;
    postPreviewWithScan(false, isThumbnailMode() ? false : mZoomScan, false, false, false, false, c.thumbnailSizeChange,
                        c.thumbnailSizeChange, 0, threshold);
}

// Reached only with a recorded preview and no request for a new one. In a thumbnail mode a dropped
// backlight correction may have touched any crop, so all images are remade; other changes take the
// narrower update.
void ZEZ1800_BaseScanMode::remakeImagesAfterPreferences(std::int32_t uiMode, const PreferenceChange& c) {
    if (!isThumbnailMode())
        updateImageSetAllSelectByPreview(uiMode, mMultiCrop, mHasPreview, true);
    else if (c.backlightChange)
        updateImageSetAllSelectByThumbnailPreview(uiMode);
    else
        updateImageSetSelectByThumbnailPreview(uiMode);
}
