// The Bonjour search: "_scanner._tcp." services, each completed into a device record with what
// only ZRNP tells (MAC, model, no-push flag).
//
// Delegate calls run on the main thread; the ZRNP exchanges of a rebuild run on one worker, so
// that silent services never block the main thread. The worker's new record list is swapped in
// and posted on the main thread; a rebuild asked for while one runs runs once more after it.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/net/service_browser.h"
#include "selector/common/PKTCVN2_DeviceInfo.h"

inline constexpr char kBonjourDeviceAppearNotification[] = "PKTCV2_BonjourDeviceAppearNotification";
inline constexpr char kBonjourDeviceDisappearNotification[] = "PKTCV2_BonjourDeviceDisappearNotification";
inline constexpr char kBonjourServiceType[] = "_scanner._tcp.";
inline constexpr double kBonjourResolveTimeout = 5.0;
inline constexpr int kBonjourMaxTimeouts = 12;  // retries after the first try

// The backend a search uses when none is given (the system's).
std::shared_ptr<net::ServiceBackend> defaultServiceBackend();

class PKTCVN2_BonjourSearch : public net::ServiceBrowserDelegate, public net::NetServiceDelegate {
public:
    explicit PKTCVN2_BonjourSearch(std::shared_ptr<net::ServiceBackend> backend = defaultServiceBackend());
    ~PKTCVN2_BonjourSearch() override;
    PKTCVN2_BonjourSearch(const PKTCVN2_BonjourSearch&) = delete;
    PKTCVN2_BonjourSearch& operator=(const PKTCVN2_BonjourSearch&) = delete;

    void startBonjourService();
    void stopBonjourService();
    // A copy of the records; none for a search without a browser.
    std::optional<std::vector<PKTCVN2_DeviceInfo>> getBonjourDeviceList() const;
    bool isExistDeviceAtMACAdress_BonjourName(const OptionalText& mac, const OptionalText& name) const;
    // Any thread.
    OptionalText searchIP_FromBonjourName(const std::string& name) const;
    void handleError(int) {}
    bool isSearching() const { return searching; }

    // One service as the worker completes it.
    struct ServiceSnapshot {
        std::string name;
        std::vector<sockaddr_storage> addresses;
    };
    // Completes a service into `records` (step list of the search); true when represented.
    static bool makeDeviceInfoFromSerivece(const ServiceSnapshot& service, std::vector<PKTCVN2_DeviceInfo>& records);

    void netServiceBrowserWillSearch(net::ServiceBrowser&) override { searching = true; }
    void netServiceBrowserDidStopSearch(net::ServiceBrowser&) override { searching = false; }
    void netServiceBrowser_didNotSearch(net::ServiceBrowser&, int error) override;
    void netServiceBrowser_didFindService(net::ServiceBrowser&, std::shared_ptr<net::NetService> service,
                                          bool moreComing) override;
    void netServiceBrowser_didRemoveService(net::ServiceBrowser&, std::shared_ptr<net::NetService> service,
                                            bool moreComing) override;
    void netServiceDidResolveAddress(net::NetService& service) override;
    void netService_didNotResolve(net::NetService& service, int error) override;

private:
    enum class Rebuild { None, Appear, Disappear };
    void askRebuild(Rebuild kind);
    void workerLoop();
    void finishRebuild(std::uint64_t generation, Rebuild kind, std::vector<PKTCVN2_DeviceInfo> records);

    std::vector<std::shared_ptr<net::NetService>> services;
    // The addresses of each service's latest resolve, for the worker (services are main-thread objects).
    std::map<const net::NetService*, std::vector<sockaddr_storage>> mResolved;
    mutable std::mutex mServices_mutex;
    bool searching = false;
    std::vector<PKTCVN2_DeviceInfo> mBonjourDeviceList;
    mutable std::mutex mBonjourDeviceList_mutex;
    std::unique_ptr<net::ServiceBrowser> serviceBrowser;
    bool mExitThread = false;
    bool post = true;
    std::optional<std::map<std::string, int>> mTimeoutDic;

    // The worker: its requests, the list it built last and the browsing run it belongs to.
    std::mutex mWork_mutex;
    std::condition_variable mWork_cond;
    Rebuild mPending = Rebuild::None;
    std::uint64_t mGeneration = 0;
    std::vector<PKTCVN2_DeviceInfo> mWorkerRecords;
    std::atomic<bool> mWorkerStop{false};
    std::thread mWorker;
    std::shared_ptr<int> mAlive = std::make_shared<int>(0);
};
