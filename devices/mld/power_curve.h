// The entries of a power curve, top * (i / last)^e, for the gamma tables of the driver and of the
// scan module. Each value handed out has the integer part that std::pow(i / last, e) * top has, so
// a table truncated from it is the table the plain formula gives, at a fraction of its cost: a
// table of 65536 entries is one power every few hundred entries, the rest a short series.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>

namespace mld {

// Calls f(i, v) for i in [0, count) in order. v is std::pow(double(i) / last, e) * top itself, or
// a value within the same integer and half-open unit, [floor, floor + 1): truncating, clamping or
// comparing v with an integer gives what the plain value gives.
template <class F>
void forEachPowerEntry(std::size_t count, double last, double e, double top, F&& f) {
    const auto exact = [&](std::size_t i) { return std::pow(static_cast<double>(i) / last, e) * top; };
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
    // A block's values first, in a loop without branches whose entries overlap in the pipeline;
    // then each is checked and handed out.
    constexpr std::size_t kBlock = 256;
    double values[kBlock];
    while (i < count) {
        const std::size_t a = i;
        const double atA = std::pow(static_cast<double>(a) / last, e);
        f(a, atA * top);
        std::size_t n = a / 256;  // entries after the anchor, t <= 1/256
        if (n > kBlock) n = kBlock;
        if (n > count - a - 1) n = count - a - 1;
        const double perStep = 1.0 / static_cast<double>(a), scale = atA * top;
        const int steps = static_cast<int>(n);
        for (int k = 0; k < steps; ++k) {
            const double t = static_cast<double>(k + 1) * perStep;
            values[k] = scale * (((((c5 * t + c4) * t + c3) * t + c2) * t + c1) * t + c0);
        }
        for (std::size_t k = 0; k < n; ++k) {
            const double v = values[k];
            // v lies in [0, top * (1 + 1e-15)]: truncation is its floor.
            const double whole = static_cast<double>(static_cast<std::int64_t>(v)), margin = v * kMargin;
            f(a + 1 + k, v - whole > margin && whole + 1 - v > margin ? whole + 0.5 : exact(a + 1 + k));
        }
        i = a + 1 + n;
    }
}

}  // namespace mld
