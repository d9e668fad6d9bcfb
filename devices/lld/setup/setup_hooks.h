// Calls of the scan set-up into the fast-feeder pre-read (the feeder hooks), the in-driver line
// filter and colour conversion, and the automatic film detection.
#pragma once

#include <cstdint>

#include "devices/lld/driver/lld_context.h"

// Feeder hooks: 0 makes the operation fail; *proceed 1 lets the operation do its own device work.
std::uint8_t fastADF_preSetScanParameter(LLDContext* c, SCANPARAMETER* request, std::uint8_t* proceed);
std::uint8_t fastADF_postSetScanParameter(LLDContext* c);
std::uint8_t fastADF_GetOPUMode(LLDContext* c, OPUPARAMETER* out, std::uint8_t* proceed);
std::uint8_t fastADF_preGetCalibrationStatus(LLDContext* c, std::uint8_t* state, std::uint8_t* proceed);
std::uint8_t fastADF_postGetCalibrationStatus(LLDContext* c, std::uint8_t state);

// 0, or a driver status (class × 256 + detail).
std::uint16_t FLT_Initialize(LLDContext* c);
std::uint16_t KTF_Initialize(LLDContext* c);

// The automatic film/document judgement: 1, or 0 with the status set.
std::uint8_t autoModeSequence(LLDContext* c);
