// What the front end plug-in and the engine program exchange: the shared segment's layout, the
// pixel sizes of the image file and the program's exit statuses.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vxm {

inline constexpr size_t kVXMPathBytes = 1024;

struct VXMSharedHeader {
    int32_t width;
    int32_t height;
    int32_t bytesPerLine;
    int32_t faceCount;
    int32_t depthCode;
    char path[kVXMPathBytes];
};
static_assert(sizeof(VXMSharedHeader) == 1044);
static_assert(offsetof(VXMSharedHeader, faceCount) == 12 && offsetof(VXMSharedHeader, path) == 20);

inline constexpr size_t kVXMSharedBytes = sizeof(VXMSharedHeader);
// The largest image file either side handles.
inline constexpr int64_t kVXMMaxImageBytes = int64_t{1} << 30;

// Bytes of one pixel in the file: 6 for depth code 16, 4 for 8 and every other code (24-bit lines
// carry width bytes of padding).
constexpr int32_t PixelBytesOfDepth(int32_t depthCode) { return depthCode == 16 ? 6 : 4; }

enum VXMProgramStatus : int {
    kVXMStatusOk = 0,
    kVXMStatusArguments = 110,
    kVXMStatusSegment = 111,
    kVXMStatusMemory = 112,
    kVXMStatusRead = 113,
    kVXMStatusWrite = 114,
    kVXMStatusEngine = 115,
};

inline constexpr char kVXMProgramName[] = "vxmm64_105";

}  // namespace vxm
