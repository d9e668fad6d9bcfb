// The unsharp mask plug-in (AUSM entry), and the image info block that the sensor correction
// shares. No such plug-in is part of the system: this is the contract the scan module offers one,
// what its adapter passes and in which order.
#pragma once

#include <cstdint>

extern "C" {

// Image info block of the AUSM and SMAC plug-ins.
struct SMPlugInImageInfo {
    std::uint32_t width;
    std::uint32_t lineBytes;
    std::uint32_t lines;
    std::uint32_t resolution_x;
    std::uint32_t resolution_y;
    std::uint8_t samples;
    std::uint8_t depth;
    std::uint8_t zero[2];
};

struct AUSMOptions {
    std::uint8_t feederOrFilm;
    std::uint8_t action;
    std::uint8_t source35;
    std::uint8_t zero;
    std::int16_t documentType;
    std::int16_t levelFlag;
    std::int16_t one;
};

typedef std::int32_t (*AUSMInitializeFn)(void* param, std::int32_t paramSize, const char* deviceName,
                                         AUSMOptions* options, SMPlugInImageInfo* in, SMPlugInImageInfo* out);
// 5: input line (null on a flush), band size, input block (lines: 1 or 0 for a flush; the plug-in
// writes the lines it took), band buffer, band size, output block (lines produced).
typedef std::int32_t (*AUSMExecuteFn)(const std::uint8_t* line, std::int32_t lineSize, SMPlugInImageInfo* in,
                                      std::uint8_t* band, std::int32_t bandSize, SMPlugInImageInfo* out);
typedef std::int32_t (*AUSMTerminateFn)(void** work);

}  // extern "C"

inline constexpr int kAUSMOpInitialize = 3;
inline constexpr int kAUSMOpTerminate = 4;
inline constexpr int kAUSMOpExecute = 5;

static_assert(sizeof(SMPlugInImageInfo) == 24);
static_assert(sizeof(AUSMOptions) == 10);
