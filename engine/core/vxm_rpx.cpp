/*
 * Sorts a picture into a scene class from its region statistics, then estimates the illuminant's
 * temperature and colour cast from a preview lifted through a tone curve. The steps share one
 * VXMContext: classification reads sceneStats and fills rpx, and the colour step reads that class,
 * its margin, the strength and the face colours, so it has to run second. In the colour step the
 * corrected preview also supplies the mapped face and cell colours that the estimation starts
 * from. The estimation narrows the pixels to gray and skin candidates, tries a fixed grid of
 * channel gains and offsets on them, and averages the illuminants whose reference colours they
 * match.
 */
#include "engine/core/vxm_rpx.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "engine/core/vxm_modules.h"
#include "engine/core/vxm_scene.h"
#include "engine/data/vxm_data.h"

namespace vxm {

namespace {

// Groups 0 to 2 are read elsewhere here as R, G, B and groups 3 to 5 as Y, Cb, Cr, so ids 9, 10
// and 11 select Y, Cb and Cr. Any id without a case falls to group 0 instead of failing.
const VXMStatGroup& GroupOf(const VXMRegionStats& r, int32_t statId) {
    switch (statId) {
    case 1: return r.groups[1];
    case 2: return r.groups[2];
    case 9: return r.groups[3];
    case 10: return r.groups[4];
    case 11: return r.groups[5];
    default: return r.groups[0];
    }
}

// Distances are cut to whole numbers, which makes ties common: squared sums 17 and 24 both give 4.
// Callers that compare such distances therefore depend on which candidate comes first.
int32_t TruncSqrt(double v) { return static_cast<int32_t>(CheckedSqrt(v)); }

}  // namespace

// ---- Scene classification.

void RpxFaceSizeShare(VXMSceneStats& s) {
    // Zero is also the answer for a picture without faces or without a size, so it is stored
    // before the early returns.
    s.faceSizeShare = 0;
    if (s.faceCount <= 0) return;
    int32_t longest = 0;
    for (int32_t i = 0; i < std::min(s.faceCount, 10); ++i) {
        // The corners are x, y pairs; the distance runs from the first point to the fourth, and
        // the longest one among at most ten faces counts.
        const int16_t* c = s.faces[i].corners;
        const double dx = c[6] - c[0], dy = c[7] - c[1];
        longest = std::max(longest, TruncSqrt(dx * dx + dy * dy));
    }
    const double w = s.width, h = s.height;
    const int32_t diagonal = TruncSqrt(w * w + h * h);
    if (diagonal <= 0) return;
    // Percent of the picture's diagonal, capped at 100. In a 640 x 480 picture the diagonal is
    // 800, so a face measuring 90 by 120 has length 150 and gives 150 * 100 / 800 = 18.
    s.faceSizeShare = diagonal < longest ? 100 : static_cast<int32_t>(static_cast<int64_t>(longest) * 100 / diagonal);
}

// Expresses each feature of the set as a percentage, so that differently scaled statistics weigh
// alike in the distance to a prototype. It writes featureCount bytes without knowing the buffer's
// size; the caller has to check that they fit.
void RpxFeatureVector(const VXMRegionStats& region, const VXMSceneStats& stats, const RpxPrototypeSet& set,
                      uint8_t* vector) {
    for (int32_t f = 0; f < set.featureCount; ++f) {
        const int32_t id = set.statId[static_cast<size_t>(f)];
        const int32_t kind = set.kind[static_cast<size_t>(f)];
        int64_t v = 0;
        if (kind == 13) {
            // The two face features come from the whole picture's statistics even when the region
            // is a cell, so all 36 cells of a picture get the same value for them.
            v = stats.faceCount >= 1 ? 100 : 0;
        } else if (kind == 14) {
            v = stats.faceSizeShare;
        } else if (kind == 19) {
            v = (static_cast<int64_t>(region.highlightY) * 100 + 127) / 255;
        } else {
            const VXMStatGroup& g = GroupOf(region, id);
            // Cb and Cr statistics are signed around 0; adding 128 moves them into 0..255 before
            // scaling. A Cb mean of -28 becomes 100, then (100 * 100 + 127) / 255 = 39.
            const int64_t o = (id == 10 || id == 11) ? 128 : 0;
            const int64_t s = id == 14 ? 1 : 255;
            // Kind 18 is the spread between maximum and minimum; the offset would cancel in the
            // difference, so it is left out. Otherwise kind 2 takes the mean, kind 1 the minimum
            // and the rest the maximum.
            if (kind == 18)
                v = ((static_cast<int64_t>(g.max) - g.min) * 100 + s / 2) / s;
            else
                v = ((o + (kind == 2 ? g.mean : kind == 1 ? g.min : g.max)) * 100 + s / 2) / s;
        }
        // The low byte is stored without a clamp; percentages from 0 to 100 pass through
        // unchanged.
        vector[f] = static_cast<uint8_t>(v & 0xFF);
    }
}

namespace {

// The nearest prototype, among those of another class than `skipClass` when it is given.
void Nearest(const RpxPrototypeSet& set, const uint8_t* vector, int32_t skipClass, int32_t& index, int32_t& distance) {
    // These starting values are also the result when no prototype qualifies. With 32 features in
    // 0..100 the largest possible distance is 565, so 1000 lies beyond any real match.
    index = 0;
    distance = 1000;
    const size_t f = static_cast<size_t>(set.featureCount);
    for (int32_t p = 0; p < set.prototypeCount; ++p) {
        // Class 0 stands for "skip nothing", so a class numbered 0 cannot be excluded.
        if (skipClass != 0 && set.classes[static_cast<size_t>(p)] == skipClass) continue;
        const uint8_t* proto = set.prototypes.data() + f * static_cast<size_t>(p);
        int32_t sum = 0;
        for (size_t k = 0; k < f; ++k) {
            const int32_t d = static_cast<int32_t>(vector[k]) - proto[k];
            sum += d * d;
        }
        const int32_t dist = TruncSqrt(sum);
        // The strict comparison keeps the first of equally distant prototypes, so their order in
        // the set decides ties.
        if (dist < distance) {
            distance = dist;
            index = p;
        }
    }
}

}  // namespace

// Finds the nearest prototype and then the nearest one of a different class, so the confidence
// measures how clearly the class won and not how closely two prototypes of the same class lie
// together.
void RpxClassify(const RpxPrototypeSet& set, const uint8_t* vector, RpxClassifyResult& r) {
    r = {};
    r.prototypeCount = set.prototypeCount;
    // The result is read from classes and weights at index 0 even when nothing matched, so an
    // empty set has to stop here.
    if (set.prototypeCount <= 0) Raise(kVXMComputation);
    int32_t d1, d2;
    Nearest(set, vector, 0, r.nearest, d1);
    r.nearestClass = set.classes[static_cast<size_t>(r.nearest)];
    r.nearestWeight = set.weights[static_cast<size_t>(r.nearest)];
    Nearest(set, vector, r.nearestClass, r.second, d2);
    r.secondClass = set.classes[static_cast<size_t>(r.second)];
    r.secondWeight = set.weights[static_cast<size_t>(r.second)];
    // The reported distances are averaged over the features, while the confidence below uses the
    // undivided ones, which keep more precision.
    r.nearestDistance = set.featureCount ? d1 / set.featureCount : 0;
    r.secondDistance = set.featureCount ? d2 / set.featureCount : 0;
    // An exact match is fully certain. Otherwise the confidence falls to 0 as the rival class
    // comes as close as the winner: distances 20 and 60 give 100 - 4000 / 80 = 50. The first
    // search covers every prototype, so d1 is at most d2 and the result stays within 0..100.
    if (d1 == 0)
        r.confidence = 100;
    else
        r.confidence = d1 + d2 == 0 ? 0 : 100 - (d1 * 200) / (d1 + d2);
}

// Classes 2 and 3 are the forms of 4 and 5 for pictures with faces. The nearest class is moved to
// the form that agrees with the face count, whichever prototype it came from.
int32_t RpxWholeImageClass(const VXMSceneStats& stats, const RpxClassifyResult& r) {
    const int32_t c = r.nearestClass;
    if (stats.faceCount <= 0) {
        if (c == 2) return 4;
        if (c == 3) return 5;
        // Class 1 is not kept without a face; the runner-up class decides between 4 and 5.
        if (c == 1) return (r.secondClass == 2 || r.secondClass == 4) ? 4 : 5;
        return c;
    }
    return c == 4 ? 2 : c == 5 ? 3 : c;
}

// Each cell votes for its class with weight times confidence; classes other than 1, 4, 5 and 6 add
// nothing. From the four sums come the winning class, its margin over the runner-up, a strength
// and the cell that stands for the subject.
RpxGridResult RpxGridVote(const RpxCellVote cells[36]) {
    int64_t s1 = 0, s4 = 0, s5 = 0, s6 = 0;
    for (int32_t k = 0; k < 36; ++k) {
        const int64_t v = static_cast<int64_t>(cells[k].weight) * cells[k].confidence;
        switch (cells[k].cellClass) {
        case 1: s1 += v; break;
        case 4: s4 += v; break;
        case 5: s5 += v; break;
        case 6: s6 += v; break;
        default: break;
        }
    }
    RpxGridResult g{0, 0, 0, 0};
    int64_t w, runnerUp;
    // Class 1 has to beat the other sums outright. Among the rest a tie goes to 5 first and then
    // to 4, so a grid without any votes comes out as class 5 with margin 0.
    if (s1 > std::max({s4, s5, s6})) {
        g.gridClass = 1, w = s1, runnerUp = std::max({s4, s5, s6});
    } else if (s5 >= s4 && s5 >= s6) {
        g.gridClass = 5, w = s5, runnerUp = std::max({s1, s4, s6});
    } else if (s4 >= s6) {
        g.gridClass = 4, w = s4, runnerUp = std::max({s1, s5, s6});
    } else {
        g.gridClass = 6, w = s6, runnerUp = std::max({s1, s4, s5});
    }
    // The same scale as the cell confidence: sums of 300 and 100 give 100 - 20000 / 400 = 50.
    g.margin = (w == 0 || w + runnerUp == 0) ? 0 : static_cast<int32_t>(100 - (runnerUp * 200) / (w + runnerUp));
    int64_t strength = 0;
    if (g.gridClass != 1) {
        // Classes 4 and 6 share one scale: class 4 covers 0 to 50 and class 6 the part from 50 to
        // 100, rising with the share of class 6 votes. Sums s4 = 200 and s6 = 100 give 25. With
        // non-negative votes class 4 wins only when s4 is above 0, because all-zero sums go to
        // class 5, so the division has a divisor.
        if (g.gridClass == 4)
            strength = s6 * 50 / s4;
        else if (g.gridClass == 6)
            strength = s6 <= 0 ? 100 : 100 - s4 * 50 / s6;
        else
            strength = s5 <= 0 ? 100 : std::min<int64_t>((s4 + s6) * 100 / s5, 100);
        // The subject cell: the darkest cell that is not of class 5, or the one nearest the mean of
        // the dark ones when some are dark.
        int32_t darkest = -1, darkSum = 0, darkCount = 0;
        for (int32_t k = 0; k < 36; ++k) {
            if (cells[k].cellClass == 5) continue;
            const int32_t y = cells[k].summary.v[0];
            if (darkest < 0 || y < cells[darkest].summary.v[0]) darkest = k;
            if (y <= 99) darkSum += y, ++darkCount;
        }
        // When all cells are of class 5 there is no subject, and the selected cell stays 0.
        if (darkest >= 0) {
            g.selectedCell = darkest;
            if (darkCount > 0) {
                // Taking the cell nearest the mean keeps one very dark cell from standing for the
                // subject: dark levels 40, 60 and 90 have the mean 63, so the cell with 60 is
                // chosen instead of the one with 40.
                const int32_t m = darkSum / darkCount;
                int32_t best = -1;
                for (int32_t k = 0; k < 36; ++k) {
                    if (cells[k].cellClass == 5) continue;
                    const int32_t d = std::abs(cells[k].summary.v[0] - m);
                    if (best < 0 || d < std::abs(cells[best].summary.v[0] - m)) best = k;
                }
                // A darkest cell was found, so at least one cell passes the class test above and
                // best is a valid index.
                g.selectedCell = best;
            }
        }
    }
    const int64_t total = s1 + s4 + s5 + s6;
    // Votes for class 1 fade the strength out: with no share it is kept whole, at 10 percent it is
    // halved, and from 20 percent on it is 0. A strength of 80 with a share of 5 becomes 15 * 80 /
    // 20 = 60.
    if (total > 0 && s1 * 100 / total < 21)
        strength = (20 - s1 * 100 / total) * strength / 20;
    else
        strength = 0;
    g.strength = static_cast<int32_t>(strength);
    return g;
}

// Classifies the picture as a whole and each of its 36 cells, lets the cells vote, and writes the
// outcome to context.rpx. The two prototype sets may have different feature counts; one vector
// buffer serves both.
void RpxMakeSceneParamWith(VXMContext& context, const RpxPrototypeSet& whole, const RpxPrototypeSet& cell) {
    VXMSceneStats& stats = context.sceneStats;
    VXMRpxParam& p = context.rpx;
    RpxGuardSceneMake(context, [&] {
        // The vector below holds 32 features, and RpxFeatureVector has no limit of its own.
        if (whole.featureCount > 32 || cell.featureCount > 32) Raise(kVXMComputation);
        // This has to come before the first feature vector, because feature kind 14 reads the
        // share it stores.
        RpxFaceSizeShare(stats);
        uint8_t vector[32];
        RpxClassifyResult wholeResult;
        RpxFeatureVector(stats.whole, stats, whole, vector);
        RpxClassify(whole, vector, wholeResult);
        const int32_t wholeClass = RpxWholeImageClass(stats, wholeResult);
        RpxCellVote votes[36];
        for (int32_t k = 0; k < 36; ++k) {
            const VXMRegionStats& c = stats.cells[k];
            RpxClassifyResult r;
            RpxFeatureVector(c, stats, cell, vector);
            RpxClassify(cell, vector, r);
            votes[k].cellClass = r.nearestClass;
            votes[k].weight = r.nearestWeight;
            votes[k].confidence = r.confidence;
            // The order matters: the grid vote reads element 0 as the cell's Y, and elements 0 to
            // 2 become the subject colour. After the Y, Cb, Cr means come those of R, G, B, then
            // the highlight level and the ranges of Y, Cb and Cr.
            votes[k].summary = {{c.groups[3].mean, c.groups[4].mean, c.groups[5].mean, c.groups[0].mean,
                                 c.groups[1].mean, c.groups[2].mean, c.highlightY, c.groups[3].max - c.groups[3].min,
                                 c.groups[4].max - c.groups[4].min, c.groups[5].max - c.groups[5].min}};
        }
        const RpxGridResult grid = RpxGridVote(votes);
        for (int32_t k = 0; k < 36; ++k) p.cellClass[k] = votes[k].cellClass;
        // An almost entirely neutral picture gets class 10 whatever the cells voted, and
        // RpxLimitDrcStrength later gives that class no strength. The vote itself stays readable
        // in gridClass.
        p.sceneClass = stats.neutralShare > 97 ? 10 : grid.gridClass;
        p.classMargin = grid.margin;
        // The count is limited before it serves as loop bound, and later steps read the face
        // colours up to this stored count.
        p.faceCount = static_cast<int16_t>(std::clamp(stats.faceCount, 0, 10));
        for (int32_t i = 0; i < p.faceCount; ++i) {
            p.faceColor[i][0] = static_cast<int16_t>(stats.faces[i].meanY);
            p.faceColor[i][1] = static_cast<int16_t>(stats.faces[i].meanCb);
            p.faceColor[i][2] = static_cast<int16_t>(stats.faces[i].meanCr);
        }
        p.wholeClass = wholeClass;
        p.wholeConfidence = wholeResult.confidence;
        p.gridClass = grid.gridClass;
        p.gridMargin = grid.margin;
        p.drcStrength = grid.strength;
        // For grid class 1 no subject cell is searched for, so the colour is then that of cell 0.
        const RpxCellSummary& sel = votes[grid.selectedCell].summary;
        for (int32_t k = 0; k < 3; ++k) p.subjectColor[k] = static_cast<int16_t>(sel.v[k]);
    });
}

// Fetches the two prototype sets from the data file and hands them on. The lookup is guarded
// separately: if the guard absorbs a failure, the pointers are still null and the classification
// is not started.
void RpxMakeSceneParam(VXMContext* context) {
    if (!context) Raise(kVXMBadArgument);
    const RpxPrototypeSet* whole = nullptr;
    const RpxPrototypeSet* cell = nullptr;
    RpxGuardSceneMake(*context, [&] {
        if (!context->dataFile) Raise(kVXMComputation);
        whole = &context->dataFile->WholePrototypes();
        cell = &context->dataFile->CellPrototypes();
    });
    if (whole && cell) RpxMakeSceneParamWith(*context, *whole, *cell);
}

// ---- Capture fields, strength limits and the corrected preview.

void RpxCaptureFields(VXMContext& c) {
    VXMStatusWords& s = c.status;
    const VXMExifInfo& e = c.exif;
    // Only Exif versions 2.20 to 2.99 in mode 1 are used for the capture tags; for all other
    // pictures the fields come from the analysis alone.
    if (s.rpxMode == 1 && e.exifVersion > 219 && e.exifVersion < 300) {
        const uint32_t type = e.sceneCaptureType;
        if (type > 3) {
            s.rpxClass = c.rpx.sceneClass;
            s.rpxClassConfidence = c.rpx.classMargin;
        } else {
            // Exif scene types standard, landscape, portrait and night map to classes 0, 5, 1 and
            // 4 with full confidence. Larger values carry no usable type and leave the decision to
            // the analysed class.
            constexpr int32_t classes[4] = {0, 5, 1, 4};
            s.rpxClass = classes[type];
            s.rpxClassConfidence = 100;
        }
        // A non-zero value makes RpxMakeColorParam leave out the matching step, so a tag outside
        // its known range counts as 0 and the step still runs.
        s.rpxSkipDrc = e.exposureMode <= 2 ? static_cast<int32_t>(e.exposureMode) : 0;
        s.rpxSkipColor = e.whiteBalance <= 1 ? static_cast<int32_t>(e.whiteBalance) : 0;
        const VXMRational& q = e.sceneRational;
        // The ratio is cut to a whole number, 7 / 2 giving 3; a zero term gives 0 and avoids the
        // division.
        s.rpxMetaRatio = (q.numerator > 0 && q.denominator > 0) ? static_cast<int32_t>(q.numerator / q.denominator) : 0;
        // Exif marks a fired flash in the lowest bit, so the entries are all odd; an odd value
        // that is not listed, such as 3, does not count as fired.
        constexpr uint32_t fired[] = {1, 5, 7, 9, 13, 15, 25, 29, 31, 65, 69, 71, 73, 77, 79, 89, 93, 95};
        s.rpxFlashFired = std::find(std::begin(fired), std::end(fired), e.flash) != std::end(fired) ? 1 : 0;
        return;
    }
    s.rpxSkipColor = s.rpxSkipDrc = s.rpxFlashFired = s.rpxMetaRatio = 0;
    s.rpxClassConfidence = c.rpx.classMargin;
    // Without usable tags the analysed class is reported only when it won by a margin above 30; a
    // weaker win is reported as class 0, with its margin still stored.
    s.rpxClass = c.rpx.classMargin > 30 ? c.rpx.sceneClass : 0;
}

// Gives the level to which a face of level v is raised, with k as the percentage of the lift
// applied. The pieces join at 40 (both give 100) and at 160, from where on the level is unchanged.
// Level 100 has the target 130, so k = 50 gives 115.
uint16_t RpxFaceLiftTarget(uint16_t v, uint16_t k) {
    const double t = v < 40 ? v * 1.25 + 50 : v <= 160 ? v * 0.5 + 80 : v;
    const double r = v + (t - v) * k / 100.0;
    return static_cast<uint16_t>(static_cast<int32_t>(r < 0 ? r - 0.5 : r + 0.5));
}

// Returns the strongest mean chroma among the cells. Squares are compared and one root is taken at
// the end. The sceneStats pointer has to be set first, which RpxMakeColorParam does before it asks
// for the limit.
int32_t RpxMaxCellChroma(const VXMRpxParam& p) {
    if (!p.sceneStats) Raise(kVXMBadArgument);
    int32_t best = 0;
    for (const VXMRegionStats& c : p.sceneStats->cells) {
        const int32_t cb = c.groups[4].mean, cr = c.groups[5].mean;
        best = std::max(best, cb * cb + cr * cr);
    }
    return best == 0 ? 0 : TruncSqrt(best);
}

// Replaces the strength with a limited one, in the order faces, scene class, chroma. The result
// overwrites the input, so a second call would limit an already limited value.
void RpxLimitDrcStrength(VXMRpxParam& p, int32_t mode) {
    int32_t s = p.drcStrength;
    if (s < 0 || s > 100 || mode == 1 || mode == 2) {
        p.drcStrength = 0;
        return;
    }
    // Faces override the grid's strength: 100 if at least one face is below level 160, where the
    // lift target exceeds the level, and otherwise 0.
    if (p.faceCount >= 1) {
        s = 0;
        for (int32_t i = 0; i < std::min<int32_t>(p.faceCount, 10); ++i) {
            const auto y = static_cast<uint16_t>(p.faceColor[i][0]);
            if (RpxFaceLiftTarget(y, 100) > y) s = 100;
        }
    }
    // Small strengths are dropped altogether: class 4 needs at least 9 and class 5 at least 46.
    // Classes 1 and 6 pass unchanged, and the remaining classes get none.
    switch (p.sceneClass) {
    case 4: s = s >= 9 ? s : 0; break;
    case 5: s = s >= 46 ? s : 0; break;
    case 1:
    case 6: break;
    default: s = 0;
    }
    const uint32_t c = static_cast<uint32_t>(RpxMaxCellChroma(p));
    // Colourful pictures get less: full strength up to chroma 49, none from 121, and a straight
    // fall between. Chroma 85 gives 100 - 3500 / 70 = 50, so a strength of 80 becomes 40. The
    // middle case starts at chroma 50, so the unsigned subtraction cannot wrap.
    const uint32_t f = c <= 49 ? 100 : c >= 121 ? 0 : 100 - (c * 100 - 5000) / 70;
    p.drcStrength = static_cast<int32_t>(f) * s / 100;
}

int32_t RpxHueAngle(int32_t x, int32_t y) { return HueAngleDeg(x, y); }

// Builds a table whose index and values are both levels times 256. A linear gain first brings the
// picture's highlight up, then a bend in two straight pieces lifts the subject to level 130 if the
// gain alone leaves it at or below that.
std::vector<int32_t> RpxToneCurve(const VXMContext& c) {
    const VXMRpxParam& p = c.rpx;
    const int32_t h = c.sceneStats.whole.highlightY;
    // A picture whose analysis failed has no highlight to gain from.
    if (h <= 0) Raise(kVXMComputation);
    // Gain and offset are whole numbers chosen so that h lands exactly on big. Highlight 100 gives
    // gain 2 and offset 45, hence 2 * 100 + 45 = 245. From 245 upward the gain is 1 and the offset
    // 0, which changes nothing.
    const int32_t big = std::max(h, 245);
    const int32_t g = big / h;
    const int32_t o = big - h * g;
    int32_t level;
    if (p.faceCount > 0) {
        // The darkest face sets the level to lift. Without faces it is the subject cell's Y for
        // class 6, and 130 for the other classes.
        level = 255;
        for (int32_t i = 0; i < std::min<int32_t>(p.faceCount, 10); ++i)
            level = std::min<int32_t>(level, p.faceColor[i][0]);
    } else {
        level = p.sceneClass == 6 ? p.subjectColor[0] : 130;
    }
    // The subject's level after the gain. Both pieces of the bend meet at s with the value 130,
    // and the upper one ends at 255. With s = 65, an input of 65 gives 130 and an input of 160
    // gives 192.5. The lower piece is entered only for x below s, so s is above 0 there.
    const double s = static_cast<double>(g) * level + o;
    std::vector<int32_t> curve(65536);
    for (int32_t i = 0; i < 65536; ++i) {
        const double x = std::clamp(i / 256.0 * g + o, 0.0, 255.0);
        double out;
        if (s > 130)
            out = x;
        else if (x < s)
            out = x * 130 / s;
        else
            out = x * 125 / (255 - s) + 255 - 255 * 125 / (255 - s);
        // Values end at 255 * 256 = 65280, so a table entry divided by 256 stays within the 8-bit
        // range.
        curve[static_cast<size_t>(i)] = static_cast<int32_t>(std::clamp(out, 0.0, 255.0) * 256 + 0.5);
    }
    return curve;
}

// Maps one colour in place, with Cb and Cr centred on 0. For the colour's hue the cusp tables give
// the largest chroma cc and its lightness lc, which form a triangle with black and white. The
// curve acts fully on grays and less toward the cusp, and the new level is then fitted to the
// triangle and the chroma raised to go with it.
void RpxToneMapYcc(const RpxToneTables& t, double& y0, double& cb, double& cr) {
    // Indexes computed from the triangle can leave the table, so they are clamped before the
    // lookup.
    auto entry = [&](double index) {
        return static_cast<double>(t.curve[static_cast<size_t>(std::clamp(index, 0.0, 65535.0))]);
    };
    auto rnd = [](double v) { return v < 0 ? std::ceil(v - 0.5) : std::floor(v + 0.5); };
    const double yt = entry(std::trunc(256 * y0)) / 256;
    // Where the curve would darken the colour, its level is taken directly and the chroma is left
    // as it is.
    if (y0 > yt) {
        y0 = yt;
        return;
    }
    const double ch = std::sqrt(cb * cb + cr * cr);
    // Chroma is multiplied by 4 before the cut to whole numbers, so quarter steps still count in
    // the hue of weak colours.
    const int32_t h = RpxHueAngle(static_cast<int32_t>(4 * cb), static_cast<int32_t>(4 * cr));
    const double cc = t.cuspChroma[static_cast<size_t>(h)], lc = t.cuspLightness[static_cast<size_t>(h)];
    // The lower and upper sides of the triangle at this chroma: the lines from black and from
    // white to the cusp.
    const double llo = lc / cc * ch;
    const double lhi = (lc - 255) / cc * ch + 255;
    // The two sides go through the same mixture as the colour: the curve's value at chroma 0, the
    // unchanged level at chroma cc.
    const double mhi = (ch * 256 * lhi + entry(rnd(256 * lhi)) * (cc - ch)) / cc / 256;
    const double mlo = (ch * 256 * llo + entry(rnd(256 * llo)) * (cc - ch)) / cc / 256;
    const double tv = entry(std::trunc(256 * y0 + 0.5));
    // Colours near the cusp would hardly be lifted, so the unlifted part may lag at most 25 levels
    // (6400 / 256) behind the curve. For level 60 lifted to 100 the base becomes 75; at half the
    // cusp's chroma the result is 87.5.
    const double base = tv - 256 * y0 > 6400 ? tv - 6400 : 256 * y0;
    const double ym = (base * ch + (cc - ch) * tv) / cc / 256;
    double lo = std::min(mlo, (lhi + llo) / 2);
    const double hi = std::min(lhi + 0.2 * (lhi - llo), mhi);
    double yn = ym;
    // The level keeps its relative place between the mapped sides while these are moved to lo and
    // hi. If the sides nearly coincide there is no usable ratio, and ym stands.
    if (mhi - mlo > 0.001) {
        const double r = (ym - mlo) / (mhi - mlo);
        yn = hi * r + (1 - r) * lo;
    }
    const double yOut = std::clamp(yn, 0.0, 255.0);
    lo = std::clamp(lo, 0.0, 255.0);
    const double lcp = lc >= lo ? lo : lc;
    const double c1 = std::clamp(lcp * cc / lc, 0.0, cc);
    const double s = std::min(2 * ch, c1);
    const double d = ch - s;
    double gain = 1;
    if (std::fabs(d) > 0.001) {
        // The line from (s, lcp) to (ch, hi) tells which chroma belongs to the new level; divided
        // by ch it is the gain. A nearly level line or a colour almost without chroma would give a
        // meaningless quotient, so the gain then stays 1.
        const double k = (hi - lcp) / d;
        if (std::fabs(k) > 0.001 && ch > 0.001) gain = std::max(1.0, (yn - (lcp - s * k)) / k / ch);
    }
    const double m = std::fabs(y0) > 0.001 ? yOut / y0 * 0.4 + 0.6 : 1;
    gain = std::max(gain, m);
    y0 = yOut;
    if (gain > 1) cb *= gain, cr *= gain;
}

namespace {

// One colour through the curve: the new level and the chroma factor m = Y' / Y x 0.4 + 0.6 (1 for
// Y 0, where the ratio has no value).
double MappedLevel(const RpxToneTables& t, double y, double cb, double cr, double& m) {
    double yy = y, b = cb, r = cr;
    // The chroma from the mapping is dropped; callers scale the original chroma by m instead.
    // Unlike the mapping's own gain, m can fall below 1: level 100 mapped to 80 gives 0.92.
    RpxToneMapYcc(t, yy, b, r);
    m = y != 0 ? yy / y * 0.4 + 0.6 : 1;
    return yy;
}

uint8_t ClampByte(double v) { return static_cast<uint8_t>(std::clamp(v, 0.0, 255.0)); }

}  // namespace

// Writes the tone-mapped copy of ycc to corrected and puts the face and cell colours through the
// same mapping, so that the estimation compares them with pixels treated alike.
void RpxCorrectPreview(const VXMImage_RGB24& ycc, VXMImage_RGB24& corrected, VXMContext& c,
                       std::span<const double> cuspChroma, std::span<const double> cuspLightness) {
    // The hue angle indexes both tables directly, and entries 0 to 360 have to exist.
    if (cuspChroma.size() < 361 || cuspLightness.size() < 361) Raise(kVXMComputation);
    const std::vector<int32_t> curve = RpxToneCurve(c);
    const RpxToneTables t{cuspChroma, cuspLightness, curve.data()};
    CopyImage(ycc, corrected);
    // A photo repeats its colours: each mapping is kept in a direct-mapped cache of the last
    // colour seen at its slot (the mapping is a pure function of the colour, so a hit is exact).
    constexpr uint32_t kSlots = 1u << 16;
    // Keys of real colours use 24 bits, so this filling value matches none of them and marks a
    // slot as empty.
    std::vector<uint32_t> keys(kSlots, 0xFFFFFFFFu);
    std::vector<uint8_t> values(3 * static_cast<size_t>(kSlots));
    for (int32_t y = 0; y < corrected.height; ++y) {
        uint8_t* px = corrected.Row(y);
        for (int32_t x = 0; x < corrected.width; ++x, px += 3) {
            const uint32_t key = static_cast<uint32_t>(px[0]) << 16 | static_cast<uint32_t>(px[1]) << 8 | px[2];
            // The product wraps at 32 bits and its upper 16 bits pick one of the 65536 slots. Two
            // colours that share a slot replace each other, which costs a new computation but does
            // not alter the result.
            const size_t slot = (key * 2654435761u) >> 16;
            uint8_t* out = values.data() + 3 * slot;
            if (keys[slot] != key) {
                keys[slot] = key;
                const double yv = px[0], cb = px[1] - 128.0, cr = px[2] - 128.0;
                double m;
                const double yn = MappedLevel(t, yv, cb, cr, m);
                out[0] = ClampByte(std::trunc(yn + 0.5));
                // For level 0 there is no ratio of new to old level, so the pixel becomes neutral.
                if (px[0] == 0) {
                    out[1] = out[2] = 128;
                } else {
                    out[1] = ClampByte(std::trunc(cb * m + 0.5) + 128);
                    out[2] = ClampByte(std::trunc(cr * m + 0.5) + 128);
                }
            }
            px[0] = out[0], px[1] = out[1], px[2] = out[2];
        }
    }
    // Like the pixel path, but the results stay as integers without a clamp and with Cb and Cr
    // centred on 0, the form in which the estimation reads them.
    auto mapped = [&](double yv, double cb, double cr, int32_t* to) {
        double m;
        const double yn = MappedLevel(t, yv, cb, cr, m);
        to[0] = static_cast<int32_t>(std::trunc(yn + 0.5));
        to[1] = static_cast<int32_t>(std::trunc(cb * m + 0.5));
        to[2] = static_cast<int32_t>(std::trunc(cr * m + 0.5));
    };
    for (int32_t i = 0; i < std::min<int32_t>(c.rpx.faceCount, 10); ++i) {
        int32_t colour[3];
        mapped(c.rpx.faceColor[i][0], c.rpx.faceColor[i][1], c.rpx.faceColor[i][2], colour);
        // Each face appends one Y, Cb, Cr triple. RpxEstimateColor takes a non-empty vector to
        // mean that there are faces.
        c.rpxFaceColors.insert(c.rpxFaceColors.end(), colour, colour + 3);
    }
    for (int32_t k = 0; k < 36; ++k) {
        const VXMRegionStats& cell = c.sceneStats.cells[k];
        mapped(std::clamp(cell.highlightY, 0, 255), cell.highlightCb, cell.highlightCr, c.further.rpxCellColors[k]);
    }
}

// Runs the colour step in a fixed order: capture fields, strength limit, preview correction,
// estimation. The capture fields come first because their skip flags decide whether the later
// parts run.
void RpxMakeColorParam(const VXMImage_RGB24* rgb, const VXMImage_RGB24* ycc, VXMContext* context) {
    if (!context || !rgb || !ycc || !ycc->pixels) Raise(kVXMBadArgument);
    VXMContext& c = *context;
    try {
        try {
            // RpxMaxCellChroma raises an error without this pointer, so it is set before the
            // strength is limited. It points into the same context and holds only while that
            // object stays in place.
            c.rpx.sceneStats = &c.sceneStats;
            RpxCaptureFields(c);
            if (c.status.rpxSkipDrc == 0) {
                RpxLimitDrcStrength(c.rpx, 0);
                c.status.drcLevel() = static_cast<uint32_t>(c.rpx.drcStrength);
            } else {
                c.status.drcLevel() = 0;
            }
            if (c.status.rpxSkipColor == 0) {
                if (!c.dataFile) Raise(kVXMComputation);
                VXMImageYCC24 corrected;
                VXMImageRGB24 correctedRgb;
                RpxCorrectPreview(*ycc, corrected, c, c.dataFile->CuspChroma(), c.dataFile->CuspLightness());
                ConvertYCCToRGB(corrected, correctedRgb);
                RpxEstimateColor(correctedRgb, corrected, c);
            }
        } catch (const std::bad_alloc&) {
            // Raised inside the outer try, so running out of memory reaches the same test for soft
            // codes as other failures.
            Raise(kVXMNoMemory);
        }
    } catch (const VXMException& e) {
        // A soft failure does not reach the caller: the Exif data is reset, the level set to 0 and
        // the temperature to 10000. Other codes are passed on unchanged.
        if (!IsSoftCode(e.code())) throw;
        c.exif = VXMExifInfo::Unset();
        c.status.drcLevel() = 0;
        c.further.colorTemperature = 10000;
    } catch (...) {
        Raise(kVXMOther);
    }
}

// ---- Illuminant and colour-cast estimation.

namespace {

// Cb, Cr points of white from warm light (low Cb, high Cr) through neutral to cool light.
constexpr double kWhiteLocus[7][2] = {
    {-32.17, 25.8}, {-19.0053, 15.40767}, {-5.83098, 5.029829}, {0, 0}, {5, -6}, {13, -18}, {21, -30}};

struct Rgb3 {
    int32_t r, g, b;
};
struct Ycc3 {
    int32_t y, cb, cr;
};

// Chroma is centred on 0, and each component is cut toward zero.
Ycc3 YccOf(double r, double g, double b) {
    return {static_cast<int32_t>(0.299 * r + 0.587 * g + 0.114 * b),
            static_cast<int32_t>(-0.1687 * r - 0.3312 * g + 0.5 * b),
            static_cast<int32_t>(0.5 * r - 0.4187 * g - 0.0813 * b)};
}

// The channels are not clamped, so strong colours can lie below 0 or above 255.
Rgb3 RgbOf(int32_t y, int32_t cb, int32_t cr) {
    return {static_cast<int32_t>(y + 1.401978 * cr), static_cast<int32_t>(y - 0.34412 * cb - 0.71411 * cr),
            static_cast<int32_t>(y + 1.771973 * cb)};
}

// Writes six values, Y, Cb, Cr and then R, G, B; the gain search takes its skin point from the
// last three.
void StoreColour(int32_t* to, int32_t y, int32_t cb, int32_t cr) {
    const Rgb3 c = RgbOf(y, cb, cr);
    const int32_t v[6] = {y, cb, cr, c.r, c.g, c.b};
    std::copy(v, v + 6, to);
}

double Distance(double ax, double ay, double bx, double by) { return std::hypot(ax - bx, ay - by); }

// The colour of one candidate: each channel (g x v + o) >> 10, toward minus infinity.
inline void Transform(const int32_t g[3], const int32_t o[3], int32_t r, int32_t gr, int32_t b, int32_t out[3]) {
    // Gains and offsets are in units of 1/1024. Gain 962 with offset -1232 takes 100 to (96200 -
    // 1232) >> 10 = 92.
    out[0] = (g[0] * r + o[0]) >> 10;
    out[1] = (g[1] * gr + o[1]) >> 10;
    out[2] = (g[2] * b + o[2]) >> 10;
}

// The two reference colours act as the foci of an ellipsoid in RGB space, and a colour matches
// when it lies inside.
struct RefPair {
    double a[3], b[3];  // rounded
    int32_t radius;     // rounded up from the unrounded pair's distance
    int64_t reach2;     // (radius + 1)^2: beyond it from either end no colour can pass
};

// The table is laid out by row, then six illuminants, then three channels: row 19 with illuminant
// 2 starts at (19 * 6 + 2) * 3 = 348. The table's length is not checked here.
RefPair Pair(std::span<const double> table, int32_t brightRow, int32_t darkRow, int32_t illuminant) {
    RefPair p{};
    double d2 = 0;
    for (int32_t c = 0; c < 3; ++c) {
        const double a =
            table[(static_cast<size_t>(brightRow) * 6 + static_cast<size_t>(illuminant)) * 3 + static_cast<size_t>(c)];
        const double b =
            table[(static_cast<size_t>(darkRow) * 6 + static_cast<size_t>(illuminant)) * 3 + static_cast<size_t>(c)];
        p.a[c] = std::trunc(a + 0.5);
        p.b[c] = std::trunc(b + 0.5);
        d2 += (a - b) * (a - b);
    }
    p.radius = static_cast<int32_t>(std::ceil(std::sqrt(std::trunc(d2))));
    p.reach2 = static_cast<int64_t>(p.radius + 1) * (p.radius + 1);
    return p;
}

// trunc(|X - A|) + trunc(|X - B|) below radius + 1.
inline bool Within(const RefPair& p, const int32_t x[3]) {
    double da = 0, db = 0;
    for (int32_t c = 0; c < 3; ++c) {
        da += (x[c] - p.a[c]) * (x[c] - p.a[c]);
        db += (x[c] - p.b[c]) * (x[c] - p.b[c]);
    }
    // One distance of radius + 1 or more already fails the sum, so most colours are rejected
    // without a square root. With radius 10, distances 4.9 and 6.8 count as 4 + 6 and pass.
    if (da >= static_cast<double>(p.reach2) || db >= static_cast<double>(p.reach2)) return false;
    return std::trunc(std::sqrt(da)) + std::trunc(std::sqrt(db)) < p.radius + 1;
}

}  // namespace

// Measures how far a colour lies from the white locus: the sum of its distances to the two nearest
// points, less the distance between those points. On the segment joining them this excess is 0.
double RpxLocusFactor(int32_t cb, int32_t cr) {
    double d[7];
    int32_t index[7];
    for (int32_t i = 0; i < 7; ++i) {
        d[i] = Distance(cb, cr, kWhiteLocus[i][0], kWhiteLocus[i][1]);
        index[i] = i;
    }
    for (int32_t i = 0; i < 6; ++i)
        for (int32_t j = i + 1; j < 7; ++j)
            if (d[i] > d[j]) {
                // The point numbers move with their distances, because the two nearest points are
                // looked up afterwards.
                std::swap(d[i], d[j]);
                std::swap(index[i], index[j]);
            }
    return RpxLocusFactorOfExcess(d[0] + d[1] -
                                  Distance(kWhiteLocus[index[0]][0], kWhiteLocus[index[0]][1], kWhiteLocus[index[1]][0],
                                           kWhiteLocus[index[1]][1]));
}

// Full weight up to an excess of 5, none beyond 15, and a straight fall between: 10 gives 0.5.
double RpxLocusFactorOfExcess(double e) {
    if (e < 5) return 1;
    if (e > 15) return 0;
    return 1 - (e - 5) * 0.1;
}

// Only the length of the skin chroma counts, not its direction. The three constants are the
// distances from neutral of (-43.8029, 41.89957), (-17, 22) and (0.256888, 10.7845), the warm,
// middle and cool anchors that RpxSkinLocusCase works with.
RpxSkinSegment RpxSkinLocusSegment(int32_t skinCb, int32_t skinCr) {
    const double r0 = std::sqrt(static_cast<double>(skinCb) * skinCb + static_cast<double>(skinCr) * skinCr);
    const int32_t e1 = static_cast<int32_t>(std::fabs(60.61574065038635 - r0));
    const int32_t e2 = static_cast<int32_t>(std::fabs(27.80287754891569 - r0));
    const int32_t e3 = static_cast<int32_t>(std::fabs(10.787559116618736 - r0));
    return RpxSkinLocusCase(e1, e2, e3);
}

// Picks the nearest anchor and a segment from it toward its neighbour, along with the illuminants
// worth trying there. Ties go to warm first and then to cool. The length gets 5 added, so a
// segment shrunk to a point still accepts colours around it.
RpxSkinSegment RpxSkinLocusCase(int32_t e1, int32_t e2, int32_t e3) {
    // Gives 0 at the chosen anchor and 1 halfway to the neighbour; when both distances are 0 the
    // share is 0.
    auto share = [](int32_t a, int32_t b) { return a + b == 0 ? 0.0 : 2.0 * a / (a + b); };
    RpxSkinSegment s{};
    if (e1 <= e2 && e1 <= e3) {
        s.which = RpxSkinCase::kWarm;
        s.q = share(e1, e2);
        // The end moves from the warm anchor at q = 0 to the middle one at q = 1. Distances 5 and
        // 15 give q = 0.5 and the end (-30, 31).
        s.p2[0] = static_cast<int32_t>(s.q * 26.8029 - 43.8029);
        s.p2[1] = static_cast<int32_t>(s.q * -19.89957 + 41.89957);
        s.cellScore = true;
        s.firstIlluminant = 0, s.illuminantCount = 3;
        s.p1[0] = -43, s.p1[1] = 41;
    } else if (e3 <= e2) {
        s.which = RpxSkinCase::kCool;
        s.q = share(e3, e2);
        s.p2[0] = static_cast<int32_t>(s.q * -17.256888 + 0.256888);
        s.p2[1] = static_cast<int32_t>(s.q * 11.2155 + 10.7845);
        s.firstIlluminant = 3, s.illuminantCount = 3;
        s.p1[0] = 0, s.p1[1] = 10;
    } else {
        s.which = RpxSkinCase::kMiddle;
        s.p1[0] = -17, s.p1[1] = 22;
        // From the middle the segment runs toward the nearer neighbour, cool or warm. The
        // illuminants follow: 3 and 4 on the cool side, 2 and 3 on the warm side.
        if (e1 >= e3) {
            s.q = share(e2, e3);
            s.p2[0] = static_cast<int32_t>(s.q * 17.256888 - 17);
            s.p2[1] = static_cast<int32_t>(s.q * -11.2155 + 22);
            s.firstIlluminant = 3, s.illuminantCount = 2;
        } else {
            s.q = share(e2, e1);
            s.p2[0] = static_cast<int32_t>(s.q * -26.8029 - 17);
            s.p2[1] = static_cast<int32_t>(s.q * 19.89957 + 22);
            s.cellScore = true;
            s.firstIlluminant = 2, s.illuminantCount = 2;
        }
    }
    // The temperature fallback reads the case's own share, kept in q for warm and cool.
    s.length = static_cast<int32_t>(Distance(s.p1[0], s.p1[1], s.p2[0], s.p2[1])) + 5;
    return s;
}

// Illuminant i stands for 3000 + 1000 * i kelvin, and the result is their mean weighted by score:
// 30 for illuminant 2 and 10 for illuminant 3 give 5250. If no gain setting was accepted, the skin
// segment supplies an estimate when there are faces, and otherwise 5500 is used.
int32_t RpxTemperature(const double acc[6], int64_t accepted, bool withFaces, const RpxSkinSegment& s) {
    double t;
    if (accepted > 0) {
        double num = 0, den = 0;
        for (int32_t i = 0; i < 6; ++i) num += (3 + i) * acc[i], den += acc[i];
        t = den > 0 ? 1000 * num / den : 5500;
    } else if (!withFaces || s.which == RpxSkinCase::kMiddle) {
        t = 5500;
    } else if (s.which == RpxSkinCase::kWarm) {
        // Warm skin gives 3000 at its anchor, rising to 4250 halfway to the middle; the cool case
        // falls from 8000 to 6750 in the same way.
        t = s.q * 4250 + (1 - s.q) * 3000;
    } else {
        t = s.q * 6750 + (1 - s.q) * 8000;
    }
    return static_cast<int32_t>(t + 0.5);
}

// Averages the histogram over a 7 x 7 window whose low corner is (cb0, cr0). It returns false for
// an empty window and then leaves cb and cr as they were.
bool RpxWindowMean(const uint32_t* hist, int32_t cb0, int32_t cr0, int32_t& cb, int32_t& cr) {
    // A window starting below the Cb range is moved to its edge, whereas Cr rows outside the range
    // are skipped: cb0 = -140 reads -128..-122, but cr0 = -131 reads only -128..-125.
    cb0 = std::clamp(cb0, -128, 127);
    int64_t n = 0, sumCb = 0, sumCr = 0;
    for (int32_t r = cr0; r <= cr0 + 6; ++r) {
        if (r < -128 || r > 127) continue;
        for (int32_t b = cb0; b <= cb0 + 6; ++b) {
            if (b > 127) continue;
            const uint32_t count = hist[static_cast<size_t>(r + 128) * 256 + static_cast<size_t>(b + 128)];
            n += count, sumCb += static_cast<int64_t>(b) * count, sumCr += static_cast<int64_t>(r) * count;
        }
    }
    if (n == 0) return false;
    cb = static_cast<int32_t>(sumCb / n);
    cr = static_cast<int32_t>(sumCr / n);
    return true;
}

RpxColourList::RpxColourList() : index_(64 * 64 * 64, -1) {}

// Colours are merged in steps of 4 per channel, and the 18-bit key finds an earlier entry without
// a search. (201, 66, 35) is kept as (200, 64, 32), and the list stays in order of first
// appearance.
void RpxColourList::Add(uint8_t r, uint8_t g, uint8_t b) {
    const int32_t key = (r >> 2) << 12 | (g >> 2) << 6 | (b >> 2);
    int32_t& at = index_[static_cast<size_t>(key)];
    if (at >= 0) {
        ++list_[static_cast<size_t>(at)].count;
        return;
    }
    at = static_cast<int32_t>(list_.size());
    list_.push_back({r & ~3, g & ~3, b & ~3, 1});
}

// Produces the same entries, counts and order as RpxColourList::Add, but by scanning the list for
// each colour.
void RpxAddColourLinear(std::vector<RpxColourCount>& list, uint8_t r, uint8_t g, uint8_t b) {
    const int32_t qr = r & ~3, qg = g & ~3, qb = b & ~3;
    for (RpxColourCount& c : list)
        if (c.r == qr && c.g == qg && c.b == qb) {
            ++c.count;
            return;
        }
    list.push_back({qr, qg, qb, 1});
}

// Averages the chroma of the bright cells. The weight rises from 0 at lo to 1 at the brightest
// cell: with a brightest level of 230 and a darkest of 90, lo is 180 and a cell at 205 weighs 0.5.
void RpxCellWhite(const VXMContext& c, int32_t& y, int32_t& cb, int32_t& cr) {
    const int32_t(*cells)[3] = c.further.rpxCellColors;
    int32_t big = cells[0][0], small = cells[0][0];
    for (int32_t k = 1; k < 36; ++k) big = std::max(big, cells[k][0]), small = std::min(small, cells[k][0]);
    const int32_t lo = std::max(big - 50, small);
    double sw = 0, sb = 0, sr = 0;
    for (int32_t k = 0; k < 36; ++k) {
        const int32_t v = cells[k][0];
        // The test against big comes first: in a flat picture lo equals big, and the division
        // would have no divisor.
        const double w = v >= big ? 1 : v <= lo ? 0 : static_cast<double>(v - lo) / (big - lo);
        sw += w, sb += w * cells[k][1], sr += w * cells[k][2];
    }
    y = big;
    if (sw <= 0.1) {
        cb = cr = 0;
        return;
    }
    cb = static_cast<int32_t>(sb / sw + 0.5);
    cr = static_cast<int32_t>(sr / sw + 0.5);
}

// Looks for bluish cells with little variation in brightness and lowers the score by half their
// summed level, down to 0 from a sum of 200. Two such cells of level 60 give 100 - 60 = 40.
void RpxCellScore(VXMContext& c) {
    int32_t sum = 0;
    for (const VXMRegionStats& cell : c.sceneStats.cells) {
        const int32_t r = cell.groups[0].mean, g = cell.groups[1].mean, b = cell.groups[2].mean;
        if (b >= r && b >= g && cell.groups[3].variance <= 99) sum += cell.groups[3].mean;
    }
    c.further.rpxCellScore = 100 - std::min(sum, 200) / 2;
}

namespace {

// Per-level statistics of the YCbCr image and its Cb/Cr histogram.
struct RpxLevelStats {
    // The chroma means are whole numbers centred on 0. The histogram's rows are Cr and its columns
    // Cb, both as raw bytes, which is the layout RpxWindowMean reads.
    int64_t count[256] = {};
    int64_t meanCb[256] = {}, meanCr[256] = {};
    std::vector<uint32_t> hist = std::vector<uint32_t>(65536, 0);
    int64_t pixels = 0;
};

// The white point, the faces' mean colour and the cast strength.
struct RpxWhitePoint {
    // Without faces the cast is not computed and keeps its 0.
    int32_t fCb = 0, fCr = 0, wY = 0, wCb = 0, wCr = 0, cast = 0;
};

// The gray and skin targets in the Cb/Cr plane.
struct RpxTargets {
    int32_t gCb = 0, gCr = 0, sCb = 0, sCr = 0;
};

struct RpxSkinSums {
    int64_t y = 0, cb = 0, cr = 0, n = 0;
};

// The helpers return 0 for success or a marker of 10000, 20000 or 30000, which is stored in place
// of a temperature and tells which stage found nothing.
void RpxEstimateFailed(VXMFurtherResults& out, int32_t temperature) {
    out.colorTemperature = temperature;
    out.rpxCastStrength = 0;
}

void RpxCollectLevels(const VXMImage_RGB24& ycc, RpxLevelStats& L) {
    int64_t sumCb[256] = {}, sumCr[256] = {};
    for (int32_t y = 0; y < ycc.height; ++y) {
        const uint8_t* px = ycc.Row(y);
        for (int32_t x = 0; x < ycc.width; ++x, px += 3) {
            ++L.count[px[0]];
            sumCb[px[0]] += px[1] - 128;
            sumCr[px[0]] += px[2] - 128;
            ++L.hist[static_cast<size_t>(px[2]) * 256 + px[1]];
        }
    }
    L.pixels = static_cast<int64_t>(ycc.width) * ycc.height;
    for (int32_t l = 0; l < 256; ++l)
        if (L.count[l]) L.meanCb[l] = sumCb[l] / L.count[l], L.meanCr[l] = sumCr[l] / L.count[l];
}

// With faces: the brightest 1 % of levels bluer and less red than the faces; 10000 when none is.
int32_t RpxFaceWhitePoint(const VXMContext& c, const RpxLevelStats& L, RpxWhitePoint& w) {
    // The caller uses this path only with at least one face colour, so the divisions below have a
    // divisor.
    const size_t entries = c.rpxFaceColors.size() / 3;
    int64_t sb = 0, sr = 0;
    for (size_t i = 0; i < entries; ++i) sb += c.rpxFaceColors[3 * i + 1], sr += c.rpxFaceColors[3 * i + 2];
    w.fCb = static_cast<int32_t>(sb / static_cast<int64_t>(entries));
    w.fCr = static_cast<int32_t>(sr / static_cast<int64_t>(entries));
    w.cast = 100;
    int64_t total = 0, taken = 0, ly = 0, lb = 0, lr = 0;
    const int64_t stop = static_cast<int64_t>(0.01 * static_cast<double>(L.pixels));
    // Level 255 is left out. The limit counts all pixels passed, not just those taken, and the
    // level that crosses it is still included; for 307200 pixels the walk ends once more than 3072
    // have been seen.
    for (int32_t l = 254; l >= 0; --l) {
        if (!L.count[l]) continue;
        total += L.count[l];
        if (L.meanCb[l] > w.fCb && L.meanCr[l] < w.fCr) {
            taken += L.count[l];
            ly += l * L.count[l], lb += L.meanCb[l] * L.count[l], lr += L.meanCr[l] * L.count[l];
        }
        if (total > stop) break;
    }
    if (taken == 0) return 10000;
    w.wY = static_cast<int32_t>(ly / taken);
    w.wCb = static_cast<int32_t>(lb / taken);
    w.wCr = static_cast<int32_t>(lr / taken);
    const double d = Distance(w.wCb, w.wCr, w.fCb, w.fCr);
    // The cast grows with the chroma distance between white and faces, from 0 up to 100 at a
    // distance of 15; a distance of 10 gives 66.
    w.cast = d <= 15 ? static_cast<int32_t>(d * 6.666666666666667) : 100;
    return 0;
}

// Without faces: the cells' white, pulled onto the white locus.
void RpxCellWhitePoint(const VXMContext& c, RpxWhitePoint& w) {
    RpxCellWhite(c, w.wY, w.wCb, w.wCr);
    const double f = RpxLocusFactor(w.wCb, w.wCr);
    // The pull is a scaling toward neutral: a white near the locus keeps its chroma, and one far
    // from it becomes pure gray.
    w.wCb = static_cast<int32_t>(w.wCb * f);
    w.wCr = static_cast<int32_t>(w.wCr * f);
}

// The target the faces or the white point do not give is a histogram window's mean: 20000 or
// 30000 when that window is empty.
int32_t RpxGraySkinTargets(bool faces, const RpxLevelStats& L, const RpxWhitePoint& w, RpxTargets& t) {
    // The faces fix the skin target, and gray is sought at higher Cb and lower Cr. Without faces
    // the white point fixes gray, and skin is sought in the opposite direction.
    if (faces) {
        t.sCb = w.fCb, t.sCr = w.fCr;
        return RpxWindowMean(L.hist.data(), w.fCb + 14, w.fCr - 25, t.gCb, t.gCr) ? 0 : 20000;
    }
    t.gCb = w.wCb, t.gCr = w.wCr;
    return RpxWindowMean(L.hist.data(), w.wCb - 20, w.wCr + 19, t.sCb, t.sCr) ? 0 : 30000;
}

// 128 for gray candidates, 255 for skin candidates, with the skin candidates' sums.
void RpxMaskCandidates(const VXMImage_RGB24& ycc, const RpxTargets& t, VXMImageY8& mask, RpxSkinSums& skin) {
    mask.Create(ycc.width, ycc.height);
    for (int32_t y = 0; y < ycc.height; ++y) {
        const uint8_t* px = ycc.Row(y);
        uint8_t* m = mask.Row(y);
        for (int32_t x = 0; x < ycc.width; ++x, px += 3) {
            const int32_t cb = px[1] - 128, cr = px[2] - 128;
            const int32_t dg = (cb - t.gCb) * (cb - t.gCb) + (cr - t.gCr) * (cr - t.gCr);
            const int32_t ds = (cb - t.sCb) * (cb - t.sCb) + (cr - t.sCr) * (cr - t.sCr);
            // Gray is tested first, so a pixel close to both targets counts as gray. Both tests
            // accept squared distances up to 24, that is, less than 5 away.
            if (dg < 25) {
                m[x] = 128;
            } else if (ds > 24) {
                m[x] = 0;
            } else {
                m[x] = 255;
                skin.y += px[0], skin.cb += cb, skin.cr += cr, ++skin.n;
            }
        }
    }
}

// The first face's colour, or the skin candidates' mean (30000 without any).
int32_t RpxSkinPoint(const VXMContext& c, bool faces, const RpxSkinSums& skin, RpxTargets& t, int32_t (&p)[3]) {
    if (faces) {
        p[0] = c.rpxFaceColors[0], p[1] = c.rpxFaceColors[1], p[2] = c.rpxFaceColors[2];
        // The skin target changes from the mean of the faces to the first face only after the mask
        // was made, so the mask uses the mean and the locus segment the first face.
        t.sCb = p[1], t.sCr = p[2];
        return 0;
    }
    // No skin pixel: no skin point to search gains for; an estimate failure like an empty window.
    if (skin.n == 0) return 30000;
    p[0] = static_cast<int32_t>(skin.y / skin.n);
    p[1] = static_cast<int32_t>(skin.cb / skin.n);
    p[2] = static_cast<int32_t>(skin.cr / skin.n);
    return 0;
}

// The mask was made from the YCbCr image but picks pixels of the RGB one, so both need the same
// size; RpxEstimateColor checks that beforehand.
void RpxCandidateColours(const VXMImage_RGB24& rgb, const VXMImageY8& mask, RpxColourList& grayList,
                         RpxColourList& skinList) {
    for (int32_t y = 0; y < rgb.height; ++y) {
        const uint8_t* px = rgb.Row(y);
        const uint8_t* m = mask.Row(y);
        for (int32_t x = 0; x < rgb.width; ++x, px += 3) {
            if (m[x] == 128)
                grayList.Add(px[0], px[1], px[2]);
            else if (m[x] == 255)
                skinList.Add(px[0], px[1], px[2]);
        }
    }
}

// What the gain search reads: the reference pairs, the candidates and the skin point.
struct RpxGainSearch {
    // The lists and the segment are held by reference and have to outlive the search. Scores and
    // the number of accepted settings build up over all the calls of RpxScoreGains.
    RefPair ab[6], cd[6];
    const RpxColourList& grayList;
    const RpxColourList& skinList;
    const RpxSkinSegment& seg;
    Rgb3 skinRgb;
    int32_t pY;
    double acc[6] = {};
    int64_t accepted = 0;
};

// The fixed rows need 360 values in the gray table and 1260 in the skin table.
void RpxReferencePairs(std::span<const double> gray, std::span<const double> skin, RpxGainSearch& g) {
    for (int32_t i = 0; i < 6; ++i) {
        g.ab[i] = Pair(gray, 19, 16, i);
        g.cd[i] = Pair(skin, 69, 68, i);
    }
}

// One gain and offset setting: counted when the skin point lands on the skin locus segment and
// some skin candidate then matches a skin reference.
void RpxScoreGains(RpxGainSearch& g, const int32_t gains[3], const int32_t offsets[3]) {
    const RpxSkinSegment& seg = g.seg;
    const int32_t i0 = seg.firstIlluminant, i1 = seg.firstIlluminant + seg.illuminantCount;
    int32_t x[3];
    Transform(gains, offsets, g.skinRgb.r, g.skinRgb.g, g.skinRgb.b, x);
    const Ycc3 t = YccOf(x[0], x[1], x[2]);
    // The cheap test on a single colour comes before the lists. The setting may shift the skin
    // point's Y by at most 60, and its distances to both segment ends may together not exceed the
    // segment's length.
    if (std::abs(t.y - g.pY) >= 61 || static_cast<int32_t>(Distance(t.cb, t.cr, seg.p1[0], seg.p1[1])) +
                                              static_cast<int32_t>(Distance(t.cb, t.cr, seg.p2[0], seg.p2[1])) >
                                          seg.length)
        return;
    // Scores are collected locally first, so a setting without a skin match adds nothing to the
    // totals.
    int64_t s[6] = {};
    bool any = false;
    for (const RpxColourCount& e : g.skinList.colours()) {
        Transform(gains, offsets, e.r, e.g, e.b, x);
        for (int32_t i = i0; i < i1; ++i)
            if (Within(g.cd[i], x)) s[i] += e.count, any = true;
    }
    if (!any) return;
    for (const RpxColourCount& e : g.grayList.colours()) {
        Transform(gains, offsets, e.r, e.g, e.b, x);
        // Entries count with the number of their pixels, so common colours weigh more than rare
        // ones.
        for (int32_t i = i0; i < i1; ++i)
            if (Within(g.ab[i], x)) s[i] += e.count;
    }
    for (int32_t i = 0; i < 6; ++i) g.acc[i] += static_cast<double>(s[i]);
    ++g.accepted;
}

void RpxSearchGains(RpxGainSearch& g) {
    int32_t gains[3], offsets[3];
    for (offsets[2] = -20480; offsets[2] <= 18016; offsets[2] += 4812)
        for (offsets[1] = -20480; offsets[1] <= 18229; offsets[1] += 4301)
            for (offsets[0] = -20480; offsets[0] <= 18016; offsets[0] += 4812)
                for (gains[2] = 102; gains[2] <= 102 + 3 * 492; gains[2] += 492)
                    for (gains[1] = 102; gains[1] <= 102 + 3 * 553; gains[1] += 553)
                        for (gains[0] = 102; gains[0] <= 1822; gains[0] += 430) RpxScoreGains(g, gains, offsets);
}

}  // namespace

// Works in stages, each needing the one before: level statistics, white point, gray and skin
// targets, candidate mask, skin point, gain search. An early failure stores its marker and a zero
// cast, and leaves the colours in the results untouched.
void RpxEstimateColor(const VXMImage_RGB24& rgb, const VXMImage_RGB24& ycc, VXMContext& c) {
    if (!c.dataFile) Raise(kVXMComputation);
    const std::span<const double> grayReference = c.dataFile->GrayReference();
    const std::span<const double> skinReference = c.dataFile->SkinReference();
    if (rgb.width != ycc.width || rgb.height != ycc.height) Raise(kVXMBadArgument);
    VXMFurtherResults& out = c.further;

    RpxLevelStats levels;
    RpxCollectLevels(ycc, levels);

    const bool faces = !c.rpxFaceColors.empty();
    RpxWhitePoint white;
    if (faces) {
        if (const int32_t failed = RpxFaceWhitePoint(c, levels, white)) return RpxEstimateFailed(out, failed);
    } else {
        RpxCellWhitePoint(c, white);
    }

    RpxTargets targets;
    if (const int32_t failed = RpxGraySkinTargets(faces, levels, white, targets)) return RpxEstimateFailed(out, failed);

    VXMImageY8 mask;
    RpxSkinSums skin;
    RpxMaskCandidates(ycc, targets, mask, skin);

    int32_t point[3];
    if (const int32_t failed = RpxSkinPoint(c, faces, skin, targets, point)) return RpxEstimateFailed(out, failed);
    out.rpxCastStrength = white.cast;
    StoreColour(out.rpxWhiteColor, white.wY, white.wCb, white.wCr);
    StoreColour(out.rpxSkinColor, point[0], point[1], point[2]);

    RpxColourList grayList, skinList;
    RpxCandidateColours(rgb, mask, grayList, skinList);

    out.rpxCellScore = 100;
    // Read after RpxSkinPoint, which may have replaced the skin target with the first face's
    // colour.
    const RpxSkinSegment seg = RpxSkinLocusSegment(targets.sCb, targets.sCr);
    // The score keeps its 100 unless the skin lies on the warm side of the locus.
    if (seg.cellScore) RpxCellScore(c);

    RpxGainSearch search{
        {}, {}, grayList, skinList, seg, Rgb3{out.rpxSkinColor[3], out.rpxSkinColor[4], out.rpxSkinColor[5]}, point[0]};
    RpxReferencePairs(grayReference, skinReference, search);
    RpxSearchGains(search);

    out.colorTemperature = RpxTemperature(search.acc, search.accepted, c.sceneStats.faceCount > 0, seg);
}

// ---- The pipeline's steps.

void AnalyseScene(VXMContext& context, const VXMWorkImages& images, VXMFaceArray& vgaFaces) {
    SceneAnalysis(&images.imgRGBVGA, &images.imgYCC, &context, vgaFaces);
}

// Needs the statistics in context.sceneStats.
void MakeRpxParamPart1(VXMContext& context, const VXMWorkImages&) { RpxMakeSceneParam(&context); }

// Comes after part 1, whose class, margin, strength and face colours it reads from the context.
void MakeRpxParamPart2(VXMContext& context, const VXMWorkImages& images) {
    RpxMakeColorParam(&images.imgRGBVGA, &images.imgYCC, &context);
}

}  // namespace vxm
