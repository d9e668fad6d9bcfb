// ScanInterface_5: a film frame in pixels of the preview bitmap that holds it.
#include <algorithm>

#include "scan_module/chain/film_geometry.h"
#include "scan_module/chain/scan_geometry.h"
#include "scan_module/session/error_decode.h"
#include "scan_module/session/scan_interface.h"

using sm_geometry::truncInt;

// The refusals come before the first write, so the outputs and the bitmap are then unchanged. Each
// output pointer, and bitmap, may be null.
std::int32_t ScanInterface_5::GetFilmXYWH(const ScanInfo& request, const ScanRect& frame, std::int32_t* X,
                                          std::int32_t* Y, std::int32_t* W, std::int32_t* H,
                                          std::shared_ptr<smBITMAP_5>* bitmap) {
    FilmArea A;
    if (!GetFilmArea(ScannerAbilityXp, A)) return kSMErrorStartUp;
    const double S = ScaleResolution;
    const CropSetting* crop = sm_geometry::cropAt(request, request.targetCrop);
    double x = frame.x, y = frame.y, w = frame.width, h = frame.height;
    std::int32_t outX, outY, outW, outH;
    // 1.
    if (ActionMode == kSMActionCropCorrect) {
        // This case only rescales from S to the preview: the origin is not taken off and the
        // limits below are not applied.
        if (S == 0) return kSMErrorStartUp;
        if (bitmap) *bitmap = smBitmapRAW;
        if (X) *X = truncInt(A.Rx / S * x);
        if (Y) *Y = truncInt(A.Ry / S * y);
        if (W) *W = truncInt(A.Rx / S * w);
        if (H) *H = truncInt(A.Ry / S * h);
        return 0;
    }
    if (ActionMode == kSMActionScan && crop && crop->RangeMode) {
        // 2.
        const double r = crop->Resolution;
        // Sizes are divided by S but positions by the crop's own resolution, so neither may be 0.
        if (S == 0 || r == 0) return kSMErrorStartUp;
        outW = truncInt(w / (S / A.Rx));
        outH = truncInt(h / (S / A.Ry));
        // x 1200 at 600 dpi is 600 preview pixels, less the area's origin of 300.
        outX = truncInt(truncInt(A.Rx / r * x) - A.Rx * A.x / A.B);
        outY = truncInt(truncInt(A.Ry / r * y) - A.Ry * A.y / A.B);
    } else if (ActionMode == kSMActionScan) {
        // 3.
        outX = truncInt(x - A.x * A.Rx / A.B);
        // The frame is already in preview pixels, so only the origin goes: 900 - 2400 * 300 / 1200
        // = 300.
        outY = truncInt(y - A.y * A.Ry / A.B);
        outW = truncInt(w);
        outH = truncInt(h);
    } else {
        // 4.
        outX = truncInt(x), outY = truncInt(y), outW = truncInt(w), outH = truncInt(h);
    }
    // 5.
    if (bitmap && ActionMode >= kSMActionPreview && ActionMode <= kSMActionScan) *bitmap = smBitmapRAW;
    // Zoom frames are passed on as given, negative positions included.
    if (ActionMode != kSMActionZoomPreview) {
        // 6.
        outX = std::max(outX, 0);
        outY = std::max(outY, 0);
        const double right = A.width * A.Rx / A.B, lower = A.height * A.Ry / A.B;
        // Uses the limited position, so it has to follow the two maxima. The sum is made in
        // double, where 32-bit values cannot overflow. A frame at 950, 100 wide, reaches 1000 and
        // is cut to 49.
        if (outX + static_cast<double>(outW) >= right) outW = truncInt(right - outX - 1);
        if (outY + static_cast<double>(outH) >= lower) outH = truncInt(lower - outY - 1);
    }
    if (X) *X = outX;
    if (Y) *Y = outY;
    if (W) *W = outW;
    if (H) *H = outH;
    return 0;
}
