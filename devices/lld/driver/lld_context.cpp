/*
 * Creates, fills and tears down the driver context, and keeps the last status in it. newLLDContext
 * makes the object, allocMemoryLLDC adds its sub-records, and freeMemoryLLDC deletes it, the
 * destructor ending the threads before freeing the buffers that the records point to. Statuses set
 * here pass through convErrClassForDevice, which swaps a general class for the one that suits the
 * device's line kind, connection and options. The feeder check reads the unit's status bytes and
 * stores its finding the same way.
 */
#include "devices/lld/driver/lld_context.h"

#include <bit>
#include <new>

#include "devices/lld/driver/adf_auto_read_handler.h"
#include "devices/lld/driver/read_thread.h"

namespace {

template <class T>
bool allocZeroed(std::unique_ptr<T>& out) noexcept {
    // make_unique value-initialises, so plain records start as zeros. When memory runs out, out
    // keeps what it held; any other exception would end the program, as the function is noexcept.
    try {
        out = std::make_unique<T>();
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

// Frees only what the record points to. The record itself belongs to a unique_ptr, which knows
// nothing of these buffers, so this has to run before the record goes.
void freeAbilityFields(SCANNERABILITYXP& a) noexcept {
    Deallocate_Memory(a.optionBlock);
    Deallocate_Memory(a.resolutionList);
    for (SOURCE_AREA** area : {&a.platenArea, &a.extendedPlatenArea, &a.filmArea2, &a.filmArea1, &a.oneSidedFeederArea,
                               &a.twoSidedFeederArea, &a.area39})
        Deallocate_Memory(*area);
    for (FILM_FRAME_INFO& list : a.frameList) Deallocate_Memory(list.frames);
}

void freeResolutionFields(ResolutionInfo_struct& r) noexcept {
    Deallocate_Memory(r.kernel);
    freeSubRes(&r.subResolutions);
}

void freeDeviceInfoFields(DeviceInfo_struct& d) noexcept {
    freeParamInfo(&d.colourConversionFile);
    Deallocate_Memory(d.colourConversionPath);
    freeParamInfo(&d.linearityTable);
    Deallocate_Memory(d.linearityPath);
}

// A missing record, a missing block and an index past the end all read as 0, so a test for 1 fails
// and a test for 0 passes when the options are not there.
std::uint32_t optionWord(const LLDContext& c, std::size_t index) {
    if (!c.abilities || !c.abilities->optionBlock || index >= kAbilityOptionWords) return 0;
    return c.abilities->optionBlock[index];
}

// Missing sub-records read as zero-filled ones.
std::uint8_t lineKind(const LLDContext& c) { return c.deviceInfo ? c.deviceInfo->deviceLineKind : 0; }

// The 16-bit word in memory made of the device line kind and the byte after it.
std::uint16_t lineKindWord(const LLDContext& c) {
    // Built from two bytes by the machine's byte order. On a little-endian machine kind 1 followed
    // by 0 gives 1, while kind 1 followed by 2 gives 513.
    if (!c.deviceInfo) return 0;
    const std::uint16_t first = c.deviceInfo->deviceLineKind;
    const std::uint16_t second = c.deviceInfo->sourceFlags[0];
    if constexpr (std::endian::native == std::endian::little)
        return static_cast<std::uint16_t>(first | second << 8);
    else
        return static_cast<std::uint16_t>(first << 8 | second);
}

// Answers 0 when there is nothing to report, including when the source is not a feeder. If the
// query itself fails, the class from the high byte is returned and this function leaves the
// context's status alone.
std::uint16_t checkADFStatus(LLDContext* c, bool reportEmptyFeeder) {
    if (!c || !feederSource(c) || !c->unitStatus) return 0;
    std::uint8_t data[16] = {};
    const std::uint16_t failed = c->unitStatus->sendUnitStatus(*c, data);
    if (failed != 0) return GetHighByte(failed);
    std::uint16_t statusClass = 0;
    // The first match wins: with bit 0x02 set in byte 0 and 0x0A in byte 1, the jam is reported
    // and the document length is not. An answer of all zeros counts as an internal error.
    if (!(data[0] & 0x02))
        statusClass = kClassInternal;
    else if (data[1] & 0x02)
        statusClass = kClassFeederJam;
    else if (data[1] & 0x08)
        statusClass = kClassDocumentTooLong;
    else if (data[1] & 0x10)
        statusClass = kClassDocumentSizeMismatch;
    else if (reportEmptyFeeder && (data[1] & 0x01) && (data[2] & 0x01))
        statusClass = kClassFeederEmpty;
    if (statusClass == 0) return 0;
    // The converted class is both stored and returned, so callers must compare with the device's
    // variant.
    statusClass = convErrClassForDevice(c, statusClass);
    c->statusClass = statusClass;
    c->statusDetail = 0;
    return statusClass;
}

}  // namespace

bool OwnedMutex::waitFor(std::condition_variable& condition, ns::Clock::Duration timeout,
                         const std::function<bool()>& done) {
    // The caller must already hold the mutex. The owner is cleared first because waiting lets the
    // mutex go and another thread may take it.
    owner_.store(std::thread::id{}, std::memory_order_relaxed);
    std::unique_lock<std::mutex> lock(mutex_, std::adopt_lock);
    const bool result = ns::currentClock().waitFor(condition, lock, timeout, done);
    // Adopting took over the lock without locking again; releasing gives it back without
    // unlocking, so the caller still holds the mutex on return.
    lock.release();
    owner_.store(std::this_thread::get_id(), std::memory_order_relaxed);
    return result;
}

LLDContext::LLDContext() : unitStatus(makeDeviceUnitStatus()) {}

LLDContext::~LLDContext() {
    // The feeder's pre-read thread uses the read thread, and the read thread the rest of the
    // context: end them in that order before anything goes.
    feederHandler.reset();
    if (readThread) readThread->read_thread_cancel();
    readThread.reset();
    if (deviceInfo) freeDeviceInfoFields(*deviceInfo);
    if (abilities) freeAbilityFields(*abilities);
    for (std::uint32_t i = 0; resolutionRecords && i < resolutionRecordCount; ++i)
        freeResolutionFields(resolutionRecords[i]);
    // Freed separately from the list above, so the selected record must own its kernel and
    // sub-resolution list; sharing them with a list entry would free them twice.
    freeResolutionFields(selectedResolution);
    if (tableOptions) Deallocate_Memory(tableOptions->buttonValues);
}

// Turns every exception of construction into null. The caller owns the result and hands it back
// through freeMemoryLLDC.
LLDContext* newLLDContext() noexcept {
    try {
        return std::make_unique<LLDContext>().release();
    } catch (...) {
        return nullptr;
    }
}

// Stops at the first failure and answers 0; what was made stays with the context until that is
// freed. Meant for a fresh context: replacing a record here does not free the buffers its fields
// point to.
std::uint8_t allocMemoryLLDC(LLDContext* c) noexcept {
    if (!c) return 0;
    if (!allocZeroed(c->scanParameter) || !allocZeroed(c->requestedParameter) || !allocZeroed(c->lastStartControl) ||
        !allocZeroed(c->deviceInfo) || !allocZeroed(c->abilities) || !allocZeroed(c->modeFlags) ||
        !allocZeroed(c->tableOptions))
        return 0;
    c->tableOptions->buttonValues = static_cast<std::uint8_t*>(std::calloc(kTableButtonValues, 1));
    if (!c->tableOptions->buttonValues) return 0;
    if (!allocZeroed(c->tableExtra) || !allocZeroed(c->modelNames) || !allocZeroed(c->modelKind) ||
        !allocZeroed(c->baseAreas))
        return 0;
    return allocMemoryOSStruct(c->systemRecord);
}

// The local owner deletes the context as it leaves scope; null does nothing.
void freeMemoryLLDC(LLDContext* c) noexcept { std::unique_ptr<LLDContext> owned(c); }

std::uint8_t signalInit(LLDContext* c) noexcept {
    if (!c) return 0;
    // The locks and conditions live with the context; only the flags start afresh.
    c->readerStarted = 0;
    c->readThreadWaiting = 0;
    c->pageEndSignalled = 0;
    c->callerWaiting = 0;
    c->threadReady = 0;
    c->startWaiting = 0;
    return 1;
}

std::uint8_t signalDestroy(LLDContext* c) noexcept { return c ? 1 : 0; }

// Without a context, or for a class not listed, the class comes back unchanged. Before the device
// information exists the line kind reads as 0, so the line-kind-0 variants are chosen.
std::uint16_t convErrClassForDevice(const LLDContext* context, std::uint16_t statusClass) {
    if (!context) return statusClass;
    const LLDContext& c = *context;
    const std::uint8_t kind = lineKind(c);
    switch (statusClass) {
    case kClassPowerOnInitializing: return kind == 0 ? kClassPowerOnInitializingLineKind0 : kClassPowerOnInitializing;
    case kClassIO: {
        const std::uint32_t apiVersion = c.tableExtra ? c.tableExtra->apiVersion : 0;
        const std::uint8_t connection = c.abilities ? c.abilities->connectionKind : 0;
        const std::uint8_t colourBits = c.abilities ? c.abilities->colourBits : 0;
        // Above version 3 only the connection matters; the colour bits count just for version 3
        // and below, or when the version record is missing. The connection is compared as a whole
        // value: 16 means network, 24 does not unless the network flag is set.
        if (apiVersion > 3) {
            const bool network = connection == 8 || connection == 16 || connection == 32 || connection == 64 ||
                                 (c.modeFlags && c.modeFlags->network.load() != 0);
            return network ? kClassIONetwork : kClassIOLocal;
        }
        if (!(colourBits & 0x18)) return kClassIO;
        return optionWord(c, 8) == 1 ? kClassIOColourOption8 : kClassIOColour;
    }
    case kClassWarmUp:
        // Sensor kind 3 outranks the option word and the line kind.
        if (c.abilities && c.abilities->sensorKind == 3) return kClassWarmUpSensor3;
        if (optionWord(c, 8) != 1) return kClassWarmUp;
        return kind != 0 ? kClassWarmUpLineKind : kClassWarmUpLineKind0;
    case kClassCarriageLock: {
        const bool newerTables =
            c.tableReader && c.tableFormatType > 1 && kind == 1 && c.tableOptions && c.tableOptions->option121 == 0;
        // Line kind 1 gets the refined class only if the word reads 1 or the newer-tables test
        // holds; other non-zero kinds depend on the word alone.
        return kind == 0 || lineKindWord(c) == 1 || newerTables ? kClassCarriageLockRefined : kClassCarriageLock;
    }
    case kClassFilmUnitCheck: {
        const bool filmUnit = c.abilities && (c.abilities->unitBits & 0x08);
        return kind == 1 && filmUnit && optionWord(c, 7) == 0 && optionWord(c, 6) == 1 ? kClassFilmUnitCheckRefined
                                                                                       : kClassFilmUnitCheck;
    }
    case kClassHardwareError: return kind == 0 ? kClassHardwareErrorLineKind0 : kClassHardwareError;
    default: return statusClass;
    }
}

std::uint8_t setLastErrorDetail(LLDContext* c, std::uint16_t statusClass, std::uint16_t detail) {
    if (!c) return 0;
    c->statusClass = convErrClassForDevice(c, statusClass);
    // The detail is cut to its low byte, the room it has in a code of class × 256 + detail: 0x0102
    // is kept as 2.
    c->statusDetail = static_cast<std::uint8_t>(detail);
    // Answers 0 in every case, so a function that reports failure as 0 can return this call
    // directly.
    return 0;
}

std::uint16_t lastStatusCode(const LLDContext* c) {
    return c ? CreateDetailErrorCode(c->statusClass.load(), c->statusDetail.load()) : 0;
}

void clearLastStatus(LLDContext* c) {
    if (!c) return;
    c->statusClass = 0;
    c->statusDetail = 0;
}

bool feederSource(const LLDContext* c) {
    return c && c->scanParameter && (c->scanParameter->source == 1 || c->scanParameter->source == 3);
}

std::uint16_t ADFStatusCheck_With_NoPaperError(LLDContext* c) { return checkADFStatus(c, true); }
std::uint16_t ADFStatusCheck_Without_NoPaperError(LLDContext* c) { return checkADFStatus(c, false); }

// Takes the address of the pointer so that it can be cleared, which makes a second call harmless.
// The members go before the record that holds them.
void freeParamInfo(ParamInfo_struct** info) noexcept {
    if (!info || !*info) return;
    std::free((*info)->path);
    std::free((*info)->contents);
    std::free(*info);
    *info = nullptr;
}

// Puts the new node in front and returns it as the new head: adding 300 and then 600 gives 600,
// 300. Without memory it returns null and leaves the list untouched, so the caller must keep the
// old head until the result is checked.
SubResolution* addSubRes(std::uint16_t horizontal, std::uint16_t vertical, std::uint8_t kind,
                         SubResolution* list) noexcept {
    auto* node = static_cast<SubResolution*>(std::malloc(sizeof(SubResolution)));
    if (!node) return nullptr;
    *node = SubResolution{kind, horizontal, vertical, list};
    return node;
}

void freeSubRes(SubResolution** list) noexcept {
    if (!list) return;
    for (SubResolution* node = *list; node;) {
        // Read before the node is freed, since its memory may not be touched afterwards.
        SubResolution* next = node->next;
        std::free(node);
        node = next;
    }
    *list = nullptr;
}
