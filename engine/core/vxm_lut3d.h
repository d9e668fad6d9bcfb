// The 3D colour tables: a lattice of output colours at evenly spaced input colours, read with
// tetrahedral interpolation, and the apply step of the automatic photo correction, which runs
// table A over the picture and blends table B in through the dynamic-range mask.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/vxm_image.h"

namespace vxm {

struct VXMContext;

// N x N x N nodes of three samples of type T over inputs Min..Max in steps of Step, inputs with
// Shift fraction bits. The two input tables give each input value its cell and its place in it.
template <class T, int N, int Step, int Max, int Min, int Shift>
class VXM3DLUT {
public:
    static constexpr int kNodes = N * N * N;
    // Input values the tables cover: (Max - Min) << Shift, plus one.
    static constexpr uint32_t kInputs = static_cast<uint32_t>(Max - Min) << Shift | 1u;

    VXM3DLUT() { Construct(); }
    VXM3DLUT(const VXM3DLUT&) = delete;
    VXM3DLUT& operator=(const VXM3DLUT&) = delete;
    virtual ~VXM3DLUT() = default;

    // Frees the buffers and builds them again; the table is left not filled.
    void Recreate() {
        std::vector<T>().swap(nodes);
        std::vector<uint32_t>().swap(fraction);
        std::vector<uint32_t>().swap(index);
        allocated = filled = 0;
        Construct();
    }

    std::vector<T> nodes;  // node (r, g, b) at element (r N^2 + g N + b) x 3
    int32_t vertexOffsets[7] = {};
    std::vector<uint32_t> fraction;  // per input: place in its cell, 0..1023
    std::vector<uint32_t> index;     // per input: the cell's lower lattice index
    uint8_t allocated = 0;
    uint8_t filled = 0;

private:
    void Construct();
};

// The engine's 17-point table over 8.8 samples (0 to 65280) and the extended 33-point one over
// -128..383 with 6 fraction bits.
class VXM3DsRGB : public VXM3DLUT<unsigned short, 17, 16, 255, 0, 8> {
public:
    // What the context reset does: recreate, not filled.
    void Reset() { Recreate(); }
};
class VXM3DexsRGB : public VXM3DLUT<short, 33, 16, 383, -128, 6> {};

inline constexpr uint16_t kVXMSampleMax = 65280;

// Node (r, g, b) becomes (min(16 r, 255), min(16 g, 255), min(16 b, 255)) x 256; filled.
void Lut3DSetIdentity(VXM3DsRGB& table);
// One pixel of three 8.8 samples; samples above 65280 are taken as 65280.
void Lut3DPixel(const VXM3DsRGB& table, const uint16_t* in, uint16_t* out);
// Columns x0..x1-1 of rows y0..y1-1 of the source into the destination from (0, 0); without a
// rectangle the whole source. Raises 3 when a rectangle leaves either picture.
struct VXMLutRect {
    int32_t x0, y0, x1, y1;
};
void Lut3DApplyRows(const VXMImage_sRAW8_8& source, VXMImage_sRAW8_8& destination, const VXM3DsRGB& table,
                    const VXMLutRect* rect);
// The apply step of job 1 with the context's tables A and B and its dynamic-range mask; the
// source and destination may be the same picture.
void Lut3DApply(const VXMImage_sRAW8_8* source, VXMImage_sRAW8_8* destination, VXMContext* context);

}  // namespace vxm
