// The gamma plug-in's operations on its work record (RACSInit, RACSCalc, RACSExec, RACSFree) and
// the steps the tests and benchmarks reach directly: the reduced preview and the kernels.
#pragma once

#include <cstdint>

#include "filters/tone_colour/racs/racs_filter.h"
#include "filters/tone_colour/racs/stad.h"

namespace racs {

// Built by rule on first use, never written afterwards.
const std::uint16_t* GammaLUT_16to16_22();
const std::uint16_t* GammaLUT_16to16_1_22();
const std::uint16_t* GammaLUT_8to8_22();

// The reduction of the source area for the analysers: shift s, the preview's size and resolution.
struct PreviewGeometry {
    std::uint32_t shift = 0, width = 0, height = 0, resolution = 0;
};
PreviewGeometry previewGeometry(std::uint32_t resolutionX, std::uint32_t resolutionY, std::uint32_t areaWidth,
                                std::uint32_t areaHeight);
// The analyser's description of a preview (kind from the source code; false for an unknown code).
bool analyserImage(std::uint16_t sourceCode, std::uint16_t channels, std::uint16_t bits, const PreviewGeometry& g,
                   tagSTAD_IMAGE_INFO& out);
// Block sums of 2^s x 2^s source pixels, linearised through the 2.2 tables, into a packed preview
// of g.width x g.height pixels. channels 1 or 3, bits 8 or 16.
void reducePreview(const std::uint8_t* source, std::uint32_t bytesPerLine, std::uint32_t x, std::uint32_t y,
                   int channels, int bits, const PreviewGeometry& g, std::uint8_t* preview);

// Applies the record's tables over its checked area: 0, or -1 without a table or for the same
// buffer in a converting kernel.
std::int32_t applyTable(const RACSWork& work, const void* source, void* destination);

}  // namespace racs

extern "C" {
std::int32_t RACSInit(RACSWork** handle, const RACSInitParam* param) noexcept;
std::int32_t RACSCalc(RACSWork** handle, RACSImageInfo* source, const void* image, RACSImageInfo* destination,
                      void* destinationImage) noexcept;
std::int32_t RACSExec(RACSWork** handle, RACSImageInfo* source, const void* image, RACSImageInfo* destination,
                      void* destinationImage) noexcept;
std::int32_t RACSFree(RACSWork** handle) noexcept;
}
