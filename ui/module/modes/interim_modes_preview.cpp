// Interim bodies of what the tabs take from the preview model: each records its call.
#include "platform/ui/image.h"
#include "ui/module/modes/interim_modes.h"

void ZEZ1800_BaseScanMode::reDrawPreview(std::shared_ptr<ui::BitmapImageRep> rep) {
    log("reDrawPreview");
    mLastPreviewRep = std::move(rep);
}
