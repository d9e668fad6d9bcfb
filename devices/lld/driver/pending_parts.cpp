// Operations whose device work is not in the driver yet. Each table operation answers as a failed
// one does: 0 with status 250/0 (internal), or 0 without a status for a null handle. The seams
// below answer the same way, and the owned objects they stand for cannot exist yet, so their
// deleters have nothing to free.
#include "devices/lld/driver/lld_context.h"
#include "devices/lld/driver/read_thread.h"
#include "devices/lld/transport/command_transport.h"
#include "devices/lld/transport/os_depend.h"
#include "devices/lld/setup/scan_parameter.h"

namespace {

// The unit-status command goes to the device; the unit status record is not read yet.
class PendingUnitStatus final : public UnitStatusSource {
public:
    std::uint16_t sendUnitStatus(LLDContext& c, std::uint8_t (&data)[16]) override {
        return sendUnitStatusCommand(c, data);
    }
    std::uint8_t getOPUMode(LLDContext& c, OPUPARAMETER& out) override { return GetOPUModeMain(&c, &out); }
};

}  // namespace

std::unique_ptr<UnitStatusSource> makeDeviceUnitStatus() { return std::make_unique<PendingUnitStatus>(); }
