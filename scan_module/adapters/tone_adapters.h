// Adapters of the tone and colour plug-ins: automatic gamma (AG), unsharp mask (AUSM), backlight
// correction (DIVUR), hue and saturation (HSL), fading correction (GercC on RSTCOL), grain correction
// (GercG), sensor correction (SMAC), the matrix filter (FILTER) and the 3D-table colour conversion
// (KTFSHLIB).
//
// Every initialiser takes the address of the caller's work pointer, clears it, and sets it only on
// success; every terminate takes that address, ends the plug-in's state, frees the record and clears
// the pointer (a null pointer does nothing). Line operations return 1 for a line, 0 for none yet,
// or the scan module's error code.
#pragma once

#include <cstdint>
#include <string>

#include "scan_module/chain/stage_qlgip.h"
#include "scan_module/files/sm_bitmap.h"

struct PlugInInfo;

// ---- AG, automatic gamma (module 0x0C) ----
inline constexpr std::size_t kAGInfoBytes = 44;
inline constexpr std::size_t kAGAreaBytes = 256;
// The start for `version`: version 3 loads the parameter file first; versions 2 and 3 hand the
// parameter to the plug-in.
std::int32_t startAG(PlugInInfo* entry, std::int32_t version);
std::int32_t aggammma_initialize(void** work, PlugInInfo* entry, std::int32_t width, std::int32_t height,
                                 std::int32_t samples, std::int32_t version);
// Builds the table from the region (x, y, width, height) of a memory bitmap. `info` is the
// device's automatic-gamma data of `infoSize` bytes, of which the first 44 are kept.
std::int32_t agCreateGamma(void* work, std::int32_t keep, smBITMAP_5* bitmap, std::int32_t x, std::int32_t y,
                           std::int32_t width, std::int32_t height, std::int32_t value, std::int32_t film,
                           std::int32_t flag, const void* info, std::int32_t infoSize);
std::int32_t aggamma_set_and_get_line(void* work, std::uint8_t* line);
// Without an automatic-gamma plug-in, a negative is turned into its positive by a table of the
// scan module's own, measured on the frame (x, y, width, height) of `bitmap`: the same stage, the
// same lines. No pixels to measure leave no stage (0, the slot null).
std::int32_t agNegativeInitialize(void** work, std::int32_t width, std::int32_t samples, const smBITMAP_5* bitmap,
                                  std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h);
// The kept 44 bytes, or null before agCreateGamma.
const std::uint8_t* agGetAGInfo(void* work);
// A new planar table (red, green, blue planes of 65536 entries); 0x0C080000 before a table exists.
std::int32_t agGetGammaLLD(void* work, SmBlock* table);
void aggamma_terminate(void** work);

// ---- AUSM, unsharp mask (module 0x05) ----
std::int32_t ausm_initialize(void** work, PlugInInfo* entry, QLGIP_struct* gip);
std::int32_t ausm_set_line(void* work, std::uint8_t* line);
std::int32_t ausm_get_line(void* work, std::uint8_t* out);
void ausm_terminate(void** work);

// ---- DIVUR, backlight correction (module 0x0E), option kind 3 ----
std::int32_t divur_initialize(void** work, PlugInInfo* entry, QLGIP_struct* gip);
std::int32_t divur_set_line(void* work, std::uint8_t* line);
std::int32_t divur_get_line(void* work, std::uint8_t* out);
std::int32_t divur_main(void* work, std::int32_t level);
void divur_terminate(void** work);

// ---- HSL, hue and saturation (module 0x0A), option kind 2 ----
// All four values 0: no stage (0, the pointer stays null).
std::int32_t pHSL_Initialzie(void** work, PlugInInfo* entry, QLGIP_struct* gip);
std::int32_t pHSL_Set_and_Get_line(void* work, std::uint8_t* line);
void pHSL_Terminate(void** work);

// ---- GercC, fading correction (RSTCOL, module 0x07), option kind 4 ----
std::int32_t GercC_Init(void** work, PlugInInfo* entry, QLGIP_struct* gip);
std::int32_t GercC_Set_and_Get_line(void* work, std::uint8_t* line);
void GercC_Terminate(void** work);

// ---- GercG, grain correction (module 0x09) ----
std::int32_t GercG_Init(void** work, PlugInInfo* entry, QLGIP_struct* gip);
std::int32_t GercG_set_line(void* work, std::uint8_t* line);
std::int32_t GercG_get_line(void* work, std::uint8_t* out);
void GercG_Terminate(void** work);

// ---- SMAC, sensor correction (module 0x06) ----
std::int32_t smSMAC_Initialize(void** work, PlugInInfo* entry, std::int32_t mode, std::int32_t documentType,
                               std::int32_t width, std::int32_t height, std::int32_t samples, std::int32_t depth,
                               std::int32_t resolution_x, std::int32_t resolution_y, std::int32_t lineBytes,
                               void* param_buffer, std::int32_t param_size, const char* param_deviceName);
std::int32_t SMAC_set_line(void* work, std::uint8_t* line);
std::int32_t SMAC_get_line(void* work, std::uint8_t* out);
void smSMAC_Terminate(void** work);

// ---- FILTER, matrix filter (module 0x40) ----
// Kernel limits: the table the plug-in gets holds 7 rows of 7 values.
inline constexpr std::int32_t kFilterKernelMax = 7;
// The list's error for a kernel that does not fit the 7 x 7 table.
inline constexpr std::int32_t kFilterListRefused = 0x90000;
// Reads the kernel list at `path` into a new array of 64-byte records and its count. 0; 0x40000 when
// the list cannot be read (or is not an array); 0x10000 when memory fails; 0x90000 when a kernel
// has counts above 7 or more than 7 rows or values in a row (nothing is kept then).
std::int32_t GetFilterParameters(const char* path, SmBlock* records, std::int32_t* count);
std::int32_t Filter_Initialize(void** work, PlugInInfo* entry, const void* kernel, std::int32_t width,
                               std::int32_t height, std::int32_t samples, std::int32_t depth,
                               std::int32_t lineBufferSize);
std::int32_t Filter_set_line(void* work, std::uint8_t* line);
std::int32_t Filter_get_line(void* work, std::uint8_t* out);
void Filter_Terminate(void** work);

// ---- KTFSHLIB, 3D-table colour conversion (module 0x50; start 0x04) ----
// Loads the table file; 0x0400FFFF when it cannot.
std::int32_t startKTFSHLIB(PlugInInfo* entry);
// `inputSource` is not used: the table id already carries the source.
std::int32_t ktfshlib_initialize(void** work, PlugInInfo* entry, std::int32_t inputSource, std::int32_t tableId,
                                 std::int32_t width, std::int32_t height, std::int32_t depth, std::int32_t samples,
                                 std::int32_t grayOut);
std::int32_t ktfshlib_set_and_get_line(void* work, std::uint8_t* line);
void ktfshlib_terminate(void** work);
