// The infrared dust removal plug-ins (IR and SIR entries). No such plug-ins are part of the system:
// this is the contract the scan module offers them, what its adapters pass and in which order.
#pragma once

#include <cstdint>
#include <string_view>

// The soft-infrared interface identifiers the scan module knows (any other one is its version 0).
inline constexpr std::string_view kSIRInterfaceIDVersion2 = "BBB9153D-4398-443A-95EC-22B0F42738D3";
inline constexpr std::string_view kSIRInterfaceIDVersion1 = "B184E238-0873-4CB3-8A4B-314262595E78";

extern "C" {

struct SMFilmImage {
    std::int32_t width, height, resolution_x, resolution_y, lineBytes, offsetX, dataOffset;
    std::uint8_t samples, depth, one, film;
};

// Answers non-zero once the scan is cancelled.
typedef std::uint8_t (*SMCancelPollFn)();

typedef std::int32_t (*IRRunFn)(const char* colourPath, const SMFilmImage* colour, const char* infraredPath,
                                const SMFilmImage* infrared, std::int32_t memoryLimit, void* param_buffer,
                                std::int32_t param_size, const char* param_deviceName, std::uint16_t level,
                                std::uint16_t strips, SMCancelPollFn poll);
typedef std::int32_t (*SIRRunV1Fn)(const char* tiffPath, const SMFilmImage* image, std::int32_t memoryLimit,
                                   void* param_buffer, std::int32_t param_size, const char* param_deviceName,
                                   std::uint16_t level, std::uint16_t strips, SMCancelPollFn poll);
typedef std::int32_t (*SIRRunV2Fn)(const char* tiffPath, const SMFilmImage* image, std::int32_t memoryLimit,
                                   void* param_buffer, std::int32_t param_size, const char* param_deviceName,
                                   std::uint16_t level, std::uint16_t gammaFlag, std::uint16_t strips,
                                   SMCancelPollFn poll);

}  // extern "C"

inline constexpr int kIROpRun = 3;
inline constexpr int kSIROpRunV1 = 3;
inline constexpr int kSIROpRunV2 = 4;

static_assert(sizeof(SMFilmImage) == 32);
