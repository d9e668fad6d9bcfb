// The backlight handle's record and the helpers that the interface, the map build and the
// correction share. Not exported.
#pragma once

#include <stdint.h>

#include "correction/backlight/blc.h"
#include "correction/backlight/gmd.h"

inline constexpr uint32_t kBlcMagic = 0x44414220;
inline constexpr uint32_t kBlcVersion = 0x00010004;
inline constexpr uint32_t kBlcBandBufferSize = 3145728;

struct BlcInfo {
    uint32_t magic;
    uint32_t version;
    void* ownedBlock;
    GmdSampler sampler;
    BlcIMGDESC desc;
    // GMDH, raw M, sampled L, reduced L, smoothed M, smoothed L, MapDimH, MapDimM, MapDimL.
    uint16_t* gmdH;
    uint16_t* rawM;
    uint16_t* sampledL;
    uint16_t* reducedL;
    uint16_t* smoothedM;
    uint16_t* smoothedL;
    uint16_t* mapDimH;
    uint16_t* mapDimM;
    uint16_t* mapDimL;
    uint32_t gmdOffset;
    void* bandBuffer;
    uint32_t bandBufferSize;
    double* ratioY;
    double* ratioL;
    uint16_t* ratio8;
    uint16_t* rowIndex[256];
    double* clip;
    uint16_t imageWidth, imageHeight, regionWidth, regionHeight;
    uint16_t w1, h1, w2, h2, w3, h3, wl, hl;
    uint32_t gammaY, gammaL;
    uint32_t interval;
    uint32_t colour, storage;
    uint16_t linesPerBand;
    uint8_t shift, bits, t, s, u;
    uint32_t combined, modified;
    uint16_t* remap;
    uint32_t yccOutputMode;
    uint32_t optionNumerator, optionDenominator;
    // Set once BlcSetupLUT has filled the gain tables of the handle's depth.
    uint32_t tablesFilled;
};

namespace blc {

// The factors and sizes of the map pyramid for a region.
struct GmdSize {
    uint32_t t, s, u;
    uint32_t w1, h1, w2, h2, w3, h3, wl, hl;
};
int32_t DecideGMDSize(uint32_t regionWidth, uint32_t regionHeight, GmdSize* size);

// The description check; writes the normalised copy (region sizes resolved) when asked.
int32_t CheckBlcIMGDESC(const BlcIMGDESC* desc, BlcIMGDESC* normalised);
int32_t ConfirmBlcIMGDESC(const BlcIMGDESC* desc, const BlcIMGDESC* stored);

bool validHandle(const BlcInfo* handle);
uint32_t bytesPerPixel(const BlcIMGDESC& desc);
uint32_t lineBytes(const BlcIMGDESC& desc);

// The correction over lines [firstLine, firstLine + lines) of the region; src and dst point at
// column 0 of the region's first line handed over (line firstLine).
using Kernel = int32_t (*)(const BlcInfo* handle, const void* src, void* dst, uint32_t width, uint32_t height,
                           uint32_t left, uint32_t top, uint32_t regionWidth, uint32_t regionHeight, uint32_t firstLine,
                           uint32_t lines, uint32_t bits, LmProgressCallback callback, void* user,
                           LmProgress* progress);
#define BLC_KERNEL(name)                                                                                            \
    int32_t name(const BlcInfo* handle, const void* src, void* dst, uint32_t width, uint32_t height, uint32_t left, \
                 uint32_t top, uint32_t regionWidth, uint32_t regionHeight, uint32_t firstLine, uint32_t lines,     \
                 uint32_t bits, LmProgressCallback callback, void* user, LmProgress* progress)
BLC_KERNEL(ApplyCorrectionRGB8bit);
BLC_KERNEL(ApplyCorrectionYCC8bit);
BLC_KERNEL(ApplyCorrectionYCC8bitOutputRGB);
BLC_KERNEL(ApplyCorrectionGray8bit);
BLC_KERNEL(ApplyCorrectionRGBNbit);
BLC_KERNEL(ApplyCorrectionYCCNbit);
BLC_KERNEL(ApplyCorrectionGrayNbit);

int32_t ApplyCorrection(const BlcInfo* handle, const BlcIDS* source, const BlcIDS* destination, const BlcIMGDESC& desc,
                        LmProgressCallback callback, void* user, LmProgress* progress);

}  // namespace blc
