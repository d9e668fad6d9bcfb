// The preview job: one search-capable scan of the glass (or the film holder) shown while it is read,
// ended by one event that carries what the search found.
#include <algorithm>
#include <cstring>
#include <mutex>

#include "scan_module/chain/film_geometry.h"
#include "scan_module/jobs/scan_thread.h"
#include "scan_module/session/error_decode.h"
#include "scan_module/session/scan_interface.h"

using namespace sm_jobs;

namespace {

// Runs a preview from the request dictionary to its closing event and hands out image lines while
// they are read. PreviewScanThread holds the job lock throughout and carries a failure in e past
// the remaining stages, so the event is posted on errors too. It scans through PreviewScanMain,
// which wraps ScanMain. SendLivePreviewData sets PreviewDone once lines have gone out, and
// PreviewScanMain uses that flag to decide whether the search result in MC2_Array may stay.
std::int32_t SecondByte(std::int32_t code) {
    return static_cast<std::int32_t>((static_cast<std::uint32_t>(code) >> 8) & 0xFF);
}
// A code of 0xb0000 gives 0x0b. The cast to unsigned keeps the sign bit out of the shift.
std::int32_t CategoryByte(std::int32_t code) {
    return static_cast<std::int32_t>((static_cast<std::uint32_t>(code) >> 16) & 0xFF);
}

// A missing or empty result also answers false, so the caller goes on to its second look.
bool FramesOfKind256(const FilmCropInfo* csr) { return csr && csr->count > 0 && csr->cell[0].DetectType3 == 256; }

}  // namespace

void ScanInterface_5::PreviewScanThread(cf::Dictionary request) {
    // Without the lock or the notification centre the job neither runs nor posts its end event.
    if (!SCAN_THREAD_LOCK || !cancel_flag_mutex || !nc) return;
    // 1.
    std::unique_lock<std::mutex> job(*SCAN_THREAD_LOCK);
    PreviewExist = 0;
    error_for_stop = 0;
    RemainCrops = 0;
    // A cancel left from an earlier job would otherwise stop this one. It is cleared only once the
    // lock is held, so a job still running keeps its own flag.
    SetCancelFlag(0);
    StadDocumentType = 0;

    // 2.
    std::unique_ptr<ScanInfo> info;
    std::int32_t e = GetScanInfo(info, request);
    // A success without a request becomes an error here, because the next stage dereferences info.
    if (e == 0 && !info) e = kSMErrorNoMemory;
    if (e == 0) {
        ScanInfo& r = *info;
        // 3.
        isADF_flag = isFeederSource(r.InputSource) ? 1 : 0;
        if (preview_or_zoom == 0)
            PreviewMode();
        else
            ZoomMode();
        // This must be lowered before the scan, or PreviewScanMain would take an earlier preview's
        // lines for this one's.
        PreviewDone = 0;
        if (FileUtility && !r.Setting.temporaryPath.empty()) FileUtility->SetTemporaryPath(r.Setting.temporaryPath);
        if (ProgressDialog) {
            if (spam) ProgressDialog->smif_progress_SetMode(spam->SFSMES, spam->NETMES);
            e = ProgressDialog->smif_progress_open(request, Progress_LampWarmUp, Progress_Calibration, 0, &r);
        }
    }
    if (e == 0) {
        ScanInfo& r = *info;
        if (r.InputSource != kSMSourceFilmAuto) {
            // 4.
            const std::int32_t s = r.InputSource;
            // The holder test comes first, so a source that passes both tests gets mode 2.
            const std::int32_t mode = isFilmHolder35(s) ? 2 : isPositiveFilmSource(s) ? 1 : 0;
            e = PreviewScanMain(r, mode);
        } else {
            // 5.
            r.InputSource = kSMSourceFilmNegative;
            e = SetupScanInfoForFilmPreview(&r, ScannerAbilityXp);
            if (e == 0) {
                r.targetCrop = 0;
                e = PreviewScanMain(r, 3);
            }
            if (e == 0 && CancelFlag()) e = kSMErrorCancelScan;
            if (e == 0 && !FramesOfKind256(csr.get())) {
                r.InputSource = kSMSourceFilmPositive;
                // Searching alone keeps the image just read. The other branch scans again through
                // PreviewScanMain and restarts the live line count.
                e = spam && spam->CAPSAUTONORESCAN == 1 ? MultiCropProcess(r, 1) : PreviewScanMain(r, 1);
                if (e == 0 && CancelFlag()) e = kSMErrorCancelScan;
            }
        }
    }
    // 6.
    if (e != 0) ErrorNotification(e, info.get());

    // 7.
    std::int32_t filmType = 0, filmKind = 0;
    if (info && isFilmSource(info->InputSource)) {
        const bool previewLike = ActionMode == kSMActionPreview || ActionMode == kSMActionFilmPreview;
        // A fresh preview with frames stores its film type and kind in the module. A request that
        // needs no scan, or another action mode, repeats the stored pair. A fresh preview without
        // frames reports 0 and 0.
        if (info->Setting.NeedScan && previewLike && csr && csr->count > 0) {
            filmTypeBefore = csr->cell[0].DetectType1;
            filmKindBefore = csr->cell[0].DetectType3;
            filmType = filmTypeBefore, filmKind = filmKindBefore;
        } else if (!info->Setting.NeedScan || !previewLike) {
            filmType = filmTypeBefore, filmKind = filmKindBefore;
        }
    }
    // 8. A cancel outside scan mode and a device of the 110 class read as a cancel to the user; so
    // does the device's own cancelled answer, which a stop after a cancel gives.
    cf::Dictionary end;
    if (MC2_Array) end.set(kAutoMultiRect, MC2_Array);
    end.set(kMC2DuplicateAuto, MC2DuplicateAuto);
    end.set(kPreviewFilmSize, filmType);
    end.set(kPreviewFilmPosiNega, filmKind);
    // These codes are reported as a cancel with error 0, even if the cancel flag itself is not
    // set. For example, 0x0c0000 matches by its category byte and 0x6e00 by its second byte.
    if (CategoryByte(e) == 0x0c || SecondByte(e) == 0x6e || e == kDeviceCancelled) {
        end.set(kPreviewErrorFlag, 0);
        end.set(kPreviewCancelFlag, 1);
    } else {
        end.set(kPreviewErrorFlag, e);
        end.set(kPreviewCancelFlag, CancelFlag());
    }
    // 9.
    SetCancelFlag(0);
    // The dialog was opened with a pointer to the request, so it is closed before info is
    // released.
    if (ProgressDialog) ProgressDialog->smif_progress_close();
    info.reset();
    PreviewExist = 1;
    if (!NoPreviewInfo) nc->post(kEndPreviewPost, this, end);
}

std::int32_t ScanInterface_5::PreviewScanMain(ScanInfo& request, std::int32_t mode) {
    // Each whole-image scan counts its live-preview lines from its own first line.
    livepreview_line = 0;
    const std::int32_t r = ScanMain(request, mode);
    if (!PreviewDone) MC2_Array = cf::Array::null();
    // Success without any live line also ends in 0, but further down, after the search result has
    // been dropped.
    if (r == 0 && PreviewDone) return 0;
    // Leaving here keeps the result of a preview that had already shown lines; other failures
    // clear it below.
    if (SecondByte(r) == 0x6e) return r;
    MC2_Array = cf::Array::null();
    // A start-up error is turned into success, so the job ends without an error notice but also
    // without a search result.
    return r == kSMErrorStartUp ? 0 : r;
}

std::int32_t ScanInterface_5::SendLivePreviewData(std::int32_t lines) {
    // The live copy is made in memory (its set-up names no file), so its chunk is an address.
    if (lines <= 0 || !smBitmap08 || !smBitmap08Live || smBitmap08Live->fp != 0 || !smBitmap08Live->writePoint ||
        !smBitmap08Live->readPoint)
        return 0;
    smBITMAP_5& from = *smBitmap08;
    smBITMAP_5& live = *smBitmap08Live;
    if (from.fp == 0 && !from.readPoint) return 0;
    // Never past the last line of either image, whatever count the caller works out.
    const std::int64_t readAt = from.fp != 0 ? from.ReadFilePosition64 : from.readPoint - from.GetBitmapPointer();
    const std::int64_t writeAt = live.writePoint - live.GetBitmapPointer();
    const auto linesLeft = [](const smBITMAP_5& b, std::int64_t at) -> std::int64_t {
        return b.lineBytes ? std::max<std::int64_t>(0, b.height - at / static_cast<std::int64_t>(b.lineBytes)) : 0;
    };
    // The smallest of the three counts wins, so a caller asking for 10 lines with 2 left gets 2.
    const std::int64_t n = std::min<std::int64_t>({lines, linesLeft(from, readAt), linesLeft(live, writeAt)});
    if (n <= 0 || (from.samples != 1 && from.samples != 3) || live.samples != 3 || from.depth != 8 || live.depth != 8)
        return 0;
    const std::size_t pixels = static_cast<std::size_t>(std::min(from.width, live.width));
    for (std::int64_t i = 0; i < n; ++i) {
        const std::uint8_t* src = NextRead(from);
        std::uint8_t* dst = NextWrite(live);
        if (!src || !dst) return 0;
        // The shorter line length bounds the copy, so neither line is overrun when the two images
        // differ in width or padding.
        if (from.samples == 3)
            std::memcpy(dst, src, std::min<std::uint64_t>(from.lineBytes, live.lineBytes));
        else
            ExpandGrayToRGB(src, dst, pixels);
    }
    // The start of the chunk is taken before readPoint moves on. The next call therefore begins
    // where this one ended, even when nothing is posted.
    std::uint8_t* chunk = live.readPoint;
    live.readPoint += n * live.lineBytes;
    if (!NoPreviewInfo && nc) {
        cf::Dictionary info;
        const std::uint64_t size = static_cast<std::uint64_t>(n) * live.lineBytes;
        info.set(kPreviewSendSize, static_cast<std::int64_t>(size));
        info.set(kPreviewSendData, cf::Value::pointer(chunk, static_cast<std::size_t>(size)));
        nc->post(kSetPreviewDataPost, this, info);
        nc->post(kDrawPreviewAreaPost, this);
    }
    // This is set even when the events are suppressed, since PreviewScanMain needs it to keep the
    // search result.
    PreviewDone = 1;
    return 0;
}
