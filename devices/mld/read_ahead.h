// Read-ahead streams: a thread of the driver keeps reading lines of the page into a memory ring of
// the caller's byte budget and, when the ring is full, into a temporary file; the reader takes them
// in order. Up to 100 streams per work record, addressed by the caller's index.
#pragma once

#include <cstdint>

struct MLDWork;
struct ReadAheadStream;

// A new stream in *handle: a ring of `ringLines` lines when above 0, a file at `path` when given
// (created new, mode 0600; an existing path is not used), else direct reads. 0, or -1 (handle null)
// when the record cannot be allocated.
std::int32_t wbm_initialize(ReadAheadStream** handle, MLDWork* work, const char* path, std::int64_t ringLines,
                            std::int64_t totalLines, std::uint64_t lineSize);
// The next line: 0, the status word of a failed line read, or -1 (0xFFFFFFFF) for a file error,
// a null stream or a read beyond what the thread will ever produce.
std::uint32_t wbm_read_line(ReadAheadStream* stream, std::uint8_t* line);
// Stops the thread, removes the file it made, frees the stream and clears the handle.
void wbm_terminate(ReadAheadStream** handle);

// For tests and diagnostics: 0 direct, 1 ring, 2 ring full and filling the file, 3 file.
int wbm_state(const ReadAheadStream* stream);
