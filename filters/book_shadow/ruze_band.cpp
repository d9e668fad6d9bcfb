// The tone-table inverse and the generation-1 band correction: each column (upright gutter) or
// line (level gutter) of a band is multiplied in linear light by the gain its table gives.
#include <algorithm>
#include <cstring>
#include <new>

#include "filters/book_shadow/ruze_generation1.h"

namespace ruze {

namespace {

// Takes an entry index, not a byte offset. A two-byte entry is copied out with memcpy in the
// machine's own byte order, so the table needs no alignment.
std::uint32_t toneEntry(const std::uint8_t* t, std::uint32_t bytes, std::size_t i) {
    if (bytes == 1) return t[i];
    std::uint16_t v;
    std::memcpy(&v, t + 2 * i, 2);
    return v;
}

// The first factor is widened to size_t, so the product is not formed in 32 bits.
std::size_t toneTableBytes(const tagRUZE_GAMMA_INFO& g) { return std::size_t{g.channels} * g.size * toneBytes(g); }

}  // namespace

// Equal neighbours pass: 0, 5, 5, 9 rises, 0, 5, 4 does not. Channels are judged separately, so
// the drop from one channel's last entry to the next one's first does not count. invertChannel
// relies on this order, because it walks runs of equal outputs upwards.
bool ToneTableRises(const void* gamma, const tagRUZE_GAMMA_INFO& g) {
    const auto* t = static_cast<const std::uint8_t*>(gamma);
    const std::uint32_t bytes = toneBytes(g);
    for (std::uint32_t c = 0; c < g.channels; ++c) {
        const std::size_t base = std::size_t{c} * g.size;
        for (std::uint32_t i = 1; i < g.size; ++i)
            if (toneEntry(t, bytes, base + i) < toneEntry(t, bytes, base + i - 1)) return false;
    }
    return true;
}

// One channel's inverse over its N entries of Bytes bytes each, walked run by run of equal outputs
// from index 0 (the width a constant of each loop).
template <std::uint32_t Bytes>
void invertChannel(const std::uint8_t* table, std::uint32_t N, std::uint32_t M, std::uint32_t scale,
                   std::uint16_t* inv) {
    const auto entry = [table](std::uint32_t i) { return toneEntry(table, Bytes, i); };
    // Outputs [from, to) invert to `index`.
    const auto put = [&](std::uint32_t from, std::uint32_t to, std::uint32_t index) {
        // The range is clipped at M and an empty one writes nothing, so callers may pass from
        // equal to to.
        const auto value = static_cast<std::uint16_t>(index * scale);
        for (std::uint32_t u = from; u < std::min(to, M); ++u) inv[u] = value;
    };
    if (N == 0) {
        put(1, M, N - 1);
        return;
    }
    // The first run: outputs below it invert to 0, its own to its last index.
    std::uint32_t last = 0;
    const std::uint32_t v0 = entry(0);
    while (last + 1 < N && entry(last + 1) == v0) ++last;
    // Example with entries 2, 2, 5, 9: outputs 0 and 1 invert to index 0, and output 2 to index 1,
    // the end of its run.
    put(0, v0, 0);
    put(v0, v0 + 1, last);
    std::uint32_t previousValue = v0, previousLast = last;
    for (std::uint32_t first = last + 1; first < N; first = last + 1) {
        const std::uint32_t v = entry(first);
        // A run of one next to the run below, an identity table's every entry: its own index.
        if (v == previousValue + 1 && first + 1 < N && entry(first + 1) != v) {
            // This path writes without put, so it makes its own check against M.
            if (v < M) inv[v] = static_cast<std::uint16_t>(first * scale);
            previousValue = v;
            previousLast = last = first;
            continue;
        }
        last = first;
        while (last + 1 < N && entry(last + 1) == v) ++last;
        // A gap: its lower half inverts to the run below, its upper half to this one.
        const std::uint32_t middle = std::max((previousValue + v) / 2, previousValue + 1);
        // In the example the gap between 5 and 9 has its middle at 7: output 6 goes to index 2,
        // outputs 7 and 8 to index 3. Between neighbouring values both halves are empty.
        put(previousValue + 1, middle, previousLast);
        put(middle, v, first);
        // An inner run inverts to its middle index, but the run that reaches the table's end
        // inverts to its first: a plateau at the top gives the lowest index that already yields
        // the full output.
        put(v, v + 1, last == N - 1 ? first : (first + last) / 2);
        previousValue = v;
        previousLast = last;
    }
    // Outputs above the table's highest value take the last index; in the example 10 and up give
    // 3.
    put(previousValue + 1, M, N - 1);
}

// Fills M inverse values per channel, one channel after the other, indexed by tone output. The
// table must already have passed ToneTableRises. On false, out may hold new counts with old values
// and must not be used; cachedInverse keeps its cache invalid in that case.
bool InvertGammaTable(const void* gamma, const tagRUZE_GAMMA_INFO& g, InverseTone& out) {
    const auto* t = static_cast<const std::uint8_t*>(gamma);
    const std::uint32_t bytes = toneBytes(g), N = g.size;
    const std::uint32_t M = g.kind == 1 ? 256 : 65536;
    // An index of a table of at most 256 entries is kept in one byte, which reads as byte × 257.
    const std::uint32_t scale = N <= 256 ? 257 : 1;
    out.entries = M;
    out.channels = g.channels;
    try {
        out.values.resize(std::size_t{M} * g.channels);
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (std::uint32_t c = 0; c < g.channels; ++c) {
        const std::uint8_t* table = t + std::size_t{c} * N * bytes;
        std::uint16_t* inv = out.values.data() + std::size_t{c} * M;
        if (bytes == 1)
            invertChannel<1>(table, N, M, scale, inv);
        else
            invertChannel<2>(table, N, M, scale, inv);
    }
    return true;
}

// Rebuilds the inverse only when the table's description or its bytes differ from the kept ones.
// The content is compared, not the pointer, so a caller may reuse one buffer for different tables.
// A hit skips the rising test, since only a table that passed it is ever kept.
std::int32_t cachedInverse(ToneCache& cache, const void* gamma, const tagRUZE_GAMMA_INFO& g) {
    const std::size_t n = toneTableBytes(g);
    if (cache.valid && cache.info.kind == g.kind && cache.info.size == g.size && cache.info.channels == g.channels &&
        cache.table.size() == n && std::memcmp(cache.table.data(), gamma, n) == 0)
        return kRuZESuccess;
    // Cleared before anything is overwritten: a failure further down leaves table and inverse out
    // of step, and the next call must rebuild both.
    cache.valid = false;
    if (!ToneTableRises(gamma, g)) return kRuZEToneTableNotRising;
    // Refuses once, then clears itself. It is reached only on a cache miss with a rising table.
    if (cache.refuseAllocation) {
        cache.refuseAllocation = false;
        return kRuZENoMemory;
    }
    try {
        cache.table.assign(static_cast<const std::uint8_t*>(gamma), static_cast<const std::uint8_t*>(gamma) + n);
    } catch (const std::bad_alloc&) {
        return kRuZENoMemory;
    }
    if (!InvertGammaTable(gamma, g, cache.inverse)) return kRuZENoMemory;
    cache.info = g;
    cache.valid = true;
    return kRuZESuccess;
}

namespace {

// Interpolates between entries lo and hi by the position's distance from lo. With 256 at lo, 320
// at hi and w a quarter of D the gain is 272. Indices past the table's end use its last entry, so
// an image slightly longer than the table still gets a gain.
std::uint32_t gainAt(const GainTable& t, const TableMapping& m, std::int64_t length) {
    const std::int64_t w = m.P - m.Plo;
    const auto lo = static_cast<std::size_t>(std::min(m.lo, length - 1));
    const auto hi = static_cast<std::size_t>(std::min(m.hi, length - 1));
    const std::int64_t high = w == 0 ? 0 : std::int64_t{t[hi]} * w;
    return static_cast<std::uint32_t>((high + std::int64_t{t[lo]} * (m.D - w)) / m.D);
}

// Moves one pixel on. The loop may pass several entries when the image is coarser than the table,
// and ends with Plo <= P < Phi, which keeps gainAt's weight from 0 to below D.
void advance(TableMapping& m) {
    m.P += m.S;
    while (m.Phi <= m.P) {
        m.lo = m.hi;
        ++m.hi;
        m.Plo = m.Phi;
        m.Phi += m.D;
    }
}

// The column gains of `c` for this table and band, mapped afresh only when one of them changed;
// null when there is no memory for them.
const std::uint32_t* columnGains(ColumnGains& c, const GainTable& table, std::int64_t length, double tableResolution,
                                 std::uint32_t imageResolution, std::uint32_t width) {
    const auto n = static_cast<std::size_t>(length);
    // The table is compared by value because its entries can change while its size stays the same.
    // The caller guarantees at least length entries.
    if (c.valid && c.tableResolution == tableResolution && c.imageResolution == imageResolution && c.width == width &&
        c.table.size() == n && std::equal(c.table.begin(), c.table.end(), table.begin()))
        return c.gains.data();
    c.valid = false;
    try {
        c.table.assign(table.begin(), table.begin() + static_cast<std::ptrdiff_t>(n));
        c.gains.resize(width);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    TableMapping m;
    // Starts at 0 because x counts from the band's left side, unlike lines, which start at the
    // band's firstLine.
    MapToTableResolution(tableResolution, imageResolution, 0, m);
    for (std::uint32_t x = 0; x < width; ++x, advance(m)) c.gains[x] = gainAt(table, m, length);
    c.tableResolution = tableResolution, c.imageResolution = imageResolution, c.width = width;
    c.valid = true;
    return c.gains.data();
}

}  // namespace

// Places pixel p among the table's entries in whole numbers: P is the position, Plo and Phi those
// of entries lo and hi, with D units between entries and S between pixels. A 75 dpi table on a 300
// dpi image has S = 225 and D = 900, so four pixels share an entry's span.
void MapToTableResolution(double tableResolution, std::uint32_t imageResolution, std::int64_t p, TableMapping& m) {
    const auto r = static_cast<std::int64_t>(tableResolution);
    const std::int64_t R = imageResolution;
    // Both resolutions are taken times three, so that 67 can stand for 200/3 exactly.
    m.S = r == 67 ? 200 : 3 * r;
    m.D = r == 67 && R == 67 ? 200 : 3 * R;
    if (m.S <= 0 || m.D <= 0) m.S = m.D = 1;  // never reached: both resolutions are checked first
    if (m.D % m.S == 0) {
        m.lo = p / (m.D / m.S);
        m.hi = m.lo + 1;
    } else if (m.S % m.D == 0) {
        // lo equals hi only at the start, where the weight is 0; the first advance sets them one
        // apart.
        m.lo = m.hi = (m.S / m.D) * p;
    } else {
        // Greatest common divisor by subtraction, which ends only for positive values; hence the
        // guard above.
        std::int64_t a = m.S, b = m.D;
        while (a != b) (a > b ? a : b) -= (a > b ? b : a);
        const std::int64_t L = m.S / a * m.D;
        // This is S * p / D rounded down. For S = 225, D = 600 and p = 5: L = 1800, and 15 / 8
        // gives entry 1.
        m.lo = ((L / m.D) * p) / (L / m.S);
        m.hi = m.lo + 1;
    }
    m.P = m.S * p;
    m.Plo = m.D * m.lo;
    m.Phi = m.D * m.hi;
}

// Copies the band to the destination and then corrects it there, so source and destination may be
// the same buffer. All refusals come before the copy and leave the destination as it was.
std::int32_t CorrectBand(const tagRUZE_IMAGE_INFO* image, void* destination, const void* source,
                         const tagRUZE_IMAGE_INFO* band, const void* gamma, const tagRUZE_GAMMA_INFO* gammaInfo,
                         tagRUZE_INFODATA* context, double tableResolution) {
    if (!context) return kRuZEBadArgument;
    if (const std::int32_t r =
            CheckCorrectionArguments(*context, false, image, destination, source, band, gamma, gammaInfo);
        r != 0)
        return r;
    if (gammaInfo->channels != image->samples) return kRuZEBadToneTable;
    const tagRUZE_DATA& d = context->data;
    const bool columns = d.way == 2, lines = d.way == 3;
    const GainTable& table = columns ? d.column_gutter_table : d.row_gutter_table;
    const std::int64_t length = columns ? d.width : d.height;
    // A failed analysis may have left no table: the band is passed on as it is.
    const bool corrects = (columns || lines) && length > 0 && table.size() >= static_cast<std::size_t>(length);
    // Runs even when nothing will be corrected, so an unusable tone table is reported for such
    // pages too.
    if (const std::int32_t r = cachedInverse(context->tone, gamma, *gammaInfo); r != 0) return r;
    const InverseTone* inverse = &context->tone.inverse;
    CopyBand(*band, destination, source);
    if (!corrects) return kRuZESuccess;

    auto* out = static_cast<std::uint8_t*>(destination);
    const SampleCorrector k{*inverse, static_cast<const std::uint8_t*>(gamma), toneBytes(*gammaInfo), gammaInfo->size};
    const std::size_t pixelBytes = std::size_t{band->samples} * band->depth / 8;
    TableMapping m;
    if (columns) {
        if (const std::uint32_t* gains =
                columnGains(context->columns, table, length, tableResolution, image->resolution_x, band->width)) {
            // Line by line, skipping the columns the table leaves alone.
            for (std::uint32_t y = 0; y < band->height; ++y) {
                std::uint8_t* line = out + std::size_t{y} * band->lineBytes;
                for (std::uint32_t x = 0; x < band->width; ++x)
                    if (gains[x] != 256) k.pixels(line + x * pixelBytes, 1, 0, band->samples, band->depth, gains[x]);
            }
            return kRuZESuccess;
        }
        // Without memory for the gains they are computed column by column and each column is
        // corrected from top to bottom; the result is the same.
        MapToTableResolution(tableResolution, image->resolution_x, 0, m);
        for (std::uint32_t x = 0; x < band->width; ++x, advance(m)) {
            const std::uint32_t g = gainAt(table, m, length);
            if (g == 256) continue;
            k.pixels(out + x * pixelBytes, band->height, band->lineBytes, band->samples, band->depth, g);
        }
    } else {
        MapToTableResolution(tableResolution, image->resolution_y, band->firstLine, m);
        for (std::uint32_t y = 0; y < band->height; ++y, advance(m)) {
            const std::uint32_t g = gainAt(table, m, length);
            if (g == 256) continue;
            k.pixels(out + std::size_t{y} * band->lineBytes, band->width, pixelBytes, band->samples, band->depth, g);
        }
    }
    return kRuZESuccess;
}

std::int32_t RuZE_Correction_07(const tagRUZE_IMAGE_INFO* image, void* destination, const void* source,
                                const tagRUZE_IMAGE_INFO* band, const void* gamma, const tagRUZE_GAMMA_INFO* gammaInfo,
                                tagRUZE_INFODATA* context) {
    // A null context passes 0 here and is refused by CorrectBand before the resolution is used.
    return CorrectBand(image, destination, source, band, gamma, gammaInfo, context,
                       context ? context->data.resolution : 0);
}

}  // namespace ruze
