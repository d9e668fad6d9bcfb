/*
 * Saves a bitmap store as a TIFF file and loads such a file back. Saving works out the strip size,
 * resets the store, fills the header block and streams the rows through RowWriter. Loading parses
 * the header into a TiffImage, compares the claimed size with the real file size, and only then
 * creates a store and fills it row by row. Both directions move the store's own cursors, so rows
 * pass strictly in order. Header numbers go through Order, while 16-bit samples are swapped
 * separately, and only when file and machine disagree.
 */
#include "scan_module/files/tiff.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>

#include "scan_module/files/file_io.h"

namespace {

constexpr std::uint16_t kShort = 3;
constexpr std::uint16_t kLong = 4;
constexpr std::uint16_t kRational = 5;
constexpr std::uint32_t kDirectoryOffset = 8;
// The directory ends at 8 + 2 + 13 * 12 + 4 = 170, so these values lie clear of it: four SHORTs at
// 232..239, then two RATIONALs at 240..247 and 248..255, just before the pixels.
constexpr std::uint32_t kBitsOffset = 232;
constexpr std::uint32_t kXResolutionOffset = 240;
constexpr std::uint32_t kYResolutionOffset = 248;
// Must equal the number of entry() calls in buildHeaderAt, or readers would look for the
// next-directory link in the wrong place.
constexpr std::uint16_t kEntryCount = 13;

using Header = std::array<std::uint8_t, kTiffPixelOffset>;

// Reads and writes numbers of the file's byte order inside the header.
struct Order {
    bool big = false;

    // Stores the low 16 bits of v and drops the rest: 0x1234 becomes 12 34 when big, 34 12
    // otherwise.
    void put16(std::uint8_t* p, std::uint32_t v) const {
        const auto a = static_cast<std::uint8_t>(v), b = static_cast<std::uint8_t>(v >> 8);
        p[0] = big ? b : a;
        p[1] = big ? a : b;
    }
    void put32(std::uint8_t* p, std::uint32_t v) const {
        put16(p + (big ? 2 : 0), v & 0xFFFF);
        put16(p + (big ? 0 : 2), v >> 16);
    }
    std::uint32_t get16(const std::uint8_t* p) const {
        // The result is 32 bits wide so that get32 can shift it by 16 without signed overflow.
        return big ? (std::uint32_t{p[0]} << 8) | p[1] : (std::uint32_t{p[1]} << 8) | p[0];
    }
    std::uint32_t get32(const std::uint8_t* p) const {
        return big ? (get16(p) << 16) | get16(p + 2) : (get16(p + 2) << 16) | get16(p);
    }
};

// Swaps in place; an odd last byte stays as it is. memcpy lets p have any alignment.
void swap16(std::uint8_t* p, std::uint64_t bytes) {
    for (std::uint64_t i = 0; i + 1 < bytes; i += 2) {
        std::uint16_t v;
        std::memcpy(&v, p + i, 2);
        v = __builtin_bswap16(v);
        std::memcpy(p + i, &v, 2);
    }
}

// swap16 while copying: one pass over the row.
void swapCopy16(std::uint8_t* to, const std::uint8_t* from, std::uint64_t bytes) {
    std::uint64_t i = 0;
    for (; i + 1 < bytes; i += 2) {
        std::uint16_t v;
        std::memcpy(&v, from + i, 2);
        v = __builtin_bswap16(v);
        std::memcpy(to + i, &v, 2);
    }
    // An odd last byte has no partner, but must still be copied so that the whole target row is
    // filled.
    if (i < bytes) to[i] = from[i];
}

void invertBytes(std::uint8_t* p, std::uint64_t bytes) {
    for (std::uint64_t i = 0; i < bytes; ++i) p[i] = static_cast<std::uint8_t>(~p[i]);
}

bool machineIsBigEndian() {
    const std::uint16_t one = 1;
    std::uint8_t first;
    std::memcpy(&first, &one, 1);
    return first == 0;
}

// Owns the descriptor, so that each early return below closes it. Copying is deleted because two
// owners would close the same number twice.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

void buildHeaderAt(std::uint8_t* h, const TiffHeaderInfo& b, bool big, std::uint32_t strip) {
    const Order o{big};
    // Clearing the block first gives the gaps between directory and values fixed bytes, so equal
    // images yield equal headers.
    std::memset(h, 0, kTiffPixelOffset);
    h[0] = h[1] = big ? 'M' : 'I';
    o.put16(&h[2], 42);
    o.put32(&h[4], kDirectoryOffset);
    o.put16(&h[8], kEntryCount);
    std::uint8_t* e = &h[10];
    // Writes the entry at e and steps to the next, so the order of the calls is the order in the
    // file.
    const auto entry = [&](std::uint16_t tag, std::uint16_t type, std::uint32_t count, std::uint32_t value) {
        o.put16(e, tag);
        o.put16(e + 2, type);
        o.put32(e + 4, count);
        // A single SHORT sits in the first two bytes; anything else (an offset included) is 32-bit.
        if (type == kShort && count == 1)
            o.put16(e + 8, value);
        else
            o.put32(e + 8, value);
        e += 12;
    };
    const auto width = b.width, height = b.height;
    // SHORT keeps the historical bytes; only images beyond its range need LONG.
    const auto sizeType = [](std::uint32_t v) { return v > 0xFFFF ? kLong : kShort; };
    const std::uint32_t samples = b.samples;
    // parseHeader takes the sample count back from this value, so the pairs 1 and 1, 3 and 2, 4
    // and 5 must stay the same in both places.
    const std::uint32_t photometric = samples == 1 ? 1 : samples == 3 ? 2 : samples == 4 ? 5 : 0;
    // Ascending tags, as TIFF readers expect of a directory.
    entry(254, kLong, 1, 0);
    entry(256, sizeType(width), 1, width);
    entry(257, sizeType(height), 1, height);
    // One depth fits into the entry itself. Three or four SHORTs take 6 or 8 bytes, more than the
    // 4-byte value field holds, so the entry carries their offset.
    if (samples == 1)
        entry(258, kShort, 1, b.depth);
    else
        entry(258, kShort, samples, kBitsOffset);
    entry(259, kShort, 1, 1);
    entry(262, kShort, 1, photometric);
    entry(273, kLong, 1, kTiffPixelOffset);
    entry(277, kShort, 1, samples);
    // Rows per strip equals the height: the whole image is one strip.
    entry(278, kLong, 1, height);
    entry(279, kLong, 1, strip);
    entry(282, kRational, 1, kXResolutionOffset);
    entry(283, kRational, 1, kYResolutionOffset);
    entry(296, kShort, 1, 2);
    o.put32(e, 0);  // no next directory
    // All four slots are filled whatever the sample count; the count in entry 258 tells readers
    // how many apply.
    for (int i = 0; i < 4; ++i) o.put16(&h[kBitsOffset + 2 * i], b.depth);
    // Resolutions are whole numbers over 1, so 300 is stored as 300/1, per inch by entry 296.
    o.put32(&h[kXResolutionOffset], static_cast<std::uint32_t>(b.resolutionX));
    o.put32(&h[kXResolutionOffset + 4], 1);
    o.put32(&h[kYResolutionOffset], static_cast<std::uint32_t>(b.resolutionY));
    o.put32(&h[kYResolutionOffset + 4], 1);
}

void buildHeader(Header& h, const smBITMAP_5& b, bool big, std::uint32_t strip) {
    const TiffHeaderInfo info{static_cast<std::uint32_t>(b.width),       static_cast<std::uint32_t>(b.height),
                              static_cast<std::uint32_t>(b.samples),     static_cast<std::uint32_t>(b.depth),
                              static_cast<std::int32_t>(b.resolution_x), static_cast<std::int32_t>(b.resolution_y)};
    buildHeaderAt(h.data(), info, big, strip);
}

// What the directory says about the image.
struct TiffImage {
    // Zero stands for a field the directory has not stated; parseHeader refuses an image that
    // still has one at the end.
    std::uint64_t width = 0, height = 0, samples = 0, depth = 0;
    std::int32_t resolutionX = 0, resolutionY = 0;
    bool invert = false;
};

// Reads the directory at byte 8; everything it refers to must lie inside the header.
std::int32_t parseHeader(const Header& h, bool& big, TiffImage& img) {
    if (h[0] == 'I' && h[1] == 'I')
        big = false;
    else if (h[0] == 'M' && h[1] == 'M')
        big = true;
    else
        return kSmErrFormat;
    const Order o{big};
    if (o.get16(&h[2]) != 42) return kSmErrFormat;
    const std::uint32_t count = o.get16(&h[kDirectoryOffset]);
    // At most 20 entries fit: 10 + 12 * 20 = 250, while 21 would end at 262. The count is a 16-bit
    // number, so the sum cannot wrap.
    if (kDirectoryOffset + 2 + 12 * count > kTiffPixelOffset) return kSmErrFormat;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint8_t* e = &h[kDirectoryOffset + 2 + 12 * i];
        const std::uint32_t tag = o.get16(e), type = o.get16(e + 2), n = o.get32(e + 4);
        const std::uint32_t offset = o.get32(e + 8);
        // A SHORT sits in the first two bytes of the field. In an "MM" file the value 3 is 00 03
        // 00 00, which read as 32 bits would be 0x30000.
        const std::uint32_t value = type == kLong ? offset : o.get16(e + 8);
        switch (tag) {
        case 254:
            if (value != 0) return kSmErrFormat;
            break;
        case 256:
        case 257:
            if (type != kShort && type != kLong) return kSmErrFormat;
            (tag == 256 ? img.width : img.height) = value;
            break;
        case 258:
            if (n == 1) {
                img.depth = value;
            } else if (n == 3 || n == 4) {
                // Comparing the offset alone avoids a sum that could wrap: for n = 3 the last
                // allowed offset is 250, reading bytes 250 to 255.
                if (offset > kTiffPixelOffset - 2 * n) return kSmErrFormat;
                img.depth = o.get16(&h[offset]);
                // A store has a single depth, so samples of mixed depths cannot be represented.
                for (std::uint32_t k = 1; k < n; ++k)
                    if (o.get16(&h[offset + 2 * k]) != img.depth) return kSmErrFormat;
            } else {
                return kSmErrFormat;
            }
            break;
        case 259:
            if (value != 1) return kSmErrFormat;
            break;
        // The sample count comes from here, not from entry 277. Value 0 means that white is zero;
        // the rows are then inverted on loading, so the store holds them as for value 1.
        case 262:
            switch (value) {
            case 0:
                img.samples = 1;
                img.invert = true;
                break;
            case 1:
                img.samples = 1;
                img.invert = false;
                break;
            case 2:
                img.samples = 3;
                img.invert = false;
                break;
            case 5:
                img.samples = 4;
                img.invert = false;
                break;
            default: return kSmErrFormat;
            }
            break;
        case 282:
        case 283: {
            if (offset > kTiffPixelOffset - 8) return kSmErrFormat;
            const std::uint32_t num = o.get32(&h[offset]), den = o.get32(&h[offset + 4]);
            // Refused before the division below, which drops any fraction: 3001/10 becomes 300.
            if (den == 0) return kSmErrFormat;
            (tag == 282 ? img.resolutionX : img.resolutionY) = static_cast<std::int32_t>(num / den);
            break;
        }
        case 296:
            if (value != 2) return kSmErrFormat;
            break;
        default: break;  // 273, 278, 279 and the rest are implied by the fixed layout
        }
    }
    // The writer always states the size and the sample layout; the store's fields are 32-bit and its
    // size must be representable.
    constexpr auto kMax = static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max());
    if (img.width == 0 || img.height == 0 || img.samples == 0 || img.depth == 0) return kSmErrFormat;
    // Keeps the later casts to 32-bit signed fields exact.
    if (img.width > kMax || img.height > kMax || img.depth > kMax) return kSmErrFormat;
    std::uint64_t bits = 0;
    // Every factor is at least 1 here, so this bound also covers width * depth, which LoadTiff
    // multiplies without a check of its own.
    if (__builtin_mul_overflow(img.width, img.height, &bits) || __builtin_mul_overflow(bits, img.samples, &bits) ||
        __builtin_mul_overflow(bits, img.depth, &bits) ||
        bits > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
        return kSmErrFormat;
    return 0;
}

// Rows that need a copy (swapped, inverted, read from a file store) are written in runs of about
// this many bytes: few system calls, little memory (runs of 64 KB left a byte-swapped page slower
// than one write of the whole strip). A memory store's rows need no copy and go out in runs of up
// to kDirectRunBytes straight from the store.
constexpr std::uint64_t kWriteRunBytes = 256 * 1024;
constexpr std::uint64_t kDirectRunBytes = 8 * 1024 * 1024;

// The pixel rows of a bitmap in file order, one run of whole rows per write.
class RowWriter {
public:
    RowWriter(smBITMAP_5& bitmap, bool invert, bool swap)
        : bitmap_(bitmap), invert_(invert), swap_(swap), row_(bitmap.lineBytesNB),
          runRows_(std::max<std::uint64_t>(
              1, (direct() ? kDirectRunBytes : kWriteRunBytes) / std::max<std::uint64_t>(row_, 1))) {}

    // A memory store whose rows lie back to back with nothing to change is written in place.
    bool direct() const { return bitmap_.fp == 0 && !invert_ && !swap_ && bitmap_.lineBytes == row_; }

    // Must succeed before writeAll, since gather fills this buffer. Rows written in place need
    // none.
    std::int32_t allocate() {
        if (direct()) return 0;
        run_ = SmAllocate(runRows_ * row_);
        return run_ ? 0 : kSmErrMemory;
    }

    std::int32_t writeAll(int fd) {
        const auto height = static_cast<std::uint64_t>(bitmap_.height);
        for (std::uint64_t y = 0; y < height;) {
            // The last run takes what is left. Rows of 6006 bytes that need a copy go 43 to a run,
            // so 400 of them make nine full runs and one of 13.
            const std::uint64_t rows = std::min(runRows_, height - y);
            const std::uint8_t* data = direct() ? takeInPlace(rows) : gather(rows);
            if (smWriteAll(fd, data, rows * row_) != 0) return kSmErrWrite;
            y += rows;
        }
        return 0;
    }

private:
    // Returns a pointer into the store itself and moves the read cursor past the run. This holds
    // only while direct() does, as rows must follow each other without padding.
    const std::uint8_t* takeInPlace(std::uint64_t rows) {
        const std::uint8_t* first = bitmap_.readPoint;
        bitmap_.readPoint += rows * bitmap_.lineBytes;
        return first;
    }

    // Packs the next rows into run_, leaving out their padding. The result is overwritten by the
    // next call, so it must be written out first.
    const std::uint8_t* gather(std::uint64_t rows) {
        std::uint8_t* to = run_.get();
        for (std::uint64_t i = 0; i < rows; ++i, to += row_) {
            const std::uint8_t* line;
            if (bitmap_.fp != 0) {
                line = bitmap_.ReadNext();
            } else {
                line = bitmap_.readPoint;
                bitmap_.readPoint += bitmap_.lineBytes;
            }
            if (swap_)
                swapCopy16(to, line, row_);
            else
                std::memcpy(to, line, row_);
        }
        // Inversion works on single bytes, so it gives the same result after the swap as before
        // it.
        if (invert_) invertBytes(run_.get(), rows * row_);
        return run_.get();
    }

    smBITMAP_5& bitmap_;
    bool invert_, swap_;
    std::uint64_t row_, runRows_;
    SmBlock run_;
};

// The size check, the check for an empty store and the allocation all come before open: with
// O_TRUNC, opening already discards the old file, so a refusal up to there leaves it untouched.
std::int32_t saveTiff(const std::string& path, int openFlags, smBITMAP_5& bitmap, std::int32_t order,
                      std::int32_t invert) {
    const std::uint64_t strip = TiffStripBytes(bitmap.width, bitmap.height, bitmap.samples, bitmap.depth);
    if (strip > std::numeric_limits<std::uint32_t>::max()) return kSmErrMemory;
    if (bitmap.fp == 0 && !bitmap.image) return kSmErrRead;  // nothing to write from
    // RowWriter advances the cursor from wherever it stands, so it has to be put back to the start
    // first.
    bitmap.Reset();

    const bool big = order != 0;
    const bool swap = TiffSwapsSamples(bitmap.depth, big);
    // The invert flag has no effect on stores with several samples.
    const bool inv = invert != 0 && bitmap.samples == 1;
    RowWriter rows(bitmap, inv, swap);
    if (const std::int32_t r = rows.allocate(); r != 0) return r;
    Header header;
    buildHeader(header, bitmap, big, static_cast<std::uint32_t>(strip));

    const Descriptor fd(::open(path.c_str(), openFlags, 0600));
    if (fd.get() < 0) return kSmErrOpen;
    if (smWriteAll(fd.get(), header.data(), header.size()) != 0) return kSmErrWrite;
    if (const std::int32_t r = rows.writeAll(fd.get()); r != 0) return r;
    // A file-backed store that could not be read must not pass as a saved image.
    return bitmap.error;
}

}  // namespace

std::uint64_t TiffStripBytes(std::int32_t width, std::int32_t height, std::int32_t samples, std::int32_t depth) {
    // Widened before multiplying: 70000 x 70000 at 16 bits is 9,800,000,000 bytes, past 32 bits.
    const auto s = static_cast<std::uint64_t>(samples), h = static_cast<std::uint64_t>(height),
               w = static_cast<std::uint64_t>(width);
    switch (depth) {
    case 8: return s * h * w;
    case 16: return s * h * w * 2;
    // Each sample's row is rounded up to whole bytes by itself: 37 pixels take 5 bytes, and three
    // samples 15. LoadTiff computes its line size the same way.
    case 1: return s * h * ((w + 7) / 8);
    default: return 0;
    }
}

bool TiffSwapsSamples(std::int32_t depth, bool bigEndian) { return depth == 16 && bigEndian != machineIsBigEndian(); }

void BuildTiffHeader(std::uint8_t* header, const TiffHeaderInfo& info, bool bigEndian, std::uint32_t stripBytes) {
    // A null header is ignored; otherwise all kTiffPixelOffset bytes are overwritten.
    if (header) buildHeaderAt(header, info, bigEndian, stripBytes);
}

std::int32_t SaveTiff(const std::string& path, smBITMAP_5& bitmap, std::int32_t order, std::int32_t invert) {
    // Truncated, so that an old longer file keeps no stale tail.
    return saveTiff(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, bitmap, order, invert);
}

std::int32_t SaveTiffToNewFile(const std::string& path, smBITMAP_5& bitmap, std::int32_t order, std::int32_t invert) {
    // O_EXCL makes open fail when the name is taken, which the caller sees as kSmErrOpen.
    return saveTiff(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, bitmap, order, invert);
}

std::int32_t LoadTiff(const std::string& path, std::unique_ptr<smBITMAP_5>& out, std::string_view file) {
    out.reset();
    const Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) return kSmErrOpen;
    Header header;
    const std::int64_t got = smReadAll(fd.get(), header.data(), header.size());
    // A failed read and a file too short for a header are told apart.
    if (got < 0) return kSmErrRead;
    if (got < static_cast<std::int64_t>(header.size())) return kSmErrFormat;
    bool big = false;
    TiffImage img;
    if (const std::int32_t r = parseHeader(header, big, img); r != 0) return r;
    // The directory is only a claim: a page the file cannot hold is refused before anything is
    // allocated for it (a few hundred bytes must not ask for gigabytes).
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) return kSmErrRead;
    std::uint64_t line = 0, pixels = 0;
    // Needs no guard on width * depth, which parseHeader has bounded; the products with samples
    // and height are checked again here.
    if (__builtin_mul_overflow((img.width * img.depth + 7) / 8, img.samples, &line) ||
        __builtin_mul_overflow(line, img.height, &pixels) || st.st_size < 0 ||
        static_cast<std::uint64_t>(st.st_size) < kTiffPixelOffset ||
        pixels > static_cast<std::uint64_t>(st.st_size) - kTiffPixelOffset)
        return kSmErrRead;

    auto bitmap = std::make_unique<smBITMAP_5>();
    if (bitmap->CreateSMBitmap(0, 1, static_cast<std::int32_t>(img.width), static_cast<std::int32_t>(img.height),
                               static_cast<std::int32_t>(img.samples), static_cast<std::int32_t>(img.depth),
                               img.resolutionX, img.resolutionY, file) != 0)
        return kSmErrMemory;
    const bool swap = img.depth == 16 && big != machineIsBigEndian();
    // The file's rows are unpadded. Boundary 1 above is what lets a whole store line be read as
    // one file row.
    const std::uint64_t n = bitmap->lineBytes;
    for (std::int32_t y = 0; y < bitmap->height; ++y) {
        std::uint8_t* line;
        if (bitmap->fp != 0) {
            line = bitmap->WriteNext();
        } else {
            line = bitmap->writePoint;
            bitmap->writePoint += n;
        }
        // The size was checked above, but the file can still shrink meanwhile, so a short read is
        // an error here too.
        if (smReadAll(fd.get(), line, n) != static_cast<std::int64_t>(n)) return kSmErrRead;
        if (img.invert) invertBytes(line, n);
        if (swap) swap16(line, n);
    }
    // Row calls are not checked one by one; a store's error is looked at once, before out receives
    // the bitmap.
    if (bitmap->error != 0) return bitmap->error;
    out = std::move(bitmap);
    return 0;
}
