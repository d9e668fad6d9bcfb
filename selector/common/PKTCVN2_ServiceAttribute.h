// Asks a device over ZRNP whether it takes network push scans.
#pragma once

#include <cstdint>

class PKTCVN2_ServiceAttribute {
public:
    // The transfer's code: 0, -1 without a valid reply, else the reply's error field.
    std::int32_t sendGetServiceAttribute(int socket, const char* ip, std::uint32_t* attr);
    // *noPush set when the exchange succeeded and bit 31 of the attribute is clear; a device
    // that does not answer counts as one that takes push scans.
    std::int32_t isNoNWPushScanDevice(int socket, const char* ip, std::uint8_t* noPush);
};
