/*
 * Corrects book pages with an analysis made once on a small preview. pRuZE_Initialzie reduces the
 * preview when needed, has the plug-in analyse it and stores a RuZEWork in the caller's slot; the
 * area and handle in that work carry the result into each later correction. pRuZE_Update points
 * the same analysis at another image, after which lines go in through pRuZE_set_line and out
 * through pRuZE_get_line, or singly through pRuZE_Set_and_Get_line. pRuZE_Terminate must come
 * last, as it closes the plug-in's handle and frees the work.
 */
#include "scan_module/adapters/ruze_adapter.h"

#include <cstring>

#include "filters/book_shadow/ruze_filter.h"
#include "filters/crop_geometry/zoom/zoom_filter.h"
#include "scan_module/adapters/adapter_common.h"
#include "scan_module/chain/stage_filters.h"

namespace {

constexpr std::int32_t kAnalysisResolution = 75;

// State of one stage between calls. The band buffer serves for both filling and draining:
// bandCount counts lines going in, nextReady runs up to ready as corrected lines are taken out.
struct RuZEWork {
    std::int32_t bandLine;  // the running line index of the one-line form
    tagRUZE_IMAGE_INFO image;
    tagRUZE_IMAGE_INFO band;
    std::uint8_t area[kRuZEAreaBytes];
    tagRUZE_AREA_INFO analysis;  // the plug-in writes all 13 words of it
    void* handle;
    tagRUZE_GAMMA_INFO gammaInfo;
    SmBlock gamma;
    void* interface;
    std::int32_t bandSize;
    std::int32_t bandCount;  // lines in the current band
    std::int32_t totalLines;
    std::int32_t lineBytes;
    std::int32_t ready;
    std::int32_t nextReady;
    SmBlock bandBuffer;
    // Once set by a failed band, it is the answer of both banded calls until makeBand clears it.
    std::int32_t error;
    std::int32_t linesIn;
};

// Marks a plug-in code as coming from this module; 17 becomes 0x08000011.
std::int32_t composed(std::int32_t r) { return SMPlugInError(kSMModuleRuZE, r); }

tagRUZE_IMAGE_INFO imageRecord(std::int32_t width, std::int32_t lineBytes, std::int32_t height, std::int32_t rx,
                               std::int32_t ry, std::int32_t samples, std::int32_t depth) {
    return tagRUZE_IMAGE_INFO{static_cast<std::uint32_t>(width),
                              static_cast<std::uint32_t>(lineBytes),
                              static_cast<std::uint32_t>(height),
                              static_cast<std::uint32_t>(rx),
                              static_cast<std::uint32_t>(ry),
                              0,
                              0,
                              static_cast<std::uint16_t>(samples),
                              static_cast<std::uint16_t>(depth)};
}

// Image and band records, gamma record and table for an image; false when the table cannot be made.
bool target(RuZEWork* w, std::int32_t width, std::int32_t height, std::int32_t lineBytes, std::int32_t rx,
            std::int32_t ry, double gamma, std::int32_t samples, std::int32_t depth) {
    w->image = imageRecord(width, lineBytes, height, rx, ry, samples, depth);
    // The band shares the width, line size and resolution of the image. Its height of 1 is a start
    // value; both correction forms set height and firstLine again before each call.
    w->band = w->image;
    w->band.height = 1;
    const bool sixteen = depth == 16;
    // A depth of 16 gives kind 2 with 65536 entries, any other depth kind 1 with 256.
    w->gammaInfo = tagRUZE_GAMMA_INFO{sixteen ? 2u : 1u, sixteen ? 65536u : 256u, static_cast<std::uint32_t>(samples)};
    w->gamma = CreateGamma(static_cast<std::int32_t>(w->gammaInfo.size), static_cast<std::int32_t>(w->gammaInfo.size),
                           0, samples, gamma);
    return w->gamma != nullptr;
}

// The band: `lines` lines of `lineBytes`; counters back to the start of the image.
bool makeBand(RuZEWork* w, std::int32_t lines, std::int32_t totalLines, std::int32_t lineBytes) {
    // A band of zero or fewer lines counts as one line, so the buffer can take at least the line
    // that completes it.
    w->bandSize = lines > 0 ? lines : 1;
    w->totalLines = totalLines;
    w->lineBytes = lineBytes;
    // Clearing error here lets a stage that failed work again after pRuZE_Update. A partly filled
    // band is dropped.
    w->bandCount = w->ready = w->nextReady = w->linesIn = w->bandLine = w->error = 0;
    // Widened before multiplying, so that a tall band of long lines doesn't overflow 32 bits.
    const std::uint64_t bytes = static_cast<std::uint64_t>(w->bandSize) * static_cast<std::uint64_t>(lineBytes);
    // A line size of zero or less leaves the block empty, which callers report as a memory error.
    w->bandBuffer = lineBytes > 0 ? SmAllocate(bytes) : SmBlock();
    return w->bandBuffer != nullptr;
}

std::int32_t bitsPerPixel(const smBITMAP_5& b) { return b.samples == 3 ? 3 * b.depth : b.depth; }

}  // namespace

// Sends every source line to the zoom and takes reduced lines out as they become ready. The
// caller's copy is filled only on success; on any failure it stays empty.
std::int32_t MakePreviewBitmap(PlugInInfo* zoom, smBITMAP_5* bitmap, std::unique_ptr<smBITMAP_5>* copy) {
    if (copy) copy->reset();
    if (!bitmap || !copy) return kRuZEPreviewNoMemory;
    // A preview below 75 dpi (the 67-dpi ones) is used at its own size, as a 100-dpi one is.
    std::int32_t factor = bitmap->resolution_x / kAnalysisResolution;
    // 67 / 75 is 0 in integers, and the divisions below need at least 1.
    if (factor <= 0) factor = 1;
    // The horizontal resolution alone sets the factor for both directions. At 300 dpi it is 4, so
    // 40 x 30 becomes 10 x 7, the remainder being dropped.
    const std::int32_t width = bitmap->width / factor, height = bitmap->height / factor;
    auto reduced = std::make_unique<smBITMAP_5>();
    if (const std::int32_t r =
            reduced->CreateSMBitmap(0, 4, width, height, bitmap->samples, bitmap->depth, bitmap->resolution_x / factor,
                                    bitmap->resolution_y / factor, "");
        r != 0)
        return r;
    reduced->Reset();
    auto open = SMOperation<ZoomOpenFn>(zoom, kZoomOpOpen);
    auto send = SMOperation<ZoomSendFn>(zoom, kZoomOpSend);
    auto read = SMOperation<ZoomReadFn>(zoom, kZoomOpRead);
    auto close = SMOperation<ZoomCloseFn>(zoom, kZoomOpClose);
    // All four operations are looked up before the zoom is opened, so no handle is left without a
    // way to close it.
    if (!open || !send || !read || !close) return -1;
    void* handle = nullptr;
    if (const std::int32_t r = open(&handle, width, height, bitmap->width, bitmap->height, bitsPerPixel(*bitmap));
        r != 0) {
        close(&handle);
        return r;
    }
    bitmap->Reset();
    std::int32_t written = 0, r = 0;
    for (std::int32_t y = 0; y < bitmap->height && r == 0; ++y) {
        std::int32_t ready = 0;
        const std::uint8_t* line = SMBitmapNextReadLine(*bitmap);
        // Checked before the line is used, so a failed read never reaches the zoom.
        if (bitmap->error != 0) {
            r = bitmap->error;
            break;
        }
        r = send(handle, line, &ready);
        // The copy holds `height` lines whatever the zoom claims to have ready.
        while (r == 0 && ready > 0 && written < height) {
            // The read gets ready again, so one source line may yield several output lines or
            // none.
            r = read(handle, SMBitmapNextWriteLine(*reduced), &ready);
            ++written;
        }
    }
    close(&handle);
    bitmap->Reset();
    if (r != 0) return r;
    reduced->Reset();
    *copy = std::move(reduced);
    return 0;
}

std::int32_t pRuZE_Initialzie(PlugInInfo* ruze, PlugInInfo* zoom, void** slot, std::int32_t level, smBITMAP_5* preview,
                              void* param_buffer, double gamma, std::int32_t param_size, const char* param_deviceName) {
    // Emptied first, so that every failure below leaves the caller with a null work.
    SMStoreWork(slot, nullptr);
    if (!ruze || !preview) return composed(-1);
    std::unique_ptr<smBITMAP_5> copy;
    // Both directions must be exactly 75. A 100 x 67 dpi preview therefore goes through the zoom
    // too, with a factor of 1.
    if (preview->resolution_x != kAnalysisResolution || preview->resolution_y != kAnalysisResolution) {
        if (const std::int32_t r = MakePreviewBitmap(zoom, preview, &copy); r != 0) return r;
    }
    // Refers into copy when there is one, so copy must live until the analysis is done.
    smBITMAP_5& analysed = copy ? *copy : *preview;
    if (!analysed.GetBitmapPointer()) return composed(-1);

    auto* w = SMNewWork<RuZEWork>();
    if (!w) return SMMemoryError(kSMModuleRuZE);
    w->interface = ruze->interface;
    auto init = SMOperation<RuZEInitializeFn>(w->interface, kRuZEOpInitialize);
    auto analyze = SMOperation<RuZEAnalyzeFn>(w->interface, kRuZEOpAnalyze);
    auto term = SMOperation<RuZETerminateFn>(w->interface, kRuZEOpTerminate);
    if (!init || !analyze || !term) {
        SMDiscardWork(w);
        return composed(-1);
    }
    // The plug-in reads the pixels by these records, so they must describe the analysed bitmap,
    // not the larger preview.
    if (!target(w, analysed.width, analysed.height, static_cast<std::int32_t>(analysed.lineBytes),
                analysed.resolution_x, analysed.resolution_y, gamma, analysed.samples, analysed.depth)) {
        SMDiscardWork(w);
        return SMMemoryError(kSMModuleRuZE);
    }
    if (const std::int32_t r = init(param_buffer, static_cast<std::uint32_t>(param_size), param_deviceName, w->area,
                                    &w->analysis, &w->handle);
        r != 0) {
        // A failed initialise is not followed by terminate; from here on, each failure calls it
        // before the work is discarded.
        SMDiscardWork(w);
        return composed(r);
    }
    if (const std::int32_t r = analyze(analysed.GetBitmapPointer(), &w->image, w->gamma.get(), &w->gammaInfo,
                                       static_cast<std::uint16_t>(level), w->area, &w->analysis, w->handle);
        r != 0) {
        term(w->area, w->handle);
        SMDiscardWork(w);
        return composed(r);
    }
    std::int32_t r = 0;
    const bool reduced = copy != nullptr;
    if (reduced) {
        copy.reset();
        // The records still describe the reduced copy. They are moved to the preview itself, with
        // its whole height as one band, so that lines can follow without a further update.
        r = pRuZE_Update(w, preview->width, preview->height, static_cast<std::int32_t>(preview->lineBytes),
                         preview->resolution_x, preview->resolution_y, gamma, preview->samples, preview->depth,
                         preview->height);
    }
    // Without a reduction the records already fit the preview and only the band is lacking.
    if (r == 0 && !reduced &&
        !makeBand(w, preview->height, preview->height, static_cast<std::int32_t>(preview->lineBytes)))
        r = SMMemoryError(kSMModuleRuZE);
    if (r != 0) {
        term(w->area, w->handle);
        SMDiscardWork(w);
        return r;
    }
    SMStoreWork(slot, w);
    return 0;
}

// Replaces the records, gamma table and band but keeps the area and handle, so one analysis can
// serve several images or repeated passes.
std::int32_t pRuZE_Update(void* work, std::int32_t width, std::int32_t height, std::int32_t lineBytes,
                          std::int32_t resolution_x, std::int32_t resolution_y, double gamma, std::int32_t samples,
                          std::int32_t depth, std::int32_t bandLines) {
    auto* w = static_cast<RuZEWork*>(work);
    if (!w) return composed(-1);
    if (!target(w, width, height, lineBytes, resolution_x, resolution_y, gamma, samples, depth) ||
        !makeBand(w, bandLines, height, lineBytes))
        return SMMemoryError(kSMModuleRuZE);
    return 0;
}

std::int32_t pRuZE_set_line(void* work, std::uint8_t* line) {
    auto* w = static_cast<RuZEWork*>(work);
    if (w->error != 0) return w->error;
    // Lines beyond the image's height are ignored.
    if (w->linesIn >= w->totalLines) return 0;
    // A new band overwrites the corrected lines, so the caller must take all ready lines before
    // sending the next one.
    if (w->bandCount == 0) w->ready = w->nextReady = 0;
    const auto lineBytes = static_cast<std::size_t>(w->lineBytes);
    std::memcpy(w->bandBuffer.get() + static_cast<std::size_t>(w->bandCount) * lineBytes, line, lineBytes);
    ++w->bandCount;
    ++w->linesIn;
    // The image's last line closes a band early: 10 lines in bands of 4 are corrected as 4, 4 and
    // 2.
    if (w->bandCount < w->bandSize && w->linesIn < w->totalLines) return 0;
    w->band.height = static_cast<std::uint32_t>(w->bandCount);
    w->band.firstLine = static_cast<std::uint32_t>(w->linesIn - w->bandCount);
    auto correct = SMOperation<RuZECorrectionFn>(w->interface, kRuZEOpCorrection);
    // Corrected in place, the band being both source and destination.
    const std::int32_t r = correct ? correct(&w->image, w->bandBuffer.get(), w->bandBuffer.get(), &w->band,
                                             w->gamma.get(), &w->gammaInfo, w->area, w->handle)
                                   : -1;
    if (r != 0) return w->error = composed(r);
    w->ready = w->bandCount;
    w->nextReady = 0;
    w->bandCount = 0;
    return w->ready;
}

// Copies out one corrected line and returns 1, or 0 when the band is drained, so callers loop
// while the answer is 1.
std::int32_t pRuZE_get_line(void* work, std::uint8_t* out) {
    auto* w = static_cast<RuZEWork*>(work);
    if (w->error != 0) return w->error;
    if (w->nextReady >= w->ready) return 0;
    const auto lineBytes = static_cast<std::size_t>(w->lineBytes);
    std::memcpy(out, w->bandBuffer.get() + static_cast<std::size_t>(w->nextReady++) * lineBytes, lineBytes);
    return 1;
}

// Uses neither the band buffer nor the stored error: a failure is returned for this line only, and
// the next call tries again.
std::int32_t pRuZE_Set_and_Get_line(void* work, std::uint8_t* line) {
    auto* w = static_cast<RuZEWork*>(work);
    w->band.height = 1;
    // Advances even when the correction fails, so later lines keep their true positions.
    w->band.firstLine = static_cast<std::uint32_t>(w->bandLine++);
    auto correct = SMOperation<RuZECorrectionFn>(w->interface, kRuZEOpCorrection);
    const std::int32_t r =
        correct ? correct(&w->image, line, line, &w->band, w->gamma.get(), &w->gammaInfo, w->area, w->handle) : -1;
    return r != 0 ? composed(r) : 1;
}

void pRuZE_Terminate(void** slot) {
    if (!slot || !*slot) return;
    auto* w = static_cast<RuZEWork*>(*slot);
    // The plug-in gets the area that lies inside the work, so it must finish before the work is
    // deleted.
    if (auto term = SMOperation<RuZETerminateFn>(w->interface, kRuZEOpTerminate)) term(w->area, w->handle);
    // Takes the slot itself and leaves it null, so a second terminate does nothing.
    SMDeleteWork<RuZEWork>(slot);
}
