// The defaults of the advanced tab from the "ExtendMode" dictionary of the model description: the
// whole tab (setDefaultSetting:) and one source group at a time. Without a dictionary the model
// description is read whole at each call, with no cache, so that a changed file counts at once.
//
// The description is outside input: an image source without a settings record, a resolution that
// no size check could divide by, and a paper size the paper-size table has no size for each count
// as the built-in value and are logged.
#include <cstdio>
#include <string>

#include "platform/cf/plist.h"
#include "ui/module/advanced/extend_mode.h"
#include "ui/module/models/crop_info.h"
#include "ui/module/models/scanner_info.h"
#include "ui/module/views/widgets/preview_widgets.h"

namespace {

// The keys and their built-in values.
struct DefaultKey {
    // The same name is looked up in "ExtendMode", or in the nested "ISImageAdjustment" dictionary
    // for the "Platen" and "Film" keys.
    const char* key;
    // Used when the key has no entry at all. For some keys it differs from the 0 that an entry
    // without a usable number gives: the built-in ISUnsharpMask is 1, but an empty entry switches
    // it to 0.
    std::int32_t builtIn;
};
constexpr DefaultKey kImageSource{"ImageSource", 0};
constexpr DefaultKey kPaperSize{"PaperSize", 0};
constexpr DefaultKey kColorMode{"ColorMode", 3};
constexpr DefaultKey kOutputResolution{"OutputResolution", 300};
constexpr DefaultKey kAutoTone{"ISAutoTone", 0};
constexpr DefaultKey kCopyGamma{"ISCopyGamma", 2};
constexpr DefaultKey kUnsharpMask{"ISUnsharpMask", 1};
constexpr DefaultKey kDescreen{"ISDescreen", 0};
constexpr DefaultKey kReduceDust{"ISReduceDust", 0};
constexpr DefaultKey kRemoveDust{"ISRemoveDust", 0};
constexpr DefaultKey kReduceDustFAU{"ISReduceDustForFAU", 0};
constexpr DefaultKey kFadingCorrect{"ISFadingCorrect", 0};
constexpr DefaultKey kGrainCorrect{"ISGrainCorrect", 0};
constexpr DefaultKey kLightCorrect{"ISLightCorrect", 0};
constexpr DefaultKey kBookCorrect{"ISBookCorrect", 0};
constexpr const char* kImageAdjustment = "ISImageAdjustment";
constexpr DefaultKey kImageAdjustmentPlaten{"Platen", 1};
constexpr DefaultKey kImageAdjustmentFilm{"Film", 2};
constexpr const char* kDefaultValue = "DefaultValue";

// The fixed fields of the records.
constexpr std::int32_t kFixedResolution = 300;
// Film takes this resolution in both its record and the template; the description's
// OutputResolution is not consulted for the film group.
constexpr std::int32_t kFilmResolution = 1200;
constexpr std::int32_t kFilmPaperSize = 21;
constexpr std::int32_t kFilmMonochromeColorMode = 1;
constexpr std::int32_t kFilmColorMode = 3;
// Resolutions a size check can work with (19200 × 100 / r).
constexpr std::int32_t kMinResolution = 25, kMaxResolution = 19200;

// A missing entry gives the built-in value, an entry without "DefaultValue" 0.
std::int32_t defaultOf(const cf::Dictionary& parent, const DefaultKey& k) {
    // The parent is tested first, so a null dictionary needs no special case in the callers: every
    // key then ends at its built-in value.
    const cf::Dictionary entry = parent ? parent.get(k.key).dictionary() : cf::Dictionary::null();
    if (!entry) return k.builtIn;
    const cf::Value v = entry.get(kDefaultValue);
    // Only numbers count. With {"DefaultValue": 600} the result is 600; with a value of another
    // kind, or none, it is 0, and callers that can't use 0 must check for it themselves, as
    // resolutionOf does.
    return v.kind() == cf::Kind::Integer || v.kind() == cf::Kind::Real ? static_cast<std::int32_t>(v.intValue()) : 0;
}

// Goes one level deeper than the other keys: "ISImageAdjustment" holds "Platen" and "Film", each
// with its own "DefaultValue". If the outer entry is missing, defaultOf gets a null parent and
// returns the sub-key's built-in value, 1 for the platen and 2 for film.
std::int32_t imageAdjustmentOf(const cf::Dictionary& extendMode, const DefaultKey& sub) {
    const cf::Dictionary entry = extendMode ? extendMode.get(kImageAdjustment).dictionary() : cf::Dictionary::null();
    return defaultOf(entry, sub);
}

void logged(const char* what, std::int32_t value, std::int32_t used) {
    std::fprintf(stderr, "QLUIM_10: advanced tab: the model's default %s %d is not usable; %d is used\n", what,
                 static_cast<int>(value), static_cast<int>(used));
}

// The bounds are inclusive: 25 and 19200 pass, 24 does not. An entry without "DefaultValue"
// arrives here as 0, fails the lower bound and becomes 300, unlike the switches, where that 0
// stands.
std::int32_t resolutionOf(const cf::Dictionary& extendMode) {
    const std::int32_t r = defaultOf(extendMode, kOutputResolution);
    if (r >= kMinResolution && r <= kMaxResolution) return r;
    logged("resolution", r, kOutputResolution.builtIn);
    return kOutputResolution.builtIn;
}

std::int32_t imageSourceOf(const cf::Dictionary& extendMode) {
    const std::int32_t s = defaultOf(extendMode, kImageSource);
    // A negative record index means that the source has no place in mImgSrcSetting. Letting such a
    // code through would leave the tab on a source for which getImgSrcSettingAtIndex returns null,
    // so source 9, for instance, becomes 0.
    if (uim::adv::recordOfSource(s) >= 0) return s;
    logged("image source", s, kImageSource.builtIn);
    return kImageSource.builtIn;
}

// The image settings of the keys, in the order of the record.
struct ImageSettings {
    // Values as read, before they are spread over the records. Each record takes only a part of
    // them, and the two colour adjustments go to different records.
    std::int32_t colorAdjustPlaten, colorAdjustFilm, copyGamma, unsharpMask, descreen, reduceDust, removeDust,
        reduceDustFAU, fading, grain, backlight, book;
};
ImageSettings imageSettingsOf(const cf::Dictionary& d) {
    // The braces fill the struct by position, so this list and the member order must change
    // together; all members are std::int32_t, and a swap would compile without complaint.
    return {imageAdjustmentOf(d, kImageAdjustmentPlaten),
            imageAdjustmentOf(d, kImageAdjustmentFilm),
            defaultOf(d, kCopyGamma),
            defaultOf(d, kUnsharpMask),
            defaultOf(d, kDescreen),
            defaultOf(d, kReduceDust),
            defaultOf(d, kRemoveDust),
            defaultOf(d, kReduceDustFAU),
            defaultOf(d, kFadingCorrect),
            defaultOf(d, kGrainCorrect),
            defaultOf(d, kLightCorrect),
            defaultOf(d, kBookCorrect)};
}

// The records with their keys and fixed fields; the channels are 0 in each.
ImgSrcSetting platenRecord(const ImageSettings& s, std::int32_t paperSize, std::int32_t colorMode) {
    // copyGamma, removeDust and reduceDustFAU are not assigned below and keep the values a new
    // ImgSrcSetting starts with.
    ImgSrcSetting r;
    r.paperSize = paperSize;
    // Both entries get the same mode, so it doesn't matter which one is read for the platen. Only
    // the film record tells them apart.
    r.colorMode[0] = r.colorMode[1] = colorMode;
    r.resolution = kFixedResolution;
    r.colorAdjust = s.colorAdjustPlaten;
    r.unsharpMask = s.unsharpMask;
    r.descreen = s.descreen;
    r.reduceDust = s.reduceDust;
    r.fading = s.fading;
    r.grain = s.grain;
    r.backlight = s.backlight;
    r.book = s.book;
    return r;
}

ImgSrcSetting filmRecord(const ImageSettings& s, std::int32_t colorMode) {
    ImgSrcSetting r;
    r.paperSize = kFilmPaperSize;
    // Entry 0 serves the colour film kinds and entry 1 the monochrome ones, so switching between
    // the kinds doesn't overwrite the mode of the other.
    r.colorMode[0] = colorMode;
    r.colorMode[1] = kFilmMonochromeColorMode;
    r.resolution = kFilmResolution;
    r.colorAdjust = s.colorAdjustFilm;
    r.unsharpMask = s.unsharpMask;
    r.removeDust = s.removeDust;
    r.reduceDustFAU = s.reduceDustFAU;
    r.fading = s.fading;
    r.grain = s.grain;
    r.backlight = s.backlight;
    return r;
}

ImgSrcSetting feederRecord(const ImageSettings& s, std::int32_t paperSize, std::int32_t colorMode,
                           std::int32_t resolution) {
    // colorAdjust, fading, backlight, book and the two film dust settings stay at their initial
    // values; the feeder is the one record that takes copyGamma.
    ImgSrcSetting r;
    r.paperSize = paperSize;
    r.colorMode[0] = r.colorMode[1] = colorMode;
    r.resolution = resolution;
    r.copyGamma = s.copyGamma;
    r.unsharpMask = s.unsharpMask;
    r.descreen = s.descreen;
    r.reduceDust = s.reduceDust;
    r.grain = s.grain;
    return r;
}

// What the template crop gets in every operation: fixed ratio off, output-size selection 0,
// magnification 100, exposure off at 100 with no apply-to-all, no rotation or mirror, and the
// geometry of a frame of the given size at the origin.
void setTemplateCommon(ZEZ1800_CropInfo& t, const SSizeDouble& size, std::int32_t unit) {
    // Sets nothing that depends on the source: image source, paper size, colour mode and
    // resolution remain the caller's job. The same size goes into the input, ratio, output and
    // preview sizes, so that they agree with each other at magnification 100.
    t.setDestination(0);
    t.setUnit(unit);
    t.setInputPoint_Pixel96({0, 0});
    t.setInputSize_Pixel96(size);
    t.setFixesRatio(false);
    t.setRatio(size);
    t.setOutputSize(0);
    t.setTempOutputSize(0);
    t.setOutputSize_Pixel96(size);
    t.setMagnification(100);
    t.setAutoDocCorrect(0);
    t.setExposure(false);
    t.setExposureValue(100);
    t.setApplyToneValueToAll(false);
    t.setExposureOfApplyToneValueToAll(false);
    t.setExposureValueOfApplyToneValueToAll(100);
    // Drops the link to a base crop along with the apply-to-all switches, so the template no
    // longer refers to a frame that may just have been removed from the list.
    t.setBaseCropOfApplyToneValueToAll(nullptr);
    t.setRotation(0);
    t.setMirror(false);
    t.setPreviewSize_Pixel96(size);
    t.setVisiblePreviewSize_Pixel96(size);
    t.setPreviewStartPoint_Pixel96({0, 0});
}

// Copies a finished record into the template, including the fields its builder left alone.
// Settings that don't belong to the source group are thereby overwritten too, not left over from
// the previous group.
void setTemplateImageSettings(ZEZ1800_CropInfo& t, const ImgSrcSetting& r) {
    t.setColorAdjust(r.colorAdjust);
    t.setCopyGamma(r.copyGamma);
    t.setUnsharpMask(r.unsharpMask);
    t.setDescreen(r.descreen);
    t.setReduceDust(r.reduceDust);
    t.setRemoveDust(r.removeDust);
    t.setReduceDustFAU(r.reduceDustFAU);
    t.setFadingCorrect(r.fading);
    t.setGrainCorrect(r.grain);
    t.setBackLightCorrect(r.backlight);
    t.setBookCorrect(r.book);
}

void removeAllFrames(uim::CropList& crops) {
    // Each frame takes its view down before the list lets go of it; clearing the list alone would
    // not call removeCropView. Null entries are skipped.
    for (const auto& crop : crops)
        if (crop) crop->removeCropView();
    crops.clear();
}

}  // namespace

// Gives a null dictionary when no path is set, the path is empty, the file can't be read or the
// root is no dictionary. The callers need no error branch, since defaultOf turns null into
// built-in values.
cf::Dictionary ZEZ1800_ExtendMode::readExtendModeDictionary() const {
    if (!mDefaultSettingPath || mDefaultSettingPath->empty()) return cf::Dictionary::null();
    const auto root = cf::readPlistFile(*mDefaultSettingPath);
    const cf::Dictionary description = root ? root->dictionary() : cf::Dictionary::null();
    return description ? description.get("ExtendMode").dictionary() : cf::Dictionary::null();
}

// A dictionary passed in replaces the one from the file and is not merged with it: a key it lacks
// takes the built-in value even if the file has one. An empty but non-null dictionary also counts
// as given.
void ZEZ1800_ExtendMode::setDefaultSetting(const cf::Dictionary& settings) {
    log("setDefaultSetting");
    const cf::Dictionary d = settings ? settings : readExtendModeDictionary();
    // 1. The base's working state.
    const bool platenThumbnail = mScannerInfo && mScannerInfo->defaultPlatenThumbnail();
    // The scan mode follows the scanner's platen thumbnail flag alone. A default image source of
    // the feeder doesn't change it.
    mScanMode = platenThumbnail ? uim::modes::kScanPlatenThumbnail : uim::modes::kScanPlaten;
    mPlatenThumbnail = platenThumbnail;
    mFilmThumbnail = mScannerInfo && mScannerInfo->defaultFilmThumbnail();
    mZoomScan = mMultiCrop = mHasPreview = mHasNonThumPreview = mHighQualityMode = mMirror = mSelectAllThumbnail =
        false;
    mADFDirection = mADFBinding = mToolMode = mZoomRate = mRotation = mThumbnailCount = 0;
    // Goes to -1 rather than to 0 like the numbers above, so 0 must not be taken for the reset
    // state here.
    mSpoitMode = -1;
    mEnableThumbnailBtn = true;
    mUseCapsFilmSize = true;
    mFilmSizeWithoutCaps = uim::adv::kFilmSizeWithoutCaps;
    mBookCorrectMsg = mClearThumbnailMsg = mLargePicMsg = mColorBitMsg = mFavoriteMsg = mToneSettingMsg = true;
    // 2.
    mImageSource = imageSourceOf(d);
    // Not const, because an unusable size is replaced below, and the record and the template must
    // both get the replaced value.
    std::int32_t paperSize = defaultOf(d, kPaperSize);
    const SSizeDouble size = getPaperSizeWH_Pixel96(paperSize);
    // An empty frame would leave nothing to scan or show: the whole platen instead.
    SSizeDouble shown = size;
    // Both sides must be positive. The second test skips the fallback when the size already is the
    // built-in one, as looking it up again would give the same result. Paper 99 without a size,
    // for example, is logged and becomes 0.
    if (!(size.width > 0 && size.height > 0) && paperSize != kPaperSize.builtIn) {
        logged("paper size", paperSize, kPaperSize.builtIn);
        paperSize = kPaperSize.builtIn;
        shown = getPaperSizeWH_Pixel96(paperSize);
    }
    const std::int32_t colorMode = defaultOf(d, kColorMode);
    const std::int32_t resolution = resolutionOf(d);
    const ImageSettings s = imageSettingsOf(d);
    mFavorite = mToneCurve = 0;
    // All three records are rebuilt whichever source is the default, so a later change of source
    // finds fresh settings.
    mImgSrcSetting[uim::adv::kRecordPlaten] = platenRecord(s, paperSize, colorMode);
    mImgSrcSetting[uim::adv::kRecordFilm] = filmRecord(s, colorMode);
    // The feeder takes its paper from the user's locale units and its resolution is fixed at 300
    // here, not the description's; setDefaultSettingAtADF is where the description's resolution
    // reaches this record.
    mImgSrcSetting[uim::adv::kRecordFeeder] = feederRecord(s, mUserLocaleUnits.paperSize, colorMode, kFixedResolution);
    // 3.
    if (mPreview) mPreview->setVisiblePreviewSize_Pixel96(shown);
    // 4.
    if (!mTemplateCrop) mTemplateCrop = std::make_shared<ZEZ1800_CropInfo>();
    ZEZ1800_CropInfo& t = *mTemplateCrop;
    t.setImageSourceForStandard(0);
    t.setImageSource(mImageSource);
    t.setPaperSize(paperSize);
    t.setColorMode(colorMode);
    setTemplateCommon(t, shown, mUserLocaleUnits.unit);
    t.setResolution(resolution);
    t.setAutoTone(defaultOf(d, kAutoTone));
    // The template gets the raw settings here, not those of one record: the platen's colour
    // adjustment even with a feeder source, and a copyGamma of 2 although the platen record holds
    // 0.
    t.setColorAdjust(s.colorAdjustPlaten);
    t.setCopyGamma(s.copyGamma);
    t.setUnsharpMask(s.unsharpMask);
    t.setDescreen(s.descreen);
    t.setReduceDust(s.reduceDust);
    t.setRemoveDust(s.removeDust);
    t.setReduceDustFAU(s.reduceDustFAU);
    t.setFadingCorrect(s.fading);
    t.setGrainCorrect(s.grain);
    t.setBackLightCorrect(s.backlight);
    t.setBookCorrect(s.book);
    t.setColorBalance(ColorBalanceValues{});
    t.setToneBC_Channel(0);
    t.setToneBC(ToneBCValues{});
    t.setHistogram_Channel(0);
    t.setHistogram(HistogramPoints{});
    t.setToneCurve_Channel(0);
    t.setToneCurve(ToneCurvePoints{});
    // Without scanner info the threshold stays as it was, since there is no model value to reset
    // it to.
    t.setThreshold(mScannerInfo ? mScannerInfo->thresholdValue() : t.getThreshold());
    t.removeBaseCropOfDataPersistence();
}

// Resets only the platen group: the film and feeder records and the rest of the working state keep
// their values. The image source is forced to the platen, whatever default the description names.
void ZEZ1800_ExtendMode::setDefaultSettingAtPlaten() {
    log("setDefaultSettingAtPlaten");
    // 1.
    removeAllFrames(mCropList);
    removeThumbnails();
    // 3.
    const cf::Dictionary d = readExtendModeDictionary();
    std::int32_t paperSize = defaultOf(d, kPaperSize);
    // The same fallback as in setDefaultSetting, done before the record is built so that it never
    // stores a paper size without dimensions while the built-in one has them.
    if (const SSizeDouble s = getPaperSizeWH_Pixel96(paperSize); !(s.width > 0 && s.height > 0) && paperSize != 0) {
        logged("paper size", paperSize, kPaperSize.builtIn);
        paperSize = kPaperSize.builtIn;
    }
    const std::int32_t colorMode = defaultOf(d, kColorMode);
    ImgSrcSetting& record = mImgSrcSetting[uim::adv::kRecordPlaten];
    record = platenRecord(imageSettingsOf(d), paperSize, colorMode);
    mImageSource = uim::adv::kSourcePlaten;
    mFavorite = mToneCurve = 0;
    // 4.
    const SSizeDouble size = getPaperSizeWH_Pixel96(record.paperSize);
    if (mPreview) mPreview->setVisiblePreviewSize_Pixel96(size);
    // 5.
    if (!mTemplateCrop) mTemplateCrop = std::make_shared<ZEZ1800_CropInfo>();
    ZEZ1800_CropInfo& t = *mTemplateCrop;
    t.setImageSourceForStandard(0);
    t.setImageSource(mImageSource);
    t.setColorMode(colorMode);
    t.setPaperSize(record.paperSize);
    setTemplateCommon(t, size, mUserLocaleUnits.unit);
    // The template follows the description while the platen record stays at 300. With
    // OutputResolution 600 the two hold 600 and 300 after this call.
    t.setResolution(resolutionOf(d));
    t.setAutoTone(0);
    t.removeBaseCropOfDataPersistence();
    setTemplateImageSettings(t, record);
    // Comes last, when the template already carries the new source, geometry and image settings.
    updateCropByResetToneSetting(t, true);
}

void ZEZ1800_ExtendMode::setDefaultSettingAtADF() {
    log("setDefaultSettingAtADF");
    // 1.
    removeAllFrames(mCropList);
    removeThumbnails();
    // Created this early because the image source is read from the template below. An existing
    // template keeps its source, so the caller must have set the wanted feeder code on it
    // beforehand.
    if (!mTemplateCrop) mTemplateCrop = std::make_shared<ZEZ1800_CropInfo>();
    ZEZ1800_CropInfo& t = *mTemplateCrop;
    // 3.
    const cf::Dictionary d = readExtendModeDictionary();
    const std::int32_t colorMode = defaultOf(d, kColorMode);
    const std::int32_t resolution = resolutionOf(d);
    ImgSrcSetting& record = mImgSrcSetting[uim::adv::kRecordFeeder];
    // Here the description's resolution goes into the record as well as into the template, so the
    // two agree.
    record = feederRecord(imageSettingsOf(d), mUserLocaleUnits.paperSize, colorMode, resolution);
    mImageSource = t.getImageSource();
    mFavorite = mToneCurve = 0;
    // 4.
    const SSizeDouble size = getPaperSizeWH_Pixel96(record.paperSize);
    if (mPreview) mPreview->setVisiblePreviewSize_Pixel96(size);
    mADFDirection = mADFBinding = 0;
    // 5.
    t.setImageSource(mImageSource);
    t.setColorMode(colorMode);
    t.setPaperSize(record.paperSize);
    setTemplateCommon(t, size, mUserLocaleUnits.unit);
    t.setResolution(resolution);
    t.setAutoTone(0);
    t.removeBaseCropOfDataPersistence();
    setTemplateImageSettings(t, record);
    updateCropByResetToneSetting(t, true);
}

void ZEZ1800_ExtendMode::setDefaultSettingAtFilmWithResetColorFilm(bool resetColorFilm, bool resetHighQualityMode) {
    log(std::string("setDefaultSettingAtFilm:") + (resetColorFilm ? "1" : "0") + ":" +
        (resetHighQualityMode ? "1" : "0"));
    // 1.
    removeAllFrames(mCropList);
    removeThumbnails();
    if (!mTemplateCrop) mTemplateCrop = std::make_shared<ZEZ1800_CropInfo>();
    ZEZ1800_CropInfo& t = *mTemplateCrop;
    // 2. Monochrome film kinds become their colour kinds when asked.
    mUseCapsFilmSize = true;
    mFilmSizeWithoutCaps = uim::adv::kFilmSizeWithoutCaps;
    std::int32_t source = t.getImageSource();
    // Kind 3 becomes 1 and kind 4 becomes 2. The second test can't catch the result of the first,
    // since 1 is not 4.
    if (resetColorFilm && source == 3) source = 1;
    if (resetColorFilm && source == 4) source = 2;
    // Worked out after the conversion: source 3 with the reset has become 1 and gets mode 3, while
    // source 3 without it stays and gets mode 1.
    const std::int32_t colorMode = source == 3 || source == 4 ? kFilmMonochromeColorMode : kFilmColorMode;
    // 3.
    const cf::Dictionary d = readExtendModeDictionary();
    ImgSrcSetting& record = mImgSrcSetting[uim::adv::kRecordFilm];
    // Entry 0 is the film colour mode even if the description's ColorMode says otherwise, and also
    // when the current kind is monochrome; only the template takes the mode of the kind.
    record = filmRecord(imageSettingsOf(d), kFilmColorMode);
    mImageSource = source;
    mFavorite = mToneCurve = 0;
    // 4.
    const SSizeDouble size = getPaperSizeWH_Pixel96(record.paperSize);
    if (mPreview) mPreview->setVisiblePreviewSize_Pixel96(size);
    // 5.
    t.setImageSource(source);
    t.setColorMode(colorMode);
    t.setPaperSize(record.paperSize);
    setTemplateCommon(t, size, mUserLocaleUnits.unit);
    t.setResolution(kFilmResolution);
    t.setAutoTone(0);
    t.removeBaseCropOfDataPersistence();
    setTemplateImageSettings(t, record);
    updateCropByResetToneSetting(t, true);
    // 6.
    if (resetHighQualityMode) mHighQualityMode = false;
}
