// The tests' record of the calls the modes note: installed before main in every test program that
// includes this header, one list per living mode, dropped when the mode goes.
#pragma once

#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "ui/module/modes/base/base_scan_mode.h"

namespace uim::testing {

class CallRecord final : public ZEZ1800_BaseScanMode::CallObserver {
public:
    static CallRecord& instance() {
        // Never destroyed: modes that go late at exit still reach it.
        static CallRecord* record = new CallRecord;
        return *record;
    }
    void noted(const ZEZ1800_BaseScanMode& mode, std::string call) override {
        std::function<void()> action;
        {
            std::lock_guard<std::mutex> hold(mLock);
            const auto found = mActions.find({&mode, call});
            if (found != mActions.end()) action = found->second;
            mCalls[&mode].push_back(std::move(call));
        }
        // Outside the lock: the action may reach the mode again.
        if (action) action();
    }
    void handed(const ZEZ1800_BaseScanMode& mode, const char* name, const cf::Value& what) override {
        std::lock_guard<std::mutex> hold(mLock);
        mHanded[{&mode, name}] = what;
    }
    void gone(const ZEZ1800_BaseScanMode& mode) override {
        std::lock_guard<std::mutex> hold(mLock);
        mCalls.erase(&mode);
        for (auto it = mHanded.begin(); it != mHanded.end();)
            it = it->first.first == &mode ? mHanded.erase(it) : std::next(it);
        for (auto it = mActions.begin(); it != mActions.end();)
            it = it->first.first == &mode ? mActions.erase(it) : std::next(it);
    }
    // What the test does each time the mode notes the call, right after it is recorded (a
    // message shown while the window closes, say).
    void onCall(const ZEZ1800_BaseScanMode& mode, const std::string& call, std::function<void()> action) {
        std::lock_guard<std::mutex> hold(mLock);
        mActions[{&mode, call}] = std::move(action);
    }
    // What the mode was handed last under the name; a null value when it was not.
    cf::Value handedWith(const ZEZ1800_BaseScanMode& mode, const std::string& name) {
        std::lock_guard<std::mutex> hold(mLock);
        const auto found = mHanded.find({&mode, name});
        return found != mHanded.end() ? found->second : cf::Value();
    }
    // The mode's list; a test may clear it. Stays where it is until the mode goes.
    std::vector<std::string>& of(const ZEZ1800_BaseScanMode& mode) {
        std::lock_guard<std::mutex> hold(mLock);
        return mCalls[&mode];
    }

private:
    std::mutex mLock;
    std::map<const ZEZ1800_BaseScanMode*, std::vector<std::string>> mCalls;
    std::map<std::pair<const ZEZ1800_BaseScanMode*, std::string>, std::function<void()>> mActions;
    std::map<std::pair<const ZEZ1800_BaseScanMode*, std::string>, cf::Value> mHanded;
};

inline const bool kCallRecordInstalled = (ZEZ1800_BaseScanMode::setCallObserver(&CallRecord::instance()), true);

}  // namespace uim::testing

// The calls the mode noted, in order.
inline std::vector<std::string>& recordedCalls(const ZEZ1800_BaseScanMode& mode) {
    ZEZ1800_BaseScanMode::setCallObserver(&uim::testing::CallRecord::instance());
    return uim::testing::CallRecord::instance().of(mode);
}
// The rectangles the last end of a preview handed the mode (platen points or film frames).
inline cf::Array lastPreviewRects(const ZEZ1800_BaseScanMode& mode) {
    return uim::testing::CallRecord::instance().handedWith(mode, "previewRects").array();
}
// The representation handed last to reDrawPreview.
inline std::shared_ptr<ui::BitmapImageRep> lastPreviewRep(const ZEZ1800_BaseScanMode& mode) {
    return uim::testing::CallRecord::instance().handedWith(mode, "previewRep").objectAs<ui::BitmapImageRep>();
}
// Whether the last setEnabledAllControl the mode noted enabled its controls (none: enabled).
inline bool controlsEnabled(const ZEZ1800_BaseScanMode& mode) {
    const auto& calls = uim::testing::CallRecord::instance().of(mode);
    for (auto it = calls.rbegin(); it != calls.rend(); ++it) {
        if (*it == "setEnabledAllControl:1") return true;
        if (*it == "setEnabledAllControl:0") return false;
    }
    return true;
}
// The same through a pointer (raw or smart) to a mode.
template <typename Pointer>
auto recordedCalls(const Pointer& mode) -> decltype(recordedCalls(static_cast<const ZEZ1800_BaseScanMode&>(*mode))) {
    return recordedCalls(static_cast<const ZEZ1800_BaseScanMode&>(*mode));
}
