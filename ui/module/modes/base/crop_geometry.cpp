// The two places of a crop frame, its outline on the preview (view points, origin bottom left) and
// its record (preview pixels at mPlatenResolution, in the shown orientation), the conversions
// between them and the scanned orientation, the preview's rotation, mirror and drawing transform,
// and the small helpers of the tabs.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

#include "ui/module/base/display_transform.h"
#include "ui/module/models/scanner_info.h"
#include "ui/module/modes/base/base_scan_mode.h"
#include "ui/module/modes/base/crop_support.h"
#include "ui/module/views/thumbnail_info.h"
#include "ui/module/views/widgets/preview_widgets.h"
#include "ui/module/views/widgets/text_widgets.h"
#include "ui/module/views/widgets/window_widgets.h"

using namespace uim::modes::crop;

// ---- shared checks

namespace uim::modes::crop {

void logRefused(const char* where, const SRectDouble& r) {
    std::fprintf(stderr, "QLUIM_10: %s: frame (%g, %g, %g, %g) is not finite; the crop keeps its frame\n", where, r.x,
                 r.y, r.width, r.height);
}

std::optional<ViewRatio> viewRatioOfShape(const ZEZ1800_CropInfo& crop) {
    const SSizeDouble ratio = crop.getRatio();
    if (!usableRatio(ratio)) return std::nullopt;
    const SSizeDouble view = crop.getPreviewViewSize(), visible = crop.getVisiblePreviewSize_Pixel96();
    if (!positive(visible.width) || !positive(visible.height)) return std::nullopt;
    const ViewRatio k{ratio.width * view.width / visible.width, ratio.height * view.height / visible.height};
    if (!positive(k.kw) || !positive(k.kh)) return std::nullopt;
    return k;
}

std::optional<ViewRatio> viewRatio(const ZEZ1800_CropInfo& crop) {
    return crop.isFixesRatio() ? viewRatioOfShape(crop) : std::nullopt;
}

bool placeOutline(CropViewC1400& view, const SRectDouble& r, const char* where) {
    if (!finite(r)) {
        logRefused(where, r);
        return false;
    }
    view.setFrame(toRect(r));
    return true;
}

void markInHolder(const CropViewC1400& view, const ui::Rect& r) {
    if (ui::View* holder = view.superview()) holder->setNeedsDisplayInRect(r);
}

bool storeInputRect(ZEZ1800_CropInfo& crop, const SRectDouble& r, const char* where) {
    if (!finite(r)) {
        logRefused(where, r);
        return false;
    }
    crop.setInputRect_Pixel96(r);
    return true;
}

}  // namespace uim::modes::crop

double ZEZ1800_BaseScanMode::getMinimumCropPixels() const { return convertResolution(48, 300, mPlatenResolution); }

// ---- orientations

SRectDouble ZEZ1800_BaseScanMode::calcNonConvertedRect(bool mirror, std::int32_t rotation, const SSizeDouble& shown,
                                                       const SRectDouble& r) {
    const double W = shown.width, H = shown.height;
    const double x = mirror ? W - (r.x + r.width) : r.x;
    switch (rotation) {
    case 1: return {r.y, W - x - r.width, r.height, r.width};
    case 2: return {W - x - r.width, H - r.y - r.height, r.width, r.height};
    case 3: return {H - r.y - r.height, x, r.height, r.width};
    default: return {x, r.y, r.width, r.height};
    }
}

SPointDouble ZEZ1800_BaseScanMode::calcNonConvertedPoint(bool mirror, std::int32_t rotation, const SPointDouble& p,
                                                         const SSizeDouble& shown) {
    const double W = shown.width, H = shown.height;
    const double x = mirror ? W - p.x : p.x;
    switch (rotation) {
    case 1: return {p.y, W - x};
    case 2: return {W - x, H - p.y};
    case 3: return {H - p.y, x};
    default: return {x, p.y};
    }
}

void ZEZ1800_BaseScanMode::setConvertedRect(ZEZ1800_CropInfo& crop) const {
    const SRectDouble in = crop.getInputRect_Pixel96();
    const SSizeDouble out = crop.getOutputSize_Pixel96(), P = crop.getPreviewSize_Pixel96();
    const SPointDouble s = crop.getPreviewStartPoint_Pixel96();
    const double x = in.x + s.x, y = in.y + s.y, w = in.width, h = in.height;
    SRectDouble r{x, y, w, h};
    SSizeDouble o = out;
    switch (crop.getRotation()) {
    case 1: r = {P.width - y - h, x, h, w}, o = {out.height, out.width}; break;
    case 2: r = {P.width - x - w, P.height - y - h, w, h}; break;
    case 3: r = {y, P.height - x - w, h, w}, o = {out.height, out.width}; break;
    default: break;
    }
    if (crop.getMirror()) r.x = P.width - (r.x + r.width);
    if (!finite(o)) {
        logRefused("setConvertedRect", {0, 0, o.width, o.height});
        return;
    }
    if (storeInputRect(crop, r, "setConvertedRect")) crop.setOutputSize_Pixel96(o);
}

void ZEZ1800_BaseScanMode::setNonConvertedRect(ZEZ1800_CropInfo& crop) const {
    const SRectDouble in = crop.getInputRect_Pixel96();
    const SSizeDouble out = crop.getOutputSize_Pixel96(), P = crop.getPreviewSize_Pixel96();
    const SSizeDouble V = crop.getVisiblePreviewSize_Pixel96();
    const SPointDouble s = crop.getPreviewStartPoint_Pixel96();
    const double x = crop.getMirror() ? V.width - (in.x + in.width) : in.x;
    const double y = in.y, w = in.width, h = in.height;
    SRectDouble r{x, y, w, h};
    SSizeDouble o = out;
    switch (crop.getRotation()) {
    case 1: r = {y, P.width - x - w, h, w}, o = {out.height, out.width}; break;
    case 2: r = {P.width - x - w, P.height - y - h, w, h}; break;
    case 3: r = {P.height - y - h, x, h, w}, o = {out.height, out.width}; break;
    default: break;
    }
    r.x += s.x;
    r.y += s.y;
    if (!finite(o) || !storeInputRect(crop, r, "setNonConvertedRect")) return;
    crop.setOutputSize_Pixel96(o);
    crop.setRotation(0);
    crop.setMirror(false);
}

// ---- outline and record

void ZEZ1800_BaseScanMode::updateCropRectFromCrop(ZEZ1800_CropInfo& crop, bool redraw) const {
    const std::shared_ptr<CropViewC1400>& view = crop.getCropView();
    if (!view) return;
    const SRectDouble in = crop.getInputRect_Pixel96();
    const SSizeDouble S = crop.getPreviewViewSize(), V = crop.getVisiblePreviewSize_Pixel96();
    // No visible preview, no scale: the outline stays where it is.
    if (!positive(V.width) || !positive(V.height)) {
        logRefused("updateCropRectFromCrop", in);
        return;
    }
    const double sx = S.width / V.width, sy = S.height / V.height;
    const ui::Rect old = view->frame();
    if (!placeOutline(*view, {in.x * sx, in.y * sy, in.width * sx, in.height * sy}, "updateCropRectFromCrop")) return;
    if (!redraw) return;
    markInHolder(*view, old);
    markInHolder(*view, view->frame());
}

namespace {

// The size of the view that holds the outline; the record's view size while it is in none.
SSizeDouble holderSize(const ZEZ1800_CropInfo& crop) {
    const CropViewC1400* view = crop.getCropView().get();
    if (const ui::View* holder = view ? view->superview() : nullptr) {
        const ui::Rect f = holder->frame();
        return {f.size.width, f.size.height};
    }
    return crop.getPreviewViewSize();
}

}  // namespace

void ZEZ1800_BaseScanMode::updateCropFromCropRect(ZEZ1800_CropInfo& crop) const {
    const std::shared_ptr<CropViewC1400>& view = crop.getCropView();
    if (!view) return;
    const SRectDouble f = fromRect(view->frame());
    const SSizeDouble SV = holderSize(crop), V = crop.getVisiblePreviewSize_Pixel96();
    if (!positive(SV.width) || !positive(SV.height) || !positive(V.width) || !positive(V.height)) {
        logRefused("updateCropFromCropRect", f);
        return;
    }
    const double m = getMinimumCropPixels();
    const double mSW = m * SV.width / V.width, mSH = m * SV.height / V.height;
    // A frame held at its least size on screen is stored at exactly the least size.
    const SRectDouble in{f.x * V.width / SV.width, f.y * V.height / SV.height,
                         f.width == mSW ? m : f.width * V.width / SV.width,
                         f.height == mSH ? m : f.height * V.height / SV.height};
    if (!storeInputRect(crop, in, "updateCropFromCropRect")) return;
    if (crop.getOutputSize() != 0) {
        if (positive(in.width)) crop.setMagnification(toInt32(crop.getOutputWidth_Pixel96() * 100 / in.width));
        return;
    }
    const double mag = crop.getMagnification();
    crop.setOutputSize_Pixel96({maltipleUnit(mag, in.width), maltipleUnit(mag, in.height)});
    if (!crop.isFixesRatio() && positive(in.width) && positive(in.height)) crop.setRatio(in.width, in.height);
}

void ZEZ1800_BaseScanMode::updateCropFromCropRectKeepingSize(ZEZ1800_CropInfo& crop) const {
    const SSizeDouble input = crop.getInputSize_Pixel96(), output = crop.getOutputSize_Pixel96();
    updateCropFromCropRect(crop);
    crop.setInputSize_Pixel96(input);
    crop.setOutputSize_Pixel96(output);
}

// ---- rotation and mirror

namespace {

std::int32_t wrapRotation(std::int32_t r) { return ((r % 4) + 4) % 4; }

}  // namespace

namespace {

// A quarter turn of a record: sizes and ratio swap, the input rectangle becomes turned(V, in) with
// the visible size V before the turn, and the rotation becomes r.
void turnRecord(ZEZ1800_CropInfo& crop, std::int32_t r,
                SRectDouble (*turned)(const SSizeDouble& V, const SRectDouble& in), const char* where) {
    const SSizeDouble V = crop.getVisiblePreviewSize_Pixel96(), P = crop.getPreviewSize_Pixel96();
    const SSizeDouble out = crop.getOutputSize_Pixel96(), ratio = crop.getRatio();
    const SRectDouble in = crop.getInputRect_Pixel96();
    crop.setPreviewSize_Pixel96({P.height, P.width});
    crop.setVisiblePreviewSize_Pixel96({V.height, V.width});
    storeInputRect(crop, turned(V, in), where);
    crop.setOutputSize_Pixel96({out.height, out.width});
    crop.setRatio(ratio.height, ratio.width);
    crop.setRotation(r);
}

}  // namespace

void ZEZ1800_BaseScanMode::updateCropByRightRotate(std::int32_t rotation, ZEZ1800_CropInfo& crop) const {
    turnRecord(
        crop, rotation,
        [](const SSizeDouble& V, const SRectDouble& in) {
            return SRectDouble{in.y, V.width - in.x - in.width, in.height, in.width};
        },
        "updateCropByRightRotate");
}

void ZEZ1800_BaseScanMode::updateCropByLeftRotate(std::int32_t rotation, ZEZ1800_CropInfo& crop) const {
    turnRecord(
        crop, rotation,
        [](const SSizeDouble& V, const SRectDouble& in) {
            return SRectDouble{V.height - in.y - in.height, in.x, in.height, in.width};
        },
        "updateCropByLeftRotate");
}

void ZEZ1800_BaseScanMode::updateCropByMirror(bool mirror, ZEZ1800_CropInfo& crop) const {
    const SRectDouble in = crop.getInputRect_Pixel96();
    const double VW = crop.getVisiblePreviewSize_Pixel96().width;
    storeInputRect(crop, {VW - (in.x + in.width), in.y, in.width, in.height}, "updateCropByMirror");
    crop.setMirror(mirror);
}

namespace {

// The thumbnails a rotation or mirror acts on: the selected ones from 1300 on, else the focused.
bool chosenThumbnail(const ZEZ1800_ThumbnailInfo& t, const ZEZ1800_UIScannerInfo* info) {
    return info && info->isVer1300Later() ? t.isSelected() : t.isFocus();
}

// Each chosen thumbnail: change(thumbnail) sets its new state and answers how each of its records
// is to follow; then its frame (when drawn inside) and its own crop follow, and it is shown anew.
void changeChosenThumbnails(
    ZEZ1800_BaseScanMode& mode,
    const std::function<std::function<void(ZEZ1800_CropInfo&)>(ZEZ1800_ThumbnailInfo&)>& change) {
    for (const auto& thumbnail : mode.mThumbnailList) {
        if (!thumbnail || !chosenThumbnail(*thumbnail, mode.mScannerInfo.get())) continue;
        const auto follow = change(*thumbnail);
        const std::shared_ptr<ZEZ1800_CropInfo>& own = thumbnail->getCropInfo();
        // Without a thumbnail crop of its own the thumbnail answers its crop: changed once only.
        if (thumbnail->hasCrop())
            if (const auto inner = thumbnail->getThumnailCrop(); inner && inner != own) follow(*inner);
        if (own) {
            follow(*own);
            thumbnail->setVisiblePreviewSize_Pixel96(own->getVisiblePreviewSize_Pixel96());
        }
        mode.resizeThumbnailPreview(thumbnail->getNo());
        if (thumbnail->getFrameView()) thumbnail->getFrameView()->setNeedsDisplay(true);
    }
}

// The preview's own records: the template crop, then every frame in list order.
void changeRecords(ZEZ1800_BaseScanMode& mode, const std::function<void(ZEZ1800_CropInfo&)>& follow) {
    if (mode.mTemplateCrop) follow(*mode.mTemplateCrop);
    for (const auto& crop : mode.mCropList)
        if (crop) follow(*crop);
}

// One quarter turn, to the right (clockwise on screen) when right, else to the left. The count
// goes down to the right, up on a mirrored preview.
void turnAll(ZEZ1800_BaseScanMode& mode, bool right) {
    auto turnedBy = [&](std::int32_t r) {
        return [&mode, right, r](ZEZ1800_CropInfo& crop) {
            right ? mode.updateCropByRightRotate(r, crop) : mode.updateCropByLeftRotate(r, crop);
        };
    };
    if (mode.isThumbnailMode()) {
        changeChosenThumbnails(mode, [&](ZEZ1800_ThumbnailInfo& t) {
            const std::int32_t r = wrapRotation(t.getRotation() + ((t.getMirror() == right) ? 1 : -1));
            t.setRotation(r);
            return std::function<void(ZEZ1800_CropInfo&)>(turnedBy(r));
        });
        return;
    }
    mode.mRotation = wrapRotation(mode.mRotation + ((mode.mMirror == right) ? 1 : -1));
    if (mode.mPreview) {
        const SSizeDouble v = mode.mPreview->getVisiblePreviewSize_Pixel96();
        mode.mPreview->setVisiblePreviewSize_Pixel96({v.height, v.width});
    }
    changeRecords(mode, turnedBy(mode.mRotation));
    if (mode.mZoomScan && mode.mPreview)
        if (const auto focus = mode.getFocusCrop())
            mode.mPreview->setVisiblePreviewSize_Pixel96(focus->getVisiblePreviewSize_Pixel96());
    mode.updatePreview();
}

}  // namespace

void ZEZ1800_BaseScanMode::rotateToRight() { turnAll(*this, true); }

void ZEZ1800_BaseScanMode::rotateToLeft() { turnAll(*this, false); }

void ZEZ1800_BaseScanMode::mirrorImage() {
    auto mirroredTo = [this](bool mirror) {
        return [this, mirror](ZEZ1800_CropInfo& crop) { updateCropByMirror(mirror, crop); };
    };
    if (isThumbnailMode()) {
        changeChosenThumbnails(*this, [&](ZEZ1800_ThumbnailInfo& t) {
            t.setMirror(!t.getMirror());
            return std::function<void(ZEZ1800_CropInfo&)>(mirroredTo(t.getMirror()));
        });
        return;
    }
    mMirror = !mMirror;
    changeRecords(*this, mirroredTo(mMirror));
    updatePreview();
}

std::shared_ptr<ui::AffineTransform> ZEZ1800_BaseScanMode::makeTransform(bool mirror, double degrees,
                                                                         const SSizeDouble& size) const {
    return std::make_shared<ui::AffineTransform>(uim::displayTransform(degrees, mirror, size.width, size.height));
}

// ---- helpers of the tabs

bool ZEZ1800_BaseScanMode::needRotation90(std::int32_t paperSize, std::int32_t rotation, double width,
                                          double height) const {
    if (mScannerInfo && mScannerInfo->isMFP()) return true;
    if (paperSize > 31) return false;
    switch (paperSize) {
    case 21:
    case 25:
    case 26:
    case 27:
    case 28:
    case 30:
    case 31:
        if (rotation == 1 || rotation == 3) return width > height;
        if (rotation == 0 || rotation == 2) return width < height;
        return false;
    case 22: return mScannerInfo && mScannerInfo->mountRotation90();
    default: return false;
    }
}

bool ZEZ1800_BaseScanMode::checkCropInPreview(ZEZ1800_CropInfo& crop, bool fix, double W, double H) const {
    const SRectDouble r = crop.getInputRect_Pixel96();
    const double x0 = std::max(r.x, 0.0), y0 = std::max(r.y, 0.0);
    const bool inside = !(r.x < 0 || r.y < 0 || x0 + r.width > W || y0 + r.height > H);
    if (!inside && fix) {
        const double x = x0 + r.width > W ? W - r.width : x0;
        const double y = y0 + r.height > H ? H - r.height : y0;
        storeInputRect(crop, {x, y, r.width, r.height}, "checkCropInPreview");
    }
    return inside;
}

std::string ZEZ1800_BaseScanMode::roundDownForString(std::int32_t decimals, double value) {
    // The number of decimals is a precision, never part of a format text.
    const int n = std::clamp<std::int32_t>(decimals, 0, 10);
    return zez1800::widgets::formatDouble(zez1800::widgets::roundDown(value, n), n);
}
