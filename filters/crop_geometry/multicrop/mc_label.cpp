// Components of the foreground mask and their clean-up, so that one document ends up as one label.
#include <algorithm>
#include <climits>
#include <numeric>

#include "filters/crop_geometry/multicrop/mc_core.h"

namespace mc {

namespace {

// Numbers the connected foreground regions of a mask and then merges or drops labels until the
// pieces of a document share one. Label 0 is background throughout, and count is one more than the
// highest label, so it also sizes the tables indexed by label. Noise removal, inclusion and
// neighbour merging each build a parent table and hand it to the renumbering step, which closes
// the gaps; the dilation step relabels from scratch instead. The clean-up order matters, because
// each step works on the labels left by the one before.
constexpr int kLabelLimit = 65520;
constexpr int kDx[4] = {0, -1, 0, 1};  // down, left, up, right
constexpr int kDy[4] = {1, 0, -1, 0};

// Walks the outline from (sx, sy). Look mode answers the first label met; paint mode writes
// `paint` at every position reached.
std::uint16_t TraceReverse(const std::vector<std::uint8_t>& fg, Labels* labels, int sx, int sy, bool look,
                           std::uint16_t paint) {
    const int w = labels->width, h = labels->height;
    int x = sx, y = sy, dir = 3;
    // The walk is a cycle through its start; the bound only guards against a walk that is not.
    const std::size_t limit = 4 * std::size_t(w) * std::size_t(h) + 8;
    for (std::size_t steps = 0; steps < limit; ++steps) {
        for (int k = 0; k < 4; ++k) {
            // Directions are tried as left turn, straight on, right turn, back, which keeps the
            // outside on the left hand. Heading right (3), the first try is up (2). Only the four
            // direct neighbours count, so regions touching at a corner stay apart.
            const int d = (dir + 3 + k) % 4;
            const int nx = x + kDx[d], ny = y + kDy[d];
            if (nx >= 0 && nx < w && ny >= 0 && ny < h && fg[std::size_t(ny) * w + nx]) {
                x = nx;
                y = ny;
                dir = d;
                break;
            }
        }
        if (look) {
            if (labels->at(x, y) != 0) return labels->at(x, y);
        } else {
            labels->at(x, y) = paint;
        }
        // A lone pixel finds no neighbour, never moves and leaves here on the first step, after it
        // has been read or painted.
        if (x == sx && y == sy) break;
    }
    return 0;
}

std::vector<std::uint16_t> identity(std::size_t n) {
    std::vector<std::uint16_t> parent(n);
    std::iota(parent.begin(), parent.end(), std::uint16_t(0));
    return parent;
}

// Fills each row or column from a label's first pixel to its last, overwriting gaps and other
// labels between: 0 3 0 5 3 0 becomes 0 3 3 3 3 0. The scan then resumes two places after the
// span.
void fillLine(Labels* l, bool rows) {
    const int outer = rows ? l->height : l->width, inner = rows ? l->width : l->height;
    auto at = [&](int o, int i) -> std::uint16_t& { return rows ? l->at(i, o) : l->at(o, i); };
    for (int o = 0; o < outer; ++o) {
        int i = 0;
        while (i < inner) {
            const std::uint16_t lab = at(o, i);
            if (!lab) {
                ++i;
                continue;
            }
            int last = -1;
            for (int j = inner - 1; j > i; --j)
                if (at(o, j) == lab) {
                    last = j;
                    break;
                }
            if (last < 0) {
                i += 2;
                continue;
            }
            for (int j = i; j < last; ++j) at(o, j) = lab;
            i = last + 2;
        }
    }
}

// Neighbours of different labels join, the larger label under the smaller, one level deep.
void mergeNeighbours(Labels* l, int dx, int dy) {
    std::vector<std::uint16_t> parent = identity(l->count);
    // Both loops stop one short of the edge, so the neighbour to the right or below is always
    // inside the image.
    for (int y = 0; y < l->height - 1; ++y)
        for (int x = 0; x < l->width - 1; ++x) {
            const std::uint16_t a = l->at(x, y), b = l->at(x + dx, y + dy);
            if (!a || !b || a == b) continue;
            const std::uint16_t big = std::max(a, b), small = std::min(a, b);
            // Only the first smaller neighbour met is recorded for a label; later ones leave it as
            // it is.
            if (parent[big] == big) parent[big] = small;
        }
    NomalizeIndex(l, parent);
}

}  // namespace

void Labeling(const std::vector<std::uint8_t>& fg, int w, int h, Labels* out) {
    out->width = w;
    out->height = h;
    out->label.assign(std::size_t(w) * std::size_t(h), 0);
    int count = 0;
    // Once the limit is passed, scanning stops and foreground not yet reached keeps label 0.
    for (int y = 0; y < h && count <= kLabelLimit; ++y)
        for (int x = 0; x < w && count <= kLabelLimit; ++x) {
            if (!fg[std::size_t(y) * w + x] || out->at(x, y)) continue;
            if (x > 0 && out->at(x - 1, y)) {
                out->at(x, y) = out->at(x - 1, y);
            } else if (y > 0 && out->at(x, y - 1)) {
                out->at(x, y) = out->at(x, y - 1);
            } else {
                // The left and upper neighbours gave nothing, so the outline is searched for a
                // label before a new number is taken. The second walk then paints the whole
                // outline, and pixels inside inherit from the left or from above.
                std::uint16_t lab = TraceReverse(fg, out, x, y, true, 0);
                if (!lab) lab = static_cast<std::uint16_t>(count++);
                out->at(x, y) = lab;
                TraceReverse(fg, out, x, y, false, lab);
            }
        }
    out->count = static_cast<std::uint16_t>(std::min(count, 65535));
}

// Requires parent[i] <= i, since a child copies a number that must already be set. Parents 0, 1,
// 1, 2 give the numbers 0, 1, 1, 1 and a count of 2, so chains resolve in one pass.
void NomalizeIndex(Labels* labels, std::vector<std::uint16_t>& parent) {
    std::vector<std::uint16_t> number(parent.size(), 0);
    std::uint16_t next = 0;
    for (std::size_t i = 0; i < parent.size(); ++i) number[i] = parent[i] == i ? next++ : number[parent[i]];
    for (std::uint16_t& v : labels->label)
        if (v < number.size()) v = number[v];
    labels->count = next;
}

void NoiseReduce(Labels* labels, std::int32_t minimum) {
    std::vector<std::int32_t> pixels(labels->count, 0);
    const std::int32_t cap = std::min(minimum, kLabelLimit);
    for (std::uint16_t v : labels->label)
        if (v < pixels.size() && pixels[v] < cap) ++pixels[v];
    std::vector<std::uint16_t> parent = identity(labels->count);
    // Starts at 1 so that the background is never judged by size. With a minimum of 50, a label of
    // 49 pixels becomes background and one of 50 stays.
    for (std::size_t i = 1; i < parent.size(); ++i)
        if (pixels[i] < minimum) parent[i] = 0;
    NomalizeIndex(labels, parent);
}

// Joins regions that lie close together without growing them: the mask is dilated by r pixels, the
// dilated mask is labelled, and those labels are copied back to the already labelled pixels alone.
// With r = 1, pixels at columns 3 and 6 spread to 2-4 and 5-7 and join; columns 3 and 7 do not.
void MaxFilter(Labels* labels, std::int32_t reach) {
    const int r = std::clamp(reach, 0, 7);
    const int w = labels->width, h = labels->height;
    std::vector<std::uint8_t> dilated(std::size_t(w) * std::size_t(h), 0);
    // Column totals of the window's rows, slid along each row.
    std::vector<int> column(std::size_t(w), 0);
    // The window must fit in the image, so a band of r pixels along each edge stays 0, and
    // labelled pixels there turn into background on the copy back.
    for (int y = r; y < h - r; ++y) {
        for (int x = 0; x < w; ++x) {
            int s = 0;
            for (int dy = -r; dy <= r; ++dy) s += labels->at(x, y + dy) != 0;
            column[x] = s;
        }
        int window = 0;
        for (int x = 0; x < std::min(w, 2 * r + 1); ++x) window += column[x];
        for (int x = r; x < w - r; ++x) {
            // One column enters and one leaves: with r = 2, moving to x = 3 adds column 5 and
            // drops column 0.
            if (x > r) window += column[x + r] - column[x - r - 1];
            dilated[std::size_t(y) * w + x] = window > 0;
        }
    }
    Labels merged;
    Labeling(dilated, w, h, &merged);
    for (std::size_t i = 0; i < labels->label.size(); ++i)
        if (labels->label[i]) labels->label[i] = merged.label[i];
    labels->count = merged.count;
}

std::vector<MC_RECT> GetAllRectangle(const Labels& labels) {
    // A label without pixels keeps this inverted box, with its minimum above its maximum.
    std::vector<MC_RECT> box(labels.count, MC_RECT{INT_MAX, INT_MAX, INT_MIN, INT_MIN});
    for (int y = 0; y < labels.height; ++y)
        for (int x = 0; x < labels.width; ++x) {
            const std::uint16_t v = labels.at(x, y);
            if (v >= box.size()) continue;
            MC_RECT& b = box[v];
            b.minx = std::min(b.minx, x);
            b.miny = std::min(b.miny, y);
            b.maxx = std::max(b.maxx, x);
            b.maxy = std::max(b.maxy, y);
        }
    return box;
}

void LabelInclusion(Labels* labels, std::int32_t m) {
    const std::vector<MC_RECT> box = GetAllRectangle(*labels);
    std::vector<std::uint16_t> parent = identity(labels->count);
    // Held in 64 bits because the inverted box of an empty label has extreme values that would
    // overflow int below.
    const std::int64_t t = m;
    for (std::uint16_t i = 1; i < labels->count; ++i)
        for (std::uint16_t j = 1; j < labels->count; ++j) {
            if (parent[j] != j) continue;
            const MC_RECT &a = box[i], &b = box[j];
            // Box j counts as inside box i even if it sticks out by up to t - 1 pixels on a side;
            // with t = 0 it must be strictly inside.
            if (b.minx + t > a.minx && b.miny + t > a.miny && b.maxx - t < a.maxx && b.maxy - t < a.maxy) {
                // The smaller number becomes the parent whichever box is the outer one, which
                // keeps the order the renumbering relies on.
                if (j <= parent[i])
                    parent[i] = j;
                else
                    parent[j] = parent[i];
            }
        }
    NomalizeIndex(labels, parent);
}

// Rows are filled first and labels touching vertically merged, then columns are filled and labels
// touching horizontally merged, so the second pass already sees the joined regions.
void LabelFill(Labels* labels) {
    fillLine(labels, true);
    mergeNeighbours(labels, 0, 1);
    fillLine(labels, false);
    mergeNeighbours(labels, 1, 0);
}

void AfterLabelingProcess(const MC_PARAMETER& p, Labels* labels) {
    // Specks go first, or the dilation could use them as bridges between separate documents. The
    // last call applies its own minimum to the merged and filled regions.
    NoiseReduce(labels, p.t515);
    MaxFilter(labels, std::min(p.t513, 7));
    LabelInclusion(labels, p.t514);
    LabelFill(labels);
    NoiseReduce(labels, p.t516);
}

}  // namespace mc
