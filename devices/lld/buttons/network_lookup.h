// The check whether a network scanner with a given Bonjour service name is present: a browse for
// "_scanner._tcp." through the system's service discovery (dns_sd), bounded to 5 s.
//
// The browse goes through a thin interface so that tests can replace the service discovery; the
// waits run on the replaceable clock.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "devices/lld/driver/lld_function_table.h"
#include "platform/ns/clock.h"

inline constexpr char kScannerServiceType[] = "_scanner._tcp.";
inline constexpr std::chrono::seconds kBonjourLookupLimit{5};
// dns_sd's flag of a reply that adds a service (the others report its removal).
inline constexpr std::uint32_t kBrowseFlagAdd = 0x2;

// One reply of a browse.
struct BrowseReply {
    std::uint32_t flags = 0;
    std::int32_t error = 0;
    std::string name;
};

// One browse of the service discovery.
class ServiceBrowse {
public:
    virtual ~ServiceBrowse() = default;
    // Starts browsing for `type` in every domain on every interface: 0, or the discovery error.
    virtual std::int32_t start(const char* type, std::function<void(const BrowseReply&)> onReply) = 0;
    // Waits until replies are ready or `timeout` passes: 1 ready, 0 timed out, -1 failed.
    virtual int waitReady(ns::Clock::Duration timeout) = 0;
    // Delivers the ready replies to the handler: 0, or the discovery error.
    virtual std::int32_t deliver() = 0;
};

// The system's service discovery (Avahi's compatibility library).
std::unique_ptr<ServiceBrowse> makeSystemServiceBrowse();
// Test setting: the browses to use instead of the system's; empty brings it back.
void setServiceBrowseFactory(std::function<std::unique_ptr<ServiceBrowse>()> factory);

extern "C" {
// 0 when a "_scanner._tcp." service with exactly that instance name was added within 5 s, 1 when
// not, or the discovery error when the browse does not start.
LLD_EXPORT std::int32_t wrapStartBonjourService(const char* name) noexcept;
}
