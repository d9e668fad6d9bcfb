/*
 * Draws a thumbnail's tile, its image and the dotted selection rectangle, and turns mouse presses
 * into notifications that carry the thumbnail's number. The views decide nothing about selection
 * themselves: observers of the posts do, and the setters then change what drawRect shows. A press
 * first has to pass the view's gate. The preview view also follows a drag up to the release and
 * keeps one tracking rectangle for its present window. Its image must be set before its transform,
 * because the transform is scaled to the image at that moment.
 */
#include "ui/module/views/thumbnail_views.h"

#include "platform/ns/notification_center.h"
#include "platform/ui/bezier_path.h"
#include "platform/ui/color.h"
#include "platform/ui/graphics_context.h"
#include "platform/ui/window.h"
#include "ui/module/views/view_down_gate.h"

namespace {

// The tile's colour when not marked for selection (the platform's control highlight).
const ui::Color kTileColor = ui::Color::colorWithCalibratedWhite(0.85, 1.0);
// Rounds the tile itself; the smaller cut below shapes the blue mark drawn over it.
constexpr double kCornerRadius = 10;
constexpr double kCut = 2;

// Adds the number to the usual event information, so one observer can serve many thumbnails and
// still tell them apart.
cf::Dictionary numberedEventInfo(const ui::Event& e, std::int32_t no) {
    cf::Dictionary info = uim::eventInfo(e);
    info.set(uim::kThumbnailNoKey, no);
    return info;
}

// Rounded over radius: sides shortened at both ends, each corner a curve whose control points both
// lie on the rectangle's corner.
ui::BezierPath roundedOutline(const ui::Rect& r, double radius) {
    const double x0 = r.minX(), y0 = r.minY(), x1 = r.maxX(), y1 = r.maxY();
    ui::BezierPath p;
    p.moveToPoint({x0 + radius, y0});
    p.lineToPoint({x1 - radius, y0});
    // With both control points on the corner, the curve runs closer to it than a circular arc: for
    // radius 10 its middle lies 1.25 from each side, where an arc would be about 2.93 away.
    p.curveToPoint({x1, y0 + radius}, {x1, y0}, {x1, y0});
    p.lineToPoint({x1, y1 - radius});
    p.curveToPoint({x1 - radius, y1}, {x1, y1}, {x1, y1});
    p.lineToPoint({x0 + radius, y1});
    p.curveToPoint({x0, y1 - radius}, {x0, y1}, {x0, y1});
    p.lineToPoint({x0, y0 + radius});
    // Ends exactly at the starting point, so the outline is complete without closePath.
    p.curveToPoint({x0 + radius, y0}, {x0, y0}, {x0, y0});
    return p;
}

// Corners cut off diagonally over cut: eight segments.
ui::BezierPath cutOutline(const ui::Rect& r, double cut) {
    const double x0 = r.minX(), y0 = r.minY(), x1 = r.maxX(), y1 = r.maxY();
    ui::BezierPath p;
    p.moveToPoint({x0 + cut, y0});
    p.lineToPoint({x1 - cut, y0});
    p.lineToPoint({x1, y0 + cut});
    p.lineToPoint({x1, y1 - cut});
    p.lineToPoint({x1 - cut, y1});
    p.lineToPoint({x0 + cut, y1});
    p.lineToPoint({x0, y1 - cut});
    p.lineToPoint({x0, y0 + cut});
    // Draws the eighth segment, from the left side back to the start.
    p.closePath();
    return p;
}

// Fits the image into the bounds, turned for the quarter turns the caller's transform applies.
void scaleToBounds(ui::AffineTransform& t, const ui::Size& bounds, const ui::Size& image, std::int32_t rotation) {
    // An empty image has no scale to give: the transform stays as it is.
    if (image.width <= 0 || image.height <= 0) return;
    // The rotation is in degrees and must already be reduced to 0, 90, 180 or 270, since all
    // values but 0 and 180 take the swapped sides. Width and height scale independently, so
    // proportions may change: bounds of 100 by 60 and a 50 by 25 image at 90 give 60 / 50 = 1.2
    // and 100 / 25 = 4.
    if (rotation == 0 || rotation == 180)
        t.scaleXBy(bounds.width / image.width, bounds.height / image.height);
    else
        t.scaleXBy(bounds.height / image.width, bounds.width / image.height);
}

}  // namespace

// ---- ZEZ1800_ThumbnailFrameView

void ZEZ1800_ThumbnailFrameView::setSelected(bool on) {
    mSelected = on;
    setNeedsDisplay(true);
}

void ZEZ1800_ThumbnailFrameView::setFocus(bool on) {
    mFocus = on;
    setNeedsDisplay(true);
}

void ZEZ1800_ThumbnailFrameView::setWillSelected(bool on) {
    mWillSelected = on;
    setNeedsDisplay(true);
}

void ZEZ1800_ThumbnailFrameView::mouseDown(const ui::Event& e) {
    // With the gate closed the press ends here and the frame notification is not posted.
    if (!uim::passViewDownGate(this, mDownOnOff)) return;
    ns::NotificationCenter::defaultCenter().post(uim::kMouseEventOnThumbnailFramePost, this, numberedEventInfo(e, mNo));
}

void ZEZ1800_ThumbnailFrameView::drawRect(const ui::Rect&) {
    ui::GraphicsContext* gc = ui::GraphicsContext::currentContext();
    if (!gc) return;
    gc->saveState();
    // Lies between saveState and restoreState so that other drawing keeps its antialiasing.
    gc->setShouldAntialias(false);
    // A line of width 2 centred on this rectangle covers 1 to 3 points from the bounds, and the
    // fill starts at 3, where the line ends.
    const ui::Rect r2 = ui::InsetRect(bounds(), 2, 2);
    const ui::Rect r3 = ui::InsetRect(bounds(), 3, 3);
    (mWillSelected ? ui::Color::grayColor() : kTileColor).set();
    ui::BezierPath tile = roundedOutline(r2, kCornerRadius);
    tile.setLineWidth(2);
    tile.stroke();
    ui::RectFill(r3);
    // The mark for a coming selection takes precedence: a tile that has it is grey and shows no
    // blue, even when focused or selected.
    if (!mWillSelected && (mFocus || mSelected)) {
        ui::Color::blueColor().set();
        ui::BezierPath mark = cutOutline(r2, kCut);
        // Focus wins over selection. Its line of 4 reaches from the bounds to 4 points inside; the
        // line of 2 covers 1 to 3.
        mark.setLineWidth(mFocus ? 4 : 2);
        mark.stroke();
    }
    gc->restoreState();
}

// ---- ZEZ1800_ThumbnailPreviewView

ZEZ1800_ThumbnailPreviewView::~ZEZ1800_ThumbnailPreviewView() { removeTrackingRect(); }

// The transform goes too, because its scale was worked out for this image.
void ZEZ1800_ThumbnailPreviewView::removeImage() {
    mImage.reset();
    mTransform.reset();
}

// Uses the image and bounds of this moment; a later setImage or resize does not scale again. The
// scale is added to what the transform holds, so passing the same object twice applies it twice: 2
// becomes 4.
void ZEZ1800_ThumbnailPreviewView::setTransform(std::shared_ptr<ui::AffineTransform> transform, std::int32_t rotation) {
    mTransform = std::move(transform);
    if (!mTransform) return;
    if (!mImage) {
        mTransform->scaleXBy(1, 1);
        return;
    }
    scaleToBounds(*mTransform, bounds().size, mImage->size(), rotation);
}

void ZEZ1800_ThumbnailPreviewView::updateTrackingRect() {
    // Removing first keeps it to one rectangle. The area is the visible part at the time of the
    // call, so it has to be called again when that changes.
    removeTrackingRect();
    if (window()) mTracked = addTrackingRect(visibleRect(), this, nullptr, false);
}

void ZEZ1800_ThumbnailPreviewView::removeTrackingRect() {
    // A tag of -1 means that no rectangle is installed, which makes repeated calls harmless.
    if (mTracked == -1) return;
    // The base class must be named, because this class's method of the same name hides the one
    // that takes a tag.
    if (window()) ui::View::removeTrackingRect(mTracked);
    mTracked = -1;
}

void ZEZ1800_ThumbnailPreviewView::viewDidMoveToWindow() {
    // The tag belonged to the window left behind.
    mTracked = -1;
    // Runs after the tag is cleared; otherwise updateTrackingRect would ask the new window to
    // remove the old window's tag.
    if (window()) updateTrackingRect();
}

void ZEZ1800_ThumbnailPreviewView::mouseDown(const ui::Event& e) {
    if (!uim::passViewDownGate(this, mDownOnOff)) return;
    std::shared_ptr<ui::View> keep = sharedView();  // an observer may drop the view mid-drag
    auto& center = ns::NotificationCenter::defaultCenter();
    center.post(uim::kMouseEventOnThumbnailPreviewPost, this, numberedEventInfo(e, mNo));
    // Fetched after the first post, since an observer may have taken the view out of its window by
    // then.
    ui::Window* w = window();
    if (!w) return;
    // Takes the drag and release events itself until the button is up, or until no event is
    // returned.
    while (std::shared_ptr<ui::Event> next = w->nextEventMatchingMask(ui::LeftMouseUpMask | ui::LeftMouseDraggedMask)) {
        // Posted before the type is tested, so observers also get the release.
        center.post(uim::kMouseEventOnThumbnailPreviewPost, this, numberedEventInfo(*next, mNo));
        if (next->type() == ui::LeftMouseUp) return;
    }
}

void ZEZ1800_ThumbnailPreviewView::resetCursorRects() {
    // Sets no cursor area itself; observers get the view as the sender and can add theirs.
    ns::NotificationCenter::defaultCenter().post(uim::kThumbnailPreviewViewUpdateCursorRectsPost, this);
}

void ZEZ1800_ThumbnailPreviewView::drawRect(const ui::Rect& dirtyRect) {
    if (isHidden()) {
        ResponderViewC1400::drawRect(dirtyRect);
        return;
    }
    if (!mImage) {
        ui::Color::whiteColor().set();
        ui::BezierPath p = ui::BezierPath::bezierPathWithRect(bounds());
        p.setLineWidth(2);
        p.setLineCapStyle(ui::SquareLineCapStyle);
        p.fill();
        return;
    }
    // An image without a transform draws nothing, not even the white ground, until setTransform is
    // called.
    if (!mTransform) return;
    ui::GraphicsContext* gc = ui::GraphicsContext::currentContext();
    if (!gc) return;
    gc->saveState();
    // The image is drawn at its own size from the origin; turning, moving and fitting all come
    // from this transform.
    mTransform->concat();
    const ui::Size s = mImage->size();
    mImage->drawInRect(ui::Rect(0, 0, s.width, s.height), ui::Rect(), ui::CompositeSourceOver, 1.0);
    gc->restoreState();
}

// ---- ZEZ1800_ThumbnailSelectView

void ZEZ1800_ThumbnailSelectView::drawRect(const ui::Rect& dirtyRect) {
    if (ui::GraphicsContext* gc = ui::GraphicsContext::currentContext()) {
        gc->saveState();
        gc->setShouldAntialias(false);
        ui::Color::whiteColor().set();
        const ui::Rect r = ui::InsetRect(bounds(), 1, 1);
        const ui::Point corners[] = {
            {r.minX(), r.minY()}, {r.maxX(), r.minY()}, {r.maxX(), r.maxY()}, {r.minX(), r.maxY()}};
        // Each side is a path of its own, so the dash pattern starts afresh at each corner. The
        // modulo leads the fourth side back to the first corner.
        for (int i = 0; i < 4; ++i) {
            ui::BezierPath side;
            side.moveToPoint(corners[i]);
            side.lineToPoint(corners[(i + 1) % 4]);
            side.setLineWidth(1);
            side.setLineCapStyle(ui::SquareLineCapStyle);
            // Dashes and gaps are both 1.5 long, and the phase of 1 starts each side inside a dash
            // with 0.5 of it left.
            side.setLineDash({1.5}, 1.0);
            side.stroke();
        }
        gc->restoreState();
    }
    ui::View::drawRect(dirtyRect);
}
