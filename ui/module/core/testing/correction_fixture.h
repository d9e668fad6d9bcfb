// The preview model with a raw preview, its basic and advanced tabs and the fake scan module that
// answers its corrections: what the correction and compositing tests share.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "platform/ui/image.h"
#include "ui/module/base/preview_names.h"
#include "ui/module/core/crop_correction.h"
#include "ui/module/core/preview_info.h"
#include "ui/module/core/scan_modes.h"
#include "ui/module/core/testing/fake_scan_module.h"
#include "ui/module/models/preference_info.h"
#include "ui/module/models/scanner_info.h"
#include "ui/module/modes/base/testing/call_record.h"

namespace uim::testing {

using Rgb = FakeScanModule::Rgb;

// The raw preview's pixel (x, y): distinct from every colour the fake answers.
inline Rgb rawPixel(std::int64_t x, std::int64_t y) {
    return {static_cast<std::uint8_t>(x % 251), static_cast<std::uint8_t>(y % 241), 250};
}

inline Rgb pixelOf(const RGBImage& image, std::int64_t x, std::int64_t y) {
    const std::size_t i = (std::size_t(y) * std::size_t(image.width) + std::size_t(x)) * 3;
    return {image.bytes[i], image.bytes[i + 1], image.bytes[i + 2]};
}

inline std::unique_ptr<RGBImage> solidImage(std::int32_t w, std::int32_t h, Rgb c) {
    auto image = std::make_unique<RGBImage>(w, h);
    for (std::size_t i = 0; i < image->bytes.size(); i += 3) std::copy(c.begin(), c.end(), image->bytes.begin() + i);
    return image;
}

class CorrectionFixture : public ::testing::Test {
protected:
    static constexpr std::int32_t W = 200, H = 150;

    void SetUp() override {
        cf::Dictionary d;
        d.set("ThresholdValue", 140);
        info = std::make_shared<ZEZ1800_UIScannerInfo>(d);
        info->setPlatenPreviewResolution(75);
        model.setScannerInfo(info);
        model.setPlatenResolution(75);
        model.setUIMObject(&module);
        pref->setMonitorGamma(1.8);
        pref->setTempPath("/tmp/");
        for (ZEZ1800_BaseScanMode* m :
             {static_cast<ZEZ1800_BaseScanMode*>(&basic), static_cast<ZEZ1800_BaseScanMode*>(&ext)}) {
            m->mPreferenceInfo = pref;
            m->setScannerInfo(info);
            m->mColorMode = 3;
        }
        model.setPrevModeandId(kRequestBasic, &basic, &ext);
        setPreview(W, H);
    }

    // A raw preview of w x h (rawPixel) and a white before-adjustment preview.
    void setPreview(std::int32_t w, std::int32_t h) {
        model.setPreviewWidth(w);
        model.setPreviewHeight(h);
        auto raw = std::make_unique<RGBImage>(w, h);
        for (std::int32_t y = 0; y < h; ++y)
            for (std::int32_t x = 0; x < w; ++x) {
                const Rgb c = rawPixel(x, y);
                std::copy(c.begin(), c.end(),
                          raw->bytes.begin() + (std::size_t(y) * std::size_t(w) + std::size_t(x)) * 3);
            }
        model.setOriginalPixel24(std::move(raw));
        auto white = std::make_unique<RGBImage>(w, h);
        std::fill(white->bytes.begin(), white->bytes.end(), 255);
        model.setBeforeAdjustPixel24(std::move(white));
    }

    // A crop whose corrected-image rectangle comes out as (x, y, w, h) in preview pixels: its input
    // lies on a visible area of the preview's own size (rotation 0 counts y from the bottom).
    std::shared_ptr<ZEZ1800_CropInfo> placedCrop(double x, double y, double w, double h) {
        auto c = ZEZ1800_CropInfo::init();
        c->setInputRect_Pixel96({x, model.getPreviewHeight() - y - h, w, h});
        c->setVisiblePreviewSize_Pixel96({double(model.getPreviewWidth()), double(model.getPreviewHeight())});
        c->setPreviewSize_Pixel96({double(model.getPreviewWidth()), double(model.getPreviewHeight())});
        c->setResolution(75);
        c->setThreshold(128);
        return c;
    }

    void post(const char* name, const cf::Dictionary& userInfo) {
        ns::NotificationCenter::defaultCenter().post(name, nullptr, userInfo);
    }
    cf::Dictionary listInfo(const CropList& crops, std::int32_t mode = kRequestBasic) {
        cf::Dictionary d;
        d.set(preview::kMode, mode);
        d.set(preview::kCropList, cropListValue(crops));
        return d;
    }

    // The last composite the basic tab was given, as an image.
    RGBImage shown(const ZEZ1800_BaseScanMode& mode) const {
        RGBImage out;
        const auto rep = lastPreviewRep(mode);
        if (!rep) return out;
        out = RGBImage(rep->pixelsWide(), rep->pixelsHigh());
        std::copy_n(rep->bitmapData(), out.bytes.size(), out.bytes.begin());
        return out;
    }
    RGBImage shown() const { return shown(basic); }
    static long redraws(const ZEZ1800_BaseScanMode& mode) {
        return std::count(recordedCalls(mode).begin(), recordedCalls(mode).end(), "reDrawPreview");
    }

    int module = 0;
    std::shared_ptr<ZEZ1800_UIScannerInfo> info;
    std::shared_ptr<ZEZ1800_PreferenceInfo> pref = std::make_shared<ZEZ1800_PreferenceInfo>();
    ZEZ1800_StandardMode basic;
    ZEZ1800_ExtendMode ext;
    ZEZ1800_PreviewInfo model;
    FakeScanModule scanModule{&module};
};

}  // namespace uim::testing
