// The engine context: the whole state of one engine instance. The parts that later stages fill
// are declared here so that construction, reset and the analysis-state image are complete.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/vxm_image.h"
#include "engine/core/vxm_jobs.h"
#include "engine/core/vxm_lut3d.h"
#include "engine/core/vxm_records.h"

namespace vxm {

namespace data {
class VXMDataFile;
}

struct VXMRational {
    uint32_t numerator;
    uint32_t denominator;
    bool operator==(const VXMRational&) const = default;
};

inline constexpr VXMRational kVXMRationalUnset{0xFFFFFFFFu, 0xFFFFFFFFu};

// Where the image came from, in the Exif metadata's terms; all bits set means not given.
struct VXMExifInfo {
    uint32_t exifVersion;
    VXMRational sceneRational;
    uint32_t flash;
    uint32_t exposureMode;
    uint32_t whiteBalance;
    uint32_t sceneCaptureType;
    uint32_t skipMark;
    uint32_t extraValue1;
    uint32_t extraValue2;
    uint32_t colorSpace;
    VXMRational whitePoint[2];
    VXMRational primaryChromaticities[6];
    VXMRational gamma;
    VXMRational yCbCrCoefficients[3];

    static VXMExifInfo Unset();
    // Bit 0 of a flash value that is given: all bits set (not given, also after a failed
    // parameter make forgot the metadata) is no flash.
    bool FlashFired() const { return flash != 0xFFFFFFFFu && (flash & 1u) != 0; }
    bool operator==(const VXMExifInfo&) const = default;
};
static_assert(sizeof(VXMExifInfo) == 140);

// Scene measurements of the scene analysis.
struct VXMStatGroup {
    int16_t max, min, mean;
    int32_t variance;
};
struct VXMRegionStats {
    VXMStatGroup groups[10];  // R, G, B, Y, Cb, Cr, chroma, hue, Cr sum, Cb sum
    int32_t highlightY, highlightCb, highlightCr, shadowY, shadowCb, shadowCr;
};
struct VXMFaceTone {
    int32_t weight;
    int16_t corners[8];
    int32_t maxY, minY, meanY, maxCb, minCb, meanCb, maxCr, minCr, meanCr;
};
struct VXMSceneStats {
    VXMRegionStats whole;
    VXMRegionStats cells[36];
    int32_t faceCount;
    VXMFaceTone faces[10];
    int32_t faceSizeShare;
    int32_t width, height;
    int16_t neutralShare, redShare, greenShare, blueShare;
    double hueConcentration;
    int32_t levels[256][4];
    uint32_t chromaHist[323];
    uint32_t hueHist[360];
    uint32_t colourCube[729];
};

// The photo-correction parameter record.
struct VXMRpxParam {
    int32_t sceneClass;
    int32_t classMargin;
    VXMSceneStats* sceneStats;
    int32_t cellClass[36];
    int16_t faceCount;
    int16_t faceColor[10][3];
    int32_t wholeClass;
    int32_t wholeConfidence;
    int32_t gridClass;
    int32_t gridMargin;
    int32_t drcStrength;
    int16_t subjectColor[3];
    int32_t valid;
};

// The parameter block of the mask filter (dynamic-range mask and job 18's edge mask).
struct VXMMaskFilterBlock {
    void* workBuffer;
    uint32_t workSize;
    const uint8_t* sourcePixels;
    uint16_t sourceWidth, sourceHeight, sourceStride;
    uint16_t outputWidth, outputHeight;
    uint16_t regionWidth, regionHeight;
    int16_t regionX, regionY;
    uint8_t transposed;
    uint8_t* destinationPixels;
    uint32_t destinationSize;
    uint16_t rowLimit;
    uint16_t modeWord;
    uint16_t resultSizes[8];
    uint32_t scaleFactor;
};

// The 17-point colour table: 4913 nodes of three 8.8 samples.
inline constexpr int kVXMLutNodes = 17 * 17 * 17;
inline constexpr uint32_t kVXMLutLatticeBytes = kVXMLutNodes * 3 * 2;
static_assert(kVXMLutLatticeBytes == 29478);

// The red-eye verification tests, in the order of their switches in VXMRedEyeParam::testOn.
enum VXMRedEyeTest : int {
    kRedHueShare,
    kDarkLumaMax,
    kMeanLumaMax,
    kMeanLumaMin,
    kRedSatMin,
    kRedSatMax,
    kPeakRedSatMin,
    kRedDeviationMin,
    kLumaFloorRatio,
    kSatRangeMin,
    kRedSatFloorRatio,
    kRedStepMin,
    kSatStepMin,
    kRingGrayRatio,
    kEdgeMeanMin,
    kEdgeRangeMin,
    kSurroundRednessRatio,
    kCellLumaMax,
    kOuterLumaMin,
    kCellLumaMin,
    kNearLumaRangeMin,
    kNearRedRangeMin,
    kOuterHue,
    kOuterSatHueMargin,
    kOuterCellHue,
    kOuterSatMin,
    kOuterSatMax,
    kOuterCellSat,
    kEdgeCentroidFactor,
    kEdgeDensityRatioMin,
    kInnerEdgeDensityMin,
    kCellLumaSpreadMax,
    kRedEyeTests
};

// The red-eye parameter set of jobs 1 to 3: test switches and thresholds of detection, shape limits
// of candidate tracing, recolouring strengths and job 1's pairing limits.
class VXMRedEyeParam {
public:
    virtual ~VXMRedEyeParam() = default;
    uint8_t testOn[kRedEyeTests] = {};
    double redHueShare = 0;
    int32_t darkLumaMax = 0, meanLumaMax = 0, meanLumaMin = 0, redSatMin = 0, redSatMax = 0, peakRedSatMin = 0;
    int32_t redDeviationMin = 0;
    double lumaFloorRatio = 0;
    int32_t satRangeMin = 0;
    double redSatFloorRatio = 0;
    int32_t redStepMin = 0, satStepMin = 0;
    double ringGrayRatio = 0;
    int32_t edgeMeanMin = 0, edgeRangeMin = 0;
    double surroundRednessRatio = 0;
    int32_t cellLumaMax = 0, outerLumaMin = 0, cellLumaMin = 0, nearLumaRangeMin = 0, nearRedRangeMin = 0;
    int32_t outerHueMargin = 0, outerHuePercent = 0;
    int32_t outerSatHueMargin = 0;
    int32_t outerCellHueCells = 0;
    double outerCellHueShare = 0;
    int32_t outerSatMin = 0, outerSatMax = 0;
    int32_t outerCellSatMin = 0, outerCellSatMax = 0;
    double edgeCentroidFactor = 0, edgeDensityRatioMin = 0, innerEdgeDensityMin = 0;
    int32_t cellLumaSpreadMax = 0;
    double aspectMin = 0, relativeSizeMin = 0, perimeterRatioMin = 0, directionShareMax = 0, fillMin = 0;
    double eyeScale = 0, lumaStrength = 0, chromaStrength = 0;
    int32_t distLumaExp = 0, satLumaExp = 0, lumaLumaExp = 0, distChromaExp = 0, satChromaExp = 0;
    double pairAreaRatio = 0, pairDistanceMin = 0, pairDistanceMax = 0;
    int32_t pairFeatureDistanceMax = 0;
};
void InitRedEyeParamForAuto(VXMRedEyeParam& param);
void InitRedEyeParam(VXMRedEyeParam& param);

// The detail-enhancement mask of jobs 12 and 13: values 0..255 over a window of the host picture
// (maskX, maskY, maskWidth x maskHeight) and the sharpening it asks for.
struct VXMDetailRecord {
    uint8_t* mask = nullptr;
    int32_t maskBytes = 0;
    int32_t maskCapacity = 0;
    int32_t maskWidth = 0;
    int32_t maskHeight = 0;
    double strength = 0;
    int32_t maskX = 0;
    int32_t maskY = 0;
    uint8_t inUse = 0;
    int32_t radius = 0;

    VXMDetailRecord() = default;
    VXMDetailRecord(const VXMDetailRecord&) = delete;
    VXMDetailRecord& operator=(const VXMDetailRecord&) = delete;
    ~VXMDetailRecord() { Release(); }
    void Release() noexcept {
        CheckedFree(mask);
        mask = nullptr;
        maskBytes = maskCapacity = maskWidth = maskHeight = 0;
        strength = 0;
        maskX = maskY = 0;
        inUse = 0;
        radius = 0;
    }
    // The record cleared and in use, with a zeroed w x h mask at (x, y).
    void Allocate(int32_t w, int32_t h, int32_t x, int32_t y);
};

struct VXMSizeMap {
    int32_t vgaWidth = 0, vgaHeight = 0;
    int32_t workWidth = 0, workHeight = 0;
    int32_t srcWidth = 0, srcHeight = 0;
    int32_t dstWidth = 0, dstHeight = 0;
};

// Status words of parameter making; the fourth word is the dynamic-range correction value.
struct VXMStatusWords {
    uint32_t word[4];
    uint8_t flags[5];
    int32_t rpxMode;  // the useMetadata value the parameters were last made with; -1: never
    int32_t rpxSkipColor, rpxSkipDrc, rpxFlashFired, rpxMetaRatio, rpxClass, rpxClassConfidence;

    uint32_t& drcLevel() { return word[3]; }
};

// Results of parameter making and the colour-table construction that the reset zeroes.
struct VXMFurtherResults {
    int32_t colorTemperature;
    int32_t rpxCastStrength;
    int32_t rpxCellScore;
    int32_t rpxSkinColor[6];   // Y, Cb, Cr, R, G, B
    int32_t rpxWhiteColor[6];  // Y, Cb, Cr, R, G, B
    int32_t rpxCellColors[36][3];
    double castMatrix[3][3];
    double castWeights[256];
    double adaptDegree;
    double adaptWhite[3];
};

inline constexpr int kVXMChannelTableEntries = 65281;

struct VXMContext {
    VXMContext();
    VXMContext(const VXMContext&) = delete;
    VXMContext& operator=(const VXMContext&) = delete;
    ~VXMContext() = default;

    // Every analysis result back to its start; the metadata, size map and debug log stay.
    void Reset();

    VXMImageY8 grayImages[4];
    VXMJobManager jobs;
    VXMFaceArray faces;
    int32_t faceImageWidth = 0;
    int32_t faceImageHeight = 0;
    VXMSceneStats sceneStats{};
    VXMStatusWords status{};
    VXMRedEyeParam redEyeParamA;
    VXMRectArray redEyeListA;
    int32_t redEyeCountA = 0;
    VXMRpxParam rpx{};
    int32_t resultWord = 1;
    VXMMaskFilterBlock maskBlocks[2]{};
    VXM3DsRGB colourTables[2];
    VXMBufferRecord toneBuffer;
    VXMRedEyeParam redEyeParamB;
    VXMRectArray redEyeListB;
    int32_t redEyeCountB = 0;
    std::vector<double> channelTables[3];  // job 19's curves, red, green, blue
    VXMDetailRecord detailRecords[2];
    VXMBufferRecord correctionBuffers[3];  // the brightening tables of jobs 14 and 15, then one more
    // Mean lumas of jobs 14 and 15's measurements; -1 when not measured or failed.
    int32_t imageMeanLevel = -1, faceMeanLevel = -1, regionMeanLevel = -1;
    std::vector<int32_t> rpxFaceColors;  // Y, Cb, Cr per face
    VXMFurtherResults further{};
    VXMExifInfo exif = VXMExifInfo::Unset();
    VXMSizeMap sizeMap;
    VXMDebug debug;
    // The trained tables (face classifier, skin colours, ...); none makes each step that reads
    // one skip itself. The reset keeps it.
    std::shared_ptr<data::VXMDataFile> dataFile;
};

// The analysis-state image.
inline constexpr size_t kVXMStateBytes = 594972;
inline constexpr int32_t kVXMStateMaxFaces = 256;
inline constexpr int32_t kVXMStateMaxRects = 256;
inline constexpr int32_t kVXMStateMaxRecords = 1000;
inline constexpr uint32_t kVXMStateLatticeSlot = 215622;

// Writes the image into a buffer of `capacity` bytes; below the image's size raises 3 and
// writes nothing. At most 256 faces (the best first), 256 rectangles per list and 1,000 records.
void SaveAnalysisState(VXMContext& context, uint8_t* buffer, size_t capacity);
// Checks every count of the image first: a bad one raises 3 with the context reset and nothing
// loaded.
void LoadAnalysisState(VXMContext& context, const uint8_t* image);

}  // namespace vxm
