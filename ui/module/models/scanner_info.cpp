/*
 * Builds the scanner description in two layers: first a default for each field, then the values
 * found in the model's dictionary. Three tables pair a key with a field and its default, and the
 * same rows drive both layers, so a plain setting needs one row and no further code. Values that
 * are nested, derived or lists are handled by hand after the tables. The defaults must be in place
 * before the dictionary is read, because a missing key leaves its field untouched.
 */
#include "ui/module/models/scanner_info.h"

#include "ui/module/models/settings_value.h"

using Info = ZEZ1800_UIScannerInfo;

// A row names the key, the field and the default. A flag left out of this table must be set by
// hand in initData, or it holds an indeterminate value. The rows do not depend on each other, so
// their order does not matter.
const Info::BoolKey Info::kBoolKeys[] = {
    {"CIS", &Info::mCIS, true},
    {"CCD", &Info::mCCD, false},
    {"MFP", &Info::mMFP, false},
    {"SFS", &Info::mSFS, true},
    {"FAU", &Info::mFAU, false},
    {"OneFrameFAU", &Info::mOneFrameFAU, false},
    {"ADF", &Info::mADF, false},
    {"TwoSidedADF", &Info::mTwoSidedADF, false},
    {"MountRotation90", &Info::mMountRotation90, true},
    {"RevisedADFOrientation", &Info::mRevisedADFOrientation, false},
    {"PlatenThumbnail", &Info::mPlatenThumbnail, false},
    {"FilmThumbnail", &Info::mFilmThumbnail, true},
    {"PlatenDefaultThumb", &Info::mPlatenDefaultThumb, false},
    {"FilmDefaultThumb", &Info::mFilmDefaultThumb, true},
    {"AllFrameCheckIfOneFrame", &Info::mAllFrameCheckIfOneFrame, false},
    {"AllFrameSelectIfOneFrame", &Info::mAllFrameSelectIfOneFrame, false},
    {"AutoTone", &Info::mAutoTone, true},
    {"ImageAdjustment", &Info::mImageAdjustment, false},
    {"CopyGamma", &Info::mCopyGamma, false},
    {"Unsharp", &Info::mUnsharp, true},
    {"Descreen", &Info::mDescreen, true},
    {"ReduceDust", &Info::mReduceDust, true},
    {"ReduceDustForFAU", &Info::mReduceDustForFAU, false},
    {"LUNE", &Info::mLUNE, false},
    {"FadingCorrect", &Info::mFadingCorrect, true},
    {"GrainCorrect", &Info::mGrainCorrect, true},
    {"BackLightCorrect", &Info::mBackLightCorrect, true},
    {"BookCorrect", &Info::mBookCorrect, true},
    {"AutoDocCorrect", &Info::mAutoDocCorrect, false},
    {"AutoPhotoCorrect", &Info::mAutoPhotoCorrect, false},
    {"RecommendedImageProc", &Info::mRecommendedImageProc, false},
    {"HighQualityMode", &Info::mHighQualityMode, false},
    {"ColorBalance", &Info::mColorBalance, true},
    {"ColorPattern", &Info::mColorPattern, false},
    {"BitEnabled", &Info::mBitEnabled, false},
    {"EnableLargeScan", &Info::mEnableLargeScan, false},
    {"ColorDocument", &Info::mColorDocument, true},
    {"IndexLayout", &Info::mIndexLayout, false},
    {"ImageDocumentTypeToSM", &Info::mImageDocumentTypeToSM, false},
    {"Calibration", &Info::mCalibration, false},
    {"ManualCalibration", &Info::mManualCalibration, true},
    {"AlwaysCalibration", &Info::mAlwaysCalibration, false},
    {"ScannerTest", &Info::mScannerTest, true},
    {"EnergySaveMode", &Info::mEnergySaveMode, false},
    {"QuietMode", &Info::mQuietMode, false},
    {"ADFSetting_HighSpeed", &Info::mADFSetting_HighSpeed, false},
    {"ADFSetting_OrderRejection", &Info::mADFSetting_OrderRejection, false},
    {"AutoMode_ADFSize1", &Info::mAutoMode_ADFSize1, false},
    {"AutoMode_ADFSize2", &Info::mAutoMode_ADFSize2, false},
    {"AlwaysAutoTone", &Info::mAlwaysAutoTone, true},
    {"CloseSelect", &Info::mCloseSelect, true},
    {"RoundDownOutputSizeDialog", &Info::mRoundDownOutputSizeDialog, false},
    {"Ver310", &Info::mVer310, false},
    {"Ver1200Later", &Info::mVer1200Later, true},
    {"Ver1300Later", &Info::mVer1300Later, false},
    {"Ver1400Later", &Info::mVer1400Later, false},
    {"Ver1500Later", &Info::mVer1500Later, false},
    {"Ver1600Later", &Info::mVer1600Later, false},
    {"Ver1700Later", &Info::mVer1700Later, false},
    {"Ver1800Later", &Info::mVer1800Later, false},
    {"PreviewDataMemFree", &Info::mPreviewDataMemFree, false},
};

// These stay numbers even where the default looks like a switch, as with StartUpPreview and its 1.
const Info::IntKey Info::kIntKeys[] = {
    {"ThresholdValue", &Info::mThresholdValue, 72},
    {"QuietModeSettingType", &Info::mQuietModeSettingType, 0},
    {"StartUpPreview", &Info::mStartUpPreview, 1},
    {"PlatenAutoCropResolution", &Info::mPlatenAutoCropResolution, 75},
};

const Info::DoubleKey Info::kDoubleKeys[] = {
    {"ColorThumbSize", &Info::mColorThumbSize, 850.0},
    {"GrayThumbSize", &Info::mGrayThumbSize, 850.0},
    {"BWThumbSize", &Info::mBWThumbSize, 850.0},
};

namespace {

// These strings are looked up letter for letter in the description file, so their spelling must
// stay: a changed letter misses the key and the default silently remains.
constexpr const char* kPlatenCalbBottun = "PlatenCalbBottun";
constexpr const char* kFilmCalbBottun = "FilmCalbBottun";
constexpr const char* kScannerName = "ScannerName";
constexpr const char* kWindowMinSize = "WindowMinSize";
// Width and Height serve twice, inside WindowMinSize and inside each section of MaxScanSize. The
// enclosing dictionary tells them apart.
constexpr const char* kWidth = "Width";
constexpr const char* kHeight = "Height";
constexpr const char* kOs10xPluginInterfaceID = "Os10xPluginInterfaceID";
constexpr const char* kAutoMode_ADFSizeList1 = "AutoMode_ADFSizeList1";
constexpr const char* kAutoMode_ADFSizeList2 = "AutoMode_ADFSizeList2";
constexpr const char* kMaxScanSize = "MaxScanSize";
constexpr const char* k24bit = "24bit";
constexpr const char* k48bit = "48bit";
constexpr const char* kLargeScanSize = "LargeScanSize";
constexpr const char* kDataSize = "DataSize";

// The overlay step: an empty optional, from a missing key or a value of the wrong kind, leaves the
// default in the field.
template <class T>
void take(T& field, std::optional<T> value) {
    if (value) field = *value;
}

// A copy of a list of numbers: entries of another kind are left out.
cf::Array numberList(const cf::Value& value) {
    cf::Array source = value.array();
    // Null means no list at all, which callers can tell from a list that is present but empty.
    if (!source) return cf::Array::null();
    cf::Array copy;
    // Order is kept and gaps close: 1, "x", 3 becomes 1, 3. A list without a single number gives
    // an empty list, not null.
    for (const cf::Value& entry : source)
        if (auto n = uim::int32Value(entry)) copy.push_back(*n);
    return copy;
}

}  // namespace

ZEZ1800_UIScannerInfo::ZEZ1800_UIScannerInfo() { initData(); }

ZEZ1800_UIScannerInfo::ZEZ1800_UIScannerInfo(const cf::Dictionary& info) {
    // Must run before the dictionary is read: the flags and numbers have no initialisers of their
    // own, and the reader writes just what it finds.
    initData();
    if (info) readDictionary(info);
}

void ZEZ1800_UIScannerInfo::initData() {
    // Each field is a pointer to member, so it needs an object to apply to; this->* selects that
    // field of the object being filled.
    for (const BoolKey& k : kBoolKeys) this->*k.field = k.byDefault;
    for (const IntKey& k : kIntKeys) this->*k.field = k.byDefault;
    for (const DoubleKey& k : kDoubleKeys) this->*k.field = k.byDefault;
    // These two have no table row. Without a dictionary they stay false; reading one replaces
    // both, even when it names neither key.
    mPlatenCalbBottun = false;
    mFilmCalbBottun = false;
    mAutoMode_ADFSizeList1 = cf::Array::null();
    mAutoMode_ADFSizeList2 = cf::Array::null();
    mScannerName.clear();
    mWindowMinSize = {850.0, 638.0};
    mOs10xPluginInterfaceID.reset();
    mMaxScanDataSize_24 = mMaxScanDataSize_48 = mMaxScanDataSize_L = 850.0;
    // All three data limits start at 850.0, but the large-scan width and height below start at 0
    // until the file gives them.
    mMaxScanWidth_24 = 21000;
    mMaxScanHeight_24 = 30000;
    mMaxScanWidth_48 = 10000;
    mMaxScanHeight_48 = 30000;
    mMaxScanWidth_L = 0;
    mMaxScanHeight_L = 0;
    // The reader never writes this value or the device name, so they keep what is set here until
    // their setters are called.
    mPlatenPreviewResolution = 75;
    mTwainDsDeviceName.reset();
}

void ZEZ1800_UIScannerInfo::readDictionary(const cf::Dictionary& info) {
    // The table pass comes first because the derived buttons further down use fields that it
    // fills.
    for (const BoolKey& k : kBoolKeys) take(this->*k.field, uim::boolValue(info, k.key));
    for (const IntKey& k : kIntKeys) take(this->*k.field, uim::int32Value(info, k.key));
    for (const DoubleKey& k : kDoubleKeys) take(this->*k.field, uim::numberValue(info, k.key));

    // After "ManualCalibration" and "FAU": the buttons follow them unless the file names them.
    mPlatenCalbBottun = uim::boolValue(info, kPlatenCalbBottun).value_or(mManualCalibration);
    // The film button needs both flags. With neither key in the file, ManualCalibration is true
    // and FAU false, which gives false; FAU set to true turns it on. An explicit FilmCalbBottun
    // overrides either result.
    mFilmCalbBottun = uim::boolValue(info, kFilmCalbBottun).value_or(mManualCalibration && mFAU);

    const cf::Value name = info.get(kScannerName);
    // The string is dereferenced only after the test, so a value of another kind leaves the name
    // empty.
    if (name.string()) mScannerName = *name.string();
    const cf::Value id = info.get(kOs10xPluginInterfaceID);
    if (id.string()) mOs10xPluginInterfaceID = *id.string();
    // A present key whose value is not a list gives null, the same as a missing key.
    if (info.contains(kAutoMode_ADFSizeList1)) mAutoMode_ADFSizeList1 = numberList(info.get(kAutoMode_ADFSizeList1));
    if (info.contains(kAutoMode_ADFSizeList2)) mAutoMode_ADFSizeList2 = numberList(info.get(kAutoMode_ADFSizeList2));

    // Once the size is given both sides come from it, a missing side reading 0; the file holds
    // single-precision numbers.
    if (cf::Dictionary size = info.get(kWindowMinSize).dictionary()) {
        // A dictionary with just Width 900 gives 900 by 0, not 900 by 638. The cast also rounds:
        // 638.1 is stored as 638.0999755859375.
        mWindowMinSize.width = static_cast<float>(uim::numberValue(size, kWidth).value_or(0.0));
        mWindowMinSize.height = static_cast<float>(uim::numberValue(size, kHeight).value_or(0.0));
    }
    if (cf::Dictionary sizes = info.get(kMaxScanSize).dictionary()) readMaxScanSize(sizes);
}

void ZEZ1800_UIScannerInfo::readMaxScanSize(const cf::Dictionary& sizes) {
    // The rows hold addresses of fields in this very object, so the table is built anew on each
    // call and cannot be static like the key tables.
    struct Limit {
        const char* key;
        double* dataSize;
        std::int32_t* width;
        std::int32_t* height;
    };
    const Limit limits[] = {
        {k24bit, &mMaxScanDataSize_24, &mMaxScanWidth_24, &mMaxScanHeight_24},
        {k48bit, &mMaxScanDataSize_48, &mMaxScanWidth_48, &mMaxScanHeight_48},
        {kLargeScanSize, &mMaxScanDataSize_L, &mMaxScanWidth_L, &mMaxScanHeight_L},
    };
    for (const Limit& l : limits) {
        cf::Dictionary sub = sizes.get(l.key).dictionary();
        // A missing section keeps its three defaults. Within a section each key counts alone,
        // unlike the window size: "24bit" with just Width 5000 keeps height 30000 and data size
        // 850.0.
        if (!sub) continue;
        take(*l.dataSize, uim::numberValue(sub, kDataSize));
        take(*l.width, uim::int32Value(sub, kWidth));
        take(*l.height, uim::int32Value(sub, kHeight));
    }
}

double ZEZ1800_UIScannerInfo::maxThumbnailDataSizeAtColorMode(std::int32_t colorMode) const {
    // Several codes share one limit: 4 returns the colour size, 2 the gray one. For -1 or 6 the
    // result is 0.0, which looks the same as a limit of 0 given by the file.
    switch (colorMode) {
    case 0: return mBWThumbSize;
    case 1:
    case 2: return mGrayThumbSize;
    case 3:
    case 4:
    case 5: return mColorThumbSize;
    default: return 0.0;
    }
}

std::optional<std::string> ZEZ1800_UIScannerInfo::os10xPluginInterfaceID() const { return mOs10xPluginInterfaceID; }

std::optional<std::string> ZEZ1800_UIScannerInfo::twainDsDeviceName() const { return mTwainDsDeviceName; }

void ZEZ1800_UIScannerInfo::setTwainDsDeviceName(const std::optional<std::string>& name) { mTwainDsDeviceName = name; }
