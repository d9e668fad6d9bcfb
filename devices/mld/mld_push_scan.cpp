// What the scan module learns of a scanner button: the device's answer to a button poll, and the
// push-scan dictionary of the event the push-button thread saw, in the hand-over file's keys.
// Neither takes the work mutex: the scan module calls them between scans.
#include <cstdlib>
#include <cstring>
#include <string>

#include "devices/lld/opening/push_scan_files.h"
#include "devices/mld/mld_operations.h"
#include "devices/mld/mld_work.h"
#include "platform/cf/plist.h"

namespace {

constexpr std::uint8_t kEventPresent = 0x80;
constexpr std::size_t kShortEventData = 16;  // button device types 0 to 2
constexpr std::size_t kLongEventData = 32;   // types 3 and 4

// The position (from 1) of `value` among `codes`, 0 when it is none of them.
template <std::size_t N>
int indexOf(std::uint8_t value, const std::uint8_t (&codes)[N]) {
    for (std::size_t i = 0; i < N; ++i)
        if (codes[i] == value) return static_cast<int>(i) + 1;
    return 0;
}

// The general form (types 0 and 3): the buttons of R[1] and the job number of R[2].
void codeGeneral(const std::uint8_t* r, std::uint8_t* e) {
    if (r[1] & 0x01)
        e[0] = 1;
    else if (r[1] & 0x02)
        e[0] = 2;
    for (int bit = 2; bit <= 5; ++bit)
        if (r[1] & (1u << bit)) {
            e[1] = static_cast<std::uint8_t>(bit - 1);
            break;
        }
    static constexpr std::uint8_t kJobs[] = {1, 2, 4, 8, 16, 32};
    if (const int job = indexOf(r[2], kJobs)) e[0] = static_cast<std::uint8_t>(e[0] + 0x10 * job);
}

// Type 3's further settings: each byte is copied only inside its range, else left 0.
void codeSettings(const std::uint8_t* r, std::uint8_t* e) {
    auto copyUpTo = [&](std::size_t from, std::size_t to, std::uint8_t maximum) {
        if (r[from] <= maximum) e[to] = r[from];
    };
    if (r[5] == 1) e[4] = 1;
    copyUpTo(6, 5, 2);
    copyUpTo(7, 6, 4);
    for (std::size_t i = 0; i < 3; ++i) copyUpTo(8 + i, 7 + i, 2);
    copyUpTo(11, 10, 12);
    copyUpTo(12, 11, 4);
    copyUpTo(13, 12, 8);
    for (std::size_t i = 0; i < 6; ++i) copyUpTo(14 + i, 13 + i, 2);
}

// The event data of a record for a button device type; false when the type or the record's button
// has no coding.
bool codeEventData(const std::uint8_t* r, std::int32_t type, cf::Bytes& e) {
    if (type < 0 || type > 4) return false;
    e.assign(type >= 3 ? kLongEventData : kShortEventData, 0);
    static constexpr std::uint8_t kButtons[] = {1, 2, 4, 8, 16, 32, 64};
    switch (type) {
    case 1: {
        static constexpr std::uint8_t kOneSided[] = {1, 2, 4, 8};
        static constexpr std::uint8_t kCodes[] = {1, 2, 4, 3};
        const int i = indexOf(r[1], kOneSided);
        if (!i) return false;
        e[0] = kCodes[i - 1];
        return true;
    }
    case 2:
    case 4: {
        const int i = indexOf(r[1], kButtons);
        if (i)
            e[1] = static_cast<std::uint8_t>(16 * i);
        else if (type == 4 && r[1] == 128)
            e[1] = 128;
        else
            return false;
        return true;
    }
    default:  // 0 and 3
        codeGeneral(r, e.data());
        if (type == 3) codeSettings(r, e.data());
        return true;
    }
}

}  // namespace

cf::Dictionary GetRMPSInfo(const READBUTTONINDEX* record, std::int32_t type, const char* deviceName,
                           const char* portName) {
    if (!record || !(record->byte[0] & kEventPresent)) return cf::Dictionary::null();
    cf::Bytes event;
    if (!codeEventData(record->byte, type, event)) return cf::Dictionary::null();
    cf::Dictionary info;
    info.set(kRMPSFileIDKey, cf::Value(kRMPSFileID));
    info.set(kRMPSVersionKey, cf::Value(kRMPSVersion));
    info.set(kRMPSConnectionKey, cf::Value(kRMPSConnectionUSB));
    // A name the scan module never set is left out rather than stored as a null value.
    if (deviceName) info.set(kRMPSDeviceNameKey, cf::Value(deviceName));
    if (portName) info.set(kRMPSPortNameKey, cf::Value(portName));
    info.set(kRMPSEventDataKey, cf::Value(std::move(event)));
    return info;
}

namespace mld {

std::int32_t get_ButtonStatus(MLDWork* w, std::int32_t* state) noexcept {
    if (state) *state = 0;
    if (!w || !w->deviceOpen || !w->lld || !w->lld->ReadPushButton) return -1;
    READBUTTONINDEX record{};
    if (std::uint32_t s = busyRule(*w, [&] { return w->lld->ReadPushButton(w->handle, 1, &record); }))
        return static_cast<std::int32_t>(s);
    if (record.byte[0] & kEventPresent) {
        std::int32_t code = 0;
        switch (record.byte[3] & 0x1F) {
        case 1: code = 1; break;
        case 2: code = 2; break;
        case 4: code = 16; break;
        default: break;
        }
        if (state) *state = code;
    }
    return 0;
}

char* MLD_GetRMPSInfo(MLDWork* w) noexcept {
    if (!w || !w->deviceOpen || !w->lld || !w->lld->ReadPushButton) return nullptr;
    try {
        READBUTTONINDEX record{};
        if (!w->lld->ReadPushButton(w->handle, 0, &record)) {
            driverStatus(*w);
            return nullptr;
        }
        const cf::Dictionary info =
            GetRMPSInfo(&record, w->buttonDeviceType, w->buttonDeviceName ? w->buttonDeviceName->c_str() : nullptr,
                        w->buttonPortName ? w->buttonPortName->c_str() : nullptr);
        if (!info) return nullptr;
        const auto text = cf::writePlist(cf::Value(info));
        if (!text) return nullptr;
        auto* out = static_cast<char*>(std::malloc(text->size() + 1));
        if (!out) return nullptr;
        std::memcpy(out, text->c_str(), text->size() + 1);
        return out;
    } catch (...) {
        return nullptr;  // memory is short
    }
}

}  // namespace mld
