// File helpers of the correction library: sizes and copies of raw image files. Every position is
// an explicit 64-bit offset (pread/pwrite), so no helper depends on or moves a descriptor's seek
// position, and images of several gigabytes are counted exactly.
#pragma once

#include <stddef.h>
#include <stdint.h>

namespace lm {

// The file's size, or -1 when its status cannot be read.
int64_t libRKUnixGetFileSize(int fd);

// -2 when the status cannot be read, -1 when the file is shorter than offset + lines x bytesPerLine,
// 0 when it is exactly that long, 1 when longer. With both out pointers, the bytes after `skip`
// counted in bands: bands = (size - skip) / bandBytes, rest = (size - skip) mod bandBytes.
int32_t libRKUnixCheckFileSize(int fd, uint64_t bytesPerLine, uint64_t lines, uint64_t offset, uint64_t bandBytes,
                               uint64_t skip, uint64_t* bands, uint64_t* rest);

// The same size check; with all six out pointers, the file as three runs counted in bands: the head
// up to the region's first pixel, the region span to just after its last pixel, and the tail.
struct FileRuns {
    uint64_t headBands, headRest, spanBands, spanRest, tailBands, tailRest;
};
int32_t libRKUnixCheckFileSize2(int fd, uint64_t bytesPerLine, uint64_t lines, uint64_t offset, uint64_t bandBytes,
                                uint32_t left, uint32_t top, uint32_t regionWidth, uint32_t regionHeight,
                                uint32_t bytesPerPixel, FileRuns* runs);

// Copies `size` bytes from inOffset to outOffset in pieces of the buffer's size; -5 when a read or
// a write moves fewer bytes than asked (or the buffer is missing), else 0.
int32_t lmCopyFileContents(int in, uint64_t inOffset, int out, uint64_t outOffset, uint64_t size, void* buffer,
                           size_t bufferSize);
// Copies `count` whole pieces of the buffer's size and then `rest` bytes.
int32_t lmCopyFileContents2(int in, uint64_t inOffset, int out, uint64_t outOffset, uint64_t count, uint64_t rest,
                            void* buffer, size_t bufferSize);

// Opens a correction's destination for writing, created with mode 0644 when missing and never
// truncated; a destination other than the source is never reached through a link planted at its
// path. The descriptor, or -1.
int openDestination(const char* sourcePath, const char* destinationPath);

// Reads or writes exactly `size` bytes at `offset`, retrying interrupted and partial transfers;
// false when fewer move.
bool readFully(int fd, uint64_t offset, void* buffer, size_t size);
bool writeFully(int fd, uint64_t offset, const void* buffer, size_t size);

}  // namespace lm
