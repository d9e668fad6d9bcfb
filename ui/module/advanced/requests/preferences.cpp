// The preferences dialog opened from the advanced tab (or from the multi-scan tab when this tab was
// the one before it), and what its OK changes in the tab's per-source records.
#include <string>

#include "ui/controls/file_manager_ext.h"
#include "ui/module/adjust/color_balance_dialog.h"
#include "ui/module/adjust/finalreview/final_review_dialog.h"
#include "ui/module/adjust/histogram/histogram_dialog.h"
#include "ui/module/adjust/tonebc/tone_bc_dialog.h"
#include "ui/module/adjust/tonecurve/tone_curve_dialog.h"
#include "ui/module/advanced/extend_mode.h"
#include "ui/module/models/preference_info.h"
#include "ui/module/models/scanner_info.h"
#include "ui/module/settings/prefs_dialog.h"
#include "ui/module/settings/prefs_opener.h"
#include "ui/module/views/main_window.h"
#include "ui/module/views/widgets/window_widgets.h"

namespace {

constexpr std::int32_t kColorSettingProfiles = 1;

// The scan module writes its temporary files there: only an absolute path of a readable and
// writable folder, without NUL, is kept.
bool usableTempFolder(const std::optional<std::string>& path) {
    // The order of the tests matters: front() is reached only once the optional is known to hold a
    // non-empty string, and the folder is looked up last, for a path already known to be absolute.
    return path && !path->empty() && path->front() == '/' && path->find('\0') == std::string::npos &&
           FileManagerExtC1400().isEnabledFile(*path, false, false);
}

// Modes 4 and 2 step down to 3 and 1 and every other value passes through, so a second run changes
// nothing more.
std::int32_t lowered(std::int32_t colorMode) { return colorMode == 4 ? 3 : colorMode == 2 ? 1 : colorMode; }

}  // namespace

void ZEZ1800_ExtendMode::preferenceDialogOpen(const ns::Notification&, bool autoScanMode) {
    log(autoScanMode ? "preferenceDialogOpen:1" : "preferenceDialogOpen:0");
    const auto pref = getPreferenceInfo();
    if (!pref) return;
    // 1. The multi-scan tab scans only reflective originals.
    const bool R = mScannerInfo && mScannerInfo->isVer1600Later() && autoScanMode && isFilmMode();
    // 2.
    const std::int32_t c = currentColorMode();
    // Sources 1 and 3 become type 1, sources 2 and 4 become type 2, anything else 0. When R holds,
    // type 0 and a false filmMode go to the dialog together, so the two inputs agree.
    std::int32_t P = mImageSource == 1 || mImageSource == 3 ? 1 : mImageSource == 2 || mImageSource == 4 ? 2 : 0;
    if (R) P = 0;
    // 3.
    const std::optional<std::string> defaultTemp = mDefaultTempPath;
    // The replacement is made before the copy O is taken, so O and the edited record start from
    // the same path. It stays in the preferences even when the dialog ends without an OK.
    if (!usableTempFolder(pref->getTempPath())) pref->setTempPath(defaultTemp);
    // 4.
    const ZEZ1800_PreferenceInfo O = *pref;
    uim::settings::OpenerInputs in;
    in.filmMode = R ? false : isFilmMode();
    in.thumbnailMode = isThumbnailMode();
    in.zoomScan = mZoomScan;
    in.adfMode = isADFMode();
    in.fromMultiScan = autoScanMode;
    in.colorMode = c;
    in.sourceType = P;
    in.defaultTempPath = defaultTemp;
    in.profiles = mProfileCMList;
    in.scannerInfo = mScannerInfo;
    in.connectFAU = mConnectFAU;
    in.twain = mTwObject;
    in.module = mUIMObject;
    in.mode = this;
    in.covered = [this](bool on) {
        if (on)
            showModalDialog();
        else
            closeModalDialog();
    };
    // 6. The opener takes the edited record over into the preferences after an OK.
    const auto ending = uim::settings::runPreferencesDialog(mPrefsDialog, pref.get(), in);
    // 5.
    const ZEZ1800_PreferenceInfo* N = mPrefsDialog ? mPrefsDialog->getData() : nullptr;
    // O has to be a copy, because pref already carries the edited values at this point. N comes
    // from the dialog object, so all reading of it stays ahead of the reset below.
    if (ending == uim::settings::PrefsEnding::Ok && N) {
        if (!O.compareForToneSetting(*N)) mToneCurve = 0;
        if (!O.compare(*N)) mFavorite = 0;
        // Only the change from on to off acts here; switching the setting on leaves the stored
        // modes as they are.
        if (O.getBitEnabled() && !N->getBitEnabled()) lowerDeepColourModes();
        if (mScannerInfo && mScannerInfo->enableLargeScan() && !O.getEnableLargeScan() && N->getEnableLargeScan())
            for (ImgSrcSetting& record : mImgSrcSetting) record.backlight = 0;
        // c was read before the dialog ran, so the lowering above does not alter which colour
        // mode's setting is looked up.
        if (N->getColorSetting(c) == kColorSettingProfiles) {
            if (mToneBCDialog && mToneBCDialog->isVisible()) mToneBCDialog->close();
            if (mHistogramDialog && mHistogramDialog->isVisible()) mHistogramDialog->close();
            if (mToneCurveDialog && mToneCurveDialog->isVisible()) mToneCurveDialog->close();
            if (mFinalReviewDialog && mFinalReviewDialog->isVisible()) mFinalReviewDialog->close();
            if (mColorBalanceDialog && mColorBalanceDialog->isVisible()) mColorBalanceDialog->closeColorBalanceDialog();
        }
    }
    // 7.
    mPrefsDialog.reset();
    // From here on the steps run for every ending, so the controls are refreshed after a cancel
    // too.
    setValueOfSelectedCrop(0);
    if (mMainWindow && mMainWindow->getWindow() && mMainWindow->getWindow()->isVisible())
        mMainWindow->getWindow()->makeKeyAndOrderFront();
}

// Goes through the records of all sources, not just the current one, so no deep mode is left
// behind in a source selected later.
void ZEZ1800_ExtendMode::lowerDeepColourModes() {
    for (ImgSrcSetting& record : mImgSrcSetting)
        for (std::int32_t& mode : record.colorMode) mode = lowered(mode);
}
