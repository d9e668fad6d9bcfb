// Hand-over files of the button plug-in: the USB form that the driver reads when it opens the
// scanner next, written by the driver's own writer, and the earlier reader that the plug-in
// carries without using it.
#include <dirent.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "devices/button/button_plugin.h"
#include "devices/lld/opening/handover_files.h"

namespace button {

// Hands the event record to the driver's writer, stamped with the current wall time, and turns an
// exception into -1 so that none leaves the button thread. With a 64-bit long, location 0x80100000
// arrives as -2146435072 and is written as 2148532224.
std::int32_t ButtonSaveRMPS(const char* deviceName, std::int32_t location, const std::uint8_t* eventRecord,
                            std::size_t length) {
    try {
        // Unsigned: a location on a bus above 127 has the top bit set, and the driver takes no sign.
        return writeUSBHandOver(defaultHandOverFolder(), wallNow(), deviceName,
                                static_cast<long>(static_cast<std::uint32_t>(location)), eventRecord, length);
    } catch (...) {
        return -1;
    }
}

// Looks through the hand-over folder from the last name backwards and fills the record from the
// first file that passes each check. Returns 0 on a match and -1 otherwise; a file that fails a
// check is skipped and does not end the search.
std::int32_t ButtonFindRMPS(const cf::Array& names, ButtonRMPSRecord* record) {
    if (!record) return -1;
    try {
        // Cleared first, so a search without a match leaves zeros and event data shorter than its
        // field is padded with zeros.
        std::memset(record, 0, sizeof *record);
        const std::string folder = defaultHandOverFolder();
        DIR* dir = ::opendir(folder.c_str());
        if (!dir) return -1;
        std::vector<std::string> entries;
        while (const dirent* e = ::readdir(dir)) entries.emplace_back(e->d_name);
        ::closedir(dir);
        std::sort(entries.begin(), entries.end());
        const std::time_t now = wallNow();
        for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
            const std::time_t stamp = handOverStamp(*it);
            // Skips names without a stamp, stamps in the future and files whose age has reached
            // kRMPSMaxAge; an age of exactly that value is already too old.
            if (stamp == -1 || stamp > now || now - stamp >= kRMPSMaxAge) continue;
            // Joined without a separator, so the folder string has to end in a slash.
            const std::string path = folder + *it;
            const auto root = readHandOver(path);
            if (!root || root->kind() != cf::Kind::Dictionary) continue;
            const cf::Dictionary d = root->dictionary();
            if (d.get(kRMPSFileIDKey).kind() != cf::Kind::String || d.get(kRMPSFileIDKey).stringValue() != kRMPSFileID)
                continue;
            const cf::Value device = d.get(kRMPSDeviceNameKey);
            if (device.kind() != cf::Kind::String) continue;
            const std::string name = device.stringValue();
            bool listed = false;
            for (std::size_t i = 0; i < names.size(); ++i)
                if (names.at(i).kind() == cf::Kind::String && names.at(i).stringValue() == name) listed = true;
            // The path test uses >= because the terminating null is copied too: a path of sizeof
            // record->path characters would not fit.
            if (!listed || name.size() > kMaxDeviceName || path.size() >= sizeof record->path) continue;
            const cf::Value event = d.get(kRMPSEventDataKey);
            const cf::Value port = d.get(kRMPSPortNameKey);
            // The last check comes before the first copy, so a rejected file never leaves part of
            // its data in the record.
            if (event.kind() != cf::Kind::Data || port.kind() != cf::Kind::String) continue;
            std::memcpy(record->path, path.c_str(), path.size() + 1);
            std::memcpy(record->deviceName, name.c_str(), name.size() + 1);
            const cf::Bytes& bytes = *event.data();
            std::memcpy(record->eventData, bytes.data(), std::min(bytes.size(), sizeof record->eventData));
            // Base 10 and unsigned, as ButtonSaveRMPS passes the location; text without leading
            // digits gives 0.
            record->port = static_cast<std::uint32_t>(std::strtoul(port.stringValue().c_str(), nullptr, 10));
            return 0;
        }
        return -1;
    } catch (...) {
        return -1;
    }
}

}  // namespace button
