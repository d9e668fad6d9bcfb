#include "devices/lld/transport/os_depend.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <thread>

#include "devices/lld/transport/command_transport.h"
#include "devices/lld/transport/scanner_address.h"
#include "devices/lld/xml/ivec_docs.h"
#include "platform/cf/uuid.h"
#include "platform/ns/clock.h"
#include "platform/plugin/plugin_object.h"

#ifndef QL_USB_VENDOR_ID
#error "QL_USB_VENDOR_ID comes from the ql_usb_config build setting"
#endif

namespace {

using namespace std::chrono_literals;

constexpr int kReadTries = 3;
// How often a stop looks at the read thread's pending read, and how long past the silence it
// keeps ending reads that begin again.
constexpr std::chrono::milliseconds kStopReaderPoll{20};
constexpr std::chrono::milliseconds kStopReaderGrace{2000};

constexpr std::uint16_t status(std::uint16_t statusClass, std::uint16_t detail) {
    return CreateDetailErrorCode(statusClass, detail);
}

bool networkConnection(const LLDContext* c) { return c->modeFlags && c->modeFlags->network.load() != 0; }

const IOMFunctionTable* tableOf(const _OS_Struct& os) {
    return os.ioModule && os.ioModule->interface ? &IOMTableOf(os.ioModule->interface) : nullptr;
}

// The two network modules whose contexts the driver fills in itself.
bool namedNetworkModule(const PlugInInfo* module) {
    if (!module || !module->Interface) return false;
    const auto id = cf::Uuid::parse(module->Interface);
    return id &&
           (*id == *cf::Uuid::parse(kIOMNetworkICAInterfaceID) || *id == *cf::Uuid::parse(kIOMNetworkTWAINInterfaceID));
}

const IOMNetworkFunctionTable& networkTableOf(const _OS_Struct& os) {
    return **static_cast<const IOMNetworkFunctionTable* const*>(os.ioModule->interface);
}

std::int32_t apiVersion(LLDContext* c) {
    std::int32_t version = 0;
    GetPelvaAPIVersion(c, &version);
    return version;
}

// Makes the address the connection asks for: 0, or the status of a failed address.
std::uint16_t makeAddress(LLDContext* c, _OS_Struct& os, const char* pushData, const std::string& product,
                          const std::string& location, cf::Bytes& address) {
    const char* vendor = usbVendorIdText();
    if (!networkConnection(c))
        return CreateScannerAddress(&address, vendor, product.c_str(), location.c_str()) == 0 ? 0 : status(kClassIO, 0);
    if (os.imageCaptureFlag)
        return CreateScannerAddress_ICA_Network(&address, vendor, product.c_str(), location.c_str()) == 0
                   ? 0
                   : status(kClassAddressRefused, 0);
    if (os.pushFlag) {
        char deviceName[sizeof os.pushData + 1] = {};
        std::memcpy(deviceName, os.pushData, sizeof os.pushData);
        return CreateScannerAddress_Network_Push(&address, vendor, product.c_str(), location.c_str(), pushData,
                                                 deviceName) == 0
                   ? 0
                   : status(kClassIO, 0);
    }
    std::int32_t r = CreateScannerAddress_Network_Pull(c, &address, vendor, product.c_str(), location.c_str(), pushData,
                                                       os.addressText);
    if (r == -1 && os.selectorGeneration == 0) {
        r = CreateScannerAddress_Network(c, &address, vendor, product.c_str(), location.c_str(), pushData);
        if (r != 0 || address.empty()) return status(kClassAddressRefused, 0);
        return 0;
    }
    return r < 0 ? status(kClassAddressRefused, 0) : 0;
}

std::atomic<ButtonStopperClient*> gButtonStopper{nullptr};

cf::Dictionary buttonStopperMessage() {
    cf::Dictionary d;
    d.set(kTwainDsNameKey, kTwainDsName);
    return d;
}

// Stops the push-button thread: asks it to end, aborts its interrupt read through the module,
// and waits for it. The module is closed under the I/O mutex, so that a clock command of the
// thread never runs on a closed interface.
void endButtonThread(_OS_Struct& os, OwnedMutex* ioMutex = nullptr) {
    if (!os.buttonThread.joinable()) return;
    os.buttonThreadCancel = true;
    if (const IOMFunctionTable* t = tableOf(os); t && os.moduleContext) {
        if (ioMutex) ioMutex->lock();
        t->IOMClose(os.moduleContext);
        if (ioMutex) ioMutex->unlock();
    }
    if (os.buttonThread.get_id() == std::this_thread::get_id())
        os.buttonThread.detach();
    else
        os.buttonThread.join();
}

}  // namespace

_OS_Struct::_OS_Struct() = default;

_OS_Struct::~_OS_Struct() {
    endButtonThread(*this);
    if (const IOMFunctionTable* t = tableOf(*this); t && moduleContext) t->IOMTerminate(&moduleContext);
    freePluginInfo(&ioModule);
}

void LLDPartDeleter::operator()(_OS_Struct* p) const noexcept { std::unique_ptr<_OS_Struct> owned(p); }

const char* usbVendorIdText() {
    static const std::string text = std::to_string(QL_USB_VENDOR_ID);
    return text.c_str();
}

std::uint16_t openDevice(LLDContext* c, std::uint32_t port, const char* pushData, const char*, std::int32_t) {
    if (!c || !c->systemRecord) return status(kClassIO, 0);
    _OS_Struct& os = *c->systemRecord;
    const bool network = networkConnection(c);
    try {
        // The I/O mutex lives with the context from its creation.
        const std::string product = std::to_string(c->deviceInfo ? c->deviceInfo->deviceId : 0);
        const std::string location = std::to_string(port);

        if (!os.ioModule || load_plugin_2(os.ioModule) != 0 || !tableOf(os)) return status(kClassMissingFiles, 230);
        const IOMFunctionTable& t = *tableOf(os);

        bool refuseAfterOpen = false;
        if (network && os.selectorGeneration != 0 && confirmPreviousSelect(c)) {
            if (!os.pushFlag) return status(kClassAddressRefused, 1);
            refuseAfterOpen = true;
        }

        std::uint16_t result = 0;
        {
            cf::Bytes address;
            if (const std::uint16_t failed = makeAddress(c, os, pushData, product, location, address)) return failed;
            const IOMScannerAddress handed{address.data(), static_cast<std::uint32_t>(address.size())};
            os.unresponsive = false;
            os.timeoutsShortened = false;
            std::int32_t r = t.IOMInitialize(&handed, &os.moduleContext);
            if (os.addressTextFlag) {
                if (namedNetworkModule(os.ioModule)) {
                    if (os.moduleContext) {
                        auto* bytes = reinterpret_cast<char*>(os.moduleContext);
                        const std::int32_t one = 1;
                        std::memcpy(bytes + kIOMNetworkAddressFlagOffset, &one, sizeof one);
                        const std::size_t n = strnlen_s(os.addressText, sizeof os.addressText - 1);
                        std::memcpy(bytes + kIOMNetworkAddressTextOffset, os.addressText, n);
                        bytes[kIOMNetworkAddressTextOffset + n] = '\0';
                    }
                } else {
                    os.addressText[sizeof os.addressText - 1] = '\0';
                    r = networkTableOf(os).IOMSetAddressText(os.moduleContext, os.addressText);
                }
            }
            if (r != 0) return status(kClassIO, 0);
        }

        if (os.moduleContext)
            std::memcpy(reinterpret_cast<char*>(os.moduleContext) + kIOMPortObjectOffset, &os.parameterList,
                        sizeof os.parameterList);
        const std::int32_t opened = t.IOMOpen(os.moduleContext);
        if (opened != 0) {
            const bool elsewhere = opened == kIOMExclusiveAccess || opened == kIOMNetworkBusy;
            const std::uint16_t statusClass = elsewhere           ? kClassNotFound
                                              : opened == 248     ? kClassAddressRefused
                                              : apiVersion(c) > 3 ? kClassIO
                                                                  : kClassOpenError;
            result = status(statusClass, 0);
            if (network && c->modeFlags) c->modeFlags->openFailed = 1;
        } else {
            std::uint8_t kind = 0;
            if (network) {
                kind = kConnectionNetwork;
                if (!namedNetworkModule(os.ioModule)) {
                    std::int32_t wireless = 0;
                    networkTableOf(os).IOMGetWireless(os.moduleContext, &wireless);
                    if (wireless == 1) kind = kConnectionWireless;
                }
            } else {
                if (!os.moduleContext) return status(kClassIO, 0);
                kind = t.IOMGetDeviceSpeed(os.moduleContext) == 2 ? kConnectionUSB20 : kConnectionUSB11;
            }
            if (c->abilities) c->abilities->connectionKind = kind;
        }

        if (refuseAfterOpen) {
            // The older selector still lists the model: tell the scanner when it can be reserved,
            // but the open is refused whatever the lock and release answer.
            if (LockScanner(c, 0)) {
                SetErrorToDevice(c, 3);
                UnlockScanner(c);
            }
            result = status(kClassAddressRefused, 1);
        }
        return result;
    } catch (...) {
        return status(kClassInternal, 0);
    }
}

void CloseInterface(LLDContext* c) {
    if (!c || !c->systemRecord) return;
    _OS_Struct& os = *c->systemRecord;
    const IOMFunctionTable* t = tableOf(os);
    if (!os.ioModule || !os.moduleContext || !t) return;
    const bool openFailed = c->modeFlags && c->modeFlags->openFailed.load() != 0;
    if (!openFailed) {
        if (!networkConnection(c) && os.buttonThread.joinable())
            endButtonThread(os, &c->ioMutex);  // the close ends the interrupt read the thread waits in
        else
            t->IOMClose(os.moduleContext);
    }
    t->IOMTerminate(&os.moduleContext);
    os.moduleContext = nullptr;
    freePluginInfo(&os.ioModule);
}

namespace {

bool timedOut(std::int32_t r) { return r == kIOMTimeout || r == kIOMTransactionTimeout; }

// Bounds every pipe time-out of the module by `ms` (0 stays "none"); the module's own ones are
// kept from the first shortening, for when the device answers again.
void shortenTimeouts(_OS_Struct& os, const IOMFunctionTable& t, std::uint32_t ms) {
    // A module that keeps no time-outs (a network one) still gets the single try.
    if (!t.IOMGetAttribute || !t.IOMSetAttribute) return;
    if (!os.timeoutsShortened &&
        t.IOMGetAttribute(os.moduleContext, kIOMAttributePipeTimeouts, &os.configuredTimeouts) != 0)
        return;
    const IOMPipeTimeouts& own = os.configuredTimeouts;
    const auto shorten = [ms](std::uint32_t was) { return was == 0 ? 0u : std::min(was, ms); };
    IOMPipeTimeouts shortened{shorten(own.readNoData), shorten(own.readCompletion), shorten(own.writeNoData),
                              shorten(own.writeCompletion)};
    if (t.IOMSetAttribute(os.moduleContext, kIOMAttributePipeTimeouts, &shortened) != 0) return;
    os.timeoutsShortened = true;
    os.shortenedToMs = ms;
}

// Called with the I/O mutex held, between transfers, as the module's attributes require. Only a
// read shows that the device answers again: a silent device may still take writes. Until then a
// bound only gets shorter: a stop's below a silent device's, also when the device had gone
// silent before the stop.
void noteTransfer(_OS_Struct& os, const IOMFunctionTable& t, std::int32_t r, bool read,
                  std::uint32_t shortMs = kUnresponsiveTimeoutMs) {
    if (r == 0) {
        if (!read) return;
        if (!os.unresponsive.exchange(false)) return;
        if (os.timeoutsShortened && t.IOMSetAttribute)
            t.IOMSetAttribute(os.moduleContext, kIOMAttributePipeTimeouts, &os.configuredTimeouts);
        os.timeoutsShortened = false;
        os.shortenedToMs = 0;
        return;
    }
    if (!timedOut(r)) return;
    const bool known = os.unresponsive.exchange(true);
    if (known && (os.timeoutsShortened ? shortMs >= os.shortenedToMs : shortMs == kUnresponsiveTimeoutMs)) return;
    shortenTimeouts(os, t, shortMs);
}

}  // namespace

std::int32_t iom_write(LLDContext* c, const void* buffer, std::uint32_t length) {
    if (!c || !c->systemRecord) return -1;
    _OS_Struct& os = *c->systemRecord;
    const IOMFunctionTable* t = tableOf(os);
    if (!t) return -1;
    std::uint32_t copy = length;
    const std::int32_t r = t->IOMWrite(os.moduleContext, buffer, &copy);
    noteTransfer(os, *t, r, false);
    return r;
}

std::int32_t iom_read(LLDContext* c, void* buffer, std::uint32_t* length) {
    if (!c || !c->systemRecord || !length) return -1;
    _OS_Struct& os = *c->systemRecord;
    const IOMFunctionTable* t = tableOf(os);
    if (!t) return -1;
    const std::uint32_t capacity = *length;
    const bool reader = os.readerThread.load() == std::this_thread::get_id();
    const int tries = os.unresponsive.load() ? 1 : kReadTries;
    std::int32_t r = -1;
    bool stopped = false;
    for (int i = 0; i < tries; ++i) {
        *length = capacity;
        if (reader) {
            // Marked before the stop is tested: a stop that comes later sees the read and ends it.
            os.readerReadSince = ns::currentClock().now().time_since_epoch().count() | 1;
            if (os.readerStop.load()) {
                // No transfer took place: nothing to learn about the device.
                os.readerReadSince = 0;
                *length = 0;
                return kIOMReadAborted;
            }
        }
        r = t->IOMRead(os.moduleContext, buffer, length);
        if (reader) {
            os.readerReadSince = 0;
            stopped = r != 0 && os.readerStop.load();
        }
        if (r == 0 || stopped) break;
    }
    // A read that a stop ended (only a silent one is ended) counts as the device's time-out, and
    // the user asked to stop: the stop sequence that follows gets one brief try per command.
    if (stopped)
        noteTransfer(os, *t, kIOMTimeout, true, kStoppedReadTimeoutMs);
    else
        noteTransfer(os, *t, r, true);
    return r;
}

void iom_reader_begin(LLDContext* c) {
    if (!c || !c->systemRecord) return;
    c->systemRecord->readerStop = false;
    c->systemRecord->readerReadSince = 0;
    c->systemRecord->readerThread = std::this_thread::get_id();
}

void iom_reader_end(LLDContext* c) {
    if (!c || !c->systemRecord) return;
    c->systemRecord->readerThread = std::thread::id();
    c->systemRecord->readerReadSince = 0;
}

std::chrono::nanoseconds iom_reader_silence(const LLDContext* c) {
    if (!c || !c->systemRecord) return std::chrono::nanoseconds::zero();
    const std::int64_t since = c->systemRecord->readerReadSince.load();
    if (since == 0) return std::chrono::nanoseconds::zero();
    const auto now = ns::currentClock().now().time_since_epoch();
    return std::max(std::chrono::nanoseconds::zero(),
                    std::chrono::duration_cast<std::chrono::nanoseconds>(now - ns::Clock::Duration(since)));
}

void iom_stop_reader(LLDContext* c) {
    if (!c || !c->systemRecord) return;
    _OS_Struct& os = *c->systemRecord;
    os.readerStop = true;
    const IOMFunctionTable* t = tableOf(os);
    if (!t || !t->IOMSetAttribute) return;
    // The read that is answering is let finish (its reply must not be cut); a silent one is ended,
    // again if the read began just after an abort. A module without the abort leaves the read to
    // its own time-out: the bound keeps the caller from waiting for it here.
    const auto bound = ns::currentClock().now() + kSilentReadAfter + kStopReaderGrace;
    while (os.readerReadSince.load() != 0 && ns::currentClock().now() < bound) {
        if (iom_reader_silence(c) >= kSilentReadAfter) {
            std::int32_t any = 1;
            if (t->IOMSetAttribute(os.moduleContext, kIOMAttributeAbortRead, &any) != 0) return;
        }
        ns::currentClock().sleepFor(kStopReaderPoll);
    }
}

std::uint8_t checkUSB(LLDContext* c) {
    return c && c->systemRecord && c->systemRecord->ioModule && c->systemRecord->ioModule->plugin ? 1 : 0;
}

std::uint8_t GetDirectOpen(const LLDParameterObject* p) {
    if (!p || !p->dictionary) return 0;
    const cf::Value v = p->dictionary->get("DirectOpen");
    return v.kind() == cf::Kind::Boolean && v.boolValue() ? 1 : 0;
}

void set_flg_osdepend(LLDContext* c, const LLDParameterObject* p, std::uint8_t a, std::uint8_t b) {
    if (!c || !c->systemRecord) return;
    if (a == 1) {
        c->systemRecord->parameterList = p;
        c->systemRecord->parameterListFlag = 1;
    }
    if (b == 1) c->systemRecord->imageCaptureFlag = 1;
}

std::uint8_t GetPropertyListInfo(LLDContext* c, const LLDParameterObject* p) {
    return GetPropertyListInfoMain(c, p) ? 1 : 0;
}

std::int32_t setLANSettingForMac(LLDContext* c) {
    if (!c || !networkConnection(c) || !c->deviceInfo) return 0;
    DeviceInfo_struct& d = *c->deviceInfo;
    if (d.value25 == 0) d.value25 = d.value26;
    if (d.networkValue == 0) d.networkValue = d.value97;
    return 0;
}

void btnReadForWin(LLDContext* c, READBUTTONINDEX* out) {
    if (!c || !out || !c->systemRecord) return;
    _OS_Struct& os = *c->systemRecord;
    if (!os.imageCaptureFlag || networkConnection(c)) return;
    std::lock_guard lock(os.buttonLock);
    if (!os.buttonStatus || os.buttonStatus->byte[0] != 0x80) return;
    *out = *os.buttonStatus;
    *os.buttonStatus = READBUTTONINDEX{};
}

std::uint8_t btnDeleteInfo(LLDContext* c) {
    if (!c || !c->systemRecord || !c->systemRecord->imageCaptureFlag) return 1;
    _OS_Struct& os = *c->systemRecord;
    std::lock_guard lock(os.buttonLock);
    if (os.buttonStatus && os.buttonStatus->byte[0] == 0x80) *os.buttonStatus = READBUTTONINDEX{};
    return 1;
}

ButtonStopperClient& buttonStopperClient() {
    ButtonStopperClient* client = gButtonStopper.load();
    return client ? *client : defaultButtonStopperClient();
}

ButtonStopperClient* setButtonStopperClient(ButtonStopperClient* client) { return gButtonStopper.exchange(client); }

std::int32_t sendOpenEventToPKTBS(LLDContext*) {
    try {
        const std::int32_t r = buttonStopperClient().SendOpenTWAINDSEvent(buttonStopperMessage());
        return static_cast<std::int16_t>(r);
    } catch (...) {
        return 0;
    }
}

std::int32_t sendCloseEventToPKTBS(LLDContext*) {
    try {
        const std::int32_t r = buttonStopperClient().SendCloseTWAINDSEvent(buttonStopperMessage());
        return static_cast<std::int16_t>(r);
    } catch (...) {
        return 0;
    }
}

std::uint8_t send_gss_osdepend(LLDContext* c) {
    if (!c) return 0;
    std::uint8_t data[16] = {};
    return sendUnitStatusCommand(*c, data) == 0 ? 1 : 0;
}

char* CreateIvecCmdStringOSDepend(LLDContext*, std::uint8_t type, const char* jobId, std::uint8_t useJobId,
                                  std::uint16_t* code) {
    return CreateIvecCmdString(type, jobId, useJobId, code);
}

void get_CurrentTime_SilentMode(LLDContext*, std::uint8_t* hour, std::uint8_t* minute) {
    std::uint8_t h = 0, m = 0;
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (now != static_cast<std::time_t>(-1) && localtime_r(&now, &local)) {
        h = static_cast<std::uint8_t>(local.tm_hour);
        m = static_cast<std::uint8_t>(local.tm_min);
    }
    if (hour) *hour = h;
    if (minute) *minute = m;
}

void Sleep(std::uint32_t milliseconds) { ns::sleepFor(std::chrono::milliseconds(milliseconds)); }

int common_pthread_cond_timedwait(std::condition_variable& condition, OwnedMutex& mutex, std::uint32_t,
                                  const std::function<bool()>& done) {
    return mutex.waitFor(condition, 1s, done) ? 0 : ETIMEDOUT;
}

void unlockMutexForMac(OwnedMutex& mutex) {
    if (mutex.heldByCurrentThread()) mutex.unlock();
}

std::uint8_t ringBufferWritable(std::uint32_t, std::uint32_t fill, std::uint32_t limit) {
    return fill < limit || limit == 0 ? 1 : 0;
}

std::uint8_t allocMemoryOSStruct(LLDOwned<_OS_Struct>& record) noexcept {
    try {
        auto made = std::make_unique<_OS_Struct>();
        made->buttonStatus = std::make_unique<READBUTTONINDEX>();
        record.reset(made.release());
        return 1;
    } catch (...) {
        record.reset();
        return 0;
    }
}

void freeOSStruct(LLDOwned<_OS_Struct>& record) noexcept { record.reset(); }

char* getParamDir(const void*, std::int32_t* error) {
    auto* text = static_cast<char*>(std::calloc(kParamDirSize, 1));
    if (error) *error = text ? 0 : 1;
    return text;
}
