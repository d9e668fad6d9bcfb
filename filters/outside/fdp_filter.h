// The face and scene photo plug-in (FDP entry). No such plug-in is part of the system; it offers the
// photo auto-fix plug-in's operations 3 to 11, so its table is the first twelve slots of that one.
#pragma once

#include <cstddef>

#include "filters/crop_geometry/vxm/vxm_filter.h"

inline constexpr std::size_t kFDPFunctionTableSlots = 12;
static_assert(kFDPFunctionTableSlots == kVXMOpSetFilename + 1);
