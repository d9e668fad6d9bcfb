/*
 * Decodes a picture held in memory into a Page in one forward pass. DecodePict reads the header
 * and then loops over opcodes, handing an image opcode to readImage, which checks the image's
 * description before it unpacks the rows one by one. The input comes through one Reader whose
 * position the helpers share, so fields must be read in stored order, even those whose values go
 * unused. An error travels up as a non-empty string and ends the decoding at once.
 */
#include "host/pict/pict_reader.h"

#include <cstdio>
#include <cstring>

namespace pict {

namespace {

// Bounds-checked big-endian reading of the picture.
class Reader {
public:
    Reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    std::size_t position() const { return pos_; }
    std::size_t remaining() const { return size_ - pos_; }
    // Compares n with what is left instead of adding it to pos_, so a huge n cannot wrap. pos_
    // never passes size_, which keeps remaining() from underflowing.
    bool skip(std::size_t n) {
        if (n > remaining()) return false;
        pos_ += n;
        return true;
    }
    bool u8(std::uint32_t& v) {
        if (remaining() < 1) return false;
        v = data_[pos_++];
        return true;
    }
    bool u16(std::uint32_t& v) {
        if (remaining() < 2) return false;
        v = (std::uint32_t{data_[pos_]} << 8) | data_[pos_ + 1];
        pos_ += 2;
        return true;
    }
    // When only the second half is missing, the first two bytes are already consumed; callers give
    // up on a failed read, so nothing resumes from there.
    bool u32(std::uint32_t& v) {
        std::uint32_t hi = 0, lo = 0;
        if (!u16(hi) || !u16(lo)) return false;
        v = (hi << 16) | lo;
        return true;
    }
    bool s16(std::int16_t& v) {
        std::uint32_t u = 0;
        if (!u16(u)) return false;
        v = static_cast<std::int16_t>(u);
        return true;
    }
    // Points into the caller's data, without a copy; nullptr, with the position unchanged, when
    // fewer than n bytes are left.
    const std::uint8_t* bytes(std::size_t n) {
        if (n > remaining()) return nullptr;
        const std::uint8_t* p = data_ + pos_;
        pos_ += n;
        return p;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

struct Rect {
    std::int16_t top = 0, left = 0, bottom = 0, right = 0;
};

bool readRect(Reader& r, Rect& rect) {
    return r.s16(rect.top) && r.s16(rect.left) && r.s16(rect.bottom) && r.s16(rect.right);
}

// Unpacks exactly n bytes from `packed`; false when the data ends early or overruns the row.
bool unpackBits(const std::uint8_t* packed, std::size_t size, std::uint8_t* out, std::size_t n) {
    std::size_t i = 0, o = 0;
    // A control byte from 0 to 127 precedes c + 1 literal bytes, one from -127 to -1 repeats the
    // next byte 1 - c times, and -128 does nothing. So 01 05 06 gives 05 06, and FE 07 gives 07 07
    // 07.
    while (i < size) {
        const auto c = static_cast<std::int8_t>(packed[i++]);
        if (c >= 0) {
            const auto len = static_cast<std::size_t>(c) + 1;
            if (len > size - i || len > n - o) return false;
            std::memcpy(out + o, packed + i, len);
            i += len;
            o += len;
        } else if (c != -128) {
            const auto len = static_cast<std::size_t>(1 - c);
            if (i >= size || len > n - o) return false;
            std::memset(out + o, packed[i++], len);
            o += len;
        }
    }
    return o == n;
}

// One stored row of the image: unpacked when it is shorter than 8 bytes (or packType 1), else
// its packed length (one byte, two above 250 row bytes) and the PackBits data.
bool readRow(Reader& r, std::uint32_t rowBytes, bool packed, std::uint8_t* out, std::size_t n) {
    if (!packed) {
        const std::uint8_t* p = r.bytes(n);
        if (p == nullptr) return false;
        std::memcpy(out, p, n);
        return true;
    }
    std::uint32_t len = 0;
    // The width of the count follows the declared row bytes, not n: a packed 24-bit row of 63
    // pixels declaring 252 bytes has a two-byte count, though it unpacks to 189.
    if (!(rowBytes > 250 ? r.u16(len) : r.u8(len))) return false;
    const std::uint8_t* p = r.bytes(len);
    return p != nullptr && unpackBits(p, len, out, n);
}

struct PixMap {
    std::uint32_t rowBytes = 0;
    Rect bounds;
    std::uint32_t packType = 0, pixelType = 0, pixelSize = 0, cmpCount = 0, cmpSize = 0;
};

bool readPixMapTail(Reader& r, PixMap& pm) {
    std::uint32_t version = 0, packSize = 0, hRes = 0, vRes = 0, planeBytes = 0, table = 0, reserved = 0;
    return r.u16(version) && r.u16(pm.packType) && r.u32(packSize) && r.u32(hRes) && r.u32(vRes) &&
           r.u16(pm.pixelType) && r.u16(pm.pixelSize) && r.u16(pm.cmpCount) && r.u16(pm.cmpSize) && r.u32(planeBytes) &&
           r.u32(table) && r.u32(reserved);
}

// The image's size from its bounds; false for an empty or inverted rectangle.
bool imageSize(const Rect& b, Page& page) {
    // Widened before subtracting, since two 16-bit coordinates can lie 65535 apart.
    page.width = std::int32_t{b.right} - b.left;
    page.height = std::int32_t{b.bottom} - b.top;
    return page.width > 0 && page.height > 0;
}

std::string readImage(Reader& r, std::uint32_t op, Page& page) {
    std::uint32_t rowBytes = 0;
    PixMap pm;
    bool isPixMap = false;
    if (op == 0x009A) {
        std::uint32_t base = 0;
        if (!r.u32(base) || !r.u16(rowBytes)) return "truncated direct image";
        if ((rowBytes & 0x8000) == 0) return "direct image without a pixel map";
        isPixMap = true;
    } else {
        if (!r.u16(rowBytes)) return "truncated image";
        isPixMap = (rowBytes & 0x8000) != 0;
    }
    // The top bit was the pixel-map flag and the other 15 are the length: 0x80FC means a pixel map
    // with 252-byte rows.
    rowBytes &= 0x7FFF;
    Rect bounds;
    if (!readRect(r, bounds)) return "truncated image bounds";
    if (!imageSize(bounds, page)) return "empty image bounds";
    const auto w = static_cast<std::size_t>(page.width);

    // Levels that the colour table does not name stay 0, which is black.
    std::uint8_t gray[256] = {};
    if (isPixMap) {
        pm.rowBytes = rowBytes;
        if (!readPixMapTail(r, pm)) return "truncated pixel map";
        if (op == 0x009A) {
            if (pm.pixelType != 16 || pm.pixelSize != 32 || pm.cmpCount != 3 || pm.cmpSize != 8)
                return "direct pixels other than 32-bit RGB";
            page.bitsPerPixel = 24;
            // This check and its counterparts for 8 and 1 bit keep the pixel loops below inside
            // the row buffer.
            if (rowBytes < 4 * w) return "row bytes shorter than the image";
        } else {
            if (pm.pixelType != 0 || pm.pixelSize != 8 || pm.cmpCount != 1) return "indexed pixels other than 8-bit";
            page.bitsPerPixel = 8;
            if (rowBytes < w) return "row bytes shorter than the image";
            std::uint32_t seed = 0, flags = 0, last = 0;
            if (!r.u32(seed) || !r.u16(flags) || !r.u16(last)) return "truncated colour table";
            // The table stores its last index, not its count, so 255 means 256 entries and the
            // loop runs at least once.
            if (last > 255) return "colour table of more than 256 entries";
            for (std::uint32_t i = 0; i <= last; ++i) {
                std::uint32_t value = 0, red = 0, green = 0, blue = 0;
                if (!r.u16(value) || !r.u16(red) || !r.u16(green) || !r.u16(blue)) return "truncated colour table";
                // Entry positions count unless the table says its values are indexes.
                const std::uint32_t index = (flags & 0x8000) ? i : value;
                // With the top bit of flags set the index is the entry's position; otherwise it is
                // a value from the picture, which must be checked before it indexes gray.
                if (index > 255) return "colour table index beyond 255";
                if (red != green || green != blue) return "colour table that is not gray";
                // Components have 16 bits and the high byte is kept: 0x8080 becomes 0x80.
                gray[index] = static_cast<std::uint8_t>(red >> 8);
            }
        }
    } else {
        if (op != 0x0098) return "bitmap in an unexpected opcode";
        page.bitsPerPixel = 1;
        if (rowBytes < (w + 7) / 8) return "row bytes shorter than the image";
    }
    // Read only to reach the first row: the page covers the whole bounds, without cropping or
    // scaling.
    Rect src, dst;
    std::uint32_t mode = 0;
    if (!readRect(r, src) || !readRect(r, dst) || !r.u16(mode)) return "truncated image rectangles";

    const bool direct = op == 0x009A;
    // A 24-bit image one pixel wide with 4 row bytes is stored raw; at two pixels and 8 row bytes
    // it is packed, unless packType is 1.
    const bool packed = rowBytes >= 8 && !(direct && pm.packType == 1);
    if (direct && packed && pm.packType != 4) return "direct pixels of an unknown packing";
    // A packed direct row unpacks to three planes of w bytes, red, green, blue, with no fourth
    // byte per pixel. Other rows fill the declared row bytes, padding included.
    const std::size_t stored = direct && packed ? 3 * w : rowBytes;
    const std::size_t out = page.rowBytes();
    std::vector<std::uint8_t> row(stored);
    page.pixels.clear();
    for (std::int32_t y = 0; y < page.height; ++y) {
        if (!readRow(r, rowBytes, packed, row.data(), row.size()))
            return "image row " + std::to_string(y) + " is damaged";
        // The page grows only after a row was read, so a great height with little data behind it
        // fails early. The row pointer is taken after the resize, which may move the buffer.
        const std::size_t at = page.pixels.size();
        page.pixels.resize(at + out);
        std::uint8_t* dstRow = page.pixels.data() + at;
        if (page.bitsPerPixel == 1) {
            for (std::size_t i = 0; i < out; ++i) dstRow[i] = static_cast<std::uint8_t>(~row[i]);
        } else if (page.bitsPerPixel == 8) {
            for (std::size_t x = 0; x < w; ++x) dstRow[x] = gray[row[x]];
        } else if (packed) {
            for (std::size_t x = 0; x < w; ++x) {
                dstRow[3 * x] = row[x];
                dstRow[3 * x + 1] = row[w + x];
                dstRow[3 * x + 2] = row[2 * w + x];
            }
        } else {
            // Raw pixels take four bytes, the first of them not a colour: pixel 2 starts at row[8]
            // and its red is row[9].
            for (std::size_t x = 0; x < w; ++x) std::memcpy(&dstRow[3 * x], &row[4 * x + 1], 3);
        }
    }
    // Opcodes are word-aligned.
    if (r.position() % 2 != 0 && !r.skip(1)) return "picture ends inside the image";
    return {};
}

}  // namespace

// A width of zero or less gives 0, and a depth other than 1 or 8 counts as three bytes per pixel.
std::size_t Page::rowBytes() const {
    const auto w = static_cast<std::size_t>(width > 0 ? width : 0);
    return bitsPerPixel == 1 ? (w + 7) / 8 : bitsPerPixel == 8 ? w : 3 * w;
}

// Success comes only from the end opcode after an image; bytes behind it are not looked at. Each
// pass consumes at least two bytes, so the loop ends on damaged input too.
std::string DecodePict(const std::uint8_t* data, std::size_t size, Page& page) {
    page = Page{};
    if (data == nullptr) return "no picture";
    Reader r(data, size);
    std::uint32_t picSize = 0;
    if (!r.u16(picSize) || !r.s16(page.frameTop) || !r.s16(page.frameLeft) || !r.s16(page.frameBottom) ||
        !r.s16(page.frameRight))
        return "picture shorter than its header (" + std::to_string(size) + " bytes)";
    std::uint32_t op = 0, version = 0;
    if (!r.u16(op) || !r.u16(version) || op != 0x0011 || version != 0x02FF) return "not a version 2 picture";
    bool image = false;
    for (;;) {
        if (!r.u16(op)) return "picture ends without its end opcode";
        switch (op) {
        case 0x0000:  // no operation
            break;
        case 0x0C00: {
            std::uint32_t kind = 0, reserved = 0, hRes = 0, vRes = 0;
            if (!r.u16(kind) || !r.u16(reserved) || !r.u32(hRes) || !r.u32(vRes) || !r.skip(12))
                return "truncated picture header";
            // Resolutions are 16.16 fixed point and lose their fraction: 0x012C0000 gives 300.
            // With another header kind they stay 0.
            if (kind == 0xFFFE) {
                page.resolutionX = static_cast<std::int32_t>(hRes >> 16);
                page.resolutionY = static_cast<std::int32_t>(vRes >> 16);
            }
            break;
        }
        case 0x0001: {
            std::uint32_t regionSize = 0;
            // The size counts its own two bytes, so a plain rectangle has 10 and 8 are skipped.
            // The minimum also keeps the subtraction from wrapping. The clip is not applied to the
            // page.
            if (!r.u16(regionSize) || regionSize < 10 || !r.skip(regionSize - 2)) return "damaged clip region";
            if (regionSize % 2 != 0 && !r.skip(1)) return "damaged clip region";
            break;
        }
        case 0x0098:
        case 0x009A: {
            if (image) return "more than one image in the picture";
            if (std::string e = readImage(r, op, page); !e.empty()) return e;
            image = true;
            break;
        }
        case 0x00FF:
            if (!image) return "picture without an image";
            return {};
        default: {
            // op comes from a 16-bit read, so four digits and the NUL fit. An unknown opcode ends
            // the decoding, as the length of its data is not known.
            char hex[8];
            std::snprintf(hex, sizeof hex, "%04X", op);
            return std::string("unsupported opcode 0x") + hex + " at byte " + std::to_string(r.position() - 2);
        }
        }
    }
}

}  // namespace pict
