// One pass of ZRNP discovery: a discovery thread per qualified interface (or per configured
// target) plus one to the multicast group, each querying the devices that answer; what they find
// goes into the pass's found-device list.
#pragma once

#include <netinet/in.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <set>
#include <string>

#include "selector/discovery/PKTCVN2_PrinterList.h"
#include "selector/discovery/PKTCVN2_THREAD_LIST.h"

inline constexpr std::size_t kZrnpDiscoverReceiveBytes = 4128;
inline constexpr int kZrnpListenStepMs = 1000;
inline constexpr int kZrnpListenWindowMs = 5000;
inline constexpr int kZrnpAfterListenMs = 1000;
// Device queries of one pass that may run at once; replies beyond are dropped.
inline constexpr int kZrnpMaxQueriesPerPass = 64;
// Devices one address may stand for, and devices listed in all: one host on the network must not
// fill the list (or start a thread per device it makes up).
inline constexpr int kZrnpMaxDevicesPerAddress = 4;
inline constexpr int kZrnpMaxDevices = 256;

// Where discovery says what it dropped (syslog unless a test sets a logger; empty: syslog again).
void setDiscoveryLogger(std::function<void(const std::string&)> logger);
void discoveryLog(const std::string& line);

// Says each kind of drop once per process: per address for "too many devices at one address",
// once for the total cap. Safe from any thread.
class DropLog {
public:
    void tooManyAt(const std::string& ip);
    void listFull();
    void reset();  // tests

private:
    std::mutex lock_;
    std::set<std::string> addresses_;
    bool full_ = false;
    bool addressesFull_ = false;
};

// The discover reply of a datagram received in host order: true with the device's MAC and IPv4
// bytes when it is a whole, valid reply to our request from the address it names, inside the
// subnet (netmask and subnet in host order; both 0 accept any address).
bool zrnpAcceptDiscoverReply(const std::uint8_t* datagram, std::size_t received, const sockaddr_in& from,
                             std::uint32_t netmask, std::uint32_t subnet, std::uint8_t mac[6], std::uint8_t ip[4]);

// Starts the discovery threads of one pass into `threads`, filling `found`. 0, or -1 when the
// interface list cannot be read or is malformed (threads already started run on).
int zrnpStartDiscoverThreads(PKTCVN2_PrinterList* found, PKTCVN2_THREAD_LIST* threads);

void zrnpDiscoverThread(PKTCVN2_THREAD_ITEM* item);
void zrnpDeviceQueryThread(PKTCVN2_THREAD_ITEM* item);

DropLog& discoveryDrops();

class PKTCVN2_WrapMakePrinerList {
public:
    // One pass into the caller's lists; the caller waits with threads->AllOver().
    std::int32_t MakePrinterList(PKTCVN2_PrinterList* found, PKTCVN2_THREAD_LIST* threads);
};
