// ZEZ1800_ColorPatternDialog: the sample images. The base image is taken from the focus crop,
// reduced to at most 100 points on its long side, then each sample gets its own balance applied
// to a copy, by the plug-ins or by the scan module.
#include <cstring>

#include "platform/ns/notification_center.h"
#include "scan_module/session/sm_commands.h"
#include "ui/module/adjust/colourpattern/color_pattern_dialog.h"
#include "ui/module/adjust/colourpattern/pattern_images.h"
#include "ui/module/base/preview_names.h"
#include "ui/module/core/crop_correction.h"
#include "ui/module/models/plugin_clients.h"

using namespace colourpattern;

namespace {

// Buffers travel as pointer values with their byte sizes, which the scan module checks.
cf::Value pixelsOf(std::uint8_t* bytes, std::size_t size) { return cf::Value::pointer(bytes, size); }

bool isNeutral(const ColorBalanceValues& v) { return v.cyanRed == 0 && v.magentaGreen == 0 && v.yellowBlue == 0; }

std::shared_ptr<ui::BitmapImageRep> bitmapOf(const uim::RGBImage& base) {
    auto rep = std::make_shared<ui::BitmapImageRep>(base.width, base.height, 8, 3, false, base.width * 3);
    if (rep->pixelsWide() != base.width || rep->byteCount() != base.bytes.size()) return nullptr;
    return rep;
}

}  // namespace

PlugInInfoPtr ZEZ1800_ColorPatternDialog::loadPlugIn(const char* entry) const {
    if (!mPluginInfoDic || !mPlugInLoader) return nullptr;
    const cf::Value e = mPluginInfoDic.get(entry);
    if (e.isNull()) return nullptr;
    return mPlugInLoader(e);
}

std::unique_ptr<uim::RGBImage> ZEZ1800_ColorPatternDialog::getBaseImageBuffer() {
    if (!mFocusCrop) return nullptr;
    mFocusCrop->getcropCorRect(&mBaseCropCorRect);
    mBaseRectSaved = true;
    std::unique_ptr<uim::RGBImage> base;
    if (!isNeutral(mBaseColorBalance)) {
        // The samples show their own balance, not the crop's on top of it: the image without it.
        cf::Dictionary d;
        d.set(uim::preview::kMode, 0);
        d.set(uim::correction::kThumbnailMode, mThumbnailMode);
        if (mScanMode == 1) d.set(uim::correction::kPlatenThumbnailMode, true);
        if (mThumbnailMode && mFocusThumbnail) {
            d.set(uim::correction::kImageSetTarget, cf::Value::object(mFocusThumbnail));
        } else {
            d.set(uim::correction::kImageSetTarget, cf::Value::object(mFocusCrop));
        }
        ns::NotificationCenter::defaultCenter().post(uim::preview::kUpdateImageSetHSLPost, this, d);
        base = baseImage(mBaseCropCorRect, mFocusCrop->getCropHSLData());
    } else {
        base = baseImage(mBaseCropCorRect, mFocusCrop->getcropCorData());
    }
    mFocusCrop->releaseCropHSLData();
    return base;
}

std::unique_ptr<uim::RGBImage> ZEZ1800_ColorPatternDialog::resizeBaseImageBuffer(std::unique_ptr<uim::RGBImage> base) {
    const PixelSize t = reducedSize(base->width, base->height);
    if (t.width == base->width && t.height == base->height) return base;
    PlugInInfoPtr zoom = loadPlugIn(kPlugInZOOM);
    if (!zoom) return base;
    UIM_ResizeHandle* handle = nullptr;
    if (UIM_resize_Initialize(&handle, zoom.get(), t.width, t.height, base->width, base->height, 3, 8) != 0 ||
        !handle) {
        UIM_resize_Terminate(&handle);
        return base;
    }
    auto out = std::make_unique<uim::RGBImage>(t.width, t.height);
    const std::size_t inRow = static_cast<std::size_t>(base->width) * 3;
    const std::size_t outRow = static_cast<std::size_t>(t.width) * 3;
    std::int32_t written = 0;
    // Lines beyond the output's height have nowhere to go; the stage is drained all the same.
    std::vector<std::uint8_t> spill(outRow);
    for (std::int32_t y = 0; y < base->height; ++y) {
        UIM_resize_Set_line(handle, base->bytes.data() + y * inRow);
        while (true) {
            std::uint8_t* to =
                written < t.height ? out->bytes.data() + static_cast<std::size_t>(written) * outRow : spill.data();
            if (!UIM_resize_Get_line(handle, to)) break;
            if (written < t.height) ++written;
        }
    }
    UIM_resize_Terminate(&handle);
    return out;
}

std::unique_ptr<uim::RGBImage> ZEZ1800_ColorPatternDialog::resizeBaseImageCallSM_Buffer(
    std::unique_ptr<uim::RGBImage> base) {
    const PixelSize t = reducedSize(base->width, base->height);
    if (t.width == base->width && t.height == base->height) return base;
    auto out = std::make_unique<uim::RGBImage>(t.width, t.height);
    {
        cf::Dictionary d;
        d.set(sm::kSrcWidth, base->width);
        d.set(sm::kSrcHeight, base->height);
        d.set(sm::kDstWidth, t.width);
        d.set(sm::kDstHeight, t.height);
        d.set(sm::kSrcBitmap, pixelsOf(base->bytes.data(), base->bytes.size()));
        d.set(sm::kDstBitmap, pixelsOf(out->bytes.data(), out->bytes.size()));
        ns::NotificationCenter::defaultCenter().post(sm::kResizeBitmap, requestObject(), d);
    }
    return out;
}

void ZEZ1800_ColorPatternDialog::giveImage(ZEZ1800_ColorPatternInfo& info, std::shared_ptr<ui::BitmapImageRep> bitmap) {
    bitmap->recache();
    std::shared_ptr<ui::Image> image = ui::Image::withRep(std::move(bitmap));
    const std::int32_t rotation = mFocusCrop ? rotationDegrees(mFocusCrop->getRotation()) : 0;
    info.setImage(std::move(image), rotation, mFocusCrop && mFocusCrop->getMirror());
}

void ZEZ1800_ColorPatternDialog::makeImage_HSL(const PlugInInfo* plugin, const ColorBalanceValues& v,
                                               ui::BitmapImageRep& bitmap) {
    UIM_HSLHandle* handle = nullptr;
    if (UIM_pHSL_Initialize(plugin, &handle, bitmap.pixelsWide(), bitmap.pixelsHigh(), v.cyanRed, v.magentaGreen,
                            v.yellowBlue, 0, 3, 8) != 0 ||
        !handle) {
        UIM_pHSL_Terminate(&handle);
        return;
    }
    UIM_pHSL_Set_and_Get_line(handle, bitmap.bitmapData());
    UIM_pHSL_Terminate(&handle);
}

void ZEZ1800_ColorPatternDialog::createThumbnailImages() {
    std::unique_ptr<uim::RGBImage> base = getBaseImageBuffer();
    if (!base) return;
    base = resizeBaseImageBuffer(std::move(base));
    PlugInInfoPtr hsl = loadPlugIn(kPlugInHSL);
    if (!hsl) return;
    for (const auto& info : mPatternList) {
        std::shared_ptr<ui::BitmapImageRep> bitmap = bitmapOf(*base);
        if (!bitmap) return;
        std::memcpy(bitmap->bitmapData(), base->bytes.data(), base->bytes.size());
        makeImage_HSL(hsl.get(), info->colorBalance(), *bitmap);
        giveImage(*info, std::move(bitmap));
    }
}

void ZEZ1800_ColorPatternDialog::makeHSLImageCallSM_ColorBalance(const ColorBalanceValues& v, uim::RGBImage& base,
                                                                 ui::BitmapImageRep& bitmap) {
    if (isNeutral(v)) {
        std::memcpy(bitmap.bitmapData(), base.bytes.data(), base.bytes.size());
        return;
    }
    // The scan module writes every byte of the destination; zeros stand where it does not.
    cf::Dictionary d;
    d.set(sm::kSrcWidth, base.width);
    d.set(sm::kSrcHeight, base.height);
    d.set(sm::kSrcBitmap, pixelsOf(base.bytes.data(), base.bytes.size()));
    d.set(sm::kDstBitmap, pixelsOf(bitmap.bitmapData(), bitmap.byteCount()));
    d.set(sm::kCyanRed, v.cyanRed);
    d.set(sm::kMagentaGreen, v.magentaGreen);
    d.set(sm::kYellowBlue, v.yellowBlue);
    d.set(sm::kSaturation, 0);
    ns::NotificationCenter::defaultCenter().post(sm::kExecuteHSL, requestObject(), d);
}

void ZEZ1800_ColorPatternDialog::createThumbnailImagesCallSM() {
    std::unique_ptr<uim::RGBImage> base = getBaseImageBuffer();
    if (!base) return;
    // Without the module the requests reach nobody: the samples stay blank.
    const bool answered = mUIMObject != nullptr;
    if (answered) {
        base = resizeBaseImageCallSM_Buffer(std::move(base));
    } else {
        const PixelSize t = reducedSize(base->width, base->height);
        base = std::make_unique<uim::RGBImage>(t.width, t.height);
    }
    for (const auto& info : mPatternList) {
        std::shared_ptr<ui::BitmapImageRep> bitmap = bitmapOf(*base);
        if (!bitmap) return;
        if (answered) makeHSLImageCallSM_ColorBalance(info->colorBalance(), *base, *bitmap);
        giveImage(*info, std::move(bitmap));
    }
}
