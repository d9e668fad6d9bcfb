// The preview model object: creation, the small operations, the retain table, the multi-crop items,
// the all-crops order, the locks and the observers of its own.
#include "ui/module/core/preview_info.h"

#include <cstdio>

#include "ui/module/base/preview_names.h"
#include "ui/module/models/scanner_info.h"

using namespace uim::preview;
using Model = ZEZ1800_PreviewInfo;

namespace uim {

// A value that is no array gives an empty list. Entries that are not crops are skipped, so an
// index in the result need not match the one in the array.
CropList cropListFromValue(const cf::Value& value) {
    CropList crops;
    const cf::Array list = value.array();
    if (!list) return crops;
    for (const cf::Value& v : list)
        if (auto crop = v.objectAs<ZEZ1800_CropInfo>()) crops.push_back(std::move(crop));
    return crops;
}

// The way back for cropListFromValue. Null crops are left out here, so the array holds crop
// objects only.
cf::Array cropListValue(const CropList& crops) {
    cf::Array list;
    for (const auto& crop : crops)
        if (crop) list.push_back(cf::Value::object(crop));
    return list;
}

// The point is written only when both coordinates are numbers; on false it keeps what it had.
bool readPoint(const cf::Value& value, SPointDouble& point) {
    const cf::Dictionary d = value.dictionary();
    if (!d) return false;
    const cf::Value x = d.get(kX), y = d.get(kY);
    if (!x.isNumber() || !y.isNumber()) return false;
    point = {x.realValue(), y.realValue()};
    return true;
}

cf::Dictionary pointDictionary(cf::Value x, cf::Value y) {
    cf::Dictionary p;
    p.set(kX, std::move(x));
    p.set(kY, std::move(y));
    return p;
}

}  // namespace uim

// The locks and the cleared retain table come before the observers, since a post may reach a
// handler as soon as it is registered.
ZEZ1800_PreviewInfo::ZEZ1800_PreviewInfo()
    : cropLock(std::make_unique<UIM_Lock>("cropLock")), previewLock(std::make_unique<UIM_Lock>("previewLock")) {
    clearRetainNumberAll();
    registerObservers();
}

// The registered blocks hold this pointer, so they must be gone before the members are destroyed.
ZEZ1800_PreviewInfo::~ZEZ1800_PreviewInfo() { ns::NotificationCenter::defaultCenter().removeObserver(this); }

// Registering under this object lets the destructor drop all handlers in one call. No sender is
// given, because the posts come from different objects, such as the crop that gives up its number.
void Model::observe(const char* name, void (Model::*handler)(const ns::Notification&)) {
    ns::NotificationCenter::defaultCenter().addObserver(
        this, name, nullptr, [this, handler](const ns::Notification& n) { (this->*handler)(n); });
}

void Model::registerObservers() {
    observe(kPreviewModeChangePost, &Model::previewModeChange);
    observe(kRemakeMultiCropButtonPost, &Model::remakeMultiCropButton);
    observe(kResetRetainNumberPost, &Model::resetRetainNumber);
    observe(kSetScanningInfoImageAdjustPost, &Model::setScanningInfoImageAdjust);
    observe(kPreviewSettingFromStdPost, &Model::previewSettingFromStd);
    observe(kScanSettingFromStdPost, &Model::scanSettingFromStd);
    observe(kPreviewSettingFromExtPost, &Model::previewSettingFromExt);
    observe(kScanSettingFromExtPost, &Model::scanSettingFromExt);
    observe(kScanSettingFromMultiPost, &Model::scanSettingFromMulti);
    observe(kScanSettingFromAutoPost, &Model::scanSettingFromAuto);
    observe(kPreviewSettingFromUILessPost, &Model::previewSettingFromUILess);
    observe(kScanSettingFromUILessPost, &Model::scanSettingFromUILess);
    observe(kRetainSettingFromExtPost, &Model::retainSettingFromExt);
    observe(kUpdateFocusCropPost, &Model::updateFocusCrop);
    observe(kUpdateFocusThumbnailPost, &Model::updateFocusThumbnail);
    observe(kUpdateFocusThumbnailPlatenPost, &Model::updateFocusThumbnailPlaten);
    observe(kRemakeDeleteCropPost, &Model::remakeDeleteCrop);
    observe(kUpdateImageSetSelectedPost, &Model::updateImageSetSelected);
    observe(kUpdateImageSetSelectedThumbnailPost, &Model::updateImageSetSelectedThumbnail);
    observe(kUpdateImageSetSelectedThumbnailPlatenPost, &Model::updateImageSetSelectedThumbnailPlaten);
    observe(kUpdateImageSetAllSelectedPost, &Model::updateImageSetAllSelected);
    observe(kUpdateImageSetAllSelectedThumbnailPost, &Model::updateImageSetAllSelectedThumbnail);
    observe(kUpdateImageSetAllSelectedThumbnailPlatenPost, &Model::updateImageSetAllSelectedThumbnailPlaten);
    observe(kUpdateImageSetTemplatePost, &Model::updateImageSetTemplate);
    observe(kRemakeCropAutoCropButtonPost, &Model::remakeCropAutoCropButton);
    observe(kUpdateImageSetHSLPost, &Model::updateImageSetHSL);
}

// A null is ignored and the earlier scanner stays in force. The two flags are read before the
// move, which leaves info empty.
void Model::setScannerInfo(std::shared_ptr<ZEZ1800_UIScannerInfo> info) {
    if (!info) return;
    mCIS = info->isCIS();
    mVer1700 = info->isVer1700Later();
    mUIScannerInfo = std::move(info);
}

// ---- the current preview ----

void Model::setPreviewWidth(std::int32_t width) { (mPreviewMode == uim::kPreviewZoom ? mZoomWidth : mOWidth) = width; }

// The mode at the moment of the call decides which size is written, so a change to or from zoom
// has to arrive before the size does.
void Model::setPreviewHeight(std::int32_t height) {
    (mPreviewMode == uim::kPreviewZoom ? mZoomHeight : mOHeight) = height;
}

// The image replaced is freed here, so a pointer obtained earlier from getOriginalPixel24 for the
// same mode must not be used afterwards.
void Model::setOriginalPixel24(std::unique_ptr<uim::RGBImage> image) {
    (mPreviewMode == uim::kPreviewZoom ? originalZoom24 : original24) = std::move(image);
}

// The mode comes from the caller and not from mPreviewMode, so the full preview can be read while
// zoom is current. The model keeps ownership; the result is null while no image is set.
uim::RGBImage* Model::getOriginalPixel24(std::int32_t mode) const {
    return (mode == uim::kPreviewZoom ? originalZoom24 : original24).get();
}

void Model::setBeforeAdjustPixel24(std::unique_ptr<uim::RGBImage> image) {
    (mPreviewMode == uim::kPreviewZoom ? befAdjustZoom24 : befAdjust24) = std::move(image);
}

uim::RGBImage* Model::getBeforeAdjustPixel24() const {
    return (mPreviewMode == uim::kPreviewZoom ? befAdjustZoom24 : befAdjust24).get();
}

// ---- retain numbers ----

void Model::setRetainTable(const uim::CropList& crops) {
    for (const auto& crop : crops) {
        if (!crop) continue;
        const std::int32_t n = crop->getRetainNumber();
        // Counts are added to what is there, so passing the same crops twice counts them twice.
        // Crops with 2, 2 and 5 raise entry 2 by two and entry 5 by one; a number outside the
        // range is passed over.
        if (n >= 1 && n <= uim::kMaxRetainNumber) ++mSetRetainTable[static_cast<std::size_t>(n)];
    }
}

// Finds the lowest free number and claims it in the same step. With 1 and 3 in use it gives 2, and
// the next call 4. When all are taken it returns 0, which is no valid number.
std::int32_t Model::searchRetainNumber() {
    for (std::int32_t n = 1; n <= uim::kMaxRetainNumber; ++n) {
        std::int32_t& count = mSetRetainTable[static_cast<std::size_t>(n)];
        if (count <= 0) {
            // Set to one and not raised by one, so an entry that has gone below zero also starts
            // again with a single user.
            count = 1;
            return n;
        }
    }
    return 0;
}

std::int32_t Model::getRetainUseCount(std::int32_t number) const {
    if (number < 0 || number >= uim::kRetainTableSize) return 0;
    return mSetRetainTable[static_cast<std::size_t>(number)];
}

// The object is the crop that gives its number up (posted by the crop itself).
void Model::resetRetainNumber(const ns::Notification& n) {
    // The cast from void checks nothing: whoever posts must pass the address of the crop object
    // itself.
    auto* crop = static_cast<ZEZ1800_CropInfo*>(const_cast<void*>(n.object));
    if (!crop) return;
    const std::int32_t number = crop->getRetainNumber();
    // The count goes down before the crop's number is cleared, as the number is needed to find the
    // entry.
    if (number >= 1 && number <= uim::kMaxRetainNumber) --mSetRetainTable[static_cast<std::size_t>(number)];
    crop->clearRetainNumber();
}

// ---- multi-crop items ----

bool Model::isMultiCropItem(const cf::Value& item) {
    const cf::Dictionary d = item.dictionary();
    if (!d) return false;
    const cf::Array points = d.get(kPoints).array();
    // An item needs exactly four corners, and each of them as well as the minimum and maximum must
    // hold two numbers. The point p only receives the values for the check.
    if (!points || points.size() != 4) return false;
    SPointDouble p;
    for (const cf::Value& v : points)
        if (!uim::readPoint(v, p)) return false;
    return uim::readPoint(d.get(kMin), p) && uim::readPoint(d.get(kMax), p);
}

void Model::setmultiCropPointArray(const cf::Array& items, bool thumbnailMode, std::int32_t duplicate,
                                   std::int32_t platenThumbnailSize) {
    // 1.
    mThumbnailAuto = 0;
    multiCropPoints = cf::Array();
    const std::size_t count = items ? items.size() : 0;
    // Reports whether the item was taken. A malformed one is left out without stopping the rest,
    // and the deep copy keeps later changes to the caller's item out of the model.
    auto append = [&](std::size_t i) {
        const cf::Value item = items.at(i);
        if (!isMultiCropItem(item)) return false;
        multiCropPoints.push_back(item.deepCopy());
        return true;
    };
    // 2. Entry 0 is the whole page's item.
    if (count >= 2) {
        for (std::size_t i = 1; i < count; ++i) append(i);
        // With several items the mark depends on the two arguments alone, not on how many items
        // were taken.
        if (duplicate == 1 && platenThumbnailSize == 1) mThumbnailAuto = 1;
        return;
    }
    // 3. An empty list has no entry 0 to keep.
    if (thumbnailMode) {
        // The item is appended before the thumbnail size is tested, so it is kept for other sizes
        // too; only the mark is withheld.
        if (count == 1 && append(0) && platenThumbnailSize == 1) mThumbnailAuto = 1;
        return;
    }
    // 4.
    const double w = mOWidth, h = mOHeight;
    // Outside thumbnail mode a list of one or none becomes one item for the whole preview,
    // whatever the single entry held. An 8 x 4 preview gives the corners (0,0), (8,0), (8,4),
    // (0,4) with maximum (8,4). The full preview's size is used even while zoom is current.
    cf::Array points;
    for (const auto& [x, y] : {std::pair{0.0, 0.0}, std::pair{w, 0.0}, std::pair{w, h}, std::pair{0.0, h}})
        points.push_back(uim::pointDictionary(x, y));
    cf::Dictionary whole;
    whole.set(kPoints, points);
    whole.set(kMin, uim::pointDictionary(0.0, 0.0));
    whole.set(kMax, uim::pointDictionary(w, h));
    multiCropPoints.push_back(whole);
}

// ---- compositing order ----

uim::CropList Model::allCropsOrder(const uim::CropList& crops) {
    // Later crops are composed over earlier ones, so the focused one comes last. Each crop falls
    // into exactly one pass and keeps its place within it: A selected and focused, B unselected, C
    // selected gives B, C, A. A crop with focus but no selection belongs to the first pass.
    uim::CropList order;
    for (const auto& c : crops)
        if (c && !c->isSelected()) order.push_back(c);
    for (const auto& c : crops)
        if (c && c->isSelected() && !c->isFocus()) order.push_back(c);
    for (const auto& c : crops)
        if (c && c->isSelected() && c->isFocus()) order.push_back(c);
    return order;
}

void Model::reMakeAllCropPrevAndHistData(uim::RGBImage* composite, uim::RGBImage* beforeAdjust,
                                         const uim::CropList& crops, std::int32_t width, std::int32_t height) {
    // The crops can be dereferenced unchecked because allCropsOrder has dropped the null ones.
    for (const auto& crop : allCropsOrder(crops))
        reMakeCropPrevAndHistData(composite, beforeAdjust, *crop, width, height);
}

void Model::reMakeAllCropPrevData(uim::RGBImage* composite, const uim::CropList& crops, std::int32_t width,
                                  std::int32_t height) {
    for (const auto& crop : allCropsOrder(crops)) reMakeCropPrevData(composite, *crop, width, height);
}

// ---- locks ----

bool Model::lockPreview() {
    // The order is previewLock first, then cropLock. A thread that took them the other way round
    // could wait forever for one that holds previewLock and wants cropLock, so it is refused at
    // once. On false the caller does not have the lock and must not go on as if it did.
    if (cropLock->heldByCurrentThread()) {
        std::fprintf(stderr, "QLUIM_10: previewLock asked while cropLock is held; refused\n");
        return false;
    }
    return previewLock->lock();
}

// A release by a thread that does not hold the lock is reported and ignored by the lock.
void Model::unlockPreview() { previewLock->unlock(); }

bool Model::lockCrop() { return cropLock->lock(); }

void Model::unlockCrop() { cropLock->unlock(); }

// ---- observers of this file ----

void Model::previewModeChange(const ns::Notification& n) {
    // Without a numeric mode the current one stays. The new mode redirects the size and image
    // setters between the full preview and the zoom.
    if (!n.userInfo) return;
    const cf::Value mode = n.userInfo.get(kPreviewMode);
    if (mode.isNumber()) mPreviewMode = toInt32(mode.realValue());
}

// A click on the multi-crop button recomposes every selected crop, as the image-set post does.
void Model::remakeMultiCropButton(const ns::Notification& n) { updateImageSetAllSelected(n); }

// The object is the progress window's ScanningImageAdjustTarget.
void Model::setScanningInfoImageAdjust(const ns::Notification& n) {
    // The poster must pass a pointer already converted to ScanningImageAdjustTarget, since a cast
    // from void cannot adjust the address of a derived object.
    auto* window = static_cast<uim::ScanningImageAdjustTarget*>(const_cast<void*>(n.object));
    if (!window) return;
    std::int32_t value = 0;
    if (mHasPreview) {
        // The table is keyed by the crop's number as decimal text, so crop 3 is looked up as "3";
        // a missing entry leaves the value at 0.
        const cf::Value v = mImageAdjust.get(std::to_string(window->getCropNow()));
        if (v.isNumber()) value = toInt32(v.realValue());
    }
    // Sent even without a preview, so that the window does not keep the value of an earlier crop.
    window->setImageAdjustNum(value);
}
