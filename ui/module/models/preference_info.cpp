#include "ui/module/models/preference_info.h"

#include <cmath>
#include <cstring>

#include "ui/module/models/favorite_setting.h"
#include "ui/module/models/settings_value.h"

namespace {

constexpr char kColor[] = "Color", kGray[] = "Gray", kMonochrome[] = "Monochrome", kColorSync[] = "ColorSync";
constexpr char kInStr[3][24] = {"InProfileStr", "InProfileNegaStr", "InProfilePosiStr"};
constexpr char kInPath[3][24] = {"InProfileFilePath", "InProfileNegaFilePath", "InProfilePosiFilePath"};

cf::Dictionary sub(const cf::Dictionary& d, const char* key) {
    if (!d) return cf::Dictionary::null();
    const cf::Value v = d.get(key);
    return v.kind() == cf::Kind::Dictionary ? v.dictionary() : cf::Dictionary::null();
}

// A string entry; any other kind counts as absent.
std::optional<std::string> text(const cf::Dictionary& d, const char* key) {
    if (!d) return std::nullopt;
    const cf::Value v = d.get(key);
    if (const std::string* s = v.string()) return *s;
    return std::nullopt;
}

std::int32_t intOr0(const cf::Dictionary& d, const char* key) { return uim::int32Value(d, key).value_or(0); }
bool boolOr0(const cf::Dictionary& d, const char* key) { return uim::boolValue(d, key).value_or(false); }

std::string lastComponent(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

ZEZ1800_PreferenceInfo::ZEZ1800_PreferenceInfo()
    : mPrevStart(1), mThumbnailSize_Platen(1), mThumbnailSize_Film(1), mAutoExit(2), mADFOutput(true),
      mAutoMode_ADFSize(33), mAutoMode_ADFSize_TwoSide(33), mMonitor(true), mAlwaysAutoTone(true), mGamma(1.8),
      mLampTime(12) {}

ZEZ1800_PreferenceInfo::ZEZ1800_PreferenceInfo(const cf::Dictionary& d) : ZEZ1800_PreferenceInfo(Zeroed{}) {
    const cf::Dictionary top = d ? d : cf::Dictionary();
    mPrevStart = intOr0(top, "PreviewWhenStart");
    mCropAfterPrev = intOr0(top, "CropAfterPreview");
    if (auto v = uim::int32Value(top, "ThumbnailSize_Platen")) mThumbnailSize_Platen = *v;
    mThumbnailSize_Film = intOr0(top, "ThumbnailSize");
    mColorMode = boolOr0(top, "UIOffColorMode");
    mTextOcr = boolOr0(top, "UIOffTextOCR");
    mSmallThumbanil = boolOr0(top, "UIOffThumbSize");
    mBitEnabled = boolOr0(top, "BitEnabled");
    if (auto v = uim::boolValue(top, "EnableLargeScan")) mEnableLargeScan = *v;
    mAutoExit = intOr0(top, "AutoExit");
    mIndexLayout = intOr0(top, "IndexLayout");
    if (auto v = uim::boolValue(top, "ADFOutput")) mADFOutput = *v;
    if (auto v = uim::int32Value(top, "ADFSetting_HighSpeed")) mADF_HighSpeed = *v;
    if (auto v = uim::int32Value(top, "ADFSetting_OrderRejection")) mADF_OrderRejection = *v;
    if (auto v = uim::int32Value(top, "AutoMode_ADFSize1")) mAutoMode_ADFSize = *v;
    if (auto v = uim::int32Value(top, "AutoMode_ADFSize2")) mAutoMode_ADFSize_TwoSide = *v;

    const cf::Dictionary color = sub(top, kColor);
    mColorSettingColor = intOr0(color, kColorSync);
    for (int t = 0; t < 3; ++t) {
        setInputPf_Name(t, text(color, kInStr[t]));
        setInputPf_FilePath(t, text(color, kInPath[t]));
    }
    setOutputPf_Name(text(color, "OutProfileStr"));
    setOutputPf_FilePath(text(color, "OutProfileFilePath"));
    mMonitor = boolOr0(color, "MonitorCorrect");
    mColorSettingGray = intOr0(sub(top, kGray), kColorSync);
    mColorSettingMono = intOr0(sub(top, kMonochrome), kColorSync);

    mAlwaysAutoTone = boolOr0(top, "AutoToneAlways");
    mGamma = uim::numberValue(top, "MonitorGammma").value_or(0.0);
    mLampTime = intOr0(top, "LampOffTime");
    mQuietMode = boolOr0(top, "QuietMode");
    if (auto path = text(top, "TempFilePath")) setTempPath(path);
    mMusic = boolOr0(top, "PlayMusic");
    setMusicPath(text(top, "MusicFilePath"));
    mSound = boolOr0(top, "PlaySound");
    setSoundPath(text(top, "SoundFilePath"));
    if (auto v = uim::int32Value(top, "CalibrationEveryScan")) mCalibrationEveryScan = *v;
}

cf::Dictionary ZEZ1800_PreferenceInfo::getDictionary() const {
    cf::Dictionary d;
    d.set("PreviewWhenStart", mPrevStart);
    d.set("CropAfterPreview", mCropAfterPrev);
    d.set("ThumbnailSize_Platen", mThumbnailSize_Platen);
    d.set("ThumbnailSize", mThumbnailSize_Film);
    d.set("UIOffColorMode", mColorMode);
    d.set("UIOffTextOCR", mTextOcr);
    d.set("UIOffThumbSize", mSmallThumbanil);
    d.set("BitEnabled", mBitEnabled);
    d.set("EnableLargeScan", mEnableLargeScan);
    d.set("AutoExit", mAutoExit);
    d.set("IndexLayout", mIndexLayout);
    d.set("ADFOutput", mADFOutput);
    d.set("ADFSetting_HighSpeed", mADF_HighSpeed);
    d.set("ADFSetting_OrderRejection", mADF_OrderRejection);
    d.set("AutoMode_ADFSize1", mAutoMode_ADFSize);
    d.set("AutoMode_ADFSize2", mAutoMode_ADFSize_TwoSide);
    cf::Dictionary color;
    color.set(kColorSync, mColorSettingColor);
    for (int t = 0; t < 3; ++t) {
        color.set(kInStr[t], input(t).name);
        color.set(kInPath[t], input(t).path);
    }
    color.set("OutProfileStr", mOutput.name);
    color.set("OutProfileFilePath", mOutput.path);
    color.set("OutProfileFileName", lastComponent(mOutput.path));
    color.set("MonitorCorrect", mMonitor);
    d.set(kColor, color);
    cf::Dictionary gray;
    gray.set(kColorSync, mColorSettingGray);
    d.set(kGray, gray);
    cf::Dictionary mono;
    mono.set(kColorSync, mColorSettingMono);
    d.set(kMonochrome, mono);
    d.set("AutoToneAlways", mAlwaysAutoTone);
    d.set("MonitorGammma", mGamma);
    d.set("LampOffTime", mLampTime);
    d.set("QuietMode", mQuietMode);
    d.set("TempFilePath", mTempPath.value_or(""));
    d.set("PlayMusic", mMusic);
    d.set("MusicFilePath", mMusicPath.value_or(""));
    d.set("PlaySound", mSound);
    d.set("SoundFilePath", mSoundPath.value_or(""));
    d.set("CalibrationEveryScan", mCalibrationEveryScan);
    return d;
}

std::int32_t& ZEZ1800_PreferenceInfo::colorSetting(std::int32_t colorMode) {
    if (colorMode >= 3 && colorMode <= 5) return mColorSettingColor;
    if (colorMode == 1 || colorMode == 2) return mColorSettingGray;
    return mColorSettingMono;
}

void ZEZ1800_PreferenceInfo::setColorSetting(std::int32_t colorMode, std::int32_t value) {
    colorSetting(colorMode) = value;
}

std::int32_t ZEZ1800_PreferenceInfo::getColorSetting(std::int32_t colorMode) const {
    return const_cast<ZEZ1800_PreferenceInfo*>(this)->colorSetting(colorMode);
}

ZEZ1800_PreferenceInfo::Profile& ZEZ1800_PreferenceInfo::input(std::int32_t sourceType) {
    return sourceType == 0 ? mInputR : sourceType == 1 ? mInputN : mInputP;
}
const ZEZ1800_PreferenceInfo::Profile& ZEZ1800_PreferenceInfo::input(std::int32_t sourceType) const {
    return const_cast<ZEZ1800_PreferenceInfo*>(this)->input(sourceType);
}

void ZEZ1800_PreferenceInfo::setInputPf_Name(std::int32_t t, const std::optional<std::string>& name) {
    input(t).name = name.value_or("");
}
std::string ZEZ1800_PreferenceInfo::getInputPf_Name(std::int32_t t) const { return input(t).name; }
void ZEZ1800_PreferenceInfo::setInputPf_FilePath(std::int32_t t, const std::optional<std::string>& path) {
    input(t).path = path.value_or("");
}
std::string ZEZ1800_PreferenceInfo::getInputPf_FilePath(std::int32_t t) const { return input(t).path; }
void ZEZ1800_PreferenceInfo::setInputPf_Spec(std::int32_t t, const FSSpec& spec) { input(t).spec = spec; }
FSSpec ZEZ1800_PreferenceInfo::getInputPf_Spec(std::int32_t t) const { return input(t).spec; }
void ZEZ1800_PreferenceInfo::setInputPf_Location(std::int32_t t, const CMProfileLocation& loc) {
    input(t).location = loc;
}
CMProfileLocation ZEZ1800_PreferenceInfo::getInputPf_Location(std::int32_t t) const { return input(t).location; }

void ZEZ1800_PreferenceInfo::setTempPath(const std::optional<std::string>& path) {
    if (!path) {
        mTempPath.reset();
        return;
    }
    mTempPath = !path->empty() && path->back() == '/' ? *path : *path + "/";
}

bool ZEZ1800_PreferenceInfo::profilesDiffer(const ZEZ1800_PreferenceInfo& o) const {
    if (mColorSettingColor != 1 && o.mColorSettingColor != 1) return false;
    for (int t = 0; t < 3; ++t)
        if (input(t).name != o.input(t).name || input(t).path != o.input(t).path) return true;
    return mOutput.name != o.mOutput.name || mOutput.path != o.mOutput.path;
}

bool ZEZ1800_PreferenceInfo::compare(const ZEZ1800_PreferenceInfo& o) const {
    return mPrevStart == o.mPrevStart && mCropAfterPrev == o.mCropAfterPrev &&
           mThumbnailSize_Platen == o.mThumbnailSize_Platen && mThumbnailSize_Film == o.mThumbnailSize_Film &&
           mColorMode == o.mColorMode && mTextOcr == o.mTextOcr && mSmallThumbanil == o.mSmallThumbanil &&
           mBitEnabled == o.mBitEnabled && mEnableLargeScan == o.mEnableLargeScan && mAutoExit == o.mAutoExit &&
           mIndexLayout == o.mIndexLayout && mADFOutput == o.mADFOutput && mADF_HighSpeed == o.mADF_HighSpeed &&
           mADF_OrderRejection == o.mADF_OrderRejection && mAutoMode_ADFSize == o.mAutoMode_ADFSize &&
           mAutoMode_ADFSize_TwoSide == o.mAutoMode_ADFSize_TwoSide && mColorSettingColor == o.mColorSettingColor &&
           mColorSettingGray == o.mColorSettingGray && mColorSettingMono == o.mColorSettingMono && !profilesDiffer(o) &&
           mMonitor == o.mMonitor && mAlwaysAutoTone == o.mAlwaysAutoTone && mGamma == o.mGamma &&
           mLampTime == o.mLampTime && mQuietMode == o.mQuietMode && mTempPath == o.mTempPath && mMusic == o.mMusic &&
           mMusicPath == o.mMusicPath && mSound == o.mSound && mSoundPath == o.mSoundPath &&
           mCalibrationEveryScan == o.mCalibrationEveryScan;
}

bool ZEZ1800_PreferenceInfo::compareForToneSetting(const ZEZ1800_PreferenceInfo& o) const {
    return mThumbnailSize_Platen == o.mThumbnailSize_Platen && mThumbnailSize_Film == o.mThumbnailSize_Film &&
           mColorSettingColor == o.mColorSettingColor && mColorSettingGray == o.mColorSettingGray &&
           mColorSettingMono == o.mColorSettingMono && mAlwaysAutoTone == o.mAlwaysAutoTone && mGamma == o.mGamma &&
           mTempPath == o.mTempPath;
}

bool ZEZ1800_PreferenceInfo::needPreview(const ZEZ1800_PreferenceInfo& o, bool checkThumbnails) const {
    if (checkThumbnails &&
        (mThumbnailSize_Platen != o.mThumbnailSize_Platen || mThumbnailSize_Film != o.mThumbnailSize_Film))
        return true;
    if (mColorSettingColor != o.mColorSettingColor || mColorSettingGray != o.mColorSettingGray ||
        mColorSettingMono != o.mColorSettingMono)
        return true;
    if (profilesDiffer(o)) return true;
    if (mMonitor != o.mMonitor || mAlwaysAutoTone != o.mAlwaysAutoTone) return true;
    // A gamma that is not a number never equals, so it always asks for a new preview.
    return !(mGamma == o.mGamma);
}

std::optional<CMProfileLocation> ZEZ1800_PreferenceInfo::pathLocation(const std::string& path) {
    CMProfileLocation loc;
    if (path.size() >= sizeof loc.u.path) return std::nullopt;
    loc.locType = 5;
    std::memcpy(loc.u.path, path.data(), path.size());
    return loc;
}

void ZEZ1800_PreferenceInfo::setDataFromFavorite(const ZEZ1800_FavoriteSetting& f) {
    mPrevStart = f.getPrevStart();
    mCropAfterPrev = f.getCropAfterPrev();
    mThumbnailSize_Platen = f.getPlatenThumbnailSize();
    mThumbnailSize_Film = f.getFilmThumbnailSize();
    mColorMode = f.getColorModeWhenUIOff();
    mTextOcr = f.getTextOcrWhenUIOff();
    mSmallThumbanil = f.getSmallThumbanilWhenUIOff();
    mBitEnabled = f.getBitEnabled();
    mEnableLargeScan = f.getEnableLargeScan();
    mAutoExit = f.getAutoExit();
    mIndexLayout = f.getIndexLayout();
    mADFOutput = f.getADFOutput();
    mADF_HighSpeed = f.getADF_HighSpeed();
    mADF_OrderRejection = f.getADF_OrderRejection();
    mAutoMode_ADFSize = f.getAutoMode_ADFSize();
    mAutoMode_ADFSize_TwoSide = f.getAutoMode_ADFSize_TwoSide();
    setColorSetting(f.getColorMode(), f.getColorSetting());
    for (int t = 0; t < 3; ++t) {
        setInputPf_Name(t, f.getInputPf_Name(t));
        setInputPf_FilePath(t, f.getInputPf_FilePath(t));
    }
    setOutputPf_Name(f.getOutputPf_Name());
    setOutputPf_FilePath(f.getOutputPf_FilePath());
    mMonitor = f.getMonitor();
    mAlwaysAutoTone = f.getAlwaysAutoTone();
    mGamma = f.getMonitorGamma();
    mLampTime = f.getLampTime();
    mQuietMode = f.getQuietMode();
    if (auto temp = f.getTempPath(); temp && !temp->empty()) setTempPath(temp);
    mSound = f.getSound();
    setSoundPath(f.getSoundPath());
    mCalibrationEveryScan = f.getCalibrationEveryScan();
}
