// The selector application's controller without its windows: the table of model groups, the
// selection file and its rules, the supported models, and the table's maintenance from the network
// device list manager's results. The windows, the message dialog and the agent control fill the
// hooks.
//
// Everything here runs on the main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ns/notification_center.h"
#include "platform/twain/twain.h"
#include "selector/common/PKTCVN2_DeviceInfo.h"
#include "selector/common/PKTCVN2_SelectorAppInfo.h"

class PKTCVN2_NetworkDeviceListManager;
namespace launch {
class ConnectionProxy;
}

// Codes of sendMessageToAgent.
enum AgentMessage : std::int32_t {
    kAgentMessageRefresh = 0,
    kAgentMessageRefreshAndStop = 1,
};
// A call to the agent waits at most this long for its answer.
inline constexpr double kAgentCallTimeoutSeconds = 30;
// waitUntilAgentState looks in these steps, for at most the wait limit (a setting for tests).
inline constexpr int kAgentStateStepMs = 100;
inline constexpr double kAgentStateWaitSeconds = 10;

// Message keys of the selection file's writer.
inline constexpr char kMsgSaveFailed[] = "MSG_SAVE_FAILED";
inline constexpr char kMsgOldSelected[] = "MSG_OLDSELECTED";
inline constexpr char kMsgNotCanceled[] = "MSG_NOT_CANCELED";

// The installed network data sources of this product line ("Pelva <model> Network").
class PKTCVN2_IsInstalledDriver {
public:
    PKTCVN2_IsInstalledDriver() = default;
    explicit PKTCVN2_IsInstalledDriver(std::vector<std::string> names);
    void setNames(std::vector<std::string> names);
    const std::vector<std::string>& names() const { return mDataSourceNameList; }
    bool isInstalledDriverAtModelName(const OptionalText& model) const;
    OptionalText getDSNameInInstalledDriverAtModelName(const OptionalText& model) const;
    // Product names as the source manager lists them: those that begin with "Pelva" and end with
    // "Network" are kept.
    static std::vector<std::string> keepProductLine(const std::vector<std::string>& productNames);
    // Fills the list from the identities the source manager lists; `listSources` answers false
    // when the manager cannot be opened (the list stays empty).
    using SourceLister = std::function<bool(std::vector<TW_IDENTITY>& identities)>;
    void getDSNameList(const SourceLister& listSources);
    // The list from the source manager itself; the selector fills it once at start.
    void getDSNameList() { getDSNameList(&listSourcesThroughManager); }
    // Every identity the source manager lists, asked with the selector's own client identity;
    // false when the manager cannot be opened.
    static bool listSourcesThroughManager(std::vector<TW_IDENTITY>& identities);
    // The product name within its 34 bytes; none when it is unterminated, empty or not UTF-8.
    static OptionalText productNameOf(const TW_IDENTITY& identity);

private:
    std::vector<std::string> mDataSourceNameList;
};

class PKTCVN2_SelectorMain {
public:
    using Group = std::shared_ptr<PKTCVN2_DeviceInfoList>;
    using Device = PKTCVN2_DeviceInfoList::Device;

    struct Hooks {
        // The message dialog (OK only); tests record the keys.
        std::function<void(const std::string& key)> showMessage;
        // Redisplays the main list (and the panel-scan list while its window is open), expanded.
        std::function<void()> redisplayList;
        // Asks the agent to refresh its polling (the agent control's, unless a test sets its own).
        std::function<bool()> refreshPollingThreadAndBonjour;
    };

    // The selection file lives below `homeFolder`; empty: the user's home folder.
    explicit PKTCVN2_SelectorMain(std::string homeFolder = {});
    ~PKTCVN2_SelectorMain();
    PKTCVN2_SelectorMain(const PKTCVN2_SelectorMain&) = delete;
    PKTCVN2_SelectorMain& operator=(const PKTCVN2_SelectorMain&) = delete;

    Hooks& hooks() { return mHooks; }
    std::string selectionFilePath() const;
    std::string selectionFolder() const;

    // The selection file and its rules.
    // At start: the folders, then the file read, or written whole when it does not exist.
    void loadSelectionAtStart();
    void mkQuilloraDir();
    // MaxButton from a "ScanInfo.plist"; 3 stays when the file or key is missing.
    void loadScanInfo(const std::string& scanInfoPath);
    bool loadPCVSelectorPlist();
    void loadPCSettingFromArray(const cf::Array& entries);
    void loadPanelSettingFromArray(const cf::Array& entries);
    // False when the write failed ("MSG_SAVE_FAILED" is shown once per run).
    bool savePCVSelectorPlist();
    bool savePCVSelectorPlist_OnlyPollingState();
    void setPCCheck(std::uint8_t flag, const Device& record);
    Device getLRUDevice() const;
    bool checkMaxPanelCount() const;
    bool isExistPCCheck() const;

    // The takeover from the older selector generation for the record's model; false drops the
    // user's choice.
    bool disableOldApplicationSettingAtDeviceData(const Device& record);

    // The supported models.
    void loadSupportedModelName(const std::string& scanDataPath);
    bool isTargetDeviceName(const OptionalText& model) const;

    // The table's maintenance.
    void startGetNetworkDeviceList();
    void stopGetNetworkDeviceList();
    void rcvUpdateNetworkDeviceListNotification(const ns::Notification& notification);
    std::vector<Device> getNetworkDeviceList() const;
    void updateNetworkDeviceListByUpdateBonjour();
    void updateNetworkDeviceListByUpdateZRNP();
    void refreshDeviceList();
    Group deviceInfoListAtDeviceName(const OptionalText& model) const;

    // The agent control: the agent is found by its named connection and started from the
    // launcher bundle; panel scanning is mPanelScanEnable.
    bool retainConnectionToAgent();
    void releaseConnectionToAgent();
    void rcvNSConnectionDidDieNotification(const ns::Notification& notification);
    bool sendMessageToAgent(std::int32_t message);
    bool startAgent();
    bool stopAgent();
    bool refreshPollingThreadAndBonjour();
    // 1 running, 0 gone: true once the agent is in that state, false after the wait limit.
    bool waitUntilAgentState(std::int32_t state);
    void setSelectorAppInfo(PKTCVN2_SelectorAppInfo info) { mSelectorAppInfo = std::move(info); }
    static void setAgentWaitLimit(double seconds);
    static double agentWaitLimit();
    bool isConnectedToAgent() const { return mConnectionToAgent != nullptr; }

    // Where getNetworkDeviceList takes its records: the manager (made on first start) unless a
    // test installed a source.
    void setNetworkDeviceSource(std::function<std::vector<PKTCVN2_DeviceInfo>()> source);
    void setNetworkDeviceManager(std::unique_ptr<PKTCVN2_NetworkDeviceListManager> manager);

    std::vector<Group> mDeviceList;
    int mMaxButton = 3;
    bool mPanelScanEnable = true;
    PKTCVN2_IsInstalledDriver mDataSourceNameList;
    std::vector<std::string> mSupportedModelNames;
    bool mNetworkSearching = false;

private:
    // The group of a model, made (with its dummy entry, PC as given) and appended when missing.
    Group groupForModel(const OptionalText& model, const OptionalText& dataSourceName, std::uint8_t dummyPC);
    cf::Dictionary renderFile() const;
    bool writeFile(const cf::Dictionary& root);
    void reportSaveFailure();
    void mergeKind(std::uint8_t isBonjour);

    std::string mHome;
    Hooks mHooks;
    bool mSaveFailureShown = false;
    std::unique_ptr<PKTCVN2_NetworkDeviceListManager> mNWDeviceManager;
    std::shared_ptr<launch::ConnectionProxy> mConnectionToAgent;
    PKTCVN2_SelectorAppInfo mSelectorAppInfo;
    std::function<std::vector<PKTCVN2_DeviceInfo>()> mNetworkSource;
};

// The load-time checks of the selection file's fields, shared with the launcher.
namespace selection_fields {
// Six pairs of hex digits joined by ".".
bool validMAC(const std::string& mac);
// A dotted quad, each part 0 to 255.
bool validIP(const std::string& ip);
// 1 to 255 bytes without ";" or a control character.
bool validDevice(const std::string& device);
// 17 digits.
bool validLatestAccess(const std::string& latest);
}  // namespace selection_fields
