// The document the scan module found after a preview, made into the focused frame, fitted to a
// flexible or a fixed output size; and the area of a zoom scan around a frame and back.
//
// The found rectangle comes from the scan module: its size, the preview data size and the
// resolutions may be 0 or not numbers. Such a rectangle changes no frame; one reaching outside the
// preview data is brought inside it first.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "ui/module/models/scanner_info.h"
#include "ui/module/modes/base/base_scan_mode.h"
#include "ui/module/modes/base/crop_support.h"

using namespace uim::modes::crop;

namespace {

// [from, from + length] brought inside [0, limit]: moved back, and shortened only when longer.
void clampSpan(double& from, double& length, double limit) {
    // The length is limited first, so that limit - length is never negative and the second clamp
    // gets a valid range. On a limit of 1275, a span from 1200 of length 200 keeps its length and
    // moves back to 1075. A negative length becomes 0.
    length = std::clamp(length, 0.0, limit);
    from = std::clamp(from, 0.0, limit - length);
}

void logIgnored(const SSizeDouble& data, const SRectDouble& r) {
    std::fprintf(stderr,
                 "QLUIM_10: auto-crop rectangle (%g, %g, %g, %g) on preview data %g x %g cannot be placed; the frames "
                 "stay\n",
                 r.x, r.y, r.width, r.height, data.width, data.height);
}

// The found rectangle in preview-data pixels, inside the data; nullopt when it cannot be had.
std::optional<SRectDouble> foundRect(const ZEZ1800_UIScannerInfo* info, const SSizeDouble& data, SRectDouble r) {
    // shownRect divides by both data sides, so a size that is not positive has to stop here.
    if (!positive(data.width) || !positive(data.height) || !finite(r)) return std::nullopt;
    // The rectangle counts auto-crop pixels while the data counts preview pixels. At 150 against
    // 75 a width of 2550 becomes 1275. Without scanner info it is taken as preview pixels already.
    if (info && info->platenPreviewResolution() != info->platenAutoCropResolution()) {
        const double from = info->platenAutoCropResolution(), to = info->platenPreviewResolution();
        if (!positive(from)) return std::nullopt;
        r = {convertResolution(r.x, from, to), convertResolution(r.y, from, to), convertResolution(r.width, from, to),
             convertResolution(r.height, from, to)};
        // Tested again because a finite number can overflow in the conversion.
        if (!finite(r)) return std::nullopt;
    }
    clampSpan(r.x, r.width, data.width);
    clampSpan(r.y, r.height, data.height);
    return r;
}

// The rectangle (rows from the top, data a x b) in the shown orientation r of a visible V.
SRectDouble shownRect(const SRectDouble& in, double a, double b, std::int32_t rotation, const SSizeDouble& V) {
    // Data rows count from the top and preview rows from the bottom, so the unturned case flips y.
    // With data 1275 x 1755 shown at 5100 x 7020, {0, 0, 100, 200} becomes {0, 6220, 400, 800}. At
    // 1 and 3 the axes change places: the shown x and width come from y and h.
    const double x = in.x, y = in.y, w = in.width, h = in.height;
    switch (rotation) {
    case 1: return {y * V.height / a, x * V.width / b, h * V.height / a, w * V.width / b};
    case 2: return {(a - x - w) * V.width / a, y * V.height / b, w * V.width / a, h * V.height / b};
    case 3: return {(b - y - h) * V.height / a, (a - x - w) * V.width / b, h * V.height / a, w * V.width / b};
    default: return {x * V.width / a, (b - y - h) * V.height / b, w * V.width / a, h * V.height / b};
    }
}

}  // namespace

void ZEZ1800_BaseScanMode::setAutoCropRect(const SSizeDouble& data, const SRectDouble& rect) {
    // Settled before any frame is looked up or made, so a refused rectangle leaves no empty frame
    // behind.
    const auto found = foundRect(mScannerInfo.get(), data, rect);
    if (!found) {
        logIgnored(data, rect);
        return;
    }
    std::shared_ptr<ZEZ1800_CropInfo> crop = getFocusCrop();
    if (!crop) {
        crop = createCropWithView({0, 0, 0, 0});
        // The template's settings have to be in the new frame before its rotation, output size and
        // magnification are read below.
        if (mTemplateCrop) copyCrop(*mTemplateCrop, *crop, false);
        if (mTemplateCrop && mScannerInfo && mScannerInfo->isVer1500Later())
            crop->setOutputSize(mTemplateCrop->getTempOutputSize());
        crop->setSelect(true);
        setFocus(crop.get());
        crop->setLineStyle(qlcommon::kCropLineDouble);
    }
    const SSizeDouble V = crop->getVisiblePreviewSize_Pixel96();
    SRectDouble r = shownRect(*found, data.width, data.height, crop->getRotation(), V);
    // The size is limited before the position is worked out from it, so an oversized frame ends at
    // 0. The near edges need no such step, since foundRect has already kept the rectangle inside
    // the data.
    if (r.x + r.width > V.width) r.width = std::min(r.width, V.width), r.x = V.width - r.width;
    if (r.y + r.height > V.height) r.height = std::min(r.height, V.height), r.y = V.height - r.height;
    if (!storeInputRect(*crop, r, "setAutoCropRect")) return;
    // With an output size selected the output stays and the magnification follows: an output 3000
    // wide from a frame 1500 wide gives 200. Without one the magnification stays and the output
    // size follows. A found width of 0 must not reach the division.
    if (crop->getOutputSize() != 0) {
        if (positive(r.width)) crop->setMagnification(toInt32(crop->getOutputWidth_Pixel96() * 100 / r.width));
    } else {
        const double mag = crop->getMagnification();
        crop->setOutputSize_Pixel96({maltipleUnit(mag, r.width), maltipleUnit(mag, r.height)});
        if (positive(r.width) && positive(r.height)) crop->setRatio(r.width, r.height);
    }
    // Comes last because the outline is drawn from the rectangle stored above.
    updateCropRectFromCrop(*crop, false);
}

void ZEZ1800_BaseScanMode::updateCropForFlexibleAutoCrop(ZEZ1800_CropInfo& crop) {
    const double m = getMinimumCropPixels();
    // One short side is enough to make the frame grow in both directions. A side that is NaN fails
    // the comparison and so counts as too short.
    if (crop.getInputWidth_Pixel96() >= m && crop.getInputHeight_Pixel96() >= m) return;
    const SSizeDouble V = crop.getVisiblePreviewSize_Pixel96();
    if (!storeInputRect(crop, {0, 0, V.width, V.height}, "updateCropForFlexibleAutoCrop")) return;
    const double mag = crop.getMagnification();
    crop.setOutputSize_Pixel96({maltipleUnit(mag, V.width), maltipleUnit(mag, V.height)});
    if (positive(V.width) && positive(V.height)) crop.setRatio(V.width, V.height);
    updateCropRectFromCrop(crop, false);
}

namespace {

// The entry's size in preview pixels at the platen resolution.
SSizeDouble entrySize(const ZEZ1800_OutputSize& entry, const ZEZ1800_CropInfo& crop, double platen) {
    // The result depends on the unit: 6 inches on a platen of 600 are 3600 pixels, and 600 pixels
    // at a frame resolution of 300 are 1200. Units other than 0 and 2 are read as centimetres. A
    // {0, 0} result is refused by updateCropForFixedAutoCrop.
    const OutputSizeTriple w = entry.getOutputWidth(), h = entry.getOutputHeight();
    switch (entry.getUnit()) {
    case 2: {
        const double resolution = crop.getResolution();
        if (resolution <= 0) return {0, 0};  // pixels of no resolution have no size
        return {convertResolution(w.pixel, resolution, platen), convertResolution(h.pixel, resolution, platen)};
    }
    case 0: return {w.inch * platen, h.inch * platen};
    default: return {w.cm * platen / 2.54, h.cm * platen / 2.54};
    }
}

// The corner of the visible preview V that holds the scanned image's top-left corner.
SPointDouble topLeftCorner(std::int32_t rotation, const SSizeDouble& V, double cw, double ch) {
    // y counts from the bottom, so the unturned top-left corner lies at V.height - ch, and a
    // quarter turn brings it to the origin.
    switch (rotation) {
    case 1: return {0, 0};
    case 2: return {V.width - cw, 0};
    case 3: return {V.width - cw, V.height - ch};
    default: return {0, V.height - ch};
    }
}

}  // namespace

void ZEZ1800_BaseScanMode::updateCropForFixedAutoCrop(const ZEZ1800_OutputSize& entry, ZEZ1800_CropInfo& crop,
                                                      bool orientByOutput) {
    SSizeDouble o = entrySize(entry, crop, mPlatenResolution);
    // A size without both sides gives no ratio to fit.
    if (!positive(o.width) || !positive(o.height)) {
        logRefused("updateCropForFixedAutoCrop", {0, 0, o.width, o.height});
        return;
    }
    // From 1500 on the frame's input size decides the orientation, whatever the flag says; before
    // that its output size does, and only with the flag set. A square reference counts as
    // landscape, so a portrait entry is turned for it.
    const bool v1500 = mScannerInfo && mScannerInfo->isVer1500Later();
    if (v1500 || orientByOutput) {
        const SSizeDouble ref = v1500 ? crop.getInputSize_Pixel96() : crop.getOutputSize_Pixel96();
        const bool tall = ref.height > ref.width;
        if ((tall && o.width > o.height) || (!tall && o.height > o.width)) o = {o.height, o.width};
    }
    const SRectDouble in = crop.getInputRect_Pixel96();
    const SSizeDouble V = crop.getVisiblePreviewSize_Pixel96();
    // Takes the smallest size of the entry's shape that holds the old frame: 2400 x 3600 around
    // 1000 x 2000 gives about 1333 x 2000. If that exceeds the preview on either side, the largest
    // size that fits is used.
    SSizeDouble c = calcSizeOutSize(o.width, o.height, in.width, in.height);
    if (c.width > V.width || c.height > V.height) c = calcSizeInSize(o.width, o.height, V.width, V.height);
    // The frame keeps its left and its top edge.
    SPointDouble p{in.x, in.y + in.height - c.height};
    const double m = getMinimumCropPixels();
    if (c.width < m || c.height < m) {
        c = calcSizeInSize(o.width, o.height, V.width, V.height);
        p = topLeftCorner(crop.getRotation(), V, c.width, c.height);
    }
    // The size fits the preview by now, so pulling the frame back from the far edge does not push
    // it past the near one.
    p.x = std::max(p.x, 0.0);
    if (p.x + c.width > V.width) p.x = V.width - c.width;
    p.y = std::max(p.y, 0.0);
    if (p.y + c.height > V.height) p.y = V.height - c.height;
    // Everything after this line describes the stored rectangle, so a refusal must leave the
    // selection, output size and ratio as they were.
    if (!storeInputRect(crop, {p.x, p.y, c.width, c.height}, "updateCropForFixedAutoCrop")) return;
    if (positive(c.width)) crop.setMagnification(toInt32(o.width * 100 / c.width));
    // A selection other than 0 also makes a later setAutoCropRect keep this output size and change
    // the magnification instead.
    crop.setOutputSize(entry.getIndex());
    crop.setOutputSize_Pixel96(o);
    crop.setFixesRatio(true);
    crop.setRatio(o);
    updateCropRectFromCrop(crop, false);
}

// ---- zoom areas

SRectDouble ZEZ1800_BaseScanMode::updateCropByZoomScan(ZEZ1800_CropInfo& crop) const {
    const SRectDouble in = crop.getInputRect_Pixel96();
    const SSizeDouble V = crop.getVisiblePreviewSize_Pixel96();
    // The frame takes 80 percent of the area, so 80 x 8 asks for 100 x 10; the 5 to 1 limit then
    // raises the height to 20.
    double zw = std::min(V.width, in.width * 100 / 80), zh = std::min(V.height, in.height * 100 / 80);
    if (zw >= zh && zw > 5 * zh) zh = zw / 5;
    if (zh >= zw && zh > 5 * zw) zw = zh / 5;
    // The frame in the middle of the area, the area inside the visible preview.
    double px = (zw - in.width) * 0.5, py = (zh - in.height) * 0.5;
    double zx = in.x - px, zy = in.y - py;
    // Moving the area changes the frame's offset by the same amount, so zx + px stays equal to
    // in.x. For a frame at 5 that is 800 wide, px is 100 and zx is -95; they become 5 and 0.
    if (zx < 0) px += zx, zx = 0;
    if (zx + zw > V.width) {
        const double e = zx + zw - V.width;
        px += e, zx -= e;
    }
    if (zy < 0) py += zy, zy = 0;
    if (zy + zh > V.height) {
        const double e = zy + zh - V.height;
        py += e, zy -= e;
    }
    // The start point is kept in unmirrored and unturned coordinates, so the mirror is undone
    // first and the turn second. updateCropByResetZoomScan inverts these cases one by one, and a
    // change here needs its counterpart there.
    const double D = crop.getMirror() ? V.width - (zw + zx) : zx, E = zy;
    SPointDouble start{D, E};
    switch (crop.getRotation()) {
    case 1: start = {E, V.width - (D + zw)}; break;
    case 2: start = {V.width - (D + zw), V.height - (zh + E)}; break;
    case 3: start = {V.height - (zh + E), D}; break;
    default: break;
    }
    const SRectDouble area{zx, zy, zw, zh};
    // Tested before the first setter, so a refusal leaves the record whole. A record with no
    // visible preview ends here because its area has no size.
    if (!finite(area) || !finite(start) || !positive(zw) || !positive(zh)) {
        logRefused("updateCropByZoomScan", area);
        return {0, 0, 0, 0};
    }
    crop.setInputPoint_Pixel96({px, py});
    crop.setVisiblePreviewSize_Pixel96({zw, zh});
    crop.setPreviewStartPoint_Pixel96(start);
    return area;
}

SRectDouble ZEZ1800_BaseScanMode::updateCropByResetZoomScan(ZEZ1800_CropInfo& crop, const SSizeDouble& whole) {
    log("updateCropByResetZoomScan");
    // The start point and the area's size are read before they are overwritten below; V is still
    // the zoom area here, and whole is the full preview as shown.
    const SPointDouble s = crop.getPreviewStartPoint_Pixel96();
    const SSizeDouble V = crop.getVisiblePreviewSize_Pixel96();
    const double w = crop.getInputWidth_Pixel96();
    const bool mirror = crop.getMirror();
    double x = crop.getInputX_Pixel96(), y = crop.getInputY_Pixel96();
    // The offset is added in unmirrored coordinates, then x is mirrored back across the whole
    // width. In a whole of 1000, take an area of 200 at 100 and a frame of 100 at 50 inside it: x
    // stays 50, the start of 700 makes it 750, and mirroring gives 150, which is 100 + 50.
    if (mirror) x = V.width - (w + x);
    switch (crop.getRotation()) {
    case 1: x += whole.width - (s.y + V.width), y += s.x; break;
    case 2: x += whole.width - (s.x + V.width), y += whole.height - (s.y + V.height); break;
    case 3: x += s.y, y += whole.height - (s.x + V.height); break;
    default: x += s.x, y += s.y; break;
    }
    if (mirror) x = whole.width - (x + w);
    if (!std::isfinite(x) || !std::isfinite(y) || !finite(whole)) {
        logRefused("updateCropByResetZoomScan", {x, y, w, crop.getInputHeight_Pixel96()});
        return {0, 0, 0, 0};
    }
    crop.setInputPoint_Pixel96({x, y});
    crop.setVisiblePreviewSize_Pixel96(whole);
    crop.setPreviewStartPoint_Pixel96({0, 0});
    // The same zero rectangle is returned after a refusal, so the result does not tell whether the
    // record changed.
    return {0, 0, 0, 0};
}
