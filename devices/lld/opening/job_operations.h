// The driver operation outside the table (exported by name for factory tools).
#pragma once

#include <cstdint>

#include "devices/lld/driver/lld_function_table.h"

extern "C" {
// 1 for a context, else 0; nothing is sent.
LLD_EXPORT std::uint8_t FactoryMode(LLDContext* context, std::uint16_t a, std::uint16_t b, std::uint16_t* out) noexcept;
}
