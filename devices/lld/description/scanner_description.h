// The scanner description filled from the device tables during TV_GetData: the ability record,
// the device information with its two parameter files, and one record per resolution of every
// input source. Areas are converted to pixels at the reader's base resolution.
//
// Every failure records the reader error (FENNOWINFO) and answers 0; what was filled stays filled.
#pragma once

#include <cstddef>
#include <cstdint>

#include "devices/lld/driver/lld_records.h"

struct FENNOWINFO;

// Platen and extended platen height of a CCD model, and the fixed feeder areas.
inline constexpr std::int32_t kCCDPlatenHeight = 112256;
inline constexpr std::int32_t kFeederWidth = 81664;
inline constexpr std::int32_t kOneSidedFeederHeight = 134400;
inline constexpr std::int32_t kTwoSidedFeederHeight = 112256;
inline constexpr std::size_t kParameterPathSize = 1024;
// A kernel larger than this in either direction does not fit the line filter's FilterParam.
inline constexpr std::uint32_t kMaxKernelSize = 9;
inline constexpr char kAbilityVersion[] = "3.8.0";

std::uint8_t GetScannerAbilityXpFromFennow(SCANNERABILITYXP* abilities, FENNOWINFO* reader);
// deviceName "VS-LLD" and "TV_NODEVICE" are pseudo devices: their parameter files are not loaded.
std::uint8_t GetDeviceInfoFromFennow(DeviceInfo_struct* info, FENNOWINFO* reader, const char* deviceName);
// Fills at most `count` records.
std::uint8_t GetResolutionInfoFromFennow(ResolutionInfo_struct* records, std::uint32_t count, FENNOWINFO* reader);

// The generation-2 areas put over the ability record's platen and feeder areas; the extended
// platen keeps its distance from the platen.
void applyBaseAreas(SCANNERABILITYXP& abilities, const BaseAreas_struct& areas);

// The position of the first list entry whose y is the wanted y and whose x is the wanted x or
// twice it; 0 when there is none.
std::uint8_t resolutionIndex(const RESOLUTION* list, std::uint16_t count, RESOLUTION wanted);

// Whole parameter files: 0 loaded (a new std::malloc buffer and its size); -1 an empty file or no
// memory, -2 it cannot be opened, -3 a short read.
std::int32_t LoadFileToMemory(const char* path, void** buffer, std::size_t* size);
// The linearity table file: 1 loaded, 0 not.
std::uint8_t ReadLinerityTbl(void** buffer, const char* path);
// The colour conversion file into info->contents: 0, or the status code (class × 256 + detail).
std::uint16_t startKTFSHLIB(ParamInfo_struct* info);
