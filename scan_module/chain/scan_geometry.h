// Helpers of the scan geometry (resolution, area, slanted-crop area and film frames) that the
// methods of ScanInterface_5 and the film functions share.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

#include "scan_module/session/scan_info.h"

namespace sm_geometry {

// Source groups of a request's input source: feeder 1, 2, 8; film 3 to 7; anything else the platen.
inline constexpr int kGroupPlaten = 0;
inline constexpr int kGroupFeeder = 1;
inline constexpr int kGroupFilm = 2;
inline int sourceGroup(std::int32_t inputSource) {
    if (isFeederSource(inputSource)) return kGroupFeeder;
    if (isFilmSource(inputSource)) return kGroupFilm;
    return kGroupPlaten;
}

// Truncation to a 32-bit integer. Frames come from requests and device records, so a value past
// the range saturates and a NaN gives 0 instead of being undefined.
inline std::int32_t truncInt(double v) {
    if (!(v == v)) return 0;
    if (v >= static_cast<double>(std::numeric_limits<std::int32_t>::max()))
        return std::numeric_limits<std::int32_t>::max();
    if (v <= static_cast<double>(std::numeric_limits<std::int32_t>::min()))
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(v);
}

// The request's crop in slot `index`, or null for an index outside the record or an empty slot.
inline CropSetting* cropAt(const ScanInfo& request, std::int32_t index) {
    if (index < 0 || index >= kScanInfoMaxCrops) return nullptr;
    return request.CropItem[index].get();
}

}  // namespace sm_geometry
