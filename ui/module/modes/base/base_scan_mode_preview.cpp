// The preview display, the window's cover while it is disabled, the modeless dialogs and the scan
// checks that the tabs make before they post a scan.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "ui/controls/no_focus_controls.h"
#include "ui/module/models/preference_info.h"
#include "ui/module/models/scanner_info.h"
#include "ui/module/modes/base/base_scan_mode.h"
#include "ui/module/views/thumbnail_info.h"
#include "ui/module/views/widgets/preview_widgets.h"
#include "ui/module/views/widgets/window_widgets.h"

using namespace uim::modes;

// ---- preview display

void ZEZ1800_BaseScanMode::updatePreviewArea() {
    log("updatePreviewArea");
    if (isThumbnailMode())
        updateThumbnail();
    else
        updatePreview();
}

void ZEZ1800_BaseScanMode::updatePreview() {
    // The resize runs even when there is no preview widget, and before the image view's rectangle
    // is read, so the transform below is built from the size after resizing.
    resizePreviewSize(getSZoomRate(mZoomRate));
    if (!mPreview) return;
    const ui::Rect view = mPreview->getImageViewRect();
    const double degrees = getSRotationRate(mRotation);
    mPreview->setTransform(makeTransform(mMirror, degrees, {view.size.width, view.size.height}), toInt32(degrees));
    if (mPreviewFrame) mPreviewFrame->updateDisplay();
}

void ZEZ1800_BaseScanMode::reDrawPreview(std::shared_ptr<ui::BitmapImageRep> rep) {
    log("reDrawPreview");
    // The bitmap is recorded before the null check, so the hand-over is noted even when nothing
    // can be drawn. It must also come before the rep is moved into the image further down.
    handedOver("previewRep", cf::Value::object(rep));
    if (!mPreview || !rep) return;
    const ui::Rect view = mPreview->getImageViewRect();
    const double degrees = getSRotationRate(mRotation);
    mPreview->setTransform(makeTransform(mMirror, degrees, {view.size.width, view.size.height}), toInt32(degrees));
    mPreview->setImage(ui::Image::withRep(std::move(rep)));
    mPreview->updateDisplay();
    mPreview->updateDisplayForImageView();
}

std::shared_ptr<ui::Image> ZEZ1800_BaseScanMode::getPreviewImage() const {
    if (!mPreview || !mPreview->getImageView()) return nullptr;
    return mPreview->getImageView()->getPreviewImage();
}

std::shared_ptr<ui::Image> ZEZ1800_BaseScanMode::getPreviewImage(const ZEZ1800_PreviewInfo* model) const {
    // Once endPreviewClearImage has dropped the flag this yields no image, whatever pixels the
    // model still holds.
    if (!mHasPreview || !model) return nullptr;
    const uim::RGBImage* pixels = model->getOriginalPixel24(0);
    const std::int32_t width = model->getPreviewWidth(0);
    const std::int32_t height = model->getPreviewHeight(0);
    if (!pixels || width <= 0 || height <= 0) return nullptr;
    // The model's buffer must hold the size it names; one whole copy, no per-row work.
    const std::size_t bytes = std::size_t(width) * std::size_t(height) * 3;
    // A 100 x 50 preview needs 100 * 50 * 3 = 15000 bytes. A shorter buffer is refused because the
    // copy below would read past its end; surplus bytes are left out.
    if (pixels->bytes.size() < bytes) return nullptr;
    std::vector<std::uint8_t> copy(pixels->bytes.begin(), pixels->bytes.begin() + std::ptrdiff_t(bytes));
    // Eight bits per sample, three samples, no alpha and rows of width * 3 bytes without padding.
    // The rep gets its own copy, so the image does not depend on the model's buffer.
    auto rep = std::make_shared<ui::BitmapImageRep>(width, height, 8, 3, false, width * 3, std::move(copy));
    if (rep->pixelsWide() != width) return nullptr;
    return ui::Image::withRep(std::move(rep));
}

SSizeDouble ZEZ1800_BaseScanMode::getPreviewViewSize() const {
    if (!mPreview) return {0, 0};
    const ui::Rect r = mPreview->getImageViewRect();
    return {r.size.width, r.size.height};
}

// ---- window

void ZEZ1800_BaseScanMode::setEnabledMainWindow(bool enabled) {
    log(enabled ? "setEnabledMainWindow:1" : "setEnabledMainWindow:0");
    const auto* widget = mMainWindow.get();
    ZEZ1800_MainWindow* window = widget ? widget->getWindow().get() : nullptr;
    if (!window) return;
    window->setEnabledSystemBtn(enabled);
    if (enabled) {
        // The cover doubles as the disabled state: without one there is nothing to undo. In the
        // other branch an existing cover stops a second one from being stacked, so repeated calls
        // with the same value change only the system buttons.
        if (!mWindowMaskView) return;
        mWindowMaskView->removeFromSuperview();
        mWindowMaskView.reset();
    } else {
        if (mWindowMaskView) return;
        ui::View* content = window->contentView();
        if (!content) return;
        mWindowMaskView = std::make_shared<DisabledViewC1400>(content->bounds());
        // The cover is sized once from the content's bounds, so it has to stretch with the window
        // to keep covering it.
        mWindowMaskView->setAutoresizingMask(ui::ViewWidthSizable | ui::ViewHeightSizable);
        content->addSubview(mWindowMaskView);
    }
    window->display();
}

void ZEZ1800_BaseScanMode::addDialog(std::shared_ptr<void> dialog) {
    if (!dialog) return;
    // The list shares ownership, which keeps a modeless dialog alive after its opener lets go. The
    // same pointer is stored once only.
    if (std::find(mDialogList.begin(), mDialogList.end(), dialog) == mDialogList.end())
        mDialogList.push_back(std::move(dialog));
}

// ---- scan checks

bool ZEZ1800_BaseScanMode::checkScanCount() const { return !isThumbnailMode() || getCheckedThumbnailCount() > 0; }

// The pointers are borrowed from the thumbnail and crop lists, so use them before those lists
// change. In thumbnail mode with thumbnails present the checked ones alone count, and the result
// may be empty; with no thumbnails the crop list is used instead.
std::vector<const ZEZ1800_CropInfo*> ZEZ1800_BaseScanMode::framesToScan() const {
    std::vector<const ZEZ1800_CropInfo*> frames;
    if (isThumbnailMode() && !mThumbnailList.empty()) {
        for (const auto& thumbnail : mThumbnailList)
            if (thumbnail && thumbnail->isChecked() && thumbnail->getCropInfo())
                frames.push_back(thumbnail->getCropInfo().get());
        return frames;
    }
    // With multi-crop on, no frame is listed, so the loops in checkScanSize and checkScanDataSize
    // find nothing to refuse.
    if (mMultiCrop) return frames;
    for (const auto& crop : mCropList)
        if (crop) frames.push_back(crop.get());
    // The template crop stands in when the crop list itself is empty, not when its entries are
    // null.
    if (mCropList.empty() && mTemplateCrop) frames.push_back(mTemplateCrop.get());
    return frames;
}

namespace {

// The frame's output side in pixels at its own resolution; NaN or infinity stay as they are, so
// that a caller can refuse them.
double pixelSide(double side_Pixel96, std::int32_t platenResolution, std::int32_t resolution) {
    return convertResolution(side_Pixel96, platenResolution, resolution);
}

}  // namespace

bool ZEZ1800_BaseScanMode::checkScanSize(std::int32_t colorMode) const {
    // Without scanner info the limits stay 0, and a frame with a side of one pixel or more does
    // not fit.
    std::int32_t maxWidth = 0, maxHeight = 0;
    const auto pref = getPreferenceInfo();
    if (mScannerInfo) {
        // The large-scan limits need both the model's support and the user's preference, and they
        // take precedence over the deep-colour limits.
        if (mScannerInfo->enableLargeScan() && pref && pref->getEnableLargeScan()) {
            maxWidth = mScannerInfo->maxScanWidth_L();
            maxHeight = mScannerInfo->maxScanHeight_L();
        } else if (isDeepColorMode(colorMode)) {
            maxWidth = mScannerInfo->maxScanWidth_48();
            maxHeight = mScannerInfo->maxScanHeight_48();
        } else {
            maxWidth = mScannerInfo->maxScanWidth_24();
            maxHeight = mScannerInfo->maxScanHeight_24();
        }
    }
    bool fits = true;
    for (const ZEZ1800_CropInfo* frame : framesToScan()) {
        const double w = pixelSide(frame->getOutputWidth_Pixel96(), mPlatenResolution, frame->getResolution());
        const double h = pixelSide(frame->getOutputHeight_Pixel96(), mPlatenResolution, frame->getResolution());
        // A size that is not a number (no platen resolution) fits no limit.
        if (!std::isfinite(w) || !std::isfinite(h)) {
            fits = false;
            continue;
        }
        // A fraction of a pixel from the resolution conversion is tolerated: with a limit of
        // 10200, a side of 10200.9 fits and 10201 does not.
        if (w >= double(maxWidth) + 1 || h >= double(maxHeight) + 1) fits = false;
    }
    return fits;
}

bool ZEZ1800_BaseScanMode::checkScanDataSize(double limit, std::int32_t unit, bool total) const {
    // Written as a negation so that NaN, like zero or a negative limit, means no limit.
    if (!(limit > 0)) return true;
    // The margin is in the caller's unit and lets a size equal to the limit pass: 100 MB against a
    // limit of 100 is compared with 100.01. For GB on 1600 and later models there is no margin, so
    // reaching the limit is refused.
    if (!(mScannerInfo && mScannerInfo->isVer1600Later() && unit == kDataUnitGB)) limit += 0.01;
    const double scale = unit == kDataUnitGB ? std::ldexp(1.0, -30) : unit == kDataUnitMB ? std::ldexp(1.0, -20) : 1.0;
    // Byte counts add up in 64 bits: a few large frames pass 4 GB.
    std::uint64_t sum = 0;
    for (const ZEZ1800_CropInfo* frame : framesToScan()) {
        const double w = pixelSide(frame->getOutputWidth_Pixel96(), mPlatenResolution, frame->getResolution());
        const double h = pixelSide(frame->getOutputHeight_Pixel96(), mPlatenResolution, frame->getResolution());
        if (!std::isfinite(w) || !std::isfinite(h)) return false;
        const std::uint64_t bytes = frame->getDataSize(mPlatenResolution);
        // With total set the frames add up, otherwise each is judged alone. Two 3 GB frames under
        // a 4 GB limit fail as a total (6) but pass one by one. The sum sticks at the 64-bit
        // maximum instead of wrapping to a small value that would pass.
        sum = total
                  ? (bytes > std::numeric_limits<std::uint64_t>::max() - sum ? std::numeric_limits<std::uint64_t>::max()
                                                                             : sum + bytes)
                  : bytes;
        if (double(sum) * scale >= limit) return false;
    }
    return true;
}

std::int32_t ZEZ1800_BaseScanMode::convEnableResolution(std::int32_t resolution) const {
    if (mScanMode != kScanPlatenThumbnail) return resolution;
    static constexpr struct {
        std::int32_t low, high;
    } kSteps[] = {{1201, 2400}, {2401, 4800}, {4801, 9600}, {9601, 19200}};
    // Rounds up to the end of the step: 1500 becomes 2400 and 2401 becomes 4800. Values up to 1200
    // or above 19200 match no step and come back unchanged.
    for (const auto& step : kSteps)
        if (resolution >= step.low && resolution <= step.high) return step.high;
    return resolution;
}

std::int32_t ZEZ1800_BaseScanMode::getCalibrationMassageID(std::int32_t calibrationMode) const {
    const bool preview = mHasPreview;
    // Calibration mode 1 or missing scanner info goes straight to the general answer, which is -1
    // without a preview. The one-frame FAU test comes first and wins if both tests hold.
    if (calibrationMode != 1 && mScannerInfo) {
        if (mScannerInfo->isOneFrameFAU()) return preview ? 1281 : 1280;
        if (mScannerInfo->isCIS()) return preview ? 1418 : 1415;
    }
    return preview ? 1202 : -1;
}
