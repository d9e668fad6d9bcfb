// The front of Lumetric2_08_4: colour balance, highlight and shadow stretch, gamma and the
// backlight correction of one image, in memory or in a raw file. Every LM2 function here is
// exported with C linkage.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "correction/common/lm_progress.h"

#define LM2_EXPORT __attribute__((visibility("default")))

#ifdef __cplusplus
extern "C" {
#endif

enum {
    kLmStorageMemory = 0,
    kLmStorageFile = 101,
};
enum {
    kLmColourRGB = 0,
    kLmColourGray = 101,
};
enum {
    kLmSourceMemory = 0,
    kLmSourceFile = 101,
};

// Result codes.
enum {
    kLmOK = 0,
    kLmAdjusted = 1,
    kLmStopped = 100,
    kLmBadArgument = -1,
    kLmMissingPart = -2,
    kLmTooSmall = -3,
    kLmTooLarge = -4,
    kLmFileError = -5,
    kLmFileShort = -6,
    kLmMisaligned = -7,
    kLmFewLevels = -10,
    kLmNoBacklight = -20,
    kLmBacklightInternal = -100,
    kLmRegionsInconsistent = -1000,
};

// The image description. Storage holds only 0 or 101; it is kept unsigned so that callers that
// fill it from unsigned values need no casts.
typedef struct LmIMGDESC {
    uint16_t width;
    uint16_t height;
    uint16_t left;
    uint16_t top;
    uint16_t regionWidth;   // 0: from left to the right edge
    uint16_t regionHeight;  // 0: from top to the last line
    uint16_t storage;       // kLmStorage...
    uint8_t colour;         // kLmColour...
    uint8_t bits;           // 8 or 16
} LmIMGDESC;

// The image source. A destination is written through `data`, which is const only so that a file
// name can be given as it stands.
typedef struct LmIDS {
    const void* data;  // the image block, or a NUL-terminated path
    uint32_t offset;   // bytes before the first line, at most 0x80000000
    uint16_t type;     // kLmSource...
    uint16_t reserved;
} LmIDS;

typedef struct LmInfo LmInfo;

typedef struct LmRegion {
    uint32_t weight;
    uint32_t value[3];
    uint8_t unused[8];
} LmRegion;

// Thresholds in 1/10000 of the level range (-2: default), gammas in thousandths (-1: automatic).
typedef struct LmRegionCtrl {
    int32_t thresholdA;
    int32_t thresholdB;
    int32_t raiseNumerator;
    int32_t raiseDenominator;
    int32_t thresholdC;
    int32_t gammaMode;
    int32_t gamma1;
    int32_t gamma2;
} LmRegionCtrl;

typedef struct LmShotInfo {
    char version[4];  // four digits; counts above "0219"
    uint32_t ratio1Numerator, ratio1Denominator;
    uint32_t ratio2Numerator, ratio2Denominator;
    uint16_t customProcessing;
    uint16_t flash;
    uint16_t exposureMode;
    uint16_t whiteBalance;
    uint16_t sceneType;
    uint16_t flag;
} LmShotInfo;

LM2_EXPORT int32_t LM2CalcWorkMemSize(const LmIMGDESC* desc);
LM2_EXPORT LmInfo* LM2CreateLmInfo(const LmIMGDESC* desc, void* buffer, uint32_t bufferSize);
LM2_EXPORT int32_t LM2DisposeLmInfo(LmInfo* handle);
LM2_EXPORT int32_t LM2InitLmParam(LmInfo* handle, const LmIMGDESC* desc, const LmShotInfo* shot);
LM2_EXPORT uint32_t LM2SetCallbackInterval(LmInfo* handle, uint32_t interval);
LM2_EXPORT int32_t LM2GetCallbackInterval(const LmInfo* handle);
LM2_EXPORT int32_t LM2ImageAnalyze(LmInfo* handle, const LmIDS* source, const LmIMGDESC* desc,
                                   LmProgressCallback callback, void* user);
LM2_EXPORT int32_t LM2SetColorBalanceParam(LmInfo* handle, uint32_t strength);
LM2_EXPORT int32_t LM2SetColorBalanceParamEx(LmInfo* handle, uint32_t white, uint32_t gray, uint32_t black);
LM2_EXPORT int32_t LM2GetColorBalanceParam(const LmInfo* handle, uint32_t* strength);
LM2_EXPORT int32_t LM2GetColorBalanceParamEx(const LmInfo* handle, uint32_t* white, uint32_t* gray, uint32_t* black);
LM2_EXPORT int32_t LM2SetHlStretchParam(LmInfo* handle, uint32_t percent);
LM2_EXPORT int32_t LM2GetHlStretchParam(const LmInfo* handle, uint32_t* percent);
LM2_EXPORT int32_t LM2SetSdStretchParam(LmInfo* handle, uint32_t percent);
LM2_EXPORT int32_t LM2GetSdStretchParam(const LmInfo* handle, uint32_t* percent);
LM2_EXPORT int32_t LM2CalculateParam(LmInfo* handle);
LM2_EXPORT int32_t LM2SetGammaValue(LmInfo* handle, uint32_t gamma1, uint32_t gamma2);
LM2_EXPORT int32_t LM2GetGammaValue(const LmInfo* handle, uint32_t* gamma1, uint32_t* gamma2);
LM2_EXPORT int32_t LM2SetBlcThrParam(LmInfo* handle, uint16_t threshold1, uint16_t threshold2);
LM2_EXPORT int32_t LM2ImageCorrection(LmInfo* handle, const LmIDS* source, const LmIDS* destination,
                                      const LmIMGDESC* desc, LmProgressCallback callback, void* user);
LM2_EXPORT int32_t LM2SetRegionInfo(LmInfo* handle, const LmRegion* regions, int32_t count, uint32_t regionBits,
                                    int32_t reserved1, int32_t reserved2, const LmRegionCtrl* control);
LM2_EXPORT const char* LM2GetVersionString(void);
LM2_EXPORT const char* LM2GetImageFormatString(void);

#ifdef __cplusplus
}

static_assert(sizeof(LmIMGDESC) == 16);
static_assert(offsetof(LmIMGDESC, storage) == 12 && offsetof(LmIMGDESC, colour) == 14);
static_assert(sizeof(LmIDS) == 16);
static_assert(offsetof(LmIDS, offset) == 8 && offsetof(LmIDS, type) == 12);
static_assert(sizeof(LmRegion) == 24);
static_assert(sizeof(LmRegionCtrl) == 32);
static_assert(sizeof(LmShotInfo) == 32);
#endif
