// The colour science of the skin-cast correction: the engine's YCbCr (doubles, Cb and Cr signed
// around 0) to and from CIE XYZ, the CIECAM02 appearance model both ways, the adaptation of one
// colour from a scene white to the display white, and the cast matrix and adapting white made from
// the estimated colour temperature and the measured skin and white colours.
#pragma once

#include <cstdint>
#include <span>

#include "engine/core/vxm_context.h"

namespace vxm {

struct CiecamViewing {
    double Yb, F, c, Nc, La, D, Xw, Yw, Zw;
};
// The conditions of an adaptation step with a given white and degree.
CiecamViewing AdaptationViewing(double Xw, double Yw, double Zw, double D);
inline constexpr double kDisplayWhite[3] = {95.04, 100.0, 108.89};

void RgbToYccInt(int32_t r, int32_t g, int32_t b, int32_t& y, int32_t& cb, int32_t& cr);
void YccToXyz(double y, double cb, double cr, double& X, double& Y, double& Z);
void XyzToYcc(double X, double Y, double Z, double& y, double& cb, double& cr);

// `count` samples of three doubles; without conditions the defaults (Yb 18, La 20, D from F and
// La, white 96.42, 100, 82.49). Raise 10 on bad input or a sample the model cannot take.
int32_t CiecamForward(const double* xyz, double* jab, const CiecamViewing* viewing, int32_t count);
int32_t CiecamInverse(const double* jab, double* xyz, const CiecamViewing* viewing, int32_t count);

// From the white (Xw, Yw, Zw) to the display white with degree D; a colour the model cannot take
// stays as it is.
void AdaptColor(double& y, double& cb, double& cr, double Xw, double Yw, double Zw, double D);

// The skin region's corners in (Cb, Cr), in cyclic order, and its centre.
inline constexpr double kSkinCentreCb = -17, kSkinCentreCr = 22;
bool InSkinRegion(double cb, double cr);
void SkinRegionTarget(double cb, double cr, double& cbOut, double& crOut);

// The correction as the context or a construction set holds it.
struct CastCorrection {
    const double (*matrix)[3];
    const double* weights;  // 256
};
void ApplyCast(const CastCorrection& cast, double y, double cb, double cr, double& yOut, double& cbOut, double& crOut);
void ApplyCastAndAdapt(const CastCorrection& cast, double& y, double& cb, double& cr, const double white[3], double D);

// Reference skin R, G, B at 3000 to 8000 K in steps of 1000 K (18 values, row by row) and the light's
// white (Cb, Cr) at 3000, 4000, 5000, 5500, 6000, 7000 and 8000 K.
double SkinReferenceAt(std::span<const double> table, int32_t kelvin, int channel);
void WhiteReferenceAt(int32_t kelvin, double& cb, double& cr);

// Both leave the context alone at 10000 K or more (no estimate). The skin references come from
// the data file (10 when it has none).
void CastMatrix(VXMContext& context, std::span<const double> skinRefRgb);
void AdaptingWhite(VXMContext& context);
void IlluminantCorrection(VXMContext& context);

}  // namespace vxm
