// Which device-information field carries which setting. The parts of the driver that use these
// values name no field; this is the one table that settles it, and every reader goes through it.
//
// | role                                          | table id (category 1) | field            | width |
// |-----------------------------------------------|-----------------------|------------------|-------|
// | checksum start offset of write data           | 102                   | value102         | s16   |
// | reply header length                           | 103                   | value103         | s16   |
// | maximum read size, USB 1.1 and any other kind | 23                    | value23          | u32   |
// | maximum read size, USB 2.0 (kind 2)           | 24                    | value24          | u32   |
// | maximum read size, kind 4                     | 98                    | value98          | u32   |
// | maximum read size, network (kind 8)           | 25                    | value25          | u32   |
// | maximum read size, wireless network (kind 16) | 26                    | value26          | u32   |
// | empty-reply pause, USB (ms)                   | 82                    | value82          | s16   |
// | empty-reply pause, network (ms)               | 83 wired, 97 wireless | networkValue     | s16   |
// | start delay after the start command (ms)      | 93                    | value93          | s16   |
// | lamp polling interval (ms)                    | 31                    | value31to34[0]   | s16   |
// | calibration polling interval (ms)             | 32                    | value31to34[1]   | s16   |
// | horizontal step of the scan window's left     | 33                    | value31to34[2]   | s16   |
// | width step of the scan window                 | 34                    | value31to34[3]   | s16   |
// | lamp-off support (option 15)                  | 15                    | option15         | u8    |
// | (carried, no role)                            | 28, 30                | value28, value30 | s16   |
//
// The five read sizes follow each other in the record in the order of the connection kinds. The
// network pause field is left 0 by the tables (the connection kind is not known while they are
// read); on a network connection setLANSettingForMac gives an empty wired read size the wireless
// one (25 from 26) and the empty pause the wireless pause (97), which is why 83 and 97 are the
// wired and wireless forms of one pause, as 25 and 26 are of one size.
#pragma once

#include <cstddef>
#include <cstdint>

#include "devices/lld/driver/lld_records.h"

enum class DeviceInfoRole {
    ChecksumStart,
    ReplyHeaderLength,
    MaxReadSizeOther,
    MaxReadSizeUSB2,
    MaxReadSizeKind4,
    MaxReadSizeNetwork,
    MaxReadSizeWireless,
    EmptyReplyPauseUSB,
    EmptyReplyPauseNetwork,
    StartDelay,
    LampPollInterval,
    CalibrationPollInterval,
    HorizontalStep,
    WidthStep,
    LampOffSupport,
};

struct DeviceInfoRoleRow {
    DeviceInfoRole role;
    std::int32_t tableId;  // the category-1 id; 0 for the network pause, which no single id fills
    std::size_t offset;    // of the field in DeviceInfo_struct
    std::size_t width;     // bytes
};

inline constexpr DeviceInfoRoleRow kDeviceInfoRoles[] = {
    {DeviceInfoRole::ChecksumStart, 102, offsetof(DeviceInfo_struct, value102), 2},
    {DeviceInfoRole::ReplyHeaderLength, 103, offsetof(DeviceInfo_struct, value103), 2},
    {DeviceInfoRole::MaxReadSizeOther, 23, offsetof(DeviceInfo_struct, value23), 4},
    {DeviceInfoRole::MaxReadSizeUSB2, 24, offsetof(DeviceInfo_struct, value24), 4},
    {DeviceInfoRole::MaxReadSizeKind4, 98, offsetof(DeviceInfo_struct, value98), 4},
    {DeviceInfoRole::MaxReadSizeNetwork, 25, offsetof(DeviceInfo_struct, value25), 4},
    {DeviceInfoRole::MaxReadSizeWireless, 26, offsetof(DeviceInfo_struct, value26), 4},
    {DeviceInfoRole::EmptyReplyPauseUSB, 82, offsetof(DeviceInfo_struct, value82), 2},
    {DeviceInfoRole::EmptyReplyPauseNetwork, 0, offsetof(DeviceInfo_struct, networkValue), 2},
    {DeviceInfoRole::StartDelay, 93, offsetof(DeviceInfo_struct, value93), 2},
    {DeviceInfoRole::LampPollInterval, 31, offsetof(DeviceInfo_struct, value31to34), 2},
    {DeviceInfoRole::CalibrationPollInterval, 32, offsetof(DeviceInfo_struct, value31to34) + 2, 2},
    {DeviceInfoRole::HorizontalStep, 33, offsetof(DeviceInfo_struct, value31to34) + 4, 2},
    {DeviceInfoRole::WidthStep, 34, offsetof(DeviceInfo_struct, value31to34) + 6, 2},
    {DeviceInfoRole::LampOffSupport, 15, offsetof(DeviceInfo_struct, option15), 1},
};

// The accessors the users call.
inline std::uint32_t maxReadSize(const DeviceInfo_struct& d, std::uint8_t connectionKind) {
    switch (connectionKind) {
    case 2: return d.value24;
    case 4: return d.value98;
    case 8: return d.value25;
    case 16: return d.value26;
    default: return d.value23;
    }
}
inline std::int16_t emptyReplyPause(const DeviceInfo_struct& d, bool network) {
    return network ? d.networkValue : d.value82;
}
inline std::int16_t startDelay(const DeviceInfo_struct& d) { return d.value93; }
inline std::int16_t lampPollInterval(const DeviceInfo_struct& d) { return d.value31to34[0]; }
inline std::int16_t calibrationPollInterval(const DeviceInfo_struct& d) { return d.value31to34[1]; }
inline std::int16_t horizontalStep(const DeviceInfo_struct& d) { return d.value31to34[2]; }
inline std::int16_t widthStep(const DeviceInfo_struct& d) { return d.value31to34[3]; }
inline std::int16_t checksumStart(const DeviceInfo_struct& d) { return d.value102; }
inline std::int16_t replyHeaderLength(const DeviceInfo_struct& d) { return d.value103; }
inline bool lampOffSupported(const DeviceInfo_struct& d) { return d.option15 == 1; }
