// The TWAIN names of groups, data types, messages and return codes, for the trace.
#pragma once

#include <string>

#include "platform/twain/twain.h"

namespace twain_scan {

// The macro name ("DG_CONTROL", "MSG_OPENDS", ...), or the number in hexadecimal when unknown.
std::string dgName(TW_UINT32 DG);
std::string datName(TW_UINT16 DAT);
std::string msgName(TW_UINT16 MSG);
std::string rcName(TW_UINT16 rc);

}  // namespace twain_scan
