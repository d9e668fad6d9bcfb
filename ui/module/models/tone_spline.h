// The user's tone-curve points turned into lookup tables: a natural cubic spline through three or
// more usable points, Newton's polynomial (a constant or a line) through one or two.
//
// Points with v < 0 are empty slots; a later point with an h already taken is dropped (an interval
// of zero width has no slope); at most kToneCurveSlots points are read. No usable point gives the
// identity. Entries are clamped to the table, and nothing is written outside it, whatever h holds.
#pragma once

#include <cstdint>

#include "ui/module/models/crop_info.h"

extern "C" {

// 256 bytes for 8-bit data and for drawing.
void SplineCalc(std::uint8_t* table, const TagPoint* points, int count) noexcept;
// 65536 values for 16-bit data: x and y scaled by 257, so that 255 becomes 65535.
void SplineCalc16(std::uint16_t* table, const TagPoint* points, int count) noexcept;

}  // extern "C"

// One calculation: borrows the caller's table and points, owns nothing.
class CSpline {
public:
    CSpline() noexcept {}
    ~CSpline() {}
    void Reset() noexcept {}

    void CalculateGraph(std::uint8_t* table, const TagPoint* points, int count) noexcept;
    void CalculateGraph16(std::uint16_t* table, const TagPoint* points, int count) noexcept;

    // Collects the usable points in rising h; returns their number.
    int SortXYTable() noexcept;
    void MakeSplineTable() noexcept;
    double GetSpline(double x) const noexcept;
    void CalcSplineGraph() noexcept;
    void CalcSplineGraph16() noexcept;
    void MakeNewtonTable() noexcept;
    double GetNewton(double x) const noexcept;
    void CalcNewtonGraph() noexcept;
    void CalcNewtonGraph16() noexcept;

private:
    // Entries from .. to - 1, those between the first and the last point.
    struct Run {
        std::int32_t from, to;
    };
    // Fills the entries before the first point and from the last one on; returns the run between.
    template <typename Entry>
    Run fillEnds(Entry* table, std::int64_t size) const noexcept;
    template <typename Entry>
    void splineRun(Entry* table, Run run, double limit) const noexcept;
    template <typename Entry>
    void lineRun(Entry* table, Run run, double limit) const noexcept;
    double splineAt(double x) const noexcept;
    double newtonAt(double x) const noexcept;
    void identity8() noexcept;
    void identity16() noexcept;
    void scale16() noexcept;

    std::uint8_t* table_ = nullptr;
    const TagPoint* points_ = nullptr;
    int count_ = 0;
    std::uint16_t* table16_ = nullptr;

    int n_ = 0;
    double x_[kToneCurveSlots] = {};
    double y_[kToneCurveSlots] = {};
    double c_[kToneCurveSlots] = {};  // second derivatives / 6, or divided differences
    double s_[kToneCurveSlots] = {};  // interval slopes of the spline
};
