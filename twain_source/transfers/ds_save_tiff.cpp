#include "twain_source/transfers/ds_save_tiff.h"

#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <new>

#include "scan_module/files/ds_create_file.h"
#include "twain_source/transfers/ds_bitmap.h"

namespace {

constexpr std::uint16_t kShort = 3;
constexpr std::uint16_t kLong = 4;
constexpr std::uint16_t kRational = 5;
constexpr std::uint32_t kPixelOffset = 256;
constexpr std::uint32_t kBitsOffset = 232;
constexpr std::uint32_t kXResolutionOffset = 240;
constexpr std::uint32_t kYResolutionOffset = 248;

using Header = std::array<std::uint8_t, kPixelOffset>;

struct Order {
    bool big = false;
    void put16(std::uint8_t* p, std::uint32_t v) const {
        const auto a = static_cast<std::uint8_t>(v), b = static_cast<std::uint8_t>(v >> 8);
        p[0] = big ? b : a;
        p[1] = big ? a : b;
    }
    void put32(std::uint8_t* p, std::uint32_t v) const {
        put16(p + (big ? 2 : 0), v & 0xFFFF);
        put16(p + (big ? 0 : 2), v >> 16);
    }
};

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

void buildHeader(Header& h, const DSBITMAP_KV582N_180100& b, bool big, std::uint32_t strip) {
    const Order o{big};
    h.fill(0);
    h[0] = h[1] = big ? 'M' : 'I';
    o.put16(&h[2], 42);
    o.put32(&h[4], 8);
    o.put16(&h[8], 13);
    std::uint8_t* e = &h[10];
    const auto entry = [&](std::uint16_t tag, std::uint16_t type, std::uint32_t count, std::uint32_t value) {
        o.put16(e, tag);
        o.put16(e + 2, type);
        o.put32(e + 4, count);
        if (type == kShort && count == 1)
            o.put16(e + 8, value);
        else
            o.put32(e + 8, value);
        e += 12;
    };
    const auto width = static_cast<std::uint32_t>(b.width), height = static_cast<std::uint32_t>(b.height);
    // As the scan module's writer: SHORT where it fits, LONG for sizes beyond it.
    const auto sizeType = [](std::uint32_t v) { return v > 0xFFFF ? kLong : kShort; };
    const auto samples = static_cast<std::uint32_t>(b.samples);
    const std::uint32_t photometric = samples == 1 ? 1 : samples == 3 ? 2 : samples == 4 ? 5 : 0;
    entry(254, kLong, 1, 0);
    entry(256, sizeType(width), 1, width);
    entry(257, sizeType(height), 1, height);
    entry(296, kShort, 1, 2);
    entry(282, kRational, 1, kXResolutionOffset);
    entry(283, kRational, 1, kYResolutionOffset);
    entry(279, kLong, 1, strip);
    entry(278, kLong, 1, height);
    entry(259, kShort, 1, 1);
    entry(273, kLong, 1, kPixelOffset);
    entry(262, kShort, 1, photometric);
    entry(277, kShort, 1, samples);
    if (samples == 1)
        entry(258, kShort, 1, static_cast<std::uint32_t>(b.depth));
    else
        entry(258, kShort, samples, kBitsOffset);
    o.put32(e, 0);
    for (int i = 0; i < 4; ++i) o.put16(&h[kBitsOffset + 2 * i], static_cast<std::uint32_t>(b.depth));
    o.put32(&h[kXResolutionOffset], static_cast<std::uint32_t>(b.resolution_x));
    o.put32(&h[kXResolutionOffset + 4], 1);
    o.put32(&h[kYResolutionOffset], static_cast<std::uint32_t>(b.resolution_y));
    o.put32(&h[kYResolutionOffset + 4], 1);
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
