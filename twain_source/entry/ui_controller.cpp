/*
 * Brings user interface requests to the main thread. Method, notification, message and system
 * event requests arrive as a dictionary plus a kind number, and dispatch() runs the matching
 * target directly on the main thread or queues it from another one. Queued requests are counted in
 * mPerformCounter, and drain() waits for that count to reach zero before a window object is
 * dropped or a message's answer is read. A dispatch holds UI_CONTROL_LOCK under a token, so a
 * nested call can give the lock up early without a second release. The init methods must create
 * the window objects first, since a method request whose window is absent reaches nothing.
 */
#include "twain_source/entry/ui_controller.h"

#include <algorithm>
#include <chrono>
#include <climits>

#include "platform/ns/clock.h"
#include "platform/ns/notification_center.h"

using namespace ui_controller;

namespace {

// A null dictionary, a missing key and a value that is not a number all read as 0, so callers
// cannot tell these from a stored 0. Larger integers are narrowed to 32 bits.
std::int32_t number(const cf::Dictionary& d, const char* key) {
    const cf::Value v = d ? d.get(key) : cf::Value();
    return v.isNumber() ? static_cast<std::int32_t>(v.intValue()) : 0;
}

constexpr std::int32_t kCalibrationMode = 1350;
constexpr std::int32_t kCalibrationMode2011 = 1351;

}  // namespace

UIController_KV582N_180100::UIController_KV582N_180100()
    : moPMethod(std::make_unique<DSPerformMethod_KV582N_180100>()) {}

UIController_KV582N_180100::~UIController_KV582N_180100() {
    // The timer's callback captures this, so it is stopped before the members it could reach go
    // away.
    mTimerNotSleep.invalidate();
    releaseConnectWin();
    releaseProgress();
    releaseUIM();
}

// The bundle string is taken once: the first settings that hold a string under kTWAINID win, and
// later calls leave it alone. The data source pointer is replaced on every call with non-null
// settings. It is kept as a plain pointer and not owned here.
void UIController_KV582N_180100::initWithUISetting(const cf::Dictionary& settings, const void* dataSource) {
    if (!settings) return;
    if (!mHasDSBundleStr) {
        const cf::Value id = settings.get(kTWAINID);
        if (const std::string* s = id.string()) {
            mDSBundleStr = *s;
            mHasDSBundleStr = true;
        }
    }
    mDSSenderObject = dataSource;
}

std::shared_ptr<ZEZ1800_UserInterfaceModule> UIController_KV582N_180100::initUIM(const cf::Dictionary& request) {
    moUIM = newZEZ1800_UserInterfaceModule();
    if (moUIM) {
        moUIM->setSMInterfaceMode();
        moUIM->setTWAINRequest(request ? request : cf::Dictionary());
    }
    return moUIM;
}

std::shared_ptr<ZEZ1800_ProgressWindow> UIController_KV582N_180100::initProgress(const cf::Dictionary& settings) {
    moProgress = newZEZ1800_ProgressWindow();
    if (moProgress) moProgress->setInitSettingMainThreadMode(settings ? settings : cf::Dictionary());
    return moProgress;
}

std::shared_ptr<ZEZ1800_ProgressWindow> UIController_KV582N_180100::initProgressOnDemand(
    const cf::Dictionary& settings) {
    moProgress = newOnDemandProgressWindow(settings);
    return moProgress;
}

std::shared_ptr<ZEZ1800_ProgressWindow> UIController_KV582N_180100::initConnectWin() {
    moConnectWin = newZEZ1800_ProgressWindow();
    return moConnectWin;
}

// The mutex is held just for the read. drain() polls through here, so queued targets can still
// take the mutex and lower the count between two reads.
std::int32_t UIController_KV582N_180100::performCounter() {
    std::lock_guard<std::mutex> guard(UI_COUNTER_LOCK);
    return mPerformCounter;
}

void UIController_KV582N_180100::drain() {
    // The pause only paces the turns while something is still queued: a turn that ran the last
    // request ends the wait at once instead of sleeping through a pause first.
    while (performCounter() != 0) {
        moPMethod->performMethods();
        if (performCounter() == 0) break;
        ns::sleepFor(std::chrono::milliseconds(10));
    }
}

// Queued requests look up moUIM when they run, not when they are queued. Dropping it before the
// drain would turn those still waiting into silent no-ops. The progress and connect windows are
// released in the same order for the same reason.
void UIController_KV582N_180100::releaseUIM() {
    if (!moUIM) return;
    drain();
    moUIM.reset();
}

void UIController_KV582N_180100::releaseProgress() {
    if (!moProgress) return;
    drain();
    moProgress.reset();
}

void UIController_KV582N_180100::releaseConnectWin() {
    if (!moConnectWin) return;
    drain();
    moConnectWin.reset();
}

// The token is stored only after the lock is acquired, so mProcessingToken names the current
// holding. Zero means that no holding is left to release.
ds::ProcessingLock::Token UIController_KV582N_180100::beginHolding() {
    const auto token = UI_CONTROL_LOCK.acquire();
    mProcessingToken = token;
    mProcessing = 1;
    return token;
}

void UIController_KV582N_180100::endHolding(ds::ProcessingLock::Token token) {
    // Only when this frame's holding was not released already (by a nested disable or close);
    // a later holding of another request is left alone.
    auto expected = token;
    if (!mProcessingToken.compare_exchange_strong(expected, 0)) return;
    // The flag is cleared while the lock is still held. Clearing it after the release could
    // overwrite the 1 that the next holder has just set.
    mProcessing = 0;
    UI_CONTROL_LOCK.release(token);
}

// Waits for the queue to empty while holding the control lock, so dispatches that have to wait for
// that lock cannot add work in the meantime.
void UIController_KV582N_180100::uiClearCounter() {
    const auto token = beginHolding();
    drain();
    endHolding(token);
}

void UIController_KV582N_180100::checkProcessingStatus() {
    // Only the first release of a holding counts; its frame then skips its own release.
    const auto token = mProcessingToken.exchange(0);
    if (token == 0) return;
    mProcessing = 0;
    UI_CONTROL_LOCK.release(token);
}

// These ranges must match the cases in the targets. A kind rejected here is neither counted nor
// queued, and notificationTarget() relies on the 200 to 206 range for its array index.
bool UIController_KV582N_180100::known(Group group, std::int32_t kind) {
    switch (group) {
    case Group::Method: return (kind >= 0 && kind <= 14) || (kind >= 100 && kind <= 113);
    case Group::Notification: return kind >= 200 && kind <= 206;
    case Group::Message: return kind >= kShowMessageAndNumber && kind <= kShowMessageAndNumberWait;
    case Group::SystemEvent: return kind == 1000 || kind == 1001;
    }
    return false;
}

// Requests run directly on the main thread were never counted. Lowering the count for them would
// take it from 0 to -1, and drain(), which waits for exactly 0, would not end.
void UIController_KV582N_180100::takeCountBack(const cf::Dictionary& request) {
    if (number(request, kThreadMode) == 1) return;
    std::lock_guard<std::mutex> guard(UI_COUNTER_LOCK);
    --mPerformCounter;
}

void UIController_KV582N_180100::runTarget(Group group, const cf::Dictionary& request, std::int32_t kind) {
    switch (group) {
    case Group::Method: methodTarget(request, kind); break;
    case Group::Notification: notificationTarget(request, kind); break;
    case Group::Message: messageTarget(request, kind); break;
    case Group::SystemEvent:
        systemEventTarget(kind);
        // systemEventTarget() does not receive the request, so its count is taken back here. The
        // other three targets do this themselves.
        takeCountBack(request);
        break;
    }
}

bool UIController_KV582N_180100::dispatch(Group group, const cf::Dictionary& request, std::int32_t kind) {
    const bool onMain = ns::MainThread::isMainThread();
    const auto token = beginHolding();
    // The mark is written before the request runs or is queued, because takeCountBack() later
    // reads it to decide whether this request was counted.
    request.set(kThreadMode, onMain ? 1 : 0);
    const bool isKnown = known(group, kind);
    if (!onMain) {
        if (isKnown) {
            {
                std::lock_guard<std::mutex> guard(UI_COUNTER_LOCK);
                // Counting comes before queuing. In the other order the main thread could finish
                // the request first, and a concurrent drain() could see zero while work was still
                // pending.
                ++mPerformCounter;
            }
            ns::MainThread::performOnMainThread([this, group, request, kind] { runTarget(group, request, kind); },
                                                false, ns::kDefaultRunLoopMode);
        }
    } else {
        // Requests queued earlier by other threads run first, so a direct call on the main thread
        // does not overtake them.
        drain();
        if (isKnown) runTarget(group, request, kind);
    }
    // A message's answer is read under the same holding, once everything queued has run.
    if (group == Group::Message && isKnown && (onMain || kind != kShowMessageAndNumber)) drain();
    endHolding(token);
    return isKnown;
}

// A null request is replaced by an empty dictionary because dispatch() writes the thread mark into
// it. The notification and system event entries do the same.
void UIController_KV582N_180100::uiControlMethod(cf::Dictionary request, std::int32_t kind) {
    dispatch(Group::Method, request ? request : cf::Dictionary(), kind);
}

void UIController_KV582N_180100::uiControlNotification(cf::Dictionary request, std::int32_t kind) {
    dispatch(Group::Notification, request ? request : cf::Dictionary(), kind);
}

void UIController_KV582N_180100::uiControlSystemEvent(cf::Dictionary request, std::int32_t kind) {
    dispatch(Group::SystemEvent, request ? request : cf::Dictionary(), kind);
}

// Returns 1 when there is no request, when the kind is unknown, or when the message was queued
// without waiting. Otherwise the result is the answer left in the request.
std::int32_t UIController_KV582N_180100::uiControlMessage(cf::Dictionary request, std::int32_t kind) {
    if (!request) return 1;  // nothing to show
    const bool onMain = ns::MainThread::isMainThread();
    if (!dispatch(Group::Message, request, kind)) return 1;
    // Off the main thread kind 300 does not wait for the user.
    if (!onMain && kind == kShowMessageAndNumber) return 1;
    // The target stored the answer through its own copy of the dictionary handle, so this read
    // relies on copies sharing the same entries.
    return number(request, kReturnValue);
}

// Runs on the main thread, either directly or from the queue. A missing window skips the call, but
// the code after the switch still runs, so the count stays balanced.
void UIController_KV582N_180100::methodTarget(const cf::Dictionary& d, std::int32_t kind) {
    const auto& m = moUIM;
    const auto& p = moProgress;
    switch (kind) {
    case 0:
        if (m) m->createMainWindowMainThreadMode();
        break;
    case 1:
        if (m) m->showMainWindowMainThreadMode();
        break;
    case 2:
        if (m) m->closeMainWindowMainThreadMode();
        break;
    case 3:
        if (m) m->terminateMainWindowMainThreadMode();
        break;
    case 4:
        if (m) m->activateMainWindowMainThreadMode();
        break;
    case 5:
        if (m) {
            m->setInitSettingMainThreadMode(d);
            m->setTWAINObject(mDSSenderObject);
        }
        break;
    case 6:
        if (m) {
            // The pointer value records how many bytes it reaches: never more than that is copied.
            const cf::Value value = d.get(kPreviewSendData);
            const cf::PointerRef* data = value.pointer();
            // The announced size is limited by the size recorded with the pointer, then by zero
            // from below. With 5000 announced and 4096 recorded, 4096 is passed on; with -1
            // announced, or with no pointer, 0 is passed. The INT32_MAX limit keeps the final
            // narrowing exact.
            const std::int64_t sent = d.get(kPreviewSendSize).intValue();
            const std::int64_t size =
                data ? std::min<std::int64_t>(sent,
                                              static_cast<std::int64_t>(std::min<std::size_t>(data->size, INT32_MAX)))
                     : 0;
            m->setPreviewDataMainThreadMode(static_cast<std::int32_t>(std::max<std::int64_t>(size, 0)),
                                            data ? data->address : nullptr);
        }
        break;
    case 7:
        if (m) m->setPreviewMakeSizeMainThreadMode(number(d, kPreviewWidth), number(d, kPreviewHeight));
        break;
    case 8:
        if (m) m->drawPreviewAreaMainThreadMode();
        break;
    case 9:
        if (m) m->setEnableMainWindowControlMainThreadMode();
        break;
    case 10:
        if (m) m->setDisableMainWindowControlMainThreadMode();
        break;
    case 11:
        if (m) m->startUILessScanMainThreadMode(d);
        break;
    case 12:
        if (m) m->terminateUILessScanMainThreadMode();
        break;
    case 13:
        if (m) m->endPreviewMainThreadMode(d);
        break;
    case 14:
        if (m) m->endScanMainThreadMode();
        break;
    case 100:
        if (p) p->createProgressWindowMainThreadMode();
        break;
    case 101:
        if (p) p->showProgressWindowMainThreadMode();
        break;
    case 102:
        if (p) p->closeProgressWindowMainThreadMode();
        break;
    case 103:
        if (p) p->releaseProgressWindowMainThreadMode();
        break;
    case 104:
        if (p) p->activateProgressWindowMainThreadMode();
        break;
    case 105:
        if (p) p->setInformationDataMainThreadMode(d);
        break;
    case 106:
        if (p) p->setPercentageMainThreadMode(static_cast<std::int16_t>(number(d, kPercentVal)));
        break;
    case 107:
        if (p)
            p->setScanningInfoMainThreadMode(static_cast<std::int16_t>(number(d, kNowVal)),
                                             static_cast<std::int16_t>(number(d, kTotalVal)),
                                             static_cast<std::int16_t>(number(d, kSourceVal)));
        break;
    case 108:
        if (p) p->setEstimatedRemainingTimeMainThreadMode(static_cast<std::int16_t>(number(d, kTimeVal)));
        break;
    case 109:
        if (p) {
            const cf::Array params = d.get(kPParameter).array();
            const std::size_t n = params ? params.size() : 0;
            // The call takes one to three numbers. Two parameters 5 and 9 give a count of 2 and
            // the values 5, 9, 0. An empty list or one longer than three is ignored as a whole,
            // not cut short.
            if (n >= 1 && n <= 3) {
                std::int32_t v[3] = {0, 0, 0};
                for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<std::int32_t>(params.at(i).intValue());
                p->setMessageFieldInfoMainThreadMode(number(d, kMessageID), d.get(kPFormat).stringValue(),
                                                     static_cast<std::int32_t>(n), v[0], v[1], v[2]);
            }
        }
        break;
    case 110:
        if (p) {
            std::int32_t mode = number(d, kDisplayMode);
            // Mode 1350 becomes 1351 for model years from 2011 on. A year of 2010, or a missing
            // one, which reads as 0, keeps 1350, and other modes pass through unchanged.
            if (mode == kCalibrationMode && number(d, kModelYear) > 2010) mode = kCalibrationMode2011;
            p->displayCalibrationProcWindowMainThreadMode(mode);
        }
        break;
    case 111:
        if (p) p->closeCalibrationProcWindowMainThreadMode();
        break;
    case 112:
        if (moConnectWin) moConnectWin->displayScannerConnectWindowMainThreadMode();
        break;
    case 113:
        if (moConnectWin) moConnectWin->closeScannerConnectWindowwMainThreadMode();
        break;
    default: break;
    }
    // The count is lowered before the close notification is posted. An observer that releases the
    // progress window during the post ends up in drain(), which would otherwise wait for this very
    // request.
    takeCountBack(d);
    if (kind == 102) ns::NotificationCenter::defaultCenter().post(kDsCloseProgressWin, this);
}

void UIController_KV582N_180100::notificationTarget(const cf::Dictionary& d, std::int32_t kind) {
    // Indexed by kind - 200, so the order of the names is part of the contract: 203 picks the
    // fourth entry, the one notification that also carries the request's data.
    static const char* const names[] = {
        kShowCloseSelectWindowPost, kCloseCloseSelectWindowPost,     kShowScanResultWindowPost, kAddScanResultImagePost,
        kCloseScanResultWindowPost, kStartEventScanResultWindowPost, kEnableMultiScanWindowPost};
    ns::NotificationCenter::defaultCenter().post(names[kind - 200], mDSSenderObject,
                                                 kind == 203 ? d : cf::Dictionary::null());
    takeCountBack(d);
}

// A network error chooses between its two forms by kErrorType and does not look at kErrorText.
// Other kinds show the text when it is a string and fall back to the numbers alone when it is not.
void UIController_KV582N_180100::messageTarget(const cf::Dictionary& d, std::int32_t kind) {
    const std::int32_t id = number(d, kErrorID);
    const std::int32_t n1 = number(d, kErrorNum1);
    const std::int32_t n2 = number(d, kErrorNum2);
    const std::int32_t n3 = number(d, kErrorNum3);
    std::int32_t answer;
    if (kind == kNetworkErrorMessage)
        answer = number(d, kErrorType) == 1 ? MES_NetworkErrorMessageAndNumberMainThreadMode2(id, n1, n2, n3)
                                            : MES_NetworkErrorMessageAndNumberMainThreadMode(id, n1, n2, n3);
    else if (const cf::Value text = d.get(kErrorText); text.kind() == cf::Kind::String)
        answer = MES_ShowMessageAndTextMainThreadMode(id, n1, n2, n3, text.stringValue());
    else
        answer = MES_ShowMessageAndNumberMainThreadMode(id, n1, n2, n3);
    // The answer is stored before the count is taken back, because a waiting thread reads it as
    // soon as drain() sees zero.
    d.set(kReturnValue, answer);
    takeCountBack(d);
}

// Keeps one timer for overlapping requests, with mTimerCounter holding the starts beyond the
// first. Three 1000 events start the timer and leave the counter at 2; two 1001 events bring it to
// 0, and the third stops the timer. A 1001 with no timer running leaves the counter unchanged.
void UIController_KV582N_180100::systemEventTarget(std::int32_t kind) {
    if (kind == 1000) {
        if (mTimerRunning) {
            ++mTimerCounter;
        } else {
            mTimerNotSleep = ns::RunLoop::main().addTimer(kNoSleepInterval, true, [this] { dsTimerNotSleep(); });
            mTimerRunning = true;
        }
    } else if (mTimerCounter <= 0) {
        mTimerNotSleep.invalidate();
        mTimerNotSleep = ns::Timer();
        mTimerRunning = false;
    } else {
        --mTimerCounter;
    }
}

// Bypasses dispatch(), so it takes no lock and touches no count. Calls from other threads are
// dropped, not queued. Kind 400 hands the cancel status to the progress window, while 401 and 402
// post it to observers inside a dictionary.
void UIController_KV582N_180100::uiControlEvent(const std::shared_ptr<ZEZ1800_progressCancelStatus>& cancel,
                                                std::int32_t kind) {
    if (!ns::MainThread::isMainThread()) return;
    switch (kind) {
    case 400:
        if (moProgress) moProgress->attachMousedownEventMainThreadMode(cancel);
        break;
    case 401:
    case 402: {
        cf::Dictionary info;
        info.set(kPCancelSts, cf::Value::object(cancel));
        ns::NotificationCenter::defaultCenter().post(
            kind == 401 ? kScanResultMousedownEventPost2 : kCloseSelectMousedownEventPost2, mDSSenderObject, info);
        break;
    }
    default: break;
    }
}
