/*
 * Reduces a source area to a small linear preview, describes that preview for the document
 * analyser, and maps pixels through lookup tables in 16 format pairings. The preview path runs in
 * order: previewGeometry picks a power-of-two reduction, reducePreview averages blocks and
 * linearises them, and analyserImage describes the result, so all three must be given the same
 * geometry. applyTable is independent of that path: it picks a table and a kernel instance from
 * the record's format code. The only shared state is the set of gamma tables, which is built once
 * and then read.
 */
#include "filters/tone_colour/racs/racs_work.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <type_traits>
#include <vector>

namespace racs {

namespace {

constexpr std::size_t kTableEntries = 65536;
constexpr std::int32_t kFailed = -1;

struct Luts {
    std::vector<std::uint16_t> decode, encode, decode8;
    // The decode8 entries hold 8-bit values but are stored as 16-bit, so reduce can take either
    // linearising table through the same pointer type.
    Luts() : decode(kTableEntries), encode(kTableEntries), decode8(256) {
        for (std::size_t k = 0; k < kTableEntries; ++k) {
            const double x = static_cast<double>(k) / 65535.0;
            decode[k] = static_cast<std::uint16_t>(std::floor(65535.0 * std::pow(x, 2.2)));
            encode[k] = static_cast<std::uint16_t>(std::floor(65535.0 * std::pow(x, 1.0 / 2.2)));
        }
        // The 8-bit table rounds to nearest where the 16-bit ones truncate: entry 128 computes to
        // about 55.98 and becomes 56, while entry 10 computes to about 0.2 and becomes 0.
        for (std::size_t k = 0; k < 256; ++k)
            decode8[k] = static_cast<std::uint16_t>(std::floor(255.0 * std::pow(k / 255.0, 2.2) + 0.5));
    }
};

const Luts& luts() {
    // A function-local static is initialised exactly once even when several threads arrive
    // together, so callers need no lock.
    static const Luts tables;
    return tables;
}

}  // namespace

const std::uint16_t* GammaLUT_16to16_22() { return luts().decode.data(); }
const std::uint16_t* GammaLUT_16to16_1_22() { return luts().encode.data(); }
const std::uint16_t* GammaLUT_8to8_22() { return luts().decode8.data(); }

// Halves the smaller resolution while it is even and above 100, counting the halvings in shift.
// 600 goes 300, 150, 75 and gives shift 3; 400 stops at 100 with shift 2; an odd value stops at
// once. The shifts of width and height drop the pixels that do not fill a whole block, so a width
// of 2550 at shift 2 becomes 637.
PreviewGeometry previewGeometry(std::uint32_t resolutionX, std::uint32_t resolutionY, std::uint32_t areaWidth,
                                std::uint32_t areaHeight) {
    PreviewGeometry g;
    std::uint32_t r = resolutionX < resolutionY ? resolutionX : resolutionY;
    if (r > 149 && r % 2 == 0) r /= 2, ++g.shift;
    while (r > 100 && r % 2 == 0) r /= 2, ++g.shift;
    g.resolution = r;
    g.width = areaWidth >> g.shift;
    g.height = areaHeight >> g.shift;
    return g;
}

// Film codes get kinds that DocumentTypeRecognize answers as photographs without reading pixels.
// An unknown code returns before im is touched.
bool analyserImage(std::uint16_t sourceCode, std::uint16_t channels, std::uint16_t bits, const PreviewGeometry& g,
                   tagSTAD_IMAGE_INFO& im) {
    std::uint16_t kind = 0;
    switch (sourceCode) {
    case kRACSSourceFilm35: kind = 0x3200; break;
    case kRACSSourceFilmOther: kind = 0x3100; break;
    case kRACSSourceReflective: kind = 0x1080; break;
    case kRACSSourceFeeder: kind = 0x2000; break;
    default: return false;
    }
    const std::uint32_t margin = 15 * g.resolution / 75;  // a fifth of an inch
    im = tagSTAD_IMAGE_INFO{};
    im.kind = kind;
    im.samples = channels;
    im.bits = bits;
    // Order 1 makes the histogram pass read the second byte as the high one, which matches the
    // native 16-bit samples reduce stores on a little-endian host.
    im.byteOrder = 1;
    im.layout = 1;
    im.width = g.width;
    im.bytesPerLine = g.width * channels * (bits / 8);
    im.height = g.height;
    im.resolutionX = im.resolutionY = g.resolution;
    // The margin is dropped on an axis it would use up, so the subtractions below cannot wrap. At
    // resolution 75 the margin is 15: a width of 31 leaves an area of 1, and a width of 30 keeps
    // all 30.
    im.areaX = g.width > 2 * margin ? margin : 0;
    im.areaY = g.height > 2 * margin ? margin : 0;
    im.areaWidth = g.width - 2 * im.areaX;
    im.areaHeight = g.height - 2 * im.areaY;
    im.tableInputBits = im.tableOutputBits = 16;
    return true;
}

namespace {

// Copies bytes instead of casting the pointer, because a row may start at an address not aligned
// for 16-bit samples.
template <class Sample>
Sample load(const std::uint8_t* p) {
    Sample v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

template <class Sample>
void store(std::uint8_t* p, Sample v) {
    std::memcpy(p, &v, sizeof v);
}

template <class Sample>
void reduce(const std::uint8_t* source, std::uint32_t bpl, std::uint32_t x0, std::uint32_t y0, int channels,
            const PreviewGeometry& g, std::uint8_t* preview, const std::uint16_t* lut) {
    // A block has 2^s x 2^s pixels, so shifting its sum right by 2s gives the truncated mean: at s
    // = 2, 16 samples are summed and shifted by 4. The mean is taken on the encoded values and
    // only then looked up, which keeps the index within the sample's range.
    const std::uint32_t block = 1u << g.shift, shift = 2 * g.shift;
    const std::size_t rowSamples = std::size_t{g.width} * channels;
    std::vector<std::uint64_t> sums(rowSamples);
    for (std::uint32_t py = 0; py < g.height; ++py) {
        // The sums cover one preview row and must restart at zero for the next.
        std::fill(sums.begin(), sums.end(), 0);
        for (std::uint32_t dy = 0; dy < block; ++dy) {
            const std::uint8_t* line =
                source + std::uint64_t{y0 + py * block + dy} * bpl + std::uint64_t{x0} * channels * sizeof(Sample);
            for (std::uint32_t px = 0; px < g.width; ++px) {
                std::uint64_t* out = sums.data() + std::size_t{px} * channels;
                const std::uint8_t* p = line + std::size_t{px} * block * channels * sizeof(Sample);
                for (std::uint32_t dx = 0; dx < block; ++dx)
                    for (int c = 0; c < channels; ++c, p += sizeof(Sample)) out[c] += load<Sample>(p);
            }
        }
        std::uint8_t* out = preview + std::size_t{py} * rowSamples * sizeof(Sample);
        for (std::size_t i = 0; i < rowSamples; ++i)
            store<Sample>(out + i * sizeof(Sample), static_cast<Sample>(lut[sums[i] >> shift]));
    }
}

}  // namespace

void reducePreview(const std::uint8_t* source, std::uint32_t bytesPerLine, std::uint32_t x, std::uint32_t y,
                   int channels, int bits, const PreviewGeometry& g, std::uint8_t* preview) {
    if (bits == 8)
        reduce<std::uint8_t>(source, bytesPerLine, x, y, channels, g, preview, GammaLUT_8to8_22());
    else
        reduce<std::uint16_t>(source, bytesPerLine, x, y, channels, g, preview, GammaLUT_16to16_22());
}

namespace {

// ---- kernels ----

enum FormatCode : std::uint32_t {
    kGray8 = 0x11,
    kRgb8 = 0x12,
    kGray16 = 0x21,
    kRgb16 = 0x22,  // source parts; destination parts << 16
};

int channelsOf(std::uint32_t part) { return (part & 0xF) == 1 ? 1 : 3; }
int bitsOf(std::uint32_t part) { return (part & 0xF0) == 0x10 ? 8 : 16; }

// Walks the area with separate strides for source and destination. The weights 77, 151 and 28 add
// up to 256, so Shift 8 brings a gray sum back to the range of the table's entries. The largest
// sum, 256 x 65535, still fits 32 bits.
template <class In, class Out, int InCh, int OutCh, int Shift>
void kernel(const RACSWork& w, const std::uint8_t* src, std::uint8_t* dst, const void* table) {
    // RGB 16 to gray 8 weighs the 16-bit table's entries; every other kernel to 8 bits has 8-bit entries.
    using Entry = std::conditional_t<sizeof(Out) == 2 || (sizeof(In) == 2 && InCh == 3 && OutCh == 1), std::uint16_t,
                                     std::uint8_t>;
    const auto* T = static_cast<const Entry*>(table);
    const std::uint8_t* s = src + std::uint64_t{w.srcY} * w.srcBytesPerLine + std::uint64_t{w.srcX} * InCh * sizeof(In);
    std::uint8_t* d = dst + std::uint64_t{w.dstY} * w.dstBytesPerLine + std::uint64_t{w.dstX} * OutCh * sizeof(Out);
    for (std::uint32_t y = 0; y < w.areaHeight; ++y, s += w.srcBytesPerLine, d += w.dstBytesPerLine) {
        const std::uint8_t* sp = s;
        std::uint8_t* dp = d;
        for (std::uint32_t x = 0; x < w.areaWidth; ++x, sp += InCh * sizeof(In), dp += OutCh * sizeof(Out)) {
            if constexpr (InCh == 3 && OutCh == 1) {
                const std::uint32_t v = (77u * T[load<In>(sp)] + 151u * T[load<In>(sp + sizeof(In))] +
                                         28u * T[load<In>(sp + 2 * sizeof(In))]) >>
                                        Shift;
                store<Out>(dp, static_cast<Out>(v));
            } else if constexpr (InCh == 1 && OutCh == 3) {
                const Out v = static_cast<Out>(T[load<In>(sp)]);
                store<Out>(dp, v);
                store<Out>(dp + sizeof(Out), v);
                store<Out>(dp + 2 * sizeof(Out), v);
            } else {
                for (int c = 0; c < InCh; ++c)
                    store<Out>(dp + c * sizeof(Out), static_cast<Out>(T[load<In>(sp + c * sizeof(In))]));
            }
        }
    }
}

}  // namespace

std::int32_t applyTable(const RACSWork& w, const void* source, void* destination) {
    const std::uint32_t in = w.formatCode & 0xFF, out = (w.formatCode >> 16) & 0xFF;
    // In-place work needs equal pixel sizes: gray 8 to RGB 8 writes three bytes for each one read
    // and would overwrite source pixels before they are loaded.
    if (in != out && source == destination) return kFailed;
    const auto* s = static_cast<const std::uint8_t*>(source);
    auto* d = static_cast<std::uint8_t*>(destination);
    const void* table = nullptr;
    if (bitsOf(in) == 8)
        table = bitsOf(out) == 8 ? static_cast<const void*>(w.table8to8) : w.table8to16;
    else
        table = (bitsOf(out) == 16 || (channelsOf(in) == 3 && channelsOf(out) == 1))
                    ? static_cast<const void*>(w.table16to16)
                    : w.table16to8;
    if (!table) return kFailed;
    using u8 = std::uint8_t;
    using u16 = std::uint16_t;
    // The low byte names the source and bits 16 to 23 the destination, so 0x120021 is gray 16 to
    // RGB 8. The whole code is compared, so stray bits elsewhere end in the default.
    switch (w.formatCode) {
    case 0x110011: kernel<u8, u8, 1, 1, 0>(w, s, d, table); break;
    case 0x120011: kernel<u8, u8, 1, 3, 0>(w, s, d, table); break;
    case 0x210011: kernel<u8, u16, 1, 1, 0>(w, s, d, table); break;
    case 0x220011: kernel<u8, u16, 1, 3, 0>(w, s, d, table); break;
    case 0x110012: kernel<u8, u8, 3, 1, 8>(w, s, d, table); break;
    case 0x120012: kernel<u8, u8, 3, 3, 0>(w, s, d, table); break;
    case 0x210012: kernel<u8, u16, 3, 1, 8>(w, s, d, table); break;
    case 0x220012: kernel<u8, u16, 3, 3, 0>(w, s, d, table); break;
    case 0x110021: kernel<u16, u8, 1, 1, 0>(w, s, d, table); break;
    case 0x120021: kernel<u16, u8, 1, 3, 0>(w, s, d, table); break;
    case 0x210021: kernel<u16, u16, 1, 1, 0>(w, s, d, table); break;
    case 0x220021: kernel<u16, u16, 1, 3, 0>(w, s, d, table); break;
    // Shift 16 removes 8 bits for the weights and 8 more to go from 16-bit entries to an 8-bit
    // result: 256 x 65535 >> 16 is 255.
    case 0x110022: kernel<u16, u8, 3, 1, 16>(w, s, d, table); break;
    case 0x120022: kernel<u16, u8, 3, 3, 0>(w, s, d, table); break;
    case 0x210022: kernel<u16, u16, 3, 1, 8>(w, s, d, table); break;
    case 0x220022: kernel<u16, u16, 3, 3, 0>(w, s, d, table); break;
    default: return kFailed;
    }
    return 0;
}

}  // namespace racs
