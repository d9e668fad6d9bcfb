/*
 * Turns TIFF, PNG and ICNS bytes into BitmapImageRep objects and writes such reps back out in the
 * same three formats. Reading starts in imageRepsWithData or imageRepsWithContentsOfFile, which
 * look at the leading bytes, pick a decoder and pass along a Messages sink for complaints. The
 * TIFF path runs through callbacks over a TiffMemory, then either copies rows directly or falls
 * back on libtiff's RGBA conversion; ICNS entries go through the PNG decoder. Decoders check sizes
 * with withinLimits before they allocate pixels, and a failure yields a null rep or an empty list.
 * The rep layout they share is interleaved samples with alpha last, unassociated, and 16-bit
 * values high byte first.
 */
#include "platform/ui/image_file.h"

#include <fcntl.h>
#include <png.h>
#include <sys/stat.h>
#include <tiffio.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/cf/bundle.h"

namespace ui {

namespace {

// What the decoders said about one file, one line each; null drops it.
struct Messages {
    // Borrowed from the caller, so the string must outlive this object and any TIFF handle opened
    // with it.
    std::string* out = nullptr;
    void add(const std::string& line) const {
        if (!out) return;
        if (!out->empty()) out->push_back('\n');
        out->append(line);
    }
};

// Sides are checked before the product, so the multiplication cannot overflow 64 bits: at most
// 65535 * 65535 times a few bytes. A result equal to the limit passes: 8192 x 8192 at 4 bytes is
// exactly 268435456 and is accepted, one more row is refused.
bool withinLimits(std::int64_t w, std::int64_t h, std::int64_t bytesPerPixel, const Messages& m) {
    if (w < 1 || h < 1 || w > kMaxImageSide || h > kMaxImageSide) {
        m.add("image of " + std::to_string(w) + "x" + std::to_string(h) + " pixels refused (sides 1 to " +
              std::to_string(kMaxImageSide) + ")");
        return false;
    }
    if (w * h * bytesPerPixel > kMaxDecodedBytes) {
        m.add("image of " + std::to_string(w) + "x" + std::to_string(h) + " pixels refused (" +
              std::to_string(w * h * bytesPerPixel) + " bytes decoded, at most " + std::to_string(kMaxDecodedBytes) +
              ")");
        return false;
    }
    return true;
}

inline void putBig16(std::uint8_t* p, unsigned v) {
    p[0] = static_cast<std::uint8_t>(v >> 8);
    p[1] = static_cast<std::uint8_t>(v);
}
inline unsigned getBig16(const std::uint8_t* p) { return (unsigned{p[0]} << 8) | p[1]; }

// Associated (premultiplied) alpha back to unassociated, as the rep keeps it.
void unpremultiply(BitmapImageRep& rep) {
    // Without alpha the last sample is a colour, and dividing by it would ruin the picture.
    if (!rep.hasAlpha()) return;
    const int spp = rep.samplesPerPixel(), bs = rep.bitsPerSample() / 8;
    const unsigned maxValue = bs == 2 ? 65535 : 255;
    std::uint8_t* data = rep.bitmapData();
    for (int y = 0; y < rep.pixelsHigh(); ++y) {
        std::uint8_t* p = data + static_cast<std::size_t>(y) * rep.bytesPerRow();
        for (int x = 0; x < rep.pixelsWide(); ++x, p += spp * bs) {
            auto get = [&](int s) { return bs == 2 ? getBig16(p + 2 * s) : unsigned{p[s]}; };
            auto put = [&](int s, unsigned v) {
                if (bs == 2)
                    putBig16(p + 2 * s, v);
                else
                    p[s] = static_cast<std::uint8_t>(v);
            };
            // Alpha is the last sample of the pixel. Opaque pixels are already right and are left
            // alone.
            const unsigned a = get(spp - 1);
            if (a == maxValue) continue;
            // Divides by alpha with rounding: in 8 bits, colour 64 at alpha 128 gives (64 * 255 +
            // 64) / 128 = 128. A colour larger than its alpha would exceed the range, so it is
            // capped: 200 at alpha 100 gives 510, stored as 255. Alpha 0 gives 0 and avoids the
            // division. In 16 bits the largest numerator, 65535 * 65535 + 32767, still fits 32
            // unsigned bits.
            for (int s = 0; s < spp - 1; ++s) put(s, a == 0 ? 0 : std::min(maxValue, (get(s) * maxValue + a / 2) / a));
        }
    }
}

// ---- TIFF ----

// A file for libtiff's client procedures: read from `input` in memory or from the open file `fd`
// (a page file is decoded without a copy of it in memory), or written into `output`.
struct TiffMemory {
    // The source is chosen by what is set: an fd of 0 or more wins, then `output`, then `input`.
    // None of the three is owned here. `pos` is the one file position shared by the read, write
    // and seek callbacks.
    std::span<const std::uint8_t> input;
    std::vector<std::uint8_t>* output = nullptr;
    std::uint64_t pos = 0;
    int fd = -1;
    std::uint64_t fileSize = 0;
    std::uint64_t size() const { return fd >= 0 ? fileSize : output ? output->size() : input.size(); }
    // Meaningful only when `fd` is negative; tiffRead handles the descriptor case before it gets
    // here.
    const std::uint8_t* data() const { return output ? output->data() : input.data(); }
};

tmsize_t tiffRead(thandle_t h, void* buf, tmsize_t n) {
    auto* m = static_cast<TiffMemory*>(h);
    // A position at or past the end reads nothing, which also keeps the subtraction on the next
    // line from wrapping.
    if (n < 0 || m->pos >= m->size()) return 0;
    const std::uint64_t count = std::min<std::uint64_t>(static_cast<std::uint64_t>(n), m->size() - m->pos);
    if (m->fd >= 0) {
        std::uint64_t done = 0;
        while (done < count) {
            // pread may deliver less than asked, so the loop continues from `done`. It takes an
            // explicit offset and leaves the descriptor's own position unused; `pos` is the only
            // one that counts. An error or early end returns the bytes obtained so far, and
            // libtiff sees the short count.
            const ssize_t got =
                ::pread(m->fd, static_cast<std::uint8_t*>(buf) + done, count - done, static_cast<off_t>(m->pos + done));
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) break;
            done += static_cast<std::uint64_t>(got);
        }
        m->pos += done;
        return static_cast<tmsize_t>(done);
    }
    std::memcpy(buf, m->data() + m->pos, count);
    m->pos += count;
    return static_cast<tmsize_t>(count);
}
tmsize_t tiffWrite(thandle_t h, void* buf, tmsize_t n) {
    auto* m = static_cast<TiffMemory*>(h);
    if (!m->output || n < 0) return -1;
    // libtiff goes back to patch offsets it wrote earlier, so a write may land inside existing
    // data. The buffer therefore grows only when the end moves past it and is never cut. The
    // ceiling is twice kMaxDecodedBytes, 512 MiB; beyond it -1 makes libtiff report a failed
    // write.
    const std::uint64_t end = m->pos + static_cast<std::uint64_t>(n);
    if (end > static_cast<std::uint64_t>(kMaxDecodedBytes) * 2) return -1;
    if (end > m->output->size()) m->output->resize(end);
    std::memcpy(m->output->data() + m->pos, buf, static_cast<std::size_t>(n));
    m->pos = end;
    return n;
}
toff_t tiffSeek(thandle_t h, toff_t off, int whence) {
    auto* m = static_cast<TiffMemory*>(h);
    std::uint64_t base = whence == SEEK_CUR ? m->pos : whence == SEEK_END ? m->size() : 0;
    // libtiff passes negative offsets as large unsigned values; wrap-around subtracts.
    const std::uint64_t target = base + off;
    // Reading may seek up to the end but not past it. Writing may go past it, within the same
    // ceiling as tiffWrite; the gap is filled with zeros when the next write resizes the vector.
    if (!m->output && target > m->size()) return static_cast<toff_t>(-1);
    if (m->output && target > static_cast<std::uint64_t>(kMaxDecodedBytes) * 2) return static_cast<toff_t>(-1);
    m->pos = target;
    return target;
}
// Nothing to close: the descriptor belongs to imageRepsWithContentsOfFile and the buffers to the
// callers.
int tiffClose(thandle_t) { return 0; }
toff_t tiffSize(thandle_t h) { return static_cast<TiffMemory*>(h)->size(); }
// Returning 0 says that mapping is unavailable, so libtiff goes through tiffRead instead.
int tiffMap(thandle_t, void**, toff_t*) { return 0; }
void tiffUnmap(thandle_t, void*, toff_t) {}

int tiffMessage(TIFF*, void* user, const char* module, const char* fmt, va_list ap) {
    char text[512];
    // Text longer than 511 characters is cut, never written past the buffer.
    std::vsnprintf(text, sizeof text, fmt, ap);
    // Serves errors and warnings alike, so a picture that decodes well can still leave lines in
    // the caller's string.
    static_cast<const Messages*>(user)->add(std::string("libtiff: ") + (module ? module : "") + (module ? ": " : "") +
                                            text);
    return 1;  // handled: the process-wide handlers (stderr) stay silent
}

struct TiffCloser {
    void operator()(TIFF* t) const { TIFFClose(t); }
};
using TiffPtr = std::unique_ptr<TIFF, TiffCloser>;

// The handle keeps the addresses of `memory` and `m`, so both must outlive the returned pointer;
// callers declare them before it. The options can be freed right after opening, as libtiff copies
// what it needs. A failed open gives a null pointer, which the deleter never sees.
TiffPtr openTiff(TiffMemory& memory, const char* mode, const Messages& m) {
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetErrorHandlerExtR(options, tiffMessage, const_cast<Messages*>(&m));
    TIFFOpenOptionsSetWarningHandlerExtR(options, tiffMessage, const_cast<Messages*>(&m));
    // Caps any single allocation by libtiff, so a corrupt tag cannot make it request a huge block.
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, static_cast<tmsize_t>(kMaxDecodedBytes));
    TIFF* t = TIFFClientOpenExt("image", mode, &memory, tiffRead, tiffWrite, tiffSeek, tiffClose, tiffSize, tiffMap,
                                tiffUnmap, options);
    TIFFOpenOptionsFree(options);
    return TiffPtr(t);
}

// The tags that decide how the pixels are read. The initial values stand for a one-bit gray image;
// decodeTiff overwrites them with what the file says or with libtiff's defaults.
struct TiffLayout {
    std::uint32_t width = 0, height = 0;
    std::uint16_t bps = 1, spp = 1, photometric = PHOTOMETRIC_MINISBLACK, planar = PLANARCONFIG_CONTIG;
    std::uint16_t orientation = ORIENTATION_TOPLEFT;
    bool alpha = false, associated = false;
};

// Whether the rows can be read as they are (else libtiff's RGBA reader converts them).
bool readableDirectly(TIFF* t, const TiffLayout& l) {
    // The row reader goes top to bottom over interleaved samples, so tiles, separate planes and
    // rotated or mirrored images go to the RGBA reader.
    if (TIFFIsTiled(t) || l.planar != PLANARCONFIG_CONTIG || l.orientation != ORIENTATION_TOPLEFT) return false;
    const int extra = l.alpha ? 1 : 0;
    switch (l.photometric) {
    case PHOTOMETRIC_MINISBLACK:
    case PHOTOMETRIC_MINISWHITE:
        // The sample count must match exactly: gray with alpha needs 2, RGB with alpha needs 4.
        // Gray below 8 bits is accepted only without alpha, because the unpacking loop in
        // readTiffRows handles one sample per pixel.
        if (l.spp != 1 + extra) return false;
        return l.bps == 8 || l.bps == 16 || (!l.alpha && (l.bps == 1 || l.bps == 2 || l.bps == 4));
    case PHOTOMETRIC_RGB: return l.spp == 3 + extra && (l.bps == 8 || l.bps == 16);
    case PHOTOMETRIC_PALETTE: return l.spp == 1 && (l.bps == 1 || l.bps == 2 || l.bps == 4 || l.bps == 8);
    default: return false;
    }
}

// Keeps the depth where it can: 16-bit samples stay 16-bit, everything else becomes 8-bit, and a
// palette index becomes three colour samples. It counts on readableDirectly having accepted the
// layout.
std::shared_ptr<BitmapImageRep> readTiffRows(TIFF* t, const TiffLayout& l, const Messages& m) {
    const bool palette = l.photometric == PHOTOMETRIC_PALETTE;
    const int outBps = l.bps == 16 ? 16 : 8;
    const int outSpp = palette ? 3 : l.spp;
    if (!withinLimits(l.width, l.height, outSpp * outBps / 8, m)) return nullptr;
    // Bytes the loops below will take from each row, rounded up: 5 pixels of 4 bits are 20 bits,
    // so 3 bytes. The row buffer has the size libtiff reports, and if that were smaller the loops
    // would read past its end.
    const std::int64_t packedRow = (std::int64_t{l.width} * l.spp * l.bps + 7) / 8;
    const std::int64_t scanline = TIFFScanlineSize64(t);
    if (scanline < packedRow) {
        m.add("TIFF rows of " + std::to_string(scanline) + " bytes, " + std::to_string(packedRow) + " needed");
        return nullptr;
    }
    std::uint16_t *red = nullptr, *green = nullptr, *blue = nullptr;
    bool wideMap = false;
    const unsigned entries = 1u << l.bps;
    if (palette) {
        // The three tables belong to libtiff and stay valid while `t` is open. Each has 2^bps
        // entries, so an index masked to the depth is always inside them.
        if (!TIFFGetField(t, TIFFTAG_COLORMAP, &red, &green, &blue)) {
            m.add("TIFF palette without a colour map");
            return nullptr;
        }
        // Some writers store 8-bit maps; a 16-bit one has a value above 255.
        for (unsigned i = 0; i < entries; ++i) wideMap = wideMap || red[i] > 255 || green[i] > 255 || blue[i] > 255;
    }
    auto rep = std::make_shared<BitmapImageRep>(l.width, l.height, outBps, outSpp, l.alpha);
    // The width was at least 1 above, so zero here means the rep did not take on the size and has
    // no pixels to write into.
    if (rep->pixelsWide() == 0) return nullptr;
    std::vector<std::uint8_t> row(static_cast<std::size_t>(scanline));
    std::uint8_t* data = rep->bitmapData();
    const bool invert = l.photometric == PHOTOMETRIC_MINISWHITE;
    // Largest value of one packed sample: 1, 3, 15 or 255 for 1, 2, 4 or 8 bits. It serves both as
    // the mask and as the divisor when gray is scaled.
    const unsigned maxSub = (1u << std::min<int>(l.bps, 8)) - 1;
    for (std::uint32_t y = 0; y < l.height; ++y) {
        // Rows are requested in ascending order, which compressed strips need. One unreadable row
        // discards the whole picture.
        if (TIFFReadScanline(t, row.data(), y, 0) < 0) return nullptr;
        std::uint8_t* out = data + static_cast<std::size_t>(y) * rep->bytesPerRow();
        if (l.bps == 16) {
            const std::size_t n = std::size_t{l.width} * l.spp;
            for (std::size_t i = 0; i < n; ++i) {
                // libtiff has already swapped the sample to the machine's byte order, while the
                // rep stores the high byte first. The memcpy avoids an unaligned 16-bit access.
                std::uint16_t v;
                std::memcpy(&v, row.data() + 2 * i, 2);
                // With gray and alpha interleaved, the even positions are gray; the alpha at odd
                // positions must not be inverted.
                if (invert && (l.spp == 1 || i % 2 == 0)) v = static_cast<std::uint16_t>(65535 - v);
                putBig16(out + 2 * i, v);
            }
        } else if (l.bps == 8 && !palette) {
            const std::size_t n = std::size_t{l.width} * l.spp;
            std::memcpy(out, row.data(), n);
            if (invert) {
                // Stepping by the sample count touches only the gray value and leaves any alpha as
                // it is.
                for (std::size_t i = 0; i < n; i += l.spp) out[i] = static_cast<std::uint8_t>(255 - out[i]);
            }
        } else {
            // 1, 2 or 4 bits (gray or palette) and 8-bit palettes: one index or level per pixel.
            for (std::uint32_t x = 0; x < l.width; ++x) {
                // Pixels are packed from the high bits down. With 2 bits and x = 5, the bit offset
                // is 10: byte 1, shift 8 - 2 - 2 = 4, so the second pair of bits in that byte.
                // With 8 bits the shift is 0 and the whole byte is the index.
                const std::uint64_t bit = std::uint64_t{x} * l.bps;
                const unsigned v = (row[bit / 8] >> (8 - l.bps - bit % 8)) & maxSub;
                if (palette) {
                    auto sample = [&](const std::uint16_t* map) {
                        // A 16-bit map keeps its high byte, so 65535 becomes 255. A map with no
                        // entry above 255 is taken as 8-bit and used unchanged, since shifting it
                        // would turn every colour black.
                        return static_cast<std::uint8_t>(wideMap ? map[v] >> 8 : map[v]);
                    };
                    out[3 * x] = sample(red);
                    out[3 * x + 1] = sample(green);
                    out[3 * x + 2] = sample(blue);
                } else {
                    // Stretches the level to the full range: 2 of 3 becomes 170, 7 of 15 becomes
                    // 119. Where zero means white the result is mirrored, so 170 becomes 85.
                    const unsigned level = v * 255 / maxSub;
                    out[x] = static_cast<std::uint8_t>(invert ? 255 - level : level);
                }
            }
        }
    }
    if (l.associated) unpremultiply(*rep);
    return rep;
}

// Fallback for layouts that readableDirectly refuses. libtiff converts them to 8-bit RGBA, so
// deeper samples lose precision here and the rep always has an alpha channel.
std::shared_ptr<BitmapImageRep> readTiffRgba(TIFF* t, const TiffLayout& l, const Messages& m) {
    char reason[1024] = {};
    if (!TIFFRGBAImageOK(t, reason)) {
        m.add(std::string("TIFF layout not readable: ") + reason);
        return nullptr;
    }
    if (!withinLimits(l.width, l.height, 4, m)) return nullptr;
    // One packed 32-bit pixel per element. The raster exists alongside the rep until return, so
    // peak memory is about twice the decoded size.
    std::vector<std::uint32_t> raster(std::size_t{l.width} * l.height);
    // Asks for the top row first, the order the rep uses; libtiff's plain RGBA call would put the
    // bottom row first.
    if (!TIFFReadRGBAImageOriented(t, l.width, l.height, raster.data(), ORIENTATION_TOPLEFT, 0)) return nullptr;
    auto rep = std::make_shared<BitmapImageRep>(l.width, l.height, 8, 4, true);
    if (rep->pixelsWide() == 0) return nullptr;
    std::uint8_t* data = rep->bitmapData();
    // The index runs straight through the picture, which relies on rep rows of exactly 4 * width
    // bytes. The TIFFGet macros take the channels out by value, so the machine's byte order does
    // not matter.
    for (std::size_t i = 0; i < raster.size(); ++i) {
        data[4 * i] = static_cast<std::uint8_t>(TIFFGetR(raster[i]));
        data[4 * i + 1] = static_cast<std::uint8_t>(TIFFGetG(raster[i]));
        data[4 * i + 2] = static_cast<std::uint8_t>(TIFFGetB(raster[i]));
        data[4 * i + 3] = static_cast<std::uint8_t>(TIFFGetA(raster[i]));
    }
    unpremultiply(*rep);  // the RGBA reader hands out associated alpha
    return rep;
}

// Reads the first image of the file only, since nothing moves on to another directory.
std::shared_ptr<BitmapImageRep> decodeTiff(TiffMemory& memory, const Messages& m) {
    TiffPtr t = openTiff(memory, "rm", m);
    if (!t) return nullptr;
    TiffLayout l;
    if (!TIFFGetField(t.get(), TIFFTAG_IMAGEWIDTH, &l.width) ||
        !TIFFGetField(t.get(), TIFFTAG_IMAGELENGTH, &l.height)) {
        m.add("TIFF without width or length");
        return nullptr;
    }
    // An early check at one byte per pixel, before the layout is known. The two readers repeat it
    // with the real sample size.
    if (!withinLimits(l.width, l.height, 1, m)) return nullptr;
    TIFFGetFieldDefaulted(t.get(), TIFFTAG_BITSPERSAMPLE, &l.bps);
    TIFFGetFieldDefaulted(t.get(), TIFFTAG_SAMPLESPERPIXEL, &l.spp);
    TIFFGetFieldDefaulted(t.get(), TIFFTAG_PLANARCONFIG, &l.planar);
    TIFFGetFieldDefaulted(t.get(), TIFFTAG_ORIENTATION, &l.orientation);
    // The tag has no default in libtiff, so when it is absent the sample count decides: 3 or more
    // means RGB, fewer means gray.
    if (!TIFFGetField(t.get(), TIFFTAG_PHOTOMETRIC, &l.photometric)) {
        l.photometric = l.spp >= 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK;
    }
    std::uint16_t extraCount = 0;
    std::uint16_t* extraTypes = nullptr;
    TIFFGetFieldDefaulted(t.get(), TIFFTAG_EXTRASAMPLES, &extraCount, &extraTypes);
    const int colours = l.photometric == PHOTOMETRIC_RGB ? 3 : 1;
    // An extra sample is alpha whatever its declared kind, as the viewers take it.
    l.alpha = extraCount == 1 && l.spp == colours + 1;
    // Only alpha declared as associated is divided out after reading; any other kind is taken as
    // unassociated already.
    l.associated = l.alpha && extraTypes && extraTypes[0] == EXTRASAMPLE_ASSOCALPHA;
    return readableDirectly(t.get(), l) ? readTiffRows(t.get(), l, m) : readTiffRgba(t.get(), l, m);
}

std::shared_ptr<BitmapImageRep> decodeTiff(std::span<const std::uint8_t> bytes, const Messages& m) {
    TiffMemory memory{bytes};
    return decodeTiff(memory, m);
}

// Accepts classic and BigTIFF headers in both byte orders. Four bytes are enough, which lets
// imageRepsWithContentsOfFile decide from a short read. memcmp is used because the marks contain
// zero bytes.
bool isTiff(std::span<const std::uint8_t> bytes) {
    return bytes.size() >= 4 &&
           (std::memcmp(bytes.data(), "II*\0", 4) == 0 || std::memcmp(bytes.data(), "MM\0*", 4) == 0 ||
            std::memcmp(bytes.data(), "II+\0", 4) == 0 || std::memcmp(bytes.data(), "MM\0+", 4) == 0);
}

// ---- PNG ----

constexpr std::array<std::uint8_t, 8> kPngSignature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

std::shared_ptr<BitmapImageRep> decodePng(std::span<const std::uint8_t> bytes, const Messages& m) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
        m.add(std::string("libpng: ") + image.message);
        png_image_free(&image);
        return nullptr;
    }
    // The format must be read before it is replaced below: at this point it still describes the
    // file.
    const bool colour = image.format & PNG_FORMAT_FLAG_COLOR, alpha = image.format & PNG_FORMAT_FLAG_ALPHA;
    const int spp = (colour ? 3 : 1) + (alpha ? 1 : 0);
    if (!withinLimits(image.width, image.height, spp, m)) {
        png_image_free(&image);
        return nullptr;
    }
    // Keeps only the colour and alpha flags. Dropping the others asks libpng for plain 8-bit
    // samples, with palettes expanded and 16-bit files reduced to 8 bits.
    image.format = (colour ? PNG_FORMAT_FLAG_COLOR : 0) | (alpha ? PNG_FORMAT_FLAG_ALPHA : 0);
    auto rep =
        std::make_shared<BitmapImageRep>(static_cast<int>(image.width), static_cast<int>(image.height), 8, spp, alpha);
    if (rep->pixelsWide() == 0) {
        png_image_free(&image);
        return nullptr;
    }
    // The background may be null because alpha, where the file has it, is kept and not blended
    // away. The stride comes from the rep, and with 8-bit samples libpng's unit for it equals one
    // byte. On success libpng releases its own read state.
    if (!png_image_finish_read(&image, nullptr, rep->bitmapData(), rep->bytesPerRow(), nullptr)) {
        m.add(std::string("libpng: ") + image.message);
        png_image_free(&image);
        return nullptr;
    }
    return rep;
}

bool isPng(std::span<const std::uint8_t> bytes) {
    return bytes.size() >= kPngSignature.size() &&
           std::equal(kPngSignature.begin(), kPngSignature.end(), bytes.begin());
}

// ---- ICNS ----

std::uint32_t big32(const std::uint8_t* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}
void appendBig32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

constexpr std::size_t kMaxIcnsEntries = 64;

// The caller has matched the first four bytes; the next four must equal the real size exactly, so
// a cut file or one with trailing bytes is refused. After that come entries of a four-byte type, a
// four-byte length that includes these 8 bytes, and the body. The type is not looked at: the
// body's signature decides.
std::vector<std::shared_ptr<BitmapImageRep>> decodeIcns(std::span<const std::uint8_t> bytes, const Messages& m) {
    std::vector<std::shared_ptr<BitmapImageRep>> reps;
    if (bytes.size() < 8 || big32(bytes.data() + 4) != bytes.size()) {
        m.add("ICNS of " + std::to_string(bytes.size()) + " bytes declares " +
              std::to_string(bytes.size() >= 8 ? big32(bytes.data() + 4) : 0));
        return {};
    }
    std::int64_t decoded = 0;
    std::size_t pos = 8, entries = 0;
    while (pos < bytes.size()) {
        if (bytes.size() - pos < 8 || ++entries > kMaxIcnsEntries) {
            m.add("ICNS entry at " + std::to_string(pos) + " cut short or one too many");
            return {};
        }
        const std::uint32_t length = big32(bytes.data() + pos + 4);
        // A length under 8 would make `length - 8` wrap, and 0 would keep the loop on the same
        // entry forever. Comparing with the bytes left, not adding to `pos`, avoids overflow.
        if (length < 8 || length > bytes.size() - pos) {
            m.add("ICNS entry at " + std::to_string(pos) + " of " + std::to_string(length) + " bytes, " +
                  std::to_string(bytes.size() - pos) + " left");
            return {};
        }
        const auto body = bytes.subspan(pos + 8, length - 8);
        // Only PNG entries are read; the older packed forms are skipped.
        if (isPng(body)) {
            auto rep = decodePng(body, m);
            // One bad PNG discards the entries already decoded as well.
            if (!rep) return {};
            // withinLimits bounds each entry alone; this sum bounds them together. It is checked
            // after decoding, so memory can exceed the limit by at most one entry before the list
            // is dropped.
            decoded += rep->byteCount();
            if (decoded > kMaxDecodedBytes) {
                m.add("ICNS entries decode to more than " + std::to_string(kMaxDecodedBytes) + " bytes");
                return {};
            }
            reps.push_back(std::move(rep));
        }
        pos += length;
    }
    if (reps.empty()) m.add("ICNS without PNG entries");
    return reps;
}

// The whole of the open file fd of size bytes; none when it is beyond what any picture may decode
// to, or shorter than its size.
std::optional<std::vector<std::uint8_t>> readWhole(int fd, std::uint64_t size) {
    // The ceiling is 256 + 16 = 272 MiB and is tested before the buffer is allocated.
    if (size > static_cast<std::uint64_t>(kMaxDecodedBytes) + (std::uint64_t{16} << 20)) return std::nullopt;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t got = ::pread(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
        if (got < 0 && errno == EINTR) continue;
        // Zero bytes before the end means the file shrank after its size was taken, which counts
        // as a failure. An empty file never enters the loop and gives an empty vector, not
        // nullopt.
        if (got <= 0) return std::nullopt;
        done += static_cast<std::size_t>(got);
    }
    return bytes;
}

}  // namespace

std::vector<std::shared_ptr<BitmapImageRep>> imageRepsWithData(std::span<const std::uint8_t> bytes,
                                                               std::string* messages) {
    const Messages m{messages};
    std::vector<std::shared_ptr<BitmapImageRep>> reps;
    if (isTiff(bytes)) {
        if (auto rep = decodeTiff(bytes, m)) reps.push_back(std::move(rep));
    } else if (isPng(bytes)) {
        if (auto rep = decodePng(bytes, m)) reps.push_back(std::move(rep));
    } else if (bytes.size() >= 4 && std::memcmp(bytes.data(), "icns", 4) == 0) {
        reps = decodeIcns(bytes, m);
    } else {
        m.add("not a TIFF, PNG or ICNS file");
    }
    // Orders by area, so 16, 512 and 32 pixel icons come out as 512, 32, 16; equal areas keep
    // their file order. The product is widened to 64 bits because 65535 * 65535 does not fit an
    // int.
    std::stable_sort(reps.begin(), reps.end(), [](const auto& a, const auto& b) {
        return std::int64_t{a->pixelsWide()} * a->pixelsHigh() > std::int64_t{b->pixelsWide()} * b->pixelsHigh();
    });
    return reps;
}

std::shared_ptr<BitmapImageRep> BitmapImageRep::imageRepWithData(std::span<const std::uint8_t> bytes) {
    auto reps = imageRepsWithData(bytes);
    // The list is sorted, so the front is the largest picture.
    return reps.empty() ? nullptr : reps.front();
}

std::vector<std::shared_ptr<BitmapImageRep>> imageRepsWithContentsOfFile(const std::string& path,
                                                                         std::string* messages) {
    const Messages m{messages};
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        m.add("cannot open " + path);
        return {};
    }
    struct stat st {};
    std::uint8_t head[4] = {};
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    // Files shorter than four bytes fail this read and take the readWhole path, where they end as
    // an unknown format. Non-regular files are not read at all, as their size says nothing about
    // their content.
    const bool tiff = regular && ::pread(fd, head, sizeof head, 0) == static_cast<ssize_t>(sizeof head) &&
                      isTiff(std::span<const std::uint8_t>(head, sizeof head));
    std::vector<std::shared_ptr<BitmapImageRep>> reps;
    if (tiff) {
        // Read from the file as libtiff asks: only the decoded samples are held, never the file.
        TiffMemory file;
        // The descriptor stays owned by this function. decodeTiff closes its TIFF handle before it
        // returns, so closing the file at the end is the last use.
        file.fd = fd;
        file.fileSize = static_cast<std::uint64_t>(st.st_size);
        if (auto rep = decodeTiff(file, m)) reps.push_back(std::move(rep));
    } else if (!regular) {
        m.add(path + " is not a regular file");
    } else if (auto bytes = readWhole(fd, static_cast<std::uint64_t>(st.st_size))) {
        reps = imageRepsWithData(*bytes, messages);
    } else {
        m.add("cannot read " + path);
    }
    ::close(fd);
    return reps;
}

// Never returns null: a file that fails to load gives an image with no representations. The second
// argument is ignored and decoder messages are dropped.
std::shared_ptr<Image> Image::initWithContentsOfFile(const std::string& path, bool) {
    auto image = std::make_shared<Image>();
    for (auto& rep : imageRepsWithContentsOfFile(path)) image->addRepresentation(std::move(rep));
    return image;
}

std::vector<std::uint8_t> encodeTIFF(const BitmapImageRep& rep, TiffCompression compression) {
    if (rep.pixelsWide() == 0) return {};
    std::vector<std::uint8_t> out;
    // `out`, `memory` and `quiet` are declared before the handle so that they are destroyed after
    // it; closing on an early return may still write through them.
    TiffMemory memory{{}, &out};
    const Messages quiet;
    TiffPtr t = openTiff(memory, "w", quiet);
    if (!t) return {};
    const int spp = rep.samplesPerPixel(), bps = rep.bitsPerSample();
    TIFFSetField(t.get(), TIFFTAG_IMAGEWIDTH, static_cast<std::uint32_t>(rep.pixelsWide()));
    TIFFSetField(t.get(), TIFFTAG_IMAGELENGTH, static_cast<std::uint32_t>(rep.pixelsHigh()));
    TIFFSetField(t.get(), TIFFTAG_BITSPERSAMPLE, static_cast<std::uint16_t>(bps));
    TIFFSetField(t.get(), TIFFTAG_SAMPLESPERPIXEL, static_cast<std::uint16_t>(spp));
    TIFFSetField(t.get(), TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(t.get(), TIFFTAG_PHOTOMETRIC, spp >= 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK);
    TIFFSetField(t.get(), TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    const int extra = spp == 2 || spp == 4 ? 1 : 0;
    if (extra) {
        // An extra sample without the rep's alpha flag is marked unspecified, yet decodeTiff will
        // read it back as alpha, since it looks only at the count.
        const std::uint16_t kind = rep.hasAlpha() ? EXTRASAMPLE_UNASSALPHA : EXTRASAMPLE_UNSPECIFIED;
        TIFFSetField(t.get(), TIFFTAG_EXTRASAMPLES, 1, &kind);
    }
    const std::uint16_t scheme = compression == TiffCompression::LZW        ? COMPRESSION_LZW
                                 : compression == TiffCompression::PackBits ? COMPRESSION_PACKBITS
                                 : compression == TiffCompression::Deflate  ? COMPRESSION_ADOBE_DEFLATE
                                                                            : COMPRESSION_NONE;
    TIFFSetField(t.get(), TIFFTAG_COMPRESSION, scheme);
    TIFFSetField(t.get(), TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    TIFFSetField(t.get(), TIFFTAG_XRESOLUTION, 72.0f);
    TIFFSetField(t.get(), TIFFTAG_YRESOLUTION, 72.0f);
    // The default strip size is computed from the row size, so width, depth, sample count and
    // planar layout must be set first.
    TIFFSetField(t.get(), TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(t.get(), 0));
    // Bytes of real samples in a row: 10 RGB pixels of 16 bits take 60. Rep rows are stepped by
    // bytesPerRow, so any padding there stays out of the file.
    const std::size_t rowBytes = std::size_t(rep.pixelsWide()) * spp * bps / 8;
    std::vector<std::uint8_t> row(rowBytes);
    for (int y = 0; y < rep.pixelsHigh(); ++y) {
        const std::uint8_t* src = rep.bitmapData() + static_cast<std::size_t>(y) * rep.bytesPerRow();
        if (bps == 16) {
            for (std::size_t i = 0; i < rowBytes; i += 2) {
                // The reverse of readTiffRows: libtiff expects 16-bit samples in the machine's
                // order and does any swapping for the file itself.
                const auto v = static_cast<std::uint16_t>(getBig16(src + i));
                std::memcpy(row.data() + i, &v, 2);
            }
        } else {
            std::memcpy(row.data(), src, rowBytes);
        }
        if (TIFFWriteScanline(t.get(), row.data(), static_cast<std::uint32_t>(y), 0) < 0) return {};
    }
    if (!TIFFWriteDirectory(t.get())) return {};
    // Closes the handle before `out` is returned, so that anything libtiff still writes on closing
    // is in the result.
    t.reset();
    return out;
}

std::vector<std::uint8_t> BitmapImageRep::TIFFRepresentation() const { return encodeTIFF(*this); }

std::vector<std::uint8_t> Image::TIFFRepresentation() const {
    // An image with no representation to offer gives an empty vector.
    const BitmapImageRep* rep = bestRepresentation();
    return rep ? rep->TIFFRepresentation() : std::vector<std::uint8_t>{};
}

std::vector<std::uint8_t> encodePNG(const BitmapImageRep& rep) {
    if (rep.pixelsWide() == 0) return {};
    const int spp = rep.samplesPerPixel(), bs = rep.bitsPerSample() / 8;
    std::vector<std::uint8_t> packed(std::size_t(rep.pixelsWide()) * rep.pixelsHigh() * spp);
    for (int y = 0; y < rep.pixelsHigh(); ++y) {
        const std::uint8_t* src = rep.bitmapData() + static_cast<std::size_t>(y) * rep.bytesPerRow();
        std::uint8_t* dst = packed.data() + std::size_t(y) * rep.pixelsWide() * spp;
        // Samples are stored high byte first, so the byte at `i * bs` is the high one: 0x12 0x34
        // becomes 0x12. With 8 bits the step is 1 and this is a plain copy.
        for (int i = 0; i < rep.pixelsWide() * spp; ++i) dst[i] = src[i * bs];  // 16-bit: the high byte
    }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(rep.pixelsWide());
    image.height = static_cast<png_uint_32>(rep.pixelsHigh());
    image.format = (spp >= 3 ? PNG_FORMAT_FLAG_COLOR : 0) | (spp == 2 || spp == 4 ? PNG_FORMAT_FLAG_ALPHA : 0);
    png_alloc_size_t size = 0;
    // The first call has no buffer and only reports the size needed; the second writes. A stride
    // of 0 tells libpng that rows follow each other without gaps, as `packed` is built.
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, packed.data(), 0, nullptr)) return {};
    std::vector<std::uint8_t> out(size);
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, packed.data(), 0, nullptr)) return {};
    out.resize(size);
    return out;
}

std::vector<std::uint8_t> encodeICNS(const std::vector<const BitmapImageRep*>& reps) {
    static constexpr std::pair<int, const char*> kTypes[] = {{16, "icp4"},  {32, "icp5"},  {64, "icp6"},  {128, "ic07"},
                                                             {256, "ic08"}, {512, "ic09"}, {1024, "ic10"}};
    // The last four bytes hold the place of the total length, which is known only after all
    // entries are appended.
    std::vector<std::uint8_t> out{'i', 'c', 'n', 's', 0, 0, 0, 0};
    for (const BitmapImageRep* rep : reps) {
        // Any unusable rep, including a null one, makes the whole result empty; none is skipped.
        // An empty list still gives a bare 8-byte header.
        if (!rep || rep->pixelsWide() != rep->pixelsHigh()) return {};
        const auto type = std::find_if(std::begin(kTypes), std::end(kTypes),
                                       [&](const auto& t) { return t.first == rep->pixelsWide(); });
        if (type == std::end(kTypes)) return {};
        const std::vector<std::uint8_t> png = encodePNG(*rep);
        if (png.empty()) return {};
        out.insert(out.end(), type->second, type->second + 4);
        // The stored length counts the entry's own 8-byte header, as decodeIcns expects: a
        // 300-byte PNG is entered as 308, and with that single entry the file total is 316.
        appendBig32(out, static_cast<std::uint32_t>(png.size() + 8));
        out.insert(out.end(), png.begin(), png.end());
    }
    const auto total = static_cast<std::uint32_t>(out.size());
    for (int i = 0; i < 4; ++i) out[4 + i] = static_cast<std::uint8_t>(total >> (24 - 8 * i));
    return out;
}

std::optional<std::string> pathForImageResource(const cf::Bundle& bundle, std::string_view name) {
    if (name.empty()) return std::nullopt;
    // The order sets the priority: an exact name wins, and a TIFF hides a PNG of the same name.
    for (const char* type : {"", "tiff", "tif", "png", "icns"}) {
        if (auto path = bundle.resourcePath(name, type)) return path;
    }
    return std::nullopt;
}

std::shared_ptr<Image> imageNamed(const cf::Bundle& bundle, std::string_view name) {
    const auto path = pathForImageResource(bundle, name);
    // Always gives an image, so callers need no null check; a name that isn't found looks the same
    // as a file that fails to decode.
    return path ? Image::initWithContentsOfFile(*path, true) : std::make_shared<Image>();
}

}  // namespace ui
