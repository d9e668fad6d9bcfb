// The driver context behind every scanner handle, its locks and handshakes, the driver status and
// its refinement by model, and the small memory helpers.
//
// Threads: the caller's thread runs the table operations; the read thread (one per scan), the
// feeder pre-read thread and the push-button thread share the context. The I/O mutex serialises
// each write-and-read exchange, the sequence mutex a whole command with its busy retries (always
// taken before the I/O mutex). The caller and the read thread meet in three handshakes (reader
// start, page end, thread ready), each a pair of locks, a condition and two flags, whose waits are
// bounded to 1 s on the replaceable clock (ns::Clock). The status pair, the handshake flags and the
// mode flags are written by whichever thread gets there and are atomic for that reason.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "devices/lld/driver/lld_function_table.h"
#include "devices/lld/driver/lld_records.h"
#include "devices/lld/driver/lld_status_classes.h"
#include "platform/ns/clock.h"

class ReadThread;
class ADFAutoReadHandler;

// Owned objects whose code comes with the parts that make them (table reader, system record,
// line filter, colour conversion, film detection); each part defines its deleter.
struct FENNOWINFO;
struct _OS_Struct;
struct FilterInfo;
struct KTFConversionWork;
class AutoScanHandler_Wrap;

struct LLDPartDeleter {
    void operator()(FENNOWINFO* p) const noexcept;
    void operator()(_OS_Struct* p) const noexcept;
    void operator()(FilterInfo* p) const noexcept;
    void operator()(KTFConversionWork* p) const noexcept;
    void operator()(AutoScanHandler_Wrap* p) const noexcept;
};
template <class T>
using LLDOwned = std::unique_ptr<T, LLDPartDeleter>;

// A mutex that knows its owner, so that clean-up code releases only what its own thread holds.
class OwnedMutex {
public:
    void lock() {
        mutex_.lock();
        owner_.store(std::this_thread::get_id(), std::memory_order_relaxed);
    }
    bool try_lock() {
        if (!mutex_.try_lock()) return false;
        owner_.store(std::this_thread::get_id(), std::memory_order_relaxed);
        return true;
    }
    void unlock() {
        owner_.store(std::thread::id{}, std::memory_order_relaxed);
        mutex_.unlock();
    }
    // Only the owner itself can see its own id here, so this is exact for the calling thread.
    bool heldByCurrentThread() const { return owner_.load(std::memory_order_relaxed) == std::this_thread::get_id(); }
    // Waits on `condition` (the caller holds this mutex; it is released during the wait) until
    // done() holds or `timeout` passes on the current clock; answers done().
    bool waitFor(std::condition_variable& condition, ns::Clock::Duration timeout, const std::function<bool()>& done);

private:
    std::mutex mutex_;
    std::atomic<std::thread::id> owner_{};
};

// The locks and condition of one handshake; its two flags (raised, other side waiting) are
// context fields named after it.
struct LLDHandshake {
    OwnedMutex lock[2];  // taken second, then first
    std::condition_variable condition;
};

// The mode flags, in the order of the record.
struct LLDModeFlags {
    std::atomic<std::uint8_t> network{0};
    std::atomic<std::uint8_t> lockKind{0};  // the argument of the last LockScanner
    std::atomic<std::uint8_t> twoByTwoReduction{0};
    std::atomic<std::uint8_t> linearityCorrection{0};
    std::atomic<std::uint8_t> infraredGrey{0};
    std::atomic<std::uint8_t> colourConversion{0};
    std::atomic<std::uint8_t> lineFilter{0};
    std::atomic<std::uint8_t> widthDoubling{0};
    std::atomic<std::uint8_t> widthDoublingOdd{0};
    std::atomic<std::uint8_t> plainRead{0};
    std::atomic<std::uint8_t> replyInHand{0};
    std::atomic<std::uint8_t> sideBlockState{0};  // 0 none, 1 keep a side block, 2 side block kept
    std::atomic<std::uint8_t> expand16{0};
    std::atomic<std::uint8_t> capable48{0};
    std::atomic<std::uint8_t> lastLine{0};
    std::atomic<std::uint8_t> jobStarted{0};
    std::atomic<std::uint8_t> modeShifted{0};
    std::atomic<std::uint8_t> directOpen{0};
    std::atomic<std::uint8_t> feederError{0};
    std::atomic<std::uint8_t> fastFeederActive{0};
    std::atomic<std::uint8_t> fastFeederDecided{0};
    std::atomic<std::uint32_t> fastFeederQueueSize{0};
    std::atomic<std::uint8_t> openFailed{0};  // a network open failed: closing skips the module's close
};

// The unit-status command as the context's own checks send it. The command layer provides the
// device's; tests give a scripted one.
class UnitStatusSource {
public:
    virtual ~UnitStatusSource() = default;
    // The unit-status command (0xF3) with the busy wait of the command layer: 0 and its 16 reply
    // data bytes, or the status code (class × 256 + detail) it recorded as the last status.
    virtual std::uint16_t sendUnitStatus(LLDContext& context, std::uint8_t (&data)[16]) = 0;
    // The unit status as GetOPUMode reads it: 1 with the record filled, or 0 with a status recorded.
    virtual std::uint8_t getOPUMode(LLDContext& context, OPUPARAMETER& out) = 0;
};

// The device's unit status through the command layer (defined beside GetOPUMode).
std::unique_ptr<UnitStatusSource> makeDeviceUnitStatus();

inline constexpr std::size_t kChannelTableEntries = 65536;
inline constexpr std::size_t kExpansionTableEntries = 256;
inline constexpr std::size_t kDeviceNameSize = 256;

struct LLDContext {
    LLDContext();
    ~LLDContext();
    LLDContext(const LLDContext&) = delete;
    LLDContext& operator=(const LLDContext&) = delete;

    LLDOwned<FilterInfo> lineFilter;
    FilterParam lineFilterParameters{};
    LLDOwned<KTFConversionWork> colourConversion;
    OwnedMutex ioMutex;
    OwnedMutex sequenceMutex;

    LLDHandshake readerStartLocks;
    std::atomic<std::uint32_t> readerStarted{0};
    std::atomic<std::uint32_t> readThreadWaiting{0};
    LLDHandshake pageEndLocks;
    std::atomic<std::uint32_t> pageEndSignalled{0};
    std::atomic<std::uint32_t> callerWaiting{0};
    LLDHandshake threadReadyLocks;
    std::atomic<std::uint32_t> threadReady{0};
    std::atomic<std::uint32_t> startWaiting{0};

    std::unique_ptr<std::uint16_t[]> channelTables[3];  // red, green, blue; kChannelTableEntries each
    // The ring memory of the last scan, kept for the next one that fits in it (declared before the
    // read thread, which hands it back when it goes).
    std::unique_ptr<std::uint8_t[]> spareRing;
    std::uint64_t spareRingSize = 0;
    std::unique_ptr<ReadThread> readThread;
    std::unique_ptr<std::uint16_t[]> expansionTable;  // kExpansionTableEntries
    // The caller's 16-to-8-bit tone composed with the expansion for this page (SetLineTone): one
    // 256-entry table per channel applied to the device's bytes instead of widening them; the
    // pads are what a line filled past the page's end becomes. Channels 0: off. The form is the
    // widest look-up the processor (and a test's limit) allows for the page.
    struct LineTone {
        enum class Form : std::uint8_t { plain, avx2, permutes };
        std::uint8_t table[3][kExpansionTableEntries] = {};
        std::uint8_t pad[3] = {};
        std::uint32_t channels = 0;
        Form form = Form::plain;
    } lineTone;
    std::unique_ptr<SCANPARAMETER> scanParameter;
    std::unique_ptr<SCANPARAMETER> requestedParameter;
    std::unique_ptr<DIRECTIONCONTROL> lastStartControl;
    std::unique_ptr<DeviceInfo_struct> deviceInfo;
    std::unique_ptr<SCANNERABILITYXP> abilities;
    std::unique_ptr<ResolutionInfo_struct[]> resolutionRecords;
    std::uint32_t resolutionRecordCount = 0;
    ResolutionInfo_struct selectedResolution{};
    std::uint32_t rawWindow[3] = {};  // left edge, width in pixels, line count
    std::uint8_t lastStatusBits = 0;  // under the I/O mutex
    std::uint8_t statusBitsCopy = 0;
    std::atomic<std::uint16_t> statusClass{0};
    std::atomic<std::uint8_t> statusDetail{0};
    std::int32_t linesRead = 0;
    std::int32_t lastRequest = 0;
    std::uint8_t documentStates[2] = {};
    std::uint16_t lensValue = 0;
    std::uint8_t lamp = 0;
    std::uint8_t lampState = 0;  // 0 off, 1 on
    std::unique_ptr<LLDModeFlags> modeFlags;
    std::unique_ptr<std::uint8_t[]> reductionBuffer;
    std::unique_ptr<std::uint8_t[]> doublingBuffer;
    std::size_t doublingBufferSize = 0;
    std::uint32_t readResult = 0;
    std::uint32_t plainReadEnd = 0;
    std::uint32_t rawRequest = 0;
    char deviceName[kDeviceNameSize] = {};
    LLDOwned<FENNOWINFO> tableReader;
    std::string tablePath;  // the device-table file of the parameter list ("FENNOW")
    std::uint32_t pageLines = 0;
    std::string parameterText;
    std::uint8_t detectedDocumentKind = 0;  // 1 film, 0 reflective document
    LLDOwned<AutoScanHandler_Wrap> autoScanHandler;
    std::uint32_t tableFormatType = 0;
    std::unique_ptr<TableOptions_struct> tableOptions;
    std::unique_ptr<TableExtra_struct> tableExtra;
    std::unique_ptr<ModelNames_struct> modelNames;
    std::unique_ptr<std::uint8_t> modelKind;
    std::unique_ptr<BaseAreas_struct> baseAreas;
    std::string settingsText;
    LLDOwned<_OS_Struct> systemRecord;
    std::unique_ptr<ADFAutoReadHandler> feederHandler;
    // The job identifier of the last StartJob reply, for the EndJob and ModeShift documents.
    std::optional<std::string> jobIdentifier;
    // The release flag of the last stop control (byte 5), for the release command of UnlockScanner.
    std::uint8_t stopReleaseFlag = 0;

    // The unit-status command of the context's status and feeder checks.
    std::unique_ptr<UnitStatusSource> unitStatus;
};

// A new zeroed context (null without memory); freeMemoryLLDC frees it.
LLDContext* newLLDContext() noexcept;

// Allocates and zeroes the sub-records (scan parameter, requested parameter, last start control,
// device information, abilities, mode flags, table options with their 11 button values, table
// extras, model names, the model-kind byte, base areas, then the system record): 1, or 0 at the
// first failure, leaving what was allocated.
std::uint8_t allocMemoryLLDC(LLDContext* context) noexcept;
// Frees every owned record and buffer and the context itself. Null: nothing.
void freeMemoryLLDC(LLDContext* context) noexcept;

// Makes the locks ready and zeroes the handshake flags / takes them down: 1, or 0 on failure.
std::uint8_t signalInit(LLDContext* context) noexcept;
std::uint8_t signalDestroy(LLDContext* context) noexcept;

// Raise one handshake: set its flag under its lock pair and wake a waiting side.
void raiseReaderStart(LLDContext* context);
void raisePageEnd(LLDContext* context);
void raiseThreadReady(LLDContext* context);

// Waits until the read thread has finished the current page: at most about 120 s on the current
// clock, and not once the thread has ended or is being stopped.
void waitWEtoPE(LLDContext* context);
// Ends the read thread of the previous scan: 0, or the feeder-check class that stopped the wait.
std::uint16_t confirm_thread_end(LLDContext* context);
// The read thread's exit path after a stop request: state 5, the I/O mutex and the second
// reader-start lock released when this thread holds them.
void read_thread_cleanup(ReadThread* thread);

// The 2-byte status: class × 256 + detail.
constexpr std::uint16_t CreateDetailErrorCode(std::uint16_t statusClass, std::uint16_t detail) {
    return static_cast<std::uint16_t>((statusClass & 0xFF) << 8 | (detail & 0xFF));
}
constexpr std::uint8_t GetHighByte(std::uint16_t code) { return static_cast<std::uint8_t>(code >> 8); }
constexpr std::uint8_t GetLowByte(std::uint16_t code) { return static_cast<std::uint8_t>(code & 0xFF); }

// A status class adjusted to the device; unchanged without a context.
std::uint16_t convErrClassForDevice(const LLDContext* context, std::uint16_t statusClass);
// Records (adjusted class, detail) as the last status; always 0, so an operation fails with it.
std::uint8_t setLastErrorDetail(LLDContext* context, std::uint16_t statusClass, std::uint16_t detail);
// The last status as a 2-byte code.
std::uint16_t lastStatusCode(const LLDContext* context);
void clearLastStatus(LLDContext* context);

// The feeder check for feeder sources (other sources give 0): the failed command's class, or the
// class the unit status gives (250, 103, 9, 118, and 105 for an empty feeder when reported),
// adjusted and recorded with detail 0; 0 when all is well.
std::uint16_t ADFStatusCheck_With_NoPaperError(LLDContext* context);
std::uint16_t ADFStatusCheck_Without_NoPaperError(LLDContext* context);

// Whether the scan request in force is for a document feeder (source code 1 or 3).
bool feederSource(const LLDContext* context);

// Frees a std::malloc block and clears the variable.
template <class T>
void Deallocate_Memory(T*& pointer) noexcept {
    std::free(pointer);
    pointer = nullptr;
}
// Frees a parameter record with its two texts and clears the variable.
void freeParamInfo(ParamInfo_struct** info) noexcept;
// A new sub-resolution node in front of `list`, or null without memory.
SubResolution* addSubRes(std::uint16_t horizontal, std::uint16_t vertical, std::uint8_t kind,
                         SubResolution* list) noexcept;
// Frees every node and clears the variable.
void freeSubRes(SubResolution** list) noexcept;

// The system record (allocated zero-filled) and its release; 1 or 0.
std::uint8_t allocMemoryOSStruct(LLDOwned<_OS_Struct>& record) noexcept;
