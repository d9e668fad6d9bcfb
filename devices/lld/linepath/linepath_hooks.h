// Calls of the line path into the fast-feeder pre-read and the in-driver line filter and colour
// conversion, which come with their own parts. The feeder hooks answer 1 to go on and set
// *handled when they answered the call themselves; the filters answer 0 for success.
#pragma once

#include <cstdint>

#include "devices/lld/driver/lld_context.h"

std::uint8_t fastADF_StartScanEx(LLDContext* c, DIRECTIONCONTROL* control, std::uint8_t* handled);
std::uint8_t fastADF_ReadScan(LLDContext* c, std::uint8_t* status, std::uint8_t* buffer, std::uint32_t length,
                              std::uint8_t* handled);
std::uint8_t fastADF_StopScanEx(LLDContext* c, DIRECTIONCONTROL* control, std::uint8_t* handled);
std::uint8_t fastADF_preGetDataStatus(LLDContext* c, DATASTATUS* out, std::uint8_t* handled);
std::uint8_t fastADF_postGetDataStatus(LLDContext* c, DATASTATUS* out);
std::uint8_t fastADF_GetReadStatus(LLDContext* c, READSTATUS* out, std::uint8_t* handled);

// A finished line of the line filter into buffer: 1 delivered, 0 none yet, another value an error.
std::uint32_t Filter_get_line(LLDContext* c, std::uint8_t* buffer);
// Hands the filter one line: 0, or an error.
std::uint32_t Filter_set_line(LLDContext* c, const std::uint8_t* line);
// The colour conversion of one line in place: 0, or a driver status.
std::uint16_t ktfshlib_set_and_get_line(LLDContext* c, std::uint8_t* line, std::uint32_t length);
// Ends the line filter and the colour conversion of the scan.
void FLT_End(LLDContext* c);
void KTF_End(LLDContext* c);
