/*
 * Holds one favorite, a named set of scan settings and preferences, and converts it to and from a
 * property list dictionary. Reading goes through small helpers that decide what a missing or
 * mistyped key means: plain resets the field to zero, optional keeps its default. The full
 * constructor starts with the same short read that listing uses alone, then fills in the rest.
 * getDictionary writes the same keys back, so a key added or renamed on one side has to change on
 * the other too. Base crops are held as copies that the setting owns.
 */
#include "ui/module/models/favorite_setting.h"

#include <algorithm>

#include "ui/module/models/settings_value.h"
#include "ui/module/models/tone_entry_form.h"

namespace {

// The two key tables run in parallel. Their index is also the slot in the input profile arrays, so
// the order must match what sourceSlot returns.
constexpr const char* kInStr[3] = {"InProfileStr", "InProfileNegaStr", "InProfilePosiStr"};
constexpr const char* kInPath[3] = {"InProfileFilePath", "InProfileNegaFilePath", "InProfilePosiFilePath"};

// Every value other than 0 and 1, negative ones included, falls into slot 2. The result can
// therefore index the three-element arrays without a range check.
int sourceSlot(std::int32_t sourceType) { return sourceType == 0 ? 0 : sourceType == 1 ? 1 : 2; }

// Gives nullopt for a missing key and for a value that is not a string, while an empty string
// counts as present. The value is held in a local so that the pointer from string() is not taken
// from a temporary.
std::optional<std::string> text(const cf::Dictionary& d, const char* key) {
    const cf::Value v = d.get(key);
    if (const std::string* s = v.string()) return *s;
    return std::nullopt;
}

// Plain keys: absent or of another kind reads 0.
void plain(const cf::Dictionary& d, const char* key, std::int32_t& f) { f = uim::int32Value(d, key).value_or(0); }
void plain(const cf::Dictionary& d, const char* key, bool& f) { f = uim::boolValue(d, key).value_or(false); }
void plain(const cf::Dictionary& d, const char* key, double& f) { f = uim::numberValue(d, key).value_or(0.0); }
// Optional keys: only a readable value replaces the default.
void optional(const cf::Dictionary& d, const char* key, std::int32_t& f) {
    if (auto v = uim::int32Value(d, key)) f = *v;
}
void optional(const cf::Dictionary& d, const char* key, bool& f) {
    if (auto v = uim::boolValue(d, key)) f = *v;
}

cf::Dictionary writeTriple(const OutputSizeTriple& t) {
    cf::Dictionary d;
    d.set("cm", t.cm);
    d.set("inch", t.inch);
    d.set("pixel", t.pixel);
    return d;
}

// Returns the null dictionary, not an empty one, when the key is missing or of another kind.
// Callers test for that and can so tell "not stored" from "stored but empty".
cf::Dictionary subDictionary(const cf::Dictionary& d, const char* key) {
    const cf::Value v = d.get(key);
    return v.kind() == cf::Kind::Dictionary ? v.dictionary() : cf::Dictionary::null();
}

std::optional<OutputSizeTriple> readTriple(const cf::Dictionary& d, const char* key) {
    const cf::Dictionary t = subDictionary(d, key);
    if (!t) return std::nullopt;
    // The initializer is positional and must follow the struct's member order: inch, pixel, cm. A
    // unit missing from a stored triple reads as 0, since the triple is replaced as a whole.
    return OutputSizeTriple{uim::numberValue(t, "inch").value_or(0.0), uim::numberValue(t, "pixel").value_or(0.0),
                            uim::numberValue(t, "cm").value_or(0.0)};
}

// The null result for a missing crop lets the caller leave its member alone. A stored crop starts
// from the creation values, which remain for keys its dictionary lacks.
std::shared_ptr<ZEZ1800_CropInfo> readCrop(const cf::Dictionary& d, const char* key) {
    const cf::Dictionary c = subDictionary(d, key);
    if (!c) return nullptr;
    auto crop = std::make_shared<ZEZ1800_CropInfo>();
    crop->setDictionary(c);
    return crop;
}

// Null is ignored, so this cannot be used to clear a crop. An existing crop object is updated in
// place, so anyone sharing it sees the new values. What is carried over follows copyCropInfo,
// which skips such things as focus and selection.
void setCrop(std::shared_ptr<ZEZ1800_CropInfo>& owned, const ZEZ1800_CropInfo* crop) {
    if (!crop) return;
    if (!owned) owned = std::make_shared<ZEZ1800_CropInfo>();
    owned->copyCropInfo(crop);
}

}  // namespace

ZEZ1800_FavoriteSetting::ZEZ1800_FavoriteSetting() = default;

ZEZ1800_FavoriteSetting::ZEZ1800_FavoriteSetting(std::int32_t index, const std::optional<std::string>& name)
    : mIndex(index), mName(name) {}

// Assigning a fresh object resets everything, the index, the name and the owned crops included.
void ZEZ1800_FavoriteSetting::initData() { *this = ZEZ1800_FavoriteSetting(); }

ZEZ1800_FavoriteSetting& ZEZ1800_FavoriteSetting::setValue(std::int32_t index, const std::optional<std::string>& name) {
    mIndex = index;
    setName(name);
    return *this;
}

void ZEZ1800_FavoriteSetting::setBaseCropOfDataPersistence(const ZEZ1800_CropInfo* crop) {
    setCrop(mReferenceCrop, crop);
}
void ZEZ1800_FavoriteSetting::setBaseCropOfApplyToneValueToAll(const ZEZ1800_CropInfo* crop) {
    setCrop(mAllExposureBaseCrop, crop);
}

void ZEZ1800_FavoriteSetting::setToneCurve(const ToneCurvePoints& v) {
    mToneCurve = v;
    // The counts bound loops over the fixed point arrays, so they are forced into range on the way
    // in: -1 becomes 0, and anything above kToneCurveSlots becomes kToneCurveSlots. The points
    // themselves are kept as given.
    for (auto& n : mToneCurve.setPointCount) n = std::clamp(n, 0, kToneCurveSlots);
}

void ZEZ1800_FavoriteSetting::setInputPf_Name(std::int32_t t, const std::optional<std::string>& name) {
    // A missing name is stored as an empty string. Source types 2 and above share one slot, so
    // setting one of them replaces the value for the others.
    mPrefInputPf_Name[sourceSlot(t)] = name.value_or("");
}
std::string ZEZ1800_FavoriteSetting::getInputPf_Name(std::int32_t t) const { return mPrefInputPf_Name[sourceSlot(t)]; }
void ZEZ1800_FavoriteSetting::setInputPf_FilePath(std::int32_t t, const std::optional<std::string>& path) {
    mPrefInputPf_FilePath[sourceSlot(t)] = path.value_or("");
}
std::string ZEZ1800_FavoriteSetting::getInputPf_FilePath(std::int32_t t) const {
    return mPrefInputPf_FilePath[sourceSlot(t)];
}

// Reads just enough to show an entry in a list: index, name and image source. The other fields
// stay at their defaults, so the result is not meant to stand for the stored setting; writing it
// out would store those defaults. A null dictionary reads like an empty one.
ZEZ1800_FavoriteSetting ZEZ1800_FavoriteSetting::listing(const cf::Dictionary& dict) {
    ZEZ1800_FavoriteSetting f;
    f.readListing(dict ? dict : cf::Dictionary());
    return f;
}

void ZEZ1800_FavoriteSetting::readListing(const cf::Dictionary& d) {
    plain(d, "Index", mIndex);
    // An entry without a usable name keeps none: the list shows it unnamed rather than losing it.
    mName = text(d, "Name");
    plain(d, "ImageSource", mImageSource);
}

// Loads the complete setting and never fails: unreadable keys fall back one by one. Because plain
// keys become 0 or false, an empty dictionary need not give the same object as the default
// constructor.
ZEZ1800_FavoriteSetting::ZEZ1800_FavoriteSetting(const cf::Dictionary& dict) {
    const cf::Dictionary d = dict ? dict : cf::Dictionary();
    readListing(d);
    plain(d, "PaperSize", mPaperSize);
    plain(d, "Unit", mUnit);
    plain(d, "ColorMode", mColorMode);
    plain(d, "Resolution", mResolution);
    plain(d, "OutputSize", mOutputSize);
    if (auto s = text(d, "OutputSizeName")) mOutputSizeName = s;
    if (auto t = readTriple(d, "OutputSizeWidth")) mOutputSizeWidth = *t;
    if (auto t = readTriple(d, "OutputSizeHeight")) mOutputSizeHeight = *t;
    optional(d, "OutputSizeRotated", mOutputSizeRotated);
    plain(d, "AutoTone", mAutoTone);
    if (auto crop = readCrop(d, "ReferenceCrop")) mReferenceCrop = crop;
    // These two keep their default when the key is missing, unlike the plain keys around them.
    // Swapping the helper changes what a file without the key loads as.
    optional(d, "ImageAdjustment", mColorAdjust);
    optional(d, "CopyGamma", mCopyGamma);
    plain(d, "UnsharpMask", mUnsharpMask);
    plain(d, "Descreen", mDescreen);
    plain(d, "ReduceDust", mReduceDust);
    plain(d, "ReduceDustForFAU", mReduceDustFAU);
    plain(d, "RemoveDust", mRemoveDust);
    plain(d, "FadingCorrect", mFadingCorrect);
    plain(d, "GrainCorrect", mGrainCorrect);
    plain(d, "BacklightCorrect", mLightCorrect);
    optional(d, "BookCorrect", mBookCorrect);
    optional(d, "AutoDocCorrect", mAutoDocCorrect);
    plain(d, "ExposureOpen", mExposureOpen);
    plain(d, "Exposure", mExposure);
    plain(d, "ExposureValue", mExposureValue);
    plain(d, "AllExposure", mAllExposure);
    plain(d, "AllExposureBase", mAllExposureBase);
    plain(d, "AllExposureBaseValue", mAllExposureBaseValue);
    if (auto crop = readCrop(d, "AllExposureBaseCrop")) mAllExposureBaseCrop = crop;
    plain(d, "ScanSettingOpen", mScanSettingOpen);
    plain(d, "HighQualityMode", mHighQualityMode);
    plain(d, "CalibrationOpen", mCalibrationOpen);
    plain(d, "ToneSettingNo", mToneSettingNo);
    // Becomes an empty string rather than unset when the key is missing, in contrast to the output
    // size name above, which then stays as it was.
    mToneSettingName = text(d, "ToneSettingName").value_or("");
    // Kept as an unparsed dictionary and written back as it came, so its inner keys pass through
    // without being known here.
    if (auto state = subDictionary(d, "DialogState")) mDialogState = state;
    plain(d, "OpenBtnState", mOpenBtnState);
    // The four tone and colour adjustments are read together by uim::entryform, which also owns
    // their key names. The matching write call is in getDictionary.
    const uim::entryform::ColorAdjustments a = uim::entryform::read(d);
    mColorBalance = a.balance;
    mToneBC = a.toneBC;
    mHistogram = a.histogram;
    mToneCurve = a.toneCurve;
    plain(d, "Threshold", mThreshold);

    plain(d, "PreviewWhenStart", mPrefPrevStart);
    plain(d, "CropAfterPreview", mPrefCropAfterPrev);
    // The platen size keeps its default when missing, but the film size, stored under the shorter
    // key ThumbnailSize, reads 0.
    optional(d, "ThumbnailSize_Platen", mPrefThumbnailSize_Platen);
    plain(d, "ThumbnailSize", mPrefThumbnailSize_Film);
    plain(d, "UIOffColorMode", mPrefUIOffColor);
    plain(d, "UIOffTextOCR", mPrefUIOffTextOcr);
    plain(d, "UIOffThumbSize", mPrefUIOffThumbanil);
    plain(d, "BitEnabled", mPrefBitEnabled);
    optional(d, "EnableLargeScan", mPrefEnableLargeScan);
    plain(d, "AutoExit", mPrefAutoExit);
    plain(d, "IndexLayout", mPrefIndexLayout);
    plain(d, "ADFOutput", mPrefADFOutput);
    plain(d, "ADFSetting_HighSpeed", mPrefADF_HighSpeed);
    plain(d, "ADFSetting_OrderRejection", mPrefADF_OrderRejection);
    optional(d, "AutoMode_ADFSize1", mPrefAutoMode_ADFSize);
    optional(d, "AutoMode_ADFSize2", mPrefAutoMode_ADFSize_TwoSide);
    plain(d, "ColorSync", mPrefColorSync);
    for (int t = 0; t < 3; ++t) {
        // A profile that is not stored leaves its slot at the default, slot by slot, so a file may
        // hold only some of the three.
        if (auto s = text(d, kInStr[t])) mPrefInputPf_Name[t] = *s;
        if (auto s = text(d, kInPath[t])) mPrefInputPf_FilePath[t] = *s;
    }
    if (auto s = text(d, "OutProfileStr")) mPrefOutputPf_Name = *s;
    if (auto s = text(d, "OutProfileFilePath")) mPrefOutputPf_FilePath = *s;
    plain(d, "MonitorCorrect", mPrefMonitor);
    plain(d, "AutoToneAlways", mPrefAutoTone);
    // The spelling with three m's is part of the stored form. Reader and writer must both use it,
    // or values in saved files would no longer be found.
    plain(d, "MonitorGammma", mPrefGamma);
    plain(d, "LampTime", mPrefLampTime);
    plain(d, "QuietMode", mPrefQuietMode);
    mPrefTempPath = text(d, "TempFilePath").value_or("");
    plain(d, "PlaySound", mPrefSound);
    mPrefSoundPath = text(d, "SoundFilePath").value_or("");
    plain(d, "CalibrationEveryScan", mPrefCalibrationEveryScan);
    // A file without these message flags keeps each flag's default instead of switching it to
    // false.
    optional(d, "MessageBookCorrect", mMsg_BookCorrect);
    optional(d, "MessageClearThumbnail", mMsg_ClearThumbnail);
    optional(d, "Message100MBOverScan", mMsg_100MBOverScan);
    optional(d, "Message48or16BitScan", mMsg_48or16BitScan);
    optional(d, "MessageSaveFavorite", mMsg_SaveFavorite);
    optional(d, "MessageSaveToneSetting", mMsg_SaveToneSetting);
    optional(d, "MessageChangeTab", mMsg_ChangeTab);
}

// Builds a new dictionary on each call. Most fields are written unconditionally; the few that can
// be absent are left out, which the reader takes as "not stored".
cf::Dictionary ZEZ1800_FavoriteSetting::getDictionary() const {
    cf::Dictionary d;
    d.set("Index", mIndex);
    // An unnamed setting is written with an empty name, so after reading back it has an empty
    // string and no longer nullopt.
    d.set("Name", mName.value_or(""));
    d.set("ImageSource", mImageSource);
    d.set("PaperSize", mPaperSize);
    d.set("Unit", mUnit);
    d.set("ColorMode", mColorMode);
    d.set("Resolution", mResolution);
    d.set("OutputSize", mOutputSize);
    // Left out when unset, so that it is still unset after a round trip.
    if (mOutputSizeName) d.set("OutputSizeName", *mOutputSizeName);
    d.set("OutputSizeWidth", writeTriple(mOutputSizeWidth));
    d.set("OutputSizeHeight", writeTriple(mOutputSizeHeight));
    d.set("OutputSizeRotated", mOutputSizeRotated);
    d.set("AutoTone", mAutoTone);
    // No key means no crop: readCrop then returns null and the member stays empty.
    if (mReferenceCrop) d.set("ReferenceCrop", mReferenceCrop->getDictionary());
    d.set("ImageAdjustment", mColorAdjust);
    d.set("CopyGamma", mCopyGamma);
    d.set("UnsharpMask", mUnsharpMask);
    d.set("Descreen", mDescreen);
    d.set("ReduceDust", mReduceDust);
    d.set("ReduceDustForFAU", mReduceDustFAU);
    d.set("RemoveDust", mRemoveDust);
    d.set("FadingCorrect", mFadingCorrect);
    d.set("GrainCorrect", mGrainCorrect);
    d.set("BacklightCorrect", mLightCorrect);
    d.set("BookCorrect", mBookCorrect);
    d.set("AutoDocCorrect", mAutoDocCorrect);
    d.set("ExposureOpen", mExposureOpen);
    d.set("Exposure", mExposure);
    d.set("ExposureValue", mExposureValue);
    d.set("AllExposure", mAllExposure);
    d.set("AllExposureBase", mAllExposureBase);
    d.set("AllExposureBaseValue", mAllExposureBaseValue);
    if (mAllExposureBaseCrop) d.set("AllExposureBaseCrop", mAllExposureBaseCrop->getDictionary());
    d.set("ScanSettingOpen", mScanSettingOpen);
    d.set("HighQualityMode", mHighQualityMode);
    d.set("CalibrationOpen", mCalibrationOpen);
    d.set("ToneSettingNo", mToneSettingNo);
    d.set("ToneSettingName", mToneSettingName.value_or(""));
    if (mDialogState) d.set("DialogState", mDialogState);
    d.set("OpenBtnState", mOpenBtnState);
    // The braces fill the adjustments by position: balance, tone brightness and contrast,
    // histogram, curve. The order has to follow the struct that the constructor reads from.
    uim::entryform::write(d, {mColorBalance, mToneBC, mHistogram, mToneCurve});
    d.set("Threshold", mThreshold);
    d.set("PreviewWhenStart", mPrefPrevStart);
    d.set("CropAfterPreview", mPrefCropAfterPrev);
    d.set("ThumbnailSize_Platen", mPrefThumbnailSize_Platen);
    d.set("ThumbnailSize", mPrefThumbnailSize_Film);
    d.set("UIOffColorMode", mPrefUIOffColor);
    d.set("UIOffTextOCR", mPrefUIOffTextOcr);
    d.set("UIOffThumbSize", mPrefUIOffThumbanil);
    d.set("BitEnabled", mPrefBitEnabled);
    d.set("EnableLargeScan", mPrefEnableLargeScan);
    d.set("AutoExit", mPrefAutoExit);
    d.set("IndexLayout", mPrefIndexLayout);
    d.set("ADFOutput", mPrefADFOutput);
    d.set("ADFSetting_HighSpeed", mPrefADF_HighSpeed);
    d.set("ADFSetting_OrderRejection", mPrefADF_OrderRejection);
    d.set("AutoMode_ADFSize1", mPrefAutoMode_ADFSize);
    d.set("AutoMode_ADFSize2", mPrefAutoMode_ADFSize_TwoSide);
    d.set("ColorSync", mPrefColorSync);
    // All three slots are written, empty ones as empty strings, under the same key tables the
    // constructor reads.
    for (int t = 0; t < 3; ++t) {
        d.set(kInStr[t], mPrefInputPf_Name[t]);
        d.set(kInPath[t], mPrefInputPf_FilePath[t]);
    }
    d.set("OutProfileStr", mPrefOutputPf_Name);
    d.set("OutProfileFilePath", mPrefOutputPf_FilePath);
    d.set("MonitorCorrect", mPrefMonitor);
    d.set("AutoToneAlways", mPrefAutoTone);
    d.set("MonitorGammma", mPrefGamma);
    d.set("LampTime", mPrefLampTime);
    d.set("QuietMode", mPrefQuietMode);
    d.set("TempFilePath", mPrefTempPath.value_or(""));
    d.set("PlaySound", mPrefSound);
    d.set("SoundFilePath", mPrefSoundPath.value_or(""));
    d.set("CalibrationEveryScan", mPrefCalibrationEveryScan);
    d.set("MessageBookCorrect", mMsg_BookCorrect);
    d.set("MessageClearThumbnail", mMsg_ClearThumbnail);
    d.set("Message100MBOverScan", mMsg_100MBOverScan);
    d.set("Message48or16BitScan", mMsg_48or16BitScan);
    d.set("MessageSaveFavorite", mMsg_SaveFavorite);
    d.set("MessageSaveToneSetting", mMsg_SaveToneSetting);
    d.set("MessageChangeTab", mMsg_ChangeTab);
    return d;
}
