// Rotation by quarter turns and mirror: a mirror-only stage reverses each line; a rotation in memory
// scatters each line into the output bitmap as it comes; a rotation of a file-backed image goes
// through the rotation plug-in, in bands when the plug-in offers them.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <string>

#include "filters/crop_geometry/rotate/rotate_filter.h"
#include "scan_module/adapters/adapter_common.h"
#include "scan_module/adapters/geometry_adapters.h"
#include "scan_module/files/tiff.h"

namespace {

// State of one rotation. Rotation 0 hands each line back at once; the other turns give nothing
// until all `total` lines are in. Their lines go into `output` directly when it is in memory,
// otherwise into `input`, from which the plug-in turns them in bands or by way of two files.
struct RotateWork {
    std::int32_t rotation;
    std::int32_t mirror;
    std::int32_t fed;
    std::int32_t total;
    // Output lines still to be given.
    std::int32_t left;
    // Set by the first read after the last input line, so that the step from writing to reading
    // happens once.
    std::int32_t drained;
    // Holds the reversed line when mirroring and the waiting line when the rotation is 0.
    SmBlock mirrorLine;
    std::size_t mirrorBytes;
    std::int32_t bytesPerPixel;
    std::int32_t pixels;
    std::int32_t lineReady;  // rotation 0: the mirrored line waits
    // Present only when the image is file-backed; its absence marks a rotation in memory.
    std::unique_ptr<smBITMAP_5> input;
    std::unique_ptr<smBITMAP_5> output;
    // The file handed to the plug-in, the file it writes back, and its folder for temporary files.
    std::string path3, path4, folder;
    void* interface;
    std::int32_t version;
    // Direct rotation in memory.
    std::uint8_t* writeAt;
    // Byte step in the output from one input line to the next; nextPixel is the step between
    // neighbours on a line. Either may be negative.
    std::int64_t nextLine;
    std::int64_t nextPixel;
    SmBlock turnBand;  // quarter turns: the lines not yet turned
    std::int32_t turnHas;
    // Banded rotation.
    std::atomic<void*> band{nullptr};
    // Set by the plug-in when the band rotation starts; only read here.
    std::uint8_t* bandBuffer;
    std::int32_t bandLines;
    // Lines already handed out of the current band, which holds bandHas lines.
    std::int32_t bandGiven;
    std::int32_t bandHas;
    // The first failure on the way out is kept, and rotate_get_line returns it from then on.
    std::int32_t error;
};

// The plug-in's and the store's codes carry their category in bits 16 to 23: kept whole.
std::int32_t composed(std::int32_t code) { return SMModuleCode(kSMModuleRotate, code); }
std::int32_t storeError(std::int32_t code) { return composed(code); }

bool banded(const RotateWork& w) { return w.version >= 2 && w.input && w.input->fp != 0; }

// One pixel of 1, 2, 3 or 6 bytes.
inline void copyPixel(std::uint8_t* to, const std::uint8_t* from, std::int32_t bytes) {
    // The fixed sizes let the compiler turn each copy into a few moves; the default covers the
    // rest, such as 4 bytes.
    switch (bytes) {
    case 1: *to = *from; break;
    case 2: std::memcpy(to, from, 2); break;
    case 3: std::memcpy(to, from, 3); break;
    case 6: std::memcpy(to, from, 6); break;
    default: std::memcpy(to, from, static_cast<std::size_t>(bytes)); break;
    }
}

template <std::int32_t F>
inline void copyPixelOf(std::uint8_t* to, const std::uint8_t* from) {
    std::memcpy(to, from, F);
}

template <std::int32_t F>
void scatterLine(std::uint8_t* to, const std::uint8_t* line, std::int32_t pixels, std::int64_t step) {
    for (std::int32_t x = 0; x < pixels; ++x, line += F, to += step) copyPixelOf<F>(to, line);
}

// A half turn writes each line reversed into its row: the row is written in order, so one line at a
// time is already a sequential copy.
void scatter(RotateWork& w, const std::uint8_t* line) {
    std::uint8_t* to = w.writeAt;
    const std::int32_t f = w.bytesPerPixel;
    switch (f) {
    case 1: scatterLine<1>(to, line, w.pixels, w.nextPixel); break;
    case 3: scatterLine<3>(to, line, w.pixels, w.nextPixel); break;
    case 6: scatterLine<6>(to, line, w.pixels, w.nextPixel); break;
    default:
        for (std::int32_t x = 0; x < w.pixels; ++x, line += f, to += w.nextPixel) copyPixel(to, line, f);
        break;
    }
    // For a half turn nextLine is negative, so the next line lands one row higher.
    w.writeAt += w.nextLine;
}

// A quarter turn makes each input line an output column. Lines wait in a band until kTurnBandLines
// have come; the band is then turned in tiles of kTurnTilePixels columns, so that each output row
// gets the band's pixels as one run and the lines read stay in the cache.
constexpr std::int32_t kTurnBandLines = 32;
// A width of 100 pixels is turned as columns 0 to 63, then 64 to 99.
constexpr std::int32_t kTurnTilePixels = 64;

template <std::int32_t F>
void turnTiles(const std::uint8_t* band, std::size_t bandRow, std::int32_t lines, std::int32_t pixels,
               std::uint8_t* base, std::int64_t nextLine, std::int64_t nextPixel) {
    for (std::int32_t x0 = 0; x0 < pixels; x0 += kTurnTilePixels) {
        const std::int32_t x1 = std::min(pixels, x0 + kTurnTilePixels);
        for (std::int32_t x = x0; x < x1; ++x) {
            // Input column x is one output row; the inner loop then walks down the band and fills
            // that row's run of `lines` pixels.
            std::uint8_t* to = base + x * nextPixel;
            const std::uint8_t* from = band + static_cast<std::size_t>(x) * F;
            for (std::int32_t k = 0; k < lines; ++k, to += nextLine, from += bandRow) copyPixelOf<F>(to, from);
        }
    }
}

void turnBand(RotateWork& w) {
    const std::int32_t lines = w.turnHas;
    if (lines == 0) return;
    const std::uint8_t* band = w.turnBand.get();
    const std::size_t row = w.mirrorBytes;
    const std::int32_t f = w.bytesPerPixel;
    switch (f) {
    case 1: turnTiles<1>(band, row, lines, w.pixels, w.writeAt, w.nextLine, w.nextPixel); break;
    case 2: turnTiles<2>(band, row, lines, w.pixels, w.writeAt, w.nextLine, w.nextPixel); break;
    case 3: turnTiles<3>(band, row, lines, w.pixels, w.writeAt, w.nextLine, w.nextPixel); break;
    case 6: turnTiles<6>(band, row, lines, w.pixels, w.writeAt, w.nextLine, w.nextPixel); break;
    default:
        for (std::int32_t x = 0; x < w.pixels; ++x) {
            std::uint8_t* to = w.writeAt + x * w.nextPixel;
            const std::uint8_t* from = band + static_cast<std::size_t>(x) * static_cast<std::size_t>(f);
            for (std::int32_t k = 0; k < lines; ++k, to += w.nextLine, from += row) copyPixel(to, from, f);
        }
        break;
    }
    // Advances by the lines really turned, so a short last band fits: 70 lines go as 32, 32 and 6.
    w.writeAt += lines * w.nextLine;
    w.turnHas = 0;
}

// One line into the memory output: straight into its row for a half turn, through the band for a
// quarter turn (turned when the band is full or the page's last line has come).
void placeLine(RotateWork& w, const std::uint8_t* line) {
    // Only quarter turns allocate the band, so its absence means a half turn.
    if (!w.turnBand) {
        scatter(w, line);
        return;
    }
    std::memcpy(w.turnBand.get() + static_cast<std::size_t>(w.turnHas) * w.mirrorBytes, line, w.mirrorBytes);
    // Relies on rotate_set_line having counted this line already. Were `fed` raised afterwards,
    // the last, partly filled band would never be turned.
    if (++w.turnHas == kTurnBandLines || w.fed == w.total) turnBand(w);
}

// Largest image in bytes that is rotated in memory; a negative value means no limit. Shared by all
// stages and read when one starts.
std::atomic<std::int64_t> gMemoryLimit{-1};

std::size_t outputLineBytes(const RotateWork& w) {
    return w.output ? static_cast<std::size_t>(w.output->lineBytesNB) : w.mirrorBytes;
}

}  // namespace

std::int32_t rotate_initialze(void** slot, PlugInInfo* entry, QLGIP_struct* gip) {
    SMStoreWork(slot, nullptr);
    if (!SMOptionKindIs(gip, kQLGIPRotate)) return kSMWrongOptionKind;
    const auto* o = static_cast<const QLGIPRotateOption*>(gip->options);
    auto* w = SMNewWork<RotateWork>();
    if (!w) return SMMemoryError(kSMModuleRotate);
    // Keeps the quarter turns within 0 to 3, so 5 becomes 1 and -1 becomes 3.
    w->rotation = o->rotation & 3;
    w->mirror = o->mirror != 0;
    // A mirrored line turned one way is the plain line turned the other way.
    if (w->mirror && (w->rotation == 1 || w->rotation == 3)) w->rotation = 4 - w->rotation;
    w->interface = entry ? entry->interface : nullptr;
    w->version = o->version;
    const auto width = static_cast<std::int32_t>(gip->width), height = static_cast<std::int32_t>(gip->height);
    const auto samples = static_cast<std::int32_t>(gip->samples), depth = static_cast<std::int32_t>(gip->depth);
    // Whole bytes only: one sample of 1 bit gives 0, which is refused below.
    w->bytesPerPixel = samples * depth / 8;
    w->pixels = width;
    w->total = height;
    w->mirrorBytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(std::max(w->bytesPerPixel, 0));
    if (w->bytesPerPixel <= 0 || width <= 0 || height <= 0) {
        SMDiscardWork(w);
        return composed(-1);
    }
    // Copied into strings, since the files are used long after this call, when the caller's option
    // may be gone.
    if (o->path[2]) w->path3 = o->path[2];
    if (o->path[3]) w->path4 = o->path[3];
    if (o->temporaryFolder) w->folder = *o->temporaryFolder;
    const auto fail = [&](std::int32_t r) {
        SMDiscardWork(w);
        return r;
    };
    if (w->rotation != 0) {
        const bool half = w->rotation == 2;
        // A quarter turn swaps the sides and, below, the two resolutions: 37 × 23 becomes 23 × 37.
        const std::int32_t ow = half ? width : height, oh = half ? height : width;
        const auto rx = static_cast<std::int32_t>(gip->resolution_x), ry = static_cast<std::int32_t>(gip->resolution_y);
        auto out = std::make_unique<smBITMAP_5>();
        const std::int64_t limit = gMemoryLimit.load();
        const std::int64_t bytes = std::int64_t{width} * height * w->bytesPerPixel;
        // Files are used only when a limit is set, the image exceeds it and there is a path for
        // the output. An image of 37 × 23 × 3 = 2553 bytes stays in memory at a limit of 2553 and
        // goes to a file at 0. The size is computed in 64 bits so that large pages do not
        // overflow.
        const std::int32_t mode = limit >= 0 && bytes > limit && o->path[1] ? 1 : 0;
        if (const std::int32_t r = out->CreateSMBitmap(mode, 1, ow, oh, samples, depth, half ? rx : ry, half ? ry : rx,
                                                       o->path[1] ? o->path[1] : "");
            r != 0)
            return fail(storeError(r));
        out->Reset();
        // Decided by what the store really opened and not by the mode asked for.
        if (out->fp != 0) {
            auto in = std::make_unique<smBITMAP_5>();
            if (const std::int32_t r =
                    in->CreateSMBitmap(1, 1, width, height, samples, depth, rx, ry, o->path[0] ? o->path[0] : "");
                r != 0)
                return fail(storeError(r));
            in->Reset();
            w->input = std::move(in);
        } else {
            // Rows of the output, by the real stored row length (the table's H × F without padding).
            const auto row = static_cast<std::int64_t>(out->lineBytes);
            const std::int64_t f = w->bytesPerPixel;
            std::uint8_t* image = out->GetBitmapPointer();
            switch (w->rotation) {
            case 1:
                // Counter-clockwise: the first input line becomes the left column, filled from the
                // bottom up. For 3 × 2 pixels of one byte with rows of 2, it goes to offsets 4, 2,
                // 0 and the second line to 5, 3, 1.
                w->writeAt = image + (width - 1) * row;
                w->nextLine = f;
                w->nextPixel = -row;
                break;
            case 2:
                // Starts at the very last pixel and runs backwards: with 3 × 2 one-byte pixels and
                // rows of 3, the first line goes to offsets 5, 4, 3.
                w->writeAt = image + (height - 1) * row + (width - 1) * f;
                w->nextLine = -row;
                w->nextPixel = -f;
                break;
            default:
                // Clockwise: the first line becomes the right column, filled from the top down.
                // The same 3 × 2 picture with rows of 2 puts it at offsets 1, 3, 5 and the second
                // line at 0, 2, 4.
                w->writeAt = image + (height - 1) * f;
                w->nextLine = -f;
                w->nextPixel = row;
                break;
            }
            if (!half) {
                w->turnBand = SmAllocate(w->mirrorBytes * kTurnBandLines);
                if (!w->turnBand) return fail(SMMemoryError(kSMModuleRotate));
            }
        }
        w->output = std::move(out);
        w->left = oh;
    } else {
        w->left = height;
    }
    if (w->mirror || w->rotation == 0) {
        w->mirrorLine = SmAllocate(w->mirrorBytes);
        if (!w->mirrorLine) return fail(SMMemoryError(kSMModuleRotate));
    }
    // Stored only once everything is ready; after any failure above, the slot stays null.
    SMStoreWork(slot, w);
    return 0;
}

std::int32_t rotate_set_line(void* work, std::uint8_t* line) {
    auto* w = static_cast<RotateWork*>(work);
    // Lines beyond the announced height are dropped without an error, since the output has no room
    // for them.
    if (w->fed >= w->total) return 0;
    const std::uint8_t* from = line;
    if (w->mirror) {
        const std::int32_t f = w->bytesPerPixel;
        // Starts at the last pixel's place and moves back while the input is read forwards.
        std::uint8_t* to = w->mirrorLine.get() + static_cast<std::size_t>(w->pixels - 1) * static_cast<std::size_t>(f);
        for (std::int32_t x = 0; x < w->pixels; ++x, to -= f) copyPixel(to, line + static_cast<std::size_t>(x) * f, f);
        from = w->mirrorLine.get();
    }
    // Counted before the line is placed, because placeLine compares `fed` with `total` to find the
    // last line.
    ++w->fed;
    if (w->rotation == 0) {
        // A mirrored line is already in this buffer, and memcpy must not be given overlapping
        // ranges.
        if (from != w->mirrorLine.get()) std::memcpy(w->mirrorLine.get(), from, w->mirrorBytes);
        // There is room for one waiting line, so it has to be fetched before the next one is set.
        w->lineReady = 1;
        return 0;
    }
    if (w->input) {
        std::uint8_t* to = SMBitmapNextWriteLine(*w->input);
        std::memcpy(to, from, std::min<std::size_t>(w->mirrorBytes, w->input->lineBytesNB));
        if (w->input->error != 0) return w->error = storeError(w->input->error);
        return 0;
    }
    placeLine(*w, from);
    return 0;
}

// Returns 1 with a line in `out`, 0 when there is none to give, or an error code.
std::int32_t rotate_get_line(void* work, std::uint8_t* out) {
    auto* w = static_cast<RotateWork*>(work);
    if (w->error != 0) return w->error;
    if (w->rotation == 0) {
        if (!w->lineReady) return 0;
        w->lineReady = 0;
        std::memcpy(out, w->mirrorLine.get(), w->mirrorBytes);
        return 1;
    }
    // The first output line of a turn needs pixels from the last input line or from every line, so
    // nothing comes out before the whole page is in.
    if (w->fed < w->total || w->left <= 0) return 0;
    const std::size_t lineBytes = outputLineBytes(*w);
    if (banded(*w)) {
        if (!w->drained) {
            w->drained = 1;
            w->input->Reset();
            if (w->input->error != 0) return w->error = storeError(w->input->error);
            auto init = SMOperation<RotateInitializeFF3Fn>(w->interface, kRotateOpInitializeFF3);
            void* handle = nullptr;
            // The store keeps its file number one higher than the plug-in's, so that 0 can mean no
            // file; hence fp - 1.
            const std::int32_t r = init ? init(&handle, w->rotation, w->input->fp - 1, w->pixels, w->total,
                                               w->bytesPerPixel, &w->bandBuffer, &w->bandLines)
                                        : -1;
            // Stored before the result is checked, so that rotate_terminate can release a handle
            // left by a failed start, and rotate_cancel can reach the running one.
            w->band.store(handle);
            if (r != 0) return w->error = composed(r);
            if (!w->bandBuffer || w->bandLines <= 0) return w->error = composed(-1);
        }
        // The band is used up, or none has been made yet, so the plug-in turns the next one. The
        // last may be short: 37 lines in bands of 16 come as 16, 16 and 5.
        if (w->bandGiven >= w->bandHas) {
            auto next = SMOperation<RotateFF3Fn>(w->interface, kRotateOpFF3);
            const std::int32_t r = next ? next(w->band.load()) : -1;
            if (r != 0) return w->error = composed(r);
            w->bandHas = std::min(w->bandLines, w->left);
            w->bandGiven = 0;
        }
        // The band holds whole destination lines.
        const std::size_t bandRow = static_cast<std::size_t>(w->rotation == 2 ? w->pixels : w->total) *
                                    static_cast<std::size_t>(w->bytesPerPixel);
        std::memcpy(out, w->bandBuffer + static_cast<std::size_t>(w->bandGiven) * bandRow,
                    std::min(lineBytes, bandRow));
        ++w->bandGiven;
        --w->left;
        return 1;
    }
    if (!w->drained) {
        w->drained = 1;
        // A file-backed image without bands is turned here in one go, during the first read; a
        // memory image is already complete and needs only the reset.
        if (w->input) {
            if (const std::int32_t r = rotate_main(w); r != 0) return w->error = r;
        }
        w->output->Reset();
    }
    const std::uint8_t* from = SMBitmapNextReadLine(*w->output);
    // Checked before the copy, so a failed read hands out no pixels.
    if (w->output->error != 0) return w->error = storeError(w->output->error);
    std::memcpy(out, from, lineBytes);
    --w->left;
    return 1;
}

// Saves the input as a TIFF at path3, lets the plug-in write the turned image to path4, and reads
// that back into `output` row by row. Both files are removed on the way, after failures too.
std::int32_t rotate_main(void* work) {
    auto* w = static_cast<RotateWork*>(work);
    if (!w->input || !w->output) return composed(-1);
    w->input->Reset();
    if (const std::int32_t r = SaveTiff(w->path3, *w->input, 0, 0); r != 0) {
        ::unlink(w->path3.c_str());
        return storeError(r);
    }
    auto rotate = SMOperation<RotateBitmapFn>(w->interface, kRotateOpBitmap);
    const std::int32_t r = rotate ? rotate(w->rotation, w->path3.c_str(), w->path4.c_str(), w->folder.c_str(),
                                           w->pixels, w->total, w->bytesPerPixel)
                                  : -1;
    ::unlink(w->path3.c_str());
    // The plug-in may have written part of its result before it failed.
    if (r != 0) {
        ::unlink(w->path4.c_str());
        return composed(r);
    }
    const int fd = ::open(w->path4.c_str(), O_RDONLY);
    if (fd < 0) return SMAdapterError(kSMModuleRotate, kSMCatOpen, 0);
    smBITMAP_5& out = *w->output;
    out.Reset();
    // The result file is read as bare rows from its first byte, with neither header nor padding:
    // width × bytes per pixel each.
    const std::size_t rowBytes = static_cast<std::size_t>(out.width) * static_cast<std::size_t>(w->bytesPerPixel);
    std::int32_t result = 0;
    for (std::int32_t y = 0; y < out.height; ++y) {
        std::uint8_t* to = SMBitmapNextWriteLine(out);
        // A row that comes back incomplete ends the copy and is reported as a short read.
        if (::read(fd, to, rowBytes) != static_cast<ssize_t>(rowBytes)) {
            result = SMAdapterError(kSMModuleRotate, kSMCatShortRead, 0);
            break;
        }
    }
    ::close(fd);
    ::unlink(w->path4.c_str());
    // Back to the first row, so that reading starts there. A store error is reported only when the
    // copy itself went well.
    out.Reset();
    if (result == 0 && out.error != 0) result = storeError(out.error);
    return result;
}

// Returns the previous limit, so a caller can put it back. Stages already started keep the storage
// they chose.
std::int64_t SMSetRotateMemoryLimit(std::int64_t bytes) { return gMemoryLimit.exchange(bytes); }

// Made to be called while another thread is rotating: it reads the handle atomically and only asks
// the plug-in to stop. Releasing the handle is left to rotate_terminate, and `work` must stay
// alive until this returns.
void rotate_cancel(void* work) {
    auto* w = static_cast<RotateWork*>(work);
    if (!w || w->version < 2) return;
    void* handle = w->band.load();
    // Null before the band rotation has started and for rotations that use no bands; there is
    // nothing to stop then.
    if (!handle) return;
    if (auto cancel = SMOperation<RotateCancelFF3Fn>(w->interface, kRotateOpCancelFF3)) cancel(handle);
}

void rotate_terminate(void** slot) {
    if (!slot || !*slot) return;
    auto* w = static_cast<RotateWork*>(*slot);
    if (banded(*w)) {
        // Taken out of the field in one step, so the handle is released once and is no longer
        // there for a cancel to find. This has to come before the work is deleted, as the
        // interface is read from it.
        void* handle = w->band.exchange(nullptr);
        if (handle) {
            if (auto term = SMOperation<RotateTerminateFF3Fn>(w->interface, kRotateOpTerminateFF3)) term(&handle);
        }
    }
    SMDeleteWork<RotateWork>(slot);
}
