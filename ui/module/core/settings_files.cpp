// The window-state and preferences files: saving at close, the backup and resume requests to the
// scan module, restoring at start and the removal of the files.
#include "ui/module/core/settings_files.h"

#include <sys/stat.h>

#include <strings.h>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "platform/cf/plist.h"
#include "platform/sys/sys.h"
#include "ui/controls/display_manager.h"
#include "ui/controls/file_manager_ext.h"
#include "ui/module/base/module_names.h"
#include "ui/module/base/start_names.h"
#include "ui/module/core/preview_info.h"
#include "ui/module/core/scan_modes.h"
#include "ui/module/core/user_interface_module.h"
#include "ui/module/models/preference_info.h"
#include "ui/module/models/settings_value.h"
#include "ui/module/views/interim_widgets.h"
#include "ui/module/views/main_window.h"

using Module = ZEZ1800_UserInterfaceModuleObject;
using namespace uim::names;

namespace uim {

namespace {

// No screen is this large; a value past it comes from a damaged or edited file.
constexpr double kLargestCoordinate = 100000;

// The window frame and the old rectangle nested in it use the same four keys, so one builder
// serves both.
cf::Dictionary rectDictionary(double x, double y, double width, double height) {
    cf::Dictionary d;
    d.set(kFrameX, x);
    d.set(kFrameY, y);
    d.set(kFrameWidth, width);
    d.set(kFrameHeight, height);
    return d;
}

// A null dictionary reads as 0, so readSavedState can go through nested dictionaries without
// testing each level. The value itself is not checked here: NaN and huge numbers pass through to
// isPlausibleFrame.
double realOf(const cf::Dictionary& d, const char* key) { return d ? d.get(key).realValue(0) : 0; }

cf::Dictionary dictionaryOf(const cf::Dictionary& d, const char* key) {
    return d ? d.get(key).dictionary() : cf::Dictionary::null();
}

bool boolOf(const cf::Dictionary& d, const char* key) { return d && d.get(key).boolValue(false); }

}  // namespace

// On a display 1000 high, a frame at (490, 220) of 650 x 720 with 450 hidden is stored as x 40, y
// 1000 - 940 = 60, width 1100 and height 720. setUIInitSetting_LastSetting does the reverse, so
// the two must change together.
cf::Dictionary makeMainWindowDictionary(const ui::Rect& frame, double hiddenWidth, double displayHeight,
                                        const ui::Rect& old) {
    cf::Dictionary d =
        rectDictionary(frame.origin.x - hiddenWidth, displayHeight - (frame.origin.y + frame.size.height),
                       frame.size.width + hiddenWidth, frame.size.height);
    d.set(kFrameHiddenWidth, hiddenWidth);
    // The old rectangle goes in as it is, without the flip of y or the hidden width, and is read
    // back the same way.
    d.set(kFrameOldWindowRect, rectDictionary(old.origin.x, old.origin.y, old.size.width, old.size.height));
    return d;
}

// Accepts a null or partial state and fills in defaults, but does not check ranges: mode may be
// any int32, and the frame has to go through isPlausibleFrame before use.
SavedState readSavedState(const cf::Dictionary& state) {
    SavedState s;
    if (!state) return s;
    s.mode = int32Value(state, kStateMode).value_or(0);
    s.beforeMode = int32Value(state, kStateBeforeMode).value_or(0);
    const cf::Dictionary window = dictionaryOf(state, kStateMainWindow);
    s.x = realOf(window, kFrameX);
    s.y = realOf(window, kFrameY);
    s.width = realOf(window, kFrameWidth);
    s.height = realOf(window, kFrameHeight);
    s.hiddenWidth = realOf(window, kFrameHiddenWidth);
    const cf::Dictionary old = dictionaryOf(window, kFrameOldWindowRect);
    s.oldWindowRect =
        ui::Rect(realOf(old, kFrameX), realOf(old, kFrameY), realOf(old, kFrameWidth), realOf(old, kFrameHeight));
    // This stays optional so that the restore can tell a stored 0 from a missing key, which leaves
    // the module's flag alone.
    s.closeSelect = int32Value(state, kStateCloseSelect);
    if (state.get(kStateShowChangeTabMessage).isNumber())
        s.showChangeTabMessage = state.get(kStateShowChangeTabMessage).boolValue();
    s.standardMode = dictionaryOf(state, kStandardMode);
    s.extendMode = dictionaryOf(state, kExtendMode);
    s.multiScanMode = dictionaryOf(state, kMultiScanMode);
    return s;
}

bool isPlausibleFrame(double x, double y, double width, double height, double hiddenWidth) {
    // NaN compares false with everything, so without isfinite a NaN x or y would pass the size
    // limit, and the last line does not look at x or y.
    for (double v : {x, y, width, height, hiddenWidth})
        if (!std::isfinite(v) || std::fabs(v) > kLargestCoordinate) return false;
    // The hidden width must be strictly smaller because the restore subtracts it: 450 of 1100
    // leaves 650 to show, while 1100 of 1100 would leave nothing.
    return width > 0 && height > 0 && hiddenWidth >= 0 && hiddenWidth < width;
}

// Mode 2 borrows the preview of the tab that was open before it, so mode 2 with beforeMode 1 gives
// extendMode. Other combinations give null, which hasPreviewIn reads as no preview.
cf::Dictionary previewOwnerDictionary(const SavedState& s) {
    if (s.mode == 0 || (s.mode == 2 && s.beforeMode == 0)) return s.standardMode;
    if (s.mode == 1 || (s.mode == 2 && s.beforeMode == 1)) return s.extendMode;
    return cf::Dictionary::null();
}

bool hasPreviewIn(const SavedState& s) { return boolOf(previewOwnerDictionary(s), kHasPreview); }

bool isFilmModeIn(const SavedState& s) {
    switch (s.mode) {
    case 0: return boolOf(s.standardMode, kFilmMode);
    case 1: return boolOf(s.extendMode, kFilmMode);
    // The image source decides first. With a source of 1, the answer falls back to the tab in
    // beforeMode, so "FilmMode" in the basic tab's dictionary still makes this a film state when
    // beforeMode is 0.
    case 2: {
        const std::int32_t source = int32Value(s.multiScanMode, kImageSource).value_or(0);
        if (source == 5 || source == 6) return true;
        if (s.beforeMode == 0) return boolOf(s.standardMode, kFilmMode);
        if (s.beforeMode == 1) return boolOf(s.extendMode, kFilmMode);
        return false;
    }
    default: return false;
    }
}

// No separator is put in, so the folder has to end in a slash. "~" and "~/a/" are expanded,
// "~name/" is left as it stands, and an empty name expands the folder alone.
std::string settingsFilePath(const std::string& folder, const std::string& name) {
    std::string path = folder + name;
    if (!path.empty() && path[0] == '~' && (path.size() == 1 || path[1] == '/'))
        path = sys::homeFolder() + path.substr(1);
    return path;
}

bool isSweepableFolder(const std::string& folder) {
    namespace fs = std::filesystem;
    const std::string expanded = settingsFilePath(folder, "");
    if (expanded.empty() || expanded[0] != '/') return false;
    std::error_code ec;
    // Resolving links first means that a link to "/" is compared as "/" and refused below. A
    // missing folder fails here, since canonical needs the whole path to exist.
    const fs::path real = fs::canonical(expanded, ec);
    if (ec || !fs::is_directory(real, ec) || real == real.root_path()) return false;
    const std::string home = sys::homeFolder();
    if (!home.empty()) {
        // The home folder is resolved too, because it may be reached through a link and the two
        // paths would then differ as text. If it cannot be resolved, this comparison is left out.
        const fs::path homeReal = fs::weakly_canonical(home, ec);
        if (!ec && real == homeReal) return false;
    }
    return true;
}

// The sweep check comes before the first deletion, so a refused folder also keeps the two files
// with fixed names.
void removePreferenceFilesAtPath(const std::string& folder) {
    if (!isSweepableFolder(folder)) {
        std::fprintf(stderr, "QLUIM_10: settings folder \"%s\" is not swept: not an absolute folder of its own\n",
                     folder.c_str());
        return;
    }
    const std::string expanded = settingsFilePath(folder, "");
    FileManagerExtC1400 files;
    files.removeFile(expanded, kInitSettingFile);
    files.removeFile(expanded, kPreferenceFile);
    std::error_code ec;
    // The error_code forms end the loop when the folder cannot be opened or a step fails, where
    // the plain forms would throw.
    for (auto it = std::filesystem::directory_iterator(expanded, ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // The length test keeps the pointer to the last three characters inside the name. "X.SM"
        // matches, and so does a file called just ".sm".
        if (name.size() < 3 || strcasecmp(name.c_str() + name.size() - 3, kBackupSuffix) != 0) continue;
        // Only a regular file itself: a link (to anything) and a folder are left alone.
        struct stat st {};
        if (::lstat(it->path().c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        ::unlink(it->path().c_str());
    }
}

}  // namespace uim

// ---- The module's part ----

std::int32_t Module::call_SMBackupAndResume(std::int32_t type, const std::string& path) {
    // Type 1 is a backup and type 2 a resume. Any other type posts nothing and returns 0, which
    // callers read as success.
    if (type != 1 && type != 2) return 0;
    std::int32_t result = 0;
    cf::Dictionary info;
    // The receiver answers by writing through this pointer to a local variable, so it has to write
    // before post returns and must not keep the address. If nobody answers, the result stays 0.
    info.set(kSMResult, cf::Value::pointer(&result, sizeof result));
    info.set(type == 1 ? kBackupPath : kResumePath, path);
    post(type == 1 ? kScanModuleBackup2 : kScanModuleResume2, info);
    return result;
}

namespace {

// Deletes by fixed name only and leaves backups where they are. With preferencesToo false, the
// user's preferences survive a failed backup or resume.
void removeFiles(const std::string& folder, bool preferencesToo) {
    const std::string expanded = uim::settingsFilePath(folder, "");
    if (expanded.empty()) return;
    FileManagerExtC1400 files;
    files.removeFile(expanded, kInitSettingFile);
    if (preferencesToo) files.removeFile(expanded, kPreferenceFile);
}

// A failed write is only reported on stderr, so a close goes on and the preferences are still
// tried after a failed window state.
void writeFile(const std::string& path, const cf::Value& root) {
    std::string error;
    if (!cf::writePlistFile(path, root, &error)) std::fprintf(stderr, "QLUIM_10: %s\n", error.c_str());
}

}  // namespace

void Module::saveSettingFiles() {
    const std::string folder = mExtendMode ? mExtendMode->getSettingFilePath().value_or("") : std::string();
    // The advanced tab's preferences take precedence over the module's own. If both are missing,
    // no backup is requested and no preference file is written.
    const auto preferences =
        mExtendMode && mExtendMode->getPreferenceInfo() ? mExtendMode->getPreferenceInfo() : mPreferenceInfo;
    // 1. and 2. A failed backup or an image error only drops the window state: the user's
    // preferences are written whatever happened to the preview.
    bool keepState = !(mPreviewInfo && mPreviewInfo->getUIResetImageError());
    // The backup is requested under the same PrevStart condition as the resume in
    // restoreLastSetting, so a backup is made only if the next start would ask for it. Any result
    // other than 0 drops the window state.
    ZEZ1800_BaseScanMode* owner = previewOwnerMode();
    if (keepState && mCallBackUpToSM && owner && owner->getHasPreview() && preferences &&
        preferences->getPrevStart() == 1)
        keepState = call_SMBackupAndResume(1, preferences->getTempPath().value_or("")) == 0;
    if (folder.empty()) return;
    if (keepState) {
        // 3.
        ZEZ1800_MainWindow* window = mMainWindow ? mMainWindow->getWindow().get() : nullptr;
        const cf::Dictionary standard = mStandardMode ? mStandardMode->getLastSetting() : cf::Dictionary();
        // This needs no null check: without mExtendMode the folder is empty, and the function has
        // already returned.
        const cf::Dictionary extend = mExtendMode->getLastSetting();
        const cf::Dictionary multi = mMultiMode ? mMultiMode->getLastSetting() : cf::Dictionary();
        // The window is narrowed only in the multi-scan tab, so in the other tabs a hidden width
        // would falsify the stored x and width.
        const double hidden = mMode == 2 && mMultiMode ? mMultiMode->getHiddenWidth() : 0;
        CUIM_DisplayManagerC1400 display;
        cf::Dictionary state;
        state.set(kStateMode, mMode);
        state.set(kStateBeforeMode, mBeforeMode);
        state.set(kStateMainWindow,
                  uim::makeMainWindowDictionary(window ? window->frame() : ui::Rect(), hidden,
                                                display.getDisplayFrame().size.height, mOldWindowRect));
        state.set(kStateCloseSelect, mCloseSelectFlg);
        state.set(kStateShowChangeTabMessage, mShowChangeTabMsg);
        state.set(kStandardMode, standard);
        state.set(kExtendMode, extend);
        state.set(kMultiScanMode, multi);
        writeFile(uim::settingsFilePath(folder, kInitSettingFile), cf::Value(state));
    } else {
        // A state file left by an earlier close would otherwise be restored at the next start as
        // if it belonged to this session.
        removeFiles(folder, false);
    }
    // 4.
    if (preferences) writeFile(uim::settingsFilePath(folder, kPreferenceFile), cf::Value(preferences->getDictionary()));
}

namespace {

// An empty folder, an unreadable file and a root that is not a dictionary all give nullopt, so
// callers have one case for "nothing saved".
std::optional<cf::Dictionary> readState(const std::string& folder) {
    if (folder.empty()) return std::nullopt;
    const auto root = cf::readPlistFile(uim::settingsFilePath(folder, kInitSettingFile));
    const cf::Dictionary d = root ? root->dictionary() : cf::Dictionary::null();
    if (!d) return std::nullopt;
    return d;
}

}  // namespace

bool Module::hasPreview_LastSettting(const std::string& folder) {
    const auto state = readState(folder);
    return state && uim::hasPreviewIn(uim::readSavedState(*state));
}

void Module::restoreLastSetting(const std::string& folder) {
    // The resume is requested before any saved value reaches the module. If it fails, the module
    // keeps its defaults and the state file goes, so the next start does not ask again for the
    // same preview.
    if (hasPreview_LastSettting(folder) && mPreferenceInfo && mPreferenceInfo->getPrevStart() == 1) {
        if (call_SMBackupAndResume(2, mPreferenceInfo->getTempPath().value_or("")) != 0) {
            removeFiles(folder, false);
            return;
        }
    }
    setUIInitSetting_LastSetting(folder);
}

// The tab comes from the module, not from the dictionary. During the restore this works because
// step 1 has already copied the saved modes into mMode and mBeforeMode.
bool Module::isFilmeMode_LastSettingXmlFileDic(const cf::Dictionary& state) {
    uim::SavedState s = uim::readSavedState(state);
    s.mode = mMode;
    s.beforeMode = mBeforeMode;
    return uim::isFilmModeIn(s);
}

void Module::setUIInitSetting_LastSetting(const std::string& folder) {
    const auto state = readState(folder);
    if (!state) return;
    const uim::SavedState s = uim::readSavedState(*state);
    // 1.
    mMode = s.mode;
    mBeforeMode = s.beforeMode;
    // 2. A frame that no screen can show keeps the default one.
    if (mMainWindow && uim::isPlausibleFrame(s.x, s.y, s.width, s.height, mMode == 2 ? s.hiddenWidth : 0)) {
        ZEZ1800_MainWindow* window = mMainWindow->getWindow().get();
        ui::Size minSize = window->minSize();
        const double hidden = mMode == 2 ? s.hiddenWidth : 0;
        if (mMode == 2) minSize.width = 350 * mUserSpaceScaleFactor;
        CUIM_DisplayManagerC1400 display;
        const double displayHeight = display.getDisplayFrame().size.height;
        // From x 40, y 60, 1100 x 720 with 450 hidden, a display 1000 high gives a visible frame
        // at (490, 220) of 650 x 720. Only this part is fitted to the screen; the hidden width is
        // added again afterwards.
        ui::Rect frame(s.x + hidden, displayHeight - s.y - s.height, s.width - hidden, s.height);
        frame = display.getAdjustmentWindowFrame(minSize, frame);
        frame.origin.x -= hidden;
        frame.size.width += hidden;
        mMainWindow->setFirstRect(frame);
    }
    // 3.
    const ui::Rect& old = s.oldWindowRect;
    // isPlausibleFrame refuses a zero size, so the all-zero rectangle is let in separately. It is
    // also what readSavedState gives when no old rectangle was stored.
    if (uim::isPlausibleFrame(old.origin.x, old.origin.y, old.size.width, old.size.height) ||
        (old.origin.x == 0 && old.origin.y == 0 && old.size.width == 0 && old.size.height == 0))
        mOldWindowRect = old;
    // 4.
    if (!(isFilmeMode_LastSettingXmlFileDic(*state) && !mConnectFAU)) restoreModesLastSetting(s);
    // 5.
    if (s.closeSelect) mCloseSelectFlg = *s.closeSelect;
    if (s.showChangeTabMessage) mShowChangeTabMsg = *s.showChangeTabMessage;
}

// A mode whose saved dictionary is missing or empty keeps the defaults it loaded.
void Module::restoreModesLastSetting(const uim::SavedState& s) {
    // saveSettingFiles writes an empty dictionary for a tab that does not exist, so the key being
    // there does not mean that settings were kept.
    const auto saved = [](const cf::Dictionary& d) { return d && d.size() > 0; };
    if (mStandardMode && saved(s.standardMode)) mStandardMode->setLastSetting(s.standardMode);
    if (mExtendMode && saved(s.extendMode)) mExtendMode->setLastSetting(s.extendMode);
    if (mMultiMode && saved(s.multiScanMode)) mMultiMode->setLastSetting(s.multiScanMode);
}
