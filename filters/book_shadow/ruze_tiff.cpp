/*
 * Reads and writes plain little-endian TIFF images and saves a 24-bit image as a one-bit BMP mask.
 * The TIFF struct carries the state between calls: opening stores the file handle and the pixel
 * offset in it, loading and storing seek to that offset, and closing clears the handle. Before
 * opening for writing, the caller must have set the size, bits and resolutions, because the header
 * is built from them. Opening for reading wipes the struct and fills it from the directory. The
 * BMP writer handles its own file and takes only dimensions and resolutions from the struct.
 */
#include "filters/book_shadow/ruze_tiff.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr std::uint16_t kShort = 3, kLong = 4, kRational = 5;

void put16(std::vector<std::uint8_t>& b, std::uint32_t v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}
void put32(std::vector<std::uint8_t>& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void entry(std::vector<std::uint8_t>& b, std::uint16_t tag, std::uint16_t type, std::uint32_t count,
           std::uint32_t value) {
    put16(b, tag);
    put16(b, type);
    put32(b, count);
    put32(b, value);  // a SHORT sits in the first two bytes, little-endian
}

std::uint32_t get16(const std::uint8_t* p) { return p[0] | (p[1] << 8u); }
std::uint32_t get32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

std::uint32_t typeSize(std::uint32_t type) {
    switch (type) {
    case 1:
    case 2:
    case 6:
    case 7: return 1;  // BYTE, ASCII, SBYTE, UNDEFINED
    case 3:
    case 8: return 2;  // SHORT, SSHORT
    case 4:
    case 9:
    case 11: return 4;  // LONG, SLONG, FLOAT
    case 5:
    case 10:
    case 12: return 8;  // RATIONAL, SRATIONAL, DOUBLE
    default: return 0;
    }
}

// Rows are packed without padding, and the product is formed in 64 bits so that large dimensions
// do not wrap: 10 × 10 at 24 bits gives 300.
std::uint64_t imageBytes(const TIFF& t) { return std::uint64_t{t.width} * t.height * t.bits / 8; }

bool readAt(std::FILE* f, std::uint32_t offset, void* out, std::size_t n) {
    return std::fseek(f, offset, SEEK_SET) == 0 && std::fread(out, 1, n, f) == n;
}

// The value of one directory entry, as the reader takes it.
std::uint32_t entryValue(std::FILE* f, std::uint32_t tag, std::uint32_t type, std::uint32_t count,
                         std::uint32_t value) {
    const std::uint64_t length = std::uint64_t{typeSize(type)} * count;
    // TIFF keeps up to four bytes of data in the entry itself; for anything longer the field holds
    // a file offset. An unknown type has size 0 and so also returns the raw field.
    if (length <= 4) return value;
    // With several strips only the first offset is taken, so the pixels are expected to follow it
    // without gaps.
    if (tag == 273) {
        std::uint8_t first[4];
        return readAt(f, value, first, 4) ? get32(first) : 0;
    }
    // This bound comes before the read because the data goes into a fixed buffer on the stack.
    if (count >= 1024 || length > ruze::kTiffMaxFieldBytes) return 0;
    std::uint8_t data[ruze::kTiffMaxFieldBytes];
    if (!readAt(f, value, data, static_cast<std::size_t>(length))) return 0;
    if (type == kShort) {
        // Summing turns bits per sample into bits per pixel: 8, 8, 8 becomes 24.
        std::uint32_t sum = 0;
        for (std::uint32_t i = 0; i < count; ++i) sum += get16(data + 2 * i);
        return sum;
    }
    if (type == kRational) {
        const std::uint32_t den = get32(data + 4);
        return den ? static_cast<std::uint32_t>(static_cast<float>(get32(data)) / static_cast<float>(den)) : 0;
    }
    return 0;
}

}  // namespace

extern "C" {

std::int32_t TiffOpenWrite(const char* path, TIFF* t) {
    if (!path || !t) return 1;
    const bool rgb = t->bits > 23;
    // The 8-byte header, the entry count, 13 entries of 12 bytes and the next-directory offset end
    // at 170. Colour adds three SHORTs there, so the resolutions lie at 176 and 184 and the pixels
    // at 192; for gray they are at 170, 178 and 186.
    const std::uint32_t extra = rgb ? 6 : 0, xAt = 170 + extra, yAt = xAt + 8, dataAt = yAt + 8;
    std::vector<std::uint8_t> b;
    b.push_back('I');
    b.push_back('I');
    put16(b, 42);
    put32(b, 8);
    // The number must match the entries below, which TIFF wants in ascending tag order. Adding one
    // also moves the fixed offset 170.
    put16(b, 13);
    entry(b, 256, kShort, 1, t->width);
    entry(b, 257, kShort, 1, t->height);
    // Three SHORTs do not fit into the four-byte field, so colour stores their offset instead of
    // the value.
    entry(b, 258, kShort, rgb ? 3 : 1, rgb ? 170 : t->bits);
    entry(b, 259, kShort, 1, 1);
    entry(b, 262, kShort, 1, rgb ? 2 : 1);
    entry(b, 273, kLong, 1, dataAt);
    entry(b, 277, kShort, 1, rgb ? 3 : 1);
    entry(b, 278, kShort, 1, t->height);
    entry(b, 279, kLong, 1, static_cast<std::uint32_t>(imageBytes(*t)));
    entry(b, 282, kRational, 1, xAt);
    entry(b, 283, kRational, 1, yAt);
    entry(b, 284, kShort, 1, 1);
    entry(b, 296, kShort, 1, 2);
    put32(b, 0);
    if (rgb)
        for (int i = 0; i < 3; ++i) put16(b, t->bits / 3);
    put32(b, t->resolution_x);
    put32(b, 1);
    put32(b, t->resolution_y);
    put32(b, 1);
    t->file = std::fopen(path, "wb");
    if (!t->file) return 1;
    std::fwrite(b.data(), 1, b.size(), t->file);
    t->dataOffset = dataAt;
    return 0;
}

void StoreTIFFImage(TIFF* t, const void* pixels) {
    if (!t || !t->file || !pixels) return;
    if (std::fseek(t->file, t->dataOffset, SEEK_SET) != 0) return;
    std::fwrite(pixels, 1, static_cast<std::size_t>(imageBytes(*t)), t->file);
}

std::int32_t TiffOpenRead(const char* path, TIFF* t) {
    // The struct is overwritten without closing a file it may still hold, so an earlier one has to
    // be closed first.
    if (!t) return 1;
    *t = TIFF{};
    std::FILE* f = path ? std::fopen(path, "rb") : nullptr;
    if (!f) {
        std::printf("Open error.");
        return 1;
    }
    std::uint8_t header[8] = {}, countBytes[2] = {}, next[4] = {};
    bool ok = readAt(f, 0, header, 8) && readAt(f, get32(header + 4), countBytes, 2);
    // Room for 32 entries: a longer directory is read no further than its room.
    const std::uint32_t count = ok ? get16(countBytes) : 0;
    const std::uint32_t kept = count < ruze::kTiffMaxEntries ? count : ruze::kTiffMaxEntries;
    std::uint8_t entries[ruze::kTiffMaxEntries * 12] = {};
    ok = ok && std::fread(entries, 1, std::size_t{kept} * 12, f) == std::size_t{kept} * 12;
    // The next-directory offset lies behind all entries, so the full count is used here even when
    // fewer were kept.
    ok = ok && readAt(f, static_cast<std::uint32_t>(get32(header + 4) + 2 + std::uint64_t{count} * 12), next, 4);
    std::int32_t r = 0;
    if (header[0] != 'I')
        r = 2;
    else if (get16(header + 2) != 42)
        r = 3;
    else if (!ok || get32(next) != 0)
        r = 4;
    // Failures close the file and leave the struct's handle null. Result 4 also covers a directory
    // that could not be read completely.
    if (r != 0) {
        std::fclose(f);
        return r;
    }
    for (std::uint32_t i = 0; i < kept; ++i) {
        const std::uint8_t* e = entries + 12 * i;
        const std::uint32_t tag = get16(e), v = entryValue(f, tag, get16(e + 2), get32(e + 4), get32(e + 8));
        switch (tag) {
        case 256: t->width = v; break;
        case 257: t->height = v; break;
        case 258: t->bits = v; break;
        case 273: t->dataOffset = v; break;
        case 282: t->resolution_x = v; break;
        case 283: t->resolution_y = v; break;
        default: break;
        }
    }
    t->file = f;
    return 0;
}

void* LoadTIFFImage(TIFF* t) {
    if (!t || !t->file) return nullptr;
    const std::uint64_t n = imageBytes(*t);
    // Asking for at least one byte keeps null as a sign of failure, since malloc(0) may return
    // null.
    void* buffer = std::malloc(n ? static_cast<std::size_t>(n) : 1);
    if (!buffer) {
        std::printf("memory error[%llu].\n", static_cast<unsigned long long>(n));
        return nullptr;
    }
    if (!readAt(t->file, t->dataOffset, buffer, static_cast<std::size_t>(n))) {
        std::free(buffer);
        return nullptr;
    }
    return buffer;
}

void* ImageCopy(const TIFF* t, const void* pixels) {
    if (!t || !pixels) return nullptr;
    const std::uint64_t n = imageBytes(*t);
    void* copy = std::malloc(n ? static_cast<std::size_t>(n) : 1);
    if (copy) std::memcpy(copy, pixels, static_cast<std::size_t>(n));
    return copy;
}

std::int32_t TiffClose(TIFF* t) {
    if (t && t->file) std::fclose(t->file);
    if (t) t->file = nullptr;
    return 0;
}

std::int32_t TIFF2BMPSave(const TIFF* t, const Pixel24* pixels, const char* path) {
    if (!t || !pixels || !path) return 1;
    // BMP rows are padded to four bytes: a width of 10 needs 2 bytes and occupies 4.
    const std::uint64_t rowData = (std::uint64_t{t->width} + 7) / 8, row = (rowData + 3) / 4 * 4;
    std::vector<std::uint8_t> rows;
    rows.resize(static_cast<std::size_t>(row * t->height), 0);
    for (std::uint32_t y = 0; y < t->height; ++y) {
        // BMP stores the bottom row first, so output row 0 takes the image's last line.
        const Pixel24* line = pixels + std::size_t{t->height - 1 - y} * t->width;
        std::uint8_t* out = rows.data() + y * row;
        // A pixel whose second byte is 0 sets its bit, leftmost pixel in the highest bit, and
        // shows as black through the palette below.
        for (std::uint32_t x = 0; x < t->width; ++x)
            if (line[x].c[1] == 0) out[x / 8] |= static_cast<std::uint8_t>(0x80u >> (x % 8));
    }
    std::FILE* f = std::fopen(path, "wb");
    if (!f) return 1;
    std::vector<std::uint8_t> h;
    h.push_back('B');
    h.push_back('M');
    // Pixels start at 62: 14 bytes of file header, 40 of info header and 8 of palette.
    put32(h, static_cast<std::uint32_t>(62 + rows.size()));
    put32(h, 0);
    put32(h, 62);
    put32(h, 40);
    put32(h, t->width);
    put32(h, t->height);
    put16(h, 1);
    put16(h, 1);
    put32(h, 0);
    put32(h, 0);
    // Converts dots per inch to dots per metre with 2952 / 75 = 39.36, so 300 becomes 11808.
    const std::uint32_t perMetre = static_cast<std::uint32_t>(std::uint64_t{t->resolution_x} * 2952 / 75);
    put32(h, perMetre);
    put32(h, static_cast<std::uint32_t>(std::uint64_t{t->resolution_y} * 2952 / 75));
    put32(h, 0);
    put32(h, 0);
    const std::uint8_t palette[8] = {255, 255, 255, 0, 0, 0, 0, 0};
    h.insert(h.end(), palette, palette + 8);
    const bool ok =
        std::fwrite(h.data(), 1, h.size(), f) == h.size() && std::fwrite(rows.data(), 1, rows.size(), f) == rows.size();
    std::fclose(f);
    return ok ? 0 : 1;
}

}  // extern "C"
