/*
 * Runs one discovery pass over UDP. Each target, either a configured address or an interface's
 * broadcast address and the multicast group, gets a thread that sends one discover and listens for
 * a limited time. An accepted reply that passes the pass's QueryGate starts a further thread,
 * which asks that device for its id and puts a finished record into the found list under the
 * list's mutex. The outer thread list keeps the gate alive for all of them, and a discover thread
 * releases its query threads before it reports its own end. Stop requests are checked between the
 * steps, and refused devices are logged once through DropLog.
 */
#include "selector/discovery/zrnp_discover.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <syslog.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <utility>
#include <vector>

#include "platform/net/interface_list.h"
#include "selector/common/PKTCVN2_ServiceAttribute.h"
#include "selector/common/PKTCVN2_ZRNP_Transfer.h"
#include "selector/common/zrnp_packet.h"
#include "selector/common/zrnp_transport.h"

namespace {

using Clock = std::chrono::steady_clock;

// Guards logger, which may be replaced while discovery threads are logging.
std::mutex loggerLock;
std::function<void(const std::string&)> logger;

std::string dotted(const std::uint8_t ip[4]) {
    return std::to_string(ip[0]) + "." + std::to_string(ip[1]) + "." + std::to_string(ip[2]) + "." +
           std::to_string(ip[3]);
}

// Admission of device queries within one pass: each (MAC, IP) once, a bounded number at a time,
// a few devices per address and a bounded number in all. A host flooding valid replies would
// otherwise start threads without bound.
class QueryGate {
public:
    // True means that a running slot is taken, which the caller must see released by exactly one
    // done(). The key is the 6 MAC bytes followed by the 4 address bytes, so one MAC at two
    // addresses counts as two devices. A refusal for too many running queries is not remembered: a
    // later reply from that device in the same pass can still be admitted.
    bool admit(const std::uint8_t mac[6], const std::uint8_t ip[4]) {
        std::array<std::uint8_t, 10> key{};
        std::memcpy(key.data(), mac, 6);
        std::memcpy(key.data() + 6, ip, 4);
        std::uint32_t address;
        std::memcpy(&address, ip, 4);
        std::lock_guard<std::mutex> hold(lock_);
        if (running_ >= kZrnpMaxQueriesPerPass || seen_.count(key)) return false;
        if (perAddress_[address] >= kZrnpMaxDevicesPerAddress) {
            discoveryDrops().tooManyAt(dotted(ip));
            return false;
        }
        if (static_cast<int>(seen_.size()) >= kZrnpMaxDevices) {
            discoveryDrops().listFull();
            return false;
        }
        // Recorded at admission and kept when the query ends, so a device whose query failed is
        // not asked again in this pass.
        seen_.insert(key);
        ++perAddress_[address];
        ++running_;
        return true;
    }
    // Frees a slot only; the device stays counted against the per-address and total limits.
    void done() {
        std::lock_guard<std::mutex> hold(lock_);
        --running_;
    }

private:
    std::mutex lock_;
    std::set<std::array<std::uint8_t, 10>> seen_;
    std::map<std::uint32_t, int> perAddress_;  // at most kZrnpMaxDevices entries
    int running_ = 0;
};

// Input of one discover thread, stored in its thread item. The socket is -1 while none is open,
// and queries points to a list owned by zrnpDiscoverThread, valid only while that function runs.
struct DiscoverInput {
    PKTCVN2_PrinterList* list;
    in_addr target;         // network order
    std::uint32_t netmask;  // host order
    std::uint32_t subnet;   // host order
    int socket;
    PKTCVN2_THREAD_LIST* queries;
    QueryGate* gate;
};

// Input of one query thread. The MAC and address are copies, because the listener reuses its own
// arrays for the next reply.
struct QueryInput {
    PKTCVN2_PrinterList* list;
    std::uint8_t mac[6];
    std::uint8_t ip[4];
    int socket;
    QueryGate* gate;
};

Clock::duration scaledMs(int ms) { return zrnp::scaled(std::chrono::milliseconds(ms)); }

// Resetting to -1 makes a second call harmless. The threads close again at their end, and by then
// the old number could belong to another descriptor.
void closeSocket(int& socket) {
    if (socket >= 0) ::close(socket);
    socket = -1;
}

int openSocket() {
    const int s = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    return s;
}

// Waits up to `step` for the socket: 1 readable, 0 nothing, -1 error or activity without data.
int waitForReply(int socket, Clock::duration step) {
    // ppoll takes nanoseconds, so a step below one millisecond is not rounded to zero. A step of
    // 1.5 s splits into 1 s and 500000000 ns.
    pollfd entry{socket, POLLIN, 0};
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(step).count();
    const timespec timeout{static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
    const int n = ::ppoll(&entry, 1, &timeout, nullptr);
    // A wait cut short by a signal counts as nothing received, so the listener goes on to check
    // its window and the stop request.
    if (n < 0) return errno == EINTR ? 0 : -1;
    if (n == 0) return 0;
    return (entry.revents & POLLIN) ? 1 : -1;
}

// The result tells whether the gate admitted the device, not whether its thread started.
bool startQuery(DiscoverInput& in, const std::uint8_t mac[6], const std::uint8_t ip[4]) {
    if (!in.gate->admit(mac, ip)) return false;
    // The list stays locked until the item is filled in and started.
    in.queries->Lock();
    PKTCVN2_THREAD_ITEM* query = in.queries->addItem(sizeof(QueryInput));
    QueryInput* q = query->input<QueryInput>();
    q->list = in.list;
    std::memcpy(q->mac, mac, 6);
    std::memcpy(q->ip, ip, 4);
    q->socket = -1;
    q->gate = in.gate;
    // A thread that did not start will never call done(), so the slot is given back here.
    if (query->Start(zrnpDeviceQueryThread) != 0) in.gate->done();
    in.queries->UnLock();
    return true;
}

// The listening of step 4: false when the thread was asked to stop.
bool listen(DiscoverInput& in) {
    // The window runs from here, right after the discover was sent, and replies do not extend it.
    const Clock::time_point sent = Clock::now();
    std::vector<std::uint8_t> datagram(kZrnpDiscoverReceiveBytes);
    for (;;) {
        // Checked before each wait, so a stop request is noticed within about one listen step.
        if (zrnp::stopRequested()) return false;
        const int ready = waitForReply(in.socket, scaledMs(kZrnpListenStepMs));
        if (ready < 0) return true;
        if (ready == 0) {
            if (Clock::now() - sent > scaledMs(kZrnpListenWindowMs)) return true;
            continue;
        }
        sockaddr_in from{};
        const ssize_t n = zrnpRecvFrom(in.socket, datagram.data(), datagram.size(), &from);
        // Readiness does not guarantee a datagram, so these errors lead back to the wait. Any
        // other error ends the listening but is not a stop: the queries already started still run
        // to their end.
        if (n < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) continue;
            return true;
        }
        std::uint8_t mac[6], ip[4];
        if (zrnpAcceptDiscoverReply(datagram.data(), static_cast<std::size_t>(n), from, in.netmask, in.subnet, mac, ip))
            startQuery(in, mac, ip);
        // A steady stream of datagrams must not hold the window open for ever.
        if (Clock::now() - sent > scaledMs(kZrnpListenWindowMs)) return true;
    }
}

// Sleeps, ending early on a stop request; false when stopped.
bool pause(Clock::duration d) {
    const Clock::time_point until = Clock::now() + d;
    while (Clock::now() < until) {
        if (zrnp::stopRequested()) return false;
        // Slices of at most 10 ms bound the delay of a stop: a pause of 25 ms sleeps about 10, 10
        // and 5 ms.
        std::this_thread::sleep_for(std::min<Clock::duration>(until - Clock::now(), std::chrono::milliseconds(10)));
    }
    return true;
}

// A short send counts as a failure, like an error.
bool sendDiscover(int socket, const in_addr& target) {
    ZRNP_Header request = zrnpPlainRequest(kZrnpDiscover);
    const sockaddr_in to = zrnp::zrnpAddress(target);
    return zrnpSendTo(socket, &request, sizeof request, to) == static_cast<ssize_t>(sizeof request);
}

// The discovery's socket work (steps 2 to 5); false when stopped.
bool discover(DiscoverInput& in) {
    // Failures return true as well, because false is reserved for a stop. The thread then ends as
    // finished without having found anything.
    in.socket = openSocket();
    if (in.socket < 0) return true;
    const int on = 1;
    // Non-blocking mode keeps a receive from hanging past the window when poll reported data that
    // is then gone. Without SO_BROADCAST the system refuses to send to a broadcast address.
    const int flags = ::fcntl(in.socket, F_GETFL, 0);
    if (flags < 0 || ::fcntl(in.socket, F_SETFL, flags | O_NONBLOCK) != 0 ||
        ::setsockopt(in.socket, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0 || !sendDiscover(in.socket, in.target)) {
        closeSocket(in.socket);
        return true;
    }
    const bool listened = listen(in);
    closeSocket(in.socket);
    return listened && pause(scaledMs(kZrnpAfterListenMs));
}

void addFound(PKTCVN2_PrinterList& list, const PKTCVN2_PrinterItem& found) {
    // Held over search, removal and insertion, so that two queries can't both miss an entry and
    // add it twice.
    std::lock_guard<std::mutex> hold(list.mutex());
    if (PKTCVN2_PrinterItem* same = list.Find(found)) {
        same->Lock();
        same->Touch();
        same->UnLock();
        return;
    }
    // The device's address or model changed within the pass: its entry is replaced.
    if (PKTCVN2_PrinterItem* moved = list.FindMAC(found)) {
        // Delete works on the list's current position, so the position is first moved to the entry
        // that FindMAC returned. The loop ends right after, as moved must not be used any more.
        for (list.GoTop(); !list.NoData(); list.GoNext())
            if (list.Get_Current() == moved) {
                list.Delete();
                break;
            }
    }
    PKTCVN2_PrinterItem* added = list.Add();
    added->Lock();
    added->Copy(found);
    added->Set_soj(found.Get_soj());
    added->Touch();
    added->UnLock();
}

// Steps 2 to 6 of a query: the device id, then the service attribute where offered.
void query(QueryInput& in) {
    // Built up locally and added only when complete: a failure of the id request or a stop before
    // that leaves the list as it was.
    PKTCVN2_PrinterItem item;
    item.Set_MAC_Addr_UC6(in.mac);
    item.Set_IP_Addr_UC4(in.ip);
    in.socket = openSocket();
    if (in.socket < 0) return;
    std::vector<char> text(4096, 0);
    PKTCVN2_ZRNP_Transfer transfer;
    if (transfer.GetDeviceID_SA(in.socket, item.Get_IP_Addr().c_str(), text.data(),
                                static_cast<std::uint32_t>(text.size())) != 0)
        return;
    if (zrnp::stopRequested()) return;
    // Ends at the first zero byte in the buffer, not at its full size.
    const std::string_view id(text.data());
    std::string value;
    transfer.findTag_2_Key(id, kDeviceIdModelKey, kDeviceIdModelKey2, value);
    item.Set_product(value);
    transfer.findTag_2_Key(id, kDeviceIdMakerKey, kDeviceIdMakerKey2, value);
    item.Set_manufacturer(value);
    transfer.findTag(id, kDeviceIdServicesKey, value);
    item.Set_soj(value);
    // Only a device whose services contain the mark is sent the second request. If that request
    // fails, the device is still listed, just without the no-push flag.
    if (value.find(kDeviceIdServiceAttributeMark) != std::string::npos) {
        PKTCVN2_ServiceAttribute attribute;
        std::uint8_t noPush = 0;
        if (attribute.isNoNWPushScanDevice(in.socket, item.Get_IP_Addr().c_str(), &noPush) == 0 && noPush)
            item.Set_NOPUSH(1);
        if (zrnp::stopRequested()) return;
    }
    if (item.Make_ZRNP() != 0) return;
    addFound(*in.list, item);
}

}  // namespace

// An empty function sends the lines to syslog again.
void setDiscoveryLogger(std::function<void(const std::string&)> l) {
    std::lock_guard<std::mutex> hold(loggerLock);
    logger = std::move(l);
}

void discoveryLog(const std::string& line) {
    {
        // The lock is held during the call, so a logger must not call discoveryLog or
        // setDiscoveryLogger itself: the mutex is not recursive.
        std::lock_guard<std::mutex> hold(loggerLock);
        if (logger) {
            logger(line);
            return;
        }
    }
    ::syslog(LOG_WARNING, "%s", line.c_str());
}

// One log for the whole process, so later passes do not repeat a line until reset() is called.
DropLog& discoveryDrops() {
    static DropLog drops;
    return drops;
}

void DropLog::reset() {
    std::lock_guard<std::mutex> hold(lock_);
    addresses_.clear();
    full_ = addressesFull_ = false;
}

// Names each address once. When kZrnpMaxDevices addresses are stored, one general line follows and
// then silence, which bounds both the set and the output.
void DropLog::tooManyAt(const std::string& ip) {
    std::unique_lock<std::mutex> hold(lock_);
    if (addresses_.count(ip)) return;
    if (addresses_.size() >= static_cast<std::size_t>(kZrnpMaxDevices)) {
        if (addressesFull_) return;
        addressesFull_ = true;
        hold.unlock();
        discoveryLog("ZRNP search: more addresses answer with too many devices; they are no longer named");
        return;
    }
    // Stored before the lock is released, so two threads reporting the same address write one
    // line. Logging happens after the release, so a slow logger does not hold lock_.
    addresses_.insert(ip);
    hold.unlock();
    discoveryLog("ZRNP search: " + ip + " answers for more than " + std::to_string(kZrnpMaxDevicesPerAddress) +
                 " devices; the others are not listed");
}

void DropLog::listFull() {
    std::unique_lock<std::mutex> hold(lock_);
    if (full_) return;
    full_ = true;
    hold.unlock();
    discoveryLog("ZRNP search: " + std::to_string(kZrnpMaxDevices) +
                 " devices are listed; further devices are not listed");
}

bool zrnpAcceptDiscoverReply(const std::uint8_t* datagram, std::size_t received, const sockaddr_in& from,
                             std::uint32_t netmask, std::uint32_t subnet, std::uint8_t mac[6], std::uint8_t ip[4]) {
    // Comes first because the reads at fixed offsets below rely on this minimum size.
    if (!datagram || received < kZrnpDiscoverReplySize) return false;
    ZRNP_Header header;
    std::memcpy(&header, datagram, sizeof header);
    // The sizes must match exactly, so both a truncated datagram and one with trailing bytes are
    // refused.
    if (static_cast<std::size_t>(header.length) + sizeof header != received) return false;
    if (header.command != (kZrnpReplyBit | zrnpRequestWord(kZrnpDiscover))) return false;
    if (header.sequence != 0 || header.session != 0) return false;
    // Copied out byte by byte because the buffer gives no alignment for wider reads.
    std::uint16_t hardware, protocol;
    std::memcpy(&hardware, datagram + 16, 2);
    std::memcpy(&protocol, datagram + 18, 2);
    if (hardware != 1 || protocol != 0x0800 || datagram[20] != 6 || datagram[21] != 4) return false;
    std::uint32_t address;  // network order
    std::memcpy(&address, datagram + kZrnpDiscoverAddressOffset, 4);
    if ((ntohl(address) & netmask) != subnet) return false;
    // Both sides are in network order. A device can only report the address it sends from, which
    // also gives the gate's per-address limit its meaning.
    if (from.sin_family != AF_INET || from.sin_addr.s_addr != address) return false;
    std::memcpy(mac, datagram + kZrnpDiscoverMacOffset, 6);
    std::memcpy(ip, datagram + kZrnpDiscoverAddressOffset, 4);
    return true;
}

void zrnpDiscoverThread(PKTCVN2_THREAD_ITEM* item) {
    item->markRunning();
    DiscoverInput& in = *item->input<DiscoverInput>();
    auto queries = std::make_unique<PKTCVN2_THREAD_LIST>();
    in.queries = queries.get();
    bool stopped = zrnp::stopRequested() || !discover(in);
    // Step 6: wait for the device queries, unless asked to stop (releasing the list stops them).
    while (!stopped && !queries->AllOver()) stopped = zrnp::stopRequested();
    closeSocket(in.socket);
    // The query threads use the found list and the gate, so they are released before this item is
    // marked as ended.
    queries.reset();
    in.queries = nullptr;
    item->markEnded(stopped ? kThreadCancelled : kThreadFinished);
}

// query() returns from many places, so the socket and the slot are released here for all of them.
// The gate is used for the last time before markEnded, while the item still counts as running.
void zrnpDeviceQueryThread(PKTCVN2_THREAD_ITEM* item) {
    item->markRunning();
    QueryInput& in = *item->input<QueryInput>();
    query(in);
    closeSocket(in.socket);
    in.gate->done();
    item->markEnded(zrnp::stopRequested() ? kThreadCancelled : kThreadFinished);
}

namespace {

void startDiscovery(PKTCVN2_PrinterList* found, PKTCVN2_THREAD_LIST* threads, QueryGate* gate, in_addr target,
                    std::uint32_t netmask, std::uint32_t subnet) {
    threads->Lock();
    PKTCVN2_THREAD_ITEM* item = threads->addItem(sizeof(DiscoverInput));
    DiscoverInput* in = item->input<DiscoverInput>();
    in->list = found;
    in->target = target;
    in->netmask = netmask;
    in->subnet = subnet;
    in->socket = -1;
    in->queries = nullptr;
    in->gate = gate;
    item->Start(zrnpDiscoverThread);
    threads->UnLock();
}

}  // namespace

// A result of -1 does not mean that nothing was started. When the interface walk reports an error,
// threads for the interfaces that did qualify are already running, and the caller still has to
// deal with them.
int zrnpStartDiscoverThreads(PKTCVN2_PrinterList* found, PKTCVN2_THREAD_LIST* threads) {
    if (!found || !threads) return -1;
    auto gate = std::make_shared<QueryGate>();
    // The thread inputs hold plain pointers to the gate; this reference keeps it alive along with
    // the list.
    threads->shared = gate;
    const zrnp::TransportSetting setting = zrnp::transportSetting();
    if (!setting.targets.empty()) {
        // Configured targets stand in for the interfaces and the group.
        for (const in_addr& target : setting.targets) startDiscovery(found, threads, gate.get(), target, 0, 0);
        return 0;
    }
    const std::shared_ptr<net::InterfaceList> provider = net::interfaceList();
    std::vector<net::InterfaceEntry> entries;
    if (!provider->entries(entries)) return -1;
    std::vector<net::QualifiedInterface> qualified;
    const int walked = net::qualifyInterfaces(entries, qualified);
    for (const net::QualifiedInterface& i : qualified) {
        const std::uint32_t netmask = ntohl(i.netmask.s_addr);
        startDiscovery(found, threads, gate.get(), i.broadcast, netmask, netmask & ntohl(i.broadcast.s_addr));
    }
    if (walked != 0) return -1;
    // Replies to the group may come from any subnet, so mask and subnet are 0 and the subnet test
    // passes them all.
    startDiscovery(found, threads, gate.get(), provider->multicastGroup(), 0, 0);
    return 0;
}

std::int32_t PKTCVN2_WrapMakePrinerList::MakePrinterList(PKTCVN2_PrinterList* found, PKTCVN2_THREAD_LIST* threads) {
    return zrnpStartDiscoverThreads(found, threads);
}
