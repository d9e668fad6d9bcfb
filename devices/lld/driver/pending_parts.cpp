// Operations whose device work is not in the driver yet. Each table operation answers as a failed
// one does: 0 with status 250/0 (internal), or 0 without a status for a null handle. The seams
// below answer the same way, and the owned objects they stand for cannot exist yet, so their
// deleters have nothing to free.
#include "devices/lld/driver/lld_context.h"
#include "devices/lld/driver/read_thread.h"
#include "devices/lld/transport/command_transport.h"
#include "devices/lld/setup/sensor_recognition.h"

namespace {

std::uint8_t notYet(LLDContext* c) {
    if (c) setLastErrorDetail(c, 250, 0);
    return 0;
}

std::uint8_t notYet(LLDContext** handle) {
    if (!handle) return 0;
    return notYet(*handle);
}

std::uint8_t cannotOpen(LLDContext** handle) {
    if (handle) *handle = nullptr;
    return 0;
}

// The unit-status command goes to the device; the unit status record is not read yet.
class PendingUnitStatus final : public UnitStatusSource {
public:
    std::uint16_t sendUnitStatus(LLDContext& c, std::uint8_t (&data)[16]) override {
        return sendUnitStatusCommand(c, data);
    }
    std::uint8_t getOPUMode(LLDContext& c, OPUPARAMETER&) override { return notYet(&c); }
};

}  // namespace

// Without the scan set-up the sensor keeps the name and block codes its tables give.
std::uint8_t SensorRecognition(LLDContext*) { return 0; }

std::unique_ptr<UnitStatusSource> makeDeviceUnitStatus() { return std::make_unique<PendingUnitStatus>(); }

void LLDPartDeleter::operator()(FilterInfo*) const noexcept {}
void LLDPartDeleter::operator()(KTFConversionWork*) const noexcept {}
void LLDPartDeleter::operator()(AutoScanHandler_Wrap*) const noexcept {}

void ReadThread::read_thread_main() {
    mErrorClass = 250;
    mErrorDetail = 0;
    mState = kReadThreadFailed;
}

extern "C" {

std::uint8_t FindScannerEx(LLDContext** handle, const LLDParameterObject*, std::uint16_t) noexcept {
    return cannotOpen(handle);
}
std::uint8_t FindScannerEx_Network(LLDContext** handle, const LLDParameterObject*, std::uint16_t) noexcept {
    return cannotOpen(handle);
}
std::uint8_t FindScannerEx2008(LLDContext** handle, const LLDParameterObject*, std::uint16_t) noexcept {
    return cannotOpen(handle);
}
std::uint8_t FindScannerEx2008_Network(LLDContext** handle, const LLDParameterObject*, std::uint16_t) noexcept {
    return cannotOpen(handle);
}
std::uint8_t FindScannerEx_ICA(LLDContext** handle, const LLDParameterObject*, std::uint16_t) noexcept {
    return cannotOpen(handle);
}
std::uint8_t FindScannerEx_ICA_Network(LLDContext** handle, const LLDParameterObject*, std::uint16_t) noexcept {
    return cannotOpen(handle);
}
std::uint8_t FindScannerEx2007(LLDContext** handle, const LLDParameterObject*) noexcept { return cannotOpen(handle); }
std::uint8_t FindScannerEx2007_Network(LLDContext** handle, const LLDParameterObject*) noexcept {
    return cannotOpen(handle);
}

std::uint8_t InitializeScanner(LLDContext* c) noexcept { return notYet(c); }
std::uint8_t TerminateScanner(LLDContext** handle) noexcept { return notYet(handle); }
std::uint8_t GetOPUMode(LLDContext* c, OPUPARAMETER*) noexcept { return notYet(c); }
std::uint8_t SetLamp(LLDContext* c, std::uint8_t) noexcept { return notYet(c); }
std::uint8_t GetLampStatus(LLDContext* c, std::uint8_t) noexcept { return notYet(c); }
std::uint8_t SetScanParameter(LLDContext* c, SCANPARAMETER*) noexcept { return notYet(c); }
std::uint8_t DoCalibration(LLDContext* c, std::uint8_t, std::uint8_t, std::uint8_t) noexcept { return notYet(c); }
std::uint8_t StartScanEx(LLDContext* c, DIRECTIONCONTROL*) noexcept { return notYet(c); }
std::uint8_t ReadScan(LLDContext* c, std::uint8_t*, std::uint8_t*, std::uint32_t) noexcept { return notYet(c); }
std::uint8_t StopScanEx(LLDContext* c, DIRECTIONCONTROL*) noexcept { return notYet(c); }
std::uint8_t GetDataStatus(LLDContext* c, DATASTATUS*) noexcept { return notYet(c); }
std::uint8_t GetCalibrationStatus(LLDContext* c, std::uint8_t*) noexcept { return notYet(c); }
std::uint8_t SetAGData(LLDContext* c, AGDATA*) noexcept { return notYet(c); }
std::uint8_t GetAGData(LLDContext* c, AGDATA*) noexcept { return notYet(c); }
std::uint8_t SetGamma(LLDContext* c, std::uint16_t*, std::uint8_t, std::uint32_t) noexcept { return notYet(c); }
std::uint8_t GetCropStatus(LLDContext* c, std::uint8_t*) noexcept { return notYet(c); }
std::uint8_t GetReadStatus(LLDContext* c, READSTATUS*) noexcept { return notYet(c); }
std::uint8_t GetDeviceSettings(LLDContext* c, DEVICESETTINGS*) noexcept { return notYet(c); }
std::uint8_t SetDeviceSettings(LLDContext* c, DEVICESETTINGS*) noexcept { return notYet(c); }

}  // extern "C"
