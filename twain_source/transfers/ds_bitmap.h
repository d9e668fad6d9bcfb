// DSBITMAP_KV582N_180100: the data source's page copy. It follows the scan module's store in its
// metrics, line cursor and one-call-behind writing, but works over stdio, has no windows, picks
// memory or a file by the page's size, can attach memory that someone else owns (mode 1), and
// reports every failure as -1.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

// Pages above this many bytes go to the temporary file when the creator gives one.
inline constexpr std::int64_t kDSBitmapMemoryLimit = 56'159'999;
// Below this many free bytes on "/" every creation fails.
inline constexpr std::int64_t kDSBitmapMinimumSystemFree = 0x9FFFFF;

// Free bytes of "/" and of the folder that holds `path`; 0 for an empty path or a failed query.
// Both go through the scan module's free-space query, which tests replace.
std::int64_t smGetSystemVolumeSize();
std::int64_t smGetTemporaryVolumeSize(std::string_view path);

class DSBITMAP_KV582N_180100 {
public:
    DSBITMAP_KV582N_180100() = default;
    // dealloc: a file-backed copy closes its stream and removes its file (for a copy of the scan
    // module's page file that is the page file); memory is freed unless it belongs to someone else.
    ~DSBITMAP_KV582N_180100();
    DSBITMAP_KV582N_180100(const DSBITMAP_KV582N_180100&) = delete;
    DSBITMAP_KV582N_180100& operator=(const DSBITMAP_KV582N_180100&) = delete;

    // mode 0: memory, or the file `file` (created and truncated) for a page above
    // kDSBitmapMemoryLimit or when memory runs out; 1: no storage, the caller points image,
    // readPoint and writePoint at memory it owns; other modes: line buffers only, the caller sets
    // `filename` and opens `fp`. An empty `file` is no path. 0 or -1; the caller releases a copy
    // whose creation failed.
    std::int32_t CreateSMBitmap(std::int32_t mode, std::int32_t B, std::int32_t W, std::int32_t H, std::int32_t S,
                                std::int32_t D, std::int32_t RX, std::int32_t RY, std::string_view file);

    // Both cursors to the first line; a file-backed copy first writes the line still pending.
    void Reset();
    // File mode only. Once `error` is set they do nothing, not even advance.
    std::uint8_t* ReadNext();
    std::uint8_t* WriteNext();  // writes the line the previous call handed out

    bool fileMode() const { return fp != nullptr; }

    // Memory mode: the next lines by pointer.
    std::uint8_t* readPoint = nullptr;
    std::uint8_t* writePoint = nullptr;
    // File mode: byte offsets of the next read and just behind the line last handed out for writing.
    std::int64_t readPosition = 0;
    std::int64_t writePosition = 0;
    std::FILE* fp = nullptr;
    std::unique_ptr<std::uint8_t[]> buffer_read;   // 2 x lineBytes
    std::unique_ptr<std::uint8_t[]> buffer_write;  // 2 x lineBytes
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t samples = 0;
    std::int32_t depth = 0;
    std::int32_t resolution_x = 0;
    std::int32_t resolution_y = 0;
    std::int32_t boundary = 0;
    std::int32_t pixelBytes = 0;
    // 64-bit: rows and pages of large scans do not fit 32 bits.
    std::int64_t lineBytes = 0;
    std::int64_t lineBytesNB = 0;
    std::int64_t lineBytesNL = 0;
    std::int64_t size = 0;  // height x lineBytes
    std::uint8_t* image = nullptr;
    std::int32_t flag_memory = 0;  // 1: `image` belongs to someone else
    std::string filename;          // empty when none
    std::int32_t error = 0;        // 0, or -1 after a failed seek, read or write
    std::int32_t flag = 0;
    std::int32_t writeLines = 0;

private:
    bool allocateLineBuffers();
    std::unique_ptr<std::uint8_t[]> ownImage_;  // the memory-mode pixels this copy allocated
};

// The write-line step: the next line to fill (memory: writePoint, then moved on; file: WriteNext's
// buffer), counted in writeLines; nullptr once the memory of the page is full.
std::uint8_t* DSBitmapNextWriteLine(DSBITMAP_KV582N_180100& bitmap);
// The next line to read (memory: readPoint, then moved on; file: ReadNext).
const std::uint8_t* DSBitmapNextReadLine(DSBITMAP_KV582N_180100& bitmap);
