// The single-document search plug-in (NBS entry). No such plug-in is part of the system: this is the
// contract the scan module offers one, what its adapter passes and in which order.
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" {

struct NBSMaskRecord {
    std::uint8_t* mask;
    std::int32_t maskLineBytes, width, height, resolution, one;
};
struct NBSRect {
    std::int32_t left, top, right, bottom;
};

typedef std::int32_t (*NBSMaskFn)(const void* image, std::int32_t width, std::int32_t height, std::uint8_t* mask);
typedef std::int32_t (*NBSSetFn)(std::int32_t what, std::int32_t value);
typedef std::int32_t (*NBSAnalyseFn)(const NBSMaskRecord* mask, const NBSRect* rect, void* buffer, std::int32_t size,
                                     std::int32_t zero);

}  // extern "C"

inline constexpr std::size_t kNBSResultBytes = 0x100000;
inline constexpr std::size_t kNBSRegionBytes = 48;
inline constexpr int kNBSOpMask = 3;
inline constexpr int kNBSOpAnalyse = 4;
inline constexpr int kNBSOpSet = 5;

static_assert(sizeof(NBSMaskRecord) == 32);
static_assert(sizeof(NBSRect) == 16);
