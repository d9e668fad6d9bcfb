// ScanInterface_5: the stored user tone tables as the chain takes them.
#include <cstring>
#include <initializer_list>

#include "scan_module/chain/chain_setup.h"
#include "scan_module/session/scan_interface.h"

namespace {

// Every entry of the three tables through a 65536-entry 16-bit table of `gamma`; false when the
// table cannot be made.
bool mapThrough(UserGamma& g, double gamma) {
    SmBlock block = CreateGamma(kToneEntries, 65536, 0, 1, gamma);
    if (!block) return false;
    const auto* t = reinterpret_cast<const std::uint16_t*>(block.get());
    for (std::uint16_t* plane : {g.Red, g.Green, g.Blue})
        for (std::size_t i = 0; i < kUserGammaEntries; ++i) plane[i] = t[plane[i]];
    return true;
}

}  // namespace

SmBlock ScanInterface_5::GetUserGammaTable(std::int32_t number, const ScanInfo& request) {
    if (number < 0 || number >= kScanInfoMaxCrops || !ugt[number]) return nullptr;
    UserGamma& g = *ugt[number];
    // From 2008 on the stored table follows the gamma domain of the request: 1.0 when the data stays
    // linear (colour setting 2), else 2.2.
    if (sm_chain::Generation(*this) >= 2008) {
        if (request.Setting.ColorSetting == 2) {
            if (monitor_gamma_adjust != 1.0) {
                if (!mapThrough(g, 2.2)) return nullptr;
                monitor_gamma_adjust = 1.0;
            }
        } else if (monitor_gamma_adjust != 2.2) {
            if (!mapThrough(g, 1 / 2.2)) return nullptr;
            monitor_gamma_adjust = 2.2;
        }
    }
    SmBlock block = SmAllocate(kTone16BlockBytes);
    if (!block) return nullptr;
    std::memcpy(block.get(), g.Red, kUserGammaTableBytes);
    std::memcpy(block.get() + kUserGammaTableBytes, g.Green, kUserGammaTableBytes);
    std::memcpy(block.get() + 2 * kUserGammaTableBytes, g.Blue, kUserGammaTableBytes);
    return block;
}
