// One crop frame on the preview with every setting a scan of it uses, its outline view, its
// corrected-image buffers and its related crops (reference, apply-to-all base, thumbnail), and its
// flat dictionary form of the window-state file and the favourites.
//
// Geometry fields ending in "_Pixel96" are in the preview model's platen pixels. Every
// double-to-integer store goes through toInt32. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/cf/value.h"
#include "ui/controls/crop_views.h"
#include "ui/module/base/unit_helpers.h"

// Small comparable value structs for colour settings and a self-sizing RGB image come first,
// followed by the crop class that stores them. Most setters are inline and write one field without
// checking the range or updating related fields, so callers keep related values in step. The
// setters declared without a body do more, such as passing the value to the thumbnail crop,
// clamping it or handling a view. Image buffers have a single owner and are lent out as raw
// pointers, while views and related crops are held by shared pointer. setDictionary reads its
// groups of keys over whatever the crop already holds, and getDictionary gives the flat form back.
struct ColorBalanceValues {
    std::int32_t chroma = 0, cyanRed = 0, magentaGreen = 0, yellowBlue = 0;
    bool operator==(const ColorBalanceValues&) const = default;
};

// One value per channel, in the order master, red, green, blue.
struct ChannelValues {
    // The declaration order matters, because HistogramPoints fills this aggregate by position.
    // Reordering the members would silently assign its initial values to other channels.
    std::int32_t master = 0, red = 0, green = 0, blue = 0;
    bool operator==(const ChannelValues&) const = default;
};

// Both groups start at 0 in all four channels, and the defaulted comparison covers all eight
// numbers.
struct ToneBCValues {
    ChannelValues brightness, contrast;
    bool operator==(const ToneBCValues&) const = default;
};

// The initial values are the same for each channel: black 0, mid 128, white 255 and gray 128.
// Comparing with a default-constructed HistogramPoints therefore tells whether any point has been
// moved.
struct HistogramPoints {
    ChannelValues black{0, 0, 0, 0}, mid{128, 128, 128, 128}, white{255, 255, 255, 255}, gray{128, 128, 128, 128};
    bool operator==(const HistogramPoints&) const = default;
};

struct TagPoint {
    std::int32_t h = 0, v = 0;
    bool operator==(const TagPoint&) const = default;
};

// This is both the array size per channel and the highest legal point count. Changing it alters
// the layout of ToneCurvePoints and the range that setToneCurve clamps to.
inline constexpr int kToneCurveSlots = 15;
// The four rows match the number of members in ChannelValues, but here a channel is reached by
// index instead of by name.
inline constexpr int kToneCurveChannels = 4;

struct ToneCurvePoints {
    // This starts at 0 in every channel through its own initialisers. setPointCount has none, so
    // the constructor has to fill it before anything reads it.
    ChannelValues selectToneCurve;
    // Always within 0 ... kToneCurveSlots: readers clamp what files give.
    std::int32_t setPointCount[kToneCurveChannels];
    // Just the first setPointCount entries of a channel's row are live. A neutral curve has a
    // count of 2, so slots 0 and 1 hold its ends and the other 13 are spare.
    TagPoint setPoint[kToneCurveChannels][kToneCurveSlots];
    // These points have no count of their own. The neutral curve ends at 145 here and at 255 in
    // setPoint, so the two tables cannot stand in for each other.
    TagPoint squarePoint[kToneCurveChannels][kToneCurveSlots];

    // The neutral curves: two set points (0, 0)-(255, 255), square points (0, 0)-(145, 145).
    ToneCurvePoints();
    // The comparison goes through all 15 slots of each channel, including those beyond
    // setPointCount. Two curves with the same live points but different leftovers in spare slots
    // are unequal, so clear the spare slots if equality matters.
    bool operator==(const ToneCurvePoints&) const = default;
};

namespace uim {

// An RGB image of the preview model: 8 bits a sample, red, green, blue, rows top to bottom without
// padding, exactly width x height x 3 bytes. It carries its own size, so that a user pastes the
// part it really has, whatever rectangle the crop names.
struct RGBImage {
    std::int32_t width = 0;
    std::int32_t height = 0;
    // With no row padding, the red sample of column x in row y is at (y * width + x) * 3. In an
    // image 4 pixels wide, column 1 of row 2 starts at (2 * 4 + 1) * 3 = 27, with green at 28 and
    // blue at 29.
    std::vector<std::uint8_t> bytes;

    // This gives a 0 x 0 image with no bytes, for which isValid is false.
    RGBImage() = default;
    // Zero-filled; a negative side counts as 0.
    RGBImage(std::int32_t w, std::int32_t h);
    // The sign tests must come first, since a negative side converted to size_t would become a
    // huge number. Converting width before multiplying keeps the product out of 32-bit signed
    // arithmetic. A 2 x 2 image needs exactly 12 bytes; 11 or 13 make it invalid.
    bool isValid() const { return width > 0 && height > 0 && bytes.size() == std::size_t(width) * height * 3; }
};

// Retain numbers that the scan module keeps: 1 ... kMaxRetainNumber; anything else means none.
inline constexpr std::int32_t kMaxRetainNumber = 60;

}  // namespace uim

class ZEZ1800_CropInfo {
public:
    // The creation values.
    ZEZ1800_CropInfo();
    // Creation values, then setDictionary.
    explicit ZEZ1800_CropInfo(const cf::Dictionary& dict);
    // Posts "resetRetainNumberPost" (object: this crop, still whole) first when a reference crop is
    // held; observers must not keep the pointer.
    ~ZEZ1800_CropInfo();
    // Deleting the copy operations, with a destructor declared, also leaves the class without move
    // operations. A crop therefore stays one object at one address, is shared by pointer, and
    // passes its settings on through copyCropInfo.
    ZEZ1800_CropInfo(const ZEZ1800_CropInfo&) = delete;
    ZEZ1800_CropInfo& operator=(const ZEZ1800_CropInfo&) = delete;

    // The result is a shared pointer because the thumbnail, reference and base fields hold crops
    // that way. Each call creates a separate crop.
    static std::shared_ptr<ZEZ1800_CropInfo> init() { return std::make_shared<ZEZ1800_CropInfo>(); }
    static std::shared_ptr<ZEZ1800_CropInfo> initWithDictionary(const cf::Dictionary& dict) {
        return std::make_shared<ZEZ1800_CropInfo>(dict);
    }

    // ---- setters that also reach the thumbnail crop
    void setSelect(bool on);
    void setFocus(bool on);
    // The standard image source has its own field beside the one setImageSource writes, and each
    // has its own getter.
    void setImageSourceForStandard(std::int32_t v);
    void setImageSource(std::int32_t v);
    void setColorMode(std::int32_t v);
    void setPaperSize(std::int32_t v);
    void setDestination(std::int32_t v);
    void setPreviewViewSize(const SSizeDouble& s);
    void setPreviewSize_Pixel96(const SSizeDouble& s);
    void setVisiblePreviewSize_Pixel96(const SSizeDouble& s);
    void setRotation(std::int32_t v);
    void setMirror(bool on);

    // ---- input
    std::int32_t getImageSourceForStandard() const { return mImageSourceForStandard; }
    std::int32_t getImageSource() const { return mImageSource; }
    std::int32_t getColorMode() const { return mColorMode; }
    std::int32_t getPaperSize() const { return mPaperSize; }
    // The rectangle is stored as given: it is not clipped to the preview size, and the output size
    // is not adjusted to it.
    void setInputRect_Pixel96(const SRectDouble& r) { mInputRect = r; }
    SRectDouble getInputRect_Pixel96() const { return mInputRect; }
    // This moves the frame and keeps its size. A rectangle at (10, 20) of 100 x 50 that is given
    // the point (30, 40) becomes (30, 40) of 100 x 50.
    void setInputPoint_Pixel96(const SPointDouble& p) { mInputRect.x = p.x, mInputRect.y = p.y; }
    SPointDouble getInputPoint_Pixel96() const { return {mInputRect.x, mInputRect.y}; }
    void setInputSize_Pixel96(const SSizeDouble& s) { mInputRect.width = s.width, mInputRect.height = s.height; }
    SSizeDouble getInputSize_Pixel96() const { return {mInputRect.width, mInputRect.height}; }
    // Changing x alone also moves the right edge, because the rectangle stores a width and not a
    // second corner. With x 10 and width 100, setting x to 30 moves the right edge from 110 to
    // 130; to hold that edge, set the width to 80 as well.
    void setInputX_Pixel96(double v) { mInputRect.x = v; }
    void setInputY_Pixel96(double v) { mInputRect.y = v; }
    void setInputWidth_Pixel96(double v) { mInputRect.width = v; }
    void setInputHeight_Pixel96(double v) { mInputRect.height = v; }
    double getInputX_Pixel96() const { return mInputRect.x; }
    double getInputY_Pixel96() const { return mInputRect.y; }
    double getInputWidth_Pixel96() const { return mInputRect.width; }
    double getInputHeight_Pixel96() const { return mInputRect.height; }
    void setUnit(std::int32_t v) { mUnit = v; }
    std::int32_t getUnit() const { return mUnit; }
    // This is just a flag. The inline size setters do not consult it, so the code that resizes the
    // frame has to apply the ratio itself.
    void setFixesRatio(bool on) { mFixesRatio = on; }
    bool isFixesRatio() const { return mFixesRatio; }
    // The ratio is kept as two sides and not as a quotient, so a reader that divides them must
    // first handle a side of 0.
    void setRatio(double width, double height) { mRatio = {width, height}; }
    void setRatio(const SSizeDouble& s) { mRatio = s; }
    SSizeDouble getRatio() const { return mRatio; }

    // ---- output
    void setResolution(std::int32_t v) { mResolution = v; }
    std::int32_t getResolution() const { return mResolution; }
    // This stores an index, while setOutputSize_Pixel96 below stores the actual size in another
    // field. Neither updates the other, so a caller changing the choice must set both where both
    // matter.
    void setOutputSize(std::int32_t v) { mOutputSizeIndex = v; }
    std::int32_t getOutputSize() const { return mOutputSizeIndex; }
    // The temporary value has its own field, so setting it leaves the index returned by
    // getOutputSize unchanged.
    void setTempOutputSize(std::int32_t v) { mTempOutputSize = v; }
    std::int32_t getTempOutputSize() const { return mTempOutputSize; }
    std::int32_t getDestination() const { return mDestination; }
    void setOutputSize_Pixel96(const SSizeDouble& s) { mOutputSize = s; }
    SSizeDouble getOutputSize_Pixel96() const { return mOutputSize; }
    // The height and the magnification stay as they were; a proportional change needs the other
    // setters too.
    void setOutputWidth_Pixel96(double v) { mOutputSize.width = v; }
    void setOutputHeight_Pixel96(double v) { mOutputSize.height = v; }
    double getOutputWidth_Pixel96() const { return mOutputSize.width; }
    double getOutputHeight_Pixel96() const { return mOutputSize.height; }
    // The number is stored only. The output size is not recalculated from it, nor is it
    // recalculated when the input or output size changes.
    void setMagnification(std::int32_t v) { mMagnification = v; }
    std::int32_t getMagnification() const { return mMagnification; }

    // ---- image settings
    enum ImageSetting {
        // The enumerators index mImageSettings, so they must start at 0 and run without gaps.
        kAutoTone,
        kColorAdjust,
        kCopyGamma,
        kUnsharpMask,
        kDescreen,
        kReduceDust,
        kReduceDustFAU,
        kRemoveDust,
        kFadingCorrect,
        kGrainCorrect,
        kBackLightCorrect,
        kBookCorrect,
        kAutoDocCorrect,
        kAutoPhotoCorrect,
        // This is the array size and not a setting. It is 14 because the fourteen enumerators
        // before it run from 0 to 13, so a new setting must be added above it.
        kImageSettingCount
    };
    // The index is not checked, so it must be below kImageSettingCount. The named setters and
    // getters that follow use the same slots: after setDescreen(2), getImageSetting(kDescreen)
    // returns 2.
    void setImageSetting(ImageSetting which, std::int32_t v) { mImageSettings[which] = v; }
    std::int32_t getImageSetting(ImageSetting which) const { return mImageSettings[which]; }
    void setAutoTone(std::int32_t v) { mImageSettings[kAutoTone] = v; }
    void setColorAdjust(std::int32_t v) { mImageSettings[kColorAdjust] = v; }
    void setCopyGamma(std::int32_t v) { mImageSettings[kCopyGamma] = v; }
    void setUnsharpMask(std::int32_t v) { mImageSettings[kUnsharpMask] = v; }
    void setDescreen(std::int32_t v) { mImageSettings[kDescreen] = v; }
    // This setting, setReduceDustFAU and setRemoveDust use three separate slots, so changing one
    // does not switch off another.
    void setReduceDust(std::int32_t v) { mImageSettings[kReduceDust] = v; }
    void setReduceDustFAU(std::int32_t v) { mImageSettings[kReduceDustFAU] = v; }
    void setRemoveDust(std::int32_t v) { mImageSettings[kRemoveDust] = v; }
    void setFadingCorrect(std::int32_t v) { mImageSettings[kFadingCorrect] = v; }
    void setGrainCorrect(std::int32_t v) { mImageSettings[kGrainCorrect] = v; }
    void setBackLightCorrect(std::int32_t v) { mImageSettings[kBackLightCorrect] = v; }
    void setBookCorrect(std::int32_t v) { mImageSettings[kBookCorrect] = v; }
    void setAutoDocCorrect(std::int32_t v) { mImageSettings[kAutoDocCorrect] = v; }
    void setAutoPhotoCorrect(std::int32_t v) { mImageSettings[kAutoPhotoCorrect] = v; }
    std::int32_t getAutoTone() const { return mImageSettings[kAutoTone]; }
    std::int32_t getColorAdjust() const { return mImageSettings[kColorAdjust]; }
    std::int32_t getCopyGamma() const { return mImageSettings[kCopyGamma]; }
    std::int32_t getUnsharpMask() const { return mImageSettings[kUnsharpMask]; }
    std::int32_t getDescreen() const { return mImageSettings[kDescreen]; }
    std::int32_t getReduceDust() const { return mImageSettings[kReduceDust]; }
    std::int32_t getReduceDustFAU() const { return mImageSettings[kReduceDustFAU]; }
    std::int32_t getRemoveDust() const { return mImageSettings[kRemoveDust]; }
    std::int32_t getFadingCorrect() const { return mImageSettings[kFadingCorrect]; }
    std::int32_t getGrainCorrect() const { return mImageSettings[kGrainCorrect]; }
    std::int32_t getBackLightCorrect() const { return mImageSettings[kBackLightCorrect]; }
    std::int32_t getBookCorrect() const { return mImageSettings[kBookCorrect]; }
    std::int32_t getAutoDocCorrect() const { return mImageSettings[kAutoDocCorrect]; }
    std::int32_t getAutoPhotoCorrect() const { return mImageSettings[kAutoPhotoCorrect]; }
    // The flag and the exposure value are independent. Switching exposure off keeps the value,
    // which is there again when the flag is switched back on.
    void setExposure(bool on) { mExposure = on; }
    bool isExposure() const { return mExposure; }
    void setExposureValue(std::int32_t v) { mExposureValue = v; }
    std::int32_t getExposureValue() const { return mExposureValue; }
    void setApplyToneValueToAll(bool on) { mApplyToneValueToAll = on; }
    bool isApplyToneValueToAll() const { return mApplyToneValueToAll; }
    // The apply-to-all exposure has a flag and a value of its own, so it can differ from the
    // crop's ordinary exposure without overwriting it.
    void setExposureOfApplyToneValueToAll(bool on) { mExposureOfApplyToAll = on; }
    bool isExposureOfApplyToneValueToAll() const { return mExposureOfApplyToAll; }
    void setExposureValueOfApplyToneValueToAll(std::int32_t v) { mExposureValueOfApplyToAll = v; }
    std::int32_t getExposureValueOfApplyToneValueToAll() const { return mExposureValueOfApplyToAll; }
    // Only 1 ... 60 name a retained analysis; any other number is stored as 0.
    void setRetainNumber(std::int32_t v);
    std::int32_t getRetainNumber() const { return mRetainNumber; }
    // Zero lies outside 1 ... 60 and so stands for no retained analysis. It can be stored
    // directly, without the range check in setRetainNumber.
    void clearRetainNumber() { mRetainNumber = 0; }

    // ---- colour
    void setColorBalance(const ColorBalanceValues& v) { mColorBalance = v; }
    ColorBalanceValues getColorBalance() const { return mColorBalance; }
    // The channel number is stored apart from the values. Changing it neither moves nor resets
    // them, since ToneBCValues always holds all four channels. The histogram and tone curve
    // channels work the same way.
    void setToneBC_Channel(std::int32_t v) { mToneBCChannel = v; }
    std::int32_t getToneBC_Channel() const { return mToneBCChannel; }
    void setToneBC(const ToneBCValues& v) { mToneBC = v; }
    ToneBCValues getToneBC() const { return mToneBC; }
    void setHistogram_Channel(std::int32_t v) { mHistogramChannel = v; }
    std::int32_t getHistogram_Channel() const { return mHistogramChannel; }
    void setHistogram(const HistogramPoints& v) { mHistogram = v; }
    HistogramPoints getHistogram() const { return mHistogram; }
    void setToneCurve_Channel(std::int32_t v) { mToneCurveChannel = v; }
    std::int32_t getToneCurve_Channel() const { return mToneCurveChannel; }
    // Counts outside 0 ... 15 are clamped, so that users of the 15 slots stay inside them.
    void setToneCurve(const ToneCurvePoints& v);
    // Unlike the other colour getters, this returns a reference into the crop. It shows later
    // changes and dies with the crop, so copy it if the old curve is needed after setToneCurve.
    const ToneCurvePoints& getToneCurve() const { return mToneCurve; }
    void setThreshold(std::int32_t v) { mThreshold = v; }
    std::int32_t getThreshold() const { return mThreshold; }

    // ---- geometry
    SSizeDouble getPreviewViewSize() const { return mPreviewViewSize; }
    SSizeDouble getPreviewSize_Pixel96() const { return mPreviewSize; }
    SSizeDouble getVisiblePreviewSize_Pixel96() const { return mVisiblePreviewSize; }
    // The start point belongs to this crop alone. Unlike the preview sizes, setting it does not
    // reach the thumbnail crop.
    void setPreviewStartPoint_Pixel96(const SPointDouble& p) { mPreviewStartPoint = p; }
    SPointDouble getPreviewStartPoint_Pixel96() const { return mPreviewStartPoint; }
    std::int32_t getRotation() const { return mRotation; }
    bool getMirror() const { return mMirror; }
    void setcropCorRect(const SRectDouble& r) { mCropCorRect = r; }
    // A null pointer is accepted and nothing is written. cropCorRect returns the same rectangle by
    // value.
    void getcropCorRect(SRectDouble* r) const {
        if (r) *r = mCropCorRect;
    }
    SRectDouble cropCorRect() const { return mCropCorRect; }

    // ---- state
    void setCropMode(std::int32_t v) { mCropMode = v; }
    std::int32_t getCropMode() const { return mCropMode; }
    void setResizeMode(std::int32_t v) { mResizeMode = v; }
    std::int32_t getResizeMode() const { return mResizeMode; }
    bool isSelected() const { return mSelected; }
    bool isFocus() const { return mFocus; }
    // The flag does not touch the corner points, which are set separately and stay stored when it
    // is switched off.
    void setMultiCrop(bool on) { mMultiCrop = on; }
    bool isMultiCrop() const { return mMultiCrop; }
    // The array parameter is really a pointer, so the 4 is not enforced by the compiler. The
    // caller must pass four readable points, and getMultiCropCorPoints needs room for four.
    void setMultiCropCorPoints(const SPointDouble points[4]);
    void getMultiCropCorPoints(SPointDouble points[4]) const;

    // ---- buffers: the crop owns them; a new one replaces (and frees) the one held before.
    void setcropCorData(std::unique_ptr<uim::RGBImage> image) { mCropCorData = std::move(image); }
    // The pointer is borrowed. It is null when no image is held, and it becomes invalid once
    // setcropCorData replaces the image or the crop is destroyed.
    const uim::RGBImage* getcropCorData() const { return mCropCorData.get(); }
    // The preview model refills a multi-crop item's corners in place.
    uim::RGBImage* getcropCorData() { return mCropCorData.get(); }
    void setcropBefData(std::unique_ptr<uim::RGBImage> image) { mCropBefData = std::move(image); }
    const uim::RGBImage* getcropBefData() const { return mCropBefData.get(); }
    void setCropHSLData(std::unique_ptr<uim::RGBImage> image) { mCropHSLData = std::move(image); }
    const uim::RGBImage* getCropHSLData() const { return mCropHSLData.get(); }
    // Hands the hue-and-saturation image over to the caller and clears the field.
    std::unique_ptr<uim::RGBImage> takeCropHSLData() { return std::move(mCropHSLData); }
    // Despite the word release, this frees the image, unlike unique_ptr::release. Use
    // takeCropHSLData to keep the pixels.
    void releaseCropHSLData() { mCropHSLData.reset(); }

    // ---- outline view
    void setCropView(std::shared_ptr<CropViewC1400> view) { mCropView = std::move(view); }
    const std::shared_ptr<CropViewC1400>& getCropView() const { return mCropView; }
    bool hasCropView() const { return mCropView != nullptr; }
    void removeCropView();
    void setCropViewRotation(double degrees);
    // This angle is a double kept for the outline view, separate from the integer that getRotation
    // returns.
    double getCropViewRotation() const { return mCropViewRotation; }
    void setHidden(bool hidden);
    bool isHidden() const;
    void setLineStyle(std::int32_t style);
    void saveRect();
    SRectDouble getSaveRect() const { return mSaveRect; }
    void setSrcView();
    void removeSrcView();
    const std::shared_ptr<CropViewC1400>& getSrcView() const { return mSrcView; }

    // ---- related crops
    void setBaseCropOfDataPersistence(const ZEZ1800_CropInfo* crop);
    // The data-persistence accessors use mReferenceCrop, not mBaseCrop. This is the crop whose
    // presence makes the destructor post its notification.
    const std::shared_ptr<ZEZ1800_CropInfo>& getBaseCropOfDataPersistence() const { return mReferenceCrop; }
    void removeBaseCropOfDataPersistence();
    void setBaseCropOfApplyToneValueToAll(const ZEZ1800_CropInfo* crop);
    // The apply-to-all accessors use mBaseCrop. It is independent of the reference crop, so a crop
    // can hold both, one or neither.
    const std::shared_ptr<ZEZ1800_CropInfo>& getBaseCropOfApplyToneValueToAll() const { return mBaseCrop; }
    // Attaching a thumbnail stores the pointer and passes no current values on, so it must be
    // filled separately. The thumbnail must not hold this crop in turn, since two shared pointers
    // in a circle would keep both alive forever.
    void setThumbnailCrop(std::shared_ptr<ZEZ1800_CropInfo> crop) { mThumbnailCrop = std::move(crop); }
    // This drops this crop's share only; the thumbnail lives on while another owner holds it.
    void removeThumbnailCrop() { mThumbnailCrop.reset(); }
    const std::shared_ptr<ZEZ1800_CropInfo>& getThumbnailCrop() const { return mThumbnailCrop; }

    // ---- copies and size
    void copyCropInfo(const ZEZ1800_CropInfo* src);
    void copyCropInfoToThumbnailCrop(const ZEZ1800_CropInfo* src);
    // Bytes of the scan at the crop's resolution; 0 for an unknown colour mode or a base of 0.
    std::uint64_t getDataSize(std::int32_t baseResolution) const;

    // ---- dictionary form
    cf::Dictionary getDictionary() const;
    // Absent keys keep the crop's values.
    void setDictionary(const cf::Dictionary& dict);

private:
    void resetImageSettings();
    // setDictionary's steps, one per group of keys, in its order.
    void readSelectionFrom(const cf::Dictionary& d);
    // The older flag is passed to the input, output and preview geometry steps. The selection,
    // image and colour steps do not receive it.
    void readInputFrom(const cf::Dictionary& d, bool older);
    void readOutputFrom(const cf::Dictionary& d, bool older);
    void readImageSettingsFrom(const cf::Dictionary& d);
    void readColorSettingsFrom(const cf::Dictionary& d);
    void readPreviewGeometryFrom(const cf::Dictionary& d, bool older);
    void resetColorSettings();

    // Outline and selection.
    std::shared_ptr<CropViewC1400> mCropView;
    std::shared_ptr<CropViewC1400> mSrcView;
    SRectDouble mSaveRect{};
    double mCropViewRotation = 0;
    std::int32_t mCropMode = 0;
    std::int32_t mResizeMode = 0;
    bool mFocus = false;
    bool mSelected = false;
    bool mMultiCrop = false;
    // The size is fixed at four points, so the corners exist even when the crop is not a
    // multi-crop.
    std::array<SPointDouble, 4> mMultiCropCorPoints{};

    // Input.
    std::int32_t mImageSource = 0;
    std::int32_t mImageSourceForStandard = 0;
    // This starting value is not 0. Since setDictionary keeps values whose keys are absent, a
    // dictionary without a colour mode does not reset it to 0.
    std::int32_t mColorMode = 3;
    std::int32_t mPaperSize = 0;
    SRectDouble mInputRect{};
    bool mFixesRatio = false;
    SSizeDouble mRatio{};
    std::int32_t mUnit = 2;

    // Output.
    std::int32_t mResolution = 300;
    std::int32_t mOutputSizeIndex = 0;
    std::int32_t mTempOutputSize = 0;
    std::int32_t mDestination = 0;
    SSizeDouble mOutputSize{};
    std::int32_t mMagnification = 100;

    // Image settings.
    std::array<std::int32_t, kImageSettingCount> mImageSettings{};
    bool mExposure = false;
    std::int32_t mExposureValue = 100;
    bool mApplyToneValueToAll = false;
    bool mExposureOfApplyToAll = false;
    std::int32_t mExposureValueOfApplyToAll = 100;
    std::shared_ptr<ZEZ1800_CropInfo> mBaseCrop;
    // While this is set, destroying the crop posts its notification. Members are destroyed after
    // the destructor body has run, so observers still find this field and the buffers in place.
    std::shared_ptr<ZEZ1800_CropInfo> mReferenceCrop;
    std::int32_t mRetainNumber = 0;

    // Colour.
    ColorBalanceValues mColorBalance;
    std::int32_t mToneBCChannel = 0;
    ToneBCValues mToneBC;
    std::int32_t mHistogramChannel = 0;
    HistogramPoints mHistogram;
    std::int32_t mToneCurveChannel = 0;
    ToneCurvePoints mToneCurve;
    std::int32_t mThreshold = 72;

    // Preview geometry.
    std::int32_t mRotation = 0;
    bool mMirror = false;
    SSizeDouble mPreviewViewSize{};
    SSizeDouble mPreviewSize{};
    SSizeDouble mVisiblePreviewSize{};
    SPointDouble mPreviewStartPoint{};
    SRectDouble mCropCorRect{};

    // Buffers.
    std::unique_ptr<uim::RGBImage> mCropCorData;
    std::unique_ptr<uim::RGBImage> mCropBefData;
    // This is the one buffer that can be handed to a caller. After takeCropHSLData the field is
    // empty and getCropHSLData returns null.
    std::unique_ptr<uim::RGBImage> mCropHSLData;

    // The thumbnail is a full crop with its own fields. If this crop is its last owner, it is
    // destroyed too, and its own destructor posts when it holds a reference crop.
    std::shared_ptr<ZEZ1800_CropInfo> mThumbnailCrop;
};
