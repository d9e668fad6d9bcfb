// The crop frames of the base scan mode: mCropList in stacking order (the last frame is on top and
// hit first), at most one focused frame whose outline blinks, any number of selected frames.
#include <algorithm>

#include "ui/module/modes/base/base_scan_mode.h"
#include "ui/module/modes/base/crop_support.h"
#include "ui/module/views/widgets/preview_widgets.h"

using namespace uim::modes::crop;

namespace {

// A frame from a number that is not finite is made empty rather than with a poisoned frame.
ui::Rect outlineFrame(const SRectDouble& r) {
    if (finite(r)) return toRect(r);
    logRefused("createCropWithView", r);
    return ui::Rect();
}

// A new record with the outline on the preview, appended to the list, which keeps the only
// reference.
std::shared_ptr<ZEZ1800_CropInfo> appendCrop(uim::CropList& list, ZEZ1800_UI_Preview* preview,
                                             std::shared_ptr<CropViewC1400> outline) {
    auto crop = ZEZ1800_CropInfo::init();
    crop->setCropView(std::move(outline));
    if (preview) preview->addCrop(crop->getCropView());
    list.push_back(std::move(crop));
    return list.back();
}

}  // namespace

std::shared_ptr<ZEZ1800_CropInfo> ZEZ1800_BaseScanMode::createCropWithView(const SRectDouble& frame) {
    return appendCrop(mCropList, mPreview.get(), std::make_shared<CropViewC1400>(outlineFrame(frame)));
}

std::shared_ptr<ZEZ1800_CropInfo> ZEZ1800_BaseScanMode::createMultiCropWithView(const SRectDouble& frame) {
    return appendCrop(mCropList, mPreview.get(), std::make_shared<MultiCropViewC1400>(outlineFrame(frame)));
}

std::shared_ptr<ZEZ1800_CropInfo> ZEZ1800_BaseScanMode::getFocusCrop() const {
    for (const auto& crop : mCropList)
        if (crop && crop->isFocus()) return crop;
    return nullptr;
}

void ZEZ1800_BaseScanMode::setFocus(const ZEZ1800_CropInfo* focus) {
    if (mCropList.empty()) return;
    for (const auto& crop : mCropList) {
        if (!crop) continue;
        const bool on = crop.get() == focus;
        crop->setFocus(on);
        if (crop->getCropView()) crop->getCropView()->runTimer(on);
    }
    // Outside thumbnail view the focused frame goes on top, so that the hit test finds it first.
    if (isThumbnailMode() || !focus || mCropList.back().get() == focus) return;
    const auto it = std::find_if(mCropList.begin(), mCropList.end(), [&](const auto& c) { return c.get() == focus; });
    if (it != mCropList.end()) std::rotate(it, it + 1, mCropList.end());
}

std::shared_ptr<ZEZ1800_CropInfo> ZEZ1800_BaseScanMode::getNextSelectedCrop(const ZEZ1800_CropInfo* crop) const {
    for (auto it = mCropList.rbegin(); it != mCropList.rend(); ++it)
        if (*it && it->get() != crop && (*it)->isSelected()) return *it;
    return nullptr;
}

std::shared_ptr<ZEZ1800_CropInfo> ZEZ1800_BaseScanMode::getNextCrop(const ZEZ1800_CropInfo* crop) const {
    if (auto selected = getNextSelectedCrop(crop)) return selected;
    for (auto it = mCropList.rbegin(); it != mCropList.rend(); ++it)
        if (*it && it->get() != crop) return *it;
    return nullptr;
}

void ZEZ1800_BaseScanMode::selectAllCrops() {
    if (mCropList.empty()) return;
    for (const auto& crop : mCropList) {
        if (!crop) continue;
        if (!mMultiCrop) {
            crop->setSelect(true);
            crop->setLineStyle(qlcommon::kCropLineDouble);
            crop->setCropMode(0);
        } else if (crop->isMultiCrop()) {
            crop->setSelect(true);
            if (crop->getCropView()) crop->getCropView()->runTimer(true);
        }
    }
    if (mPreviewFrame) mPreviewFrame->updateDisplay();
}

std::int32_t ZEZ1800_BaseScanMode::getSelectedCropCount() const {
    return static_cast<std::int32_t>(
        std::count_if(mCropList.begin(), mCropList.end(), [](const auto& c) { return c && c->isSelected(); }));
}

std::int32_t ZEZ1800_BaseScanMode::getMultiCropCount(bool selectedOnly) const {
    return static_cast<std::int32_t>(std::count_if(mCropList.begin(), mCropList.end(), [&](const auto& c) {
        return c && c->isMultiCrop() && (!selectedOnly || c->isSelected());
    }));
}

std::vector<std::int32_t> ZEZ1800_BaseScanMode::getUsedOutputSize() const {
    std::vector<std::int32_t> used;
    for (auto it = mCropList.rbegin(); it != mCropList.rend(); ++it) {
        if (!*it) continue;
        const std::int32_t size = (*it)->getOutputSize();
        if (std::find(used.begin(), used.end(), size) == used.end()) used.push_back(size);
    }
    return used;
}
