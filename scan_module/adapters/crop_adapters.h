// Adapters of the analysis plug-ins that find documents and film frames (module 0x04): the
// multi-crop search and crop cut-out (MC), the result check (MC2P), the document-type flags of a crop
// (DDT), the single-document search (NBS) and the film-frame search (CAPS, with FCK's frame check).
//
// Counts that come from a plug-in are clamped to what their records hold before anything is read
// through them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "filters/crop_geometry/multicrop/multicrop_filter.h"
#include "filters/outside/caps_filter.h"
#include "platform/cf/value.h"
#include "scan_module/chain/mck_resampler.h"
#include "scan_module/files/sm_bitmap.h"

struct PlugInInfo;

using MCSearchResultPtr = std::unique_ptr<MC_SEARCH_RESULT>;

// ---- MC ----
// Versions 2 and 3 load the parameter file first; then MC_Initialize with the parameter.
std::int32_t startMC(PlugInInfo* entry, std::int32_t version);
// A new result, or the error (the result stays null). A memory bitmap is needed.
std::int32_t MC2_search(PlugInInfo* entry, smBITMAP_5* bitmap, MCSearchResultPtr* result, std::int32_t version);
// The crops found as MC2 dictionaries; a null array when the search failed.
cf::Array MC2(PlugInInfo* entry, smBITMAP_5* bitmap, std::int32_t version);
cf::Array Make_MC2_Array(const MC_SEARCH_RESULT* result);
// One crop covering the whole image at the multi-crop resolution; null when memory fails.
MCSearchResultPtr MC2_not_found(const smBITMAP_5* bitmap, std::int32_t resolutionX, std::int32_t resolutionY);
cf::Array MC2_NOPAPER(const smBITMAP_5* bitmap, std::int32_t resolutionX, std::int32_t resolutionY);
// The cut-out of one crop through the plug-in into a new memory bitmap.
std::int32_t DoAdjustImage(PlugInInfo* entry, smBITMAP_5* bitmap, const MCINFO* crop, std::unique_ptr<smBITMAP_5>* out,
                           std::int32_t version, std::int32_t offsetX, std::int32_t offsetY, std::int32_t width,
                           std::int32_t height);
// The same through the scan module's own resampler, in memory and from and into files.
std::int32_t DoAdjustImageMCK(smBITMAP_5* bitmap, const MCINFO* crop, std::unique_ptr<smBITMAP_5>* out,
                              std::int32_t offsetX, std::int32_t offsetY, std::int32_t sourceWidth,
                              std::int32_t sourceHeight, const MCKTrim& trim, std::int32_t tx, std::int32_t ty,
                              std::int32_t mcResolution);
std::int32_t DoAdjustImageMCKF(smBITMAP_5* bitmap, const MCINFO* crop, std::unique_ptr<smBITMAP_5>* out,
                               std::int32_t offsetX, std::int32_t offsetY, std::int32_t sourceWidth,
                               std::int32_t sourceHeight, const MCKTrim& trim, std::int32_t tx, std::int32_t ty,
                               std::int32_t mcResolution, const std::string& outputPath);

// ---- MC2P ----
std::int32_t startMC2P(PlugInInfo* entry);
std::int32_t MC2P_search(PlugInInfo* entry, smBITMAP_5* bitmap, MC_SEARCH_RESULT* result, std::int32_t version);

// ---- DDT ----
std::int32_t DetectDocumentType(PlugInInfo* entry, const MC_SEARCH_RESULT* result, std::int32_t index,
                                std::int32_t zero, std::uint32_t* flags);

// ---- NBS ----
// The region list of the analysis (null when it failed); its count clamped to what the buffer holds.
SmBlock NBS4_get_daof_buf(PlugInInfo* entry, smBITMAP_5* bitmap);
std::int32_t NBS4_COUNT(PlugInInfo* entry, smBITMAP_5* bitmap);
// One MC2 dictionary for exactly one qualifying region; a null array for none or several.
cf::Array NBS4(PlugInInfo* entry, smBITMAP_5* bitmap);
cf::Dictionary NBS4_Create_Crop_Dictionary(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height);
// The search on a copy reduced by the two factors; the result of one qualifying region, or null.
MCSearchResultPtr msr_NBS4(PlugInInfo* entry, PlugInInfo* zoom, smBITMAP_5* bitmap, std::int32_t factorX,
                           std::int32_t factorY);

// ---- CAPS with FCK ----
inline constexpr std::uint32_t kCapsMaxFrames = 60;
struct CapsFrame {
    std::int32_t kind;
    double x, y, width, height;
    std::int32_t values[5];
    std::int32_t check;  // 1 when FCK passed the frame
};
struct CapsFrameTable {
    std::uint32_t count;
    CapsFrame frame[kCapsMaxFrames];
};
std::int32_t startCAPS(PlugInInfo* entry, std::int32_t version);
std::unique_ptr<CapsFrameTable> getCaps_CAPS(PlugInInfo* caps, smBITMAP_5* bitmap, std::int32_t value,
                                             std::int32_t version, PlugInInfo* fck);
cf::Array createCapsDicitionary(const CapsFrameTable* table);
cf::Array createCapsDicitionaryZero();
