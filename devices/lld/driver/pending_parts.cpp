// Operations whose device work is not in the driver yet. Each table operation answers as a failed
// one does: 0 with status 250/0 (internal), or 0 without a status for a null handle. The seams
// below answer the same way, and the owned objects they stand for cannot exist yet, so their
// deleters have nothing to free.
#include "devices/lld/driver/lld_context.h"
#include "devices/lld/driver/read_thread.h"
#include "devices/lld/transport/command_transport.h"
#include "devices/lld/transport/os_depend.h"
#include "devices/lld/setup/scan_parameter.h"
#include "devices/lld/setup/setup_hooks.h"

namespace {

std::uint8_t notYet(LLDContext* c) {
    if (c) setLastErrorDetail(c, 250, 0);
    return 0;
}

// The unit-status command goes to the device; the unit status record is not read yet.
class PendingUnitStatus final : public UnitStatusSource {
public:
    std::uint16_t sendUnitStatus(LLDContext& c, std::uint8_t (&data)[16]) override {
        return sendUnitStatusCommand(c, data);
    }
    std::uint8_t getOPUMode(LLDContext& c, OPUPARAMETER& out) override { return GetOPUModeMain(&c, &out); }
};

}  // namespace

// The scan set-up's calls into the feeder pre-read, the line filter, the colour conversion and
// the film detection: the feeder hooks let every operation proceed, the filters have nothing to
// set up, and the film detection cannot run.
std::uint8_t fastADF_preSetScanParameter(LLDContext*, SCANPARAMETER*, std::uint8_t* proceed) {
    if (proceed) *proceed = 1;
    return 1;
}
std::uint8_t fastADF_postSetScanParameter(LLDContext*) { return 1; }
std::uint8_t fastADF_GetOPUMode(LLDContext*, OPUPARAMETER*, std::uint8_t* proceed) {
    if (proceed) *proceed = 1;
    return 1;
}
std::uint8_t fastADF_preGetCalibrationStatus(LLDContext*, std::uint8_t*, std::uint8_t* proceed) {
    if (proceed) *proceed = 1;
    return 1;
}
std::uint8_t fastADF_postGetCalibrationStatus(LLDContext*, std::uint8_t) { return 1; }
std::uint16_t FLT_Initialize(LLDContext*) { return 0; }
std::uint16_t KTF_Initialize(LLDContext*) { return 0; }
std::uint8_t autoModeSequence(LLDContext* c) { return c ? setLastErrorDetail(c, 151, 0) : 0; }

// Without the push-button thread only a context that needs none can start: an Image Capture
// host over USB would need it.
std::uint8_t btnThreadStart(LLDContext* c) {
    if (!c || !c->systemRecord || !c->modeFlags) return 0;
    return !c->systemRecord->imageCaptureFlag || c->modeFlags->network.load() != 0 ? 1 : 0;
}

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

std::uint8_t StartScanEx(LLDContext* c, DIRECTIONCONTROL*) noexcept { return notYet(c); }
std::uint8_t ReadScan(LLDContext* c, std::uint8_t*, std::uint8_t*, std::uint32_t) noexcept { return notYet(c); }
std::uint8_t StopScanEx(LLDContext* c, DIRECTIONCONTROL*) noexcept { return notYet(c); }
std::uint8_t GetDataStatus(LLDContext* c, DATASTATUS*) noexcept { return notYet(c); }
std::uint8_t GetCropStatus(LLDContext* c, std::uint8_t*) noexcept { return notYet(c); }
std::uint8_t GetReadStatus(LLDContext* c, READSTATUS*) noexcept { return notYet(c); }
std::uint8_t GetDeviceSettings(LLDContext* c, DEVICESETTINGS*) noexcept { return notYet(c); }
std::uint8_t SetDeviceSettings(LLDContext* c, DEVICESETTINGS*) noexcept { return notYet(c); }

}  // extern "C"
