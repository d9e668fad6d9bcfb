// The interface tables the film, multi-crop, geometry and automatic-correction adapters call, and
// the records that cross them. Slots 0 to 2 of every table are add-reference, release and
// get-version; the numbers below are the plug-ins' own operations from slot 3 on.
//
// Plug-ins of the system (multi-crop, MC2P, DDT, Tiva, moire, rotation, TDG, VXM) follow their own
// interface definitions; for the plug-ins that are not part of the system (IR, SIR, NBS, CAPS, FCK,
// FDP) these declarations are the contract: what the adapter passes, in which order.
#pragma once

#include <cstddef>
#include <cstdint>

#include "scan_module/chain/mck_records.h"

extern "C" {

// ---- MC (multicrop_filter), MC2P (mc2plus_filter), DDT (ddt_filter) ----
inline constexpr int kMCMaxCrops = kMCSearchResultEntries;
// What a version-1 plug-in writes per crop: bounding box and corners only.
inline constexpr std::size_t kMCVersion1EntryBytes = 48;

struct MC_IMAGE_INFO_SHORT {
    std::uint16_t width, height, resolution_x, resolution_y, lineBytes, bitsPerPixel, x, y;
};
static_assert(sizeof(MC_IMAGE_INFO_SHORT) == 16);
// The long form is MCImageInfo.

inline constexpr int kMCOpInitialize = 3;
inline constexpr int kMCOpSearch = 4;
inline constexpr int kMCOpAdjust = 5;
typedef std::uint32_t (*MCInitializeFn)(const void* parameter);
typedef std::uint32_t (*MCSearchFn)(const void* info, const void* pixels, MC_SEARCH_RESULT* result);
typedef std::uint32_t (*MCAdjustFn)(const void* info, const void* pixels, const MCINFO* crop, void* cut,
                                    void** cutPixels, std::uint32_t options);

inline constexpr int kMC2POpInitialize = 3;
inline constexpr int kMC2POpSearch = 4;
typedef std::uint32_t (*MC2PInitializeFn)(const void* parameter);
typedef std::uint32_t (*MC2PSearchFn)(const void* info, const void* pixels, MC_SEARCH_RESULT* result);

inline constexpr int kDDTOpInit = 3;
inline constexpr int kDDTOpFree = 4;
inline constexpr int kDDTOpExec = 5;
typedef std::uint32_t (*DDTInitFn)();
typedef std::uint32_t (*DDTFreeFn)();
typedef std::uint32_t (*DDTExecFn)(const MC_SEARCH_RESULT* result, std::uint8_t index, std::uint32_t unused,
                                   std::uint32_t* flags);

// ---- CAPS, film-frame search, with FCK, its per-frame check ----
struct CapsImageInfo {
    std::uint16_t width, height, resolution_x, resolution_y, lineBytes;
};
static_assert(sizeof(CapsImageInfo) == 10);
inline constexpr std::size_t kCapsV1Bytes = 3848;
inline constexpr std::size_t kCapsV1EntryOffset = 8;
inline constexpr std::size_t kCapsV1EntryBytes = 64;
inline constexpr std::size_t kCapsV2Bytes = 1202;
inline constexpr std::size_t kCapsV2EntryOffset = 2;
inline constexpr std::size_t kCapsV2EntryBytes = 20;
inline constexpr int kCapsOpStart = 3;
inline constexpr int kCapsOpSearch = 4;
inline constexpr int kFCKOpCheck = 3;
typedef std::int32_t (*CapsStartFn)(const void* parameter);
typedef std::int32_t (*CapsSearchFn)(const CapsImageInfo* info, const void* image, void* buffer, std::int32_t value);
typedef std::int32_t (*FCKCheckFn)(const CapsImageInfo* info, const void* image, const void* frame);

// ---- NBS, single-document search ----
struct NBSMaskRecord {
    std::uint8_t* mask;
    std::int32_t maskLineBytes, width, height, resolution, one;
};
struct NBSRect {
    std::int32_t left, top, right, bottom;
};
inline constexpr std::size_t kNBSResultBytes = 0x100000;
inline constexpr std::size_t kNBSRegionBytes = 48;
inline constexpr int kNBSOpMask = 3;
inline constexpr int kNBSOpAnalyse = 4;
inline constexpr int kNBSOpSet = 5;
typedef std::int32_t (*NBSMaskFn)(const void* image, std::int32_t width, std::int32_t height, std::uint8_t* mask);
typedef std::int32_t (*NBSSetFn)(std::int32_t what, std::int32_t value);
typedef std::int32_t (*NBSAnalyseFn)(const NBSMaskRecord* mask, const NBSRect* rect, void* buffer, std::int32_t size,
                                     std::int32_t zero);

// ---- IR and SIR, infrared dust removal ----
struct SMFilmImage {
    std::int32_t width, height, resolution_x, resolution_y, lineBytes, offsetX, dataOffset;
    std::uint8_t samples, depth, one, film;
};
static_assert(sizeof(SMFilmImage) == 32);
typedef std::uint8_t (*SMCancelPollFn)();
inline constexpr int kIROpRun = 3;
inline constexpr int kSIROpRunV1 = 3;
inline constexpr int kSIROpRunV2 = 4;
typedef std::int32_t (*IRRunFn)(const char* colourPath, const SMFilmImage* colour, const char* infraredPath,
                                const SMFilmImage* infrared, std::int32_t memoryLimit, void* param_buffer,
                                std::int32_t param_size, const char* param_deviceName, std::uint16_t level,
                                std::uint16_t strips, SMCancelPollFn poll);
typedef std::int32_t (*SIRRunV1Fn)(const char* tiffPath, const SMFilmImage* image, std::int32_t memoryLimit,
                                   void* param_buffer, std::int32_t param_size, const char* param_deviceName,
                                   std::uint16_t level, std::uint16_t strips, SMCancelPollFn poll);
typedef std::int32_t (*SIRRunV2Fn)(const char* tiffPath, const SMFilmImage* image, std::int32_t memoryLimit,
                                   void* param_buffer, std::int32_t param_size, const char* param_deviceName,
                                   std::uint16_t level, std::uint16_t gammaFlag, std::uint16_t strips,
                                   SMCancelPollFn poll);

// ---- TIVA (tiva_filter) ----
struct LuneImageInfo {
    std::int32_t width, lineBytes, lines, zero, firstLine, resolution_x, resolution_y;
    std::uint16_t bitsPerPixel, flags;  // flags: 1 the image's first line, 2 its last
};
static_assert(sizeof(LuneImageInfo) == 32);
inline constexpr int kTivaOpExecuteV1 = 4;
inline constexpr int kTivaOpBandHeight = 6;
inline constexpr int kTivaOpExecuteV2 = 7;
typedef std::uint8_t (*LuneBandHeightFn)(std::int32_t* bandHeight, std::int32_t resolution_x, std::int32_t resolution_y,
                                         std::uint16_t level, std::uint16_t documentType, const char* deviceName,
                                         void* param, std::int32_t paramSize);
typedef std::uint8_t (*LuneExecuteV1Fn)(LuneImageInfo* out, std::uint8_t* band, const LuneImageInfo* in,
                                        const std::uint8_t* line, std::uint16_t level, std::uint16_t documentType,
                                        const char* deviceName, void* param, std::int32_t paramSize);
typedef std::uint8_t (*LuneExecuteV2Fn)(LuneImageInfo* out, std::uint8_t* band, const LuneImageInfo* in,
                                        const std::uint8_t* line, std::uint16_t level, std::uint16_t documentType,
                                        std::uint16_t gammaFlag, const char* deviceName, void* param,
                                        std::int32_t paramSize);

// ---- MOIRE (moire_filter) ----
// The first description is the one the plug-in fills (the lines it produced); the second is the
// input, lines 1 for an execute and the reduction factor for the size request.
struct MoireImageInfo {
    std::uint16_t samples, depth;
    std::int32_t width, lineBytes, lines, resolution_x, resolution_y;
    std::uint16_t alignment, zero;
};
static_assert(sizeof(MoireImageInfo) == 28);
struct MoireCalcRequest {
    MoireImageInfo destination;
    MoireImageInfo source;
    std::uint16_t factorX, factorY;
    void* param;
    std::uint32_t paramSize;
    const char* deviceName;
};
struct MoireExecuteRequest {
    MoireImageInfo destination;
    std::uint8_t* destinationBuffer;
    MoireImageInfo source;
    const std::uint8_t* sourceBuffer;
    std::uint16_t factorX, factorY, firstLine, lastLine;
    void* param;
    std::uint32_t paramSize;
    const char* deviceName;
};
inline constexpr int kMoireOpCalcDestImage = 3;
inline constexpr int kMoireOpExecute = 4;
inline constexpr int kMoireOpCancel = 5;
typedef std::uint32_t (*MoireCalcFn)(MoireCalcRequest* request);
typedef std::uint8_t (*MoireExecuteFn)(MoireExecuteRequest* request);
typedef std::int32_t (*MoireCancelFn)();

// ---- ROTATE (rotate_filter) ----
inline constexpr int kRotateOpBitmap = 3;
inline constexpr int kRotateOpInitializeFF3 = 10;
inline constexpr int kRotateOpTerminateFF3 = 11;
inline constexpr int kRotateOpCancelFF3 = 12;
inline constexpr int kRotateOpFF3 = 13;
typedef std::int32_t (*RotateBitmapFn)(std::int32_t type, const char* source, const char* destination,
                                       const char* temporaryFolder, std::int32_t width, std::int32_t height,
                                       std::int32_t bytesPerPixel);
typedef std::int32_t (*RotateInitializeFF3Fn)(void** handle, std::int32_t type, int fd, std::int32_t width,
                                              std::int32_t height, std::int32_t bytesPerPixel, std::uint8_t** band,
                                              std::int32_t* bandLines);
typedef void (*RotateTerminateFF3Fn)(void** handle);
typedef void (*RotateCancelFF3Fn)(void* handle);
typedef std::int32_t (*RotateFF3Fn)(void* handle);

// ---- TDG (tdg_filter) ----
inline constexpr int kTDGOpInitialize = 3;
inline constexpr int kTDGOpTerminate = 4;
inline constexpr int kTDGOpUpdate = 5;
inline constexpr int kTDGOpSetParameter = 6;
inline constexpr int kTDGOpSetLine = 7;
inline constexpr int kTDGOpGetLine = 8;
inline constexpr int kTDGOpSetWidth = 9;
inline constexpr int kTDGOpSetHeight = 10;
inline constexpr int kTDGOpSetSample = 11;
inline constexpr int kTDGOpSetDepth = 12;
inline constexpr int kTDGOpSetResolution = 13;
inline constexpr int kTDGOpSetMonitorGamma = 14;
typedef std::int32_t (*TDGInitializeFn)(void** handle);
typedef void (*TDGTerminateFn)(void** handle);
typedef std::int32_t (*TDGUpdateFn)(void* handle);
typedef void (*TDGSetParameterFn)(void* handle, const void* parameter);
typedef void (*TDGSetLineFn)(void* handle, const std::uint8_t* line);
typedef std::int32_t (*TDGGetLineFn)(void* handle, std::uint8_t* out);
typedef void (*TDGSetU32Fn)(void* handle, std::uint32_t value);
typedef void (*TDGSetU16Fn)(void* handle, std::uint16_t value);
typedef void (*TDGSetDoubleFn)(void* handle, double value);

// ---- VXM (vxm_10) and FDP, which offers the same operations 3 to 11 ----
inline constexpr int kVXMOpInitialize = 3;
inline constexpr int kVXMOpTerminate = 4;
inline constexpr int kVXMOpUpdate = 5;
inline constexpr int kVXMOpSetLine = 6;
inline constexpr int kVXMOpGetLine = 7;
inline constexpr int kVXMOpSetWidth = 8;
inline constexpr int kVXMOpSetHeight = 9;
inline constexpr int kVXMOpGetFaces = 10;
inline constexpr int kVXMOpSetFilename = 11;
inline constexpr int kVXMOpSetDepth = 12;
typedef std::int32_t (*VXMInitializeFn)(void** handle);
typedef void (*VXMTerminateFn)(void** handle);
typedef std::int32_t (*VXMUpdateFn)(void* handle);
typedef void (*VXMSetLineFn)(void* handle, const std::uint8_t* line);
typedef std::int32_t (*VXMGetLineFn)(void* handle, std::uint8_t* out);
typedef void (*VXMSetValueFn)(void* handle, std::int32_t value);
typedef std::int32_t (*VXMGetFacesFn)(void* handle);
typedef void (*VXMSetFilenameFn)(void* handle, const char* path);

}  // extern "C"
