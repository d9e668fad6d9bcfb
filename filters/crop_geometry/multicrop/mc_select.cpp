// Crop selection: the tightest rectangle per label over an angle sweep, the side refinement against
// the luminance, the overlap removal and the overall box of entry 0.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <new>
#include <numbers>

#include "filters/crop_geometry/multicrop/mc_core.h"

namespace mc {

namespace {

// Turns a label map into crop rectangles. For each label box of sufficient size, Selection sweeps
// a range of angles, pushes four lines against the label's pixels and keeps the rectangle with the
// smallest score. Slanted crops are then refined on the work image, colliding ones are dropped,
// and entry 0 receives the bounds of what was found. Corners run clockwise from the top left
// throughout, and the inward normals depend on that order. SelectedCrops shares its indexes with
// the result entries.
struct Line {
    MC_POINT a, b;
};

// Subtracts in double, so distant int32 coordinates cannot overflow.
double len(MC_POINT a, MC_POINT b) {
    const double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
    return std::sqrt(dx * dx + dy * dy);
}

// The clamp keeps the cast defined for huge values; truncation is towards zero, so -2.5 becomes
// -2.
std::int32_t tr(double v) { return static_cast<std::int32_t>(std::clamp(std::trunc(v), -1e9, 1e9)); }

// Clips the segment to the image; false when nothing of it lies inside.
bool clip(const Line& l, int w, int h, double* x0, double* y0, double* x1, double* y1) {
    // t0 and t1 bound the part of the segment inside the image, as fractions of its length. With w
    // = 100 and a level line from x = -50 to 150, the left border gives t0 = 0.25 and the right
    // one t1 = 0.745, so x runs from 0 to 99.
    double t0 = 0, t1 = 1;
    const double dx = double(l.b.x) - l.a.x, dy = double(l.b.y) - l.a.y;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {double(l.a.x), double(w - 1) - l.a.x, double(l.a.y), double(h - 1) - l.a.y};
    for (int i = 0; i < 4; ++i) {
        // Parallel to this border: the segment is wholly outside it when q is negative, otherwise
        // the border sets no limit.
        if (p[i] == 0) {
            if (q[i] < 0) return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
    }
    if (t0 > t1) return false;
    *x0 = l.a.x + t0 * dx;
    *y0 = l.a.y + t0 * dy;
    *x1 = l.a.x + t1 * dx;
    *y1 = l.a.y + t1 * dy;
    return true;
}

// Tells whether a line crosses at least one pixel of the label. Clipping first keeps the walk no
// longer than the image, however far the line's ends lie outside.
bool touches(const Line& l, const Labels& labels, std::uint16_t lab) {
    double fx0, fy0, fx1, fy1;
    if (!clip(l, labels.width, labels.height, &fx0, &fy0, &fx1, &fy1)) return false;
    int x0 = int(std::lround(fx0)), y0 = int(std::lround(fy0)), x1 = int(std::lround(fx1)), y1 = int(std::lround(fy1));
    const int dx = std::abs(x1 - x0), dy = std::abs(y1 - y0);
    // A visible part shorter than five pixels counts as no contact, even if it lies on the label.
    if (std::max(dx, dy) + 1 < 5) return false;
    const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    // Integer line walk along the major axis, error starting at half the length.
    if (dx >= dy) {
        // With dx = 4 and dy = 1, err starts at 2 and drops below 0 after the third pixel, so y
        // steps once, between the third and fourth.
        int err = dx / 2;
        for (int i = 0, x = x0, y = y0; i <= dx; ++i, x += sx) {
            if (x >= 0 && x < labels.width && y >= 0 && y < labels.height && labels.at(x, y) == lab) return true;
            err -= dy;
            if (err < 0) {
                y += sy;
                err += dx;
            }
        }
    } else {
        int err = dy / 2;
        for (int i = 0, x = x0, y = y0; i <= dy; ++i, y += sy) {
            if (x >= 0 && x < labels.width && y >= 0 && y < labels.height && labels.at(x, y) == lab) return true;
            err -= dx;
            if (err < 0) {
                x += sx;
                err += dy;
            }
        }
    }
    return false;
}

// Slides the line in parallel to the outermost position that still touches the label; step points
// inwards. A touching line backs out until it is clear, then returns one step. With a label
// starting at row 10, a level line at 12 backs out to 9 and ends at 10, and one at 5 moves in to
// 10. The h and limit bounds end the slide when no such position is reached.
void fitLine(Line& l, MC_POINT step, int limit, int h, const Labels& labels, std::uint16_t lab) {
    auto move = [&](int k) {
        l.a.x += k * step.x;
        l.a.y += k * step.y;
        l.b.x += k * step.x;
        l.b.y += k * step.y;
    };
    if (touches(l, labels, lab)) {
        for (int i = 0; i < h && touches(l, labels, lab); ++i) move(-1);
        move(1);
    } else {
        for (int i = 0; i < limit && !touches(l, labels, lab); ++i) move(1);
    }
}

// Crosses the two infinite lines, not just the segments. Parallel lines leave the output point as
// it was.
void intersect(const Line& p, const Line& q, MC_POINT* out) {
    const double x1 = p.a.x, y1 = p.a.y, x2 = p.b.x, y2 = p.b.y;
    const double x3 = q.a.x, y3 = q.a.y, x4 = q.b.x, y4 = q.b.y;
    const double d = (x1 - x2) * (y3 - y4) - (y1 - y2) * (x3 - x4);
    if (d == 0) return;
    const double a = x1 * y2 - y1 * x2, b = x3 * y4 - y3 * x4;
    out->x = tr((a * (x3 - x4) - (x1 - x2) * b) / d);
    out->y = tr((a * (y3 - y4) - (y1 - y2) * b) / d);
}

// Lays four lines through the given corners at angle theta, fits them to the label and writes
// their crossings back. Top and bottom change by t rows per column, the sides by -t columns per
// row. With t = 0.25, p[0] = (40, 20) and w = 300, the top line starts at y = 10 and ends at 85.
void GetRectangle(const Labels& labels, std::uint16_t lab, double theta, MC_POINT p[4]) {
    const double t = std::tan(theta);
    const int w = labels.width, h = labels.height;
    const std::int32_t ty = p[0].y - tr(t * p[0].x);
    Line top{{0, ty}, {w - 1, ty + tr(t * w)}};
    const std::int32_t rx = p[1].x + tr(t * p[1].y);
    Line right{{rx, 0}, {rx - tr(t * h), h - 1}};
    const std::int32_t y2 = p[2].y - tr(t * p[2].x);
    Line bottom{{w - 1, y2 + tr(t * w)}, {0, y2}};
    const std::int32_t x3 = p[3].x + tr(t * p[3].y);
    Line left{{x3 - tr(t * h), h - 1}, {x3, 0}};
    fitLine(top, {0, 1}, h, h, labels, lab);
    fitLine(right, {-1, 0}, w, h, labels, lab);
    fitLine(bottom, {0, -1}, h, h, labels, lab);
    fitLine(left, {1, 0}, w, h, labels, lab);
    // p is both input and output, so the corners may be overwritten only now that all four lines
    // have been built from them.
    intersect(top, left, &p[0]);
    intersect(right, top, &p[1]);
    intersect(bottom, right, &p[2]);
    intersect(left, bottom, &p[3]);
}

void setMinMax(MC_PICTURE_INFO& e) {
    e.min = e.max = e.p[0];
    for (const MC_POINT& q : e.p) {
        e.min.x = std::min(e.min.x, q.x);
        e.min.y = std::min(e.min.y, q.y);
        e.max.x = std::max(e.max.x, q.x);
        e.max.y = std::max(e.max.y, q.y);
    }
}

// Moves the side Pa-Pb by `shift` along its inward normal.
void shiftSide(MC_POINT* pa, MC_POINT* pb, double nx, double ny, int shift) {
    // Adding 0.5 before truncation rounds coordinates from 0 up to the nearest pixel: 10 + 3 * 0.6
    // gives 12.3, stored as 12.
    pa->x = tr(pa->x + shift * nx + 0.5);
    pa->y = tr(pa->y + shift * ny + 0.5);
    pb->x = tr(pb->x + shift * nx + 0.5);
    pb->y = tr(pb->y + shift * ny + 0.5);
}

// Looks inwards from points along the side for the strongest brightness step, lets each point vote
// for a depth and moves the side to the winning depth plus offset. Without a clear winner the
// offset alone applies.
void SlantSnakes(const WorkImage& work, MC_POINT* pa, MC_POINT* pb, int depth, int offset) {
    const double L = len(*pa, *pb);
    if (L <= 0) return;
    // (-uy, ux) points inwards because sides are passed clockwise: the top side has u = (1, 0) and
    // n = (0, 1), which is downwards.
    const double ux = (pb->x - pa->x) / L, uy = (pb->y - pa->y) / L, nx = -uy, ny = ux;
    const int w = work.width, h = work.height;
    if (depth <= 0) {
        shiftSide(pa, pb, nx, ny, offset);
        return;
    }
    auto sample = [&](int t, int s, std::uint32_t* v) {
        const double x = std::trunc(pa->x + ux * t + nx * s + 0.5), y = std::trunc(pa->y + uy * t + ny * s + 0.5);
        // Row 0 and column 0 count as outside here, so they give no sample.
        if (!(x > 0 && x < w && y > 0 && y < h)) return false;
        *v = work.at(int(x), int(y)).c[1];
        return true;
    };
    std::vector<std::uint32_t> histogram;
    try {
        histogram.assign(std::size_t(depth), 0);
    } catch (const std::bad_alloc&) {
        shiftSide(pa, pb, nx, ny, offset);  // no room for the bins: the offset alone
        return;
    }
    const int steps = static_cast<int>(std::min(L, 1e7));
    for (int t = 0; t < steps; ++t) {
        // A point where no step is found keeps 0 and so votes for bin 0.
        int position = 0;
        std::uint32_t o = 0, n = 0, v = 0;
        int s = 0, ns = -1;
        bool haveO = false;
        for (; s <= depth; ++s) {
            if (!sample(t, s, &v)) continue;
            if (!haveO) {
                // Leading zero samples are skipped; the first non-zero one becomes the reference
                // and the next valid one starts the comparison.
                if (v != 0) {
                    o = v;
                    haveO = true;
                }
            } else {
                n = v;
                ns = s;
                break;
            }
        }
        if (ns >= 0) {
            std::uint32_t best = 0;
            for (s = ns; s <= depth; ++s) {
                if (!sample(t, s, &v)) continue;
                // Weighting by the outer value favours bright-to-dark steps: 200 to 100 scores
                // 20000, 100 to 200 only 10000. The conditional avoids wrapping the unsigned
                // difference.
                const std::uint32_t score = (o > v ? o - v : v - o) * o;
                // Strictly greater, so of equal steps the one nearest the side wins. For samples
                // 250, 250, 100 the position is 1, the last pixel before the drop.
                if (score > best) {
                    best = score;
                    position = s - 1;
                }
                o = n;
                n = v;
            }
        }
        if (position >= 0 && position < depth && histogram[position] < 65535) ++histogram[position];
    }
    std::uint64_t sum = 0;
    for (std::uint32_t c : histogram) sum += c;
    int win = -1;
    std::uint32_t highest = 0;
    for (int b = 0; b < depth; ++b) {
        // The first bin above 100 votes wins and ends the loop, even if a deeper bin is taller.
        if (histogram[b] > 100 && histogram[b] > highest) {
            win = b;
            break;
        }
        highest = std::max(highest, histogram[b]);
    }
    int shift = offset;
    // The winner also needs 30 percent of all votes. Bins of 40, 120 and 300 pick the 120, but 120
    // of 460 is 26 percent, so the side moves by the offset alone. A winner implies a non-zero
    // sum.
    if (win >= 0 && double(histogram[win]) / double(sum) >= 0.3) shift = win + offset;
    shiftSide(pa, pb, nx, ny, shift);
}

// Each side is shifted from the original corners, independently of the others. B[i] is corner i
// moved by the side that starts there, A[i] the same corner moved by the side that ends there.
void Snakes_MultiClop(const MC_PARAMETER& p, const WorkImage& work, MC_POINT c[4], unsigned bits) {
    MC_POINT A[4], B[4];
    std::copy(c, c + 4, A);
    std::copy(c, c + 4, B);
    MC_POINT a = c[0], b = c[1];
    SlantSnakes(work, &a, &b, p.t773, p.t777);
    B[0] = a;
    A[1] = b;
    a = c[2], b = c[3];
    SlantSnakes(work, &a, &b, p.t774, p.t778);
    B[2] = a;
    A[3] = b;
    a = c[3], b = c[0];
    SlantSnakes(work, &a, &b, p.t775, p.t779);
    B[3] = a;
    A[0] = b;
    a = c[1], b = c[2];
    SlantSnakes(work, &a, &b, p.t776, p.t780);
    B[1] = a;
    A[2] = b;
    const int w = work.width, h = work.height;
    // Bits 1, 2, 4 and 8 stand for the top, bottom, left and right image edge; a set bit overrides
    // what the refinement found for that side.
    if (bits & 1) A[1].y = B[0].y = 0;
    if (bits & 2) A[3].y = B[2].y = h - 1;
    if (bits & 4) A[0].x = B[3].x = 0;
    if (bits & 8) A[2].x = B[1].x = w - 1;
    // Adds both displacements to the corner. If the top side moves (10, 10) to (10, 12) and the
    // left side moves it to (13, 10), the result is (13, 12).
    for (int i = 0; i < 4; ++i) c[i] = MC_POINT{B[i].x + A[i].x - c[i].x, B[i].y + A[i].y - c[i].y};
}

struct Trim {
    int entry = -1;  // source entry, -1 none
};

// Absolute differences fold all directions into 0 to 90 degrees, so the order of the two points
// does not matter.
double sideAngle(MC_POINT a, MC_POINT b) {
    return std::atan2(std::abs(double(b.y) - a.y), std::abs(double(b.x) - a.x)) * 180.0 / std::numbers::pi;
}

// The weight is 1 at 0 and 90 degrees and falls to 0 at band degrees from either. With a band of
// 10 and largest 6, an angle of 0 gives 6, 5 gives 3 and 45 gives 0.
int trimShift(double alpha, double band, int largest) {
    if (!(band > 0)) return 0;  // a band of 0 has no weights
    double weight = 0;
    if (alpha < band)
        weight = 1 - alpha / band;
    else if (alpha > 90 - band)
        weight = alpha / band - 90 / band + 1;
    return tr(largest * weight + 0.5);
}

}  // namespace

// Bounding box less the four corner triangles, in 64 bits. The diamond (5,0), (10,5), (5,10),
// (0,5) gives 100 - 100 / 2 = 50; an upright rectangle loses nothing.
std::int64_t CalcArea(const MC_POINT p[4]) {
    std::int64_t minx = p[0].x, maxx = p[0].x, miny = p[0].y, maxy = p[0].y, sides = 0;
    for (int i = 0; i < 4; ++i) {
        minx = std::min<std::int64_t>(minx, p[i].x);
        maxx = std::max<std::int64_t>(maxx, p[i].x);
        miny = std::min<std::int64_t>(miny, p[i].y);
        maxy = std::max<std::int64_t>(maxy, p[i].y);
        const MC_POINT &a = p[i], &b = p[(i + 1) % 4];
        sides += std::abs(std::int64_t(b.x) - a.x) * std::abs(std::int64_t(b.y) - a.y);
    }
    return (maxx - minx) * (maxy - miny) - sides / 2;
}

// Projects one crop's corners on the side directions of the other and looks for a gap. Both
// directions are tried, since a gap may show in only one crop's frame. Crops that merely touch do
// not collide, and a zero-length first side counts as separated.
bool collision(const MC_PICTURE_INFO& P, const MC_PICTURE_INFO& Q) {
    auto separated = [](const MC_PICTURE_INFO& f, const MC_PICTURE_INFO& o) {
        const double side1 = len(f.p[0], f.p[1]), side2 = len(f.p[0], f.p[3]);
        if (side1 <= 0) return true;
        const double ux = (f.p[1].x - f.p[0].x) / side1, uy = (f.p[1].y - f.p[0].y) / side1;
        bool allBelow1 = true, allBelow2 = true, noneIn1 = true, noneIn2 = true;
        for (const MC_POINT& q : o.p) {
            const double rx = q.x - f.p[0].x, ry = q.y - f.p[0].y;
            const std::int64_t a = static_cast<std::int64_t>(std::trunc(rx * ux + ry * uy));
            const std::int64_t b = static_cast<std::int64_t>(std::trunc(-rx * uy + ry * ux));
            allBelow1 = allBelow1 && a < 1;
            allBelow2 = allBelow2 && b < 1;
            noneIn1 = noneIn1 && !(a < side1);
            noneIn2 = noneIn2 && !(b < side2);
        }
        return allBelow1 || allBelow2 || noneIn1 || noneIn2;
    };
    return !(separated(P, Q) || separated(Q, P));
}

namespace {

// The crops accepted so far (result entries from 1 on): their fill ratios and labels.
struct SelectedCrops {
    // Indexed like the result entries. count is the next free entry and starts at 1 because entry
    // 0 holds the whole area.
    std::vector<double> fill = std::vector<double>(kMCSearchResultEntries, 0.0);
    std::vector<int> labelOf = std::vector<int>(kMCSearchResultEntries, 0);
    int count = 1;
};

// The tightest rotated rectangle of a label over the angle steps (its area over cos θ), and the
// largest score of the others.
struct AngleFit {
    // M takes the scores that failed to beat the best at their turn: for 100, 120, 90 the best is
    // 90 and M is 120.
    double best = DBL_MAX, M = 0;
    int bestStep = 0;
    bool found = false;
    MC_POINT corners[4];
};

// `scratch` holds each step's rectangle in turn.
AngleFit fitLabelAngle(const MC_PARAMETER& p, const Labels& labels, std::uint16_t lab, MC_POINT scratch[4]) {
    AngleFit fit;
    if (p.t769 < 2) return fit;
    // Covers -45 degrees up to just below 45. With t769 = 90, a runs from -45 to 44 in steps of
    // one degree.
    for (int a = -(p.t769 / 2); a <= p.t769 / 2 - 1; ++a) {
        const double theta = a * std::numbers::pi / 2 / p.t769;
        // The previous step's rectangle supplies the starting corners, so the lines begin close to
        // the label.
        GetRectangle(labels, lab, theta, scratch);
        // Dividing by the cosine makes a slanted rectangle cost more than an upright one of equal
        // area. On a tie the earlier angle stays.
        const double s = double(CalcArea(scratch)) / std::cos(theta);
        if (s < fit.best) {
            fit.best = s;
            fit.bestStep = a;
            fit.found = true;
            std::copy(scratch, scratch + 4, fit.corners);
        } else {
            fit.M = std::max(fit.M, s);
        }
    }
    return fit;
}

// A crop near the top or left edge of a nearly upright fit is drawn to that edge; a slanted
// crop's sides follow the picture's edges.
void snapCropToEdges(const MC_PARAMETER& p, const WorkImage& work, MC_PICTURE_INFO& e, int bestStep) {
    unsigned bits = 0;
    // The window is in steps, not degrees; it equals 4 degrees only when t769 is 90. e.min must be
    // current before this call.
    if (bestStep >= -4 && bestStep <= 4) {
        if (e.min.y <= p.t263) bits |= 1;
        if (e.min.x <= p.t265) bits |= 4;
    }
    if (e.flag == 1) {
        if (bits & 1) e.p[0].y = e.p[1].y = 0;
        if (bits & 4) e.p[0].x = e.p[3].x = 0;
    } else {
        Snakes_MultiClop(p, work, e.p, bits);
    }
}

// One label's crop: its best angle's rectangle (or its box when the fit is poor), kept when the
// fit is good enough and both sides are long enough.
void fitLabelCrop(const MC_PARAMETER& p, const WorkImage& work, const Labels& labels, int L, const MC_RECT& b,
                  MC_SEARCH_RESULT* result, SelectedCrops& crops) {
    // Works directly in the next free entry. A label that is turned down does not advance count,
    // so the next label reuses the entry.
    MC_PICTURE_INFO& e = result->entry[crops.count];
    const MC_POINT boxCorners[4] = {{b.minx, b.miny}, {b.maxx, b.miny}, {b.maxx, b.maxy}, {b.minx, b.maxy}};
    std::copy(boxCorners, boxCorners + 4, e.p);
    const AngleFit fit = fitLabelAngle(p, labels, static_cast<std::uint16_t>(L), e.p);
    // Without a second score there is nothing to compare the fit with: no crop.
    if (!fit.found || !(fit.M > 0)) return;
    // The sweep used e.p as scratch and left its last step there, so the best corners have to be
    // copied back.
    std::copy(fit.corners, fit.corners + 4, e.p);
    const double A = len(e.p[0], e.p[1]), B = len(e.p[0], e.p[3]);
    // The numerator equals (A + B)² / 2, the bounding-box area of an A by B rectangle turned 45
    // degrees. For sides 100 and 50 it is 11250. Above t771 the upright box replaces the fit;
    // below t772 there is no crop.
    const double ratio = ((A * A + B * B) / 2 + A * B) / fit.M;
    if (ratio > p.t771) {
        std::copy(boxCorners, boxCorners + 4, e.p);
        e.flag = 1;
    } else {
        e.flag = 0;
    }
    e.resolution = static_cast<std::uint32_t>(p.t1);
    if (ratio < p.t772) return;
    setMinMax(e);
    snapCropToEdges(p, work, e, fit.bestStep);
    // Needed a second time because the snap may have moved the corners.
    setMinMax(e);
    std::int64_t pixels = 0;
    for (std::uint16_t v : labels.label) pixels += v == L;
    // Share of the rectangle that the label's own pixels cover: 4500 pixels over a best score of
    // 5000 give 0.9. Collisions are decided by it.
    crops.fill[crops.count] = fit.best > 0 ? double(pixels) / fit.best : 0;
    if (len(e.p[0], e.p[1]) >= p.t770 && len(e.p[0], e.p[3]) >= p.t770) {
        crops.labelOf[crops.count] = L;
        ++crops.count;
    }
}

// Of two crops that overlap, the one its label fills less goes; the rest close up.
void dropCollidingCrops(MC_SEARCH_RESULT* result, SelectedCrops& crops) {
    const int count = crops.count;
    // Marking is finished before anything moves, so the indexes stay valid. A marked crop still
    // takes part in later comparisons, and on equal fill the later one goes.
    std::vector<bool> marked(kMCSearchResultEntries, false);
    for (int i = 1; i < count; ++i)
        for (int j = i + 1; j < count; ++j)
            if (collision(result->entry[i], result->entry[j])) {
                if (crops.fill[j] > crops.fill[i])
                    marked[i] = true;
                else
                    marked[j] = true;
            }
    // With entries 1 to 4 and entry 2 marked, 3 moves to 2 and 4 to 3, and count becomes 4. Labels
    // move along; fill is not read after this.
    int out = 1;
    for (int i = 1; i < count; ++i) {
        if (marked[i]) continue;
        if (out != i) {
            result->entry[out] = result->entry[i];
            crops.labelOf[out] = crops.labelOf[i];
        }
        ++out;
    }
    crops.count = out;
}

// The whole area of entry 0, with the entries its top and bottom edges came from.
struct WholeArea {
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;
    Trim topSrc, bottomSrc;
};

// The bounds of every label box and accepted crop; the whole image with at most one label.
WholeArea boundLabelsAndCrops(const Labels& labels, const std::vector<MC_RECT>& box, const MC_SEARCH_RESULT* result,
                              const SelectedCrops& crops) {
    const int w = labels.width, h = labels.height, n = labels.count;
    WholeArea a{0, 0, w - 1, h - 1, {}, {}};
    // The label count includes the background, so 1 means that nothing was found. No edge has a
    // source then, and the slant trims do not apply.
    if (n <= 1) return a;
    // A label's own accepted crop, for the trims of edges that come from label boxes.
    std::vector<int> cropOf(std::size_t(std::max(n, 1)), -1);
    for (int i = 1; i < crops.count; ++i) cropOf[crops.labelOf[i]] = i;
    // Starts inverted so that the first box sets the bounds.
    a.left = w, a.top = h, a.right = 0, a.bottom = 0;
    auto widen = [&](const MC_RECT& b, int source) {
        a.left = std::min(a.left, b.minx);
        a.right = std::max(a.right, b.maxx);
        // Strict comparison keeps the first source on a tie. Label boxes go in before crops, so a
        // crop becomes the source by itself only where it reaches beyond them.
        if (b.miny < a.top) {
            a.top = b.miny;
            a.topSrc.entry = source;
        }
        if (b.maxy > a.bottom) {
            a.bottom = b.maxy;
            a.bottomSrc.entry = source;
        }
    };
    for (int L = 1; L < n; ++L) widen(box[L], L < int(cropOf.size()) ? cropOf[L] : -1);
    for (int i = 1; i < crops.count; ++i) {
        const MC_PICTURE_INFO& e = result->entry[i];
        widen(MC_RECT{e.min.x, e.min.y, e.max.x, e.max.y}, i);
    }
    return a;
}

// An edge that comes from a slanted crop moves by that crop's slant, unless it lies at the margin.
void trimSlantedEdges(const MC_PARAMETER& p, const MC_SEARCH_RESULT* result, int h, WholeArea& a) {
    // Entry -1 means that no accepted crop stands behind the edge, and flag 1 marks an upright
    // box, which has no slant to trim.
    if (a.topSrc.entry > 0 && result->entry[a.topSrc.entry].flag == 0) {
        const MC_PICTURE_INFO& e = result->entry[a.topSrc.entry];
        int shift = trimShift(sideAngle(e.p[0], e.p[1]), p.t1040, p.t1030);
        if (a.top <= std::max(p.t513, p.t263)) shift = 0;
        a.top = std::max(0, a.top + shift);
        if (a.top > a.bottom) a.top = a.bottom;
    }
    if (a.bottomSrc.entry > 0 && result->entry[a.bottomSrc.entry].flag == 0) {
        const MC_PICTURE_INFO& e = result->entry[a.bottomSrc.entry];
        int shift = trimShift(sideAngle(e.p[2], e.p[3]), p.t1040, p.t1031);
        if (a.bottom >= h - 1 - std::max(p.t513, p.t264)) shift = 0;
        // The bottom edge moves up, towards the inside, and may not pass the top.
        a.bottom -= shift;
        if (a.bottom < a.top) a.bottom = a.top;
        a.bottom = std::min(a.bottom, h - 1);
    }
}

// The side trims, the snaps to the image's margins, and the page-length limit.
void trimToMargins(const MC_PARAMETER& p, int w, int h, WholeArea& a) {
    // A positive t1032 moves the left edge inwards, held between 0 and the right edge. The right
    // edge follows with t1033 and may not cross the new left.
    a.left += p.t1032;
    if (a.left < 0)
        a.left = 0;
    else
        a.left = std::min(a.left, a.right);
    a.right -= p.t1033;
    if (a.right < a.left)
        a.right = a.left;
    else
        a.right = std::min(a.right, w - 1);
    // Left and top have t1025 added to their margin, right and bottom do not. With t265 = 2 and
    // t1025 = 3, a left edge up to 5 goes to 0.
    if (a.left <= p.t265 + p.t1025) a.left = 0;
    if (a.top <= p.t263 + p.t1025) a.top = 0;
    if (a.right >= w - 1 - p.t266) a.right = w - 1;
    if (a.bottom >= h - 1 - p.t264) a.bottom = h - 1;
    // An area that reaches past both t1026 and t1027 and is wider than t1028 or taller than t1029
    // starts at the image origin.
    if (a.right > p.t1026 && a.bottom > p.t1027 && (a.right - a.left > p.t1028 || a.bottom - a.top > p.t1029))
        a.left = a.top = 0;
    // Caps the bottom at 297 mm: row 876 at 75 dpi. It runs last, so it also limits an edge just
    // snapped to the image's end.
    a.bottom = std::min(a.bottom, tr(p.t1 * 297 / 25.4));
}

void storeWholeArea(const MC_PARAMETER& p, const WholeArea& a, MC_PICTURE_INFO& e0) {
    e0.p[0] = {a.left, a.top};
    e0.p[1] = {a.right, a.top};
    e0.p[2] = {a.right, a.bottom};
    e0.p[3] = {a.left, a.bottom};
    e0.min = {a.left, a.top};
    e0.max = {a.right, a.bottom};
    e0.flag = 0;
    e0.resolution = static_cast<std::uint32_t>(p.t1);
}

}  // namespace

// Fills the entries from 1 on, then entry 0, which is written even when no label gives a crop.
void Selection(const MC_PARAMETER& p, const WorkImage& work, const Labels& labels, MC_SEARCH_RESULT* result) {
    const int n = labels.count;
    const std::vector<MC_RECT> box = GetAllRectangle(labels);
    SelectedCrops crops;
    // With as many labels as entries or more, no crops are fitted and only entry 0 is produced.
    // This also keeps the crop index within the entry array.
    if (n < kMCSearchResultEntries) {
        for (int L = 1; L < n; ++L) {
            const MC_RECT& b = box[L];
            if (b.maxx - b.minx > 9 && b.maxy - b.miny > 9) fitLabelCrop(p, work, labels, L, b, result, crops);
        }
        // Has to come before the whole area is computed, since that step records entry indexes as
        // edge sources.
        dropCollidingCrops(result, crops);
    }
    WholeArea area = boundLabelsAndCrops(labels, box, result, crops);
    trimSlantedEdges(p, result, labels.height, area);
    trimToMargins(p, labels.width, labels.height, area);
    storeWholeArea(p, area, result->entry[0]);
    // Entry 0 is included, so the count is at least 1.
    result->count = static_cast<std::uint16_t>(crops.count);
}

}  // namespace mc
