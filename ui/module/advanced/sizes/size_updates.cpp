// The checks of typed sizes, resolutions and magnifications, the fit test of a fixed output size,
// the crop updaters, and the two states of a crop's output size (fixed and flexible).
//
// Every division by a resolution uses it held to 25 ... 19200 dpi, and every division by a side
// or a ratio first checks that it is positive and finite: such crops and entries come from
// restored settings and from the output-size list as the dialog gives it.
#include <algorithm>
#include <cmath>
#include <memory>

#include "ui/controls/crop_views.h"
#include "ui/module/advanced/extend_mode.h"
#include "ui/module/advanced/sizes/size_lengths.h"
#include "ui/module/base/unit_helpers.h"
#include "ui/module/models/crop_info.h"
#include "ui/module/models/scanner_info.h"
#include "ui/module/views/thumbnail_info.h"
#include "ui/module/views/thumbnail_views.h"

using namespace uim::adv::sizes;

namespace {

// The finite test is needed for infinity, which would pass v > 0; NaN fails as well.
bool positive(double v) { return std::isfinite(v) && v > 0; }

// A fixed ratio that can be used: both sides positive.
bool usableRatio(const ZEZ1800_CropInfo& c) {
    // Callers divide by either side of the ratio, so both must pass, not just the flag.
    const SSizeDouble r = c.getRatio();
    return c.isFixesRatio() && positive(r.width) && positive(r.height);
}

// Matched against an entry's destination in changeToFixedSize, where it selects 150 dpi instead of
// 300.
constexpr std::int32_t kDisplay = 1;

}  // namespace

// ---- checks

std::int32_t ZEZ1800_ExtendMode::getMaxMagnification(std::int32_t resolution) const {
    return maxMagnification(resolution);
}

bool ZEZ1800_ExtendMode::checkMagnification(std::int32_t m, const ZEZ1800_CropInfo& crop) const {
    // The resolution is tested first because getMaxMagnification would hold 0 to 25 dpi and allow
    // up to 76800. At 600 dpi the accepted range is 25 to 3200.
    if (crop.getResolution() <= 0 || m < kMinMagnification) return false;
    return getMaxMagnification(crop.getResolution()) >= m;
}

namespace {
// Turns an output side into the whole percentage it would need of the input side and tests that.
// With an input of 9600, an output of 2400 gives 25 and may pass, while 2399 gives 24 and is
// refused. The floor is the same as in updateCropByOutputWidthOrHeight, so the percentage tested
// here is the one set there.
bool checkOutput(const ZEZ1800_ExtendMode& mode, double v, double input, const ZEZ1800_CropInfo& crop) {
    if (!positive(v) || !positive(input) || crop.getResolution() <= 0) return false;
    const std::int32_t m = toInt32(std::floor(v * 100.0 / input));
    if (m <= 24) return false;
    return mode.getMaxMagnification(crop.getResolution()) >= m;
}
}  // namespace

bool ZEZ1800_ExtendMode::checkOutputWidth(double v, const ZEZ1800_CropInfo& crop) const {
    return checkOutput(*this, v, crop.getInputWidth_Pixel96(), crop);
}

bool ZEZ1800_ExtendMode::checkOutputHeight(double v, const ZEZ1800_CropInfo& crop) const {
    return checkOutput(*this, v, crop.getInputHeight_Pixel96(), crop);
}

// Assumes what updateCropByInputWidthOrHeight does with the value: the left edge stays and the
// frame widens to the right, so x + w must stay inside the visible preview. With a usable fixed
// ratio the height follows, and it has to pass as well.
bool ZEZ1800_ExtendMode::checkInputWidth(double w, const ZEZ1800_CropInfo& crop) const {
    const double min = minimumSide(mPlatenResolution);
    const SSizeDouble visible = crop.getVisiblePreviewSize_Pixel96();
    if (!positive(w) || w < min || crop.getResolution() <= 0) return false;
    if (crop.getInputX_Pixel96() + w > visible.width) return false;
    if (!usableRatio(crop)) return true;
    const SSizeDouble r = crop.getRatio();
    const double h = w * r.height / r.width;
    // y counts from the bottom and the top edge y + height is kept, so a taller frame grows
    // downwards and its new y must not fall below 0.
    return !(h < min || crop.getInputY_Pixel96() + crop.getInputHeight_Pixel96() - h < 0);
}

// The counterpart of checkInputWidth: the typed height is tested against the bottom edge first,
// then the width that a fixed ratio derives from it against the right edge.
bool ZEZ1800_ExtendMode::checkInputHeight(double h, const ZEZ1800_CropInfo& crop) const {
    const double min = minimumSide(mPlatenResolution);
    const SSizeDouble visible = crop.getVisiblePreviewSize_Pixel96();
    if (!positive(h) || h < min || crop.getResolution() <= 0) return false;
    if (crop.getInputY_Pixel96() + crop.getInputHeight_Pixel96() - h < 0) return false;
    if (!usableRatio(crop)) return true;
    const SSizeDouble r = crop.getRatio();
    const double w = h * r.width / r.height;
    return !(w < min || crop.getInputX_Pixel96() + w > visible.width);
}

// Reads just the member of the triple that belongs to the entry's unit. Pixel entries count at 300
// dpi, so 600 pixels become 19200 at a platen resolution of 9600; changeToFixedSize relies on that
// 300.
SSizeDouble ZEZ1800_ExtendMode::outputSizeInPixels(const ZEZ1800_OutputSize& e) const {
    const double R = platenResolution(mPlatenResolution);
    const OutputSizeTriple w = e.getOutputWidth(), h = e.getOutputHeight();
    switch (e.getUnit()) {
    case kUnitPixel: return {convertResolution(w.pixel, 300, R), convertResolution(h.pixel, 300, R)};
    case kUnitInch: return {inchToPixel(w.inch, R), inchToPixel(h.inch, R)};
    default: return {cmToPixel(w.cm, R), cmToPixel(h.cm, R)};
    }
}

// Null covers index 0, an index without an entry and an entry with an unusable side, so callers
// have one case for "no fixed size".
std::shared_ptr<ZEZ1800_OutputSize> ZEZ1800_ExtendMode::usableOutputSize(std::int32_t index) {
    if (index == 0) return nullptr;
    auto entry = getOutputSizeObject(index);
    if (!entry) return nullptr;
    const SSizeDouble px = outputSizeInPixels(*entry);
    if (!positive(px.width) || !positive(px.height)) return nullptr;  // counts as missing
    return entry;
}

// Tells whether the entry fits the visible preview after it has been turned, shrunk and raised to
// the least side. An index without a usable entry also returns true, which is why
// updateCropByOutputSize tests the entry separately.
bool ZEZ1800_ExtendMode::checkOutputSizeInPreview(const OutputSizeFit& fit) {
    // 1.
    if (fit.index == 0 || fit.index == -1) return true;
    const auto entry = usableOutputSize(fit.index);
    if (!entry) return true;
    // 2.
    const SSizeDouble px = outputSizeInPixels(*entry);
    double w = px.width, h = px.height;
    const double vw = fit.visibleWidth, vh = fit.visibleHeight;
    // 3.
    bool swap;
    // Three ways to decide whether the sides trade places. Thumbnails from version 1500 follow the
    // shape of the preview: a 4800 x 3200 entry in a preview taller than wide becomes 3200 x 4800.
    // Otherwise rotations 1 and 3 swap, except for film thumbnails where needRotation90 holds,
    // which swap at 0 and 2. changeToFixedSize repeats this choice, so the two must change
    // together.
    if (mScannerInfo && mScannerInfo->isVer1500Later() && isThumbnailMode())
        swap = (vh > vw && w > h) || (vh <= vw && h > w);
    else if (mScanMode == uim::modes::kScanFilmThumbnail && needRotation90(fit.paperSize, fit.rotation, vw, vh))
        swap = fit.rotation == 0 || fit.rotation == 2;
    else
        swap = fit.rotation == 1 || fit.rotation == 3;
    if (swap) std::swap(w, h);
    // 4.
    double width = w, height = h;
    // An entry larger than the preview is not refused for that; it is fitted first, and the least
    // side then decides.
    if (w > vw || h > vh) {
        const SSizeDouble s = calcSizeInSize(w, h, vw, vh);
        width = s.width, height = s.height;
    }
    // 5.
    const double min = minimumSide(mPlatenResolution);
    // Raising one side to the least side scales the other by the entry's own proportion, which is
    // what can make a long, thin entry fail. At 50:1 in a preview 48000 square, a height of 960
    // rises to 1536 and the width to 76800, which no longer fits.
    if (width < min) height = h * min / w, width = min;
    if (height < min) width = w * min / h, height = min;
    // 6.
    return width <= vw && height <= vh;
}

// ---- crop updates

void ZEZ1800_ExtendMode::updateCropByResolusion(std::int32_t r, ZEZ1800_CropInfo& crop) {
    log("updateCropByResolusion:" + std::to_string(r));
    // 1.
    const std::int32_t old = crop.getResolution();
    // The old resolution and the entry are read before anything is set, because a pixel entry is
    // rescaled from the old resolution and the early return must leave the crop untouched.
    const auto entry = crop.getOutputSize() != 0 ? usableOutputSize(crop.getOutputSize()) : nullptr;
    const double inputWidth = crop.getInputWidth_Pixel96();
    // A fixed size over a frame without width has no magnification: the crop stays as it is.
    if (entry && !positive(inputWidth)) return;
    crop.setResolution(r);
    // 2.
    const std::int32_t m = std::min(crop.getMagnification(), getMaxMagnification(r));
    // 3.
    if (entry) {
        SSizeDouble out = crop.getOutputSize_Pixel96();
        // A pixel entry keeps its pixel count, so its length in preview pixels changes with the
        // resolution. An output of 19200 at 300 dpi is 600 pixels when R is 9600; at 600 dpi the
        // same 600 pixels are 9600. Inch and centimetre entries keep their length, and so their
        // output stays.
        if (entry->getUnit() == kUnitPixel) {
            const double R = platenResolution(mPlatenResolution);
            const double from = divisorResolution(old), to = divisorResolution(r);
            out.width = (out.width * from / R) * R / to;
            out.height = (out.height * from / R) * R / to;
        }
        // The frame is not changed here, so the magnification takes up the difference; in the
        // example above it halves.
        crop.setMagnification(toInt32(100.0 * out.width / inputWidth));
        crop.setOutputSize_Pixel96(out);
        return;
    }
    // 4.
    crop.setMagnification(m);
    crop.setOutputSize_Pixel96(
        {maltipleUnit(m, crop.getInputWidth_Pixel96()), maltipleUnit(m, crop.getInputHeight_Pixel96())});
}

void ZEZ1800_ExtendMode::updateCropByMagnification(std::int32_t m, ZEZ1800_CropInfo& crop) {
    log("updateCropByMagnification:" + std::to_string(m));
    // With a fixed size the magnification follows from the output and the frame, so a request to
    // change it is ignored.
    if (crop.getOutputSize() != 0) return;
    crop.setMagnification(m);
    crop.setOutputSize_Pixel96(
        {maltipleUnit(m, crop.getInputWidth_Pixel96()), maltipleUnit(m, crop.getInputHeight_Pixel96())});
}

void ZEZ1800_ExtendMode::updateCropByInputWidthOrHeight(std::int32_t which, double v, ZEZ1800_CropInfo& crop) {
    // 1.
    if (isThumbnailMode() && !crop.hasCropView()) {
        // A thumbnail crop without a view is about to get a frame of its own, so the thumbnail's
        // crop is saved first and a view is then attached. The crop holds the view even when the
        // thumbnail has no preview view to show it in.
        if (const auto thumbnail = getThumbnailAtCrop(&crop)) {
            thumbnail->saveThumbnailCrop();
            auto view = std::make_shared<CropViewC1400>();
            crop.setCropView(view);
            if (thumbnail->getPreviewView()) thumbnail->getPreviewView()->addSubview(view);
        }
    }
    // 2. A fixed ratio with a side of 0 cannot be kept: it is switched off for this crop.
    if (crop.isFixesRatio() && !usableRatio(crop)) crop.setFixesRatio(false);
    // Read after the switch-off above, so the divisions below see a ratio with two positive sides
    // or are skipped.
    const bool fixed = crop.isFixesRatio();
    const SSizeDouble r = crop.getRatio();
    const SRectDouble old = crop.getInputRect_Pixel96();
    double w = old.width, h = old.height;
    // 0 means that v is the width; any other value means the height. The other side follows just
    // when the ratio is fixed: with a ratio of 3:2 a width of 3000 gives a height of 2000.
    if (which == 0) {
        w = v;
        if (fixed) h = v * r.height / r.width;
    } else {
        h = v;
        if (fixed) w = v * r.width / r.height;
    }
    // 3. The top edge stays.
    crop.setInputRect_Pixel96({old.x, old.y + old.height - h, w, h});
    // 4.
    const std::int32_t m = crop.getMagnification();
    // The magnification is kept and the output follows the new frame, the reverse of
    // updateCropByOutputWidthOrHeight.
    crop.setOutputSize_Pixel96({maltipleUnit(m, w), maltipleUnit(m, h)});
    // Stored even when the ratio is not fixed, so the ratio matches the frame just set.
    crop.setRatio(w, h);
    // 5.
    updateCropRectFromCrop(crop, true);
}

void ZEZ1800_ExtendMode::updateCropByOutputWidthOrHeight(std::int32_t which, double v, ZEZ1800_CropInfo& crop) {
    // The frame stays and the magnification absorbs the change: an input of 9600 with v = 14400
    // gives 150. Both output sides are then worked out from that whole percentage, so the stored
    // side can differ from v. The permitted range is not tested here; that is done by
    // checkOutputWidth and checkOutputHeight.
    const double input = which == 0 ? crop.getInputWidth_Pixel96() : crop.getInputHeight_Pixel96();
    if (!positive(input) || !std::isfinite(v)) return;
    const std::int32_t m = toInt32(std::floor(v * 100.0 / input));
    crop.setMagnification(m);
    crop.setOutputSize_Pixel96(
        {maltipleUnit(m, crop.getInputWidth_Pixel96()), maltipleUnit(m, crop.getInputHeight_Pixel96())});
}

// Lengths are stored in preview pixels, so a new unit needs no conversion.
void ZEZ1800_ExtendMode::updateCropByUnit(std::int32_t unit, ZEZ1800_CropInfo& crop) { crop.setUnit(unit); }

void ZEZ1800_ExtendMode::updateCropByFixesRatio(bool on, ZEZ1800_CropInfo& crop) {
    // A fixed output size gives the ratio from the output, a flexible crop from the frame. With
    // both sides 0 nothing changes, not even the flag; with one side 0 the ratio is stored but
    // stays unfixed.
    const SSizeDouble size = crop.getOutputSize() != 0 ? crop.getOutputSize_Pixel96() : crop.getInputSize_Pixel96();
    if (size.width == 0 && size.height == 0) return;
    crop.setRatio(size);
    // A ratio needs both sides.
    crop.setFixesRatio(on && positive(size.width) && positive(size.height));
}

void ZEZ1800_ExtendMode::updateCropByDirection(ZEZ1800_CropInfo& crop) {
    // 1.
    const SSizeDouble vp = crop.getVisiblePreviewSize_Pixel96();
    const SRectDouble old = crop.getInputRect_Pixel96();
    // The frame's sides trade places around the same left and top edges; y is set by whichever
    // branch below applies.
    double w = old.height, h = old.width, x = old.x, y;
    // 2. to 4.
    if (w > vp.width) {
        // Taken before h is overwritten by the fitted size, since it decides where the frame goes.
        const bool tallToo = h > vp.height;
        const SSizeDouble s = calcSizeInSize(w, h, vp.width, vp.height);
        w = s.width, h = s.height;
        if (tallToo) {
            // With both sides too large, the top edge goes to the top of the preview.
            y = vp.height - h;
        } else {
            // Here the width alone was too large, so the fitted frame starts at the left edge and
            // keeps its old top.
            x = 0;
            y = old.y + old.height - h;
        }
    } else if (h > vp.height) {
        const SSizeDouble s = calcSizeInSize(w, h, vp.width, vp.height);
        w = s.width, h = s.height;
        y = vp.height - h;
    } else {
        // Keeping the top can push y below 0: y 1000 with a height of 2000 turned to 4000 gives
        // -1000. checkCropInPreview gets the crop afterwards, before the view is updated.
        y = old.y + old.height - h;
    }
    crop.setInputRect_Pixel96({x, y, w, h});
    // 5.
    const SSizeDouble out = crop.getOutputSize_Pixel96();
    // Output and ratio turn with the frame, while the magnification is left as it was.
    crop.setOutputSize_Pixel96({out.height, out.width});
    const SSizeDouble r = crop.getRatio();
    crop.setRatio(r.height, r.width);
    checkCropInPreview(crop, true, vp.width, vp.height);
    updateCropRectFromCrop(crop, true);
}

void ZEZ1800_ExtendMode::updateCropByPaperSize(std::int32_t p, ZEZ1800_CropInfo& crop) {
    SSizeDouble size = getPaperSizeWH_Pixel96(p);
    // The sides are swapped before anything is stored, so frame, output and ratio share one
    // orientation.
    if ((mImageSource == 5 || mImageSource == 6) && mADFDirection == 1) std::swap(size.width, size.height);
    crop.setPaperSize(p);
    crop.setInputSize_Pixel96(size);
    // Choosing a paper size ends a fixed output size. The magnification is kept, and the new sides
    // are recorded as the ratio without being fixed.
    crop.setOutputSize(0);
    const std::int32_t m = crop.getMagnification();
    crop.setOutputSize_Pixel96({maltipleUnit(m, size.width), maltipleUnit(m, size.height)});
    crop.setFixesRatio(false);
    crop.setRatio(size);
}

void ZEZ1800_ExtendMode::updateCropByOutputSize(std::int32_t index, ZEZ1800_CropInfo& crop, bool wholeFrame) {
    log("updateCropByOutputSize:" + std::to_string(index));
    // An index that is 0, missing or unusable gives null and leads to the flexible state, as does
    // an entry that does not fit.
    const auto entry = usableOutputSize(index);
    const SSizeDouble vp = crop.getVisiblePreviewSize_Pixel96();
    if (entry && checkOutputSizeInPreview({index, crop.getRotation(), crop.getPaperSize(), vp.width, vp.height}))
        changeToFixedSize(*entry, crop);
    else
        changeToFlexible(crop, wholeFrame);
    updateCropRectFromCrop(crop, true);
}

void ZEZ1800_ExtendMode::updateCropByOutputSize(std::int32_t index, bool rotated, ZEZ1800_CropInfo& crop,
                                                bool wholeFrame) {
    log("updateCropByOutputSize:" + std::to_string(index) + (rotated ? ":rotated" : ""));
    const auto entry = usableOutputSize(index);
    const SSizeDouble vp = crop.getVisiblePreviewSize_Pixel96();
    if (entry && checkOutputSizeInPreview({index, crop.getRotation(), crop.getPaperSize(), vp.width, vp.height})) {
        // The sides are swapped on a copy because the entry is shared with the output-size list.
        // The copy keeps the index, so the crop still names the listed entry.
        ZEZ1800_OutputSize copy = *entry;
        if (rotated) {
            copy.setOutputWidth(entry->getOutputHeight());
            copy.setOutputHeight(entry->getOutputWidth());
        }
        changeToFixedSize(copy, crop);
    } else {
        changeToFlexible(crop, wholeFrame);
    }
    updateCropRectFromCrop(crop, true);
}

bool ZEZ1800_ExtendMode::isOutputSizeRotate_OutputSize_targetCrop(const ZEZ1800_OutputSize& e,
                                                                  const ZEZ1800_CropInfo& crop) const {
    // Compares orientations alone, so the sides can stay in the entry's own unit. A square entry
    // is not rotated; for any other entry a crop with equal output sides counts as rotated.
    const OutputSizeTriple tw = e.getOutputWidth(), th = e.getOutputHeight();
    const double w = e.getUnit() == kUnitInch ? tw.inch : e.getUnit() == kUnitPixel ? tw.pixel : tw.cm;
    const double h = e.getUnit() == kUnitInch ? th.inch : e.getUnit() == kUnitPixel ? th.pixel : th.cm;
    if (w == h) return false;
    if (h > w) return crop.getOutputHeight_Pixel96() <= crop.getOutputWidth_Pixel96();
    return crop.getOutputWidth_Pixel96() <= crop.getOutputHeight_Pixel96();
}

// ---- fixed and flexible

void ZEZ1800_ExtendMode::changeToFlexible(ZEZ1800_CropInfo& crop, bool wholeFrame) {
    // 1.
    const std::int32_t res = isFilmMode() ? 1200 : 300;
    // 2.
    SRectDouble rect = crop.getInputRect_Pixel96();
    // Going back to the whole frame drops the crop view, the thumbnail being told first, and the
    // frame becomes the visible preview. In other modes, or without wholeFrame, the current frame
    // is kept.
    if (isThumbnailMode() && wholeFrame) {
        if (crop.hasCropView()) {
            if (const auto thumbnail = getThumbnailAtCrop(&crop)) thumbnail->removeThumbnailCrop();
            crop.removeCropView();
        }
        const SSizeDouble vp = crop.getVisiblePreviewSize_Pixel96();
        rect = {0, 0, vp.width, vp.height};
    }
    // 3.
    crop.setOutputSize(0);
    crop.setDestination(0);
    crop.setUnit(mUserLocaleUnits.unit);
    crop.setInputRect_Pixel96(rect);
    crop.setResolution(res);
    // At 100 percent the output equals the frame, so the frame's sides are stored directly as
    // output.
    crop.setMagnification(100);
    crop.setOutputSize_Pixel96({rect.width, rect.height});
    crop.setFixesRatio(false);
    crop.setRatio(rect.width, rect.height);
}

void ZEZ1800_ExtendMode::changeToFixedSize(const ZEZ1800_OutputSize& entry, ZEZ1800_CropInfo& crop) {
    // Turns the entry into a frame, places it in the preview, stores the entry as the crop's
    // output and lastly applies the resolution.
    const bool v1500 = mScannerInfo && mScannerInfo->isVer1500Later();
    // 1.
    if (isThumbnailMode() && !crop.hasCropView()) {
        // As for a typed side, the thumbnail's crop is saved before the new view is attached.
        if (const auto thumbnail = getThumbnailAtCrop(&crop)) {
            thumbnail->saveThumbnailCrop();
            auto view = std::make_shared<CropViewC1400>();
            crop.setCropView(view);
            if (thumbnail->getPreviewView()) thumbnail->getPreviewView()->addSubview(view);
        }
        crop.setCropMode(2);
    }
    // 2.
    const SSizeDouble vp = crop.getVisiblePreviewSize_Pixel96();
    // 3. A selection naming no entry counts as destination 0.
    std::int32_t res = crop.getResolution();
    // The crop's resolution is kept when it already has a fixed size with the same destination.
    // Otherwise it starts again at 150 or 300 dpi, depending on the new destination.
    const auto current = crop.getOutputSize() != 0 ? getOutputSizeObject(crop.getOutputSize()) : nullptr;
    const std::int32_t currentDestination = current ? current->getDestination() : 0;
    if (crop.getOutputSize() == 0 || currentDestination != entry.getDestination())
        res = entry.getDestination() == kDisplay ? 150 : 300;
    // 4.
    const SSizeDouble px = outputSizeInPixels(entry);
    double Wp = px.width, Hp = px.height;
    // The updaters pass usable entries, but a direct call may not. Falling back with wholeFrame
    // also removes the crop view that step 1 may just have attached.
    if (!positive(Wp) || !positive(Hp)) return changeToFlexible(crop, true);
    // 5.
    bool swap;
    // Must match the choice in checkOutputSizeInPreview, or an entry would be tested in one
    // orientation and applied in the other.
    if (v1500 && isThumbnailMode())
        swap = (vp.height > vp.width && Wp > Hp) || (vp.height <= vp.width && Hp > Wp);
    else if (mScanMode == uim::modes::kScanFilmThumbnail &&
             needRotation90(crop.getPaperSize(), crop.getRotation(), vp.width, vp.height))
        swap = crop.getRotation() == 0 || crop.getRotation() == 2;
    else
        swap = crop.getRotation() == 1 || crop.getRotation() == 3;
    if (swap) std::swap(Wp, Hp);
    // 6.
    const SRectDouble in = crop.getInputRect_Pixel96();
    SSizeDouble size{Wp, Hp};
    // x0 to y1 are the area whose corner the frame keeps in step 8. It is the current frame unless
    // the branch below replaces it with the whole preview.
    double x0 = in.x, y0 = in.y, x1 = in.x + in.width, y1 = in.y + in.height;
    if (isThumbnailMode() && v1500) {
        size = calcSizeInSize(Wp, Hp, vp.width, vp.height);
    } else if (isThumbnailMode() || (in.width == 0 && in.height == 0)) {
        // An empty frame gives nothing to fit into, so the entry keeps its own size and the
        // preview is the area.
        x0 = 0, y0 = 0, x1 = vp.width, y1 = vp.height;
    } else {
        size = calcSizeInSize(Wp, Hp, in.width, in.height);
    }
    // Fitted from Wp and Hp again, not from the size found so far, so the proportion comes from
    // the entry.
    if (size.width > vp.width || size.height > vp.height) size = calcSizeInSize(Wp, Hp, vp.width, vp.height);
    // 7.
    const double m = minimumSide(mPlatenResolution);
    // Both lines keep the proportion Wp : Hp. If the first leaves the height too small, the second
    // raises the height and with it the width, so neither side ends below the least side. This
    // also keeps the divisor of the magnification below above 0.
    if (size.width < m) size = {m, Hp * m / Wp};
    if (size.height < m) size = {Wp * m / Hp, m};
    // 8.
    double x = in.x, y = in.y;
    if (isThumbnailMode()) {
        // A thumbnail's frame is centred, whatever the rotation.
        x = (vp.width - size.width) * 0.5;
        y = (vp.height - size.height) * 0.5;
    } else {
        const bool mirror = crop.getMirror();
        // The rotation picks the corner that stays: without a mirror, 0 keeps top left, 1 bottom
        // left, 2 bottom right and 3 top right. A mirror exchanges left and right alone. Any other
        // rotation keeps the old x and y.
        switch (crop.getRotation()) {
        case 0: x = mirror ? x1 - size.width : x0, y = y1 - size.height; break;
        case 1: x = mirror ? x1 - size.width : x0, y = y0; break;
        case 2: x = mirror ? x0 : x1 - size.width, y = y0; break;
        case 3: x = mirror ? x0 : x1 - size.width, y = y1 - size.height; break;
        default: break;
        }
    }
    // 9.
    const std::int32_t magnification = toInt32(100.0 * Wp / size.width);
    // 10.
    const std::int32_t unit = entry.getUnit() == kUnitCm ? mUserLocaleUnits.unit : entry.getUnit();
    // 11.
    crop.setDestination(entry.getDestination());
    crop.setInputRect_Pixel96({x, y, size.width, size.height});
    // A centimetre entry is shown in the user's own unit; inch and pixel entries keep theirs.
    crop.setUnit(unit);
    // A starting value, not the final one: Wp and Hp of a pixel entry were worked out at 300 dpi,
    // and updateCropByResolusion needs that as the old resolution. With res = 150, a 600-pixel
    // side goes from 19200 to 38400 and is still 600 pixels.
    crop.setResolution(300);
    crop.setMagnification(magnification);
    // Must be set before updateCropByResolusion, which looks the entry up by this index. It takes
    // just the unit from there and the sides from the crop, so a rotated copy stays rotated.
    crop.setOutputSize(entry.getIndex());
    crop.setOutputSize_Pixel96({Wp, Hp});
    crop.setFixesRatio(true);
    crop.setRatio(Wp, Hp);
    // Runs before the resolution is applied, because the magnification is then worked out from the
    // crop's frame width.
    checkCropInPreview(crop, true, vp.width, vp.height);
    updateCropByResolusion(res, crop);
}
