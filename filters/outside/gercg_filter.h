// The grain correction plug-in (GERCG entry). No such plug-in is part of the system: this is the
// contract the scan module offers one, what its adapter passes and in which order.
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" {

struct GercGOptions {
    std::uint16_t feederOrFilm, source35, documentType;
};
#pragma pack(push, 4)
struct GercGImage {
    std::int32_t width, height, resolution_x, resolution_y;
    std::uint16_t samples, depth;
};
#pragma pack(pop)
struct GercGLineRecord {
    std::uint8_t* input;   // the plug-in's own line buffer, set by its initialise
    std::uint8_t* output;  // the adapter's
    std::uint16_t produced;
};

typedef std::int32_t (*GercGInitializeFn)(void* param, std::int32_t paramSize, const char* deviceName,
                                          const GercGOptions* options, const GercGImage* image, std::uint16_t level,
                                          GercGLineRecord* lines);
typedef std::int32_t (*GercGExecuteFn)(GercGLineRecord* lines);
typedef std::int32_t (*GercGTerminateFn)(void** work);

}  // extern "C"

inline constexpr int kGercGOpInitialize = 3;
inline constexpr int kGercGOpTerminate = 4;
inline constexpr int kGercGOpExecute = 5;

static_assert(sizeof(GercGOptions) == 6);
static_assert(sizeof(GercGImage) == 20);
static_assert(offsetof(GercGLineRecord, produced) == 16);
