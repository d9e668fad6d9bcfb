// The discover-reply check over any datagram: the reply converter, then the acceptance test
// against a subnet and a sender taken from the input's first bytes.
#include <arpa/inet.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "selector/common/zrnp_packet.h"
#include "selector/discovery/zrnp_discover.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 9) return 0;
    sockaddr_in from{};
    from.sin_family = AF_INET;
    std::memcpy(&from.sin_addr, data, 4);
    std::uint32_t netmask;
    std::memcpy(&netmask, data + 4, 4);
    const std::uint32_t subnet = data[8] & 1 ? 0 : (netmask & ntohl(from.sin_addr.s_addr));
    if (data[8] & 1) netmask = 0;
    std::vector<std::uint8_t> datagram(data + 9, data + size);
    if (!datagram.empty()) zrnpSwapReply(datagram.data(), datagram.size());
    std::uint8_t mac[6], ip[4];
    zrnpAcceptDiscoverReply(datagram.empty() ? nullptr : datagram.data(), datagram.size(), from, netmask, subnet, mac,
                            ip);
    return 0;
}
