// Random crop-frame cases for property tests of the preview geometry.
//
// A CropCase is one preview as the base scan mode sees it: the image view's size in points (SW x SH),
// the preview in preview pixels at a platen resolution (PW x PH, shown orientation), the visible
// part (VW x VH, the whole preview unless `zoomed`) with its start point, a rotation (0 ... 3) and
// mirror flag, and one frame inside the visible part with an output size and a ratio. Sizes keep
// one scale across and upwards (the view shows the preview undistorted), ratios stay within 1 : 3
// and 3 : 1 and frames at least the least frame size, so that every case has a sound answer.
//
//   CropCaseGenerator gen(seed);
//   for (int i = 0; i < 10000; ++i) { const CropCase c = gen.next(); ... }
//
// crop(c) makes a record of the case; CropStage puts records with outline views into a holding
// view of the case's view size, as the preview's image view holds them; staged(c) gives both.
// gen.pointNear(c) gives a pointer position in or a little outside the view, for drags.
// nearRect compares rectangles within a tolerance, naming both when they differ.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <random>

#include "platform/ui/view.h"
#include "ui/controls/crop_views.h"
#include "ui/module/base/unit_helpers.h"
#include "ui/module/models/crop_info.h"

namespace uim::modes::testing {

struct CropCase {
    std::int32_t platenResolution = 600;
    SSizeDouble view{};     // SW x SH, points
    SSizeDouble preview{};  // PW x PH, preview pixels
    SSizeDouble visible{};  // VW x VH
    SPointDouble start{};   // sx, sy
    bool zoomed = false;
    std::int32_t rotation = 0;
    bool mirror = false;
    SRectDouble frame{};  // preview pixels, inside the visible part
    SSizeDouble output{};
    SSizeDouble ratio{};
    bool fixesRatio = false;
    std::int32_t outputSize = 0;  // 0 flexible, else a fixed size's number
    double leastPixels() const { return 48.0 * platenResolution / 300.0; }
    double scale() const { return view.width / visible.width; }
};

class CropCaseGenerator {
public:
    explicit CropCaseGenerator(std::uint32_t seed) : rng_(seed) {}

    // A case; with zoomed false (the default) the visible part is the whole preview.
    CropCase next(bool allowZoom = false) {
        CropCase c;
        c.platenResolution = pick({300, 600, 1200, 2400});
        const double inchW = real(1.0, 9.0), inchH = real(1.0, 12.0);
        c.rotation = static_cast<std::int32_t>(integer(0, 3));
        c.mirror = integer(0, 1) == 1;
        c.preview = {inchW * c.platenResolution, inchH * c.platenResolution};
        if (c.rotation % 2 == 1) c.preview = {c.preview.height, c.preview.width};
        c.visible = c.preview;
        c.zoomed = allowZoom && integer(0, 1) == 1;
        const double least = c.leastPixels();
        if (c.zoomed) {
            c.visible = {real(std::min(4 * least, c.preview.width), c.preview.width),
                         real(std::min(4 * least, c.preview.height), c.preview.height)};
            c.start = {real(0, c.preview.width - c.visible.width), real(0, c.preview.height - c.visible.height)};
        }
        // The view keeps the preview's shape: one scale both ways.
        const double scale = real(200, 900) / std::max(c.visible.width, c.visible.height);
        c.view = {c.visible.width * scale, c.visible.height * scale};
        const double w = real(least, c.visible.width), h = real(least, c.visible.height);
        c.frame = {real(0, c.visible.width - w), real(0, c.visible.height - h), w, h};
        const double ratio = real(1.0 / 3, 3.0);
        c.ratio = {100 * ratio, 100};
        c.fixesRatio = integer(0, 2) == 0;
        c.outputSize = integer(0, 3) == 0 ? static_cast<std::int32_t>(integer(1, 24)) : 0;
        c.output = {w * real(0.5, 2.0), h * real(0.5, 2.0)};
        return c;
    }

    // A pointer position in the view or up to a fifth of it outside.
    SPointDouble pointNear(const CropCase& c) {
        return {real(-0.2 * c.view.width, 1.2 * c.view.width), real(-0.2 * c.view.height, 1.2 * c.view.height)};
    }
    double real(double lo, double hi) { return lo < hi ? std::uniform_real_distribution<double>(lo, hi)(rng_) : lo; }
    long integer(long lo, long hi) { return std::uniform_int_distribution<long>(lo, hi)(rng_); }
    std::mt19937& engine() { return rng_; }

private:
    template <class T>
    T pick(std::initializer_list<T> values) {
        return *(values.begin() + integer(0, static_cast<long>(values.size()) - 1));
    }
    std::mt19937 rng_;
};

// A record of the case (no outline view).
inline std::shared_ptr<ZEZ1800_CropInfo> crop(const CropCase& c) {
    auto r = ZEZ1800_CropInfo::init();
    r->setPreviewViewSize(c.view);
    r->setPreviewSize_Pixel96(c.preview);
    r->setVisiblePreviewSize_Pixel96(c.visible);
    r->setPreviewStartPoint_Pixel96(c.start);
    r->setRotation(c.rotation);
    r->setMirror(c.mirror);
    r->setInputRect_Pixel96(c.frame);
    r->setOutputSize_Pixel96(c.output);
    r->setRatio(c.ratio);
    r->setFixesRatio(c.fixesRatio);
    r->setOutputSize(c.outputSize);
    return r;
}

// The preview's image view for outline views: records get outlines placed in it.
class CropStage {
public:
    explicit CropStage(const SSizeDouble& view)
        : holder_(std::make_shared<ui::View>(ui::Rect(0, 0, view.width, view.height))) {}
    const std::shared_ptr<ui::View>& holder() const { return holder_; }
    // Gives the record an outline of frame (view points) inside the holder.
    void attach(ZEZ1800_CropInfo& record, const ui::Rect& frame, bool multiCrop = false) const {
        std::shared_ptr<CropViewC1400> view =
            multiCrop ? std::make_shared<MultiCropViewC1400>(frame) : std::make_shared<CropViewC1400>(frame);
        record.setCropView(view);
        holder_->addSubview(view);
    }

private:
    std::shared_ptr<ui::View> holder_;
};

// A case with its record and a holding view of its size; the record gets an outline by attach.
struct StagedCase {
    CropCase c;
    CropStage stage;
    std::shared_ptr<ZEZ1800_CropInfo> record;
};
inline StagedCase staged(const CropCase& c) { return StagedCase{c, CropStage(c.view), crop(c)}; }

inline ::testing::AssertionResult nearRect(const SRectDouble& a, const SRectDouble& b, double tolerance) {
    if (std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance &&
        std::fabs(a.width - b.width) <= tolerance && std::fabs(a.height - b.height) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.width << ", " << a.height << ") vs ("
                                         << b.x << ", " << b.y << ", " << b.width << ", " << b.height << ")";
}
inline ::testing::AssertionResult nearRect(const ui::Rect& a, const SRectDouble& b, double tolerance) {
    return nearRect(SRectDouble{a.origin.x, a.origin.y, a.size.width, a.size.height}, b, tolerance);
}

}  // namespace uim::modes::testing
