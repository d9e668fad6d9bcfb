/*
 * Keeps one raster either as a malloc block or as a file moved a row at a time, and answers
 * free-space questions about the volumes it may use. Creation derives the row metrics from depth,
 * width, samples and boundary, then gets storage; `fp` tells the other methods which form is in
 * use. Work on rows starts with Reset, which sets both cursors, and goes on through the line
 * calls. File writes lag one line, so a Reset is needed after the last WriteNext too. The first
 * failure stays in `error` and stops later line transfers.
 */
#include "scan_module/files/sm_bitmap.h"

#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <limits>

#include "scan_module/files/file_io.h"

namespace {

// Atomic, so that the query can be swapped while another thread asks for space; null selects the
// statvfs query.
std::atomic<SmFreeSpaceQuery> gFreeSpaceQuery{nullptr};

// f_bavail counts blocks of f_frsize bytes: 1,000 blocks of 4,096 give 4,096,000. The clamp keeps
// a volume too large for the signed result from turning negative, which would read as a failed
// query.
std::int64_t statvfsFreeSpace(const char* folder) {
    struct statvfs st {};
    if (folder == nullptr || ::statvfs(folder, &st) != 0) return -1;
    const std::uint64_t bytes = static_cast<std::uint64_t>(st.f_bavail) * st.f_frsize;
    return bytes > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())
               ? std::numeric_limits<std::int64_t>::max()
               : static_cast<std::int64_t>(bytes);
}

// Row metrics of a store; false when a value is negative or a size does not fit.
struct LineMetrics {
    std::uint64_t nb = 0;  // pixel bytes of a row
    std::uint64_t lb = 0;  // stored row length
    std::uint64_t nl = 0;  // stored row length in sample units
};

// Rounds one sample's row up to whole bytes, multiplies by the samples, then pads to the boundary.
// Depth 8, width 101, 3 samples and boundary 4 give 808 bits, 101 bytes, nb 303 and lb 304. A
// boundary of 1 or less adds no padding. On false `m` may be filled or untouched, so callers must
// ignore it.
bool lineMetrics(std::int32_t depth, std::int32_t width, std::int32_t samples, std::int32_t boundary, LineMetrics& m) {
    if (depth < 0 || width < 0 || samples < 0) return false;
    std::uint64_t bits = 0;
    std::uint64_t nb = 0;
    if (__builtin_mul_overflow(static_cast<std::uint64_t>(depth), static_cast<std::uint64_t>(width), &bits))
        return false;
    if (__builtin_mul_overflow((bits + 7) / 8, static_cast<std::uint64_t>(samples), &nb)) return false;
    std::uint64_t lb = nb;
    if (boundary > 1) {
        const auto b = static_cast<std::uint64_t>(boundary);
        // Rounding up first adds b - 1; this keeps the sum from wrapping to a small row length.
        if (nb > std::numeric_limits<std::uint64_t>::max() - (b - 1)) return false;
        lb = (nb + b - 1) / b * b;
    }
    // Lets 16-bit stores be indexed as words: 8 stored bytes are 4 units. The minimum of 1 keeps
    // depth 0 from dividing by zero.
    const std::uint64_t sampleBytes = std::max<std::uint64_t>(1, (static_cast<std::uint64_t>(depth) + 7) / 8);
    m.nb = nb;
    m.lb = lb;
    m.nl = lb / sampleBytes;
    // Row lengths are later cast to signed file offsets, so a longer one is refused.
    return lb <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
}

// Sets `error` unless an earlier failure is already recorded.
void recordError(std::int32_t& error, std::int32_t code) {
    if (error == 0) error = code;
}

}  // namespace

// Asks for at least one byte, because malloc(0) may return null and an empty image would then look
// like a failed allocation.
SmBlock SmAllocate(std::uint64_t bytes) {
    if (bytes > std::numeric_limits<std::size_t>::max()) return nullptr;
    return SmBlock(static_cast<std::uint8_t*>(std::malloc(std::max<std::uint64_t>(bytes, 1))));
}

SmFreeSpaceQuery SetFreeSpaceQuery(SmFreeSpaceQuery query) { return gFreeSpaceQuery.exchange(query); }

std::int64_t QueryFreeSpace(const char* folder) {
    const SmFreeSpaceQuery query = gFreeSpaceQuery.load();
    return query ? query(folder) : statvfsFreeSpace(folder);
}

std::int64_t getSystemVolumeSize() { return QueryFreeSpace("/"); }

// Cuts the path at its last slash: "/tmp/a" asks about "/tmp", and "/a" about "/". A bare name
// leaves the folder empty, which statvfs refuses, so the result is then -1.
std::int64_t getTemporaryVolumeSize(std::string_view path) {
    if (path.empty()) return -1;
    const std::size_t slash = path.rfind('/');
    std::string folder;
    if (slash == 0)
        folder = "/";
    else if (slash != std::string_view::npos)
        folder.assign(path.substr(0, slash));
    return QueryFreeSpace(folder.c_str());
}

// ---- smBITMAP_5 ----

smBITMAP_5::smBITMAP_5() : fpx(-1) {}

// A nonzero `fp` means that a descriptor is held, and the named file is removed with it. A line
// still waiting in buffer_write is not written.
smBITMAP_5::~smBITMAP_5() {
    if (fp != 0) {
        closeDescriptor();
        if (!filename.empty()) ::unlink(filename.c_str());
    }
}

void smBITMAP_5::closeDescriptor() {
    if (fpx >= 0) ::close(fpx);
    fpx = -1;
    fp = 0;
}

// Stores the metrics only when they are valid; after a failure the old ones remain.
bool smBITMAP_5::computeLineMetrics() {
    LineMetrics m;
    if (!lineMetrics(depth, width, samples, boundary, m)) return false;
    lineBytesNB = m.nb;
    lineBytes = m.lb;
    lineBytesNL = m.nl;
    return true;
}

// Two lines per buffer, since ReadBlock may fetch two at once. The check keeps the doubled size
// from wrapping.
bool smBITMAP_5::allocateLineBuffers() {
    if (lineBytes > std::numeric_limits<std::uint64_t>::max() / 2) return false;
    buffer_read = SmAllocate(2 * lineBytes);
    buffer_write = SmAllocate(2 * lineBytes);
    return buffer_read && buffer_write;
}

std::int32_t smBITMAP_5::openFile() {
    // The store's files hold scanned pages: never follow a planted link, never reuse a file, and
    // keep them private to the user.
    const int fd = ::open(filename.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    // O_EXCL makes an existing path fail here. With `fp` at 0 the destructor does not unlink that
    // file.
    if (fd < 0) {
        fp = 0;
        fpx = -1;
        return kSmErrOpen;
    }
    fpx = fd;
    fp = fd + 1;
    return 0;
}

// A full store moves whole stored rows, padding included. In a window the last row stops after its
// pixels: with lineBytes 60 and lineBytesNB 45, two lines are 60 + 45 = 105 bytes.
std::uint64_t smBITMAP_5::ioBytes(std::int32_t lines) const {
    if (lines <= 0) return 0;
    const auto n = static_cast<std::uint64_t>(lines);
    return windowed_ ? (n - 1) * lineBytes + lineBytesNB : n * lineBytes;
}

// Metrics and size are settled before storage is sought, so mode -1 can use them with pixels
// attached later. Mode 0 turns to the file when malloc fails; a positive mode with an empty path
// lands in memory.
std::int32_t smBITMAP_5::CreateSMBitmap(std::int32_t mode, std::int32_t b, std::int32_t w, std::int32_t h,
                                        std::int32_t s, std::int32_t d, std::int32_t rx, std::int32_t ry,
                                        std::string_view file) {
    flag = mode;
    width = w;
    height = h;
    samples = s;
    depth = d;
    resolution_x = rx;
    resolution_y = ry;
    boundary = b;
    // A size that cannot be represented cannot be held either.
    if (h < 0 || !computeLineMetrics()) return kSmErrMemory;
    // Bits round up to whole bytes per sample: depth 16 with 3 samples gives 6, depth 1 with one
    // sample gives 1. The 64-bit product cannot wrap; the check is for the 32-bit field.
    const std::int64_t pb = (static_cast<std::int64_t>(d) + 7) / 8 * s;
    if (pb > std::numeric_limits<std::int32_t>::max()) return kSmErrMemory;
    pixelBytes = static_cast<std::int32_t>(pb);
    std::uint64_t size = 0;
    // The total has to fit a signed 64-bit value, which also lets the space check below double it
    // without wrapping.
    if (__builtin_mul_overflow(static_cast<std::uint64_t>(h), lineBytes, &size) ||
        size > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
        return kSmErrMemory;
    bitmap_size = static_cast<std::int64_t>(size);

    if (mode >= 0) {
        bool fileMode = true;
        if (mode == 0 || file.empty()) {
            image = SmAllocate(size);
            if (image) {
                readPoint = writePoint = image.get();
                fileMode = false;
            } else if (file.empty()) {
                return kSmErrMemory;
            }
        }
        if (fileMode) {
            // An unknown free space (-1) compares as huge and passes.
            if (static_cast<std::uint64_t>(getTemporaryVolumeSize(file)) < 2 * size) return kSmErrMemory;
            if (!allocateLineBuffers()) return kSmErrMemory;
            filename.assign(file);
            // `fp` stays 0 until initWithBitmapFP brings the descriptor; the line buffers are
            // ready by then.
            if (mode == 2) {
                fp = 0;
                fpx = -1;
            } else if (const std::int32_t r = openFile(); r != 0) {
                return r;
            }
            ReadFilePosition64 = WriteFilePosition64 = 0;
        }
    }

    // Comes last, so a store can already own a block or a file when this check fails; its
    // destructor releases them. A failed query (-1) passes.
    const std::int64_t systemFree = getSystemVolumeSize();
    if (systemFree >= 0 && systemFree < kSmMinimumSystemFreeBytes) return kSmErrMemory;
    return 0;
}

// WriteNext has already moved the position past the line it handed out, so that line belongs one
// lineBytes back. The flag is cleared first, so a line is not written twice; once an error is
// recorded, the line is dropped.
void smBITMAP_5::writePending() {
    if (!pendingWrite_) return;
    pendingWrite_ = false;
    if (error != 0) return;
    const std::uint64_t n = ioBytes(1);
    const int err = smPWriteAll(fpx, buffer_write.get(), n, WriteFilePosition64 - static_cast<std::int64_t>(lineBytes));
    if (err != 0) recordError(error, err == EBADF ? kSmErrOpen : kSmErrWrite);
}

void smBITMAP_5::Reset() {
    // With offsets (5, 6), rows of 60 bytes and three 8-bit samples the origin is 6 * 60 + 5 * 3 =
    // 375. At depth 1, depth / 8 is 0 and offsetX moves nothing.
    const std::int64_t origin = static_cast<std::int64_t>(offsetY) * static_cast<std::int64_t>(lineBytes) +
                                static_cast<std::int64_t>(offsetX) * samples * (depth / 8);
    if (fp == 0) {
        readPoint = writePoint = image ? image.get() + origin : nullptr;
        return;
    }
    // Must precede the new positions: the pending line's place is worked out from the old
    // WriteFilePosition64.
    writePending();
    ReadFilePosition64 = WriteFilePosition64 = origin;
    // Line transfers carry their own offsets; the seek turns an origin that it refuses, such as a
    // negative one, into a recorded error.
    if (::lseek(fpx, origin, SEEK_SET) != origin) recordError(error, kSmErrSeek);
}

// The position moves on even when nothing was read, so a caller's row count and the file position
// stay in step. After a failure the buffer can hold an earlier line, so check `error` before using
// the pixels.
std::uint8_t* smBITMAP_5::ReadNext() {
    if (error == 0) {
        const std::uint64_t n = ioBytes(1);
        if (smPReadAll(fpx, buffer_read.get(), n, ReadFilePosition64) != static_cast<std::int64_t>(n))
            recordError(error, kSmErrRead);
    }
    ReadFilePosition64 += static_cast<std::int64_t>(lineBytes);
    return buffer_read.get();
}

std::uint8_t* smBITMAP_5::ReadBlock(std::int32_t n) {
    // The read buffer holds two lines; a larger block would run past it.
    if (n < 0 || n > 2) {
        // A refused count leaves position and buffer alone, unlike a failed read.
        recordError(error, kSmErrRead);
        return buffer_read.get();
    }
    if (error == 0) {
        const std::uint64_t bytes = ioBytes(n);
        if (smPReadAll(fpx, buffer_read.get(), bytes, ReadFilePosition64) != static_cast<std::int64_t>(bytes))
            recordError(error, kSmErrRead);
    }
    ReadFilePosition64 += static_cast<std::int64_t>(static_cast<std::uint64_t>(n) * lineBytes);
    return buffer_read.get();
}

// The same buffer comes back each time: the caller must fill it before the next WriteNext or
// Reset, which sends it to the file.
std::uint8_t* smBITMAP_5::WriteNext() {
    writePending();
    WriteFilePosition64 += static_cast<std::int64_t>(lineBytes);
    pendingWrite_ = true;
    return buffer_write.get();
}

// lineBytes and bitmap_size still describe the full image, and the cursors stay where they are
// until Reset. The window is not checked against the image, so the caller must keep it inside.
std::int32_t smBITMAP_5::SetWindow(std::int32_t, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) {
    offsetX = x;
    offsetY = y;
    width = w;
    height = h;
    LineMetrics m;
    if (lineMetrics(depth, w, samples, boundary, m)) lineBytesNB = m.nb;
    windowed_ = true;
    return 0;
}

// Frees a block held before. The cursors go to the start of the block; reaching a window's origin
// takes a Reset.
void smBITMAP_5::initWithBitmap(void* bitmap) {
    image.reset(static_cast<std::uint8_t*>(bitmap));
    readPoint = writePoint = image.get();
}

// A different descriptor held before is closed, while the same one stays open. Line buffers are
// not made here; CreateSMBitmap in mode 2 provides them.
void smBITMAP_5::initWithBitmapFP(int fd) {
    if (fp != 0 && fpx != fd) closeDescriptor();
    fpx = fd;
    fp = fd + 1;
}

// closeDescriptor sets `fp` to 0, so the destructor leaves the file in place. A caller that takes
// over the block must fetch its pointer before this call.
void smBITMAP_5::deattachBitmap() {
    if (fp != 0) closeDescriptor();
    (void)image.release();
}

// Mode 0 without a path, so the copy is held in memory or not at all. The source's width and
// height are those of its window.
std::int32_t smBITMAP_5::DuplicateSMBitmap(const smBITMAP_5& src) {
    const std::int32_t r = CreateSMBitmap(0, src.boundary, src.width, src.height, src.samples, src.depth,
                                          src.resolution_x, src.resolution_y, {});
    // The window is copied row by row from its origin, as Reset finds it, so that a window far from
    // the left edge and a 1-bit store are copied too.
    if (image && src.image && src.fp == 0) {
        const std::uint64_t originX = static_cast<std::uint64_t>(src.offsetX) * src.samples * (src.depth / 8);
        // Pixel bytes only, because the two stored row lengths can differ: a 24-byte window row
        // may come from 92-byte rows.
        const std::uint64_t n = std::min(lineBytesNB, src.lineBytesNB);
        for (std::int32_t y = 0; y < height; ++y) {
            const std::uint8_t* from =
                src.image.get() + static_cast<std::uint64_t>(src.offsetY + y) * src.lineBytes + originX;
            std::memcpy(image.get() + static_cast<std::uint64_t>(y) * lineBytes, from, n);
        }
    }
    return r;
}

// Indexes count samples, not bytes, so one formula serves both depths: pixel (2, 3) with three
// samples and 36 units a row is 3 * 36 + 2 * 3 = 114. Coordinates count from the start of each
// block, not from a window's origin. The start points must lie inside the images; the extent is
// clipped.
std::int32_t smBITMAP_5::CopySMBitmapImage(const smBITMAP_5& src, std::int32_t sx, std::int32_t sy, std::int32_t dx,
                                           std::int32_t dy, std::int32_t w, std::int32_t h) {
    // Both stores must hold their pixels in memory with the same layout of samples.
    if (!image || !src.image || samples != src.samples) return -1;
    if (sx < 0 || sy < 0 || dx < 0 || dy < 0) return -1;
    if (dx >= width || dy >= height || sx >= src.width || sy >= src.height) return -1;
    w = std::min({w, width - dx, src.width - sx});
    h = std::min({h, height - dy, src.height - sy});
    // Other sample counts return 0 with nothing copied, before the depths are looked at.
    if (samples != 1 && samples != 3) return 0;
    const bool known = (depth == 8 || depth == 16) && (src.depth == 8 || src.depth == 16);
    if (!known) return -1;
    if (w <= 0 || h <= 0) return 0;

    const std::uint64_t dstStart =
        static_cast<std::uint64_t>(dy) * lineBytesNL + static_cast<std::uint64_t>(dx) * samples;
    const std::uint64_t srcStart =
        static_cast<std::uint64_t>(sy) * src.lineBytesNL + static_cast<std::uint64_t>(sx) * src.samples;
    const std::uint64_t count = static_cast<std::uint64_t>(w) * samples;  // samples per row
    for (std::int32_t row = 0; row < h; ++row) {
        const std::uint64_t d = dstStart + static_cast<std::uint64_t>(row) * lineBytesNL;
        const std::uint64_t s = srcStart + static_cast<std::uint64_t>(row) * src.lineBytesNL;
        if (depth == 8 && src.depth == 8) {
            std::memcpy(image.get() + d, src.image.get() + s, count);
        } else if (depth == 16 && src.depth == 16) {
            // `d`, `s` and `count` are in samples, so they double to become bytes.
            std::memcpy(image.get() + 2 * d, src.image.get() + 2 * s, 2 * count);
        } else if (depth == 16) {
            auto* to = reinterpret_cast<std::uint16_t*>(image.get()) + d;
            const std::uint8_t* from = src.image.get() + s;
            // The byte becomes the high half: 0xAB turns into 0xAB00, and the conversion below
            // gives 0xAB back.
            for (std::uint64_t i = 0; i < count; ++i) to[i] = static_cast<std::uint16_t>(from[i] << 8);
        } else {
            std::uint8_t* to = image.get() + d;
            const auto* from = reinterpret_cast<const std::uint16_t*>(src.image.get()) + s;
            for (std::uint64_t i = 0; i < count; ++i) to[i] = static_cast<std::uint8_t>(from[i] >> 8);
        }
    }
    return 0;
}

// In memory mode the cursor moves a whole stored row without a bound check, so at most `height`
// lines may be taken after a Reset.
std::uint8_t* smBITMAP_5::nextReadLine() {
    if (fp != 0) return ReadNext();
    std::uint8_t* line = readPoint;
    readPoint += lineBytes;
    return line;
}

std::uint8_t* smBITMAP_5::nextWriteLine() {
    if (fp != 0) return WriteNext();
    std::uint8_t* line = writePoint;
    writePoint += lineBytes;
    return line;
}

// Rewinds both stores, then takes rows in step, so the source may be in either mode. `out` is
// emptied when creation fails but is set even when an I/O error is returned. If the gray store
// fell back to a file, its last row stays in buffer_write until the caller's Reset.
std::int32_t smBITMAP_5::ConvertGray(std::unique_ptr<smBITMAP_5>& out, std::string_view file) {
    auto gray = std::make_unique<smBITMAP_5>();
    const std::int32_t r = gray->CreateSMBitmap(0, 1, width, height, 1, depth, resolution_x, resolution_y, file);
    if (r != 0) {
        out.reset();
        return r;
    }
    Reset();
    gray->Reset();
    const auto pixels = static_cast<std::uint64_t>(width);
    for (std::int32_t y = 0; y < height; ++y) {
        const std::uint8_t* from = nextReadLine();
        std::uint8_t* to = gray->nextWriteLine();
        if (depth == 16) {
            for (std::uint64_t x = 0; x < pixels; ++x) std::memcpy(to + 2 * x, from + 2 * x * samples, 2);
        } else if (depth == 8) {
            for (std::uint64_t x = 0; x < pixels; ++x) to[x] = from[x * samples];
        } else {
            // At other depths, 1-bit among them, the row's leading bytes are copied unchanged, no
            // more than either row holds.
            std::memcpy(to, from, std::min(gray->lineBytesNB, lineBytesNB));
        }
    }
    // `error` is sticky, so a failure recorded on this store before the call is returned too.
    const std::int32_t result = gray->error != 0 ? gray->error : error;
    out = std::move(gray);
    return result;
}

// A turned row can be longer, so file mode needs new line buffers: 50 x 100 with three 8-bit
// samples goes from 150 to 300 bytes a row. The old buffers' contents are lost, so a pending line
// needs a Reset first. bitmap_size keeps its value.
void smBITMAP_5::Update_SMBitmapInfo_for_Rotation() {
    std::swap(resolution_x, resolution_y);
    std::swap(width, height);
    computeLineMetrics();
    if (fp != 0 && !allocateLineBuffers()) recordError(error, kSmErrMemory);
}

std::int32_t smBITMAP_5::fillBitmap(std::uint16_t value) {
    if (depth != 8 && depth != 16) return -1;
    const auto count = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(samples);
    // Touches samples only, so padding in a memory store keeps its bytes. In an 8-bit store 0x8123
    // fills with 0x81.
    const auto fillLine = [&](std::uint8_t* line) {
        if (depth == 16) {
            for (std::uint64_t i = 0; i < count; ++i) std::memcpy(line + 2 * i, &value, 2);
        } else {
            std::memset(line, value >> 8, count);
        }
    };
    // Writes out a pending line before buffer_write is reused, and brings the positions to the
    // window origin.
    Reset();
    if (fp == 0) {
        for (std::int32_t y = 0; y < height; ++y) fillLine(nextReadLine());
    } else if (buffer_write) {
        // Filling the read buffer would leave the file as it was: write each filled row instead.
        const std::uint64_t n = ioBytes(1);
        std::memset(buffer_write.get(), 0, n);
        fillLine(buffer_write.get());
        // A write failure ends the loop and shows in `error`; the call still returns 0.
        for (std::int32_t y = 0; y < height && error == 0; ++y) {
            const int err =
                smPWriteAll(fpx, buffer_write.get(), n,
                            WriteFilePosition64 + static_cast<std::int64_t>(y) * static_cast<std::int64_t>(lineBytes));
            if (err != 0) recordError(error, err == EBADF ? kSmErrOpen : kSmErrWrite);
        }
    }
    Reset();
    return 0;
}

// Reads the full image from offset 0, whatever the window. The file is closed and removed after
// the read succeeds, so a failure leaves the store in file mode with its data. A pending line is
// discarded: call Reset first.
std::int32_t smBITMAP_5::changeToMemoryMode() {
    if (fp == 0) return 0;
    SmBlock block = SmAllocate(static_cast<std::uint64_t>(bitmap_size));
    if (!block) return kSmErrMemory;
    if (smPReadAll(fpx, block.get(), static_cast<std::uint64_t>(bitmap_size), 0) != bitmap_size) return kSmErrRead;
    closeDescriptor();
    if (!filename.empty()) ::unlink(filename.c_str());
    filename.clear();
    buffer_read.reset();
    buffer_write.reset();
    ReadFilePosition64 = WriteFilePosition64 = 0;
    pendingWrite_ = false;
    image = std::move(block);
    readPoint = writePoint = image.get();
    return 0;
}

// The block is freed after the whole write succeeds, so a failure leaves the pixels in memory. The
// positions restart at 0; Reset moves them to a window's origin.
std::int32_t smBITMAP_5::changeToFileMode(std::string_view file) {
    if (fp != 0) return 0;
    if (!image) return kSmErrWrite;
    const auto size = static_cast<std::uint64_t>(bitmap_size);
    if (static_cast<std::uint64_t>(getTemporaryVolumeSize(file)) < 2 * size) return kSmErrMemory;
    if (!allocateLineBuffers()) return kSmErrMemory;
    filename.assign(file);
    if (const std::int32_t r = openFile(); r != 0) {
        // The path may name a file that was there before; forgetting the name keeps a later
        // release from removing it.
        filename.clear();
        return r;
    }
    if (smPWriteAll(fpx, image.get(), size, 0) != 0) {
        // Stay in memory mode with the pixels, and leave no partial file behind.
        closeDescriptor();
        ::unlink(filename.c_str());
        filename.clear();
        buffer_read.reset();
        buffer_write.reset();
        return kSmErrWrite;
    }
    image.reset();
    readPoint = writePoint = nullptr;
    ReadFilePosition64 = WriteFilePosition64 = 0;
    pendingWrite_ = false;
    return 0;
}
