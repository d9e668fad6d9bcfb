// The preview model's crop rectangles: preview coordinates to the scan's frame (table A), to the
// pixels of the preview image (table B) and to the request's frame in inches. Preview coordinates
// run bottom-up against scan coordinates, so each placement flips against the reference area.
//
// A reference side or resolution of 0 (a model without "Flatbed", a crop of no width) gives the
// empty result instead of an infinite or undefined one.
#include <cmath>

#include "ui/module/core/preview_info.h"
#include "ui/module/models/scanner_info.h"

using Model = ZEZ1800_PreviewInfo;

namespace {

bool usable(double divisor) { return std::isfinite(divisor) && divisor != 0.0; }

// Table B's placement before scaling; false for a rotation outside 0 ... 3.
bool placeInImage(std::int32_t R, bool M, double W, double H, double x, double y, double w, double h,
                  SRectDouble& out) {
    switch (R) {
    case 0: out = {M ? W - x - w : x, H - y - h, w, h}; return true;
    case 2: out = {M ? x : W - x - w, y, w, h}; return true;
    case 1: out = {y, M ? W - x - w : x, h, w}; return true;
    case 3: out = {H - y - h, M ? x : W - x - w, h, w}; return true;
    default: return false;
    }
}

// The reference sides that scale x and y: W and H, exchanged by a quarter turn.
void scaleSides(std::int32_t R, double W, double H, double& forX, double& forY) {
    const bool quarter = R == 1 || R == 3;
    forX = quarter ? H : W;
    forY = quarter ? W : H;
}

void clampOrigin(SRectDouble& r) {
    if (r.x < 0) r.x = 0;
    if (r.y < 0) r.y = 0;
}

}  // namespace

// ---- table A ----

void Model::setScanRectPixel2(SRectDouble* dest, std::int32_t R, std::int32_t M, double W, double H, double x, double y,
                              double w, double h) {
    if (!dest) return;
    const bool m = M != 0;
    switch (R) {
    case 0: *dest = {m ? W - x - w : x, H - y - h, w, h}; break;
    case 1: *dest = {y, m ? H - x - w : x, h, w}; break;
    case 2: *dest = {m ? x : W - x - w, y, w, h}; break;
    case 3: *dest = {W - y - h, m ? x : H - x - w, h, w}; break;
    default: break;
    }
}

void Model::setScanRectPixel(SRectDouble* dest, std::int32_t R, double W, double H, double x, double y, double w,
                             double h) {
    setScanRectPixel2(dest, R, 0, W, H, x, y, w, h);
}

void Model::setScanRectPixel3(SRectDouble* dest, std::int32_t R, std::int32_t M, double W, double H, double x, double y,
                              double w, double h) {
    setScanRectPixel2(dest, R, M, W, H, x, y, w, h);
}

// Feeder pages come out as they went in: only a quarter turn exchanges the sides.
void Model::setScanRectPixelADF(SRectDouble* dest, std::int32_t R, double x, double y, double w, double h) {
    if (!dest) return;
    *dest = R == 1 || R == 3 ? SRectDouble{x, y, h, w} : SRectDouble{x, y, w, h};
}

void Model::setScanSizePixel(SRectDouble* dest, std::int32_t R, double width, double height) {
    if (!dest) return;
    const bool quarter = R == 1 || R == 3;
    dest->width = quarter ? height : width;
    dest->height = quarter ? width : height;
}

namespace {

// Steps 1 to 3 of a platen crop: the frame by table A, the output size, the scale.
void fillCropScanRect(const ZEZ1800_CropInfo& crop, CropSetting& record, std::int32_t R, std::int32_t M, double W,
                      double H, double x, double y) {
    SRectDouble r{record.ScanRect.x, record.ScanRect.y, record.ScanRect.width, record.ScanRect.height};
    const double w = crop.getInputWidth_Pixel96(), h = crop.getInputHeight_Pixel96();
    Model::setScanRectPixel2(&r, R, M, W, H, x, y, w, h);
    Model::setScanSizePixel(&r, R, crop.getOutputWidth_Pixel96(), crop.getOutputHeight_Pixel96());
    record.ScanRect = {r.x, r.y, r.width, r.height};
    if (crop.getOutputSize() != 0)
        record.Scale = usable(w) ? crop.getOutputWidth_Pixel96() / w * 100.0 : 0.0;
    else
        record.Scale = crop.getMagnification();
}

}  // namespace

void Model::setCropScanRect(const ZEZ1800_CropInfo& crop, CropSetting* record, std::int32_t R, std::int32_t M, double W,
                            double H) const {
    if (!record) return;
    fillCropScanRect(crop, *record, R, M, W, H, crop.getInputX_Pixel96(), crop.getInputY_Pixel96());
}

void Model::setCropScanRectThumbAuto(const ZEZ1800_CropInfo& crop, CropSetting* record, std::int32_t R, std::int32_t M,
                                     double W, double H, double tx, double ty, double tw, double th) const {
    if (!record) return;
    const double x = crop.getInputX_Pixel96(), y = crop.getInputY_Pixel96();
    double px = 0, py = 0;
    switch (R) {
    case 0: px = x + tx, py = H - (ty + th - y); break;
    case 1: px = x + ty, py = y + tx; break;
    case 2: px = W - (tx + tw - x), py = y + ty; break;
    case 3: px = H - (ty + th - x), py = W - (tx + tw - y); break;
    default: return;
    }
    fillCropScanRect(crop, *record, R, M, W, H, px, py);
}

// ---- table B ----

SSizeDouble Model::previewImageSize(bool zoom) const {
    if (zoom) return {double(mZoomWidth), double(mZoomHeight)};
    if (mOWidth == 0 || mOHeight == 0) return mPreviewDataSize;
    return {double(mOWidth), double(mOHeight)};
}

void Model::setOrgPixelLRect2(SRectDouble* dest, bool zoom, std::int32_t R, std::int32_t M, double W, double H,
                              double x, double y, double w, double h, bool edge) const {
    if (!dest) return;
    SRectDouble r;
    if (!placeInImage(R, M != 0, W, H, x, y, w, h, r)) return;
    double sideX = 0, sideY = 0;
    scaleSides(R, W, H, sideX, sideY);
    if (!usable(sideX) || !usable(sideY)) {
        *dest = zeroSRectDouble();
        return;
    }
    // The image size and the factors are single precision, as the preview's own figures are.
    const SSizeDouble size = previewImageSize(zoom);
    const float IW = static_cast<float>(size.width), IH = static_cast<float>(size.height);
    const double fx = static_cast<float>(IW / sideX), fy = static_cast<float>(IH / sideY);
    r = {r.x * fx, r.y * fy, r.width * fx, r.height * fy};
    // Small crops lose too much to single precision.
    if (r.width < 32.0 || r.height < 32.0) {
        setOrgPixelLRectReCal(dest, zoom, R, M, W, H, x, y, w, h, edge);
        return;
    }
    clampOrigin(r);
    *dest = r;
}

void Model::setOrgPixelLRectReCal(SRectDouble* dest, bool zoom, std::int32_t R, std::int32_t M, double W, double H,
                                  double x, double y, double w, double h, bool edge) const {
    if (!dest) return;
    const bool empty = !usable(W) || !usable(H);
    // The edge flag keeps a crop on the area's far edge from reaching one pixel past the image.
    if (edge) W -= 0.05, H -= 0.05;
    SRectDouble r;
    double sideX = 0, sideY = 0;
    scaleSides(R, W, H, sideX, sideY);
    if (empty || !usable(sideX) || !usable(sideY) || !placeInImage(R, M != 0, W, H, x, y, w, h, r)) {
        *dest = zeroSRectDouble();
        return;
    }
    const SSizeDouble size = previewImageSize(zoom);
    const double fx = size.width / sideX, fy = size.height / sideY;
    r = {r.x * fx, r.y * fy, r.width * fx, r.height * fy};
    clampOrigin(r);
    *dest = r;
}

void Model::setOrgPixelLRect2ThumbAuto(SRectDouble* dest, std::int32_t R, double W, double H, double x, double y,
                                       double w, double h) const {
    if (!dest) return;
    SRectDouble r;
    if (!placeInImage(R, false, W, H, x, y, w, h, r)) return;
    const double from = mPlatenResolution;
    const double to = mUIScannerInfo ? mUIScannerInfo->platenPreviewResolution() : 0;
    if (!usable(from) || !usable(to)) {
        *dest = zeroSRectDouble();
        return;
    }
    r = {convertResolution(r.x, from, to), convertResolution(r.y, from, to), convertResolution(r.width, from, to),
         convertResolution(r.height, from, to)};
    clampOrigin(r);
    *dest = r;
}

// ---- the request's frame ----

ScanRect Model::getScanRectToSM(std::int32_t imageSource, const uim::ScanModeGeometry* mode) const {
    constexpr std::int32_t kPlatenRow = 0, kFilmRow = 21;
    if (!mode || !usable(mPlatenResolution)) return {};
    SPointDouble origin{};
    SSizeDouble size{};
    const bool film = imageSource == 1;
    switch (mMode) {
    case uim::kRequestBasic:
        if (film) {
            size = mode->getPaperSizeWH_Pixel96(kFilmRow);
            origin = mode->getPaperSizePoint_Pixel96(kFilmRow);
        } else {
            size = mode->getPaperSizeWH_Pixel96(kPlatenRow);
        }
        break;
    case uim::kRequestAdvanced:
        if (film) {
            const std::int32_t row = mode->getFilmSizePopupNumber();
            size = mode->getPaperSizeWH_Pixel96(row);
            origin = mode->getPaperSizePoint_Pixel96(row);
        } else {
            size = mode->getPaperSizeWH_Pixel96(mode->getPaperSizePopupNumber());
        }
        break;
    case uim::kRequestFramePicker: {
        const SRectDouble area = mode->getFilmPlatenRect_Pixel96();
        origin = {area.x, area.y};
        size = {area.width, area.height};
        break;
    }
    default: return {};
    }
    const double dpi = mPlatenResolution;
    return {pixelToInch(origin.x, dpi), pixelToInch(origin.y, dpi), pixelToInch(size.width, dpi),
            pixelToInch(size.height, dpi)};
}
