// The 3D-table conversion: each pixel is mapped through a lattice of output samples by
// tetrahedral interpolation. FSHAlloc validates the conversion once and builds the per-axis
// cell and fraction tables; FSHExec then runs without further checks of the samples.
//
// The lattice holds, for every grid point, one output sample per channel in the output sample
// type; axis 1 (the first input sample) varies slowest, axis 3 fastest.
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" {

// Mode flags.
inline constexpr std::uint16_t kFSHModeValid = 0x8000;       // required
inline constexpr std::uint16_t kFSHModeAxis2 = 0x4000;
inline constexpr std::uint16_t kFSHModeAxis3 = 0x2000;
inline constexpr std::uint16_t kFSHModeExecutable = 0x0100;  // the work accepts FSHExec
inline constexpr std::uint16_t kFSHModeOutputMask = 0x00FF;  // 0 u8, 1 u16, 2 s16 output samples

typedef struct FSHParam {
    std::uint16_t mode;
    std::uint16_t inputBits;  // 1-8: 8-bit input, 9-16: 16-bit input
    std::int16_t channels;
    std::uint16_t grid[3];            // grid points of axes 1, 2, 3
    const std::uint16_t* gridTable[3];  // grid positions per axis, strictly increasing; null: even
} FSHParam;

typedef struct FSHWORK FSHWORK;

// 0; -1 for a missing argument, a work pointer that is not empty or a conversion it refuses;
// -2 without memory.
std::int32_t FSHAlloc(FSHWORK** work, const FSHParam* param);
// Converts `pixels` pixels from `input` (inputSamples samples per pixel, 8- or 16-bit by the
// work's input bits) into `output` (outputSamples per pixel) through `lattice`; input and output
// may not overlap; 16-bit samples and lattices must be 2-byte aligned. 0, or -1 for a missing,
// untagged or non-executable work or misaligned samples.
std::int32_t FSHExec(FSHWORK** work, const void* input, void* output, const void* lattice, std::int32_t pixels,
                     std::int32_t inputSamples, std::int32_t outputSamples);
// Frees the work and clears the pointer: 0, or -1 when it is missing or not tagged.
std::int32_t FSHFree(FSHWORK** work);

}  // extern "C"
