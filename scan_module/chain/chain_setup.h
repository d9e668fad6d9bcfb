// Helpers shared by the chain set-ups of ScanInterface_5 (private to scan_module/chain).
#pragma once

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

#include "scan_module/chain/stage_adapters.h"
#include "scan_module/session/scan_info.h"

class ScanInterface_5;
class smBITMAP_5;
struct PlugInInfo;

namespace sm_chain {

// Codes of the set-ups.
inline constexpr std::int32_t kNoBitmap = 0x10000;  // no crop copy, no temporary file, no result bitmap

// The request's target crop, or null when its index lies outside the crop records.
CropSetting* TargetCrop(ScanInfo& request);

std::int32_t Generation(const ScanInterface_5& m);  // "SCANFLOW", 0 without a parameter list

// A double truncated to int32, saturating; NaN gives 0.
std::int32_t Trunc32(double v);

// Fills a descriptor's image fields from a bitmap (the image pointer only for a memory bitmap).
void FillFromBitmap(QLGIP_struct& gip, const smBITMAP_5& bitmap);
// Sets a depth the chain chooses, with its bytes per line.
void SetDepth(QLGIP_struct& gip, std::int64_t depth);

// A plug-in stage from the descriptor: ends the slot's old stage; no entry: no stage, 0; an empty
// initialiser: 0xA0000; else the initialiser's result with `level` and the option record, which is
// taken off the descriptor again afterwards.
std::int32_t InitDescriptorStage(SMAdapterDescriptorInit init, SMAdapterTerminate terminate, void*& slot,
                                 PlugInInfo* entry, QLGIP_struct& gip, std::int32_t level, std::int32_t optionType,
                                 void* options);

}  // namespace sm_chain
