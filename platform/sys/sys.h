// System queries: the system version, the tick clock, the metric setting, thread yielding,
// keeping the computer awake, and the user's and the computer's names.
#pragma once

#include <stdint.h>

#include <string>
#include <string_view>

typedef uint32_t OSType;
typedef int32_t SInt32;
typedef uint32_t UInt32;
typedef int16_t OSErr;

// Identical redefinitions are allowed, so other stand-ins may define the same codes.
#define noErr 0
#define paramErr (-50)
#define gestaltUnknownErr (-5550)
#define gestaltUndefSelectorErr (-5551)

// Selector 'sysv': the system version as packed hexadecimal digits (0x1068 is 10.6.8).
inline constexpr OSType gestaltSystemVersion = 0x73797376;

// Answers a selector into *response. Unknown selectors give gestaltUndefSelectorErr and a null
// response gives paramErr; *response is then left alone.
OSErr Gestalt(OSType selector, SInt32* response);
// Sixtieths of a second since the process started, from the monotonic clock.
UInt32 TickCount();
// True unless the user's measurement locale is the US customary one.
bool IsMetric();
// Lets other threads run; always noErr.
OSErr YieldToAnyThread();

namespace sys {

// Requests to keep the computer awake, counted in pairs; an end without a begin is ignored. The
// first begin takes an idle and sleep inhibitor, of logind on the system bus when it is there,
// else of the session's ScreenSaver service; the last end releases it. The process's end releases
// it too (logind closes with the descriptor, ScreenSaver with the bus connection). Without either
// service the requests only count (with QL_DEBUG set, a line on stderr says why). The first begin
// returns at once and acquires the inhibitor on a thread of its own; the last end waits for that
// acquisition to finish, if it still runs, then releases it. Safe from any thread.
void beginKeepAwake();
void endKeepAwake();
int keepAwakeCount();

enum class KeepAwakeHolder { none, logind, screenSaver };
// Who holds the inhibitor once the last acquisition has had its answer from the bus (waits for it).
KeepAwakeHolder keepAwakeHolder();

// A request for the length of a scope.
class KeepAwake {
public:
    KeepAwake() { beginKeepAwake(); }
    ~KeepAwake() { endKeepAwake(); }
    KeepAwake(const KeepAwake&) = delete;
    KeepAwake& operator=(const KeepAwake&) = delete;
};

// $HOME, or the password entry's home folder when it is unset or empty; "" when neither.
std::string homeFolder();
// The password entry's login name, else $USER; "" when neither.
std::string userName();
// The host name; "" when it cannot be read.
std::string computerName();

// A system-wide path such as "/Library/Preferences/x.plist": the path itself, or below
// $QL_SYSTEM_ROOT when that is set (tests and staged installs keep system files elsewhere).
std::string systemPath(std::string_view path);

}  // namespace sys
