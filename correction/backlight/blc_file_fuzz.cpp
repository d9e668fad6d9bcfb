// libFuzzer over the backlight correction's readers of raw image files. The first 32 bytes
// choose the description (width, height, bits, colour, band lines, offset, region, storage 1 or
// 101, options and the level for the gammas); the rest is the raw file. Each input builds the
// maps and corrects a scratch copy.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "correction/backlight/blc.h"
#include "platform/testing/fuzz_input_file.h"

namespace {

struct Header {
    uint16_t width, height;
    uint8_t bits, colour;
    uint16_t bandLines;
    uint32_t offset;
    uint16_t left, top, regionWidth, regionHeight;
    uint8_t storage, numerator, denominator, pad;
    uint32_t level;
    uint8_t reserved[4];
};
static_assert(sizeof(Header) == 32);

uint16_t within(uint16_t v, uint16_t n) { return uint16_t(v % n); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < sizeof(Header)) return 0;
    Header hd;
    std::memcpy(&hd, data, sizeof hd);
    BlcIMGDESC d{};
    // Sizes stay small enough for many inputs a second, yet reach the refusals below 64.
    d.width = within(hd.width, 700);
    d.height = within(hd.height, 700);
    d.bits = hd.bits & 1 ? 16 : 8;
    const uint8_t colours[3] = {kBlcColourRGB, kBlcColourYCC, kBlcColourGray};
    d.colour = colours[hd.colour % 3];
    d.left = within(hd.left, 128);
    d.top = within(hd.top, 128);
    d.regionWidth = within(hd.regionWidth, 700);
    d.regionHeight = within(hd.regionHeight, 700);
    d.storage = hd.storage & 1 ? kBlcStorageFile : kBlcStorageBands;
    const uint32_t offset = hd.offset % 4096;

    BlcInfo* h = BlcCreateBlcInfo(&d, nullptr, 0);
    if (!h) return 0;
    const ql_testing::FuzzInputFile file(data + sizeof hd, size - sizeof hd, "image.raw");
    const uint32_t channels = d.colour == kBlcColourGray ? 1 : 3;
    const size_t lineBytes = size_t(d.width) * channels * (d.bits / 8);
    const uint32_t rh = d.regionHeight ? d.regionHeight : uint32_t(d.height - d.top);
    int32_t built;
    std::vector<uint8_t> image;
    if (d.storage == kBlcStorageFile) {
        BlcIDS src{const_cast<char*>(file.path().c_str()), offset, kBlcSourceFile};
        built = BlcCreateGrayDim(h, &src, &d, nullptr, nullptr);
    } else {
        // Bands come from memory, which the caller must hold whole: the file's bytes, padded.
        image.assign(data + sizeof hd, data + size);
        image.resize(std::max(image.size(), offset + lineBytes * d.height));
        const uint32_t lines = std::max<uint32_t>(16, uint32_t(hd.bandLines % 256) / 16 * 16);
        built = 0;
        for (uint32_t done = 0; done < rh && built == 0; done += lines) {
            BlcIMGDESC bd = d;
            bd.top = uint16_t(d.top + done);
            bd.regionHeight = uint16_t(std::min(lines, rh - done));
            BlcIDS src{image.data(), offset, kBlcSourceBand};
            built = BlcCreateGrayHFromImg(h, &src, &bd, nullptr, nullptr, nullptr);
        }
        if (built == 0) built = BlcCreateGrayDimMLFromGMDH(h, nullptr, nullptr, nullptr);
    }
    if (built == 0) {
        BlcGammaStats stats{{0, 0, 0, hd.level % (1u << d.bits), 0, d.bits}};
        uint32_t gammaY = 1000, gammaL = 1000;
        BlcDetermineGammaParam(&stats, nullptr, 0, 0, nullptr, &gammaY, &gammaL);
        const BlcOptions options{hd.numerator, hd.denominator};
        BlcSetCorrectionOptions(h, &options);
        if (BlcSetupLUT(h, gammaY ? gammaY : 1000, gammaL ? gammaL : 1000, d.bits) == 0) {
            if (d.storage == kBlcStorageFile) {
                const std::string scratch = ql_testing::FuzzInputFile::folder() + "/corrected.raw";
                BlcIDS src{const_cast<char*>(file.path().c_str()), offset, kBlcSourceFile};
                BlcIDS dst{const_cast<char*>(scratch.c_str()), 0, kBlcSourceFile};
                BlcApplyCorrection(h, &src, &dst, &d, nullptr, nullptr);
                std::remove(scratch.c_str());
            } else {
                std::vector<uint8_t> copy(image.size());
                BlcIDS src{image.data(), offset, kBlcSourceMemory}, dst{copy.data(), offset, kBlcSourceMemory};
                BlcApplyCorrection(h, &src, &dst, &d, nullptr, nullptr);
            }
        }
    }
    BlcDisposeBlcInfo(h);
    return 0;
}
