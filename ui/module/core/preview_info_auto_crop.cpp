// The preview model's auto-crop request and the geometry that turns a rectangle drawn on a rotated
// or mirrored preview back into the frame of the unrotated preview image.
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>

#include "ui/module/base/preview_names.h"
#include "ui/module/core/preview_info.h"
#include "ui/module/models/scanner_info.h"

using Model = ZEZ1800_PreviewInfo;
using namespace uim::preview;

namespace {

struct IntPoint {
    std::int32_t x = 0, y = 0;
};

std::int32_t clampInt32(std::int64_t v) {
    using limits = std::numeric_limits<std::int32_t>;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, limits::min(), limits::max()));
}

// The scan module's answer: four point dictionaries of numbers, or nothing usable.
std::optional<std::array<IntPoint, 4>> readNewPoints(const cf::Dictionary& carrier) {
    const cf::Array points = carrier ? carrier.get(kNewPoints).array() : cf::Array::null();
    if (!points || points.size() != 4) return std::nullopt;
    std::array<IntPoint, 4> out;
    for (std::size_t i = 0; i < 4; ++i) {
        SPointDouble p;
        if (!uim::readPoint(points.at(i), p)) return std::nullopt;
        out[i] = {toInt32(p.x), toInt32(p.y)};
    }
    return out;
}

// Preview pixels to auto-crop pixels; a resolution of 0 converts to nothing.
double toAutoCrop(double value, double preview, double autoCrop) {
    if (preview == autoCrop) return value;
    if (preview == 0.0) return 0.0;
    return convertResolution(value, preview, autoCrop);
}

// The crop's position in the unrotated frame (u, v, a, b), and the preview size turned with it.
struct Unrotated {
    double u, v, a, b, PW, PH;
};

std::optional<Unrotated> unrotate(const ZEZ1800_CropInfo& crop, std::int32_t R, bool mirror, double VW, double VH,
                                  double PW, double PH) {
    const double x = crop.getInputX_Pixel96(), y = crop.getInputY_Pixel96();
    const double w = crop.getInputWidth_Pixel96(), h = crop.getInputHeight_Pixel96();
    const double xm = mirror ? VW - (x + w) : x;
    switch (R) {
    case 0: return Unrotated{xm, y, w, h, PW, PH};
    case 1: return Unrotated{y, VW - (xm + w), h, w, PH, PW};
    case 2: return Unrotated{VW - (xm + w), VH - (y + h), w, h, PW, PH};
    case 3: return Unrotated{VH - (y + h), xm, h, w, PH, PW};
    default: return std::nullopt;
    }
}

}  // namespace

// ---- the auto-crop request ----

void Model::remakeCropAutoCropButton(const ns::Notification& n) {
    // 1.
    const cf::Dictionary info = n.userInfo ? n.userInfo : cf::Dictionary();
    mMode = toInt32(info.get(kMode).realValue());
    const uim::CropList crops = uim::cropListFromValue(info.get(kCropList));
    if (crops.empty()) {
        autoCrop = prevInitAutoCrop;
        return;
    }
    // 2. The last focused crop is the one drawn on top.
    SRectDouble r{};
    for (auto it = crops.rbegin(); it != crops.rend(); ++it) {
        const ZEZ1800_CropInfo& crop = **it;
        if (!crop.isFocus()) continue;
        const SSizeDouble visible = crop.getVisiblePreviewSize_Pixel96();
        setOrgPixelLRect2(&r, mPreviewMode == uim::kPreviewZoom, crop.getRotation(), 0, visible.width, visible.height,
                          crop.getInputX_Pixel96(), crop.getInputY_Pixel96(), crop.getInputWidth_Pixel96(),
                          crop.getInputHeight_Pixel96(), false);
        break;
    }
    // 3.
    const std::int64_t W1 = std::int64_t{getPreviewWidth()} - 1, H1 = std::int64_t{getPreviewHeight()} - 1;
    const std::int32_t x = toInt32(r.x), y = toInt32(r.y);
    const std::int32_t right = clampInt32(std::min<std::int64_t>(W1, std::int64_t{x} + toInt32(r.width)));
    const std::int32_t bottom = clampInt32(std::min<std::int64_t>(H1, std::int64_t{y} + toInt32(r.height)));
    cf::Array points;
    for (const IntPoint& p : {IntPoint{x, y}, IntPoint{right, y}, IntPoint{right, bottom}, IntPoint{x, bottom}})
        points.push_back(uim::pointDictionary(p.x, p.y));
    // 4. The scan module answers in the carrier before the post returns.
    const cf::Dictionary carrier;
    cf::Dictionary request;
    request.set(kPoints, points);
    request.set(kAutoCropPDic, carrier);
    ns::NotificationCenter::defaultCenter().post(kAuto_Crop2, mUIMObject, request);
    // 5. No answer (no preview, the stage failed) leaves four points at 0.
    std::array<IntPoint, 4> got = readNewPoints(carrier).value_or(std::array<IntPoint, 4>{});
    const double Rp = mUIScannerInfo ? mUIScannerInfo->platenPreviewResolution() : 0;
    const double Ra = mUIScannerInfo ? mUIScannerInfo->platenAutoCropResolution() : 0;
    if (Ra != Rp)
        for (IntPoint& p : got) p = {toInt32(toAutoCrop(p.x, Rp, Ra)), toInt32(toAutoCrop(p.y, Rp, Ra))};
    // 6.
    autoCrop = {double(got[0].x), double(got[0].y), double(got[1].x) - got[0].x, double(got[3].y) - got[0].y};
}

void Model::setAutoCropInitRect(const cf::Dictionary& rect) {
    SPointDouble min, max;
    if (rect && uim::readPoint(rect.get(kMin), min) && uim::readPoint(rect.get(kMax), max)) {
        prevInitAutoCrop = {min.x, min.y, max.x - min.x + 1, max.y - min.y + 1};
    } else {
        const double Rp = mUIScannerInfo ? mUIScannerInfo->platenPreviewResolution() : 0;
        const double Ra = mUIScannerInfo ? mUIScannerInfo->platenAutoCropResolution() : 0;
        prevInitAutoCrop = {0, 0, toAutoCrop(mOWidth, Rp, Ra), toAutoCrop(mOHeight, Rp, Ra)};
    }
    autoCrop = prevInitAutoCrop;
}

// ---- unrotating ----

SRectDouble Model::setLotationRectP96(const SRectDouble& r, const SSizeDouble& visibleSize, std::int32_t rotation) {
    const double VW = visibleSize.width, VH = visibleSize.height;
    switch (rotation) {
    case 0: return {r.x, VH - (r.y + r.height), r.width, r.height};
    case 1: return {r.y, r.x, r.height, r.width};
    case 2: return {VW - (r.x + r.width), r.y, r.width, r.height};
    case 3: return {VH - (r.y + r.height), VW - (r.x + r.width), r.height, r.width};
    default: return zeroSRectDouble();
    }
}

// Rotations 1 and 3 keep width and height as they are (unlike the form above); no caller yet
// depends on it, and the modes that come to use it must see whether they want the exchange.
void Model::setLotationRectPRV(SRectDouble* r, double width, double height, std::int32_t rotation) {
    if (!r) return;
    switch (rotation) {
    case 0: r->y = height - (r->y + r->height); break;
    case 1: std::swap(r->x, r->y); break;
    case 2: r->x = width - (r->x + r->width); break;
    case 3: {
        const double formerX = r->x;
        r->x = width - (r->y + r->width);
        r->y = height - (formerX + r->height);
        break;
    }
    default: break;
    }
}

void Model::setFilmCropScanRect(const ZEZ1800_CropInfo& crop, CropSetting* record, std::int32_t rotation,
                                std::int32_t mirror, double VW, double VH, double SX, double SY, double PW, double PH,
                                double OX, double OY) const {
    if (!record) return;
    const auto p = unrotate(crop, rotation, mirror == 1, VW, VH, PW, PH);
    if (!p) return;
    // 1. to 3. A contact image sensor reads film mirrored; the analysis frame is never mirrored.
    const double x = (mCIS ? p->PW - (SX + p->u + p->a) : SX + p->u) + OX;
    const double y = p->PH - (SY + p->v + p->b) + OY;
    // 4.
    const bool quarter = rotation == 1 || rotation == 3;
    const double w = quarter ? crop.getOutputHeight_Pixel96() : crop.getOutputWidth_Pixel96();
    const double h = quarter ? crop.getOutputWidth_Pixel96() : crop.getOutputHeight_Pixel96();
    record->ScanRect = {x, y, w, h};
    record->AGRect = {SX + p->u + OX, y, w, h};
    // 5.
    if (crop.getOutputSize() != 0)
        record->Scale = p->a != 0.0 && std::isfinite(p->a) ? w / p->a * 100.0 : 0.0;
    else
        record->Scale = crop.getMagnification();
}

void Model::setOrgPixelLRectThumbnail(SRectDouble* dest, const ZEZ1800_CropInfo& crop) const {
    if (!dest) return;
    const SSizeDouble visible = crop.getVisiblePreviewSize_Pixel96();
    const SSizeDouble full = crop.getPreviewSize_Pixel96();
    const SPointDouble start = crop.getPreviewStartPoint_Pixel96();
    const auto p =
        unrotate(crop, crop.getRotation(), crop.getMirror(), visible.width, visible.height, full.width, full.height);
    if (!p) return;
    setOrgPixelLRect2(dest, false, 0, 0, p->PW, p->PH, p->u + start.x, p->v + start.y, p->a, p->b, true);
}
