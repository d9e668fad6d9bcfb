/*
 * Holds one page of scan lines, in memory or in a stdio file, with separate cursors for writing
 * and reading. CreateSMBitmap works out the row and page sizes, picks the storage and checks free
 * space; afterwards the two line functions choose their path by whether fp is set. In file mode a
 * line reaches the file only at the next WriteNext or at Reset, so Reset must come between writing
 * and reading. A failure sets `error`, which stops both file cursors.
 */
#include "twain_source/transfers/ds_bitmap.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <limits>
#include <new>

#include "scan_module/files/sm_bitmap.h"

namespace {

// Zeroed: rows never written (a page cut short, an inverted page's result copy) must not carry
// old heap contents into a saved file.
std::unique_ptr<std::uint8_t[]> allocate(std::int64_t bytes) {
    if (bytes < 0 || static_cast<std::uint64_t>(bytes) > std::numeric_limits<std::size_t>::max()) return nullptr;
    // Asks for at least one byte, so a zero-sized request still gives a non-null pointer and null
    // means failure alone.
    return std::unique_ptr<std::uint8_t[]>(new (std::nothrow) std::uint8_t[bytes > 0 ? bytes : 1]());
}

bool seek(std::FILE* fp, std::int64_t offset) {
    return offset >= 0 && ::fseeko(fp, static_cast<off_t>(offset), SEEK_SET) == 0;
}

}  // namespace

std::int64_t smGetSystemVolumeSize() {
    const std::int64_t free = getSystemVolumeSize();
    return free > 0 ? free : 0;
}

std::int64_t smGetTemporaryVolumeSize(std::string_view path) {
    if (path.empty()) return 0;
    const std::int64_t free = getTemporaryVolumeSize(path);
    return free > 0 ? free : 0;
}

DSBITMAP_KV582N_180100::~DSBITMAP_KV582N_180100() {
    // Memory pages skip this: ownImage_ frees itself, and attached memory is not touched.
    if (fp != nullptr) {
        std::fclose(fp);
        if (!filename.empty()) ::unlink(filename.c_str());
    }
}

bool DSBITMAP_KV582N_180100::allocateLineBuffers() {
    buffer_read = allocate(2 * lineBytes);
    buffer_write = allocate(2 * lineBytes);
    return buffer_read && buffer_write;
}

std::int32_t DSBITMAP_KV582N_180100::CreateSMBitmap(std::int32_t mode, std::int32_t B, std::int32_t W, std::int32_t H,
                                                    std::int32_t S, std::int32_t D, std::int32_t RX, std::int32_t RY,
                                                    std::string_view file) {
    flag = mode;
    width = W;
    height = H;
    samples = S;
    depth = D;
    resolution_x = RX;
    resolution_y = RY;
    boundary = B;
    if (W <= 0 || H <= 0 || S <= 0 || D <= 0) return -1;
    pixelBytes = (D + 7) / 8 * S;
    // Every product in 64 bits: the largest pages exceed 32-bit sizes.
    const std::int64_t bits = std::int64_t{D} * W;
    // Each sample's row is rounded up to whole bytes before multiplying: 10 pixels of 1 bit with 3
    // samples take 2 * 3 = 6 bytes, not the 4 that 30 packed bits would need.
    lineBytesNB = (bits + 7) / 8 * S;
    // Rounds up to a multiple of B: 10 bytes with B = 4 become 13 / 4 * 4 = 12. Testing B > 1 also
    // keeps a zero boundary out of the division.
    lineBytes = B > 1 ? (lineBytesNB + B - 1) / B * B : lineBytesNB;
    lineBytesNL = lineBytes / ((D + 7) / 8);
    if (__builtin_mul_overflow(lineBytes, std::int64_t{H}, &size)) return -1;

    const auto fileMode = [&](bool ownStream) -> std::int32_t {
        // Requires free space for twice the page. Halving the free space, rather than doubling the
        // size, cannot overflow.
        if (smGetTemporaryVolumeSize(file) / 2 < size) return -1;
        if (!allocateLineBuffers()) return -1;
        if (!ownStream) return 0;
        filename.assign(file);
        // The page's pixels: the user's alone, and never written through a planted link.
        const int fd = ::open(filename.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) return -1;
        // The mode given to open applies only to a file it creates; fchmod also covers one that
        // already existed.
        if (::fchmod(fd, 0600) != 0 || (fp = ::fdopen(fd, "wb+")) == nullptr) {
            ::close(fd);
            return -1;
        }
        readPosition = writePosition = 0;
        return 0;
    };

    if (mode == 0) {
        flag_memory = 0;
        bool toFile = !file.empty() && size > kDSBitmapMemoryLimit;
        if (!toFile) {
            ownImage_ = allocate(size);
            if (ownImage_) {
                image = readPoint = writePoint = ownImage_.get();
            } else if (file.empty()) {
                return -1;
            } else {
                toFile = true;
            }
        }
        if (toFile && fileMode(true) != 0) return -1;
    } else if (mode == 1) {
        flag_memory = 1;
        image = readPoint = writePoint = nullptr;
    } else {
        flag_memory = 0;
        if (fileMode(false) != 0) return -1;
    }
    // Checked last and in every mode. On failure here the storage may already be set up, and the
    // destructor then closes and removes the file.
    return smGetSystemVolumeSize() > kDSBitmapMinimumSystemFree ? 0 : -1;
}

void DSBITMAP_KV582N_180100::Reset() {
    if (fp != nullptr) {
        // Writes the pending line, if there is one. The advance it makes to writePosition is
        // undone by the next line.
        WriteNext();
        readPosition = writePosition = 0;
        if (!seek(fp, 0)) error = -1;
    } else {
        readPoint = writePoint = image;
    }
}

std::uint8_t* DSBITMAP_KV582N_180100::ReadNext() {
    if (error != 0) return buffer_read.get();
    if (fp == nullptr || !buffer_read) {
        error = -1;
        return buffer_read.get();
    }
    // Seeks every time because reading and writing share one stream position, and stdio needs a
    // reposition between the two directions.
    if (!seek(fp, readPosition) || std::fread(buffer_read.get(), 1, static_cast<std::size_t>(lineBytes), fp) !=
                                       static_cast<std::size_t>(lineBytes))
        error = -1;
    readPosition += lineBytes;
    return buffer_read.get();
}

std::uint8_t* DSBITMAP_KV582N_180100::WriteNext() {
    if (error != 0) return buffer_write.get();
    if (fp == nullptr || !buffer_write) {
        error = -1;
        return buffer_write.get();
    }
    // Zero means no line has been handed out yet. With 12-byte lines the first call only moves to
    // 12; the second writes at 0 and moves to 24. The same buffer comes back each time, so a line
    // must be finished before the next call.
    if (writePosition != 0) {
        if (!seek(fp, writePosition - lineBytes) ||
            std::fwrite(buffer_write.get(), 1, static_cast<std::size_t>(lineBytes), fp) !=
                static_cast<std::size_t>(lineBytes) ||
            std::fflush(fp) != 0)
            error = -1;
    }
    writePosition += lineBytes;
    return buffer_write.get();
}

std::uint8_t* DSBitmapNextWriteLine(DSBITMAP_KV582N_180100& bitmap) {
    std::uint8_t* line;
    if (bitmap.fileMode()) {
        line = bitmap.WriteNext();
    } else {
        // Never a line beyond the page's memory.
        if (!bitmap.image || !bitmap.writePoint || bitmap.writePoint < bitmap.image ||
            bitmap.writePoint - bitmap.image > bitmap.size - bitmap.lineBytes)
            return nullptr;
        // In a 12-byte page of 4-byte lines, offsets 0, 4 and 8 get here and 12 does not.
        line = bitmap.writePoint;
        bitmap.writePoint += bitmap.lineBytes;
    }
    // In file mode the count rises even after a failed write; the failure shows in `error`.
    ++bitmap.writeLines;
    return line;
}

const std::uint8_t* DSBitmapNextReadLine(DSBITMAP_KV582N_180100& bitmap) {
    if (bitmap.fileMode()) return bitmap.ReadNext();
    const std::uint8_t* line = bitmap.readPoint;
    bitmap.readPoint += bitmap.lineBytes;
    return line;
}
