// Interim: the basic tab shows the preview it is handed in a view of its own, until it builds its
// preview widget.
#include "platform/ui/image.h"
#include "ui/module/modes/standard/standard_mode.h"
#include "ui/module/views/preview_views.h"

// ---- ZEZ1800_StandardMode

// Rotation 0 without mirror: the view's own scale fits the image into its bounds.
void ZEZ1800_StandardMode::reDrawPreview(std::shared_ptr<ui::BitmapImageRep> rep) {
    ZEZ1800_BaseScanMode::reDrawPreview(rep);
    if (!mPreviewView || !rep) return;
    if (!mPreviewImageView) {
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
    mHasPreview = true;
}
