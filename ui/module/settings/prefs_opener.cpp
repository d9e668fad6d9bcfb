/*
 * Runs the preferences dialog once for a scan mode and turns its outcome into a PrefsEnding. The
 * mode's state arrives in OpenerInputs, is adjusted where needed and is set on a new dialog before
 * that dialog is created and shown. Afterwards the result is either reported alone, for a mode
 * that does its own close handling, or applied here: the working copy goes into the preferences
 * and changes are announced through the notification center. The caller's preferences record can
 * change even when the user cancels, because an unusable temporary folder is replaced before the
 * dialog opens.
 */
#include "ui/module/settings/prefs_opener.h"

#include "platform/ns/notification_center.h"
#include "ui/controls/file_manager_ext.h"
#include "ui/module/base/module_names.h"
#include "ui/module/base/start_names.h"
#include "ui/module/models/preference_info.h"
#include "ui/module/models/scanner_info.h"
#include "ui/module/settings/prefs_dialog.h"

namespace uim::settings {

namespace {

void post(const char* name, const void* object, const cf::Dictionary& info) {
    ns::NotificationCenter::defaultCenter().post(name, object, info);
}

// The order of the tests matters: a missing or empty path is rejected before it is dereferenced or
// given to the file manager.
bool usableFolder(const std::optional<std::string>& path) {
    return path && !path->empty() && FileManagerExtC1400().isEnabledFile(*path, false, false);
}

}  // namespace

PrefsEnding runPreferencesDialog(std::shared_ptr<ZEZ1800_PrefsDialog>& holder, ZEZ1800_PreferenceInfo* preferences,
                                 const OpenerInputs& in) {
    if (!preferences) return PrefsEnding::Cancel;
    const ZEZ1800_UIScannerInfo* info = in.scannerInfo.get();
    // The automatic-scan tab scans reflective originals: a film mode left behind in the basic tab
    // does not carry over into its preferences.
    const bool autoReflective = info && info->isVer1600Later() && in.fromMultiScan && in.filmMode;
    // Goes together with the film mode passed to setFilmMode() below: both switch to reflective
    // under the same condition, so the dialog never gets film mode off with a film source type
    // because of this override.
    const std::int32_t sourceType = autoReflective ? 0 : in.sourceType;
    // Without a default folder the unusable path stays as it is and nothing is posted.
    if (!usableFolder(preferences->getTempPath()) && in.defaultTempPath) {
        preferences->setTempPath(in.defaultTempPath);
        cf::Dictionary folder;
        folder.set(kTempFolder, *in.defaultTempPath);
        post(kSetTemporaryFolder, in.mode, folder);
    }

    // Assigning to holder drops its reference to an earlier dialog. The new one stays there after
    // the return, so a caller with readsResult false can still read it.
    holder = std::make_shared<ZEZ1800_PrefsDialog>();
    ZEZ1800_PrefsDialog& dialog = *holder;
    dialog.setFilmMode(autoReflective ? false : in.filmMode, in.thumbnailMode, in.zoomScan);
    dialog.setADFMode(in.adfMode);
    dialog.setColorMode(in.colorMode);
    dialog.setDefaultTempPath(in.defaultTempPath);
    dialog.setProfileCMList(in.profiles);
    dialog.setInputProfileSourceType(sourceType);
    dialog.setScannerInfo(in.scannerInfo);
    dialog.setConnectFAU(in.connectFAU);
    dialog.setTWAINObject(in.twain, in.module);
    dialog.createPreferenceDialog();
    dialog.setData(preferences);
    // The two covered() calls bracket the modal run, so the main window is released before any
    // result is read or posted.
    if (in.covered) in.covered(true);
    dialog.showPreferenceDialog();
    if (in.covered) in.covered(false);

    // Reports the ending without copying or posting anything. OK counts as Ok only if the dialog
    // still has data; otherwise it is Cancel, as in the branch below.
    if (!in.readsResult) {
        if (dialog.isErrorClose()) return dialog.errorType() == 2 ? PrefsEnding::ErrorDisable : PrefsEnding::ErrorClose;
        return dialog.isOkClose() && dialog.getData() ? PrefsEnding::Ok : PrefsEnding::Cancel;
    }
    // The close and lamp posts carry the module when there is one and fall back to the mode; the
    // disable and folder posts always carry the mode.
    const void* requestObject = in.module ? in.module : in.mode;
    PrefsEnding ending = PrefsEnding::Cancel;
    if (dialog.isErrorClose()) {
        if (dialog.errorType() == 2) {
            post(uim::names::kDisableMainWindowControlPost, in.mode, cf::Dictionary::null());
            ending = PrefsEnding::ErrorDisable;
        } else {
            cf::Dictionary exit;
            exit.set(uim::names::kAutoExit, preferences->getAutoExit() != 0);
            post(uim::names::kClickCloseButton, requestObject, exit);
            ending = PrefsEnding::ErrorClose;
        }
    } else if (dialog.isOkClose() && dialog.getData()) {
        // Both old values must be taken before copy() overwrites them. oldFolder already includes
        // a default set above, so a folder the user left alone is not posted a second time.
        const std::int32_t oldLamp = preferences->getLampTime();
        const std::optional<std::string> oldFolder = preferences->getTempPath();
        preferences->copy(*dialog.getData());
        if (preferences->getLampTime() != oldLamp) {
            cf::Dictionary lamp;
            lamp.set(uim::names::kShutOffLampTime, preferences->getLampTime());
            post(uim::names::kSetShutOffLampTime, requestObject, lamp);
        }
        if (preferences->getTempPath() != oldFolder) {
            cf::Dictionary folder;
            // A folder that was cleared is passed on as an empty string, so the entry is present
            // in the post either way.
            folder.set(kTempFolder, preferences->getTempPath().value_or(""));
            post(kSetTemporaryFolder, in.mode, folder);
        }
        ending = PrefsEnding::Ok;
    }
    return ending;
}

}  // namespace uim::settings
