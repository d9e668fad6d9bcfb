// The entries of a power curve, top * (i / last)^e, for the gamma tables of the driver and of the
// scan module. Each value handed out has the integer part that std::pow(i / last, e) * top has, so
// a table truncated from it is the table the plain formula gives, at a fraction of its cost: a
// table of 65536 entries is one power every few hundred entries, the rest a short series.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>

#include "platform/sys/cpu.h"
#define QL_POWER_CURVE_AVX2 1
#endif

#include "devices/mld/power_floors.h"

namespace mld {

namespace power_curve_detail {

#if defined(QL_POWER_CURVE_AVX2)
// The vector block of forEachPowerEntry four entries at a time: the same operations in the same
// order on each lane as the two-lane and the scalar forms, so the same values. Fills values[k]
// for k from 0 while four fit below n and returns where it stopped; missed gets a bit for every
// entry that lies too near a whole value.
__attribute__((target("avx2"))) inline std::size_t seriesFour(const double* c, double perStep, double scale,
                                                              double marginFactor, std::size_t n, double* values,
                                                              int& missed) {
    const __m256d vStep = _mm256_set1_pd(perStep), vScale = _mm256_set1_pd(scale),
                  vMargin = _mm256_set1_pd(marginFactor), vC0 = _mm256_set1_pd(c[0]), vC1 = _mm256_set1_pd(c[1]),
                  vC2 = _mm256_set1_pd(c[2]), vC3 = _mm256_set1_pd(c[3]), vC4 = _mm256_set1_pd(c[4]),
                  vC5 = _mm256_set1_pd(c[5]), vOne = _mm256_set1_pd(1.0), vHalf = _mm256_set1_pd(0.5),
                  vFour = _mm256_set1_pd(4.0), vUnsettled = _mm256_set1_pd(-1.0);
    __m256d vK = _mm256_set_pd(4.0, 3.0, 2.0, 1.0);
    std::size_t k = 0;
    for (; k + 4 <= n; k += 4) {
        const __m256d t = _mm256_mul_pd(vK, vStep);
        vK = _mm256_add_pd(vK, vFour);
        __m256d p = _mm256_add_pd(_mm256_mul_pd(vC5, t), vC4);
        p = _mm256_add_pd(_mm256_mul_pd(p, t), vC3);
        p = _mm256_add_pd(_mm256_mul_pd(p, t), vC2);
        p = _mm256_add_pd(_mm256_mul_pd(p, t), vC1);
        p = _mm256_add_pd(_mm256_mul_pd(p, t), vC0);
        const __m256d v = _mm256_mul_pd(vScale, p);
        const __m256d whole = _mm256_cvtepi32_pd(_mm256_cvttpd_epi32(v)), margin = _mm256_mul_pd(v, vMargin);
        const __m256d clear =
            _mm256_and_pd(_mm256_cmp_pd(_mm256_sub_pd(v, whole), margin, _CMP_GT_OS),
                          _mm256_cmp_pd(_mm256_sub_pd(_mm256_add_pd(whole, vOne), v), margin, _CMP_GT_OS));
        missed |= _mm256_movemask_pd(clear) ^ 15;
        _mm256_storeu_pd(values + k, _mm256_blendv_pd(vUnsettled, _mm256_add_pd(whole, vHalf), clear));
    }
    return k;
}
#endif

}  // namespace power_curve_detail

// Calls f(i, v) for i in [0, count) in order. v is std::pow(double(i) / last, e) * top itself, or
// a value within the same integer and half-open unit, [floor, floor + 1): truncating, clamping or
// comparing v with an integer gives what the plain value gives.
template <class F>
void forEachPowerEntry(std::size_t count, double last, double e, double top, F&& f) {
    const auto exact = [&](std::size_t i) { return std::pow(static_cast<double>(i) / last, e) * top; };
    if (const std::uint16_t* floors = builtPowerFloors(count, last, e, top)) {
        // The build's table of the plain formula's whole parts: each value is the middle of its unit.
        for (std::size_t i = 0; i < count; ++i) f(i, floors[i] + 0.5);
        return;
    }
    if (e == 1.0) {
        // x^1 is x itself (the power is exact where its result is a double), and every entry of
        // the identity sits on a whole value, where the series below would always defer to it.
        for (std::size_t i = 0; i < count; ++i) f(i, static_cast<double>(i) / last * top);
        return;
    }
    // Between two anchors a and b <= a * (1 + 1/256), x^e = a^e * (1 + t)^e with 0 <= t <= 1/256:
    // six binomial terms leave a remainder below 1e-16 of the value, about the rounding of the
    // sum; kMargin is a thousand times that. Outside these exponents (and where the margin
    // straddles a whole value) the entry is the plain formula.
    constexpr int kTerms = 5;
    constexpr std::size_t kPlain = 256;
    constexpr double kMargin = 1e-13;
    const bool series = e > 0 && e <= 4 && std::isfinite(last) && last > 0 && top >= 0 && top < 0x1p52;
    std::size_t i = 0;
    for (; i < count && (!series || i < kPlain); ++i) f(i, exact(i));
    if (i >= count) return;
    double c[kTerms + 1];
    c[0] = 1;
    for (int k = 1; k <= kTerms; ++k) c[k] = c[k - 1] * (e - (k - 1)) / k;
    static_assert(kTerms == 5, "the block loop below spells out the six terms");
    const double c0 = c[0], c1 = c[1], c2 = c[2], c3 = c[3], c4 = c[4], c5 = c[5];
    // A block's entries first, in a loop without branches whose entries overlap in the pipeline
    // (two at a time where the machine has double vectors): each value, and whether it lies
    // clear of a whole value; then the few that do not are computed by the plain formula, and
    // the block is handed out.
    constexpr std::size_t kBlock = 256;
    double values[kBlock];
    const auto entry = [&](double t, double scale) {
        return scale * (((((c5 * t + c4) * t + c3) * t + c2) * t + c1) * t + c0);
    };
    // v lies in [0, top * (1 + 1e-15)]: truncation is its floor, and v is handed out as the middle
    // of its unit where the margin keeps it inside that unit.
    const auto settle = [&](double v) {
        const double whole = static_cast<double>(static_cast<std::int64_t>(v)), margin = v * kMargin;
        return v - whole > margin && whole + 1 - v > margin ? whole + 0.5 : -1.0;
    };
    while (i < count) {
        const std::size_t a = i;
        const double atA = std::pow(static_cast<double>(a) / last, e);
        f(a, atA * top);
        std::size_t n = a / 256;  // entries after the anchor, t <= 1/256
        if (n > kBlock) n = kBlock;
        if (n > count - a - 1) n = count - a - 1;
        const double perStep = 1.0 / static_cast<double>(a), scale = atA * top;
        std::size_t k = 0;
        bool unsettled = false;
#if defined(__SSE2__)
        // The same operations in the same order as the scalar form, so the same values; whole
        // values through 32-bit integers, which every value below 2^30 fits.
        if (top < 0x1p30) {
            int missed = 0;
#if defined(QL_POWER_CURVE_AVX2)
            if (sys::hasAvx2()) k = power_curve_detail::seriesFour(c, perStep, scale, kMargin, n, values, missed);
#endif
            const __m128d vStep = _mm_set1_pd(perStep), vScale = _mm_set1_pd(scale), vMargin = _mm_set1_pd(kMargin);
            const __m128d vC0 = _mm_set1_pd(c0), vC1 = _mm_set1_pd(c1), vC2 = _mm_set1_pd(c2), vC3 = _mm_set1_pd(c3),
                          vC4 = _mm_set1_pd(c4), vC5 = _mm_set1_pd(c5), vOne = _mm_set1_pd(1.0),
                          vHalf = _mm_set1_pd(0.5), vTwo = _mm_set1_pd(2.0);
            __m128d vK = _mm_set_pd(static_cast<double>(k + 2), static_cast<double>(k + 1));
            for (; k + 2 <= n; k += 2) {
                const __m128d t = _mm_mul_pd(vK, vStep);
                vK = _mm_add_pd(vK, vTwo);
                __m128d p = _mm_add_pd(_mm_mul_pd(vC5, t), vC4);
                p = _mm_add_pd(_mm_mul_pd(p, t), vC3);
                p = _mm_add_pd(_mm_mul_pd(p, t), vC2);
                p = _mm_add_pd(_mm_mul_pd(p, t), vC1);
                p = _mm_add_pd(_mm_mul_pd(p, t), vC0);
                const __m128d v = _mm_mul_pd(vScale, p);
                const __m128d whole = _mm_cvtepi32_pd(_mm_cvttpd_epi32(v)), margin = _mm_mul_pd(v, vMargin);
                const __m128d clear = _mm_and_pd(_mm_cmpgt_pd(_mm_sub_pd(v, whole), margin),
                                                 _mm_cmpgt_pd(_mm_sub_pd(_mm_add_pd(whole, vOne), v), margin));
                missed |= _mm_movemask_pd(clear) ^ 3;
                // Unsettled lanes become -1, as settle() gives.
                _mm_storeu_pd(values + k, _mm_or_pd(_mm_and_pd(clear, _mm_add_pd(whole, vHalf)),
                                                    _mm_andnot_pd(clear, _mm_set1_pd(-1.0))));
            }
            unsettled = missed != 0;
        }
#endif
        for (; k < n; ++k) {
            values[k] = settle(entry(static_cast<double>(k + 1) * perStep, scale));
            unsettled |= values[k] < 0;
        }
        if (unsettled)
            for (k = 0; k < n; ++k)
                if (values[k] < 0) values[k] = exact(a + 1 + k);
        for (k = 0; k < n; ++k) f(a + 1 + k, values[k]);
        i = a + 1 + n;
    }
}

// Curves computed once per set of parameters and then copied: a process asks for the same few
// again and again (each start of the device, each scan's set-up). The newest Capacity sets are
// kept; each is the first computation's, so nothing changes but the time.
template <class Key, class Table, std::size_t Capacity = 8>
class KeptCurves {
public:
    template <class Make>
    std::shared_ptr<const Table> get(const Key& key, Make&& make) {
        {
            std::lock_guard lock(mutex_);
            for (const Entry& e : entries_)
                if (e.key == key) return e.table;
        }
        auto table = std::make_shared<const Table>(make());
        std::lock_guard lock(mutex_);
        if (entries_.size() == Capacity) entries_.erase(entries_.begin());
        entries_.push_back(Entry{key, table});
        return table;
    }

private:
    struct Entry {
        Key key;
        std::shared_ptr<const Table> table;
    };
    std::mutex mutex_;
    std::vector<Entry> entries_;
};

}  // namespace mld
