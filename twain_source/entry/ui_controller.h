// UIController_KV582N_180100: the data source's one way to the user-interface framework. Every call
// of the framework runs on the main thread; the controller runs a request at once on the main
// thread and queues it there from other threads. It owns the user-interface module, the progress
// window, the scanner-connect window and the no-sleep timer.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "platform/cf/value.h"
#include "platform/ns/run_loop.h"
#include "scan_module/chain/mld_callback.h"
#include "scan_module/session/sm_keys.h"
#include "twain_source/entry/ds_perform_method.h"
#include "twain_source/entry/ds_strings.h"
#include "twain_source/entry/ui_surface.h"
#include "twain_source/events/processing_lock.h"

namespace ui_controller {
inline constexpr char kTWAINID[] = "TWAINID";
inline constexpr char kThreadMode[] = "ThreadMode";
inline constexpr char kReturnValue[] = "ReturnValue";
inline constexpr char kErrorID[] = "ErrorID";
inline constexpr char kErrorNum1[] = "ErrorNum1";
inline constexpr char kErrorNum2[] = "ErrorNum2";
inline constexpr char kErrorNum3[] = "ErrorNum3";
inline constexpr char kErrorType[] = "ErrorType";
// The text a message names (a folder, say), for its "%@"; absent for a message of numbers only.
inline constexpr char kErrorText[] = "ErrorText";
using progress::kMessageID;
using progress::kNowVal;
using progress::kPercentVal;
using progress::kPFormat;
using progress::kPParameter;
using progress::kSourceVal;
using progress::kTimeVal;
using progress::kTotalVal;
using sm::kDisplayMode;
using sm_jobs::kPreviewHeight;
using sm_jobs::kPreviewSendData;
using sm_jobs::kPreviewSendSize;
using sm_jobs::kPreviewWidth;
inline constexpr char kModelYear[] = "ModelYear";
inline constexpr char kCancelObject[] = "CancelObject";
inline constexpr char kPCancelSts[] = "pCancelSts";

// Notifications the controller posts.
inline constexpr const char* kDsCloseProgressWin = ds::ntf::kDsCloseProgressWin.data();
inline constexpr char kShowCloseSelectWindowPost[] = "showCloseSelectWindowPost";
inline constexpr char kCloseCloseSelectWindowPost[] = "closeCloseSelectWindowPost";
inline constexpr char kShowScanResultWindowPost[] = "showScanResultWindowPost";
inline constexpr char kAddScanResultImagePost[] = "addScanResultImagePost";
inline constexpr char kCloseScanResultWindowPost[] = "closeScanResultWindowPost";
inline constexpr char kStartEventScanResultWindowPost[] = "startEventScanResultWindowPost";
inline constexpr char kEnableMultiScanWindowPost[] = "enableMultiScanWindowPost";
inline constexpr char kScanResultMousedownEventPost2[] = "scanResultMousedownEventPost2";
inline constexpr char kCloseSelectMousedownEventPost2[] = "closeSelectMousedownEventPost2";

// The no-sleep timer's period.
inline constexpr double kNoSleepInterval = 15.0;

// Message kinds.
inline constexpr std::int32_t kShowMessageAndNumber = 300;
inline constexpr std::int32_t kNetworkErrorMessage = 301;
inline constexpr std::int32_t kShowMessageAndNumberWait = 302;
}  // namespace ui_controller

class UIController_KV582N_180100 {
public:
    // init: the locks and the event pump.
    UIController_KV582N_180100();
    // dealloc: stops the no-sleep timer; releases the windows and the module after their queued
    // requests.
    ~UIController_KV582N_180100();
    UIController_KV582N_180100(const UIController_KV582N_180100&) = delete;
    UIController_KV582N_180100& operator=(const UIController_KV582N_180100&) = delete;

    // Keeps "TWAINID" (the first time only) and the data-source object.
    void initWithUISetting(const cf::Dictionary& settings, const void* dataSource);
    std::shared_ptr<ZEZ1800_UserInterfaceModule> initUIM(const cf::Dictionary& request);
    std::shared_ptr<ZEZ1800_ProgressWindow> initProgress(const cf::Dictionary& settings);
    // The same for a window-less scan: the framework's window is made when it first has something to
    // show (newOnDemandProgressWindow).
    std::shared_ptr<ZEZ1800_ProgressWindow> initProgressOnDemand(const cf::Dictionary& settings);
    std::shared_ptr<ZEZ1800_ProgressWindow> initConnectWin();
    void releaseUIM();
    void releaseProgress();
    void releaseConnectWin();
    void uiClearCounter();
    void checkProcessingStatus();

    void uiControlMethod(cf::Dictionary request, std::int32_t kind);
    void uiControlNotification(cf::Dictionary request, std::int32_t kind);
    void uiControlSystemEvent(cf::Dictionary request, std::int32_t kind);
    // The user's answer under "ReturnValue"; 1 without a dictionary and for kinds that do not wait.
    std::int32_t uiControlMessage(cf::Dictionary request, std::int32_t kind);
    void uiControlEvent(const std::shared_ptr<ZEZ1800_progressCancelStatus>& cancel, std::int32_t kind);
    void dsTimerNotSleep() {}

    // Held while one request is run or queued; a nested disable or close may release it early.
    ds::ProcessingLock UI_CONTROL_LOCK;
    std::mutex UI_COUNTER_LOCK;
    std::shared_ptr<ZEZ1800_UserInterfaceModule> moUIM;
    std::shared_ptr<ZEZ1800_ProgressWindow> moProgress;
    std::shared_ptr<ZEZ1800_ProgressWindow> moConnectWin;
    std::unique_ptr<DSPerformMethod_KV582N_180100> moPMethod;
    std::int32_t mPerformCounter = 0;  // under UI_COUNTER_LOCK
    // 1 while a request holds UI_CONTROL_LOCK; mProcessingToken names that holding (0: none).
    std::atomic<std::int32_t> mProcessing{0};
    std::atomic<ds::ProcessingLock::Token> mProcessingToken{0};
    ns::Timer mTimerNotSleep;
    bool mTimerRunning = false;
    std::int32_t mTimerCounter = 0;
    std::string mDSBundleStr;
    bool mHasDSBundleStr = false;
    const void* mDSSenderObject = nullptr;

    std::int32_t performCounter();

private:
    enum class Group { Method, Notification, Message, SystemEvent };
    // Waits until no request is queued, letting the main loop run the queued ones.
    void drain();
    // The frame of every request: lock, "ThreadMode", run or queue, unlock. False for a kind the
    // group does not know.
    bool dispatch(Group group, const cf::Dictionary& request, std::int32_t kind);
    // The kind's target; false when the group has no such kind.
    static bool known(Group group, std::int32_t kind);
    void runTarget(Group group, const cf::Dictionary& request, std::int32_t kind);
    void methodTarget(const cf::Dictionary& request, std::int32_t kind);
    void notificationTarget(const cf::Dictionary& request, std::int32_t kind);
    void messageTarget(const cf::Dictionary& request, std::int32_t kind);
    void systemEventTarget(std::int32_t kind);
    void takeCountBack(const cf::Dictionary& request);
    ds::ProcessingLock::Token beginHolding();
    void endHolding(ds::ProcessingLock::Token token);
};
