/*
 * Keeps the black, mid and white points of a channel in order and apart, and converts between
 * point values and knob positions. Records are read and written per channel, repaired by
 * normalise, drawn through the place functions and changed by dragStep or the calc functions.
 * Moving black or white carries the mid point along in proportion, while moving mid leaves the
 * other two alone. The functions share no state: each works on its arguments and returns the
 * result, except setChannelPoints, which writes into the record it is given.
 */
#include "ui/module/adjust/histogram/point_rules.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace hist {

namespace {

constexpr double kScale = 1.7;

// Maps 0 to master and 1 to 3 to red, green and blue. The index is not checked here, so callers
// test validChannel first.
std::int32_t ChannelValues::*member(int ch) {
    static constexpr std::int32_t ChannelValues::*kMembers[4] = {&ChannelValues::master, &ChannelValues::red,
                                                                 &ChannelValues::green, &ChannelValues::blue};
    return kMembers[ch];
}

bool validChannel(int ch) { return ch >= 0 && ch <= 3; }

std::int32_t clampPoint(std::int32_t v) { return std::clamp(v, std::int32_t{0}, kMaxPoint); }

std::int32_t trunc32(double v) { return static_cast<std::int32_t>(std::trunc(v)); }

}  // namespace

Points channelPoints(const HistogramPoints& h, int ch) {
    if (!validChannel(ch)) return {};
    return {h.black.*member(ch), h.mid.*member(ch), h.white.*member(ch)};
}

void setChannelPoints(HistogramPoints& h, int ch, const Points& p) {
    if (!validChannel(ch)) return;
    h.black.*member(ch) = p.black;
    h.mid.*member(ch) = p.mid;
    h.white.*member(ch) = p.white;
}

ChannelValues neutralGray() { return {kNeutralGray, kNeutralGray, kNeutralGray, kNeutralGray}; }

HistogramPoints neutralRecord() { return HistogramPoints{}; }

double knobX(std::int32_t v) { return std::trunc(v / kScale + kBlackOriginX); }

// Tests a typed value against the other points without changing it. Black and white are not
// compared with mid, which calcBlkMid and calcMidWhite recompute anyway.
bool accepts(Point which, std::int32_t v, const Points& o) {
    switch (which) {
    case Point::Black: return v >= 0 && v <= o.white - kBlackWhiteGap;
    case Point::Mid: return o.black + kMidGap <= v && v <= o.white - kMidGap;
    case Point::White: return o.black + kBlackWhiteGap <= v && v <= kMaxPoint;
    }
    return false;
}

// Without a source, or with an invalid channel, the value comes from a default Points.
std::int32_t restoreValue(Point which, const HistogramPoints* source, int ch) {
    const Points p = source && validChannel(ch) ? channelPoints(*source, ch) : Points{};
    switch (which) {
    case Point::Black: return p.black;
    case Point::Mid: return p.mid;
    case Point::White: return p.white;
    }
    return 0;
}

// The order matters: white is fixed first, black against the new white, and mid last between both.
// Each clamp then has valid bounds, provided kBlackWhiteGap is at least twice kMidGap.
Points normalise(Points p) {
    p.white = std::clamp(p.white, kBlackWhiteGap, kMaxPoint);
    p.black = std::clamp(p.black, std::int32_t{0}, p.white - kBlackWhiteGap);
    p.mid = std::clamp(p.mid, p.black + kMidGap, p.white - kMidGap);
    return p;
}

HistogramPoints normaliseRecord(HistogramPoints h) {
    for (int ch = 0; ch < 4; ++ch) setChannelPoints(h, ch, normalise(channelPoints(h, ch)));
    return h;
}

Placement placeBlack(std::int32_t black, std::int32_t white, double whiteKnobX) {
    const double x = knobX(black);
    // A value of 1 lies 1 / 1.7 = 0.59 of a pixel from the origin, which truncation removes when
    // the origin is whole. It is kept as 1 here instead of turning into 0.
    if (x <= kBlackOriginX) return {kBlackOriginX, black == 1 ? 1 : 0};
    if (x > whiteKnobX - kBlackWhiteKnobGap)
        return {whiteKnobX - kBlackWhiteKnobGap, std::max(0, white - kBlackWhiteGap)};
    return {x, black};
}

Placement placeMid(std::int32_t mid, std::int32_t black, std::int32_t white, double blackKnobX, double whiteKnobX) {
    const double x = knobX(mid);
    // A knob pushed off its own position takes the limit's value too, so position and number stay
    // in step.
    if (x < blackKnobX + kMidKnobGap) return {blackKnobX + kMidKnobGap, black + kMidGap};
    if (x > whiteKnobX - kMidKnobGap) return {whiteKnobX - kMidKnobGap, white - kMidGap};
    return {x, mid};
}

Placement placeWhite(std::int32_t white, std::int32_t black, double blackKnobX) {
    const double x = knobX(white);
    if (x < blackKnobX + kBlackWhiteKnobGap)
        return {blackKnobX + kBlackWhiteKnobGap, std::min(kMaxPoint, black + kBlackWhiteGap)};
    if (x >= kWhiteOriginX) return {kWhiteOriginX, kMaxPoint};
    return {x, white};
}

// Each knob has its own offset. At x = 100 black gives 74 × 1.7 = 125, mid 71 × 1.7 + 4 = 124 and
// white 68 × 1.7 + 9 = 124, all truncated.
std::int32_t valueFromX(Point knob, double x) {
    switch (knob) {
    case Point::Black: return trunc32((x - 26) * kScale);
    case Point::Mid: return trunc32((x - 29) * kScale + 4);
    case Point::White: return trunc32((x - 32) * kScale + 9);
    }
    return 0;
}

DragStep dragStep(const DragInput& in) {
    double lo = 0, hi = 0;
    std::int32_t loValue = 0, hiValue = 0;
    switch (in.knob) {
    case Point::Black:
        lo = kBlackOriginX;
        hi = in.whiteKnobX - kBlackWhiteKnobGap;
        loValue = 0;
        hiValue = in.white - kBlackWhiteGap;
        break;
    case Point::Mid:
        lo = in.blackKnobX + kMidKnobGap;
        hi = in.whiteKnobX - kMidKnobGap;
        loValue = in.black + kMidGap;
        hiValue = in.white - kMidGap;
        break;
    case Point::White:
        lo = in.blackKnobX + kBlackWhiteKnobGap;
        hi = kWhiteOriginX;
        loValue = in.black + kBlackWhiteGap;
        hiValue = kMaxPoint;
        break;
    }
    // The knob moves by the pointer's travel, not to the pointer: grabbed at 100 with the knob at
    // 90, a pointer at 130 gives 120.
    const double candidate = in.p - in.startX + in.knobX;
    // Step 1: the clamps of the candidate.
    DragStep clamped{in.knobX, std::nullopt};
    double x = candidate;
    if (candidate <= lo) {
        x = lo;
        clamped = {lo, loValue};
    } else if (candidate >= hi) {
        x = hi;
        clamped = {hi, hiValue};
    }
    // Steps 2 and 3: a pointer beyond a limit leaves the knob where the clamp put it (or where it was).
    if (in.p <= lo || in.p >= hi) return clamped;
    // With the pointer inside the limits the value is computed from x, even if the candidate was
    // clamped, and then held to the gaps.
    std::int32_t v = valueFromX(in.knob, x);
    switch (in.knob) {
    case Point::Black: v = std::min(v, in.white - kBlackWhiteGap); break;
    // The inner max keeps the upper bound from falling below the lower one when black and white
    // are too close, as std::clamp requires.
    case Point::Mid: v = std::clamp(v, in.black + kMidGap, std::max(in.black + kMidGap, in.white - kMidGap)); break;
    case Point::White: v = std::max(v, in.black + kBlackWhiteGap); break;
    }
    return {x, v};
}

// Mid's share of the span measured from black: 20, 120, 230 gives 100 / 210 = 0.476. An empty or
// reversed span gives one half and avoids dividing by zero.
float calcPerBlkToMid(const Points& f) {
    const std::int32_t span = f.white - f.black;
    if (span <= 0) return 0.5f;
    return static_cast<float>(f.mid - f.black) / static_cast<float>(span);
}

float calcPerMidToBlk(const Points& f) {
    const std::int32_t span = f.white - f.black;
    if (span <= 0) return 0.5f;
    return static_cast<float>(f.white - f.mid) / static_cast<float>(span);
}

std::int32_t calcSyncroBlkMid(std::int32_t black, std::int32_t white0, float ratio) {
    const float product = static_cast<float>(white0 - black) * ratio;
    return std::max(black + static_cast<std::int32_t>(product), black + kMidGap);
}

std::int32_t calcSyncroMidWht(std::int32_t white, std::int32_t black0, float ratio) {
    const float product = static_cast<float>(white - black0) * ratio;
    return std::min(white - static_cast<std::int32_t>(product), white - kMidGap);
}

// Mid keeps its share of the span. With 20, 120, 230 and black moved to 50, it becomes 50 + 180 ×
// 0.476 = 135, if the gaps allow.
Points calcBlkMid(const Points& old, std::int32_t v) {
    Points p = old;
    p.black = std::max(0, std::min(clampPoint(v), old.white - kBlackWhiteGap));
    const float ratio = calcPerBlkToMid(old);
    p.mid = p.black + static_cast<std::int32_t>(static_cast<float>(old.white - p.black) * ratio);
    if (p.mid < p.black + kMidGap) {
        p.mid = p.black + kMidGap;
    } else if (p.mid > old.white - kMidGap) {
        p.mid = old.white - kMidGap;
    }
    return p;
}

Points calcMid(const Points& old, std::int32_t v) {
    Points p = old;
    v = clampPoint(v);
    p.mid = v < old.black + kMidGap ? old.black + kMidGap : std::min(v, old.white - kMidGap);
    return p;
}

// Mirrors calcBlkMid, measuring from white: 20, 120, 230 with white moved to 200 gives mid 200 -
// 180 × 0.524 = 106.
Points calcMidWhite(const Points& old, std::int32_t v) {
    Points p = old;
    p.white = std::min(kMaxPoint, std::max(clampPoint(v), old.black + kBlackWhiteGap));
    const float ratio = calcPerMidToBlk(old);
    p.mid = p.white - static_cast<std::int32_t>(static_cast<float>(p.white - old.black) * ratio);
    if (p.mid < old.black + kMidGap) {
        p.mid = old.black + kMidGap;
    } else if (p.mid > p.white - kMidGap) {
        p.mid = p.white - kMidGap;
    }
    return p;
}

HistogramPoints pickInColourChannels(Point which, HistogramPoints record, std::int32_t r, std::int32_t g,
                                     std::int32_t b) {
    const std::int32_t picked[4] = {0, r, g, b};
    for (int ch = 1; ch <= 3; ++ch) {
        // Repairing the old points first gives the calc functions a positive span. Master is left
        // as it was; the 0 in picked only aligns the indices.
        const Points old = normalise(channelPoints(record, ch));
        const Points p = which == Point::Black ? calcBlkMid(old, picked[ch])
                         : which == Point::Mid ? calcMid(old, picked[ch])
                                               : calcMidWhite(old, picked[ch]);
        setChannelPoints(record, ch, p);
    }
    return record;
}

std::string roundDownForString(std::string_view text, int decimals) {
    decimals = std::clamp(decimals, 0, 9);
    char out[64];
    if (text.empty()) {
        std::snprintf(out, sizeof out, "%.*f", decimals, 0.0);
        return out;
    }
    // A decimal number: an optional sign, digits, an optional point with digits.
    std::size_t i = 0;
    const bool negative = text[0] == '-';
    if (text[0] == '-' || text[0] == '+') ++i;
    double whole = 0, frac = 0, scale = 1;
    bool digits = false, point = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            digits = true;
            if (point) {
                scale /= 10;
                frac += (c - '0') * scale;
            } else {
                whole = whole * 10 + (c - '0');
            }
        } else if (c == '.' && !point) {
            point = true;
        } else {
            // Any other character, including a second point or an exponent, makes the whole text
            // "nan".
            return "nan";
        }
    }
    if (!digits) return "nan";
    double v = whole + frac;
    if (negative) v = -v;
    const double p = std::pow(10.0, decimals);
    // Floor rounds towards minus infinity, so with one decimal "1.29" becomes 1.2 but "-1.25"
    // becomes -1.3.
    v = std::floor(v * p) / p;
    std::snprintf(out, sizeof out, "%.*f", decimals, v);
    return out;
}

}  // namespace hist
