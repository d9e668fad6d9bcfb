// Film frame geometry: the plain functions over the request, the ability record and the film
// frame search result.
#include "scan_module/chain/film_geometry.h"

#include <algorithm>
#include <memory>
#include <new>

#include "scan_module/chain/scan_geometry.h"
#include "scan_module/session/error_decode.h"

// All checks run on a local copy, and out is assigned only at the end, so a refused record leaves
// the caller's area as it was. B, Rx and Ry are tested here because the functions below divide by
// B, and the scale and pixel computations by the resolutions.
bool GetFilmArea(const MLDAbilityXp* ability, FilmArea& out) {
    if (!ability || !ability->TPU_RGB || !ability->ResolutionList) return false;
    const MLDAbilityArea& a = *ability->TPU_RGB;
    if (a.CurrentIndex < 0 || a.CurrentIndex >= ability->ResolutionCount) return false;
    const MLDAbilityResolution& r = ability->ResolutionList[a.CurrentIndex];
    FilmArea f;
    f.x = a.x, f.y = a.y, f.width = a.width, f.height = a.height;
    f.B = ability->OpticalResolution;
    f.Rx = r.x, f.Ry = r.y;
    f.mirrored = ability->SensorType == 1;
    if (f.B == 0 || f.Rx == 0 || f.Ry == 0) return false;
    out = f;
    return true;
}

namespace {

// The limit for both loops over cell[] in this file, so a count from elsewhere cannot index past
// the array.
int cellCount(const FilmCropInfo& csr) { return std::clamp(csr.count, 0, kFilmCropCells); }

}  // namespace

// X and Y have to be moved before Width and Length change, since the shift is taken from the old
// size: X 50 and Width 100 at f 1.1 give X 50 + (100 - 110) / 2 = 45, then Width 110. The cap is
// the area's full size in preview pixels, whatever X is.
void UpdateFilmCropInfo(FilmCropInfo* csr, const MLDAbilityXp* ability, double f) {
    FilmArea A;
    if (!csr || !GetFilmArea(ability, A)) return;
    for (int i = 0; i < cellCount(*csr); ++i) {
        FilmCropCell& c = csr->cell[i];
        c.X = std::max(0.0, c.X + (c.Width - c.Width * f) / 2);
        c.Y = std::max(0.0, c.Y + (c.Length - c.Length * f) / 2);
        c.Width = std::min(A.width * A.Rx / A.B, c.Width * f);
        c.Length = std::min(A.height * A.Ry / A.B, c.Length * f);
    }
}

std::int32_t SetupScanInfoForFilmPreview(ScanInfo* request, const MLDAbilityXp* ability) {
    FilmArea A;
    if (!request || !GetFilmArea(ability, A)) return kSMErrorStartUp;
    request->Setting.ImageSource = 1;
    request->OnePass = kSMKindPlain;
    // Dividing base units by the base resolution gives inches: 1200 / 1200 = 1.
    request->Setting.ScanRect = ScanRect{A.x / A.B, A.y / A.B, A.width / A.B, A.height / A.B};
    return 0;
}

// The origin is added to the stored frame in place, so a second call on the same request would
// shift the crops again.
std::int32_t UpdateScanInfoForFilmScan(ScanInfo* request, const MLDAbilityXp* ability) {
    FilmArea A;
    if (!request || !GetFilmArea(ability, A)) return kSMErrorStartUp;
    request->Setting.ImageSource = 1;
    request->OnePass = kSMKindPlain;
    // crop_num counts crop 0 too, hence the last slot is one less; the minimum keeps it inside the
    // request's table.
    const int last = std::min(request->crop_num, kScanInfoMaxCrops) - 1;
    for (int slot = 1; slot <= last; ++slot) {
        CropSetting* crop = sm_geometry::cropAt(*request, slot);
        if (!crop) continue;
        // The area's origin in crop pixels is r * A.x / A.B, 600 * 1200 / 1200 = 600 at 600 dpi.
        // Only the position is clamped, between 0 and the area's far edge; width and height stay.
        // The inner maximum keeps the upper bound from dropping below the lower one, which
        // std::clamp requires.
        const double r = crop->Resolution;
        ScanRect& f = crop->ScanRect;
        // 1, 2.
        f.x = std::clamp(f.x + r * A.x / A.B, 0.0, std::max(0.0, r * A.x / A.B + r * A.width / A.B));
        f.y = std::clamp(f.y + r * A.y / A.B, 0.0, std::max(0.0, r * A.y / A.B + r * A.height / A.B));
        // 3, 4.
        crop->AGRect = f;
        // Mirrored after AGRect has taken the frame, so AGRect keeps the unmirrored position.
        if (A.mirrored) f.x = r * A.width / A.B - f.x - f.width - 1;
    }
    return 0;
}

std::int32_t SetupScanInfoForFilmScan(ScanInfo* request, const MLDAbilityXp* ability, const FilmCropInfo* csr,
                                      std::int32_t keep) {
    FilmArea A;
    if (!request || !GetFilmArea(ability, A)) return kSMErrorStartUp;
    const int cells = csr ? cellCount(*csr) : 0;
    // The area's size in preview pixels, the unit of the cells: 300 * 4000 / 1200 = 1000.
    const double L = A.Rx * A.width / A.B;
    const double bottom = A.Ry * A.height / A.B;
    const CropSetting* crop0 = sm_geometry::cropAt(*request, 0);
    const double w0 = crop0 ? crop0->ScanRect.width : 0, h0 = crop0 ? crop0->ScanRect.height : 0;

    // The frames first, so that a frame without size refuses the set-up before anything changes.
    ScanRect frames[kFilmCropCells];
    double unmirroredX[kFilmCropCells];
    for (int i = 0; i < cells; ++i) {
        const FilmCropCell& c = csr->cell[i];
        // 1.
        const double h = A.mirrored ? L - c.X - c.Width - 1 : c.X;
        // A mirrored cell at X 0, 100 wide in an area of 1000, starts at 1000 - 0 - 100 - 1 = 899.
        // Negative starts become 0 without shortening the cell.
        const double u = std::max(0.0, h), v = std::max(0.0, c.Y);
        // 2.
        ScanRect& f = frames[i];
        f.x = u + A.Rx * A.x / A.B;
        f.y = v + A.Ry * A.y / A.B;
        f.width = u + c.Width > L ? L - u : c.Width;
        f.height = v + c.Length > bottom ? bottom - v : c.Length;
        unmirroredX[i] = std::max(0.0, c.X) + A.Rx * A.x / A.B;
        // The same cases as the scale branches below, which divide by this width or height.
        if (!keep && ((w0 != 0 && h0 == 0 && f.width == 0) || (w0 == 0 && h0 != 0 && f.height == 0)))
            return kSMErrorStartUp;
    }

    request->crop_num = cells + 1;
    for (int i = 0; i < cells; ++i) {
        // A reference, so a new record lands in the request itself. A slot that already has a
        // record keeps its other settings, its own resolution included.
        std::shared_ptr<CropSetting>& slot = request->CropItem[i + 1];
        if (!slot) {
            try {
                slot = crop0 ? std::make_shared<CropSetting>(*crop0) : std::make_shared<CropSetting>();
            } catch (const std::bad_alloc&) {
                return -1;
            }
        }
        CropSetting& crop = *slot;
        crop.RangeMode = 0;
        crop.ScanRect = frames[i];
        crop.CropShape.Format = 0;
        // 3.
        if (!keep && !(w0 != 0 && h0 != 0)) {
            // Scale is in percent: width 400 asked of a 200 wide frame gives 100 * 400.5 / 200 =
            // 200.25.
            if (w0 != 0)
                crop.Scale = 100 * (w0 + 0.5) / crop.ScanRect.width;
            else if (h0 != 0)
                crop.Scale = 100 * (h0 + 0.5) / crop.ScanRect.height;
            else
                crop.Scale = crop.Resolution * 100 / A.Rx;
            // Replaced only after the scale is known, because the last branch still reads the
            // crop's old resolution.
            crop.Resolution = sm_geometry::truncInt(A.Rx);
        }
        // 4.
        crop.AGRect = crop.ScanRect;
        // Only x differs between the two frames: for the mirrored cell above AGRect.x is 300 and
        // ScanRect.x 1199.
        if (A.mirrored) crop.AGRect.x = unmirroredX[i];
    }
    return 0;
}
