// The progress record and callback that the correction library's long operations share.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Steps done and steps expected; the callback gets the record's address.
typedef struct LmProgress {
    uint32_t done;
    uint32_t total;
} LmProgress;

// Returns 1 to stop the operation (which then gives 100); anything else continues.
typedef int32_t (*LmProgressCallback)(void* user, LmProgress* progress);

#ifdef __cplusplus
}

namespace lm {

// The counting protocol: the count continues the record's, rises by one per step, and the callback
// runs whenever the absolute count is a multiple of the interval.
class ProgressSteps {
public:
    ProgressSteps(LmProgressCallback callback, void* user, LmProgress* record, uint32_t interval)
        : callback_(callback), user_(user), record_(record), interval_(interval ? interval : 1) {
        if (callback_ && record_) count_ = record_->done;
    }
    // A callback with nowhere to count is refused before anything is written.
    bool refused() const { return callback_ && !record_; }
    // True when the callback asked to stop.
    bool step() {
        if (!callback_) return false;
        ++count_;
        if (count_ % interval_ != 0) return false;
        record_->done = count_;
        return callback_(user_, record_) == 1;
    }
    void finish() {
        if (callback_) record_->done = count_;
    }

private:
    LmProgressCallback callback_;
    void* user_;
    LmProgress* record_;
    uint32_t interval_;
    uint32_t count_ = 0;
};

}  // namespace lm
#endif
