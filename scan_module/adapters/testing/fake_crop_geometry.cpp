// The fake film, crop, geometry and photo plug-ins (KTFSHLIB, ZOOM, IR, SIR, TIVA, MOIRE, MC, MC2P,
// DDT, NBS, CAPS, FCK, ROTATE, VXM, FDP, JLB, ACROP): every operation the adapters call, logging
// its arguments and answering from the control block's script (fake_filters_control.h and
// fake_crop_tone_control.h describe the shapes). The banded and whole-image stages hold their
// lines in line_filter queues.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "filters/crop_geometry/acrop/acrop_filter.h"
#include "filters/crop_geometry/ddt/ddt_filter.h"
#include "filters/crop_geometry/jlb/jlb_filter.h"
#include "filters/crop_geometry/ktf/ktf_filter.h"
#include "filters/crop_geometry/mc2plus/mc2plus_filter.h"
#include "filters/crop_geometry/moire/moire_filter.h"
#include "filters/crop_geometry/multicrop/multicrop_filter.h"
#include "filters/crop_geometry/rotate/rotate_filter.h"
#include "filters/crop_geometry/tiva/tiva_filter.h"
#include "filters/crop_geometry/vxm/vxm_filter.h"
#include "filters/crop_geometry/zoom/zoom_filter.h"
#include "filters/outside/caps_filter.h"
#include "filters/outside/fdp_filter.h"
#include "filters/outside/ir_filter.h"
#include "filters/outside/nbs_filter.h"
#include "scan_module/adapters/testing/fake_filters_support.h"

namespace {

using namespace fake_filters::internal;
using fake_filters::Control;
using plugin_model::setSlot;
using plugin_model::setTableSlot;

// ---- KTFSHLIB ----
struct FSHFake {
    // Sample width noted by fshAlloc; fshExec reads it to choose between 16-bit and 8-bit samples.
    std::uint16_t bits;
};
// Opens a handle that remembers the input width. A scripted error returns before the handle is
// written, so the caller's value stays as it was and nothing is counted as open.
std::int32_t fshAlloc(void** handle, const FSHParam* p) {
    log("KTFSHLIB", 3, {handle && *handle ? 1 : 0}, {rec(p, 12)});
    const std::int32_t r = result("KTFSHLIB", 3);
    if (r != 0) return r;
    *handle = std::malloc(sizeof(FSHFake));
    static_cast<FSHFake*>(*handle)->bits = p->inputBits;
    handles(1);
    return 0;
}
std::int32_t fshFree(void** handle) {
    log("KTFSHLIB", 4, {});
    if (handle && *handle) handles(-1);
    std::free(*handle);
    *handle = nullptr;
    return result("KTFSHLIB", 4);
}
// Swaps the first and third sample of each pixel, so 10, 20, 30 becomes 30, 20, 10 and a test can
// see that the stage ran. The two steps are logged but not used: pixels are taken as three
// adjacent samples on both sides.
std::int32_t fshExec(void** handle, const void* in, void* out, const void* lattice, std::uint32_t count,
                     std::int16_t inStep, std::int16_t outStep) {
    log("KTFSHLIB", 5,
        {count, inStep, outStep, lattice ? *static_cast<const std::uint16_t*>(lattice) : -1, in == out ? 1 : 0});
    // A width other than exactly 16 is handled as bytes.
    const bool sixteen = static_cast<FSHFake*>(*handle)->bits == 16;
    for (std::uint32_t i = 0; i < count; ++i) {
        if (sixteen) {
            const auto* s = static_cast<const std::uint16_t*>(in) + 3 * i;
            auto* d = static_cast<std::uint16_t*>(out) + 3 * i;
            // All three samples are read before the first is written, because in and out may be
            // the same buffer.
            const std::uint16_t r = s[0], g = s[1], b = s[2];
            d[0] = b, d[1] = g, d[2] = r;
        } else {
            const auto* s = static_cast<const std::uint8_t*>(in) + 3 * i;
            auto* d = static_cast<std::uint8_t*>(out) + 3 * i;
            const std::uint8_t r = s[0], g = s[1], b = s[2];
            d[0] = b, d[1] = g, d[2] = r;
        }
    }
    return result("KTFSHLIB", 5);
}

// ---- ZOOM: nearest neighbour ----
struct Zoom {
    std::int32_t dw = 0, dh = 0, sw = 0, sh = 0, bytes = 0;  // bytes per pixel
    // The index of the source line expected next, and of the first output row not made yet;
    // zoomSend moves both forward.
    std::int32_t sourceLine = 0, nextOut = 0;
    Bytes scratch;                 // the line being scaled
    line_filter::LineQueue ready;  // scaled lines not read yet
};
// Checks the sizes and sets up the scaler. The scripted result comes before the size check, and
// every failure leaves the handle null and the open count unchanged.
std::int32_t zoomOpen(void** handle, std::int32_t dw, std::int32_t dh, std::int32_t sw, std::int32_t sh,
                      std::int32_t bpp) {
    log("ZOOM", 3, {dw, dh, sw, sh, bpp});
    *handle = nullptr;
    const std::int32_t r = result("ZOOM", 3);
    if (r != 0) return r;
    if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0 || bpp % 8 != 0) return kZoomBadSize;
    auto* z = new Zoom;
    z->dw = dw, z->dh = dh, z->sw = sw, z->sh = sh, z->bytes = bpp / 8;
    z->scratch.assign(static_cast<std::size_t>(dw) * z->bytes, 0);
    // Room for the whole output image, so a caller may send every line before reading the first.
    if (!z->ready.reserve(static_cast<std::size_t>(dh), z->scratch.size())) {
        delete z;
        return kZoomNoMemory;
    }
    *handle = z;
    handles(1);
    return 0;
}
std::int32_t zoomSend(void* handle, const void* line, std::int32_t* ready) {
    auto* z = static_cast<Zoom*>(handle);
    const auto* s = static_cast<const std::uint8_t*>(line);
    // Row n comes from source line n * sh / dh, rounded down; the product is formed in 64 bits so
    // that large sizes do not overflow.
    while (z->nextOut < z->dh && std::int64_t{z->nextOut} * z->sh / z->dh == z->sourceLine) {
        // Columns use the same rule: from 2 pixels to 4, the output takes source pixels 0, 0, 1,
        // 1.
        for (std::int32_t x = 0; x < z->dw; ++x)
            std::memcpy(&z->scratch[static_cast<std::size_t>(x) * z->bytes],
                        s + static_cast<std::size_t>(std::int64_t{x} * z->sw / z->dw) * z->bytes, z->bytes);
        z->ready.push(z->scratch.data());
        ++z->nextOut;
    }
    // Counted for lines that made no row as well, since the mapping above depends on it.
    ++z->sourceLine;
    *ready = static_cast<std::int32_t>(z->ready.size());
    // The line has been used by now, so a scripted error does not undo it.
    return result("ZOOM", 4);
}
// Gives the oldest waiting line and the number left after it. With nothing waiting, line and ready
// stay untouched and the scripted result is still returned, so the caller has to go by the earlier
// count.
std::int32_t zoomRead(void* handle, void* line, std::int32_t* ready) {
    auto* z = static_cast<Zoom*>(handle);
    if (z->ready.size() > 0) {
        std::memcpy(line, z->ready.at(z->ready.begin()), z->ready.lineBytes());
        z->ready.dropBefore(z->ready.begin() + 1);
        *ready = static_cast<std::int32_t>(z->ready.size());
    }
    return result("ZOOM", 5);
}
// Fills its slot in the table but refuses every call, without a log entry.
std::int32_t zoomRead2(void*, void*, std::int32_t, std::int32_t*) { return -1; }
// Closes the scaler with any unread lines. It answers 0 whatever the script says.
std::int32_t zoomClose(void** handle) {
    log("ZOOM", 7, {handle && *handle ? 1 : 0});
    if (handle && *handle) handles(-1);
    delete static_cast<Zoom*>(*handle);
    *handle = nullptr;
    return 0;
}

// ---- IR and SIR: invert the image bytes of the file in place ----
bool invertFile(const char* path, off_t from) {
    const int fd = ::open(path, O_RDWR);
    if (fd < 0) return false;
    Bytes buf(65536);
    bool ok = true;
    // Each block is read and written back at the same explicit offset, so the descriptor's own
    // position plays no part. The loop ends at a read of 0 bytes or on an error.
    for (off_t at = from;;) {
        const ssize_t n = ::pread(fd, buf.data(), buf.size(), at);
        if (n < 0) ok = false;
        if (n <= 0) break;
        invert(buf.data(), static_cast<std::size_t>(n));
        // A short write counts as a failure and stops the run, leaving the earlier blocks
        // inverted.
        if (::pwrite(fd, buf.data(), static_cast<std::size_t>(n), at) != n) {
            ok = false;
            break;
        }
        at += n;
    }
    ::close(fd);
    return ok;
}
// Logs the call and inverts the colour file from its first byte. The infrared file is not changed;
// its size is logged, or -1 when it is not there.
std::int32_t irRun(const char* colourPath, const SMFilmImage* colour, const char* irPath, const SMFilmImage* ir,
                   std::int32_t limit, void* param, std::int32_t size, const char* name, std::uint16_t level,
                   std::uint16_t strips, SMCancelPollFn poll) {
    struct stat st {};
    const bool irThere = ::stat(irPath, &st) == 0;
    // The cancel poll is called once, here, so that the log shows both that it was passed and what
    // it answered; -1 means no poll was given.
    log("IR", 3, {limit, size, level, strips, param ? 1 : 0, poll ? poll() : -1, irThere ? st.st_size : -1},
        {text(colourPath), rec(colour), text(irPath), rec(ir), text(name)});
    const std::int32_t r = result("IR", 3);
    // The file is inverted even when the script holds an error, and a failure on the file itself
    // gives 97 in place of the scripted result.
    if (!invertFile(colourPath, 0)) return 97;
    return r;
}
// Common body of both SIR versions; op tells them apart in the log and in the script.
std::int32_t sirRun(int op, const char* tiff, const SMFilmImage* image, std::int32_t limit, std::int32_t size,
                    std::uint16_t level, std::int32_t gammaFlag, std::uint16_t strips, SMCancelPollFn poll) {
    log("SIR", op, {limit, size, level, gammaFlag, strips, poll ? poll() : -1}, {text(tiff), rec(image)});
    const std::int32_t r = result("SIR", op);
    // Inversion starts at byte 256, so whatever precedes the pixels stays readable.
    if (!invertFile(tiff, 256)) return 97;
    return r;
}
// This version has no gamma flag, so -1 is logged in its place, a value that the unsigned flag of
// the second version cannot give.
std::int32_t sirRunV1(const char* tiff, const SMFilmImage* image, std::int32_t limit, void*, std::int32_t size,
                      const char*, std::uint16_t level, std::uint16_t strips, SMCancelPollFn poll) {
    return sirRun(3, tiff, image, limit, size, level, -1, strips, poll);
}
std::int32_t sirRunV2(const char* tiff, const SMFilmImage* image, std::int32_t limit, void*, std::int32_t size,
                      const char*, std::uint16_t level, std::uint16_t gammaFlag, std::uint16_t strips,
                      SMCancelPollFn poll) {
    return sirRun(4, tiff, image, limit, size, level, gammaFlag, strips, poll);
}

// ---- TIVA: holds lines until its band is full or the image ends, then gives them inverted ----
// The lines held for the band; made at the first line, when its size is known.
line_filter::LineQueue gTivaHeld;

// Room for a band of `lines` lines of `bytes` (and a few more, should the script change the band).
void holdBand(line_filter::LineQueue& q, std::int32_t lines, std::size_t bytes) {
    // Room is made just when the line size changes or there is none yet, because this runs for
    // each line and must keep the ones already held. A scripted band of 0 or less still gets room
    // for a line.
    if (q.lineBytes() != bytes || q.capacity() == 0)
        q.reserve(static_cast<std::size_t>(std::max(lines, 1)) + 64, bytes);
}
// Gives every held line, inverted, into `band` rows of the queue's line size; the count.
std::int32_t giveBand(line_filter::LineQueue& q, std::uint8_t* band) {
    // The row counts in the queue's own numbering, which need not start at 0, while n counts rows
    // from the top of the band.
    std::int32_t n = 0;
    for (std::uint32_t row = q.begin(); row < q.end(); ++row, ++n) {
        std::uint8_t* line = q.at(row);
        invert(line, q.lineBytes());
        std::memcpy(band + static_cast<std::size_t>(n) * q.lineBytes(), line, q.lineBytes());
    }
    // Empties the queue, so the next line starts a new band.
    q.dropBefore(q.end());
    return n;
}
// Starts a run: reports the scripted band height and drops lines left over from an earlier one.
// The held lines are global, so one TIVA run can be under way at a time.
std::uint8_t tivaBandHeight(std::int32_t* height, std::int32_t rx, std::int32_t ry, std::uint16_t level,
                            std::uint16_t type, const char* name, void*, std::int32_t size) {
    log("TIVA", 6, {rx, ry, level, type, size}, {text(name)});
    *height = with([](Control& c) { return c.tivaBand; });
    gTivaHeld.reserve(0, 0);
    return static_cast<std::uint8_t>(result("TIVA", 6));
}
// Holds one line and gives the band when it is full or the image ends. With a band of 4 and an
// image of 10 lines, out->lines is 4 at the fourth and eighth calls, 2 at the tenth and 0 at the
// others.
std::uint8_t tivaExecute(int op, LuneImageInfo* out, std::uint8_t* band, const LuneImageInfo* in,
                         const std::uint8_t* line, std::int32_t gammaFlag) {
    log("TIVA", op, {in->flags, gammaFlag, in->lines, in->firstLine}, {rec(in)});
    const std::int32_t r = result("TIVA", op);
    // A scripted error returns before the line is held, so that line is missing from the band and
    // out keeps its old count.
    if (r != 0) return static_cast<std::uint8_t>(r);
    // Both settings are read under one lock, so they belong together.
    const auto [bandLines, report] = with([](Control& c) { return std::pair{c.tivaBand, c.tivaReport}; });
    holdBand(gTivaHeld, bandLines, static_cast<std::size_t>(in->lineBytes));
    gTivaHeld.push(line);
    out->lines = 0;
    if (static_cast<std::int32_t>(gTivaHeld.size()) >= bandLines || (in->flags & kLuneLastLine))
        out->lines = giveBand(gTivaHeld, band);
    // Lets a test report a count that differs from the rows really written; a negative setting
    // keeps the true count.
    if (report >= 0) out->lines = report;
    return 0;
}
// The first version has no gamma flag; -1 marks that in the log.
std::uint8_t tivaV1(LuneImageInfo* out, std::uint8_t* band, const LuneImageInfo* in, const std::uint8_t* line,
                    std::uint16_t, std::uint16_t, const char*, void*, std::int32_t) {
    return tivaExecute(4, out, band, in, line, -1);
}
std::uint8_t tivaV2(LuneImageInfo* out, std::uint8_t* band, const LuneImageInfo* in, const std::uint8_t* line,
                    std::uint16_t, std::uint16_t, std::uint16_t gammaFlag, const char*, void*, std::int32_t) {
    return tivaExecute(7, out, band, in, line, gammaFlag);
}
// Logs the call and keeps the held lines; the next tivaBandHeight drops them.
std::uint8_t tivaCancel() {
    log("TIVA", 5, {});
    return 0;
}

// ---- MOIRE: reduces nothing; holds lines until its band is full or the image ends ----
line_filter::LineQueue gMoireHeld;
// Works out the destination image and returns the bytes needed for one band of it. A source 1000
// pixels wide with factor 2, three 8-bit samples and a band of 4 lines gives 500 pixels, 1500
// bytes a line and 6000 in all. It also starts a new run by emptying the queue.
std::uint32_t moireCalc(MoireCalcRequest* q) {
    log("MOIRE", 3, {q->factorX, q->factorY, q->paramSize}, {rec(&q->destination), rec(&q->source)});
    gMoireHeld.reserve(0, 0);
    const std::int32_t r = result("MOIRE", 3);
    if (r != 0) return 0;  // scripted: no size
    // A factor of 0 is taken as 1 to avoid dividing by zero. The vertical factor is logged but
    // changes nothing here.
    q->destination.width = q->source.width / std::max<std::uint16_t>(q->factorX, 1);
    q->destination.lineBytes = q->destination.width * q->source.samples * (q->source.depth / 8);
    q->destination.lines = with([](Control& c) { return c.moireBand; });
    return static_cast<std::uint32_t>(q->destination.lines * q->destination.lineBytes);
}
// Holds and gives lines as tivaExecute does, but the end of the image comes from the lastLine
// field and the queue's line size is the destination's.
std::uint8_t moireExecute(MoireExecuteRequest* q) {
    log("MOIRE", 4, {q->firstLine, q->lastLine, q->source.lines}, {rec(&q->destination), rec(&q->source)});
    const std::int32_t r = result("MOIRE", 4);
    if (r != 0) return static_cast<std::uint8_t>(r);
    const std::int32_t band = with([](Control& c) { return c.moireBand; });
    holdBand(gMoireHeld, band, static_cast<std::size_t>(q->destination.lineBytes));
    gMoireHeld.push(q->sourceBuffer);
    // Cleared first, so a call that just holds its line reports no output.
    q->destination.lines = 0;
    if (static_cast<std::int32_t>(gMoireHeld.size()) >= band || q->lastLine)
        q->destination.lines = giveBand(gMoireHeld, q->destinationBuffer);
    return 0;
}
// Unlike tivaCancel, this drops the held lines at once.
std::int32_t moireCancel() {
    log("MOIRE", 5, {});
    gMoireHeld.reserve(0, 0);
    return 0;
}

// ---- MC: the scripted result; the cut-out is the crop's bounding box ----
template <int V>
std::uint32_t mcInitialize(const void* parameter) {
    // V goes into the log so that a test can tell which version of the interface was called. The
    // first 4 bytes of the parameter are logged, or an empty record when it is null.
    log("MC", 3, {V}, {parameter ? rec(static_cast<const std::uint8_t*>(parameter), 4) : Bytes{}});
    return static_cast<std::uint32_t>(result("MC", 3));
}
template <int V>
std::uint32_t mcSearch(const void* info, const void* pixels, MC_SEARCH_RESULT* r) {
    // Version 3 describes the image in a 32-byte record, versions 1 and 2 in a 16-byte one, and
    // the log must not read past either.
    log("MC", 4, {V, pixels ? 1 : 0}, {rec(static_cast<const std::uint8_t*>(info), V == 3 ? 32 : 16)});
    with([&](Control& c) {
        // With no scripted result, the caller's record stays as it was. A longer script is cut to
        // the size of the record so that it cannot write past it.
        if (!c.mcResult.empty())
            std::memcpy(r, c.mcResult.data(), std::min(c.mcResult.size(), sizeof(MC_SEARCH_RESULT)));
        return 0;
    });
    return static_cast<std::uint32_t>(result("MC", 4));
}
template <int V>
std::uint32_t mcAdjust(const void* info, const void* pixels, const MCINFO* crop, void* cut, void** cutPixels,
                       std::uint32_t options) {
    // Cuts the crop's bounding box out of the image into a new buffer, ignoring any tilt of the
    // crop. A scripted error returns before cut or cutPixels is written.
    log("MC", 5, {V, options}, {rec(static_cast<const std::uint8_t*>(info), V == 3 ? 32 : 16), rec(crop)});
    const std::int32_t r = result("MC", 5);
    if (r != 0) return static_cast<std::uint32_t>(r);
    // Both record forms are brought to the wide one, so that the copying below is written once.
    MCImageInfo in{};
    if (V == 3) {
        std::memcpy(&in, info, sizeof in);
    } else {
        MC_IMAGE_INFO_SHORT s;
        std::memcpy(&s, info, sizeof s);
        in = MCImageInfo{s.width, s.height, s.resolution_x, s.resolution_y, s.lineBytes, s.bitsPerPixel, s.x, s.y};
    }
    // The corners belong to the box, hence the + 1: from 10 to 19 is 10 pixels.
    const std::int32_t w = crop->max.x - crop->min.x + 1, h = crop->max.y - crop->min.y + 1, bpp = in.bitsPerPixel / 8;
    // A box without area, or a pixel of less than one byte, is refused before anything is
    // allocated.
    if (w <= 0 || h <= 0 || bpp <= 0) return 3;
    // Allocated with malloc and left to the caller on success. Its rows are packed at w * bpp
    // bytes, while the source is stepped by its own lineBytes.
    auto* out = static_cast<std::uint8_t*>(std::malloc(static_cast<std::size_t>(w) * h * bpp));
    const auto* source = static_cast<const std::uint8_t*>(pixels);
    for (std::int32_t y = 0; y < h; ++y)
        std::memcpy(out + static_cast<std::size_t>(y) * w * bpp,
                    source + static_cast<std::size_t>(crop->min.y + y) * in.lineBytes +
                        static_cast<std::size_t>(crop->min.x) * bpp,
                    static_cast<std::size_t>(w) * bpp);
    // The answer goes back in the record form of the caller's version. Width and height are the
    // only fields set; the rest keep what the caller put there.
    if (V == 3) {
        static_cast<MCImageInfo*>(cut)->width = w;
        static_cast<MCImageInfo*>(cut)->height = h;
    } else {
        static_cast<MC_IMAGE_INFO_SHORT*>(cut)->width = static_cast<std::uint16_t>(w);
        static_cast<MC_IMAGE_INFO_SHORT*>(cut)->height = static_cast<std::uint16_t>(h);
    }
    *cutPixels = out;
    return 0;
}

// ---- MC2P and DDT ----
template <int V>
std::uint32_t mc2pInitialize(const void* parameter) {
    log("MC2P", 3, {V, parameter ? 1 : 0});
    return static_cast<std::uint32_t>(result("MC2P", 3));
}
template <int V>
std::uint32_t mc2pSearch(const void* info, const void*, MC_SEARCH_RESULT* r) {
    // Here it is version 2 that has the 32-byte record, where mcSearch has it for version 3. The
    // count logged is the one the caller passed in, taken before it is replaced.
    log("MC2P", 4, {V, r->count}, {rec(static_cast<const std::uint8_t*>(info), V == 2 ? 32 : 16)});
    const std::int32_t count = with([](Control& c) { return c.mc2pCount; });
    // A negative script value leaves the caller's count alone.
    if (count >= 0) r->count = static_cast<std::uint16_t>(count);
    return static_cast<std::uint32_t>(result("MC2P", 4));
}
std::uint32_t ddtInit() {
    log("DDT", 3, {});
    return static_cast<std::uint32_t>(result("DDT", 3));
}
std::uint32_t ddtFree() {
    log("DDT", 4, {});
    return static_cast<std::uint32_t>(result("DDT", 4));
}
std::uint32_t ddtExec(const MC_SEARCH_RESULT* r, std::uint8_t index, std::uint32_t third, std::uint32_t* flags) {
    log("DDT", 5, {r->count, index, third});
    const std::int32_t e = result("DDT", 5);
    // The flags are written on success alone, so after an error the caller still has its own
    // value.
    if (e == 0) *flags = with([](Control& c) { return c.ddtFlags; });
    return static_cast<std::uint32_t>(e);
}

// ---- NBS ----
std::int32_t nbsMask(const void* image, std::int32_t width, std::int32_t height, std::uint8_t* mask) {
    log("NBS", 3, {width, height, image ? 1 : 0});
    // Sets every mask bit. Rows are rounded up to whole bytes: 10 pixels take 2 bytes.
    std::memset(mask, 0xFF, static_cast<std::size_t>((width + 7) / 8) * height);
    return result("NBS", 3);
}
// Logs the setting and accepts it; the answer cannot be scripted.
std::int32_t nbsSet(std::int32_t what, std::int32_t value) {
    log("NBS", 5, {what, value});
    return 0;
}
// Writes the scripted regions and their count straight into the caller's buffer, in the byte
// layout the adapter reads.
std::int32_t nbsAnalyse(const NBSMaskRecord* m, const NBSRect* rect, void* buffer, std::int32_t size,
                        std::int32_t zero) {
    log("NBS", 4, {m->maskLineBytes, m->width, m->height, m->resolution, m->one, size, zero}, {rec(rect)});
    auto* b = static_cast<std::uint8_t*>(buffer);
    with([&](Control& c) {
        // Each region takes 48 bytes and has its five 16-bit values from byte 18 on: region 0 at
        // bytes 18 to 27, region 1 at 66 to 75.
        for (std::size_t i = 0; i < c.nbsRegions.size(); ++i)
            for (int f = 0; f < 5; ++f) std::memcpy(b + 48 * i + 18 + 2 * f, &c.nbsRegions[i][f], 2);
        // The script can report a count that differs from the regions written, to try the adapter
        // on such an answer; a negative value gives the true count.
        const auto n = static_cast<std::uint16_t>(c.nbsCount >= 0 ? c.nbsCount : static_cast<int>(c.nbsRegions.size()));
        std::memcpy(b + 4, &n, 2);
        return 0;
    });
    return result("NBS", 4);
}

// ---- CAPS and FCK ----
std::int32_t capsStart(const void* parameter) {
    log("CAPS", 3, {parameter ? 1 : 0}, {parameter ? rec(static_cast<const std::uint8_t*>(parameter), 4) : Bytes{}});
    return result("CAPS", 3);
}
template <int V>
std::int32_t capsSearch(const CapsImageInfo* info, const void* image, void* buffer, std::int32_t value) {
    // Answers with the scripted frames. Version 1 has its own entry offset and size, and versions
    // 2 and 3 share the other layout.
    log("CAPS", 4, {V, value, image ? 1 : 0}, {rec(info)});
    auto* b = static_cast<std::uint8_t*>(buffer);
    const std::size_t offset = V == 1 ? kCapsV1EntryOffset : kCapsV2EntryOffset;
    const std::size_t stride = V == 1 ? kCapsV1EntryBytes : kCapsV2EntryBytes;
    with([&](Control& c) {
        // At most 60 frames are written, 20 bytes of each, but the count below is not limited to
        // 60.
        for (std::size_t i = 0; i < c.capsFrames.size() && i < 60; ++i)
            std::memcpy(b + offset + i * stride, c.capsFrames[i].data(), 20);
        const int count = c.capsCount >= 0 ? c.capsCount : static_cast<int>(c.capsFrames.size());
        const auto n = static_cast<std::uint16_t>(count);
        // The count goes into the first two bytes of the buffer.
        std::memcpy(b, &n, 2);
        return 0;
    });
    return result("CAPS", 4);
}
// Answers from a queue of its own, one entry per call, and 0 when it is empty. The first two bytes
// of the frame are logged as its kind.
std::int32_t fckCheck(const CapsImageInfo* info, const void*, const void* frame) {
    std::uint16_t kind = 0;
    std::memcpy(&kind, frame, 2);
    log("FCK", 3, {kind}, {rec(info)});
    return with([](Control& c) {
        if (c.fckResults.empty()) return 0;
        const std::int32_t r = c.fckResults.front();
        c.fckResults.pop_front();
        return r;
    });
}

// ---- ROTATE: quarter turns of a raw image ----
Bytes turned(const Bytes& in, std::int32_t type, std::int32_t w, std::int32_t h, std::int32_t f) {
    // The result has as many bytes as the input, since a turn just moves whole pixels of f bytes.
    Bytes out(in.size());
    // Pixels in an output row: a half turn, type 2, keeps the width, and a quarter turn takes the
    // old height.
    const std::int32_t ow = type == 2 ? w : h;
    for (std::int32_t y = 0; y < h; ++y)
        for (std::int32_t x = 0; x < w; ++x) {
            // Type 1 turns counter-clockwise and every type other than 1 and 2 clockwise. In an
            // image 3 wide and 2 high, the top right pixel (2, 0) goes to row 0, column 0 for type
            // 1, row 1, column 0 for type 2 and row 2, column 1 for the others.
            std::int32_t row = 0, col = 0;
            if (type == 1)
                row = w - 1 - x, col = y;
            else if (type == 2)
                row = h - 1 - y, col = w - 1 - x;
            else
                row = x, col = h - 1 - y;
            std::memcpy(&out[(static_cast<std::size_t>(row) * ow + col) * f],
                        &in[(static_cast<std::size_t>(y) * w + x) * f], static_cast<std::size_t>(f));
        }
    return out;
}
// Turns the pixels of one file into another. A scripted error returns before either file is
// opened; after that, 0x60000 reports trouble with the source and 0x70000 with the destination.
std::int32_t rotateBitmapFile(std::int32_t type, const char* src, const char* dst, const char* folder, std::int32_t w,
                              std::int32_t h, std::int32_t f) {
    log("ROTATE", 3, {type, w, h, f}, {text(src), text(dst), text(folder)});
    const std::int32_t r = result("ROTATE", 3);
    if (r != 0) return r;
    Bytes in(static_cast<std::size_t>(w) * h * f);
    const int fd = ::open(src, O_RDONLY);
    if (fd < 0) return 0x60000;
    // The source's pixels start at byte 256, and the output is written from byte 0 with nothing in
    // front.
    const bool ok = ::pread(fd, in.data(), in.size(), 256) == static_cast<ssize_t>(in.size());
    ::close(fd);
    if (!ok) return 0x60000;
    const Bytes out = turned(in, type, w, h, f);
    const int d = ::open(dst, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (d < 0) return 0x70000;
    const bool wrote = ::write(d, out.data(), out.size()) == static_cast<ssize_t>(out.size());
    ::close(d);
    return wrote ? 0 : 0x70000;
}
// State of a rotation given out band by band: the whole image is turned at the start and rotateFF3
// copies pieces of it.
struct Band {
    // Set by rotateCancelFF3 and tested at the start of each rotateFF3 call.
    std::uint32_t cancel = 0;
    Bytes image;  // the turned image
    // The buffer whose address the caller receives; it keeps its size while the handle lives, so
    // that address stays good until the rotation is terminated.
    Bytes band;
    // Bytes in a turned row, turned rows in all, the first row not given yet, and the rows a full
    // band holds.
    std::int32_t rowBytes = 0, rows = 0, next = 0, lines = 0;
};
// Reads and turns the whole image, then hands out the band buffer and its height. Errors return
// with a null handle and nothing counted as open.
std::int32_t rotateInitFF3(void** handle, std::int32_t type, int fd, std::int32_t w, std::int32_t h, std::int32_t f,
                           std::uint8_t** band, std::int32_t* lines) {
    log("ROTATE", 10, {type, w, h, f, fd > 0 ? 1 : 0});
    *handle = nullptr;
    const std::int32_t r = result("ROTATE", 10);
    if (r != 0) return r;
    Bytes in(static_cast<std::size_t>(w) * h * f);
    // Reads from offset 0 whatever the descriptor's position is, and neither moves nor closes it.
    if (::pread(fd, in.data(), in.size(), 0) != static_cast<ssize_t>(in.size())) return 0x60000;
    auto* b = new Band;
    b->image = turned(in, type, w, h, f);
    // Sizes after the turn: for 4 by 3 pixels of 3 bytes, a quarter turn gives 4 rows of 9 bytes
    // and a half turn 3 rows of 12.
    b->rowBytes = (type == 2 ? w : h) * f;
    b->rows = type == 2 ? h : w;
    b->lines = with([](Control& c) { return c.rotateBand; });
    b->band.assign(static_cast<std::size_t>(b->lines) * b->rowBytes, 0);
    *band = b->band.data();
    *lines = b->lines;
    *handle = b;
    handles(1);
    return 0;
}
// Frees the turned image and the band buffer with it, so the caller's band pointer ends here too.
void rotateTerminateFF3(void** handle) {
    log("ROTATE", 11, {handle && *handle ? 1 : 0});
    if (handle && *handle) handles(-1);
    delete static_cast<Band*>(*handle);
    *handle = nullptr;
}
// Just sets the flag; the handle still has to be terminated.
void rotateCancelFF3(void* handle) {
    log("ROTATE", 12, {handle ? 1 : 0});
    if (handle) static_cast<Band*>(handle)->cancel = 1;
}
// Copies the next rows into the band. With 10 rows and a band of 4, the calls give 4, 4 and 2
// rows, and the caller works out from the totals that the last band is short.
std::int32_t rotateFF3(void* handle) {
    auto* b = static_cast<Band*>(handle);
    log("ROTATE", 13, {b->next});
    // A cancelled rotation answers before the script is asked, so no scripted result is used up.
    if (b->cancel) return 0x20000;
    const std::int32_t r = result("ROTATE", 13);
    if (r != 0) return r;
    // Reaches 0 once all rows are out; further calls then copy nothing and still answer 0.
    const std::int32_t n = std::min(b->lines, b->rows - b->next);
    if (n > 0)
        std::memcpy(b->band.data(), &b->image[static_cast<std::size_t>(b->next) * b->rowBytes],
                    static_cast<std::size_t>(n) * b->rowBytes);
    b->next += std::max(n, 0);
    return 0;
}

// ---- VXM and FDP: collect the image, then give it back inverted ----
template <const char* Kind>
std::int32_t vxmInitialize(void** handle) {
    // Kind names the plug-in in the log and the script, so one set of functions serves both VXM
    // and FDP.
    log(Kind, 3, {});
    // A scripted error gives a null handle and no open count.
    const std::int32_t r = result(Kind, 3);
    *handle = r == 0 ? new Collector : nullptr;
    if (*handle) handles(1);
    return r;
}
template <const char* Kind>
void vxmTerminate(void** handle) {
    log(Kind, 4, {handle && *handle ? 1 : 0});
    if (handle && *handle) handles(-1);
    delete static_cast<Collector*>(*handle);
    *handle = nullptr;
}
template <const char* Kind>
std::int32_t vxmUpdate(void* handle) {
    // Fixes the line size from the values set so far and starts the collector, so the setters have
    // to come before it. A width of 100 gives 300 bytes at depth 8 and 600 at depth 16.
    auto* c = static_cast<Collector*>(handle);
    c->lineBytes = 3 * c->width * c->depth / 8;  // three samples; depth 8 unless set
    c->start();
    log(Kind, 5, {c->lineBytes});
    return result(Kind, 5);
}
template <const char* Kind>
void vxmSetLine(void* handle, const std::uint8_t* line) {
    static_cast<Collector*>(handle)->set(line);
}
template <const char* Kind>
std::int32_t vxmGetLine(void* handle, std::uint8_t* out) {
    // Kind and operation go along because the collector itself serves both plug-ins.
    return static_cast<Collector*>(handle)->get(Kind, kVXMOpGetLine, out);
}
// One template fills the width, height and depth slots; Op is fixed at compile time, so one of the
// three tests holds in each instance. A new value reaches the line size at the next vxmUpdate.
template <const char* Kind, int Op>
void vxmSetValue(void* handle, std::int32_t v) {
    log(Kind, Op, {v});
    auto* c = static_cast<Collector*>(handle);
    if (Op == kVXMOpSetWidth) c->width = static_cast<std::uint32_t>(v);
    if (Op == kVXMOpSetHeight) c->height = static_cast<std::uint32_t>(v);
    if (Op == kVXMOpSetDepth) c->depth = static_cast<std::uint16_t>(v);
}
template <const char* Kind>
std::int32_t vxmGetFaces(void* handle) {
    auto* c = static_cast<Collector*>(handle);
    log(Kind, kVXMOpGetFaces, {c->ran ? 1 : 0});
    // Faces are known after the collector has run; before that the answer is -1 and no scripted
    // result is used up.
    if (!c->ran) return -1;
    const std::int32_t r = result(Kind, kVXMOpGetFaces);
    return r != 0 ? r : with([](Control& k) { return k.faces; });
}
template <const char* Kind>
void vxmSetFilename(void*, const char* path) {
    log(Kind, kVXMOpSetFilename, {}, {text(path)});
}
// Named arrays, because a string literal cannot be a template argument.
constexpr char kVXM[] = "VXM";
constexpr char kFDP[] = "FDP";

// ---- JLB ----
std::int32_t jlbInitialize(void** instance) {
    log("JLB", kJLBOpInitialize, {});
    *instance = std::malloc(8);
    handles(1);
    return 0;
}
std::int32_t jlbSetImage(void*, void* pixels, std::int32_t bits, std::int32_t lineBytes, std::int32_t resolution,
                         std::int32_t side) {
    log("JLB", kJLBOpSetImage, {bits, lineBytes, resolution, side, pixels ? 1 : 0});
    return 0;
}
std::int32_t jlbJudge(void*) {
    // Takes the next scripted answer, or 0 when none is left, and logs the answer itself as the
    // argument.
    const std::int32_t r = with([](Control& c) {
        if (c.jlbAnswers.empty()) return 0;
        const std::int32_t a = c.jlbAnswers.front();
        c.jlbAnswers.pop_front();
        return a;
    });
    log("JLB", kJLBOpJudge, {r});
    return r;
}
// Pairs with jlbInitialize in the open count and clears the caller's pointer.
void jlbTerminate(void** instance) {
    log("JLB", kJLBOpTerminate, {});
    if (instance && *instance) handles(-1);
    std::free(*instance);
    *instance = nullptr;
}

// ---- ACROP ----
std::int32_t acropAutoCrop(const std::uint8_t* pixels, std::int32_t lineBytes, std::int32_t width, std::int32_t height,
                           std::int32_t* left, std::int32_t* top, std::int32_t* right, std::int32_t* bottom) {
    fake_crop_tone::Control& ct = cropToneState();
    // Held to the end, because the log, the script and the frame of this second control block are
    // all used directly.
    std::lock_guard<std::mutex> g(ct.lock);
    // At most 65,536 bytes of pixels go into the log, and a negative height counts as 0.
    const std::int64_t bytes = std::min<std::int64_t>(std::int64_t{lineBytes} * std::max(height, 0), 65536);
    // The four edges are logged as the caller passed them, before the scripted frame can replace
    // them.
    ct.calls.push_back({"ACROP",
                        kACROPOpAutoCrop,
                        {lineBytes, width, height, *left, *top, *right, *bottom},
                        {pixels && bytes > 0 ? rec(pixels, static_cast<std::size_t>(bytes)) : Bytes{}}});
    // Without pixels the call is logged and refused, and no scripted result is used up.
    if (!pixels) return -1;
    const std::int32_t r = cropToneResult("ACROP", kACROPOpAutoCrop);
    // The edges change just when the call succeeds and the script asks for it; otherwise the
    // caller's frame stands.
    if (r == 0 && ct.narrow) {
        *left = ct.frame[0];
        *top = ct.frame[1];
        *right = ct.frame[2];
        *bottom = ct.frame[3];
    }
    return r;
}

// ---- tables ----
void fillKTF(void** s, std::size_t) {
    // The slot comes from the table member, so the order of these lines does not matter.
    setTableSlot(s, &KTFFunctionTable::FSHAlloc, fshAlloc);
    setTableSlot(s, &KTFFunctionTable::FSHFree, fshFree);
    setTableSlot(s, &KTFFunctionTable::FSHExec, fshExec);
}
void fillZOOM(void** s, std::size_t) {
    setTableSlot(s, &ZoomFunctionTable::kImg_ZoomOpen, zoomOpen);
    setTableSlot(s, &ZoomFunctionTable::kImg_ZoomSend, zoomSend);
    setTableSlot(s, &ZoomFunctionTable::kImg_ZoomRead, zoomRead);
    setTableSlot(s, &ZoomFunctionTable::kImg_ZoomRead2, zoomRead2);
    setTableSlot(s, &ZoomFunctionTable::kImg_ZoomClose, zoomClose);
}
// Tables without a struct are filled by operation number; the cast makes the compiler check the
// function against the adapter's type, which a bare slot could not.
void fillIR(void** s, std::size_t) { setSlot(s, kIROpRun, static_cast<IRRunFn>(irRun)); }
void fillSIR(void** s, std::size_t) {
    setSlot(s, kSIROpRunV1, static_cast<SIRRunV1Fn>(sirRunV1));
    setSlot(s, kSIROpRunV2, static_cast<SIRRunV2Fn>(sirRunV2));
}
void fillTIVA(void** s, std::size_t) {
    setTableSlot(s, &TivaFunctionTable::Lune2ExecuteV1, tivaV1);
    setTableSlot(s, &TivaFunctionTable::Lune2Cancel, tivaCancel);
    setTableSlot(s, &TivaFunctionTable::Lune2BandHeight, tivaBandHeight);
    setTableSlot(s, &TivaFunctionTable::Lune2ExecuteV2, tivaV2);
}
void fillMOIRE(void** s, std::size_t) {
    setTableSlot(s, &MoireFunctionTable::CalcDestImage, moireCalc);
    setTableSlot(s, &MoireFunctionTable::Execute, moireExecute);
    setTableSlot(s, &MoireFunctionTable::Cancel, moireCancel);
}
// Fills all slots from the same V, so a table never mixes record sizes between search and adjust.
template <int V>
void fillMC(void** s, std::size_t) {
    setTableSlot(s, &MCFunctionTable::MC_Initialize, mcInitialize<V>);
    setTableSlot(s, &MCFunctionTable::MC_SearchOnImage, mcSearch<V>);
    setTableSlot(s, &MCFunctionTable::MC_AdjustImage, mcAdjust<V>);
}
template <int V>
void fillMC2P(void** s, std::size_t) {
    setTableSlot(s, &MC2PFunctionTable::MC2Plus_Initialize, mc2pInitialize<V>);
    setTableSlot(s, &MC2PFunctionTable::MC2Plus_SearchOnImage, mc2pSearch<V>);
}
void fillDDT(void** s, std::size_t) {
    setTableSlot(s, &DDTFunctionTable::DDTInit, ddtInit);
    setTableSlot(s, &DDTFunctionTable::DDTFree, ddtFree);
    setTableSlot(s, &DDTFunctionTable::DDTExec, ddtExec);
}
void fillNBS(void** s, std::size_t) {
    setSlot(s, kNBSOpMask, static_cast<NBSMaskFn>(nbsMask));
    setSlot(s, kNBSOpAnalyse, static_cast<NBSAnalyseFn>(nbsAnalyse));
    setSlot(s, kNBSOpSet, static_cast<NBSSetFn>(nbsSet));
}
template <int V>
void fillCAPS(void** s, std::size_t) {
    setSlot(s, kCapsOpStart, static_cast<CapsStartFn>(capsStart));
    setSlot(s, kCapsOpSearch, static_cast<CapsSearchFn>(capsSearch<V>));
}
void fillFCK(void** s, std::size_t) { setSlot(s, kFCKOpCheck, static_cast<FCKCheckFn>(fckCheck)); }
void fillROTATE(void** s, std::size_t) {
    setTableSlot(s, &RotateFunctionTable::rotateBitmap, rotateBitmapFile);
    setTableSlot(s, &RotateFunctionTable::rotate_initialize_ff3, rotateInitFF3);
    setTableSlot(s, &RotateFunctionTable::rotate_terminate_ff3, rotateTerminateFF3);
    setTableSlot(s, &RotateFunctionTable::rotate_cancel_ff3, rotateCancelFF3);
    setTableSlot(s, &RotateFunctionTable::rotate_ff3, rotateFF3);
}
template <const char* Kind>
void fillPhoto(void** s, std::size_t slots) {
    setTableSlot(s, &VXMFunctionTable::vxm_initialize, vxmInitialize<Kind>);
    setTableSlot(s, &VXMFunctionTable::vxm_terminate, vxmTerminate<Kind>);
    setTableSlot(s, &VXMFunctionTable::vxm_update, vxmUpdate<Kind>);
    setTableSlot(s, &VXMFunctionTable::vxm_set_line, vxmSetLine<Kind>);
    setTableSlot(s, &VXMFunctionTable::vxm_get_line, vxmGetLine<Kind>);
    setTableSlot(s, &VXMFunctionTable::vxm_set_width, vxmSetValue<Kind, kVXMOpSetWidth>);
    setTableSlot(s, &VXMFunctionTable::vxm_set_height, vxmSetValue<Kind, kVXMOpSetHeight>);
    setTableSlot(s, &VXMFunctionTable::vxm_get_faces, vxmGetFaces<Kind>);
    setTableSlot(s, &VXMFunctionTable::vxm_set_filename, vxmSetFilename<Kind>);
    // The depth slot is filled only when the table is long enough, since in a shorter one the
    // write would land past its end. Without it, the depth stays at the collector's default.
    if (slots > static_cast<std::size_t>(kVXMOpSetDepth))
        setTableSlot(s, &VXMFunctionTable::vxm_set_depth, vxmSetValue<Kind, kVXMOpSetDepth>);
}
// The orientation judge, in the plug-in's slots.
void fillJLB(void** s, std::size_t) {
    setTableSlot(s, &JLBFunctionTable::jlb_initialize, jlbInitialize);
    setTableSlot(s, &JLBFunctionTable::jlb_terminate, jlbTerminate);
    setTableSlot(s, &JLBFunctionTable::jlb_set_image, jlbSetImage);
    setTableSlot(s, &JLBFunctionTable::jlb_judge, jlbJudge);
}
void fillACROP(void** s, std::size_t) { setTableSlot(s, &ACROPFunctionTable::AutoCrop, acropAutoCrop); }

// Gives Factory the kind record of the second control block, in the form that FAKE_KIND supplies
// for the other fakes.
struct ACROPKind {
    static constexpr const fake_filters::Kind& kind = fake_crop_tone::kACROP;
};

}  // namespace

CFPLUGIN_EXPORT void* FakeFilterKTFSHLIB(void*, const CFUUIDBytes* t) noexcept {
    return Factory<FAKE_KIND("KTFSHLIB"), kKTFFunctionTableSlots, fillKTF>::make(t);
}
CFPLUGIN_EXPORT void* FakeFilterZOOM(void*, const CFUUIDBytes* t) noexcept {
    return Factory<FAKE_KIND("ZOOM"), kZoomFunctionTableSlots, fillZOOM>::make(t);
}
CFPLUGIN_EXPORT void* FakeFilterIR(void*, const CFUUIDBytes* t) noexcept {
    return Factory<FAKE_KIND("IR"), 4, fillIR>::make(t);
}
CFPLUGIN_EXPORT void* FakeFilterSIR(void*, const CFUUIDBytes* t) noexcept {
    return Factory<FAKE_KIND("SIR"), 5, fillSIR>::make(t);
}
CFPLUGIN_EXPORT void* FakeFilterTIVA(void*, const CFUUIDBytes* t) noexcept {
    return Factory<FAKE_KIND("TIVA"), kTivaFunctionTableSlots, fillTIVA>::make(t);
}
CFPLUGIN_EXPORT void* FakeFilterMOIRE(void*, const CFUUIDBytes* t) noexcept {
    return Factory<FAKE_KIND("MOIRE"), kMoireFunctionTableSlots, fillMOIRE>::make(t);
}
CFPLUGIN_EXPORT void* FakeFilterMC(void*, const CFUUIDBytes* t) noexcept {
    // One filler for each of the three versions; the number in it selects the record size and the
    // version shown in the log.
    return Factory<FAKE_KIND("MC"), kMCFunctionTableSlots, fillMC<2>, fillMC<3>, fillMC<1>>::make(t);
}
CFPLUGIN_EXPORT void* FakeFilterMC2P(void*, const CFUUIDBytes* t) noexcept {
    // Version 1 is given twice, so two of the three places have the same functions, with 16-byte
    // records.
    return Factory<FAKE_KIND("MC2P"), kMC2PFunctionTableSlots, fillMC2P<2>, fillMC2P<1>, fillMC2P<1>>::make(t);
}
CFPLUGIN_EXPORT void* FakeFilterDDT(void*, const CFUUIDBytes* t) noexcept {
    return Factory<FAKE_KIND("DDT"), kDDTFunctionTableSlots, fillDDT>::make(t);
}
CFPLUGIN_EXPORT void* FakeFilterNBS(void*, const CFUUIDBytes* t) noexcept {
    return Factory<FAKE_KIND("NBS"), 6, fillNBS>::make(t);
}
CFPLUGIN_EXPORT void* FakeFilterCAPS(void*, const CFUUIDBytes* t) noexcept {
    return Factory<FAKE_KIND("CAPS"), 5, fillCAPS<3>, fillCAPS<2>, fillCAPS<1>>::make(t);
}
CFPLUGIN_EXPORT void* FakeFilterFCK(void*, const CFUUIDBytes* t) noexcept {
    return Factory<FAKE_KIND("FCK"), 4, fillFCK>::make(t);
}
CFPLUGIN_EXPORT void* FakeFilterROTATE(void*, const CFUUIDBytes* t) noexcept {
    return Factory<FAKE_KIND("ROTATE"), kRotateFunctionTableSlots, fillROTATE>::make(t);
}
CFPLUGIN_EXPORT void* FakeFilterFDP(void*, const CFUUIDBytes* t) noexcept {
    // The same functions as VXM under another name; the slot count passed here decides whether the
    // depth setter is present.
    return Factory<FAKE_KIND("FDP"), kFDPFunctionTableSlots, fillPhoto<kFDP>>::make(t);
}
CFPLUGIN_EXPORT void* FakeFilterVXM(void*, const CFUUIDBytes* t) noexcept {
    return Factory<FAKE_KIND("VXM"), kVXMFunctionTableSlots, fillPhoto<kVXM>>::make(t);
}
CFPLUGIN_EXPORT void* FakeFilterJLB(void*, const CFUUIDBytes* t) noexcept {
    return Factory<FAKE_KIND("JLB"), kJLBFunctionTableSlots, fillJLB>::make(t);
}
CFPLUGIN_EXPORT void* FakeFilterACROP(void*, const CFUUIDBytes* t) noexcept {
    return Factory<ACROPKind, kACROPFunctionTableSlots, fillACROP>::make(t);
}
