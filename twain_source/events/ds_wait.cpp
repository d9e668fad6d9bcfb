// Host-thread waits: the host's thread waits here for what the scan has not produced yet, keeping
// the application alive meanwhile (one pass: the window's mouse-down poll, one application event,
// the cancel flag, the end condition, a short sleep).
#include <chrono>
#include <optional>

#include "platform/ns/clock.h"
#include "platform/ns/notification_center.h"
#include "scan_module/session/scan_interface.h"
#include "twain_source/entry/ds_perform_method.h"
#include "twain_source/entry/ds_strings.h"
#include "twain_source/entry/ql_twain.h"
#include "twain_source/entry/ui_controller.h"
#include "twain_source/events/ds_events.h"

namespace {

using std::chrono::milliseconds;

constexpr std::int16_t kDocStarted = 1;
constexpr std::int16_t kPageStarted = 4;
constexpr std::int16_t kPageEnded = 8;
constexpr std::int16_t kDocEnded = 16;

// A wait on a scan-module event also ends once the module has been idle this long: a module that
// stopped posting would otherwise hold the host's thread for ever.
constexpr auto kIdleLimit = std::chrono::seconds(2);

}  // namespace

void QLTWAIN_KV582N_180100::wakeHostWaits() {
    {
        std::lock_guard<std::mutex> guard(mHostWake.mutex);
        ++mHostWake.count;
    }
    mHostWake.cond.notify_all();
}

std::uint64_t QLTWAIN_KV582N_180100::hostWakeCount() {
    std::lock_guard<std::mutex> guard(mHostWake.mutex);
    return mHostWake.count;
}

void QLTWAIN_KV582N_180100::waitHostWake(std::uint64_t& seen, std::chrono::milliseconds d) {
    std::unique_lock<std::mutex> lock(mHostWake.mutex);
    ns::currentClock().waitFor(mHostWake.cond, lock, d, [&] { return mHostWake.count != seen; });
    seen = mHostWake.count;
}

void QLTWAIN_KV582N_180100::sendCheckProcessingStatus() {
    if (myPMethod) myPMethod->checkProcessingStatus();
    if (myUIController) myUIController->checkProcessingStatus();
}

std::int16_t QLTWAIN_KV582N_180100::dsWaitForNextEvent(std::int32_t kind) {
    ++mMainLoopCount;
    auto cancel = std::make_shared<ZEZ1800_progressCancelStatus>();
    cancel->setCancelNum(0);
    const std::int16_t result = waitKind(kind, cancel);
    --mMainLoopCount;
    return result;
}

// What one wait keeps between its passes, and the looks and answers its kinds share.
struct QLTWAIN_KV582N_180100::WaitContext {
    // Tracks how long the scan module has not been scanning.
    class IdleWatch {
    public:
        explicit IdleWatch(ScanInterface_5* sm) : sm_(sm) {}
        bool expired() {
            if (sm_ && sm_->NowScanning() != 0) {
                idle_ = false;
                return false;
            }
            const auto now = ns::currentClock().now();
            if (!idle_) {
                idle_ = true;
                since_ = now;
            }
            return now - since_ >= kIdleLimit;
        }
        void reset() { idle_ = false; }

    private:
        ScanInterface_5* sm_;
        bool idle_ = false;
        ns::Clock::TimePoint since_{};
    };

    // The pass's interval is the longest look-to-look gap: a notification ends it early. The
    // count is taken before the pass looks, so a change between the look and the wait is not lost.
    WaitContext(QLTWAIN_KV582N_180100& owner, std::int32_t waitKind,
                const std::shared_ptr<ZEZ1800_progressCancelStatus>& cancelStatus)
        : ds(owner), kind(waitKind), cancel(cancelStatus), seen(owner.hostWakeCount()) {}

    std::int16_t state() const { return static_cast<std::int16_t>(ds.mReceivedSMnc.load()); }
    std::int16_t pages() const {
        return ds::withLock(ds.DS_NTC_STATE_SM_LOCK, [&] { return ds.mDoingSMpage; });
    }
    bool pageHere() const { return pages() == ds.mDoingDSpage; }
    std::int32_t deviceError() const {
        return ds::withLock(ds.DS_ERR_NUMBER_LOCK, [&] { return ds.mDeviceError; });
    }
    std::int16_t forecast() const {
        return ds::withLock(ds.DS_ERR_FORECAST_LOCK, [&] { return ds.mErrWillOccur; });
    }
    void sleep(int ms) { ds.waitHostWake(seen, milliseconds(ms)); }
    // Steps 1 and 2 of a pass; the cancel number read in step 3.
    std::int32_t pass(std::int32_t eventKind) {
        if (ds.myUIController) ds.myUIController->uiControlEvent(cancel, eventKind);
        if (ds.myProgress && ds.mShowIndicators && ds.myPMethod) ds.myPMethod->sendAnyEvents(ds.mCancelEventMode);
        return cancel->getCancelNum();
    }
    // The idle limit ran out: the pending error, else the source's own 1216.
    std::int16_t idleError() {
        return ds::withLock(ds.DS_ERR_NUMBER_LOCK, [&] {
            if (ds.mDeviceError == 0) {
                ds.mDeviceError = events::kErrorNoRoom;
                ds.mErrNum = events::kErrorNoRoomDetail;
            }
            return static_cast<std::int16_t>(ds.mDeviceError);
        });
    }
    // The device-error step of kinds 1 to 3: nullopt lets the wait go on.
    std::optional<std::int16_t> handleError(std::int32_t error) {
        if (ds.mIsTavolineToolbox && ds.mIsUILessMode) {
            ds.mNeedShowErrDlg = 1;
        } else {
            ds.mNeedShowErrDlg = 0;
            ds.dsCheckError(ds::withLock(ds.DS_ERR_NOTIFY_LOCK, [&] { return ds.myAdfDic; }), 1);
        }
        if (kind == 1 || kind == 2) {
            if (forecast()) ds.waitKind(8, cancel);
            if (error == events::kErrorNoPaper && deviceError() == 0) return std::nullopt;
        }
        return static_cast<std::int16_t>(error);
    }
    void endPreviousPage() {
        if (ds.mDoingDSpage > 1 && ds.mDoneNextPage == 1 && pages() < ds.mDoingDSpage)
            ds.dsEndScan(deviceError() == 0 ? 1 : 0);
    }

    QLTWAIN_KV582N_180100& ds;
    const std::int32_t kind;
    const std::shared_ptr<ZEZ1800_progressCancelStatus>& cancel;
    std::uint64_t seen;
    IdleWatch idle{ds.mySMInterface.get()};
};

std::int16_t QLTWAIN_KV582N_180100::waitKind(std::int32_t kind,
                                             const std::shared_ptr<ZEZ1800_progressCancelStatus>& cancel) {
    WaitContext w(*this, kind, cancel);
    switch (kind) {
    case 1:
    case 2: return waitForPage(w);
    case 3: return waitForPageEnd(w);
    case 4: return waitForDocumentEnd(w);
    case 5: return waitForResultWindow(w);
    case 6: return waitForSelectWindow(w);
    case 7: return waitForProgressClosed(w);
    case 8: return waitForForecastError(w);
    case 9: return retryAfterReadError(w);
    case 10: return waitForScanModuleIdle(w);
    case 11: return waitForDocumentStart(w);
    default: return 0;
    }
}

std::int16_t QLTWAIN_KV582N_180100::waitForPage(WaitContext& w) {
    const std::int32_t kind = w.kind;
    const auto reached = [&] { return w.pageHere() && (kind == 1 || (w.state() & kPageStarted)); };
    if (reached()) return 0;
    if (kind == 2) w.endPreviousPage();
    for (;;) {
        if (w.pass(400) == 1) {
            if (mPostCancelScan == 0) {
                mPostCancelScan = 1;
                ns::NotificationCenter::defaultCenter().post(std::string(ds::kCancelScan), this);
            }
            ds::withLock(DS_ERR_NUMBER_LOCK, [&] {
                mDeviceError =
                    mScanningMode == ds::kScanningFeeder ? events::kErrorCancelFeeder : events::kErrorEndQuietly;
            });
        }
        if (const std::int32_t error = w.deviceError()) {
            if (auto r = w.handleError(error)) return *r;
            w.idle.reset();
        }
        if (reached()) return 0;
        if ((w.state() & kDocEnded) && mDocEndInfo == 0) {
            // The wanted page will not come.
            if ((mADFSupported == 2 && mADFOption == 2) || w.pages() < mDoingDSpage) {
                ds::withLock(DS_ERR_NUMBER_LOCK, [&] { mDeviceError = events::kErrorEndQuietly; });
                return static_cast<std::int16_t>(events::kErrorEndQuietly);
            }
            return 0;  // a cancel ended the wait above as an error
        }
        if (w.idle.expired()) {
            w.idleError();
            continue;  // handled as any device error
        }
        w.sleep(100);
        if (kind == 1) w.endPreviousPage();
    }
}

std::int16_t QLTWAIN_KV582N_180100::waitForPageEnd(WaitContext& w) {
    if (!(w.state() & kPageStarted) || (w.state() & kPageEnded)) return 0;
    for (;;) {
        w.pass(400);
        if (w.state() & kPageEnded) return 0;
        if (const std::int32_t error = w.deviceError()) return *w.handleError(error);
        if (w.idle.expired()) {
            w.idleError();
            continue;
        }
        w.sleep(100);
    }
}

std::int16_t QLTWAIN_KV582N_180100::waitForDocumentEnd(WaitContext& w) {
    if (!(w.state() & kDocStarted)) return 0;
    if (w.forecast()) {
        waitKind(8, w.cancel);
        dsCheckError(ds::withLock(DS_ERR_NOTIFY_LOCK, [&] { return myAdfDic; }), 1);
    }
    for (;;) {
        w.pass(400);
        if (w.state() & kDocEnded) return 0;
        if (w.idle.expired()) return w.idleError();
        w.sleep(100);
    }
}

std::int16_t QLTWAIN_KV582N_180100::waitForResultWindow(WaitContext& w) {
    if (mNeedResultWindow != 1 || mShowingResWin < 1) return 0;
    if (mShowingResWin == 1) {
        if (myUIController) myUIController->uiControlNotification(cf::Dictionary::null(), 205);
        mShowingResWin = 2;
    }
    while (mShowingResWin == 2) {
        if (w.pass(401) == 1) {
            if (myUIController) myUIController->uiControlNotification(cf::Dictionary::null(), 204);
            mShowingResWin = 0;
            mNeedResultWindow = 0;
            dsMainWindowControl(0);
            break;
        }
        w.sleep(100);
    }
    return 0;
}

std::int16_t QLTWAIN_KV582N_180100::waitForSelectWindow(WaitContext& w) {
    while (mShowingSelectWin == 1) {
        if (w.pass(402) == 1) {
            if (myUIController) myUIController->uiControlNotification(cf::Dictionary::null(), 201);
            mShowingSelectWin = 0;
            break;
        }
        w.sleep(100);
    }
    return 0;
}

std::int16_t QLTWAIN_KV582N_180100::waitForProgressClosed(WaitContext& w) {
    if (mPostCancelScan == 1 && (w.state() & kDocStarted)) {
        while (!(w.state() & kDocEnded) && !w.idle.expired()) {
            w.pass(400);
            w.sleep(100);
        }
    }
    while (mClosedProgressWin != 1) {
        w.pass(400);
        if (mClosedProgressWin == 1) break;
        w.sleep(100);
    }
    return 0;
}

std::int16_t QLTWAIN_KV582N_180100::waitForForecastError(WaitContext& w) {
    while (w.forecast() != 0) {
        w.pass(400);
        if (w.forecast() == 0) break;
        if (w.idle.expired()) return w.idleError();
        w.sleep(100);
    }
    return 0;
}

std::int16_t QLTWAIN_KV582N_180100::retryAfterReadError(WaitContext& w) {
    if (w.forecast() == 1) waitKind(8, w.cancel);
    const std::int32_t error = w.deviceError() & 0xFFFF;
    dsCheckError(ds::withLock(DS_ERR_NOTIFY_LOCK, [&] { return myAdfDic; }), 1);
    if (error == events::kErrorNoPaper && w.deviceError() == 0) {
        const std::int16_t r = waitKind(1, w.cancel);
        if (r != 0) return r;
        // The retried page starts again: tell the scan module the reader is ready.
        if (mySMInterface) mySMInterface->smStartScan();
        mCalledSMStartScan = 1;
        return waitKind(2, w.cancel);
    }
    return static_cast<std::int16_t>(error);
}

std::int16_t QLTWAIN_KV582N_180100::waitForScanModuleIdle(WaitContext& w) {
    for (;;) {
        if (myPMethod) myPMethod->performMethods();
        if (!mySMInterface || mySMInterface->NowScanning() == 0) return 0;
        w.sleep(10);
    }
}

std::int16_t QLTWAIN_KV582N_180100::waitForDocumentStart(WaitContext& w) {
    if (w.state() & kDocStarted) return 0;
    for (;;) {
        w.pass(400);
        if (w.state() & kDocStarted) return 0;
        if (w.idle.expired()) return w.idleError();
        w.sleep(10);
    }
}

void QLTWAIN_KV582N_180100::getTerminateApp(const ns::Notification&) {
    if (!appManipulation(13)) return;
    // 1. From now on error notifications are left to the waits.
    mAppWillTerminate = 1;
    mMainLoopCount = 1;
    // 2.
    if (mPostCancelScan == 0) {
        ns::NotificationCenter::defaultCenter().post(std::string(ds::kCancelScan), this);
        if (mCreatedProgressWin == 1 && myProgress) mPostCancelScan = 1;
    }
    // 3. The waits of the shutdown may pump again.
    sendCheckProcessingStatus();
    // 4.
    smRelease();
    // 5. The entry releases the object when the host's call that is under way returns.
    mRequiredRelease = 1;
}
