// The analysis: the two luminance histograms with their colour sums, and the backlight gray maps,
// from memory or from a raw file read band by band.
#include <fcntl.h>
#include <unistd.h>

#include <cstring>

#include "correction/common/rk_file.h"
#include "correction/front/lm2_internal.h"

namespace lm2 {

namespace {

// Copies the samples out with memcpy because a 16-bit sample may lie at an odd address. A gray
// pixel reads one sample only, so nothing past the last pixel is touched, and hands it out as all
// three colours.
template <class Sample>
inline void pixel(const unsigned char* p, bool gray, uint32_t& r, uint32_t& g, uint32_t& b) {
    Sample s[3];
    std::memcpy(s, p, (gray ? 1 : 3) * sizeof(Sample));
    r = s[0];
    g = gray ? s[0] : s[1];
    b = gray ? s[0] : s[2];
}

// The weights add up to 65536, so white keeps the top level: 255 gives (255 x 65536 + 32768) >> 16
// = 255. With 16-bit samples the sum still fits 32 bits.
inline uint32_t level(uint32_t r, uint32_t g, uint32_t b, bool gray) {
    return gray ? r : (19595 * r + 38470 * g + 7471 * b + 32768) >> 16;
}

// Compares the saturation of the HSL model with the limit. For top 255 and the colour 200, 190,
// 180 the sum of the extremes is 380, above 255, so it is 20 / (510 - 380), about 0.15.
inline bool nearGray(uint32_t r, uint32_t g, uint32_t b, uint32_t top, double limit) {
    uint32_t mx = r > g ? r : g, mn = r < g ? r : g;
    if (b > mx) mx = b;
    if (b < mn) mn = b;
    // Equal colours leave here, which also keeps black and white from dividing 0 by 0.
    if (mx == mn) return true;
    const uint32_t s = mx + mn;
    const double sat = double(mx - mn) / (s <= top ? double(s) : double(2 * top - s));
    return sat <= limit;
}

// One pass over the sampled pixels; `limit` < 0 fills the all-pixel set, else the near-gray set.
template <class Sample>
int32_t fill(const unsigned char* data, uint32_t samples, uint32_t lines, uint32_t sampleStep, uint64_t lineStep,
             double limit, bool gray, uint32_t* count, double* const sums[3], uint32_t top, lm::ProgressSteps& steps) {
    for (uint32_t y = 0; y < lines; ++y) {
        const unsigned char* p = data + y * lineStep;
        for (uint32_t x = 0; x < samples; ++x, p += sampleStep) {
            uint32_t r, g, b;
            pixel<Sample>(p, gray, r, g, b);
            // Gray images skip the saturation test, so both sets receive the same pixels.
            if (limit >= 0 && !gray && !nearGray(r, g, b, top, limit)) continue;
            const uint32_t v = level(r, g, b, gray);
            // The tables are added to, never cleared here; that is how the bands of a file build
            // up one histogram.
            ++count[v];
            sums[0][v] += r;
            sums[1][v] += g;
            sums[2][v] += b;
        }
        // Asked once a line, so a stop takes effect at a line's end, with the lines before it
        // already counted.
        if (steps.step()) {
            steps.finish();
            return 100;
        }
    }
    steps.finish();
    return 0;
}

int32_t histogram(const unsigned char* data, uint32_t samples, uint32_t lines, uint32_t bits, uint32_t sampleStep,
                  uint64_t lineStep, double limit, bool gray, uint32_t* count, double* const sums[3],
                  LmProgressCallback callback, void* user, LmProgress* progress, uint32_t interval) {
    if (!data || samples == 0 || lines == 0 || sampleStep == 0 || lineStep == 0) return -1;
    lm::ProgressSteps steps(callback, user, progress, interval);
    if (steps.refused()) return -100;
    if (bits == 16)
        return fill<uint16_t>(data, samples, lines, sampleStep, lineStep, limit, gray, count, sums, 65535, steps);
    return fill<uint8_t>(data, samples, lines, sampleStep, lineStep, limit, gray, count, sums, 255, steps);
}

// What the passes of one analysis share. It holds references and pointers into LM2ImageAnalyze's
// frame, so it must not outlive that call. The one progress record runs on through all passes and
// bands.
struct Run {
    LmInfoHeader& h;
    LmWork& w;
    const LmIMGDESC& d;
    LmProgressCallback callback;
    void* user;
    LmProgress* progress;
};

// Histograms and gray samples of `lines` region lines starting at `first` (the region's first pixel).
int32_t analyseLines(Run& run, const unsigned char* first, uint32_t lines, const BlcIDS& source,
                     const BlcIMGDESC& blcDesc) {
    const LmIMGDESC& d = run.d;
    const uint32_t bpp = bytesPerPixel(d);
    const uint64_t bpl = bytesPerLine(d);
    const bool gray = d.colour == kLmColourGray;
    const uint32_t samples = d.regionWidth / run.h.hStep;
    const uint32_t sampledLines = (lines + run.h.vStep - 1) / run.h.vStep;
    int32_t r = CreateHist(first, samples, sampledLines, d.bits, run.h.hStep * bpp, bpl * run.h.vStep, gray, &run.w,
                           run.callback, run.user, run.progress, run.h.interval);
    if (r != 0) return r;
    r = CreateGrayHist(first, samples, sampledLines, d.bits, run.h.hStep * bpp, bpl * run.h.vStep, kGraySaturation,
                       gray, &run.w, run.callback, run.user, run.progress, run.h.interval);
    if (r != 0) return r;
    return ConvertBlcRetCode2LmRetCode(
        BlcCreateGrayHFromImg(run.w.blc, &source, &blcDesc, run.callback, run.user, run.progress));
}

// Reads just the span run of the size check, from the region's first pixel to its last, and sends
// it band by band through analyseLines. The band buffer must hold bandBytes.
int32_t analyseFile(Run& run, const char* path, uint32_t offset, const BlcIMGDESC& blcDesc) {
    const LmIMGDESC& d = run.d;
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -5;
    lm::FileRuns runs{};
    const int32_t size = lm::libRKUnixCheckFileSize2(fd, bytesPerLine(d), d.height, offset, run.h.bandBytes, d.left,
                                                     d.top, d.regionWidth, d.regionHeight, bytesPerPixel(d), &runs);
    if (size < 0) {
        ::close(fd);
        // An unreadable status becomes the file error -5, a short file -6.
        return size == -2 ? -5 : -6;
    }
    const uint64_t bpl = bytesPerLine(d);
    uint64_t at = offset + uint64_t{d.top} * bpl + uint64_t{d.left} * bytesPerPixel(d);
    BlcIDS band{run.h.band, 0, kBlcSourceBand};
    BlcIMGDESC bandDesc = blcDesc;
    // Reading starts at the region's first pixel, so within the band the region lies at 0, 0.
    bandDesc.left = 0;
    bandDesc.top = 0;
    int32_t r = 0;
    auto one = [&](uint64_t bytes, uint32_t lines) -> int32_t {
        if (!lm::readFully(fd, at, run.h.band, bytes)) return -5;
        at += bytes;
        bandDesc.regionHeight = static_cast<uint16_t>(lines);
        return analyseLines(run, run.h.band, lines, band, bandDesc);
    };
    for (uint64_t i = 0; i < runs.spanBands && r == 0; ++i) r = one(run.h.bandBytes, run.h.linesPerBand);
    // The span ends inside its last line, so the line count rounds up: 44 bytes at 20 a line are 3
    // lines.
    if (r == 0 && runs.spanRest) r = one(runs.spanRest, static_cast<uint32_t>((runs.spanRest + bpl - 1) / bpl));
    ::close(fd);
    // Comes before the result is tested, so that a failed or stopped pass resets the offset too.
    BlcResetGMDOffset(run.w.blc);
    if (r != 0) return r;
    return ConvertBlcRetCode2LmRetCode(BlcCreateGrayDimMLFromGMDH(run.w.blc, run.callback, run.user, run.progress));
}

}  // namespace

int32_t CreateHist(const unsigned char* data, uint32_t samples, uint32_t lines, uint32_t bits, uint32_t sampleStep,
                   uint64_t lineStep, bool gray, LmWork* work, LmProgressCallback callback, void* user,
                   LmProgress* progress, uint32_t interval) {
    if (!work) return -1;
    return histogram(data, samples, lines, bits, sampleStep, lineStep, -1, gray, work->countAll, work->sumAll, callback,
                     user, progress, interval);
}

// The same pass as CreateHist, but with a limit, into the near-gray set. A negative limit would
// let all pixels in.
int32_t CreateGrayHist(const unsigned char* data, uint32_t samples, uint32_t lines, uint32_t bits, uint32_t sampleStep,
                       uint64_t lineStep, double limit, bool gray, LmWork* work, LmProgressCallback callback,
                       void* user, LmProgress* progress, uint32_t interval) {
    if (!work) return -1;
    return histogram(data, samples, lines, bits, sampleStep, lineStep, limit, gray, work->countGray, work->sumGray,
                     callback, user, progress, interval);
}

}  // namespace lm2

using namespace lm2;

// Validates the request, then gathers both histograms and the backlight's gray data, and finally
// builds the gray maps from that data. A memory image takes the path of a file's band, with its
// whole region as a single one.
extern "C" int32_t LM2ImageAnalyze(LmInfo* handle, const LmIDS* source, const LmIMGDESC* desc,
                                   LmProgressCallback callback, void* user) {
    if (!validHandle(handle) || !source) return -1;
    // The checks fill in this copy, and the code below uses it in place of the caller's
    // description.
    LmIMGDESC d;
    int32_t r = CheckLmIMGDESC(desc, &d);
    if (r != 0) return r;
    if (ConfirmLmIMGDESC(&d, handle) != 0) return -1;
    if ((r = CheckLmIDS(source, &d)) != 0) return r;
    LmInfoHeader& h = handle->h;
    LmWork& w = *h.work;
    // Pixel levels index the count tables directly, so the image must have the depth and colour
    // the handle was set up for.
    if (d.bits != w.bits || d.colour != h.colour) return -1;
    if (source->type == kLmSourceFile && !h.band) return -2;
    if (!w.blc) return -20;

    BlcIMGDESC blcDesc;
    BlcIDS blcSource;
    if (ConvertDescLM2BLC(&d, &blcDesc) != 0 || ConvertIdsLM2BLC(source, &blcSource, h.band) != 0) return -1;
    BlcSetCallbackInterval(w.blc, h.interval);
    LmProgress progress{0, static_cast<uint32_t>(BlcGetProcCountInCreateGray(w.blc)) + d.regionHeight / h.vStep};
    Run run{h, w, d, callback, user, &progress};

    if (source->type == kLmSourceFile)
        return analyseFile(run, static_cast<const char*>(source->data), source->offset, blcDesc);

    // The products are widened to 64 bits; large images would overflow 32.
    const auto* first = static_cast<const unsigned char*>(source->data) + source->offset +
                        uint64_t{d.top} * bytesPerLine(d) + uint64_t{d.left} * bytesPerPixel(d);
    r = analyseLines(run, first, d.regionHeight, blcSource, blcDesc);
    BlcResetGMDOffset(w.blc);
    if (r != 0) return r;
    return ConvertBlcRetCode2LmRetCode(BlcCreateGrayDimMLFromGMDH(w.blc, callback, user, &progress));
}
