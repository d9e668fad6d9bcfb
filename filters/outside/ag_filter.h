// The automatic gamma plug-in (AG entry). No such plug-in is part of the system: this is the
// contract the scan module offers one, what its adapter passes and in which order.
#pragma once

#include <cstdint>
#include <string_view>

// The interface identifiers the scan module knows (any other one is its version 1).
inline constexpr std::string_view kAGInterfaceIDVersion3 = "851EECFB-E2A3-4767-857B-91B6E1215ECD";
inline constexpr std::string_view kAGInterfaceIDVersion2 = "B184E238-0873-4CB3-8A4B-314262595E78";

extern "C" {

struct AGRegion16 {  // mode 7
    std::uint16_t width, height, resolution_x, resolution_y, lineBytes, bitsPerPixel, x, y;
};
#pragma pack(push, 4)
struct AGRegion36 {  // mode 6
    std::int32_t x, y, width, height;
    std::uint16_t samples, depth;
    std::int32_t resolution_x, resolution_y;
    std::uint16_t one, film;
    std::uint32_t lineBytes;
};
#pragma pack(pop)
struct AGSizeRecord {
    std::int32_t resolution_x, resolution_y, bitsPerPixel, width, height;
};

// 3: image, region, information copy, current table, new table, size record, 0, &flag byte, value,
// three zeros.
typedef std::int32_t (*AGGammaV1Fn)(const void* image, const AGRegion36* region, const void* info,
                                    const std::uint16_t* current, std::uint16_t* table, const AGSizeRecord* size,
                                    std::int32_t zero, const std::uint8_t* flag, std::uint8_t value, std::int32_t z1,
                                    std::int32_t z2, std::int32_t z3);
// 4: the parameter (path text for version 2, the file's bytes for version 3).
typedef std::int32_t (*AGStartFn)(const void* parameter);
// 6: region, image, film, flag, value, information copy, 256-byte area, its second half.
typedef std::int32_t (*AGAnalyseFn)(const AGRegion16* region, const void* image, std::uint8_t film, std::uint8_t flag,
                                    std::uint8_t value, const void* info, std::uint8_t* area, std::uint8_t* secondHalf);
// 7: one half of the area, the interleaved table, keep.
typedef std::int32_t (*AGMakeTableFn)(const std::uint8_t* half, std::uint16_t* table, std::int32_t keep);

}  // extern "C"

inline constexpr int kAGOpGammaV1 = 3;
inline constexpr int kAGOpStart = 4;
inline constexpr int kAGOpAnalyse = 6;
inline constexpr int kAGOpMakeTable = 7;

static_assert(sizeof(AGRegion16) == 16);
static_assert(sizeof(AGRegion36) == 36);
static_assert(sizeof(AGSizeRecord) == 20);
