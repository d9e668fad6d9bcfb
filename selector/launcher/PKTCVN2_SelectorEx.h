// The launcher "Pelva KT Corvanel  EX": a program without windows that reads the launch options
// of the event it was opened with, does one thing and ends. Opened plainly it starts the selector
// application, as a login item the agent; with options it starts or quits the suite, takes a data
// source over from the older selector, or records a device chosen elsewhere in the selection file
// and hands it to the agent.
#pragma once

#include <ctime>
#include <functional>
#include <optional>
#include <string>

#include "platform/cf/value.h"
#include "platform/launch/app_shell.h"
#include "selector/common/PKTCVN2_SelectorAppInfo.h"

class PKTCVN2_LaunchAppOption;

// The launcher's own message.
inline constexpr char kLauncherMsgNotCanceled[] = "MSG_NOT_CANCELED";
// "LatestAccess" when the local time cannot be had.
inline constexpr char kLauncherNoLatestAccess[] = "00000000000000000";
inline constexpr int kLauncherDefaultMaxButton = 3;

class PKTCVN2_SelectorEx : public launch::AppShellDelegate {
public:
    struct Setup {
        // The selection file and the older generation's files live below it; empty: $HOME.
        std::string homeFolder;
        // The launcher bundle; empty: the running program's own bundle.
        std::string launcherPath;
        // The local time; none when the time zone cannot be read. Empty: the system's.
        std::function<std::optional<std::tm>()> localTime;
        // Shows a message (OK only) with its key and the text of the launcher's string table.
        // Empty: the message is logged.
        std::function<void(const std::string& key, const std::string& text)> showMessage;
    };

    explicit PKTCVN2_SelectorEx(Setup setup = {});

    // The whole work of the launcher; ends by terminating the application.
    void applicationDidFinishLaunching(launch::AppShell& shell) override;
    // The same work for the given open event, without terminating (tests drive it directly).
    void runWithEvent(const launch::AppleEvent* event);

    void launchSelectorEXWithLaunchOption(const PKTCVN2_LaunchAppOption& options);
    bool launchApplicationWithPath(const std::optional<std::string>& path, bool launchWhenAlreadyLaunched, bool agent);
    void laucnSelectorAgent();
    long long getNSUEnableFromPCVSelectorPlist() const;
    void disableOldApplicationWithLaunchOption(const PKTCVN2_LaunchAppOption& options);
    void quitSelectorApplication();
    void selectDeviceWithLaunchOption(const PKTCVN2_LaunchAppOption& options);
    void procPCScanInFileDict(const cf::Dictionary& file, const std::string& dataSourceName, const std::string& model,
                              const std::optional<std::string>& bonjourName, const std::string& mac) const;
    void procPanelScanInFileDict(const cf::Dictionary& file, const std::string& dataSourceName,
                                 const std::string& model, const std::optional<std::string>& bonjourName,
                                 const std::string& mac) const;
    static long long getEnablePushScanCount(const cf::Array& panelScan);
    void disbableLRUDevice(const cf::Array& panelScan) const;
    void mkQuilloraDir() const;
    bool launchAgentWithOption(bool byBonjourName, const std::string& model, const std::string& mac,
                               const std::optional<std::string>& bonjourName);

    std::string selectionFolder() const;
    std::string selectionFilePath() const;
    // "MaxButton" of the selector application's "ScanInfo.plist", 3 when missing.
    int maxButton() const;
    // The local time as "LatestAccess" text.
    std::string latestAccessNow() const;
    const std::optional<PKTCVN2_SelectorAppInfo>& selectorAppInfo() const { return mSelectorAppInfo; }

private:
    Setup mSetup;
    std::string mHome;
    std::optional<PKTCVN2_SelectorAppInfo> mSelectorAppInfo;
};
