// The device and image description dictionaries: the ability record brought up to date, the
// device-information dictionary for the data source and the user interface, the image description
// announced before a page, and the small error dictionary.
#pragma once

#include <cstdint>
#include <string>

#include "devices/mld/mld_interface.h"
#include "platform/cf/value.h"
#include "scan_module/session/sm_codes.h"
#include "scan_module/session/sm_keys.h"

// The ability record as older drivers hand it out (recognised by a non-zero byte in the first 32).
extern "C" {
typedef struct MLDAbilityAreaOld {
    std::uint16_t x, y, width, height;
    std::uint8_t CurrentIndex, LastIndex, FirstIndex, FeedFlag, Bits;
} MLDAbilityAreaOld;

typedef struct MLDAbilityResolutionOld {
    std::uint16_t x, y;
} MLDAbilityResolutionOld;

typedef struct MLDAbilityFrameOld {
    std::uint16_t x, y, width, height;
} MLDAbilityFrameOld;

typedef struct MLDAbilityFrameSetOld {
    MLDAbilityFrameOld* frames;
    std::uint8_t count;
} MLDAbilityFrameSetOld;

typedef struct MLDAbilityXpOld {
    char VendorName[12];
    char ModelName[20];
    char LLDversion[8];
    char SensorName[12];
    char PortType[12];
    std::uint8_t SensorType;
    std::uint8_t SupportPortType;
    std::uint8_t SupportMethod;
    std::int32_t* SupportInfo;  // eight values
    std::uint8_t MaxWaitTime_Calibration;
    std::uint8_t MaxWaitTime_Warmup;
    std::uint8_t ResolutionCount;
    MLDAbilityResolutionOld* ResolutionList;
    std::uint16_t OpticalResolution;
    std::uint16_t MaximumResolution;
    MLDAbilityAreaOld* Flatbed;
    MLDAbilityAreaOld* TPU_RGB;
    MLDAbilityAreaOld* TPU_IR;
    MLDAbilityAreaOld* ADF;
    MLDAbilityFrameSetOld Sleeve135;
    MLDAbilityFrameSetOld Mount;
    MLDAbilityFrameSetOld Sleeve120;
    MLDAbilityFrameSetOld Large;
} MLDAbilityXpOld;
}  // extern "C"

// Brings the record to the current form. A record of 2007 or earlier, or of the older form, is
// replaced by a new record made here (with copies of every block it references, so the driver's
// record stays the driver's); a current record is left alone. On allocation failure the reference
// is left as it was.
void UpdateScannerAbilityXp(MLDAbilityXp** ability);

// Frees a record that UpdateScannerAbilityXp made, with every block it references; clears the
// reference. Never give it the driver's own record.
void free_abilityXp(MLDAbilityXp** ability);

// A new dictionary, or a null handle without a record.
cf::Dictionary CreateDeviceInfoDictionary(const MLDAbilityXp* ability, std::int32_t adf, std::int32_t fau);
// The frame-list dictionary; indexes outside the resolution table give no resolution entry.
cf::Dictionary CreateScanInfoDictionary(const MLDAbilityXp* ability, const MLDAbilityArea* list);
cf::Array CreateFrameInfoArray(const MLDAbilityFrame* frames, std::int32_t count);

// The image description announced before a page (filled by the scan thread).
struct TwainImageDescription {
    std::int32_t crops = 0;
    std::int32_t samples = 0;  // per pixel
    std::int32_t pixels = 0;   // bits per sample
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t resolution = 0;
    std::int32_t NoCloseUI = 0;
    std::string TemporaryPath;
    std::int32_t InputSource = kSMSourcePlaten;
    std::int32_t SourceType = 0;
};

cf::Dictionary CreateTwainStartDic(const TwainImageDescription* description);
// {"FLAG": *flag}; a null handle without a value.
cf::Dictionary CreateTwainErrorDic(const std::int32_t* flag);
