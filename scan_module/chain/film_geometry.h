// Film frame geometry: frames move between the film preview's pixels, the scanner's film area in
// units of its base resolution, and the request's crop frames in units of the crop resolution.
//
// Every function takes the film area from the ability record: the film frame list's area A and its
// current resolution pair (Rx, Ry), the base resolution B, and the sensor flag (sensor type 1),
// with which the film image lies mirrored left to right. A record without a film list, with a
// current entry outside its resolution table, or with B, Rx or Ry of 0 is refused with 0xA0000
// before anything is divided or changed.
#pragma once

#include <cstdint>

#include "devices/mld/mld_interface.h"
#include "scan_module/session/scan_info.h"

inline constexpr int kFilmCropCells = 60;

// One frame found on the film preview: pixels of the film area at (Rx, Ry), origin at its corner.
struct FilmCropCell {
    std::int32_t CellID = 0;
    double X = 0;
    double Y = 0;
    double Width = 0;
    double Length = 0;
    std::int32_t AdjustCropNear_Red = 0;
    std::int32_t AdjustCropNear_Green = 0;
    std::int32_t AdjustCropNear_Blue = 0;
    std::int32_t DetectType1 = 0;
    std::int32_t DetectType3 = 0;
    std::int32_t DetectType5 = 0;
};

// The film frame search result. A count outside 0..60 reads as the nearest of them.
struct FilmCropInfo {
    std::int32_t count = 0;
    FilmCropCell cell[kFilmCropCells];
};

struct FilmArea {
    double x = 0, y = 0, width = 0, height = 0;  // A, base units
    double B = 0;                                // base resolution
    double Rx = 0, Ry = 0;                       // the film preview's resolutions
    bool mirrored = false;                       // the sensor flag
};

// False for a record that cannot describe its film area (see above).
bool GetFilmArea(const MLDAbilityXp* ability, FilmArea& out);

// Scales every cell by f about its centre, within the film area. Nothing without a film area.
void UpdateFilmCropInfo(FilmCropInfo* csr, const MLDAbilityXp* ability, double f);

// A preview of the whole film area: image source 1, one-pass 0, the inch frame the area. 0 or 0xA0000.
std::int32_t SetupScanInfoForFilmPreview(ScanInfo* request, const MLDAbilityXp* ability);

// Moves crops 1 and up from film-area to scanner coordinates. 0 or 0xA0000.
std::int32_t UpdateScanInfoForFilmScan(ScanInfo* request, const MLDAbilityXp* ability);

// One crop per found cell, in slots 1 and up (an empty slot gets a copy of crop 0); unless `keep`
// is set, crop 0's output size decides each crop's scale. 0; -1 when a crop record cannot be
// made; 0xA0000 for the film area or when a scale would divide by a frame without size.
std::int32_t SetupScanInfoForFilmScan(ScanInfo* request, const MLDAbilityXp* ability, const FilmCropInfo* csr,
                                      std::int32_t keep);
