// The slanted-crop resampler: the eight line kernels, MCK_AdjustImage_V2 and MCK_CalcSource.
#include "scan_module/chain/mck_resampler.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "scan_module/chain/mck_geometry.h"

namespace {

using mck::Weights;

// One kernel for every pixel format: T is the sample type, S the samples per pixel. The bounded
// form tests each position; the other relies on the caller's proof that all are usable.
template <typename T, int S, bool Bounded>
void kernel(const std::uint8_t* src, std::uint8_t* out, std::int64_t lineBytes, std::int64_t x0, std::int64_t y0,
            std::int32_t ux, std::int32_t uy, std::int32_t tx, std::int32_t ty, std::int64_t rowSkip, std::int32_t minX,
            std::int32_t maxX, std::int32_t minY, std::int32_t maxY, std::int32_t widthLast, std::int32_t heightLast) {
    // Bytes of one whole pixel, 2 * 3 = 6 for 16-bit colour. It is both the distance to the right
    // neighbour in the source and the step of `out`.
    constexpr std::int64_t kPixel = static_cast<std::int64_t>(sizeof(T)) * S;
    constexpr T kOutside = sizeof(T) == 2 ? T(kMCKOutside16) : T(kMCKOutside8);
    // A source without a usable position (width or height below 2) leaves every pixel outside.
    [[maybe_unused]] const std::uint64_t wLast = widthLast > 0 ? static_cast<std::uint64_t>(widthLast) : 0;
    // Clamping has to come before the cast: a limit of -1 turned unsigned would be the largest
    // value, and the test below would accept every position.
    [[maybe_unused]] const std::uint64_t hLast = heightLast > 0 ? static_cast<std::uint64_t>(heightLast) : 0;
    // The counters are 64 bits wide, so a maximum of 2^31 - 1 still ends the loop instead of
    // overflowing `++`.
    for (std::int64_t j = minY; j <= maxY; ++j) {
        // The row start is computed from j again rather than carried over from the previous row.
        // It equals positionX and positionY at (minX, j), which is what the corner test of
        // MCK_AdjustImage_V2 relies on.
        std::int64_t x = x0 + minX * std::int64_t{ux} - j * uy;
        std::int64_t y = y0 + minX * std::int64_t{uy} + j * ux;
        // `out` advances in the loop header, so the `continue` of an outside pixel moves it on as
        // well.
        for (std::int64_t i = minX; i <= maxX; ++i, x += ux, y += uy, out += kPixel) {
            // The shift rounds down, not towards zero: x = -1 gives pixel -1, which is outside,
            // and not pixel 0.
            const std::int64_t sx = (x >> 12) - tx;
            const std::int64_t sy = (y >> 12) - ty;
            if constexpr (Bounded) {
                // One unsigned comparison covers both ends, since a negative sx becomes huge. With
                // a width of 40 the limit is 39: sx = 38 passes, while sx = 39 would need column
                // 40 as its right neighbour.
                if (static_cast<std::uint64_t>(sx) >= wLast || static_cast<std::uint64_t>(sy) >= hLast) {
                    for (int c = 0; c < S; ++c) {
                        if constexpr (sizeof(T) == 2)
                            mck::store16(out + 2 * c, kOutside);
                        else
                            out[c] = kOutside;
                    }
                    continue;
                }
            }
            // The fraction is taken before tx and ty matter, as a shift by whole pixels leaves it
            // alone. Fractions of 2048 and 1024 give fxy = 512 and the weights 1536, 1536, 512,
            // 512, which sum to 4096.
            const Weights w = mck::weights(x, y);
            const std::uint8_t* p = src + sy * lineBytes + sx * kPixel;
            const std::uint8_t* q = p + lineBytes;
            for (int c = 0; c < S; ++c) {
                if constexpr (sizeof(T) == 2) {
                    const std::int32_t v = mck::blend(w, mck::load16(p + 2 * c), mck::load16(p + kPixel + 2 * c),
                                                      mck::load16(q + 2 * c), mck::load16(q + kPixel + 2 * c));
                    // The cast loses nothing: the blend stays within its four samples, and its
                    // largest sum, 65535 * 4096, still fits 32 bits.
                    mck::store16(out + 2 * c, static_cast<std::uint16_t>(v));
                } else {
                    out[c] = static_cast<std::uint8_t>(mck::blend(w, p[c], p[kPixel + c], q[c], q[kPixel + c]));
                }
            }
        }
        // Steps over the row padding without writing it; the caller is responsible for its
        // content.
        out += rowSkip;
    }
}

// Passes 0 for both limits, which are not read because the bound test is compiled out of this
// form.
template <typename T, int S>
void kernelIn(const std::uint8_t* src, std::uint8_t* out, std::int64_t lineBytes, std::int64_t x0, std::int64_t y0,
              std::int32_t ux, std::int32_t uy, std::int32_t tx, std::int32_t ty, std::int64_t rowSkip,
              std::int32_t minX, std::int32_t maxX, std::int32_t minY, std::int32_t maxY) {
    kernel<T, S, false>(src, out, lineBytes, x0, y0, ux, uy, tx, ty, rowSkip, minX, maxX, minY, maxY, 0, 0);
}

// The same test as in the bounded kernel, for a single position. Widening before the subtraction
// lets a width of 0 give the limit -1, which no sx >= 0 can meet.
bool usable(std::int64_t x, std::int64_t y, std::int32_t tx, std::int32_t ty, std::int32_t width, std::int32_t height) {
    const std::int64_t sx = (x >> 12) - tx, sy = (y >> 12) - ty;
    return sx >= 0 && sx < std::int64_t{width} - 1 && sy >= 0 && sy < std::int64_t{height} - 1;
}

}  // namespace

// Defines both forms of a format as plain functions with the signatures of MCKKernelIn and
// MCKKernelBounded, so that they can stand in the tables below.
#define MCK_KERNELS(NAME, T, S)                                                                                        \
    void NAME##_IN(const std::uint8_t* src, std::uint8_t* out, std::int64_t lineBytes, std::int64_t x0,                \
                   std::int64_t y0, std::int32_t ux, std::int32_t uy, std::int32_t tx, std::int32_t ty,                \
                   std::int64_t rowSkip, std::int32_t minX, std::int32_t maxX, std::int32_t minY, std::int32_t maxY) { \
        kernelIn<T, S>(src, out, lineBytes, x0, y0, ux, uy, tx, ty, rowSkip, minX, maxX, minY, maxY);                  \
    }                                                                                                                  \
    void NAME(const std::uint8_t* src, std::uint8_t* out, std::int64_t lineBytes, std::int64_t x0, std::int64_t y0,    \
              std::int32_t ux, std::int32_t uy, std::int32_t tx, std::int32_t ty, std::int64_t rowSkip,                \
              std::int32_t minX, std::int32_t maxX, std::int32_t minY, std::int32_t maxY, std::int32_t widthLast,      \
              std::int32_t heightLast) {                                                                               \
        kernel<T, S, true>(src, out, lineBytes, x0, y0, ux, uy, tx, ty, rowSkip, minX, maxX, minY, maxY, widthLast,    \
                           heightLast);                                                                                \
    }

// The number in the name is the bits per pixel that T and S give: 3 samples of 16 bits make 48.
MCK_KERNELS(MCK_ML_48, std::uint16_t, 3)
MCK_KERNELS(MCK_ML_16, std::uint16_t, 1)
MCK_KERNELS(MCK_ML_24, std::uint8_t, 3)
MCK_KERNELS(MCK_ML_8, std::uint8_t, 1)
#undef MCK_KERNELS

std::int32_t MCK_AdjustImage_V2(std::int32_t p0x, std::int32_t p0y, std::int32_t p1x, std::int32_t p1y,
                                std::int32_t p3x, std::int32_t p3y, const std::uint8_t* src, std::int32_t srcResolution,
                                std::int32_t offX, std::int32_t offY, std::int32_t srcWidth, std::int32_t srcHeight,
                                std::int64_t srcLineBytes, std::int32_t samples, std::int32_t depth, SmBlock& out,
                                std::int32_t* outWidth, std::int32_t* outHeight, std::int32_t align, std::int32_t minX,
                                std::int32_t maxX, std::int32_t minY, std::int32_t maxY, std::int32_t tx,
                                std::int32_t ty, std::int32_t mcResolution) {
    // Emptied before any check, so that every refusal below returns with `out` empty.
    out.reset();
    // 1. Geometry; a crop without direction or a trim the wrong way round has no output.
    mck::Geometry g;
    if (!mck::makeGeometry(p0x, p0y, p1x, p1y, p3x, p3y, srcResolution, offX, offY, mcResolution, g))
        return kMCKBadCrop;
    // Only a crop edge too long for a 32-bit size fails here, hence the memory code. An all-zero
    // trim becomes the whole crop: an edge of 100.4 gives columns 0 to 99.
    if (!mck::resolveTrim(g, minX, maxX, minY, maxY)) return kMCKNoMemory;
    if (maxX < minX || maxY < minY) return kMCKBadCrop;
    const bool colour = samples == 3;
    const bool wide = depth == 16;
    const std::int32_t pixelBytes = (colour ? 3 : 1) * (wide ? 2 : 1);
    // The line length is compared in 64 bits. A shorter line would make the kernels read pixels of
    // the next one.
    if (!src || srcWidth < 0 || srcHeight < 0 || srcLineBytes < std::int64_t{srcWidth} * pixelBytes) return kMCKBadCrop;

    // 2. The block, sized in 64 bits.
    const std::int64_t width = std::int64_t{maxX} - minX + 1, height = std::int64_t{maxY} - minY + 1;
    std::uint64_t rowBytes = 0, total = 0;
    // Rows are rounded up to `align`: 5 gray bytes at 4 become 8. A row longer than 2^31 - 1 bytes
    // is refused before anything is allocated.
    if (!mck::outputSize(width, height, pixelBytes, align, rowBytes, total)) return kMCKNoMemory;
    SmBlock block = SmAllocate(total);
    if (!block) return kMCKNoMemory;
    const std::uint64_t pixelRow = static_cast<std::uint64_t>(width) * pixelBytes;
    // The kernels skip these bytes, so this is where the padding gets its zeros.
    if (rowBytes > pixelRow)
        for (std::int64_t j = 0; j < height; ++j)
            std::memset(block.get() + j * rowBytes + pixelRow, 0, rowBytes - pixelRow);

    // 3. The kernel: without bound tests when all four corners are usable (the positions are
    //    affine in i and j, so every other one lies between them).
    const bool inside =
        usable(mck::positionX(g, minX, minY), mck::positionY(g, minX, minY), tx, ty, srcWidth, srcHeight) &&
        usable(mck::positionX(g, maxX, minY), mck::positionY(g, maxX, minY), tx, ty, srcWidth, srcHeight) &&
        usable(mck::positionX(g, maxX, maxY), mck::positionY(g, maxX, maxY), tx, ty, srcWidth, srcHeight) &&
        usable(mck::positionX(g, minX, maxY), mck::positionY(g, minX, maxY), tx, ty, srcWidth, srcHeight);
    // The kernels take the padding as a distance from the end of one row's pixels to the start of
    // the next row.
    const auto skip = static_cast<std::int64_t>(rowBytes - pixelRow);
    // Both tables must keep the order that `which` counts in: 8-bit gray, 8-bit colour, 16-bit
    // gray, 16-bit colour.
    static constexpr MCKKernelIn kIn[4] = {MCK_ML_8_IN, MCK_ML_24_IN, MCK_ML_16_IN, MCK_ML_48_IN};
    static constexpr MCKKernelBounded kBounded[4] = {MCK_ML_8, MCK_ML_24, MCK_ML_16, MCK_ML_48};
    const int which = (wide ? 2 : 0) + (colour ? 1 : 0);
    // The unbounded form may run only with this proof, as it reads four pixels at each position
    // unchecked. The bounded form gets the limits reduced by one, since the last column and line
    // serve only as neighbours.
    if (inside)
        kIn[which](src, block.get(), srcLineBytes, g.x0, g.y0, g.ux, g.uy, tx, ty, skip, minX, maxX, minY, maxY);
    else
        kBounded[which](src, block.get(), srcLineBytes, g.x0, g.y0, g.ux, g.uy, tx, ty, skip, minX, maxX, minY, maxY,
                        srcWidth - 1, srcHeight - 1);

    // 4.
    out = std::move(block);
    // The sizes are written only on success, and either pointer may be null.
    if (outWidth) *outWidth = static_cast<std::int32_t>(width);
    if (outHeight) *outHeight = static_cast<std::int32_t>(height);
    return 0;
}

// Looks at the four corners of the trim alone: positions are affine in i and j, so the extremes
// lie there. No pixel is read.
std::int32_t MCK_CalcSource(std::int32_t p0x, std::int32_t p0y, std::int32_t p1x, std::int32_t p1y, std::int32_t p3x,
                            std::int32_t p3y, std::int32_t srcResolution, std::int32_t offX, std::int32_t offY,
                            std::int32_t minX, std::int32_t maxX, std::int32_t minY, std::int32_t maxY,
                            std::int32_t* sxMin, std::int32_t* syMin, std::int32_t* sxEnd, std::int32_t* syEnd,
                            std::int32_t mcResolution) {
    mck::Geometry g;
    if (!mck::makeGeometry(p0x, p0y, p1x, p1y, p3x, p3y, srcResolution, offX, offY, mcResolution, g))
        return kMCKBadCrop;
    // Unlike MCK_AdjustImage_V2, a crop too long for a 32-bit size gives kMCKBadCrop here too.
    if (!mck::resolveTrim(g, minX, maxX, minY, maxY) || maxX < minX || maxY < minY) return kMCKBadCrop;
    const std::int64_t is[4] = {minX, maxX, maxX, minX};
    const std::int64_t js[4] = {minY, minY, maxY, maxY};
    // The box starts inside out, so the first corner sets all four sides.
    std::int64_t x0 = std::numeric_limits<std::int64_t>::max(), y0 = x0;
    std::int64_t x1 = std::numeric_limits<std::int64_t>::min(), y1 = x1;
    for (int c = 0; c < 4; ++c) {
        // No tx or ty is subtracted: the box is in coordinates of the uncut source, and its origin
        // can serve as tx and ty once the source has been cut to it.
        const std::int64_t x = mck::positionX(g, is[c], js[c]) >> 12;
        const std::int64_t y = mck::positionY(g, is[c], js[c]) >> 12;
        x0 = std::min(x0, x), x1 = std::max(x1, x);
        y0 = std::min(y0, y), y1 = std::max(y1, y);
    }
    constexpr std::int64_t kMin = std::numeric_limits<std::int32_t>::min();
    constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
    // The upper limits exclude kMax itself, because x1 + 1 and y1 + 1 must still fit 32 bits.
    if (x0 < kMin || y0 < kMin || x1 >= kMax || y1 >= kMax) return kMCKBadCrop;
    if (sxMin) *sxMin = static_cast<std::int32_t>(x0);
    if (syMin) *syMin = static_cast<std::int32_t>(y0);
    // One past the last sampled column: samples in columns 10 to 49 give sxMin = 10 and sxEnd =
    // 50.
    if (sxEnd) *sxEnd = static_cast<std::int32_t>(x1 + 1);
    if (syEnd) *syEnd = static_cast<std::int32_t>(y1 + 1);
    return 0;
}

// The coordinates become doubles before they are subtracted, so points at opposite ends of the
// 32-bit range do not overflow.
double MCK_CalcLength(std::uint64_t a, std::uint64_t b) {
    // The cast through a signed 32-bit value brings the sign back: 0xfffffffd is -3.
    auto x = [](std::uint64_t p) { return static_cast<double>(static_cast<std::int32_t>(p & 0xffffffffu)); };
    auto y = [](std::uint64_t p) { return static_cast<double>(static_cast<std::int32_t>(p >> 32)); };
    const double dx = x(a) - x(b), dy = y(a) - y(b);
    return std::sqrt(dx * dx + dy * dy);
}
