#include "ui/module/base/setting_to_sm.h"

#include <algorithm>
#include <new>

void ZEZ1800_SettingToSM::setDataSM(const ScanInfo& info) {
    mScanInfo = info;
    for (auto& slot : mScanInfo.CropItem)
        if (slot) slot = std::make_shared<CropSetting>(*slot);
}

// The user interface's copy of the codec writes exactly these keys; the two flagged ones are taken
// out again unless asked for.
cf::Dictionary UIM_CreateDictionary_ScanInfoDT(const ScanInfo* info, bool withImageDocumentType,
                                               bool withInputDocumentSize) {
    if (!info) return cf::Dictionary::null();
    try {
        // The record's count comes from its builder; the slots end at 61 whatever it says, and an
        // empty slot is left out.
        ScanInfo used = *info;
        const int count = std::clamp(info->crop_num, 0, kScanInfoMaxCrops);
        int n = 0;
        for (int i = 0; i < kScanInfoMaxCrops; ++i) used.CropItem[i].reset();
        for (int i = 0; i < count; ++i)
            if (info->CropItem[i]) used.CropItem[n++] = info->CropItem[i];
        used.crop_num = n;
        const cf::Dictionary d = UIM_CreateDictionary_ScanInfo(used);
        if (!d) return d;
        if (!withImageDocumentType) d.remove(scaninfo::kIMAGEDOCUMENTTYPE);
        if (!withInputDocumentSize) d.remove(scaninfo::kINPUTDOCUMENTSIZE);
        return d;
    } catch (const std::bad_alloc&) {
        return cf::Dictionary::null();
    }
}
