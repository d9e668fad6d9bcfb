// Operations of the engine whose own code comes with later work. Each answers as the engine does
// while that module is absent; the work that brings a module deletes its stubs here.
#include "engine/core/vxm_context.h"

namespace vxm {

namespace {

// The members that tell the two red-eye sets apart; every test is switched on in both. The
// remaining thresholds come with red-eye detection.
void SwitchEveryTestOn(VXMRedEyeParam& param) {
    for (uint8_t& on : param.testOn)
        on = 1;
}

}  // namespace

void InitRedEyeParamForAuto(VXMRedEyeParam& param) {
    SwitchEveryTestOn(param);
    param.aspectMin = 0.36;
    param.relativeSizeMin = 0.0035;
    param.fillMin = 0.38;
    param.pairAreaRatio = 0.45;
    param.pairDistanceMin = 3.5;
    param.pairDistanceMax = 13.2;
    param.pairFeatureDistanceMax = 205;
}

void InitRedEyeParam(VXMRedEyeParam& param) {
    SwitchEveryTestOn(param);
    param.aspectMin = 0.41;
    param.relativeSizeMin = 0.004;
    param.fillMin = 0.41;
    param.pairAreaRatio = 0.5;
    param.pairDistanceMin = 5.0;
    param.pairDistanceMax = 13.0;
    param.pairFeatureDistanceMax = 200;
}

}  // namespace vxm
