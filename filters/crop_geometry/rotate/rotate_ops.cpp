#include "filters/crop_geometry/rotate/rotate_ops.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "filters/crop_geometry/rotate/rotate_transpose.h"
#include "platform/sys/large_block.h"

namespace {

constexpr std::int64_t kBandBudget = 0x8000000;
constexpr std::int64_t kStripHeader = 256;  // the TIFF header in front of rotateBitmap's source
constexpr int kMaxStrips = 100;
constexpr std::int64_t kGroupLines = 64;       // source lines a quarter-turn band takes at a time
constexpr std::int64_t kSliceBytes = 0x40000;  // what a half-turn band reads at a time

std::atomic<std::int64_t> gBandBudget{kBandBudget};

bool validPixel(std::int32_t p) { return p == 1 || p == 2 || p == 3 || p == 6; }
bool validSize(std::int32_t w, std::int32_t h, std::int32_t p) { return w > 0 && h > 0 && validPixel(p); }

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
using Buffer = std::unique_ptr<std::uint8_t, FreeDeleter>;
Buffer allocate(std::int64_t bytes) {
    return Buffer(
        static_cast<std::uint8_t*>(bytes > 0 ? sys::allocateLarge(static_cast<std::size_t>(bytes)) : nullptr));
}

// Reverses the order of `count` pixels of `in` into `out` (which may not overlap it).
template <std::size_t P>
void reverseInto(std::uint8_t* out, const std::uint8_t* in, std::int64_t count) {
    const std::uint8_t* from = in + (count - 1) * std::int64_t{P};
    for (std::int64_t i = 0; i < count; ++i, out += P, from -= P) std::memcpy(out, from, P);
}

// Single bytes eight at a time, each word's bytes swapped.
void reverseBytes(std::uint8_t* out, const std::uint8_t* in, std::int64_t count) {
    std::int64_t i = 0;
    for (; i + 8 <= count; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, in + count - i - 8, 8);
        word = __builtin_bswap64(word);
        std::memcpy(out + i, &word, 8);
    }
    for (; i < count; ++i) out[i] = in[count - 1 - i];
}

void reversePixels(std::uint8_t* out, const std::uint8_t* in, std::int64_t count, std::size_t p) {
    switch (p) {
    case 1: reverseBytes(out, in, count); break;
    case 2: reverseInto<2>(out, in, count); break;
    case 3: reverseInto<3>(out, in, count); break;
    default: reverseInto<6>(out, in, count); break;
    }
}

// Lines v .. v + g - 1 of an image turned a quarter in memory into `out`: destination line v holds
// source column v read upwards (clockwise) or source column W - 1 - v read downwards.
void quarterTurnLines(bool clockwise, const std::uint8_t* src, std::uint8_t* out, std::int64_t w, std::int64_t h,
                      std::int64_t v, std::int64_t g, std::size_t p) {
    const std::int64_t line = w * std::int64_t(p), turned = h * std::int64_t(p);
    if (clockwise)
        rotate_kernels::transpose(src + (h - 1) * line + v * std::int64_t(p), -line, out, turned, h, g, p);
    else
        rotate_kernels::transpose(src + (w - v - g) * std::int64_t(p), line, out + (g - 1) * turned, -turned, h, g, p);
}

bool cancelled(const RotateCancelFlag* cancel) { return cancel && cancel->load(std::memory_order_relaxed) != 0; }

// ---- strip rotation -------------------------------------------------------------------------

struct StripFiles {
    std::vector<int> fds;
    std::vector<std::string> names;
    ~StripFiles() {
        for (std::size_t i = 0; i < fds.size(); ++i) {
            ::close(fds[i]);
            ::unlink(names[i].c_str());
        }
    }
};

struct Fd {
    int fd = -1;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

bool preadAll(int fd, void* buffer, std::int64_t size, std::int64_t offset) {
    auto* p = static_cast<std::uint8_t*>(buffer);
    while (size > 0) {
        const ssize_t n = ::pread(fd, p, static_cast<std::size_t>(size), static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n, size -= n, offset += n;
    }
    return true;
}

bool readAll(int fd, void* buffer, std::int64_t size) {
    auto* p = static_cast<std::uint8_t*>(buffer);
    while (size > 0) {
        const ssize_t n = ::read(fd, p, static_cast<std::size_t>(size));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n, size -= n;
    }
    return true;
}

bool writeAll(int fd, const void* data, std::int64_t size) {
    const auto* p = static_cast<const std::uint8_t*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, p, static_cast<std::size_t>(size));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n, size -= n;
    }
    return true;
}

bool pwriteAll(int fd, const void* data, std::int64_t size, std::int64_t offset) {
    const auto* p = static_cast<const std::uint8_t*>(data);
    while (size > 0) {
        const ssize_t n = ::pwrite(fd, p, static_cast<std::size_t>(size), static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n, size -= n, offset += n;
    }
    return true;
}

// A new strip file of its own: never an existing file and never through a link, readable by the
// owner only.
int createStrip(const char* prefix, int index, std::string* name) {
    char buffer[4096];
    const int n = std::snprintf(buffer, sizeof buffer, "%srotate_%4.4d.tmp", prefix ? prefix : "", index);
    if (n < 0 || n >= static_cast<int>(sizeof buffer)) return -1;
    *name = buffer;
    return ::open(buffer, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
}

std::int32_t halfTurnFile(int src, int dst, std::int64_t w, std::int64_t h, std::size_t p) {
    const std::int64_t line = w * std::int64_t(p);
    Buffer in = allocate(line), out = allocate(line);
    if (!in || !out) return -1;
    for (std::int64_t i = 0; i < h; ++i) {
        if (!preadAll(src, in.get(), line, kStripHeader + (h - 1 - i) * line)) return -1;
        reversePixels(out.get(), in.get(), w, p);
        if (!writeAll(dst, out.get(), line)) return -1;
    }
    return 0;
}

std::int32_t quarterTurnStrips(bool clockwise, int src, int dst, const char* prefix, std::int64_t w, std::int64_t h,
                               std::size_t p) {
    const std::int64_t e = (h + kMaxStrips - 1) / kMaxStrips;
    const std::int64_t line = w * std::int64_t(p);
    Buffer in = allocate(e * line), strip = allocate(w * e * std::int64_t(p));
    if (!in || !strip) return -1;
    StripFiles files;
    // Strip s holds source lines s * e onwards, clockwise from the top, counter-clockwise from the
    // bottom; its row x is column x of those lines, the last line read first. Its lines lie
    // together in the source, so they come in one read.
    for (std::int64_t n = 0; n < h; n += e) {
        const std::int64_t count = std::min(e, h - n), first = clockwise ? n : h - n - count;
        if (!preadAll(src, in.get(), count * line, kStripHeader + first * line)) return -1;
        const std::int64_t row = count * std::int64_t(p);
        if (clockwise)
            rotate_kernels::transpose(in.get() + (count - 1) * line, -line, strip.get(), row, count, w, p);
        else
            rotate_kernels::transpose(in.get(), line, strip.get(), row, count, w, p);
        std::string name;
        const int fd = createStrip(prefix, static_cast<int>(files.fds.size()), &name);
        if (fd < 0) return -1;
        files.fds.push_back(fd);
        files.names.push_back(name);
        if (!writeAll(fd, strip.get(), w * row)) return -1;
        if (::lseek(fd, 0, SEEK_SET) != 0) return -1;
    }
    const std::int64_t lastRows = h - e * (std::int64_t(files.fds.size()) - 1);
    Buffer out = allocate(h * std::int64_t(p));
    if (!out) return -1;
    for (std::int64_t v = 0; v < w; ++v) {
        std::uint8_t* at = out.get();
        for (std::size_t s = files.fds.size(); s-- > 0;) {
            const std::int64_t bytes = (s + 1 == files.fds.size() ? lastRows : e) * std::int64_t(p);
            if (!readAll(files.fds[s], at, bytes)) return -1;
            at += bytes;
        }
        const bool written = clockwise
                                 ? writeAll(dst, out.get(), h * std::int64_t(p))
                                 : pwriteAll(dst, out.get(), h * std::int64_t(p), (w - 1 - v) * h * std::int64_t(p));
        if (!written) return -1;
    }
    return 0;
}

// ---- band rotations -------------------------------------------------------------------------

struct Band {
    std::int32_t type;
    std::int64_t w, h, p;
    std::int64_t lines;  // L
};

// `g` source lines of `n` pixels each (from `rows`) into columns i0 .. i0 + g - 1 of the band's
// lines of `h` pixels; the counter-clockwise turn puts pixel j into band line n - 1 - j.
void scatterGroup(std::uint8_t* band, const std::uint8_t* rows, std::int64_t stride, std::int64_t n, std::int64_t g,
                  std::int64_t h, std::int64_t i0, bool clockwise, std::int64_t p) {
    const std::int64_t line = h * p;
    std::uint8_t* first = band + (clockwise ? 0 : (n - 1) * line) + i0 * p;
    rotate_kernels::transpose(rows, stride, first, clockwise ? line : -line, g, n, static_cast<std::size_t>(p));
}

// Fills the buffer with destination band k (n lines) from the source file; the version-2 codes.
std::int32_t fillBand(RotateCancelFlag* cancel, int src, const Band& b, std::int64_t k, std::uint8_t* read,
                      std::uint8_t* band) {
    const std::int64_t destinationHeight = b.type == 2 ? b.h : b.w;
    const std::int64_t first = k * b.lines, n = std::min(b.lines, destinationHeight - first);
    const std::int64_t p = b.p, line = b.w * p;
    if (b.type == 2) {
        const std::int64_t y0 = b.h - first - n;  // the source lines that end the band's range
        // A slice at a time, so that what was read is reversed while it is still in the cache:
        // band lines done .. done + m - 1 are source lines y0 + n - 1 - done down to y0 + n - done - m.
        const std::int64_t sliceLines = std::max<std::int64_t>(1, kSliceBytes / line);
        for (std::int64_t done = 0; done < n; done += sliceLines) {
            const std::int64_t m = std::min(sliceLines, n - done);
            if (const std::int32_t r = readData(cancel, src, read, m * line, (y0 + n - done - m) * line); r != 0)
                return r;
            reversePixels(band + done * line, read, m * b.w, static_cast<std::size_t>(p));
        }
        return 0;
    }
    const bool clockwise = b.type == 3;
    const std::int64_t column = clockwise ? first : b.w - first - n;
    // Source line i becomes column i of every band line, whichever way the turn goes. The lines
    // are read a group at a time so that each band line gets a run of pixels, not a single one;
    // without memory for the group they are taken one by one.
    // The group's lines lie a little more than a line apart, so that a column of them does not
    // fall into one cache set when the line is a multiple of the page.
    const std::int64_t stride = n * p + 64;
    Buffer group = allocate(kGroupLines * stride);
    const std::int64_t groupLines = group ? kGroupLines : 1;
    std::uint8_t* rows = group ? group.get() : read;
    for (std::int64_t i0 = 0; i0 < b.h; i0 += groupLines) {
        const std::int64_t g = std::min(groupLines, b.h - i0);
        for (std::int64_t k = 0; k < g; ++k) {
            const std::int64_t i = i0 + k, y = clockwise ? b.h - 1 - i : i;
            if (const std::int32_t r = readData(cancel, src, rows + k * stride, n * p, y * line + column * p); r != 0)
                return r;
        }
        scatterGroup(band, rows, stride, n, g, b.h, i0, clockwise, p);
    }
    return 0;
}

}  // namespace

std::int64_t rotateSetBandBudgetForTesting(std::int64_t bytes) { return gBandBudget.exchange(bytes); }

std::int64_t rotateBandHeight(std::int32_t type, std::int32_t width, std::int32_t height, std::int32_t bytesPerPixel) {
    const std::int64_t budget = gBandBudget.load(), p = bytesPerPixel, w = width, h = height;
    if (type == 2) return std::min(budget / (2 * p * w), h);
    return std::min(budget / (p * (h + 1)), w);
}

extern "C" {

std::int32_t readData(RotateCancelFlag* cancel, int fd, void* buffer, std::int64_t size, std::int64_t offset) {
    if (cancelled(cancel)) return kRotateCancelled;
    return preadAll(fd, buffer, size, offset) ? 0 : kRotateReadError;
}

std::int32_t writeData(RotateCancelFlag* cancel, int fd, const void* data, std::int64_t length) {
    if (cancelled(cancel)) return kRotateCancelled;
    return writeAll(fd, data, length) ? 0 : kRotateWriteError;
}

std::int32_t rotateBitmapMemory(std::int32_t type, const void* source, void* destination, std::int32_t,
                                std::int32_t width, std::int32_t height, std::int32_t bytesPerPixel) {
    if (!source || !destination || !validSize(width, height, bytesPerPixel)) return 0;
    const auto* src = static_cast<const std::uint8_t*>(source);
    auto* dst = static_cast<std::uint8_t*>(destination);
    const auto p = static_cast<std::size_t>(bytesPerPixel);
    if (type == 2)
        reversePixels(dst, src, std::int64_t{width} * height, p);
    else
        quarterTurnLines(type != 1, src, dst, width, height, 0, width, p);
    return 0;
}

std::int32_t rotateBitmap(std::int32_t type, const char* source, const char* destination, const char* temporaryFolder,
                          std::int32_t width, std::int32_t height, std::int32_t bytesPerPixel) {
    if (!source || !destination || !validSize(width, height, bytesPerPixel) || type < 1 || type > 3) return -1;
    Fd src, dst;
    src.fd = ::open(source, O_RDONLY | O_CLOEXEC);
    if (src.fd < 0) return -1;
    // The destination is kept (not truncated) but never reached through a link.
    dst.fd = ::open(destination, O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (dst.fd < 0) return -1;
    const auto p = static_cast<std::size_t>(bytesPerPixel);
    if (type == 2) return halfTurnFile(src.fd, dst.fd, width, height, p);
    return quarterTurnStrips(type == 3, src.fd, dst.fd, temporaryFolder, width, height, p);
}

std::int32_t rotate_initialize(void** handle) {
    if (!handle) return -1;
    *handle = new (std::nothrow) RotateCancelFlag(0);
    return *handle ? 0 : -1;
}

void rotate_terminate(void** handle) {
    if (!handle || !*handle) return;
    delete static_cast<RotateCancelFlag*>(*handle);
    *handle = nullptr;
}

void rotate_cancel(RotateCancelFlag* cancel) {
    if (cancel) cancel->store(1);
}

std::int32_t rotateBitmap_F2F(RotateCancelFlag* cancel, std::int32_t type, int source, int destination,
                              std::int32_t width, std::int32_t height, std::int32_t bytesPerPixel) {
    if (!validSize(width, height, bytesPerPixel) || type < 1 || type > 3) return 0;
    const Band b{type, width, height, bytesPerPixel, rotateBandHeight(type, width, height, bytesPerPixel)};
    // A destination line larger than the whole budget gets no band at all.
    if (b.lines <= 0) return kRotateNoMemory;
    const std::int64_t destinationHeight = type == 2 ? b.h : b.w, destinationLine = (type == 2 ? b.w : b.h) * b.p;
    Buffer read = allocate(type == 2 ? b.lines * b.w * b.p : b.lines * b.p), band = allocate(b.lines * destinationLine);
    if (!read || !band) return kRotateNoMemory;
    for (std::int64_t k = 0; k * b.lines < destinationHeight; ++k) {
        if (const std::int32_t r = fillBand(cancel, source, b, k, read.get(), band.get()); r != 0) return r;
        const std::int64_t n = std::min(b.lines, destinationHeight - k * b.lines);
        if (const std::int32_t r = writeData(cancel, destination, band.get(), n * destinationLine); r != 0) return r;
    }
    return 0;
}

std::int32_t rotateBitmap_M2F(RotateCancelFlag* cancel, std::int32_t type, const void* source, int destination,
                              std::int32_t width, std::int32_t height, std::int32_t bytesPerPixel) {
    if (!source || !validSize(width, height, bytesPerPixel) || type < 1 || type > 3) return 0;
    const auto* src = static_cast<const std::uint8_t*>(source);
    const std::int64_t w = width, h = height, p = bytesPerPixel;
    const std::int64_t lines = type == 2 ? h : w, pixels = type == 2 ? w : h;
    // A quarter turn goes a group of destination lines at a time, so that each source line read
    // gives a run of pixels to every line of the group; a half turn goes line by line.
    const std::int64_t group = type == 2 ? 1 : std::min(kGroupLines, lines);
    Buffer buffer = allocate(group * pixels * p);
    if (!buffer) return kRotateNoMemory;
    std::uint8_t* out = buffer.get();
    for (std::int64_t v = 0; v < lines; v += group) {
        const std::int64_t g = std::min(group, lines - v);
        if (type == 2)
            reversePixels(out, src + (h - 1 - v) * w * p, w, static_cast<std::size_t>(p));
        else
            quarterTurnLines(type == 3, src, out, w, h, v, g, static_cast<std::size_t>(p));
        if (cancelled(cancel)) return kRotateCancelled;
        if (const std::int32_t r = writeData(cancel, destination, out, g * pixels * p); r != 0) return r;
    }
    return 0;
}

std::int32_t rotate_initialize_ff3(void** handle, std::int32_t type, int fd, std::int32_t width, std::int32_t height,
                                   std::int32_t bytesPerPixel, std::uint8_t** band, std::int32_t* bandLines) {
    if (!handle) return kRotateNoMemory;
    *handle = nullptr;
    if (!validSize(width, height, bytesPerPixel)) return kRotateNoMemory;
    const std::int64_t lines = rotateBandHeight(type, width, height, bytesPerPixel);
    if (lines <= 0) return kRotateNoMemory;
    // A C handle of the plug-in's table, owned by the caller's variable until rotate_terminate_ff3.
    auto* s = new (std::nothrow) RotateBandState{};
    if (!s) return kRotateNoMemory;
    const std::int64_t p = bytesPerPixel, w = width, h = height;
    s->type = type, s->fd = fd, s->width = width, s->height = height, s->bytesPerPixel = bytesPerPixel;
    s->bandHeight = static_cast<std::int32_t>(lines);
    s->lineBytes = (type == 2 ? w : h) * p;
    s->readSize = type == 2 ? lines * w * p : lines * p;
    s->bandSize = lines * s->lineBytes;
    s->readBuffer = static_cast<std::uint8_t*>(sys::allocateLarge(static_cast<std::size_t>(s->readSize)));
    s->bandBuffer = static_cast<std::uint8_t*>(sys::allocateLarge(static_cast<std::size_t>(s->bandSize)));
    if (!s->readBuffer || !s->bandBuffer) {
        void* state = s;
        rotate_terminate_ff3(&state);
        return kRotateNoMemory;
    }
    // The first band's reads: the half turn from line H - L, the clockwise turn from the last
    // line up at column 0, the counter-clockwise one from line 0 down at column W - L.
    switch (type) {
    case 2: s->readOffset = (h - lines) * w * p, s->bandStep = -lines * w * p; break;
    case 3: s->readOffset = (h - 1) * w * p, s->readStep = -w * p, s->bandStep = lines * p; break;
    default: s->readOffset = std::max<std::int64_t>(w - lines, 0) * p, s->readStep = w * p, s->bandStep = -lines * p;
    }
    s->bandOffset = s->readOffset;
    s->pixelStep = type == 1 ? -p : p;
    s->scatterStart = type == 1 ? (lines - 1) * p : 0;
    if (band) *band = s->bandBuffer;
    if (bandLines) *bandLines = s->bandHeight;
    *handle = s;
    return 0;
}

void rotate_terminate_ff3(void** handle) {
    if (!handle || !*handle) return;
    auto* s = static_cast<RotateBandState*>(*handle);
    std::free(s->readBuffer);
    std::free(s->bandBuffer);
    delete s;
    *handle = nullptr;
}

void rotate_cancel_ff3(void* handle) {
    if (handle) static_cast<RotateBandState*>(handle)->cancel.store(1);
}

std::int32_t rotate_ff3(void* handle) {
    auto* s = static_cast<RotateBandState*>(handle);
    if (!s || s->type < 1 || s->type > 3) return 0;
    const Band b{s->type, s->width, s->height, s->bytesPerPixel, s->bandHeight};
    const std::int64_t destinationHeight = s->type == 2 ? b.h : b.w;
    if (std::int64_t{s->bandsDone} * b.lines >= destinationHeight) return 0;
    if (const std::int32_t r = fillBand(&s->cancel, s->fd, b, s->bandsDone, s->readBuffer, s->bandBuffer); r != 0)
        return r;
    ++s->bandsDone;
    s->bandOffset += s->bandStep;
    return 0;
}

}  // extern "C"
