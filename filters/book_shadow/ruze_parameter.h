// The book-shadow parameter block: the "CBPPSB  " sub-block of module 0x11000 and the record the
// plug-in keeps of it. Read once by RuZE_Initialize; the writer serves tools and tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "filters/common/ipp_container.h"

extern "C" {

struct tagRUZE_PARAMETER {
    std::uint32_t apiVersion;
    std::uint32_t generation;
    std::uint32_t resolution;
    std::uint32_t modeSwitch;
    std::uint32_t luminanceTolerance;
    std::uint32_t chromaTolerance;
    std::uint32_t centreMargin;
    std::uint32_t centreWeight;
    double mergeRatio;
    double markThreshold;
    double histogramStep;
    std::uint32_t gutterMaxWidth;
    std::uint32_t gutterMaxGap;
    std::uint32_t gutterEdgeDistance;
    double halfBalance;
    std::uint32_t stepLimits[20];
    // Generation 1 only; 0 in a generation-0 record.
    double mergeGrowth;
    std::uint32_t slantedBook;
    double halfBalancePass;
    std::uint32_t lightArea[4];
    double lightAreaMaxFraction;
    double gutterSlantHigh;
    double gutterSlantLow;
    double edgeSlantHigh;
    double edgeSlantLow;
    double stripMargin;
    double gutterMaxSlant;
    double edgeMaxSlant;
    double stripThickness;
    double firstStripPosition;
    double secondStripPosition;
};

// 0, 215 or 216; the record is cleared first.
__attribute__((visibility("default"))) std::int32_t RuZE_GetParameter(tagRUZE_PARAMETER* parameter,
                                                                      const IPPBlockRef* block);
// Writes the record into the block (layout 0: long form at byte 320, 1: long form at 1136, any
// other: short form at 48). 0, 215 or 216; a record out of range or a block too short for the
// area gives 216 and leaves the block unchanged.
__attribute__((visibility("default"))) std::int32_t RuZE_SetParameter(const tagRUZE_PARAMETER* parameter,
                                                                      const IPPBlockRef* block, std::int32_t layout);

}  // extern "C"

namespace ruze {

inline constexpr char kParameterTag[] = "CBPPSB  ";
inline constexpr std::uint32_t kParameterVersion = 0x00030001;
inline constexpr std::uint16_t kParameterSubId = 0;
inline constexpr std::uint32_t kApiVersionAt = 16, kGenerationAt = 20;
inline constexpr std::uint32_t kShortAreaAt = 48, kLongAreaAt = 320, kSpareLongAreaAt = 1136;
inline constexpr std::uint32_t kShortAreaBytes = 264, kLongAreaBytes = 504;
// A block that holds every area and its trailer.
inline constexpr std::uint32_t kParameterBlockBytes = kSpareLongAreaAt + kLongAreaBytes + 16;
// The shortest block whose value area of generation 0 (1) lies before the trailer.
inline constexpr std::uint32_t kMinBlockBytes[2] = {kShortAreaAt + kShortAreaBytes + 16,
                                                    kLongAreaAt + kLongAreaBytes + 16};

// 0 when every field is in range, 1 otherwise.
int CheckParameterRanges(const tagRUZE_PARAMETER& parameter);

// One 8-byte slot of a value area, and where its value lives in the record.
struct ParameterSlot {
    const char* name;   // the record field's name
    int index;          // element of an array field, -1 for a plain field
    std::uint32_t at;   // offset in the value area
    bool ratio;         // numerator and denominator, else an integer
    bool longOnly;      // only in the long form
    std::size_t field;  // offset in tagRUZE_PARAMETER
};
const std::vector<ParameterSlot>& parameterSlots();

}  // namespace ruze

namespace cf {
class Dictionary;
}

namespace ruze {
// The source form of a block for the container tool: a dictionary of the record's fields by name
// (arrays as arrays, ratios as "numerator/denominator" texts) plus "apiVersion" and "generation";
// the generation's value area is written. Encodes a whole block of kParameterBlockBytes; false
// with a one-line reason on a bad source.
bool encodeParameterBlock(const cf::Dictionary& source, std::vector<std::uint8_t>& block, std::string& error);
// The source form of a block that encodeParameterBlock gives back byte for byte; false for a
// block it cannot express (the tool then dumps its bytes).
bool decodeParameterBlock(const std::uint8_t* block, std::size_t length, cf::Dictionary& out);
}  // namespace ruze
