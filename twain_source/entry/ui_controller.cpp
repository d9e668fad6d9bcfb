#include "twain_source/entry/ui_controller.h"

#include <chrono>

#include "platform/ns/clock.h"

using namespace ui_controller;

namespace {

std::int32_t number(const cf::Dictionary& d, const char* key) {
    const cf::Value v = d.get(key);
    return v.isNumber() ? static_cast<std::int32_t>(v.intValue()) : 0;
}

}  // namespace

UIController_KV582N_180100::UIController_KV582N_180100()
    : moPMethod(std::make_unique<DSPerformMethod_KV582N_180100>()) {}

UIController_KV582N_180100::~UIController_KV582N_180100() {
    mTimerNotSleep.invalidate();
    releaseConnectWin();
    releaseProgress();
    releaseUIM();
}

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

void UIController_KV582N_180100::drain() {
    for (;;) {
        {
            std::lock_guard<std::mutex> guard(UI_COUNTER_LOCK);
            if (mPerformCounter == 0) return;
        }
        moPMethod->performMethods();
        ns::sleepFor(std::chrono::milliseconds(10));
    }
}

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

std::int32_t UIController_KV582N_180100::uiControlMessage(cf::Dictionary request, std::int32_t kind) {
    if (kind != kShowMessageAndNumber && kind != kNetworkErrorMessage && kind != kShowMessageAndNumberWait)
        return 1;
    if (!request) return 1;
    const bool onMain = ns::MainThread::isMainThread();
    request.set(kThreadMode, onMain ? 1 : 0);
    auto show = [request, kind] {
        const std::int32_t id = number(request, kErrorID);
        const std::int32_t n1 = number(request, kErrorNum1);
        const std::int32_t n2 = number(request, kErrorNum2);
        const std::int32_t n3 = number(request, kErrorNum3);
        std::int32_t answer;
        if (kind == kNetworkErrorMessage)
            answer = number(request, kErrorType) == 1 ? MES_NetworkErrorMessageAndNumberMainThreadMode2(id, n1, n2, n3)
                                                     : MES_NetworkErrorMessageAndNumberMainThreadMode(id, n1, n2, n3);
        else
            answer = MES_ShowMessageAndNumberMainThreadMode(id, n1, n2, n3);
        request.set(kReturnValue, answer);
    };
    if (onMain) {
        drain();
        show();
    } else if (kind == kShowMessageAndNumber) {
        // Off the main thread this kind does not wait for the user.
        ns::MainThread::performOnMainThread(show, false);
        return 1;
    } else {
        ns::MainThread::performOnMainThread(show, true);
    }
    drain();
    return number(request, kReturnValue);
}
