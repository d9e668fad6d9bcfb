// The in-driver line filter: a two-dimensional kernel of up to 9 × 9 weights over a window of
// the last kernel-height lines. Lines go in one at a time (Filter_set_line) and come out in order
// (Filter_get_line), half a kernel height later; the last input line flushes the window. Columns
// and lines near the image's edges are normalised by the weights that fall inside the image.
#pragma once

#include <cstdint>
#include <memory>

#include "devices/lld/driver/lld_context.h"

inline constexpr std::uint32_t kFilterMagic = 0x11992288;
inline constexpr int kMaxKernel = 9;

// The filter's state. The holder's two fields (status of the last step, lines ready) come first;
// the kernel is kept here, so that every open filter has its own.
struct FilterInfo {
    std::uint32_t status = 0;
    std::uint32_t linesReady = 0;

    std::uint32_t magic = 0;
    std::uint32_t lineBytes = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t pixelBytes = 0;
    std::unique_ptr<std::uint8_t[]> buffer;
    std::uint8_t* windowRows[kMaxKernel] = {};
    std::uint8_t* outputLines[kMaxKernel] = {};
    std::int32_t rowLineNumbers[kMaxKernel] = {};
    std::uint8_t halfWidth = 0;
    std::uint8_t halfHeight = 0;
    std::uint8_t kernelWidth = 0;
    std::uint8_t kernelHeight = 0;
    std::uint8_t outputColumnShift = 0;
    std::uint8_t newestRow = 0;
    std::uint32_t leftMargin = 0;
    std::uint32_t paddedWidth = 0;
    std::int32_t nextLine = 0;
    std::uint32_t ready = 0;

    FilterParam kernel{};
    std::uint32_t bufferBytes = 0;         // bytes of one line buffer
    std::unique_ptr<std::int32_t[]> sums;  // one per sample of a padded line
};

// kImg_FilterSend results beyond the Part's: the output lines still waiting would be overrun.
inline constexpr std::int32_t kFilterOutputFull = 4;

// 0, or 1 without memory; a kernel above 9 × 9, of no size, a width or pixel size the filter
// cannot serve give 5.
std::int32_t kImg_FilterOpen(FilterInfo* f, std::uint32_t lineBytes, std::uint32_t width, std::uint32_t height,
                             std::uint32_t pixelBytes, const FilterParam* kernel);
// One input line of lineBytes: 0 (with *ready the output lines waiting), 2 for a bad magic.
std::int32_t kImg_FilterSend(FilterInfo* f, const std::uint8_t* line, std::uint32_t* ready);
// The oldest waiting output line (lineBytes): 0 with *remaining lines still waiting, 3 for none.
std::int32_t kImg_FilterRead(FilterInfo* f, std::uint8_t* line, std::uint32_t* remaining);
// 0, or -1 for a bad magic; frees the buffers and zeroes the state.
std::int32_t kImg_FilterClose(FilterInfo* f);
// The effective weights at image column `column` and their sum, the divisor.
std::int32_t kImg_GetDivAndMatrix(const FilterInfo* f, std::int32_t column, std::int8_t (&weights)[9][9]);
// One output line from the window.
void calcFilterInfo(FilterInfo* f);

// 0, 0x40010000 without memory, 0x40000000 + the open code otherwise.
std::uint32_t Filter_Initialize(FilterInfo** holder, const FilterParam* kernel, std::uint32_t width,
                                std::uint32_t height, std::uint32_t channels, std::uint32_t bitsPerSample,
                                std::uint32_t lineBytes);
// Pushes one line: 0, or the send's status.
std::uint32_t Filter_set_line(FilterInfo* holder, const std::uint8_t* line);
// 1 with a line delivered, 0 when none is waiting, else the error status.
std::uint32_t Filter_get_line(FilterInfo* holder, std::uint8_t* line);
void Filter_Terminate(FilterInfo** holder);
// Filter_Terminate for the context's owner.
void Filter_Terminate(LLDOwned<FilterInfo>& holder);
