// The capability entry and the three queries: MSG_GET, MSG_GETCURRENT and MSG_GETDEFAULT.
#include <algorithm>
#include <optional>

#include "twain_source/capabilities/ds_capability_tables.h"

namespace ds::caps {

namespace {

using DS = QLTWAIN_KV582N_180100;

constexpr std::size_t kCustomLimit = 32;
constexpr std::size_t kRotateRearLimit = 64;

// One row ties a capability id to the member that holds its value, so a plain 16-bit setting needs
// a row here and no case in capabilityQuery. That switch consults the table in its default branch,
// so a row whose id also has a case there would not be used for a query. Ids should stay unique,
// because findCustomCap stops at the first match.
const CustomCap kCustomCaps[] = {
    {CCAP_COLORMATCHING, &DS::mColorMatching, 0, 0, kCustomLimit},
    {CCAP_MCROPSLANT, &DS::mMCropSlant, 0, 0, kCustomLimit},
    {CCAP_LUNE, &DS::mLune, 0, 0, kCustomLimit},
    {CCAP_MOIRE, &DS::mMoire, 0, 0, kCustomLimit},
    {CCAP_USM, &DS::mUSM, 0, 0, kCustomLimit},
    {CCAP_FILMMODE, &DS::mFilmMode, 0, 0, kCustomLimit},
    {CCAP_AUTOSCAN, &DS::mAutoScan, 0, 0, kCustomLimit},
    {CCAP_USECGAMMA, &DS::mUseCGamma, 0, 0, kCustomLimit},
    {CCAP_CALIBRATIONLESS, &DS::mCalibrationLess, 1, 1, kCustomLimit},
    {CCAP_RUZE, &DS::mRuZE, 0, 0, kCustomLimit},
    {CCAP_ROTATEREAR, &DS::mRotateRear, 0, 2, kRotateRearLimit},
    {CCAP_SOFTLUNE, &DS::mSoftLune, 0, 0, kCustomLimit},
    {CCAP_FILMTYPE, &DS::mFilmType, 0, 0, kCustomLimit},
    {CCAP_FILMSCAN, &DS::mFilmScan, 0, 0, kCustomLimit},
    {CCAP_PULLPUSH, &DS::mPullPush, 0, 0, kCustomLimit},
    {CCAP_IMAGEDOCTYPE, &DS::mImageDocType, 0, 0, kCustomLimit},
    {CCAP_JPEGCOMPRESSION, &DS::mJpegCompression, 2, 2, kCustomLimit},
    {CCAP_HOSTERROR, &DS::mHostError, 0, 0, kCustomLimit},
    {CCAP_ORDERREJECTION, &DS::mOrderRejection, 0, 0, kCustomLimit},
    {CCAP_SOURCETYPE, &DS::mSourceType, 0, 0, kCustomLimit},
    {CCAP_MULTIPAGE, &DS::mMultiPage, 0, 0, kCustomLimit},
    {CCAP_REDUCESHOWTHROUGH, &DS::mReduceShowThrough, 0, 0, kCustomLimit},
    {CCAP_IMAGEDOCTYPE2009, &DS::mImageDocType2009, 0, 0, kCustomLimit},
    {CCAP_DRAVENSHOLMESCANMODE, &DS::mDravensholmeScanMode, 0, 0, kCustomLimit},
    {CCAP_AUTOIMAGEPROCESS, &DS::mAutoImageProcess, 0, 0, kCustomLimit},
    {CCAP_ADFASYNCROREAD, &DS::mAdfAsyncroRead, 0, 0, kCustomLimit},
    {CCAP_AUTOROTATEIMAGE, &DS::mAutoRotateImage, 0, 0, kCustomLimit},
};

// The 16-bit value in both halves of the item, for the hosts that read the wrong half.
TW_UINT32 doubled(bool yes, TW_UINT16 value) { return yes ? (TW_UINT32{value} << 16) | value : value; }

// Position of value among the first count entries; -1 when it is not offered.
template <std::size_t N>
TW_INT16 indexOf(const std::array<std::int16_t, N>& list, std::int16_t count, std::int16_t value) {
    // The count comes from a member of the source and may not fit the array, so it is cut to 0..N
    // before the loop. With N = 3, a count of 5 searches three entries, and a count of -1 searches
    // none and gives -1.
    const auto n = std::clamp<std::int16_t>(count, 0, static_cast<std::int16_t>(N));
    for (std::int16_t i = 0; i < n; ++i)
        if (list[static_cast<std::size_t>(i)] == value) return i;
    return -1;
}

// The current and default values go out as positions in the list, not as values. For the list {1,
// 8, 16} with current 8 and default 1, the positions are 1 and 0. A value that is not among the
// offered items goes out as position -1.
template <std::size_t N>
Code enumeration(pTW_CAPABILITY cap, const std::array<std::int16_t, N>& list, std::int16_t count, std::int16_t current,
                 std::int16_t def) {
    // setupEnumeration gets a bare pointer and a count, so the count must fit the array before the
    // call. The same n bounds both searches, which keeps a position from pointing past the items
    // that are sent.
    const auto n = std::clamp<std::int16_t>(count, 0, static_cast<std::int16_t>(N));
    return built(TWAINHandler::setupEnumeration(cap, TWTY_UINT16, n, indexOf(list, n, current), indexOf(list, n, def),
                                                list.data()));
}

// A 16-bit list (pixel types, units, orientations): the enumeration for MSG_GET, else the
// current or the default value.
template <std::size_t N>
Code listAnswer(pTW_CAPABILITY cap, TW_UINT16 msg, const std::array<std::int16_t, N>& list, std::int16_t count,
                std::int16_t current, std::int16_t def) {
    if (msg == MSG_GET) return enumeration(cap, list, count, current, def);
    return oneValue(cap, TWTY_UINT16, item32(msg == MSG_GETCURRENT ? current : def));
}

// The platen's length on one axis (the feeder's while it is the input source) in the current
// unit; nullopt for a unit other than inches, centimetres and pixels.
std::optional<float> unitLength(const DS& ds, bool width) {
    // Only the scanning mode decides here. Film mode therefore takes the same maximum size as the
    // platen.
    const bool feeder = ds.mScanningMode == ds::kScanningFeeder;
    const float count = width ? (feeder ? ds.mMaxPixelADFWidth : ds.mMaxPixelWidth)
                              : (feeder ? ds.mMaxPixelADFHeight : ds.mMaxPixelHeight);
    // The maximum pixel counts are converted at the optical resolution, not the current one, so
    // the physical size stays the same when the host sets another resolution. For example, 5100
    // pixels at 600 per inch are 8.5 inches.
    const double resolution = width ? ds.mOpticalXRes : ds.mOpticalYRes;
    switch (ds.mCurMeasureUnit) {
    case TWUN_INCHES: return pixelToInch(count, resolution);
    case TWUN_CENTIMETERS: return pixelToCm(count, resolution);
    case TWUN_PIXELS: return count;
    default: return std::nullopt;
    }
}

// The length goes out as a Fix32, a whole part and a fraction in 65536ths: 8.5 inches becomes
// whole 8 and fraction 32768.
Code physicalSize(const DS& ds, pTW_CAPABILITY cap, bool width) {
    // A unit that cannot be answered is refused rather than answered without a container.
    const auto length = unitLength(ds, width);
    if (!length) return TWCC_BADVALUE;
    return fix32Value(cap, *length);
}

// mFrame, kept in pixels at the X resolution, in the host's unit.
Code frameAnswer(const DS& ds, pTW_CAPABILITY cap) {
    // All four edges use the X resolution, the vertical ones too, because mFrame counts both axes
    // in X pixels.
    const double resolution = ds.mXResCurrentValue;
    // Whether an edge can be converted depends on the unit alone, not on the pixel value, so
    // either all four edges have a result or none has.
    auto edge = [&](double pixels) -> std::optional<TW_FIX32> {
        const auto p = static_cast<float>(pixels);
        switch (ds.mCurMeasureUnit) {
        case TWUN_INCHES: return DSConvert::FloatToFix32(pixelToInch(p, resolution));
        case TWUN_CENTIMETERS: return DSConvert::FloatToFix32(pixelToCm(p, resolution));
        case TWUN_PIXELS: return DSConvert::FloatToFix32(p);
        default: return std::nullopt;
        }
    };
    // A copy, so that the fallback below fills in the answer without setting a frame in the
    // source.
    DS::PixelFrame pixels = ds.mFrame;
    // No frame set: the area that is scanned, the largest one unless a resolution cut it.
    if (pixels.Left == 0 && pixels.Top == 0 && pixels.Right == 0 && pixels.Bottom == 0 && ds.mYResCurrentValue > 0) {
        // mImageTop and mImageLength count lines at the Y resolution and must be scaled to X
        // pixels. At 300 by 150 the factor is 2, so top 100 and length 1000 give the edges 200 and
        // 2200. The check above keeps a Y resolution of 0 out of the division; the frame then
        // stays all zero.
        const double yToX = resolution / ds.mYResCurrentValue;
        // The order is left, top, right, bottom. The last two are edges, so each is the origin
        // plus the extent.
        pixels = {static_cast<double>(ds.mImageLeft), ds.mImageTop * yToX,
                  static_cast<double>(ds.mImageLeft) + ds.mImageWidth,
                  (static_cast<double>(ds.mImageTop) + ds.mImageLength) * yToX};
    }
    const auto left = edge(pixels.Left);
    // Checking the left edge is enough for the dereferences that follow, since the unit is the
    // same for all four.
    if (!left) return TWCC_BADVALUE;
    TW_FRAME frame{*left, *edge(pixels.Top), *edge(pixels.Right), *edge(pixels.Bottom)};
    return built(TWAINHandler::setupOneValueFrame(cap, TWTY_FRAME, frame));
}

Code bitDepthList(const DS& ds, pTW_CAPABILITY cap) {
    // Black and white has a single depth, so the host gets one value here instead of an
    // enumeration, even for MSG_GET.
    if (ds.mCurPixelType == TWPT_BW) return oneValue(cap, TWTY_UINT16, item32(ds.mCurBitDepth));
    // No depths to offer for a pixel type the source does not know.
    if (ds.mCurPixelType != TWPT_GRAY && ds.mCurPixelType != TWPT_RGB) return TWCC_BADVALUE;
    const std::array<std::int16_t, 3> depths{1, 8, 16};
    // The depths are sorted so that the count alone can drop the last one: 3 offers {1, 8, 16} and
    // 2 offers {1, 8}. Another optional depth could not be hidden this way unless it also stood at
    // the end.
    return enumeration(cap, depths, offersBitDepth(ds, 16) ? 3 : 2, ds.mCurBitDepth, ds.mDefBitDepth);
}

// The message is not passed in, so MSG_GETCURRENT and MSG_GETDEFAULT get the same live answer as
// MSG_GET.
Code feederLoaded(DS& ds, pTW_CAPABILITY cap, bool q0) {
    const bool feeder = ds.mADFSupported != 0 && ds.mScanningMode == ds::kScanningFeeder;
    // With mPullPush at 1, a feeder in use is reported as loaded without asking the device or
    // looking at the transfer count.
    if (ds.mPullPush == 1) return feeder ? oneValue(cap, TWTY_BOOL, 1) : TWCC_CAPUNSUPPORTED;
    if (!feeder) return TWCC_CAPUNSUPPORTED;
    bool loaded;
    // The device is asked only before a transfer is ready, on page 1 and with no device error.
    // Otherwise the transfer count decides: -1 or 3 reports paper, 0 reports none.
    if (ds.mCurrentState >= ds::kStateXferReady || ds.mDoingDSpage != 1 || ds.mDeviceError != 0) {
        // Past the first page the device is not asked: more pages follow while the host wants them.
        loaded = ds.mXferCount == -1 || ds.mXferCount > 0;
    } else {
        // Only a status of 1 counts as paper; any other result is reported as not loaded.
        loaded = ds.checkADFPaperStatus() == 1;
    }
    return oneValue(cap, TWTY_BOOL, doubled(q0, loaded ? 1 : 0));
}

Code outputProfile(DS& ds, pTW_CAPABILITY cap) {
    // Without a profile from getOutputProfile, mProfileStr keeps what it held and that text is the
    // answer.
    if (auto profile = ds.getOutputProfile()) {
        // The host reads a C string: at most 255 bytes and the NUL.
        const std::size_t length = std::min<std::size_t>(profile->size(), ds.mProfileStr.size() - 1);
        // Clearing the whole buffer first removes the tail of a longer earlier name and supplies
        // the closing NUL, which memcpy does not write.
        ds.mProfileStr.fill(0);
        std::memcpy(ds.mProfileStr.data(), profile->data(), length);
    }
    return built(TWAINHandler::setupOneValueStr255(cap, TWTY_STR255, ds.mProfileStr.data()));
}

Code customAnswer(DS& ds, pTW_CAPABILITY cap, TW_UINT16 msg, const CustomCap& custom) {
    // This test comes first, so a default query takes its answer from the table row and never
    // waits for a page.
    if (msg == MSG_GETDEFAULT) return oneValue(cap, TWTY_UINT16, custom.defaultAnswer);
    // The answer is 0 whatever mImageDocType holds.
    if (custom.id == CCAP_IMAGEDOCTYPE) return oneValue(cap, TWTY_UINT16, 0);
    if (custom.id == CCAP_SOURCETYPE) {
        // The source type comes with the page's image description: let a started page end first.
        const bool pageStarted = ::ds::withLock(ds.DS_NTC_STATE_SM_LOCK, [&] { return (ds.mReceivedSMnc & 4) != 0; });
        // The lock covers only the read of the flag and is released by now. Waiting inside it
        // would hold up any thread that needs the same lock for the whole wait.
        if (pageStarted) ds.dsWaitForNextEvent(3);
    }
    return oneValue(cap, TWTY_UINT16, ds.*custom.field);
}

// The default goes before the current value, and the container keeps that order: minimum, maximum,
// step, default, current. All five are floats, so the compiler will not notice two swapped
// arguments.
Code range(pTW_CAPABILITY cap, float minValue, float maxValue, float step, float def, float current) {
    return built(TWAINHandler::setupRange(cap, TWTY_FIX32, fix32Bits(minValue), fix32Bits(maxValue), fix32Bits(step),
                                          fix32Bits(def), fix32Bits(current)));
}

// A range answer for MSG_GET, else the current or the default value.
Code rangeAnswer(pTW_CAPABILITY cap, TW_UINT16 msg, float minValue, float maxValue, float step, float def,
                 float current) {
    if (msg == MSG_GET) return range(cap, minValue, maxValue, step, def, current);
    return fix32Value(cap, msg == MSG_GETCURRENT ? current : def);
}

}  // namespace

// Null means the id is not a custom capability. Otherwise the pointer leads into the constant
// table, so the caller must not free it and may keep it.
const CustomCap* findCustomCap(TW_UINT16 id) {
    for (const auto& custom : kCustomCaps)
        if (custom.id == id) return &custom;
    return nullptr;
}

// Returns a condition code, with TWCC_SUCCESS once a container has been built. The caller must
// have checked cap for null, since the switch reads cap->Cap at once. The source is not const
// because some queries change it: the gamma and profile answers store what they fetched.
Code capabilityQuery(DS& ds, pTW_CAPABILITY cap, TW_UINT16 msg) {
    const bool get = msg == MSG_GET;
    const bool current = msg == MSG_GETCURRENT;
    const bool def = msg == MSG_GETDEFAULT;
    const bool q0 = ds.appManipulation(0);
    // Here feeder means that the device has one; in unitLength and feederLoaded the same name
    // means that it is the input source.
    const bool feeder = ds.mADFSupported != 0;

    switch (cap->Cap) {
    case CAP_XFERCOUNT: return oneValue(cap, TWTY_INT16, item32(def ? -1 : ds.mXferCount));
    case ICAP_COMPRESSION:
    case ICAP_BITORDER:
    case ICAP_PLANARCHUNKY: return oneValue(cap, TWTY_UINT16, 0);
    case ICAP_PIXELTYPE:
        return listAnswer(cap, msg, ds.mPixelTypes, ds.mNumPixelTypes, ds.mCurPixelType, ds.mDefPixelType);
    case ICAP_UNITS:
        return listAnswer(cap, msg, ds.mMeasureUnit, ds.mNumMeasureUnit, ds.mCurMeasureUnit, ds.mDefMeasureUnit);
    case ICAP_ORIENTATION:
    case CCAP_ORIENTATION:
        return listAnswer(cap, msg, ds.mOrientation, ds.mNumOrientation, ds.mCurOrientation, ds.mDefOrientation);
    case ICAP_XFERMECH: {
        if (!get) return oneValue(cap, TWTY_UINT16, item32(current ? ds.mTransferMode : TWSX_MEMORY));
        // The order matters twice: the fixed default position 1 must be TWSX_MEMORY, matching the
        // single-value default above, and TWSX_FILE2 must be last so that a count of 2 hides it.
        // If the transfer mode is one that is not offered, the current position is -1.
        const std::array<std::int16_t, 3> mechanisms{TWSX_NATIVE, TWSX_MEMORY, TWSX_FILE2};
        const std::int16_t count = ds.mIsOrgFileTransfer > 0 ? 3 : 2;
        return built(TWAINHandler::setupEnumeration(
            cap, TWTY_UINT16, count, indexOf(mechanisms, count, ds.mTransferMode), 1, mechanisms.data()));
    }
    case CAP_FEEDERENABLED:
        if (!feeder) return TWCC_BADVALUE;
        return oneValue(cap, TWTY_BOOL, doubled(q0, ds.mScanningMode == ds::kScanningFeeder ? 1 : 0));
    case CAP_FEEDERLOADED: return feederLoaded(ds, cap, q0);
    case CAP_SUPPORTEDCAPS:
        // The count is one less than the size of the list, so the last element is not reported to
        // the host. A new id has to stand before it to be seen. The extended list below works the
        // same way.
        return built(TWAINHandler::setupArray(cap, TWTY_UINT16, static_cast<TW_INT16>(DS::capList.size() - 1),
                                              DS::capList.data()));
    case CAP_EXTENDEDCAPS:
        return built(TWAINHandler::setupArray(cap, TWTY_UINT16, static_cast<TW_INT16>(DS::capExtList.size() - 1),
                                              DS::capExtList.data()));
    case CAP_AUTOFEED:
        if (!feeder || ds.mScanningMode != ds::kScanningFeeder) return TWCC_CAPUNSUPPORTED;
        return oneValue(cap, TWTY_BOOL, 1);
    case CAP_INDICATORS:
        // Capabilities that answer MSG_GET only refuse the current and default queries with
        // TWCC_BADCAP, the same code an unknown id gets.
        if (!get) return TWCC_BADCAP;
        return oneValue(cap, TWTY_BOOL, ds.mShowIndicators);
    case CAP_PAPERDETECTABLE:
        if (!feeder) return TWCC_CAPUNSUPPORTED;
        return oneValue(cap, TWTY_BOOL, ds.mScanningMode == ds::kScanningFeeder ? 1 : 0);
    case CAP_UICONTROLLABLE:
        if (!get) return TWCC_BADCAP;
        return oneValue(cap, TWTY_BOOL, 1);
    case CAP_DEVICEONLINE: return oneValue(cap, TWTY_BOOL, 1);
    case CAP_DUPLEX: {
        if (def) return TWCC_BADCAP;
        const TW_UINT16 duplex = ds.mADFSupported == 2 ? TWDX_2PASSDUPLEX : TWDX_NONE;
        // Only MSG_GET may repeat the value in both halves, where 2 becomes 0x00020002;
        // MSG_GETCURRENT gives the plain value.
        return oneValue(cap, TWTY_UINT16, get ? doubled(q0, duplex) : duplex);
    }
    case CAP_DUPLEXENABLED:
        if (!get) return TWCC_BADCAP;
        // Duplex counts as enabled only if the feeder supports it and the option selects it;
        // either alone gives 0.
        return oneValue(cap, TWTY_BOOL, doubled(q0, ds.mADFSupported == 2 && ds.mADFOption == 2 ? 1 : 0));
    case ICAP_BRIGHTNESS: return rangeAnswer(cap, msg, -1000, 1000, 1, 0, static_cast<float>(ds.mBrightness));
    case ICAP_CONTRAST: return rangeAnswer(cap, msg, -1000, 1000, 1, 0, static_cast<float>(ds.mContrast));
    case ICAP_THRESHOLD:
        return rangeAnswer(cap, msg, 0, 255, 1, static_cast<float>(ds.mThresholdDefault),
                           static_cast<float>(ds.mThreshold));
    case ICAP_XSCALING: return rangeAnswer(cap, msg, 0.25f, 4.0f, 0.01f, 1.0f, ds.mXScaling);
    case ICAP_YSCALING: return rangeAnswer(cap, msg, 0.25f, 4.0f, 0.01f, 1.0f, ds.mYScaling);
    case ICAP_XRESOLUTION:
        return rangeAnswer(cap, msg, static_cast<float>(ds.mXResMinValue), static_cast<float>(ds.mXResMaxValue),
                           static_cast<float>(ds.mXResStepSize), static_cast<float>(ds.mXResDefaultValue),
                           static_cast<float>(ds.mXResCurrentValue));
    case ICAP_YRESOLUTION:
        return rangeAnswer(cap, msg, static_cast<float>(ds.mYResMinValue), static_cast<float>(ds.mYResMaxValue),
                           static_cast<float>(ds.mYResStepSize), static_cast<float>(ds.mYResDefaultValue),
                           static_cast<float>(ds.mYResCurrentValue));
    case ICAP_GAMMA:
        // The default returns before the lines below, so asking for it leaves mGamma alone. The
        // other two queries can overwrite mGamma as long as mAppSetGamma is 0.
        if (def) return fix32Value(cap, 1.8f);
        // Until the host sets a gamma, the monitor's from the user's preferences is the answer.
        if (ds.mAppSetGamma == 0) ds.mGamma = ds.getMonitorGamma();
        return fix32Value(cap, static_cast<float>(ds.mGamma));
    case ICAP_IMAGEFILEFORMAT: return oneValue(cap, TWTY_UINT16, item32(def ? TWFF_SPIFF : ds.mFileFormat));
    case ICAP_PHYSICALWIDTH: return physicalSize(ds, cap, true);
    case ICAP_PHYSICALHEIGHT: return physicalSize(ds, cap, false);
    case ICAP_FRAMES:
        if (!get) return TWCC_BADCAP;
        return frameAnswer(ds, cap);
    case ICAP_XNATIVERESOLUTION:
        if (!get) return TWCC_BADCAP;
        // This is mMaximumXRes, while the physical size is worked out from mOpticalXRes.
        return fix32Value(cap, static_cast<float>(ds.mMaximumXRes));
    case ICAP_YNATIVERESOLUTION:
        if (!get) return TWCC_BADCAP;
        return fix32Value(cap, static_cast<float>(ds.mMaximumYRes));
    case ICAP_LIGHTPATH:
        // Transmissive in film mode, in both halves for every host.
        return oneValue(cap, TWTY_UINT16,
                        !def && ds.mScanningMode == ds::kScanningFilm ? 0x00010001u : TWLP_REFLECTIVE);
    case ICAP_PIXELFLAVOR: return oneValue(cap, TWTY_UINT16, item32(def ? 0 : ds.mPixelFlavor));
    case ICAP_BITDEPTH:
        if (get) return bitDepthList(ds, cap);
        return oneValue(cap, TWTY_UINT16, item32(current ? ds.mCurBitDepth : ds.mDefBitDepth));
    case CCAP_OUTPUTPROFILE:
        if (!get) return TWCC_BADCAP;
        return outputProfile(ds, cap);
    default:
        // The table comes after the cases above, so only ids without a case get here, and an id
        // found in neither place ends as TWCC_BADCAP.
        if (const CustomCap* custom = findCustomCap(cap->Cap)) return customAnswer(ds, cap, msg, *custom);
        return TWCC_BADCAP;
    }
}

bool offersBitDepth(const DS& ds, int depth) {
    switch (ds.mCurPixelType) {
    case TWPT_BW: return depth == 1;
    case TWPT_GRAY:
    case TWPT_RGB: break;
    default: return false;
    }
    if (depth == 8) return true;
    if (depth != 16) return false;
    // m16bitSupported is 1 for the platen, 2 for film and 3 for both. Feeder mode matches neither
    // test, so it does not get 16 bits.
    const bool filmWith16 =
        ds.mScanningMode == ds::kScanningFilm && (ds.m16bitSupported == 2 || ds.m16bitSupported == 3);
    const bool platenWith16 =
        ds.mScanningMode == ds::kScanningPlaten && (ds.m16bitSupported == 1 || ds.m16bitSupported == 3);
    // Gray gets 16 bits in film mode only. On the platen with support 3, RGB offers 16 while gray
    // stops at 8.
    return filmWith16 || (ds.mCurPixelType == TWPT_RGB && platenWith16);
}

}  // namespace ds::caps

using ds::caps::Code;

// The state is checked before the message, so in the loaded state even an unknown message fails
// with TWCC_SEQERROR and not with TWCC_BADPROTOCOL.
TW_UINT16 QLTWAIN_KV582N_180100::controlCapability(pTW_IDENTITY, TW_UINT16 MSG, pTW_CAPABILITY capability) {
    if (MSG == MSG_SET || MSG == MSG_RESET) {
        // Settings change only between open and enable; a few hosts may still change the pixel
        // flavour and the calibration while a transfer is ready.
        if (mCurrentState != ds::kStateOpen) {
            // The null test must precede the reads of capability->Cap, as the pointer has not been
            // checked yet. A null capability outside the open state therefore ends as a sequence
            // error. This exception covers reset as well as set.
            const bool lateChange = ds::isTransferState(mCurrentState) && capability &&
                                    (capability->Cap == ICAP_PIXELFLAVOR || capability->Cap == CCAP_CALIBRATIONLESS) &&
                                    appManipulation(14);
            if (!lateChange) return fail(TWCC_SEQERROR);
        }
    } else if (mCurrentState == ds::kStateLoaded) {
        // The loaded state is the only one that refuses queries; an enabled or transferring source
        // still answers them.
        return fail(TWCC_SEQERROR);
    }
    switch (MSG) {
    case MSG_GET: return controlCapabilityGet(capability);
    case MSG_GETCURRENT: return controlCapabilityGetCurrent(capability);
    case MSG_GETDEFAULT: return controlCapabilityGetDefault(capability);
    case MSG_SET: return controlCapabilitySet(capability);
    case MSG_RESET: return controlCapabilityReset(capability);
    // MSG_QUERYSUPPORT ends here too.
    default: return fail(TWCC_BADPROTOCOL);
    }
}

namespace {

// Turns a condition code into the return code for the host. The code is stored only on failure;
// success leaves the stored condition code as it was.
TW_UINT16 answer(QLTWAIN_KV582N_180100& ds, Code code) {
    if (code == TWCC_SUCCESS) return TWRC_SUCCESS;
    ds.setConditionCode(code);
    return TWRC_FAILURE;
}

}  // namespace

TW_UINT16 QLTWAIN_KV582N_180100::controlCapabilityGet(pTW_CAPABILITY capability) {
    if (!capability) return fail(TWCC_BADVALUE);
    return answer(*this, ds::caps::capabilityQuery(*this, capability, MSG_GET));
}

// This can fail where MSG_GET succeeds, for example for ICAP_FRAMES and CAP_INDICATORS.
TW_UINT16 QLTWAIN_KV582N_180100::controlCapabilityGetCurrent(pTW_CAPABILITY capability) {
    if (!capability) return fail(TWCC_BADVALUE);
    return answer(*this, ds::caps::capabilityQuery(*this, capability, MSG_GETCURRENT));
}

TW_UINT16 QLTWAIN_KV582N_180100::controlCapabilityGetDefault(pTW_CAPABILITY capability) {
    if (!capability) return fail(TWCC_BADVALUE);
    return answer(*this, ds::caps::capabilityQuery(*this, capability, MSG_GETDEFAULT));
}
