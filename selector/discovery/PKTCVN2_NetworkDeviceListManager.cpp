/*
 * Combines the results of a ZRNP search and a Bonjour search into one list guarded by mList_mutex.
 * Each search announces a change through the notification center; the matching handler fetches
 * that search's whole list, merges it and queues an update post on the main run loop. A thread of
 * its own only starts the searches, polls the exit flag and stops them again. Blocks queued on the
 * main loop hold a weak reference to mAlive and do nothing once the destructor has dropped it.
 */
#include "selector/discovery/PKTCVN2_NetworkDeviceListManager.h"

#include <chrono>

#include "platform/ns/notification_center.h"
#include "platform/ns/run_loop.h"

namespace {

// Identity is MAC, kind and Bonjour name. IP address and Connect are left out, so a change in them
// updates a record and does not make a new one.
bool sameEntry(const PKTCVN2_DeviceInfo& a, const PKTCVN2_DeviceInfo& b) {
    return a.isEqualMACAdress_isBonjour_BonjourName(b.MACAdress(), b.isBonjour(), b.name());
}

}  // namespace

PKTCVN2_NetworkDeviceListManager::PKTCVN2_NetworkDeviceListManager(std::shared_ptr<net::ServiceBackend> backend)
    : bonjour_srch(std::make_unique<PKTCVN2_BonjourSearch>(std::move(backend))),
      zrnp_srch(std::make_unique<PKTCVN2_ZRNP_Search>()) {
    // Each observer is tied to this manager's own search object, so another manager's searches do
    // not trigger it. The callbacks capture this, which is why the destructor has to remove them.
    auto& centre = ns::NotificationCenter::defaultCenter();
    centre.addObserver(this, kBonjourDeviceAppearNotification, bonjour_srch.get(),
                       [this](const ns::Notification&) { rcvBonjourNotification(); });
    centre.addObserver(this, kBonjourDeviceDisappearNotification, bonjour_srch.get(),
                       [this](const ns::Notification&) { rcvBonjourNotification(); });
    centre.addObserver(this, kZRNPDeviceNotification, zrnp_srch.get(),
                       [this](const ns::Notification&) { rcvZRNPNotification(); });
}

PKTCVN2_NetworkDeviceListManager::~PKTCVN2_NetworkDeviceListManager() {
    stopGetDevicesThread();
    // Bounded by the search's current pass.
    if (mThread.joinable()) mThread.join();
    // The thread has ended but its last block may still be queued. Without mAlive that block does
    // nothing, so the browser is stopped directly on the next line.
    mAlive.reset();
    bonjour_srch->stopBonjourService();
    ns::NotificationCenter::defaultCenter().removeObserver(this);
    std::lock_guard<std::mutex> hold(mList_mutex);
    mNetworkDeviceList.clear();
}

void PKTCVN2_NetworkDeviceListManager::startGetDevicesThread() {
    // A joinable thread is either running or has been told to stop. In the second case it is
    // joined first, because assigning to a joinable std::thread terminates the program.
    if (mThread.joinable()) {
        {
            std::lock_guard<std::mutex> hold(mExit_mutex);
            if (!mExitThread) return;  // already running
        }
        // Joined without mExit_mutex held: the thread takes that mutex in its loop and could never
        // finish otherwise.
        mThread.join();
    }
    {
        std::lock_guard<std::mutex> hold(mExit_mutex);
        // Cleared before the thread exists, or its first check could end the loop at once.
        mExitThread = false;
    }
    mThread = std::thread([this] { threadAction(); });
}

// Only sets the flag and returns. The thread sees it after at most about one 100 ms sleep, and is
// joined by the destructor or the next start.
void PKTCVN2_NetworkDeviceListManager::stopGetDevicesThread() {
    std::lock_guard<std::mutex> hold(mExit_mutex);
    mExitThread = true;
}

void PKTCVN2_NetworkDeviceListManager::threadAction() {
    zrnp_srch->startZRNPThread();
    // The browser is a main-thread object.
    std::weak_ptr<int> alive = mAlive;
    // The check and the manager's release both happen on the main thread, so the manager cannot go
    // away between the check and the call.
    ns::RunLoop::main().perform([this, alive] {
        if (alive.lock()) bonjour_srch->startBonjourService();
    });
    for (;;) {
        {
            std::lock_guard<std::mutex> hold(mExit_mutex);
            if (mExitThread) break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ns::RunLoop::main().perform([this, alive] {
        if (alive.lock()) bonjour_srch->stopBonjourService();
    });
    zrnp_srch->stopZRNPSearch();
}

std::vector<PKTCVN2_DeviceInfo> PKTCVN2_NetworkDeviceListManager::getDevicesList() const {
    std::lock_guard<std::mutex> hold(mList_mutex);
    return mNetworkDeviceList;
}

bool PKTCVN2_NetworkDeviceListManager::isExistDeviceInfo(const PKTCVN2_DeviceInfo* record,
                                                         const std::vector<PKTCVN2_DeviceInfo>& array) {
    if (!record) return false;
    for (const PKTCVN2_DeviceInfo& r : array)
        if (sameEntry(r, *record)) return true;
    return false;
}

// Works in two passes: the first updates or appends, the second removes records of the same kind
// that are not in incoming. An empty incoming list therefore removes all records of that kind.
void PKTCVN2_NetworkDeviceListManager::mergeRecords(std::vector<PKTCVN2_DeviceInfo>& list,
                                                    const std::vector<PKTCVN2_DeviceInfo>& incoming,
                                                    std::uint8_t isBonjour) {
    const std::size_t before = list.size();
    for (const PKTCVN2_DeviceInfo& record : incoming) {
        // Tested against the growing list, so a new record repeated in incoming is appended once.
        if (!isExistDeviceInfo(&record, list)) {
            list.push_back(record);
            continue;
        }
        for (std::size_t i = 0; i < before; ++i) {
            if (!sameEntry(list[i], record)) continue;
            if (list[i].isConnect() != record.isConnect() || !list[i].isEqualIPAdress(record.IPAdress())) {
                PKTCVN2_DeviceInfo updated;
                // Only Connect and the IP address come from the incoming record; the rest is kept
                // from the listed one.
                updated.initWithDeviceInfo(list[i]);
                updated.setConnect(record.isConnect());
                updated.setIPAdress(record.IPAdress());
                list[i] = std::move(updated);
            }
            break;
        }
    }
    // Runs backwards because erase shifts only the records already visited. The condition also
    // ends correctly for an empty list with an unsigned index.
    for (std::size_t i = list.size(); i-- > 0;) {
        // The incoming list says nothing about the other kind, so those records are left alone.
        if ((list[i].isBonjour() == 1) != (isBonjour == 1)) continue;
        if (!isExistDeviceInfo(&list[i], incoming)) list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

void PKTCVN2_NetworkDeviceListManager::rcvZRNPNotification() {
    const auto incoming = zrnp_srch->getZRNPDeviceList();
    // A missing list skips the merge but not the post, unlike in the Bonjour handler, which
    // returns early.
    if (incoming) {
        std::lock_guard<std::mutex> hold(mList_mutex);
        mergeRecords(mNetworkDeviceList, *incoming, 0);
    }
    std::weak_ptr<int> alive = mAlive;
    ns::RunLoop::main().perform([this, alive] {
        if (alive.lock()) postNotificationOnMainThread(0);
    });
}

void PKTCVN2_NetworkDeviceListManager::rcvBonjourNotification() {
    const auto incoming = bonjour_srch->getBonjourDeviceList();
    if (!incoming) return;
    {
        std::lock_guard<std::mutex> hold(mList_mutex);
        mergeRecords(mNetworkDeviceList, *incoming, 1);
    }
    std::weak_ptr<int> alive = mAlive;
    ns::RunLoop::main().perform([this, alive] {
        if (alive.lock()) postNotificationOnMainThread(1);
    });
}

void PKTCVN2_NetworkDeviceListManager::postNotificationOnMainThread(int number) {
    cf::Dictionary info;
    info.set(kUpdateZRNPKey, cf::Value(number == 0));
    info.set(kUpdateBonjourKey, cf::Value(number != 0));
    ns::NotificationCenter::defaultCenter().post(kUpdateNetworkDeviceListNotification, this, info);
}
