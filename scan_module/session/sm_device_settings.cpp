// ScanInterface_5: the device-setting commands (calibration, scanner test, lamp, input source,
// quiet time, automatic power-off), each a direct call of the middle-level driver.
#include <optional>

#include "scan_module/session/error_decode.h"
#include "scan_module/session/scan_interface.h"
#include "scan_module/session/sm_commands.h"

using namespace sm;

namespace {

// Support record values: the scanner offers the quiet time / the power-off.
constexpr int kSupportSilent = 1;
constexpr int kSupportAutoPowerOff = 2;
// The content a SupportInfo entry must hold to count as offered, while the two constants above are
// positions in that record. The equal 2s are unrelated: the power-off is offered when entry 2
// holds 2, and a 1 there gives kFuncNotOffered.
constexpr std::int32_t kOffered = 2;

// An absent key or a value of another type gives nullopt, so that callers can tell it from a real
// 0, which is a valid mode, hour, minute and power-off time.
std::optional<std::int32_t> Number(const cf::Dictionary& d, const char* key) {
    const cf::Value v = d.get(key);
    if (!v.isNumber()) return std::nullopt;
    return static_cast<std::int32_t>(v.intValue());
}

// Expects mode, start hour, start minute, end hour, end minute in this order. The unsigned cast
// folds the test for negatives into one comparison: -1 becomes 4294967295 and fails <= 2. Start
// and end are not compared, since a quiet time such as 22:30 to 6:15 runs over midnight.
bool SilentInRange(const std::int32_t (&v)[5]) {
    return static_cast<std::uint32_t>(v[0]) <= 2 && v[1] >= 0 && v[1] <= 23 && v[2] >= 0 && v[2] <= 59 && v[3] >= 0 &&
           v[3] <= 23 && v[4] >= 0 && v[4] <= 59;
}

// The order must match both SilentInRange and the arguments of the driver's set and get calls,
// because the handlers pair keys and values by index alone.
constexpr const char* kSilentKeys[5] = {kSilentSetting, kStartHour, kStartMinutes, kEndHour, kEndMinutes};

// The order of the tests decides which code the caller sees: a version 6 driver answers
// kFuncOldDriver even if its support record would offer the function. A result of 0 also
// guarantees that mld_procs and mld_work are set, which the handlers rely on when they look up a
// version 7 operation.
std::int32_t SupportCheck(const ScanInterface_5& m, int index) {
    if (!m.mld_procs || !m.mld_work) return kFuncNoDriver;
    if (m.mld_version <= 6) return kFuncOldDriver;
    if (!m.ScannerAbilityXp || !m.ScannerAbilityXp->SupportInfo) return kFuncNoAbility;
    return m.ScannerAbilityXp->SupportInfo[index] == kOffered ? 0 : kFuncNotOffered;
}
}  // namespace

std::int32_t ScanInterface_5::MldCallCheckForSilent() { return SupportCheck(*this, kSupportSilent); }
std::int32_t ScanInterface_5::MldCallCheckForAutoPowerOff() { return SupportCheck(*this, kSupportAutoPowerOff); }

// Without userInfo or without the key the mode is 0.
void ScanInterface_5::NC_Calibration(const ns::Notification& n) {
    if (!mld_procs || !mld_procs->smif_scan_DoCalibration) return;
    const std::int32_t mode = n.userInfo ? static_cast<std::int32_t>(n.userInfo.get(kCalibrationMode).intValue(0)) : 0;
    const auto result = static_cast<std::int32_t>(mld_procs->smif_scan_DoCalibration(mld_work, mode));
    // With this parameter set, the outcome is posted on success too; otherwise a failure goes
    // through ErrorNotification and a success stays silent.
    if (spam && spam->MANUALCALIBRATION != 0) {
        TwainErrorInfo info;
        // A result of 0 is not decoded, so the answer then carries the initial values of info.
        if (result != 0)
            DecodeError(result, &info, spam->SFSMES, spam->NETMES, spam->LOCKMES,
                        spam->LLDYEAR != 0 ? spam->LLDYEAR : spam->CROPLOGIC);
        cf::Dictionary answer;
        answer.set(kTestStatus, info.message);
        answer.set(kNumber1, info.detail1);
        answer.set(kNumber2, info.detail2);
        answer.set(kNumber3, info.detail3);
        if (nc) nc->post(kManualCalibrationErrorPost, this, answer);
    } else if (result != 0) {
        ErrorNotification(result, nullptr);
    }
}

void ScanInterface_5::NC_ScannterTest(const ns::Notification&) {
    if (mld_procs && mld_procs->smif_scan_DoScannerTest) mld_procs->smif_scan_DoScannerTest(mld_work);
}

void ScanInterface_5::SetLampOff(const ns::Notification& n) {
    if (!mld_procs || !mld_procs->smif_scan_SetLampOff) return;
    const std::int32_t time =
        n.userInfo ? static_cast<std::int32_t>(n.userInfo.get(kShutOffLampTime).intValue(12)) : 12;
    mld_procs->smif_scan_SetLampOff(mld_work, time);
}

void ScanInterface_5::ChangeInputSource(const ns::Notification& n) {
    if (!mld_procs || !mld_procs->smif_scan_SetLamp) return;
    // An absent source reads as 0. Source 5 gives lamp 4, source 2 gives lamp 1.
    const std::int64_t source = n.userInfo ? n.userInfo.get(kInputSource).intValue(0) : 0;
    // The film sources take the film lamp.
    mld_procs->smif_scan_SetLamp(mld_work, source >= kSMSourceFilmNegative && source <= kSMSourceFilmPositive2 ? 4 : 1);
}

// The request dictionary is also the answer: the status is written into it, and the sender reads
// it from there after the post. All five values are read before the driver is touched, so an
// incomplete request changes nothing on the scanner.
void ScanInterface_5::NC_SetSilentSetting(const ns::Notification& n) {
    const cf::Dictionary& d = n.userInfo;
    if (!d) return;
    std::int32_t v[5] = {};
    for (int i = 0; i < 5; ++i) {
        const auto value = Number(d, kSilentKeys[i]);
        if (!value) {
            d.set(kFuncStatus, kFuncMissingKey);
            return;
        }
        v[i] = *value;
    }
    // The range is tested first, so a bad value answers kFuncOutOfRange even when there is no
    // driver.
    std::int32_t status = SilentInRange(v) ? MldCallCheckForSilent() : kFuncOutOfRange;
    // A table without the operation counts as an older driver.
    if (status == 0 && !mld_procs->v7_setSilentMode) status = kFuncOldDriver;
    if (status == 0) {
        status = static_cast<std::int32_t>(mld_procs->v7_setSilentMode(mld_work, v[0], v[1], v[2], v[3], v[4]));
        if (status != 0) ErrorNotification(status, nullptr);
    }
    d.set(kFuncStatus, status);
}

void ScanInterface_5::NC_GetSilentSetting(const ns::Notification& n) {
    const cf::Dictionary& d = n.userInfo;
    if (!d) return;
    std::int32_t status = MldCallCheckForSilent();
    if (status == 0 && !mld_procs->v7_getSilentMode) status = kFuncOldDriver;
    if (status == 0) {
        std::int32_t v[5] = {};
        status = static_cast<std::int32_t>(mld_procs->v7_getSilentMode(mld_work, &v[0], &v[1], &v[2], &v[3], &v[4]));
        if (status > 0) {
            ErrorNotification(status, nullptr);
        } else if (!SilentInRange(v)) {
            status = kFuncBadAnswer;
        } else if (status == 0) {
            // The five keys are written together, and only after a result of 0 with values in
            // range; an hour of 24 from the scanner gives kFuncBadAnswer and no keys.
            for (int i = 0; i < 5; ++i) d.set(kSilentKeys[i], v[i]);
        }
    }
    d.set(kFuncStatus, status);
}

void ScanInterface_5::NC_SetAutoPowerOffSetting(const ns::Notification& n) {
    const cf::Dictionary& d = n.userInfo;
    if (!d) return;
    const auto value = Number(d, kAutoPowerOffTime);
    // Valid times are 0 to 5; the cast turns negatives into large numbers that fail the same test.
    // The absent key must come first, since the next test reads the value. Past this point a
    // status of 0 implies that the value exists.
    std::int32_t status = !value                                   ? kFuncMissingKey
                          : static_cast<std::uint32_t>(*value) > 5 ? kFuncOutOfRange
                                                                   : MldCallCheckForAutoPowerOff();
    if (status == 0 && !mld_procs->v7_setAutoPowerOff) status = kFuncOldDriver;
    if (status == 0) {
        status = static_cast<std::int32_t>(mld_procs->v7_setAutoPowerOff(mld_work, *value));
        if (status != 0) ErrorNotification(status, nullptr);
    }
    d.set(kFuncStatus, status);
}

void ScanInterface_5::NC_GetAutoPowerOffSetting(const ns::Notification& n) {
    const cf::Dictionary& d = n.userInfo;
    if (!d) return;
    std::int32_t status = MldCallCheckForAutoPowerOff();
    if (status == 0 && !mld_procs->v7_getAutoPowerOff) status = kFuncOldDriver;
    if (status == 0) {
        std::int32_t value = 0;
        status = static_cast<std::int32_t>(mld_procs->v7_getAutoPowerOff(mld_work, &value));
        if (status != 0) {
            ErrorNotification(status, nullptr);
        } else if (static_cast<std::uint32_t>(value) > 5) {
            // The scanner's answer has to meet the same limit as a request: 6 is refused here and
            // the time key stays unwritten.
            status = kFuncBadAnswer;
        } else {
            d.set(kAutoPowerOffTime, value);
        }
    }
    d.set(kFuncStatus, status);
}
