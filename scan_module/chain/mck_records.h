// Records shared with the multi-crop plug-ins: one found crop (its bounding box and four corner
// points at the multi-crop resolution), the search result of up to 16 crops, and the long form of
// the image information. Plain C layout: the plug-ins write and read these as bytes.
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" {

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

}  // extern "C"

static_assert(sizeof(MCINFO) == 56);
static_assert(sizeof(MC_SEARCH_RESULT) == 900);
static_assert(offsetof(MC_SEARCH_RESULT, entry) == 4);
static_assert(sizeof(MCImageInfo) == 32);
