/*
 * Turns a page copy into a TIFF or BMP file at the host's path. writePageFile creates a temporary
 * file beside that path, lets writeBmp fill it through the open descriptor or DSSaveTiff fill it
 * by name, then syncs, closes and renames it. Failures travel as errno values: the first one is
 * kept, skips the rename and leads to the temporary file being unlinked.
 */
#include "twain_source/transfers/ds_page_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

#include "platform/twain/twain.h"
#include "twain_source/transfers/ds_bitmap.h"
#include "twain_source/transfers/ds_save_tiff.h"

namespace {

constexpr std::size_t kBmpFileHeaderBytes = 14;
constexpr std::size_t kBmpInfoHeaderBytes = 40;

// Shifting out the low byte first gives the little-endian order BMP needs, whatever the host's
// order. The buffer must already reach the last byte written, since it is not grown here.
void put16(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
    b[at] = static_cast<std::uint8_t>(v);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
void put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

bool writeAll(int fd, const std::uint8_t* data, std::size_t n) {
    while (n > 0) {
        const ssize_t w = ::write(fd, data, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) {
            // A write of zero bytes sets no errno, yet the caller returns errno as its result;
            // without EIO here the failure could be reported as 0, which means success.
            if (w == 0) errno = EIO;
            return false;
        }
        data += w;
        n -= static_cast<std::size_t>(w);
    }
    return true;
}

// A BMP of 1, 8 or 24 bits per pixel, rows bottom-up, each padded to 4 bytes; 16-bit samples
// are written by their high byte (the format has no 16-bit samples).
int writeBmp(DSBITMAP_KV582N_180100& copy, int fd) {
    const std::int32_t s = copy.samples, d = copy.depth;
    if (!(s == 1 && (d == 1 || d == 8 || d == 16)) && !(s == 3 && (d == 8 || d == 16))) return EINVAL;
    if (copy.width <= 0 || copy.height <= 0) return EINVAL;
    // 16-bit samples are reduced to 8, so three samples give 24 bits at either depth.
    const std::uint32_t bits = d == 1 ? 1 : 8 * static_cast<std::uint32_t>(s);
    // Rounds the row up to whole 32-bit words: 10 pixels at 24 bits are 240 bits, (240 + 31) / 32
    // = 8 words, so 32 bytes of which 30 carry pixels.
    const std::uint64_t row = ((static_cast<std::uint64_t>(copy.width) * bits + 31) / 32) * 4;
    const std::uint32_t colours = d == 1 ? 2 : s == 1 ? 256 : 0;
    // Pixels follow the palette of 4-byte entries: byte 62 for 1 bit, 1078 for grey, 54 for
    // colour.
    const std::uint64_t offset = kBmpFileHeaderBytes + kBmpInfoHeaderBytes + 4ull * colours;
    const std::uint64_t total = offset + row * static_cast<std::uint64_t>(copy.height);
    // The sizes are computed in 64 bits and checked here, before the casts to the header's 32-bit
    // fields could cut them.
    if (total > std::numeric_limits<std::uint32_t>::max()) return EFBIG;

    std::vector<std::uint8_t> head(offset, 0);
    head[0] = 'B';
    head[1] = 'M';
    put32(head, 2, static_cast<std::uint32_t>(total));
    put32(head, 10, static_cast<std::uint32_t>(offset));
    put32(head, 14, kBmpInfoHeaderBytes);
    put32(head, 18, static_cast<std::uint32_t>(copy.width));
    put32(head, 22, static_cast<std::uint32_t>(copy.height));
    put16(head, 26, 1);
    put16(head, 28, bits);
    put32(head, 34, static_cast<std::uint32_t>(row * static_cast<std::uint64_t>(copy.height)));
    // Dots per metre from dots per inch.
    put32(head, 38, static_cast<std::uint32_t>(copy.resolution_x * 10000.0 / 254.0 + 0.5));
    // Adding 0.5 rounds to nearest: 300 per inch is 11811.02 per metre, stored as 11811.
    put32(head, 42, static_cast<std::uint32_t>(copy.resolution_y * 10000.0 / 254.0 + 0.5));
    put32(head, 46, colours);
    for (std::uint32_t i = 0; i < colours; ++i) {
        const auto grey = static_cast<std::uint8_t>(d == 1 ? i * 255 : i);  // 0 is black
        // Sets blue, green and red alike; the entry's fourth byte stays 0.
        std::memset(head.data() + kBmpFileHeaderBytes + kBmpInfoHeaderBytes + 4 * i, grey, 3);
    }
    // Rows come top-down from the copy; the file holds them bottom-up.
    if (::ftruncate(fd, static_cast<off_t>(total)) != 0 || !writeAll(fd, head.data(), head.size())) return errno;
    // One buffer serves all rows. Its padding bytes are never written below, so they stay 0.
    std::vector<std::uint8_t> out(row, 0);
    copy.Reset();
    const std::size_t samplesPerRow = static_cast<std::size_t>(copy.width) * static_cast<std::size_t>(s);
    for (std::int32_t y = 0; y < copy.height; ++y) {
        const std::uint8_t* in = DSBitmapNextReadLine(copy);
        if (!in || copy.error != 0) return EIO;
        if (d == 1) {
            std::memcpy(out.data(), in, static_cast<std::size_t>((copy.width + 7) / 8));
        } else {
            for (std::size_t i = 0; i < samplesPerRow; ++i) {
                std::uint8_t v;
                if (d == 16) {
                    std::uint16_t w;
                    // The sample is read in the host's byte order, so the shift takes the high
                    // byte on any host: 0xABCD becomes 0xAB.
                    std::memcpy(&w, in + 2 * i, 2);
                    v = static_cast<std::uint8_t>(w >> 8);
                } else {
                    v = in[i];
                }
                // BMP keeps its colours blue, green, red.
                const std::size_t at = s == 3 ? i - i % 3 + (2 - i % 3) : i;
                // With three samples, i = 3, 4, 5 go to 5, 4, 3; with one sample the position is
                // unchanged.
                out[at] = v;
            }
        }
        // For a height of 3, y = 0 lands at offset + 2 * row and y = 2 directly at offset.
        const auto at = static_cast<off_t>(offset + row * static_cast<std::uint64_t>(copy.height - 1 - y));
        for (std::size_t done = 0; done < out.size();) {
            const ssize_t w = ::pwrite(fd, out.data() + done, out.size() - done, at + static_cast<off_t>(done));
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) return w == 0 ? EIO : errno;
            done += static_cast<std::size_t>(w);
        }
    }
    return 0;
}

}  // namespace

namespace ds {

bool writesPageFormat(std::uint16_t format) { return format == TWFF_TIFF || format == TWFF_BMP; }

int writePageFile(DSBITMAP_KV582N_180100& copy, std::uint16_t format, const std::string& path) {
    if (!writesPageFormat(format)) return EINVAL;
    if (path.empty()) return ENOENT;
    // A new file of our own beside the host's name (the same file system, so that the rename is
    // one step), private until the host takes it.
    std::string temp = path + ".XXXXXX";
    // mkostemp replaces the X's inside temp, so from here on temp holds the real name that the
    // rename and the unlink need.
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) return errno;
    int e = 0;
    if (format == TWFF_BMP) {
        e = writeBmp(copy, fd);
    } else {
        // The TIFF writer opens the new file by name: never through a link, and only a regular file.
        errno = 0;
        const std::int32_t r = DSSaveTiff(temp, copy, 0, 0);
        e = r == 0 ? 0 : r == 1 ? ENOMEM : errno != 0 ? errno : EIO;
    }
    // The TIFF writer used its own descriptor on the same file, so syncing this one covers its
    // data too. It comes before the rename, so that the host's name is not given to data still
    // unsynced.
    if (e == 0 && ::fsync(fd) != 0) e = errno;
    if (::close(fd) != 0 && e == 0) e = errno;
    if (e == 0 && std::rename(temp.c_str(), path.c_str()) != 0) e = errno;
    if (e != 0) ::unlink(temp.c_str());
    return e;
}

}  // namespace ds
