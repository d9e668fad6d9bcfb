// The help control: answers the modes' "OpenHelpBookPost" by opening the user's documentation for
// the mode whose help button was pressed. Three routes: the maker's manual viewer with the manual
// document and an anchor string (generation 1500 and later with a manual-information list), the
// help book named by its bundle at the mode's anchor (models with a help bundle identifier), or
// the help book named in the "HelpInfo" table at its start page. Without the help book the data
// source's installation page is shown instead.
//
// The manual-information list names a program to start and a document for it: both must be
// absolute, existing, not world-writable paths inside the installation (the folder that holds the
// data source) or beside the list itself; anything else shows message 1650 and starts nothing.
// Programs start only through the launch layer (an argument list, no shell).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/ns/notification_center.h"

class ZEZ1800_UI_HelpControl {
public:
    // Observes its two notifications from any sender.
    ZEZ1800_UI_HelpControl();
    ~ZEZ1800_UI_HelpControl();
    ZEZ1800_UI_HelpControl(const ZEZ1800_UI_HelpControl&) = delete;
    ZEZ1800_UI_HelpControl& operator=(const ZEZ1800_UI_HelpControl&) = delete;

    // The model's "HelpFileInfo" settings; a setter called again replaces the earlier values.
    void setSettingHelpFilePath(const std::optional<std::string>& path, const std::optional<std::string>& titleKey,
                                const std::optional<std::string>& dsBundleID);
    // The page path has no use here.
    void setHelpBundleID(const std::optional<std::string>& helpBundleID, const std::optional<std::string>& pagePath);
    void setHelpAnchorName(const std::optional<std::string>& set, const std::optional<std::string>& autoMode,
                           const std::optional<std::string>& basic, const std::optional<std::string>& advanced);
    // Without a path neither the path nor the flag is stored.
    void setManualInfoFilePath(const std::optional<std::string>& path, bool ver1500L);

    // The routes, each with the notification that asked for help.
    void openHelpBook(const ns::Notification& n);
    void openWayfoldViewer(const ns::Notification& n);
    void openHelpBookFromBundleID(const ns::Notification& n);

    std::optional<std::string> mHelpBundleFilePath;
    std::optional<std::string> mHelpAppleTitleKey;
    std::optional<std::string> mdsBundleURL;
    std::optional<std::string> mHelpBundleID;
    std::optional<std::string> mAn_set;
    std::optional<std::string> mAn_Auto;
    std::optional<std::string> mAn_Basic;
    std::optional<std::string> mAn_Advanced;
    std::optional<std::string> mManualInfoFilePath;
    bool mVer1500L = false;

private:
    // The help book's canonical folder from mHelpBundleFilePath; nullopt when there is none.
    std::optional<std::string> helpBookPath() const;
    // The anchor field of the notification's "HelpMode"; none without userInfo or for another mode.
    const std::optional<std::string>& anchorOf(const ns::Notification& n) const;
    void openInstallPage();
    // The folders a program and document of the manual-information list may lie in.
    std::vector<std::string> allowedFolders() const;
    void showFailure();
};
