/*
 * Stores scan settings in the carrier with crop records of its own and turns a ScanInfo into its
 * dictionary form. Both functions walk the CropItem slots, in which an empty slot is allowed. The
 * dictionary builder gives back either a finished dictionary or a null one: a failed part or an
 * exhausted memory drops the whole result, so a caller has a single check to make.
 */
#include "ui/module/core/setting_to_sm.h"

#include <algorithm>
#include <new>

using namespace scaninfo;

void ZEZ1800_SettingToSM::setDataSM(const ScanInfo& info) {
    mScanInfo = info;
    // The assignment above copies only the shared pointers. Without this loop, a later change to
    // the caller's crop records would also change mScanInfo.
    for (auto& slot : mScanInfo.CropItem)
        if (slot) slot = std::make_shared<CropSetting>(*slot);
}

cf::Dictionary UIM_CreateDictionary_ScanInfoDT(const ScanInfo* info, bool withImageDocumentType,
                                               bool withInputDocumentSize) {
    if (!info) return cf::Dictionary::null();
    const ScanInfo& s = *info;
    try {
        cf::Dictionary d;
        const cf::Dictionary setting = CreateDictionary_ScanSetting(s.Setting);
        if (!setting) return cf::Dictionary::null();
        d.set(kScanSetting, setting);
        auto put = [&](const char* key, std::int32_t value) { d.set(key, cf::Value(value)); };
        put(kOnePass, s.OnePass);
        put(kRotation, s.Rotation);
        put(kINVERT_ADF, s.InvertADF);
        put(kTargetCrop, s.target_num);
        put(kInputSource, s.InputSource);
        put(kBitDepth, s.BitDepth);
        put(kCopyGamma, s.CopyGamma);
        put(kCalibration, s.Calibration);
        put(kSilentMode, s.Silent);
        put(kFilmDetectArea, s.FilmDetectArea);
        put(kHighQuality, s.HighQuality);
        if (withImageDocumentType) put(kIMAGEDOCUMENTTYPE, s.ImageDocumentType);
        put(kPULLPUSH, s.PullPush);
        put(kORDERREJECTION, s.OrderRejection);
        put(kHIGHSPEED, s.HighSpeedScan);
        if (withInputDocumentSize) put(kINPUTDOCUMENTSIZE, s.InputDocumentSize);
        put(kICAOverView, s.ICAOverView);
        put(kFAInputSourceADF, s.FAInputSourceADF);
        put(kRefSumMode, s.RefSumMode);
        put(kALMViewScannedImages, s.ALMViewScannedImages);
        put(kADFPrefetch, s.ADFPrefetch);
        // The record's count comes from its builder; the slots end at 61 whatever it says.
        cf::Array crops;
        const int count = std::clamp(s.crop_num, 0, kScanInfoMaxCrops);
        // With crop_num 3 and slot 1 empty, the array holds the records of slots 0 and 2, so a
        // position in it is not a slot number.
        for (int i = 0; i < count; ++i) {
            if (!s.CropItem[i]) continue;
            const cf::Dictionary crop = UIM_CreateDictionary_CropSetting(*s.CropItem[i]);
            if (!crop) return cf::Dictionary::null();
            crops.push_back(crop);
        }
        d.set(kCropItem, crops);
        return d;
    } catch (const std::bad_alloc&) {
        return cf::Dictionary::null();
    }
}
