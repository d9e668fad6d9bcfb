// Operations of the engine whose own code comes with later work. Each answers as the engine does
// while that module is absent; the work that brings a module deletes its stubs here.
#include "engine/core/vxm_colour_jobs.h"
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
void MakeFaceDetail(VXMContext&, const VXMImage_sRAW8_8&, VXMFaceArray&, uint32_t, VXMDetailRecord&) {
    Reached("MakeFaceDetail");
}
void ApplyFaceDetail(VXMContext&, VXMImage_sRAW8_8&, VXMDetailRecord&) { Reached("ApplyFaceDetail"); }
void ApplyRegionDetail(VXMContext&, VXMImage_sRAW8_8&, const VXMQuadrangle&, uint32_t) {
    Reached("ApplyRegionDetail");
}
void SmoothAndSharpen(VXMContext&, const VXMImage_sRAW8_8&, VXMImage_sRAW8_8&) { Reached("SmoothAndSharpen"); }
void MonochromeTone(VXMContext&, VXMImage_sRAW8_8&, int32_t) { Reached("MonochromeTone"); }

// Without the data file's gain-curve sets the colour balance has nothing to apply: it is skipped.
std::span<const double> GainCurveSet(VXMContext&, int32_t) {
    Reached("GainCurveSet");
    Raise(kVXMComputation);
}

}  // namespace vxm
