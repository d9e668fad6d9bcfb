// The progress window off the main thread: the any-thread surface and its queued steps, the
// queue notices, and the cancel handshake with the data source's poll.
#include "platform/ns/run_loop.h"
#include "platform/ui/button.h"
#include "ui/module/models/settings_value.h"
#include "ui/module/scantime/progress/progress_names.h"
#include "ui/module/scantime/progress/progress_window.h"

using namespace progress_window;

namespace {

// The numbers carry meaning: registration accepts the range from create to calibration close, and
// passes an object only for the run from percentage to remaining time. A new step with an object
// must join that run, and a new last step must move the upper bound.
enum Step : std::int32_t {
    kStepCreate = 0,
    kStepShow = 1,
    kStepClose = 2,
    kStepRelease = 3,
    kStepActivate = 4,
    kStepPercentage = 5,
    kStepInformation = 6,
    kStepScanningInfo = 7,
    kStepMessageField = 8,
    kStepRemainingTime = 9,
    kStepCancelNotice = 10,
    kStepCalibrationShow = 11,
    kStepCalibrationClose = 12,
};

std::int32_t number(const cf::Dictionary& d, const char* key) { return uim::int32Value(d, key).value_or(0); }

// Wraps a single value as the object of a queued step.
cf::Dictionary one(const char* key, cf::Value value) {
    cf::Dictionary d;
    d.set(key, std::move(value));
    return d;
}

}  // namespace

// Posts one notice when a step is queued and another when it has run; neither goes out once
// mVer17L is set.
void ZEZ1800_ProgressWindowObject::performSelectorOnMainThread_retain(bool registered) {
    if (mVer17L.load()) return;
    // Held across the post, so notices from several threads go out one at a time. std::mutex is
    // not recursive: nothing run inside the post may come back here on the same thread.
    std::lock_guard<std::mutex> hold(perform_mutex);
    ns::NotificationCenter::defaultCenter().post(registered ? kPerformRegisterPost : kPerformExecutePost);
}

void ZEZ1800_ProgressWindowObject::performSelectorOnMainThread_Register(std::int32_t type,
                                                                        const cf::Dictionary& object) {
    if (type < kStepCreate || type > kStepCalibrationClose) return;
    // Posted before the step is queued; afterwards, the step could run and send its execute notice
    // first.
    performSelectorOnMainThread_retain(true);
    // The step holds the object until it has run; the object for types 5 to 9 only.
    const bool withObject = type >= kStepPercentage && type <= kStepRemainingTime;
    // The shared pointer in the lambda keeps the window object alive until the step has run, so
    // the object must already be owned by a shared_ptr when this is called.
    ns::MainThread::performOnMainThread(
        [self = shared_from_this(), type, object = withObject ? object : cf::Dictionary::null()] {
            self->runStep(type, object);
        },
        false, ns::kDefaultRunLoopMode);
}

void ZEZ1800_ProgressWindowObject::runStep(std::int32_t type, const cf::Dictionary& object) {
    if (type == kStepRelease) return;  // the release is part of the close; no notice either
    // Set for the duration of the body only, so code called from it can tell a queued step from a
    // direct call.
    mInQueuedStep = true;
    runStepBody(type, object);
    mInQueuedStep = false;
    // Follows the body even when that did nothing, as for an activation after a cancel.
    performSelectorOnMainThread_retain(false);
}

void ZEZ1800_ProgressWindowObject::runStepBody(std::int32_t type, const cf::Dictionary& object) {
    switch (type) {
    case kStepCreate: createProgressWindowMainThreadMode(); break;
    case kStepShow: showProgressWindowMainThreadMode(); break;
    case kStepClose: closeProgressWindowMainThreadMode(); break;
    case kStepActivate:
        // Looked at when the step runs, not when it was queued: a cancel in between sets the
        // status to -1 and must not be followed by the window coming forward.
        if (WindowStatus.load() != -1) activateProgressWindowMainThreadMode();
        break;
    // The sender has already narrowed the number to 16 bits, so this cast loses nothing more; a
    // missing key reads as 0.
    case kStepPercentage: setPercentageMainThreadMode(static_cast<std::int16_t>(number(object, kPerVal))); break;
    case kStepInformation: setInformationDataMainThreadMode(object); break;
    case kStepScanningInfo:
        setScanningInfoMainThreadMode(static_cast<std::int16_t>(number(object, kInfoNowVal)),
                                      static_cast<std::int16_t>(number(object, kInfoTotalVal)),
                                      static_cast<std::int16_t>(number(object, kInfoSourceVal)));
        break;
    case kStepMessageField:
        if (pWindow) {
            // A null or empty object gives no text, and that is passed on as nullopt rather than
            // as an empty string.
            const cf::Value text = object ? object.get(kMesFInfoStr) : cf::Value();
            setMessageFieldText(text.string() ? std::optional<std::string>(*text.string()) : std::nullopt);
        }
        break;
    case kStepRemainingTime:
        setEstimatedRemainingTimeMainThreadMode(static_cast<std::int16_t>(number(object, kEstTimeVal)));
        break;
    case kStepCancelNotice: cancelBTActionPerformSelector(); break;
    // The mode does not travel with the step but is read when it runs. If modes 1 and 2 are
    // requested before the first step runs, both steps show mode 2.
    case kStepCalibrationShow: displayCalibrationProcWindowMainThreadMode(mdispMode.load()); break;
    case kStepCalibrationClose: closeCalibrationProcWindowMainThreadMode(); break;
    default: break;
    }
}

// ---- the any-thread surface ----

void ZEZ1800_ProgressWindowObject::createProgressWindow() { performSelectorOnMainThread_Register(kStepCreate, {}); }
void ZEZ1800_ProgressWindowObject::showProgressWindow() { performSelectorOnMainThread_Register(kStepShow, {}); }
// Unlike the setters below, closing does not ask cancelled(), so a cancelled window can still be
// taken down.
void ZEZ1800_ProgressWindowObject::closeProgressWindowThreadMode() {
    performSelectorOnMainThread_Register(kStepClose, {});
}
void ZEZ1800_ProgressWindowObject::doCloseProgressThreadCall() { performSelectorOnMainThread_Register(kStepClose, {}); }

void ZEZ1800_ProgressWindowObject::activateProgressWindow() {
    if (cancelled()) return;
    performSelectorOnMainThread_Register(kStepActivate, {});
}

// Returns 0 whether or not the step was queued, so the result does not reveal a cancel. The value
// must fit in 16 signed bits; 70000 would arrive as 4464.
std::int32_t ZEZ1800_ProgressWindowObject::setPercentage(std::int32_t percent) {
    if (cancelled()) return 0;
    performSelectorOnMainThread_Register(kStepPercentage, one(kPerVal, static_cast<std::int16_t>(percent)));
    return 0;
}

std::int32_t ZEZ1800_ProgressWindowObject::setInformationData(const cf::Dictionary& information) {
    if (cancelled()) return 0;
    // The caller may change its dictionary after the call; the step reads its own copy.
    performSelectorOnMainThread_Register(kStepInformation, information ? information.deepCopy() : cf::Dictionary());
    return 0;
}

std::int32_t ZEZ1800_ProgressWindowObject::setScanningInfo(std::int32_t now, std::int32_t total, std::int32_t source) {
    if (cancelled()) return 0;
    // The three numbers go into one dictionary, so a single step applies them together and no
    // other step can run between them.
    cf::Dictionary d;
    d.set(kInfoNowVal, static_cast<std::int16_t>(now));
    d.set(kInfoTotalVal, static_cast<std::int16_t>(total));
    d.set(kInfoSourceVal, static_cast<std::int16_t>(source));
    performSelectorOnMainThread_Register(kStepScanningInfo, d);
    return 0;
}

std::int32_t ZEZ1800_ProgressWindowObject::setMessageFieldInfo(std::int32_t messageId, const std::string& format,
                                                               std::int32_t count, std::int32_t p1, std::int32_t p2,
                                                               std::int32_t p3) {
    if (cancelled()) return 0;
    // Covers both making the text and queueing it, so messages are queued in the order their texts
    // were made. The notice mutex is taken inside this one; taking them the other way round
    // elsewhere could deadlock.
    std::lock_guard<std::mutex> hold(msgField_mutex);
    const std::optional<std::string> text = messageFieldText(messageId, format, count, p1, p2, p3);
    // No text becomes an empty dictionary, which the step turns back into nullopt.
    performSelectorOnMainThread_Register(kStepMessageField, text ? one(kMesFInfoStr, *text) : cf::Dictionary());
    return 0;
}

std::int32_t ZEZ1800_ProgressWindowObject::setEstimatedRemainingTime(std::int32_t minutes) {
    if (cancelled()) return 0;
    performSelectorOnMainThread_Register(kStepRemainingTime, one(kEstTimeVal, static_cast<std::int16_t>(minutes)));
    return 0;
}

void ZEZ1800_ProgressWindowObject::displayCalibrationProcWindow(std::int32_t mode) {
    // Stored before the thread is checked, because a queued step takes the mode from this member.
    mdispMode = mode;
    if (ns::MainThread::isMainThread()) {
        displayCalibrationProcWindowMainThreadMode(mode);
        return;
    }
    performSelectorOnMainThread_Register(kStepCalibrationShow, {});
}

void ZEZ1800_ProgressWindowObject::closeCalibrationProcWindow() {
    // On the main thread the close runs at once, without the register and execute notices of a
    // queued step.
    if (ns::MainThread::isMainThread()) {
        closeCalibrationProcWindowMainThreadMode();
        return;
    }
    performSelectorOnMainThread_Register(kStepCalibrationClose, {});
}

// ---- the cancel handshake ----

void ZEZ1800_ProgressWindowObject::cancelBTAction() {
    if (!pWindow) return;
    // Set before anyone is told, so an activation still waiting in the queue finds -1 and does
    // nothing.
    WindowStatus = -1;
    if (mAttachEv == 0) {
        // Nobody polls yet: the data source hears of the cancel at once, and only once.
        ns::NotificationCenter::defaultCenter().post(kProgressStatusPost, sender());
        ns::NotificationCenter::defaultCenter().post(kCancelScan, sender());
        // A disabled button cannot send the two notices a second time.
        if (CancelButton) CancelButton->setEnabled(false);
    } else {
        // Once a poll has attached, the click only leaves a mark, and the next poll carries it to
        // the data source.
        mCancelEv = 1;
    }
}

void ZEZ1800_ProgressWindowObject::cancelBTActionPerformSelector() {
    // With the window as object, so that the data source relays it to the scan module.
    ns::NotificationCenter::defaultCenter().post(kProgressStatusPost, sender());
    ns::NotificationCenter::defaultCenter().post(kCancelScan, sender());
}

void ZEZ1800_ProgressWindowObject::attachMousedownEventMainThreadMode(
    const std::shared_ptr<ZEZ1800_progressCancelStatus>& cancel) {
    if (!cancel) return;
    // Cleared first, so a number left from an earlier poll is not taken for a new cancel.
    cancel->setCancelNum(0);
    // From here on a click no longer posts. For example, the first poll gets 0, a click then sets
    // mCancelEv to 1, and the next poll gets 1.
    mAttachEv = 1;
    if (mCancelEv > 0) cancel->setCancelNum(1);
}

void ZEZ1800_ProgressWindowObject::attachMousedownEvent(const ns::Notification& n) {
    // The sender is an identity only: the status object travels under "object" and must be it.
    if (!n.userInfo || !ns::MainThread::isMainThread()) return;
    // The shared pointer keeps the status object alive during the call, while n.object is only
    // compared by address and not dereferenced. An entry of another type or a different object is
    // ignored.
    auto status = n.userInfo.get("object").objectAs<ZEZ1800_progressCancelStatus>();
    if (status && status.get() == n.object) attachMousedownEventMainThreadMode(status);
}
