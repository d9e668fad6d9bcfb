#include "engine/core/vxm_face.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/core/vxm_integral.h"
#include "engine/core/vxm_modules.h"
#include "engine/core/vxm_work_images.h"
#include "engine/data/vxm_data.h"

namespace vxm {
namespace {

constexpr float kSqrt2 = 1.41421356f;

struct FreeBlock {
    void operator()(void* p) const { CheckedFree(p); }
};
template <class T>
using Block = std::unique_ptr<T, FreeBlock>;

template <class T>
Block<T> AllocateRecords(size_t n) {
    T* p = static_cast<T*>(CheckedAlloc(sizeof(T) * n));
    if (!p && n > 0) Raise(kVXMNoMemory);
    return Block<T>(p);
}

void CheckPicture(const void* pixels, int32_t width, int32_t height) {
    if (!pixels || width < 1 || height < 1) Raise(kVXMBadArgument);
}

// Nearest-pixel turn about the centres; the source position of each pixel is in 1/1024ths, stepped
// along the row (the same sums as working each one out).
template <int Channels, class Picture>
void RotateAny(const Picture& source, Picture& destination, int32_t degrees) {
    CheckPicture(source.pixels, source.width, source.height);
    const VXMTurnedSize size = TurnedSize(source.width, source.height, degrees);
    destination.Create(size.width, size.height);
    const float theta = static_cast<float>(std::abs(degrees)) * 3.14159f / 180.0f;
    const int64_t c = static_cast<int64_t>(1024.0 * std::cos(static_cast<double>(theta)));
    const int64_t s = static_cast<int64_t>(1024.0 * std::sin(static_cast<double>(theta)));
    const int64_t w = source.width, h = source.height;
    const int64_t halfW = size.width / 2, halfH = size.height / 2;
    for (int32_t j = 0; j < size.height; ++j) {
        uint8_t* out = destination.Row(j);
        std::memset(out, 0, static_cast<size_t>(size.width) * Channels);
        const int64_t dj = j - halfH;
        int64_t nx = 1024 * (w / 2) - halfW * c - dj * s;
        int64_t ny = 1024 * (h / 2) - halfW * s + dj * c;
        for (int32_t i = 0; i < size.width; ++i, nx += c, ny += s, out += Channels) {
            const int64_t sx = nx >> 10, sy = ny >> 10;
            if (sx < 0 || sy < 0 || sx >= w || sy >= h) continue;
            const uint8_t* in = source.Row(static_cast<int32_t>(sy)) + sx * Channels;
            for (int ch = 0; ch < Channels; ++ch) out[ch] = in[ch];
        }
    }
}

// The window side, variance-box half and skin count of each scale of the mask.
constexpr int32_t kMaskBox[4] = {3, 6, 12, 24};
constexpr int32_t kMaskHalf[4] = {10, 20, 40, 80};
constexpr int32_t kMaskCount[4] = {25, 100, 403, 1612};

inline int32_t SkinIndex(uint32_t r, uint32_t g, uint32_t b) {
    return static_cast<int32_t>((r >> 4) * 289 + (g >> 4) * 17 + (b >> 4));
}

void SetCorners(FaceCandidate& c, int32_t angle, int32_t x, int32_t y, int32_t w, int32_t h) {
    int32_t p[8];
    switch (angle) {
    case 0: {
        const int32_t q[8] = {x, y, x + w, y, x, y + h, x + w, y + h};
        std::copy(q, q + 8, p);
        break;
    }
    case 90: {
        const int32_t q[8] = {x, y + w, x, y, x + h, y + w, x + h, y};
        std::copy(q, q + 8, p);
        break;
    }
    case 180: {
        const int32_t q[8] = {x + w, y + h, x, y + h, x + w, y, x, y};
        std::copy(q, q + 8, p);
        break;
    }
    default: {
        const int32_t q[8] = {x + h, y, x + h, y + w, x, y, x, y + w};
        std::copy(q, q + 8, p);
        break;
    }
    }
    std::copy(p, p + 8, c.corners);
}

// Rotation of (u, v) in single precision, added to a centre in double precision and truncated.
void RotateAbout(float cs, float sn, double cx, double cy, float u, float v, int32_t& x, int32_t& y) {
    const float a = u * cs - v * sn;
    const float b = u * sn + v * cs;
    x = static_cast<int32_t>(static_cast<double>(a) + cx);
    y = static_cast<int32_t>(static_cast<double>(b) + cy);
}

inline int32_t Trunc(float v) { return static_cast<int32_t>(v); }

// Join rule of the clustering.
inline bool Joins(const FaceCandidate& a, const FaceCandidate& b) {
    const float m = static_cast<float>(std::max(a.w, b.w)) / 24.0f;
    const int64_t dx = a.cx - b.cx, dy = a.cy - b.cy;
    return m * m * 100.0f > static_cast<float>(dx * dx + dy * dy);
}

// Overlap rule of the selection.
inline bool Overlap(const FaceCandidate& a, const FaceCandidate& b) {
    const float ha = 0.5f * static_cast<float>(a.w), hb = 0.5f * static_cast<float>(b.w);
    const int64_t dx = a.cx - b.cx, dy = a.cy - b.cy;
    return static_cast<float>(dx * dx + dy * dy) < 0.9f * (ha * ha + hb * hb);
}

// Candidates bucketed by width class (powers of two), each class with a grid over the centres
// whose cells are as wide as the largest reach of the class. A pair within reach of each other
// lies within the cells that the wider of the two reaches cover.
class CentreIndex {
public:
    // reach(w) bounds the distance of any pair whose wider member has width w.
    template <class Reach>
    CentreIndex(const FaceCandidate* list, int32_t count, Reach reach) {
        int32_t minX = 0, minY = 0;
        for (int32_t i = 0; i < count; ++i) {
            minX = std::min(minX, list[i].cx);
            minY = std::min(minY, list[i].cy);
        }
        originX_ = minX;
        originY_ = minY;
        for (int32_t i = 0; i < count; ++i) {
            const int32_t k = ClassOf(list[i].w);
            Class& c = classes_[k];
            c.maxWidth = std::max(c.maxWidth, list[i].w);
            c.used = true;
        }
        for (Class& c : classes_) {
            if (!c.used) continue;
            c.cell = std::max<int64_t>(1, static_cast<int64_t>(reach(c.maxWidth)) + 1);
        }
        for (int32_t i = 0; i < count; ++i) {
            Class& c = classes_[ClassOf(list[i].w)];
            const int64_t gx = (list[i].cx - originX_) / c.cell, gy = (list[i].cy - originY_) / c.cell;
            c.columns = std::max(c.columns, gx + 1);
            c.rows = std::max(c.rows, gy + 1);
        }
        for (Class& c : classes_)
            if (c.used) c.cells.resize(static_cast<size_t>(c.columns * c.rows));
        for (int32_t i = 0; i < count; ++i) {
            Class& c = classes_[ClassOf(list[i].w)];
            const int64_t gx = (list[i].cx - originX_) / c.cell, gy = (list[i].cy - originY_) / c.cell;
            c.cells[static_cast<size_t>(gy * c.columns + gx)].push_back(i);
        }
    }

    // Calls visit(j) for the candidates of every cell within reach of (x, y): for each class the
    // reach of the wider of `width` and the class's widest. visit answers true to drop j from the
    // index.
    template <class Reach, class Visit>
    void Around(int32_t x, int32_t y, int32_t width, Reach reach, Visit&& visit) {
        for (Class& c : classes_) {
            if (!c.used) continue;
            const int64_t r = reach(std::max(width, c.maxWidth)) / c.cell + 1;
            const int64_t gx = (x - originX_) / c.cell, gy = (y - originY_) / c.cell;
            const int64_t x0 = std::max<int64_t>(0, gx - r), x1 = std::min(c.columns - 1, gx + r);
            const int64_t y0 = std::max<int64_t>(0, gy - r), y1 = std::min(c.rows - 1, gy + r);
            for (int64_t cy = y0; cy <= y1; ++cy)
                for (int64_t cx = x0; cx <= x1; ++cx) {
                    std::vector<int32_t>& cell = c.cells[static_cast<size_t>(cy * c.columns + cx)];
                    size_t kept = 0;
                    for (size_t n = 0; n < cell.size(); ++n)
                        if (!visit(cell[n])) cell[kept++] = cell[n];
                    cell.resize(kept);
                }
        }
    }

private:
    static int32_t ClassOf(int32_t w) {
        int32_t k = 0;
        while (k < 31 && (int64_t{1} << (k + 1)) <= std::max(w, 1)) ++k;
        return k;
    }

    struct Class {
        bool used = false;
        int32_t maxWidth = 0;
        int64_t cell = 1;
        int64_t columns = 0, rows = 0;
        std::vector<std::vector<int32_t>> cells;
    };
    Class classes_[32];
    int32_t originX_ = 0, originY_ = 0;
};

// Reach of the join rule: max width x 10 / 24, plus one against rounding.
int64_t JoinReach(int32_t w) { return static_cast<int64_t>(std::max(w, 0)) * 10 / 24 + 2; }
// Reach of the overlap rule: sqrt(0.9 x 0.5) x the wider width.
int64_t OverlapReach(int32_t w) { return static_cast<int64_t>(std::max(w, 0)) * 7 / 10 + 2; }

constexpr int32_t kOrientations[8] = {0, 90, 180, 270, 45, 135, 225, 315};

float EdgeFactor(const FaceCandidate& c) {
    const int32_t dx = c.corners[2] - c.corners[0], dy = c.corners[3] - c.corners[1];
    float degrees;
    if (dx != 0) {
        constexpr float kPi = 3.14159012f;
        float a = std::atan(static_cast<float>(dy) / static_cast<float>(dx));
        if (dx < 0 && dy >= 1)
            a += kPi;
        else if (dx < 0)
            a -= kPi;
        degrees = a * 180.0f / kPi;
        if (degrees < 0) degrees += 360.0f;
    } else {
        degrees = dy > 0 ? 90.0f : 270.0f;
    }
    static constexpr float kBands[8][2] = {{13.75f, 31.25f},   {58.75f, 76.25f},   {103.75f, 121.25f},
                                           {148.75f, 166.25f}, {193.75f, 211.25f}, {238.75f, 256.25f},
                                           {283.75f, 301.25f}, {328.75f, 346.25f}};
    for (const auto& b : kBands)
        if (degrees > b[0] && degrees < b[1]) return 0.5f;
    return 1.0f;
}

// Record c of the cluster list from the members of cluster c.
void WeighCluster(const FaceCandidate* list, const std::vector<int32_t>& members, FaceCandidate& out) {
    float sums[8] = {};
    for (int32_t m : members)
        for (int o = 0; o < 8; ++o)
            if (list[m].angle == kOrientations[o]) sums[o] += list[m].score;
    int best = 0;
    for (int o = 1; o < 8; ++o)
        if (sums[o] > sums[best]) best = o;
    const FaceCandidate* rep = nullptr;
    for (int32_t m : members)
        if (list[m].angle == kOrientations[best] && (!rep || list[m].score > rep->score)) rep = &list[m];
    if (!rep) rep = &list[members.front()];  // no member of that orientation: the first member stands
    // Angles are compared and averaged as turns about the representative's, across 0 / 360
    // degrees: a face near upright has hits at 0 and at 315, and leaving out those on the far
    // side of 0 would tilt it towards the others.
    const auto apart = [&](int32_t a) { return ((a - rep->angle) % 360 + 540) % 360 - 180; };
    float weight = 0, corners[8] = {}, x = 0, y = 0, w = 0, h = 0, angle = 0;
    for (int32_t m : members) {
        const FaceCandidate& c = list[m];
        if (std::abs(apart(c.angle)) >= 60) continue;
        const float o = EdgeFactor(c) * c.score;
        weight += o;
        for (int k = 0; k < 8; ++k) corners[k] += o * static_cast<float>(c.corners[k]);
        x += o * static_cast<float>(c.x);
        y += o * static_cast<float>(c.y);
        w += o * static_cast<float>(c.w);
        h += o * static_cast<float>(c.h);
        angle += o * static_cast<float>(rep->angle + apart(c.angle));
    }
    out = *rep;
    if (weight == 0) {
        out.score = 0;
        out.members = static_cast<int32_t>(members.size());
        out.valid = 0;
        return;
    }
    for (int k = 0; k < 8; ++k) out.corners[k] = Trunc(corners[k] / weight);
    out.x = Trunc(x / weight);
    out.y = Trunc(y / weight);
    out.w = Trunc(w / weight);
    out.h = Trunc(h / weight);
    out.angle = (Trunc(angle / weight + 0.5f) % 360 + 360) % 360;
    out.cx = Trunc(0.5f * (corners[0] + corners[6]) / weight);
    out.cy = Trunc(0.5f * (corners[1] + corners[7]) / weight);
    out.score = weight;
    out.members = static_cast<int32_t>(members.size());
    out.valid = 1;
}

// The loser of an overlapping pair: the lower score, then fewer members, then the wider face, else i.
int32_t Loser(const FaceCandidate* c, int32_t i, int32_t j) {
    if (std::fabs(c[i].score - c[j].score) >= 0.001f) return c[i].score < c[j].score ? i : j;
    if (c[i].members != c[j].members) return c[i].members < c[j].members ? i : j;
    if (c[i].w != c[j].w) return c[i].w > c[j].w ? i : j;
    return i;
}

}  // namespace

double ViewAngleOffset(int32_t view) {
    static constexpr double kOffsets[5] = {-28.125, -15.625, 0.0, 15.625, 28.125};
    return kOffsets[std::clamp(view, 0, kViews - 1) / 4];
}

VXMTurnedSize TurnedSize(int32_t width, int32_t height, int32_t degrees) {
    if (width < 1 || height < 1) Raise(kVXMComputation);
    const float theta = static_cast<float>(std::abs(degrees)) * 3.14159f / 180.0f;
    const double c = std::cos(static_cast<double>(theta)), s = std::sin(static_cast<double>(theta));
    const int32_t w = static_cast<int32_t>(c * width + s * height);
    const int32_t h = static_cast<int32_t>(s * width + c * height);
    if (w < 1 || h < 1) Raise(kVXMComputation);
    return {w, h};
}

void RotatePicture(const VXMImage_RGB24& source, VXMImage_RGB24& destination, int32_t degrees) {
    RotateAny<3>(source, destination, degrees);
}

void RotatePicture(const VXMImageY8& source, VXMImageY8& destination, int32_t degrees) {
    RotateAny<1>(source, destination, degrees);
}

void ResizeBilinear(const VXMImage_RGB24& source, VXMImage_RGB24& destination, int32_t width, int32_t height) {
    CheckPicture(source.pixels, source.width, source.height);
    if (width < 1 || height < 1) Raise(kVXMBadArgument);
    if (source.width == width && source.height == height) {
        CopyImage(source, destination);
        return;
    }
    destination.Create(width, height);
    const int64_t st = (static_cast<int64_t>(source.width) * 8192 - 8192) / width;
    // Split a position into a source index and a fraction in (0, 8192].
    const auto split = [](int64_t pos, int64_t& index, int64_t& fraction) {
        index = pos > 0 ? (pos - 1) >> 13 : 0;
        fraction = pos - index * 8192;
    };
    std::vector<int64_t> columns, fractions;
    for (int32_t i = 0; i + 1 < width; ++i) {
        int64_t sx, fx;
        split((i + 1) * st, sx, fx);
        if (sx + 1 >= source.width) break;
        columns.push_back(sx);
        fractions.push_back(fx);
    }
    int32_t rowsWritten = 0;
    for (int32_t j = 0; j + 1 < height; ++j) {
        int64_t sy, fy;
        split((j + 1) * st, sy, fy);
        if (sy + 1 >= source.height) break;
        const uint8_t* r0 = source.Row(static_cast<int32_t>(sy));
        const uint8_t* r1 = source.Row(static_cast<int32_t>(sy + 1));
        uint8_t* out = destination.Row(j);
        for (size_t i = 0; i < columns.size(); ++i) {
            const int64_t fx = fractions[i];
            const uint8_t* a = r0 + columns[i] * 3;
            const uint8_t* c = r1 + columns[i] * 3;
            for (int ch = 0; ch < 3; ++ch) {
                const int64_t top = a[ch] + (((a[ch + 3] - a[ch]) * fx) >> 13);
                const int64_t bottom = c[ch] + (((c[ch + 3] - c[ch]) * fx) >> 13);
                out[i * 3 + static_cast<size_t>(ch)] = static_cast<uint8_t>(top + (((bottom - top) * fy) >> 13));
            }
        }
        rowsWritten = j + 1;
    }
    // The pixels the rule leaves unwritten take the nearest written ones.
    const int32_t cols = static_cast<int32_t>(columns.size());
    for (int32_t j = 0; j < height; ++j) {
        uint8_t* out = destination.Row(j);
        if (j >= rowsWritten) {
            if (rowsWritten > 0)
                std::memcpy(out, destination.Row(rowsWritten - 1), static_cast<size_t>(width) * 3);
            else
                std::memset(out, 0, static_cast<size_t>(width) * 3);
            continue;
        }
        for (int32_t i = cols; i < width; ++i)
            for (int ch = 0; ch < 3; ++ch) out[i * 3 + ch] = cols > 0 ? out[(cols - 1) * 3 + ch] : 0;
    }
}

void HalvePicture(const VXMImage_RGB24& source, VXMImage_RGB24& destination) {
    CheckPicture(source.pixels, source.width, source.height);
    const int32_t w = source.width / 2, h = source.height / 2;
    if (w < 1 || h < 1) Raise(kVXMComputation);
    destination.Create(w, h);
    for (int32_t y = 0; y < h; ++y) {
        const uint8_t* a = source.Row(2 * y);
        const uint8_t* b = source.Row(2 * y + 1);
        uint8_t* out = destination.Row(y);
        for (int32_t x = 0; x < 3 * w; ++x) {
            const int32_t i = (x / 3) * 6 + x % 3;
            out[x] = static_cast<uint8_t>((a[i] + a[i + 3] + b[i] + b[i + 3]) >> 2);
        }
    }
}

void MakeSkinMasks(const VXMImage_RGB24& pass, std::span<const int32_t> skin, VXMImageY8& mask, VXMImageY8& turned) {
    if (skin.size() != static_cast<size_t>(kSkinTableEntries)) Raise(kVXMComputation);
    VXMImageRGB24 half;
    HalvePicture(pass, half);
    const int32_t w = half.width, h = half.height;
    VXMImageY8 plane;
    plane.Create(w, h);
    for (int32_t y = 0; y < h; ++y) std::memset(plane.Row(y), 0, static_cast<size_t>(w));
    // 5 x 5 box sums: five rows summed per column, then a running sum along the row.
    std::vector<uint32_t> columns(static_cast<size_t>(w) * 3);
    for (int32_t y = 2; y + 2 < h; ++y) {
        std::fill(columns.begin(), columns.end(), 0u);
        for (int32_t r = y - 2; r <= y + 2; ++r) {
            const uint8_t* in = half.Row(r);
            for (int32_t x = 0; x < 3 * w; ++x) columns[static_cast<size_t>(x)] += in[x];
        }
        uint8_t* out = plane.Row(y);
        for (int32_t x = 2; x + 2 < w; ++x) {
            uint32_t sum[3] = {0, 0, 0};
            for (int32_t dx = -2; dx <= 2; ++dx)
                for (int ch = 0; ch < 3; ++ch) sum[ch] += columns[static_cast<size_t>((x + dx) * 3 + ch)];
            out[x] = skin[static_cast<size_t>(SkinIndex(sum[0] / 25, sum[1] / 25, sum[2] / 25))] >= 1 ? 1 : 0;
        }
    }
    VXMMatrixY32 counts;
    IntegrateY8(plane, counts);
    mask.Create(w, h);
    for (int32_t y = 0; y < h; ++y) std::memset(mask.Row(y), 0, static_cast<size_t>(w));
    for (int32_t k = 0; k < 4; ++k) {
        const int32_t d = kMaskBox[k], half2 = kMaskHalf[k];
        for (int32_t cy = half2; cy < h - half2; ++cy) {
            const uint32_t* top = counts.Row(cy - d);
            const uint32_t* bottom = counts.Row(cy + d);
            uint8_t* out = mask.Row(cy);
            for (int32_t cx = half2; cx < w - half2; ++cx) {
                const uint32_t n = bottom[cx + d] - bottom[cx - d] - top[cx + d] + top[cx - d];
                if (static_cast<int32_t>(n) > kMaskCount[k]) out[cx] = static_cast<uint8_t>(out[cx] | (1u << k));
            }
        }
    }
    RotatePicture(mask, turned, 45);
}

void MakeIntegralImages(const VXMImage_RGB24& picture, VXMMatrixFloat& sum, VXMMatrixFloat& squareSum) {
    CheckPicture(picture.pixels, picture.width, picture.height);
    const int32_t w = picture.width / 2, h = picture.height / 2;
    if (w < 1 || h < 1) Raise(kVXMComputation);
    sum.Create(w, h);
    squareSum.Create(w, h);
    std::vector<float> a(static_cast<size_t>(picture.width)), b(static_cast<size_t>(picture.width));
    const auto gray = [&](int32_t y, std::vector<float>& out) {
        const uint8_t* in = picture.Row(y);
        for (int32_t x = 0; x < picture.width; ++x)
            out[static_cast<size_t>(x)] = static_cast<float>(in[3 * x] + in[3 * x + 1] + in[3 * x + 2]) / 765.0f;
    };
    std::memset(sum.Row(0), 0, static_cast<size_t>(w) * sizeof(float));
    std::memset(squareSum.Row(0), 0, static_cast<size_t>(w) * sizeof(float));
    for (int32_t y = 0; y + 1 < h; ++y) {
        gray(2 * y, a);
        gray(2 * y + 1, b);
        const float* above = sum.Row(y);
        const float* aboveSq = squareSum.Row(y);
        float* out = sum.Row(y + 1);
        float* outSq = squareSum.Row(y + 1);
        out[0] = outSq[0] = 0;
        float run = 0, runSq = 0;
        for (int32_t x = 0; x + 1 < w; ++x) {
            const size_t i = static_cast<size_t>(2 * x);
            const float v = 0.25f * (a[i] + a[i + 1] + b[i] + b[i + 1]);
            run += v;
            runSq += v * v;
            out[x + 1] = above[x + 1] + run;
            outSq[x + 1] = aboveSq[x + 1] + runSq;
        }
    }
}

ClassifierViews::~ClassifierViews() {
    for (auto& row : copies_)
        for (FaceClassifierWork* copy : row) CheckedFree(copy);
}

const FaceClassifierWork& ClassifierViews::Get(int32_t turn, int32_t k, const ScanTransform& t) {
    if (turn < 0 || turn > 3 || k < 0 || k > 3) Raise(kVXMComputation);
    FaceClassifierWork*& copy = copies_[turn][k];
    if (!copy) {
        Block<FaceClassifierWork> made = AllocateRecords<FaceClassifierWork>(1);
        if (TransformClassifier(made.get(), &table_, &t) != 0) Raise(kVXMComputation);
        copy = made.release();
    }
    return *copy;
}

const LeafPlan& ClassifierViews::Plan(int32_t turn, int32_t k, const ScanTransform& t, int32_t stride) {
    const FaceClassifierWork& copy = Get(turn, k, t);
    LeafPlan& plan = plans_[turn][k];
    if (plan.stride != stride) PlanLeaves(copy, stride, plan);
    return plan;
}

void ScanPlane(const VXMImageY8& mask, const VXMMatrixFloat& sum, const VXMMatrixFloat& squareSum, FaceCandidate* list,
               int32_t& count, const FaceClassifierTable& table) {
    ClassifierViews views(table);
    ScanPlane(mask, sum, squareSum, list, count, views);
}

void ScanPlane(const VXMImageY8& mask, const VXMMatrixFloat& sum, const VXMMatrixFloat& squareSum, FaceCandidate* list,
               int32_t& count, ClassifierViews& views) {
    count = 0;
    if (!sum.pixels || !squareSum.pixels || !mask.pixels || sum.width != squareSum.width ||
        sum.height != squareSum.height)
        Raise(kVXMComputation);
    const FaceClassifierTable& table = views.table();
    const int32_t W = sum.width, H = sum.height;
    CascadeState state;
    state.integral = sum.pixels;
    state.width = W;
    state.height = H;
    state.stride = sum.bytesPerLine / static_cast<int32_t>(sizeof(float));
    CascadeResult result;
    for (int32_t turn = 0; turn < 4; ++turn) {
        const int32_t angle = 90 * turn;
        for (int32_t k = 0; k < 4; ++k) {
            ScanTransform t;
            t.angle = angle;
            t.windowWidth = table.level1[0].trailer.windowWidth;
            t.windowHeight = table.level1[0].trailer.windowHeight;
            const float s = static_cast<float>(1 << k);
            if (SetScanTransform(&t, s, s) != 0) Raise(kVXMComputation);
            // The root's window and variance box as its working copy has them (the transform
            // copies the trailer's box and variance unchanged).
            const HaarRect window = MapWindow(t, table.level1[0].window);
            const NodeTrailer& trailer = table.level1[0].trailer;
            const int32_t ww = window.x1 - window.x0, wh = window.y1 - window.y0;
            const int32_t vw = trailer.varBoxWidth * (1 << k), vh = trailer.varBoxHeight * (1 << k);
            const float minVariance = trailer.minVariance;
            if (ww > W || wh > H || vw < 1 || vh < 1 || vw > ww || vh > wh) continue;
            state.work = nullptr;
            const LeafPlan* plan = nullptr;
            const int32_t step = 1 << k;
            const float boxArea = static_cast<float>(vw * vh);
            const uint8_t bit = static_cast<uint8_t>(1u << k);
            int32_t n = 0;
            for (int32_t y = 0; y < H - wh; y += 2 * step, ++n) {
                const int32_t cy = y + wh / 2;
                if (cy >= mask.height) break;
                const uint8_t* maskRow = mask.Row(cy);
                const int32_t by = y + (wh - vh) / 2;
                const float* top = sum.Row(by);
                const float* bottom = sum.Row(by + vh);
                const float* topSq = squareSum.Row(by);
                const float* bottomSq = squareSum.Row(by + vh);
                for (int32_t x = (n % 2 == 0) ? 0 : step; x < W - ww; x += 2 * step) {
                    const int32_t cx = x + ww / 2;
                    if (cx >= mask.width || !(maskRow[cx] & bit)) continue;
                    const int32_t bx = x + (ww - vw) / 2;
                    const float boxSum = bottom[bx + vw] + top[bx] - bottom[bx] - top[bx + vw];
                    const float boxSq = bottomSq[bx + vw] + topSq[bx] - bottomSq[bx] - topSq[bx + vw];
                    const float mean = boxSum / boxArea;
                    const float variance = boxSq / boxArea - mean * mean;
                    if (variance < minVariance || !(variance > 0)) continue;
                    if (!state.work) {
                        plan = &views.Plan(turn, k, t, state.stride);
                        state.work = &views.Get(turn, k, t);
                    }
                    state.x = x;
                    state.y = y;
                    state.mean = mean;
                    state.invStd = 1.0f / std::sqrt(variance);
                    if (EvaluateWindowPlanned(&state, *plan, &result) != kCascadeFace) continue;
                    for (int32_t r = 0; r < result.count && count < kScanListRecords; ++r) {
                        FaceCandidate& c = list[count++];
                        std::memset(c.unused, 0, sizeof c.unused);
                        c.unused2 = 0;
                        c.score = result.scores[r];
                        c.scaleIndex = k;
                        c.angle = angle;
                        c.view = result.views[r];
                        c.x = x;
                        c.y = y;
                        c.cx = cx;
                        c.cy = cy;
                        c.w = ww;
                        c.h = wh;
                        c.cluster = c.members = c.valid = -1;
                        SetCorners(c, angle, x, y, ww, wh);
                    }
                }
            }
        }
    }
}

void PostProcessCandidates(int32_t workWidth, int32_t workHeight, const VXMImage_RGB24& scanned, FaceCandidate* list,
                           int32_t count, int32_t pass, bool turned) {
    static const float kCos = std::cos(0.7853975f), kSin = std::sin(0.7853975f);
    double crx = scanned.width / 2, cry = scanned.height / 2;
    double cox = workWidth / 2, coy = workHeight / 2;
    if (pass == 1) {
        cox = static_cast<int32_t>(cox / std::sqrt(2.0));
        coy = static_cast<int32_t>(coy / std::sqrt(2.0));
    }
    for (int32_t i = 0; i < count; ++i) {
        FaceCandidate& c = list[i];
        for (int32_t& v : c.corners) v *= 2;
        c.x *= 2, c.y *= 2, c.cx *= 2, c.cy *= 2, c.w *= 2, c.h *= 2;
        if (turned) {
            for (int p = 0; p < 4; ++p) {
                const float u = static_cast<float>(c.corners[2 * p] - crx);
                const float v = static_cast<float>(c.corners[2 * p + 1] - cry);
                RotateAbout(kCos, kSin, cox, coy, u, v, c.corners[2 * p], c.corners[2 * p + 1]);
            }
            c.angle += 45;
        }
        if (pass == 1) {
            for (int32_t& v : c.corners) v = Trunc(static_cast<float>(v) * kSqrt2);
            for (int32_t* v : {&c.x, &c.y, &c.cx, &c.cy, &c.w, &c.h}) *v = Trunc(static_cast<float>(*v) * kSqrt2);
            c.scaleIndex += 4;
        }
        const double mx = (c.corners[0] + c.corners[6]) / 2, my = (c.corners[1] + c.corners[7]) / 2;
        const float phi = static_cast<float>(ViewAngleOffset(c.view)) * 3.14159f / 180.0f;
        const float cs = std::cos(phi), sn = std::sin(phi);
        for (int p = 0; p < 4; ++p) {
            const float u = static_cast<float>(c.corners[2 * p] - mx),
                        v = static_cast<float>(c.corners[2 * p + 1] - my);
            RotateAbout(cs, sn, mx, my, u, v, c.corners[2 * p], c.corners[2 * p + 1]);
        }
        c.w = Trunc(std::hypot(static_cast<float>(c.corners[0] - c.corners[2]),
                               static_cast<float>(c.corners[1] - c.corners[3])));
        c.h = Trunc(std::hypot(static_cast<float>(c.corners[0] - c.corners[4]),
                               static_cast<float>(c.corners[1] - c.corners[5])));
    }
}

int32_t ClusterCandidatesPairwise(FaceCandidate* list, int32_t count) {
    for (int32_t i = 0; i < count; ++i) list[i].cluster = -1;
    int32_t clusters = 0;
    for (int32_t i = 0; i < count; ++i) {
        if (list[i].cluster >= 0) continue;
        for (int32_t j = i; j < count; ++j)
            if (list[j].cluster < 0 && Joins(list[i], list[j])) list[j].cluster = clusters;
        ++clusters;
    }
    return clusters;
}

int32_t ClusterCandidates(FaceCandidate* list, int32_t count) {
    for (int32_t i = 0; i < count; ++i) list[i].cluster = -1;
    CentreIndex index(list, count, JoinReach);
    int32_t clusters = 0;
    for (int32_t i = 0; i < count; ++i) {
        if (list[i].cluster >= 0) continue;
        const int32_t c = clusters++;
        const FaceCandidate& opener = list[i];
        // Every unassigned candidate lies at or after i: an earlier one would have opened a cluster.
        index.Around(opener.cx, opener.cy, opener.w, JoinReach, [&](int32_t j) {
            if (list[j].cluster >= 0) return true;
            if (Joins(opener, list[j])) {
                list[j].cluster = c;
                return true;
            }
            return false;
        });
    }
    return clusters;
}

void MergeCandidates(FaceCandidate* list, int32_t& count, FaceCandidate* clusters) {
    if (count <= 0) Raise(kVXMComputation);
    const int32_t n = ClusterCandidates(list, count);
    std::vector<std::vector<int32_t>> members(static_cast<size_t>(n));
    for (int32_t i = 0; i < count; ++i) members[static_cast<size_t>(list[i].cluster)].push_back(i);
    for (int32_t c = 0; c < n; ++c) WeighCluster(list, members[static_cast<size_t>(c)], clusters[c]);
    for (int32_t c = 0; c < n; ++c)
        if (clusters[c].score < 30.0f) clusters[c].valid = 0;
    // Every overlapping pair drops its loser; which one loses depends on the pair alone, so the
    // pairs may be visited in any order.
    CentreIndex index(clusters, n, OverlapReach);
    std::vector<uint8_t> drop(static_cast<size_t>(n), 0);
    for (int32_t i = 0; i < n; ++i) {
        index.Around(clusters[i].cx, clusters[i].cy, clusters[i].w, OverlapReach, [&](int32_t j) {
            if (j > i && Overlap(clusters[i], clusters[j])) drop[static_cast<size_t>(Loser(clusters, i, j))] = 1;
            return j == i;  // i meets no later partner again
        });
    }
    int32_t kept = 0;
    for (int32_t c = 0; c < n; ++c)
        if (clusters[c].valid == 1 && !drop[static_cast<size_t>(c)]) list[kept++] = clusters[c];
    std::stable_sort(list, list + kept,
                     [](const FaceCandidate& a, const FaceCandidate& b) { return a.score > b.score; });
    count = kept;
}

void OutputFaces(const FaceCandidate* list, int32_t count, VXMQuadrangle* faces, int32_t* faceCount) {
    const int32_t n = std::min(count, kMaxReportedFaces);
    for (int32_t i = 0; i < n; ++i)
        for (int p = 0; p < 4; ++p) faces[i].p[p] = {list[i].corners[2 * p], list[i].corners[2 * p + 1]};
    *faceCount = std::max(n, 0);
}

void DetectFaces(const VXMImage_RGB24& picture, VXMQuadrangle* faces, int32_t* count, const FaceTables& tables) {
    if (!count || !faces) Raise(kVXMBadArgument);
    if (!tables.classifier) Raise(kVXMComputation);
    CheckPicture(picture.pixels, picture.width, picture.height);
    Block<FaceCandidate> merged = AllocateRecords<FaceCandidate>(kMergedListRecords);
    Block<FaceCandidate> clusters = AllocateRecords<FaceCandidate>(kMergedListRecords);
    Block<FaceCandidate> lists[4];
    int32_t counts[4] = {0, 0, 0, 0};
    ClassifierViews views(*tables.classifier);
    for (int32_t pass = 0; pass < 2; ++pass) {
        VXMImageRGB24 reduced;
        if (pass == 1)
            ResizeBilinear(picture, reduced, static_cast<int32_t>(picture.width / std::sqrt(2.0)),
                           static_cast<int32_t>(picture.height / std::sqrt(2.0)));
        const VXMImage_RGB24& passPicture = pass == 0 ? static_cast<const VXMImage_RGB24&>(picture) : reduced;
        VXMImageY8 mask, turnedMask;
        MakeSkinMasks(passPicture, tables.skin, mask, turnedMask);
        for (int32_t turn = 0; turn < 2; ++turn) {
            const int32_t l = 2 * pass + turn;
            lists[l] = AllocateRecords<FaceCandidate>(kScanListRecords);
            VXMImageRGB24 rotated;
            if (turn == 1) RotatePicture(passPicture, rotated, 45);
            const VXMImage_RGB24& scanned = turn == 0 ? passPicture : rotated;
            VXMMatrixFloat sum, squareSum;
            MakeIntegralImages(scanned, sum, squareSum);
            ScanPlane(turn == 0 ? mask : turnedMask, sum, squareSum, lists[l].get(), counts[l], views);
            PostProcessCandidates(picture.width, picture.height, scanned, lists[l].get(), counts[l], pass, turn == 1);
        }
    }
    int32_t total = 0;
    for (int32_t l = 0; l < 4; ++l) {
        std::memcpy(merged.get() + total, lists[l].get(), sizeof(FaceCandidate) * static_cast<size_t>(counts[l]));
        total += counts[l];
    }
    MergeCandidates(merged.get(), total, clusters.get());
    OutputFaces(merged.get(), total, faces, count);
}

FaceTables LoadFaceTables(data::VXMDataFile* file) {
    if (!file) Raise(kVXMComputation);
    FaceTables t;
    t.classifier = &file->FaceClassifier();
    t.skin = file->SkinColors();
    return t;
}

void FaceDetect(const VXMImage_RGB24& picture, VXMQuadrangle* faces, int32_t* count, data::VXMDataFile* file) {
    if (!count) Raise(kVXMBadArgument);
    const int32_t s = std::min(picture.width, picture.height);
    if (s < 160) return;
    try {
        const FaceTables tables = LoadFaceTables(file);
        if (s > 640) {
            VXMImageRGB24 work;
            DownscaleShortSide(picture, work, 640);
            DetectFaces(work, faces, count, tables);
            const double ratio = s / 640.0;
            for (int32_t i = 0; i < *count; ++i)
                for (VXMPoint& p : faces[i].p) {
                    p.x = static_cast<int32_t>(p.x * ratio);
                    p.y = static_cast<int32_t>(p.y * ratio);
                }
        } else {
            DetectFaces(picture, faces, count, tables);
        }
    } catch (const VXMException& e) {
        if (!IsSoftCode(e.code())) throw;
        *count = 0;
    } catch (...) {
        Raise(kVXMOther);
    }
}

// The face bit of the analysis stage: faces of the VGA picture, clamped to it, into the list.
void DetectFaces(VXMContext& context, const VXMWorkImages& images, VXMFaceArray& faces) {
    const VXMImage_RGB24& vga = images.imgRGBVGA;
    Block<VXMQuadrangle> found = AllocateRecords<VXMQuadrangle>(1000);
    int32_t count = 0;
    FaceDetect(vga, found.get(), &count, context.dataFile.get());
    faces.Reserve(count);
    for (int32_t i = 0; i < count; ++i) {
        VXMFacePosition f = VXMFacePosition::NewRecord();
        f.corners = found.get()[i];
        for (VXMPoint& p : f.corners.p) {
            p.x = p.x < 1 ? 0 : std::min(p.x, vga.width);
            p.y = p.y < 1 ? 0 : std::min(p.y, vga.height);
        }
        faces.Set(i, f);
    }
}

}  // namespace vxm
