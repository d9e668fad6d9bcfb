// CreateGamma, the table checks and the plain 16-to-8-bit conversion.
#include <bit>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include "devices/mld/power_curve.h"
#include "scan_module/chain/stage_filters.h"

namespace {

// A gamma that cannot be inverted into a power (a request without "MonitorGamma" reads 0.0) would
// make every entry an infinite power; such a gamma counts as 1.0.
double usableGamma(double gamma) { return std::isfinite(gamma) && gamma > 0.0 ? gamma : 1.0; }

}  // namespace

namespace {

// The first channel of a table as CreateGamma computes it: one power per entry.
std::vector<std::uint8_t> computeGamma(std::int32_t count, std::int32_t range, std::int32_t swap, double gamma) {
    const double e = 1.0 / usableGamma(gamma);
    const double last = static_cast<double>(count - 1);
    const std::size_t n = static_cast<std::size_t>(count);
    if (range == 256) {
        std::vector<std::uint8_t> t(n);
        mld::forEachPowerEntry(n, last, e, 65535.0, [&](std::size_t i, double v) {
            t[i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> 8);
        });
        return t;
    }
    std::vector<std::uint8_t> bytes(n * 2);
    const double top = static_cast<double>(range) - 1.0;
    mld::forEachPowerEntry(n, last, e, top, [&](std::size_t i, double v) {
        // A range outside 16 bits still gives an unsigned 16-bit entry, as the table is stored.
        auto entry = static_cast<std::uint16_t>(v >= 0.0 && v < 4294967296.0 ? static_cast<std::uint32_t>(v) : 0u);
        if (swap) entry = static_cast<std::uint16_t>(entry << 8 | entry >> 8);
        std::memcpy(bytes.data() + 2 * i, &entry, 2);
    });
    return bytes;
}

// A scan asks for the same few curves again and again (each page's set-up, each stage that needs
// one): each is computed once per process and then copied.
struct GammaKey {
    std::int32_t count, range;
    bool swap;
    std::uint64_t gammaBits;
    bool operator==(const GammaKey&) const = default;
};

mld::KeptCurves<GammaKey, std::vector<std::uint8_t>>& gammaCache() {
    static mld::KeptCurves<GammaKey, std::vector<std::uint8_t>> cache;
    return cache;
}

}  // namespace

SmBlock CreateGamma(std::int32_t count, std::int32_t range, std::int32_t swap, std::int32_t channels, double gamma) {
    if (count < 2 || channels < 1) return nullptr;
    std::shared_ptr<const std::vector<std::uint8_t>> first;
    try {
        const GammaKey key{count, range, swap != 0 && range != 256, std::bit_cast<std::uint64_t>(gamma)};
        first = gammaCache().get(key, [&] { return computeGamma(count, range, swap, gamma); });
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    const std::size_t bytes = first->size();
    SmBlock block = SmAllocate(bytes * static_cast<std::size_t>(channels));
    if (!block) return nullptr;
    // Every further channel is a copy of the whole first table.
    for (std::size_t k = 0; k < static_cast<std::size_t>(channels); ++k)
        std::memcpy(block.get() + k * bytes, first->data(), bytes);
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
