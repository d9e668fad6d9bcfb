// Runs the ZRNP search and the Bonjour search and keeps one merged list of their records; posts
// "PKTCV2_UpdateNetworkDeviceListNotification" on the main thread after each merge.
//
// A merge replaces a changed record by an updated copy; readers get copies under mList_mutex, so
// no record is changed while someone else reads it.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "selector/common/PKTCVN2_DeviceInfo.h"
#include "selector/discovery/PKTCVN2_BonjourSearch.h"
#include "selector/discovery/PKTCVN2_ZRNP_Search.h"

inline constexpr char kUpdateNetworkDeviceListNotification[] = "PKTCV2_UpdateNetworkDeviceListNotification";
inline constexpr char kUpdateZRNPKey[] = "ZRNP";
inline constexpr char kUpdateBonjourKey[] = "Bonjour";

class PKTCVN2_NetworkDeviceListManager {
public:
    // Made and released on the main thread.
    explicit PKTCVN2_NetworkDeviceListManager(std::shared_ptr<net::ServiceBackend> backend = defaultServiceBackend());
    ~PKTCVN2_NetworkDeviceListManager();
    PKTCVN2_NetworkDeviceListManager(const PKTCVN2_NetworkDeviceListManager&) = delete;
    PKTCVN2_NetworkDeviceListManager& operator=(const PKTCVN2_NetworkDeviceListManager&) = delete;

    void startGetDevicesThread();
    void stopGetDevicesThread();
    void threadAction();
    // A copy, taken under the list lock.
    std::vector<PKTCVN2_DeviceInfo> getDevicesList() const;
    void lock() const { mList_mutex.lock(); }
    void unlock() const { mList_mutex.unlock(); }
    static bool isExistDeviceInfo(const PKTCVN2_DeviceInfo* record, const std::vector<PKTCVN2_DeviceInfo>& array);
    void rcvZRNPNotification();
    void rcvBonjourNotification();
    void postNotificationOnMainThread(int number);
    void getDevices() {}

    // The merge of one search's records (isBonjour: which kind they are) into `list`.
    static void mergeRecords(std::vector<PKTCVN2_DeviceInfo>& list, const std::vector<PKTCVN2_DeviceInfo>& incoming,
                             std::uint8_t isBonjour);

    PKTCVN2_BonjourSearch& bonjourSearch() { return *bonjour_srch; }
    PKTCVN2_ZRNP_Search& zrnpSearch() { return *zrnp_srch; }

private:
    std::vector<PKTCVN2_DeviceInfo> mNetworkDeviceList;
    mutable std::mutex mList_mutex;
    bool mExitThread = true;
    std::mutex mExit_mutex;
    std::unique_ptr<PKTCVN2_BonjourSearch> bonjour_srch;
    std::unique_ptr<PKTCVN2_ZRNP_Search> zrnp_srch;
    std::thread mThread;
    std::shared_ptr<int> mAlive = std::make_shared<int>(0);
};
