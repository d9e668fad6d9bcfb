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

std::int16_t QLTWAIN_KV582N_180100::waitKind(std::int32_t kind,
                                             const std::shared_ptr<ZEZ1800_progressCancelStatus>& cancel) {
    const auto state = [&] { return static_cast<std::int16_t>(mReceivedSMnc.load()); };
    const auto pages = [&] { return ds::withLock(DS_NTC_STATE_SM_LOCK, [&] { return mDoingSMpage; }); };
    const auto pageHere = [&] { return pages() == mDoingDSpage; };
    const auto deviceError = [&] { return ds::withLock(DS_ERR_NUMBER_LOCK, [&] { return mDeviceError; }); };
    const auto forecast = [&] { return ds::withLock(DS_ERR_FORECAST_LOCK, [&] { return mErrWillOccur; }); };
    // The pass's interval is the longest look-to-look gap: a notification ends it early. The
    // count is taken before the pass looks, so a change between the look and the wait is not lost.
    std::uint64_t seen = hostWakeCount();
    const auto sleep = [&](int ms) { waitHostWake(seen, milliseconds(ms)); };
    // Steps 1 and 2 of a pass; the cancel number read in step 3.
    const auto pass = [&](std::int32_t eventKind) {
        if (myUIController) myUIController->uiControlEvent(cancel, eventKind);
        if (myProgress && mShowIndicators && myPMethod) myPMethod->sendAnyEvents(mCancelEventMode);
        return cancel->getCancelNum();
    };
    // The idle limit ran out: the pending error, else the source's own 1216.
    const auto idleError = [&] {
        return ds::withLock(DS_ERR_NUMBER_LOCK, [&] {
            if (mDeviceError == 0) {
                mDeviceError = events::kErrorNoRoom;
                mErrNum = events::kErrorNoRoomDetail;
            }
            return static_cast<std::int16_t>(mDeviceError);
        });
    };
    // The device-error step of kinds 1 to 3: nullopt lets the wait go on.
    const auto handleError = [&](std::int32_t error) -> std::optional<std::int16_t> {
        if (mIsTavolineToolbox && mIsUILessMode) {
            mNeedShowErrDlg = 1;
        } else {
            mNeedShowErrDlg = 0;
            dsCheckError(ds::withLock(DS_ERR_NOTIFY_LOCK, [&] { return myAdfDic; }), 1);
        }
        if (kind == 1 || kind == 2) {
            if (forecast()) waitKind(8, cancel);
            if (error == events::kErrorNoPaper && deviceError() == 0) return std::nullopt;
        }
        return static_cast<std::int16_t>(error);
    };
    const auto endPreviousPage = [&] {
        if (mDoingDSpage > 1 && mDoneNextPage == 1 && pages() < mDoingDSpage) dsEndScan(deviceError() == 0 ? 1 : 0);
    };
    IdleWatch idle(mySMInterface.get());

    switch (kind) {
    case 1:
    case 2: {
        const auto reached = [&] { return pageHere() && (kind == 1 || (state() & kPageStarted)); };
        if (reached()) return 0;
        if (kind == 2) endPreviousPage();
        for (;;) {
            if (pass(400) == 1) {
                if (mPostCancelScan == 0) {
                    mPostCancelScan = 1;
                    ns::NotificationCenter::defaultCenter().post(std::string(ds::kCancelScan), this);
                }
                ds::withLock(DS_ERR_NUMBER_LOCK, [&] {
                    mDeviceError =
                        mScanningMode == ds::kScanningFeeder ? events::kErrorCancelFeeder : events::kErrorEndQuietly;
                });
            }
            if (const std::int32_t error = deviceError()) {
                if (auto r = handleError(error)) return *r;
                idle.reset();
            }
            if (reached()) return 0;
            if ((state() & kDocEnded) && mDocEndInfo == 0) {
                // The wanted page will not come.
                if ((mADFSupported == 2 && mADFOption == 2) || pages() < mDoingDSpage) {
                    ds::withLock(DS_ERR_NUMBER_LOCK, [&] { mDeviceError = events::kErrorEndQuietly; });
                    return static_cast<std::int16_t>(events::kErrorEndQuietly);
                }
                return 0;  // a cancel ended the wait above as an error
            }
            if (idle.expired()) {
                idleError();
                continue;  // handled as any device error
            }
            sleep(100);
            if (kind == 1) endPreviousPage();
        }
    }
    case 3: {
        if (!(state() & kPageStarted) || (state() & kPageEnded)) return 0;
        for (;;) {
            pass(400);
            if (state() & kPageEnded) return 0;
            if (const std::int32_t error = deviceError()) return *handleError(error);
            if (idle.expired()) {
                idleError();
                continue;
            }
            sleep(100);
        }
    }
    case 4: {
        if (!(state() & kDocStarted)) return 0;
        if (forecast()) {
            waitKind(8, cancel);
            dsCheckError(ds::withLock(DS_ERR_NOTIFY_LOCK, [&] { return myAdfDic; }), 1);
        }
        for (;;) {
            pass(400);
            if (state() & kDocEnded) return 0;
            if (idle.expired()) return idleError();
            sleep(100);
        }
    }
    case 5: {
        if (mNeedResultWindow != 1 || mShowingResWin < 1) return 0;
        if (mShowingResWin == 1) {
            if (myUIController) myUIController->uiControlNotification(cf::Dictionary::null(), 205);
            mShowingResWin = 2;
        }
        while (mShowingResWin == 2) {
            if (pass(401) == 1) {
                if (myUIController) myUIController->uiControlNotification(cf::Dictionary::null(), 204);
                mShowingResWin = 0;
                mNeedResultWindow = 0;
                dsMainWindowControl(0);
                break;
            }
            sleep(100);
        }
        return 0;
    }
    case 6: {
        while (mShowingSelectWin == 1) {
            if (pass(402) == 1) {
                if (myUIController) myUIController->uiControlNotification(cf::Dictionary::null(), 201);
                mShowingSelectWin = 0;
                break;
            }
            sleep(100);
        }
        return 0;
    }
    case 7: {
        if (mPostCancelScan == 1 && (state() & kDocStarted)) {
            while (!(state() & kDocEnded) && !idle.expired()) {
                pass(400);
                sleep(100);
            }
        }
        while (mClosedProgressWin != 1) {
            pass(400);
            if (mClosedProgressWin == 1) break;
            sleep(100);
        }
        return 0;
    }
    case 8: {
        while (forecast() != 0) {
            pass(400);
            if (forecast() == 0) break;
            if (idle.expired()) return idleError();
            sleep(100);
        }
        return 0;
    }
    case 9: {
        if (forecast() == 1) waitKind(8, cancel);
        const std::int32_t error = deviceError() & 0xFFFF;
        dsCheckError(ds::withLock(DS_ERR_NOTIFY_LOCK, [&] { return myAdfDic; }), 1);
        if (error == events::kErrorNoPaper && deviceError() == 0) {
            const std::int16_t r = waitKind(1, cancel);
            if (r != 0) return r;
            // The retried page starts again: tell the scan module the reader is ready.
            if (mySMInterface) mySMInterface->smStartScan();
            mCalledSMStartScan = 1;
            return waitKind(2, cancel);
        }
        return static_cast<std::int16_t>(error);
    }
    case 10: {
        for (;;) {
            if (myPMethod) myPMethod->performMethods();
            if (!mySMInterface || mySMInterface->NowScanning() == 0) return 0;
            sleep(10);
        }
    }
    case 11: {
        if (state() & kDocStarted) return 0;
        for (;;) {
            pass(400);
            if (state() & kDocStarted) return 0;
            if (idle.expired()) return idleError();
            sleep(10);
        }
    }
    default:
        return 0;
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
