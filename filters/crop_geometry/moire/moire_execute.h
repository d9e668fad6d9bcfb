// The operations of moire_filter's table: the destination size, the streaming execute (one image
// at a time, its state process-wide behind one lock) and the cancel.
#pragma once

#include <cstdint>

#include "filters/crop_geometry/moire/moire_filter.h"

std::uint32_t CalcDestImage(MoireCalcRequest* request) noexcept;
std::uint8_t Execute(MoireExecuteRequest* request) noexcept;
std::int32_t Cancel() noexcept;
