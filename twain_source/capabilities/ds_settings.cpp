// The data source's settings record: its defaults, the reset before each enable, the release at
// close, the capability lists and the two answers read from the user's preferences.
#include <string>

#include "platform/cf/plist.h"
#include "platform/sys/sys.h"
#include "twain_source/capabilities/ds_convert.h"
#include "twain_source/entry/ds_alm_data.h"
#include "twain_source/entry/ds_preferences.h"
#include "twain_source/entry/ds_strings.h"
#include "twain_source/entry/ql_twain.h"

// 65 capability numbers followed by a 0. Numbers from 0x8000 up lie in TWAIN's custom range. The
// size is part of the type: a longer list does not compile until 66 is raised here and in the
// declaration, and a shorter one is silently filled up with zeros.
const std::array<TW_UINT16, 66> QLTWAIN_KV582N_180100::capList = {
    0x100f, 0x100b, 0x1005, 0x0001, 0x100e, 0x1006, 0x1002, 0x1007, 0x1003, 0x1012, 0x1013, 0x100d, 0x112b, 0x111c,
    0x0100, 0x1114, 0x1101, 0x1103, 0x1123, 0x1110, 0x1111, 0x1112, 0x111f, 0x0101, 0x1120, 0x0102, 0x0103, 0x1116,
    0x1118, 0x1124, 0x1117, 0x1119, 0x1125, 0x111e, 0x1108, 0x110c, 0x8433, 0x8434, 0x8414, 0x8417, 0x8418, 0x842c,
    0x842d, 0x8426, 0x841c, 0x841a, 0x83ed, 0x8420, 0x842f, 0x8430, 0x8415, 0x842e, 0x8431, 0x8432, 0x8422, 0x8423,
    0x8435, 0x8436, 0x8437, 0x843b, 0x843c, 0x843a, 0x843d, 0x843f, 0x843e, 0};

const std::array<TW_UINT16, 2> QLTWAIN_KV582N_180100::capExtList = {CCAP_CALIBRATIONLESS, 0};

// Puts the record into its loaded state with the default of each setting. It overwrites what the
// host or the user has chosen, whereas dsReset touches only the state of one scan and a few
// options.
void QLTWAIN_KV582N_180100::dsSet() {
    mCurrentState = ds::kStateLoaded;
    mConditionCode = 0;
    mXferCount = -1;
    mShowIndicators = 1;
    mScanningMode = ds::kScanningPlaten;
    mADFSupported = 0;
    mADFOption = 0;
    mFAUSupported = 0;
    mLUNESupported = 0;
    m16bitSupported = 0;
    mIsOrgFileTransfer = 0;
    mDeviceError = 0;
    mDoingDSpage = 1;
    mPixelTypes = {TWPT_BW, TWPT_GRAY, TWPT_RGB};
    // The count is stored apart from the list, so both have to change together; the same goes for
    // the units and the orientations below.
    mNumPixelTypes = 3;
    mCurPixelType = mDefPixelType = TWPT_RGB;
    // Three samples of 8 bits belong to the RGB default chosen above.
    mSamplesPerPixel = 3;
    mCurBitDepth = mDefBitDepth = 8;
    mMeasureUnit = {TWUN_INCHES, TWUN_CENTIMETERS, TWUN_PIXELS};
    mNumMeasureUnit = 3;
    mCurMeasureUnit = mDefMeasureUnit = TWUN_INCHES;
    mOrientation = {TWOR_ROT0, TWOR_ROT90, TWOR_ROT180, TWOR_ROT270};
    mNumOrientation = 4;
    mCurOrientation = mDefOrientation = TWOR_ROT0;
    mTransferMode = TWSX_MEMORY;
    mFileFormat = TWFF_SPIFF;
    mPixelFlavor = 0;
    mXScaling = mYScaling = 1.0f;
    // dsReset restores mThreshold from mThresholdDefault, so a changed default outlives a reset
    // while a changed threshold does not.
    mThreshold = mThresholdDefault = 72;
    mBrightness = mContrast = 0;
    mGamma = 1.8;
    mAppSetGamma = 0;
    mXResMinValue = mYResMinValue = 25;
    mXResMaxValue = mYResMaxValue = 9600;
    mXResStepSize = mYResStepSize = 1;
    mXResDefaultValue = mYResDefaultValue = 75;
    mXResCurrentValue = mYResCurrentValue = 75;
    mOpticalXRes = mOpticalYRes = 2400;
    mMaximumXRes = mOpticalXRes;
    mMaximumYRes = mOpticalYRes;
    // These limits are pixels at the optical resolution: 20400 / 2400 is 8.5 inches wide and 28062
    // / 2400 is 11.6925 inches high; the feeder's 33600 is 14 inches.
    mMaxPixelWidth = 20400;
    mMaxPixelHeight = 28062;
    mMaxPixelADFWidth = 20400;
    mMaxPixelADFHeight = 33600;
    mImageLeft = mImageTop = mImageWidth = mImageLength = 0;
    mFrame = PixelFrame{};
    mProfileStr.fill(0);
    mReceivedSMnc = 0;

    mColorMatching = 3;
    mMCropSlant = mLune = mMoire = mUSM = mFilmMode = mAutoScan = mUseCGamma = 0;
    mCalibrationLess = 1;
    mRuZE = 0;
    mRotateRear = 2;
    mSoftLune = mFilmType = mFilmScan = mPullPush = mImageDocType = 0;
    mJpegCompression = 2;
    mHostError = mOrderRejection = mSourceType = mMultiPage = mReduceShowThrough = 0;
    mImageDocType2009 = mDravensholmeScanMode = mAutoImageProcess = mAdfAsyncroRead = mAutoRotateImage = 0;

    mAutoTone = mReadAhead = mOnePassStyle = mFilmScanCommand = mFAUOption = 0;
    mMaxDriverHeight = 30000;
    mMaxDriverWidth = 21000;
    mMaxDriverWidth16 = 10000;
    mMaxScanSize = 0.0;
    mDeviceFunction = 1;
    mNetworkSupported = 0;
    mModelYear = 0;
    mCancelInterval = 0;
    mLangNumSuported = 7;

    mTWMessage = -1;
    mIsTransferReady = 0;
    mIsUILessMode = 0;
    mImageWidthDouble = mImageLengthDouble = 0.0;
    mNeedActivateWindow = 1;
    mDoingDSdocument = 1;
    mCloseQuilloraUI = 1;
    mDoingSMpage = mYXControlUInc = 0;
    mRemainTransData = mIsFinalLine = mXferReadyDone = mXferDone = 0;
    mCloseDSReqDone = 0;
    mReverseImage = mNeedAlignWidth = mDoneScaling = 0;
    mMainLoopCount = mRowsTransfered = mCurImageBlock = 0;
    mShowErrorDialog = mStartedScan = mControlMainWindow = mCalledEnableDsCmd = 0;
    mPostCancelScan = 0;

    mFilePathStr.clear();
    mTempPathStr.clear();
    // getMonitorGamma and getOutputProfile read the file at this path, so it has to be filled in
    // after dsSet and before either is called.
    mPrefPathStr.clear();
    mUIMInitPathStr.clear();
    mDSInitPathStr.clear();
    mDSNameTitleStr.clear();
    myAlmDic = cf::Dictionary::null();
    // Has to come after the scanning mode, the resolutions and the pixel limits are set, since it
    // computes the image size from them. It replaces the zeros stored in the image fields above.
    setLargestFrame();
}

// Sets the image area to the whole platen or feeder area at the current resolution. The result is
// stored, not tracked: after a change of mode or resolution it stays as it was until this is
// called again.
void QLTWAIN_KV582N_180100::setLargestFrame() {
    const bool feeder = mScanningMode == ds::kScanningFeeder;
    const float maxHeight = feeder ? mMaxPixelADFHeight : mMaxPixelHeight;
    const float maxWidth = feeder ? mMaxPixelADFWidth : mMaxPixelWidth;
    // A resolution that is not positive leaves the old area in place; pixelToInch itself would
    // catch only zero.
    if (mOpticalXRes <= 0 || mOpticalYRes <= 0) return;
    mImageLeft = mImageTop = 0;
    // With the defaults, 20400 / 2400 * 75 is 637.5, so the width is 637; the length is 28062 /
    // 2400 * 75 = 876.9, so 876. Truncating keeps the area within the limit.
    mImageWidth = truncateToInt32(static_cast<float>(mXResCurrentValue) * pixelToInch(maxWidth, mOpticalXRes));
    mImageLength = truncateToInt32(static_cast<float>(mYResCurrentValue) * pixelToInch(maxHeight, mOpticalYRes));
}

// Clears the progress and error state of the previous scan. Resolution, pixel type, unit and paths
// stay as they are, and so does the image area, even though the mode goes back to the platen.
void QLTWAIN_KV582N_180100::dsReset() {
    mDoingDSpage = 1;
    mDoingSMpage = 0;
    mDoingDSdocument = 1;
    // Each of these three fields is written under its own lock, one after the other and never
    // nested, so this method sets no lock order.
    ds::withLock(DS_NTC_STATE_SM_LOCK, [&] { mReceivedSMnc = 0; });
    ds::withLock(DS_NTC_STATE_YX_LOCK, [&] { mYXControlUInc = 0; });
    ds::withLock(DS_ERR_NUMBER_LOCK, [&] { mDeviceError = 0; });
    mIsTransferReady = 0;
    mImageWidthDouble = mImageLengthDouble = 0.0;
    mThreshold = mThresholdDefault;
    mMCropSlant = 0;
    mReadAhead = 0;
    mAutoRotateImage = 0;
    mRemainTransData = mIsFinalLine = mXferReadyDone = mXferDone = 0;
    mCloseDSReqDone = 0;
    mReverseImage = mNeedAlignWidth = mDoneScaling = 0;
    mMainLoopCount = 0;
    mRowsTransfered = mCurImageBlock = 0;
    mShowErrorDialog = 0;
    mScanningMode = ds::kScanningPlaten;
}

void QLTWAIN_KV582N_180100::dsClear() {
    // The usage log is written before the state it counts is cleared.
    if (myALMData) mALMisSupported = dsCloseALMData(*this);
    mRequiredRelease = 1;
    mStartedScan = 0;
    mPostCancelScan = 0;
    mControlMainWindow = 0;
    mMainLoopCount = 0;
    mDeviceError = 0;

    myAlmDic = cf::Dictionary::null();
    mFilePathStr.clear();
    mTempPathStr.clear();
    mPrefPathStr.clear();
    mUIMInitPathStr.clear();
    mDSInitPathStr.clear();
    mDSNameTitleStr.clear();
    mFileDefFullPathStr.clear();
    mFileCurFullPathStr.clear();
    // The locks go last, after the fields are cleared. dsReset works through the first, second and
    // fourth of them, so it belongs before this call.
    DS_NTC_STATE_SM_LOCK.reset();
    DS_NTC_STATE_YX_LOCK.reset();
    DS_NTC_XFERCOUNT_LOCK.reset();
    DS_ERR_NUMBER_LOCK.reset();
    DS_ERR_NOTIFY_LOCK.reset();
    DS_ERR_FORECAST_LOCK.reset();
}

namespace {

// Neither caller keeps the dictionary; both ask for the preferences again on each call.
cf::Dictionary readPreferences(const std::string& prefPath) { return ds::readPreferenceFile(prefPath); }

constexpr double kDefaultGamma = 1.8;
constexpr double kMinGamma = 0.1;
constexpr double kMaxGamma = 10.0;

}  // namespace

// The value is returned, not stored in mGamma. A missing file, a missing key or a value that is
// not a number gives 1.8, the same figure dsSet puts into mGamma.
double QLTWAIN_KV582N_180100::getMonitorGamma() {
    cf::Dictionary prefs = readPreferences(mPrefPathStr);
    if (!prefs) return kDefaultGamma;
    const cf::Value gamma = prefs.get(ds::prefs::kMonitorGamma);
    if (!gamma.isNumber()) return kDefaultGamma;
    const double value = gamma.realValue();
    // Both ends are allowed: 0.1 and 10.0 are kept, while 0 or 12 gives 1.8. A NaN fails both
    // comparisons and so gives the default too.
    return value >= kMinGamma && value <= kMaxGamma ? value : kDefaultGamma;
}

// Gives no value unless the file, its colour dictionary and a string under the name key are all
// there. The name is not checked against any profile on disk.
std::optional<std::string> QLTWAIN_KV582N_180100::getOutputProfile() {
    cf::Dictionary prefs = readPreferences(mPrefPathStr);
    if (!prefs) return std::nullopt;
    cf::Dictionary color = prefs.get(ds::prefs::kColor).dictionary();
    if (!color) return std::nullopt;
    const cf::Value name = color.get(ds::prefs::kOutProfileFileName);
    if (!name.string()) return std::nullopt;
    // Copied into the result, so it outlives the local dictionaries.
    return *name.string();
}
