// The document size and orientation judge's interface (jlb_filter): identifiers, the judge's
// answers and the interface table. The scan thread, its test fake and the plug-in include this
// header; nothing else defines these layouts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/cf/plugin_abi.h"

// ---- identifiers ----------------------------------------------------------------------------

inline constexpr std::string_view kJLBPlugInTypeID = "FE348917-72AA-4BBD-8101-E89CD232463A";
inline constexpr std::string_view kJLBFactoryID = "58E122E0-2DDD-4171-B1C7-6F9828F88FFD";
inline constexpr std::string_view kJLBInterfaceID = "E7CCF5DD-8529-4A99-88EE-2D58121E9BF0";
inline constexpr char kJLBFactoryFunctionName[] = "PelvaScannerJLB";

// ---- answers of jlb_judge ---------------------------------------------------------------------

inline constexpr std::int32_t kJLBAcross = 1;     // the short side runs down the preview
inline constexpr std::int32_t kJLBAlong = 0;      // the short side runs across it
inline constexpr std::int32_t kJLBTooSmall = -1;  // (also: no usable image)
inline constexpr std::int32_t kJLBOneBit = -2;
inline constexpr std::int32_t kJLBUnknownSize = -3;
inline constexpr std::int32_t kJLBBadDepth = -10;

extern "C" {

// ---- the interface table --------------------------------------------------------------------

// The judge's handle: made by jlb_initialize, freed by jlb_terminate.
typedef std::int32_t (*JLBInitializeFn)(void** handle);
typedef void (*JLBTerminateFn)(void** handle);
// The preview: pixels (at least `width` rows of `bytesPerLine`), bits per pixel, bytes per line,
// resolution in dpi and width in pixels.
typedef std::int32_t (*JLBSetImageFn)(void* handle, void* pixels, std::int32_t bitsPerPixel, std::int32_t bytesPerLine,
                                      std::int32_t resolution, std::int32_t width);
typedef std::int32_t (*JLBJudgeFn)(void* handle);

typedef struct JLBFunctionTable {
    PlugInInterfaceTable common;     // 0-2
    JLBInitializeFn jlb_initialize;  // 3
    JLBTerminateFn jlb_terminate;    // 4
    JLBSetImageFn jlb_set_image;     // 5
    JLBJudgeFn jlb_judge;            // 6
} JLBFunctionTable;

}  // extern "C"

inline constexpr std::size_t kJLBFunctionTableSlots = 7;
inline constexpr int kJLBOpInitialize = 3;
inline constexpr int kJLBOpTerminate = 4;
inline constexpr int kJLBOpSetImage = 5;
inline constexpr int kJLBOpJudge = 6;

static_assert(sizeof(JLBFunctionTable) == kJLBFunctionTableSlots * sizeof(void*));
static_assert(offsetof(JLBFunctionTable, jlb_initialize) == kJLBOpInitialize * sizeof(void*));
static_assert(offsetof(JLBFunctionTable, jlb_terminate) == kJLBOpTerminate * sizeof(void*));
static_assert(offsetof(JLBFunctionTable, jlb_set_image) == kJLBOpSetImage * sizeof(void*));
static_assert(offsetof(JLBFunctionTable, jlb_judge) == kJLBOpJudge * sizeof(void*));
