// The tests' record of the module's locks: the takes and releases of the locks it watches, in
// their order ("+message", "-message"), kept while the record lives.
#pragma once

#include <algorithm>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "ui/module/base/uim_lock.h"

namespace uim::testing {

class LockRecord final : public UIM_Lock::Observer {
public:
    explicit LockRecord(std::vector<const UIM_Lock*> watched) : mWatched(std::move(watched)) {
        UIM_Lock::setObserver(this);
    }
    ~LockRecord() override { UIM_Lock::setObserver(nullptr); }
    LockRecord(const LockRecord&) = delete;
    LockRecord& operator=(const LockRecord&) = delete;

    void taken(const UIM_Lock& lock) override { note('+', lock); }
    void released(const UIM_Lock& lock) override { note('-', lock); }

    std::vector<std::string> trace() const {
        std::lock_guard<std::mutex> hold(mMutex);
        return mTrace;
    }
    void clear() {
        std::lock_guard<std::mutex> hold(mMutex);
        mTrace.clear();
    }

private:
    void note(char sign, const UIM_Lock& lock) {
        if (std::find(mWatched.begin(), mWatched.end(), &lock) == mWatched.end()) return;
        std::lock_guard<std::mutex> hold(mMutex);
        mTrace.push_back(sign + lock.name());
    }
    const std::vector<const UIM_Lock*> mWatched;
    mutable std::mutex mMutex;
    std::vector<std::string> mTrace;
};

}  // namespace uim::testing
