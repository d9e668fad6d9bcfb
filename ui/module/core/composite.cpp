// Preview compositing: what the user sees is the raw preview with every crop's corrected image
// pasted at its place, rebuilt whenever the corrections change; the crops' before-adjustment
// images go into the before-adjustment preview that the graphs read. Slanted multi-crop items
// have the corner triangles of their rectangle refilled from the preview beneath.
//
// Every copy is one memcpy per row over the clipped span: a crop's rectangle may reach beyond the
// preview and its image may be smaller than the rectangle (the builders rewrite the rectangle
// before the answer comes), so each paste is clipped to the image's own size and to the buffer.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/ui/image.h"
#include "ui/module/base/preview_names.h"
#include "ui/module/core/crop_correction.h"
#include "ui/module/core/preview_info.h"
#include "ui/module/core/scan_modes.h"
#include "ui/module/core/thumbnail_images.h"

#ifdef QLUIM_DEBUG_TIFF
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>
#include <cctype>
#endif

using Model = ZEZ1800_PreviewInfo;
using namespace uim::preview;

namespace {

constexpr std::uint8_t kMaskGrey = 128;

// Pastes `image`, placed with its top left at (x, y) and cut to w x h, into `dest`.
bool pasteClipped(uim::RGBImage& dest, std::int64_t W, std::int64_t H, const uim::RGBImage& image, std::int64_t x,
                  std::int64_t y, std::int64_t w, std::int64_t h) {
    if (!image.isValid() || !dest.isValid()) return false;
    W = std::min<std::int64_t>(W, dest.width);
    H = std::min<std::int64_t>(H, dest.height);
    w = std::min<std::int64_t>(w, image.width);
    h = std::min<std::int64_t>(h, image.height);
    const std::int64_t c0 = std::max<std::int64_t>(0, -x), count = std::min(x + w, W) - std::max<std::int64_t>(x, 0);
    const std::int64_t r0 = std::max<std::int64_t>(0, -y), r1 = std::min(h, H - y);
    if (count <= 0 || r0 >= r1) return true;
    const std::size_t destStride = std::size_t(dest.width) * 3, srcStride = std::size_t(image.width) * 3;
    std::uint8_t* to =
        dest.bytes.data() + std::size_t(y + r0) * destStride + std::size_t(std::max<std::int64_t>(x, 0)) * 3;
    const std::uint8_t* from = image.bytes.data() + std::size_t(r0) * srcStride + std::size_t(c0) * 3;
    for (std::int64_t i = r0; i < r1; ++i, to += destStride, from += srcStride)
        std::memcpy(to, from, std::size_t(count) * 3);
    return true;
}

// The background of a multi-crop item: the composite under its rectangle, mid grey outside it.
struct MaskBackground {
    const uim::RGBImage& composite;
    std::int64_t x, y;  // the item's place in the composite

    // Row `row`, pixels [c0, c1) of the item, written into `out` (the item's row).
    void copy(std::uint8_t* out, std::int64_t row, std::int64_t c0, std::int64_t c1) const {
        if (c1 <= c0) return;
        const std::int64_t py = y + row;
        std::uint8_t* dst = out + c0 * 3;
        if (py < 0 || py >= composite.height) return (void)std::memset(dst, kMaskGrey, std::size_t(c1 - c0) * 3);
        const std::int64_t inside0 = std::clamp<std::int64_t>(-x, c0, c1);
        const std::int64_t inside1 = std::clamp<std::int64_t>(composite.width - x, inside0, c1);
        std::memset(dst, kMaskGrey, std::size_t(inside0 - c0) * 3);
        if (inside1 > inside0)
            std::memcpy(out + inside0 * 3,
                        composite.bytes.data() +
                            (std::size_t(py) * std::size_t(composite.width) + std::size_t(x + inside0)) * 3,
                        std::size_t(inside1 - inside0) * 3);
        std::memset(out + inside1 * 3, kMaskGrey, std::size_t(c1 - inside1) * 3);
    }
};

// One triangle: rows of the item image, its width w and height h, and the background.
struct MaskTarget {
    uim::RGBImage& image;
    const MaskBackground& background;

    std::uint8_t* row(std::int64_t r) const {
        return image.bytes.data() + std::size_t(r) * std::size_t(image.width) * 3;
    }
    // The running width in whole pixels, within 0 ... w.
    std::int64_t span(float t) const {
        if (!(t > 0)) return 0;
        return t >= float(image.width) ? image.width : static_cast<std::int64_t>(t);
    }
    void left(std::int64_t r, float t) const { background.copy(row(r), r, 0, span(t)); }
    void right(std::int64_t r, float t) const { background.copy(row(r), r, image.width - span(t), image.width); }
};

// Rows 0 ... while r < b, the first t pixels, t from a down by a / b.
void changeMaskLeftTop(const MaskTarget& m, float a, float b) {
    if (b == 0) return;
    const float step = a / b;
    float t = a;
    for (std::int64_t r = 0; float(r) < b && r < m.image.height; ++r, t -= step) m.left(r, t);
}

// Rows trunc(start) + k down to the bottom corner's row `bottom`, the first t pixels, t from 0
// up by a / b. (Counting b rows from the truncated start would leave the corner's own row
// unmasked.)
template <class Side>
void lowerTriangle(const MaskTarget& m, float start, float bottom, float a, float b, Side side) {
    if (b == 0 || !std::isfinite(start)) return;
    const float step = a / b;
    const auto first = static_cast<std::int64_t>(std::clamp(start, -1e9f, 1e9f));
    const std::int64_t k0 = std::max<std::int64_t>(0, -first);
    float t = step * float(k0);
    for (std::int64_t k = k0; float(first + k) <= bottom && first + k < m.image.height; ++k, t += step)
        side(first + k, t);
}

void changeMaskLeftBottom(const MaskTarget& m, float start, float bottom, float a, float b) {
    lowerTriangle(m, start, bottom, a, b, [&m](std::int64_t r, float t) { m.left(r, t); });
}

void changeMaskRightTop(const MaskTarget& m, float a, float b) {
    if (b == 0) return;
    const float step = a / b;
    float t = a;
    for (std::int64_t r = 0; float(r) < b && r < m.image.height; ++r, t -= step) m.right(r, t);
}

void changeMaskRightBottom(const MaskTarget& m, float start, float bottom, float a, float b) {
    lowerTriangle(m, start, bottom, a, b, [&m](std::int64_t r, float t) { m.right(r, t); });
}

}  // namespace

void Model::setPrevModeandId(std::int32_t mode, ZEZ1800_StandardMode* standard, ZEZ1800_ExtendMode* extend) {
    mMode = mode;
    mstdModeId = standard;
    mextModeId = extend;
}

void Model::setUIResetImageError(bool error) { mUIReset = error; }

// ---- one crop ----

std::int32_t Model::reMakeCropPrevAndHistData(uim::RGBImage* composite, uim::RGBImage* beforeAdjust,
                                              const ZEZ1800_CropInfo& crop, std::int32_t width, std::int32_t height) {
    // 1.
    const SRectDouble r = crop.cropCorRect();
    const uim::RGBImage* corrected = crop.getcropCorData();
    if (!(r.width > 0) || !(r.height > 0) || !corrected || !composite) return -1;
    // 2.
    if (!lockCrop()) return -1;
    // 3. and 4.
    const std::int64_t x = toInt32(r.x), y = toInt32(r.y), w = toInt32(r.width), h = toInt32(r.height);
    pasteClipped(*composite, width, height, *corrected, x, y, w, h);
    if (beforeAdjust)
        if (const uim::RGBImage* before = crop.getcropBefData())
            pasteClipped(*beforeAdjust, width, height, *before, x, y, w, h);
    // 5.
    unlockCrop();
    return 0;
}

std::int32_t Model::reMakeCropPrevData(uim::RGBImage* composite, const ZEZ1800_CropInfo& crop, std::int32_t width,
                                       std::int32_t height) {
    return reMakeCropPrevAndHistData(composite, nullptr, crop, width, height);
}

// ---- multi-crop masking ----

void Model::changeMultiCropMaskdata(ZEZ1800_CropInfo& crop, const uim::RGBImage& composite) {
    // 1.
    uim::RGBImage* image = crop.getcropCorData();
    if (!image || !image->isValid() || !composite.isValid()) return;
    // 2.
    const SRectDouble r = crop.cropCorRect();
    const MaskBackground background{composite, toInt32(r.x), toInt32(r.y)};
    const MaskTarget target{*image, background};
    // 3.
    SPointDouble p[4];
    crop.getMultiCropCorPoints(p);
    double minX = 65535, minY = 65535;
    std::size_t top = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        minX = std::min<double>(minX, toInt32(p[i].x));
        if (p[i].y < minY) {
            minY = toInt32(p[i].y);
            top = i;
        }
    }
    // 4.
    auto corner = [&](std::size_t i) {
        const SPointDouble& c = p[(top + i) % 4];
        return SPointDouble{c.x - minX, c.y - minY};
    };
    SPointDouble Pt = corner(0), Pr = corner(1), Pb = corner(2), Pl = corner(3);
    if (Pt.y == Pr.y && Pb.x > Pr.x) {
        const double formerTopY = Pt.y;
        Pt = Pr;
        Pr = Pb;
        Pb = Pl;
        Pl.y = formerTopY;
    }
    // 5. A triangle whose height is 0 has nothing to mask and is skipped.
    const auto f = [](double v) { return static_cast<float>(v); };
    if (Pt.x > 0) changeMaskLeftTop(target, f(Pt.x), f(Pl.y));
    if (Pb.x > 0) changeMaskLeftBottom(target, f(Pl.y), f(Pb.y), f(Pb.x), f(Pb.y - Pl.y));
    if (Pr.x - Pt.x > 0) changeMaskRightTop(target, f(Pr.x - Pt.x), f(Pr.y));
    if (Pr.x - Pb.x > 0) changeMaskRightBottom(target, f(Pr.y - Pt.y), f(Pb.y), f(Pr.x - Pb.x), f(Pb.y - Pr.y));
}

// ---- redraw ----

std::unique_ptr<uim::RGBImage> Model::newComposite() const {
    const uim::RGBImage* raw = getOriginalPixel24();
    if (!raw || !raw->isValid()) return nullptr;
    return std::make_unique<uim::RGBImage>(*raw);
}

namespace {

void redrawIn(ZEZ1800_BaseScanMode* mode, std::shared_ptr<ui::BitmapImageRep> rep) {
    if (mode && rep) mode->reDrawPreview(std::move(rep));
}

}  // namespace

ZEZ1800_BaseScanMode* Model::visibleMode() const {
    if (mMode == uim::kRequestBasic) return mstdModeId;
    if (mMode == uim::kRequestAdvanced) return mextModeId;
    return nullptr;
}

void Model::changeDrawPreviewArea(const uim::RGBImage& buffer) {
    if (ZEZ1800_BaseScanMode* mode = visibleMode()) redrawIn(mode, uim::bitmapOf(buffer));
}

// The composite is freed once handed over: its samples become the representation's.
void Model::redrawAndFree(std::unique_ptr<uim::RGBImage> composite) {
    ZEZ1800_BaseScanMode* mode = visibleMode();
    if (!composite || !mode || !composite->isValid()) return;
    redrawIn(mode, uim::bitmapOf(composite->width, composite->height, std::move(composite->bytes)));
}

std::shared_ptr<ui::BitmapImageRep> Model::setOriginalPreviewData() const {
    return original24 ? uim::bitmapOf(*original24) : nullptr;
}

void Model::postProgress() {
    ns::NotificationCenter::defaultCenter().post(uim::correction::kSetProcessImagePercentagePost, this);
}

// ---- updates that arrive inside a correction ----

// "crop_Imageset2" may make the scan module report an error; the message it opens runs a modal
// loop whose handlers may post another update while this thread holds the image side's locks.
bool Model::deferNested(const ns::Notification& n, void (Model::*handler)(const ns::Notification&)) {
    if (!previewLock->heldByCurrentThread() && !cropLock->heldByCurrentThread()) return false;
    std::fprintf(stderr, "QLUIM_10: \"%s\" arrived while %s is held; it runs after the update under way\n",
                 n.name.c_str(), cropLock->heldByCurrentThread() ? "cropLock" : "previewLock");
    mDeferred.push_back({n, handler});
    return true;
}

void Model::runDeferred() {
    if (mRunningDeferred || previewLock->heldByCurrentThread() || cropLock->heldByCurrentThread()) return;
    mRunningDeferred = true;
    while (!mDeferred.empty()) {
        const DeferredUpdate next = mDeferred.front();
        mDeferred.erase(mDeferred.begin());
        (this->*next.handler)(next.notification);
    }
    mRunningDeferred = false;
}

// ---- handlers ----

namespace {

void storeMode(const ns::Notification& n, std::int32_t& mode) {
    if (!n.userInfo) return;
    const cf::Value v = n.userInfo.get(kMode);
    if (v.isNumber()) mode = toInt32(v.realValue());
}

uim::CropList cropsOf(const ns::Notification& n) {
    return n.userInfo ? uim::cropListFromValue(n.userInfo.get(kCropList)) : uim::CropList{};
}

bool hasCropList(const ns::Notification& n) { return n.userInfo && n.userInfo.get(kCropList).array(); }

}  // namespace

void Model::updateFocusCrop(const ns::Notification& n) {
    if (deferNested(n, &Model::updateFocusCrop)) return;
    storeMode(n, mMode);
    const uim::CropList crops = cropsOf(n);
    if (crops.empty() || !lockPreview()) return;
    std::shared_ptr<ZEZ1800_CropInfo> crop;
    std::int32_t number = 0;
    for (std::size_t i = crops.size(); i-- > 0 && !crop;)
        if (crops[i]->isFocus()) {
            crop = crops[i];
            number = static_cast<std::int32_t>(i) + 1;
        }
    if (!crop) crop = crops.front();
    const cf::Value correct = n.userInfo.get(uim::correction::kCropCor);
    if (correct.isNumber() && correct.intValue() == 1) setCropImagedataSM(*crop, number);
    auto composite = newComposite();
    const std::int32_t W = getPreviewWidth(), H = getPreviewHeight();
    if (mPreviewMode == uim::kPreviewZoom)
        reMakeCropPrevAndHistData(composite.get(), getBeforeAdjustPixel24(), *crop, W, H);
    else
        reMakeAllCropPrevAndHistData(composite.get(), getBeforeAdjustPixel24(), crops, W, H);
    redrawAndFree(std::move(composite));
    unlockPreview();
    runDeferred();
}

void Model::updateImageSetSelected(const ns::Notification& n) {
    if (deferNested(n, &Model::updateImageSetSelected)) return;
    storeMode(n, mMode);
    const uim::CropList crops = cropsOf(n);
    if (crops.empty()) return;
    for (std::size_t i = crops.size(); i-- > 0;)
        if (crops[i]->isSelected()) {
            setCropImagedataSM(*crops[i], static_cast<std::int32_t>(i) + 1);
            postProgress();
        }
    auto composite = newComposite();
    const std::int32_t W = getPreviewWidth(), H = getPreviewHeight();
    if (mPreviewMode == uim::kPreviewZoom) {
        for (std::size_t i = crops.size(); i-- > 0;)
            if (crops[i]->isSelected())
                reMakeCropPrevAndHistData(composite.get(), getBeforeAdjustPixel24(), *crops[i], W, H);
    } else {
        reMakeAllCropPrevAndHistData(composite.get(), getBeforeAdjustPixel24(), crops, W, H);
    }
    redrawAndFree(std::move(composite));
    runDeferred();
}

void Model::updateImageSetAllSelected(const ns::Notification& n) {
    if (deferNested(n, &Model::updateImageSetAllSelected)) return;
    storeMode(n, mMode);
    const uim::CropList crops = cropsOf(n);
    if (crops.empty() || !lockPreview()) return;
    auto composite = newComposite();
    const std::int32_t W = getPreviewWidth(), H = getPreviewHeight();
    if (n.userInfo.get(uim::correction::kMultiCropMode).boolValue(false)) {
        for (std::size_t i = crops.size(); i-- > 0;) {
            ZEZ1800_CropInfo& crop = *crops[i];
            if (!crop.isMultiCrop()) continue;
            setMultiCropImagedataSM(crop);
            if (composite) changeMultiCropMaskdata(crop, *composite);
            reMakeCropPrevData(composite.get(), crop, W, H);
            postProgress();
        }
    } else {
        for (std::size_t i = crops.size(); i-- > 0;) {
            setCropImagedataSM(*crops[i], static_cast<std::int32_t>(i) + 1);
            postProgress();
        }
        reMakeAllCropPrevAndHistData(composite.get(), getBeforeAdjustPixel24(), crops, W, H);
    }
    redrawAndFree(std::move(composite));
    unlockPreview();
    runDeferred();
}

void Model::updateImageSetTemplate(const ns::Notification& n) {
    if (deferNested(n, &Model::updateImageSetTemplate)) return;
    storeMode(n, mMode);
    const auto crop =
        n.userInfo ? n.userInfo.get(uim::correction::kCropTemplate).objectAs<ZEZ1800_CropInfo>() : nullptr;
    if (!crop || !lockPreview()) return;
    setCropImagedataSM(*crop, 0);
    auto composite = newComposite();
    reMakeCropPrevAndHistData(composite.get(), getBeforeAdjustPixel24(), *crop, getPreviewWidth(), getPreviewHeight());
    redrawAndFree(std::move(composite));
    unlockPreview();
    runDeferred();
}

void Model::remakeDeleteCrop(const ns::Notification& n) {
    if (deferNested(n, &Model::remakeDeleteCrop)) return;
    storeMode(n, mMode);
    if (!hasCropList(n) || !lockPreview()) return;
    auto composite = newComposite();
    reMakeAllCropPrevAndHistData(composite.get(), getBeforeAdjustPixel24(), cropsOf(n), getPreviewWidth(),
                                 getPreviewHeight());
    redrawAndFree(std::move(composite));
    unlockPreview();
    runDeferred();
}

#ifdef QLUIM_DEBUG_TIFF
// Debugging aid only: a name of letters, digits, '-' and '_' in a folder of this user's own, made
// new for each file and never followed through a link.
std::string Model::setPreviewAllData(std::int32_t width, std::int32_t height, const uim::RGBImage& buffer,
                                     const std::string& name) const {
    if (width != buffer.width || height != buffer.height) return {};
    const auto rep = uim::bitmapOf(buffer);
    if (!rep) return {};
    std::string safe;
    for (const char c : name) safe += std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' ? c : '_';
    if (safe.empty()) safe = "preview";
    const char* tmp = std::getenv("TMPDIR");
    std::string folder = std::string(tmp && *tmp ? tmp : "/tmp") + "/qluim-preview-XXXXXX";
    if (!mkdtemp(folder.data())) return {};
    const std::string path = folder + "/" + safe + ".tif";
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return {};
    const std::vector<std::uint8_t> tiff = rep->TIFFRepresentation();
    const bool written = ::write(fd, tiff.data(), tiff.size()) == static_cast<ssize_t>(tiff.size());
    ::close(fd);
    return written ? path : std::string{};
}
#endif
