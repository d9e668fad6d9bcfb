// The generation-1 analysis and band correction: the linear copy and its similarity map, the gain
// profiles, the shadow slopes and the layout choice, the gain tables and their adjustments, and the
// tone-table inverse the correction keeps. Private to ruze_filter; the tests reach the steps here.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "filters/book_shadow/ruze_context.h"

namespace ruze {

// ---- tone tables ----

// Bytes per entry of a tone table (kind 2: 16-bit entries).
inline std::uint32_t toneBytes(const tagRUZE_GAMMA_INFO& g) { return g.kind == 2 ? 2 : 1; }
// True when every channel of the tone table is non-decreasing.
bool ToneTableRises(const void* gamma, const tagRUZE_GAMMA_INFO& g);

// Builds the inverse of every channel; false when memory is short.
bool InvertGammaTable(const void* gamma, const tagRUZE_GAMMA_INFO& g, InverseTone& out);

// The linear 16-bit value of a sample through a channel's inverse.
inline std::uint16_t linearOf8(const InverseTone& inv, const std::uint16_t* ch, std::uint32_t s) {
    return ch[inv.entries == 256 ? s : s * 257];
}
inline std::uint16_t linearOf16(const InverseTone& inv, const std::uint16_t* ch, std::uint32_t s) {
    return ch[inv.entries == 256 ? s / 256 : s];
}

// ---- the analysis image ----

// The rectangle's pixels in linear light, three 8-bit samples each, and its similarity map.
struct LinearImage {
    std::int32_t width = 0, height = 0;
    std::vector<std::uint8_t> rgb;  // width × height × 3
    std::vector<std::uint8_t> map;  // bit 1: like the right neighbour, bit 2: like the one below
    const std::uint8_t* at(std::int32_t x, std::int32_t y) const {
        return rgb.data() + (std::size_t(y) * std::size_t(width) + std::size_t(x)) * 3;
    }
    std::uint8_t flags(std::int32_t x, std::int32_t y) const {
        return map[std::size_t(y) * std::size_t(width) + std::size_t(x)];
    }
};
// Copies the rectangle through the inverse into linear light; false when the layout is not 1 or 3
// samples of 8 or 16 bits.
bool MakeLinearCopy(const void* pixels, const tagRUZE_IMAGE_INFO& info, const tagRUZE_OPERATIONS2& rect,
                    const InverseTone& inverse, LinearImage& out);
void MakeSimilarityMap(LinearImage& image, std::uint32_t luminanceTolerance, std::uint32_t chromaTolerance);

// The mismatch of two columns (lines) at gains ga and gb over the lines (columns) where the flag
// column (line) is like its neighbour; the middle counts 1 + weight times.
std::int64_t ColumnPairDifference(const LinearImage& im, std::int32_t a, std::int32_t ga, std::int32_t b,
                                  std::int32_t gb, std::int32_t flag, std::int32_t margin, std::int32_t weight);
std::int64_t RowPairDifference(const LinearImage& im, std::int32_t a, std::int32_t ga, std::int32_t b, std::int32_t gb,
                               std::int32_t flag, std::int32_t margin, std::int32_t weight);
// 1 when stepping b's gain by `step` brings it closer to a.
int ColumnStepImproves(const LinearImage& im, std::int32_t a, std::int32_t ga, std::int32_t b, std::int32_t gb,
                       std::int32_t flag, std::int32_t step, std::int32_t margin, std::int32_t weight);
int RowStepImproves(const LinearImage& im, std::int32_t a, std::int32_t ga, std::int32_t b, std::int32_t gb,
                    std::int32_t flag, std::int32_t step, std::int32_t margin, std::int32_t weight);

// ---- gain profiles, slopes and layouts ----

struct RuZEGainEntry {
    std::uint16_t marks = 0;
    std::int16_t toPrevious = 0;  // > 0: the previous position is brighter
    std::int16_t toNext = 0;      // > 0: the next position is brighter
};
struct tagSIDE {
    std::uint16_t axis = 0;
    std::vector<RuZEGainEntry> entries;
    std::uint32_t count() const { return static_cast<std::uint32_t>(entries.size()); }
};
inline constexpr std::uint16_t kMarkFallStart = 1, kMarkFallEnd = 2, kMarkRiseHigh = 4, kMarkRiseLow = 8;
inline constexpr int kClassZero = 1, kClassPositive = 2, kClassNegative = 4;

// The gain search of one pair: the k of the smallest mismatch, 257 or -65 when it saturates.
template <class Difference>
std::int32_t searchGain(Difference D) {
    const std::int64_t d0 = D(0);
    std::int64_t best = D(1);
    if (best < d0) {
        for (std::int32_t k = 2; k <= 256; ++k) {
            const std::int64_t d = D(k);
            if (d >= best) return k - 1;
            best = d;
        }
        return 257;
    }
    best = D(-1);
    if (best >= d0) return 0;
    for (std::int32_t k = -2; k >= -64; --k) {
        const std::int64_t d = D(k);
        if (d >= best) return k + 1;
        best = d;
    }
    return -65;
}
// The gain that undoes k.
std::int32_t inverseGain(std::int32_t k);
// Measures the column (line) profile of the linear image.
void MeasureColumnGains(const LinearImage& im, const tagRUZE_PARAMETER& p, tagSIDE& side);
void MeasureRowGains(const LinearImage& im, const tagRUZE_PARAMETER& p, tagSIDE& side);

bool FindGainClassPrevious(const tagSIDE& s, std::int32_t low, std::int32_t high, int direction, int classes,
                           std::int32_t* index);
bool FindGainClassNext(const tagSIDE& s, std::int32_t low, std::int32_t high, int direction, int classes,
                       std::int32_t* index);

struct Run {
    std::int32_t start = 0, end = 0;
    double product = 1, maximum = 0, minimum = 100;
};
bool FindFallingRun(const tagSIDE& s, std::int32_t low, std::int32_t high, Run& run);
bool FindRisingRun(const tagSIDE& s, std::int32_t low, std::int32_t high, Run& run);
void MarkShadowRuns(tagSIDE& s, const tagRUZE_PARAMETER& p);
// Generation 0's marks: a merge needs the penalised span above 1.0 and the joined run to grow.
void MarkShadowRuns06(tagSIDE& s, const tagRUZE_PARAMETER& p);

struct RuZEShadowSlope {
    std::uint16_t axis = 0, kind = 0;  // kind 1 falling, 2 rising
    std::int32_t start = 0, end = 0;
    double product = 0, maximum = 0, minimum = 0;
    std::int16_t wins = 0, losses = 0, ties = 0, score = 0;
    std::uint8_t histogram[128] = {};
    std::uint16_t histogramCount = 0;
};
bool NextFallingSlope(const tagSIDE& s, std::int32_t low, std::int32_t high, RuZEShadowSlope& out,
                      const tagRUZE_PARAMETER& p);
bool NextRisingSlope(const tagSIDE& s, std::int32_t low, std::int32_t high, RuZEShadowSlope& out,
                     const tagRUZE_PARAMETER& p);
// 1: a wins, 2: b wins, 0: neither.
int CompareSlopeHistograms(const RuZEShadowSlope& a, const RuZEShadowSlope& b);
void ScoreSlopes(RuZEShadowSlope* slopes, std::size_t count);

inline constexpr std::size_t kMaxSlopes = 32, kMaxCombinations = 128;
// Places of a layout.
enum : int { kLeftEdge = 0, kFirstHalf = 1, kSecondHalf = 2, kRightEdge = 3 };
struct RuZEShadowLayout {
    std::uint16_t axis = 0, members = 0;
    std::uint32_t length = 0;
    RuZEShadowSlope member[4];
    bool has(int place) const { return member[place].axis != 0; }
};
void ChooseShadowLayout(const tagSIDE& s, RuZEShadowLayout& out, const tagRUZE_PARAMETER& p);

void StoreSideRanges(const RuZEShadowLayout& layout, tagRUZE_SIDE_RANGES& ranges, const tagRUZE_PARAMETER& p,
                     std::int32_t offset, std::uint32_t state, std::int32_t full);
// Generation 0's ranges: one balance factor, no inner gutter ends, edges counted to the last position.
void StoreSideRanges06(const RuZEShadowLayout& layout, tagRUZE_SIDE_RANGES& ranges, const tagRUZE_PARAMETER& p);
// The axis whose members win a round robin of both layouts: 2 columns, 3 lines; the axis that has
// members when the other has none, and 1 when neither has.
std::uint32_t ChooseWay(const RuZEShadowLayout& columns, const RuZEShadowLayout& rows);
// The area record of the found way: its way and the boxes of the ranges found.
void FillAreaBoxes(const tagRUZE_DATA& d, std::uint32_t width, std::uint32_t height, tagRUZE_AREA_INFO& a);
void FreeGainTables(tagRUZE_DATA& d);
void DetectLightArea(tagRUZE_DATA& d, const tagRUZE_PARAMETER& p, const LinearImage& im, const tagSIDE& rows,
                     std::int32_t imageHeight);

// ---- gain tables ----

using GainTable = std::vector<std::uint16_t>;
std::int32_t BuildCorrectionTable07(const LinearImage& im, tagRUZE_DATA& d, const tagSIDE& columns, const tagSIDE& rows,
                                    const tagRUZE_PARAMETER& p, std::uint16_t level, std::uint32_t state,
                                    std::int32_t offset);
void SmoothCorrectionRange(const tagRANGE& range, GainTable& t, std::int32_t radius, std::int32_t rise,
                           std::int32_t fall, std::int32_t offset);
void ScaleCorrectionTable(GainTable& t, std::size_t length, const tagRUZE_DATA& d, std::int32_t percent,
                          std::int32_t offset);
// Generation 0: both tables of the analysed size at 256, then the found way's table built, smoothed
// (the plateau read over the whole range) and scaled to the level's strength, never below 256.
std::int32_t BuildCorrectionTable06(const LinearImage& im, tagRUZE_DATA& d, const tagSIDE& columns, const tagSIDE& rows,
                                    const tagRUZE_PARAMETER& p, std::uint16_t level);
void SmoothCorrectionRange06(const tagRANGE& range, GainTable& t, std::int32_t radius, std::int32_t rise,
                             std::int32_t fall);
void ScaleCorrectionTable06(GainTable& t, std::size_t length, std::int32_t percent);
void RescaleCorrectionTable(GainTable& t, std::size_t length, const tagRUZE_DATA& d, std::int32_t factor);

// ---- band correction ----

// The context's inverse, rebuilt when the table or its description changed: 0, 49 for a channel
// that falls, 224 when the memory for it is missing.
std::int32_t cachedInverse(ToneCache& cache, const void* gamma, const tagRUZE_GAMMA_INFO& g);

// Multiplies samples in linear light and encodes them again through the tone table.
struct SampleCorrector {
    const InverseTone& inv;
    const std::uint8_t* tone;
    std::uint32_t toneBytes, toneEntries;

    std::uint32_t encode(std::uint32_t c, std::uint32_t ch) const {
        const std::size_t i = std::size_t{ch} * toneEntries + (toneEntries == 256 ? c / 256 : c);
        if (toneBytes == 1) return tone[i] * 257u;
        std::uint16_t v;
        std::memcpy(&v, tone + 2 * i, 2);
        return v;
    }
    static std::uint32_t gained(std::uint32_t linear, std::uint32_t g) {
        return std::min<std::uint32_t>(static_cast<std::uint32_t>((std::uint64_t{linear} * g) >> 8), 65535);
    }
    void sample8(std::uint8_t* s, std::uint32_t ch, std::uint32_t g) const {
        const std::uint32_t c = gained(linearOf8(inv, inv.channel(ch), *s), g);
        *s = static_cast<std::uint8_t>(encode(c, ch) >> 8);
    }
    void sample16(std::uint8_t* s, std::uint32_t ch, std::uint32_t g) const {
        std::uint16_t v;
        std::memcpy(&v, s, 2);
        v = static_cast<std::uint16_t>(encode(gained(linearOf16(inv, inv.channel(ch), v), g), ch));
        std::memcpy(s, &v, 2);
    }
    // `count` pixels of `samples` samples starting at p, every `step` bytes.
    void pixels(std::uint8_t* p, std::size_t count, std::size_t step, std::uint16_t samples, std::uint16_t depth,
                std::uint32_t g) const {
        if (depth == 8) {
            for (std::size_t i = 0; i < count; ++i, p += step)
                for (std::uint32_t c = 0; c < samples; ++c) sample8(p + c, samples == 1 ? 0 : c, g);
        } else {
            for (std::size_t i = 0; i < count; ++i, p += step)
                for (std::uint32_t c = 0; c < samples; ++c) sample16(p + 2 * c, samples == 1 ? 0 : c, g);
        }
    }
};

void MapToTableResolution(double tableResolution, std::uint32_t imageResolution, std::int64_t first, TableMapping& m);
// The band correction of both generations, the gain tables read at `tableResolution`.
std::int32_t CorrectBand(const tagRUZE_IMAGE_INFO* image, void* destination, const void* source,
                         const tagRUZE_IMAGE_INFO* band, const void* gamma, const tagRUZE_GAMMA_INFO* gammaInfo,
                         tagRUZE_INFODATA* context, double tableResolution);

}  // namespace ruze
