/*
 * Edits the tone curve records of the crops it is given and picks the graph's cursor, without
 * touching a view. The writers share one pattern: read a crop's record into a local copy, change
 * part of it, and hand the whole record back through setToneCurve. Presets are reached through a
 * single channel-to-slot mapping, so the change test and the writer agree on which channels exist.
 * The change test has to run before the write, since afterwards the stored value already matches.
 */
#include "ui/module/adjust/tonecurve/tone_curve_values.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace adjust::tonecurve {

std::int32_t* presetSlot(ToneCurvePoints& r, std::int32_t channel) {
    switch (channel) {
    case 0: return &r.selectToneCurve.master;
    case 1: return &r.selectToneCurve.red;
    case 2: return &r.selectToneCurve.green;
    case 3: return &r.selectToneCurve.blue;
    default: return nullptr;
    }
}

std::int32_t presetOf(const ToneCurvePoints& r, std::int32_t channel) {
    // The cast only lets the reader share the switch above; nothing is written through the
    // pointer.
    const std::int32_t* s = presetSlot(const_cast<ToneCurvePoints&>(r), channel);
    return s ? *s : 0;
}

namespace {
bool isPreset(std::int32_t p) { return p >= 0 && p < kPresetCount; }
}  // namespace

bool wouldChangePreset(const std::vector<ZEZ1800_CropInfo*>& targets, std::int32_t channel, std::int32_t preset) {
    if (!isPreset(preset)) return false;
    for (const ZEZ1800_CropInfo* c : targets) {
        ToneCurvePoints r = c->getToneCurve();
        const std::int32_t* s = presetSlot(r, channel);
        if (s && *s != preset) return true;
    }
    return false;
}

std::optional<ChannelValues> writePreset(const std::vector<ZEZ1800_CropInfo*>& targets, std::int32_t channel,
                                         std::int32_t preset) {
    std::optional<ChannelValues> last;
    for (ZEZ1800_CropInfo* c : targets) {
        ToneCurvePoints r = c->getToneCurve();
        std::int32_t* s = presetSlot(r, channel);
        // With a bad channel or preset the record is still stored back unchanged, so the result is
        // empty only when there are no targets.
        if (s && isPreset(preset)) *s = preset;
        c->setToneCurve(r);
        last = r.selectToneCurve;
    }
    return last;
}

void writeCustomPoints(const std::vector<ZEZ1800_CropInfo*>& targets, const GraphPoints& graph) {
    // One missing array leaves every target untouched, so no record is half replaced.
    if (!graph.counts || !graph.setPoints || !graph.squarePoints) return;
    for (ZEZ1800_CropInfo* c : targets) {
        ToneCurvePoints r = c->getToneCurve();
        std::copy(graph.counts, graph.counts + kToneCurveChannels, r.setPointCount);
        for (int ch = 0; ch < kToneCurveChannels; ++ch) {
            // All slots are copied, including those beyond the channel's count.
            std::copy(graph.setPoints[ch], graph.setPoints[ch] + kToneCurveSlots, r.setPoint[ch]);
            std::copy(graph.squarePoints[ch], graph.squarePoints[ch] + kToneCurveSlots, r.squarePoint[ch]);
        }
        c->setToneCurve(r);
    }
}

bool reset(const std::vector<ZEZ1800_CropInfo*>& targets) {
    const ToneCurvePoints neutral;
    bool changed = false;
    for (ZEZ1800_CropInfo* c : targets) {
        // The comparison must precede the writes below. Once changed is true the comparison is
        // skipped, but every target is still reset.
        changed = changed || !(c->getToneCurve() == neutral);
        c->setToneCurve_Channel(0);
        c->setToneCurve(neutral);
    }
    return changed;
}

CursorChoice cursorAt(double x, double y, const TagPoint* points, std::int32_t count) {
    if (x < 0 || x > 149 || y < 1 || y > 149) return CursorChoice::None;
    const int n = std::clamp<std::int32_t>(count, 0, kToneCurveSlots);
    if (!points || n == 0) return CursorChoice::None;
    // Truncation decides the edge: with a point at h 100, x 60.6 gives 103.02, so 103 and Move,
    // while 61.2 gives 104 and Arrow.
    const int xc = static_cast<int>(std::trunc(x * kCurveUnitsPerPoint));
    for (int i = 0; i < n; ++i) {
        // Only the horizontal distance counts. The subtraction is done in 64 bits because a stored
        // h near the 32-bit limit would overflow an int.
        if (std::llabs(static_cast<long long>(xc) - points[i].h) <= kMoveDistance) return CursorChoice::Move;
    }
    return CursorChoice::Arrow;
}

}  // namespace adjust::tonecurve
