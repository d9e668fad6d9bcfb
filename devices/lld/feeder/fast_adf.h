// The fast feeder's hooks that no other part declares.
#pragma once

#include <cstdint>

#include "devices/lld/driver/lld_context.h"

// Starts the line filter and the colour conversion of the page when the mode flags ask for them:
// 1, or 0 with the status set.
std::uint8_t FastADF_FltIjfIni(LLDContext* c);
// Ends the job at UnlockScanner: stops and joins the pre-read thread, switches the fast feeder
// off and frees the handler. Always 1.
std::uint8_t fastADF_UnlockScanner(LLDContext* c);
