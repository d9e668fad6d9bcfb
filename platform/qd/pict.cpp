#include "platform/qd/pict.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>

namespace qd {

namespace {

constexpr std::uint16_t kOpClip = 0x0001;
constexpr std::uint16_t kOpVersion = 0x0011;
constexpr std::uint16_t kOpPackBitsRect = 0x0098;
constexpr std::uint16_t kOpDirectBitsRect = 0x009A;
constexpr std::uint16_t kOpEnd = 0x00FF;
constexpr std::uint16_t kOpHeader = 0x0C00;
// rowBytes carries flags in its top bit; readers take the remaining 15 bits.
constexpr std::uint32_t kMaxRowBytes = 0x7FFE;
constexpr std::int32_t kMaxCoordinate = std::numeric_limits<std::int16_t>::max();

// Big-endian bytes of the picture's records.
struct Out {
    std::vector<std::uint8_t> bytes;
    void u8(std::uint32_t v) { bytes.push_back(static_cast<std::uint8_t>(v)); }
    void u16(std::uint32_t v) {
        u8(v >> 8);
        u8(v);
    }
    void u32(std::uint32_t v) {
        u16(v >> 16);
        u16(v & 0xFFFF);
    }
    void rect(const Rect& r) {
        u16(static_cast<std::uint16_t>(r.top));
        u16(static_cast<std::uint16_t>(r.left));
        u16(static_cast<std::uint16_t>(r.bottom));
        u16(static_cast<std::uint16_t>(r.right));
    }
    void fixed(std::int32_t integer) { u32(static_cast<std::uint32_t>(integer) << 16); }
};

// The pixel-map fields shared by the indexed and the direct image.
void pixMap(Out& o, const PictPage& page, const Rect& bounds, std::uint32_t rowBytes, std::uint16_t packType,
            std::uint16_t pixelType, std::uint16_t pixelSize, std::uint16_t cmpCount) {
    o.u16(rowBytes | 0x8000);
    o.rect(bounds);
    o.u16(0);  // pmVersion
    o.u16(packType);
    o.u32(0);  // packSize
    o.fixed(page.resolutionX);
    o.fixed(page.resolutionY);
    o.u16(pixelType);
    o.u16(pixelSize);
    o.u16(cmpCount);
    o.u16(8);  // cmpSize
    o.u32(0);  // planeBytes
    o.u32(0);  // pmTable
    o.u32(0);  // pmReserved
}

bool write(std::FILE* out, const void* p, std::size_t n, std::uint64_t& total) {
    if (n != 0 && std::fwrite(p, 1, n, out) != n) return false;
    total += n;
    return true;
}

}  // namespace

std::uint32_t PictRowBytes(const PictPage& page) {
    const auto w = static_cast<std::uint64_t>(std::max(page.width, 0));
    std::uint64_t bytes = 0;
    switch (page.bitsPerPixel) {
    case 1: bytes = (w + 15) / 16 * 2; break;
    case 8: bytes = (w + 1) / 2 * 2; break;
    case 24: bytes = w * 4; break;  // stored as 32-bit pixels
    default: return 0;
    }
    return bytes > std::numeric_limits<std::uint32_t>::max() ? 0 : static_cast<std::uint32_t>(bytes);
}

bool PictFrameFor(const PictPage& page, Rect& frame) {
    if (page.bitsPerPixel != 1 && page.bitsPerPixel != 8 && page.bitsPerPixel != 24) return false;
    if (page.width <= 0 || page.height <= 0 || page.resolutionX <= 0 || page.resolutionY <= 0) return false;
    if (page.width > kMaxCoordinate || page.height > kMaxCoordinate) return false;
    const std::int64_t bottom = std::int64_t{page.height} * 72 / page.resolutionY;
    const std::int64_t right = std::int64_t{page.width} * 72 / page.resolutionX;
    if (bottom > kMaxCoordinate || right > kMaxCoordinate) return false;
    const std::uint32_t rowBytes = PictRowBytes(page);
    if (rowBytes == 0 || rowBytes > kMaxRowBytes) return false;
    frame = Rect{0, 0, static_cast<std::int16_t>(bottom), static_cast<std::int16_t>(right)};
    return true;
}

void PackBits(const std::uint8_t* src, std::size_t n, std::vector<std::uint8_t>& out) {
    std::size_t i = 0;
    while (i < n) {
        std::size_t run = 1;
        while (i + run < n && run < 128 && src[i + run] == src[i]) ++run;
        if (run >= 3) {
            out.push_back(static_cast<std::uint8_t>(257 - run));
            out.push_back(src[i]);
            i += run;
            continue;
        }
        // A literal ends where a run of three starts, or after 128 bytes.
        const std::size_t start = i;
        while (i < n && i - start < 128) {
            if (i + 2 < n && src[i] == src[i + 1] && src[i] == src[i + 2]) break;
            ++i;
        }
        out.push_back(static_cast<std::uint8_t>(i - start - 1));
        out.insert(out.end(), src + start, src + i);
    }
}

namespace {

// The picture's records up to its pixel data: the size word, the frame, the version-2 header, the
// clip, and the image opcode with its pixel map (and grey table) and copy rectangles.
void pictHeaderRecords(Out& o, const PictPage& page, const Rect& frame, const Rect& bounds, std::uint32_t rowBytes) {
    o.bytes.assign(kPictFileHeaderBytes, 0);
    o.u16(0);  // picSize: set once the length is known
    o.rect(frame);
    o.u16(kOpVersion);
    o.u16(0x02FF);
    o.u16(kOpHeader);
    o.u16(0xFFFE);  // extended version-2 header
    o.u16(0);
    o.fixed(page.resolutionX);
    o.fixed(page.resolutionY);
    o.rect(bounds);  // the page in pixels at its own resolution
    o.u32(0);
    o.u16(kOpClip);
    o.u16(10);
    o.rect(frame);

    if (page.bitsPerPixel == 24) {
        o.u16(kOpDirectBitsRect);
        o.u32(0xFF);  // baseAddr
        // Rows below 8 bytes are stored unpacked, as 32-bit pixels.
        pixMap(o, page, bounds, rowBytes, rowBytes < 8 ? 1 : 4, 16, 32, 3);
    } else if (page.bitsPerPixel == 8) {
        o.u16(kOpPackBitsRect);
        pixMap(o, page, bounds, rowBytes, 0, 0, 8, 1);
        o.u32(0);    // ctSeed
        o.u16(0);    // ctFlags
        o.u16(255);  // entries - 1
        for (std::uint32_t i = 0; i < 256; ++i) {
            o.u16(i);
            for (int c = 0; c < 3; ++c) o.u16(i * 0x0101);
        }
    } else {
        o.u16(kOpPackBitsRect);
        o.u16(rowBytes);  // a bitmap: no pixel-map flag
        o.rect(bounds);
    }
    o.rect(bounds);  // source: the page in pixels
    o.rect(frame);   // destination: the frame at 72 dpi
    o.u16(0);        // srcCopy
}

// One page row in the picture's row layout: bitmaps inverted, colour as planes when packed, else
// as 32-bit pixels.
inline void fillPictRow(const PictPage& page, bool packed, std::size_t pageRow, const std::uint8_t* src,
                        std::vector<std::uint8_t>& row) {
    const auto w = static_cast<std::size_t>(page.width);
    if (page.bitsPerPixel == 1) {
        // Bits beyond the width are kept as they are: they are not drawn, and the page comes
        // back bit for bit.
        for (std::size_t i = 0; i < pageRow; ++i) row[i] = static_cast<std::uint8_t>(~src[i]);
    } else if (page.bitsPerPixel == 8) {
        std::memcpy(row.data(), src, pageRow);
    } else if (packed) {
        for (std::size_t x = 0; x < w; ++x) {
            row[x] = src[3 * x];
            row[w + x] = src[3 * x + 1];
            row[2 * w + x] = src[3 * x + 2];
        }
    } else {
        for (std::size_t x = 0; x < w; ++x) {
            row[4 * x] = 0;
            std::memcpy(&row[4 * x + 1], &src[3 * x], 3);
        }
    }
}

// A packed row: its byte count (two bytes for rows over 250 bytes), then the PackBits data.
inline void packPictRow(const std::vector<std::uint8_t>& row, std::uint32_t rowBytes, std::vector<std::uint8_t>& pack) {
    pack.clear();
    pack.push_back(0);
    if (rowBytes > 250) pack.push_back(0);
    const std::size_t countBytes = pack.size();
    PackBits(row.data(), row.size(), pack);
    const std::size_t n = pack.size() - countBytes;
    if (countBytes == 2) {
        pack[0] = static_cast<std::uint8_t>(n >> 8);
        pack[1] = static_cast<std::uint8_t>(n);
    } else {
        pack[0] = static_cast<std::uint8_t>(n);
    }
}

// Every row of the page; false when a row is missing or the file refuses the bytes.
bool writePictRows(std::FILE* out, const PictPage& page, const PictRowSource& rows, std::uint32_t rowBytes,
                   std::uint64_t& total, std::uint64_t& pixelBytes) {
    const bool packed = rowBytes >= 8;
    const std::size_t unpacked = page.bitsPerPixel == 24 ? (packed ? std::size_t{3} * page.width : rowBytes) : rowBytes;
    std::vector<std::uint8_t> row(unpacked, 0);
    std::vector<std::uint8_t> pack;
    pack.reserve(unpacked + unpacked / 64 + 4);
    const auto w = static_cast<std::size_t>(page.width);
    const std::size_t pageRow = page.bitsPerPixel == 1 ? (w + 7) / 8 : page.bitsPerPixel == 8 ? w : 3 * w;
    for (std::int32_t y = 0; y < page.height; ++y) {
        const std::uint8_t* src = rows(y);
        if (src == nullptr) return false;
        fillPictRow(page, packed, pageRow, src, row);
        if (packed) packPictRow(row, rowBytes, pack);
        const std::vector<std::uint8_t>& bytes = packed ? pack : row;
        if (!write(out, bytes.data(), bytes.size(), total)) return false;
        pixelBytes += bytes.size();
    }
    return true;
}

// The end opcode on an even offset, then picSize written back: the low 16 bits of the picture's
// length, as the format has it.
bool finishPict(std::FILE* out, std::uint64_t pixelBytes, std::uint64_t& total) {
    std::array<std::uint8_t, 3> tail{0, 0, 0};
    const std::size_t pad = pixelBytes % 2;
    tail[pad] = kOpEnd >> 8;
    tail[pad + 1] = kOpEnd & 0xFF;
    if (!write(out, tail.data(), pad + 2, total)) return false;

    const std::uint64_t picture = total - kPictFileHeaderBytes;
    const std::array<std::uint8_t, 2> size{static_cast<std::uint8_t>(picture >> 8), static_cast<std::uint8_t>(picture)};
    if (std::fflush(out) != 0) return false;
    const long end = std::ftell(out);
    return !(end < 0 || std::fseek(out, end - static_cast<long>(total) + kPictFileHeaderBytes, SEEK_SET) != 0 ||
             std::fwrite(size.data(), 1, 2, out) != 2 || std::fseek(out, end, SEEK_SET) != 0 || std::fflush(out) != 0);
}

}  // namespace

std::int32_t WritePictFile(std::FILE* out, const PictPage& page, const PictRowSource& rows, std::uint64_t& fileSize) {
    fileSize = 0;
    Rect frame;
    if (out == nullptr || !PictFrameFor(page, frame)) return -1;
    const Rect bounds{0, 0, static_cast<std::int16_t>(page.height), static_cast<std::int16_t>(page.width)};
    const std::uint32_t rowBytes = PictRowBytes(page);

    Out o;
    pictHeaderRecords(o, page, frame, bounds, rowBytes);
    std::uint64_t total = 0;
    if (!write(out, o.bytes.data(), o.bytes.size(), total)) return -1;
    std::uint64_t pixelBytes = 0;
    if (!writePictRows(out, page, rows, rowBytes, total, pixelBytes)) return -1;
    if (!finishPict(out, pixelBytes, total)) return -1;
    fileSize = total;
    return 0;
}

}  // namespace qd
