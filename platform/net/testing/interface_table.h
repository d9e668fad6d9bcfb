// Test support for interface tables: entries of a fake interface list.
#pragma once

#include <arpa/inet.h>
#include <net/if.h>

#include <string>

#include "platform/net/interface_list.h"

namespace net_testing {

inline in_addr address(const char* text) {
    in_addr a{};
    ::inet_pton(AF_INET, text, &a);
    return a;
}

// The entry counts as having an address, though its `address` field stays 0.0.0.0.
inline net::InterfaceEntry entry(const std::string& name, int linkType, unsigned flags, const char* netmask,
                                 const char* broadcast) {
    net::InterfaceEntry e;
    e.name = name;
    e.linkType = linkType;
    e.flags = flags;
    e.hasAddress = true;
    e.netmask = address(netmask);
    if (broadcast) e.broadcast = address(broadcast);
    return e;
}

inline constexpr unsigned kUpRunningBroadcast = IFF_UP | IFF_RUNNING | IFF_BROADCAST;

}  // namespace net_testing
