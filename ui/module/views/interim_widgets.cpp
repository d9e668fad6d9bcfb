// Interim body of the help control (see the header).
#include "ui/module/views/interim_widgets.h"

// ---- ZEZ1800_UI_HelpControl ----

void ZEZ1800_UI_HelpControl::setSettingHelpFilePath(const std::optional<std::string>& path,
                                                    const std::optional<std::string>& titleKey,
                                                    const std::optional<std::string>& bundleID) {
    mSettingHelpPath = path;
    mTitleKey = titleKey;
    mBundleID = bundleID;
}

void ZEZ1800_UI_HelpControl::setHelpBundleID(const std::optional<std::string>& helpBundleID,
                                             const std::optional<std::string>& pagePath) {
    if (helpBundleID) mHelpBundleID = helpBundleID;
    if (pagePath) mHelpPagePath = pagePath;
}

void ZEZ1800_UI_HelpControl::setHelpAnchorName(const std::optional<std::string>& set,
                                               const std::optional<std::string>& autoMode,
                                               const std::optional<std::string>& basic,
                                               const std::optional<std::string>& advanced) {
    if (set) mAnchorSet = set;
    if (autoMode) mAnchorAuto = autoMode;
    if (basic) mAnchorBasic = basic;
    if (advanced) mAnchorAdvanced = advanced;
}

void ZEZ1800_UI_HelpControl::setManualInfoFilePath(const std::optional<std::string>& path, bool ver1500L) {
    if (path) mManualInfoPath = path;
    mVer1500L = ver1500L;
}
