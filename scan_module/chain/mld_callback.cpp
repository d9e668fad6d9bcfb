// The middle-level driver's callback: each message becomes a notification for the data source and
// the user interface, and a question (message 0) returns the answer that an observer wrote back.
#include "scan_module/chain/mld_callback.h"

#include "scan_module/session/error_decode.h"
#include "scan_module/session/scan_interface.h"

using namespace sm;

namespace {

// The entry points differ only in these values, so one switch in post serves both: MLDCallBack
// fills them from the module, mldCallBack passes constants.
struct Form {
    const void* object;      // the poster
    bool olderModal;         // message 0 as "TWAIN_MODAL_DIALOG" with the answer's address as object
    std::int32_t decode[4];  // the error decoding's switches for message 6
};

cf::Dictionary displayMode(std::int64_t mode) {
    cf::Dictionary d;
    d.set(kDisplayMode, mode);
    return d;
}

// Only message 0 can return something other than 0. The value matters for messages 0, 6 and 8; the
// rest ignore it, and a number without a case posts nothing.
std::int32_t post(ns::NotificationCenter& nc, const Form& form, std::int32_t message, std::int32_t value) {
    switch (message) {
    case kMLDMessageModalDialog: {
        // The observer that puts the question writes the answer during the post.
        std::int32_t answer = 0;
        // The answer starts at 0, so a question that no observer answers returns 0. Its address is
        // that of a local: an observer must write before the post returns and must not keep the
        // pointer.
        cf::Dictionary userInfo;
        userInfo.set(kErrorNumber, value);
        if (form.olderModal) {
            nc.post(kTWAIN_MODAL_DIALOG, &answer, userInfo);
        } else {
            // The size travels with the address, so an observer can check it before it writes
            // through the pointer.
            userInfo.set(kObject, cf::Value::pointer(&answer, sizeof answer));
            nc.post(kTWAIN_MODAL_DIALOG_OBJECT, form.object, userInfo);
        }
        return answer;
    }
    case kMLDMessageCalibrationWindow: nc.post(kDisplayCalibrationProcWindowPost, form.object, displayMode(0)); break;
    case kMLDMessageCalibrationWindowFAU:
        nc.post(kDisplayCalibrationProcWindowPost, form.object, displayMode(1));
        break;
    case kMLDMessageCalibrationMessage:
        // Here the driver picks the mode: value 2 goes out as DisplayMode 2, while the two cases
        // above fix it at 0 and 1 whatever the value is.
        nc.post(kDisplayCalibrationProcWindowPost, form.object, displayMode(value));
        break;
    case kMLDMessageCloseCalibrationWindow: nc.post(kCloseCalibrationProcWindowPost, form.object); break;
    case kMLDMessageLampWait: {
        cf::Dictionary info;
        info.set(kProgressTitle, kPROGRESS_CAPTION);
        info.set(kMessageID, kLampWaitMessageID);
        info.set(kProgressBar, false);
        info.set(kDetailInfo, false);
        info.set(kCancelButton, true);
        // The window's contents are posted before the request to show it, so observers already
        // have them when the second post arrives.
        nc.post(kSetInformationDataPost, form.object, info);
        nc.post(kShowProgressWindowPost, form.object);
        break;
    }
    case kMLDMessageScannerTestSuccess: {
        cf::Dictionary info;
        info.set(kTestStatus, kScannerTestPassed);
        nc.post(kDisplayScannerTestStatusPost, form.object, info);
        break;
    }
    case kMLDMessageScannerTestFail: {
        TwainErrorInfo e;
        DecodeError(value, &e, form.decode[0], form.decode[1], form.decode[2], form.decode[3]);
        cf::Dictionary info;
        // On failure the status entry holds the decoded message, not the fixed number of the
        // success case, and the three details go along.
        info.set(kTestStatus, e.message);
        info.set(kNumber1, e.detail1);
        info.set(kNumber2, e.detail2);
        info.set(kNumber3, e.detail3);
        nc.post(kDisplayScannerTestStatusPost, form.object, info);
        break;
    }
    case kMLDMessageEndScannerTest: nc.post(kEndScannerTestPost, form.object); break;
    case kMLDMessageConnectWindow: nc.post(kDisplayScannerConnectWindow, form.object); break;
    case kMLDMessageCloseConnectWindow: nc.post(kCloseScannerConnectWindow, form.object); break;
    case kMLDMessageCheckConnectWindow: nc.post(kCheckScannerConnectWindow, form.object); break;
    default: break;
    }
    return 0;
}

}  // namespace

std::int32_t ScanInterface_5::MLDCallBack(std::int32_t message, std::int32_t value) {
    // The older form changes only how message 0 is posted; all other messages still carry the
    // module as their object.
    Form form{this, notification_past_version == 1, {0, 0, 0, 0}};
    if (spam) {
        form.decode[0] = spam->SFSMES;
        form.decode[1] = spam->NETMES;
        form.decode[2] = spam->LOCKMES;
        // The fourth switch takes LLDYEAR unless it is 0, then CROPLOGIC: 2011 and 1 give 2011, 0
        // and 1 give 1. Without spam all four stay 0.
        form.decode[3] = spam->LLDYEAR != 0 ? spam->LLDYEAR : spam->CROPLOGIC;
    }
    return post(nc ? *nc : ns::NotificationCenter::defaultCenter(), form, message, value);
}

// The driver calls these on the thread that called it; nothing may unwind into the driver.
extern "C" std::int32_t mldCallBack2(std::uint32_t message, std::uint32_t value, void* userData) {
    // With no module to post for, the driver gets 0, the same result as an unanswered question.
    if (!userData) return 0;
    try {
        // The pointer must have been registered as a ScanInterface_5, since the cast from void
        // cannot check it. The message turns signed, so 0xFFFFFFFF arrives as -1 and matches no
        // case.
        return static_cast<ScanInterface_5*>(userData)->MLDCallBack(static_cast<std::int32_t>(message),
                                                                    static_cast<std::int32_t>(value));
    } catch (...) {
        return 0;
    }
}

extern "C" std::int32_t mldCallBack(std::uint32_t message, std::uint32_t value) {
    try {
        // This signature carries no user data, so there is no module to name as poster or to read
        // switches from.
        const Form form{nullptr, true, {1, 0, 0, 0}};
        return post(ns::NotificationCenter::defaultCenter(), form, static_cast<std::int32_t>(message),
                    static_cast<std::int32_t>(value));
    } catch (...) {
        return 0;
    }
}
