// The selector agent: one polling object per panel-scan scanner of the selection file, a Bonjour
// browser whose names go to every polling object and whose addresses answer their questions, and
// the named connection on which the selector asks it to refresh or to stop.
//
// The delegate calls, the connection's requests and the Bonjour notifications run on the main
// thread; address requests arrive on polling threads. Lock order: searching, polling objects,
// Bonjour names.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/launch/app_shell.h"
#include "platform/launch/connection.h"
#include "platform/ns/notification_center.h"
#include "selector/agent/PKTCVN2_ZRNP_Polling.h"
#include "selector/agent/agent_connection.h"
#include "selector/common/PKTCVN2_DeviceInfo.h"
#include "selector/common/PKTCVN2_SelectorAppInfo.h"

inline constexpr double kAgentStopDelaySeconds = 0.1;
inline constexpr int kAgentDefaultMaxButton = 3;
// A Bonjour service name of the selection file: 1 to 63 bytes without control characters.
inline constexpr std::size_t kBonjourNameMaxBytes = 63;
bool validBonjourName(const std::string& name);

// What the agent uses of its Bonjour browser; tests put a fake in its place.
class AgentBrowser {
public:
    virtual ~AgentBrowser() = default;
    virtual void startBonjourService() = 0;
    virtual void stopBonjourService() = 0;
    virtual std::optional<std::vector<PKTCVN2_DeviceInfo>> getBonjourDeviceList() const = 0;
    // Any thread.
    virtual OptionalText searchIP_FromBonjourName(const std::string& name) const = 0;
    // The object its appear and disappear notifications carry.
    virtual const void* notificationSender() const = 0;
};
// The real browser (PKTCVN2_BonjourSearch on the system's dns_sd).
std::unique_ptr<AgentBrowser> makeBonjourBrowser();

// One enabled LIST element of the selection file.
struct WantedDevice {
    OptionalText bonjourName, ip, latestAccess, mac, model;
};

class PKTCVN2_SelectorAgent : public launch::AppShellDelegate {
public:
    struct Setup {
        std::string homeFolder;                                       // empty: the user's
        std::optional<PKTCVN2_SelectorAppInfo> appInfo;               // none: from the running bundle
        std::function<std::shared_ptr<PollingObject>()> makePolling;  // empty: PKTCVN2_ZRNP_Polling
        std::unique_ptr<AgentBrowser> browser;                        // null: makeBonjourBrowser()
        std::function<void(double delaySeconds)> terminate;           // empty: the AppShell's
        bool serveConnection = true;
    };

    explicit PKTCVN2_SelectorAgent(Setup setup);  // init
    ~PKTCVN2_SelectorAgent() override;
    PKTCVN2_SelectorAgent(const PKTCVN2_SelectorAgent&) = delete;
    PKTCVN2_SelectorAgent& operator=(const PKTCVN2_SelectorAgent&) = delete;

    // Served to the selector.
    bool refreshPollingThreadAndBonjour();
    void stopAgent();

    // False when another copy runs from another bundle path (the program then ends).
    bool awakeFromNib();
    void applicationDidFinishLaunching(launch::AppShell& shell) override;
    bool applicationShouldHandleReopen(launch::AppShell& shell, bool hasVisibleWindows) override;
    void didFinishLaunching();
    bool handleReopen(const launch::AppleEvent* event);

    // The wanted devices of the selection file as it is now.
    void setButtonArray(std::vector<WantedDevice>& devices) const;

    bool enabledDeviceButton() const { return mEnabledDeviceButton; }
    int maxButton() const { return mMaxButton; }
    bool isServing() const { return mConn != nullptr; }
    bool isBrowsing();
    int pollingThreadNum();
    std::vector<std::shared_ptr<PollingObject>> pollingObjects();
    std::vector<std::string> bonjourNames();
    std::string selectionFilePath() const;

    void rcvUpdateBonjourRequestNotification(const ns::Notification& notification);
    void rcvBonjourAppear();
    void rcvBonjourDisppear();

private:
    void loadScanInfo();
    void loadPCVSelectorPlist();
    std::shared_ptr<PollingObject> makeObject(const WantedDevice& device);
    // Step 1 and step 2 of a refresh, each under the polling-objects lock; `started` when one
    // started an object.
    void deletePollingThread(bool& started);
    bool detatchPollingThread(bool& started);
    void setBonjourNamesToPollingObject(const std::vector<std::string>& names);
    void terminate(double delay);

    bool mEnabledDeviceButton = true;
    bool mBonjourSearching = false;
    std::vector<std::shared_ptr<PollingObject>> mPollingObjects;
    std::vector<std::string> mBonjourNames;
    std::unique_ptr<AgentBrowser> mBonjour;
    int mPollingThreadNum = 0;
    int mMaxButton = kAgentDefaultMaxButton;
    std::mutex mBonjourSearching_mutex;
    std::mutex mBonjourNames_mutex;
    std::mutex mPollingObjects_mutex;
    std::unique_ptr<launch::NamedConnectionServer> mConn;
    PKTCVN2_SelectorAppInfo mSelectorAppInfo;

    std::string mHome;
    std::optional<std::string> mLauncherVersion;
    std::function<std::shared_ptr<PollingObject>()> mMakePolling;
    std::function<void(double)> mTerminate;
};
