#include "filters/crop_geometry/tiva/tiva_gamma.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "filters/crop_geometry/tiva/tiva_filter.h"

namespace tiva {

namespace {

double exponent(int direction) { return direction == kToGamma22 ? 1 / 2.2 : 2.2; }

std::vector<std::uint16_t> table16(int direction, bool round) {
    std::vector<std::uint16_t> t(65536);
    const double e = exponent(direction);
    for (std::size_t i = 0; i < t.size(); ++i) {
        const double v = 65535 * std::pow(static_cast<double>(i) / 65535, e);
        t[i] = static_cast<std::uint16_t>(round ? std::floor(v + 0.5) : std::trunc(v));
    }
    return t;
}

template <class T>
std::uint8_t convert(const GammaImage* image, std::uint8_t* pixels, int direction, std::uint32_t samplesPerPixel,
                     const T* (*table)(int)) {
    if (!image || !pixels) return kLuneBadRecord;
    if (direction != kToGamma22 && direction != kFromGamma22) return kLuneBadBitsPerPixel;
    const T* t = table(direction);
    const std::size_t samples = std::size_t{image->width} * samplesPerPixel;
    for (std::uint32_t y = 0; y < image->lines; ++y) {
        std::uint8_t* line = pixels + std::size_t{y} * image->lineBytes;
        if constexpr (sizeof(T) == 1) {
            for (std::size_t i = 0; i < samples; ++i) line[i] = t[line[i]];
        } else {
            for (std::size_t i = 0; i < samples; ++i) {
                std::uint16_t s;
                std::memcpy(&s, line + 2 * i, 2);
                s = t[s];
                std::memcpy(line + 2 * i, &s, 2);
            }
        }
    }
    return kLuneOK;
}

const std::uint16_t* rounded(int direction) { return direction == kToGamma22 ? GammaTBL16_10to22() : GammaTBL16_22to10(); }

}  // namespace

const std::uint8_t* gammaTable8(int direction) {
    static const auto make = [](int d) {
        std::vector<std::uint8_t> t(256);
        for (int i = 0; i < 256; ++i) t[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(std::trunc(255 * std::pow(i / 255.0, exponent(d))));
        return t;
    };
    static const std::vector<std::uint8_t> to = make(kToGamma22), from = make(kFromGamma22);
    return direction == kToGamma22 ? to.data() : from.data();
}

const std::uint16_t* gammaTable16(int direction) {
    if (direction == kToGamma22) {
        static const std::vector<std::uint16_t> t = table16(kToGamma22, false);
        return t.data();
    }
    static const std::vector<std::uint16_t> t = table16(kFromGamma22, false);
    return t.data();
}

const std::uint16_t* GammaTBL16_10to22() {
    static const std::vector<std::uint16_t> t = table16(kToGamma22, true);
    return t.data();
}

const std::uint16_t* GammaTBL16_22to10() {
    static const std::vector<std::uint16_t> t = table16(kFromGamma22, true);
    return t.data();
}

std::uint8_t ImageGammaConvert8bit(const GammaImage* image, std::uint8_t* pixels, int direction) {
    return convert<std::uint8_t>(image, pixels, direction, 1, gammaTable8);
}
std::uint8_t ImageGammaConvert16bit(const GammaImage* image, std::uint8_t* pixels, int direction) {
    return convert<std::uint16_t>(image, pixels, direction, 1, gammaTable16);
}
std::uint8_t ImageGammaConvert24bit(const GammaImage* image, std::uint8_t* pixels, int direction) {
    return convert<std::uint8_t>(image, pixels, direction, 3, gammaTable8);
}
std::uint8_t ImageGammaConvert48bit(const GammaImage* image, std::uint8_t* pixels, int direction) {
    return convert<std::uint16_t>(image, pixels, direction, 3, rounded);
}

}  // namespace tiva
