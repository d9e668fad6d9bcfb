// The final tone curves: the user's tone settings and user curves turned into lookup tables through
// the tone-curve framework's MakeToneCurve. Channel order master, red, green, blue everywhere.
//
// Every function holds uim::toneCurveMutex() for the whole call, since they share one
// curve-shaping block.
#pragma once

#include <cstdint>

#include "filters/tone_colour/tonvel/tonvel.h"

extern "C" {

struct FinalToneParam {
    std::uint32_t brightness[4];  // low byte used, 128 neutral
    std::uint32_t contrast[4];    // low byte used, 128 neutral
    double gamma[4];              // 1.0 neutral
    std::uint32_t shadow[4];      // black point 0 .. 255
    std::uint32_t middle[4];      // 128 neutral
    std::uint32_t hilight[4];     // white point, 255 neutral
    std::uint32_t grayPoint[4];   // 128 neutral
    // User curves: bytes for tables of up to 256 entries, unsigned 16-bit values above, each as
    // long as the table; null is the identity.
    const void* curve[4];
};
static_assert(sizeof(FinalToneParam) == 160);

// count is the table size: 1 .. 256 or 65536; any other count leaves the outputs untouched.
void MakeFinalToneCurve(std::uint16_t* red, std::uint16_t* green, std::uint16_t* blue, int count,
                        FinalToneParam param) noexcept;
// The 8-bit form: 256 entries each.
void FinalToneCurve(std::uint8_t* red, std::uint8_t* green, std::uint8_t* blue, FinalToneParam param) noexcept;
void CurveFromBCG(std::uint8_t* out, int brightness, int contrast, double gamma) noexcept;
// grayPoints: four values, master, red, green, blue.
void CurveFromBlackMiddleWhite(std::uint8_t* red, std::uint8_t* green, std::uint8_t* blue, int black, int middle,
                               int white, const std::uint32_t* grayPoints) noexcept;
void CurveFromBlackMiddleWhiteMaster(std::uint8_t* out, int black, int middle, int white) noexcept;
// list: the point count in the first 32-bit value, then (x, y) pairs from the third value on; at
// most 15 points are taken. Null gives two points (0, 0). Returns the shared block.
KunekuneData* TranslateWDParam(const std::int32_t* list) noexcept;

}  // extern "C"

// A neutral record: the identity with every user curve null.
FinalToneParam neutralFinalToneParam() noexcept;
// The framework's record that MakeFinalToneCurve passes for a table of count entries.
ToneCurveParam finalToneRecord(const FinalToneParam& param, int count) noexcept;
