// smBITMAP_5: the scan module's image store, one raster held in memory or in a temporary file read
// and written line by line with positional I/O.
//
// The store has no lock: one thread uses it at a time, and a store shared between threads is guarded
// by its owner. The pixel block is std::malloc memory, so that memory attached with initWithBitmap
// (and the block that a caller takes over after deattachBitmap) is freed with std::free.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

// Result categories of the store and the TIFF functions; the caller adds its module byte.
inline constexpr std::int32_t kSmErrMemory = 0x10000;  // out of memory or too little free disk space
inline constexpr std::int32_t kSmErrOpen = 0x40000;    // open failed, or a write met a closed descriptor
inline constexpr std::int32_t kSmErrSeek = 0x50000;
inline constexpr std::int32_t kSmErrRead = 0x60000;    // read failed or short
inline constexpr std::int32_t kSmErrWrite = 0x70000;   // write failed or short
inline constexpr std::int32_t kSmErrFormat = 0x90000;  // a file not in the accepted form

// Below this many free bytes on "/" every store creation reports kSmErrMemory.
inline constexpr std::int64_t kSmMinimumSystemFreeBytes = 10 * 1024 * 1024;

struct SmFree {
    void operator()(void* p) const noexcept { std::free(p); }
};
// A block from std::malloc, freed with std::free.
using SmBlock = std::unique_ptr<std::uint8_t, SmFree>;
// nullptr when the block cannot be had; never throws.
SmBlock SmAllocate(std::uint64_t bytes);

// Free space as the stores see it: bytes available to unprivileged users on the volume holding
// `folder`, -1 when the query fails. Tests replace it; nullptr restores the statvfs query.
using SmFreeSpaceQuery = std::int64_t (*)(const char* folder);
SmFreeSpaceQuery SetFreeSpaceQuery(SmFreeSpaceQuery query);  // returns the previous query
std::int64_t QueryFreeSpace(const char* folder);

// Free space of the startup volume "/".
std::int64_t getSystemVolumeSize();
// Free space of the folder that holds `path`; -1 for an empty path or a failed query.
std::int64_t getTemporaryVolumeSize(std::string_view path);

class smBITMAP_5 {
public:
    smBITMAP_5();   // init: no storage, memory mode
    ~smBITMAP_5();  // closes the descriptor and removes the file (file mode), frees what it owns
    smBITMAP_5(const smBITMAP_5&) = delete;
    smBITMAP_5& operator=(const smBITMAP_5&) = delete;

    // mode -1: metrics only (memory attached later); 0: memory, or the file `file` when memory runs
    // out; 2: the named file is written by someone else and its descriptor attached later; any other
    // positive mode with a path: file-backed at once. An empty `file` is no path.
    // The caller releases a store whose creation failed.
    std::int32_t CreateSMBitmap(std::int32_t mode, std::int32_t boundary, std::int32_t w, std::int32_t h,
                                std::int32_t s, std::int32_t d, std::int32_t rx, std::int32_t ry,
                                std::string_view file);

    // Puts both line cursors at the window origin; in file mode first writes the line that the last
    // WriteNext handed out.
    void Reset();
    // File-mode line I/O. Failures are sticky in `error`; the call still advances and returns its buffer.
    std::uint8_t* ReadNext();
    std::uint8_t* ReadBlock(std::int32_t n);  // n lines at once, at most 2 (the buffer holds two)
    std::uint8_t* WriteNext();                // one call behind: writes the previous call's buffer

    // The first argument is ignored. Lines of a window still advance by the full stored row.
    std::int32_t SetWindow(std::int32_t unused, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h);

    // Takes over std::malloc memory as the pixels.
    void initWithBitmap(void* bitmap);
    // Takes over an open descriptor: file mode.
    void initWithBitmapFP(int fd);
    // Forgets the pixels without freeing them; closes the descriptor without removing the file.
    void deattachBitmap();

    std::uint8_t* GetBitmapPointer() const { return image.get(); }
    std::int64_t GetBitmapSize() const { return bitmap_size; }

    // Sent to a new store: a memory copy of the source's window.
    std::int32_t DuplicateSMBitmap(const smBITMAP_5& src);
    // Sent to the destination; both stores in memory mode with the same samples. -1 for a request
    // outside the images or a depth pair other than 8/16 to 8/16.
    std::int32_t CopySMBitmapImage(const smBITMAP_5& src, std::int32_t sx, std::int32_t sy, std::int32_t dx,
                                   std::int32_t dy, std::int32_t w, std::int32_t h);
    // A one-sample store (mode 0 with `file` as its fallback) holding the first sample of each pixel.
    std::int32_t ConvertGray(std::unique_ptr<smBITMAP_5>& out, std::string_view file);
    // After the caller turned the pixels a quarter turn.
    void Update_SMBitmapInfo_for_Rotation();
    // Sets every sample of the window: 16-bit stores take the value, 8-bit stores its high byte;
    // 1-bit stores are refused with -1. A file-backed store's file receives the fill.
    std::int32_t fillBitmap(std::uint16_t value);
    std::int32_t changeToMemoryMode();
    std::int32_t changeToFileMode(std::string_view file);

    std::int32_t fp = 0;  // 0 memory mode, else the descriptor + 1
    std::uint8_t* readPoint = nullptr;
    std::uint8_t* writePoint = nullptr;
    SmBlock buffer_read;   // file mode: 2 x lineBytes
    SmBlock buffer_write;  // file mode: 2 x lineBytes
    std::int64_t ReadFilePosition64 = 0;
    std::int64_t WriteFilePosition64 = 0;
    std::int64_t bitmap_size = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t samples = 0;
    std::int32_t depth = 0;
    std::int32_t resolution_x = 0;
    std::int32_t resolution_y = 0;
    std::int32_t boundary = 0;
    std::int32_t pixelBytes = 0;
    std::uint64_t lineBytes = 0;
    std::uint64_t lineBytesNB = 0;
    std::uint64_t lineBytesNL = 0;
    SmBlock image;
    std::string filename;  // empty when none
    std::int32_t error = 0;
    std::int32_t flag = 0;
    std::int32_t offsetX = 0;
    std::int32_t offsetY = 0;
    std::int32_t fpx = 0;

private:
    bool computeLineMetrics();
    bool allocateLineBuffers();
    std::int32_t openFile();
    std::uint64_t ioBytes(std::int32_t lines) const;
    void writePending();
    void closeDescriptor();
    // The next line of the cursor, by pointer in memory mode and through the line I/O in file mode.
    std::uint8_t* nextReadLine();
    std::uint8_t* nextWriteLine();

    // WriteNext has handed out a buffer since the last Reset.
    bool pendingWrite_ = false;
    // A window is set: file I/O moves only the window's bytes of a row, so that a window never
    // reads past the end of the file nor writes over pixels outside it.
    bool windowed_ = false;
};
