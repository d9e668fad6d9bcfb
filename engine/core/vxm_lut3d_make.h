// "Make 3DLUT A": the two colour tables of the automatic photo correction, made from the scene
// statistics, the photo-correction parameters and the colour estimates. Table A carries a tone
// curve with black and white levels, a chroma gain, the cast and white-point correction and a
// shift of skin toward the preferred region; table B, made only with a dynamic-range level,
// lifts the darkest face further and is blended in through the mask by the apply step.
#pragma once

#include <cstdint>
#include <span>

#include "engine/core/vxm_context.h"
#include "engine/core/vxm_rpx.h"

namespace vxm {

struct LutBuildSet {
    int32_t toneIn[65536];   // 8.8 level to 8.8 level, at most 65280
    int32_t toneOut[65536];  // applied after toneIn: the black-level stretch
    uint32_t shadowLevel;
    double chromaGain;
    double adaptWhite[3];
    double adaptDegree;
    double castMatrix[3][3];
    double castWeights[256];
    double skinShift[2];
    double skinWeights[256];
    double skinRefY, skinRefCb, skinRefCr;
    double darkFaceY, darkFaceLevel, darkFaceTarget;
    double faceY[10], faceCb[10], faceCr[10];

    void Init();
};

struct LutWorkspace {
    uint32_t baseCurve[256];
    int32_t highIn, shadowIn, highOut, shadowOut;
    LutBuildSet setA, setB;

    void Init();
};

void Make3DLutA(const VXMImage_RGB24* rgb, const VXMImage_RGB24* ycc, VXMContext* context);
// Steps 2 to 10 with the caller's workspace and without the step's absorbing of soft codes.
void Make3DLutSteps(VXMContext& context, LutWorkspace& workspace);

void LutLevels(VXMContext& context, LutWorkspace& w);
// Steps 6 to 8 of the levels: the output levels from the input levels, the highlight share p
// (percent) and the strength k. Raises 10 when the black level does not stay below the white.
void LutOutputLevels(int32_t highIn, int32_t shadowIn, int32_t p, double k, int32_t& highOut, int32_t& shadowOut);
void LutExpandCurve(LutWorkspace& w);
void LutWhiteStretch(LutBuildSet& set, int32_t highIn, int32_t highOut);
void LutShadowStretch(LutBuildSet& set, uint32_t S);
void LutChromaGain(VXMContext& context, LutBuildSet& set);
void LutSkinShift(VXMContext& context, LutBuildSet& set);
// The lift curve of table B (1024 entries, level x at 4x) and its scaled form.
void LutLiftCurve(VXMContext& context, LutBuildSet& set, double* curve);
void LutLiftScale(LutBuildSet& set, const double* curve, double* out);
void LutLiftTables(LutBuildSet& set, const double* out);
// The cusp tables of the tone mapping come with the call; the set gives the tone curve.
void LutFillGrid(VXM3DsRGB& table, const LutBuildSet& set, std::span<const double> cuspChroma,
                 std::span<const double> cuspLightness);

struct LutArc {
    double cx, cy, radius, startX, endX;
};
bool LutFillet(double slope1, double slope2, double kneeX, double kneeY, double distance, LutArc& arc);

}  // namespace vxm
