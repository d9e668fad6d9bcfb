// Opening and ending a scanner: the one routine behind the eight device-opening variants of slot
// 3, and the start and end of the driver's use of an opened scanner.
//
// The parameter object is the driver parameter list as a path or as a dictionary. The texts
// "VS-LLD" and "TV_NODEVICE" in its path name pseudo devices: the context is built from the list's
// tables (the dictionary, which must then come with the text) without opening the I/O module and
// without sensor recognition, so nothing is sent.
#pragma once

#include <cstdint>

#include "devices/lld/driver/lld_function_table.h"

inline constexpr char kPseudoDeviceVSLLD[] = "VS-LLD";
inline constexpr char kPseudoDeviceNoDevice[] = "TV_NODEVICE";

// Whether the parameter object names a pseudo device.
bool pseudoDeviceParameter(const LLDParameterObject* parameterList);

// Opens a scanner into *handle: 1, or 0 with the status in the context. A failed open leaves the
// context in the handle (null only when no context could be made); the caller ends it with
// TerminateScanner. The product identifier is not used: the device table comes from the list.
std::uint8_t FindScannExMain(LLDContext** handle, const LLDParameterObject* parameterList, std::uint16_t productId,
                             bool network, bool newStyleModule, bool imageCaptureHost);
