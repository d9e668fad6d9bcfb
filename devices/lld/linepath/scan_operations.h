// Scan start, line reading and stop: the main routines behind the table operations, also called
// by the feeder pre-read and the film detection.
#pragma once

#include <cstdint>

#include "devices/lld/driver/lld_context.h"

std::uint8_t StartScanExMain(LLDContext* c, DIRECTIONCONTROL* control);
std::uint8_t ReadScanMain(LLDContext* c, std::uint8_t* status, std::uint8_t* buffer, std::uint32_t length);
std::uint8_t StopScanExMain(LLDContext* c, DIRECTIONCONTROL* control);
std::uint8_t GetDataStatusMain(LLDContext* c, DATASTATUS* out);
std::uint8_t GetReadStatusMain(LLDContext* c, READSTATUS* out);
// Composes the caller's 16-to-8-bit tone tables with the expansion table for the page just started
// (see LLDSetLineToneFunc): 1 taken, 0 when something of the driver's stands between the two or the
// tables do not fit the page's lines.
std::uint8_t SetLineToneMain(LLDContext* c, const std::uint8_t* const* tables, std::uint32_t channels,
                             std::uint32_t samples);

// n bytes of buffer expanded in place to n 16-bit values through the context's expansion table
// (the buffer holds 2n bytes): 1, or 0 with 152/0 without a table.
std::uint8_t expand16bit(LLDContext* c, std::uint8_t* buffer, std::uint32_t n);
