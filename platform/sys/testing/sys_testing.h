// Test settings of the system queries. Only tests include this.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/sys/sys.h"

namespace sys::testing {

// The answer to Gestalt 'sysv' (default 0x1068).
void setSystemVersion(SInt32 version);
// Makes every Gestalt call fail with `error`; noErr switches that off.
void setGestaltError(OSErr error);
// TickCount answers what `source` returns; an empty function brings back the process clock.
void setTickSource(std::function<UInt32()> source);
// Fixes IsMetric; std::nullopt lets the locale decide again.
void setMetric(std::optional<bool> metric);
// Fixes userName() / computerName() (an empty text: the name cannot be had); std::nullopt brings
// back the system's. Safe from any thread.
void setUserName(std::optional<std::string> name);
void setComputerName(std::optional<std::string> name);
// Zero keep-awake requests.
void resetKeepAwake();
// All of the above back to their defaults.
void resetAll();

}  // namespace sys::testing
