#include "selector/common/PKTCVN2_ServiceAttribute.h"

#include "selector/common/PKTCVN2_ZRNP_Transfer.h"

std::int32_t PKTCVN2_ServiceAttribute::sendGetServiceAttribute(int socket, const char* ip, std::uint32_t* attr) {
    PKTCVN2_ZRNP_Transfer transfer;
    return transfer.GetServiceAttribute_SA(socket, ip, attr);
}

std::int32_t PKTCVN2_ServiceAttribute::isNoNWPushScanDevice(int socket, const char* ip, std::uint8_t* noPush) {
    if (noPush == nullptr) return -1;
    *noPush = 0;
    std::uint32_t attr = 0;
    const std::int32_t result = sendGetServiceAttribute(socket, ip, &attr);
    if (result == 0 && (attr & kZrnpServiceAttributePushScan) == 0) *noPush = 1;
    return result;
}
