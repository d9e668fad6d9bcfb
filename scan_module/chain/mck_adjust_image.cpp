// The older pair of the slanted-crop resampler (16-bit samples only), its pixel readers, and
// MCK_CalcOffset. Pixel by pixel through the same geometry and bilinear sample as the kernels, so
// that both give the same bytes.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "scan_module/chain/mck_geometry.h"
#include "scan_module/chain/mck_resampler.h"

namespace {

// Samples per pixel of a descriptor: 3 for 48 bits per pixel, 1 for 16, 0 for anything else.
int samplesOf(const MCImageInfo& info) { return info.bitsPerPixel == 48 ? 3 : info.bitsPerPixel == 16 ? 1 : 0; }

// A sample also needs the right and the lower neighbour, so the last column and row do not count:
// width 100 allows sx 0 to 98. The subtraction is in 64 bits so that no width can overflow it.
bool usable(const MCImageInfo& info, std::int64_t sx, std::int64_t sy) {
    return sx >= 0 && sx < std::int64_t{info.width} - 1 && sy >= 0 && sy < std::int64_t{info.height} - 1;
}

void outside(std::uint16_t* out, int samples) { std::fill(out, out + samples, kMCKOutside16); }

// p: the pixel and its right neighbour; q: the same one line further.
void interpolate(std::int64_t x, std::int64_t y, const std::uint8_t* p, const std::uint8_t* q, int samples,
                 std::uint16_t* out) {
    // x and y go in with their fractions; tx and ty are whole pixels and do not change those.
    const mck::Weights w = mck::weights(x, y);
    const int pixel = 2 * samples;
    for (int c = 0; c < samples; ++c)
        out[c] = static_cast<std::uint16_t>(mck::blend(w, mck::load16(p + 2 * c), mck::load16(p + pixel + 2 * c),
                                                       mck::load16(q + 2 * c), mck::load16(q + pixel + 2 * c)));
}

// Positions have 12 fraction bits: 22528 is column 5.5 and reads from column 5. The shift rounds
// down, so -1 becomes column -1 and is refused, where a division would give 0. tx and ty are the
// column and row at which the buffer starts; with tx 3, column 5 is read from buffer column 2.
void sampleMemory(const MCImageInfo& info, const std::uint8_t* pixels, std::int64_t x, std::int64_t y, std::int32_t tx,
                  std::int32_t ty, int samples, std::uint16_t* out) {
    const std::int64_t sx = (x >> 12) - tx, sy = (y >> 12) - ty;
    if (!pixels || !usable(info, sx, sy)) return outside(out, samples);
    const std::uint8_t* p = pixels + sy * info.lineBytes + sx * 2 * samples;
    interpolate(x, y, p, p + info.lineBytes, samples, out);
}

// pread takes its own offset and leaves the file position alone, so pixels can be read in any
// order. An interrupted call is repeated; a short read counts as failure.
bool readAt(int fd, std::uint8_t* buffer, std::size_t n, std::int64_t offset) {
    for (;;) {
        const ssize_t r = ::pread(fd, buffer, n, static_cast<off_t>(offset));
        if (r < 0 && errno == EINTR) continue;
        return r == static_cast<ssize_t>(n);
    }
}

// Descriptor 0 means that the source is in memory, so a source file needs another number. A failed
// read gives the outside value for that pixel and is not reported to the caller.
void sampleFile(int fd, const MCImageInfo& info, const std::uint8_t* pixels, std::int64_t x, std::int64_t y,
                std::int32_t tx, std::int32_t ty, int samples, std::uint16_t* out) {
    if (fd == 0) return sampleMemory(info, pixels, x, y, tx, ty, samples, out);
    const std::int64_t sx = (x >> 12) - tx, sy = (y >> 12) - ty;
    if (!usable(info, sx, sy)) return outside(out, samples);
    const int pixel = 2 * samples;
    // Room for two neighbouring pixels of three 16-bit samples, the widest case.
    std::uint8_t p[12], q[12];
    const std::int64_t at = sy * info.lineBytes + sx * pixel;
    if (!readAt(fd, p, 2 * pixel, at) || !readAt(fd, q, 2 * pixel, at + info.lineBytes)) return outside(out, samples);
    interpolate(x, y, p, q, samples, out);
}

// EINTR is returned only when nothing was written, so repeating the whole buffer duplicates no
// bytes. A short write counts as failure.
bool writeAll(int fd, const std::uint8_t* data, std::size_t n) {
    for (;;) {
        const ssize_t r = ::write(fd, data, n);
        if (r < 0 && errno == EINTR) continue;
        return r == static_cast<ssize_t>(n);
    }
}

// Both members of the older pair. `block` null: the rows go to outFd.
std::int32_t adjust(const MCImageInfo& si, const std::uint8_t* pixels, const MCINFO& crop, MCImageInfo* oi,
                    SmBlock* block, const MCKTrim& trim, std::int32_t tx, std::int32_t ty, std::int32_t align,
                    int srcFd, int outFd, std::int32_t mcResolution) {
    // 1.
    const int samples = samplesOf(si);
    if (samples == 0) return kMCKBadCrop;
    const int pixelBytes = 2 * samples;
    // The product is made in 64 bits, since a large width times 6 would not fit 32.
    if (si.width < 0 || si.height < 0 || std::int64_t{si.lineBytes} < std::int64_t{si.width} * pixelBytes ||
        (srcFd == 0 && !pixels))
        return kMCKBadCrop;
    // 2. Only columns and rows from 0 are produced.
    mck::Geometry g;
    // Three corners fix the slanted frame; p[2] is not read.
    if (!mck::makeGeometry(crop.p[0].x, crop.p[0].y, crop.p[1].x, crop.p[1].y, crop.p[3].x, crop.p[3].y,
                           si.resolution_y, si.offsetX, si.offsetY, mcResolution, g))
        return kMCKBadCrop;
    // The caller's trim is const, so the limits are resolved in local copies.
    std::int32_t minX = trim.minX, maxX = trim.maxX, minY = trim.minY, maxY = trim.maxY;
    if (!mck::resolveTrim(g, minX, maxX, minY, maxY)) return kMCKNoMemory;
    if (maxX < minX || maxY < minY) return kMCKBadCrop;
    // A trim from -5 to 9 starts at 0 and gives 9 - 0 + 1 = 10 columns; one that ends before 0
    // leaves nothing to produce and is refused.
    const std::int64_t firstX = std::max(minX, 0), firstY = std::max(minY, 0);
    if (maxX < firstX || maxY < firstY) return kMCKBadCrop;
    const std::int64_t width = maxX - firstX + 1, height = maxY - firstY + 1;
    std::uint64_t rowBytes = 0, total = 0;
    if (!mck::outputSize(width, height, pixelBytes, align, rowBytes, total)) return kMCKNoMemory;
    // 4. One block, or one row at a time.
    SmBlock out = SmAllocate(block ? total : rowBytes);
    if (!out) return kMCKNoMemory;
    const std::uint64_t pixelRow = static_cast<std::uint64_t>(width) * pixelBytes;
    // 3.
    for (std::int64_t j = firstY; j <= maxY; ++j) {
        // With a block each row has its own place; without one the single row buffer is filled
        // anew for each line.
        std::uint8_t* row = block ? out.get() + (j - firstY) * rowBytes : out.get();
        // Clears the alignment bytes behind the pixels, which the loop below does not write.
        std::memset(row + pixelRow, 0, rowBytes - pixelRow);
        for (std::int64_t i = firstX; i <= maxX; ++i) {
            std::uint16_t v[3];
            sampleFile(srcFd, si, pixels, mck::positionX(g, i, j), mck::positionY(g, i, j), tx, ty, samples, v);
            std::memcpy(row + (i - firstX) * pixelBytes, v, pixelBytes);
        }
        // Rows written before a failure stay in the output file.
        if (!block && !writeAll(outFd, row, rowBytes)) return kMCKNoMemory;
    }
    // Handed over only when every row is done, so a failure leaves the caller's block and
    // descriptor as they were.
    if (block) *block = std::move(out);
    if (oi) {
        *oi = MCImageInfo{};
        oi->width = static_cast<std::int32_t>(width);
        oi->height = static_cast<std::int32_t>(height);
        oi->lineBytes = static_cast<std::int32_t>(rowBytes);
        oi->bitsPerPixel = si.bitsPerPixel;
        oi->resolution_x = si.resolution_x;
        oi->resolution_y = si.resolution_y;
    }
    return 0;
}

}  // namespace

// Passes descriptor 0, which selects the memory source, and -1 for the output, which is not used
// when there is a block. The reset frees any earlier result, so outPixels is empty after a
// failure.
std::int32_t MCK_AdjustImage(const MCImageInfo& srcInfo, const std::uint8_t* srcPixels, const MCINFO& crop,
                             MCImageInfo* outInfo, SmBlock& outPixels, const MCKTrim& trim, std::int32_t tx,
                             std::int32_t ty, std::int32_t align, std::int32_t mcResolution) {
    outPixels.reset();
    return adjust(srcInfo, srcPixels, crop, outInfo, &outPixels, trim, tx, ty, align, 0, -1, mcResolution);
}

// The null block makes adjust keep one row in memory and write it to outFd before the next. With
// srcFd 0 the source is srcPixels.
std::int32_t MCKF_AdjustImage(const MCImageInfo& srcInfo, const std::uint8_t* srcPixels, const MCINFO& crop,
                              MCImageInfo* outInfo, const MCKTrim& trim, std::int32_t tx, std::int32_t ty,
                              std::int32_t align, int srcFd, int outFd, std::int32_t mcResolution) {
    return adjust(srcInfo, srcPixels, crop, outInfo, nullptr, trim, tx, ty, align, srcFd, outFd, mcResolution);
}

// The sample count is fixed by the type of out and not taken from info, so info has to describe
// 48-bit pixels here and 16-bit ones in the Pixel16 form.
void MCK_GetPixelColor(const MCImageInfo& info, const std::uint8_t* pixels, std::int64_t x, std::int64_t y,
                       std::int32_t tx, std::int32_t ty, Pixel48& out) {
    std::uint16_t v[3];
    sampleMemory(info, pixels, x, y, tx, ty, 3, v);
    out = Pixel48{v[0], v[1], v[2]};
}

void MCK_GetPixelColor(const MCImageInfo& info, const std::uint8_t* pixels, std::int64_t x, std::int64_t y,
                       std::int32_t tx, std::int32_t ty, Pixel16& out) {
    sampleMemory(info, pixels, x, y, tx, ty, 1, &out.v);
}

// As the memory form, but read through fd; with fd 0 it falls back to pixels.
void MCKF_GetPixelColor(int fd, const MCImageInfo& info, const std::uint8_t* pixels, std::int64_t x, std::int64_t y,
                        std::int32_t tx, std::int32_t ty, Pixel48& out) {
    std::uint16_t v[3];
    sampleFile(fd, info, pixels, x, y, tx, ty, 3, v);
    out = Pixel48{v[0], v[1], v[2]};
}

void MCKF_GetPixelColor(int fd, const MCImageInfo& info, const std::uint8_t* pixels, std::int64_t x, std::int64_t y,
                        std::int32_t tx, std::int32_t ty, Pixel16& out) {
    sampleFile(fd, info, pixels, x, y, tx, ty, 1, &out.v);
}

// Finds which part of the source is needed for the wanted output. On entry trim holds output
// columns and rows; on success it is replaced by the box of source pixels they read. Refusals
// return before trim or outInfo is changed.
std::int32_t MCK_CalcOffset(const MCImageInfo& srcInfo, const MCINFO& crop, MCImageInfo* outInfo, MCKTrim& trim,
                            std::int32_t mcResolution) {
    mck::Geometry g;
    if (!mck::makeGeometry(crop.p[0].x, crop.p[0].y, crop.p[1].x, crop.p[1].y, crop.p[3].x, crop.p[3].y,
                           srcInfo.resolution_y, srcInfo.offsetX, srcInfo.offsetY, mcResolution, g))
        return kMCKBadCrop;
    std::int32_t minX = trim.minX, maxX = trim.maxX, minY = trim.minY, maxY = trim.maxY;
    const std::int64_t W = mck::roundedLength(g.L1), H = mck::roundedLength(g.L3);
    if (W < 0 || H < 0 || !mck::resolveTrim(g, minX, maxX, minY, maxY) || maxX < minX || maxY < minY)
        return kMCKBadCrop;
    // The output covers the frame and the trim: a length of 100 with maxX 119 gives 120 columns.
    const std::int64_t n = std::max<std::int64_t>(W, std::int64_t{maxX} + 1);
    const std::int64_t m = std::max<std::int64_t>(H, std::int64_t{maxY} + 1);
    if (n > std::numeric_limits<std::int32_t>::max() || m > std::numeric_limits<std::int32_t>::max())
        return kMCKBadCrop;
    // Every output pixel of the trim within the n x m output.
    std::int64_t x0 = std::numeric_limits<std::int64_t>::max(), y0 = x0;
    // Starting from the opposite extremes, the first usable pixel sets all four limits; with none,
    // x1 stays below x0 and trim becomes the default one.
    std::int64_t x1 = std::numeric_limits<std::int64_t>::min(), y1 = x1;
    for (std::int64_t j = std::max(minY, 0); j <= maxY && j < m; ++j)
        for (std::int64_t i = std::max(minX, 0); i <= maxX && i < n; ++i) {
            // The same positions as in adjust, so the box matches what the resampler will read.
            const std::int64_t sx = mck::positionX(g, i, j) >> 12, sy = mck::positionY(g, i, j) >> 12;
            if (!usable(srcInfo, sx, sy)) continue;
            x0 = std::min(x0, sx), x1 = std::max(x1, sx);
            y0 = std::min(y0, sy), y1 = std::max(y1, sy);
        }
    // Usable positions lie inside the source, so the box fits 32 bits.
    trim = x1 < x0 ? MCKTrim{}
                   : MCKTrim{static_cast<std::int32_t>(x0), static_cast<std::int32_t>(y0),
                             static_cast<std::int32_t>(x1 + 1), static_cast<std::int32_t>(y1 + 1)};
    // The box above ends one column and row further than the last position, to take in the
    // neighbours of the bilinear sample. Of outInfo only these five fields are set; the rest,
    // lineBytes among them, keep the caller's values.
    if (outInfo) {
        outInfo->width = static_cast<std::int32_t>(n);
        outInfo->height = static_cast<std::int32_t>(m);
        outInfo->bitsPerPixel = srcInfo.bitsPerPixel;
        outInfo->resolution_x = srcInfo.resolution_x;
        outInfo->resolution_y = srcInfo.resolution_y;
    }
    return 0;
}
