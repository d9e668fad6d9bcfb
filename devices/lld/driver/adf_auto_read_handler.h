// The fast feeder's pre-read handler, as far as the driver's status report reads it: the last
// error of the pre-read, written by the pre-read thread and read by the caller under its lock.
#pragma once

#include <cstdint>
#include <mutex>

class ADFAutoReadHandler {
public:
    void Set_LastError(std::uint16_t statusClass, std::uint16_t detail) {
        std::lock_guard lock(mLastErrorLock);
        mLastErrorClass = statusClass;
        mLastErrorDetail = detail;
    }
    std::uint16_t Get_LastError() {
        std::lock_guard lock(mLastErrorLock);
        return mLastErrorClass;
    }
    std::uint16_t Get_LastErrorDetail() {
        std::lock_guard lock(mLastErrorLock);
        return mLastErrorDetail;
    }

private:
    std::mutex mLastErrorLock;
    std::uint16_t mLastErrorClass = 0;
    std::uint16_t mLastErrorDetail = 0;
};
