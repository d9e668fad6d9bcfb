// The TWAIN names of groups, data types, messages and return codes, for the trace.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/twain/twain.h"

namespace twain_scan {

// The macro name ("DG_CONTROL", "MSG_OPENDS", ...), or the number in hexadecimal when unknown.
std::string dgName(TW_UINT32 DG);
std::string datName(TW_UINT16 DAT);
std::string msgName(TW_UINT16 MSG);
std::string rcName(TW_UINT16 rc);

// The custom capabilities the data source knows, by their names ("CCAP_RUZE"); nullopt for
// another name. capName gives the name of a capability, or its number in hexadecimal.
std::optional<TW_UINT16> customCapabilityId(std::string_view name);
std::string capName(TW_UINT16 cap);

}  // namespace twain_scan
