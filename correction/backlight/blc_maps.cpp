// The gray maps of a handle: sampling the image into GMDH (from memory, band by band, or from a
// file), the multi-level build, the tone remapping, and the gammas from a brightness level.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>

#include "correction/backlight/blc_handle.h"
#include "correction/common/rk_file.h"

namespace {

using namespace blc;

// True when the areas written by sampling and by the multi-level build exist. bandBuffer is not
// among them because file sources alone need it; sampleFile tests it.
bool areasPresent(const BlcInfo* h) {
    return h->gmdH && h->rawM && h->sampledL && h->reducedL && h->smoothedM && h->smoothedL && h->mapDimH &&
           h->mapDimM && h->mapDimL;
}

// Both sides round up, so a partial block still gets a cell: width 301 and 15 lines at t = 2 give
// 151 * 8 = 1208. Rounding happens per strip, so bands before the last need a multiple of t lines.
// Two bands of 3 lines would take 4 rows where 6 lines take 3.
uint64_t cellsFor(const BlcInfo* h, uint32_t lines) {
    return uint64_t{(h->regionWidth + h->t - 1u) / h->t} * ((lines + h->t - 1u) / h->t);
}

// One strip of region lines from memory into GMDH at the GMD offset.
int32_t sampleStrip(BlcInfo* h, const unsigned char* firstPixel, uint32_t lines, LmProgressCallback callback,
                    void* user, LmProgress* progress) {
    const uint64_t cells = cellsFor(h, lines);
    const uint64_t mapCells = uint64_t{h->w1} * h->h1;
    // Bands that together hold more than the region would write past the map.
    if (h->gmdOffset + cells > mapCells) {
        // Going back to 0 on a refusal or a failed sampler lets the next band start a new sequence
        // at the top of the map.
        h->gmdOffset = 0;
        return -1;
    }
    // The line stride comes from the handle's own description; callers have already matched width,
    // colour and depth against it.
    const int32_t result = h->sampler(firstPixel, h->regionWidth, lines, h->bits, lineBytes(h->desc),
                                      h->gmdH + h->gmdOffset, callback, user, progress, h->interval);
    if (result != 0) {
        h->gmdOffset = 0;
        return result;
    }
    h->gmdOffset = static_cast<uint32_t>(h->gmdOffset + cells);
    // A full map wraps the offset, so the next image needs no explicit reset.
    if (h->gmdOffset >= mapCells) h->gmdOffset = 0;
    return 0;
}

// Closes the file on every return path of sampleFile. It cannot be copied, since a second owner
// would close the same number again.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

int32_t sampleFile(BlcInfo* h, const BlcIDS* source, const BlcIMGDESC& d, LmProgressCallback callback, void* user,
                   LmProgress* progress) {
    // Results here: -2 without a band buffer, -100 for bands under 16 lines, -5 when opening,
    // sizing or reading fails, -6 for a file that is too short.
    if (!h->bandBuffer) return -2;
    const uint32_t lb = h->linesPerBand;
    if (lb < 16) return -100;
    FileDescriptor file(::open(static_cast<const char*>(source->data), O_RDONLY | O_CLOEXEC));
    if (file.get() < 0) return -5;
    const int64_t size = lm::libRKUnixGetFileSize(file.get());
    if (size < 0) return -5;
    const uint64_t line = lineBytes(d), bpp = bytesPerPixel(d);
    // Widened to 64 bits before multiplying, because large files pass 4 GB: 12 + 22500 * 192000 +
    // 100 * 6 = 4320000612, above 2^32.
    const uint64_t first = source->offset + uint64_t{d.top} * line + uint64_t{d.left} * bpp;
    // The file must hold the region up to its last pixel; a short band would sample stale bytes.
    const uint64_t need = first + uint64_t{d.regionHeight - 1u} * line + uint64_t{d.regionWidth} * bpp;
    if (static_cast<uint64_t>(size) < need) return -6;
    int32_t result = 0;
    auto* buffer = static_cast<unsigned char*>(h->bandBuffer);
    for (uint32_t done = 0; done < d.regionHeight && result == 0; done += lb) {
        // The last band takes what remains: 140 lines in bands of 64 are read as 64, 64 and 12.
        const uint32_t lines = std::min<uint32_t>(lb, d.regionHeight - done);
        const uint64_t at = first + uint64_t{done} * line;
        // Reads start at the region's left edge and run whole strides, so the last one can reach
        // past the end of the file and is cut there. The subtraction cannot wrap: the length test
        // above guarantees that size exceeds the start of each region line.
        const uint64_t bytes = std::min<uint64_t>(uint64_t{lines} * line, static_cast<uint64_t>(size) - at);
        if (!lm::readFully(file.get(), at, buffer, bytes)) {
            result = -5;
            break;
        }
        result = sampleStrip(h, buffer, lines, callback, user, progress);
    }
    // A failed read leaves the loop without passing through sampleStrip's reset, so the offset is
    // cleared here for all outcomes.
    h->gmdOffset = 0;
    return result;
}

}  // namespace

extern "C" {

int32_t blcCreateGrayHFromImg(BlcInfo* handle, const BlcIDS* source, const BlcIMGDESC* desc,
                              LmProgressCallback callback, void* user, LmProgress* progress) {
    // Fills GMDH from one source. A memory or band source is one strip per call, continuing at the
    // GMD offset; a file is read through to the end of its region. After the check, the copy in d
    // is used instead of the caller's desc.
    if (!validHandle(handle) || !source) return -1;
    BlcIMGDESC d;
    const int32_t checked = CheckBlcIMGDESC(desc, &d);
    if (checked != 0) return checked;
    if (!areasPresent(handle)) return -2;
    const BlcIMGDESC& s = handle->desc;
    const bool bands = d.storage == kBlcStorageBands;
    // A band may differ from the handle in storage and number of lines, but in nothing else
    // compared here. Other storage kinds must match the handle in both.
    if (d.width != s.width || d.height != s.height || d.regionWidth != s.regionWidth || d.colour != s.colour ||
        d.bits != s.bits || (d.storage != s.storage && !bands) || (!bands && d.regionHeight != s.regionHeight))
        return -1;
    // cellsFor divides by t, so 0 must not get through.
    if (handle->t < 1 || handle->t > 16) return -100;
    if (source->type == kBlcSourceMemory || source->type == kBlcSourceBand) {
        if (!source->data) return -1;
        // Address of the region's first pixel: source offset, then whole lines down to top, then
        // pixels across to left.
        const auto* first = static_cast<const unsigned char*>(source->data) + source->offset +
                            uint64_t{d.top} * lineBytes(d) + uint64_t{d.left} * bytesPerPixel(d);
        return sampleStrip(handle, first, d.regionHeight, callback, user, progress);
    }
    if (source->type == kBlcSourceFile) {
        if (!source->data) return -1;
        return sampleFile(handle, source, d, callback, user, progress);
    }
    return -1;
}

int32_t blcCreateGrayDimMLFromGMDH(BlcInfo* handle, LmProgressCallback callback, void* user, LmProgress* progress) {
    // Needs a completely sampled GMDH. H is the smoothed GMDH; M and L come from successive
    // reductions, are smoothed at their small size and then expanded to w1 x h1. For 640 x 480 the
    // sizes run 640 x 480, 80 x 60, 20 x 15 and 16 x 12. A nonzero result from a stage ends the
    // build.
    if (!validHandle(handle)) return -1;
    BlcInfo* h = handle;
    if (!areasPresent(h)) return -2;
    const uint32_t iv = h->interval;
    int32_t r = Gaussian55(h->gmdH, h->w1, h->h1, h->mapDimH, callback, user, progress, iv);
    if (r != 0) return r;
    // Picks the reducer for a whole factor. 16 is answered apart from other unsupported factors,
    // with -100 rather than -1.
    auto reduce = [&](uint32_t factor, const uint16_t* src, uint32_t w, uint32_t hh, uint16_t* dst) -> int32_t {
        switch (factor) {
        case 1: return Create1x1SampledGMD(src, w, hh, dst, callback, user, progress, iv);
        case 2: return Create2x2SampledGMD(src, w, hh, dst, callback, user, progress, iv);
        case 4: return Create4x4SampledGMD(src, w, hh, dst, callback, user, progress, iv);
        case 8: return Create8x8SampledGMD(src, w, hh, dst, callback, user, progress, iv);
        case 16: return -100;
        default: return -1;
        }
    };
    if ((r = reduce(h->s, h->gmdH, h->w1, h->h1, h->rawM)) != 0) return r;
    if ((r = Gaussian55(h->rawM, h->w2, h->h2, h->smoothedM, callback, user, progress, iv)) != 0) return r;
    // L is sampled from the unsmoothed rawM, so the smoothing of M does not carry over into it.
    if ((r = reduce(h->u, h->rawM, h->w2, h->h2, h->sampledL)) != 0) return r;
    uint16_t* reduced = h->reducedL;
    // When sampledL already has the final size, as with 64 x 64 (16 x 16 both times), no reduction
    // runs and sampledL is used directly.
    if (h->wl == h->w3 && h->hl == h->h3) {
        reduced = h->sampledL;
    } else if (CreateReducedGMD(h->sampledL, h->w3, h->h3, h->reducedL, h->wl, h->hl) != 0) {
        return -100;
    }
    // In the equal-size case the handle's reducedL now points at the sampledL area, so the two
    // must not be treated as separate memory.
    h->reducedL = reduced;
    if ((r = Gaussian55(reduced, h->wl, h->hl, h->smoothedL, callback, user, progress, iv)) != 0) return r;
    r = ExpandMLGray(h->smoothedM, h->w2, h->h2, h->smoothedL, h->wl, h->hl, h->mapDimM, h->mapDimL, h->w1, h->h1,
                     callback, user, progress, iv);
    // Negative codes are folded into -100, while positive ones, such as the 100 of a stopping
    // callback, pass through unchanged.
    if (r < 0 && r != -100) return -100;
    if (r != 0) return r;
    h->combined = 0;
    return 0;
}

int32_t blcCreateGrayDim(BlcInfo* handle, const BlcIDS* source, const BlcIMGDESC* desc, LmProgressCallback callback,
                         void* user) {
    if (!validHandle(handle) || !source) return -1;
    BlcIMGDESC d;
    const int32_t checked = CheckBlcIMGDESC(desc, &d);
    if (checked != 0) return checked;
    if (ConfirmBlcIMGDESC(&d, &handle->desc) != 0) return -1;
    if (!areasPresent(handle)) return -2;
    // One counter serves both stages, so the count goes on from sampling into the multi-level
    // build and ends at the total.
    LmProgress progress{0, static_cast<uint32_t>(blcGetProcCountInCreateGray(handle))};
    const int32_t r = blcCreateGrayHFromImg(handle, source, &d, callback, user, &progress);
    if (r != 0) return r;
    return blcCreateGrayDimMLFromGMDH(handle, callback, user, &progress);
}

int32_t blcModifyGrayDim(BlcInfo* handle, const void* curve, uint32_t count, uint32_t type) {
    // One entry has no scale to interpolate over.
    if (!validHandle(handle) || !curve || count < 2) return -1;
    // The maps are changed in place, so a second curve would act on values already remapped.
    if (handle->modified) return -200;
    // type is the entry width in bytes. Byte and 16-bit curves are limited to the number of values
    // such an entry can express.
    if ((type == 1 && count > 256) || (type == 2 && count > 65536) || (type != 1 && type != 2 && type != 4)) return -1;
    auto entry = [curve, type](uint64_t i) -> double {
        if (type == 1) return static_cast<const uint8_t*>(curve)[i];
        if (type == 2) return static_cast<const uint16_t*>(curve)[i];
        return static_cast<const uint32_t*>(curve)[i];
    };
    auto clamp16 = [](double v) -> uint16_t {
        // Written as a negated test so that NaN also becomes 0. The cast truncates; callers
        // wanting rounding add 0.5 first.
        if (!(v > 0)) return 0;
        return v >= 65535 ? 65535 : static_cast<uint16_t>(v);
    };
    uint16_t* remap = handle->remap;
    // A full-length wide curve has an entry for each sample value and is taken without
    // interpolation.
    if ((type == 2 || type == 4) && count == 65536) {
        for (uint32_t k = 0; k < 65536; ++k) remap[k] = clamp16(entry(k));
    } else {
        // scale is both the last index and the full output level, so an identity curve holds its
        // own indices. For 256 bytes and k = 1000, x = 1000 * 255 / 65535 = 3.891, and v = 3.891
        // scales back to 1000.
        const double scale = count - 1.0;
        const double step = type == 1 ? 65535.0 : 65536.0;
        for (uint32_t k = 0; k < 65536; ++k) {
            const double x = k * scale / step;
            const uint64_t i = static_cast<uint64_t>(x);
            const double f = x - i;
            // At k = 65535 a byte curve gives x = count - 1 exactly; interpolating there would
            // read one entry past the end.
            const double v = i >= count - 1 ? entry(count - 1) : entry(i) * (1 - f) + entry(i + 1) * f;
            remap[k] = clamp16(std::floor(v / scale * 65535 + 0.5));
        }
    }
    const uint64_t cells = uint64_t{handle->w1} * handle->h1;
    if (cells == 0) return -2;
    // All three maps have w1 x h1 cells, whatever level they were made from.
    for (uint16_t* map : {handle->mapDimH, handle->mapDimM, handle->mapDimL})
        for (uint64_t i = 0; i < cells; ++i) map[i] = remap[map[i]];
    handle->modified = 1;
    return 0;
}

int32_t blcDetermineGammaParam(const BlcGammaStats* stats, const void* curve, uint32_t count, uint32_t type,
                               const BlcGammaShape* shape, uint32_t* gammaY, uint32_t* gammaL) {
    // Finds gamma L so that the level m, after the optional curve, reaches the target xp: m^(1/gY
    // + 1/gL - 1) = xp. gammaY is input and output, in thousandths, and must not be 0 because its
    // inverse is taken. Neither output is written unless both results are storable.
    if (!stats || !gammaY || !gammaL || *gammaY == 0) return -1;
    double p1 = 0.756117, p2 = 0.877561, num = 1, den = 3;
    if (shape) {
        // -1 keeps a default, other negatives are refused. p1 and p2 are in ten-thousandths, and
        // the fraction is replaced only if both of its parts are given.
        if ((shape->p1 < 0 && shape->p1 != -1) || (shape->p2 < 0 && shape->p2 != -1)) return -1;
        if (shape->p1 != -1) p1 = shape->p1 / 10000.0;
        if (shape->p2 != -1) p2 = shape->p2 / 10000.0;
        if (shape->numerator != -1 && shape->denominator != -1) {
            if (shape->numerator < 0 || shape->denominator <= 0) return -1;
            num = shape->numerator;
            den = shape->denominator;
        }
    }
    const uint32_t bits = stats->value[5], level = stats->value[3];
    if (bits != 8 && bits != 16) return -1;
    const double max = double((1u << bits) - 1);
    if (level > max) return -1;
    const double x = level / max;
    double m = x;
    if (curve) {
        if (count < 2 || (type == 1 && count > 256) || (type == 2 && count > 65536) || (type != 1 && type != 2))
            return -1;
        // The level is a position on the curve, whose outputs are read on the same 0 to count - 1
        // scale. Full level lands on the last entry, which has no neighbour to interpolate with.
        const double q = x * (count - 1);
        const uint32_t i = static_cast<uint32_t>(q);
        const double f = q - i;
        auto entry = [curve, type](uint32_t k) -> double {
            return type == 1 ? static_cast<const uint8_t*>(curve)[k] : static_cast<const uint16_t*>(curve)[k];
        };
        const double c = i >= count - 1 ? entry(count - 1) : entry(i) * (1 - f) + entry(i + 1) * f;
        m = c / (count - 1);
    }
    // Levels below p1 move num/den of the way towards it. For 64 of 255, x = 0.2510 becomes 0.2510
    // + (0.7561 - 0.2510) / 3 = 0.4194.
    const double xp = (x <= p2 && x < p1) ? x + (p1 - x) * num / den : x;
    double gY = *gammaY / 1000.0, gL = 1.0;
    int32_t result = 0;
    // Logarithms of 0 and 1 would give an infinity or a division by zero, and with m already at xp
    // nothing has to change.
    if (!(xp == 0 || xp == 1 || m == 0 || m == 1 || m == xp)) {
        // With m = 0.2510, xp = 0.4194 and gY = 1 this is ln m / ln xp = 1.591, stored as 1591. A
        // q below 1, negative values included, would make gamma L darken, so gL stays 1 and gY
        // alone is solved from m^(1/gY) = xp.
        const double q = 1 / (std::log(xp) / std::log(m) - 1 / gY + 1);
        if (q < 1) {
            gY = std::log(m) / std::log(xp);
            result = 1;
        } else {
            gL = q;
        }
    }
    // Both gammas are stored in thousandths of 32 bits; anything else is no gamma.
    constexpr double kMax = 2147483648.0 / 1000;
    // Infinity and NaN from the division above are caught here, before the casts, whose result
    // would be undefined for them.
    for (double g : {gY, gL})
        if (!std::isfinite(g) || g < 0 || g > kMax) return -1;
    *gammaY = static_cast<uint32_t>(std::floor(gY * 1000 + 0.5));
    *gammaL = static_cast<uint32_t>(std::floor(gL * 1000 + 0.5));
    return result;
}

int32_t blcApplyCorrection(BlcInfo* handle, const BlcIDS* source, const BlcIDS* destination, const BlcIMGDESC* desc,
                           LmProgressCallback callback, void* user) {
    if (!validHandle(handle) || !source || !destination) return -1;
    BlcIMGDESC d;
    const int32_t checked = CheckBlcIMGDESC(desc, &d);
    if (checked != 0) return checked;
    if (ConfirmBlcIMGDESC(&d, &handle->desc) != 0) return -1;
    // Correction reads the finished maps, so the intermediate areas are not required here.
    if (!handle->mapDimH || !handle->mapDimM || !handle->mapDimL) return -2;
    LmProgress progress{0, d.height};
    return ApplyCorrection(handle, source, destination, d, callback, user, &progress);
}

// The exported entry points.
int32_t BlcCreateGrayHFromImg(BlcInfo* handle, const BlcIDS* source, const BlcIMGDESC* desc,
                              LmProgressCallback callback, void* user, LmProgress* progress) {
    return blcCreateGrayHFromImg(handle, source, desc, callback, user, progress);
}
int32_t BlcCreateGrayDimMLFromGMDH(BlcInfo* handle, LmProgressCallback callback, void* user, LmProgress* progress) {
    return blcCreateGrayDimMLFromGMDH(handle, callback, user, progress);
}
int32_t BlcCreateGrayDim(BlcInfo* handle, const BlcIDS* source, const BlcIMGDESC* desc, LmProgressCallback callback,
                         void* user) {
    return blcCreateGrayDim(handle, source, desc, callback, user);
}
int32_t BlcModifyGrayDim(BlcInfo* handle, const void* curve, uint32_t count, uint32_t type) {
    return blcModifyGrayDim(handle, curve, count, type);
}
int32_t BlcDetermineGammaParam(const BlcGammaStats* stats, const void* curve, uint32_t count, uint32_t type,
                               const BlcGammaShape* shape, uint32_t* gammaY, uint32_t* gammaL) {
    return blcDetermineGammaParam(stats, curve, count, type, shape, gammaY, gammaL);
}
int32_t BlcApplyCorrection(BlcInfo* handle, const BlcIDS* source, const BlcIDS* destination, const BlcIMGDESC* desc,
                           LmProgressCallback callback, void* user) {
    return blcApplyCorrection(handle, source, destination, desc, callback, user);
}

}  // extern "C"
