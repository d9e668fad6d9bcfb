// The scan-parameter command and the unit status.
#pragma once

#include <cstdint>

#include "devices/lld/driver/lld_context.h"

// The request checked, the driver's post-processing decided and the 0xD8 command sent: 1, or 0
// with the status recorded.
std::uint8_t SetScanParameterMain(LLDContext* c, const SCANPARAMETER* request);

// The unit status (0xF3) into `out`: 1, or 0 with the status recorded. `deviceByte3`, when given,
// receives data byte 3 of the reply (the sensor variant).
std::uint8_t GetOPUModeMain(LLDContext* c, OPUPARAMETER* out, std::uint8_t* deviceByte3 = nullptr);

// The 56 data bytes of the 0xD8 command for the context's sent request (checksum byte left 0)
// and the window the read thread uses: 0, or the status code of a request it cannot send.
std::uint16_t buildScanParameterData(LLDContext* c, std::uint8_t (&data)[56]);
