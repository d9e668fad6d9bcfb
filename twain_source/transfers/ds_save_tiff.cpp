#include "twain_source/transfers/ds_save_tiff.h"

#include <unistd.h>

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

bool machineIsBigEndian() {
    const std::uint16_t one = 1;
    std::uint8_t first;
    std::memcpy(&first, &one, 1);
    return first == 0;
}

std::uint64_t stripBytes(const DSBITMAP_KV582N_180100& b) {
    const auto s = static_cast<std::uint64_t>(b.samples), h = static_cast<std::uint64_t>(b.height),
               w = static_cast<std::uint64_t>(b.width);
    switch (b.depth) {
        case 8: return s * h * w;
        case 16: return s * h * w * 2;
        case 1: return s * h * ((w + 7) / 8);
        default: return 0;
    }
}

// The scan module's header, so that both writers' files agree byte for byte.
void buildHeader(Header& h, const DSBITMAP_KV582N_180100& b, bool big, std::uint32_t strip) {
    const TiffHeaderInfo info{static_cast<std::uint32_t>(b.width),  static_cast<std::uint32_t>(b.height),
                              static_cast<std::uint32_t>(b.samples), static_cast<std::uint32_t>(b.depth),
                              b.resolution_x, b.resolution_y};
    BuildTiffHeader(h.data(), info, big, strip);
}

struct CloseFile {
    void operator()(std::FILE* f) const noexcept { std::fclose(f); }
};

// `opened` tells whether the file at `path` was created or truncated, so that only a file of ours
// is removed after a failure.
std::int32_t saveTiff(const std::string& path, DSBITMAP_KV582N_180100& bitmap, std::int32_t order,
                      std::int32_t invert, bool& opened) {
    opened = false;
    const std::uint64_t strip = stripBytes(bitmap);
    if (strip > std::numeric_limits<std::uint32_t>::max()) return -1;
    if (!bitmap.fileMode() && bitmap.image == nullptr) return -1;  // nothing to write from
    bitmap.Reset();

    const bool big = order != 0;
    const bool swap = bitmap.depth == 16 && big != machineIsBigEndian();
    const bool inv = invert != 0 && bitmap.samples == 1;
    const auto n = static_cast<std::size_t>(bitmap.lineBytesNB);
    std::unique_ptr<std::uint8_t[]> row(new (std::nothrow) std::uint8_t[n > 0 ? n : 1]);
    auto header = std::unique_ptr<Header>(new (std::nothrow) Header);
    if (!row || !header) return 1;
    buildHeader(*header, bitmap, big, static_cast<std::uint32_t>(strip));

    const std::unique_ptr<std::FILE, CloseFile> file(std::fopen(path.c_str(), "wb"));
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
std::int32_t saveOrRemove(const std::string& path, DSBITMAP_KV582N_180100& bitmap, std::int32_t order) {
    bool opened = false;
    const std::int32_t r = saveTiff(path, bitmap, order, 0, opened);
    if (r != 0 && opened) ::unlink(path.c_str());
    return r;
}

}  // namespace

std::int32_t DSSaveTiff(const std::string& path, DSBITMAP_KV582N_180100& bitmap, std::int32_t order,
                        std::int32_t invert) {
    bool opened = false;
    return saveTiff(path, bitmap, order, invert, opened);
}

std::string SaveBitmapTemporary(DSCreateFile_KV582N_180100& files, DSBITMAP_KV582N_180100* bitmap) {
    if (bitmap == nullptr) return {};
    std::string name = files.GetTemporaryFileName();
    if (saveOrRemove(name, *bitmap, files.order) != 0) return {};
    return name;
}

std::int32_t SaveTiffSpecifiedPath(DSCreateFile_KV582N_180100& files, DSBITMAP_KV582N_180100* bitmap,
                                   const std::string& path) {
    if (bitmap == nullptr) return -1;
    return saveOrRemove(path, *bitmap, files.order) == 0 ? 0 : -1;
}
