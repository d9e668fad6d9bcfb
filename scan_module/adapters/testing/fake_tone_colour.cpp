// The fake tone, colour and gamma plug-ins (AG, AUSM, SMAC, GERCG, FILTER, HSL, RSTCOL, STAD, RACS,
// DIVUR, TDG, TONVEL): every operation the adapters call, logging its arguments and answering from
// the control block's script (fake_filters_control.h and fake_crop_tone_control.h describe the
// shapes). The line stages hold their lines in a line_filter record.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "filters/outside/ag_filter.h"
#include "filters/outside/ausm_filter.h"
#include "filters/outside/gercc_filter.h"
#include "filters/outside/gercg_filter.h"
#include "filters/outside/matrix_filter.h"
#include "filters/outside/smac_filter.h"
#include "filters/outside/stad_filter.h"
#include "filters/tone_colour/divur/divur_filter.h"
#include "filters/tone_colour/hsl/hsl_filter.h"
#include "filters/tone_colour/racs/racs_filter.h"
#include "filters/tone_colour/tdg/tdg_filter.h"
#include "filters/tone_colour/tonvel/tonvel_filter.h"
#include "scan_module/adapters/testing/fake_filters_support.h"

namespace {

using namespace fake_filters::internal;
using fake_filters::Control;
using plugin_model::setSlot;
using plugin_model::setTableSlot;

// ---- AG ----
std::int32_t agGammaV1(const void*, const AGRegion36* region, const void* info, const std::uint16_t*,
                       std::uint16_t* table, const AGSizeRecord* size, std::int32_t zero, const std::uint8_t* flag,
                       std::uint8_t value, std::int32_t, std::int32_t, std::int32_t) {
    // A null flag is logged as -1, which no byte value can equal. `info` is untyped, so its record
    // length of 44 bytes is given explicitly.
    log("AG", 3, {zero, flag ? *flag : -1, value}, {rec(region), rec(info, 44), rec(size)});
    // The table is interleaved, three equal inverted values per input, so the caller must provide
    // 3 * 65536 entries. Input 0 gives 65535 in all three.
    for (std::uint32_t i = 0; i < 65536; ++i) table[3 * i] = table[3 * i + 1] = table[3 * i + 2] = 65535 - i;
    return result("AG", 3);
}
std::int32_t agStart(const void* parameter) {
    // The first 8 bytes of the path or the file (the tests give at least 8).
    log("AG", 4, {}, {parameter ? rec(static_cast<const std::uint8_t*>(parameter), 8) : Bytes{}});
    return result("AG", 4);
}
std::int32_t agAnalyse(const AGRegion16* region, const void*, std::uint8_t film, std::uint8_t flag, std::uint8_t value,
                       const void* info, std::uint8_t* area, std::uint8_t* second) {
    // The distance between the two output areas goes into the log so that a test can check their
    // layout. It has a meaning only when both lie in one buffer.
    log("AG", 6, {film, flag, value, second - area}, {rec(region), rec(info, 44)});
    // The two areas get different fill bytes, so they can be told apart later: agMakeTable logs
    // the first byte of the half it is given, which is 161 for this one and 178 for the second.
    std::memset(area, 0xA1, 128);
    std::memset(second, 0xB2, 128);
    return result("AG", 6);
}
// Each channel gets a different curve, so a swapped channel shows up in the result. Input 1000
// gives 64535, 500 and 1000.
std::int32_t agMakeTable(const std::uint8_t* half, std::uint16_t* table, std::int32_t keep) {
    log("AG", 7, {half ? half[0] : -1, keep});
    for (std::uint32_t i = 0; i < 65536; ++i) {
        table[3 * i] = 65535 - i;
        table[3 * i + 1] = static_cast<std::uint16_t>(i / 2);
        table[3 * i + 2] = static_cast<std::uint16_t>(i);
    }
    return result("AG", 7);
}

// ---- the fed pairs: AUSM and SMAC (a band per call), GERCG (a line per call) and FILTER ----
// Each holds the script's hold-back; the plug-ins keep static state, so one record per kind.
struct Held {
    // State of one fed kind between its initialise and terminate calls. It owns the line record
    // through a raw pointer, so reset() and clear() must destroy the record before they overwrite
    // the members.
    HeldLines* lines = nullptr;
    std::size_t lineBytes = 0;
    std::int32_t height = 0;
    std::int32_t calls = 0;
    Bytes input;  // GERCG's own input line
    // `ends` is the line count at which the record ends by itself, with 0 leaving the end to
    // finish(). `lines_` is only remembered, for callers that count lines themselves as
    // gercgExecute does.
    void reset(std::size_t bytes, std::int32_t lines_, std::uint32_t ends, std::size_t held) {
        HeldLines::destroy(&lines);
        *this = Held{};
        lineBytes = bytes;
        height = lines_;
        lines = newHeldLines(bytes, ends, held);
    }
    void clear() {
        HeldLines::destroy(&lines);
        *this = Held{};
    }
};
// AUSM and SMAC share their code but not their record, so both can run in one pipeline. A second
// initialise of the same kind drops the lines of the first.
Held gAUSM, gSMAC, gGERCG, gFILTER;

// Typed as the plug-in's own entry: a call through a pointer of another function type is undefined.
template <const char* Kind, Held* H, typename Options>
std::int32_t heldInitialize(void* param, std::int32_t size, const char* name, Options* options, SMPlugInImageInfo* in,
                            SMPlugInImageInfo* out) {
    // The call is logged before the script is asked, so a call that is scripted to fail still
    // appears in the log.
    log(Kind, 3, {size, param ? 1 : 0}, {text(name), rec(options), rec(in), rec(out)});
    // The end of the image is the flush call, not the line count.
    H->reset(in->lineBytes, static_cast<std::int32_t>(in->lines), 0, holdBack());
    // Only a successful initialise counts a handle, whereas heldTerminate takes one off
    // unconditionally. liveHandles therefore returns to 0 only if terminate is called once per
    // successful initialise.
    const std::int32_t r = result(Kind, 3);
    if (r == 0) handles(1);
    return r;
}
template <const char* Kind, Held* H>
std::int32_t heldExecute(const std::uint8_t* line, std::int32_t lineSize, SMPlugInImageInfo* in, std::uint8_t* band,
                         std::int32_t bandSize, SMPlugInImageInfo* out) {
    log(Kind, 5, {lineSize, bandSize, in->lines}, {rec(in), rec(out)});
    // The fallback of 1 avoids a division by zero when there is no line size, for example before
    // initialise.
    const std::size_t stride = H->lineBytes ? H->lineBytes : 1;
    // Only whole lines fit: a band of 1000 bytes with lines of 300 bytes takes 3.
    const std::size_t capacity = static_cast<std::size_t>(bandSize) / stride;
    // A line count of exactly 1 feeds a line, and any other count is the flush call.
    if (in->lines == 1) {
        // AUSM passes the band's size as the second argument: a line is at most a block's line.
        if (H->lines) H->lines->setLine(line, std::min<std::size_t>(static_cast<std::size_t>(lineSize), in->lineBytes));
        // The band's capacity is the only limit while feeding. With a hold-back of 1 the first
        // line gives a count of 0 and the second gives 1.
        out->lines = drain(H->lines, band, stride, capacity, SIZE_MAX);
    } else {
        // Lines that do not fit or exceed the script's flushLines stay in the record for a later
        // flush. With 5 lines held, flushLines at 2 and a large enough band, successive flushes
        // give 2, 2 and 1.
        if (H->lines) H->lines->finish();
        out->lines = drain(H->lines, band, stride, capacity, flushMost());
    }
    // The script is asked after the band is filled, so a scripted error still comes with its lines
    // and their count.
    return result(Kind, 5);
}
template <const char* Kind, Held* H>
std::int32_t heldTerminate(void** work) {
    // Only the presence of the work area is logged. It is neither freed nor cleared here, and the
    // held lines are dropped even when the scripted result is an error.
    log(Kind, 4, {work && *work ? 1 : 0});
    H->clear();
    handles(-1);
    return result(Kind, 4);
}
// Named arrays are needed because a string literal cannot be a template argument for `const char*
// Kind`.
constexpr char kAUSM[] = "AUSM";
constexpr char kSMAC[] = "SMAC";

std::int32_t gercgInitialize(void* param, std::int32_t size, const char* name, const GercGOptions* options,
                             const GercGImage* image, std::uint16_t level, GercGLineRecord* lines) {
    log("GERCG", 3, {size, level, param ? 1 : 0}, {text(name), rec(options), rec(image)});
    // Lines past the image's height flush it.
    gGERCG.reset(static_cast<std::size_t>(image->width) * image->samples * (image->depth / 8), image->height, 0,
                 holdBack());
    // The caller writes each line into this buffer through lines->input, so it must be sized after
    // reset(), which empties it. The pointer is valid until the next initialise or terminate.
    gGERCG.input.assign(gGERCG.lineBytes, 0);
    const bool none = with([](Control& c) { return c.noInputLine; });
    // A null pointer here lets a test see how the caller copes with a plug-in that supplies no
    // input line.
    lines->input = none ? nullptr : gGERCG.input.data();
    const std::int32_t r = result("GERCG", 3);
    if (r == 0) handles(1);
    return r;
}
// The call number decides between feeding and flushing. For 10 lines with 2 held back, calls 1 and
// 2 give nothing, calls 3 to 10 give one line each, and calls 11 and 12 give the last two.
std::int32_t gercgExecute(GercGLineRecord* lines) {
    ++gGERCG.calls;
    log("GERCG", 5, {gGERCG.calls});
    if (gGERCG.lines) {
        if (gGERCG.calls <= gGERCG.height)
            gGERCG.lines->setLine(gGERCG.input.data());
        else
            gGERCG.lines->finish();
    }
    // At most one line comes out per call, so `produced` is 0 or 1 and the output needs room for a
    // single line.
    lines->produced = static_cast<std::uint16_t>(drain(gGERCG.lines, lines->output, gGERCG.lineBytes, 1, 1));
    return result("GERCG", 5);
}
std::int32_t gercgTerminate(void** work) {
    log("GERCG", 4, {work && *work ? 1 : 0});
    // This also releases the input line, so the pointer handed out at initialise must not be used
    // afterwards.
    gGERCG.clear();
    handles(-1);
    return result("GERCG", 4);
}

std::int32_t filterReady() { return gFILTER.lines ? static_cast<std::int32_t>(gFILTER.lines->ready()) : 0; }
std::int32_t filterInitialize(void* handle, std::int32_t lineBufferSize, std::int32_t width, std::int32_t height,
                              std::int32_t bytesPerPixel, const std::uint8_t* kernel) {
    log("FILTER", 3, {lineBufferSize, width, height, bytesPerPixel, handle ? 1 : 0}, {rec(kernel, kFilterKernelBytes)});
    // The image's last line lets the held lines out; an image without lines holds none back.
    const std::uint32_t lines = height > 0 ? static_cast<std::uint32_t>(height) : 0;
    // The height is passed as the record's own end, unlike AUSM, SMAC and GERCG, which pass 0 and
    // end with finish(). FILTER has no flush call in its table.
    gFILTER.reset(static_cast<std::size_t>(width) * bytesPerPixel, height, lines, lines ? holdBack() : 0);
    const std::int32_t r = result("FILTER", 3);
    if (r == 0) handles(1);
    return r;
}
// `ready` tells the caller how many lines it can fetch now with filterGetLine. It is written even
// when the scripted result is an error.
std::int32_t filterSetLine(void*, std::uint8_t* line, std::int32_t* ready) {
    if (gFILTER.lines) gFILTER.lines->setLine(line);
    *ready = filterReady();
    log("FILTER", 5, {*ready});
    return result("FILTER", 5);
}
std::int32_t filterGetLine(void*, std::uint8_t* out, std::int32_t* ready) {
    // With no line ready, `out` keeps its contents and the return value does not show it, so
    // callers have to go by the `ready` count of the call before.
    drain(gFILTER.lines, out, gFILTER.lineBytes, 1, 1);
    *ready = filterReady();
    log("FILTER", 6, {*ready});
    return result("FILTER", 6);
}
std::int32_t filterTerminate(void*) {
    log("FILTER", 4, {});
    gFILTER.clear();
    handles(-1);
    return result("FILTER", 4);
}

// ---- HSL ----
std::uint8_t hslInitialize(void** handle) {
    log("HSL", 3, {handle ? 1 : 0});
    const std::int32_t r = result("HSL", 3);
    *handle = r == 0 ? std::malloc(16) : nullptr;
    // The handle is only a token, since hslApply never reads the memory behind it. A scripted
    // error gives a null handle and counts nothing.
    if (*handle) handles(1);
    // The result is cut to one byte, so a script for this kind should stay within 0 to 255: 256
    // would reach the caller as 0. The same holds for the RSTCOL and STAD operations.
    return static_cast<std::uint8_t>(r);
}
void hslTerminate(void* handle) {
    log("HSL", 4, {handle ? 1 : 0});
    // Nulls are not counted, so a terminate after a failed initialise leaves liveHandles balanced.
    if (handle) handles(-1);
    std::free(handle);
}
std::uint8_t hslApply(void* handle, const ColorBalanceSetting* s, void* pixels) {
    log("HSL", 5, {handle ? 1 : 0}, {rec(s)});
    // The order of the three settings is the order of the samples in a pixel, red first.
    const std::int32_t add[3] = {s->cyanRed, s->magentaGreen, s->yellowBlue};
    for (std::int32_t i = 0; i < s->pixelsPerLine; ++i)
        for (int c = 0; c < 3; ++c) {
            // Format 3 is handled as 8-bit samples and format 4 as 16-bit samples. Other formats
            // leave the pixels as they are. In 8 bits, 250 plus 20 is clamped to 255 and 5 minus
            // 10 to 0.
            if (s->pixelFormat == 3) {
                auto* p = static_cast<std::uint8_t*>(pixels) + 3 * i + c;
                *p = static_cast<std::uint8_t>(std::clamp(*p + add[c], 0, 255));
            } else if (s->pixelFormat == 4) {
                auto* p = static_cast<std::uint16_t*>(pixels) + 3 * i + c;
                *p = static_cast<std::uint16_t>(std::clamp(*p + add[c], 0, 65535));
            }
        }
    return static_cast<std::uint8_t>(result("HSL", 5));
}

// ---- RSTCOL (GercC) ----
std::uint8_t gerccInitialize(void* param, std::int32_t size, const char* name, const GercCOptions* options,
                             std::uint8_t* area, std::uint16_t level, const GercCReference* reference,
                             const void* image) {
    log("RSTCOL", 3, {size, level, param ? 1 : 0, area ? 1 : 0, image ? 1 : 0},
        {text(name), rec(options), rec(reference)});
    return static_cast<std::uint8_t>(result("RSTCOL", 3));
}
std::uint8_t gerccLine(std::uint8_t*, const GercCLineInfo* info, const std::uint8_t* in, std::uint8_t* out) {
    // The first integer shows whether the caller works in place.
    log("RSTCOL", 4, {in == out ? 1 : 0}, {rec(info)});
    // Copying with memmove and then inverting only `out` works in place as well, and leaves a
    // separate input line unchanged.
    std::memmove(out, in, info->lineBytes);
    invert(out, info->lineBytes);
    return static_cast<std::uint8_t>(result("RSTCOL", 4));
}
std::uint8_t gerccSetup(std::uint32_t* six) {
    log("RSTCOL", 5, {}, {rec(six, 24)});
    return static_cast<std::uint8_t>(result("RSTCOL", 5));
}

// ---- STAD ----
void stadFill(int op, std::uint16_t* table, std::uint32_t channels) {
    // The planes lie one after another, unlike AG's interleaved table. No more than 3 are written,
    // whatever channel count is scripted. For operation 3, plane 1, entry 10 is 3110, and plane 2,
    // entry 65535 wraps from 68735 to 3199.
    for (std::uint32_t c = 0; c < channels && c < 3; ++c)
        for (std::uint32_t i = 0; i < 65536; ++i) table[c * 65536 + i] = fake_filters::stadEntry(op, c, i);
}
std::uint8_t stadAdaptive(const std::uint8_t* extra, const char* name, const STADImage* image, const void* pixels,
                          const STADParamTone* param, const STADGammaRange* range, std::uint8_t* out,
                          std::uint16_t* table, std::int32_t size, void* buffer) {
    log("STAD", 3, {extra ? *extra : -1, size, pixels ? 1 : 0, buffer ? 1 : 0},
        {text(name), rec(image), rec(param), rec(range)});
    const std::int32_t r = result("STAD", 3);
    // log(), result() and with() each take the same non-recursive lock, so they must follow one
    // another. Calling one of the others inside the function given to with() would deadlock.
    const auto type = static_cast<std::uint16_t>(with([](Control& c) { return c.documentType; }));
    std::memcpy(out, &type, 2);
    // An error leaves the table untouched, although the document type has already been written.
    // Three planes are filled here regardless of the scripted channel count.
    if (r == 0) stadFill(3, table, 3);
    return static_cast<std::uint8_t>(r);
}
// One body serves both second base and copy gamma. Op selects the log entry, the script queue and
// the table values, so a test can tell which of the two produced a table.
template <int Op>
std::uint8_t stadTable(const char* name, const STADParamTable* param, std::uint8_t* out, std::uint32_t* scratch,
                       std::uint16_t* table, std::int32_t size, void* buffer) {
    log("STAD", Op, {size, scratch ? 1 : 0, buffer ? 1 : 0}, {text(name), rec(param)});
    const std::int32_t r = result("STAD", Op);
    const std::uint32_t channels = with([](Control& c) { return c.channels; });
    // The channel count goes to bytes 8 to 11 of the answer, on errors too. memcpy is used because
    // a byte buffer need not be aligned for a 32-bit value.
    std::memcpy(out + 8, &channels, 4);
    if (r == 0) stadFill(Op, table, channels);
    return static_cast<std::uint8_t>(r);
}
std::uint8_t stadMasking(const char* name, const STADParamTone* param, std::uint8_t*, std::uint32_t* scratch,
                         double* matrix, std::int32_t size, void* buffer) {
    log("STAD", 7, {size, scratch ? 1 : 0, buffer ? 1 : 0}, {text(name), rec(param)});
    // All 27 values are copied before the script is asked, so the caller's matrix needs room for
    // 27 doubles even when an error is scripted.
    with([&](Control& c) { return std::copy(c.matrix.begin(), c.matrix.end(), matrix); });
    return static_cast<std::uint8_t>(result("STAD", 7));
}
std::uint8_t stadDocumentType(std::uint8_t extra, const char* name, const STADImage* image, const void* pixels,
                              std::uint16_t* type, std::int32_t size, void* buffer) {
    // `*type` is logged as the caller passed it in, before the scripted type replaces it below.
    log("STAD", 4, {extra, *type, size, pixels ? 1 : 0, buffer ? 1 : 0}, {text(name), rec(image)});
    const std::int32_t r = result("STAD", 4);
    *type = static_cast<std::uint16_t>(with([](Control& c) { return c.documentType; }));
    return static_cast<std::uint8_t>(r);
}

// ---- RACS ----
std::int32_t racsInit(RACSWork** handle, const RACSInitParam* param) {
    log("RACS", 3, {param->mode, param->zero, param->block ? 1 : 0},
        {param->block ? rec(static_cast<const std::uint8_t*>(param->block), 4) : Bytes{}});
    const std::int32_t r = result("RACS", 3);
    // An error returns before anything is allocated, so the caller's handle keeps its old value
    // and no handle is counted.
    if (r != 0) return r;
    auto* w = static_cast<RACSWork*>(std::calloc(1, sizeof(RACSWork)));
    w->magic = 0x52414353;
    w->mode = static_cast<std::int32_t>(param->mode);
    // Room for 3 * 65536 entries of 2 bytes, 393216 bytes in all. The work record owns it until
    // racsFree.
    w->table16to16 = static_cast<std::uint16_t*>(std::malloc(3 * 65536 * 2));
    for (std::uint32_t i = 0; i < 65536; ++i) w->table16to16[i] = fake_filters::racsEntry(i);
    *handle = w;
    handles(1);
    return 0;
}
std::int32_t racsCalc(RACSWork** handle, RACSImageInfo* source, const void* image, RACSImageInfo* destination,
                      void* destinationImage) {
    log("RACS", 4, {handle && *handle ? 1 : 0, image ? 1 : 0, destinationImage ? 1 : 0}, {rec(source)});
    const std::int32_t r = result("RACS", 4);
    // The destination learns the document type only on success. Neither image is read or written,
    // only their presence is logged.
    if (r == 0) destination->documentType = with([](Control& c) { return c.documentType; });
    return r;
}
// This one neither logs nor asks the script, and it fails on every call.
std::int32_t racsExec(RACSWork**, RACSImageInfo*, const void*, RACSImageInfo*, void*) { return -1; }
std::int32_t racsFree(RACSWork** handle) {
    log("RACS", 6, {});
    // A handle that is null or already freed gives -1 and leaves the count alone. The call has
    // been logged by then, so a double free is visible to a test.
    if (!handle || !*handle) return -1;
    // The table goes first because its pointer is stored in the record freed next.
    std::free((*handle)->table16to16);
    std::free(*handle);
    *handle = nullptr;
    handles(-1);
    return 0;
}

// ---- DIVUR ----
std::int32_t divurWorkSize() {
    // The work size is fixed and the script is not asked.
    log("DIVUR", 3, {});
    return 104;
}
std::int32_t divurInitialize(void* work, std::int32_t kind, std::int32_t level, std::int32_t c, const char* name,
                             const DIVURImageDescription* d, std::int32_t size, void* param) {
    // The caller's work area is not written, and DIVUR does not take part in the liveHandles
    // count.
    log("DIVUR", 4, {kind, level, c, size, work ? 1 : 0, param ? 1 : 0}, {text(name), rec(d)});
    return result("DIVUR", 4);
}
std::int32_t divurCorrection(void* work, std::int32_t kind, std::int32_t level, std::int32_t c, const char* name,
                             const DIVURSource* src, const DIVURSource* dst, const DIVURImageDescription* d, void* cb,
                             void* cbv, std::int32_t interval, std::int32_t size, void* param) {
    // The source type decides what `data` is: the path of a file or the pixels themselves.
    const bool file = src->type == kDIVURSourceFile;
    Bytes path = file ? text(static_cast<const char*>(src->data)) : Bytes{};
    // The path is always the fourth record and is empty for a source in memory. `dst` is only
    // compared with `src`, and the pixels are changed in the source.
    log("DIVUR", 5,
        {kind, level, c, interval, size, src == dst ? 1 : 0, cb ? 1 : 0, cbv ? 1 : 0, work ? 1 : 0, param ? 1 : 0},
        {text(name), rec(src), rec(d), path});
    // Colour 0 means three samples per pixel, anything else one. An image of 10 by 4 pixels in
    // colour 0 with 16 bits has 10 * 4 * 3 * 2 = 240 bytes. Starting from size_t keeps the product
    // out of 32-bit arithmetic.
    const std::size_t bytes = std::size_t{d->width} * d->height * (d->colour == 0 ? 3 : 1) * (d->bits / 8);
    if (file) {
        const int fd = ::open(static_cast<const char*>(src->data), O_RDWR);
        // This 99 and the 98 for a failed read or write return before the script is asked, so the
        // scripted result stays queued for the next call.
        if (fd < 0) return 99;
        Bytes buf(bytes);
        // A short read counts as a failure, and the && further down then skips the write, leaving
        // the file unchanged.
        const bool ok = ::pread(fd, buf.data(), bytes, src->offset) == static_cast<ssize_t>(bytes);
        invert(buf.data(), bytes);
        const bool wrote = ok && ::pwrite(fd, buf.data(), bytes, src->offset) == static_cast<ssize_t>(bytes);
        ::close(fd);
        if (!wrote) return 98;
    } else {
        // The pixels are inverted in place, so the memory behind the const pointer must be
        // writable.
        invert(static_cast<std::uint8_t*>(const_cast<void*>(src->data)), bytes);
    }
    return result("DIVUR", 5);
}
std::int32_t divurTerminate(void* work) {
    log("DIVUR", 6, {work ? 1 : 0});
    return 0;
}

// ---- TDG: collects the image, then gives it back inverted ----
std::int32_t tdgInitialize(void** handle) {
    log("TDG", 3, {});
    const std::int32_t r = result("TDG", 3);
    *handle = r == 0 ? new Collector : nullptr;
    if (*handle) handles(1);
    return r;
}
void tdgTerminate(void** handle) {
    log("TDG", 4, {handle && *handle ? 1 : 0});
    if (handle && *handle) handles(-1);
    delete static_cast<Collector*>(*handle);
    *handle = nullptr;
}
std::int32_t tdgUpdate(void* handle) {
    auto* c = static_cast<Collector*>(handle);
    // The sizes must be set before the update, because later changes take effect only at the next
    // one. Multiplying before dividing by 8 keeps depths that are not whole bytes: 3 samples, 100
    // pixels and 8 bits give 300.
    c->lineBytes = c->samples * c->width * c->depth / 8;
    // A new record is started, which drops the lines collected so far.
    c->start();
    log("TDG", 5, {c->lineBytes});
    return result("TDG", 5);
}
void tdgSetParameter(void*, const void* p) {
    log("TDG", 6, {}, {p ? rec(static_cast<const std::uint8_t*>(p), 4) : Bytes{}});
}
// Lines set are not logged, so a test finds no call for this operation.
void tdgSetLine(void* handle, const std::uint8_t* line) { static_cast<Collector*>(handle)->set(line); }
std::int32_t tdgGetLine(void* handle, std::uint8_t* out) {
    return static_cast<Collector*>(handle)->get("TDG", kTDGOpGetLine, out);
}
// The setters share a body, and Op picks both the logged operation and the field. The resolution
// matches neither field and is only logged.
template <int Op>
void tdgSet32(void* handle, std::uint32_t v) {
    log("TDG", Op, {v});
    auto* c = static_cast<Collector*>(handle);
    if (Op == kTDGOpSetWidth) c->width = v;
    if (Op == kTDGOpSetHeight) c->height = v;
}
// A caller that sets neither value gets the Collector's defaults of 3 samples and 8 bits.
template <int Op>
void tdgSet16(void* handle, std::uint16_t v) {
    log("TDG", Op, {v});
    auto* c = static_cast<Collector*>(handle);
    if (Op == kTDGOpSetSample) c->samples = v;
    if (Op == kTDGOpSetDepth) c->depth = v;
}
// The log holds integers, so the gamma is stored in thousandths and cut off: 2.5 becomes 2500.
void tdgSetGamma(void*, double g) { log("TDG", kTDGOpSetMonitorGamma, {static_cast<std::int64_t>(g * 1000)}); }

// ---- TONVEL ----
void tonvelMakeToneCurve(const std::uint8_t*, const ToneCurveParam* param, const ToneCurveEntry* curves,
                         ToneCurveEntry* output, KunekuneData* knee) {
    // TONVEL uses the crop-and-tone block, so its calls are not in the log that the other kinds of
    // this bundle part write to.
    fake_crop_tone::Control& ct = cropToneState();
    {
        std::lock_guard<std::mutex> g(ct.lock);
        ct.calls.push_back({"TONVEL", 3, {}, {rec(param), rec(knee)}});
    }
    // The null check comes after the logging, so a call with missing arguments is still recorded
    // but writes no output.
    if (!param || !curves || !output) return;
    const std::uint32_t n = std::min<std::uint32_t>(param->size, 65536);
    // Index 0 is unused so that the indices match toneEntry's channels 1 to 3. One nonzero entry
    // marks a whole column as given, so every entry must be scanned before the first output is
    // written.
    bool computed[4] = {};
    for (std::uint32_t i = 0; i < n; ++i) {
        computed[1] = computed[1] || curves[i].red;
        computed[2] = computed[2] || curves[i].green;
        computed[3] = computed[3] || curves[i].blue;
    }
    for (std::uint32_t i = 0; i < n; ++i) {
        // With a size of 65536, an input of 1000, a master brightness of 130 and all other
        // settings at 128, the shift is 512 and the output 1512.
        output[i].red = fake_crop_tone::toneEntry(computed[1] ? curves[i].red : i, *param, 1);
        output[i].green = fake_crop_tone::toneEntry(computed[2] ? curves[i].green : i, *param, 2);
        output[i].blue = fake_crop_tone::toneEntry(computed[3] ? curves[i].blue : i, *param, 3);
    }
}
std::int32_t tonvelCalc(std::uint32_t range, std::uint8_t count, const TonePoint* points, std::uint32_t size,
                        std::uint32_t* output) {
    fake_crop_tone::Control& ct = cropToneState();
    // A null pointer is taken as no points whatever the count says, and curveEntry then gives 0
    // for every entry.
    std::vector<TonePoint> pts(points, points + (points ? count : 0));
    std::int32_t r = 0;
    {
        std::lock_guard<std::mutex> g(ct.lock);
        ct.calls.push_back({"TONVEL", 4, {range, count, size}, {rec(pts.data(), pts.size() * sizeof(TonePoint))}});
        // The lock taken for the log must still be held here, since cropToneResult relies on its
        // caller for it.
        r = cropToneResult("TONVEL", 4);
    }
    // A scripted error leaves the output untouched, and a null output with no error still answers
    // 0.
    if (r != 0 || !output) return r;
    // For a line from (0, 0) to (255, 255) with range 256 and size 65536, entry 257 stands for
    // input 1 and gives 257.
    for (std::uint32_t i = 0; i < size; ++i) output[i] = fake_crop_tone::curveEntry(pts, range, size, i);
    return 0;
}

// ---- tables ----
void fillAG(void** s, std::size_t) {
    // The casts to the plug-in's own function types make the compiler reject a fake whose
    // signature has drifted.
    setSlot(s, kAGOpGammaV1, static_cast<AGGammaV1Fn>(agGammaV1));
    setSlot(s, kAGOpStart, static_cast<AGStartFn>(agStart));
    setSlot(s, kAGOpAnalyse, static_cast<AGAnalyseFn>(agAnalyse));
    setSlot(s, kAGOpMakeTable, static_cast<AGMakeTableFn>(agMakeTable));
}
template <const char* Kind, Held* H, typename Options>
void fillHeld(void** s, std::size_t) {
    // No cast is possible to one common type here, because the options type differs between AUSM
    // and SMAC.
    setSlot(s, kAUSMOpInitialize, heldInitialize<Kind, H, Options>);
    setSlot(s, kAUSMOpTerminate, static_cast<AUSMTerminateFn>(heldTerminate<Kind, H>));
    setSlot(s, kAUSMOpExecute, static_cast<AUSMExecuteFn>(heldExecute<Kind, H>));
}
// fillHeld writes SMAC's table with AUSM's slot numbers, so the two sets must agree.
static_assert(kAUSMOpInitialize == kSMACOpInitialize && kAUSMOpTerminate == kSMACOpTerminate &&
              kAUSMOpExecute == kSMACOpExecute);
void fillGERCG(void** s, std::size_t) {
    setSlot(s, kGercGOpInitialize, static_cast<GercGInitializeFn>(gercgInitialize));
    setSlot(s, kGercGOpTerminate, static_cast<GercGTerminateFn>(gercgTerminate));
    setSlot(s, kGercGOpExecute, static_cast<GercGExecuteFn>(gercgExecute));
}
void fillFILTER(void** s, std::size_t) {
    setSlot(s, kFilterOpInitialize, static_cast<FilterInitializeFn>(filterInitialize));
    setSlot(s, kFilterOpTerminate, static_cast<FilterTerminateFn>(filterTerminate));
    setSlot(s, kFilterOpSetLine, static_cast<FilterLineFn>(filterSetLine));
    setSlot(s, kFilterOpGetLine, static_cast<FilterLineFn>(filterGetLine));
}
void fillRSTCOL(void** s, std::size_t) {
    setSlot(s, kGercCOpInitialize, static_cast<GercCInitializeFn>(gerccInitialize));
    setSlot(s, kGercCOpLine, static_cast<GercCLineFn>(gerccLine));
    setSlot(s, kGercCOpSetup, static_cast<GercCSetupFn>(gerccSetup));
}
void fillSTAD(void** s, std::size_t) {
    setSlot(s, kSTADOpAdaptiveGamma, static_cast<STADAdaptiveFn>(stadAdaptive));
    setSlot(s, kSTADOpDocumentType, static_cast<STADDocumentTypeFn>(stadDocumentType));
    setSlot(s, kSTADOpSecondBase, static_cast<STADTableFn>(stadTable<kSTADOpSecondBase>));
    setSlot(s, kSTADOpCopyGamma, static_cast<STADTableFn>(stadTable<kSTADOpCopyGamma>));
    setSlot(s, kSTADOpMasking, static_cast<STADMaskingFn>(stadMasking));
}
void fillHSL(void** s, std::size_t) {
    // The slot is named by a member of the function table, so no operation number appears here.
    setTableSlot(s, &HSLFunctionTable::InitializeColorBalance, hslInitialize);
    setTableSlot(s, &HSLFunctionTable::TerminateColorBalance, hslTerminate);
    setTableSlot(s, &HSLFunctionTable::ApplyColorBalance, hslApply);
}
void fillRACS(void** s, std::size_t) {
    setTableSlot(s, &RACSFunctionTable::RACSInit, racsInit);
    setTableSlot(s, &RACSFunctionTable::RACSCalc, racsCalc);
    setTableSlot(s, &RACSFunctionTable::RACSExec, racsExec);
    setTableSlot(s, &RACSFunctionTable::RACSFree, racsFree);
}
void fillDIVUR(void** s, std::size_t) {
    setTableSlot(s, &DIVURFunctionTable::DIVUR_WORK_SIZE, divurWorkSize);
    setTableSlot(s, &DIVURFunctionTable::DIVUR_Initialize, divurInitialize);
    setTableSlot(s, &DIVURFunctionTable::DIVUR_Correction, divurCorrection);
    setTableSlot(s, &DIVURFunctionTable::DIVUR_Terminate, divurTerminate);
}
void fillTDG(void** s, std::size_t) {
    setTableSlot(s, &TDGFunctionTable::tdg_initialize, tdgInitialize);
    setTableSlot(s, &TDGFunctionTable::tdg_terminate, tdgTerminate);
    setTableSlot(s, &TDGFunctionTable::tdg_update, tdgUpdate);
    setTableSlot(s, &TDGFunctionTable::tdg_set_parameter, tdgSetParameter);
    setTableSlot(s, &TDGFunctionTable::tdg_set_line, tdgSetLine);
    setTableSlot(s, &TDGFunctionTable::tdg_get_line, tdgGetLine);
    setTableSlot(s, &TDGFunctionTable::tdg_set_width, tdgSet32<kTDGOpSetWidth>);
    setTableSlot(s, &TDGFunctionTable::tdg_set_height, tdgSet32<kTDGOpSetHeight>);
    setTableSlot(s, &TDGFunctionTable::tdg_set_sample, tdgSet16<kTDGOpSetSample>);
    setTableSlot(s, &TDGFunctionTable::tdg_set_depth, tdgSet16<kTDGOpSetDepth>);
    setTableSlot(s, &TDGFunctionTable::tdg_set_resolution, tdgSet32<kTDGOpSetResolution>);
    setTableSlot(s, &TDGFunctionTable::tdg_set_MonitorGamma, tdgSetGamma);
}
void fillTONVEL(void** s, std::size_t) {
    setTableSlot(s, &TONVELFunctionTable::MakeToneCurve, tonvelMakeToneCurve);
    setTableSlot(s, &TONVELFunctionTable::Calc_Tone_Table_Gamma, tonvelCalc);
}

// TONVEL is not in kKinds, so FAKE_KIND would stop at the static_assert in Listed. This type gives
// Factory the `kind` member it needs.
struct TONVELKind {
    static constexpr const fake_filters::Kind& kind = fake_crop_tone::kTONVEL;
};

}  // namespace

CFPLUGIN_EXPORT void* FakeFilterAG(void*, const CFUUIDBytes* t) noexcept {
    // The slot count must exceed the highest operation number: AG logs operations up to 7, hence 8
    // slots. One filler serves all three of AG's interface versions.
    return Factory<FAKE_KIND("AG"), 8, fillAG>::make(t);
}
CFPLUGIN_EXPORT void* FakeFilterAUSM(void*, const CFUUIDBytes* t) noexcept {
    return Factory<FAKE_KIND("AUSM"), 6, fillHeld<kAUSM, &gAUSM, AUSMOptions>>::make(t);
}
CFPLUGIN_EXPORT void* FakeFilterSMAC(void*, const CFUUIDBytes* t) noexcept {
    // Apart from the options type, the name and the record passed here are all that separates this
    // fake from AUSM.
    return Factory<FAKE_KIND("SMAC"), 6, fillHeld<kSMAC, &gSMAC, SMACOptions>>::make(t);
}
CFPLUGIN_EXPORT void* FakeFilterGERCG(void*, const CFUUIDBytes* t) noexcept {
    return Factory<FAKE_KIND("GERCG"), 6, fillGERCG>::make(t);
}
CFPLUGIN_EXPORT void* FakeFilterFILTER(void*, const CFUUIDBytes* t) noexcept {
    return Factory<FAKE_KIND("FILTER"), 7, fillFILTER>::make(t);
}
CFPLUGIN_EXPORT void* FakeFilterRSTCOL(void*, const CFUUIDBytes* t) noexcept {
    return Factory<FAKE_KIND("RSTCOL"), 6, fillRSTCOL>::make(t);
}
CFPLUGIN_EXPORT void* FakeFilterSTAD(void*, const CFUUIDBytes* t) noexcept {
    return Factory<FAKE_KIND("STAD"), 8, fillSTAD>::make(t);
}
CFPLUGIN_EXPORT void* FakeFilterHSL(void*, const CFUUIDBytes* t) noexcept {
    return Factory<FAKE_KIND("HSL"), kHSLFunctionTableSlots, fillHSL>::make(t);
}
CFPLUGIN_EXPORT void* FakeFilterRACS(void*, const CFUUIDBytes* t) noexcept {
    return Factory<FAKE_KIND("RACS"), kRACSFunctionTableSlots, fillRACS>::make(t);
}
CFPLUGIN_EXPORT void* FakeFilterDIVUR(void*, const CFUUIDBytes* t) noexcept {
    return Factory<FAKE_KIND("DIVUR"), kDIVURFunctionTableSlots, fillDIVUR>::make(t);
}
CFPLUGIN_EXPORT void* FakeFilterTDG(void*, const CFUUIDBytes* t) noexcept {
    return Factory<FAKE_KIND("TDG"), kTDGFunctionTableSlots, fillTDG>::make(t);
}
CFPLUGIN_EXPORT void* FakeFilterTONVEL(void*, const CFUUIDBytes* t) noexcept {
    // The slot count comes from the plug-in's own header, so the table keeps its size in step with
    // the function table there.
    return Factory<TONVELKind, kTONVELFunctionTableSlots, fillTONVEL>::make(t);
}
