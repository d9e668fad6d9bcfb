// The slanted-crop resampler: cuts the rotated rectangle of one multi-crop entry out of a scanned
// image and straightens it, with bilinear interpolation in 12-bit fixed point.
//
// Geometry, shared by every function here: k = R_src / R_mc (integer division) scales the corner
// points P0, P1, P3 (multi-crop pixels, less the offset) to source pixels; output pixel (i, j)
// samples the source at X0 + i * ux - j * uy, Y0 + i * uy + j * ux, where (ux, uy) is the unit step
// along the top edge in 1/4096 pixel. A position is usable when its pixel and the right and lower
// neighbours exist; an unusable one gives 0x8000 (16-bit samples) or 128 (8-bit samples).
//
// A crop whose top or left edge has no length (coinciding corners, or R_src below R_mc) has no
// direction and is refused with kMCKBadCrop, as is a trim whose maximum lies below its minimum.
#pragma once

#include <cstdint>

#include "scan_module/chain/mck_records.h"
#include "scan_module/files/sm_bitmap.h"

inline constexpr std::int32_t kMCKBadCrop = 3;     // degenerate crop or trim, or unsupported pixels
inline constexpr std::int32_t kMCKNoMemory = 224;  // no block, an output no store can hold, a short write
inline constexpr std::uint16_t kMCKOutside16 = 0x8000;
inline constexpr std::uint8_t kMCKOutside8 = 128;

// The part of the straightened crop to produce, in output pixels; all four 0 means the whole crop.
struct MCKTrim {
    std::int32_t minX = 0;
    std::int32_t minY = 0;
    std::int32_t maxX = 0;
    std::int32_t maxY = 0;
};

struct Pixel48 {
    std::uint16_t r, g, b;
};
struct Pixel16 {
    std::uint16_t v;
};

// ---- the line kernels ----------------------------------------------------------------------
// Fill rows minY..maxY of columns minX..maxX, skipping `rowSkip` bytes after each row's last pixel
// (left untouched). The `_IN` forms require every position to be usable; the bounded forms test
// each against widthLast = width - 1 and heightLast = height - 1.
using MCKKernelIn = void (*)(const std::uint8_t* src, std::uint8_t* out, std::int64_t srcLineBytes, std::int64_t x0,
                             std::int64_t y0, std::int32_t ux, std::int32_t uy, std::int32_t tx, std::int32_t ty,
                             std::int64_t rowSkip, std::int32_t minX, std::int32_t maxX, std::int32_t minY,
                             std::int32_t maxY);
using MCKKernelBounded = void (*)(const std::uint8_t* src, std::uint8_t* out, std::int64_t srcLineBytes,
                                  std::int64_t x0, std::int64_t y0, std::int32_t ux, std::int32_t uy, std::int32_t tx,
                                  std::int32_t ty, std::int64_t rowSkip, std::int32_t minX, std::int32_t maxX,
                                  std::int32_t minY, std::int32_t maxY, std::int32_t widthLast,
                                  std::int32_t heightLast);

// 16-bit colour, 16-bit gray, 8-bit colour, 8-bit gray.
void MCK_ML_48_IN(const std::uint8_t*, std::uint8_t*, std::int64_t, std::int64_t, std::int64_t, std::int32_t,
                  std::int32_t, std::int32_t, std::int32_t, std::int64_t, std::int32_t, std::int32_t, std::int32_t,
                  std::int32_t);
void MCK_ML_16_IN(const std::uint8_t*, std::uint8_t*, std::int64_t, std::int64_t, std::int64_t, std::int32_t,
                  std::int32_t, std::int32_t, std::int32_t, std::int64_t, std::int32_t, std::int32_t, std::int32_t,
                  std::int32_t);
void MCK_ML_24_IN(const std::uint8_t*, std::uint8_t*, std::int64_t, std::int64_t, std::int64_t, std::int32_t,
                  std::int32_t, std::int32_t, std::int32_t, std::int64_t, std::int32_t, std::int32_t, std::int32_t,
                  std::int32_t);
void MCK_ML_8_IN(const std::uint8_t*, std::uint8_t*, std::int64_t, std::int64_t, std::int64_t, std::int32_t,
                 std::int32_t, std::int32_t, std::int32_t, std::int64_t, std::int32_t, std::int32_t, std::int32_t,
                 std::int32_t);
void MCK_ML_48(const std::uint8_t*, std::uint8_t*, std::int64_t, std::int64_t, std::int64_t, std::int32_t, std::int32_t,
               std::int32_t, std::int32_t, std::int64_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
               std::int32_t, std::int32_t);
void MCK_ML_16(const std::uint8_t*, std::uint8_t*, std::int64_t, std::int64_t, std::int64_t, std::int32_t, std::int32_t,
               std::int32_t, std::int32_t, std::int64_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
               std::int32_t, std::int32_t);
void MCK_ML_24(const std::uint8_t*, std::uint8_t*, std::int64_t, std::int64_t, std::int64_t, std::int32_t, std::int32_t,
               std::int32_t, std::int32_t, std::int64_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
               std::int32_t, std::int32_t);
void MCK_ML_8(const std::uint8_t*, std::uint8_t*, std::int64_t, std::int64_t, std::int64_t, std::int32_t, std::int32_t,
              std::int32_t, std::int32_t, std::int64_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
              std::int32_t, std::int32_t);

// ---- memory in, memory out -----------------------------------------------------------------

// 8 or 16 bits (depth 16, else 8), 1 or 3 samples (3 colour, else gray). 0 with a new block in
// `out` (rows padded to a multiple of `align` bytes, the padding zeroed) and its size; 3 or 224
// with `out` empty and the sizes untouched.
std::int32_t MCK_AdjustImage_V2(std::int32_t p0x, std::int32_t p0y, std::int32_t p1x, std::int32_t p1y,
                                std::int32_t p3x, std::int32_t p3y, const std::uint8_t* src, std::int32_t srcResolution,
                                std::int32_t offX, std::int32_t offY, std::int32_t srcWidth, std::int32_t srcHeight,
                                std::int64_t srcLineBytes, std::int32_t samples, std::int32_t depth, SmBlock& out,
                                std::int32_t* outWidth, std::int32_t* outHeight, std::int32_t align, std::int32_t minX,
                                std::int32_t maxX, std::int32_t minY, std::int32_t maxY, std::int32_t tx,
                                std::int32_t ty, std::int32_t mcResolution);

// The source rectangle [sxMin, sxEnd) x [syMin, syEnd) whose pixels the trimmed crop samples; the
// right and lower neighbours of the last ones are column sxEnd and line syEnd. 0, or 3 (outputs
// untouched).
std::int32_t MCK_CalcSource(std::int32_t p0x, std::int32_t p0y, std::int32_t p1x, std::int32_t p1y, std::int32_t p3x,
                            std::int32_t p3y, std::int32_t srcResolution, std::int32_t offX, std::int32_t offY,
                            std::int32_t minX, std::int32_t maxX, std::int32_t minY, std::int32_t maxY,
                            std::int32_t* sxMin, std::int32_t* syMin, std::int32_t* sxEnd, std::int32_t* syEnd,
                            std::int32_t mcResolution);

// Distance of two points packed as x in the low and y in the high 32 bits.
double MCK_CalcLength(std::uint64_t a, std::uint64_t b);

// ---- the older pair: 16-bit colour (48 bits per pixel) or gray (16) ----------------------------
// The source descriptor gives width, height, resolution_y (as R_src), line bytes, bits per pixel
// and the offsets. Only columns and rows from 0 are produced: the output is
// (maxX - max(minX, 0) + 1) x (maxY - max(minY, 0) + 1).

// 0 with a new block in `outPixels` and `outInfo` filled; 3 (bits per pixel, crop or trim) or 224.
std::int32_t MCK_AdjustImage(const MCImageInfo& srcInfo, const std::uint8_t* srcPixels, const MCINFO& crop,
                             MCImageInfo* outInfo, SmBlock& outPixels, const MCKTrim& trim, std::int32_t tx,
                             std::int32_t ty, std::int32_t align, std::int32_t mcResolution);
// The same with the source read from `srcFd` by positioned reads (0: from `srcPixels`) and each
// produced row written to `outFd` as it is made; 224 also for a short write.
std::int32_t MCKF_AdjustImage(const MCImageInfo& srcInfo, const std::uint8_t* srcPixels, const MCINFO& crop,
                              MCImageInfo* outInfo, const MCKTrim& trim, std::int32_t tx, std::int32_t ty,
                              std::int32_t align, int srcFd, int outFd, std::int32_t mcResolution);

// One interpolated pixel at the fixed-point position (x, y) (source pixel (x >> 12) - tx, ...).
void MCK_GetPixelColor(const MCImageInfo& info, const std::uint8_t* pixels, std::int64_t x, std::int64_t y,
                       std::int32_t tx, std::int32_t ty, Pixel48& out);
void MCK_GetPixelColor(const MCImageInfo& info, const std::uint8_t* pixels, std::int64_t x, std::int64_t y,
                       std::int32_t tx, std::int32_t ty, Pixel16& out);
// From the file when `fd` is not 0: two pixels of the line and two of the next, each pair one
// positioned read. A pixel whose read comes back short gets the outside value.
void MCKF_GetPixelColor(int fd, const MCImageInfo& info, const std::uint8_t* pixels, std::int64_t x, std::int64_t y,
                        std::int32_t tx, std::int32_t ty, Pixel48& out);
void MCKF_GetPixelColor(int fd, const MCImageInfo& info, const std::uint8_t* pixels, std::int64_t x, std::int64_t y,
                        std::int32_t tx, std::int32_t ty, Pixel16& out);

// Output size n x m (the crop, or the trim when larger) in `outInfo`, and the trim overwritten with
// the box (smallest x, smallest y, largest x + 1, largest y + 1) of the usable source positions
// that the trim samples (all 0 when none is usable). 0, or 3 (nothing written).
std::int32_t MCK_CalcOffset(const MCImageInfo& srcInfo, const MCINFO& crop, MCImageInfo* outInfo, MCKTrim& trim,
                            std::int32_t mcResolution);
