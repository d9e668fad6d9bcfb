// The engine's pictures: one template whose arguments fix sample type, colour space, channels,
// fixed-point form, channel order, row direction and row alignment, with its typedef classes,
// and the per-pixel conversions the engine shares.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>

#include "engine/core/vxm_exception.h"
#include "engine/core/vxm_records.h"

namespace vxm {

enum VXMColorSpace : int { kSRGB = 0, kAdobeRGB = 2, kNoColorSpace = 99 };

template <class T, int ColorSpace, int Channels, int IntBits, int FracBits, int Order, int Direction, int RowAlign>
class VXMImage {
    static_assert(Direction == 1 || Direction == -1);
    static_assert(RowAlign == 1 || RowAlign == 4);

public:
    using Sample = T;
    static constexpr int kChannels = Channels;
    static constexpr int kColorSpace = ColorSpace;
    static constexpr int kDirection = Direction;
    static constexpr int kBytesPerPixel = Channels * static_cast<int>(sizeof(T));

    VXMImage() = default;
    VXMImage(const VXMImage&) = delete;
    VXMImage& operator=(const VXMImage&) = delete;
    virtual ~VXMImage() { Destroy(); }

    // The layout's pitch for a width: padded to RowAlign, negative for bottom-up rows.
    static int32_t PitchFor(int32_t w) {
        const int64_t bytes = static_cast<int64_t>(w) * kBytesPerPixel;
        const int64_t padded = (bytes + RowAlign - 1) / RowAlign * RowAlign;
        if (padded > std::numeric_limits<int32_t>::max()) Raise(kVXMBadArgument);
        return static_cast<int32_t>(Direction == 1 ? padded : -padded);
    }

    // An owned buffer of the size; a lent buffer stays, and a size beyond it is refused with 3.
    void Create(int32_t w, int32_t h) {
        if (w < 0 || h < 0) Raise(kVXMBadArgument);
        if (pixels && owned != 1) {
            if (w > width || h > height) Raise(kVXMBadArgument);
            return;
        }
        const int32_t pitch = PitchFor(w);
        const size_t bytes =
            static_cast<size_t>(pitch < 0 ? -static_cast<int64_t>(pitch) : pitch) * static_cast<size_t>(h);
        // An owned buffer of the same layout is kept: a picture remade for every photo of one
        // size costs no allocation.
        if (pixels && owned == 1 && w == width && h == height && pitch == bytesPerLine) return;
        FreeOwned();
        width = w;
        height = h;
        bytesPerLine = pitch;
        pixels = static_cast<T*>(CheckedAlloc(bytes));
        owned = pixels ? 1u : 0u;
    }

    // Wraps a caller's buffer of exactly |pitch| x h bytes; the caller frees it after the picture.
    void Lend(void* buffer, int32_t w, int32_t h) {
        if (!buffer || w < 0 || h < 0) Raise(kVXMBadArgument);
        FreeOwned();
        width = w;
        height = h;
        bytesPerLine = PitchFor(w);
        pixels = static_cast<T*>(buffer);
        owned = 0;
    }

    size_t BufferBytes() const {
        const int64_t pitch = bytesPerLine < 0 ? -static_cast<int64_t>(bytesPerLine) : bytesPerLine;
        return static_cast<size_t>(pitch) * static_cast<size_t>(height < 0 ? 0 : height);
    }

    // Row y counted from the top.
    T* Row(int32_t y) const {
        auto* base = reinterpret_cast<uint8_t*>(pixels);
        if (Direction == 1) return reinterpret_cast<T*>(base + static_cast<ptrdiff_t>(y) * bytesPerLine);
        return reinterpret_cast<T*>(base - static_cast<ptrdiff_t>(height - 1 - y) * bytesPerLine);
    }

    int32_t width = 0;
    int32_t height = 0;
    int32_t bytesPerLine = 0;
    T* pixels = nullptr;
    T* cursor = nullptr;
    uint32_t owned = 0;
    uint32_t reserved[2] = {0, 0};

private:
    void FreeOwned() noexcept {
        if (owned == 1) CheckedFree(pixels);
        pixels = nullptr;
        cursor = nullptr;
        owned = 0;
        reserved[0] = reserved[1] = 0;
    }
    void Destroy() noexcept {
        FreeOwned();
        width = height = bytesPerLine = 0;
    }
};

// Floating-point planes carry a debug object of their own.
template <class T, int ColorSpace, int Channels, int IntBits, int FracBits, int Order, int Direction, int RowAlign>
class VXMImageDbl {
public:
    using Sample = T;

    VXMImageDbl() = default;
    VXMImageDbl(const VXMImageDbl&) = delete;
    VXMImageDbl& operator=(const VXMImageDbl&) = delete;
    virtual ~VXMImageDbl() { FreeBuffer(); }

    void Create(int32_t w, int32_t h) {
        if (w < 0 || h < 0) Raise(kVXMBadArgument);
        const int64_t pitch = static_cast<int64_t>(w) * static_cast<int64_t>(sizeof(T)) * Channels;
        if (pitch > std::numeric_limits<int32_t>::max()) Raise(kVXMBadArgument);
        FreeBuffer();
        width = w;
        height = h;
        bytesPerLine = static_cast<int32_t>(pitch);
        pixels = static_cast<T*>(CheckedAlloc(static_cast<size_t>(pitch) * static_cast<size_t>(h)));
        owned = pixels ? 1u : 0u;
    }

    T* Row(int32_t y) const {
        return reinterpret_cast<T*>(reinterpret_cast<uint8_t*>(pixels) + static_cast<ptrdiff_t>(y) * bytesPerLine);
    }

    VXMDebug debug;
    int32_t width = 0;
    int32_t height = 0;
    int32_t bytesPerLine = 0;
    T* pixels = nullptr;
    T* cursor = nullptr;
    uint32_t owned = 0;
    uint32_t reserved[2] = {0, 0};

private:
    // A lent buffer is dropped, not freed.
    void FreeBuffer() noexcept {
        if (owned != 0) CheckedFree(pixels);
        pixels = nullptr;
        cursor = nullptr;
        owned = 0;
        width = height = bytesPerLine = 0;
        reserved[0] = reserved[1] = 0;
    }
};

// Template instances, object classes and leaf classes of every layout.
using VXMImage_sRGBA8_0 = VXMImage<unsigned char, 0, 4, 8, 0, 0, 1, 1>;
using VXMImage_aRGBA8_0 = VXMImage<unsigned char, 2, 4, 8, 0, 0, 1, 1>;
using VXMImage_sDIB8_0 = VXMImage<unsigned char, 0, 3, 8, 0, 1, -1, 4>;
using VXMImage_aDIB8_0 = VXMImage<unsigned char, 2, 3, 8, 0, 1, -1, 4>;
using VXMImage_sRAW8_8 = VXMImage<unsigned short, 0, 3, 8, 8, 0, 1, 1>;
using VXMImage_aRAW8_8 = VXMImage<unsigned short, 2, 3, 8, 8, 0, 1, 1>;
using VXMImage_RGB24 = VXMImage<unsigned char, 0, 3, 8, 0, 0, 1, 1>;
using VXMImage_Y8 = VXMImage<unsigned char, 99, 1, 8, 0, 2, 1, 1>;
using VXMImage_Y32 = VXMImage<unsigned int, 99, 1, 32, 0, 2, 1, 1>;
using VXMImage_Double = VXMImageDbl<double, 99, 1, 0, 0, 2, 1, 1>;
using VXMImage_Float = VXMImageDbl<float, 99, 1, 0, 0, 2, 1, 1>;

class VXMImageObjsRGBA8_0 : public VXMImage_sRGBA8_0 {};
class VXMImagesRGBA8_0 : public VXMImageObjsRGBA8_0 {};
class VXMImageObjaRGBA8_0 : public VXMImage_aRGBA8_0 {};
class VXMImageaRGBA8_0 : public VXMImageObjaRGBA8_0 {};
class VXMImageObjsDIB8_0 : public VXMImage_sDIB8_0 {};
class VXMImagesDIB8_0 : public VXMImageObjsDIB8_0 {};
class VXMImageObjaDIB8_0 : public VXMImage_aDIB8_0 {};
class VXMImageaDIB8_0 : public VXMImageObjaDIB8_0 {};
class VXMImageObjsRAW8_8 : public VXMImage_sRAW8_8 {};
class VXMImagesRAW8_8 : public VXMImageObjsRAW8_8 {};
class VXMImageObjaRAW8_8 : public VXMImage_aRAW8_8 {};
class VXMImageaRAW8_8 : public VXMImageObjaRAW8_8 {};
class VXMImageObjRGB24 : public VXMImage_RGB24 {};
class VXMImageRGB24 : public VXMImageObjRGB24 {};
class VXMImageObjYCC24 : public VXMImage_RGB24 {};
class VXMImageYCC24 : public VXMImageObjYCC24 {};
class VXMImageObjY8 : public VXMImage_Y8 {};
class VXMImageY8 : public VXMImageObjY8 {};
class VXMImageObjY32 : public VXMImage_Y32 {};
class VXMMatrixY32 : public VXMImageObjY32 {};
class VXMImageObjDouble : public VXMImage_Double {};
class VXMMatrixDouble : public VXMImageObjDouble {};
class VXMImageObjFloat : public VXMImage_Float {};
class VXMMatrixFloat : public VXMImageObjFloat {};
class VXMImageFloat : public VXMImageObjFloat {};

// The BT.601 (JFIF) products in 20-bit fixed point, computed at compile time.
namespace ycc {

constexpr int32_t Fixed20(double c) {
    const double scaled = c * 1048576.0;
    return static_cast<int32_t>(scaled < 0 ? scaled - 0.5 : scaled + 0.5);
}

using Table = std::array<int32_t, 256>;

constexpr Table Products(double c, int offset) {
    Table t{};
    for (int v = 0; v < 256; ++v) t[static_cast<size_t>(v)] = (v - offset) * Fixed20(c);
    return t;
}

static_assert(Fixed20(0.299) == 313524 && Fixed20(0.587) == 615514 && Fixed20(0.114) == 119538);
static_assert(Fixed20(0.299) + Fixed20(0.587) + Fixed20(0.114) == 1 << 20);
static_assert(Fixed20(-0.1687) == -176895 && Fixed20(-0.3313) == -347393);
static_assert(Fixed20(-0.4187) == -439039 && Fixed20(-0.0813) == -85249);
static_assert(Fixed20(1.402) == 1470104 && Fixed20(-0.34414) == -360857);
static_assert(Fixed20(-0.71414) == -748830 && Fixed20(1.772) == 1858077);

}  // namespace ycc

inline constexpr ycc::Table YccYR = ycc::Products(0.299, 0);
inline constexpr ycc::Table YccYG = ycc::Products(0.587, 0);
inline constexpr ycc::Table YccYB = ycc::Products(0.114, 0);
inline constexpr ycc::Table YccCbR = ycc::Products(-0.1687, 0);
inline constexpr ycc::Table YccCbG = ycc::Products(-0.3313, 0);
inline constexpr ycc::Table YccCrG = ycc::Products(-0.4187, 0);
inline constexpr ycc::Table YccCrB = ycc::Products(-0.0813, 0);
inline constexpr ycc::Table YccRCr = ycc::Products(1.402, 128);
inline constexpr ycc::Table YccGCb = ycc::Products(-0.34414, 128);
inline constexpr ycc::Table YccGCr = ycc::Products(-0.71414, 128);
inline constexpr ycc::Table YccBCb = ycc::Products(1.772, 128);

// Per-pixel forms, shared by the picture conversions and the modules that walk pixels themselves.
struct VXMYcc {
    uint8_t y, cb, cr;
};
struct VXMRgb {
    uint8_t r, g, b;
};
VXMYcc RgbToYcc(uint8_t r, uint8_t g, uint8_t b);
VXMRgb YccToRgb(uint8_t y, uint8_t cb, uint8_t cr);
uint8_t RgbToY(uint8_t r, uint8_t g, uint8_t b);

struct VXMRgbDouble {
    double r, g, b;
};
// Adobe RGB (1998) levels 0..255 to sRGB levels, unclamped.
VXMRgbDouble ConvertAdobeRGBToSRGB(double r, double g, double b);

// Picture conversions; each creates its destination at the source's size first.
// RGB24 and YCC24 share one instance, so these take it.
void ConvertRGBToYCC(const VXMImage_RGB24& source, VXMImage_RGB24& destination);
void ConvertYCCToRGB(const VXMImage_RGB24& source, VXMImage_RGB24& destination);
void ConvertRGBToY(const VXMImage_RGB24& source, VXMImage_Y8& destination);
void ConvertHostToRGBA8(const VXMImage_sRAW8_8& source, VXMImage_sRGBA8_0& destination);
void ConvertHostToDIB8(const VXMImage_sRAW8_8& source, VXMImage_sDIB8_0& destination);
void CopyImage(const VXMImage_RGB24& source, VXMImage_RGB24& destination);
// The host picture's copy (8.8 samples, three to a pixel); copying a picture onto itself does nothing.
void CopyPicture(const VXMImage_sRAW8_8& source, VXMImage_sRAW8_8& destination);

// The correction modules' failure rule: a soft code puts the source back into the destination and
// ends the step, the other engine codes pass, anything else becomes 7.
template <class Op>
void RestoringOnSoftFailure(const VXMImage_sRAW8_8& source, VXMImage_sRAW8_8& destination, Op&& op) {
    try {
        op();
    } catch (const VXMException& e) {
        if (!IsSoftCode(e.code())) throw;
        CopyPicture(source, destination);
    } catch (...) {
        Raise(kVXMOther);
    }
}

}  // namespace vxm
