// One favourite, an entry of "Favorite.xml": a named, saved copy of a whole advanced-mode setting
// (input, output and image settings with their base crops, the sections' open states, the chosen
// tone setting, the dialog state, the colour adjustments), a flat copy of the preferences and the
// seven flags that say whether confirmation messages are still shown.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/cf/value.h"
#include "ui/module/models/crop_info.h"
#include "ui/module/models/output_size.h"

// The inline setters store their value and tell no other object about it. No copy constructor is
// declared, so a copied favourite duplicates the plain fields but shares both base crops, which
// are held by shared_ptr. A whole entry comes in through the dictionary constructor and goes out
// through getDictionary(), so a new field needs a default, a read and a write to survive being
// saved.
class ZEZ1800_FavoriteSetting {
public:
    // Index 0, no name, the defaults of initData.
    ZEZ1800_FavoriteSetting();
    ZEZ1800_FavoriteSetting(std::int32_t index, const std::optional<std::string>& name);
    // The defaults first; plain keys then read unconditionally (absent 0), optional keys only when
    // present.
    explicit ZEZ1800_FavoriteSetting(const cf::Dictionary& dict);
    // Only what a list shows of an entry (index, name, image source), the rest at the defaults:
    // the favourite pop-up is rebuilt often and reads no more.
    static ZEZ1800_FavoriteSetting listing(const cf::Dictionary& dict);

    // Has to run before stored keys are read, because an optional key that is absent leaves behind
    // whatever was set here. For an entry with only an index and a name, the ADF sizes stay at 33,
    // while the threshold, a plain key, goes from its default 72 to 0.
    void initData();
    ZEZ1800_FavoriteSetting& setValue(std::int32_t index, const std::optional<std::string>& name);
    std::int32_t getIndex() const { return mIndex; }
    // None is a legal name and is kept as such here. getDictionary() writes it as an empty string
    // under "Name", so a written entry no longer tells a nameless favourite from one with an empty
    // name.
    void setName(const std::optional<std::string>& name) { mName = name; }
    std::optional<std::string> getName() const { return mName; }
    // Unlike the tone setting name, none is stored here and clears an earlier name. A new
    // favourite, which has none, writes no "OutputSizeName" key.
    void setOutputSizeName(const std::optional<std::string>& name) { mOutputSizeName = name; }
    std::optional<std::string> getOutputSizeName() const { return mOutputSizeName; }
    // The three numbers are replaced together. To change one of them, fetch the triple, edit the
    // copy and set it again, as the getter returns by value.
    void setOutputSizeWidth(const OutputSizeTriple& v) { mOutputSizeWidth = v; }
    OutputSizeTriple getOutputSizeWidth() const { return mOutputSizeWidth; }
    void setOutputSizeHeight(const OutputSizeTriple& v) { mOutputSizeHeight = v; }
    OutputSizeTriple getOutputSizeHeight() const { return mOutputSizeHeight; }

    // None is ignored; otherwise the owned crop is made on first use and the given one copied in.
    void setBaseCropOfDataPersistence(const ZEZ1800_CropInfo* crop);
    // The handle is empty until a crop has been set or read, so test it before use. The reference
    // is to the member itself and is valid only as long as this favourite; copy the shared_ptr to
    // keep the crop longer. Changes made through the handle change the favourite's own crop.
    const std::shared_ptr<ZEZ1800_CropInfo>& getBaseCropOfDataPersistence() const { return mReferenceCrop; }
    void setBaseCropOfApplyToneValueToAll(const ZEZ1800_CropInfo* crop);
    // Independent of the crop above: an entry may hold either one alone, and this handle is then
    // empty although the other is set.
    const std::shared_ptr<ZEZ1800_CropInfo>& getBaseCropOfApplyToneValueToAll() const { return mAllExposureBaseCrop; }

    // None leaves the name as it is.
    void setToneSettingName(const std::optional<std::string>& name) {
        // An empty string is not none and does replace the name. A caller can therefore blank the
        // name but cannot bring it back to none through this setter.
        if (name) mToneSettingName = name;
    }
    std::optional<std::string> getToneSettingName() const { return mToneSettingName; }
    // Kept as given (a shared handle), none drops it.
    void setDialogState(const cf::Dictionary& state) { mDialogState = state; }
    // Gives a null dictionary, not an empty one, as long as no state has been set or read.
    cf::Dictionary getDialogState() const { return mDialogState; }

    void setColorBalance(const ColorBalanceValues& v) { mColorBalance = v; }
    ColorBalanceValues getColorBalance() const { return mColorBalance; }
    void setToneBC(const ToneBCValues& v) { mToneBC = v; }
    ToneBCValues getToneBC() const { return mToneBC; }
    void setHistogram(const HistogramPoints& v) { mHistogram = v; }
    HistogramPoints getHistogram() const { return mHistogram; }
    // Counts outside 0 ... 15 are clamped.
    void setToneCurve(const ToneCurvePoints& v);
    // Returns a copy, so edited points take effect only when passed back through setToneCurve(),
    // which also brings the counts into range: a count of 20 becomes 15 and a count of -3 becomes
    // 0. Code that walks the points can thus use the count as its bound within the slots.
    ToneCurvePoints getToneCurve() const { return mToneCurve; }

    // The preference part. Profiles by source type: 0 reflective, 1 negative, any other positive.
    void setInputPf_Name(std::int32_t sourceType, const std::optional<std::string>& name);
    // Returns a plain string, so a profile that was never named cannot be told from one with an
    // empty name. Source types 2 and 7 give the same answer, both being the positive profile.
    std::string getInputPf_Name(std::int32_t sourceType) const;
    void setInputPf_FilePath(std::int32_t sourceType, const std::optional<std::string>& path);
    std::string getInputPf_FilePath(std::int32_t sourceType) const;
    // None empties the field, in contrast to setTempPath() and setSoundPath() below, where none
    // keeps the old value. The getter therefore needs no optional.
    void setOutputPf_Name(const std::optional<std::string>& name) { mPrefOutputPf_Name = name.value_or(""); }
    std::string getOutputPf_Name() const { return mPrefOutputPf_Name; }
    void setOutputPf_FilePath(const std::optional<std::string>& path) { mPrefOutputPf_FilePath = path.value_or(""); }
    std::string getOutputPf_FilePath() const { return mPrefOutputPf_FilePath; }
    // Stored as given (no "/" added); none leaves the field as it is.
    void setTempPath(const std::optional<std::string>& path) {
        if (path) mPrefTempPath = path;
    }
    // May come back without a closing "/"; the preferences add it when they take the favourite
    // over, so "/x" arrives there as "/x/". An empty path counts as no folder, and the preferences
    // then keep their own.
    std::optional<std::string> getTempPath() const { return mPrefTempPath; }
    void setSoundPath(const std::optional<std::string>& path) {
        if (path) mPrefSoundPath = path;
    }
    std::optional<std::string> getSoundPath() const { return mPrefSoundPath; }

    // One of the few values that listing() fills in. In a listed entry the paper size, unit and
    // other settings below are only defaults and say nothing about what is stored.
    void setImageSource(std::int32_t v) { mImageSource = v; }
    std::int32_t getImageSource() const { return mImageSource; }
    // Stored without a range check, like the other plain numbers below. A value out of range
    // passes through unchanged to whoever reads it, so checks belong with the caller.
    void setPaperSize(std::int32_t v) { mPaperSize = v; }
    std::int32_t getPaperSize() const { return mPaperSize; }
    void setUnit(std::int32_t v) { mUnit = v; }
    std::int32_t getUnit() const { return mUnit; }
    void setColorMode(std::int32_t v) { mColorMode = v; }
    std::int32_t getColorMode() const { return mColorMode; }
    void setResolution(std::int32_t v) { mResolution = v; }
    std::int32_t getResolution() const { return mResolution; }
    void setOutputSize(std::int32_t v) { mOutputSize = v; }
    std::int32_t getOutputSize() const { return mOutputSize; }
    void setOutputSizeRotated(bool v) { mOutputSizeRotated = v; }
    bool getOutputSizeRotated() const { return mOutputSizeRotated; }
    // The setting of the scan itself, kept in mAutoTone as a number. The preference set by
    // setAlwaysAutoTone() is a separate boolean in mPrefAutoTone, and setting one does not touch
    // the other.
    void setAutoTone(std::int32_t v) { mAutoTone = v; }
    std::int32_t getAutoTone() const { return mAutoTone; }
    void setColorAdjust(std::int32_t v) { mColorAdjust = v; }
    std::int32_t getColorAdjust() const { return mColorAdjust; }
    void setCopyGamma(std::int32_t v) { mCopyGamma = v; }
    std::int32_t getCopyGamma() const { return mCopyGamma; }
    void setUnsharpMask(std::int32_t v) { mUnsharpMask = v; }
    std::int32_t getUnsharpMask() const { return mUnsharpMask; }
    void setDescreen(std::int32_t v) { mDescreen = v; }
    std::int32_t getDescreen() const { return mDescreen; }
    void setReduceDust(std::int32_t v) { mReduceDust = v; }
    std::int32_t getReduceDust() const { return mReduceDust; }
    void setReduceDustFAU(std::int32_t v) { mReduceDustFAU = v; }
    std::int32_t getReduceDustFAU() const { return mReduceDustFAU; }
    void setRemoveDust(std::int32_t v) { mRemoveDust = v; }
    std::int32_t getRemoveDust() const { return mRemoveDust; }
    void setFadingCorrect(std::int32_t v) { mFadingCorrect = v; }
    std::int32_t getFadingCorrect() const { return mFadingCorrect; }
    void setGrainCorrect(std::int32_t v) { mGrainCorrect = v; }
    std::int32_t getGrainCorrect() const { return mGrainCorrect; }
    void setLightCorrect(std::int32_t v) { mLightCorrect = v; }
    std::int32_t getLightCorrect() const { return mLightCorrect; }
    void setBookCorrect(std::int32_t v) { mBookCorrect = v; }
    std::int32_t getBookCorrect() const { return mBookCorrect; }
    void setAutoDocCorrect(std::int32_t v) { mAutoDocCorrect = v; }
    std::int32_t getAutoDocCorrect() const { return mAutoDocCorrect; }
    void setExposureOpen(bool v) { mExposureOpen = v; }
    bool getExposureOpen() const { return mExposureOpen; }
    // The flag and the number are separate: switching exposure off leaves mExposureValue as it
    // was, so switching it on again finds the earlier value.
    void setExposure(bool v) { mExposure = v; }
    bool isExposure() const { return mExposure; }
    void setExposureValue(std::int32_t v) { mExposureValue = v; }
    std::int32_t getExposureValue() const { return mExposureValue; }
    // The fields behind this group are called mAllExposure...: this flag, then a base made of a
    // second flag, a value and the crop of setBaseCropOfApplyToneValueToAll(). Clearing this flag
    // does not clear the base, and the base value is apart from mExposureValue.
    void setApplyToneValueToAll(bool v) { mAllExposure = v; }
    bool isApplyToneValueToAll() const { return mAllExposure; }
    void setExposureOfApplyToneValueToAll(bool v) { mAllExposureBase = v; }
    bool isExposureOfApplyToneValueToAll() const { return mAllExposureBase; }
    void setExposureValueOfApplyToneValueToAll(std::int32_t v) { mAllExposureBaseValue = v; }
    std::int32_t getExposureValueOfApplyToneValueToAll() const { return mAllExposureBaseValue; }
    void setScanSettingOpen(bool v) { mScanSettingOpen = v; }
    bool getScanSettingOpen() const { return mScanSettingOpen; }
    void setHighQualityMode(bool v) { mHighQualityMode = v; }
    bool getHighQualityMode() const { return mHighQualityMode; }
    void setCalibrationOpen(bool v) { mCalibrationOpen = v; }
    bool getCalibrationOpen() const { return mCalibrationOpen; }
    void setToneSettingNo(std::int32_t v) { mToneSettingNo = v; }
    std::int32_t getToneSettingNo() const { return mToneSettingNo; }
    // Kept in mOpenBtnState. It starts as true, but an entry without the key reads as false.
    void setToneBC_OpenState(bool v) { mOpenBtnState = v; }
    bool getToneBC_OpenState() const { return mOpenBtnState; }
    void setThreshold(std::int32_t v) { mThreshold = v; }
    std::int32_t getThreshold() const { return mThreshold; }
    void setPrevStart(std::int32_t v) { mPrefPrevStart = v; }
    std::int32_t getPrevStart() const { return mPrefPrevStart; }
    void setCropAfterPrev(std::int32_t v) { mPrefCropAfterPrev = v; }
    std::int32_t getCropAfterPrev() const { return mPrefCropAfterPrev; }
    void setPlatenThumbnailSize(std::int32_t v) { mPrefThumbnailSize_Platen = v; }
    std::int32_t getPlatenThumbnailSize() const { return mPrefThumbnailSize_Platen; }
    void setFilmThumbnailSize(std::int32_t v) { mPrefThumbnailSize_Film = v; }
    std::int32_t getFilmThumbnailSize() const { return mPrefThumbnailSize_Film; }
    void setColorModeWhenUIOff(bool v) { mPrefUIOffColor = v; }
    bool getColorModeWhenUIOff() const { return mPrefUIOffColor; }
    void setTextOcrWhenUIOff(bool v) { mPrefUIOffTextOcr = v; }
    bool getTextOcrWhenUIOff() const { return mPrefUIOffTextOcr; }
    void setSmallThumbanilWhenUIOff(bool v) { mPrefUIOffThumbanil = v; }
    bool getSmallThumbanilWhenUIOff() const { return mPrefUIOffThumbanil; }
    void setBitEnabled(bool v) { mPrefBitEnabled = v; }
    bool getBitEnabled() const { return mPrefBitEnabled; }
    void setEnableLargeScan(bool v) { mPrefEnableLargeScan = v; }
    bool getEnableLargeScan() const { return mPrefEnableLargeScan; }
    void setAutoExit(std::int32_t v) { mPrefAutoExit = v; }
    std::int32_t getAutoExit() const { return mPrefAutoExit; }
    void setIndexLayout(std::int32_t v) { mPrefIndexLayout = v; }
    std::int32_t getIndexLayout() const { return mPrefIndexLayout; }
    void setADFOutput(bool v) { mPrefADFOutput = v; }
    bool getADFOutput() const { return mPrefADFOutput; }
    void setADF_HighSpeed(std::int32_t v) { mPrefADF_HighSpeed = v; }
    std::int32_t getADF_HighSpeed() const { return mPrefADF_HighSpeed; }
    void setADF_OrderRejection(std::int32_t v) { mPrefADF_OrderRejection = v; }
    std::int32_t getADF_OrderRejection() const { return mPrefADF_OrderRejection; }
    // The two sizes are stored under "AutoMode_ADFSize1" and "AutoMode_ADFSize2". Both keys are
    // optional on reading, so entries without them give 33 and not 0.
    void setAutoMode_ADFSize(std::int32_t v) { mPrefAutoMode_ADFSize = v; }
    std::int32_t getAutoMode_ADFSize() const { return mPrefAutoMode_ADFSize; }
    void setAutoMode_ADFSize_TwoSide(std::int32_t v) { mPrefAutoMode_ADFSize_TwoSide = v; }
    std::int32_t getAutoMode_ADFSize_TwoSide() const { return mPrefAutoMode_ADFSize_TwoSide; }
    // A favourite carries a single value, while the preferences hold one for each colour mode. On
    // import it goes to the group of the favourite's own colour mode and the other groups stay as
    // they are, so setColorMode() must agree with it before the favourite is handed over.
    void setColorSetting(std::int32_t v) { mPrefColorSync = v; }
    std::int32_t getColorSetting() const { return mPrefColorSync; }
    void setMonitor(bool v) { mPrefMonitor = v; }
    bool getMonitor() const { return mPrefMonitor; }
    void setAlwaysAutoTone(bool v) { mPrefAutoTone = v; }
    bool getAlwaysAutoTone() const { return mPrefAutoTone; }
    void setMonitorGamma(double v) { mPrefGamma = v; }
    double getMonitorGamma() const { return mPrefGamma; }
    void setLampTime(std::int32_t v) { mPrefLampTime = v; }
    std::int32_t getLampTime() const { return mPrefLampTime; }
    void setQuietMode(bool v) { mPrefQuietMode = v; }
    bool getQuietMode() const { return mPrefQuietMode; }
    void setSound(bool v) { mPrefSound = v; }
    bool getSound() const { return mPrefSound; }
    void setCalibrationEveryScan(std::int32_t v) { mPrefCalibrationEveryScan = v; }
    std::int32_t getCalibrationEveryScan() const { return mPrefCalibrationEveryScan; }
    // True means that the message is still shown. The keys of these flags are optional on reading,
    // so an entry without them goes on asking; a message is silenced only by a stored false. A new
    // flag should be read the same way, since a plain read would turn its message off for existing
    // entries.
    void setShowBookCorrectMessage(bool v) { mMsg_BookCorrect = v; }
    bool getShowBookCorrectMessage() const { return mMsg_BookCorrect; }
    void setShowClearThumbnailMessage(bool v) { mMsg_ClearThumbnail = v; }
    bool getShowClearThumbnailMessage() const { return mMsg_ClearThumbnail; }
    void setShow100MBOverScanMessage(bool v) { mMsg_100MBOverScan = v; }
    bool getShow100MBOverScanMessage() const { return mMsg_100MBOverScan; }
    void setShow48or16BitScanMessage(bool v) { mMsg_48or16BitScan = v; }
    bool getShow48or16BitScanMessage() const { return mMsg_48or16BitScan; }
    void setShowSaveFavoriteMessage(bool v) { mMsg_SaveFavorite = v; }
    bool getShowSaveFavoriteMessage() const { return mMsg_SaveFavorite; }
    void setShowSaveToneSettingMessage(bool v) { mMsg_SaveToneSetting = v; }
    bool getShowSaveToneSettingMessage() const { return mMsg_SaveToneSetting; }
    void setShowChangeTabMessage(bool v) { mMsg_ChangeTab = v; }
    bool getShowChangeTabMessage() const { return mMsg_ChangeTab; }

    // Always writes "Name", empty if there is none, but leaves out the output size name, the two
    // crops and the dialog state while they are unset. Reading the result and writing it again
    // must give an equal dictionary, so change this together with the dictionary constructor. Do
    // not save the result for an entry made by listing(): its defaults would replace the stored
    // settings.
    cf::Dictionary getDictionary() const;

private:
    // Touches the index, the name and the image source only, which keeps a listed entry cheap.
    // Whatever else a list is to show has to be added here, or the list will show its default.
    void readListing(const cf::Dictionary& d);
    std::int32_t mIndex = 0;
    std::optional<std::string> mName;
    std::optional<std::string> mOutputSizeName;
    OutputSizeTriple mOutputSizeWidth, mOutputSizeHeight;
    std::shared_ptr<ZEZ1800_CropInfo> mReferenceCrop;
    std::shared_ptr<ZEZ1800_CropInfo> mAllExposureBaseCrop;
    std::optional<std::string> mToneSettingName;
    // Null stands for "no state", which is why a new favourite writes no "DialogState" key.
    cf::Dictionary mDialogState = cf::Dictionary::null();
    ColorBalanceValues mColorBalance;
    ToneBCValues mToneBC;
    HistogramPoints mHistogram;
    ToneCurvePoints mToneCurve;
    // One slot each for the reflective, negative and positive profiles. Source types are unbounded
    // numbers, so they must be mapped to a slot first, as the accessors do, and not used directly
    // as an index.
    std::string mPrefInputPf_Name[3], mPrefInputPf_FilePath[3];
    std::string mPrefOutputPf_Name, mPrefOutputPf_FilePath;
    std::optional<std::string> mPrefTempPath;
    std::optional<std::string> mPrefSoundPath;
    std::int32_t mImageSource = 0;
    std::int32_t mPaperSize = 0;
    // The default 1 holds for a new favourite only; an entry without the key reads as 0.
    std::int32_t mUnit = 1;
    std::int32_t mColorMode = 0;
    std::int32_t mResolution = 0;
    std::int32_t mOutputSize = 0;
    bool mOutputSizeRotated = false;
    std::int32_t mAutoTone = 0;
    std::int32_t mColorAdjust = 0;
    std::int32_t mCopyGamma = 0;
    std::int32_t mUnsharpMask = 0;
    std::int32_t mDescreen = 0;
    std::int32_t mReduceDust = 0;
    std::int32_t mReduceDustFAU = 0;
    std::int32_t mRemoveDust = 0;
    std::int32_t mFadingCorrect = 0;
    std::int32_t mGrainCorrect = 0;
    std::int32_t mLightCorrect = 0;
    std::int32_t mBookCorrect = 0;
    std::int32_t mAutoDocCorrect = 0;
    bool mExposureOpen = false;
    bool mExposure = false;
    // 100 is the start value of a new favourite. The key is read plainly, so 0 can mean either a
    // stored 0 or an absent key.
    std::int32_t mExposureValue = 100;
    bool mAllExposure = false;
    bool mAllExposureBase = false;
    std::int32_t mAllExposureBaseValue = 100;
    bool mScanSettingOpen = false;
    bool mHighQualityMode = false;
    bool mCalibrationOpen = false;
    std::int32_t mToneSettingNo = 0;
    bool mOpenBtnState = true;
    std::int32_t mThreshold = 72;
    std::int32_t mPrefPrevStart = 0;
    std::int32_t mPrefCropAfterPrev = 0;
    // The two thumbnail sizes start alike but are read differently: without their keys the platen
    // size stays 1, being optional, while the film size becomes 0.
    std::int32_t mPrefThumbnailSize_Platen = 1;
    std::int32_t mPrefThumbnailSize_Film = 1;
    bool mPrefUIOffColor = false;
    bool mPrefUIOffTextOcr = false;
    bool mPrefUIOffThumbanil = false;
    bool mPrefBitEnabled = false;
    bool mPrefEnableLargeScan = false;
    std::int32_t mPrefAutoExit = 0;
    std::int32_t mPrefIndexLayout = 0;
    // True in a new favourite, yet false after reading an entry that lacks the key.
    bool mPrefADFOutput = true;
    std::int32_t mPrefADF_HighSpeed = 0;
    std::int32_t mPrefADF_OrderRejection = 0;
    std::int32_t mPrefAutoMode_ADFSize = 33;
    std::int32_t mPrefAutoMode_ADFSize_TwoSide = 33;
    std::int32_t mPrefColorSync = 0;
    bool mPrefMonitor = false;
    bool mPrefAutoTone = false;
    double mPrefGamma = 0.0;
    // As with the threshold, an entry without the key gives 0 and not this 12.
    std::int32_t mPrefLampTime = 12;
    bool mPrefQuietMode = false;
    bool mPrefSound = false;
    std::int32_t mPrefCalibrationEveryScan = 0;
    bool mMsg_BookCorrect = true;
    bool mMsg_ClearThumbnail = true;
    bool mMsg_100MBOverScan = true;
    bool mMsg_48or16BitScan = true;
    bool mMsg_SaveFavorite = true;
    bool mMsg_SaveToneSetting = true;
    bool mMsg_ChangeTab = true;
};
