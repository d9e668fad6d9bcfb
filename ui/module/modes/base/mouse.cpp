// The mouse on the preview and on the thumbnails: the crop tool draws, moves, resizes and selects
// frames, the hand scrolls, the zoom tool steps the magnification, the multi-crop tool selects the
// detected frames, and a rubber band selects thumbnails. The tabs call these from the views' posts;
// the arithmetic of the frames is in crop_drag.cpp.
#include <cmath>

#include "platform/ui/event.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/window.h"
#include "ui/module/models/preference_info.h"
#include "ui/module/models/scanner_info.h"
#include "ui/module/modes/base/base_scan_mode.h"
#include "ui/module/modes/base/crop_support.h"
#include "ui/module/views/main_window.h"
#include "ui/module/views/preview_views.h"
#include "ui/module/views/thumbnail_info.h"
#include "ui/module/views/thumbnail_views.h"
#include "ui/module/views/view_down_gate.h"
#include "ui/module/views/widgets/preview_widgets.h"
#include "ui/module/views/widgets/window_widgets.h"

using namespace uim::modes::crop;
using Mode = ZEZ1800_BaseScanMode;

namespace {

// Turns presses, drags and releases into changes of frames, scroll position, magnification and
// selection. The handlers of a tool share state and rely on the order press, drag, release: the
// press notes the start point and the frame hit, the first drag clears mOnlyClick, and the
// release, which gets no event, works from what was noted. For frames the crop mode carries the
// decision from press to release: 2 draws, 3 resizes, 4 moves and 0 is idle. After a release that
// may have changed frames, the preview model is told through a post.
constexpr std::int32_t kTop = 1, kBottom = 2, kLeft = 4, kRight = 8;
// Reach of an edge in points, to either side of it.
constexpr double kBand = 3;

bool command(const ui::Event& e) { return (e.modifierFlags() & ui::CommandKeyMask) != 0; }
bool option(const ui::Event& e) { return (e.modifierFlags() & ui::AlternateKeyMask) != 0; }

SPointDouble toPoint(const ui::Point& p) { return {p.x, p.y}; }
ui::Point toUi(const SPointDouble& p) { return ui::Point{p.x, p.y}; }

// Event locations are in window coordinates, and the null source view stands for the window.
// Without a view the window point is returned as it is.
SPointDouble inView(const ui::View* view, const ui::Event& e) {
    return view ? toPoint(view->convertPointFromView(e.locationInWindow(), nullptr)) : toPoint(e.locationInWindow());
}

// The negative inset enlarges: a frame at (100, 100) of 100 by 60 becomes (97, 97) of 106 by 66.
ui::Rect grown(const ui::Rect& r) { return ui::InsetRect(r, -kBand, -kBand); }

// Touches just the focused frames that have a view. A press passes false, the release true to
// start the timers again.
void stopBlinking(const uim::CropList& list, bool on) {
    for (const auto& c : list)
        if (c && c->isFocus() && c->getCropView()) c->getCropView()->runTimer(on);
}

}  // namespace

// ---- events from posts

std::shared_ptr<ui::Event> Mode::eventOf(const ns::Notification& n) {
    // Null means that there is no usable event, so callers have to test the result.
    if (!n.userInfo) return nullptr;
    // A post without the event, or with another kind of object under the key, carries nothing usable.
    return n.userInfo.get(uim::kEventKey).objectAs<ui::Event>();
}

// ---- shared pieces

std::int32_t Mode::maxCropCount() const {
    // Film allows 30 frames. Elsewhere it is 12 on models from the 1500 on and 10 on older ones,
    // or when no scanner info is set.
    if (mScanMode == uim::modes::kScanFilm) return 30;
    return mScannerInfo && mScannerInfo->isVer1500Later() ? 12 : 10;
}

// Returns the touched edges as bits, two of them at a corner. For a frame at (100, 100) of 100 by
// 100, the point (98, 202) is 2 from the left and 2 from the top edge: 4 + 1 = 5. The distance is
// taken to the endless line of an edge, so the caller must first know that the point is near the
// frame.
std::int32_t Mode::pressEdges(const ui::Rect& f, const SPointDouble& p) {
    std::int32_t edges = 0;
    if (std::fabs(p.x - f.origin.x) <= kBand) edges |= kLeft;
    if (std::fabs(p.x - (f.origin.x + f.size.width)) <= kBand) edges |= kRight;
    if (std::fabs(p.y - f.origin.y) <= kBand) edges |= kBottom;
    if (std::fabs(p.y - (f.origin.y + f.size.height)) <= kBand) edges |= kTop;
    return edges;
}

void Mode::setPressZones(ZEZ1800_CropInfo& crop, const SPointDouble& p) {
    std::int32_t edges = crop.getCropView() ? pressEdges(crop.getCropView()->frame(), p) : 0;
    // Both bands of a frame too narrow for them: a move, not a resize.
    if ((edges & (kTop | kBottom)) == (kTop | kBottom) || (edges & (kLeft | kRight)) == (kLeft | kRight)) edges = 0;
    // A frame 5 points wide pressed 2 points from its left edge is 3 from the right one; both bits
    // are set, the edges are cleared and the mode becomes 4.
    crop.setCropMode(edges ? 3 : 4);
    crop.setResizeMode(edges);
    // Stored at the press, before a drag can alter the rectangle.
    crop.saveRect();
}

void Mode::makeImageViewFirstResponder(ui::View* view) {
    if (mMainWindow && mMainWindow->getWindow() && view) mMainWindow->getWindow()->makeFirstResponder(view);
}

// A borrowed pointer, null without a preview; the preview keeps the ownership.
ui::View* Mode::imageView() const { return mPreview ? mPreview->getImageView().get() : nullptr; }

// First drag of a press on an existing frame: the source outline stays, and on older models a
// frame whose tone the user set by hand keeps it as its own base.
void Mode::firstDragOnFrame(ZEZ1800_CropInfo& crop) {
    // Done before the first step changes the frame, so that the outline shows where it was.
    crop.setSrcView();
    const auto prefs = getPreferenceInfo();
    if (mScannerInfo && !mScannerInfo->isVer1500Later() && mHasPreview &&
        isEnabledAlwaysAutoTone(crop.getColorMode()) && prefs && !prefs->getAlwaysAutoTone() &&
        crop.getAutoTone() == uim::modes::kAutoToneOn)
        crop.setBaseCropOfDataPersistence(&crop);
}

// One drag step of the pressed frame: drawn (crop mode 2), moved (4) or resized (3).
void Mode::dragFrame(ZEZ1800_CropInfo& crop, const SPointDouble& p) {
    // Drawing takes the mouse point as it is, while moving and resizing take the point their check
    // function returns.
    if (crop.getCropMode() == 2) {
        mouseDragForCreateCrop(crop, mMouseStart, p);
    } else {
        // Still true on the first drag alone, so the test has to come before the flag is cleared
        // below.
        if (mOnlyClick) firstDragOnFrame(crop);
        if (crop.getCropMode() == 4)
            mouseDragForMoveCrop(crop, mMouseStart, checkMouseDragForMoveCrop(crop, mMouseStart, p));
        else if (crop.getCropMode() == 3)
            mouseDragForResizeCrop(crop, mMouseStart, checkMouseDragForResizeCrop(crop, mMouseStart, p));
    }
    mOnlyClick = false;
    // Style 2 marks a frame in motion; the release sets another one.
    crop.setLineStyle(2);
}

// ---- crop tool

void Mode::mouseDownOnPreviewForCrop(const ui::Event& e) {
    mOnlyClick = true;
    makeImageViewFirstResponder(imageView());
    mMouseStart = inView(imageView(), e);
    mCommndKey = command(e);
    // Must come before the pressed frame gets its mode: when the pressed frame is the focused one,
    // a later reset would wipe the mode just set.
    if (auto focus = getFocusCrop()) focus->setCropMode(0);
    mClickCrop = getCropInPoint(mMouseStart);
    if (mClickCrop) setPressZones(*mClickCrop, mMouseStart);
    // The timer of the focused frame rests until the release.
    stopBlinking(mCropList, false);
    if (mPreview) mPreview->updateDisplay();
}

void Mode::mouseDraggedOnPreviewForCrop(const ui::Event& e) {
    const SPointDouble p = inView(imageView(), e);
    if (!mClickCrop) {
        // Nothing can be drawn in a zoom scan or at the frame limit. The flag is cleared all the
        // same, since the mouse has moved.
        if (mZoomScan || static_cast<std::int32_t>(mCropList.size()) >= maxCropCount()) {
            mOnlyClick = false;
            return;
        }
        // The frame is made at the first drag, not at the press, so a plain click on an empty
        // place leaves none behind. It starts at the pressed point with no size.
        auto crop = createCropWithView({mMouseStart.x, mMouseStart.y, 0, 0});
        crop->setCropMode(2);
        crop->setSelect(true);
        crop->setLineStyle(2);
        const auto focus = getFocusCrop();
        // The new frame takes its settings from the focused frame, or from the template crop when
        // no frame has the focus.
        const ZEZ1800_CropInfo* source = focus ? focus.get() : mTemplateCrop.get();
        if (source) copyCrop(*source, *crop, false);
        // Kept for the following drags, which then stretch this frame instead of making another.
        mClickCrop = crop;
    }
    dragFrame(*mClickCrop, p);
}

void Mode::mouseUpOnPreviewForCrop(std::int32_t uiMode) {
    // Cleared first, so that a scan is asked for just when this release sets it again.
    mOriginalScan = false;
    bool post = false, changed = true;
    if (mClickCrop) {
        // A copy of its own keeps the frame alive through the steps below.
        const std::shared_ptr<ZEZ1800_CropInfo> crop = mClickCrop;
        if (crop->getCropMode() == 2) {
            post = true;
            if (mOnlyClick) {
                mouseUpAfterCreateCrop();
            } else if (mCropList.size() == 1 && mCropList.front() == crop) {
                // The one frame in the list: it is normalised and focused first, and the tone
                // update then gets the frame itself as its reference.
                mouseUpAfterCreateCrop();
                updateAutoToneByCropViewUpdate(*crop, crop.get());
                // Leads to a new preview scan below in place of the focus post.
                if (uiMode == 1 && !isAlwaysAutoTone(crop->getColorMode())) mOriginalScan = true;
            } else {
                // Read before mouseUpAfterCreateCrop, which moves the focus to the new frame; the
                // tone update needs the frame focused until now.
                const auto before = getFocusCrop();
                updateAutoToneByCropViewUpdate(*crop, before.get());
                mouseUpAfterCreateCrop();
            }
        } else {
            // Read before the resize step, which can hand the focus to another frame.
            const auto before = getFocusCrop();
            crop->removeSrcView();
            mouseUpAfterResizeCrop();
            const auto after = getFocusCrop();
            if (mOnlyClick) {
                if (before && after) {
                    // A click that leaves the focus where it was posts nothing. One that moves it
                    // posts with changed as false, because no frame was altered.
                    post = before != after;
                    changed = false;
                } else {
                    post = true;
                }
            } else {
                updateAutoToneByCropViewUpdate(*crop, nullptr);
                post = true;
            }
        }
    }
    // Runs after the focus has settled, so the timer starts on the frame that has the focus now.
    stopBlinking(mCropList, true);
    if (mHasPreview && post) {
        if (mOriginalScan)
            postPreviewWithScan(false, false, false, true, true, false, false, false, 0,
                                mScannerInfo ? mScannerInfo->thresholdValue() : 0);
        else
            updateFocusCropPostByPreview(uiMode, true, changed);
    }
    if (mPreview) mPreview->updateDisplay();
    // Leaves nothing for the next press to pick up.
    mMouseStart = {0, 0};
    mClickCrop = nullptr;
    mCommndKey = false;
    mOnlyClick = false;
}

// Makes the new frame the single selected and focused one. The others also lose their crop mode.
void Mode::mouseUpAfterCreateCrop() {
    if (!mClickCrop) return;
    const std::shared_ptr<ZEZ1800_CropInfo> crop = mClickCrop;
    normalizeCropRect(*crop);  // stores the frame too
    for (auto it = mCropList.rbegin(); it != mCropList.rend(); ++it) {
        if (*it == crop || !*it) continue;
        (*it)->setSelect(false);
        (*it)->setLineStyle(0);
        (*it)->setCropMode(0);
    }
    crop->setSelect(true);
    setFocus(crop.get());
    crop->setLineStyle(1);
    crop->setCropMode(0);
}

// Settles selection and focus after a click, move or resize, depending on whether command was held
// at the press.
void Mode::mouseUpAfterResizeCrop() {
    if (!mClickCrop) return;
    std::shared_ptr<ZEZ1800_CropInfo> crop = mClickCrop;
    // The normalisation stores a moved frame with its sizes kept.
    normalizeCropRect(*crop);
    if (!mCommndKey) {
        for (const auto& c : mCropList) {
            if (!c || c == crop) continue;
            c->setSelect(false);
            c->setLineStyle(0);
        }
    } else if (crop->isSelected()) {
        // Command on a selected frame deselects it if another selected frame can take the focus.
        // With A and B selected, a press on A leaves B selected and focused; with A alone, A stays
        // selected, so the selection does not become empty.
        if (auto other = getNextSelectedCrop(crop.get())) {
            crop->setSelect(false);
            crop->setLineStyle(0);
            crop->setCropMode(0);
            crop = other;
        }
    }
    crop->setSelect(true);
    setFocus(crop.get());
    crop->setLineStyle(1);
    crop->setCropMode(0);
}

// Stops at the normalisation; selection and focus are the business of the thumbnail, not of its
// crop.
void Mode::mouseUpAfterCreateThumbnailCrop(ZEZ1800_CropInfo& crop) { normalizeCropRect(crop); }

// ---- hit tests

std::shared_ptr<ZEZ1800_CropInfo> Mode::getCropInPoint(const SPointDouble& p) const {
    const ui::Point q = toUi(p);
    const auto frameOf = [](const ZEZ1800_CropInfo& c) { return c.getCropView()->frame(); };
    const auto usable = [](const std::shared_ptr<ZEZ1800_CropInfo>& c) { return c && c->getCropView(); };
    // In a zoom scan the focused frame is the one that can be hit.
    if (mZoomScan) {
        const auto focus = getFocusCrop();
        return focus && focus->getCropView() && ui::PointInRect(q, grown(frameOf(*focus))) ? focus : nullptr;
    }
    // 1. The edge bands, topmost first.
    for (auto it = mCropList.rbegin(); it != mCropList.rend(); ++it) {
        if (!usable(*it)) continue;
        const ui::Rect f = frameOf(**it);
        // Hits the ring around the edge and not the inside: a frame from 100 to 200 answers from
        // 97 to 203, except between 103 and 197. The edges of a frame lying under a larger one can
        // therefore still be grabbed.
        if (ui::PointInRect(q, grown(f)) && !ui::PointInRect(q, ui::InsetRect(ui::IntegralRect(f), kBand, kBand)))
            return *it;
    }
    // 2. The focused frame.
    if (const auto focus = getFocusCrop(); usable(focus) && ui::PointInRect(q, grown(frameOf(*focus)))) return focus;
    // 3. and 4. A selected frame, then any.
    for (const bool selectedOnly : {true, false})
        for (auto it = mCropList.rbegin(); it != mCropList.rend(); ++it)
            if (usable(*it) && (!selectedOnly || (*it)->isSelected()) && ui::PointInRect(q, grown(frameOf(**it))))
                return *it;
    // With null from here, a drag in the crop tool starts a new frame.
    return nullptr;
}

// Differs from getCropInPoint: the exact frame counts, without the band, and after the focused
// frame the list is searched from its front.
std::shared_ptr<ZEZ1800_CropInfo> Mode::getCropInPoint2(const SPointDouble& p) const {
    const ui::Point q = toUi(p);
    const auto holds = [&](const std::shared_ptr<ZEZ1800_CropInfo>& c) {
        return c && c->getCropView() && ui::PointInRect(q, c->getCropView()->frame());
    };
    if (mZoomScan) {
        const auto focus = getFocusCrop();
        return holds(focus) ? focus : nullptr;
    }
    for (const auto& c : mCropList)
        if (c && c->isFocus() && holds(c)) return c;
    for (const auto& c : mCropList)
        if (holds(c)) return c;
    return nullptr;
}

// Turns the point back by the frame's rotation around the frame's origin, then tests it against
// the unrotated rectangle. With a frame at (100, 100) of 100 by 60 turned by 90 degrees, the point
// (70, 150) becomes (150, 130), which is inside.
bool Mode::inMultiCrop(const ZEZ1800_CropInfo& crop, const SPointDouble& p) const {
    if (!crop.isMultiCrop() || !crop.getCropView()) return false;
    const ui::Rect f = crop.getCropView()->frame();
    const double theta = crop.getCropView()->frameRotation() * M_PI / 180.0;
    const double dx = p.x - f.origin.x, dy = p.y - f.origin.y;
    const double r = std::hypot(dx, dy), a = std::atan2(dy, dx);
    const ui::Point turned{f.origin.x + r * std::cos(a - theta), f.origin.y + r * std::sin(a - theta)};
    return ui::PointInRect(turned, f);
}

// Searches from the end of the list, so the frame added last wins where two overlap.
std::shared_ptr<ZEZ1800_CropInfo> Mode::getMultiCropInPoint(const SPointDouble& p) const {
    for (auto it = mCropList.rbegin(); it != mCropList.rend(); ++it)
        if (*it && inMultiCrop(**it, p)) return *it;
    return nullptr;
}

bool Mode::isEnteredInPreview() const {
    const auto* view = mPreview ? mPreview->getImageView().get() : nullptr;
    if (!view || !mMainWindow || !mMainWindow->getWindow()) return false;
    // The mouse location is in screen coordinates and is where the mouse is now, not where an
    // event happened. Less the window's origin it becomes a window point that the view can
    // convert.
    const ui::Point origin = mMainWindow->getWindow()->frame().origin;
    const ui::Point screen = ui::Event::mouseLocation();
    const ui::Point p = view->convertPointFromView(ui::Point{screen.x - origin.x, screen.y - origin.y}, nullptr);
    // Both have to hold: the point lies in the part scrolled into sight, and the view has noted
    // the mouse's entry.
    return ui::PointInRect(p, view->visibleRect()) && view->isEntered();
}

// ---- hand tool

void Mode::mouseDownOnPreviewForHand(const ui::Event& e) {
    makeImageViewFirstResponder(imageView());
    // Kept in window coordinates, because the image moves under the mouse during the drag and a
    // point in the view would move with it.
    mMouseStart = toPoint(e.locationInWindow());
    const ui::ClipView* clip = mPreview ? mPreview->getScrollView()->contentView() : nullptr;
    mScrollPoint = clip ? toPoint(clip->bounds().origin) : SPointDouble{0, 0};
}

void Mode::scrollImageViewTo(const SPointDouble& p) {
    if (!mPreview) return;
    ui::ClipView* clip = mPreview->getScrollView()->contentView();
    const ui::View* view = imageView();
    if (!clip || !view || !clip->documentView()) return;
    // The clip scrolls in its document's coordinates, so a point of the image view is converted
    // first.
    clip->scrollToPoint(view->convertPointToView(toUi(p), clip->documentView()));
    // Brings the scrollers in line with the clip's new position.
    mPreview->getScrollView()->reflectScrolledClipView(clip);
}

void Mode::mouseDraggedOnPreviewForHand(const ui::Event& e) {
    const ui::Point at = e.locationInWindow();
    // Counts from the press and not from the last step, so rounding does not add up. A press at
    // (200, 200) with the scroll at (50, 50), dragged to (180, 210), scrolls to (70, 40).
    scrollImageViewTo({mMouseStart.x - at.x + mScrollPoint.x, mMouseStart.y - at.y + mScrollPoint.y});
}

void Mode::mouseUpOnPreviewForHand() {
    mMouseStart = {0, 0};
    mScrollPoint = {0, 0};
}

// ---- zoom tool

void Mode::mouseDownOnPreviewForZoom(const ui::Event& e) {
    mOnlyClick = true;
    makeImageViewFirstResponder(imageView());
    const SPointDouble p = inView(imageView(), e);
    // The event can switch the flag on but not off; a flag already set makes the click step down
    // as well.
    if (option(e)) mOptionKey = true;
    const std::int32_t step = mZoomRate + (mOptionKey ? -1 : 1);
    // The steps run from 0 to 4; a click beyond either end changes nothing.
    if (step < 0 || step > 4) return;
    // Both rates are read before the step is stored, as the old one is needed below to scale the
    // pressed point.
    const double before = getSZoomRate(mZoomRate), after = getSZoomRate(step);
    mZoomRate = step;
    resizePreviewSize(after);
    if (!mPreview) return;
    // Read after the resize, because the transform is built for the image's new size.
    const ui::Rect image = mPreview->getImageViewRect();
    const double degrees = getSRotationRate(mRotation);
    mPreview->setTransform(makeTransform(mMirror, degrees, {image.size.width, image.size.height}),
                           static_cast<std::int32_t>(degrees));
    // The pressed point stays under the centre of what is shown. The clip keeps its offset when
    // the image shrinks under it; held inside the new image first, so that the visible part has
    // the clip's whole size.
    if (ui::ClipView* clip = mPreview->getScrollView()->contentView()) clip->scrollToPoint(clip->bounds().origin);
    // From a rate of 1 to 2 the point (100, 60) becomes (200, 120). With 300 by 200 visible, the
    // scroll origin is then (50, 20), which puts the point in the middle.
    const SPointDouble q{p.x * after / before, p.y * after / before};
    const ui::Rect visible = imageView()->visibleRect();
    scrollImageViewTo({std::floor(q.x - 0.5 * visible.size.width), std::floor(q.y - 0.5 * visible.size.height)});
    if (mPreviewFrame) mPreviewFrame->updateDisplay();
}

void Mode::mouseUpOnPreviewForZoom() {
    mMouseStart = {0, 0};
    mClickCrop = nullptr;
    mCommndKey = false;
    mOnlyClick = false;
}

// ---- multi-crop tool

void Mode::mouseDownOnPreviewForMultiCrop(const ui::Event& e) {
    mOnlyClick = true;
    makeImageViewFirstResponder(imageView());
    const SPointDouble p = inView(imageView(), e);
    mCommndKey = command(e);
    // Null when the press is beside the detected frames; the release then leaves the selection
    // alone.
    mClickCrop = getMultiCropInPoint(p);
}

// Nothing moves here, and the release treats a drag like a click on the pressed frame.
void Mode::mouseDraggedOnPreviewForMultiCrop() { mOnlyClick = false; }

void Mode::mouseUpOnPreviewForMultiCrop() {
    if (mClickCrop) {
        // Ties the timer to the selection, so that the selected frames are the ones whose timer
        // runs.
        const auto select = [](ZEZ1800_CropInfo& c, bool on) {
            c.setSelect(on);
            if (c.getCropView()) c.getCropView()->runTimer(on);
        };
        if (mCommndKey) {
            select(*mClickCrop, !mClickCrop->isSelected());
        } else {
            // Ordinary frames in the list keep their selection; the loop deselects detected ones.
            select(*mClickCrop, true);
            for (const auto& c : mCropList)
                if (c && c != mClickCrop && c->isMultiCrop()) select(*c, false);
        }
    }
    if (mPreview) mPreview->updateDisplay();
    mClickCrop = nullptr;
    mCommndKey = false;
    mOnlyClick = false;
}

// ---- rubber band over the thumbnails

void Mode::mouseDownOnPreviewFrame(const ui::Event& e) {
    if (const auto focus = getFocusThumbnail(); focus && focus->getPreviewView())
        makeImageViewFirstResponder(focus->getPreviewView().get());
    mCommndKey = command(e);
    mMouseStart = inView(mPreviewFrame ? mPreviewFrame->getFrameView().get() : nullptr, e);
    // Removes a band left over from a press whose release did not arrive.
    if (mTumbnailSelView) mTumbnailSelView->removeFromSuperview();
    mTumbnailSelView = nullptr;
}

void Mode::mouseDraggedOnPreviewFrame(const ui::Event& e) {
    if (!mPreviewFrame) return;
    const auto& frameView = mPreviewFrame->getFrameView();
    const SPointDouble p = inView(frameView.get(), e);
    // The band is made at the first drag, so a click shows none.
    if (!mTumbnailSelView) {
        mTumbnailSelView = std::make_shared<ZEZ1800_ThumbnailSelectView>();
        frameView->addSubview(mTumbnailSelView);
    }
    // The minimum and the absolute difference allow a drag in any direction: from (200, 150) to
    // (120, 180) the band is at (120, 150), 80 by 30.
    const ui::Rect band(std::min(mMouseStart.x, p.x), std::min(mMouseStart.y, p.y), std::fabs(p.x - mMouseStart.x),
                        std::fabs(p.y - mMouseStart.y));
    mTumbnailSelView->setFrame(band);
    // Sets marks and leaves the selection as it is. They are worked out anew at each step, so a
    // thumbnail the band has left loses its mark.
    for (const auto& t : mThumbnailList)
        if (t && t->getFrameView()) t->setWillSelected(ui::IntersectsRect(t->getFrameView()->frame(), band));
    mPreviewFrame->updateDisplay();
}

// Turns the marks into a selection and returns whether there were any. Without marks the selection
// and the focus stay as they were.
bool Mode::mouseUpOnPreviewFrame() {
    bool marked = false;
    for (const auto& t : mThumbnailList) marked = marked || (t && t->isWillSelected());
    if (marked) {
        for (const auto& t : mThumbnailList) {
            if (!t) continue;
            const bool will = t->isWillSelected();
            // Without command the marked thumbnails replace the selection; with it each marked one
            // is toggled and the others are untouched.
            if (!mCommndKey) {
                t->setSelected(will);
                if (!will) t->setFocus(false);
            } else if (will) {
                const bool was = t->isSelected();
                t->setSelected(!was);
                // A thumbnail that is no longer selected must not keep the focus.
                if (was) t->setFocus(false);
            }
            t->setWillSelected(false);
        }
        // The steps above may have taken the focus away. It goes to the first selected thumbnail,
        // or, when command has toggled them all off, to the first of the list, which is then
        // selected too.
        if (!getFocusThumbnail() && !mThumbnailList.empty()) {
            std::shared_ptr<ZEZ1800_ThumbnailInfo> first;
            if (getSelectedCropCount() != 0)
                for (const auto& t : mThumbnailList)
                    if (t && t->isSelected()) {
                        first = t;
                        break;
                    }
            if (first) {
                first->setFocus(true);
            } else if (const auto& zero = mThumbnailList.front()) {
                zero->setFocus(true);
                zero->setSelected(true);
            }
        }
    }
    if (mTumbnailSelView) mTumbnailSelView->removeFromSuperview();
    mTumbnailSelView = nullptr;
    if (mPreviewFrame) mPreviewFrame->updateDisplay();
    mCommndKey = false;
    return marked;
}

// ---- thumbnails

namespace {

// Null for a negative index, one past the end or an empty entry, so callers need a single test.
ZEZ1800_ThumbnailInfo* thumbnailAt(const uim::ThumbnailList& list, std::int32_t i) {
    return i >= 0 && static_cast<std::size_t>(i) < list.size() ? list[static_cast<std::size_t>(i)].get() : nullptr;
}

}  // namespace

void Mode::mouseDownOnThumbnail(const ui::Event& e, std::int32_t index) {
    ZEZ1800_ThumbnailInfo* t = thumbnailAt(mThumbnailList, index);
    if (!t) return;
    makeImageViewFirstResponder(t->getPreviewView().get());
    const int clicks = e.clickCount();
    if (clicks == 2 && !command(e)) {
        // A lone thumbnail is not zoomed, yet the double click still ends here.
        if (mThumbnailList.size() > 1) zoomThumbnail(index);
        return;
    }
    // A double click with command goes on to the selection like a single one; further clicks are
    // ignored.
    if (clicks != 1 && clicks != 2) return;
    setSelectedThumbnail(command(e), index);
}

void Mode::mouseDownOnThumbnailPreview(const ui::Event& e, std::int32_t index) {
    ZEZ1800_ThumbnailInfo* t = thumbnailAt(mThumbnailList, index);
    if (!t) return;
    mOnlyClick = true;
    makeImageViewFirstResponder(t->getPreviewView().get());
    setSelectedThumbnail(command(e), index);
    // Tested after the selection step, since a press with command may have deselected this
    // thumbnail.
    if (!t->isSelected() || !t->getCropInfo()) return;
    ZEZ1800_CropInfo& c = *t->getCropInfo();
    const SPointDouble p = inView(t->getPreviewView().get(), e);
    mMouseStart = p;
    // Without an outline the press just announces mode 2; the outline is made at the first drag.
    if (!c.getCropView()) {
        c.setCropMode(2);
        c.setResizeMode(0);
        if (mPreviewFrame) mPreviewFrame->updateDisplay();
        return;
    }
    // A press within the band's reach moves or resizes the frame. One farther away draws it anew,
    // as a thumbnail has a single frame.
    if (ui::PointInRect(toUi(p), grown(c.getCropView()->frame()))) {
        setPressZones(c, p);
    } else {
        c.setCropMode(2);
        c.setResizeMode(0);
    }
    if (t->getPreviewView()) t->getPreviewView()->setNeedsDisplay(true);
}

void Mode::mouseDraggedOnThumbnailPreview(const ui::Event& e, std::int32_t index) {
    ZEZ1800_ThumbnailInfo* t = thumbnailAt(mThumbnailList, index);
    if (!t || !t->isSelected() || !t->getCropInfo()) return;
    ZEZ1800_CropInfo& c = *t->getCropInfo();
    const auto& view = t->getPreviewView();
    const SPointDouble p = inView(view.get(), e);
    if (c.getCropMode() == 2) {
        if (c.getCropView()) {
            // Must precede dragFrame, which clears the flag.
            if (mOnlyClick) c.setSrcView();
        } else {
            // Saved before the new outline replaces the state without one.
            t->saveThumbnailCrop();
            auto outline = std::make_shared<CropViewC1400>(ui::Rect(p.x, p.y, 0, 0));
            c.setCropView(outline);
            if (view) view->addSubview(outline);
            c.setCropMode(2);
        }
    }
    dragFrame(c, p);
}

void Mode::mouseUpOnThumbnailPreview(std::int32_t index, std::int32_t uiMode) {
    ZEZ1800_ThumbnailInfo* t = thumbnailAt(mThumbnailList, index);
    if (!t || !t->isSelected() || !t->getCropInfo()) return;
    ZEZ1800_CropInfo& c = *t->getCropInfo();
    if (c.getCropMode() == 2) {
        c.removeSrcView();
        if (!mOnlyClick) {
            // A drawn frame gets the focused crop as the reference of its tone update; the moved
            // or resized one below gets none.
            const auto focus = getFocusCrop();
            updateAutoToneByCropViewUpdate(c, focus.get());
            mouseUpAfterCreateThumbnailCrop(c);
        } else if (c.getOutputSize() == 0) {
            // A plain click beside the frame of a flexible size drops it: the whole thumbnail again.
            t->removeThumbnailCrop();
            c.removeCropView();
            // The crop covers the whole visible thumbnail again, and the output follows the
            // magnification: 400 wide at 50 gives 200.
            const SSizeDouble v = t->getVisiblePreviewSize_Pixel96();
            c.setInputRect_Pixel96({0, 0, v.width, v.height});
            c.setOutputWidth_Pixel96(v.width * c.getMagnification() / 100.0);
            c.setOutputHeight_Pixel96(v.height * c.getMagnification() / 100.0);
        }
    } else {
        c.removeSrcView();
        if (!mOnlyClick) {
            // A moved frame is not normalised here, a resized one is.
            if (c.getCropMode() == 3) mouseUpAfterCreateThumbnailCrop(c);
            updateAutoToneByCropViewUpdate(c, nullptr);
        }
    }
    c.setLineStyle(0);
    c.setCropMode(0);
    c.setResizeMode(0);
    if (t->getPreviewView()) t->getPreviewView()->setNeedsDisplay(true);
    // Posted after a plain click too; the mode and preview gates are inside the call.
    updateFocusThumbnailPostByPreview(uiMode, mHasPreview);
}
