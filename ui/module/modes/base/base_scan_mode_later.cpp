// What the end of a preview hands the tabs that have no handling of their own yet: recorded, the
// preview flag dropped on a cleared image, the film frames kept for the tab to take.
#include "ui/module/modes/base/base_scan_mode.h"

void ZEZ1800_BaseScanMode::endPreviewClearImage() {
    log("endPreviewClearImage");
    mHasPreview = false;
}

void ZEZ1800_BaseScanMode::endFilmPreviewClearImage() {
    log("endFilmPreviewClearImage");
    mHasPreview = false;
}

void ZEZ1800_BaseScanMode::endFilmPreview_previewInfo(ZEZ1800_PreviewInfo*, const cf::Array& rects, std::int32_t filmSize) {
    log("endFilmPreview_previewInfo:" + std::to_string(filmSize));
    mLastPreviewRects = rects;
}
