// Interim bodies of what the tabs take at the end of a preview and from the main-window services:
// each records its call; the basic tab shows the preview it is handed.
#include "platform/ui/image.h"
#include "platform/ui/panel.h"
#include "ui/module/modes/interim_modes.h"
#include "ui/module/views/preview_views.h"

namespace {
// Logs what the tabs are told during and after a preview, and keeps the latest image, the result
// rectangles and whether a preview exists. The base methods do the recording; the standard tab's
// overrides call them first, then draw the image or mark the preview as present. The helper here
// turns switches into a log suffix, so {true, false} becomes ":1:0".
std::string flags(std::initializer_list<bool> values) {
    std::string s;
    for (bool v : values) s += v ? ":1" : ":0";
    return s;
}
}  // namespace

// ---- ZEZ1800_BaseScanMode

void ZEZ1800_BaseScanMode::setProgressStatusValue(std::int32_t status) {
    mProgressStatus = status;
    log("setProgressStatusValue:" + std::to_string(status));
}

void ZEZ1800_BaseScanMode::reDrawPreview(std::shared_ptr<ui::BitmapImageRep> rep) {
    log("reDrawPreview");
    // Replaces the previous image, even with null.
    mLastPreviewRep = std::move(rep);
}

void ZEZ1800_BaseScanMode::endPreviewClearImage() {
    log("endPreviewClearImage");
    // Only the flag is cleared; the last image and rectangles remain stored.
    mHasPreview = false;
}

void ZEZ1800_BaseScanMode::endFilmPreviewClearImage() {
    log("endFilmPreviewClearImage");
    mHasPreview = false;
}

void ZEZ1800_BaseScanMode::endPreview_previewInfo(ZEZ1800_PreviewInfo*, const SRectDouble&, const cf::Array& mcPoints) {
    log("endPreview_previewInfo");
    // The base leaves mHasPreview alone; the standard tab's override sets it.
    mLastPreviewRects = mcPoints;
}

void ZEZ1800_BaseScanMode::endFilmPreview_previewInfo(ZEZ1800_PreviewInfo*, const cf::Array& rects, std::int32_t filmSize) {
    // The film size goes into the log entry only, so a size of 2 ends it with ":2".
    log("endFilmPreview_previewInfo:" + std::to_string(filmSize));
    mLastPreviewRects = rects;
}

void ZEZ1800_BaseScanMode::setThumbnailImage(ZEZ1800_PreviewInfo* model) {
    // A null model leaves no log entry.
    if (model) log("setThumbnailImage");
}

void ZEZ1800_BaseScanMode::updateImageSetAllSelectByThumbnailPreview(bool a) {
    log("updateImageSetAllSelectByThumbnailPreview" + flags({a}));
}

void ZEZ1800_BaseScanMode::updateImageSetAllSelectByThumbnailPreview(bool a, bool b) {
    // Both overloads log the same name; the number of suffixes tells them apart, ":1" against
    // ":1:0".
    log("updateImageSetAllSelectByThumbnailPreview" + flags({a, b}));
}

void ZEZ1800_BaseScanMode::updateImageSetAllSelectByPreview(bool a, bool b, bool c, bool d) {
    log("updateImageSetAllSelectByPreview" + flags({a, b, c, d}));
}

void ZEZ1800_BaseScanMode::updateFocusCropPostByPreview(bool a, bool b, bool c) {
    log("updateFocusCropPostByPreview" + flags({a, b, c}));
}

// ---- ZEZ1800_StandardMode

// Rotation 0 without mirror: the view's own scale fits the image into its bounds.
void ZEZ1800_StandardMode::reDrawPreview(std::shared_ptr<ui::BitmapImageRep> rep) {
    // Passed as a copy, not moved, because rep is still needed below.
    ZEZ1800_BaseScanMode::reDrawPreview(rep);
    // With no preview area yet, or no image, the call is only recorded and whatever was on display
    // stays.
    if (!mPreviewView || !rep) return;
    if (!mPreviewImageView) {
        // Takes the parent's bounds once; the resizing mask then lets it follow the parent, and
        // later redraws reuse it.
        mPreviewImageView = std::make_shared<ZEZ1800_PreviewView>(mPreviewView->bounds(), 0);
        mPreviewImageView->setAutoresizingMask(ui::ViewWidthSizable | ui::ViewHeightSizable);
        mPreviewView->addSubview(mPreviewImageView);
    }
    mPreviewImageView->setPreviewImage(ui::Image::withRep(std::move(rep)));
    mPreviewImageView->setTransform(std::make_shared<ui::AffineTransform>(), 0);
    mPreviewImageView->setNeedsDisplay(true);
}

void ZEZ1800_StandardMode::endPreview_previewInfo(ZEZ1800_PreviewInfo* model, const SRectDouble& autoCropRect,
                                                  const cf::Array& mcPoints) {
    ZEZ1800_BaseScanMode::endPreview_previewInfo(model, autoCropRect, mcPoints);
    // Set even when mcPoints is empty; it holds until one of the clear-image calls resets it.
    mHasPreview = true;
}

// ---- ZEZ1800_ScanInfoDialog

const std::shared_ptr<ui::Window>& ZEZ1800_ScanInfoDialog::getWindow() {
    if (!mWindow) {
        mWindow = std::make_shared<ui::Panel>(ui::Rect(0, 0, 300, 200), ui::TitledWindowMask);
        // mWindow owns the panel and hands it out again on later calls, so closing it must not
        // release it.
        mWindow->setReleasedWhenClosed(false);
    }
    return mWindow;
}
