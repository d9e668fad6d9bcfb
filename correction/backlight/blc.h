// The backlight correction of Lumetric2_08_4: gray maps of an image at three scales, the gain
// tables, and the correction that brightens dark regions by their surroundings. Every function
// here is exported from the library with C linkage.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "correction/common/lm_progress.h"

// Declares a plain C interface built around the opaque BlcInfo handle, which nearly every call
// takes as its first argument. An image is described in two parts: BlcIMGDESC gives its geometry
// and pixel layout, BlcIDS says where its bytes are. Work goes from the handle to the gray maps,
// then to the gain tables and the corrected output, with state between calls kept behind the
// handle. Each operation is declared under two prefixes, Blc and blc, with the same parameters.
// The visibility attribute keeps a symbol exported even when the library is built with hidden
// visibility.
#define BLC_EXPORT __attribute__((visibility("default")))

#ifdef __cplusplus
extern "C" {
#endif

// Values for BlcIMGDESC.storage. They are not consecutive, so they cannot index a table directly.
enum {
    kBlcStorageMemory = 0,
    kBlcStorageBands = 1,
    kBlcStorageFile = 101,
};
// Values for BlcIMGDESC.colour, an 8-bit field, so a new constant must stay at or below 255.
enum {
    kBlcColourRGB = 0,
    kBlcColourYCC = 1,
    kBlcColourGray = 101,
};
// Values for BlcIDS.type, which decides how the data pointer is read. The type belongs to each
// BlcIDS, so a source and a destination each carry their own.
enum {
    kBlcSourceMemory = 0,
    kBlcSourceBand = 1,
    kBlcSourceFile = 101,
};

// Result codes.
enum {
    // Codes fall on both sides of zero: a test for less than 0 misses kBlcStopped (100), and a
    // test for nonzero also catches kBlcAdjusted (1).
    kBlcOK = 0,
    kBlcAdjusted = 1,
    kBlcNotYCC8 = 2,
    kBlcStopped = 100,
    kBlcBadArgument = -1,
    kBlcMissingArea = -2,
    kBlcTooSmall = -3,
    kBlcTooLarge = -4,
    kBlcFileError = -5,
    kBlcFileShort = -6,
    kBlcInternal = -100,
    kBlcModifiedAlready = -200,
};

// Seven 16-bit fields and two bytes fill 16 bytes without padding on common ABIs. Callers fill
// this struct themselves, so reordering or widening a field breaks binaries already built against
// it.
typedef struct BlcIMGDESC {
    uint16_t width;
    uint16_t height;
    uint16_t left;
    uint16_t top;
    // Because 0 means the rest of the image, an empty region cannot be expressed: width 5000, left
    // 200 and regionWidth 0 give 4800 columns.
    uint16_t regionWidth;   // 0: from left to the right edge
    uint16_t regionHeight;  // 0: from top to the bottom
    uint16_t storage;       // kBlcStorage...
    uint8_t colour;         // kBlcColour...
    uint8_t bits;           // 8 or 16
} BlcIMGDESC;

// There is no length field, so the caller must make sure that the data covers the offset plus the
// lines its BlcIMGDESC describes.
typedef struct BlcIDS {
    void* data;       // the image buffer, or a NUL-terminated path
    uint32_t offset;  // bytes before the first byte of line 0
    uint16_t type;    // kBlcSource...
} BlcIDS;

// Of the six values only the brightness level (the fourth) and the bits (the sixth) are read.
typedef struct BlcGammaStats {
    // Counted from zero, the two values read are value[3] and value[5].
    uint32_t value[6];
} BlcGammaStats;

// p1, p2 in 1/10000 of full scale (-1: defaults), then numerator and denominator (-1: 1/3).
typedef struct BlcGammaShape {
    // Signed so that -1 can stand for the default while 0 stays a real value; 2500 means a quarter
    // of full scale.
    int32_t p1;
    int32_t p2;
    int32_t numerator;
    int32_t denominator;
} BlcGammaShape;

// Unlike BlcGammaShape, these fields are unsigned: a -1 stored here becomes 65535.
typedef struct BlcOptions {
    uint16_t numerator;
    uint16_t denominator;
} BlcOptions;

// Left incomplete so that callers can hold only a pointer; its layout can change without
// recompiling them.
typedef struct BlcInfo BlcInfo;

// The interface (handle, accessors, options, tables).
BLC_EXPORT const char* BlcGetVersionString(void);
BLC_EXPORT const char* BlcGetImageFormatString(void);
// The result is signed but bufferSize below is unsigned, so check the sign before passing it on:
// -1 would turn into 4294967295.
BLC_EXPORT int32_t BlcCalcWorkMemSize(const BlcIMGDESC* desc);
// Returns a pointer, not a result code, so the reason for a failure does not come back through
// this call.
BLC_EXPORT BlcInfo* BlcCreateBlcInfo(const BlcIMGDESC* desc, void* buffer, uint32_t bufferSize);
// Takes the pointer by value, so the caller's own copy keeps its old value and must not be used
// afterwards.
BLC_EXPORT int32_t BlcDisposeBlcInfo(BlcInfo* handle);
BLC_EXPORT uint32_t BlcGetCallbackInterval(const BlcInfo* handle);
BLC_EXPORT uint32_t BlcSetCallbackInterval(BlcInfo* handle, uint32_t interval);
BLC_EXPORT int32_t BlcGetProcCountInCreateGray(const BlcInfo* handle);
BLC_EXPORT uint32_t BlcGetMapWidthFromHandle(const BlcInfo* handle);
BLC_EXPORT uint32_t BlcGetMapHeightFromHandle(const BlcInfo* handle);
// The const covers the handle only: the returned pointer is writable, and it comes without an
// element count.
BLC_EXPORT uint16_t* BlcGetMapDimHFromHandle(const BlcInfo* handle);
BLC_EXPORT uint16_t* BlcGetMapDimMFromHandle(const BlcInfo* handle);
BLC_EXPORT uint16_t* BlcGetMapDimLFromHandle(const BlcInfo* handle);
BLC_EXPORT uint16_t* BlcGetRatioTab8FromHandle(const BlcInfo* handle);
BLC_EXPORT double* BlcGetRatioTabYFromHandle(const BlcInfo* handle);
BLC_EXPORT double* BlcGetRatioTabLFromHandle(const BlcInfo* handle);
BLC_EXPORT double* BlcGetClipTabFromHandle(const BlcInfo* handle);
BLC_EXPORT uint32_t BlcGetShiftValueH(const BlcInfo* handle);
BLC_EXPORT uint32_t BlcGetShiftValueV(const BlcInfo* handle);
BLC_EXPORT uint32_t BlcIsCombined(const BlcInfo* handle);
BLC_EXPORT int32_t BlcResetGMDOffset(BlcInfo* handle);
BLC_EXPORT int32_t BlcSetCorrectionOptions(BlcInfo* handle, const BlcOptions* options);
BLC_EXPORT int32_t BlcSetYCC2RGBConversionMode(BlcInfo* handle, int flag);
// gammaY and gammaL have the type that BlcDetermineGammaParam writes through its output pointers,
// so its results can be passed straight in.
BLC_EXPORT int32_t BlcSetupLUT(BlcInfo* handle, uint32_t gammaY, uint32_t gammaL, uint32_t bits);

// The maps and the correction.
BLC_EXPORT int32_t BlcCreateGrayHFromImg(BlcInfo* handle, const BlcIDS* source, const BlcIMGDESC* desc,
                                         LmProgressCallback callback, void* user, LmProgress* progress);
// Takes no image, so its input has to be in the handle already: the H map must be filled first.
BLC_EXPORT int32_t BlcCreateGrayDimMLFromGMDH(BlcInfo* handle, LmProgressCallback callback, void* user,
                                              LmProgress* progress);
BLC_EXPORT int32_t BlcCreateGrayDim(BlcInfo* handle, const BlcIDS* source, const BlcIMGDESC* desc,
                                    LmProgressCallback callback, void* user);
// A void pointer has no element type, so count and type must both match the array behind curve.
BLC_EXPORT int32_t BlcModifyGrayDim(BlcInfo* handle, const void* curve, uint32_t count, uint32_t type);
// Works without a handle, purely from its arguments; the two gammas come back through pointers,
// which leaves the return value free for the result code.
BLC_EXPORT int32_t BlcDetermineGammaParam(const BlcGammaStats* stats, const void* curve, uint32_t count, uint32_t type,
                                          const BlcGammaShape* shape, uint32_t* gammaY, uint32_t* gammaL);
// One desc serves both ends, so source and destination share geometry, storage and depth and
// differ only in what BlcIDS holds. The const on destination protects the descriptor, not the
// pixels it points to.
BLC_EXPORT int32_t BlcApplyCorrection(BlcInfo* handle, const BlcIDS* source, const BlcIDS* destination,
                                      const BlcIMGDESC* desc, LmProgressCallback callback, void* user);

// The same operations under their implementation names.
BLC_EXPORT const char* blcGetVersionString(void);
// C linkage leaves parameter types out of the symbol, so the linker does not notice a declaration
// that disagrees with its definition. Change a signature here and in its Blc twin together.
BLC_EXPORT const char* blcGetImageFormatString(void);
BLC_EXPORT int32_t blcCalcWorkMemSize(const BlcIMGDESC* desc);
BLC_EXPORT BlcInfo* blcCreateBlcInfo(const BlcIMGDESC* desc, void* buffer, uint32_t bufferSize);
BLC_EXPORT int32_t blcDisposeBlcInfo(BlcInfo* handle);
BLC_EXPORT uint32_t blcGetCallbackInterval(const BlcInfo* handle);
BLC_EXPORT uint32_t blcSetCallbackInterval(BlcInfo* handle, uint32_t interval);
BLC_EXPORT int32_t blcGetProcCountInCreateGray(const BlcInfo* handle);
BLC_EXPORT uint32_t blcGetMapWidthFromHandle(const BlcInfo* handle);
BLC_EXPORT uint32_t blcGetMapHeightFromHandle(const BlcInfo* handle);
BLC_EXPORT uint16_t* blcGetMapDimHFromHandle(const BlcInfo* handle);
BLC_EXPORT uint16_t* blcGetMapDimMFromHandle(const BlcInfo* handle);
BLC_EXPORT uint16_t* blcGetMapDimLFromHandle(const BlcInfo* handle);
BLC_EXPORT uint16_t* blcGetRatioTab8FromHandle(const BlcInfo* handle);
BLC_EXPORT double* blcGetRatioTabYFromHandle(const BlcInfo* handle);
BLC_EXPORT double* blcGetRatioTabLFromHandle(const BlcInfo* handle);
BLC_EXPORT double* blcGetClipTabFromHandle(const BlcInfo* handle);
BLC_EXPORT uint32_t blcGetShiftValueH(const BlcInfo* handle);
BLC_EXPORT uint32_t blcGetShiftValueV(const BlcInfo* handle);
BLC_EXPORT uint32_t blcIsCombined(const BlcInfo* handle);
BLC_EXPORT int32_t blcResetGMDOffset(BlcInfo* handle);
BLC_EXPORT int32_t blcSetCorrectionOptions(BlcInfo* handle, const BlcOptions* options);
BLC_EXPORT int32_t blcSetYCC2RGBConversionMode(BlcInfo* handle, int flag);
BLC_EXPORT int32_t blcSetupLUT(BlcInfo* handle, uint32_t gammaY, uint32_t gammaL, uint32_t bits);
BLC_EXPORT int32_t blcCreateGrayHFromImg(BlcInfo* handle, const BlcIDS* source, const BlcIMGDESC* desc,
                                         LmProgressCallback callback, void* user, LmProgress* progress);
BLC_EXPORT int32_t blcCreateGrayDimMLFromGMDH(BlcInfo* handle, LmProgressCallback callback, void* user,
                                              LmProgress* progress);
BLC_EXPORT int32_t blcCreateGrayDim(BlcInfo* handle, const BlcIDS* source, const BlcIMGDESC* desc,
                                    LmProgressCallback callback, void* user);
BLC_EXPORT int32_t blcModifyGrayDim(BlcInfo* handle, const void* curve, uint32_t count, uint32_t type);
BLC_EXPORT int32_t blcDetermineGammaParam(const BlcGammaStats* stats, const void* curve, uint32_t count, uint32_t type,
                                          const BlcGammaShape* shape, uint32_t* gammaY, uint32_t* gammaL);
BLC_EXPORT int32_t blcApplyCorrection(BlcInfo* handle, const BlcIDS* source, const BlcIDS* destination,
                                      const BlcIMGDESC* desc, LmProgressCallback callback, void* user);

#ifdef __cplusplus
}
#endif
