/*
 * Gives the chain set-ups their common groundwork: finding the crop to work on, describing an
 * image to a plug-in and starting a plug-in stage in a slot. A descriptor is filled from a bitmap,
 * given another depth where the chain chooses one, and then passed to the stage start. Nothing is
 * kept here between calls; results go into the descriptor and the slot that the caller passes in.
 */
#include "scan_module/chain/chain_setup.h"

#include <limits>

#include "scan_module/files/sm_bitmap.h"
#include "scan_module/session/error_decode.h"
#include "scan_module/session/scan_interface.h"

namespace sm_chain {

CropSetting* TargetCrop(ScanInfo& request) {
    const std::int32_t t = request.targetCrop;
    if (t < 0 || t >= kScanInfoMaxCrops) return nullptr;
    // May also be null for a valid index whose record was never made, so callers need one null
    // test for both cases.
    return request.CropItem[t].get();
}

std::int32_t Generation(const ScanInterface_5& m) { return m.spam ? m.spam->SCANFLOW : 0; }

std::int32_t Trunc32(double v) {
    if (std::isnan(v)) return 0;
    // Both limits are tested before the cast, because casting a double outside the int32 range is
    // undefined.
    if (v >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
    if (v <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(v);
}

void FillFromBitmap(QLGIP_struct& gip, const smBITMAP_5& bitmap) {
    gip.width = bitmap.width;
    gip.height = bitmap.height;
    gip.samples = bitmap.samples;
    gip.depth = bitmap.depth;
    gip.resolution_x = bitmap.resolution_x;
    gip.resolution_y = bitmap.resolution_y;
    gip.nextlineOffset = static_cast<std::int64_t>(bitmap.lineBytes);
    gip.image = bitmap.fp == 0 ? bitmap.GetBitmapPointer() : nullptr;
}

void SetDepth(QLGIP_struct& gip, std::int64_t depth) {
    gip.depth = depth;
    // The line length is computed from the descriptor, so the new depth must be stored first.
    gip.nextlineOffset = QLGIPLineBytes(gip);
}

std::int32_t InitDescriptorStage(SMAdapterDescriptorInit init, SMAdapterTerminate terminate, void*& slot,
                                 PlugInInfo* entry, QLGIP_struct& gip, std::int32_t level, std::int32_t optionType,
                                 void* options) {
    SMTerminateAdapterStage(terminate, slot);
    if (!entry) return 0;
    if (!init) return kSMErrorStartUp;
    gip.level = level;
    gip.optionType = optionType;
    gip.options = options;
    const std::int32_t e = init(&slot, entry, &gip);
    // The option record belongs to the caller and may be gone after this call, while the
    // descriptor goes on to other stages. The level is left in place.
    gip.optionType = 0;
    gip.options = nullptr;
    if (e != 0) slot = nullptr;
    return e;
}

}  // namespace sm_chain
