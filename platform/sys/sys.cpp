/*
 * Answers questions about the machine and its user from the environment, the locale, the password
 * database and the monotonic clock. Several queries first look at a process-wide setting that the
 * functions in sys::testing write, and ask the system only when none is in force. Plain numbers
 * among these settings are atomics, while the tick source and the two names sit behind mutexes.
 * Those mutexes are released before a tick source runs or the system is asked.
 */
#include "platform/sys/sys.h"

#include <langinfo.h>
#include <locale.h>
#include <pwd.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "platform/sys/screen_scale.h"
#include "platform/sys/testing/sys_testing.h"

namespace {

constexpr SInt32 kDefaultSystemVersion = 0x1068;

std::atomic<SInt32> systemVersion{kDefaultSystemVersion};
std::atomic<OSErr> gestaltError{noErr};
std::atomic<int> metricOverride{-1};       // -1 the locale decides, else 0 or 1
std::atomic<double> screenScaleFactor{0};  // 0: no main screen

std::mutex tickLock;
std::function<UInt32()> tickSource;

// Settable user and computer names (tests); nullopt: the system's.
std::mutex namesLock;
std::optional<std::string> userNameOverride;
std::optional<std::string> computerNameOverride;

std::chrono::steady_clock::time_point processStart() {
    static const auto start = std::chrono::steady_clock::now();
    // The function-local static is initialised once, even with several threads, so static
    // initialisers of other translation units may call TickCount before startAtLoad has run.
    return start;
}
// Pins the start to program start-up rather than to the first TickCount call.
[[maybe_unused]] const auto startAtLoad = processStart();

// The locale name in force for LC_MEASUREMENT, by the POSIX order of the variables.
std::string_view measurementLocaleName() {
    // The first variable that is set and not empty wins: with LC_ALL empty and LANG=en_US the
    // answer is en_US. The view points into the environment, so it must be used before the
    // variable changes.
    for (const char* var : {"LC_ALL", "LC_MEASUREMENT", "LANG"}) {
        const char* value = std::getenv(var);
        if (value != nullptr && *value != '\0') return value;
    }
    return "C";
}

// For a locale that is not installed: language_TERRITORY.codeset@modifier, US or not.
bool territoryIsUS(std::string_view name) {
    const size_t underscore = name.find('_');
    if (underscore == std::string_view::npos) return false;
    std::string_view territory = name.substr(underscore + 1);
    // Without a codeset or modifier find_first_of gives npos and the whole rest stays.
    // es_US.UTF-8@euro is cut to US.UTF-8@euro, then to US.
    territory = territory.substr(0, territory.find_first_of(".@"));
    return territory == "US";
}

bool localeIsMetric() {
#ifdef __GLIBC__
    // The empty name makes newlocale read the environment on each call, so a changed variable
    // counts at once and the process's global locale stays untouched. It gives null for a locale
    // that is not installed, and the name decides below.
    locale_t loc = newlocale(LC_MEASUREMENT_MASK, "", static_cast<locale_t>(nullptr));
    if (loc != static_cast<locale_t>(nullptr)) {
        // 1 metric, 2 US customary.
        const char* measurement = nl_langinfo_l(_NL_MEASUREMENT_MEASUREMENT, loc);
        // The answer is a raw byte, not a digit character, and belongs to loc, so it is read
        // before freelocale.
        const bool us = measurement != nullptr && measurement[0] == 2;
        freelocale(loc);
        return !us;
    }
#endif
    return !territoryIsUS(measurementLocaleName());
}

// The password entry of the current user, through the re-entrant call.
template <typename Field>
std::string passwordField(Field field) {
    long hint = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when there is no fixed limit; the search then starts at 16 KiB and doubles
    // on ERANGE up to and including 1 MiB, seven tries in all.
    size_t size = hint > 0 ? static_cast<size_t>(hint) : 16384;
    for (; size <= (1u << 20); size *= 2) {
        std::vector<char> buffer(size);
        passwd entry{};
        passwd* found = nullptr;
        const int err = getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found);
        if (err == ERANGE) continue;
        if (err != 0 || found == nullptr) return {};
        // The entry's strings lie in buffer, so the text is copied into the returned string before
        // the buffer goes.
        const char* text = field(*found);
        return text != nullptr ? text : "";
    }
    return {};
}

}  // namespace

OSErr Gestalt(OSType selector, SInt32* response) {
    const OSErr failure = gestaltError.load();
    // A forced error comes before the argument checks, so it also hides a null response or an
    // unknown selector.
    if (failure != noErr) return failure;
    if (response == nullptr) return paramErr;
    if (selector != gestaltSystemVersion) return gestaltUndefSelectorErr;
    *response = systemVersion.load();
    return noErr;
}

UInt32 TickCount() {
    std::function<UInt32()> source;
    {
        std::lock_guard<std::mutex> guard(tickLock);
        // The source is copied here and called after the lock is released, because it may itself
        // call TickCount or setTickSource, which take the same non-recursive mutex. The copy also
        // keeps it alive if it is replaced while it runs.
        if (tickSource) source = tickSource;
    }
    if (source) return source();
    using Ticks = std::chrono::duration<int64_t, std::ratio<1, 60>>;
    const auto elapsed = std::chrono::steady_clock::now() - processStart();
    // The cast drops the fraction: 250 ms is 15 ticks, 260 ms still 15. The 32-bit count wraps to
    // 0 after about 828 days.
    return static_cast<UInt32>(std::chrono::duration_cast<Ticks>(elapsed).count());
}

bool IsMetric() {
    const int fixed = metricOverride.load();
    if (fixed >= 0) return fixed == 1;
    return localeIsMetric();
}

OSErr YieldToAnyThread() {
    std::this_thread::yield();
    return noErr;
}

namespace sys {

double mainScreenScaleFactor() {
    const double factor = screenScaleFactor.load();
    return factor > 0 ? factor : 1.0;
}

// Any comparison with NaN is false, so NaN is stored as 0 like a negative factor, and the getter
// turns that into 1.0.
void setMainScreenScaleFactor(double factor) { screenScaleFactor.store(factor > 0 ? factor : 0); }

std::string homeFolder() {
    const char* home = std::getenv("HOME");
    if (home != nullptr && *home != '\0') return home;
    return passwordField([](const passwd& p) { return p.pw_dir; });
}

std::string userName() {
    {
        std::lock_guard<std::mutex> guard(namesLock);
        // An override holding an empty text is returned as it is, without falling through to the
        // password entry or USER.
        if (userNameOverride) return *userNameOverride;
    }
    std::string name = passwordField([](const passwd& p) { return p.pw_name; });
    if (!name.empty()) return name;
    const char* user = std::getenv("USER");
    return user != nullptr ? user : "";
}

std::string computerName() {
    {
        std::lock_guard<std::mutex> guard(namesLock);
        if (computerNameOverride) return *computerNameOverride;
    }
    char name[256] = {};
    // POSIX does not say whether a truncated name is terminated, so the last byte is kept out of
    // the call and set to zero.
    if (gethostname(name, sizeof name - 1) != 0) return {};
    name[sizeof name - 1] = '\0';
    return name;
}

namespace testing {

void setSystemVersion(SInt32 version) { systemVersion.store(version); }

void setGestaltError(OSErr error) { gestaltError.store(error); }

void setTickSource(std::function<UInt32()> source) {
    std::lock_guard<std::mutex> guard(tickLock);
    tickSource = std::move(source);
}

void setMetric(std::optional<bool> metric) { metricOverride.store(metric.has_value() ? (*metric ? 1 : 0) : -1); }

void setUserName(std::optional<std::string> name) {
    std::lock_guard<std::mutex> guard(namesLock);
    userNameOverride = std::move(name);
}

void setComputerName(std::optional<std::string> name) {
    std::lock_guard<std::mutex> guard(namesLock);
    computerNameOverride = std::move(name);
}

// Each setter acts on its own, so a thread reading meanwhile can see some settings reset and
// others not yet.
void resetAll() {
    setSystemVersion(kDefaultSystemVersion);
    setGestaltError(noErr);
    setTickSource({});
    setMetric(std::nullopt);
    sys::setMainScreenScaleFactor(0);
    resetKeepAwake();
    setUserName(std::nullopt);
    setComputerName(std::nullopt);
}

}  // namespace testing
}  // namespace sys

namespace sys {

std::string systemPath(std::string_view path) {
    const char* root = std::getenv("QL_SYSTEM_ROOT");
    if (root == nullptr || root[0] == '\0') return std::string(path);
    std::string base = root;
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    // Exactly one slash joins the parts: root /tmp/stage/ loses its own, and Library/x gains one.
    // An empty path gives the bare root.
    if (!path.empty() && path.front() != '/') base += '/';
    return base + std::string(path);
}

}  // namespace sys
