// The one source of the three copies of the scan-request codec (see scan_info.h).
#include <algorithm>
#include <cstring>
#include <new>

#include "scan_module/session/scan_info.h"

using namespace scaninfo;

// Compares the records byte for byte, so bytes behind the path's terminator and any padding count
// too. Equality therefore depends on both records having been filled or zeroed as a whole.
bool CMProfileLocation::operator==(const CMProfileLocation& o) const {
    return std::memcmp(this, &o, sizeof *this) == 0;
}

namespace {

// Picked at compile time as the template argument of the writers and readers below. ScanModule
// carries every key; the other two subtract the keys in their own omission lists.
enum class Codec { ScanModule, DataSource, UserInterface };

template <std::size_t N>
bool listed(const std::array<std::string_view, N>& keys, std::string_view key) {
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

template <Codec C>
bool carriesCropKey(std::string_view key) {
    if constexpr (C == Codec::DataSource) return !listed(kDataSourceOmitsCrop, key);
    if constexpr (C == Codec::UserInterface) return !listed(kUserInterfaceOmitsCrop, key);
    return true;
}

template <Codec C>
bool carriesScanInfoKey(std::string_view key) {
    if constexpr (C == Codec::DataSource) return !listed(kDataSourceOmitsScanInfo, key);
    if constexpr (C == Codec::UserInterface) return !listed(kUserInterfaceOmitsScanInfo, key);
    return true;
}

// The data source reads every key; only the user interface's reader leaves keys out.
template <Codec C>
bool readsCropKey(std::string_view key) {
    return C != Codec::UserInterface || carriesCropKey<C>(key);
}

template <Codec C>
bool readsScanInfoKey(std::string_view key) {
    return C != Codec::UserInterface || carriesScanInfoKey<C>(key);
}

// ---- value kinds ----

void putInt(const cf::Dictionary& d, const char* key, std::int32_t v) { d.set(key, cf::Value(v)); }
void putDouble(const cf::Dictionary& d, const char* key, double v) { d.set(key, cf::Value(v)); }
// The stored kind is Real although the field is an integer. A double holds every 32-bit integer
// exactly, so getInt returns the same number: -12.0 reads as -12.
void putIntAsDouble(const cf::Dictionary& d, const char* key, std::int32_t v) {
    d.set(key, cf::Value(static_cast<double>(v)));
}
void putLong(const cf::Dictionary& d, const char* key, std::int64_t v) {
    d.set(key, cf::Value(static_cast<long long>(v)));
}
// Stores the address with the size of the slot it names, not the slot's contents. getPointer
// relies on that size before it returns the address, so it has to be the true one.
void putPointer(const cf::Dictionary& d, const char* key, void* address, std::size_t size) {
    d.set(key, cf::Value::pointer(address, size));
}

// An absent key and a value that is not a number both give the fallback. Integer and Real are both
// accepted, so one reader handles keys from putInt and from putIntAsDouble.
std::int32_t getInt(const cf::Dictionary& d, const char* key, std::int32_t fallback = 0) {
    const cf::Value v = d.get(key);
    return v.isNumber() ? static_cast<std::int32_t>(v.intValue()) : fallback;
}
std::int64_t getLong(const cf::Dictionary& d, const char* key) {
    const cf::Value v = d.get(key);
    return v.isNumber() ? v.intValue() : 0;
}
double getDouble(const cf::Dictionary& d, const char* key, double fallback = 0) {
    const cf::Value v = d.get(key);
    return v.isNumber() ? v.realValue() : fallback;
}
// An address is taken only when the block behind it is large enough for the reply.
void* getPointer(const cf::Dictionary& d, const char* key, std::size_t needed) {
    const cf::Value v = d.get(key);  // the record lives in the value
    const cf::PointerRef* p = v.pointer();
    return p && p->size >= needed ? p->address : nullptr;
}

// Copies at most `size` bytes of a data value and zeroes the rest of the field.
void getBytes(const cf::Dictionary& d, const char* key, void* field, std::size_t size) {
    // Clearing first covers both cases below: no data value leaves the whole field 0, and a short
    // one leaves its tail 0.
    std::memset(field, 0, size);
    const cf::Value v = d.get(key);
    const cf::Bytes* data = v.data();
    if (data) std::memcpy(field, data->data(), std::min(size, data->size()));
}

void getProfile(const cf::Dictionary& d, const char* key, CMProfileLocation& location) {
    getBytes(d, key, &location, sizeof location);
    // Done after the copy and whatever locType says. A block that fills the record loses its last
    // path byte here, and string functions on path stop inside the record.
    location.u.path[sizeof location.u.path - 1] = '\0';
}

// ---- writers ----

cf::Dictionary rectDictionary(const ScanRect& r) {
    cf::Dictionary d;
    putDouble(d, kX, r.x);
    putDouble(d, kY, r.y);
    putDouble(d, kWidth, r.width);
    putDouble(d, kHeight, r.height);
    return d;
}

// Builds one crop's dictionary, mostly through helpers that ask carriesCropKey first. The crop
// shape and the scale go in without that question, so naming them in an omission list would change
// nothing. Fields with no line below, such as FaceDetectNumber, do not travel.
template <Codec C>
cf::Dictionary cropDictionary(const CropSetting& c) {
    cf::Dictionary d;
    auto putI = [&](const char* key, std::int32_t v) {
        if (carriesCropKey<C>(key)) putInt(d, key, v);
    };
    // Keys put through this helper are stored as Real, those through putI as Integer. Moving a key
    // between them changes the stored kind, which the readers below would not notice.
    auto putID = [&](const char* key, std::int32_t v) {
        if (carriesCropKey<C>(key)) putIntAsDouble(d, key, v);
    };
    auto putR = [&](const char* key, const ScanRect& r) {
        if (carriesCropKey<C>(key)) d.set(key, CreateDictionary_ScanRect(r));
    };
    auto putP = [&](const char* key, void* address, std::size_t size) {
        if (carriesCropKey<C>(key)) putPointer(d, key, address, size);
    };
    putI(kAutoTone, c.AutoTone);
    putI(kUnsharpMask, c.UnsharpMask);
    putI(kDescreen, c.Descreen);
    putI(kReduceDust, c.ReduceDust);
    putI(kFadingCorrect, c.FadingCorrect);
    putI(kGrainCorrect, c.GrainCorrect);
    putI(kBacklightCorrect, c.BacklightCorrect);
    putI(kThreshold, c.Threshold);
    putI(kUserGamma, c.UserGamma);
    putI(kResolution, c.Resolution);
    putI(kRangeMode, c.RangeMode);
    putR(kScanRect, c.ScanRect);
    d.set(kCropShape, CreateDictionary_CropShape(c.CropShape));
    putI(kSetDataRetain, c.SetDataRetain);
    putI(kUseDataRetain, c.UseDataRetain);
    putDouble(d, kScale, c.Scale);
    putID(kRotation, c.Rotation);
    putID(kMirror, c.Mirror);
    putID(kRuZE, c.RuZE);
    putID(kIRScan, c.IRScan);
    putID(kHSLCyanRed, c.HSLCyanRed);
    putID(kHSLMagentaGreen, c.HSLMagentaGreen);
    putID(kHSLYellowBlue, c.HSLYellowBlue);
    putID(kHSLSaturation, c.HSLSaturation);
    putID(kmeRatio, c.meRatio);
    putR(kAGRect, c.AGRect);
    putID(kSIRScan, c.SIRScan);
    // sizeof does not evaluate its operand, so a null pointer is fine here. The key is then still
    // written, with a null address and the size of the slot type.
    putP(kDATA_WIDTH, c.DATA_WIDTH, sizeof *c.DATA_WIDTH);
    putP(kDATA_HEIGHT, c.DATA_HEIGHT, sizeof *c.DATA_HEIGHT);
    putP(kDATA_P, c.DATA_P, sizeof *c.DATA_P);
    putP(kDATA_H, c.DATA_H, sizeof *c.DATA_H);
    putI(kBACKPAPERMIRROR, c.BACKPAPERMIRROR);
    putI(kBACKPAPERROTATION, c.BACKPAPERROTATION);
    putI(kIMAGEDOCUMENTTYPE, c.IMAGEDOCUMENTTYPE);
    putI(kUISettingDocument, c.UISettingDocument);
    putR(kTRIMRECT, c.TRIMRECT);
    putI(kCOMPRESSION, c.COMPRESSION);
    putI(kAUTOFINE, c.AUTOFINE);
    putI(kAUTOFINEPHOTO, c.AUTOFINEPHOTO);
    putI(kAUTOFINEDOCUMENT, c.AUTOFINEDOCUMENT);
    putI(kFREESIZE, c.FREESIZE);
    putI(kALMBasicDestination, c.ALMBasicDestination);
    putI(kALMBrightnessContrast, c.ALMBrightnessContrast);
    putI(kALMHistogram, c.ALMHistogram);
    putI(kALMToneCurve, c.ALMToneCurve);
    if (carriesCropKey<C>(kALMDataSize)) putLong(d, kALMDataSize, c.ALMDataSize);
    return d;
}

// Writes the request level and nests the settings and crops in it. Running out of memory inside
// gives a null dictionary instead of an exception, so a caller has to test the result.
template <Codec C>
cf::Dictionary scanInfoDictionary(const ScanInfo& s) {
    try {
        cf::Dictionary d;
        auto putI = [&](const char* key, std::int32_t v) {
            if (carriesScanInfoKey<C>(key)) putInt(d, key, v);
        };
        d.set(kScanSetting, CreateDictionary_ScanSetting(s.Setting));
        putI(kOnePass, s.OnePass);
        putI(kInputSource, s.InputSource);
        putI(kRotation, s.Rotation);
        putI(kINVERT_ADF, s.InvertADF);
        // target_num goes under kTargetCrop, while the field called targetCrop goes under
        // ktargetCrop below. The constants differ only in the case of one letter, and swapping
        // them would compile.
        putI(kTargetCrop, s.target_num);
        putI(kBitDepth, s.BitDepth);
        putI(kCopyGamma, s.CopyGamma);
        putI(kFilmDetectArea, s.FilmDetectArea);
        putI(ktargetCrop, s.targetCrop);
        putI(kSilentMode, s.Silent);
        putI(kCalibration, s.Calibration);
        putI(kHighQuality, s.HighQuality);
        putI(kIMAGEDOCUMENTTYPE, s.ImageDocumentType);
        putI(kPULLPUSH, s.PullPush);
        putI(kORDERREJECTION, s.OrderRejection);
        putI(kHIGHSPEED, s.HighSpeedScan);
        putI(kINPUTDOCUMENTSIZE, s.InputDocumentSize);
        putI(kICA, s.ICA);
        putI(kICAOverView, s.ICAOverView);
        putI(kFAInputSourceADF, s.FAInputSourceADF);
        putI(kRefSumMode, s.RefSumMode);
        putI(kBAF, s.BAF);
        putI(kRawJpeg, s.RawJpeg);
        putI(kMultiPDF, s.MultiPDF);
        putI(kUsbNetwork, s.UsbNetwork);
        putI(kMfpSfs, s.MfpSfs);
        putI(kFAADFRotation, s.FAADFRotation);
        putI(kALMViewScannedImages, s.ALMViewScannedImages);
        putI(kALMFilmDetectType1P1, s.ALMFilmDetectType1P1);
        putI(kScan1st, s.Scan1st);
        putI(kLastError, s.LastError);
        putI(kADFPrefetch, s.ADFPrefetch);
        putI(kAutoHV, s.AutoHV);
        cf::Array crops;
        // crop_num is the caller's number and indexes a fixed array, so it is brought into 0 to 61
        // first: -5 writes no crops and 200 writes 61.
        const int count = std::clamp(s.crop_num, 0, kScanInfoMaxCrops);
        // An empty slot is written as a default crop, not skipped, so entry i of the array stays
        // crop i.
        for (int i = 0; i < count; ++i)
            crops.push_back(cropDictionary<C>(s.CropItem[i] ? *s.CropItem[i] : CropSetting{}));
        // crop_num has no key of its own: the reader derives it from the length of this array,
        // which is set even when empty.
        d.set(kCropItem, crops);
        return d;
    } catch (const std::bad_alloc&) {
        return cf::Dictionary::null();
    }
}

// ---- readers ----

void readRect(const cf::Value& value, ScanRect& r) {
    // Resetting before the test means a value that is no dictionary gives a default rectangle
    // instead of leaving the previous one in place.
    r = ScanRect{};
    const cf::Dictionary d = value.dictionary();
    if (!d) return;
    r.x = getDouble(d, kX);
    r.y = getDouble(d, kY);
    r.width = getDouble(d, kWidth);
    r.height = getDouble(d, kHeight);
}

// Reads one crop on its own and leaves open what needs the request: a rotation or meRatio of 0 and
// a document type of -1 stay until readScanInfo's last loop settles them.
template <Codec C>
void readCrop(const cf::Value& value, CropSetting& c) {
    // Has to come first: getI falls back to the field's present value, so this reset supplies the
    // result for keys that are absent or not a number.
    c = CropSetting{};
    const cf::Dictionary d = value.dictionary();
    // -1 marks a document type that was not given, so that readScanInfo can tell it from a given
    // 0. The user interface's reader has no such fallback and starts from 0.
    c.IMAGEDOCUMENTTYPE = C == Codec::UserInterface ? 0 : -1;
    if (!d) {
        c.AGRect = c.ScanRect;
        return;
    }
    auto getI = [&](const char* key, std::int32_t& field) {
        if (readsCropKey<C>(key)) field = getInt(d, key, field);
    };
    getI(kAutoTone, c.AutoTone);
    getI(kUnsharpMask, c.UnsharpMask);
    getI(kDescreen, c.Descreen);
    getI(kReduceDust, c.ReduceDust);
    getI(kFadingCorrect, c.FadingCorrect);
    getI(kGrainCorrect, c.GrainCorrect);
    getI(kBacklightCorrect, c.BacklightCorrect);
    getI(kThreshold, c.Threshold);
    getI(kUserGamma, c.UserGamma);
    getI(kResolution, c.Resolution);
    getI(kRangeMode, c.RangeMode);
    // Rectangles, shape, scale and reply addresses are read without asking readsCropKey, so both
    // readers take them whenever the dictionary has them.
    readRect(d.get(kScanRect), c.ScanRect);
    GetDictionary_CropShape(d.get(kCropShape), c.CropShape);
    getI(kSetDataRetain, c.SetDataRetain);
    getI(kUseDataRetain, c.UseDataRetain);
    c.Scale = getDouble(d, kScale);
    getI(kRotation, c.Rotation);
    getI(kMirror, c.Mirror);
    getI(kRuZE, c.RuZE);
    getI(kIRScan, c.IRScan);
    getI(kHSLCyanRed, c.HSLCyanRed);
    getI(kHSLMagentaGreen, c.HSLMagentaGreen);
    getI(kHSLYellowBlue, c.HSLYellowBlue);
    getI(kHSLSaturation, c.HSLSaturation);
    getI(kmeRatio, c.meRatio);
    // ScanRect has to be read already, since it stands in for an absent AGRect. Even a partial
    // dictionary counts as present: x 9 alone gives 9, 0, 0, 0.
    if (d.get(kAGRect).dictionary())
        readRect(d.get(kAGRect), c.AGRect);
    else
        c.AGRect = c.ScanRect;
    getI(kSIRScan, c.SIRScan);
    c.DATA_WIDTH = static_cast<std::int32_t*>(getPointer(d, kDATA_WIDTH, sizeof *c.DATA_WIDTH));
    c.DATA_HEIGHT = static_cast<std::int32_t*>(getPointer(d, kDATA_HEIGHT, sizeof *c.DATA_HEIGHT));
    c.DATA_P = static_cast<void**>(getPointer(d, kDATA_P, sizeof *c.DATA_P));
    c.DATA_H = static_cast<void**>(getPointer(d, kDATA_H, sizeof *c.DATA_H));
    getI(kBACKPAPERMIRROR, c.BACKPAPERMIRROR);
    getI(kBACKPAPERROTATION, c.BACKPAPERROTATION);
    getI(kIMAGEDOCUMENTTYPE, c.IMAGEDOCUMENTTYPE);
    getI(kUISettingDocument, c.UISettingDocument);
    readRect(d.get(kTRIMRECT), c.TRIMRECT);
    getI(kCOMPRESSION, c.COMPRESSION);
    getI(kAUTOFINE, c.AUTOFINE);
    getI(kAUTOFINEPHOTO, c.AUTOFINEPHOTO);
    getI(kAUTOFINEDOCUMENT, c.AUTOFINEDOCUMENT);
    getI(kFREESIZE, c.FREESIZE);
    getI(kALMBasicDestination, c.ALMBasicDestination);
    getI(kALMBrightnessContrast, c.ALMBrightnessContrast);
    getI(kALMHistogram, c.ALMHistogram);
    getI(kALMToneCurve, c.ALMToneCurve);
    if (readsCropKey<C>(kALMDataSize)) c.ALMDataSize = getLong(d, kALMDataSize);
}

// Works in an order the fallbacks rely on: reset, single fields, input source, crops, then a last
// pass over the crops. Returns 0, also for an empty request, and -1 when a crop record cannot be
// allocated.
template <Codec C>
std::int32_t readScanInfo(const cf::Dictionary& d, ScanInfo& s) {
    // Also lets go of the crop records the target held before, so slots past the new crop_num end
    // up empty.
    s = ScanInfo{};
    const cf::Dictionary dic = d ? d : cf::Dictionary();
    GetDictionary_ScanSetting(dic.get(kScanSetting), s.Setting);
    auto getI = [&](const char* key, std::int32_t& field, std::int32_t fallback = 0) {
        if (readsScanInfoKey<C>(key)) field = getInt(dic, key, fallback);
    };
    getI(kOnePass, s.OnePass);
    getI(kInputSource, s.InputSource);
    getI(kRotation, s.Rotation);
    getI(kINVERT_ADF, s.InvertADF);
    getI(kTargetCrop, s.target_num);
    getI(kBitDepth, s.BitDepth);
    getI(kCopyGamma, s.CopyGamma);
    getI(kFilmDetectArea, s.FilmDetectArea);
    getI(ktargetCrop, s.targetCrop);
    getI(kSilentMode, s.Silent);
    getI(kCalibration, s.Calibration);
    getI(kHighQuality, s.HighQuality);
    getI(kIMAGEDOCUMENTTYPE, s.ImageDocumentType);
    getI(kPULLPUSH, s.PullPush);
    getI(kORDERREJECTION, s.OrderRejection);
    getI(kHIGHSPEED, s.HighSpeedScan);
    getI(kINPUTDOCUMENTSIZE, s.InputDocumentSize);
    getI(kICA, s.ICA);
    getI(kICAOverView, s.ICAOverView);
    getI(kFAInputSourceADF, s.FAInputSourceADF, 1);
    getI(kRefSumMode, s.RefSumMode);
    getI(kBAF, s.BAF);
    getI(kRawJpeg, s.RawJpeg);
    getI(kMultiPDF, s.MultiPDF);
    getI(kUsbNetwork, s.UsbNetwork);
    getI(kMfpSfs, s.MfpSfs);
    // The fallback is the rotation read further up, so kRotation has to stay ahead of this line. A
    // reader that omits this key skips the fallback too and leaves the field at its default.
    getI(kFAADFRotation, s.FAADFRotation, s.Rotation);
    getI(kALMViewScannedImages, s.ALMViewScannedImages);
    getI(kALMFilmDetectType1P1, s.ALMFilmDetectType1P1);
    getI(kScan1st, s.Scan1st);
    getI(kLastError, s.LastError);
    getI(kADFPrefetch, s.ADFPrefetch);
    getI(kAutoHV, s.AutoHV);
    // Folds input source 5 into 3 and 6 into 4. The writers do not undo this, so the first number
    // is lost once a record has passed through this reader.
    if constexpr (C == Codec::UserInterface) {
        if (s.InputSource == kSMSourceFilmNegative2)
            s.InputSource = kSMSourceFilmNegative;
        else if (s.InputSource == kSMSourceFilmPositive2)
            s.InputSource = kSMSourceFilmPositive;
    }

    // A request never holds more than 61 crops: further entries are not read.
    const cf::Array crops = dic.get(kCropItem).array();
    // The minimum is taken in std::size_t, before the cast, so even a huge array cannot overflow
    // the int: 62 entries give 61.
    const int count = crops ? static_cast<int>(std::min<std::size_t>(crops.size(), kScanInfoMaxCrops)) : 0;
    for (int i = 0; i < count; ++i) {
        try {
            s.CropItem[i] = std::make_shared<CropSetting>();
        } catch (const std::bad_alloc&) {
            // The caller is left with a partial request: crop_num counts the records made so far,
            // and the loop below has not run on them.
            return -1;
        }
        // Raised only once the slot is filled, so slots below crop_num hold a record at every
        // moment.
        s.crop_num = i + 1;
        readCrop<C>(crops.at(static_cast<std::size_t>(i)), *s.CropItem[i]);
    }
    for (int i = 0; i < s.crop_num; ++i) {
        CropSetting& c = *s.CropItem[i];
        // 0 counts as not given: in a request with rotation 2, a crop with 1 keeps 1 and a crop
        // with 0 becomes 2.
        if (s.Rotation != 0 && c.Rotation == 0) c.Rotation = s.Rotation;
        if (c.meRatio == 0) c.meRatio = 100;
        if (C != Codec::UserInterface && c.IMAGEDOCUMENTTYPE == -1) c.IMAGEDOCUMENTTYPE = s.ImageDocumentType;
    }
    return 0;
}

}  // namespace

// ---- the named copies ----

cf::Dictionary CreateDictionary_ScanInfo(const ScanInfo& info) { return scanInfoDictionary<Codec::ScanModule>(info); }
// What this writes can be read by GetDictionary_ScanInfo; the keys left out then take that
// reader's fallbacks.
cf::Dictionary TWAIN_CreateDictionary_ScanInfo(const ScanInfo& info) {
    return scanInfoDictionary<Codec::DataSource>(info);
}
cf::Dictionary UIM_CreateDictionary_ScanInfo(const ScanInfo& info) {
    return scanInfoDictionary<Codec::UserInterface>(info);
}

cf::Dictionary CreateDictionary_CropSetting(const CropSetting& crop) { return cropDictionary<Codec::ScanModule>(crop); }
cf::Dictionary TWAIN_CreateDictionary_CropSetting(const CropSetting& crop) {
    return cropDictionary<Codec::DataSource>(crop);
}
cf::Dictionary UIM_CreateDictionary_CropSetting(const CropSetting& crop) {
    return cropDictionary<Codec::UserInterface>(crop);
}

std::int32_t GetDictionary_ScanInfo(const cf::Dictionary& dictionary, ScanInfo& info) {
    return readScanInfo<Codec::ScanModule>(dictionary, info);
}
std::int32_t UIM_GetDictionary_ScanInfo(const cf::Dictionary& dictionary, ScanInfo& info) {
    return readScanInfo<Codec::UserInterface>(dictionary, info);
}

// A crop read alone skips the request's last pass, so an absent document type stays -1 and a
// meRatio of 0 is not turned into 100.
void GetDictionary_CropSetting(const cf::Value& dictionary, CropSetting& crop) {
    readCrop<Codec::ScanModule>(dictionary, crop);
}
void UIM_GetDictionary_CropSetting(const cf::Value& dictionary, CropSetting& crop) {
    readCrop<Codec::UserInterface>(dictionary, crop);
}

// ---- members shared by every copy ----

cf::Dictionary CreateDictionary_ScanRect_Inch(const ScanRect& rect) { return rectDictionary(rect); }
cf::Dictionary CreateDictionary_ScanRect(const ScanRect& rect) { return rectDictionary(rect); }

// The profile records go in as raw memory, whole and with their tails, so the layout of
// CMProfileLocation is part of what writer and reader have to agree on.
cf::Dictionary CreateDictionary_ColorSyncSetting(const ColorSyncSetting& setting) {
    cf::Dictionary d;
    putInt(d, kMonitor, setting.monitor);
    d.set(kSourceCMProfile, cf::Value::data(&setting.SourceProfile, sizeof setting.SourceProfile));
    d.set(kTargetCMProfile, cf::Value::data(&setting.TargetProfile, sizeof setting.TargetProfile));
    return d;
}

cf::Dictionary CreateDictionary_CropShape(const CropShape& shape) {
    cf::Dictionary d;
    putInt(d, kFormat, shape.Format);
    d.set(kShape, cf::Value::data(shape.Shape, sizeof shape.Shape));
    return d;
}

cf::Dictionary CreateDictionary_ScanSetting(const ScanSetting& s) {
    cf::Dictionary d;
    putInt(d, kNeedScan, s.NeedScan);
    putDouble(d, kMonitorGamma, s.MonitorGamma);
    putInt(d, kImageSource, s.ImageSource);
    putInt(d, kThreshold, s.Threshold);
    putInt(d, kColorMode, s.ColorMode);
    putInt(d, kColorSetting, s.ColorSetting);
    // The reader makes the same test on ColorSetting, so the two conditions have to change
    // together.
    if (s.ColorSetting == 1) d.set(kProfile, CreateDictionary_ColorSyncSetting(s.ColorSync));
    d.set(kScanRect, CreateDictionary_ScanRect_Inch(s.ScanRect));
    putInt(d, kWindowWidth, s.WindowWidth);
    putInt(d, kWindowHeight, s.WindowHeight);
    putInt(d, kUiLess, s.UiLessScan);
    putInt(d, kNoCloseUI, s.NoCloseUI);
    d.set(kTemporaryPath, cf::Value(s.temporaryPath));
    return d;
}

cf::Dictionary CreateDictionary_UserGamma(const UserGamma& g) {
    try {
        cf::Dictionary d;
        putInt(d, kSize, g.Size);
        putInt(d, kUserGammaNumber, g.UserGammaNumber);
        d.set(kRed, cf::Value::data(g.Red, sizeof g.Red));
        d.set(kGreen, cf::Value::data(g.Green, sizeof g.Green));
        d.set(kBlue, cf::Value::data(g.Blue, sizeof g.Blue));
        return d;
    } catch (const std::bad_alloc&) {
        return cf::Dictionary::null();
    }
}

void GetDictionary_ScanRect_Inch(const cf::Value& dictionary, ScanRect& rect) { readRect(dictionary, rect); }
void GetDictionary_ScanRect(const cf::Value& dictionary, ScanRect& rect) { readRect(dictionary, rect); }

void GetDictionary_ColorSyncSetting(const cf::Value& dictionary, ColorSyncSetting& setting) {
    setting = ColorSyncSetting{};
    const cf::Dictionary d = dictionary.dictionary();
    if (!d) return;
    setting.monitor = getInt(d, kMonitor);
    // The blocks come from outside: at most a whole record, and the path always ends.
    getProfile(d, kSourceCMProfile, setting.SourceProfile);
    getProfile(d, kTargetCMProfile, setting.TargetProfile);
}

void GetDictionary_CropShape(const cf::Value& dictionary, CropShape& shape) {
    shape = CropShape{};
    const cf::Dictionary d = dictionary.dictionary();
    if (!d) return;
    shape.Format = getInt(d, kFormat);
    const cf::Value v = d.get(kShape);
    const cf::Bytes* data = v.data();
    // Unlike the profile and tone blocks, a shape of the wrong length is refused altogether: 31 or
    // 33 bytes leave the default from the reset, while Format is kept.
    if (data && data->size() == kCropShapeBytes) std::memcpy(shape.Shape, data->data(), kCropShapeBytes);
}

void GetDictionary_ScanSetting(const cf::Value& dictionary, ScanSetting& s) {
    s = ScanSetting{};
    const cf::Dictionary d = dictionary.dictionary();
    if (!d) return;
    s.NeedScan = getInt(d, kNeedScan);
    s.MonitorGamma = getDouble(d, kMonitorGamma);
    s.ImageSource = getInt(d, kImageSource);
    s.Threshold = getInt(d, kThreshold);
    s.ColorMode = getInt(d, kColorMode);
    s.ColorSetting = getInt(d, kColorSetting);
    // ColorSetting has to be read before this. A profile dictionary sent along with another
    // setting is ignored, and ColorSync keeps its defaults.
    if (s.ColorSetting == 1) GetDictionary_ColorSyncSetting(d.get(kProfile), s.ColorSync);
    GetDictionary_ScanRect_Inch(d.get(kScanRect), s.ScanRect);
    s.WindowWidth = getInt(d, kWindowWidth);
    s.WindowHeight = getInt(d, kWindowHeight);
    s.UiLessScan = getInt(d, kUiLess);
    s.NoCloseUI = getInt(d, kNoCloseUI);
    s.temporaryPath = d.get(kTemporaryPath).stringValue();
}

// Has no reset at the top, unlike the other readers; an empty dictionary stands in for a null one,
// so the five fields are still overwritten, with 0 when nothing is found.
void GetDictionary_UserGamma(const cf::Value& dictionary, UserGamma& g) {
    const cf::Dictionary d = dictionary.dictionary() ? dictionary.dictionary() : cf::Dictionary();
    g.Size = getInt(d, kSize);
    g.UserGammaNumber = getInt(d, kUserGammaNumber);
    // A short table is copied as far as it goes; the rest of the entries are 0.
    getBytes(d, kRed, g.Red, sizeof g.Red);
    getBytes(d, kGreen, g.Green, sizeof g.Green);
    getBytes(d, kBlue, g.Blue, sizeof g.Blue);
}

// Takes the owner by reference and leaves it null, so a second call does nothing. Crops are
// shared, and a copy of the record made earlier keeps them alive.
void Free_ScanInfo(std::unique_ptr<ScanInfo>& info) {
    if (!info) return;
    for (auto& crop : info->CropItem) crop.reset();
    info.reset();
}
