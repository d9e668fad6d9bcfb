// The 3D-table conversion: each pixel is mapped through a lattice of output triples by
// tetrahedral interpolation. FSHAlloc validates the conversion once and builds the per-axis
// cell-index and fraction tables; FSHExec then runs the kernel of the work's mode without
// further checks of the samples. The one copy for the plug-in (ktf_filter) and the low-level
// driver's in-driver conversion; the request record, FSHParam, is the plug-in's (ktf_filter.h).
//
// The lattice holds three components per grid point, axis 1 (the first input sample) slowest
// and axis 3 fastest; its element type is the mode's output type.
#pragma once

#include <cstddef>
#include <cstdint>

#include "filters/crop_geometry/ktf/ktf_filter.h"

extern "C" {

// Mode bits of FSHParam::modeFlags.
inline constexpr std::uint16_t kFSHModeValid = 0x8000;  // required
inline constexpr std::uint16_t kFSHModeAxis2 = 0x4000;
inline constexpr std::uint16_t kFSHModeAxis3 = 0x2000;
inline constexpr std::uint16_t kFSHModeFractions = 0x0100;  // fractions in 1/1024 units
inline constexpr std::uint16_t kFSHModeTypeMask = 0x001F;   // 0 u8, 1 u16, 2 s16, 4/8 four bytes, 0x10 eight
// Bits of the working mode word.
inline constexpr std::uint32_t kFSHInput8 = 0x80000000u;
inline constexpr std::uint32_t kFSHInput16 = 0x40000000u;
inline constexpr std::uint32_t kFSHFastPath = 0x10000u;
inline constexpr std::uint32_t kFSHMagic = 0x4D465348;  // 'MFSH'

// The work record: made by FSHAlloc, owned by the caller's handle variable, freed by FSHFree.
typedef struct FSHWORK {
    std::uint32_t magic;
    std::uint32_t mode;
    std::int16_t dimensions;
    std::uint16_t gridCount1, gridCount2, gridCount3;
    std::int32_t stride1, stride2;
    std::uint16_t* cellIndex1;
    std::uint16_t* cellIndex2;
    std::uint16_t* cellIndex3;
    std::uint16_t* fraction1;
    std::uint16_t* fraction2;
    std::uint16_t* fraction3;
    std::uint16_t* cellWidth1;
    std::uint16_t* cellWidth2;
    std::uint16_t* cellWidth3;
    // What the record owns (null when not owned): the nine axis tables, a temporary grid and a
    // temporary lattice copy.
    void* owned[11];
} FSHWORK;

// The interface slots (ktf_filter.h): 0; -1 bad argument, grid or mode; -2 out of memory.
std::int32_t FSHAlloc(void** handle, const FSHParam* param);
std::int32_t FSHFree(void** handle);
// Converts `count` pixels; steps are in samples. 0, or -1 for a bad handle or a mode without a
// kernel (the destination is then untouched).
std::int32_t FSHExec(void** handle, const void* source, void* destination, const void* lattice, std::uint32_t count,
                     std::int16_t sourceStep, std::int16_t destinationStep);

// Copies a lattice reordered: axis order 1 keeps the points, 2 exchanges axes 1 and 3; component
// order 1 keeps the components, 2 exchanges the first and third. Source and destination may be
// one buffer. 0 or -1.
std::int32_t FSHTable(void** handle, const void* source, void* destination, std::uint16_t axisOrder,
                      std::int16_t componentOrder);

// The kernels, on the record itself: 0, or -1 for missing tables or arguments.
std::int32_t TetraHSE_U8toU8(FSHWORK* work, const void* source, void* destination, const void* lattice,
                             std::uint32_t count, std::int16_t sourceStep, std::int16_t destinationStep);
std::int32_t TetraHSE_U8toU16(FSHWORK* work, const void* source, void* destination, const void* lattice,
                              std::uint32_t count, std::int16_t sourceStep, std::int16_t destinationStep);
std::int32_t TetraHSE_U8toS16(FSHWORK* work, const void* source, void* destination, const void* lattice,
                              std::uint32_t count, std::int16_t sourceStep, std::int16_t destinationStep);
std::int32_t TetraHSE_U16toU8(FSHWORK* work, const void* source, void* destination, const void* lattice,
                              std::uint32_t count, std::int16_t sourceStep, std::int16_t destinationStep);
std::int32_t TetraHSE_U16toU16(FSHWORK* work, const void* source, void* destination, const void* lattice,
                               std::uint32_t count, std::int16_t sourceStep, std::int16_t destinationStep);
std::int32_t TetraHSE_U16toS16(FSHWORK* work, const void* source, void* destination, const void* lattice,
                               std::uint32_t count, std::int16_t sourceStep, std::int16_t destinationStep);

// Fills `count` bytes with the value's low byte: 0, or -1 for a null buffer or a zero count.
std::int32_t InitMemory(void* buffer, std::uint32_t count, std::uint32_t value);
// The uniform grid of `count` points for `bits` bits: g[k] = k * 2^bits / (count - 1), the last
// 2^bits - 1. -1 for bits outside 8..16 or fewer than 2 points.
std::int32_t SetGridData(std::uint16_t* grid, std::uint16_t count, std::uint16_t bits);
// One axis's tables for every input value 0 .. grid[count - 1]; a null cellWidth selects
// fractions in 1/1024 units. -1 for a null table or grid, fewer than 2 points, a grid that does
// not start at 0 or does not rise strictly.
std::int32_t SetGridRefTBL(std::uint16_t* cellIndex, std::uint16_t* fraction, std::uint16_t* cellWidth,
                           const std::uint16_t* grid, std::uint16_t count);

}  // extern "C"

// The widest kernels FSHExec may take from the next call on, so that tests hold every form against
// one reference: all the processor has (the default), none beyond AVX2, or the plain loop.
// Process-wide.
enum class FSHKernelLimit : std::uint8_t { none, avx2, baseline };
void FSHLimitKernelsForTesting(FSHKernelLimit limit);
// True when FSHExec on this record computes each axis's cells and fractions (its grids are uniform
// with cells of a power of two) instead of reading its tables.
bool FSHComputesAxesForTesting(void* const* handle);

// The largest grid count FSHAlloc takes: more points would overflow the strides.
inline constexpr std::uint16_t kFSHMaxGridCount = 256;
