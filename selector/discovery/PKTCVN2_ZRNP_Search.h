// The ZRNP search: passes of discovery on their own thread, a list of the known devices kept up to
// date, and "PKTCV2_ZRNPDeviceNotification" after each change.
//
// The records are built under the known list's lock and posted after it is released, so
// observers may take their own locks; getZRNPDeviceList answers the latest records meanwhile.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "selector/common/PKTCVN2_DeviceInfo.h"
#include "selector/discovery/PKTCVN2_PrinterList.h"

inline constexpr char kZRNPDeviceNotification[] = "PKTCV2_ZRNPDeviceNotification";
inline constexpr int kZrnpSearchPauseMs = 5000;  // after an interface list that cannot be read
inline constexpr int kZrnpPassPollMs = 1000;
inline constexpr std::size_t kZrnpProbeThreads = 8;  // removal probes that run at once

enum ZrnpSearchStatus : std::int32_t { kSearchNotStarted = 0, kSearchRunning = 1, kSearchEnded = 2 };

class PKTCVN2_ZRNP_Search {
public:
    PKTCVN2_ZRNP_Search();
    ~PKTCVN2_ZRNP_Search();
    PKTCVN2_ZRNP_Search(const PKTCVN2_ZRNP_Search&) = delete;
    PKTCVN2_ZRNP_Search& operator=(const PKTCVN2_ZRNP_Search&) = delete;

    void startZRNPThread();
    // Returns when the current pass and every removal probe have ended (at once when never started).
    void stopZRNPSearch();
    // The records of the latest notification; none before the first.
    std::optional<std::vector<PKTCVN2_DeviceInfo>> getZRNPDeviceList() const;

    void startZRNPSearch();
    void registerNewDevice(PKTCVN2_PrinterList& list);
    bool makeCanddidatePrinterList(PKTCVN2_PrinterList& list);
    void detachDeletePrinterlist();
    void deletePrinterItem(const std::string& ip, const std::string& mac);
    void postNotifictionToDeviceManager();

    std::int32_t threadStatus() const { return mThreadStatus.load(); }

private:
    // Whether a device not yet known may join pList (caps per address and in all; a drop is
    // logged once); the caller holds pList's lock.
    bool roomFor(const PKTCVN2_PrinterItem& item);
    bool roomAt(const std::string& ip);  // fewer than the share of devices at `ip`
    // Builds the records of pList; the caller holds pList's lock.
    std::vector<PKTCVN2_DeviceInfo> recordsLocked();
    // Builds the records (under pList's lock), keeps them, then posts with no lock of ours held
    // but the posting order's.
    void publish();
    void joinProbes();

    std::atomic<std::int32_t> exitFlg{0};
    mutable std::mutex mZRNPDeviceList_mutex;
    std::optional<std::vector<PKTCVN2_DeviceInfo>> mZRNPDeviceList;
    std::mutex mPost_mutex;  // lock order: mPost_mutex, then pList's
    std::unique_ptr<PKTCVN2_PrinterList> pList;
    std::unique_ptr<PKTCVN2_PrinterList> CandidateDeletePList;
    std::atomic<std::int32_t> FinishDeleteThreadNum{0};
    std::atomic<std::int32_t> CandidateDeleteDeviceNum{0};
    std::atomic<std::int32_t> mThreadStatus{kSearchNotStarted};
    std::mutex mThread_mutex;
    std::thread mSearchThread;
    std::vector<std::thread> mProbes;  // touched by the search thread only
};
