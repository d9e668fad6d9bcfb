// Decoding of the scan module's 32-bit error codes (module byte, category byte, 16-bit detail)
// into a message number of the data source's "Message" table and three detail numbers.
#pragma once

#include <cstdint>

struct TwainErrorInfo {
    std::int32_t message = 0;
    std::int32_t detail1 = 0;
    std::int32_t detail2 = 0;
    std::int32_t detail3 = 0;
    bool operator==(const TwainErrorInfo&) const = default;
};

// Codes of the scan module itself.
inline constexpr std::int32_t kSMErrorNoMemory = 0x10010000;
inline constexpr std::int32_t kSMErrorStartUp = 0xA0000;
inline constexpr std::int32_t kSMErrorNoWork = 0x80000;
inline constexpr std::int32_t kSMErrorCancelFeeder = 0xE0000;
inline constexpr std::int32_t kSMErrorCancelScan = 0xD0000;
inline constexpr std::int32_t kSMErrorCancelOther = 0xC0000;
// Stands for the device status class 105.
inline constexpr std::int32_t kSMErrorDeviceClass105 = 0x100000;

// type, flag and kind are the parameter list's "SFSMES", "NETMES" and "LOCKMES"; year is its
// "LLDYEAR", or "CROPLOGIC" when that is 0 (all 0 without a list).
void DecodeError(std::int32_t code, TwainErrorInfo* out, std::int32_t type, std::int32_t flag, std::int32_t kind,
                 std::int32_t year);
