// DocumentTypeRecognize and the steps it shares with the adaptive gamma: the image checks, the one
// histogram pass, the log-count statistics and the decision.
#include "filters/tone_colour/racs/stad.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>

namespace racs {

// The mutex is not recursive, so code that already holds it must not call DocumentTypeRecognize,
// which locks it again.
std::mutex& analysisLock() {
    static std::mutex lock;
    return lock;
}

// Turns an allocation failure into false so that beginAnalysis can report a result code. Vectors
// filled before the failure are released with the object.
bool STADBuffers::allocate() {
    try {
        tables.assign(3 * 65536, 0);
        value16.assign(4 * 65536, 0);
        analysis16.assign(65536, 0);
        cumulative.assign(65536, 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

namespace {

bool filmKind(std::uint16_t kind) { return kind == kKindFilm || kind == kKindFilm2 || kind == kKindFilm3; }

bool knownMode(std::uint8_t m) { return m <= 4 || m == 8 || m == 10 || m == 12 || m == 14; }

// Mode 0 also lands in the default, but CheckAndRecognizeDocument replaces that value with the
// measured decision.
std::uint16_t forcedType(std::uint8_t mode) {
    switch (mode) {
    case 1: return kTypeText;
    case 2: return kTypeMixed;
    case 3:
    case 4: return kTypePhoto;
    case 8: return 0x0080;
    case 10: return 0x00A0;
    case 12: return 0x00C0;
    case 14: return 0x00E0;
    default: return 0;
    }
}

bool allowedBits(std::uint16_t b) { return b == 8 || b == 12 || b == 14 || b == 16; }

// The first failing test decides the code, so the order is part of the result. The size limits
// also protect later steps: a width of at most 10200 keeps x inside the 10208-byte line memory,
// and sides of at least 50 keep the pair counts in finishCounts from wrapping. The out-parameter
// samples becomes 15 for a bad sample count and stays unwritten for an unknown kind.
std::uint8_t checkImage(const tagSTAD_IMAGE_INFO& im, std::uint8_t mode, std::uint16_t& samples) {
    if (!knownDocumentType(im.kind)) return kBadDocumentType;
    if (im.samples != 1 && im.samples != 3) {
        samples = 15;
        return kStadBadSamples;
    }
    samples = im.samples;
    if (im.bits != 8 && im.bits != 16) return kStadBadBits;
    if (im.byteOrder != 1 && im.byteOrder != 2) return kStadBadByteOrder;
    if (im.layout < 1 || im.layout > 6) return kBadTableCount;
    if (im.width < kStadMinSide || im.width > kStadMaxWidth) return kStadBadWidth;
    // A row may carry up to 3 padding bytes: an 8-bit RGB row 637 pixels wide packs into 1911
    // bytes, so strides of 1911 to 1914 pass.
    const std::uint64_t packed = std::uint64_t{im.samples} * im.bits * im.width / 8;
    if (im.bytesPerLine < packed || im.bytesPerLine - packed > 3) return kStadBadLine;
    if (im.height < kStadMinSide || im.height > kStadMaxHeight) return kStadBadHeight;
    if (im.resolutionX < 25 || im.resolutionX > 19200) return kStadBadResolutionX;
    if (im.resolutionY < 25 || im.resolutionY > 19200) return kStadBadResolutionY;
    if (im.areaX >= im.width) return kStadBadAreaX;
    if (im.areaY >= im.height) return kStadBadAreaY;
    if (im.areaWidth < kStadMinSide || im.areaWidth > kStadMaxWidth || im.areaWidth > im.width)
        return kStadBadAreaWidth;
    if (im.areaHeight < kStadMinSide || im.areaHeight > kStadMaxHeight || im.areaHeight > im.height)
        return kStadBadAreaHeight;
    if (std::uint64_t{im.areaX} + im.areaWidth > im.width || std::uint64_t{im.areaY} + im.areaHeight > im.height)
        return kStadAreaOutside;
    if (std::uint64_t{im.areaWidth} * im.areaHeight < 2500) return kStadAreaTooSmall;
    if (!knownMode(mode)) return kStadBadMode;
    if (!allowedBits(im.tableInputBits)) return kBadInputBits;
    if (!allowedBits(im.tableOutputBits)) return kBadOutputBits;
    return kOK;
}

// One pass of the builder family, specialised by samples, bits and byte order.
template <int Samples, int Bits, bool HighFirst>
void histogramPass(StadContext& ctx, const tagSTAD_IMAGE_INFO& im, const std::uint8_t* pixels) {
    STADBuffers& b = *ctx.buffers;
    constexpr int kBytes = Bits / 8;
    const std::uint32_t w = im.areaWidth, h = im.areaHeight;
    const std::uint8_t* row =
        pixels + std::uint64_t{im.areaY} * im.bytesPerLine + std::uint64_t{im.areaX} * Samples * kBytes;
    std::uint32_t* value[Samples];
    std::uint32_t* value16[Samples];
    std::uint32_t* hor[Samples];
    std::uint32_t* ver[Samples];
    std::uint8_t* line[Samples];
    for (int c = 0; c < Samples; ++c) {
        // Gray uses slot 3 of the level histograms but slot 0 of the difference histograms and the
        // line memory. Readers of these buffers have to make the same distinction.
        const int v = Samples == 1 ? 3 : c;
        value[c] = b.value[v].data();
        value16[c] = b.value16.data() + std::size_t{65536} * v;
        hor[c] = b.horizontal[c].data();
        ver[c] = b.vertical[c].data();
        line[c] = ctx.lineMemory[c].data();
    }
    for (std::uint32_t y = 0; y < h; ++y, row += im.bytesPerLine) {
        const std::uint8_t* p = row;
        for (std::uint32_t x = 0; x < w; ++x) {
            for (int c = 0; c < Samples; ++c, p += kBytes) {
                std::uint8_t level;
                if constexpr (Bits == 8) {
                    level = p[0];
                } else {
                    // Differences and the 256-bin histogram use only the high byte; the full
                    // 16-bit value goes to its own histogram.
                    level = HighFirst ? p[0] : p[1];
                    const std::uint32_t v16 = HighFirst ? (p[0] << 8 | p[1]) : (p[1] << 8 | p[0]);
                    ++value16[c][v16];
                }
                ++value[c][level];
                // Until it is overwritten at the end of this step, entry x still holds the level
                // from the row above, so the vertical difference has to be taken before the store.
                if (y > 0) ++ver[c][std::abs(int{line[c][x]} - level)];
                // Position x - 1 of the line memory already holds this row's left neighbour.
                if (x > 0) ++hor[c][std::abs(int{line[c][x - 1]} - level)];
                line[c][x] = level;
            }
        }
    }
}

// Runs once after the pass, because it doubles bins in place and a second run would double them
// again.
void finishCounts(StadContext& ctx, const tagSTAD_IMAGE_INFO& im) {
    STADBuffers& b = *ctx.buffers;
    const int channels = im.samples;
    const std::uint32_t* v = b.value[channels == 1 ? 3 : 0].data();
    std::uint64_t n = 0;
    for (int k = 0; k < 256; ++k) n += v[k];
    ctx.pixelCount = n;
    const std::uint64_t hPairs = std::uint64_t{im.areaWidth - 1} * im.areaHeight,
                        vPairs = std::uint64_t{im.areaWidth} * (im.areaHeight - 1);
    for (int c = 0; c < channels; ++c) {
        // An absolute difference folds +d and -d into one bin, while zero has only one sign;
        // doubling bin 0 puts it on the same footing. The count grows by the undoubled bin, so it
        // equals the sum of the changed histogram: a 50 x 50 area has 2450 horizontal pairs, and
        // with 1000 equal ones the count is 3450, that is 1450 + 2000.
        ctx.horizontalCount[c] = hPairs + b.horizontal[c][0];
        ctx.verticalCount[c] = vPairs + b.vertical[c][0];
        b.horizontal[c][0] *= 2;
        b.vertical[c][0] *= 2;
    }
    // 16-bit images filled the 65536-bin histogram during the pass; for 8-bit ones it is derived
    // here from the 256 bins.
    if (im.bits == 8)
        for (int c = 0; c < channels; ++c) {
            const int s = channels == 1 ? 3 : c;
            ExpandHistogram256To65536(b.value[s].data(), b.value16.data() + std::size_t{65536} * s);
        }
}

}  // namespace

void MakeSTADHistogram(StadContext& ctx, const tagSTAD_IMAGE_INFO& im, const std::uint8_t* pixels) {
    const bool high = im.byteOrder == 2;
    if (im.samples == 1) {
        if (im.bits == 8)
            histogramPass<1, 8, false>(ctx, im, pixels);
        else if (high)
            histogramPass<1, 16, true>(ctx, im, pixels);
        else
            histogramPass<1, 16, false>(ctx, im, pixels);
    } else {
        if (im.bits == 8)
            histogramPass<3, 8, false>(ctx, im, pixels);
        else if (high)
            histogramPass<3, 16, true>(ctx, im, pixels);
        else
            histogramPass<3, 16, false>(ctx, im, pixels);
    }
    finishCounts(ctx, im);
}

// Spreads each count over 256 fine bins and preserves the total. The output must have room for
// 65536 entries and is overwritten, not added to.
void ExpandHistogram256To65536(const std::uint32_t* in, std::uint32_t* out) {
    for (int i = 0; i < 256; ++i) {
        const auto c = static_cast<std::int32_t>(in[i]);
        const std::int32_t q = c / 256, r = c % 256;
        std::uint32_t* bin = out + 256 * i;
        for (int k = 0; k < 256; ++k) bin[k] = static_cast<std::uint32_t>(q);
        // The remainder goes to the levels nearest the bin's centre, alternately below and above.
        for (std::int32_t j = 0; j < r; ++j) ++bin[(j % 2 == 0) ? 127 - j / 2 : 128 + j / 2];
    }
}

// Treats the logarithms of the bin counts as weights and finds where fixed fractions of their sum
// fall. Returns 0 on success, 1 when at most one level is populated, and 129 when the percentiles
// cannot be placed or do not spread. After a non-zero return the percentiles and densities may be
// partly filled.
std::uint8_t CalcLogHistogramStatistics(const std::uint32_t* h, double count, double floor, StadStatistics& s) {
    const double L = std::log10(count > 0 ? count : 1.0);
    // Bins holding no more than count / 10^floor get no weight. With a count of 1000000 and a
    // floor of 4 the offset is 2, so a bin of 1000 weighs 1 and a bin of 50 weighs 0.
    const double offset = std::max(0.0, L - floor);
    int first = 255;
    for (int k = 0; k < 256; ++k)
        if (h[k] != 0) {
            first = k;
            break;
        }
    double g[256] = {};
    double S = 0, sumLog = 0;
    int nonzero = 0, last = 255;
    bool any = false;
    for (int k = first; k < 256; ++k) {
        if (h[k] == 0) continue;
        const double lg = std::log10(static_cast<double>(h[k]));
        g[k] = std::max(0.0, lg - offset);
        S += g[k];
        ++nonzero;
        // The mean uses the plain logarithms without the offset, and empty bins do not enter it.
        sumLog += lg;
        last = k;
        any = true;
    }
    if (!any) last = 255;
    s.first = first;
    s.last = last;
    s.mean = nonzero ? sumLog / nonzero : 0.0;
    if (first == last) return 1;
    static constexpr double kFractions[kPercentiles] = {0.1, 0.2, 0.4, 0.5, 0.6, 0.8, 0.9};
    // Each fraction is searched from the first level again, interpolating inside the bin where the
    // running sum crosses it. With weights 1 and 3 at levels 10 and 11, half the sum is 2, which
    // falls at 11 + 1/3.
    for (int i = 0; i < kPercentiles; ++i) {
        const double C = kFractions[i] * S;
        double c0 = 0;
        bool placed = false;
        for (int k = first; k <= last; ++k) {
            const double c1 = c0 + g[k];
            if (c1 == C) {
                s.p[i] = k + 1;
                placed = true;
                break;
            }
            if (C > c0 && C < c1) {
                s.p[i] = k + (C - c0) / g[k];
                placed = true;
                break;
            }
            c0 = c1;
        }
        if (!placed) return 129;
        // Positions run up to 256, the right edge of the last bin; this scales them so that the
        // edge becomes 255.
        s.p[i] = s.p[i] * 255 * (1.0 / 256);
    }
    // Segments P20..P40, P40..P60, P60..P80 (indexes 1-2, 2-4, 4-5).
    static constexpr int kSeg[3][2] = {{1, 2}, {2, 4}, {4, 5}};
    for (int i = 0; i < 3; ++i) {
        const double width = s.p[kSeg[i][1]] - s.p[kSeg[i][0]];
        // If the offset removed all weight, every percentile lands on the first level, the widths
        // are zero and the function ends here instead of dividing by zero.
        if (width <= 0) return 129;
        // Each segment holds a fifth of the total weight, so a narrow segment means a high
        // density. Subtracting the logarithm of the count relates the figure to the size of the
        // sample.
        s.density[i] = 0.2 * S / width - L;
    }
    return 0;
}

// Measures the span from the first to the last level whose count reaches 10^x, including gaps
// between them. For x = 2.5 the threshold is 316; if levels 20 and 219 are the outermost to reach
// it, the result is 200. It also replaces s.mean with x, so callers must read the old mean first.
float CalcPopulatedRange(const std::uint32_t* h, StadStatistics& s, double x) {
    const double t = std::exp(std::log(10.0) * x);
    // The limits are tested before the conversion because casting a double outside the 32-bit
    // range is undefined.
    const std::uint32_t threshold = t >= 4294967295.0 ? 0xFFFFFFFFu : t <= 0 ? 0u : static_cast<std::uint32_t>(t);
    int first = -1, last = -1;
    for (int k = 0; k < 256; ++k)
        if (h[k] >= threshold) {
            if (first < 0) first = k;
            last = k;
        }
    s.mean = x;
    s.threshold = threshold;
    s.firstAbove = first;
    s.lastAbove = last;
    if (first < 0) return 0.0f;
    return static_cast<float>(last - first + 1);
}

// Fits a least-squares line through the three segment densities, placed at the segment midpoints,
// and returns its slope. Midpoints 1, 2, 3 with densities 5, 3, 1 give (42 - 54) / 6 = -2. It
// needs statistics for which CalcLogHistogramStatistics returned 0.
double CalcDensitySlope(const StadStatistics& s) {
    const double xs[3] = {(s.p[1] + s.p[2]) / 2, (s.p[2] + s.p[4]) / 2, (s.p[4] + s.p[5]) / 2};
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (int i = 0; i < 3; ++i) {
        sx += xs[i];
        sy += s.density[i];
        sxx += xs[i] * xs[i];
        sxy += xs[i] * s.density[i];
    }
    const double d = 3 * sxx - sx * sx;
    return d == 0 ? 0.0 : (3 * sxy - sx * sy) / d;
}

bool stadFeatures(StadContext& ctx, int channels, double* features) {
    STADBuffers& b = *ctx.buffers;
    const double floor = ctx.params.floor;
    bool ok = true;
    for (int c = 0; c < channels; ++c) {
        const std::uint32_t* value = b.value[channels == 1 ? 3 : c].data();
        // Three records per channel: levels, horizontal differences, vertical differences.
        StadStatistics& sv = ctx.stats[3 * c];
        StadStatistics& sh = ctx.stats[3 * c + 1];
        StadStatistics& sw = ctx.stats[3 * c + 2];
        const double nh = static_cast<double>(ctx.horizontalCount[c]), nv = static_cast<double>(ctx.verticalCount[c]);
        const bool good = CalcLogHistogramStatistics(value, static_cast<double>(ctx.pixelCount), floor, sv) == 0 &&
                          CalcLogHistogramStatistics(b.horizontal[c].data(), nh, floor, sh) == 0 &&
                          CalcLogHistogramStatistics(b.vertical[c].data(), nv, floor, sw) == 0;
        // A failed channel leaves its two features unwritten, so the array is usable only when the
        // function returns true. The remaining channels are still computed.
        if (!good) {
            ok = false;
            continue;
        }
        // The mean of the two difference histograms, weighted by their counts. The lower of this
        // and the level mean sets the threshold, so the stricter one cannot narrow the range.
        const double m = (nh * sh.mean + nv * sw.mean) / (nh + nv);
        const double x = std::min(m, sv.mean);
        const double R = CalcPopulatedRange(value, sv, x);
        // The slope is scaled by the share of the 256 levels in use: a slope of 0.02 with a range
        // of 200 gives 64 x 0.02 x 200 / 256 = 1.
        features[2 * c] = 64 * CalcDensitySlope(sh) * R / 256;
        features[2 * c + 1] = 64 * CalcDensitySlope(sw) * R / 256;
    }
    return ok;
}

// Tests run from the strongest text evidence downwards and the first match wins, so their order
// matters. Taking T1 to T5 as 4, 3, 2, 1, 0.5 for gray: the pair 3.5, 2.8 is text through the sum
// test, 2.5, 1.5 is a photograph, and 3.5, 1.5 is mixed because one value is not below T2.
std::uint16_t decideDocumentType(const tagSTAD_PARAMS& p, int channels, const double* f) {
    const int n = 2 * channels;
    const double T1 = p.t[0], T2 = p.t[1], T3 = p.t[2], T4 = p.t[3], T5 = p.t[4];
    const float twoT2 = 2.0f * p.t[1];
    auto all = [&](auto pred) {
        for (int i = 0; i < n; ++i)
            if (!pred(f[i])) return false;
        return true;
    };
    auto allH = [&](auto pred) {
        for (int c = 0; c < channels; ++c)
            if (!pred(f[2 * c])) return false;
        return true;
    };
    auto allV = [&](auto pred) {
        for (int c = 0; c < channels; ++c)
            if (!pred(f[2 * c + 1])) return false;
        return true;
    };
    double ah = 0, av = 0;
    for (int c = 0; c < channels; ++c) ah += f[2 * c], av += f[2 * c + 1];
    if (channels == 3) ah /= 3, av /= 3;
    bool everyChannelHorV = true, someChannelHandV = false;
    for (int c = 0; c < channels; ++c) {
        // The first flag asks each channel for one direction above T2; the second asks a single
        // channel for both. They back the two relaxed text rules, which also need every feature
        // above T3.
        everyChannelHorV = everyChannelHorV && (f[2 * c] > T2 || f[2 * c + 1] > T2);
        someChannelHandV = someChannelHandV || (f[2 * c] > T2 && f[2 * c + 1] > T2);
    }
    const bool aboveT3 = all([&](double v) { return v > T3; });
    if (all([&](double v) { return v > T1; })) return kTypeTextStrong;
    if (all([&](double v) { return v > T2; })) return kTypeText;
    if (ah + av > twoT2 && everyChannelHorV && aboveT3) return kTypeText;
    if (channels == 3 && ah > T2 && av > T2 && someChannelHandV && aboveT3) return kTypeText;
    if (all([&](double v) { return v < T5; })) return kTypePhotoWeak;
    bool anyBelowT4 = false;
    for (int i = 0; i < n; ++i) anyBelowT4 = anyBelowT4 || f[i] < T4;
    // One weak direction across the channels, or a single very low feature, suggests a photograph,
    // but only if no feature reaches T2.
    if (allH([&](double v) { return v < T3; }) || allV([&](double v) { return v < T3; }) || anyBelowT4)
        return all([&](double v) { return v < T2; }) ? kTypePhoto : kTypeMixed;
    return kTypeMixed;
}

std::uint8_t CheckAndRecognizeDocument(StadContext& ctx, std::uint8_t& mode, const tagSTAD_IMAGE_INFO& image,
                                       const void* pixels, std::uint16_t& documentType, std::uint16_t& samples) {
    if (const std::uint8_t r = checkImage(image, mode, samples); r != kOK) return r;
    if (!pixels) return kStadBadLine;
    // The histograms are built for forced modes too, so the context holds them after every
    // successful return.
    MakeSTADHistogram(ctx, image, static_cast<const std::uint8_t*>(pixels));
    std::uint16_t type = forcedType(mode);
    if (mode == 0) {
        double features[6] = {};
        // Statistics that cannot be computed are not an error: the type becomes undetermined, the
        // tone variant 0, and the call still succeeds.
        type = stadFeatures(ctx, image.samples, features) ? decideDocumentType(ctx.params, image.samples, features)
                                                          : kTypeUndetermined;
    }
    const tagSTAD_PARAMS& p = ctx.params;
    switch (type) {
    case 0x0080:
    case 0x00A0: ctx.toneVariant = p.toneVariant[3]; break;
    case 0x00C0:
    case 0x00E0: ctx.toneVariant = p.toneVariant[4]; break;
    default:
        // Masking to the top four bits puts the strong text and weak photograph codes with their
        // base types. The variant indexes do not follow the type codes: photograph is 0, text 1,
        // mixed 2.
        switch (type & 0xF000) {
        case kTypeText: ctx.toneVariant = p.toneVariant[1]; break;
        case kTypeMixed: ctx.toneVariant = p.toneVariant[2]; break;
        case kTypePhoto: ctx.toneVariant = p.toneVariant[0]; break;
        default: ctx.toneVariant = 0;
        }
    }
    documentType = type;
    return kOK;
}

// The steps depend on each other: the thresholds are picked from the loaded parameters, and the
// large buffers come last so that an earlier failure does not allocate them. On failure ctx may
// still hold a partly built context, so callers must go by the code and not by the pointer.
std::uint8_t beginAnalysis(std::unique_ptr<StadContext>& ctx, const char* productKey, const tagSTAD_IMAGE_INFO& image,
                           std::uint32_t containerSize, const void* container) {
    ctx.reset(new (std::nothrow) StadContext{});
    if (!ctx) return kStadNoMemory;
    std::uint32_t entryWord = 0;
    if (const std::uint8_t r =
            LoadParameterOfSTAD(productKey, &image, &ctx->params, &entryWord, containerSize, container);
        r != kOK)
        return r;
    // This runs before checkImage, so a resolution no entry covers ends with 82 even when
    // checkImage would also reject it.
    if (!selectThresholds(ctx->params, image.resolutionX)) return kStadNoResolution;
    ctx->buffers.reset(new (std::nothrow) STADBuffers{});
    if (!ctx->buffers || !ctx->buffers->allocate()) return kStadNoMemory;
    return kOK;
}

bool selectThresholds(tagSTAD_PARAMS& p, std::uint32_t resolutionX) {
    p.floor = p.tableFloor;
    // Widening to 64 bits keeps a large unsigned resolution from turning negative when compared
    // with the signed limits.
    const auto r = static_cast<std::int64_t>(resolutionX);
    // Both ends of an entry are inclusive and the first match wins where entries overlap. The
    // limit of 6 keeps the index inside the array whatever count was loaded.
    for (std::uint16_t i = 0; i < p.resolutionCount && i < 6; ++i) {
        const StadResolutionEntry& e = p.resolutions[i];
        if (r >= e.low && r <= e.high) {
            std::copy(std::begin(e.t), std::end(e.t), p.t);
            return true;
        }
    }
    return false;
}

}  // namespace racs

using namespace racs;

extern "C" std::uint8_t DocumentTypeRecognize(std::uint8_t mode, const char* productKey,
                                              const tagSTAD_IMAGE_INFO* image, const void* pixels,
                                              std::uint16_t* documentType, std::uint32_t containerSize,
                                              const void* container) {
    if (!image || !documentType) return kBadDocumentType;
    // Film kinds and modes 12 and 14 are answered before the lock is taken, without using the
    // pixels or the container.
    if (filmKind(image->kind)) {
        *documentType = kTypePhoto;
        return kOK;
    }
    if (mode == 12 || mode == 14) {
        *documentType = 0;
        return kOK;
    }
    // Declared before ctx, so the context is destroyed while the lock is still held.
    std::lock_guard<std::mutex> guard(analysisLock());
    std::unique_ptr<StadContext> ctx;
    if (const std::uint8_t r = beginAnalysis(ctx, productKey, *image, containerSize, container); r != kOK) return r;
    std::uint16_t type = 0, samples = 0;
    std::uint8_t r = CheckAndRecognizeDocument(*ctx, mode, *image, pixels, type, samples);
    // An image or area outside the size limits counts as a success with type 0: a preview only 40
    // pixels wide ends here. Other failures return their code and leave documentType unwritten.
    if (r == kStadBadWidth || r == kStadBadHeight || r == kStadBadAreaWidth || r == kStadBadAreaHeight) {
        *documentType = 0;
        r = kOK;
    } else if (r == kOK) {
        *documentType = type;
    }
    return r;
}
