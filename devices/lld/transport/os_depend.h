// The driver's I/O layer: everything that depends on the platform. Loading, opening and closing
// the I/O module and the scanner, the byte transfer through the module, the push-button status
// hand-over, the button-stopper messages, time and waiting helpers, bounded string and file
// helpers, and the hooks that the portable code calls at fixed points.
//
// The rest of the driver reaches the scanner only through iom_write and iom_read, under the I/O
// mutex held by the command exchange (command_transport.h) or the read thread.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "devices/lld/driver/lld_context.h"
#include "devices/usb_io/iom_function_table.h"
#include "platform/plugin/plugin_loader.h"

namespace cf {
class Dictionary;
}

// The driver context's system record (allocMemoryOSStruct makes it zero-filled).
struct _OS_Struct {
    _OS_Struct();
    ~_OS_Struct();  // ends a button thread that still runs and releases a module still loaded
    _OS_Struct(const _OS_Struct&) = delete;
    _OS_Struct& operator=(const _OS_Struct&) = delete;

    PlugInInfo* ioModule = nullptr;                     // owned; the module the parameter list names
    IOMContextRef moduleContext = nullptr;              // from IOMInitialize
    std::thread buttonThread;                           // the push-button thread, when one runs
    std::atomic<bool> buttonThreadCancel{false};        // the thread's cancellation request
    std::atomic<bool> buttonThreadRunning{false};       // cleared by the thread on its way out
    std::mutex buttonLock;                              // guards buttonStatus
    std::unique_ptr<READBUTTONINDEX> buttonStatus;      // the last button event
    const LLDParameterObject* parameterList = nullptr;  // also the module's port object
    std::uint8_t imageCaptureFlag = 0;
    std::uint8_t parameterListFlag = 0;
    std::uint8_t pushFlag = 0;  // a push-scan hand-over file supplied the network data
    std::uint8_t pushData[64] = {};
    char addressText[256] = {};  // the network address text for the I/O module
    std::uint8_t addressTextFlag = 0;
    std::unique_ptr<std::uint8_t[]> rawEventBuffer;  // the last interrupt record
    std::uint8_t selectorGeneration = 0;
    // A device whose exchange ran out of time: until it answers again every transfer gets one try
    // and the short time-outs, so that the stop sequence after a silent page ends in seconds
    // instead of three module time-outs per command.
    std::atomic<bool> unresponsive{false};
    bool timeoutsShortened = false;        // the module took the short time-outs
    std::uint32_t shortenedToMs = 0;       // the bound of those time-outs, while shortened
    IOMPipeTimeouts configuredTimeouts{};  // restored once the device answers again
    // The scan's read thread, so that a stop can end the device read it waits in: the thread's
    // id while it runs, when its module read began (the current clock's ticks; 0 while it is not
    // in one), and the stop request that its reads honour.
    std::atomic<std::thread::id> readerThread{};
    std::atomic<std::int64_t> readerReadSince{0};
    std::atomic<bool> readerStop{false};
};

// Connection kinds (ability identifier 5).
inline constexpr std::uint8_t kConnectionUSB11 = 1;
inline constexpr std::uint8_t kConnectionUSB20 = 2;
inline constexpr std::uint8_t kConnectionNetwork = 8;
inline constexpr std::uint8_t kConnectionWireless = 16;

inline constexpr std::uint32_t kADFRingBufferSize = 104857600;  // 100 MiB
inline constexpr std::size_t kParamDirSize = 1024;

// The IOMOpen results that mean "held by another client or not reachable".
inline constexpr std::int32_t kIOMExclusiveAccess = static_cast<std::int32_t>(0xE00002C5u);
inline constexpr std::int32_t kIOMNetworkBusy = 0x8502;

// The transfer results that mean the device did not answer in time.
inline constexpr std::int32_t kIOMTimeout = static_cast<std::int32_t>(0xE00002D6u);
inline constexpr std::int32_t kIOMTransactionTimeout = static_cast<std::int32_t>(0xE0004051u);
// The time-out of each transfer to a device that has stopped answering (or the module's own, if
// shorter).
inline constexpr std::uint32_t kUnresponsiveTimeoutMs = 5000;
// The same after the user stopped a scan whose device had gone silent: the stop sequence's
// commands are still sent, but the host is not kept waiting for answers that do not come. A device
// that answers at all answers a command's status within a few milliseconds; the user waits for
// the Cancel behind every one of them.
inline constexpr std::uint32_t kStoppedReadTimeoutMs = 50;

// ---- device access ---------------------------------------------------------------------------

// Loads the I/O module of the system record, builds the scanner address and opens the scanner:
// 0, or the 2-byte status (class × 256 + detail). Port is the USB location id (0 for any); push
// data is the hand-over data (MAC text); name and interface type are not used.
std::uint16_t openDevice(LLDContext* context, std::uint32_t port, const char* pushData, const char* name,
                         std::int32_t interfaceType);
// Closes and unloads the I/O module (ending the push-button thread first).
void CloseInterface(LLDContext* context);

// The module's write and read (0 success). iom_read tries the module's read up to three times;
// length is in/out. On the scan's read thread a stop request (iom_stop_reader) ends the tries.
std::int32_t iom_write(LLDContext* context, const void* buffer, std::uint32_t length);
std::int32_t iom_read(LLDContext* context, void* buffer, std::uint32_t* length);

// ---- the read thread's device reads -----------------------------------------------------------

// A read the device has not answered for this long counts as silent: the scan's line reads then
// let their caller look at its cancel between polls, and a stop may end the read. A healthy
// device answers a read command within a second, so a stop never cuts a reply that is flowing.
inline constexpr std::chrono::milliseconds kSilentReadAfter{2000};
// The result of a read that a stop ended (the module's abort, or a stop before the read began).
inline constexpr std::int32_t kIOMReadAborted = static_cast<std::int32_t>(0xE00002EBu);

// Called by the read thread as it starts and ends: its reads become stoppable.
void iom_reader_begin(LLDContext* context);
void iom_reader_end(LLDContext* context);
// How long the read thread's pending device read has waited (zero when it is in none).
std::chrono::nanoseconds iom_reader_silence(const LLDContext* context);
// Any thread: the read thread's reads end. A pending read is ended once it is silent (at once when
// it already is); one still answering is let finish. Returns when the read thread is in no device
// read, or after a bound when the module cannot end reads.
void iom_stop_reader(LLDContext* context);

std::uint8_t checkUSB(LLDContext* context);
std::uint8_t GetDirectOpen(const LLDParameterObject* parameterList);
void set_flg_osdepend(LLDContext* context, const LLDParameterObject* parameterList, std::uint8_t a, std::uint8_t b);
std::uint8_t GetPropertyListInfo(LLDContext* context, const LLDParameterObject* parameterList);
std::int32_t setLANSettingForMac(LLDContext* context);

// ---- push-button hand-over -------------------------------------------------------------------

// 1 when no thread is needed (no Image Capture host, or a network connection) or the push-button
// thread started; 0 when it could not start.
std::uint8_t btnThreadStart(LLDContext* context);
void btnReadForWin(LLDContext* context, READBUTTONINDEX* out);
std::uint8_t btnDeleteInfo(LLDContext* context);

// ---- button-stopper messages -----------------------------------------------------------------

// The button-stopper application's side of the two messages (the application is outside the
// system). Without the application both messages answer 0.
class ButtonStopperClient {
public:
    virtual ~ButtonStopperClient() = default;
    virtual std::int32_t SendOpenTWAINDSEvent(const cf::Dictionary& message) = 0;
    virtual std::int32_t SendCloseTWAINDSEvent(const cf::Dictionary& message) = 0;
};
// The client in use: an installed one, else the application's own connection (button_stopper.h).
ButtonStopperClient& buttonStopperClient();
ButtonStopperClient& defaultButtonStopperClient();
// Installs a client (null: the default) and answers the previous one.
ButtonStopperClient* setButtonStopperClient(ButtonStopperClient* client);

inline constexpr char kTwainDsNameKey[] = "TwainDsName";
inline constexpr char kTwainDsName[] = "Tavoline 7300K";

std::int32_t sendOpenEventToPKTBS(LLDContext* context);
std::int32_t sendCloseEventToPKTBS(LLDContext* context);

// ---- commands ----------------------------------------------------------------------------------

// The unit-status command (0xF3) with busy wait and last-error handling: 1 or 0.
std::uint8_t send_gss_osdepend(LLDContext* context);
char* CreateIvecCmdStringOSDepend(LLDContext* context, std::uint8_t type, const char* jobId, std::uint8_t useJobId,
                                  std::uint16_t* code);

// ---- time and waiting --------------------------------------------------------------------------

void get_CurrentTime_SilentMode(LLDContext* context, std::uint8_t* hour, std::uint8_t* minute);
void Sleep(std::uint32_t milliseconds);
// Waits on `condition` with `mutex` held until done() or one second (every caller passes factor
// 1000); 0 when done, else ETIMEDOUT.
int common_pthread_cond_timedwait(std::condition_variable& condition, OwnedMutex& mutex, std::uint32_t factor,
                                  const std::function<bool()>& done);
// Releases the mutex only when the calling thread holds it.
void unlockMutexForMac(OwnedMutex& mutex);
std::uint8_t ringBufferWritable(std::uint32_t x, std::uint32_t fill, std::uint32_t limit);

// ---- system record and folders -----------------------------------------------------------------

std::uint8_t allocMemoryOSStruct(LLDOwned<_OS_Struct>& record) noexcept;
void freeOSStruct(LLDOwned<_OS_Struct>& record) noexcept;
// A new zero-filled text of kParamDirSize bytes (free with std::free): the parameter folder is
// empty here. error: 0, or 1 with a null result.
char* getParamDir(const void* ignored, std::int32_t* error);

// ---- bounded helpers ---------------------------------------------------------------------------
// Each behaves as its bounded standard namesake and never writes past the destination size; on a
// destination too small it fails and leaves an empty string. Results: 0 success, else an errno
// value; the printing forms answer the length written or -1.

std::size_t strnlen_s(const char* s, std::size_t maximum);
int memcpy_s(void* destination, std::size_t destinationSize, const void* source, std::size_t count);
int strcat_s(char* destination, std::size_t destinationSize, const char* source);
int strncpy_s(char* destination, std::size_t destinationSize, const char* source, std::size_t count);
int strcpy_s(char* destination, std::size_t destinationSize, const char* source);
int vsprintf_s(char* destination, std::size_t destinationSize, const char* format, va_list arguments)
    __attribute__((format(printf, 3, 0)));
int sprintf_s(char* destination, std::size_t destinationSize, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
int fopen_s(std::FILE** file, const char* path, const char* mode);  // 0, or 22 with a null file
std::uint32_t getFileSize(const char* path);                        // 0 when it cannot be examined

// ---- hooks with fixed results ------------------------------------------------------------------

std::uint8_t loadDLL(LLDContext* context);
std::uint8_t unloadDLL(LLDContext* context);
std::uint8_t create_LLDContextEntry(LLDContext* context);
std::uint8_t createIOMutex(LLDContext* context);
std::uint8_t IsUSB_forWin(LLDContext* context);
std::uint8_t waitDeviceInitializingForMac(LLDContext* context);
std::uint8_t setScannerAttr_ScanFlg(LLDContext* context);
std::uint8_t setScannerAttr_rmModeFlg(LLDContext* context);
std::uint8_t setScannerAttr_JobID(LLDContext* context);
std::uint8_t FactoryModeForWin(LLDContext* context);
std::uint8_t call_jobstart(LLDContext* context);
std::uint8_t call_jobEnd(LLDContext* context);
std::uint8_t call_jobstart_forSingleCmd(LLDContext* context);
std::uint8_t call_jobEnd_forSingleCmd(LLDContext* context);
std::uint8_t createFileMappingObj(LLDContext* context);
std::uint8_t getScannerAttr(LLDContext* context);
std::uint8_t setScannerAttr(LLDContext* context);
std::uint8_t setScannerAttr_degamma(LLDContext* context);
std::uint8_t win_ornot(LLDContext* context);
std::uint8_t pthread_cond_reset_signal(LLDContext* context);
void btnInitForWin(LLDContext* context);
void btnEndForWin(LLDContext* context);
void delete_LLDContextEntry(LLDContext* context);
void delete_LLDContextEntryALL();
void setErrFromGlovalForWin(LLDContext* context);
void call_ExecEventProc(LLDContext* context);
void callTerminateScannerForWin(LLDContext* context);
void waitWEtoPEForWin(LLDContext* context);
void setLLDContext(LLDContext* context);
std::uint8_t check_LLDContext(const LLDContext* context);
std::uint8_t jobStartForWin(LLDContext* context);
std::uint8_t jobEndForWin(LLDContext* context);
std::uint8_t get_SingleCmdOrNot(const LLDContext* context);
std::uint8_t get_rmModeOrNot(const LLDContext* context);
void clearEndJobError(std::uint16_t kind, std::uint16_t* status);
std::uint32_t Get_ADFRingBufferSize();

// The maker's USB vendor id (a build setting) as the decimal text of the scanner address.
const char* usbVendorIdText();
