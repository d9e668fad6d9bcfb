// The photo auto-fix front end: collects a photo line by line, hands it to the engine program
// (vxmm64_105, beside the plug-in's module) through the image file and a private segment, and
// gives the corrected lines back in the same order. The plug-in's table (vxm_filter.h) holds
// these operations; the tests link them directly.
#pragma once

#include <climits>
#include <cstddef>
#include <cstdint>

#include "engine/program/vxm_shared_header.h"

extern "C" {

struct VXMWork {
    std::int32_t width;
    std::int32_t height;
    std::int32_t bytesPerLine;
    std::uint8_t* image;
    std::int32_t lineCounter;
    std::int32_t processed;
    std::int32_t faceCount;
    std::int32_t segmentId;
    char filePath[vxm::kVXMPathBytes];
    std::int32_t depthCode;
    // A failed run's code, answered again by every later vxm_get_line.
    std::int32_t failure;
    std::size_t imageBytes;
    char programPath[PATH_MAX];
};

std::int32_t vxm_initialize(void** handle);
void vxm_terminate(void** handle);
std::int32_t vxm_update(void* handle);
void vxm_set_line(void* handle, const std::uint8_t* line);
std::int32_t vxm_get_line(void* handle, std::uint8_t* out);
void vxm_set_width(void* handle, std::int32_t width);
void vxm_set_height(void* handle, std::int32_t height);
std::int32_t vxm_get_faces(void* handle);
void vxm_set_filename(void* handle, const char* path);
void vxm_set_depth(void* handle, std::int32_t depth);
// One run of the engine over the complete image: 0 or an error code.
std::int32_t vxm_main(void* handle);

}  // extern "C"

namespace vxm {

// Error codes of the front end.
inline constexpr std::int32_t kVXMFileOpen = 0x700C9;
inline constexpr std::int32_t kVXMFileWrite = 0x700CA;
inline constexpr std::int32_t kVXMSegment = 0x100C8;
inline constexpr std::int32_t kVXMWait = 0xA00C8;
inline constexpr std::int32_t kVXMEngineFailed = 0x100C8;
inline constexpr std::int32_t kVXMReadOpen = 0x600C8;
inline constexpr std::int32_t kVXMReadShort = 0x600CC;
inline constexpr std::int32_t kVXMMaxFaces = 300;

// The engine program the record runs (set by vxm_initialize to the program beside the module
// that holds this code); tests point it at a fake.
void SetProgramPath(VXMWork* work, const char* path);
// The error code of an engine exit status.
std::int32_t CodeOfExitStatus(int status);
// Seconds the engine may take: 120 plus 2 per million pixels.
double EngineTimeLimit(std::int32_t width, std::int32_t height);

}  // namespace vxm
