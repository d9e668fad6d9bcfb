// The scan request: the ScanInfo record with its ScanSetting and up to 61 CropSetting records, and
// the codec between the record and its dictionary form, which is what travels between the user
// interface, the data source and the scan module.
//
// One source builds the three copies of the codec under separate names, so that the copies linked
// into different images of one process never stand in for each other:
//   scan module     CreateDictionary_ScanInfo / GetDictionary_ScanInfo (every key)
//   data source     TWAIN_CreateDictionary_ScanInfo (leaves out kDataSourceOmits*), reads with the
//                   scan module's reader
//   user interface  UIM_CreateDictionary_ScanInfo / UIM_GetDictionary_ScanInfo (both leave out
//                   kUserInterfaceOmits*; the reader maps input source 5 to 3 and 6 to 4)
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/cf/value.h"
#include "scan_module/session/sm_codes.h"
#include "scan_module/session/sm_keys.h"

// A colour profile's location: a 16-bit location type and the location union, whose largest
// member is a 1024-byte path. Travels as a 1032-byte block.
struct CMProfileLocation {
    // Two bytes here, six of padding and 1024 of union make the 1032 bytes that travel. Since the
    // union needs no alignment beyond one byte, it would start at offset 2 without the explicit
    // padding, and the block would shrink to 1026 bytes.
    std::int16_t locType = 0;
    std::uint8_t padding[6] = {};
    // Both members view the same 1024 bytes, and the empty initialiser clears them through the
    // first one. The comparison below is declared rather than defaulted because a union has no
    // comparison of its own, which would leave a defaulted one deleted.
    union {
        char path[1024];
        std::uint8_t bytes[1024];
    } u = {};
    bool operator==(const CMProfileLocation& o) const;
};
// Stops the build if a field change alters the size of the block, which both ends of the transfer
// must agree on.
static_assert(sizeof(CMProfileLocation) == 1032);

// Sizes the CropItem array, so any index or count taken from outside has to be checked against it
// first.
inline constexpr int kScanInfoMaxCrops = 61;
inline constexpr std::size_t kCropShapeBytes = 32;
// One entry for each value of a 16-bit sample, so a sample can index a table directly. A table is
// 65536 * 2 = 131072 bytes.
inline constexpr std::size_t kUserGammaEntries = 65536;
inline constexpr std::size_t kUserGammaTableBytes = kUserGammaEntries * 2;

// Keys of the dictionary form.
namespace scaninfo {
using deviceinfo::kX;
using deviceinfo::kY;
// Key spellings are part of the exchange format: writer and reader must use the same constant, and
// case counts, as the mix of "width", "Monitor" and "TRIMRECT" shows. Keys shared with the device
// information are taken over by using-declarations, so that they cannot drift apart.
inline constexpr char kWidth[] = "width";
inline constexpr char kHeight[] = "height";
inline constexpr char kMonitor[] = "Monitor";
// The fields behind these two keys are named SourceProfile and TargetProfile, without the CM.
inline constexpr char kSourceCMProfile[] = "SourceCMProfile";
inline constexpr char kTargetCMProfile[] = "TargetCMProfile";
inline constexpr char kFormat[] = "Format";
inline constexpr char kShape[] = "Shape";
// ScanSetting
inline constexpr char kScanSetting[] = "ScanSetting";
inline constexpr char kNeedScan[] = "NeedScan";
inline constexpr char kMonitorGamma[] = "MonitorGamma";
inline constexpr char kImageSource[] = "ImageSource";
// CropSetting has a Threshold field too, and its own group below lists no second key. The same
// goes for ScanRect. The records are nested dictionaries, so equal keys do not collide.
inline constexpr char kThreshold[] = "Threshold";
inline constexpr char kColorMode[] = "ColorMode";
inline constexpr char kColorSetting[] = "ColorSetting";
inline constexpr char kProfile[] = "Profile";
inline constexpr char kScanRect[] = "ScanRect";
inline constexpr char kWindowWidth[] = "WindowWidth";
inline constexpr char kWindowHeight[] = "WindowHeight";
// Belongs to the field UiLessScan; key and field names differ here.
inline constexpr char kUiLess[] = "UiLess";
using deviceinfo::kNoCloseUI;
using deviceinfo::kTemporaryPath;
// CropSetting
inline constexpr char kAutoTone[] = "AutoTone";
inline constexpr char kUnsharpMask[] = "UnsharpMask";
inline constexpr char kDescreen[] = "Descreen";
inline constexpr char kReduceDust[] = "ReduceDust";
inline constexpr char kFadingCorrect[] = "FadingCorrect";
inline constexpr char kGrainCorrect[] = "GrainCorrect";
inline constexpr char kBacklightCorrect[] = "BacklightCorrect";
inline constexpr char kUserGamma[] = "UserGamma";
inline constexpr char kResolution[] = "Resolution";
inline constexpr char kRangeMode[] = "RangeMode";
inline constexpr char kCropShape[] = "CropShape";
inline constexpr char kSetDataRetain[] = "SetDataRetain";
inline constexpr char kUseDataRetain[] = "UseDataRetain";
inline constexpr char kScale[] = "Scale";
// Named in the crop group, while ScanInfo also has a Rotation field at its own level.
inline constexpr char kRotation[] = "Rotation";
inline constexpr char kMirror[] = "Mirror";
inline constexpr char kRuZE[] = "RuZE";
inline constexpr char kIRScan[] = "IRScan";
inline constexpr char kHSLCyanRed[] = "HSLCyanRed";
inline constexpr char kHSLMagentaGreen[] = "HSLMagentaGreen";
inline constexpr char kHSLYellowBlue[] = "HSLYellowBlue";
inline constexpr char kHSLSaturation[] = "HSLSaturation";
inline constexpr char kmeRatio[] = "meRatio";
inline constexpr char kAGRect[] = "AGRect";
inline constexpr char kSIRScan[] = "SIRScan";
// This key and the next three stand for pointers into the sender's memory, which mean nothing in
// another process. They are among the keys the data source's writer leaves out.
inline constexpr char kDATA_WIDTH[] = "DATA_WIDTH";
inline constexpr char kDATA_HEIGHT[] = "DATA_HEIGHT";
inline constexpr char kDATA_P[] = "DATA_P";
inline constexpr char kDATA_H[] = "DATA_H";
inline constexpr char kBACKPAPERMIRROR[] = "BACKPAPERMIRROR";
inline constexpr char kBACKPAPERROTATION[] = "BACKPAPERROTATION";
inline constexpr char kIMAGEDOCUMENTTYPE[] = "IMAGEDOCUMENTTYPE";
inline constexpr char kUISettingDocument[] = "UISettingDocument";
inline constexpr char kTRIMRECT[] = "TRIMRECT";
inline constexpr char kCOMPRESSION[] = "COMPRESSION";
inline constexpr char kAUTOFINE[] = "AUTOFINE";
inline constexpr char kAUTOFINEPHOTO[] = "AUTOFINEPHOTO";
inline constexpr char kAUTOFINEDOCUMENT[] = "AUTOFINEDOCUMENT";
inline constexpr char kFREESIZE[] = "FREESIZE";
inline constexpr char kALMBasicDestination[] = "ALMBasicDestination";
inline constexpr char kALMBrightnessContrast[] = "ALMBrightnessContrast";
inline constexpr char kALMHistogram[] = "ALMHistogram";
inline constexpr char kALMToneCurve[] = "ALMToneCurve";
inline constexpr char kALMDataSize[] = "ALMDataSize";
// ScanInfo
inline constexpr char kOnePass[] = "OnePass";
using deviceinfo::kInputSource;
inline constexpr char kINVERT_ADF[] = "INVERT_ADF";
// Differs from ktargetCrop below in the case of one letter, in the constant as well as in the
// string. Mixing them up compiles and puts the value of target_num into targetCrop or the other
// way round.
inline constexpr char kTargetCrop[] = "TargetCrop";  // target_num
inline constexpr char kCropItem[] = "CropItem";
inline constexpr char kBitDepth[] = "BitDepth";
inline constexpr char kCopyGamma[] = "CopyGamma";
inline constexpr char kFilmDetectArea[] = "FilmDetectArea";
inline constexpr char ktargetCrop[] = "targetCrop";  // targetCrop
// The field for this key is called Silent. Likewise INVERT_ADF belongs to InvertADF and PULLPUSH
// to PullPush.
inline constexpr char kSilentMode[] = "SilentMode";
inline constexpr char kCalibration[] = "Calibration";
inline constexpr char kHighQuality[] = "HighQuality";
inline constexpr char kPULLPUSH[] = "PULLPUSH";
inline constexpr char kORDERREJECTION[] = "ORDERREJECTION";
inline constexpr char kHIGHSPEED[] = "HIGHSPEED";
inline constexpr char kINPUTDOCUMENTSIZE[] = "INPUTDOCUMENTSIZE";
using sm::kICA;
inline constexpr char kICAOverView[] = "ICAOverView";
inline constexpr char kFAInputSourceADF[] = "FAInputSourceADF";
inline constexpr char kRefSumMode[] = "RefSumMode";
inline constexpr char kBAF[] = "BAF";
inline constexpr char kRawJpeg[] = "RawJpeg";
inline constexpr char kMultiPDF[] = "MultiPDF";
inline constexpr char kUsbNetwork[] = "UsbNetwork";
inline constexpr char kMfpSfs[] = "MfpSfs";
inline constexpr char kFAADFRotation[] = "FAADFRotation";
inline constexpr char kALMViewScannedImages[] = "ALMViewScannedImages";
inline constexpr char kALMFilmDetectType1P1[] = "ALMFilmDetectType1P1";
inline constexpr char kScan1st[] = "Scan1st";
inline constexpr char kLastError[] = "LastError";
inline constexpr char kADFPrefetch[] = "ADFPrefetch";
inline constexpr char kAutoHV[] = "AutoHV";
// UserGamma
inline constexpr char kSize[] = "Size";
inline constexpr char kUserGammaNumber[] = "UserGammaNumber";
inline constexpr char kRed[] = "Red";
inline constexpr char kGreen[] = "Green";
inline constexpr char kBlue[] = "Blue";

// What each copy of the codec leaves out.
inline constexpr std::array<std::string_view, 14> kDataSourceOmitsCrop = {kDATA_WIDTH,
                                                                          kDATA_HEIGHT,
                                                                          kDATA_P,
                                                                          kDATA_H,
                                                                          kIMAGEDOCUMENTTYPE,
                                                                          kUISettingDocument,
                                                                          kBACKPAPERMIRROR,
                                                                          kBACKPAPERROTATION,
                                                                          kFREESIZE,
                                                                          kALMBasicDestination,
                                                                          kALMBrightnessContrast,
                                                                          kALMHistogram,
                                                                          kALMToneCurve,
                                                                          kALMDataSize};
// Compared with the user interface's list below, this one also drops RefSumMode and
// ALMViewScannedImages but lets FAADFRotation and AutoHV through. The array length must follow the
// entries: too small does not compile, too large leaves views that name no key.
inline constexpr std::array<std::string_view, 12> kDataSourceOmitsScanInfo = {kICA,
                                                                              kRefSumMode,
                                                                              kBAF,
                                                                              kRawJpeg,
                                                                              kMultiPDF,
                                                                              kUsbNetwork,
                                                                              kMfpSfs,
                                                                              kALMViewScannedImages,
                                                                              kALMFilmDetectType1P1,
                                                                              kScan1st,
                                                                              ktargetCrop,
                                                                              kLastError};
// Each of these is also in the data source's crop list. The DATA_ keys are not here, so reply
// slots do pass through the user interface's copy.
inline constexpr std::array<std::string_view, 6> kUserInterfaceOmitsCrop = {
    kBACKPAPERMIRROR, kBACKPAPERROTATION, kALMBrightnessContrast, kALMHistogram, kALMToneCurve, kALMDataSize};
// The entry is ktargetCrop, not kTargetCrop: target_num still travels and targetCrop does not.
inline constexpr std::array<std::string_view, 12> kUserInterfaceOmitsScanInfo = {
    kICA,     kBAF,        kRawJpeg,   kMultiPDF, kUsbNetwork, kMfpSfs, kFAADFRotation, kALMFilmDetectType1P1,
    kScan1st, ktargetCrop, kLastError, kAutoHV};
}  // namespace scaninfo

// The record does not say which unit it is in; that depends on the field holding it and on the
// codec function used. Equality compares the doubles exactly, so a value that has been through a
// unit conversion may no longer match.
struct ScanRect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    bool operator==(const ScanRect&) const = default;
};

// Holds two 1032-byte locations inline, which makes every ScanSetting, and so every ScanInfo, more
// than 2 KiB.
struct ColorSyncSetting {
    std::int32_t monitor = 0;
    CMProfileLocation SourceProfile;
    CMProfileLocation TargetProfile;
    bool operator==(const ColorSyncSetting&) const = default;
};

// The shape bytes are kept raw. Equality covers all 32 of them whatever Format says, so unused
// bytes should stay zero for two equal shapes to match.
struct CropShape {
    std::int32_t Format = 0;
    std::uint8_t Shape[kCropShapeBytes] = {};
    bool operator==(const CropShape&) const = default;
};

// The rectangle member is declared with a leading :: because it bears the name of its type, which
// it hides inside the struct.
struct ScanSetting {
    std::int32_t NeedScan = 0;
    double MonitorGamma = 0;
    std::int32_t ImageSource = 0;
    std::int32_t Threshold = 0;
    std::int32_t ColorMode = kSMColourBlackWhite;
    // With any other value the profiles set in ColorSync are lost in the dictionary form, so a
    // setting that holds them does not compare equal after a round trip.
    std::int32_t ColorSetting = 0;  // 1: colour matching, and only then ColorSync travels
    ColorSyncSetting ColorSync;
    ::ScanRect ScanRect;  // inches
    std::int32_t WindowWidth = 0;
    std::int32_t WindowHeight = 0;
    std::int32_t UiLessScan = 0;
    std::int32_t NoCloseUI = 0;
    std::string temporaryPath;
    bool operator==(const ScanSetting&) const = default;
};

// Fields bear the names of their keys.
struct CropSetting {
    // Zero is the default throughout this record, so a field that was never set cannot be told
    // from one set to 0.
    std::int32_t AutoTone = 0;
    std::int32_t UnsharpMask = 0;
    std::int32_t Descreen = 0;
    std::int32_t ReduceDust = 0;
    std::int32_t FadingCorrect = 0;
    std::int32_t GrainCorrect = 0;
    std::int32_t BacklightCorrect = 0;
    std::int32_t Threshold = 0;
    std::int32_t UserGamma = 0;
    std::int32_t Resolution = 0;
    std::int32_t RangeMode = 0;
    ::ScanRect ScanRect;
    ::CropShape CropShape;
    std::int32_t SetDataRetain = 0;
    std::int32_t UseDataRetain = 0;
    // Starts at 0, not 1; code that builds a record by hand has to set the factor it wants.
    double Scale = 0;
    std::int32_t Rotation = 0;
    std::int32_t Mirror = 0;
    std::int32_t RuZE = 0;
    std::int32_t IRScan = 0;
    std::int32_t HSLCyanRed = 0;
    std::int32_t HSLMagentaGreen = 0;
    std::int32_t HSLYellowBlue = 0;
    std::int32_t HSLSaturation = 0;
    std::int32_t meRatio = 0;
    ::ScanRect AGRect;
    std::int32_t SIRScan = 0;
    // Reply slots of a crop-correction request, written by the scan module in the same process.
    std::int32_t* DATA_WIDTH = nullptr;
    // The slots are borrowed pointers: the record neither allocates nor frees them, and whoever
    // sets them must keep the targets alive until the reply is written. A copied crop writes to
    // the same places, and equality compares the addresses, not the values behind them.
    std::int32_t* DATA_HEIGHT = nullptr;
    // Doubly indirect so that the scan module can hand a pointer back through the slot.
    void** DATA_P = nullptr;
    void** DATA_H = nullptr;
    std::int32_t BACKPAPERMIRROR = 0;
    std::int32_t BACKPAPERROTATION = 0;
    std::int32_t IMAGEDOCUMENTTYPE = 0;
    std::int32_t UISettingDocument = 0;
    ::ScanRect TRIMRECT;
    std::int32_t COMPRESSION = 0;
    std::int32_t AUTOFINE = 0;
    std::int32_t AUTOFINEPHOTO = 0;
    std::int32_t AUTOFINEDOCUMENT = 0;
    // Equality includes this field although the dictionary does not carry it: a crop with the
    // number 2, written and read into a fresh record, comes back with 0 and compares unequal.
    std::int32_t FaceDetectNumber = 0;  // set by the scan thread; not in the dictionary
    std::int32_t FREESIZE = 0;
    std::int32_t ALMBasicDestination = 0;
    std::int32_t ALMBrightnessContrast = 0;
    std::int32_t ALMHistogram = 0;
    std::int32_t ALMToneCurve = 0;
    // The one 64-bit integer of the record; reading it through a 32-bit variable would cut off
    // large sizes.
    std::int64_t ALMDataSize = 0;
    bool operator==(const CropSetting&) const = default;
};

// Copying a ScanInfo is shallow: the copy shares the crop records.
struct ScanInfo {
    ScanSetting Setting;
    std::int32_t OnePass = kSMKindPlain;
    // The user interface's reader does not give back what was written for two values: a request
    // with source 6 is read as 4, and writing that record again sends 4.
    std::int32_t InputSource = kSMSourcePlaten;
    std::int32_t Rotation = 0;
    std::int32_t InvertADF = 0;
    // Keep this in step with the filled front part of CropItem. The array has no slot for a 62nd
    // crop, and slots that were never filled hold null.
    std::int32_t crop_num = 0;  // 0 to 61
    std::int32_t target_num = 0;
    // Because copies share these records, a change made through one copy is seen in the other;
    // clone the CropSetting first if only one should change. A record is destroyed when its last
    // holder lets go.
    std::shared_ptr<CropSetting> CropItem[kScanInfoMaxCrops];
    std::int32_t BitDepth = 0;
    std::int32_t CopyGamma = 0;
    std::int32_t FilmDetectArea = 0;
    std::int32_t targetCrop = 0;
    // No key in scaninfo matches this field or the three error numbers below, so they must be set
    // on the receiving side and not expected from the dictionary.
    std::int32_t ActionMode = kSMActionPreview;
    std::int32_t error_number = 0;
    std::int32_t error_process = 0;
    std::int32_t errro_detail = 0;
    std::int32_t Silent = 0;
    std::int32_t Calibration = 0;
    std::int32_t HighQuality = 0;
    std::int32_t ImageDocumentType = 0;
    std::int32_t PullPush = 0;
    std::int32_t OrderRejection = 0;
    std::int32_t HighSpeedScan = 0;
    std::int32_t InputDocumentSize = 0;
    std::int32_t ICA = 0;
    std::int32_t ICAOverView = 0;
    std::int32_t FAInputSourceADF = 0;
    std::int32_t RefSumMode = 0;
    std::int32_t BAF = 0;
    std::int32_t RawJpeg = 0;
    std::int32_t MultiPDF = 0;
    std::int32_t UsbNetwork = 0;
    std::int32_t MfpSfs = 0;
    std::int32_t FAADFRotation = 0;
    std::int32_t ALMViewScannedImages = 0;
    std::int32_t ALMFilmDetectType1P1 = 0;
    std::int32_t Scan1st = 0;
    // Unlike the error numbers above, this one has a key, but both the data source's and the user
    // interface's copies leave it out.
    std::int32_t LastError = 0;
    std::int32_t ADFPrefetch = 0;
    std::int32_t AutoHV = 0;
};

// A user tone table (about 384 KiB: allocate it, don't put it on the stack).
struct UserGamma {
    std::int32_t Size = 0;
    std::int32_t UserGammaNumber = 0;
    // Three tables of 131072 bytes come to 393216 bytes, the 384 KiB mentioned above. Their length
    // is fixed and does not depend on Size.
    std::uint16_t Red[kUserGammaEntries] = {};
    std::uint16_t Green[kUserGammaEntries] = {};
    std::uint16_t Blue[kUserGammaEntries] = {};
};

// ---- writers: a new dictionary, or a null handle when it cannot be made ----

cf::Dictionary CreateDictionary_ScanInfo(const ScanInfo& info);
// Crops inside this dictionary lack the keys of kDataSourceOmitsCrop, so the reply slots never
// leave through it.
cf::Dictionary TWAIN_CreateDictionary_ScanInfo(const ScanInfo& info);
cf::Dictionary UIM_CreateDictionary_ScanInfo(const ScanInfo& info);

cf::Dictionary CreateDictionary_ScanSetting(const ScanSetting& setting);
cf::Dictionary CreateDictionary_ColorSyncSetting(const ColorSyncSetting& setting);
// Pair each rectangle writer with the reader of the same suffix. ScanRect has no unit field, so a
// mismatch raises no error.
cf::Dictionary CreateDictionary_ScanRect_Inch(const ScanRect& rect);
cf::Dictionary CreateDictionary_ScanRect(const ScanRect& rect);
cf::Dictionary CreateDictionary_CropShape(const CropShape& shape);
cf::Dictionary CreateDictionary_CropSetting(const CropSetting& crop);
cf::Dictionary TWAIN_CreateDictionary_CropSetting(const CropSetting& crop);
cf::Dictionary UIM_CreateDictionary_CropSetting(const CropSetting& crop);
cf::Dictionary CreateDictionary_UserGamma(const UserGamma& gamma);

// ---- readers: fill the caller's record; a missing or wrong-kind dictionary reads as defaults ----

// 0, or -1 when a crop record cannot be allocated (the record can still be freed). At most the
// first 61 entries of "CropItem" are read.
std::int32_t GetDictionary_ScanInfo(const cf::Dictionary& dictionary, ScanInfo& info);
// Uses the same result convention as the scan module's reader; check it before using the crops, as
// a failure can leave the record partly filled.
std::int32_t UIM_GetDictionary_ScanInfo(const cf::Dictionary& dictionary, ScanInfo& info);

// These take a cf::Value so that a nested entry can be handed over just as it was found; the check
// for a dictionary happens inside. They return nothing because missing input is not an error but
// reads as defaults.
void GetDictionary_ScanSetting(const cf::Value& dictionary, ScanSetting& setting);
void GetDictionary_ColorSyncSetting(const cf::Value& dictionary, ColorSyncSetting& setting);
void GetDictionary_ScanRect_Inch(const cf::Value& dictionary, ScanRect& rect);
void GetDictionary_ScanRect(const cf::Value& dictionary, ScanRect& rect);
void GetDictionary_CropShape(const cf::Value& dictionary, CropShape& shape);
void GetDictionary_CropSetting(const cf::Value& dictionary, CropSetting& crop);
void UIM_GetDictionary_CropSetting(const cf::Value& dictionary, CropSetting& crop);
// The caller provides the large record, so allocate it on the heap before the call.
void GetDictionary_UserGamma(const cf::Value& dictionary, UserGamma& gamma);

// Frees the crop records and the record; clears the reference. Null: nothing.
void Free_ScanInfo(std::unique_ptr<ScanInfo>& info);
