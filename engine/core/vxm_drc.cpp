#include "engine/core/vxm_drc.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/core/vxm_exception.h"
#include "engine/core/vxm_modules.h"

namespace vxm {
namespace {

constexpr int32_t kWeights[5][5] = {
    {0, 2, 5, 2, 0}, {2, 34, 94, 34, 2}, {5, 94, 254, 94, 5}, {2, 34, 94, 34, 2}, {0, 2, 5, 2, 0}};
constexpr int32_t kInnerSum = 802;

constexpr uint32_t CeilDiv(uint32_t a, uint32_t b) { return (a + b - 1) / b; }

// The 5 x 5 weighted average of a w x h picture (rows `stride` apart) into a packed one, with
// only the neighbours inside the picture counted.
void WeightedAverage(const uint8_t* in, int32_t stride, int32_t w, int32_t h, uint8_t* out, int32_t outStride) {
    auto border = [&](int32_t x, int32_t y) {
        int32_t sum = 0, weight = 0;
        for (int32_t dy = -2; dy <= 2; ++dy) {
            const int32_t yy = y + dy;
            if (yy < 0 || yy >= h) continue;
            for (int32_t dx = -2; dx <= 2; ++dx) {
                const int32_t xx = x + dx;
                if (xx < 0 || xx >= w) continue;
                const int32_t k = kWeights[dy + 2][dx + 2];
                sum += k * in[static_cast<ptrdiff_t>(yy) * stride + xx];
                weight += k;
            }
        }
        return static_cast<uint8_t>(sum / weight);
    };
    for (int32_t y = 0; y < h; ++y) {
        uint8_t* o = out + static_cast<ptrdiff_t>(y) * outStride;
        if (y < 2 || y >= h - 2 || w < 5) {
            for (int32_t x = 0; x < w; ++x) o[x] = border(x, y);
            continue;
        }
        const uint8_t* r0 = in + static_cast<ptrdiff_t>(y - 2) * stride;
        const uint8_t* r1 = r0 + stride;
        const uint8_t* r2 = r1 + stride;
        const uint8_t* r3 = r2 + stride;
        const uint8_t* r4 = r3 + stride;
        o[0] = border(0, y);
        o[1] = border(1, y);
        for (int32_t x = 2; x < w - 2; ++x) {
            const int32_t outer =
                2 * (r0[x - 1] + r0[x + 1] + r4[x - 1] + r4[x + 1] + r1[x - 2] + r1[x + 2] + r3[x - 2] + r3[x + 2]) +
                5 * (r0[x] + r4[x] + r2[x - 2] + r2[x + 2]);
            const int32_t inner = 34 * (r1[x - 1] + r1[x + 1] + r3[x - 1] + r3[x + 1]) +
                                  94 * (r1[x] + r3[x] + r2[x - 1] + r2[x + 1]) + 254 * r2[x];
            o[x] = static_cast<uint8_t>((outer + inner) / kInnerSum);
        }
        o[w - 2] = border(w - 2, y);
        o[w - 1] = border(w - 1, y);
    }
}

// Block means of 9 x 9 windows starting every 8 pixels, clipped to the picture.
void BlockMeans(const uint8_t* in, int32_t stride, int32_t w, int32_t h, uint8_t* out, int32_t ow, int32_t oh) {
    for (int32_t j = 0; j < oh; ++j) {
        const int32_t y0 = 8 * j, y1 = std::min(8 * j + 8, h - 1);
        for (int32_t i = 0; i < ow; ++i) {
            const int32_t x0 = 8 * i, x1 = std::min(8 * i + 8, w - 1);
            uint32_t sum = 0;
            for (int32_t y = y0; y <= y1; ++y) {
                const uint8_t* row = in + static_cast<ptrdiff_t>(y) * stride;
                for (int32_t x = x0; x <= x1; ++x) sum += row[x];
            }
            out[static_cast<ptrdiff_t>(j) * ow + i] =
                static_cast<uint8_t>(sum / static_cast<uint32_t>((x1 - x0 + 1) * (y1 - y0 + 1)));
        }
    }
}

// The reduction of the region: the first power of two up to 16 whose output fits the
// destination and the row limit; false when none does.
bool ChooseMaskReduction(const VXMMaskFilterBlock& k, uint32_t& factor, uint32_t& cols, uint32_t& rows) {
    for (uint32_t f = 1; f <= 16; f *= 2) {
        const uint32_t c = std::min(CeilDiv(k.regionWidth, f), CeilDiv(k.outputWidth, f));
        const uint32_t r = std::min(CeilDiv(k.regionHeight, f), CeilDiv(k.outputHeight, f));
        if (static_cast<uint64_t>(c) * r <= k.destinationSize && c <= k.rowLimit && r <= k.rowLimit) {
            factor = f, cols = c, rows = r;
            return true;
        }
    }
    return false;
}

// The three levels of the mask in the work buffer: the smoothed picture, and its 8 x 8 and
// 64 x 64 block means, smoothed.
struct MaskLevels {
    uint8_t* level0;
    uint8_t* smooth1;
    uint8_t* smooth2;
    int32_t w, h, w1, h1, w2, h2;
};

MaskLevels BuildMaskLevels(const VXMMaskFilterBlock& k, uint32_t W1, uint32_t H1, uint32_t W2, uint32_t H2) {
    const uint32_t W = k.sourceWidth, H = k.sourceHeight, S = k.sourceStride;
    auto* level0 = static_cast<uint8_t*>(k.workBuffer);
    uint8_t* level1 = level0 + static_cast<size_t>(S) * H;
    uint8_t* smooth1 = level1 + static_cast<size_t>(W1) * H1;
    uint8_t* level2 = smooth1 + static_cast<size_t>(W1) * H1;
    uint8_t* smooth2 = level2 + static_cast<size_t>(W2) * H2;
    const MaskLevels L{level0,
                       smooth1,
                       smooth2,
                       static_cast<int32_t>(W),
                       static_cast<int32_t>(H),
                       static_cast<int32_t>(W1),
                       static_cast<int32_t>(H1),
                       static_cast<int32_t>(W2),
                       static_cast<int32_t>(H2)};
    WeightedAverage(k.sourcePixels, static_cast<int32_t>(S), L.w, L.h, level0, static_cast<int32_t>(S));
    BlockMeans(k.sourcePixels, static_cast<int32_t>(S), L.w, L.h, level1, L.w1, L.h1);
    WeightedAverage(level1, L.w1, L.w1, L.h1, smooth1, L.w1);
    BlockMeans(level1, L.w1, L.w1, L.h1, level2, L.w2, L.h2);
    WeightedAverage(level2, L.w2, L.w2, L.h2, smooth2, L.w2);
    return L;
}

// An output column's source column, its blocks on both coarse levels and its fractions.
struct MaskColumn {
    int32_t x, b1, n1, f1, b2, n2, f2;
};

// The columns live in the work buffer after the levels when there is room (there is for every
// picture the engine makes), else in `own`.
MaskColumn* MaskColumnTable(const VXMMaskFilterBlock& k, const MaskLevels& L, uint64_t need, uint32_t factor,
                            uint32_t cols, std::vector<MaskColumn>& own) {
    const uint64_t ratioX = static_cast<uint64_t>(k.sourceWidth) * 1024 / k.outputWidth;
    const uint64_t tableAt = (need + alignof(MaskColumn) - 1) / alignof(MaskColumn) * alignof(MaskColumn);
    MaskColumn* col;
    if (tableAt + static_cast<uint64_t>(cols) * sizeof(MaskColumn) <= k.workSize) {
        col = reinterpret_cast<MaskColumn*>(static_cast<uint8_t*>(k.workBuffer) + tableAt);
    } else {
        own.resize(cols);
        col = own.data();
    }
    for (uint32_t c = 0; c < cols; ++c) {
        const int64_t sx =
            (static_cast<int64_t>(k.regionX) + static_cast<int64_t>(c) * factor) * static_cast<int64_t>(ratioX);
        const int32_t X = static_cast<int32_t>(std::clamp<int64_t>(sx >> 10, 0, L.w - 1));
        const int32_t b1 = std::min(X / 8, L.w1 - 1), b2 = std::min(X / 64, L.w2 - 1);
        col[c] = {X, b1, b1 + 1 < L.w1 ? b1 + 1 : b1, X % 8, b2, b2 + 1 < L.w2 ? b2 + 1 : b2, X % 64};
    }
    return col;
}

// A coarse level's block row enlarged along the row: each entry the weighted pair of
// neighbouring blocks, (one − f) a + f b, at most 64 × 255, a 16-bit value.
void EnlargeBlockRow(const uint8_t* blocks, int16_t* to, const MaskColumn* col, uint32_t cols,
                     int32_t MaskColumn::*first, int32_t MaskColumn::*next, int32_t MaskColumn::*fraction,
                     int32_t one) {
    for (uint32_t c = 0; c < cols; ++c) {
        const MaskColumn& q = col[c];
        to[c] = static_cast<int16_t>((one - q.*fraction) * blocks[q.*first] + q.*fraction * blocks[q.*next]);
    }
}

// The rows of the output: the two coarse levels enlarged once per block row they come from, so
// that the loop over a row's columns is plain arithmetic on whole rows.
class MaskRowBlender {
public:
    MaskRowBlender(const MaskLevels& L, const MaskColumn* col, uint32_t cols)
        : L(L), col(col), cols(cols), across(4 * static_cast<size_t>(cols)) {
        // Whether the output's columns are consecutive source columns (no reduction): the finest
        // level is then read as a row.
        for (uint32_t c = 1; c < cols && consecutive; ++c) consecutive = col[c].x == col[0].x + static_cast<int32_t>(c);
        gathered.resize(consecutive ? 0 : cols);
    }

    void blendRow(int32_t Y, uint32_t S, uint8_t* out) {
        showBlockRows(Y);
        const uint8_t* l0 = L.level0 + static_cast<ptrdiff_t>(Y) * S;
        const uint8_t* fine = l0 + col[0].x;
        if (!consecutive) {
            for (uint32_t c = 0; c < cols; ++c) gathered[c] = l0[col[c].x];
            fine = gathered.data();
        }
        const int32_t fy1 = Y % 8, fy2 = Y % 64;
        const int32_t up1 = 8 - fy1, up2 = 64 - fy2;
        const int16_t *top1 = across.data(), *bottom1 = top1 + cols, *top2 = bottom1 + cols, *bottom2 = top2 + cols;
        for (uint32_t c = 0; c < cols; ++c) {
            // The enlarged levels as exact multiples of 1/64 and 1/4096 (the missing neighbour
            // block past the last row or column is the block itself).
            const int32_t n1 = up1 * top1[c] + fy1 * bottom1[c];
            const int32_t n2 = up2 * top2[c] + fy2 * bottom2[c];
            const auto sum = static_cast<uint32_t>(4096 * fine[c] + 64 * n1 + n2);  // never negative
            out[c] = static_cast<uint8_t>((sum / 3 + 2048) >> 12);
        }
    }

private:
    void showBlockRows(int32_t Y) {
        int16_t* top1 = across.data();
        int16_t* bottom1 = top1 + cols;
        int16_t* top2 = bottom1 + cols;
        int16_t* bottom2 = top2 + cols;
        showLevel(std::min(Y / 8, L.h1 - 1), shown1, L.smooth1, L.w1, L.h1, top1, bottom1, &MaskColumn::b1,
                  &MaskColumn::n1, &MaskColumn::f1, 8);
        showLevel(std::min(Y / 64, L.h2 - 1), shown2, L.smooth2, L.w2, L.h2, top2, bottom2, &MaskColumn::b2,
                  &MaskColumn::n2, &MaskColumn::f2, 64);
    }

    // One coarse level's block row `by` and the one below it, enlarged along the row unless shown.
    void showLevel(int32_t by, int32_t& shown, const uint8_t* smooth, int32_t w, int32_t h, int16_t* top,
                   int16_t* bottom, int32_t MaskColumn::*first, int32_t MaskColumn::*next,
                   int32_t MaskColumn::*fraction, int32_t one) {
        if (by == shown) return;
        const uint8_t* above = smooth + static_cast<ptrdiff_t>(by) * w;
        const uint8_t* below = smooth + static_cast<ptrdiff_t>(by + 1 < h ? by + 1 : by) * w;
        EnlargeBlockRow(above, top, col, cols, first, next, fraction, one);
        EnlargeBlockRow(below, bottom, col, cols, first, next, fraction, one);
        shown = by;
    }

    const MaskLevels& L;
    const MaskColumn* col;
    const uint32_t cols;
    std::vector<int16_t> across;  // top and bottom rows of level 1, then of level 2
    bool consecutive = true;
    std::vector<uint8_t> gathered;
    int32_t shown1 = -1, shown2 = -1;  // the block rows the enlarged rows hold
};

void StoreMaskSizes(VXMMaskFilterBlock& k, uint32_t factor, uint32_t cols, uint32_t rows) {
    k.resultSizes[0] = static_cast<uint16_t>(cols);
    k.resultSizes[1] = static_cast<uint16_t>(rows);
    k.resultSizes[2] = static_cast<uint16_t>(k.regionX / static_cast<int32_t>(factor));
    k.resultSizes[3] = static_cast<uint16_t>(k.regionY / static_cast<int32_t>(factor));
    k.resultSizes[4] = static_cast<uint16_t>(CeilDiv(k.regionWidth, factor));
    k.resultSizes[5] = static_cast<uint16_t>(CeilDiv(k.regionHeight, factor));
    k.resultSizes[6] = k.resultSizes[7] = 0;
    k.scaleFactor = factor;
}

}  // namespace

bool MaskFilter(VXMMaskFilterBlock* block) {
    if (!block || !block->destinationPixels || !block->sourcePixels || !block->workBuffer) return false;
    VXMMaskFilterBlock& k = *block;
    const uint32_t W = k.sourceWidth, H = k.sourceHeight, S = k.sourceStride;
    if (W == 0 || H == 0 || S < W || k.outputWidth == 0 || k.outputHeight == 0) return false;
    const uint32_t W1 = CeilDiv(W, 8), H1 = CeilDiv(H, 8), W2 = CeilDiv(W1, 8), H2 = CeilDiv(H1, 8);
    const uint64_t need = static_cast<uint64_t>(S) * H + 2ull * W1 * H1 + 2ull * W2 * H2;
    if (need > k.workSize) return false;
    uint32_t factor = 0, cols = 0, rows = 0;
    if (!ChooseMaskReduction(k, factor, cols, rows)) return false;

    const MaskLevels L = BuildMaskLevels(k, W1, H1, W2, H2);
    std::vector<MaskColumn> ownColumns;
    const MaskColumn* col = MaskColumnTable(k, L, need, factor, cols, ownColumns);
    MaskRowBlender blender(L, col, cols);
    const uint64_t ratioY = static_cast<uint64_t>(H) * 1024 / k.outputHeight;
    for (uint32_t r = 0; r < rows; ++r) {
        const int64_t sy =
            (static_cast<int64_t>(k.regionY) + static_cast<int64_t>(r) * factor) * static_cast<int64_t>(ratioY);
        const int32_t Y = static_cast<int32_t>(std::clamp<int64_t>(sy >> 10, 0, L.h - 1));
        blender.blendRow(Y, S, k.destinationPixels + static_cast<size_t>(r) * cols);
    }
    StoreMaskSizes(k, factor, cols, rows);
    return true;
}

void MakeDRCMask(const VXMImageY8* gray, VXMImageY8* mask, VXMContext* context) {
    if (!gray || !mask || !context) Raise(kVXMBadArgument);
    VXMContext& c = *context;
    void* work = nullptr;
    try {
        work = CheckedAlloc(kVXMMaskWorkBytes);
        if (!work) Raise(kVXMNoMemory);
        // The block's sizes are 16-bit words: a larger picture cannot be described to the filter.
        if (gray->width <= 0 || gray->height <= 0 || gray->width > 0xFFFF || gray->height > 0xFFFF ||
            gray->bytesPerLine > 0xFFFF || gray->bytesPerLine < gray->width)
            Raise(kVXMComputation);
        mask->Create(gray->width, gray->height);
        VXMMaskFilterBlock& k = c.maskBlocks[0];
        std::memset(&k, 0, sizeof k);
        k.workBuffer = work;
        k.workSize = kVXMMaskWorkBytes;
        k.sourcePixels = gray->Row(0);
        k.sourceWidth = static_cast<uint16_t>(gray->width);
        k.sourceHeight = static_cast<uint16_t>(gray->height);
        k.sourceStride = static_cast<uint16_t>(gray->bytesPerLine);
        k.outputWidth = k.regionWidth = static_cast<uint16_t>(mask->width);
        k.outputHeight = k.regionHeight = static_cast<uint16_t>(mask->height);
        k.destinationPixels = mask->Row(0);
        k.destinationSize = static_cast<uint32_t>(mask->bytesPerLine) * static_cast<uint32_t>(mask->height);
        k.rowLimit = 65535;
        k.modeWord = 8;
        if (!MaskFilter(&k)) Raise(kVXMComputation);
        CheckedFree(work);
        k.workBuffer = nullptr;
    } catch (const VXMException& e) {
        CheckedFree(work);
        c.maskBlocks[0].workBuffer = nullptr;
        if (!IsSoftCode(e.code())) throw;
        c.status.drcLevel() = 0;
    } catch (...) {
        CheckedFree(work);
        c.maskBlocks[0].workBuffer = nullptr;
        Raise(kVXMOther);
    }
}

void MakeDrcMask(VXMContext& context, const VXMImageY8& gray, VXMImageY8& mask) { MakeDRCMask(&gray, &mask, &context); }

}  // namespace vxm
