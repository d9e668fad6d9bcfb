// The read-only description of the scanner model that the whole user interface works from, read
// from the "ScannerInfo" entry of the model's description file. Every field has a default; a key
// present in the file overrides it, a key of the wrong kind is treated as absent.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/cf/value.h"
#include "ui/module/base/unit_helpers.h"

// Nearly everything is fixed once the constructor returns; the platen preview resolution and the
// TWAIN device name are the two values with setters. The getters return stored fields without
// checks or further work, apart from the lookup by colour mode. Relations between settings are
// settled while reading, not when asking.
class ZEZ1800_UIScannerInfo {
public:
    // Every default.
    ZEZ1800_UIScannerInfo();
    // Defaults, then every key of the dictionary (a null dictionary gives the defaults).
    explicit ZEZ1800_UIScannerInfo(const cf::Dictionary& info);

    // Device and film handling.
    bool isCIS() const { return mCIS; }
    bool isCCD() const { return mCCD; }
    bool isMFP() const { return mMFP; }
    bool isSFS() const { return mSFS; }
    // Besides being reported here, this flag takes part in the default of filmCalibration().
    bool isFAU() const { return mFAU; }
    bool isOneFrameFAU() const { return mOneFrameFAU; }
    bool isADF() const { return mADF; }
    bool isTwoSidedADF() const { return mTwoSidedADF; }
    bool mountRotation90() const { return mMountRotation90; }
    bool isRevisedADFOrientation() const { return mRevisedADFOrientation; }

    // Thumbnails and frames.
    bool platenThumbnail() const { return mPlatenThumbnail; }
    bool filmThumbnail() const { return mFilmThumbnail; }
    // Held apart from platenThumbnail(): one can be true while the other is false, so a caller
    // that needs both must ask both.
    bool defaultPlatenThumbnail() const { return mPlatenDefaultThumb; }
    bool defaultFilmThumbnail() const { return mFilmDefaultThumb; }
    bool enabledAllFrameCheckIfOneFrame() const { return mAllFrameCheckIfOneFrame; }
    bool enabledAllFrameSelectIfOneFrame() const { return mAllFrameSelectIfOneFrame; }

    // Image settings offered.
    bool AutoTone() const { return mAutoTone; }
    // Here the getter and the file use different names: the key is "ImageAdjustment".
    bool ColorAdjust() const { return mImageAdjustment; }
    bool CopyGamma() const { return mCopyGamma; }
    bool Unsharp() const { return mUnsharp; }
    bool Descreen() const { return mDescreen; }
    bool ReduceDust() const { return mReduceDust; }
    // Has its own key and starts false, while ReduceDust() starts true. Neither follows the other.
    bool ReduceDustForFAU() const { return mReduceDustForFAU; }
    bool LUNE() const { return mLUNE; }
    bool FadingCorrect() const { return mFadingCorrect; }
    bool GrainCorrect() const { return mGrainCorrect; }
    bool BackLightCorrect() const { return mBackLightCorrect; }
    bool BookCorrect() const { return mBookCorrect; }
    bool AutoDocCorrect() const { return mAutoDocCorrect; }
    bool AutoPhotoCorrect() const { return mAutoPhotoCorrect; }
    bool recommendedImageProc() const { return mRecommendedImageProc; }
    bool highQualityMode() const { return mHighQualityMode; }
    bool colorBalance() const { return mColorBalance; }
    bool colorPattern() const { return mColorPattern; }
    // 72 unless the file gives a number; no range is enforced on what it gives.
    std::int32_t thresholdValue() const { return mThresholdValue; }
    bool bitEnabled() const { return mBitEnabled; }
    bool enableLargeScan() const { return mEnableLargeScan; }
    bool colorDocument() const { return mColorDocument; }
    bool indexLayout() const { return mIndexLayout; }
    // The file key is "ImageDocumentTypeToSM", without the leading word of the getter.
    bool needsImageDocumentTypeToSM() const { return mImageDocumentTypeToSM; }

    // Calibration, maintenance and device settings.
    bool calibration() const { return mCalibration; }
    bool manualCalibration() const { return mManualCalibration; }
    bool alwaysCalibration() const { return mAlwaysCalibration; }
    // Follows manualCalibration() when the file has no key for it, so a file that sets just
    // ManualCalibration to false turns this off as well.
    bool platenCalibration() const { return mPlatenCalbBottun; }
    // Without a key of its own this is true only if manualCalibration() and isFAU() both are.
    bool filmCalibration() const { return mFilmCalbBottun; }
    bool scannerTest() const { return mScannerTest; }
    bool energySaveMode() const { return mEnergySaveMode; }
    bool quietMode() const { return mQuietMode; }
    // Filled whether or not quietMode() is true, so the 0 it starts with does not mean that the
    // mode is off.
    std::int32_t quietModeSettingType() const { return mQuietModeSettingType; }

    // Feeder.
    bool adf_HighSpeed() const { return mADFSetting_HighSpeed; }
    bool adf_OrderRejection() const { return mADFSetting_OrderRejection; }
    // The getters without a number belong to the fields and keys ending in 1; the second pair has
    // 2 in both places.
    bool autoMode_ADFSize() const { return mAutoMode_ADFSize1; }
    // Null when the file gives none.
    cf::Array autoMode_ADFSizeList() const { return mAutoMode_ADFSizeList1; }
    // The flag and its list come from separate keys. A true flag does not promise a list, so test
    // the list for null first.
    bool autoMode_ADFSize2() const { return mAutoMode_ADFSize2; }
    cf::Array autoMode_ADFSizeList2() const { return mAutoMode_ADFSizeList2; }

    // Window, start-up and dialogs.
    const std::string& scannerName() const { return mScannerName; }
    // Independent of AutoTone(), although both start true.
    bool alwaysAutoTone() const { return mAlwaysAutoTone; }
    std::int32_t defaultAtStartUpPreview() const { return mStartUpPreview; }
    // Starts at 850 by 638. Once the file gives a size, a side it leaves out is 0, so either side
    // may be 0.
    SSizeDouble windowMinSize() const { return mWindowMinSize; }
    bool closeSelect() const { return mCloseSelect; }
    bool roundDownOutputSizeDialog() const { return mRoundDownOutputSizeDialog; }

    // User-interface generation: independent flags, exactly as the file sets them.
    bool isVer310() const { return mVer310; }
    // The only generation flag that starts true. A file that sets just "Ver1800Later" gives true
    // here and for 1800, but false for 1300 to 1700: a later generation does not switch on the
    // earlier ones.
    bool isVer1200Later() const { return mVer1200Later; }
    bool isVer1300Later() const { return mVer1300Later; }
    bool isVer1400Later() const { return mVer1400Later; }
    bool isVer1500Later() const { return mVer1500Later; }
    bool isVer1600Later() const { return mVer1600Later; }
    bool isVer1700Later() const { return mVer1700Later; }
    bool isVer1800Later() const { return mVer1800Later; }

    // Plug-in, memory and limits.
    // Copies; nullopt when none is stored.
    std::optional<std::string> os10xPluginInterfaceID() const;
    bool isPreviewDataMemFree() const { return mPreviewDataMemFree; }
    // The three values of a group come from one section of "MaxScanSize", here "24bit". They start
    // at 850.0, 21000 and 30000, and the file may override them one by one.
    double maxScanDataSize_24() const { return mMaxScanDataSize_24; }
    std::int32_t maxScanWidth_24() const { return mMaxScanWidth_24; }
    std::int32_t maxScanHeight_24() const { return mMaxScanHeight_24; }
    double maxScanDataSize_48() const { return mMaxScanDataSize_48; }
    std::int32_t maxScanWidth_48() const { return mMaxScanWidth_48; }
    std::int32_t maxScanHeight_48() const { return mMaxScanHeight_48; }
    // Read from the section "LargeScanSize". Without it the data size is 850.0 while width and
    // height are 0, so do not take a non-zero data size as a sign that the sides are known.
    double maxScanDataSize_L() const { return mMaxScanDataSize_L; }
    std::int32_t maxScanWidth_L() const { return mMaxScanWidth_L; }
    std::int32_t maxScanHeight_L() const { return mMaxScanHeight_L; }
    double maxThumbnailDataSize_Color() const { return mColorThumbSize; }
    double maxThumbnailDataSize_Gray() const { return mGrayThumbSize; }
    double maxThumbnailDataSize_BW() const { return mBWThumbSize; }
    // Comes from the file and starts at 75, the same number as platenPreviewResolution(). The two
    // are separate fields, and changing one leaves the other.
    std::int32_t platenAutoCropResolution() const { return mPlatenAutoCropResolution; }
    // 0 black and white, 1-2 gray, 3-5 colour; any other code 0.0.
    double maxThumbnailDataSizeAtColorMode(std::int32_t colorMode) const;

    // The two values that do not come from the file.
    std::int32_t platenPreviewResolution() const { return mPlatenPreviewResolution; }
    // Stores the number as given, without a range check.
    void setPlatenPreviewResolution(std::int32_t dpi) { mPlatenPreviewResolution = dpi; }
    std::optional<std::string> twainDsDeviceName() const;
    // nullopt clears it.
    void setTwainDsDeviceName(const std::optional<std::string>& name);

private:
    // One row per plain key of the file: its field and its default.
    struct BoolKey {
        // A bare pointer that the table does not own; the rows use string literals, which live as
        // long as the program.
        const char* key;
        // A pointer to member names a field of the class and not of one object, so a single table
        // serves all instances.
        bool ZEZ1800_UIScannerInfo::*field;
        bool byDefault;
    };
    struct IntKey {
        const char* key;
        std::int32_t ZEZ1800_UIScannerInfo::*field;
        std::int32_t byDefault;
    };
    struct DoubleKey {
        const char* key;
        double ZEZ1800_UIScannerInfo::*field;
        double byDefault;
    };
    // The arrays have no size here, so their length is known only where they are defined. Loops
    // over the rows therefore belong in that source file.
    static const BoolKey kBoolKeys[];
    static const IntKey kIntKeys[];
    static const DoubleKey kDoubleKeys[];

    // Sets each field of the class, which makes it the one place that must know of a new field
    // without a table row.
    void initData();
    // Relies on initData() having run, since a key that is absent leaves its field as it is.
    void readDictionary(const cf::Dictionary& info);
    void readMaxScanSize(const cf::Dictionary& sizes);

    // Plain flags without initialisers: they are indeterminate until initData() runs, so a new
    // constructor must call it before anything reads them.
    bool mCIS, mCCD, mMFP, mSFS, mFAU, mOneFrameFAU, mADF, mTwoSidedADF, mMountRotation90, mRevisedADFOrientation;
    bool mPlatenThumbnail, mFilmThumbnail, mPlatenDefaultThumb, mFilmDefaultThumb, mAllFrameCheckIfOneFrame,
        mAllFrameSelectIfOneFrame;
    bool mAutoTone, mImageAdjustment, mCopyGamma, mUnsharp, mDescreen, mReduceDust, mReduceDustForFAU, mLUNE,
        mFadingCorrect, mGrainCorrect, mBackLightCorrect, mBookCorrect, mAutoDocCorrect, mAutoPhotoCorrect,
        mRecommendedImageProc, mHighQualityMode, mColorBalance, mColorPattern, mBitEnabled, mEnableLargeScan,
        mColorDocument, mIndexLayout, mImageDocumentTypeToSM;
    std::int32_t mThresholdValue;
    // The two Bottun fields stand among the table-driven flags but are computed after them, from
    // mManualCalibration and mFAU.
    bool mCalibration, mManualCalibration, mAlwaysCalibration, mPlatenCalbBottun, mFilmCalbBottun, mScannerTest,
        mEnergySaveMode, mQuietMode;
    std::int32_t mQuietModeSettingType;
    bool mADFSetting_HighSpeed, mADFSetting_OrderRejection, mAutoMode_ADFSize1, mAutoMode_ADFSize2;
    // Starts null and becomes a list of numbers if the file has one; entries of another kind are
    // dropped.
    cf::Array mAutoMode_ADFSizeList1 = cf::Array::null();
    cf::Array mAutoMode_ADFSizeList2 = cf::Array::null();
    // Empty when the file gives no name, so a missing name and an empty one look the same here,
    // unlike the plug-in ID, which is optional.
    std::string mScannerName;
    bool mAlwaysAutoTone;
    std::int32_t mStartUpPreview;
    SSizeDouble mWindowMinSize{};
    bool mCloseSelect, mRoundDownOutputSizeDialog;
    bool mVer310, mVer1200Later, mVer1300Later, mVer1400Later, mVer1500Later, mVer1600Later, mVer1700Later,
        mVer1800Later;
    // No value means the file has no such string; an empty string in the file is kept as a value.
    std::optional<std::string> mOs10xPluginInterfaceID;
    bool mPreviewDataMemFree;
    // The suffix names the section of the file: 24 for "24bit", 48 for "48bit", L for
    // "LargeScanSize".
    double mMaxScanDataSize_24, mMaxScanDataSize_48, mMaxScanDataSize_L;
    std::int32_t mMaxScanWidth_24, mMaxScanHeight_24, mMaxScanWidth_48, mMaxScanHeight_48, mMaxScanWidth_L,
        mMaxScanHeight_L;
    // One limit per kind of image; maxThumbnailDataSizeAtColorMode() picks among them.
    double mColorThumbSize, mGrayThumbSize, mBWThumbSize;
    std::int32_t mPlatenAutoCropResolution;
    std::int32_t mPlatenPreviewResolution;
    // Has no value until the setter gives one; reading the file does not touch it.
    std::optional<std::string> mTwainDsDeviceName;
};
