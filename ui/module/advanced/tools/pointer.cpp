// The pointer on the advanced tab: presses, drags and releases routed to the tool in use on the
// preview, the thumbnails and the thumbnail area; the Option and Delete keys; the read-out of the
// pixel under the pointer for the final review and histogram dialogs; and the eyedropper with
// which the histogram dialog takes its points from the preview.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/ui/event.h"
#include "platform/ui/window.h"
#include "ui/controls/crop_views.h"
#include "ui/module/adjust/finalreview/final_review_dialog.h"
#include "ui/module/adjust/histogram/histogram_dialog.h"
#include "ui/module/adjust/histogram/pixel_values.h"
#include "ui/module/advanced/extend_mode.h"
#include "ui/module/models/crop_info.h"
#include "ui/module/models/scanner_info.h"
#include "ui/module/modes/toolbar/toolbar.h"
#include "ui/module/views/main_window.h"
#include "ui/module/views/preview_views.h"
#include "ui/module/views/thumbnail_info.h"
#include "ui/module/views/thumbnail_views.h"
#include "ui/module/views/widgets/preview_widgets.h"
#include "ui/module/views/widgets/window_widgets.h"

namespace tools = uim::adv::tools;

namespace {

// Passed to the shared release handlers for the preview and the thumbnails; the toolbar goldens
// set the same number as the toolbar's UI mode.
constexpr std::int32_t kAdvancedUIMode = 1;
constexpr std::int32_t kLineStyleSpoit = 2;

SPointDouble toPoint(const ui::Point& p) { return {p.x, p.y}; }
ui::Point toUi(const SPointDouble& p) { return ui::Point{p.x, p.y}; }

std::string decimal(std::int32_t v) {
    // Sixteen bytes are enough for the longest value, -2147483648, which takes eleven characters
    // and the closing zero.
    char buf[16];
    std::snprintf(buf, sizeof buf, "%d", v);
    return buf;
}

// The pointer's place in the window: its screen location less the window's origin.
ui::Point pointerInWindow(const ZEZ1800_UI_MainWindow* main) {
    // Asks for the current location instead of taking it from an event, so the read-out can also
    // be refreshed when no movement brought one, as after an eyedropper release. Without a window
    // the origin counts as 0, 0.
    const ui::Point screen = ui::Event::mouseLocation();
    const ui::Point origin = main && main->getWindow() ? main->getWindow()->frame().origin : ui::Point{};
    return {screen.x - origin.x, screen.y - origin.y};
}

// The crop's image size in pixels; 0 for a rectangle that is not finite.
std::int32_t side(double v) {
    // Written as a negated comparison so that NaN, for which each comparison is false, ends here
    // together with zero and negative sizes.
    if (!(v > 0) || !std::isfinite(v)) return 0;
    // The limit is tested before the cast because converting a double beyond the range of the
    // integer is undefined. A fraction is cut off: 1200.7 becomes 1200.
    return v >= 2147483647.0 ? INT32_MAX : static_cast<std::int32_t>(v);
}

struct Pixel {
    std::uint8_t r, g, b;
};
// Needs valid rows and an index that is not negative. The index was worked out for the crop's
// rectangle, whose size can differ from the buffer's, so it is held to the last column and row: x
// 600 in a buffer 600 wide reads column 599.
Pixel pixelAt(const tools::PixelRows& rows, tools::PixelIndex i) {
    const std::int32_t x = std::min(i.x, rows.width - 1), y = std::min(i.y, rows.height - 1);
    // The offset is computed in size_t so that large scans do not overflow 32 bits. With 1800
    // bytes to a row and 3 to a pixel, x 10 and y 2 give 3600 + 30 = 3630.
    const std::uint8_t* p = rows.data + std::size_t(y) * rows.bytesPerRow + std::size_t(x) * rows.bytesPerPixel;
    return {p[0], p[1], p[2]};
}

}  // namespace

// ---- events on the preview

void ZEZ1800_ExtendMode::mouseEventOnPreview(const ns::Notification& n) {
    // Multi-crop comes before the tool in use; otherwise mToolMode chooses: 0 the crop tool, 1 the
    // hand, 2 the zoom tool, 3 the eyedropper. The steps at the end run after each event that
    // passes the check below, whichever tool took it.
    log("mouseEventOnPreview");
    const std::shared_ptr<ui::Event> e = eventOf(n);
    // A feeder has no preview to work on, and film needs one first. Leaving here also skips the
    // cursor and focus updates at the end.
    if (!e || isADFMode() || (isFilmMode() && !mHasPreview)) return;
    const int type = e->type();
    if (type == ui::LeftMouseDown) {
        if (mMultiCrop)
            mouseDownOnPreviewForMultiCrop(*e);
        else if (mToolMode == 0)
            mouseDownOnPreviewForCrop(*e);
        else if (mToolMode == 1)
            mouseDownOnPreviewForHand(*e);
        else if (mToolMode == 2)
            mouseDownOnPreviewForZoom(*e);
        else if (mToolMode == 3)
            mouseDownOnPreviewForSpoit(*e);
    } else if (type == ui::LeftMouseDragged) {
        if (mMultiCrop) {
            mouseDraggedOnPreviewForMultiCrop();
        } else if (mToolMode == 0) {
            // Dragging with the crop tool changes the crop, so it no longer matches the saved
            // setting that was chosen.
            clearSavedSettingChoice();
            // Taken before the drag handler runs, because that handler can change mOnlyClick; the
            // argument below has to reflect the state in which this drag arrived.
            const bool onlyClick = mOnlyClick;
            mouseDraggedOnPreviewForCrop(*e);
            setValueOfSelectedCrop(onlyClick ? 0 : 1);
        } else if (mToolMode == 1) {
            mouseDraggedOnPreviewForHand(*e);
        } else if (mToolMode == 3) {
            mouseDraggedOnPreviewForSpoit(*e);
        }
    } else if (type == ui::LeftMouseUp) {
        if (mMultiCrop) {
            mouseUpOnPreviewForMultiCrop();
        } else if (mToolMode == 0) {
            // A plain click leaves the final review's magnifier open on 1700 and later. It is
            // decided before the release is handled, while mOnlyClick still describes this press.
            const bool keepMagnifier = mScannerInfo && mScannerInfo->isVer1700Later() && finalIsVisible() && mOnlyClick;
            if (!keepMagnifier && mFinalReviewDialog) mFinalReviewDialog->zoomViewHidden();
            // A release can move the focus to another crop. Comparing the pointers before and
            // after tells that apart from a release that stays with the same crop, which keeps the
            // saved setting.
            const auto before = getFocusCrop();
            mouseUpOnPreviewForCrop(kAdvancedUIMode);
            if (getFocusCrop() != before) clearSavedSettingChoice();
            setValueOfSelectedCrop(0);
        } else if (mToolMode == 1) {
            mouseUpOnPreviewForHand();
        } else if (mToolMode == 2) {
            mouseUpOnPreviewForZoom();
        } else if (mToolMode == 3) {
            mouseUpOnPreviewForSpoit();
        }
        // The release can leave other crops or another focus behind, so the toolbar is brought up
        // to date whichever tool was used.
        setEnabledToolbar();
    }
    setMouseCursor();
    setEnabledMouseDownOnControl(true);
    setFocusAllNumberF(true);
}

void ZEZ1800_ExtendMode::mouseExitedOnPreview(const ns::Notification&) {
    log("mouseExitedOnPreview");
    setMouseCursor();
}

void ZEZ1800_ExtendMode::optionKeyDown(const ns::Notification&) {
    log("optionKeyDown");
    // The flag is changed before the cursor is chosen, so the cursor can follow the key at once
    // without waiting for the pointer to move.
    mOptionKey = true;
    setMouseCursor();
}

void ZEZ1800_ExtendMode::optionKeyUp(const ns::Notification&) {
    log("optionKeyUp");
    mOptionKey = false;
    setMouseCursor();
}

void ZEZ1800_ExtendMode::deleteKeyDownOnPreview(const ns::Notification& n) {
    log("deleteKeyDownOnPreview");
    // The key does nothing while thumbnails show, with an empty crop list or in a zoom scan.
    // Otherwise it takes the toolbar button's path, so key and button delete in the same way.
    if (isThumbnailMode() || mCropList.empty() || mZoomScan) return;
    toolDeleteCropButtonClick(n);
    setEnabledMouseDownOnControl(true);
    setFocusAllNumberF(true);
}

// ---- events on the thumbnails and the thumbnail area

void ZEZ1800_ExtendMode::mouseEventOnThumbnail(const ns::Notification& n) {
    log("mouseEventOnThumbnail");
    const std::shared_ptr<ui::Event> e = eventOf(n);
    if (!e) return;
    // A post without a number gives -1, which the eyedropper handlers turn away as out of range.
    const std::int32_t index = static_cast<std::int32_t>(n.userInfo.get(uim::kThumbnailNoKey).intValue(-1));
    // The same handler serves the frame around a thumbnail and the preview inside it. The
    // difference counts for presses; drags and releases go by the tool in use alone.
    const bool fromFrame = n.name == uim::kMouseEventOnThumbnailFramePost;
    const int type = e->type();
    if (type == ui::LeftMouseDown) {
        if (fromFrame) {
            const auto before = getFocusCrop();
            mouseDownOnThumbnail(*e, index);
            // In a zoom scan the press may have selected ordinary thumbnails too; the selection is
            // taken back from those that do not belong to the zoom.
            if (mZoomScan)
                for (const auto& t : mThumbnailList)
                    if (t && !t->isZoom()) t->setSelected(false);
            if (getFocusCrop() != before) {
                clearSavedSettingChoice();
                // The eyedropper works on the focused crop, so a new focus ends it. The dialog is
                // told first, and mToolMode is then set here as well, so that it returns to 0 even
                // when there is no dialog.
                if (mToolMode == 3) {
                    if (mHistogramDialog) mHistogramDialog->spoitToolStop();
                    mToolMode = 0;
                }
            }
            updateMouseCursorRects();
        } else if (mToolMode == 0) {
            mouseDownOnThumbnailPreview(*e, index);
        } else if (mToolMode == 3) {
            mouseDownOnThumbnailPreviewForSpoit(*e, index);
        }
        setValueOfSelectedCrop(0);
    } else if (type == ui::LeftMouseDragged) {
        if (mToolMode == 0) {
            clearSavedSettingChoice();
            mouseDraggedOnThumbnailPreview(*e, index);
        } else if (mToolMode == 3) {
            mouseDraggedOnThumbnailPreviewForSpoit(*e, index);
        }
        // A drag passes 1, while the press and the release pass 0.
        setValueOfSelectedCrop(1);
    } else if (type == ui::LeftMouseUp) {
        if (mToolMode == 0) {
            const auto before = getFocusCrop();
            // The release can add or remove the frame inside a thumbnail while the focus stays on
            // the same crop object. Comparing pointers would miss that, so the presence of the
            // crop view is remembered too.
            const bool hadFrame = before && before->hasCropView();
            mouseUpOnThumbnailPreview(index, kAdvancedUIMode);
            if (const auto after = getFocusCrop(); after && (after != before || after->hasCropView() != hadFrame))
                clearSavedSettingChoice();
        } else if (mToolMode == 3) {
            mouseUpOnThumbnailPreviewForSpoit(*e, index);
        }
        setValueOfSelectedCrop(0);
    }
    updateMouseCursorRects();
    setMouseCursor();
}

void ZEZ1800_ExtendMode::mouseEventOnPreviewFrameExt(const ns::Notification& n) {
    log("mouseEventOnPreviewFrameExt");
    const std::shared_ptr<ui::Event> e = eventOf(n);
    // The area around the thumbnails takes the pointer just while thumbnails show on a finished
    // preview outside a zoom scan.
    if (!e || !isThumbnailMode() || !mHasPreview || mZoomScan) return;
    const int type = e->type();
    if (type == ui::LeftMouseDown) {
        mouseDownOnPreviewFrame(*e);
    } else if (type == ui::LeftMouseDragged) {
        mouseDraggedOnPreviewFrame(*e);
    } else if (type == ui::LeftMouseUp) {
        if (mouseUpOnPreviewFrame()) clearSavedSettingChoice();
        setValueOfSelectedCrop(0);
    }
}

// ---- pointer movement and the read-out

void ZEZ1800_ExtendMode::mouseMovedOnPreview(const ns::Notification&) {
    log("mouseMovedOnPreview");
    const auto* window = mMainWindow ? mMainWindow->getWindow().get() : nullptr;
    // No read-out while the window is closing, disabled, masked or behind a modal dialog. The null
    // test stands first because the others call into the window.
    if (!window || window->getCloseFlg() || !window->isEnabled() || mWindowMaskView || mModal) return;
    if (isThumbnailMode())
        mouseMovedOnThumbnail();
    else
        mouseMovedOnPlaten();
    setMouseCursor();
}

// Takes the pointer twice, in two coordinate systems: p lies in the view that shows the crop and
// picks the pixel values, q lies in imageView and picks the magnified block. The result is null
// when there is no pixel to read.
cf::Dictionary ZEZ1800_ExtendMode::pixelValueDictionary(const ZEZ1800_CropInfo& crop, const ui::View& view,
                                                        const SPointDouble& p, std::int32_t rotation, bool mirror,
                                                        const ui::View* imageView, const SPointDouble& q,
                                                        const std::shared_ptr<ui::Image>& image) {
    // A crop without buffers, or an image or view without area, has no pixel to read.
    const tools::PixelRows before = tools::rowsOf(crop.getcropBefData());
    const tools::PixelRows after = tools::rowsOf(crop.getcropCorData());
    if (!before.valid() || !after.valid()) return cf::Dictionary::null();
    const SRectDouble cor = crop.cropCorRect();
    const ui::Rect b = view.bounds();
    const auto at =
        tools::pointToPixel(b.size.width, b.size.height, p.x, p.y, rotation, mirror, side(cor.width), side(cor.height));
    if (!at) return cf::Dictionary::null();
    // One index serves both buffers, so the values before and after correction belong to the same
    // spot of the picture.
    const Pixel s = pixelAt(before, *at), t = pixelAt(after, *at);
    cf::Dictionary d;
    d.set(hist::kRedValue, decimal(s.r));
    d.set(hist::kGreenValue, decimal(s.g));
    d.set(hist::kBlueValue, decimal(s.b));
    // The gray value is the green channel, not a mean: a pixel of 120, 130, 140 reads as gray 130.
    d.set(hist::kGrayValue, decimal(s.g));
    d.set(hist::kAfterRedValue, decimal(t.r));
    d.set(hist::kAfterGreenValue, decimal(t.g));
    d.set(hist::kAfterBlueValue, decimal(t.b));
    d.set(hist::kAfterGrayValue, decimal(t.g));
    const std::vector<std::uint8_t> zoom = getZoomImageDataInView(imageView, q, mirror, rotation, image);
    // Without a magnified block the key is left out and the pixel values are still delivered.
    if (!zoom.empty()) d.set(hist::kZoomViewData, cf::Value::data(zoom.data(), zoom.size()));
    return d;
}

void ZEZ1800_ExtendMode::mouseMovedOnPlaten() {
    // Stays null unless a pixel is found, and is handed to the dialogs all the same, so they learn
    // when the pointer has left the picture.
    cf::Dictionary d = cf::Dictionary::null();
    ui::View* image = imageView();
    // 1.
    if (image && mHasPreview && (finalIsVisible() || (histIsVisible() && mToolMode == 3)) && isEnteredInPreview()) {
        // 2.
        const SPointDouble P = toPoint(image->convertPointFromView(pointerInWindow(mMainWindow.get()), nullptr));
        // 3.
        std::shared_ptr<ZEZ1800_CropInfo> crop;
        // The template crop stands in where no crop is available and is not tested against a
        // frame. A crop from the list has to contain the pointer.
        bool test = true;
        if (mToolMode == 3) {
            // The eyedropper reads from the focused crop even if the pointer is over another one;
            // without the eyedropper the crop under the pointer is looked up.
            crop = getFocusCrop();
            if (!crop) crop = mTemplateCrop, test = false;
        } else if (mCropList.empty()) {
            crop = mTemplateCrop, test = false;
        } else {
            crop = getCropInPoint2(P);
        }
        // Values are read in the coordinates of the crop's own view where it has one, and
        // otherwise in those of the whole image.
        const ui::View* view = crop && crop->getCropView() ? crop->getCropView().get() : image;
        if (crop && test && !(crop->getCropView() && ui::PointInRect(toUi(P), crop->getCropView()->frame())))
            crop.reset();
        // 4. and 5.
        if (crop) {
            const SPointDouble inView = toPoint(view->convertPointFromView(toUi(P), image));
            d = pixelValueDictionary(*crop, *view, inView, mRotation, mMirror, image, P,
                                     mPreview->getImageView()->getPreviewImage());
        }
    }
    // 6.
    if (finalIsVisible()) {
        mFinalReviewDialog->setRotation(mRotation);
        mFinalReviewDialog->setMirror(mMirror);
        mFinalReviewDialog->pixelValueSet(d);
    }
    // On the platen the histogram dialog gets values during eyedropper use; the thumbnail version
    // below sends them whenever the dialog is visible.
    if (histIsVisible() && mToolMode == 3) mHistogramDialog->pixelValueSet(d);
}

void ZEZ1800_ExtendMode::mouseMovedOnThumbnail() {
    // 1.
    if (!histIsVisible() && !finalIsVisible()) return;
    cf::Dictionary d = cf::Dictionary::null();
    // The thumbnail under the pointer. It supplies the rotation and mirroring for the final
    // review, even if it has no crop to read a pixel from.
    std::shared_ptr<ZEZ1800_ThumbnailInfo> last;
    // 2. and 3.
    if (mHasPreview) {
        const ui::Point inWindow = pointerInWindow(mMainWindow.get());
        for (const auto& t : mThumbnailList) {
            if (!t || !t->getPreviewView()) continue;
            // A zoom scan limits the search to the zoom's thumbnails, and the eyedropper limits it
            // to thumbnails in focus.
            if (mZoomScan && !t->isZoom()) continue;
            if (mToolMode == 3 && !t->isFocus()) continue;
            ui::View& pv = *t->getPreviewView();
            const SPointDouble P = toPoint(pv.convertPointFromView(inWindow, nullptr));
            // Tests the visible part and not the bounds, so a thumbnail scrolled out of sight does
            // not answer for a point outside its window area.
            if (!ui::PointInRect(toUi(P), pv.visibleRect())) continue;
            last = t;
            std::shared_ptr<ZEZ1800_CropInfo> crop;
            const ui::View* view = &pv;
            // The frame drawn inside a thumbnail wins over the thumbnail as a whole. hasCrop is
            // asked first, because the frame test goes through the inner crop's view.
            if (const auto& inner = t->getCropInfo();
                t->hasCrop() && ui::PointInRect(toUi(P), inner->getCropView()->frame())) {
                crop = inner;
                view = inner->getCropView().get();
            } else {
                crop = t->getThumnailCrop();
            }
            if (crop) {
                const SPointDouble inView = toPoint(view->convertPointFromView(toUi(P), &pv));
                d = pixelValueDictionary(*crop, *view, inView, t->getRotation(), t->getMirror(), &pv, P,
                                         t->getPreviewView()->getImage());
            }
            // The first thumbnail in the list that holds the pointer ends the search.
            break;
        }
    }
    // 4.
    if (finalIsVisible()) {
        // With no thumbnail under the pointer the dialog is set back to no rotation and no
        // mirroring.
        mFinalReviewDialog->setRotation(last ? last->getRotation() : 0);
        mFinalReviewDialog->setMirror(last ? last->getMirror() : false);
        mFinalReviewDialog->pixelValueSet(d);
    }
    if (histIsVisible()) mHistogramDialog->pixelValueSet(d);
}

// ---- the magnified block

namespace {

// The reader of an image; readers of images that are gone are dropped when a new one is made.
tools::BitmapReader& readerFor(std::map<const ui::Image*, tools::BitmapReader>& readers, const ui::Image* image) {
    auto it = readers.find(image);
    if (it != readers.end()) return it->second;
    // The sweep happens when an image is seen for the first time, which keeps the map from growing
    // with each new preview. It runs before the new entry is made, so the reference returned
    // cannot be swept away; erase hands back the next position to go on from.
    for (auto k = readers.begin(); k != readers.end();) k = k->second.expired() ? readers.erase(k) : std::next(k);
    return readers[image];
}

}  // namespace

std::vector<std::uint8_t> ZEZ1800_ExtendMode::getZoomImageDataInView(const ui::View* view, const SPointDouble& p,
                                                                     bool mirror, std::int32_t rotation,
                                                                     const std::shared_ptr<ui::Image>& image) {
    if (!view || !image) return {};
    const ui::Rect b = view->bounds();
    // The block is read from the bitmap's pixels, which need not be as many as the image's points.
    const tools::PixelRows rows = readerFor(mReadoutBitmaps, image.get()).rowsOf(image);
    // The point is scaled by the bitmap's own size and not by the crop's. In an unturned,
    // unmirrored view 300 wide showing a bitmap 600 wide, a point at 150 falls near column 300.
    const auto at = rows.valid() ? tools::pointToPixel(b.size.width, b.size.height, p.x, p.y, rotation, mirror,
                                                       rows.width, rows.height)
                                 : std::nullopt;
    if (!at) return {};
    // magnifierBlock gets a bare pointer, so the buffer must have its full size beforehand.
    std::vector<std::uint8_t> block(tools::kZoomBytes);
    tools::magnifierBlock(rows, at->x, at->y, block.data());
    return block;
}

std::vector<std::uint8_t> ZEZ1800_ExtendMode::getZoomImageDataInImage(const std::shared_ptr<ui::Image>& image,
                                                                      std::int32_t x, std::int32_t y) {
    // Here x and y are already pixels of the bitmap, so no view, rotation or mirroring comes into
    // it. As above, an empty vector stands for no image.
    if (!image) return {};
    std::vector<std::uint8_t> block(tools::kZoomBytes);
    tools::magnifierBlock(readerFor(mReadoutBitmaps, image.get()).rowsOf(image), x, y, block.data());
    return block;
}

// ---- the eyedropper

void ZEZ1800_ExtendMode::spoitToolStart(const ns::Notification& n) {
    // Handles the start and the stop post alike. Starting takes the tool mode over from the
    // toolbar, so its crop, hand and zoom buttons are all switched off.
    if (n.name == hist::kSpoitToolStartPost) {
        mToolMode = 3;
        // The dialog's button state tells which of its points the eyedropper is to set; without a
        // dialog it is none.
        mSpoitMode = mHistogramDialog ? mHistogramDialog->getSpoitButtonState() : hist::kSpoitNone;
        if (mToolbar) {
            mToolbar->setCropMode(false);
            mToolbar->setHandMode(false);
            mToolbar->setZoomMode(false);
        }
    } else if (n.name == hist::kSpoitToolStopPost && mToolMode == 3) {
        // A stop counts only while the eyedropper is in use, so a late one cannot take the mode
        // away from another tool. The crop tool becomes the current one again, and the toolbar is
        // made to show it.
        mToolMode = 0;
        mSpoitMode = hist::kSpoitNone;
        if (mToolbar) {
            mToolbar->setCropMode(true);
            mToolbar->setHandMode(false);
            mToolbar->setZoomMode(false);
        }
    }
    updateMouseCursorRects();
}

// With no rectangle the pixel at p is read; with one, p is ignored and the mean over the area is
// taken. Both come from the data before correction, and null means that there was nothing to read.
cf::Dictionary ZEZ1800_ExtendMode::spoitValueDictionary(const ZEZ1800_CropInfo& crop, const ui::View& view,
                                                        const SPointDouble& p, const std::optional<ui::Rect>& r,
                                                        std::int32_t rotation, bool mirror) {
    const tools::PixelRows rows = tools::rowsOf(crop.getcropBefData());
    if (!rows.valid()) return cf::Dictionary::null();
    const SRectDouble cor = crop.cropCorRect();
    const std::int32_t cw = side(cor.width), ch = side(cor.height);
    const ui::Rect b = view.bounds();
    const double w = b.size.width, h = b.size.height;
    tools::RGBMean v;
    if (!r) {
        const auto at = tools::pointToPixel(w, h, p.x, p.y, rotation, mirror, cw, ch);
        if (!at) return cf::Dictionary::null();
        const Pixel s = pixelAt(rows, *at);
        v = {s.r, s.g, s.b};
    } else {
        // The rectangle was drawn on the picture as shown, so rotation and mirroring are undone
        // before it is mapped to the buffer.
        const SRectDouble u =
            calcNonConvertedRect(mirror, rotation, {w, h}, {r->origin.x, r->origin.y, r->size.width, r->size.height});
        // After a quarter turn the width and height change places: a view of 200 by 300 is passed
        // on as 300 by 200. Masking with 3 folds other counts of turns into the four cases, so 5
        // counts as 1 and -1 as 3.
        const bool turned = (rotation & 3) == 1 || (rotation & 3) == 3;
        const auto area = tools::rectToArea(u, turned ? h : w, turned ? w : h, cw, ch);
        const auto mean = area ? tools::areaAverage(rows, *area) : std::nullopt;
        if (!mean) return cf::Dictionary::null();
        v = *mean;
    }
    cf::Dictionary d;
    d.set(hist::kRedValue, decimal(v.r));
    d.set(hist::kGreenValue, decimal(v.g));
    d.set(hist::kBlueValue, decimal(v.b));
    // Gray follows green here too, in line with the read-out under the pointer.
    d.set(hist::kGrayValue, decimal(v.g));
    return d;
}

void ZEZ1800_ExtendMode::mouseDownOnPreviewForSpoit(const ui::Event& e) {
    mOnlyClick = true;
    // Stays false unless the press lands inside the allowed bounds; the drag and the release look
    // at it and do nothing for a press outside.
    mSpoitStart = false;
    mSpoitView.reset();
    ui::View* image = imageView();
    if (!image) return;
    makeImageViewFirstResponder(image);
    const SPointDouble P = toPoint(image->convertPointFromView(e.locationInWindow(), nullptr));
    const auto focus = getFocusCrop();
    // With a focused crop that has a frame the eyedropper is confined to that frame, otherwise to
    // the visible part of the image.
    const ui::Rect bounds = focus && focus->getCropView() ? focus->getCropView()->frame() : image->visibleRect();
    if (ui::PointInRect(toUi(P), bounds)) {
        mMouseStart = P;
        mSpoitStart = true;
    }
}

void ZEZ1800_ExtendMode::mouseDraggedOnPreviewForSpoit(const ui::Event& e) {
    mOnlyClick = false;
    ui::View* image = imageView();
    if (!mSpoitStart || !image) return;
    const SPointDouble P = toPoint(image->convertPointFromView(e.locationInWindow(), nullptr));
    const auto focus = getFocusCrop();
    const ui::Rect bounds = focus && focus->getCropView() ? focus->getCropView()->frame() : image->visibleRect();
    // The rectangle is made at the first drag and not at the press, so a plain click draws nothing
    // and leaves no view to remove.
    if (!mSpoitView) {
        mSpoitView = std::make_shared<CropViewC1400>(ui::Rect(mMouseStart.x, mMouseStart.y, 0, 0));
        mSpoitView->setLineStyle(kLineStyleSpoit);
        if (mPreview) mPreview->addCrop(mSpoitView);
    }
    mouseDragForCreateSpoit(mMouseStart, P, bounds, *mSpoitView);
}

void ZEZ1800_ExtendMode::mouseDragForCreateSpoit(const SPointDouble& S, const SPointDouble& E, const ui::Rect& B,
                                                 ui::View& view) {
    // S and E may be any two opposite corners, so dragging up or left works like dragging down or
    // right.
    double x = std::min(S.x, E.x), width = std::fabs(S.x - E.x);
    double y = std::min(S.y, E.y), height = std::fabs(S.y - E.y);
    const double right = B.origin.x + B.size.width, top = B.origin.y + B.size.height;
    // The far edge is trimmed first, then the near one. From 50 to 130 in bounds of 0 to 100 the
    // width goes from 80 to 50.
    if (x + width > right) width = right - x;
    // The width is reduced before x is moved, since it needs the old x: from 30 to -20 gives x -20
    // and width 50, which become x 0 and width 30.
    if (x < B.origin.x) width -= B.origin.x - x, x = B.origin.x;
    if (y + height > top) height = top - y;
    if (y < B.origin.y) height -= B.origin.y - y, y = B.origin.y;
    // A point beyond the bounds leaves an empty rectangle rather than one of negative size.
    width = std::max(width, 0.0);
    height = std::max(height, 0.0);
    // The old frame is marked for drawing before the change and the new one after it; without the
    // first, a shrinking rectangle would leave traces.
    if (ui::View* super = view.superview()) super->setNeedsDisplayInRect(view.frame());
    view.setFrame(ui::Rect(x, y, width, height));
    if (ui::View* super = view.superview()) super->setNeedsDisplayInRect(view.frame());
}

void ZEZ1800_ExtendMode::mouseUpOnPreviewForSpoit() {
    if (!mSpoitStart) return;
    ui::View* image = imageView();
    std::optional<ui::Rect> R;
    if (mSpoitView) {
        // The frame is saved before the view goes. Removal comes ahead of the image test, so the
        // rectangle disappears even if the function leaves early.
        R = mSpoitView->frame();
        mSpoitView->removeFromSuperview();
        mSpoitView.reset();
    }
    if (!image) return;
    const auto focus = getFocusCrop();
    const ZEZ1800_CropInfo& crop = focus ? *focus : *mTemplateCrop;
    const ui::View* V = focus && focus->getCropView() ? focus->getCropView().get() : image;
    cf::Dictionary d = cf::Dictionary::null();
    // A drag that ended with an empty rectangle is treated like a click and reads the pixel where
    // the press began.
    if (mOnlyClick || !R || !(R->size.width > 0) || !(R->size.height > 0)) {
        d = spoitValueDictionary(crop, *V, toPoint(V->convertPointFromView(toUi(mMouseStart), image)), std::nullopt,
                                 mRotation, mMirror);
    } else {
        // The rectangle is in the image's coordinates and has to be moved into those of the crop's
        // view, as the values are looked up there.
        d = spoitValueDictionary(crop, *V, {}, V->convertRectFromView(*R, image), mRotation, mMirror);
    }
    // A null result is not sent, so a spot without a pixel leaves the dialog's points as they
    // were.
    if (d && histIsVisible()) mHistogramDialog->spoitValueSet(d);
    // Refreshes the read-out at once, since a release brings no movement of its own.
    mouseMovedOnPlaten();
    if (mPreviewFrame) mPreviewFrame->updateDisplay();
}

void ZEZ1800_ExtendMode::mouseDownOnThumbnailPreviewForSpoit(const ui::Event& e, std::int32_t index) {
    mOnlyClick = true;
    mSpoitStart = false;
    mSpoitView.reset();
    if (index < 0 || std::size_t(index) >= mThumbnailList.size()) return;
    const auto& t = mThumbnailList[std::size_t(index)];
    // A press on a thumbnail out of focus starts nothing, because mSpoitStart has just been
    // cleared.
    if (!t || !t->isFocus() || !t->getPreviewView()) return;
    mMouseStart = toPoint(t->getPreviewView()->convertPointFromView(e.locationInWindow(), nullptr));
    mSpoitStart = true;
}

void ZEZ1800_ExtendMode::mouseDraggedOnThumbnailPreviewForSpoit(const ui::Event& e, std::int32_t index) {
    mOnlyClick = false;
    // The index comes with each event, so it is checked again here instead of being relied on from
    // the press.
    if (!mSpoitStart || index < 0 || std::size_t(index) >= mThumbnailList.size()) return;
    const auto& t = mThumbnailList[std::size_t(index)];
    if (!t || !t->getPreviewView()) return;
    const auto& pv = t->getPreviewView();
    const SPointDouble P = toPoint(pv->convertPointFromView(e.locationInWindow(), nullptr));
    if (!mSpoitView) {
        mSpoitView = std::make_shared<CropViewC1400>(ui::Rect(mMouseStart.x, mMouseStart.y, 0, 0));
        mSpoitView->setLineStyle(kLineStyleSpoit);
        // The rectangle becomes a child of the thumbnail's own preview view, so its frame is in
        // that view's coordinates and the release can use it without conversion.
        pv->addSubview(mSpoitView);
    }
    mouseDragForCreateSpoit(mMouseStart, P, pv->visibleRect(), *mSpoitView);
}

void ZEZ1800_ExtendMode::mouseUpOnThumbnailPreviewForSpoit(const ui::Event& e, std::int32_t index) {
    if (!mSpoitStart) return;
    std::optional<ui::Rect> R;
    // Done before the index and thumbnail checks, so that none of the early returns leaves the
    // rectangle on the screen.
    if (mSpoitView) {
        R = mSpoitView->frame();
        mSpoitView->removeFromSuperview();
        mSpoitView.reset();
    }
    if (index < 0 || std::size_t(index) >= mThumbnailList.size()) return;
    const auto& t = mThumbnailList[std::size_t(index)];
    if (!t || !t->getPreviewView()) return;
    // Takes the crop of the whole thumbnail and not the frame inside it, to match V, which is the
    // whole preview view.
    const auto crop = t->getThumnailCrop();
    if (!crop) return;
    const ui::View& V = *t->getPreviewView();
    cf::Dictionary d = cf::Dictionary::null();
    if (mOnlyClick || !R || !(R->size.width > 0) || !(R->size.height > 0))
        d = spoitValueDictionary(*crop, V, toPoint(V.convertPointFromView(e.locationInWindow(), nullptr)), std::nullopt,
                                 t->getRotation(), t->getMirror());
    else
        d = spoitValueDictionary(*crop, V, {}, *R, t->getRotation(), t->getMirror());
    if (d && histIsVisible()) mHistogramDialog->spoitValueSet(d);
}
