// The device side of one scan: the parameters sent before the start, the device-start thread and
// the wait for it, the stop, and the line reader that runs without the pump.
#include <atomic>
#include <chrono>
#include <mutex>

#include "scan_module/chain/chain_setup.h"
#include "scan_module/session/error_decode.h"
#include "scan_module/session/scan_interface.h"

namespace {
// Sends a scan's settings to the driver, starts and stops the device, and reads single lines from
// it. DSS_Initialize passes on the fields set beforehand. DoScanStart leaves its result in
// DSS_ERROR and clears DSS_doing_flag under the mutex of DSS_cond, and WaitDSSEnd sleeps until
// that flag is 0. The flag must therefore be set before the start thread runs, or a waiter returns
// too early. ReadLine needs a started device and a line buffer.
constexpr std::uint32_t kDeviceStartStopped = 0x200000;  // stopped at the start: cancels, and stays
constexpr auto kOneSecond = std::chrono::seconds(1);

// Values of DSS_progress, which choose the message DoScanStart shows; any other value shows none.
enum Progress : std::int32_t { kFilm = 1, kScan = 2, kOnePass = 3, kPreviewProgress = 4, kRefSum = 5 };
}  // namespace

void ScanInterface_5::DSS_Initialize() {
    MLDFunctionTable* t = mld_procs;
    if (!t) return;
    // Clearing the flag makes this a one-time send: a repeated set-up skips the gamma until the
    // flag is set again.
    if (DSS_SetGammaNeedFlag) {
        t->smif_scan_SetScanGamma(mld_work, DSS_ScanGamma);
        DSS_SetGammaNeedFlag = 0;
    }

    std::int32_t source = DSS_InputSRC;
    std::int32_t film = 0;
    const bool previewLike = isPreviewAction(ActionMode);
    // Outside previews FMPREVMODE can swap the film kind: mode 1 sends positive sources as
    // negative, mode 2 the reverse. The film switch is 1 here even when nothing is swapped.
    if (isFilmSource(source) && !previewLike) {
        const std::int32_t mode = spam ? spam->FMPREVMODE : 0;
        if (mode == 1) {
            if (source == kSMSourceFilmPositive) source = kSMSourceFilmNegative;
            if (source == kSMSourceFilmPositive2) source = kSMSourceFilmNegative2;
        } else if (mode == 2) {
            if (source == kSMSourceFilmNegative) source = kSMSourceFilmPositive;
            if (source == kSMSourceFilmNegative2) source = kSMSourceFilmPositive2;
        }
        film = 1;
    } else if (source == kSMSourceFeederDuplex && DSS_OrderRejection) {
        source = kSMSourceFeederOrdered;
    }

    if (mld_version > 1 && t->set_LLDExpand16bit) t->set_LLDExpand16bit(mld_work, LLDExpand16bit);

    double lines = ImageY;
    if (mld_version >= 6) {
        // 0 is no prefetch, 1 is prefetch, and 2 is prefetch for a one-pass request of the
        // auto-source kind.
        const std::int32_t ahead = DSS_ADFPrefetch == 0 ? 0 : (DSS_OnePass == kSMKindAutoSource ? 2 : 1);
        if (t->v6_set_AheadScan_ADF) t->v6_set_AheadScan_ADF(mld_work, ahead);
        // A known sheet length replaces the area's height: with ImageY 3 and FA_ADF_ReadLines 7,
        // the driver is asked for 7 lines. Drivers below version 6 get ImageY.
        if (FA_ADF_ReadLines) lines = FA_ADF_ReadLines;
    }

    t->smif_scan_SetScanParameter(mld_work, source, ActionMode, ScanSamples, InputBitDepth, film, OffsetX, OffsetY,
                                  ImageX, lines, ResolutionX, ResolutionY, DSS_Calibration, DSS_Silent, 0, 0);

    if (spam && spam->ScannerParam && spam->ScannerParam->SequenceLampOn == 1) {
        // Goes by the requested source, not the swapped one sent above. A lamp value of 0 means no
        // lamp call.
        const std::int32_t lamp =
            isFilmSource(DSS_InputSRC) ? spam->ScannerParam->LampFilm : spam->ScannerParam->LampBook;
        if (lamp != 0) t->smif_scan_SetLamp(mld_work, lamp);
    }

    if (isFilmSource(DSS_InputSRC) && (ActionMode == kSMActionZoomPreview || ActionMode == kSMActionScan))
        t->smif_scan_SetAGData(mld_work, AgDataPtrForScan.get(), AgDataPtrForScan ? AgDataSize : 0);

    t->smif_scan_SetScanSetting(mld_work, nullptr, Progress_LampWarmUp, Progress_Calibration);
}

void ScanInterface_5::DoScanStart() {
    std::int32_t result = 0;
    if (mld_procs) {
        const std::uint32_t r = mld_procs->smif_scan_StartScan(mld_work, DSS_PullPush);
        // A cancel sets only the flag and leaves the result 0, so the waiter sees no error. The
        // stopped status below does both.
        if (r == static_cast<std::uint32_t>(kSMDeviceCancelled)) {
            SetCancelFlag(1);
        } else {
            if (r == kDeviceStartStopped) SetCancelFlag(1);
            result = static_cast<std::int32_t>(r);
        }
    }
    if (result == 0 && ProgressDialog) {
        smif_progress_5& p = *ProgressDialog;
        switch (DSS_progress) {
        case kFilm: p.smif_progress_scan_film(DSS_progress_num, DSS_progress_crop_num); break;
        case kScan: p.smif_progress_scan(DSS_progress_num); break;
        case kOnePass: p.smif_progress_onepass_scan(); break;
        case kPreviewProgress: p.smif_progress_preview(); break;
        case kRefSum: p.smif_progress_scan_refsum(); break;
        default: break;
        }
        // The scan thread counts the film bytes while this thread looks.
        const std::int64_t filmRead = std::atomic_ref<std::int64_t>(FilmReadBytes).load();
        // Asked only for the first film frame, before any bytes are counted, so the remaining time
        // starts from 0 bytes.
        if (DSS_progress == kFilm && filmRead == 0 && DSS_progress_num == 1 && mld_procs) {
            p.setScanLineTime(mld_procs->smif_scan_Get_ScanLineTime(mld_work));
            p.smif_setEstimatedRemainingTime(static_cast<double>(filmRead));
        }
    }
    if (!DSS_cond) return;
    {
        // Result and flag change under one lock, so a waiter that sees the flag at 0 also sees
        // this start's result. The signal comes after the unlock.
        std::lock_guard<std::mutex> guard(DSS_cond->mutex);
        DSS_ERROR = result;
        DSS_doing_flag = 0;
    }
    DSS_cond->signal();
}

std::int32_t ScanInterface_5::WaitDSSEnd() {
    if (!DSS_cond) return 0;
    std::unique_lock<std::mutex> lock(DSS_cond->mutex);
    // The device start always ends (the driver returns or is cancelled), so no cancel ends this wait.
    while (!DSS_cond->waitOnce(lock, kOneSecond, [&] { return DSS_doing_flag == 0; })) {
    }
    // Taking the result also clears it, so a second wait returns 0 and one failure is reported
    // once.
    const std::int32_t result = DSS_ERROR;
    DSS_ERROR = 0;
    return result;
}

std::int32_t ScanInterface_5::StopScanCommon(std::int32_t continuation) {
    if (!mld_procs) return 0;
    // The host thread records errors under the lock while a cancel stops the device here.
    std::int32_t lastError = 0;
    if (ERROR_THREAD_LOCK) {
        std::lock_guard<std::mutex> guard(*ERROR_THREAD_LOCK);
        lastError = last_error;
    } else {
        lastError = last_error;
    }
    // The cancel has to reach the driver before the stop. Its own answer is dropped; the caller
    // gets the stop's result.
    if (CancelFlag() || lastError || error_for_stop) mld_procs->smif_scan_Cancel(mld_work);
    return static_cast<std::int32_t>(mld_procs->smif_scan_StopScan(mld_work, continuation));
}

std::int32_t ScanInterface_5::ReadLine() {
    if (!LineBuffer || !mld_procs) return kSMErrorNoMemory;
    // The device-side stage that gets the line first: sensor correction before the matrix filter.
    SMAdapterLine set = nullptr, get = nullptr;
    void* work = nullptr;
    if (smac_work) {
        work = smac_work, set = stage_adapters.SMAC_set_line, get = stage_adapters.SMAC_get_line;
    } else if (filterWork) {
        work = filterWork, set = stage_adapters.Filter_set_line, get = stage_adapters.Filter_get_line;
    }
    std::uint8_t* line = LineBuffer.get();
    // The stage is asked first, so a line it still holds goes out before the device is read again.
    // For a stage that starts empty: get answers 0, a line is read, set takes it, and the next get
    // answers 1 with the line in the buffer.
    for (;;) {
        if (work && get) {
            const std::int32_t r = get(work, line);
            if (r == 1) return 0;
            if (r != 0) return r;
        }
        const std::uint32_t e = mld_procs->smif_scan_ReadScan(mld_work, line);
        if (e != 0) return static_cast<std::int32_t>(e);
        // Without a complete stage the device's line is already the result.
        if (!work || !set || !get) return 0;
        const std::int32_t r = set(work, line);
        if (r != 0 && r != 1) return r;
    }
}
