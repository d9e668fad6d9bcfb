#include "twain_source/transfers/ds_save_tiff.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <array>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <new>

#include "scan_module/files/ds_create_file.h"
#include "scan_module/files/tiff.h"
#include "twain_source/transfers/ds_bitmap.h"

namespace {

using Header = std::array<std::uint8_t, kTiffPixelOffset>;

// The scan module's header, so that both writers' files agree byte for byte.
void buildHeader(Header& h, const DSBITMAP_KV582N_180100& b, bool big, std::uint32_t strip) {
    const TiffHeaderInfo info{static_cast<std::uint32_t>(b.width),
                              static_cast<std::uint32_t>(b.height),
                              static_cast<std::uint32_t>(b.samples),
                              static_cast<std::uint32_t>(b.depth),
                              b.resolution_x,
                              b.resolution_y};
    BuildTiffHeader(h.data(), info, big, strip);
}

struct CloseFile {
    void operator()(std::FILE* f) const noexcept { std::fclose(f); }
};

// Opens the page file, private to the user whatever the folder's mode: with `exclusive` a new
// file only (a name someone planted, even a dangling link, is refused with EEXIST); otherwise an
// existing regular file is truncated, never followed through a link, never a FIFO waited on.
std::FILE* openPage(const std::string& path, bool exclusive) {
    const int flags = O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | (exclusive ? O_EXCL : 0);
    const int fd = ::open(path.c_str(), flags, 0600);
    if (fd < 0) return nullptr;
    struct stat st {};
    std::FILE* file = nullptr;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::ftruncate(fd, 0) == 0 && ::fchmod(fd, 0600) == 0)
        file = ::fdopen(fd, "wb");
    if (!file) ::close(fd);
    return file;
}

// `opened` tells whether the file at `path` was created or truncated, so that only a file of ours
// is removed after a failure.
std::int32_t saveTiff(const std::string& path, DSBITMAP_KV582N_180100& bitmap, std::int32_t order, std::int32_t invert,
                      bool& opened, bool exclusive = false) {
    opened = false;
    const std::uint64_t strip = TiffStripBytes(bitmap.width, bitmap.height, bitmap.samples, bitmap.depth);
    if (strip > std::numeric_limits<std::uint32_t>::max()) return -1;
    if (!bitmap.fileMode() && bitmap.image == nullptr) return -1;  // nothing to write from
    bitmap.Reset();

    const bool big = order != 0;
    const bool swap = TiffSwapsSamples(bitmap.depth, big);
    const bool inv = invert != 0 && bitmap.samples == 1;
    const auto n = static_cast<std::size_t>(bitmap.lineBytesNB);
    std::unique_ptr<std::uint8_t[]> row(new (std::nothrow) std::uint8_t[n > 0 ? n : 1]);
    auto header = std::unique_ptr<Header>(new (std::nothrow) Header);
    if (!row || !header) return 1;
    buildHeader(*header, bitmap, big, static_cast<std::uint32_t>(strip));

    const std::unique_ptr<std::FILE, CloseFile> file(openPage(path, exclusive));
    if (!file) return -1;
    opened = true;
    if (std::fwrite(header->data(), 1, header->size(), file.get()) != header->size()) return -1;
    for (std::int32_t y = 0; y < bitmap.height; ++y) {
        std::memcpy(row.get(), DSBitmapNextReadLine(bitmap), n);
        if (inv)
            for (std::size_t i = 0; i < n; ++i) row[i] = static_cast<std::uint8_t>(~row[i]);
        if (swap)
            for (std::size_t i = 0; i + 1 < n; i += 2) std::swap(row[i], row[i + 1]);
        if (std::fwrite(row.get(), 1, n, file.get()) != n) return -1;
    }
    if (bitmap.error != 0) return -1;  // a copy that could not be read is no saved page
    return std::fflush(file.get()) == 0 ? 0 : -1;
}

// The save operations leave no partial file behind.
std::int32_t saveOrRemove(const std::string& path, DSBITMAP_KV582N_180100& bitmap, std::int32_t order,
                          bool exclusive = false) {
    bool opened = false;
    const std::int32_t r = saveTiff(path, bitmap, order, 0, opened, exclusive);
    if (r != 0 && opened) ::unlink(path.c_str());
    return r;
}

constexpr int kTemporaryNameTries = 8;

}  // namespace

std::int32_t DSSaveTiff(const std::string& path, DSBITMAP_KV582N_180100& bitmap, std::int32_t order,
                        std::int32_t invert) {
    bool opened = false;
    return saveTiff(path, bitmap, order, invert, opened);
}

std::string SaveBitmapTemporary(DSCreateFile_KV582N_180100& files, DSBITMAP_KV582N_180100* bitmap) {
    if (bitmap == nullptr) return {};
    // A new file under a new name: a name that is taken (by another process, or planted) is
    // passed over, never written through.
    for (int attempt = 0; attempt < kTemporaryNameTries; ++attempt) {
        std::string name = files.GetTemporaryFileName();
        errno = 0;
        if (saveOrRemove(name, *bitmap, files.order, true) == 0) return name;
        if (errno != EEXIST) break;
    }
    return {};
}

std::int32_t SaveTiffSpecifiedPath(DSCreateFile_KV582N_180100& files, DSBITMAP_KV582N_180100* bitmap,
                                   const std::string& path) {
    if (bitmap == nullptr) return -1;
    return saveOrRemove(path, *bitmap, files.order) == 0 ? 0 : -1;
}
