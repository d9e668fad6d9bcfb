// The fast feeder: after the caller has set up and started the first page, the pre-read thread
// drives the device through every page of the job by itself and queues the lines; the driver's
// operations meet it through the hooks below, which answer from what the thread stored.
//
// The thread itself calls the driver's operations too; on the thread every hook lets the
// operation do its own device work.
#include <chrono>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "devices/lld/driver/adf_auto_read_handler.h"
#include "devices/lld/driver/lld_context.h"
#include "devices/lld/feeder/fast_adf.h"
#include "devices/lld/filters/colour_conversion.h"
#include "devices/lld/filters/kernel_filter.h"
#include "devices/lld/linepath/linepath_hooks.h"
#include "devices/lld/linepath/scan_operations.h"
#include "devices/lld/setup/scan_parameter.h"
#include "devices/lld/setup/setup_hooks.h"
#include "devices/lld/transport/os_depend.h"
#include "platform/ns/clock.h"

namespace {

using std::chrono::milliseconds;

constexpr std::uint8_t kFastFeederBit = 0x08;
constexpr std::uint8_t kAutomaticLengthBit = 0x10;

ADFAutoReadHandler* handlerOf(LLDContext* c) {
    if (!c->feederHandler) {
        setLastErrorDetail(c, kClassArgument, 0);
        return nullptr;
    }
    return c->feederHandler.get();
}

// Whether the caller is the pre-read thread, whose operations go to the device.
bool onPreReadThread(const LLDContext* c) { return c->feederHandler && c->feederHandler->isPreReadThread(); }

bool running(const LLDContext* c) { return c->feederHandler && c->feederHandler->Get_ExecuteFlg(); }

std::uint16_t statusClassOf(const LLDContext* c) { return GetHighByte(lastStatusCode(c)); }

bool perLineStatus(const SCANPARAMETER& p) {
    return p.compression1 != 0 || p.source == 1 || p.source == 3 || p.source == 4;
}

}  // namespace

std::uint8_t FastADF_FltIjfIni(LLDContext* c) {
    const LLDModeFlags& flags = *c->modeFlags;
    if (flags.lineFilter.load())
        if (const std::uint16_t s = FLT_Initialize(c)) return setLastErrorDetail(c, GetHighByte(s), GetLowByte(s));
    if (flags.colourConversion.load())
        if (const std::uint16_t s = KTF_Initialize(c)) return setLastErrorDetail(c, GetHighByte(s), GetLowByte(s));
    return 1;
}

std::uint8_t fastADF_preSetScanParameter(LLDContext* c, SCANPARAMETER* request, std::uint8_t* proceed) {
    if (proceed) *proceed = 1;
    if (!c || !request || !c->modeFlags || onPreReadThread(c)) return 1;
    if (!(request->feederFlags & kFastFeederBit))
        request->feederFlags &= static_cast<std::uint8_t>(~kAutomaticLengthBit);
    LLDModeFlags& flags = *c->modeFlags;
    if ((request->feederFlags & kFastFeederBit) && !flags.fastFeederDecided.load()) {
        const std::uint32_t size = Get_ADFRingBufferSize();
        flags.fastFeederQueueSize = size;
        flags.fastFeederActive = size != 0 ? 1 : 0;
        flags.fastFeederDecided = 1;
    }
    if (!flags.fastFeederActive.load()) return 1;
    if (!c->feederHandler) {
        c->feederHandler.reset(new (std::nothrow) ADFAutoReadHandler);
        if (!c->feederHandler) {
            if (proceed) *proceed = 0;
            return setLastErrorDetail(c, kClassMemory, 0);
        }
        c->feederHandler->Initialize(c);
    }
    ADFAutoReadHandler& h = *c->feederHandler;
    if (h.Get_ExecuteFlg()) {
        if (proceed) *proceed = 0;
        h.Increment_PageNumber();
        // A job holds at most kFeederLastPage pages.
        if (!h.Save_ScanParameter(*request, h.Get_PageNumber())) return setLastErrorDetail(c, kClassInternal, 0);
        return FastADF_FltIjfIni(c);
    }
    h.Set_AutoModeFlg((request->feederFlags & kAutomaticLengthBit) ? 1 : 0);
    h.Clear_ScanParameter();
    // Lines travel through the queue as the ordinary read path delivers them; the flag records
    // whether that path widens them to 16 bits.
    h.Set_Transfer16bitFlg(request->expand16 == 1 && (request->bitsPerPixel == 8 || request->bitsPerPixel == 24));
    h.Save_ScanParameter(*request, 1);
    h.Clear_GetCalibrationStatus();
    h.Clear_StartScan();
    h.Clear_OPUParameter();
    return 1;
}

std::uint8_t fastADF_postSetScanParameter(LLDContext* c) {
    if (!c || onPreReadThread(c)) return 1;
    return FastADF_FltIjfIni(c);
}

std::uint8_t fastADF_StartScanEx(LLDContext* c, DIRECTIONCONTROL* control, std::uint8_t* handled) {
    if (handled) *handled = 0;
    if (!c || onPreReadThread(c)) return 1;
    ADFAutoReadHandler* h = handlerOf(c);
    if (!h) return 0;
    const DIRECTIONCONTROL given = control ? *control : DIRECTIONCONTROL{};
    h->Set_CurReadLine(0);
    if (h->Get_ExecuteFlg()) {
        h->Save_StartScan(given, h->Get_PageNumber());
        if (handled) *handled = 1;
        return 1;
    }
    h->Save_StartScan(given, 1);
    h->Set_PageNumber(1);
    return 1;
}

std::uint8_t fastADF_preGetCalibrationStatus(LLDContext* c, std::uint8_t* state, std::uint8_t* proceed) {
    if (proceed) *proceed = 1;
    if (!c || onPreReadThread(c) || !running(c)) return 1;
    if (state) *state = 0;
    if (proceed) *proceed = 0;
    return 1;
}

std::uint8_t fastADF_postGetCalibrationStatus(LLDContext* c, std::uint8_t state) {
    if (!c || onPreReadThread(c)) return 1;
    ADFAutoReadHandler* h = handlerOf(c);
    if (!h) return 0;
    h->Save_GetCalibrationStatus(state, 1);
    return 1;
}

std::uint8_t fastADF_preGetDataStatus(LLDContext* c, DATASTATUS* out, std::uint8_t* handled) {
    if (handled) *handled = 0;
    if (!c || onPreReadThread(c) || !running(c)) return 1;
    ADFAutoReadHandler& h = *c->feederHandler;
    if (handled) *handled = 1;
    return h.Load_GetDataStatus(*out, h.Get_PageNumber());
}

std::uint8_t fastADF_postGetDataStatus(LLDContext* c, DATASTATUS* out) {
    if (!c || onPreReadThread(c)) return 1;
    ADFAutoReadHandler* h = handlerOf(c);
    if (!h) return 0;
    if (h->Get_ExecuteFlg()) return 1;
    h->Clear_GetDataStatus();
    h->Save_GetDataStatus(*out, 1);
    if (!h->Initial_ADFBuffer(c->modeFlags->fastFeederQueueSize.load())) {
        // No queue: the job goes on as an ordinary one until the scanner is unlocked.
        c->feederHandler.reset();
        c->modeFlags->fastFeederActive = 0;
        return 1;
    }
    if (!h->ExecThread()) return setLastErrorDetail(c, kClassInternal, 0);
    return 1;
}

std::uint8_t fastADF_ReadScan(LLDContext* c, std::uint8_t*, std::uint8_t* buffer, std::uint32_t length,
                              std::uint8_t* handled) {
    if (handled) *handled = 0;
    if (!c || onPreReadThread(c)) return 1;
    ADFAutoReadHandler* h = handlerOf(c);
    if (!h) return 0;
    h->Increment_CurReadLine();
    if (buffer) std::memset(buffer, 0, std::min<std::uint32_t>(length, 4));
    if (handled) *handled = 1;
    if (!h->Get_ExecuteFlg()) return 1;
    for (;;) {
        // Whether the thread had ended before the queue was looked at: then nothing more comes.
        const bool ended = h->threadExited();
        if (h->Get_Data(buffer, length)) break;
        // The context's status is shared with the thread, whose device reads leave "no data yet"
        // (148) and busy (150) there for a moment; the thread clears them itself.
        const std::uint16_t statusClass = statusClassOf(c);
        if (statusClass == kClassNoData || statusClass == kClassBusy) {
            ns::sleepFor(milliseconds(50));
            continue;
        }
        if (statusClass != 0) return 0;
        if (const std::uint16_t e = h->Get_LastError()) return setLastErrorDetail(c, e, h->Get_LastErrorDetail());
        if (ended)
            return h->feederRanEmpty() ? setLastErrorDetail(c, kClassFeederEmpty, 0)
                                       : setLastErrorDetail(c, kClassInternal, 0);
        ns::sleepFor(milliseconds(10));
    }
    return 1;
}

std::uint8_t fastADF_GetReadStatus(LLDContext* c, READSTATUS* out, std::uint8_t* handled) {
    if (handled) *handled = 0;
    if (!c || onPreReadThread(c) || !running(c)) return 1;
    ADFAutoReadHandler& h = *c->feederHandler;
    if (handled) *handled = 1;
    return h.Load_ReadStatus(*out, h.Get_CurReadLine(), h.Get_PageNumber());
}

std::uint8_t fastADF_GetOPUMode(LLDContext* c, OPUPARAMETER* out, std::uint8_t* proceed) {
    if (proceed) *proceed = 1;
    if (!c || !out || onPreReadThread(c) || !running(c)) return 1;
    ADFAutoReadHandler& h = *c->feederHandler;
    if (proceed) *proceed = 0;
    return h.LoadOPUParameter(*out, h.Get_PageNumber() + 1);
}

std::uint8_t fastADF_StopScanEx(LLDContext* c, DIRECTIONCONTROL*, std::uint8_t* handled) {
    if (handled) *handled = 0;
    if (!c || onPreReadThread(c) || !running(c)) return 1;
    // The thread stops the device; the page's filters end here.
    FLT_End(c);
    KTF_End(c);
    if (handled) *handled = 1;
    return 1;
}

std::uint8_t fastADF_UnlockScanner(LLDContext* c) {
    if (!c || onPreReadThread(c)) return 1;
    if (c->feederHandler) c->feederHandler->WaitThreadEnd();
    c->modeFlags->fastFeederActive = 0;
    c->modeFlags->fastFeederDecided = 0;
    c->feederHandler.reset();
    return 1;
}

std::uint8_t ADFAutoReadHandler::Get_Data(std::uint8_t* destination, std::uint32_t count) {
    LLDContext* c = mContext;
    if (!c || !destination) return 0;
    DATASTATUS page{};
    {
        std::lock_guard lock(mDataStates.lock);
        const std::uint32_t n = mPageNumber.load();
        if (n >= 1 && n <= kFeederLastPage) page = mDataStates.slots[n];
    }
    const std::uint32_t lineBytes = page.bytesPerLine;
    if (lineBytes == 0) return 0;
    if (count < lineBytes) return setLastErrorDetail(c, kClassArgument, 81);
    const LLDModeFlags& flags = *c->modeFlags;
    const bool filter = flags.lineFilter.load() && c->lineFilter;
    for (;;) {
        if (filter) {
            const std::uint32_t r = Filter_get_line(c, destination);
            if (r == 1) return 1;
            if (r != 0) return setLastErrorDetail(c, kClassArgument, 33);
        }
        if (!takeData(destination, lineBytes)) return 0;
        if (flags.colourConversion.load() && c->colourConversion)
            if (const std::uint16_t s = ktfshlib_set_and_get_line(c, destination, lineBytes))
                return setLastErrorDetail(c, GetHighByte(s), GetLowByte(s));
        if (!filter) return 1;
        if (Filter_set_line(c, destination) != 0) return setLastErrorDetail(c, kClassArgument, 32);
    }
}

namespace {

// What the pre-read carries from page to page.
struct PreReadJob {
    PreReadJob(LLDContext* context, ADFAutoReadHandler& handler) : c(context), h(handler) {}
    LLDContext* c;
    ADFAutoReadHandler& h;
    SCANPARAMETER param{};
    DATASTATUS firstData{};
    DIRECTIONCONTROL control{};
    std::uint32_t linesPerPage = 0;
    bool perLine = false;
    std::vector<std::uint8_t> line;
};

// How a step of a page leaves the job: on to the next step, ended, or ended with the scan stopped.
enum class PreReadStep { next, end, stopAndEnd };

// Ends the page with an error or a stop: the scan is stopped, the error stays.
void stopPreReadScan(PreReadJob& job) {
    DIRECTIONCONTROL stop = job.control;
    if (!StopScanExMain(job.c, &stop) && job.h.Get_LastError() == 0) job.h.Set_LastError_From_GetScannerStatus();
}

// Page 1's records as the caller stored them: false when one is missing.
bool loadFirstPageRecords(PreReadJob& job) {
    ADFAutoReadHandler& h = job.h;
    return h.Load_ScanParameter(job.param, 1) && h.Load_GetDataStatus(job.firstData, 1) &&
           h.Load_StartScan(job.control, 1);
}

// Asks the calibration state until it is 0: false on a stop request, a state out of range or a
// device error (the last error then tells which).
bool waitForPageCalibration(PreReadJob& job, std::uint32_t page) {
    ADFAutoReadHandler& h = job.h;
    for (;;) {
        if (h.stopRequested()) return false;
        std::uint8_t state = 2;
        if (GetCalibrationStatus(job.c, &state)) {
            h.Save_GetCalibrationStatus(state, page);
            if (state == 0) return true;
            if (state != 1 && state != 2) {
                h.Set_LastError(kClassInternal, 0);
                return false;
            }
            ns::sleepFor(milliseconds(100));
            continue;
        }
        const std::uint16_t code = lastStatusCode(job.c);
        if (GetHighByte(code) == kClassBusy || code == 0) {
            if (code != 0) clearLastStatus(job.c);
            ns::sleepFor(milliseconds(1000));
            continue;
        }
        h.Set_LastError_From_GetScannerStatus();
        return false;
    }
}

// A page after the first: the device is set up and started again, calibrates, and tells the
// page's data status.
PreReadStep startFollowingPage(PreReadJob& job, std::uint32_t page, DATASTATUS& data) {
    ADFAutoReadHandler& h = job.h;
    if (!SetScanParameterMain(job.c, &job.param) || !StartScanExMain(job.c, &job.control)) {
        h.Set_LastError_From_GetScannerStatus();
        return PreReadStep::end;
    }
    bool failed = !waitForPageCalibration(job, page);
    if (!failed && !GetDataStatusMain(job.c, &data)) {
        h.Set_LastError_From_GetScannerStatus();
        failed = true;
    }
    if (failed) return PreReadStep::stopAndEnd;
    h.Save_GetDataStatus(data, page);
    return PreReadStep::next;
}

// Each page's lines may be longer than the first page's.
PreReadStep sizePageLineBuffer(PreReadJob& job, const DATASTATUS& data) {
    if (data.bytesPerLine == 0 || data.bytesPerLine > (1u << 28)) {
        job.h.Set_LastError(kClassInternal, 0);
        return PreReadStep::stopAndEnd;
    }
    try {
        job.line.resize(data.bytesPerLine);
    } catch (...) {
        job.h.Set_LastError(kClassMemory, 0);
        return PreReadStep::stopAndEnd;
    }
    return PreReadStep::next;
}

// Stores a line's read status: true when it completes the page.
bool storeLineReadStatus(PreReadJob& job, std::uint32_t page, const READSTATUS& rs) {
    ADFAutoReadHandler& h = job.h;
    if (rs.pageEnd != 1) {
        h.Save_ReadStatus(rs, page);
        return false;
    }
    h.Save_ReadStatus_ForLastLine(rs, page);
    bool pageDone = job.param.compression1 != 0;
    const SCANPARAMETER& param = job.param;
    if (page == 1 && (param.source == 1 || param.source == 3 || param.source == 4) && h.Get_AutoModeFlg()) {
        // The measured length of page 1 sets up the pages that follow.
        job.linesPerPage = h.Get_ReadStatusLastNo(1);
        const std::uint32_t step =
            job.c->abilities && param.yResolution ? job.c->abilities->baseResolution / param.yResolution : 0;
        job.param.height = job.linesPerPage * step;
        pageDone = true;
    }
    return pageDone;
}

// Reads the page's lines into the queue: next, or stopAndEnd on an error or a stop request.
PreReadStep readPageLinesIntoQueue(PreReadJob& job, std::uint32_t page, const DATASTATUS& data) {
    ADFAutoReadHandler& h = job.h;
    LLDContext* c = job.c;
    bool pageDone = false;
    for (std::uint32_t j = 0; j < job.linesPerPage && !pageDone;) {
        std::uint8_t status[8] = {};
        if (!ReadScanMain(c, status, job.line.data(), data.bytesPerLine)) {
            const std::uint16_t code = lastStatusCode(c);
            if (GetHighByte(code) == kClassNoData || code == 0) {
                if (code != 0) clearLastStatus(c);
                if (h.stopRequested()) return PreReadStep::stopAndEnd;
                ns::sleepFor(milliseconds(50));
                continue;
            }
            h.Set_LastError_From_GetScannerStatus();
            return PreReadStep::stopAndEnd;
        }
        READSTATUS rs{};
        if (job.perLine && !GetReadStatusMain(c, &rs)) {
            h.Set_LastError_From_GetScannerStatus();
            return PreReadStep::stopAndEnd;
        }
        while (!h.Set_Data(job.line.data(), data.bytesPerLine)) {
            if (h.stopRequested()) break;
            ns::sleepFor(milliseconds(50));
        }
        if (h.stopRequested()) return PreReadStep::stopAndEnd;
        ++j;
        if (job.perLine) pageDone = storeLineReadStatus(job, page, rs);
    }
    return PreReadStep::next;
}

// Stops the page and stores the device state under the next page: true when a next page follows.
bool endPreReadPage(PreReadJob& job, std::uint32_t page, bool& feederEmpty) {
    ADFAutoReadHandler& h = job.h;
    DIRECTIONCONTROL stop = job.control;
    OPUPARAMETER state{};
    if (!StopScanExMain(job.c, &stop) || !GetOPUModeMain(job.c, &state)) {
        h.Set_LastError_From_GetScannerStatus();
        return false;
    }
    h.SaveOPUParameter(state, page + 1);
    if ((state.paperFlags & 0x01) || job.param.source == 0) {
        feederEmpty = true;
        return false;
    }
    return true;
}

}  // namespace

void ADFAutoReadHandler::ADFLoopProc() {
    LLDContext* c = mContext;
    bool feederEmpty = false;
    Clear_OPUParameter();
    Clear_ReadStatus();
    PreReadJob job(c, *this);
    if (!loadFirstPageRecords(job)) {
        Set_LastError(kClassInternal, 0);
    } else {
        job.linesPerPage = job.firstData.lines;
        Set_LastError(0, 0);
        clearStopRequest();
        job.perLine = perLineStatus(job.param);
        for (std::uint32_t page = 1;; ++page) {
            if (page > kFeederLastPage) {
                Set_LastError(kClassInternal, 0);
                break;
            }
            DATASTATUS data = job.firstData;
            PreReadStep step = page > 1 ? startFollowingPage(job, page, data) : PreReadStep::next;
            if (step == PreReadStep::next) step = sizePageLineBuffer(job, data);
            if (step == PreReadStep::next) {
                if (job.perLine) resetReadCount(page);
                step = readPageLinesIntoQueue(job, page, data);
            }
            if (step == PreReadStep::stopAndEnd) stopPreReadScan(job);
            if (step != PreReadStep::next || !endPreReadPage(job, page, feederEmpty)) break;
        }
    }
    if (!UnlockScanner(c)) Set_LastError_From_GetScannerStatus();
    setThreadExited(feederEmpty);
}
