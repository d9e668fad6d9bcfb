/*
 * Draws the preview area and reports its presses and keys by notification instead of acting on
 * them. A press on the image passes the enabled flag and the gate, then a nested loop posts the
 * press, its drags and its release; the frame panel shares that loop behind a flag of its own. An
 * image appears only when a transform is set too: setTransform or the first drawing multiplies the
 * scale into that shared object once, and drawRect applies it. A new image therefore needs another
 * setTransform call to be fitted.
 */
#include "ui/module/views/preview_views.h"

#include "platform/ns/notification_center.h"
#include "platform/ui/bezier_path.h"
#include "platform/ui/color.h"
#include "platform/ui/graphics_context.h"
#include "platform/ui/window.h"
#include "ui/module/views/view_down_gate.h"

namespace {

// Posts the press, every drag and the release under name, each with a copy of its event.
void trackMouse(ui::View* view, const ui::Event& down, const char* name) {
    auto& center = ns::NotificationCenter::defaultCenter();
    std::shared_ptr<ui::View> keep = view->sharedView();  // an observer may drop the view mid-drag
    center.post(name, view, uim::eventInfo(down));
    // Read after the first post, because an observer may have taken the view out of its window;
    // then only the press is posted.
    ui::Window* w = view->window();
    if (!w) return;
    while (std::shared_ptr<ui::Event> next = w->nextEventMatchingMask(ui::LeftMouseUpMask | ui::LeftMouseDraggedMask)) {
        center.post(name, view, uim::eventInfo(*next));
        if (next->type() == ui::LeftMouseUp) return;
    }
}

ui::BezierPath boundsPath(const ui::Rect& r) {
    ui::BezierPath p = ui::BezierPath::bezierPathWithRect(r);
    // A stroke is centred on its path, so one of the 2 points falls inside r.
    p.setLineWidth(2);
    p.setLineCapStyle(ui::SquareLineCapStyle);
    return p;
}

}  // namespace

// ---- ZEZ1800_PreviewView

ZEZ1800_PreviewView::~ZEZ1800_PreviewView() { removeTrackingRect(); }

void ZEZ1800_PreviewView::removePreviewImage() {
    mImage.reset();
    mTransform.reset();
}

void ZEZ1800_PreviewView::setTransform(std::shared_ptr<ui::AffineTransform> transform, std::int32_t rotation) {
    mTransform = std::move(transform);
    mRotation = rotation;
    // -1 means not yet scaled; without the reset, drawRect would take the old scales as done and
    // leave the new transform unscaled.
    mScaleX = mScaleY = -1.0;
    if (mImage) applyScale();
}

void ZEZ1800_PreviewView::applyScale() {
    if (!mTransform || !mImage) return;
    const ui::Size b = bounds().size;
    const ui::Size i = mImage->size();
    // An image without pixels has no scale: try again at the next drawing.
    if (i.width <= 0 || i.height <= 0) return;
    // A quarter turn lays the image's width along the view's height: bounds of 160 x 120 and a 12
    // x 16 image give 120 / 12 = 10 and 160 / 16 = 10.
    if (mRotation == 0 || mRotation == 180) {
        mScaleX = b.width / i.width;
        mScaleY = b.height / i.height;
    } else {
        mScaleX = b.height / i.width;
        mScaleY = b.width / i.height;
    }
    // Changes the caller's object in place, so a second call on the same transform would compound
    // the scale, 10 becoming 100.
    mTransform->scaleXBy(mScaleX, mScaleY);
}

void ZEZ1800_PreviewView::updateTrackingRect() {
    removeTrackingRect();
    if (window()) mTracked = addTrackingRect(visibleRect(), this, nullptr, false);
}

void ZEZ1800_PreviewView::removeTrackingRect() {
    if (mTracked == -1) return;
    if (window()) ui::View::removeTrackingRect(mTracked);
    mTracked = -1;
}

void ZEZ1800_PreviewView::viewDidMoveToWindow() {
    mTracked = -1;  // the tag belonged to the window left behind
    // Must follow the reset: updateTrackingRect first removes the tag it finds, and would hand the
    // old window's tag to the new one.
    if (window()) updateTrackingRect();
}

void ZEZ1800_PreviewView::mouseDown(const ui::Event& e) {
    // Tested before the gate, so a click on a disabled view leaves the gate as it was.
    if (!mEnabled) return;
    if (!uim::passViewDownGate(this, mDownOnOff)) return;
    trackMouse(this, e, uim::kMouseEventOnPreviewPost);
}

void ZEZ1800_PreviewView::keyDown(const ui::Event& e) {
    if (!mEnabled) return;
    if (!e.characters().empty() && e.characters()[0] == ui::kDeleteCharacter)
        ns::NotificationCenter::defaultCenter().post(uim::kDeleteKeyDownOnPreviewPost, this, uim::eventInfo(e));
    // The delete key goes on to the base as well; a disabled view swallows every key.
    ResponderViewC1400::keyDown(e);
}

void ZEZ1800_PreviewView::mouseExited(const ui::Event&) {
    mEntered = false;
    ns::NotificationCenter::defaultCenter().post(uim::kMouseExitedOnPreviewPost, this);
}

void ZEZ1800_PreviewView::resetCursorRects() {
    ns::NotificationCenter::defaultCenter().post(uim::kPreviewViewUpdateCursorRectsPost, this);
}

void ZEZ1800_PreviewView::drawRect(const ui::Rect& dirtyRect) {
    if (isHidden()) {
        ResponderViewC1400::drawRect(dirtyRect);
        return;
    }
    const ui::Rect b = bounds();
    if (!mImage) {
        ui::Color::whiteColor().set();
        ui::RectFill(b);
    }
    if (mTextF) {
        if (mImage) {
            mTextF->setHidden(true);
        } else {
            const double w = mTextF->cell()->cellSize().width;
            const double h = mTextF->frame().size.height;
            mTextF->setFrame(ui::Rect((b.size.width - w) * 0.5, (b.size.height - h) * 0.5, w, h));
            mTextF->setHidden(false);
        }
    }
    if (!mImage || !mTransform) return;
    if (mScaleX == -1.0 || mScaleY == -1.0) applyScale();
    ui::GraphicsContext* gc = ui::GraphicsContext::currentContext();
    if (!gc) return;
    // Confines the transform to the image, so that later drawing in this context is not turned or
    // scaled.
    gc->saveState();
    mTransform->concat();
    mImage->drawAtPoint(ui::Point{0, 0}, ui::Rect(), ui::CompositeSourceOver, 1.0);
    gc->restoreState();
}

// ---- shadow and scroll views

void ZEZ1800_PreviewShadowView::mouseDown(const ui::Event&) {
    ns::NotificationCenter::defaultCenter().post(qlcommon::kControlYes, this);
}

void ZEZ1800_PreviewShadowView::drawRect(const ui::Rect&) {
    ui::Color::grayColor().set();
    ui::RectFill(bounds());
}

void ZEZ1800_PreviewScrollView::mouseDown(const ui::Event&) {
    ns::NotificationCenter::defaultCenter().post(qlcommon::kControlYes, this);
}

void ZEZ1800_PreviewScrollView::drawRect(const ui::Rect&) {
    ui::Color::blackColor().set();
    boundsPath(bounds()).stroke();
}

// ---- ZEZ1800_PreviewFrameView

void ZEZ1800_PreviewFrameView::mouseDown(const ui::Event& e) {
    if (!mPostNotification) {
        ui::View::mouseDown(e);
        return;
    }
    ns::NotificationCenter::defaultCenter().post(qlcommon::kControlYes, this);
    trackMouse(this, e, uim::kMouseEventOnPreviewFramePost);
}

void ZEZ1800_PreviewFrameView::drawRect(const ui::Rect&) {
    ui::BezierPath p = boundsPath(bounds());
    ui::Color::lightGrayColor().set();
    p.fill();
    ui::Color::blackColor().set();
    p.stroke();
    if (!mDrawFocusRing || !window()) return;
    // The ring shows the focus of another view, since this one refuses it; a first responder of a
    // different type gives null and no ring.
    auto* responder = dynamic_cast<ResponderViewC1400*>(window()->firstResponder());
    if (!responder || !responder->isFirstResponder()) return;
    ui::GraphicsContext::saveGraphicsState();
    ui::SetFocusRingStyle(ui::FocusRingOnly);
    p.stroke();
    ui::GraphicsContext::restoreGraphicsState();
}
