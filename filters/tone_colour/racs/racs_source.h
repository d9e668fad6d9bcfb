// ipptool's encoders of the gamma plug-in's sub-blocks: copy gamma (module 0x10E00), the analyser's
// parameters (0x10500), colour masking (0x10B00) and winding curves (0x10C00). These sub-blocks have
// no tag-and-trailer frame: their readers take the bytes as laid out below. In the source each is a
// dictionary whose Tag names the kind (it is not written):
//   "RACSGAMM": Tables [{Letter, Variant, [BytesPerEntry 2], [Entries 65536], Gamma | Points}]
//               Points are [input, output] pairs in 0..1, joined by straight lines.
//   "RACSSTAD": Form 768 | 1024, floor, thresholds [5] (768), mixedTailFraction, textTailFraction,
//               toneCodes [4], [methodParameters [15]], [methodBytes [4]], [shapingConstant],
//               [curveParameters [56]], [special80Parameters [22]], [specialC0Parameters [22]];
//               1024: denominator, floorNumerator, resolutions [{low, high, thresholds [5]}],
//               [tableMarker 1], [entryCount]. Ratios are "numerator/denominator" texts.
//               The method words by name, over the raw arrays: [textMethod {strengthPercent,
//               contrastPercent, highlightTailScale, shadowTailScale}], [mixedMethod
//               {darkExponentPercent, brightExponentPercent, highlightTailScale, shadowTailScale}],
//               [mixedKneeCurve {...28-word roles}], [special80Curve], [specialC0Curve] {...22-word
//               roles}: brightCutB, shoulderKneeLimit, (brightCutA, darkCutA,) toeKneeLimit,
//               darkCutB, shoulderTail1..3, shoulderExtension, toeTail1..3, toeExtension, spanLimit,
//               (darkExponentPercent, brightExponentPercent,) shoulderSharpness, toeSharpness,
//               shoulderKneeOffset, toeKneeOffset(, rampBrightOffset, rampDarkOffset); the
//               bracketed roles only in the 28-word block. Fractions count in units of the shaping
//               constant.
//   "RACSMASK": [Extras 0|1], Matrices [{Type, [Variant 0], Letter "3"|"9", Kind, [ReportedKind],
//               [Normalization], [DataWord], Divisor, Rows [3 x 3 or 9], [Extra [6]]}]
//   "RACSWIND": Profiles [{[Variant 0], [Value 0], Points [[x, y] ...], [Count]}]
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "filters/common/ipp_source.h"

namespace cf {
class Dictionary;
}

namespace racs {

inline constexpr char kGammaSourceTag[] = "RACSGAMM";
inline constexpr char kStadSourceTag[] = "RACSSTAD";
inline constexpr char kMaskingSourceTag[] = "RACSMASK";
inline constexpr char kWindingSourceTag[] = "RACSWIND";

// The codecs ipptool adds for these kinds (encode only: a dump shows their bytes).
std::vector<ipp::SubBlockCodec> sourceCodecs();

// One gamma table of a "RACSGAMM" source, as the encoder computes it: `entries` values of at most
// `maximum`. Empty when the table's source is malformed.
std::vector<std::uint32_t> gammaTableFromSource(const cf::Dictionary& table, std::uint32_t entries,
                                                std::uint32_t maximum);

// Malformed forms of a well-formed container, each around the first product of `moduleId`: the
// sub-block's size reaching past the end, its offset wrapping 2^32, and a descriptor whose data
// lies outside the sub-block. Every reader answers 215 for each.
struct CorruptVariant {
    std::string name;
    std::vector<std::uint8_t> bytes;
};
std::vector<CorruptVariant> corruptVariants(const ipp::Source& source, std::uint32_t moduleId);

}  // namespace racs
