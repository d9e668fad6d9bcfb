#include "engine/core/vxm_lut3d.h"

#include <algorithm>
#include <new>

#include "engine/core/vxm_context.h"
#include "engine/core/vxm_exception.h"
#include "engine/core/vxm_modules.h"

namespace vxm {

template <class T, int N, int Step, int Max, int Min, int Shift>
void VXM3DLUT<T, N, Step, Max, Min, Shift>::Construct() {
    constexpr uint32_t cell = static_cast<uint32_t>(Step) << Shift;
    try {
        nodes.resize(static_cast<size_t>(kNodes) * 3);
        fraction.resize(kInputs);
        index.resize(kInputs);
    } catch (const std::bad_alloc&) {
        std::vector<T>().swap(nodes);
        std::vector<uint32_t>().swap(fraction);
        std::vector<uint32_t>().swap(index);
        Raise(kVXMNoMemory);
    }
    for (uint32_t v = 0; v < kInputs; ++v) {
        index[v] = v / cell;
        fraction[v] = v % cell * 1024 / cell;
    }
    constexpr int32_t r = 3 * N * N, g = 3 * N, b = 3;
    const int32_t offsets[7] = {b, r + b, r, g + b, g, r + g, r + g + b};
    std::copy(std::begin(offsets), std::end(offsets), vertexOffsets);
    allocated = 1;
    filled = 0;
}

template class VXM3DLUT<unsigned short, 17, 16, 255, 0, 8>;
template class VXM3DLUT<short, 33, 16, 383, -128, 6>;

void Lut3DSetIdentity(VXM3DsRGB& table) {
    uint16_t* n = table.nodes.data();
    for (int r = 0; r < 17; ++r)
        for (int g = 0; g < 17; ++g)
            for (int b = 0; b < 17; ++b) {
                *n++ = static_cast<uint16_t>(std::min(16 * r, 255) * 256);
                *n++ = static_cast<uint16_t>(std::min(16 * g, 255) * 256);
                *n++ = static_cast<uint16_t>(std::min(16 * b, 255) * 256);
            }
    table.filled = 1;
}

namespace {

// The tetrahedron of the cell that holds the pixel: the corners after the lower one, as offsets,
// and the four weights, from the order of the three fractions.
// The cell and the position in it come from the sample's bits, as the table's index and fraction
// tables hold them (v >> 12 and (v mod 4096) >> 2): the same numbers without reading 2 x 256 KiB
// of tables per colour table.
inline void Interpolate(const uint16_t* nodes, const int32_t* off, const uint16_t* in, uint16_t* out) {
    const uint32_t r = std::min<uint32_t>(in[0], kVXMSampleMax);
    const uint32_t g = std::min<uint32_t>(in[1], kVXMSampleMax);
    const uint32_t b = std::min<uint32_t>(in[2], kVXMSampleMax);
    const int32_t fr = static_cast<int32_t>((r & 4095u) >> 2), fg = static_cast<int32_t>((g & 4095u) >> 2),
                  fb = static_cast<int32_t>((b & 4095u) >> 2);
    const uint16_t* v0 = nodes + ((r >> 12) * 289 + (g >> 12) * 17 + (b >> 12)) * 3;
    int32_t o1, o2, f1, f2, f3;
    if (fr >= fg) {
        if (fg >= fb)
            o1 = off[2], o2 = off[5], f1 = fr, f2 = fg, f3 = fb;
        else if (fr >= fb)
            o1 = off[2], o2 = off[1], f1 = fr, f2 = fb, f3 = fg;
        else
            o1 = off[0], o2 = off[1], f1 = fb, f2 = fr, f3 = fg;
    } else {
        if (fr >= fb)
            o1 = off[4], o2 = off[5], f1 = fg, f2 = fr, f3 = fb;
        else if (fg >= fb)
            o1 = off[4], o2 = off[3], f1 = fg, f2 = fb, f3 = fr;
        else
            o1 = off[0], o2 = off[3], f1 = fb, f2 = fg, f3 = fr;
    }
    const int32_t w0 = 1024 - f1, w1 = f1 - f2, w2 = f2 - f3, w3 = f3;
    const uint16_t* v1 = v0 + o1;
    const uint16_t* v2 = v0 + o2;
    const uint16_t* v3 = v0 + off[6];
    for (int c = 0; c < 3; ++c)
        out[c] = static_cast<uint16_t>((w0 * v0[c] + w1 * v1[c] + w2 * v2[c] + w3 * v3[c]) >> 10);
}

// The last pixel read, to know one that repeats it: photos hold runs of equal pixels, and such a
// pixel takes the colours already interpolated for the one before (tables A and B both).
struct LastPixel {
    uint16_t in[3] = {};
    bool valid = false;
    // True when p repeats the last pixel; else p becomes the last one (read before anything is
    // written, so a row may be corrected in place).
    bool Repeats(const uint16_t* p) {
        if (valid && p[0] == in[0] && p[1] == in[1] && p[2] == in[2]) return true;
        std::copy(p, p + 3, in);
        valid = true;
        return false;
    }
};

// Table A alone costs one interpolation a pixel, about what the repeat test and copy cost.
void ApplyRow(const VXM3DsRGB& t, const uint16_t* in, uint16_t* out, int32_t count) {
    const uint16_t* nodes = t.nodes.data();
    for (int32_t x = 0; x < count; ++x) Interpolate(nodes, t.vertexOffsets, in + 3 * x, out + 3 * x);
}

}  // namespace

void Lut3DPixel(const VXM3DsRGB& table, const uint16_t* in, uint16_t* out) {
    Interpolate(table.nodes.data(), table.vertexOffsets, in, out);
}

void Lut3DApplyRows(const VXMImage_sRAW8_8& source, VXMImage_sRAW8_8& destination, const VXM3DsRGB& table,
                    const VXMLutRect* rect) {
    if (!table.allocated || !source.pixels || !destination.pixels) Raise(kVXMBadArgument);
    const VXMLutRect r = rect ? *rect : VXMLutRect{0, 0, source.width, source.height};
    if (r.x0 < 0 || r.y0 < 0 || r.x1 > source.width || r.y1 > source.height || r.x0 > r.x1 || r.y0 > r.y1 ||
        r.x1 - r.x0 > destination.width || r.y1 - r.y0 > destination.height)
        Raise(kVXMBadArgument);
    for (int32_t y = r.y0; y < r.y1; ++y)
        ApplyRow(table, source.Row(y) + 3 * r.x0, destination.Row(y - r.y0), r.x1 - r.x0);
}

namespace {

// Table A, then table B on A's result, blended by the mask: one pass per row, so no second
// picture (not even a row of one) is needed.
void BlendThroughMask(const VXMImage_sRAW8_8& source, VXMImage_sRAW8_8& destination, const VXM3DsRGB& a,
                      const VXM3DsRGB& b, const VXMImageY8& mask) {
    const int32_t width = source.width, height = source.height;
    std::vector<int32_t> column(static_cast<size_t>(width));
    for (int32_t x = 0; x < width; ++x)
        column[static_cast<size_t>(x)] = static_cast<int32_t>(static_cast<int64_t>(x) * mask.width / width);
    const uint16_t *na = a.nodes.data(), *nb = b.nodes.data();
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* m = mask.Row(static_cast<int32_t>(static_cast<int64_t>(y) * mask.height / height));
        const uint16_t* in = source.Row(y);
        uint16_t* out = destination.Row(y);
        LastPixel last;
        uint16_t pa[3] = {}, pb[3] = {};
        bool haveB = false;
        for (int32_t x = 0; x < width; ++x) {
            if (!last.Repeats(in + 3 * x)) {
                Interpolate(na, a.vertexOffsets, last.in, pa);
                haveB = false;
            }
            const int32_t k = 255 - m[column[static_cast<size_t>(x)]];
            if (k == 0) {  // a bright neighbourhood keeps table A's colour
                std::copy(pa, pa + 3, out + 3 * x);
                continue;
            }
            if (!haveB) {
                Interpolate(nb, b.vertexOffsets, pa, pb);
                haveB = true;
            }
            for (int c = 0; c < 3; ++c) out[3 * x + c] = static_cast<uint16_t>(pa[c] + (pb[c] - pa[c]) * k / 255);
        }
    }
}

}  // namespace

void Lut3DApply(const VXMImage_sRAW8_8* source, VXMImage_sRAW8_8* destination, VXMContext* context) {
    if (!source || !destination) Raise(kVXMBadArgument);
    if (!context) Raise(kVXMOther);
    try {
        VXMContext& c = *context;
        const VXM3DsRGB& a = c.colourTables[0];
        const VXM3DsRGB& b = c.colourTables[1];
        if (!a.filled) Raise(kVXMComputation);
        if (source->width > destination->width || source->height > destination->height) Raise(kVXMBadArgument);
        const VXMImageY8& mask = c.grayImages[2];
        // A mask that was never made cannot guide table B: the photo gets table A alone.
        const bool maskMissing = !mask.pixels || mask.width <= 0 || mask.height <= 0;
        if (!b.filled || maskMissing) c.status.drcLevel() = 0;
        if (c.status.drcLevel() == 0) {
            Lut3DApplyRows(*source, *destination, a, nullptr);
            return;
        }
        BlendThroughMask(*source, *destination, a, b, mask);
    } catch (const VXMException& e) {
        if (!IsSoftCode(e.code())) throw;
    } catch (...) {
        Raise(kVXMOther);
    }
}

void Apply3DLut(VXMContext& context, const VXM3DsRGB& /*tableA*/, VXMImage_sRAW8_8& image) {
    Lut3DApply(&image, &image, &context);
}

}  // namespace vxm
