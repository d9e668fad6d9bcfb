// The one transport setting of the suite: the ZRNP port, a time scale for every window and pause,
// and the addresses discovery asks in place of the interfaces' broadcasts and the multicast group.
// Read once per process from the environment (selector/README.md); tests set it directly.
#pragma once

#include <netinet/in.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "selector/common/zrnp_packet.h"

namespace zrnp {

inline constexpr char kPortVariable[] = "QL_ZRNP_PORT";
inline constexpr char kScaleVariable[] = "QL_ZRNP_SCALE";
inline constexpr char kTargetsVariable[] = "QL_ZRNP_TARGETS";

struct TransportSetting {
    std::uint16_t port = kZrnpPort;
    double scale = 1.0;            // 0 < scale <= 1
    std::vector<in_addr> targets;  // empty: walk the interfaces
};

// Parses the three texts (null: unset). A port outside 1..65535, a scale outside (0, 1] and a
// target that is not a dotted IPv4 address are left out (the default stands) and, when `problems`
// is given, named there one per line.
TransportSetting parseTransportSetting(const char* port, const char* scale, const char* targets,
                                       std::string* problems = nullptr);

// The process's setting: from the environment on first use (problems go to stderr), or the last
// one set. Safe from any thread.
TransportSetting transportSetting();
void setTransportSetting(const TransportSetting& setting);
// Back to the environment's setting (re-read on next use).
void resetTransportSetting();

// A window or pause of the suite, scaled by the setting (never below one microsecond).
std::chrono::steady_clock::duration scaled(std::chrono::steady_clock::duration d);

// A worker's stop request, tested only at the suite's stop points (the wait loop of an exchange,
// the listening loop of a discovery): the calling thread's flag (null: none) and whether it is set.
void setThreadStopRequest(const std::atomic<bool>* request);
bool stopRequested();

// The ZRNP address of an IPv4 host (the setting's port).
sockaddr_in zrnpAddress(in_addr host);

}  // namespace zrnp
