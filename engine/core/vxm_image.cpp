/*
 * Converts pictures between RGB, YCC, luma and the 16-bit host form, copies them, and writes time
 * stamps to a debug log. The picture loops create the destination at the source's size and reach
 * lines through Row, so wide pitches and bottom-up layouts need no special code. YCC arithmetic
 * adds entries of the header's 20-bit fixed-point tables, and the single-pixel functions share it
 * with the loops. For the host conversions a kernel from rows does the start of each line, and the
 * code here finishes the rest in pairs and then singly.
 */
#include "engine/core/vxm_image.h"

#include <bit>
#include <chrono>
#include <cmath>
#include <cstring>

#include "engine/core/vxm_rows.h"

namespace vxm {

namespace {

// The per-pixel forms for the picture loops to inline.
inline VXMYcc YccOf(uint8_t r, uint8_t g, uint8_t b) {
    // The three weights add up to exactly 1 << 20, so y cannot pass 255 and needs no clamp. The
    // shift drops the fraction: pure red gives 76.24, stored as 76.
    const int32_t y = (YccYR[r] + YccYG[g] + YccYB[b]) >> 20;
    // b << 19 is half of b in 20-bit fixed point, and the two negative weights add up to exactly
    // minus one half. Grey therefore gives 128, and the extremes, -127.5 and 127.5, shift down to
    // -128 and 127, so the result fits a byte unclamped. The same holds for cr.
    const int32_t cb = (((static_cast<int32_t>(b) << 19) + YccCbG[g] + YccCbR[r]) >> 20) + 128;
    const int32_t cr = (((static_cast<int32_t>(r) << 19) + YccCrG[g] + YccCrB[b]) >> 20) + 128;
    return {static_cast<uint8_t>(y), static_cast<uint8_t>(cb), static_cast<uint8_t>(cr)};
}

inline uint8_t YOf(uint8_t r, uint8_t g, uint8_t b) {
    return static_cast<uint8_t>((YccYR[r] + YccYG[g] + YccYB[b]) >> 20);
}

uint8_t ClampByte(int32_t v) { return v <= 0 ? 0 : v >= 255 ? 255 : static_cast<uint8_t>(v); }

// The sRGB curve, mirrored for negative values.
double EncodeSRGB(double v) {
    constexpr double kInverseGamma = 0.4166666666666667;
    // pow of a negative base with a fractional exponent is NaN, so the curve is taken of -v and
    // negated. Colours outside sRGB do get here: pure Adobe green has a linear red of -0.3982.
    if (v < -0.0031308) return -1.055 * std::pow(-v, kInverseGamma) + 0.055;
    if (v > 0.0031308) return 1.055 * std::pow(v, kInverseGamma) - 0.055;
    return 12.92 * v;
}

// A null buffer is accepted only when the picture has no area. The conversions call this before
// Create, so a refused source leaves the destination as it was.
void CheckSource(const void* pixels, int32_t width, int32_t height) {
    if (!pixels && width > 0 && height > 0) Raise(kVXMBadArgument);
}

}  // namespace

VXMRgb YccToRgb(uint8_t y, uint8_t cb, uint8_t cr) {
    const int32_t yy = static_cast<int32_t>(y) << 20;
    // The sums can leave the byte range, hence the clamps. Pure red is stored as (76, 84, 255) and
    // returns as 254, 0, 0: blue comes to -2 before its clamp, and red loses one level to dropped
    // fractions.
    return {ClampByte((yy + YccRCr[cr]) >> 20), ClampByte((yy + YccGCb[cb] + YccGCr[cr]) >> 20),
            ClampByte((yy + YccBCb[cb]) >> 20)};
}

VXMYcc RgbToYcc(uint8_t r, uint8_t g, uint8_t b) { return YccOf(r, g, b); }

uint8_t RgbToY(uint8_t r, uint8_t g, uint8_t b) { return YOf(r, g, b); }

VXMRgbDouble ConvertAdobeRGBToSRGB(double r, double g, double b) {
    // The matrix below holds for linear light, so the 2.2 curve is undone first and the sRGB curve
    // applied last.
    const double lr = std::pow(r / 255.0, 2.2);
    const double lg = std::pow(g / 255.0, 2.2);
    const double lb = std::pow(b / 255.0, 2.2);
    const double sr = 1.3978 * lr - 0.3982 * lg - 0.0001 * lb;
    // These weights sum to 1.0004, so white comes out slightly above 255 in green; a caller that
    // stores bytes has to clamp.
    const double sg = 0.0004 * lr + 1.0 * lg;
    const double sb = 0.0001 * lr - 0.0429 * lg + 1.0427 * lb;
    return {EncodeSRGB(sr) * 255.0, EncodeSRGB(sg) * 255.0, EncodeSRGB(sb) * 255.0};
}

void ConvertRGBToYCC(const VXMImage_RGB24& source, VXMImage_RGB24& destination) {
    CheckSource(source.pixels, source.width, source.height);
    destination.Create(source.width, source.height);
    for (int32_t y = 0; y < source.height; ++y) {
        const uint8_t* in = source.Row(y);
        uint8_t* out = destination.Row(y);
        for (int32_t x = 0; x < source.width; ++x, in += 3, out += 3) {
            // The whole pixel is converted before out is written, so the loop also works when both
            // arguments are the same picture.
            const VXMYcc c = YccOf(in[0], in[1], in[2]);
            out[0] = c.y;
            out[1] = c.cb;
            out[2] = c.cr;
        }
    }
}

void ConvertYCCToRGB(const VXMImage_RGB24& source, VXMImage_RGB24& destination) {
    CheckSource(source.pixels, source.width, source.height);
    destination.Create(source.width, source.height);
    for (int32_t y = 0; y < source.height; ++y) {
        const uint8_t* in = source.Row(y);
        uint8_t* out = destination.Row(y);
        for (int32_t x = 0; x < source.width; ++x, in += 3, out += 3) {
            const VXMRgb c = YccToRgb(in[0], in[1], in[2]);
            out[0] = c.r;
            out[1] = c.g;
            out[2] = c.b;
        }
    }
}

void ConvertRGBToY(const VXMImage_RGB24& source, VXMImage_Y8& destination) {
    CheckSource(source.pixels, source.width, source.height);
    destination.Create(source.width, source.height);
    for (int32_t y = 0; y < source.height; ++y) {
        const uint8_t* in = source.Row(y);
        uint8_t* out = destination.Row(y);
        for (int32_t x = 0; x < source.width; ++x, in += 3) out[x] = YOf(in[0], in[1], in[2]);
    }
}

void ConvertHostToRGBA8(const VXMImage_sRAW8_8& source, VXMImage_sRGBA8_0& destination) {
    CheckSource(source.pixels, source.width, source.height);
    // A lent destination larger than the source keeps its size; only its top-left part is written.
    destination.Create(source.width, source.height);
    for (int32_t y = 0; y < source.height; ++y) {
        const uint16_t* in = source.Row(y);
        uint8_t* out = destination.Row(y);
        // x is the number of pixels the kernel has finished; the pointers then skip three samples
        // and four bytes for each.
        int32_t x = rows::HostToRGBA8(in, out, source.width);
        in += 3 * x;
        out += 4 * x;
        if constexpr (std::endian::native == std::endian::little) {
            // Two pixels a step as words; each destination pixel keeps its fourth byte.
            for (; x + 2 <= source.width; x += 2, in += 6, out += 8) {
                // s0 takes R0 G0 B0 R1 and s1 takes G1 B1, exactly the twelve bytes of two pixels,
                // so nothing is read past the line.
                uint64_t s0;
                uint32_t s1, d0, d1;
                std::memcpy(&s0, in, 8);
                std::memcpy(&s1, in + 4, 4);
                std::memcpy(&d0, out, 4);
                std::memcpy(&d1, out + 4, 4);
                // Each shift moves a sample's high byte to its place in the word: G0's sits in
                // bits 24 to 31 and goes to bits 8 to 15.
                d0 = (d0 & 0xFF000000u) |
                     static_cast<uint32_t>(((s0 >> 8) & 0xFFu) | ((s0 >> 16) & 0xFF00u) | ((s0 >> 24) & 0xFF0000u));
                d1 = (d1 & 0xFF000000u) | static_cast<uint32_t>(s0 >> 56) | (s1 & 0xFF00u) | ((s1 >> 8) & 0xFF0000u);
                std::memcpy(out, &d0, 4);
                std::memcpy(out + 4, &d1, 4);
            }
        }
        // Takes the odd last pixel, or on a big-endian machine all that the kernel left.
        for (; x < source.width; ++x, in += 3, out += 4) {
            out[0] = static_cast<uint8_t>(in[0] >> 8);
            out[1] = static_cast<uint8_t>(in[1] >> 8);
            out[2] = static_cast<uint8_t>(in[2] >> 8);
        }
    }
}

void ConvertHostToDIB8(const VXMImage_sRAW8_8& source, VXMImage_sDIB8_0& destination) {
    CheckSource(source.pixels, source.width, source.height);
    destination.Create(source.width, source.height);
    for (int32_t y = 0; y < source.height; ++y) {
        const uint16_t* in = source.Row(y);
        uint8_t* out = destination.Row(y);
        int32_t x = rows::HostToDIB8(in, out, source.width);
        in += 3 * x;
        out += 3 * x;
        if constexpr (std::endian::native == std::endian::little) {
            // Two pixels a step as words: the high bytes of R, G, B as B, G, R.
            for (; x + 2 <= source.width; x += 2, in += 6, out += 6) {
                uint64_t a;
                uint32_t b;
                std::memcpy(&a, in, 8);
                std::memcpy(&b, in + 4, 4);
                // Lowest byte first, o0 is B0 G0 R0 B1, and o1 below adds G1 R1. Storing four and
                // then two bytes keeps the write inside the two pixels and off the row padding.
                const uint32_t o0 = static_cast<uint32_t>((a >> 40) & 0xFFu) |
                                    static_cast<uint32_t>((a >> 16) & 0xFF00u) |
                                    static_cast<uint32_t>((a << 8) & 0xFF0000u) | ((b >> 24) << 24);
                const uint16_t o1 = static_cast<uint16_t>(((b >> 8) & 0xFFu) | ((a >> 48) & 0xFF00u));
                std::memcpy(out, &o0, 4);
                std::memcpy(out + 4, &o1, 2);
            }
        }
        for (; x < source.width; ++x, in += 3, out += 3) {
            out[0] = static_cast<uint8_t>(in[2] >> 8);
            out[1] = static_cast<uint8_t>(in[1] >> 8);
            out[2] = static_cast<uint8_t>(in[0] >> 8);
        }
    }
}

void CopyPicture(const VXMImage_sRAW8_8& source, VXMImage_sRAW8_8& destination) {
    // Without this, memcpy would be given overlapping ranges, which is undefined.
    if (&source == &destination) return;
    destination.Create(source.width, source.height);
    const size_t rowBytes = static_cast<size_t>(source.width) * 6;
    for (int32_t y = 0; y < source.height && rowBytes > 0; ++y)
        std::memcpy(destination.Row(y), source.Row(y), rowBytes);
}

void CopyImage(const VXMImage_RGB24& source, VXMImage_RGB24& destination) {
    // Compares buffers rather than objects, since two pictures can be lent the same memory.
    if (source.pixels == destination.pixels) return;
    CheckSource(source.pixels, source.width, source.height);
    destination.Create(source.width, source.height);
    // Row by row: a lent destination may have a wider pitch than the source.
    const size_t rowBytes = static_cast<size_t>(source.width) * 3;
    for (int32_t y = 0; y < source.height && rowBytes > 0; ++y)
        std::memcpy(destination.Row(y), source.Row(y), rowBytes);
}

uint32_t DebugClock() {
    // Microseconds of the monotonic clock, wrapping as the 32-bit stamps do: a difference of two
    // stamps is a step's time.
    const auto since = std::chrono::steady_clock::now().time_since_epoch();
    // Unsigned subtraction stays right across one wrap: 10 - 4294967290 gives 16. Steps longer
    // than about 71 minutes cannot be told apart from shorter ones.
    return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::microseconds>(since).count());
}

void LogTime(VXMDebug& debug, const char* label) {
    VXMDebugTime stamp{};
    stamp.time = DebugClock();
    // The stamp starts zeroed and the last byte is never copied over, so a long label is cut but
    // still terminated.
    if (label) std::strncpy(stamp.label, label, sizeof(stamp.label) - 1);
    debug.timeLog.Append(stamp);
}

}  // namespace vxm
