// What the advanced tab does when the module reports the end of a preview: the platen and film
// ends, a preview without an image, new thumbnail images, and the auto-crop and multi-crop results.
#include <cmath>
#include <cstdio>
#include <numbers>

#include "ui/module/advanced/extend_mode.h"
#include "ui/module/models/crop_info.h"
#include "ui/module/models/preference_info.h"
#include "ui/module/models/scanner_info.h"
#include "ui/module/views/main_window.h"
#include "ui/module/views/widgets/preview_widgets.h"
#include "ui/module/views/widgets/window_widgets.h"

namespace {

constexpr std::int32_t kMsgNoFrame = 1500;
constexpr std::int32_t kCropKeep = 1;
// Further results are ignored: of 14 found documents the first 10 get a frame.
constexpr std::size_t kMaxMultiCrops = 10;
constexpr std::int32_t kMultiCropMaxResolution = 600;

// Preview pixels per pixel of the multi-crop search (1 when the model gives no resolutions).
double multiCropToPreviewScale(const ZEZ1800_UIScannerInfo* info) {
    // The factor is preview resolution divided by search resolution: with 75 for the search and
    // 300 for the preview it is 4. A zero or negative value on either side falls back to 1, which
    // also keeps the division valid.
    if (!info) return 1;
    const double from = info->platenAutoCropResolution(), to = info->platenPreviewResolution();
    return from > 0 && to > 0 ? to / from : 1;
}
// Below this many preview pixels a found document is no document (1700 and later).
constexpr double kLeastAutoCropSide = 12;
constexpr std::int32_t kNoFrameFilmSize = 21;

// Without scanner information each version test answers false, so callers take the branch for
// older models.
bool ver(const ZEZ1800_ExtendMode& m, bool (ZEZ1800_UIScannerInfo::*flag)() const) {
    return m.mScannerInfo && (m.mScannerInfo.get()->*flag)();
}

void showOutline(ZEZ1800_CropInfo& crop) {
    if (crop.getCropView()) crop.getCropView()->setHidden(false);
}

}  // namespace

// ---- the platen

void ZEZ1800_ExtendMode::endPreview_previewInfo(ZEZ1800_PreviewInfo* model, const SRectDouble& autoCropRect,
                                                const cf::Array& mcPoints) {
    mScanLoop = false;
    ZEZ1800_BaseScanMode::endPreview_previewInfo(model, autoCropRect, mcPoints);
    // The toolbar and the favourites menu are renewed here only while mCreateFilmCrop is set and
    // no zoom is on; the controls and the preview area are refreshed in either case.
    if (!mZoomScan && mCreateFilmCrop) {
        setHiddenToolbar(mScanMode, static_cast<std::int32_t>(mCropList.size()));
        setEnabledToolbar();
        setMenuItem_FavoritePopupBT();
    }
    setValueOfSelectedCrop(0);
    updatePreviewArea();
}

void ZEZ1800_ExtendMode::endPreviewClearImage() {
    log("endPreviewClearImage");
    mScanLoop = false;
    // With -1 no question is asked, so this clear cannot be refused. The size is set to 0
    // afterwards because the clear, in film mode, stores the focused crop's output size in the
    // template.
    clearPreviewWithMessageID(-1, false);
    mTemplateCrop->setTempOutputSize(0);
}

// Unlike the platen variant, this leaves the template's temporary output size alone, so a size
// saved by the clear is still there for the frames of the next film preview.
void ZEZ1800_ExtendMode::endFilmPreviewClearImage() {
    log("endFilmPreviewClearImage");
    mScanLoop = false;
    clearPreviewWithMessageID(-1, false);
}

void ZEZ1800_ExtendMode::setThumbnailImage(ZEZ1800_PreviewInfo* model) {
    ZEZ1800_BaseScanMode::setThumbnailImage(model);
    setValueOfSelectedCrop(0);
}

// ---- film

void ZEZ1800_ExtendMode::endFilmPreview_previewInfo(ZEZ1800_PreviewInfo* model, const cf::Array& rects,
                                                    std::int32_t filmSize) {
    log("endFilmPreview_previewInfo:" + std::to_string(filmSize));
    handedOver("previewRects", cf::Value(rects));
    // 1.
    mScanLoop = false;
    // The data size is stored even when no frames are to be made, since it stands outside the
    // mCreateFilmCrop block.
    if (model) mPreviewDataSize = {double(model->getPreviewWidth()), double(model->getPreviewHeight())};
    const bool v1600 = ver(*this, &ZEZ1800_UIScannerInfo::isVer1600Later);
    // 2.
    if (v1600) setCapsFilmSizeRects(rects);
    // 3.
    mHasPreview = mHasNonThumPreview = true;
    // 4.
    if (mCreateFilmCrop) {
        // a.
        const std::int32_t d = mTemplateCrop->getPaperSize();
        // A missing array and an empty one count alike as nothing detected, and then the reported
        // filmSize is not converted at all.
        const bool detected = rects && rects.size() > 0;
        const std::int32_t e = detected ? convFilmSizeCapsToUIM(filmSize) : kNoFrameFilmSize;
        // b.
        std::int32_t f = d;
        // From 1600 on, the detected size counts in thumbnail mode or with mUseCapsFilmSize, and
        // finding nothing gives kNoFrameFilmSize. Otherwise the template's size d stays, even if
        // frames were found. Outside thumbnail mode the outcome is also remembered in
        // mFilmSizeWithoutCaps.
        if (v1600) {
            if (isThumbnailMode() || mUseCapsFilmSize) f = detected ? e : kNoFrameFilmSize;
            if (!isThumbnailMode()) mFilmSizeWithoutCaps = f;
        } else {
            // Older models keep the template's size when nothing was detected, where the branch
            // above may switch to kNoFrameFilmSize.
            f = detected ? e : d;
        }
        // c.
        if (ImgSrcSetting* record = currentRecord("endFilmPreview_previewInfo")) record->paperSize = f;
        mTemplateCrop->setPaperSize(f);
        // An output size chosen for the former film size is given up when the film size changes:
        // the template returns to 100 percent and no fixed size, and is then recalculated at 1200.
        // This must come before temp is read below, or the old size would still be applied to the
        // crops.
        if (f != d && mTemplateCrop->getTempOutputSize() != 0) {
            mTemplateCrop->setMagnification(100);
            mTemplateCrop->setTempOutputSize(0);
            updateCropByResolusion(1200, *mTemplateCrop);
        }
        // d.
        const cf::Array& frames = rects;
        // The frames are handed on before the crop loop below, which works on whatever mCropList
        // holds after this call.
        if (mScanMode == uim::modes::kScanFilm) {
            if (v1600)
                endFilmPlatenPreview(frames, e, f);
            else
                endFilmPlatenPreview(frames);
        } else {
            endFilmThumbnailPreview(frames);
        }
        // e.
        mEnableThumbnailBtn = mProgressStatus != -1;
        // f.
        const bool v1500 = ver(*this, &ZEZ1800_UIScannerInfo::isVer1500Later);
        const std::int32_t temp = mTemplateCrop->getTempOutputSize();
        for (const auto& crop : mCropList) {
            if (!crop) continue;
            // After a thumbnail size change each crop is recalculated from its own output size and
            // resolution; otherwise the template's values are applied to all of them. In both
            // cases the output size goes first and the resolution second.
            if (mChangeThumbnailSize) {
                if (crop->getOutputSize() != 0) updateCropByOutputSize(v1500 ? crop->getOutputSize() : 0, *crop, true);
                updateCropByResolusion(crop->getResolution(), *crop);
            } else {
                if (temp != 0) updateCropByOutputSize(temp, *crop, true);
                updateCropByResolusion(mTemplateCrop->getResolution(), *crop);
            }
            showOutline(*crop);
        }
        // g.
        const bool save = ver(*this, &ZEZ1800_UIScannerInfo::isVer1700Later) && mChangeFavoriteSetting;
        // The template and the crops get the same save flag, which is set only from 1700 on and
        // while mChangeFavoriteSetting is on.
        updateAutoToneByPreviewUpdate(*mTemplateCrop, save);
        for (const auto& crop : mCropList)
            if (crop) updateAutoToneByPreviewUpdate(*crop, save);
        // h.
        const bool noThumbnail = isThumbnailMode() && mThumbnailList.empty();
        // mHasPreview is withdrawn before the menu and the controls are refreshed, so they see the
        // final state. The message itself waits until the window has been drawn, further down.
        if (noThumbnail) mHasPreview = false;
        setMenuItem_FavoritePopupBT();
        setValueOfSelectedCrop(0);
        setFrameInImageSettings();
        updatePreviewArea();
        if (mMainWindow && mMainWindow->getWindow()) mMainWindow->getWindow()->display();
        // i.
        if (noThumbnail) showRequestMessage(kMsgNoFrame);
    }
    // 5.
    if (mCropList.empty()) mHasPreview = false;
    // Both flags are used up by one preview end. They are cleared only here because the block
    // above reads them, and also when that block was skipped.
    mCreateFilmCrop = false;
    mChangeThumbnailSize = false;
    setHiddenToolbar(mScanMode, static_cast<std::int32_t>(mCropList.size()));
    if (mMainWindow && mMainWindow->getWindow() && mMainWindow->getWindow()->contentView())
        mMainWindow->getWindow()->contentView()->setNeedsDisplay(true);
}

// ---- the auto-crop result

void ZEZ1800_ExtendMode::setAutoCropRect(ZEZ1800_PreviewInfo* model) {
    log("setAutoCropRect");
    if (!model) return;
    // 1.
    const SRectDouble R = model->getAutoCropRect();
    const SSizeDouble size{double(model->getPreviewWidth()), double(model->getPreviewHeight())};
    // 2.
    if (ver(*this, &ZEZ1800_UIScannerInfo::isVer1700Later) && !mZoomScan && !mCropList.empty() &&
        (R.width < kLeastAutoCropSide || R.height < kLeastAutoCropSide)) {
        // One short side is enough: a found area of 200 x 11 ends here, one of 12 x 12 goes on.
        // While zoomed, or with no crops in the list, even a tiny area takes the normal path.
        deleteCropByAutoCrop();
        setValueOfSelectedCrop(0);
        updatePreviewArea();
        return;
    }
    // 3.
    const auto before = getFocusCrop();
    // A crop already on screen has its auto tone updated before its frame moves; a hidden or
    // missing one gets it after being placed and shown. The flag makes sure that only one of the
    // two calls runs.
    const bool now = before && !before->isHidden();
    if (now) updateAutoToneByCropViewUpdate(*before, before.get());
    // 4.
    ZEZ1800_BaseScanMode::setAutoCropRect(size, R);
    // 5.
    if (const auto F = getFocusCrop()) {
        // The focus is asked for again because the call above may have changed it. An output size
        // of 0, or one without an entry, takes the flexible path; a known size is fitted as a
        // fixed one.
        const auto entry = F->getOutputSize() != 0 ? getOutputSizeObject(F->getOutputSize()) : nullptr;
        if (entry)
            updateCropForFixedAutoCrop(*entry, *F, true);
        else
            updateCropForFlexibleAutoCrop(*F);
        showOutline(*F);
        if (!now) updateAutoToneByCropViewUpdate(*F, F.get());
    }
    // 6.
    setValueOfSelectedCrop(0);
    updatePreviewArea();
}

// ---- the multi-crop result

void ZEZ1800_ExtendMode::setMultiCropPoints(ZEZ1800_PreviewInfo* model) {
    log("setMultiCropPoints");
    if (!model) return;
    // 1.
    if (auto image = getPreviewImage(model); image && mPreview) mPreview->setImage(image);
    // The sizes are held as double so that the divisions below keep their fractions, and both must
    // be above zero before anything is divided by them.
    const double PW = model->getPreviewWidth(), PH = model->getPreviewHeight();
    const cf::Array& M = model->getMultiCropPoints();
    // 2. A result measured against no preview cannot be placed: it is dropped whole.
    if (M && PW > 0 && PH > 0) {
        const ui::Rect view = mPreview ? mPreview->getImageViewRect() : ui::Rect();
        const double IW = view.size.width, IH = view.size.height;
        // The search reports its corners at the automatic-crop resolution, the preview may have
        // been read finer: the geometry takes them at the preview's own scale.
        const double k = multiCropToPreviewScale(mScannerInfo.get());
        const std::size_t n = std::min(M.size(), kMaxMultiCrops);
        for (std::size_t i = 0; i < n; ++i) {
            SPointDouble corners[4];
            // Fewer than four corners, or one that is not a number, make no frame.
            if (!readLocatedCorners(M.at(i), corners)) continue;
            SPointDouble p[4];
            // Corners are scaled by k and y is turned round, as it is counted from the opposite
            // edge. With k = 2 and PH = 1000, a corner at (50, 100) becomes (100, 800).
            for (int c = 0; c < 4; ++c) p[c] = {corners[c].x * k, PH - corners[c].y * k};
            // The angle is that of the edge from corner 0 to corner 1, brought into the range from
            // 0 up to but not including 360. An edge of (100, -100) gives -45 and so 315. The
            // second test is needed because a tiny negative angle plus 360 can round to exactly
            // 360.
            double angle = std::atan2(p[1].y - p[0].y, p[1].x - p[0].x) * 180 / std::numbers::pi;
            if (angle < 0) angle += 360;
            if (angle >= 360) angle -= 360;
            // Corner 3 is the origin, edge 0-1 the width and edge 3-0 the height, each converted
            // from preview pixels to view units. With PW = 1000 and IW = 500, an edge 300 long
            // becomes 150 wide.
            const SRectDouble rect{p[3].x * IW / PW, p[3].y * IH / PH,
                                   std::hypot(p[1].x - p[0].x, p[1].y - p[0].y) * IW / PW,
                                   std::hypot(p[0].x - p[3].x, p[0].y - p[3].y) * IH / PH};
            auto crop = createMultiCropWithView(rect);
            crop->setCropViewRotation(angle);
            const auto focus = getFocusCrop();
            // The settings come from the focused crop, or from the template without one. The copy
            // stands first so that the values set below are not overwritten by it.
            copyCrop(focus ? *focus : *mTemplateCrop, *crop, false);
            // A copied resolution of 1200 is cut to 600, while 300 stays 300.
            crop->setResolution(std::min(crop->getResolution(), kMultiCropMaxResolution));
            crop->setMagnification(100);
            updateCropByResetToneSetting(*crop, true);
            crop->setSelect(false);
            crop->setLineStyle(1);
            crop->setMultiCrop(true);
            // The corners are stored as the search reported them, neither scaled nor turned round;
            // p serves only to place the frame.
            crop->setMultiCropCorPoints(corners);
            updateCropFromCropRect(*crop);
        }
        remakeMultiCropButtonByPreview();
    } else if (M && M.size() > 0) {
        // The frames the user has stay as they are.
        std::fprintf(stderr, "QLUIM_10: advanced tab: multi-crop result for a preview of %g x %g dropped\n", PW, PH);
        // Leaving here skips step 3, which would otherwise hide or remove those frames. A missing
        // or empty result does not take this way out and still reaches step 3.
        return;
    }
    // 3.
    const auto pref = getPreferenceInfo();
    const bool keep = pref && pref->getCropAfterPrev() == kCropKeep;
    // The loop counts down so that erasing an entry does not shift those still to be visited. The
    // crop is held by its own shared pointer, so it stays valid through the erase.
    for (std::size_t i = mCropList.size(); i-- > 0;) {
        const auto crop = mCropList[i];
        if (!crop || crop->isMultiCrop()) continue;
        if (keep) {
            crop->setHidden(true);
        } else {
            // The view is taken down and mClickCrop let go before the entry is erased, so that
            // neither refers to a crop that has left the list.
            crop->removeCropView();
            if (mClickCrop == crop) mClickCrop.reset();
            mCropList.erase(mCropList.begin() + std::ptrdiff_t(i));
        }
    }
}
