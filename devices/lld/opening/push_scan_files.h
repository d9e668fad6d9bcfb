// Push-scan hand-over files: a component that saw a scanner button writes "RMPS.<stamp>.plist"
// into the hand-over folder; the driver that opens the scanner within the next minute takes the
// connection data from the newest file for its scanner and removes it.
//
// The folder is world-writable, so the reader takes only regular files of at most 64 KiB owned by
// the user or by root, and the writer never follows or reuses a name that exists.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <functional>
#include <string>

#include "devices/lld/driver/lld_function_table.h"
#include "devices/lld/opening/handover_files.h"
#include "platform/cf/value.h"

struct LLDContext;

struct RMPSInfo {
    char path[1024];
    char deviceName[16];
    std::uint8_t eventData[16];
    std::uint32_t port;
    char mac[16];
    char bonjourName[256];
};

// The hand-over folder with its trailing "/" (defaultHandOverFolder() unless set) and the wall
// clock the reader compares the stamps with (the system's unless set); empty arguments bring back
// the defaults.
std::string rmpsFolder();
void setRMPSFolder(std::string folder);
void setRMPSClock(std::function<std::time_t()> now);

// connection 0 USB, 1 network: 0 with info filled (the file is not removed), -1 otherwise. The
// bonjour flag becomes 1 when the file carried a Bonjour name.
std::int32_t FindRMPS(const cf::Array& names, RMPSInfo* info, std::uint8_t* bonjourFlag, std::int32_t connection);

// Called while the driver opens a scanner: port (0 without a file) and, for a network connection,
// the MAC text (16 bytes, emptied without a file); fills the push data of the system record and
// removes the file taken.
void GetPushScanInfoFromRMPS(LLDContext** context, std::uint32_t* port, char* mac);

extern "C" {
// Writes a USB hand-over file under the present time's name: 0, or -1 (nothing left behind).
LLD_EXPORT std::int32_t SaveRMPS_USB(const char* deviceName, long port, const std::uint8_t* eventData,
                                     std::size_t eventLength) noexcept;
}
