// Names and small helpers shared by the scan job, the preview job and the compressed-file page.
#pragma once

#include <cstddef>
#include <cstdint>

#include "scan_module/files/sm_bitmap.h"
#include "scan_module/session/sm_export.h"

namespace sm_jobs {

// Events of a scan job.
inline constexpr char kSM_DOCUMENT_START[] = "SM_DOCUMENT_START";
inline constexpr char kSM_DOCUMENT_END[] = "SM_DOCUMENT_END";
inline constexpr char kSM_IMAGEINFO[] = "SM_IMAGEINFO";
inline constexpr char kSM_IMAGEINFO_DUMMY[] = "SM_IMAGEINFO_DUMMY";
inline constexpr char kSM_PAGE_START[] = "SM_PAGE_START";
inline constexpr char kSM_PAGE_START_OBJECT[] = "SM_PAGE_START_OBJECT";
inline constexpr char kSM_PAGE_END[] = "SM_PAGE_END";
inline constexpr char kEndScanPost[] = "endScanPost";
inline constexpr char kStartNoSleep[] = "StartNoSleep";
inline constexpr char kStopNoSleep[] = "StopNoSleep";
inline constexpr char kUpdateReadPushButton[] = "UpdateReadPushButton";
// Events of a preview job.
inline constexpr char kSetPreviewDataPost[] = "setPreviewDataPost";
inline constexpr char kDrawPreviewAreaPost[] = "drawPreviewAreaPost";
inline constexpr char kEndPreviewPost[] = "endPreviewPost";

// userInfo keys.
inline constexpr char kSTATUS[] = "STATUS";
inline constexpr char kFile[] = "File";
inline constexpr char kObjectKey[] = "object";
inline constexpr char kAUTOFIX[] = "AUTOFIX";
inline constexpr char kAUTOPHOTOFIX[] = "AUTOPHOTOFIX";
inline constexpr char kAUTODOCUMENTFIX[] = "AUTODOCUMENTFIX";
inline constexpr char kFACEDETECTNUMBER[] = "FACEDETECTNUMBER";
inline constexpr char kCROPS[] = "CROPS";
inline constexpr char kButtonStatus[] = "ButtonStatus";
inline constexpr char kPreviewSendSize[] = "PreviewSendSize";
inline constexpr char kPreviewSendData[] = "PreviewSendData";
inline constexpr char kAutoMultiRect[] = "AutoMultiRect";
inline constexpr char kMC2DuplicateAuto[] = "MC2DuplicateAuto";
inline constexpr char kPreviewFilmSize[] = "PreviewFilmSize";
inline constexpr char kPreviewFilmPosiNega[] = "PreviewFilmPosiNega";
inline constexpr char kPreviewErrorFlag[] = "PreviewErrorFlag";
inline constexpr char kPreviewCancelFlag[] = "PreviewCancelFlag";

// Codes raised by the jobs.
inline constexpr std::int32_t kNoPaper = 0x100000;
inline constexpr std::int32_t kFilmMountState = 0x300000;
inline constexpr std::int32_t kDeviceCancelled = 0x20000;

inline bool IsFeederSource(std::int32_t source) { return source == 1 || source == 2 || source == 8; }
inline bool IsFilmSource(std::int32_t source) { return source >= 3 && source <= 7; }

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
