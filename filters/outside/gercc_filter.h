// The fading correction plug-in (RSTCOL entry). No such plug-in is part of the system: this is the
// contract the scan module offers one, what its adapter passes and in which order.
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" {

struct GercCOptions {
    std::uint16_t film, source35, documentType, zero;
};
struct GercCReference {
    std::int32_t width, height, lineBytes, zero;
    std::uint8_t samples, depth;
    std::uint8_t pad[2];
};
struct GercCLineInfo {
    std::uint32_t width, lineBytes;
    std::uint8_t samples, depth;
    std::uint8_t pad[2];
};

typedef std::uint8_t (*GercCInitializeFn)(void* param, std::int32_t paramSize, const char* deviceName,
                                          const GercCOptions* options, std::uint8_t* workArea, std::uint16_t level,
                                          const GercCReference* reference, const void* referenceImage);
typedef std::uint8_t (*GercCLineFn)(std::uint8_t* workArea, const GercCLineInfo* info, const std::uint8_t* in,
                                    std::uint8_t* out);
typedef std::uint8_t (*GercCSetupFn)(std::uint32_t* sixOnes);

}  // extern "C"

inline constexpr std::size_t kGercCWorkAreaBytes = 6736;
inline constexpr int kGercCOpInitialize = 3;
inline constexpr int kGercCOpLine = 4;
inline constexpr int kGercCOpSetup = 5;

static_assert(sizeof(GercCOptions) == 8);
static_assert(sizeof(GercCReference) == 20);
static_assert(sizeof(GercCLineInfo) == 12);
