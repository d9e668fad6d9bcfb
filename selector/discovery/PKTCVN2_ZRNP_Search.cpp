/*
 * Keeps a list of known devices current by running discovery passes on one thread until a stop is
 * asked for. While a pass runs, its finds are merged into the known list by MAC; after it, known
 * devices that it missed become candidates, and probe threads ask each one directly before it is
 * removed. Two counters tell whether the last round of probes is through, so rounds do not
 * overlap. Changes go out through one publishing step, which must be called without the known
 * list's lock because it takes that lock itself.
 */
#include "selector/discovery/PKTCVN2_ZRNP_Search.h"

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <utility>

#include "platform/ns/notification_center.h"
#include "selector/common/PKTCVN2_ZRNP_Transfer.h"
#include "selector/common/zrnp_transport.h"
#include "selector/discovery/PKTCVN2_THREAD_LIST.h"
#include "selector/discovery/zrnp_discover.h"

namespace {

// Pauses follow the transport's time scale: at 0.05 a poll of 1000 ms takes 50 ms.
void sleepScaled(int ms) { std::this_thread::sleep_for(zrnp::scaled(std::chrono::milliseconds(ms))); }

// The item found belongs to the list, so the caller holds the list's lock for as long as it uses
// the pointer.
PKTCVN2_PrinterItem* findByMAC(PKTCVN2_PrinterList& list, const std::string& mac) {
    PKTCVN2_PrinterItem probe;
    probe.Set_MAC_Addr(mac);
    return list.FindMAC(probe);
}

// Removes `item` from `list` by walking the cursor to it.
void removeItem(PKTCVN2_PrinterList& list, PKTCVN2_PrinterItem* item) {
    for (list.GoTop(); !list.NoData(); list.GoNext())
        if (list.Get_Current() == item) {
            // Leaves at once, because Delete moves the cursor: after removing the first item it
            // stands on the new first, which a further GoNext would skip.
            list.Delete();
            return;
        }
}

}  // namespace

PKTCVN2_ZRNP_Search::PKTCVN2_ZRNP_Search()
    : pList(std::make_unique<PKTCVN2_PrinterList>()), CandidateDeletePList(std::make_unique<PKTCVN2_PrinterList>()) {}

PKTCVN2_ZRNP_Search::~PKTCVN2_ZRNP_Search() {
    stopZRNPSearch();
    joinProbes();  // probes started without the search thread
}

void PKTCVN2_ZRNP_Search::startZRNPThread() {
    std::lock_guard<std::mutex> hold(mThread_mutex);
    if (mSearchThread.joinable()) {
        if (mThreadStatus.load() != kSearchEnded) return;  // already searching
        // The old thread has finished but must be joined, since assigning to a joinable
        // std::thread ends the program.
        mSearchThread.join();
    }
    exitFlg = 0;
    // Set here and not only by the new thread. If the old "ended" value were still visible, a
    // second start would try to join a search that is running.
    mThreadStatus = kSearchRunning;
    mSearchThread = std::thread([this] { startZRNPSearch(); });
}

void PKTCVN2_ZRNP_Search::stopZRNPSearch() {
    std::lock_guard<std::mutex> hold(mThread_mutex);
    if (!mSearchThread.joinable()) return;
    // Read only between passes, so the join below lasts until the current pass is done.
    exitFlg = 1;
    // The search thread joins its probes before it ends, so joining it waits for them too.
    mSearchThread.join();
}

// No value means nothing was published yet; an empty vector means that the known devices are all
// gone.
std::optional<std::vector<PKTCVN2_DeviceInfo>> PKTCVN2_ZRNP_Search::getZRNPDeviceList() const {
    std::lock_guard<std::mutex> hold(mZRNPDeviceList_mutex);
    return mZRNPDeviceList;
}

void PKTCVN2_ZRNP_Search::startZRNPSearch() {
    mThreadStatus = kSearchRunning;
    {
        std::lock_guard<std::mutex> hold(pList->mutex());
        pList->Clear();
    }
    FinishDeleteThreadNum = 0;
    CandidateDeleteDeviceNum = 0;
    for (int pass = 0; !exitFlg.load(); ++pass) {
        auto found = std::make_unique<PKTCVN2_PrinterList>();
        // Declared after `found`, so the threads are joined before the list they were given is
        // destroyed.
        auto threads = std::make_unique<PKTCVN2_THREAD_LIST>();
        if (zrnpStartDiscoverThreads(found.get(), threads.get()) != 0) {
            threads.reset();  // threads already started run to their end first
            sleepScaled(kZrnpSearchPauseMs);
            continue;
        }
        while (!threads->AllOver()) {
            sleepScaled(kZrnpPassPollMs);
            // Registering from a copy frees the pass list at once, so discovery threads need not
            // wait while observers are notified.
            PKTCVN2_PrinterList copy;
            {
                std::lock_guard<std::mutex> hold(found->mutex());
                for (found->GoTop(); !found->NoData(); found->GoNext()) {
                    PKTCVN2_PrinterItem* to = copy.Add();
                    to->Copy(*found->Get_Current());
                }
            }
            registerNewDevice(copy);
        }
        // The first pass removes nothing. Later the counters must match: they do at 0 and 0 before
        // any round, but with 2 of 3 probes finished this pass starts no new round.
        if (pass > 0 && FinishDeleteThreadNum.load() == CandidateDeleteDeviceNum.load()) {
            joinProbes();
            if (makeCanddidatePrinterList(*found)) detachDeletePrinterlist();
        }
    }
    joinProbes();
    mThreadStatus = kSearchEnded;
}

void PKTCVN2_ZRNP_Search::registerNewDevice(PKTCVN2_PrinterList& list) {
    bool changed = false;
    {
        // The known list is locked before the other one, as in makeCanddidatePrinterList; the
        // opposite order could deadlock.
        std::lock_guard<std::mutex> hold(pList->mutex());
        std::lock_guard<std::mutex> holdList(list.mutex());
        for (list.GoTop(); !list.NoData(); list.GoNext()) {
            PKTCVN2_PrinterItem* item = list.Get_Current();
            if (PKTCVN2_PrinterItem* known = pList->FindMAC(*item)) {
                // A device that moved or changed model is shown, saved and scanned where it is now.
                const bool moved = known->Get_IP_Addr() != item->Get_IP_Addr();
                // A move to an address that already stands for its share of devices is not taken.
                if (moved && !roomAt(item->Get_IP_Addr())) continue;
                // A known device seen again unchanged leaves `changed` alone, so repeated passes
                // stay silent.
                if (moved || known->Get_product() != item->Get_product()) {
                    known->Lock();
                    known->Copy(*item);
                    known->UnLock();
                    changed = true;
                }
                continue;
            }
            if (!roomFor(*item)) continue;
            PKTCVN2_PrinterItem* added = pList->Add();
            added->Copy(*item);
            changed = true;
        }
    }
    // Called outside the block above, since publish locks the known list again and std::mutex is
    // not recursive.
    if (changed) publish();
}

// Counts with the known list's own cursor and leaves it past the end, so it must not be called
// from within a walk of that list. A device about to move is still listed at its old address and
// does not count against the new one.
bool PKTCVN2_ZRNP_Search::roomAt(const std::string& ip) {
    int atAddress = 0;
    for (pList->GoTop(); !pList->NoData(); pList->GoNext())
        if (pList->Get_Current()->Get_IP_Addr() == ip) ++atAddress;
    if (atAddress < kZrnpMaxDevicesPerAddress) return true;
    discoveryDrops().tooManyAt(ip);
    return false;
}

bool PKTCVN2_ZRNP_Search::roomFor(const PKTCVN2_PrinterItem& item) {
    // The address is tested first, so a device refused there is reported for its address even when
    // the list is full as well.
    if (!roomAt(item.Get_IP_Addr())) return false;
    int all = 0;
    for (pList->GoTop(); !pList->NoData(); pList->GoNext()) ++all;
    if (all >= kZrnpMaxDevices) {
        discoveryDrops().listFull();
        return false;
    }
    return true;
}

bool PKTCVN2_ZRNP_Search::makeCanddidatePrinterList(PKTCVN2_PrinterList& list) {
    FinishDeleteThreadNum = 0;
    CandidateDeleteDeviceNum = 0;
    std::lock_guard<std::mutex> holdKnown(pList->mutex());
    std::lock_guard<std::mutex> holdPass(list.mutex());
    std::lock_guard<std::mutex> holdCandidates(CandidateDeletePList->mutex());
    CandidateDeletePList->Clear();
    bool any = false;
    for (pList->GoTop(); !pList->NoData(); pList->GoNext()) {
        PKTCVN2_PrinterItem* known = pList->Get_Current();
        // Matched by MAC alone: a device that answered from another address is not missing.
        if (list.FindMAC(*known)) continue;
        // A copy, because the known item may be changed or removed while its probe is pending.
        CandidateDeletePList->Add()->Copy(*known);
        any = true;
    }
    return any;
}

void PKTCVN2_ZRNP_Search::detachDeletePrinterlist() {
    // One probe per candidate, run by a fixed pool of threads: a list of many missing devices
    // must not start a thread for each.
    auto probes = std::make_shared<std::vector<std::pair<std::string, std::string>>>();
    {
        std::lock_guard<std::mutex> hold(CandidateDeletePList->mutex());
        for (CandidateDeletePList->GoTop(); !CandidateDeletePList->NoData(); CandidateDeletePList->GoNext()) {
            const PKTCVN2_PrinterItem* c = CandidateDeletePList->Get_Current();
            probes->emplace_back(c->Get_IP_Addr(), c->Get_MAC_Addr());
        }
        // Both counters are set before any worker starts. A reset after that could wipe out a
        // finished probe, and the counters would then never match again.
        CandidateDeleteDeviceNum = static_cast<std::int32_t>(probes->size());
        FinishDeleteThreadNum = 0;
    }
    auto next = std::make_shared<std::atomic<std::size_t>>(0);
    // Three candidates get three threads, twenty get eight.
    const std::size_t workers = std::min<std::size_t>(probes->size(), kZrnpProbeThreads);
    std::size_t started = 0;
    for (; started < workers; ++started) {
        // Tracked, not detached: the search waits for its probes before it ends.
        try {
            mProbes.emplace_back([this, probes, next] {
                // Each fetch_add hands out an index once. With 10 probes the threads share 0 to 9,
                // and a thread that draws 10 or more ends. The captured shared pointers keep the
                // work list alive after this method returns.
                for (std::size_t i; (i = next->fetch_add(1)) < probes->size();)
                    deletePrinterItem((*probes)[i].first, (*probes)[i].second);
            });
        } catch (const std::system_error&) {
            // The threads already started take over the whole work list, so fewer workers only
            // make the round slower.
            break;
        }
    }
    // Without any worker no probe runs: each counts as finished, so the next pass can start anew.
    if (started == 0) FinishDeleteThreadNum = static_cast<std::int32_t>(probes->size());
}

void PKTCVN2_ZRNP_Search::deletePrinterItem(const std::string& ip, const std::string& mac) {
    const int s = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (s >= 0) {
        std::vector<char> text(4096, 0);
        PKTCVN2_ZRNP_Transfer transfer;
        const std::int32_t result =
            transfer.GetDeviceID_SA(s, ip.c_str(), text.data(), static_cast<std::uint32_t>(text.size()));
        ::close(s);
        // Only -1 removes the device; one that answers with an error stays listed. If no socket
        // can be had, the device stays too.
        if (result == -1) {
            bool removed = false;
            {
                std::lock_guard<std::mutex> hold(pList->mutex());
                // By MAC: another device may have taken the address meanwhile.
                PKTCVN2_PrinterItem* gone = findByMAC(*pList, mac);
                // The address must still be the probed one: a device that moved during the probe
                // is alive elsewhere and stays.
                if (gone && gone->Get_IP_Addr() == ip) {
                    removeItem(*pList, gone);
                    removed = true;
                }
            }
            if (removed) publish();
        }
    }
    // Reached on every path, with or without a removal, because one uncounted probe would block
    // all later rounds.
    ++FinishDeleteThreadNum;
}

void PKTCVN2_ZRNP_Search::postNotifictionToDeviceManager() { publish(); }

// Walks the list's shared cursor, so even this read needs the lock.
std::vector<PKTCVN2_DeviceInfo> PKTCVN2_ZRNP_Search::recordsLocked() {
    std::vector<PKTCVN2_DeviceInfo> records;
    for (pList->GoTop(); !pList->NoData(); pList->GoNext()) {
        const PKTCVN2_PrinterItem* item = pList->Get_Current();
        PKTCVN2_DeviceInfo info;
        info.initWithDeviceName(item->Get_product(), std::nullopt, item->Get_MAC_Addr(), item->Get_IP_Addr(), 0,
                                std::nullopt);
        if (item->Get_NOPUSH() == 1) info.setNoPushScan(1);
        info.setConnect(1);
        records.push_back(std::move(info));
    }
    return records;
}

void PKTCVN2_ZRNP_Search::publish() {
    // Probes and the search thread may publish at once: records are built and posted in one
    // order, so the last post always carries the newest list.
    std::lock_guard<std::mutex> order(mPost_mutex);
    std::vector<PKTCVN2_DeviceInfo> records;
    {
        std::lock_guard<std::mutex> hold(pList->mutex());
        records = recordsLocked();
    }
    {
        std::lock_guard<std::mutex> hold(mZRNPDeviceList_mutex);
        mZRNPDeviceList = std::move(records);
    }
    // The records' lock is free again, so an observer can fetch them. The posting lock is still
    // held: an observer running inside this call must not cause another publish on the same
    // thread.
    ns::NotificationCenter::defaultCenter().post(kZRNPDeviceNotification, this);
}

void PKTCVN2_ZRNP_Search::joinProbes() {
    for (std::thread& probe : mProbes)
        if (probe.joinable()) probe.join();
    // Only after the joins, since destroying a joinable std::thread ends the program.
    mProbes.clear();
}
