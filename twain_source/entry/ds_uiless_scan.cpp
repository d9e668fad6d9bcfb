// Scanning without the user interface: the scan request built from the negotiated capabilities
// and the user's "Preference.xml", its profiles, its temporary folder and its user tone table.
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "platform/cf/plist.h"
#include "platform/colour/colour.h"
#include "platform/ns/notification_center.h"
#include "platform/sys/sys.h"
#include "scan_module/session/scan_interface.h"
#include "twain_source/entry/ds_dev_info.h"
#include "twain_source/entry/ds_file_mgr.h"
#include "twain_source/entry/ds_preferences.h"
#include "twain_source/entry/ds_strings.h"
#include "twain_source/entry/ql_twain.h"

namespace {

namespace p = ds::prefs;

constexpr std::int32_t kDefaultLampOffTime = 12;
constexpr char kTempFolder[] = "temp/";

cf::Dictionary readPreferences(const std::string& prefPath) { return ds::readPreferenceFile(prefPath); }

cf::Value key(const cf::Dictionary& d, std::string_view name) { return d ? d.get(std::string(name)) : cf::Value(); }

bool flag(const cf::Dictionary& d, std::string_view name) {
    const cf::Value v = key(d, name);
    return v.isNumber() ? v.intValue() != 0 : v.boolValue();
}

std::optional<std::string> text(const cf::Dictionary& d, std::string_view name) {
    const cf::Value v = key(d, name);
    if (const std::string* s = v.string()) return *s;
    return std::nullopt;
}

std::string expandHome(std::string path) {
    if (!path.empty() && path[0] == '~') path = sys::homeFolder() + path.substr(1);
    return path;
}

// The location ColorSync reports for the profile at `path`; nullopt when it does not open.
std::optional<CMProfileLocation> openedLocation(const std::string& path) {
    colour::CMProfileLocation at;
    if (colour::CMMakePathLocation(path, &at) != colour::cmNoErr) return std::nullopt;
    colour::CMProfileRef profile = nullptr;
    if (colour::CMOpenProfile(&profile, &at) != colour::cmNoErr) return std::nullopt;
    colour::CMProfileLocation reported;
    std::uint32_t size = sizeof reported;
    const colour::CMError e = colour::NCMGetProfileLocation(profile, &reported, &size);
    colour::CMCloseProfile(profile);
    if (e != colour::cmNoErr) return std::nullopt;
    CMProfileLocation out;
    static_assert(sizeof out == sizeof reported);
    std::memcpy(static_cast<void*>(&out), &reported, sizeof out);
    return out;
}

// A path-based location with the path cut to what a location carries.
CMProfileLocation pathLocation(const std::string& path) {
    CMProfileLocation out;
    out.locType = colour::cmPathBasedProfile;
    const std::size_t n = std::min(path.size(), colour::kCMMaxPathBytes);
    std::memcpy(out.u.path, path.data(), n);
    return out;
}

// Paper sizes in millimetres.
constexpr double kPaperSizes[17][2] = {{90, 55},       {89, 127},     {127, 89},  {101.6, 152.4}, {152.4, 101.6},
                                       {100, 148},     {148, 100},    {127, 178}, {178, 127},     {210, 297},
                                       {297, 210},     {148, 210},    {210, 148}, {182, 257},     {215.9, 279.4},
                                       {279.4, 215.9}, {215.9, 355.6}};
constexpr int kPaperA4 = 9;
constexpr int kPaperLetter = 14;
constexpr int kPaperL = 1;
constexpr int kPaper4x6 = 3;

std::int32_t clampByte(std::int32_t v) { return std::clamp(v, 0, 255); }

// (setting × 256 + 256000) / 2000, truncated, clamped to a byte: 0 gives 128.
std::int32_t toneValue(std::int32_t setting) {
    return clampByte(static_cast<std::int32_t>((std::int64_t{setting} * 256 + 256000) / 2000));
}

}  // namespace

// ---- Preferences ----

std::array<std::uint8_t, 4> QLTWAIN_KV582N_180100::getUILessScanInfo() {
    const cf::Dictionary prefs = readPreferences(mPrefPathStr);
    if (!prefs) return {0, 0, 0, 0};
    return {static_cast<std::uint8_t>(flag(prefs, p::kUIOffColorMode)),
            static_cast<std::uint8_t>(flag(prefs, p::kUIOffTextOCR)),
            static_cast<std::uint8_t>(flag(prefs, p::kUIOffThumbSize)),
            static_cast<std::uint8_t>(flag(prefs, p::kQuietMode))};
}

std::int32_t QLTWAIN_KV582N_180100::getColorSetting(std::int32_t colorMode) {
    const cf::Dictionary prefs = readPreferences(mPrefPathStr);
    if (colorMode == kSMColourGray) {
        const cf::Value v = key(key(prefs, p::kGray).dictionary(), p::kColorSync);
        const std::int64_t s = v.isNumber() ? v.intValue() : 0;
        return s == 2 ? 2 : 0;
    }
    if (isColourMode(colorMode)) {
        const cf::Value v = key(key(prefs, p::kColor).dictionary(), p::kColorSync);
        const std::int64_t s = v.isNumber() ? v.intValue() : 0;
        return s >= 0 && s <= 2 ? static_cast<std::int32_t>(s) : 0;
    }
    return 0;
}

std::int32_t QLTWAIN_KV582N_180100::getLampOffTime() {
    const cf::Value v = key(readPreferences(mPrefPathStr), p::kLampOffTime);
    return v.isNumber() ? static_cast<std::int32_t>(v.intValue()) : kDefaultLampOffTime;
}

std::string QLTWAIN_KV582N_180100::getUILessTempPath() {
    const DSFileMgr_KV582N_180100 files;
    if (auto path = text(readPreferences(mPrefPathStr), p::kTempFilePath)) {
        // Joined as the user interface's reader joins it: page files go inside the folder.
        std::string folder = expandHome(*path);
        if (!folder.empty() && folder.back() != '/') folder += '/';
        if (folder != "/" && files.isEnabledFile(folder, 0)) return folder;
    }
    std::string prefs = expandHome(mPrefPathStr);
    if (!prefs.empty() && prefs.back() != '/') prefs += '/';
    const std::string temp = prefs + kTempFolder;
    if (files.createDirectory(temp, 0) && ::access(temp.c_str(), W_OK | X_OK) == 0) return temp;
    // A home the user cannot write to (read-only, or its Library not a folder): the scan's files
    // go to a private temporary folder rather than failing the scan later for want of room.
    const std::string own = ds::privateTemporaryFolder(mySMInterface ? mySMInterface->TemporaryPath : "");
    return own.empty() ? temp : own;
}

std::pair<double, double> QLTWAIN_KV582N_180100::getPaperSizeWHDouble(std::int32_t index) {
    if (index < 0 || index > 16) return {0.0, 0.0};
    return {kPaperSizes[index][0] / 10.0, kPaperSizes[index][1] / 10.0};
}

CMProfileLocation QLTWAIN_KV582N_180100::getInputProfileLoc(std::int32_t inputSource) {
    // 2.
    const bool negative = isNegativeFilmSource(inputSource);
    const bool positive = isPositiveFilmSource(inputSource);
    const std::string_view prefKey = negative   ? p::kInProfileNegaFilePath
                                     : positive ? p::kInProfilePosiFilePath
                                                : p::kInProfileFilePath;
    const DSDevInfo_KV582N_180100 info;
    const auto modelDefault = [&]() -> std::optional<std::string> {
        return negative   ? info.getNegaProfilePath(mDSInitPathStr)
               : positive ? info.getPosiProfilePath(mDSInitPathStr)
                          : info.getPaperProfilePath(mDSInitPathStr);
    };
    const std::optional<std::string> preferred =
        text(key(readPreferences(mPrefPathStr), p::kColor).dictionary(), prefKey);
    // 3.
    const std::optional<std::string> path = preferred ? preferred : modelDefault();
    if (!path) return CMProfileLocation{pathLocation("")};
    // 4. and 5.
    if (auto opened = openedLocation(expandHome(*path))) return *opened;
    if (preferred) {
        if (auto fallback = modelDefault()) {
            if (auto opened = openedLocation(expandHome(*fallback))) return *opened;
        }
    }
    return pathLocation(expandHome(*path));
}

CMProfileLocation QLTWAIN_KV582N_180100::getOutputProfileLoc() {
    if (auto path = text(key(readPreferences(mPrefPathStr), p::kColor).dictionary(), p::kOutProfileFilePath)) {
        if (auto opened = openedLocation(expandHome(*path))) return *opened;
        return pathLocation(expandHome(*path));
    }
    colour::CMProfileRef display = nullptr;
    CMProfileLocation out;
    if (colour::CMGetDefaultProfileByUse(colour::cmDisplayUse, &display) == colour::cmNoErr) {
        colour::CMProfileLocation reported;
        std::uint32_t size = sizeof reported;
        if (colour::NCMGetProfileLocation(display, &reported, &size) == colour::cmNoErr)
            std::memcpy(static_cast<void*>(&out), &reported, sizeof out);
        colour::CMCloseProfile(display);
    }
    return out;
}

// ---- User tone table ----

void QLTWAIN_KV582N_180100::setUserGammaTableToSM(std::int32_t number, std::int32_t size) {
    namespace k = scaninfo;
    const auto curve = [] {
        cf::Dictionary c;
        c.set(ds::tone::kPointNum, 2);
        cf::Array points;
        for (int v : {0, 255}) {
            cf::Dictionary point;
            point.set(ds::tone::kH, v);
            point.set(ds::tone::kV, v);
            points.push_back(point);
        }
        c.set(ds::tone::kUserCurvePoint, points);
        return c;
    };
    cf::Dictionary spline;
    for (const char* channel : {ds::tone::kMaster, k::kRed, k::kGreen, k::kBlue}) spline.set(channel, curve());
    const auto four = [](cf::Value v) {
        cf::Array a;
        for (int i = 0; i < 4; ++i) a.push_back(v);
        return a;
    };
    cf::Dictionary tone;
    tone.set(ds::tone::kBrightness, four(toneValue(mBrightness)));
    tone.set(ds::tone::kContrast, four(toneValue(mContrast)));
    tone.set(ds::tone::kShadow, four(0));
    tone.set(ds::tone::kMiddle, four(128));
    tone.set(ds::tone::kHilight, four(255));
    tone.set(ds::tone::kGrayPoint, four(128));
    cf::Array gamma;
    gamma.push_back(mGamma);
    for (int i = 0; i < 3; ++i) gamma.push_back(1.0);
    tone.set(ds::tone::kGamma, gamma);

    cf::Dictionary info;
    info.set(k::kSize, size);
    info.set(k::kUserGammaNumber, number);
    info.set(ds::tone::kSpline, spline);
    info.set(ds::tone::kToneParam, tone);
    ns::NotificationCenter::defaultCenter().post(std::string(ds::ntf::kSetUserGamma), this, info);
}

// ---- The request ----

namespace {

// The data source makes no order-rejection source (8): from here on 3 and above are film.
bool requestFromFilm(const ScanInfo& s) { return s.InputSource >= kSMSourceFilmFirst; }
bool requestFromFeeder(const ScanInfo& s) {
    return s.InputSource == kSMSourceFeeder || s.InputSource == kSMSourceFeederDuplex;
}

}  // namespace

std::unique_ptr<ScanInfo> QLTWAIN_KV582N_180100::getScanInfoForSM() {
    // 1.
    std::unique_ptr<ScanInfo> info;
    try {
        info = std::make_unique<ScanInfo>();
        info->CropItem[0] = std::make_shared<CropSetting>();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    ScanInfo& s = *info;
    const auto refuse = [&] {
        Free_ScanInfo(info);
        return nullptr;
    };
    // A pixel type the capabilities never offer cannot be scanned.
    if (mCurPixelType < TWPT_BW || mCurPixelType > TWPT_RGB) return refuse();

    // 2.
    const ScanJobKind job = chooseScanJobKind(s);
    if (!allocateScanCrops(s, job)) return refuse();
    CropSetting& crop = *s.CropItem[job.crops - 1];
    // 3. to 5.
    setInputSourceAndRotation(s);
    // 6. to 9.
    const std::array<std::uint8_t, 4> flags = getUILessScanInfo();
    fillScanSetting(s, flags);
    // 10. to 12.
    fillCropSetting(s, crop, job.crops);
    // 13.
    chooseCopyGamma(s, crop);
    // 14. to 17.
    setDocumentOptions(s, flags);
    // 18. and 19.
    setAutoRotation(s, crop);
    setJobRectangle(s, crop);
    // 20. and 21.
    setUserToneAndDocumentCorrection(s, crop);
    // 22.
    if (!scanRequestWithinLimits(s, crop)) return refuse();
    return info;
}

void QLTWAIN_KV582N_180100::chooseFilmKind() {
    if (mFilmScanCommand == 0 || mFilmScanCommand == 1) {
        static constexpr std::int16_t kByMode[] = {3, 4, 5, 6};
        mFAUOption = mFilmMode <= 3 ? kByMode[mFilmMode] : 0;
    } else {
        switch (mFilmType) {
        case 4: mFAUOption = 0; break;
        case 0: mFAUOption = 3; break;
        case 1: mFAUOption = 4; break;
        case 2: mFAUOption = 5; break;
        case 3: mFAUOption = 6; break;
        default: break;
        }
    }
}

QLTWAIN_KV582N_180100::ScanJobKind QLTWAIN_KV582N_180100::chooseScanJobKind(ScanInfo& s) {
    int crops = 2;
    const bool filmUnit = mScanningMode == ds::kScanningFilm;
    std::int32_t firstCropResolution = mXResCurrentValue;
    if (mAutoScan == 3) {
        s.OnePass = 6;
        crops = 1;
        mAutoTone = 1;
        mScanningMode = ds::kScanningPlaten;
        if (mADFSupported != 0) s.FAInputSourceADF = mADFOption == 2 ? kSMSourceFeederDuplex : kSMSourceFeeder;
    } else if (mAutoScan != 0 && mySMInterface && mySMInterface->CheckFAUFilmStatus() == 1) {
        s.OnePass = 4;
        crops = 1;
        mAutoTone = 1;
        mScanningMode = ds::kScanningFilm;
        mImageDocType = 3;
    } else if (mAutoScan == 1) {
        s.OnePass = 2;
        crops = 1;
        mAutoTone = 1;
        mScanningMode = ds::kScanningPlaten;
    } else if (mAutoScan > 1) {
        s.OnePass = 0;
        crops = 2;
        mAutoTone = 0;
        mScanningMode = ds::kScanningPlaten;
        firstCropResolution = 300;
    } else if (filmUnit) {
        s.OnePass = 4;
        crops = 1;
        mAutoTone = 1;
        chooseFilmKind();
    } else if (mMCropSlant == 1) {
        s.OnePass = mXferCount == 1 ? 3 : 2;
        crops = 1;
        mAutoTone = 1;
        mOnePassStyle = mXferCount == 1 ? 3 : 2;
    } else {
        s.OnePass = 0;
        crops = 2;
        mAutoTone = 0;
    }
    return ScanJobKind{crops, firstCropResolution};
}

bool QLTWAIN_KV582N_180100::allocateScanCrops(ScanInfo& s, const ScanJobKind& job) {
    if (job.crops == 2) {
        try {
            s.CropItem[1] = std::make_shared<CropSetting>();
        } catch (const std::bad_alloc&) {
            return false;
        }
        s.CropItem[0]->Resolution = job.firstCropResolution;
    }
    s.crop_num = job.crops;
    s.CropItem[job.crops - 1]->RangeMode = job.crops == 2 ? 1 : 0;
    return true;
}

void QLTWAIN_KV582N_180100::setInputSourceAndRotation(ScanInfo& s) {
    // 3.
    if (mScanningMode == ds::kScanningPlaten)
        s.InputSource = kSMSourcePlaten;
    else if (mScanningMode == ds::kScanningFeeder)
        s.InputSource = mADFOption == 2 ? kSMSourceFeederDuplex : kSMSourceFeeder;
    else
        s.InputSource = mFAUOption == 0 ? kSMSourceFilmAuto : mFAUOption;
    // 4. An orientation outside the four quarter turns scans unturned.
    std::int32_t turned = 0;
    switch (mCurOrientation) {
    case TWOR_ROT90: turned = 3; break;
    case TWOR_ROT180: turned = 2; break;
    case TWOR_ROT270: turned = 1; break;
    default: turned = 0; break;
    }
    s.Rotation = turned;
    if (mAutoScan == 3) {
        s.Rotation = 0;
        s.FAADFRotation = mADFSupported != 0 ? turned : 0;
    }
    // 5.
    s.InvertADF =
        (s.InputSource == kSMSourceFeederDuplex || s.FAInputSourceADF == kSMSourceFeederDuplex) && mRotateRear == 2 ? 1
                                                                                                                    : 0;
    s.BitDepth = mCurBitDepth;
}

void QLTWAIN_KV582N_180100::fillScanSetting(ScanInfo& s, const std::array<std::uint8_t, 4>& flags) {
    // 6.
    const bool bw = mCurPixelType == TWPT_BW;
    ScanSetting& set = s.Setting;
    set.NeedScan = 1;
    if (!mAppSetGamma) mGamma = getMonitorGamma();
    set.MonitorGamma = mGamma;
    set.ImageSource = s.InputSource >= kSMSourceFilmFirst ? 1 : 0;
    set.Threshold = std::clamp(mThreshold, 0, 255);
    set.NoCloseUI = 0;
    set.temporaryPath = getUILessTempPath();
    set.ColorMode = flags[0] && mCurPixelType == TWPT_RGB ? 3 : mCurPixelType;
    // 7.
    if (bw) {
        mAutoTone = 0;
        if (mColorMatching == 1 || mColorMatching == 2) mColorMatching = 0;
    }
    // 8.
    set.ColorSetting = mColorMatching == 0 || mColorMatching == 2 ? mColorMatching : getColorSetting(set.ColorMode);
    if (set.ColorSetting == 1) {
        set.ColorSync.SourceProfile = getInputProfileLoc(s.InputSource);
        set.ColorSync.TargetProfile = getOutputProfileLoc();
        set.ColorSync.monitor = 0;
    }
    // 9.
    set.UiLessScan = mShowIndicators == 1 ? 2 : 1;
}

void QLTWAIN_KV582N_180100::fillCropSetting(ScanInfo& s, CropSetting& crop, int crops) {
    // 10.
    const bool feeder = requestFromFeeder(s);
    crop.AutoTone = mAutoTone;
    crop.UnsharpMask = mCurPixelType == TWPT_BW ? 0 : mUSM;
    crop.Descreen = mMoire;
    crop.Threshold = std::clamp(mThreshold, 0, 255);
    crop.Resolution = mXResCurrentValue;
    crop.Scale = 100.0 * mXScaling;
    crop.RuZE = mRuZE >= 1 && mRuZE <= 3 && !feeder ? mRuZE + 1 : 0;
    crop.IRScan = mLune >= 1 && mLune <= 3 ? mLune + 1 : 0;
    crop.SIRScan = mSoftLune >= 1 && mSoftLune <= 3 ? mSoftLune + 1 : 0;
    const bool unrounded = feeder && mImageWidthDouble != 0.0 && mImageLengthDouble != 0.0;
    crop.ScanRect = ScanRect{static_cast<double>(mImageLeft), static_cast<double>(mImageTop),
                             unrounded ? mImageWidthDouble : static_cast<double>(mImageWidth),
                             unrounded ? mImageLengthDouble : static_cast<double>(mImageLength)};
    crop.CropShape.Format = 0;
    // 11.
    if (mIsOrgFileTransfer == 2)
        for (int i = 0; i < crops; ++i) s.CropItem[i]->COMPRESSION = mJpegCompression;
    // 12.
    if (mAutoImageProcess == 3) {
        crop.AUTOFINE = 1;
    } else if (mAutoImageProcess == 1) {
        crop.AUTOFINEPHOTO = 1;
    } else if (mAutoImageProcess == 2) {
        crop.AUTOFINEDOCUMENT = 1;
        crop.AutoTone = 0;
    }
}

void QLTWAIN_KV582N_180100::chooseCopyGamma(ScanInfo& s, CropSetting& crop) {
    const bool film = requestFromFilm(s);
    if (mModelYear > 2008) {
        if (film && mReduceShowThrough == 1) mReduceShowThrough = 0;
        if (mIsOrgFileTransfer == 2)
            s.CopyGamma = mReduceShowThrough == 1 ? 2 : 0;
        else if (mAutoImageProcess == 2)
            s.CopyGamma = 0;
        else if (mImageDocType2009 != 2 && mImageDocType2009 != 3)
            s.CopyGamma = 0;
        else if (mReduceShowThrough == 1)
            s.CopyGamma = 2;
        else if (mReduceShowThrough == 0)
            s.CopyGamma = s.OnePass == 0 ? 1 : 0;
        else
            s.CopyGamma = 0;
    } else {
        if (film && mUseCGamma == 1) mUseCGamma = 0;
        s.CopyGamma = mUseCGamma;
    }
    if (s.CopyGamma > 0) crop.AutoTone = 0;
}

void QLTWAIN_KV582N_180100::setDocumentOptions(ScanInfo& s, const std::array<std::uint8_t, 4>& flags) {
    // 14.
    if (requestFromFilm(s) && flags[2] && mFilmMode != 4 && mFilmScan != 1) s.FilmDetectArea = -1;
    s.Silent = flags[3];
    // 15.
    if (mModelYear > 2008)
        s.Calibration = mDravensholmeScanMode == 1 || (mDravensholmeScanMode == 0 && mCalibrationLess == 0) ? 1 : 0;
    else
        s.Calibration = mCalibrationLess == 0 ? 1 : 0;
    // 16.
    if (mModelYear > 2008) {
        s.ImageDocumentType = mImageDocType2009 == 1   ? 0x3000
                              : mImageDocType2009 == 2 ? 0x1000
                              : mImageDocType2009 == 3 ? 0x2000
                                                       : 0;
    } else {
        s.ImageDocumentType = mImageDocType == 1   ? 0x1000
                              : mImageDocType == 2 ? 0x2000
                              : mImageDocType == 3 ? 0x3000
                                                   : 0;
    }
    // 17.
    s.PullPush = mPullPush;
    s.OrderRejection = mOrderRejection;
    s.ADFPrefetch = mAdfAsyncroRead;
}

void QLTWAIN_KV582N_180100::setAutoRotation(ScanInfo& s, CropSetting& crop) {
    ScanRect& r = crop.ScanRect;
    if (mAutoRotateImage == 3) {
        s.AutoHV = 1;
    } else if (mAutoRotateImage == 1) {
        s.AutoHV = 2;
        if (r.width > r.height) std::swap(r.width, r.height);
    } else if (mAutoRotateImage == 2) {
        s.AutoHV = 2;
        if (r.height > r.width) std::swap(r.width, r.height);
    } else {
        s.AutoHV = 0;
    }
}

void QLTWAIN_KV582N_180100::setJobRectangle(ScanInfo& s, CropSetting& crop) {
    ScanRect& r = crop.ScanRect;
    if (mAutoScan == 2 && s.OnePass == 0) {
        const auto [w, h] = getPaperSizeWHDouble(IsMetric() ? kPaperA4 : kPaperLetter);
        s.Setting.ColorMode = kSMColourRGB;
        crop.Resolution = 300;
        r = ScanRect{0, 0, std::trunc(w * 300 / 2.54), std::trunc(h * 300 / 2.54)};
    } else if (s.OnePass == 4) {
        double width = 0;
        if (mAutoScan != 0) {
            if (mIsTavolineToolbox) {
                const auto [w, h] = getPaperSizeWHDouble(IsMetric() ? kPaperL : kPaper4x6);
                (void)h;
                width = std::trunc(crop.Resolution * w / 2.54);
            } else {
                crop.Resolution *= 4;
            }
        }
        s.Rotation = 1;
        r = ScanRect{0, 0, width, 0};
        if (mFilmMode == 4 || mFilmScan == 1) s.OnePass = 0;
    } else if (s.OnePass == 6) {
        r = ScanRect{0, 0, 0, 0};
    }
}

void QLTWAIN_KV582N_180100::setUserToneAndDocumentCorrection(ScanInfo& s, CropSetting& crop) {
    // 20.
    if (mBrightness == 0 && mContrast == 0) {
        crop.UserGamma = 0;
    } else {
        crop.UserGamma = 1;
        setUserGammaTableToSM(1, 65536);
    }
    // 21.
    if (crop.AUTOFINEDOCUMENT == 1) {
        crop.AutoTone = 0;
        crop.UnsharpMask = 0;
        s.CopyGamma = 0;
    }
}

bool QLTWAIN_KV582N_180100::scanRequestWithinLimits(const ScanInfo& s, const CropSetting& crop) {
    const bool film = requestFromFilm(s);
    const bool feeder = requestFromFeeder(s);
    const ScanRect& r = crop.ScanRect;
    const std::int32_t resolution = crop.Resolution;
    if (resolution < 25 || resolution > 19200) return false;
    const bool areaJob = s.OnePass == 0 && mFilmMode != 4 && mFilmScan != 1;
    if (areaJob) {
        const double least = resolution * 0.16;
        if (r.width < least || r.height < least) return false;
        const bool upright = s.Rotation == 0 || s.Rotation == 2;
        const double maxW = upright ? mMaxDriverWidth : mMaxDriverHeight;
        const double maxH = upright ? mMaxDriverHeight : mMaxDriverWidth;
        if (r.width > maxW || r.height > maxH) return false;
    }
    if (s.BitDepth == 16) {
        const bool supported = feeder ? false
                               : film ? (m16bitSupported == 2 || m16bitSupported == 3)
                                      : ((m16bitSupported == 1 || m16bitSupported == 3) && mCurPixelType == TWPT_RGB);
        if (!supported) return false;
    }
    if (areaJob) {
        if (mMaxScanSize > 0) {
            const double bitsPerPixel = static_cast<double>(mCurBitDepth) * mSamplesPerPixel;
            const double line =
                bitsPerPixel == 1 ? std::trunc(std::trunc(r.width + 7) / 8) : bitsPerPixel / 8 * std::trunc(r.width);
            if (line * r.height / 1073741824.0 > mMaxScanSize) return false;
        } else if (s.BitDepth == 16) {
            const double length = s.Rotation == 0 || s.Rotation == 2 ? r.width : r.height;
            if (length > mMaxDriverWidth16) return false;
        }
    }
    return true;
}
