// Gray-map operations of Lumetric2_08_4: smoothing, block means, reduction and expansion of 16-bit
// maps, the gain tables, and the samplers that make the finest map from gray, RGB and YCC images.
// Every function here is exported with C linkage; results are 0, -1 (bad argument), -100 (a
// callback without progress record) or 100 (stopped by the callback).
#pragma once

#include <stdint.h>

#include "correction/backlight/blc.h"

#ifdef __cplusplus
extern "C" {
#endif

#define GMD_PROGRESS LmProgressCallback callback, void *user, LmProgress *progress, uint32_t interval

BLC_EXPORT int32_t Gaussian55(const uint16_t* src, uint32_t width, uint32_t height, uint16_t* dst, GMD_PROGRESS);
BLC_EXPORT int32_t Create1x1SampledGMD(const uint16_t* src, uint32_t width, uint32_t height, uint16_t* dst,
                                       GMD_PROGRESS);
BLC_EXPORT int32_t Create2x2SampledGMD(const uint16_t* src, uint32_t width, uint32_t height, uint16_t* dst,
                                       GMD_PROGRESS);
BLC_EXPORT int32_t Create4x4SampledGMD(const uint16_t* src, uint32_t width, uint32_t height, uint16_t* dst,
                                       GMD_PROGRESS);
BLC_EXPORT int32_t Create8x8SampledGMD(const uint16_t* src, uint32_t width, uint32_t height, uint16_t* dst,
                                       GMD_PROGRESS);
BLC_EXPORT int32_t CreateReducedGMD(const uint16_t* src, uint32_t width, uint32_t height, uint16_t* dst,
                                    uint32_t newWidth, uint32_t newHeight);
BLC_EXPORT int32_t ExpandMLGray(const uint16_t* m, uint32_t mWidth, uint32_t mHeight, const uint16_t* l,
                                uint32_t lWidth, uint32_t lHeight, uint16_t* mDst, uint16_t* lDst, uint32_t width,
                                uint32_t height, GMD_PROGRESS);
BLC_EXPORT int32_t CreateGammaTab(double* table, uint32_t count, double exponent);
BLC_EXPORT int32_t CombineRatioTableInt8(uint16_t* table8, const double* ratioY, const double* ratioL);
BLC_EXPORT int32_t SetupClipTab(double* table, uint32_t count);

// Samplers. 8- and 16-bit members: (pixels, width, height, row step in bytes, map, progress);
// N-bit members take the bits after the height; dispatchers take bits and choose the member.
#define GMD_SAMPLER(name)                                                                                         \
    BLC_EXPORT int32_t name(const void* pixels, uint32_t width, uint32_t height, uint32_t rowStep, uint16_t* map, \
                            GMD_PROGRESS)
#define GMD_SAMPLER_N(name)                                                                                       \
    BLC_EXPORT int32_t name(const void* pixels, uint32_t width, uint32_t height, uint32_t bits, uint32_t rowStep, \
                            uint16_t* map, GMD_PROGRESS)

#define GMD_SAMPLER_FAMILY(model)                             \
    GMD_SAMPLER(CreateGMDFrom8bit##model##Img);               \
    GMD_SAMPLER(Create2x2SampledGMDFrom8bit##model##Img);     \
    GMD_SAMPLER(Create4x4SampledGMDFrom8bit##model##Img);     \
    GMD_SAMPLER(Create8x8SampledGMDFrom8bit##model##Img);     \
    GMD_SAMPLER(Create16x16SampledGMDFrom8bit##model##Img);   \
    GMD_SAMPLER_N(CreateGMDFromNbit##model##Img);             \
    GMD_SAMPLER_N(Create2x2SampledGMDFromNbit##model##Img);   \
    GMD_SAMPLER_N(Create4x4SampledGMDFromNbit##model##Img);   \
    GMD_SAMPLER_N(Create8x8SampledGMDFromNbit##model##Img);   \
    GMD_SAMPLER_N(Create16x16SampledGMDFromNbit##model##Img); \
    GMD_SAMPLER_N(CreateGMDFrom##model##Img);                 \
    GMD_SAMPLER_N(Create2x2SampledGMDFrom##model##Img);       \
    GMD_SAMPLER_N(Create4x4SampledGMDFrom##model##Img);       \
    GMD_SAMPLER_N(Create8x8SampledGMDFrom##model##Img);       \
    GMD_SAMPLER_N(Create16x16SampledGMDFrom##model##Img)

GMD_SAMPLER_FAMILY(Gray);
GMD_SAMPLER_FAMILY(RGB);
GMD_SAMPLER_FAMILY(YCC);
GMD_SAMPLER(CreateGMDFrom16bitRGBImg);
GMD_SAMPLER(Create2x2SampledGMDFrom16bitRGBImg);
GMD_SAMPLER(Create4x4SampledGMDFrom16bitRGBImg);
GMD_SAMPLER(Create8x8SampledGMDFrom16bitRGBImg);
GMD_SAMPLER(Create16x16SampledGMDFrom16bitRGBImg);

// A dispatcher, as the handle keeps one.
typedef int32_t (*GmdSampler)(const void* pixels, uint32_t width, uint32_t height, uint32_t bits, uint32_t rowStep,
                              uint16_t* map, GMD_PROGRESS);

#ifdef __cplusplus
}
#endif
