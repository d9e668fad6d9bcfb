/*
 * Measures raw image files against the geometry they should hold, and moves bytes between explicit
 * offsets. Both size checks take their verdict from checkSize and their band counts from splitRun,
 * so their result codes agree. The two copies run through copyPieces, which alternates readFully
 * and writeFully over the caller's buffer and advances both offsets as it goes. Nothing is kept
 * between calls, and the descriptors stay the caller's to close, the one from openDestination
 * included.
 */
#include "correction/common/rk_file.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <limits>

namespace lm {

namespace {

// pread/pwrite take off_t; a position beyond it cannot be reached.
bool offsetFits(uint64_t offset, size_t size) {
    const uint64_t max = static_cast<uint64_t>(std::numeric_limits<off_t>::max());
    // The first test has to come first: with an offset above max, max - offset would wrap.
    // Subtracting also avoids the overflow that offset + size could have.
    return offset <= max && size <= max - offset;
}

int32_t checkSize(int fd, uint64_t bytesPerLine, uint64_t lines, uint64_t offset, uint64_t* size) {
    const int64_t got = libRKUnixGetFileSize(fd);
    if (got < 0) return -2;
    *size = static_cast<uint64_t>(got);
    // Products of 16-bit dimensions and a 32-bit offset stay far below 2^64.
    const uint64_t need = offset + lines * bytesPerLine;
    // An offset of 8 and 6 lines of 20 bytes need 128: a file of 127 bytes gives -1, 128 gives 0,
    // 129 gives 1.
    if (*size < need) return -1;
    return *size == need ? 0 : 1;
}

void splitRun(uint64_t bytes, uint64_t bandBytes, uint64_t* bands, uint64_t* rest) {
    // A band size of 0 means no bands: all bytes become the rest, and the division is not reached.
    if (bandBytes == 0) {
        *bands = 0;
        *rest = bytes;
        return;
    }
    *bands = bytes / bandBytes;
    *rest = bytes % bandBytes;
}

}  // namespace

int64_t libRKUnixGetFileSize(int fd) {
    struct stat st {};
    if (fstat(fd, &st) != 0) return -1;
    return static_cast<int64_t>(st.st_size);
}

int32_t libRKUnixCheckFileSize(int fd, uint64_t bytesPerLine, uint64_t lines, uint64_t offset, uint64_t bandBytes,
                               uint64_t skip, uint64_t* bands, uint64_t* rest) {
    uint64_t size = 0;
    const int32_t result = checkSize(fd, bytesPerLine, lines, offset, &size);
    if (result < 0) return result;
    // A skip past the end counts as no bytes left, since the unsigned difference would wrap.
    if (bands && rest) splitRun(size > skip ? size - skip : 0, bandBytes, bands, rest);
    return result;
}

int32_t libRKUnixCheckFileSize2(int fd, uint64_t bytesPerLine, uint64_t lines, uint64_t offset, uint64_t bandBytes,
                                uint32_t left, uint32_t top, uint32_t regionWidth, uint32_t regionHeight,
                                uint32_t bytesPerPixel, FileRuns* runs) {
    uint64_t size = 0;
    const int32_t result = checkSize(fd, bytesPerLine, lines, offset, &size);
    if (result < 0 || !runs) return result;
    const uint64_t head = offset + uint64_t{top} * bytesPerLine + uint64_t{left} * bytesPerPixel;
    // The span stops after the region's last pixel, not at its line's end: 3 lines of 20 bytes
    // with 2 pixels of 2 bytes give 2 x 20 + 4 = 44. A height of 0 is caught before regionHeight -
    // 1 wraps.
    const uint64_t span =
        regionHeight ? uint64_t{regionHeight - 1} * bytesPerLine + uint64_t{regionWidth} * bytesPerPixel : 0;
    // checkSize knows nothing of the region, which may reach past the end. The clamps keep the
    // three runs adding up to the file's size.
    const uint64_t headClamped = std::min(head, size);
    const uint64_t spanClamped = std::min(span, size - headClamped);
    splitRun(headClamped, bandBytes, &runs->headBands, &runs->headRest);
    splitRun(spanClamped, bandBytes, &runs->spanBands, &runs->spanRest);
    splitRun(size - headClamped - spanClamped, bandBytes, &runs->tailBands, &runs->tailRest);
    return result;
}

bool readFully(int fd, uint64_t offset, void* buffer, size_t size) {
    if (!offsetFits(offset, size)) return false;
    auto* p = static_cast<unsigned char*>(buffer);
    while (size > 0) {
        const ssize_t got = pread(fd, p, size, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR) continue;
        // 0 is the end of the file; going on would loop for ever. The buffer may be partly filled
        // by then.
        if (got <= 0) return false;
        p += got;
        size -= static_cast<size_t>(got);
        offset += static_cast<uint64_t>(got);
    }
    return true;
}

bool writeFully(int fd, uint64_t offset, const void* buffer, size_t size) {
    if (!offsetFits(offset, size)) return false;
    const auto* p = static_cast<const unsigned char*>(buffer);
    while (size > 0) {
        const ssize_t put = pwrite(fd, p, size, static_cast<off_t>(offset));
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        p += put;
        size -= static_cast<size_t>(put);
        offset += static_cast<uint64_t>(put);
    }
    return true;
}

namespace {

int32_t copyPieces(int in, uint64_t* inOffset, int out, uint64_t* outOffset, uint64_t bytes, void* buffer,
                   size_t bufferSize) {
    while (bytes > 0) {
        const size_t piece = static_cast<size_t>(std::min<uint64_t>(bytes, bufferSize));
        // A failed read skips the write, but pieces copied earlier stay in the destination.
        if (!readFully(in, *inOffset, buffer, piece) || !writeFully(out, *outOffset, buffer, piece)) return -5;
        *inOffset += piece;
        *outOffset += piece;
        bytes -= piece;
    }
    return 0;
}

}  // namespace

int32_t lmCopyFileContents(int in, uint64_t inOffset, int out, uint64_t outOffset, uint64_t size, void* buffer,
                           size_t bufferSize) {
    if (size == 0) return 0;
    if (!buffer || bufferSize == 0) return -5;
    return copyPieces(in, &inOffset, out, &outOffset, size, buffer, bufferSize);
}

int32_t lmCopyFileContents2(int in, uint64_t inOffset, int out, uint64_t outOffset, uint64_t count, uint64_t rest,
                            void* buffer, size_t bufferSize) {
    if (count == 0 && rest == 0) return 0;
    if (!buffer || bufferSize == 0) return -5;
    // copyPieces moves the offsets on, so the rest follows directly: a 64-byte buffer, count 2 and
    // rest 10 move 138 bytes.
    for (uint64_t i = 0; i < count; ++i)
        if (copyPieces(in, &inOffset, out, &outOffset, bufferSize, buffer, bufferSize) != 0) return -5;
    return copyPieces(in, &inOffset, out, &outOffset, rest, buffer, bufferSize);
}

int openDestination(const char* sourcePath, const char* destinationPath) {
    if (!sourcePath || !destinationPath) return -1;
    // Without O_TRUNC an image corrected in place keeps the bytes that are still to be read.
    const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (std::strcmp(sourcePath, destinationPath) != 0 ? O_NOFOLLOW : 0);
    return ::open(destinationPath, flags, 0644);
}

}  // namespace lm
