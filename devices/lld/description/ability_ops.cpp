// The ability operations of the driver's table: the size of the ability stream and the stream.
// Compiled into the driver's own objects, so that the bundle exports them by name.
#include "devices/lld/description/ability_xp_handler.h"
#include "devices/lld/driver/lld_context.h"

extern "C" {

std::uint8_t GetScannerAbilitySize(LLDContext* c, std::uint16_t* size) noexcept {
    if (!c) return 0;
    if (!size) return setLastErrorDetail(c, kClassArgument, 81);
    if (!c->abilities) return setLastErrorDetail(c, kClassInternal, 0);
    const std::uint32_t total = AbilityXPHandler::CalcTotalBufferSize(*c->abilities);
    // The size travels in 16 bits; a record that needs more cannot be described.
    if (total > 0xFFFF) return setLastErrorDetail(c, kClassArgument, 0);
    *size = static_cast<std::uint16_t>(total);
    return 1;
}

std::uint8_t GetScannerAbilityXp(LLDContext* c, std::uint8_t* buffer) noexcept {
    if (!c) return 0;
    if (!buffer) return setLastErrorDetail(c, kClassArgument, 81);
    if (!c->abilities) return setLastErrorDetail(c, kClassInternal, 0);
    const SCANNERABILITYXP& a = *c->abilities;
    // The caller's buffer holds the size that GetScannerAbilitySize reported.
    if (!AbilityXPHandler::TranslateFromAbilitryXp(a, buffer, AbilityXPHandler::CalcTotalBufferSize(a)))
        return setLastErrorDetail(c, kClassArgument, 0);
    return 1;
}

}  // extern "C"
