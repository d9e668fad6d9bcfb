// CreateGamma, the table checks and the plain 16-to-8-bit conversion.
#include <cmath>
#include <cstring>

#include "scan_module/chain/stage_filters.h"

namespace {

// A gamma that cannot be inverted into a power (a request without "MonitorGamma" reads 0.0) would
// make every entry an infinite power; such a gamma counts as 1.0.
double usableGamma(double gamma) { return std::isfinite(gamma) && gamma > 0.0 ? gamma : 1.0; }

}  // namespace

SmBlock CreateGamma(std::int32_t count, std::int32_t range, std::int32_t swap, std::int32_t channels, double gamma) {
    if (count < 2 || channels < 1) return nullptr;
    const double e = 1.0 / usableGamma(gamma);
    const double last = static_cast<double>(count - 1);
    const std::size_t n = static_cast<std::size_t>(count);
    const std::size_t c = static_cast<std::size_t>(channels);
    if (range == 256) {
        SmBlock block = SmAllocate(n * c);
        if (!block) return nullptr;
        std::uint8_t* t = block.get();
        for (std::size_t i = 0; i < n; ++i) {
            const double v = std::pow(static_cast<double>(i) / last, e) * 65535.0;
            t[i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> 8);
        }
        // Every further channel is a copy of the whole first table.
        for (std::size_t k = 1; k < c; ++k) std::memcpy(t + k * n, t, n);
        return block;
    }
    SmBlock block = SmAllocate(n * 2 * c);
    if (!block) return nullptr;
    auto* t = reinterpret_cast<std::uint16_t*>(block.get());
    const double top = static_cast<double>(range) - 1.0;
    for (std::size_t i = 0; i < n; ++i) {
        const double v = std::pow(static_cast<double>(i) / last, e) * top;
        // A range outside 16 bits still gives an unsigned 16-bit entry, as the table is stored.
        t[i] = static_cast<std::uint16_t>(v >= 0.0 && v < 4294967296.0 ? static_cast<std::uint32_t>(v) : 0u);
    }
    if (swap)
        for (std::size_t i = 0; i < n; ++i) t[i] = static_cast<std::uint16_t>(t[i] << 8 | t[i] >> 8);
    for (std::size_t k = 1; k < c; ++k) std::memcpy(t + k * n, t, n * 2);
    return block;
}

std::int32_t CompareTables_8(const std::uint8_t* block) {
    return std::memcmp(block, block + 256, 256) == 0 && std::memcmp(block, block + 512, 256) == 0 ? 0 : -1;
}

std::int32_t CompareTables_16_8(const std::uint8_t* block) {
    return std::memcmp(block, block + 65536, 65536) == 0 && std::memcmp(block, block + 131072, 65536) == 0 ? 0 : -1;
}

std::int32_t CompareTables_16(const std::uint16_t* block) {
    return std::memcmp(block, block + 65536, 131072) == 0 && std::memcmp(block, block + 131072, 131072) == 0 ? 0 : -1;
}

std::int32_t Check16Liner(const std::uint16_t* table) {
    for (std::uint32_t i = 0; i < 65536; ++i)
        if (table[i] != i) return -1;
    return 0;
}

void smLineConvert16to8(const std::uint16_t* source, std::uint8_t* target, std::int32_t count, std::int32_t samples) {
    if (count <= 0 || samples <= 0) return;
    const std::size_t n = static_cast<std::size_t>(count) * static_cast<std::size_t>(samples);
    for (std::size_t i = 0; i < n; ++i) target[i] = static_cast<std::uint8_t>(source[i] >> 8);
}
