// Whole-transfer file I/O for the store, the TIFF functions and the preference files: interrupted
// and partial transfers are continued, so a short result means end of file or a failure.
#pragma once

#include <cstdint>

// Bytes read at `offset` (fewer than n only at end of file or on a failure), -1 when nothing was read
// because of a failure.
std::int64_t smPReadAll(int fd, void* buf, std::uint64_t n, std::int64_t offset);
// 0 when all n bytes were written at `offset`, else the errno of the failure (EIO when the system
// stopped taking bytes).
int smPWriteAll(int fd, const void* buf, std::uint64_t n, std::int64_t offset);
// The same at the descriptor's own position.
std::int64_t smReadAll(int fd, void* buf, std::uint64_t n);
int smWriteAll(int fd, const void* buf, std::uint64_t n);
