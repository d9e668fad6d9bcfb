#include "filters/crop_geometry/moire/moire_kernels.h"

#include <algorithm>
#include <cstring>

namespace moire {

namespace {

constexpr int kHalf = 6;

template <class T>
inline std::uint32_t load(const std::uint8_t* p, std::size_t i) {
    if constexpr (sizeof(T) == 1) {
        return p[i];
    } else {
        std::uint16_t v;
        std::memcpy(&v, p + 2 * i, 2);
        return v;
    }
}

template <class T>
inline void store(std::uint8_t* p, std::size_t i, std::uint32_t v) {
    if constexpr (sizeof(T) == 1) {
        p[i] = static_cast<std::uint8_t>(v);
    } else {
        const auto s = static_cast<std::uint16_t>(v);
        std::memcpy(p + 2 * i, &s, 2);
    }
}

template <class T, int C>
void weightedLine(const Kernel& k, const LineJob& job, int c0, int c1) {
    for (int c = c0; c < c1; c += job.fx) {
        std::uint32_t sum[C] = {};
        std::uint32_t used = 0;
        for (const KernelPoint& p : k.all) {
            const std::uint8_t* row = job.rows[p.dy + kHalf];
            const int x = c + p.dx;
            if (!row || x < 0 || x >= job.width) continue;
            for (int ch = 0; ch < C; ++ch) sum[ch] += p.weight * load<T>(row, std::size_t(x) * C + ch);
            used += p.weight;
        }
        const std::size_t at = std::size_t(c / job.fx) * C;
        for (int ch = 0; ch < C; ++ch) {
            // Nothing of the kernel in the image: the pixel passes as it is.
            const std::uint32_t v = used ? sum[ch] / used
                                         : job.rows[kHalf] ? load<T>(job.rows[kHalf], std::size_t(c) * C + ch) : 0;
            store<T>(job.out, at + ch, v);
        }
    }
}

// Exact truncating division by a kernel's weight sum through a multiply: for dividends below 2^32
// and divisors below 2^32, ceil(2^64 / d) leaves an error that never reaches the next integer.
class Divider {
public:
    explicit Divider(std::uint32_t d) : d_(d), m_(d > 1 ? ~std::uint64_t{0} / d + 1 : 0) {}
    std::uint32_t operator()(std::uint32_t x) const {
        if (d_ <= 1) return x;
        // The high 64 bits of x * m in two 32 x 32 products.
        const std::uint64_t low = (std::uint64_t{x} * (m_ & 0xFFFFFFFFu)) >> 32;
        return static_cast<std::uint32_t>((std::uint64_t{x} * (m_ >> 32) + low) >> 32);
    }

private:
    std::uint32_t d_;
    std::uint64_t m_;
};

constexpr std::size_t kMaxPoints = std::size_t(2 * kHalf + 1) * (2 * kHalf + 1);

// On x86-64 with GCC or Clang the sums are built twice, for AVX2 and the baseline, the better
// chosen when the module loads.
#if defined(__x86_64__) && defined(__GNUC__) && defined(__ELF__)
#define MOIRE_CLONES __attribute__((target_clones("avx2", "default")))
#define MOIRE_INLINE __attribute__((always_inline)) inline
#else
#define MOIRE_CLONES
#define MOIRE_INLINE inline
#endif

// The interior sums over `total` samples: point i reads its samples from `src[i]` on, contiguous
// and in step with the output. Columns go in tiles small enough for the sums to stay in the
// first-level cache while every point passes over them.
template <class T>
MOIRE_INLINE void accumulate(const std::uint8_t* const* src, const std::uint16_t* weight, std::size_t points,
                       std::size_t total, const Divider& divide, std::uint8_t* out) {
    constexpr std::size_t kTile = 96;
    alignas(16) std::uint32_t acc[kTile];
    for (std::size_t t0 = 0; t0 < total; t0 += kTile) {
        const std::size_t len = std::min(kTile, total - t0);
        std::fill(acc, acc + kTile, 0u);
        for (std::size_t i = 0; i < points; ++i) {
            const std::uint8_t* __restrict s = src[i] + t0 * sizeof(T);
            const std::uint16_t w = weight[i];
            if constexpr (sizeof(T) == 1) {
                // Byte samples and byte weights: the product fits 16 bits, a widening multiply-add.
                if (len == kTile) {
                    for (std::size_t j = 0; j < kTile; ++j) acc[j] += static_cast<std::uint16_t>(w * s[j]);
                } else {
                    for (std::size_t j = 0; j < len; ++j) acc[j] += static_cast<std::uint16_t>(w * s[j]);
                }
            } else {
                if (len == kTile) {
                    for (std::size_t j = 0; j < kTile; ++j) acc[j] += std::uint32_t{w} * load<T>(s, j);
                } else {
                    for (std::size_t j = 0; j < len; ++j) acc[j] += std::uint32_t{w} * load<T>(s, j);
                }
            }
        }
        for (std::size_t j = 0; j < len; ++j) store<T>(out, t0 + j, divide(acc[j]));
    }
}

MOIRE_CLONES void accumulate8(const std::uint8_t* const* src, const std::uint16_t* weight, std::size_t points,
                              std::size_t total, const Divider& divide, std::uint8_t* out) {
    accumulate<std::uint8_t>(src, weight, points, total, divide, out);
}

MOIRE_CLONES void accumulate16(const std::uint8_t* const* src, const std::uint16_t* weight, std::size_t points,
                               std::size_t total, const Divider& divide, std::uint8_t* out) {
    accumulate<std::uint16_t>(src, weight, points, total, divide, out);
}

// The weighted filter on [c0, c1). At factor 1, on a line missing some of the kernel's lines (the
// image's first and last lines), the columns whose kernel points all lie across the width take the
// interior sums over the points whose lines are there, divided by their weights; the others, and
// every column at larger factors, the point-by-point sum.
template <class T, int C>
void weightedSpan(const Kernel& k, const LineJob& job, int c0, int c1) {
    const int a = std::max(c0, k.left), b = std::min(c1, job.width - k.right);
    if (job.fx != 1 || a >= b) {
        weightedLine<T, C>(k, job, c0, c1);
        return;
    }
    const std::uint8_t* src[kMaxPoints];
    std::uint16_t weight[kMaxPoints];
    std::size_t points = 0;
    std::uint32_t used = 0;
    for (const KernelPoint& p : k.all) {
        const std::uint8_t* row = job.rows[p.dy + kHalf];
        if (!row || points == kMaxPoints) continue;
        src[points] = row + (std::ptrdiff_t(a) + p.dx) * C * std::ptrdiff_t(sizeof(T));
        weight[points++] = static_cast<std::uint16_t>(p.weight);
        used += p.weight;
    }
    if (!used) {
        weightedLine<T, C>(k, job, c0, c1);
        return;
    }
    weightedLine<T, C>(k, job, c0, a);
    std::uint8_t* out = job.out + std::size_t(a) * C * sizeof(T);
    if constexpr (sizeof(T) == 1)
        accumulate8(src, weight, points, std::size_t(b - a) * C, Divider(used), out);
    else
        accumulate16(src, weight, points, std::size_t(b - a) * C, Divider(used), out);
    weightedLine<T, C>(k, job, b, c1);
}

template <class T, int C>
void interiorLine(const Kernel& k, const LineJob& job, int c0, int c1, std::vector<std::uint32_t>& scratch) {
    const int fx = job.fx;
    const std::size_t n = std::size_t((c1 - c0 + fx - 1) / fx);
    const std::uint8_t* src[kMaxPoints];
    std::uint16_t weight[kMaxPoints];
    const std::size_t points = std::min(k.all.size(), kMaxPoints);
    for (std::size_t i = 0; i < points; ++i) weight[i] = static_cast<std::uint16_t>(k.all[i].weight);
    if (fx == 1) {
        // Each point's byte offset once per line.
        for (std::size_t i = 0; i < points; ++i) {
            const KernelPoint& p = k.all[i];
            src[i] = job.rows[p.dy + kHalf] + (std::ptrdiff_t(c0) + p.dx) * C * std::ptrdiff_t(sizeof(T));
        }
    } else {
        // Every fx-th column: each source line the kernel reaches is dealt into fx phase lines
        // (phase f holds the columns first + f, first + f + fx, ...), so that a point's samples are
        // contiguous in the phase of its column offset.
        const int first = c0 - k.left;
        const int last = c0 + int(n - 1) * fx + k.right;  // the last column read
        const std::size_t perPhase = std::size_t((last - first) / fx + 1);
        const std::size_t phaseBytes = perPhase * C * sizeof(T);
        std::uint8_t* planes = reinterpret_cast<std::uint8_t*>(scratch.data());
        const std::uint8_t* rowPlanes[2 * kHalf + 1] = {};
        for (int dy = -k.top; dy <= k.bottom; ++dy) {
            const std::uint8_t* row = job.rows[dy + kHalf];
            std::uint8_t* base = planes + std::size_t(dy + k.top) * fx * phaseBytes;
            rowPlanes[dy + kHalf] = base;
            for (int f = 0; f < fx; ++f) {
                std::uint8_t* to = base + std::size_t(f) * phaseBytes;
                for (int x = first + f, q = 0; x <= last; x += fx, ++q)
                    std::memcpy(to + std::size_t(q) * C * sizeof(T), row + std::size_t(x) * C * sizeof(T), C * sizeof(T));
            }
        }
        for (std::size_t i = 0; i < points; ++i) {
            const KernelPoint& p = k.all[i];
            const int u = p.dx + k.left;
            src[i] = rowPlanes[p.dy + kHalf] + std::size_t(u % fx) * phaseBytes + std::size_t(u / fx) * C * sizeof(T);
        }
    }
    std::uint8_t* out = job.out + std::size_t(c0 / fx) * C * sizeof(T);
    if constexpr (sizeof(T) == 1)
        accumulate8(src, weight, points, n * C, Divider(k.W), out);
    else
        accumulate16(src, weight, points, n * C, Divider(k.W), out);
}

// The column sums of a group of kernel lines over `count` samples from `first` on.
template <class T>
MOIRE_INLINE void columnSums(const std::uint8_t* const* rows, std::size_t lines, std::size_t first, std::size_t count,
                             std::uint32_t* __restrict sums) {
    const std::uint8_t* __restrict r0 = rows[0] + first * sizeof(T);
    for (std::size_t i = 0; i < count; ++i) sums[i] = load<T>(r0, i);
    for (std::size_t l = 1; l < lines; ++l) {
        const std::uint8_t* __restrict r = rows[l] + first * sizeof(T);
        for (std::size_t i = 0; i < count; ++i) sums[i] += load<T>(r, i);
    }
}

MOIRE_CLONES void columnSums8(const std::uint8_t* const* rows, std::size_t lines, std::size_t first, std::size_t count,
                              std::uint32_t* sums) {
    columnSums<std::uint8_t>(rows, lines, first, count, sums);
}

MOIRE_CLONES void columnSums16(const std::uint8_t* const* rows, std::size_t lines, std::size_t first,
                               std::size_t count, std::uint32_t* sums) {
    columnSums<std::uint16_t>(rows, lines, first, count, sums);
}

// The sliding box: the kernel's lines that share a pattern of weights are summed down their
// columns once per line, so that moving the window a pixel adds and subtracts one column sum at
// each end of each run of the pattern. The sums equal those of the kernel's edge points.
template <class T, int C>
void boxLine(const Kernel& k, const LineJob& job, int c0, int c1, std::vector<std::uint32_t>& scratch) {
    const int first = c0 - k.left;
    const std::size_t span = std::size_t(c1 - 1 + k.right - first + 1) * C;
    const std::uint8_t* rows[2 * kHalf + 1];
    for (std::size_t g = 0; g < k.groups.size(); ++g) {
        const BoxGroup& group = k.groups[g];
        for (std::size_t l = 0; l < group.lines.size(); ++l) rows[l] = job.rows[group.lines[l] + kHalf];
        std::uint32_t* sums = scratch.data() + g * span;
        if constexpr (sizeof(T) == 1)
            columnSums8(rows, group.lines.size(), std::size_t(first) * C, span, sums);
        else
            columnSums16(rows, group.lines.size(), std::size_t(first) * C, span, sums);
    }
    // Column x's sums sit at (x - first) * C.
    std::uint32_t sum[C] = {};
    for (std::size_t g = 0; g < k.groups.size(); ++g) {
        const std::uint32_t* sums = scratch.data() + g * span;
        for (const BoxRun& run : k.groups[g].runs)
            for (int x = c0 + run.from; x <= c0 + run.to; ++x)
                for (int ch = 0; ch < C; ++ch) sum[ch] += sums[std::size_t(x - first) * C + ch];
    }
    // Each run's entering and leaving column sums, as the window moves on from c0; one run (a
    // square of ones) gets a loop of its own.
    struct Edge {
        const std::uint32_t *in, *out;
    };
    Edge edges[(2 * kHalf + 1) * (kHalf + 1)];
    std::size_t count = 0;
    for (std::size_t g = 0; g < k.groups.size(); ++g) {
        const std::uint32_t* sums = scratch.data() + g * span;
        for (const BoxRun& run : k.groups[g].runs)
            edges[count++] = {sums + std::size_t(c0 + 1 + run.to - first) * C, sums + std::size_t(c0 + run.from - first) * C};
    }
    const Divider divide(static_cast<std::uint32_t>(k.all.size()));
    const std::size_t at = std::size_t(c0) * C, n = std::size_t(c1 - c0);
    if (count == 1) {
        const std::uint32_t* in = edges[0].in;
        const std::uint32_t* leaving = edges[0].out;
        for (std::size_t i = 0;; ++i) {
            for (int ch = 0; ch < C; ++ch) store<T>(job.out, at + i * C + std::size_t(ch), divide(sum[ch]));
            if (i + 1 >= n) break;
            for (int ch = 0; ch < C; ++ch) sum[ch] += in[i * C + std::size_t(ch)] - leaving[i * C + std::size_t(ch)];
        }
        return;
    }
    for (std::size_t i = 0;; ++i) {
        for (int ch = 0; ch < C; ++ch) store<T>(job.out, at + i * C + std::size_t(ch), divide(sum[ch]));
        if (i + 1 >= n) break;
        for (std::size_t e = 0; e < count; ++e)
            for (int ch = 0; ch < C; ++ch) sum[ch] += edges[e].in[i * C + std::size_t(ch)] - edges[e].out[i * C + std::size_t(ch)];
    }
}

}  // namespace

Kernel buildKernel(const std::uint8_t* bytes) {
    Kernel k;
    auto weight = [bytes](int dx, int dy) -> std::uint32_t {
        if (dx < -kHalf || dx > kHalf || dy < -kHalf || dy > kHalf) return 0;
        return bytes[(dy + kHalf) * 16 + dx + kHalf];
    };
    bool ones = true;
    for (int dy = -kHalf; dy <= kHalf; ++dy)
        for (int dx = -kHalf; dx <= kHalf; ++dx) {
            const std::uint32_t w = weight(dx, dy);
            if (!w) continue;
            const KernelPoint p{dx, dy, w};
            k.all.push_back(p);
            (weight(dx + 1, dy) ? k.withRight : k.rightEdge).push_back(p);
            if (dx == -kHalf || !weight(dx - 1, dy)) k.leftEdge.push_back(p);
            k.top = std::max(k.top, -dy), k.bottom = std::max(k.bottom, dy);
            k.left = std::max(k.left, -dx), k.right = std::max(k.right, dx);
            k.W += w;
            ones = ones && w == 1;
        }
    k.allOnes = ones && !k.all.empty();
    // The kernel's lines by their pattern of weights, for the sliding box.
    for (int dy = -kHalf; dy <= kHalf; ++dy) {
        std::vector<BoxRun> runs;
        for (int dx = -kHalf; dx <= kHalf; ++dx) {
            if (!weight(dx, dy)) continue;
            if (!runs.empty() && runs.back().to == dx - 1)
                runs.back().to = dx;
            else
                runs.push_back({dx, dx});
        }
        if (runs.empty()) continue;
        auto same = std::find_if(k.groups.begin(), k.groups.end(), [&](const BoxGroup& g) {
            return g.runs.size() == runs.size() && std::equal(runs.begin(), runs.end(), g.runs.begin(),
                                                              [](const BoxRun& a, const BoxRun& b) {
                                                                  return a.from == b.from && a.to == b.to;
                                                              });
        });
        if (same == k.groups.end()) {
            k.groups.push_back({{}, runs});
            same = k.groups.end() - 1;
        }
        same->lines.push_back(dy);
    }
    return k;
}

bool boxApplies(const Kernel& k, int fx, int fy) {
    return k.allOnes && fx == 1 && fy == 1 && k.leftEdge.size() + k.rightEdge.size() < k.all.size();
}

bool formatOf(std::uint16_t channels, std::uint16_t depth, Format& f) {
    if (channels == 1 && depth == 8) return f = Format::Gray8, true;
    if (channels == 1 && depth == 16) return f = Format::Gray16, true;
    if (channels == 3 && depth == 8) return f = Format::Rgb24, true;
    if (channels == 3 && depth == 16) return f = Format::Rgb48, true;
    return false;
}

int bytesPerPixel(Format f) {
    switch (f) {
        case Format::Gray8: return 1;
        case Format::Gray16: return 2;
        case Format::Rgb24: return 3;
        case Format::Rgb48: return 6;
    }
    return 0;
}

Filters::Filters(const Kernel& kernel, Format format, bool box) : k_(kernel), format_(format), box_(box) {}

void Filters::weighted(const LineJob& job, int c0, int c1) const noexcept {
    switch (format_) {
        case Format::Gray8: weightedSpan<std::uint8_t, 1>(k_, job, c0, c1); break;
        case Format::Gray16: weightedSpan<std::uint16_t, 1>(k_, job, c0, c1); break;
        case Format::Rgb24: weightedSpan<std::uint8_t, 3>(k_, job, c0, c1); break;
        case Format::Rgb48: weightedSpan<std::uint16_t, 3>(k_, job, c0, c1); break;
    }
}

std::size_t interiorScratchWords(const Kernel& k, Format f, int width, int fx, bool box) {
    if (width <= 0) return 0;
    const std::size_t channels = f == Format::Gray8 || f == Format::Gray16 ? 1 : 3;
    if (box) return k.groups.size() * std::size_t(width) * channels;
    if (fx <= 1) return 0;
    return (std::size_t(2 * kHalf + 1) * std::size_t(width + fx) * std::size_t(bytesPerPixel(f)) + 3) / 4;
}

void Filters::interior(const LineJob& job, int c0, int c1, std::vector<std::uint32_t>& scratch) const noexcept {
    if (c0 >= c1) return;
    if (scratch.size() < interiorScratchWords(k_, format_, job.width, job.fx, box_)) {
        weighted(job, c0, c1);
        return;
    }
    if (box_) {
        switch (format_) {
            case Format::Gray8: boxLine<std::uint8_t, 1>(k_, job, c0, c1, scratch); break;
            case Format::Gray16: boxLine<std::uint16_t, 1>(k_, job, c0, c1, scratch); break;
            case Format::Rgb24: boxLine<std::uint8_t, 3>(k_, job, c0, c1, scratch); break;
            case Format::Rgb48: boxLine<std::uint16_t, 3>(k_, job, c0, c1, scratch); break;
        }
        return;
    }
    switch (format_) {
        case Format::Gray8: interiorLine<std::uint8_t, 1>(k_, job, c0, c1, scratch); break;
        case Format::Gray16: interiorLine<std::uint16_t, 1>(k_, job, c0, c1, scratch); break;
        case Format::Rgb24: interiorLine<std::uint8_t, 3>(k_, job, c0, c1, scratch); break;
        case Format::Rgb48: interiorLine<std::uint16_t, 3>(k_, job, c0, c1, scratch); break;
    }
}

}  // namespace moire
