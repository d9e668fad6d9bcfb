/*
 * Runs a weighted kernel over an image that arrives line by line. FLT_Initialize turns the
 * context's resolution record into a kernel and opens a filter. For images taller than the kernel,
 * each line sent is copied into a rotating window of rows, and once the centre row holds an image
 * line, every push makes one output line. Finished lines wait in a second set of buffers, so a
 * caller has to read between sends. The calls that take a FilterInfo do the work, the ones that
 * take a context pass on to them, and status and linesReady carry the latest result.
 */
#include "devices/lld/filters/kernel_filter.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "devices/lld/linepath/linepath_hooks.h"
#include "devices/lld/setup/scan_checks.h"
#include "devices/lld/setup/setup_hooks.h"

namespace {

// Pixels of 1 or 2 bytes hold one sample of 8 or 16 bits; pixels of 3 or 6 bytes hold three.
std::uint32_t channelsOf(std::uint32_t pixelBytes) { return pixelBytes == 1 || pixelBytes == 2 ? 1 : 3; }

// Window row i takes part when it holds an image line.
bool rowValid(const FilterInfo& f, int i) { return f.rowLineNumbers[i] != -1; }

// The window row of the kernel's centre, whose sample an output keeps when the weights that
// fall inside the image sum to 0 or less.
int centreRow(const FilterInfo& f) { return f.halfHeight - 1; }

// Adds up the whole line one weight at a time, then divides pixel by pixel. Image column x sits at
// position x + halfWidth - 1 of a window row, so kernel column j of pixel x reads position x + j.
// For columns near the ends these sums also take in samples outside the line; they are not used,
// as those columns are summed again with their own weights.
template <class T>
void filterLine(FilterInfo& f, T* out) {
    constexpr std::int32_t kTop = sizeof(T) == 1 ? 255 : 65535;
    const std::uint32_t ch = channelsOf(f.pixelBytes);
    const std::uint32_t samples = f.width * ch;
    const int kw = f.kernelWidth, kh = f.kernelHeight;
    // 32 bits are enough: 81 weights of -128 on samples of 65535 come to -679,466,880.
    std::int32_t* sums = f.sums.get();
    std::fill(sums, sums + samples, 0);

    // Interior columns share one weight set: every kernel column lies inside the line.
    std::int32_t divisor = 0;
    for (int i = 0; i < kh; ++i) {
        // Rows outside the image add to neither sums nor divisor, so the interior divisor differs
        // near the top and bottom of the image.
        if (!rowValid(f, i)) continue;
        const T* row = reinterpret_cast<const T*>(f.windowRows[i]);
        for (int j = 0; j < kw; ++j) {
            const std::int32_t w = f.kernel.weight[i][j];
            divisor += w;
            if (w == 0) continue;
            const T* src = row + std::size_t(j) * ch;
            for (std::uint32_t s = 0; s < samples; ++s) sums[s] += w * src[s];
        }
    }
    const T* centre = reinterpret_cast<const T*>(f.windowRows[centreRow(f)]) + std::size_t(f.halfWidth - 1) * ch;
    T* dst = out + std::size_t(f.outputColumnShift) * ch;
    // sum points at the pixel's own first channel, while centre and dst are indexed from the start
    // of the line. The division drops the fraction: a sum of 22 over a divisor of 4 gives 5.
    const auto store = [&](std::uint32_t x, const std::int32_t* sum, std::int32_t div) {
        for (std::uint32_t c = 0; c < ch; ++c) {
            const std::uint32_t s = x * ch + c;
            if (div <= 0) {
                dst[s] = centre[s];
                continue;
            }
            dst[s] = static_cast<T>(std::clamp(sum[c] / div, 0, kTop));
        }
    };

    // Columns whose kernel reaches past either end of the line.
    const std::int64_t firstInterior = f.halfWidth - 1;
    // With 23 columns and a kernel 9 wide, halfWidth is 5 and the interior runs from column 4 to
    // column 18, whose kernel covers columns 14 to 22. On a line narrower than the kernel this
    // value falls below firstInterior and may be negative, hence the signed type; every column
    // then takes the edge path.
    const std::int64_t lastInterior = std::int64_t(f.width) - kw + f.halfWidth - 1;
    for (std::uint32_t x = 0; x < f.width; ++x) {
        if (x >= firstInterior && x <= lastInterior) {
            store(x, sums + std::size_t(x) * ch, divisor);
            continue;
        }
        std::int8_t weights[9][9];
        // Rows without an image line need no test here, because their weights come back as 0.
        const std::int32_t div = kImg_GetDivAndMatrix(&f, static_cast<std::int32_t>(x), weights);
        std::int32_t sum[3] = {};
        for (int i = 0; i < kh; ++i) {
            const T* row = reinterpret_cast<const T*>(f.windowRows[i]);
            for (int j = 0; j < kw; ++j) {
                if (weights[i][j] == 0) continue;
                for (std::uint32_t c = 0; c < ch; ++c) sum[c] += weights[i][j] * row[(x + j) * ch + c];
            }
        }
        store(x, sum, div);
    }
}

}  // namespace

std::int32_t kImg_FilterOpen(FilterInfo* f, std::uint32_t lineBytes, std::uint32_t width, std::uint32_t height,
                             std::uint32_t pixelBytes, const FilterParam* kernel) {
    if (!f || !kernel) return 5;
    // Releases a filter already open in f. The reset that follows also wipes f's own kernel, so
    // the kernel argument must not point into f.
    kImg_FilterClose(f);
    *f = FilterInfo{};
    const int kw = kernel->width, kh = kernel->height;
    if (kw < 1 || kh < 1 || kw > kMaxKernel || kh > kMaxKernel) return 5;
    if (pixelBytes != 1 && pixelBytes != 2 && pixelBytes != 3 && pixelBytes != 6) return 5;
    // Line buffers are indexed with 32-bit positions; the output line must fit one of them.
    if (width == 0 || width > (1u << 24) || lineBytes > width * pixelBytes) return 5;
    // Send, read and close accept only a state with this mark. The reset after a failed allocation
    // clears it again.
    f->magic = kFilterMagic;
    f->lineBytes = lineBytes;
    f->width = width;
    f->height = height;
    f->pixelBytes = pixelBytes;
    f->kernel = *kernel;
    f->kernelWidth = static_cast<std::uint8_t>(kw);
    f->kernelHeight = static_cast<std::uint8_t>(kh);
    for (auto& n : f->rowLineNumbers) n = -1;
    // The halves include the centre: 3 gives 2 and 9 gives 5. Window rows therefore keep halfWidth
    // - 1 pixels of margin to the left of the image.
    f->halfWidth = static_cast<std::uint8_t>((kw + 1) / 2);
    f->halfHeight = static_cast<std::uint8_t>((kh + 1) / 2);
    f->outputColumnShift = static_cast<std::uint8_t>(kw / 2);
    f->newestRow = static_cast<std::uint8_t>(kh - 1);
    f->leftMargin = (f->halfWidth - 1u) * pixelBytes;
    f->paddedWidth = width + f->halfWidth;
    // The kernel reaches up to 9 columns right of a pixel; the 256 spare bytes cover that.
    f->bufferBytes = (f->paddedWidth * pixelBytes + 256) / 4 * 4;
    // One block holds the window rows followed by the output lines, 9 + 5 = 14 buffers for a
    // kernel 9 high. There are halfHeight output slots because the last input line can finish that
    // many lines at once.
    const std::size_t buffers = std::size_t(kh) + f->halfHeight;
    f->buffer.reset(new (std::nothrow) std::uint8_t[buffers * f->bufferBytes]());
    // Left unset, as filterLine clears the sums before each line.
    f->sums.reset(new (std::nothrow) std::int32_t[std::size_t(width) * channelsOf(pixelBytes)]);
    if (!f->buffer || !f->sums) {
        *f = FilterInfo{};
        return 1;
    }
    for (int i = 0; i < kh; ++i) f->windowRows[i] = f->buffer.get() + std::size_t(i) * f->bufferBytes;
    for (int i = 0; i < f->halfHeight; ++i) f->outputLines[i] = f->buffer.get() + std::size_t(kh + i) * f->bufferBytes;
    return 0;
}

std::int32_t kImg_FilterSend(FilterInfo* f, const std::uint8_t* line, std::uint32_t* ready) {
    if (!f || f->magic != kFilterMagic || !line) return 2;
    // An image exactly as high as the kernel also goes this way. Each send uses slot 0 and sets
    // ready to 1, so the line has to be read before the next one is sent.
    if (f->kernelHeight >= f->height) {
        // Too few lines for the kernel: the line passes unfiltered.
        std::memcpy(f->outputLines[0] + f->leftMargin, line, f->lineBytes);
        f->ready = 1;
        if (ready) *ready = f->ready;
        return 0;
    }
    if (f->nextLine == -1) {
        // Every line of the image has been given: nothing more to filter.
        if (ready) *ready = f->ready;
        return 0;
    }
    const bool last = f->nextLine >= static_cast<std::int64_t>(f->height) - 1;
    // The last line is followed by halfHeight - 1 blank rows that move the remaining lines through
    // the centre row, so no output may be waiting by then. The test for room comes before any row
    // is moved; a refused line can be sent again once lines have been read.
    const std::uint32_t pushes = last ? f->halfHeight : 1;
    // Each push may produce one output line; lines not yet read must not be overwritten.
    if (f->ready + pushes > f->halfHeight) return kFilterOutputFull;
    const int kh = f->kernelHeight;
    for (std::uint32_t p = 0; p < pushes; ++p) {
        // Only pointers and line numbers move; the oldest row's buffer is reused for the new line.
        std::uint8_t* oldest = f->windowRows[0];
        for (int i = 0; i + 1 < kh; ++i) {
            f->windowRows[i] = f->windowRows[i + 1];
            f->rowLineNumbers[i] = f->rowLineNumbers[i + 1];
        }
        f->windowRows[f->newestRow] = oldest;
        f->rowLineNumbers[f->newestRow] = f->nextLine;
        // The caller's line belongs to the first push alone. Later pushes add blank rows numbered
        // -1, which carry no weight.
        if (p == 0)
            std::memcpy(oldest + f->leftMargin, line, f->lineBytes);
        else
            std::memset(oldest, 0, f->bufferBytes);
        if (f->nextLine == -1 || f->nextLine >= f->halfHeight - 1) calcFilterInfo(f);
        if (f->nextLine != -1)
            f->nextLine = f->nextLine + 1 >= static_cast<std::int64_t>(f->height) ? -1 : f->nextLine + 1;
    }
    if (ready) *ready = f->ready;
    return 0;
}

// Slots 0 to ready - 1 hold the waiting lines, oldest first, and calcFilterInfo writes to slot
// ready. Moving the emptied buffer to the back keeps that order.
std::int32_t kImg_FilterRead(FilterInfo* f, std::uint8_t* line, std::uint32_t* remaining) {
    if (!f || f->magic != kFilterMagic || !line || f->ready == 0) return 3;
    std::uint8_t* oldest = f->outputLines[0];
    std::memcpy(line, oldest + f->leftMargin, f->lineBytes);
    --f->ready;
    for (int i = 0; i + 1 < f->halfHeight; ++i) f->outputLines[i] = f->outputLines[i + 1];
    f->outputLines[f->halfHeight - 1] = oldest;
    if (remaining) *remaining = f->ready;
    return 0;
}

std::int32_t kImg_FilterClose(FilterInfo* f) {
    if (!f || f->magic != kFilterMagic) return -1;
    // The last status and line count outlive the close; everything else returns to its defaults,
    // which frees the buffers.
    const std::uint32_t status = f->status, ready = f->linesReady;
    *f = FilterInfo{};
    f->status = status;
    f->linesReady = ready;
    return 0;
}

std::int32_t kImg_GetDivAndMatrix(const FilterInfo* f, std::int32_t column, std::int8_t (&weights)[9][9]) {
    std::int32_t divisor = 0;
    for (int i = 0; i < kMaxKernel; ++i)
        for (int j = 0; j < kMaxKernel; ++j) {
            // With halfWidth 2, column 0 maps kernel columns 0, 1 and 2 to image columns -1, 0 and
            // 1, so the first gets weight 0. All 81 entries are written, including those beyond
            // the kernel's size.
            const std::int64_t image = std::int64_t(column) - f->halfWidth + j + 1;
            const bool inside = i < f->kernelHeight && j < f->kernelWidth && rowValid(*f, i) && image >= 0 &&
                                image < std::int64_t(f->width);
            weights[i][j] = inside ? f->kernel.weight[i][j] : 0;
            divisor += weights[i][j];
        }
    return divisor;
}

void calcFilterInfo(FilterInfo* f) {
    std::uint8_t* out = f->outputLines[f->ready];
    // Sizes 1 and 3 have 8-bit samples, 2 and 6 have 16-bit ones. Those stay aligned because line
    // buffers are a multiple of 4 bytes long and margins are whole pixels.
    if (f->pixelBytes == 1 || f->pixelBytes == 3)
        filterLine(*f, out);
    else
        filterLine(*f, reinterpret_cast<std::uint16_t*>(out));
    ++f->ready;
}

std::uint32_t Filter_Initialize(FilterInfo** holder, const FilterParam* kernel, std::uint32_t width,
                                std::uint32_t height, std::uint32_t channels, std::uint32_t bitsPerSample,
                                std::uint32_t lineBytes) {
    if (!holder) return 0x40000000u + 5;
    // The new filter is opened on its own and the one in *holder ended only after that succeeds,
    // so a failure leaves *holder as it was.
    std::unique_ptr<FilterInfo> h(new (std::nothrow) FilterInfo);
    if (!h) return 0x40010000u;
    const std::uint32_t pixelBytes = channels * (bitsPerSample > 8 ? 2 : 1);
    const std::int32_t code = kImg_FilterOpen(h.get(), lineBytes, width, height, pixelBytes, kernel);
    if (code == 1) return 0x40010000u;
    if (code != 0) return 0x40000000u + static_cast<std::uint32_t>(code);
    Filter_Terminate(holder);
    *holder = h.release();
    return 0;
}

std::uint32_t Filter_set_line(FilterInfo* holder, const std::uint8_t* line) {
    if (!holder) return 0x40000000u + 2;
    std::uint32_t ready = 0;
    const std::int32_t code = kImg_FilterSend(holder, line, &ready);
    holder->status = code == 0 ? 0 : 0x40000000u + static_cast<std::uint32_t>(code);
    // A failed send keeps the earlier count, since the waiting lines are still there.
    if (code == 0) holder->linesReady = ready;
    return holder->status;
}

std::uint32_t Filter_get_line(FilterInfo* holder, std::uint8_t* line) {
    // The magic and the empty case are tested before the read, which would report both as 3; here
    // an empty filter is a normal 0.
    if (!holder || holder->magic != kFilterMagic) return 0x40000000u + 2;
    if (holder->ready == 0) return 0;
    std::uint32_t remaining = 0;
    if (const std::int32_t code = kImg_FilterRead(holder, line, &remaining)) return 0x40000000u + code;
    holder->linesReady = remaining;
    return 1;
}

void Filter_Terminate(FilterInfo** holder) {
    if (!holder || !*holder) return;
    // The buffers go with the object even if the close below refuses its magic.
    std::unique_ptr<FilterInfo> owned(*holder);
    *holder = nullptr;
    kImg_FilterClose(owned.get());
}

void Filter_Terminate(LLDOwned<FilterInfo>& holder) {
    FilterInfo* p = holder.release();
    Filter_Terminate(&p);
}

// Null is accepted, as Filter_Terminate returns at once for it.
void LLDPartDeleter::operator()(FilterInfo* p) const noexcept { Filter_Terminate(&p); }

std::uint16_t FLT_Initialize(LLDContext* c) {
    if (!c || !c->scanParameter || !c->requestedParameter || !c->modeFlags)
        return CreateDetailErrorCode(kClassArgument, 31);
    const ResolutionInfo_struct& r = c->selectedResolution;
    // The parameter record holds at most 9 × 9 weights.
    if (!r.kernel || r.kernelRows < 1 || r.kernelColumns < 1 || r.kernelRows > 9 || r.kernelColumns > 9)
        return CreateDetailErrorCode(kClassArgument, 31);
    FilterParam& k = c->lineFilterParameters;
    k = FilterParam{};
    k.width = static_cast<std::uint8_t>(r.kernelColumns);
    k.height = static_cast<std::uint8_t>(r.kernelRows);
    // The record's weights lie row after row, and the low byte is taken as signed: 0x101 becomes 1
    // and 0xFF becomes -1. The range test above has to come first, as it bounds both the narrowing
    // casts and these indices.
    for (std::uint32_t i = 0; i < r.kernelRows; ++i)
        for (std::uint32_t j = 0; j < r.kernelColumns; ++j)
            k.weight[i][j] = static_cast<std::int8_t>(r.kernel[i * r.kernelColumns + j] & 0xFF);

    const SCANPARAMETER& sent = *c->scanParameter;
    const SCANPARAMETER& asked = *c->requestedParameter;
    const LLDModeFlags& flags = *c->modeFlags;
    const bool scans48 = flags.infraredGrey.load() != 0;
    const std::uint8_t outBits = scans48 ? asked.bitsPerPixel : sent.bitsPerPixel;
    // 24 bits per pixel become 3 channels of 8 bits and 48 become 3 of 16. With expand16 set, 8
    // and 24 are filtered as 16-bit samples.
    const std::uint32_t channels = outBits == 1 || outBits == 8 || outBits == 16 ? 1 : 3;
    std::uint32_t bits = outBits / channels;
    if (!scans48 && flags.expand16.load() && (sent.bitsPerPixel == 8 || sent.bitsPerPixel == 24)) bits *= 2;
    bool refused = false;
    const std::uint32_t width = LLD_CalOriginalWidth_PXL(c, &refused);
    const std::uint32_t lines = CalDWORDToScanResFromBaseRes(c, sent.height, sent.yResolution, &refused);
    if (refused) return CreateDetailErrorCode(kClassArgument, 31);
    // The product is taken in 64 bits before the division: 100 pixels of 3 × 8 bits give 300
    // bytes.
    const std::uint32_t lineBytes = static_cast<std::uint32_t>(std::uint64_t{width} * channels * bits / 8);

    FilterInfo* holder = nullptr;
    const std::uint32_t status = Filter_Initialize(&holder, &k, width, lines, channels, bits, lineBytes);
    if (status == 0x40010000u) return CreateDetailErrorCode(kClassMemory, 12);
    if (status != 0) return CreateDetailErrorCode(kClassArgument, 31);
    // A filter from an earlier set-up is replaced only here, after the new one has opened. It
    // keeps its own copy of the kernel.
    c->lineFilter.reset(holder);
    return 0;
}

// Without a filter, reading reports that no line is waiting, while sending below is an error.
std::uint32_t Filter_get_line(LLDContext* c, std::uint8_t* buffer) {
    if (!c || !c->lineFilter) return 0;
    return Filter_get_line(c->lineFilter.get(), buffer);
}

std::uint32_t Filter_set_line(LLDContext* c, const std::uint8_t* line) {
    if (!c || !c->lineFilter) return 0x40000000u + 2;
    return Filter_set_line(c->lineFilter.get(), line);
}

void FLT_End(LLDContext* c) {
    if (c) Filter_Terminate(c->lineFilter);
}
