// The view-free value logic of the tone curve panel: the preset slot of a channel, the preset and
// custom-point writers into the selected crops with their change test, the neutral reset of
// Defaults, and the choice of the cursor over the graph.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "ui/module/adjust/protocol/crop_values.h"

namespace adjust::tonecurve {

// The presets of the pop-up, its represented numbers.
enum Preset : std::int32_t {
    kLine = 0,
    kOverExposure = 1,
    kUnderExposure = 2,
    kHighContrast = 3,
    kReversed = 4,
    kCustom = 5
};
inline constexpr int kPresetCount = 6;

// The graph's 150 points span the curve units 0 ... 255.
inline constexpr double kCurveUnitsPerPoint = 1.7;
// A point this many curve units beside the pointer can be moved.
inline constexpr int kMoveDistance = 3;

// The preset slot of a channel (0 master, 1 red, 2 green, 3 blue); nullptr for any other channel
// (-1 with the empty pop-up of the black-and-white mode).
std::int32_t* presetSlot(ToneCurvePoints& r, std::int32_t channel);
// The preset of a channel; 0 for a channel that selects nothing.
std::int32_t presetOf(const ToneCurvePoints& r, std::int32_t channel);

// Whether storing preset p for channel c would change one of the targets.
bool wouldChangePreset(const std::vector<ZEZ1800_CropInfo*>& targets, std::int32_t channel, std::int32_t preset);
// Stores preset p for channel c in every target, its points and other channels kept; a number
// that is no preset (the pop-up without a selection) changes nothing. The four presets of the
// last record written, nullopt when none was.
std::optional<ChannelValues> writePreset(const std::vector<ZEZ1800_CropInfo*>& targets, std::int32_t channel,
                                         std::int32_t preset);

// The custom points the graph holds, in the layout of ToneCurvePoints.
struct GraphPoints {
    const std::int32_t* counts;  // four
    const TagPoint (*setPoints)[kToneCurveSlots];
    const TagPoint (*squarePoints)[kToneCurveSlots];
};
// Replaces the counts, set points and square points of every target with the graph's (all four
// channels), keeping each target's presets. The crop clamps the counts to 0 ... 15.
void writeCustomPoints(const std::vector<ZEZ1800_CropInfo*>& targets, const GraphPoints& graph);

// Defaults: every target's record becomes the neutral one and its tone-curve channel 0; answers
// whether some record differed from the neutral one.
bool reset(const std::vector<ZEZ1800_CropInfo*>& targets);

// The cursor over the graph at view point (x, y): none outside 0 ... 149 (x) and 1 ... 149 (y) or
// without points, the move cursor within kMoveDistance curve units of a point's h, else the arrow.
enum class CursorChoice { None, Move, Arrow };
CursorChoice cursorAt(double x, double y, const TagPoint* points, std::int32_t count);

}  // namespace adjust::tonecurve
