// What the end of a preview makes of its results: crop frames from the auto-crop rectangle or the
// film frames the scanner located, thumbnails from the multi-crop items, the default film frames
// of the film holders, the preview image fitted into the preview area, and the preview reset.
//
// The located corners come from the scan module: an entry without exactly four finite points is
// skipped, film frames stop at kMaxFilmFrames and thumbnails at kMaxThumbnails.
#include <algorithm>
#include <string>
#include <vector>

#include "ui/module/base/preview_names.h"
#include "ui/module/models/preference_info.h"
#include "ui/module/models/scanner_info.h"
#include "ui/module/modes/base/base_scan_mode.h"
#include "ui/module/modes/base/crop_support.h"
#include "ui/module/modes/base/mode_names.h"
#include "ui/module/views/thumbnail_info.h"
#include "ui/module/views/widgets/preview_widgets.h"

using namespace uim::modes::crop;

namespace {

constexpr const char* kX = "X";
constexpr const char* kY = "Y";
constexpr const char* kW = "W";
constexpr const char* kH = "H";

// createDefaultFilmCrop reads such dictionaries back through dictionaryToRect, so the four keys
// must stay the ones that function looks for.
cf::Dictionary rectDictionary(const SRectDouble& r) {
    cf::Dictionary d;
    d.set(kX, cf::Value(r.x));
    d.set(kY, cf::Value(r.y));
    d.set(kW, cf::Value(r.width));
    d.set(kH, cf::Value(r.height));
    return d;
}

// The scale of preview-data pixels to a target size; nothing without both sizes.
bool scaleRect(const SRectDouble& r, const SSizeDouble& from, const SSizeDouble& to, SRectDouble& out) {
    // The source size has to be positive because it is the divisor below.
    if (!positive(from.width) || !positive(from.height) || !finite(to)) return false;
    const double sx = to.width / from.width, sy = to.height / from.height;
    // Each axis has its own factor. From 1000 x 500 to 500 x 250 both are 0.5, and {100, 50, 200,
    // 100} becomes {50, 25, 100, 50}.
    out = {r.x * sx, r.y * sy, r.width * sx, r.height * sy};
    return finite(out);
}

std::string codeKey(std::int32_t code) { return std::to_string(code); }

}  // namespace

// Returns true only if all four corners were read and are finite. On false the array may be partly
// written, so callers must not use it.
bool ZEZ1800_BaseScanMode::readLocatedCorners(const cf::Value& entry, SPointDouble corners[4]) {
    const cf::Dictionary d = entry.dictionary();
    if (!d) return false;
    const cf::Array points = d.get(uim::preview::kPoints).array();
    if (!points || points.size() != 4) return false;
    for (std::size_t i = 0; i < 4; ++i)
        if (!uim::readPoint(points.at(i), corners[i]) || !finite(corners[i])) return false;
    return true;
}

// Turns corners counted from the top, in the order top left, top right, bottom right, bottom left,
// into a rectangle with its origin at the lower left. With a data height of 100, the corners
// (10,20), (29,20), (29,39), (10,39) give {10, 60, 20, 20}: pixels 10 to 29 are 20 pixels wide.
SRectDouble ZEZ1800_BaseScanMode::locatedCornersToRect(const SPointDouble corners[4], double dataHeight) {
    SPointDouble p[4] = {corners[0], corners[1], corners[2], corners[3]};
    // The bounds include the last pixel.
    p[1].x += 1, p[2].x += 1;
    p[2].y += 1, p[3].y += 1;
    // The flip must follow the added pixel; added afterwards, it would move the lower edge up
    // instead of down.
    for (SPointDouble& q : p) q.y = dataHeight - q.y;
    return {p[3].x, p[3].y, p[1].x - p[0].x, p[0].y - p[3].y};
}

std::vector<SRectDouble> ZEZ1800_BaseScanMode::locatedRects(const cf::Array& entries, const SSizeDouble& target,
                                                            std::size_t limit) const {
    // Needs mPreviewDataSize to be set already: without a positive size no entry can be scaled,
    // and the result is empty.
    std::vector<SRectDouble> out;
    if (!entries) return out;
    for (const cf::Value& entry : entries) {
        // The limit counts accepted rectangles, so a skipped entry does not use up a place.
        if (out.size() >= limit) break;
        SPointDouble corners[4];
        SRectDouble scaled;
        if (!readLocatedCorners(entry, corners)) continue;
        if (!scaleRect(locatedCornersToRect(corners, mPreviewDataSize.height), mPreviewDataSize, target, scaled))
            continue;
        out.push_back(scaled);
    }
    return out;
}

// ---- platen

void ZEZ1800_BaseScanMode::endPreview_previewInfo(ZEZ1800_PreviewInfo* model, const SRectDouble& autoCropRect,
                                                  const cf::Array& mcPoints) {
    log("endPreview_previewInfo");
    handedOver("previewRects", cf::Value(mcPoints));
    // 1.
    mHasPreview = true;
    // Set before the early returns below, so a zoomed preview counts as a preview too.
    mHasNonThumPreview = true;
    // A scanner with platen thumbnails has to wait for the later steps, where the button may
    // depend on the progress status.
    if (mScannerInfo && !mScannerInfo->platenThumbnail()) mEnableThumbnailBtn = true;
    // 2. to 4.
    if (mUIMode == uim::modes::kUIModeAdvanced && mZoomScan) return;
    // Stored after the zoom return, so a zoomed preview in the advanced mode leaves the size of
    // the full one in place. It must precede the steps below, which scale by it; without a model
    // the old size stays.
    if (model) mPreviewDataSize = {double(model->getPreviewWidth()), double(model->getPreviewHeight())};
    // This return also skips the automatic-tone update at the end.
    if (!mCreateFilmCrop) return;
    const std::shared_ptr<ZEZ1800_PreferenceInfo> preferences = getPreferenceInfo();
    if (mScanMode != uim::modes::kScanPlaten) {
        // 5.
        mEnableThumbnailBtn = true;
        endPlatenThumbnailPreview(autoCropRect, mcPoints);
        // Reads the template's temporary output size, so it has to run before step 7 sets that to
        // 0. After a mere change of thumbnail size the frames keep their own output size.
        if (!mChangeThumbnailSize && mTemplateCrop)
            for (const auto& crop : mCropList)
                if (crop) crop->setOutputSize(mTemplateCrop->getTempOutputSize());
    } else {
        // 6.
        if (mScannerInfo && mScannerInfo->platenThumbnail()) mEnableThumbnailBtn = mProgressStatus != -1;
        // Stays true for the path that sets the auto-crop rectangle whatever the preference says.
        // On the ordinary path the fit follows only for preference 0 or without preferences, the
        // same cases in which endPlatenPreview sets the rectangle.
        bool fit = true;
        if (mScannerInfo && mScannerInfo->isVer1700Later() && mChangeThumbnailMode) {
            endPlatenPreviewAndCreateCrop(autoCropRect);
        } else {
            endPlatenPreview(autoCropRect);
            fit = !preferences || preferences->getCropAfterPrev() == 0;
        }
        if (fit) {
            if (mUIMode == uim::modes::kUIModeAdvanced && mTemplateCrop &&
                !isAlwaysAutoTone(mTemplateCrop->getColorMode()))
                mOriginalScan = true;
            if (const auto focus = getFocusCrop()) {
                // Output size 0, or a code for which no size object is found, gives null and leads
                // to the flexible fit; only a known size is fitted as fixed.
                const auto size = focus->getOutputSize() != 0 ? getOutputSizeObject(focus->getOutputSize()) : nullptr;
                if (size)
                    updateCropForFixedAutoCrop(*size, *focus, false);
                else
                    updateCropForFlexibleAutoCrop(*focus);
                if (focus->getCropView()) focus->getCropView()->setHidden(false);
            }
        }
    }
    // 7.
    if (!mTemplateCrop) return;
    // The temporary size has served its purpose above and must not reach the next preview.
    mTemplateCrop->setTempOutputSize(0);
    const bool save = mUIMode == uim::modes::kUIModeAdvanced && mScannerInfo && mScannerInfo->isVer1700Later() &&
                      mChangeFavoriteSetting;
    updateAutoToneByPreviewUpdate(*mTemplateCrop, save);
    for (const auto& crop : mCropList)
        if (crop) updateAutoToneByPreviewUpdate(*crop, save);
}

void ZEZ1800_BaseScanMode::endPlatenPreview(const SRectDouble& autoCropRect) {
    const std::shared_ptr<ZEZ1800_PreferenceInfo> preferences = getPreferenceInfo();
    // Missing preferences count as 0, which sets the auto-crop rectangle. Value 1 leaves the
    // rectangles alone and only shows the existing frames; other values change nothing.
    switch (preferences ? preferences->getCropAfterPrev() : 0) {
    case 0: setAutoCropRect(mPreviewDataSize, autoCropRect); break;
    case 1:
        for (auto it = mCropList.rbegin(); it != mCropList.rend(); ++it)
            if (*it && (*it)->getCropView()) (*it)->getCropView()->setHidden(false);
        break;
    default: break;
    }
}

// Sets the auto-crop rectangle without asking the crop-after-preview preference, unlike
// endPlatenPreview.
void ZEZ1800_BaseScanMode::endPlatenPreviewAndCreateCrop(const SRectDouble& autoCropRect) {
    setAutoCropRect(mPreviewDataSize, autoCropRect);
}

// Collects the usable corner sets first and then gives each a thumbnail, so that the count is
// known and unreadable entries leave no gaps in the numbering.
void ZEZ1800_BaseScanMode::endPlatenThumbnailPreview(const SRectDouble& r, const cf::Array& mcPoints) {
    std::vector<std::array<SPointDouble, 4>> items;
    if (mcPoints)
        for (const cf::Value& entry : mcPoints) {
            // Tests the accepted items, so unreadable entries do not count towards the maximum.
            if (items.size() >= std::size_t(kMaxThumbnails)) break;
            std::array<SPointDouble, 4> p;
            if (readLocatedCorners(entry, p.data())) items.push_back(p);
        }
    // No usable item: the auto-crop rectangle's corners make the one thumbnail.
    if (items.empty())
        items.push_back({SPointDouble{r.x, r.y + r.height}, SPointDouble{r.x + r.width, r.y + r.height},
                         SPointDouble{r.x + r.width, r.y}, SPointDouble{r.x, r.y}});
    // At least 1, because the fall-back above fills an empty list.
    mThumbnailCount = std::int32_t(items.size());
    for (std::int32_t i = 0; i < mThumbnailCount; ++i) {
        std::shared_ptr<ZEZ1800_ThumbnailInfo> t;
        // After a mere size change the thumbnail at the same index is used again and only its old
        // crop is taken off. An index beyond the list, or an empty place in it, gets a new
        // thumbnail.
        if (mChangeThumbnailSize && std::size_t(i) < mThumbnailList.size() && mThumbnailList[std::size_t(i)]) {
            t = mThumbnailList[std::size_t(i)];
            if (const auto& crop = t->getCropInfo(); crop && crop->hasCropView()) {
                t->removeThumbnailCrop();
                crop->removeCropView();
            }
        } else {
            t = createEmptyThumbnailWithIndex(i);
        }
        if (!t) continue;
        t->setMultiCropPoints(items[std::size_t(i)].data());
        t->setHidden(false);
    }
}

// ---- film

void ZEZ1800_BaseScanMode::setCapsFilmSizeRects(const cf::Array& located) {
    // Starts from an empty array each time, so frames of an earlier film do not stay. If nothing
    // usable was located, getDefaultFilmSizeRects turns to the holder's table.
    mCapsFilmRects = cf::Array();
    const SSizeDouble area{mFilmPlatenRect_Pixel96.width, mFilmPlatenRect_Pixel96.height};
    for (const SRectDouble& r : locatedRects(located, area, kMaxFilmFrames))
        mCapsFilmRects.push_back(rectDictionary(r));
}

void ZEZ1800_BaseScanMode::endFilmThumbnailPreview(const cf::Array& located) {
    // A null array leaves the thumbnails and their count as they were, whereas an empty one goes
    // on and sets the count to 0.
    if (!located) return;
    const SSizeDouble area{mFilmPlatenRect_Pixel96.width, mFilmPlatenRect_Pixel96.height};
    const std::vector<SRectDouble> rects = locatedRects(located, area, std::size_t(kMaxThumbnails));
    mThumbnailCount = std::int32_t(rects.size());
    for (std::int32_t i = 0; i < mThumbnailCount; ++i)
        createThumbnailWithIndex(i, nullptr, rects[std::size_t(i)], true);
}

namespace {

// The settings a new film frame starts from.
const ZEZ1800_CropInfo* settingsSource(const ZEZ1800_BaseScanMode& mode) {
    // The pointer is borrowed: it is good only while the mode holds that crop, and it is null when
    // there is neither a focus nor a template.
    if (auto focus = mode.getFocusCrop()) return focus.get();
    return mode.mTemplateCrop.get();
}

SSizeDouble imageViewSize(const ZEZ1800_BaseScanMode& mode) {
    // Guards against a mode without a preview view, which yields a zero size.
    if (!mode.mPreview) return {0, 0};
    const ui::Rect f = mode.mPreview->getImageViewRect();
    return {f.size.width, f.size.height};
}

}  // namespace

// Makes a frame at the shown place, gives it the settings of the focus or else the template, and
// selects it. The place is in image-view coordinates; callers set the input rectangle themselves.
std::shared_ptr<ZEZ1800_CropInfo> ZEZ1800_BaseScanMode::createFilmFrame(const SRectDouble& shown, bool first) {
    auto crop = createCropWithView(shown);
    // A copy: the focus may be the frame the settings come from.
    if (const ZEZ1800_CropInfo* source = settingsSource(*this); source && source != crop.get())
        copyCrop(*source, *crop, false);
    crop->setSelect(true);
    crop->setLineStyle(1);
    // Both callers count down to the first frame, so the focus moves to it at the end of their
    // loops.
    if (first) setFocus(crop.get());
    return crop;
}

// Scales the located frames twice, to the image view for drawing and to the film area for the
// scan, and makes a frame from each pair.
void ZEZ1800_BaseScanMode::endFilmPlatenPreview(const cf::Array& located) {
    if (!located) return;
    const SSizeDouble area{mFilmPlatenRect_Pixel96.width, mFilmPlatenRect_Pixel96.height};
    const SSizeDouble view = imageViewSize(*this);
    const std::vector<SRectDouble> shown = locatedRects(located, view, kMaxFilmFrames);
    const std::vector<SRectDouble> input = locatedRects(located, area, kMaxFilmFrames);
    // The two lists are paired by index. If scaling dropped an entry from only one of them the
    // pairs would be wrong, so unequal lengths, like no frames, lead to the one default frame.
    if (shown.empty() || shown.size() != input.size()) {
        createDefaultFilmCrop(1);
        return;
    }
    // Tests before it decrements, so the unsigned index does not wrap: with 3 frames it runs 2, 1,
    // 0.
    for (std::size_t k = shown.size(); k-- > 0;) {
        auto crop = createFilmFrame(shown[k], k == 0);
        // Derives the crop's values from the drawn rectangle. On the later scanners the located
        // input rectangle then replaces them, and the drawn one is worked out again from it.
        updateCropFromCropRect(*crop);
        if (mScannerInfo && mScannerInfo->isVer1600Later()) {
            crop->setInputRect_Pixel96(input[k]);
            crop->setOutputWidth_Pixel96(maltipleUnit(crop->getMagnification(), input[k].width));
            crop->setOutputHeight_Pixel96(maltipleUnit(crop->getMagnification(), input[k].height));
            updateCropRectFromCrop(*crop, true);
        }
    }
}

void ZEZ1800_BaseScanMode::endFilmPlatenPreview(const cf::Array& located, std::int32_t capsFilmSize,
                                                std::int32_t userFilmSize) {
    if (!located) return;
    // Located frames count only if the scanner's film size is in use or both film sizes agree.
    // Otherwise, or with an empty array, the first default frame is made.
    if (located.size() > 0 && (mUseCapsFilmSize || capsFilmSize == userFilmSize))
        endFilmPlatenPreview(located);
    else
        createDefaultFilmCrop(1);
}

// Makes frames from the default list for the template's paper size. A limit of -1 makes them all
// up to the maximum, another number just the first ones.
void ZEZ1800_BaseScanMode::createDefaultFilmCrop(std::int32_t limit) {
    if (!mTemplateCrop) return;
    const cf::Array frames = getDefaultFilmSizeRects(mTemplateCrop->getPaperSize());
    if (!frames) return;
    SSizeDouble area{mFilmPlatenRect_Pixel96.width, mFilmPlatenRect_Pixel96.height};
    const std::int32_t rotation = mTemplateCrop->getRotation();
    // A quarter turn swaps the sides of the area, so that it scales to the turned view: 200 x 300
    // becomes 300 x 200.
    if (rotation == 1 || rotation == 3) std::swap(area.width, area.height);
    const SSizeDouble view = imageViewSize(*this);
    const std::size_t count = std::min(frames.size(), kMaxFilmFrames);
    for (std::size_t n = count; n >= 1; --n) {
        // With limit 1 and six frames, 6 to 2 are passed over and only 1 is made. Limit 0, or a
        // negative one other than -1, makes none.
        if (limit != -1 && std::size_t(std::max(limit, 0)) < n) continue;
        const cf::Dictionary d = frames.at(n - 1).dictionary();
        if (!d) continue;
        const SRectDouble r = dictionaryToRect(d);
        SRectDouble shown;
        if (!finite(r) || !scaleRect(r, area, view, shown)) continue;
        auto crop = createFilmFrame(shown, n == 1);
        // The crop keeps the unscaled rectangle for input, while `shown` only placed its view. The
        // output sizes follow from it and the magnification, and the view's rectangle is refreshed
        // last.
        crop->setInputRect_Pixel96(r);
        crop->setOutputWidth_Pixel96(maltipleUnit(crop->getMagnification(), r.width));
        crop->setOutputHeight_Pixel96(maltipleUnit(crop->getMagnification(), r.height));
        setConvertedRect(*crop);
        updateCropRectFromCrop(*crop, true);
    }
}

cf::Array ZEZ1800_BaseScanMode::getDefaultFilmSizeRects(std::int32_t code) const {
    // Frames located in the last preview come before the table, and then the code is not looked
    // at. This needs a later scanner, no thumbnail mode, the scanner's film size in use and at
    // least one stored frame.
    if (mScannerInfo && mScannerInfo->isVer1600Later() && !isThumbnailMode() && mUseCapsFilmSize && mCapsFilmRects &&
        mCapsFilmRects.size() > 0)
        return mCapsFilmRects;
    // Without a table the result is null, which createDefaultFilmCrop takes as nothing to make.
    if (!mDefFilmSizeRects) return cf::Array::null();
    return mDefFilmSizeRects.get(codeKey(code)).array();
}

void ZEZ1800_BaseScanMode::addDefaultFilmSizeRects(std::int32_t code, const cf::Array& frames) {
    // The table is created by the first entry, so before that getDefaultFilmSizeRects sees none.
    if (!mDefFilmSizeRects) mDefFilmSizeRects = cf::Dictionary();
    mDefFilmSizeRects.set(codeKey(code), frames);
}

namespace {

// A frame of the device information (origin at the top left of the platen) in the film area's
// lower-left system; false for an entry that is no frame.
bool filmAreaFrame(const cf::Value& entry, const SRectDouble& a, SRectDouble& out) {
    const cf::Dictionary d = entry.dictionary();
    if (!d) return false;
    const SRectDouble f = ZEZ1800_BaseScanMode::dictionaryToRect(d);
    // Moves the frame to the area's corner and measures its lower edge from below. In the area
    // {10, 20, 100, 200}, the frame {15, 30, 40, 50} ends 60 below the top, so y is 200 - 60 = 140
    // and the result {5, 140, 40, 50}.
    out = {f.x - a.x, a.height - (f.y - a.y + f.height), f.width, f.height};
    return finite(out);
}

}  // namespace

void ZEZ1800_BaseScanMode::setDefaultFilmSizeRects(std::int32_t code, const cf::Array& frames,
                                                   const cf::Dictionary& area) {
    // Missing or empty input leaves the table as it is.
    if (!frames || frames.size() == 0) return;
    const SRectDouble a = dictionaryToRect(area);
    cf::Array converted;
    SRectDouble r;
    for (const cf::Value& entry : frames)
        if (filmAreaFrame(entry, a, r)) converted.push_back(rectDictionary(r));
    // Stored even if no entry could be converted; the code then has an empty list, from which no
    // default frame is made.
    addDefaultFilmSizeRects(code, converted);
}

// Sorts the frames of one holder by height into six groups and stores them under the codes 23 to
// 28, so that each height class can be looked up like a film size of its own.
void ZEZ1800_BaseScanMode::setDefaultFilmSizeRectsForBlowne(const cf::Array& frames, double dpi,
                                                            const cf::Dictionary& area) {
    if (!frames || frames.size() == 0) return;
    const SRectDouble a = dictionaryToRect(area);
    // Frame heights of the 120 holder: below 4.6, 6.1, 7.1, 8.1, 9.1 cm, and the rest.
    const double limits[] = {4.6, 6.1, 7.1, 8.1, 9.1};
    cf::Array groups[6];
    SRectDouble r;
    for (const cf::Value& entry : frames) {
        if (!filmAreaFrame(entry, a, r)) continue;
        // Finds the first limit the height lies below. A frame of 6.0 cm stops at 6.1, giving
        // group 1 and code 24; one of 9.5 cm passes all five and lands in group 5, code 28. A
        // height equal to a limit belongs to the next group.
        int g = 0;
        while (g < 5 && !(r.height < cmToPixel(limits[g], dpi))) ++g;
        groups[g].push_back(rectDictionary(r));
    }
    // Groups without frames are stored too, so a code does not keep frames from an earlier call.
    for (int g = 0; g < 6; ++g) addDefaultFilmSizeRects(23 + g, groups[g]);
}

std::int32_t ZEZ1800_BaseScanMode::convFilmSizeCapsToUIM(std::int32_t filmType) {
    // Types 1 to 10 become 22 to 31; anything outside that range becomes 21.
    return filmType >= 1 && filmType <= 10 ? 21 + filmType : 21;
}

// ---- preview size and reset

void ZEZ1800_BaseScanMode::resizePreviewSize(double magnification) {
    // Fits the visible preview into the frame view with 40 to spare in each direction, enlarges it
    // by the magnification, centres the scroll view around it and then tells the crops the new
    // view size.
    if (!mPreviewFrame || !mPreview) return;
    const ui::Rect area = mPreviewFrame->getFrameViewRect();
    const double W = area.size.width, H = area.size.height;
    const SSizeDouble v = mPreview->getVisiblePreviewSize_Pixel96();
    // 1. Without a visible size there is nothing to fit: the image view waits with the zero frame.
    double width = 0, height = 0;
    if (positive(v.width) && positive(v.height) && positive(magnification)) {
        // Tries the full height first and turns to the width only if that is too wide. In a 440 x
        // 340 area, a visible 800 x 300 first gives 800 x 300; 800 exceeds 400, so the result is
        // 400 x 150.
        height = H - 40;
        width = v.width * height / v.height;
        if (width > W - 40) {
            width = W - 40;
            height = v.height * width / v.width;
        }
    }
    // Also catches an area of 40 or less, where the fitted side would be zero or negative.
    if (!positive(width) || !positive(height)) {
        mPreview->setImageViewRect(ui::Rect());
        return;
    }
    // 2. to 4.
    const ui::Rect image = ui::IntegralRect(ui::Rect(0, 0, width * magnification, height * magnification));
    double sw = image.size.width + 1, sh = image.size.height + 1;
    // At magnification 1 the image fits by the calculation above and needs no scrollers.
    const bool scrollers = magnification != 1.0;
    if (scrollers) {
        // An enlarged image may exceed the area, so the scroll view stops at the margins and the
        // rest is scrolled: at magnification 2, the 400 x 150 image asks for 801 x 301 and gets
        // 400 x 300.
        sw = std::min(sw, W - 40);
        sh = std::min(sh, H - 40);
    }
    mPreview->setHasVerticalScroller(scrollers);
    mPreview->setHasHorizontalScroller(scrollers);
    // Centred by the size before the last added point. For 400 x 150 in 440 x 340, `sw` is 401 and
    // x is 19.5 until the rectangle is made integral.
    const ui::Rect scroll = ui::IntegralRect(ui::Rect((W - sw) / 2, (H - sh) / 2, sw + 1, sh + 1));
    // 5.
    mPreview->setScrollViewRect(scroll);
    mPreview->setImageViewRect(image);
    const SSizeDouble viewSize{image.size.width, image.size.height};
    // The template and the listed crops all get the new view size before the loop below
    // recalculates the drawn rectangles from it.
    if (mTemplateCrop) mTemplateCrop->setPreviewViewSize(viewSize);
    for (auto it = mCropList.rbegin(); it != mCropList.rend(); ++it)
        if (*it) (*it)->setPreviewViewSize(viewSize);
    for (const auto& crop : mCropList)
        if (crop) updateCropRectFromCrop(*crop, false);
}

void ZEZ1800_BaseScanMode::resetPreview(bool clearImage, bool hideCrops, const SSizeDouble& size) {
    // The whole size becomes visible from the origin, so nothing of an earlier zoom remains in the
    // crop.
    auto reset = [&](ZEZ1800_CropInfo& c) {
        setNonConvertedRect(c);
        c.setPreviewSize_Pixel96(size);
        c.setVisiblePreviewSize_Pixel96(size);
        c.setPreviewStartPoint_Pixel96({0, 0});
    };
    // 1. and 2.
    if (mTemplateCrop) reset(*mTemplateCrop);
    for (auto it = mCropList.rbegin(); it != mCropList.rend(); ++it) {
        if (!*it) continue;
        reset(**it);
        // Sets the state both ways: false shows frames that were hidden before.
        if ((*it)->getCropView()) (*it)->getCropView()->setHidden(hideCrops);
    }
    // 3.
    if (clearImage) {
        if (mPreview) mPreview->removeImage();
        // Has to be read before the flags are cleared below. Without an earlier preview the
        // clearing is not announced.
        if (mHasPreview || mHasNonThumPreview) {
            auto& center = ns::NotificationCenter::defaultCenter();
            // The thumbnails' removal is posted before the general clearing, while the mode still
            // counts as having a preview.
            if (isThumbnailMode()) {
                center.post(uim::modes::kRemoveThumbnailImagePost, this);
                mThumbnailCount = 0;
            }
            center.post(uim::modes::kClearPreviewPost, mUIMObject ? mUIMObject : this);
        }
        mHasPreview = false;
        mHasNonThumPreview = false;
        mEnableThumbnailBtn = true;
    }
    // 4.
    mZoomRate = 0;
    // This state is reset even when the image is kept, so the picture stays but its zoom, turn,
    // mirroring and tool start afresh.
    mRotation = 0;
    mMirror = false;
    mMouseStart = {0, 0};
    // Lets go of the frame from the last click, so that a later mouse action does not start from
    // it.
    mClickCrop.reset();
    mCommndKey = false;
    mOptionKey = false;
    mOnlyClick = false;
    mToolMode = 0;
    mSpoitMode = -1;
    mZoomScan = false;
    mMultiCrop = false;
    // 5.
    if (mPreview) mPreview->setVisiblePreviewSize_Pixel96(size);
    // Comes last so that the redrawn preview sees the state completely reset.
    updatePreview();
}
