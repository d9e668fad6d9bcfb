// The service backend over the system's dns_sd interface (Avahi's compatibility library): browse,
// resolve to a host and port, then A and AAAA queries for the host's addresses (the library has no
// address call). One pump thread owns every service reference and waits on their descriptors;
// start and stop requests are queued to it from the main thread; a resolve's time-out is a timer
// of the pump's. Results reach the browser and the services on the main loop.
#pragma once

#include <memory>

#include "platform/net/service_browser.h"

namespace net {

// How long a resolve that has one address waits for further ones before it reports.
inline constexpr int kResolveSettleMs = 150;

std::shared_ptr<ServiceBackend> makeDnsSdServiceBackend();

}  // namespace net
