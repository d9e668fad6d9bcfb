// The histogram panel's point editing without its views: the rule that keeps black, middle and
// white apart, the knob positions of point values and back, the placing of a knob from its field
// with the corrections at its limits, one step of a knob drag, the middle point that follows a
// moving black or white point, the checks of typed values and the arithmetic of the eyedropper
// picks. The panel's handlers call these once per step and keep only views and flags themselves.
//
// Ratios are single precision on purpose: the middle a moving end gives must be the one the
// stored settings of earlier versions were made with.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "ui/module/models/crop_info.h"

namespace hist {

// The point rule: black <= white - kBlackWhiteGap, black + kMidGap <= middle <= white - kMidGap.
inline constexpr std::int32_t kBlackWhiteGap = 10;
inline constexpr std::int32_t kMidGap = 5;
inline constexpr std::int32_t kMaxPoint = 255;
inline constexpr std::int32_t kNeutralBlack = 0, kNeutralMid = 128, kNeutralWhite = 255, kNeutralGray = 128;
// The number fields take digits only, at most three.
inline constexpr std::size_t kPointFieldLength = 3;

// The knobs' x at creation (background coordinates) and their distances on the track.
inline constexpr double kBlackOriginX = 27, kMidOriginX = 102, kWhiteOriginX = 177;
inline constexpr double kBlackWhiteKnobGap = 6, kMidKnobGap = 3;
// The pointer's x less this is a drag step's position (the knob's origin when it was grabbed at
// its centre).
inline constexpr double kPointerToKnob = 10;

enum class Point : int { Black = 0, Mid = 1, White = 2 };

// One channel's three points.
struct Points {
    std::int32_t black = kNeutralBlack, mid = kNeutralMid, white = kNeutralWhite;
    bool operator==(const Points&) const = default;
};

// The points of channel ch (0 master ... 3 blue) of a record, and the record with them stored.
Points channelPoints(const HistogramPoints& h, int ch);
void setChannelPoints(HistogramPoints& h, int ch, const Points& p);
ChannelValues neutralGray();
HistogramPoints neutralRecord();

// x = trunc(v / 1.7 + 27): 0 and 1 give 27, 128 gives 102, 255 gives 177.
double knobX(std::int32_t v);

// Whether the value typed into a field is accepted beside the other two fields' values.
bool accepts(Point which, std::int32_t v, const Points& others);
// The value a field shows again when its typed value is refused, from the source crop's record
// (the neutral value for a channel outside 0 ... 3).
std::int32_t restoreValue(Point which, const HistogramPoints* source, int ch);

// Points as they are loaded from a crop: clamped to 0 ... 255 and put back under the rule (white
// first, then black, then middle), so that no ratio divides by a span of zero or less.
Points normalise(Points p);
// Every channel of a record so normalised (the gray entries stay).
HistogramPoints normaliseRecord(HistogramPoints h);

// Placing one knob from its field. The field value may be corrected at the knob's limits.
struct Placement {
    double x;
    std::int32_t value;
    bool operator==(const Placement&) const = default;
};
Placement placeBlack(std::int32_t black, std::int32_t white, double whiteKnobX);
Placement placeMid(std::int32_t mid, std::int32_t black, std::int32_t white, double blackKnobX, double whiteKnobX);
Placement placeWhite(std::int32_t white, std::int32_t black, double blackKnobX);

// One drag step of a knob: p is the pointer's position this step, startX that of the step before.
struct DragInput {
    Point knob;
    double p, startX;
    double knobX, blackKnobX, whiteKnobX;
    std::int32_t black, white;  // the fields' values
};
struct DragStep {
    double x;                           // where the knob is afterwards
    std::optional<std::int32_t> value;  // the field's new value; none leaves the field as it is
};
DragStep dragStep(const DragInput& in);
// The field value a knob position gives, before the clamps.
std::int32_t valueFromX(Point knob, double x);

// The middle point's ratios for a moving black end ((mid - black) / (white - black)) and a moving
// white end ((white - mid) / (white - black)), in single precision; 0.5 for a span of 0 or less.
float calcPerBlkToMid(const Points& first);
float calcPerMidToBlk(const Points& first);
// The middle that follows: black + trunc((white0 - black) * ratio), at least black + 5; or
// white - trunc((white - black0) * ratio), at most white - 5.
std::int32_t calcSyncroBlkMid(std::int32_t black, std::int32_t white0, float ratio);
std::int32_t calcSyncroMidWht(std::int32_t white, std::int32_t black0, float ratio);

// One channel's points after a pick of value v with the black, middle or white eyedropper.
Points calcBlkMid(const Points& old, std::int32_t v);
Points calcMid(const Points& old, std::int32_t v);
Points calcMidWhite(const Points& old, std::int32_t v);
// A pick in the master channel: the red, green and blue channels of the record each take their own
// picked value with that channel's old points (calcBlkMidPoint:::, calcMidPoint:::,
// calcMidWhitePoint:::); the master entries stay.
HistogramPoints pickInColourChannels(Point which, HistogramPoints record, std::int32_t r, std::int32_t g,
                                     std::int32_t b);

// A decimal text rounded down to decimals places ("%.0f" for 0); "nan" when it is no number, the
// formatted 0 for an empty text.
std::string roundDownForString(std::string_view text, int decimals);

}  // namespace hist
