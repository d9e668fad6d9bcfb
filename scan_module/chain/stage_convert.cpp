// Conversions: 16 to 8 bits, colour to gray, and the black-and-white threshold.
#include <new>

#include "scan_module/chain/stage_filters.h"
#include "scan_module/session/error_decode.h"

namespace {

// Gives null instead of throwing when memory runs out; the initialisers turn that into
// kSMErrorNoMemory.
template <typename Work>
std::unique_ptr<Work> newWork() {
    return std::unique_ptr<Work>(new (std::nothrow) Work);
}

// A negative size counts as 0. Cast directly to the unsigned type it would become a huge loop
// bound.
std::size_t count(std::int32_t n) { return n > 0 ? static_cast<std::size_t>(n) : 0; }

// The weights add up to 10, so white stays white: in 16 bits 10 × 65535 = 655350, which fits the
// 32-bit sum, and a tenth of it is 65535 again. The pixel 10, 20, 30 gives (30 + 120 + 30) / 10 =
// 18.
template <typename Sample>
void toGray(const SMRgbToGrayWork& w, Sample* p) {
    const std::size_t pixels = count(w.width);
    for (std::size_t i = 0; i < pixels; ++i) {
        // All three samples are read before anything is written, because the gray may land on one
        // of them.
        const std::uint32_t r = p[3 * i], g = p[3 * i + 1], b = p[3 * i + 2];
        const auto gray = static_cast<Sample>(w.greenOnly ? g : (3u * r + 6u * g + b) / 10u);
        if (w.outSamples == 1) {
            // Sample i never lies behind the pixel just read at 3i, so packing in place destroys
            // no unread input.
            p[i] = gray;
        } else {
            p[3 * i] = p[3 * i + 1] = p[3 * i + 2] = gray;
        }
    }
}

// One bit per pixel from sample i, most significant bit first; the last byte is written after the
// last pixel even when it holds no bit. Eight pixels make a byte without a branch (random lines
// defeat branch prediction); byte k is written after samples 8k to 8k + 7 were read.
template <typename Sample>
void pack(const Sample* in, std::uint8_t* out, std::size_t pixels, std::int32_t threshold) {
    // The sample is widened to a signed 32-bit value, so 16-bit samples compare as 0 to 65535. A
    // sample equal to the threshold gives 0.
    auto bit = [threshold](Sample v, unsigned shift) {
        return static_cast<unsigned>(std::int32_t{v} > threshold) << shift;
    };
    const std::size_t full = pixels / 8;
    for (std::size_t k = 0; k < full; ++k) {
        const Sample* p = in + 8 * k;
        out[k] = static_cast<std::uint8_t>(bit(p[0], 7) | bit(p[1], 6) | bit(p[2], 5) | bit(p[3], 4) | bit(p[4], 3) |
                                           bit(p[5], 2) | bit(p[6], 1) | bit(p[7], 0));
    }
    // The remaining 0 to 7 pixels fill from the top bit down. With 10 pixels, samples 8 and 9 go
    // to bits 7 and 6, and the unused low bits stay 0.
    unsigned last = 0;
    for (std::size_t i = 8 * full; i < pixels; ++i) last |= bit(in[i], static_cast<unsigned>(7 - (i & 7)));
    // The output therefore takes pixels / 8 + 1 bytes: 2 for 10 pixels, 3 for 16.
    out[full] = static_cast<std::uint8_t>(last);
}

}  // namespace

// ---- conv16to8 ----

std::int32_t conv16to8_initialize(std::unique_ptr<SMConv16to8Work>& slot, std::int32_t width, std::int32_t height,
                                  std::int32_t samples) {
    slot.reset();
    auto w = newWork<SMConv16to8Work>();
    if (!w) return kSMErrorNoMemory;
    w->width = width;
    w->height = height;
    w->samples = samples;
    slot = std::move(w);
    return 0;
}

// Byte i is written after sample i (bytes 2i and 2i + 1) was read, so the line converts in place.
std::int32_t conv16to8_set_and_get_line(SMConv16to8Work* work, std::uint8_t* line) {
    const auto* in = reinterpret_cast<const std::uint16_t*>(line);
    const std::size_t n = count(work->width) * count(work->samples);
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint16_t v = in[i];
        // The low byte is cut off without rounding: 0x12ff gives 0x12.
        line[i] = static_cast<std::uint8_t>(v >> 8);
    }
    return 1;
}
void conv16to8_terminate(std::unique_ptr<SMConv16to8Work>& slot) { slot.reset(); }

// ---- rgbToGray ----

std::int32_t rgbToGray_initialize(std::unique_ptr<SMRgbToGrayWork>& slot, std::int32_t greenOnly, std::int32_t width,
                                  std::int32_t height, std::int32_t depth, std::int32_t outSamples) {
    slot.reset();
    auto w = newWork<SMRgbToGrayWork>();
    if (!w) return kSMErrorNoMemory;
    w->greenOnly = greenOnly;
    w->width = width;
    w->height = height;
    w->depth = depth;
    w->outSamples = outSamples;
    slot = std::move(w);
    return 0;
}

std::int32_t rgbToGray_set_and_get_line(SMRgbToGrayWork* work, std::uint8_t* line) {
    // Any depth other than 16 is handled as 8 bits.
    if (work->depth == 16) {
        toGray(*work, reinterpret_cast<std::uint16_t*>(line));
    } else {
        toGray(*work, line);
    }
    return 1;
}
void rgbToGray_terminate(std::unique_ptr<SMRgbToGrayWork>& slot) { slot.reset(); }

// ---- blackwhite ----

std::int32_t blackwhite_initialize(std::unique_ptr<SMBlackWhiteWork>& slot, std::int32_t width, std::int32_t height,
                                   std::int32_t samples, std::int32_t threshold, std::int32_t pack,
                                   std::int32_t depth) {
    slot.reset();
    auto w = newWork<SMBlackWhiteWork>();
    if (!w) return kSMErrorNoMemory;
    w->width = width;
    w->height = height;
    w->samples = samples;
    w->threshold = threshold;
    w->pack = pack;
    w->depth = depth;
    slot = std::move(w);
    return 0;
}

std::int32_t blackwhite_set_and_get_line(SMBlackWhiteWork* work, std::uint8_t* line) {
    const std::size_t pixels = count(work->width);
    const std::int32_t t = work->threshold;
    // Packing reads one sample per pixel and does not look at samples, so it expects gray lines.
    if (work->pack) {
        if (work->depth == 16) {
            // Here the threshold is on the 16-bit scale: at 0x8000 a sample of 0x8001 sets its bit
            // and 0x8000 does not.
            pack(reinterpret_cast<const std::uint16_t*>(line), line, pixels, static_cast<std::uint16_t>(t));
        } else {
            pack(line, line, pixels, t);
        }
        return 1;
    }
    if (work->depth == 16) {
        if (work->samples != 1) return 1;  // 16-bit colour lines stay as they are
        auto* p = reinterpret_cast<std::uint16_t*>(line);
        // Without packing the threshold is on the 8-bit scale and is raised to 16 bits: 128
        // becomes 0x8000. Multiplying as unsigned keeps the product clear of signed overflow.
        const auto t16 = static_cast<std::uint16_t>(static_cast<std::uint32_t>(t) * 256u);
        for (std::size_t i = 0; i < pixels; ++i) p[i] = p[i] > t16 ? 65535 : 0;
        return 1;
    }
    if (work->samples == 3) {
        // Red alone decides for the whole pixel, so the result is pure black or pure white, never
        // a colour.
        for (std::size_t i = 0; i < pixels; ++i, line += 3) {
            const std::uint8_t v = line[0] > t ? 255 : 0;
            line[0] = line[1] = line[2] = v;
        }
    } else {
        // For other sample counts each sample is compared on its own.
        const std::size_t n = pixels * count(work->samples);
        for (std::size_t i = 0; i < n; ++i) line[i] = line[i] > t ? 255 : 0;
    }
    return 1;
}
void blackwhite_terminate(std::unique_ptr<SMBlackWhiteWork>& slot) { slot.reset(); }
