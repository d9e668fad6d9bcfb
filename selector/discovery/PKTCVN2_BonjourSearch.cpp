/*
 * Browses for services and turns them into device records on a separate worker thread. A resolve
 * or a removal updates the service tables and leaves a request; the worker copies those tables,
 * runs the ZRNP exchanges with no lock held, and hands its list to the main run loop, which
 * publishes it and posts a notification. A generation number, raised at each start, ties a result
 * to its browsing run. Three mutexes guard the services, the published list and the worker's
 * requests, and no one of them is taken while another is held.
 */
#include "selector/discovery/PKTCVN2_BonjourSearch.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "platform/net/dns_sd_backend.h"
#include "platform/ns/notification_center.h"
#include "platform/ns/run_loop.h"
#include "selector/common/PKTCVN2_ServiceAttribute.h"
#include "selector/common/PKTCVN2_ZRNP_Transfer.h"
#include "selector/common/zrnp_transport.h"
#include "selector/discovery/PKTCVN2_PrinterList.h"

namespace {

// ok is set only after both the MAC and the device ID were obtained, so a failed completion may
// still carry an address and a MAC.
struct Completion {
    bool ok = false;
    std::string ip, mac, model;
    bool noPush = false;
};

// The ZRNP exchanges for one IPv4 address.
Completion completeAddress(const std::string& ip) {
    Completion c;
    c.ip = ip;
    const int s = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (s < 0) return c;
    PKTCVN2_ZRNP_Transfer transfer;
    std::uint8_t mac[6] = {};
    if (transfer.GetNICInfo_SA(s, ip.c_str(), mac) == 0) {
        char text[32];
        std::snprintf(text, sizeof text, "%02x.%02x.%02x.%02x.%02x.%02x", mac[0], mac[1], mac[2], mac[3], mac[4],
                      mac[5]);
        c.mac = text;
        std::vector<char> id(4096, 0);
        if (transfer.GetDeviceID_SA(s, ip.c_str(), id.data(), static_cast<std::uint32_t>(id.size())) == 0) {
            std::string model, soj;
            transfer.findTag_2_Key(id.data(), kDeviceIdModelKey, kDeviceIdModelKey2, model);
            transfer.findTag(id.data(), kDeviceIdServicesKey, soj);
            c.model = cutDeviceText(model);
            c.ok = true;
            // The extra exchange is made only for devices whose services text carries the mark. If
            // it fails, noPush stays false and the completion still counts as ok.
            if (soj.find(kDeviceIdServiceAttributeMark) != std::string::npos) {
                std::uint8_t noPush = 0;
                if (PKTCVN2_ServiceAttribute().isNoNWPushScanDevice(s, ip.c_str(), &noPush) == 0 && noPush)
                    c.noPush = true;
            }
        }
    }
    ::close(s);
    return c;
}

}  // namespace

std::shared_ptr<net::ServiceBackend> defaultServiceBackend() { return net::makeDnsSdServiceBackend(); }

PKTCVN2_BonjourSearch::PKTCVN2_BonjourSearch(std::shared_ptr<net::ServiceBackend> backend)
    : serviceBrowser(backend ? std::make_unique<net::ServiceBrowser>(std::move(backend)) : nullptr) {
    // Started in the body, when every member exists: mAlive is declared after mWorker, and the
    // loop uses it.
    mWorker = std::thread([this] { workerLoop(); });
}

PKTCVN2_BonjourSearch::~PKTCVN2_BonjourSearch() {
    {
        // Setting the flag under the mutex keeps the worker from missing the wake-up between
        // testing its condition and going to sleep.
        std::lock_guard<std::mutex> hold(mWork_mutex);
        mWorkerStop = true;
    }
    mWork_cond.notify_all();
    // The join comes before mAlive is dropped because the worker still reads mAlive. After it no
    // new block can be queued, and blocks already waiting on the main run loop find their weak
    // pointer expired.
    mWorker.join();
    mAlive.reset();
    if (serviceBrowser) serviceBrowser->stop();
    std::lock_guard<std::mutex> hold(mServices_mutex);
    for (auto& s : services) s->setDelegate(nullptr);
}

void PKTCVN2_BonjourSearch::startBonjourService() {
    if (!serviceBrowser) return;
    {
        std::lock_guard<std::mutex> hold(mServices_mutex);
        // mResolved is keyed by the raw pointers of these services, so both are emptied together.
        services.clear();
        mResolved.clear();
    }
    {
        std::lock_guard<std::mutex> hold(mBonjourDeviceList_mutex);
        mBonjourDeviceList.clear();
    }
    {
        std::lock_guard<std::mutex> hold(mWork_mutex);
        ++mGeneration;  // results of an earlier run are dropped
        mPending = Rebuild::None;
        mWorkerRecords.clear();
    }
    serviceBrowser->setDelegate(this);
    serviceBrowser->searchForServicesOfType(kBonjourServiceType, "");
}

void PKTCVN2_BonjourSearch::stopBonjourService() {
    // Forgets the timeout counts, so a later run gives each name its full number of retries. The
    // published list is kept and can still be read.
    mTimeoutDic.reset();
    if (serviceBrowser) serviceBrowser->stop();
    mExitThread = true;
}

std::optional<std::vector<PKTCVN2_DeviceInfo>> PKTCVN2_BonjourSearch::getBonjourDeviceList() const {
    if (!serviceBrowser) return std::nullopt;
    std::lock_guard<std::mutex> hold(mBonjourDeviceList_mutex);
    return mBonjourDeviceList;
}

bool PKTCVN2_BonjourSearch::isExistDeviceAtMACAdress_BonjourName(const OptionalText& mac,
                                                                 const OptionalText& name) const {
    std::lock_guard<std::mutex> hold(mBonjourDeviceList_mutex);
    return std::any_of(mBonjourDeviceList.begin(), mBonjourDeviceList.end(), [&](const PKTCVN2_DeviceInfo& r) {
        return r.isEqualMACAdress_isBonjour_BonjourName(mac, 1, name);
    });
}

OptionalText PKTCVN2_BonjourSearch::searchIP_FromBonjourName(const std::string& name) const {
    std::lock_guard<std::mutex> hold(mBonjourDeviceList_mutex);
    for (const PKTCVN2_DeviceInfo& r : mBonjourDeviceList)
        if (r.isEqualName(name) && r.isConnect()) return r.IPAdress();
    return std::nullopt;
}

bool PKTCVN2_BonjourSearch::makeDeviceInfoFromSerivece(const ServiceSnapshot& service,
                                                       std::vector<PKTCVN2_DeviceInfo>& records) {
    if (service.name.empty() || service.addresses.empty()) return false;
    std::optional<Completion> last;
    for (const sockaddr_storage& address : service.addresses) {
        if (address.ss_family != AF_INET) continue;
        char text[INET_ADDRSTRLEN] = {};
        ::inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(&address)->sin_addr, text, sizeof text);
        // Each IPv4 address is asked in turn, and the answer of the last one decides the record.
        last = completeAddress(text);
        // Tested after each address, so that destruction need not wait for the remaining ones;
        // records is still untouched here.
        if (zrnp::stopRequested()) return false;
    }
    if (!last || !last->ok) return false;
    const std::string name = cutDeviceText(service.name);
    // A rebuild for a new service starts from the earlier records and completes the known services
    // again; this match keeps them from being added twice.
    for (const PKTCVN2_DeviceInfo& r : records)
        if (r.isEqualMACAdress_isBonjour_BonjourName(last->mac, 1, name)) return true;
    PKTCVN2_DeviceInfo record;
    record.initWithDeviceName(last->model, name, last->mac, last->ip, 1, std::nullopt);
    if (last->noPush) record.setNoPushScan(1);
    record.setConnect(1);
    records.push_back(std::move(record));
    return true;
}

void PKTCVN2_BonjourSearch::netServiceBrowser_didNotSearch(net::ServiceBrowser&, int error) {
    searching = false;
    handleError(error);
}

void PKTCVN2_BonjourSearch::netServiceBrowser_didFindService(net::ServiceBrowser&,
                                                             std::shared_ptr<net::NetService> service, bool) {
    {
        std::lock_guard<std::mutex> hold(mServices_mutex);
        // Stored before resolving starts, so the worker finds the service in the list once its
        // addresses arrive.
        services.push_back(service);
    }
    service->setDelegate(this);
    service->resolveWithTimeout(kBonjourResolveTimeout);
}

void PKTCVN2_BonjourSearch::netServiceBrowser_didRemoveService(net::ServiceBrowser&,
                                                               std::shared_ptr<net::NetService> service, bool) {
    {
        std::lock_guard<std::mutex> hold(mServices_mutex);
        auto it = std::find(services.begin(), services.end(), service);
        if (it != services.end()) services.erase(it);
        // Erased by pointer, so that a later service allocated at the same address cannot inherit
        // these addresses.
        mResolved.erase(service.get());
    }
    service->setDelegate(nullptr);
    askRebuild(Rebuild::Disappear);
}

void PKTCVN2_BonjourSearch::netServiceDidResolveAddress(net::NetService& service) {
    {
        std::lock_guard<std::mutex> hold(mServices_mutex);
        mResolved[&service] = service.addresses();
    }
    // Asked only after the addresses are stored, so the rebuild it triggers sees them. The success
    // also clears the name's timeout count below.
    askRebuild(Rebuild::Appear);
    if (mTimeoutDic) mTimeoutDic->erase(service.name());
}

void PKTCVN2_BonjourSearch::netService_didNotResolve(net::NetService& service, int error) {
    if (error != net::kNetServicesTimeoutError || service.name().empty()) return;
    if (!mTimeoutDic) mTimeoutDic.emplace();
    // A new name starts at 0. Timeouts 1 to 12 each start another try and the 13th ends them: 13
    // tries of 5 seconds, about 65 seconds in all.
    const int count = ++(*mTimeoutDic)[service.name()];
    if (count > kBonjourMaxTimeouts) return;
    service.resolveWithTimeout(kBonjourResolveTimeout);
}

void PKTCVN2_BonjourSearch::askRebuild(Rebuild kind) {
    {
        // There is a single pending slot, so several resolves arriving during one rebuild cost one
        // further rebuild, not one each.
        std::lock_guard<std::mutex> hold(mWork_mutex);
        // A removal rebuilds from nothing, which also covers a resolve asked for meanwhile.
        if (mPending != Rebuild::Disappear) mPending = kind;
    }
    mWork_cond.notify_all();
}

void PKTCVN2_BonjourSearch::workerLoop() {
    // Lets the stop points inside the exchanges see the destructor's request on this thread.
    zrnp::setThreadStopRequest(&mWorkerStop);
    for (;;) {
        Rebuild kind;
        std::uint64_t generation;
        std::vector<PKTCVN2_DeviceInfo> records;
        {
            std::unique_lock<std::mutex> hold(mWork_mutex);
            mWork_cond.wait(hold, [this] { return mWorkerStop.load() || mPending != Rebuild::None; });
            if (mWorkerStop.load()) break;
            kind = mPending;
            // The request is cleared before the services are copied, so a change arriving after
            // the copy sets it again and leads to another round.
            mPending = Rebuild::None;
            generation = mGeneration;
            // An appearance extends the last list. A removal starts from an empty one, which is
            // how the removed service's record disappears.
            if (kind == Rebuild::Appear) records = mWorkerRecords;
        }
        std::vector<ServiceSnapshot> snapshot;
        {
            std::lock_guard<std::mutex> hold(mServices_mutex);
            for (const auto& s : services) {
                auto it = mResolved.find(s.get());
                // A service not yet resolved gets no addresses and is then skipped without any
                // network exchange.
                snapshot.push_back({s->name(), it == mResolved.end() ? std::vector<sockaddr_storage>{} : it->second});
            }
        }
        for (const ServiceSnapshot& s : snapshot) makeDeviceInfoFromSerivece(s, records);
        if (mWorkerStop.load()) break;
        {
            std::lock_guard<std::mutex> hold(mWork_mutex);
            // The search was restarted during the exchanges, so this list must not become the base
            // of the new run.
            if (generation != mGeneration) continue;
            mWorkerRecords = records;
        }
        std::weak_ptr<int> alive = mAlive;
        // The block may run after this object is gone, so it tests the weak pointer before
        // touching any member.
        ns::RunLoop::main().perform([this, alive, generation, kind, records = std::move(records)]() mutable {
            if (alive.lock()) finishRebuild(generation, kind, std::move(records));
        });
    }
    zrnp::setThreadStopRequest(nullptr);
}

void PKTCVN2_BonjourSearch::finishRebuild(std::uint64_t generation, Rebuild kind,
                                          std::vector<PKTCVN2_DeviceInfo> records) {
    {
        std::lock_guard<std::mutex> hold(mWork_mutex);
        // Checked again because a restart can come between queueing and running: a block from
        // generation 3 finds 4 and leaves the newly cleared list empty.
        if (generation != mGeneration) return;
    }
    {
        std::lock_guard<std::mutex> hold(mBonjourDeviceList_mutex);
        mBonjourDeviceList = std::move(records);
    }
    // Posted after the swap and with the list's lock released, so an observer can read the new
    // list from its handler without deadlocking.
    ns::NotificationCenter::defaultCenter().post(
        kind == Rebuild::Disappear ? kBonjourDeviceDisappearNotification : kBonjourDeviceAppearNotification, this);
    post = true;
}
