// libFuzzer over the reply side of ZRNP: the input is one received datagram, converted to host
// order, judged as an exchange judges it and read by every reply reader. The first input byte
// picks the caller's device-id buffer size.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "selector/common/PKTCVN2_ZRNP_Transfer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::uint32_t textSize = 1u + data[0] * 20u;
    std::vector<std::uint8_t> datagram(data + 1, data + size);  // exactly the datagram's bytes
    zrnpSwapReply(datagram.data(), datagram.size());
    const ZRNP_Header request = zrnpPlainRequest(datagram.size() > 5 ? datagram[5] : 0);
    zrnpJudgeReply(datagram.data(), datagram.size(), request);
    std::uint8_t mac[6];
    zrnpReadNICInfo(datagram.data(), datagram.size(), mac);
    std::vector<char> text(textSize, 'x');
    if (zrnpReadDeviceID(datagram.data(), datagram.size(), text.data(), textSize) == 0 &&
        std::memchr(text.data(), 0, text.size()) == nullptr)
        std::abort();
    std::uint16_t version;
    zrnpReadVersion(datagram.data(), datagram.size(), &version);
    std::uint32_t attribute;
    zrnpReadServiceAttribute(datagram.data(), datagram.size(), &attribute);
    return 0;
}
