// Names and small helpers shared by the scan job, the preview job and the compressed-file page.
#pragma once

#include <cstddef>
#include <cstdint>

#include "scan_module/files/sm_bitmap.h"
#include "scan_module/session/sm_export.h"
#include "scan_module/session/sm_keys.h"

namespace sm_jobs {

// Codes raised by the jobs.
inline constexpr std::int32_t kNoPaper = 0x100000;
inline constexpr std::int32_t kFilmMountState = 0x300000;
inline constexpr std::int32_t kDeviceCancelled = 0x20000;

// Sleeps for ns nanoseconds on the replaceable clock (below one second); 0.
int wait_nanosleep(std::uint32_t ns);

// The line cursors of a store: by pointer in memory, through the line I/O for a file.
inline std::uint8_t* NextRead(smBITMAP_5& b) {
    if (b.fp != 0) return b.ReadNext();
    std::uint8_t* line = b.readPoint;
    b.readPoint += b.lineBytes;
    return line;
}
inline std::uint8_t* NextWrite(smBITMAP_5& b) {
    if (b.fp != 0) return b.WriteNext();
    std::uint8_t* line = b.writePoint;
    b.writePoint += b.lineBytes;
    return line;
}

// One live-preview line: `pixels` gray bytes written three times each into `rgb` (exported for the
// benchmark).
QLSM_EXPORT void ExpandGrayToRGB(const std::uint8_t* gray, std::uint8_t* rgb, std::size_t pixels);

}  // namespace sm_jobs
