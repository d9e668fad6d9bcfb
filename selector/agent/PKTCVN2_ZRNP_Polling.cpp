/*
 * Polls one scanner on a thread of its own and, when the scanner reports an event, writes a
 * hand-over file and starts the scanning application. Each cycle first confirms the scanner's
 * address, then sends the request that the notify state calls for; the status of the reply chooses
 * the next state and the pause. The normal path runs from inquire through register to polling, and
 * a restart status or a failure leads back to inquire. The owner sets the polling information
 * before it starts the thread, and ends the thread through a stop flag that the pauses keep
 * checking.
 */
#include "selector/agent/PKTCVN2_ZRNP_Polling.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "devices/lld/opening/handover_files.h"
#include "platform/ns/notification_center.h"
#include "platform/sys/sys.h"
#include "selector/agent/rmps_writer.h"
#include "selector/agent/scanning_app_registry.h"
#include "selector/common/zrnp_transport.h"
#include "selector/discovery/zrnp_discover.h"

namespace {

// Copies the bytes, since `at` need not be aligned for the type. The bytes are not swapped: the
// reply's fields are taken in the host's order.
std::uint16_t hostU16(const std::uint8_t* at) {
    std::uint16_t v;
    std::memcpy(&v, at, sizeof v);
    return v;
}
std::uint32_t hostU32(const std::uint8_t* at) {
    std::uint32_t v;
    std::memcpy(&v, at, sizeof v);
    return v;
}

// UTF-8 to UTF-16 code units; a byte that starts no valid sequence becomes U+FFFD.
std::vector<std::uint16_t> utf16Of(const std::string& text) {
    std::vector<std::uint16_t> units;
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        // The lead byte gives the length: 0xC3 >> 5 is 6, so two bytes. A continuation byte or an
        // impossible lead byte gives 0 and is replaced.
        std::size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        std::uint32_t code = 0xFFFD;
        if (n != 0 && i + n <= text.size()) {
            // The mask keeps the payload bits of the lead byte: 0x1F for two bytes, 0x0F for
            // three, 0x07 for four. C3 A9 gives 3, then (3 << 6) | 0x29 = 0xE9.
            std::uint32_t v = n == 1 ? c : c & (0x7F >> n);
            bool ok = true;
            for (std::size_t k = 1; k < n && ok; ++k) {
                const auto cc = static_cast<unsigned char>(text[i + k]);
                ok = (cc >> 6) == 0x2;
                v = (v << 6) | (cc & 0x3F);
            }
            // The smallest code each length may carry, indexed by length. It refuses overlong
            // forms: C0 80 decodes to 0, which is below 0x80.
            static constexpr std::uint32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
            if (ok && v >= kMin[n] && !(v >= 0xD800 && v <= 0xDFFF) && v <= 0x10FFFF)
                code = v;
            else
                n = 1;
        } else {
            // Moves on by one byte only, so a valid character right behind a broken one is not
            // lost. E2 82 at the end of the text gives two replacement characters.
            n = 1;
        }
        i += n;
        // Codes above the 16-bit range become a surrogate pair: 0x1F600 less 0x10000 is 0xF600,
        // which gives 0xD83D and 0xDE00.
        if (code >= 0x10000) {
            code -= 0x10000;
            units.push_back(static_cast<std::uint16_t>(0xD800 | (code >> 10)));
            units.push_back(static_cast<std::uint16_t>(0xDC00 | (code & 0x3FF)));
        } else {
            units.push_back(static_cast<std::uint16_t>(code));
        }
    }
    return units;
}

std::string macText(const std::uint8_t mac[6]) {
    char text[32];
    std::snprintf(text, sizeof text, "%02x.%02x.%02x.%02x.%02x.%02x", mac[0], mac[1], mac[2], mac[3], mac[4], mac[5]);
    return text;
}

// The sizes are compared first, since std::equal reads as many characters of `b` as `a` has. The
// casts are needed because std::tolower is undefined for negative values.
bool equalIgnoringCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

void pause(std::chrono::steady_clock::duration d) { std::this_thread::sleep_for(zrnp::scaled(d)); }

}  // namespace

// Writes the name as UTF-16 with the high byte first, whatever the host's order: "A" becomes 00
// 41. Clearing the field first leaves zeros behind a short name; a long one is cut at
// kNotifyHostNameUnits, which must fit the field at two bytes a unit.
void buildHostNameField(const std::string& utf8, std::uint8_t field[kZrnpHostNameBytes]) {
    std::memset(field, 0, kZrnpHostNameBytes);
    std::vector<std::uint16_t> units = utf16Of(utf8);
    if (units.size() > kNotifyHostNameUnits) {
        units.resize(kNotifyHostNameUnits);
        // A high surrogate without its pair would be no character at all.
        if (units.back() >= 0xD800 && units.back() <= 0xDBFF) units.pop_back();
    }
    for (std::size_t i = 0; i < units.size(); ++i) {
        field[2 * i] = static_cast<std::uint8_t>(units[i] >> 8);
        field[2 * i + 1] = static_cast<std::uint8_t>(units[i]);
    }
}

// Reads the fixed fields of a reply, or gives nothing when the reply is too short or its length
// field points past the received bytes. The result does not own its data: `interruptData` points
// into `reply` and is good only as long as that buffer is unchanged.
std::optional<NotifyReply> readNotifyReply(const std::uint8_t* reply, std::size_t received) {
    if (!reply || received < kZrnpNotifyReplyInterruptOffset) return std::nullopt;
    NotifyReply read;
    read.status = hostU16(reply + 18);
    read.stamp = hostU32(reply + 20);
    read.interruptLength = hostU32(reply + 24);
    // The length is the device's: its data must lie inside the datagram (a 64-bit sum).
    if (std::uint64_t{kZrnpNotifyReplyInterruptOffset} + read.interruptLength > received) return std::nullopt;
    read.interruptData = reply + kZrnpNotifyReplyInterruptOffset;
    return read;
}

PKTCVN2_ZRNP_Polling::PKTCVN2_ZRNP_Polling() : mClock([] { return std::time(nullptr); }) {}

// The thread works on this object's members, so it has to be over before they go; destroying a
// std::thread that is still joinable would also end the program.
PKTCVN2_ZRNP_Polling::~PKTCVN2_ZRNP_Polling() { deletePollingThread(); }

// A missing value leaves the field as it was; in particular a Bonjour name, once given, stays, and
// with it the search by name. Call this before detatchPollingThread(): apart from the address, the
// fields are written without a lock and the polling thread reads them.
void PKTCVN2_ZRNP_Polling::setPollingInfo(const std::optional<std::string>& bonjourName,
                                          const std::optional<std::string>& ip,
                                          const std::optional<std::string>& latestAccess,
                                          const std::optional<std::string>& mac,
                                          const std::optional<std::string>& model) {
    if (bonjourName) {
        mBonjourName = bonjourName;
        mBonjourSearch = true;
    }
    if (ip) setIP(*ip);
    if (latestAccess) mLatestAccess = latestAccess;
    if (mac) mMAC = mac;
    if (model) mMDL = model;
}

void PKTCVN2_ZRNP_Polling::setBonjourNames(const std::vector<std::string>& names) {
    std::lock_guard<std::mutex> guard(mBonjourNames_mutex);
    mBonjourNames = names;
}

std::vector<std::string> PKTCVN2_ZRNP_Polling::bonjourNames() const {
    std::lock_guard<std::mutex> guard(mBonjourNames_mutex);
    return mBonjourNames;
}

// An empty function brings back the system clock. The polling thread calls the clock without a
// lock, so set it before the thread starts.
void PKTCVN2_ZRNP_Polling::setClock(std::function<std::time_t()> clock) {
    mClock = clock ? std::move(clock) : [] { return std::time(nullptr); };
}

// Returns a copy, so a caller can use its text during a whole transfer while setIP() stores
// another address.
std::string PKTCVN2_ZRNP_Polling::currentIP() const {
    std::lock_guard<std::mutex> guard(mIP_mutex);
    return mIP;
}

void PKTCVN2_ZRNP_Polling::setIP(const std::string& ip) {
    std::lock_guard<std::mutex> guard(mIP_mutex);
    mIP = ip;
}

// Starts the thread unless it is still running. A thread that ended by itself, for instance after
// a stop status from the scanner, is still joinable and is joined first.
void PKTCVN2_ZRNP_Polling::detatchPollingThread() {
    if (mThread.joinable()) {
        if (mThreadStatus.load() != 2) return;  // still running
        mThread.join();
    }
    // Both are reset before the new thread exists. With the old status 2 left in place, a second
    // call right away would take the new thread for an ended one and block in join().
    mStopFlg.store(false);
    mThreadStatus.store(0);
    mThread = std::thread([this] { startPolling(); });
}

// Sets the stop flag and waits until the thread reports its end; without a thread it does nothing,
// so it may be called twice. It must not be called on the polling thread, which would then wait
// for itself.
void PKTCVN2_ZRNP_Polling::deletePollingThread() {
    if (!mThread.joinable()) return;
    mStopFlg.store(true);
    while (mThreadStatus.load() != 2) std::this_thread::sleep_for(std::chrono::milliseconds(kStopWaitStepMs));
    mThread.join();
}

// The body of the thread: status 1 while it runs, 2 as its last step, which the two methods above
// rely on.
void PKTCVN2_ZRNP_Polling::startPolling() {
    mThreadStatus.store(1);
    mNotifyState.store(kStateInquire);
    int output = 0;
    int socket = -1;
    // Without a user or computer name there is nothing to register with, so no socket is opened
    // and the thread ends at once.
    if (renewComptureName(&output) == 1) socket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (socket >= 0) {
        std::uint16_t last = 0;
        // A scanner that answers at once in a state we do not expect must not be asked back to
        // back: cycles to one device start at least a second apart.
        auto previous = std::chrono::steady_clock::time_point::min();
        while (!mStopFlg.load()) {
            const auto next = previous + zrnp::scaled(std::chrono::seconds(kMinCycleSeconds));
            // Waits in short steps so that a stop request is noticed soon. If the time passes
            // between the test and the subtraction, the wait is negative and sleep_for returns at
            // once.
            while (!mStopFlg.load() && std::chrono::steady_clock::now() < next)
                std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(
                    next - std::chrono::steady_clock::now(), std::chrono::milliseconds(kStopWaitStepMs)));
            if (mStopFlg.load()) break;
            // Taken before the cycle, so the distance counts from start to start: a cycle that
            // lasted longer is followed by the next without a wait.
            previous = std::chrono::steady_clock::now();
            last = pollingMain(socket);
        }
        // Takes back the registration on the way out. In the inquire and register states there is
        // none to take back, and after a cycle with a result other than 0 no cancel is sent.
        const std::uint32_t state = mNotifyState.load();
        if (last == 0 && (state == kStatePolling || state == kStateUpdate || state == kStateEventWaiting))
            notify_Cancel(socket, 0);
        ::close(socket);
    }
    mThreadStatus.store(2);
}

// Sleeps in steps of one second, scaled by pause(), so a stop request cuts a long pause short
// after the current step.
void PKTCVN2_ZRNP_Polling::sleep(int seconds) {
    for (int i = 0; i < seconds; ++i) {
        if (mStopFlg.load()) return;
        pause(std::chrono::seconds(1));
    }
}

// Returns 0 when the user or computer name is empty and leaves `output` alone. Otherwise it
// returns 1, and `output` says what happened: 0 the computer name is unchanged, 1 it changed, 2 it
// was set for the first time. pollingMain() registers anew for 1.
int PKTCVN2_ZRNP_Polling::renewComptureName(int* output) {
    const std::string user = sys::userName();
    const std::string computer = sys::computerName();
    if (user.empty() || computer.empty()) return 0;
    if (mHostName && *mHostName == computer) {
        if (output) *output = 0;
        return 1;
    }
    if (output) *output = mHostName ? 1 : 2;
    mHostName = computer;
    buildHostNameField(user + "  " + computer, mCName);
    return 1;
}

// Local time as one run of digits: 14 characters for a four-digit year. tm_year counts from 1900
// and tm_mon from 0, hence the additions.
std::optional<std::string> PKTCVN2_ZRNP_Polling::getCurDateTimeString2() const {
    const std::time_t now = mClock();
    std::tm local{};
    if (!::localtime_r(&now, &local)) return std::nullopt;
    char text[32];
    std::snprintf(text, sizeof text, "%d%02d%02d%02d%02d%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                  local.tm_hour, local.tm_min, local.tm_sec);
    return std::string(text);
}

// Sends one notify request and waits for its reply. False means that the transfer failed or the
// reply did not hold together, and `read` is then left alone. On success `read` points into
// `reply`, which the next call with the same buffer overwrites. `hostName` and `interruptData` may
// be null and then go out as zeros; `applicationInfo` may be null when its length is 0.
bool PKTCVN2_ZRNP_Polling::exchange(int socket, std::uint16_t subCommand, std::uint32_t stamp,
                                    const std::uint8_t* hostName,
                                    const std::uint8_t interruptData[kZrnpNotifyInterruptLength],
                                    const std::uint8_t* applicationInfo, std::uint32_t applicationInfoLength,
                                    std::vector<std::uint8_t>& reply, NotifyReply& read) {
    std::vector<std::uint8_t> request(sizeof(ZRNP_NotifyPacket) + applicationInfoLength, 0);
    ZRNP_NotifyPacket packet{};
    packet.header.magic = kZrnpMagic;
    packet.header.command = kZrnpNotifyWord;
    packet.header.sequence = ++mPacketID;
    // Counts the bytes after the header. The size of the reply is worked out the other way round
    // below, as header plus length.
    packet.header.length = static_cast<std::uint32_t>(request.size() - sizeof(ZRNP_Header));
    packet.subCommand = subCommand;
    packet.stamp = stamp;
    if (hostName) std::memcpy(packet.hostName, hostName, kZrnpHostNameBytes);
    packet.interruptLength = kZrnpNotifyInterruptLength;
    if (interruptData) std::memcpy(packet.interruptData, interruptData, kZrnpNotifyInterruptLength);
    packet.applicationInfoLength = applicationInfoLength;
    std::memcpy(request.data(), &packet, sizeof packet);
    if (applicationInfoLength) std::memcpy(request.data() + sizeof packet, applicationInfo, applicationInfoLength);

    reply.assign(kNotifyReplyBufferSize, 0);
    const std::string ip = currentIP();
    const std::int32_t r =
        mTransfer.GetNotify_SA(socket, ip.c_str(), request.data(), static_cast<std::uint32_t>(request.size()),
                               reply.data(), static_cast<std::uint32_t>(reply.size()), 1);
    if (r != 0) return false;
    // An accepted reply's length field agrees with the datagram received.
    ZRNP_Header header;
    std::memcpy(&header, reply.data(), sizeof header);
    const std::uint64_t received = std::uint64_t{sizeof header} + header.length;
    if (received > reply.size()) return false;
    const auto parsed = readNotifyReply(reply.data(), static_cast<std::size_t>(received));
    if (!parsed) return false;
    read = *parsed;
    return true;
}

// The request with this computer's name and empty interrupt data that most steps use. It returns
// the scanner's status, or kNotifyFailed when no usable reply came; `out` is then not written.
std::uint16_t PKTCVN2_ZRNP_Polling::simpleNotify(int socket, std::uint16_t subCommand, std::uint32_t stamp,
                                                 const std::uint8_t* appInfo, std::uint32_t appInfoLength,
                                                 NotifyReply* out) {
    const std::uint8_t zero[kZrnpNotifyInterruptLength] = {};
    NotifyReply read;
    // The reply stays in mReply: read.interruptData points into it until the next exchange.
    if (!exchange(socket, subCommand, stamp, mCName, zero, appInfo, appInfoLength, mReply, read)) return kNotifyFailed;
    if (out) *out = read;
    return read.status;
}

// Sent without a stamp, as the scanner gives one only at registration. A status other than these
// two leaves the state alone, and pollingMain() chooses the pause.
std::uint16_t PKTCVN2_ZRNP_Polling::notify_Inquire(int socket) {
    const std::uint16_t status = simpleNotify(socket, kNotifyInquire, 0, nullptr, 0);
    if (status == kNotifyStatusOK)
        mNotifyState.store(kStateRegister);
    else if (status == kNotifyStatusRestart)
        mNotifyState.store(kStateInquire);
    return status;
}

std::uint16_t PKTCVN2_ZRNP_Polling::notify_Register(int socket, int) {
    NotifyReply read;
    const std::uint16_t status = simpleNotify(socket, kNotifyRegister, mStamp, nullptr, 0, &read);
    if (status == kNotifyFailed) return status;
    // Kept before the status is looked at, so it follows each reply received. The later update,
    // polling, cancel and event-data requests send this stamp.
    mStamp = read.stamp;
    if (status == kNotifyStatusOK)
        mNotifyState.store(kStatePolling);
    else if (status == kNotifyStatusRestart)
        mNotifyState.store(kStateInquire);
    return status;
}

// The size less one leaves the terminating zero of the text out of the request.
std::uint16_t PKTCVN2_ZRNP_Polling::notify_Update(int socket, int) {
    const std::uint16_t status =
        simpleNotify(socket, kNotifyUpdate, mStamp, reinterpret_cast<const std::uint8_t*>(kUpdateApplicationInfo),
                     sizeof kUpdateApplicationInfo - 1);
    if (status == kNotifyStatusOK)
        mNotifyState.store(kStatePolling);
    else if (status == kNotifyStatusRestart)
        mNotifyState.store(kStateInquire);
    return status;
}

// The state changes only when the scanner agrees. A caller that wants to start over in any case
// has to set it itself, as pollingMain() does.
std::uint16_t PKTCVN2_ZRNP_Polling::notify_Cancel(int socket, int) {
    const std::uint16_t status = simpleNotify(socket, kNotifyCancel, mStamp, nullptr, 0);
    if (status == kNotifyStatusOK) mNotifyState.store(kStateInquire);
    return status;
}

// Asks whether there is an event and, if there is, sends a second request for its data. The return
// value is the status of the last request made.
std::uint16_t PKTCVN2_ZRNP_Polling::notify_Polling(int socket, int) {
    std::memset(mIntData, 0, kPollingIntDataUsed);
    mIntDataSize = kPollingIntDataUsed;
    // Stays all zeros if the local time cannot be had; the request goes out all the same.
    std::uint8_t info[kPollingApplicationInfoBytes] = {};
    if (const auto now = getCurDateTimeString2()) std::memcpy(info, now->data(), std::min(now->size(), sizeof info));
    NotifyReply read;
    const std::uint16_t status = simpleNotify(socket, kNotifyPolling, mStamp, info, sizeof info, &read);
    if (status == kNotifyFailed) return status;
    if (status == kNotifyStatusRestart)
        mNotifyState.store(kStateInquire);
    else if (status == kNotifyStatusUpdate)
        mNotifyState.store(kStateUpdate);
    if (status != kNotifyStatusEvent) return status;

    // Tells pollingMain() that an OK from here belongs to an event and not to a quiet poll.
    mNotifyState.store(kStateEventWaiting);
    // Copied before the second request. The length is the scanner's, so the copy is limited to the
    // part of the buffer cleared above.
    std::memcpy(mIntData, read.interruptData, std::min<std::size_t>(read.interruptLength, kPollingIntDataUsed));
    const std::uint8_t noHost[kZrnpHostNameBytes] = {};
    std::uint8_t event[kZrnpNotifyInterruptLength] = {};
    // The first four bytes of the reported interrupt data go back to the scanner in the request
    // for the event data.
    std::memcpy(event, mIntData, 4);
    std::vector<std::uint8_t> reply;
    NotifyReply data;
    if (!exchange(socket, kNotifyEventData, mStamp, noHost, event, nullptr, 0, reply, data)) return kNotifyFailed;
    mIntDataSize = data.interruptLength;
    return data.status;
}

// Asks for the address of the Bonjour name until it gets one. The receiver answers in the posted
// dictionary, before post() returns: flag 1 and the address. The only way out without an address
// is a stop request, which gives false.
bool PKTCVN2_ZRNP_Polling::getIP_FromBonjourName() {
    while (!mStopFlg.load()) {
        cf::Dictionary info;
        info.set(kNotificationFlgKey, 0);
        info.set(kNotificationBonjourKey, mBonjourName.value_or(""));
        info.set(kNotificationIPKey, currentIP());
        ns::NotificationCenter::defaultCenter().post(kUpdateBonjourRequestNotification, this, info);
        const cf::Value answer = info.get(kNotificationIPKey);
        const std::string* ip = answer.string();
        if (info.get(kNotificationFlgKey).intValue() == 1 && ip) {
            if (*ip != currentIP()) setIP(*ip);
            return true;
        }
        sleep(kBonjourRetrySeconds);
    }
    return false;
}

// Searches the network for the scanner's MAC and stores the address found. It returns 0 only when
// the search is over without a match; 1 stands for a match, but also for a stop request, after
// which the address is unchanged.
int PKTCVN2_ZRNP_Polling::tsuiju() {
    // The found list outlives the thread list, whose end cancels and joins the threads.
    PKTCVN2_PrinterList found;
    PKTCVN2_THREAD_LIST threads;
    PKTCVN2_WrapMakePrinerList().MakePrinterList(&found, &threads);
    std::optional<std::string> ip;
    while (!mStopFlg.load()) {
        found.Lock();
        for (found.GoTop(); !found.NoData() && !ip; found.GoNext()) {
            PKTCVN2_PrinterItem* item = found.Get_Current();
            item->Lock();
            // Exactly: the discovery writes MACs in lower case.
            if (mMAC && item->Get_MAC_Addr() == *mMAC) ip = item->Get_IP_Addr();
            item->UnLock();
        }
        found.UnLock();
        if (ip) {
            threads.AllCancel();
            break;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(100));
        if (threads.AllOver()) return 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (ip) setIP(*ip);
    while (!mStopFlg.load() && !threads.AllOver()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return 1;
}

// Makes sure that the stored address still belongs to the scanner. True lets the cycle go on to
// its request; false ends it, with `cycleDone` set. With a Bonjour name the address is asked for
// in each cycle, without one the device there has to show the expected MAC.
bool PKTCVN2_ZRNP_Polling::checkAddress(int socket, bool& cycleDone) {
    cycleDone = false;
    if (mBonjourSearch) {
        if (getIP_FromBonjourName()) return true;
        cycleDone = true;  // stopped while asking
        return false;
    }
    std::uint8_t mac[6] = {};
    const std::string ip = currentIP();
    const std::int32_t r = mTransfer.GetNICInfo_SA(socket, ip.c_str(), mac);
    if (r == 0 && mMAC && equalIgnoringCase(macText(mac), *mMAC)) return true;
    // Another device answered at this address. If the search finds the scanner, the cycle goes on
    // with the new address.
    if (r == 0) {
        if (tsuiju()) return true;
    } else if (tsuiju()) {
        cycleDone = true;  // the next cycle uses the new address
        return false;
    }
    sleep(kFailurePauseSeconds);
    cycleDone = true;
    return false;
}

// One cycle: check the address, send the request for the current state, then act on the result.
// The result goes back to startPolling(), which looks at it before it cancels; 0 is also returned
// when the cycle ended before a request.
std::uint16_t PKTCVN2_ZRNP_Polling::pollingMain(int socket) {
    bool cycleDone = false;
    if (!checkAddress(socket, cycleDone)) return 0;

    std::uint16_t result = 0;
    const std::uint32_t before = mNotifyState.load();
    switch (before) {
    case kStateInquire: result = notify_Inquire(socket); break;
    case kStateRegister: result = notify_Register(socket, 0); break;
    case kStateUpdate: result = notify_Update(socket, 0); break;
    case kStatePolling: {
        int output = 0;
        // The names can disappear while the thread runs. The state then goes back to inquire, and
        // the cycle ends after a pause.
        if (renewComptureName(&output) != 1) {
            mNotifyState.store(kStateInquire);
            sleep(kPollingPauseSeconds);
            return 0;
        }
        // The scanner still lists the old computer name. The registration is cancelled and the
        // state set to inquire whatever the answer, so the next cycles register the new name.
        if (output == 1) {
            notify_Cancel(socket, 0);
            mNotifyState.store(kStateInquire);
        }
        result = notify_Polling(socket, 0);
        break;
    }
    default: break;
    }

    // Once a stop is requested, the pauses are skipped and the state is mostly left as it is,
    // because startPolling() decides by it whether to send a cancel.
    const bool stopped = mStopFlg.load();
    switch (result) {
    case kNotifyStatusOK:
        if (!stopped && mNotifyState.load() == kStateEventWaiting) {
            handOverEvent();
            mNotifyState.store(kStatePolling);
        }
        // Reads the flag again, since a stop may have come during the hand-over. In the inquire
        // and register states there is no pause, so registration moves on at the pace set by
        // startPolling().
        if (mNotifyState.load() == kStatePolling && !mStopFlg.load()) sleep(kPollingPauseSeconds);
        break;
    case kNotifyStatusRestart:
        if (!stopped) {
            sleep(kPollingPauseSeconds);
            mNotifyState.store(kStateInquire);
        }
        break;
    case kNotifyStatusWait:
        if (!stopped) sleep(kWaitPauseSeconds);
        break;
    // The scanner wants no more polling: the thread ends itself as if the owner had asked.
    // detatchPollingThread() can start it again.
    case kNotifyStatusStop: mStopFlg.store(true); break;
    // After a lost reply nobody knows what the scanner still holds, so the whole registration
    // starts over after the pause.
    case kNotifyFailed:
        if (!stopped) {
            sleep(kFailurePauseSeconds);
            mNotifyState.store(kStateInquire);
        }
        break;
    default:
        // Another status while polling is answered with an update at once instead of waiting for
        // the next cycle.
        if (mNotifyState.load() == kStatePolling && !stopped) {
            notify_Update(socket, 0);
            sleep(kPollingPauseSeconds);
        } else if (mNotifyState.load() == before && !stopped) {
            // A status that moved nothing: the same request would go out again at once.
            sleep(kPollingPauseSeconds);
        }
        break;
    }
    return result;
}

void PKTCVN2_ZRNP_Polling::handOverEvent() {
    // "The result of the write is ignored" in the sense that polling goes on; nothing is launched
    // for an event the driver could not find.
    if (!saveRMPSFile()) return;
    // A model without a known application ends here without a log line; the hand-over file is
    // already written by then.
    if (const auto app = getDravensholmePath()) {
        if (!launchScanningApplication(*app))
            agentLog("push scan: the scanning application " + *app + " did not start");
    }
}

// Accepts just the dotted form with 17 characters, where each third one is a dot:
// "aa.bb.cc.dd.ee.ff" gives "aabbccddeeff". Upper and lower case stay as they are; anything else
// gives nothing, and saveRMPSFile() then writes no file.
std::optional<std::string> PKTCVN2_ZRNP_Polling::convMACtoNoDot(const std::optional<std::string>& mac) {
    if (!mac || mac->size() != 17) return std::nullopt;
    std::string out;
    for (std::size_t i = 0; i < 17; ++i) {
        const char c = (*mac)[i];
        if (i % 3 == 2) {
            if (c != '.') return std::nullopt;
        } else if (!std::isxdigit(static_cast<unsigned char>(c))) {
            return std::nullopt;
        } else {
            out += c;
        }
    }
    return out;
}

// Leaves out the first four bytes, which notify_Polling() uses for its second request, and limits
// the rest to kPollingEventDataMax. A size of 20 gives at most 16 bytes, a size of 4 or less gives
// none.
std::vector<std::uint8_t> PKTCVN2_ZRNP_Polling::eventData() const {
    if (mIntDataSize <= 4) return {};
    const std::size_t n = std::min<std::size_t>(mIntDataSize - 4, kPollingEventDataMax);
    return std::vector<std::uint8_t>(mIntData + 4, mIntData + 4 + n);
}

// Writes the hand-over file for the last event. The scanner's MAC without dots serves as the port
// name, so a missing or badly formed MAC means no file. False, with a line in the log, keeps
// handOverEvent() from starting the application.
bool PKTCVN2_ZRNP_Polling::saveRMPSFile() {
    const auto port = convMACtoNoDot(mMAC);
    if (!port || !mMDL) {
        agentLog("push scan: no hand-over file without a model and a MAC");
        return false;
    }
    NetworkHandOver handOver;
    handOver.deviceName = *mMDL;
    handOver.portName = *port;
    handOver.eventData = eventData();
    // Passed on only when the scanner is found by its Bonjour name; otherwise the field stays as
    // NetworkHandOver sets it.
    if (mBonjourSearch) handOver.bonjourName = mBonjourName;
    handOver.version = mBundleVersion;
    std::string path, why;
    if (writeNetworkHandOver(defaultHandOverFolder(), handOver, mClock, &path, &why) != 0) {
        agentLog("push scan: no hand-over file for " + *mMDL + ": " + why);
        return false;
    }
    return true;
}

std::optional<std::string> PKTCVN2_ZRNP_Polling::getDravensholmePath() const {
    if (!mMDL) return std::nullopt;
    return scanningApplicationPath(*mMDL);
}

// True only when the model has an application and that application started; unlike
// handOverEvent(), it writes neither a file nor a log line.
bool PKTCVN2_ZRNP_Polling::launchDravensholme() {
    const auto app = getDravensholmePath();
    return app && launchScanningApplication(*app);
}
