// The operations of tiva_filter's table: the parameter reader, the window height, the streaming
// execute (one image at a time, its state process-wide behind one lock) and the cancel.
#pragma once

#include <cstdint>

#include "filters/crop_geometry/tiva/tiva_filter.h"

std::uint8_t Lune2Param(void* record, std::int32_t resolution, std::uint16_t colourMode, std::uint16_t documentType,
                        const char* deviceName, void* param, std::int32_t paramSize, std::int32_t direction) noexcept;
std::uint8_t Lune2ExecuteV1(LuneImageInfo* out, std::uint8_t* band, const LuneImageInfo* in, const std::uint8_t* line,
                            std::uint16_t level, std::uint16_t documentType, const char* deviceName, void* param,
                            std::int32_t paramSize) noexcept;
std::uint8_t Lune2Cancel() noexcept;
std::uint8_t Lune2BandHeight(std::int32_t* bandHeight, std::int32_t resolution_x, std::int32_t resolution_y,
                             std::uint16_t level, std::uint16_t documentType, const char* deviceName, void* param,
                             std::int32_t paramSize) noexcept;
std::uint8_t Lune2ExecuteV2(LuneImageInfo* out, std::uint8_t* band, const LuneImageInfo* in, const std::uint8_t* line,
                            std::uint16_t level, std::uint16_t documentType, std::uint16_t gammaFlag,
                            const char* deviceName, void* param, std::int32_t paramSize) noexcept;

namespace tiva {
// Gamma modes of the execute: 0 linear data (converted to gamma 2.2 around the kernels), 1 data
// already at gamma 2.2.
inline constexpr std::uint16_t kGammaLinear = 0, kGamma22 = 1;
}  // namespace tiva
