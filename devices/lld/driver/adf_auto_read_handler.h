// The fast feeder's pre-read handler: the answers the pre-read thread stored per page (scan
// parameters, start controls, data states, device states, read states, calibration states), the
// byte queue of the pages' lines, and the pre-read's last error.
//
// Two threads meet here: the caller's, which waits for a page's record by polling its high-water
// mark every 20 ms (on the replaceable clock), and the pre-read thread, which stores them. Each
// record kind has its own lock; the stop request and the flags are atomic. A job holds at most
// kFeederLastPage pages: the tables have a slot per page number and slot 0 stays empty.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

#include "devices/lld/driver/lld_function_table.h"
#include "devices/lld/linepath/ring_buffer.h"

struct LLDContext;

inline constexpr std::uint32_t kFeederSlots = 1000;
inline constexpr std::uint32_t kFeederLastPage = kFeederSlots - 1;

class ADFAutoReadHandler {
public:
    ADFAutoReadHandler();
    ~ADFAutoReadHandler();
    ADFAutoReadHandler(const ADFAutoReadHandler&) = delete;
    ADFAutoReadHandler& operator=(const ADFAutoReadHandler&) = delete;

    void Initialize(LLDContext* context);
    // Starts ADFLoopProc on a new thread (joining an earlier one): 1, or 0 when it cannot start.
    std::uint8_t ExecThread();
    // Requests a stop and joins the thread.
    void WaitThreadEnd();
    bool isPreReadThread() const { return std::this_thread::get_id() == mThreadId.load(); }
    // The pre-read of every page of the job (the thread's body).
    void ADFLoopProc();
    // One line of the job for the caller (count bytes of room): 1, or 0 with the context's status
    // set or nothing there yet.
    std::uint8_t Get_Data(std::uint8_t* destination, std::uint32_t count);
    // The queue of `size` bytes: 1, or 0 without memory.
    std::uint8_t Initial_ADFBuffer(std::uint32_t size);
    void StopThread() { mStopRequest.store(1); }
    bool stopRequested() const { return mStopRequest.load() != 0; }
    void clearStopRequest() { mStopRequest.store(0); }

    // The pre-read thread has ended; `feederEmpty` when it ended because the feeder ran empty.
    // Waits for pages it never stored then end instead of polling for ever.
    void setThreadExited(bool feederEmpty);
    void clearThreadExited();
    bool threadExited() const { return mThreadExited.load() != 0; }
    bool feederRanEmpty() const { return mFeederEmpty.load() != 0; }

    // The queue: 1 with the bytes written or count bytes taken, 0 when there is no room or fewer
    // bytes.
    std::uint8_t Set_Data(const std::uint8_t* bytes, std::uint32_t count);
    std::uint8_t takeData(std::uint8_t* destination, std::uint32_t count);
    bool queueHasRoom(std::uint32_t count) { return mQueue.hasRoom(count); }

    std::uint32_t Get_PageNumber() const { return mPageNumber.load(); }
    void Set_PageNumber(std::uint32_t n) { mPageNumber.store(n); }
    void Increment_PageNumber() { ++mPageNumber; }
    std::uint32_t Get_CurReadLine() const { return mCurrentReadLine.load(); }
    void Set_CurReadLine(std::uint32_t n) { mCurrentReadLine.store(n); }
    void Increment_CurReadLine() { ++mCurrentReadLine; }
    std::uint8_t Get_AutoModeFlg() const { return mAutomaticLength.load(); }
    void Set_AutoModeFlg(std::uint8_t v) { mAutomaticLength.store(v); }
    std::uint8_t Get_ExecuteFlg() const { return mThreadRunning.load(); }
    void Set_ExecuteFlg(std::uint8_t v) { mThreadRunning.store(v); }
    std::uint8_t Get_Transfer16bitFlg() const { return mTransfer16.load(); }
    void Set_Transfer16bitFlg(std::uint8_t v) { mTransfer16.store(v); }

    void Set_LastError(std::uint16_t statusClass, std::uint16_t detail);
    std::uint16_t Get_LastError();
    std::uint16_t Get_LastErrorDetail();
    // The driver's status (GetScannerStatus) as the last error.
    void Set_LastError_From_GetScannerStatus();

    // Store the record as the page's and raise the kind's high-water mark: 1, or 0 for a page
    // outside 1 to kFeederLastPage (nothing is written).
    std::uint8_t Save_ScanParameter(const SCANPARAMETER& record, std::uint32_t page);
    std::uint8_t Save_StartScan(const DIRECTIONCONTROL& record, std::uint32_t page);
    // Device states are stored under the page that follows, so one more page number is allowed.
    std::uint8_t SaveOPUParameter(const OPUPARAMETER& record, std::uint32_t page);
    std::uint8_t Save_GetDataStatus(const DATASTATUS& record, std::uint32_t page);
    // Wait until the page's record is stored and copy it out: 1; 0 at once for page 0 (device
    // states: page 1) or a page beyond the tables, 0 when a last error is set, a stop is
    // requested or the thread has exited without storing it (the last error then tells why).
    std::uint8_t Load_ScanParameter(SCANPARAMETER& out, std::uint32_t page);
    std::uint8_t Load_StartScan(DIRECTIONCONTROL& out, std::uint32_t page);
    std::uint8_t LoadOPUParameter(OPUPARAMETER& out, std::uint32_t page);
    std::uint8_t Load_GetDataStatus(DATASTATUS& out, std::uint32_t page);
    void Clear_ScanParameter();
    void Clear_StartScan();
    void Clear_OPUParameter();
    void Clear_GetDataStatus();

    void Save_GetCalibrationStatus(std::uint8_t state, std::uint32_t page);
    void Clear_GetCalibrationStatus();
    // 1 with *destination 2 (stored state not 0) or 0 once the page's state was stored `count`
    // times; 0 as the loads end.
    std::uint8_t Load_GetCalibrationStatus(std::uint8_t* destination, std::uint32_t count, std::uint32_t page);

    void Save_ReadStatus(const READSTATUS& status, std::uint32_t page);
    void Save_ReadStatus_ForLastLine(const READSTATUS& status, std::uint32_t page);
    void Clear_ReadStatus();
    void resetReadCount(std::uint32_t page);
    std::uint8_t Load_ReadStatus(READSTATUS& out, std::uint32_t line, std::uint32_t page);
    std::uint32_t Get_ReadStatusLastNo(std::uint32_t page);

private:
    template <class T>
    struct Store {
        std::mutex lock;
        std::array<T, kFeederSlots> slots{};
        std::atomic<std::uint32_t> highWater{0};
    };
    template <class T>
    std::uint8_t save(Store<T>& s, const T& record, std::uint32_t page, std::uint32_t last);
    template <class T>
    std::uint8_t load(Store<T>& s, T& out, std::uint32_t page, std::uint32_t first, std::uint32_t last);
    template <class T>
    void clear(Store<T>& s);
    // Polls until ready() or an end: true when ready.
    template <class Ready>
    bool waitFor(Ready ready);

    struct ReadRecord {
        READSTATUS status{};
        std::uint32_t lastLine = 0;
        std::uint32_t counted = 0;
    };
    struct CalibrationRecord {
        std::uint8_t state = 2;
        std::uint32_t stored = 0;
    };

    std::atomic<std::uint8_t> mStopRequest{0};
    LLDContext* mContext = nullptr;
    Store<SCANPARAMETER> mScanParameters;
    Store<OPUPARAMETER> mDeviceStates;
    Store<DATASTATUS> mDataStates;
    Store<DIRECTIONCONTROL> mStartControls;
    std::mutex mReadStatusLock;
    std::array<ReadRecord, kFeederSlots> mReadStatus{};
    std::atomic<std::uint32_t> mLastReadAmount{0};
    std::mutex mCalibrationLock;
    std::array<CalibrationRecord, kFeederSlots> mCalibration{};
    std::mutex mLastErrorLock;
    std::uint16_t mLastErrorClass = 0;
    std::uint16_t mLastErrorDetail = 0;
    std::atomic<std::uint32_t> mPageNumber{0};
    std::atomic<std::uint32_t> mCurrentReadLine{0};
    std::atomic<std::uint8_t> mAutomaticLength{0};
    RingBuffer mQueue;
    std::atomic<std::uint8_t> mThreadRunning{0};
    std::atomic<std::uint8_t> mThreadExited{0};
    std::atomic<std::uint8_t> mFeederEmpty{0};
    std::atomic<std::uint8_t> mTransfer16{0};
    std::thread mThread;
    std::atomic<std::thread::id> mThreadId{};
};
