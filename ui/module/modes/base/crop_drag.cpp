// The arithmetic of the crop tool's gestures on an outline view: drawing a new frame, moving and
// resizing one (the view's bounds, the least size, a fixed ratio), and the frame's form at the
// release. Moving and resizing start from the rectangle saved at the press, so that the result
// depends only on the press point and the current point, never on the path of the drag.
#include <algorithm>
#include <cmath>

#include "ui/module/modes/base/base_scan_mode.h"
#include "ui/module/modes/base/crop_support.h"

using namespace uim::modes::crop;

namespace {

// Resize edges.
constexpr std::int32_t kTop = 1, kBottom = 2, kLeft = 4, kRight = 8;

struct Rect {
    double x, y, w, h;
};

// The least frame in view points, across and upwards.
struct Least {
    double w, h;
};

Least leastInView(const ZEZ1800_BaseScanMode& mode, const ZEZ1800_CropInfo& crop) {
    const double m = mode.getMinimumCropPixels();
    const SSizeDouble S = crop.getPreviewViewSize(), V = crop.getVisiblePreviewSize_Pixel96();
    // Without a visible preview no frame can be stored: nothing to hold the least size to.
    if (!positive(V.width) || !positive(V.height)) return {0, 0};
    return {m * S.width / V.width, m * S.height / V.height};
}

Rect savedRect(const ZEZ1800_CropInfo& crop) {
    const SRectDouble r = crop.getSaveRect();
    return {r.x, r.y, r.width, r.height};
}

// Moves or resizes the outline to r, marking the old and the new frame in the holding view only.
bool redisplayAt(CropViewC1400& view, const Rect& r, const char* where) {
    const ui::Rect old = view.frame();
    if (!placeOutline(view, {r.x, r.y, r.w, r.h}, where)) return false;
    markInHolder(view, old);
    markInHolder(view, view.frame());
    return true;
}

// The rectangle a resize may give, without a fixed ratio.
Rect freeResize(const Rect& R, std::int32_t edges, double dx, double dy, const SSizeDouble& S, const Least& least) {
    const double right = R.x + R.w, top = R.y + R.h;
    Rect r{R.x, R.y, R.w, (edges & kTop) ? R.h + dy : R.h};
    if (edges & kBottom) r.y = R.y + dy, r.h -= dy;
    if (edges & kLeft) r.x = R.x + dx, r.w = R.w - dx;
    if (edges & kRight) r.w += dx;
    if (r.w > S.width) r.w = S.width, r.x = 0;
    if (r.h > S.height) r.h = S.height, r.y = 0;
    if (r.x + r.w > S.width) r.w = S.width - r.x;
    if (r.x < 0) r.w = right, r.x = 0;
    if (r.y + r.h > S.height) r.h = S.height - r.y;
    if (r.y < 0) r.h = top, r.y = 0;
    if (r.w < least.w) {
        r.w = least.w;
        if (edges & kLeft) r.x = right - least.w;
    }
    if (r.h < least.h) {
        r.h = least.h;
        if (edges & kBottom) r.y = top - least.h;
    }
    return r;
}

// The rectangle a resize may give with the ratio k, by the first rule that matches the edges.
Rect ratioResize(const Rect& R, std::int32_t edges, double dx, double dy, const SSizeDouble& S, const Least& least,
                 const ViewRatio& k) {
    const double right = R.x + R.w, top = R.y + R.h;
    double w = R.w, h = R.h;
    if ((edges & kLeft) && (edges & kTop)) {
        w = R.x + dx < 0 ? right : R.w - dx;
        h = k.heightFor(std::max(w, least.w));
        if (R.y + h > S.height) h = S.height - R.y;
        h = std::max(h, least.h);
        w = k.widthFor(h);
        return {right - w, R.y, w, h};
    }
    if (edges & kLeft) {
        w = R.x + dx < 0 ? right : R.w - dx;
        h = k.heightFor(std::max(w, least.w));
        double y = top - h;
        if (y < 0) h = top, y = 0;
        h = std::max(h, least.h);
        w = k.widthFor(h);
        return {right - w, y, w, h};
    }
    if (edges & kTop) {
        h = std::max(std::min(R.h + dy, S.height - R.y), least.h);
        w = k.widthFor(h);
        if (R.x + w > S.width) w = S.width - R.x;
        w = std::max(w, least.w);
        return {R.x, R.y, w, k.heightFor(w)};
    }
    if (edges & kRight) {
        w = R.w + dx;
        if (R.x + w > S.width) w = S.width - R.x;
        h = k.heightFor(std::max(w, least.w));
        double y = R.y - (h - R.h);
        if (y < 0) h = top, y = 0;
        w = k.widthFor(std::max(h, least.h));
        return {R.x, y, w, h};
    }
    if (edges & kBottom) {
        h = std::max(R.y + dy < 0 ? top : R.h - dy, least.h);
        w = k.widthFor(h);
        if (R.x + w > S.width) w = S.width - R.x;
        w = std::max(w, least.w);
        h = k.heightFor(w);
        return {R.x, R.y - (h - R.h), w, h};
    }
    return R;
}

}  // namespace

// ---- drawing a new frame

void ZEZ1800_BaseScanMode::mouseDragForCreateCrop(ZEZ1800_CropInfo& crop, const SPointDouble& a,
                                                  const SPointDouble& b) const {
    const std::shared_ptr<CropViewC1400>& view = crop.getCropView();
    if (!view) return;
    const SSizeDouble S = crop.getPreviewViewSize();
    const ui::Rect F = view->frame();
    const double dx = b.x - a.x, dy = b.y - a.y;
    Rect r{};
    std::int32_t edges = 0;
    if (dx >= 0)
        r.x = a.x, r.w = dx, edges = kRight;
    else
        r.x = b.x, r.w = -dx, edges = kLeft;
    if (dy < 0)
        r.y = b.y, r.h = -dy, edges |= kBottom;
    else
        r.y = a.y, r.h = dy, edges |= kTop;
    crop.setResizeMode(edges);
    // Past the left or bottom border the frame keeps the far edge it had.
    if (r.x + r.w > S.width) r.w = S.width - r.x;
    if (r.x < 0) r.w = F.maxX(), r.x = 0;
    if (r.y + r.h > S.height) r.h = S.height - r.y;
    if (r.y < 0) r.h = F.maxY(), r.y = 0;
    if (const auto k = viewRatio(crop)) {
        r.h = k->heightFor(r.w);
        const double t = dy < 0 ? a.y - r.h : a.y;
        if (t + r.h > S.height) r.h = S.height - t;
        if (t < 0) r.h = F.maxY();
        r.w = k->widthFor(r.h);
        r.x = dx < 0 ? a.x - r.w : a.x;
        if (r.x + r.w > S.width) r.w = S.width - r.x;
        if (r.x < 0) r.w = F.maxX(), r.x = 0;
        r.h = k->heightFor(r.w);
        r.y = dy < 0 ? a.y - r.h : a.y;
    }
    if (!redisplayAt(*view, r, "mouseDragForCreateCrop")) return;
    crop.saveRect();
    updateCropFromCropRect(crop);
}

// ---- moving

SPointDouble ZEZ1800_BaseScanMode::checkMouseDragForMoveCrop(const ZEZ1800_CropInfo& crop, const SPointDouble& a,
                                                             const SPointDouble& c) const {
    const SSizeDouble S = crop.getPreviewViewSize();
    const Rect R = savedRect(crop);
    double x = R.x + (c.x - a.x);
    if (x + R.w > S.width) x = S.width - R.w;
    x = std::max(x, 0.0);  // a frame wider than the view is held at the left border
    double y = R.y + (c.y - a.y);
    if (y + R.h > S.height) y = S.height - R.h;
    y = std::max(y, 0.0);
    return {a.x + x - R.x, a.y + y - R.y};
}

void ZEZ1800_BaseScanMode::mouseDragForMoveCrop(ZEZ1800_CropInfo& crop, const SPointDouble& a,
                                                const SPointDouble& c) const {
    const std::shared_ptr<CropViewC1400>& view = crop.getCropView();
    if (!view) return;
    const Rect R = savedRect(crop);
    if (!redisplayAt(*view, {R.x + (c.x - a.x), R.y + (c.y - a.y), R.w, R.h}, "mouseDragForMoveCrop")) return;
    updateCropFromCropRectKeepingSize(crop);
}

// ---- resizing

SPointDouble ZEZ1800_BaseScanMode::checkMouseDragForResizeCrop(const ZEZ1800_CropInfo& crop, const SPointDouble& a,
                                                               const SPointDouble& c) const {
    const SSizeDouble S = crop.getPreviewViewSize();
    const Rect R = savedRect(crop);
    const std::int32_t edges = crop.getResizeMode();
    const double dx = c.x - a.x, dy = c.y - a.y;
    const Least least = leastInView(*this, crop);
    const auto k = viewRatio(crop);
    const Rect r = k ? ratioResize(R, edges, dx, dy, S, least, *k) : freeResize(R, edges, dx, dy, S, least);
    SPointDouble p = c;
    if (edges & kTop) p.y = a.y + (r.y + r.h - (R.y + R.h));
    if (edges & kBottom) p.y = a.y + (r.y - R.y);
    if (edges & kLeft) p.x = a.x + (r.x - R.x);
    if (edges & kRight) p.x = a.x + (r.x + r.w - (R.x + R.w));
    return p;
}

void ZEZ1800_BaseScanMode::mouseDragForResizeCrop(ZEZ1800_CropInfo& crop, const SPointDouble& a,
                                                  const SPointDouble& c) const {
    const std::shared_ptr<CropViewC1400>& view = crop.getCropView();
    if (!view) return;
    Rect r = savedRect(crop);
    const std::int32_t edges = crop.getResizeMode();
    const double dx = c.x - a.x, dy = c.y - a.y;
    if (const auto k = viewRatio(crop)) {
        if ((edges & kLeft) && (edges & kTop)) {
            r.x += dx, r.w -= dx, r.h = k->heightFor(r.w);  // the bottom edge stays
        } else if (edges & kLeft) {
            r.x += dx, r.w -= dx;
            const double h = k->heightFor(r.w);
            r.y -= h - r.h, r.h = h;  // the top edge stays
        } else if (edges & kTop) {
            r.h += dy, r.w = k->widthFor(r.h);
        } else if (edges & kRight) {
            r.w += dx;
            const double h = k->heightFor(r.w);
            r.y -= h - r.h, r.h = h;
        } else if (edges & kBottom) {
            r.y += dy, r.h -= dy, r.w = k->widthFor(r.h);
        }
    } else {
        if (edges & kTop) r.h += dy;
        if (edges & kBottom) r.y += dy, r.h -= dy;
        if (edges & kLeft) r.x += dx, r.w -= dx;
        if (edges & kRight) r.w += dx;
    }
    if (!redisplayAt(*view, r, "mouseDragForResizeCrop")) return;
    updateCropFromCropRect(crop);
}

// ---- the release

void ZEZ1800_BaseScanMode::normalizeCropRect(ZEZ1800_CropInfo& crop) const {
    const std::shared_ptr<CropViewC1400>& view = crop.getCropView();
    if (!view) return;
    const ui::Rect f = view->frame();
    const SSizeDouble S = crop.getPreviewViewSize();
    const Least least = leastInView(*this, crop);
    // A fixed output size or a fixed ratio keeps the shape, when there is a usable ratio to keep.
    const auto shape = crop.getOutputSize() != 0 || crop.isFixesRatio() ? viewRatioOfShape(crop) : std::nullopt;
    const bool keeps = shape.has_value();
    const ViewRatio k = shape.value_or(ViewRatio{});
    double W = f.size.width, H = f.size.height;
    double provisional = H;
    if (W < least.w) {
        W = least.w;
        if (keeps) provisional = k.heightFor(W);
    }
    if (provisional < least.h) {
        H = least.h;
        if (keeps) W = k.widthFor(H);
    } else {
        H = provisional;
    }
    // A frame drawn with a fixed ratio past the left or bottom border can come out larger than the
    // view (its far side follows the ratio): it is held to the view, keeping its shape.
    if (W > S.width) {
        W = S.width;
        if (keeps) H = k.heightFor(W);
    }
    if (H > S.height) {
        H = S.height;
        if (keeps) W = k.widthFor(H);
    }
    if (W > S.width) W = S.width, H = k.heightFor(W);  // only a kept shape gets here
    const std::int32_t edges = crop.getResizeMode();
    double x = f.origin.x, y = f.origin.y;
    if (edges & kLeft) x += f.size.width - W;     // the right edge stays where it was
    if (edges & kBottom) y += f.size.height - H;  // and so does the top edge
    x = std::max(x, 0.0);
    if (x + W > S.width) x = S.width - W;
    y = std::max(y, 0.0);
    if (y + H > S.height) y = S.height - H;
    if (!redisplayAt(*view, {x, y, W, H}, "normalizeCropRect")) return;
    if (crop.getCropMode() == 4)
        updateCropFromCropRectKeepingSize(crop);
    else
        updateCropFromCropRect(crop);
}
