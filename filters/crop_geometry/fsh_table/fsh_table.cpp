#include "filters/crop_geometry/fsh_table/fsh_table.h"

#include <cstdint>
#include <memory>
#include <new>

struct FSHWORK {
    static constexpr std::uint32_t kTag = 0x4D465348;

    std::uint32_t tag = kTag;
    std::uint16_t mode = 0;
    bool wideInput = false;
    std::int32_t channels = 0;
    std::int32_t axes = 0;
    std::uint32_t grid[3] = {};
    // Per input value and axis: the lattice offset (in samples) of the cell's lower corner along
    // that axis, and the position inside the cell in units of 1/65536.
    std::unique_ptr<std::uint32_t[]> cell[3];
    std::unique_ptr<std::uint32_t[]> fraction[3];
};

namespace {

constexpr std::uint32_t kOne = 65536;

bool tagged(FSHWORK* const* work) { return work && *work && (*work)->tag == FSHWORK::kTag; }

// Fills one axis's tables from its grid positions; false when the positions are not strictly
// increasing inside the input range.
bool buildAxis(FSHWORK& w, int axis, const std::uint16_t* table, std::uint32_t stride, std::uint32_t inputMax) {
    const std::uint32_t n = w.grid[axis];
    std::unique_ptr<std::uint32_t[]> position(new (std::nothrow) std::uint32_t[n]);
    if (!position) return false;
    for (std::uint32_t k = 0; k < n; ++k) {
        position[k] = table ? table[k] : (k * inputMax + (n - 1) / 2) / (n - 1);
        if (position[k] > inputMax || (k > 0 && position[k] <= position[k - 1])) return false;
    }
    std::uint32_t* cell = w.cell[axis].get();
    std::uint32_t* fraction = w.fraction[axis].get();
    std::uint32_t k = 0;
    for (std::uint32_t v = 0; v <= inputMax; ++v) {
        while (k + 2 < n && v >= position[k + 1]) ++k;
        cell[v] = k * stride;
        if (v <= position[k]) {
            fraction[v] = 0;
        } else if (v >= position[k + 1]) {
            fraction[v] = kOne;
        } else {
            const std::uint32_t span = position[k + 1] - position[k];
            fraction[v] = static_cast<std::uint32_t>(
                (std::uint64_t{v - position[k]} * kOne + span / 2) / span);
        }
    }
    return true;
}

template <class In, class Out>
void convert(const FSHWORK& w, const In* in, Out* out, const Out* lattice, std::int32_t pixels, std::int32_t inStep,
             std::int32_t outStep) {
    const std::uint32_t d3 = 3, d2 = w.grid[2] * d3, d1 = w.grid[1] * d2;
    const std::uint32_t *c1 = w.cell[0].get(), *c2 = w.cell[1].get(), *c3 = w.cell[2].get();
    const std::uint32_t *f1 = w.fraction[0].get(), *f2 = w.fraction[1].get(), *f3 = w.fraction[2].get();
    for (std::int32_t p = 0; p < pixels; ++p, in += inStep, out += outStep) {
        const std::uint32_t base = c1[in[0]] + c2[in[1]] + c3[in[2]];
        const std::int64_t x = f1[in[0]], y = f2[in[1]], z = f3[in[2]];
        // The tetrahedron that holds the point: corner offsets a, b (c is the far corner) and
        // the fractions in falling order.
        std::uint32_t a, b;
        std::int64_t wa, wb, wc;
        if (x >= y) {
            if (y >= z) {
                a = d1, b = d1 + d2, wa = x, wb = y, wc = z;
            } else if (x >= z) {
                a = d1, b = d1 + d3, wa = x, wb = z, wc = y;
            } else {
                a = d3, b = d1 + d3, wa = z, wb = x, wc = y;
            }
        } else if (x >= z) {
            a = d2, b = d1 + d2, wa = y, wb = x, wc = z;
        } else if (y >= z) {
            a = d2, b = d2 + d3, wa = y, wb = z, wc = x;
        } else {
            a = d3, b = d2 + d3, wa = z, wb = y, wc = x;
        }
        const Out* p0 = lattice + base;
        const Out* pa = p0 + a;
        const Out* pb = p0 + b;
        const Out* pc = p0 + (d1 + d2 + d3);
        for (int ch = 0; ch < 3; ++ch) {
            const std::int64_t v0 = p0[ch], va = pa[ch], vb = pb[ch], vc = pc[ch];
            const std::int64_t sum = wa * (va - v0) + wb * (vb - va) + wc * (vc - vb);
            // A convex combination of lattice samples: the result stays inside the sample range.
            out[ch] = static_cast<Out>(v0 + ((sum + kOne / 2) >> 16));
        }
    }
}

template <class In>
void convertTo(const FSHWORK& w, const void* in, void* out, const void* lattice, std::int32_t pixels,
               std::int32_t inStep, std::int32_t outStep) {
    const auto* src = static_cast<const In*>(in);
    switch (w.mode & kFSHModeOutputMask) {
    case 0:
        convert(w, src, static_cast<std::uint8_t*>(out), static_cast<const std::uint8_t*>(lattice), pixels, inStep,
                outStep);
        break;
    case 1:
        convert(w, src, static_cast<std::uint16_t*>(out), static_cast<const std::uint16_t*>(lattice), pixels, inStep,
                outStep);
        break;
    default:
        convert(w, src, static_cast<std::int16_t*>(out), static_cast<const std::int16_t*>(lattice), pixels, inStep,
                outStep);
        break;
    }
}

}  // namespace

extern "C" {

std::int32_t FSHAlloc(FSHWORK** work, const FSHParam* param) {
    if (!work || *work || !param) return -1;
    const FSHParam& p = *param;
    if (!(p.mode & kFSHModeValid) || p.inputBits < 1 || p.inputBits > 16 || p.channels < 1) return -1;
    const int axes = 1 + ((p.mode & kFSHModeAxis2) ? 1 : 0) + ((p.mode & kFSHModeAxis3) ? 1 : 0);
    const bool wide = p.inputBits > 8;
    const std::uint32_t inputMax = wide ? 65535 : 255;
    // More grid points than input values would give cells of no width.
    for (int a = 0; a < axes; ++a)
        if (p.grid[a] < 2 || p.grid[a] > inputMax + 1) return -1;

    std::unique_ptr<FSHWORK> w(new (std::nothrow) FSHWORK);
    if (!w) return -2;
    w->mode = p.mode;
    w->wideInput = wide;
    w->channels = p.channels;
    w->axes = axes;
    std::uint32_t stride = static_cast<std::uint32_t>(p.channels);
    for (int a = axes - 1; a >= 0; --a) {
        w->grid[a] = p.grid[a];
        w->cell[a].reset(new (std::nothrow) std::uint32_t[inputMax + 1]);
        w->fraction[a].reset(new (std::nothrow) std::uint32_t[inputMax + 1]);
        if (!w->cell[a] || !w->fraction[a]) return -2;
        if (!buildAxis(*w, a, p.gridTable[a], stride, inputMax)) return -1;
        stride *= p.grid[a];
    }
    *work = w.release();
    return 0;
}

std::int32_t FSHExec(FSHWORK** work, const void* input, void* output, const void* lattice, std::int32_t pixels,
                     std::int32_t inputSamples, std::int32_t outputSamples) {
    if (!tagged(work) || !input || !output || !lattice || pixels < 0) return -1;
    const FSHWORK& w = **work;
    // The conversion kernel exists for three input axes onto three output channels.
    if (!(w.mode & kFSHModeExecutable) || (w.mode & 0x001C) || (w.mode & kFSHModeOutputMask) > 2 ||
        w.axes != w.channels || w.axes != 3)
        return -1;
    if (inputSamples < 3 || outputSamples < 3) return -1;
    // Samples are read and written in place as 16-bit words: they must be aligned for them.
    const auto aligned = [](const void* p, std::size_t n) { return reinterpret_cast<std::uintptr_t>(p) % n == 0; };
    const std::size_t outBytes = (w.mode & kFSHModeOutputMask) == 0 ? 1 : 2;
    if (!aligned(input, w.wideInput ? 2 : 1) || !aligned(output, outBytes) || !aligned(lattice, outBytes)) return -1;
    if (w.wideInput)
        convertTo<std::uint16_t>(w, input, output, lattice, pixels, inputSamples, outputSamples);
    else
        convertTo<std::uint8_t>(w, input, output, lattice, pixels, inputSamples, outputSamples);
    return 0;
}

std::int32_t FSHFree(FSHWORK** work) {
    if (!tagged(work)) return -1;
    std::unique_ptr<FSHWORK> owned(*work);
    owned->tag = 0;
    *work = nullptr;
    return 0;
}

}  // extern "C"
