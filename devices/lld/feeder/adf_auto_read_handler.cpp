/*
 * Lets a feeder job run ahead on its own thread while the caller still asks for each page's
 * results as if it drove the scanner itself. Save methods file records in tables indexed directly
 * by page number, from 1 up, and the matching Load methods poll until the record is there or the
 * job cannot deliver it. Image bytes bypass the tables and go through mQueue. A recorded error, a
 * stop request or the thread's exit flag ends a wait, so the exit reason must be set before the
 * thread finishes.
 */
#include "devices/lld/driver/adf_auto_read_handler.h"

#include <chrono>
#include <cstring>

#include "devices/lld/driver/lld_context.h"
#include "platform/ns/clock.h"

namespace {

constexpr auto kPoll = std::chrono::milliseconds(20);

// The pre-read never stores a page beyond the tables: asking for one fails with the status the
// pre-read ends such a job with (250/0), also while the thread still finishes the last page.
std::uint8_t refusePageBeyondTables(ADFAutoReadHandler& h) {
    // An error already recorded stays, so the caller sees why the job first failed and not this
    // later refusal.
    if (h.Get_LastError() == 0) h.Set_LastError(kClassInternal, 0);
    return 0;
}

}  // namespace

ADFAutoReadHandler::ADFAutoReadHandler() = default;

ADFAutoReadHandler::~ADFAutoReadHandler() {
    // The thread uses the tables and the queue: it ends before they go.
    WaitThreadEnd();
    mThreadRunning.store(0);
}

std::uint8_t ADFAutoReadHandler::ExecThread() {
    // Assigning to a std::thread that is still joinable terminates the process, so the previous
    // run is joined first. No stop is requested here: the call blocks until that run returns by
    // itself.
    if (mThread.joinable()) mThread.join();
    // Must come before the new thread starts; otherwise a waiter would take the previous run's
    // exit for this one's.
    clearThreadExited();
    try {
        mThread = std::thread([this] {
            mThreadId.store(std::this_thread::get_id());
            ADFLoopProc();
            mThreadId.store(std::thread::id{});
        });
    } catch (...) {
        return 0;
    }
    mThreadRunning.store(1);
    return 1;
}

void ADFAutoReadHandler::WaitThreadEnd() {
    mStopRequest.store(1);
    // A thread cannot join itself, so a call from the pre-read thread only skips the join.
    if (mThread.joinable() && mThread.get_id() != std::this_thread::get_id()) mThread.join();
    // Withdrawn again so that the next run does not start with a stop pending.
    mStopRequest.store(0);
}

void ADFAutoReadHandler::Initialize(LLDContext* context) {
    mContext = context;
    mStopRequest.store(0);
}

std::uint8_t ADFAutoReadHandler::Initial_ADFBuffer(std::uint32_t size) {
    return mQueue.InitRingBuffer_forADFFast(size);
}

void ADFAutoReadHandler::setThreadExited(bool feederEmpty) {
    // The reason goes in before the exit flag: waitFor tests the flag first and then reads the
    // reason, and the other order could turn an empty feeder into an internal error.
    mFeederEmpty.store(feederEmpty ? 1 : 0);
    mThreadExited.store(1);
}

void ADFAutoReadHandler::clearThreadExited() {
    mThreadExited.store(0);
    mFeederEmpty.store(0);
}

std::uint8_t ADFAutoReadHandler::Set_Data(const std::uint8_t* bytes, std::uint32_t count) {
    // A short write counts as a failure, as does a null pointer.
    return bytes && mQueue.RingWrite(bytes, count) == count ? 1 : 0;
}

std::uint8_t ADFAutoReadHandler::takeData(std::uint8_t* destination, std::uint32_t count) {
    return mQueue.RingRead_ForADFFast(destination, count);
}

void ADFAutoReadHandler::Set_LastError(std::uint16_t statusClass, std::uint16_t detail) {
    // Class and detail change under one lock, so they are stored as a pair.
    std::lock_guard lock(mLastErrorLock);
    mLastErrorClass = statusClass;
    mLastErrorDetail = detail;
}

std::uint16_t ADFAutoReadHandler::Get_LastError() {
    std::lock_guard lock(mLastErrorLock);
    return mLastErrorClass;
}

std::uint16_t ADFAutoReadHandler::Get_LastErrorDetail() {
    std::lock_guard lock(mLastErrorLock);
    return mLastErrorDetail;
}

void ADFAutoReadHandler::Set_LastError_From_GetScannerStatus() {
    std::uint16_t code = mContext ? lastStatusCode(mContext) : 0;
    // The context's status is shared: a failure whose status is already gone still ends the job.
    if (code == 0) code = CreateDetailErrorCode(kClassInternal, 0);
    // The code is class × 256 + detail: the fallback 250/0 is 64000, which splits back into 250
    // and 0.
    Set_LastError(GetHighByte(code), GetLowByte(code));
}

template <class Ready>
bool ADFAutoReadHandler::waitFor(Ready ready) {
    for (;;) {
        // Tested before the error and the stop, so a record stored before the job failed is still
        // delivered. With page 3 stored and an error set, page 3 loads and page 4 fails.
        if (ready()) return true;
        if (Get_LastError() != 0 || stopRequested()) return false;
        if (mThreadExited.load()) {
            // The thread may have stored the record just before it ended.
            if (ready()) return true;
            // Nothing more will come: say why instead of waiting for ever.
            if (mFeederEmpty.load())
                Set_LastError(kClassFeederEmpty, 0);
            else
                Set_LastError(kClassInternal, 0);
            return false;
        }
        ns::sleepFor(kPoll);
    }
}

template <class T>
std::uint8_t ADFAutoReadHandler::save(Store<T>& s, const T& record, std::uint32_t page, std::uint32_t last) {
    if (page == 0 || page > last) return 0;
    std::lock_guard lock(s.lock);
    s.slots[page] = record;
    // Raised only after the slot is filled, and never lowered by saving an earlier page again. A
    // mark of 3 tells load that pages up to 3 are present, so pages have to be stored in ascending
    // order.
    if (page > s.highWater.load()) s.highWater.store(page);
    return 1;
}

template <class T>
std::uint8_t ADFAutoReadHandler::load(Store<T>& s, T& out, std::uint32_t page, std::uint32_t first,
                                      std::uint32_t last) {
    // A page below the first fails at once and records no error, unlike one beyond the tables.
    if (page < first) return 0;
    if (page > last) return refusePageBeyondTables(*this);
    // Waits without holding the store's lock, which save needs in order to deliver the page.
    if (!waitFor([&] { return s.highWater.load() >= page; })) return 0;
    std::lock_guard lock(s.lock);
    out = s.slots[page];
    return 1;
}

template <class T>
void ADFAutoReadHandler::clear(Store<T>& s) {
    std::lock_guard lock(s.lock);
    s.slots.fill(T{});
    // With the mark back at 0, loads wait for new records instead of returning blank slots.
    s.highWater.store(0);
}

std::uint8_t ADFAutoReadHandler::Save_ScanParameter(const SCANPARAMETER& r, std::uint32_t page) {
    return save(mScanParameters, r, page, kFeederLastPage);
}
std::uint8_t ADFAutoReadHandler::Save_StartScan(const DIRECTIONCONTROL& r, std::uint32_t page) {
    return save(mStartControls, r, page, kFeederLastPage);
}
std::uint8_t ADFAutoReadHandler::SaveOPUParameter(const OPUPARAMETER& r, std::uint32_t page) {
    // The bound is the table's last slot, not kFeederLastPage; LoadOPUParameter uses the same one.
    return save(mDeviceStates, r, page, kFeederSlots - 1);
}
std::uint8_t ADFAutoReadHandler::Save_GetDataStatus(const DATASTATUS& r, std::uint32_t page) {
    return save(mDataStates, r, page, kFeederLastPage);
}
std::uint8_t ADFAutoReadHandler::Load_ScanParameter(SCANPARAMETER& out, std::uint32_t page) {
    return load(mScanParameters, out, page, 1, kFeederLastPage);
}
std::uint8_t ADFAutoReadHandler::Load_StartScan(DIRECTIONCONTROL& out, std::uint32_t page) {
    return load(mStartControls, out, page, 1, kFeederLastPage);
}
std::uint8_t ADFAutoReadHandler::LoadOPUParameter(OPUPARAMETER& out, std::uint32_t page) {
    // Page 1's device state is the caller's own: the pre-read stores states from page 2 on.
    return load(mDeviceStates, out, page, 2, kFeederSlots - 1);
}
std::uint8_t ADFAutoReadHandler::Load_GetDataStatus(DATASTATUS& out, std::uint32_t page) {
    return load(mDataStates, out, page, 1, kFeederLastPage);
}
void ADFAutoReadHandler::Clear_ScanParameter() { clear(mScanParameters); }
void ADFAutoReadHandler::Clear_StartScan() { clear(mStartControls); }
void ADFAutoReadHandler::Clear_OPUParameter() { clear(mDeviceStates); }
void ADFAutoReadHandler::Clear_GetDataStatus() { clear(mDataStates); }

void ADFAutoReadHandler::Save_GetCalibrationStatus(std::uint8_t state, std::uint32_t page) {
    if (page == 0 || page > kFeederLastPage) return;
    std::lock_guard lock(mCalibrationLock);
    mCalibration[page].state = state;
    // Only the newest state is kept, but each store is counted, so a caller's third query (count
    // 3) waits for the third answer.
    ++mCalibration[page].stored;
}

void ADFAutoReadHandler::Clear_GetCalibrationStatus() {
    std::lock_guard lock(mCalibrationLock);
    mCalibration.fill(CalibrationRecord{});
}

std::uint8_t ADFAutoReadHandler::Load_GetCalibrationStatus(std::uint8_t* destination, std::uint32_t count,
                                                           std::uint32_t page) {
    if (!destination || page == 0 || page > kFeederLastPage) return 0;
    const auto stored = [&] {
        std::lock_guard lock(mCalibrationLock);
        return mCalibration[page].stored >= count;
    };
    if (!waitFor(stored)) return 0;
    std::lock_guard lock(mCalibrationLock);
    *destination = mCalibration[page].state != 0 ? 2 : 0;
    return 1;
}

void ADFAutoReadHandler::Save_ReadStatus(const READSTATUS& status, std::uint32_t page) {
    if (page == 0 || page > kFeederLastPage) return;
    std::lock_guard lock(mReadStatusLock);
    ++mReadStatus[page].counted;
    // One value shared by all pages: the size of the latest plain read.
    mLastReadAmount.store(status.size);
}

void ADFAutoReadHandler::Save_ReadStatus_ForLastLine(const READSTATUS& status, std::uint32_t page) {
    if (page == 0 || page > kFeederLastPage) return;
    std::lock_guard lock(mReadStatusLock);
    ReadRecord& r = mReadStatus[page];
    ++r.counted;
    // A device page that ends before the window keeps reporting its end on the lines that pad the
    // window: the first one is the page's last line, as the ordinary read path reports it.
    if (r.lastLine != 0) return;
    r.lastLine = r.counted;
    r.status = status;
}

void ADFAutoReadHandler::Clear_ReadStatus() {
    std::lock_guard lock(mReadStatusLock);
    mReadStatus.fill(ReadRecord{});
}

void ADFAutoReadHandler::resetReadCount(std::uint32_t page) {
    if (page == 0 || page > kFeederLastPage) return;
    std::lock_guard lock(mReadStatusLock);
    // Only the count restarts; the last line and its status stay.
    mReadStatus[page].counted = 0;
}

std::uint8_t ADFAutoReadHandler::Load_ReadStatus(READSTATUS& out, std::uint32_t line, std::uint32_t page) {
    if (page == 0) return 0;
    if (page > kFeederLastPage) return refusePageBeyondTables(*this);
    const auto counted = [&] {
        std::lock_guard lock(mReadStatusLock);
        return mReadStatus[page].counted >= line;
    };
    if (!waitFor(counted)) return 0;
    std::lock_guard lock(mReadStatusLock);
    const ReadRecord& r = mReadStatus[page];
    // From the last line on every line reports the page end; before it the thread has counted the
    // line and seen no end yet.
    if (r.lastLine != 0 && line >= r.lastLine) {
        out = r.status;
    } else {
        out = READSTATUS{};
        out.size = mLastReadAmount.load();
    }
    return 1;
}

std::uint32_t ADFAutoReadHandler::Get_ReadStatusLastNo(std::uint32_t page) {
    if (page == 0 || page > kFeederLastPage) return 0;
    std::lock_guard lock(mReadStatusLock);
    // Does not wait: 0 means that no end has been recorded yet.
    return mReadStatus[page].lastLine;
}
