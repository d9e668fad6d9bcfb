/*
 * Keeps one thumbnail's state in plain fields and passes changes on to whichever crop, frame view
 * and check box are attached, so these may be missing. Rotation, mirror and preview geometry are
 * answered by the crop while there is one and by the fields otherwise. initWithDictionary accepts
 * two stored forms, told apart by the PreviewStartPoint key, while getDictionary writes the form
 * that has it. The thumbnail crop is referenced both here and from the crop, and its methods do
 * nothing without a crop, so setCropInfo has to come first.
 */
#include "ui/module/views/thumbnail_info.h"

#include <algorithm>

#include "ui/module/models/settings_value.h"

namespace {

// The thumbnail form's keys are capitalised, unlike the crop form's.
constexpr const char* kNo = "No";
constexpr const char* kFocus = "Focus";
constexpr const char* kSelected = "Selected";
constexpr const char* kChecked = "Checked";
constexpr const char* kRotation = "Rotation";
constexpr const char* kMirror = "Mirror";
constexpr const char* kZoom = "Zoom";
constexpr const char* kPreviewViewSize = "PreviewViewSize";
constexpr const char* kPreviewRect = "PreviewRect";
// Its presence alone decides which form a dictionary has: with it, lengths are taken as they
// stand; without it, they are scaled and the start point is computed.
constexpr const char* kPreviewStartPoint = "PreviewStartPoint";
constexpr const char* kMcPoints = "McPoints";
// Used here only for writing, like ThumbnailCrop below.
constexpr const char* kCropInfo = "CropInfo";
constexpr const char* kThumbnailCrop = "ThumbnailCrop";
constexpr const char* kX = "X";
constexpr const char* kY = "Y";
constexpr const char* kWidth = "Width";
constexpr const char* kHeight = "Height";

// Factor for the form without a start point: a stored length of 1 becomes about 3779.53.
constexpr double kCmToPixel96 = 9600.0 / 2.54;

// A missing key and a value of another kind both give the null dictionary, which tests false, so
// callers can use one if for both.
cf::Dictionary sub(const cf::Dictionary& d, const char* key) {
    const cf::Value v = d.get(key);
    return v.kind() == cf::Kind::Dictionary ? v.dictionary() : cf::Dictionary::null();
}

// A missing number counts as 0, so a point with only X gets y 0 instead of being rejected.
double inner(const cf::Dictionary& d, const char* key) { return uim::numberValue(d, key).value_or(0.0); }

cf::Dictionary point(double x, double y) {
    cf::Dictionary d;
    d.set(kX, x);
    d.set(kY, y);
    return d;
}

}  // namespace

// Takes both views out of their superviews. Releasing the pointers alone would leave a view on the
// window when something else still holds it.
ZEZ1800_ThumbnailInfo::~ZEZ1800_ThumbnailInfo() {
    mCheckBox.reset();
    if (mPreviewView) mPreviewView->removeFromSuperview();
    if (mFrameView) mFrameView->removeFromSuperview();
}

std::shared_ptr<ZEZ1800_ThumbnailInfo> ZEZ1800_ThumbnailInfo::initWithDictionary(const cf::Dictionary& d,
                                                                                 const SSizeDouble& area) {
    auto t = std::make_shared<ZEZ1800_ThumbnailInfo>();
    // A null dictionary gives a record with its default values, not a null pointer.
    if (!d) return t;
    // The flags are read without presence tests: a missing one reads 0.
    t->mNo = uim::int32Value(d, kNo).value_or(0);
    t->mFocus = uim::boolValue(d, kFocus).value_or(false);
    t->mSelected = uim::boolValue(d, kSelected).value_or(false);
    t->mChecked = uim::boolValue(d, kChecked).value_or(false);
    t->mRotation = uim::int32Value(d, kRotation).value_or(0);
    t->mMirror = uim::boolValue(d, kMirror).value_or(false);
    t->mZoom = uim::boolValue(d, kZoom).value_or(false);
    if (cf::Dictionary s = sub(d, kPreviewViewSize)) t->mPreviewViewSize = {inner(s, kWidth), inner(s, kHeight)};

    const cf::Dictionary rect = sub(d, kPreviewRect);
    if (rect) t->mVisiblePreviewSize = {inner(rect, kWidth), inner(rect, kHeight)};
    // The test is for the key, not its kind: a start point that is no dictionary leaves the point
    // at zero and still keeps the size unscaled.
    if (d.contains(kPreviewStartPoint)) {
        if (cf::Dictionary p = sub(d, kPreviewStartPoint)) t->mPreviewStartPoint = {inner(p, kX), inner(p, kY)};
    } else {
        if (rect) t->mPreviewStartPoint = {inner(rect, kX), inner(rect, kY)};
        SSizeDouble& v = t->mVisiblePreviewSize;
        SPointDouble& s = t->mPreviewStartPoint;
        // Size and position are converted before the turn, because the area they are subtracted
        // from is already in the converted units.
        v.width *= kCmToPixel96;
        v.height *= kCmToPixel96;
        s.x *= kCmToPixel96;
        s.y *= kCmToPixel96;
        double x = s.x;
        const double y = s.y, w = v.width, h = v.height, W = area.width, H = area.height;
        // The mirror comes before the rotation and moves the left edge: with W 10000, x 1000 and w
        // 3000 it gives 6000. A half turn afterwards brings that back to 1000.
        if (t->mMirror) x = W - (x + w);
        // Here the rotation counts quarter turns. With an area of 10000 by 20000 and a rectangle
        // at 1000, 500 sized 3000 by 2000, case 1 gives 500, 6000, case 2 gives 6000, 17500 and
        // case 3 gives 17500, 1000. Any other value leaves the point unturned.
        switch (t->mRotation) {
        case 1: s = {y, W - (x + w)}; break;
        case 2: s = {W - (x + w), H - (y + h)}; break;
        case 3: s = {H - (y + h), x}; break;
        default: s = {x, y}; break;
        }
    }

    // Only the entries that are there; the others stay at zero.
    const cf::Value points = d.get(kMcPoints);
    if (points.kind() == cf::Kind::Array) {
        const cf::Array a = points.array();
        // Entries after the fourth are ignored, since mMcPoints has room for four.
        const int n = std::min<int>(int(a.size()), 4);
        for (int i = 0; i < n; ++i) {
            const cf::Value e = a.at(i);
            const cf::Dictionary p = e.kind() == cf::Kind::Dictionary ? e.dictionary() : cf::Dictionary::null();
            t->mMcPoints[i] = {inner(p, kX), inner(p, kY)};
        }
    }
    return t;
}

cf::Dictionary ZEZ1800_ThumbnailInfo::getDictionary() const {
    cf::Dictionary d;
    // The record's own fields are written, not what the getters report from the crop; the crop's
    // state goes under its own key.
    d.set(kNo, mNo);
    d.set(kFocus, mFocus);
    d.set(kSelected, mSelected);
    d.set(kChecked, mChecked);
    d.set(kRotation, mRotation);
    d.set(kMirror, mMirror);
    d.set(kZoom, mZoom);
    cf::Dictionary viewSize;
    viewSize.set(kWidth, mPreviewViewSize.width);
    viewSize.set(kHeight, mPreviewViewSize.height);
    d.set(kPreviewViewSize, viewSize);
    // The origin is written as 0, 0 because the position goes under PreviewStartPoint, and with
    // that key present the reader takes only the size from this rectangle.
    cf::Dictionary rect = point(0, 0);
    rect.set(kWidth, mVisiblePreviewSize.width);
    rect.set(kHeight, mVisiblePreviewSize.height);
    d.set(kPreviewRect, rect);
    d.set(kPreviewStartPoint, point(mPreviewStartPoint.x, mPreviewStartPoint.y));
    cf::Array points;
    for (const SPointDouble& p : mMcPoints) points.push_back(point(p.x, p.y));
    d.set(kMcPoints, points);
    if (mCropInfo) d.set(kCropInfo, mCropInfo->getDictionary());
    if (mThumbnailCrop) d.set(kThumbnailCrop, mThumbnailCrop->getDictionary());
    return d;
}

void ZEZ1800_ThumbnailInfo::setFocus(bool on) {
    mFocus = on;
    if (mCropInfo) mCropInfo->setFocus(on);
    if (mFrameView) mFrameView->setFocus(on);
}

void ZEZ1800_ThumbnailInfo::setSelected(bool on) {
    mSelected = on;
    if (mCropInfo) mCropInfo->setSelect(on);
    if (mFrameView) mFrameView->setSelected(on);
}

// The mark has no field here: it lives in the frame view, so without one the call has no effect
// and isWillSelected answers false.
void ZEZ1800_ThumbnailInfo::setWillSelected(bool on) {
    if (mFrameView) mFrameView->setWillSelected(on);
}

bool ZEZ1800_ThumbnailInfo::isWillSelected() const { return mFrameView && mFrameView->isWillSelected(); }

void ZEZ1800_ThumbnailInfo::setChecked(bool on) {
    mChecked = on;
    if (mCheckBox) mCheckBox->setState(on ? 1 : 0);
}

// Runs in the opposite direction to setChecked: the box has already changed its state, and the
// record copies it. Without a box the result is unchecked.
void ZEZ1800_ThumbnailInfo::checkBoxAction() { mChecked = mCheckBox && mCheckBox->state() == 1; }

// A null box only drops the present one. The parameter has been moved from by then, so the member
// is tested instead.
void ZEZ1800_ThumbnailInfo::setCheckBox(std::shared_ptr<NoFocusButtonC1400> box) {
    mCheckBox = std::move(box);
    if (!mCheckBox) return;
    mCheckBox->setTarget(this);
    mCheckBox->setAction({"checkBoxAction", [this](ui::Responder*) { checkBoxAction(); }});
}

void ZEZ1800_ThumbnailInfo::setRotation(std::int32_t v) {
    mRotation = v;
    if (mCropInfo) mCropInfo->setRotation(v);
}
// The field can differ from the answer: a rotation set directly on the crop does not reach
// mRotation. With 1 set here and 2 in the crop, the result is 2.
std::int32_t ZEZ1800_ThumbnailInfo::getRotation() const { return mCropInfo ? mCropInfo->getRotation() : mRotation; }

void ZEZ1800_ThumbnailInfo::setMirror(bool on) {
    mMirror = on;
    if (mCropInfo) mCropInfo->setMirror(on);
}
bool ZEZ1800_ThumbnailInfo::getMirror() const { return mCropInfo ? mCropInfo->getMirror() : mMirror; }

void ZEZ1800_ThumbnailInfo::setPreviewViewSize(const SSizeDouble& s) {
    mPreviewViewSize = s;
    if (mCropInfo) mCropInfo->setPreviewViewSize(s);
}
SSizeDouble ZEZ1800_ThumbnailInfo::getPreviewViewSize() const {
    return mCropInfo ? mCropInfo->getPreviewViewSize() : mPreviewViewSize;
}

// Stores the size in both places, so the last one set through the record is still there once the
// crop is taken away.
void ZEZ1800_ThumbnailInfo::setVisiblePreviewSize_Pixel96(const SSizeDouble& s) {
    mVisiblePreviewSize = s;
    if (mCropInfo) mCropInfo->setVisiblePreviewSize_Pixel96(s);
}
SSizeDouble ZEZ1800_ThumbnailInfo::getVisiblePreviewSize_Pixel96() const {
    return mCropInfo ? mCropInfo->getVisiblePreviewSize_Pixel96() : mVisiblePreviewSize;
}

void ZEZ1800_ThumbnailInfo::setPreviewStartPoint_Pixel96(const SPointDouble& p) {
    mPreviewStartPoint = p;
    if (mCropInfo) mCropInfo->setPreviewStartPoint_Pixel96(p);
}
SPointDouble ZEZ1800_ThumbnailInfo::getPreviewStartPoint_Pixel96() const {
    return mCropInfo ? mCropInfo->getPreviewStartPoint_Pixel96() : mPreviewStartPoint;
}

// Only the selection is handed to the new crop. Its rotation, mirror and geometry stay its own and
// are what the getters report from now on.
void ZEZ1800_ThumbnailInfo::setCropInfo(std::shared_ptr<ZEZ1800_CropInfo> crop) {
    mCropInfo = std::move(crop);
    if (mCropInfo) mCropInfo->setSelect(mSelected);
}

// The old thumbnail crop is unlinked on both sides before the new one is linked. The argument
// holds its own reference, so passing the present thumbnail crop survives the reset in
// removeThumbnailCrop.
void ZEZ1800_ThumbnailInfo::setThumbnailCrop(std::shared_ptr<ZEZ1800_CropInfo> crop) {
    if (!mCropInfo) return;
    removeThumbnailCrop();
    mThumbnailCrop = std::move(crop);
    mCropInfo->setThumbnailCrop(mThumbnailCrop);
}

void ZEZ1800_ThumbnailInfo::saveThumbnailCrop() {
    if (!mCropInfo) return;
    // An existing thumbnail crop is refilled rather than replaced, so pointers to it elsewhere see
    // the new values.
    if (!mThumbnailCrop) mThumbnailCrop = ZEZ1800_CropInfo::init();
    mThumbnailCrop->copyCropInfoToThumbnailCrop(mCropInfo.get());
    mCropInfo->setThumbnailCrop(mThumbnailCrop);
}

// Clears both references together; afterwards getThumnailCrop falls back to the crop.
void ZEZ1800_ThumbnailInfo::removeThumbnailCrop() {
    if (!mCropInfo) return;
    mThumbnailCrop.reset();
    mCropInfo->removeThumbnailCrop();
}

void ZEZ1800_ThumbnailInfo::setHidden(bool hidden) {
    // Tracking stops on hiding only. Showing the frame again does not put the rectangle back: that
    // takes updateTrackingRect or a move into a window.
    if (hidden && mPreviewView) mPreviewView->removeTrackingRect();
    if (mFrameView) mFrameView->setHidden(hidden);
}

bool ZEZ1800_ThumbnailInfo::isHidden() const { return mFrameView ? mFrameView->isHidden() : false; }

// The 4 in the parameter is not checked by the language, so the caller must provide room for four
// points. A null pointer is ignored.
void ZEZ1800_ThumbnailInfo::getMultiCropPoints(SPointDouble points[4]) const {
    if (points) std::copy(mMcPoints.begin(), mMcPoints.end(), points);
}

void ZEZ1800_ThumbnailInfo::setMultiCropPoints(const SPointDouble points[4]) {
    if (points) std::copy(points, points + 4, mMcPoints.begin());
}
