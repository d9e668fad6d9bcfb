// The preview model's operations whose own files come later: the thumbnails. Until then each
// answers as it does when it has nothing to do: nothing is requested and nothing is pasted.
#include "ui/module/core/preview_info.h"

using Model = ZEZ1800_PreviewInfo;

void Model::updateFocusThumbnail(const ns::Notification&) {}
void Model::updateFocusThumbnailPlaten(const ns::Notification&) {}
void Model::updateImageSetSelectedThumbnail(const ns::Notification&) {}
void Model::updateImageSetSelectedThumbnailPlaten(const ns::Notification&) {}
void Model::updateImageSetAllSelectedThumbnail(const ns::Notification&) {}
void Model::updateImageSetAllSelectedThumbnailPlaten(const ns::Notification&) {}
