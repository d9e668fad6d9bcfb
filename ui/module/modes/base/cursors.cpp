// The pointer over the preview and the thumbnails shows what a press would do. The cursor is set
// directly after every mouse event and pointer move, and cursor rectangles on the image views let
// the window switch it as the pointer moves: rebuilt directly, or (newer models on newer systems)
// through the window's invalidation and the views' own requests.
#include <cmath>

#include "platform/ui/cursor.h"
#include "platform/ui/event.h"
#include "platform/ui/window.h"
#include "ui/module/models/crop_info.h"
#include "ui/module/models/scanner_info.h"
#include "ui/module/modes/base/base_scan_mode.h"
#include "ui/module/views/main_window.h"
#include "ui/module/views/preview_views.h"
#include "ui/module/views/thumbnail_info.h"
#include "ui/module/views/thumbnail_views.h"
#include "ui/module/views/widgets/preview_widgets.h"
#include "ui/module/views/widgets/widget_support.h"
#include "ui/module/views/widgets/window_widgets.h"

using Mode = ZEZ1800_BaseScanMode;

namespace {

// Bits that can be combined: an edge sets one, a corner two, so top with left is 1 + 4 = 5.
// cropCursorIndex reads the result of pressEdges with them.
constexpr std::int32_t kTop = 1, kBottom = 2, kLeft = 4, kRight = 8;

// The pictures of indices 2 to 14; 0 and 1 are the system's arrow and crosshair.
constexpr const char* kCursorPictures[] = {
    nullptr,
    nullptr,
    nullptr /* hand: by generation */,
    "CursZoomStop.tif",
    "CursZoomOut.tif",
    "CursZoomIn.tif",
    "CursMove.tif",
    "CursUpDown.tif",
    "CursRightLeft.tif",
    "CursUpperL&LowerR.tif",
    "CursUpperR&LowerL.tif",
    "CursSpShadow.tif",
    "CursSpMidtone.tif",
    "CursSpHighlight.tif",
    "CursStop.tif",
};
constexpr const char* kHandPicture1500 = "HAND_PA.tiff";
constexpr const char* kHandPicture = "CursHand.tif";

bool validIndex(std::int32_t i) { return i >= 0 && i < Mode::kCursorCount; }

// The pointer's place in the window: its screen place less the window's origin.
ui::Point pointerInWindow(const ZEZ1800_UI_MainWindow* main) {
    // With the pointer at (500, 400) and the window's origin at (120, 100) the result is (380,
    // 300). Without a window the screen place is returned unchanged.
    const ui::Point screen = ui::Event::mouseLocation();
    if (!main || !main->getWindow()) return screen;
    const ui::Point origin = main->getWindow()->frame().origin;
    return ui::Point{screen.x - origin.x, screen.y - origin.y};
}

// Over a view: its entered flag set and the point inside its visible part.
bool over(const ui::View* view, bool entered, const ui::Point& windowPoint, SPointDouble* inView) {
    // inView is left untouched on this return, but it is written below even when the point then
    // proves to lie outside the visible part.
    if (!view || !entered) return false;
    // The null source view stands for the window's own coordinates, which is what pointerInWindow
    // delivers.
    const ui::Point p = view->convertPointFromView(windowPoint, nullptr);
    if (inView) *inView = {p.x, p.y};
    return ui::PointInRect(p, view->visibleRect());
}

}  // namespace

// ---- pictures and cursors

void Mode::createCursorImage() {
    // A filled list is the mark that the work is done, so every user may call this first at little
    // cost. A picture that failed to load stays null and is not tried again.
    if (!mCursorList.empty()) return;
    mCursorList.resize(kCursorCount);
    mCursorList[kCursorArrow] = ui::Cursor::arrowCursor()->image();
    mCursorList[kCursorCrosshair] = ui::Cursor::crosshairCursor()->image();
    mCursorList[kCursorHand] = zez1800::widgets::picture(pictureName(kCursorHand));
    for (std::int32_t i = kCursorZoomStop; i < kCursorCount; ++i)
        mCursorList[static_cast<std::size_t>(i)] = zez1800::widgets::picture(pictureName(i));
}

// The index must already be within the table, since nothing is checked here. The arrow and the
// crosshair give null, and without scanner info the hand is the kHandPicture one.
const char* Mode::pictureName(std::int32_t index) const {
    if (index == kCursorHand) return mScannerInfo && mScannerInfo->isVer1500Later() ? kHandPicture1500 : kHandPicture;
    return kCursorPictures[index];
}

// Each index can have two cursors, one for setting directly and one for cursor rectangles, because
// their hot spots differ. Both are built on first use and kept in separate caches. Each failure
// falls back to the arrow, so callers use the result without a check.
std::shared_ptr<ui::Cursor> Mode::cursorFor(std::int32_t index, bool centred) {
    createCursorImage();
    if (!validIndex(index)) return ui::Cursor::arrowCursor();
    // The system's own cursors stand for their pictures.
    if (index == kCursorArrow) return ui::Cursor::arrowCursor();
    if (index == kCursorCrosshair) return ui::Cursor::crosshairCursor();
    auto& cache = (centred ? mRectCursors : mDirectCursors)[static_cast<std::size_t>(index)];
    if (!cache) {
        const auto& image = mCursorList[static_cast<std::size_t>(index)];
        if (!image) return ui::Cursor::arrowCursor();  // a picture the bundle lacks
        // A directly set cursor points with (7, 7), or with (3, 14) from the eyedroppers upwards,
        // which takes in the stop picture at the table's end. A centred one uses half the
        // picture's size: 16 by 16 gives (8, 8).
        ui::Point hot{7, 7};
        if (centred)
            hot = ui::Point{image->size().width / 2, image->size().height / 2};
        else if (index >= kCursorSpShadow)
            hot = ui::Point{3, 14};
        // Named by its picture, so that a cursor recorder tells the pictures apart.
        cache = std::make_shared<ui::Cursor>(image, hot, pictureName(index));
    }
    return cache;
}

std::int32_t Mode::spoitCursorIndex() const {
    // The eyedropper's index comes from the histogram panel; anything else than its three shows
    // the arrow rather than reading past the pictures.
    return mSpoitMode >= kCursorSpShadow && mSpoitMode <= kCursorSpHighlight ? mSpoitMode : kCursorArrow;
}

std::int32_t Mode::zoomCursorIndex() const {
    // The option key turns zooming in into zooming out, and the stop picture appears at the end of
    // the range in that direction. At rate 4 a plain press shows stop while the option key still
    // shows zoom out; at rate 0 it is the other way round.
    if (mOptionKey) return mZoomRate <= 0 ? kCursorZoomStop : kCursorZoomOut;
    return mZoomRate >= 4 ? kCursorZoomStop : kCursorZoomIn;
}

std::int32_t Mode::cropCursorIndex(const ZEZ1800_CropInfo& crop, const SPointDouble& p) {
    if (!crop.getCropView()) return kCursorCrosshair;
    const std::int32_t e = pressEdges(crop.getCropView()->frame(), p);
    // No edge means the inside of the frame. Two opposite edges at once (1 + 2 = 3, or 4 + 8 = 12)
    // give no direction to resize in, so they count as a move too.
    if (e == 0 || e == (kTop | kBottom) || e == (kLeft | kRight)) return kCursorMove;
    // The corners are tested before the single edges, because a corner also carries a left or
    // right bit and would otherwise end as a plain sideways arrow. Bottom with left (6) and top
    // with right (9) share one diagonal, top with left (5) and bottom with right (10) the other.
    if ((e & kLeft) && (e & kTop)) return kCursorULLR;
    if (((e & kLeft) && (e & kBottom)) || ((e & kRight) && (e & kTop))) return kCursorURLL;
    if ((e & kRight) && (e & kBottom)) return kCursorULLR;
    if (e & (kLeft | kRight)) return kCursorRightLeft;
    return kCursorUpDown;
}

// Hands out the bare picture for the place, without a hot spot. Unlike cursorFor it has no arrow
// to fall back on, so the result is null when the picture could not be loaded.
std::shared_ptr<ui::Image> Mode::getCropCursorImage(const ZEZ1800_CropInfo& crop, const SPointDouble& p) {
    createCursorImage();
    return mCursorList[static_cast<std::size_t>(cropCursorIndex(crop, p))];
}

// Both conditions must hold, and without scanner info the answer is no. The comparison is strict:
// 0x104F still takes the direct way, 0x1050 is the first value that does not.
bool Mode::isNewCursorRegime() const {
    return mScannerInfo && mScannerInfo->isVer1700Later() && mSystemVersion > 0x104F;
}

// ---- direct setting

void Mode::setMouseCursor() {
    createCursorImage();
    // In these states the cursor is left as it is, not reset to the arrow.
    if (mModal || isADFMode()) return;
    if (isThumbnailMode())
        setMouseCursorOnThumbnail();
    else
        setMouseCursorOnPlaten();
}

void Mode::setMouseCursorOnPlaten() {
    if (!mPreview || (mScanMode == uim::modes::kScanFilm && !mHasPreview) || mPreview->getScrollView()->isHidden())
        return;
    const ui::View* view = mPreview->getImageView().get();
    const ui::Point windowPoint = pointerInWindow(mMainWindow.get());
    const ui::Point q = view->convertPointFromView(windowPoint, nullptr);
    const SPointDouble p{q.x, q.y};
    if (!isEnteredInPreview()) {
        // The arrow is set once, on the first call after the pointer has left. Later calls outside
        // find the flag cleared and leave the cursor to whatever else the pointer is over.
        if (mMouseEntered) ui::Cursor::arrowCursor()->set();
        mMouseEntered = false;
        return;
    }
    mMouseEntered = true;
    // Multi-crop mode comes before the tools, so the tool mode has no effect on the cursor here.
    if (mMultiCrop) {
        (getMultiCropInPoint(p) ? ui::Cursor::pointingHandCursor() : ui::Cursor::arrowCursor())->set();
        return;
    }
    std::int32_t index = kCursorArrow;
    switch (mToolMode) {
    case 3: {
        const auto focus = getFocusCrop();
        // The eyedropper works inside the focused frame when there is one, otherwise over the
        // whole view; elsewhere the stop picture shows.
        const ui::Rect area = focus && focus->getCropView() ? focus->getCropView()->frame() : view->frame();
        index = ui::PointInRect(q, area) ? spoitCursorIndex() : kCursorStop;
        break;
    }
    case 1: index = kCursorHand; break;
    case 2: index = zoomCursorIndex(); break;
    default:
        if (const auto crop = getCropInPoint(p))
            index = cropCursorIndex(*crop, p);
        else
            index = mZoomScan ? kCursorArrow : kCursorCrosshair;
        break;
    }
    cursorFor(index, false)->set();
}

void Mode::setMouseCursorOnThumbnail() {
    if (mThumbnailList.empty()) return;
    const ui::Point windowPoint = pointerInWindow(mMainWindow.get());
    // The focused thumbnail is tried first and shows the eyedropper. The loop after it can then
    // give stop to whichever other thumbnail is under the pointer, and over none of them the
    // cursor stays unchanged.
    if (mToolMode == 3) {
        const auto focus = getFocusThumbnail();
        SPointDouble p{};
        if (focus && focus->getPreviewView() &&
            over(focus->getPreviewView().get(), focus->getPreviewView()->isEntered(), windowPoint, &p)) {
            cursorFor(spoitCursorIndex(), false)->set();
            return;
        }
        for (const auto& t : mThumbnailList)
            if (t && t->getPreviewView() &&
                over(t->getPreviewView().get(), t->getPreviewView()->isEntered(), windowPoint, &p)) {
                cursorFor(kCursorStop, false)->set();
                return;
            }
        return;
    }
    for (const auto& t : mThumbnailList) {
        if (!t || !t->getPreviewView()) continue;
        if (mZoomScan && !t->isZoom()) continue;  // the hidden ones while one is zoomed
        SPointDouble p{};
        if (!over(t->getPreviewView().get(), t->getPreviewView()->isEntered(), windowPoint, &p)) continue;
        // A hit counts only if the record found is this thumbnail's own; any other result is
        // treated as empty picture and shows the crosshair.
        const auto crop = getCropInPoint(p);
        if (crop && crop == t->getCropInfo())
            cursorFor(cropCursorIndex(*crop, p), false)->set();
        else
            cursorFor(kCursorCrosshair, false)->set();
        return;
    }
    // Reached when no thumbnail is under the pointer. Inside the preview frame the arrow is wanted
    // on every call; outside only on the first, because the flag is read before it is cleared.
    bool wanted;
    if (mPreviewFrame && ui::PointInRect(windowPoint, mPreviewFrame->getFrameViewRect())) {
        mMouseEntered = true;
        wanted = true;
    } else {
        wanted = mMouseEntered;
        mMouseEntered = false;
    }
    const auto* window = mMainWindow ? mMainWindow->getWindow().get() : nullptr;
    // Here the cursor rectangles do the switching, so setting the arrow as well would compete with
    // them. The entered flag has been brought up to date by now, so the next call still sees the
    // right state.
    if (isNewCursorRegime() && window && window->isKeyWindow()) return;
    if (wanted) ui::Cursor::arrowCursor()->set();
}

// ---- cursor rectangles

void Mode::updateMouseCursorRects() {
    log("updateMouseCursorRects");
    if (!isNewCursorRegime()) {
        if (isThumbnailMode())
            updateCursorRectsOnThumbnailAtView(nullptr);
        else
            updateCursorRectsOnPlaten();
        return;
    }
    auto* window = mMainWindow ? mMainWindow->getWindow().get() : nullptr;
    if (!window) return;
    if (isThumbnailMode()) {
        // Nothing is rebuilt here: the views are only invalidated, and the rectangles are added
        // when their requests arrive at the two notification handlers at the end.
        for (const auto& t : mThumbnailList)
            if (t && t->getPreviewView()) window->invalidateCursorRectsForView(t->getPreviewView().get());
    } else if (mPreview) {
        window->invalidateCursorRectsForView(mPreview->getImageView().get());
    }
}

// Lays eight rectangles, 6 points thick, centred on the outline, with y growing upwards. A frame
// at (100, 50) of 200 by 120 gets its lower left corner at (97, 47, 6, 6), its left side at (97,
// 53, 6, 114) and its upper left corner at (97, 167, 6, 6), so they meet without overlapping. The
// pictures must agree with those of cropCursorIndex.
void Mode::addFrameCursorRects(ui::View& v, const ui::Rect& f) {
    const double x = f.origin.x, y = f.origin.y, w = f.size.width, h = f.size.height;
    const auto add = [&](double rx, double ry, double rw, double rh, std::int32_t index) {
        v.addCursorRect(ui::Rect(rx, ry, rw, rh), cursorFor(index, true));
    };
    add(x - 3, y - 3, 6, 6, kCursorURLL);
    add(x - 3, y + 3, 6, h - 6, kCursorRightLeft);
    add(x - 3, y + h - 3, 6, 6, kCursorULLR);
    add(x + 3, y + h - 3, w - 6, 6, kCursorUpDown);
    add(x + w - 3, y + h - 3, 6, 6, kCursorURLL);
    add(x + w - 3, y + 3, 6, h - 6, kCursorRightLeft);
    add(x + w - 3, y - 3, 6, 6, kCursorULLR);
    add(x + 3, y - 3, w - 6, 6, kCursorUpDown);
}

void Mode::updateCursorRectsOnPlaten() {
    createCursorImage();
    if (!mPreview) return;
    ZEZ1800_PreviewView& v = *mPreview->getImageView();
    if (isNewCursorRegime()) {
        // The tracking rectangle goes before the early returns and is renewed only after them, so
        // a hidden or modal preview ends up without one. Old cursor rectangles are discarded here
        // only in the other branch.
        v.removeTrackingRect();
        if (mPreview->isHidden()) return;
        if (mModal || isADFMode()) {
            v.addCursorRect(v.visibleRect(), cursorFor(kCursorArrow, true));
            return;
        }
    } else {
        v.discardCursorRects();
        v.removeTrackingRect();
        if (mModal || v.isHidden() || isADFMode()) return;
    }
    v.updateTrackingRect();
    // No cursor rectangles in multi-crop mode; setMouseCursorOnPlaten alone chooses between the
    // pointing hand and the arrow.
    if (mMultiCrop) return;
    const ui::Rect visible = v.visibleRect();
    switch (mToolMode) {
    case 3: {
        const auto focus = getFocusCrop();
        if (focus && focus->getCropView()) {
            // The smaller rectangle is added before the one over the whole visible part. They
            // overlap, so this order is kept here and in the cases below.
            v.addCursorRect(focus->getCropView()->frame(), cursorFor(spoitCursorIndex(), true));
            v.addCursorRect(visible, cursorFor(kCursorStop, true));
        } else {
            v.addCursorRect(visible, cursorFor(spoitCursorIndex(), true));
        }
        break;
    }
    case 1: v.addCursorRect(visible, cursorFor(kCursorHand, true)); break;
    case 2: v.addCursorRect(visible, cursorFor(zoomCursorIndex(), true)); break;
    default: {
        const auto frames = [&](auto&& f) {
            for (const auto& c : mCropList)
                if (c && c->getCropView() && !c->getCropView()->isHidden() && !c->isMultiCrop())
                    f(c->getCropView()->frame());
        };
        // Two passes, so that the edges of all frames are in before any inside. In a single pass
        // the inside of one frame would come before the edges of a later frame lying over it.
        frames([&](const ui::Rect& f) { addFrameCursorRects(v, f); });
        // The inset of 3 is the inner half of the edge bands: the frame at (100, 50) of 200 by 120
        // leaves (103, 53, 194, 114), which just fills the space between them.
        frames([&](const ui::Rect& f) { v.addCursorRect(ui::InsetRect(f, 3, 3), cursorFor(kCursorMove, true)); });
        if (!mZoomScan) v.addCursorRect(visible, cursorFor(kCursorCrosshair, true));
        break;
    }
    }
}

// A null u means every thumbnail, otherwise only the one whose image view is u.
void Mode::updateCursorRectsOnThumbnailAtView(ui::View* u) {
    createCursorImage();
    const bool regime = isNewCursorRegime();
    // Hidden thumbnails are cleared here as well, though the second loop skips them, so one that
    // has just been hidden keeps no tracking rectangle.
    for (const auto& t : mThumbnailList) {
        if (!t || !t->getPreviewView() || (u && t->getPreviewView().get() != u)) continue;
        if (!regime) t->getPreviewView()->discardCursorRects();
        t->getPreviewView()->removeTrackingRect();
    }
    if (!regime && mModal) return;
    const auto focus = getFocusThumbnail();
    for (const auto& t : mThumbnailList) {
        if (!t || !t->getPreviewView() || t->isHidden()) continue;
        ZEZ1800_ThumbnailPreviewView& v = *t->getPreviewView();
        if (regime && mModal) {
            v.addCursorRect(v.visibleRect(), cursorFor(kCursorArrow, true));
            continue;
        }
        if (u && &v != u) continue;
        v.updateTrackingRect();
        const ui::Rect visible = v.visibleRect();
        if (mToolMode == 3) {
            v.addCursorRect(visible, cursorFor(t == focus ? spoitCursorIndex() : kCursorStop, true));
        } else if (mToolMode == 0) {
            // This test guards the next line, which goes through the record to its outline without
            // checking either.
            if (t->hasCrop()) {
                const ui::Rect f = t->getCropInfo()->getCropView()->frame();
                addFrameCursorRects(v, f);
                v.addCursorRect(ui::InsetRect(f, 3, 3), cursorFor(kCursorMove, true));
            }
            v.addCursorRect(visible, cursorFor(kCursorCrosshair, true));
        }
    }
}

void Mode::previewViewUpdateCursorRects(const ns::Notification&) { updateCursorRectsOnPlaten(); }

void Mode::thumbnailPreviewViewUpdateCursorRects(const ns::Notification& n) {
    // The poster is one of the thumbnails' image views, found by identity (never cast).
    ui::View* view = nullptr;
    for (const auto& t : mThumbnailList)
        if (t && t->getPreviewView() && t->getPreviewView().get() == n.object) view = t->getPreviewView().get();
    // A poster that is not in the list must stop here, since passing null on would refresh every
    // thumbnail. A notification without a poster does mean all of them.
    if (n.object && !view) return;
    updateCursorRectsOnThumbnailAtView(view);
}
