// libFuzzer over what the polling reads from a scanner: one received notify datagram, converted to
// host order and read as the polling reads it (status, stamp and the interrupt data of a
// device-chosen length); the same bytes as a host-name text. The datagram lies in a buffer of
// exactly its size.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "selector/agent/PKTCVN2_ZRNP_Polling.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::uint8_t> datagram(data, data + size);
    zrnpSwapReply(datagram.data(), datagram.size());
    if (const auto reply = readNotifyReply(datagram.data(), datagram.size())) {
        if (kZrnpNotifyReplyInterruptOffset + std::uint64_t{reply->interruptLength} > size) std::abort();
        std::uint8_t intData[kPollingIntDataBytes] = {};
        std::memcpy(intData, reply->interruptData, std::min<std::size_t>(reply->interruptLength, kPollingIntDataUsed));
        volatile std::uint8_t sink = intData[kPollingIntDataUsed - 1];
        (void)sink;
    }
    std::uint8_t field[kZrnpHostNameBytes];
    buildHostNameField(std::string(reinterpret_cast<const char*>(data), size), field);
    return 0;
}
