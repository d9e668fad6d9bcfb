// The book gutter-shadow adapter: analyses a 75-dpi preview once, then corrects the scanned image
// band by band (or line by line) with what it learned.
#pragma once

#include <cstdint>
#include <memory>

#include "scan_module/files/sm_bitmap.h"

struct PlugInInfo;

// MakePreviewBitmap's out-of-memory answer.
inline constexpr std::int32_t kRuZEPreviewNoMemory = 0x10000;

std::int32_t pRuZE_Initialzie(PlugInInfo* ruze, PlugInInfo* zoom, void** work, std::int32_t level, smBITMAP_5* preview,
                              void* param_buffer, double gamma, std::int32_t param_size, const char* param_deviceName);
// A copy of a memory bitmap reduced by resolution_x / 75 in both directions (a factor below 1
// counts as 1) through the zoom plug-in; the zoom's and the store's codes are returned unchanged.
std::int32_t MakePreviewBitmap(PlugInInfo* zoom, smBITMAP_5* bitmap, std::unique_ptr<smBITMAP_5>* copy);
std::int32_t pRuZE_Update(void* work, std::int32_t width, std::int32_t height, std::int32_t lineBytes,
                          std::int32_t resolution_x, std::int32_t resolution_y, double gamma, std::int32_t samples,
                          std::int32_t depth, std::int32_t bandLines);
// Banded form: the number of lines ready after a band was corrected, 0 while it fills, or the error.
std::int32_t pRuZE_set_line(void* work, std::uint8_t* line);
std::int32_t pRuZE_get_line(void* work, std::uint8_t* out);
// One-line form, in place.
std::int32_t pRuZE_Set_and_Get_line(void* work, std::uint8_t* line);
void pRuZE_Terminate(void** work);
