// Opening a scanner (slot 3 and its variants), InitializeScanner and TerminateScanner.
#include "devices/lld/opening/scanner_opening.h"

#include <cstring>
#include <memory>
#include <new>

#include "devices/lld/description/fennow_reader.h"
#include "devices/lld/driver/lld_context.h"
#include "devices/lld/driver/read_thread.h"
#include "devices/lld/opening/push_scan_files.h"
#include "devices/lld/setup/sensor_recognition.h"
#include "devices/lld/transport/os_depend.h"

namespace {

// The option-block words that the table generations 2, 3 and 6 decide here.
constexpr std::size_t kOptionWordChannelTables = 0;
constexpr std::size_t kOptionWordLocalTime = 1;
constexpr std::size_t kOptionWordModelKind = 4;
// Byte 20 of the platen (17) and second film (18) ability blocks asks for the channel tables.
constexpr std::uint8_t kChannelTablesBit = 0x08;

void setOptionWord(LLDContext* c, std::size_t index, std::uint32_t value, bool orInto = false) {
    if (!c->abilities || !c->abilities->optionBlock || index >= kAbilityOptionWords) return;
    std::uint32_t& word = c->abilities->optionBlock[index];
    word = orInto ? (word | value) : value;
}

// Step 6 beyond the table reading itself: what the later table generations add to the abilities.
void applyTableGenerations(LLDContext* c) {
    if (c->tableFormatType > 1 && c->tableOptions && c->tableOptions->option120 == 1)
        setOptionWord(c, kOptionWordChannelTables, 1);
    if (c->modelNames && (c->modelNames->value163 == 2 || c->modelNames->value163 == 3))
        setOptionWord(c, kOptionWordLocalTime, c->modelNames->value163);
    if (c->tableFormatType > 5 && c->modelKind) {
        if (*c->modelKind == 1) setOptionWord(c, kOptionWordModelKind, 0x2, true);
        if (*c->modelKind == 2) setOptionWord(c, kOptionWordModelKind, 0x4, true);
    }
}

bool asksForChannelTables(const LLDContext* c) {
    if (!c->abilities) return false;
    const SOURCE_AREA* platen = c->abilities->platenArea;
    const SOURCE_AREA* film = c->abilities->filmArea2;
    return (platen && (platen->id37Bits & kChannelTablesBit)) || (film && (film->id37Bits & kChannelTablesBit));
}

template <std::size_t N>
bool allocTable(std::unique_ptr<std::uint16_t[]>& table) {
    try {
        table = std::make_unique<std::uint16_t[]>(N);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

std::uint8_t openScanner(LLDContext** handle, const LLDParameterObject* p, bool network, bool newStyle,
                         bool imageCapture) {
    LLDContext* c = newLLDContext();
    *handle = c;
    if (!c) return 0;
    // The text is kept whole (a longer path must not be cut into another one); the device name
    // holds it only when it fits, which every pseudo-device name does.
    if (p && p->path) {
        c->parameterText = p->path;
        if (c->parameterText.size() < sizeof c->deviceName)
            std::memcpy(c->deviceName, c->parameterText.c_str(), c->parameterText.size() + 1);
    }
    if (!allocMemoryLLDC(c)) return setLastErrorDetail(c, kClassMemory, 41);

    if (GetDirectOpen(p)) {
        sendOpenEventToPKTBS(c);
        c->modeFlags->directOpen = 1;
    }
    if (network) c->modeFlags->network = 1;
    set_flg_osdepend(c, p, newStyle ? 1 : 0, imageCapture ? 1 : 0);

    if (!GetPropertyListInfo(c, p)) return 0;
    if (!openDeviceTables(c)) return 0;
    applyTableGenerations(c);

    std::uint32_t port = 0;
    char mac[16] = {};
    GetPushScanInfoFromRMPS(&c, &port, mac);

    const bool pseudo = pseudoDeviceParameter(p);
    if (!pseudo) {
        const std::uint16_t status = openDevice(c, port, mac, nullptr, 0);
        if (status != 0) {
            TV_Terminate();
            return setLastErrorDetail(c, GetHighByte(status), GetLowByte(status));
        }
    }

    TV_Terminate();
    if (!allocTable<kExpansionTableEntries>(c->expansionTable)) return setLastErrorDetail(c, kClassMemory, 0);
    if (asksForChannelTables(c)) {
        for (auto& table : c->channelTables)
            if (!allocTable<kChannelTableEntries>(table)) return setLastErrorDetail(c, kClassMemory, 0);
    }

    if (!signalInit(c)) return setLastErrorDetail(c, kClassInternal, 0);
    if (!pseudo && SensorRecognition(c) != 0) {
        if (lastStatusCode(c) == 0) setLastErrorDetail(c, kClassInternal, 0);
        return 0;
    }
    setLANSettingForMac(c);
    return 1;
}

}  // namespace

bool pseudoDeviceParameter(const LLDParameterObject* p) {
    return p && p->path &&
           (std::strcmp(p->path, kPseudoDeviceVSLLD) == 0 || std::strcmp(p->path, kPseudoDeviceNoDevice) == 0);
}

std::uint8_t FindScannExMain(LLDContext** handle, const LLDParameterObject* p, std::uint16_t, bool network,
                             bool newStyle, bool imageCapture) {
    if (!handle) return 0;
    *handle = nullptr;
    try {
        return openScanner(handle, p, network, newStyle, imageCapture);
    } catch (...) {
        return *handle ? setLastErrorDetail(*handle, kClassInternal, 0) : 0;
    }
}

extern "C" {

std::uint8_t FindScannerEx(LLDContext** handle, const LLDParameterObject* p, std::uint16_t product) noexcept {
    return FindScannExMain(handle, p, product, false, true, false);
}
std::uint8_t FindScannerEx_Network(LLDContext** handle, const LLDParameterObject* p, std::uint16_t product) noexcept {
    return FindScannExMain(handle, p, product, true, true, false);
}
std::uint8_t FindScannerEx2008(LLDContext** handle, const LLDParameterObject* p, std::uint16_t product) noexcept {
    return FindScannExMain(handle, p, product, false, false, false);
}
std::uint8_t FindScannerEx2008_Network(LLDContext** handle, const LLDParameterObject* p,
                                       std::uint16_t product) noexcept {
    return FindScannExMain(handle, p, product, true, false, false);
}
std::uint8_t FindScannerEx2007(LLDContext** handle, const LLDParameterObject* p) noexcept {
    return FindScannExMain(handle, p, 0, false, false, false);
}
std::uint8_t FindScannerEx2007_Network(LLDContext** handle, const LLDParameterObject* p) noexcept {
    return FindScannExMain(handle, p, 0, true, false, false);
}
std::uint8_t FindScannerEx_ICA(LLDContext** handle, const LLDParameterObject* p, std::uint16_t product) noexcept {
    return FindScannExMain(handle, p, product, false, true, true);
}
std::uint8_t FindScannerEx_ICA_Network(LLDContext** handle, const LLDParameterObject* p,
                                       std::uint16_t product) noexcept {
    return FindScannExMain(handle, p, product, true, true, true);
}

std::uint8_t InitializeScanner(LLDContext* c) noexcept {
    if (!c) return 0;
    try {
        return btnThreadStart(c);
    } catch (...) {
        return setLastErrorDetail(c, kClassInternal, 0);
    }
}

std::uint8_t TerminateScanner(LLDContext** handle) noexcept {
    if (!handle || !*handle) return 0;
    LLDContext* c = *handle;
    try {
        if (c->readThread) {
            c->readThread->read_thread_cancel();
            if (const std::int32_t errorClass = c->readThread->mErrorClass.load())
                setLastErrorDetail(c, static_cast<std::uint16_t>(errorClass),
                                   static_cast<std::uint16_t>(c->readThread->mErrorDetail.load()));
            c->readThread.reset();
        }
        c->lineFilter.reset();
        c->colourConversion.reset();
        c->reductionBuffer.reset();
        c->doublingBuffer.reset();

        btnEndForWin(c);
        if (const std::uint8_t hook = call_jobEnd(c)) return setLastErrorDetail(c, hook, 201);

        const bool directOpen = c->modeFlags && c->modeFlags->directOpen.load() != 0;
        TV_Terminate();
        CloseInterface(c);
        signalDestroy(c);
        freeMemoryLLDC(c);
        *handle = nullptr;
        if (directOpen) sendCloseEventToPKTBS(nullptr);
        return 1;
    } catch (...) {
        return setLastErrorDetail(c, kClassInternal, 0);
    }
}

}  // extern "C"
