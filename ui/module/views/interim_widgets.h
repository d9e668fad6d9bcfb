// Interim: the help control with the least the module asks of it (its own issue replaces the
// body). The composite widgets the module builds its window from are included with it.
#pragma once

#include <optional>
#include <string>

#include "ui/module/views/widgets/base_widgets.h"

class ZEZ1800_UI_HelpControl {
public:
    void setSettingHelpFilePath(const std::optional<std::string>& path, const std::optional<std::string>& titleKey,
                                const std::optional<std::string>& bundleID);
    void setHelpBundleID(const std::optional<std::string>& helpBundleID, const std::optional<std::string>& pagePath);
    void setHelpAnchorName(const std::optional<std::string>& set, const std::optional<std::string>& autoMode,
                           const std::optional<std::string>& basic, const std::optional<std::string>& advanced);
    void setManualInfoFilePath(const std::optional<std::string>& path, bool ver1500L);

    std::optional<std::string> mSettingHelpPath, mTitleKey, mBundleID, mHelpBundleID, mHelpPagePath;
    std::optional<std::string> mAnchorSet, mAnchorAuto, mAnchorBasic, mAnchorAdvanced, mManualInfoPath;
    bool mVer1500L = false;
};
