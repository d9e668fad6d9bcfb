#include "devices/lld/setup/line_transforms.h"

#include <cstring>

namespace {

inline std::uint16_t load16(const std::uint8_t* p) {
    std::uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}
inline void store16(std::uint8_t* p, std::uint16_t v) { std::memcpy(p, &v, 2); }

// Width doubling of `pixels` pixels of `samplesPerPixel` samples into 2 × pixels pixels.
template <typename Sample>
void doubleSamples(const std::uint8_t* in, std::size_t pixels, std::size_t samplesPerPixel, std::uint8_t* out) {
    const std::size_t pb = samplesPerPixel * sizeof(Sample);
    for (std::size_t i = 0; i + 1 < pixels; ++i) {
        const std::uint8_t* a = in + i * pb;
        std::uint8_t* o = out + 2 * i * pb;
        std::memcpy(o, a, pb);
        for (std::size_t k = 0; k < samplesPerPixel; ++k) {
            Sample x, y;
            std::memcpy(&x, a + k * sizeof(Sample), sizeof(Sample));
            std::memcpy(&y, a + pb + k * sizeof(Sample), sizeof(Sample));
            const Sample m = static_cast<Sample>((static_cast<std::uint32_t>(x) + y) >> 1);
            std::memcpy(o + pb + k * sizeof(Sample), &m, sizeof(Sample));
        }
    }
    if (pixels) {
        const std::uint8_t* last = in + (pixels - 1) * pb;
        std::memcpy(out + 2 * (pixels - 1) * pb, last, pb);
        std::memcpy(out + (2 * pixels - 1) * pb, last, pb);
    }
}

}  // namespace

std::uint8_t ImageCompression(const std::uint8_t* raw, std::uint32_t outputLength, std::uint8_t* output,
                              std::uint8_t bits) {
    if (bits != 48) return 0;
    const std::uint8_t* line0 = raw;
    const std::uint8_t* line1 = raw + 2 * std::size_t{outputLength};
    const std::uint32_t pixels = outputLength / 6;
    for (std::uint32_t k = 0; k < pixels; ++k) {
        const std::uint8_t* a = line0 + 12 * std::size_t{k};
        const std::uint8_t* b = line1 + 12 * std::size_t{k};
        std::uint8_t* o = output + 6 * std::size_t{k};
        for (int ch = 0; ch < 3; ++ch) {
            const std::uint32_t sum = std::uint32_t{load16(a + 2 * ch)} + load16(a + 6 + 2 * ch) + load16(b + 2 * ch) +
                                      load16(b + 6 + 2 * ch);
            store16(o + 2 * ch, static_cast<std::uint16_t>(sum >> 2));
        }
    }
    return 1;
}

void MakeGrayImageForIR(std::uint8_t* output, const std::uint8_t* line, std::uint32_t byteCount) {
    const std::uint32_t pixels = byteCount / 6;
    for (std::uint32_t i = 0; i < pixels; ++i) {
        const std::uint8_t* p = line + 6 * std::size_t{i};
        const std::uint32_t sum = std::uint32_t{load16(p)} + load16(p + 2) + load16(p + 4);
        output[i] = static_cast<std::uint8_t>(sum / 768);
    }
}

std::uint8_t strechImageLine(std::uint8_t bits, std::uint32_t inputBytes, const std::uint8_t* input,
                             std::uint32_t outputBytes, std::uint8_t* output, std::uint8_t* work,
                             std::size_t workSize) {
    const std::size_t doubled = 2 * std::size_t{inputBytes};
    if (!work || workSize < doubled || outputBytes > doubled) return 0;
    std::size_t written = 0;
    switch (bits) {
    case 48:
        doubleSamples<std::uint16_t>(input, inputBytes / 6, 3, work);
        written = 2 * (inputBytes / 6) * 6;
        break;
    case 24:
        doubleSamples<std::uint8_t>(input, inputBytes / 3, 3, work);
        written = 2 * (inputBytes / 3) * 3;
        break;
    case 8:
        doubleSamples<std::uint8_t>(input, inputBytes, 1, work);
        written = doubled;
        break;
    case 16:  // grey
        doubleSamples<std::uint16_t>(input, inputBytes / 2, 1, work);
        written = 2 * (inputBytes / 2) * 2;
        break;
    default: break;
    }
    // Bytes no whole pixel reached stay zero, as in a zeroed line.
    std::memset(work + written, 0, doubled - written);
    std::memcpy(output, work, outputBytes);
    return 1;
}
