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

template <class T, int C>
void interiorLine(const Kernel& k, const LineJob& job, int c0, int c1, std::vector<std::uint32_t>& acc) {
    const int fx = job.fx;
    const std::size_t n = std::size_t((c1 - c0 + fx - 1) / fx);
    acc.assign(n * C, 0);
    std::uint32_t* __restrict a = acc.data();
    for (const KernelPoint& p : k.all) {
        const std::uint8_t* __restrict src =
            job.rows[p.dy + kHalf] + (std::ptrdiff_t(c0) + p.dx) * C * std::ptrdiff_t(sizeof(T));
        const std::uint32_t w = p.weight;
        if (fx == 1) {
            // One kernel point over the whole span: a widening multiply-add the compiler vectorises
            // (weights are bytes, so 8-bit products fit 16 bits).
            const auto w16 = static_cast<std::uint16_t>(w);
            if constexpr (sizeof(T) == 1) {
                for (std::size_t i = 0; i < n * C; ++i) a[i] += static_cast<std::uint16_t>(w16 * src[i]);
            } else {
                for (std::size_t i = 0; i < n * C; ++i) a[i] += std::uint32_t{w16} * load<T>(src, i);
            }
        } else {
            for (std::size_t j = 0; j < n; ++j)
                for (int ch = 0; ch < C; ++ch) a[j * C + ch] += w * load<T>(src, j * fx * C + ch);
        }
    }
    std::uint8_t* out = job.out + std::size_t(c0 / fx) * C * sizeof(T);
    for (std::size_t i = 0; i < n * C; ++i) store<T>(out, i, a[i] / k.W);
}

template <class T, int C>
void boxLine(const Kernel& k, const LineJob& job, int c0, int c1) {
    std::uint32_t sum[C] = {};
    auto addAt = [&](const std::vector<KernelPoint>& points, int c, bool add) {
        for (const KernelPoint& p : points) {
            const std::uint8_t* row = job.rows[p.dy + kHalf];
            for (int ch = 0; ch < C; ++ch) {
                const std::uint32_t v = load<T>(row, std::size_t(c + p.dx) * C + ch);
                sum[ch] = add ? sum[ch] + v : sum[ch] - v;
            }
        }
    };
    addAt(k.withRight, c0, true);
    const auto count = static_cast<std::uint32_t>(k.all.size());
    for (int c = c0; c < c1; ++c) {
        addAt(k.rightEdge, c, true);
        for (int ch = 0; ch < C; ++ch) store<T>(job.out, std::size_t(c) * C + ch, sum[ch] / count);
        addAt(k.leftEdge, c, false);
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
        case Format::Gray8: weightedLine<std::uint8_t, 1>(k_, job, c0, c1); break;
        case Format::Gray16: weightedLine<std::uint16_t, 1>(k_, job, c0, c1); break;
        case Format::Rgb24: weightedLine<std::uint8_t, 3>(k_, job, c0, c1); break;
        case Format::Rgb48: weightedLine<std::uint16_t, 3>(k_, job, c0, c1); break;
    }
}

void Filters::interior(const LineJob& job, int c0, int c1, std::vector<std::uint32_t>& scratch) const noexcept {
    if (c0 >= c1) return;
    if (box_) {
        switch (format_) {
            case Format::Gray8: boxLine<std::uint8_t, 1>(k_, job, c0, c1); break;
            case Format::Gray16: boxLine<std::uint16_t, 1>(k_, job, c0, c1); break;
            case Format::Rgb24: boxLine<std::uint8_t, 3>(k_, job, c0, c1); break;
            case Format::Rgb48: boxLine<std::uint16_t, 3>(k_, job, c0, c1); break;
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
