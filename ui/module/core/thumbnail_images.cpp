// The thumbnail images of the preview model: one image per film frame or platen item, the frames'
// uncorrected copies, and their updates when the modes change corrections.
#include "ui/module/core/preview_info.h"
#include "ui/module/core/preview_names.h"

using Model = ZEZ1800_PreviewInfo;

void Model::removeThumbnailImageData() {
    thumbnailImageData.clear();
    thumbnailImageRect.clear();
}

std::int32_t Model::createThumbnailImageData(const cf::Array&, const uim::ThumbnailList& thumbnails) {
    thumbnailImageData.clear();
    thumbnailImageRect.clear();
    thumbnailImageDefaultData.clear();
    thumbnailImageHistData.clear();
    return static_cast<std::int32_t>(thumbnails.size());
}

std::int32_t Model::createThumbnailImageDataPlaten(const uim::ThumbnailList& thumbnails, const cf::Array&) {
    thumbnailImageData.clear();
    thumbnailImageRect.clear();
    thumbnailImageDefaultData.clear();
    thumbnailImageHistData.clear();
    return static_cast<std::int32_t>(thumbnails.size());
}
