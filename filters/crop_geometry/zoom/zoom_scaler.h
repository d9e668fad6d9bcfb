// The line scaler behind zoom_filter's table: a streaming box-filter reduction and linear
// expansion, width and height separately. All state lives in the caller's ZoomContext (the user
// interface and the scan thread each hold their own), none in the plug-in.
#pragma once

#include <cstdint>

#include "filters/crop_geometry/zoom/zoom_filter.h"

extern "C" {

// One destination pixel or line of a reduction: weights in units where a whole source pixel
// weighs the destination size.
typedef struct ReduceStep {
    std::int32_t start, firstWeight, middleCount, lastWeight;
} ReduceStep;

typedef struct ZoomContext {
    std::int32_t bitsPerPixel;
    std::int32_t sourceWidth, sourceHeight;
    std::int32_t destinationWidth, destinationHeight;
    std::int32_t lineSamples;
    std::int32_t linesSent, linesRead, linesReady;
    std::int32_t verticalPosition;
    std::int32_t* horizontalTable;  // ReduceStep entries or the ExpandStep stream
    std::int32_t* verticalTable;
    std::uint32_t horizontalDivisor, verticalDivisor;
    std::int32_t currentAccumulator;
    std::uint32_t* accumulators[2];
    std::int32_t carryLine;
    std::uint32_t pendingFirst;
    std::int32_t pendingMiddle, pendingLast;
    std::uint32_t halveSums;
} ZoomContext;

std::int32_t kImg_ZoomOpen(void** handle, std::int32_t destinationWidth, std::int32_t destinationHeight,
                           std::int32_t sourceWidth, std::int32_t sourceHeight, std::int32_t bitsPerPixel);
std::int32_t kImg_ZoomSend(void* handle, const void* line, std::int32_t* ready);
std::int32_t kImg_ZoomRead(void* handle, void* line, std::int32_t* ready);
std::int32_t kImg_ZoomRead2(void* handle, void* line, std::int32_t pixelStep, std::int32_t* ready);
std::int32_t kImg_ZoomClose(void** handle);

// An axis table: D + 1 ReduceStep entries (D below S), or the ExpandStep stream (S below D) in
// 1/65536 units, into `table` of 4 x (D + 1) words.
void CalcReduceParam(std::int32_t* table, std::int32_t destination, std::int32_t source);
void CalcExpandParam(std::int32_t* table, std::int32_t destination, std::int32_t source);

// Scales one source line into an accumulator line and applies the horizontal divisor.
void kImg_ZoomWidth(const ZoomContext* context, const void* line, std::uint32_t* accumulator);

}  // extern "C"
