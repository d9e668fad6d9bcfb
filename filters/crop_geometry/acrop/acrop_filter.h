// The automatic crop-frame plug-in's interface (acrop_filter): identifiers and the interface table.
// The scan module, its test fake and the plug-in include this header; nothing else defines it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/cf/plugin_abi.h"

// ---- identifiers ----------------------------------------------------------------------------

inline constexpr std::string_view kACROPPlugInTypeID = "E8FDD75C-D065-4F08-B596-F0C2151FAEF9";
inline constexpr std::string_view kACROPFactoryID = "7B9BC9B3-C0FC-44BA-8355-9E1D16CA857C";
inline constexpr std::string_view kACROPInterfaceID = "5A8187B1-84FF-458C-A3EC-0005429BB43E";
inline constexpr char kACROPFactoryFunctionName[] = "PelvaScannerACrop";

inline constexpr int kACROPColourStep = 96;

extern "C" {

// ---- the interface table --------------------------------------------------------------------

// RGB pixels (3 bytes each), bytes per line, width, height and the frame (inclusive), narrowed in
// place; 0, or -1 without pixels.
typedef std::int32_t (*ACROPAutoCropFn)(const std::uint8_t* pixels, std::int32_t lineBytes, std::int32_t width,
                                        std::int32_t height, std::int32_t* left, std::int32_t* top, std::int32_t* right,
                                        std::int32_t* bottom);

// Exported beside the factory. The border colour of one side of the frame (0 top, 1 bottom, 2 right,
// 3 left): the mean of its two outermost lines into colour[3]; 0, or -1 when the frame is less than
// 3 pixels wide or high.
std::int32_t FindBorderColor(const std::uint8_t* pixels, std::int32_t lineBytes, std::int32_t side,
                             std::uint8_t* colour, std::int32_t left, std::int32_t top, std::int32_t right,
                             std::int32_t bottom);
// How many of the eight neighbours of (x, y) lie inside the image past its first row and column and
// differ from `colour`.
std::int32_t NumberofNonBorderNeighbors(const std::uint8_t* pixels, std::int32_t lineBytes, std::int32_t width,
                                        std::int32_t height, const std::uint8_t* colour, std::int32_t x,
                                        std::int32_t y);
// True when no channel of the two colours differs by kACROPColourStep or more.
bool IsNearColor(const std::uint8_t* a, const std::uint8_t* b);

typedef struct ACROPFunctionTable {
    PlugInInterfaceTable common;  // 0-2
    ACROPAutoCropFn AutoCrop;     // 3
} ACROPFunctionTable;

}  // extern "C"

inline constexpr std::size_t kACROPFunctionTableSlots = 4;
inline constexpr int kACROPOpAutoCrop = 3;

static_assert(sizeof(ACROPFunctionTable) == kACROPFunctionTableSlots * sizeof(void*));
static_assert(offsetof(ACROPFunctionTable, AutoCrop) == kACROPOpAutoCrop * sizeof(void*));
