// The user's preferences: previews and thumbnails, scans without the main window, the feeder,
// colour matching per colour-mode group with the input profile of each source type and the
// output profile, monitor correction and gamma, the lamp-off time, the temporary folder and the
// sounds. Its dictionary form is "Preference.xml", which the data source reads as well, so keys
// and kinds are a shared file format.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/cf/value.h"
#include "scan_module/session/scan_info.h"

// The file specification of a profile: every producer here zero-fills it, so it is kept only as
// the 70 bytes it takes.
struct FSSpec {
    std::uint8_t bytes[70] = {};
    bool operator==(const FSSpec&) const = default;
};
static_assert(sizeof(FSSpec) == 70);

class ZEZ1800_FavoriteSetting;

class ZEZ1800_PreferenceInfo {
public:
    // A new user's defaults.
    ZEZ1800_PreferenceInfo();
    // Read from the dictionary form, starting from zeros (not from the defaults); a null
    // dictionary reads like an empty one.
    explicit ZEZ1800_PreferenceInfo(const cf::Dictionary& dict);

    cf::Dictionary getDictionary() const;

    void setPrevStart(std::int32_t v) { mPrevStart = v; }
    std::int32_t getPrevStart() const { return mPrevStart; }
    void setCropAfterPrev(std::int32_t v) { mCropAfterPrev = v; }
    std::int32_t getCropAfterPrev() const { return mCropAfterPrev; }
    void setPlatenThumbnailSize(std::int32_t v) { mThumbnailSize_Platen = v; }
    std::int32_t getPlatenThumbnailSize() const { return mThumbnailSize_Platen; }
    void setFilmThumbnailSize(std::int32_t v) { mThumbnailSize_Film = v; }
    std::int32_t getFilmThumbnailSize() const { return mThumbnailSize_Film; }
    void setColorModeWhenUIOff(bool v) { mColorMode = v; }
    bool getColorModeWhenUIOff() const { return mColorMode; }
    void setTextOcrWhenUIOff(bool v) { mTextOcr = v; }
    bool getTextOcrWhenUIOff() const { return mTextOcr; }
    void setSmallThumbanilWhenUIOff(bool v) { mSmallThumbanil = v; }
    bool getSmallThumbanilWhenUIOff() const { return mSmallThumbanil; }
    void setBitEnabled(bool v) { mBitEnabled = v; }
    bool getBitEnabled() const { return mBitEnabled; }
    void setEnableLargeScan(bool v) { mEnableLargeScan = v; }
    bool getEnableLargeScan() const { return mEnableLargeScan; }
    void setAutoExit(std::int32_t v) { mAutoExit = v; }
    std::int32_t getAutoExit() const { return mAutoExit; }
    void setIndexLayout(std::int32_t v) { mIndexLayout = v; }
    std::int32_t getIndexLayout() const { return mIndexLayout; }
    void setADFOutput(bool v) { mADFOutput = v; }
    bool getADFOutput() const { return mADFOutput; }
    void setADF_HighSpeed(std::int32_t v) { mADF_HighSpeed = v; }
    std::int32_t getADF_HighSpeed() const { return mADF_HighSpeed; }
    void setADF_OrderRejection(std::int32_t v) { mADF_OrderRejection = v; }
    std::int32_t getADF_OrderRejection() const { return mADF_OrderRejection; }
    void setAutoMode_ADFSize(std::int32_t v) { mAutoMode_ADFSize = v; }
    std::int32_t getAutoMode_ADFSize() const { return mAutoMode_ADFSize; }
    void setAutoMode_ADFSize_TwoSide(std::int32_t v) { mAutoMode_ADFSize_TwoSide = v; }
    std::int32_t getAutoMode_ADFSize_TwoSide() const { return mAutoMode_ADFSize_TwoSide; }

    // By colour-mode code: 3 ... 5 the colour group, 1 and 2 the gray group, any other the
    // black-and-white group.
    void setColorSetting(std::int32_t colorMode, std::int32_t value);
    std::int32_t getColorSetting(std::int32_t colorMode) const;

    // By source type: 0 reflective, 1 negative film, any other positive film.
    void setInputPf_Name(std::int32_t sourceType, const std::optional<std::string>& name);
    std::string getInputPf_Name(std::int32_t sourceType) const;
    void setInputPf_FilePath(std::int32_t sourceType, const std::optional<std::string>& path);
    std::string getInputPf_FilePath(std::int32_t sourceType) const;
    void setInputPf_Spec(std::int32_t sourceType, const FSSpec& spec);
    FSSpec getInputPf_Spec(std::int32_t sourceType) const;
    void setInputPf_Location(std::int32_t sourceType, const CMProfileLocation& loc);
    CMProfileLocation getInputPf_Location(std::int32_t sourceType) const;

    void setOutputPf_Name(const std::optional<std::string>& name) { mOutput.name = name.value_or(""); }
    std::string getOutputPf_Name() const { return mOutput.name; }
    void setOutputPf_FilePath(const std::optional<std::string>& path) { mOutput.path = path.value_or(""); }
    std::string getOutputPf_FilePath() const { return mOutput.path; }
    void setOutputPf_Spec(const FSSpec& spec) { mOutput.spec = spec; }
    FSSpec getOutputPf_Spec() const { return mOutput.spec; }
    void setOutputPf_Location(const CMProfileLocation& loc) { mOutput.location = loc; }
    CMProfileLocation getOutputPf_Location() const { return mOutput.location; }

    void setMonitor(bool v) { mMonitor = v; }
    bool getMonitor() const { return mMonitor; }
    void setAlwaysAutoTone(bool v) { mAlwaysAutoTone = v; }
    bool getAlwaysAutoTone() const { return mAlwaysAutoTone; }
    void setMonitorGamma(double v) { mGamma = v; }
    double getMonitorGamma() const { return mGamma; }
    void setLampTime(std::int32_t v) { mLampTime = v; }
    std::int32_t getLampTime() const { return mLampTime; }
    void setQuietMode(bool v) { mQuietMode = v; }
    bool getQuietMode() const { return mQuietMode; }
    // None stays none; any string is kept ending in "/" ("" becomes "/").
    void setTempPath(const std::optional<std::string>& path);
    std::optional<std::string> getTempPath() const { return mTempPath; }
    void setMusic(bool v) { mMusic = v; }
    bool getMusic() const { return mMusic; }
    void setMusicPath(const std::optional<std::string>& path) { mMusicPath = path.value_or(""); }
    std::optional<std::string> getMusicPath() const { return mMusicPath; }
    void setSound(bool v) { mSound = v; }
    bool getSound() const { return mSound; }
    void setSoundPath(const std::optional<std::string>& path) { mSoundPath = path.value_or(""); }
    std::optional<std::string> getSoundPath() const { return mSoundPath; }
    void setCalibrationEveryScan(std::int32_t v) { mCalibrationEveryScan = v; }
    std::int32_t getCalibrationEveryScan() const { return mCalibrationEveryScan; }

    void copy(const ZEZ1800_PreferenceInfo& other) { *this = other; }
    bool compare(const ZEZ1800_PreferenceInfo& other) const;
    bool compareForToneSetting(const ZEZ1800_PreferenceInfo& other) const;
    bool needPreview(const ZEZ1800_PreferenceInfo& other, bool checkThumbnails) const;
    // The preference part of a favourite; its colour-matching value goes to the group of its colour
    // mode. A favourite without a temporary folder ("" or none) keeps the current one: "/" would
    // send the scan's files to the root.
    void setDataFromFavorite(const ZEZ1800_FavoriteSetting& favorite);

    // The profile location a path names, or nothing when the path does not fit the location's
    // 1024 bytes with its terminator: a cut path would name another file.
    static std::optional<CMProfileLocation> pathLocation(const std::string& path);

private:
    struct Profile {
        std::string name, path;
        FSSpec spec;
        CMProfileLocation location;
    };
    struct Zeroed {};
    explicit ZEZ1800_PreferenceInfo(Zeroed) {}
    Profile& input(std::int32_t sourceType);
    const Profile& input(std::int32_t sourceType) const;
    std::int32_t& colorSetting(std::int32_t colorMode);
    bool profilesDiffer(const ZEZ1800_PreferenceInfo& o) const;

    std::int32_t mPrevStart = 0;
    std::int32_t mCropAfterPrev = 0;
    std::int32_t mThumbnailSize_Platen = 0;
    std::int32_t mThumbnailSize_Film = 0;
    bool mColorMode = false;
    bool mTextOcr = false;
    bool mSmallThumbanil = false;
    bool mBitEnabled = false;
    bool mEnableLargeScan = false;
    std::int32_t mAutoExit = 0;
    std::int32_t mIndexLayout = 0;
    bool mADFOutput = false;
    std::int32_t mADF_HighSpeed = 0;
    std::int32_t mADF_OrderRejection = 0;
    std::int32_t mAutoMode_ADFSize = 0;
    std::int32_t mAutoMode_ADFSize_TwoSide = 0;
    std::int32_t mColorSettingColor = 0;
    std::int32_t mColorSettingGray = 0;
    std::int32_t mColorSettingMono = 0;
    Profile mInputR, mInputN, mInputP, mOutput;
    bool mMonitor = false;
    bool mAlwaysAutoTone = false;
    double mGamma = 0.0;
    std::int32_t mLampTime = 0;
    bool mQuietMode = false;
    std::optional<std::string> mTempPath;
    bool mMusic = false;
    std::optional<std::string> mMusicPath;
    bool mSound = false;
    std::optional<std::string> mSoundPath;
    std::int32_t mCalibrationEveryScan = 0;
};
