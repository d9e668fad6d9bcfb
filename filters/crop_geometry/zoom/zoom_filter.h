// The resize plug-in's interface (zoom_filter): identifiers and the interface table. The scan
// module's adapters, their test fake and the plug-in include this header; nothing else defines it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/cf/plugin_abi.h"

// ---- identifiers ----------------------------------------------------------------------------

inline constexpr std::string_view kZoomPlugInTypeID = "4715A95A-7FFC-4197-A66D-F847765B50BB";
inline constexpr std::string_view kZoomFactoryID = "AE037195-6F64-4EF9-A200-DCAA1E7EC4D0";
inline constexpr std::string_view kZoomInterfaceID = "35E3BBA8-7209-4C26-B0A8-DEFB40FB87E7";
inline constexpr char kZoomFactoryFunctionName[] = "PelvaScannerZoom";

// What kImg_ZoomOpen answers besides 0.
inline constexpr std::int32_t kZoomBadSize = 1776;
inline constexpr std::int32_t kZoomOverflow = 1777;
inline constexpr std::int32_t kZoomNoMemory = 769;

extern "C" {

// ---- the interface table --------------------------------------------------------------------

// The handle's address, destination width and height, source width and height, bits per pixel.
typedef std::int32_t (*ZoomOpenFn)(void** handle, std::int32_t dstWidth, std::int32_t dstHeight, std::int32_t srcWidth,
                                   std::int32_t srcHeight, std::int32_t bitsPerPixel);
// One source line; *ready receives the destination lines ready.
typedef std::int32_t (*ZoomSendFn)(void* handle, const void* line, std::int32_t* ready);
// One destination line; *ready receives the lines still ready after it.
typedef std::int32_t (*ZoomReadFn)(void* handle, void* line, std::int32_t* ready);
// As ZoomReadFn, each pixel `pixelStep` bytes after the one before.
typedef std::int32_t (*ZoomRead2Fn)(void* handle, void* line, std::int32_t pixelStep, std::int32_t* ready);
typedef std::int32_t (*ZoomCloseFn)(void** handle);

typedef struct ZoomFunctionTable {
    PlugInInterfaceTable common;  // 0-2
    ZoomOpenFn kImg_ZoomOpen;     // 3
    ZoomSendFn kImg_ZoomSend;     // 4
    ZoomReadFn kImg_ZoomRead;     // 5
    ZoomRead2Fn kImg_ZoomRead2;   // 6
    ZoomCloseFn kImg_ZoomClose;   // 7
} ZoomFunctionTable;

}  // extern "C"

inline constexpr std::size_t kZoomFunctionTableSlots = 8;
inline constexpr int kZoomOpOpen = 3;
inline constexpr int kZoomOpSend = 4;
inline constexpr int kZoomOpRead = 5;
inline constexpr int kZoomOpRead2 = 6;
inline constexpr int kZoomOpClose = 7;

static_assert(sizeof(ZoomFunctionTable) == kZoomFunctionTableSlots * sizeof(void*));
static_assert(offsetof(ZoomFunctionTable, kImg_ZoomOpen) == kZoomOpOpen * sizeof(void*));
static_assert(offsetof(ZoomFunctionTable, kImg_ZoomSend) == kZoomOpSend * sizeof(void*));
static_assert(offsetof(ZoomFunctionTable, kImg_ZoomRead) == kZoomOpRead * sizeof(void*));
static_assert(offsetof(ZoomFunctionTable, kImg_ZoomRead2) == kZoomOpRead2 * sizeof(void*));
static_assert(offsetof(ZoomFunctionTable, kImg_ZoomClose) == kZoomOpClose * sizeof(void*));
