// The thumbnail images of the preview model: one image per film frame or platen item, the frames'
// uncorrected copies, and their updates when the modes change corrections.
//
// Film frames are cut from a composite of the raw preview; platen items are their thumbnail crops'
// own corrected images with the inner crop pasted in. Every cut and paste is clipped to both
// images, and a frame list shorter than the thumbnail list makes only the frames it has.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/ui/image.h"
#include "ui/module/base/preview_names.h"
#include "ui/module/core/crop_correction.h"
#include "ui/module/core/preview_info.h"
#include "ui/module/core/scan_modes.h"
#include "ui/module/core/thumbnail_images.h"
#include "ui/module/models/scanner_info.h"
#include "ui/module/scantime/framepicker/ui_less_scan_mode.h"
#include "ui/module/scantime/scantime_windows.h"
#include "ui/module/views/thumbnail_info.h"

using Model = ZEZ1800_PreviewInfo;
using namespace uim::preview;

namespace {

// The userInfo key under which thumbnailListOf looks for the items. A poster that spells it
// differently gets an empty list, and the update ends without touching an image.
constexpr const char* kThumbnailList = "ThumbnailList";
using uim::correction::kSetProcessImagePercentagePost;

// Never gives null: a null or invalid source becomes an empty image, so the lists built from it
// can be dereferenced and only need isValid. Callers that want null for a missing image test the
// source first.
std::unique_ptr<uim::RGBImage> copyOf(const uim::RGBImage* image) {
    if (!image || !image->isValid()) return std::make_unique<uim::RGBImage>();
    return std::make_unique<uim::RGBImage>(*image);
}

ScanRect scanRect(const SRectDouble& r) { return ScanRect{r.x, r.y, r.width, r.height}; }

// (min X, min Y, max X - min X + extra, max Y - min Y + extra).
bool frameRect(const cf::Value& item, double extra, SRectDouble& rect) {
    // On failure rect is left as it was. The list makers preset it to zero and ignore the result,
    // so a malformed item still takes its slot, with a rectangle without area, and later indices
    // do not shift.
    const cf::Dictionary d = item.dictionary();
    SPointDouble min, max;
    if (!d || !uim::readPoint(d.get(kMin), min) || !uim::readPoint(d.get(kMax), max)) return false;
    // With min (10, 20) and max (49, 49), extra 0 gives 39 x 29, while extra 1 counts the last
    // column and row too and gives 40 x 30.
    rect = {min.x, min.y, max.x - min.x + extra, max.y - min.y + extra};
    return true;
}

// The rows of src that fall inside dst, at (x, y) of dst.
void pasteClipped(uim::RGBImage& dst, const uim::RGBImage& src, std::int64_t x, std::int64_t y) {
    if (!dst.isValid() || !src.isValid()) return;
    // c0..c1 and r0..r1 are half-open ranges in src's own coordinates. A source 10 wide at x = -6
    // in an image 8 wide gives c0 = 6 and c1 = min(10, 14) = 10, so four columns land in columns 0
    // to 3.
    const std::int64_t c0 = std::max<std::int64_t>(0, -x), r0 = std::max<std::int64_t>(0, -y);
    const std::int64_t c1 = std::min<std::int64_t>(src.width, dst.width - x);
    const std::int64_t r1 = std::min<std::int64_t>(src.height, dst.height - y);
    // Images that do not overlap end here. The test has to come before the cast to an unsigned
    // size below, where a negative difference would turn into a huge byte count.
    if (c1 <= c0 || r1 <= r0) return;
    const std::size_t count = static_cast<std::size_t>(c1 - c0) * 3;
    for (std::int64_t r = r0; r < r1; ++r)
        std::memcpy(
            dst.bytes.data() + (static_cast<std::size_t>(y + r) * dst.width + static_cast<std::size_t>(x + c0)) * 3,
            src.bytes.data() + (static_cast<std::size_t>(r) * src.width + static_cast<std::size_t>(c0)) * 3, count);
}

}  // namespace

namespace uim {

// A frame's picture cut from the composite: the rectangle's size, white where it lies outside.
RGBImage cutFrame(const RGBImage& composite, const SRectDouble& rect) {
    // Fractions are dropped toward zero. The origin is 64 bits wide, so the sums with w and h
    // below are not done in 32 bits.
    const auto x = static_cast<std::int64_t>(rect.x), y = static_cast<std::int64_t>(rect.y);
    RGBImage frame;
    const std::int32_t w = toInt32(rect.width), h = toInt32(rect.height);
    // The signs are tested first because a negative side would wrap when cast to unsigned. The
    // product is taken in 64 bits and capped at 2^29 pixels, which is 1.5 GiB at three bytes each;
    // beyond that the empty frame is returned.
    if (w <= 0 || h <= 0 || static_cast<std::uint64_t>(w) * static_cast<std::uint64_t>(h) > (1ull << 29)) return frame;
    frame.width = w;
    frame.height = h;
    const std::size_t size = static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 3;
    if (composite.isValid() && x >= 0 && y >= 0 && x + w <= composite.width && y + h <= composite.height) {
        // Inside: the rows appended as they are, each byte written once.
        frame.bytes.reserve(size);
        // Source rows are a whole composite row apart, but only the frame's part of each is
        // appended. For a composite 200 wide and a frame 50 wide, from advances 600 bytes a row
        // and 150 of them are taken.
        const std::size_t stride = static_cast<std::size_t>(composite.width) * 3, row = static_cast<std::size_t>(w) * 3;
        const std::uint8_t* from =
            composite.bytes.data() + static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(x) * 3;
        for (std::int32_t r = 0; r < h; ++r, from += stride) frame.bytes.insert(frame.bytes.end(), from, from + row);
        return frame;
    }
    // White goes in first because the paste writes only the overlap. A 20 x 20 rectangle at (90,
    // 70) of a 100 x 80 composite gets its top left 10 x 10 from the composite and keeps 255
    // elsewhere.
    frame.bytes.assign(size, 255);
    // The composite pasted at the frame's negative offset is the cut.
    pasteClipped(frame, composite, -x, -y);
    return frame;
}

std::shared_ptr<ui::BitmapImageRep> bitmapOf(std::int32_t width, std::int32_t height,
                                             std::vector<std::uint8_t>&& bytes) {
    if (width <= 0 || height <= 0) return nullptr;
    // Rows of width * 3 bytes are how RGBImage packs its pixels, so the samples are handed over
    // without being rearranged.
    auto rep = std::make_shared<ui::BitmapImageRep>(width, height, 8, 3, false, width * 3, std::move(bytes));
    // A constructor has no result to test, so the size the representation reports decides whether
    // it is usable.
    return rep->pixelsWide() == width && rep->pixelsHigh() == height ? rep : nullptr;
}

std::shared_ptr<ui::BitmapImageRep> bitmapOf(const RGBImage& image) {
    if (!image.isValid()) return nullptr;
    // The other overload consumes its vector, and this image belongs to the caller, so a copy is
    // handed over.
    return bitmapOf(image.width, image.height, std::vector<std::uint8_t>(image.bytes));
}

// The result is never null. A missing picture is an image without representations, which lets a
// list slot hold an image for an item that has no pixels.
std::shared_ptr<ui::Image> thumbnailImage(const RGBImage& pixels) {
    auto image = std::make_shared<ui::Image>();
    image->recache();
    if (auto rep = bitmapOf(pixels)) image->addRepresentation(std::move(rep));
    return image;
}

}  // namespace uim

// ---- the copies of a crop's images ----

std::unique_ptr<uim::RGBImage> Model::setThumbnailImageDataD(const ZEZ1800_CropInfo& crop, std::int32_t which) const {
    // A missing image gives empty data: nothing is pasted from it later.
    return copyOf(which == 0 ? crop.getcropCorData() : crop.getcropBefData());
}

void Model::resetThumbnailCropImagedata(ZEZ1800_CropInfo& thumbnailCrop, const uim::RGBImage* corImage,
                                        const uim::RGBImage* histImage) const {
    // The crop gets copies of its own, so a later paste into it cannot change the stored defaults.
    // Here a missing image is passed on as null, not as an empty image.
    thumbnailCrop.setcropCorData(corImage && corImage->isValid() ? copyOf(corImage) : nullptr);
    thumbnailCrop.setcropBefData(histImage && histImage->isValid() ? copyOf(histImage) : nullptr);
}

// Builds the shown image from the crop's corrected image and, given an inner crop, pastes that
// crop's corrected image over it. The result stays in the thumbnail crop, so calling this twice
// without restoreThumbnailCrop between leaves both pastes visible.
std::shared_ptr<ui::Image> Model::setThumbnailImageDataP(ZEZ1800_CropInfo& thumbnailCrop,
                                                         const ZEZ1800_CropInfo* inner) {
    const uim::RGBImage* own = thumbnailCrop.getcropCorData();
    if (!own || !own->isValid()) return uim::thumbnailImage(uim::RGBImage());
    if (inner && inner->getcropCorData()) {
        // The thumbnail crop's image changes in place; the updates restore it before the next paste.
        auto pasted = copyOf(own);
        // The inner crop's rectangle is used as an offset into the thumbnail crop's image, with
        // fractions dropped. Only the position counts: the pasted size is that of the inner image,
        // clipped to the image below it.
        const SRectDouble at = inner->cropCorRect();
        pasteClipped(*pasted, *inner->getcropCorData(), static_cast<std::int64_t>(at.x),
                     static_cast<std::int64_t>(at.y));
        thumbnailCrop.setcropCorData(std::move(pasted));
    }
    // The image is fetched again because the setter above may have replaced the one own pointed
    // to.
    return uim::thumbnailImage(*thumbnailCrop.getcropCorData());
}

// The same steps on the before-adjustment images. The inner crop's place still comes from
// cropCorRect, so the paste starts at the same offset as in the corrected image.
std::shared_ptr<ui::Image> Model::setThumbnailImageHistDataP(ZEZ1800_CropInfo& thumbnailCrop,
                                                             const ZEZ1800_CropInfo* inner) {
    const uim::RGBImage* own = thumbnailCrop.getcropBefData();
    if (!own || !own->isValid()) return uim::thumbnailImage(uim::RGBImage());
    if (inner && inner->getcropBefData()) {
        auto pasted = copyOf(own);
        const SRectDouble at = inner->cropCorRect();
        pasteClipped(*pasted, *inner->getcropBefData(), static_cast<std::int64_t>(at.x),
                     static_cast<std::int64_t>(at.y));
        thumbnailCrop.setcropBefData(std::move(pasted));
    }
    return uim::thumbnailImage(*thumbnailCrop.getcropBefData());
}

// ---- making the lists ----

void Model::clearThumbnailLists() {
    // The lists are cleared together because index i means the same item in each of them; clearing
    // only some would pair an image with another item's rectangle or copies.
    mThumbnailComposite.reset();
    thumbnailImageData.clear();
    thumbnailImageRect.clear();
    thumbnailImageDefaultData.clear();
    thumbnailImageHistData.clear();
}

bool Model::postsFrameProgress(std::size_t frames) const {
    if (mMode != uim::kRequestFramePicker || frames < 2) return false;
    // The scanner info held by mUiLessMode wins over the model's own when there is one. With
    // neither, no progress is posted.
    const ZEZ1800_UIScannerInfo* info =
        mUiLessMode && mUiLessMode->getScannerInfo() ? mUiLessMode->getScannerInfo().get() : mUIScannerInfo.get();
    return info && info->isVer1600Later();
}

std::int32_t Model::createThumbnailImageData(const cf::Array& frames, const uim::ThumbnailList& thumbnails) {
    clearThumbnailLists();
    // A null frame array counts as zero frames: the lists end up empty and 0 is returned.
    const std::size_t n = std::min<std::size_t>(thumbnails.size(), frames ? frames.size() : 0);
    // All rectangles are in place before the first correction, so an observer of a progress post
    // finds the full rectangle list while the image list is still growing.
    for (std::size_t i = 0; i < n; ++i) {
        SRectDouble r{};
        frameRect(frames.at(i), 0, r);
        thumbnailImageRect.push_back(r);
    }
    const bool progress = postsFrameProgress(n);
    for (std::size_t i = 0; i < n; ++i) {
        const auto crop = thumbnails[i] ? thumbnails[i]->getThumnailCrop() : nullptr;
        if (crop) {
            // The correction has to run first: the three calls after it read the image it leaves
            // in the crop.
            setThumbnailCropImageDefaultdataSM(*crop, scanRect(thumbnailImageRect[i]));
            thumbnailImageData.push_back(setThumbnailImageDataP(*crop, nullptr));
            thumbnailImageDefaultData.push_back(setThumbnailImageDataD(*crop, 0));
            thumbnailImageHistData.push_back(setThumbnailImageDataD(*crop, 0));
        } else {
            // An item without a thumbnail crop gets empty entries in every list, which keeps the
            // following items at their own index.
            thumbnailImageData.push_back(uim::thumbnailImage(uim::RGBImage()));
            thumbnailImageDefaultData.push_back(std::make_unique<uim::RGBImage>());
            thumbnailImageHistData.push_back(std::make_unique<uim::RGBImage>());
        }
        // Posted for items without a crop too, so an observer that counts posts reaches n.
        if (progress) ns::NotificationCenter::defaultCenter().post(kSetProcessImagePercentagePost, this);
    }
    return static_cast<std::int32_t>(n);
}

std::int32_t Model::createThumbnailImageDataPlaten(const uim::ThumbnailList& thumbnails, const cf::Array& items) {
    clearThumbnailLists();
    const std::size_t n = std::min<std::size_t>(thumbnails.size(), items ? items.size() : 0);
    for (std::size_t i = 0; i < n; ++i) {
        SRectDouble r{};
        // Platen bounds include their last column and row, hence the extra 1: from 10 to 49 is 40
        // wide.
        frameRect(items.at(i), 1, r);
        thumbnailImageRect.push_back(r);
    }
    for (std::size_t i = 0; i < n; ++i) {
        const auto crop = thumbnails[i] ? thumbnails[i]->getThumnailCrop() : nullptr;
        if (crop) {
            SPointDouble points[4];
            // The correction works from the item's four points; the rectangle from the list is
            // only stored for callers of getThumbnailImageDataAtIndex.
            thumbnails[i]->getMultiCropPoints(points);
            setThumbnailCropImageDefaultdataSM2(*crop, points);
            thumbnailImageData.push_back(setThumbnailImageDataP(*crop, nullptr));
            thumbnailImageDefaultData.push_back(setThumbnailImageDataD(*crop, 0));
            thumbnailImageHistData.push_back(setThumbnailImageDataD(*crop, 1));
        } else {
            thumbnailImageData.push_back(uim::thumbnailImage(uim::RGBImage()));
            thumbnailImageDefaultData.push_back(std::make_unique<uim::RGBImage>());
            thumbnailImageHistData.push_back(std::make_unique<uim::RGBImage>());
        }
    }
    return static_cast<std::int32_t>(n);
}

// Drops what is shown but keeps the default and before-adjustment copies. Updates posted
// afterwards find no index inside the emptied lists and return without doing anything.
void Model::removeThumbnailImageData() {
    mThumbnailComposite.reset();
    thumbnailImageData.clear();
    thumbnailImageRect.clear();
}

std::shared_ptr<ui::Image> Model::getThumbnailImageDataAtIndex(std::int32_t index, SRectDouble* rect) const {
    // Both lists are checked because the image list is shorter than the rectangle list while
    // frames are still being made.
    if (index < 0 || static_cast<std::size_t>(index) >= thumbnailImageData.size() ||
        static_cast<std::size_t>(index) >= thumbnailImageRect.size()) {
        std::fprintf(stderr, "QLUIM_10: no thumbnail image %d (%zu made)\n", index, thumbnailImageData.size());
        return nullptr;
    }
    if (rect) *rect = thumbnailImageRect[static_cast<std::size_t>(index)];
    return thumbnailImageData[static_cast<std::size_t>(index)];
}

// ---- updates ----

// The items the handler takes: the first with the focus, every selected one, or all.
std::vector<std::size_t> Model::thumbnailsHandled(const uim::ThumbnailList& list, ThumbnailUpdate which) {
    // Positions are returned, not items, because the same number also indexes the image, rectangle
    // and copy lists.
    std::vector<std::size_t> handled;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (!list[i]) continue;
        if (which == ThumbnailUpdate::Focus && !list[i]->isFocus()) continue;
        if (which == ThumbnailUpdate::Selected && !list[i]->isSelected()) continue;
        handled.push_back(i);
        if (which == ThumbnailUpdate::Focus) break;
    }
    return handled;
}

uim::ThumbnailList Model::thumbnailListOf(const ns::Notification& n) {
    uim::ThumbnailList list;
    if (!n.userInfo) return list;
    // The mode is taken over before the list is looked at, so it changes even when the
    // notification carries no items. A notification without a numeric mode keeps the earlier one.
    if (auto mode = n.userInfo.get(kMode); mode.isNumber()) mMode = toInt32(mode.realValue());
    const cf::Array items = n.userInfo.get(kThumbnailList).array();
    if (!items) return list;
    for (const cf::Value& v : items)
        if (auto t = v.objectAs<ZEZ1800_ThumbnailInfo>()) list.push_back(std::move(t));
    return list;
}

void Model::tellModeThumbnailImages() {
    // Only the basic and advanced modes are told, and only the one matching mMode, which the
    // notification may just have set.
    if (mMode == uim::kRequestBasic && mstdModeId) mstdModeId->setThumbnailImage(this);
    if (mMode == uim::kRequestAdvanced && mextModeId) mextModeId->setThumbnailImage(this);
}

void Model::restoreThumbnailCrop(ZEZ1800_CropInfo& thumbnailCrop, std::size_t i) const {
    // An index past the stored copies yields null, and the reset then removes the crop's image
    // instead of leaving an old paste in it.
    const uim::RGBImage* cor = i < thumbnailImageDefaultData.size() ? thumbnailImageDefaultData[i].get() : nullptr;
    const uim::RGBImage* hist = i < thumbnailImageHistData.size() ? thumbnailImageHistData[i].get() : nullptr;
    resetThumbnailCropImagedata(thumbnailCrop, cor, hist);
}

void Model::updateFilmThumbnails(const ns::Notification& n, ThumbnailUpdate which) {
    const uim::ThumbnailList list = thumbnailListOf(n);
    if (list.empty()) return;
    std::vector<std::size_t> handled;
    // Items past the end of the lists drop out here, as when fewer frames than thumbnails were
    // made. If none is left, there is no progress post and the mode is not told.
    for (std::size_t i : thumbnailsHandled(list, which))
        if (i < thumbnailImageRect.size() && i < thumbnailImageData.size() && list[i]->getThumnailCrop())
            handled.push_back(i);
    if (handled.empty()) return;
    // 1.
    for (std::size_t i : handled) {
        const auto number = static_cast<std::int32_t>(i + 1);
        ZEZ1800_CropInfo& crop = *list[i]->getThumnailCrop();
        // With an inner crop only that crop is corrected anew, and the thumbnail crop returns to
        // its stored copy. Without one the thumbnail crop itself is corrected.
        if (list[i]->hasCrop()) {
            setCropImagedataSM(*list[i]->getCropInfo(), number);
            restoreThumbnailCrop(crop, i);
        } else {
            setThumbnailCropImagedataSM(crop, number, scanRect(thumbnailImageRect[i]));
        }
        if (which != ThumbnailUpdate::Focus)
            ns::NotificationCenter::defaultCenter().post(kSetProcessImagePercentagePost, this);
    }
    // 2.
    // The composite's buffer stays for the next update (a fresh one costs its pages every time).
    const uim::RGBImage* raw = getOriginalPixel24();
    // Without a raw preview the shown images stay as they were and the mode is not told, though
    // the corrections above have already been made.
    if (!raw || !raw->isValid()) return;
    if (!mThumbnailComposite) mThumbnailComposite = std::make_unique<uim::RGBImage>();
    uim::RGBImage& composite = *mThumbnailComposite;
    // Starting from the raw preview each time removes what the last update drew, and drawing into
    // a copy leaves the raw preview unchanged.
    composite = *raw;
    uim::RGBImage* before = getBeforeAdjustPixel24();
    const std::int32_t w = getPreviewWidth(), h = getPreviewHeight();
    // The thumbnail crop goes in before its inner crop; the other way round it would cover it. All
    // handled items are drawn before the first frame is cut, so overlapping frames are cut from
    // the same finished composite.
    for (std::size_t i : handled) {
        reMakeCropPrevAndHistData(&composite, before, *list[i]->getThumnailCrop(), w, h);
        if (list[i]->hasCrop()) reMakeCropPrevAndHistData(&composite, before, *list[i]->getCropInfo(), w, h);
    }
    // 3.
    for (std::size_t i : handled)
        thumbnailImageData[i] = uim::thumbnailImage(uim::cutFrame(composite, thumbnailImageRect[i]));
    // 4.
    tellModeThumbnailImages();
}

void Model::updatePlatenThumbnails(const ns::Notification& n, ThumbnailUpdate which) {
    const uim::ThumbnailList list = thumbnailListOf(n);
    if (list.empty()) return;
    std::vector<std::size_t> handled;
    // Unlike film, the rectangle list is not consulted, because platen images are built from the
    // crops themselves and not cut from a composite.
    for (std::size_t i : thumbnailsHandled(list, which))
        if (i < thumbnailImageData.size() && list[i]->getThumnailCrop()) handled.push_back(i);
    if (handled.empty()) return;
    // 1.
    for (std::size_t i : handled) {
        const auto number = static_cast<std::int32_t>(i + 1);
        ZEZ1800_CropInfo& crop = *list[i]->getThumnailCrop();
        SPointDouble points[4];
        list[i]->getMultiCropPoints(points);
        if (list[i]->hasCrop()) {
            setThumbnailCropImagedataSM2(crop, list[i]->getCropInfo().get(), number, points, false);
            // Restoring takes out the inner crop pasted by the previous update, so step 2 pastes
            // onto the item's own image.
            restoreThumbnailCrop(crop, i);
        } else {
            setThumbnailCropImagedataSM2(crop, nullptr, number, points, false);
        }
        if (which != ThumbnailUpdate::Focus)
            ns::NotificationCenter::defaultCenter().post(kSetProcessImagePercentagePost, this);
    }
    // 2.
    for (std::size_t i : handled) {
        // Null when the item has no crop, and setThumbnailImageDataP then shows the thumbnail
        // crop's image without a paste.
        const ZEZ1800_CropInfo* inner = list[i]->hasCrop() ? list[i]->getCropInfo().get() : nullptr;
        thumbnailImageData[i] = setThumbnailImageDataP(*list[i]->getThumnailCrop(), inner);
    }
    // 3.
    tellModeThumbnailImages();
}

// An update posted inside a correction's post runs after the update under way.
#define QLUIM_THUMBNAIL_HANDLER(name, run, which) \
    void Model::name(const ns::Notification& n) { \
        if (deferNested(n, &Model::name)) return; \
        run(n, ThumbnailUpdate::which);           \
        runDeferred();                            \
    }
// The second argument chooses film or platen, the third the items. All takes every item in the
// notification, selected or not, whatever the handler's name suggests.
QLUIM_THUMBNAIL_HANDLER(updateFocusThumbnail, updateFilmThumbnails, Focus)
QLUIM_THUMBNAIL_HANDLER(updateImageSetSelectedThumbnail, updateFilmThumbnails, Selected)
QLUIM_THUMBNAIL_HANDLER(updateImageSetAllSelectedThumbnail, updateFilmThumbnails, All)
QLUIM_THUMBNAIL_HANDLER(updateFocusThumbnailPlaten, updatePlatenThumbnails, Focus)
QLUIM_THUMBNAIL_HANDLER(updateImageSetSelectedThumbnailPlaten, updatePlatenThumbnails, Selected)
QLUIM_THUMBNAIL_HANDLER(updateImageSetAllSelectedThumbnailPlaten, updatePlatenThumbnails, All)
#undef QLUIM_THUMBNAIL_HANDLER
