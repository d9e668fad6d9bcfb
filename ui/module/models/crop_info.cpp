/*
 * Holds the settings of one crop: its place on the preview, input and output sizes, corrections,
 * colour values and the outline views that draw it. Many setters pass their value on to a
 * thumbnail crop, so the two stay in step while the user works. Two further crops may hang off
 * this one, a base for tone values applied to all and a reference for data persistence; both are
 * filled by copying, not by sharing the caller's object. getDictionary and setDictionary turn the
 * crop into a stored form and back, nested crops included, and the reader also accepts an older
 * form in centimetres. That older form is recognised by its lack of a preview start point, and its
 * lengths are converted while reading.
 */
#include "ui/module/models/crop_info.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/ns/notification_center.h"
#include "ui/module/models/settings_value.h"

namespace {

// Posted with the crop itself as the object when its reference crop is removed, so an observer can
// tell which crop's number is meant.
constexpr const char* kResetRetainNumberPost = "resetRetainNumberPost";

// The keys as stored, typos included.
constexpr const char* kHasView = "HasView";
constexpr const char* kLineStyle = "LineStyle";
constexpr const char* kForcus = "Forcus";
constexpr const char* kSelected = "Selected";
constexpr const char* kCropViewRotation = "CropViewRotation";
constexpr const char* kMultiCrop = "MultiCrop";
constexpr const char* kRotation = "Rotation";
constexpr const char* kMirror = "Mirror";
constexpr const char* kPreviewViewSize = "PreviewViewSize";
constexpr const char* kFullScaleSize = "FullScaleSize";
constexpr const char* kPreviewRect = "PreviewRect";
constexpr const char* kPreviewStartPoint = "PreviewStartPoint";
constexpr const char* kCropCorRect = "cropCorRect";
constexpr const char* kX = "x";
constexpr const char* kY = "y";
constexpr const char* kWidth = "width";
constexpr const char* kHeight = "height";

constexpr const char* kSimImageSource = "SimImageSource";
constexpr const char* kImageSource = "ImageSource";
constexpr const char* kColorMode = "ColorMode";
constexpr const char* kPaperSize = "PaperSize";
constexpr const char* kUnit = "Unit";
constexpr const char* kInputX = "InputX";
constexpr const char* kInputY = "InputY";
constexpr const char* kInputW = "InputW";
constexpr const char* kInputH = "InputH";
// The three entries inside one stored length. The writer fills only the pixel entry; the
// centimetre entry matters when an older dictionary is read.
constexpr const char* kCm = "cm";
constexpr const char* kInch = "inch";
constexpr const char* kPixel = "pixel";

constexpr const char* kResolution = "Resolution";
constexpr const char* kOutputSize = "OutputSize";
constexpr const char* kTempOutputSize = "TempOutputSize";
constexpr const char* kDestination = "Destination";
constexpr const char* kMagnification = "Magnification";
constexpr const char* kFixesRatio = "FixesRatio";
constexpr const char* kRatio = "Ratio";
constexpr const char* kOutputW = "OutputW";
constexpr const char* kOutputH = "OutputH";

// The thirteen stored image settings, in the crop's order (automatic photo correction has no key).
constexpr const char* kImageSettingKeys[] = {
    "AutoTone",      "ImageAdjustment",  "CopyGamma",      "UnsharpMask",   "Descreen",
    "ReduceDust",    "ReduceDustForFAU", "RemoveDust",     "FadingCorrect", "GrainCorrect",
    "BLightCorrect", "BookCorrect",      "AutoDocCorrect",
};
constexpr const char* kExposure = "Exposure";
constexpr const char* kExposureValue = "ExposureValue";
constexpr const char* kAllExposure = "AllExposure";
constexpr const char* kAllExposureBase = "AllExposureBase";
constexpr const char* kAllExposureBaseValue = "AllExposureBaseValue";
constexpr const char* kAllExposureBaseCrop = "AllExposureBaseCrop";
constexpr const char* kReferenceCrop = "ReferenceCrop";
constexpr const char* kRetainNum = "retainNum";

constexpr const char* kChroma = "Chroma";
constexpr const char* kCyanRed = "CyanRed";
constexpr const char* kMagentaGreen = "MagentaGreen";
constexpr const char* kYellowBlue = "YellowBlue";
constexpr const char* kToneBCChannel = "ToneBCChannel";
constexpr const char* kBrightness = "Brightness";
constexpr const char* kContrast = "Contrast";
constexpr const char* kHistChannel = "HistChannel";
constexpr const char* kBlackPt = "BlackPt";
constexpr const char* kMidPt = "MidPt";
constexpr const char* kWhitePt = "WhitePt";
constexpr const char* kGrayPt = "GrayPt";
constexpr const char* kToneCurveChannel = "ToneCurveChannel";
constexpr const char* kToneCurve = "ToneCurve";
constexpr const char* kSetPointCount = "SetPointCount";
constexpr const char* kSetPoint = "SetPoint";
constexpr const char* kSquarePoint = "SquarePoint";
constexpr const char* kSetPtH = "SetPtH";
constexpr const char* kSetPtV = "SetPtV";
constexpr const char* kThreshold = "Threshold";
// The position of a key is the channel index used by channel(): 0 master, 1 red, 2 green, 3 blue.
// Reordering one without the other would store values under the wrong channel.
constexpr const char* kChannelKeys[] = {"master", "red", "green", "blue"};

// Older files keep lengths in centimetres.
constexpr double kCmToPixel96 = 9600.0 / 2.54;

// Point counts come from callers and from stored files, while the point arrays have a fixed number
// of slots. Limiting the count to 0 through kToneCurveSlots keeps a loop over the points inside
// the array.
std::int32_t clampCount(std::int32_t n) { return std::clamp(n, 0, kToneCurveSlots); }

// Gives index access to the four named fields and returns a reference, so readChannels can assign
// through it. An index outside 0 to 2 means blue.
std::int32_t& channel(ChannelValues& c, int i) {
    switch (i) {
    case 0: return c.master;
    case 1: return c.red;
    case 2: return c.green;
    default: return c.blue;
    }
}
// The cast only lets the switch above be reused; the value is copied out and nothing is written to
// the constant object.
std::int32_t channel(const ChannelValues& c, int i) { return channel(const_cast<ChannelValues&>(c), i); }

cf::Dictionary writeChannels(const ChannelValues& c) {
    cf::Dictionary d;
    for (int i = 0; i < 4; ++i) d.set(kChannelKeys[i], channel(c, i));
    return d;
}

// Inside a present sub-dictionary a missing entry reads as 0.
ChannelValues readChannels(const cf::Dictionary& d) {
    ChannelValues c;
    for (int i = 0; i < 4; ++i) channel(c, i) = uim::int32Value(d, kChannelKeys[i]).value_or(0);
    return c;
}

// For entries within a sub-dictionary that is there: a stored size with width 5 and no height
// reads as 5 by 0, and does not keep the earlier height.
double inner(const cf::Dictionary& d, const char* key) { return uim::numberValue(d, key).value_or(0.0); }

cf::Dictionary writeSize(const SSizeDouble& s) {
    cf::Dictionary d;
    d.set(kWidth, s.width);
    d.set(kHeight, s.height);
    return d;
}

cf::Dictionary writeRect(const SRectDouble& r) {
    cf::Dictionary d;
    d.set(kX, r.x);
    d.set(kY, r.y);
    d.set(kWidth, r.width);
    d.set(kHeight, r.height);
    return d;
}

// Centimetres and inches are written as 0 and only the pixel entry carries the value. That is
// enough for reading back, because getDictionary also writes the preview start point, which makes
// readCropLength choose the pixel entry.
cf::Dictionary writeLength(double pixel) {
    cf::Dictionary d;
    d.set(kCm, 0.0);
    d.set(kInch, 0.0);
    d.set(kPixel, pixel);
    return d;
}

// Nests channel, then slot, then an H and V pair. Every slot is written, including those beyond
// the channel's point count, so positions in the file match positions in the array.
cf::Array writePoints(const TagPoint (&points)[kToneCurveChannels][kToneCurveSlots]) {
    cf::Array channels;
    for (int c = 0; c < kToneCurveChannels; ++c) {
        cf::Array slots;
        for (int s = 0; s < kToneCurveSlots; ++s) {
            cf::Dictionary p;
            p.set(kSetPtH, points[c][s].h);
            p.set(kSetPtV, points[c][s].v);
            slots.push_back(p);
        }
        channels.push_back(slots);
    }
    return channels;
}

// Only the entries that are there: an edited file may hold fewer channels or slots, and the slots
// it leaves out read (0, 0).
void readPoints(const cf::Array& channels, TagPoint (&points)[kToneCurveChannels][kToneCurveSlots]) {
    for (int c = 0; c < kToneCurveChannels; ++c) {
        // Clears the channel before reading, so the slots left out do not keep the points of an
        // earlier curve or the constructor's (255, 255) end point.
        for (int s = 0; s < kToneCurveSlots; ++s) points[c][s] = TagPoint{};
        // The kind is checked before the value is taken as an array. A missing or wrongly typed
        // channel ends up as a null array and leaves the cleared slots at (0, 0).
        const cf::Value entry = c < int(channels.size()) ? channels.at(c) : cf::Value();
        const cf::Array slots = entry.kind() == cf::Kind::Array ? entry.array() : cf::Array::null();
        if (!slots) continue;
        // Slots beyond the array's size are ignored, so a longer list in an edited file cannot
        // write past the end.
        const int n = std::min<int>(int(slots.size()), kToneCurveSlots);
        for (int s = 0; s < n; ++s) {
            const cf::Value entry = slots.at(s);
            const cf::Dictionary p = entry.kind() == cf::Kind::Dictionary ? entry.dictionary() : cf::Dictionary::null();
            points[c][s] = TagPoint{uim::int32Value(p, kSetPtH).value_or(0), uim::int32Value(p, kSetPtV).value_or(0)};
        }
    }
}

// Returns a null dictionary for an absent key or a value of another kind. Callers test the result
// in an if, which is how a missing group leaves its fields unchanged.
cf::Dictionary subDictionary(const cf::Dictionary& d, const char* key) {
    const cf::Value v = d.get(key);
    return v.kind() == cf::Kind::Dictionary ? v.dictionary() : cf::Dictionary::null();
}

// A value of another kind counts as absent.
cf::Array subArray(const cf::Dictionary& d, const char* key) {
    const cf::Value v = d.get(key);
    return v.kind() == cf::Kind::Array ? v.array() : cf::Array::null();
}

// The rule for single values when reading: an absent or unreadable entry keeps what the field
// holds, so a partial dictionary changes only what it names.
template <class T, class F>
void ifPresent(const std::optional<T>& v, F&& set) {
    if (v) set(*v);
}

// A length sub-dictionary's value: pixels, or in an older form centimetres. An absent key keeps
// the field.
void readCropLength(const cf::Dictionary& d, const char* key, bool older, double& field) {
    // The value is stored as found, so an older length is still in centimetres here; the calling
    // reader multiplies it afterwards.
    if (cf::Dictionary sub = subDictionary(d, key)) field = inner(sub, older ? kCm : kPixel);
}

}  // namespace

// ---- records

ToneCurvePoints::ToneCurvePoints() : setPointCount{2, 2, 2, 2}, setPoint{}, squarePoint{} {
    // Slot 0 stays at (0, 0) from the initializers and slot 1 becomes the far end. With a count of
    // 2 the set points of a new curve form the straight line from (0, 0) to (255, 255).
    for (int c = 0; c < kToneCurveChannels; ++c) {
        setPoint[c][1] = TagPoint{255, 255};
        squarePoint[c][1] = TagPoint{145, 145};
    }
}

// Negative sides become 0 and give an empty buffer; 4 by 2 gives 24 zero bytes. The sides are
// widened before multiplying so the product does not overflow 32 bits. The buffer size reads the
// members, not the parameters, so width and height must be declared before bytes in the class.
uim::RGBImage::RGBImage(std::int32_t w, std::int32_t h)
    : width(std::max(w, 0)), height(std::max(h, 0)), bytes(std::size_t(width) * std::size_t(height) * 3, 0) {}

// ---- life cycle

ZEZ1800_CropInfo::ZEZ1800_CropInfo() = default;

// Starts from the members' default values, and the dictionary then replaces only the entries it
// contains. A null dictionary leaves a default crop.
ZEZ1800_CropInfo::ZEZ1800_CropInfo(const cf::Dictionary& dict) { setDictionary(dict); }

ZEZ1800_CropInfo::~ZEZ1800_CropInfo() {
    // First, while every member is still there: an observer may look at the crop.
    removeBaseCropOfDataPersistence();
    // The views are shared with their parent, which could keep them on screen after the crop is
    // gone. The timer is stopped before the outline is detached.
    if (mCropView) {
        mCropView->runTimer(false);
        mCropView->removeFromSuperview();
    }
    if (mSrcView) mSrcView->removeFromSuperview();
}

// ---- forwarding setters

void ZEZ1800_CropInfo::setSelect(bool on) {
    // The pattern of the setters in this section: store the value, then hand it to the thumbnail
    // crop if there is one. The dictionary readers write the fields directly, so loading a
    // dictionary does not reach the thumbnail.
    mSelected = on;
    if (mThumbnailCrop) mThumbnailCrop->setSelect(on);
}
void ZEZ1800_CropInfo::setFocus(bool on) {
    mFocus = on;
    if (mThumbnailCrop) mThumbnailCrop->setFocus(on);
}
void ZEZ1800_CropInfo::setImageSourceForStandard(std::int32_t v) {
    mImageSourceForStandard = v;
    if (mThumbnailCrop) mThumbnailCrop->setImageSourceForStandard(v);
}
void ZEZ1800_CropInfo::setImageSource(std::int32_t v) {
    mImageSource = v;
    if (mThumbnailCrop) mThumbnailCrop->setImageSource(v);
}
void ZEZ1800_CropInfo::setColorMode(std::int32_t v) {
    mColorMode = v;
    if (mThumbnailCrop) mThumbnailCrop->setColorMode(v);
}
void ZEZ1800_CropInfo::setPaperSize(std::int32_t v) {
    mPaperSize = v;
    if (mThumbnailCrop) mThumbnailCrop->setPaperSize(v);
}
void ZEZ1800_CropInfo::setDestination(std::int32_t v) {
    mDestination = v;
    if (mThumbnailCrop) mThumbnailCrop->setDestination(v);
}
// Three different sizes follow: the preview view, the whole preview and its visible part. The
// dictionary stores the last two as "FullScaleSize" and as the size of "PreviewRect".
void ZEZ1800_CropInfo::setPreviewViewSize(const SSizeDouble& s) {
    mPreviewViewSize = s;
    if (mThumbnailCrop) mThumbnailCrop->setPreviewViewSize(s);
}
void ZEZ1800_CropInfo::setPreviewSize_Pixel96(const SSizeDouble& s) {
    mPreviewSize = s;
    if (mThumbnailCrop) mThumbnailCrop->setPreviewSize_Pixel96(s);
}
void ZEZ1800_CropInfo::setVisiblePreviewSize_Pixel96(const SSizeDouble& s) {
    mVisiblePreviewSize = s;
    if (mThumbnailCrop) mThumbnailCrop->setVisiblePreviewSize_Pixel96(s);
}
void ZEZ1800_CropInfo::setRotation(std::int32_t v) {
    mRotation = v;
    if (mThumbnailCrop) mThumbnailCrop->setRotation(v);
}
void ZEZ1800_CropInfo::setMirror(bool on) {
    mMirror = on;
    if (mThumbnailCrop) mThumbnailCrop->setMirror(on);
}

// ---- plain accessors with a rule

void ZEZ1800_CropInfo::setRetainNumber(std::int32_t v) {
    // The number indexes the scan module's retain table; one outside it must not reach a request.
    mRetainNumber = (v >= 1 && v <= uim::kMaxRetainNumber) ? v : 0;
}

// The points are taken over as given and only the counts are limited. Callers that pass a count
// above the slot limit get the limit back from the getter.
void ZEZ1800_CropInfo::setToneCurve(const ToneCurvePoints& v) {
    mToneCurve = v;
    for (auto& n : mToneCurve.setPointCount) n = clampCount(n);
}

// A null pointer leaves the points alone. Otherwise the caller must supply four readable points,
// since the array size in the parameter is not enforced by the language.
void ZEZ1800_CropInfo::setMultiCropCorPoints(const SPointDouble points[4]) {
    if (!points) return;
    std::copy(points, points + 4, mMultiCropCorPoints.begin());
}

void ZEZ1800_CropInfo::getMultiCropCorPoints(SPointDouble points[4]) const {
    if (!points) return;
    std::copy(mMultiCropCorPoints.begin(), mMultiCropCorPoints.end(), points);
}

// ---- outline view

void ZEZ1800_CropInfo::removeCropView() {
    // Detaching comes before the release, as the parent view holds its own reference and would
    // otherwise go on showing the outline.
    if (!mCropView) return;
    mCropView->removeFromSuperview();
    mCropView.reset();
}

// The angle is remembered even without an outline view, so it can still be saved; with a view it
// is applied at once.
void ZEZ1800_CropInfo::setCropViewRotation(double degrees) {
    mCropViewRotation = degrees;
    if (mCropView) mCropView->setFrameRotation(degrees);
}

// Nothing is remembered when there is no view: hiding a crop without an outline has no effect on
// one created later.
void ZEZ1800_CropInfo::setHidden(bool hidden) {
    if (mCropView) mCropView->setHidden(hidden);
}

// A crop without an outline counts as hidden, so callers need not test for the view first.
bool ZEZ1800_CropInfo::isHidden() const { return mCropView ? mCropView->isHidden() : true; }

// The style lives in the view alone. Without one the call is dropped, and getDictionary then
// writes 0.
void ZEZ1800_CropInfo::setLineStyle(std::int32_t style) {
    if (mCropView) mCropView->setLineStyle(style);
}

// Copies the outline's current frame. Without an outline the rectangle saved earlier stays as it
// was.
void ZEZ1800_CropInfo::saveRect() {
    if (!mCropView) return;
    const ui::Rect f = mCropView->frame();
    mSaveRect = SRectDouble{f.origin.x, f.origin.y, f.size.width, f.size.height};
}

// Puts a second view where the outline is now, with the same line style and the same parent. The
// old copy goes first, so a call without an outline simply clears it.
void ZEZ1800_CropInfo::setSrcView() {
    removeSrcView();
    if (!mCropView) return;
    // The frame is taken at this moment; moving the outline later does not move this copy. If the
    // outline has no parent, the copy is made but not shown.
    mSrcView = std::make_shared<CropViewC1400>(mCropView->frame());
    mSrcView->setLineStyle(mCropView->getLineStyle());
    if (ui::View* parent = mCropView->superview()) parent->addSubview(mSrcView);
}

void ZEZ1800_CropInfo::removeSrcView() {
    if (!mSrcView) return;
    mSrcView->removeFromSuperview();
    mSrcView.reset();
}

// ---- related crops

void ZEZ1800_CropInfo::setBaseCropOfDataPersistence(const ZEZ1800_CropInfo* crop) {
    // A null argument changes nothing here, unlike in setBaseCropOfApplyToneValueToAll, where it
    // clears. Removing the reference crop has its own method because it also notifies.
    if (!crop) return;
    // Created on first use and then reused, so a later call overwrites the values of the same
    // object. copyCropInfo does not copy a reference crop, so these never form a chain.
    if (!mReferenceCrop) mReferenceCrop = init();
    mReferenceCrop->copyCropInfo(crop);
}

void ZEZ1800_CropInfo::removeBaseCropOfDataPersistence() {
    if (!mReferenceCrop) return;
    // Sent before the pointer is cleared, so an observer can still reach the reference crop
    // through this object. With no reference crop nothing is sent, which makes a second call
    // silent.
    ns::NotificationCenter::defaultCenter().post(kResetRetainNumberPost, this);
    mReferenceCrop.reset();
}

void ZEZ1800_CropInfo::setBaseCropOfApplyToneValueToAll(const ZEZ1800_CropInfo* crop) {
    if (!crop) {
        mBaseCrop.reset();
        return;
    }
    // The crop handed in may be the present base itself, for instance from this object's own
    // getter; there is nothing to copy then.
    if (crop == mBaseCrop.get()) return;
    if (!mBaseCrop) mBaseCrop = init();
    // Copying also brings over the base of the given crop, so a chain of bases is followed until
    // one has none.
    mBaseCrop->copyCropInfo(crop);
}

// ---- copies

void ZEZ1800_CropInfo::copyCropInfo(const ZEZ1800_CropInfo* src) {
    if (!src || src == this) return;
    // Goes through the setters rather than the fields, so the thumbnail crop follows and range
    // rules such as those for the retain number and the point counts apply. Selection, focus, the
    // outline and its rotation, the saved rectangle and the reference crop are not copied and stay
    // this crop's own.
    setImageSourceForStandard(src->getImageSourceForStandard());
    setDestination(src->getDestination());
    setImageSource(src->getImageSource());
    setPaperSize(src->getPaperSize());
    setColorMode(src->getColorMode());
    setUnit(src->getUnit());
    setInputX_Pixel96(src->getInputX_Pixel96());
    setInputY_Pixel96(src->getInputY_Pixel96());
    setInputWidth_Pixel96(src->getInputWidth_Pixel96());
    setInputHeight_Pixel96(src->getInputHeight_Pixel96());
    setFixesRatio(src->isFixesRatio());
    setRatio(src->getRatio());
    setResolution(src->getResolution());
    setOutputSize(src->getOutputSize());
    setDestination(src->getDestination());
    setOutputWidth_Pixel96(src->getOutputWidth_Pixel96());
    setOutputHeight_Pixel96(src->getOutputHeight_Pixel96());
    setMagnification(src->getMagnification());
    // Relies on the enumerators from kAutoTone to kAutoDocCorrect being consecutive, as an integer
    // is cast back to the enum on each pass.
    for (int i = kAutoTone; i <= kAutoDocCorrect; ++i)
        setImageSetting(ImageSetting(i), src->getImageSetting(ImageSetting(i)));
    setExposure(src->isExposure());
    setExposureValue(src->getExposureValue());
    setApplyToneValueToAll(src->isApplyToneValueToAll());
    setExposureOfApplyToneValueToAll(src->isExposureOfApplyToneValueToAll());
    setExposureValueOfApplyToneValueToAll(src->getExposureValueOfApplyToneValueToAll());
    // A source whose base is this very crop would make it copy into its own base.
    if (src->getBaseCropOfApplyToneValueToAll().get() != this)
        setBaseCropOfApplyToneValueToAll(src->getBaseCropOfApplyToneValueToAll().get());
    setPreviewViewSize(src->getPreviewViewSize());
    setPreviewSize_Pixel96(src->getPreviewSize_Pixel96());
    setVisiblePreviewSize_Pixel96(src->getVisiblePreviewSize_Pixel96());
    setPreviewStartPoint_Pixel96(src->getPreviewStartPoint_Pixel96());
    setColorBalance(src->getColorBalance());
    setToneBC_Channel(src->getToneBC_Channel());
    setToneBC(src->getToneBC());
    setHistogram_Channel(src->getHistogram_Channel());
    setHistogram(src->getHistogram());
    setToneCurve_Channel(src->getToneCurve_Channel());
    setToneCurve(src->getToneCurve());
    setThreshold(src->getThreshold());
    setRotation(src->getRotation());
    setMirror(src->getMirror());
    // The rectangle only: the buffers stay, each image keeps its own size.
    setcropCorRect(src->cropCorRect());
    setRetainNumber(src->getRetainNumber());
}

// Brings the corrections and the exposure back to their starting values and drops both related
// crops. The reference crop is released directly here, so no notification is posted.
void ZEZ1800_CropInfo::resetImageSettings() {
    mImageSettings.fill(0);
    mExposure = false;
    mExposureValue = 100;
    mApplyToneValueToAll = false;
    mExposureOfApplyToAll = false;
    mExposureValueOfApplyToAll = 100;
    mBaseCrop.reset();
    mReferenceCrop.reset();
    mRetainNumber = 0;
}

void ZEZ1800_CropInfo::resetColorSettings() {
    mColorBalance = {};
    mToneBCChannel = 0;
    mToneBC = {};
    mHistogramChannel = 0;
    mHistogram = {};
    mToneCurveChannel = 0;
    // Runs the ToneCurvePoints constructor, so the result is the straight curve with two points
    // per channel and not an all-zero one.
    mToneCurve = {};
    mThreshold = 72;
}

// Gives the thumbnail the source, geometry and output settings but none of the corrections or
// colour values. The resets must follow the copy, which would otherwise bring those values back
// in.
void ZEZ1800_CropInfo::copyCropInfoToThumbnailCrop(const ZEZ1800_CropInfo* src) {
    if (!src || src == this) return;
    copyCropInfo(src);
    mBaseCrop.reset();
    resetImageSettings();
    resetColorSettings();
}

// Estimates the bytes of the scanned image. The output size is counted in units of baseResolution
// to the inch and rescaled to the crop's resolution: 9600 by 4800 units at a base of 9600 and a
// resolution of 300 give 300 by 150 pixels, and 135000 bytes in colour mode 3.
std::uint64_t ZEZ1800_CropInfo::getDataSize(std::int32_t baseResolution) const {
    // A base of 0 names no geometry unit: there is no size to give.
    if (baseResolution == 0) return 0;
    double w = mOutputSize.width;
    double h = mOutputSize.height;
    if (baseResolution != mResolution) {
        w = w * mResolution / baseResolution;
        h = h * mResolution / baseResolution;
    }
    // Whole pixels are used from here on, and a negative side counts as 0. The values go back to
    // double so that the products below cannot overflow an integer.
    const double width = std::max(toInt32(w), 0);
    const double height = std::max(toInt32(h), 0);
    double bytes = 0;
    // The mode decides the bytes per pixel: one for mode 1, two for 2, three for 3 and 5, six for
    // 4. An unknown mode gives 0, the same answer as for a missing base.
    switch (mColorMode) {
    // One bit a pixel; adding 7 covers the padding of each row to a full byte. The figure is never
    // below the packed size: 10 pixels by 8 rows pack into 16 bytes and give 17 here.
    case 0: bytes = height * (width + 7) * 0.125; break;
    case 1: bytes = width * height; break;
    case 2: bytes = 2 * width * height; break;
    case 3:
    case 5: bytes = 3 * width * height; break;
    case 4: bytes = 6 * width * height; break;
    default: return 0;
    }
    // Two int32 sides at six bytes a pixel pass 64 bits: the count saturates rather than wrap.
    constexpr double kLimit = 18446744073709551616.0;  // 2^64
    // The test has to come before the cast, because converting a double of 2^64 or more to a
    // 64-bit integer is undefined. 2^64 itself is exact as a double.
    return bytes >= kLimit ? std::numeric_limits<std::uint64_t>::max() : static_cast<std::uint64_t>(bytes);
}

// ---- dictionary form

cf::Dictionary ZEZ1800_CropInfo::getDictionary() const {
    cf::Dictionary d;
    // The view itself is not stored, only whether there was one and its line style. setDictionary
    // creates no view from these two entries.
    d.set(kHasView, mCropView != nullptr);
    d.set(kLineStyle, mCropView ? mCropView->getLineStyle() : 0);
    d.set(kForcus, mFocus);
    d.set(kSelected, mSelected);
    d.set(kCropViewRotation, mCropViewRotation);
    d.set(kMultiCrop, mMultiCrop);
    d.set(kRotation, mRotation);
    d.set(kMirror, mMirror);
    d.set(kPreviewViewSize, writeSize(mPreviewViewSize));
    d.set(kFullScaleSize, writeSize(mPreviewSize));
    // The origin is written as 0 because the position is stored separately as the preview start
    // point; only the older form kept a position in this rectangle.
    d.set(kPreviewRect, writeRect({0, 0, mVisiblePreviewSize.width, mVisiblePreviewSize.height}));
    cf::Dictionary start;
    start.set(kX, mPreviewStartPoint.x);
    start.set(kY, mPreviewStartPoint.y);
    // Always written, also when it is (0, 0): its presence is what tells setDictionary that
    // lengths are in pixels.
    d.set(kPreviewStartPoint, start);
    d.set(kCropCorRect, writeRect(mCropCorRect));

    d.set(kSimImageSource, mImageSourceForStandard);
    d.set(kImageSource, mImageSource);
    d.set(kColorMode, mColorMode);
    d.set(kPaperSize, mPaperSize);
    d.set(kUnit, mUnit);
    d.set(kInputX, writeLength(mInputRect.x));
    d.set(kInputY, writeLength(mInputRect.y));
    d.set(kInputW, writeLength(mInputRect.width));
    d.set(kInputH, writeLength(mInputRect.height));

    d.set(kResolution, mResolution);
    // This is the index of the chosen output size; the dimensions themselves follow under
    // "OutputW" and "OutputH".
    d.set(kOutputSize, mOutputSizeIndex);
    d.set(kTempOutputSize, mTempOutputSize);
    d.set(kDestination, mDestination);
    d.set(kMagnification, mMagnification);
    d.set(kFixesRatio, mFixesRatio);
    d.set(kRatio, writeSize(mRatio));
    d.set(kOutputW, writeLength(mOutputSize.width));
    d.set(kOutputH, writeLength(mOutputSize.height));

    // The enumerator indexes both the key table and the value array. A setting added to the enum
    // needs its key at the same position, or the values would be saved under the wrong names.
    for (int i = kAutoTone; i <= kAutoDocCorrect; ++i) d.set(kImageSettingKeys[i], mImageSettings[i]);
    d.set(kExposure, mExposure);
    d.set(kExposureValue, mExposureValue);
    d.set(kAllExposure, mApplyToneValueToAll);
    d.set(kAllExposureBase, mExposureOfApplyToAll);
    d.set(kAllExposureBaseValue, mExposureValueOfApplyToAll);
    // Each related crop is written whole, with its own related crops inside. The key is left out
    // when there is no such crop.
    if (mBaseCrop) d.set(kAllExposureBaseCrop, mBaseCrop->getDictionary());
    if (mReferenceCrop) d.set(kReferenceCrop, mReferenceCrop->getDictionary());
    d.set(kRetainNum, mRetainNumber);

    d.set(kChroma, mColorBalance.chroma);
    d.set(kCyanRed, mColorBalance.cyanRed);
    d.set(kMagentaGreen, mColorBalance.magentaGreen);
    d.set(kYellowBlue, mColorBalance.yellowBlue);
    d.set(kToneBCChannel, mToneBCChannel);
    d.set(kBrightness, writeChannels(mToneBC.brightness));
    d.set(kContrast, writeChannels(mToneBC.contrast));
    d.set(kHistChannel, mHistogramChannel);
    d.set(kBlackPt, writeChannels(mHistogram.black));
    d.set(kMidPt, writeChannels(mHistogram.mid));
    d.set(kWhitePt, writeChannels(mHistogram.white));
    d.set(kGrayPt, writeChannels(mHistogram.gray));
    d.set(kToneCurveChannel, mToneCurveChannel);
    d.set(kToneCurve, writeChannels(mToneCurve.selectToneCurve));
    // The counts are an array in memory but are stored in the same four-channel form as the other
    // values, with index 0 as master.
    d.set(kSetPointCount, writeChannels({mToneCurve.setPointCount[0], mToneCurve.setPointCount[1],
                                         mToneCurve.setPointCount[2], mToneCurve.setPointCount[3]}));
    d.set(kSetPoint, writePoints(mToneCurve.setPoint));
    d.set(kSquarePoint, writePoints(mToneCurve.squarePoint));
    d.set(kThreshold, mThreshold);
    return d;
}

void ZEZ1800_CropInfo::setDictionary(const cf::Dictionary& d) {
    if (!d) return;
    // Decided once for the whole dictionary and passed to the readers that handle lengths. A
    // nested crop goes through its own setDictionary call and so decides for itself.
    const bool older = !d.contains(kPreviewStartPoint);
    readSelectionFrom(d);
    // The input has to be read before the output: for an older dictionary readOutputFrom divides
    // by the input width, which must already be in pixels by then.
    readInputFrom(d, older);
    readOutputFrom(d, older);
    readImageSettingsFrom(d);
    readColorSettingsFrom(d);
    readPreviewGeometryFrom(d, older);
    // The corrected image's rectangle.
    if (cf::Dictionary r = subDictionary(d, kCropCorRect))
        mCropCorRect = {inner(r, kX), inner(r, kY), inner(r, kWidth), inner(r, kHeight)};
}

// Selection and the outline's rotation.
void ZEZ1800_CropInfo::readSelectionFrom(const cf::Dictionary& d) {
    ifPresent(uim::boolValue(d, kForcus), [&](bool v) { mFocus = v; });
    ifPresent(uim::boolValue(d, kSelected), [&](bool v) { mSelected = v; });
    ifPresent(uim::numberValue(d, kCropViewRotation), [&](double v) { mCropViewRotation = v; });
    // Called through the setter so that an existing outline view turns as well. The line before
    // only updates the field.
    setCropViewRotation(mCropViewRotation);
    ifPresent(uim::boolValue(d, kMultiCrop), [&](bool v) { mMultiCrop = v; });
}

// The input rectangle is kept in pixels; an older form (no preview start point) held centimetres.
void ZEZ1800_CropInfo::readInputFrom(const cf::Dictionary& d, bool older) {
    using uim::int32Value;
    ifPresent(int32Value(d, kSimImageSource), [&](std::int32_t v) { mImageSourceForStandard = v; });
    ifPresent(int32Value(d, kImageSource), [&](std::int32_t v) { mImageSource = v; });
    ifPresent(int32Value(d, kColorMode), [&](std::int32_t v) { mColorMode = v; });
    ifPresent(int32Value(d, kPaperSize), [&](std::int32_t v) { mPaperSize = v; });
    ifPresent(int32Value(d, kUnit), [&](std::int32_t v) { mUnit = v; });
    readCropLength(d, kInputX, older, mInputRect.x);
    readCropLength(d, kInputY, older, mInputRect.y);
    readCropLength(d, kInputW, older, mInputRect.width);
    readCropLength(d, kInputH, older, mInputRect.height);
    // Brings centimetres to the unit used in memory, 9600 to the inch: a width of 21 cm becomes
    // about 79370.
    if (older) {
        mInputRect.x *= kCmToPixel96;
        mInputRect.y *= kCmToPixel96;
        mInputRect.width *= kCmToPixel96;
        mInputRect.height *= kCmToPixel96;
    }
}

void ZEZ1800_CropInfo::readOutputFrom(const cf::Dictionary& d, bool older) {
    using uim::int32Value;
    ifPresent(int32Value(d, kResolution), [&](std::int32_t v) { mResolution = v; });
    ifPresent(int32Value(d, kOutputSize), [&](std::int32_t v) { mOutputSizeIndex = v; });
    ifPresent(int32Value(d, kTempOutputSize), [&](std::int32_t v) { mTempOutputSize = v; });
    ifPresent(int32Value(d, kDestination), [&](std::int32_t v) { mDestination = v; });
    ifPresent(int32Value(d, kMagnification), [&](std::int32_t v) { mMagnification = v; });
    ifPresent(uim::boolValue(d, kFixesRatio), [&](bool v) { mFixesRatio = v; });
    // A stored ratio replaces both sides together; a side missing inside it becomes 0.
    if (cf::Dictionary r = subDictionary(d, kRatio)) mRatio = {inner(r, kWidth), inner(r, kHeight)};
    readCropLength(d, kOutputW, older, mOutputSize.width);
    readCropLength(d, kOutputH, older, mOutputSize.height);
    // The magnification is worked out anew from the converted widths: an output of 10 cm from an
    // input of 5 cm gives 200. With output size index 0 the stored value is kept.
    if (older) {
        mOutputSize.width *= kCmToPixel96;
        mOutputSize.height *= kCmToPixel96;
        // Without an input width there is no ratio to derive: the magnification stays.
        if (mOutputSizeIndex != 0 && mInputRect.width != 0)
            mMagnification = toInt32(100.0 * mOutputSize.width / mInputRect.width);
    }
}

// The corrections, the exposure and the base and reference crops kept whole.
void ZEZ1800_CropInfo::readImageSettingsFrom(const cf::Dictionary& d) {
    using uim::boolValue;
    using uim::int32Value;
    for (int i = kAutoTone; i <= kAutoDocCorrect; ++i)
        ifPresent(int32Value(d, kImageSettingKeys[i]), [&](std::int32_t v) { mImageSettings[i] = v; });
    ifPresent(boolValue(d, kExposure), [&](bool v) { mExposure = v; });
    ifPresent(int32Value(d, kExposureValue), [&](std::int32_t v) { mExposureValue = v; });
    ifPresent(boolValue(d, kAllExposure), [&](bool v) { mApplyToneValueToAll = v; });
    ifPresent(boolValue(d, kAllExposureBase), [&](bool v) { mExposureOfApplyToAll = v; });
    ifPresent(int32Value(d, kAllExposureBaseValue), [&](std::int32_t v) { mExposureValueOfApplyToAll = v; });
    // Read into a new crop, so entries missing from the stored base take default values and not
    // those of the previous base. The old base is replaced only after reading, and without the key
    // it stays.
    if (cf::Dictionary sub = subDictionary(d, kAllExposureBaseCrop)) {
        auto crop = init();
        crop->setDictionary(sub);
        mBaseCrop = std::move(crop);
    }
    if (cf::Dictionary sub = subDictionary(d, kReferenceCrop)) {
        auto crop = init();
        crop->setDictionary(sub);
        mReferenceCrop = std::move(crop);
    }
    // Goes through the setter because of its range check: a stored number outside 1 to
    // kMaxRetainNumber becomes 0.
    ifPresent(int32Value(d, kRetainNum), [&](std::int32_t v) { setRetainNumber(v); });
}

// Colour balance, brightness and contrast, histogram, tone curve and threshold.
void ZEZ1800_CropInfo::readColorSettingsFrom(const cf::Dictionary& d) {
    using uim::int32Value;
    ifPresent(int32Value(d, kChroma), [&](std::int32_t v) { mColorBalance.chroma = v; });
    ifPresent(int32Value(d, kCyanRed), [&](std::int32_t v) { mColorBalance.cyanRed = v; });
    ifPresent(int32Value(d, kMagentaGreen), [&](std::int32_t v) { mColorBalance.magentaGreen = v; });
    ifPresent(int32Value(d, kYellowBlue), [&](std::int32_t v) { mColorBalance.yellowBlue = v; });
    ifPresent(int32Value(d, kToneBCChannel), [&](std::int32_t v) { mToneBCChannel = v; });
    // A group that is present replaces its four channels together, with 0 for a missing one; an
    // absent group keeps them.
    auto channels = [&](const char* key, ChannelValues& field) {
        if (cf::Dictionary sub = subDictionary(d, key)) field = readChannels(sub);
    };
    channels(kBrightness, mToneBC.brightness);
    channels(kContrast, mToneBC.contrast);
    ifPresent(int32Value(d, kHistChannel), [&](std::int32_t v) { mHistogramChannel = v; });
    channels(kBlackPt, mHistogram.black);
    channels(kMidPt, mHistogram.mid);
    channels(kWhitePt, mHistogram.white);
    channels(kGrayPt, mHistogram.gray);
    ifPresent(int32Value(d, kToneCurveChannel), [&](std::int32_t v) { mToneCurveChannel = v; });
    channels(kToneCurve, mToneCurve.selectToneCurve);
    // The counts are limited here as in setToneCurve, since this path writes the field directly
    // and an edited file may hold any number.
    if (cf::Dictionary sub = subDictionary(d, kSetPointCount)) {
        const ChannelValues n = readChannels(sub);
        for (int c = 0; c < kToneCurveChannels; ++c) mToneCurve.setPointCount[c] = clampCount(channel(n, c));
    }
    if (cf::Array a = subArray(d, kSetPoint)) readPoints(a, mToneCurve.setPoint);
    if (cf::Array a = subArray(d, kSquarePoint)) readPoints(a, mToneCurve.squarePoint);
    ifPresent(int32Value(d, kThreshold), [&](std::int32_t v) { mThreshold = v; });
}

// An older form kept the visible rectangle's origin, unrotated and in centimetres: the start
// point is derived from it and every size turned into pixels.
void ZEZ1800_CropInfo::readPreviewGeometryFrom(const cf::Dictionary& d, bool older) {
    // Rotation and mirroring are read first because the conversion of an older start point below
    // depends on them.
    ifPresent(uim::int32Value(d, kRotation), [&](std::int32_t v) { mRotation = v; });
    ifPresent(uim::boolValue(d, kMirror), [&](bool v) { mMirror = v; });
    if (cf::Dictionary s = subDictionary(d, kPreviewViewSize)) mPreviewViewSize = {inner(s, kWidth), inner(s, kHeight)};
    if (cf::Dictionary s = subDictionary(d, kFullScaleSize)) mPreviewSize = {inner(s, kWidth), inner(s, kHeight)};
    const cf::Dictionary previewRect = subDictionary(d, kPreviewRect);
    if (previewRect) mVisiblePreviewSize = {inner(previewRect, kWidth), inner(previewRect, kHeight)};
    // In the present form the sizes are already in pixels and the start point is stored ready for
    // use, so neither conversion applies.
    if (!older) {
        if (cf::Dictionary p = subDictionary(d, kPreviewStartPoint)) mPreviewStartPoint = {inner(p, kX), inner(p, kY)};
        return;
    }
    if (previewRect) {
        // All values in this block are still centimetres. Capitals are the whole preview, small
        // letters the visible part.
        double x = inner(previewRect, kX);
        const double y = inner(previewRect, kY);
        const double W = mPreviewSize.width, H = mPreviewSize.height;
        const double w = mVisiblePreviewSize.width, h = mVisiblePreviewSize.height;
        // Mirroring is undone before the rotation by measuring from the other edge: with W 20, x 2
        // and w 5 the new x is 13.
        if (mMirror) x = W - (x + w);
        // Turns the origin into the rotated preview's coordinates. With W 20, H 30 and an
        // unmirrored 5 by 10 rectangle at (2, 4), rotation 1 gives (4, 13), 2 gives (13, 16) and 3
        // gives (16, 2). Any other value keeps (2, 4).
        switch (mRotation) {
        case 1: mPreviewStartPoint = {y, W - (x + w)}; break;
        case 2: mPreviewStartPoint = {W - (x + w), H - (y + h)}; break;
        case 3: mPreviewStartPoint = {H - (y + h), x}; break;
        default: mPreviewStartPoint = {x, y}; break;
        }
    }
    // Scaling comes last, after the start point has been derived, so that the subtraction above
    // never mixes centimetres with pixels.
    mPreviewSize.width *= kCmToPixel96;
    mPreviewSize.height *= kCmToPixel96;
    mVisiblePreviewSize.width *= kCmToPixel96;
    mVisiblePreviewSize.height *= kCmToPixel96;
    mPreviewStartPoint.x *= kCmToPixel96;
    mPreviewStartPoint.y *= kCmToPixel96;
}
