/*
 * Parses three environment texts into one process-wide setting and derives scaled durations and
 * socket addresses from it. The setting is cached under a lock: an empty cache makes the next
 * reader parse the environment, while a setter fills it directly. Durations and addresses look the
 * setting up on each call, so a change reaches later calls but not values already handed out. The
 * stop request stands apart, as a pointer held per thread without the lock.
 */
#include "selector/common/zrnp_transport.h"

#include <arpa/inet.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>

namespace zrnp {
namespace {

std::mutex gLock;
std::optional<TransportSetting> gSetting;

void note(std::string* problems, const std::string& text) {
    if (problems) *problems += text + "\n";
}

}  // namespace

TransportSetting parseTransportSetting(const char* port, const char* scale, const char* targets,
                                       std::string* problems) {
    TransportSetting setting;
    if (port && *port) {
        char* end = nullptr;
        errno = 0;
        const long value = std::strtol(port, &end, 10);
        // "80x" fails because end stops at the x, "70000" because of the range, and errno catches
        // numbers too large for a long.
        if (errno == 0 && end && *end == '\0' && value >= 1 && value <= 65535)
            setting.port = static_cast<std::uint16_t>(value);
        else
            note(problems, std::string(kPortVariable) + ": \"" + port + "\" is not a port 1..65535; using " +
                               std::to_string(kZrnpPort));
    }
    if (scale && *scale) {
        char* end = nullptr;
        const double value = std::strtod(scale, &end);
        if (end && *end == '\0' && std::isfinite(value) && value > 0 && value <= 1)
            setting.scale = value;
        else
            note(problems, std::string(kScaleVariable) + ": \"" + scale + "\" is not in (0, 1]; using 1");
    }
    if (targets) {
        std::string list(targets);
        for (char& c : list)
            if (c == ',' || c == ';' || c == '\t') c = ' ';
        std::size_t at = 0;
        while (at < list.size()) {
            const std::size_t start = list.find_first_not_of(' ', at);
            if (start == std::string::npos) break;
            const std::size_t stop = std::min(list.find(' ', start), list.size());
            const std::string item = list.substr(start, stop - start);
            in_addr address{};
            if (inet_pton(AF_INET, item.c_str(), &address) == 1)
                setting.targets.push_back(address);
            else
                note(problems, std::string(kTargetsVariable) + ": \"" + item + "\" is not an IPv4 address; left out");
            at = stop;
        }
    }
    return setting;
}

TransportSetting transportSetting() {
    std::lock_guard<std::mutex> hold(gLock);
    if (!gSetting) {
        std::string problems;
        // Parsing under the lock makes threads that arrive together on first use share one result
        // and print its problems once.
        gSetting = parseTransportSetting(std::getenv(kPortVariable), std::getenv(kScaleVariable),
                                         std::getenv(kTargetsVariable), &problems);
        if (!problems.empty()) std::fputs(problems.c_str(), stderr);
    }
    return *gSetting;
}

void setTransportSetting(const TransportSetting& setting) {
    std::lock_guard<std::mutex> hold(gLock);
    gSetting = setting;
}

void resetTransportSetting() {
    std::lock_guard<std::mutex> hold(gLock);
    gSetting.reset();
}

std::chrono::steady_clock::duration scaled(std::chrono::steady_clock::duration d) {
    const double scale = transportSetting().scale;
    const auto result = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double, std::chrono::steady_clock::period>(static_cast<double>(d.count()) * scale));
    // At scale 0.001 a 100 ms window becomes 100 us, while 500 us would become 0.5 us and is
    // raised to 1 us.
    return std::max<std::chrono::steady_clock::duration>(result, std::chrono::microseconds(1));
}

sockaddr_in zrnpAddress(in_addr host) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(transportSetting().port);
    address.sin_addr = host;
    return address;
}

namespace {
// Not owned: the flag must outlive its registration, or be replaced by null first.
thread_local const std::atomic<bool>* threadStopRequest = nullptr;
}  // namespace

void setThreadStopRequest(const std::atomic<bool>* request) { threadStopRequest = request; }

bool stopRequested() { return threadStopRequest && threadStopRequest->load(std::memory_order_acquire); }

}  // namespace zrnp
