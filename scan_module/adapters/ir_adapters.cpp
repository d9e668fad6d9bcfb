// Infrared dust removal: after the colour pass the stage reads the film's infrared pass from the
// driver and hands both images, as files, to the plug-in, which rewrites the colour file in place.
// Soft infrared removal works from the colour image alone, through a TIFF file.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>

#include "devices/mld/mld_interface.h"
#include "filters/outside/ir_filter.h"
#include "scan_module/adapters/adapter_common.h"
#include "scan_module/adapters/geometry_adapters.h"
#include "scan_module/files/tiff.h"
#include "scan_module/session/smif_progress.h"

namespace {

// Returned by get-line once the last line of the image has been handed out.
inline constexpr std::int32_t kIRNoLine = 0x03030000;
inline constexpr std::int32_t kIRCancelledBeforeIR = 0x03020000;
inline constexpr std::int32_t kIRCancelled = 0x00020000;
// Compared with bits 8 to 15 of the driver's start result, not with the whole value: 0x9700
// matches, because 0x97 is 151.
inline constexpr std::int32_t kIRNoInfraredPass = 151;
// The two limits are 60 and 64 times 2 to the power of 20. They go unchanged to the run calls of
// the plug-ins.
inline constexpr std::int32_t kIRMemoryLimit = 0x3C00000;
inline constexpr std::int32_t kSIRMemoryLimit = 0x4000000;
inline constexpr auto kEstimateInterval = std::chrono::seconds(30);

// IR_CallBack takes no argument and cannot reach a work record, so the cancel request for the
// running plug-in goes through this global. It is shared by the whole process, which means that
// two infrared runs at the same time would see each other's request.
std::atomic<std::uint8_t> gIRCancel{0};
std::atomic<std::uint8_t> gSIRCancel{0};

// The plug-in results with which the stage goes on and delivers the image. Any other value,
// including the -1 used for a missing operation, ends it with an error.
bool success(std::int32_t r) { return r == 0 || r == 2 || r == 3 || r == 21 || r == 255; }
std::int32_t storeError(std::int32_t code) { return SMModuleSum(kSMModuleIR, code); }

// fed, processed and error are not set by IR_initialze, and its failure path tests zoom before it
// may have been created, so the record must come zeroed from SMNewWork. The bitmaps and line
// buffers free themselves with the record; zoom is a plain pointer and needs resize_teminate.
struct IRWork {
    // Set by IR_cancel, possibly while IR_main is running on another thread, hence atomic.
    std::atomic<std::int32_t> cancel{0};
    std::int32_t level;
    std::int32_t fed;
    std::int32_t total;
    std::int32_t left;
    std::int32_t processed;
    SMFilmImage colourRecord;
    SMFilmImage infraredRecord;
    void* interface;
    const MLDFunctionTable* mld;
    MLDWork* mldWork;
    void* zoom;
    SmBlock infraredLine;
    SmBlock zoomLine;  // one scaled line, before it goes into the bitmap
    void* param_buffer;
    std::int32_t param_size;
    const char* param_deviceName;
    smif_progress_5* progress;
    std::int64_t* byteCounter;
    std::int32_t margin;
    std::int32_t bytesPerPixel;
    std::int32_t infraredLines;  // to read
    std::int32_t infraredWidth, infraredHeight, infraredResolution;
    std::int32_t readWidth;
    std::unique_ptr<smBITMAP_5> colour;
    std::unique_ptr<smBITMAP_5> infrared;
    // Entry 0 is the colour file and entry 1 the infrared file. The other two are just removed in
    // IR_terminate.
    std::string path[4];
    std::int32_t progressStart, progressSpan;
    std::size_t lineBytes;
    std::int32_t error;
};

// Unlike the infrared record, this one needs no driver, zoom or second bitmap. path1 backs the
// colour bitmap, and path3 is the TIFF that the plug-in rewrites.
struct SIRWork {
    std::int32_t cancel;
    std::int32_t level;
    std::int32_t fed;
    std::int32_t total;
    std::int32_t left;
    std::int32_t processed;
    SMFilmImage record;
    void* interface;
    void* param_buffer;
    std::int32_t param_size;
    const char* param_deviceName;
    smif_progress_5* progress;
    std::int64_t* byteCounter;
    std::int32_t bytesPerPixel;
    std::int32_t height, width;
    std::unique_ptr<smBITMAP_5> colour;
    std::string path1, path3;
    double gamma;
    std::int32_t gammaFlag;
    std::int32_t version;
    std::int32_t progressStart, progressSpan;
    std::size_t lineBytes;
    std::int32_t error;
};

// The whole-image pair of both stages: set-line stores each line in the colour bitmap; the first
// get-line after the last input line runs the stage's main function, then gives the result line by
// line.
template <class Work>
std::int32_t wholeImageSetLine(void* work, const std::uint8_t* line) {
    auto* w = static_cast<Work*>(work);
    // Lines beyond the image height are accepted and dropped, so the bitmap is not written past
    // its end.
    if (w->fed >= w->total) return 0;
    // The copy is limited by both the caller's row and the bitmap's row, so neither side is
    // overrun if their sizes differ.
    std::memcpy(SMBitmapNextWriteLine(*w->colour), line, std::min<std::size_t>(w->lineBytes, w->colour->lineBytesNB));
    ++w->fed;
    return 0;
}

// The main function is a template argument, so both stages share this sequence. The call returns 0
// while input is incomplete, 1 with a line in out, and another value on error. The first get-line
// after the last input line takes long, since the whole image is processed inside it.
template <class Work, std::int32_t (*Main)(void*)>
std::int32_t wholeImageGetLine(void* work, std::uint8_t* out) {
    auto* w = static_cast<Work*>(work);
    if (w->error != 0) return w->error;
    if (w->fed < w->total) return 0;
    if (!w->processed) {
        // Marked before the run, so the main function is not started a second time, even after a
        // failure. Its error is kept and returned again by later calls.
        w->processed = 1;
        if (const std::int32_t r = Main(w); r != 0) return w->error = r;
        // Back to the first line: the main function has moved the bitmap's position, and the reads
        // below have to start at the top.
        w->colour->Reset();
    }
    if (w->left <= 0) return kIRNoLine;
    const std::uint8_t* from = SMBitmapNextReadLine(*w->colour);
    if (w->colour->error != 0) return w->error = storeError(w->colour->error);
    std::memcpy(out, from, std::min<std::size_t>(w->lineBytes, w->colour->lineBytesNB));
    --w->left;
    return 1;
}

// Describes the colour image to the plug-in. dataOffset tells where the pixels start in the file:
// 0 for the bitmap file of the infrared stage, and the TIFF pixel offset for the soft one.
SMFilmImage filmRecord(const QLGIP_struct& g, std::int32_t offsetX, std::int32_t dataOffset, std::int32_t film) {
    return SMFilmImage{static_cast<std::int32_t>(g.width),
                       static_cast<std::int32_t>(g.height),
                       static_cast<std::int32_t>(g.resolution_x),
                       static_cast<std::int32_t>(g.resolution_y),
                       static_cast<std::int32_t>(g.nextlineOffset),
                       offsetX,
                       dataOffset,
                       static_cast<std::uint8_t>(g.samples),
                       static_cast<std::uint8_t>(g.depth),
                       1,
                       static_cast<std::uint8_t>(film)};
}

// The read sizes are what the driver delivers, the plain sizes are what is stored for the plug-in.
// They differ exactly when zoom is set.
struct InfraredGeometry {
    std::int32_t margin = 0;
    std::int32_t readWidth = 0, readHeight = 0;
    std::int32_t width = 0, height = 0, resolution = 0;
    bool zoom = false;
    double offsetX = 0;  // of the infrared image, before the margin
};

// Works out the size of the infrared pass. Outside mode 1, or at a resolution missing from the
// table, the pass has the size of the colour image, with no margin and no zoom.
InfraredGeometry geometry(std::int32_t mode, std::int32_t w, std::int32_t h, std::int32_t res, double offsetX) {
    InfraredGeometry g;
    g.readWidth = g.width = w;
    g.readHeight = g.height = h;
    g.resolution = res;
    g.offsetX = offsetX;
    if (mode != 1) return g;
    switch (res) {
    case 400:
    case 600: g.margin = 30; break;
    case 800:
    case 1200: g.margin = 60; break;
    case 1600:
    case 2400: g.margin = 120; break;
    case 3200:
    case 4800:
    case 9600: g.margin = 240; break;
    default: return g;
    }
    // Up to 1200 the pass has the full resolution and is just wider: 5000 pixels at 600 become
    // 5000 + 2 * 30 = 5060.
    if (res <= 1200) {
        g.readWidth = g.width = w + 2 * g.margin;
    } else if (res < 9600) {
        // The pass is read at half size and scaled up by two. At 2400, an image of 2000 by 3000 is
        // read as 1000 + 120 = 1120 by 1500 and stored as 2240 by 3000. The margin is added once
        // here because half of both sides together is one margin.
        g.readWidth = w / 2 + g.margin;
        g.readHeight = h / 2;
        g.width = w + 2 * g.margin;
        g.zoom = true;
    } else {
        // At 9600 a quarter is read and the stored image has half the colour size. An image of
        // 8000 by 6000 is read as 2240 by 1500 and stored as 4480 by 3000 at 4800. The offset is
        // halved as well, to stay in the units of the stored image.
        g.readWidth = w / 4 + g.margin;
        g.readHeight = h / 4;
        g.width = w / 2 + 2 * g.margin;
        g.height = h / 2;
        g.resolution = 4800;
        g.offsetX = offsetX / 2;
        g.zoom = true;
    }
    return g;
}

// Passes on the running byte count, at most once in 30 seconds unless forced. A default time in
// last means that nothing was reported yet, so the first call goes through at once.
void reportBytes(IRWork& w, std::chrono::steady_clock::time_point* last, bool force) {
    if (!w.progress || !w.byteCounter) return;
    const auto now = std::chrono::steady_clock::now();
    if (!force && *last != std::chrono::steady_clock::time_point{} && now - *last < kEstimateInterval) return;
    *last = now;
    w.progress->smif_setEstimatedRemainingTime(
        static_cast<double>(std::atomic_ref<std::int64_t>(*w.byteCounter).load()));
}

// Every line the zoom has ready, into the infrared bitmap (never past its last line).
std::int32_t drainZoom(IRWork& w, std::int32_t* stored) {
    while (*stored < w.infraredHeight) {
        const std::int32_t r = resize_get_line(w.zoom, w.zoomLine.get());
        if (r != 1) return r;
        std::memcpy(SMBitmapNextWriteLine(*w.infrared), w.zoomLine.get(), w.infrared->lineBytesNB);
        ++*stored;
    }
    return 0;
}

}  // namespace

// ---- IR ----

extern "C" std::uint8_t IR_CallBack() { return gIRCancel.load(); }

std::int32_t IR_initialze(void** slot, PlugInInfo* entry, QLGIP_struct* gip) {
    SMStoreWork(slot, nullptr);
    // The record is read only when it is the infrared one.
    if (!SMOptionKindIs(gip, kQLGIPInfrared) || !entry) return SMPlugInError(kSMModuleIR, -1);
    const auto* o = static_cast<const QLGIPInfraredOption*>(gip->options);
    // The driver's table and work are needed later by IR_main, so a stage without them is refused
    // here, before a record is allocated.
    if (!o->mld || !o->mld->interface || !o->mldWork) return SMPlugInError(kSMModuleIR, -1);
    auto* w = SMNewWork<IRWork>();
    if (!w) return SMMemoryError(kSMModuleIR);
    // Cleanup for failures after this point. The zoom has to be ended by hand while the record
    // still holds it. The slot is still empty, so the caller has nothing to terminate.
    const auto fail = [&](std::int32_t r) {
        if (w->zoom) resize_teminate(&w->zoom);
        SMDiscardWork(w);
        return r;
    };
    w->interface = entry->interface;
    // The driver's interface points to a variable that holds the table's address, so one more step
    // is needed here than for the plug-in's interface.
    w->mld = *static_cast<const MLDFunctionTable* const*>(o->mld->interface);
    w->mldWork = o->mldWork;
    w->level = gip->level;
    w->total = w->left = static_cast<std::int32_t>(gip->height);
    w->param_buffer = gip->param_buffer;
    w->param_size = gip->param_size;
    w->param_deviceName = gip->param_deviceName;
    w->progress = o->progress;
    w->byteCounter = o->filmReadBytes;
    w->progressStart = o->progressStart;
    w->progressSpan = o->progressSpan;
    w->lineBytes = static_cast<std::size_t>(std::max<std::int64_t>(gip->nextlineOffset, 0));
    w->bytesPerPixel = static_cast<std::int32_t>(gip->samples * gip->depth / 8);
    // Missing paths become empty strings, because a std::string must not be built from a null
    // pointer. IR_terminate skips the empty ones.
    for (int i = 0; i < 4; ++i) w->path[i] = o->path[i] ? o->path[i] : "";
    const InfraredGeometry g =
        geometry(o->irResolution, static_cast<std::int32_t>(gip->width), static_cast<std::int32_t>(gip->height),
                 static_cast<std::int32_t>(gip->resolution_x), o->offsetX);
    // Halving or quartering can reach zero: in mode 1 at 2400 an image one line high gives a read
    // height of 0. Such sizes are refused before the zoom and the bitmaps are created.
    if (g.readWidth <= 0 || g.readHeight <= 0 || g.width <= 0 || g.height <= 0)
        return fail(SMPlugInError(kSMModuleIR, -1));
    w->margin = g.margin;
    w->readWidth = g.readWidth;
    w->infraredLines = g.readHeight;
    w->infraredWidth = g.width;
    w->infraredHeight = g.height;
    w->infraredResolution = g.resolution;
    if (g.zoom) {
        // Scales the smaller pass up to the stored size. It works on one 8-bit sample per pixel,
        // the same format as the infrared bitmap.
        if (const std::int32_t r =
                resize_initialze(&w->zoom, o->zoom, g.width, g.height, g.readWidth, g.readHeight, 1, 8);
            r != 0)
            return fail(r);
    }
    auto infrared = std::make_unique<smBITMAP_5>();
    if (const std::int32_t r =
            infrared->CreateSMBitmap(1, 1, g.width, g.height, 1, 8, g.resolution, g.resolution, w->path[1]);
        r != 0)
        return fail(storeError(r));
    auto colour = std::make_unique<smBITMAP_5>();
    if (const std::int32_t r = colour->CreateSMBitmap(
            1, 1, static_cast<std::int32_t>(gip->width), w->total, static_cast<std::int32_t>(gip->samples),
            static_cast<std::int32_t>(gip->depth), static_cast<std::int32_t>(gip->resolution_x),
            static_cast<std::int32_t>(gip->resolution_y), w->path[0]);
        r != 0)
        return fail(storeError(r));
    infrared->Reset();
    colour->Reset();
    // The bitmaps move into the record once both exist. Until then the local pointers free them on
    // an early return.
    w->infrared = std::move(infrared);
    w->colour = std::move(colour);
    // One byte per pixel, so the read width is also the size of the driver's line in bytes.
    w->infraredLine = SmAllocate(static_cast<std::uint64_t>(g.readWidth));
    w->zoomLine = SmAllocate(w->infrared->lineBytes);
    if (!w->infraredLine || !w->zoomLine) return fail(SMMemoryError(kSMModuleIR));
    w->colourRecord = filmRecord(*gip, static_cast<std::int32_t>(o->offsetX), 0, o->film);
    // Because the infrared image begins one margin to the left of the colour image, the margin is
    // taken off its offset. With offset 100 at 600 in mode 1 this gives 70; with 1000 at 9600 it
    // gives 500 - 240 = 260. The row size equals the width at one byte per pixel.
    w->infraredRecord = SMFilmImage{g.width,
                                    g.height,
                                    g.resolution,
                                    g.resolution,
                                    g.width,
                                    static_cast<std::int32_t>(g.offsetX) - g.margin,
                                    0,
                                    1,
                                    8,
                                    1,
                                    static_cast<std::uint8_t>(o->film)};
    SMStoreWork(slot, w);
    return 0;
}

std::int32_t IR_set_line(void* work, std::uint8_t* line) { return wholeImageSetLine<IRWork>(work, line); }

std::int32_t IR_get_line(void* work, std::uint8_t* out) { return wholeImageGetLine<IRWork, IR_main>(work, out); }

// Runs inside the first get-line after the last input line. It reads the infrared pass into its
// bitmap, lets the plug-in rewrite the colour file, and attaches that file to the colour bitmap
// again so that get-line can read the result.
std::int32_t IR_main(void* work) {
    auto* w = static_cast<IRWork*>(work);
    // The global flag is cleared before the record's flag is tested. A cancel that came earlier
    // loses its global mark here but is still found in the record; one that comes later sets the
    // global again and reaches the plug-in.
    gIRCancel.store(0);
    w->infrared->Reset();
    w->colour->Reset();  // a file store writes its last line here
    // The colour scan has to be ended before the driver is asked to start the infrared pass.
    w->mld->smif_scan_StopScan(w->mldWork, 1);
    if (w->cancel.load()) return kIRCancelledBeforeIR;
    if (const std::uint32_t r = w->mld->smif_scan_StartScanIR(w->mldWork); r != 0) {
        // No infrared pass is not an error: the colour bitmap is still attached and untouched, so
        // get-line returns the image as it was scanned. Other driver codes go back as they are.
        if (((r >> 8) & 0xFF) == kIRNoInfraredPass) return 0;
        return static_cast<std::int32_t>(r);
    }
    std::chrono::steady_clock::time_point last{};
    std::int32_t step = -1, stored = 0;
    const std::int32_t n = std::max(w->infraredLines, 1), s = w->progressSpan;
    for (std::int32_t i = 0; i < w->infraredLines; ++i) {
        // A failed read ends the stage with the driver's own code. The files stay behind until
        // IR_terminate removes them.
        if (const std::uint32_t r = w->mld->smif_scan_ReadScan(w->mldWork, w->infraredLine.get()); r != 0)
            return static_cast<std::int32_t>(r);
        // The film byte count is read by the start thread while the scan thread adds to it.
        if (w->byteCounter) std::atomic_ref<std::int64_t>(*w->byteCounter).fetch_add(w->readWidth);
        if (w->zoom) {
            // After each line fed, the zoom is emptied of what it has ready before the next line
            // goes in.
            if (const std::int32_t r = resize_set_line(w->zoom, w->infraredLine.get()); r != 0) return r;
            if (const std::int32_t r = drainZoom(*w, &stored); r != 0) return r;
        } else if (stored < w->infraredHeight) {
            std::memcpy(SMBitmapNextWriteLine(*w->infrared), w->infraredLine.get(),
                        std::min<std::size_t>(static_cast<std::size_t>(w->readWidth), w->infrared->lineBytesNB));
            ++stored;
        }
        // Checked once per line, so a cancel takes effect after the read in progress, without
        // starting the plug-in.
        if (w->cancel.load()) return kIRCancelled;
        if (w->progress && s > 0) {
            const std::int32_t now =
                static_cast<std::int32_t>(std::min<std::int64_t>(std::int64_t{i} * s / n + 1, s - 1));
            // Progress is sent on when the step changes, not for each line.
            if (now != step) {
                step = now;
                w->progress->smif_setPercentage(w->progressStart + step);
            }
        }
        reportBytes(*w, &last, false);
    }
    reportBytes(*w, &last, true);
    if (w->progress) w->progress->smif_setEstimatedRemainingTime(-1);
    // Reset completes the stores, including the last line, so write errors can be tested after it.
    // Both tests come before the files are detached and handed to the plug-in.
    w->infrared->Reset();
    w->colour->Reset();
    if (w->infrared->error != 0) return storeError(w->infrared->error);
    if (w->colour->error != 0) return storeError(w->colour->error);
    // From here until the colour file is opened again, the bitmaps no longer hold the files. The
    // plug-in works on them by path.
    w->infrared->deattachBitmap();
    w->colour->deattachBitmap();

    auto run = SMOperation<IRRunFn>(w->interface, kIROpRun);
    // The call blocks until the plug-in is done; meanwhile IR_CallBack is its way to learn of a
    // cancel. The count near the end grows with the image height: 3500 lines give 3500 / 100 + 1 =
    // 36.
    const std::int32_t r =
        run ? run(w->path[0].c_str(), &w->colourRecord, w->path[1].c_str(), &w->infraredRecord, kIRMemoryLimit,
                  w->param_buffer, w->param_size, w->param_deviceName, static_cast<std::uint16_t>(w->level),
                  static_cast<std::uint16_t>(w->total / 100 + 1), IR_CallBack)
            : -1;
    ::unlink(w->path[1].c_str());
    // The file is opened again even when the plug-in failed, so the colour bitmap has its store
    // back before the result is judged. If the open fails, that error is returned instead of the
    // plug-in's. The descriptor goes to the bitmap and is not closed here.
    const int fd = ::open(w->path[0].c_str(), O_RDONLY);
    if (fd < 0) return SMAdapterError(kSMModuleIR, kSMCatOpen, 0);
    w->colour->initWithBitmapFP(fd);
    w->colour->Reset();
    return success(r) ? 0 : SMModuleCode(kSMModuleIR, r);
}

// The record's flag stops IR_main between lines, and the global one reaches the plug-in through
// IR_CallBack. The record's flag is set first, so that IR_main finds it even if it clears the
// global at the same moment. A null work is ignored.
void IR_cancel(void* work) {
    auto* w = static_cast<IRWork*>(work);
    if (!w) return;
    w->cancel.store(1);
    gIRCancel.store(1);
}

void IR_terminate(void** slot) {
    if (!slot || !*slot) return;
    auto* w = static_cast<IRWork*>(*slot);
    // The bitmaps give up their files before the paths are removed. A path that no longer exists,
    // such as the infrared file after a full run, just makes unlink fail, and that result is not
    // used.
    w->infrared.reset();
    w->colour.reset();
    if (w->zoom) resize_teminate(&w->zoom);
    // The colour file too: a stage that failed between detaching and reattaching it no longer owns it.
    for (const std::string& p : {w->path[0], w->path[1], w->path[2], w->path[3]})
        if (!p.empty()) ::unlink(p.c_str());
    SMDeleteWork<IRWork>(slot);
}

// ---- SIR ----

extern "C" std::uint8_t SIR_CallBack() { return gSIRCancel.load(); }

// Takes the same option kind as the infrared stage but needs no driver. The colour bitmap is the
// last thing that can fail, so one cleanup is enough there.
std::int32_t SIR_initialze(void** slot, PlugInInfo* entry, QLGIP_struct* gip) {
    SMStoreWork(slot, nullptr);
    if (!SMOptionKindIs(gip, kQLGIPInfrared) || !entry) return SMPlugInError(kSMModuleIR, -1);
    const auto* o = static_cast<const QLGIPInfraredOption*>(gip->options);
    auto* w = SMNewWork<SIRWork>();
    if (!w) return SMMemoryError(kSMModuleIR);
    w->interface = entry->interface;
    w->level = gip->level;
    w->total = w->left = w->height = static_cast<std::int32_t>(gip->height);
    w->width = static_cast<std::int32_t>(gip->width);
    w->param_buffer = gip->param_buffer;
    w->param_size = gip->param_size;
    w->param_deviceName = gip->param_deviceName;
    w->progress = o->progress;
    w->byteCounter = o->filmReadBytes;
    w->progressStart = o->progressStart;
    w->progressSpan = o->progressSpan;
    w->bytesPerPixel = static_cast<std::int32_t>(gip->samples * gip->depth / 8);
    w->lineBytes = static_cast<std::size_t>(std::max<std::int64_t>(gip->nextlineOffset, 0));
    w->path1 = o->path[0] ? o->path[0] : "";
    w->path3 = o->path[2] ? o->path[2] : "";
    w->gamma = o->gamma;
    // An exact comparison: 2.2 gives 1, while 2.19 or 1.8 give 0. The flag is passed in the
    // version 2 call and not in the older one.
    w->gammaFlag = o->gamma == 2.2 ? 1 : 0;
    w->version = o->sirVersion;
    auto colour = std::make_unique<smBITMAP_5>();
    if (const std::int32_t r = colour->CreateSMBitmap(
            0, 1, w->width, w->height, static_cast<std::int32_t>(gip->samples), static_cast<std::int32_t>(gip->depth),
            static_cast<std::int32_t>(gip->resolution_x), static_cast<std::int32_t>(gip->resolution_y), w->path1);
        r != 0) {
        SMDiscardWork(w);
        return storeError(r);
    }
    colour->Reset();
    w->colour = std::move(colour);
    // The plug-in works on the TIFF, so it is told that the pixels start at kTiffPixelOffset.
    // SIR_main seeks to the same offset when it reads the result, so the two must agree.
    w->record =
        filmRecord(*gip, static_cast<std::int32_t>(o->offsetX), static_cast<std::int32_t>(kTiffPixelOffset), o->film);
    SMStoreWork(slot, w);
    return 0;
}

std::int32_t SIR_set_line(void* work, std::uint8_t* line) { return wholeImageSetLine<SIRWork>(work, line); }

std::int32_t SIR_get_line(void* work, std::uint8_t* out) { return wholeImageGetLine<SIRWork, SIR_main>(work, out); }

// Saves the colour bitmap as a TIFF, has the plug-in rewrite that file, and reads the pixels back
// into the same bitmap for get-line to deliver.
std::int32_t SIR_main(void* work) {
    auto* w = static_cast<SIRWork*>(work);
    gSIRCancel.store(0);
    if (w->progress && w->byteCounter)
        w->progress->smif_setEstimatedRemainingTime(
            static_cast<double>(std::atomic_ref<std::int64_t>(*w->byteCounter).load()));
    w->colour->Reset();
    if (const std::int32_t r = SaveTiff(w->path3, *w->colour, 0, 0); r != 0) return SMAdapterError(kSMModuleIR, 0, r);
    const auto level = static_cast<std::uint16_t>(w->level);
    const auto strips = static_cast<std::uint16_t>(w->height / 100 + 1);
    // Stays -1 if the wanted operation is missing. That is not among the accepted results, so the
    // stage then ends with an error.
    std::int32_t r = -1;
    // The two versions have different signatures: version 2 takes the gamma flag before the strip
    // count. Any version other than 2 uses the older call.
    if (w->version == 2) {
        if (auto run = SMOperation<SIRRunV2Fn>(w->interface, kSIROpRunV2))
            r = run(w->path3.c_str(), &w->record, kSIRMemoryLimit, w->param_buffer, w->param_size, w->param_deviceName,
                    level, static_cast<std::uint16_t>(w->gammaFlag), strips, SIR_CallBack);
    } else if (auto run = SMOperation<SIRRunV1Fn>(w->interface, kSIROpRunV1)) {
        r = run(w->path3.c_str(), &w->record, kSIRMemoryLimit, w->param_buffer, w->param_size, w->param_deviceName,
                level, strips, SIR_CallBack);
    }
    if (!success(r)) return SMModuleSum(kSMModuleIR, r);
    const int fd = ::open(w->path3.c_str(), O_RDONLY);
    if (fd < 0) return SMAdapterError(kSMModuleIR, kSMCatOpen, 0);
    std::int32_t result = 0;
    // Skips the TIFF header. What follows is read as plain rows without decoding, so the pixel
    // data must be uncompressed and in one piece.
    if (::lseek(fd, kTiffPixelOffset, SEEK_SET) != static_cast<off_t>(kTiffPixelOffset)) {
        result = SMAdapterError(kSMModuleIR, kSMCatSeek, 0);
    } else {
        // The bitmap is written again from its first line, replacing the unprocessed image.
        w->colour->Reset();
        const auto rowBytes = static_cast<std::size_t>(w->colour->lineBytesNB);
        // Rows follow one another without padding, lineBytesNB bytes apiece. A row must arrive
        // whole in one read; a shorter count or -1 stops the loop, and the error keeps get-line
        // from handing out a half-replaced image.
        for (std::int32_t y = 0; y < w->height; ++y)
            if (::read(fd, SMBitmapNextWriteLine(*w->colour), rowBytes) != static_cast<ssize_t>(rowBytes)) {
                result = SMAdapterError(kSMModuleIR, kSMCatShortRead, 0);
                break;
            }
        w->colour->Reset();
    }
    ::close(fd);
    // Reached after a failed seek or read too, so the descriptor is closed on these paths before
    // the result goes back.
    return result;
}

// Frees the bitmap, then removes the TIFF, which exists until now because SIR_main leaves it in
// place. An empty slot is accepted, so a failed initialise may be followed by this call.
void SIR_terminate(void** slot) {
    if (!slot || !*slot) return;
    auto* w = static_cast<SIRWork*>(*slot);
    w->colour.reset();
    if (!w->path3.empty()) ::unlink(w->path3.c_str());
    SMDeleteWork<SIRWork>(slot);
}
