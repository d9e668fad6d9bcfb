#include "engine/core/vxm_host.h"

#include <bit>
#include <cstring>
#include <new>

#include "engine/core/vxm_pipeline.h"
#include "engine/core/vxm_rows.h"

namespace vxm {
namespace {

inline uint16_t AdobeSample(double v) {
    const double scaled = 256.0 * v + 0.5;
    if (!(scaled > 0)) return 0;
    if (scaled >= 65280.0) return 65280;
    return static_cast<uint16_t>(scaled);
}

inline void AdobeToHost(double r, double g, double b, uint16_t* out) {
    const VXMRgbDouble s = ConvertAdobeRGBToSRGB(r, g, b);
    out[0] = AdobeSample(s.r);
    out[1] = AdobeSample(s.g);
    out[2] = AdobeSample(s.b);
}

void CheckPicture(const void* pixels, int32_t width, int32_t height) {
    if (!pixels || width < 1 || height < 1) Raise(kVXMBadArgument);
}

}  // namespace

void HostFromRGBA8(const VXMImage_sRGBA8_0& source, VXMImage_sRAW8_8& host, bool adobe) {
    CheckPicture(source.pixels, source.width, source.height);
    host.Create(source.width, source.height);
    for (int32_t y = 0; y < source.height; ++y) {
        const uint8_t* in = source.Row(y);
        uint16_t* out = host.Row(y);
        if (adobe) {
            for (int32_t x = 0; x < source.width; ++x, in += 4, out += 3) AdobeToHost(in[0], in[1], in[2], out);
            continue;
        }
        int32_t x = rows::RGBA8ToHost(in, out, source.width);
        in += 4 * x;
        out += 3 * x;
        if constexpr (std::endian::native == std::endian::little) {
            // Two pixels a step as words: R, G, B of each into the high bytes of three samples.
            for (; x + 2 <= source.width; x += 2, in += 8, out += 6) {
                uint32_t p0, p1;
                std::memcpy(&p0, in, 4);
                std::memcpy(&p1, in + 4, 4);
                const uint64_t s0 = (uint64_t{p0 & 0xFFu} << 8) | (uint64_t{p0 & 0xFF00u} << 16) |
                                    (uint64_t{p0 & 0xFF0000u} << 24) | (uint64_t{p1 & 0xFFu} << 56);
                const uint32_t s1 = (p1 & 0xFF00u) | ((p1 & 0xFF0000u) << 8);
                std::memcpy(out, &s0, 8);
                std::memcpy(out + 4, &s1, 4);
            }
        }
        for (; x < source.width; ++x, in += 4, out += 3) {
            out[0] = static_cast<uint16_t>(in[0] << 8);
            out[1] = static_cast<uint16_t>(in[1] << 8);
            out[2] = static_cast<uint16_t>(in[2] << 8);
        }
    }
}

void HostFromDIB8(const VXMImage_sDIB8_0& source, VXMImage_sRAW8_8& host, bool adobe) {
    CheckPicture(source.pixels, source.width, source.height);
    host.Create(source.width, source.height);
    for (int32_t y = 0; y < source.height; ++y) {
        const uint8_t* in = source.Row(y);  // counted from the end of the bottom-up buffer
        uint16_t* out = host.Row(y);
        if (adobe) {
            for (int32_t x = 0; x < source.width; ++x, in += 3, out += 3) AdobeToHost(in[2], in[1], in[0], out);
            continue;
        }
        int32_t x = rows::DIB8ToHost(in, out, source.width);
        in += 3 * x;
        out += 3 * x;
        if constexpr (std::endian::native == std::endian::little) {
            // Two pixels a step as words: B, G, R of each into the high bytes of R, G, B samples.
            for (; x + 2 <= source.width; x += 2, in += 6, out += 6) {
                uint32_t p0;
                uint16_t p1;
                std::memcpy(&p0, in, 4);
                std::memcpy(&p1, in + 4, 2);
                const uint64_t s0 = (uint64_t{(p0 >> 16) & 0xFFu} << 8) | (uint64_t{p0 & 0xFF00u} << 16) |
                                    (uint64_t{p0 & 0xFFu} << 40) | (static_cast<uint64_t>(p1 >> 8) << 56);
                const uint32_t s1 = ((p1 & 0xFFu) << 8) | ((p0 & 0xFF000000u) >> 0);
                std::memcpy(out, &s0, 8);
                std::memcpy(out + 4, &s1, 4);
            }
        }
        for (; x < source.width; ++x, in += 3, out += 3) {
            out[0] = static_cast<uint16_t>(in[2] << 8);
            out[1] = static_cast<uint16_t>(in[1] << 8);
            out[2] = static_cast<uint16_t>(in[0] << 8);
        }
    }
}

// The Adobe RGB path's pixel conversion already yields 8.8 samples, so it is not scaled again.
void HostFromRAW16(const VXMImage_sRAW8_8& source, VXMImage_sRAW8_8& host, bool adobe) {
    CheckPicture(source.pixels, source.width, source.height);
    host.Create(source.width, source.height);
    const size_t samples = static_cast<size_t>(source.width) * 3;
    for (int32_t y = 0; y < source.height; ++y) {
        const uint16_t* in = source.Row(y);
        uint16_t* out = host.Row(y);
        if (adobe) {
            for (size_t i = 0; i < samples; i += 3)
                AdobeToHost(in[i] / 256.0, in[i + 1] / 256.0, in[i + 2] / 256.0, out + i);
            continue;
        }
        for (size_t i = 0; i < samples; ++i) out[i] = static_cast<uint16_t>(static_cast<uint32_t>(in[i]) * 256u / 257u);
    }
}

void HostToRAW16(const VXMImage_sRAW8_8& host, VXMImage_sRAW8_8& destination) {
    CheckPicture(host.pixels, host.width, host.height);
    destination.Create(host.width, host.height);
    const size_t samples = static_cast<size_t>(host.width) * 3;
    for (int32_t y = 0; y < host.height; ++y) {
        const uint16_t* in = host.Row(y);
        uint16_t* out = destination.Row(y);
        for (size_t i = 0; i < samples; ++i) out[i] = static_cast<uint16_t>((static_cast<uint32_t>(in[i]) * 257u) >> 8);
    }
}

VXM::VXM() {
    if (!MakeWorkImages()) errorCode = kVXMNoMemory;
}

bool VXM::MakeWorkImages() noexcept {
    workImages.reset(new (std::nothrow) VXMWorkImages);
    return workImages != nullptr;
}

void VXM::ClearView() noexcept {
    // Dropping a borrowed view frees nothing; owned pixels go with it.
    if (owned == 1) CheckedFree(pixels);
    pixels = nullptr;
    cursor = nullptr;
    owned = 0;
    width = height = bytesPerLine = 0;
}

bool VXM::Reset() {
    progress = nullptr;
    progressUserData = nullptr;
    return RunReset();
}

bool VXM::RunReset() {
    ClearView();
    workImages.reset();
    outputShortSide = 0;
    errorCode = 0;
    return MakeWorkImages();
}

template <class Op>
bool VXM::Run(VXMHandle* handle, const void* source, const void* destination, Op&& op) noexcept {
    if (!handle || !source || !destination || handle->error != 0) {
        errorCode = kVXMBadArgument;
        return false;
    }
    try {
        VXMImagesRAW8_8 work;
        op(work, VXMIsAdobeRGB(handle));
        ClearView();
        errorCode = 0;
        return true;
    } catch (const VXMException& e) {
        errorCode = Classify(e.code());
    } catch (const std::bad_alloc&) {
        errorCode = kVXMNoMemory;
    } catch (...) {
        errorCode = kVXMOther;
    }
    // The view borrowed the run's working image, which is gone now.
    ClearView();
    return false;
}

bool VXM::Process8(VXMHandle* handle, const VXMImagesRGBA8_0* source, VXMImagesRGBA8_0* destination) {
    return Run(handle, source, destination, [&](VXMImagesRAW8_8& work, bool adobe) {
        HostFromRGBA8(*source, work, adobe);
        ProcessImage(handle, this, &work);
        ConvertHostToRGBA8(work, *destination);
    });
}

bool VXM::Process16(VXMHandle* handle, const VXMImagesRAW8_8* source, VXMImagesRAW8_8* destination) {
    return Run(handle, source, destination, [&](VXMImagesRAW8_8& work, bool adobe) {
        HostFromRAW16(*source, work, adobe);
        ProcessImage(handle, this, &work);
        HostToRAW16(work, *destination);
    });
}

bool VXM::Process24(VXMHandle* handle, const VXMImagesDIB8_0* source, VXMImagesDIB8_0* destination) {
    return Run(handle, source, destination, [&](VXMImagesRAW8_8& work, bool adobe) {
        HostFromDIB8(*source, work, adobe);
        ProcessImage(handle, this, &work);
        ConvertHostToDIB8(work, *destination);
    });
}

}  // namespace vxm
