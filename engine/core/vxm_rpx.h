// "RPX make param": the photo-correction parameters of job 1. The first half classifies the scene
// from the scene statistics with two nearest-prototype classifiers (the whole image, then a vote
// of the 6 x 6 cells); the second half derives the capture fields from the image metadata, limits
// the dynamic-range strength, corrects a preview of the YCbCr working picture with a highlight and
// subject tone curve and estimates the light's colour temperature and the colour cast from it.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/core/vxm_context.h"
#include "engine/core/vxm_exception.h"
#include "engine/core/vxm_image.h"
#include "engine/data/vxm_scene_tables.h"

namespace vxm {

using data::RpxPrototypeSet;

// ---- Scene classification.

struct RpxClassifyResult {
    int32_t prototypeCount;
    int32_t nearest, nearestDistance, nearestClass, nearestWeight;
    int32_t second, secondDistance, secondClass, secondWeight;
    int32_t confidence;
};

// Y, Cb, Cr means; R, G, B means; highlightY; Y, Cb, Cr ranges.
struct RpxCellSummary {
    int32_t v[10];
};

struct RpxCellVote {
    int32_t cellClass, weight, confidence;
    RpxCellSummary summary;
};

struct RpxGridResult {
    int32_t gridClass, margin, strength, selectedCell;
};

void RpxFaceSizeShare(VXMSceneStats& stats);
void RpxFeatureVector(const VXMRegionStats& region, const VXMSceneStats& stats, const RpxPrototypeSet& set,
                      uint8_t* vector);
void RpxClassify(const RpxPrototypeSet& set, const uint8_t* vector, RpxClassifyResult& result);
int32_t RpxWholeImageClass(const VXMSceneStats& stats, const RpxClassifyResult& result);
RpxGridResult RpxGridVote(const RpxCellVote cells[36]);

// The first half with the sets given; RpxMakeSceneParam takes them from the context's data file.
void RpxMakeSceneParamWith(VXMContext& context, const RpxPrototypeSet& whole, const RpxPrototypeSet& cell);
void RpxMakeSceneParam(VXMContext* context);

// The first half's failure rule: a soft code clears the classification and `valid`; any other
// code passes on, anything else becomes 7.
template <class F>
void RpxGuardSceneMake(VXMContext& context, F&& make) {
    try {
        make();
    } catch (const VXMException& e) {
        if (!IsSoftCode(e.code())) throw;
        VXMRpxParam& p = context.rpx;
        p.sceneClass = p.classMargin = p.wholeClass = p.wholeConfidence = 0;
        p.gridClass = p.gridMargin = p.drcStrength = p.valid = 0;
    } catch (...) {
        Raise(kVXMOther);
    }
}

// ---- Capture fields, strength limits and the corrected preview.

// The cusp chroma and lightness tables (361 each) with the tone curve of 65536 entries.
struct RpxToneTables {
    std::span<const double> cuspChroma, cuspLightness;
    const int32_t* curve;
};

void RpxCaptureFields(VXMContext& context);
void RpxLimitDrcStrength(VXMRpxParam& param, int32_t mode);
uint16_t RpxFaceLiftTarget(uint16_t level, uint16_t percent);
int32_t RpxMaxCellChroma(const VXMRpxParam& param);
// The step's tone curve: 65536 entries of output level x 256, from the whole picture's highlight
// and the subject level.
std::vector<int32_t> RpxToneCurve(const VXMContext& context);
void RpxCorrectPreview(const VXMImage_RGB24& ycc, VXMImage_RGB24& corrected, VXMContext& context,
                       std::span<const double> cuspChroma, std::span<const double> cuspLightness);
void RpxToneMapYcc(const RpxToneTables& t, double& y, double& cb, double& cr);
int32_t RpxHueAngle(int32_t x, int32_t y);

// The second half on the VGA working pictures; soft failures reset the metadata and end with
// `drcLevel` 0 and `colorTemperature` 10000.
void RpxMakeColorParam(const VXMImage_RGB24* rgb, const VXMImage_RGB24* ycc, VXMContext* context);

// ---- Illuminant and colour-cast estimation.

void RpxEstimateColor(const VXMImage_RGB24& rgb, const VXMImage_RGB24& ycc, VXMContext& context);
// The white point (Y, Cb, Cr) of the corrected cell colours.
void RpxCellWhite(const VXMContext& context, int32_t& y, int32_t& cb, int32_t& cr);
void RpxCellScore(VXMContext& context);

// The pull of a white point toward the origin: 1 near the white locus, 0 far from it; the
// second form from the excess e of the two nearest locus points' distances over their own.
double RpxLocusFactor(int32_t cb, int32_t cr);
double RpxLocusFactorOfExcess(double e);

// Which part of the skin locus a skin chroma lies on, with its anchors and illuminants.
enum class RpxSkinCase { kWarm, kCool, kMiddle };
struct RpxSkinSegment {
    RpxSkinCase which;
    double q;
    int32_t p1[2], p2[2];
    int32_t firstIlluminant, illuminantCount;
    bool cellScore;  // the case lowers the cell score
    int32_t length;  // L
};
RpxSkinSegment RpxSkinLocusSegment(int32_t skinCb, int32_t skinCr);
// The same from the truncated distances of the skin radius to the three locus radii.
RpxSkinSegment RpxSkinLocusCase(int32_t e1, int32_t e2, int32_t e3);
// The temperature from the acceptance sums, or without an accepted candidate from the skin case.
int32_t RpxTemperature(const double acc[6], int64_t accepted, bool withFaces, const RpxSkinSegment& segment);

// The count-weighted mean (Cb, Cr) of a 7 x 7 window of the Cb/Cr histogram (index Cr byte x 256
// + Cb byte) starting at (cb0, cr0) in signed chroma; false when it is empty.
bool RpxWindowMean(const uint32_t* hist, int32_t cb0, int32_t cr0, int32_t& cb, int32_t& cr);

// Distinct colours with their counts, in the order they first appear.
struct RpxColourCount {
    int32_t r, g, b, count;
};
class RpxColourList {
public:
    RpxColourList();
    void Add(uint8_t r, uint8_t g, uint8_t b);
    const std::vector<RpxColourCount>& colours() const { return list_; }

private:
    std::vector<RpxColourCount> list_;
    std::vector<int32_t> index_;  // 64 x 64 x 64 quantised colours to their place, -1 when absent
};
// The plain search in list order, beside the index.
void RpxAddColourLinear(std::vector<RpxColourCount>& list, uint8_t r, uint8_t g, uint8_t b);

}  // namespace vxm
