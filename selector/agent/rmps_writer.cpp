/*
 * Builds a property list from a hand-over record and publishes it in a folder under a name made
 * from local time, so that a reader finds the complete file or none. The text first goes to a
 * temporary file, which is then hard-linked to the final name; when that name is taken, the time
 * stamp moves on and the link is tried again until a deadline. Failures, exceptions included, come
 * back as -1 with a reason. The two logging functions are independent of the writer and share one
 * callback under a mutex.
 */
#include "selector/agent/rmps_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <syslog.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>

#include "devices/lld/opening/handover_files.h"
#include "platform/cf/plist.h"

namespace {

std::mutex loggerLock;
std::function<void(const std::string&)> logger;

// Reads errno when called, so it has to come straight after the failing call, before close or
// unlink can change the value.
std::string errnoText(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

// write may take fewer bytes than it was given, so each round goes on from what is already put. A
// result of 0 counts as failure, which keeps the loop from spinning; empty text succeeds without a
// write.
bool writeAll(int fd, const std::string& bytes) {
    std::size_t put = 0;
    while (put < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + put, bytes.size() - put);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        put += static_cast<std::size_t>(n);
    }
    return true;
}

std::optional<std::string> finalName(std::time_t stamp) {
    std::tm local{};
    char name[64];
    // strftime returns 0 when the name does not fit the buffer, and the buffer's content is then
    // unspecified.
    if (!::localtime_r(&stamp, &local) || std::strftime(name, sizeof name, kRMPSNameFormat, &local) == 0)
        return std::nullopt;
    return std::string(name);
}

// The temporary file, complete, synced and 0644: its path, or none (nothing left behind).
std::optional<std::string> writeTemporary(const std::string& folder, const std::string& xml, std::string* why) {
    // The name is appended without a separator, so the folder must end in "/". mkstemp replaces
    // the X's in place, which makes pattern the real path from here on.
    std::string pattern = folder + ".RMPS.XXXXXX";
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) {
        *why = errnoText("mkstemp");
        return std::nullopt;
    }
    bool ok = writeAll(fd, xml);
    if (!ok) *why = errnoText("write");
    // Each step runs only while ok holds, so the reason kept is that of the first failure.
    if (ok && ::fsync(fd) != 0) ok = false, *why = errnoText("fsync");
    // The driver runs as this user, or as another one that must read it.
    if (ok && ::fchmod(fd, 0644) != 0) ok = false, *why = errnoText("fchmod");
    // Closed on every path, but a close error is reported only when nothing failed before it.
    if (::close(fd) != 0 && ok) ok = false, *why = errnoText("close");
    if (!ok) {
        ::unlink(pattern.c_str());
        return std::nullopt;
    }
    return pattern;
}

// Ends when the clock has passed the stamp or at the deadline, so a clock that stands still cannot
// hold the caller.
void waitPastSecond(const std::function<std::time_t()>& clock, std::time_t stamp,
                    std::chrono::steady_clock::time_point deadline) {
    while (clock() <= stamp && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

}  // namespace

int writeNetworkHandOver(const std::string& folder, const NetworkHandOver& handOver,
                         const std::function<std::time_t()>& clock, std::string* path, std::string* why) {
    std::string reason;
    // Lets the code below and writeTemporary write a reason without testing for null.
    if (!why) why = &reason;
    try {
        cf::Dictionary d;
        d.set(kRMPSConnectionKey, kRMPSConnectionNetwork);
        d.set(kRMPSDeviceNameKey, handOver.deviceName);
        d.set(kRMPSEventDataKey, cf::Value::data(handOver.eventData.data(), handOver.eventData.size()));
        d.set(kRMPSFileIDKey, kRMPSFileID);
        d.set(kRMPSPortNameKey, handOver.portName);
        if (handOver.bonjourName) d.set(kRMPSBonjourNameKey, *handOver.bonjourName);
        if (handOver.version) d.set(kRMPSVersionKey, *handOver.version);
        const auto xml = cf::writePlist(d);
        if (!xml) {
            *why = "the property list could not be written";
            return -1;
        }
        const auto temporary = writeTemporary(folder, *xml, why);
        if (!temporary) return -1;
        // Measured on the steady clock, because the caller's clock may stand still or be set back.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kHandOverRetrySeconds);
        std::time_t stamp = clock();
        for (;;) {
            const auto name = finalName(stamp);
            if (!name) {
                *why = "no local time";
                break;
            }
            const std::string target = folder + *name;
            // link never follows a link at the target and never replaces what is there.
            if (::link(temporary->c_str(), target.c_str()) == 0) {
                ::unlink(temporary->c_str());
                if (path) *path = target;
                return 0;
            }
            if (errno != EEXIST) {
                *why = errnoText("link");
                break;
            }
            // Tested after a link attempt, so at least one name is tried however late it is.
            if (std::chrono::steady_clock::now() >= deadline) {
                *why = "every name up to " + target + " is taken";
                break;
            }
            waitPastSecond(clock, stamp, deadline);
            const std::time_t next = clock();
            // The stamp must grow or the same taken name would be tried again: from 100, a clock
            // at 103 gives 103, while one still at 100 gives 101.
            stamp = next > stamp ? next : stamp + 1;
        }
        ::unlink(temporary->c_str());
        return -1;
    } catch (...) {
        *why = "out of memory";
        return -1;
    }
}

void setAgentLogger(std::function<void(const std::string&)> newLogger) {
    std::lock_guard<std::mutex> guard(loggerLock);
    logger = std::move(newLogger);
}

void agentLog(const std::string& line) {
    {
        // The callback runs with the mutex held, so it cannot be replaced during the call. It must
        // not call agentLog or setAgentLogger itself, since the mutex is not recursive.
        std::lock_guard<std::mutex> guard(loggerLock);
        if (logger) {
            logger(line);
            return;
        }
    }
    ::syslog(LOG_ERR, "%s", line.c_str());
}
