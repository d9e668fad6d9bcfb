// The carrier of one scan or preview request and the request dictionary made from it.
//
// A mode creates a carrier, names itself in it and posts its setting notification with the carrier
// under "SetToSM"; the preview model fills it during the post (setDataSM). The mode then copies
// the record out and turns it into the request dictionary with UIM_CreateDictionary_ScanInfoDT.
#pragma once

#include <cstdint>

#include "platform/cf/value.h"
#include "scan_module/session/scan_info.h"

class ZEZ1800_SettingToSM {
public:
    ZEZ1800_SettingToSM() = default;
    ZEZ1800_SettingToSM(const ZEZ1800_SettingToSM&) = delete;
    ZEZ1800_SettingToSM& operator=(const ZEZ1800_SettingToSM&) = delete;

    // Copies the record and every crop record its 61 slots point to: the carrier's records are its
    // own, whatever becomes of the caller's.
    void setDataSM(const ScanInfo& info);
    // A copy whose crop slots share the carrier's records; they live as long as the carrier.
    ScanInfo getScanInfoSM() const { return mScanInfo; }

    // The mode whose controls describe the request, and the basic mode of a multi-scan request. Not
    // owned; the builder of the notification knows which class of mode it posted.
    void setScanModeObj(void* mode) { mScanModeObj = mode; }
    void* getScanModeObj() const { return mScanModeObj; }
    void setStandardModeObj(void* mode) { mStandardModeObj = mode; }
    void* getStandardModeObj() const { return mStandardModeObj; }
    void setThresholdNum(std::int32_t threshold) { mThresholdNum = threshold; }
    std::int32_t getThresholdNum() const { return mThresholdNum; }

private:
    std::int32_t mThresholdNum = 0;
    ScanInfo mScanInfo;
    void* mScanModeObj = nullptr;
    void* mStandardModeObj = nullptr;
};

// The request dictionary of a record: the scan setting, the scan-wide numbers and one crop
// dictionary per used slot, in the user interface's forms of the scan module's codec. The
// image-document type travels only with the first flag, the input-document size only with the
// second (previews). At most 61 slots are read and empty slots are left out. A null dictionary when
// the record is null or the dictionary cannot be made.
cf::Dictionary UIM_CreateDictionary_ScanInfoDT(const ScanInfo* info, bool withImageDocumentType,
                                               bool withInputDocumentSize);
