// The thumbnails of the base scan mode: up to 12 tiles in the preview area, each a frame view with
// its image view and numbered check box, laid out in a grid by their count, one of them zoomed to
// the whole area and paged with the next/back buttons. A thumbnail's number is its index in
// mThumbnailList; its crop sits at the same index of mCropList.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/ui/event.h"
#include "ui/module/base/unit_helpers.h"
#include "ui/module/models/scanner_info.h"
#include "ui/module/models/settings_value.h"
#include "ui/module/modes/base/base_scan_mode.h"
#include "ui/module/modes/base/crop_support.h"
#include "ui/module/views/thumbnail_info.h"
#include "ui/module/views/widgets/preview_widgets.h"

using namespace uim::modes::crop;

namespace {

// Names of the posts observed in registObserverToThumbnailInfo; removeObserverFromThumbnailInfo
// must use the same names for the same views, or a registration stays behind.
constexpr const char* kViewDownPost = "VIEW_DOWN";
constexpr const char* kButtonDownPost = "BUTTON_DOWN";
// Keys of a stored thumbnail's dictionary, read by createThumbnailFromDictionary. kNoKey is the
// exception: it is written into a copy there, over whatever number was stored.
constexpr const char* kHasViewKey = "HasView";
constexpr const char* kCropInfoKey = "CropInfo";
constexpr const char* kThumbnailCropKey = "ThumbnailCrop";
constexpr const char* kNoKey = "No";

// Columns, rows, and the margin the block of tiles keeps in height.
struct Grid {
    int columns, rows;
    // Height in points that makeThumbnailRects keeps free of tiles and gaps when it tests whether
    // the rows fit.
    double heightMargin;
};

// Picks the smallest grid on offer that holds the count, so cells may stay empty: 5 tiles use 2 by
// 3 with one cell free. The ver1500 flag adds two shapes: 2 tiles stand side by side instead of
// taking half of a 2 by 2 grid, and 7 to 9 use 3 by 3 instead of 3 by 4.
Grid gridFor(std::int32_t count, bool ver1500) {
    if (count <= 1) return {1, 1, 100};
    if (count == 2 && ver1500) return {2, 1, 60};
    if (count <= 4) return {2, 2, 60};
    if (count <= 6) return {2, 3, 60};
    if (count <= 9 && ver1500) return {3, 3, 60};
    return {3, 4, 60};
}

SRectDouble zeroRect() { return {0, 0, 0, 0}; }

// A missing key or a value of another kind gives the null dictionary, which tests false, so a
// caller can use the result directly as its condition.
cf::Dictionary subDictionary(const cf::Dictionary& d, const char* key) {
    const cf::Value v = d.get(key);
    return v.kind() == cf::Kind::Dictionary ? v.dictionary() : cf::Dictionary::null();
}

// A key that gives no boolean value counts as false.
bool boolOf(const cf::Dictionary& d, const char* key) { return uim::boolValue(d, key).value_or(false); }

// Null both for an index outside the list and for an empty slot, so one null check covers callers
// that pass on an unchecked index. The negative test comes first because the cast would turn -1
// into a huge size.
ZEZ1800_ThumbnailInfo* at(const uim::ThumbnailList& list, std::int32_t index) {
    if (index < 0 || std::size_t(index) >= list.size()) return nullptr;
    return list[std::size_t(index)].get();
}

}  // namespace

// ---- creation and removal

namespace {

// The frame view, the image view and the check box of thumbnail no, put together, placed in the
// preview area and handed to the thumbnail, which keeps the only references.
void makeCommonViews(ZEZ1800_BaseScanMode& mode, ZEZ1800_ThumbnailInfo& thumbnail, std::int32_t no,
                     std::shared_ptr<ui::Image> image, bool hidden) {
    auto frameView = ZEZ1800_ThumbnailFrameView::initWithNo(no);
    auto previewView = ZEZ1800_ThumbnailPreviewView::initWithNo(no);
    // The x of 0 is provisional: placeFrame centres the box once the tile's width is known, and
    // keeps its y and size.
    auto box = std::make_shared<NoFocusButtonC1400>(ui::Rect(0, 10, 40, 20));
    box->setButtonType(ui::SwitchButton);
    char title[16];
    // Numbers shown to the user start at 1: thumbnail 0 is titled "1" and the last possible one
    // "12".
    std::snprintf(title, sizeof title, "%d", int(no) + 1);
    box->setTitle(title);
    if (image) previewView->setImage(std::move(image));
    frameView->addSubview(previewView);
    frameView->addSubview(box);
    // The frame given here is only a start; each caller ends with resizeThumbnailFrame and
    // resizeThumbnailPreview, which set the real ones.
    if (mode.mPreviewFrame) mode.mPreviewFrame->addView(frameView, previewView->frame());
    thumbnail.setFrameView(std::move(frameView));
    thumbnail.setPreviewView(std::move(previewView));
    thumbnail.setCheckBox(std::move(box));
    thumbnail.setHidden(hidden);
    // Has to follow the three setters above, since the registration takes the views from the
    // thumbnail and skips those that are null.
    mode.registObserverToThumbnailInfo(thumbnail);
}

// A new thumbnail and its crop, both appended; null once the grid is full.
std::shared_ptr<ZEZ1800_ThumbnailInfo> appendThumbnail(ZEZ1800_BaseScanMode& mode,
                                                       std::shared_ptr<ZEZ1800_CropInfo> crop) {
    // Tested before either list grows, so that a refused thumbnail leaves no crop behind and the
    // shared index of the two lists holds.
    if (mode.mThumbnailList.size() >= std::size_t(ZEZ1800_BaseScanMode::kMaxThumbnails)) return nullptr;
    // The number is the list's size before the push, which is the index the new entry gets: with 3
    // thumbnails present the new one is number 3.
    auto thumbnail = ZEZ1800_ThumbnailInfo::initWithNo(std::int32_t(mode.mThumbnailList.size()));
    mode.mCropList.push_back(std::move(crop));
    mode.mThumbnailList.push_back(thumbnail);
    return thumbnail;
}

}  // namespace

// The index matters only while mChangeThumbnailSize is set and names an existing tile, which is
// then refitted; its image and hidden state are left alone. Otherwise a tile is appended whatever
// the index says, and callers must take its number from the result, which is null when the list is
// full.
std::shared_ptr<ZEZ1800_ThumbnailInfo> ZEZ1800_BaseScanMode::createThumbnailWithIndex(std::int32_t index,
                                                                                      std::shared_ptr<ui::Image> image,
                                                                                      const SRectDouble& rect,
                                                                                      bool hidden) {
    const SSizeDouble size{rect.width, rect.height};
    std::shared_ptr<ZEZ1800_ThumbnailInfo> thumbnail;
    if (mChangeThumbnailSize && at(mThumbnailList, index)) {
        // A new thumbnail size: the tile stays, its crop takes the new whole frame, and the turns
        // the user gave it are made again on the new frame.
        thumbnail = mThumbnailList[std::size_t(index)];
        const std::shared_ptr<ZEZ1800_CropInfo> crop = thumbnail->getCropInfo();
        if (crop) {
            // An outline drawn for the old size no longer fits the new frame, so it goes together
            // with the whole-frame copy, and the crop covers the whole tile again.
            if (crop->hasCropView()) {
                thumbnail->removeThumbnailCrop();
                crop->removeCropView();
            }
            crop->setInputPoint_Pixel96({0, 0});
            crop->setInputSize_Pixel96(size);
            crop->setOutputSize_Pixel96(size);
            if (mTemplateCrop) crop->setPreviewSize_Pixel96(mTemplateCrop->getPreviewSize_Pixel96());
        }
        // Turns and mirror are read before the resets below wipe them. The clamp bounds the replay
        // loop to three quarter turns.
        const std::int32_t turns = std::clamp(thumbnail->getRotation(), 0, 3);
        const bool mirrored = thumbnail->getMirror();
        thumbnail->setMirror(false);
        thumbnail->setRotation(0);
        thumbnail->setVisiblePreviewSize_Pixel96(size);
        thumbnail->setPreviewStartPoint_Pixel96({rect.x, rect.y});
        if (crop) {
            // Replayed one quarter turn at a time, passing the rotation reached so far: a stored
            // rotation of 3 calls updateCropByLeftRotate with 1, 2 and 3. The thumbnail takes over
            // the crop's visible size after each step, so the two agree before the next one.
            for (std::int32_t k = 1; k <= turns; ++k) {
                thumbnail->setRotation(k);
                updateCropByLeftRotate(k, *crop);
                thumbnail->setVisiblePreviewSize_Pixel96(crop->getVisiblePreviewSize_Pixel96());
            }
            // The mirror is applied last, on the frame as already turned; the reset above had
            // cleared it so that the turns run unmirrored.
            if (mirrored) {
                thumbnail->setMirror(true);
                updateCropByMirror(true, *crop);
                thumbnail->setVisiblePreviewSize_Pixel96(crop->getVisiblePreviewSize_Pixel96());
            }
        }
    } else {
        auto crop = ZEZ1800_CropInfo::init();
        thumbnail = appendThumbnail(*this, crop);
        if (!thumbnail) return nullptr;
        const std::int32_t no = thumbnail->getNo();
        makeCommonViews(*this, *thumbnail, no, std::move(image), hidden);
        // The template's settings come first, because the whole-tile frame set next must win over
        // the template's own frame and output size.
        if (mTemplateCrop) copyCrop(*mTemplateCrop, *crop, false);
        crop->setInputPoint_Pixel96({0, 0});
        crop->setInputSize_Pixel96(size);
        crop->setOutputSize_Pixel96(size);
        thumbnail->setCropInfo(crop);
        thumbnail->setMirror(false);
        thumbnail->setRotation(0);
        thumbnail->setVisiblePreviewSize_Pixel96(size);
        thumbnail->setPreviewStartPoint_Pixel96({rect.x, rect.y});
        // Only film tiles are turned at creation, when the paper size and the frame's shape call
        // for it. The test reads the thumbnail's rotation, so it stands after the reset to 0.
        if (mScanMode == uim::modes::kScanFilmThumbnail &&
            needRotation90(crop->getPaperSize(), thumbnail->getRotation(), rect.width, rect.height)) {
            thumbnail->setRotation(1);
            updateCropByLeftRotate(1, *crop);
            thumbnail->setVisiblePreviewSize_Pixel96(crop->getVisiblePreviewSize_Pixel96());
        }
        // Every new tile starts selected but only the first has the focus. On the platen all tiles
        // start checked, in other modes only the first.
        thumbnail->setSelected(true);
        thumbnail->setFocus(no == 0);
        thumbnail->setChecked(mScanMode == uim::modes::kScanPlatenThumbnail || no == 0);
    }
    // Frame before preview: the image view is fitted into the frame view's current size.
    resizeThumbnailFrame(thumbnail->getNo());
    resizeThumbnailPreview(thumbnail->getNo());
    if (mPreviewFrame) mPreviewFrame->updateDisplay();
    return thumbnail;
}

// Gives each counted platen thumbnail the size of its corrected rectangle, converted to the platen
// resolution. Only the size is used; the position is dropped and the frame starts at 0, 0. The
// views are not touched, so a layout call has to follow before the change shows.
void ZEZ1800_BaseScanMode::setThumbnailRectFromCropCorRect() {
    log("setThumbnailRectFromCropCorRect");
    if (mScanMode != uim::modes::kScanPlatenThumbnail || !mScannerInfo) return;
    const double from = mScannerInfo->platenPreviewResolution();
    // A negative count is raised to 0 before the cast, which would otherwise make it huge; the
    // list's size bounds the loop from the other side.
    const std::size_t n = std::min(mThumbnailList.size(), std::size_t(std::max(mThumbnailCount, 0)));
    for (std::size_t i = 0; i < n; ++i) {
        const std::shared_ptr<ZEZ1800_ThumbnailInfo>& thumbnail = mThumbnailList[i];
        const std::shared_ptr<ZEZ1800_CropInfo> crop = thumbnail ? thumbnail->getCropInfo() : nullptr;
        if (!crop) continue;
        // The corrected rectangle is in pixels of the platen preview; a zero resolution or an empty
        // rectangle gives no size, and the thumbnail keeps the one it has.
        const SRectDouble corrected = crop->cropCorRect();
        const double w = from > 0 ? convertResolution(corrected.width, from, mPlatenResolution) : 0;
        const double h = from > 0 ? convertResolution(corrected.height, from, mPlatenResolution) : 0;
        // Skips before anything is written, so a thumbnail either takes the whole new geometry or
        // keeps the old one unmixed.
        if (!(std::isfinite(w) && std::isfinite(h) && w > 0 && h > 0)) {
            std::fprintf(stderr, "thumbnail %zu: no usable corrected rectangle, its size is kept\n", i);
            continue;
        }
        const SSizeDouble size{w, h};
        crop->setInputRect_Pixel96({0, 0, w, h});
        crop->setOutputSize_Pixel96(size);
        crop->setRatio(size);
        if (mTemplateCrop) crop->setPreviewSize_Pixel96(mTemplateCrop->getPreviewSize_Pixel96());
        // Saved before the reset to 0, as the replay below needs the old value.
        const std::int32_t turns = std::clamp(thumbnail->getRotation(), 0, 3);
        thumbnail->setMirror(false);
        thumbnail->setRotation(0);
        thumbnail->setVisiblePreviewSize_Pixel96(size);
        thumbnail->setPreviewStartPoint_Pixel96({0, 0});
        // A thumbnail-size change keeps the user's turns (not the mirror).
        if (mChangeThumbnailSize)
            for (std::int32_t k = 1; k <= turns; ++k) {
                thumbnail->setRotation(k);
                updateCropByLeftRotate(k, *crop);
                thumbnail->setVisiblePreviewSize_Pixel96(crop->getVisiblePreviewSize_Pixel96());
            }
    }
}

// Appends a hidden placeholder and ignores the index passed in. With a visible size of 0 by 0,
// resizeThumbnailPreview gives its image view the zero frame until a real size is set.
std::shared_ptr<ZEZ1800_ThumbnailInfo> ZEZ1800_BaseScanMode::createEmptyThumbnailWithIndex(std::int32_t) {
    auto crop = ZEZ1800_CropInfo::init();
    auto thumbnail = appendThumbnail(*this, crop);
    if (!thumbnail) return nullptr;
    const std::int32_t no = thumbnail->getNo();
    makeCommonViews(*this, *thumbnail, no, nullptr, true);
    if (mTemplateCrop) copyCrop(*mTemplateCrop, *crop, false);
    // Follows copyCrop so that the template's frame and output size do not survive in a tile that
    // has no area yet.
    crop->setInputRect_Pixel96(zeroRect());
    crop->setOutputSize_Pixel96({0, 0});
    thumbnail->setCropInfo(crop);
    thumbnail->setMirror(false);
    thumbnail->setRotation(0);
    thumbnail->setVisiblePreviewSize_Pixel96({0, 0});
    thumbnail->setPreviewStartPoint_Pixel96({0, 0});
    thumbnail->setSelected(true);
    thumbnail->setFocus(no == 0);
    thumbnail->setChecked(mScanMode == uim::modes::kScanPlatenThumbnail || no == 0);
    resizeThumbnailFrame(no);
    resizeThumbnailPreview(no);
    return thumbnail;
}

// Restores one stored thumbnail with its crop, outline and whole-frame copy, or returns null for a
// null dictionary or a full list. It starts without an image and hidden; setThumbnailImage shows
// it later, unless another tile is zoomed.
std::shared_ptr<ZEZ1800_ThumbnailInfo> ZEZ1800_BaseScanMode::createThumbnailFromDictionary(const cf::Dictionary& d) {
    // Checked here because appendThumbnail is not used: it would build the thumbnail from a number
    // alone instead of from the stored entry.
    if (!d || mThumbnailList.size() >= std::size_t(kMaxThumbnails)) return nullptr;
    auto crop = ZEZ1800_CropInfo::initWithDictionary(subDictionary(d, kCropInfoKey));
    // The stored number indexes the list and the layout: the position in the list is used instead.
    cf::Dictionary entry = d.deepCopy();
    // Written into the deep copy, so the caller's dictionary keeps its stored number.
    entry.set(kNoKey, cf::Value(double(mThumbnailList.size())));
    auto thumbnail = ZEZ1800_ThumbnailInfo::initWithDictionary(entry, crop->getPreviewSize_Pixel96());
    mCropList.push_back(crop);
    mThumbnailList.push_back(thumbnail);
    const std::int32_t no = thumbnail->getNo();
    makeCommonViews(*this, *thumbnail, no, nullptr, true);
    // The outline starts with an empty rectangle, and updateCropRectFromCrop then derives its
    // place from the restored crop.
    if (boolOf(d, kHasViewKey)) {
        crop->setCropView(std::make_shared<CropViewC1400>(ui::Rect()));
        thumbnail->getPreviewView()->addSubview(crop->getCropView());
        updateCropRectFromCrop(*crop, false);
    }
    thumbnail->setCropInfo(crop);
    if (const cf::Dictionary inner = subDictionary(d, kThumbnailCropKey))
        thumbnail->setThumbnailCrop(ZEZ1800_CropInfo::initWithDictionary(inner));
    // The flags were loaded before the views existed, so each is passed through its setter once
    // more now that the thumbnail has its views.
    thumbnail->setFocus(thumbnail->isFocus());
    thumbnail->setSelected(thumbnail->isSelected());
    thumbnail->setChecked(thumbnail->isChecked());
    resizeThumbnailFrame(no);
    resizeThumbnailPreview(no);
    return thumbnail;
}

// Makes a new tile with its own views around the source's crop, which both thumbnails then share:
// a later change to the crop shows in both. A source without a crop gives null, as does a full
// list.
std::shared_ptr<ZEZ1800_ThumbnailInfo> ZEZ1800_BaseScanMode::createThumbnailFromThumbnailInfo(
    const ZEZ1800_ThumbnailInfo& s) {
    const std::shared_ptr<ZEZ1800_CropInfo> crop = s.getCropInfo();
    if (!crop) return nullptr;
    auto thumbnail = appendThumbnail(*this, crop);
    if (!thumbnail) return nullptr;
    const std::int32_t no = thumbnail->getNo();
    const auto& sourceView = s.getPreviewView();
    makeCommonViews(*this, *thumbnail, no, sourceView ? sourceView->getImage() : nullptr, s.isHidden());
    // The shared crop brings its existing outline along, which is attached to the new tile's image
    // view rather than built again.
    if (crop->hasCropView()) thumbnail->getPreviewView()->addSubview(crop->getCropView());
    // The crop is shared: its own reference to the whole-frame copy is s's thumbnail crop.
    const std::shared_ptr<ZEZ1800_CropInfo> wholeFrame = crop->hasCropView() ? crop->getThumbnailCrop() : nullptr;
    // Everything is read from the source before the new thumbnail takes the crop, so that nothing
    // written through the shared crop below can alter the values being copied.
    const std::int32_t rotation = s.getRotation();
    const bool mirror = s.getMirror();
    const SSizeDouble viewSize = s.getPreviewViewSize(), visible = s.getVisiblePreviewSize_Pixel96();
    const SPointDouble start = s.getPreviewStartPoint_Pixel96();
    thumbnail->setCropInfo(crop);
    if (wholeFrame) thumbnail->setThumbnailCrop(wholeFrame);
    // Must be set before resizeThumbnailFrame, which gives a zoomed tile the whole area and the
    // others their grid cell.
    thumbnail->setZoom(s.isZoom());
    thumbnail->setMirror(mirror);
    thumbnail->setRotation(rotation);
    thumbnail->setPreviewViewSize(viewSize);
    thumbnail->setVisiblePreviewSize_Pixel96(visible);
    thumbnail->setPreviewStartPoint_Pixel96(start);
    thumbnail->setFocus(s.isFocus());
    thumbnail->setSelected(s.isSelected());
    thumbnail->setChecked(s.isChecked());
    resizeThumbnailFrame(no);
    resizeThumbnailPreview(no);
    return thumbnail;
}

void ZEZ1800_BaseScanMode::createThumbnailsFromThumbnailInfos(const uim::ThumbnailList* sources) {
    if (!sources) return;
    // A copy: the other tab's list may be this one's.
    const uim::ThumbnailList list = *sources;
    // Each call appends to mThumbnailList, which would upset a loop running over that same list.
    // Once 12 thumbnails exist the remaining calls add nothing.
    for (const auto& s : list)
        if (s) createThumbnailFromThumbnailInfo(*s);
    if (mPreviewFrame) mPreviewFrame->updateDisplay();
}

void ZEZ1800_BaseScanMode::removeThumbnails() {
    // Observers go first: their removal needs the views, and clearing the list may drop the last
    // references to them.
    for (const auto& thumbnail : mThumbnailList)
        if (thumbnail) removeObserverFromThumbnailInfo(*thumbnail);
    // Both lists are cleared together, because a thumbnail and its crop are matched by index.
    mCropList.clear();
    mThumbnailList.clear();
    mThumbnailCount = 0;
    if (mNextThumbnailBtn) mNextThumbnailBtn->setHidden(true);
}

// Each registration is tied to one view as sender, so a post from another tile's view does not
// arrive through it. The handlers hold a plain pointer to this mode and must be removed before it
// goes. A name added here needs its counterpart in removeObserverFromThumbnailInfo.
void ZEZ1800_BaseScanMode::registObserverToThumbnailInfo(const ZEZ1800_ThumbnailInfo& t) {
    auto onMouse = [this](const ns::Notification& n) { mouseEventOnThumbnail(n); };
    auto onOther = [this](const ns::Notification& n) { enterTextFByOtherControls(n); };
    if (const auto* v = t.getFrameView().get()) {
        registObserver(v, onMouse, uim::kMouseEventOnThumbnailFramePost);
        registObserver(v, onOther, kViewDownPost);
    }
    if (const auto* v = t.getPreviewView().get()) {
        registObserver(v, onMouse, uim::kMouseEventOnThumbnailPreviewPost);
        registObserver(
            v, [this](const ns::Notification& n) { thumbnailPreviewViewUpdateCursorRects(n); },
            uim::kThumbnailPreviewViewUpdateCursorRectsPost);
        registObserver(v, onOther, kViewDownPost);
    }
    if (const auto* v = t.getCheckBox().get()) registObserver(v, onOther, kButtonDownPost);
}

void ZEZ1800_BaseScanMode::removeObserverFromThumbnailInfo(const ZEZ1800_ThumbnailInfo& t) {
    if (const auto* v = t.getFrameView().get()) {
        removeObserver(v, uim::kMouseEventOnThumbnailFramePost);
        removeObserver(v, kViewDownPost);
    }
    if (auto* v = t.getPreviewView().get()) {
        removeObserver(v, uim::kMouseEventOnThumbnailPreviewPost);
        removeObserver(v, uim::kThumbnailPreviewViewUpdateCursorRectsPost);
        removeObserver(v, kViewDownPost);
        // The image view's tracking rectangle ends along with its observers, so the tile stops
        // following the pointer too.
        v->removeTrackingRect();
    }
    if (const auto* v = t.getCheckBox().get()) removeObserver(v, kButtonDownPost);
}

void ZEZ1800_BaseScanMode::setHiddenThumbnail(bool hidden, std::int32_t index) {
    if (auto* t = at(mThumbnailList, index)) t->setHidden(hidden);
}

// ---- images

void ZEZ1800_BaseScanMode::setThumbnailImage(ZEZ1800_PreviewInfo* model) {
    if (!model) return;
    // Recorded too: the module's tests follow the end of a preview by the calls.
    log("setThumbnailImage");
    // The count and the list can differ, for instance before a preview has counted restored tiles,
    // so only indices valid for both are visited.
    const std::int32_t n = std::min<std::int32_t>(mThumbnailCount, std::int32_t(mThumbnailList.size()));
    for (std::int32_t i = 0; i < n; ++i) {
        // The call wants somewhere to put a rectangle; the layout below works from the thumbnail's
        // own visible size instead.
        SRectDouble rect{0, 0, 0, 0};
        setThumbnailImage(model->getThumbnailImageDataAtIndex(i, &rect), i);
        // The image is set first with a transform for the view's present size; the fitting that
        // follows replaces it with one for the final size.
        resizeThumbnailFrame(i);
        resizeThumbnailPreview(i);
    }
    if (mPreviewFrame) mPreviewFrame->updateDisplay();
}

void ZEZ1800_BaseScanMode::setThumbnailImage(std::shared_ptr<ui::Image> image, std::int32_t index) {
    auto* t = at(mThumbnailList, index);
    if (!t || !t->getPreviewView()) return;
    ZEZ1800_ThumbnailPreviewView& view = *t->getPreviewView();
    // The old image goes even when the new one is null, so passing null empties the tile.
    view.removeImage();
    if (image) {
        view.setImage(std::move(image));
        const ui::Rect visible = view.visibleRect();
        const double degrees = getSRotationRate(t->getRotation());
        view.setTransform(makeTransform(t->getMirror(), degrees, {visible.size.width, visible.size.height}),
                          std::int32_t(degrees));
    }
    // While one tile is zoomed the others stay hidden, even if a new image arrives for them.
    t->setHidden(mZoomScan && !t->isZoom());
}

// ---- layout

void ZEZ1800_BaseScanMode::makeThumbnailRects(std::int32_t count, std::array<SRectDouble, 12>& rects) const {
    // Cells past the count stay zero, as does the whole array when the count is outside 1 to 12 or
    // there is no preview area.
    rects.fill(zeroRect());
    if (count < 1 || count > kMaxThumbnails || !mPreviewFrame) return;
    const ui::Rect area = mPreviewFrame->getFrameViewRect();
    const double W = area.size.width, H = area.size.height;
    const Grid g = gridFor(count, mScannerInfo && mScannerInfo->isVer1500Later());
    // Width decides first: 20 points stay free at each side and 10 between columns, and tiles are
    // 3 wide to 4 high. For 4 tiles in an area of 460 by 740, c is (460 - 40 - 10) / 2 = 205 and d
    // about 273.3.
    double c = (W - 40 - (g.columns - 1) * 10) / g.columns;
    double d = c * 4 / 3;
    // When the rows do not fit, the height decides instead. The 4 tiles above need 2 * 273.3 + 10
    // + 60 = 616.7 points: that fits 740, but in a height of 400 d becomes (400 - 60 - 10) / 2 =
    // 165 and c 123.75.
    if (g.rows * d + (g.rows - 1) * 10 + g.heightMargin > H) {
        d = (H - g.heightMargin - (g.rows - 1) * 10) / g.rows;
        c = d * 3 / 4;
    }
    // An area too small for any tile gives no tiles rather than turned-over ones.
    if (!(c > 0) || !(d > 0) || !std::isfinite(c) || !std::isfinite(d)) return;
    const double blockW = g.columns * c + (g.columns - 1) * 10, blockH = g.rows * d + (g.rows - 1) * 10;
    const double left = (W - blockW) / 2, bottom = (H - blockH) / 2;
    for (std::int32_t p = 0; p < count; ++p) {
        // Tiles fill rows from the left, and row 0 is the top one although y grows upwards. In the
        // 460 by 740 example the block starts at 20 across and 91.7 up, so tile 0 sits at y 375
        // and tile 2 at y 91.7, before rounding to whole points.
        const int row = p / g.columns, column = p % g.columns;
        const ui::Rect r =
            ui::IntegralRect(ui::Rect(left + column * (c + 10), bottom + (g.rows - 1 - row) * (d + 10), c, d));
        rects[std::size_t(p)] = fromRect(r);
    }
}

// An index from the count up to 11 gives the zero rectangle; the test here only keeps the array
// access in bounds.
SRectDouble ZEZ1800_BaseScanMode::makeThumbnailRect(std::int32_t index, std::int32_t count) const {
    if (index < 0 || index >= kMaxThumbnails) return zeroRect();
    std::array<SRectDouble, 12> rects;
    makeThumbnailRects(count, rects);
    return rects[std::size_t(index)];
}

namespace {

void placeFrame(ZEZ1800_ThumbnailInfo& t, const SRectDouble& r) {
    if (!t.getFrameView()) return;
    t.getFrameView()->setFrame(toRect(r));
    if (const auto& box = t.getCheckBox()) {
        ui::Rect b = box->frame();
        // Rounded down to a whole point: a 40-point box in a tile 205 wide starts at 82.
        b.origin.x = std::floor((r.width - b.size.width) * 0.5);
        box->setFrame(b);
    }
}

}  // namespace

void ZEZ1800_BaseScanMode::resizeThumbnailFrame() {
    std::array<SRectDouble, 12> rects;
    // Lays out by the list's length, whereas the overload for one index prefers mThumbnailCount;
    // the two agree when every listed tile is counted.
    makeThumbnailRects(std::int32_t(mThumbnailList.size()), rects);
    const SRectDouble one = makeThumbnailRect(0, 1);
    for (std::size_t i = 0; i < mThumbnailList.size() && i < rects.size(); ++i)
        if (auto* t = mThumbnailList[i].get()) placeFrame(*t, t->isZoom() ? one : rects[i]);
    if (!mNextThumbnailBtn || !mPreviewFrame) return;
    // The two buttons meet at the middle of the area.
    const double half = 0.5 * mPreviewFrame->getFrameViewRect().size.width;
    ui::Rect back = mNextThumbnailBtn->getBackBTRect();
    back.origin.x = half - back.size.width;
    mNextThumbnailBtn->setBackBTRect(ui::IntegralRect(back));
    ui::Rect next = mNextThumbnailBtn->getNextBTRect();
    next.origin.x = half;
    mNextThumbnailBtn->setNextBTRect(ui::IntegralRect(next));
}

void ZEZ1800_BaseScanMode::resizeThumbnailFrame(std::int32_t index) {
    auto* t = at(mThumbnailList, index);
    if (!t) return;
    // Thumbnails restored or taken over before a preview counted them are laid out by the list.
    const std::int32_t count =
        mThumbnailCount > 0 ? std::min(mThumbnailCount, kMaxThumbnails) : std::int32_t(mThumbnailList.size());
    placeFrame(*t, t->isZoom() ? makeThumbnailRect(0, 1) : makeThumbnailRect(index, count));
}

// Fits the image view into its frame view in the proportions of the visible part, and then brings
// transform and outline in line. It relies on the frame already being placed.
void ZEZ1800_BaseScanMode::resizeThumbnailPreview(std::int32_t index) {
    log("resizeThumbnailPreview:" + std::to_string(index));  // recorded for the same reason
    auto* t = at(mThumbnailList, index);
    if (!t || !t->getFrameView() || !t->getPreviewView()) return;
    ZEZ1800_ThumbnailPreviewView& view = *t->getPreviewView();
    const ui::Rect frame = t->getFrameView()->frame();
    const double fw = frame.size.width, fh = frame.size.height;
    const SSizeDouble V = t->getVisiblePreviewSize_Pixel96();
    // Width is tried first, with 10 points free at each side. A tile 205 by 273 showing 5100 by
    // 7020 pixels gets pw 185 and ph about 254.6; that plus 50 exceeds 273, so ph becomes 223 and
    // pw about 162.
    double pw = fw - 20, ph = 0;
    bool sized = positive(V.width) && positive(V.height);
    if (sized) {
        ph = pw * V.height / V.width;
        // The 50 points are 30 at the bottom, where the check box sits, and 10 each above and
        // below the image.
        if (fh < ph + 50) {
            ph = fh - 50;
            pw = ph * V.width / V.height;
        }
        sized = positive(pw) && positive(ph);
    }
    // Without a visible size (a thumbnail waiting for its multi-crop area) or room, the image view
    // gets the zero frame and the transform waits for real sizes.
    if (!sized) {
        view.setFrame(ui::Rect());
        return;
    }
    // Centred in the space above the bottom 30 points, which are added after rounding. With a
    // height of 223 in 273 this gives (273 - 223 - 30) / 2 = 10, so the image starts at y 40 and
    // ends 10 below the top.
    ui::Rect r = ui::IntegralRect(ui::Rect((fw - pw) * 0.5, (fh - ph - 30) * 0.5, pw, ph));
    r.origin.y += 30;
    view.setFrame(r);
    // Takes the exact size, not the rounded frame, so the scale between view points and preview
    // pixels stays equal in both directions.
    t->setPreviewViewSize({pw, ph});
    const double degrees = getSRotationRate(t->getRotation());
    view.setTransform(makeTransform(t->getMirror(), degrees, {pw, ph}), std::int32_t(degrees));
    // Comes last because the outline's place depends on the view size just set.
    if (const auto& crop = t->getCropInfo()) updateCropRectFromCrop(*crop, false);
}

void ZEZ1800_BaseScanMode::resizeThumbnailPreview() {
    for (std::size_t i = 0; i < mThumbnailList.size(); ++i) resizeThumbnailPreview(std::int32_t(i));
}

void ZEZ1800_BaseScanMode::updateThumbnail() {
    // All frames first, as each image view is fitted into its frame.
    resizeThumbnailFrame();
    resizeThumbnailPreview();
    if (mPreviewFrame) mPreviewFrame->updateDisplay();
}

// ---- selection, checks and zoom

std::shared_ptr<ZEZ1800_ThumbnailInfo> ZEZ1800_BaseScanMode::getFocusThumbnail() const {
    for (const auto& t : mThumbnailList)
        if (t && t->isFocus()) return t;
    return nullptr;
}

std::shared_ptr<ZEZ1800_ThumbnailInfo> ZEZ1800_BaseScanMode::getThumbnailAtCrop(const ZEZ1800_CropInfo* crop) const {
    if (!crop) return nullptr;
    // Compares addresses, so an equal copy of a crop is not found; if two tiles shared one, the
    // first would be returned.
    for (const auto& t : mThumbnailList)
        if (t && t->getCropInfo().get() == crop) return t;
    return nullptr;
}

// Finds who takes over when the thumbnail at index is deselected: the focused one if that is
// another, else the nearest selected one before it, else the first selected one after it. With 1,
// 3 and 5 selected and 3 focused, index 3 gives 1; without 1 it gives 5. Null means no other is
// selected.
std::shared_ptr<ZEZ1800_ThumbnailInfo> ZEZ1800_BaseScanMode::getNextSelectThumbnail(std::int32_t index) const {
    const std::int32_t n = std::int32_t(mThumbnailList.size());
    for (std::int32_t k = 0; k < n; ++k)
        if (k != index && mThumbnailList[std::size_t(k)] && mThumbnailList[std::size_t(k)]->isFocus())
            return mThumbnailList[std::size_t(k)];
    // The smaller of index and n keeps the start inside the list when the index lies beyond its
    // end.
    for (std::int32_t k = std::min(index, n) - 1; k >= 0; --k)
        if (mThumbnailList[std::size_t(k)] && mThumbnailList[std::size_t(k)]->isSelected())
            return mThumbnailList[std::size_t(k)];
    for (std::int32_t k = 0; k < n; ++k)
        if (k != index && mThumbnailList[std::size_t(k)] && mThumbnailList[std::size_t(k)]->isSelected())
            return mThumbnailList[std::size_t(k)];
    return nullptr;
}

void ZEZ1800_BaseScanMode::setSelectedThumbnail(const ui::Event& event, std::int32_t index) {
    setSelectedThumbnail((event.modifierFlags() & ui::CommandKeyMask) != 0, index);
}

void ZEZ1800_BaseScanMode::setSelectedThumbnail(bool command, std::int32_t index) {
    auto* clicked = at(mThumbnailList, index);
    // A zoomed tile ignores selection clicks, since it already has focus and selection and its
    // neighbours are hidden.
    if (!clicked || clicked->isZoom()) return;
    auto forEach = [this](auto&& f) {
        for (const auto& t : mThumbnailList)
            if (t) f(*t);
    };
    // With select-all on, a click only moves the focus and the command key makes no difference.
    if (mSelectAllThumbnail) {
        forEach([](ZEZ1800_ThumbnailInfo& t) {
            t.setFocus(false);
            t.setSelected(true);
        });
        clicked->setFocus(true);
        clicked->setSelected(true);
    } else if (!command) {
        forEach([](ZEZ1800_ThumbnailInfo& t) {
            t.setFocus(false);
            t.setSelected(false);
        });
        clicked->setFocus(true);
        clicked->setSelected(true);
    } else if (clicked->isSelected()) {
        // The last selected thumbnail stays selected.
        if (const auto replacement = getNextSelectThumbnail(index)) {
            replacement->setFocus(true);
            clicked->setFocus(false);
            clicked->setSelected(false);
        }
    } else {
        // A command click on an unselected tile adds it: the others lose the focus but stay
        // selected.
        forEach([](ZEZ1800_ThumbnailInfo& t) { t.setFocus(false); });
        clicked->setFocus(true);
        clicked->setSelected(true);
    }
    if (mPreviewFrame) mPreviewFrame->updateDisplay();
}

void ZEZ1800_BaseScanMode::selectAllFrames(bool select) {
    if (mThumbnailList.empty()) return;
    for (const auto& t : mThumbnailList) {
        if (!t) continue;
        // Deselecting spares the focused thumbnail, so that the focus stays on a selected tile.
        if (select)
            t->setSelected(true);
        else if (!t->isFocus())
            t->setSelected(false);
    }
    if (mPreviewFrame) mPreviewFrame->updateDisplay();
}

void ZEZ1800_BaseScanMode::checkAllFrames(bool check) {
    if (!isThumbnailMode()) return;
    for (const auto& t : mThumbnailList)
        if (t) t->setChecked(check);
    if (mPreviewFrame) mPreviewFrame->updateDisplay();
}

std::int32_t ZEZ1800_BaseScanMode::getCheckedThumbnailCount() const {
    std::int32_t count = 0;
    // Hidden tiles count as well, so the result does not change while one tile is zoomed.
    for (const auto& thumbnail : mThumbnailList)
        if (thumbnail && thumbnail->isChecked()) ++count;
    return count;
}

namespace {

void placeAgain(ZEZ1800_BaseScanMode& mode, std::int32_t index) {
    mode.resizeThumbnailFrame(index);
    mode.resizeThumbnailPreview(index);
}

}  // namespace

// Toggles: a zoomed target returns everything to the grid, any other becomes the one zoomed tile.
// Focus and selection made by zooming in remain after zooming out; the earlier selection is not
// brought back.
void ZEZ1800_BaseScanMode::zoomThumbnail(std::int32_t index) {
    auto* target = at(mThumbnailList, index);
    if (!target) return;
    const std::int32_t n = std::int32_t(mThumbnailList.size());
    if (target->isZoom()) {
        for (std::int32_t i = 0; i < n; ++i) {
            auto* t = at(mThumbnailList, i);
            if (!t) continue;
            // Cleared before placeAgain, which would otherwise lay the tile out over the whole
            // area again.
            t->setZoom(false);
            t->setHidden(false);
            placeAgain(*this, i);
        }
        if (mNextThumbnailBtn) mNextThumbnailBtn->setHidden(true);
        mZoomScan = false;
    } else {
        for (std::int32_t i = 0; i < n; ++i) {
            auto* t = at(mThumbnailList, i);
            if (!t || t == target) continue;
            t->setFocus(false);
            if (!mSelectAllThumbnail) t->setSelected(false);
            t->setZoom(false);
            t->setHidden(true);
        }
        target->setFocus(true);
        target->setSelected(true);
        target->setZoom(true);
        target->setHidden(false);
        // Runs only after all flags are final, because a tile's zoom flag chooses between its grid
        // cell and the whole area.
        for (std::int32_t i = 0; i < n; ++i) placeAgain(*this, i);
        if (mNextThumbnailBtn) mNextThumbnailBtn->setHidden(false);
        // Read by setThumbnailImage to keep the other tiles hidden, so it must change together
        // with the zoom flags.
        mZoomScan = true;
    }
    if (mPreviewFrame) mPreviewFrame->updateDisplay();
    updateMouseCursorRects();
}

namespace {

std::int32_t zoomedIndex(const uim::ThumbnailList& list) {
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i] && list[i]->isZoom()) return std::int32_t(i);
    return -1;
}

}  // namespace

// Picks the target for a call without an index. A zoomed tile comes first, which makes the call
// zoom out; with nothing selected the first tile is taken, and an empty list is harmless as the
// lookup then finds nothing.
void ZEZ1800_BaseScanMode::zoomThumbnail() {
    if (const std::int32_t z = zoomedIndex(mThumbnailList); z >= 0) return zoomThumbnail(z);
    if (getSelectedCropCount() == 0) return zoomThumbnail(0);
    // Frames selected but none focused: there is no thumbnail to zoom.
    for (std::size_t i = 0; i < mThumbnailList.size(); ++i)
        if (mThumbnailList[i] && mThumbnailList[i]->isFocus()) return zoomThumbnail(std::int32_t(i));
}

namespace {

void moveZoom(ZEZ1800_BaseScanMode& mode, int step) {
    const std::int32_t z = zoomedIndex(mode.mThumbnailList);
    if (z < 0) return;
    const std::int32_t n = std::int32_t(mode.mThumbnailList.size());
    // Wraps at both ends. The extra + n is needed because % keeps the sign: from 0 back among 4,
    // -1 % 4 is -1, and -1 + 4 gives 3. From 3 forward the result is 0.
    const std::int32_t to = ((z + step) % n + n) % n;
    ZEZ1800_ThumbnailInfo& from = *mode.mThumbnailList[std::size_t(z)];
    // The old tile is fully cleared before the new one is set. With a single thumbnail both are
    // the same, and this order leaves it zoomed and visible.
    from.setFocus(false);
    // With select-all on, paging leaves the tiles behind it selected; otherwise the selection
    // travels with the zoom.
    if (!mode.mSelectAllThumbnail) from.setSelected(false);
    from.setZoom(false);
    from.setHidden(true);
    placeAgain(mode, z);
    if (auto* t = mode.mThumbnailList[std::size_t(to)].get()) {
        t->setFocus(true);
        t->setSelected(true);
        t->setZoom(true);
        t->setHidden(false);
        placeAgain(mode, to);
    }
    if (mode.mPreviewFrame) mode.mPreviewFrame->updateDisplay();
}

}  // namespace

void ZEZ1800_BaseScanMode::showNextThumbnail() { moveZoom(*this, 1); }

void ZEZ1800_BaseScanMode::showBackThumbnail() { moveZoom(*this, -1); }
