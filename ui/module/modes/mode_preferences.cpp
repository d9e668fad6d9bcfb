/*
 * Runs the preferences dialog for a scan mode. The mode's state and the tab's choices are gathered
 * into one inputs record, the dialog works on the mode's preference record, and once it returns
 * the dialog is released.
 */
#include "ui/module/modes/mode_preferences.h"

#include "ui/module/modes/base/base_scan_mode.h"
#include "ui/module/settings/prefs_dialog.h"
#include "ui/module/settings/prefs_opener.h"
#include "ui/module/views/main_window.h"
#include "ui/module/views/widgets/window_widgets.h"

namespace uim::modes {

void openPreferences(ZEZ1800_BaseScanMode& mode, bool autoScanMode, std::int32_t colorMode, std::int32_t sourceType) {
    uim::settings::OpenerInputs in;
    in.filmMode = mode.isFilmMode();
    in.thumbnailMode = mode.isThumbnailMode();
    in.zoomScan = mode.getZoomScan();
    in.adfMode = mode.isADFMode();
    in.fromMultiScan = autoScanMode;
    in.colorMode = colorMode;
    in.sourceType = sourceType;
    in.defaultTempPath = mode.getDefaultTempPath();
    in.profiles = mode.mProfileCMList;
    in.scannerInfo = mode.getScannerInfo();
    in.connectFAU = mode.mConnectFAU;
    in.twain = mode.mTwObject;
    in.module = mode.mUIMObject;
    in.mode = &mode;
    // The callback holds the mode by reference, so it must not be called after the mode is gone.
    in.covered = [&mode](bool on) { mode.mShowModal = on; };
    const auto preferences = mode.getPreferenceInfo();
    uim::settings::runPreferencesDialog(mode.mPrefsDialog, preferences.get(), in);
    mode.mPrefsDialog.reset();
    // A main window that is missing or hidden stays as it is; only a visible one comes back to the
    // front.
    if (mode.mMainWindow && mode.mMainWindow->getWindow() && mode.mMainWindow->getWindow()->isVisible())
        mode.mMainWindow->getWindow()->makeKeyAndOrderFront();
}

}  // namespace uim::modes
