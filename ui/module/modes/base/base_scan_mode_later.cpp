// Members of the base scan mode whose behaviour comes with the preview results, the thumbnails
// and the image-set notifications. Until then they change nothing; the plain read answers from the
// list.
#include "ui/module/modes/base/base_scan_mode.h"
#include "ui/module/models/thumbnail_info.h"

namespace {
std::string flags(std::initializer_list<bool> values) {
    std::string s;
    for (bool v : values) s += v ? ":1" : ":0";
    return s;
}
}  // namespace

void ZEZ1800_BaseScanMode::resizePreviewSize(double) {}

void ZEZ1800_BaseScanMode::resetPreview(bool, bool, const SSizeDouble&) {}

std::int32_t ZEZ1800_BaseScanMode::getCheckedThumbnailCount() const {
    std::int32_t count = 0;
    for (const auto& thumbnail : mThumbnailList)
        if (thumbnail && thumbnail->isChecked()) ++count;
    return count;
}

void ZEZ1800_BaseScanMode::updateThumbnail() {}

void ZEZ1800_BaseScanMode::updateImageSetSelectByPreview(bool update) {
    log("updateImageSetSelectByPreview" + flags({update}));
}

void ZEZ1800_BaseScanMode::updateImageSetSelectByThumbnailPreview(bool update) {
    log("updateImageSetSelectByThumbnailPreview" + flags({update}));
}

// ---- what the end of a preview hands the tabs, recorded until they take it

void ZEZ1800_BaseScanMode::endPreviewClearImage() {
    log("endPreviewClearImage");
    mHasPreview = false;
}

void ZEZ1800_BaseScanMode::endFilmPreviewClearImage() {
    log("endFilmPreviewClearImage");
    mHasPreview = false;
}

void ZEZ1800_BaseScanMode::endPreview_previewInfo(ZEZ1800_PreviewInfo*, const SRectDouble&, const cf::Array& mcPoints) {
    log("endPreview_previewInfo");
    mLastPreviewRects = mcPoints;
}

void ZEZ1800_BaseScanMode::endFilmPreview_previewInfo(ZEZ1800_PreviewInfo*, const cf::Array& rects, std::int32_t filmSize) {
    log("endFilmPreview_previewInfo:" + std::to_string(filmSize));
    mLastPreviewRects = rects;
}

void ZEZ1800_BaseScanMode::setThumbnailImage(ZEZ1800_PreviewInfo* model) {
    if (model) log("setThumbnailImage");
}

void ZEZ1800_BaseScanMode::updateImageSetAllSelectByThumbnailPreview(bool a) {
    log("updateImageSetAllSelectByThumbnailPreview" + flags({a}));
}

void ZEZ1800_BaseScanMode::updateImageSetAllSelectByThumbnailPreview(bool a, bool b) {
    log("updateImageSetAllSelectByThumbnailPreview" + flags({a, b}));
}

void ZEZ1800_BaseScanMode::updateImageSetAllSelectByPreview(bool a, bool b, bool c, bool d) {
    log("updateImageSetAllSelectByPreview" + flags({a, b, c, d}));
}

void ZEZ1800_BaseScanMode::updateFocusCropPostByPreview(bool a, bool b, bool c) {
    log("updateFocusCropPostByPreview" + flags({a, b, c}));
}
