// The rotations behind rotate_filter's tables: in memory, through strip files, file to file and
// memory to file in bands, and the pull rotation that hands out one band per call.
//
// Types: 1 a quarter turn counter-clockwise, 2 a half turn, 3 a quarter turn clockwise; pixels are
// opaque units of 1, 2, 3 or 6 bytes.
#pragma once

#include <cstdint>

#include "filters/crop_geometry/rotate/rotate_filter.h"

extern "C" {

// The state of the pull rotation; the cancel flag comes first so that rotate_cancel_ff3 can set it
// through the handle.
typedef struct RotateBandState {
    RotateCancelFlag cancel;
    std::int32_t type;
    std::int32_t fd;
    std::int32_t width, height, bytesPerPixel;
    std::int32_t bandHeight;
    std::int64_t readSize, bandSize;
    std::uint8_t* readBuffer;
    std::uint8_t* bandBuffer;
    std::int64_t readOffset, readStep;
    std::int64_t bandOffset, bandStep;
    std::int64_t scatterStart;
    std::int64_t lineBytes;
    std::int64_t pixelStep;
    std::int32_t bandsDone;
} RotateBandState;

std::int32_t rotateBitmap(std::int32_t type, const char* source, const char* destination, const char* temporaryFolder,
                          std::int32_t width, std::int32_t height, std::int32_t bytesPerPixel);
std::int32_t rotateBitmapMemory(std::int32_t type, const void* source, void* destination, std::int32_t ignored,
                                std::int32_t width, std::int32_t height, std::int32_t bytesPerPixel);
std::int32_t rotate_initialize(void** handle);
void rotate_terminate(void** handle);
void rotate_cancel(RotateCancelFlag* cancel);
std::int32_t rotateBitmap_F2F(RotateCancelFlag* cancel, std::int32_t type, int source, int destination,
                              std::int32_t width, std::int32_t height, std::int32_t bytesPerPixel);
std::int32_t rotateBitmap_M2F(RotateCancelFlag* cancel, std::int32_t type, const void* source, int destination,
                              std::int32_t width, std::int32_t height, std::int32_t bytesPerPixel);
std::int32_t rotate_initialize_ff3(void** handle, std::int32_t type, int fd, std::int32_t width, std::int32_t height,
                                   std::int32_t bytesPerPixel, std::uint8_t** band, std::int32_t* bandLines);
void rotate_terminate_ff3(void** handle);
void rotate_cancel_ff3(void* handle);
std::int32_t rotate_ff3(void* handle);

// 0x20000 when cancelled, else a positional read of all `size` bytes (0x60000 when short).
std::int32_t readData(RotateCancelFlag* cancel, int fd, void* buffer, std::int64_t size, std::int64_t offset);
// 0x20000 when cancelled, else a write of all `length` bytes (0x70000 when short).
std::int32_t writeData(RotateCancelFlag* cancel, int fd, const void* data, std::int64_t length);

}  // extern "C"

// The memory budget of the band rotations (128 MiB). Tests lower it to reach the band edges on
// small images; answers the budget before.
std::int64_t rotateSetBandBudgetForTesting(std::int64_t bytes);

// Destination lines per band for the budget: 0 when not even one fits.
std::int64_t rotateBandHeight(std::int32_t type, std::int32_t width, std::int32_t height, std::int32_t bytesPerPixel);
