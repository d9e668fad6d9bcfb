// Generation-0 analysis and band correction: the older sibling of generation 1, run on the whole
// reduced page at the parameter resolution. It shares the linear copy, the gain profiles, the slopes
// and the layout choice, and makes one gain table for the axis the shading runs along.
#include <new>

#include "filters/book_shadow/ruze_generation1.h"

namespace ruze {

// Finds the shading of a book page on the whole image and turns it into a gain per column or line,
// which the band correction then applies. RuZE_Analyze_06 makes the linear copy and its similarity
// map, DetectShadows06 measures both axes and picks one, and StoreSideRanges06 turns that axis's
// layout into gutter, left and right ranges. The results live in the context, so one context must
// go through analysis, RuZE_Correction_06 and finally RuZE_Terminate_06. A gain of 256 leaves a
// sample's linear value as it is.
void StoreSideRanges06(const RuZEShadowLayout& L, tagRUZE_SIDE_RANGES& r, const tagRUZE_PARAMETER& p) {
    r = tagRUZE_SIDE_RANGES{};
    r.axis = L.axis;
    const auto n = static_cast<std::int64_t>(L.length);
    const RuZEShadowSlope &a = L.member[kFirstHalf], &b = L.member[kSecondHalf];
    const RuZEShadowSlope &e1 = L.member[kLeftEdge], &e2 = L.member[kRightEdge];
    bool useLeft = L.has(kLeftEdge), useRight = L.has(kRightEdge);
    const auto limit = static_cast<std::int64_t>(p.stepLimits[3]);
    auto leftFromE1 = [&] {
        if (useLeft && e1.start <= limit) {
            r.leftStart = 0, r.leftEnd = e1.end;
            r.flags |= kFoundLeftEdge;
        }
    };
    if (L.has(kFirstHalf) && L.has(kSecondHalf)) {
        // c names the clearly stronger half: 2 the first, 1 the second, 0 when they are balanced.
        // With halfBalance 0.5, maxima 4.0 and 1.5 give 2, as 4.0 * 0.5 = 2.0 > 1.5; 3.0 and 4.0
        // give 0, as 3.0 is not below 2.0.
        int c = 0;
        if (a.maximum > b.maximum && a.maximum * p.halfBalance > b.maximum)
            c = 2;
        else if (b.maximum > a.maximum && a.maximum < b.maximum * p.halfBalance)
            c = 1;
        const auto edge = static_cast<std::int64_t>(p.gutterEdgeDistance);
        const bool nearStart = a.start <= edge;
        enum { kGutter, kLeft, kRight } taken = kGutter;
        // A lopsided pair becomes an edge only near that edge of the page. For n = 300 and edge
        // 30, b.end = 280 leaves 19 positions, so c = 2 gives a right edge; b.end = 180 leaves 119
        // and the same c stays a gutter.
        if (n - b.end - 1 > edge) {
            if (nearStart && c == 1) taken = kLeft;
        } else if ((!nearStart || b.maximum < a.maximum) && c == 2) {
            taken = kRight;
        } else if (nearStart && b.maximum >= a.maximum && c == 1) {
            taken = kLeft;
        }
        if (taken == kLeft) {
            r.leftStart = 0, r.leftEnd = b.end;
            r.flags |= kFoundLeftEdge;
            // The pair now holds the left range; the left-edge member must not overwrite it below.
            useLeft = false;
        } else if (taken == kRight) {
            r.rightStart = a.start, r.rightEnd = static_cast<std::int32_t>(n - 1);
            r.flags |= kFoundRightEdge;
            // The pair's right edge ends the look: only the left edge may still be taken.
            leftFromE1();
            return;
        } else {
            r.gutterStart = a.start, r.gutterEnd = b.end;
            r.flags |= kFoundGutter;
        }
    }
    leftFromE1();
    if (useRight && n - e2.end - 1 <= limit) {
        r.rightStart = e2.start, r.rightEnd = static_cast<std::int32_t>(n - 1);
        r.flags |= kFoundRightEdge;
    }
}

namespace {

// Each side is measured, then marked in place, then laid out. Both sides go back to the caller
// because BuildCorrectionTable06 reads them again. Way 1, no shadow on either axis, stores no
// ranges.
void DetectShadows06(const LinearImage& im, tagRUZE_DATA& d, tagSIDE& columns, tagSIDE& rows,
                     const tagRUZE_PARAMETER& p) {
    RuZEShadowLayout byColumns, byRows;
    MeasureColumnGains(im, p, columns);
    MarkShadowRuns06(columns, p);
    ChooseShadowLayout(columns, byColumns, p);
    MeasureRowGains(im, p, rows);
    MarkShadowRuns06(rows, p);
    ChooseShadowLayout(rows, byRows, p);
    d.way = ChooseWay(byColumns, byRows);
    // Only the chosen axis is stored; with no flag found its table stays at 256.
    if (d.way == 2)
        StoreSideRanges06(byColumns, d.column_ranges, p);
    else if (d.way == 3)
        StoreSideRanges06(byRows, d.row_ranges, p);
}

}  // namespace

std::int32_t RuZE_Analyze_06(const void* image, const tagRUZE_IMAGE_INFO* info, const void* gamma,
                             const tagRUZE_GAMMA_INFO* gammaInfo, std::uint16_t level, tagRUZE_AREA_INFO* area,
                             tagRUZE_INFODATA* context) {
    if (!context) return kRuZEBadArgument;
    if (context->state != kInitialised) return kRuZEOutOfOrder;
    if (const std::int32_t r = Check_Arguments(image, info, *context, gamma, gammaInfo, level, area, true); r != 0)
        return r;
    const tagRUZE_PARAMETER& p = context->parameter;
    tagRUZE_DATA& d = context->data;
    InverseTone inverse;
    LinearImage im;
    tagSIDE columns, rows;
    try {
        // Unity gain for every column and line, so an axis that is not chosen changes nothing.
        d.column_gutter_table.assign(info->width, 256);
        d.row_gutter_table.assign(info->height, 256);
    } catch (const std::bad_alloc&) {
        FreeGainTables(d);
        return kRuZENoMemory;
    }
    // The tables stay allocated, unfilled, until the handle is released.
    if (!ToneTableRises(gamma, *gammaInfo)) return kRuZEToneTableNotRising;
    try {
        if (!InvertGammaTable(gamma, *gammaInfo, inverse)) throw std::bad_alloc();
        if (!MakeLinearCopy(image, *info, tagRUZE_OPERATIONS2{0, 0, info->width, info->height}, inverse, im)) {
            FreeGainTables(d);
            return kRuZENoMemory;
        }
        MakeSimilarityMap(im, p.luminanceTolerance, p.chromaTolerance);
        d.width = static_cast<std::int32_t>(info->width);
        d.height = static_cast<std::int32_t>(info->height);
        DetectShadows06(im, d, columns, rows, p);
        BuildCorrectionTable06(im, d, columns, rows, p, level);
    } catch (const std::bad_alloc&) {
        FreeGainTables(d);
        // DetectShadows06 may have set the way before the table build ran out of memory; it must
        // not point at tables just freed.
        d.way = 0;
        return kRuZENoMemory;
    }
    FillAreaBoxes(d, info->width, info->height, *area);
    return kRuZESuccess;
}

// A null context is tested here because the resolution argument is read before CorrectBand sees
// the pointer.
std::int32_t RuZE_Correction_06(const tagRUZE_IMAGE_INFO* image, void* destination, const void* source,
                                const tagRUZE_IMAGE_INFO* band, const void* gamma, const tagRUZE_GAMMA_INFO* gammaInfo,
                                tagRUZE_INFODATA* context) {
    // Generation 0 reads its tables at the parameter block's resolution.
    return CorrectBand(image, destination, source, band, gamma, gammaInfo, context,
                       context ? context->parameter.resolution : 0);
}

void RuZE_Terminate_06(tagRUZE_INFODATA* context) {
    if (!context) return;
    FreeGainTables(context->data);
    context->data.way = 0, context->data.width = context->data.height = 0;
    context->state = 0;
    // Last, since the lines above still use the context; the caller's handle is dead afterwards.
    deleteContext(context);
}

}  // namespace ruze
