// The fixed order of the line stages: stage codes and the four stage tables that the line pump
// copies its program from, chosen by the parameter list's "SCANFLOW" generation.
#pragma once

#include <cstdint>
#include <span>

// Stage codes.
enum SMStageCode : std::int32_t {
    kStageSource = 1,  // becomes kStageDeviceRead or kStageBitmapRead
    kStageDeviceRead = 2,
    kStageBitmapRead = 3,
    kStageSensorSetGet = 4,
    kStageSensorGet = 5,
    kStageMatrixSetGet = 6,
    kStageMatrixGet = 7,
    kStageRawCopy = 8,
    kStageGutterOneCall = 9,
    kStageGutterSetGet = 10,
    kStageGutterGet = 11,
    kStageAutoGamma = 12,
    kStageAutoGammaZoom = 13,  // zoom preview; runs before the raw copy
    kStageDegamma = 14,
    kStageGamma16 = 15,
    kStageColourMasking = 16,
    kStage3DTable = 17,
    kStageRgbToGray = 18,
    kStageRegamma = 19,
    kStageCopy16 = 20,
    kStageTone16 = 21,
    kStageTone8 = 22,      // fused
    kStageTone8Gray = 23,  // fused
    kStageTone16To8 = 24,  // fused
    kStageColourMatching = 25,
    kStageHistgram = 26,
    kStageUserTone = 27,
    kStageUserTone16To8 = 28,  // fused
    kStage16To8 = 29,
    kStageTivaSetGet = 30,
    kStageTivaGet = 31,
    kStageIRSetGet = 32,
    kStageIRGet = 33,
    kStageSIRSetGet = 34,
    kStageSIRGet = 35,
    kStageMoireSetGet = 36,
    kStageMoireGet = 37,
    kStageResizeSetGet = 38,
    kStageResizeGet = 39,
    kStageFading = 40,
    kStageBacklightSetGet = 41,
    kStageBacklightGet = 42,
    kStageHSL = 43,
    kStageGrainSetGet = 44,
    kStageGrainGet = 45,
    kStageUnsharpSetGet = 46,
    kStageUnsharpGet = 47,
    kStageRotateSetGet = 48,
    kStageRotateGet = 49,
    kStageBlackWhite = 50,
    kStageSink = 51,  // becomes kStageWriteBitmap or kStageWriteRing
    kStageWriteBitmap = 52,
    kStageWriteRing = 53,
    kStageLivePreview = 54,
    kStageFilmProgress = 55,
    kStageLineProgress = 56,
    kStageCancelFill = 57,  // set by the pump
    kStagePhotoFixSetGet = 58,
    kStagePhotoFixGet = 59,
    kStageDocumentFixSetGet = 60,
    kStageDocumentFixGet = 61,
    kStageResize2SetGet = 62,
    kStageResize2Get = 63,
    kStageHSL2 = 64,
};

// One entry of the pump's program: stage code, pull mark (1 where the pump may come back to pull a
// further line; the pump replaces it by the backward distance) and two words that start at 0.
struct SMStageEntry {
    std::int32_t code = 0;
    std::int32_t pull = 0;
    std::int32_t word2 = 0;
    std::int32_t word3 = 0;
    bool operator==(const SMStageEntry&) const = default;
};

inline constexpr int kSMStageListEntries = 100;

extern const std::span<const SMStageEntry> ip_standard;       // "SCANFLOW" below 2008
extern const std::span<const SMStageEntry> ip_standard_2008;  // 2008 and 2009
extern const std::span<const SMStageEntry> ip_standard_2010;  // 2010
extern const std::span<const SMStageEntry> ip_standard_2011;  // 2011 and later

// The table of a "SCANFLOW" generation.
std::span<const SMStageEntry> SelectStageTable(std::int32_t scanflow);

// Copies the generation's table into the pump's 100-entry list (the rest zero); the entry count.
int CopyStageTable(std::int32_t scanflow, SMStageEntry (&list)[kSMStageListEntries]);
