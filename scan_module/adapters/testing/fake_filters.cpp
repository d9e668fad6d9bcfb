// The fake filter plug-ins: every operation the adapters call, logging its arguments and answering
// from the control block's script (fake_filters_control.h describes the shapes).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <iterator>
#include <vector>

#include "filters/common/plugin_object.h"
#include "scan_module/adapters/plugin_tables.h"
#include "scan_module/adapters/plugin_tables_geometry.h"
#include "scan_module/adapters/testing/fake_filters_control.h"

namespace {

using fake_filters::Control;
using Bytes = std::vector<std::uint8_t>;

Control gControl;

template <class T>
Bytes rec(const T* p, std::size_t n = sizeof(T)) {
    if (!p) return {};
    const auto* b = reinterpret_cast<const std::uint8_t*>(p);
    return Bytes(b, b + n);
}
Bytes text(const char* s) { return s ? Bytes(s, s + std::strlen(s)) : Bytes{}; }

void log(const char* kind, int op, std::vector<std::int64_t> ints, std::vector<Bytes> records = {}) {
    std::lock_guard<std::mutex> g(gControl.lock);
    gControl.calls.push_back({kind, op, std::move(ints), std::move(records)});
}

std::int32_t result(const char* kind, int op) {
    std::lock_guard<std::mutex> g(gControl.lock);
    auto it = gControl.results.find({kind, op});
    if (it == gControl.results.end() || it->second.empty()) return 0;
    const std::int32_t r = it->second.front();
    it->second.pop_front();
    return r;
}

template <class F>
auto with(F f) {
    std::lock_guard<std::mutex> g(gControl.lock);
    return f(gControl);
}

void handles(int delta) {
    with([&](Control& c) { return c.liveHandles += delta; });
}

void invert(std::uint8_t* p, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) p[i] = static_cast<std::uint8_t>(~p[i]);
}

// ---- held-back queues (the plug-ins that keep static state) ----
struct Held {
    std::deque<Bytes> lines;
    std::size_t lineBytes = 0;
    std::int32_t height = 0;
    std::int32_t fed = 0;
    std::int32_t calls = 0;
    Bytes input;  // GERCG's own input line
};
Held gAUSM, gSMAC, gGERCG, gFILTER;

// Out of the queue into a band of `capacity` lines of `stride` bytes; the count given.
std::uint32_t drain(Held& h, std::uint8_t* band, std::size_t stride, std::size_t capacity, std::size_t keep,
                    std::size_t most) {
    std::uint32_t n = 0;
    while (h.lines.size() > keep && n < capacity && n < most) {
        Bytes line = std::move(h.lines.front());
        h.lines.pop_front();
        invert(line.data(), line.size());
        std::memcpy(band + n * stride, line.data(), line.size());
        ++n;
    }
    return n;
}

std::size_t flushMost() {
    return with([](Control& c) { return c.flushLines < 0 ? SIZE_MAX : static_cast<std::size_t>(c.flushLines); });
}
std::size_t holdBack() {
    return with([](Control& c) { return static_cast<std::size_t>(std::max(c.holdBack, 0)); });
}

// ---- AG ----
std::int32_t agGammaV1(const void*, const AGRegion36* region, const void* info, const std::uint16_t*,
                       std::uint16_t* table, const AGSizeRecord* size, std::int32_t zero, const std::uint8_t* flag,
                       std::uint8_t value, std::int32_t, std::int32_t, std::int32_t) {
    log("AG", 3, {zero, flag ? *flag : -1, value}, {rec(region), rec(info, 44), rec(size)});
    for (std::uint32_t i = 0; i < 65536; ++i) table[3 * i] = table[3 * i + 1] = table[3 * i + 2] = 65535 - i;
    return result("AG", 3);
}
std::int32_t agStart(const void* parameter) {
    // The first 8 bytes of the path or the file (the tests give at least 8).
    log("AG", 4, {}, {parameter ? rec(static_cast<const std::uint8_t*>(parameter), 8) : Bytes{}});
    return result("AG", 4);
}
std::int32_t agAnalyse(const AGRegion16* region, const void*, std::uint8_t film, std::uint8_t flag,
                       std::uint8_t value, const void* info, std::uint8_t* area, std::uint8_t* second) {
    log("AG", 6, {film, flag, value, second - area}, {rec(region), rec(info, 44)});
    std::memset(area, 0xA1, 128);
    std::memset(second, 0xB2, 128);
    return result("AG", 6);
}
std::int32_t agMakeTable(const std::uint8_t* half, std::uint16_t* table, std::int32_t keep) {
    log("AG", 7, {half ? half[0] : -1, keep});
    for (std::uint32_t i = 0; i < 65536; ++i) {
        table[3 * i] = 65535 - i;
        table[3 * i + 1] = static_cast<std::uint16_t>(i / 2);
        table[3 * i + 2] = static_cast<std::uint16_t>(i);
    }
    return result("AG", 7);
}

// ---- AUSM and SMAC ----
template <const char* Kind, Held* H>
std::int32_t heldInitialize(void* param, std::int32_t size, const char* name, void* options, SMPlugInImageInfo* in,
                            SMPlugInImageInfo* out) {
    const std::size_t optionBytes = std::strcmp(Kind, "AUSM") == 0 ? sizeof(AUSMOptions) : sizeof(SMACOptions);
    log(Kind, 3, {size, param ? 1 : 0},
        {text(name), rec(static_cast<const std::uint8_t*>(options), optionBytes), rec(in), rec(out)});
    *H = Held{};
    H->lineBytes = in->lineBytes;
    H->height = static_cast<std::int32_t>(in->lines);
    const std::int32_t r = result(Kind, 3);
    if (r == 0) handles(1);
    return r;
}
template <const char* Kind, Held* H>
std::int32_t heldExecute(const std::uint8_t* line, std::int32_t lineSize, SMPlugInImageInfo* in, std::uint8_t* band,
                         std::int32_t bandSize, SMPlugInImageInfo* out) {
    log(Kind, 5, {lineSize, bandSize, in->lines}, {rec(in), rec(out)});
    const std::size_t stride = H->lineBytes ? H->lineBytes : 1;
    const std::size_t capacity = static_cast<std::size_t>(bandSize) / stride;
    if (in->lines == 1) {
        // AUSM passes the band's size as the second argument: a line is at most a block's line.
        const std::size_t bytes = std::min<std::size_t>(static_cast<std::size_t>(lineSize), in->lineBytes);
        H->lines.emplace_back(line, line + bytes);
        out->lines = drain(*H, band, stride, capacity, holdBack(), SIZE_MAX);
    } else {
        out->lines = drain(*H, band, stride, capacity, 0, flushMost());
    }
    return result(Kind, 5);
}
template <const char* Kind, Held* H>
std::int32_t heldTerminate(void** work) {
    log(Kind, 4, {work && *work ? 1 : 0});
    *H = Held{};
    handles(-1);
    return result(Kind, 4);
}
constexpr char kAUSM[] = "AUSM";
constexpr char kSMAC[] = "SMAC";

// ---- GERCG ----
std::int32_t gercgInitialize(void* param, std::int32_t size, const char* name, const GercGOptions* options,
                             const GercGImage* image, std::uint16_t level, GercGLineRecord* lines) {
    log("GERCG", 3, {size, level, param ? 1 : 0}, {text(name), rec(options), rec(image)});
    gGERCG = Held{};
    gGERCG.lineBytes = static_cast<std::size_t>(image->width) * image->samples * (image->depth / 8);
    gGERCG.height = image->height;
    gGERCG.input.assign(gGERCG.lineBytes, 0);
    const bool none = with([](Control& c) { return c.noInputLine; });
    lines->input = none ? nullptr : gGERCG.input.data();
    const std::int32_t r = result("GERCG", 3);
    if (r == 0) handles(1);
    return r;
}
std::int32_t gercgExecute(GercGLineRecord* lines) {
    ++gGERCG.calls;
    log("GERCG", 5, {gGERCG.calls});
    if (gGERCG.calls <= gGERCG.height) gGERCG.lines.push_back(gGERCG.input);
    const std::size_t keep = gGERCG.calls <= gGERCG.height ? holdBack() : 0;
    lines->produced = static_cast<std::uint16_t>(drain(gGERCG, lines->output, gGERCG.lineBytes, 1, keep, 1));
    return result("GERCG", 5);
}
std::int32_t gercgTerminate(void** work) {
    log("GERCG", 4, {work && *work ? 1 : 0});
    gGERCG = Held{};
    handles(-1);
    return result("GERCG", 4);
}

// ---- FILTER ----
std::int32_t filterReady() {
    const std::size_t keep = gFILTER.fed < gFILTER.height ? holdBack() : 0;
    return gFILTER.lines.size() > keep ? static_cast<std::int32_t>(gFILTER.lines.size() - keep) : 0;
}
std::int32_t filterInitialize(void* handle, std::int32_t lineBufferSize, std::int32_t width, std::int32_t height,
                              std::int32_t bytesPerPixel, const std::uint8_t* kernel) {
    log("FILTER", 3, {lineBufferSize, width, height, bytesPerPixel, handle ? 1 : 0}, {rec(kernel, 51)});
    gFILTER = Held{};
    gFILTER.lineBytes = static_cast<std::size_t>(width) * bytesPerPixel;
    gFILTER.height = height;
    const std::int32_t r = result("FILTER", 3);
    if (r == 0) handles(1);
    return r;
}
std::int32_t filterSetLine(void*, std::uint8_t* line, std::int32_t* ready) {
    gFILTER.lines.emplace_back(line, line + gFILTER.lineBytes);
    ++gFILTER.fed;
    *ready = filterReady();
    log("FILTER", 5, {*ready});
    return result("FILTER", 5);
}
std::int32_t filterGetLine(void*, std::uint8_t* out, std::int32_t* ready) {
    drain(gFILTER, out, gFILTER.lineBytes, 1, 0, 1);
    *ready = filterReady();
    log("FILTER", 6, {*ready});
    return result("FILTER", 6);
}
std::int32_t filterTerminate(void*) {
    log("FILTER", 4, {});
    gFILTER = Held{};
    handles(-1);
    return result("FILTER", 4);
}

// ---- HSL ----
std::uint8_t hslInitialize(void** handle) {
    log("HSL", 3, {handle ? 1 : 0});
    const std::int32_t r = result("HSL", 3);
    *handle = r == 0 ? std::malloc(16) : nullptr;
    if (*handle) handles(1);
    return static_cast<std::uint8_t>(r);
}
void hslTerminate(void* handle) {
    log("HSL", 4, {handle ? 1 : 0});
    if (handle) handles(-1);
    std::free(handle);
}
std::int32_t hslApply(void* handle, const ColorBalanceSetting* s, void* pixels) {
    log("HSL", 5, {handle ? 1 : 0}, {rec(s)});
    const std::int32_t add[3] = {s->cyanRed, s->magentaGreen, s->yellowBlue};
    for (std::int32_t i = 0; i < s->pixelsPerLine; ++i)
        for (int c = 0; c < 3; ++c) {
            if (s->pixelFormat == 3) {
                auto* p = static_cast<std::uint8_t*>(pixels) + 3 * i + c;
                *p = static_cast<std::uint8_t>(std::clamp(*p + add[c], 0, 255));
            } else if (s->pixelFormat == 4) {
                auto* p = static_cast<std::uint16_t*>(pixels) + 3 * i + c;
                *p = static_cast<std::uint16_t>(std::clamp(*p + add[c], 0, 65535));
            }
        }
    return result("HSL", 5);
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
    log("RSTCOL", 4, {in == out ? 1 : 0}, {rec(info)});
    std::memmove(out, in, info->lineBytes);
    invert(out, info->lineBytes);
    return static_cast<std::uint8_t>(result("RSTCOL", 4));
}
std::uint8_t gerccSetup(std::uint32_t* six) {
    log("RSTCOL", 5, {}, {rec(six, 24)});
    return static_cast<std::uint8_t>(result("RSTCOL", 5));
}

// ---- KTFSHLIB ----
struct FSHFake {
    std::uint16_t bits;
};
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
std::int32_t fshExec(void** handle, const void* in, void* out, const void* lattice, std::uint32_t count,
                     std::int16_t inStep, std::int16_t outStep) {
    log("KTFSHLIB", 5,
        {count, inStep, outStep, lattice ? *static_cast<const std::uint16_t*>(lattice) : -1, in == out ? 1 : 0});
    const bool sixteen = static_cast<FSHFake*>(*handle)->bits == 16;
    for (std::uint32_t i = 0; i < count; ++i) {
        if (sixteen) {
            const auto* s = static_cast<const std::uint16_t*>(in) + 3 * i;
            auto* d = static_cast<std::uint16_t*>(out) + 3 * i;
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

// ---- STAD ----
void stadFill(int op, std::uint16_t* table, std::uint32_t channels) {
    for (std::uint32_t c = 0; c < channels && c < 3; ++c)
        for (std::uint32_t i = 0; i < 65536; ++i) table[c * 65536 + i] = fake_filters::stadEntry(op, c, i);
}
std::uint8_t stadAdaptive(const std::uint8_t* extra, const char* name, const STADImage* image, const void* pixels,
                          const STADParamTone* param, const STADGammaRange* range, std::uint8_t* out,
                          std::uint16_t* table, std::int32_t size, void* buffer) {
    log("STAD", 3, {extra ? *extra : -1, size, pixels ? 1 : 0, buffer ? 1 : 0},
        {text(name), rec(image), rec(param), rec(range)});
    const std::int32_t r = result("STAD", 3);
    const auto type = static_cast<std::uint16_t>(with([](Control& c) { return c.documentType; }));
    std::memcpy(out, &type, 2);
    if (r == 0) stadFill(3, table, 3);
    return static_cast<std::uint8_t>(r);
}
template <int Op>
std::uint8_t stadTable(const char* name, const STADParamTable* param, std::uint8_t* out, std::uint32_t* scratch,
                       std::uint16_t* table, std::int32_t size, void* buffer) {
    log("STAD", Op, {size, scratch ? 1 : 0, buffer ? 1 : 0}, {text(name), rec(param)});
    const std::int32_t r = result("STAD", Op);
    const std::uint32_t channels = with([](Control& c) { return c.channels; });
    std::memcpy(out + 8, &channels, 4);
    if (r == 0) stadFill(Op, table, channels);
    return static_cast<std::uint8_t>(r);
}
std::uint8_t stadMasking(const char* name, const STADParamTone* param, std::uint8_t*, std::uint32_t* scratch,
                         double* matrix, std::int32_t size, void* buffer) {
    log("STAD", 7, {size, scratch ? 1 : 0, buffer ? 1 : 0}, {text(name), rec(param)});
    with([&](Control& c) { return std::copy(c.matrix.begin(), c.matrix.end(), matrix); });
    return static_cast<std::uint8_t>(result("STAD", 7));
}
std::uint8_t stadDocumentType(std::uint8_t extra, const char* name, const STADImage* image, const void* pixels,
                              std::uint16_t* type, std::int32_t size, void* buffer) {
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
    if (r != 0) return r;
    auto* w = static_cast<RACSWork*>(std::calloc(1, sizeof(RACSWork)));
    w->magic = 0x52414353;
    w->mode = static_cast<std::int32_t>(param->mode);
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
    if (r == 0) destination->documentType = with([](Control& c) { return c.documentType; });
    return r;
}
std::int32_t racsExec(RACSWork**, RACSImageInfo*, const void*, RACSImageInfo*, void*) { return -1; }
std::int32_t racsFree(RACSWork** handle) {
    log("RACS", 6, {});
    if (!handle || !*handle) return -1;
    std::free((*handle)->table16to16);
    std::free(*handle);
    *handle = nullptr;
    handles(-1);
    return 0;
}

// ---- DIVUR ----
std::int32_t divurWorkSize() {
    log("DIVUR", 3, {});
    return 104;
}
std::int32_t divurInitialize(void* work, std::int32_t kind, std::int32_t level, std::int32_t c, const char* name,
                             const DIVURImageDescription* d, std::int32_t size, void* param) {
    log("DIVUR", 4, {kind, level, c, size, work ? 1 : 0, param ? 1 : 0}, {text(name), rec(d)});
    return result("DIVUR", 4);
}
std::int32_t divurCorrection(void* work, std::int32_t kind, std::int32_t level, std::int32_t c, const char* name,
                             const DIVURSource* src, const DIVURSource* dst, const DIVURImageDescription* d,
                             void* cb, void* cbv, std::int32_t interval, std::int32_t size, void* param) {
    Bytes path = src->kind == 101 ? text(static_cast<const char*>(src->data)) : Bytes{};
    log("DIVUR", 5, {kind, level, c, interval, size, src == dst ? 1 : 0, cb ? 1 : 0, cbv ? 1 : 0, work ? 1 : 0,
                     param ? 1 : 0},
        {text(name), rec(src), rec(d), path});
    const std::size_t bytes =
        std::size_t{d->width} * d->height * (d->format == 0 ? 3 : 1) * (d->bits / 8);
    if (src->kind == 101) {
        const int fd = ::open(static_cast<const char*>(src->data), O_RDWR);
        if (fd < 0) return 99;
        Bytes buf(bytes);
        const bool ok = ::pread(fd, buf.data(), bytes, src->offset) == static_cast<ssize_t>(bytes);
        invert(buf.data(), bytes);
        const bool wrote = ok && ::pwrite(fd, buf.data(), bytes, src->offset) == static_cast<ssize_t>(bytes);
        ::close(fd);
        if (!wrote) return 98;
    } else {
        invert(static_cast<std::uint8_t*>(const_cast<void*>(src->data)), bytes);
    }
    return result("DIVUR", 5);
}
std::int32_t divurTerminate(void* work) {
    log("DIVUR", 6, {work ? 1 : 0});
    return 0;
}

// ---- RUZE ----
std::int32_t ruzeInitialize(void* param, std::uint32_t size, const char* name, std::uint8_t* area,
                            std::uint8_t* analysis, void** handle) {
    log("RUZE", 3, {size, param ? 1 : 0, area ? 1 : 0}, {text(name)});
    std::memset(analysis, 0, 48);
    const std::int32_t r = result("RUZE", 3);
    *handle = r == 0 ? std::malloc(8) : nullptr;
    if (*handle) handles(1);
    return r;
}
std::int32_t ruzeAnalyze(const void* image, const tagRUZE_IMAGE_INFO* info, const void* gamma,
                         const tagRUZE_GAMMA_INFO* gi, std::uint16_t level, std::uint8_t*, std::uint8_t* analysis,
                         void* handle) {
    log("RUZE", 4, {level, image ? 1 : 0, gamma ? 1 : 0, handle ? 1 : 0}, {rec(info), rec(gi)});
    std::memset(analysis, 0x11, 48);
    return result("RUZE", 4);
}
std::int32_t ruzeCorrection(const tagRUZE_IMAGE_INFO* image, const void* src, void* dst,
                            const tagRUZE_IMAGE_INFO* band, const void* gamma, const tagRUZE_GAMMA_INFO* gi,
                            std::uint8_t*, void* handle) {
    log("RUZE", 5, {src == dst ? 1 : 0, gamma ? 1 : 0, handle ? 1 : 0}, {rec(image), rec(band), rec(gi)});
    const std::size_t bytes = std::size_t{band->height} * image->lineBytes;
    std::memmove(dst, src, bytes);
    invert(static_cast<std::uint8_t*>(dst), bytes);
    return result("RUZE", 5);
}
void ruzeTerminate(std::uint8_t*, void* handle) {
    log("RUZE", 6, {handle ? 1 : 0});
    if (handle) handles(-1);
    std::free(handle);
}

// ---- ZOOM: nearest neighbour ----
struct Zoom {
    std::int32_t dw, dh, sw, sh, bytes;  // bytes per pixel
    std::int32_t sourceLine = 0, nextOut = 0;
    std::deque<Bytes> ready;
};
std::int32_t zoomOpen(void** handle, std::int32_t dw, std::int32_t dh, std::int32_t sw, std::int32_t sh,
                      std::int32_t bpp) {
    log("ZOOM", 3, {dw, dh, sw, sh, bpp});
    *handle = nullptr;
    const std::int32_t r = result("ZOOM", 3);
    if (r != 0) return r;
    if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0 || bpp % 8 != 0) return 1776;
    *handle = new Zoom{dw, dh, sw, sh, bpp / 8, 0, 0, {}};
    handles(1);
    return 0;
}
std::int32_t zoomSend(void* handle, const void* line, std::int32_t* ready) {
    auto* z = static_cast<Zoom*>(handle);
    const auto* s = static_cast<const std::uint8_t*>(line);
    while (z->nextOut < z->dh && std::int64_t{z->nextOut} * z->sh / z->dh == z->sourceLine) {
        Bytes out(static_cast<std::size_t>(z->dw) * z->bytes);
        for (std::int32_t x = 0; x < z->dw; ++x)
            std::memcpy(&out[static_cast<std::size_t>(x) * z->bytes],
                        s + static_cast<std::size_t>(std::int64_t{x} * z->sw / z->dw) * z->bytes, z->bytes);
        z->ready.push_back(std::move(out));
        ++z->nextOut;
    }
    ++z->sourceLine;
    *ready = static_cast<std::int32_t>(z->ready.size());
    return result("ZOOM", 4);
}
std::int32_t zoomRead(void* handle, void* line, std::int32_t* ready) {
    auto* z = static_cast<Zoom*>(handle);
    if (!z->ready.empty()) {
        std::memcpy(line, z->ready.front().data(), z->ready.front().size());
        z->ready.pop_front();
        *ready = static_cast<std::int32_t>(z->ready.size());
    }
    return result("ZOOM", 5);
}
std::int32_t zoomRead2(void*, void*, std::int32_t, std::int32_t*) { return -1; }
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
    for (off_t at = from;;) {
        const ssize_t n = ::pread(fd, buf.data(), buf.size(), at);
        if (n < 0) ok = false;
        if (n <= 0) break;
        invert(buf.data(), static_cast<std::size_t>(n));
        if (::pwrite(fd, buf.data(), static_cast<std::size_t>(n), at) != n) {
            ok = false;
            break;
        }
        at += n;
    }
    ::close(fd);
    return ok;
}
std::int32_t irRun(const char* colourPath, const SMFilmImage* colour, const char* irPath, const SMFilmImage* ir,
                   std::int32_t limit, void* param, std::int32_t size, const char* name, std::uint16_t level,
                   std::uint16_t strips, SMCancelPollFn poll) {
    struct stat st {};
    const bool irThere = ::stat(irPath, &st) == 0;
    log("IR", 3, {limit, size, level, strips, param ? 1 : 0, poll ? poll() : -1, irThere ? st.st_size : -1},
        {text(colourPath), rec(colour), text(irPath), rec(ir), text(name)});
    const std::int32_t r = result("IR", 3);
    if (!invertFile(colourPath, 0)) return 97;
    return r;
}
std::int32_t sirRun(int op, const char* tiff, const SMFilmImage* image, std::int32_t limit, std::int32_t size,
                    std::uint16_t level, std::int32_t gammaFlag, std::uint16_t strips, SMCancelPollFn poll) {
    log("SIR", op, {limit, size, level, gammaFlag, strips, poll ? poll() : -1}, {text(tiff), rec(image)});
    const std::int32_t r = result("SIR", op);
    if (!invertFile(tiff, 256)) return 97;
    return r;
}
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
std::deque<Bytes> gTivaHeld;
std::uint8_t tivaBandHeight(std::int32_t* height, std::int32_t rx, std::int32_t ry, std::uint16_t level,
                            std::uint16_t type, const char* name, void*, std::int32_t size) {
    log("TIVA", 6, {rx, ry, level, type, size}, {text(name)});
    *height = with([](Control& c) { return c.tivaBand; });
    gTivaHeld.clear();
    return static_cast<std::uint8_t>(result("TIVA", 6));
}
std::uint8_t tivaExecute(int op, LuneImageInfo* out, std::uint8_t* band, const LuneImageInfo* in,
                         const std::uint8_t* line, std::int32_t gammaFlag) {
    log("TIVA", op, {in->flags, gammaFlag, in->lines, in->firstLine}, {rec(in)});
    const std::int32_t r = result("TIVA", op);
    if (r != 0) return static_cast<std::uint8_t>(r);
    gTivaHeld.emplace_back(line, line + in->lineBytes);
    const auto [bandLines, report] = with([](Control& c) { return std::pair{c.tivaBand, c.tivaReport}; });
    out->lines = 0;
    if (static_cast<std::int32_t>(gTivaHeld.size()) >= bandLines || (in->flags & 2)) {
        std::int32_t n = 0;
        while (!gTivaHeld.empty()) {
            invert(gTivaHeld.front().data(), gTivaHeld.front().size());
            std::memcpy(band + static_cast<std::size_t>(n) * in->lineBytes, gTivaHeld.front().data(), in->lineBytes);
            gTivaHeld.pop_front();
            ++n;
        }
        out->lines = n;
    }
    if (report >= 0) out->lines = report;
    return 0;
}
std::uint8_t tivaV1(LuneImageInfo* out, std::uint8_t* band, const LuneImageInfo* in, const std::uint8_t* line,
                    std::uint16_t, std::uint16_t, const char*, void*, std::int32_t) {
    return tivaExecute(4, out, band, in, line, -1);
}
std::uint8_t tivaV2(LuneImageInfo* out, std::uint8_t* band, const LuneImageInfo* in, const std::uint8_t* line,
                    std::uint16_t, std::uint16_t, std::uint16_t gammaFlag, const char*, void*, std::int32_t) {
    return tivaExecute(7, out, band, in, line, gammaFlag);
}
std::uint8_t tivaCancel() {
    log("TIVA", 5, {});
    return 0;
}

// ---- MOIRE: reduces nothing; holds lines until its band is full or the image ends ----
std::deque<Bytes> gMoireHeld;
std::uint32_t moireCalc(MoireCalcRequest* q) {
    log("MOIRE", 3, {q->factorX, q->factorY, q->paramSize}, {rec(&q->destination), rec(&q->source)});
    gMoireHeld.clear();
    const std::int32_t r = result("MOIRE", 3);
    if (r != 0) return 0;  // scripted: no size
    q->destination.width = q->source.width / std::max<std::uint16_t>(q->factorX, 1);
    q->destination.lineBytes = q->destination.width * q->source.samples * (q->source.depth / 8);
    q->destination.lines = with([](Control& c) { return c.moireBand; });
    return static_cast<std::uint32_t>(q->destination.lines * q->destination.lineBytes);
}
std::uint8_t moireExecute(MoireExecuteRequest* q) {
    log("MOIRE", 4, {q->firstLine, q->lastLine, q->source.lines}, {rec(&q->destination), rec(&q->source)});
    const std::int32_t r = result("MOIRE", 4);
    if (r != 0) return static_cast<std::uint8_t>(r);
    gMoireHeld.emplace_back(q->sourceBuffer, q->sourceBuffer + q->destination.lineBytes);
    const std::int32_t band = with([](Control& c) { return c.moireBand; });
    q->destination.lines = 0;
    if (static_cast<std::int32_t>(gMoireHeld.size()) >= band || q->lastLine) {
        std::int32_t n = 0;
        for (; !gMoireHeld.empty(); ++n) {
            invert(gMoireHeld.front().data(), gMoireHeld.front().size());
            std::memcpy(q->destinationBuffer + static_cast<std::size_t>(n) * q->destination.lineBytes,
                        gMoireHeld.front().data(), gMoireHeld.front().size());
            gMoireHeld.pop_front();
        }
        q->destination.lines = n;
    }
    return 0;
}
std::int32_t moireCancel() {
    log("MOIRE", 5, {});
    gMoireHeld.clear();
    return 0;
}

// ---- MC: the scripted result; the cut-out is the crop's bounding box ----
template <int V>
std::uint32_t mcInitialize(const void* parameter) {
    log("MC", 3, {V}, {parameter ? rec(static_cast<const std::uint8_t*>(parameter), 4) : Bytes{}});
    return static_cast<std::uint32_t>(result("MC", 3));
}
template <int V>
std::uint32_t mcSearch(const void* info, const void* pixels, MC_SEARCH_RESULT* r) {
    log("MC", 4, {V, pixels ? 1 : 0}, {rec(static_cast<const std::uint8_t*>(info), V == 3 ? 32 : 16)});
    with([&](Control& c) {
        std::memcpy(r, c.mcResult.data(), std::min(c.mcResult.size(), sizeof(MC_SEARCH_RESULT)));
        return 0;
    });
    return static_cast<std::uint32_t>(result("MC", 4));
}
template <int V>
std::uint32_t mcAdjust(const void* info, const void* pixels, const MCINFO* crop, void* cut, void** cutPixels,
                       std::uint32_t options) {
    log("MC", 5, {V, options}, {rec(static_cast<const std::uint8_t*>(info), V == 3 ? 32 : 16), rec(crop)});
    const std::int32_t r = result("MC", 5);
    if (r != 0) return static_cast<std::uint32_t>(r);
    MCImageInfo in{};
    if (V == 3) {
        std::memcpy(&in, info, sizeof in);
    } else {
        MC_IMAGE_INFO_SHORT s;
        std::memcpy(&s, info, sizeof s);
        in = MCImageInfo{s.width, s.height, s.resolution_x, s.resolution_y, s.lineBytes, s.bitsPerPixel, s.x, s.y};
    }
    const std::int32_t w = crop->max.x - crop->min.x + 1, h = crop->max.y - crop->min.y + 1, bpp = in.bitsPerPixel / 8;
    if (w <= 0 || h <= 0 || bpp <= 0) return 3;
    auto* out = static_cast<std::uint8_t*>(std::malloc(static_cast<std::size_t>(w) * h * bpp));
    const auto* source = static_cast<const std::uint8_t*>(pixels);
    for (std::int32_t y = 0; y < h; ++y)
        std::memcpy(out + static_cast<std::size_t>(y) * w * bpp,
                    source + static_cast<std::size_t>(crop->min.y + y) * in.lineBytes +
                        static_cast<std::size_t>(crop->min.x) * bpp,
                    static_cast<std::size_t>(w) * bpp);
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
    log("MC2P", 4, {V, r->count}, {rec(static_cast<const std::uint8_t*>(info), V == 2 ? 32 : 16)});
    const std::int32_t count = with([](Control& c) { return c.mc2pCount; });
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
    if (e == 0) *flags = with([](Control& c) { return c.ddtFlags; });
    return static_cast<std::uint32_t>(e);
}

// ---- NBS ----
std::int32_t nbsMask(const void* image, std::int32_t width, std::int32_t height, std::uint8_t* mask) {
    log("NBS", 3, {width, height, image ? 1 : 0});
    std::memset(mask, 0xFF, static_cast<std::size_t>((width + 7) / 8) * height);
    return result("NBS", 3);
}
std::int32_t nbsSet(std::int32_t what, std::int32_t value) {
    log("NBS", 5, {what, value});
    return 0;
}
std::int32_t nbsAnalyse(const NBSMaskRecord* m, const NBSRect* rect, void* buffer, std::int32_t size,
                        std::int32_t zero) {
    log("NBS", 4, {m->maskLineBytes, m->width, m->height, m->resolution, m->one, size, zero}, {rec(rect)});
    auto* b = static_cast<std::uint8_t*>(buffer);
    with([&](Control& c) {
        for (std::size_t i = 0; i < c.nbsRegions.size(); ++i)
            for (int f = 0; f < 5; ++f) std::memcpy(b + 48 * i + 18 + 2 * f, &c.nbsRegions[i][f], 2);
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
    log("CAPS", 4, {V, value, image ? 1 : 0}, {rec(info)});
    auto* b = static_cast<std::uint8_t*>(buffer);
    const std::size_t offset = V == 1 ? kCapsV1EntryOffset : kCapsV2EntryOffset;
    const std::size_t stride = V == 1 ? kCapsV1EntryBytes : kCapsV2EntryBytes;
    with([&](Control& c) {
        for (std::size_t i = 0; i < c.capsFrames.size() && i < 60; ++i)
            std::memcpy(b + offset + i * stride, c.capsFrames[i].data(), 20);
        const int count = c.capsCount >= 0 ? c.capsCount : static_cast<int>(c.capsFrames.size());
        const auto n = static_cast<std::uint16_t>(count);
        std::memcpy(b, &n, 2);
        return 0;
    });
    return result("CAPS", 4);
}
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
    Bytes out(in.size());
    const std::int32_t ow = type == 2 ? w : h;
    for (std::int32_t y = 0; y < h; ++y)
        for (std::int32_t x = 0; x < w; ++x) {
            std::int32_t row = 0, col = 0;
            if (type == 1) row = w - 1 - x, col = y;
            else if (type == 2) row = h - 1 - y, col = w - 1 - x;
            else row = x, col = h - 1 - y;
            std::memcpy(&out[(static_cast<std::size_t>(row) * ow + col) * f],
                        &in[(static_cast<std::size_t>(y) * w + x) * f], static_cast<std::size_t>(f));
        }
    return out;
}
std::int32_t rotateBitmapFile(std::int32_t type, const char* src, const char* dst, const char* folder,
                              std::int32_t w, std::int32_t h, std::int32_t f) {
    log("ROTATE", 3, {type, w, h, f}, {text(src), text(dst), text(folder)});
    const std::int32_t r = result("ROTATE", 3);
    if (r != 0) return r;
    Bytes in(static_cast<std::size_t>(w) * h * f);
    const int fd = ::open(src, O_RDONLY);
    if (fd < 0) return 0x60000;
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
struct Band {
    std::uint32_t cancel = 0;
    Bytes image;  // the turned image
    Bytes band;
    std::int32_t rowBytes = 0, rows = 0, next = 0, lines = 0;
};
std::int32_t rotateInitFF3(void** handle, std::int32_t type, int fd, std::int32_t w, std::int32_t h, std::int32_t f,
                           std::uint8_t** band, std::int32_t* lines) {
    log("ROTATE", 10, {type, w, h, f, fd > 0 ? 1 : 0});
    *handle = nullptr;
    const std::int32_t r = result("ROTATE", 10);
    if (r != 0) return r;
    Bytes in(static_cast<std::size_t>(w) * h * f);
    if (::pread(fd, in.data(), in.size(), 0) != static_cast<ssize_t>(in.size())) return 0x60000;
    auto* b = new Band;
    b->image = turned(in, type, w, h, f);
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
void rotateTerminateFF3(void** handle) {
    log("ROTATE", 11, {handle && *handle ? 1 : 0});
    if (handle && *handle) handles(-1);
    delete static_cast<Band*>(*handle);
    *handle = nullptr;
}
void rotateCancelFF3(void* handle) {
    log("ROTATE", 12, {handle ? 1 : 0});
    if (handle) static_cast<Band*>(handle)->cancel = 1;
}
std::int32_t rotateFF3(void* handle) {
    auto* b = static_cast<Band*>(handle);
    log("ROTATE", 13, {b->next});
    if (b->cancel) return 0x20000;
    const std::int32_t r = result("ROTATE", 13);
    if (r != 0) return r;
    const std::int32_t n = std::min(b->lines, b->rows - b->next);
    if (n > 0)
        std::memcpy(b->band.data(), &b->image[static_cast<std::size_t>(b->next) * b->rowBytes],
                    static_cast<std::size_t>(n) * b->rowBytes);
    b->next += std::max(n, 0);
    return 0;
}

// ---- TDG, VXM and FDP: collect the image, then give it back inverted ----
struct Collector {
    std::uint32_t width = 0, height = 0, lineBytes = 0;
    std::uint16_t samples = 3, depth = 8;
    std::vector<Bytes> lines;
    std::uint32_t given = 0;
    bool ran = false;
};
std::int32_t collectorGet(const char* kind, int op, Collector* c, std::uint8_t* out) {
    if (c->lines.size() < c->height) {
        log(kind, op, {0});
        return 0;
    }
    if (!c->ran) {
        c->ran = true;
        if (const std::int32_t r = result(kind, op); r != 0) {
            log(kind, op, {r});
            return r;
        }
    }
    if (c->given >= c->height) {
        log(kind, op, {-1});
        return -1;
    }
    Bytes& line = c->lines[c->given++];
    invert(line.data(), line.size());
    std::memcpy(out, line.data(), line.size());
    log(kind, op, {1});
    return 1;
}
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
    c->lineBytes = c->samples * c->width * c->depth / 8;
    log("TDG", 5, {c->lineBytes});
    return result("TDG", 5);
}
void tdgSetParameter(void*, const void* p) {
    log("TDG", 6, {}, {p ? rec(static_cast<const std::uint8_t*>(p), 4) : Bytes{}});
}
void tdgSetLine(void* handle, const std::uint8_t* line) {
    auto* c = static_cast<Collector*>(handle);
    if (c->lines.size() < c->height) c->lines.emplace_back(line, line + c->lineBytes);
}
std::int32_t tdgGetLine(void* handle, std::uint8_t* out) {
    return collectorGet("TDG", 8, static_cast<Collector*>(handle), out);
}
template <int Op>
void tdgSet32(void* handle, std::uint32_t v) {
    log("TDG", Op, {v});
    auto* c = static_cast<Collector*>(handle);
    if (Op == 9) c->width = v;
    if (Op == 10) c->height = v;
}
template <int Op>
void tdgSet16(void* handle, std::uint16_t v) {
    log("TDG", Op, {v});
    auto* c = static_cast<Collector*>(handle);
    if (Op == 11) c->samples = v;
    if (Op == 12) c->depth = v;
}
void tdgSetGamma(void*, double g) { log("TDG", 14, {static_cast<std::int64_t>(g * 1000)}); }

template <const char* Kind>
std::int32_t vxmInitialize(void** handle) {
    log(Kind, 3, {});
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
    auto* c = static_cast<Collector*>(handle);
    c->lineBytes = 3 * c->width * c->depth / 8;  // three samples; depth 8 unless set
    log(Kind, 5, {c->lineBytes});
    return result(Kind, 5);
}
template <const char* Kind>
void vxmSetLine(void* handle, const std::uint8_t* line) {
    auto* c = static_cast<Collector*>(handle);
    if (c->lines.size() < c->height) c->lines.emplace_back(line, line + c->lineBytes);
}
template <const char* Kind>
std::int32_t vxmGetLine(void* handle, std::uint8_t* out) {
    return collectorGet(Kind, 7, static_cast<Collector*>(handle), out);
}
template <const char* Kind, int Op>
void vxmSetValue(void* handle, std::int32_t v) {
    log(Kind, Op, {v});
    auto* c = static_cast<Collector*>(handle);
    if (Op == 8) c->width = static_cast<std::uint32_t>(v);
    if (Op == 9) c->height = static_cast<std::uint32_t>(v);
    if (Op == 12) c->depth = static_cast<std::uint16_t>(v);
}
template <const char* Kind>
std::int32_t vxmGetFaces(void* handle) {
    auto* c = static_cast<Collector*>(handle);
    log(Kind, 10, {c->ran ? 1 : 0});
    if (!c->ran) return -1;
    const std::int32_t r = result(Kind, 10);
    return r != 0 ? r : with([](Control& k) { return k.faces; });
}
template <const char* Kind>
void vxmSetFilename(void*, const char* path) {
    log(Kind, 11, {}, {text(path)});
}
constexpr char kVXM[] = "VXM";
constexpr char kFDP[] = "FDP";

// ---- JLB ----
std::int32_t jlbInitialize(void** instance) {
    log("JLB", 3, {});
    *instance = std::malloc(8);
    handles(1);
    return 0;
}
std::int32_t jlbSetImage(void*, void* pixels, std::int32_t bits, std::int32_t lineBytes, std::int32_t resolution,
                         std::int32_t side) {
    log("JLB", 4, {bits, lineBytes, resolution, side, pixels ? 1 : 0});
    return 0;
}
std::int32_t jlbJudge(void*) {
    const std::int32_t r = with([](Control& c) {
        if (c.jlbAnswers.empty()) return 0;
        const std::int32_t a = c.jlbAnswers.front();
        c.jlbAnswers.pop_front();
        return a;
    });
    log("JLB", 5, {r});
    return r;
}
void jlbTerminate(void** instance) {
    log("JLB", 6, {});
    if (instance && *instance) handles(-1);
    std::free(*instance);
    *instance = nullptr;
}

// ---- tables ----
using plugin_model::setSlot;

void fillIR(void** s, std::size_t) { setSlot(s, 3, irRun); }
void fillSIR(void** s, std::size_t) {
    setSlot(s, 3, sirRunV1);
    setSlot(s, 4, sirRunV2);
}
void fillTIVA(void** s, std::size_t) {
    setSlot(s, 4, tivaV1);
    setSlot(s, 5, tivaCancel);
    setSlot(s, 6, tivaBandHeight);
    setSlot(s, 7, tivaV2);
}
void fillMOIRE(void** s, std::size_t) {
    setSlot(s, 3, moireCalc);
    setSlot(s, 4, moireExecute);
    setSlot(s, 5, moireCancel);
}
template <int V>
void fillMC(void** s, std::size_t) {
    setSlot(s, 3, mcInitialize<V>);
    setSlot(s, 4, mcSearch<V>);
    setSlot(s, 5, mcAdjust<V>);
}
template <int V>
void fillMC2P(void** s, std::size_t) {
    setSlot(s, 3, mc2pInitialize<V>);
    setSlot(s, 4, mc2pSearch<V>);
}
void fillDDT(void** s, std::size_t) {
    setSlot(s, 3, ddtInit);
    setSlot(s, 4, ddtFree);
    setSlot(s, 5, ddtExec);
}
void fillNBS(void** s, std::size_t) {
    setSlot(s, 3, nbsMask);
    setSlot(s, 4, nbsAnalyse);
    setSlot(s, 5, nbsSet);
}
template <int V>
void fillCAPS(void** s, std::size_t) {
    setSlot(s, 3, capsStart);
    setSlot(s, 4, capsSearch<V>);
}
void fillFCK(void** s, std::size_t) { setSlot(s, 3, fckCheck); }
void fillROTATE(void** s, std::size_t) {
    setSlot(s, 3, rotateBitmapFile);
    setSlot(s, 10, rotateInitFF3);
    setSlot(s, 11, rotateTerminateFF3);
    setSlot(s, 12, rotateCancelFF3);
    setSlot(s, 13, rotateFF3);
}
void fillTDG(void** s, std::size_t) {
    setSlot(s, 3, tdgInitialize);
    setSlot(s, 4, tdgTerminate);
    setSlot(s, 5, tdgUpdate);
    setSlot(s, 6, tdgSetParameter);
    setSlot(s, 7, tdgSetLine);
    setSlot(s, 8, tdgGetLine);
    setSlot(s, 9, tdgSet32<9>);
    setSlot(s, 10, tdgSet32<10>);
    setSlot(s, 11, tdgSet16<11>);
    setSlot(s, 12, tdgSet16<12>);
    setSlot(s, 13, tdgSet32<13>);
    setSlot(s, 14, tdgSetGamma);
}
template <const char* Kind>
void fillPhoto(void** s, std::size_t slots) {
    setSlot(s, 3, vxmInitialize<Kind>);
    setSlot(s, 4, vxmTerminate<Kind>);
    setSlot(s, 5, vxmUpdate<Kind>);
    setSlot(s, 6, vxmSetLine<Kind>);
    setSlot(s, 7, vxmGetLine<Kind>);
    setSlot(s, 8, vxmSetValue<Kind, 8>);
    setSlot(s, 9, vxmSetValue<Kind, 9>);
    setSlot(s, 10, vxmGetFaces<Kind>);
    setSlot(s, 11, vxmSetFilename<Kind>);
    if (slots > 12) setSlot(s, 12, vxmSetValue<Kind, 12>);
}
void fillJLB(void** s, std::size_t) {
    setSlot(s, 3, jlbInitialize);
    setSlot(s, 4, jlbSetImage);
    setSlot(s, 5, jlbJudge);
    setSlot(s, 6, jlbTerminate);
}

void fillAG(void** s, std::size_t) {
    setSlot(s, 3, agGammaV1);
    setSlot(s, 4, agStart);
    setSlot(s, 6, agAnalyse);
    setSlot(s, 7, agMakeTable);
}
template <const char* Kind, Held* H>
void fillHeld(void** s, std::size_t) {
    setSlot(s, 3, heldInitialize<Kind, H>);
    setSlot(s, 4, heldTerminate<Kind, H>);
    setSlot(s, 5, heldExecute<Kind, H>);
}
void fillGERCG(void** s, std::size_t) {
    setSlot(s, 3, gercgInitialize);
    setSlot(s, 4, gercgTerminate);
    setSlot(s, 5, gercgExecute);
}
void fillFILTER(void** s, std::size_t) {
    setSlot(s, 3, filterInitialize);
    setSlot(s, 4, filterTerminate);
    setSlot(s, 5, filterSetLine);
    setSlot(s, 6, filterGetLine);
}
void fillHSL(void** s, std::size_t) {
    setSlot(s, 3, hslInitialize);
    setSlot(s, 4, hslTerminate);
    setSlot(s, 5, hslApply);
}
void fillRSTCOL(void** s, std::size_t) {
    setSlot(s, 3, gerccInitialize);
    setSlot(s, 4, gerccLine);
    setSlot(s, 5, gerccSetup);
}
void fillKTF(void** s, std::size_t) {
    setSlot(s, 3, fshAlloc);
    setSlot(s, 4, fshFree);
    setSlot(s, 5, fshExec);
}
void fillSTAD(void** s, std::size_t) {
    setSlot(s, 3, stadAdaptive);
    setSlot(s, 4, stadDocumentType);
    setSlot(s, 5, stadTable<5>);
    setSlot(s, 6, stadTable<6>);
    setSlot(s, 7, stadMasking);
}
void fillRACS(void** s, std::size_t) {
    setSlot(s, 3, racsInit);
    setSlot(s, 4, racsCalc);
    setSlot(s, 5, racsExec);
    setSlot(s, 6, racsFree);
}
void fillDIVUR(void** s, std::size_t) {
    setSlot(s, 3, divurWorkSize);
    setSlot(s, 4, divurInitialize);
    setSlot(s, 5, divurCorrection);
    setSlot(s, 6, divurTerminate);
}
void fillRUZE(void** s, std::size_t) {
    setSlot(s, 3, ruzeInitialize);
    setSlot(s, 4, ruzeAnalyze);
    setSlot(s, 5, ruzeCorrection);
    setSlot(s, 6, ruzeTerminate);
}
void fillZOOM(void** s, std::size_t) {
    setSlot(s, 3, zoomOpen);
    setSlot(s, 4, zoomSend);
    setSlot(s, 5, zoomRead);
    setSlot(s, 6, zoomRead2);
    setSlot(s, 7, zoomClose);
}

constexpr cf::Uuid kPlugInType = plugin_model::uuid(fake_filters::kType);

// The factory and first interface identifier of each kind, in the order of kKinds.
struct Ids {
    cf::Uuid factory;
    cf::Uuid interface;
};
constexpr Ids kIds[] = {
    {plugin_model::uuid(fake_filters::kKinds[0].factory), plugin_model::uuid(fake_filters::kKinds[0].interfaces[0])},
    {plugin_model::uuid(fake_filters::kKinds[1].factory), plugin_model::uuid(fake_filters::kKinds[1].interfaces[0])},
    {plugin_model::uuid(fake_filters::kKinds[2].factory), plugin_model::uuid(fake_filters::kKinds[2].interfaces[0])},
    {plugin_model::uuid(fake_filters::kKinds[3].factory), plugin_model::uuid(fake_filters::kKinds[3].interfaces[0])},
    {plugin_model::uuid(fake_filters::kKinds[4].factory), plugin_model::uuid(fake_filters::kKinds[4].interfaces[0])},
    {plugin_model::uuid(fake_filters::kKinds[5].factory), plugin_model::uuid(fake_filters::kKinds[5].interfaces[0])},
    {plugin_model::uuid(fake_filters::kKinds[6].factory), plugin_model::uuid(fake_filters::kKinds[6].interfaces[0])},
    {plugin_model::uuid(fake_filters::kKinds[7].factory), plugin_model::uuid(fake_filters::kKinds[7].interfaces[0])},
    {plugin_model::uuid(fake_filters::kKinds[8].factory), plugin_model::uuid(fake_filters::kKinds[8].interfaces[0])},
    {plugin_model::uuid(fake_filters::kKinds[9].factory), plugin_model::uuid(fake_filters::kKinds[9].interfaces[0])},
    {plugin_model::uuid(fake_filters::kKinds[10].factory), plugin_model::uuid(fake_filters::kKinds[10].interfaces[0])},
    {plugin_model::uuid(fake_filters::kKinds[11].factory), plugin_model::uuid(fake_filters::kKinds[11].interfaces[0])},
    {plugin_model::uuid(fake_filters::kKinds[12].factory), plugin_model::uuid(fake_filters::kKinds[12].interfaces[0])},
};
// The kinds from index 13 on are made by KindFactory.
static_assert(std::size(kIds) == 13);

template <std::size_t I, std::size_t Slots, void (*Fill)(void**, std::size_t)>
struct Factory {
    static std::int32_t query(void* self, CFUUIDBytes iid, void** out) noexcept {
        static const plugin_model::InterfaceEntry entries[] = {{kIds[I].interface, Slots, Fill}};
        return plugin_model::queryInterface(self, iid, out, kIds[I].factory, entries);
    }
    static void* make(const CFUUIDBytes* type) noexcept {
        return plugin_model::makeFactoryObject(type, kPlugInType, kIds[I].factory, query);
    }
};

constexpr cf::Uuid kAGFactory = plugin_model::uuid(fake_filters::kKinds[0].factory);
constexpr cf::Uuid kAGVersion3 = plugin_model::uuid(fake_filters::kKinds[0].interfaces[0]);
constexpr cf::Uuid kAGVersion2 = plugin_model::uuid(fake_filters::kKinds[0].interfaces[1]);
constexpr cf::Uuid kAGOther = plugin_model::uuid(fake_filters::kKinds[0].interfaces[2]);

std::int32_t queryAG(void* self, CFUUIDBytes iid, void** out) noexcept {
    static const plugin_model::InterfaceEntry entries[] = {
        {kAGVersion3, 8, fillAG}, {kAGVersion2, 8, fillAG}, {kAGOther, 8, fillAG}};
    return plugin_model::queryInterface(self, iid, out, kAGFactory, entries);
}

// The identifiers of the kinds from index 13 on: the factory and three interfaces (a missing
// identifier repeats the first).
struct KindIds {
    cf::Uuid factory;
    cf::Uuid interfaces[3];
};
// uuid() runs at compile time only, so the table is spelled out entry by entry.
#define FAKE_KIND_IFACE(i, n)                                                                         \
    plugin_model::uuid(fake_filters::kKinds[i].interfaces[n] ? fake_filters::kKinds[i].interfaces[n] \
                                                             : fake_filters::kKinds[i].interfaces[0])
#define FAKE_KIND_IDS(i)                                        \
    {                                                           \
        plugin_model::uuid(fake_filters::kKinds[i].factory), {  \
            FAKE_KIND_IFACE(i, 0), FAKE_KIND_IFACE(i, 1), FAKE_KIND_IFACE(i, 2) \
        }                                                       \
    }
constexpr KindIds kKindIds[] = {
    FAKE_KIND_IDS(13), FAKE_KIND_IDS(14), FAKE_KIND_IDS(15), FAKE_KIND_IDS(16), FAKE_KIND_IDS(17),
    FAKE_KIND_IDS(18), FAKE_KIND_IDS(19), FAKE_KIND_IDS(20), FAKE_KIND_IDS(21), FAKE_KIND_IDS(22),
    FAKE_KIND_IDS(23), FAKE_KIND_IDS(24), FAKE_KIND_IDS(25), FAKE_KIND_IDS(26), FAKE_KIND_IDS(27),
};
#undef FAKE_KIND_IDS
#undef FAKE_KIND_IFACE
static_assert(13 + std::size(kKindIds) == std::size(fake_filters::kKinds));

// A kind by its index in kKinds, answering each of its interface identifiers with its own filler.
using Filler = void (*)(void**, std::size_t);
template <std::size_t I, std::size_t Slots, Filler F0, Filler F1 = F0, Filler F2 = F0>
struct KindFactory {
    static constexpr const KindIds& ids = kKindIds[I - 13];
    template <std::size_t N>
    static constexpr cf::Uuid iid() {
        return ids.interfaces[N];
    }
    static constexpr const cf::Uuid& kFactory = ids.factory;
    static std::int32_t query(void* self, CFUUIDBytes id, void** out) noexcept {
        static const plugin_model::InterfaceEntry entries[] = {
            {iid<0>(), Slots, F0}, {iid<1>(), Slots, F1}, {iid<2>(), Slots, F2}};
        return plugin_model::queryInterface(self, id, out, kFactory, entries);
    }
    static void* make(const CFUUIDBytes* type) noexcept {
        return plugin_model::makeFactoryObject(type, kPlugInType, kFactory, query);
    }
};

}  // namespace

CFPLUGIN_EXPORT fake_filters::Control* FakeFiltersControlBlock() { return &gControl; }

CFPLUGIN_EXPORT void* FakeFilterAG(void*, const CFUUIDBytes* t) noexcept {
    return plugin_model::makeFactoryObject(t, kPlugInType, kAGFactory, queryAG);
}
CFPLUGIN_EXPORT void* FakeFilterAUSM(void*, const CFUUIDBytes* t) noexcept {
    return Factory<1, 6, fillHeld<kAUSM, &gAUSM>>::make(t);
}
CFPLUGIN_EXPORT void* FakeFilterDIVUR(void*, const CFUUIDBytes* t) noexcept {
    return Factory<2, 7, fillDIVUR>::make(t);
}
CFPLUGIN_EXPORT void* FakeFilterHSL(void*, const CFUUIDBytes* t) noexcept { return Factory<3, 6, fillHSL>::make(t); }
CFPLUGIN_EXPORT void* FakeFilterRSTCOL(void*, const CFUUIDBytes* t) noexcept {
    return Factory<4, 6, fillRSTCOL>::make(t);
}
CFPLUGIN_EXPORT void* FakeFilterGERCG(void*, const CFUUIDBytes* t) noexcept {
    return Factory<5, 6, fillGERCG>::make(t);
}
CFPLUGIN_EXPORT void* FakeFilterSMAC(void*, const CFUUIDBytes* t) noexcept {
    return Factory<6, 6, fillHeld<kSMAC, &gSMAC>>::make(t);
}
CFPLUGIN_EXPORT void* FakeFilterFILTER(void*, const CFUUIDBytes* t) noexcept {
    return Factory<7, 7, fillFILTER>::make(t);
}
CFPLUGIN_EXPORT void* FakeFilterKTFSHLIB(void*, const CFUUIDBytes* t) noexcept {
    return Factory<8, 6, fillKTF>::make(t);
}
CFPLUGIN_EXPORT void* FakeFilterSTAD(void*, const CFUUIDBytes* t) noexcept { return Factory<9, 8, fillSTAD>::make(t); }
CFPLUGIN_EXPORT void* FakeFilterRACS(void*, const CFUUIDBytes* t) noexcept { return Factory<10, 7, fillRACS>::make(t); }
CFPLUGIN_EXPORT void* FakeFilterRUZE(void*, const CFUUIDBytes* t) noexcept { return Factory<11, 7, fillRUZE>::make(t); }
CFPLUGIN_EXPORT void* FakeFilterZOOM(void*, const CFUUIDBytes* t) noexcept { return Factory<12, 8, fillZOOM>::make(t); }
CFPLUGIN_EXPORT void* FakeFilterIR(void*, const CFUUIDBytes* t) noexcept { return KindFactory<13, 4, fillIR>::make(t); }
CFPLUGIN_EXPORT void* FakeFilterSIR(void*, const CFUUIDBytes* t) noexcept {
    return KindFactory<14, 5, fillSIR>::make(t);
}
CFPLUGIN_EXPORT void* FakeFilterTIVA(void*, const CFUUIDBytes* t) noexcept {
    return KindFactory<15, 8, fillTIVA>::make(t);
}
CFPLUGIN_EXPORT void* FakeFilterMOIRE(void*, const CFUUIDBytes* t) noexcept {
    return KindFactory<16, 6, fillMOIRE>::make(t);
}
CFPLUGIN_EXPORT void* FakeFilterMC(void*, const CFUUIDBytes* t) noexcept {
    return KindFactory<17, 6, fillMC<2>, fillMC<3>, fillMC<1>>::make(t);
}
CFPLUGIN_EXPORT void* FakeFilterMC2P(void*, const CFUUIDBytes* t) noexcept {
    return KindFactory<18, 5, fillMC2P<2>, fillMC2P<1>, fillMC2P<1>>::make(t);
}
CFPLUGIN_EXPORT void* FakeFilterDDT(void*, const CFUUIDBytes* t) noexcept {
    return KindFactory<19, 6, fillDDT>::make(t);
}
CFPLUGIN_EXPORT void* FakeFilterNBS(void*, const CFUUIDBytes* t) noexcept {
    return KindFactory<20, 6, fillNBS>::make(t);
}
CFPLUGIN_EXPORT void* FakeFilterCAPS(void*, const CFUUIDBytes* t) noexcept {
    return KindFactory<21, 5, fillCAPS<3>, fillCAPS<2>, fillCAPS<1>>::make(t);
}
CFPLUGIN_EXPORT void* FakeFilterFCK(void*, const CFUUIDBytes* t) noexcept {
    return KindFactory<22, 4, fillFCK>::make(t);
}
CFPLUGIN_EXPORT void* FakeFilterROTATE(void*, const CFUUIDBytes* t) noexcept {
    return KindFactory<23, 14, fillROTATE>::make(t);
}
CFPLUGIN_EXPORT void* FakeFilterTDG(void*, const CFUUIDBytes* t) noexcept {
    return KindFactory<24, 15, fillTDG>::make(t);
}
CFPLUGIN_EXPORT void* FakeFilterFDP(void*, const CFUUIDBytes* t) noexcept {
    return KindFactory<25, 12, fillPhoto<kFDP>>::make(t);
}
CFPLUGIN_EXPORT void* FakeFilterVXM(void*, const CFUUIDBytes* t) noexcept {
    return KindFactory<26, 13, fillPhoto<kVXM>>::make(t);
}
CFPLUGIN_EXPORT void* FakeFilterJLB(void*, const CFUUIDBytes* t) noexcept {
    return KindFactory<27, 7, fillJLB>::make(t);
}
