// The multi-crop plug-in's interface (multicrop_filter): identifiers, the interface table and the
// records of a search and a cut-out, which the check and document-type plug-ins share too. The scan
// module's adapters, their test fake and the plug-in include this header; nothing else defines
// these layouts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/cf/plugin_abi.h"

// ---- identifiers ----------------------------------------------------------------------------

inline constexpr std::string_view kMCPlugInTypeID = "E2D39EC7-D6F5-4055-8328-3F728A0BED58";
inline constexpr std::string_view kMCFactoryID = "FE307872-6DFE-4ABC-BEBD-B1C7C36121C0";
// The long image description (MCImageInfo) goes with this interface, the scan module's version 3.
inline constexpr std::string_view kMCInterfaceID = "9C74C661-1AF6-40B8-AB07-01888E9710EE";
// Served by multi-crop plug-ins outside the system, with the short image description: version 2.
inline constexpr std::string_view kMCInterfaceIDVersion2 = "FB71D62E-D778-4179-8B1C-4448C59170FF";
inline constexpr char kMCFactoryFunctionName[] = "PelvaScannerMC2";

extern "C" {

// ---- records --------------------------------------------------------------------------------

typedef struct MCPoint {
    std::int32_t x;
    std::int32_t y;
} MCPoint;

// One crop. p[0] is the first corner; p[0]→p[1] is the crop's top edge, p[0]→p[3] its left edge.
typedef struct MCINFO {
    MCPoint min;
    MCPoint max;
    MCPoint p[4];
    std::uint32_t flag;
    std::uint32_t resolution;
} MCINFO;

inline constexpr int kMCSearchResultEntries = 16;

typedef struct MC_SEARCH_RESULT {
    std::uint16_t count;
    std::uint16_t reserved;
    MCINFO entry[kMCSearchResultEntries];
} MC_SEARCH_RESULT;

// The image information's long form. For a crop cut-out the last two fields carry the offsets.
typedef struct MCImageInfo {
    std::int32_t width;
    std::int32_t height;
    std::int32_t resolution_x;
    std::int32_t resolution_y;
    std::int32_t lineBytes;
    std::int32_t bitsPerPixel;
    std::int32_t offsetX;
    std::int32_t offsetY;
} MCImageInfo;

// The names the plug-in's own code uses for the same records.
typedef MCPoint MC_POINT;
typedef MCINFO MC_PICTURE_INFO;
typedef MCImageInfo MC_IMAGE_INFO;

// Exported beside the factory: frees a cut-out buffer with the standard allocator; answers 0.
std::uint32_t MC_FreeImage(void* pixels);

// The short form, of the interface versions before 3.
struct MC_IMAGE_INFO_SHORT {
    std::uint16_t width, height, resolution_x, resolution_y, lineBytes, bitsPerPixel, x, y;
};

inline constexpr int kMCMaxCrops = kMCSearchResultEntries;
// What a version-1 plug-in writes per crop: bounding box and corners only.
inline constexpr std::size_t kMCVersion1EntryBytes = 48;

// ---- the interface table --------------------------------------------------------------------

// `info` is an MCImageInfo or an MC_IMAGE_INFO_SHORT by the interface version.
typedef std::uint32_t (*MCInitializeFn)(const void* parameter);
typedef std::uint32_t (*MCSearchFn)(const void* info, const void* pixels, MC_SEARCH_RESULT* result);
typedef std::uint32_t (*MCAdjustFn)(const void* info, const void* pixels, const MCINFO* crop, void* cut,
                                    void** cutPixels, std::uint32_t options);

typedef struct MCFunctionTable {
    PlugInInterfaceTable common;   // 0-2
    MCInitializeFn MC_Initialize;  // 3
    MCSearchFn MC_SearchOnImage;   // 4
    MCAdjustFn MC_AdjustImage;     // 5
} MCFunctionTable;

}  // extern "C"

inline constexpr std::size_t kMCFunctionTableSlots = 6;
inline constexpr int kMCOpInitialize = 3;
inline constexpr int kMCOpSearch = 4;
inline constexpr int kMCOpAdjust = 5;

static_assert(sizeof(MCINFO) == 56);
static_assert(offsetof(MCINFO, flag) == 48);
static_assert(sizeof(MC_SEARCH_RESULT) == 900);
static_assert(offsetof(MC_SEARCH_RESULT, entry) == 4);
static_assert(sizeof(MCImageInfo) == 32);
static_assert(sizeof(MC_IMAGE_INFO_SHORT) == 16);
static_assert(sizeof(MCFunctionTable) == kMCFunctionTableSlots * sizeof(void*));
static_assert(offsetof(MCFunctionTable, MC_Initialize) == kMCOpInitialize * sizeof(void*));
static_assert(offsetof(MCFunctionTable, MC_SearchOnImage) == kMCOpSearch * sizeof(void*));
static_assert(offsetof(MCFunctionTable, MC_AdjustImage) == kMCOpAdjust * sizeof(void*));
