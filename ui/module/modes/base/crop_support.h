// What the crop geometry files share: the checks that keep a bad number out of a record or an
// outline view, the fixed ratio that is really usable, and the marking of outline rectangles.
#pragma once

#include <cmath>
#include <optional>

#include "platform/ui/geometry.h"
#include "ui/controls/crop_views.h"
#include "ui/module/base/unit_helpers.h"
#include "ui/module/models/crop_info.h"

namespace uim::modes::crop {

inline bool finite(const SRectDouble& r) {
    return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.width) && std::isfinite(r.height);
}
inline bool finite(const SSizeDouble& s) { return std::isfinite(s.width) && std::isfinite(s.height); }
inline bool finite(const SPointDouble& p) { return std::isfinite(p.x) && std::isfinite(p.y); }
inline bool positive(double v) { return std::isfinite(v) && v > 0; }

inline ui::Rect toRect(const SRectDouble& r) { return ui::Rect(r.x, r.y, r.width, r.height); }
inline SRectDouble fromRect(const ui::Rect& r) { return {r.origin.x, r.origin.y, r.size.width, r.size.height}; }

// Logs a frame that was not stored because a part of it is not a finite number.
void logRefused(const char* where, const SRectDouble& r);

// A ratio with a zero, negative or non-finite side is no ratio: files and favourites can carry one.
inline bool usableRatio(const SSizeDouble& ratio) { return positive(ratio.width) && positive(ratio.height); }

// The crop's ratio in view points (kw, kh) when the crop keeps a usable one there.
struct ViewRatio {
    double kw = 1, kh = 1;
    double heightFor(double w) const { return w * kh / kw; }
    double widthFor(double h) const { return h * kw / kh; }
};
std::optional<ViewRatio> viewRatio(const ZEZ1800_CropInfo& crop);
// The same whatever the fixed-ratio flag (a fixed output size keeps the shape too).
std::optional<ViewRatio> viewRatioOfShape(const ZEZ1800_CropInfo& crop);

// Sets the outline's frame; refused (and logged) when not finite.
bool placeOutline(CropViewC1400& view, const SRectDouble& r, const char* where);
// Marks r of the view that holds the outline for redisplay.
void markInHolder(const CropViewC1400& view, const ui::Rect& r);
// Stores the record's input rectangle; refused (and logged) when not finite.
bool storeInputRect(ZEZ1800_CropInfo& crop, const SRectDouble& r, const char* where);

}  // namespace uim::modes::crop
