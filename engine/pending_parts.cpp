// Operations of the engine whose own code comes with later work. Each answers as the engine does
// while that module is absent; the work that brings a module deletes its stubs here.
#include "engine/core/vxm_context.h"
#include "engine/core/vxm_modules.h"

namespace vxm {

namespace {
VXMPendingProbe pendingProbe = nullptr;
void Reached(const char* module) {
    if (pendingProbe)
        pendingProbe(module);
}
}  // namespace

void SetPendingProbe(VXMPendingProbe probe) { pendingProbe = probe; }

// Without these modules no table or mask is made and every picture stays as it is.
void MeasureSubject(VXMContext&, const VXMImage_sRAW8_8&, VXMFaceArray&) { Reached("MeasureSubject"); }
void MeasureSubjectArea(VXMContext&, const VXMImage_sRAW8_8&, const VXMQuadrangle&) { Reached("MeasureSubjectArea"); }
void MakeToneCurve(VXMContext&, uint32_t, uint32_t) { Reached("MakeToneCurve"); }
void MakeBrighteningTable(VXMContext&, uint32_t, uint32_t) { Reached("MakeBrighteningTable"); }
void ApplyBrightening(VXMContext&, uint32_t, VXMImage_sRAW8_8&) { Reached("ApplyBrightening"); }
void FillSpot(VXMContext&, VXMImage_sRAW8_8&, const VXMQuadrangle&) { Reached("FillSpot"); }
void Smooth(VXMContext&, const VXMImage_sRAW8_8&, VXMImage_sRAW8_8&, uint32_t, VXMStopQuery, void*) {
    Reached("Smooth");
}
void Sharpen(VXMContext&, const VXMImage_sRAW8_8&, VXMImage_sRAW8_8&, uint32_t, VXMStopQuery, void*) {
    Reached("Sharpen");
}
void ApplyToneCurve(VXMContext&, VXMImage_sRAW8_8&) { Reached("ApplyToneCurve"); }
void AdjustToneAndColour(VXMContext&, VXMImage_sRAW8_8&, const uint32_t*) { Reached("AdjustToneAndColour"); }
void BalanceColour(VXMContext&, VXMImage_sRAW8_8&, const uint32_t*, bool) { Reached("BalanceColour"); }
void LiftBrightColours(VXMContext&, VXMImage_sRAW8_8&, uint32_t) { Reached("LiftBrightColours"); }

}  // namespace vxm
