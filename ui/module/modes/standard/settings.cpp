// The basic tab's two sources of settings: the model description's "StandardMode" defaults (the
// whole tab, or one source kind) and the tab's state in the window-state file, turned into a
// dictionary on closing and back at the next start.
//
// The window-state file is the user's to edit: every value is read through the one value reader
// and held to what the tab can use (a rotation of the four, a source the pop-up offers, finite
// sizes, at most the frames the scan mode can draw, thumbnails through their bounded creation).
#include <cmath>

#include "platform/cf/plist.h"
#include "ui/module/models/crop_info.h"
#include "ui/module/models/scanner_info.h"
#include "ui/module/models/settings_value.h"
#include "ui/module/modes/base/mode_names.h"
#include "ui/module/modes/standard/standard_mode.h"
#include "ui/module/modes/standard/standard_names.h"
#include "ui/module/views/thumbnail_info.h"
#include "ui/module/views/widgets/preview_widgets.h"
#include "ui/module/views/widgets/step_widgets.h"

using namespace uim::standard;

namespace {

// The model file's correction switches.
constexpr const char* kISRemoveDust = "ISRemoveDust";
constexpr const char* kISReduceDustForFAU = "ISReduceDustForFAU";
constexpr const char* kISFadingCorrect = "ISFadingCorrect";
constexpr const char* kISLightCorrect = "ISLightCorrect";
constexpr const char* kISBookCorrect = "ISBookCorrect";
constexpr const char* kISAutoDocCorrect = "ISAutoDocCorrect";
// Unlike the switches above, this one is read as a plain flag of the dictionary, not as an entry
// with a default value inside.
constexpr const char* kSelectAllThumbnail = "SelectAllThumbnail";

// The saved dictionary's keys, in the order written.
constexpr const char* kFilmMode = "FilmMode";
constexpr const char* kThumbnailMode = "ThumbnailMode";
constexpr const char* kPlatenThumbnail = "PlatenThumbnail";
constexpr const char* kFilmThumbnail = "FilmThumbnail";
constexpr const char* kHasPreview = "HasPreview";
constexpr const char* kHasNonThumPreview = "HasNonThumPreview";
// Carries mEnableThumbnailBtn in both directions, not a preview flag of its own.
constexpr const char* kHasThumPreview = "HasThumPreview";
constexpr const char* kRotation = "Rotation";
constexpr const char* kMirror = "Mirror";
constexpr const char* kZoomScan = "ZoomScan";
constexpr const char* kADF = "ADF";
constexpr const char* kADFDirection = "ADFDirection";
constexpr const char* kADFBinding = "ADFBinding";
constexpr const char* kPreviewDataSize = "PreviewDataSize";
constexpr const char* kFilmSizeAuto = "FilmSizeAuto";
constexpr const char* kShowBookCorrectMsg = "ShowBookCorrectMsg";
constexpr const char* kShowClearThumbnailMsg = "ShowClearThumbnailMsg";
constexpr const char* kShowLargePicMsg = "ShowLargePicMsg";
constexpr const char* kShowColorBitMsg = "ShowColorBitMsg";
constexpr const char* kShowSaveFavoriteMsg = "ShowSaveFavoriteMsg";
constexpr const char* kShowSaveToneSettingMsg = "ShowSaveToneSettingMsg";
constexpr const char* kVisiblePreviewSize = "VisiblePreviewSize";
constexpr const char* kPreviewSize = "PreviewSize";
constexpr const char* kTemplate = "Template";
constexpr const char* kThumbnailList = "ThumbnailList";
constexpr const char* kCropList = "CropList";
constexpr const char* kWidth = "width";
constexpr const char* kHeight = "height";

// The level a correction gets when the model file switches it on; off is 0. The document
// correction is the exception and uses 1.
constexpr std::int32_t kOn = 3;
// Passed to the paper-size lookup for film, where the platen uses 0 and the feeder the locale's
// paper.
constexpr std::int32_t kFilmPaperSize = 21;
constexpr std::int32_t kFilmResolution = 1200;

// ---- the model file

std::int32_t defaultOf(const cf::Dictionary& d, const char* key, std::int32_t missing) {
    // Each setting is a dictionary that holds its value under kDefaultValue. A null dictionary, a
    // missing key, an entry of another type and an entry without a usable number all end in
    // `missing`, so callers need no checks of their own.
    const cf::Dictionary entry = d ? d.get(key).dictionary() : cf::Dictionary::null();
    return entry ? uim::int32Value(entry, kDefaultValue).value_or(missing) : missing;
}

// Reads the same nested form as defaultOf; anything unusable counts as switched off.
bool switchOf(const cf::Dictionary& d, const char* key) {
    const cf::Dictionary entry = d ? d.get(key).dictionary() : cf::Dictionary::null();
    return entry && uim::boolValue(entry, kDefaultValue).value_or(false);
}

// What every reset reads: destination, unit, resolution and the correction switches as levels.
struct Defaults {
    std::int32_t destination = 0, unit = 1, resolution = 300;
    StdImgSrcSetting levels;  // R, D, F, L, B, A
};

// The destination decides unit and resolution: 1 gives unit 2 and 150 dpi, any other value the
// locale's unit and 300 dpi. With a null dictionary the result is destination 0, the locale's
// unit, 300 dpi and no corrections, so a reset works without a model file.
Defaults defaultsOf(const cf::Dictionary& d, std::int32_t localeUnit) {
    Defaults r;
    r.destination = defaultOf(d, kDestination, 0);
    r.unit = r.destination == 1 ? 2 : localeUnit;
    r.resolution = r.destination == 1 ? 150 : 300;
    r.levels.removeDust = switchOf(d, kISRemoveDust) ? kOn : 0;
    r.levels.reduceDustFAU = switchOf(d, kISReduceDustForFAU) ? kOn : 0;
    r.levels.fading = switchOf(d, kISFadingCorrect) ? kOn : 0;
    r.levels.backlight = switchOf(d, kISLightCorrect) ? kOn : 0;
    r.levels.book = switchOf(d, kISBookCorrect) ? kOn : 0;
    r.levels.autoDocCorrect = switchOf(d, kISAutoDocCorrect) ? 1 : 0;
    return r;
}

// The template's values every reset writes (the rows without a dash).
struct TemplateReset {
    // The one area fills the input size, ratio, output size, preview size and visible size of the
    // template, which keeps them consistent with each other.
    SSizeDouble area;
    std::int32_t destination, unit, resolution, colorAdjust, descreen;
    StdImgSrcSetting corrections;
};

// Leaves the image source, colour mode and paper size alone, so each caller sets them itself
// beforehand. The tone values, such as colour balance, histogram and curve, are not touched either
// and have to be reset after this call.
void resetTemplate(ZEZ1800_CropInfo& t, const TemplateReset& r) {
    t.setDestination(r.destination);
    t.setUnit(r.unit);
    t.setInputPoint_Pixel96({0, 0});
    t.setInputSize_Pixel96(r.area);
    t.setFixesRatio(false);
    t.setRatio(r.area);
    t.setResolution(r.resolution);
    // 0 means a flexible frame, tied to no entry of the size lists.
    t.setOutputSize(0);
    t.setTempOutputSize(0);
    // The output takes the same area as the input, which is what the 100 percent below stands for.
    t.setOutputSize_Pixel96(r.area);
    t.setMagnification(100);
    t.setAutoTone(uim::modes::kAutoToneOff);
    t.removeBaseCropOfDataPersistence();
    t.setColorAdjust(r.colorAdjust);
    t.setCopyGamma(2);
    t.setUnsharpMask(1);
    t.setDescreen(r.descreen);
    // The general dust reduction is switched off whatever the model says; only the FAU one and the
    // dust removal follow the corrections passed in.
    t.setReduceDust(0);
    t.setReduceDustFAU(r.corrections.reduceDustFAU);
    t.setRemoveDust(r.corrections.removeDust);
    t.setFadingCorrect(r.corrections.fading);
    t.setGrainCorrect(0);
    t.setBackLightCorrect(r.corrections.backlight);
    t.setBookCorrect(r.corrections.book);
    t.setAutoDocCorrect(r.corrections.autoDocCorrect);
    t.setExposure(false);
    t.setExposureValue(100);
    t.setApplyToneValueToAll(false);
    t.setExposureOfApplyToneValueToAll(false);
    t.setExposureValueOfApplyToneValueToAll(100);
    t.setBaseCropOfApplyToneValueToAll(nullptr);
    t.setRotation(0);
    t.setMirror(false);
    t.setPreviewSize_Pixel96(r.area);
    t.setVisiblePreviewSize_Pixel96(r.area);
    t.setPreviewStartPoint_Pixel96({0, 0});
}

// ---- the saved dictionary

cf::Dictionary sizeDictionary(const SSizeDouble& s) {
    // sizeOf reads this form back, so both have to use the same two keys.
    cf::Dictionary d;
    d.set(kWidth, s.width);
    d.set(kHeight, s.height);
    return d;
}

// A size of the file: both values finite and not negative, else nothing.
std::optional<SSizeDouble> sizeOf(const cf::Dictionary& d, const char* key) {
    // Nothing comes back only when the entry is not a dictionary. A side that is missing,
    // negative, infinite or not a number becomes 0 while the other is kept: -5 x 300 is read as 0
    // x 300. Callers therefore have to treat a zero side as unusable themselves.
    const cf::Dictionary entry = d.get(key).dictionary();
    if (!entry) return std::nullopt;
    const double w = uim::numberValue(entry, kWidth).value_or(0), h = uim::numberValue(entry, kHeight).value_or(0);
    const auto usable = [](double v) { return std::isfinite(v) && v >= 0; };
    return SSizeDouble{usable(w) ? w : 0, usable(h) ? h : 0};
}

// `missing` is what the caller wants when no flag can be read, and it differs from key to key.
bool flagOf(const cf::Dictionary& d, const char* key, bool missing) { return uim::boolValue(d, key).value_or(missing); }

// The frames' views have to be taken out while the list still reaches the frames; after the clear
// nobody here could do it. The clicked frame is dropped too, so that it does not go on naming a
// removed one.
void removeEverything(ZEZ1800_BaseScanMode& m) {
    for (const auto& crop : m.mCropList)
        if (crop) crop->removeCropView();
    m.mCropList.clear();
    m.mClickCrop.reset();
    m.removeThumbnails();
}

}  // namespace

// Every failure ends in a null dictionary: no path, an unreadable file, a root that is not a
// dictionary or no entry for this mode. The defaults readers accept null, so the resets need no
// error path. The file is read anew on each call.
cf::Dictionary ZEZ1800_StandardMode::readModelStandardMode() const {
    if (!mDefaultSettingPath || mDefaultSettingPath->empty()) return cf::Dictionary::null();
    const auto root = cf::readPlistFile(*mDefaultSettingPath);
    const cf::Dictionary model = root ? root->dictionary() : cf::Dictionary::null();
    return model ? model.get(uim::modes::kStandardMode).dictionary() : cf::Dictionary::null();
}

// ---- the full reset

void ZEZ1800_StandardMode::setDefaultSetting(const cf::Dictionary& settings) {
    log("setDefaultSetting");
    // A caller may hand in the settings; with a null dictionary they come from the model file.
    const cf::Dictionary d = settings ? settings : readModelStandardMode();
    // 1.
    const bool platenThumbnail = mScannerInfo && mScannerInfo->defaultPlatenThumbnail();
    // Without a scanner description both thumbnail preferences are off and the tab starts in the
    // plain platen mode.
    mScanMode = platenThumbnail ? uim::modes::kScanPlatenThumbnail : uim::modes::kScanPlaten;
    mPlatenThumbnail = platenThumbnail;
    mFilmThumbnail = mScannerInfo && mScannerInfo->defaultFilmThumbnail();
    mZoomScan = mMultiCrop = false;
    mADFDirection = mADFBinding = 0;
    mHasPreview = mHasNonThumPreview = false;
    mEnableThumbnailBtn = true;
    mHighQualityMode = false;
    mUseCapsFilmSize = true;
    mToolMode = mZoomRate = mRotation = 0;
    mMirror = false;
    mSpoitMode = -1;
    mThumbnailCount = 0;
    mSelectAllThumbnail = true;
    // True means that the message is still shown; ticking the box in one of these questions turns
    // its flag off.
    mBookCorrectMsg = mClearThumbnailMsg = mLargePicMsg = mColorBitMsg = mFavoriteMsg = mToneSettingMsg = true;
    // 2. and 3.
    const std::int32_t source = defaultOf(d, kImageSource, 0);
    const Defaults r = defaultsOf(d, mUserLocaleUnits.unit);
    // A missing key keeps the true set above, and a value that is no flag gives true as well, so
    // only a readable false switches it off.
    if (d && d.contains(kSelectAllThumbnail)) mSelectAllThumbnail = flagOf(d, kSelectAllThumbnail, true);
    // The fields take the model's values even when a pop-up lacks them. The selection is guarded
    // instead: a number that the pop-up does not offer leaves it on its present item.
    mImageSource = source;
    mDestination = r.destination;
    if (mImageSourcePopup && mImageSourcePopup->isExistAtRepresentedNumber(mImageSource))
        mImageSourcePopup->selectAtRepresentedNumber(mImageSource);
    if (mDestinationPopup && mDestinationPopup->isExistAtRepresentedNumber(mDestination))
        mDestinationPopup->selectAtRepresentedNumber(mDestination);
    // 4.
    const SSizeDouble area = getPaperSizeWH_Pixel96(0);
    if (mPreview) mPreview->setVisiblePreviewSize_Pixel96(area);
    // 5.
    if (!mTemplateCrop) mTemplateCrop = ZEZ1800_CropInfo::init();
    ZEZ1800_CropInfo& t = *mTemplateCrop;
    // Has to run before resetTemplate, which does not set up the source itself and whose values
    // must win wherever both write the same field.
    updateCropByImageSource(source, t, false, true);
    // 6. The full reset's corrections: F, L, B and A; dust only for film, which has its record.
    StdImgSrcSetting corrections = r.levels;
    // Only this copy loses the dust levels; r.levels keeps them for the film record written at the
    // end.
    corrections.removeDust = corrections.reduceDustFAU = 0;
    resetTemplate(t,
                  {area, r.destination, r.unit, r.resolution, convColorAdjustFromImageSource(source), 0, corrections});
    // The neutral tone values are written out here, where the resets of one source kind leave them
    // to updateCropByResetToneSetting.
    t.setColorBalance(ColorBalanceValues{});
    t.setToneBC_Channel(0);
    t.setToneBC(ToneBCValues{});
    t.setHistogram_Channel(0);
    t.setHistogram(HistogramPoints{});
    t.setToneCurve_Channel(0);
    // The neutral curve on every channel, as every other reset writes it.
    t.setToneCurve(ToneCurvePoints{});
    if (mScannerInfo) t.setThreshold(mScannerInfo->thresholdValue());
    // 7.
    mPrintArray.reset();
    // The size lists become null, not empty, so they have to be created again before anything is
    // looked up or added.
    mDisplayArray.reset();
    mOcrArray.reset();
    // 8.
    const StdImgSrcSetting& l = r.levels;
    // The first record is for the platen and has no dust levels, the second is for film and has no
    // book or document correction. With dust removal and fading switched on in the model they
    // become {0, 0, 3, 0, 0, 0} and {3, 0, 3, 0, 0, 0}.
    mImgSrcSetting[0] = {0, 0, l.fading, l.backlight, l.book, l.autoDocCorrect};
    mImgSrcSetting[1] = {l.removeDust, l.reduceDustFAU, l.fading, l.backlight, 0, 0};
}

// ---- the resets of one source kind

void ZEZ1800_StandardMode::setDefaultSettingAtPlaten() {
    // Resets the platen settings alone: the scan mode, the message flags and the film record keep
    // their values. The source comes from the model file, whereas the film and feeder resets start
    // from the template's.
    log("setDefaultSettingAtPlaten");
    removeEverything(*this);
    const cf::Dictionary d = readModelStandardMode();
    const std::int32_t source = defaultOf(d, kImageSource, 0);
    // Source 2 gives colour mode 0, sources 3 and 12 give 1, and all the others give 3.
    const std::int32_t colorMode = source == 2 ? 0 : (source == 3 || source == 12) ? 1 : 3;
    const Defaults r = defaultsOf(d, mUserLocaleUnits.unit);
    // Without a model dictionary a fixed 2 is used instead of the value that belongs to the
    // source.
    const std::int32_t colorAdjust = d ? convColorAdjustFromImageSource(source) : 2;
    mImageSource = source;
    mDestination = r.destination;
    const StdImgSrcSetting& l = r.levels;
    mImgSrcSetting[0] = {0, 0, l.fading, l.backlight, l.book, l.autoDocCorrect};
    const SSizeDouble area = getPaperSizeWH_Pixel96(0);
    if (mPreview) mPreview->setVisiblePreviewSize_Pixel96(area);
    if (!mTemplateCrop) mTemplateCrop = ZEZ1800_CropInfo::init();
    ZEZ1800_CropInfo& t = *mTemplateCrop;
    // The template holds two source numbers: the tab's own, which is also the number in the
    // pop-up, and the frame's, which is 0 for the platen.
    t.setImageSourceForStandard(source);
    t.setImageSource(0);
    t.setColorMode(colorMode);
    t.setPaperSize(0);
    // Descreening is on for source 1 only. The corrections are the record just stored, so template
    // and record agree after the reset.
    resetTemplate(t, {area, r.destination, r.unit, r.resolution, colorAdjust, source == 1 ? 1 : 0, mImgSrcSetting[0]});
    // Follows resetTemplate, which leaves the colour balance, tone, histogram and curve as they
    // were.
    updateCropByResetToneSetting(t, true);
}

void ZEZ1800_StandardMode::setDefaultSettingAtFilm() {
    log("setDefaultSettingAtFilm");
    removeEverything(*this);
    const cf::Dictionary d = readModelStandardMode();
    mUseCapsFilmSize = true;
    if (!mTemplateCrop) mTemplateCrop = ZEZ1800_CropInfo::init();
    ZEZ1800_CropInfo& t = *mTemplateCrop;
    // The source is the template's present one, since the model's default source belongs to the
    // platen. Only destination, unit and corrections come from the model file.
    const std::int32_t source = t.getImageSourceForStandard();
    const Defaults r = defaultsOf(d, mUserLocaleUnits.unit);
    mImageSource = source;
    mDestination = r.destination;
    const StdImgSrcSetting& l = r.levels;
    mImgSrcSetting[1] = {l.removeDust, l.reduceDustFAU, l.fading, l.backlight, 0, 0};
    const SSizeDouble area = getPaperSizeWH_Pixel96(kFilmPaperSize);
    if (mPreview) mPreview->setVisiblePreviewSize_Pixel96(area);
    t.setColorMode(3);
    t.setPaperSize(kFilmPaperSize);
    // The film resolution of 1200 replaces the 300 or 150 that the destination would give.
    resetTemplate(t, {area, r.destination, r.unit, kFilmResolution, convColorAdjustFromImageSource(source), 0,
                      mImgSrcSetting[1]});
    updateCropByResetToneSetting(t, true);
}

void ZEZ1800_StandardMode::setDefaultSettingAtADF() {
    log("setDefaultSettingAtADF");
    removeEverything(*this);
    const cf::Dictionary d = readModelStandardMode();
    if (!mTemplateCrop) mTemplateCrop = ZEZ1800_CropInfo::init();
    ZEZ1800_CropInfo& t = *mTemplateCrop;
    // The colour item of the source's group.
    std::int32_t source = t.getImageSourceForStandard(), cropSource = t.getImageSource();
    // Moves the source to the first of its pair and sets the matching frame source: 9 becomes 8
    // with 5, and 11 becomes 10 with 6. A source outside the three pairs keeps both of its
    // numbers.
    if (source == 6 || source == 7)
        source = 6, cropSource = 5;
    else if (source == 8 || source == 9)
        source = 8, cropSource = 5;
    else if (source == 10 || source == 11)
        source = 10, cropSource = 6;
    const Defaults r = defaultsOf(d, mUserLocaleUnits.unit);
    mImageSource = source;
    mDestination = r.destination;
    mADFDirection = mADFBinding = 0;
    // The feeder starts with the paper usual in the user's locale instead of the whole platen.
    const std::int32_t paper = mUserLocaleUnits.paperSize;
    const SSizeDouble area = getPaperSizeWH_Pixel96(paper);
    if (mPreview) mPreview->setVisiblePreviewSize_Pixel96(area);
    t.setImageSourceForStandard(source);
    t.setImageSource(cropSource);
    t.setColorMode(3);
    t.setPaperSize(paper);
    // Of the model's corrections only the document one applies to the feeder; the others stay at
    // 0. No correction record is written here, so those for platen and film survive this reset.
    StdImgSrcSetting corrections{};
    corrections.autoDocCorrect = r.levels.autoDocCorrect;
    resetTemplate(t, {area, r.destination, r.unit, r.resolution, 0, 0, corrections});
    updateCropByResetToneSetting(t, true);
}

// ---- the window-state file

cf::Dictionary ZEZ1800_StandardMode::getLastSetting() const {
    cf::Dictionary d;
    d.set(kImageSource, mImageSource);
    d.set(kDestination, mDestination);
    // The scan mode itself is not saved. setLastSetting works it out again from this flag and the
    // feeder and thumbnail flags below.
    d.set(kFilmMode, isFilmMode());
    d.set(kThumbnailMode, isThumbnailMode());
    d.set(kPlatenThumbnail, mPlatenThumbnail);
    d.set(kFilmThumbnail, mFilmThumbnail);
    d.set(kHasPreview, mHasPreview);
    d.set(kHasNonThumPreview, mHasNonThumPreview);
    d.set(kHasThumPreview, mEnableThumbnailBtn);
    d.set(kRotation, mRotation);
    d.set(kMirror, mMirror);
    d.set(kZoomScan, mZoomScan ? 1 : 0);
    d.set(kADF, isADFMode());
    d.set(kADFDirection, mADFDirection);
    d.set(kADFBinding, mADFBinding);
    d.set(kPreviewDataSize, sizeDictionary(mPreviewDataSize));
    d.set(kFilmSizeAuto, mUseCapsFilmSize);
    d.set(kShowBookCorrectMsg, mBookCorrectMsg);
    d.set(kShowClearThumbnailMsg, mClearThumbnailMsg);
    d.set(kShowLargePicMsg, mLargePicMsg);
    d.set(kShowColorBitMsg, mColorBitMsg);
    d.set(kShowSaveFavoriteMsg, mFavoriteMsg);
    d.set(kShowSaveToneSettingMsg, mToneSettingMsg);
    SSizeDouble visible{0, 0};
    // The view holds the size in use. The template's copy serves when the view does not exist, and
    // with neither the size is saved as 0 x 0.
    if (mPreview)
        visible = mPreview->getVisiblePreviewSize_Pixel96();
    else if (mTemplateCrop)
        visible = mTemplateCrop->getVisiblePreviewSize_Pixel96();
    d.set(kVisiblePreviewSize, sizeDictionary(visible));
    d.set(kPreviewSize, sizeDictionary(visible));
    if (mTemplateCrop) d.set(kTemplate, mTemplateCrop->getDictionary());
    // Thumbnails are written in a thumbnail mode only, which is also the only case in which they
    // are read back.
    if (isThumbnailMode() && !mThumbnailList.empty()) {
        cf::Array list;
        for (const auto& thumbnail : mThumbnailList)
            if (thumbnail) list.push_back(thumbnail->getDictionary());
        d.set(kThumbnailList, list);
    }
    if (!mCropList.empty()) {
        cf::Array list;
        for (const auto& crop : mCropList)
            if (crop) list.push_back(crop->getDictionary());
        d.set(kCropList, list);
    }
    return d;
}

void ZEZ1800_StandardMode::setLastSetting(const cf::Dictionary& d) {
    log("setLastSetting");
    // With no saved state everything stays as it was, so the defaults have to be in place before
    // this call.
    if (!d) return;
    // 1. A source the pop-up does not offer keeps the default's.
    const std::int32_t source = uim::int32Value(d, kImageSource).value_or(0);
    // Without a pop-up to ask, the numbers 0 to 13 are accepted.
    const bool offered =
        mImageSourcePopup ? mImageSourcePopup->isExistAtRepresentedNumber(source) : source >= 0 && source <= 13;
    if (offered) mImageSource = source;
    mDestination = uim::int32Value(d, kDestination).value_or(0);
    const bool film = flagOf(d, kFilmMode, false), feeder = flagOf(d, kADF, false);
    const bool platenThumbnail = flagOf(d, kPlatenThumbnail, false);
    // When the film thumbnail flag is missing, the general thumbnail flag decides in its place.
    const bool filmThumbnail = flagOf(d, kFilmThumbnail, flagOf(d, kThumbnailMode, false));
    // The flags can contradict each other in an edited file, so the order settles it: film before
    // feeder before platen thumbnails. With film and feeder both set the mode is film. It has to
    // be known this early because the mode queries further down depend on it.
    mScanMode = film && filmThumbnail ? uim::modes::kScanFilmThumbnail
                : film                ? uim::modes::kScanFilm
                : feeder              ? uim::modes::kScanADF
                : platenThumbnail     ? uim::modes::kScanPlatenThumbnail
                                      : uim::modes::kScanPlaten;
    mPlatenThumbnail = platenThumbnail;
    mFilmThumbnail = filmThumbnail;
    // 2. The rotation indexes the four-entry rotation table.
    mHasPreview = flagOf(d, kHasPreview, false);
    mHasNonThumPreview = flagOf(d, kHasNonThumPreview, false);
    mEnableThumbnailBtn = flagOf(d, kHasThumPreview, false);
    const std::int32_t rotation = uim::int32Value(d, kRotation).value_or(0);
    // A value outside 0 to 3 is not wrapped round but dropped: 5 gives 0, not 1.
    mRotation = rotation >= 0 && rotation <= 3 ? rotation : 0;
    mMirror = flagOf(d, kMirror, false);
    mZoomScan = flagOf(d, kZoomScan, false);
    mADFDirection = uim::int32Value(d, kADFDirection).value_or(0);
    mADFBinding = uim::int32Value(d, kADFBinding).value_or(0);
    // The preview data size is divided by: a zero side means the platen preview is gone.
    mPreviewDataSize = sizeOf(d, kPreviewDataSize).value_or(SSizeDouble{0, 0});
    // sizeOf has already turned unusable sides into 0, so the comparison with zero covers those
    // too. A saved 0 x 500 on the platen becomes 0 x 0 and takes both preview flags with it; film
    // and feeder modes keep theirs.
    if ((mPreviewDataSize.width == 0 || mPreviewDataSize.height == 0) && !isFilmMode() && !isADFMode()) {
        mPreviewDataSize = {0, 0};
        mHasPreview = mHasNonThumPreview = false;
    }
    mUseCapsFilmSize = flagOf(d, kFilmSizeAuto, true);
    // A missing message flag is read as false, so that message stays off, while the full reset
    // turns all of them on.
    mBookCorrectMsg = flagOf(d, kShowBookCorrectMsg, false);
    mClearThumbnailMsg = flagOf(d, kShowClearThumbnailMsg, false);
    mLargePicMsg = flagOf(d, kShowLargePicMsg, false);
    mColorBitMsg = flagOf(d, kShowColorBitMsg, false);
    mFavoriteMsg = flagOf(d, kShowSaveFavoriteMsg, false);
    mToneSettingMsg = flagOf(d, kShowSaveToneSettingMsg, false);
    // 3.
    if (const cf::Dictionary t = d.get(kTemplate).dictionary()) {
        // An existing template is filled in place and stays the same object; a new one is made
        // only when there is none.
        if (!mTemplateCrop)
            mTemplateCrop = ZEZ1800_CropInfo::initWithDictionary(t);
        else
            mTemplateCrop->setDictionary(t);
    }
    // From here on there is a template, even when the saved state had no usable entry for it.
    if (!mTemplateCrop) mTemplateCrop = ZEZ1800_CropInfo::init();
    if (isThumbnailMode()) {
        // 4. The creation stops at the most thumbnails the view holds.
        if (const cf::Array list = d.get(kThumbnailList).array()) {
            for (std::size_t i = 0; i < list.size(); ++i)
                if (const cf::Dictionary entry = list.at(i).dictionary()) createThumbnailFromDictionary(entry);
            // Counted from the list and not from the file, because entries can be skipped and the
            // creation can stop early.
            mThumbnailCount = static_cast<std::int32_t>(mThumbnailList.size());
        }
    } else if (const cf::Array list = d.get(kCropList).array()) {
        // 5. At most the frames the crop tool could have drawn in this scan mode.
        const std::size_t limit = static_cast<std::size_t>(std::max(0, maxCropCount()));
        // The limit is compared with the frames actually made, so a skipped entry uses up no
        // place. The lower bound of 0 above matters because a negative count turned into an
        // unsigned size would be huge and lift the limit altogether.
        for (std::size_t i = 0; i < list.size() && mCropList.size() < limit; ++i) {
            const cf::Dictionary entry = list.at(i).dictionary();
            if (!entry) continue;
            // The frame starts with an empty view rectangle: its real place is known only once the
            // dictionary is loaded, and updateCropRectFromCrop then works out the view from it.
            const auto crop = createCropWithView({0, 0, 0, 0});
            crop->setDictionary(entry);
            // The focus is restored only for a frame that is also selected; a saved focus without
            // a selection is not passed on to setFocus.
            if (crop->isSelected()) {
                crop->setLineStyle(1);
                if (crop->isFocus()) setFocus(crop.get());
            }
            updateCropRectFromCrop(*crop, false);
            // The saved number may name a size that no longer exists. Such a frame becomes
            // flexible, so that no later lookup of its size comes back empty.
            if (crop->getOutputSize() != 0 && !getOutputSizeObject(crop->getOutputSize()))
                changeToFlexible(*crop, true);
            crop->setHidden(true);
        }
    }
    // 6.
    SSizeDouble visible{0, 0};
    // The first key wins as soon as it holds a dictionary, even if its sides were unusable and
    // came out as 0. The second is tried only when the first is absent or of another type, and its
    // values are taken as centimetres.
    if (const auto v = sizeOf(d, kVisiblePreviewSize)) {
        visible = *v;
    } else if (const auto cm = sizeOf(d, kPreviewSize)) {
        visible = {cmToPixel(cm->width, mPlatenResolution), cmToPixel(cm->height, mPlatenResolution)};
        // Both sides were finite before the conversion, but a huge number of centimetres can
        // overflow to infinity when it is turned into pixels.
        if (!std::isfinite(visible.width) || !std::isfinite(visible.height)) visible = {0, 0};
    }
    if (mPreview) mPreview->setVisiblePreviewSize_Pixel96(visible);
    // Comes last, when the mode, template, frames and visible size it may draw from are all in
    // place.
    updatePreview();
}
