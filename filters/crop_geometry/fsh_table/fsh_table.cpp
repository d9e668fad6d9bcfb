#include "filters/crop_geometry/fsh_table/fsh_table.h"

#include <cstdlib>
#include <cstring>

namespace {

enum Owned { kCell1, kCell2, kCell3, kFraction1, kFraction2, kFraction3, kWidth1, kWidth2, kWidth3, kGrid, kLattice };

constexpr std::int32_t kOne = 1024;

FSHWORK* recordOf(void* const* handle) {
    if (!handle || !*handle) return nullptr;
    auto* w = static_cast<FSHWORK*>(*handle);
    return w->magic == kFSHMagic ? w : nullptr;
}

struct AxisRequest {
    std::uint16_t count;
    const std::uint16_t* grid;
};

// Builds axis `axis` (0..2) from its request: 0, -1 or -2. The tables stay owned by the record
// whatever happens.
std::int32_t buildAxis(FSHWORK& w, int axis, AxisRequest r, std::uint32_t entries, std::uint16_t inputBits,
                       bool fractions) {
    if (r.count < 2 || r.count > kFSHMaxGridCount) return -1;
    const std::uint16_t* grid = r.grid;
    if (!grid) {
        auto* uniform = static_cast<std::uint16_t*>(std::calloc(r.count, sizeof(std::uint16_t)));
        if (!uniform) return -2;
        w.owned[kGrid] = uniform;
        if (SetGridData(uniform, r.count, inputBits) != 0) return -1;
        grid = uniform;
    }
    // A grid reaching past the tables of its input class would be written past them.
    if (grid[r.count - 1] >= entries) return -1;
    auto* cell = static_cast<std::uint16_t*>(std::calloc(entries, sizeof(std::uint16_t)));
    auto* fraction = static_cast<std::uint16_t*>(std::calloc(entries, sizeof(std::uint16_t)));
    w.owned[kCell1 + axis] = cell;
    w.owned[kFraction1 + axis] = fraction;
    std::uint16_t* width = nullptr;
    if (!fractions) {
        width = static_cast<std::uint16_t*>(std::malloc(entries * sizeof(std::uint16_t)));
        w.owned[kWidth1 + axis] = width;
        if (width) std::memset(width, 0xFF, entries * sizeof(std::uint16_t));
    }
    if (!cell || !fraction || (!fractions && !width)) return -2;
    std::uint16_t** cells[] = {&w.cellIndex1, &w.cellIndex2, &w.cellIndex3};
    std::uint16_t** fracs[] = {&w.fraction1, &w.fraction2, &w.fraction3};
    std::uint16_t** widths[] = {&w.cellWidth1, &w.cellWidth2, &w.cellWidth3};
    *cells[axis] = cell;
    *fracs[axis] = fraction;
    *widths[axis] = width;
    const std::int32_t r2 = SetGridRefTBL(cell, fraction, width, grid, r.count);
    std::free(w.owned[kGrid]);
    w.owned[kGrid] = nullptr;
    return r2;
}

void shareAxis(FSHWORK& w, int to, int from) {
    std::uint16_t** cells[] = {&w.cellIndex1, &w.cellIndex2, &w.cellIndex3};
    std::uint16_t** fracs[] = {&w.fraction1, &w.fraction2, &w.fraction3};
    std::uint16_t** widths[] = {&w.cellWidth1, &w.cellWidth2, &w.cellWidth3};
    *cells[to] = *cells[from];
    *fracs[to] = *fracs[from];
    *widths[to] = *widths[from];
}

std::int32_t allocAxes(FSHWORK& w, const FSHParam& p, std::uint16_t flags, std::uint32_t entries) {
    const bool fractions = flags & kFSHModeFractions;
    const AxisRequest a1{p.gridCount1, p.gridTable1}, a2{p.gridCount2, p.gridTable2}, a3{p.gridCount3, p.gridTable3};
    const auto same = [](AxisRequest x, AxisRequest y) { return x.count == y.count && x.grid == y.grid; };
    int axes = 0;
    if (const std::int32_t r = buildAxis(w, 0, a1, entries, p.inputBits, fractions); r != 0) return r;
    w.gridCount1 = a1.count;
    axes = 1;
    if (flags & kFSHModeAxis2) {
        if (a2.count < 2) return -1;
        if (same(a2, a1))
            shareAxis(w, 1, 0);
        else if (const std::int32_t r = buildAxis(w, 1, a2, entries, p.inputBits, fractions); r != 0)
            return r;
        w.gridCount2 = a2.count;
        axes = 2;
    }
    if (flags & kFSHModeAxis3) {
        if (a3.count < 2) return -1;
        if (same(a3, a1))
            shareAxis(w, 2, 0);
        else if ((flags & kFSHModeAxis2) && same(a3, a2))
            shareAxis(w, 2, 1);
        else if (const std::int32_t r = buildAxis(w, 2, a3, entries, p.inputBits, fractions); r != 0)
            return r;
        w.gridCount3 = a3.count;
        ++axes;
    }
    w.mode |= flags;
    w.dimensions = p.dimensions;
    if (axes == p.dimensions && fractions) w.mode |= kFSHFastPath;
    if (axes == 2) {
        w.stride1 = w.gridCount2;
    } else if (axes == 3) {
        w.stride2 = w.gridCount3;
        w.stride1 = std::int32_t{w.gridCount3} * w.gridCount2;
    }
    return 0;
}

template <class In, class Out>
std::int32_t tetra(FSHWORK* w, const void* source, void* destination, const void* lattice, std::uint32_t count,
                   std::int16_t sourceStep, std::int16_t destinationStep) {
    if (!w || !source || !destination || !lattice) return -1;
    const std::uint16_t *c1 = w->cellIndex1, *c2 = w->cellIndex2, *c3 = w->cellIndex3;
    const std::uint16_t *t1 = w->fraction1, *t2 = w->fraction2, *t3 = w->fraction3;
    if (!c1 || !c2 || !c3 || !t1 || !t2 || !t3 || w->stride1 == 0 || w->stride2 == 0) return -1;
    const std::ptrdiff_t d1 = 3 * std::ptrdiff_t{w->stride1}, d2 = 3 * std::ptrdiff_t{w->stride2}, d3 = 3;
    const auto* in = static_cast<const In*>(source);
    auto* out = static_cast<Out*>(destination);
    const auto* grid = static_cast<const Out*>(lattice);
    for (std::uint32_t i = 0; i < count; ++i, in += sourceStep, out += destinationStep) {
        const In s1 = in[0], s2 = in[1], s3 = in[2];
        const std::int32_t fx = t1[s1], fy = t2[s2], fz = t3[s3];
        const Out* p0 = grid + (d1 * c1[s1] + d2 * c2[s2] + 3 * std::ptrdiff_t{c3[s3]});
        // The tetrahedron of the point: its second and third corners and the fractions in
        // falling order (a >= b >= c).
        std::ptrdiff_t pa, pb;
        std::int32_t a, b, c;
        if (fx >= fy) {
            if (fy >= fz)
                pa = d1, pb = d1 + d2, a = fx, b = fy, c = fz;
            else if (fx > fz)
                pa = d1, pb = d1 + d3, a = fx, b = fz, c = fy;
            else
                pa = d3, pb = d1 + d3, a = fz, b = fx, c = fy;
        } else if (fz < fx) {
            pa = d2, pb = d1 + d2, a = fy, b = fx, c = fz;
        } else if (fy >= fz) {
            pa = d2, pb = d2 + d3, a = fy, b = fz, c = fx;
        } else {
            pa = d3, pb = d2 + d3, a = fz, b = fy, c = fx;
        }
        const Out* qa = p0 + pa;
        const Out* qb = p0 + pb;
        const Out* q1 = p0 + (d1 + d2 + d3);
        const std::int32_t w0 = kOne - a, wa = a - b, wb = b - c;
        for (int ch = 0; ch < 3; ++ch) {
            const std::int32_t sum = w0 * p0[ch] + wa * qa[ch] + wb * qb[ch] + c * q1[ch];
            out[ch] = static_cast<Out>(sum >> 10);  // arithmetic: towards minus infinity when signed
        }
    }
    return 0;
}

std::size_t elementBytes(std::uint32_t mode) {
    if (mode & 0x10) return 8;
    if (mode & 0x0C) return 4;
    if (mode & 0x03) return 2;
    return 1;
}

}  // namespace

extern "C" {

std::int32_t InitMemory(void* buffer, std::uint32_t count, std::uint32_t value) {
    if (!buffer || count == 0) return -1;
    std::memset(buffer, static_cast<int>(value & 0xFF), count);
    return 0;
}

std::int32_t SetGridData(std::uint16_t* grid, std::uint16_t count, std::uint16_t bits) {
    if (!grid || bits < 8 || bits > 16 || count < 2) return -1;
    const std::uint32_t top = 1u << bits;
    for (std::uint32_t k = 0; k + 1 < count; ++k) grid[k] = static_cast<std::uint16_t>(k * top / (count - 1u));
    grid[count - 1] = static_cast<std::uint16_t>(top - 1);
    return 0;
}

std::int32_t SetGridRefTBL(std::uint16_t* cellIndex, std::uint16_t* fraction, std::uint16_t* cellWidth,
                           const std::uint16_t* grid, std::uint16_t count) {
    if (!cellIndex || !fraction || !grid || count < 2 || grid[0] != 0) return -1;
    for (std::uint32_t k = 1; k < count; ++k)
        if (grid[k] <= grid[k - 1]) return -1;
    const std::uint32_t last = grid[count - 1];
    std::uint32_t k = 0;
    std::uint32_t start = grid[0], width = grid[1] - grid[0];
    for (std::uint32_t v = 0; v <= last; ++v) {
        if (v == grid[k + 1] && v != last) {
            ++k;
            start = grid[k];
            width = grid[k + 1] - grid[k];
        }
        cellIndex[v] = static_cast<std::uint16_t>(k);
        if (cellWidth) {
            fraction[v] = static_cast<std::uint16_t>(v - start);
            cellWidth[v] = static_cast<std::uint16_t>(width);
        } else {
            fraction[v] = static_cast<std::uint16_t>((v - start) * kOne / width);
        }
    }
    return 0;
}

std::int32_t FSHAlloc(void** handle, const FSHParam* param) {
    if (!handle || *handle || !param) return -1;
    auto* w = static_cast<FSHWORK*>(std::calloc(1, sizeof(FSHWORK)));
    if (!w) return -2;
    w->magic = kFSHMagic;
    *handle = w;
    const FSHParam& p = *param;
    std::uint32_t entries = 0;
    switch ((p.inputBits + 7) / 8) {
    case 1:
        entries = 256;
        w->mode = kFSHInput8;
        break;
    case 2:
        entries = 65536;
        w->mode = kFSHInput16;
        break;
    default: return -1;
    }
    std::uint16_t flags = p.modeFlags;
    if (flags & 0x1C) flags = static_cast<std::uint16_t>(flags & ~kFSHModeFractions);
    if (!(flags & kFSHModeValid)) return -1;
    return allocAxes(*w, p, flags, entries);
}

std::int32_t FSHFree(void** handle) {
    FSHWORK* w = recordOf(handle);
    if (!w) return -1;
    for (void* table : w->owned) std::free(table);
    std::memset(w, 0, sizeof *w);
    std::free(w);
    *handle = nullptr;
    return 0;
}

std::int32_t FSHExec(void** handle, const void* source, void* destination, const void* lattice, std::uint32_t count,
                     std::int16_t sourceStep, std::int16_t destinationStep) {
    FSHWORK* w = recordOf(handle);
    if (!w) return -1;
    switch (w->mode) {
    case 0x8001F100: return TetraHSE_U8toU8(w, source, destination, lattice, count, sourceStep, destinationStep);
    case 0x8001F101: return TetraHSE_U8toU16(w, source, destination, lattice, count, sourceStep, destinationStep);
    case 0x8001F102: return TetraHSE_U8toS16(w, source, destination, lattice, count, sourceStep, destinationStep);
    case 0x4001F100: return TetraHSE_U16toU8(w, source, destination, lattice, count, sourceStep, destinationStep);
    case 0x4001F101: return TetraHSE_U16toU16(w, source, destination, lattice, count, sourceStep, destinationStep);
    case 0x4001F102: return TetraHSE_U16toS16(w, source, destination, lattice, count, sourceStep, destinationStep);
    default: return -1;
    }
}

std::int32_t FSHTable(void** handle, const void* source, void* destination, std::uint16_t axisOrder,
                      std::int16_t componentOrder) {
    FSHWORK* w = recordOf(handle);
    if (!w || !source || !destination || !(w->mode & 0xE000) || w->dimensions != 3) return -1;
    if ((axisOrder != 1 && axisOrder != 2) || (componentOrder != 1 && componentOrder != 2)) return -1;
    const std::size_t n1 = w->gridCount1, n2 = w->gridCount2, n3 = w->gridCount3;
    const std::size_t points = n1 * n2 * n3, element = elementBytes(w->mode), point = 3 * element;
    if (points == 0) return -1;
    auto* copy = static_cast<std::uint8_t*>(std::malloc(points * point));
    if (!copy) return -1;
    w->owned[kLattice] = copy;
    std::memcpy(copy, source, points * point);
    auto* out = static_cast<std::uint8_t*>(destination);
    for (std::size_t i1 = 0; i1 < n1; ++i1)
        for (std::size_t i2 = 0; i2 < n2; ++i2)
            for (std::size_t i3 = 0; i3 < n3; ++i3) {
                const std::size_t from = (i1 * n2 + i2) * n3 + i3;
                const std::size_t to = axisOrder == 1 ? from : (i3 * n2 + i2) * n1 + i1;
                const std::uint8_t* s = copy + from * point;
                std::uint8_t* d = out + to * point;
                if (componentOrder == 1) {
                    std::memcpy(d, s, point);
                } else {
                    std::memcpy(d, s + 2 * element, element);
                    std::memcpy(d + element, s + element, element);
                    std::memcpy(d + 2 * element, s, element);
                }
            }
    std::free(copy);
    w->owned[kLattice] = nullptr;
    return 0;
}

std::int32_t TetraHSE_U8toU8(FSHWORK* w, const void* s, void* d, const void* l, std::uint32_t n, std::int16_t ss,
                             std::int16_t ds) {
    return tetra<std::uint8_t, std::uint8_t>(w, s, d, l, n, ss, ds);
}
std::int32_t TetraHSE_U8toU16(FSHWORK* w, const void* s, void* d, const void* l, std::uint32_t n, std::int16_t ss,
                              std::int16_t ds) {
    return tetra<std::uint8_t, std::uint16_t>(w, s, d, l, n, ss, ds);
}
std::int32_t TetraHSE_U8toS16(FSHWORK* w, const void* s, void* d, const void* l, std::uint32_t n, std::int16_t ss,
                              std::int16_t ds) {
    return tetra<std::uint8_t, std::int16_t>(w, s, d, l, n, ss, ds);
}
std::int32_t TetraHSE_U16toU8(FSHWORK* w, const void* s, void* d, const void* l, std::uint32_t n, std::int16_t ss,
                              std::int16_t ds) {
    return tetra<std::uint16_t, std::uint8_t>(w, s, d, l, n, ss, ds);
}
std::int32_t TetraHSE_U16toU16(FSHWORK* w, const void* s, void* d, const void* l, std::uint32_t n, std::int16_t ss,
                               std::int16_t ds) {
    return tetra<std::uint16_t, std::uint16_t>(w, s, d, l, n, ss, ds);
}
std::int32_t TetraHSE_U16toS16(FSHWORK* w, const void* s, void* d, const void* l, std::uint32_t n, std::int16_t ss,
                               std::int16_t ds) {
    return tetra<std::uint16_t, std::int16_t>(w, s, d, l, n, ss, ds);
}

}  // extern "C"
