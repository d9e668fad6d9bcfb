// The network hand-over file the agent writes for a panel event. The folder ("/tmp/" unless
// QL_RMPS_FOLDER moves it, with the driver's reader) is world-writable: the file is made under a
// name of mkstemp's, written, synced and given mode 0644, then linked to its final name, which
// neither follows a link nor replaces a file that is there; the temporary name is removed.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <vector>

struct NetworkHandOver {
    std::string deviceName;  // "DeviceName": the model
    std::string portName;    // "PortName": the MAC's 12 hex digits
    std::vector<std::uint8_t> eventData;
    std::optional<std::string> bonjourName;
    std::optional<std::string> version;
};

// A name taken in the same second is tried again at the next second, for at most this long.
inline constexpr int kHandOverRetrySeconds = 2;

// 0 with the final path in *path, or -1 with the reason in *why and nothing left behind.
int writeNetworkHandOver(const std::string& folder, const NetworkHandOver& handOver,
                         const std::function<std::time_t()>& clock, std::string* path, std::string* why);

// Where the agent's failures go: syslog unless a test installs its own (empty: syslog again).
void setAgentLogger(std::function<void(const std::string&)> logger);
void agentLog(const std::string& line);
