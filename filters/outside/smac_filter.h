// The sensor correction plug-in (SMAC entry). No such plug-in is part of the system: this is the
// contract the scan module offers one, what its adapter passes and in which order. Its image info
// block is the unsharp mask's.
#pragma once

#include <cstdint>

#include "filters/outside/ausm_filter.h"

extern "C" {

struct SMACOptions {
    std::uint16_t stageMode, documentType;
};

typedef std::int32_t (*SMACInitializeFn)(void* param, std::int32_t paramSize, const char* deviceName,
                                         SMACOptions* options, SMPlugInImageInfo* in, SMPlugInImageInfo* out);
typedef std::int32_t (*SMACExecuteFn)(const std::uint8_t* line, std::int32_t lineSize, SMPlugInImageInfo* in,
                                      std::uint8_t* band, std::int32_t bandSize, SMPlugInImageInfo* out);
typedef std::int32_t (*SMACTerminateFn)(void** work);

}  // extern "C"

inline constexpr int kSMACOpInitialize = 3;
inline constexpr int kSMACOpTerminate = 4;
inline constexpr int kSMACOpExecute = 5;

static_assert(sizeof(SMACOptions) == 4);
