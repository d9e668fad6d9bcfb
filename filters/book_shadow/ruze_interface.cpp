// The book-shadow plug-in's operations: argument checks, states, the reduction of the analysed
// image and the routing of each call to its generation.
#include <algorithm>
#include <bit>
#include <cstring>
#include <new>

#include "filters/book_shadow/ruze_context.h"

namespace ruze {

// The nothrow form turns a failed allocation into a null pointer, which the callers answer with a
// result code. The exported functions are noexcept, so an exception leaving them would end the
// process.
tagRUZE_INFODATA* newContext() noexcept { return new (std::nothrow) tagRUZE_INFODATA(); }

void deleteContext(tagRUZE_INFODATA* context) noexcept { delete context; }

// Narrows the container in two steps, first to the module's block, then to the sub-block for the
// device key, and reads the parameters from that. The first step that fails ends the search with
// its own code, and the context is handed on only in the last step.
std::int32_t RuZE_ReadParameter(tagRUZE_INFODATA& context, void* container, std::uint32_t length, const char* key) {
    IPPBlockRef whole{static_cast<std::uint8_t*>(container), length}, module, sub;
    if (const std::int32_t r = SearchModuleBlock(&module, &whole, ipp::kModuleBookShadow); r != 0) return r;
    if (const std::int32_t r = SearchProductSubBlock(&sub, &module, key, kParameterSubId); r != 0) return r;
    return RuZE_GetParameter(&context.parameter, &sub);
}

namespace {

bool toneTableValid(const tagRUZE_GAMMA_INFO* g, std::uint16_t samples) {
    // The channel count must equal the image's sample count: a single-channel table is refused for
    // a three-sample image, and the reverse. A null record fails here, so callers need no check of
    // their own.
    return g && (g->size == 256 || g->size == 65536) && (g->kind == 1 || g->kind == 2) &&
           (g->channels == 1 || g->channels == 3) && g->channels == samples;
}

// Bytes a line of the record needs; the caller's distance between lines must hold them.
std::uint64_t lineNeed(const tagRUZE_IMAGE_INFO& i) { return std::uint64_t{i.width} * i.samples * i.depth / 8; }

// Size, samples, bits and resolutions of an image or band record.
std::int32_t checkRecord(const tagRUZE_IMAGE_INFO& i, std::uint32_t resolution) {
    // The order of the tests decides which code a record with several faults returns.
    if (i.width == 0) return kRuZEBadWidth;
    if (i.height == 0) return kRuZEBadHeight;
    // The parameter's resolution is a lower limit here. Finer images are accepted, coarser ones
    // are not.
    if (i.resolution_x < resolution) return kRuZEBadResolutionX;
    if (i.resolution_y < resolution) return kRuZEBadResolutionY;
    if (i.samples != 1 && i.samples != 3) return kRuZEBadSamples;
    if (i.depth != 8 && i.depth != 16) return kRuZEBadBits;
    // This comes last because the need is worked out from samples and depth, which must be valid
    // by now. A line of 100 pixels with 3 samples of 16 bits needs 600 bytes; a larger distance is
    // allowed as padding.
    if (i.lineBytes < lineNeed(i)) return kRuZEBadWidth;
    return kRuZESuccess;
}

}  // namespace

// Checks everything an analysis reads before any pixel is touched. Pointers are tested before the
// fields behind them, and the first failure decides the code returned.
std::int32_t Check_Arguments(const void* image, const tagRUZE_IMAGE_INFO* info, const tagRUZE_INFODATA& context,
                             const void* gamma, const tagRUZE_GAMMA_INFO* gammaInfo, std::uint16_t level,
                             const tagRUZE_AREA_INFO* area, bool exactResolution) {
    if (!image || !info) return kRuZEBadArgument;
    if (info->width == 0) return kRuZEBadWidth;
    if (info->height == 0) return kRuZEBadHeight;
    // An analysis works on a whole image, so a record that starts at a later line, as a band of a
    // correction may, is refused.
    if (info->firstLine != 0 || info->zero != 0) return kRuZEBadArgument;
    const std::uint32_t R = context.parameter.resolution;
    // Callers that cannot reduce the image ask for this: both resolutions must then equal the
    // parameter's, not merely reach it.
    if (exactResolution) {
        if (info->resolution_x != R) return kRuZEBadResolutionX;
        if (info->resolution_y != info->resolution_x) return kRuZEBadResolutionY;
    }
    if (info->resolution_x < R) return kRuZEBadResolutionX;
    if (info->resolution_y < R) return kRuZEBadResolutionY;
    if (info->samples != 1 && info->samples != 3) return kRuZEBadSamples;
    if (info->depth != 8 && info->depth != 16) return kRuZEBadBits;
    // Lines shorter than their pixels would be read past their end.
    if (info->lineBytes < lineNeed(*info)) return kRuZEBadWidth;
    if (!gamma) return kRuZEBadArgument;
    if (!toneTableValid(gammaInfo, info->samples)) return kRuZEBadToneTable;
    if (level > 2) return kRuZEBadArgument;
    if (!area) return kRuZEBadArgument;
    return kRuZESuccess;
}

// The state is tested before the arguments, so a call out of order is reported as such even when
// its pointers are null. The slanted state passes only when slantedToo is set.
std::int32_t CheckCorrectionArguments(const tagRUZE_INFODATA& context, bool slantedToo, const tagRUZE_IMAGE_INFO* image,
                                      const void* destination, const void* source, const tagRUZE_IMAGE_INFO* band,
                                      const void* gamma, const tagRUZE_GAMMA_INFO* gammaInfo) {
    if (context.state != kAnalysed && !(slantedToo && context.state == kSlantedCorrection)) return kRuZEOutOfOrder;
    const std::uint32_t R = context.parameter.resolution;
    if (!image) return kRuZEBadArgument;
    if (const std::int32_t r = checkRecord(*image, R); r != 0) return r;
    if (!destination || !source) return kRuZEBadArgument;
    if (!band) return kRuZEBadArgument;
    // The whole image's record and the band's go through the same limits, each after its own null
    // test. The tone table is matched to the band's samples, since the band describes the pixels
    // being converted.
    if (const std::int32_t r = checkRecord(*band, R); r != 0) return r;
    if (!gamma) return kRuZEBadArgument;
    if (!toneTableValid(gammaInfo, band->samples)) return kRuZEBadToneTable;
    return kRuZESuccess;
}

void CopyBand(const tagRUZE_IMAGE_INFO& band, void* destination, const void* source) {
    if (destination == source) return;
    // Whole line distances are copied, padding included, and memmove allows the two buffers to
    // overlap. The product is formed in size_t so that a large band does not overflow 32 bits.
    std::memmove(destination, source, std::size_t{band.lineBytes} * band.height);
}

// Finds the largest power of two by which the resolution can be multiplied without passing the
// image's. For 75 in 600 the loop runs through 75, 150, 300 and 600 and leaves k at 16, so the
// window is 8; for 75 in 500 it is 4.
std::uint32_t calc_SubSamplingWindow(std::uint32_t resolution, std::uint32_t imageResolution) {
    std::uint64_t k = 1, running = resolution;
    // Doubling zero would never pass the limit, so the test for zero is what ends the loop for a
    // resolution of 0. The 64-bit values keep the doubling from wrapping near the top of 32 bits.
    while (running != 0 && running <= imageResolution) {
        k *= 2;
        running *= 2;
    }
    // An image below the resolution (refused before a reduction) still gets a window of one.
    return static_cast<std::uint32_t>(std::max<std::uint64_t>(k / 2, 1));
}

namespace {

// The first input position of each reduced position: the first i with i × R not below j × Rin,
// never before the end of the previous window.
std::vector<std::uint32_t> windowStarts(std::uint32_t count, std::uint32_t R, std::uint32_t Rin, std::uint32_t k) {
    // Comparing pos × R with j × Rin in 64-bit integers avoids fractions and the drift of adding
    // up a rounded step. With R = 75, Rin = 200 and k = 2 the starts are 0, 3, 6 and 8.
    std::vector<std::uint32_t> starts(count);
    std::uint64_t pos = 0;
    for (std::uint32_t j = 0; j < count; ++j) {
        while (pos * R < std::uint64_t{j} * Rin) ++pos;
        starts[j] = static_cast<std::uint32_t>(pos);
        // Moving past the window just placed keeps windows from sharing input. Positions between
        // the end of one window and the next start are not read at all.
        pos += k;
    }
    return starts;
}

// Per reduced line: the window's input lines summed down each column first (one pass over the
// lines, which the compiler vectorises), then the columns of each window summed across.
template <class Sample, class Acc>
bool reduceLines(const std::uint8_t* pixels, const tagRUZE_IMAGE_INFO& in, const std::vector<std::uint32_t>& columns,
                 const std::vector<std::uint32_t>& lines, std::uint32_t kx, std::uint32_t ky, std::uint32_t outLines,
                 ReducedImage& out) {
    const std::uint32_t S = in.samples, W2 = out.info.width;
    const std::size_t n = std::size_t{in.width} * S;
    // Both windows are powers of two, so the mean is a shift: up by 8 for 8-bit samples (the 16-bit
    // scale), down by the window's size.
    const int up = sizeof(Sample) == 1 ? 8 : 0;
    // For a window of 4 by 2 the shift down is 2 + 1 = 3. Eight 8-bit samples of 200 sum to 1600,
    // times 256 is 409600, and shifted down by 3 that is 51200, or 200 × 256.
    const int down = std::countr_zero(kx) + std::countr_zero(ky);
    std::unique_ptr<Acc[]> acc(new (std::nothrow) Acc[n]);
    if (!acc) return false;
    for (std::uint32_t r = 0; r < outLines; ++r) {
        const auto* first = reinterpret_cast<const Sample*>(pixels + std::size_t{lines[r]} * in.lineBytes);
        // The first line is assigned, not added, which is what clears the sums of the previous
        // window. The array is allocated without initial values and relies on this.
        for (std::size_t i = 0; i < n; ++i) acc[i] = first[i];
        for (std::uint32_t dy = 1; dy < ky; ++dy) {
            const auto* line = reinterpret_cast<const Sample*>(pixels + std::size_t{lines[r] + dy} * in.lineBytes);
            for (std::size_t i = 0; i < n; ++i) acc[i] += line[i];
        }
        std::uint16_t* o = out.pixels.get() + std::size_t{r} * W2 * S;
        for (std::uint32_t j = 0; j < W2; ++j) {
            // The sum is formed in 64 bits so that a start near the top of the 32-bit range cannot
            // wrap and pass as inside. Deciding this once per window keeps the clamp out of the
            // common inner loop.
            const bool inside = std::uint64_t{columns[j]} + kx <= in.width;
            for (std::uint32_t c = 0; c < S; ++c) {
                std::uint64_t sum = 0;
                if (inside) {
                    const Acc* a = &acc[std::size_t{columns[j]} * S + c];
                    // Samples of one pixel lie side by side, so stepping by S stays within one
                    // colour.
                    for (std::uint32_t dx = 0; dx < kx; ++dx) sum += a[std::size_t{dx} * S];
                } else {
                    // The last window of a line stops at the line's last column.
                    for (std::uint32_t dx = 0; dx < kx; ++dx)
                        sum += acc[std::size_t{std::min(columns[j] + dx, in.width - 1)} * S + c];
                }
                // The shift up comes before the shift down so that the fraction of an 8-bit mean
                // survives in the low byte. The result fits 16 bits: the largest 8-bit mean gives
                // 255 × 256 = 65280.
                o[std::size_t{j} * S + c] = static_cast<std::uint16_t>((sum << up) >> down);
            }
        }
    }
    return true;
}

}  // namespace

// Shrinks an image to R in both directions, with window sizes and positions found separately for
// columns and lines, since the two resolutions may differ. A false result means that memory ran
// out.
bool ReduceImage(const void* pixels, const tagRUZE_IMAGE_INFO& in, std::uint32_t R, ReducedImage& out) {
    const std::uint32_t kx = calc_SubSamplingWindow(R, in.resolution_x);
    const std::uint32_t ky = calc_SubSamplingWindow(R, in.resolution_y);
    // The size is rounded down: 1000 columns at 600 reduced to 75 give 125. The product is taken
    // in 64 bits before the division.
    const auto W2 = static_cast<std::uint32_t>(std::uint64_t{R} * in.width / in.resolution_x);
    // Lines are counted from the Y resolution they are stepped by.
    const auto H2 = static_cast<std::uint32_t>(std::uint64_t{R} * in.height / in.resolution_y);
    // The reduced record is packed, two bytes a sample with no padding, and holds 16-bit samples
    // whatever the input depth was. reduceLines relies on this packing when it places each output
    // line.
    out.info = tagRUZE_IMAGE_INFO{W2, W2 * in.samples * 2u, H2, R, R, 0, 0, in.samples, 16};
    // The empty parentheses set the buffer to zero, so a line that is not produced below reads as
    // 0 rather than as leftover memory.
    out.pixels.reset(new (std::nothrow) std::uint16_t[std::size_t{W2} * H2 * in.samples]());
    if (!out.pixels) return false;
    const std::vector<std::uint32_t> columns = windowStarts(W2, R, in.resolution_x, kx);
    const std::vector<std::uint32_t> lines = windowStarts(H2, R, in.resolution_y, ky);
    // Counts the leading lines whose windows lie fully inside the image. reduceLines clamps
    // columns at the right edge but not lines at the bottom, so this count is what keeps it from
    // reading past the last line.
    std::uint32_t made = 0;
    while (made < H2 && std::uint64_t{lines[made]} + ky <= in.height) ++made;
    const auto* bytes = static_cast<const std::uint8_t*>(pixels);
    // Column sums of 16 bits hold 257 lines of 8-bit samples, of 32 bits 65537 lines of 16-bit ones.
    if (in.depth == 8 && ky <= 257)
        return reduceLines<std::uint8_t, std::uint16_t>(bytes, in, columns, lines, kx, ky, made, out);
    // The limit is exact: 65537 × 65535 = 4294967295, the largest 32-bit value. Taller windows
    // need 64-bit sums, at the cost of speed.
    if (ky > 65537) {
        return in.depth == 8 ? reduceLines<std::uint8_t, std::uint64_t>(bytes, in, columns, lines, kx, ky, made, out)
                             : reduceLines<std::uint16_t, std::uint64_t>(bytes, in, columns, lines, kx, ky, made, out);
    }
    return in.depth == 8 ? reduceLines<std::uint8_t, std::uint32_t>(bytes, in, columns, lines, kx, ky, made, out)
                         : reduceLines<std::uint16_t, std::uint32_t>(bytes, in, columns, lines, kx, ky, made, out);
}

namespace {

std::int32_t analyseGeneration1(const void* image, const tagRUZE_IMAGE_INFO* info, const void* gamma,
                                const tagRUZE_GAMMA_INFO* gammaInfo, std::uint16_t level, tagRUZE_AREA_INFO* area,
                                tagRUZE_INFODATA& c) {
    if (const std::int32_t r = Check_Arguments(image, info, c, gamma, gammaInfo, level, area); r != 0) return r;
    const std::uint32_t R = c.parameter.resolution;
    // Declared at this level because the pixel pointer and the record chosen below may refer into
    // it until the function ends.
    ReducedImage reduced;
    // An image already at R in both directions is analysed in the caller's buffer, without a copy
    // and at its own depth. Otherwise the analysis sees the 16-bit reduction.
    const bool asItIs = info->resolution_x == R && info->resolution_y == R;
    if (!asItIs && !ReduceImage(image, *info, R, reduced)) return kRuZENoMemory;
    const void* pixels = asItIs ? image : static_cast<const void*>(reduced.pixels.get());
    const tagRUZE_IMAGE_INFO& analysed = asItIs ? *info : reduced.info;
    const tagRUZE_OPERATIONS2 whole{0, 0, analysed.width, analysed.height};

    std::int32_t r = RuZE_Analyze_07(pixels, &analysed, gamma, gammaInfo, level, area, &c, whole);
    if (r == 0) {
        tagRUZE_DATA& d = c.data;
        if (c.parameter.slantedBook == 1) {
            // The slanted analysis follows the plain one on the same pixels and context. These
            // three records only give it somewhere to write; they are dropped on return.
            tagRUZE_ANALYZE_INFO room{}, first{}, second{};
            r = RuZE_Diagonal_Analyze_07(pixels, &analysed, gamma, gammaInfo, level, area, &c, whole, &room, &first,
                                         &second);
        } else if (c.parameter.lightArea[0] == 1 && d.way == 3 && (d.row_ranges.flags & kFoundLight)) {
            // The centre is the peak of the row table between the gutter's inner end and inner
            // start. It marks where the scaling towards the light band begins, so it must be found
            // before the table is changed.
            const std::int32_t centre =
                search_center_point(d.row_ranges.gutterInnerEnd, d.row_ranges.gutterInnerStart, d.row_gutter_table);
            AdjustCenterCorrectionValue(d, d.row_ranges.gutterStart, d.row_ranges.gutterEnd,
                                        tagRANGE{d.row_ranges.lightStart, d.row_ranges.lightEnd}, centre, level,
                                        c.parameter);
        }
    }
    // The limit on large gains comes last because the steps above still change the tables. After a
    // failure the tables are left as they stand.
    if (r == 0) check_correction_table(c.data);
    // The state advances whatever r holds once the analysis has started. Refused arguments and a
    // failed reduction return earlier and leave the state as it was.
    c.state = kAnalysed;
    return r;
}

}  // namespace

}  // namespace ruze

using namespace ruze;

extern "C" {

// Creates a context, reads the device's parameters into it and hands it out through handle. Only a
// successful call leaves a non-null handle, so a caller has nothing to release after a failure.
// The unnamed byte array is not used.
std::int32_t RuZE_Initialize(void* param, std::uint32_t paramSize, const char* deviceName, std::uint8_t*,
                             tagRUZE_AREA_INFO* area, void** handle) noexcept {
    if (!handle) return kRuZEBadArgument;
    *handle = nullptr;
    tagRUZE_INFODATA* c = newContext();
    if (!c) return kRuZENoMemory;
    *handle = c;
    std::int32_t r = kRuZESuccess;
    if (!param || paramSize == 0 || !deviceName || !area) r = kRuZEBadArgument;
    if (r == 0) r = RuZE_ReadParameter(*c, param, paramSize, deviceName);
    // Missing arguments and unreadable parameters both end here. The context is freed and the
    // handle, already set above, goes back to null so that it does not dangle.
    if (r != 0) {
        deleteContext(c);
        *handle = nullptr;
        return r;
    }
    // The working data is reset as a whole, so the axes and the table flag have to be set after
    // this line. The parameters just read sit outside it and are kept.
    c->data = tagRUZE_DATA();
    c->data.column_ranges.axis = kAxisColumns;
    c->data.row_ranges.axis = kAxisLines;
    *area = tagRUZE_AREA_INFO{};
    c->data.recalc_tables = 1;
    c->state = kInitialised;
    return kRuZESuccess;
}

std::int32_t RuZE_Analyze(const void* image, const tagRUZE_IMAGE_INFO* info, const void* gamma,
                          const tagRUZE_GAMMA_INFO* gammaInfo, std::uint16_t level, std::uint8_t*,
                          tagRUZE_AREA_INFO* area, void* handle) noexcept {
    auto* c = static_cast<tagRUZE_INFODATA*>(handle);
    if (!c) return kRuZEBadArgument;
    // Generation 0 receives the caller's image directly, while the other path may reduce it first.
    // Here too the gains are limited only after success, but the state becomes kAnalysed either
    // way.
    if (c->parameter.generation == 0) {
        const std::int32_t r = RuZE_Analyze_06(image, info, gamma, gammaInfo, level, area, c);
        if (r == 0) check_correction_table(c->data);
        c->state = kAnalysed;
        return r;
    }
    return analyseGeneration1(image, info, gamma, gammaInfo, level, area, *c);
}

std::int32_t RuZE_Correction(const tagRUZE_IMAGE_INFO* image, void* destination, const void* source,
                             const tagRUZE_IMAGE_INFO* band, const void* gamma, const tagRUZE_GAMMA_INFO* gammaInfo,
                             std::uint8_t*, void* handle) noexcept {
    auto* c = static_cast<tagRUZE_INFODATA*>(handle);
    if (!c) return kRuZEBadArgument;
    if (c->parameter.generation == 0) return RuZE_Correction_06(image, destination, source, band, gamma, gammaInfo, c);
    // The diagonal flag in the context's data, not an argument of the call, selects the slanted
    // path, so all bands of one image follow the same route.
    if (!c->data.diagonal) return RuZE_Correction_07(image, destination, source, band, gamma, gammaInfo, c);
    const std::int32_t r = RuZE_Diagonal_Correction_07(image, destination, source, band, gamma, gammaInfo, c);
    // The band that reaches the image's last line ends the pass: with 1000 lines, a band of 100
    // starting at 900. The state then returns to kAnalysed so that another pass can begin,
    // whatever the result was. Both records are tested because the call above may have refused a
    // null one, and the sum is 64 bits wide so it cannot wrap.
    if (image && band && std::uint64_t{band->firstLine} + band->height == image->height) c->state = kAnalysed;
    return r;
}

void RuZE_Terminate(std::uint8_t*, void* handle) noexcept {
    auto* c = static_cast<tagRUZE_INFODATA*>(handle);
    if (!c) return;
    // The generation is tested as in the analysis and the correction, so a context is released by
    // the same generation that worked on it. A null handle is ignored above.
    if (c->parameter.generation == 0)
        RuZE_Terminate_06(c);
    else
        RuZE_Terminate_07(c);
}

// Answers 1 or 0 instead of a result code, and needs no handle: it reads the parameters into a
// scratch context that is freed on every path. The attribute keeps the symbol exported when the
// library is built with hidden visibility.
__attribute__((visibility("default"))) std::int32_t RuZE_GetAPIVersion(void* param, std::uint32_t paramSize,
                                                                       const char* deviceName,
                                                                       std::uint32_t* apiVersion) noexcept {
    tagRUZE_INFODATA* scratch = newContext();
    if (!scratch || !apiVersion) {
        // The scratch pointer may be null here, which delete accepts, so one branch serves both a
        // failed allocation and a missing output pointer.
        deleteContext(scratch);
        return 0;
    }
    *apiVersion = 65535;
    std::int32_t answer = 0;
    // The tests run from left to right, so the container is read only when all three arguments are
    // present. On any failure the caller sees 65535 together with the answer 0.
    if (param && paramSize != 0 && deviceName && RuZE_ReadParameter(*scratch, param, paramSize, deviceName) == 0) {
        *apiVersion = scratch->parameter.apiVersion;
        answer = 1;
    }
    deleteContext(scratch);
    return answer;
}

}  // extern "C"
