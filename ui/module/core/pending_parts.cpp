// The preview model's operations whose own files come later: the zoom retain request, the crop
// corrections, the compositing of one crop and the thumbnails. Until then each answers as it does
// when it has nothing to do: nothing is requested and nothing is pasted.
#include "ui/module/core/preview_info.h"

using Model = ZEZ1800_PreviewInfo;

void Model::retainSettingFromExt(const ns::Notification&) {}
void Model::updateFocusCrop(const ns::Notification&) {}
void Model::updateFocusThumbnail(const ns::Notification&) {}
void Model::updateFocusThumbnailPlaten(const ns::Notification&) {}
void Model::remakeDeleteCrop(const ns::Notification&) {}
void Model::updateImageSetSelected(const ns::Notification&) {}
void Model::updateImageSetSelectedThumbnail(const ns::Notification&) {}
void Model::updateImageSetSelectedThumbnailPlaten(const ns::Notification&) {}
void Model::updateImageSetAllSelected(const ns::Notification&) {}
void Model::updateImageSetAllSelectedThumbnail(const ns::Notification&) {}
void Model::updateImageSetAllSelectedThumbnailPlaten(const ns::Notification&) {}
void Model::updateImageSetTemplate(const ns::Notification&) {}
void Model::updateImageSetHSL(const ns::Notification&) {}
void Model::reMakeCropPrevAndHistData(uim::RGBImage*, uim::RGBImage*, const ZEZ1800_CropInfo&, std::int32_t,
                                      std::int32_t) {}
void Model::reMakeCropPrevData(uim::RGBImage*, const ZEZ1800_CropInfo&, std::int32_t, std::int32_t) {}

// The owner of the preview and the reset-image error, kept until the compositing reads them.
void Model::setPrevModeandId(std::int32_t mode, ZEZ1800_StandardMode* standard, ZEZ1800_ExtendMode* extend) {
    mMode = mode;
    mstdModeId = standard;
    mextModeId = extend;
}
void Model::setUIResetImageError(bool error) { mUIReset = error; }
