/*
 * Keeps reading page lines ahead of the consumer: one thread calls the driver's line read and
 * stores the results, and the reader takes them in page order under a shared lock. Lines go to a
 * memory ring first, spill to a temporary file once the ring is full, and return to the ring when
 * the file is drained. With neither ring nor file, or when the thread cannot start, reads go
 * straight to the driver on the caller's thread. Reading ahead starts inside the initialization,
 * and termination joins the thread before it frees anything.
 */
#include "devices/mld/read_ahead.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "devices/mld/mld_operations.h"
#include "devices/mld/mld_work.h"

namespace {

constexpr std::uint32_t kFileError = 0xFFFFFFFFu;

// With a ring and a file the state goes round: the thread leaves kRing when a line finds no free
// slot, the reader moves on to kFile once the ring is empty, and the thread returns to kRing when
// no stored line is left unread.
enum State { kDirect = 0, kRing = 1, kRingFullFillingFile = 2, kFile = 3 };

}  // namespace

struct ReadAheadStream {
    // Guards every member below that both threads touch.
    std::mutex lock;
    std::condition_variable dataReady;   // the thread stored a line or ended
    std::condition_variable spaceReady;  // the reader took a line from a full ring, or a stop
    int state = kDirect;
    bool direct = true;  // fixed before the thread starts: read without the lock
    std::int64_t totalLines = 0;
    std::uint64_t lineSize = 0;
    // The first failure, a driver status word or kFileError. It ends the thread, and the reader
    // gets it only after the lines stored before it.
    std::uint32_t result = 0;
    // Lines stored and lines taken since the start, ring and file together. A line is available
    // exactly while produced is above consumed.
    std::int64_t produced = 0;
    std::int64_t consumed = 0;
    bool readerWaiting = false;
    bool ended = false;
    bool stop = false;

    std::uint8_t* ring = nullptr;
    std::int64_t capacity = 0;
    std::int64_t inRing = 0;
    // Both count lines, not bytes, and wrap at capacity.
    std::int64_t readIndex = 0, writeIndex = 0;

    int fd = -1;
    // Byte offsets into the file. Both return to 0 whenever a full ring starts to spill, so the
    // file's space is used again.
    std::uint64_t fileWrite = 0, fileRead = 0;
    std::string path;
    std::vector<std::uint8_t> fileLine;

    MLDWork* work = nullptr;
    std::thread thread;

    void closeFile() {
        if (fd < 0) return;
        ::close(fd);
        ::unlink(path.c_str());
        fd = -1;
    }
};

namespace {

// Passes its own offset to each call, so the thread's writes and the reader's reads share one
// descriptor without disturbing a common file position. The loop goes on after a short write.
bool writeAll(int fd, const std::uint8_t* data, std::uint64_t size, std::uint64_t offset) {
    while (size) {
        const ssize_t n = ::pwrite(fd, data, size, static_cast<off_t>(offset));
        if (n <= 0) return false;
        data += n;
        size -= static_cast<std::uint64_t>(n);
        offset += static_cast<std::uint64_t>(n);
    }
    return true;
}

bool readAll(int fd, std::uint8_t* data, std::uint64_t size, std::uint64_t offset) {
    while (size) {
        const ssize_t n = ::pread(fd, data, size, static_cast<off_t>(offset));
        // A return of 0 is the end of the file. It counts as a failure, since the loop would
        // otherwise never finish.
        if (n <= 0) return false;
        data += n;
        size -= static_cast<std::uint64_t>(n);
        offset += static_cast<std::uint64_t>(n);
    }
    return true;
}

void wbm_thread(ReadAheadStream* s) {
    std::unique_lock<std::mutex> lock(s->lock);
    while (!s->stop && s->produced < s->totalLines) {
        std::uint8_t* target;
        bool toRing = false;
        if (s->state == kRing) {
            if (s->inRing < s->capacity) {
                target = s->ring + static_cast<std::uint64_t>(s->writeIndex) * s->lineSize;
                toRing = true;
            } else if (s->fd >= 0) {
                // The ring is in use only while the file holds no unread line, so the file can be
                // overwritten from its start.
                s->state = kRingFullFillingFile;
                s->fileWrite = s->fileRead = 0;
                target = s->fileLine.data();
            } else {
                // Without a file the thread can only sleep until a slot is free or a stop comes.
                // The loop then tests stop again before it picks a target.
                s->spaceReady.wait(lock, [s] { return s->stop || s->inRing < s->capacity; });
                continue;
            }
        } else {
            target = s->fileLine.data();
        }
        // The device read runs without the lock, so the reader can go on taking lines. It cannot
        // see the target: a ring slot is not yet counted in inRing, and fileLine is used by this
        // thread alone.
        lock.unlock();
        const std::uint32_t r = mld::smif_scan_ReadScan(s->work, target);
        lock.lock();
        if (r) {
            s->result = r;
            break;
        }
        if (!toRing) {
            if (s->state == kFile && s->capacity > 0 && s->produced == s->consumed) {
                // The reader took every line of the file while this one was read: the ring
                // serves again from its start.
                s->state = kRing;
                s->readIndex = s->writeIndex = 0;
                // The line was read into fileLine because the state was still kFile, so it has to
                // be copied into slot 0. The steps below then count it like any other ring line.
                std::memcpy(s->ring, target, s->lineSize);
                toRing = true;
            } else {
                const std::uint64_t offset = s->fileWrite;
                lock.unlock();
                const bool written = writeAll(s->fd, target, s->lineSize, offset);
                lock.lock();
                if (!written) {
                    s->result = kFileError;
                    break;
                }
                s->fileWrite = offset + s->lineSize;
            }
        }
        if (toRing) {
            s->writeIndex = (s->writeIndex + 1) % s->capacity;
            ++s->inRing;
        }
        // Raised only once the line is fully stored. With a ring of 4 and 10 lines read before the
        // first is taken, 4 are in the ring, 6 in the file, and produced is 10.
        ++s->produced;
        if (s->readerWaiting) {
            s->readerWaiting = false;
            s->dataReady.notify_one();
        }
    }
    s->ended = true;
    s->dataReady.notify_all();
}

}  // namespace

std::int32_t wbm_initialize(ReadAheadStream** handle, MLDWork* work, const char* path, std::int64_t ringLines,
                            std::int64_t totalLines, std::uint64_t lineSize) {
    if (!handle) return -1;
    *handle = nullptr;
    auto* s = new (std::nothrow) ReadAheadStream;
    if (!s) return -1;
    s->totalLines = totalLines > 0 ? totalLines : 0;
    s->lineSize = lineSize;
    s->work = work;
    *handle = s;
    // Such a stream stays direct. It also keeps a zero divisor out of the maxLines calculation.
    if (lineSize == 0) return 0;

    if (path) {
        // The path and the line buffer are made before the file is opened, so a failed allocation
        // leaves no file behind.
        try {
            s->path = path;
            s->fileLine.resize(lineSize);
            // A new file only, never through a link, readable by the user alone: the scan is in it.
            s->fd = ::open(path, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        } catch (...) {
            s->fd = -1;
        }
        if (s->fd >= 0) s->state = kFile;
    }
    // More ring than the page has lines buys nothing; the product must also fit the address space.
    std::int64_t lines = ringLines;
    if (lines > s->totalLines) lines = s->totalLines;
    const std::uint64_t maxLines = std::numeric_limits<std::size_t>::max() / lineSize;
    if (lines > 0 && static_cast<std::uint64_t>(lines) > maxLines) lines = static_cast<std::int64_t>(maxLines);
    if (lines > 0) {
        s->ring = static_cast<std::uint8_t*>(std::malloc(static_cast<std::size_t>(lines) * lineSize));
        // If the allocation fails, the stream goes on with the file alone, or directly when there
        // is none.
        if (s->ring) {
            s->capacity = lines;
            s->state = kRing;
        }
    }
    if (s->state == kDirect) return 0;
    s->direct = false;
    try {
        s->thread = std::thread(wbm_thread, s);
    } catch (...) {
        // No thread: the stream reads directly.
        std::free(s->ring);
        s->ring = nullptr;
        s->capacity = 0;
        s->closeFile();
        s->state = kDirect;
        s->direct = true;
    }
    return 0;
}

std::uint32_t wbm_read_line(ReadAheadStream* s, std::uint8_t* line) {
    if (!s || !line) return kFileError;
    if (s->direct) return mld::smif_scan_ReadScan(s->work, line);

    std::unique_lock<std::mutex> lock(s->lock);
    // A wakeup proves nothing by itself, so the condition is tested again each time, and at least
    // once a second.
    while (s->produced <= s->consumed && s->result == 0 && !s->ended) {
        s->readerWaiting = true;
        s->dataReady.wait_for(lock, std::chrono::seconds(1));
        s->readerWaiting = false;
    }
    if (s->produced <= s->consumed) return s->result ? s->result : kFileError;

    std::uint32_t r = 0;
    // While both hold lines, those in the ring are the older ones, so they go first.
    if ((s->state == kRing || s->state == kRingFullFillingFile) && s->inRing > 0) {
        std::memcpy(line, s->ring + static_cast<std::uint64_t>(s->readIndex) * s->lineSize, s->lineSize);
        s->readIndex = (s->readIndex + 1) % s->capacity;
        // The thread waits for space only on a full ring, so only a take from a full ring needs to
        // wake it.
        if (s->inRing-- == s->capacity) s->spaceReady.notify_one();
    } else {
        // A line is available but not in the ring, so it is in the file. From here on the thread
        // may switch back to the ring once the reader has caught up.
        if (s->state != kFile) s->state = kFile;
        if (s->fd < 0 || !readAll(s->fd, line, s->lineSize, s->fileRead)) r = kFileError;
        s->fileRead += s->lineSize;
    }
    ++s->consumed;
    return r;
}

// The stop is set under the lock, so the thread cannot miss it between its test and its wait. A
// driver read already under way finishes before the join returns, and only then are the buffer and
// the file released.
void wbm_terminate(ReadAheadStream** handle) {
    if (!handle || !*handle) return;
    ReadAheadStream* s = *handle;
    {
        std::lock_guard<std::mutex> lock(s->lock);
        s->stop = true;
        s->spaceReady.notify_all();
    }
    if (s->thread.joinable()) s->thread.join();
    std::free(s->ring);
    s->closeFile();
    delete s;
    *handle = nullptr;
}

int wbm_state(const ReadAheadStream* s) {
    if (!s) return -1;
    auto* m = const_cast<ReadAheadStream*>(s);
    std::lock_guard<std::mutex> lock(m->lock);
    return m->state;
}

namespace mld {

std::int32_t wb_initialize(MLDWork* w, std::int32_t index, const char* path, std::int64_t budget) noexcept {
    if (!w || index < 0 || index >= kReadAheadStreams) return -1;
    w->linesDelivered = 0;
    const std::uint32_t bytes = w->dataStatus.bytesPerLine;
    if (bytes == 0) return -1;
    // The slot's earlier stream ends first: its thread would still be reading from the same work
    // record, and its file would make an exclusive create at the same path fail.
    wbm_terminate(&w->readAhead[static_cast<std::size_t>(index)]);
    // Only whole lines count: with 64 bytes per line, a budget of 256 gives 4 lines and one of 63
    // gives none, which means no ring.
    const std::int64_t ringLines = budget > 0 ? budget / bytes : 0;
    return wbm_initialize(&w->readAhead[static_cast<std::size_t>(index)], w, path, ringLines, w->dataStatus.lines,
                          bytes);
}

std::uint32_t wb_read_line(MLDWork* w, std::int32_t index, std::uint8_t* line) noexcept {
    if (!w || index < 0 || index >= kReadAheadStreams) return kFileError;
    ++w->linesDelivered;
    return wbm_read_line(w->readAhead[static_cast<std::size_t>(index)], line);
}

void wb_terminate(MLDWork* w, std::int32_t index) noexcept {
    if (!w || index < 0 || index >= kReadAheadStreams) return;
    wbm_terminate(&w->readAhead[static_cast<std::size_t>(index)]);
}

}  // namespace mld
