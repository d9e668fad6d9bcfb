// Adapters of the plug-ins that make tone tables and find document types: STAD (parameter lists
// before 2008) and RACS (racs_filter, later ones), and the colour-masking stage whose matrix comes
// from STAD.
//
// A tone table is one block of three planes (red, green, blue) of 65536 unsigned 16-bit entries,
// owned by the caller once returned.
#pragma once

#include <cstdint>

#include "scan_module/files/sm_bitmap.h"

struct PlugInInfo;

inline constexpr std::size_t kSMToneTableEntries = 65536;
inline constexpr std::size_t kSMToneTableBytes = 3 * kSMToneTableEntries * sizeof(std::uint16_t);  // 0x60000
// RACS_CopyGamma_Initialize's answer for a copy-gamma type other than 1 and 2.
inline constexpr std::int32_t kSMRACSBadCopyType = 0x30000000;

// The STAD plug-in's image source code for an input source: 0x1080, 0x3200, 0x3100 or 0.
std::int32_t GetImageSourceType(std::int32_t inputSource);

// ---- STAD (module 0x30) ----
// The adaptive gamma of the whole bitmap; the document type found replaces *documentType. When the
// plug-in fails, the answer of sm2ndBaseGamma_Initialize with that type and the bitmap's samples.
std::int32_t smSTAD_Init(SmBlock* table, PlugInInfo* entry, std::int32_t inputSource, smBITMAP_5* bitmap,
                         std::int32_t extra, void* param_buffer, std::int32_t param_size, const char* param_deviceName,
                         std::int32_t* documentType);
std::int32_t sm2ndBaseGamma_Initialize(SmBlock* table, PlugInInfo* entry, void* param_buffer, std::int32_t param_size,
                                       const char* param_deviceName, std::int32_t inputSource,
                                       std::int32_t documentType, std::int32_t channels);
std::int32_t CopyGamma_Initialize(SmBlock* table, PlugInInfo* entry, void* param_buffer, std::int32_t param_size,
                                  const char* param_deviceName, std::int32_t inputSource, std::int32_t documentType,
                                  std::int32_t channels);
// The plug-in's byte result (0 on success, when the type found is written through documentType).
std::int32_t GetDocumentType(PlugInInfo* entry, std::int32_t inputSource, smBITMAP_5* bitmap, std::int32_t x,
                             std::int32_t y, std::int32_t width, std::int32_t height, void* param_buffer,
                             std::int32_t param_size, const char* param_deviceName, std::int32_t* documentType,
                             std::int32_t extra);

// ---- colour masking: 16-bit RGB in place through a 3 x 9 matrix in units of 1/8192 ----
struct SMRgbMaskWork {
    std::int32_t matrix[3][9];  // per output channel: R, G, B, R², G², B², RG, GB, RB
    std::int32_t pixels;
    std::int32_t linear;  // 1 when every second-order coefficient is 0
};
std::int32_t rgbmask_initialize(void** work, PlugInInfo* entry, std::int32_t inputSource, void* param_buffer,
                                std::int32_t param_size, const char* param_deviceName, std::int32_t pixels);
// Returns 1. Takes the linear form itself and the full form through rgbmask_set_and_get_line_3x9.
std::int32_t rgbmask_set_and_get_line(void* work, std::uint8_t* line);
std::int32_t rgbmask_set_and_get_line_3x9(void* work, std::uint8_t* line);
void rgbmask_terminate(void** work);

// ---- RACS (racs_filter, module 0x30) ----
// Loads the parameter file; -1 when it cannot.
std::int32_t startRACS(PlugInInfo* entry);
// One RACSInit, RACSCalc (not for modes 16 and 32) and RACSFree over the region from (left, top) to
// (right, bottom); on success the type found replaces *documentType and, when `table` is given, the
// plug-in's table fills all three planes of a new table.
std::int32_t GetRACS(PlugInInfo* entry, std::uint32_t mode, std::int32_t* documentType, SmBlock* table,
                     std::int32_t inputSource, smBITMAP_5* bitmap, std::int32_t left, std::int32_t right,
                     std::int32_t top, std::int32_t bottom, std::int32_t flag);
std::int32_t RACS_smSTAD_Init(SmBlock* table, PlugInInfo* entry, std::int32_t inputSource, smBITMAP_5* bitmap,
                              std::int32_t* documentType);
std::int32_t RACS_CopyGamma_Initialize(SmBlock* table, PlugInInfo* entry, std::int32_t inputSource,
                                       std::int32_t documentType, std::int32_t type);
std::int32_t RACS_sm2ndBaseGamma_Initialize(SmBlock* table);
std::int32_t RACS_GetDocumentType(PlugInInfo* entry, std::int32_t inputSource, smBITMAP_5* bitmap, std::int32_t x,
                                  std::int32_t y, std::int32_t width, std::int32_t height, std::int32_t* documentType,
                                  std::int32_t flag);
