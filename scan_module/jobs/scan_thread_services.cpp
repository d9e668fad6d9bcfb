// The services around the scan job: cancelling, the page events and the wait for the data source,
// the transfer mode and progress range, the feeder questions, multi-page mode and keep-awake.
#include <chrono>
#include <ctime>
#include <mutex>

#include "scan_module/jobs/scan_thread.h"
#include "scan_module/session/error_decode.h"
#include "scan_module/session/scan_interface.h"

using namespace sm_jobs;

namespace {
constexpr auto kOneSecond = std::chrono::seconds(1);
// A button poll gives up after this long without a press: nobody is at the scanner.
constexpr auto kButtonTimeOut = std::chrono::minutes(10);
constexpr std::uint32_t kButtonPoll = 500'000'000;
constexpr std::uint32_t kJobPoll = 100'000;
}  // namespace

namespace sm_jobs {

int wait_nanosleep(std::uint32_t ns) {
    ns::sleepFor(std::chrono::nanoseconds(ns % 1'000'000'000u));
    return 0;
}

void ExpandGrayToRGB(const std::uint8_t* gray, std::uint8_t* rgb, std::size_t pixels) {
    for (std::size_t i = 0; i < pixels; ++i) {
        const std::uint8_t v = gray[i];
        rgb[3 * i] = v;
        rgb[3 * i + 1] = v;
        rgb[3 * i + 2] = v;
    }
}

}  // namespace sm_jobs

// ---- cancelling ---------------------------------------------------------------------------------

void ScanInterface_5::WakeJobWaits() {
    // The job's waits look at the cancel flag at least once a second; waking them now ends a
    // cancelled page at once instead.
    for (SMCondition* c : {start_cond.get(), end_cond.get(), read_cond.get()}) {
        if (!c) continue;
        std::lock_guard<std::mutex> guard(c->mutex);
        c->cond.notify_all();
    }
}

void ScanInterface_5::cancelscan(const ns::Notification&) {
    // 1.
    const std::int32_t mode = ActionMode;
    if (cancel_flag_mutex) {
        std::lock_guard<std::mutex> guard(*cancel_flag_mutex);
        if (cancel_flag == 0) cancel_flag = 1;
    }
    WakeJobWaits();
    // 2.
    const std::int32_t code = isADF_flag              ? kSMErrorCancelFeeder
                              : mode == kSMActionScan ? kSMErrorCancelScan
                                                      : kSMErrorCancelOther;
    ErrorNotification(code, nullptr);
    // 3.
    if (mld_procs) {
        mld_procs->smif_scan_Cancel(mld_work);
        setNotUnlock(0);
        StopScanCommon(0);
    }
    // 4. Only where the list names the plug-in can the stage exist at all. The scan thread may be
    // ending these stages at this moment.
    std::lock_guard<std::mutex> guard(cancel_stage_lock);
    if (spam && spam->IR && IRWork) IR_cancel(IRWork);
    if (spam && spam->ROTATE && rotateWork) rotate_cancel(rotateWork);
}

// ---- page events --------------------------------------------------------------------------------

void ScanInterface_5::SendPageStart(const char* name, void* object, std::size_t objectBytes,
                                    const cf::Dictionary& userInfo) {
    if (notification_past_version == 1) {
        nc->post(name, object, userInfo);
    } else if (object) {
        cf::Dictionary info;
        info.set(kObjectKey, cf::Value::pointer(object, objectBytes));
        nc->post(kSM_PAGE_START_OBJECT, this, info);
    } else {
        nc->post(kSM_PAGE_START_OBJECT, this, userInfo);
    }
    nc_start_page_flag = 1;
}

void ScanInterface_5::SendPageEnd(const ScanInfo& request) {
    if (nc_start_page_flag) SendSMEndPage(request);
    nc_start_page_flag = 0;
}

void ScanInterface_5::SendSMEndPage(const ScanInfo& request) {
    const std::int32_t crops = spam && spam->TWAINFLOW <= 2007 ? ContinousScan(request) : RemainCrops;
    const std::int32_t t = isFeederSource(request.InputSource) ? request.targetCrop : request.targetCrop - 1;
    const CropSetting* crop =
        t >= 0 && t < request.crop_num && t < kScanInfoMaxCrops ? request.CropItem[t].get() : nullptr;
    cf::Dictionary info;
    info.set(kAUTOFIX, crop ? crop->AUTOFINE : 0);
    info.set(kAUTOPHOTOFIX, crop ? crop->AUTOFINEPHOTO : 0);
    info.set(kAUTODOCUMENTFIX, crop ? crop->AUTOFINEDOCUMENT : 0);
    info.set(kFACEDETECTNUMBER, crop ? crop->FaceDetectNumber : 0);
    info.set(kCROPS, crops);
    nc->post(kSM_PAGE_END, this, info);
}

bool ScanInterface_5::WaitTwainBitmapClear() {
    {
        std::lock_guard<std::mutex> guard(*TWAIN_BITMAP_LOCK);
        if (!twainBitmap) {
            twainProcessLine = 0;
            return true;
        }
    }
    std::unique_lock<std::mutex> lock(end_cond->mutex);
    for (;;) {
        {
            std::lock_guard<std::mutex> guard(*TWAIN_BITMAP_LOCK);
            if (!twainBitmap) {
                twainProcessLine = 0;
                return true;
            }
        }
        if (CancelFlag()) return false;
        end_cond->waitOnce(lock, kOneSecond, [this] {
            std::lock_guard<std::mutex> guard(*TWAIN_BITMAP_LOCK);
            return !twainBitmap || CancelFlag() != 0;
        });
    }
}

// ---- the scanner reservation and multi-page mode ------------------------------------------------

void ScanInterface_5::setNotUnlock(std::int32_t keep) {
    if (!mld_procs || !mld_procs->set_NotUnlock) return;
    // A multi-page document keeps the scanner between its jobs.
    if (keep == 0 && twain_lock_scanner) return;
    mld_procs->set_NotUnlock(mld_work, keep);
}

std::int32_t ScanInterface_5::Start_MultiPagePDF() {
    twain_lock_scanner = 1;
    if (mld_procs && mld_procs->set_PushScanSettings) mld_procs->set_PushScanSettings(mld_work, 1);
    if (ProgressDialog) ProgressDialog->SetMultiPagePDF(1);
    MultiPagePDFMode = 1;
    return 0;
}

void ScanInterface_5::Stop_MultiPagePDF() {
    if (SCAN_THREAD_LOCK) {
        while (!SCAN_THREAD_LOCK->try_lock()) wait_nanosleep(kJobPoll);
        SCAN_THREAD_LOCK->unlock();
    }
    twain_lock_scanner = 0;
    setNotUnlock(0);
    if (mld_procs && mld_procs->set_PushScanSettings) mld_procs->set_PushScanSettings(mld_work, 0);
    StopScanCommon(0);
    MultiPagePDFMode = 0;
    if (ProgressDialog) ProgressDialog->SetMultiPagePDF(0);
}

std::int32_t ScanInterface_5::GetButton_MultiPagePDF() {
    if (!mld_procs || !mld_procs->get_ButtonStatus) return -1;
    // A flag left at 2 by an ended job is no cancel of this poll.
    if (!NowScanning() && CancelFlag() == 2) SetCancelFlag(0);
    const ns::Clock::TimePoint deadline = ns::deadlineAfter(ns::currentClock().now(), kButtonTimeOut);
    for (;;) {
        std::int32_t state = 0;
        const std::int32_t r = mld_procs->get_ButtonStatus(mld_work, &state);
        {
            cf::Dictionary info;
            info.set(kButtonStatus, state);
            nc->post(kUpdateReadPushButton, this, info);
        }
        if (r != 0) {
            ErrorNotification(r, &sif);
            return -1;
        }
        if (state != 0) return state;
        // Nobody to press the button: the user cancelled, the module is going, or time ran out.
        if (terminated || CancelFlag() == 1 || ns::currentClock().now() >= deadline) {
            ErrorNotification(kSMErrorCancelOther, nullptr);
            return -1;
        }
        wait_nanosleep(kButtonPoll);
    }
}

// ---- keep-awake ---------------------------------------------------------------------------------

void ScanInterface_5::StartNoSleep() {
    nc->post(kStartNoSleep, this);
    NoSleepFlag = 1;
}

void ScanInterface_5::StopNoSleep() {
    if (!NoSleepFlag) return;
    nc->post(kStopNoSleep, this);
    NoSleepFlag = 0;
}

// ---- the data source's settings and questions ---------------------------------------------------

void ScanInterface_5::SetTransferMode(std::int32_t mode) { TwainTransferMode = mode; }

void ScanInterface_5::SetMaxPercentage(std::int32_t page, std::int32_t line) {
    ScanProgressRangePage = page;
    ScanProgressRangeLine = line;
    SetProgressRange();
}

void ScanInterface_5::SetProgressRange() {
    progress_range = TwainTransferMode == 2 || TwainTransferMode == 3 ? ScanProgressRangeLine : ScanProgressRangePage;
    if (IRWork) progress_range = ScanProgressRangePage - ScanProgressRangePage / 3;
}

std::int32_t ScanInterface_5::ContinousScan2(std::int32_t inputSource) {
    if (!isFeederSource(inputSource)) return RemainCrops;
    const std::int32_t paper = CheckADFPaperStatus(nullptr);
    if (paper == 1 || paper == 2) return -1;
    if (paper == -1) return -2;
    return 0;
}

std::int32_t ScanInterface_5::ContinousScan(const ScanInfo& request) {
    if (!isFeederSource(request.InputSource)) return RemainCrops;
    const std::int32_t paper = CheckADFPaperStatus(&request);
    if (paper == 1 || paper == 2) return -1;
    if (paper == -1) return -2;
    return 0;
}

void ScanInterface_5::Request_ADF_NextPage() {
    if (!ADF_NEXTPAGE_LOCK) return;
    std::lock_guard<std::mutex> guard(*ADF_NEXTPAGE_LOCK);
    adf_nextpage = 1;
}

void ScanInterface_5::Cancel_ADF_NextPage() {
    if (!ADF_NEXTPAGE_LOCK) return;
    std::lock_guard<std::mutex> guard(*ADF_NEXTPAGE_LOCK);
    adf_nextpage = -1;
}

std::int32_t ScanInterface_5::NeedProgress(const cf::Dictionary& request) {
    ScanInfo info;
    if (!request || GetDictionary_ScanInfo(request, info) != 0) return 0;
    return info.Setting.NeedScan;
}

void ScanInterface_5::sendTWAINNotification(const ns::Notification& n) { nc->post(n.name, n.object, n.userInfo); }
