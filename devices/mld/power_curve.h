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
    while (i < count) {
        const std::size_t a = i;
        const double atA = std::pow(static_cast<double>(a) / last, e);
        f(a, atA * top);
        const std::size_t end = a + a / 256 + 1 < count ? a + a / 256 + 1 : count;
        const double perStep = 1.0 / static_cast<double>(a), scale = atA * top;
        for (i = a + 1; i < end; ++i) {
            const double t = static_cast<double>(i - a) * perStep;
            double s = c[kTerms];
            for (int k = kTerms - 1; k >= 0; --k) s = s * t + c[k];
            const double v = scale * s;
            // v lies in [0, top * (1 + 1e-15)]: truncation is its floor.
            const double whole = static_cast<double>(static_cast<std::int64_t>(v)), margin = v * kMargin;
            f(i, v - whole > margin && whole + 1 - v > margin ? whole + 0.5 : exact(i));
        }
    }
}

}  // namespace mld
