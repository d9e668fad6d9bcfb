// The preview as the data source hands it over (size, chunks, redraws), the end of a preview with
// its result class and its four variants, the thumbnail-size adjustment of the detected
// rectangles, and the end of a scan.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

#if defined(__linux__)
#include <sys/mman.h>
#endif

#include "platform/ui/image.h"
#include "ui/module/base/preview_names.h"
#include "ui/module/base/service_names.h"
#include "ui/module/core/preview_info.h"
#include "ui/module/core/scan_modes.h"
#include "ui/module/core/thumbnail_images.h"
#include "ui/module/core/user_interface_module.h"
#include "ui/module/models/preference_info.h"
#include "ui/module/models/scanner_info.h"
#include "ui/module/models/settings_value.h"
#include "ui/module/scantime/framepicker/ui_less_scan_mode.h"
#include "ui/module/scantime/scantime_windows.h"
#include "ui/module/views/interim_widgets.h"
#include "ui/module/views/main_window.h"

using Module = ZEZ1800_UserInterfaceModuleObject;
using namespace uim::names;
using uim::preview::kMax;
using uim::preview::kMin;
using uim::preview::kPoints;
using uim::preview::kX;
using uim::preview::kY;

namespace {

// An integral coordinate stays an integer in the item dictionaries.
cf::Value coordinate(double v) {
    if (std::floor(v) == v && std::fabs(v) < 9.0e15) return cf::Value(static_cast<long long>(v));
    return cf::Value(v);
}

struct Corners {
    SPointDouble p[4];
    SPointDouble min, max;
};

bool readCorners(const cf::Value& item, Corners& c) {
    if (!ZEZ1800_PreviewInfo::isMultiCropItem(item)) return false;
    const cf::Dictionary d = item.dictionary();
    const cf::Array points = d.get(kPoints).array();
    for (std::size_t i = 0; i < 4; ++i) uim::readPoint(points.at(i), c.p[i]);
    uim::readPoint(d.get(kMin), c.min);
    uim::readPoint(d.get(kMax), c.max);
    return true;
}

cf::Dictionary cornerItem(const SPointDouble (&p)[4], const SPointDouble& min, const SPointDouble& max) {
    cf::Array points;
    for (const SPointDouble& q : p) points.push_back(uim::pointDictionary(coordinate(q.x), coordinate(q.y)));
    cf::Dictionary item;
    item.set(kPoints, points);
    item.set(kMax, uim::pointDictionary(coordinate(max.x), coordinate(max.y)));
    item.set(kMin, uim::pointDictionary(coordinate(min.x), coordinate(min.y)));
    return item;
}

cf::Array copyOf(const cf::Array& items) {
    cf::Array copy;
    if (items)
        for (const cf::Value& v : items) copy.push_back(v);
    return copy;
}

// The items that are whole frames; the others are dropped before anything reads their corners.
cf::Array validFrames(const cf::Array& items) {
    if (!items) return cf::Array::null();
    cf::Array valid;
    for (const cf::Value& v : items)
        if (ZEZ1800_PreviewInfo::isMultiCropItem(v)) valid.push_back(v);
    return valid;
}

// A preview buffer of tens of megabytes is written once from start to end: in 2 MiB pages its
// first filling takes a few dozen page faults instead of thousands, and the chunks that follow
// miss the address cache a few dozen times instead of once every 4 KiB. Only a hint: where the
// system has no such pages the buffer works as before.
void fillPreviewBuffer(std::vector<std::uint8_t>& bytes, std::size_t size) {
    bytes.reserve(size);
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr std::uintptr_t kPage = 4096;
    const auto start = reinterpret_cast<std::uintptr_t>(bytes.data());
    const std::uintptr_t first = (start + kPage - 1) & ~(kPage - 1), last = (start + size) & ~(kPage - 1);
    if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#endif
    bytes.assign(size, 255);
}

// One chunk into the preview buffer, which is far larger than the caches: every line written
// would first be fetched from memory one after another, so the lines 4 KiB ahead are asked for
// while the current ones are copied. The lines asked for stay inside the buffer (`room` bytes
// from `to` on, at least `n`).
void copyChunk(std::uint8_t* to, const std::uint8_t* from, std::size_t n, std::size_t room) {
    constexpr std::size_t kBlock = 128, kAhead = 4096;
    const std::size_t ahead = room > kAhead + kBlock ? std::min(n, room - kAhead - kBlock) : 0;
    std::size_t i = 0;
    for (; i + kBlock <= ahead; i += kBlock) {
        __builtin_prefetch(to + i + kAhead, 1);
        __builtin_prefetch(to + i + kAhead + 64, 1);
        std::memcpy(to + i, from + i, kBlock);
    }
    std::memcpy(to + i, from + i, n - i);
}

}  // namespace

// ---- Size, chunks, redraw ----

// Both buffers are filled white; a size the 32-bit byte count cannot hold, or memory that cannot
// be had, makes none.
bool Module::allocatePreviewBuffers(std::int32_t width, std::int32_t height) {
    // A new size discards the previous image first, so that two images are never held at once.
    mPreviewInfo->setOriginalPixel24(nullptr);
    mPreviewInfo->setBeforeAdjustPixel24(nullptr);
    if (width <= 0 || height <= 0) return false;
    const std::size_t pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    if (pixels > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()) / 3) return false;
    const std::size_t bytes = pixels * 3;
    auto raw = std::make_unique<uim::RGBImage>();
    auto before = std::make_unique<uim::RGBImage>();
    try {
        fillPreviewBuffer(raw->bytes, bytes);
        fillPreviewBuffer(before->bytes, bytes);
    } catch (const std::bad_alloc&) {
        return false;
    }
    raw->width = before->width = width;
    raw->height = before->height = height;
    mPreviewInfo->setPreviewWidth(width);
    mPreviewInfo->setPreviewHeight(height);
    mPreviewInfo->setOriginalPixel24(std::move(raw));
    mPreviewInfo->setBeforeAdjustPixel24(std::move(before));
    return true;
}

void Module::previewIntakeRefused() {
    std::fprintf(stderr, "QLUIM_10: preview size refused or not allocated; the preview ends as failed\n");
    mPreviewIntakeFailed = true;
    mPreviewInfo->setPreviewWidth(0);
    mPreviewInfo->setPreviewHeight(0);
}

void Module::setPreviewMakeSizeMainThreadMode(std::int32_t width, std::int32_t height) {
    if (!mPreviewInfo) return;
    {
        UIM_LockGuard guard(mPrevDataLock.get());
        mPreviewIntakeFailed = false;
        mPreviewInfo->setSendDataOffset(0);
        mPreviewInfo->setdcnt(0);
        if (!allocatePreviewBuffers(width, height)) previewIntakeRefused();
    }
    if (mExtendMode) mExtendMode->setBeforeAdjustPixel24(mPreviewInfo->getBeforeAdjustPixel24());
    // The mode that owns the preview: the target of a tab change under way, else the current tab
    // (the multi-scan tab shows its before-mode's).
    const std::int32_t owner = mTabChanging ? mNextMode : mMode == 2 ? mBeforeMode : mMode;
    mPreviewInfo->setPrevModeandId(owner, mStandardMode.get(), mExtendMode.get());
}

// Each chunk goes at the receive offset and never past the buffer's end; without a buffer it is
// dropped. A chunk handed over (mPreviewMemFree) is freed in every case.
void Module::setPreviewDataMainThreadMode(std::int32_t size, void* data) {
    {
        UIM_LockGuard guard(mPrevDataLock.get());
        uim::RGBImage* raw = mPreviewInfo ? mPreviewInfo->getOriginalPixel24() : nullptr;
        if (!mPreviewIntakeFailed && raw && data && size > 0) {
            const std::uint64_t offset = mPreviewInfo->getSendDataOffset();
            const std::uint64_t total = raw->bytes.size();
            if (offset < total) {
                const std::uint64_t n = std::min<std::uint64_t>(static_cast<std::uint64_t>(size), total - offset);
                copyChunk(raw->bytes.data() + offset, static_cast<const std::uint8_t*>(data),
                          static_cast<std::size_t>(n), static_cast<std::size_t>(total - offset));
                mPreviewInfo->setSendDataOffset(offset + n);
            }
        }
    }
    if (mPreviewMemFree && data) std::free(data);
}

void Module::drawPreviewAreaMainThreadMode() {
    ZEZ1800_BaseScanMode* owner = previewOwnerMode();
    if (!owner || !mPreviewInfo || !owner->getRedrawPreview()) return;
    const uim::RGBImage* raw = mPreviewInfo->getOriginalPixel24();
    const std::int32_t w = mPreviewInfo->getPreviewWidth(), h = mPreviewInfo->getPreviewHeight();
    if (!raw || w <= 0 || h <= 0) return;
    // One copy: the representation takes the copied samples over.
    if (auto rep = uim::bitmapOf(w, h, std::vector<std::uint8_t>(raw->bytes))) owner->reDrawPreview(std::move(rep));
}

// ---- End of a preview ----

std::int32_t Module::checkPreviewResult_AutoMultiRect(const cf::Array& rects, bool cancel, bool error,
                                                      bool previewAtStart, bool thumbnailMode) {
    if (previewAtStart && error) return 3;
    if (!rects) return 2;
    if (!cancel && !error) return 0;
    if (cancel && !thumbnailMode) return 1;
    return 2;
}

void Module::endPreviewMainThreadMode(const cf::Dictionary& result) {
    const cf::Value list = result ? result.get(kAutoMultiRect) : cf::Value();
    const cf::Array rects = list.array() ? list.array() : cf::Array::null();
    const std::int32_t filmSize = uim::int32Value(result, kPreviewFilmSize).value_or(0);
    const std::int32_t posiNega = uim::int32Value(result, kPreviewFilmPosiNega).value_or(3);
    const bool cancel = uim::int32Value(result, kPreviewCancelFlag).value_or(0) != 0;
    // A preview whose image could not be taken in has failed, whatever the scan module reports.
    const bool error = uim::int32Value(result, kPreviewErrorFlag).value_or(0) != 0 || mPreviewIntakeFailed;
    const std::int32_t duplicate = uim::int32Value(result, kMC2DuplicateAuto).value_or(0);
    if (mMode == 3) {
        endPreviewUILess(rects, filmSize, posiNega, cancel, error);
        return;
    }
    ZEZ1800_BaseScanMode* mode = (mMode == 0 || (mMode == 2 && mBeforeMode == 0))
                                     ? static_cast<ZEZ1800_BaseScanMode*>(mStandardMode.get())
                                     : mExtendMode.get();
    if (mode) endPreviewOfMode(mode, rects, filmSize, cancel, error, duplicate);
}

void Module::endPreviewOfMode(ZEZ1800_BaseScanMode* M, const cf::Array& rects, std::int32_t filmSize, bool cancel,
                              bool error, std::int32_t duplicate) {
    const bool film = M->isFilmMode();
    const std::int32_t result =
        checkPreviewResult_AutoMultiRect(rects, cancel, error, M->getPreviewAtStart(), M->isThumbnailMode());
    const bool isStandard = M == mStandardMode.get();
    // 1. and 2.
    mCallBackUpToSM = true;
    if (M->getNeedScan()) {
        if (result == 0)
            startScanSound(M->getPreferenceInfo().get());
        else
            stopScanSound();
    }
    bool frame = true;
    if (result == 3) {
        // 3. The window stays usable but its state is not kept at close.
        if (mPreviewInfo) mPreviewInfo->setUIResetImageError(true);
    } else {
        // 4.
        if ((result == 1 || result == 2) && M->getNeedScan() && (isStandard || !M->getZoomScan()))
            M->setProgressStatusValue(-1);
        if (result == 2) {
            if (film)
                M->endFilmPreviewClearImage();
            else
                M->endPreviewClearImage();
            if (!cancel && error) mCallBackUpToSM = false;
        } else if (mPreviewInfo) {
            // 5.
            frame = film ? endPreviewFilmBody(M, rects, filmSize) : endPreviewPlatenBody(M, rects, duplicate);
        }
    }
    if (!frame) return;
    // 6.
    M->setEnabledMainWindow(true);
    setEnableControlMainWindow(true);
    M->updateMouseCursorRects();
}

namespace {

// retryPreview on the next turn of the run loop, if the module still exists then.
void retryPreviewSoon(std::weak_ptr<ui::WindowDelegate> weak) {
    ns::performAfterDelay(
        [weak] {
            if (auto self = weak.lock()) static_cast<Module*>(self.get())->retryPreview();
        },
        0);
}

}  // namespace

bool Module::endPreviewPlatenBody(ZEZ1800_BaseScanMode* M, const cf::Array& rects, std::int32_t duplicate) {
    const bool isStandard = M == mStandardMode.get();
    const bool thumbnail = M->isThumbnailMode();
    ZEZ1800_PreferenceInfo* preferences = thumbnailPreferences();
    // 1.
    const cf::Value first = rects.size() > 0 ? rects.at(0) : cf::Value();
    mPreviewInfo->setAutoCropInitRect(first.dictionary() ? first.dictionary() : cf::Dictionary::null());
    mPreviewInfo->setmultiCropPointArray(rects, thumbnail, duplicate,
                                         preferences ? preferences->getPlatenThumbnailSize() : 1);
    const SRectDouble autoCropRect = mPreviewInfo->getAutoCropRect();
    cf::Array points = mPreviewInfo->getMultiCropPoints();
    // 2.
    if (thumbnail) points = changePlatenThumbnailSize_MCPointArray(points);
    // 3.
    if (isStandard || !M->getZoomScan() || thumbnail)
        M->endPreview_previewInfo(mPreviewInfo.get(), autoCropRect, points);
    // 4.
    if (!isStandard && M->getOriginalScan()) {
        retryPreviewSoon(weak_from_this());
        return false;
    }
    // 5. and 6.
    if (thumbnail) {
        mPreviewInfo->createThumbnailImageDataPlaten(M->getThumbnailList(), points);
        M->setThumbnailRectFromCropCorRect();
        M->setThumbnailImage(mPreviewInfo.get());
        M->updateImageSetAllSelectByThumbnailPreview(!isStandard);
    } else if (isStandard) {
        M->updateImageSetAllSelectByPreview(false, false, true, mMode == 0);
    } else if (mPreviewInfo->getPreviewMode() == uim::kPreviewWhole) {
        M->updateImageSetAllSelectByPreview(true, M->isMultiCropMode(), true, mMode == 1);
    } else {
        M->updateFocusCropPostByPreview(true, true, true);
    }
    return true;
}

bool Module::endPreviewFilmBody(ZEZ1800_BaseScanMode* M, const cf::Array& rects, std::int32_t filmSize) {
    const bool isStandard = M == mStandardMode.get();
    const bool thumbnail = M->isThumbnailMode();
    // 1. and 2.
    const cf::Array frames =
        thumbnail ? changeFilmThumbnailSize_previewInfo(mPreviewInfo.get(), rects) : validFrames(rects);
    M->endFilmPreview_previewInfo(mPreviewInfo.get(), frames, filmSize);
    // 3.
    if (!isStandard && M->getOriginalScan()) {
        retryPreviewSoon(weak_from_this());
        return false;
    }
    // 4.
    const bool progress = M == currentMode() && frames.size() > 1;
    if (progress) {
        mProcessImageDlg = std::make_shared<ZEZ1800_ProcessImageDialog>();
        mProcessImageDlg->setDivideCount(static_cast<std::int32_t>(frames.size()));
        mProcessImageDlg->setParentWindow(mMainWindow ? mMainWindow->getWindow().get() : nullptr);
        mProcessImageDlg->showProcessImageDialog();
    }
    // 5.
    if (thumbnail) {
        mPreviewInfo->createThumbnailImageData(frames, M->getThumbnailList());
        M->setThumbnailImage(mPreviewInfo.get());
        M->updateImageSetAllSelectByThumbnailPreview(!isStandard, false);
    } else if (isStandard) {
        M->updateImageSetAllSelectByPreview(false, false, true, false);
    } else if (mPreviewInfo->getPreviewMode() == uim::kPreviewWhole) {
        M->updateImageSetAllSelectByPreview(true, false, true, false);
    } else {
        M->updateFocusCropPostByPreview(true, true, true);
    }
    if (progress) mProcessImageDlg->closeProcessImageDialog();
    return true;
}

void Module::endPreviewUILess(const cf::Array& rects, std::int32_t filmSize, std::int32_t posiNega, bool cancel,
                              bool error) {
    // 1.
    if (!rects || cancel || error || !mUILessMode || !mPreviewInfo) return;
    // 2.
    if (rects.size() == 0) {
        MES_ShowMessageMainThreadMode(kMessageNoFilmFrame);
        post(kUILessModeCancelClosePost);
        return;
    }
    // 3.
    ZEZ1800_UILessScanMode& picker = *mUILessMode;
    picker.setEnabledAllControl(false, true);
    picker.showDialog();
    const cf::Array frames = changeFilmThumbnailSize_previewInfo(mPreviewInfo.get(), rects);
    picker.createThumbnail(mPreviewInfo.get(), frames, filmSize, posiNega);
    // Frames the picker cannot place (no preview size, no usable corners) are no frames.
    if (picker.getThumbnailCount() == 0) {
        picker.setEnabledAllControl(true, true);
        picker.closeDialog();
        MES_ShowMessageMainThreadMode(kMessageNoFilmFrame);
        post(kUILessModeCancelClosePost);
        return;
    }
    const auto& info = picker.getScannerInfo();
    const bool progress = info && info->isVer1600Later() && frames.size() > 1;
    if (progress) {
        mProcessImageDlg = std::make_shared<ZEZ1800_ProcessImageDialog>();
        mProcessImageDlg->setDivideCount(static_cast<std::int32_t>(frames.size()));
        mProcessImageDlg->setParentWindow(picker.getWindow().get());
        mProcessImageDlg->showProcessImageDialog();
    }
    mPreviewInfo->createThumbnailImageData(frames, picker.getThumbnailList());
    picker.setThumbnailImage(mPreviewInfo.get());
    if (progress) mProcessImageDlg->closeProcessImageDialog();
    picker.setEnabledAllControl(true, true);
}

void Module::retryPreview() {
    if (!mExtendMode) return;
    mExtendMode->setDoublePreview(true);
    mExtendMode->updateImageSetEndPreview();
}

void Module::setEnableControlMainWindow(bool enabled) {
    switch (mMode) {
    case 0: {
        ZEZ1800_StandardMode* m = mStandardMode.get();
        if (!m) return;
        if (m->getNeedScan()) {
            m->setEnabledAllControl(enabled);
            m->setEnabledToolTips();
        }
        if (m->getChangeThumbnailMode()) {
            m->setChangeThumbnailMode(false);
            m->setEnabledMainWindow(true);
        }
        break;
    }
    case 1: {
        ZEZ1800_ExtendMode* m = mExtendMode.get();
        if (!m) return;
        if (m->getNeedScan() || m->getDoublePreview()) {
            m->setEnabledAllControl(enabled);
            m->setEnabledToolTips();
            m->setDoublePreview(false);
        } else {
            m->setValueOfSelectedCrop(0);
        }
        if (m->getChangeThumbnailMode()) {
            m->setChangeThumbnailMode(false);
            m->setEnabledMainWindow(true);
            m->setValueOfSelectedCrop(0);
        }
        break;
    }
    case 2: {
        ZEZ1800_MultiScanMode* m = mMultiMode.get();
        if (!m) return;
        if (m->getShowResult()) {
            const bool cancelled = mStandardMode && mStandardMode->getProgressStatus() == -1;
            if (!cancelled || m->getResultShowStatus()) return;
        }
        m->setEnabledAllControl(enabled);
        m->setEnabledToolTips();
        break;
    }
    default: break;
    }
}

// ---- Thumbnail sizes ----

ZEZ1800_PreferenceInfo* Module::thumbnailPreferences() const {
    if (mExtendMode && mExtendMode->getPreferenceInfo()) return mExtendMode->getPreferenceInfo().get();
    return mPreferenceInfo.get();
}

// Each item's box grows (size 0) or shrinks about its centre; the corners keep their order.
cf::Array Module::changePlatenThumbnailSize_MCPointArray(const cf::Array& items) const {
    const ZEZ1800_PreferenceInfo* preferences = thumbnailPreferences();
    const std::int32_t size = preferences ? preferences->getPlatenThumbnailSize() : 1;
    if (size == 1 || !items) return copyOf(items);
    const double f = size == 0 ? 1.05 : 0.95;
    cf::Array out;
    for (const cf::Value& item : items) {
        Corners c;
        if (!readCorners(item, c)) {
            out.push_back(item);
            continue;
        }
        // Left, top, right and bottom corner in cyclic order from the one at the box's left.
        int o = 1;
        if (c.p[0].x == c.min.x && c.p[1].y == c.min.y)
            o = 0;
        else if (c.p[3].x == c.min.x && c.p[0].y == c.min.y)
            o = 3;
        else if (c.p[2].x == c.min.x && c.p[3].y == c.min.y)
            o = 2;
        const int L = o, T = (o + 1) % 4, R = (o + 2) % 4, B = (o + 3) % 4;
        const double x0 = c.p[L].x, y0 = c.p[T].y;
        const double w = c.p[R].x - x0, h = c.p[B].y - y0;
        // A box without area cannot be scaled (the mapping divides by its sides).
        if (!(w > 0) || !(h > 0)) {
            out.push_back(item);
            continue;
        }
        const double w2 = w * f, h2 = h * f;
        const double x02 = x0 - (w * f - w) / 2, y02 = y0 - (h * f - h) / 2;
        SPointDouble p[4];
        for (int i = 0; i < 4; ++i)
            p[i] = {std::round(x02 + (c.p[i].x - x0) * w2 / w), std::round(y02 + (c.p[i].y - y0) * h2 / h)};
        p[L].x = std::round(x02);
        p[T].y = std::round(y02);
        p[R].x = std::round(x02 + w2);
        p[B].y = std::round(y02 + h2);
        SPointDouble mn = p[0], mx = p[0];
        for (const SPointDouble& q : p) {
            mn = {std::min(mn.x, q.x), std::min(mn.y, q.y)};
            mx = {std::max(mx.x, q.x), std::max(mx.y, q.y)};
        }
        out.push_back(cornerItem(p, mn, mx));
    }
    return out;
}

// Each frame gains (size 0) or loses a whole-pixel margin on every side, kept inside the preview.
cf::Array Module::changeFilmThumbnailSize_previewInfo(const ZEZ1800_PreviewInfo* model, const cf::Array& frames) const {
    const cf::Array valid = validFrames(frames);
    std::int32_t size = 1;
    if (mMode == 3) {
        const auto& preferences = mUILessMode ? mUILessMode->getPreferenceInfo() : nullptr;
        if (preferences && preferences->getSmallThumbanilWhenUIOff()) size = 2;
    } else if (const ZEZ1800_PreferenceInfo* preferences = thumbnailPreferences()) {
        size = preferences->getFilmThumbnailSize();
    }
    if (size == 1 || !valid || !model) return valid;
    const double f = size == 0 ? 1.05 : 0.95;
    const double W = model->getPreviewWidth(), H = model->getPreviewHeight();
    cf::Array out;
    for (const cf::Value& item : valid) {
        Corners c;
        readCorners(item, c);
        const std::int64_t dx = static_cast<std::int64_t>(c.p[1].x - c.p[0].x);
        const std::int64_t dy = static_cast<std::int64_t>(c.p[3].y - c.p[0].y);
        const double mx = static_cast<double>((static_cast<std::int64_t>(std::floor(dx * f)) - dx) / 2);
        const double my = static_cast<double>((static_cast<std::int64_t>(std::floor(dy * f)) - dy) / 2);
        SPointDouble p[4] = {{std::max(c.p[0].x - mx, 0.0), std::max(c.p[0].y - my, 0.0)},
                             {std::min(c.p[1].x + mx, W), std::max(c.p[1].y - my, 0.0)},
                             {std::min(c.p[2].x + mx, W), std::min(c.p[2].y + my, H)},
                             {std::max(c.p[3].x - mx, 0.0), std::min(c.p[3].y + my, H)}};
        out.push_back(cornerItem(p, p[0], p[2]));
    }
    return out;
}

// ---- End of a scan ----

void Module::endScanMainThreadMode() {
    UIM_LockGuard guard(mEndScanLock.get());
    switch (mMode) {
    case 0:
        if (!mStandardMode) return;
        if (mStandardMode->getProgressStatus() == -1)
            stopScanSound();
        else
            startScanSound(mStandardMode->getPreferenceInfo().get());
        break;
    case 1:
        if (!mExtendMode) return;
        mExtendMode->endScan();
        if (mExtendMode->getProgressStatus() == -1)
            stopScanSound();
        else
            startScanSound(mExtendMode->getPreferenceInfo().get());
        break;
    default: startScanSound(mMultiMode ? mMultiMode->getPreferenceInfo().get() : nullptr); break;
    }
}
