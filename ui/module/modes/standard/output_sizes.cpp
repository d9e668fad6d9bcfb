// The basic tab's destination, output size and direction: a frame is flexible (any shape, output
// at a magnification) or fixed to an output size (its aspect kept, the magnification following
// from the frame); the deletion of frames and the automatic crop's result.
//
// Sizes, resolutions and frames come from files and the preview model: a zero or non-finite
// divisor keeps magnification 100 and the frame flexible, a size of zero never fits, and every
// store of a double into an integer goes through toInt32.
#include <algorithm>
#include <cmath>
#include <utility>

#include "ui/controls/crop_views.h"
#include "ui/module/core/preview_info.h"
#include "ui/module/models/crop_info.h"
#include "ui/module/models/scanner_info.h"
#include "ui/module/modes/standard/standard_mode.h"
#include "ui/module/scantime/messages/mes_functions.h"
#include "ui/module/settings/output_size_dialog.h"
#include "ui/module/views/thumbnail_info.h"
#include "ui/module/views/widgets/preview_widgets.h"
#include "ui/module/views/widgets/step_widgets.h"

namespace {

constexpr std::int32_t kMsgOutputSizeTooLarge = 1465;
// An entry of the output size pop-up carries this number instead of a size index. outputSizeChange
// branches on it before applyOutputSize is reached, and checkOutputSizeInPreview lets it pass as
// nothing to test.
constexpr std::int32_t kOpenDialog = -1;
// The unit of a stored size. outputSizeInPreviewPixels handles pixel and inch by name and treats
// every other value as centimetres.
constexpr std::int32_t kUnitInch = 0, kUnitCm = 1, kUnitPixel = 2;
constexpr std::int32_t kDisplay = 1;
// The least automatic-crop side that still counts as a document (1700 and later).
constexpr double kLeastAutoCropSide = 12;

// Rejects zero, negative numbers, NaN and infinity in one test, so a value that passes can serve
// as a divisor. The overload below asks the same of both sides.
bool positive(double v) { return std::isfinite(v) && v > 0; }
bool positive(const SSizeDouble& s) { return positive(s.width) && positive(s.height); }

bool contains(const std::vector<std::int32_t>& list, std::int32_t v) {
    return std::find(list.begin(), list.end(), v) != list.end();
}

}  // namespace

// ---- the destination

void ZEZ1800_StandardMode::destinationChange(const ns::Notification&) {
    log("destinationChange");
    // 1.
    if (mDestinationPopup) mDestination = mDestinationPopup->getRepresentedNumber();
    // Stays false outside thumbnail mode, so a destination change in the ordinary preview does not
    // touch the image set in step 5.
    bool sizeChanged = false;
    if (!mCropList.empty()) {
        // 2.
        for (const auto& crop : mCropList) {
            // A frame that already has the destination keeps its output size; otherwise choosing
            // the same entry again would turn a fixed frame flexible.
            if (!crop || !crop->isSelected() || crop->getDestination() == mDestination) continue;
            // Must be read before the update, which sets the output size to 0. On 1500 and later a
            // thumbnail frame that was already flexible keeps its view and rectangle; a fixed one
            // loses its view and goes back to the whole image.
            const bool remove = !(ver(1500) && isThumbnailMode() && crop->getOutputSize() == 0);
            updateCropByDestination(mDestination, *crop, remove);
            updateCropRectFromCrop(*crop, false);
            sizeChanged = sizeChanged || isThumbnailMode();
        }
    } else if (mTemplateCrop && mTemplateCrop->getDestination() != mDestination) {
        // 3.
        updateCropByDestination(mDestination, *mTemplateCrop, false);
    }
    // 4.
    if (mTemplateCrop) mTemplateCrop->setTempOutputSize(0);
    setValueOfSelectedCrop(0);
    updatePreviewArea();
    updateMouseCursorRects();
    // 5.
    if (sizeChanged) updateImageSetSelectByThumbnailPreview(mUIMode);
}

// Output sizes are listed per destination: a new destination makes the frame flexible.
void ZEZ1800_StandardMode::updateCropByDestination(std::int32_t destination, ZEZ1800_CropInfo& crop,
                                                   bool removeCropView) {
    // The early return protects a fixed size from being dropped for nothing. After it the
    // destination has to be stored first, because changeToFlexible reads it to choose between
    // pixels at 150 dpi for the display and the locale unit at 300 dpi.
    if (crop.getDestination() == destination) return;
    crop.setDestination(destination);
    updateCropByOutputSize(0, crop, removeCropView);
}

// ---- the output size

void ZEZ1800_StandardMode::outputSizeChange(const ns::Notification&) {
    log("outputSizeChange");
    // 1.
    const std::int32_t size = mOutputSizePopup ? mOutputSizePopup->getRepresentedNumber() : 0;
    // Without a frame the flexible entry has nothing to change, and going on would make a new
    // frame from the template in applyOutputSize.
    if (mCropList.empty() && size == 0) return;
    if (size == kOpenDialog) {
        outputSizeDialogOpen();
        return;
    }
    // The false limits the image set update to the selected thumbnails, since only selected frames
    // are changed on this path.
    applyOutputSize(size, false);
}

// On 1500 and later the tone is recalculated against a base frame, which callers may pass as the
// frame itself or as the deleted one it replaces. Older models reset the tone, and just for colour
// modes that always use automatic tone.
void ZEZ1800_StandardMode::updateToneAfterSizeChange(ZEZ1800_CropInfo& crop, const ZEZ1800_CropInfo* base) {
    if (ver(1500))
        updateAutoToneByCropViewUpdate(crop, base);
    else if (isAlwaysAutoTone(crop.getColorMode()))
        updateCropByResetToneSetting(crop, true);
}

// Works in two phases: the size is tested first, and frames are created or changed after it has
// passed. A refusal therefore returns false with the frames as they were. Selected frames are the
// ones changed; allThumbnails merely widens the image set update at the end.
bool ZEZ1800_StandardMode::applyOutputSize(std::int32_t size, bool allThumbnails) {
    // 2.
    bool fits = true;
    // In thumbnail mode each selected image has its own visible size, so one that cannot show the
    // output size refuses it for the whole selection. The ordinary preview asks the reference
    // frame alone, and without one the size counts as fitting.
    if (isThumbnailMode()) {
        for (const auto& crop : mCropList)
            if (crop && crop->isSelected())
                fits = fits && checkOutputSizeInPreview(size, crop->getRotation(), crop->getPaperSize(),
                                                        crop->getVisiblePreviewSize_Pixel96());
    } else if (const ZEZ1800_CropInfo* ref = referenceCrop()) {
        fits = checkOutputSizeInPreview(size, ref->getRotation(), ref->getPaperSize(),
                                        ref->getVisiblePreviewSize_Pixel96());
    }
    if (!fits) {
        // The message runs between showModalDialog and closeModalDialog, so both calls must stay
        // paired around it.
        showModalDialog();
        MES_ShowMessageMainThreadMode(kMsgOutputSizeTooLarge);
        closeModalDialog();
        // The pop-up still shows the refused size at this point, so the controls are set again
        // from the selection.
        setValueOfSelectedCrop(0);
        return false;
    }
    // 3.
    if (mCropList.empty() && mTemplateCrop) {
        // The first fixed size chosen without frames makes one that takes over the template's
        // settings.
        const auto crop = createCropWithView({0, 0, 0, 0});
        copyCrop(*mTemplateCrop, *crop, false);
        // Without the selection the loop in step 4 would skip the new frame and leave it without
        // the chosen size.
        crop->setSelect(true);
        setFocus(crop.get());
        crop->setLineStyle(1);
    }
    // 4. A copy: a change may put the frames in another order.
    const uim::CropList crops = mCropList;
    for (const auto& crop : crops) {
        if (!crop || !crop->isSelected()) continue;
        updateCropByOutputSize(size, *crop, true);
        // Choosing flexible leaves the tone alone; a fixed size gives the frame a new rectangle,
        // so its tone has to follow.
        if (size != 0) updateToneAfterSizeChange(*crop, crop.get());
    }
    // 5.
    setValueOfSelectedCrop(0);
    updatePreviewArea();
    updateMouseCursorRects();
    if (isThumbnailMode()) {
        if (allThumbnails)
            updateImageSetAllSelectByThumbnailPreview(mUIMode);
        else
            updateImageSetSelectByThumbnailPreview(mUIMode);
    } else {
        updateImageSetSelectByPreview(mUIMode);
    }
    return true;
}

// Runs the dialog modally and then brings the frames in line with what it did: frames of deleted
// sizes turn flexible, frames of edited sizes are fitted again, and the size last chosen is
// applied through applyOutputSize. The order matters, since each stage relies on the size list
// that the previous one left.
void ZEZ1800_StandardMode::outputSizeDialogOpen() {
    log("outputSizeDialogOpen");
    // 1.
    std::vector<std::string> names = getDefaultOutputSizeName();
    std::vector<std::int32_t> used = getUsedOutputSize();
    // From this scanner generation on the dialog is given an empty list of used sizes.
    if (mScannerInfo && mScannerInfo->isVer1300Later()) used.clear();
    // 2.
    auto dialog =
        ZEZ1800_OutputSizeDialog::initWithMode(0, mSettingFilePath.value_or(""), mDestination, std::move(names),
                                               std::move(used), mUserLocaleUnits.unit, mScannerInfo.get());
    dialog->createOutputSizeDialog();
    showModalDialog();
    dialog->showOutputSizeDialog();
    closeModalDialog();
    // 3.
    if (!dialog->isOkClose()) {
        setValueOfSelectedCrop(0);
        return;
    }
    // 4.
    createOutputSizeObjects();
    // The second flag remembers that a frame outside the selection changed too, in which case
    // updating the selected thumbnails would not be enough.
    bool changed = false, changedUnselected = false;
    for (const auto& crop : mCropList) {
        // A flexible frame refers to no size, so neither list can concern it. This also keeps a
        // frame made flexible here out of the loop for edited sizes below.
        if (!crop || crop->getOutputSize() == 0 || !contains(dialog->getDeleteIndex(), crop->getOutputSize())) continue;
        updateCropByOutputSize(0, *crop, true);
        changed = true;
        changedUnselected = changedUnselected || !crop->isSelected();
    }
    for (const auto& crop : mCropList) {
        if (!crop || crop->getOutputSize() == 0 || !contains(dialog->getUpdateIndex(), crop->getOutputSize())) continue;
        // A selected frame is fitted again to the edited measurements under the same index. An
        // unselected one gets 0 and becomes flexible.
        updateCropByOutputSize(crop->isSelected() ? crop->getOutputSize() : 0, *crop, true);
    }
    // 5. and 6.
    const std::int32_t last = mDestination == -1 ? -1 : dialog->getLastIndex(mDestination);
    // With no size to apply, only the effects of deletions remain to be shown. The other branch
    // leaves the updating to applyOutputSize.
    if (last == -1) {
        if (isThumbnailMode() && changed) {
            if (changedUnselected)
                updateImageSetAllSelectByThumbnailPreview(mUIMode);
            else
                updateImageSetSelectByThumbnailPreview(mUIMode);
        }
        if (mPreview) mPreview->updateDisplay();
        setValueOfSelectedCrop(0);
    } else {
        // The pop-up is filled for the destination before the selection, so that a size just
        // created in the dialog can be found in it.
        setMenuItem_OutputSizePopupBT(mDestination);
        if (mOutputSizePopup && mOutputSizePopup->isExistAtRepresentedNumber(last))
            mOutputSizePopup->selectAtRepresentedNumber(last);
        applyOutputSize(last, changed && changedUnselected);
    }
    // 7. The dialog goes with this scope.
}

// ---- fixed or flexible

void ZEZ1800_StandardMode::updateCropByOutputSize(std::int32_t size, ZEZ1800_CropInfo& crop, bool removeCropView) {
    // The one place where a frame becomes fixed or flexible. Size 0, an index without an object
    // and a size that does not fit this frame's visible preview all end as flexible. The fit is
    // tested again here because applyOutputSize may have asked a different frame, and the dialog's
    // update loop did not ask at all.
    log("updateCropByOutputSize:" + std::to_string(size));
    // 1.
    const auto object = size != 0 ? getOutputSizeObject(size) : nullptr;
    if (object &&
        checkOutputSizeInPreview(size, crop.getRotation(), crop.getPaperSize(), crop.getVisiblePreviewSize_Pixel96()))
        changeToFixedSize(*object, crop);
    else
        changeToFlexible(crop, removeCropView);
    // 2. and 3.
    updateCropRectFromCrop(crop, true);
    // Before 1400 a thumbnail's magnification is worked out from the film size. For a frame that
    // has just become fixed the call returns at once.
    if (!ver(1400) && isThumbnailMode()) updateCropByMagnification(crop);
}

// Converts a stored size to pixels at the platen resolution, the scale in which frames are
// measured. pixelDpi matters for pixel sizes alone: with a platen of 300 dpi, 640 pixels at 150
// dpi become 1280, at 300 dpi they stay 640. A width of 10 cm is 10 / 2.54 * 300, about 1181,
// whatever pixelDpi is.
SSizeDouble ZEZ1800_StandardMode::outputSizeInPreviewPixels(const ZEZ1800_OutputSize& size, double pixelDpi) const {
    const OutputSizeTriple w = size.getOutputWidth(), h = size.getOutputHeight();
    const double platen = mPlatenResolution;
    switch (size.getUnit()) {
    case kUnitPixel:
        return {convertResolution(w.pixel, pixelDpi, platen), convertResolution(h.pixel, pixelDpi, platen)};
    case kUnitInch: return {inchToPixel(w.inch, platen), inchToPixel(h.inch, platen)};
    default: return {cmToPixel(w.cm, platen), cmToPixel(h.cm, platen)};
    }
}

// Tells whether width and height of the size must be swapped before it is laid on the preview. The
// fit test and changeToFixedSize both ask here, so that they judge the same shape.
bool ZEZ1800_StandardMode::exchangesOrientation(const SSizeDouble& s, std::int32_t rotation, std::int32_t paperSize,
                                                const SSizeDouble& visible) const {
    if (ver(1500) && isThumbnailMode()) {
        // Thumbnails from 1500 on follow the image's shape instead of its rotation. A square size
        // has no orientation; a square image counts as landscape, so a 10 x 15 size is laid on its
        // side there.
        if (s.width == s.height) return false;
        return visible.height > visible.width ? s.width > s.height : s.height > s.width;
    }
    const bool turned = mScanMode == uim::modes::kScanFilmThumbnail &&
                        needRotation90(paperSize, rotation, visible.width, visible.height);
    // Normally the quarter turns 1 and 3 swap the sides. If the film thumbnail itself is shown
    // turned by 90 degrees, 0 and 2 swap them instead.
    const std::int32_t q = turned ? 2 : 3;
    return rotation == q || rotation == q - 2;
}

// Answers whether a frame of this aspect can be shown at all, not whether the size fits at 100 %:
// a larger size is shrunk first. Refusal comes from a size of zero or from the least frame side.
// For example, 4:3 in a preview of 60 x 30 shrinks to 40 x 30, is raised to 64 x 48 for a least
// side of 48, and is then wider than 60.
bool ZEZ1800_StandardMode::checkOutputSizeInPreview(std::int32_t size, std::int32_t rotation, std::int32_t paperSize,
                                                    const SSizeDouble& visible) {
    // 1.
    if (size == kOpenDialog || size == 0) return true;
    const auto object = getOutputSizeObject(size);
    // An unknown index passes as nothing to test; updateCropByOutputSize turns such a frame
    // flexible.
    if (!object) return true;
    // 2. A size of zero (a saved 0 x 0) has no frame that could show it.
    SSizeDouble s = outputSizeInPreviewPixels(*object, object->getDestination() == 0 ? 300 : 150);
    if (!positive(s)) return false;
    // 3.
    if (exchangesOrientation(s, rotation, paperSize, visible)) std::swap(s.width, s.height);
    // 4.
    SSizeDouble f = s;
    if (s.width > visible.width || s.height > visible.height)
        f = calcSizeInSize(s.width, s.height, visible.width, visible.height);
    // 5.
    const double least = getMinimumCropPixels();
    // The width is raised first, then the height. Each step recalculates the other side from the
    // unshrunk size so the aspect holds, and the second can only widen the frame further, so it
    // does not undo the first.
    if (f.width < least) {
        f.height = calcRatio(s.width, s.height, least);
        f.width = least;
    }
    if (f.height < least) {
        f.width = calcRatio(s.height, s.width, least);
        f.height = least;
    }
    // 6.
    return f.width <= visible.width && f.height <= visible.height;
}

// Places the largest suitable frame of the size's aspect and derives the magnification from it.
// The calculation is done at 300 dpi throughout; the destination's own resolution is applied in
// the last call. The fitting mirrors checkOutputSizeInPreview, so a change to one needs the same
// change in the other.
void ZEZ1800_StandardMode::changeToFixedSize(const ZEZ1800_OutputSize& size, ZEZ1800_CropInfo& crop) {
    log("changeToFixedSize:" + std::to_string(size.getIndex()));
    const bool thumbnails = isThumbnailMode();
    // 1.
    if (thumbnails && !crop.hasCropView()) {
        // A flexible thumbnail may have no crop view, but a fixed frame needs one to be visible
        // and movable. The frame keeps a shared reference to the new view, which is also added to
        // the thumbnail's preview view if there is one.
        if (const auto thumbnail = getThumbnailAtCrop(&crop)) {
            thumbnail->saveThumbnailCrop();
            auto view = std::make_shared<CropViewC1400>(ui::Rect());
            crop.setCropView(view);
            if (thumbnail->getPreviewView()) thumbnail->getPreviewView()->addSubview(view);
            crop.setCropMode(2);
        }
    }
    // 2.
    const SSizeDouble v = crop.getVisiblePreviewSize_Pixel96();
    const std::int32_t finalResolution = size.getDestination() == kDisplay ? 150 : 300;
    // 3.
    SSizeDouble s = outputSizeInPreviewPixels(size, 300);
    if (exchangesOrientation(s, crop.getRotation(), crop.getPaperSize(), v)) std::swap(s.width, s.height);
    // 4.
    const SRectDouble old = crop.getInputRect_Pixel96();
    // The box whose corner the frame will keep, at first the whole visible preview. The vertical
    // axis points up: lower is y and upper is y plus height.
    double left = 0, right = v.width, lower = 0, upper = v.height;
    SSizeDouble f = s;
    if (thumbnails && ver(1500)) {
        f = calcSizeInSize(s.width, s.height, v.width, v.height);
    } else if (!thumbnails && (old.width != 0 || old.height != 0)) {
        // An existing frame is replaced inside its own bounds, so the user's choice of place
        // survives the change of shape.
        f = calcSizeInSize(s.width, s.height, old.width, old.height);
        left = old.x, right = old.x + old.width, lower = old.y, upper = old.y + old.height;
    }
    // 5.
    if (f.width > v.width || f.height > v.height) f = calcSizeInSize(s.width, s.height, v.width, v.height);
    const double least = getMinimumCropPixels();
    if (f.width < least) {
        f.height = calcRatio(s.width, s.height, least);
        f.width = least;
    }
    if (f.height < least) {
        f.width = calcRatio(s.height, s.width, least);
        f.height = least;
    }
    // Stands before the first setter, so a size without area cannot leave the frame half fixed.
    // The crop view is kept.
    if (!positive(s) || !positive(f)) {
        // Nothing a frame could keep the aspect of.
        changeToFlexible(crop, false);
        return;
    }
    // 6.
    double x = 0, y = 0;
    if (thumbnails) {
        x = (v.width - f.width) / 2;
        y = (v.height - f.height) / 2;
    } else {
        // Keeps the corner that is the upper left one on screen. Rotations 2 and 3 move it to the
        // right edge and mirroring exchanges the sides again. For an old frame {100, 100, 400,
        // 300} and 10 x 15 cm the new one is 200 x 300: unrotated it starts at x 100, with
        // rotation 2 at 500 - 200 = 300.
        const bool keepsRight = (crop.getRotation() == 2 || crop.getRotation() == 3) != crop.getMirror();
        const bool keepsLower = crop.getRotation() == 1 || crop.getRotation() == 2;
        x = keepsRight ? right - f.width : left;
        y = keepsLower ? lower : upper - f.height;
    }
    // 7. to 9.
    const std::int32_t magnification = toInt32(calcRatio(f.width, s.width, 100));
    // Centimetres stand for the user's own unit, so an inch user sees inches; inch and pixel sizes
    // keep theirs.
    const std::int32_t unit = size.getUnit() == kUnitCm ? mUserLocaleUnits.unit : size.getUnit();
    crop.setDestination(size.getDestination());
    crop.setInputRect_Pixel96({x, y, f.width, f.height});
    crop.setUnit(unit);
    // Has to match the 300 dpi at which the size was converted, because updateCropByResolusion
    // reads it as the old resolution.
    crop.setResolution(300);
    crop.setMagnification(magnification);
    crop.setOutputSize(size.getIndex());
    crop.setOutputSize_Pixel96(s);
    crop.setFixesRatio(true);
    crop.setRatio(s.width, s.height);
    // 10. and 11.
    checkCropInPreview(crop, true, v.width, v.height);
    // Comes last because it needs the size index, output pixels and old resolution stored above. A
    // display size of 640 x 480 in a frame of 640 goes from 300 to 150 dpi here and ends with an
    // output of 1280 x 960 at 200 %.
    updateCropByResolusion(finalResolution, crop);
}

// Releases the aspect and lets the output follow the frame at a magnification. The destination
// must already be the new one, since resolution and unit depend on it.
void ZEZ1800_StandardMode::changeToFlexible(ZEZ1800_CropInfo& crop, bool removeCropView) {
    log("changeToFlexible");
    const bool display = crop.getDestination() == kDisplay;
    // 1. to 3.
    const std::int32_t resolution = isFilmMode() && ver(1400) ? 1200 : display ? 150 : 300;
    const std::int32_t unit = display ? kUnitPixel : mUserLocaleUnits.unit;
    // Older models keep the magnification the frame had, including one derived from a fixed size.
    const std::int32_t magnification = ver(1400) ? 100 : crop.getMagnification();
    // 4.
    SRectDouble r = crop.getInputRect_Pixel96();
    // Without its view a thumbnail frame stands for the whole image, so the rectangle is reset to
    // the visible preview. In the ordinary preview, or when the view is to stay, the frame keeps
    // its rectangle.
    if (isThumbnailMode() && removeCropView) {
        if (const auto thumbnail = getThumbnailAtCrop(&crop)) thumbnail->removeThumbnailCrop();
        if (crop.hasCropView()) crop.removeCropView();
        const SSizeDouble v = crop.getVisiblePreviewSize_Pixel96();
        r = {0, 0, v.width, v.height};
    }
    // 5.
    crop.setUnit(unit);
    crop.setInputRect_Pixel96(r);
    crop.setOutputSize(0);
    // Magnification is in percent: a side of 4000 at 150 gives an output of 6000.
    crop.setOutputSize_Pixel96({maltipleUnit(magnification, r.width), maltipleUnit(magnification, r.height)});
    crop.setResolution(resolution);
    crop.setMagnification(magnification);
    crop.setFixesRatio(false);
    crop.setRatio(r.width, r.height);
}

// ---- resolution, magnification, direction

void ZEZ1800_StandardMode::updateCropByResolusion(std::int32_t resolution, ZEZ1800_CropInfo& crop) {
    // 1.
    const std::int32_t old = crop.getResolution();
    // The old resolution is read before this line, as the pixel conversion below needs both.
    crop.setResolution(resolution);
    const SSizeDouble input = crop.getInputSize_Pixel96();
    // 2.
    const auto object = crop.getOutputSize() != 0 ? getOutputSizeObject(crop.getOutputSize()) : nullptr;
    if (object) {
        SSizeDouble out = crop.getOutputSize_Pixel96();
        // Sizes in inches or centimetres are independent of the resolution. A pixel size is not:
        // 640 at the platen's 300 dpi is 640 pixels at the old 300, and those need 1280 at a new
        // 150.
        if (object->getUnit() == kUnitPixel) {
            // The output keeps its pixel count at the new resolution.
            const double platen = mPlatenResolution;
            out = {convertResolution(convertResolution(out.width, platen, old), resolution, platen),
                   convertResolution(convertResolution(out.height, platen, old), resolution, platen)};
        }
        if (positive(input.width) && positive(out)) {
            crop.setMagnification(toInt32(calcRatio(input.width, out.width, 100)));
            crop.setOutputSize_Pixel96(out);
            return;
        }
        // No frame to measure against: flexible at 100 %.
        crop.setOutputSize(0);
        crop.setFixesRatio(false);
    }
    // 3.
    crop.setOutputSize_Pixel96(input);
    // A flexible frame loses its magnification on a change of resolution: the output equals the
    // frame again.
    crop.setMagnification(100);
}

void ZEZ1800_StandardMode::updateCropByMagnification(ZEZ1800_CropInfo& crop) {
    log("updateCropByMagnification");
    // A fixed frame's magnification follows from its frame and size, and overwriting it here would
    // break that relation.
    if (crop.getOutputSize() != 0) return;
    // 1.
    std::int32_t magnification = 100;
    if (isFilmMode() && !ver(1400)) {
        // 2. The least magnification at which the output covers the locale's film size.
        const SSizeDouble film = getPaperSizeWH_Pixel96(mUserLocaleUnits.filmSize);
        const double longSide = std::max(film.width, film.height), shortSide = std::min(film.width, film.height);
        // A thumbnail is measured by its whole image, the ordinary preview by the frame. The
        // result is applied to the frame in both cases.
        const SSizeDouble ref = isThumbnailMode() ? crop.getVisiblePreviewSize_Pixel96() : crop.getInputSize_Pixel96();
        if (positive(ref)) {
            // The film is laid the way the reference lies, and the larger of the two ratios wins
            // so that both sides are covered. Film 3000 x 2000 over a reference of 1500 x 800
            // needs 200 % in width and 250 % in height, so 250.
            const bool wide = ref.width >= ref.height;
            const double e = (wide ? longSide : shortSide) * 100 / ref.width;
            const double g = wide ? shortSide : longSide;
            magnification = std::max(toInt32(e), toInt32(g * 100 / ref.height));
        }
    }
    // 3.
    const SSizeDouble input = crop.getInputSize_Pixel96();
    crop.setOutputSize_Pixel96({maltipleUnit(magnification, input.width), maltipleUnit(magnification, input.height)});
    crop.setMagnification(magnification);
}

void ZEZ1800_StandardMode::directionChange(const ns::Notification&) {
    log("directionChange");
    if (mCropList.empty()) return;
    for (auto it = mCropList.rbegin(); it != mCropList.rend(); ++it) {
        const auto& crop = *it;
        // A flexible frame can take any shape by dragging, so the direction applies to fixed
        // frames alone.
        if (!crop || !crop->isSelected() || crop->getOutputSize() == 0) continue;
        updateCropByDirection(*crop);
        updateToneAfterSizeChange(*crop, crop.get());
    }
    setValueOfSelectedCrop(0);
    if (isThumbnailMode())
        updateImageSetSelectByThumbnailPreview(mUIMode);
    else
        updateImageSetSelectByPreview(mUIMode);
    updatePreviewArea();
    updateMouseCursorRects();
}

// Turns a fixed frame by swapping its sides, together with those of the output and the ratio. The
// upper edge is held where possible: {100, 1500, 300, 400} becomes {100, 1600, 400, 300}, with its
// top still at 1900.
void ZEZ1800_StandardMode::updateCropByDirection(ZEZ1800_CropInfo& crop) {
    log("updateCropByDirection");
    const SSizeDouble v = crop.getVisiblePreviewSize_Pixel96();
    const SRectDouble old = crop.getInputRect_Pixel96();
    // 1.
    SRectDouble r{old.x, 0, old.height, old.width};
    if (r.width > v.width || r.height > v.height) {
        // 2. and 3.
        const SSizeDouble f = calcSizeInSize(r.width, r.height, v.width, v.height);
        // Leaves before anything is stored, so a preview without area keeps the frame as it was.
        if (!positive(f)) return;
        // Too wide but not too high: the frame moves to the left border and keeps its upper edge.
        // {100, 100, 200, 1200} in 1000 x 2000 becomes 1000 x 166.7 with its top still at 1300. If
        // the turned frame is too high, it hangs from the preview's upper edge instead and keeps
        // its x.
        if (r.width > v.width && r.height <= v.height) {
            r.x = 0;
            r.y = old.y + old.height - f.height;
        } else {
            r.y = v.height - f.height;
        }
        r.width = f.width;
        r.height = f.height;
    } else {
        // 4. The upper edge stays.
        r.y = old.y + old.height - old.width;
    }
    // 5.
    crop.setInputRect_Pixel96(r);
    const SSizeDouble out = crop.getOutputSize_Pixel96();
    crop.setOutputSize_Pixel96({out.height, out.width});
    const SSizeDouble ratio = crop.getRatio();
    crop.setRatio(ratio.height, ratio.width);
    // The rectangle is checked against the preview before the view is updated from it, so the view
    // shows the checked values.
    checkCropInPreview(crop, true, v.width, v.height);
    updateCropRectFromCrop(crop, true);
}

// ---- deleting frames

void ZEZ1800_StandardMode::foldIntoTemplate(const ZEZ1800_CropInfo& crop) {
    // Carries the settings of a deleted frame over to the template, from which applyOutputSize
    // makes the next frame. The output is recalculated from the template's rectangle and
    // magnification.
    if (!mTemplateCrop) return;
    copyCrop(crop, *mTemplateCrop, false);
    const SRectDouble input = mTemplateCrop->getInputRect_Pixel96();
    mTemplateCrop->setInputRect_Pixel96(input);
    const std::int32_t m = mTemplateCrop->getMagnification();
    mTemplateCrop->setOutputSize_Pixel96({maltipleUnit(m, input.width), maltipleUnit(m, input.height)});
    mTemplateCrop->setRatio(input.width, input.height);
}

namespace {

// After a deletion one of the remaining or newly made frames becomes selected and focused. An
// empty list is left as it is.
void focusNext(ZEZ1800_StandardMode& m) {
    if (m.mCropList.empty()) return;
    if (const auto next = m.getNextCrop(nullptr)) {
        next->setSelect(true);
        m.setFocus(next.get());
        next->setLineStyle(1);
    }
}

}  // namespace

// Deletes the selected frames of the ordinary preview. If some remain, that is all. If every frame
// goes, the focused one's settings are kept in one of three ways: a new frame on the film's first
// default frame, a new frame of the same fixed size on the platen, or the template.
void ZEZ1800_StandardMode::deleteCrops() {
    log("deleteCrops");
    // 1.
    if (isThumbnailMode() || mCropList.empty()) return;
    const std::int32_t selected = getSelectedCropCount();
    if (selected == 0) return;
    if (selected != static_cast<std::int32_t>(mCropList.size())) {
        // 2.
        for (auto it = mCropList.end(); it != mCropList.begin();) {
            // Stepping back before the test suits erase, which returns the position after the
            // removed frame: the next step lands on the one before it, and no frame is skipped or
            // seen twice.
            --it;
            if (!*it || !(*it)->isSelected()) continue;
            (*it)->removeCropView();
            // mClickCrop shares ownership, so without the reset it would keep the deleted frame
            // alive.
            if (mClickCrop == *it) mClickCrop.reset();
            it = mCropList.erase(it);
        }
    } else {
        // 3.
        std::shared_ptr<ZEZ1800_CropInfo> focus;
        for (auto it = mCropList.rbegin(); it != mCropList.rend(); ++it) {
            if (!*it) continue;
            // Holds the focused frame past the clearing of the list, because its settings are
            // copied afterwards. If none had the focus, nothing is made in its place.
            if (!focus && (*it)->isFocus()) focus = *it;
            (*it)->removeCropView();
        }
        mCropList.clear();
        mClickCrop.reset();
        if (focus) {
            const cf::Array rects = isFilmMode() ? getDefaultFilmSizeRects(focus->getPaperSize()) : cf::Array::null();
            const cf::Dictionary first = rects && !rects.empty() ? rects.at(0).dictionary() : cf::Dictionary::null();
            if (first) {
                // The film's first default frame, shown in the preview's image view.
                const SRectDouble r = dictionaryToRect(first);
                SSizeDouble area{mFilmPlatenRect_Pixel96.width, mFilmPlatenRect_Pixel96.height};
                // The platen area is stored unrotated, while the image view shows it turned for
                // rotations 1 and 3.
                if (focus->getRotation() == 1 || focus->getRotation() == 3) std::swap(area.width, area.height);
                const ui::Rect view = mPreview ? mPreview->getImageViewRect() : ui::Rect();
                SRectDouble shown{0, 0, 0, 0};
                if (positive(area)) {
                    // From platen pixels to view coordinates: an area of 20000 x 30000 in a view
                    // of 200 x 300 scales by 0.01, so a frame at 1000, 2000 is shown at 10, 20. An
                    // area of zero leaves the shown rectangle empty.
                    const double sx = view.size.width / area.width, sy = view.size.height / area.height;
                    shown = {r.x * sx, r.y * sy, r.width * sx, r.height * sy};
                }
                const auto crop = createCropWithView(shown);
                copyCrop(*focus, *crop, false);
                // After the copy, so that the default frame's rectangle counts and not the deleted
                // frame's.
                crop->setInputRect_Pixel96(r);
                const std::int32_t m = crop->getMagnification();
                crop->setOutputSize_Pixel96({maltipleUnit(m, r.width), maltipleUnit(m, r.height)});
                setConvertedRect(*crop);
                // The fixed size is fitted into the default frame just stored, so this has to
                // follow the rectangle.
                if (focus->getOutputSize() != 0) updateCropByOutputSize(focus->getOutputSize(), *crop, true);
                updateCropRectFromCrop(*crop, true);
                updateToneAfterSizeChange(*crop, crop.get());
            } else if (focus->getOutputSize() != 0 && !isFilmMode()) {
                const auto crop = createCropWithView({0, 0, 0, 0});
                copyCrop(*focus, *crop, false);
                updateCropByOutputSize(focus->getOutputSize(), *crop, true);
                updateToneAfterSizeChange(*crop, crop.get());
            } else if (mTemplateCrop) {
                // A flexible frame, or a film without default frames: the template carries it.
                foldIntoTemplate(*focus);
                updateToneAfterSizeChange(*mTemplateCrop, mTemplateCrop.get());
            }
        }
    }
    // 4. and 5.
    focusNext(*this);
    if (mPreview) mPreview->updateDisplay();
    updateMouseCursorRects();
}

// Removes the focused frame after an automatic crop that found nothing usable. If it was the last
// one, its settings survive in the template, or in a new frame if it had a fixed size.
void ZEZ1800_StandardMode::deleteCropByAutoCrop() {
    log("deleteCropByAutoCrop");
    if (isThumbnailMode() || isADFMode() || isFilmMode() || mCropList.empty()) return;
    // A copy of the pointer, since the frame is still read after it has left the list.
    const std::shared_ptr<ZEZ1800_CropInfo> focus = getFocusCrop();
    if (!focus) return;
    focus->removeCropView();
    mCropList.erase(std::remove(mCropList.begin(), mCropList.end(), focus), mCropList.end());
    if (mClickCrop == focus) mClickCrop.reset();
    if (mCropList.empty()) {
        if (focus->getOutputSize() == 0) {
            foldIntoTemplate(*focus);
            if (mTemplateCrop) updateAutoToneByCropViewUpdate(*mTemplateCrop, focus.get());
        } else {
            const auto crop = createCropWithView({0, 0, 0, 0});
            copyCrop(*focus, *crop, false);
            updateCropByOutputSize(focus->getOutputSize(), *crop, true);
            updateAutoToneByCropViewUpdate(*crop, focus.get());
        }
    }
    focusNext(*this);
}

// ---- the automatic crop

void ZEZ1800_StandardMode::setAutoCropRect(ZEZ1800_PreviewInfo* model) {
    log("setAutoCropRect");
    // Without a model there is no rectangle to apply, and the frames stay as they are.
    if (!model) return;
    // 1.
    const SRectDouble rect = model->getAutoCropRect();
    const SSizeDouble data{double(model->getPreviewWidth()), double(model->getPreviewHeight())};
    // 2. Too small to be a document.
    if (ver(1700) && !mZoomScan && !mCropList.empty() &&
        (rect.width < kLeastAutoCropSide || rect.height < kLeastAutoCropSide)) {
        // One side below 12 is enough. The return afterwards keeps the tiny rectangle from
        // reaching the base class, even when no focused frame was there to delete.
        deleteCropByAutoCrop();
        setValueOfSelectedCrop(0);
        updatePreviewArea();
        return;
    }
    // 3.
    ZEZ1800_BaseScanMode::setAutoCropRect(data, rect);
    // 4. and 5.
    if (const auto focus = getFocusCrop()) {
        // An index whose object no longer exists is treated like a flexible frame.
        const auto object = focus->getOutputSize() != 0 ? getOutputSizeObject(focus->getOutputSize()) : nullptr;
        if (object)
            updateCropForFixedAutoCrop(*object, *focus, true);
        else
            updateCropForFlexibleAutoCrop(*focus);
        focus->setHidden(false);
        // Comes after the rectangle has been settled, since the tone depends on the area the frame
        // covers.
        updateToneAfterSizeChange(*focus, focus.get());
    }
    // 6.
    setValueOfSelectedCrop(0);
    updatePreviewArea();
}
